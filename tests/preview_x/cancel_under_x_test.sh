#!/usr/bin/env bash
# Runs CancelUnderX under its own Xvfb on the X platform: the program sends
# itself real pointer input with xdotool and takes its screenshot of the X
# screen after the Cancel (preview-cancelled.png, kept in the folder).
#
#   cancel_under_x_test.sh <CancelUnderX> <folder> [gtest options]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <CancelUnderX> <folder> [gtest options]" >&2; exit 2; }
program=$1 folder=$2
shift 2
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../gui/xsession.sh"
for tool in xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
done

start_xvfb
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
# Settings (the saved theme) go to a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder/preview-cancelled.png"
"${tie[@]}" timeout "$run_limit" "$program" "$folder" "$@"
[ -s "$folder/preview-cancelled.png" ] || fail "no screenshot after the Cancel"
echo "screenshot: $folder/preview-cancelled.png"
