/*
 * Turns mouse input on a frame into new bounds for itself and, through them, for the control it
 * covers. MouseDown fixes the zone and the press point, MouseMove derives bounds from them until
 * MouseUp, and ResizeLinkedControl copies the outcome to the linked control. That copy goes
 * through MapBetween, since the two may have different parents. The link is watched and not owned:
 * destroying the frame leaves the control alone, and only DeleteLinkedControl frees it.
 */
#include "dockit/Quilsizer.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Canvas.h"

#include <algorithm>

TPoint MapBetween(const TControl* from, const TControl* to, const TPoint& p) {
    if (!from || !to || from == to) return p;
    return to->ScreenToClient(from->ClientToScreen(p));
}

TQuilSizer::TQuilSizer(TComponent* owner) : TCustomControl(owner) {
    Brush()->SetColor(0x0000FF);
    Brush()->SetStyle(bsDiagCross);
}

TQuilSizer::~TQuilSizer() {
    Destroying();
}

void TQuilSizer::SetSize(int value) {
    if (value < 1 || value > 99 || value == size_) return;
    size_ = value;
    Invalidate();
}

void TQuilSizer::SetGridSize(int value) {
    if (value > 0 && value != gridSize_) gridSize_ = value;
}

void TQuilSizer::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == linked_) linked_ = nullptr;
}

void TQuilSizer::SetLinkedControl(TControl* control) {
    if (control == linked_) return;
    if (control) {
        const TPoint at =
            MapBetween(control->Parent(), Parent(), TPoint(control->Left(), control->Top()));
        // Unlinked while it takes the bounds: its own resize must not move the control.
        WatchComponent(linked_, static_cast<TControl*>(nullptr));
        SetBounds(at.x, at.y, control->Width(), control->Height());
    }
    // Linking null only drops the old link; the frame keeps its bounds.
    WatchComponent(linked_, control);
}

int TQuilSizer::Grid(int v) const {
    return quilbase::Snap(v, gridSize_);
}

int TQuilSizer::Direction(int x, int y) const {
    // With Size 5 and a frame of 100 by 40, (3, 20) is row 1, column 0, zone 8, and (97, 38) is
    // row 2, column 2, zone 5. The top and left edges are tested first, so they win where the
    // bands overlap on a very small frame.
    const int row = y <= size_ ? 0 : y >= Height() - size_ ? 2 : 1;
    const int column = x <= size_ ? 0 : x >= Width() - size_ ? 2 : 1;
    static constexpr int kZones[3][3] = {{1, 2, 3}, {8, 0, 4}, {7, 6, 5}};
    return kZones[row][column];
}

void TQuilSizer::ResizeLinkedControl() {
    if (!linked_) return;
    const TPoint at = MapBetween(Parent(), linked_->Parent(), TPoint(Left(), Top()));
    linked_->SetBounds(at.x, at.y, Width(), Height());
}

void TQuilSizer::DeleteLinkedControl() {
    if (!linked_) return;
    // The local copy keeps the address for the delete, whatever happens to linked_ on the way.
    TControl* control = linked_;
    control->SetParent(nullptr);
    delete control; // the free notification unlinks it
    linked_ = nullptr;
    Hide();
}

void TQuilSizer::Paint() {
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        canvas->SetBrush(Brush());
        canvas->FillRect(ClientRect());
        const TColor before = canvas->Brush()->Color();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clBlack);
        // Half the distance a handle square can travel. At width 100 and Size 5, w is 47, so the
        // squares start at 0, 47 and 94.
        const int w = (Width() - size_) / 2, h = (Height() - size_) / 2;
        const TPoint corners[] = {{0, 0},     {w, 0},     {2 * w, 0}, {2 * w, h}, {2 * w, 2 * h},
                                  {w, 2 * h}, {0, 2 * h}, {0, h},     {w, h}};
        for (const TPoint& c : corners)
            canvas->FillRect(TRect(c.x, c.y, c.x + size_, c.y + size_));
        canvas->Brush()->SetColor(before);
    });
}

