// The XBRL import of the sheet control, at n and at 4n facts (linear work
// gives a growth of 4): an instance of three contexts and n facts, each on
// its line, read, turned into variables and written as five cells per fact
// below the first row of a sheet that a data set shows. Each import runs on
// an archive freshly read from its file; the best of three is kept.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Application.h"
#include "bench/Datachain.h"
#include "bench/Timing.h"
#include "components/controls/Zorvansheet.h"
#include "tests/support/Sheets.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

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
        archive.SaveAs(file, 0, quilbase::GetArchiveSettings().defaultKey, false, false, false, "");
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

// Seconds of the best of three imports of an instance of facts facts.
double ImportSeconds(int facts) {
    using Clock = std::chrono::steady_clock;
    const clsString text = Instance(facts);
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        benchsupport::DataChain chain(SheetFile(), "ZSYST_CELLS");
        chain.dataSet.SetSql("select * from ZSYST_CELLS where idSheet=1");
        TZorvanSheet sheet(nullptr);
        sheet.SetSheetID(1);
        sheet.SetZorvanDataSource(&chain.source);
        chain.dataSet.SetConnected(true);
        const auto start = Clock::now();
        const bool done = sheet.ImportXBRL(text);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(done);
        if (!done) return -1;
        best = round == 0 ? seconds : std::min(best, seconds);
        sheet.SetZorvanDataSource(nullptr);
    }
    return best;
}

void BM_XbrlImportGrowth(benchmark::State& state) {
    benchsupport::NeedApplication();
    double small = 0, large = 0;
    for (auto _ : state) {
        small = ImportSeconds(kSmall);
        large = ImportSeconds(kSmall * 4);
    }
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
}
BENCHMARK(BM_XbrlImportGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
