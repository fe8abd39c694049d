#!/usr/bin/env bash
# The quote e-mailed from its preview on a real X server (its own Xvfb),
# driven with real pointer and key events (xdotool): EmailUnderX prints the
# wizard's quote with e-mail on; the preview's e-mail button opens the
# compose window filled in from the report's e-mail settings; BCC is shown
# through the Options menu, a subject typed, Send clicked. The tests'
# stand-in xdg-email first on the PATH records its arguments and keeps the
# files it is asked to attach: the attachment must be the quote as a PDF (qpdf
# --check, the quote's words through pdftotext), the recipients in order.
# Then the login window alone. Screenshots in <folder>: email-preview.png,
# email-compose.png, email-options.png, email-compose-bcc.png,
# email-login.png.
#
#   email_under_x_test.sh <EmailUnderX> <folder>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <EmailUnderX> <folder>" >&2; exit 2; }
program=$1
folder=$2
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../gui/xsession.sh"
for tool in xdotool import qpdf pdftotext; do
  command -v "$tool" >/dev/null || fail "$tool is missing (packages xdotool, imagemagick, qpdf, poppler-utils)"
done
mkdir -p "$folder"
start_xvfb
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
export TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"

# The tests' stand-in mail opener (tests/data/mail/xdg-email) first on the
# PATH: it records its arguments and copies the files it is to attach.
received="$work/received"
mkdir -p "$received"
export PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")/../data/mail" && pwd):$PATH" MAIL_STUB_DIR="$received"

# The log, waits, clicks and screenshots of the preview's tests.
shot_prefix=email-
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/preview_session.sh"
start() {
  : >"$log"
  "${tie[@]}" timeout "$run_limit" "$program" "$1" "$log" >"$work/preview.out" 2>"$work/preview.err" &
  program_pid=$!
  started+=("$program_pid")
}
finish() {
  expect_line '^done$' "EmailUnderX did not end"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "EmailUnderX failed (status $status): $(cat "$work/preview.err")"
}

# ---- the quote's preview and its e-mail button ------------------------------------------
start quote
expect_line '^ready$' "the quote's preview did not show its first page"
expect_line '^item email ' "the preview shows no e-mail button"
shot preview
click item email

# ---- the compose window, filled in from the report's settings ---------------------------
expect_line '^dialog email shown$' "the e-mail button did not open the compose window"
expect_line '^caption Folian_Email$' "the compose window's caption"
expect_line '^value edtTo kupac@example.com,"Ana_Kovac_<ana@example.com>"$' "the recipients are not filled in"
expect_line '^value edtCC prodaja@example.com$' "the copy is not filled in"
expect_line '^value memBody Postovani,' "the body is not filled in"
expect_line '^value cbxFileType PDF$' "the format is not PDF"
expect_line '^value mnuConnection 0$' "the desktop's mail client offers no log-on: no Connection menu"
expect_line '^control btnSend ' "the Send button was not logged"
shot compose

# Options, then BCC with the keyboard: the menu's first entry is the Report
# submenu, then (past the separator) Attach and BCC; the menu opens with
# none of them selected.
n=$(lines)
click control mnuOptions
expect_line '^menu open$' "a click on Options opened no menu" "$n"
shot options
xdotool key Down Down Down Return
expect_line '^row edtBCC 1$' "BCC did not show from the Options menu"
expect_line '^control edtBCC ' "the BCC row is not on the screen"

# (The keys reach an edit after the click that gave it the keyboard.)
click control edtSubject
xdotool key ctrl+a
xdotool type --delay 40 "Ponuda za kaljevu pec"
expect_line '^value edtSubject Ponuda_za_kaljevu_pec$' "the subject typed did not arrive"
click control edtBCC
xdotool type --delay 40 "arhiva@example.com"
expect_line '^value edtBCC arhiva@example.com$' "the BCC typed did not arrive"
shot compose-bcc
click control btnSend
expect_line '^dialog email closed' "Send did not close the compose window"

# ---- what the mail client was given -----------------------------------------------------
wait_for test -s "$received/xdg-email.args" || fail "xdg-email was not run"
mapfile -d '' -t args <"$received/xdg-email.args"
expected=(--utf8 --subject "Ponuda za kaljevu pec" --cc prodaja@example.com --bcc arhiva@example.com)
for ((i = 0; i < ${#expected[@]}; i++)); do
  [ "${args[i]:-}" = "${expected[i]}" ] || fail "argument $i is '${args[i]:-}', not '${expected[i]}': ${args[*]}"
done
n=${#args[@]}
[ "${args[n - 2]}" = kupac@example.com ] && [ "${args[n - 1]}" = "Ana Kovac <ana@example.com>" ] ||
  fail "the recipients are not last and in order: ${args[*]}"
attached=()
body=0
for ((i = 1; i < n; i++)); do
  [ "${args[i - 1]}" != --attach ] || attached+=("${args[i]}")
  [ "${args[i - 1]}" != --body ] || body=1
done
[ "$body" -eq 1 ] || fail "no body given: ${args[*]}"
[ "${#attached[@]}" -eq 1 ] || fail "not one attachment: ${attached[*]}"
case "${attached[0]}" in *.pdf) ;; *) fail "the attachment is no PDF: ${attached[0]}" ;; esac
pdf="$received/attachment1"
qpdf --check "$pdf" >"$work/qpdf.out" 2>&1 || fail "the attachment fails qpdf --check: $(cat "$work/qpdf.out")"
pdftotext -layout "$pdf" "$work/quote.txt" || fail "pdftotext cannot read the attachment"
cp "$pdf" "$folder/email-attachment.pdf"
for word in TOPLOKALJ Racun PROIZVODA DIMENZIJE; do
  grep -qi -- "$word" "$work/quote.txt" || fail "the attachment does not hold the quote's '$word': $(head -c 400 "$work/quote.txt")"
done

# The preview stays; its Close button ends the program.
click item close
expect_line '^preview closed$' "the preview did not close"
finish

# ---- the login window -------------------------------------------------------------------
start login
expect_line '^dialog login shown$' "the login window did not show"
expect_line '^caption Login$' "the login window's caption"
expect_line '^control btnCancel ' "the Cancel button was not logged"
shot login
click control btnCancel
expect_line '^login result 2$' "Cancel did not close the login window"
finish
echo "e-mail under X: passed"
