// The toolbar: messages, painting, mouse, hints, keyboard access, menu-bar
// mode and shortcut processing.
#include <algorithm>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/Window.h"
#include "toolbar/ppTBDock.h"
#include "toolbar/ppTBHook.h"
#include "toolbar/ppTBToolbar.h"
#include "toolbar/ppTBUtils.h"

namespace {

// ---- shortcut registration ----

std::vector<TppTBCustomToolbar*>& Registered() {
  static std::vector<TppTBCustomToolbar*> list;
  return list;
}
bool gShortCutHook = false;

// The application-wide key hook: a key message that a registered toolbar
// handles does nothing more.
void ShortCutHook(TppTBHookEvent, TWndHandle, TWParam Removed, TLParam LParam) {
  if (!Removed) return;
  TMsg& msg = *reinterpret_cast<TMsg*>(LParam);
  if (msg.Message != WM_KEYDOWN && msg.Message != WM_SYSKEYDOWN) return;
  if (ppTBProcessShortCut(msg)) msg.Message = WM_NULL;
}

// The menu-bar hook. This platform has no MDI client window, so no
// WM_SYSCHAR needs to be redirected to the main form; the registration is
// kept so menu bars hold the message hook as they do elsewhere.
void MenuBarHook(TppTBHookEvent, TWndHandle, TWParam, TLParam) {}

bool IsShowing(TControl* c) { return c->Showing(); }

}  // namespace

Integer ppTBShortCutToolbarCount() { return static_cast<Integer>(Registered().size()); }
bool ppTBShortCutHookInstalled() { return gShortCutHook; }

bool ppTBProcessShortCut(TMsg& Msg) {
  TCustomForm* active = Screen()->ActiveForm();
  TCustomForm* main = Application()->GetMainForm();
  TCustomForm* forms[2] = {active, main != active ? main : nullptr};
  for (TCustomForm* form : forms) {
    if (!form) continue;
    // A copy: a handler may free toolbars.
    const std::vector<TppTBCustomToolbar*> list = Registered();
    for (TppTBCustomToolbar* tb : list) {
      if (std::find(Registered().begin(), Registered().end(), tb) == Registered().end()) continue;
      if (!IsShowing(tb) || !tb->GetProcessShortCuts()) continue;
      if (ppFloatingOwnerForm(tb) != form || !form->GetEnabled()) continue;
      bool handled = false;
      if (tb->GetOnShortCut()) tb->GetOnShortCut()(Msg, handled);
      if (!handled) handled = tb->Items()->IsShortCut(static_cast<Word>(Msg.WParam), Msg.Shift);
      if (handled) return true;
    }
  }
  return false;
}

void TppTBCustomToolbar::UpdateShortCutRegistration() {
  const bool want = (processShortCuts_ || menuBar_) && !Designing() && !destroying_;
  if (want == shortCutsRegistered_) return;
  shortCutsRegistered_ = want;
  auto& list = Registered();
  if (want) {
    list.push_back(this);
    if (!gShortCutHook) {
      ppAddHookClient(&ShortCutHook, TppTBHookEvents{heMessageFetched}, false);
      gShortCutHook = true;
    }
  } else {
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty() && gShortCutHook) {
      ppRemoveHookClient(&ShortCutHook);
      gShortCutHook = false;
    }
  }
}

void TppTBCustomToolbar::UpdateMenuBarHook() {
  const bool want = menuBar_ && !destroying_;
  if (want == menuBarHooked_) return;
  menuBarHooked_ = want;
  if (want)
    ppAddHookClient(&MenuBarHook, TppTBHookEvents{heMessageFetched}, Designing());
  else
    ppRemoveHookClient(&MenuBarHook);
}

void TppTBCustomToolbar::SetProcessShortCuts(bool Value) {
  processShortCuts_ = Value;
  UpdateShortCutRegistration();
}

void TppTBCustomToolbar::SetMenuBar(bool Value) {
  if (menuBar_ == Value) return;
  menuBar_ = Value;
  TppTBViewMode style = view_->GetStyle();
  if (Value)
    style = style + TppTBViewMode{vmMenuBar, vmHiddenAccels};
  else
    style = style - TppTBViewMode{vmMenuBar, vmHiddenAccels};
  view_->SetStyle(style);
  if (!ComponentState().Contains(csLoading)) {
    SetFullSize(Value);
    SetShrinkMode(Value ? tbsmWrap : tbsmChevron);
    SetCloseButton(!Value);
    SetProcessShortCuts(Value);
  }
  UpdateMenuBarHook();
  UpdateShortCutRegistration();
}

// ---- painting and colours ------------------------------------------------------------------

void TppTBCustomToolbar::Paint(TDC& DC) {
  if (Designing() && !Docked()) {
    DC.GetPen()->SetColor(clBtnShadow);
    DC.GetPen()->SetStyle(psDot);
    DC.GetBrush()->SetStyle(bsClear);
    DC.Rectangle(0, 0, GetClientWidth(), GetClientHeight());
  }
  view_->DrawViewers(DC);
}

void TppTBCustomToolbar::FontChanged() {
  TppTBCustomDockableWindow::FontChanged();
  if (!systemFont_) Arrange();
}

void TppTBCustomToolbar::SystemMetricsChanged() {
  view_->MarkLayoutStale();
  Arrange();
}

// ---- mouse and hints -----------------------------------------------------------------------

void TppTBCustomToolbar::ClearMouseSelection(bool ClearHint) {
  if (ClearHint) SetHint("");
  if (wm::GetCapture() != NoWindow) return;
  view_->TrackMouseSelection(nullptr, true);
}

