// Dialogs: the standard dialog components, each a kind of the modal hook
// (Modal.h), so that tests answer them as they answer message boxes.
//
// Invariants:
//   1. TFontDialog's Font is its own copy: Execute offers it to the hook and
//      takes back name, size, style and colour only when the user confirms;
//      a cancelled dialog leaves it as it was.
//   2. With no hook installed Execute answers false (the dialog counts as
//      cancelled) and writes its caption to standard error.
//   3. A file dialog offers FileName, Filter ("Name|*.ext|..."), DefaultExt
//      and Options; FileName changes only when the user confirms. A name
//      without a folder is offered in the user's documents folder (the
//      desktop's, else ~/Documents, else the home folder).
//   4. The print dialogs answer the chosen printer's name through the hook,
//      or the file chosen in its place (TModalPrint::FileName, offered as
//      the current printer's file); Execute makes that what Printer() prints
//      on, a file form for a file, and gives it the copies chosen.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sets.h"
#include "platform/vcl/gui/Graphics.h"

#include <memory>

class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    // True when the user chose a font (Font holds it).
    bool Execute();

private:
    std::unique_ptr<TFont> font_;
};

// Options of the file dialogs, as the VCL numbers them.
enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
};
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;

    AnsiString FileName() const { return fileName_; }
    void SetFileName(const AnsiString& value) { fileName_ = value; }
    AnsiString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const AnsiString& value) { defaultExt_ = value; }
    AnsiString Filter() const { return filter_; }
    void SetFilter(const AnsiString& value) { filter_ = value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions value) { options_ = value; }
    AnsiString Title() const { return title_; }
    void SetTitle(const AnsiString& value) { title_ = value; }
    // True when the user chose a file (invariant 3).
    bool Execute();

protected:
    TOpenDialog(TComponent* owner, TModalKind kind);

private:
    TModalKind kind_;
    AnsiString fileName_, defaultExt_, filter_, title_;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner);
};

enum TPrintDialogOption {
    poPrintToFile,
    poPageNums,
    poSelection,
    poWarning,
    poHelp,
    poDisablePrintToFile
};
using TPrintDialogOptions = TSet<TPrintDialogOption>;
enum TPrintRange { prAllPages, prSelection, prPageNums };

class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* owner);
    ~TPrintDialog() override;
    // Invariant 4. The pages, range and copies chosen are taken back only
    // when the user confirms.
    bool Execute();

    TPrintDialogOptions Options() const { return options_; }
    void SetOptions(TPrintDialogOptions value) { options_ = value; }
    int FromPage() const { return print_.FromPage; }
    void SetFromPage(int value) { print_.FromPage = value; }
    int ToPage() const { return print_.ToPage; }
    void SetToPage(int value) { print_.ToPage = value; }
    int MinPage() const { return print_.MinPage; }
    void SetMinPage(int value) { print_.MinPage = value; }
    int MaxPage() const { return print_.MaxPage; }
    void SetMaxPage(int value) { print_.MaxPage = value; }
    int Copies() const { return print_.Copies; }
    void SetCopies(int value) { print_.Copies = value; }
    TPrintRange PrintRange() const { return static_cast<TPrintRange>(print_.Range); }
    void SetPrintRange(TPrintRange value) { print_.Range = value; }

protected:
    TPrintDialog(TComponent* owner, TModalKind kind);

private:
    TModalKind kind_;
    TPrintDialogOptions options_;
    TModalPrint print_;
};

class TPrinterSetupDialog : public TPrintDialog {
public:
    explicit TPrinterSetupDialog(TComponent* owner);
};

// A colour chooser: Color is offered and, when the user confirms, replaced
// by the chosen colour.
class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* owner);
    ~TColorDialog() override;

    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    bool Execute();

private:
    TColor color_ = clBlack;
};
