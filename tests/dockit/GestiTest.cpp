// What a handler raises during a gesture on the kit's editors goes on to the
// code that sent the gesture (the event loop, which shows the message), and
// the editor is left ready for the next gesture.
#include "dockit/Quildesigner.h"
#include "dockit/Quilflowchart.h"
#include "dockit/Quilsizer.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Raised.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace quilgrafica;
using testsupport::Raised;

namespace {

// A flow chart with one box, a, for the gestures a person makes on it.
class ChartGestures : public ::testing::Test {
public:
    void SetUp() override {
        chart.SetBounds(0, 0, 400, 300);
        // Off, so that the frame and the 10 pixel drag are not pulled to grid positions.
        chart.SetGridAlignTo(false);
        chart.Widget()->grab(); // the first paint gives the graph its page
        a = chart.CreateBox("a", TRect(100, 100, 200, 200), false);
    }
    // Calls the chart's mouse entry directly, with no event loop between, so what a handler throws
    // comes straight back to the test.
    void Press(int x, int y, bool twice = false) {
        chart.WidgetMousePress(mbLeft, TShiftState(), x, y, twice);
    }
    void Release(int x, int y) { chart.WidgetMouseRelease(mbLeft, TShiftState(), x, y); }

    TQuilFlowChart chart{nullptr};
    clsBox* a = nullptr;
};

} // namespace

TEST_F(ChartGestures, ABoxHandlerErrorReachesTheCallerAndTheNextGestureWorks) {
    // Arming is kept apart from the gesture so that the same act can run twice, first with the
    // raising handler and then without it. Both take the fixture as an argument and capture
    // nothing.
    struct Case {
        const char* gesture;
        std::function<void(ChartGestures&)> arm;
        std::function<void(ChartGestures&)> act;
    };
    const Case cases[] = {
        {"click on a box",
         [](ChartGestures& t) {
             t.chart.OnBoxClick = [](TObject*, clsBox*) { throw Exception("clic rifiutato"); };
         },
         [](ChartGestures& t) {
             t.Press(150, 150);
             t.Release(150, 150);
         }},
        {"double click on a box",
         [](ChartGestures& t) {
             t.chart.OnBoxDblClick = [](TObject*, clsBox*) {
                 throw Exception("doppio clic rifiutato");
             };
         },
         [](ChartGestures& t) {
             // A double click arrives as a whole click followed by a press marked twice.
             // OnBoxClick is empty in this row, so the first click raises nothing.
             t.Press(150, 150);
             t.Release(150, 150);
             t.Press(150, 150, true);
             t.Release(150, 150);
         }},
        {"a box moved by a drag",
         [](ChartGestures& t) {
             t.chart.OnBoxFrameChanged = [](TObject*, clsBox*) {
                 throw Exception("cornice rifiutata");
             };
         },
         [](ChartGestures& t) {
             // Box a spans 100 to 200, so the press lands inside it. Even after two such drags of
             // 10 pixels it still covers (150, 150), and the repeated gesture finds it.
             t.Press(150, 150);
             t.chart.WidgetMouseMove(TShiftState() << ssLeft, 160, 160);
             t.Release(160, 160);
         }},
    };
    // In the order of the cases above: the loop pairs the two arrays by index, and its bound of 3
    // has to follow when a row is added.
    const char* expected[] = {"clic rifiutato", "doppio clic rifiutato", "cornice rifiutata"};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        // Clears all three handlers so that an error can come from the armed one alone.
        chart.OnBoxClick = chart.OnBoxDblClick = chart.OnBoxFrameChanged = nullptr;
        c.arm(*this);
        EXPECT_EQ(Raised([&] { c.act(*this); }), expected[i]) << c.gesture;
        // Without the handler the same gesture runs to its end.
        chart.OnBoxClick = chart.OnBoxDblClick = chart.OnBoxFrameChanged = nullptr;
        // Raised gives an empty text when nothing is thrown. This second run comes straight after
        // the failed one, with no reset of the chart, so a gesture left half done would show here.
        EXPECT_EQ(Raised([&] { c.act(*this); }), "") << c.gesture;
        EXPECT_EQ(chart.InputState(), lfcNothing) << c.gesture;
    }
}

