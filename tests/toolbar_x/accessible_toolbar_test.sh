#!/usr/bin/env bash
# Shows a toolbar and a popup menu built with the toolbar framework under its
# own Xvfb with its own D-Bus session bus and accessibility bus, and reads
# them from outside the process through AT-SPI: the buttons' role, name and
# place, the menu entries' names.
#
#   accessible_toolbar_test.sh <AccessibleDemo>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <AccessibleDemo>" >&2; exit 2; }
program=$1
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"

launcher=/usr/libexec/at-spi-bus-launcher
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

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
log="$work/demo.log"
: >"$log"
timeout 150 "$program" "$log" >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!
started+=("$demo_pid")
ready_or_ended() { grep -q '^ready$' "$log" || ! kill -0 "$demo_pid" 2>/dev/null; }
wait_for 30 ready_or_ended || fail "the windows did not show within 30 s"
grep -q '^ready$' "$log" || { cat "$work/demo.err" >&2; fail "AccessibleDemo ended before it was ready"; }
cat "$log"
# The program runs under timeout: the accessibility bus knows it by its own pid.
app_pid="$(cat "/proc/$demo_pid/task/$demo_pid/children" 2>/dev/null | awk '{print $1}')"
[[ "$app_pid" =~ ^[0-9]+$ ]] || fail "no pid of AccessibleDemo under timeout ($demo_pid)"
timeout 90 /usr/bin/python3 -B "$here/accessible_toolbar.py" "$log" "$app_pid"
