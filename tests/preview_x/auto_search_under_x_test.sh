#!/usr/bin/env bash
# The auto-search dialog on a real X server (its own Xvfb), driven with real
# pointer and key events (xdotool): AutoSearchUnderX prints a report of
# twenty rows that asks for a city ("is equal to") and a quantity range
# ("between"); the values typed here must reach the report's query, so that
# the preview shows only the matching rows. Screenshots in <folder>:
# auto-search-one-group.png, auto-search-tabs-error.png,
# auto-search-tabs-message.png, auto-search-preview.png.
#
#   auto_search_under_x_test.sh <AutoSearchUnderX> <folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <AutoSearchUnderX> <folder>" >&2; exit 2; }
program=$1
folder=$2
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../gui/xsession.sh"
command -v xdotool >/dev/null || fail "xdotool is missing (package xdotool)"
command -v import >/dev/null || fail "import is missing (package imagemagick)"
mkdir -p "$folder"
start_xvfb
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

log="$work/search.log"
program_pid=
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# Waits for a log line matching $1 while the program runs, up to the wait
# limit; fails with $2, what was waited for and the log's last lines.
expect_line() {
  local pattern=$1 what=$2 ended=""
  seen() { grep -- "$pattern" "$log" >/dev/null || program_ended; }
  wait_for seen || true
  program_ended && ended=" (the program has ended)"
  grep -- "$pattern" "$log" >/dev/null ||
    fail "$what: no line '$pattern' within $wait_limit s$ended; log: $(tail -n 25 "$log" | tr '\n' '|') $(cat "$work/search.err")"
}
centre_of() {
  awk -v name="$1" '$1 == "control" && $2 == name { x = int(($3 + $5) / 2); y = int(($4 + $6) / 2) }
    END { if (x != "") print x, y }' "$log"
}
click() {
  local x y
  read -r x y <<<"$(centre_of "$1")"
  [ -n "${x:-}" ] || fail "no control '$1' in the log: $(tr '\n' '|' <"$log")"
  # The X server hands the program the pointer's arrival before the press.
  xdotool mousemove "$x" "$y" click 1
}
# Clicks an edit and types $2 into it; with a third argument, over the
# text it holds (select all first: in an empty edit a key checks the
# criterion's show-all box). The keys reach the edit after the click that
# gave it the keyboard.
type_into() {
  click "$1"
  [ $# -lt 3 ] || xdotool key ctrl+a
  xdotool type --delay 40 "$2"
}
shot() { timeout "$wait_limit" import -window root "$folder/auto-search-$1.png" || fail "import could not take $1"; }
start() {
  : >"$log"
  rm -f "$log.close"
  "${tie[@]}" timeout "$run_limit" "$program" "$1" "$log" >"$work/search.out" 2>"$work/search.err" &
  program_pid=$!
  started+=("$program_pid")
  expect_line '^dialog shown$' "the search dialog did not show"
  expect_line '^control btnOK ' "the OK button was not logged"
}
finish() {
  expect_line "$1" "the preview does not show the matching rows"
  expect_line '^ready$' "the preview did not settle"
  shot "$2"
  touch "$log.close"
  expect_line '^preview closed$' "the preview did not close"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "AutoSearchUnderX failed (status $status): $(cat "$work/search.err")"
}

# ---- one group: no tabs -------------------------------------------------------------------
start one
shot one-group
# Show all greys the quantity out; a click on the greyed edit takes it back.
click showall1
expect_line '^state 1 showall=1 enabled=0$' "show all did not grey the quantity out"
click value1
expect_line '^state 1 showall=0 enabled=1$' "a click on the greyed quantity did not enable it"
type_into value0 "Split"
type_into value1 "20"
type_into second1 "60"
click btnOK
expect_line '^dialog closed 1$' "OK did not close the dialog"
expect_line '^criteria Split|0;20,60|0$' "the criteria do not hold the typed values"
finish '^page 1 Item 6|Split|30|Item 10|Split|50$' preview

# ---- two groups: tabs, a failed OK --------------------------------------------------------
start tabs
expect_line '^tab 0 Cities image=-1 active=1$' "the Cities tab is not first"
expect_line '^tab 1 Quantities image=-1 active=0$' "the Quantities tab is not second"
type_into value0 "Zagreb"
click btnOK
expect_line '^tab 1 Quantities image=0 active=0$' "the failed OK did not mark the Quantities tab"
expect_line '^error 1 lots is not a valid number.$' "the invalid quantity shows no message"
grep -q '^dialog closed' "$log" && fail "the dialog closed on invalid values"
shot tabs-error
click tab1
expect_line '^tab 1 Quantities image=0 active=1$' "a click on the Quantities tab did not show it"
shot tabs-message
type_into value1 "10" replace
click btnOK
expect_line '^dialog closed 1$' "OK did not close the dialog"
expect_line '^criteria Zagreb|0;10,60|0$' "the criteria do not hold the typed values"
finish '^page 1 Item 5|Zagreb|25|Item 9|Zagreb|45$' tabs-preview
echo "auto-search under X: passed"
