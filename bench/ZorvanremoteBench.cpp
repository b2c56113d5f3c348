// Remote archive operations: the same calls on a TZorvanClient served by a
// TZorvanServer of this process over 127.0.0.1, and on a TZorvanClient in
// local mode over a twin archive: a table's id (the cheapest read),
// QueryInt, an insert (SqlExecute) and SqlGetRecords of 10^4 rows of 10
// fields; and a fresh client's QueryInt of one row by a where beside a raw
// echo. Run each case first in a process of its own
// (--benchmark_filter=BM_RemoteCheapRead): the later cases of one process
// meet a heap the earlier ones shaped. Each side makes a fixed number of
// calls, each timed alone; the counters are operations per second, the
// median (p50) and 99th percentile (p99) of one call in microseconds, and the
// ratios remote over local of the median and of the throughput. One case
// reads a cheap remote call against the floor under it: a raw echo of 100
// bytes over the loopback, measured in the same run. A call that fails on
// either side stops its case with an error: a refused call is quick.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "bench/Loopback.h"
#include "bench/Servedarchive.h"
#include "bench/Timing.h"
#include "bench/Verdict.h"
#include "components/data/Zorvanarchive.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"
#include "remote/Quiltcpclient.h"
#include "remote/Zorvanclient.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using quilbase::clsString;

constexpr int kRows = 10000;
constexpr int kFields = 10;
constexpr const char* kAllFields = "T0,T1,T2,T3,T4,N0,N1,N2,N3,N4";

// An archive file with the table Righe: five text and five integer fields.
void WriteArchive(const std::string& path) {
    zorvan::clsArchivio engine;
    zorvan::clsRowSet* table =
        testsupport::AddTable(engine, "Righe", "T0,T1,T2,T3,T4,N0,N1,N2,N3,N4", "TTTTTLLLLL");
    zorvan::clsRowSet* few = testsupport::AddTable(engine, "Poche", "Nome,Numero", "TL");
    for (int r = 0; r < 10 && few; ++r)
        testsupport::AddValues(*few, {"riga", std::to_string(r).c_str()});
    for (int r = 0; r < kRows && table; ++r) {
        const int row = table->NewRow(false);
        for (int f = 0; f < kFields; ++f) {
            const std::string text =
                f < 5 ? "text " + std::to_string(r * 7 + f) : std::to_string(r + f);
            table->SetTextField(f, text.c_str(), row, 0);
        }
    }
    engine.SaveAs(clsString(path.c_str()), 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
}

// The two sides of a case, in folder: a server of this process on the
// archive file that write makes, with a fresh client of it, and a client in
// local mode over a twin file that write makes too.
struct Sides {
    Sides(const std::string& folder, void (*write)(const std::string& path)) {
        std::filesystem::create_directories(folder);
        write(folder + "/served.qvx");
        write(folder + "/local.qvx");
        const clsString address =
            benchsupport::ServeOnLoopback(served, server, folder, folder + "/served.qvx");
        remote.ImpostaClient(&tcp, address, benchsupport::kBenchUser, benchsupport::kBenchPassword);
        local.BlobFolder = clsString(folder.c_str());
        local.SetArchive(clsString((folder + "/local.qvx").c_str()));
        local.SetConnected(true);
    }
    ~Sides() {
        remote.SetQuilTcpClient(nullptr);
        server.SetConnected(false);
    }

    TZorvanArchive served{nullptr};
    TZorvanServer server{nullptr};
    TQuilTcpClient tcp{nullptr};
    TZorvanClient remote{nullptr};
    TZorvanClient local{nullptr};
};

// The sides over WriteArchive's file, the local one logged in as the remote
// one is, shared by the cases of one process.
Sides& TheSides() {
    struct LoggedIn : Sides {
        LoggedIn() : Sides(benchsupport::ScratchFolder(), WriteArchive) {
            local.Login(benchsupport::kBenchUser, benchsupport::kBenchUser,
                        benchsupport::kBenchPassword);
        }
    };
    static LoggedIn sides;
    return sides;
}

struct Figures {
    double opsPerSecond, p50Us, p99Us;
};

Figures Measure(int calls, const std::function<void()>& call) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(calls));
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        const auto t0 = Clock::now();
        call();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) { return us[static_cast<std::size_t>(q * (us.size() - 1))]; };
    return {calls / seconds, at(0.50), at(0.99)};
}

