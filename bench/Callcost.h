// The cost of one call beside its wall time: the processor time of the
// calling thread and the minor page faults it took (each first write to a
// fresh page of memory is one). On a loaded machine the processor time moves
// less than the wall time, and the faults tell how much of a growth is the
// first touch of memory in proportion to the rows.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <sys/resource.h>
#include <time.h>

namespace benchsupport {

struct CallCost {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double pageFaults = 0;
};

namespace detail {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline long ThreadMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace detail

// The cost per call of f, over doubling numbers of calls until they last at
// least minSeconds of wall time or maxCalls were made.
template <class F> CallCost CostPerCall(F&& f, double minSeconds = 0.2, int maxCalls = 1 << 20) {
    using Clock = std::chrono::steady_clock;
    for (int calls = 1;; calls *= 2) {
        const long faults = detail::ThreadMinorFaults();
        const double cpu = detail::ThreadCpuSeconds();
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(f());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds >= minSeconds || calls >= maxCalls)
            return {seconds / calls, (detail::ThreadCpuSeconds() - cpu) / calls,
                    static_cast<double>(detail::ThreadMinorFaults() - faults) / calls};
    }
}

// The counters of one work measured at a small and a large size: for each,
// its processor milliseconds and page faults per call under the size's name
// ("cpu_ms_<size>", "faults_<size>"), and "cpu_growth", the ratio of the
// processor times.
inline void SetCostGrowthCounters(benchmark::State& state, const std::string& smallName,
                                  const CallCost& small, const std::string& largeName,
                                  const CallCost& large) {
    state.counters["cpu_ms_" + smallName] = small.cpuSeconds * 1e3;
    state.counters["cpu_ms_" + largeName] = large.cpuSeconds * 1e3;
    state.counters["faults_" + smallName] = small.pageFaults;
    state.counters["faults_" + largeName] = large.pageFaults;
    state.counters["cpu_growth"] = small.cpuSeconds > 0 ? large.cpuSeconds / small.cpuSeconds : 0;
}

} // namespace benchsupport
