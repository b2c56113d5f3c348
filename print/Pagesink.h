// Pagesink: where the pages of a print go. The page engine's print loop
// (TQuilPrinter::PrintPages) asks one sink to open its document, gives each
// page to the sink's canvas and lets the sink close, keep or throw away what
// it wrote. Three kinds:
//   clsPrinterPageSink  a printer: one document, one canvas; the pages once
//                       per copy when the device makes no copies;
//   clsPdfPageSink      the PDF component: one file, or parts split along
//                       the page records ("<base>_pag_<page>.pdf");
//   clsCanvasPageSink   a bare canvas (a metafile, an image): nothing to
//                       open or close.
//
// Invariants:
//   1. Begun() is true from a Begin that opened a document until Finish or
//      Abort; Finish and Abort on a sink not begun do nothing. A canvas sink
//      and a printer sink without a printer are never begun.
//   2. The sheet a sink is begun with is the print's: a sink that learns its
//      device's resolution (the PDF's) writes it into that sheet, and the
//      pages are laid out and drawn on it.
//   3. Only a sink whose pages it sizes itself (the PDF's) answers a page
//      size; the others answer 0 x 0 and their canvas says.
//   4. A PDF sink that stops short, fails or is aborted deletes the file it
//      was writing; parts already ended stay whole.
//   5. A PDF print writes only under the name its component was given: one
//      file is that name, ".pdf" added when it does not end so (PdfFileName);
//      split parts take that name without its ".pdf" as their base. A dot
//      elsewhere in the name ("Riparto 1.5", a folder "dati.2024") is part
//      of the name, never the start of an extension to cut.
#pragma once

#include "QuilBase/Clsstrings.h"
#include "platform/vcl/core/Sysutils.h"

class TCanvas;
class TPrinter;
class TWPPDFPrinter;
struct clsPrintRecord;

// The sheet of one print: its size in tenths of a millimetre and in dots of
// the device's resolution.
struct clsPrintSheet {
    int dpi = 600;
    int widthDmm = 0;
    int heightDmm = 0;
    int widthPixels = 0;
    int heightPixels = 0;

    // The size in dots at dpi.
    void SetDpi(int value);
};

// The file a PDF print of one file writes for the name it was given: the
// name itself when it ends in ".pdf" (any case), else the name with ".pdf"
// added (invariant 5).
quilbase::clsString PdfFileName(const quilbase::clsString& name);

class clsPageSink {
public:
    virtual ~clsPageSink() = default;

    // A print to a device (a printer, a PDF file) rather than to a canvas
    // of the caller's.
    virtual bool ToDevice() const { return true; }
    // Opens the document on the print's sheet (invariant 2).
    virtual void Begin(clsPrintSheet& sheet, const AnsiString& title, bool landscape) = 0;
    // The canvas the layout runs on and the first page is drawn on; null
    // when there is none (no printer).
    virtual TCanvas* Canvas() = 0;
    // The page in pixels the canvas is prepared for (invariant 3).
    virtual int PageWidth() const { return 0; }
    virtual int PageHeight() const { return 0; }
    // How many times the pages are sent: the copies asked that the device
    // does not make itself, each whole and in order.
    virtual int Rounds() const { return 1; }
    // A layout that holds no page to print: true when that counts as
    // stopped short (an empty PDF is no file).
    virtual bool EmptyIsStopped() const { return false; }
    // What the per-page callback learns of the file being written; the
    // progress text gains its name.
    virtual void Describe(clsPrintRecord&, quilbase::clsString&) const {}
    // The page's record differs from the previous page's (0 before the
    // first); page is 0-based. A sink may start a new document here.
    virtual void RecordStarts(int /*previous*/, int /*page*/) {}
    // Starts a page (first: the first page of the print). Answers the
    // canvas the page draws on when it is a new one, else null.
    virtual TCanvas* StartPage(bool /*first*/) { return nullptr; }
    virtual void EndPage() {}
    // The pages ended: stopped short of the last one, aborted by the page
    // event, or all drawn; keepOpen leaves a whole document open.
    virtual void Finish(bool stopped, bool abort, bool keepOpen) = 0;
    // Something was raised: what was begun goes.
    virtual void Abort() = 0;

    bool Begun() const { return begun_; }

protected:
    bool begun_ = false;
};

class clsPrinterPageSink final : public clsPageSink {
public:
    explicit clsPrinterPageSink(TPrinter* printer) : printer_(printer) {}

    void Begin(clsPrintSheet& sheet, const AnsiString& title, bool landscape) override;
    TCanvas* Canvas() override;
    // The printer's copies when it cannot make them (a file it writes).
    int Rounds() const override;
    TCanvas* StartPage(bool first) override;
    void Finish(bool stopped, bool abort, bool keepOpen) override;
    void Abort() override;

private:
    TPrinter* printer_;
};

class clsPdfPageSink final : public clsPageSink {
public:
    // recordsPerFile > 0: a file holds that many records' pages;
    // splitByRecord with 0: each record after the first starts a file.
    clsPdfPageSink(TWPPDFPrinter* pdf, int recordsPerFile, bool splitByRecord);

    void Begin(clsPrintSheet& sheet, const AnsiString& title, bool landscape) override;
    TCanvas* Canvas() override;
    int PageWidth() const override { return sheet_->widthPixels; }
    int PageHeight() const override { return sheet_->heightPixels; }
    bool EmptyIsStopped() const override { return true; }
    void Describe(clsPrintRecord& record, quilbase::clsString& progress) const override;
    void RecordStarts(int previous, int page) override;
    TCanvas* StartPage(bool first) override;
    void EndPage() override;
    void Finish(bool stopped, bool abort, bool keepOpen) override;
    void Abort() override;

private:
    // Starts the file of one part: base + "_pag_" + part + ".pdf" for
    // part >= 1, the file's own name for 0; the sheet takes the file's dpi.
    void BeginPart(int part);

    TWPPDFPrinter* pdf_;
    int recordsPerFile_;
    bool splitByRecord_;
    quilbase::clsString fileName_; // one file's
    quilbase::clsString baseName_; // the parts'
    clsPrintSheet* sheet_ = nullptr;
    int records_ = 0; // records begun in the open file
};

class clsCanvasPageSink final : public clsPageSink {
public:
    explicit clsCanvasPageSink(TCanvas* canvas) : canvas_(canvas) {}

    bool ToDevice() const override { return false; }
    void Begin(clsPrintSheet&, const AnsiString&, bool) override {}
    TCanvas* Canvas() override { return canvas_; }
    void Finish(bool, bool, bool) override {}
    void Abort() override {}

private:
    TCanvas* canvas_;
};
