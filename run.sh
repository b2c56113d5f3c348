#!/usr/bin/env bash
# Builds the Release configuration in build/release (no tests, no benchmarks)
# and starts the program. Installs the Debian packages it needs when they are
# missing. Without a display (neither DISPLAY nor WAYLAND_DISPLAY) it runs the
# program under xvfb-run with "-screenshot=<file>": the program writes a PNG
# of its main window to build/release/shots/ once it has started, closes
# (saving its archive), and this script prints the PNG's path. No PNG is an
# error.
set -euo pipefail
cd "$(dirname "$0")"

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

build=build/release
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DNIMBRA_TESTS=OFF \
  -DNIMBRA_BENCH=OFF
cmake --build "$build" --target nimbra --parallel "${NIMBRA_JOBS:-$(nproc)}"

program="$PWD/$build/app/nimbra"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

mkdir -p "$build/shots"
shot="$PWD/$build/shots/nimbra-$(date +%Y%m%d-%H%M%S).png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "-screenshot=$shot" "$@"
if [ ! -s "$shot" ]; then
  echo "run.sh: the program wrote no screenshot ($shot)" >&2
  exit 1
fi
echo "$shot"
