#include "components/controls/Zorvanedit.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvaninput.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiescontrols.h"

using quilbase::clsString;

void TZorvanEdit::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetRightAlignStyle(Handle(), FAlignment);
            SetText(ToAnsi(dataSet.GetShownTextFieldByName(ToCls(FBinding.FieldName), kCurrentRow,
                                                           kPlainField)));
        },
        [this] { Clear(); });
    SetModified(false);
    // A row's value shown under the caret is taken whole by the next key,
    // as when the field is entered: a new row's prefilled text is replaced,
    // never appended to.
    if (AutoSelect() && Focused()) SelectAll();
}

void TZorvanEdit::Clear() {
    SetText(AnsiString());
    SetModified(false);
}

void TZorvanEdit::DoExit() {
    TZorvanDataSet* dataSet = FBinding.DataSet();
    if (Modified() && dataSet) {
        const AnsiString value = Text();
        const clsString field = ToCls(FBinding.FieldName);
        const auto stored = AcceptTypedByName(*dataSet, field, value, UnheldCharacters());
        if (!stored) {
            // Still edited and unwritten: back to the text for correction.
            if (CanFocus()) SetFocus();
            TCustomEdit::DoExit();
            return;
        }
        // What the field holds now, as a person reads it ("1,50" shows 1,5); a
        // write not taken leaves the text, still edited, for another try or
        // Escape.
        if (FBinding.WriteBack(
                FBinding.FieldName, true, [&] { SetText(value); },
                [&](TZorvanDataSet& set) {
                    return set.SetTextFieldByName(field, *stored, kCurrentRow, kPlainField);
                }))
            ShowData();
        else
            SetModified(true);
    }
    TCustomEdit::DoExit();
}

void TZorvanEdit::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_ESCAPE && Modified()) {
        ShowData();
        key = 0;
        return;
    }
    TZorvanBound::KeyDown(key, shift);
}
