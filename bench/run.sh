#!/usr/bin/env bash
# Runs the benchmarks:
#
#   bench/run.sh [Google Benchmark options...]
#
# Installs the packages the build and the benchmarks need when they are
# missing (stockfish among them, for the chess comparison), builds the
# Release configuration in build/bench and runs every benchmark, or those
# that --benchmark_filter=REGEX selects. Each case prints its figures and
# its ratio to the baseline it stands beside.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench --parallel "$(nproc)"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/nimbra_bench" "$@"
