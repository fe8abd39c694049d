#!/usr/bin/env bash
# The preview's text search in the wizard itself, under its own Xvfb, D-Bus
# session bus and accessibility bus, against the private CUPS server of
# tests/printing/private_cups.sh (which runs this script).
# search_drive.py makes a quote of two pages, opens its preview, shows the
# find-text pane with the toolbar's button, finds "dinara" with Show All on
# (as the quote's layout starts it) and checks the status bar's count, read
# through AT-SPI, against the highlights painted on a screenshot; then,
# with Show All off, Next walks the hits one by one across both pages (the
# first Next pressed through AT-SPI, after the pane's controls are read as
# a screen reader reads them), and a zoom button is toggled through AT-SPI.
# Between the two it finds a character that stands between other letters
# at 70, 140 and 250 % and checks on the screenshots that each highlight
# holds its hits' ink and no other letter's; the program is then started
# again in a second theme (read once, when it makes its first preview
# toolbar) for the same check on a one-page quote.
# Screenshots (search-*.png) stay in the folder.
#
#   private_cups.sh search_under_x_test.sh <cenapeci> <form file> <folder>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: private_cups.sh $0 <cenapeci> <form file> <folder>" >&2; exit 2; }
program=$1 form=$2 folder=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -n "${FOLIAN_CUPS_DIR:-}" ] || { echo "FAIL: run me through tests/printing/private_cups.sh" >&2; exit 1; }
cups_server=$CUPS_SERVER
source "$here/../gui/xsession.sh"
export CUPS_SERVER=$cups_server

for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
done
[ -x "$program" ] || fail "no program $program"

start_accessibility_session
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder"/search-*.png

start_program "$program"
app_pid=$APP_PID
echo "cenapeci pid $app_pid"

"${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/search_drive.py" "$app_pid" "$form" "$folder" ||
  fail "the text search (see above); program: $(tail -n 5 "$work/program.err" | tr '\n' '|')"

# The program ends (its wrapper passes the signal on) and leaves the list of
# processes to stop, so that no pid of it is signalled once it is gone.
kill "$PROGRAM_PID"
program_gone() { ! kill -0 "$app_pid" 2>/dev/null && ! kill -0 "$PROGRAM_PID" 2>/dev/null; }
wait_for program_gone || fail "the program did not end within $wait_limit s"
kept=()
for pid in "${started[@]}"; do
  [ "$pid" = "$PROGRAM_PID" ] || [ "$pid" = "$app_pid" ] || kept+=("$pid")
done
started=("${kept[@]}")
printf '[ThemeInfo]\nThemeName=Whidbey\n' >"$XDG_CONFIG_HOME/Folian.ini"
start_program "$program"
app_pid=$APP_PID
echo "cenapeci pid $app_pid (Whidbey)"
"${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/search_drive.py" "$app_pid" "$form" "$folder" zooms whidbey ||
  fail "the highlights in Whidbey (see above); program: $(tail -n 5 "$work/program.err" | tr '\n' '|')"
echo "screenshots in $folder: $(ls "$folder" | grep '^search-.*\.png$' | tr '\n' ' ')"
echo "all checks passed"
