// The modal menu loop: TppTBModalHandler.
#include <climits>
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
    const bool hints = d->GetStyle().Contains(vmHintsAlways) ||
                       sel->Item()->EffectiveOptions().Contains(tboShowHint);
    if (!d->IsCapturing() && hints) d->Window()->Update();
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

}  // namespace

void ppTBMarkLastMousePosStale() { lastPos.X = INT_MIN; }

const std::string& ppTBMenuStatusHint() { return statusHint; }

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
  bool mouseDownOnMenu = false;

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

  if (BeganWithMouseDown) {
    if (TppTBItemViewer* sel = R->Selected()) {
      const TPoint p = sel->ScreenToClient(wm::GetMessagePos());
      sel->MouseDown(TShiftState{}, p.X, p.Y, mouseDownOnMenu);
      if (watch.Gone() || Done(R)) return;
    }
  }
  if (ActivateSelection) {
    R->ActivateSelection(!FromAccessibility);
    if (watch.Gone() || Done(R)) return;
  }

  bool first = true;
  while (wm::GetCapture() == wnd_) {
    if (!first) wm::Wait();
    first = false;
    TMsg msg;
    while (wm::GetCapture() == wnd_ && wm::Peek(msg, NoWindow, 0, 0, wm::PM_NOREMOVE)) {
      // A press outside the menu ends it and stays queued for its window.
      if (msg.Message == WM_LBUTTONDOWN || msg.Message == WM_RBUTTONDOWN) {
        const TWndHandle under = wm::WindowFromPoint(msg.Pt, true);
        if (!IsPopupOfMenu(under, R)) {
          const TWndHandle rootWnd = ViewWindowHandle(R);
          if (R->IsPopup() || under != rootWnd || rootWnd == NoWindow) return;
          const TPoint cp = wm::ScreenToClient(rootWnd, msg.Pt);
          if (!PtInRect(wm::GetClientRect(rootWnd), cp)) return;
          if (msg.Message == WM_LBUTTONDOWN) {
            UpdateAllSelections(R, msg.Pt, true);
            TppTBItemViewer* sel = R->Selected();
            if (!sel || !R->MouseOverSelected() || sel->Item()->ItemStyle().Contains(ibPassClicks))
              return;
          }
        }
      }
      if (!wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE | wm::PM_NOYIELD)) break;

      const Cardinal m = msg.Message;
      if (m == WM_KEYF1 || m == WM_CONTEXTMENU || m == WM_SYSTIMER ||
          (m >= WM_RBUTTONDBLCLK && m <= WM_MBUTTONDBLCLK)) {
        // dropped
      } else if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
        const bool buttonHeld =
            msg.Shift.Contains(ssLeft) || (TrackRightButton && msg.Shift.Contains(ssRight));
        TShiftState keys;
        for (TShiftStateItem s : {ssShift, ssCtrl, ssAlt})
          if (msg.Shift.Contains(s)) keys.Include(s);
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
          Word key = static_cast<Word>(msg.WParam);
          if (!buttonHeld || key == VK_F1) {
            TppTBView* d = Deepest(R);
            if (TppTBItemViewer* sel = d->Selected()) sel->KeyDown(key, keys);
            if (watch.Gone()) return;
            if (key != 0 && InChain(R, d)) d->KeyDown(key, keys);
            if (watch.Gone() || Done(R)) return;
            if (key != 0) wm::Translate(msg);
          }
        } else if (m == WM_CHAR || m == WM_SYSCHAR) {
          if (!buttonHeld) {
            TppTBView* d = Deepest(R);
            const auto ch = static_cast<char32_t>(msg.WParam);
            bool isOnly = false;
            if (TppTBItemViewer* v = d->ViewerForTypedChar(d->Selected(), ch, isOnly, false)) {
              d->Select(v, false);
              d->RevealSelection();
              // The only match acts as Enter would: a submenu entry opens,
              // a disabled entry ends the loop without a command.
              if (isOnly) d->ActivateSelection(true);
            } else if ((ch == U' ' || ch == U'-') && R->IsToolbar() && d == R &&
                       wm::GetActiveWindow() != NoWindow) {
              R->FinishLoopWithSystemMenu(wm::GetActiveWindow(), static_cast<Word>(ch));
            } else {
              wm::MessageBeep();
            }
          }
        }
      } else if (m == WM_TIMER) {
        auto* pw = dynamic_cast<TppTBPopupWindow*>(TWindow::FromHandle(msg.Wnd));
        const Cardinal id = static_cast<Cardinal>(msg.WParam);
        if (pw && pw->ExistingView() && id >= ppTBViewTimerBase && id <= ppTBViewTimerBase + 3)
          pw->ExistingView()->TimerFired(static_cast<Integer>(id - ppTBViewTimerBase));
        else
          wm::Dispatch(msg);
      } else if (m == WM_MOUSEMOVE) {
        if (msg.Pt != lastPos) {
          lastPos = msg.Pt;
          MouseStep(R);
          if (watch.Gone()) return;
        }
        TppTBView* view = nullptr;
        if (TppTBItemViewer* v = ViewerWithMouse(R, msg.Pt, view)) {
          const TPoint p = v->ScreenToClient(msg.Pt);
          v->MouseMove(p.X, p.Y);
        }
      } else if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || (m == WM_RBUTTONDOWN && TrackRightButton)) {
        mouseDownOnMenu = false;
        TppTBViewFlags st = R->GetState();
        st.Exclude(vfSkipFirstRelease);
        R->SetViewState(st);
        UpdateAllSelections(R, msg.Pt, true);
        if (watch.Gone()) return;
        TppTBView* view = nullptr;
        if (TppTBItemViewer* v = ViewerWithMouse(R, msg.Pt, view)) {
          const TPoint p = v->ScreenToClient(msg.Pt);
          TShiftState shift;
          if (m == WM_LBUTTONDBLCLK) shift.Include(ssDouble);
          v->MouseDown(shift, p.X, p.Y, mouseDownOnMenu);
        }
        lastPos = msg.Pt;
      } else if (m == WM_LBUTTONUP || (m == WM_RBUTTONUP && TrackRightButton)) {
        UpdateAllSelections(R, msg.Pt, false);
        if (watch.Gone()) return;
        TppTBView* view = nullptr;
        if (TppTBItemViewer* v = ViewerWithMouse(R, msg.Pt, view)) {
          const TPoint p = v->ScreenToClient(msg.Pt);
          v->MouseUp(p.X, p.Y, mouseDownOnMenu);
        } else if (view && (view != R || R->IsPopup())) {
          // a release over a menu window answers nothing
        } else if (R->GetState().Contains(vfSkipFirstRelease)) {
          TppTBViewFlags st = R->GetState();
          st.Exclude(vfSkipFirstRelease);
          R->SetViewState(st);
        } else {
          R->FinishLoop();
        }
      } else if (m == WM_MOUSEWHEEL) {
        TppTBView* view = nullptr;
        if (TppTBItemViewer* v = ViewerWithMouse(R, msg.Pt, view)) {
          const TPoint p = v->ScreenToClient(PointFromLParam(msg.LParam));
          v->MouseWheel(static_cast<Integer>(static_cast<std::intptr_t>(msg.WParam)), p.X, p.Y);
        }
      } else {
        wm::Dispatch(msg);
      }

      if (watch.Gone() || Done(R)) return;
      if (IsStale(lastPos)) {
        lastPos = wm::GetMessagePos();
        MouseStep(R);
        if (watch.Gone() || Done(R)) return;
      }
      UpdateStatusHint(R);
    }
  }
}
