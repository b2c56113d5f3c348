// Whole-archive load and save of synthetic archives of about 1, 10 and 100 MB
// (50 tables of mixed column types, keyed with the default key), in MB/s
// through bytes_per_second, beside plain reads and writes of the same number
// of bytes (the plain write is synced as the save is). A changes-only save
// after touching 1 % of the rows of a loaded archive shows what the
// incremental form costs. The fresh-process case loads in a process of its
// own (bench/tools/Archiveload.cpp): its first load beside its second, and
// its peak resident memory beside the file's size.
//
// The paired cases time each side in turn in every iteration, so a machine
// busy with other work slows both alike; their counters are the ratio of the
// two speeds (above 1: the archive is the faster):
//
//   case                         counter          anchor
//   BM_ArchiveLoadVsRead         speed_vs_read    reading the file's bytes, both
//                                load_MBps, read_MBps  warm: each ran once before
//                                speed_vs_read_cpu  the same in processor seconds
//   BM_ArchiveLoadCompactVsRead  the same, for tables whose rows keep their
//                                values compact (no array column: the
//                                program's own tables are so)
//   BM_ArchiveSaveVsWrite        speed_vs_write   writing as many bytes + fsync
//                                (*_cpu_ms: processor time, *_user_ms: its
//                                part in the program itself, *_queue_ms: the
//                                wait for a processor)
//   BM_ArchiveLoadFreshProcess   first_vs_warm    the second load, same process
//                                first_vs_warm_cpu  the same in processor seconds
//                                (first_cpu_ms, warm_cpu_ms beside first_ms, warm_ms)
//                                touch_cpu_ms     first touch of the memory the load
//                                                 added, in a process of its own
//                                first_less_touch_vs_warm_cpu  what is left of the
//                                                 first load beside the warm one
//                                                 (absent when the touch took as
//                                                 long as the load: no figure)
//                                peak_vs_file     the file's size
//                                peak_vs_base     another build's peak, when
//                                                 NIMBRA_ARCHIVELOAD_BASELINE
//                                                 names its loading program
//
// Run them alone, as medians of three, pinned to one core:
//   taskset -c 3 build/bench/bench/nimbra_archive_bench
//       --benchmark_filter='Vs|Fresh' --benchmark_repetitions=3
//       --benchmark_report_aggregates_only=true
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "bench/Tablecount.h"
#include "bench/Tablefile.h"
#include "bench/Timing.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

constexpr int kTables = 50;
// Bytes a row of the mixed table takes in the file, roughly.
constexpr int kRowBytes = 110;

// The tables' rows: mixed, with an array column, whose rows keep their
// values in cells; or compact, the array's two values in two integer
// columns of their own.
enum class Rows { kMixed, kCompact };

std::string PathFor(int megabytes, const char* what, Rows rows = Rows::kMixed) {
    return benchsupport::ScratchFolder() + "/" + what + std::to_string(megabytes) +
           (rows == Rows::kCompact ? "c" : "") + ".qvx";
}

int Key() {
    return quilbase::GetArchiveSettings().defaultKey;
}

clsArchivio::clsLoadArchive LoadOptions() {
    clsArchivio::clsLoadArchive options;
    options.archiveKey = Key();
    return options;
}

// The names of the archive's tables.
const std::vector<clsString>& TableNames() {
    static const std::vector<clsString> names = [] {
        std::vector<clsString> made;
        for (int t = 0; t < kTables; ++t)
            made.push_back(clsString("Tabella") + clsString().SetInt(t));
        return made;
    }();
    return names;
}

