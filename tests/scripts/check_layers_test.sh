#!/usr/bin/env bash
# The layer check passes a tree that keeps the layering and fails, naming
# each offending line, on upward includes (however they are spelled: angle
# brackets, comments inside the directive, continued lines, paths that climb
# back up), Qt outside the platform, Qt in a public platform header, system
# headers above the platform, relative includes and files outside any layer;
# the printing room sits on the graphics room and keeps CUPS to its sources;
# the engine includes no window header (it has its user interface for that),
# while the engine's forms and the engine's tests may; the generation layer's
# rooms keep their order (a test of a lower room may use the whole layer); and
# no two rooms' headers include each other round.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" > "$tree/$1"; }

put platform/core/Types.h '#pragma once' '#include <cstdint>'
put platform/gui/Forms.h '#pragma once' '#include "platform/core/Types.h"'
put platform/gui/Forms.cpp '#include "platform/gui/Forms.h"' '#include <QWidget>' '#include "platform/internal/ControlImpl.h"'
put platform/internal/ControlImpl.h '#pragma once' '#include <QPointer>'
put platform/graphics/Canvas.h '#pragma once' '#include "platform/core/Types.h"'
put report/model/ppComm.h '#pragma once' '#include "platform/graphics/Canvas.h"'
put report/forms/ppForms.h '#pragma once' '#include "platform/gui/Forms.h"' '#include "report/model/ppComm.h"'
put tests/report/output/ppProdTest.cpp '#include "report/forms/ppForms.h"' '#include "platform/gui/Forms.h"'
put report/output/ppDevice.h '#pragma once' '#include "report/model/ppComm.h"' '#include "platform/printing/Spooler.h"'
put platform/printing/Spooler.h '#pragma once' '#include "platform/core/Types.h"'
put platform/printing/Spooler.cpp '#include "platform/printing/Spooler.h"' '#include <cups/cups.h>' '#include <sys/socket.h>'
put tests/report/model/ppCommTest.cpp '#include "report/model/ppComm.h"' '#include "tests/TestSupport.h"' '#include <unistd.h>'
put bench/qt/Yardstick.cpp '#include <QTextDocument>' '#include <unistd.h>'
put report/generation/core/ppBand.h '#pragma once' '#include "report/output/ppDevice.h"'
put report/generation/printables/ppMemo.h '#pragma once' '#include "report/generation/core/ppBand.h"'
put report/generation/data/ppVar.h '#pragma once' '#include "report/generation/printables/ppMemo.h"'
put report/generation/report/ppReport.cpp '#include "report/generation/data/ppVar.h"' '#include "report/generation/core/ppBand.h"'
put tests/report/generation/core/ppBandTest.cpp '#include "report/generation/report/ppReport.h"'

if ! out="$("$check" "$tree" 2>&1)"; then
  echo "a tree that keeps the layering was refused:"; echo "$out"; exit 1
fi

put report/model/ppUnits.cpp '#include "report/output/devices/ppDevice.h"'
put report/model/ppCache.cpp '#include <QFile>' '#include <unistd.h>'
put platform/core/Lists.h '#pragma once' '#include "platform/gui/Forms.h"'
put platform/gui/Controls.h '#pragma once' '#include <QWidget>'
put report/output/ppPage.cpp '#include "../model/ppComm.h"'
put tests/report/model/ppUnitsTest.cpp '#include "report/output/devices/ppDevice.h"'
put report/model/ppTricks.cpp '#include <report/output/ppDevice.h>' \
  '# /* hidden */ include /**/ "report/output/devices/ppDevice.h"' \
  '#include \' '  "report/output/devices/ppDevice.h"' \
  '#include "platform/gui/../../report/output/ppDevice.h"' \
  '// #include "report/output/devices/ppDevice.h" is only a comment' \
  'const char* s = "/* not a comment"; // #include "report/output/devices/ppDevice.h"'
