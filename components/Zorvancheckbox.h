// Zorvancheckbox: TZorvanCheckBox, the check box bound to one integer field of a data
// set's current row: 0 unchecked, 1 checked, 2 greyed.
//
// Invariants:
//   1. Every exit writes the State number back; with no current row it
//      first makes one and sets the State again.
//   2. A field value other than 0, 1 and 2 shows checked.
//   The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/Zorvanbinding.h"
#include "platform/vcl/Stdctrls.h"

class TZorvanCheckBox : public TCustomCheckBox {
public:
    explicit TZorvanCheckBox(TComponent* owner);
    ~TZorvanCheckBox() override;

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
