/*
 * Exercises TQuilFlowChart, an editor for boxes and links, by feeding mouse events to its handlers
 * and checking the boxes, links, callbacks and painted pixels that follow. A press picks the
 * gesture, kept in InputState: creating, moving, resizing or linking. Moves carry it on, and the
 * release completes it and sets the state back to lfcNothing. Boxes live in graphs that nest,
 * since a group box holds a graph of its own, and adding, counting and saving act on the graph
 * currently entered. The fixture paints once before each test, because that paint gives the graph
 * its page.
 */
#include "dockit/Quilflowchart.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/dockit/Flowcharts.h"
#include "tests/support/Shots.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace quilgrafica;

namespace {

class FlowChartEditor : public ::testing::Test {
protected:
    void SetUp() override {
        chart.SetBounds(0, 0, 400, 300);
        chart.SetGridAlignTo(false); // exact places unless a test snaps
        Shown();                     // the first paint gives the graph its page
    }

    QImage Shown() { return chart.Widget()->grab().toImage(); }

    void Press(int x, int y, TMouseButton button = mbLeft, TShiftState shift = TShiftState()) {
        // The false marks a single click; DoubleClick passes true for its second press.
        chart.WidgetMousePress(button, shift, x, y, false);
    }
    // Carries no button, so the chart has to remember from the press which gesture is running.
    void Move(int x, int y) { chart.WidgetMouseMove(TShiftState(), x, y); }
    void Release(int x, int y, TMouseButton button = mbLeft) {
        chart.WidgetMouseRelease(button, TShiftState(), x, y);
    }
    void Drag(int x1, int y1, int x2, int y2, TMouseButton button = mbLeft,
              TShiftState shift = TShiftState()) {
        Press(x1, y1, button, shift);
        Move(x2, y2);
        Release(x2, y2, button);
    }
    // Follows the order of a real double click: one complete click, then a press flagged as double
    // and its release. The box therefore goes through an ordinary click first.
    void DoubleClick(int x, int y) {
        Press(x, y);
        Release(x, y);
        chart.WidgetMousePress(mbLeft, TShiftState(), x, y, true);
        Release(x, y);
    }
    // With false the frame is in pixels; true would read it as grid columns and rows.
    clsBox* Box(const char* name, TRect frame) { return chart.CreateBox(name, frame, false); }
    clsBox* Group(const char* name, TRect frame) {
        // New boxes take the current style, so it is switched just for this one. Afterwards it
        // becomes clsBoxRectangle whatever it was before, so a test using another style has to set
        // it again.
        chart.SetBoxStyle("clsBoxGroup");
        clsBox* group = Box(name, frame);
        chart.SetBoxStyle("clsBoxRectangle");
        return group;
    }

    TQuilFlowChart chart{nullptr};
};

} // namespace

TEST_F(FlowChartEditor, StartsWithItsDefaults) {
    // The fixture's chart already has its snapping changed, so the defaults are read from a new
    // one.
    TQuilFlowChart fresh(nullptr);
    EXPECT_FALSE(fresh.GridShow());
    EXPECT_TRUE(fresh.GridAlignTo());
    EXPECT_EQ(fresh.GridColor(), 0xC0C0C0);
    EXPECT_EQ(fresh.ShadowColor(), 0xC0C0C0);
    EXPECT_EQ(fresh.ShadowWidth(), 4);
    // TColor keeps blue in the high byte and red in the low one, so 0xFFFF00 is cyan, not yellow.
    // The pixel tests look for this colour to find a box.
    EXPECT_EQ(fresh.BoxFillColor(), 0xFFFF00);
    EXPECT_EQ(fresh.BoxStyle(), "clsBoxRectangle");
    EXPECT_EQ(fresh.ResizeBorderWidth(), 6);
    EXPECT_EQ(fresh.InputState(), lfcNothing);
    EXPECT_EQ(fresh.GetLabelCaption(), "Main : ");
    for (const char* kind : {"clsBoxRectangle", "clsBoxGroup", "clsBoxLine", "clsBoxPicture"}) {
        // The box is made but not added to the graph, so it has to be freed here.
        std::unique_ptr<clsBox> box(CreateBoxOfKind(fresh.CurrentGraf(), kind));
        EXPECT_NE(box, nullptr) << kind << " registered by the constructor";
    }
}

