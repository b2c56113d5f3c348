// The printable grid against Qt's own text layout:
//  - a table of about 100 pages printed to PDF through the grid and the PDF
//    component, beside QTextDocument printing the same table (an HTML table)
//    to a PDF QPrinter; pages counted on both sides;
//  - the grid's layout (Compute) of 10,000 rows x 12 columns of wrapping
//    text at 600 dpi, beside measuring the same texts in the same widths
//    with QFontMetrics.
// Both sides run in every iteration; the counters give one run of each
// (ours_ms, qt_ms) and the ratio (ours / Qt). Outside the timing, each case
// checks its work: the page counts of the PDFs, and every row's height
// beside its texts wrapped by Qt.
#include "bench/Application.h"
#include "bench/Sheet.h"
#include "bench/Timing.h"
#include "bench/Verdict.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/gui/Canvas.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/support/Pdfpages.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTableColumns = 6;
const char* const kNames[] = {"Rossi Mario", "Bianchi Anna", "Verdi Luca", "Esposito Carla"};

std::string CellText(int row, int column) {
    switch (column) {
    case 0:
        return std::to_string(row + 1);
    case 1:
        return kNames[row % 4];
    case 2:
        return std::to_string(1200 + row * 7);
    case 3:
        return std::to_string(40 + row % 90);
    case 4:
        return "35,50";
    default:
        return std::to_string(100 + row % 300) + ",25";
    }
}

class TBenchGrid : public TQuilGrid {
public:
    TBenchGrid() : TQuilGrid(nullptr) {
        benchsupport::A4WithMargins(*this, 100);
        SetGridTopDmm(0);
        style = CreateStyle("Cella", "Arial", 9, 0x554, TFontStyles(), clBlack, 1, clBlack, clWhite,
                            bsSolid, 0);
    }
    void Fill(int rows) {
        DestroyRows();
        SetColumnsWidthDmm(kTableColumns, 300);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kTableColumns; ++c)
                SetCell(r, c, CellText(r, c).c_str(), style);
    }
    int style;
};

// Rows enough for about 100 pages at print resolution: a short table is laid
// out on a 600 dpi canvas and its rows per page counted.
int RowsForAHundredPages(TBenchGrid& grid) {
    QImage image(10, 10, QImage::Format_RGB32);
    TCanvas canvas;
    canvas.SetDevice(&image, 600);
    grid.Fill(400);
    grid.SetCanvas(&canvas, MulDiv(2100, 600, 254), MulDiv(2970, 600, 254));
    grid.Compute(&canvas);
    int perPage = 0;
    while (perPage < grid.GetRows() && grid.Row(perPage)->VerticalPage == 0)
        ++perPage;
    return perPage * 100;
}

QString HtmlTable(int rows) {
    QString html = "<table border=1 cellspacing=0 cellpadding=2 width=100%>";
    for (int r = 0; r < rows; ++r) {
        html += "<tr>";
        for (int c = 0; c < kTableColumns; ++c)
            html += "<td>" + QString::fromStdString(CellText(r, c)) + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

void GridToPdfBesideTextDocument(benchmark::State& state) {
    benchsupport::NeedApplication();
    TBenchGrid grid;
    const int rows = RowsForAHundredPages(grid);
    grid.Fill(rows);
    grid.Preview();
    const std::string ours = benchsupport::ScratchFolder() + "/grid.pdf";
    const std::string theirs = benchsupport::ScratchFolder() + "/document.pdf";
    QTextDocument document;
    document.setDefaultFont(QFont("Liberation Sans", 9));
    document.setHtml(HtmlTable(rows));
    double oursNs = 0, qtNs = 0, calls = 0;
    int ourPages = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(ours.c_str());
        ourPages = grid.PrintAll(&pdf, 0, {}, nullptr, nullptr);
        const auto t1 = Clock::now();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(theirs));
        printer.setResolution(600);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        document.print(&printer);
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        qtNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        calls += 1;
    }
    const int qtPages = testsupport::PdfPageCount(theirs);
    if (!benchsupport::Succeeded(state,
                                 grid.TotalPages() > 0 &&
                                     testsupport::PdfPageCount(ours) == grid.TotalPages() &&
                                     qtPages > 0,
                                 "a side did not print its pages"))
        return;
    benchsupport::SetPairCounters(state, calls, "ours_ns", oursNs, "qt_ns", qtNs);
    state.counters["rows"] = rows;
    state.counters["our_pages"] = ourPages;
    state.counters["qt_pages"] = qtPages;
}
BENCHMARK(GridToPdfBesideTextDocument)->Iterations(2)->Unit(benchmark::kMillisecond);

constexpr int kRows = 10000;
constexpr int kColumns = 12;
constexpr int kColumnDmm = 150;

std::string WrappingText(int row, int column) {
    return "Lettura " + std::to_string(row) + " del contatore " + std::to_string(column) +
           " nella scala B, interno " + std::to_string(row % 40);
}

