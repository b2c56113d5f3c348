#include "platform/vcl/gui/Dialogs.h"

#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"
#include "platform/vcl/gui/Printers.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>

namespace {

constexpr TFontStyle kStyleBits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

// The user's documents: the folder the desktop names for them (else
// ~/Documents) when it is there, else the home folder.
AnsiString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const bool there = !documents.isEmpty() && QFileInfo(documents).isDir();
    return IncludeTrailingPathDelimiter(FromQString(there ? documents : QDir::homePath()));
}

} // namespace

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() {
    Destroying();
}

bool TFontDialog::Execute() {
    TModalFont offered;
    offered.Name = font_->Name();
    offered.Size = font_->Size();
    offered.Color = font_->Color();
    for (int i = 0; i < 4; ++i)
        if (font_->Style().Contains(kStyleBits[i])) offered.Style |= 1 << i;
    if (!FontQuery("Carattere", offered)) return false;
    font_->SetName(offered.Name);
    if (offered.Size > 0) font_->SetSize(offered.Size);
    font_->SetColor(offered.Color);
    TFontStyles styles;
    for (int i = 0; i < 4; ++i)
        if (offered.Style & (1 << i)) styles.Include(kStyleBits[i]);
    font_->SetStyle(styles);
    return true;
}

// --- File dialogs ---------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TOpenDialog(owner, mkOpenDialog) {}

TOpenDialog::TOpenDialog(TComponent* owner, TModalKind kind) : TComponent(owner), kind_(kind) {}

TOpenDialog::~TOpenDialog() {
    Destroying();
}

bool TOpenDialog::Execute() {
    TModalRequest request;
    request.Kind = kind_;
    request.Caption = title_;
    request.Text = filter_;
    // A name without its folder would start in the program's working folder,
    // one whose folder is gone nowhere a person can go on from.
    const AnsiString folder = ExtractFilePath(fileName_);
    request.Value = folder.IsEmpty() || !DirectoryExists(folder)
                        ? DocumentsFolder() + ExtractFileName(fileName_)
                        : fileName_;
    request.DefaultExt = defaultExt_;
    request.Flags = static_cast<int>(options_.Bits());
    if (ModalAnswer(request) != IDOK) return false;
    fileName_ = request.Value;
    return true;
}

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner, mkSaveDialog) {}

// --- Print dialogs --------------------------------------------------------------

TPrintDialog::TPrintDialog(TComponent* owner) : TPrintDialog(owner, mkPrintDialog) {}

TPrintDialog::TPrintDialog(TComponent* owner, TModalKind kind) : TComponent(owner), kind_(kind) {}

TPrintDialog::~TPrintDialog() {
    Destroying();
}

bool TPrintDialog::Execute() {
    TModalRequest request;
    request.Kind = kind_;
    TPrinter* printer = Printer();
    QPrinter* current = printer->QtPrinter();
    if (current) request.Value = FromQString(current->printerName());
    request.Print = print_;
    request.Print.Options = static_cast<int>(options_.Bits());
    request.Print.FileName = printer->FileName();
    if (ModalAnswer(request) != IDOK) return false;
    // A file chosen in place of a printer is where the next print goes.
    if (!request.Print.FileName.IsEmpty())
        printer->SetFileName(request.Print.FileName);
    else if (current && !request.Value.IsEmpty())
        printer->SetPrinterName(request.Value);
    const int options = print_.Options;
    print_ = request.Print;
    print_.Options = options;
    print_.FileName = AnsiString();
    // The copies are the printer's: the device makes them, or the print sends
    // its pages once per copy when it makes none (a file).
    if (print_.Copies > 0) printer->SetCopies(print_.Copies);
    return true;
}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner)
    : TPrintDialog(owner, mkPrinterSetupDialog) {}

// --- Colour dialog ---------------------------------------------------------------

TColorDialog::TColorDialog(TComponent* owner) : TComponent(owner) {}

TColorDialog::~TColorDialog() {
    Destroying();
}

bool TColorDialog::Execute() {
    TModalRequest request;
    request.Kind = mkColorDialog;
    request.Color = static_cast<int>(color_);
    if (ModalAnswer(request) != IDOK) return false;
    color_ = static_cast<TColor>(request.Color);
    return true;
}