TEST_F(FlowChartEditor, ADragDownAndRightCreatesABoxWithTheControlsLook) {
    int changed = 0;
    chart.OnBoxFrameChanged = [&](TObject*, clsBox*) { ++changed; };
    Press(10, 20);
    EXPECT_EQ(chart.InputState(), lfcCreateBox);
    Move(110, 60);
    EXPECT_EQ(chart.Cursor(), crCross);
    Release(110, 60);
    EXPECT_EQ(chart.InputState(), lfcNothing);
    ASSERT_EQ(chart.GetBoxCount(), 1);
    clsBox* box = chart.GetBox(0);
    // With snapping off, the frame is exactly the press point and the release point.
    EXPECT_EQ(box->Frame, TRect(10, 20, 110, 60));
    EXPECT_EQ(box->ShadowWidth, 4);
    EXPECT_EQ(box->ShadowColor, 0xC0C0C0);
    EXPECT_EQ(chart.BoxId(), 1);
    EXPECT_EQ(changed, 0) << "nothing is selected after a creation";

    // The text of this box is the golden example's.
    clsConfig lines;
    chart.DataTo(lines);
    // One plain box takes 21 lines. The group test further down uses the same count to show that a
    // single box was saved.
    EXPECT_EQ(lines.Count(), 21);
    EXPECT_STREQ(lines.ValueAt(8).c_str(), "Frame=10,20,110,60");
    EXPECT_STREQ(lines.ValueAt(16).c_str(), "ShadowWidth=4");
}

