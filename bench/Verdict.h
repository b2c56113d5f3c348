// Verdict: what a benchmark program's exit status says. Every benchmark
// program runs under the main of Verdict.cpp instead of the library's: it
// prints the figures as the library would and then, on the error stream,
// the cases that stopped with an error (SkipWithError, Succeeded) and the
// comparisons skipped for want of their yardstick, each with its reason.
//
// Invariants:
//   1. The program exits non-zero when any case, in any repetition, stopped
//      with an error, or when no case matched the filter; 0 when every case
//      ran, whatever was skipped.
//   2. A comparison whose yardstick is missing (a reference program not
//      installed) is not an error: the case still checks and times its own
//      side, says why the comparison is missing in its label, and the
//      program names it among the skipped.
//   3. With NIMBRA_BENCH_FAILURES naming a file, each case that stopped with
//      an error is appended to it as one line, "name: reason", as it is
//      reported, so a script can say which failed even when the program
//      ends before its summary.
//   4. With NIMBRA_BENCH_BREAK naming a timed call (Broken), the benchmarks
//      that time it skip its work in their timed loops only, as a call that
//      answers without working would: bench/breaks.sh shows that each then
//      fails with its reason. Unset, nothing is broken.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <string_view>

namespace benchsupport {

// The label's beginning that marks a comparison skipped (SkipComparison).
inline constexpr const char* kSkippedLabel = "skipped: ";

// Whether the run breaks the timed call named call on purpose (invariant 4).
inline bool Broken(std::string_view call) {
    static const char* const named = std::getenv("NIMBRA_BENCH_BREAK");
    return named && call == named;
}

// Marks the case's comparison as skipped for want of its yardstick, saying
// why; the case goes on with its own side.
inline void SkipComparison(benchmark::State& state, const std::string& why) {
    state.SetLabel(kSkippedLabel + why);
}

} // namespace benchsupport
