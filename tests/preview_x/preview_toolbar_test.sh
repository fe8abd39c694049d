#!/usr/bin/env bash
# The preview's toolbar under its own Xvfb, D-Bus session bus and
# accessibility bus: PreviewUnderX shows a three-page report in each of the
# five themes, and this script types each zoom (25, 100, 150 and 250 %) into
# the zoom box with real key events, takes a screenshot of the screen and
# checks that the box shows the zoom whole (check_zoom_box.py). In the first
# theme it also reads and sets the toolbar through AT-SPI
# (accessible_preview.py). The screenshots (zoom-<theme>-<zoom>.png) stay in
# the folder.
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
for theme in Office2003 Default Aluminum OfficeXP Whidbey; do
  echo "--- $theme"
  start_preview "$theme"
  grep -q "^theme $theme\$" "$log" || fail "the theme is not $theme: $(head -n 1 "$log")"
  name=$(tr '[:upper:]' '[:lower:]' <<<"$theme")
  for zoom in 25 100 150 250; do
    n=$(lines)
    enter_in_box zoom "$zoom" "^state page=1 zoom=$zoom " "typing $zoom into the zoom box did not zoom to $zoom %"
    expect_line "^box zoom .* $zoom%\$" "the zoom box does not show $zoom%" "$n"
    # The box's last place and ink width are logged; until the screen shows
    # the box painted anew the shot is taken again.
    zoom_shown() {
      shot "$name-$zoom"
      read -r _ _ left top right bottom _ <<<"$(last '^box zoom ')"
      read -r _ _ ink <<<"$(last '^ink zoom ')"
      verdict=$(/usr/bin/python3 -B "$here/check_zoom_box.py" "$folder/zoom-$name-$zoom.png" \
        "$left" "$top" "$right" "$bottom" "$ink")
    }
    if wait_for zoom_shown; then
      echo "$theme $zoom %: $verdict"
    else
      echo "$theme $zoom %: $verdict (the last of the shots taken for $wait_limit s)"
      failed=1
    fi
  done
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