void FillArchive(clsArchivio& archive, int megabytes, Rows rows) {
    const bool compact = rows == Rows::kCompact;
    const char* const fields =
        compact ? "id,Codice,Nome,Importo,Prezzo,Giorno,Attivo,Grande,Valori,Secondo"
                : "id,Codice,Nome,Importo,Prezzo,Giorno,Attivo,Grande,Valori";
    const char* const letters = compact ? "LTTFCDBULL" : "LTTFCDBUl";
    const int rowsPerTable = megabytes * 1024 * 1024 / kRowBytes / kTables;
    const quilbase::clsDateTime day(clsString("15/06/2024 08:00:00"));
    unsigned seed = 4321;
    for (int t = 0; t < kTables; ++t) {
        const clsString& name = TableNames()[static_cast<std::size_t>(t)];
        auto* table = new clsRowSet(&archive, clsRowSet::kKindTable);
        zorvan::clsTableInfo def;
        def.Set(nullptr, {.name = name.c_str(),
                          .fields = fields,
                          .letters = letters,
                          .folder = 1,
                          .autoIncColumn = 0});
        table->SetTableInfo(def);
        for (int r = 0; r < rowsPerTable; ++r) {
            seed = seed * 1103515245u + 12345u;
            const int at = table->NewRow(false);
            table->SetIntField(0, r + 1, at);
            table->SetTextField(
                1, clsString("C") + clsString().SetInt(static_cast<int>(seed >> 12)), at);
            table->SetTextField(2, "un nome di media lunghezza", at);
            table->SetDoubleField(3, (seed >> 8) * 0.01, at);
            table->SetTextField(4, "12,50", at);
            table->SetDateField(5, day, at);
            table->SetTextField(6, (seed & 1) ? "1" : "0", at);
            table->SetU64Field(7, 1234567890123ull + seed, at);
            if (compact) {
                table->SetIntField(8, static_cast<int>(seed & 0xFFFF), at);
                table->SetIntField(9, r, at);
            } else {
                table->SetIntField(8, static_cast<int>(seed & 0xFFFF), at, 0);
                table->SetIntField(8, r, at, 1);
            }
        }
        archive.AddNamedRowSet(name, table);
    }
}

// One built archive per size, saved once; its file goes with it.
struct Synthetic {
    Synthetic() = default;
    Synthetic(const Synthetic&) = delete;
    Synthetic& operator=(const Synthetic&) = delete;
    ~Synthetic() {
        if (path.empty()) return;
        std::remove(path.c_str());
    }
    std::unique_ptr<clsArchivio> archive;
    std::string path;
    std::int64_t bytes = 0;
    // The tables and rows a load of the file holds, counted on a load made
    // once outside every timing.
    benchsupport::TableCount loaded;
};

Synthetic& Archive(int megabytes, Rows rows = Rows::kMixed) {
    static std::map<std::pair<int, Rows>, Synthetic> built;
    Synthetic& entry = built[{megabytes, rows}];
    if (!entry.archive) {
        entry.archive = std::make_unique<clsArchivio>();
        FillArchive(*entry.archive, megabytes, rows);
        entry.path = PathFor(megabytes, "source", rows);
        entry.archive->SaveAs(clsString(entry.path.c_str()), 1, Key(), {}, "");
        struct stat st {};
        stat(entry.path.c_str(), &st);
        entry.bytes = st.st_size;
        clsArchivio back;
        if (back.LoadArchive(clsString(entry.path.c_str()), LoadOptions()) == clsArchivio::kLoadOk)
            entry.loaded = benchsupport::CountTables(back);
    }
    return entry;
}

// What a load of the archive's file left out: a table, a row or a cell the
// built archive holds (every row when whole, else each table's count and
// last row, as cheap as a check of every load must be); empty when nothing.
std::string NotLoaded(const clsArchivio& loaded, const Synthetic& source, bool whole) {
    return benchsupport::TablesDiffer(loaded, *source.archive, TableNames(), !whole);
}

// Whether the file at path loads back as the built archive, every row and
// cell; when not, the benchmark stops saying what differs. Once a size: a
// save that answered true but wrote less cannot pass for a fast one.
bool LoadsBackEqual(benchmark::State& state, const std::string& path, const Synthetic& source) {
    clsArchivio back;
    if (back.LoadArchive(clsString(path.c_str()), LoadOptions()) != clsArchivio::kLoadOk)
        return benchsupport::Succeeded(state, false, "the saved file does not load");
    const std::string wrong = NotLoaded(back, source, true);
    const std::string why = "the saved file does not load back equal: " + wrong;
    return benchsupport::Succeeded(state, wrong.empty(), why.c_str());
}

