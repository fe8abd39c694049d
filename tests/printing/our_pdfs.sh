#!/usr/bin/env bash
# Lists, a name a line, the PDFs in the folder given that cups-pdf wrote for
# the completed jobs of the CUPS server in CUPS_SERVER: named "…-job_N.pdf"
# or "job_N-….pdf" after one of its job numbers. Every server on the machine
# writes into the user's one PDF folder, a second test run's too, so a test
# takes (and removes) only these.
#
#   our_pdfs.sh <folder>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <folder>" >&2; exit 2; }
numbers="$(LC_ALL=C lpstat -W completed -o 2>/dev/null | awk '{print $1}' | sed -n 's/^.*-\([0-9][0-9]*\)$/\1/p' | paste -sd '|')"
[ -n "$numbers" ] || exit 0
find "$1" -maxdepth 1 -type f -iname '*.pdf' -printf '%f\n' | grep -E "^job_($numbers)-|-job_($numbers)\.[pP][dD][fF]\$" || true
