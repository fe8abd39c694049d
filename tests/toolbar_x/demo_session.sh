# Shared by the toolbar framework's tests under X (sourced after
# ../gui/xsession.sh): a demo program that writes its log line by line and
# reports "ready" once its windows show, driven with real X events.

log="$work/demo.log"

# Starts the demo program $1 writing to $log and waits until it is ready;
# $2 says what it shows, for the failure message.
start_demo() {
  : >"$log"
  "${tie[@]}" timeout "$run_limit" "$1" "$log" >"$work/demo.out" 2>"$work/demo.err" &
  demo_pid=$!
  started+=("$demo_pid")
  wait_for demo_ready_or_ended || fail "$2 did not show within $wait_limit s"
  grep -q '^ready$' "$log" || { cat "$work/demo.err" >&2; fail "$(basename "$1") ended before it was ready"; }
}
demo_ready_or_ended() { grep -q '^ready$' "$log" || ! kill -0 "$demo_pid" 2>/dev/null; }

# Starts Xvfb for pointer-driven tests (xdotool, screenshots with import)
# and empties the folder $1 of earlier screenshots named $2-*.png.
start_pointer_session() {
  local tool
  for tool in xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick)"
  done
  start_xvfb
  export QT_QPA_PLATFORM=xcb
  shots=$1 shot_prefix=$2
  mkdir -p "$shots"
  rm -f "$shots/$shot_prefix"-*.png
}

# A screenshot of the whole screen as $shots/<prefix>-$1.png.
shot() { timeout "$wait_limit" import -window root "$shots/$shot_prefix-$1.png" || fail "import could not take $1"; }

# How many log lines are exactly $1.
count() { grep -c -x "$1" "$log" || true; }
# Waits until the log holds at least $2 (1 unless given) lines that are
# exactly $1. (The count is taken anew at each look.)
logged() { [ "$(count "$1")" -ge "${2:-1}" ]; }
wait_logged() { wait_for logged "$1" "${2:-1}"; }
