// Controls that bring what does not fit into reach: the scroll box over its
// children, and the page scroller standing up, over a tool bar of a narrow
// window's left side.
#include "platform/vcl/gui/Scrollbox.h"

#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A form on the screen with a frameless box of 200 x 100 and an edit at the
// top left.
struct Scatola : ::testing::Test {
    // The form shows before the box exists, so the box measures its children as they change. A box
    // filled while hidden has its own test below.
    void SetUp() override {
        form.SetBounds(0, 0, 300, 200);
        form.Show();
        box = new TScrollBox(&form);
        box->SetParent(&form);
        // Without a frame the client area starts as the full 200 x 100, and the expected numbers
        // need no frame width.
        box->SetBorderStyle(bsNone);
        box->SetBounds(0, 0, 200, 100);
        first = Edit(10, 10);
    }
    void TearDown() override { form.Hide(); }
    TEdit* Edit(int left, int top) {
        auto* e = new TEdit(&form);
        e->SetParent(box);
        e->SetBounds(left, top, 50, 20);
        return e;
    }
    QScrollBar* Across() const { return box->Area()->horizontalScrollBar(); }
    QScrollBar* Down() const { return box->Area()->verticalScrollBar(); }
    // Reads the policy and not the bar's visibility, so the answer holds before Qt has laid the
    // area out.
    bool ShowsAcross() const {
        return box->Area()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    }
    bool ShowsDown() const {
        return box->Area()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    }
    // Whether all of the control shows in the box's viewport.
    bool Seen(TControl* c) const {
        // Mapping to the viewport takes the scroll position into account, which Left and Top do
        // not.
        QWidget* viewport = box->Area()->viewport();
        const QRect r(c->Widget()->mapTo(viewport, QPoint(0, 0)), c->Widget()->size());
        return QRect(0, 0, box->ClientWidth(), box->ClientHeight()).contains(r);
    }
    // Taken from the running style, because the room a bar takes differs between styles and the
    // expected sizes depend on it.
    int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TForm form{nullptr};
    TScrollBox* box = nullptr;
    TEdit* first = nullptr;
};

} // namespace

TEST_F(Scatola, ItsBarsFollowWhereItsChildrenReach) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool across, down;
        int rangeAcross, rangeDown; // the bars' maximum
    };
    TEdit* low = nullptr;
    // The cases run in order on one box, each starting from what the last one left. A child at 150
    // of height 20 ends at 170, so the range is 170 - 100 = 70. At left 150 it also ends at 200
    // across, where only 200 - bar is free, so the second bar appears with range bar and takes
    // height from the first. The last case ends at 10 + 120 = 130, giving 30.
    const Case cases[] = {
        {"children inside", [] {}, false, false, 0, 0},
        {"a child below", [&] { low = Edit(10, 150); }, false, true, 0, 70},
        // The vertical bar's room makes the box narrower: 200 no longer fits.
        {"a child moved to the right edge", [&] { low->SetLeft(150); }, true, true, bar,
         170 - (100 - bar)},
        {"the child hidden", [&] { low->Hide(); }, false, false, 0, 0},
        {"shown again, then freed",
         [&] {
             low->Show();
             // low dangles from here on, so no later case may use it.
             delete low;
         },
         false, false, 0, 0},
        {"a child resized past the bottom", [&] { first->SetHeight(120); }, false, true, 0, 30},
    };
    for (const Case& c : cases) {
        // The numbers must be right as soon as the change returns, before any event runs, and
        // still hold after Qt's layout.
        c.change();
        EXPECT_EQ(ShowsAcross(), c.across) << c.what;
        EXPECT_EQ(ShowsDown(), c.down) << c.what;
        EXPECT_EQ(box->ClientWidth(), 200 - (c.down ? bar : 0)) << c.what;
        EXPECT_EQ(box->ClientHeight(), 100 - (c.across ? bar : 0)) << c.what;
        EXPECT_EQ(Across()->maximum(), c.rangeAcross) << c.what;
        EXPECT_EQ(Down()->maximum(), c.rangeDown) << c.what;
        QApplication::processEvents();
        EXPECT_EQ(box->Area()->viewport()->size(), QSize(box->ClientWidth(), box->ClientHeight()))
            << c.what << ": the client area is what shows";
        EXPECT_EQ(Down()->maximum(), c.rangeDown) << c.what << ", once laid out";
    }
}

