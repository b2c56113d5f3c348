// Timing outside a benchmark's own loop, for the counters that compare two
// sides measured in turn on the same data.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>

namespace benchsupport {

// Seconds per call of f, timed over doubling numbers of calls until they last
// at least minSeconds or maxCalls were made.
template <class F> double SecondsPerCall(F&& f, double minSeconds = 0.2, int maxCalls = 1 << 20) {
    using Clock = std::chrono::steady_clock;
    for (int calls = 1;; calls *= 2) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(f());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds >= minSeconds || calls >= maxCalls) return seconds / calls;
    }
}

} // namespace benchsupport
