// How the two requests that rewrite a row set's definition grow, each at n
// and at 4n (linear work gives a growth of 4): SqlSetTableInfo with n and 4n
// fields, SqlSetPrefix on a query of n and 4n fields, each on the engine
// alone and through a TZorvanServer of this process over 127.0.0.1, where
// every request runs under the server's archive lock. Beside them, the
// prefix request whose prefix is long: at P and 4P bytes on a query of a
// fixed number of fields, with the bytes of the names it leaves per byte of
// the request, and the time another client waits for a cheap read while the
// 4n-field definition is being set. A request that fails stops its case
// with an error: a refused request is quick.
//
//   cmake --build build/bench --target nimbra_remote_bench
//   build/bench/bench/nimbra_remote_bench --benchmark_filter=Tableinfo
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Servedarchive.h"
#include "bench/Timing.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Quiltcpclient.h"
#include "remote/Zorvanclient.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsTableInfo;

constexpr int kFields = 2000;
// The long-prefix case: its query's fields and its prefix at P (4P next).
// A name the prefix makes stays within clsTableInfo::kMaxPrefixedName, or
// the request is refused whole: 4P and a field's 12 bytes fit.
constexpr int kPrefixFields = 500;
constexpr int kLongPrefix = 60;
static_assert(4 * kLongPrefix + 12 <= clsTableInfo::kMaxPrefixedName);

// Names as a generated table has them: of one length, alike up to their
// last digits ("Campo_000001", ...).
clsString FieldList(int n) {
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * 13);
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "%sCampo_%06d", i > 0 ? "," : "", i);
        text += name;
    }
    return clsString(text.c_str());
}

clsString Letters(int n) {
    return clsString(std::string(static_cast<std::size_t>(n), 'T').c_str());
}

void Define(clsTableInfo& def, const char* table, const clsString& fields,
            const clsString& letters) {
    def.Set(nullptr, {.name = table, .fields = fields.c_str(), .letters = letters.c_str()});
}

// --- The engine alone ------------------------------------------------------------------

// Seconds of one SqlSetTableInfo of n fields as the server serves it: the
// definition built from its texts, then set on the table; -1 when a request
// fails.
double EngineSetTableInfoSeconds(int n) {
    clsArchivio archive;
    testsupport::AddTable(archive, "T", "a", "T");
    const clsString fields = FieldList(n);
    const clsString letters = Letters(n);
    bool set = true;
    const double seconds = benchsupport::SecondsPerCall(
        [&] {
            clsTableInfo def;
            Define(def, "T", fields, letters);
            return set = archive.SqlSetTableInfo(-1, def) && set;
        },
        0.3, 64);
    return set ? seconds : -1;
}

// Seconds of one SqlSetPrefix on a query of the n fields of a table; the
// prefix replaces the qualifier, so every call leaves the same names; -1
// when a request fails.
double EngineSetPrefixSeconds(int n, const clsString& prefix, double* madePerByte = nullptr) {
    clsArchivio archive;
    testsupport::AddTable(archive, "T", FieldList(n).c_str(), Letters(n).c_str());
    const int handle = archive.SqlQuery("select * from T", zorvan::QueryRows::All);
    bool set = handle >= 0;
    const double seconds = benchsupport::SecondsPerCall(
        [&] { return set = archive.SqlSetPrefix(handle, prefix, false) == 1 && set; }, 0.3,
        1 << 12);
    if (madePerByte) {
        clsTableInfo def;
        archive.SqlGetTableInfo(handle, def);
        *madePerByte = static_cast<double>(def.GetFieldsText().Length()) / prefix.Length();
    }
    archive.SqlClose(handle);
    return set ? seconds : -1;
}

// A prefix of n bytes ending in a point: the qualifier it puts in front of
// each name is the one it replaces at the next call.
clsString LongPrefix(int n) {
    return clsString((std::string(static_cast<std::size_t>(n - 1), 'x') + ".").c_str());
}

void BM_TableinfoEngineSetTableInfoGrowth(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small = EngineSetTableInfoSeconds(kFields);
        large = EngineSetTableInfoSeconds(kFields * 4);
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0, "a definition was not set"))
        return;
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
    state.counters["n"] = kFields;
}

void BM_TableinfoEngineSetPrefixGrowth(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small = EngineSetPrefixSeconds(kFields, "Clienti.");
        large = EngineSetPrefixSeconds(kFields * 4, "Clienti.");
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0, "a prefix was not set")) return;
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
    state.counters["n"] = kFields;
}

// The prefix at P and 4P bytes on the same query; made_per_byte is the bytes
// of the field names the 4P request leaves per byte of its prefix.
void BM_TableinfoEngineLongPrefix(benchmark::State& state) {
    double small = 0, large = 0, made = 0;
    for (auto _ : state) {
        small = EngineSetPrefixSeconds(kPrefixFields, LongPrefix(kLongPrefix));
        large = EngineSetPrefixSeconds(kPrefixFields, LongPrefix(kLongPrefix * 4), &made);
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0, "a prefix was not set")) return;
    benchsupport::SetGrowthCounters(state, "ms_P", small, "ms_4P", large);
    state.counters["P"] = kLongPrefix;
    state.counters["made_per_byte"] = made;
}

