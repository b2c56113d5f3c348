// TQuilPrinter: printing to the printer, to PDF files and to metafiles.
#include "QuilBase/Scopes.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Printers.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilprinter.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"
#include "win/Winkernel.h"

#include <climits>
#include <cmath>
#include <numbers>

using quilbase::clsString;

namespace {

// A print that could not start answers this.
constexpr int kNotStarted = INT_MIN;
// The maker's name in the metafiles written.
const char* const kMetafileCreator = "Quil";

// x' = -y + width, y' = x: the page a quarter turn on the sheet, in single
// precision as the device takes it.
XFORM QuarterTurn(int widthPixels) {
    const float c = static_cast<float>(std::cos(std::numbers::pi / 2));
    const float s = static_cast<float>(std::sin(std::numbers::pi / 2));
    return XFORM{c, s, -s, c, static_cast<float>(widthPixels), 0};
}

} // namespace

int TQuilPrinter::PrintAll(const AnsiString title, int copies, bool keepOpen, int fromPage,
                           int toPage, TQuilPrintCallback callback, void* data) {
    TPrinter* printer = Printer();
    if (printer && copies > 0) printer->SetCopies(copies);
    clsPrinterPageSink sink(printer);
    return PrintPages(sink, title, fromPage, toPage, keepOpen, callback, data);
}

int TQuilPrinter::PrintAll(TWPPDFPrinter* pdf, int recordsPerFile, PdfOptions options,
                           TQuilPrintCallback callback, void* data) {
    if (!pdf) return kNotStarted;
    pdf->SetCanvasReference(wprefPrinter);
    clsPdfPageSink sink(pdf, recordsPerFile, options.splitByRecord);
    return PrintPages(sink, "", 1, -1, options.keepOpen, callback, data);
}

int TQuilPrinter::PrintPages(clsPageSink& sink, const AnsiString title, int fromPage, int toPage,
                             bool keepOpen, TQuilPrintCallback callback, void* data) {
    int result = kNotStarted;
    // A sheet without room is no print that could not start: it says why
    // (invariant 12).
    if (const clsString why = SheetRefusal(); !why.IsEmpty() && !FPrinting) {
        drawFailure_ = why;
        throw Exception(ToAnsi(why));
    }
    ClearPageRecords();
    if (TotalPages() == 0 || FPrinting) return result;

    FPrinting = sink.ToDevice();
    FNeedsCompute = true;
    bool moveIsLegal = true, print = true, stop = false, abort = false;
    bool stopped = false; // the pages ended before toPage

    // Every way out clears the flags and redraws the preview (invariant 9).
    auto finish = [&] {
        FComputing = false;
        FPrinting = false;
        Preview();
    };
    try {
        FSheet.widthDmm = RealPageWidth();
        FSheet.heightDmm = RealPageHeight();
        FSheet.SetDpi(600);

        if (OnPrint) OnPrint(this, moveIsLegal);
        if (!moveIsLegal) {
            // Nothing was begun, so nothing is ended.
            result = 0;
            if (OnAfterPrint) OnAfterPrint(this, fromPage, toPage, abort);
            finish();
            return result;
        }

        sink.Begin(FSheet, title, PageOrientation() != 0);
        TCanvas* draw = sink.Canvas();
        if (draw) {
            SetCanvas(draw, sink.PageWidth(), sink.PageHeight());
            FComputing = true;
            Compute(draw);
            FComputing = false;
            // Once per print: the pages draw on this layout. A layout made by
            // OnExternalCompute comes with the first page, as the event is
            // not raised here.
            if (!OnExternalCompute) FNeedsCompute = false;

            if (toPage == -1) toPage = TotalPages();
            if (fromPage <= 0 || toPage > TotalPages()) {
                result = 0;
                stopped = sink.EmptyIsStopped();
            } else {
                int previous = -1;
                int r = fromPage - 1;
                // The range again for each copy the device does not make
                // itself, each copy whole before the next.
                int round = 0;
                const int rounds = sink.Rounds();
                const auto nextCopy = [&] {
                    if (++round >= rounds) return false;
                    r = fromPage - 1;
                    return true;
                };
                while (r < toPage || nextCopy()) {
                    if (TLabel* label = CaptionLabel()) {
                        label->SetCaption(IntToStr(r + 1) + "/" + IntToStr(toPage));
                        label->Refresh();
                        Sleep(1);
                    }
                    clsPrintRecord record;
                    record.record = previous;
                    clsString progress = clsString() + (r + 1) + "/" + toPage;
                    sink.Describe(record, progress);
                    if (callback && !callback(progress, r + 1, toPage, data, &record)) break;
                    if (OnPrintPage) {
                        print = true;
                        OnPrintPage(this, r, print, stop, abort);
                        if (stop || abort) break;
                        if (!print) {
                            ++r;
                            continue;
                        }
                    }
                    const int u = FPageRecords.ValueAt(r);
                    if (u != 0 && u != previous) {
                        sink.RecordStarts(previous, r);
                        previous = u;
                    }
                    if (TCanvas* next = sink.StartPage(round == 0 && r == fromPage - 1)) {
                        draw = next;
                        SetCanvas(draw, sink.PageWidth(), sink.PageHeight());
                    }
                    HDC dc = draw->Handle();
                    SetGraphicsMode(dc, GM_ADVANCED);
                    if (FRotatedPages.ValueAt(r) != 0) {
                        const XFORM turn = QuarterTurn(FSheet.widthPixels);
                        SetWorldTransform(dc, &turn);
                    } else {
                        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
                    }
                    const bool ok = DrawPage(draw, r, sink.PageWidth(), sink.PageHeight());
                    sink.EndPage();
                    // The page is begun on the device: going on, or ending the
                    // document, would give it out blank (invariant 16).
                    if (!ok) throw Exception(ToAnsi(drawFailure_));
                    ++r;
                }
                ResetCanvas(draw);
                result = r;
                stopped = r < toPage;
            }
        }

        sink.Finish(stopped, abort, keepOpen);
        if (OnAfterPrint) OnAfterPrint(this, fromPage, toPage, abort);
    } catch (...) {
        quilbase::Quietly([&] { sink.Abort(); });
        finish();
        throw;
    }
    finish();
    return result;
}