// Whether each row the layout made is as tall as the tallest of its cells'
// texts wrapped by Qt in the cell's room, in the style's own font, with the
// cell's padding and double border above and below: within a quarter of a
// line, as the two round a line's height apart. A layout that skipped rows,
// wrapped otherwise or took another cell's height is a line or more out.
bool RowsAsTallAsTheirTexts(TBenchGrid& grid, const std::vector<QString>& texts,
                            const QImage& image, int cellWidth) {
    TQuilStyle* style = grid.GetStyleP(grid.style);
    if (!style || grid.GetRows() != kRows) return false;
    TFont font;
    font.SetPixelsPerInch(600);
    font.Assign(style->Font());
    const QFontMetrics metrics(font.QtFont(), &image);
    const int border = style->DoubleBorderSizeDmm;
    const int room =
        cellWidth - 2 * (grid.DmmToPixelX(grid.CellPaddingXDmm) + grid.DmmToPixelX(border));
    const int above = grid.DmmToPixelY(grid.CellPaddingYDmm) + grid.DmmToPixelY(border);
    for (int r = 0; r < kRows; ++r) {
        int tallest = 0;
        for (int c = 0; c < kColumns; ++c) {
            const QString& text = texts[static_cast<std::size_t>(r * kColumns + c)];
            const QRect wrapped =
                metrics.boundingRect(QRect(0, 0, room, 0), Qt::TextWordWrap, text);
            tallest = std::max(tallest, wrapped.height());
        }
        if (std::abs(grid.Row(r)->GetHeightPixels() - (tallest + 2 * above)) * 4 >
            metrics.lineSpacing())
            return false;
    }
    return true;
}

void ComputeBesideFontMetrics(benchmark::State& state) {
    benchsupport::NeedApplication();
    TBenchGrid grid;
    grid.SetPageWidthDmm(kColumns * kColumnDmm + 200);
    grid.DestroyRows();
    grid.SetColumnsWidthDmm(kColumns, kColumnDmm);
    std::vector<QString> texts;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const std::string t = WrappingText(r, c);
            grid.SetCell(r, c, t.c_str(), grid.style);
            texts.push_back(QString::fromStdString(t));
        }
    QImage image(10, 10, QImage::Format_RGB32);
    image.setDotsPerMeterX(MulDiv(600, 10000, 254));
    image.setDotsPerMeterY(MulDiv(600, 10000, 254));
    TCanvas canvas;
    canvas.SetDevice(&image, 600);
    const int width = MulDiv(kColumns * kColumnDmm, 600, 254);
    grid.SetCanvas(&canvas, width, MulDiv(2970, 600, 254));
    QFont font("Liberation Sans");
    font.setPointSize(9);
    const QFontMetrics metrics(font, &image);
    const int cellWidth = MulDiv(kColumnDmm, 600, 254);
    double oursNs = 0, qtNs = 0, calls = 0;
    long long qtHeight = 0;
    // Every timed layout starts from rows of no height and must make the
    // heights the first made (the last is checked against the texts): one
    // that laid out nothing would leave them at 0.
    const auto heights = [&grid] {
        std::vector<int> made;
        for (int r = 0; r < grid.GetRows(); ++r)
            made.push_back(grid.Row(r)->GetHeightPixels());
        made.push_back(grid.VerticalPages());
        return made;
    };
    std::vector<int> first;
    long long qtFirst = -1;
    bool same = true;
    for (auto _ : state) {
        for (int r = 0; r < grid.GetRows(); ++r)
            grid.Row(r)->SetHeightPixels(0, false);
        const auto t0 = Clock::now();
        if (first.empty() || !benchsupport::Broken("layout")) grid.Compute(&canvas);
        const auto t1 = Clock::now();
        qtHeight = 0;
        for (const QString& t : texts)
            qtHeight +=
                metrics.boundingRect(QRect(0, 0, cellWidth, 0), Qt::TextWordWrap, t).height();
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        qtNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        calls += 1;
        if (first.empty()) {
            first = heights();
            qtFirst = qtHeight;
        } else {
            same = same && heights() == first && qtHeight == qtFirst;
        }
    }
    if (!benchsupport::Succeeded(state, grid.VerticalPages() > 0 && qtHeight > 0,
                                 "a side laid out nothing") ||
        !benchsupport::Succeeded(state, same, "a timed layout made other heights than the first") ||
        !benchsupport::Succeeded(state, RowsAsTallAsTheirTexts(grid, texts, image, cellWidth),
                                 "a row is not as tall as its tallest text wrapped in its cell"))
        return;
    benchsupport::SetPairCounters(state, calls, "ours_ns", oursNs, "qt_ns", qtNs);
    state.counters["pages"] = grid.VerticalPages();
    benchmark::DoNotOptimize(qtHeight);
}
BENCHMARK(ComputeBesideFontMetrics)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