void TQuilSizer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    press_ = TPoint(x, y);
    // Another button cancels a running drag. A second left press keeps the zone chosen at the
    // start and only renews the press point.
    if (button != mbLeft) {
        dragging_ = false;
    } else if (!dragging_) {
        zone_ = Direction(x, y);
        dragging_ = true;
    }
}

void TQuilSizer::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!dragging_) {
        // Indexed by the zone number, so the order must match kZones in Direction.
        static constexpr TCursor kCursors[9] = {crSizeAll,  crSizeNWSE, crSizeNS,
                                                crSizeNESW, crSizeWE,   crSizeNWSE,
                                                crSizeNS,   crSizeNESW, crSizeWE};
        SetCursor(kCursors[Direction(x, y)]);
        return;
    }
    // The pointer arrives relative to the frame, which moves during the drag; adding Left and Top
    // gives parent coordinates, the ones SetBounds takes.
    const int gx = x + Left(), gy = y + Top();
    int left = Left(), top = Top(), width = Width(), height = Height();
    switch (zone_) {
    case 0:
        // Subtracting the press point keeps the grabbed spot under the pointer. With Left 40, a
        // press at 10, the pointer at 31 and a grid of 8, 71 - 10 = 61 snaps to 56.
        left = Grid(gx - press_.x);
        top = Grid(gy - press_.y);
        break;
    case 1:
        left = Grid(gx);
        top = Grid(gy);
        // The right edge stays put: Left 40 and Width 60 with a new left of 32 give a width of 68,
        // and 32 + 68 is still 100.
        width = Width() + Left() - left;
        height = Height() + Top() - top;
        break;
    case 2:
        top = Grid(gy);
        height = Height() + Top() - top;
        break;
    case 3:
        top = Grid(gy);
        width = Grid(x);
        height = Height() + Top() - top;
        break;
    case 4:
        // On the right and bottom sides the pointer's offset from the frame's corner is the new
        // size itself.
        width = Grid(x);
        break;
    case 5:
        width = Grid(x);
        height = Grid(y);
        break;
    case 6:
        height = Grid(y);
        break;
    case 7:
        left = Grid(gx);
        width = Width() + Left() - left;
        height = Grid(y);
        break;
    case 8:
        left = Grid(gx);
        width = Width() + Left() - left;
        break;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The frame and its control stay on the surface: a move stops at its
    // edges, and so does the side a resize drags.
    if (const TWinControl* surface = Parent();
        surface && surface->ClientWidth() > 0 && surface->ClientHeight() > 0) {
        const int sw = surface->ClientWidth(), sh = surface->ClientHeight();
        if (zone_ != 0) {
            // What hangs over the edge comes off the width, so the opposite side does not shift:
            // left -8 with width 68 becomes left 0 with width 60.
            if (left < 0) {
                width = std::max(width + left, 1);
                left = 0;
            }
            if (top < 0) {
                height = std::max(height + top, 1);
                top = 0;
            }
            width = std::max(1, std::min(width, sw - left));
            height = std::max(1, std::min(height, sh - top));
        }
        // The inner max keeps the upper limit at 0 when the frame is larger than the surface;
        // std::clamp needs its limits in order.
        left = std::clamp(left, 0, std::max(0, sw - width));
        top = std::clamp(top, 0, std::max(0, sh - height));
    }
    // Compared before SetBounds, which changes the Width and Height it is compared with.
    const bool resized = width != Width() || height != Height();
    SetBounds(left, top, width, height);
    // A resize reaches the control through Resize; a move does not.
    if (!resized) ResizeLinkedControl();
}

void TQuilSizer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The drag ends before the handler runs, so it ends however the handler
    // ends; what it raises goes on to the event loop, which shows it.
    dragging_ = false;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TQuilSizer::Resize() {
    TCustomControl::Resize();
    ResizeLinkedControl();
}

void TQuilSizer::DoStartDrag(TObject*& dragObject) {
    TCustomControl::DoStartDrag(dragObject);
    ResizeLinkedControl();
}

void TQuilSizer::DoEndDrag(TObject* target, int x, int y) {
    TCustomControl::DoEndDrag(target, x, y);
    ResizeLinkedControl();
}
