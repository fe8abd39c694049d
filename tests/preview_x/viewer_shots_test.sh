#!/usr/bin/env bash
# Shows a three-page report in the page viewer under its own Xvfb, takes a
# screenshot of the X screen at each of three zooms and checks its pixels.
#
#   viewer_shots_test.sh <ViewerShots> <folder>
#
# The program writes <shot>.probes and <shot>.ready into the folder for each
# zoom, once the viewer has painted it, and waits for <shot>.taken; until the
# screen shows what the probes say, the shot is taken again (the X server
# may still be putting the painting on the screen). The screenshots
# (<shot>.png) stay in the folder.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <ViewerShots> <folder>" >&2; exit 2; }
program=$1 folder=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"

for tool in import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (package imagemagick)"
done

start_xvfb
export QT_QPA_PLATFORM=xcb
shots=(viewer-wholepage viewer-pagewidth viewer-100)
mkdir -p "$folder"
for shot in "${shots[@]}"; do
  rm -f "$folder/$shot".{png,probes,ready,taken}
done

"${tie[@]}" timeout "$run_limit" "$program" "$folder" >"$work/shots.out" 2>"$work/shots.err" &
shots_pid=$!
started+=("$shots_pid")
ready_or_ended() { [ -e "$folder/$1.ready" ] || ! kill -0 "$shots_pid" 2>/dev/null; }
shown() {
  timeout "$wait_limit" import -window root "$folder/$1.png" || fail "import could not take $1"
  timeout "$wait_limit" /usr/bin/python3 -B "$here/check_viewer_shots.py" "$folder" "$1" >"$work/$1.check"
}
checked=0
for shot in "${shots[@]}"; do
  wait_for ready_or_ended "$shot" || fail "$shot was not ready within $wait_limit s"
  [ -e "$folder/$shot.ready" ] || { cat "$work/shots.out" "$work/shots.err" >&2; fail "ViewerShots ended before $shot"; }
  wait_for shown "$shot" || checked=1
  cat "$work/$shot.check"
  : >"$folder/$shot.taken"
done
status=0
wait "$shots_pid" || status=$?
cat "$work/shots.out"
cat "$work/shots.err" >&2
[ "$status" -eq 0 ] || fail "ViewerShots failed (status $status)"
for shot in "${shots[@]}"; do
  rm -f "$folder/$shot".{ready,taken}
done
echo "screenshots: $folder"
[ "$checked" -eq 0 ] || fail "a screenshot does not show what its probes say (the last of the shots taken for $wait_limit s, above)"
