// Zorvedit: TZorvEdit, the base of the custom-drawn control family. It draws
// nothing of its own at run time and edits its value in a child memo, the
// in-place editor (TZorvMemo, unit Zorvmemo), which it creates and places
// over itself.
//
// The value travels one way in, one way out: SetEditor loads the source's
// text into the editor and remembers it (OldText); SaveEditorChanges writes
// a changed text back when the editor is left or the data cursor is about
// to move. What the source is, is the descendants' business (a grid's
// current cell, a field of a data set's row); here the source is empty and
// a write-back goes nowhere.
//
// The source may refuse a text (SetSourceText answers false: a person's
// entry its field cannot hold, after a warning that says why). A refused
// text stays in the editor for correction and nothing moves on: the editor
// stays visible and modified, and the write-back answers false so that the
// descendants keep their current cell. UndoEditorChanges (the bound edits'
// Escape) brings the source's value back.
//
// Invariants:
//   1. The editor counts as modified exactly while its text differs from
//      OldText; every load and every write-back that the source took sets
//      OldText to the text.
//   2. A write-back runs only for a visible, modified editor, and never
//      inside another write-back (FSaving); OnEditChanged follows it when
//      the source took the text.
//   3. Loading replaces whatever was typed and not written back; nothing
//      typed is written back while the editor is being placed.
//   4. Every operation tolerates a missing editor by doing nothing (and
//      SetEditor answers false); errors inside are swallowed.
//   5. The four notification hooks act only while the control is connected
//      (the routing of TZorvanControl): data and cursor changes reload the
//      editor, a cursor about to move writes a pending edit to the row
//      being left. The cursor moves whatever the editor holds: a text
//      refused then was told about once and gives way to the source's value.
//   6. Entering an editor that holds a refused text keeps the text; so does
//      toggling MaximizeEditor, which then stays as it was.
// Left out: the palette registration of a form designer.
#pragma once

#include "components/controls/Zorvancontrol.h"
#include "platform/vcl/gui/Stdctrls.h"

class TZorvMemo;

enum TZorvEditOption { meSelectOnfocus };
using TZorvEditOptions = TSet<TZorvEditOption>;

// The pale yellow of an open in-place editor.
inline constexpr TColor kZorvEditorColor = 0x00DCFFFF;

class TZorvEdit : public TZorvanControl {
public:
    explicit TZorvEdit(TComponent* owner);
    ~TZorvEdit() override;

    // --- Virtual operations, in slot order ----------------------------------
    virtual AnsiString GetSourceText();
    // Takes an edited text; false when the text was refused (nothing taken).
    virtual bool SetSourceText(AnsiString text);
    virtual AnsiString GetEditText();
    virtual void SetEditText(AnsiString text);
    virtual void ButtonClick(TObject* Sender);
    // Called by SetEditor after the editor was placed, with the frame asked
    // for (not the editor's bounds).
    virtual void EditorResized(const TRect& frame);
    // Shows or hides the editor and gives it the frame's bounds less one
    // pixel each way, without repainting it.
    virtual void SetEditorFrame(TRect frame, bool visible);
    virtual TRect GetEditorFrame();
    virtual void CreateEditor();
    // Every key pressed in the editor comes here first; true: handled.
    virtual bool EditorKeyDown(WORD& Key, TShiftState Shift);
    virtual bool EditorKeyPress(char& Key);
    // Places, loads (invariant 3) and shows or hides the editor; false while
    // designed, without an editor or after an error.
    virtual bool SetEditor(bool visible, bool focus);

    void DataChanged(const clsNotifyMessage* message) override;
    void CursorChanged(const clsNotifyMessage* message) override;
    void ArrayIndexChanged(const clsNotifyMessage* message) override;
    void CursorWillChange(const clsNotifyMessage* message) override;

    // The write-back (invariant 2), then the editor's visibility; false when
    // the source refused the text, and the editor then stays as it is.
    bool SaveEditorChanges(bool visible);
    // The source's value back in the editor, dropping what was typed.
    void UndoEditorChanges();
    bool Modified();
    // The editor shows the text the source refused at the last write-back.
    bool HoldsRefusedText();

    void SetMaximizeEditor(bool value);
    bool GetMaximizeEditor() const { return MaximizeEditor; }
    void SetScrollBars(TScrollStyle value);
    TScrollStyle GetScrollBars() const { return ScrollBars; }
    void SetAlignment(TAlignment value);
    TAlignment GetAlignment() const { return Alignment; }
    void SetEditOptions(TZorvEditOptions value);
    TZorvEditOptions GetEditOptions() const { return EditOptions; }

    TZorvMemo* Editor() const { return FEditor; }
    bool EditorVisible() const;

protected:
    void Paint() override;
    void Resize() override;

    // The members, in their order.
    bool MaximizeEditor = false;

public:
    AnsiString OldText;
    bool WantReturns = false;
    bool WantTabs = false;
    bool WordWrap = false;

protected:
    TScrollStyle ScrollBars = ssNone;

public:
    TNotifyEvent OnEditChanged;

protected:
    TAlignment Alignment = taLeftJustify;
    TZorvEditOptions EditOptions;
    TZorvMemo* FEditor = nullptr;
    bool FSaving = false;
    // The text the last write-back was refused; FRefused until the next load
    // or write-back.
    AnsiString FRefusedText;
    bool FRefused = false;
};
