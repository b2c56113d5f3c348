/*
 * Shows an integer field as the checked item and writes it back on exit, with FShown as the mark
 * of what was last shown or written.
 */
#include "components/controls/Zorvanradiogroup.h"

#include "components/controls/Zorvandataset.h"
#include "utilities/core/Utilitiescomuni.h"

void TZorvanRadioGroup::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetItemIndex(dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), kCurrentRow, kPlainField));
        },
        [this] { Clear(); });
    // Whatever index the group settled on becomes the mark, so leaving it untouched writes
    // nothing.
    FShown = ItemIndex();
}

void TZorvanRadioGroup::Clear() {
    SetItemIndex(-1);
    FShown = -1;
}

void TZorvanRadioGroup::DoExit() {
    const int value = ItemIndex();
    // Only a choice the user changed is written.
    if (value != FShown) {
        // FShown moves only after a successful write; otherwise the next exit tries again.
        if (FBinding.WriteBack(
                FBinding.FieldName, true, [&] { SetItemIndex(value); },
                [&](TZorvanDataSet& dataSet) {
                    return dataSet.SetIntFieldByName(ToCls(FBinding.FieldName), value, kCurrentRow, kPlainField);
                }))
            FShown = value;
    }
    TCustomRadioGroup::DoExit();
}
