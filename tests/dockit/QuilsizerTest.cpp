/*
 * Feeds mouse events straight to a sizer, a frame with handles laid over a linked control, and
 * checks where both end up. The pressed point picks a zone: 0 moves, while 1 to 8 run clockwise
 * from the top left corner and resize. Mouse positions are given relative to the sizer; the
 * resulting bounds are snapped to the grid, held within the parent and passed on to the linked
 * control. A separate test covers a placeholder control that paints a frame while designed.
 */
#include "dockit/Quilsizer.h"

#include "dockit/Quilnullsizer.h"
#include "platform/vcl/gui/Stdctrls.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A 100 x 60 sizer at (40, 40) of a form, linked to a button there.
class Sizer : public ::testing::Test {
protected:
    Sizer() {
        form.SetBounds(0, 0, 400, 300);
        sizer.SetParent(&form);
        button.SetParent(&form);
        button.SetBounds(40, 40, 100, 60);
        sizer.SetLinkedControl(&button);
    }
    // Detaches both children while the form still exists, so no parent link is left when the
    // members are destroyed in reverse order: button, sizer, form.
    ~Sizer() override {
        sizer.SetParent(nullptr);
        button.SetParent(nullptr);
    }

    // Both points are relative to the sizer's corner as it stands when the drag begins. The first
    // one decides the zone, and with it whether the drag moves or resizes.
    void Drag(int x1, int y1, int x2, int y2) {
        sizer.WidgetMousePress(mbLeft, TShiftState(), x1, y1, false);
        sizer.WidgetMouseMove(TShiftState() << ssLeft, x2, y2);
        sizer.WidgetMouseRelease(mbLeft, TShiftState(), x2, y2);
    }

    TWinControl form{nullptr};
    TQuilSizer sizer{nullptr};
    TButton button{nullptr};
};

} // namespace

TEST_F(Sizer, TakesTheLinkedControlsBounds) {
    EXPECT_EQ(sizer.BoundsRect(), TRect(40, 40, 140, 100));
    EXPECT_EQ(sizer.LinkedControl(), &button);
}

TEST_F(Sizer, ZonesAndTheirCursors) {
    struct Case {
        int x, y, zone;
        TCursor cursor;
    };
    // With Size 5 the border reaches 5 pixels inwards inclusive: on this 100 x 60 sizer (5, 5) and
    // (95, 55) are corners, while (6, 6) and (94, 54) already belong to the inside.
    const std::vector<Case> cases = {
        {5, 5, 1, crSizeNWSE},  {50, 0, 2, crSizeNS},    {95, 5, 3, crSizeNESW},
        {99, 30, 4, crSizeWE},  {95, 55, 5, crSizeNWSE}, {50, 59, 6, crSizeNS},
        {0, 55, 7, crSizeNESW}, {5, 30, 8, crSizeWE},    {6, 6, 0, crSizeAll},
        {94, 54, 0, crSizeAll},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sizer.Direction(c.x, c.y), c.zone) << c.x << "," << c.y;
        sizer.WidgetMouseMove(TShiftState(), c.x, c.y);
        EXPECT_EQ(sizer.Cursor(), c.cursor) << c.x << "," << c.y;
    }
}

TEST_F(Sizer, GridTruncatesTowardZero) {
    EXPECT_EQ(sizer.Grid(13), 8);
    // -13 / 8 truncates to -1 and gives -8; rounding down would give -16.
    EXPECT_EQ(sizer.Grid(-13), -8);
    sizer.SetGridSize(0);
    EXPECT_EQ(sizer.GridSize(), 8) << "refused";
    sizer.SetGridSize(1);
    EXPECT_EQ(sizer.Grid(13), 13) << "no snapping below 2";
}

TEST_F(Sizer, SizeTakesOneToNinetyNine) {
    for (int refused : {0, 100, -1}) {
        sizer.SetSize(refused);
        EXPECT_EQ(sizer.Size(), 5) << refused;
    }
    sizer.SetSize(1);
    EXPECT_EQ(sizer.Size(), 1);
    sizer.SetSize(99);
    EXPECT_EQ(sizer.Size(), 99);
}

// The mouse in the parent's coordinates, snapped; the button follows.
TEST_F(Sizer, DragsMoveAndResizeTheLinkedControl) {
    // 51 and 47 snap down to 48 and 40 on the grid of 8, and the size stays 100 x 60.
    Drag(50, 30, 61, 37); // move: (101 - 50, 77 - 30) snapped
    EXPECT_EQ(sizer.BoundsRect(), TRect(48, 40, 148, 100));
    EXPECT_EQ(button.BoundsRect(), sizer.BoundsRect());

    // 120 stays and 70 snaps to 64, so the right edge is 48 + 120 = 168 and the bottom 40 + 64 =
    // 104.
    Drag(98, 58, 120, 70); // SE: the new size is the mouse in the sizer, snapped
    EXPECT_EQ(sizer.BoundsRect(), TRect(48, 40, 168, 104));
    EXPECT_EQ(button.BoundsRect(), sizer.BoundsRect());

    // In the parent the mouse is at (38, 20), which snaps to (32, 16).
    Drag(2, 2, -10, -20); // NW: the far corner stays
    EXPECT_EQ(sizer.BoundsRect(), TRect(32, 16, 168, 104));
    EXPECT_EQ(button.BoundsRect(), sizer.BoundsRect());
}

TEST_F(Sizer, TheWZonePastTheRightEdgeLeavesAWidthOfOne) {
    // The right edge is at 140, so the width would be 140 - 184 = -44 and is raised to 1; the left
    // edge still goes to 184.
    Drag(2, 30, 150, 30); // left = Grid(150 + 40) = 184
    EXPECT_EQ(sizer.Width(), 1);
    EXPECT_EQ(sizer.Left(), 184);
    EXPECT_EQ(button.BoundsRect(), sizer.BoundsRect());
}

