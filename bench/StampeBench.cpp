// The three apportionment prints on one apportionment of 300 units and 15
// tariff items, each beside the calculation alone on the same data: the
// table (calculation, rows written into the grid, layout of the preview),
// and the Prepare of the generic and of the postal slips. The ratios show
// what a print costs on top of the calculation it cannot do without.
//
// Then the table printed to PDF, at 300 and at 3,000 units, beside the same
// pages drawn with QPdfWriter and QPainter directly: every cell the print
// drew, its frame lines and its text in its style's font at the place the
// grid gave it. The ratio (print / direct) is what the engine costs on top
// of Qt's own PDF writing. A case whose calculation is refused, whose
// print makes nothing, or whose PDF (either side's) lacks the text of a
// sample of the cells where the grid put them, stops with an error saying so:
// every timed call writes its PDF afresh and each is checked, and a side
// that took no time (a ratio of 0) is an error too.
#include "app/Clsstampabollettini.h"
#include "app/Clsstampabollettinipostali.h"
#include "app/Clsstampariparto.h"
#include "bench/Application.h"
#include "bench/Calcolo.h"
#include "bench/Timing.h"
#include "calc/Clsriparto.h"
#include "components/data/Zorvanarchive.h"
#include "platform/pdf/Wppdf.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/support/Calctables.h"
#include "tests/support/Pdfpages.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QFont>
#include <QLine>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kUnits = 300;
constexpr int kItems = 15;
// Instalments of the bill.
constexpr int kRate = 3;

struct PrintArchive {
    std::unique_ptr<TZorvanArchive> archive;

    explicit PrintArchive(int units = kUnits) : units(units) {
        const auto folder = std::filesystem::path(benchsupport::ScratchFolder()) /
                            ("stampe" + std::to_string(units));
        std::filesystem::create_directories(folder);
        archive = std::make_unique<TZorvanArchive>(nullptr);
        if (!archive->New((folder / "a.qvx").c_str(), (folder / "blob").c_str()))
            failed = "a new archive";
        else if (!archive->CreateTables(testsupport::CalcTables()))
            failed = "the calculation's tables";
        Run("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,idLetturaResiduo,DataInizio,DataFine,Totale,Qta,TipoResiduo) "
            "values(1,1,1,1,2,0,'01/01/2023','31/12/2023',500000,0,1)");
        Run("insert into Condomini(idCondominio,Nome,IBAN) values(1,'Bench',"
            "'IT60X0542811101000000123456')");
        Run("insert into Usi(idUso,Nome) values(1,'Domestico')");
        Run("insert into Tariffe(idTariffa,Ordine,Nome) values(1,1,'Tariffa')");
        Run("insert into Letture(idLettura,idCondominio,Data,UM) values(1,1,'01/01/2023','mc')");
        Run("insert into Letture(idLettura,idCondominio,Data,UM) values(2,1,'31/12/2023','mc')");
        // Percentages that add up to 100: others would stop the calculation
        // at its question.
        for (int r = 1; r <= kRate; ++r)
            Run("insert into Rate(idRata,idRiparto,Data,Percentuale) values(" + std::to_string(r) +
                ",1,'30/0" + std::to_string(r + 3) + "/2024'," + (r == kRate ? "34" : "33") + ")");
        for (int i = 0; i < kItems; ++i) {
            // Bands, readings, fixed, equal and proportional parts, two VAT rates.
            const std::string n = std::to_string(i + 1);
            Run("insert into Voci(idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                "Infinito,IVA) values(" +
                n + ",1," + n + ",0," + std::to_string(i % 5) + ",'Voce " + n + "',1.5,0,100,0," +
                (i % 2 ? "10" : "22") + ")");
        }
        for (int u = 1; u <= units; ++u) {
            const std::string n = std::to_string(u);
            Run("insert into Persone(idPersona,Nominativo,Indirizzo,CAP,Comune,Provincia) values(" +
                n + ",'Persona " + n + "','Via " + n + "','27100','Pavia','PV')");
            Run("insert into Interni(idInterno,idCondominio,Ordine,Interno,idPersona,idUso) "
                "values(" +
                n + ",1," + n + ",'Int " + n + "'," + n + ",1)");
            Run("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura,NumPersone) "
                "values(" +
                n + ",1," + n + "," + std::to_string(u * 10) + ",2)");
            Run("insert into Dettagli(idDettaglio,idLettura,idInterno,Lettura,NumPersone) "
                "values(" +
                std::to_string(units + u) + ",2," + n + "," + std::to_string(u * 10 + 40 + u % 70) +
                ",2)");
        }
    }
    void Run(const std::string& sql) {
        if (archive->SqlExecute(sql.c_str()) != 1) failed = sql;
    }
    // The last statement of the fixture that failed; empty when all ran.
    std::string failed;
    // Every unit has both readings: the calculation bills them all.
    int units;
};

