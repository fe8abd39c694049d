#!/usr/bin/env bash
# Background printing driven as a user does: under its own Xvfb and against
# the private CUPS server of tests/printing/private_cups.sh (which runs this
# script), BackgroundUnderX previews a long data report (a module without
# windows owns it) and this script, with real pointer and key events
# (xdotool), clicks the preview's Print button, picks the PDF queue in the
# print dialog, ticks "Print in Background" and clicks OK. Then:
#   A. (modal preview) while the job prints, Next page and Last page show
#      their pages; the job's PDF arrives, sound (qpdf --check), with as many
#      pages as the preview's last page number;
#   B. (modal preview) the preview is closed while the job prints; the job
#      still completes the same way;
#   C. (modeless preview) the main window is closed while the job prints:
#      the program ends with status 0, its worker ended, the job
#      cancelled whole (nothing reaches the queue) and its temporary print
#      file removed.
# In each run the main window is closed at the end, as the user closes the
# program. Each job holds after its second page until the script lets it go
# (BackgroundUnderX waits for "<log>.release"), so that what happens "while
# the job prints" does, on a fast machine or a slow one. Screenshots
# (background-*.png) stay in the folder.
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

# Rows for a report of some dozen pages: the job holds after its second.
rows=${BACKGROUND_ROWS:-3000}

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
rm -f "$folder"/background-*.png "$folder"/background-*.log "$folder"/background-*.log.release
pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdf_folder"

shot_prefix=background-
source "$here/preview_session.sh"

# Waits until the preview is idle again (a print job that changed the
# printer makes it lay its pages out anew).
preview_idle() { grep '^state ' "$log" | tail -n 1 | grep -q ' busy=0 '; }

# Starts the program with a modal or modeless preview ($1), its log named
# after the scenario ($2), clicks the main window's Preview button and waits
# until the preview shows page 1.
start() {
  log="$folder/background-$1-$2.log"
  : >"$log"
  "${tie[@]}" timeout "$run_limit" "$program" "$1" "$rows" "$log" >"$work/preview.out" 2>"$work/preview.err" &
  program_pid=$!
  started+=("$program_pid")
  expect_line '^control btnPreview ' "the main window did not show"
  click control btnPreview
  expect_line '^ready$' "the preview did not show page 1"
}

# Lets the job held after its second page go on.
release_job() { : >"$log.release"; }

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

# Waits for the program to end; fails unless with status 0.
expect_exit() {
  wait_for program_ended || fail "the program did not end within $wait_limit s: $(tail -n 5 "$log" | tr '\n' '|')"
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
  expect_line '^dialog shown$' "Print did not open the print dialog" "$n"
  expect_line '^value cbxBackgroundPrinting 1 0 Print_in_Background$' \
    "the dialog does not offer 'Print in Background', unticked" "$n"
  pick_printer PDF
  click control cbxBackgroundPrinting
  expect_line '^value cbxBackgroundPrinting 1 1 ' "'Print in Background' did not tick" "$n"
  shot "$1-dialog"
  n=$(lines)
  click control btnOK
  expect_line '^dialog closed$' "OK did not close the print dialog" "$n"
  wait_for preview_idle || fail "the preview stays busy after the print dialog closed: $(last '^state ')"
  expect_line '^jobs 1 ' "no job printed in the background" "$n"
  expect_line '^worker ' "the module was not made on a worker" "$n"
  expect_line '^held 1$' "the job did not hold after its second page" "$n"
}

# Waits for the job's end as long as it goes on printing: each page it
# prints starts the wait anew (a loaded machine prints slowly, not never).
wait_job_end() {
  local pages=""
  end_or_page() { grep -q '^job ended$' "$log" || [ "$(last '^job pages ')" != "$pages" ] || program_ended; }
  while ! grep -q '^job ended$' "$log"; do
    wait_for end_or_page ||
      fail "the background job did not end: no end and no page printed within $wait_limit s after '$pages'; log: $(tail -n 15 "$log" | tr '\n' '|')"
    grep -q '^job ended$' "$log" && break
    program_ended && fail "the background job did not end: the program ended; log: $(tail -n 15 "$log" | tr '\n' '|')"
    pages="$(last '^job pages ')"
  done
}

