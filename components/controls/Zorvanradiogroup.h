// Zorvanradiogroup: TZorvanRadioGroup, the radio group bound to one integer field of a
// data set's current row: the field holds the index of the checked item.
//
// Invariants:
//   1. An exit writes ItemIndex back only when the user changed it (-1
//      when nothing is checked); with no current row it first makes one and
//      checks the item again. A field beyond the items stays as it is.
//   2. With no current row the field reads 0: the first item shows checked.
//   3. The binding rules of Zorvanbinding.h hold; TZorvanChoiceBound there
//      shows and writes the choice.
#pragma once

#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Extctrls.h"

class TZorvanRadioGroup : public TZorvanChoiceBound<TCustomRadioGroup, TZorvanRadioGroup> {
public:
    explicit TZorvanRadioGroup(TComponent* owner)
        : TZorvanChoiceBound(owner, TChoiceAtEnd::FieldValue) {}
};
