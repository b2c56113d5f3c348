// Zorvanedit: TZorvanEdit, the edit bound to one text field of a data set's
// current row.
//
// It shows the field's text, cut to MaxLength when that is above 0, and
// writes its Text back into the field on every exit, changed or not; with
// no current row it first makes one and keeps the typed text on screen.
//
// Invariants:
//   1. Alignment takes effect at the next ShowData, which sets or clears the
//      right-aligned window style first (taCenter counts as left).
//   2. The VCL's ReadOnly only stops typing; the write-back still runs (the
//      data set refuses it when it is read-only itself).
//   3. The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/Zorvanbinding.h"
#include "platform/vcl/Stdctrls.h"

class TZorvanEdit : public TZorvanBound<TCustomEdit, TZorvanEdit> {
public:
    explicit TZorvanEdit(TComponent* owner) : TZorvanBound(owner) {}

    void SetAlignment(TAlignment value) { FAlignment = value; }
    TAlignment GetAlignment() const { return FAlignment; }

    void ShowData();
    // The empty state.
    void Clear();
    // Writes Text back, then the ordinary exit handling.
    void DoExit() override;

private:
    TAlignment FAlignment = taLeftJustify;
};
