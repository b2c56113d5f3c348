/*
 * Shows one field's text as a date and writes the date back on exit only when it differs from the
 * one last shown. ShowData and Clear both record the date on screen in FShownDate, and DoExit
 * compares against it, so passing through the control leaves the field alone. Notifications enter
 * through Dispatch, which hands them to NotifyMe and from there to ShowData or Clear.
 */
#include "components/Zorvandatetimepicker.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

TZorvanDateTimePicker::TZorvanDateTimePicker(TComponent* owner) : TDateTimePicker(owner) {}

TZorvanDateTimePicker::~TZorvanDateTimePicker() {
    Destroying();
    FBinding.Release();
}

void TZorvanDateTimePicker::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanDateTimePicker::SetFieldName(const AnsiString& value) {
    if (value != FBinding.FieldName) FBinding.FieldName = value;
}

void TZorvanDateTimePicker::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TDateTimePicker::Dispatch(message);
}

bool TZorvanDateTimePicker::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); });
}

void TZorvanDateTimePicker::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TDateTimePicker::Notification(component, operation);
}

void TZorvanDateTimePicker::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            const AnsiString text =
                ToAnsi(dataSet.GetTextFieldByName(ToCls(FBinding.FieldName), -3, -1));
            TDateTime value = 0;
            if (text.IsEmpty())
                SetDate(Now());
            else if (TryStrToDateTime(text, value))
                SetDate(value);
            // Read back from the control instead of copied from value, so that DoExit compares two
            // results of Date().
            FShownDate = Date();
        },
        [this] { Clear(); });
}

void TZorvanDateTimePicker::Clear() {
    SetDate(Now());
    FShownDate = Date();
}

void TZorvanDateTimePicker::DoExit() {
    const TDateTime value = Date();
    if (value != FShownDate) {
        FBinding.WriteBack(
            true, [&] { SetDate(value); },
            [&](TZorvanDataSet& dataSet) {
                // FShownDate moves only when the data set accepts the text; after a refusal the
                // date still counts as changed and the next exit tries again.
                if (dataSet.SetTextFieldByName(ToCls(FBinding.FieldName),
                                               ToCls(DateToText(value, false)), -3, -1))
                    FShownDate = value;
            });
    }
    TDateTimePicker::DoExit();
}
