#!/usr/bin/env bash
# Runs the wizard's end-to-end test under its own Xvfb on the X platform, so
# the pictures of the five steps (wizard-screens-x11/stepN.png beside the test
# program) are what a user's X server shows.
#
#   steps_under_x_test.sh <test_app> <screens folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <test_app> <screens folder>" >&2; exit 2; }
test_app=$1 screens=$2
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../gui/xsession.sh"

start_xvfb
export QT_QPA_PLATFORM=xcb
export FOLIAN_SCREENS_DIR="$screens"
rm -rf "$screens"
"${tie[@]}" timeout "$run_limit" "$test_app" --gtest_filter='Wizard.OneQuoteFromStartToRestart'
for n in 1 2 3 4 5; do
  [ -s "$screens/step$n.png" ] || fail "no picture of step $n"
done
echo "pictures of the five steps: $screens"
