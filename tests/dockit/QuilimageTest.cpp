/*
 * Exercises a control that shows a metafile, zooms into it with the mouse and keeps scroll bars in
 * step. The zoom is a rectangle in hundredths of a millimetre, while the mouse and PictureRect use
 * pixels, and the expected values follow from the ratio between the two. A subclass loads a green
 * picture, opens up the mouse handlers and reads pixels back from the control's canvas. A drag
 * runs as press, move, release, and the zoom changes on the release.
 */
#include "dockit/Quilimage.h"

#include "platform/vcl/gui/Metafile.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A 20000 x 30000 picture (hundredths of a millimetre) filled green.
void Record(TMetafile& m) {
    // The size must be set before the fill, which reads Width and Height to cover the whole
    // picture.
    m.SetMMWidth(20000);
    m.SetMMHeight(30000);
    TMetafileCanvas canvas(&m, nullptr);
    canvas.Brush()->SetColor(clLime);
    canvas.FillRect(TRect(0, 0, m.Width(), m.Height()));
}

struct Zoomed {
    int left, top, right, bottom;
    bool operator==(const Zoomed&) const = default;
};

// The control with its mouse handlers reachable, at a given size.
struct Image : TQuilImage {
    Image(int width, int height) : TQuilImage(nullptr) {
        SetBounds(0, 0, width, height);
        Shown();
        // The metafile and the picture die with the constructor, so the tests rely on the control
        // keeping its own content.
        TMetafile m;
        Record(m);
        TPicture picture;
        picture.SetGraphic(&m);
        SetOriginalPicture(&picture);
    }
    using TQuilImage::Zoom;
    // Without the using-declaration above, this overload would hide the base's Zoom with four
    // arguments.
    Zoomed Zoom() const { return {ZoomLeft(), ZoomTop(), ZoomRight(), ZoomBottom()}; }
    void Press(int x, int y, TMouseButton b = mbLeft) { MouseDown(b, TShiftState(), x, y); }
    void Move(int x, int y) { MouseMove(TShiftState(), x, y); }
    void Release(int x, int y, TMouseButton b = mbLeft) { MouseUp(b, TShiftState(), x, y); }
    QColor At(int x, int y) {
        const TColor c = Canvas()->Pixels(x, y);
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    QImage Shown() { return Widget()->grab().toImage(); }
};

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kGreen(Qt::green);

} // namespace

TEST(Quilimage, TheWholePictureFillsAControlOfItsProportions) {
    Image image(200, 300);
    EXPECT_EQ(image.GetOriginalWidth(), 20000);
    EXPECT_EQ(image.GetOriginalHeight(), 30000);
    EXPECT_EQ(image.Zoom(), (Zoomed{0, 0, 20000, 30000}));
    EXPECT_EQ(image.PictureRect(), TRect(0, 0, 200, 300));
    EXPECT_EQ(image.At(100, 150), kGreen);
    EXPECT_EQ(image.At(0, 150), QColor(Qt::blue)) << "the frame";
}

TEST(Quilimage, AWideControlWidensTheZoomAndPaintsSilverStrips) {
    Image image(400, 300);
    // The height fits at 100 units a pixel, so 400 pixels show 40000 units; the 20000 beyond the
    // picture are split into 10000 on each side, which gives strips 100 pixels wide.
    EXPECT_EQ(image.Zoom(), (Zoomed{-10000, 0, 30000, 30000}));
    EXPECT_EQ(image.PictureRect(), TRect(100, 0, 300, 300));
    EXPECT_EQ(image.At(50, 150), kSilver);
    EXPECT_EQ(image.At(350, 150), kSilver);
    EXPECT_EQ(image.At(99, 150), kSilver);
    EXPECT_EQ(image.At(100, 150), QColor(Qt::blue));
    EXPECT_EQ(image.At(200, 150), kGreen);
}

TEST(Quilimage, ADragZoomsIntoTheRectangleDragged) {
    Image image(200, 300);
    image.Press(50, 75);
    image.Move(150, 225);
    image.Release(0, 0); // where the last move left the frame counts
    // The control shows 100 units a pixel, so the corners (50, 75) and (150, 225) become these
    // limits.
    EXPECT_EQ(image.Zoom(), (Zoomed{5000, 7500, 15000, 22500}));
    // Now 10000 units fill 200 pixels, 50 a pixel: the picture's left edge lies 5000 / 50 = 100
    // pixels outside and its width is 400.
    EXPECT_EQ(image.PictureRect(), TRect(-100, -150, 300, 450));
    EXPECT_EQ(image.At(100, 150), kGreen);
}

