# Shared by the window tests that need a real X server (sourced, not run).
#
# Each test runs its own Xvfb on a free display from :90 up (and, for the
# accessibility test, its own D-Bus session bus and accessibility bus), keeps
# everything it makes in a temporary folder, bounds every wait, and on exit
# stops every process it started, by process id, newest first.

work="$(mktemp -d "${TMPDIR:-/tmp}/folian-gui.XXXXXX")"
started=()

stop_started() {
  local i n
  # A test may name more processes to stop (ones started on its behalf).
  if declare -F before_stop >/dev/null; then before_stop || true; fi
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2>/dev/null || true
  done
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

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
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

# Starts Xvfb (1280x1024, 24 bits) on the first free display from :90 and
# exports DISPLAY. Xvfb writes the display number to -displayfd once it
# accepts clients; a display another server holds makes it exit at once.
start_xvfb() {
  local n pid
  for ((n = 90; n < 190; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    : >"$work/displayfd"
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    pid=$!
    if wait_for 15 xvfb_settled "$pid" && [ -s "$work/displayfd" ]; then
      started+=("$pid")
      export DISPLAY=":$n"
      echo "Xvfb $DISPLAY (pid $pid)"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  fail "no free X display in :90 .. :189 (last Xvfb log: $(tail -3 "$work/xvfb.log"))"
}
xvfb_settled() { [ -s "$work/displayfd" ] || ! kill -0 "$1" 2>/dev/null; }

# Runs ShowForm ($1) on the form file ($2) and waits until it reports the
# window shown; exports FORM_PID. The program ends by itself after 120 s.
start_form() {
  "$1" "$2" 120 >"$work/form.out" 2>"$work/form.err" &
  FORM_PID=$!
  started+=("$FORM_PID")
  export FORM_PID
  if ! wait_for 30 form_settled; then
    fail "the form did not show within 30 s: $(cat "$work/form.err")"
  fi
  grep -q '^READY$' "$work/form.out" || fail "ShowForm ended: $(cat "$work/form.err")"
}
form_settled() { grep -q '^READY$' "$work/form.out" || ! kill -0 "$FORM_PID" 2>/dev/null; }

# Runs a program ($2) under a time limit of $1 seconds, output to
# $work/program.out and .err, and exports APP_PID: the program's own pid
# (the accessibility bus knows it by that, not by its timeout wrapper's).
# Both are stopped with the rest, the program first.
start_program() {
  timeout "$1" "$2" >"$work/program.out" 2>"$work/program.err" &
  PROGRAM_PID=$!
  started+=("$PROGRAM_PID")
  APP_PID=
  wait_for 20 program_found || fail "the program did not start: $(cat "$work/program.err")"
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
  command -v dbus-launch >/dev/null || fail "dbus-launch is missing (package dbus-x11)"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "Python module pyatspi is missing (package python3-pyatspi)"

  start_xvfb

  # The session bus; its daemon forks off, so its pid comes from dbus-launch.
  session="$(timeout 20 dbus-launch --sh-syntax)" || fail "dbus-launch failed"
  eval "$session"
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] || fail "dbus-launch gave no daemon pid"
  started+=("$DBUS_SESSION_BUS_PID")
  export DBUS_SESSION_BUS_ADDRESS

  # The accessibility bus, announced on the session bus as org.a11y.Bus.
  "$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
  started+=("$!")
  a11y_address() {
    timeout 5 dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      2>/dev/null | tr -d ' '
  }
  a11y_up() { [ -n "$(a11y_address)" ]; }
  wait_for 20 a11y_up || fail "the accessibility bus did not come up: $(cat "$work/at-spi.log")"
  A11Y_ADDRESS="$(a11y_address)"
  echo "accessibility bus: $A11Y_ADDRESS"

  # The registry daemon is started by the accessibility bus on demand and
  # leaves its parent; stop it by the pid the bus knows for it.
  before_stop() {
    local pid
    pid="$(timeout 5 dbus-send --bus="$A11Y_ADDRESS" --print-reply=literal --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry \
      2>/dev/null | awk '{print $2}')" || return 0
    [[ "$pid" =~ ^[0-9]+$ ]] && started+=("$pid")
  }
}
