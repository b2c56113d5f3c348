/*
 * Keeps one zoom rectangle in picture units, through which each change of view passes. Repaint
 * resets it to the whole picture, Zoom and the end of a drag replace it, and Paint fits it to the
 * control and works out the picture's place from it. Because Paint stores the fitted rectangle
 * back, MouseUp can turn control pixels into picture units by plain proportion. During a drag,
 * Selezione draws and erases the frame from the stored start and end points, so these may change
 * only while the frame is erased.
 */
#include "dockit/Quilimage.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Canvas.h"
#include "win/Winkernel.h"

#include <utility>

namespace {

constexpr TColor kOutside = 0xC0C0C0;
constexpr TColor kPaper = 0xFFFFFF;
constexpr TColor kFrame = 0xFF0000;

} // namespace

TQuilImage::TQuilImage(TComponent* owner)
    : TCustomControl(owner), picture_(std::make_unique<TPicture>()) {}

TQuilImage::~TQuilImage() {
    Destroying();
}

void TQuilImage::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    // Two separate tests, because the same bar may have been set in both roles.
    if (component == vertical_) vertical_ = nullptr;
    if (component == horizontal_) horizontal_ = nullptr;
}

TMetafile* TQuilImage::Metafile() {
    if (auto* metafile = dynamic_cast<TMetafile*>(picture_->Graphic())) return metafile;
    TMetafile empty;
    picture_->SetGraphic(&empty);
    // Fetched again from the picture, since the local metafile ends with this call.
    return dynamic_cast<TMetafile*>(picture_->Graphic());
}

void TQuilImage::SetOriginalPicture(TPicture* picture) {
    picture_->Assign(picture);
    Repaint();
}

void TQuilImage::Repaint() {
    quilbase::Quietly([&] {
        // Tested before Metafile(), which would otherwise put an empty metafile into a picture
        // that holds nothing.
        if (!picture_->Graphic()) return;
        TMetafile* metafile = Metafile();
        originalWidth_ = metafile->MMWidth();
        originalHeight_ = metafile->MMHeight();
        zoomLeft_ = 0;
        zoomTop_ = 0;
        zoomRight_ = originalWidth_;
        zoomBottom_ = originalHeight_;
        Paint();
    });
}

void TQuilImage::Zoom(int left, int top, int right, int bottom) {
    zoomLeft_ = left;
    zoomTop_ = top;
    zoomRight_ = right;
    zoomBottom_ = bottom;
    // When a paint is already running this call returns at once, but the new edges stay for the
    // next paint.
    Paint();
}

