// The table engine's bulk paths: writing and reading one table block of
// 10^5 rows of 8 mixed columns (MB/s through bytes_per_second, plain and with
// a key), and sorting 10^5 rows on random and on already-ordered input.
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

using quilbase::clsFile;
using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

constexpr int kRows = 100000;

// With ordered true the ids run 0, 1, 2 up to kRows - 1; otherwise they are pseudo-random and may
// repeat. The seed is fixed, so each call with the same flag produces the same keys, and repeated
// runs work on equal data.
std::unique_ptr<clsRowSet> MakeTable(clsArchivio& archive, bool ordered) {
    auto rs = std::make_unique<clsRowSet>(&archive, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = "Bench",
                      .fields = "id,Code,Name,Amount,Price,Day,Flag,Big",
                      .letters = "LTTFCDBU"});
    rs->SetTableInfo(def);
    unsigned seed = 12345;
    for (int i = 0; i < kRows; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves 24 bits, so the cast cannot give a negative number and the remainder
        // stays within 0 to 99999. The first step turns seed into 3554416254, which shifts to
        // 13884438 and gives key 84438.
        const int key = ordered ? i : static_cast<int>(seed >> 8) % kRows;
        const int at = rs->NewRow(false);
        rs->SetIntField(0, key, at);
        rs->SetTextField(1, clsString("C") + clsString().SetInt(key), at);
        rs->SetTextField(2, "a name of some length", at);
        rs->SetDoubleField(3, key * 0.25, at);
        rs->SetTextField(4, "12,50", at);
        rs->SetTextField(6, "1", at);
        // The base is already beyond 32 bits, so this column holds numbers that need the 64-bit
        // field.
        rs->SetU64Field(7, 1234567890123ull + key, at);
    }
    return rs;
}

// The table file, in the program's scratch folder.
std::string TempPath() {
    return benchsupport::ScratchFolder() + "/table.bin";
}

// The table is built once, before the timed loop. Opening the file is part of each timed pass, and
// "wb" empties it, so Tell gives the size of that pass's block alone.
void BM_TableWrite(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0));
    clsArchivio archive;
    auto rs = MakeTable(archive, false);
    const std::string path = TempPath();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        clsFile file(clsString(path.c_str()), "wb");
        const bool written = rs->WriteTable(file, key, false, false);
        bytes += file.Tell();
        if (!benchsupport::Succeeded(state, written && file.Tell() > 0,
                                     "the table was not written"))
            break;
    }
    state.SetBytesProcessed(bytes);
    std::remove(path.c_str());
}
BENCHMARK(BM_TableWrite)->Arg(0)->Arg(0x5A17)->Unit(benchmark::kMillisecond);

void BM_TableRead(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0));
    clsArchivio archive;
    auto rs = MakeTable(archive, false);
    const std::string path = TempPath();
    std::int64_t size = 0;
    {
        // The inner scope ends this writer's life before the loop opens the same path for reading.
        clsFile file(clsString(path.c_str()), "wb");
        if (!benchsupport::Succeeded(state, rs->WriteTable(file, key, false, false),
                                     "the table was not written"))
            return;
        size = file.Tell();
    }
    for (auto _ : state) {
        // A new row set for each pass keeps rows of an earlier read from satisfying the count
        // check below. That check compares the number of rows, not their cells.
        clsRowSet back(&archive, clsRowSet::kKindTable);
        clsFile file(clsString(path.c_str()), "rb");
        benchmark::DoNotOptimize(back.ReadTable(file, key, 0, 27, false));
        if (!benchsupport::Succeeded(state, back.GetRowCount() == kRows,
                                     "the table did not read back"))
            break;
    }
    state.SetBytesProcessed(size * state.iterations());
    std::remove(path.c_str());
}
BENCHMARK(BM_TableRead)->Arg(0)->Arg(0x5A17)->Unit(benchmark::kMillisecond);

// Arg 0: random keys; 1: keys already in order.
void BM_TableSort(benchmark::State& state) {
    clsArchivio archive;
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting reorders the rows, so each pass needs a newly built table; building it stays off
        // the clock.
        auto rs = MakeTable(archive, state.range(0) != 0);
        state.ResumeTiming();
        bool sorted = rs->Sort("id");
        state.PauseTiming();
        // Every row is there, in the order of its id.
        sorted = sorted && rs->GetRowCount() == kRows;
        // Neighbours are compared with <= because equal ids are allowed; the first pair out of
        // order ends the loop.
        for (int r = 1; sorted && r < kRows; ++r)
            sorted = rs->GetIntField(0, r - 1) <= rs->GetIntField(0, r);
        // Freed while the timer is paused; otherwise the destructor would run at the end of the
        // pass, on the clock.
        rs.reset();
        // The next pass starts with PauseTiming, which expects a running timer.
        state.ResumeTiming();
        if (!benchsupport::Succeeded(state, sorted, "the rows were not sorted")) break;
    }
}
BENCHMARK(BM_TableSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
