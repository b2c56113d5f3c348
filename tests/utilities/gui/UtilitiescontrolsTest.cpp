/*
 * Checks two helpers that change controls from outside: one enables or disables the children of a
 * parent, the other switches right alignment through the window's extended style. The second is
 * checked twice over, in the style word and in the alignment that the Qt widget then shows.
 */
#include "utilities/gui/Utilitiescontrols.h"

#include "tests/support/Printers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(Utilitiescontrols, EnableChildControlsTouchesOnlyDirectChildren) {
    TWinControl form(nullptr);
    auto* panel = new TWinControl(&form);
    panel->SetParent(&form);
    auto* memo = new TCustomMemo(&form);
    memo->SetParent(&form);
    // The form owns this memo but the panel is its parent, which shows that the walk follows
    // parents and not owners.
    auto* inner = new TCustomMemo(&form);
    inner->SetParent(panel);

    EnableChildControls(&form, false);
    EXPECT_FALSE(panel->Enabled());
    EXPECT_FALSE(memo->Enabled());
    EXPECT_FALSE(memo->Widget()->isEnabled());
    EXPECT_TRUE(inner->Enabled()); // a grandchild keeps its own state
    EXPECT_TRUE(form.Enabled());

    EnableChildControls(&form, true);
    EXPECT_TRUE(panel->Enabled());
    EXPECT_TRUE(memo->Enabled());
    EnableChildControls(nullptr, false); // nothing to do
}

TEST(Utilitiescontrols, SetRightAlignStyleSwitchesOnlyItsBit) {
    TCustomMemo memo(nullptr);
    auto* edit = static_cast<QPlainTextEdit*>(memo.Widget());
    HWND window = memo.Handle();
    // This bit lies outside WS_EX_RIGHT (0x1000), so the style word must alternate between 0x1200
    // and 0x200 without losing it.
    const LONG other = 0x200;
    SetWindowLong(window, GWL_EXSTYLE, other);

    // The steps share one window and depend on their order: the repeated true shows that the bit
    // is set and not toggled, and taCenter comes right after a right alignment so that it has
    // something to clear.
    struct Step {
        const char* what;
        std::function<void()> call;
        bool right;
    } steps[] = {
        {"true", [&] { SetRightAlignStyle(window, true); }, true},
        {"true again", [&] { SetRightAlignStyle(window, true); }, true},
        {"false", [&] { SetRightAlignStyle(window, false); }, false},
        {"taRightJustify", [&] { SetRightAlignStyle(window, taRightJustify); }, true},
        {"taCenter counts as left", [&] { SetRightAlignStyle(window, taCenter); }, false},
        {"taLeftJustify", [&] { SetRightAlignStyle(window, taLeftJustify); }, false},
    };
    for (const Step& s : steps) {
        s.call();
        EXPECT_EQ(GetWindowLong(window, GWL_EXSTYLE), s.right ? (other | WS_EX_RIGHT) : other)
            << s.what;
        Qt::Alignment shown = edit->document()->defaultTextOption().alignment();
        EXPECT_EQ(shown, s.right ? Qt::AlignRight : Qt::AlignLeft) << s.what;
    }
}

TEST(Utilitiescontrols, SetRightAlignStyleRightAlignsAnEdit) {
    TCustomEdit edit(nullptr);
    auto* line = static_cast<QLineEdit*>(edit.Widget());
    SetRightAlignStyle(edit.Handle(), taRightJustify);
    // The flag is tested with & because a QLineEdit's alignment can carry a vertical part as well.
    EXPECT_TRUE(line->alignment() & Qt::AlignRight);
    SetRightAlignStyle(edit.Handle(), taCenter);
    EXPECT_TRUE(line->alignment() & Qt::AlignLeft);
}
