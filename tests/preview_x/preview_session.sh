# Driving PreviewUnderX under X (sourced after tests/gui/xsession.sh, not
# run): starting it on a layout in a theme, waiting for the lines it logs,
# aiming real pointer and key events (xdotool) at what it logged, taking
# screenshots and closing it. The caller sets program, layout and folder;
# screenshots are <folder>/<shot_prefix><name>.png.
shot_prefix=${shot_prefix:-preview-}
log="$work/preview.log"
program_pid=

# Starts the program in theme $1 (with its further arguments $2..) and
# waits until the preview shows page 1.
start_preview() {
  : >"$log"
  "${tie[@]}" timeout "$run_limit" "$program" "$layout" "$1" "$log" "${@:2}" >"$work/preview.out" 2>"$work/preview.err" &
  program_pid=$!
  started+=("$program_pid")
  expect_line '^ready$' "the preview did not show page 1"
}
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# Waits for a log line matching $1 (after the first $3 lines, 0 by
# default) while the program runs, up to the wait limit; fails with $2,
# what was waited for and the log's last lines.
expect_line() {
  local pattern=$1 what=$2 after=${3:-0} ended=""
  # (grep reads to the end: no early exit that would break tail's pipe.)
  seen() { tail -n +"$((after + 1))" "$log" | grep -- "$pattern" >/dev/null || program_ended; }
  wait_for seen || true
  program_ended && ended=" (the program has ended)"
  tail -n +"$((after + 1))" "$log" | grep -- "$pattern" >/dev/null ||
    fail "$what: no line '$pattern' within $wait_limit s$ended; log: $(tail -n 15 "$log" | tr '\n' '|') $(cat "$work/preview.err")"
}
lines() { wc -l <"$log"; }
last() { grep -- "$1" "$log" | tail -n 1; }

# The centre of a toolbar button by its action, of an edit box, of a
# dialog control, from the lines the program logged.
centre_of() {
  # (An item line has the button's name before its place.)
  awk -v kind="$1" -v key="$2" '$1 == kind && $2 == key { f = kind == "item" ? 4 : 3
      x = int(($f + $(f + 2)) / 2); y = int(($(f + 1) + $(f + 3)) / 2) }
    END { if (x != "") print x, y }' "$log"
}
# Moves the pointer onto control $2 of kind $1 and runs xdotool's $3.. there.
at_control() {
  local x y kind=$1 name=$2
  shift 2
  read -r x y <<<"$(centre_of "$kind" "$name")"
  [ -n "${x:-}" ] || fail "no $kind '$name' in the log: $(tr '\n' '|' <"$log")"
  # The X server hands the program the pointer's arrival before the press.
  xdotool mousemove "$x" "$y" "$@"
}
click() { at_control "$1" "$2" click 1; }
# Clicks control $2 of kind $1 and waits for a log line matching $3 written
# after the click; fails with $4.
click_for() {
  local n
  n=$(lines)
  click "$1" "$2"
  expect_line "$3" "$4" "$n"
}
# Clicks an edit and replaces its text with $3 (typed). The caller waits for
# the effect (the value the program logs).
type_into() {
  click "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 60 "$3"
}
# Clicks the toolbar's edit box $1 ("page" or "zoom"), types $2 and Return,
# and waits for a line matching $3; fails with $4. A click on the box begins
# its editing at the press and again at the release, and keys that arrive in
# between go to no edit: on a busy machine they may. What was typed then
# takes a wrong value (or none, and the wait runs out), and the box is typed
# into once more, at most three times.
#
# Lines are written only when they change, so a value that took late is
# looked for from before the first try (typed again it would log nothing
# new). A try has settled on another value when the view is idle after its
# Return: the click alone redraws the page (the box offers its text again at
# the release), and that redraw's idle state says nothing of what was typed.
enter_in_box() {
  local box=$1 text=$2 pattern=$3 what=$4 attempt first n up typed
  first=$(lines)
  box_done() { tail -n +"$((first + 1))" "$log" | grep -- "$pattern" >/dev/null; }
  box_settled() { box_done || tail -n +"$((typed + 1))" "$log" | grep -- '^state .* busy=0' >/dev/null; }
  for attempt in 1 2 3; do
    n=$(lines)
    xdotool mousemove 0 0
    click box "$box"
    # The editing the release begins, not the one of the press: keys sent
    # between the two would go to no edit.
    expect_line '^button up ' "the click on the $box box was not released" "$n"
    up=$(grep -n '^button up ' "$log" | tail -n 1 | cut -d: -f1)
    expect_line "^editing $box 1\$" "a click on the $box box did not begin the editing" "$up"
    xdotool key ctrl+a
    xdotool type --delay 60 "$text"
    xdotool key Return
    typed=$(lines)
    # Done, or settled on another value (or nothing came within the limit).
    wait_for box_settled || true
    box_done && return 0
    echo "typing $text into the $box box took: $(last '^state ') (try $attempt)"
  done
  fail "$what: no line '$pattern' after three tries; log: $(tail -n 15 "$log" | tr '\n' '|')"
}
# In the print dialog: picks printer $1 from the printer list as a user does
# (a click opens the list, arrow keys walk it, Return takes the entry) and
# waits until the dialog has it. Fails when the dialog does not offer it or
# has it chosen already (a pick could not be told).
pick_printer() {
  local n current entries target steps key i
  n=$(lines)
  read -r _ _ current entries <<<"$(last '^value cbxPrinters ')"
  target=$(tr '|' '\n' <<<"$entries" | grep -n -x -- "$1" | cut -d: -f1) || fail "the dialog does not offer $1: $entries"
  target=$((target - 1))
  [ "$current" -ne "$target" ] || fail "$1 is chosen already ($entries); the test could not tell a pick"
  # The press opens the list. A release taken once the list has been open
  # a while (on a busy machine, the release may come that late) takes the
  # entry under the pointer and closes the list: the keys would then walk
  # the closed box and Return would OK the dialog. So the button stays down
  # while the keys walk the open list, and comes up once Return closed it.
  at_control control cbxPrinters mousedown 1
  expect_line '^list cbxPrinters 1$' "a press on the printer box did not open its list" "$n"
  steps=$((target - current))
  if [ "$steps" -gt 0 ]; then key=Down; else key=Up; steps=$((-steps)); fi
  for ((i = 0; i < steps; i++)); do xdotool key "$key"; done
  xdotool key Return
  xdotool mouseup 1
  expect_line "^value cbxPrinters $target " "$1 was not picked" "$n"
  expect_line '^list cbxPrinters 0$' "the printer list stayed open after Return" "$n"
}
shot() { timeout "$wait_limit" import -window root "$folder/$shot_prefix$1.png" || fail "import could not take $1"; }
# Whether the preview has made its pages: its Cancel button is Close again.
pages_done() { last '^item 11 ' | grep -q '^item 11 Close '; }
# Closes the preview with its Close button, once it has made its pages (the
# same button cancels them before), and waits for the program's end.
end_preview() {
  wait_for pages_done || fail "the preview did not finish its pages within $wait_limit s: $(last '^item 11 ')"
  click item 11
  expect_line '^preview closed$' "the Close button did not close the preview"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "PreviewUnderX failed (status $status): $(cat "$work/preview.err")"
}
# The program's own pid: it runs under timeout, and the accessibility bus
# knows it by its own.
program_app_pid() {
  local pid
  pid="$(cat "/proc/$program_pid/task/$program_pid/children" 2>/dev/null | awk '{print $1}')"
  [[ "$pid" =~ ^[0-9]+$ ]] || fail "no pid of PreviewUnderX under timeout ($program_pid)"
  echo "$pid"
}
