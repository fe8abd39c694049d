#!/usr/bin/env bash
# How long the wizard takes from exec to its main window being mapped on a
# real X server (its own Xvfb, no window manager), beside a bare Qt Widgets
# window (bench/qt/BareQtWindow: an empty window of the wizard's size) timed
# the same way on the same display. Runs each program RUNS times (5 unless
# set) after one warm-up start, prints each time and the medians, and the
# ratio of the wizard's median to the bare window's. Stops each program it
# started by its process id.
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

start_xvfb
export QT_QPA_PLATFORM=xcb

# Starts "$@" RUNS + 1 times, each time until the window titled $1 is mapped
# (the first start, outside the count, warms the file cache and fontconfig's);
# prints each time and sets `median` (milliseconds). $2 names the program in
# the lines printed.
time_starts() {
  local window="$1" name="$2" run start end pid found deadline ms n
  shift 2
  local times=()
  for ((run = 0; run <= runs; run++)); do
    start=$(date +%s%N)
    "$@" >"$work/run$run.out" 2>"$work/run$run.err" &
    pid=$!
    started+=("$pid")
    found=""
    deadline=$((start + 30000000000))
    while [ -z "$found" ]; do
      found="$(xdotool search --onlyvisible --name "$window" 2>/dev/null || true)"
      [ -n "$found" ] && break
      kill -0 "$pid" 2>/dev/null || fail "$name ended before its window showed: $(tail -5 "$work/run$run.err")"
      [ "$(date +%s%N)" -lt "$deadline" ] || fail "no window of $name within 30 s"
      sleep 0.005
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Wait until the window is gone before the next start.
    for ((n = 0; n < 100; n++)); do
      [ -z "$(xdotool search --onlyvisible --name "$window" 2>/dev/null || true)" ] && break
      sleep 0.02
    done
    ms=$(((end - start) / 1000000))
    if [ "$run" -eq 0 ]; then
      echo "$name warm-up start: ${ms} ms"
    else
      echo "$name start $run: ${ms} ms"
      times+=("$ms")
    fi
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }')
}

time_starts "$title" wizard "$program"
wizard_median=$median
time_starts "$bare_title" "bare window" "$bare" "$bare_title" "${bare_size[@]}"
bare_median=$median
echo "median start-up to mapped window over $runs runs: wizard ${wizard_median} ms, bare Qt window ${bare_median} ms," \
  "ratio $(awk -v w="$wizard_median" -v b="$bare_median" 'BEGIN { printf "%.2f", w / b }') (target 1.5 at most)"
