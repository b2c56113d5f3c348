/*
 * Puts a TQuilMemo through its properties and checks that each value lands in the memo's own
 * getters, in the Qt editor behind it, or in both. EditOf gives the tests that editor, so they can
 * compare Qt's state with the memo's. The later tests place the memo inside a parent control and
 * follow its bounds, visibility and resize events, and the last one checks its class name, its
 * ancestor and how it splits text into lines.
 */
#include "utilities/gui/Quilmemo.h"

#include "platform/vcl/gui/Graphics.h"
#include "tests/support/Printers.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The cast is unchecked: it holds only while the memo's widget really is a QPlainTextEdit, and
// with any other widget class the reads through it would be undefined.
QPlainTextEdit* EditOf(TQuilMemo& memo) {
    return static_cast<QPlainTextEdit*>(memo.Widget());
}

} // namespace

TEST(Quilmemo, PublishedPropertiesReachTheEditor) {
    struct Case {
        const char* what;
        std::function<void(TQuilMemo&)> set;
        std::function<bool(TQuilMemo&)> holds;
    } cases[] = {
        {"Alignment right", [](TQuilMemo& m) { m.SetAlignment(taRightJustify); },
         [](TQuilMemo& m) {
             return EditOf(m)->document()->defaultTextOption().alignment() == Qt::AlignRight;
         }},
        {"Alignment centre", [](TQuilMemo& m) { m.SetAlignment(taCenter); },
         [](TQuilMemo& m) {
             return EditOf(m)->document()->defaultTextOption().alignment() == Qt::AlignHCenter;
         }},
        {"WordWrap off", [](TQuilMemo& m) { m.SetWordWrap(false); },
         [](TQuilMemo& m) {
             return !m.WordWrap() && EditOf(m)->lineWrapMode() == QPlainTextEdit::NoWrap;
         }},
        {"ReadOnly", [](TQuilMemo& m) { m.SetReadOnly(true); },
         [](TQuilMemo& m) { return m.ReadOnly() && EditOf(m)->isReadOnly(); }},
        {"ScrollBars vertical", [](TQuilMemo& m) { m.SetScrollBars(ssVertical); },
         [](TQuilMemo& m) {
             // Both bars are checked because ssVertical has to force the vertical one on and also
             // keep the horizontal one away.
             return EditOf(m)->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
                    EditOf(m)->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
         }},
        {"WantTabs", [](TQuilMemo& m) { m.SetWantTabs(true); },
         [](TQuilMemo& m) { return m.WantTabs() && !EditOf(m)->tabChangesFocus(); }},
        {"WantReturns off", [](TQuilMemo& m) { m.SetWantReturns(false); },
         [](TQuilMemo& m) { return !m.WantReturns(); }},
        {"Color and Brush", [](TQuilMemo& m) { m.SetColor(clYellow); },
         [](TQuilMemo& m) {
             // One SetColor call has to reach three places: the memo's property, its brush and the
             // base colour of the Qt palette.
             return m.Color() == clYellow && m.Brush()->Color() == clYellow &&
                    EditOf(m)->palette().color(QPalette::Base) == ToQColor(clYellow);
         }},
        {"Font colour", [](TQuilMemo& m) { m.Font()->SetColor(clRed); },
         [](TQuilMemo& m) {
             return EditOf(m)->palette().color(QPalette::Text) == ToQColor(clRed);
         }},
        {"Ctl3D and bevels kept",
         [](TQuilMemo& m) {
             m.SetCtl3D(false);
             m.SetBevelInner(bvNone);
             m.SetBevelOuter(bvRaised);
             m.SetBevelKind(bkFlat);
         },
         [](TQuilMemo& m) {
             return !m.Ctl3D() && m.BevelInner() == bvNone && m.BevelOuter() == bvRaised &&
                    m.BevelKind() == bkFlat;
         }},
    };
    for (const Case& c : cases) {
        // A fresh memo for each case keeps one setting from helping or spoiling the next.
        TQuilMemo memo(nullptr);
        c.set(memo);
        EXPECT_TRUE(c.holds(memo)) << c.what;
    }
}

TEST(Quilmemo, AlignAndVisibleFollowTheParent) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* memo = new TQuilMemo(&form);
    memo->SetParent(&form);
    memo->SetAlign(alClient);
    // The client size is asked for instead of writing 300 by 200, so the check still holds if the
    // form keeps some of its area for a border.
    EXPECT_EQ(memo->BoundsRect(), TRect(0, 0, form.ClientWidth(), form.ClientHeight()));
    // The form has no parent, so it is on no screen: ask the memo's widget
    // whether it would show within the form.
    EXPECT_TRUE(memo->Widget()->isVisibleTo(form.Widget()));
    memo->SetVisible(false);
    EXPECT_FALSE(memo->Visible());
    EXPECT_FALSE(memo->Widget()->isVisibleTo(form.Widget()));
}

TEST(Quilmemo, SetBoundsRectNoRefreshTakesTheBoundsWithoutEvents) {
    // An in-place editor places its memo over a cell of its parent.
    TWinControl grid(nullptr);
    grid.SetBounds(0, 0, 300, 200);
    auto* memo = new TQuilMemo(&grid);
    memo->SetParent(&grid);
    int events = 0;
    // The handlers are attached only after the grid has its size and the memo its parent, so the
    // counter sees nothing but the calls in the loop.
    memo->OnResize = [&](TObject*) { ++events; };
    grid.OnResize = [&](TObject*) { ++events; };
    // The last cell has no width or height, and its bounds must still come back unchanged.
    for (const TRect& cell : {TRect(10, 20, 210, 70), TRect(0, 0, 1, 1), TRect(40, 40, 40, 40)}) {
        memo->SetBoundsRectNoRefresh(cell);
        EXPECT_EQ(memo->BoundsRect(), cell);
        EXPECT_EQ(memo->Widget()->geometry().topLeft(), QPoint(cell.Left, cell.Top));
    }
    EXPECT_EQ(events, 0);
}

TEST(Quilmemo, IsACustomMemoByName) {
    TQuilMemo memo(nullptr);
    EXPECT_EQ(memo.ClassName(), "TQuilMemo");
    EXPECT_EQ(TObject::ClassNameOf(TObject::ClassParentOf(memo.ClassType())), "TCustomMemo");
    // CR LF counts as one break, so this text gives two lines and not three.
    memo.SetText("uno\r\ndue");
    EXPECT_EQ(memo.Lines()->Count(), 2);
}
