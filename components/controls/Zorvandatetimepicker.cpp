/*
 * Ties a date picker to one field of a data set through FBinding. ShowData loads the field's text
 * and records the outcome in FShownDate and FShownEmpty. DoExit and HoldsUnwrittenEntry compare
 * the picker with that pair to detect a change, so a path that shows or successfully writes must
 * refresh both.
 */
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
            // Text that is blank or does not parse as a date leaves the picker empty.
            if (!text.IsEmpty() && TryStrToDateTime(text, value))
                SetDate(value);
            else
                SetEmpty();
            // Read back from the picker, not from value, so later comparisons use the picker's own
            // reading.
            FShownDate = Date();
            FShownEmpty = Empty();
        },
        [this] { Clear(); });
}

void TZorvanDateTimePicker::Clear() {
    SetEmpty();
    FShownDate = Date();
    FShownEmpty = true;
}

bool TZorvanDateTimePicker::Write(const AnsiString& text, const std::function<void()>& putBack) {
    return FBinding.WriteBack(FBinding.FieldName, true, putBack, [&](TZorvanDataSet& dataSet) {
        return dataSet.SetTextFieldByName(ToCls(FBinding.FieldName), ToCls(text), kCurrentRow,
                                          kPlainField);
    });
}

void TZorvanDateTimePicker::DoExit() {
    // Taken before Write, because showing the field again can change the picker while the put-back
    // needs the chosen date.
    const TDateTime value = Date();
    if (Empty() && !FShownEmpty) {
        // Emptied by the person (invariant 5).
        if (const AnsiString refusal = EmptyRefusal(); !refusal.IsEmpty()) {
            AppWarning(refusal);
            SetDate(FShownDate);
        } else if (Write(AnsiString(), [this] { SetEmpty(); })) {
            FShownDate = Date();
            FShownEmpty = true;
        }
    } else if (!Empty() && (FShownEmpty || value != FShownDate)) {
        // What the field holds now, shown again as a date of the field's
        // own form (the day, without the time the picker carried).
        if (Write(DateToText(value, false), [&] { SetDate(value); })) {
            // The pair moves only after a successful write; otherwise the old one stays the
            // reference.
            FShownDate = Date();
            FShownEmpty = false;
        }
    }
    TDateTimePicker::DoExit();
}

bool TZorvanDateTimePicker::HoldsUnwrittenEntry() const {
    if (!FBinding.DataSet()) return false;
    if (Typing()) return true;
    // Dates are compared only when neither state is empty: shown empty and still empty is no
    // entry, shown empty and now 3 May is one.
    return Empty() ? !FShownEmpty : FShownEmpty || Date() != FShownDate;
}

AnsiString TZorvanDateTimePicker::FieldLabel() const {
    const TZorvanDataSet* dataSet = FBinding.DataSet();
    return dataSet ? dataSet->FieldLabel(ToCls(FBinding.FieldName)) : FBinding.FieldName;
}

AnsiString TZorvanDateTimePicker::EmptyRefusal() const {
    TZorvanDataSet* dataSet = FBinding.DataSet();
    if (!dataSet) return AnsiString();
    const int column = dataSet->GetFieldColumn(ToCls(FBinding.FieldName));
    return dataSet->IsFieldRequired(column) ? dataSet->RequiredRefusal(column) : AnsiString();
}

void TZorvanDateTimePicker::TypedDateRefused(const AnsiString& typed) {
    // The field's own judgement gives the warning and its words; a text it
    // would take that the picker cannot read is told as what a date is.
    TZorvanDataSet* dataSet = FBinding.DataSet();
    const int column = dataSet ? dataSet->GetFieldColumn(ToCls(FBinding.FieldName)) : -1;
    // Without a data set the column is -1, so only the general date check runs.
    if (column >= 0 && !AcceptTyped(*dataSet, column, typed)) return;
    AcceptTypedAs('D', FieldLabel(), typed);
}
