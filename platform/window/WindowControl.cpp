// Controls and forms whose widget is the host of a window-layer window.
#include "platform/window/WindowControl.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/internal/ControlImpl.h"
#include "platform/internal/WindowHost.h"
#include "platform/internal/WindowQueue.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"

using namespace wm::internal;

FOLIAN_IMPLEMENT_CLASS(TWindowedControl, TCustomControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TWindowedForm, TCustomForm, nullptr)

// The window behind a windowed control or form: its window procedure is the
// control's, its client painting the control's Paint.
class TBridgeWindow : public TWindow {
 public:
  TBridgeWindow(TWinControl* control, bool form) : TWindow(nullptr), Control(control), Form(form) {}
  TWinControl* const Control;
  const bool Form;
  bool DoubleClicks = true;
  TWndHandle Owner = NoWindow;
  bool TopmostWanted = false;
  // Left press that began inside the client area (a release there clicks).
  bool PressedInside = false;
  // The ordinary child controls' own bounds appliers, while they sit in
  // this window's client area.
  std::map<TControl*, std::function<void()>> ChildAppliers;

  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override {
    p.DoubleClicks = DoubleClicks;
    if (Form) {
      p.Kind = wkPopup;
      p.ToolWindow = true;
      p.NoActivate = true;
      p.Managed = true;
      p.Topmost = TopmostWanted;
      p.ParentWindow = Owner;
    } else {
      p.Kind = wkChild;
    }
  }
  void Paint(TDC& dc) override;
};

struct TWindowBridgeAccess {
  static TBridgeWindow* Of(const TControl* c) {
    if (auto* wc = dynamic_cast<const TWindowedControl*>(c)) return wc->window_.get();
    if (auto* wf = dynamic_cast<const TWindowedForm*>(c)) return wf->window_.get();
    return nullptr;
  }
  static void Paint(TBridgeWindow* w, TDC& dc) {
    if (auto* wc = dynamic_cast<TWindowedControl*>(w->Control))
      wc->Paint(dc);
    else if (auto* wf = dynamic_cast<TWindowedForm*>(w->Control))
      wf->Paint(dc);
  }
  static void Resize(TWindowedControl* c) { c->Resize(); }
  static void ChildInserted(TWinControl* parent, TControl* child) {
    if (auto* wc = dynamic_cast<TWindowedControl*>(parent)) wc->ChildInserted(child);
  }
  static void ChildRemoved(TWinControl* parent, TControl* child) {
    if (auto* wc = dynamic_cast<TWindowedControl*>(parent)) wc->ChildRemoved(child);
  }
  static void MouseLeft(TWindowedControl* c) { c->MouseLeft(); }
  static bool HintShow(TWindowedControl* c, const TPoint& p, TRect& r, std::string& text) {
    return c->HintShow(p, r, text);
  }
  static void SystemMetricsChanged(TWindowedControl* c) { c->SystemMetricsChanged(); }
  template <class C>
  static void MouseDown(C* c, TMouseButton b, TShiftState s, Integer x, Integer y) {
    c->MouseDown(b, s, x, y);
  }
  template <class C>
  static void MouseMove(C* c, TShiftState s, Integer x, Integer y) {
    c->MouseMove(s, x, y);
  }
  template <class C>
  static void MouseUp(C* c, TMouseButton b, TShiftState s, Integer x, Integer y) {
    c->MouseUp(b, s, x, y);
  }
  template <class C>
  static void DoContextPopup(C* c, TPoint p, bool& handled) {
    c->DoContextPopup(p, handled);
  }
};