# Waits for the job's end and its document on the PDF queue; checks it and
# that it has $1 pages. Names the printed PDF in $pdf.
expect_printed() {
  local pages=$1 job sent got f
  wait_job_end
  # The job of this server, and its PDF by the document's title and the job's
  # number: other servers on the machine print into the same folder.
  wait_for sh -c "[ \$(LC_ALL=C lpstat -W completed -o PDF 2>/dev/null | wc -l) -gt $completed_before ]" ||
    fail "the PDF queue completed no job within $wait_limit s: $(LC_ALL=C lpstat -W all -o 2>&1 | tail -n 3)"
  job=$(LC_ALL=C lpstat -W completed -o PDF | awk '{print $1}' | sed 's/^PDF-//' | sort -n | tail -n 1)
  new_pdf() {
    comm -13 <(echo "$before_pdfs") <(pdf_stamps) | cut -f1 | grep -E "^Rows.*-job_${job}\.pdf\$" | head -n 1
  }
  job_done() { [ -n "$(new_pdf)" ] && pdfinfo "$pdf_folder/$(new_pdf)" >/dev/null 2>&1; }
  wait_for job_done || fail "no PDF of job $job in $pdf_folder within $wait_limit s"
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
[ "$pages" -gt 2 ] || fail "the report has $pages pages: too few to turn pages past the job's second"
shot a-preview
print_in_background a
[ "$(print_files)" -ge 1 ] || fail "no print file is being written while the job prints"
n=$(lines)
click item 9
expect_line '^state page=2 busy=0 jobs=1$' "Next page did not show page 2 while the job printed" "$n"
shot a-page2-while-printing
n=$(lines)
click item 10
expect_line "^state page=$pages busy=0 jobs=1\$" "Last page did not show page $pages while the job printed" "$n"
echo "pages 2 and $pages shown while the job held after its second page"
shot a-last-page
release_job
expect_printed "$pages"
# How long the main thread's 100 ms ticks paused at most while the job
# printed: a figure of this machine at this moment, told, not checked.
echo "longest pause between the main thread's ticks while the job printed: $(last '^gap ' | cut -d' ' -f2) ms"
[ "$(print_files)" -eq 0 ] || fail "the print file is left behind: $(ls "$TMPDIR")"
n=$(lines)
click item 11
expect_line '^preview closed$' "the Close button did not close the preview" "$n"
close_main_window
expect_exit
expect_line '^shutdown [0-9]* worker-alive=0$' "the worker was still there after the shutdown"
echo "PASS A: pages turned while the job printed; the program ended cleanly"

# ---- B. the preview closed while the job prints ------------------------------------------
echo "--- B. closing the preview while the job prints"
start modal b
pages=$(page_count)
print_in_background b
n=$(lines)
click item 11
expect_line '^preview closed$' "the Close button did not close the preview" "$n"
[ "$(last '^jobs ')" = "jobs 1 requests=1" ] || fail "the job was not printing when the preview closed: $(last '^jobs ')"
shot b-preview-closed
release_job
expect_printed "$pages"
close_main_window
expect_exit
echo "PASS B: the job completed after its preview closed"

# ---- C. the program closed while the job prints ------------------------------------------
echo "--- C. closing the program while the job prints"
start modeless c
print_in_background c
[ "$(print_files)" -ge 1 ] || fail "no print file is being written while the job prints"
jobs_before=$(jobs_seen)
before_pdfs="$(pdf_stamps)"
[ "$(last '^jobs ')" = "jobs 1 requests=1" ] || fail "the job is not printing: $(last '^jobs ')"
worker=$(last '^worker ' | cut -d' ' -f2)
[ -d "/proc/$(program_app_pid)/task/$worker" ] || fail "the worker thread $worker is not running"
shot c-before-close
close_main_window
expect_exit
expect_line '^main closed$' "the main window did not close"
expect_line '^shutdown [0-9]* worker-alive=0$' "the worker was still there after the shutdown"
echo "program ended; $(last '^shutdown ')"
if grep -q '^message ' "$log"; then fail "the cancelled job reported: $(grep '^message ' "$log" | head -n 3 | tr '\n' '|')"; fi
[ "$(print_files)" -eq 0 ] || fail "a half-written print file is left behind: $(ls "$TMPDIR")"
# Nothing reaches the queue: two seconds in which no job may arrive there.
sleep 2
[ "$(jobs_seen)" -eq "$jobs_before" ] || fail "a job reached the queue after the program was closed: $(LC_ALL=C lpstat -W all -o | tail -n 2)"
if comm -13 <(echo "$before_pdfs") <(pdf_stamps) | cut -f1 | grep -q '^Rows'; then
  fail "the PDF queue printed the report after the program was closed"
fi
echo "PASS C: the job was cancelled whole (nothing reached the queue), no print file left, no worker left"
echo "screenshots: $folder"
echo "all checks passed"
