#!/usr/bin/env bash
# Drags toolbars between docks and the screen under its own Xvfb with real
# pointer events (xdotool): a toolbar dragged by its grip from the top dock
# to the left dock lands there vertical; dragged off the docks it floats; a
# double-click on its floating caption docks it back. Keeps screenshots
# (dock-*.png) in the folder.
#
#   dock_under_x_test.sh <DockDemo> <folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <DockDemo> <folder>" >&2; exit 2; }
program=$1 folder=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"
source "$here/demo_session.sh"

start_pointer_session "$folder" dock
start_demo "$program" "the form"

# The last reported line of a toolbar: "bar <name> <place> <l> <t> <r> <b>".
bar() { grep "^bar $1 " "$log" | tail -n 1; }
place() { bar "$1" | awk '{ print $3 }'; }
dock() { grep "^dock $1 " "$log" | tail -n 1; }
state() { tr '\n' '|' <"$log"; }

# The drag handle of a docked toolbar: near its leading edge (the left edge
# in a horizontal dock, the top edge in a vertical one).
grip() {
  bar "$1" | awk '{ if ($3 == "left") printf "%d %d", ($4 + $6) / 2, $5 + 4;
                    else printf "%d %d", $4 + 4, ($5 + $7) / 2 }'
}
# Presses at x1 y1, moves in steps to x2 y2 and releases there: real events
# of the X server, which hands them to the program in this order.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i steps=()
  for i in 1 2 3 4 5 6 7 8; do
    steps+=(mousemove "$((x1 + (x2 - x1) * i / 8))" "$((y1 + (y2 - y1) * i / 8))")
  done
  xdotool mousemove "$x1" "$y1" mousedown 1 "${steps[@]}" mouseup 1
}
# Each drag is followed by a wait for its effect.
# (The place is read anew at each look.)
placed() { [ "$(place "$1")" = "$2" ]; }
wait_place() { wait_for placed "$1" "$2"; }

[ "$(place Bar1)" = top ] || fail "Bar1 does not start in the top dock: $(state)"
[ "$(place Bar2)" = top ] || fail "Bar2 does not start in the top dock: $(state)"
shot start

# From the top dock to the left dock: it lands there, taller than wide.
read -r lx lt lr lb <<<"$(dock left | awk '{ print $3, $4, $5, $6 }')"
read -r gx gy <<<"$(grip Bar1)"
drag "$gx" "$gy" "$((lx + 2))" "$((lt + 120))"
wait_place Bar1 left || fail "Bar1 did not dock in the left dock: $(state)"
read -r l t r b <<<"$(bar Bar1 | awk '{ print $4, $5, $6, $7 }')"
[ $((b - t)) -gt $((r - l)) ] || fail "Bar1 is not vertical in the left dock: $(bar Bar1)"
[ "$(place Bar2)" = top ] || fail "Bar2 moved: $(bar Bar2)"
shot left

# Off the docks, into the middle of the form: it floats there.
read -r fl ft fr fb <<<"$(grep '^form ' "$log" | tail -n 1 | awk '{ print $2, $3, $4, $5 }')"
mx=$(((fl + fr) / 2)) my=$(((ft + fb) / 2))
read -r gx gy <<<"$(grip Bar1)"
drag "$gx" "$gy" "$mx" "$my"
wait_place Bar1 floating || fail "Bar1 did not float: $(state)"
read -r l t r b <<<"$(bar Bar1 | awk '{ print $4, $5, $6, $7 }')"
[ "$l" -le "$mx" ] && [ "$mx" -lt "$r" ] && [ "$t" -le "$my" ] && [ "$my" -lt "$b" ] ||
  fail "Bar1 floats away from where it was dropped ($mx, $my): $(bar Bar1)"
[ $((r - l)) -gt $((b - t)) ] || fail "the floating Bar1 is not horizontal: $(bar Bar1)"
shot floating

# A double-click on the floating caption docks it back (its last dock).
read -r cx cy <<<"$(grep '^caption Bar1 ' "$log" | tail -n 1 | awk '{ print $3, $4 }')"
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 120 1
wait_place Bar1 left || fail "the double-click did not dock Bar1 again: $(state)"
shot docked-again

echo "places:"
grep '^bar ' "$log" || true
echo "screenshots: $folder"
