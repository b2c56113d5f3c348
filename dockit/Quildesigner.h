// Quildesigner: QuilDesigner, a surface for arranging controls at run time.
// A press on a control links the designer's sizer to the innermost control
// under the mouse; a press on the empty surface draws a rubber band that
// becomes a disabled TShape; a control dropped on it is moved there, or a
// new control is made after the dragged template's class.
//
// Invariants:
//   1. Rubber band: 0 idle -> (left press on the surface) 1 -> (move) 2 ->
//      (release: a shape) 0; 1 -> (release) 0; another button or a drop -> 0.
//      The band is an XOR focus rectangle that the next drawing erases.
//   2. The band's second corner snaps to GridSize; below 1 it does not snap.
//   3. Placed and made controls are disabled, so that a press reaches the
//      designer; after a drop only the sizer among the children is enabled.
//   4. The sizer and Image are forgotten when they go.
//   5. Painting and the mouse and drag handlers never raise.
#pragma once

#include "dockit/Quilsizer.h"
#include "platform/vcl/gui/Controls.h"
#include "platform/vcl/gui/Extctrls.h"

class QuilDesigner : public TCustomControl {
public:
    explicit QuilDesigner(TComponent* owner);
    ~QuilDesigner() override;

    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor value) {
        if (value != penColor_) penColor_ = value;
    }
    int GridSize() const { return gridSize_; }
    void SetGridSize(int value) {
        if (value != gridSize_) gridSize_ = value;
    }
    TImage* Image() const { return image_; }
    void SetImage(TImage* value);
    TQuilSizer* GetSizer() const { return sizer_; }
    void SetSizer(TQuilSizer* value) { WatchComponent(sizer_, value); }

    // Rubber-band state (invariant 1).
    int BandState() const { return band_; }

    void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
    void DragDrop(TObject* source, int x, int y) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DrawBand();
    void EnableChildren(bool enabled);
    // A new control after the template's class, with parent target; null for
    // a class it does not make.
    TControl* MakeLike(TControl* source, TWinControl* target);

    TColor penColor_ = clBlack;
    int gridSize_ = 8;
    TImage* image_ = nullptr;
    TQuilSizer* sizer_ = nullptr;
    int band_ = 0;
    TPoint first_, second_;
    TRect dragRect_;
    bool dragShown_ = false;
};
