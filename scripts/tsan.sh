#!/usr/bin/env bash
# Builds the remote archive's tests, the cell heap's and the row layouts'
# tests and the base library's thread, lock, random-number and output tests with
# ThreadSanitizer in build/tsan, and runs
# them through ctest. ThreadSanitizer does not combine with the
# AddressSanitizer build of ./test.sh, so it has a build folder of its own.
# Any report of ThreadSanitizer fails the run. Arguments go to ctest as they
# are, for example: scripts/tsan.sh --repeat until-fail:3
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

build=build/tsan
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DNIMBRA_TSAN=ON \
  -DNIMBRA_SANITIZE=OFF \
  -DNIMBRA_BENCH=OFF
cmake --build "$build" --target remote_tests quilbase_tests table_tests --parallel "${JOBS:-$(nproc)}"

# halt_on_error: the first race ends its batch with a failure, so no report
# goes unnoticed among passing cases.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
ctest --test-dir "$build" --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 1800 \
  -L remote_tests "$@"
ctest --test-dir "$build" --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 1800 \
  -R '^(Clsthread|Clsmutex|Clsrandom|Clstsafeoutput|Cellheap|RowLayout|RowSharedLayout|RowMemory|TextCell)' "$@"
