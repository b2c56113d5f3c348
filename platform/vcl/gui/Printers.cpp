/*
 * Wraps a QPrinter and a canvas bound to it as a print job that goes from BeginDoc through NewPage
 * to EndDoc or Abort. The flag printing_ guards that order: calls out of turn throw EPrinter,
 * except Abort, which then does nothing. Printer and SetPrinter manage the current printer, a
 * plain pointer that falls back to a default one built on first need.
 */
#include "platform/vcl/gui/Printers.h"

#include "platform/vcl/core/Ansistring.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

const char* const kNoPrinter = "Nessuna stampante disponibile.";

std::unique_ptr<TPrinter>& DefaultPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

TPrinter*& CurrentPrinter() {
    static TPrinter* current = nullptr;
    return current;
}

} // namespace

TPrinter::TPrinter()
    : TPrinter(
          std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution)) {}

TPrinter::TPrinter(std::unique_ptr<QPrinter> printer)
    : printer_(std::move(printer)), canvas_(std::make_unique<TCanvas>()) {
    Bind();
}

TPrinter::~TPrinter() {
    canvas_.reset(); // the painter ends before its device goes
    // The current printer is not owned, so a dying one must clear it; the next Printer() call then
    // returns the default.
    if (CurrentPrinter() == this) CurrentPrinter() = nullptr;
}

// Hands the canvas the printer's present resolution, so it is repeated after a change of
// orientation and at each BeginDoc, which also covers a new file or printer name.
void TPrinter::Bind() {
    canvas_->SetDevice(printer_.get(), printer_->resolution());
}

// A PDF needs just a file name; whether it can be written shows in BeginDoc. A real printer must
// also still be known to the system.
bool TPrinter::HasPrinter() const {
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return !printer_->outputFileName().isEmpty();
    return !printer_->printerName().isEmpty() &&
           !QPrinterInfo::printerInfo(printer_->printerName()).isNull();
}

TPrinterOrientation TPrinter::Orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                          : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value) {
    if (printing_) throw EPrinter("Printing in progress");
    printer_->setPageOrientation(value == poLandscape ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    Bind();
}

int TPrinter::Copies() const {
    return printer_->copyCount();
}

void TPrinter::SetCopies(int value) {
    printer_->setCopyCount(value);
}

bool TPrinter::MakesCopies() const {
    return printer_->supportsMultipleCopies();
}

// Empty when the output goes to a printer, which BeginDoc uses to choose its error text.
AnsiString TPrinter::FileName() const {
    if (printer_->outputFormat() != QPrinter::PdfFormat) return AnsiString();
    return FromQString(printer_->outputFileName());
}

void TPrinter::SetFileName(const AnsiString& name) {
    if (printing_) throw EPrinter("Printing in progress");
    // The format first: a name without ".pdf" keeps the one set.
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(ToQString(name));
}

void TPrinter::SetPrinterName(const AnsiString& name) {
    if (printing_) throw EPrinter("Printing in progress");
    // An empty file name gives the printer back its own device.
    printer_->setOutputFileName(QString());
    printer_->setPrinterName(ToQString(name));
}

void TPrinter::BeginDoc() {
    if (printing_) throw EPrinter("Printing in progress");
    if (!HasPrinter()) throw EPrinter(kNoPrinter);
    aborted_ = false;
    printer_->setDocName(ToQString(title_));
    Bind();
    try {
        canvas_->BeginDoc();
    } catch (const Exception&) {
        // Qt does not tell why its device did not open: say which it was.
        const AnsiString file = FileName();
        throw EPrinter(file.IsEmpty() ? "La stampante " + FromQString(printer_->printerName()) +
                                            " non si pu\xF2 usare."
                                      : "Il file " + file + " non si pu\xF2 scrivere.");
    }
    // Set once the canvas has opened the document, so a failed start leaves the printer ready for
    // another BeginDoc.
    printing_ = true;
}

void TPrinter::NewPage() {
    if (!printing_) throw EPrinter("Printer is not printing");
    canvas_->NewPage();
}

void TPrinter::EndDoc() {
    if (!printing_) throw EPrinter("Printer is not printing");
    canvas_->EndDoc();
    printing_ = false;
}

void TPrinter::Abort() {
    if (!printing_) return;
    // The document is closed first, so the PDF is no longer being written when it is removed.
    canvas_->EndDoc();
    printing_ = false;
    aborted_ = true;
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        QFile::remove(printer_->outputFileName());
    else
        printer_->abort();
}

TCanvas* TPrinter::Canvas() {
    return canvas_.get();
}

// In device pixels, as HORZRES counts them, so it varies with the printer's resolution.
int TPrinter::PageWidth() {
    return GetDeviceCaps(Handle(), HORZRES);
}

int TPrinter::PageHeight() {
    return GetDeviceCaps(Handle(), VERTRES);
}

TPrinter* Printer() {
    if (!CurrentPrinter()) {
        if (!DefaultPrinter()) DefaultPrinter() = std::make_unique<TPrinter>();
        CurrentPrinter() = DefaultPrinter().get();
    }
    return CurrentPrinter();
}

// Takes no ownership: the caller keeps printer alive and can pass the returned one back later.
// Null, which may also be returned, makes the next Printer() choose the default.
TPrinter* SetPrinter(TPrinter* printer) {
    TPrinter* old = CurrentPrinter();
    CurrentPrinter() = printer;
    return old;
}