namespace {

// Client offset of a windowed parent.
QPoint ClientOffset(TBridgeWindow* w) {
  const TRect c = w->ClientRectInWindow();
  return QPoint(c.Left, c.Top);
}

// Paint events of a host widget go to the window's painting, not to the
// custom control's canvas painting of the control's event filter. A
// windowed control also hears of the pointer leaving, of tooltips and of
// changes of the system's fonts and look.
class TBridgePaintFilter : public QObject {
 public:
  TBridgePaintFilter(QObject* parent, TBridgeWindow* window) : QObject(parent), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      if (auto* host = dynamic_cast<THostWidget*>(watched)) host->PaintNow(static_cast<QPaintEvent*>(e));
      return true;
    }
    auto* control = dynamic_cast<TWindowedControl*>(window_->Control);
    if (!control) return false;
    switch (e->type()) {
      case QEvent::Leave:
        RunHandler([&] { TWindowBridgeAccess::MouseLeft(control); });
        return false;
      case QEvent::ApplicationFontChange:
      case QEvent::ThemeChange:
        // The system fonts are read again on their next use.
        ResetSystemFonts();
        RunHandler([&] { TWindowBridgeAccess::SystemMetricsChanged(control); });
        return false;
      case QEvent::ToolTip:
        return ToolTip(control, static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(e));
      default:
        return false;
    }
  }

 private:
  bool ToolTip(TWindowedControl* control, QWidget* widget, QHelpEvent* e) {
    const QPoint offset = ClientOffset(window_);
    const TPoint p{e->pos().x() - offset.x(), e->pos().y() - offset.y()};
    TRect r;
    std::string text;
    bool decided = false;
    RunHandler([&] { decided = TWindowBridgeAccess::HintShow(control, p, r, text); });
    if (!decided) return false;
    ShowToolTip(widget, e->globalPos(), text, QRect(r.Left + offset.x(), r.Top + offset.y(), r.Width(), r.Height()));
    return true;
  }

  TBridgeWindow* window_;
};

TShiftState ShiftOfMk(TWParam mk) {
  TShiftState s;
  if (mk & MK_SHIFT) s.Include(ssShift);
  if (mk & MK_CONTROL) s.Include(ssCtrl);
  if (mk & MK_LBUTTON) s.Include(ssLeft);
  if (mk & MK_RBUTTON) s.Include(ssRight);
  if (mk & MK_MBUTTON) s.Include(ssMiddle);
  if (CurrentShift().Contains(ssAlt)) s.Include(ssAlt);
  return s;
}

TShiftState KeyShift() {
  TShiftState s;
  const TShiftState cur = CurrentShift();
  for (TShiftStateItem i : {ssShift, ssAlt, ssCtrl})
    if (cur.Contains(i)) s.Include(i);
  return s;
}

// The parameters of a child window follow the control's parent: a windowed
// parent holds it in its client area, another control in its container.
void ParentOf(TControl* control, TWndHandle& parentWindow, TWinControl*& parentControl) {
  parentControl = control->GetParent();
  TBridgeWindow* pw = TWindowBridgeAccess::Of(parentControl);
  parentWindow = pw ? pw->Handle() : NoWindow;
}

// Makes the widget of a new windowed control or form the host of its window.
void AttachHost(TWinControl* control, TBridgeWindow* window) {
  window->SetColor(control->GetColor());
  window->Handle();
  window->SetVisible(control->GetVisible());
  THostWidget* host = window->HostData()->Widget;
  QWidget* old = control->Impl()->Widget();
  control->Impl()->Attach(host);
  delete old;
  host->installEventFilter(new TBridgePaintFilter(host, window));
  // Ordinary child controls sit in the client area; windowed ones place
  // their own window.
  control->Impl()->InsertChild = [window](TControl* child) {
    if (TBridgeWindow* cw = TWindowBridgeAccess::Of(child)) {
      TWndHandle pw;
      TWinControl* pc;
      ParentOf(child, pw, pc);
      cw->SetBounds(child->GetLeft(), child->GetTop(), child->GetWidth(), child->GetHeight());
      cw->SetParentWindow(pw, pc);
      TWindowBridgeAccess::ChildInserted(window->Control, child);
      return;
    }
    QWidget* w = child->Impl()->Widget();
    if (!w) {
      TWindowBridgeAccess::ChildInserted(window->Control, child);
      return;
    }
    THostWidget* hostWidget = window->HostData() ? window->HostData()->Widget.data() : nullptr;
    w->setParent(hostWidget);
    std::function<void()> own = child->Impl()->ApplyBounds;
    window->ChildAppliers[child] = own;
    child->Impl()->ApplyBounds = [window, child, own] {
      QWidget* cw = child->Impl()->Widget();
      if (own)
        own();
      else if (cw)
        cw->setGeometry(child->GetLeft(), child->GetTop(), child->GetWidth(), child->GetHeight());
      if (cw && cw->parentWidget() && cw->parentWidget() == (window->HostData() ? window->HostData()->Widget.data() : nullptr))
        cw->move(cw->pos() + ClientOffset(window));
    };
    child->Impl()->ApplyBounds();
    w->setVisible(child->GetVisible());
    TWindowBridgeAccess::ChildInserted(window->Control, child);
  };
  control->Impl()->RemoveChild = [window](TControl* child) {
    TWindowBridgeAccess::ChildRemoved(window->Control, child);
    if (TWindowBridgeAccess::Of(child)) return;  // its SetParent moves its window
    auto it = window->ChildAppliers.find(child);
    if (it != window->ChildAppliers.end()) {
      child->Impl()->ApplyBounds = it->second;
      window->ChildAppliers.erase(it);
    }
    if (QWidget* w = child->Impl()->Widget()) {
      w->hide();
      w->setParent(nullptr);
    }
  };
}