PrintArchive& Shared() {
    static PrintArchive archive;
    return archive;
}

double& CalcolaTime() {
    static double nanoseconds = 0;
    return nanoseconds;
}

void Ratio(benchmark::State& state, double ours) {
    if (CalcolaTime() > 0) state.counters["vs_calcola"] = ours / CalcolaTime();
}

void BM_StampeCalcolaAlone(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    if (!benchsupport::FixtureBuilt(state, Shared().failed)) return;
    std::uint64_t impronta = 0;
    if (!benchsupport::Ricalcolato(state, a, 1, Shared().units, &impronta)) return;
    bool wrong = false;
    CalcolaTime() = benchsupport::NanosecondsPerIteration(
        state, [&] { benchsupport::CalcolaUna(a, 1, impronta, wrong); });
    if (!benchsupport::Succeeded(state, !wrong, benchsupport::kCalcoloDiverso) ||
        !benchsupport::Ricalcolato(state, a, 1, Shared().units))
        CalcolaTime() = 0;
}

// The table as the print build makes it: computed, attached, printed, laid out.
void BM_StampaRiparto(benchmark::State& state) {
    benchsupport::NeedApplication();
    TZorvanArchive& a = *Shared().archive;
    TQuilGrid grid(nullptr);
    grid.SetPageWidthDmm(2100);
    grid.SetPageHeightDmm(2970);
    grid.SetPageOrientation(1);
    if (!benchsupport::FixtureBuilt(state, Shared().failed)) return;
    bool printed = true;
    const double ours = benchsupport::NanosecondsPerIteration(state, [&] {
        clsStampaRiparto stampa(&a, 0, 1);
        printed = stampa.Riparto().Calcola() && printed;
        stampa.AttachPrinter(&grid, false, clsString(), 0);
        printed = stampa.Print(0) && printed;
        stampa.AttachPrinter(nullptr, false, clsString(), 0);
    });
    if (!benchsupport::Succeeded(state, printed && grid.TotalPages() > 0,
                                 "the calculation or the print failed") ||
        !benchsupport::Ricalcolato(state, a, 1, Shared().units))
        return;
    state.counters["pages"] = grid.TotalPages();
    Ratio(state, ours);
}

void BM_PrepareBollettini(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    if (!benchsupport::FixtureBuilt(state, Shared().failed)) return;
    clsStampaBollettini stampa(&a, 0, 1);
    if (!benchsupport::Calcolato(state, stampa.Riparto(), Shared().units)) return;
    int sets = 0;
    const double ours =
        benchsupport::NanosecondsPerIteration(state, [&] { sets = stampa.Prepare(1); });
    // A set of slips for every unit.
    if (!benchsupport::Succeeded(state, sets == Shared().units, "the slips were not prepared"))
        return;
    state.counters["sets"] = sets;
    Ratio(state, ours);
}

void BM_PrepareBollettiniPostali(benchmark::State& state) {
    TZorvanArchive& a = *Shared().archive;
    if (!benchsupport::FixtureBuilt(state, Shared().failed)) return;
    {
        // The instalments the postal slips read.
        clsRiparto riparto(&a, 1);
        if (!benchsupport::Calcolato(state, riparto, Shared().units)) return;
    }
    int sets = 0;
    const double ours = benchsupport::NanosecondsPerIteration(state, [&] {
        clsStampaBollettiniPostali stampa(&a, 0, 1);
        stampa.Prepare(1);
        sets = stampa.Sets().Count();
    });
    // A slip for every instalment of every unit.
    if (!benchsupport::Succeeded(state, sets == kRate * Shared().units,
                                 "the slips were not prepared"))
        return;
    state.counters["sets"] = sets;
    Ratio(state, ours);
}

// One cell as the print drew it on a page, for the direct drawing.
struct DrawnCell {
    QRect rect;
    QString text;
    int font;  // index into the fonts of the drawing
    int frame; // the style word's frame lines and alignment
    int penWidth;
    bool inRow; // a cell of the table's rows (the header, footer and memo
                // fill in page numbers and the like as they are drawn)
};

// The cells each page of the print drew, read between the pages: a cell keeps
// the page and the rectangle of its last drawing.
class PageCells {
public:
    PageCells(TQuilGrid& grid, int dpi) : grid_(grid), dpi_(dpi) {}