void BM_ArchiveSave(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    Synthetic& source = Archive(mb);
    const clsString target(PathFor(mb, "save").c_str());
    for (auto _ : state)
        if (!benchsupport::Succeeded(state, source.archive->SaveAs(target, 1, Key(), {}, ""),
                                     "the archive was not saved"))
            break;
    if (!state.error_occurred() && LoadsBackEqual(state, target.c_str(), source)) {
        state.SetBytesProcessed(source.bytes * state.iterations());
        state.counters["file_MB"] = static_cast<double>(source.bytes) / (1024.0 * 1024.0);
    }
    std::remove(target.c_str());
}
BENCHMARK(BM_ArchiveSave)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ArchiveLoad(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    Synthetic& source = Archive(mb);
    const clsArchivio::clsLoadArchive options = LoadOptions();
    bool first = true;
    for (auto _ : state) {
        clsArchivio archive;
        if (!benchsupport::Succeeded(state,
                                     archive.LoadArchive(clsString(source.path.c_str()), options) ==
                                         clsArchivio::kLoadOk,
                                     "the archive did not load"))
            break;
        // Every load read every table and row, the first every cell too.
        state.PauseTiming();
        const std::string wrong = NotLoaded(archive, source, first);
        first = false;
        state.ResumeTiming();
        if (!benchsupport::Succeeded(state, wrong.empty(), wrong.c_str())) break;
    }
    state.SetBytesProcessed(source.bytes * state.iterations());
}
BENCHMARK(BM_ArchiveLoad)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The variable naming another build of the loading program (its path), for
// the fresh-process case's before and after: base_peak_MB, base_peak_vs_file,
// peak_vs_base, warm_cpu_vs_base, first_cpu_vs_base.
constexpr const char* kBaselineVariable = "NIMBRA_ARCHIVELOAD_BASELINE";

// What the loading program answered over the runs: times summed, the
// highest peak and start.
struct LoadRun {
    double first = 0, warm = 0, firstCpu = 0, warmCpu = 0;
    long peak = 0, start = 0;

    // One run of command; false when it failed, answered something else, or
    // (a program that counts what it loaded) loaded other than expected.
    bool Run(const std::string& command, const benchsupport::TableCount& expected) {
        std::FILE* child = popen(command.c_str(), "r");
        double f = 0, w = 0, fc = 0, wc = 0;
        long kilobytes = 0, before = 0;
        long long rows = -1;
        int tables = -1;
        const bool read = child && std::fscanf(child, "%lf %lf %ld %ld %lf %lf", &f, &w, &kilobytes,
                                               &before, &fc, &wc) == 6;
        // An earlier build of the program, a baseline, does not count.
        const int counted = read ? std::fscanf(child, "%d %lld", &tables, &rows) : 0;
        const int status = child ? pclose(child) : -1;
        if (!read || status != 0) return false;
        if (counted == 2 && !(benchsupport::TableCount{tables, rows} == expected)) return false;
        first += f;
        warm += w;
        firstCpu += fc;
        warmCpu += wc;
        peak = std::max(peak, kilobytes);
        start = std::max(start, before);
        return true;
    }
};

