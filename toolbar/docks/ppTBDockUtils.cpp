// Routines the dock, the dockable window and the floating window parent
// share: dock types, owner forms, activation, frame refresh and tracking a
// pressed frame button.
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

// Answers common questions for the docking classes and runs their short interactive steps: it
// classifies a placement, finds the form behind a control, picks a window to activate, redraws
// frames and follows a pressed button or a context menu. The form lookups build on one another:
// ppFloatingOwnerForm climbs the parents, and ppUsableFloatingOwner calls it and throws where it
// finds nothing. In the type code Floating outranks Dock, so a dock passed with Floating true is
// ignored.
Integer ppGetDockTypeOf(const TppTBDock* Dock, bool Floating) {
  if (Floating) return ppDockTypeFloating;
  if (!Dock) return ppDockTypeNone;
  return Dock->IsVertical() ? ppDockTypeVertical : ppDockTypeHorizontal;
}

TCustomForm* ppFloatingOwnerForm(TControl* Control) {
  TCustomForm* result = nullptr;
  // The walk starts above Control and overwrites the result at each form it meets, so the
  // outermost form wins over a nested one.
  for (TControl* c = Control ? Control->GetParent() : nullptr; c; c = c->GetParent())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) result = form;
  // A floating parent is itself a form at the top of the chain; its ParentForm takes its place,
  // and that may be null.
  if (auto* floating = dynamic_cast<TppTBFloatingWindowParent*>(result)) result = floating->ParentForm();
  return result;
}

TCustomForm* ppUsableFloatingOwner(TControl* Control) {
  TCustomForm* result = ppFloatingOwnerForm(Control);
  if (!result)
    throw EInvalidOperation(Format("Control '%s' has no parent window", {Control ? Control->GetName() : std::string()}));
  return result;
}

TCustomForm* ppMDIParentFormOf(TCustomForm* Form) {
  if (!Form || Form->GetFormStyle() != fsMDIChild) return Form;
  // An MDI child lives inside (or is owned by) the MDI form that holds it.
  for (Integer i = 0; i < Screen()->FormCount(); ++i) {
    TCustomForm* f = Screen()->Forms(i);
    if (f->GetFormStyle() != fsMDIForm) continue;
    for (TControl* c = Form->GetParent(); c; c = c->GetParent())
      if (c == f) return f;
    if (Form->GetOwner() == f) return f;
  }
  return Form;
}

namespace {

TWndHandle FormHandle(TCustomForm* form) {
  if (auto* w = dynamic_cast<TWindowedForm*>(form)) return w->Handle();
  return wm::HandleOfControl(form);
}

bool FormTopmost(TCustomForm* form) {
  if (auto* w = dynamic_cast<TWindowedForm*>(form)) return w->Topmost();
  return form->GetFormStyle() == fsStayOnTop;
}

}  // namespace

// The first visible, enabled form that is not topmost wins, in Screen order. The first topmost one
// is the fallback, and NoWindow means there was no candidate.
TWndHandle ppPickActivationWindow(TWndHandle Wnd) {
  TWndHandle topmost = NoWindow;
  for (Integer i = 0; i < Screen()->FormCount(); ++i) {
    TCustomForm* form = Screen()->Forms(i);
    const TWndHandle h = FormHandle(form);
    if (h == NoWindow || h == Wnd || !wm::IsWindowVisible(h) || !wm::IsWindowEnabled(h)) continue;
    if (!FormTopmost(form)) return h;
    if (topmost == NoWindow) topmost = h;
  }
  return topmost;
}

void ppRefreshNonClientFrame(TControl* Control) {
  if (auto* c = dynamic_cast<TWindowedControl*>(Control)) {
    if (c->HandleAllocated()) c->RefreshFrame();
  } else if (auto* f = dynamic_cast<TWindowedForm*>(Control)) {
    if (f->HandleAllocated()) f->RefreshFrame();
  }
}

void ppRepaintWithFrame(TControl* Control) {
  if (auto* c = dynamic_cast<TWindowedControl*>(Control)) {
    if (c->HandleAllocated()) c->RepaintWithFrame();
  } else if (auto* f = dynamic_cast<TWindowedForm*>(Control)) {
    if (f->HandleAllocated()) f->RepaintWithFrame();
  }
}

Integer ppSmallCaptionHeight() { return GetSystemMetrics(SM_CYSMCAPTION); }

bool ppTrackButtonPress(TWndHandle Wnd, const TRect& ButtonRect, const std::function<void(bool Pressed)>& State) {
  auto report = [&State](bool pressed) {
    if (State) State(pressed);
  };
  // ButtonRect counts from the window's outer top left corner, with its right and bottom edges
  // excluded. For a window at x = 100 and a button from 10 to 20, screen x 110 hits and 120
  // misses.
  auto inside = [Wnd, &ButtonRect](TPoint screen) {
    const TRect w = wm::GetWindowRect(Wnd);
    const Integer x = screen.X - w.Left, y = screen.Y - w.Top;
    return x >= ButtonRect.Left && x < ButtonRect.Right && y >= ButtonRect.Top && y < ButtonRect.Bottom;
  };
  bool pressed = inside(wm::GetCursorPos());
  report(pressed);
  bool result = false;
  // Runs on each way out, an exception included: the capture is given back if still held, and the
  // button is reported as up.
  ScopeExit done([&] {
    if (wm::GetCapture() == Wnd) wm::ReleaseCapture();
    report(false);
  });
  wm::SetCapture(Wnd);
  TMsg msg;
  // Losing the capture to another window ends the loop with false, as a cancelled press.
  while (wm::GetCapture() == Wnd) {
    if (!wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE)) {
      wm::Wait();
      continue;
    }
    switch (msg.Message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK:
        break;
      case WM_MOUSEMOVE: {
        const bool now = inside(msg.Pt);
        if (now != pressed) {
          pressed = now;
          report(pressed);
        }
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        return false;
      case WM_LBUTTONUP:
        result = inside(msg.Pt);
        return result;
      case WM_QUIT:
        // The quit message was taken off the queue here, so it is posted again for the outer
        // message loop to end on.
        wm::PostQuit(static_cast<Integer>(msg.WParam));
        return false;
      default:
        wm::Translate(msg);
        wm::Dispatch(msg);
        break;
    }
  }
  return result;
}

bool ppTBContextPopup(TWindowedControl* Control, const TppTBContextPopupEvent& Event,
                      const std::function<TppTBPopupMenu*()>& Menu, TPoint ScreenPt) {
  const bool keyboard = ScreenPt.X == -1 && ScreenPt.Y == -1;
  if (Event) {
    // The handler may free the control (and its menu with it).
    const TppTBContextPopupEvent event = Event;
    TppTBFreeWatch watch(Control);
    bool handled = false;
    event(Control, keyboard ? ScreenPt : Control->ScreenToClient(ScreenPt), handled);
    // Gone comes first because Control may no longer be touched. The menu is asked for after this
    // point, so a handler can still change it.
    if (watch.Gone() || handled) return true;
  }
  TppTBPopupMenu* menu = Menu ? Menu() : nullptr;
  if (!menu) return false;
  if (wm::GetCapture() != NoWindow) wm::ReleaseCapture();
  const TPoint at = keyboard ? Control->ClientToScreen(TPoint{0, 0}) : ScreenPt;
  menu->Popup(at.X, at.Y);
  return true;
}
