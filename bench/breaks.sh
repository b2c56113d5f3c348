#!/usr/bin/env bash
# Shows that the benchmarks check the calls they time: runs each one with
# its timed call broken on purpose (NIMBRA_BENCH_BREAK, bench/Verdict.h),
# the work skipped as by a call that answers without working, and expects
# its program to exit non-zero naming the case with its reason.
#
#   bench/breaks.sh
#
# Builds what it runs in the Release configuration of build/bench, as
# bench/run.sh does, prints one line per benchmark and exits 1 when a broken
# benchmark passed or failed for another reason than its own.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
bench/build.sh nimbra_bench nimbra_calc_bench nimbra_join_bench >/dev/null

# call | program | --benchmark_filter | the reason the case must give
cases=(
  "calcolo|nimbra_calc_bench|^BM_Calcola$|a timed calculation was refused or made other amounts"
  "calcolo|nimbra_calc_bench|^BM_CalcolaGrowth|a timed calculation was refused or made other amounts"
  "calcolo|nimbra_calc_bench|^BM_CalcolaFirst/500|a timed calculation was refused or made other amounts"
  "calcolo|nimbra_calc_bench|^BM_CalcolaFirstProcess|a calculation of the fresh process failed its check"
  "calcolo|nimbra_bench|^BM_StampeCalcolaAlone|a timed calculation was refused or made other amounts"
  "join|nimbra_join_bench|^BM_LeftJoinGrowth|a join did not make what the checked one made"
  "layout|nimbra_bench|^ComputeBesideFontMetrics|a timed layout made other heights than the first"
  "varint|nimbra_bench|^BM_VarintWrite|a timed write wrote other bytes"
  "varint|nimbra_bench|^BM_VarintRead|the varints read back differ"
  "keyed|nimbra_bench|^BM_KeyedListLookup|a name was not found"
)

failures=$(mktemp)
trap 'rm -f "$failures"' EXIT
wrong=0
for row in "${cases[@]}"; do
  IFS='|' read -r call program filter reason <<<"$row"
  : >"$failures"
  status=0
  NIMBRA_BENCH_BREAK="$call" NIMBRA_BENCH_FAILURES="$failures" \
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
    "$build/bench/$program" --benchmark_filter="$filter" >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 0 ] && grep -qF "$reason" "$failures"; then
    echo "broken $call, $filter: fails (exit $status): $(head -n1 "$failures")"
  else
    echo "broken $call, $filter: NOT caught (exit $status): $(head -n1 "$failures")" >&2
    wrong=1
  fi
done
exit "$wrong"
