#!/usr/bin/env bash
# Background printing driven as a user does: under its own Xvfb and against
# the private CUPS server of tests/printing/private_cups.sh (which runs this
# script), BackgroundUnderX previews a long data report (a module without
# windows owns it) and this script, with real pointer and key events
# (xdotool), clicks the preview's Print button, picks the PDF queue in the
# print dialog, ticks "Print in Background" and clicks OK. Then:
#   A. (modal preview) while the job prints, Next page and Last page answer
#      at once; the job's PDF arrives, sound (qpdf --check), with as many
#      pages as the preview's last page number;
#   B. (modal preview) the preview is closed while the job prints; the job
#      still completes the same way;
#   C. (modeless preview) the main window is closed while the job prints:
#      the program ends at once with status 0, its worker ended, the job
#      cancelled whole (nothing reaches the queue) and its temporary print
#      file removed.
# In each run the main window is closed at the end, as the user closes the
# program. Screenshots (background-*.png) stay in the folder.
#
#   private_cups.sh background_under_x_test.sh <BackgroundUnderX> <folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: private_cups.sh $0 <BackgroundUnderX> <folder>" >&2; exit 2; }
program=$1 folder=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -n "${FOLIAN_CUPS_DIR:-}" ] || { echo "FAIL: run me through tests/printing/private_cups.sh" >&2; exit 1; }
cups_server=$CUPS_SERVER cups_dir=$FOLIAN_CUPS_DIR
source "$here/../gui/xsession.sh"
export CUPS_SERVER=$cups_server
for tool in xdotool import qpdf pdftotext pdfinfo lpadmin lpstat; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick, poppler-utils, qpdf, cups)"
done

# Rows enough for a few hundred pages: the job prints for some seconds (for
# the program closed while it prints, twice as many).
rows=${BACKGROUND_ROWS:-30000}

# A second queue made the default, so that the PDF queue has to be picked.
lpadmin -p Draft -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null ||
  fail "could not add the Draft queue"
lpadmin -d Draft || fail "could not make Draft the default"

start_xvfb
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
# The printer's temporary document is written here while a job prints.
export TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR" "$folder"
rm -f "$folder"/background-*.png "$folder"/background-*.log
pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdf_folder"

shot_prefix=background-
source "$here/preview_session.sh"

# Waits until the preview is idle again (a print job that changed the
# printer makes it lay its pages out anew).
preview_idle() { grep '^state ' "$log" | tail -n 1 | grep -q ' busy=0 '; }

# Starts the program with a modal or modeless preview ($1), its log named
# after the scenario ($2), on $3 rows ($rows unless given), clicks the main
# window's Preview button and waits until the preview shows page 1.
start() {
  log="$folder/background-$1-$2.log"
  : >"$log"
  timeout 240 "$program" "$1" "${3:-$rows}" "$log" >"$work/preview.out" 2>"$work/preview.err" &
  program_pid=$!
  started+=("$program_pid")
  expect_line 30 '^control btnPreview ' "the main window did not show"
  sleep 0.5
  click control btnPreview
  expect_line 90 '^ready$' "the preview did not show page 1"
  sleep 0.5
}

# Closes the main window as a window manager does for the user.
close_main_window() {
  local id
  id=$(xdotool search --onlyvisible --name '^Rows in the background$' | head -n 1)
  [ -n "$id" ] || fail "no main window on the screen"
  /usr/bin/python3 -B "$here/close_window.py" "$id" || fail "could not ask the main window to close"
}

# The report's page count, as the preview's status line tells it.
page_count() {
  local count
  count=$(last '^status Page_[0-9]*_of_[0-9]*$' | sed 's/.*_of_//')
  [ -n "$count" ] || fail "the preview's status line tells no page count: $(last '^status ')"
  echo "$count"
}

# Waits up to $1 seconds for the program to end; fails unless with status 0.
expect_exit() {
  wait_for "$1" program_ended || fail "the program did not end within $1 s: $(tail -n 5 "$log" | tr '\n' '|')"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "BackgroundUnderX failed (status $status): $(cat "$work/preview.err")"
}

