// Cell pages to PDF: a cell document of 200 pages (24 text cells a page,
// and a footer with the page number on every page) printed to a PDF file
// through the page engine, beside QPdfWriter writing the same texts at the
// same places directly, at the same resolution. Both sides are timed in the
// same iteration; the counters give one document on each side (engine_ns,
// qt_ns) and their ratio (engine / QPdfWriter).
#include "bench/Application.h"
#include "bench/Sheet.h"
#include "bench/Timing.h"
#include "platform/pdf/Wppdf.h"
#include "print/Quilword.h"
#include "tests/support/Pdfpages.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 200;
constexpr int kCellsPerPage = 24;

class TBenchDocument : public TQuilWord {
public:
    TBenchDocument() : TQuilWord(nullptr) {
        benchsupport::A4WithMargins(*this, 100);
        const int style = CreateStyle("Testo", "Arial", 10, 0x400, TFontStyles(), clBlack, 1,
                                      clBlack, clWhite, bsSolid, 0);
        AddCell("Pagina #N#", style, TRect(0, 0, 100, 80), {.flags = 0x8000 | 0x42A4});
        for (int page = 0; page < kPages; ++page)
            for (int i = 0; i < kCellsPerPage; ++i)
                AddCell(AnsiString("Interno ") + IntToStr(i + 1) + " - consumo " +
                            IntToStr(page * 7 + i) + " mc",
                        style, TRect(150, 200 + i * 100, 1950, 290 + i * 100),
                        {.page = page, .flags = 0x40});
    }
};

void CellPagesToPdf(benchmark::State& state) {
    benchsupport::NeedApplication();
    TBenchDocument document;
    document.Preview();
    const std::string ours = benchsupport::ScratchFolder() + "/cells.pdf";
    const std::string theirs = benchsupport::ScratchFolder() + "/direct.pdf";
    TWPPDFPrinter pdf(nullptr);
    const int dpi = pdf.Resolution();

    // The places the engine gives the texts at that resolution: one print
    // lays them out.
    pdf.SetFileName(ours.c_str());
    document.PrintAll(&pdf, 0, {}, nullptr, nullptr);
    if (!benchsupport::Succeeded(state, testsupport::PdfPageCount(ours) == kPages,
                                 "the document did not print its pages"))
        return;
    struct Place {
        QRect rect;
        QString text;
        int page;
        bool footer; // on every page, with its number
    };
    std::vector<Place> places;
    for (int i = 0; i < document.CellCount(); ++i)
        if (const clsCell* cell = document.Cell(i)) {
            const TRect r = cell->Rect;
            places.push_back({QRect(r.Left + 4, r.Top + 4, r.Width() - 8, r.Height() - 8),
                              ToQString(cell->Text), cell->EffectivePage,
                              (cell->Flags & 0x8000) != 0});
        }
    QFont font("Liberation Sans");
    font.setPixelSize(MulDiv(10, dpi, 72));

    double engineNs = 0, qtNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        document.PrintAll(&pdf, 0, {}, nullptr, nullptr);
        const auto t1 = Clock::now();
        {
            QPdfWriter writer(QString::fromStdString(theirs));
            writer.setResolution(dpi);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                             QMarginsF(0, 0, 0, 0)));
            QPainter p(&writer);
            p.setFont(font);
            for (int page = 0; page < kPages; ++page) {
                if (page > 0) writer.newPage();
                for (const Place& place : places)
                    if (place.footer)
                        p.drawText(place.rect, Qt::AlignLeft | Qt::AlignTop,
                                   QString("Pagina %1/%2").arg(page + 1).arg(kPages));
                    else if (place.page == page)
                        p.drawText(place.rect, Qt::AlignLeft | Qt::AlignTop, place.text);
            }
        }
        const auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        qtNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    if (!benchsupport::Succeeded(state,
                                 testsupport::PdfPageCount(ours) == kPages &&
                                     testsupport::PdfPageCount(theirs) == kPages,
                                 "a side did not write every page"))
        return;
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "engine_ns",
                                  engineNs, "qt_ns", qtNs);
}
BENCHMARK(CellPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
