// Zorvancheckbox: TZorvanCheckBox, the check box bound to one integer field of a data
// set's current row: 0 unchecked, 1 checked, 2 greyed.
//
// Invariants:
//   1. An exit writes the State number back only when the user changed
//      it; with no current row it first makes one and sets the State again.
//   2. A field value other than 0, 1 and 2 shows checked, and stays as it
//      is until the user changes the box.
//   3. The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Stdctrls.h"

class TZorvanCheckBox : public TZorvanBound<TCustomCheckBox, TZorvanCheckBox> {
public:
    explicit TZorvanCheckBox(TComponent* owner) : TZorvanBound(owner) {}

    void ShowData();
    // The empty state.
    void Clear();
    // Writes the shown value back, then the ordinary exit handling.
    void DoExit() override;

private:
    // The choice the last ShowData or write left: only another one is written.
    int FShown = -1;
};