void TQuilImage::Paint() {
    if (busy_) return;
    quilbase::clsFlagScope busy(busy_);
    quilbase::Quietly([&] {
        TGraphic* graphic = picture_->Graphic();
        if (!graphic) return;
        const int w = Width(), h = Height();
        const int cx = w / 2, cy = h / 2;
        if (zoomRight_ < zoomLeft_) std::swap(zoomLeft_, zoomRight_);
        if (zoomBottom_ < zoomTop_) std::swap(zoomTop_, zoomBottom_);
        int zw = zoomRight_ - zoomLeft_, zh = zoomBottom_ - zoomTop_;
        int zcx = (zoomLeft_ + zoomRight_) / 2, zcy = (zoomTop_ + zoomBottom_) / 2;
        // The scaling below divides by all four sizes, so a flat zoom or a control without area
        // draws nothing.
        if (w == 0 || h == 0 || zw == 0 || zh == 0) return;
        // Compares zw / zh with w / h by cross-multiplying, in 64 bits so the products don't
        // overflow. A 200 by 100 control with a zoom of 0 to 1000 both ways widens zw to 2000, and
        // the horizontal edges become -500 and 1500.
        if (static_cast<long long>(zw) * h < static_cast<long long>(w) * zh) {
            zw = MulDiv(zh, w, h);
            zoomLeft_ = zcx - zw / 2;
            zoomRight_ = zoomLeft_ + zw;
        } else {
            zh = MulDiv(zw, h, w);
            zoomTop_ = zcy - zh / 2;
            zoomBottom_ = zoomTop_ + zh;
        }
        zcx = (zoomLeft_ + zoomRight_) / 2;
        zcy = (zoomTop_ + zoomBottom_) / 2;

        TRect r;
        // The zoom's centre goes to the control's centre. In the example above, with a picture of
        // 1000 by 1000, Left is 100 - 50 = 50 and Right is 50 + 100 = 150, which leaves 50 silver
        // pixels on each side.
        r.Left = cx - MulDiv(zcx, w, zw);
        r.Top = cy - MulDiv(zcy, h, zh);
        r.Right = r.Left + MulDiv(originalWidth_, w, zw);
        r.Bottom = r.Top + MulDiv(originalHeight_, h, zh);
        pictureRect_ = r;

        if (vertical_) {
            vertical_->SetParams(zoomTop_, 0, originalHeight_);
            vertical_->SetSmallChange(originalHeight_ / 20);
            vertical_->SetLargeChange(originalHeight_ / 4);
        }
        if (horizontal_) {
            horizontal_->SetParams(zoomLeft_, 0, originalWidth_);
            horizontal_->SetSmallChange(originalWidth_ / 20);
            horizontal_->SetLargeChange(originalWidth_ / 4);
        }

        TCanvas* canvas = Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(kOutside);
        if (r.Top > 0) canvas->FillRect(TRect(0, 0, w, r.Top));
        if (r.Right < w) canvas->FillRect(TRect(r.Right, 0, w, h));
        if (r.Bottom < h) canvas->FillRect(TRect(0, r.Bottom, w, h));
        if (r.Left > 0) canvas->FillRect(TRect(0, 0, r.Left, h));
        canvas->Brush()->SetColor(kPaper);
        canvas->FillRect(r);
        canvas->StretchDraw(r, graphic);
        // FrameRect draws with the brush, not the pen, so the frame's colour has to be set here.
        canvas->Brush()->SetColor(kFrame);
        canvas->FrameRect(r);
        canvas->Brush()->SetColor(kPaper);
    });
}

void TQuilImage::Selezione() {
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        const TPenMode before = canvas->Pen()->Mode();
        // With a black pen this mode inverts what lies beneath, so the same frame drawn again
        // restores it.
        canvas->Pen()->SetMode(pmNotMerge);
        const TPoint frame[] = {{startX_, startY_},
                                {endX_, startY_},
                                {endX_, endY_},
                                {startX_, endY_},
                                {startX_, startY_}};
        canvas->Polyline(frame);
        canvas->Pen()->SetMode(before);
    });
}

void TQuilImage::MouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button == mbLeft) {
        selecting_ = true;
        startX_ = endX_ = x;
        startY_ = endY_ = y;
        Selezione();
    } else if (button == mbMiddle) {
        selecting_ = false;
    }
}

void TQuilImage::MouseMove(TShiftState, int x, int y) {
    if (!selecting_ || busy_) return;
    quilbase::clsFlagScope busy(busy_);
    // Erases the frame at the old end point; moving the end point first would leave the old frame
    // behind and draw a stray one.
    Selezione();
    endX_ = x;
    endY_ = y;
    Selezione();
}

void TQuilImage::MouseUp(TMouseButton button, TShiftState, int, int) {
    if (busy_ || !selecting_) return;
    selecting_ = false;
    if (button != mbLeft) return;
    Selezione();
    const int w = Width(), h = Height();
    if (w == 0) return;
    if (h != 0) {
        // Both sizes are taken before the edges change, as the lines below overwrite them. With a
        // zoom of 0 to 2000 in 200 pixels, a drag from 50 to 100 gives 500 to 1000. A drag from 50
        // back to 20 gives 500 to 200, which Paint swaps.
        const int zw = zoomRight_ - zoomLeft_, zh = zoomBottom_ - zoomTop_;
        zoomLeft_ = zoomLeft_ + MulDiv(startX_, zw, w);
        zoomRight_ = zoomLeft_ + MulDiv(endX_ - startX_, zw, w);
        zoomTop_ = zoomTop_ + MulDiv(startY_, zh, h);
        zoomBottom_ = zoomTop_ + MulDiv(endY_ - startY_, zh, h);
    }
    // A click has equal start and end points, so the edges meet and the whole picture returns. A
    // drag that is flat in one direction does the same.
    if (zoomLeft_ == zoomRight_ || zoomTop_ == zoomBottom_)
        Repaint();
    else
        Paint();
}
