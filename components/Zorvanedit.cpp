/*
 * Carries one text field between the current row and the edit: ShowData applies the alignment and
 * then the text, and DoExit writes the text back before the base class handles the exit.
 */
#include "components/Zorvanedit.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"
#include "utilities/Utilitiescontrols.h"

void TZorvanEdit::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetRightAlignStyle(Handle(), FAlignment);
            AnsiString text = ToAnsi(dataSet.GetTextFieldByName(ToCls(FBinding.FieldName), -3, -1));
            // With MaxLength 5, "abcdefg" shows as "abcde".
            if (MaxLength() > 0 && text.Length() > MaxLength()) text = LeftStr(text, MaxLength());
            SetText(text);
        },
        [this] { Clear(); });
}

void TZorvanEdit::Clear() {
    SetText(AnsiString());
}

void TZorvanEdit::DoExit() {
    const AnsiString value = Text();
    FBinding.WriteBack(
        true, [&] { SetText(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetTextFieldByName(ToCls(FBinding.FieldName), ToCls(value), -3, -1);
        });
    TCustomEdit::DoExit();
}
