# Debian packages the build needs, and a helper that installs the missing ones.
# Sourced by test.sh, run.sh and fuzz/run.sh.

BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libmuparser-dev
  zlib1g-dev
  libcurl4-openssl-dev
  unixodbc-dev libsqliteodbc
  libsqlite3-dev
  locales
  qt6-base-dev libgl-dev libjpeg-dev
  # Qt's own Italian texts (qtbase_it.qm): the standard dialogs speak
  # Italian; without it they stay English.
  qt6-translations-l10n
  fonts-liberation2 fonts-dejavu-core
  poppler-utils
  libcpp-httplib-dev
  libxlsxwriter-dev
)

# The tests read a print back as a person's tools would: zbar's scanner
# (zbarimg) reads the slips' bar codes. test.sh installs these, so every CI
# run reads the codes; a machine without them skips that case, saying so.
TEST_PACKAGES=(zbar-tools)

# run.sh starts the program under a virtual display when there is none.
RUN_PACKAGES=(xvfb xauth)

# Only the benchmarks use these: the chess perft case compares the engine
# with the reference program stockfish (/usr/games/stockfish) and skips the
# comparison without it; valgrind's callgrind profiles a case
# (valgrind --tool=callgrind build/bench/bench/nimbra_bench --benchmark_filter=...).
# The tests never need them.
BENCH_PACKAGES=(stockfish valgrind)

# The fuzz harnesses build with clang 16 and its libFuzzer (clang 14 cannot
# compile the base library's collections); llvm-16 gives reports their lines.
FUZZ_PACKAGES=(clang-16 libclang-rt-16-dev llvm-16)

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
