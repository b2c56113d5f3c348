// Zorvandatasource: TZorvanDataSource, the point to which bound controls
// attach.
//
// A source names one data set, registers with its hub and relays what the
// data set announces to the controls registered with its own hub; it holds
// no data and no cursor (a control reads and writes through the data set it
// names). It adds nothing to the control base's reactions, so, for a source
// with AutoConnect:
//
//   at the data set                  the controls receive (S source, D data
//                                    set, A archive)
//   connects (2)                     2 S
//   disconnects (1)                  1 S, when the source was connected
//   reloads while connected          1 S, 2 S, 1 S, 2 S, 4 D
//   the archive's 512                the reload's, then 1 S, 2 S, 512 A
//   SetCurrentRow                    32 D (row before), 64 D (handle, row after)
//   NewDataRow                       32 D, the 32/64 pairs of its moves, 256 D
//   a by-name write at the row that  16 D / k D
//   was current, Refresh(k)
//   the archive's MoveRow            16 A
//   is destroyed (8)                 1 S, when the source was connected
//   the source is destroyed          8 S
//   another control goes (2048)      2048 from that control, while connected
//
// Invariants:
//   1. Connection records (1, 2) reaching the controls always come from the
//      source; every other record keeps the Sender it arrived with.
//   2. ZorvanDataSet is cleared when the data set is destroyed, after its
//      kind 8 has disconnected the source.
#pragma once

#include "components/controls/Zorvancontrol.h"

class TZorvanDataSet;

class TZorvanDataSource : public TZorvanControl {
public:
    explicit TZorvanDataSource(TComponent* owner);
    ~TZorvanDataSource() override;

    // Linking only: nothing connects or shows.
    void SetZorvanDataSet(TZorvanDataSet* value);
    TZorvanDataSet* GetZorvanDataSet() const { return FZorvanDataSet; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TZorvanDataSet* FZorvanDataSet = nullptr;
};
