#!/usr/bin/env bash
# The preview window end to end: under its own Xvfb, D-Bus session bus and
# accessibility bus, and against the private CUPS server of
# tests/printing/private_cups.sh (which runs this script), PreviewUnderX
# prints a three-page report to "Screen" and this script, with real pointer
# and key events (xdotool):
#   1. in the Office2003 theme: goes to the next page, clicks the three zoom
#      buttons, types a page number into the page box; reads the toolbar's
#      buttons and the outline's nodes through AT-SPI; prints pages "2-3",
#      2 copies, not collated, on the PDF queue chosen in the print dialog,
#      and checks the pages the queue received and printed: 2, 2, 3, 3;
#   2. in the Aluminum theme: types page lists that do not parse ("1-", "a",
#      "0") into the print dialog; each gets the dialog's message and the
#      dialog stays open; Cancel prints nothing.
# Screenshots (preview-*.png) stay in the folder.
#
#   private_cups.sh preview_window_test.sh <PreviewUnderX> <layout> <folder>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: private_cups.sh $0 <PreviewUnderX> <layout> <folder>" >&2; exit 2; }
program=$1 layout=$2 folder=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -n "${FOLIAN_CUPS_DIR:-}" ] || { echo "FAIL: run me through tests/printing/private_cups.sh" >&2; exit 1; }
cups_server=$CUPS_SERVER cups_dir=$FOLIAN_CUPS_DIR
source "$here/../gui/xsession.sh"
export CUPS_SERVER=$cups_server

for tool in xdotool import pdftotext pdfinfo pdftoppm lpadmin lpstat; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick, poppler-utils, cups)"
done

# A second queue that sorts before PDF and that the layout names, so that
# the PDF queue has to be picked in the dialog.
lpadmin -p Draft -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null ||
  fail "could not add the Draft queue"

start_accessibility_session
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8
# Settings (the saved theme) go to a folder of the test's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder"/preview-*.png
# cups-pdf writes into the PDF folder of the home of the user who printed.
pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdf_folder"

source "$here/preview_session.sh"

# ---- 1. Office2003: navigation, zoom, page box, AT-SPI, printing ----------------------
start_preview Office2003
grep -q '^theme Office2003$' "$log" || fail "the theme is not Office2003: $(head -n 1 "$log")"
shot office2003-page1
echo "--- navigation"
# Each effect is looked for after the click that makes it: page 2 at the
# whole page was already shown once.
n=$(lines)
click item 9
expect_line 'state page=2 .*busy=0' "Next page did not show page 2" "$n"
n=$(lines)
click item 5
expect_line 'state page=2 .*setting=1 ' "Page width did not take" "$n"
n=$(lines)
click item 6
expect_line 'state page=2 zoom=100 setting=2 ' "100 % did not take" "$n"
n=$(lines)
click item 4
expect_line 'state page=2 .*setting=0 .*busy=0' "Whole page did not take" "$n"
n=$(lines)
enter_in_box page 3 'state page=3 .*busy=0' "typing 3 into the page box did not show page 3"
expect_line 'item 10 Last_Page .* 0 0$' "Last page stays enabled on the last page" "$n"
expect_line 'item 9 Next_Page .* 0 0$' "Next page stays enabled on the last page" "$n"
expect_line '^nodes .*|+Page 3' "the outline does not list page 3" "$n"
shot office2003-page3
grep -E '^(state|nodes)' "$log" | tail -n 2

echo "--- AT-SPI"
app_pid=$(program_app_pid)
# A failure here is reported at the end, after the printing checks.
atspi_failed=0
"${tie[@]}" timeout "$run_limit" /usr/bin/python3 -B "$here/accessible_preview.py" "$log" "$app_pid" || atspi_failed=1

echo "--- print dialog"
# Names with their times: a run before may have left a file of the very name
# this job's PDF gets (a queue of a fresh server numbers its jobs from 1).
pdf_stamps() { find "$pdf_folder" -maxdepth 1 -type f -iname '*.pdf' -printf '%f\t%T@\n' | sort; }
before_pdfs="$(pdf_stamps)"
completed_before=$(LC_ALL=C lpstat -W completed -o PDF 2>/dev/null | wc -l)
n=$(lines)
click item 0
expect_line '^dialog shown$' "Print did not open the print dialog" "$n"
pick_printer PDF
click control rdbPages
type_into control edtPageRange 2-3
expect_line '^value edtPageRange 2-3$' "the page range did not take 2-3"
type_into control edtCopies 2
expect_line '^value edtCopies 2$' "the copies box did not take 2"
if [ "$(last '^value cbxCollate ')" = "value cbxCollate 1" ]; then click control cbxCollate; fi
expect_line '^value cbxCollate 0$' "collation did not go off"
expect_line '^value rdbPages 1$' "Pages is not chosen"
shot office2003-print-dialog
n=$(lines)
click control btnOK
expect_line '^dialog closed$' "OK did not close the dialog" "$n"
expect_line '^request result=1 setting=.* pages=2,3 copies=2 collation=0 printer=PDF$' \
  "the dialog did not leave pages 2,3, 2 copies uncollated on PDF" "$n"
last '^request '

