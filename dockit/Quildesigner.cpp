/*
 * Turns mouse presses, moves and drags on a surface into selecting, drawing and placing controls.
 * MouseDown either links the sizer to the control that was hit or arms the rubber band, which
 * MouseMove redraws and MouseUp turns into a shape. DragOver shows an outline of the dragged
 * control; DragDrop removes it, then moves the control or has MakeLike build a new one. Band and
 * outline are focus rectangles, which a second drawing at the same place takes away, so the stored
 * corners must not change before the old rectangle is erased.
 */
#include "dockit/Quildesigner.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Scopes.h"
#include "dockit/Quillabel.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>

namespace {

constexpr int kPanelSide = 500;
constexpr int kTabSheets = 3;
const char* const kNewCaption = "Etichetta";

// Orders the corners, so a band pulled up and left from (80, 60) to (24, 16) gives (24, 16, 80,
// 60).
TRect Normalised(const TPoint& a, const TPoint& b) {
    return TRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

QuilDesigner::QuilDesigner(TComponent* owner) : TCustomControl(owner) {
    // The sizer is a child of this surface but belongs to the designer's owner, so it can be freed
    // separately; Notification then clears the pointer.
    auto* sizer = new TQuilSizer(owner);
    sizer->SetParent(this);
    sizer->SetGridSize(gridSize_);
    sizer->Hide();
    SetSizer(sizer);
}

QuilDesigner::~QuilDesigner() {
    Destroying();
}

void QuilDesigner::SetImage(TImage* value) {
    if (value == image_) return;
    WatchComponent(image_, value);
    Invalidate();
}

void QuilDesigner::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == image_) image_ = nullptr;
    if (component == sizer_) sizer_ = nullptr;
}

void QuilDesigner::Paint() {
    quilbase::Quietly([&] {
        TCustomControl::Paint();
        if (image_) StretchPaintPicture(image_->Picture(), Canvas());
    });
}

void QuilDesigner::DrawBand() {
    Canvas()->DrawFocusRect(Normalised(first_, second_));
}

// The gestures: what a handler raises goes on to the event loop, which
// shows it.
void QuilDesigner::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) {
        band_ = 0;
        return;
    }
    // The sizer must not find itself under the point.
    if (sizer_) sizer_->Hide();
    TControl* current = this;
    TPoint at(x, y);
    // Descends from container to child, mapping the point into each child's coordinates, until
    // nothing lies under it or the child cannot hold controls. The first true lets ControlAtPos
    // find disabled controls, which is what placed ones are.
    while (auto* windowed = dynamic_cast<TWinControl*>(current)) {
        TControl* child = windowed->ControlAtPos(at, true, true);
        if (!child) break;
        at = MapBetween(windowed, child, at);
        current = child;
    }
    if (current != this) {
        if (sizer_) {
            sizer_->Show();
            sizer_->SetLinkedControl(current);
            sizer_->BringToFront();
        }
    } else {
        first_ = second_ = TPoint(x, y);
        band_ = 1;
    }
}

void QuilDesigner::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (band_ != 1 && band_ != 2) return;
    // In state 1 nothing has been drawn yet, so there is nothing to erase. In state 2 the old band
    // must go before second_ changes.
    if (band_ == 2) DrawBand();
    band_ = 2;
    second_ = TPoint(quilbase::Snap(x, gridSize_), quilbase::Snap(y, gridSize_));
    DrawBand();
}

void QuilDesigner::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (band_ == 1) {
        band_ = 0;
    } else if (band_ == 2) {
        DrawBand();
        auto* shape = new TShape(Owner());
        shape->SetParent(this);
        shape->SetBounds(first_.x, first_.y, x - first_.x, y - first_.y);
        shape->SetEnabled(false);
        band_ = 0;
    }
}

// The empty override keeps the inherited click handling, and with it OnClick, from running.
void QuilDesigner::Click() {}

// Reaches direct children only, the sizer included.
void QuilDesigner::EnableChildren(bool enabled) {
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->SetEnabled(enabled);
}

