/*
 * Ties the index of the chosen item to one integer field. Dispatch offers each message to the
 * binding first, NotifyMe has the binding answer it with ShowData or Clear, and DoExit sends the
 * index back.
 */
#include "components/Zorvanlistbox.h"

#include "components/Zorvandataset.h"
#include "utilities/Utilitiescomuni.h"

TZorvanListBox::TZorvanListBox(TComponent* owner) : TCustomListBox(owner) {}

TZorvanListBox::~TZorvanListBox() {
    Destroying();
    FBinding.Release();
}

void TZorvanListBox::SetZorvanDataSource(TZorvanDataSource* value) {
    FBinding.SetSource(value);
}

void TZorvanListBox::SetFieldName(const AnsiString& value) {
    if (value != FBinding.FieldName) FBinding.FieldName = value;
}

void TZorvanListBox::Dispatch(void* message) {
    if (FBinding.Receive(message, [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomListBox::Dispatch(message);
}

bool TZorvanListBox::NotifyMe(const clsNotifyMessage* message) {
    return FBinding.React(
        message, [this] { ShowData(); }, [this] { Clear(); });
}

void TZorvanListBox::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) FBinding.Forget(component);
    TCustomListBox::Notification(component, operation);
}

void TZorvanListBox::ShowData() {
    FBinding.Show(
        [this](TZorvanDataSet& dataSet) {
            SetItemIndex(
                dataSet.Eof() ? -1 : dataSet.GetIntFieldByName(ToCls(FBinding.FieldName), -3, -1));
        },
        [this] { Clear(); });
}

void TZorvanListBox::Clear() {
    // -1 is the VCL's index for no selection.
    SetItemIndex(-1);
}

void TZorvanListBox::DoExit() {
    // Read before WriteBack, which may have to make a row first; the first lambda then chooses the
    // same item again. Indexes count from 0, so the third item is written as 2.
    const int value = ItemIndex();
    FBinding.WriteBack(
        true, [&] { SetItemIndex(value); },
        [&](TZorvanDataSet& dataSet) {
            dataSet.SetIntFieldByName(ToCls(FBinding.FieldName), value, -3, -1);
        });
    TCustomListBox::DoExit();
}