// The first load of a fresh process pays for every new page of its heap; the
// second, in the same process, finds them. Each iteration is one process.
void BM_ArchiveLoadFreshProcess(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const Synthetic& source = Archive(mb);
    const std::string command =
        std::string(NIMBRA_ARCHIVELOAD_TOOL) + " '" + source.path + "' " + std::to_string(Key());
    // The file is in the page cache before the first process starts, so
    // every process reads it warm and only its heap is new.
    if (benchsupport::ReadWholeFile(source.path) != source.bytes) {
        state.SkipWithError("the archive could not be read");
        return;
    }
    // Another build of the loading program, named by kBaselineVariable, loads
    // the same file in turn with this one, for a before and after in one run.
    const char* baseline = std::getenv(kBaselineVariable);
    const std::string baseCommand =
        baseline && *baseline ? std::string(baseline) + " '" + source.path + "' " +
                                    std::to_string(Key())
                              : std::string();
    if (!benchsupport::Succeeded(state, source.loaded.tables >= kTables,
                                 "the archive does not load here"))
        return;
    LoadRun self, base;
    for (auto _ : state) {
        if (!self.Run(command, source.loaded) ||
            (!baseCommand.empty() && !base.Run(baseCommand, source.loaded))) {
            state.SkipWithError("the loading process failed or left tables or rows behind");
            return;
        }
    }
    const double first = self.first, warm = self.warm, firstCpu = self.firstCpu,
                 warmCpu = self.warmCpu;
    const long peak = self.peak, start = self.start;
    const double runs = static_cast<double>(state.iterations());
    const double fileMb = static_cast<double>(source.bytes) / (1024.0 * 1024.0);
    // The floor under the first load: the first touch of as much new memory
    // as the load added to the process, in a process of its own.
    const long grown = std::max(1L, (peak - start) / 1024);
    double touchCpu = 0, againCpu = 0;
    int ignored = 0;
    std::FILE* toucher = popen(
        (std::string(NIMBRA_ARCHIVELOAD_TOOL) + " --touch " + std::to_string(grown)).c_str(), "r");
    const bool touched =
        toucher && std::fscanf(toucher, "%lf %lf %d", &touchCpu, &againCpu, &ignored) == 3;
    if ((toucher ? pclose(toucher) : -1) != 0 || !touched) touchCpu = againCpu = 0;
    state.counters["touch_cpu_ms"] = touchCpu * 1e3;
    // Measured in another process afterwards, the touch can take as long
    // as the load or longer: then what is left of the first load is no
    // figure, and none is given (a 0 or a negative would read as one).
    const double firstLessTouch = firstCpu / runs - touchCpu;
    if (warmCpu > 0 && touched && firstLessTouch > 0)
        state.counters["first_less_touch_vs_warm_cpu"] = firstLessTouch / (warmCpu / runs);
    state.counters["first_ms"] = first / runs * 1e3;
    state.counters["warm_ms"] = warm / runs * 1e3;
    state.counters["first_vs_warm"] = warm > 0 ? first / warm : 0;
    state.counters["first_cpu_ms"] = firstCpu / runs * 1e3;
    state.counters["warm_cpu_ms"] = warmCpu / runs * 1e3;
    state.counters["first_vs_warm_cpu"] = warmCpu > 0 ? firstCpu / warmCpu : 0;
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["start_MB"] = static_cast<double>(start) / 1024.0;
    state.counters["peak_vs_file"] = fileMb > 0 ? static_cast<double>(peak) / 1024.0 / fileMb : 0;
    if (!baseCommand.empty() && base.peak > 0 && base.warmCpu > 0) {
        state.counters["base_peak_MB"] = static_cast<double>(base.peak) / 1024.0;
        state.counters["base_peak_vs_file"] =
            fileMb > 0 ? static_cast<double>(base.peak) / 1024.0 / fileMb : 0;
        state.counters["peak_vs_base"] = static_cast<double>(peak) / static_cast<double>(base.peak);
        state.counters["base_warm_cpu_ms"] = base.warmCpu / runs * 1e3;
        state.counters["warm_cpu_vs_base"] = warmCpu / base.warmCpu;
        state.counters["first_cpu_vs_base"] = base.firstCpu > 0 ? firstCpu / base.firstCpu : 0;
    }
}
BENCHMARK(BM_ArchiveLoadFreshProcess)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes through stdio, written and synced.
void BM_PlainWrite(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const Synthetic& source = Archive(mb);
    const std::string target = PathFor(mb, "plain");
    for (auto _ : state)
        if (!benchsupport::Succeeded(state, benchsupport::WriteAndSync(target, source.bytes),
                                     "the bytes were not written"))
            break;
    state.SetBytesProcessed(source.bytes * state.iterations());
    std::remove(target.c_str());
}
BENCHMARK(BM_PlainWrite)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const Synthetic& source = Archive(mb);
    for (auto _ : state)
        if (!benchsupport::Succeeded(state,
                                     benchsupport::ReadWholeFile(source.path) == source.bytes,
                                     "the file was not read whole"))
            break;
    state.SetBytesProcessed(source.bytes * state.iterations());
}
BENCHMARK(BM_PlainRead)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The warm load beside a plain read of the same file, both in every iteration.
// Each side runs once before the timing, at every size alike: the file is in
// the page cache and the heap has its pages, so the ratio compares the same
// thing at 1, 10 and 100 MB.
void LoadVsRead(benchmark::State& state, Rows rows) {
    const int mb = static_cast<int>(state.range(0));
    const Synthetic& source = Archive(mb, rows);
    const clsArchivio::clsLoadArchive options = LoadOptions();
    const clsString path(source.path.c_str());
    bool done = true;
    const auto read = [&] {
        return done = benchsupport::ReadWholeFile(source.path) == source.bytes && done;
    };
    // The load alone is timed: the archive is made before it and goes after.
    const auto load = [&](clsArchivio& archive) {
        return done = archive.LoadArchive(path, options) == clsArchivio::kLoadOk && done;
    };
    {
        clsArchivio archive;
        if (!read() || !load(archive)) {
            state.SkipWithError("the archive could not be read or loaded");
            return;
        }
        // The untimed load read every cell; each timed one every table and row.
        const std::string wrong = NotLoaded(archive, source, true);
        if (!benchsupport::Succeeded(state, wrong.empty(), wrong.c_str())) return;
    }
    double loadSeconds = 0, readSeconds = 0, loadCpu = 0, readCpu = 0;
    for (auto _ : state) {
        auto archive = std::make_unique<clsArchivio>();
        const double cpu = benchsupport::ThreadCpuSeconds();
        readSeconds += benchsupport::TimedSeconds(read);
        const double between = benchsupport::ThreadCpuSeconds();
        readCpu += between - cpu;
        loadSeconds += benchsupport::TimedSeconds([&] { return load(*archive); });
        loadCpu += benchsupport::ThreadCpuSeconds() - between;
        state.PauseTiming();
        const std::string wrong = NotLoaded(*archive, source, false);
        archive.reset();
        state.ResumeTiming();
        if (!benchsupport::Succeeded(state, wrong.empty(), wrong.c_str())) break;
    }
    if (!benchsupport::Succeeded(state, done, "the archive was not read or loaded whole")) return;
    state.SetBytesProcessed(source.bytes * state.iterations());
    benchsupport::SetSpeedCounters(state, "load_ms", loadSeconds, "read_ms", readSeconds,
                                   "speed_vs_read");
    const double megabytes = static_cast<double>(source.bytes) / (1024.0 * 1024.0) *
                             static_cast<double>(state.iterations());
    state.counters["load_MBps"] = loadSeconds > 0 ? megabytes / loadSeconds : 0;
    state.counters["read_MBps"] = readSeconds > 0 ? megabytes / readSeconds : 0;
    // The same in processor seconds, which other work on the machine does
    // not stretch.
    state.counters["load_cpu_MBps"] = loadCpu > 0 ? megabytes / loadCpu : 0;
    state.counters["read_cpu_MBps"] = readCpu > 0 ? megabytes / readCpu : 0;
    state.counters["speed_vs_read_cpu"] = loadCpu > 0 ? readCpu / loadCpu : 0;
}
void BM_ArchiveLoadVsRead(benchmark::State& state) {
    LoadVsRead(state, Rows::kMixed);
}
BENCHMARK(BM_ArchiveLoadVsRead)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ArchiveLoadCompactVsRead(benchmark::State& state) {
    LoadVsRead(state, Rows::kCompact);
}
BENCHMARK(BM_ArchiveLoadCompactVsRead)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// What the calling thread has spent so far, in seconds: running on a
// processor, and ready to run but waiting for one (0 where the system does
// not tell).
struct ThreadTimes {
    double running = 0;
    double user = 0; // the part of running spent in the program itself
    double queued = 0;
};

