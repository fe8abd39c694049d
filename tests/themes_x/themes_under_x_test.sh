#!/usr/bin/env bash
# Shows the themed toolbar layer under its own Xvfb and takes screenshots in
# every registered theme: the toolbars at rest, a button and the edit item
# hot and a button held down with real pointer events (xdotool), and the
# popup menu with its
# submenu open. Then it switches the theme at run time and back, repeats the
# hot, pressed and menu scenes on a low-colour screen and with black-on-white
# and white-on-black system colours, and runs the checker of the screenshots
# (check_theme_shots.py). Screenshots stay in the folder as
# theme-<theme>-<scene>.png and theme-<theme>-<palette>-<scene>.png.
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
"${tie[@]}" timeout "$run_limit" "$program" "$log" >"$work/gallery.out" 2>"$work/gallery.err" &
gallery_pid=$!
started+=("$gallery_pid")
ready_or_ended() { grep -q '^ready$' "$log" || ! kill -0 "$gallery_pid" 2>/dev/null; }
wait_for ready_or_ended || fail "the gallery did not show within $wait_limit s"
grep -q '^ready$' "$log" || { cat "$work/gallery.err" >&2; fail "ThemeGallery ended before it was ready"; }

# The last rectangle logged for an entry: "viewer <bar> <caption>" or
# "pviewer <level> <caption>".
rect_of() { awk -v a="$1" -v b="$2" -v c="$3" '$1 == a && $2 == b && $3 == c { r = $4 " " $5 " " $6 " " $7 } END { print r }' "$log"; }
centre_of() { rect_of "$@" | awk 'NF == 4 { printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }'; }
last_popup() { awk -v l="$1" '$1 == "popup" && $2 == l { s = $3 } END { print s }' "$log"; }
shot() {
  timeout "$wait_limit" import -window root -crop 720x520+0+0 "$folder/theme-$1.png" || fail "import could not take $1"
}
# Waits until the toolbar's selected entry, painted, matches "$1" as the
# gallery logs it: "<caption or -> over=<0|1> capture=<0|1>" (an extended
# regular expression, anchored at both ends).
selected_is() { grep '^selected ' "$log" | tail -n 1 | grep -Eq "^selected $1\$"; }
wait_selected() {
  wait_for selected_is "$1" || fail "the toolbar did not show '$1' within $wait_limit s; last: $(grep '^selected ' "$log" | tail -n 1)"
}
# The pointer onto an entry of the toolbar, which shows it hot.
hover() {
  local x y
  read -r x y <<<"$(centre_of viewer Bar "$1")"
  xdotool mousemove "$x" "$y"
  wait_selected "$1 over=1 capture=0"
}
# The left button held down on an entry, which shows it pressed.
press() {
  hover "$1"
  xdotool mousedown 1
  wait_selected "$1 over=1 capture=1"
}
# Sends a command to the gallery and waits for its answer line (the
# answer's count grows, so repeating a command waits for it again).
answers() { grep -cx "$1" "$log" || true; }
run_command() {
  local before
  before=$(answers "$2")
  echo "$1" >>"$log.cmd"
  grown() { [ "$(answers "$1")" -gt "$2" ]; }
  wait_for grown "$2" "$before" || fail "'$1' was not done within $wait_limit s (no new '$2' line); log: $(tail -3 "$log" | tr '\n' '|')"
}
switch_to() { run_command "theme $1" "current $1"; }
# The pointer off the toolbar: no entry under it (one the keyboard chose in
# a menu may stay selected, not hot).
away() { xdotool mousemove 5 1000; wait_selected "[^ ]+ over=0 capture=0"; }

for caption in Normal Hot Pressed Checked Disabled Menu; do
  [ -n "$(centre_of viewer Bar "$caption")" ] || fail "no entry '$caption' on the toolbar: $(cat "$log")"
done
read -r -a themes <<<"$(awk '$1 == "themes" { $1 = ""; print; exit }' "$log")"
[ "${#themes[@]}" -ge 2 ] || fail "fewer than two themes registered: ${themes[*]}"

# The menu, then its submenu with "Inner one" selected: through the pointer
# resting on "More" and then on "Inner one", or with "keys" as $2 through
# the keyboard (Up to the last line, More, and Right into the submenu, which
# is quicker: no submenu delay). The shot is theme-$1.png.
menu_shot() {
  hover Menu
  xdotool click 1
  popup_open() { [ -n "$(last_popup "$1")" ] && [ "$(last_popup "$1")" != closed ]; }
  wait_for popup_open 1 || fail "$1: the menu did not open: $(tail -5 "$log")"
  if [ "${2:-}" = keys ]; then
    xdotool key Up Right
  else
    read -r x y <<<"$(centre_of pviewer 1 More)"
    [ -n "$x" ] || fail "$1: no entry More in the menu"
    xdotool mousemove "$((x - 5))" "$y" mousemove "$x" "$y"
  fi
  wait_for popup_open 2 || fail "$1: the submenu did not open: $(tail -5 "$log")"
  if [ "${2:-}" != keys ]; then
    read -r x y <<<"$(centre_of pviewer 2 Inner_one)"
    xdotool mousemove "$x" "$y"
  fi
  inner_selected() { grep '^pselected 2 ' "$log" | tail -n 1 | grep -q '^pselected 2 Inner_one$'; }
  wait_for inner_selected || fail "$1: Inner one was not selected: $(grep '^pselected 2 ' "$log" | tail -n 1)"
  shot "$1"
  # Escape twice: the submenu, then (once it has closed) the menu.
  popup_closed() { [ "$(last_popup "$1")" = closed ]; }
  xdotool key Escape
  wait_for popup_closed 2 || fail "$1: the submenu did not close on Escape"
  xdotool key Escape
  wait_for popup_closed 1 || fail "$1: the menu did not close"
  away
}

for theme in "${themes[@]}"; do
  switch_to "$theme"
  away
  shot "$theme-rest"
  hover Hot
  shot "$theme-hot"
  hover Edit
  shot "$theme-edithot"
  press Pressed
  shot "$theme-pressed"
  xdotool mouseup 1
  away
  menu_shot "$theme-menu"
done
# The switch at run time: back to the first theme with nothing touched.
switch_to "${themes[0]}"
away
shot "${themes[0]}-back"

# Low colour (a screen of 8 bits), then the system colours black on white
# and white on black: in every theme but Probe, Hot under the pointer (the
# other buttons at rest beside it), Pressed held down, and the menu with its
# submenu (theme-<theme>-<palette>-<scene>.png).
for palette in low-colour black-on-white white-on-black; do
  case $palette in
    low-colour) run_command "depth 8" "depth 8" ;;
    *)
      run_command "depth 0" "depth 0"
      run_command "palette $palette" "palette $palette"
      ;;
  esac
  for theme in "${themes[@]}"; do
    [ "$theme" != Probe ] || continue
    switch_to "$theme"
    hover Hot
    shot "$theme-$palette-hot"
    press Pressed
    shot "$theme-$palette-pressed"
    xdotool mouseup 1
    away
    menu_shot "$theme-$palette-menu" keys
  done
done

cp "$log" "$folder/theme-gallery.log"
/usr/bin/python3 -B "$here/check_theme_shots.py" "$log" "$folder" || fail "the screenshots do not show the themes as they should"
echo "PASS: ${#themes[@]} themes shown, screenshots in $folder"
