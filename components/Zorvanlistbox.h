// Zorvanlistbox: TZorvanListBox, the list box bound to one integer field of a data
// set's current row: the field holds the index of the chosen item.
//
// Invariants:
//   1. Every exit writes ItemIndex back (-1 when nothing is chosen); with
//      no current row it first makes one and chooses the item again.
//   2. A data set at its end shows no choice (the field is not read).
//   The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/Zorvanbinding.h"
#include "platform/vcl/Stdctrls.h"

class TZorvanListBox : public TCustomListBox {
public:
    explicit TZorvanListBox(TComponent* owner);
    ~TZorvanListBox() override;

    void SetZorvanDataSource(TZorvanDataSource* value);
    TZorvanDataSource* GetZorvanDataSource() const { return FBinding.Source.Get(); }
    // Shows nothing by itself: the new field shows at the next notification.
    void SetFieldName(const AnsiString& value);
    AnsiString GetFieldName() const { return FBinding.FieldName; }
    // The control's hub; null while it is destroyed.
    clsComponentNotify* GetNotify() const { return FBinding.Hub(); }

    void Dispatch(void* message) override;
    bool NotifyMe(const clsNotifyMessage* message);
    void ShowData();
    // Writes the shown value back, then the ordinary exit handling.
    void DoExit() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Clear();

    clsBinding FBinding{this};
};
