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
source "$here/demo_session.sh"

start_accessibility_session

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_demo "$program" "the windows"
cat "$log"
# The program runs under timeout: the accessibility bus knows it by its own pid.
app_pid="$(cat "/proc/$demo_pid/task/$demo_pid/children" 2>/dev/null | awk '{print $1}')"
[[ "$app_pid" =~ ^[0-9]+$ ]] || fail "no pid of AccessibleDemo under timeout ($demo_pid)"
"${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/accessible_toolbar.py" "$log" "$app_pid"