put platform/Stray.cpp '#include "platform/core/Types.h"'
put platform/printing/Media.h '#pragma once' '#include <cups/cups.h>' '#include "platform/gui/Forms.h"'
put bench/qt/Mixed.cpp '#include "platform/core/Types.h"'
put bench/Speed.cpp '#include <QFile>'
put report/generation/ppEngine.cpp '#include "platform/gui/Forms.h"' '#include "report/forms/ppForms.h"'
put report/output/ppDrwCmd.h '#pragma once' '#include "platform/window/Window.h"'
put report/output/pages/ppPage.h '#pragma once' '#include "report/output/pages/ppCommand.h"' '#include "report/output/devices/ppDevice.h"'
put report/output/pages/ppCommand.h '#pragma once'
put report/output/devices/ppDevice.h '#pragma once' '#include "report/output/devices/ppPublisher.h"'
put report/output/devices/ppPublisher.h '#pragma once' '#include "report/output/pages/ppPage.h"'
put report/generation/core/ppBand.cpp '#include "report/generation/core/ppBand.h"' '#include "report/generation/report/ppReport.h"'
put report/generation/printables/ppMemo.cpp '#include "report/generation/data/ppVar.h"'

set +e
out="$("$check" "$tree" 2>&1)"
rc=$?
set -e
if [ "$rc" -ne 1 ]; then
  echo "expected exit code 1, got $rc:"; echo "$out"; exit 1
fi
for expected in \
  'report/model/ppUnits.cpp:1: "report/output/devices/ppDevice.h" is not a layer below report/model' \
  'report/model/ppCache.cpp:1: <QFile> may only be included' \
  'report/model/ppCache.cpp:2: system header <unistd.h>' \
  'platform/core/Lists.h:2: "platform/gui/Forms.h" is not a layer below platform/core' \
  'platform/gui/Controls.h:2: <QWidget> may only be included' \
  'report/output/ppPage.cpp:1: relative include' \
  'tests/report/model/ppUnitsTest.cpp:1: "report/output/devices/ppDevice.h" is not a layer below report/model' \
  'report/model/ppTricks.cpp:1: <report/output/ppDevice.h> is not a layer below report/model' \
  'report/model/ppTricks.cpp:2: "report/output/devices/ppDevice.h" is not a layer below report/model' \
  'report/model/ppTricks.cpp:3: "report/output/devices/ppDevice.h" is not a layer below report/model' \
  'report/model/ppTricks.cpp:5: relative include "platform/gui/../../report/output/ppDevice.h"' \
  'platform/Stray.cpp: not in a folder of a known layer or room' \
  'platform/printing/Media.h:2: <cups/cups.h> may only be included' \
  'platform/printing/Media.h:3: "platform/gui/Forms.h" is not a layer below platform/printing' \
  'bench/qt/Mixed.cpp:1: "platform/core/Types.h" is not a layer below bench/qt' \
  'bench/Speed.cpp:1: <QFile> may only be included' \
  'report/generation/ppEngine.cpp:1: "platform/gui/Forms.h": the engine reaches the windows only through' \
  'report/generation/ppEngine.cpp:2: "report/forms/ppForms.h" is not a layer below report/generation' \
  'report/output/ppDrwCmd.h:2: "platform/window/Window.h": the engine reaches the windows only through' \
  'report/generation/core/ppBand.cpp:2: "report/generation/report/ppReport.h" runs back up: report/generation/report is a room above report/generation/core' \
  'report/generation/printables/ppMemo.cpp:1: "report/generation/data/ppVar.h" runs back up: report/generation/data is a room above report/generation/printables' \
  'include circle between the rooms report/output/devices, report/output/pages: report/output/devices/ppPublisher.h includes report/output/pages/ppPage.h; report/output/pages/ppPage.h includes report/output/devices/ppDevice.h'; do
  if ! grep -qF "$expected" <<<"$out"; then
    echo "missing: $expected"; echo "$out"; exit 1
  fi
