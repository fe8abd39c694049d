#!/usr/bin/env bash
# The wizard itself under its own Xvfb, D-Bus session bus and accessibility
# bus, against the private CUPS server of tests/printing/private_cups.sh
# (which runs this script), read as a screen reader reads it:
# accessible_names.py goes through the five steps, the preview and the print
# dialog and checks that every control a user reaches has a name, the
# preview's keyboard focus included, and that the preview's size grip is a
# grip. The closing step's tree stays in the folder
# (wizard-last-step-atspi.txt), with the preview's screenshot.
#
#   private_cups.sh accessible_names_test.sh <cenapeci> <form file> <folder>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: private_cups.sh $0 <cenapeci> <form file> <folder>" >&2; exit 2; }
program=$1 form=$2 folder=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -n "${FOLIAN_CUPS_DIR:-}" ] || { echo "FAIL: run me through tests/printing/private_cups.sh" >&2; exit 1; }
cups_server=$CUPS_SERVER
source "$here/../gui/xsession.sh"
export CUPS_SERVER=$cups_server

for tool in xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
done
[ -x "$program" ] || fail "no program $program"

start_accessibility_session
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder"/*.png "$folder"/*.txt

start_program "$program"
echo "cenapeci pid $APP_PID"
"${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/accessible_names.py" "$APP_PID" "$form" "$folder" ||
  fail "the controls' names (see above); program: $(tail -n 5 "$work/program.err" | tr '\n' '|')"
