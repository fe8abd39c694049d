#pragma once
// The process's GUI system. Every graphics entry that needs the windowing
// system's services (fonts, text measuring, screen metrics, pixmaps) calls
// EnsureGuiSystem first; it makes the process's application object when
// there is none yet, on the platform QT_QPA_PLATFORM names (tests use
// "offscreen"; with neither that nor a display, offscreen too), and sets up
// the font substitutions that map the Windows face names to the installed
// metric-compatible faces. Call it first from the main thread.
//
// Threads. The windowing system allows its application object, the font
// database set-up, windows (controls, forms) and pixmaps in its GUI thread
// only, which is the main thread here: those entries raise EThread elsewhere
// (AssertMainThread). Images may be drawn by any thread, fonts and text
// measured included, so a bitmap's canvas works in a worker (printing renders
// pages in the background); one bitmap is used by one thread at a time.
#include "platform/core/Types.h"

// Sets the GUI system up on its first call, which must come from the main
// thread; once it is set up, any thread may call it.
void EnsureGuiSystem();
// The logical resolution of the primary screen (96 on the offscreen and
// virtual X platforms).
Integer ScreenPixelsPerInch();
