/*
 * Registers the form, scroll box, dialog and control classes for streaming; call_once runs the
 * lambda a single time, and concurrent callers wait until it has finished.
 */
#include <mutex>

#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

void RegisterGuiClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterClasses({TForm::StaticClass(), TScrollBox::StaticClass(), TCustomControl::StaticClass(),
                     TOpenDialog::StaticClass(), TSaveDialog::StaticClass()});
    RegisterStdCtrlsClasses();
    RegisterExtCtrlsClasses();
    RegisterComCtrlsClasses();
  });
}
