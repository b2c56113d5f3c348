// Quilsizer: TQuilSizer, a handle frame that lies over one linked control and
// moves or resizes it with the mouse, snapped to a grid.
//
// Invariants:
//   1. Nine zones: within Size pixels of an edge the frame resizes (N, NE,
//      E, SE, S, SW, W, NW), inside them it moves; Direction numbers them
//      0 move, 1 NW, 2 N, 3 NE, 4 E, 5 SE, 6 S, 7 SW, 8 W.
//   2. Positions and sizes a drag sets pass through Grid (multiples of
//      GridSize, truncated; no snapping below 2); a width or height below 1
//      becomes 1.
//   3. The linked control follows every move and resize of the frame; it is
//      linked after the frame took its bounds, and forgotten when it goes.
//   4. Size takes 1 .. 99 only; GridSize takes a different value above 0.
//   5. Mouse handlers and painting never raise.
//   6. A drag keeps the frame inside its parent's client area: a move stops
//      at its edges, a resize stops the side it drags there.
#pragma once

#include "platform/vcl/gui/Controls.h"

class TQuilSizer : public TCustomControl {
public:
    explicit TQuilSizer(TComponent* owner);
    ~TQuilSizer() override;

    int Size() const { return size_; }
    void SetSize(int value);
    int GridSize() const { return gridSize_; }
    void SetGridSize(int value);
    TControl* LinkedControl() const { return linked_; }
    void SetLinkedControl(TControl* control);

    // v snapped down to the grid (invariant 2).
    int Grid(int v) const;
    // The zone of (x, y) of the sizer (invariant 1).
    int Direction(int x, int y) const;
    // Gives the linked control the sizer's bounds; failures are ignored.
    void ResizeLinkedControl();
    // Frees the linked control and hides the sizer; failures are ignored.
    void DeleteLinkedControl();

    bool Dragging() const { return dragging_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;
    void DoStartDrag(TObject*& dragObject) override;
    void DoEndDrag(TObject* target, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int size_ = 5;
    int gridSize_ = 8;
    TControl* linked_ = nullptr;
    TPoint press_;
    bool dragging_ = false;
    int zone_ = 0;
};

// A point of control's parent in the client coordinates of target, through
// the screen; unchanged when either has no window to map with.
TPoint MapBetween(const TControl* from, const TControl* to, const TPoint& p);
