#!/usr/bin/env bash
# A test whose oracle program is missing fails and names the Debian package
# to install; it never skips. Runs one test of a test program with the PATH
# emptied, so that the program it checks with cannot be found.
#
#   oracle_missing_test.sh TEST_PROGRAM GTEST_FILTER EXPECTED_MESSAGE
set -uo pipefail
if [ $# -ne 3 ]; then echo "usage: oracle_missing_test.sh TEST_PROGRAM GTEST_FILTER EXPECTED_MESSAGE" >&2; exit 2; fi
program=$1 filter=$2 expected=$3
out="$(PATH=/nonexistent "$program" --gtest_filter="$filter" 2>&1)"
rc=$?
fail() { printf 'FAIL: %s\n--- what %s wrote:\n%s\n' "$1" "$filter" "$out"; exit 1; }
grep -q "SKIPPED" <<<"$out" && fail "the test skipped"
[ "$rc" -ne 0 ] || fail "the test passed without its program"
grep -qF "$expected" <<<"$out" || fail "the failure does not say: $expected"
echo "OK: $filter fails and says: $expected"
