// Typed reads through the archive component against the same reads on its
// engine: 10^6 reads per iteration (int, double and text fields of the current
// row, by column and by name, cycling over 1000 rows), so the cost of the
// guards and the virtual calls shows as "vs_engine" on the component's run,
// its time divided by the engine's (run both halves; the engine's goes first).
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Timing.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

constexpr int kRows = 1000;
constexpr int kReads = 1000000;

double& EngineTime() {
    static double time = 0;
    return time;
}

// An archive file with the table Letture (Codice, Lettura, Nome) of kRows rows.
const clsString& ArchiveFile() {
    static const clsString path = [] {
        const std::string& folder = benchsupport::ScratchFolder();
        clsArchivio archive;
        auto* table = new clsRowSet(&archive, clsRowSet::kKindTable);
        zorvan::clsTableInfo def;
        def.Set(nullptr, {.name = "Letture",
                          .fields = "Codice,Lettura,Nome",
                          .letters = "LFT",
                          .folder = 1,
                          .autoIncColumn = 0});
        table->SetTableInfo(def);
        for (int r = 0; r < kRows; ++r) {
            const int at = table->NewRow(false);
            table->SetIntField(0, r, at);
            table->SetDoubleField(1, r * 1.25, at);
            table->SetTextField(2, "contatore", at);
        }
        archive.AddNamedRowSet("Letture", table);
        clsString file((folder + "/letture.qvx").c_str());
        archive.SaveAs(file, 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
        return file;
    }();
    return path;
}

// kReads typed reads through reader (the engine or the component); the sum
// keeps the reads from being optimised away.
template <class Reader> double Reads(Reader& reader, int handle) {
    const clsString nome("Nome");
    double sum = 0;
    for (int i = 0; i < kReads; i += 4) {
        if ((i & 0xFFC) == 0) reader.SqlSetCurrentRow(handle, (i >> 12) % kRows);
        sum += reader.SqlGetIntFieldByColumn(handle, 0, kPlainField);
        sum += reader.SqlGetDoubleFieldByColumn(handle, 1, kPlainField);
        sum += reader.SqlGetTextFieldByColumn(handle, 2, kPlainField).Length();
        sum += reader.SqlGetTextFieldByName(handle, nome, kPlainField).Length();
    }
    return sum;
}

// The sum Reads gives when every read answers the table's value: Codice
// r, Lettura r * 1.25 and Nome "contatore" twice at row r, added in the
// same order.
double ExpectedSum() {
    double sum = 0;
    int row = 0;
    for (int i = 0; i < kReads; i += 4) {
        if ((i & 0xFFC) == 0) row = (i >> 12) % kRows;
        sum += row;
        sum += row * 1.25;
        sum += 9;
        sum += 9;
    }
    return sum;
}

template <class Reader> double Measure(benchmark::State& state, Reader& reader, int handle) {
    double sum = 0;
    const double nanoseconds = benchsupport::NanosecondsPerIteration(
        state, [&] { benchmark::DoNotOptimize(sum = Reads(reader, handle)); });
    state.SetItemsProcessed(state.iterations() * kReads);
    // A failed case leaves no time for the other to be compared with.
    return benchsupport::Succeeded(state, sum == ExpectedSum(),
                                   "the reads did not answer the table's values")
               ? nanoseconds
               : 0;
}

void BM_TypedReads_Engine(benchmark::State& state) {
    clsArchivio engine;
    if (engine.Open(ArchiveFile()) != clsArchivio::kLoadOk) {
        state.SkipWithError("the archive cannot be loaded");
        return;
    }
    const int handle = engine.SqlQuery("select * from Letture", zorvan::QueryRows::All);
    EngineTime() = Measure(state, engine, handle);
}
BENCHMARK(BM_TypedReads_Engine)->Unit(benchmark::kMillisecond);

void BM_TypedReads_Component(benchmark::State& state) {
    TZorvanArchive component(nullptr);
    component.SetArchive(ArchiveFile());
    component.SetConnected(true);
    if (!component.GetConnected()) {
        state.SkipWithError("the component cannot connect");
        return;
    }
    // Through a pointer the compiler cannot see through, as callers hold it.
    TZorvanArchive* archive = &component;
    benchmark::DoNotOptimize(archive);
    const int handle = archive->SqlQuery("select * from Letture", "");
    const double time = Measure(state, *archive, handle);
    if (EngineTime() > 0) state.counters["vs_engine"] = time / EngineTime();
}
BENCHMARK(BM_TypedReads_Component)->Unit(benchmark::kMillisecond);

} // namespace