void TppTBCustomToolbar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (!Designing()) {
    const TPoint screen = ClientToScreen(TPoint{X, Y});
    view_->TrackMouseSelection(&screen, true);
    if (TppTBItemViewer* v = view_->Selected()) {
      TppTBCustomItem* item = v->Item();
      SetHint(item->EffectiveOptions().Contains(tboLongHintInMenuOnly) ? std::string() : item->GetHint());
      v->MouseMove(X - v->BoundsRect().Left, Y - v->BoundsRect().Top);
    } else {
      SetHint("");
    }
    wm::TrackMouseLeave(Handle(), wm::TME_LEAVE);
  }
  TppTBCustomDockableWindow::MouseMove(Shift, X, Y);
}

void TppTBCustomToolbar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TWinControl* parent = GetParent();
  TppTBCustomDockableWindow::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || Designing() || GetParent() != parent || destroying_) return;
  const TPoint screen = ClientToScreen(TPoint{X, Y});
  view_->TrackMouseSelection(&screen, true);
  TppTBItemViewer* v = view_->Selected();
  if (!v || v->Item()->ItemStyle().Contains(ibPassClicks)) return;
  mousePress_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{mousePress_};
  view_->RunToolbarLoop(tbloBeganWithMouseDown);
}

bool TppTBCustomToolbar::HintInfoAt(const TPoint& P, TRect& CursorRect, std::string& Text) {
  Text.clear();
  TppTBItemViewer* v = view_->ViewerAt(P);
  if (!v || IsRectEmpty(v->BoundsRect())) return false;
  CursorRect = v->BoundsRect();
  Text = v->GetHintText();
  return true;
}

void TppTBCustomToolbar::ShowHintChanged() {
  TppTBViewMode style = view_->GetStyle();
  if (GetShowHint())
    style.Include(vmHintsAlways);
  else
    style.Exclude(vmHintsAlways);
  view_->SetStyle(style);
}

void TppTBCustomToolbar::SetCursorFor(TMessage& Message, bool& Handled) {
  Handled = false;
  if (Designing()) return;
  const TPoint screen = wm::GetCursorPos();
  view_->TrackMouseSelection(&screen, true);
  TppTBItemViewer* v = view_->Selected();
  if (!v) return;
  TCursor cursor = crDefault;
  v->GetCursor(v->ScreenToClient(screen), cursor);
  if (cursor == crDefault) return;
  wm::SetCursor(cursor);
  Message.Result = 1;
  Handled = true;
}

// ---- keyboard --------------------------------------------------------------------------------

bool TppTBCustomToolbar::OpenFromKeyboard(char32_t Key, bool RequirePrimary) {
  view_->ShowAccelUnderlines(true);
  TppTBItemViewer* found = nullptr;
  bool handled = false;
  if (Key == 0) {
    found = view_->FirstSelectableViewer();
    if (found) {
      view_->Select(found, false);
      view_->RunToolbarLoop(0);
      handled = true;
    }
  } else {
    bool isOnly = false;
    found = view_->ViewerForTypedChar(nullptr, Key, isOnly, RequirePrimary);
    if (found && found->Item()->GetEnabled()) {
      if (isOnly) {
        view_->Select(found, false);
        view_->RunToolbarLoop(tbloExecuteSelection);
        handled = true;
      } else if (menuBar_) {
        view_->Select(found, false);
        view_->RunToolbarLoop(0);
        handled = true;
      }
    }
  }
  if (found) view_->ShowAccelUnderlines(false);
  return handled;
}

bool TppTBCustomToolbar::DialogChar(char32_t Key) {
  if (menuBar_ || !GetEnabled() || !Showing() || Key == 0) return false;
  return OpenFromKeyboard(Key, true);
}

void TppTBCustomToolbar::DialogKey(Word Key) {
  if (Key == VK_MENU && menuBar_) view_->ShowAccelUnderlines(true);
}

// WM_SYSCOMMAND: the keyboard-menu command of a menu bar.
bool TppTBCustomToolbar::SysCommand(TMessage& Message) {
  if (!menuBar_ || !GetEnabled() || !Showing()) return false;
  if ((Message.WParam & 0xFFF0) != SC_KEYMENU) return false;
  const auto key = static_cast<char32_t>(Message.LParam);
  if (key == U' ' || wm::GetCapture() != NoWindow) return false;
  // The key must be one byte of the keyboard's code page.
  if (key > 0xFF) return false;
  if (OpenFromKeyboard(key, false)) {
    Message.Result = 1;
    return true;
  }
  if (key == U'-') return false;
  wm::MessageBeep();
  Message.Result = 1;
  return true;
}

// ---- the window procedure ----------------------------------------------------------------------

void TppTBCustomToolbar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETOBJECT:
      if (view_ && view_->AnswerGetObject(Message)) return;
      break;
    case WM_SETCURSOR:
      if (view_ && static_cast<Integer>(Message.LParam & 0xFFFF) == HTCLIENT) {
        bool handled = false;
        SetCursorFor(Message, handled);
        if (handled) return;
      }
      break;
    case WM_SYSCOMMAND:
      if (view_ && SysCommand(Message)) return;
      if (menuBar_ && (Message.WParam & 0xFFF0) == SC_KEYMENU) return;
      break;
    case CM_DIALOGCHAR:
      if (view_ && DialogChar(static_cast<char32_t>(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY:
      if (view_) DialogKey(static_cast<Word>(Message.WParam));
      break;
    case WM_NCMOUSEMOVE:
      if (view_ && !Designing()) ClearMouseSelection(true);
      break;
    case WM_MOUSELEAVE:
      if (view_ && !Designing() && !mousePress_) ClearMouseSelection(false);
      break;
    case WM_CONTEXTMENU:
      if (view_ && !Designing()) ClearMouseSelection(false);
      break;
    default:
      break;
  }
  TppTBCustomDockableWindow::WndProc(Message);
}
