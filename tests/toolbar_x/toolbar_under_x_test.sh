#!/usr/bin/env bash
# Drives a toolbar built with the framework alone under its own Xvfb with
# real pointer and key events (xdotool): a button click, a split button's
# submenu opened and an entry chosen, a submenu opened and closed with
# Escape, and text typed into the edit item. Checks what reached the
# handlers (each exactly once) and keeps screenshots in the folder.
#
#   toolbar_under_x_test.sh <ToolbarDemo> <folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <ToolbarDemo> <folder>" >&2; exit 2; }
program=$1 folder=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"
source "$here/demo_session.sh"

start_pointer_session "$folder" toolbar
start_demo "$program" "the toolbar"

# The centre of an entry ("viewer <caption> <left> <top> <right> <bottom>"),
# or a point at a given offset from its right edge.
centre() { awk -v c="$1" '$1 == "viewer" && $2 == c { printf "%d %d", ($3 + $5) / 2, ($4 + $6) / 2 }' "$log"; }
from_right() { awk -v c="$1" -v d="$2" '$1 == "viewer" && $2 == c { printf "%d %d", $5 - d, ($4 + $6) / 2 }' "$log"; }
for caption in Print Close Zoom Page; do
  [ -n "$(centre "$caption")" ] || fail "no entry '$caption' on the toolbar: $(cat "$log")"
done

# Moves to x y, then clicks there (each a real event of the X server, which
# hands the program the pointer's arrival before the press: the entry under
# the pointer is hot before the press comes). Each click is followed by a
# wait for its effect.
click_at() {
  xdotool mousemove "$1" "$2" click 1
}
expect_once() {
  local n
  n=$(count "$1")
  [ "$n" -eq 1 ] || fail "'$1' reached its handler $n times; log: $(tr '\n' '|' <"$log")"
}

shot start
# A button: its click runs once, after the loop.
read -r x y <<<"$(centre Print)"
click_at "$x" "$y"
wait_logged "click Print" || fail "the click did not reach Print"
expect_once "click Print"

# The split button's arrow opens the submenu; choosing an entry clicks it.
read -r x y <<<"$(from_right Zoom 4)"
click_at "$x" "$y"
wait_logged "popup Zoom" || fail "the submenu did not open; log: $(tr '\n' '|' <"$log")"
shot submenu
[ "$(count 'click Zoom')" -eq 0 ] || fail "the arrow clicked the button itself"
# The submenu lies below the button: its second entry is about one entry
# height below the first.
read -r zx zy <<<"$(centre Zoom)"
read -r top bottom <<<"$(awk '$1 == "viewer" && $2 == "Zoom" { print $4, $6 }' "$log")"
h=$((bottom - top))
click_at "$((zx - 10))" "$((bottom + 4 + h + h / 2))"
wait_logged "click Page width" || fail "the entry was not clicked; log: $(tr '\n' '|' <"$log")"
expect_once "click Page width"

# Opened again and closed with Escape: nothing is clicked.
read -r x y <<<"$(from_right Zoom 4)"
click_at "$x" "$y"
wait_logged "popup Zoom" 2 || fail "the submenu did not open again"
xdotool key Escape
# Nothing is clicked: half a second in which no click may come.
sleep 0.5
shot closed
[ "$(count 'click Whole page')" -eq 0 ] || fail "Escape clicked an entry"

# The edit item: a click starts editing (the keys wait until it has), typed
# text and Enter accept it.
read -r x y <<<"$(centre Page)"
click_at "$x" "$y"
wait_logged "editing Page" || fail "the click did not begin the editing; log: $(tr '\n' '|' <"$log")"
xdotool type --delay 80 "125"
shot editing
xdotool key Return
wait_logged "accept 125" || fail "the text was not accepted; log: $(tr '\n' '|' <"$log")"
expect_once "accept 125"

echo "what reached the handlers:"
grep -v '^viewer\|^ready' "$log" || true
echo "screenshots: $folder"
