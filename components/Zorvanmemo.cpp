#include "components/Zorvanmemo.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

TZorvanMemo::TZorvanMemo(TComponent* owner) : TCustomMemo(owner) {}

TZorvanMemo::~TZorvanMemo() {
    Destroying();
    FBinding.Release();
}

void TZorvanMemo::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanMemo::SetFieldName(const AnsiString& value) {
    if (value != FBinding.FieldName) FBinding.FieldName = value;
}

void TZorvanMemo::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomMemo::Dispatch(message);
}

bool TZorvanMemo::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); });
}

void TZorvanMemo::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomMemo::Notification(component, operation);
}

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
