// Counters of a work's growth from its cost per call (Timing.h: CostPerCall)
// at a small and a large size.
#pragma once

#include "bench/Timing.h"

#include <benchmark/benchmark.h>
#include <string>

namespace benchsupport {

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
