#!/usr/bin/env bash
# The preview's toolbar under its own Xvfb, D-Bus session bus and
# accessibility bus: PreviewUnderX shows a three-page report in each of the
# five themes, and this script types each zoom (25, 100, 150 and 250 %) into
# the zoom box with real key events, takes a screenshot of the screen and
# checks that the box shows the zoom whole (check_zoom_box.py). In the first
# theme it also reads and sets the toolbar through AT-SPI
# (accessible_preview.py). In two themes the report has its text search on
# (in Aluminum with Show All, as the wizard's quote, in Whidbey one hit at a
# time): with the find-text pane open, and again once it has found its hits,
# a zoom typed into the zoom box, Page Width, 100 %, a page typed into the
# page box and First Page each have their effect at once. The screenshots
# (zoom-<theme>-<zoom>.png, zoom-<theme>-search.png: the zoom box typed into
# while the hits show) stay in the folder.
#
#   preview_toolbar_test.sh <PreviewUnderX> <layout> <folder>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <PreviewUnderX> <layout> <folder>" >&2; exit 2; }
program=$1 layout=$2 folder=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"

for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
done

start_accessibility_session
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8
# The report goes to the screen: the printer list asks a CUPS server that is
# not there, never the machine's own.
export CUPS_SERVER="$work/no-cups.sock"
# Settings (the saved theme) go to a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder"/zoom-*.png
shot_prefix=zoom-
source "$here/preview_session.sh"

failed=0
# Takes screenshot $1 until it shows the zoom box painted as last logged
# (its place and ink width), up to the wait limit; says what it saw, and
# marks the run failed when the box never showed its text whole.
zoom_box_shot() {
  local box_shot=$1 verdict=""
  zoom_shown() {
    shot "$box_shot"
    read -r _ _ left top right bottom _ <<<"$(last '^box zoom ')"
    read -r _ _ ink <<<"$(last '^ink zoom ')"
    verdict=$(/usr/bin/python3 -B "$here/check_zoom_box.py" "$folder/zoom-$box_shot.png" \
      "$left" "$top" "$right" "$bottom" "$ink")
  }
  if wait_for zoom_shown; then
    echo "$box_shot: $verdict"
  else
    echo "$box_shot: $verdict (the last of the shots taken for $wait_limit s)"
    failed=1
  fi
}

# The toolbar with the find-text pane open, in state $2 of the search: a
# zoom typed into the zoom box, Page Width, 100 %, a page typed into the
# page box and First Page each take effect (the first click after the typed
# zoom included). With $1, a screenshot of the zoom box typed into.
toolbar_works() {
  local shot_name=$1 state=$2
  enter_in_box zoom 150 '^state page=[0-9]* zoom=150 setting=3 ' "$state: typing 150 into the zoom box did not zoom to 150 %"
  [ -z "$shot_name" ] || zoom_box_shot "$shot_name"
  click_for item 5 '^state .* setting=1 ' "$state: Page Width after the typed zoom did not fit the page's width"
  click_for item 6 '^state .* zoom=100 setting=2 ' "$state: 100 % did not zoom to 100 %"
  enter_in_box page 2 '^state page=2 ' "$state: typing 2 into the page box did not show page 2"
  click_for item 7 '^state page=1 ' "$state: First Page did not show page 1"
  echo "$state: the zoom box, Page Width, 100 %, the page box and First Page work"
}

# The find-text pane shown with the toolbar's button; the toolbar works with
# it open, and again once Enter in its text box has found the hits.
search_steps() {
  local name=$1 n
  n=$(lines)
  click_for item 3 '^pane 1$' "the text-search button did not show the find-text pane"
  expect_line '^control edtFind ' "the find-text pane shows no text box" "$n"
  toolbar_works "" "the pane open"
  n=$(lines)
  type_into control edtFind Stove
  xdotool key Return
  expect_line '^found Found [1-9]' "Enter in the find-text box found no \"Stove\"" "$n"
  toolbar_works "$name-search" "the hits shown ($(last '^found ' | tr -s ' '))"
  last '^found ' | grep -q '^found Found [1-9]' || fail "the toolbar's steps cleared the search: $(last '^found ')"
}

for theme in Office2003 Default Aluminum OfficeXP Whidbey; do
  echo "--- $theme"
  case $theme in
    Aluminum) search=show-all ;;
    Whidbey) search=search ;;
    *) search= ;;
  esac
  start_preview "$theme" $search
  grep -q "^theme $theme\$" "$log" || fail "the theme is not $theme: $(head -n 1 "$log")"
  name=$(tr '[:upper:]' '[:lower:]' <<<"$theme")
  for zoom in 25 100 150 250; do
    n=$(lines)
    enter_in_box zoom "$zoom" "^state page=1 zoom=$zoom " "typing $zoom into the zoom box did not zoom to $zoom %"
    expect_line "^box zoom .* $zoom%\$" "the zoom box does not show $zoom%" "$n"
    # The box's last place and ink width are logged; until the screen shows
    # the box painted anew the shot is taken again.
    zoom_box_shot "$name-$zoom"
  done
  if [ -n "$search" ]; then
    echo "--- $theme, text search ($search)"
    search_steps "$name"
  fi
  if [ "$theme" = Office2003 ]; then
    echo "--- AT-SPI"
    # On the last page the outline lists every page.
    click item 10
    expect_line '^nodes .*|+Page 3' "the outline does not list page 3 on the last page"
    wait_for pages_done || fail "the preview did not finish its pages within $wait_limit s: $(last '^item 11 ')"
    "${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/accessible_preview.py" "$log" "$(program_app_pid)" || failed=1
  fi
  end_preview
done
echo "screenshots: $folder"
[ "$failed" -eq 0 ] || fail "the zoom box or the toolbar's accessible objects are not right (see above)"
echo "all checks passed"
