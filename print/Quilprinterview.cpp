// The preview in a view: the bars of its parent's client area scroll the
// picture, the wheel moves the bars or switches the zoom (invariants 14, 15
// of Quilprinter.h).
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Scrollbar.h"
#include "print/Quilprinter.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>
#include <cmath>

namespace {

// A line of the wheel: a line of text on the sheet.
constexpr int kWheelLineDmm = 50;

} // namespace

void TQuilPrinter::SetScrollBars(TScrollBar* horizontal, TScrollBar* vertical) {
    for (TScrollBar* old : {viewHorizontal_, viewVertical_})
        if (old && old != horizontal && old != vertical) old->OnChange = nullptr;
    WatchComponent(viewHorizontal_, horizontal);
    WatchComponent(viewVertical_, vertical);
    for (TScrollBar* bar : {viewHorizontal_, viewVertical_})
        if (bar) bar->OnChange = [this](TObject*) { UpdateView(); };
    UpdateView();
}

void TQuilPrinter::UpdateView() {
    if (updatingView_ || !Parent() || (!viewHorizontal_ && !viewVertical_) ||
        ComponentState().Contains(csDestroying))
        return;
    updatingView_ = true;
    // The sheet as drawn: the preview's size at the zoom; none while the
    // preview is hidden.
    const int width = Visible() ? static_cast<int>(std::lround(Width() * pageZoomWidth_)) : 0;
    const int height = Visible() ? static_cast<int>(std::lround(Height() * pageZoomHeight_)) : 0;
    const int line = std::max(1, DmmToDots(kWheelLineDmm, Screen->PixelsPerInch()));
    // Twice: a bar shown takes room from the view, and the other bar may then
    // be needed too.
    for (int pass = 0; pass < 2; ++pass) {
        const int client[2] = {Parent()->ClientWidth(), Parent()->ClientHeight()};
        const int size[2] = {width, height};
        TScrollBar* bars[2] = {viewHorizontal_, viewVertical_};
        for (int way = 0; way < 2; ++way) {
            TScrollBar* bar = bars[way];
            if (!bar) continue;
            const int range = std::max(size[way] - client[way], 0);
            bar->SetVisible(range > 0);
            bar->SetParams(std::min(bar->Position(), range), 0, range);
            bar->SetLargeChange(std::max(client[way], 1));
            bar->SetSmallChange(line);
        }
    }
    const int x = viewHorizontal_ ? viewHorizontal_->Position() : -Left();
    const int y = viewVertical_ ? viewVertical_->Position() : -Top();
    if (Left() != -x || Top() != -y) SetBounds(-x, -y, Width(), Height());
    updatingView_ = false;
}

void TQuilPrinter::ScrollView(int x, int y) {
    updatingView_ = true;
    if (viewHorizontal_) viewHorizontal_->SetPosition(x);
    if (viewVertical_) viewVertical_->SetPosition(y);
    updatingView_ = false;
    UpdateView();
}

void TQuilPrinter::ZoomToFit(bool fit) {
    const bool changed = fit != autoZoom_ || (!fit && (pageZoomWidth_ != 1.0 || pageZoomHeight_ != 1.0));
    if (!changed) return;
    // One layout for the three values.
    autoZoom_ = fit;
    pageZoomWidth_ = pageZoomHeight_ = 1.0;
    ZoomChanged();
    if (OnZoom) OnZoom(this);
}

void TQuilPrinter::Resize() {
    TImage::Resize();
    UpdateView();
}

bool TQuilPrinter::DoMouseWheelDown(TShiftState shift, const TPoint&) {
    return Wheel(shift, -1);
}

bool TQuilPrinter::DoMouseWheelUp(TShiftState shift, const TPoint&) {
    return Wheel(shift, 1);
}

bool TQuilPrinter::Wheel(TShiftState shift, int notch) {
    if (shift.Contains(ssCtrl)) {
        ZoomToFit(notch < 0);
        return true;
    }
    TScrollBar* bar = shift.Contains(ssShift) ? viewHorizontal_ : viewVertical_;
    if (!bar || !bar->Visible()) return false;
    bar->SetPosition(bar->Position() - notch * Mouse->WheelScrollLines() * bar->SmallChange());
    return true;
}
