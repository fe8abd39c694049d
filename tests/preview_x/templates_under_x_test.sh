#!/usr/bin/env bash
# Layout templates through the template dialogs, under its own Xvfb, with
# real pointer and key events (xdotool) aimed at what TemplatesUnderX logs:
#   1. the save dialog: a stored name ("Invoice") asks whether to replace
#      it, and No keeps the dialog open; a new name saves the layout;
#   2. the open dialog lists the stored names; a double click on the saved
#      one loads it into a fresh report, which prints the same text as the
#      original (pdftotext), in a sound PDF (qpdf --check);
#   3. a double click on a damaged template shows the template error
#      dialog; Cancel makes the load fail and leaves the report unchanged.
# Screenshots (templates-*.png) stay in the folder.
#
#   templates_under_x_test.sh <TemplatesUnderX> <layout> <folder>
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 <TemplatesUnderX> <layout> <folder>" >&2; exit 2; }
program=$1 layout=$2 folder=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../gui/xsession.sh"
for tool in xdotool import pdftotext qpdf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick, poppler-utils, qpdf)"
done

start_xvfb
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$folder"
rm -f "$folder"/templates-*.png "$folder"/original.pdf "$folder"/loaded.pdf
shot_prefix=templates-
source "$here/preview_session.sh"
log="$work/templates.log"

: >"$log"
"${tie[@]}" timeout "$run_limit" "$program" "$layout" "$folder" "$log" >"$work/preview.out" 2>"$work/preview.err" &
program_pid=$!
started+=("$program_pid")

# Double-clicks the listed name $1.
double_click_entry() {
  local x y
  read -r x y <<<"$(centre_of entry "$1")"
  [ -n "${x:-}" ] || fail "no entry '$1' in the log: $(tr '\n' '|' <"$log")"
  # The X server hands the program the pointer's arrival before the clicks.
  xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
}

echo "--- 1. save"
expect_line '^printed original.pdf$' "the original did not print"
expect_line '^dialog template shown$' "the save dialog did not open"
expect_line '^caption Save_Quote_As$' "the save dialog's caption is not 'Save Quote As'"
expect_line '^names Invoice$' "the save dialog does not list the stored name"
n=$(lines)
type_into control edtTemplateName Invoice
expect_line '^value edtTemplateName Invoice$' "the name did not take 'Invoice'" "$n"
click control btnOK
expect_line '^message Invoice_already_exists.____Do_you_want_to_replace_it?$' \
  "saving under a stored name did not ask to replace it" "$n"
shot save-replace
xdotool key Escape
expect_line '^message closed$' "the replace question did not close on Esc (No)" "$n"
# The dialog stays open: half a second in which it must not close.
sleep 0.5
if tail -n +"$((n + 1))" "$log" | grep -q '^dialog template closed'; then fail "No closed the save dialog"; fi
echo "PASS a stored name asks, No keeps the dialog open"
n=$(lines)
type_into control edtTemplateName "Quote copy"
expect_line '^value edtTemplateName Quote_copy$' "the name did not take 'Quote copy'" "$n"
click control btnOK
expect_line '^dialog template closed 1 Quote_copy$' "Save did not close the dialog with the new name" "$n"
expect_line '^saved Quote_copy$' "the layout was not saved" "$n"
echo "PASS saved as 'Quote copy'"

echo "--- 2. open"
expect_line '^dialog template shown$' "the open dialog did not open" "$n"
expect_line '^caption Open$' "the open dialog's caption is not 'Open'" "$n"
expect_line '^names Damaged|Invoice|Quote_copy$' "the open dialog does not list the three names once, sorted" "$n"
shot open-names
n=$(lines)
double_click_entry Quote_copy
expect_line '^dialog template closed 1 Quote_copy$' "a double click did not open 'Quote copy'" "$n"
expect_line '^printed loaded.pdf$' "the loaded layout did not print" "$n"
qpdf --check "$folder/loaded.pdf" >"$work/qpdf.out" 2>&1 || fail "qpdf finds loaded.pdf damaged: $(tail -3 "$work/qpdf.out")"
pdftotext -layout "$folder/original.pdf" "$work/original.txt"
pdftotext -layout "$folder/loaded.pdf" "$work/loaded.txt"
grep -q 'Page 1' "$work/original.txt" || fail "the original PDF shows no 'Page 1'"
cmp -s "$work/original.txt" "$work/loaded.txt" ||
  fail "the loaded layout prints other text: $(diff "$work/original.txt" "$work/loaded.txt" | head -5)"
echo "PASS the layout opened by a double click prints the original's text"

echo "--- 3. a damaged template"
expect_line '^dialog template shown$' "the open dialog did not open again" "$n"
expect_line '^names Damaged|Invoice|Quote_copy$' "the second open dialog lists other names" "$n"
n=$(lines)
double_click_entry Damaged
expect_line '^dialog template closed 1 Damaged$' "a double click did not open 'Damaged'" "$n"
expect_line '^dialog error shown$' "the damaged template showed no error dialog" "$n"
expect_line '^caption Error_Reading_Template$' "the error dialog's caption is wrong" "$n"
expect_line '^text .*Captoin.*_Ignore_the_error_and_continue?$' "the error dialog does not show the error and the question" "$n"
shot error-dialog
click control btnCancel
expect_line '^load failed ' "Cancel did not make the load fail" "$n"
expect_line '^unchanged 1$' "the failed load changed the report" "$n"
expect_line '^done$' "the program did not end" "$n"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "TemplatesUnderX failed (status $status): $(cat "$work/preview.err")"
echo "PASS Cancel in the error dialog fails the load and keeps the report: $(last '^load failed ')"
echo "screenshots: $folder"
echo "all checks passed"