// The middle of a case's figures (the upper one of an even count).
double Median(std::vector<double>& figures) {
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

void Report(benchmark::State& state, const Figures& remote, const Figures& local) {
    state.counters["remote_ops_s"] = remote.opsPerSecond;
    state.counters["local_ops_s"] = local.opsPerSecond;
    state.counters["remote_p50_us"] = remote.p50Us;
    state.counters["remote_p99_us"] = remote.p99Us;
    state.counters["local_p50_us"] = local.p50Us;
    state.counters["local_p99_us"] = local.p99Us;
    state.counters["ratio_p50"] = local.p50Us > 0 ? remote.p50Us / local.p50Us : 0;
    state.counters["ratio_ops"] =
        remote.opsPerSecond > 0 ? local.opsPerSecond / remote.opsPerSecond : 0;
}

// One benchmark: the call on each side, `calls` times; the call answers
// whether it got what it asked for.
void RunBoth(benchmark::State& state, int calls,
             const std::function<bool(TZorvanArchive&, int)>& call) {
    Sides& sides = TheSides();
    Figures remote{}, local{};
    bool remoteDone = true, localDone = true;
    for (auto _ : state) {
        int i = 0;
        remote = Measure(calls, [&] { remoteDone = call(sides.remote, i++) && remoteDone; });
        i = 0;
        local = Measure(calls, [&] { localDone = call(sides.local, i++) && localDone; });
    }
    if (!benchsupport::Succeeded(state, remoteDone, "a remote call failed") ||
        !benchsupport::Succeeded(state, localDone, "a local call failed"))
        return;
    Report(state, remote, local);
}

void BM_RemoteQueryInt(benchmark::State& state) {
    RunBoth(state, 2000, [](TZorvanArchive& a, int) {
        return a.QueryInt("select N0 from Righe where N0=5", -1) == 5;
    });
    state.counters["answer"] = TheSides().remote.QueryInt("select N0 from Righe where N0=5", -1);
}
BENCHMARK(BM_RemoteQueryInt)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cheapest call (a table's id by its name) and QueryInt on a table of
// ten rows beside a raw echo of 100 bytes over the loopback, the three
// measured in turns of 1000 calls so that all meet the machine in the same
// state; ratio_cheap is the cheap call's median over the echo's, ratio_floor
// QueryInt's, ratio_floor_with_zlib the same over the echo plus what packing
// and unpacking the call's two frames costs alone.
void BM_RemoteCallBesideEcho(benchmark::State& state) {
    Sides& sides = TheSides();
    benchsupport::RawEcho echo;
    const std::string bytes(100, 'e');
    const int tableId = sides.local.GetTableId("Righe");
    std::vector<double> cheap, call, raw;
    bool answered = true, echoed = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 10; ++turn) {
            const Figures k = Measure(1000, [&] {
                answered = sides.remote.GetTableId("Righe") == tableId && answered;
            });
            const Figures c = Measure(1000, [&] {
                answered =
                    sides.remote.QueryInt("select Numero from Poche where Numero=5", -1) == 5 &&
                    answered;
            });
            const Figures r =
                Measure(1000, [&] { echoed = echo.RoundTrip(bytes) == bytes.size() && echoed; });
            cheap.push_back(k.p50Us);
            call.push_back(c.p50Us);
            raw.push_back(r.p50Us);
        }
    }
    if (!benchsupport::Succeeded(state, answered && echoed && tableId > 0,
                                 "a call or an echo failed"))
        return;
    const double cheapUs = Median(cheap);
    const double callUs = Median(call);
    const double rawUs = Median(raw);
    state.counters["cheap_p50_us"] = cheapUs;
    state.counters["call_p50_us"] = callUs;
    state.counters["raw_echo_p50_us"] = rawUs;
    state.counters["ratio_cheap"] = rawUs > 0 ? cheapUs / rawUs : 0;
    state.counters["ratio_floor"] = rawUs > 0 ? callUs / rawUs : 0;
    // What the wire itself asks on top of the echo: each frame is a zlib
    // block (stored for a short packet, level 9 for a longer one), so a call
    // packs and unpacks its request and its reply (kept compressors, as the
    // sockets keep theirs).
    qsockets::clsTcpPacket request;
    request.Reset();
    request.Pack_int(ZorvanRemoteCommand(92));
    request.Pack_string("select Numero from Poche where Numero=5");
    request.Pack_int(-1);
    request.Pack_bool(false);
    qsockets::clsTcpPacket reply;
    reply.Reset();
    reply.Pack_int(qsockets::kRemoteOk);
    reply.Pack_int(5);
    quilbase::clsCompressLZ packer(9);
    quilbase::clsCompressLZ unpacker(9);
    // The bytes both frames unpack to, or fewer when one fails.
    const auto packAndUnpack = [&] {
        std::int32_t total = 0;
        for (const qsockets::clsTcpPacket* packet : {&request, &reply})
            if (qsockets::PackFrameBlock(packer, packet->c_str(), packet->Length()) &&
                unpacker.Unpack(packer.Result(), packer.ResultLength()))
                total += unpacker.ResultLength();
        return total;
    };
    if (!benchsupport::Succeeded(state, packAndUnpack() == request.Length() + reply.Length(),
                                 "the frames did not pack and unpack"))
        return;
    const double zlibUs = 1e6 * benchsupport::SecondsPerCall(packAndUnpack);
    state.counters["frames_zlib_us"] = zlibUs;
    state.counters["ratio_floor_with_zlib"] = rawUs > 0 ? callUs / (rawUs + zlibUs) : 0;
    state.counters["answer"] = sides.remote.QueryInt("select Numero from Poche where Numero=5", -1);
}
BENCHMARK(BM_RemoteCallBesideEcho)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The cheap read by a where ---------------------------------------------------------------

