# Shared by the window tests that need a real X server (sourced, not run).
#
# Each test runs its own Xvfb on a display the server picks itself (and, for
# the accessibility tests, its own D-Bus session bus and accessibility bus),
# keeps everything it makes in a temporary folder, waits for each effect up
# to the suite's one limit, and on exit stops every process it started, by
# process id, newest first. A test killed outright takes them with it.

# How long any wait waits for its effect, in seconds: the suite's one limit
# (FOLIAN_TEST_WAIT, 120 unless set; raise it for a slow machine). The
# programs and helpers the tests start read the same variable.
wait_limit=${FOLIAN_TEST_WAIT:-120}
[[ "$wait_limit" =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: FOLIAN_TEST_WAIT must be a number of seconds, not '$wait_limit'" >&2; exit 2; }
export FOLIAN_TEST_WAIT=$wait_limit
# A program a test starts ends by itself after this, so that none outlives a
# test stopped from outside; CTest gives a whole test as long, so it never
# cuts a slow but correct run short.
run_limit=$((wait_limit * 10))

work="$(mktemp -d "${TMPDIR:-/tmp}/folian-gui.XXXXXX")"
started=()

# Prefix for every process a test starts in the background: it is ended when
# the test's shell ends, even one killed outright (a CTest time limit), where
# no trap runs. Nothing it starts may fork off and leave the test.
tie=(setpriv --pdeathsig TERM)

stop_started() {
  local i n
  # A test may name more processes to stop (ones started on its behalf).
  if declare -F before_stop >/dev/null; then before_stop || true; fi
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2>/dev/null || true
  done
  # Each gets three seconds to end on its own before it is killed.
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    for ((n = 0; n < 30; n++)); do
      kill -0 "${started[i]}" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "${started[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_started EXIT
trap 'exit 130' INT TERM HUP

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits until the command given succeeds, for at most the wait limit;
# answers false when it runs out (the caller says what it waited for and
# what it saw).
wait_for() {
  local deadline=$((SECONDS + wait_limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Nothing from the caller's desktop session may leak in. Without a session
# bus address a D-Bus client under X would start one of its own (autolaunch)
# that outlives the test: say there is none unless the test starts one.
unset DISPLAY WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS SESSION_MANAGER XAUTHORITY
export DBUS_SESSION_BUS_ADDRESS=disabled:
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is missing (package xvfb)" >&2; exit 1; }
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Starts Xvfb (1280x1024, 24 bits) and exports DISPLAY. Given -displayfd
# and no display number, the server itself takes the first display no other
# server holds (it binds the display's socket, which only one server can)
# and writes its number there once it accepts clients: tests started side
# by side never race for a display.
start_xvfb() {
  local pid
  "${tie[@]}" Xvfb -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  pid=$!
  started+=("$pid")
  wait_for xvfb_settled "$pid" ||
    fail "Xvfb told no display within $wait_limit s (log: $(tail -3 "$work/xvfb.log" | tr '\n' '|'))"
  [[ "$(cat "$work/displayfd")" =~ ^[0-9]+$ ]] ||
    fail "Xvfb ended without a display (log: $(tail -3 "$work/xvfb.log" | tr '\n' '|'))"
  export DISPLAY=":$(cat "$work/displayfd")"
  echo "Xvfb $DISPLAY (pid $pid)"
}
xvfb_settled() { [ -s "$work/displayfd" ] || ! kill -0 "$1" 2>/dev/null; }

# Runs ShowForm ($1) on the form file ($2) and waits until it reports the
# window shown and painted; exports FORM_PID. The program ends by itself
# after the run limit.
start_form() {
  "${tie[@]}" "$1" "$2" "$run_limit" >"$work/form.out" 2>"$work/form.err" &
  FORM_PID=$!
  started+=("$FORM_PID")
  export FORM_PID
  if ! wait_for form_settled; then
    fail "the form did not show within $wait_limit s: $(cat "$work/form.err")"
  fi
  grep -q '^READY$' "$work/form.out" || fail "ShowForm ended: $(cat "$work/form.err")"
}
form_settled() { grep -q '^READY$' "$work/form.out" || ! kill -0 "$FORM_PID" 2>/dev/null; }

# Runs a program ($1) under the run limit, output to $work/program.out and
# .err, and exports APP_PID: the program's own pid (the accessibility bus
# knows it by that, not by its timeout wrapper's). Both are stopped with the
# rest, the program first.
start_program() {
  "${tie[@]}" timeout "$run_limit" "$1" >"$work/program.out" 2>"$work/program.err" &
  PROGRAM_PID=$!
  started+=("$PROGRAM_PID")
  APP_PID=
  wait_for program_found || fail "the program did not start within $wait_limit s: $(cat "$work/program.err")"
  started+=("$APP_PID")
  export APP_PID
}
program_found() {
  APP_PID="$(cat "/proc/$PROGRAM_PID/task/$PROGRAM_PID/children" 2>/dev/null | awk '{print $1}')"
  [[ "$APP_PID" =~ ^[0-9]+$ ]]
}

# Starts Xvfb, then a D-Bus session bus and an accessibility bus for it (as a
# desktop session has them) and exports their addresses; stops them, and the
# registry daemon the bus starts on demand, with the rest.
start_accessibility_session() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || fail "$launcher is missing (package at-spi2-core)"
  command -v dbus-daemon >/dev/null || fail "dbus-daemon is missing (package dbus-daemon)"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "Python module pyatspi is missing (package python3-pyatspi)"

  start_xvfb

  # The session bus, kept in the foreground as the test's own child.
  "${tie[@]}" dbus-daemon --session --nofork --print-address=1 >"$work/session-bus" 2>"$work/session-bus.err" &
  started+=("$!")
  session_bus_up() { [ -s "$work/session-bus" ] || ! kill -0 "$1" 2>/dev/null; }
  wait_for session_bus_up "$!" || fail "the session bus told no address within $wait_limit s"
  DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/session-bus")"
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || fail "the session bus ended: $(cat "$work/session-bus.err")"
  export DBUS_SESSION_BUS_ADDRESS

  # The accessibility bus, announced on the session bus as org.a11y.Bus.
  "${tie[@]}" "$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
  started+=("$!")
  a11y_address() {
    timeout "$wait_limit" dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      2>/dev/null | tr -d ' '
  }
  a11y_up() { [ -n "$(a11y_address)" ]; }
  wait_for a11y_up || fail "the accessibility bus did not come up within $wait_limit s: $(cat "$work/at-spi.log")"
  A11Y_ADDRESS="$(a11y_address)"
  echo "accessibility bus: $A11Y_ADDRESS"

  # The registry daemon is started by the accessibility bus on demand and
  # leaves its parent; stop it by the pid the bus knows for it.
  before_stop() {
    local pid
    pid="$(timeout "$wait_limit" dbus-send --bus="$A11Y_ADDRESS" --print-reply=literal --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry \
      2>/dev/null | awk '{print $2}')" || return 0
    [[ "$pid" =~ ^[0-9]+$ ]] && started+=("$pid")
  }
}
