// How the keyed paths of the table engine grow: a keyed text import and a
// merge of rows by id, each at n and at 4n rows (linear work gives a growth
// of 4), and an equality select answered through the row set's map beside
// the same select forced through the scan.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using quilbase::clsCStrings;
using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

constexpr int kSmall = 5000;

std::unique_ptr<clsRowSet> MakeTable(clsArchivio& archive, const char* name, int rows) {
    auto rs = std::make_unique<clsRowSet>(&archive, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr,
            {.name = name, .fields = "Key,Code,Amount", .letters = "LTF", .autoIncColumn = 0});
    rs->SetTableInfo(def);
    for (int i = 0; i < rows; ++i) {
        const int at = rs->NewRow(false);
        rs->SetIntField(0, i + 1, at);
        rs->SetTextField(1, clsString("C") + clsString().SetInt(i % 97), at);
        rs->SetDoubleField(2, i * 0.5, at);
    }
    return rs;
}

// Seconds of one import of rows lines that update every row of a table of
// as many rows, in reverse key order; -1 when an import leaves other rows.
double ImportSeconds(int rows) {
    clsCStrings lines;
    for (int i = rows; i >= 1; --i)
        lines.AddValue(clsString().SetInt(i) + "\tnew\t1,5", 1);
    bool imported = true;
    const double seconds = benchsupport::SecondsPerCall(
        [&] {
            clsArchivio archive;
            archive.Reset();
            auto table = MakeTable(archive, "T", rows);
            const int answer = table->MergeFromList(lines, "", {});
            imported = imported && answer == rows && table->GetRowCount() == rows;
            return answer;
        },
        0.3, 16);
    return imported ? seconds : -1;
}

// Seconds of one merge of a copy of every row (same ids) back into the
// table; -1 when a merge fails.
double MergeSeconds(int rows) {
    clsArchivio archive;
    archive.Reset();
    auto table = MakeTable(archive, "T", rows);
    auto copy = MakeTable(archive, "U", 0);
    bool merged = copy->MergeRows(*table, true) && copy->GetRowCount() == rows;
    const double seconds = benchsupport::SecondsPerCall(
        [&] { return merged = table->MergeRows(*copy, true) && merged; }, 0.3, 16);
    return merged && table->GetRowCount() == rows ? seconds : -1;
}

void BM_KeyedImportGrowth(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small = ImportSeconds(kSmall);
        large = ImportSeconds(kSmall * 4);
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0, "an import left other rows"))
        return;
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
}

void BM_MergeByIdGrowth(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small = MergeSeconds(kSmall);
        large = MergeSeconds(kSmall * 4);
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0, "a merge failed")) return;
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
}

// One select of the rows of one key from a table of 10^5 rows, through the
// map and through the scan.
void BM_EqualitySelect(benchmark::State& state) {
    clsArchivio archive;
    archive.Reset();
    auto table = MakeTable(archive, "T", 100000);
    archive.GetCurrentUser()->RegisterRowSet("T", table.get());
    int key = 0;
    int found = 0; // rows of the keys that are there; -1 once a select fails
    const auto select = [&] {
        zorvan::clsSqlRowSet rs(&archive);
        key = key % 100000 + 7919;
        const int rows = rs.Execute(("select * from T where Key = " + std::to_string(key)).c_str());
        found = found < 0 || rows < 0 || (key <= 100000 && rows != 1) ? -1 : found + rows;
        return rows;
    };
    table->SetLookupMaps(false);
    const double scan = benchsupport::SecondsPerCall(select, 0.2, 256);
    table->SetLookupMaps(true);
    const double mapped = benchsupport::SecondsPerCall(select, 0.2, 1 << 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(select());
    if (!benchsupport::Succeeded(state, found > 0, "a select did not find its key")) return;
    state.counters["us_map"] = mapped * 1e6;
    state.counters["us_scan"] = scan * 1e6;
    state.counters["ratio"] = scan > 0 ? mapped / scan : 0;
}

BENCHMARK(BM_KeyedImportGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeByIdGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualitySelect)->Unit(benchmark::kMicrosecond);

} // namespace
