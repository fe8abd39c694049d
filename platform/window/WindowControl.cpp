// Controls and forms whose widget is the host of a window-layer window.
#include "platform/window/WindowControl.h"

#include <QPaintEvent>
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/internal/ControlImpl.h"
#include "platform/internal/WindowHost.h"
#include "platform/window/MessageQueue.h"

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
};

namespace {

// Paint events of a host widget go to the window's painting, not to the
// custom control's canvas painting of the control's event filter.
class TBridgePaintFilter : public QObject {
 public:
  explicit TBridgePaintFilter(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    if (auto* host = dynamic_cast<THostWidget*>(watched)) host->PaintNow(static_cast<QPaintEvent*>(e));
    return true;
  }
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

// Client offset of a windowed parent.
QPoint ClientOffset(TBridgeWindow* w) {
  const TRect c = w->ClientRectInWindow();
  return QPoint(c.Left, c.Top);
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
  host->installEventFilter(new TBridgePaintFilter(host));
  // Ordinary child controls sit in the client area; windowed ones place
  // their own window.
  control->Impl()->InsertChild = [window](TControl* child) {
    if (TBridgeWindow* cw = TWindowBridgeAccess::Of(child)) {
      TWndHandle pw;
      TWinControl* pc;
      ParentOf(child, pw, pc);
      cw->SetBounds(child->GetLeft(), child->GetTop(), child->GetWidth(), child->GetHeight());
      cw->SetParentWindow(pw, pc);
      return;
    }
    QWidget* w = child->Impl()->Widget();
    if (!w) return;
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
  };
  control->Impl()->RemoveChild = [window](TControl* child) {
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
      TWindowBridgeAccess::MouseDown(c, b, s, p.X, p.Y);
      if (dbl && b == mbLeft) c->DblClick();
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
      return true;
    }
    case WM_KEYDOWN: case WM_SYSKEYDOWN: {
      Word key = static_cast<Word>(m.WParam);
      c->KeyDown(key, KeyShift());
      if (key == 0) m.Result = 0;
      return true;
    }
    case WM_KEYUP: case WM_SYSKEYUP: {
      Word key = static_cast<Word>(m.WParam);
      c->KeyUp(key, KeyShift());
      return true;
    }
    case WM_CHAR: {
      if (m.WParam < 256) {
        char ch = static_cast<char>(m.WParam);
        c->KeyPress(ch);
      }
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

void TWindowedControl::SetDoubleClicks(bool v) {
  window_->DoubleClicks = v;
  if (window_->HostData()) window_->HostData()->Params.DoubleClicks = v;
}

// ---- TWindowedForm ----

TWindowedForm::TWindowedForm(TComponent* owner)
    : TCustomForm(owner), window_(std::make_unique<TBridgeWindow>(this, true)) {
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
