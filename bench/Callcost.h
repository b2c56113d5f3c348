// Counters of a work's growth from its cost per call (Timing.h: CostPerCall)
// at a small and a large size.
#pragma once

#include "bench/Timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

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

// The median of each field over rounds measured alike (each field on its
// own, so the result need not be one of the rounds), as the other cases
// report their medians: one round slowed by the machine's other work, or
// one lucky one, moves it no more than any other round does. Zero for no
// rounds; with an even count the upper of the two middle values.
inline CallCost MedianCost(std::vector<CallCost> rounds) {
    if (rounds.empty()) return {};
    const auto middle = rounds.begin() + static_cast<std::ptrdiff_t>(rounds.size() / 2);
    CallCost median;
    for (double CallCost::*field :
         {&CallCost::wallSeconds, &CallCost::cpuSeconds, &CallCost::pageFaults}) {
        std::nth_element(
            rounds.begin(), middle, rounds.end(),
            [field](const CallCost& a, const CallCost& b) { return a.*field < b.*field; });
        median.*field = (*middle).*field;
    }
    return median;
}

} // namespace benchsupport
