/*
 * Checks how a scrolling control's two bars, its free area and its repaints work together, with
 * the control placed at 300 by 200 on a shown form. A probe subclass overrides the change handlers
 * and Paint, so the tests see what a descendant receives rather than only the state of the bars.
 * Tests that compare paint counts call PaintsNow once first, to use up the paints left over from
 * showing the control.
 */
#include "components/controls/Zorvscrolling.h"

#include "components/controls/Zorvmemo.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "tests/support/Shownform.h"

#include <QScrollBar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::ShownForm;

namespace {

// Records the bars' events as its own overrides get them, and its paints.
class TScrollingProbe : public TZorvScrolling {
public:
    TScrollingProbe() : TZorvScrolling(nullptr) { SetName("Scorrevole"); }

    std::vector<std::string> events;
    int paints = 0;

    // The sender is cast without a check, so both handlers depend on the bar itself being passed.
    // The letter tells which override ran and the number is the position at that moment, so a
    // vertical bar moved to 7 gives "v7".
    void HorizontalScrollBarChanged(TObject* sender) override {
        events.push_back("h" + std::to_string(static_cast<TScrollBar*>(sender)->Position()));
    }
    void VerticalScrollBarChanged(TObject* sender) override {
        events.push_back("v" + std::to_string(static_cast<TScrollBar*>(sender)->Position()));
    }

protected:
    void Paint() override { ++paints; }
};

class ZorvScrolling : public ::testing::Test {
protected:
    // Placing the control in the constructor body works because both members exist by then.
    ZorvScrolling() { shown.Place(&control, 0, 0, 300, 200); }

    // Paints what is waiting and answers how many paints that made.
    int PaintsNow() {
        const int before = control.paints;
        // The counting relies on a grab reaching Paint just when a repaint is waiting: one after
        // the bars are hidden, none after an unchanged setting.
        control.Widget()->grab();
        return control.paints - before;
    }

    // Declared before the control, so the control is destroyed first, while its form still exists.
    ShownForm shown;
    TScrollingProbe control;
};

} // namespace

TEST_F(ZorvScrolling, ANewControlHasBothBarsAtZeroOfZeroToHundredAndItsEditorHidden) {
    for (TScrollBar* bar : {control.GetHorizontalScrollBar(), control.GetVerticalScrollBar()}) {
        EXPECT_TRUE(bar->Visible());
        EXPECT_EQ(bar->Position(), 0);
        EXPECT_EQ(bar->Min(), 0);
        EXPECT_EQ(bar->Max(), 100);
        EXPECT_EQ(bar->Parent(), &control);
    }
    EXPECT_EQ(control.GetHorizontalScrollBar()->Kind(), sbHorizontal);
    EXPECT_EQ(control.GetVerticalScrollBar()->Kind(), sbVertical);
    EXPECT_TRUE(control.GetShowScrollBars());
    // A second control that is placed on no form shows the editor's state straight after
    // construction.
    TZorvScrolling fresh(nullptr);
    EXPECT_FALSE(fresh.EditorVisible());
}

TEST_F(ZorvScrolling, TheFreeAreaEndsOnePixelBeforeEachBarAndFollowsThem) {
    TScrollBar* v = control.GetVerticalScrollBar();
    TScrollBar* h = control.GetHorizontalScrollBar();
    EXPECT_EQ(v->Left() + v->Width(), 300);
    EXPECT_EQ(h->Top() + h->Height(), 200);
    EXPECT_EQ(control.FreeWidth(), v->Left() - 1);
    EXPECT_EQ(control.FreeHeight(), h->Top() - 1);
    EXPECT_EQ(control.FreeRect(), TRect(0, 0, v->Left() - 1, h->Top() - 1));
    control.SetBounds(0, 0, 400, 250);
    // With bars 16 pixels thick, for example, the area would end at 400 - 16 - 1 = 383 and 250 -
    // 16 - 1 = 233.
    EXPECT_EQ(control.FreeRect(), TRect(0, 0, 400 - v->Width() - 1, 250 - h->Height() - 1));
}

TEST_F(ZorvScrolling, HiddenBarsLeaveTheWholeClientAreaFree) {
    PaintsNow();
    control.SetShowScrollBars(false);
    EXPECT_EQ(PaintsNow(), 1);
    TScrollBar* v = control.GetVerticalScrollBar();
    TScrollBar* h = control.GetHorizontalScrollBar();
    EXPECT_FALSE(v->Visible());
    // The hidden bar is also moved out of the client area: a width of 16 gives a Left of -20, so
    // its right edge lies at -4. The alignment must be off for this, as an aligned bar would be
    // put back at the edge.
    EXPECT_EQ(v->Left(), -v->Width() - 4);
    EXPECT_EQ(h->Top(), -h->Height() - 4);
    EXPECT_EQ(v->Align(), alNone);
    EXPECT_EQ(control.FreeRect(), TRect(0, 0, 300, 200));

    control.SetShowScrollBars(true);
    EXPECT_EQ(v->Align(), alRight);
    EXPECT_EQ(h->Align(), alBottom);
    EXPECT_EQ(control.FreeWidth(), 300 - v->Width() - 1);
}

TEST_F(ZorvScrolling, SettingShowScrollBarsToItsValueDoesNotRepaint) {
    PaintsNow();
    control.SetShowScrollBars(true);
    EXPECT_EQ(PaintsNow(), 0);
}

TEST_F(ZorvScrolling, TheBarsReachTheDescendantsHandlersAlsoFromCode) {
    control.GetVerticalScrollBar()->SetPosition(7);
    control.GetHorizontalScrollBar()->SetPosition(3);
    // Steps the Qt widget itself, the path a user's click takes, and moves the bar from 7 to 8.
    static_cast<QScrollBar*>(control.GetVerticalScrollBar()->Widget())
        ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The horizontal bar is reset before the vertical one, and the expected order "h0", "v0"
    // depends on that.
    control.ResetScrollBars();
    EXPECT_EQ(control.events, (std::vector<std::string>{"v7", "h3", "v8", "h0", "v0"}));
    for (TScrollBar* bar : {control.GetHorizontalScrollBar(), control.GetVerticalScrollBar()}) {
        EXPECT_EQ(bar->Position(), 0);
        EXPECT_EQ(bar->Min(), 0);
        EXPECT_EQ(bar->Max(), 100);
    }
}
