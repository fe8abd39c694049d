#pragma once
// Keyboard shortcuts as menus and actions store them, and the popup
// alignment and show animation of menus.
//
// A shortcut is one 16-bit value: the virtual key in the low byte and the
// modifier flags scShift, scCtrl and scAlt above it; 0 is no shortcut.
#include <string>

#include "platform/gui/Controls.h"

using TShortCut = Word;
inline constexpr TShortCut scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

FOLIAN_ENUM(TPopupAlignment, paLeft, paRight, paCenter)
// How a popup menu says it is shown: slid in from a side (the content
// moving left to right, right to left, top to bottom or bottom to top), or
// without animation (maNone). An empty set leaves it to the system.
FOLIAN_ENUM(TMenuAnimation, maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone)
using TMenuAnimations = TSet<TMenuAnimation>;

// The shortcut of a key with modifiers (only Shift, Ctrl and Alt count).
TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);
// "Shift+Ctrl+Alt+" prefixes as set, then the key's name ("Ctrl+P", "F5",
// "Shift+Del", "PgDn"); "" for no shortcut or a key without a name.
std::string ShortCutToText(TShortCut shortCut);
// The reverse of ShortCutToText, case-insensitive; 0 when the text names no
// shortcut.
TShortCut TextToShortCut(const std::string& text);
// A caption as read without its accelerator: each "&" that marks one goes,
// "&&" reads as one "&" ("Pa&ges" reads "Pages").
std::string StripHotkey(const std::string& text);
