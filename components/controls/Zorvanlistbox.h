// Zorvanlistbox: TZorvanListBox, the list box bound to one integer field of a data
// set's current row: the field holds the index of the chosen item.
//
// Invariants:
//   1. An exit writes ItemIndex back only when the user changed it (-1
//      when nothing is chosen); with no current row it first makes one and
//      chooses the item again.
//   2. A data set at its end shows no choice (the field is not read).
//   3. The binding rules of Zorvanbinding.h hold; TZorvanChoiceBound there
//      shows and writes the choice.
#pragma once

#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Stdctrls.h"

class TZorvanListBox : public TZorvanChoiceBound<TCustomListBox, TZorvanListBox> {
public:
    explicit TZorvanListBox(TComponent* owner)
        : TZorvanChoiceBound(owner, TChoiceAtEnd::NoChoice) {}
};
