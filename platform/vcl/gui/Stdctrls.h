// Stdctrls: the standard windowed controls, each over one Qt widget:
// TCustomMemo (QPlainTextEdit), TCustomEdit (QLineEdit), TCustomListBox
// (QListWidget), TCustomComboBox (an editable QComboBox) and TCustomCheckBox
// (QCheckBox); TEdit and TMemo, the edit and memo the forms place; and
// TLabel, a graphic control that shows a caption.
//
// Invariants:
//   1. Texts are Windows-1252; every conversion to and from the widget goes
//      through the Windows-1252 table. Memo text has CR LF line ends, as a
//      Windows edit control holds it; the widget keeps LF.
//   2. Memo Lines is a TStrings view of the same text: Lines->Count() does not
//      count an empty last line (the one after a final line end).
//   3. Memo and edit: OnChange runs after every change of the text, by the
//      user or by code; for the edit, a text set equal to the one it shows is
//      no change.
//   4. EM_SETTABSTOPS sets the memo's tab width in dialog units (a quarter of
//      the font's average character width); WS_EX_RIGHT right-aligns the text
//      of the memo and of the edit.
//   5. WM_GETDLGCODE answers DLGC_WANTTAB with WantTabs (Tab is typed, else it
//      moves the focus) and DLGC_WANTALLKEYS with WantReturns (Enter breaks
//      the line, else it belongs to the form).
//   6. Edit MaxLength limits what the user types (0: no limit); a longer text
//      set in code is kept whole. CharCase converts typed and set text alike,
//      within Windows-1252 (a letter whose other case it lacks stays).
//   7. Items of the list box and of the combo box are TStrings views of the
//      widget's list, objects included; ItemIndex is -1 with no item chosen,
//      and an index out of range sets -1.
//   8. Combo box: OnChange comes from typing and from a pick only, never from
//      code; typing or setting Text leaves ItemIndex -1, as a closed Windows
//      combo does; DropDown runs before the list shows (the list then shows
//      Items as DropDown left them), Select after the user picks an item.
//   9. Check box: the user's click goes unchecked -> checked -> unchecked, or
//      unchecked -> greyed -> checked -> unchecked with AllowGrayed; code may
//      set any State.
//  10. TLabel paints its caption in its font from the top-left corner, on
//      its colour unless Transparent; each change of caption, font or
//      Transparent repaints it.
#pragma once

#include "platform/vcl/core/Lists.h"
#include "platform/vcl/gui/Controls.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TCustomMemo : public TWinControl {
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* lines) { lines_->Assign(lines); }
    AnsiString Text() const;
    void SetText(const AnsiString& text);
    // What of the typed text Text cannot keep (UnheldCharacters of Ansistring).
    AnsiString UnheldCharacters() const;
    void Clear() { SetText(AnsiString()); }
    void SelectAll();

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    void SetColor(TColor color) override;
    // Characters before the selection (or the caret), and selected, counted
    // as Text holds them (a line end is two). Setting SelStart leaves an
    // empty selection there; setting SelLength selects from SelStart.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    // No frame, and this many pixels between the edges and the text: an
    // editor laid over a cell shows its text where the cell draws it.
    void SetTextInset(int margin);

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void WndProc(TMessage& message) override;
    void ExStyleChanged() override;
    QPlainTextEdit* Edit() const;

private:
    void ApplyAlignment();
    std::unique_ptr<TStrings> lines_;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    TScrollStyle scrollBars_ = ssNone;
    TAlignment alignment_ = taLeftJustify;
};

// The memo the forms place.
class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The single-line text control.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    AnsiString Text() const;
    void SetText(const AnsiString& text);
    // What of the typed text Text cannot keep (UnheldCharacters of Ansistring).
    AnsiString UnheldCharacters() const;
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    // The user changed the text since it was last set in code.
    bool Modified() const;
    void SetModified(bool value);
    // Characters before the selection (or the caret), and selected.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    void SelectAll();
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    // Shown for every character instead of the text; #0 shows the text.
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    // The whole text is selected when the focus arrives; when a click brings
    // it, once the click has placed the caret. Clicks in an edit that has
    // the focus only place the caret, but for the first one after SelectAll
    // selected the text under the focus: it keeps the text selected whole.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    void SetColor(TColor color) override;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void DoEnter() override;
    void WndProc(TMessage& message) override;
    void ExStyleChanged() override;
    QLineEdit* Edit() const;

private:
    // Sets the widget's text and its typing room without signals; true when
    // the text changed.
    bool PutText(const QString& text);
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    char passwordChar_ = 0;
    bool autoSelect_ = true;
};

// The edit the forms place; BorderStyle bsNone takes the frame away.
class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

private:
    TBorderStyle borderStyle_ = bsSingle;
};

// The list of texts the user picks one of.
class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int ItemIndex() const;
    void SetItemIndex(int value);
    void SetColor(TColor color) override;
    // With MultiSelect the user may select several items (Ctrl and Shift
    // extend the selection); Selected tells an item's state, false outside.
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;

protected:
    QListWidget* List() const;

private:
    std::unique_ptr<TStrings> items_;
    bool multiSelect_ = false;
};

// The combo box with an edit part (the VCL's csDropDown style).
class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    // Setting it shows the item's text (nothing for -1).
    int ItemIndex() const;
    void SetItemIndex(int value);
    AnsiString Text() const;
    void SetText(const AnsiString& text);
    void SetColor(TColor color) override;
    // Selects the whole text of the edit part.
    void SelectAll();
    // The items the list shows before it scrolls; a screen too short for
    // them shows fewer.
    int DropDownCount() const;
    void SetDropDownCount(int value);

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnSelect;

protected:
    virtual void Change();
    // The list is about to show: OnDropDown.
    virtual void DropDown();
    // The user picked an item: OnSelect, or Change when there is none.
    virtual void Select();
    void WndProc(TMessage& message) override;
    QComboBox* Combo() const;

private:
    std::unique_ptr<TStrings> items_;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TWinControl {
public:
    explicit TCustomCheckBox(TComponent* owner);
    ~TCustomCheckBox() override;

    TCheckBoxState State() const;
    void SetState(TCheckBoxState value);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    AnsiString Caption() const;
    void SetCaption(const AnsiString& caption);
    // Where the caption is: taRightJustify (right of the box) or
    // taLeftJustify (left of it); taCenter counts as right.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    QCheckBox* Box() const;

private:
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Where a one-line caption stands across the label's width.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    // Breaks the caption into lines at spaces to fit the width.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);

protected:
    void Paint() override;
    void FontChanged() override;

private:
    AnsiString caption_;
    bool transparent_ = false;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
};

// A captioned frame around other controls: the caption sits on the frame's
// top line at the left.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* owner);
    ~TCustomGroupBox() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);

protected:
    void Paint() override;

private:
    AnsiString caption_;
};

// A push button. Clicking it sets its ModalResult on its form before
// OnClick runs, so a modal form with a non-zero result closes. Enter clicks
// the Default button, Escape the Cancel one (invariant 15 of Controls);
// Space pressed and released on the button with the focus clicks it.
class QPushButton;

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    void Click() override;

protected:
    bool DialogKey(WORD key) override;

private:
    QPushButton* Button() const;
    AnsiString caption_;
    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
};

// --- Combo box --------------------------------------------------------------------

// The combo box the forms place: a pick from the list also runs Click
// (OnClick), as the VCL's does on a change of selection.
class TComboBox : public TCustomComboBox {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    // Characters before the caret in the edit part, and the selected ones.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);

protected:
    void Select() override;
};
