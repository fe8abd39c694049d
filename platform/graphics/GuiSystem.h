#pragma once
// The process's GUI system. Every graphics entry that needs the windowing
// system's services (fonts, text measuring, screen metrics, pixmaps) calls
// EnsureGuiSystem first; it makes the process's application object when
// there is none yet, on the platform QT_QPA_PLATFORM names (tests use
// "offscreen"; with neither that nor a display, offscreen too), and sets up
// the font substitutions that map the Windows face names to the installed
// metric-compatible faces. Call it first from the main thread.
#include "platform/core/Types.h"

void EnsureGuiSystem();
// The logical resolution of the primary screen (96 on the offscreen and
// virtual X platforms).
Integer ScreenPixelsPerInch();
