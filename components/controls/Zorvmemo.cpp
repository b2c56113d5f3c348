/*
 * Routes a memo's key presses and focus changes through the TZorvEdit that owns it, before or in
 * place of the TQuilMemo handling; the owner pointer is resolved once, at construction.
 */
#include "components/controls/Zorvmemo.h"

#include "components/controls/Zorvedit.h"

TZorvMemo::TZorvMemo(TComponent* owner) : TQuilMemo(owner) {
    // The cast gives null for a null owner or one of another class, and each handler below tests
    // for that.
    FOwnerEdit = dynamic_cast<TZorvEdit*>(owner);
    SetWantReturns(false);
    SetWantTabs(false);
    SetWordWrap(false);
}

void TZorvMemo::KeyDown(WORD& Key, TShiftState Shift) {
    // Key is a reference, so a value the owner rewrote is what the base handler works on.
    if (!FOwnerEdit || !FOwnerEdit->EditorKeyDown(Key, Shift)) TQuilMemo::KeyDown(Key, Shift);
}

void TZorvMemo::KeyPress(char& Key) {
    if (!FOwnerEdit || !FOwnerEdit->EditorKeyPress(Key)) TQuilMemo::KeyPress(Key);
}

void TZorvMemo::DoEnter() {
    if (FOwnerEdit && !ComponentState().Contains(csDestroying)) {
        // A text the source refused stays for correction.
        if (!FOwnerEdit->HoldsRefusedText())
            FOwnerEdit->SetEditor(FOwnerEdit->EditorVisible(), Focused());
    }
    TQuilMemo::DoEnter();
}

void TZorvMemo::DoExit() {
    if (FOwnerEdit && !ComponentState().Contains(csDestroying)) {
        // A refused text takes the focus back for correction.
        if (!FOwnerEdit->SaveEditorChanges(FOwnerEdit->EditorVisible()) && CanFocus()) SetFocus();
    }
    TQuilMemo::DoExit();
}
