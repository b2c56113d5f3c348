// Wppdf: TWPPDFPrinter, the PDF component the print engine writes its PDF
// files through, over Qt's PDF writer.
//
// One document is one file: BeginDoc opens FileName with a new writer,
// StartPage starts a page of the given size in pixels at the given
// resolution (no margins: the page is the sheet), Canvas draws on it at
// Resolution() dots per inch, EndPage closes the page, EndDoc finishes and
// closes the file. Abort ends the document and deletes its file.
//
// Invariants:
//   1. BeginDoc raises EPrinter when the file cannot be created, its message
//      the system's reason in the program's words (SysErrorMessage: "la
//      cartella non esiste"); nothing is left open then and Printing()
//      stays false.
//   2. Between BeginDoc and EndDoc/Abort the canvas is bound to the writer at
//      Resolution() (the "pdfResolution" setting, 600 by default), so its
//      LOGPIXELSX answers that resolution from BeginDoc on.
//   3. A file is never left half written by this component: EndDoc finishes
//      it, Abort (and the destructor of a component still printing) deletes
//      it.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Printers.h"

#include <memory>

class QPdfWriter;

enum TWPPDFCanvasReference { wprefScreen, wprefPrinter };

class TWPPDFPrinter : public TComponent {
public:
    explicit TWPPDFPrinter(TComponent* owner);
    ~TWPPDFPrinter() override;

    AnsiString FileName() const { return fileName_; }
    void SetFileName(const AnsiString& value) { fileName_ = value; }
    TWPPDFCanvasReference CanvasReference() const { return reference_; }
    void SetCanvasReference(TWPPDFCanvasReference value) { reference_ = value; }
    // Dots per inch of the pages (setting).
    int Resolution() const;

    void BeginDoc();
    // A page of width x height pixels at xRes x yRes dpi; rotation is in
    // degrees (0, 90, 180, 270) and turns the sheet.
    void StartPage(int width, int height, int xRes, int yRes, int rotation);
    void EndPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return writer_ != nullptr; }

    TCanvas* Canvas() { return canvas_.get(); }

private:
    void Close();

    AnsiString fileName_;
    TWPPDFCanvasReference reference_ = wprefScreen;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<TCanvas> canvas_;
    bool pageOpen_ = false;
    int pages_ = 0;
};
