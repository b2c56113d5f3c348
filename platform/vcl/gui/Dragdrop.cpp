// Drag and drop between controls: the members of TControl declared in
// Controls.h under "Drag and drop".
//
// One drag at a time in the process (the mouse is one). Its state lives
// here: the source control, the source object, whether the drag has
// started (a pending one waits for the mouse to pass the threshold), the
// control under the mouse and whether it accepted. A control that goes
// while it takes part clears itself from the state (ForgetDrag).
#include "platform/vcl/gui/Controls.h"

#include <cstdlib>

namespace {

struct TDragRun {
    TControl* source = nullptr;
    TObject* object = nullptr;
    bool started = false;
    TPoint origin;
    int threshold = 5;
    TControl* target = nullptr;
    bool accepted = false;
    TPoint last;         // the mouse over the target, in its client coordinates
    TPoint seen{-1, -1}; // the last screen point the drag went to
};

TDragRun run;

// The deepest visible, enabled control under screen point p within root, or
// null. A disabled control takes no part, as a disabled window takes no
// mouse: the drag goes to the control under it.
TControl* ControlAt(TControl* root, const TPoint& p) {
    if (!root || !root->Visible() || !root->Enabled()) return nullptr;
    TPoint local = root->ScreenToClient(p);
    if (local.x < 0 || local.y < 0 || local.x >= root->Width() || local.y >= root->Height())
        return nullptr;
    if (auto* win = dynamic_cast<TWinControl*>(root))
        for (int i = win->ControlCount() - 1; i >= 0; --i)
            if (TControl* hit = ControlAt(win->Controls(i), p)) return hit;
    return root;
}

TControl* TopOf(TControl* control) {
    TControl* top = control;
    while (top->Parent())
        top = top->Parent();
    return top;
}

} // namespace

void TControl::BeginDrag(bool immediate, int threshold) {
    if (run.source) return;
    run = TDragRun();
    run.source = this;
    run.object = this;
    run.threshold = threshold < 0 ? 5 : threshold;
    // The threshold counts from where the mouse is first seen.
    run.origin = TPoint(-1, -1);
    if (immediate) {
        run.started = true;
        DoStartDrag(run.object);
    }
}

bool TControl::Dragging() const {
    return run.source == this;
}

void TControl::DoStartDrag(TObject*& dragObject) {
    if (OnStartDrag) OnStartDrag(this, dragObject);
    if (!dragObject) dragObject = this;
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DragTo(const TPoint& p) {
    if (run.source != this) return;
    if (!run.started) {
        if (run.origin == TPoint(-1, -1)) {
            run.origin = p;
            return;
        }
        if (std::abs(p.x - run.origin.x) < run.threshold &&
            std::abs(p.y - run.origin.y) < run.threshold)
            return;
        run.started = true;
        DoStartDrag(run.object);
        if (run.source != this) return;
    }
    // The release comes where the last move was: no second DragOver there.
    if (p == run.seen) return;
    run.seen = p;
    TControl* over = ControlAt(TopOf(this), p);
    if (over != run.target && run.target) {
        TControl* left = run.target;
        TPoint at = left->ScreenToClient(p);
        bool ignored = false;
        left->DragMoving(at.x, at.y, dsDragLeave);
        left->DragOver(run.object, at.x, at.y, dsDragLeave, ignored);
        run.accepted = false;
    }
    const TDragState state = over == run.target ? dsDragMove : dsDragEnter;
    run.target = over;
    if (!over) return;
    TPoint at = over->ScreenToClient(p);
    bool accept = false;
    run.last = at;
    over->DragMoving(at.x, at.y, state);
    over->DragOver(run.object, at.x, at.y, state, accept);
    run.accepted = accept;
}

void TControl::EndDrag(bool drop) {
    if (run.source != this) return;
    TDragRun ended = run;
    run = TDragRun();
    if (!ended.started) return;
    TObject* target = nullptr;
    int x = 0, y = 0;
    if (drop && ended.target && ended.accepted) {
        target = ended.target;
        x = ended.last.x;
        y = ended.last.y;
        ended.target->DragDrop(ended.object, x, y);
    }
    DoEndDrag(target, x, y);
}

void ForgetDrag(TControl* control) {
    if (run.source == control) run = TDragRun();
    if (run.target == control) {
        run.target = nullptr;
        run.accepted = false;
    }
}