ThreadTimes ThreadTimesNow() {
    ThreadTimes times;
    times.running = benchsupport::ThreadCpuSeconds();
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        times.user = static_cast<double>(usage.ru_utime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
    if (std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long run = 0, wait = 0;
        if (std::fscanf(stat, "%llu %llu", &run, &wait) == 2)
            times.queued = static_cast<double>(wait) * 1e-9;
        std::fclose(stat);
    }
    return times;
}

// The save (temporary file, fsync, rename, folder fsync) beside a plain write
// and fsync of as many bytes, both in every iteration, each to a file of its
// own in the same folder that every iteration after the first replaces. Each
// side's time splits into its processor time (save_cpu_ms, write_cpu_ms; of
// it save_user_ms and write_user_ms in the program itself, the rest in the
// system, copying the bytes and allocating the file's pages), its
// wait for a processor (save_queue_ms, write_queue_ms: on a busy machine the
// side that computes more waits more) and the rest, mostly the disk.
void BM_ArchiveSaveVsWrite(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    Synthetic& source = Archive(mb);
    const clsString target(PathFor(mb, "save").c_str());
    const std::string plain = PathFor(mb, "plain");
    double saveSeconds = 0, writeSeconds = 0;
    ThreadTimes save, write;
    bool saved = true, written = true;
    for (auto _ : state) {
        const ThreadTimes start = ThreadTimesNow();
        writeSeconds += benchsupport::TimedSeconds(
            [&] { return written = benchsupport::WriteAndSync(plain, source.bytes) && written; });
        const ThreadTimes between = ThreadTimesNow();
        saveSeconds += benchsupport::TimedSeconds(
            [&] { return saved = source.archive->SaveAs(target, 1, Key(), {}, "") && saved; });
        const ThreadTimes end = ThreadTimesNow();
        write.running += between.running - start.running;
        write.user += between.user - start.user;
        write.queued += between.queued - start.queued;
        save.running += end.running - between.running;
        save.user += end.user - between.user;
        save.queued += end.queued - between.queued;
    }
    if (!benchsupport::Succeeded(state, saved && written,
                                 "the archive or the bytes were not written") ||
        !LoadsBackEqual(state, target.c_str(), source)) {
        std::remove(target.c_str());
        std::remove(plain.c_str());
        return;
    }
    state.SetBytesProcessed(source.bytes * state.iterations());
    benchsupport::SetSpeedCounters(state, "save_ms", saveSeconds, "write_ms", writeSeconds,
                                   "speed_vs_write");
    const double runs = static_cast<double>(state.iterations());
    state.counters["save_cpu_ms"] = save.running / runs * 1e3;
    state.counters["write_cpu_ms"] = write.running / runs * 1e3;
    state.counters["save_user_ms"] = save.user / runs * 1e3;
    state.counters["write_user_ms"] = write.user / runs * 1e3;
    state.counters["save_queue_ms"] = save.queued / runs * 1e3;
    state.counters["write_queue_ms"] = write.queued / runs * 1e3;
    std::remove(target.c_str());
    std::remove(plain.c_str());
}
BENCHMARK(BM_ArchiveSaveVsWrite)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// A loaded archive (no row modified) with 1 % of its rows touched.
void BM_ArchiveChangesOnlySave(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const Synthetic& source = Archive(mb);
    clsArchivio archive;
    if (!benchsupport::Succeeded(state,
                                 archive.LoadArchive(clsString(source.path.c_str()),
                                                     LoadOptions()) == clsArchivio::kLoadOk,
                                 "the archive did not load"))
        return;
    const clsString touched("toccato");
    for (const clsString& name : TableNames()) {
        clsRowSet* table = archive.FindRowSet(name);
        for (int r = 0; table && r < table->GetRowCount(); r += 100)
            table->SetTextField(2, touched, r);
    }
    const clsString target(PathFor(mb, "delta").c_str());
    for (auto _ : state)
        if (!benchsupport::Succeeded(state,
                                     archive.SaveAs(target, 1, Key(), {.changesOnly = true}, ""),
                                     "the changes were not saved"))
            break;
    // The file holds every touched row, and no other.
    clsArchivio back;
    bool whole = back.LoadArchive(target, LoadOptions()) == clsArchivio::kLoadOk;
    for (const clsString& name : TableNames()) {
        const clsRowSet* saved = back.FindRowSet(name);
        const clsRowSet* table = archive.FindRowSet(name);
        whole = whole && saved && table &&
                saved->GetRowCount() == (table->GetRowCount() + 99) / 100;
        for (int r = 0; whole && r < saved->GetRowCount(); ++r)
            whole = saved->GetTextField(2, r) == touched;
    }
    if (!benchsupport::Succeeded(state, whole, "the file does not hold the touched rows alone")) {
        std::remove(target.c_str());
        return;
    }
    struct stat st {};
    stat(target.c_str(), &st);
    state.counters["file_KB"] = static_cast<double>(st.st_size) / 1024.0;
    std::remove(target.c_str());
}
BENCHMARK(BM_ArchiveChangesOnlySave)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
