/*
 * Runs the in-place editor of a control: creates it hidden, places it, loads it and writes a
 * changed text back. SetEditor pulls the text from GetSourceText and keeps a copy in OldText;
 * SaveEditorChanges compares the editor with that copy and hands a difference to SetSourceText.
 * The text hooks hold nothing here, so a descendant supplies both the source and the access to the
 * editor's text. Data and cursor notifications load the editor again, and the one before a cursor
 * move saves first.
 */
#include "components/controls/Zorvedit.h"

#include "QuilBase/Scopes.h"
#include "components/controls/Zorvmemo.h"

TZorvEdit::TZorvEdit(TComponent* owner) : TZorvanControl(owner) {
    // A virtual call in a constructor reaches this class's own CreateEditor, so a descendant's
    // override is not used here.
    try {
        CreateEditor();
    } catch (...) {
        FEditor = nullptr; // the control works on without an editor
    }
}

TZorvEdit::~TZorvEdit() {
    BeginDestruction();
}

bool TZorvEdit::EditorVisible() const {
    return FEditor && FEditor->Visible();
}

// --- Virtual operations ------------------------------------------------------------

AnsiString TZorvEdit::GetSourceText() {
    return AnsiString();
}

// True tells SaveEditorChanges that nothing was refused; false would keep the text in the editor.
bool TZorvEdit::SetSourceText(AnsiString /*text*/) {
    return true;
}

AnsiString TZorvEdit::GetEditText() {
    return AnsiString();
}

void TZorvEdit::SetEditText(AnsiString /*text*/) {}

void TZorvEdit::ButtonClick(TObject* /*Sender*/) {}

void TZorvEdit::EditorResized(const TRect& /*frame*/) {}

void TZorvEdit::SetEditorFrame(TRect frame, bool visible) {
    if (!FEditor) return;
    FEditor->SetVisible(visible);
    // Bounds takes a width and a height, not a right and a bottom edge: a frame from 10 to 110
    // gives an editor 99 wide.
    FEditor->SetBoundsRectNoRefresh(
        Bounds(frame.Left, frame.Top, frame.Right - frame.Left - 1, frame.Bottom - frame.Top - 1));
}

TRect TZorvEdit::GetEditorFrame() {
    return TRect(0, 0, Width() - 1, Height() - 1);
}

void TZorvEdit::CreateEditor() {
    // The control owns the editor and so frees it; the parent is set later, in SetEditor.
    FEditor = new TZorvMemo(this);
    FEditor->SetAlignment(Alignment);
    FEditor->Brush()->Assign(Brush());
    FEditor->Font()->Assign(Font());
    FEditor->SetVisible(false);
    FEditor->SetReadOnly(GetReadOnly());
}

bool TZorvEdit::EditorKeyDown(WORD& /*Key*/, TShiftState /*Shift*/) {
    return false;
}

bool TZorvEdit::EditorKeyPress(char& /*Key*/) {
    return false;
}

bool TZorvEdit::SetEditor(bool visible, bool focus) {
    if (ComponentState().Contains(csDesigning) || !FEditor) return false;
    // Invariant 3: what was typed goes with the load, so a grid that
    // scrolls to place the editor writes nothing back on the way.
    OldText = GetEditText();
    FRefused = false;
    const TRect frame = GetEditorFrame();
    // The right edge is cut at the control's own: in a control 200 wide, a frame from 150 to 240
    // gives an editor 50 wide.
    if (MaximizeEditor)
        FEditor->SetBounds(0, 0, Width() - 1, Height() - 1);
    else
        FEditor->SetBounds(frame.Left, frame.Top, std::min(frame.Right, Width()) - frame.Left,
                           frame.Bottom - frame.Top - 1);
    // Called between placing and loading, so a descendant can narrow the editor or set its font
    // before the text goes in.
    EditorResized(frame);
    FEditor->SetParent(this);
    FEditor->SetCtl3D(false);
    FEditor->SetColor(kZorvEditorColor);
    SetEditText(GetSourceText());
    // Read back from the editor, not copied from the source, so a text the editor alters on
    // loading does not count as typed.
    OldText = GetEditText();
    FEditor->SetVisible(visible);
    if (visible) {
        FEditor->BringToFront();
        if (focus && FEditor->CanFocus()) FEditor->SetFocus();
        FEditor->Invalidate();
    }
    // Also when hiding: the next show finds the text selected.
    if (EditOptions.Contains(meSelectOnfocus)) {
        FEditor->SetSelStart(0);
        FEditor->SetSelLength(FEditor->Text().Length());
    }
    return true;
}

