#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# in build/test and runs every test through ctest. Installs the Debian packages
# the build needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DNIMBRA_SANITIZE=ON \
  -DNIMBRA_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