TEST_F(FlowChartEditor, DragsThatCreateNothing) {
    struct Case {
        const char* why;
        int x1, y1, x2, y2;
        bool snap;
    };
    // In the last two cases both ends fall on one grid line: 12 / 10 * 10 + 1 and 19 / 10 * 10 + 1
    // are both 11, so the frame has no width or no height.
    const Case cases[] = {
        {"toward the left", 200, 100, 100, 150, false},
        {"upward", 100, 200, 150, 100, false},
        {"a click", 100, 100, 100, 100, false},
        {"narrower than a grid step", 12, 12, 19, 60, true},
        {"lower than a grid step", 12, 12, 60, 19, true},
    };
    for (const Case& c : cases) {
        chart.SetGridAlignTo(c.snap);
        Drag(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(chart.GetBoxCount(), 0) << c.why;
        EXPECT_EQ(chart.InputState(), lfcNothing) << c.why;
    }
    chart.SetGridAlignTo(true); // 40 columns over 400 pixels: x snaps to x / 10 * 10 + 1
    // Rows are 10 pixels high as well, so 58 becomes 51 and 47 becomes 41. Both ends are cut down,
    // not rounded to the nearest line.
    Drag(12, 12, 58, 47);
    ASSERT_EQ(chart.GetBoxCount(), 1);
    EXPECT_EQ(chart.GetBox(0)->Frame, TRect(11, 11, 51, 41));
}

TEST_F(FlowChartEditor, AltWithTheLeftButtonCreatesOverABox) {
    clsBox* under = Box("under", TRect(50, 50, 250, 250));
    // Without Alt, a press here would take hold of the box and move it.
    Press(100, 100, mbLeft, TShiftState() << ssAlt);
    EXPECT_EQ(chart.GetSelectedBox(), nullptr);
    EXPECT_EQ(chart.InputState(), lfcCreateBox);
    Move(150, 150);
    Release(150, 150);
    ASSERT_EQ(chart.GetBoxCount(), 2);
    EXPECT_EQ(chart.GetBox(1)->Frame, TRect(100, 100, 150, 150));
    EXPECT_EQ(under->Frame, TRect(50, 50, 250, 250));
}

TEST_F(FlowChartEditor, TheZonesOfTheSelectedBoxMoveOrResizeIt) {
    struct Case {
        const char* zone;
        // The press point picks the zone. 101 and 198 are within 6 pixels of an edge, 150 is not;
        // a point near two edges counts as their corner, and one near none as the middle.
        int px, py; // press
        InputStates state;
        TCursor cursor;
        // Resizing puts the edge under the pointer: pressed at 198 and moved to 220, the right
        // edge becomes 220, not 222. A side ignores the other axis. The middle moves by the
        // distance instead, so (150, 150) to (160, 170) shifts the frame by (10, 20).
        int mx, my; // move and release
        TRect frame;
    };
    // The box is (100, 100, 200, 200); borders are 6 wide.
    const Case cases[] = {
        {"NW", 101, 101, lfcResizeNW, crSizeNWSE, 90, 80, TRect(90, 80, 200, 200)},
        {"N", 150, 101, lfcResizeN, crSizeNS, 150, 80, TRect(100, 80, 200, 200)},
        {"NE", 198, 101, lfcResizeNE, crSizeNESW, 220, 80, TRect(100, 80, 220, 200)},
        {"E", 198, 150, lfcResizeE, crSizeWE, 220, 150, TRect(100, 100, 220, 200)},
        {"SE", 198, 198, lfcResizeSE, crSizeNWSE, 220, 230, TRect(100, 100, 220, 230)},
        {"S", 150, 198, lfcResizeS, crSizeNS, 150, 230, TRect(100, 100, 200, 230)},
        {"SW", 101, 198, lfcResizeSW, crSizeNESW, 90, 230, TRect(90, 100, 200, 230)},
        {"W", 101, 150, lfcResizeW, crSizeWE, 90, 150, TRect(90, 100, 200, 200)},
        {"middle", 150, 150, lfcMoveBox, crHandPoint, 160, 170, TRect(110, 120, 210, 220)},
    };
    for (const Case& c : cases) {
        // Each case needs the box at its first place, and the new box has to be selected again
        // because the zones belong to the selection.
        chart.ClearBoxes();
        clsBox* box = Box("b", TRect(100, 100, 200, 200));
        chart.SetSelectedBox(box);
        // With no gesture running, a move only shows through the cursor what a press here would
        // do.
        Move(c.px, c.py);
        EXPECT_EQ(chart.Cursor(), c.cursor) << c.zone;
        int changed = 0;
        chart.OnBoxFrameChanged = [&](TObject*, clsBox* b) {
            EXPECT_EQ(b, box);
            ++changed;
        };
        Press(c.px, c.py);
        EXPECT_EQ(chart.InputState(), c.state) << c.zone;
        Move(c.mx, c.my);
        // The frame already follows during the move, yet the callback is counted once for the
        // whole gesture.
        EXPECT_EQ(box->Frame, c.frame) << c.zone;
        Release(c.mx, c.my);
        EXPECT_EQ(chart.InputState(), lfcNothing) << c.zone;
        EXPECT_EQ(changed, 1) << c.zone;
        EXPECT_EQ(chart.GetBoxCount(), 1) << c.zone;
    }
    // The last handler refers to locals of the loop body that no longer exist, so it is removed
    // before more input arrives.
    chart.OnBoxFrameChanged = nullptr;
    Move(300, 280);
    EXPECT_EQ(chart.Cursor(), crArrow) << "away from the box";
}

TEST_F(FlowChartEditor, TheRightButtonLinksTheSelectionToAnotherBox) {
    clsBox* a = Box("a", TRect(20, 20, 80, 80));
    clsBox* b = Box("b", TRect(200, 20, 260, 80));
    chart.SetSelectedBox(a);
    Drag(50, 50, 230, 50, mbRight);
    EXPECT_EQ(a->Links.Count(), 0) << "without ConnectBoxes the right button links nothing";

    // The same drag as above, now with linking switched on, so the difference comes from this
    // setting alone.
    chart.SetConnectBoxes(true);
    Press(50, 50, mbRight);
    EXPECT_EQ(chart.InputState(), lfcConnect);
    Move(230, 50);
    Release(230, 50, mbRight);
    EXPECT_EQ(chart.InputState(), lfcNothing);
    ASSERT_EQ(a->Links.Count(), 1);
    EXPECT_EQ(a->Links.GetValue(0), b);

    // The selection is still a, so these two drags differ from the one that worked only in where
    // they end.
    Drag(50, 50, 60, 60, mbRight);   // onto itself
    Drag(50, 50, 150, 200, mbRight); // onto the empty page
    EXPECT_EQ(a->Links.Count(), 1);
    // The one link runs from a to b, so a has an outgoing link but no incoming one.
    EXPECT_EQ(a->LinkedFrom.Count(), 0);
    chart.SetSelectedBox(nullptr);
    Press(230, 50, mbRight);
    EXPECT_EQ(chart.InputState(), lfcNothing) << "no selection, no link";
    Release(230, 50, mbRight);
}

TEST_F(FlowChartEditor, ReadOnlyMovesWhileDraggingButTheReleaseOnlyEndsTheGesture) {
    clsBox* a = Box("a", TRect(100, 100, 200, 200));
    clsBox* b = Box("b", TRect(300, 100, 350, 150));
    chart.SetReadOnly(true);
    chart.SetConnectBoxes(true);
    int changed = 0;
    chart.OnBoxFrameChanged = [&](TObject*, clsBox*) { ++changed; };
    // Nothing is selected yet; an unselected box can be taken hold of and dragged in one go.
    Press(150, 150);
    Move(160, 170);
    // The move changes the frame even when the chart is read-only. What ReadOnly holds back comes
    // at the release: the callback here, the new box and the link in the drags below.
    EXPECT_EQ(a->Frame, TRect(110, 120, 210, 220));
    Release(160, 170);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(chart.InputState(), lfcNothing);

    Drag(10, 10, 60, 60); // create
    EXPECT_EQ(chart.GetBoxCount(), 2);
    chart.SetSelectedBox(a);
    // After the move a covers (110, 120)-(210, 220), so the drag still starts on it, and it ends
    // inside b. Only ReadOnly stands in the way of a link.
    Drag(150, 150, 320, 120, mbRight); // connect
    EXPECT_EQ(a->Links.Count(), 0);
    EXPECT_EQ(chart.InputState(), lfcNothing);
    (void)b;
}

TEST_F(FlowChartEditor, OnAfterNewBoxCanCancelOrRenameABox) {
    // Runs before the box joins the graph, so it can still refuse it or change the name it is
    // stored under. The first drag is 190 wide and is cancelled, the second is 50 wide and gets
    // the new name.
    chart.OnAfterNewBox = [](TObject*, clsBox* box, bool& cancel) {
        if (box->Frame.Width() > 100)
            cancel = true;
        else
            box->Name = "renamed";
    };
    Drag(10, 10, 200, 60);
    EXPECT_EQ(chart.GetBoxCount(), 0);
    // A cancelled box uses up no id.
    EXPECT_EQ(chart.BoxId(), 0);
    Drag(10, 10, 60, 60);
    ASSERT_EQ(chart.GetBoxCount(), 1);
    EXPECT_EQ(chart.GetBox("renamed"), chart.GetBox(0)) << "added under its new name";
    // Left and right are both 5, so the width is 0 and there is no box. The handler set above is
    // still in place, but callers have to expect a null result in any case.
    EXPECT_EQ(chart.CreateBox("flat", TRect(5, 5, 5, 50), false), nullptr);
    // The constructor does not register this kind. The style stays set, so the drag below fails
    // for the same reason as the direct call.
    chart.SetBoxStyle("clsBoxCloud");
    EXPECT_EQ(chart.CreateBox("x", TRect(5, 5, 50, 50), false), nullptr);
    Drag(100, 100, 150, 150);
    EXPECT_EQ(chart.GetBoxCount(), 1) << "an unknown kind creates nothing";
}

TEST_F(FlowChartEditor, CreatingInCharactersGoesThroughTheGrid) {
    // 40 columns and 30 rows over 400 x 300.
    clsBox* box = chart.CreateBox("c", TRect(1, 2, 3, 4), true);
    ASSERT_NE(box, nullptr);
    // Each value n becomes n * 10 + 1: column 1 gives 11 and row 4 gives 41. The conversion
    // applies although the fixture has snapping switched off.
    EXPECT_EQ(box->Frame, TRect(11, 21, 31, 41));
}

TEST_F(FlowChartEditor, RemovingTheSelectionAsksFirstAndTakesTheFirstOfItsName) {
    clsBox* first = Box("twin", TRect(10, 10, 50, 50));
    clsBox* second = Box("twin", TRect(100, 10, 150, 50));
    bool refuse = true;
    // Writes `cancel` on both calls, so one handler serves the refused removal and the accepted
    // one.
    chart.OnRemoveBox = [&](TObject*, clsBox*, bool& cancel) { cancel = refuse; };
    chart.SetSelectedBox(second);
    chart.RemoveBox();
    EXPECT_EQ(chart.GetBoxCount(), 2);
    refuse = false;
    chart.RemoveBox();
    ASSERT_EQ(chart.GetBoxCount(), 1);
    EXPECT_EQ(chart.GetBox(0), second) << "the first box of the name went";
    (void)first;
}

TEST_F(FlowChartEditor, DoubleClicksEnterGroupsAndTheEmptyPageLeavesThem) {
    AnsiString seen;
    TLabel label(nullptr);
    // Setting the label writes the current path into it at once, before any group is entered.
    chart.SetLabel(&label);
    EXPECT_EQ(label.Caption(), "Main : ");
    int selections = 0;
    chart.OnBoxDblClick = [&](TObject*, clsBox*) { ++selections; };
    Group("G1", TRect(50, 50, 150, 150));
    Box("top", TRect(200, 50, 250, 100));

    DoubleClick(100, 100);
    EXPECT_EQ(label.Caption(), "Main : G1 : ");
    EXPECT_EQ(selections, 1);
    // The count is that of the entered graph. G1 is still empty, while the graph above it keeps
    // its two boxes.
    EXPECT_EQ(chart.GetBoxCount(), 0);
    Group("G2", TRect(20, 20, 120, 120));
    Box("inner", TRect(200, 200, 260, 260));
    // Coordinates apply to the entered graph: (60, 60) is inside G2 here.
    DoubleClick(60, 60);
    EXPECT_EQ(label.Caption(), "Main : G1 : G2 : ");
    Box("deepest", TRect(10, 10, 40, 40));

    // Saving inside a group writes only its graph.
    clsConfig lines;
    chart.DataTo(lines);
    EXPECT_EQ(flowtest::ToLines(lines)[5], "Name=deepest");
    // This is the length of a single box, so neither the enclosing groups nor `inner` were
    // written.
    EXPECT_EQ(lines.Count(), 21);

    // The only box here ends at (40, 40), so this point is free and the double click goes up one
    // level, as PreviousGraf does.
    DoubleClick(300, 280); // the empty page
    EXPECT_EQ(label.Caption(), "Main : G1 : ");
    EXPECT_EQ(chart.GetBoxCount(), 2);
    chart.PreviousGraf();
    EXPECT_EQ(label.Caption(), "Main : ");
    EXPECT_EQ(chart.GetBoxCount(), 2);
    chart.PreviousGraf();
    EXPECT_EQ(label.Caption(), "Main : ") << "the root stays the root";
}

TEST_F(FlowChartEditor, ARefusedTextReachesTheCallerAndTheGraphStays) {
    Box("mine", TRect(10, 10, 50, 50));
    // The load ends in an exception, and the box that was there before must survive it.
    EXPECT_THROW(chart.DataFrom(flowtest::ToConfig(flowtest::NestedGroups(257))), Exception);
    ASSERT_EQ(chart.GetBoxCount(), 1);
    EXPECT_STREQ(chart.GetBox(0)->Name.c_str(), "mine");
    clsConfig lines;
    chart.DataTo(lines);
    // Loading the saved lines into a second chart shows that the surviving graph can still be
    // written and read back.
    TQuilFlowChart other(nullptr);
    other.DataFrom(lines);
    EXPECT_EQ(other.GetBoxCount(), 1);
}

TEST_F(FlowChartEditor, ComputeRunsAndShowsTheFlags) {
    clsBox* a = Box("a", TRect(100, 100, 160, 140));
    clsBox* b = Box("b", TRect(200, 100, 260, 140));
    a->Connect(b);
    chart.SetDrawFlags(true);
    // The run starts at a and goes on along the link, which leaves b in RunState 2.
    EXPECT_TRUE(chart.Compute("a", false, false));
    EXPECT_EQ(b->RunState, 2);
    QImage shown = Shown();
    // The raised flag of a fills (100 - 24, 100 - 40)-(100, 100 - 24).
    EXPECT_EQ(FromQColor(QColor(shown.pixel(88, 70))), 0x00FF00);
}

TEST_F(FlowChartEditor, ImageAndLabelAreForgottenWhenTheyGo) {
    auto image = std::make_unique<TImage>(nullptr);
    auto label = std::make_unique<TLabel>(nullptr);
    chart.SetImage(image.get());
    chart.SetLabel(label.get());
    // Held by pointers so that they can be destroyed while the chart lives on. The chart has to
    // drop its references at that moment.
    image.reset();
    label.reset();
    EXPECT_EQ(chart.Image(), nullptr);
    EXPECT_EQ(chart.Label(), nullptr);
    // Painting would use the image and going back would update the label, so both calls run once
    // without them.
    Shown();
    chart.PreviousGraf();
}

TEST_F(FlowChartEditor, TheBandIsDrawnAndRemovedInNotMerge) {
    Press(100, 100);
    Shown(); // the repaint the press asked for
    // The release has not come yet, so the band is visible when the widget is grabbed. Its right
    // side is drawn at x = 200 itself, not one column before.
    Move(200, 150);
    QImage during = Shown();
    EXPECT_EQ(FromQColor(QColor(during.pixel(150, 100))), clBlack) << "the band's top side";
    EXPECT_EQ(FromQColor(QColor(during.pixel(200, 125))), clBlack) << "its right side";
    Move(250, 200);
    QImage later = Shown();
    // NotMerge gives the inverse of pen and surface combined. With a black pen, white turns black,
    // and drawing the same line again turns it back to white, which is how the old band
    // disappears.
    EXPECT_EQ(FromQColor(QColor(later.pixel(200, 125))), clWhite) << "the old right side is gone";
    EXPECT_EQ(FromQColor(QColor(later.pixel(250, 175))), clBlack);
    EXPECT_EQ(FromQColor(QColor(later.pixel(150, 200))), clBlack);
    Release(250, 200);
}

TEST_F(FlowChartEditor, AnEditedChartWithGridFlagsAndAGroupPreview) {
    chart.SetBounds(0, 0, 640, 420);
    chart.SetGridAlignTo(true);
    chart.SetGridShow(true);
    chart.SetDrawFlags(true);
    chart.SetShowBoxName(true);
    chart.SetShowBoxText(true);
    chart.SetConnectBoxes(true);
    // New boxes take their names in turn, before they are added.
    std::vector<const char*> names = {"Lettura", "Calcolo", "Stampa", "Quote", "Rate"};
    size_t next = 0;
    // The list has five names, three for this graph and two for the group. A sixth box would make
    // at() throw.
    chart.OnAfterNewBox = [&](TObject*, clsBox* box, bool&) { box->Name = names.at(next++); };
    Shown();
    Drag(60, 80, 180, 140);
    chart.GetBox(0)->Text = "contatori";
    chart.SetBoxStyle("clsBoxGroup");
    Drag(260, 80, 400, 160);
    chart.SetBoxStyle("clsBoxRectangle");
    Drag(260, 260, 400, 320);
    // The right button links from the selection, so the source is selected before each drag. The
    // result is a chain from Lettura over Calcolo to Stampa.
    chart.SetSelectedBox(chart.GetBox(0));
    Drag(100, 110, 300, 120, mbRight);
    chart.SetSelectedBox(chart.GetBox(1));
    Drag(300, 120, 300, 290, mbRight);
    // With true as its second argument the run from Stampa reaches Lettura, two links upstream.
    // The earlier compute test passes false and reaches the box downstream.
    EXPECT_TRUE(chart.Compute("Stampa", true, false));
    EXPECT_EQ(chart.GetBox("Lettura")->RunState, 2);
    chart.SetSelectedBox(chart.GetBox(2));

    DoubleClick(330, 120); // into the group
    ASSERT_EQ(chart.GetLabelCaption(), "Main : Calcolo : ");
    chart.SetGridShow(true);
    // The search below covers x 470 to 630 and y 10 to 120, so it takes the last two of these
    // values as far edges, not as sizes.
    chart.SetPreviewLeft(470);
    chart.SetPreviewTop(10);
    chart.SetPreviewWidth(630);
    chart.SetPreviewHeight(120);
    Shown(); // the nested graph takes the control's page
    Drag(60, 200, 200, 260);
    Drag(60, 300, 200, 360);
    chart.GetBox(1)->Text = "in tre rate";
    // The selection has to be made in this graph, since the link starts from a box of the group.
    chart.SetSelectedBox(chart.GetBox(0));
    Drag(100, 230, 100, 330, mbRight);
    chart.GetBox(1)->Script.Add(clsString("fail"));
    EXPECT_TRUE(chart.Compute("Quote", false, false));
    chart.GetBox(1)->RunState = 3; // a failed step shows its flag lowered
    QImage shot = Shown();
    ASSERT_TRUE(shot.save(QString::fromStdString(testsupport::ShotPath("flowchart.png"))));
    // The parent graph shows in the preview, the raised flag above Quote.
    bool preview = false;
    // Looks for the fill colour of a box. The group's own boxes were dragged out near y 200 and y
    // 300, so a hit up here comes from the parent graph. The search stops at the first one.
    for (int y = 10; y < 120 && !preview; ++y)
        for (int x = 470; x < 630 && !preview; ++x)
            preview = FromQColor(QColor(shot.pixel(x, y))) == 0xFFFF00;
    EXPECT_TRUE(preview);
    const TRect& quote = chart.GetBox(0)->Frame;
    // A flag covers the 24 columns left of the box, from 40 to 24 pixels above its top, so this
    // point is in the middle of it. The frame is read from the box because snapping moved it.
    EXPECT_EQ(FromQColor(QColor(shot.pixel(quote.Left - 12, quote.Top - 32))), 0x00FF00);
}

TEST_F(FlowChartEditor, HoveringSelectsWhenAskedAndClicksReachTheBoxEvents) {
    clsBox* a = Box("a", TRect(20, 20, 80, 80));
    Move(50, 50);
    EXPECT_EQ(chart.GetSelectedBox(), nullptr);
    // Off until now, which is why the same move above selected nothing.
    chart.SetSelectOnMouseMove(true);
    Move(50, 50);
    EXPECT_EQ(chart.GetSelectedBox(), a);
    Move(300, 200);
    EXPECT_EQ(chart.GetSelectedBox(), a) << "the empty page leaves the selection";

    clsBox* clicked = nullptr;
    chart.OnBoxClick = [&](TObject*, clsBox* box) { clicked = box; };
    Press(50, 50);
    Release(50, 50);
    EXPECT_EQ(clicked, a);
    // The middle button starts no gesture, even on the selected box.
    Press(50, 50, mbMiddle);
    EXPECT_EQ(chart.InputState(), lfcNothing);
    Release(50, 50, mbMiddle);
}

TEST_F(FlowChartEditor, TheSelectionChangeReachesBoxSelected) {
    // BoxSelected is a virtual hook, so a derived chart can record what reaches it. The inherited
    // constructors let it be built like the base class.
    struct Watching : TQuilFlowChart {
        using TQuilFlowChart::TQuilFlowChart;
        void BoxSelected(clsBox* box) override { seen.push_back(box); }
        std::vector<clsBox*> seen;
    } watching(nullptr);
    watching.SetBounds(0, 0, 200, 200);
    clsBox* a = watching.CreateBox("a", TRect(10, 10, 50, 50), false);
    watching.SetSelectedBox(a);
    // Selecting the same box again is no change and is not reported, so three calls leave two
    // entries. Clearing the selection is a change and arrives as nullptr.
    watching.SetSelectedBox(a);
    watching.SetSelectedBox(nullptr);
    EXPECT_EQ(watching.seen, (std::vector<clsBox*>{a, nullptr}));
}

TEST_F(FlowChartEditor, ABackgroundImageIsStretchedAndThePageIsNotFilled) {
    TImage image(nullptr);
    TBitmap red;
    red.SetSize(4, 4);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 4, 4));
    image.Picture()->SetGraphic(&red);
    // The 4 x 4 bitmap has to fill (10, 10)-(110, 60). The point (60, 30) is red only if it was
    // stretched.
    chart.SetImageLeft(10);
    chart.SetImageTop(10);
    chart.SetImageRight(110);
    chart.SetImageBottom(60);
    // Blue must not appear: with an image set, the page is not filled in the control's colour, and
    // the area outside the image comes out white.
    chart.SetColor(clBlue);
    chart.SetImage(&image);
    Box("a", TRect(200, 100, 260, 150));
    QImage shown = Shown();
    EXPECT_EQ(FromQColor(QColor(shown.pixel(60, 30))), clRed);
    EXPECT_EQ(FromQColor(QColor(shown.pixel(300, 250))), clWhite) << "the control's area in white";
    EXPECT_EQ(FromQColor(QColor(shown.pixel(230, 125))), 0xFFFF00) << "boxes over it";
}

TEST_F(FlowChartEditor, ABoxWithAnExtremeFrameFromATextCanBeDragged) {
    // The frame spans the whole int range, so its width of 4294967295 does not fit an int and its
    // right edge has no room for a shift of 10. Such values can come in through a text, though not
    // from the mouse.
    chart.DataFrom(
        flowtest::ToConfig({"clsBox.Type=clsBoxRectangle", "{", "Name=wide",
                            "Frame=-2147483648,-2147483648,2147483647,2147483647", "}"}));
    ASSERT_EQ(chart.GetBoxCount(), 1);
    // Both points are inside the box. They start a drag well within the control and at its very
    // corner, and each gesture has to end normally.
    for (auto [px, py] : {std::pair{200, 150}, std::pair{0, 0}}) {
        Press(px, py);
        Move(px + 10, py + 10);
        Release(px + 10, py + 10);
        EXPECT_EQ(chart.InputState(), lfcNothing);
    }
    Shown();
}
