#pragma once
// What the small message dialogs of the print road (cancel, no data) share:
// a fixed dialog frame without border icons, centred on the screen, with a
// bold 8-point text and an hourglass cursor, and a centred, read-only,
// borderless message memo.
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

// Sets up aForm's frame, colour, font, cursor and position for a client
// area of aClientWidth x aClientHeight.
void ppSetUpMessageDialog(TForm* aForm, Integer aClientWidth, Integer aClientHeight);

// A message memo named "memMessage" on aForm at the given bounds, in the
// form's font, without bold when aRegular.
TMemo* ppCreateMessageMemo(TForm* aForm, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                           bool aRegular);

// A push button on aForm, named and placed as given.
TButton* ppCreateDialogButton(TForm* aForm, const std::string& aName, const std::string& aCaption,
                              Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight);
