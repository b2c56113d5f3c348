#!/usr/bin/env bash
# Builds fuzz harnesses with clang 16 and libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#
#   fuzz/build.sh BUILD_DIR [TARGET...]
#
# builds the named targets (archiveload, ...), or every harness when none is
# named, in BUILD_DIR. fuzz/run.sh builds the harness it runs this way in
# build/fuzz; the test fuzz.clangbuild builds every harness this way in a
# folder of the test build, so ./test.sh notices code that gcc takes and
# clang refuses or warns about: warnings are errors here, as in the test
# build. Several builds of one folder may run at once (it is locked).
# It installs nothing: without clang 16 it says so and answers 77, which
# ctest reports as a skipped test, or 1 where NIMBRA_CLANG_REQUIRED is set
# (CI installs clang first and sets it, so there the build is never skipped).
# NIMBRA_JOBS sets the compiler jobs (3).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: fuzz/build.sh BUILD_DIR [TARGET...]" >&2
  exit 2
fi
build=$1
shift
if ! command -v clang++-16 >/dev/null || ! command -v clang-16 >/dev/null; then
  echo "clang 16 is not installed (fuzz/run.sh installs it with libclang-rt-16-dev):" \
    "the fuzz harnesses were not built with clang" >&2
  [ -n "${NIMBRA_CLANG_REQUIRED:-}" ] && exit 1
  exit 77
fi
targets=()
for target in "$@"; do
  targets+=("fuzz_$target")
done
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_harnesses)

mkdir -p "$build"
(
  flock 9
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DNIMBRA_SANITIZE=ON -DNIMBRA_WERROR=ON -DNIMBRA_FUZZ=ON -DNIMBRA_TESTS=OFF -DNIMBRA_BENCH=OFF >/dev/null
  cmake --build "$build" --target "${targets[@]}" --parallel "${NIMBRA_JOBS:-3}"
) 9>"$build/.lock"
