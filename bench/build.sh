#!/usr/bin/env bash
# Builds benchmark targets in the Release configuration of build/bench:
#
#   bench/build.sh TARGET...
#
# installs the packages the build and the benchmarks need when they are
# missing, configures build/bench and builds the targets. NIMBRA_JOBS sets
# the build's jobs (default: every core). bench/run.sh and bench/breaks.sh
# build through it.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --parallel "${NIMBRA_JOBS:-$(nproc)}" --target "$@"