    void Take(int page) {
        if (static_cast<int>(pages.size()) <= page) pages.resize(page + 1);
        for (int r = 0; r < grid_.GetRows(); ++r)
            for (int c = 0; c < grid_.Row(r)->CellCount(); ++c)
                Add(grid_.Row(r)->Cells.Get(c), page, true);
        for (int c = 0; c < grid_.Header()->CellCount(); ++c)
            Add(grid_.Header()->Cells.Get(c), page, false);
        Add(grid_.Footer(), page, false);
        Add(grid_.Memo(), page, false);
    }

    std::vector<std::vector<DrawnCell>> pages;
    std::vector<QFont> fonts;

private:
    void Add(GTableCell* cell, int page, bool inRow) {
        if (!cell || cell->Page != page || cell->Rect.Width() <= 0 || cell->Rect.Height() <= 0)
            return;
        TQuilStyle* style = cell->GetStyleP();
        const TRect& r = cell->Rect;
        std::string text(cell->Text.View());
        for (char& ch : text)
            if (ch == kLineBreakMark) ch = '\n';
        pages[page].push_back({QRect(r.Left, r.Top, r.Width(), r.Height()),
                               ToQString(AnsiString(text)), FontOf(style), style ? style->Frame : 1,
                               style && style->Pen() ? style->Pen()->Width() : 1, inRow});
    }

    int FontOf(TQuilStyle* style) {
        TFont* font = style ? style->Font() : nullptr;
        const auto known = fontIndex_.find(font);
        if (known != fontIndex_.end()) return known->second;
        TFont device;
        device.SetPixelsPerInch(dpi_);
        if (font) device.Assign(font);
        fonts.push_back(device.QtFont());
        return fontIndex_[font] = static_cast<int>(fonts.size()) - 1;
    }

    TQuilGrid& grid_;
    int dpi_;
    std::map<TFont*, int> fontIndex_;
};

void DrawDirectly(const PageCells& cells, const std::string& path, int widthDmm, int heightDmm,
                  int dpi, int paddingPixels) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(dpi);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(widthDmm / 10.0, heightDmm / 10.0), QPageSize::Millimeter,
                              QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    for (std::size_t page = 0; page < cells.pages.size(); ++page) {
        if (page > 0) writer.newPage();
        for (const DrawnCell& cell : cells.pages[page]) {
            const QRect& r = cell.rect;
            p.setPen(QPen(Qt::black, cell.penWidth));
            if (cell.frame & kTsTopLine) p.drawLine(r.topLeft(), r.topRight());
            if (cell.frame & kTsBottomLine) p.drawLine(r.bottomLeft(), r.bottomRight());
            if (cell.frame & kTsLeftLine) p.drawLine(r.topLeft(), r.bottomLeft());
            if (cell.frame & kTsRightLine) p.drawLine(r.topRight(), r.bottomRight());
            if (cell.text.isEmpty()) continue;
            p.setFont(cells.fonts[static_cast<std::size_t>(cell.font)]);
            const int align = cell.frame & kTsRight    ? Qt::AlignRight
                              : cell.frame & kTsCentre ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
            p.drawText(r.adjusted(paddingPixels, paddingPixels, -paddingPixels, -paddingPixels),
                       align | Qt::AlignTop, cell.text);
        }
    }
}

// Whether the PDF holds, on each page, the text of a sample of the cells of
// the table's rows the print drew there (every kSampleStep-th), each word
// inside its cell's rectangle: a print that drew the wrong texts, or none,
// or in the wrong places, still makes the right number of pages.
bool PdfHoldsCells(const std::string& pdf, const PageCells& cells, int dpi) {
    constexpr std::size_t kSampleStep = 23;
    const auto pages = testsupport::PdfWords(pdf);
    if (pages.size() != cells.pages.size()) return false;
    const double points = 72.0 / dpi; // a pixel of the print, in points
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::size_t sampled = 0;
        std::size_t inRows = 0;
        for (const DrawnCell& cell : cells.pages[page]) {
            if (!cell.inRow || inRows++ % kSampleStep != 0) continue;
            ++sampled;
            const QRect& r = cell.rect;
            for (const QString& word :
                 cell.text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
                const std::string text = word.toStdString();
                const bool found = std::any_of(
                    pages[page].begin(), pages[page].end(), [&](const testsupport::PdfWord& w) {
                        const double x = (w.xMin + w.xMax) / 2 / points;
                        const double y = (w.yMin + w.yMax) / 2 / points;
                        return w.text == text && x >= r.left() && x <= r.right() + 1 &&
                               y >= r.top() && y <= r.bottom() + 1;
                    });
                if (!found) return false;
            }
        }
        if (sampled == 0) return false;
    }
    return true;
}