echo "--- the queue's PDF"
# A new PDF of this server's jobs: other servers print into the same folder.
new_pdf() {
  comm -13 <(echo "$before_pdfs") <(pdf_stamps) | cut -f1 | grep -Fx -f <("$here/../printing/our_pdfs.sh" "$pdf_folder") | head -n 1
}
job_done() {
  [ "$(LC_ALL=C lpstat -W completed -o PDF 2>/dev/null | wc -l)" -gt "$completed_before" ] && [ -n "$(new_pdf)" ] &&
    pdfinfo "$pdf_folder/$(new_pdf)" >/dev/null 2>&1
}
wait_for job_done || fail "no PDF from the PDF queue within $wait_limit s: $(LC_ALL=C lpstat -W all -o 2>&1 | tail -n 3)"
pdf="$pdf_folder/$(new_pdf)"
trap 'rm -f "$pdf"; stop_started' EXIT
job=$(LC_ALL=C lpstat -W completed -o PDF | awk '{print $1}' | sed 's/^PDF-//' | sort -n | tail -n 1)
sent="$cups_dir/spool/$(printf 'd%05d-001' "$job")"
[ -f "$sent" ] || fail "the spooler kept no document for job $job"
pages_of() { pdfinfo "$1" | awk '$1 == "Pages:" { print $2 }'; }
[ "$(pages_of "$sent")" = 4 ] || fail "the queue received $(pages_of "$sent") pages, not 4"
[ "$(pages_of "$pdf")" = 4 ] || fail "the queue printed $(pages_of "$pdf") pages, not 4"
# The page each sheet shows, by its big caption: in what the queue received
# and, where the printed PDF keeps its text, in that too.
order() {
  local p out=""
  for p in 1 2 3 4; do
    out+="$(pdftotext -f "$p" -l "$p" "$1" - 2>/dev/null | grep -o 'Page [0-9]' | tr '\n' ' ' | sed 's/ $//');"
  done
  echo "$out"
}
received=$(order "$sent")
echo "received: $received"
[ "$received" = "Page 2;Page 2;Page 3;Page 3;" ] || fail "the queue received the pages in the order $received"
printed=$(order "$pdf")
echo "printed:  $printed"
if [ "$printed" != ";;;;" ]; then
  [ "$printed" = "Page 2;Page 2;Page 3;Page 3;" ] || fail "the queue printed the pages in the order $printed"
fi
# The printed PDF keeps the glyphs but not their characters. Where the two
# received pages differ (page 2's sheet against page 3's), each printed
# sheet has to match the received sheet of its own page far more often than
# the other page's.
for p in 1 2 3 4; do
  pdftoppm -r 150 -gray -aa no -aaVector no -f "$p" -l "$p" -singlefile "$pdf" "$work/printed-$p" 2>/dev/null
  pdftoppm -r 150 -gray -aa no -aaVector no -f "$p" -l "$p" -singlefile "$sent" "$work/received-$p" 2>/dev/null
done
/usr/bin/python3 -B - "$work" <<'PY' || fail "the printed sheets do not show pages 2, 2, 3, 3"
import sys
def pgm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        end = pos
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[pos:end]); pos = end
    return (int(fields[1]), int(fields[2])), data[pos + 1:]
work = sys.argv[1]
printed = [pgm("%s/printed-%d.pgm" % (work, i)) for i in range(1, 5)]
(size, two), (size3, three) = pgm(work + "/received-1.pgm"), pgm(work + "/received-3.pgm")
if size3 != size or any(s != size for s, _ in printed):
    sys.exit("the sheets differ in size: %s" % [size, size3] + [s for s, _ in printed])
mask = [i for i in range(len(two)) if abs(two[i] - three[i]) >= 128]
print("%d pixels tell page 2 from page 3" % len(mask))
ok = len(mask) > 100
for n, (_, sheet) in enumerate(printed):
    like2 = sum(abs(sheet[i] - two[i]) < 128 for i in mask)
    like3 = len(mask) - like2
    own, other = (like2, like3) if n < 2 else (like3, like2)
    print("printed sheet %d: like its page in %d of them, like the other in %d" % (n + 1, own, other))
    ok = ok and own >= 5 * other
sys.exit(0 if ok else 1)
PY
echo "PASS pages 2, 2, 3, 3 on the PDF queue"
end_preview

# ---- 2. Aluminum: page lists that do not parse ---------------------------------------
echo "--- bad page lists"
start_preview Aluminum
grep -q '^theme Aluminum$' "$log" || fail "the theme is not Aluminum: $(head -n 1 "$log")"
shot aluminum-page1
jobs_before=$(LC_ALL=C lpstat -W all -o 2>/dev/null | wc -l)
n=$(lines)
click item 0
expect_line '^dialog shown$' "Print did not open the print dialog" "$n"
first=1
for bad in "1-" "a" "0"; do
  click control rdbPages
  type_into control edtPageRange "$bad"
  expect_line "^value edtPageRange $bad\$" "the page range did not take '$bad'"
  n=$(lines)
  click control btnOK
  expect_line '^message ' "OK with '$bad' showed no message" "$n"
  msg=$(tail -n +"$((n + 1))" "$log" | grep '^message ' | head -n 1)
  [ -n "${msg#message }" ] || fail "OK with '$bad' showed an empty message"
  if [ "$first" -eq 1 ]; then shot aluminum-no-pages; first=0; fi
  xdotool key Return
  expect_line '^message closed$' "the message for '$bad' did not close on Return" "$n"
  # The dialog stays open: half a second in which it must not close.
  sleep 0.5
  if tail -n +"$((n + 1))" "$log" | grep '^dialog closed$' >/dev/null; then fail "OK with '$bad' closed the dialog"; fi
  echo "PASS '$bad': '${msg#message }', the dialog stays open"
done
n=$(lines)
click control btnCancel
expect_line '^dialog closed$' "Cancel did not close the dialog" "$n"
# Nothing is printed: a second in which no job may reach the queue.
sleep 1
[ "$(LC_ALL=C lpstat -W all -o 2>/dev/null | wc -l)" -eq "$jobs_before" ] || fail "the cancelled dialog printed a job"
end_preview
echo "screenshots: $folder"
[ "$atspi_failed" -eq 0 ] || fail "AT-SPI did not read the toolbar and the outline (see above)"
echo "all checks passed"
