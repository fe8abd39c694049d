// The modal menu loop: TppTBModalHandler.
#include <climits>
#include <memory>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBPopup.h"

FOLIAN_IMPLEMENT_CLASS(TppTBModalHandler, TObject, nullptr)

namespace {

// The loop's last known mouse position (screen); an X of INT_MIN marks it
// stale, which makes the loop read it again and run a mouse step.
TPoint lastPos{INT_MIN, 0};
std::string statusHint;

bool IsStale(const TPoint& p) { return p.X == INT_MIN; }

// The views from the root down the open child views.
std::vector<TppTBView*> Chain(TppTBView* root) {
  std::vector<TppTBView*> v;
  for (TppTBView* p = root; p && v.size() < 64; p = p->OpenView()) v.push_back(p);
  return v;
}

TppTBView* Deepest(TppTBView* root) { return Chain(root).back(); }

bool InChain(TppTBView* root, TppTBView* view) {
  for (TppTBView* v : Chain(root))
    if (v == view) return true;
  return false;
}

// Whether h (or a window it lies in) is a popup window of the menu of root.
bool IsPopupOfMenu(TWndHandle h, TppTBView* root) {
  for (int depth = 0; h != NoWindow && depth < 32; ++depth, h = wm::GetParent(h)) {
    auto* pw = dynamic_cast<TppTBPopupWindow*>(TWindow::FromHandle(h));
    if (!pw) continue;
    for (TppTBView* v = pw->ExistingView(); v; v = v->ParentView())
      if (v == root) return true;
    return false;
  }
  return false;
}

TWndHandle ViewWindowHandle(TppTBView* v) {
  TWindow* w = v->Window();
  return w && w->HandleAllocated() ? w->Handle() : NoWindow;
}

// Every view from the deepest up to the root follows the point (only the
// capturing one when a view captures).
void UpdateAllSelections(TppTBView* root, const TPoint& pt, bool allowNew) {
  const std::vector<TppTBView*> chain = Chain(root);
  TppTBView* capturing = nullptr;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->IsCapturing()) {
      capturing = *it;
      break;
    }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // A selection further down may have closed views of the old chain.
    if (!InChain(root, *it)) continue;
    if (!capturing || *it == capturing) (*it)->TrackMouseSelection(&pt, allowNew);
  }
}

// The viewer that gets the mouse: the selected viewer of a capturing view,
// else a selected viewer under the mouse; else (no viewer) the view whose
// window is under the mouse.
TppTBItemViewer* ViewerWithMouse(TppTBView* root, const TPoint& pt, TppTBView*& view) {
  const std::vector<TppTBView*> chain = Chain(root);
  view = nullptr;
  for (TppTBView* v : chain)
    if (v->IsCapturing()) {
      view = v;
      return v->Selected();
    }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->Selected() && (*it)->MouseOverSelected()) {
      view = *it;
      return (*it)->Selected();
    }
  const TWndHandle under = wm::WindowFromPoint(pt, true);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (under != NoWindow && ViewWindowHandle(*it) == under) {
      view = *it;
      return nullptr;
    }
  return nullptr;
}

void MouseStep(TppTBView* root) {
  UpdateAllSelections(root, lastPos, true);
  TppTBView* d = Deepest(root);
  TCursor cursor = crDefault;
  if (TppTBItemViewer* sel = d->Selected(); sel && d->Window()) {
    // The window system's tooltips ask the window itself where the pointer
    // rests (HintsAtPointer); the window is brought up to date for them.
    if (ppTBHintsShown(d)) d->Window()->Update();
    const TPoint p = sel->ScreenToClient(lastPos);
    sel->GetCursor(p, cursor);
  }
  wm::SetCursor(cursor == crDefault ? crArrow : cursor);
}

