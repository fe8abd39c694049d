#!/usr/bin/env bash
# The report engine beside Qt's own document classes on the same rows:
# for each row count, each benchmark runs in a process of its own (the peak
# memory is the process's), and one line per run gives pages, pages per
# second, the job's wall time and the peak resident memory.
#
#   report_speed.sh [build folder]     (default: build/ of this tree)
#   ROWS="10000 100000" report_speed.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
rows="${ROWS:-10000 100000}"
for program in ReportSpeedBench QtDocumentPdfBench; do
  [ -x "$build/bench/$program" ] || { echo "no $program in $build/bench (build it first)" >&2; exit 2; }
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# One run of a benchmark: its console line's counters as a row of the table.
# $1 the engine's name, $2 the program, $3 its benchmark, $4 the rows, $5
# the counter holding the seconds.
run() {
  local line pages rate secs mib
  line="$("$build/bench/$2" --benchmark_filter="$3/$4/" 2>/dev/null | grep "$3/$4/")"
  pages="$(sed -n 's/.* pages=\([0-9.k]*\) .*/\1/p' <<<"$line")"
  rate="$(sed -n 's/.*pages_per_s=\([0-9.k]*\).*/\1/p' <<<"$line")"
  secs="$(sed -n "s/.*$5=\([0-9.k]*\).*/\1/p" <<<"$line")"
  mib="$(sed -n 's/.*VmHWM_MiB=\([0-9.k]*\).*/\1/p' <<<"$line")"
  printf '%-10s %-8s %10s %12s %10s %10s\n' "$1" "$4" "$pages" "${rate%/s}" "$secs" "$mib"
}

printf '%-10s %-8s %10s %12s %10s %10s\n' engine rows pages pages/s seconds peak_MiB
for n in $rows; do
  run report ReportSpeedBench ReportToPdf "$n" job_s
  run qt QtDocumentPdfBench QtDocumentPdf "$n" total_s
done