done
n="$(grep -v '^check-layers:' <<<"$out" | grep -c '^[a-z]')"
if [ "$n" -ne 24 ]; then echo "expected 24 findings, got $n:"; echo "$out"; exit 1; fi
# The preview's rooms in their order (viewer < toolbars < dialogs < e-mail <
# window < search < the start-up at the top): a room includes its own and the
# rooms below it, never one above, and its tests keep the same order.
rooms="$tree/preview-rooms"
room() { mkdir -p "$rooms/$(dirname "$1")"; printf '%s\n' "${@:2}" > "$rooms/$1"; }
room report/preview/viewer/ppViewer.h '#pragma once' '#include "report/generation/report/ppReport.h"'
room report/preview/toolbars/ppToolbarVexa.h '#pragma once' '#include "toolbar/themes/controls/ppVexaItems.h"'
room report/preview/dialogs/ppPDlg.h '#pragma once' '#include "report/preview/toolbars/ppToolbarVexa.h"'
room report/preview/email/ppEmailDlg.h '#pragma once' '#include "report/preview/dialogs/ppPDlg.h"'
room report/preview/window/ppPreview.h '#pragma once' '#include "report/preview/email/ppEmailDlg.h"' \
  '#include "report/preview/viewer/ppViewer.h"'
room report/preview/search/ppTextSearchPreview.h '#pragma once' '#include "report/preview/window/ppPreview.h"'
room report/preview/ppPreviewStartup.cpp '#include "report/preview/search/ppTextSearchPreview.h"' \
  '#include "report/preview/dialogs/ppPDlg.h"'
room tests/report/preview/email/EmailDialogTest.cpp '#include "report/preview/email/ppEmailDlg.h"' \
  '#include "report/preview/viewer/ppViewer.h"' '#include "tests/report/preview/window/PreviewWindowTest.h"'
room app/main.cpp '#include "report/preview/ppPreviewStartup.h"' '#include "report/preview/search/ppTextSearchPreview.h"'
if ! out="$("$check" "$rooms" 2>&1)"; then
  echo "preview rooms in their order were refused:"; echo "$out"; exit 1
fi
room report/preview/viewer/ppViewer.cpp '#include "report/preview/window/ppPreview.h"'
room report/preview/toolbars/ppIniStorage.cpp '#include "report/preview/dialogs/ppMessageDialogs.h"'
room report/preview/dialogs/ppCDlg.cpp '#include "report/preview/email/ppEmailLoginDlg.h"'
room report/preview/window/ppPrvDlg.cpp '#include "report/preview/search/ppTextSearchPreview.h"'
room report/preview/search/ppTextSearchEngine.cpp '#include "report/preview/ppPreviewStartup.h"'
room report/preview/email/ppEmailLoginDlg.h '#pragma once' '#include "report/preview/window/ppPreview.h"'
room tests/report/preview/viewer/ViewerTest.cpp '#include "report/preview/window/ppPreview.h"'
set +e
out="$("$check" "$rooms" 2>&1)"
rc=$?
set -e
if [ "$rc" -ne 1 ]; then
  echo "preview rooms: expected exit code 1, got $rc:"; echo "$out"; exit 1
fi
for expected in \
  'report/preview/viewer/ppViewer.cpp:1: "report/preview/window/ppPreview.h" is not a layer below report/preview/viewer' \
  'report/preview/toolbars/ppIniStorage.cpp:1: "report/preview/dialogs/ppMessageDialogs.h" is not a layer below report/preview/toolbars' \
  'report/preview/dialogs/ppCDlg.cpp:1: "report/preview/email/ppEmailLoginDlg.h" is not a layer below report/preview/dialogs' \
  'report/preview/window/ppPrvDlg.cpp:1: "report/preview/search/ppTextSearchPreview.h" is not a layer below report/preview/window' \
  'report/preview/search/ppTextSearchEngine.cpp:1: "report/preview/ppPreviewStartup.h" is not a layer below report/preview/search' \
  'report/preview/email/ppEmailLoginDlg.h:2: "report/preview/window/ppPreview.h" is not a layer below report/preview/email' \
  'tests/report/preview/viewer/ViewerTest.cpp:1: "report/preview/window/ppPreview.h" is not a layer below report/preview/viewer' \
  'include circle between the rooms report/preview/email, report/preview/window: report/preview/email/ppEmailLoginDlg.h includes report/preview/window/ppPreview.h; report/preview/window/ppPreview.h includes report/preview/email/ppEmailDlg.h'; do
  if ! grep -qF "$expected" <<<"$out"; then
    echo "preview rooms: missing: $expected"; echo "$out"; exit 1
  fi