// Before the window goes (the control's destructor; the base class frees
// the children afterwards): the children get their own placement back and
// the hooks that use the window are removed.
void DetachHost(TWinControl* control, TBridgeWindow* window) {
  for (auto& [child, own] : window->ChildAppliers) child->Impl()->ApplyBounds = own;
  window->ChildAppliers.clear();
  control->Impl()->InsertChild = nullptr;
  control->Impl()->RemoveChild = nullptr;
  control->Impl()->ApplyBounds = [] {};
  window->DestroyHandle();
}

// The control side of a window-level change of bounds, without pushing it
// back to the window.
template <class Base, class C>
void TakeBounds(C* control, const TWindowPos& pos) {
  const TRect nb = Bounds(pos.X, pos.Y, pos.Width, pos.Height);
  if (nb == control->BoundsRect()) return;
  auto apply = control->Impl()->ApplyBounds;
  control->Impl()->ApplyBounds = [] {};
  try {
    control->Base::SetBounds(nb.Left, nb.Top, nb.Width(), nb.Height());
  } catch (...) {
    control->Impl()->ApplyBounds = apply;
    throw;
  }
  control->Impl()->ApplyBounds = apply;
}

// ---- keyboard access to a form's menu ----

struct TAppHookRec {
  Integer Id;
  wm::TApplicationHook Hook;
};
std::vector<TAppHookRec>& AppHooks() {
  static std::vector<TAppHookRec> hooks;
  return hooks;
}
Integer gNextAppHookId = 1;

// Between Alt's press and its release nothing else happened (a lone Alt);
// F10 was pressed without Shift or Ctrl.
bool gLoneAlt = false;
bool gF10Down = false;

bool IsChildOf(TWinControl* container, TControl* child) {
  for (Integer i = 0; i < container->ControlCount(); ++i)
    if (container->Controls(i) == child) return true;
  return false;
}

// Offers a message to the windowed controls inside a container, depth first;
// the first non-zero answer ends the search. A handler may take controls
// away: a control no longer in its container is passed by.
TLResult BroadcastToControls(TWinControl* container, Cardinal msg, TWParam wp, TLParam lp) {
  std::vector<TControl*> children;
  for (Integer i = 0; i < container->ControlCount(); ++i) children.push_back(container->Controls(i));
  for (TControl* c : children) {
    if (!IsChildOf(container, c)) continue;
    if (auto* wc = dynamic_cast<TWindowedControl*>(c)) {
      if (const TLResult r = wc->Perform(msg, wp, lp)) return r;
      if (!IsChildOf(container, c)) continue;
    }
    if (auto* inner = dynamic_cast<TWinControl*>(c))
      if (const TLResult r = BroadcastToControls(inner, msg, wp, lp)) return r;
  }
  return 0;
}

// The keyboard-menu command for a form: a windowed form's own window
// procedure decides; an ordinary form hands it to the application's hooks.
bool FormKeyMenu(TCustomForm* form, TLParam key) {
  if (auto* wf = dynamic_cast<TWindowedForm*>(form)) return wf->Perform(WM_SYSCOMMAND, SC_KEYMENU, key) != 0;
  return wm::SendApplicationMessage(wm::CM_APPSYSCOMMAND, SC_KEYMENU, key) != 0;
}

// The window system's default for the keys that reach the menu. Answers
// True when the key was taken (a mnemonic or the menu answered).
bool KeyMenuInput(TCustomForm* form, Cardinal msg, Word key, char32_t ch, bool repeat, TShiftState shift) {
  switch (msg) {
    case WM_SYSKEYDOWN:
      if (key == VK_MENU) {
        if (repeat) return false;
        gLoneAlt = true;
        gF10Down = false;
        if (form) BroadcastToControls(form, wm::CM_DIALOGKEY_MSG, VK_MENU, 0);
        return false;
      }
      gLoneAlt = false;
      gF10Down = key == VK_F10 && !shift.Contains(ssShift) && !shift.Contains(ssCtrl);
      return false;
    case WM_SYSKEYUP: {
      const bool open = (key == VK_MENU && gLoneAlt) || (key == VK_F10 && gF10Down);
      if (key == VK_MENU || key == VK_F10) gLoneAlt = gF10Down = false;
      return open && form && FormKeyMenu(form, 0);
    }
    case WM_SYSCHAR:
      gLoneAlt = gF10Down = false;
      if (!form || ch == 0) return false;
      if (BroadcastToControls(form, wm::CM_DIALOGCHAR_MSG, ch, 0) != 0) return true;
      return FormKeyMenu(form, static_cast<TLParam>(ch));
    default:
      gLoneAlt = gF10Down = false;
      return false;
  }
}

