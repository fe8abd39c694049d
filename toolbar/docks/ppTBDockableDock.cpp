// What the dockable window and the floating parent ask of a dock and of the
// dock unit's routines.
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockablePrivate.h"

namespace pptb_dock {

// A null Dock stands for a window that is in no dock. It answers false here, so callers get the
// horizontal layout without testing the pointer first.
bool IsVertical(TppTBDock* Dock) { return Dock && Dock->IsVertical(); }
TppTBDockPosition Position(TppTBDock* Dock) { return Dock ? Dock->GetPosition() : dpTop; }
bool AllowDrag(TppTBDock* Dock) { return Dock && Dock->GetAllowDrag(); }
TColor Color(TppTBDock* Dock) { return Dock ? Dock->GetColor() : clBtnFace; }
// Needs both a background and the dock's consent to show it on its windows; a dock with only one
// of the two answers false.
bool BackgroundOnWindows(TppTBDock* Dock) {
  return Dock && Dock->HasBackground() && Dock->GetBackgroundOnToolbars();
}
void DrawBackground(TppTBDock* Dock, TDC& DC, const TRect& R) {
  if (Dock) Dock->DrawBackground(DC, R);
}
void ArrangeWindows(TppTBDock* Dock) {
  if (Dock) Dock->ArrangeWindows();
}
void BeginUpdate(TppTBDock* Dock) {
  if (Dock) Dock->BeginUpdate();
}
void EndUpdate(TppTBDock* Dock) {
  if (Dock) Dock->EndUpdate();
}
// The dock's own method takes Add first, so the arguments change places here.
void ChangeMembership(TppTBDock* Dock, bool Add, TppTBCustomDockableWindow* Window) {
  if (Dock) Dock->ChangeMembership(Add, Window);
}
void UpdateShownList(TppTBDock* Dock, TppTBCustomDockableWindow* Window, bool ForceHidden) {
  if (Dock) Dock->UpdateShownList(Window, ForceHidden);
}
Integer GetRowAt(TppTBDock* Dock, Integer Position) { return Dock ? Dock->GetRowAt(Position) : 0; }
TWinControl* AsControl(TppTBDock* Dock) { return Dock; }
// Gives nullptr for a control of another class as well as for a null Control, so the result
// doubles as a test for being docked.
TppTBDock* FromControl(TWinControl* Control) { return dynamic_cast<TppTBDock*>(Control); }
Integer DockTypeOf(TppTBDock* Dock, bool Floating) { return ppGetDockTypeOf(Dock, Floating); }

TCustomForm* FloatingOwnerForm(TControl* Control) { return ppFloatingOwnerForm(Control); }
TCustomForm* UsableFloatingOwner(TControl* Control) { return ppUsableFloatingOwner(Control); }
TCustomForm* MDIParentFormOf(TCustomForm* Form) { return ppMDIParentFormOf(Form); }
TWndHandle PickActivationWindow(TWndHandle Wnd) { return ppPickActivationWindow(Wnd); }
Integer SmallCaptionHeight() { return ppSmallCaptionHeight(); }
bool TrackButtonPress(TWndHandle Wnd, const TRect& ButtonRect, const std::function<void(bool)>& State,
                      TControl*) {
  return ppTrackButtonPress(Wnd, ButtonRect, State);
}

// Calls Moved only when the position differs from LastPos: a resize that stays at (10, 20) is
// silent, a step to (11, 20) is reported.
void WindowPosChanged(const TMessage& Message, TPoint& LastPos, const std::function<void()>& Moved) {
  if (!Message.LParam) return;
  const auto& pos = *reinterpret_cast<const TWindowPos*>(Message.LParam);
  const TPoint now{pos.X, pos.Y};
  if (now == LastPos) return;
  // Stored before Moved runs, so a nested message with the same position returns early instead of
  // reporting the move again.
  LastPos = now;
  Moved();
}

}  // namespace pptb_dock
