#!/usr/bin/env bash
# Shows the "every control" form under its own Xvfb, takes a screenshot of the
# X screen and checks its pixels against the form's layout.
#
#   screenshot_test.sh <ShowForm> <form.dfm> <screenshot.png>
#
# The screenshot stays where asked (the build keeps it as an artifact).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <ShowForm> <form.dfm> <screenshot.png>" >&2; exit 2; }
showform=$1 form=$2 shot=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/xsession.sh"

for tool in import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (package imagemagick)"
done

start_xvfb
export QT_QPA_PLATFORM=xcb
start_form "$showform" "$form"

rm -f "$shot"
timeout "$wait_limit" import -window root "$shot" || fail "import could not take the screenshot"
echo "screenshot: $shot"
timeout "$wait_limit" /usr/bin/python3 -B "$here/check_screenshot.py" "$shot" "$form"