// The form a windowed control or form belongs to.
TCustomForm* FormOf(TControl* c) {
  if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
  return GetParentForm(c);
}

// The form of an ordinary control's window (the active form when the key
// has no window or no control behind it).
TCustomForm* FormOfWindow(TWndHandle h) {
  for (QWidget* w = h != NoWindow ? WidgetOfHandle(h) : nullptr; w; w = w->parentWidget())
    if (TControl* c = ControlOfWidget(w)) return FormOf(c);
  return Screen()->ActiveForm();
}

bool IsKeyMessage(Cardinal m) { return m >= WM_KEYDOWN && m <= WM_SYSDEADCHAR; }

// The menu key and Shift+F10 ask a window for its context menu, at no point.
void KeyContextMenu(TWndHandle h, Cardinal msg, Word key, TShiftState shift) {
  if (IsContextMenuKey(msg, key, shift) && wm::IsWindow(h)) wm::Send(h, WM_CONTEXTMENU, h, MakeLParam(-1, -1));
}

// An ordinary control asks as a right click on it does: its OnContextPopup
// and its parents' (at (-1, -1)), then the control's own menu, here at its
// client origin. The key is taken then: the window system would otherwise
// hand it on to each parent widget, which would ask again.
void OrdinaryKeyContextMenu(TWndHandle h) {
  QWidget* widget = h != NoWindow ? WidgetOfHandle(h) : nullptr;
  if (!widget) return;
  QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), widget->mapToGlobal(QPoint(0, 0)));
  QCoreApplication::sendEvent(widget, &e);
}

// A key of an ordinary control or form on its way to it (or of no window):
// the same default as a windowed control's. An ordinary control types its
// character itself, so Alt+key's character comes with WM_SYSKEYDOWN.
bool OrdinaryKeyMenu(const TMsg& msg) {
  if (msg.Message == WM_SYSCHAR || msg.Message == WM_CHAR) return false;
  const Word key = static_cast<Word>(msg.WParam);
  const bool repeat = (msg.LParam & KEYDATA_PREVDOWN) != 0 && msg.Message == WM_SYSKEYDOWN;
  TCustomForm* form = FormOfWindow(msg.Wnd);
  if (KeyMenuInput(form, msg.Message, key, 0, repeat, msg.Shift)) return true;
  if (IsContextMenuKey(msg.Message, key, msg.Shift)) {
    OrdinaryKeyContextMenu(msg.Wnd);
    return true;
  }
  const char32_t ch = msg.Payload ? msg.Payload->Char : 0;
  if (msg.Message == WM_SYSKEYDOWN && ch != 0 && key != VK_MENU && !repeat)
    return KeyMenuInput(form, WM_SYSCHAR, key, ch, false, msg.Shift);
  return false;
}

// Ordinary controls outside the queue's loops get their keys straight from
// the window system; the observers of fetched messages see them first (no
// payload, the queue not running). A key taken by the menu is swallowed.
void EnsureOrdinaryKeyObserver() {
  static thread_local bool installed = false;
  if (installed) return;
  installed = true;
  wm::AddFetchObserver([](bool removed, TMsg& msg) {
    if (!removed || msg.Payload || !IsKeyMessage(msg.Message) || MyQueue().Depth != 0) return;
    THandleInfo info;
    if (msg.Wnd == NoWindow || !LookupHandle(msg.Wnd, info) || info.Window) return;
    // Called from the window system's event delivery: a handler's exception
    // goes to the application.
    bool taken = false;
    RunHandler([&] { taken = OrdinaryKeyMenu(msg); });
    if (taken) msg.Message = WM_NULL;
  });
}

