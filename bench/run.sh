#!/usr/bin/env bash
# Runs the benchmarks:
#
#   bench/run.sh [Google Benchmark options...]
#
# Installs the packages the build and the benchmarks need when they are
# missing (stockfish among them, for the chess comparison), builds the
# Release configuration in build/bench and runs every benchmark, or those
# that --benchmark_filter=REGEX selects. Each case prints its figures and
# its ratio to the baseline it stands beside. A case that stops with an
# error fails the run: the script names each such case and exits with the
# program's status. A comparison skipped for want of its yardstick is named
# by the program and fails nothing. NIMBRA_JOBS sets the build's jobs
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
bench/build.sh bench

# The program writes each case that stopped with an error to this file as it
# is reported, so the cases are named even when the program ends early.
failures=$(mktemp)
trap 'rm -f "$failures"' EXIT
status=0
NIMBRA_BENCH_FAILURES="$failures" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$build/bench/nimbra_bench" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "bench/run.sh: nimbra_bench failed (exit status $status)." >&2
  if [ -s "$failures" ]; then
    echo "Cases that stopped with an error:" >&2
    sed 's/^/  /' "$failures" >&2
  else
    echo "No case reported an error: the program failed outside its cases (see above)." >&2
  fi
fi
exit "$status"
