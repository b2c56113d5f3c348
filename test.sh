#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# in build/test and runs every test through ctest. Installs the Debian packages
# the build and the tests need when they are missing. Arguments go to ctest
# as they are, for example: ./test.sh -L 'app_tests|remote_tests' --repeat until-fail:3
set -euo pipefail
cd "$(dirname "$0")"

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build=build/test
started=$SECONDS
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DNIMBRA_SANITIZE=ON \
  -DNIMBRA_WERROR=ON \
  -DNIMBRA_BENCH=ON
# The benchmarks are built here too, never run: a call changed under one
# fails this build instead of the next benchmark run.
cmake --build "$build" --parallel "$(nproc)" --target all bench
# Where clang 16 is installed, the test fuzz.clangbuild builds the fuzz
# harnesses with it; its first build compiles the engine again and takes
# longer than a test may, so it is made here, with every core. The verdict
# stays the test's: it builds again, and a failure shows there.
clang_started=$SECONDS
if command -v clang++-16 >/dev/null && command -v clang-16 >/dev/null; then
  mkdir -p "$build/fuzz"
  NIMBRA_JOBS=$(nproc) fuzz/build.sh "$build/fuzz/clang" >"$build/fuzz/clangbuild.log" 2>&1 || true
fi
built=$SECONDS

# A private Italian locale, so the tests can prove that number text ignores
# LC_NUMERIC (the machine need not have it generated).
if command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ]; then
  mkdir -p "$build/locale"
  [ -d "$build/locale/it_IT.UTF-8" ] ||
    localedef -i it_IT -f UTF-8 "$build/locale/it_IT.UTF-8" >/dev/null 2>&1 || true
  export LOCPATH="$PWD/$build/locale"
fi

source scripts/testenv.sh
# The time-out only ends a run that hangs: no verdict depends on the clock.
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 1800 "$@" || status=$?
tested=$SECONDS

# A ctest test runs a batch of cases, so one case skipped inside a batch that
# passed shows only in the log: name each with its reason.
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  awk '/: Skipped$/ { getline reason; next }
       /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
         if (!listed++) print "Cases skipped:"
         print "  " $4 ": " reason; reason = "" }' "$log"
fi

echo "Wall time: build $((built - started)) s (clang $((built - clang_started)) s), tests $((tested - built)) s"
exit "$status"
