// The XBRL import of the sheet control, at n and at 4n facts (linear work
// gives a growth of 4): an instance of three contexts and n facts, each on
// its line, read, turned into variables and written as five cells per fact
// below the first row of a sheet that a data set shows. Each import runs on
// an archive freshly read from its file; each figure is the median of three
// imports (Callcost.h: MedianCost), as the other cases report medians. And
// the first import of a process, in a process of its own.
#include "QuilBase/Clsstring.h"
#include "bench/Application.h"
#include "bench/Callcost.h"
#include "bench/Timing.h"
#include "bench/Xbrlfacts.h"
#include "components/controls/Zorvansheet.h"
#include "tests/support/Datachain.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kSmall = 25000;

// An archive file with sheet 1 "S1" and one cell in its first row; empty
// when it could not be written.
const clsString& SheetFile() {
    static const clsString path = [] {
        const clsString file((benchsupport::ScratchFolder() + "/xbrl.qvx").c_str());
        return benchsupport::WriteXbrlSheetFile(file) ? file : clsString();
    }();
    return path;
}

// The median cost of three imports of an instance of facts facts (each of
// wall time, processor time and page faults on its own); wall time -1 when
// an import fails or leaves the sheet without its first row and every
// fact's five cells as the instance gives them (checked after each import,
// outside its timing).
benchsupport::CallCost ImportCost(int facts) {
    const clsString text = benchsupport::XbrlInstance(facts);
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
        if (!done || !chain.dataSet.Reload(true) || chain.dataSet.GetRowCount() != 1 + 5 * facts ||
            benchsupport::FactsInCells(chain.archive, text, facts) != facts)
            return {-1, 0, 0};
        sheet.SetZorvanDataSource(nullptr);
    }
    return benchsupport::MedianCost(std::move(rounds));
}

// Beside the wall times, the processor time and the page faults of one
// import at each size ("cpu_ms_n", "faults_n", ... and "cpu_growth").
void BM_XbrlImportGrowth(benchmark::State& state) {
    benchsupport::NeedApplication();
    if (!benchsupport::Succeeded(state, !SheetFile().IsEmpty(), "the sheet's archive was not saved"))
        return;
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

// The first import of 10^5 facts in a process of its own
// (bench/tools/Xbrlimport.cpp), which pays for every new page of its heap,
// as a person's first import after the program starts does; each iteration
// is one process, and the figures are the medians of their times, with the
// slowest iteration's beside them ("first_ms_max"). Beside them the
// process's resident high-water mark right after the import, what the
// import added to it, and the instance's bytes.
void BM_XbrlFirstImport(benchmark::State& state) {
    const int facts = static_cast<int>(state.range(0));
    const std::string command = std::string(NIMBRA_XBRLIMPORT_TOOL) + " " + std::to_string(facts) +
                                " '" + benchsupport::ScratchFolder() + "' 2>/dev/null";
    std::vector<double> seconds, cpu;
    long peak = 0, grown = 0;
    int bytes = 0;
    for (auto _ : state) {
        std::FILE* child = popen(command.c_str(), "r");
        double s = 0, c = 0;
        long kilobytes = 0, before = 0;
        int right = -1;
        const bool read = child && std::fscanf(child, "%lf %lf %ld %ld %d %d", &s, &c, &kilobytes,
                                               &before, &bytes, &right) == 6;
        const int status = child ? pclose(child) : -1;
        if (!benchsupport::Succeeded(state, read && status == 0 && right == facts,
                                     "the import failed or did not write every fact's cells"))
            return;
        seconds.push_back(s);
        cpu.push_back(c);
        peak = std::max(peak, kilobytes);
        grown = std::max(grown, kilobytes - before);
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double mb = 1.0 / 1024.0;
    state.counters["first_ms"] = median(seconds) * 1e3;
    state.counters["first_ms_max"] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
    state.counters["first_cpu_ms"] = median(cpu) * 1e3;
    state.counters["peak_MB"] = static_cast<double>(peak) * mb;
    state.counters["grown_MB"] = static_cast<double>(grown) * mb;
    state.counters["instance_MB"] = bytes / (1024.0 * 1024.0);
    state.counters["grown_vs_instance"] = bytes > 0 ? grown * 1024.0 / bytes : 0;
}
BENCHMARK(BM_XbrlFirstImport)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