// --- Notifications (connected only) --------------------------------------------------

void TZorvEdit::DataChanged(const clsNotifyMessage* /*message*/) {
    SetEditor(EditorVisible(), false);
}

void TZorvEdit::CursorChanged(const clsNotifyMessage* /*message*/) {
    SetEditor(EditorVisible(), false);
}

void TZorvEdit::ArrayIndexChanged(const clsNotifyMessage* /*message*/) {
    SetEditor(EditorVisible(), false);
    if (FEditor && FEditor->CanFocus()) FEditor->SetFocus();
}

void TZorvEdit::CursorWillChange(const clsNotifyMessage* /*message*/) {
    if (!SaveEditorChanges(EditorVisible())) UndoEditorChanges(); // invariant 5
}

// --- Write-back ----------------------------------------------------------------------

bool TZorvEdit::SaveEditorChanges(bool visible) {
    // With no editor nothing can be refused, so the caller may go on. A refusal returns before
    // SetVisible; an exception is swallowed and answers true.
    if (!FEditor) return true;
    try {
        if (FEditor->Visible() && Modified() && !FSaving) {
            const AnsiString text = GetEditText();
            bool taken = false;
            {
                // The inner block ends the guard before OnEditChanged runs, so a write-back
                // started by the handler is not held off.
                const quilbase::clsFlagScope saving(FSaving);
                taken = SetSourceText(text);
            }
            if (!taken) {
                FRefusedText = text;
                FRefused = true;
                return false;
            }
            FRefused = false;
            // SetSourceText may have put the source's own form of the text into the editor, so the
            // copy is not taken from the local text.
            OldText = GetEditText();
            if (OnEditChanged) OnEditChanged(this);
        }
        FEditor->SetVisible(visible);
    } catch (...) {
        // The editor keeps its visibility.
    }
    return true;
}

void TZorvEdit::UndoEditorChanges() {
    if (!FEditor) return;
    FRefused = false;
    SetEditText(GetSourceText());
    OldText = GetEditText();
}

bool TZorvEdit::Modified() {
    return GetEditText() != OldText;
}

bool TZorvEdit::HoldsRefusedText() {
    // One changed character makes this false; typing it back makes it true again.
    return FRefused && EditorVisible() && GetEditText() == FRefusedText;
}

// --- Properties ----------------------------------------------------------------------

void TZorvEdit::SetMaximizeEditor(bool value) {
    if (!FEditor || value == MaximizeEditor) return;
    // Saved first because SetEditor loads the source's text over whatever the editor holds.
    if (!SaveEditorChanges(true)) return; // invariant 6
    MaximizeEditor = value;
    SetEditor(true, true);
}

void TZorvEdit::SetScrollBars(TScrollStyle value) {
    if (value != ScrollBars) ScrollBars = value;
}

void TZorvEdit::SetAlignment(TAlignment value) {
    if (value != Alignment) Alignment = value;
}

void TZorvEdit::SetEditOptions(TZorvEditOptions value) {
    if (!(value == EditOptions)) EditOptions = value;
}

// --- Painting and size ---------------------------------------------------------------

void TZorvEdit::Paint() {
    // The editor and the descendants' drawing cover the control at run time.
    if (ComponentState().Contains(csDesigning))
        Canvas()->Rectangle(1, 1, Width() - 1, Height() - 1);
}

void TZorvEdit::Resize() {
    TZorvanControl::Resize();
    SetEditorFrame(GetEditorFrame(), true);
}
