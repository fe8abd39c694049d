#!/usr/bin/env bash
# How long the wizard takes from exec to its main window being mapped on a
# real X server (its own Xvfb, no window manager). Runs the program RUNS
# times (5 unless set), prints each time and the median, and stops each
# program it started by its process id.
#
#   startup_time.sh [program]     (default: build/app/cenapeci of this tree)
#
# The window is looked for every few milliseconds (xdotool's own --sync
# waits half a second between looks, too coarse for this).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="${1:-$here/../build/app/cenapeci}"
runs="${RUNS:-5}"
title='Izracunajte ukupnu cenu kaljeve peci'
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing (package xdotool)" >&2; exit 1; }
source "$here/../tests/gui/xsession.sh"

start_xvfb
export QT_QPA_PLATFORM=xcb
# A first start outside the count warms the file cache and fontconfig's.
times=()
for ((run = 0; run <= runs; run++)); do
  start=$(date +%s%N)
  "$program" >"$work/run$run.out" 2>"$work/run$run.err" &
  pid=$!
  started+=("$pid")
  found=""
  deadline=$((start + 30000000000))
  while [ -z "$found" ]; do
    found="$(xdotool search --onlyvisible --name "$title" 2>/dev/null || true)"
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed: $(tail -5 "$work/run$run.err")"
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "no window within 30 s"
    sleep 0.005
  done
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Wait until the window is gone before the next start.
  for ((n = 0; n < 100; n++)); do
    [ -z "$(xdotool search --onlyvisible --name "$title" 2>/dev/null || true)" ] && break
    sleep 0.02
  done
  ms=$(((end - start) / 1000000))
  if [ "$run" -eq 0 ]; then
    echo "warm-up start: ${ms} ms"
  else
    echo "start $run: ${ms} ms"
    times+=("$ms")
  fi
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }')
echo "median start-up to mapped window: ${median} ms over ${#times[@]} runs"
