/*
 * Holds the source's single data set pointer: SetZorvanDataSet swaps it and relinks from the old
 * set to the new, and Notification clears it once that set is removed.
 */
#include "components/controls/Zorvandatasource.h"

#include "components/controls/Zorvandataset.h"

TZorvanDataSource::TZorvanDataSource(TComponent* owner) : TZorvanControl(owner) {
    SetVisible(false);
    SetShowName(false);
}

TZorvanDataSource::~TZorvanDataSource() {
    BeginDestruction();
}

void TZorvanDataSource::SetZorvanDataSet(TZorvanDataSet* value) {
    if (value == FZorvanDataSet) return;
    // Kept because LinkSource still needs the old set after the field is overwritten.
    TZorvanDataSet* old = FZorvanDataSet;
    FZorvanDataSet = value;
    LinkSource(this, GetNotify(), "FZorvanDataSet", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

void TZorvanDataSource::Notification(TComponent* component, TOperation operation) {
    TZorvanControl::Notification(component, operation);
    if (operation == opRemove && component && component == FZorvanDataSet) FZorvanDataSet = nullptr;
}
