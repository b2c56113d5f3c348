/*
 * Keeps the index of the chosen button and one integer field in step: ShowData selects the button
 * the field names, and DoExit writes the index back before the base exit handling.
 */
#include "components/Zorvanradiogroup.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

void TZorvanRadioGroup::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetItemIndex(dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), -3, -1));
        },
        [this] { Clear(); });
}

void TZorvanRadioGroup::Clear() {
    // -1 leaves no button chosen.
    SetItemIndex(-1);
}

void TZorvanRadioGroup::DoExit() {
    const int value = ItemIndex();
    FBinding.WriteBack(
        true, [&] { SetItemIndex(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetIntFieldByName(ToCls(FBinding.FieldName), value, -3, -1);
        });
    TCustomRadioGroup::DoExit();
}