TEST_F(Scatola, ScrollInViewShowsAChildAndAlignedChildrenShareTheViewport) {
    TEdit* low = Edit(10, 300);
    // Makes the content longer than low needs. With low as the last child the range would end at
    // 320 - 100 = 220, short of the 224 expected below.
    Edit(10, 400);
    EXPECT_FALSE(Seen(low));
    box->ScrollInView(low);
    EXPECT_TRUE(Seen(low));
    EXPECT_EQ(Down()->value(), 300 + 20 + 4 - 100) << "the least, with 4 pixels under it";
    EXPECT_EQ(low->Top(), 300) << "Top stays in the content's coordinates";
    box->ScrollInView(first);
    // first stands at 10, and 10 - 4 = 6.
    EXPECT_EQ(Down()->value(), 6) << "4 pixels over it";
    TEdit stranger(nullptr);
    box->ScrollInView(&stranger); // not in the box: nothing moves
    EXPECT_EQ(Down()->value(), 6);

    auto* top = new TPanel(&form);
    top->SetParent(box);
    top->SetAlign(alTop);
    top->SetHeight(30);
    EXPECT_EQ(top->Width(), box->ClientWidth()) << "across the viewport, less the bar";
}

TEST_F(Scatola, TheFocusAndTheWheelScrollIt) {
    TEdit* low = Edit(10, 300);
    // Qt gives the keyboard focus only inside the active window, so SetFocus depends on this.
    QApplication::setActiveWindow(form.Widget());
    low->SetFocus();
    ASSERT_TRUE(low->Focused());
    EXPECT_TRUE(Seen(low)) << "the focused child scrolled into view";
    first->SetFocus();
    EXPECT_TRUE(Seen(first));
    EXPECT_EQ(box->Widget()->focusPolicy(), Qt::NoFocus) << "the box itself takes no focus";

    ASSERT_EQ(Down()->value(), 6);
    // Over the box; Qt hands a turn a child leaves to its parents, up to here.
    QWidget* viewport = box->Area()->viewport();
    // Below first, which shows at 4 to 24 once scrolled by 6, and far above low. The delta of -120
    // is one notch of the wheel towards the user.
    const QPoint at(100, 90);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(Down()->value(), 6) << "the wheel scrolls the box down";
}

TEST(ScrollBox, AHiddenBoxMeasuresWhatChangedWhileHiddenWhenItShows) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 200, 100);
    auto* low = new TEdit(&form);
    low->SetParent(box);
    low->SetBounds(10, 10, 50, 20);
    // Moved while the form is still hidden; the content then ends at 300 + 20 = 320, the number
    // the range below is worked out from.
    low->SetTop(300);
    form.Show();
    EXPECT_EQ(box->Area()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->ClientHeight(), 100 - 2 * box->Area()->frameWidth()) << "a sunken frame";
    EXPECT_EQ(box->Area()->verticalScrollBar()->maximum(), 320 - box->ClientHeight());
    form.Hide();
}

TEST(PageScroller, StandingUpItHoldsATallBarAtItsWidthAndReachesItsLastButton) {
    TPageScroller scroller(nullptr);
    scroller.SetBounds(0, 0, 71, 200);
    scroller.SetOrientation(soVertical);
    scroller.SetIncrement(70);
    auto* bar = new TToolBar(&scroller);
    bar->SetButtonWidth(71);
    bar->SetButtonHeight(70);
    // Five buttons of 70 make 350 in a scroller 200 high, so the furthest position is 350 - 200 =
    // 150.
    for (int i = 0; i < 5; ++i)
        (new TToolButton(bar))->SetParent(bar);
    scroller.SetControl(bar);
    EXPECT_EQ(bar->Width(), 71);
    EXPECT_EQ(bar->Height(), 350) << "one button a row";
    QToolButton* up = scroller.Arrow(false);
    QToolButton* down = scroller.Arrow(true);
    EXPECT_EQ(up->arrowType(), Qt::UpArrow);
    EXPECT_EQ(down->arrowType(), Qt::DownArrow);
    // The scroller is never shown here, so isVisible would be false for both arrows; isVisibleTo
    // tells whether one would show along with it.
    EXPECT_FALSE(up->isVisibleTo(scroller.Widget()));
    ASSERT_TRUE(down->isVisibleTo(scroller.Widget()));
    EXPECT_EQ(down->geometry(), QRect(0, 200 - 16, 71, 16)) << "across the bottom";

    down->click();
    down->click();
    EXPECT_EQ(scroller.Position(), 140);
    down->click();
    EXPECT_EQ(scroller.Position(), 150) << "at most to the end";
    EXPECT_EQ(bar->Top(), -150);
    auto* last = bar->Controls(4);
    // -150 + 280 + 70 = 200, the lower edge of the scroller. The down arrow has to hide at the
    // end, or it would cover the last 16 pixels of this button.
    EXPECT_EQ(bar->Top() + last->Top() + last->Height(), 200) << "the last button whole";
    EXPECT_FALSE(down->isVisibleTo(scroller.Widget()));
    EXPECT_TRUE(up->isVisibleTo(scroller.Widget()));

    scroller.SetHeight(400); // now it all fits: no arrows, the bar fills it
    // The position returns to 0 because nothing is left to scroll: 400 is more than the buttons'
    // 350.
    EXPECT_EQ(scroller.Position(), 0);
    EXPECT_EQ(bar->Height(), 400);
    EXPECT_FALSE(up->isVisibleTo(scroller.Widget()));
    EXPECT_FALSE(down->isVisibleTo(scroller.Widget()));
}
