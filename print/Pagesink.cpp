/*
 * Sends a print's pages to a printer or to one or more PDF files. Begin opens the document, page
 * calls follow, and Finish or Abort closes it; begun_ tells both whether a document is theirs to
 * close. The PDF sink keeps a pointer to the caller's sheet, so that sheet must outlive the
 * printing, and page sizes can be asked only after Begin.
 */
#include "print/Pagesink.h"

#include "platform/pdf/Wppdf.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Printers.h"
#include "print/Quilprinter.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <algorithm>

using quilbase::clsString;

void clsPrintSheet::SetDpi(int value) {
    // The sizes in tenths of a millimetre must be set first: 2100 at 300 dpi gives about 2480
    // dots.
    dpi = value;
    widthPixels = DmmToDots(widthDmm, dpi);
    heightPixels = DmmToDots(heightDmm, dpi);
}

// --- Printer -------------------------------------------------------------------------

void clsPrinterPageSink::Begin(clsPrintSheet&, const AnsiString& title, bool landscape) {
    if (!printer_) return;
    printer_->SetOrientation(landscape ? poLandscape : poPortrait);
    printer_->SetTitle(title);
    printer_->BeginDoc();
    begun_ = true;
}

TCanvas* clsPrinterPageSink::Canvas() {
    return printer_ ? printer_->Canvas() : nullptr;
}

int clsPrinterPageSink::Rounds() const {
    if (!printer_ || printer_->MakesCopies()) return 1;
    // A copy count of 0 still sends the pages once.
    return std::max(1, printer_->Copies());
}

TCanvas* clsPrinterPageSink::StartPage(bool first) {
    // BeginDoc already opened the first page; another here would leave a blank sheet.
    if (!first) printer_->NewPage();
    return nullptr;
}

void clsPrinterPageSink::Finish(bool, bool abort, bool keepOpen) {
    if (!begun_) return;
    if (abort) {
        printer_->Abort();
    } else if (!keepOpen) {
        printer_->EndDoc();
    }
    // Cleared even with keepOpen, so a later Abort leaves the open document alone.
    begun_ = false;
}

void clsPrinterPageSink::Abort() {
    if (begun_) printer_->Abort();
    begun_ = false;
}

// --- PDF -----------------------------------------------------------------------------

namespace {

constexpr int kPdfExtensionLength = 4; // ".pdf"

} // namespace

clsString PdfFileName(const clsString& name) {
    return name.EndsWith(".pdf", false) ? name : name + ".pdf";
}

// fileName_ is declared before baseName_, so it is ready, ending in ".pdf", when the base is cut
// from it.
clsPdfPageSink::clsPdfPageSink(TWPPDFPrinter* pdf, int recordsPerFile, bool splitByRecord)
    : pdf_(pdf), recordsPerFile_(recordsPerFile), splitByRecord_(splitByRecord),
      fileName_(PdfFileName(ToCls(pdf->FileName()))),
      baseName_(quilbase::SubString(fileName_, 0, fileName_.Length() - kPdfExtensionLength)) {}

void clsPdfPageSink::BeginPart(int part) {
    pdf_->SetFileName(ToAnsi(part >= 1 ? baseName_ + "_pag_" + part + ".pdf" : fileName_));
    pdf_->BeginDoc();
    begun_ = true;
    TCanvas* canvas = pdf_->Canvas();
    const int dpi = canvas ? GetDeviceCaps(canvas->Handle(), LOGPIXELSX) : 0;
    sheet_->SetDpi(dpi > 0 ? dpi : 300);
}

void clsPdfPageSink::Begin(clsPrintSheet& sheet, const AnsiString&, bool) {
    sheet_ = &sheet;
    records_ = 0;
    BeginPart(recordsPerFile_ > 0 ? 1 : 0);
    // One file: its first page is open before the layout runs on it.
    if (recordsPerFile_ == 0)
        pdf_->StartPage(sheet.widthPixels, sheet.heightPixels, sheet.dpi, sheet.dpi, 0);
}

TCanvas* clsPdfPageSink::Canvas() {
    return pdf_->Canvas();
}

void clsPdfPageSink::Describe(clsPrintRecord& record, clsString& progress) const {
    record.fileName = ToCls(pdf_->FileName());
    progress = progress + " -> " + ToCls(ExtractFileName(pdf_->FileName()));
}

void clsPdfPageSink::RecordStarts(int previous, int page) {
    ++records_;
    const bool splits = splitByRecord_ || recordsPerFile_ != 0;
    // With two records per file, the third makes records_ 3 and splits; if it begins on page index
    // 4, the new file ends in "_pag_5.pdf". With recordsPerFile_ 0, each record after the first
    // splits.
    if (splits && previous > 0 && records_ > recordsPerFile_) {
        pdf_->EndDoc();
        // Cleared before the next part opens: if that raises, Abort does not touch the file just
        // ended.
        begun_ = false;
        BeginPart(page + 1);
        records_ = 1;
    }
}

TCanvas* clsPdfPageSink::StartPage(bool first) {
    // The first page of one file was started by Begin; a split print starts
    // every page here.
    if (first && recordsPerFile_ == 0) return nullptr;
    pdf_->StartPage(sheet_->widthPixels, sheet_->heightPixels, sheet_->dpi, sheet_->dpi, 0);
    return pdf_->Canvas();
}

void clsPdfPageSink::EndPage() {
    pdf_->EndPage();
}

void clsPdfPageSink::Finish(bool stopped, bool abort, bool keepOpen) {
    if (!begun_) return;
    if (stopped) {
        // The file being written is incomplete (invariant 4).
        pdf_->Abort();
    } else if (!abort && !keepOpen) {
        pdf_->EndDoc();
    }
    begun_ = false;
}

void clsPdfPageSink::Abort() {
    if (begun_) pdf_->Abort();
    begun_ = false;
}
