#!/usr/bin/env bash
# Shows the "every control" form under its own Xvfb with its own D-Bus
# session bus and accessibility bus, and reads the controls through AT-SPI:
# each control's role, text and place on the screen.
#
#   accessibility_test.sh <ShowForm> <form.dfm>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <ShowForm> <form.dfm>" >&2; exit 2; }
showform=$1 form=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/xsession.sh"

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
start_form "$showform" "$form"
timeout 90 /usr/bin/python3 -B "$here/accessible_controls.py" "$form" "$FORM_PID"
