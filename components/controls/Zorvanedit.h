// Zorvanedit: TZorvanEdit, the edit bound to one text field of a data set's
// current row.
//
// It shows the field's whole text and writes what the user typed back into
// the field when the edit is left; with no current row it first makes one
// and keeps the typed text on screen. MaxLength limits typing only.
//
// Invariants:
//   1. Alignment takes effect at the next ShowData, which sets or clears the
//      right-aligned window style first (taCenter counts as left).
//   2. Only an edited text is written, and the field then shows what it
//      holds ("1,5" shows 1.5); showing and leaving writes nothing,
//      so a text longer than MaxLength, or one the field's type would
//      read differently, is never changed by passing through.
//   3. An edited text goes through AcceptTypedByName (Zorvaninput): a text
//      the field cannot hold, or with characters Windows-1252 cannot, is
//      refused with one warning, stays on screen for correction and takes
//      the focus back; nothing is written. Escape shows the stored value.
//      A write the data set does not take is told as well (Zorvanbinding
//      invariant 3); the text stays, still edited, for another try.
//   4. A value shown while the edit has the focus is selected whole
//      (AutoSelect), as entering the field selects it: the next key
//      replaces a new row's prefilled text instead of appending to it.
//   5. The VCL's ReadOnly only stops typing (the data set refuses a write
//      when it is read-only itself).
//   6. The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Stdctrls.h"

class TZorvanEdit : public TZorvanBound<TCustomEdit, TZorvanEdit> {
public:
    explicit TZorvanEdit(TComponent* owner) : TZorvanBound(owner) {}

    void SetAlignment(TAlignment value) { FAlignment = value; }
    TAlignment GetAlignment() const { return FAlignment; }

    void ShowData();
    // The empty state.
    void Clear();
    // Writes an edited Text back (invariants 2, 3), then the ordinary exit
    // handling.
    void DoExit() override;
    // An edited text not written yet, or refused (invariant 3).
    bool HoldsUnwrittenEntry() const override { return FBinding.DataSet() && Modified(); }

protected:
    // Escape shows the stored value again.
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    TAlignment FAlignment = taLeftJustify;
};
