// Stdctrls: TCustomMemo, the multi-line text control, over QPlainTextEdit.
//
// Invariants:
//   1. Text is Windows-1252 with CR LF line ends, as a Windows edit control
//      holds it; the widget keeps LF and every conversion goes through the
//      Windows-1252 table.
//   2. Lines is a TStrings view of the same text: Lines->Count() does not
//      count an empty last line (the one after a final line end).
//   3. OnChange runs after every change of the text, by the user or by code.
//   4. EM_SETTABSTOPS sets the tab width in dialog units (a quarter of the
//      font's average character width); WS_EX_RIGHT right-aligns the text.
//   5. WM_GETDLGCODE answers DLGC_WANTTAB with WantTabs (Tab is typed, else it
//      moves the focus) and DLGC_WANTALLKEYS with WantReturns (Enter breaks
//      the line, else it belongs to the form).
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Lists.h"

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
    void Clear() { SetText(AnsiString()); }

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