bool TQuilPrinter::SaveEmf(int page, const clsString& path, const clsString& description) {
    saveFailure_ = clsString();
    return quilbase::KeepingReason(false, saveFailure_, [&] {
        // An A4 sheet whatever the page size: 21000 x 29700 hundredths of a
        // millimetre, 794 x 1123 pixels at 96 dpi.
        TMetafile metafile;
        metafile.SetMMWidth(21000);
        metafile.SetMMHeight(29700);
        metafile.SetWidth(DmmToDots(2100, 96));
        metafile.SetHeight(DmmToDots(2970, 96));
        int drawn = 0;
        {
            TMetafileCanvas canvas(&metafile, nullptr, kMetafileCreator, ToAnsi(description));
            clsCanvasPageSink sink(&canvas);
            drawn = PrintPages(sink, ExtractFileName(ToAnsi(path)), page, page, false, nullptr,
                               nullptr);
        }
        // A page that was not drawn is not a picture of it.
        if (page < 1 || drawn != page) return false;
        metafile.SaveToFile(ToAnsi(path + page + ".emf"));
        return true;
    });
}

void TQuilPrinter::SetPageFromDefaultPrinter() {
    TPrinter* printer = Printer();
    if (!printer || !printer->HasPrinter()) return;
    const int w = GetDeviceCaps(printer->Handle(), HORZSIZE) * 10;
    const int h = GetDeviceCaps(printer->Handle(), VERTSIZE) * 10;
    const bool landscape = printer->Orientation() == poLandscape;
    SetPageWidthDmm(landscape ? h : w);
    SetPageHeightDmm(landscape ? w : h);
    SetPageOrientation(landscape ? 1 : 0);
}

void TQuilPrinter::SetPageRotate(int page) {
    FRotatedPages.SetValue(page, 1, 0);
}

void TQuilPrinter::ClearPageRecords() {
    FPageRecords.Clear({.deleteItems = true});
}
