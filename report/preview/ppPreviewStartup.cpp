#include "report/preview/ppPreviewStartup.h"

#include "report/forms/ppWindowUserInterface.h"
#include "report/preview/ppASDlg.h"
#include "report/preview/ppCDlg.h"
#include "report/preview/ppEmailDlg.h"
#include "report/preview/ppNoDataDlg.h"
#include "report/preview/ppPDlg.h"
#include "report/preview/ppPreview.h"
#include "report/preview/ppPrvDlg.h"
#include "report/preview/ppTmDlg.h"
#include "report/preview/ppTmEDlg.h"

void ppPreviewStartup() {
  // The engine shows these windows through the window-backed user interface.
  ppInstallWindowUserInterface();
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
