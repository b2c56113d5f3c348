#include "components/Zorvancheckbox.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

TZorvanCheckBox::TZorvanCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}

TZorvanCheckBox::~TZorvanCheckBox() {
    Destroying();
    FBinding.Release();
}

void TZorvanCheckBox::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanCheckBox::SetFieldName(const AnsiString& value) {
    if (value != FBinding.FieldName) FBinding.FieldName = value;
}

void TZorvanCheckBox::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomCheckBox::Dispatch(message);
}

bool TZorvanCheckBox::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); });
}

void TZorvanCheckBox::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomCheckBox::Notification(component, operation);
}

void TZorvanCheckBox::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            const int value = dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), -3, -1);
            SetState(value == 0 ? cbUnchecked : value == 2 ? cbGrayed : cbChecked);
        },
        [this] { Clear(); });
}

void TZorvanCheckBox::Clear() {
    SetState(cbUnchecked);
}

void TZorvanCheckBox::DoExit() {
    const TCheckBoxState value = State();
    FBinding.WriteBack(
        true, [&] { SetState(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetIntFieldByName(ToCls(FBinding.FieldName), static_cast<int>(value), -3, -1);
        });
    TCustomCheckBox::DoExit();
}