std::string LongHint(const std::string& hint) {
  const auto bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

void UpdateStatusHint(TppTBView* root) {
  TppTBCustomItem* item = nullptr;
  for (TppTBView* v = root; v && v->Selected(); v = v->OpenView()) item = v->Selected()->Item();
  const std::string hint = item ? LongHint(item->GetHint()) : std::string();
  if (hint != statusHint) statusHint = hint;
  if (Application()->GetHint() != hint) Application()->SetHint(hint);
}

bool Done(TppTBView* root) { return root->DoneActionData().DoneAction != lrContinue; }

// What the steps of one run of the loop share.
struct LoopState {
  TppTBView* const R;
  const TppTBFreeWatch& Watch;
  const bool TrackRightButton;
  bool MouseDownOnMenu = false;
  // The root view was freed or recorded a done action.
  bool Ended() const { return Watch.Gone() || Done(R); }
};

// The press that opened the menu reaches the selected viewer; the
// selection activates when asked. Answers whether the loop ended already.
bool BeginLoop(LoopState& S, bool BeganWithMouseDown, bool ActivateSelection, bool FromAccessibility) {
  if (BeganWithMouseDown) {
    if (TppTBItemViewer* sel = S.R->Selected()) {
      const TPoint p = sel->ScreenToClient(wm::GetMessagePos());
      sel->MouseDown(TShiftState{}, p.X, p.Y, S.MouseDownOnMenu);
      if (S.Ended()) return true;
    }
  }
  if (ActivateSelection) {
    S.R->ActivateSelection(!FromAccessibility);
    if (S.Ended()) return true;
  }
  return false;
}

// Whether the queued message is a press outside the menu, which ends it and
// stays queued for its window (a context menu's is taken out, see
// TakeOutsideClick). A press inside a toolbar root's window is inside,
// unless it is a left press off its entries or on one that passes clicks on.
bool PressEndsMenu(const LoopState& S, const TMsg& msg) {
  if (msg.Message != WM_LBUTTONDOWN && msg.Message != WM_RBUTTONDOWN) return false;
  TppTBView* const R = S.R;
  const TWndHandle under = wm::WindowFromPoint(msg.Pt, true);
  if (IsPopupOfMenu(under, R)) return false;
  const TWndHandle rootWnd = ViewWindowHandle(R);
  if (R->IsPopup() || under != rootWnd || rootWnd == NoWindow) return true;
  const TPoint cp = wm::ScreenToClient(rootWnd, msg.Pt);
  if (!PtInRect(wm::GetClientRect(rootWnd), cp)) return true;
  if (msg.Message == WM_LBUTTONDOWN) {
    UpdateAllSelections(R, msg.Pt, true);
    TppTBItemViewer* sel = R->Selected();
    if (!sel || !R->MouseOverSelected() || sel->Item()->ItemStyle().Contains(ibPassClicks)) return true;
  }
  return false;
}

// A press outside a context menu only closes the menu, as popup menus do:
// it is taken out of the queue, and its release reaches no window either
// (taken out when it waits already, else dropped when it comes). The watch
// ends with the first message fetched without the button held, or with the
// next press: a release the window system lost must not cost the next click
// its own.
void TakeOutsideClick(const TMsg& press) {
  TMsg taken;
  if (!wm::Peek(taken, NoWindow, press.Message, press.Message, wm::PM_REMOVE | wm::PM_NOYIELD)) return;
  const Cardinal up = press.Message + 1;
  if (wm::Peek(taken, NoWindow, up, up, wm::PM_REMOVE | wm::PM_NOYIELD)) return;
  const TShiftStateItem held = press.Message == WM_LBUTTONDOWN ? ssLeft : ssRight;
  auto watch = std::make_shared<Integer>(0);
  *watch = wm::AddFetchObserver([watch, up, held](bool removed, TMsg& msg) {
    if (!removed) return;
    const bool press = msg.Message == WM_LBUTTONDOWN || msg.Message == WM_RBUTTONDOWN ||
                       msg.Message == WM_MBUTTONDOWN || msg.Message == WM_LBUTTONDBLCLK ||
                       msg.Message == WM_RBUTTONDBLCLK || msg.Message == WM_MBUTTONDBLCLK;
    if (msg.Message == up) {
      msg.Message = WM_NULL;
      msg.Payload.reset();  // an ordinary control's own event goes with it
    } else if (!press && msg.Shift.Contains(held)) {
      return;
    }
    wm::RemoveObserver(*watch);
  });
}

// A key goes to the deepest view's selected viewer, then to that view.
bool KeyDownStep(LoopState& S, const TMsg& msg, TShiftState keys) {
  Word key = static_cast<Word>(msg.WParam);
  TppTBView* d = Deepest(S.R);
  if (TppTBItemViewer* sel = d->Selected()) sel->KeyDown(key, keys);
  if (S.Watch.Gone()) return true;
  if (key != 0 && InChain(S.R, d)) d->KeyDown(key, keys);
  if (S.Ended()) return true;
  if (key != 0) wm::Translate(msg);
  return false;
}

// A typed character selects the entry it names; space or hyphen on a
// toolbar root opens the window's system menu; anything else beeps.
void TypedCharStep(const LoopState& S, const TMsg& msg) {
  TppTBView* const R = S.R;
  TppTBView* d = Deepest(R);
  const auto ch = static_cast<char32_t>(msg.WParam);
  bool isOnly = false;
  if (TppTBItemViewer* v = d->ViewerForTypedChar(d->Selected(), ch, isOnly, false)) {
    d->Select(v, false);
    d->RevealSelection();
    // The only match acts as Enter would: a submenu entry opens,
    // a disabled entry ends the loop without a command.
    if (isOnly) d->ActivateSelection(true);
  } else if ((ch == U' ' || ch == U'-') && R->IsToolbar() && d == R && wm::GetActiveWindow() != NoWindow) {
    R->FinishLoopWithSystemMenu(wm::GetActiveWindow(), static_cast<Word>(ch));
  } else {
    wm::MessageBeep();
  }
}

// Keys and characters, ignored while a tracked mouse button is held (F1 aside).
bool KeyboardStep(LoopState& S, const TMsg& msg) {
  const Cardinal m = msg.Message;
  const bool buttonHeld = msg.Shift.Contains(ssLeft) || (S.TrackRightButton && msg.Shift.Contains(ssRight));
  TShiftState keys;
  for (TShiftStateItem s : {ssShift, ssCtrl, ssAlt})
    if (msg.Shift.Contains(s)) keys.Include(s);
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    if (!buttonHeld || static_cast<Word>(msg.WParam) == VK_F1) return KeyDownStep(S, msg, keys);
  } else if (m == WM_CHAR || m == WM_SYSCHAR) {
    if (!buttonHeld) TypedCharStep(S, msg);
  }
  return false;
}