constexpr int kWhereRows = 2000;
constexpr int kWhereRow = 5;
constexpr const char* kWhereRead = "select N0 from Righe where T0='t5'";

// N0 of the row whose T0 is "t<r>": no two rows share it, so a read of
// another row answers another number.
int WhereValue(int r) {
    return 100000 + 7 * r;
}

// An archive file with the table Righe of kWhereRows rows: T0 "t<r>", N0
// WhereValue(r), and eight more fields as the big Righe has them.
void WriteWhereArchive(const std::string& path) {
    zorvan::clsArchivio engine;
    zorvan::clsRowSet* table =
        testsupport::AddTable(engine, "Righe", "T0,T1,T2,T3,T4,N0,N1,N2,N3,N4", "TTTTTLLLLL");
    for (int r = 0; r < kWhereRows && table; ++r) {
        const int row = table->NewRow(false);
        for (int f = 0; f < kFields; ++f) {
            std::string text = f == 0 ? "t" : f < 5 ? "text " : "";
            text += std::to_string(f == 0 ? r : f == 5 ? WhereValue(r) : f < 5 ? r * 7 + f : r + f);
            table->SetTextField(f, text.c_str(), row, 0);
        }
    }
    engine.SaveAs(clsString(path.c_str()), 0, quilbase::GetArchiveSettings().defaultKey, {}, "");
}