pdf_stamps() { find "$pdf_folder" -maxdepth 1 -type f -iname '*.pdf' -printf '%f\t%T@\n' | sort; }
jobs_seen() { LC_ALL=C lpstat -W all -o 2>/dev/null | wc -l; }
print_files() { find "$TMPDIR" -maxdepth 1 -name 'folian-print-*' | wc -l; }

# In the preview: Print, the PDF queue picked, "Print in Background" ticked,
# OK; waits until the job prints in the background. Sets before_pdfs and
# completed_before.
print_in_background() {
  local n
  before_pdfs="$(pdf_stamps)"
  completed_before=$(LC_ALL=C lpstat -W completed -o PDF 2>/dev/null | wc -l)
  n=$(lines)
  click item 0
  expect_line 20 '^dialog shown$' "Print did not open the print dialog" "$n"
  expect_line 10 '^value cbxBackgroundPrinting 1 0 Print_in_Background$' \
    "the dialog does not offer 'Print in Background', unticked" "$n"
  pick_printer PDF
  click control cbxBackgroundPrinting
  expect_line 10 '^value cbxBackgroundPrinting 1 1 ' "'Print in Background' did not tick" "$n"
  sleep 0.3
  shot "$1-dialog"
  n=$(lines)
  click control btnOK
  expect_line 10 '^dialog closed$' "OK did not close the print dialog" "$n"
  sleep 0.5
  wait_for 30 preview_idle || fail "the preview stays busy after the print dialog closed"
  expect_line 15 '^jobs 1 ' "no job printed in the background" "$n"
  expect_line 10 '^worker ' "the module was not made on a worker" "$n"
}

# Waits for the job's end and its document on the PDF queue; checks it and
# that it has $1 pages. Names the printed PDF in $pdf.
expect_printed() {
  local pages=$1 job sent got f
  expect_line 200 '^job ended$' "the background job did not end"
  # The job of this server, and its PDF by the document's title and the job's
  # number: other servers on the machine print into the same folder.
  wait_for 60 sh -c "[ \$(LC_ALL=C lpstat -W completed -o PDF 2>/dev/null | wc -l) -gt $completed_before ]" ||
    fail "the PDF queue completed no job within 60 s: $(LC_ALL=C lpstat -W all -o 2>&1 | tail -n 3)"
  job=$(LC_ALL=C lpstat -W completed -o PDF | awk '{print $1}' | sed 's/^PDF-//' | sort -n | tail -n 1)
  new_pdf() {
    comm -13 <(echo "$before_pdfs") <(pdf_stamps) | cut -f1 | grep -E "^Rows.*-job_${job}\.pdf\$" | head -n 1
  }
  job_done() { [ -n "$(new_pdf)" ] && pdfinfo "$pdf_folder/$(new_pdf)" >/dev/null 2>&1; }
  wait_for 60 job_done || fail "no PDF of job $job in $pdf_folder within 60 s"
  pdf="$pdf_folder/$(new_pdf)"
  printed+=("$pdf")
  if grep -q '^message ' "$log"; then fail "the job reported: $(grep '^message ' "$log" | head -n 3 | tr '\n' '|')"; fi
  sent="$cups_dir/spool/$(printf 'd%05d-001' "$job")"
  [ -f "$sent" ] || fail "the spooler kept no document for job $job"
  for f in "$sent" "$pdf"; do
    qpdf --check "$f" >"$work/qpdf.out" 2>&1 || fail "qpdf finds $f damaged: $(tail -n 3 "$work/qpdf.out")"
    got=$(pdfinfo "$f" | awk '$1 == "Pages:" { print $2 }')
    [ "$got" = "$pages" ] || fail "$f has $got pages, not the report's $pages"
  done
  # What the queue received reads as the report: its last page's footer.
  pdftotext -f "$pages" -l "$pages" "$sent" - | grep -q "Page $pages of $pages" ||
    fail "the last page received does not read 'Page $pages of $pages'"
  echo "PASS job $job: $pages pages received and printed, both sound"
}
printed=()
trap 'rm -f "${printed[@]}"; stop_started' EXIT

