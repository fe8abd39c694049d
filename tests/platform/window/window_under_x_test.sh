#!/usr/bin/env bash
# Runs the window layer's tests once more under their own Xvfb on the X
# platform: real top-level windows, real activation, and the pointer grab a
# visible capture window takes.
#
#   window_under_x_test.sh <test_platform>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <test_platform>" >&2; exit 2; }
test_platform=$1
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../gui/xsession.sh"

start_xvfb
export QT_QPA_PLATFORM=xcb
"${tie[@]}" timeout "$run_limit" "$test_platform" --gtest_filter='WindowTest.*:QueueTest.*:WindowUnderX.*:WindowControlTest.*:WindowHintTest.*:WindowHintUnderX.*'
