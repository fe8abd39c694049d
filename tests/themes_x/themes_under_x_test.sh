#!/usr/bin/env bash
# Shows the themed toolbar layer under its own Xvfb and takes screenshots in
# every registered theme: the toolbars at rest, a button and the edit item
# hot and a button held down with real pointer events (xdotool), and the
# popup menu with its
# submenu open. Then it switches the theme at run time and back, and runs the
# checker of the screenshots (check_theme_shots.py). Screenshots stay in the
# folder as theme-<theme>-<scene>.png.
#
#   themes_under_x_test.sh <ThemeGallery> <folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <ThemeGallery> <folder>" >&2; exit 2; }
program=$1 folder=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"

for tool in xdotool import convert python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick, python3)"
done

start_xvfb
export QT_QPA_PLATFORM=xcb
mkdir -p "$folder"
rm -f "$folder"/theme-*.png "$folder"/theme-gallery.log
log="$work/gallery.log"
: >"$log"
: >"$log.cmd"
timeout 200 "$program" "$log" >"$work/gallery.out" 2>"$work/gallery.err" &
gallery_pid=$!
started+=("$gallery_pid")
ready_or_ended() { grep -q '^ready$' "$log" || ! kill -0 "$gallery_pid" 2>/dev/null; }
wait_for 30 ready_or_ended || fail "the gallery did not show within 30 s"
grep -q '^ready$' "$log" || { cat "$work/gallery.err" >&2; fail "ThemeGallery ended before it was ready"; }

# The last rectangle logged for an entry: "viewer <bar> <caption>" or
# "pviewer <level> <caption>".
rect_of() { awk -v a="$1" -v b="$2" -v c="$3" '$1 == a && $2 == b && $3 == c { r = $4 " " $5 " " $6 " " $7 } END { print r }' "$log"; }
centre_of() { rect_of "$@" | awk 'NF == 4 { printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }'; }
last_popup() { awk -v l="$1" '$1 == "popup" && $2 == l { s = $3 } END { print s }' "$log"; }
shot() {
  sleep 0.6
  timeout 30 import -window root "$folder/theme-$1.png" || fail "import could not take $1"
}
switch_to() {
  echo "theme $1" >>"$log.cmd"
  current_is() { [ "$(awk '$1 == "current" { c = $2 } END { print c }' "$log")" = "$1" ]; }
  wait_for 10 current_is "$1" || fail "the switch to $1 was not done: $(tail -3 "$log")"
}
away() { xdotool mousemove 5 1000; sleep 0.4; }

for caption in Normal Hot Pressed Checked Disabled Menu; do
  [ -n "$(centre_of viewer Bar "$caption")" ] || fail "no entry '$caption' on the toolbar: $(cat "$log")"
done
read -r -a themes <<<"$(awk '$1 == "themes" { $1 = ""; print; exit }' "$log")"
[ "${#themes[@]}" -ge 2 ] || fail "fewer than two themes registered: ${themes[*]}"

for theme in "${themes[@]}"; do
  switch_to "$theme"
  away
  shot "$theme-rest"
  read -r x y <<<"$(centre_of viewer Bar Hot)"
  xdotool mousemove "$x" "$y"
  shot "$theme-hot"
  read -r x y <<<"$(centre_of viewer Bar Edit)"
  xdotool mousemove "$x" "$y"
  shot "$theme-edithot"
  read -r x y <<<"$(centre_of viewer Bar Pressed)"
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool mousedown 1
  shot "$theme-pressed"
  xdotool mouseup 1
  away
  # The menu, then its submenu through the pointer resting on "More".
  read -r x y <<<"$(centre_of viewer Bar Menu)"
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool click 1
  popup_open() { [ -n "$(last_popup "$1")" ] && [ "$(last_popup "$1")" != closed ]; }
  wait_for 10 popup_open 1 || fail "$theme: the menu did not open: $(tail -5 "$log")"
  read -r x y <<<"$(centre_of pviewer 1 More)"
  [ -n "$x" ] || fail "$theme: no entry More in the menu"
  xdotool mousemove "$((x - 5))" "$y"
  sleep 0.2
  xdotool mousemove "$x" "$y"
  wait_for 10 popup_open 2 || fail "$theme: the submenu did not open: $(tail -5 "$log")"
  read -r x y <<<"$(centre_of pviewer 2 Inner_one)"
  xdotool mousemove "$x" "$y"
  shot "$theme-menu"
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  popup_closed() { [ "$(last_popup 1)" = closed ]; }
  wait_for 10 popup_closed || fail "$theme: the menu did not close"
  away
done
# The switch at run time: back to the first theme with nothing touched.
switch_to "${themes[0]}"
away
shot "${themes[0]}-back"

cp "$log" "$folder/theme-gallery.log"
python3 "$here/check_theme_shots.py" "$log" "$folder" || fail "the screenshots do not show the themes as they should"
echo "PASS: ${#themes[@]} themes shown, screenshots in $folder"