done
n="$(grep -v '^check-layers:' <<<"$out" | grep -c '^[a-z]')"
if [ "$n" -ne 8 ]; then echo "preview rooms: expected 8 findings, got $n:"; echo "$out"; exit 1; fi


# The output layer's rooms in order: each includes only the rooms below it
# (a room's tests may use the whole layer); an include back up fails.
out_tree="$(mktemp -d)"
trap 'rm -rf "$tree" "$out_tree"' EXIT
oput() { mkdir -p "$out_tree/$(dirname "$1")"; printf '%s\n' "${@:2}" > "$out_tree/$1"; }
oput report/model/ppComm.h '#pragma once'
oput report/output/text/ppPlainText.h '#pragma once' '#include "report/model/ppComm.h"'
oput report/output/printers/ppPrinter.cpp '#include "report/output/text/ppPlainText.h"'
oput report/output/printers/ppPrinter.h '#pragma once'
oput report/output/pages/ppPage.h '#pragma once' '#include "report/output/printers/ppPrinter.h"'
oput report/output/devices/ppDevice.h '#pragma once' '#include "report/output/pages/ppPage.h"'
oput report/output/richtext/ppRichTxDrwCmd.cpp '#include "report/output/devices/ppDevice.h"'
oput report/output/files/ppFilDev.h '#pragma once' '#include "report/output/devices/ppDevice.h"'
oput report/output/pdf/ppPDFDevice.h '#pragma once' '#include "report/output/files/ppFilDev.h"'
oput report/output/mail/ppSMTPCustom.h '#pragma once' '#include "report/model/ppComm.h"'
oput report/output/producer/ppProd.h '#pragma once' '#include "report/output/pdf/ppPDFDevice.h"' \
  '#include "report/output/mail/ppSMTPCustom.h"' '#include "report/output/richtext/ppRichTxDrwCmd.h"'
oput report/output/richtext/ppRichTxDrwCmd.h '#pragma once'
oput tests/report/output/pages/ppPageTest.cpp '#include "report/output/devices/ppDevice.h"'
if ! out="$("$check" "$out_tree" 2>&1)"; then
  echo "the output rooms in order were refused:"; echo "$out"; exit 1
fi
oput report/output/devices/ppDevice.cpp '#include "report/output/producer/ppProd.h"'
oput report/output/pages/ppPage.cpp '#include "report/output/devices/ppDevice.h"'
oput report/output/text/ppPlainText.cpp '#include "report/output/printers/ppPrinter.h"'
oput report/output/files/ppFilDev.cpp '#include "report/output/pdf/ppPDFDevice.h"'
oput report/output/mail/ppSMTPCustom.cpp '#include "report/output/files/ppFilDev.h"'
oput report/output/pdf/ppPDFText.cpp '#include "report/output/richtext/ppRichTxDrwCmd.h"'
set +e
out="$("$check" "$out_tree" 2>&1)"
rc=$?
set -e
if [ "$rc" -ne 1 ]; then echo "output rooms: expected exit code 1, got $rc:"; echo "$out"; exit 1; fi
for expected in \
  'report/output/devices/ppDevice.cpp:1: "report/output/producer/ppProd.h" is not a layer below report/output/devices' \
  'report/output/pages/ppPage.cpp:1: "report/output/devices/ppDevice.h" is not a layer below report/output/pages' \
  'report/output/text/ppPlainText.cpp:1: "report/output/printers/ppPrinter.h" is not a layer below report/output/text' \
  'report/output/files/ppFilDev.cpp:1: "report/output/pdf/ppPDFDevice.h" is not a layer below report/output/files' \
  'report/output/mail/ppSMTPCustom.cpp:1: "report/output/files/ppFilDev.h" is not a layer below report/output/mail' \
  'report/output/pdf/ppPDFText.cpp:1: "report/output/richtext/ppRichTxDrwCmd.h" is not a layer below report/output/pdf'; do
  if ! grep -qF "$expected" <<<"$out"; then
    echo "output rooms, missing: $expected"; echo "$out"; exit 1
  fi
done
n="$(grep -v '^check-layers:' <<<"$out" | grep -c '^[a-z]')"
if [ "$n" -ne 6 ]; then echo "output rooms: expected 6 findings, got $n:"; echo "$out"; exit 1; fi
echo "layer check: ok"
