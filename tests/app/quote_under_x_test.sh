#!/usr/bin/env bash
# The wizard itself (the program scripts/run starts) from the first step to
# the printed quote: under its own Xvfb, D-Bus session bus and accessibility
# bus, and against the private CUPS server of tests/printing/private_cups.sh
# (which runs this script). quote_drive.py clicks and types with xdotool and
# finds the controls through AT-SPI:
#   1. the example quote (48 tiles, door 1, glazed pipe 30 cm, installation
#      accepted): the closing step's values, STAMPAJ, a click on the wizard
#      while the preview is open (nothing happens), Print, the PDF queue picked
#      in the print dialog, OK; Print again, "Print to File" as a "PDF File"
#      into the folder, OK; Close;
#   2. in the same run, restarted: installation declined, two doors, a pipe,
#      30 firebrick rows and one other material, more than one page holds:
#      printed the same way, the wizard's values the same after the preview.
# quote_pdf_check.py then reads the PDFs the queue received and printed, and
# the program's own PDF files: rows, columns, the tile and installation lines,
# the summary, the footer and the page count; the files' text lines against
# the received documents'. Screenshots (*.png) and page renders (*-page<N>.png) stay
# in the folder.
#
#   private_cups.sh quote_under_x_test.sh <cenapeci> <form file> <folder>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: private_cups.sh $0 <cenapeci> <form file> <folder>" >&2; exit 2; }
program=$1 form=$2 folder=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -n "${FOLIAN_CUPS_DIR:-}" ] || { echo "FAIL: run me through tests/printing/private_cups.sh" >&2; exit 1; }
cups_server=$CUPS_SERVER
source "$here/../gui/xsession.sh"
export CUPS_SERVER=$cups_server

for tool in xdotool import pdftotext pdfinfo pdftoppm lpadmin lpstat; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick, poppler-utils, cups)"
done
[ -x "$program" ] || fail "no program $program"

# A second queue, made the default, so that the print dialog opens on it and
# the PDF queue has to be picked there.
lpadmin -p Draft -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null ||
  fail "could not add the Draft queue"
lpadmin -d Draft || fail "could not make Draft the default"

start_accessibility_session
# The example's numbers are written with "." as the decimal separator.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=C.UTF-8
# Settings (the preview's saved theme and window) go to a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder"/*.png "$folder"/*.pdf "$folder"/*.rows "$folder"/*.values "$folder"/*.txt
# cups-pdf writes into the PDF folder of the home of the user who printed.
pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdf_folder"

start_program "$program"
app_pid=$APP_PID
echo "cenapeci pid $app_pid"

date_before=$(date +%-d-%b-%Y)
for scenario in example many; do
  echo "--- $scenario"
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(tail -n 5 "$work/program.err")"
  "${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/quote_drive.py" "$app_pid" "$form" "$folder" "$pdf_folder" "$scenario" ||
    fail "the $scenario quote (see above); program: $(tail -n 5 "$work/program.err" | tr '\n' '|')"
done
date_after=$(date +%-d-%b-%Y)

# Renders of what the queue printed and of what the program sent it (the
# queue's Type 3 glyphs draw well but make pdftoppm warn about every one).
for pdf in example example-received example-file many many-received many-file; do
  pdftoppm -r 100 -png "$folder/$pdf.pdf" "$folder/$pdf-page" 2>/dev/null || fail "pdftoppm could not render $pdf.pdf"
done
echo "screenshots and renders in $folder:"
ls "$folder" | grep '\.png$' | tr '\n' ' '
echo
echo "--- the printed quotes"
/usr/bin/python3 -B "$here/quote_pdf_check.py" "$form" "$folder" "$date_before" "$date_after" ||
  fail "the printed quotes (see above)"
echo "all checks passed"
