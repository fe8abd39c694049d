#!/usr/bin/env bash
# The report engine's features at three sizes ten times apart: for each
# feature and size RUNS runs (5 unless set), each a process of its own (the
# peak memory is the process's), then the median time per unit and peak
# resident memory (VmHWM) at each size, and the ratios largest/smallest
# (linear work keeps the time per unit and the memory flat: ratios near 1).
#
#   feature_speed.sh [build folder]              (default: build/ of this tree)
#   FEATURES="child section" RUNS=3 feature_speed.sh
#
# Features (program, benchmark, sizes):
#   child     SubReportScalingBench ChildMasters    100 1000 10000 masters, 10 details each
#   section   SubReportScalingBench SectionMasters  100 1000 10000 masters, a page each
#   richtext  RichTextBench         RichTextPages    10 100 1000 pages
#   barcode   BarcodePdfBench       BarcodeRowsPdf   1000 10000 100000 rows, a Code 128 each, to PDF
#   preview   LongPreviewBench      PreviewPages     30 300 3000 pages in the page cache, then searched
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
runs="${RUNS:-5}"
features="${FEATURES:-child section richtext barcode preview}"
# shellcheck source=bench_lib.sh
source "$here/bench_lib.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

declare -A program=(
  [child]=SubReportScalingBench [section]=SubReportScalingBench [richtext]=RichTextBench
  [barcode]=BarcodePdfBench [preview]=LongPreviewBench)
declare -A bench=(
  [child]=ChildMasters [section]=SectionMasters [richtext]=RichTextPages
  [barcode]=BarcodeRowsPdf [preview]=PreviewPages)
declare -A sizes=(
  [child]="100 1000 10000" [section]="100 1000 10000" [richtext]="10 100 1000"
  [barcode]="1000 10000 100000" [preview]="30 300 3000")

for feature in $features; do
  [ -n "${program[$feature]:-}" ] || { echo "no feature \"$feature\" (one of: ${!program[*]})" >&2; exit 2; }
  exe="$build/bench/${program[$feature]}"
  [ -x "$exe" ] || { echo "no ${program[$feature]} in $build/bench (build it first)" >&2; exit 2; }
  for n in ${sizes[$feature]}; do
    if ! bench_has_run "$exe" "^${bench[$feature]}/$n(/|$)"; then
      echo "${program[$feature]} has no run ${bench[$feature]}/$n (--benchmark_list_tests lists its runs)" >&2
      exit 2
    fi
  done
done
# One run in its own process: "units per_unit_us VmHWM_MiB [named counters]".
counters() {
  local exe="$1" name="$2"
  shift 2
  bench_counters "$exe" "^$name(/|$)" units per_unit_us VmHWM_MiB "$@"
}

echo "feature_speed: $runs runs a size; load $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
for feature in $features; do
  exe="$build/bench/${program[$feature]}"
  echo
  printf '%s (%s %s)\n' "$feature" "${program[$feature]}" "${bench[$feature]}"
  printf '  %8s %10s %12s %10s\n' size units per_unit_us peak_MiB
  first_us="" first_mib="" last_us="" last_mib=""
  for n in ${sizes[$feature]}; do
    us=() mib=() units=""
    for ((run = 1; run <= runs; run++)); do
      result="$(counters "$exe" "${bench[$feature]}/$n")"
      read -r units u m _ <<<"$result"
      us+=("$u") mib+=("$m")
    done
    mu="$(printf '%s\n' "${us[@]}" | median)"
    mm="$(printf '%s\n' "${mib[@]}" | median)"
    printf '  %8s %10s %12.2f %10.1f\n' "$n" "$units" "$mu" "$mm"
    [ -n "$first_us" ] || { first_us="$mu"; first_mib="$mm"; }
    last_us="$mu" last_mib="$mm"
  done
  awk -v a="$first_us" -v b="$last_us" -v c="$first_mib" -v d="$last_mib" 'BEGIN {
    printf "  largest/smallest: time per unit %.2fx (target <= 1.3), peak memory %.2fx (target <= 1.2)\n",
      (a > 0 ? b / a : 0), (c > 0 ? d / c : 0) }'
done
