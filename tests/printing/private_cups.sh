#!/usr/bin/env bash
# Runs a command against a private CUPS server and stops the server again.
#
#   private_cups.sh COMMAND [ARGS...]
#
# Starts its own cupsd in a temporary folder (listening on a socket there,
# nothing of the machine's own CUPS touched), adds the cups-pdf queue "PDF"
# as the default and, where ippeveprinter is installed, an IPP Everywhere
# queue "IPPEve" served by an ippeveprinter on a free local port; the server
# allows at most 999 copies of a job (MaxCopies), so that tests can tell the
# server's limit from a default. The command runs with CUPS_SERVER pointing
# at the server, FOLIAN_CUPS_DIR naming the folder and FOLIAN_CUPS_IPPEVE set
# to 1 when the IPPEve queue is there (to 0 with the reason in
# FOLIAN_CUPS_IPPEVE_MISSING otherwise). Its exit code is the script's.
# Whatever the script started is stopped when it ends, also when the command
# fails or the script is interrupted, and ends with it when the script is
# killed outright (a CTest time limit), where no trap runs. Each wait lasts
# up to the suite's one wait limit (FOLIAN_TEST_WAIT seconds, 120 unless set).
set -euo pipefail
if [ $# -eq 0 ]; then echo "usage: private_cups.sh COMMAND [ARGS...]" >&2; exit 2; fi

fail() { echo "private_cups.sh: $*" >&2; exit 1; }
for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin" command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup installs cups)"
done
export PATH="$PATH:/usr/sbin"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -r "$ppd" ] || fail "$ppd is missing (scripts/setup installs printer-driver-cups-pdf)"
# cupsd runs a backend as root only when it runs as root itself, and the
# cups-pdf backend refuses to run otherwise.
[ "$(id -u)" -eq 0 ] || fail "needs root: the cups-pdf queue only works under a cupsd run as root"

wait_limit=${FOLIAN_TEST_WAIT:-120}
[[ "$wait_limit" =~ ^[1-9][0-9]*$ ]] || fail "FOLIAN_TEST_WAIT must be a number of seconds, not '$wait_limit'"
# Every process started here ends when this script's process does.
tie=(setpriv --pdeathsig TERM)

dir="$(mktemp -d /tmp/folian-cups.XXXXXX)"
chmod 755 "$dir"
pids=()
cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  # Stop in reverse order of starting; each by its own process id.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[i]}" 2>/dev/null || true
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  if [ "$rc" -ne 0 ] && [ -s "$dir/log/error_log" ]; then
    echo "--- cupsd error_log" >&2; tail -n 20 "$dir/log/error_log" >&2
  fi
  rm -rf "$dir"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -p "$dir"/{spool,cache,state,tmp,log,ppd,ippeve}
# The filters run as lp and keep their working files in TempDir.
chgrp lp "$dir/tmp" && chmod 1770 "$dir/tmp"
sock="$dir/cups.sock"
cat >"$dir/cupsd.conf" <<EOF
Listen $sock
LogLevel warn
Browsing No
WebInterface No
DefaultShared No
MaxCopies 999
DefaultPolicy open
<Policy open>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
EOF

# This server numbers its jobs from a start of its own. cups-pdf names its
# files after the job's number, in the one PDF folder of the user's home that
# every server on the machine writes into (a second test run's beside this
# one too): two servers both counting from 1 would overwrite each other's
# documents.
printf '# Job cache file for CUPS\nNextJobId %d\n' $(((RANDOM * 32768 + RANDOM) % 900000 + 1000)) \
  >"$dir/cache/job.cache"
"${tie[@]}" cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
pids+=($!)
export CUPS_SERVER="$sock"
deadline=$((SECONDS + wait_limit))
while [ "$SECONDS" -lt "$deadline" ]; do
  [ -S "$sock" ] && LC_ALL=C lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 "${pids[0]}" 2>/dev/null || { cat "$dir/log/cupsd.out" >&2; fail "cupsd did not start"; }
  sleep 0.1
done
LC_ALL=C lpstat -r 2>/dev/null | grep -q "is running" || fail "cupsd does not answer on $sock"

lpadmin -p PDF -v cups-pdf:/ -P "$ppd" -E 2>/dev/null || fail "could not add the PDF queue"
lpadmin -d PDF || fail "could not make PDF the default"

# ippeveprinter needs a D-Bus system bus for its DNS-SD client even when it
# announces nothing; a private bus in the folder serves.
export FOLIAN_CUPS_IPPEVE=0 FOLIAN_CUPS_IPPEVE_MISSING=""
if ! command -v ippeveprinter >/dev/null; then
  FOLIAN_CUPS_IPPEVE_MISSING="ippeveprinter is not installed (scripts/setup installs cups-ipp-utils)"
elif ! command -v dbus-daemon >/dev/null; then
  FOLIAN_CUPS_IPPEVE_MISSING="dbus-daemon is not installed; ippeveprinter needs a bus"
else
  "${tie[@]}" dbus-daemon --session --nofork --address="unix:path=$dir/bus" >"$dir/log/dbus.out" 2>&1 &
  pids+=($!)
  deadline=$((SECONDS + wait_limit))
  until [ -S "$dir/bus" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
  # A free port: ask the kernel for one, then hand it to ippeveprinter; retry
  # should another program take it in between.
  for attempt in 1 2 3 4 5; do
    port="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" \
      "${tie[@]}" ippeveprinter -r off -p "$port" -d "$dir/ippeve" IPPEve >"$dir/log/ippeve.out" 2>&1 &
    ippeve=$!
    up=0
    deadline=$((SECONDS + wait_limit))
    while [ "$SECONDS" -lt "$deadline" ]; do
      kill -0 "$ippeve" 2>/dev/null || break
      if ipptool -q -T 2 "ipp://localhost:$port/ipp/print" get-printer-attributes.test 2>/dev/null; then
        up=1; break
      fi
      sleep 0.1
    done
    if [ "$up" -eq 1 ]; then pids+=("$ippeve"); break; fi
    kill -KILL "$ippeve" 2>/dev/null || true
    wait "$ippeve" 2>/dev/null || true
  done
  if [ "$up" -eq 1 ] &&
     lpadmin -p IPPEve -v "ipp://localhost:$port/ipp/print" -m everywhere -E 2>/dev/null; then
    FOLIAN_CUPS_IPPEVE=1
  else
    FOLIAN_CUPS_IPPEVE_MISSING="ippeveprinter did not start: $(tail -n 3 "$dir/log/ippeve.out" | tr '\n' ' ')"
  fi
fi
if [ "$FOLIAN_CUPS_IPPEVE" -eq 0 ]; then
  echo "private_cups.sh: no IPPEve queue: $FOLIAN_CUPS_IPPEVE_MISSING" >&2
fi

export FOLIAN_CUPS_DIR="$dir"
# The command's temporary files (a printer job's document among them) go to
# a folder of its own, which tests may count: another run's are not there.
mkdir -p "$dir/command-tmp"
export TMPDIR="$dir/command-tmp"
# The command runs in the background so that a signal to the script ends it
# (and the servers) at once; bash runs traps only between commands.
set +e
"${tie[@]}" "$@" &
command_pid=$!
pids+=("$command_pid")
wait "$command_pid"
rc=$?
set -e
exit "$rc"
