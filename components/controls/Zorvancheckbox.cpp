/*
 * Shows an integer field of the current row as a check box state and writes the state back on
 * exit, with FShown holding the state last shown or written so that an unchanged box writes
 * nothing.
 */
#include "components/controls/Zorvancheckbox.h"

#include "components/controls/Zorvandataset.h"
#include "utilities/core/Utilitiescomuni.h"

void TZorvanCheckBox::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            const int value = dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), kCurrentRow, kPlainField);
            SetState(value == 0 ? cbUnchecked : value == 2 ? cbGrayed : cbChecked);
        },
        [this] { Clear(); });
    // Taken from the box, not from the field: a 5 shows checked and leaves 1 here, so an untouched
    // exit keeps the 5.
    FShown = static_cast<int>(State());
}

void TZorvanCheckBox::Clear() {
    SetState(cbUnchecked);
    FShown = cbUnchecked;
}

void TZorvanCheckBox::DoExit() {
    const TCheckBoxState value = State();
    // Only a choice the user changed is written.
    if (static_cast<int>(value) != FShown) {
        if (FBinding.WriteBack(
                FBinding.FieldName, true, [&] { SetState(value); },
                [&](TZorvanDataSet& dataSet) {
                    return dataSet.SetIntFieldByName(ToCls(FBinding.FieldName),
                                                     static_cast<int>(value), kCurrentRow, kPlainField);
                }))
            FShown = static_cast<int>(value);
    }
    TCustomCheckBox::DoExit();
}
