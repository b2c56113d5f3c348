/*
 * Holds the grid's link to a data source: a new source replaces the old one in a single LinkSource
 * call, and the removal notice of the linked source sets the link to null, after which the grid
 * simply has no data set.
 */
#include "components/controls/Zorvgridzorvan.h"

#include "components/controls/Zorvandatasource.h"

TZorvGridZorvan::TZorvGridZorvan(TComponent* owner) : TZorvGrid(owner) {
    Options << mgCanSelectRow;
}

TZorvGridZorvan::~TZorvGridZorvan() {
    BeginDestruction();
}

void TZorvGridZorvan::SetZorvanDataSource(TZorvanDataSource* value) {
    if (value == ZorvanDataSource) return;
    // Kept aside because LinkSource needs the old source's notifier after the member already names
    // the new one.
    TZorvanDataSource* old = ZorvanDataSource;
    ZorvanDataSource = value;
    LinkSource(this, GetNotify(), "FZorvanDataSource", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

TZorvanDataSet* TZorvGridZorvan::GetZorvanDataSet() const {
    return ZorvanDataSource ? ZorvanDataSource->GetZorvanDataSet() : nullptr;
}

void TZorvGridZorvan::Notification(TComponent* component, TOperation operation) {
    TZorvGrid::Notification(component, operation);
    if (operation == opRemove && component && component == ZorvanDataSource)
        ZorvanDataSource = nullptr;
}
