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
#pragma once

#include <benchmark/benchmark.h>
#include <string>

namespace benchsupport {

// The label's beginning that marks a comparison skipped (SkipComparison).
inline constexpr const char* kSkippedLabel = "skipped: ";

// Marks the case's comparison as skipped for want of its yardstick, saying
// why; the case goes on with its own side.
inline void SkipComparison(benchmark::State& state, const std::string& why) {
    state.SetLabel(kSkippedLabel + why);
}

} // namespace benchsupport
