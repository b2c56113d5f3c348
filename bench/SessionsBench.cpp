// Sessions of the remote archive's server opened and closed many times: each
// cycle logs a client in on a connection of its own and closes it, against a
// server of this process over 127.0.0.1. The counters are the process's
// resident size before and after the cycles, what they kept (KiB; the goal is
// at most 200 KiB for 10,000 cycles), what the heap kept handed out, and the
// cycles per second. Both counts are taken after the heap gave back what is
// free. The first 10,000 cycles only warm up: the allocator's arenas and the
// threads' cached stacks grow to their plateau then (40,000 cycles kept what
// 10,000 did), and a count taken from a cold start would show that plateau,
// not what a cycle keeps. A heap that kept more than the goal stops the case
// with an error: that is a cycle that keeps something. The test of
// the server's peers holds a bound per cycle over a few hundred cycles
// (tests/remote/ZorvanserverPeersTest.cpp); this holds the long run. A cycle
// whose login fails, or sessions left open at the end, stop the case with an
// error.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Servedarchive.h"
#include "bench/Timing.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Quiltcpclient.h"
#include "remote/Serverthread.h"
#include "remote/Zorvanclient.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

using quilbase::clsString;

constexpr int kCycles = 10000;
constexpr int kWarmCycles = 10000;
constexpr long long kKeptGoalBytes = 200 * 1024;

// The process's resident size in bytes (/proc/self/statm); 0 when unread.
long long ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long long pages = 0;
    long long resident = 0;
    const int read = std::fscanf(statm, "%lld %lld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) : 0;
}

// Bytes the general heap has handed out and not had back, over all arenas.
long long HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

void BM_RemoteSessionCycles(benchmark::State& state) {
    const std::string folder = benchsupport::ScratchFolder();
    const std::string path = folder + "/sessions.qvx";
    {
        zorvan::clsArchivio engine;
        zorvan::clsRowSet* table = testsupport::AddTable(engine, "Clienti", "Nome,Eta", "TL");
        if (table) testsupport::AddValues(*table, {"Anna", "30"});
        engine.SaveAs(clsString(path.c_str()), 0, quilbase::GetArchiveSettings().defaultKey, {},
                      "");
    }
    TZorvanArchive served(nullptr);
    TZorvanServer server(nullptr);
    const clsString address = benchsupport::ServeOnLoopback(served, server, folder, path);

    int failed = 0;
    const auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            TQuilTcpClient tcp(nullptr);
            TZorvanClient client(nullptr);
            bool in = false;
            try {
                in = client.ImpostaClient(&tcp, address, benchsupport::kBenchUser,
                                          benchsupport::kBenchPassword);
            } catch (...) {
                in = false;
            }
            if (!in) ++failed;
            client.SetQuilTcpClient(nullptr);
            tcp.SetConnected(false);
            // The server ends a session as its connection ends: a few are let
            // pile up, never more than the places.
            if (i % 64 == 63) server.GetServerThread()->WaitForConnections(0);
        }
        server.GetServerThread()->WaitForConnections(0);
    };
    cycles(kWarmCycles);
    const int sessions = served.GetEngine()->GetUserCount();
    long long before = 0;
    long long after = 0;
    long long heapBefore = 0;
    long long heapAfter = 0;
    for (auto _ : state) {
        // The freed memory the program keeps for its next queries is given
        // back before each count: what stays is what the cycles hold.
        ::malloc_trim(0);
        heapBefore = HeapInUse();
        before = ResidentBytes();
        cycles(kCycles);
        ::malloc_trim(0);
        after = ResidentBytes();
        heapAfter = HeapInUse();
    }
    const int left = served.GetEngine()->GetUserCount() - sessions;
    server.SetConnected(false);
    if (failed != 0) {
        state.SkipWithError((std::to_string(failed) + " logins failed").c_str());
        return;
    }
    if (left != 0 || before == 0) {
        state.SkipWithError(before == 0 ? "no resident size read"
                                        : (std::to_string(left) + " sessions left").c_str());
        return;
    }
    if (heapAfter - heapBefore > kKeptGoalBytes) {
        state.SkipWithError(("the heap kept " + std::to_string(heapAfter - heapBefore) +
                             " bytes over the cycles")
                                .c_str());
        return;
    }
    state.counters["rss_before_mib"] = static_cast<double>(before) / (1 << 20);
    state.counters["rss_after_mib"] = static_cast<double>(after) / (1 << 20);
    state.counters["kept_kib"] = static_cast<double>(after - before) / 1024;
    state.counters["heap_kept_kib"] = static_cast<double>(heapAfter - heapBefore) / 1024;
    state.counters["cycles_per_s"] =
        benchmark::Counter(static_cast<double>(kCycles) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RemoteSessionCycles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
