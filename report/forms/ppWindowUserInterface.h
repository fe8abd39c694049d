#pragma once
// The engine's user interface on screen: the application's message loop,
// message boxes, the settings dialog (ChoiceDialog of platform/gui), the
// screen's busy cursor and forms, and the dialogs made
// from the form registry (report/forms/ppForms.h). A program that links the
// engine's forms has it installed before its first statement runs; the
// preview's start-up installs it again, which changes nothing.
#include "report/model/ppUserInterface.h"

// The window-backed user interface (one per program).
TppUserInterface& ppWindowUserInterface();
// Installs it as the program's user interface (ppSetUserInterface).
void ppInstallWindowUserInterface();
