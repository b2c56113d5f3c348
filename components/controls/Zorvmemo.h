// Zorvmemo: TZorvMemo, the in-place editor of the custom-drawn controls.
//
// A memo that hands every key to its owner edit first and tells it when the
// focus comes and goes.
//
// Invariants:
//   1. KeyDown and KeyPress: the owner's EditorKeyDown / EditorKeyPress see
//      the key first; when they answer true the memo's own OnKeyDown /
//      OnKeyPress are skipped, but the key as the owner left it still acts
//      in the memo (a rewritten Home puts the caret at the line's start, a
//      key set to 0 stops).
//   2. DoEnter reloads the owner's editor (SetEditor), unless it holds a
//      text the owner's source refused, and DoExit writes a changed text
//      back (SaveEditorChanges), taking the focus back when the source
//      refuses it; each before the ordinary handling; errors of the owner
//      stay inside.
//   3. A memo whose owner is no TZorvEdit behaves as a plain memo.
#pragma once

#include "utilities/gui/Quilmemo.h"

class TZorvEdit;

class TZorvMemo : public TQuilMemo {
public:
    explicit TZorvMemo(TComponent* owner);

    TZorvEdit* OwnerEdit() const { return FOwnerEdit; }

protected:
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    void DoExit() override;

private:
    TZorvEdit* FOwnerEdit = nullptr;
};
