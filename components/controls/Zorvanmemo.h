// Zorvanmemo: TZorvanMemo, the memo bound to one text field of a data set's
// current row.
//
// Invariants:
//   1. An exit writes Text back (SaveText) when it differs from what the
//      last ShowData showed, then runs the ordinary exit handling; with no
//      current row it first makes one and keeps the text on screen, as the
//      edit does.
//   2. The text goes through AcceptTypedByName (Zorvaninput): characters
//      Windows-1252 cannot hold are refused with one warning, the text stays
//      for correction and nothing is written.
//   3. The VCL's ReadOnly only stops typing; the write-back still runs.
//   4. The binding rules of Zorvanbinding.h hold.
#pragma once

#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Stdctrls.h"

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
    // A text other than the one shown, not written yet or refused.
    bool HoldsUnwrittenEntry() const override {
        return FBinding.DataSet() && (Text() != FShownText || !UnheldCharacters().IsEmpty());
    }

private:
    // The text the last ShowData or write left (invariant 1).
    AnsiString FShownText;
};
