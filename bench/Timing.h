// Timing outside a benchmark's own loop, for the counters that compare two
// sides measured in turn on the same data, and the check that the timed
// work succeeded.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace benchsupport {

// Whether the work a benchmark times succeeded (rows made, a calculation
// answering true, pages written, a reply received): when it did not, the
// benchmark stops with an error naming why, so a refused or empty run never
// passes for a fast one. Only the first reason is kept; inside the loop of
// the benchmark the caller breaks out on false.
inline bool Succeeded(benchmark::State& state, bool done, const char* why) {
    if (!done && !state.error_occurred()) state.SkipWithError(why);
    return done;
}

// The processor seconds the calling thread has taken so far, user and system.
inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor seconds the whole process has taken so far, every thread's,
// user and system.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The minor page faults the calling thread has taken so far (each first
// write to a fresh page of memory is one).
inline long ThreadMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The cost of one call: its wall time, the processor time of the calling
// thread and the minor page faults it took. On a loaded machine the
// processor time moves less than the wall time, and the faults tell how much
// of a growth is the first touch of memory in proportion to the rows.
struct CallCost {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double pageFaults = 0;
};

// The cost per call of f, over doubling numbers of calls until they last at
// least minSeconds of wall time or maxCalls were made.
template <class F> CallCost CostPerCall(F&& f, double minSeconds = 0.2, int maxCalls = 1 << 20) {
    using Clock = std::chrono::steady_clock;
    for (int calls = 1;; calls *= 2) {
        const long faults = ThreadMinorFaults();
        const double cpu = ThreadCpuSeconds();
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(f());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds >= minSeconds || calls >= maxCalls)
            return {seconds / calls, (ThreadCpuSeconds() - cpu) / calls,
                    static_cast<double>(ThreadMinorFaults() - faults) / calls};
    }
}

// Seconds per call of f, timed as CostPerCall does.
template <class F> double SecondsPerCall(F&& f, double minSeconds = 0.2, int maxCalls = 1 << 20) {
    return CostPerCall(std::forward<F>(f), minSeconds, maxCalls).wallSeconds;
}

// Nanoseconds per iteration of the benchmark's own loop running body, for a
// counter that compares this benchmark with one that ran before it.
template <class Body> double NanosecondsPerIteration(benchmark::State& state, Body&& body) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state)
        body();
    const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    return spent.count() / static_cast<double>(state.iterations());
}

// The counters of a benchmark that timed two sides over the same calls: the
// nanoseconds of one call on each side, under their names, and their ratio
// (ours / baseline).
inline void SetPairCounters(benchmark::State& state, double calls, const char* oursName,
                            double oursNs, const char* baselineName, double baselineNs) {
    state.counters[oursName] = calls > 0 ? oursNs / calls : 0;
    state.counters[baselineName] = calls > 0 ? baselineNs / calls : 0;
    state.counters["ratio"] = baselineNs > 0 ? oursNs / baselineNs : 0;
}

// Times two sides of one piece of work in turn in every iteration, each run
// rounds times between two clock reads (so a small piece is not lost under
// the clock), and sets the pair counters: the nanoseconds of one piece on
// each side under their names and their ratio (ours / baseline). Both sides
// meet the machine in the same state, whatever order the benchmarks run in.
template <class Ours, class Baseline>
void TimeSideBySide(benchmark::State& state, int rounds, const char* oursName, Ours&& ours,
                    const char* baselineName, Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    double oursNs = 0;
    double baselineNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            ours();
        const auto t1 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            baseline();
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        baselineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    SetPairCounters(state, static_cast<double>(state.iterations()) * rounds, oursName, oursNs,
                    baselineName, baselineNs);
}

// The counters of a benchmark that timed one work at a small and a large
// size: the milliseconds of each under their names and their growth (large
// / small), which a linear work keeps near the sizes' ratio.
inline void SetGrowthCounters(benchmark::State& state, const char* smallName, double smallSeconds,
                              const char* largeName, double largeSeconds) {
    state.counters[smallName] = smallSeconds * 1e3;
    state.counters[largeName] = largeSeconds * 1e3;
    state.counters["growth"] = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
}

// A folder of this program's own in the temporary folder the environment
// names (TMPDIR, else the system's) for the files benchmarks write; it goes,
// with everything in it, when the program ends.
inline const std::string& ScratchFolder() {
    struct Folder {
        Folder()
            : path((std::filesystem::temp_directory_path() /
                    ("nimbra_bench_" + std::to_string(getpid())))
                       .string()) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

} // namespace benchsupport
