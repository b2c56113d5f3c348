// Zorvgridzorvan: TZorvGridZorvan, the virtual grid with a link to a data
// source. It adds the link and row selection; filling the grid from the
// source's data set is its descendant's business (TZorvGridTcp).
//
// Invariants:
//   1. Linking notifies nothing and shows nothing: the grid fills itself at
//      its next reload (the source's notifications).
//   2. ZorvanDataSource never names a destroyed source: its free
//      notification clears the link (its kind 8 only disconnects).
//   3. mgCanSelectRow is among the options of a new grid.
// Left out: the palette registration of a form designer.
#pragma once

#include "components/controls/Zorvgrid.h"

class TZorvanDataSet;
class TZorvanDataSource;

class TZorvGridZorvan : public TZorvGrid {
public:
    explicit TZorvGridZorvan(TComponent* owner);
    ~TZorvGridZorvan() override;

    void SetZorvanDataSource(TZorvanDataSource* value);
    TZorvanDataSource* GetZorvanDataSource() const { return ZorvanDataSource; }
    // The source's data set; null without a source.
    TZorvanDataSet* GetZorvanDataSet() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

    TZorvanDataSource* ZorvanDataSource = nullptr;
};
