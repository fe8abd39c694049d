#pragma once
// Types shared by the dock, the dockable window and the toolbar.
#include "platform/core/Types.h"
#include "platform/rtti/TypeInfo.h"

// The side of the form a dock sits on.
FOLIAN_ENUM(TppTBDockPosition, dpTop, dpBottom, dpLeft, dpRight)
// What a docked window does when its dock grants less than its full length:
// nothing, wrap its content into more rows, or hide items behind a chevron.
FOLIAN_ENUM(TppTBShrinkMode, tbsmNone, tbsmWrap, tbsmChevron)
// One-pixel lines a dock draws on its edges.
FOLIAN_ENUM(TppTBDockBoundLine, blTop, blBottom, blLeft, blRight)
using TppTBDockBoundLines = TSet<TppTBDockBoundLine>;

// Dock type codes (ppGetDockTypeOf): no dock, floating, horizontal dock,
// vertical dock.
inline constexpr Integer ppDockTypeNone = 0, ppDockTypeFloating = 1, ppDockTypeHorizontal = 2,
                     ppDockTypeVertical = 3;

// Control notices of the toolbar framework (window messages sent through the
// window procedure): a dialog key (WParam: virtual key) or character
// (WParam: the character) offered to the controls of a form, and a change
// of the system colours.
inline constexpr Cardinal CM_DIALOGKEY = 0xB006, CM_DIALOGCHAR = 0xB007, CM_SYSCOLORCHANGE = 0xB019;
