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

start_accessibility_session

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_form "$showform" "$form"
"${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/accessible_controls.py" "$form" "$FORM_PID"
