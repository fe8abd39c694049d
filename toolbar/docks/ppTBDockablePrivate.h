#pragma once
// Internal to the dockable window and floating parent units: what they ask of
// a dock and of the dock unit's routines, in one place.
#include <functional>

#include "toolbar/docks/ppTBDockable.h"

class TCustomForm;

namespace pptb_dock {

bool IsVertical(TppTBDock* Dock);
TppTBDockPosition Position(TppTBDock* Dock);
bool AllowDrag(TppTBDock* Dock);
TColor Color(TppTBDock* Dock);
// The dock's background is used and also drawn on the docked windows.
bool BackgroundOnWindows(TppTBDock* Dock);
void DrawBackground(TppTBDock* Dock, TDC& DC, const TRect& R);
void ArrangeWindows(TppTBDock* Dock);
void BeginUpdate(TppTBDock* Dock);
void EndUpdate(TppTBDock* Dock);
void ChangeMembership(TppTBDock* Dock, bool Add, TppTBCustomDockableWindow* Window);
void UpdateShownList(TppTBDock* Dock, TppTBCustomDockableWindow* Window, bool ForceHidden);
Integer GetRowAt(TppTBDock* Dock, Integer Position);
TWinControl* AsControl(TppTBDock* Dock);
TppTBDock* FromControl(TWinControl* Control);
Integer DockTypeOf(TppTBDock* Dock, bool Floating);

// Unit routines of the dock.
TCustomForm* FloatingOwnerForm(TControl* Control);
TCustomForm* UsableFloatingOwner(TControl* Control);
TCustomForm* MDIParentFormOf(TCustomForm* Form);
TWndHandle PickActivationWindow(TWndHandle Wnd);
Integer SmallCaptionHeight();
// Tracks a press on a button (window coordinates of Wnd); State reports
// the pressed look; answers whether the button was released over it.
bool TrackButtonPress(TWndHandle Wnd, const TRect& ButtonRect, const std::function<void(bool)>& State,
                      TControl* Control);
// WM_WINDOWPOSCHANGED, after the window's own handling: when the window's
// top-left differs from LastPos, LastPos takes it and Moved runs (a resize
// in place or a repeated notice moves nothing).
void WindowPosChanged(const TMessage& Message, TPoint& LastPos, const std::function<void()>& Moved);

}  // namespace pptb_dock