// What the control and the form handle alike: input as the control's
// events. Answers True when the message was a client input message.
template <class C>
bool DefaultInput(C* c, TBridgeWindow* w, TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: {
      const bool dbl = m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK;
      const TMouseButton b = (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK)   ? mbLeft
                             : (m.Msg == WM_RBUTTONDOWN || m.Msg == WM_RBUTTONDBLCLK) ? mbRight
                                                                                      : mbMiddle;
      const TPoint p = PointFromLParam(m.LParam);
      TShiftState s = ShiftOfMk(m.WParam);
      if (dbl) s.Include(ssDouble);
      if (b == mbLeft) w->PressedInside = !dbl && PtInRect(w->ClientRect(), p);
      // A handler run by MouseDown may free the control.
      const TWndHandle h = w->Handle();
      TWindowBridgeAccess::MouseDown(c, b, s, p.X, p.Y);
      if (dbl && b == mbLeft && wm::IsWindow(h)) c->DblClick();
      return true;
    }
    case WM_MOUSEMOVE: {
      const TPoint p = PointFromLParam(m.LParam);
      TWindowBridgeAccess::MouseMove(c, ShiftOfMk(m.WParam), p.X, p.Y);
      return true;
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
      const TMouseButton b = m.Msg == WM_LBUTTONUP ? mbLeft : m.Msg == WM_RBUTTONUP ? mbRight : mbMiddle;
      const TPoint p = PointFromLParam(m.LParam);
      const bool click = b == mbLeft && w->PressedInside && PtInRect(w->ClientRect(), p);
      if (b == mbLeft) w->PressedInside = false;
      const TWndHandle h = w->Handle();
      TWindowBridgeAccess::MouseUp(c, b, ShiftOfMk(m.WParam), p.X, p.Y);
      if (click && wm::IsWindow(h)) c->Click();
      if (b == mbRight && wm::IsWindow(h)) {
        // A right click asks for the context menu, as the window's default does.
        const TPoint screen = w->ClientToScreen(p);
        wm::Send(h, WM_CONTEXTMENU, h, MakeLParam(screen.X, screen.Y));
      }
      return true;
    }
    case WM_CONTEXTMENU: {
      // The control's OnContextPopup (client coordinates; (-1, -1) from the
      // keyboard); unanswered, the request goes on to the parent.
      const TPoint screen = PointFromLParam(m.LParam);
      const bool keyboard = screen.X == -1 && screen.Y == -1;
      const TWndHandle h = w->Handle();
      bool handled = false;
      TWindowBridgeAccess::DoContextPopup(c, keyboard ? screen : w->ScreenToClient(screen), handled);
      if (handled || !wm::IsWindow(h))
        m.Result = 1;
      else
        w->DefaultHandler(m);
      return true;
    }
    case WM_KEYDOWN: case WM_SYSKEYDOWN: {
      Word key = static_cast<Word>(m.WParam);
      const TShiftState shift = KeyShift();
      const TWndHandle h = w->Handle();
      c->KeyDown(key, shift);
      if (key == 0) {
        m.Result = 0;
        KeyMenuInput(nullptr, WM_KEYDOWN, 0, 0, false, shift);
      } else if (wm::IsWindow(h)) {
        KeyMenuInput(FormOf(c), m.Msg, key, 0, (m.LParam & KEYDATA_PREVDOWN) != 0, shift);
        KeyContextMenu(h, m.Msg, key, shift);
      }
      return true;
    }
    case WM_KEYUP: case WM_SYSKEYUP: {
      Word key = static_cast<Word>(m.WParam);
      const TWndHandle h = w->Handle();
      c->KeyUp(key, KeyShift());
      if (key != 0 && wm::IsWindow(h)) {
        KeyMenuInput(FormOf(c), m.Msg, key, 0, false, KeyShift());
        KeyContextMenu(h, m.Msg, key, KeyShift());
      }
      return true;
    }
    case WM_SYSCHAR:
      m.Result = KeyMenuInput(FormOf(c), WM_SYSCHAR, 0, static_cast<char32_t>(m.WParam), false, KeyShift()) ? 1 : 0;
      return true;
    case WM_CHAR: {
      // The message carries the typed character's code point.
      char32_t ch = static_cast<char32_t>(m.WParam);
      c->KeyPress(ch);
      return true;
    }
    default:
      return false;
  }
}

// The default hit test: the client area is HTCLIENT, the rest of the
// window (a frame the derived class draws) HTNOWHERE.
TLResult HitTestClient(TBridgeWindow* w, TLParam lp) {
  const TPoint p = PointFromLParam(lp);
  if (!w->HandleAllocated()) return HTNOWHERE;
  const TPoint c = w->ScreenToClient(p);
  return PtInRect(w->ClientRect(), c) ? HTCLIENT : HTNOWHERE;
}

}  // namespace