// A view's timer drives its submenu opening and scrolling; other timers
// go to their windows.
void TimerStep(const TMsg& msg) {
  auto* pw = dynamic_cast<TppTBPopupWindow*>(TWindow::FromHandle(msg.Wnd));
  const Cardinal id = static_cast<Cardinal>(msg.WParam);
  if (pw && pw->ExistingView() && id >= ppTBViewTimerBase && id <= ppTBViewTimerBase + 3)
    pw->ExistingView()->TimerFired(static_cast<Integer>(id - ppTBViewTimerBase));
  else
    wm::Dispatch(msg);
}

bool MouseMoveStep(const LoopState& S, const TMsg& msg) {
  if (msg.Pt != lastPos) {
    lastPos = msg.Pt;
    MouseStep(S.R);
    if (S.Watch.Gone()) return true;
  }
  TppTBView* view = nullptr;
  if (TppTBItemViewer* v = ViewerWithMouse(S.R, msg.Pt, view)) {
    const TPoint p = v->ScreenToClient(msg.Pt);
    v->MouseMove(p.X, p.Y);
  }
  return false;
}

bool ButtonDownStep(LoopState& S, const TMsg& msg) {
  TppTBView* const R = S.R;
  S.MouseDownOnMenu = false;
  TppTBViewFlags st = R->GetState();
  st.Exclude(vfSkipFirstRelease);
  R->SetViewState(st);
  UpdateAllSelections(R, msg.Pt, true);
  if (S.Watch.Gone()) return true;
  TppTBView* view = nullptr;
  if (TppTBItemViewer* v = ViewerWithMouse(R, msg.Pt, view)) {
    const TPoint p = v->ScreenToClient(msg.Pt);
    TShiftState shift;
    if (msg.Message == WM_LBUTTONDBLCLK) shift.Include(ssDouble);
    v->MouseDown(shift, p.X, p.Y, S.MouseDownOnMenu);
  }
  lastPos = msg.Pt;
  return false;
}

// A release goes to the viewer with the mouse; one over nothing ends the
// loop, except the first release after the press that opened it.
bool ButtonUpStep(LoopState& S, const TMsg& msg) {
  TppTBView* const R = S.R;
  UpdateAllSelections(R, msg.Pt, false);
  if (S.Watch.Gone()) return true;
  TppTBView* view = nullptr;
  if (TppTBItemViewer* v = ViewerWithMouse(R, msg.Pt, view)) {
    const TPoint p = v->ScreenToClient(msg.Pt);
    v->MouseUp(p.X, p.Y, S.MouseDownOnMenu);
  } else if (view && (view != R || R->IsPopup())) {
    // a release over a menu window answers nothing
  } else if (R->GetState().Contains(vfSkipFirstRelease)) {
    TppTBViewFlags st = R->GetState();
    st.Exclude(vfSkipFirstRelease);
    R->SetViewState(st);
  } else {
    R->FinishLoop();
  }
  return false;
}

void MouseWheelStep(const LoopState& S, const TMsg& msg) {
  TppTBView* view = nullptr;
  if (TppTBItemViewer* v = ViewerWithMouse(S.R, msg.Pt, view)) {
    const TPoint p = v->ScreenToClient(PointFromLParam(msg.LParam));
    v->MouseWheel(static_cast<Integer>(static_cast<std::intptr_t>(msg.WParam)), p.X, p.Y);
  }
}