namespace {

// A designer with its sizer on a form, a button in it.
class EditorGestures : public ::testing::Test {
protected:
    EditorGestures() {
        form.SetBounds(0, 0, 500, 400);
        // The designer is made with owner as its owning component, so the fixture deletes neither
        // it nor the sizer, which it gets from the designer.
        designer = new QuilDesigner(&owner);
        designer->SetParent(&form);
        designer->SetBounds(0, 0, 400, 300);
        sizer = designer->GetSizer();
    }

    TComponent owner{nullptr};
    TWinControl form{nullptr};
    QuilDesigner* designer = nullptr;
    TQuilSizer* sizer = nullptr;
};

// Serves both OnMouseDown and OnMouseUp, which take the same arguments.
void Fail(TObject*, TMouseButton, TShiftState, int, int) {
    throw Exception("mouse rifiutato");
}

} // namespace

TEST_F(EditorGestures, AMouseHandlerErrorReachesTheCaller) {
    // The control is kept beside the act so that the loop can clear its handlers afterwards. Here
    // the act sets the handler itself, then sends the gesture.
    struct Case {
        const char* gesture;
        TControl* control;
        std::function<void()> act;
    };
    // The rows run in order on one designer and one sizer, so the move and the release also show
    // that the raising press before them did not block the control.
    const Case cases[] = {
        {"designer press", designer,
         [&] {
             designer->OnMouseDown = Fail;
             designer->WidgetMousePress(mbLeft, TShiftState(), 10, 10, false);
         }},
        {"designer move", designer,
         [&] {
             designer->OnMouseMove = [](TObject*, TShiftState, int, int) {
                 throw Exception("mouse rifiutato");
             };
             designer->WidgetMouseMove(TShiftState() << ssLeft, 20, 20);
         }},
        {"designer release", designer,
         [&] {
             designer->OnMouseUp = Fail;
             designer->WidgetMouseRelease(mbLeft, TShiftState(), 20, 20);
         }},
        {"designer drag over", designer,
         [&] {
             designer->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {
                 throw Exception("mouse rifiutato");
             };
             // The source just has to outlive the call, so a local button is enough.
             TButton source(nullptr);
             bool accept = false;
             designer->DragOver(&source, 5, 5, dsDragMove, accept);
         }},
        {"designer drop", designer,
         [&] {
             designer->OnDragDrop = [](TObject*, TObject*, int, int) {
                 throw Exception("mouse rifiutato");
             };
             TButton source(nullptr);
             designer->DragDrop(&source, 5, 5);
         }},
        {"sizer press", sizer,
         [&] {
             sizer->OnMouseDown = Fail;
             sizer->WidgetMousePress(mbLeft, TShiftState(), 5, 5, false);
         }},
        {"sizer move", sizer,
         [&] {
             sizer->OnMouseMove = [](TObject*, TShiftState, int, int) {
                 throw Exception("mouse rifiutato");
             };
             sizer->WidgetMouseMove(TShiftState() << ssLeft, 8, 8);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raised(c.act), "mouse rifiutato") << c.gesture;
        // Every row throws the same text, so a handler left behind could raise in a later row and
        // pass for the one under test. All five are cleared, whichever the row has set.
        c.control->OnMouseDown = nullptr;
        c.control->OnMouseMove = nullptr;
        c.control->OnMouseUp = nullptr;
        c.control->OnDragOver = nullptr;
        c.control->OnDragDrop = nullptr;
    }
}

// A release whose handler raises still ends the drag: the next move only
// sets the cursor.
TEST_F(EditorGestures, ASizerReleaseThatRaisesEndsTheDrag) {
    sizer->SetVisible(true);
    sizer->SetBounds(40, 40, 100, 60);
    // The sizer is 100 by 60, so (50, 30) is its middle, away from the edges.
    sizer->WidgetMousePress(mbLeft, TShiftState(), 50, 30, false);
    // Without a drag under way, the check after the release would prove nothing.
    ASSERT_TRUE(sizer->Dragging());
    // Set after the press, so that the release is the call that raises.
    sizer->OnMouseUp = Fail;
    EXPECT_EQ(Raised([&] { sizer->WidgetMouseRelease(mbLeft, TShiftState(), 50, 30); }),
              "mouse rifiutato");
    EXPECT_FALSE(sizer->Dragging());
    sizer->OnMouseUp = nullptr;
    const TRect before = sizer->BoundsRect();
    // The pointer goes 40 right and 20 down from the press. A drag still alive would change the
    // bounds compared below.
    sizer->WidgetMouseMove(TShiftState(), 90, 50);
    EXPECT_EQ(sizer->BoundsRect(), before);
}
