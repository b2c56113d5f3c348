// Zorvanmemo: TZorvanMemo, the memo bound to one text field of a data set's
// current row.
//
// Invariants:
//   1. Every exit writes Text back (SaveText), changed or not, then runs
//      the ordinary exit handling; with no current row it first makes one
//      and keeps the text on screen, as the edit does.
//   2. The VCL's ReadOnly only stops typing; the write-back still runs.
//   3. The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/Zorvanbinding.h"
#include "platform/vcl/Stdctrls.h"

class TZorvanMemo : public TZorvanBound<TCustomMemo, TZorvanMemo> {
public:
    explicit TZorvanMemo(TComponent* owner) : TZorvanBound(owner) {}

    // The write-back of an exit.
    void SaveText();

    void ShowData();
    // The empty state.
    void Clear();
    // Writes the shown value back, then the ordinary exit handling.
    void DoExit() override;
};