void TBridgeWindow::WndProc(TMessage& m) {
  if (m.Msg == WM_WINDOWPOSCHANGED && m.LParam) {
    const auto& pos = *reinterpret_cast<const TWindowPos*>(m.LParam);
    if (auto* wc = dynamic_cast<TWindowedControl*>(Control))
      TakeBounds<TCustomControl>(wc, pos);
    else if (auto* wf = dynamic_cast<TWindowedForm*>(Control))
      TakeBounds<TCustomForm>(wf, pos);
  }
  if (auto* wc = dynamic_cast<TWindowedControl*>(Control))
    wc->WndProc(m);
  else if (auto* wf = dynamic_cast<TWindowedForm*>(Control))
    wf->WndProc(m);
  else
    DefaultHandler(m);
}

void TBridgeWindow::Paint(TDC& dc) { TWindowBridgeAccess::Paint(this, dc); }

// ---- TWindowedControl ----

TWindowedControl::TWindowedControl(TComponent* owner)
    : TCustomControl(owner), window_(std::make_unique<TBridgeWindow>(this, false)) {
  EnsureOrdinaryKeyObserver();
  AttachHost(this, window_.get());
  // The window follows the control's bounds and, when the control was put
  // into another parent without SetParent (InsertControl), that parent.
  Impl()->ApplyBounds = [this] {
    window_->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    TWndHandle pw;
    TWinControl* pc;
    ParentOf(this, pw, pc);
    const TCreateParams& p = window_->HostData()->Params;
    if (p.ParentWindow != pw || p.ParentControl != pc) window_->SetParentWindow(pw, pc);
  };
}

TWindowedControl::~TWindowedControl() { DetachHost(this, window_.get()); }

void TWindowedControl::Destroying() {
  TCustomControl::Destroying();
  if (window_) window_->DestroyHandle();
}

TWndHandle TWindowedControl::Handle() const { return window_->HandleAllocated() ? window_->Handle() : NoWindow; }
bool TWindowedControl::HandleAllocated() const { return window_->HandleAllocated(); }
TWindow* TWindowedControl::Window() const { return window_.get(); }

TControl* TWindowedControl::FromHandle(TWndHandle h) {
  auto* w = dynamic_cast<TBridgeWindow*>(TWindow::FromHandle(h));
  return w ? w->Control : nullptr;
}

void TWindowedControl::WndProc(TMessage& message) { DefaultHandler(message); }

void TWindowedControl::DefaultHandler(TMessage& m) {
  if (DefaultInput(this, window_.get(), m)) return;
  if (m.Msg == WM_NCHITTEST) {
    m.Result = HitTestClient(window_.get(), m.LParam);
    return;
  }
  if (m.Msg == WM_SIZE) {
    AlignControls();
    if (!ComponentState().Contains(csLoading)) TWindowBridgeAccess::Resize(this);
    m.Result = 0;
    return;
  }
  window_->DefaultHandler(m);
}

TLResult TWindowedControl::Perform(Cardinal msg, TWParam wParam, TLParam lParam) {
  return window_->Perform(msg, wParam, lParam);
}

Integer TWindowedControl::GetClientWidth() const {
  return window_->HandleAllocated() ? window_->ClientRect().Width() : GetWidth();
}
Integer TWindowedControl::GetClientHeight() const {
  return window_->HandleAllocated() ? window_->ClientRect().Height() : GetHeight();
}
TRect TWindowedControl::ClientRectInWindow() const { return window_->ClientRectInWindow(); }
TPoint TWindowedControl::ClientToScreen(TPoint p) const { return window_->ClientToScreen(p); }
TPoint TWindowedControl::ScreenToClient(TPoint p) const { return window_->ScreenToClient(p); }

void TWindowedControl::RefreshFrame() {
  if (!window_->HandleAllocated()) return;
  window_->RecalcNonClient();
}

void TWindowedControl::RepaintWithFrame() {
  if (window_->HandleAllocated()) window_->Repaint();
}

void TWindowedControl::InvalidateRect(const TRect* rect, bool erase) { window_->Invalidate(rect, erase); }
void TWindowedControl::Update() { window_->Update(); }
void TWindowedControl::Repaint() {
  window_->Invalidate(nullptr, true);
  window_->Update();
}

void TWindowedControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TCustomControl::SetBounds(left, top, width, height);
}