# ---- A. the preview answers while the job prints -----------------------------------------
echo "--- A. turning pages while the job prints"
start modal a
pages=$(page_count)
[ "$pages" -ge 200 ] || fail "the report has $pages pages: too few for a job that takes a while"
shot a-preview
print_in_background a
n=$(lines)
t0=$(date +%s%N)
click item 9
expect_line 5 '^state page=2 busy=0 jobs=1$' "Next page did not show page 2 within 5 s while the job printed" "$n"
t1=$(date +%s%N)
echo "page 2 shown $(((t1 - t0) / 1000000)) ms after the click, the job still printing"
[ "$(print_files)" -ge 1 ] || fail "no print file is being written while the job prints"
sleep 0.3
shot a-page2-while-printing
n=$(lines)
click item 10
expect_line 60 "^state page=$pages busy=0 " "Last page did not show page $pages" "$n"
echo "last page: $(last "^state page=$pages busy=0 ")"
sleep 0.3
shot a-last-page
expect_printed "$pages"
gap=$(last '^gap ' | cut -d' ' -f2)
echo "longest pause between the main thread's 100 ms ticks while the job printed: $gap ms"
[ "$gap" -lt 1000 ] || fail "the main thread paused for $gap ms while the job printed"
[ "$(print_files)" -eq 0 ] || fail "the print file is left behind: $(ls "$TMPDIR")"
n=$(lines)
click item 11
expect_line 20 '^preview closed$' "the Close button did not close the preview" "$n"
close_main_window
expect_exit 20
expect_line 1 '^shutdown [0-9]* worker-alive=0$' "the worker was still there after the shutdown"
echo "PASS A: pages turned while the job printed; the program ended cleanly"

# ---- B. the preview closed while the job prints ------------------------------------------
echo "--- B. closing the preview while the job prints"
start modal b
pages=$(page_count)
print_in_background b
n=$(lines)
click item 11
expect_line 20 '^preview closed$' "the Close button did not close the preview" "$n"
[ "$(last '^jobs ')" = "jobs 1 requests=1" ] || fail "the job was not printing when the preview closed: $(last '^jobs ')"
sleep 0.3
shot b-preview-closed
expect_printed "$pages"
close_main_window
expect_exit 20
echo "PASS B: the job completed after its preview closed"

# ---- C. the program closed while the job prints ------------------------------------------
echo "--- C. closing the program while the job prints"
start modeless c $((rows * 2))
print_in_background c
wait_for 30 sh -c "[ \$(find '$TMPDIR' -maxdepth 1 -name 'folian-print-*' | wc -l) -ge 1 ]" ||
  fail "no print file is being written while the job prints"
jobs_before=$(jobs_seen)
before_pdfs="$(pdf_stamps)"
[ "$(last '^jobs ')" = "jobs 1 requests=1" ] || fail "the job is not printing: $(last '^jobs ')"
worker=$(last '^worker ' | cut -d' ' -f2)
[ -d "/proc/$(program_app_pid)/task/$worker" ] || fail "the worker thread $worker is not running"
shot c-before-close
t0=$(date +%s%N)
close_main_window
expect_exit 20
t1=$(date +%s%N)
expect_line 1 '^main closed$' "the main window did not close"
expect_line 1 '^shutdown [0-9]* worker-alive=0$' "the worker was still there after the shutdown"
echo "program ended $(((t1 - t0) / 1000000)) ms after the close; $(last '^shutdown ')"
if grep -q '^message ' "$log"; then fail "the cancelled job reported: $(grep '^message ' "$log" | head -n 3 | tr '\n' '|')"; fi
[ "$(print_files)" -eq 0 ] || fail "a half-written print file is left behind: $(ls "$TMPDIR")"
sleep 2
[ "$(jobs_seen)" -eq "$jobs_before" ] || fail "a job reached the queue after the program was closed: $(LC_ALL=C lpstat -W all -o | tail -n 2)"
if comm -13 <(echo "$before_pdfs") <(pdf_stamps) | cut -f1 | grep -q '^Rows'; then
  fail "the PDF queue printed the report after the program was closed"
fi
echo "PASS C: the job was cancelled whole (nothing reached the queue), no print file left, no worker left"
echo "screenshots: $folder"
echo "all checks passed"
