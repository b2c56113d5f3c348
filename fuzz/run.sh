#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer:
#
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
#
# Builds the harness with clang 16, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz (fuzz/build.sh, after installing
# the packages that are missing), then fuzzes TARGET for SECONDS with 1 s per
# input and 1 GB of memory at most. The committed corpus (fuzz/corpus/TARGET) seeds a working
# corpus in build/fuzz/corpus/TARGET, which keeps what the runs find; an
# input that crashes, leaks or hangs is written to build/fuzz/artifacts/TARGET/.
# Once its fault is fixed, copy it into fuzz/corpus/TARGET so the replay in
# ./test.sh keeps it. Several runs may share the build (it is locked).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: $(ls fuzz/corpus | tr '\n' ' ')" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [ ! -d "fuzz/corpus/$target" ]; then
  echo "no such fuzz target: $target" >&2
  exit 2
fi

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

build=build/fuzz
fuzz/build.sh "$build" "$target"

corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts"
cp -n "fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true

# The archive targets read the same files.
dict=fuzz/dict/${target/archiverecover/archiveload}.dict
dict_option=()
[ -f "$dict" ] && dict_option=(-dict="$dict")

symbolizer=/usr/lib/llvm-16/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$build/fuzz/fuzz_$target" \
  -max_total_time="$seconds" -timeout=1 -rss_limit_mb=1024 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "${dict_option[@]}" "$@" "$corpus"