// One message taken from the queue. Answers whether the loop ended.
bool MessageStep(LoopState& S, const TMsg& msg) {
  const Cardinal m = msg.Message;
  const bool trackRight = S.TrackRightButton;
  if (m == WM_KEYF1 || m == WM_CONTEXTMENU || m == WM_SYSTIMER ||
      (m >= WM_RBUTTONDBLCLK && m <= WM_MBUTTONDBLCLK))
    return false;  // dropped
  if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return KeyboardStep(S, msg);
  if (m == WM_TIMER) {
    TimerStep(msg);
    return false;
  }
  if (m == WM_MOUSEMOVE) return MouseMoveStep(S, msg);
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || (m == WM_RBUTTONDOWN && trackRight))
    return ButtonDownStep(S, msg);
  if (m == WM_LBUTTONUP || (m == WM_RBUTTONUP && trackRight)) return ButtonUpStep(S, msg);
  if (m == WM_MOUSEWHEEL) {
    MouseWheelStep(S, msg);
    return false;
  }
  wm::Dispatch(msg);
  return false;
}

// After each message: a stale mouse position is read again (and the
// selections follow it), and the status line shows the selected entry's hint.
bool AfterMessageStep(const LoopState& S) {
  if (S.Ended()) return true;
  if (IsStale(lastPos)) {
    lastPos = wm::GetMessagePos();
    MouseStep(S.R);
    if (S.Ended()) return true;
  }
  UpdateStatusHint(S.R);
  return false;
}

}  // namespace

void ppTBMarkLastMousePosStale() { lastPos.X = INT_MIN; }

const std::string& ppTBMenuStatusHint() { return statusHint; }

bool ppTBHintsShown(TppTBView* AView) {
  TppTBItemViewer* sel = AView ? AView->Selected() : nullptr;
  if (!sel || AView->IsCapturing()) return false;
  return AView->GetStyle().Contains(vmHintsAlways) || sel->Item()->EffectiveOptions().Contains(tboShowHint);
}

// ---- TppTBModalHandler ----------------------------------------------------------------------

TppTBModalHandler::TppTBModalHandler(TWndHandle ExistingWnd) {
  lastPos = wm::GetMessagePos();
  if (ExistingWnd != NoWindow) {
    wnd_ = ExistingWnd;
  } else {
    ownWindow_ = std::make_unique<TMessageWindow>();
    wnd_ = ownWindow_->Handle();
  }
  wm::SetCapture(wnd_);
  wm::SetCursor(crArrow);
  ppNotifyWinEvent(accEventMenuStart, wnd_, OBJID_CLIENT, accChildSelf);
  menuStartReported_ = true;
}

TppTBModalHandler::~TppTBModalHandler() {
  if (wm::GetCapture() == wnd_) wm::ReleaseCapture();
  wm::SetCursor(crDefault);
  if (menuStartReported_) ppNotifyWinEvent(accEventMenuEnd, wnd_, OBJID_CLIENT, accChildSelf);
  menuStartReported_ = false;
  ownWindow_.reset();
}

void TppTBModalHandler::RunLoop(TppTBView* RootView, bool BeganWithMouseDown, bool ActivateSelection,
                                bool FromAccessibility, bool TrackRightButton) {
  TppTBView* const R = RootView;
  // A handler inside the loop may free the root view: the loop then ends
  // without touching it.
  TppTBFreeWatch watch(R);
  R->DoneActionData() = TppTBDoneActionData{};
  R->EnsureLayout();
  R->SetCaptureWnd(wnd_);
  LoopState S{R, watch, TrackRightButton};

  // Ending, also by an exception: no view keeps the capture, no hint stays
  // and no character typed by the key that ended the loop reaches a control.
  const ScopeExit ending([&] {
    if (!watch.Gone()) {
      R->ReleaseCapture();
      R->SetCaptureWnd(NoWindow);
    }
    statusHint.clear();
    Application()->SetHint("");
    ppDiscardMessages(WM_CHAR, WM_DEADCHAR);
    ppDiscardMessages(WM_SYSCHAR, WM_SYSDEADCHAR);
  });

  if (BeginLoop(S, BeganWithMouseDown, ActivateSelection, FromAccessibility)) return;
  bool first = true;
  while (wm::GetCapture() == wnd_) {
    if (!first) wm::Wait();
    first = false;
    TMsg msg;
    while (wm::GetCapture() == wnd_ && wm::Peek(msg, NoWindow, 0, 0, wm::PM_NOREMOVE)) {
      if (PressEndsMenu(S, msg)) {
        if (R->IsPopup()) TakeOutsideClick(msg);
        return;
      }
      if (!wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE | wm::PM_NOYIELD)) break;
      if (MessageStep(S, msg) || AfterMessageStep(S)) return;
    }
  }
}
