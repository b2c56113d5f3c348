#include "components/Zorvanradiogroup.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

TZorvanRadioGroup::TZorvanRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}

TZorvanRadioGroup::~TZorvanRadioGroup() {
    Destroying();
    FBinding.Release();
}

void TZorvanRadioGroup::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanRadioGroup::SetFieldName(const AnsiString& value) {
    if (value != FBinding.FieldName) FBinding.FieldName = value;
}

void TZorvanRadioGroup::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomRadioGroup::Dispatch(message);
}

bool TZorvanRadioGroup::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); });
}

void TZorvanRadioGroup::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomRadioGroup::Notification(component, operation);
}

void TZorvanRadioGroup::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetItemIndex(dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), -3, -1));
        },
        [this] { Clear(); });
}

void TZorvanRadioGroup::Clear() {
    SetItemIndex(-1);
}

void TZorvanRadioGroup::DoExit() {
    const int value = ItemIndex();
    FBinding.WriteBack(
        true, [&] { SetItemIndex(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetIntFieldByName(ToCls(FBinding.FieldName), value, -3, -1);
        });
    TCustomRadioGroup::DoExit();
}