BENCHMARK(BM_TableinfoEngineSetTableInfoGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableinfoEngineSetPrefixGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableinfoEngineLongPrefix)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- Through the server ----------------------------------------------------------------

// A served archive with the table T, and two logged-in clients.
struct Served {
    Served() {
        const std::string folder = benchsupport::ScratchFolder();
        const std::string path = folder + "/tableinfo.qvx";
        {
            clsArchivio engine;
            testsupport::AddTable(engine, "T", "a", "T");
            engine.SaveAs(clsString(path.c_str()), 0, quilbase::GetArchiveSettings().defaultKey, {},
                          "");
        }
        const clsString address = benchsupport::ServeOnLoopback(archive, server, folder, path);
        client.ImpostaClient(&tcp, address, benchsupport::kBenchUser, benchsupport::kBenchPassword);
        other.ImpostaClient(&otherTcp, address, benchsupport::kBenchUser,
                            benchsupport::kBenchPassword);
    }
    ~Served() {
        client.SetQuilTcpClient(nullptr);
        other.SetQuilTcpClient(nullptr);
        server.SetConnected(false);
    }

    TZorvanArchive archive{nullptr};
    TZorvanServer server{nullptr};
    TQuilTcpClient tcp{nullptr};
    TZorvanClient client{nullptr};
    TQuilTcpClient otherTcp{nullptr};
    TZorvanClient other{nullptr};
};

Served& TheServed() {
    static Served served;
    return served;
}

// Seconds of one request through the server; -1 when a request fails.
double RemoteSetTableInfoSeconds(int n) {
    Served& s = TheServed();
    clsTableInfo def;
    Define(def, "T", FieldList(n), Letters(n));
    bool set = true;
    const double seconds = benchsupport::SecondsPerCall(
        [&] { return set = s.client.SqlSetTableInfo(-1, def) && set; }, 0.3, 64);
    return set ? seconds : -1;
}

double RemoteSetPrefixSeconds(int n) {
    Served& s = TheServed();
    clsTableInfo def;
    Define(def, "T", FieldList(n), Letters(n));
    bool set = s.client.SqlSetTableInfo(-1, def);
    const int handle = s.client.SqlQuery("select * from T", clsString());
    set = set && handle >= 0;
    const double seconds = benchsupport::SecondsPerCall(
        [&] { return set = s.client.SqlSetPrefix(handle, "Clienti.", false) && set; }, 0.3,
        1 << 12);
    s.client.SqlClose(handle);
    return set ? seconds : -1;
}

// Milliseconds the other client's cheap read (a table's id) waits while the
// first client sets a definition of n fields, and the milliseconds of that
// request; false when either fails. The read goes once the server has
// counted the request, which it does under the archive lock.
bool OtherClientWait(int n, double& waitMs, double& requestMs) {
    using Clock = std::chrono::steady_clock;
    Served& s = TheServed();
    clsTableInfo def;
    Define(def, "T", FieldList(n), Letters(n));
    const std::int64_t before = s.server.PacketsRead();
    bool set = false;
    std::thread first([&] {
        const auto t0 = Clock::now();
        set = s.client.SqlSetTableInfo(-1, def);
        requestMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    });
    while (s.server.PacketsRead() == before)
        std::this_thread::yield();
    const auto t0 = Clock::now();
    const bool read = s.other.GetTableId("T") > 0;
    waitMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    first.join();
    return set && read;
}

void BM_TableinfoRemoteSetTableInfoGrowth(benchmark::State& state) {
    double small = 0, large = 0, waitMs = 0, requestMs = 0;
    bool waited = false;
    for (auto _ : state) {
        small = RemoteSetTableInfoSeconds(kFields);
        large = RemoteSetTableInfoSeconds(kFields * 4);
        waited = OtherClientWait(kFields * 4, waitMs, requestMs);
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0 && waited,
                                 "a request through the server failed"))
        return;
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
    state.counters["n"] = kFields;
    state.counters["other_wait_ms"] = waitMs;
    state.counters["request_ms"] = requestMs;
}

void BM_TableinfoRemoteSetPrefixGrowth(benchmark::State& state) {
    double small = 0, large = 0;
    for (auto _ : state) {
        small = RemoteSetPrefixSeconds(kFields);
        large = RemoteSetPrefixSeconds(kFields * 4);
    }
    if (!benchsupport::Succeeded(state, small >= 0 && large >= 0,
                                 "a request through the server failed"))
        return;
    benchsupport::SetGrowthCounters(state, "ms_n", small, "ms_4n", large);
    state.counters["n"] = kFields;
}

BENCHMARK(BM_TableinfoRemoteSetTableInfoGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableinfoRemoteSetPrefixGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