void TableToPdfBesideQPdfWriter(benchmark::State& state) {
    benchsupport::NeedApplication();
    const int units = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<PrintArchive>> archives;
    auto& held = archives[units];
    if (!held) held = std::make_unique<PrintArchive>(units);
    if (!benchsupport::FixtureBuilt(state, held->failed)) return;
    TZorvanArchive& a = *held->archive;
    TQuilGrid grid(nullptr);
    grid.SetPageWidthDmm(2100);
    grid.SetPageHeightDmm(2970);
    grid.SetPageOrientation(1);
    clsStampaRiparto stampa(&a, 0, 1);
    if (!benchsupport::Calcolato(state, stampa.Riparto(), units)) return;
    stampa.AttachPrinter(&grid, false, clsString(), 0);
    if (!benchsupport::Succeeded(state, stampa.Print(0), "the table did not print")) return;

    const std::string ours = benchsupport::ScratchFolder() + "/riparto.pdf";
    const std::string theirs = benchsupport::ScratchFolder() + "/riparto_qt.pdf";
    // One print tells what each page holds.
    const int dpi = TWPPDFPrinter(nullptr).Resolution();
    PageCells cells(grid, dpi);
    int padding = 0;
    grid.OnPrintPage = [&](TObject*, int page, bool&, bool&, bool&) {
        padding = grid.DmmToPixelX(grid.CellPaddingXDmm);
        if (page > 0) cells.Take(page - 1);
    };
    grid.OnAfterPrint = [&](TObject*, int, int last, bool) { cells.Take(last - 1); };
    {
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(ours.c_str());
        grid.PrintAll(&pdf, 0, {}, nullptr, nullptr);
    }
    grid.OnPrintPage = nullptr;
    grid.OnAfterPrint = nullptr;

    // The two sides take turns at going first, so neither always meets the
    // caches as the other left them, and the ratio is the median of the
    // iterations' own: a burst of the machine's other work moves one
    // iteration, not the figure.
    const auto timed = [](auto&& draw) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const auto printOurs = [&] {
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(ours.c_str());
        grid.PrintAll(&pdf, 0, {}, nullptr, nullptr);
    };
    const auto drawTheirs = [&] {
        DrawDirectly(cells, theirs, grid.RealPageWidth(), grid.RealPageHeight(), dpi, padding);
    };
    // What is wrong with the two PDFs the iteration's timed calls wrote;
    // empty when nothing. Each timed call writes its file afresh, so a call
    // that did nothing leaves none.
    int pages = 0;
    int qtPages = 0;
    const auto wrong = [&]() -> std::string {
        pages = testsupport::PdfPageCount(ours);
        qtPages = testsupport::PdfPageCount(theirs);
        if (pages <= 0) return "the timed print wrote no PDF";
        if (qtPages <= 0) return "the timed QPdfWriter drawing wrote no PDF";
        if (qtPages != pages) return "the two sides did not write the same pages";
        if (!PdfHoldsCells(ours, cells, dpi))
            return "the timed print's PDF does not hold the cells' texts where they were drawn";
        if (!PdfHoldsCells(theirs, cells, dpi))
            return "the timed QPdfWriter PDF does not hold the cells' texts where they were drawn";
        return {};
    };
    double oursNs = 0, qtNs = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        std::filesystem::remove(ours);
        std::filesystem::remove(theirs);
        double oursOnce = 0, qtOnce = 0;
        if (ratios.size() % 2 == 0) {
            oursOnce = timed(printOurs);
            qtOnce = timed(drawTheirs);
        } else {
            qtOnce = timed(drawTheirs);
            oursOnce = timed(printOurs);
        }
        // Every timed call is checked, outside the time of the iteration.
        state.PauseTiming();
        const std::string why = wrong();
        state.ResumeTiming();
        if (!benchsupport::Succeeded(state, why.empty(), why.c_str())) break;
        oursNs += oursOnce;
        qtNs += qtOnce;
        ratios.push_back(oursOnce / qtOnce);
    }
    if (state.error_occurred()) return;
    std::nth_element(ratios.begin(),
                     ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    const double ratio = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    // A side that took no time did no work: its ratio says nothing.
    if (!benchsupport::Succeeded(state, oursNs > 0 && qtNs > 0 && ratio > 0 && std::isfinite(ratio),
                                 "a side took no time: the ratio is 0 or not a number"))
        return;
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "print_ns",
                                  oursNs, "qt_ns", qtNs);
    state.counters["ratio"] = ratio;
    state.counters["pages"] = pages;
    state.counters["qt_pages"] = qtPages;
}

BENCHMARK(BM_StampeCalcolaAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampaRiparto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareBollettini)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareBollettiniPostali)->Unit(benchmark::kMillisecond);
BENCHMARK(TableToPdfBesideQPdfWriter)
    ->Arg(300)
    ->Arg(3000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
