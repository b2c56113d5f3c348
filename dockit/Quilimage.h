// Quilimage: TQuilImage, a metafile picture shown scaled into the control; a
// left-button drag zooms into the rectangle dragged, a click shows the whole
// picture again.
//
// Invariants:
//   1. The zoom rectangle is in the picture's units (hundredths of a
//      millimetre) and takes the control's proportions when painted: it is
//      widened or made taller about its centre, and stored back normalised.
//   2. What the picture does not cover is silver, the picture's area white
//      under the picture, framed in blue.
//   3. Only a metafile is shown: reading the size turns a picture of another
//      kind into an empty metafile, and an empty picture draws nothing.
//   4. The busy flag skips a paint that arrives during a mouse move and a
//      mouse move that arrives during a paint.
//   5. The scroll bars only show the range and the zoom rectangle's place;
//      they are forgotten when they go.
//   6. The mouse events of the control are never raised; painting and the
//      mouse handlers never raise.
#pragma once

#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Scrollbar.h"

#include <memory>

class TQuilImage : public TCustomControl {
public:
    explicit TQuilImage(TComponent* owner);
    ~TQuilImage() override;

    int ZoomTop() const { return zoomTop_; }
    void SetZoomTop(int value) { zoomTop_ = value; }
    int ZoomLeft() const { return zoomLeft_; }
    void SetZoomLeft(int value) { zoomLeft_ = value; }
    int ZoomBottom() const { return zoomBottom_; }
    void SetZoomBottom(int value) { zoomBottom_ = value; }
    int ZoomRight() const { return zoomRight_; }
    void SetZoomRight(int value) { zoomRight_ = value; }
    TPicture* GetOriginalPicture() const { return picture_.get(); }
    // Copies picture, then shows the whole of it.
    void SetOriginalPicture(TPicture* picture);
    int GetOriginalWidth() const { return originalWidth_; }
    int GetOriginalHeight() const { return originalHeight_; }
    TScrollBar* ScrollBarVertical() const { return vertical_; }
    void SetScrollBarVertical(TScrollBar* value) { WatchComponent(vertical_, value); }
    TScrollBar* ScrollBarHorizontal() const { return horizontal_; }
    void SetScrollBarHorizontal(TScrollBar* value) { WatchComponent(horizontal_, value); }

    // Sets the zoom rectangle and paints at once.
    void Zoom(int left, int top, int right, int bottom);
    // Reads the picture's size and shows the whole picture (hides the
    // layer's Repaint, which only repaints).
    void Repaint();
    // The selection frame, inverted: a second call erases it.
    void Selezione();

    // Where the last paint placed the picture, in control pixels.
    TRect PictureRect() const { return pictureRect_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMetafile* Metafile();

    int zoomTop_ = 0, zoomLeft_ = 0, zoomBottom_ = 0, zoomRight_ = 0;
    std::unique_ptr<TPicture> picture_;
    int originalWidth_ = 0, originalHeight_ = 0;
    TScrollBar* vertical_ = nullptr;
    TScrollBar* horizontal_ = nullptr;
    int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
    bool selecting_ = false;
    bool busy_ = false;
    TRect pictureRect_;
};
