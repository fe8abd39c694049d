#!/usr/bin/env bash
# Runs PopupMenusUnderX under its own Xvfb on the X platform: the program
# sends itself real pointer and key input with xdotool.
#
#   popup_menus_under_x_test.sh <PopupMenusUnderX> [gtest options]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <PopupMenusUnderX> [gtest options]" >&2; exit 2; }
program=$1
shift
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../gui/xsession.sh"
command -v xdotool >/dev/null || fail "xdotool is missing (package xdotool)"

start_xvfb
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
# Settings (the saved theme) go to a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
"${tie[@]}" timeout "$run_limit" "$program" "$@"
