#!/usr/bin/env bash
# How long the wizard takes from exec to its main window being mapped on a
# real X server (its own Xvfb, no window manager), beside a bare Qt Widgets
# window (bench/qt/BareQtWindow: an empty window of the wizard's size) timed
# the same way on the same display. Runs the two in RUNS pairs (5 unless
# set), the wizard and then at once the bare window, after one warm-up pair;
# prints each pair's times and ratio, the median times and the median of the
# pairs' ratios, and the same for the processor time each had used by its
# mapped window. Stops each program it started by its process id.
#
#   startup_time.sh [program [bare window program]]
#     (default: build/app/cenapeci and build/bench/BareQtWindow of this tree)
#
# The window is looked for every few milliseconds (xdotool's own --sync
# waits half a second between looks, too coarse for this).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="${1:-$here/../build/app/cenapeci}"
bare="${2:-$here/../build/bench/BareQtWindow}"
runs="${RUNS:-5}"
title='Izracunajte ukupnu cenu kaljeve peci'
bare_title='Bare Qt window'
# The wizard's main window (its form's client size).
bare_size=(668 643)
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
[ -x "$bare" ] || { echo "no bare window program at $bare (build target BareQtWindow)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing (package xdotool)" >&2; exit 1; }
source "$here/../tests/gui/xsession.sh"
# shellcheck source=bench_lib.sh
source "$here/bench_lib.sh"

start_xvfb
export QT_QPA_PLATFORM=xcb

# Starts "$@" once and waits until the window titled $1 is mapped; sets
# `ms` to the time from exec to the mapped window and `cpu_ms` to the
# processor time the program had used by then (user and system, in the
# kernel's clock ticks: on a busy machine the wall time is mostly waiting),
# stops the program by its process id, then waits until the window is gone.
# $2 names the program in messages.
time_one_start() {
  local window="$1" name="$2" start end pid found deadline n
  shift 2
  start=$(date +%s%N)
  "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  started+=("$pid")
  found=""
  deadline=$((start + 30000000000))
  while [ -z "$found" ]; do
    found="$(xdotool search --onlyvisible --name "$window" 2>/dev/null || true)"
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name ended before its window showed: $(tail -5 "$work/$name.err")"
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "no window of $name within 30 s"
    sleep 0.005
  done
  end=$(date +%s%N)
  # Fields 14 and 15 of the process's stat line (after the parenthesised
  # command name): user and system time in clock ticks.
  cpu_ms=$(sed 's/^.*) //' "/proc/$pid/stat" | awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($12 + $13) * 1000 / hz }')
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for ((n = 0; n < 100; n++)); do
    [ -z "$(xdotool search --onlyvisible --name "$window" 2>/dev/null || true)" ] && break
    sleep 0.02
  done
  ms=$(((end - start) / 1000000))
}

# Pairs: the wizard, then the bare window at once after it, so that both of a
# pair meet the same load of the machine; the ratio of each pair, and the
# median of those ratios. One pair first, outside the count, warms the file
# cache and fontconfig's for both.
wizard_times=() bare_times=() ratios=() cpu_ratios=()
for ((run = 0; run <= runs; run++)); do
  time_one_start "$title" wizard "$program"
  wizard_ms=$ms wizard_cpu=$cpu_ms
  time_one_start "$bare_title" bare "$bare" "$bare_title" "${bare_size[@]}"
  bare_ms=$ms bare_cpu=$cpu_ms
  ratio=$(awk -v w="$wizard_ms" -v b="$bare_ms" 'BEGIN { printf "%.3f", w / (b > 0 ? b : 1) }')
  cpu_ratio=$(awk -v w="$wizard_cpu" -v b="$bare_cpu" 'BEGIN { printf "%.3f", w / (b > 0 ? b : 1) }')
  if [ "$run" -eq 0 ]; then
    echo "warm-up pair: wizard ${wizard_ms} ms (cpu ${wizard_cpu} ms), bare Qt window ${bare_ms} ms (cpu ${bare_cpu} ms)"
  else
    echo "pair $run: wizard ${wizard_ms} ms (cpu ${wizard_cpu} ms), bare Qt window ${bare_ms} ms" \
      "(cpu ${bare_cpu} ms), ratio $ratio (cpu $cpu_ratio)"
    wizard_times+=("$wizard_ms") bare_times+=("$bare_ms") ratios+=("$ratio") cpu_ratios+=("$cpu_ratio")
  fi
done
wizard_median=$(printf '%s\n' "${wizard_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
ratio_median=$(printf '%s\n' "${ratios[@]}" | median)
cpu_ratio_median=$(printf '%s\n' "${cpu_ratios[@]}" | median)
echo "load $(cut -d' ' -f1-3 /proc/loadavg); over $runs pairs: median wizard ${wizard_median} ms," \
  "median bare Qt window ${bare_median} ms; median of the pairs' ratios $(printf '%.2f' "$ratio_median")" \
  "(target 1.5 at most); of their processor times $(printf '%.2f' "$cpu_ratio_median")"
