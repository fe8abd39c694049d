// The toolbar: messages, painting, mouse, hints, keyboard access, menu-bar
// mode and shortcut processing.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/CodePages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowControl.h"
#include "toolbar/ppTBDock.h"
#include "toolbar/ppTBHook.h"
#include "toolbar/ppTBToolbar.h"
#include "toolbar/ppTBUtils.h"

// The window layer broadcasts the form-level key messages under these numbers.
static_assert(CM_DIALOGKEY == wm::CM_DIALOGKEY_MSG && CM_DIALOGCHAR == wm::CM_DIALOGCHAR_MSG);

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

// Offers the keyboard-menu command to the controls of a container, depth
// first: a dock, or a toolbar that takes menu events, gets WM_SYSCOMMAND; a
// non-zero answer ends the search. Only showing containers and visible,
// enabled controls are searched.
bool OfferSysCommand(TWinControl* container, const TMessage& Message) {
  if (!container->Showing()) return false;
  TppTBFreeWatch watch(container);
  for (Integer i = 0; i < container->ControlCount(); ++i) {
    TControl* c = container->Controls(i);
    if (!c->GetVisible() || !c->GetEnabled()) continue;
    auto* dockable = dynamic_cast<TppTBCustomDockableWindow*>(c);
    if (dynamic_cast<TppTBDock*>(c) || (dockable && dockable->HandlesMenuEvents())) {
      if (static_cast<TWindowedControl*>(c)->Perform(WM_SYSCOMMAND, Message.WParam, Message.LParam) != 0)
        return true;
      if (watch.Gone()) return false;
    }
    if (auto* inner = dynamic_cast<TWinControl*>(c))
      if (OfferSysCommand(inner, Message)) return true;
    if (watch.Gone()) return false;
    // A handler that took controls away: the search ends.
    if (i >= container->ControlCount() || container->Controls(i) != c) return false;
  }
  return false;
}

// The application's hook for the keyboard-menu command a form passes on.
bool AppSysCommandHook(TMessage& Message) {
  if (Message.Msg != wm::CM_APPSYSCOMMAND) return false;
  TCustomForm* form = Screen()->ActiveForm();
  if (!form || !OfferSysCommand(form, Message)) return false;
  Message.Result = 1;
  return true;
}
Integer gAppHook = 0;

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
  // A handler may free toolbars and forms: both are watched.
  TppTBFreeWatch activeWatch(active);
  TppTBFreeWatch mainWatch(main != active ? main : nullptr);
  const std::pair<TCustomForm*, TppTBFreeWatch*> forms[2] = {
      {active, &activeWatch}, {main != active ? main : nullptr, &mainWatch}};
  for (const auto& [form, formWatch] : forms) {
    if (!form || formWatch->Gone()) continue;
    // A copy: the list changes when toolbars go.
    const std::vector<TppTBCustomToolbar*> list = Registered();
    for (TppTBCustomToolbar* tb : list) {
      if (formWatch->Gone()) break;
      if (std::find(Registered().begin(), Registered().end(), tb) == Registered().end()) continue;
      if (!IsShowing(tb) || !tb->GetProcessShortCuts()) continue;
      if (ppFloatingOwnerForm(tb) != form || !form->GetEnabled()) continue;
      bool handled = false;
      if (tb->GetOnShortCut()) {
        // The handler is called from a copy: freeing the toolbar frees the
        // stored one.
        const TppTBShortCutEvent handler = tb->GetOnShortCut();
        TppTBFreeWatch watch(tb);
        handler(Msg, handled);
        if (handled) return true;
        if (watch.Gone()) continue;
      }
      if (tb->Items()->IsShortCut(static_cast<Word>(Msg.WParam), Msg.Shift)) return true;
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
      gAppHook = wm::HookApplication(&AppSysCommandHook);
      gShortCutHook = true;
    }
  } else {
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty() && gShortCutHook) {
      ppRemoveHookClient(&ShortCutHook);
      wm::UnhookApplication(gAppHook);
      gAppHook = 0;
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
  {
    // The inherited handling (drag loop, double-click docking) runs handlers
    // that may free the toolbar.
    TppTBFreeWatch watch(this);
    TppTBCustomDockableWindow::MouseDown(Button, Shift, X, Y);
    if (watch.Gone()) return;
  }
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

bool TppTBCustomToolbar::HintShow(const TPoint& P, TRect& CursorRect, std::string& Text) {
  if (!view_ || Designing()) return false;
  HintInfoAt(P, CursorRect, Text);
  return true;
}

void TppTBCustomToolbar::SetShowHint(bool Value) {
  TppTBCustomDockableWindow::SetShowHint(Value);
  if (view_) ShowHintChanged();
}

void TppTBCustomToolbar::MouseLeft() {
  TppTBCustomDockableWindow::MouseLeft();
  if (view_ && !Designing()) ClearMouseSelection(false);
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
  // The key must be one byte of the keyboard's code page (an unknown code
  // page counts as the default one, 1252); key 0 (Alt alone, F10) is the
  // null byte in every code page. Captions are compared as characters, so
  // the key itself is looked for.
  const Integer codePage = ppKeyboardCodePage();
  unsigned char byte = 0;
  if (key != 0 && !wm::CharToCodePageByte(key, codePage != 0 ? codePage : 1252, byte)) return false;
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
