#!/usr/bin/env bash
# A window test killed outright, as a CTest time limit kills it, leaves no
# process behind: its X server, session bus, accessibility bus (with the
# registry daemon) and the program under test all end with its shell,
# though no trap of it runs.
#
#   killed_session_test.sh <ShowForm> <form.dfm>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <ShowForm> <form.dfm>" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wait_limit=${FOLIAN_TEST_WAIT:-120}
own="$(mktemp -d "${TMPDIR:-/tmp}/folian-killed.XXXXXX")"
trap 'rm -rf "$own"' EXIT

# The session under test writes the pids it started, then waits on them.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 bash -c '
  source "$1/xsession.sh"
  start_accessibility_session
  start_form "$2" "$3"
  before_stop
  echo "${started[@]}" >"$4.part" && mv "$4.part" "$4"
  wait' _ "$here" "$1" "$2" "$own/pids" >"$own/session.log" 2>&1 &
session=$!

deadline=$((SECONDS + wait_limit))
until [ -s "$own/pids" ]; do
  if ! kill -0 "$session" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    kill -KILL "$session" 2>/dev/null || true
    echo "FAIL: the session did not come up within $wait_limit s: $(cat "$own/session.log")" >&2
    exit 1
  fi
  sleep 0.1
done
read -r -a pids <"$own/pids"
# Xvfb, the session bus, the accessibility bus launcher and the form at least.
[ "${#pids[@]}" -ge 4 ] || { echo "FAIL: the session named only ${#pids[@]} processes: ${pids[*]}" >&2; exit 1; }
# The accessibility bus's own daemon is the launcher's child.
for pid in "${pids[@]}"; do
  read -r -a children 2>/dev/null <"/proc/$pid/task/$pid/children" || children=()
  pids+=("${children[@]}")
done
kill -KILL "$session"

alive() {
  local pid
  for pid in "${pids[@]}"; do
    kill -0 "$pid" 2>/dev/null && echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
  return 0
}
deadline=$((SECONDS + wait_limit))
while [ -n "$(alive)" ]; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "FAIL: $wait_limit s after the session was killed these still run:" >&2
    alive >&2
    kill -KILL "${pids[@]}" 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
echo "all ${#pids[@]} processes ended with the killed session"
