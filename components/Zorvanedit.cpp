#include "components/Zorvanedit.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"
#include "utilities/Utilitiescontrols.h"

TZorvanEdit::TZorvanEdit(TComponent* owner) : TCustomEdit(owner) {}

TZorvanEdit::~TZorvanEdit() {
    Destroying();
    FBinding.Release();
}

void TZorvanEdit::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanEdit::SetFieldName(const AnsiString& value) {
    if (value != FBinding.FieldName) FBinding.FieldName = value;
}

void TZorvanEdit::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomEdit::Dispatch(message);
}

bool TZorvanEdit::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); });
}

void TZorvanEdit::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetRightAlignStyle(Handle(), FAlignment);
            AnsiString text = ToAnsi(dataSet.GetTextFieldByName(ToCls(FBinding.FieldName), -3, -1));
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

void TZorvanEdit::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomEdit::Notification(component, operation);
}
