// A walk over 10^5 rows, one integer read by name at each: on the archive
// component's own query handle (SqlFirst, SqlEof, SqlNext,
// SqlGetIntFieldByName), then through a connected data set (First, Eof,
// Next, GetIntFieldByName at row -3) with a data source and two recording
// clients on the source, so every step also sends kinds 32 and 64 down the
// chain. The data set's run reports "vs_handle", its time divided by the
// handle's (run both; the handle's goes first).
#include "QuilBase/Clsstring.h"
#include "bench/Application.h"
#include "bench/Tablefile.h"
#include "bench/Timing.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/data/Clscomponentnotify.h"
#include "components/data/Zorvanarchive.h"
#include "table/Clsrowset.h"
#include "tests/support/Datachain.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using quilbase::clsString;
using zorvan::clsRowSet;

namespace {

constexpr int kRows = 100000;

double& HandleTime() {
    static double time = 0;
    return time;
}

// An archive file with the table Letture (Codice, Lettura) of kRows rows.
const clsString& ArchiveFile() {
    static const clsString path = benchsupport::SaveTableFile(
        "walk.qvx", "Letture", "Codice,Lettura", "LF", kRows, [](clsRowSet& table, int r, int at) {
            table.SetIntField(0, r, at);
            table.SetDoubleField(1, r * 0.5, at);
        });
    return path;
}

// A bound control's stand-in: keeps every record it receives.
class Recorder : public TComponent {
public:
    explicit Recorder(const char* name) : TComponent(nullptr), hub(this) { SetName(name); }
    ~Recorder() override { Destroying(); }
    void Dispatch(void* message) override {
        if (ReceiveNotification(this, &hub, message, [this](const clsNotifyMessage* m) {
                records.push_back(*m);
                return true;
            }))
            return;
        TComponent::Dispatch(message);
    }
    clsComponentNotify hub;
    std::vector<clsNotifyMessage> records;
};

// The component connected to the file, or null.
bool Connect(TZorvanArchive& archive) {
    archive.SetName("Archivio");
    archive.SetArchive(ArchiveFile());
    archive.SetConnected(true);
    return archive.GetConnected();
}

void BM_Walk_ArchiveHandle(benchmark::State& state) {
    TZorvanArchive component(nullptr);
    if (!Connect(component)) {
        state.SkipWithError("the archive cannot be loaded");
        return;
    }
    TZorvanArchive* archive = &component;
    benchmark::DoNotOptimize(archive);
    const int handle = archive->SqlQuery("select * from Letture", "");
    const clsString codice("Codice");
    int rows = 0;
    HandleTime() = benchsupport::NanosecondsPerIteration(state, [&] {
        long long sum = 0;
        rows = 0;
        for (archive->SqlFirst(handle); !archive->SqlEof(handle); archive->SqlNext(handle), ++rows)
            sum += archive->SqlGetIntFieldByName(handle, codice, kPlainField);
        benchmark::DoNotOptimize(sum);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
    if (!benchsupport::Succeeded(state, rows == kRows, "the walk did not meet every row"))
        HandleTime() = 0;
}
BENCHMARK(BM_Walk_ArchiveHandle)->Unit(benchmark::kMillisecond);

void BM_Walk_DataSet(benchmark::State& state) {
    benchsupport::NeedApplication();
    testsupport::DataChain chain(ArchiveFile(), "Letture");
    if (!chain.archive.GetConnected()) {
        state.SkipWithError("the archive cannot be loaded");
        return;
    }
    TZorvanDataSet& dataSet = chain.dataSet;
    TZorvanDataSource& source = chain.source;
    Recorder first("Primo"), second("Secondo");
    for (Recorder* recorder : {&first, &second})
        LinkSource(recorder, &recorder->hub, "FZorvanDataSource", nullptr, &source,
                   source.GetNotify());
    dataSet.SetConnected(true);
    if (!source.GetConnected()) {
        state.SkipWithError("the data set cannot connect");
        return;
    }
    const clsString codice("Codice");
    int rows = 0;
    const double time = benchsupport::NanosecondsPerIteration(state, [&] {
        first.records.clear();
        second.records.clear();
        long long sum = 0;
        rows = 0;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next(), ++rows)
            sum += dataSet.GetIntFieldByName(codice, kCurrentRow, kPlainField);
        benchmark::DoNotOptimize(sum);
    });
    state.SetItemsProcessed(state.iterations() * kRows);
    if (!benchsupport::Succeeded(state, rows == kRows && !first.records.empty(),
                                 "the walk did not meet every row or send its records"))
        return;
    state.counters["records"] = static_cast<double>(first.records.size());
    if (HandleTime() > 0) state.counters["vs_handle"] = time / HandleTime();
}
BENCHMARK(BM_Walk_DataSet)->Unit(benchmark::kMillisecond);

} // namespace