// A reversed drag zooms into the same area once the paint normalises it.
TEST(Quilimage, AReversedDragZoomsTheSameArea) {
    Image image(200, 300);
    image.Press(150, 225);
    image.Move(50, 75);
    image.Release(50, 75);
    EXPECT_EQ(image.Zoom(), (Zoomed{5000, 7500, 15000, 22500}));
    EXPECT_EQ(image.PictureRect(), TRect(-100, -150, 300, 450));
}

TEST(Quilimage, AClickShowsTheWholePictureAgain) {
    Image image(200, 300);
    // Starts from a zoomed state so that the click has something to undo.
    image.Zoom(5000, 7500, 15000, 22500);
    image.Press(80, 80);
    image.Release(80, 80);
    EXPECT_EQ(image.Zoom(), (Zoomed{0, 0, 20000, 30000}));
    EXPECT_EQ(image.PictureRect(), TRect(0, 0, 200, 300));
}

TEST(Quilimage, RightAndMiddleButtons) {
    Image image(200, 300);
    image.Press(50, 75, mbRight);
    image.Move(150, 225);
    image.Release(150, 225, mbRight);
    EXPECT_EQ(image.Zoom(), (Zoomed{0, 0, 20000, 30000})) << "the right button does nothing";

    image.Press(50, 75);
    image.Move(150, 225);
    image.Press(150, 225, mbMiddle);
    image.Release(150, 225);
    EXPECT_EQ(image.Zoom(), (Zoomed{0, 0, 20000, 30000})) << "the middle button ends the drag";
    EXPECT_NE(image.At(100, 75), kGreen) << "the frame stays drawn";
}

// The frame is drawn inverted: a second drawing restores the pixels.
TEST(Quilimage, TheSelectionFrameErasesItself) {
    Image image(200, 300);
    image.Press(20, 20);
    image.Move(100, 120);
    EXPECT_NE(image.At(60, 20), kGreen);
    image.Move(80, 90);
    // Column 90 is beyond the new right edge at 80, while column 60 still lies on the top edge of
    // the new frame.
    EXPECT_EQ(image.At(90, 20), kGreen) << "the old frame was erased";
    EXPECT_NE(image.At(60, 20), kGreen);
}

TEST(Quilimage, APictureThatIsNotAMetafileShowsNothing) {
    Image image(200, 300);
    TBitmap bitmap;
    bitmap.SetWidth(10);
    bitmap.SetHeight(10);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    image.SetOriginalPicture(&picture);
    EXPECT_NE(dynamic_cast<TMetafile*>(image.GetOriginalPicture()->Graphic()), nullptr);
    EXPECT_EQ(image.GetOriginalWidth(), 0);
    EXPECT_EQ(image.Zoom(), (Zoomed{0, 0, 0, 0}));

    Image fresh(200, 300);
    TPicture empty;
    fresh.SetOriginalPicture(&empty); // no graphic: nothing read, nothing drawn
    // A picture without a graphic leaves the one loaded by the constructor in place, unlike the
    // bitmap above, which brings the size to 0.
    EXPECT_EQ(fresh.GetOriginalWidth(), 20000);
}

TEST(Quilimage, ScrollBarsFollowTheZoomAndAreForgottenWhenTheyGo) {
    Image image(200, 300);
    auto vertical = std::make_unique<TScrollBar>(nullptr);
    vertical->SetKind(sbVertical);
    auto horizontal = std::make_unique<TScrollBar>(nullptr);
    image.SetScrollBarVertical(vertical.get());
    image.SetScrollBarHorizontal(horizontal.get());
    image.Zoom(5000, 7500, 15000, 22500);
    // Max follows the picture's full size and Position the zoom's top or left edge, both in
    // picture units.
    EXPECT_EQ(vertical->Max(), 30000);
    EXPECT_EQ(vertical->Position(), 7500);
    EXPECT_EQ(vertical->SmallChange(), 1500);
    EXPECT_EQ(vertical->LargeChange(), 7500);
    EXPECT_EQ(horizontal->Max(), 20000);
    EXPECT_EQ(horizontal->Position(), 5000);

    vertical.reset();
    EXPECT_EQ(image.ScrollBarVertical(), nullptr);
    // The vertical bar is gone by now, so this zoom must update the horizontal one alone.
    EXPECT_NO_THROW(image.Zoom(0, 0, 20000, 30000));
    EXPECT_EQ(horizontal->Position(), 0);
    horizontal.reset();
    EXPECT_EQ(image.ScrollBarHorizontal(), nullptr);
}
