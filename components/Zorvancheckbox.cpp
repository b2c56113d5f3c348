/*
 * Maps one integer field to the three check states and back: ShowData reads it, Clear unchecks the
 * box when the binding has nothing to show, and DoExit writes the state before the base exit
 * handling.
 */
#include "components/Zorvancheckbox.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

void TZorvanCheckBox::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            const int value = dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), -3, -1);
            SetState(value == 0 ? cbUnchecked : value == 2 ? cbGrayed : cbChecked);
        },
        [this] { Clear(); });
}

void TZorvanCheckBox::Clear() {
    SetState(cbUnchecked);
}

void TZorvanCheckBox::DoExit() {
    const TCheckBoxState value = State();
    FBinding.WriteBack(
        true, [&] { SetState(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetIntFieldByName(ToCls(FBinding.FieldName), static_cast<int>(value), -3, -1);
        });
    TCustomCheckBox::DoExit();
}
