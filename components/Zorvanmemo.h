// Zorvanmemo: TZorvanMemo, the memo bound to one text field of a data set's
// current row.
//
// Invariants:
//   1. Every exit writes Text back (SaveText), changed or not, then runs
//      the ordinary exit handling; with no current row it first makes one
//      and keeps the text on screen, as the edit does.
//   2. The VCL's ReadOnly only stops typing; the write-back still runs.
//   The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/Zorvanbinding.h"
#include "platform/vcl/Stdctrls.h"

class TZorvanMemo : public TCustomMemo {
public:
    explicit TZorvanMemo(TComponent* owner);
    ~TZorvanMemo() override;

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
    // The write-back of an exit.
    void SaveText();
    // Writes the shown value back, then the ordinary exit handling.
    void DoExit() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Clear();

    clsBinding FBinding{this};
};