// The cheap read a client makes most: one row's value found by a where
// (QueryInt of N0 where T0='t5', over 2,000 rows) by a fresh client, beside
// a raw echo of 100 bytes over the loopback, the two measured in turns of
// 1000 calls so that both meet the machine in the same state. ratio_echo is
// the read's median over the echo's; local_p50_us is the same read in this
// process. The processor time of one call, on the calling thread and on the
// process's others (the server's connection, the echo's thread), says where
// a call's time goes beyond the echo's. Every read must answer row t5's N0:
// another row's value, or the default of a read that failed, stops the case
// with an error.
//
// The read and the echo are placed alike (Placement), as the argument says
// and the label repeats: /1 puts client, server and echo on one core, where
// the figure is the work of both ends and no wake-up across processors
// decides it; /2 puts the client on one core and the server and the echo
// on another. The cores are the first one or two the process may use (run
// it under taskset -c A,B to choose them); with fewer, /2 is skipped.
void BM_RemoteReadByWhereBesideEcho(benchmark::State& state) {
    const benchsupport::Placement placement(static_cast<int>(state.range(0)));
    if (!placement.Possible()) {
        benchsupport::SkipComparison(state, "two cores asked for, the process may use one");
        for (auto _ : state) {
        }
        return;
    }
    if (!benchsupport::Succeeded(state, placement.Serving(), "the server's core was refused"))
        return;
    // A fresh client of a server of its own on that archive, and the same
    // archive in this process; the server's threads and the echo's are
    // made on the serving core.
    Sides sides(benchsupport::ScratchFolder() + "/where", WriteWhereArchive);
    benchsupport::RawEcho echo;
    if (!benchsupport::Succeeded(state, placement.Calling(), "the client's core was refused"))
        return;
    state.SetLabel(placement.Text());
    const std::string bytes(100, 'e');
    const int expected = WhereValue(kWhereRow);
    std::vector<double> read, raw;
    // Processor seconds of the turns: the calling thread's, then the rest
    // of the process's.
    double readOwn = 0, readOthers = 0, echoOwn = 0, echoOthers = 0;
    const auto timed = [](double& own, double& others, const std::function<void()>& turn) {
        const double thread0 = benchsupport::ThreadCpuSeconds();
        const double process0 = benchsupport::ProcessCpuSeconds();
        turn();
        const double thread = benchsupport::ThreadCpuSeconds() - thread0;
        own += thread;
        others += benchsupport::ProcessCpuSeconds() - process0 - thread;
    };
    bool rightRow = sides.remote.GetConnected(), echoed = true;
    Figures local{};
    constexpr int kTurns = 10, kCalls = 1000;
    const auto readOnce = [&] {
        rightRow = sides.remote.QueryInt(kWhereRead, -1) == expected && rightRow;
    };
    const auto echoOnce = [&] { echoed = echo.RoundTrip(bytes) == bytes.size() && echoed; };
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns && rightRow; ++turn) {
            timed(readOwn, readOthers, [&] { read.push_back(Measure(kCalls, readOnce).p50Us); });
            timed(echoOwn, echoOthers, [&] { raw.push_back(Measure(kCalls, echoOnce).p50Us); });
        }
        local = Measure(kCalls, [&] {
            rightRow = sides.local.QueryInt(kWhereRead, -1) == expected && rightRow;
        });
    }
    if (!benchsupport::Succeeded(state, rightRow, "a read answered another row than t5's") ||
        !benchsupport::Succeeded(state, echoed, "an echo failed"))
        return;
    const double readUs = Median(read);
    const double rawUs = Median(raw);
    const double perCall = 1e6 / (kTurns * kCalls);
    state.counters["read_p50_us"] = readUs;
    state.counters["raw_echo_p50_us"] = rawUs;
    state.counters["local_p50_us"] = local.p50Us;
    state.counters["ratio_echo"] = rawUs > 0 ? readUs / rawUs : 0;
    state.counters["read_client_cpu_us"] = readOwn * perCall;
    state.counters["read_server_cpu_us"] = readOthers * perCall;
    state.counters["echo_client_cpu_us"] = echoOwn * perCall;
    state.counters["echo_server_cpu_us"] = echoOthers * perCall;
}
BENCHMARK(BM_RemoteReadByWhereBesideEcho)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The cheapest read there is: a table's id by its name, one lookup on the
// server. Its remote figures are those of a round trip.
void BM_RemoteCheapRead(benchmark::State& state) {
    RunBoth(state, 5000, [](TZorvanArchive& a, int) { return a.GetTableId("Righe") > 0; });
    state.counters["answer"] = TheSides().remote.GetTableId("Righe");
}
BENCHMARK(BM_RemoteCheapRead)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RemoteSqlGetRecords(benchmark::State& state) {
    RunBoth(state, 20, [](TZorvanArchive& a, int) {
        const int handle = a.SqlQuery("select * from Righe", clsString());
        qsockets::clsRecordList records(true);
        a.SqlGetRecords(handle, kAllFields, records);
        const bool got = records.Count() >= kRows;
        a.SqlClose(handle);
        return got;
    });
    // What one call brings, so the figures can be read against it.
    TZorvanArchive& remote = TheSides().remote;
    const int handle = remote.SqlQuery("select * from Righe", clsString());
    qsockets::clsRecordList records(true);
    remote.SqlGetRecords(handle, kAllFields, records);
    remote.SqlClose(handle);
    state.counters["rows"] = records.Count();
    state.counters["fields"] =
        records.Count() > 0 && records.GetValue(0) ? records.GetValue(0)->Count() : 0;
}
BENCHMARK(BM_RemoteSqlGetRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RemoteInsert(benchmark::State& state) {
    RunBoth(state, 2000, [](TZorvanArchive& a, int i) {
        const std::string sql = "insert into Righe (T0,N0) values('new " + std::to_string(i) +
                                "'," + std::to_string(i) + ")";
        return a.SqlExecute(clsString(sql.c_str())) == 1;
    });
}
BENCHMARK(BM_RemoteInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
