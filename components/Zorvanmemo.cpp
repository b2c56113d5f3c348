/*
 * Moves a whole text between one field and the memo: ShowData fills it, Clear empties it and
 * SaveText writes it back. SaveText is public, so the write-back can also be run without leaving
 * the control.
 */
#include "components/Zorvanmemo.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

void TZorvanMemo::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetText(ToAnsi(dataSet.GetTextFieldByName(ToCls(FBinding.FieldName), -3, -1)));
        },
        [this] { Clear(); });
}

void TZorvanMemo::Clear() {
    SetText(AnsiString());
}

void TZorvanMemo::SaveText() {
    const AnsiString value = Text();
    FBinding.WriteBack(
        true, [&] { SetText(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetTextFieldByName(ToCls(FBinding.FieldName), ToCls(value), -3, -1);
        });
}

void TZorvanMemo::DoExit() {
    SaveText();
    TCustomMemo::DoExit();
}
