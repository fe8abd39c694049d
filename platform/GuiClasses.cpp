/*
 * Registers the form, dialog and control classes with the platform once per process, however many
 * callers or threads ask.
 */
#include <mutex>

#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

void RegisterGuiClasses() {
  static std::once_flag once;
  // Concurrent callers wait until the first finishes; if registration throws, the next call runs
  // it again from the start.
  std::call_once(once, [] {
    RegisterClasses({TForm::StaticClass(), TScrollBox::StaticClass(), TCustomControl::StaticClass(),
                     TOpenDialog::StaticClass(), TSaveDialog::StaticClass()});
    RegisterStdCtrlsClasses();
    RegisterExtCtrlsClasses();
    RegisterComCtrlsClasses();
  });
}
