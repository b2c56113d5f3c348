// The XBRL import of the sheet control, at n and at 4n facts (linear work
// gives a growth of 4): an instance of three contexts and n facts, each on
// its line, read, turned into variables and written as five cells per fact
// below the first row of a sheet that a data set shows. Each import runs on
// an archive freshly read from its file; each figure is the median of three
// imports (Callcost.h: MedianCost), as the other cases report medians.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Application.h"
#include "bench/Callcost.h"
#include "bench/Timing.h"
#include "components/controls/Zorvansheet.h"
#include "tests/support/Datachain.h"
#include "tests/support/Sheets.h"

#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kSmall = 25000;

// An archive file with sheet 1 "S1" and one cell in its first row.
const clsString& SheetFile() {
    static const clsString path = [] {
        zorvan::clsArchivio archive;
        testsupport::SheetRecords records;
        records.Open(archive);
        records.AddCell(records.AddSheet("S1"), 1, 1, "", "Bilancio");
        const clsString file((benchsupport::ScratchFolder() + "/xbrl.qvx").c_str());
        archive.SaveAs(file, 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
        return file;
    }();
    return path;
}

// An instance of three contexts and facts facts, prefixed as filers write.
clsString Instance(int facts) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xbrli:xbrl xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
                       "xmlns:it-gaap=\"http://www.infocamere.it/itnn/fr/itcc/ci\">\n";
    const char* const contexts[] = {"c2023", "c2024", "d2024"};
    text += "<xbrli:context id=\"c2023\"><xbrli:period><xbrli:instant>2023-12-31"
            "</xbrli:instant></xbrli:period></xbrli:context>\n"
            "<xbrli:context id=\"c2024\"><xbrli:period><xbrli:instant>2024-12-31"
            "</xbrli:instant></xbrli:period></xbrli:context>\n"
            "<xbrli:context id=\"d2024\"><xbrli:period><xbrli:startDate>2024-01-01"
            "</xbrli:startDate><xbrli:endDate>2024-12-31</xbrli:endDate></xbrli:period>"
            "</xbrli:context>\n"
            "<xbrli:unit id=\"eur\"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>\n";
    for (int i = 0; i < facts; ++i) {
        const std::string name = "it-gaap:VoceDiBilancio" + std::to_string(i);
        text += "<" + name + " contextRef=\"" + contexts[i % 3] +
                "\" unitRef=\"eur\" decimals=\"0\">" + std::to_string(i * 7) + "</" + name + ">\n";
    }
    text += "</xbrli:xbrl>\n";
    return clsString(std::string_view(text));
}

// The median cost of three imports of an instance of facts facts (each of
// wall time, processor time and page faults on its own); wall time -1 when
// an import fails or leaves the sheet without its first row and five cells
// for every fact.
benchsupport::CallCost ImportCost(int facts) {
    const clsString text = Instance(facts);
    std::vector<benchsupport::CallCost> rounds;
    for (int round = 0; round < 3; ++round) {
        testsupport::DataChain chain(SheetFile(), "ZSYST_CELLS");
        chain.dataSet.SetSql("select * from ZSYST_CELLS where idSheet=1");
        TZorvanSheet sheet(nullptr);
        sheet.SetSheetID(1);
        sheet.SetZorvanDataSource(&chain.source);
        chain.dataSet.SetConnected(true);
        bool done = false;
        rounds.push_back(
            benchsupport::CostPerCall([&] { return done = sheet.ImportXBRL(text); }, 0, 1));
        if (!done || !chain.dataSet.Reload(true) || chain.dataSet.GetRowCount() != 1 + 5 * facts)
            return {-1, 0, 0};
        sheet.SetZorvanDataSource(nullptr);
    }
    return benchsupport::MedianCost(std::move(rounds));
}

// Beside the wall times, the processor time and the page faults of one
// import at each size ("cpu_ms_n", "faults_n", ... and "cpu_growth").
void BM_XbrlImportGrowth(benchmark::State& state) {
    benchsupport::NeedApplication();
    benchsupport::CallCost small, large;
    for (auto _ : state) {
        small = ImportCost(kSmall);
        large = ImportCost(kSmall * 4);
    }
    if (!benchsupport::Succeeded(state, small.wallSeconds >= 0 && large.wallSeconds >= 0,
                                 "an import failed or did not write every fact's cells"))
        return;
    benchsupport::SetGrowthCounters(state, "ms_n", small.wallSeconds, "ms_4n", large.wallSeconds);
    benchsupport::SetCostGrowthCounters(state, "n", small, "4n", large);
}
BENCHMARK(BM_XbrlImportGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
