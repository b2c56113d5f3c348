/*
 * Shows a text field in the memo and writes it back on exit, comparing the memo with FShownText to
 * tell an edit from an untouched text.
 */
#include "components/controls/Zorvanmemo.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvaninput.h"
#include "utilities/core/Utilitiescomuni.h"

using quilbase::clsString;

void TZorvanMemo::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetText(ToAnsi(dataSet.GetTextFieldByName(ToCls(FBinding.FieldName), kCurrentRow, kPlainField)));
        },
        [this] { Clear(); });
    // Read back from the control, not from the field, so a change the control makes to the text
    // does not pass for an edit.
    FShownText = Text();
}

void TZorvanMemo::Clear() {
    SetText(AnsiString());
    FShownText = AnsiString();
}

void TZorvanMemo::SaveText() {
    TZorvanDataSet* dataSet = FBinding.DataSet();
    const AnsiString value = Text();
    const AnsiString unheld = UnheldCharacters();
    // Unheld characters go on to the refusal even when the text compares equal to the one shown.
    if (!dataSet || (value == FShownText && unheld.IsEmpty())) return;
    const clsString field = ToCls(FBinding.FieldName);
    const auto stored = AcceptTypedByName(*dataSet, field, value, unheld);
    if (!stored) {
        // FShownText is left alone, so the next exit judges the text again.
        if (CanFocus()) SetFocus();
        return;
    }
    // Not taken: the text stays, still to be written, for another try.
    if (FBinding.WriteBack(
            FBinding.FieldName, true, [&] { SetText(value); },
            [&](TZorvanDataSet& set) { return set.SetTextFieldByName(field, *stored, kCurrentRow, kPlainField); }))
        FShownText = value;
}

void TZorvanMemo::DoExit() {
    SaveText();
    TCustomMemo::DoExit();
}
