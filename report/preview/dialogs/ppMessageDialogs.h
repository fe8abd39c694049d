#pragma once
// What the small dialogs share: a fixed dialog frame centred on the screen
// in the dialogs' 8-point font. The message dialogs of the print road
// (cancel, no data) have no border icons, a bold text, an hourglass cursor
// and a centred, read-only, borderless message memo.
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

// Sets up aForm as a fixed dialog with a close box and a client area of
// aClientWidth x aClientHeight, centred on the screen, in the dialogs' font.
void ppSetUpDialog(TForm* aForm, Integer aClientWidth, Integer aClientHeight);

// ppSetUpDialog without border icons, in bold, with an hourglass cursor.
void ppSetUpMessageDialog(TForm* aForm, Integer aClientWidth, Integer aClientHeight);

// A message memo named "memMessage" on aForm at the given bounds, in the
// form's font, without bold when aRegular.
TMemo* ppCreateMessageMemo(TForm* aForm, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                           bool aRegular);

// A push button on aForm, named and placed as given.
TButton* ppCreateDialogButton(TForm* aForm, const std::string& aName, const std::string& aCaption,
                              Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