void TWindowedControl::SetParent(TWinControl* parent) {
  if (parent == GetParent()) return;
  TCustomControl::SetParent(parent);
  TWndHandle pw;
  TWinControl* pc;
  ParentOf(this, pw, pc);
  window_->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
  window_->SetParentWindow(pw, pc);
}

void TWindowedControl::SetVisible(bool v) {
  const bool changed = v != GetVisible();
  TCustomControl::SetVisible(v);
  window_->SetVisible(v);
  // Aligned neighbours take or give back the room.
  if (changed && GetParent() && GetAlign() != alNone) GetParent()->AlignControls();
}

void TWindowedControl::SetEnabled(bool v) {
  TCustomControl::SetEnabled(v);
  window_->SetEnabled(v);
}

void TWindowedControl::SetColor(TColor v) {
  TCustomControl::SetColor(v);
  window_->SetColor(v);
}

void TWindowedControl::Paint(TDC&) {}

namespace {

// The focus policy a control's widget had before it left the tab order.
constexpr const char* kTabPolicyProperty = "folianTabPolicy";

std::vector<QWidget*> WidgetsOf(TControl* child) {
  std::vector<QWidget*> list;
  QWidget* w = child ? child->Impl()->Widget() : nullptr;
  if (!w) return list;
  list.push_back(w);
  for (QWidget* inner : w->findChildren<QWidget*>()) list.push_back(inner);
  return list;
}

}  // namespace

bool TWindowedControl::InTabOrder(TControl* control) {
  for (QWidget* w : WidgetsOf(control))
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) return true;
  return false;
}

void TWindowedControl::TakeOutOfTabOrder(TControl* child, bool out) {
  for (QWidget* w : WidgetsOf(child)) {
    const QVariant saved = w->property(kTabPolicyProperty);
    if (out) {
      if (!saved.isValid()) w->setProperty(kTabPolicyProperty, static_cast<int>(w->focusPolicy()));
      w->setFocusPolicy((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus ? Qt::ClickFocus : Qt::NoFocus);
    } else if (saved.isValid()) {
      w->setFocusPolicy(static_cast<Qt::FocusPolicy>(saved.toInt()));
      w->setProperty(kTabPolicyProperty, QVariant());
    }
  }
}

void TWindowedControl::SetDoubleClicks(bool v) {
  window_->DoubleClicks = v;
  if (window_->HostData()) window_->HostData()->Params.DoubleClicks = v;
}

// ---- TWindowedForm ----

TWindowedForm::TWindowedForm(TComponent* owner)
    : TCustomForm(owner), window_(std::make_unique<TBridgeWindow>(this, true)) {
  EnsureOrdinaryKeyObserver();
  // The frame is the window's own non-client area.
  SetBorderStyle(bsNone);
  AttachHost(this, window_.get());
  Impl()->ApplyBounds = [this] { window_->SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight()); };
  Impl()->ApplyBounds();
}

TWindowedForm::~TWindowedForm() {
  if (ownerForm_) ownerForm_->RemoveFreeNotification(this);
  DetachHost(this, window_.get());
}

void TWindowedForm::Destroying() {
  TCustomForm::Destroying();
  if (window_) window_->DestroyHandle();
}

TWndHandle TWindowedForm::Handle() const { return window_->HandleAllocated() ? window_->Handle() : NoWindow; }
bool TWindowedForm::HandleAllocated() const { return window_->HandleAllocated(); }
TWindow* TWindowedForm::Window() const { return window_.get(); }

void TWindowedForm::WndProc(TMessage& message) { DefaultHandler(message); }

void TWindowedForm::DefaultHandler(TMessage& m) {
  if (DefaultInput(this, window_.get(), m)) return;
  switch (m.Msg) {
    case WM_NCHITTEST:
      m.Result = HitTestClient(window_.get(), m.LParam);
      return;
    case WM_SIZE:
      AlignControls();
      m.Result = 0;
      return;
    case WM_CLOSE:
      CloseFromWindow();
      m.Result = 0;
      return;
    case WM_SHOWWINDOW:
      if (m.WParam)
        WindowShown();
      else
        WindowHidden();
      m.Result = 0;
      return;
    case WM_ACTIVATE:
      WindowActivated(m.WParam != WA_INACTIVE);
      m.Result = 0;
      return;
    case WM_SYSCOMMAND:
      if ((m.WParam & 0xFFF0) == SC_KEYMENU) {
        m.Result = wm::SendApplicationMessage(wm::CM_APPSYSCOMMAND, m.WParam, m.LParam) != 0 ? 1 : 0;
        return;
      }
      window_->DefaultHandler(m);
      return;
    default:
      window_->DefaultHandler(m);
  }
}

