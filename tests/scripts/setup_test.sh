#!/usr/bin/env bash
# scripts/setup as a user who is not root, on a machine that lacks one
# package: without a terminal and without password-less sudo it installs
# nothing and names the command to run as root; with password-less sudo it
# installs through `sudo -n`; at a terminal it installs through `sudo`,
# which asks for the password there. With every package present it queries
# the package database once and calls neither sudo nor apt-get. sudo, apt-get, dpkg-query and id are stand-ins
# that log their calls.
set -euo pipefail
setup="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
bin="$dir/bin" log="$dir/log"
mkdir -p "$bin"

cat >"$bin/id" <<'STUB'
#!/bin/sh
echo 1000
STUB
# Every package is installed but zint, unless FAKE_ALL_INSTALLED is set;
# -W -f FORMAT PACKAGE... as dpkg-query prints it.
cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo "dpkg-query" >>"$FAKE_LOG"
format='${Package}\n' packages=()
while [ $# -gt 0 ]; do
  case $1 in
    -W) ;;
    -f | --showformat) shift; format=$1 ;;
    -f=* | --showformat=*) format=${1#*=} ;;
    *) packages+=("$1") ;;
  esac
  shift
done
for p in "${packages[@]}"; do
  status="install ok installed"
  if [ "$p" = zint ] && [ -z "${FAKE_ALL_INSTALLED:-}" ]; then status="unknown ok not-installed"; fi
  line=${format//'${Package}'/$p}
  printf '%b' "${line//'${Status}'/$status}"
done
STUB
# sudo -n works only with FAKE_PASSWORDLESS; plain sudo "asks" at the
# terminal, so it fails without one.
cat >"$bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$FAKE_LOG"
if [ "$1" = -n ]; then
  shift
  [ -n "${FAKE_PASSWORDLESS:-}" ] || { echo "sudo: a password is required" >&2; exit 1; }
else
  (: </dev/tty) 2>/dev/null || { echo "sudo: a terminal is required to read the password" >&2; exit 1; }
fi
exec "$@"
STUB
cat >"$bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$FAKE_LOG"
STUB
chmod +x "$bin"/*
export PATH="$bin:$PATH" FAKE_LOG="$log"

failures=0
fail() { echo "FAIL ($1): $2"; echo "--- output:"; cat "$dir/out"; echo "--- calls:"; cat "$log" 2>/dev/null || true; failures=$((failures + 1)); }
# run NAME terminal|none [VAR=value...]: setup's exit status in $status.
run() {
  local name=$1 tty=$2
  shift 2
  : >"$log"
  status=0
  if [ "$tty" = terminal ]; then
    env "$@" script -qec "bash '$setup'" /dev/null </dev/null >"$dir/out" 2>&1 || status=$?
  else
    env "$@" setsid -w bash "$setup" </dev/null >"$dir/out" 2>&1 || status=$?
  fi
}

run "no terminal" none
[ "$status" -ne 0 ] || fail "no terminal" "setup succeeded without installing zint"
grep -q "apt-get install .*zint" "$dir/out" || fail "no terminal" "the command to run as root is not named"
! grep -q "^apt-get" "$log" || fail "no terminal" "apt-get ran"

run "password-less sudo" none FAKE_PASSWORDLESS=1
[ "$status" -eq 0 ] || fail "password-less sudo" "setup failed ($status)"
grep -q "^sudo -n .*apt-get install .*zint" "$log" ||
  fail "password-less sudo" "zint was not installed through sudo -n"

run "terminal" terminal
[ "$status" -eq 0 ] || fail "terminal" "setup failed ($status)"
grep -q "^sudo [^-].*apt-get install .*zint" "$log" ||
  fail "terminal" "zint was not installed through sudo asking at the terminal"
grep -q "^apt-get install .*zint (DEBIAN_FRONTEND=noninteractive)" "$log" || fail "terminal" "apt-get did not run"

run "all installed" none FAKE_ALL_INSTALLED=1
[ "$status" -eq 0 ] || fail "all installed" "setup failed ($status)"
# One query of the package database, whatever the number of packages: a
# process per package made it take seconds on a busy machine.
[ "$(cat "$log")" = "dpkg-query" ] || fail "all installed" "not one dpkg-query and nothing else"

[ "$failures" -eq 0 ] || exit 1
echo "scripts/setup: all cases pass"
