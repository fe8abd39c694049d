#!/usr/bin/env bash
# The report engine beside Qt's own document classes on the same rows, and
# beside the zlib floor (the time zlib alone takes to deflate the page
# contents the engine wrote, at the engine's level, in one thread).
#
# For each row count: RUNS rounds, each the floor (ReportSpeedBench
# ZlibFloor), the engine (ReportSpeedBench ReportToPdf) and the Qt program
# (QtDocumentPdfBench) one after the other, each run a process of its own
# (the peak memory is the process's) and one job long, so that every ratio
# divides numbers taken under the same load. One line per round and a median
# line give, for each side, pages, pages per second, seconds and peak
# resident memory (VmHWM), then qt_s/engine_s, the round's floor and the
# engine's job/floor; the median line holds each column's median over the
# rounds.
#
#   report_speed.sh [build folder]     (default: build/ of this tree)
#   ROWS="10000 100000" RUNS=3 report_speed.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
rows="${ROWS:-1000 10000 100000}"
runs="${RUNS:-5}"
# shellcheck source=bench_lib.sh
source "$here/bench_lib.sh"
for program in ReportSpeedBench QtDocumentPdfBench; do
  [ -x "$build/bench/$program" ] || { echo "no $program in $build/bench (build it first)" >&2; exit 2; }
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Each row count must be one the benchmarks register.
for n in $rows; do
  for name in ReportSpeedBench:ReportToPdf ReportSpeedBench:ZlibFloor QtDocumentPdfBench:QtDocumentPdf; do
    if ! bench_has_run "$build/bench/${name%%:*}" "^${name#*:}/$n/"; then
      echo "${name#*:} has no run of $n rows (${name%%:*} --benchmark_list_tests lists its runs)" >&2
      exit 2
    fi
  done
done
# One benchmark run in its own process: the named counters of its one result.
# $1 the program, $2 the benchmark/rows, the rest the counters.
counters() {
  local program="$1" name="$2"
  shift 2
  bench_counters "$build/bench/$program" "^$name/" "$@"
}

# A line of the table: its label and the eleven numbers.
row() {
  awk -v label="$1" -v line="${*:2}" 'BEGIN {
    split(line, v, " ")
    printf "%-7s %6d %8.1f %8.3f %8.1f   %6d %8.1f %8.3f %8.1f   %9.2f %8.3f %9.2f\n",
      label, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11] }'
}

for n in $rows; do
  echo
  printf 'rows %s (load %s)\n' "$n" "$(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-7s %33s   %33s\n' "" "---------- engine ----------" "------------ qt ------------"
  printf '%-7s %6s %8s %8s %8s   %6s %8s %8s %8s   %9s %8s %9s\n' run pages pages/s seconds peak_MiB \
    pages pages/s seconds peak_MiB qt/engine floor_s job/floor
  lines=()
  for ((run = 1; run <= runs; run++)); do
    # (Assignments, so that a failed run stops the script.)
    result="$(counters ReportSpeedBench "ZlibFloor/$n" floor_s)"
    read -r floor <<<"$result"
    result="$(counters ReportSpeedBench "ReportToPdf/$n" pages pages_per_s job_s VmHWM_MiB)"
    read -r epages erate esecs emib <<<"$result"
    result="$(counters QtDocumentPdfBench "QtDocumentPdf/$n" pages pages_per_s total_s VmHWM_MiB)"
    read -r qpages qrate qsecs qmib <<<"$result"
    ratio="$(awk -v q="$qsecs" -v e="$esecs" 'BEGIN { print q / e }')"
    over="$(awk -v e="$esecs" -v f="$floor" 'BEGIN { print e / f }')"
    line="$epages $erate $esecs $emib $qpages $qrate $qsecs $qmib $ratio $floor $over"
    lines+=("$line")
    row "$run" $line
  done
  medians=()
  for column in 1 2 3 4 5 6 7 8 9 10 11; do
    medians+=("$(printf '%s\n' "${lines[@]}" | awk -v c="$column" '{ print $c }' | median)")
  done
  row median "${medians[@]}"
done