TLResult TWindowedForm::Perform(Cardinal msg, TWParam wParam, TLParam lParam) {
  return window_->Perform(msg, wParam, lParam);
}

void TWindowedForm::SetOwnerForm(TCustomForm* form) {
  if (form == ownerForm_) return;
  if (ownerForm_) ownerForm_->RemoveFreeNotification(this);
  ownerForm_ = form;
  if (form) FreeNotification(form);
  window_->Owner = wm::HandleOfControl(form);
  window_->SetParentWindow(window_->Owner, nullptr);
}

void TWindowedForm::SetTopmost(bool v) {
  window_->TopmostWanted = v;
  if (window_->HandleAllocated())
    wm::SetWindowPos(window_->Handle(), v ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TWindowedForm::Topmost() const {
  return window_->HostData() ? window_->HostData()->Params.Topmost : window_->TopmostWanted;
}

void TWindowedForm::Notification(TComponent* component, TOperation operation) {
  TCustomForm::Notification(component, operation);
  if (operation == opRemove && component == ownerForm_) SetOwnerForm(nullptr);
}

Integer TWindowedForm::GetClientWidth() const {
  return window_->HandleAllocated() ? window_->ClientRect().Width() : GetWidth();
}
Integer TWindowedForm::GetClientHeight() const {
  return window_->HandleAllocated() ? window_->ClientRect().Height() : GetHeight();
}
void TWindowedForm::SetClientWidth(Integer v) { SetWidth(v + GetWidth() - GetClientWidth()); }
void TWindowedForm::SetClientHeight(Integer v) { SetHeight(v + GetHeight() - GetClientHeight()); }
TRect TWindowedForm::ClientRectInWindow() const { return window_->ClientRectInWindow(); }
TPoint TWindowedForm::ClientToScreen(TPoint p) const { return window_->ClientToScreen(p); }
TPoint TWindowedForm::ScreenToClient(TPoint p) const { return window_->ScreenToClient(p); }

void TWindowedForm::RefreshFrame() {
  if (window_->HandleAllocated()) window_->RecalcNonClient();
}

void TWindowedForm::RepaintWithFrame() {
  if (window_->HandleAllocated()) window_->Repaint();
}

void TWindowedForm::InvalidateRect(const TRect* rect, bool erase) { window_->Invalidate(rect, erase); }
void TWindowedForm::Update() { window_->Update(); }
void TWindowedForm::Repaint() {
  window_->Invalidate(nullptr, true);
  window_->Update();
}

void TWindowedForm::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TCustomForm::SetBounds(left, top, width, height);
}

void TWindowedForm::SetVisible(bool v) {
  // The form's own showing (placing, activating) is not wanted: the window
  // shows itself without taking the focus.
  TScrollingWinControl::SetVisible(v);
  window_->SetVisible(v);
}

void TWindowedForm::SetEnabled(bool v) {
  TCustomForm::SetEnabled(v);
  window_->SetEnabled(v);
}

void TWindowedForm::SetColor(TColor v) {
  TCustomForm::SetColor(v);
  window_->SetColor(v);
}

void TWindowedForm::Paint(TDC&) {}

// ---- the application's hooks ----

namespace wm {

Integer HookApplication(TApplicationHook hook) {
  const Integer id = gNextAppHookId++;
  AppHooks().push_back({id, std::move(hook)});
  return id;
}

void UnhookApplication(Integer id) {
  auto& hooks = AppHooks();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const TAppHookRec& r) { return r.Id == id; }),
              hooks.end());
}

TLResult SendApplicationMessage(Cardinal msg, TWParam wParam, TLParam lParam) {
  // A copy: a hook may add or remove hooks.
  const std::vector<TAppHookRec> snapshot = AppHooks();
  for (const TAppHookRec& r : snapshot) {
    const auto& hooks = AppHooks();
    if (std::none_of(hooks.begin(), hooks.end(), [&](const TAppHookRec& h) { return h.Id == r.Id; })) continue;
    TMessage m{msg, wParam, lParam, 0};
    if (r.Hook(m)) return m.Result;
  }
  return 0;
}

namespace internal {
bool OrdinaryKeyDefault(const TMsg& msg) { return OrdinaryKeyMenu(msg); }
}  // namespace internal

}  // namespace wm
