#!/usr/bin/env bash
# Runs one GoogleTest case of the test build as ctest runs the batch that
# holds it: in the batch's folder, with the batch's environment and launcher
# (QT_QPA_PLATFORM=offscreen for the window tests; for the application's, a
# plain locale and its own settings and data folders under
# build/test/tests/app/xdg, never your own) and the sanitizer options of
# ./test.sh. It builds nothing: build first (./test.sh, or
# cmake --build build/test --target <program>).
#
#   scripts/onecase.sh Suite.Case [more arguments for the program]
#
# BUILD=<folder> names another test build (default build/test).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 Suite.Case [arguments]" >&2
  exit 2
fi
name=$1
shift
build=${BUILD:-build/test}
# The name between "=" or ":" and ":" or "]" of a batch's filter.
escaped=$(printf '%s' "$name" | sed 's/[].[*^$/\\]/\\&/g')
pattern="[=:]$escaped[]:]"
batches=$(find "$build/tests" -name '*_batches.cmake' -print0 | xargs -0 grep -l -e "$pattern" || true)
if [ -z "$batches" ]; then
  echo "$0: no batch of $build runs $name (built? the name right?)" >&2
  exit 2
fi
words() { grep -o '\[==\[[^]]*\]==\]' | sed 's/^\[==\[//; s/\]==\]$//'; }
line=$(grep -h -e "^add_test(.*$pattern" $batches | head -n 1)
batch=$(printf '%s\n' "$line" | words | head -n 1)
mapfile -t command < <(printf '%s\n' "$line" | words | sed '1d;$d')
properties=$(grep -h -F "set_tests_properties([==[$batch]==]" $batches)
folder=$(printf '%s\n' "$properties" | sed -n 's/.*WORKING_DIRECTORY \[==\[\([^]]*\)\]==\].*/\1/p')
environment=$(printf '%s\n' "$properties" | sed -n 's/.*ENVIRONMENT \[==\[\([^]]*\)\]==\].*/\1/p')
variables=()
[ -n "$environment" ] && IFS=';' read -r -a variables <<<"$environment"
source scripts/testenv.sh
[ -d "$build/locale" ] && export LOCPATH="$PWD/$build/locale"
cd "$folder"
exec env "${variables[@]}" "${command[@]}" "--gtest_filter=$name" "$@"