// The form is the sizer's surface, 400 x 300: a drag past an edge stops
// there, so the control never leaves it (before, a move to the left put it
// at a negative place, cut by the surface). Grid 1, so the edges are exact.
TEST_F(Sizer, ADragKeepsTheControlOnItsSurface) {
    sizer.SetGridSize(1);
    const struct {
        const char* drag;
        int x1, y1, x2, y2;
        TRect bounds;
    } cases[] = {
        {"move left", 50, 30, -200, 30, TRect(0, 40, 100, 100)},
        {"move up", 50, 30, 50, -200, TRect(40, 0, 140, 60)},
        {"move right", 50, 30, 600, 30, TRect(300, 40, 400, 100)},
        {"move down", 50, 30, 50, 600, TRect(40, 240, 140, 300)},
        {"E past the right", 99, 30, 600, 30, TRect(40, 40, 400, 100)},
        {"S past the bottom", 50, 59, 50, 600, TRect(40, 40, 140, 300)},
        {"NW past the corner", 2, 2, -300, -300, TRect(0, 0, 140, 100)},
        {"SE past the corner", 98, 58, 900, 900, TRect(40, 40, 400, 300)},
        {"W past the left", 2, 30, -300, 30, TRect(0, 40, 140, 100)},
        {"N past the top", 50, 2, 50, -300, TRect(40, 0, 140, 100)},
    };
    for (const auto& c : cases) {
        // Each case starts from the same place, since the previous drag left the sizer elsewhere.
        // A move stops with its size intact, so the left edge ends at 400 - 100 = 300; a resize
        // keeps the opposite edge.
        sizer.SetBounds(40, 40, 100, 60);
        Drag(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(sizer.BoundsRect(), c.bounds) << c.drag;
        EXPECT_EQ(button.BoundsRect(), sizer.BoundsRect()) << c.drag;
    }
}

TEST_F(Sizer, GridSizeOneDoesNotSnap) {
    sizer.SetGridSize(1);
    Drag(50, 30, 53, 35);
    EXPECT_EQ(sizer.BoundsRect(), TRect(43, 45, 143, 105));
}

TEST_F(Sizer, AnotherButtonEndsTheDrag) {
    sizer.WidgetMousePress(mbLeft, TShiftState(), 50, 30, false);
    EXPECT_TRUE(sizer.Dragging());
    sizer.WidgetMousePress(mbRight, TShiftState(), 50, 30, false);
    EXPECT_FALSE(sizer.Dragging());
    sizer.WidgetMouseMove(TShiftState(), 90, 90);
    EXPECT_EQ(sizer.BoundsRect(), TRect(40, 40, 140, 100)) << "nothing moved";
}

TEST_F(Sizer, NineBlackHandlesOverTheHatch) {
    // The spacing is (41 - 5) / 2 = 18 and (31 - 5) / 2 = 13, which puts the handle centres at x
    // 2, 20, 38 and y 2, 15, 28.
    sizer.SetBounds(0, 0, 41, 31); // w = 18, h = 13
    const QImage image = sizer.Widget()->grab().toImage();
    const std::vector<TPoint> handles = {{2, 2},   {20, 2}, {38, 2}, {38, 15}, {38, 28},
                                         {20, 28}, {2, 28}, {2, 15}, {20, 15}};
    for (const TPoint& p : handles)
        EXPECT_EQ(QColor(image.pixel(p.x, p.y)), QColor(Qt::black)) << p.x << "," << p.y;
    int red = 0;
    for (int x = 6; x < 17; ++x)
        for (int y = 6; y < 12; ++y)
            red += QColor(image.pixel(x, y)) == QColor(Qt::red);
    EXPECT_GT(red, 0) << "the red cross hatch between the handles";
}

TEST_F(Sizer, ALinkedControlThatGoesIsForgotten) {
    auto* edit = new TEdit(nullptr);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 50, 20);
    sizer.SetLinkedControl(edit);
    EXPECT_EQ(sizer.BoundsRect(), TRect(10, 10, 60, 30));
    delete edit;
    EXPECT_EQ(sizer.LinkedControl(), nullptr);
    EXPECT_NO_THROW(Drag(20, 10, 30, 20));
}

TEST_F(Sizer, DeleteLinkedControlFreesItAndHides) {
    // Allocated on the heap because DeleteLinkedControl frees it; the test must not.
    auto* edit = new TEdit(nullptr);
    edit->SetParent(&form);
    sizer.SetLinkedControl(edit);
    const int before = form.ControlCount();
    sizer.DeleteLinkedControl();
    EXPECT_EQ(sizer.LinkedControl(), nullptr);
    EXPECT_FALSE(sizer.Visible());
    EXPECT_EQ(form.ControlCount(), before - 1);
}

// The placeholder shows a frame only while designed.
TEST(Quilnullsizer, AFrameOnlyWhileDesigned) {
    TQuilNullSizer placeholder(nullptr);
    placeholder.SetBounds(0, 0, 30, 20);
    placeholder.SetColor(clWhite);
    EXPECT_EQ(placeholder.Style(), lnsEmpty);
    placeholder.SetStyle(lnsSpan);
    EXPECT_EQ(placeholder.Style(), lnsSpan);
    QImage image = placeholder.Widget()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));
    placeholder.SetDesigning(true);
    placeholder.Invalidate();
    image = placeholder.Widget()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black));
    // The centre stays white, so the black corner belongs to a frame and not to a fill.
    EXPECT_EQ(QColor(image.pixel(15, 10)), QColor(Qt::white));
}