void QuilDesigner::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    TCustomControl::DragOver(source, x, y, state, accept);
    auto* control = dynamic_cast<TControl*>(source);
    if (!control) return;
    if (state == dsDragLeave) {
        if (dragShown_) Canvas()->DrawFocusRect(dragRect_);
        dragShown_ = false;
        EnableChildren(true);
        return;
    }
    if (state == dsDragMove) {
        // Erasing needs the old dragRect_, so it comes before the new rectangle is stored below.
        if (dragShown_) Canvas()->DrawFocusRect(dragRect_);
        dragShown_ = false;
        EnableChildren(false);
    }
    // The outline has its top left corner at the mouse: at (40, 30) a control of 75 by 25 gives
    // (40, 30, 115, 55).
    dragRect_ = TRect(x, y, x + control->Width(), y + control->Height());
    accept = true;
    Canvas()->DrawFocusRect(dragRect_);
    dragShown_ = true;
}

// Compares the exact class name, so a class derived from a listed one yields null. That exact
// match is also what the static casts below rely on. Position and disabling are left to DragDrop.
TControl* QuilDesigner::MakeLike(TControl* source, TWinControl* target) {
    const AnsiString kind = source->ClassName();
    TComponent* owner = Owner();
    TControl* made = nullptr;
    if (kind == "TLabel") {
        auto* label = new TLabel(target);
        label->SetParent(target);
        label->SetCaption(kNewCaption);
        label->SetTransparent(true);
        made = label;
    } else if (kind == "TQuilLabel") {
        auto* label = new TQuilLabel(owner);
        label->SetParent(target);
        label->SetCaption(kNewCaption);
        label->SetTransparent(true);
        made = label;
    } else if (kind == "TEdit") {
        auto* edit = new TEdit(owner);
        edit->SetParent(target);
        edit->SetBorderStyle(static_cast<TEdit*>(source)->BorderStyle());
        edit->SetText(AnsiString());
        made = edit;
    } else if (kind == "TPanel") {
        auto* panel = new TPanel(owner);
        panel->SetParent(target);
        // DragDrop keeps the width and height it finds, so the starting size is set here.
        panel->SetBounds(panel->Left(), panel->Top(), kPanelSide, kPanelSide);
        panel->SetCaption(AnsiString());
        made = panel;
    } else if (kind == "TShape") {
        auto* shape = new TShape(owner);
        shape->SetParent(target);
        shape->SetShape(static_cast<TShape*>(source)->Shape());
        made = shape;
    } else if (kind == "TMemo") {
        auto* memo = new TMemo(owner);
        memo->SetParent(target);
        memo->Lines()->Clear();
        made = memo;
    } else if (kind == "TButton") {
        made = new TButton(owner);
        made->SetParent(target);
    } else if (kind == "TImage") {
        made = new TImage(owner);
        made->SetParent(target);
    } else if (kind == "TPageControl") {
        auto* pages = new TPageControl(owner);
        pages->SetParent(target);
        for (int i = 0; i < kTabSheets; ++i) {
            auto* sheet = new TTabSheet(pages);
            sheet->SetPageControl(pages);
            sheet->SetAlign(alClient);
        }
        made = pages;
    }
    return made;
}

void QuilDesigner::DragDrop(TObject* source, int x, int y) {
    TCustomControl::DragDrop(source, x, y);
    if (sizer_) sizer_->Hide();
    auto* control = dynamic_cast<TControl*>(source);
    if (!control) return;
    if (dragShown_) Canvas()->DrawFocusRect(dragRect_);
    dragShown_ = false;
    TControl* placed = nullptr;
    TPoint at(x, y);
    // Only a direct child of the designer is moved. A control with another parent, even one nested
    // in a panel on this surface, serves as a template for a new control.
    if (control->Parent() == this) {
        placed = control;
    } else {
        TWinControl* target = this;
        // Only windowed controls can become the target; a label under the mouse ends the descent.
        // The point follows along: a drop at (130, 90) into a panel at (100, 50) becomes (30, 40).
        while (auto* child = dynamic_cast<TWinControl*>(target->ControlAtPos(at, true, true))) {
            at = MapBetween(target, child, at);
            target = child;
        }
        placed = MakeLike(control, target);
    }
    if (placed) {
        placed->SetBounds(at.x, at.y, placed->Width(), placed->Height());
        placed->SetEnabled(false);
    }
    // This disables the sizer too, so the sizer must be enabled afterwards, not before.
    EnableChildren(false);
    if (sizer_) sizer_->SetEnabled(true);
    band_ = 0;
}
