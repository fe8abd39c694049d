/*
 * Calls one registration function for each report window, once the user interface that shows them
 * is installed.
 */
#include "report/preview/ppPreviewStartup.h"

#include "report/forms/ppWindowUserInterface.h"
#include "report/preview/dialogs/ppASDlg.h"
#include "report/preview/dialogs/ppCDlg.h"
#include "report/preview/email/ppEmailDlg.h"
#include "report/preview/dialogs/ppNoDataDlg.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/dialogs/ppTmDlg.h"
#include "report/preview/dialogs/ppTmEDlg.h"

void ppPreviewStartup() {
  // The engine shows these windows through the window-backed user interface.
  ppInstallWindowUserInterface();
  // These direct calls also tie each window's unit to the program; a linker may drop a library
  // unit that nothing refers to, along with its static registration object.
  ppRegisterPreview();
  ppRegisterPrvDlg();
  ppRegisterTmDlg();
  ppRegisterTmEDlg();
  ppRegisterPDlg();
  ppRegisterCDlg();
  ppRegisterNoDataDlg();
  ppRegisterASDlg();
  ppRegisterEmailDlg();
}
