// The template print against the formulas it evaluates: a print of 1,000
// bands of a 25-cell template, beside evaluating the same 25,000 formulas
// with the archive's Compute directly, each band in a variable scope of its
// own with the same variables. The ratio (print / Compute) is the print's
// own cost: cursors, styles, fitting and free cells on top of the formulas.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "bench/Application.h"
#include "bench/Timing.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "print/Clsstampamodulo.h"
#include "print/Quilgrid.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

using quilbase::clsString;
using Clock = std::chrono::steady_clock;

// The expected values checked at the end of the benchmark are those of band 999, the last one, so
// changing this count means changing them too.
constexpr int kBands = 1000;
constexpr int kCells = 25;

// The five kinds of formula repeat every five cells: a plain variable, a text join, a product, a
// join of four values and a constant text. Cell 7 gives "Importo * 8", cell 9 gives "'riga 9'".
std::string Formula(int cell) {
    switch (cell % 5) {
    case 0:
        return "Nome";
    case 1:
        return "'EUR ' & Importo";
    case 2:
        return "Importo * " + std::to_string(cell + 1);
    case 3:
        return "Causale & ' ' & _page & '.' & _band";
    default:
        return "'riga " + std::to_string(cell) + "'";
    }
}

std::vector<std::pair<std::string, std::string>> Variables(int band) {
    return {{"Nome", "Condomino " + std::to_string(band)},
            {"Importo", std::to_string(10 + band % 90) + ".25"},
            {"Causale", "Acqua interno " + std::to_string(band)}};
}

class TBenchPrint : public clsStampaModulo {
public:
    using clsStampaModulo::clsStampaModulo;
    // Adds one list of variables per band, in band order, and returns how many Bands then holds.
    // The argument is ignored.
    int Prepare(int) override {
        for (int b = 0; b < kBands; ++b) {
            auto* list = new quilbase::clsStrings();
            for (const auto& [name, value] : Variables(b))
                list->Put(name.c_str(), value.c_str());
            Bands.Add(list);
        }
        return Bands.Count();
    }
};

// The template archive written to the scratch folder; its path.
std::string WriteArchive() {
    zorvan::clsArchivio engine;
    engine.AddRecord("ZSYSMODULI", "idModulo,Nome,Titolo", "1,'Bollettino','Bollettino'");
    // Cells fill five columns by five rows: cell 7 goes to column 2, row 1, so X is 860 and Y is
    // 170. The steps of 380 and 120 exceed the size of 360 by 100, so neighbours never overlap.
    for (int c = 0; c < kCells; ++c)
        engine.AddRecord("ZSYSCELLEMODULO", "idModulo,X,Y,W,H,Stile,Ordine,Testo,Caratteri",
                         clsString("1,") + std::to_string(100 + (c % 5) * 380).c_str() + "," +
                             std::to_string(50 + (c / 5) * 120).c_str() + ",360,100,'CELLA'," +
                             std::to_string(c).c_str() + "," + quilbase::Quote(Formula(c).c_str()) +
                             ",0");
    const std::string path = benchsupport::ScratchFolder() + "/modelli.qvx";
    engine.SaveAs(path.c_str(), 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
    return path;
}

void TemplatePrintBesideCompute(benchmark::State& state) {
    benchsupport::NeedApplication();
    TZorvanArchive archive(nullptr);
    archive.SetName("Archivio");
    archive.SetArchive(WriteArchive().c_str());
    archive.SetConnected(true);
    if (!archive.GetConnected()) {
        state.SkipWithError("the template archive does not load");
        return;
    }
    // Converted once, ahead of the timed loops, so that building the formula texts does not count
    // as Compute's time.
    std::vector<clsString> formulas;
    for (int c = 0; c < kCells; ++c)
        formulas.emplace_back(Formula(c).c_str());

    double oursNs = 0;
    double baselineNs = 0;
    double calls = 0;
    int pages = 0;
    std::vector<clsString> lastBand(kCells);
    for (auto _ : state) {
        TQuilGrid grid(nullptr);
        // Three bands of 990 make up 2970, the height of an A4 page in tenths of a millimetre. The
        // Compute loop numbers its pages and bands by the same three.
        grid.SetPageVerticalBands(3);
        grid.SetPageVerticalBandDmm(990);
        TBenchPrint print(&archive, 1);
        print.AttachPrinter(&grid, false, "", 0);
        // The clock starts once the grid and the print are built and attached, so only Print is
        // measured.
        auto start = Clock::now();
        const bool printed = print.Print(0);
        oursNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        pages = grid.TotalPages();
        if (!benchsupport::Succeeded(state, printed && pages > 0, "the template printed nothing"))
            break;

        start = Clock::now();
        for (int b = 0; b < kBands; ++b) {
            TZorvanVariableScope scope(&archive);
            // Bands count from 0, pages and places on the page from 1: band 999 is page 334, band
            // 1, which the check expects as "334.1".
            archive.AddVariable2("_page", std::to_string(b / 3 + 1).c_str());
            archive.AddVariable2("_band", std::to_string(b % 3 + 1).c_str());
            for (const auto& [name, value] : Variables(b))
                archive.AddVariable2(name.c_str(), value.c_str());
            // Only the last band's results are stored for the check; the others just go through
            // DoNotOptimize, which keeps the calls from being dropped.
            if (b < kBands - 1) {
                for (const clsString& formula : formulas)
                    benchmark::DoNotOptimize(archive.Compute(formula));
            } else {
                for (int c = 0; c < kCells; ++c)
                    lastBand[static_cast<std::size_t>(c)] =
                        archive.Compute(formulas[static_cast<std::size_t>(c)]);
            }
        }
        baselineNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        calls += 1;
    }
    // The last band's formulas gave its values.
    const bool evaluated =
        lastBand[0] == "Condomino 999" && lastBand[1] == "EUR 19.25" &&
        quilbase::StrToDouble(lastBand[2].c_str(), false) == 19.25 * 3 &&
        lastBand[3] == "Acqua interno 999 334.1" && lastBand[4] == "riga 4";
    // The earlier error is tested first: after a break lastBand may still be empty, and the second
    // check would then fail for the wrong reason.
    if (state.error_occurred() ||
        !benchsupport::Succeeded(state, evaluated, "the formulas did not give the band's values"))
        return;
    state.counters["pages"] = pages;
    benchsupport::SetPairCounters(state, calls, "print_ns", oursNs, "compute_ns", baselineNs);
    state.counters["formulas"] = kBands * kCells;
}
// The iteration's own time spans both sides and their set-up, so the comparison has to be read
// from the counters.
BENCHMARK(TemplatePrintBesideCompute)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
