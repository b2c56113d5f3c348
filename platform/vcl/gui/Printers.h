// Printers: TPrinter, the printer object of the VCL over Qt's printer, and
// the process's current printer (Printer(), SetPrinter).
//
// A TPrinter is either the system's default printer or a file form that
// writes a PDF file through Qt's PDF output (the form tests print through).
// Its canvas draws at the printer's resolution; its origin is the corner of
// the printable area and its clip box is that area, as on Windows, so
// GetDeviceCaps answers LOGPIXELSX/Y, HORZSIZE/VERTSIZE (the printable area
// in millimetres) and PHYSICALOFFSETX/Y for it.
//
// Invariants:
//   1. Printing() is true from a BeginDoc that succeeded until EndDoc or
//      Abort; a BeginDoc that raises leaves it false.
//   2. Without a printer (no system printer, or a file form without a file
//      name) BeginDoc raises EPrinter "Nessuna stampante disponibile." and
//      nothing is opened; a device that does not open (a file that cannot
//      be written) raises EPrinter naming the printer or the file.
//   3. Orientation, Title and Copies are handed to Qt; they act on the next
//      document. Copies are made by the device only when MakesCopies: a file
//      form (Qt's PDF output) writes one, whatever Copies says.
//   4. Abort ends the document; a file form deletes the file it was writing.
//   5. What a print dialog chose (a printer, or a file in its place) is set
//      between documents only: during one it raises EPrinter.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Canvas.h"

#include <memory>

class QPrinter;

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter : public TObject {
public:
    // The system's default printer.
    TPrinter();
    // A printer over the given Qt printer (a PDF file form when it has an
    // output file name).
    explicit TPrinter(std::unique_ptr<QPrinter> printer);
    ~TPrinter() override;

    // True when BeginDoc can open a document (invariant 2).
    bool HasPrinter() const;
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation value);
    AnsiString Title() const { return title_; }
    void SetTitle(const AnsiString& value) { title_ = value; }
    int Copies() const;
    void SetCopies(int value);
    // True when the device makes the Copies of a document itself (a system
    // printer through its spooler); else the pages are to be sent once per
    // copy (invariant 3).
    bool MakesCopies() const;
    // The file a file form writes; empty for a printer.
    AnsiString FileName() const;
    // Makes the printer a file form writing a PDF to name, whatever its
    // extension (invariant 5).
    void SetFileName(const AnsiString& name);
    // Makes the printer the system's printer of that name, no longer a file
    // form (invariant 5).
    void SetPrinterName(const AnsiString& name);

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }

    // Bound to the printer at its resolution; valid for the printer's life.
    TCanvas* Canvas();
    HDC Handle() { return Canvas()->Handle(); }
    // The printable area in pixels.
    int PageWidth();
    int PageHeight();

    // Layer use: the Qt printer.
    QPrinter* QtPrinter() const { return printer_.get(); }

private:
    void Bind();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<TCanvas> canvas_;
    AnsiString title_;
    bool printing_ = false;
    bool aborted_ = false;
};

// The current printer; the first call makes the default one, which the unit
// keeps and frees.
TPrinter* Printer();
// Makes printer the current one (null: back to the default) and answers the
// one held before; the caller keeps ownership of what it passes in.
TPrinter* SetPrinter(TPrinter* printer);
