#include "components/controls/Zorvandatetimepicker.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvaninput.h"
#include "utilities/core/Utilitiescomuni.h"

void TZorvanDateTimePicker::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            const AnsiString text =
                ToAnsi(dataSet.GetTextFieldByName(ToCls(FBinding.FieldName), kCurrentRow, kPlainField));
            TDateTime value = 0;
            if (!text.IsEmpty() && TryStrToDateTime(text, value))
                SetDate(value);
            else
                SetEmpty();
            FShownDate = Date();
        },
        [this] { Clear(); });
}

void TZorvanDateTimePicker::Clear() {
    SetEmpty();
    FShownDate = Date();
}

void TZorvanDateTimePicker::DoExit() {
    const TDateTime value = Date();
    if (!Empty() && value != FShownDate) {
        if (FBinding.WriteBack(
                FBinding.FieldName, true, [&] { SetDate(value); },
                [&](TZorvanDataSet& dataSet) {
                    return dataSet.SetTextFieldByName(ToCls(FBinding.FieldName),
                                                      ToCls(DateToText(value, false)), kCurrentRow, kPlainField);
                }))
            // What the field holds now, shown again as a date of the field's
            // own form (the day, without the time the picker carried).
            FShownDate = Date();
    }
    TDateTimePicker::DoExit();
}

void TZorvanDateTimePicker::TypedDateRefused(const AnsiString& typed) {
    // The date column's own check gives the warning and its words.
    AcceptTypedAs('D', FBinding.FieldName, typed);
}
