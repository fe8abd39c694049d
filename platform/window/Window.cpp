// Own windows: handles, host widgets, geometry, non-client area and painting.
#include "platform/window/Window.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/internal/AccessibleBridge.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/DCQt.h"
#include "platform/internal/WindowHost.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"

using namespace wm::internal;

// Drives windows by messages while a Qt host widget carries each showable one on screen;
// message-only windows have a handle but no widget. Handle() makes handle and widget on first
// need, and DestroyHandle() drops both while the object may live on and make new ones.
// Invalidate() collects areas, PaintPending() turns them into frame, background and client
// messages that draw into an off-screen surface, and the widget's paintEvent copies that surface
// to the screen. Geometry runs both ways between SetBounds() and SyncFromWidget(), with bounds_ as
// the shared record that stops echoes. The functions in wm take handles and serve both these
// windows and plain Qt widgets.
FOLIAN_IMPLEMENT_CLASS(TWindow, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TMessageWindow, TWindow, nullptr)

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
// Goes by width and height because QRect's right() and bottom() are inclusive: a QRect at x 10
// with width 30 has right() 39, while the TRect needs Right 40.
TRect FromQRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// Where a child window's widget lies inside its parent widget: own parents
// hold children in their client area.
QPoint ParentClientOffset(const TCreateParams& p) {
  // Bounds of a child count from the parent's client area, widget positions from the parent
  // widget's corner. With a parent client area starting at (4, 24), a child at (10, 10) has its
  // widget at (14, 34). Popups, and children of something that is not an own window, get no
  // offset.
  if (p.Kind == wkChild && p.ParentWindow != NoWindow) {
    if (TWindow* parent = TWindow::FromHandle(p.ParentWindow)) {
      const TRect c = parent->ClientRectInWindow();
      return QPoint(c.Left, c.Top);
    }
  }
  return QPoint(0, 0);
}

// The window flags of a popup's widget.
Qt::WindowFlags PopupFlags(const TCreateParams& p) {
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
  if (p.Topmost) flags |= Qt::WindowStaysOnTopHint;
  // Managed is tested first, so a popup that is both Managed and NoActivate stays with the window
  // manager and does not get the bypass hint.
  if (p.Managed) {
    // A floating tool window: the window manager keeps it above its owner.
    // Showing it does not activate it (WA_ShowWithoutActivating); it stays
    // able to take the focus, so that edit boxes inside it can be used (a
    // click may activate it: the window hears WM_ACTIVATE and may hand the
    // activation back).
  } else if (p.NoActivate) {
    // Menus are placed by us and never activated by showing or clicking;
    // the focus comes only through SetFocus (SetAcceptsFocus), so no
    // window flag has to change (that would make a new native window and
    // lose the pointer grab).
    flags |= Qt::X11BypassWindowManagerHint;
  }
  if (!p.DropShadow) flags |= Qt::NoDropShadowWindowHint;
  return flags;
}

// The widget a managed popup's widget stays above: its owner's top-level
// widget (nullptr without owner).
QWidget* OwnerWidget(const TCreateParams& p) {
  QWidget* owner = p.ParentWindow != NoWindow ? WidgetOfHandle(p.ParentWindow) : nullptr;
  return owner ? owner->window() : nullptr;
}

// Child windows without a parent wait inside this widget, which never
// shows: so they never show as top-level windows of their own.
QWidget* ParkingWidget() {
  // The QPointer becomes null if the widget is ever deleted, so the next call makes a new one
  // instead of handing out a dangling pointer.
  static QPointer<QWidget> parking;
  if (!parking) parking = new QWidget(nullptr);
  return parking;
}

// The widget a child window's widget goes into (the parking widget when it
// has no parent).
QWidget* ChildParentWidget(const TCreateParams& p) {
  QWidget* w = nullptr;
  // The parent control counts only when no parent window is given. A parent window whose handle
  // has no widget leads to the parking widget, not to the control.
  if (p.ParentWindow != NoWindow) w = WidgetOfHandle(p.ParentWindow);
  else if (p.ParentControl && p.ParentControl->Impl()) w = p.ParentControl->Impl()->Container();
  return w ? w : ParkingWidget();
}

}  // namespace

// Static helpers that work directly on a TWindow's fields, shared by the host widget's event code
// and the window's own methods.
struct TWindowAccess {
  // Takes over a position or size the widget got from outside SetBounds and tells the window about
  // it.
  static void SyncFromWidget(TWindow* w);
  // Shows or hides the widget as the window's Visible says; a child window
  // without a parent shows nothing.
  static void ApplyShown(TWindow* w);
  static void FollowModalForm(QWidget* widget);
  static void PaintPending(TWindow* w);
  // Must run before anything draws: it makes the surface match the window's size, and a new
  // surface marks everything as needing paint.
  static void EnsureSurface(TWindow* w);
};

// ---- the host widget ----

THostWidget::THostWidget(TWindow* window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), window_(window) {
  // Qt then does not clear the widget before paintEvent, which avoids flicker; in return
  // paintEvent has to cover the whole widget, with the surface or with black under the overlay.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(true);
  // Neither a click nor Tab gives the widget the focus at first; wm::SetFocus raises this policy
  // once the window accepts the focus.
  setFocusPolicy(Qt::NoFocus);
  // Popups never become active; their hints show all the same.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  AccessibleHostCreated();
}

// Reached with window_ still set when Qt deletes the widget itself, for instance along with its
// parent. Clearing window_ first tells DestroyHandle that this widget is already going, so it does
// not delete it a second time.
THostWidget::~THostWidget() {
  if (TWindow* w = window_) {
    window_ = nullptr;
    w->DestroyHandle();
  }
}

bool THostWidget::event(QEvent* e) {
  // Counts the event() calls now running on this widget, nested ones included, and counts down on
  // every way out, exceptions too. DestroyHandle reads the count: above zero it puts the deletion
  // off, since event() would otherwise return into a deleted widget.
  struct TBusy {
    int& n;
    explicit TBusy(int& c) : n(c) { ++n; }
    ~TBusy() { --n; }
  } busy(Busy);
  switch (e->type()) {
    case QEvent::Close:
      // Ignoring the event keeps Qt from hiding the widget by itself; what closing means is left
      // to the window's answer to WM_CLOSE.
      e->ignore();
      if (window_) window_->Perform(WM_CLOSE);
      return true;
    case QEvent::Move:
    case QEvent::Resize:
      if (window_) TWindowAccess::SyncFromWidget(window_);
      break;
    case QEvent::ToolTip:
      // Swallows the event and takes down a hint that may still show, so that neither the window
      // nor Qt's default handling puts one up.
      if (window_ && !window_->HintsAtPointer()) {
        ShowToolTip(this, QPoint(), std::string(), QRect());
        return true;
      }
      if (window_ && AnswerToolTip(window_, this, *static_cast<QHelpEvent*>(e))) return true;
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void wm::internal::ShowToolTip(QWidget* widget, QPoint globalPos, const std::string& text, const QRect& area) {
  if (text.empty())
    QToolTip::hideText();
  else
    QToolTip::showText(globalPos, QString::fromStdString(text), widget, area);
}

bool wm::internal::AnswerToolTip(TWindow* window, QWidget* widget, const QHelpEvent& e) {
  const TRect c = window->ClientRectInWindow();
  THintInfo info;
  // The hint is asked for in client coordinates, so the client origin is subtracted here and added
  // back below. CursorRect starts as the whole client area; a handler may narrow it so that the
  // hint goes away sooner.
  info.CursorPos = TPoint{e.pos().x() - c.Left, e.pos().y() - c.Top};
  info.CursorRect = Rect(0, 0, c.Width(), c.Height());
  TLResult answered = 0;
  // The handler may destroy the window and its widget with it. The guard then turns null, and the
  // function leaves without touching the widget.
  QPointer<QWidget> guard(widget);
  RunHandler([&] { answered = window->Perform(CM_HINTSHOW, 0, reinterpret_cast<TLParam>(&info)); });
  if (!answered || !guard) return answered != 0;
  const TRect& r = info.CursorRect;
  // Qt hides the hint once the pointer leaves this area, which it expects in widget coordinates:
  // with the client area at (4, 24), a hint rectangle at (10, 0) is passed on at (14, 24).
  ShowToolTip(widget, e.globalPos(), info.HintStr, QRect(r.Left + c.Left, r.Top + c.Top, r.Width(), r.Height()));
  return true;
}

void THostWidget::paintEvent(QPaintEvent*) {
  if (!window_) return;
  TWindow::Host* host = window_->HostData();
  if (!host) return;
  TWindowAccess::EnsureSurface(window_);
  // While this is set, SetOverlay only schedules a repaint; an immediate one would enter this
  // method again from within itself.
  host->InPaint = true;
  try {
    // Under an overlay an expose just draws the overlay again. The window is asked to paint only
    // when Invalidate has set RealInvalid since.
    if (!host->OverlaySet || host->RealInvalid) TWindowAccess::PaintPending(window_);
  } catch (const Exception& e) {
    // An exception must not cross the window system's event handling.
    Application()->HandleException(e);
  } catch (const std::exception& e) {
    Application()->HandleException(Exception(e.what()));
  }
  if (!window_ || !window_->HostData()) return;  // the window went while it painted
  host->InPaint = false;
  QPainter p(this);
  if (host->OverlaySet && host->Overlay.Image) {
    // Black shows wherever the overlay image does not reach, as when its offset moves it partly
    // out of the window.
    p.fillRect(rect(), Qt::black);
    p.drawImage(QPoint(host->Overlay.Offset.X, host->Overlay.Offset.Y), BitmapImage(*host->Overlay.Image));
  } else {
    p.drawImage(QPoint(0, 0), host->Surface);
  }
}

// ---- TWindow ----

void TWindowAccess::EnsureSurface(TWindow* w) {
  TWindow::Host* host = w->host_;
  const QSize size(std::max<Integer>(0, w->bounds_.Width()), std::max<Integer>(0, w->bounds_.Height()));
  // A surface of the right size keeps its pixels, so moving or exposing a window causes no new
  // painting by the window itself.
  if (host->Surface.size() == size) return;
  host->Surface = QImage(size, QImage::Format_RGB32);
  host->Surface.fill(Qt::white);
  // The new image holds nothing of the old picture, so the frame, the whole client area and its
  // background are all due again.
  host->NcInvalid = true;
  host->Invalid = QRegion(0, 0, w->clientInWindow_.Width(), w->clientInWindow_.Height());
  host->EraseNeeded = true;
}

// Paints what is pending into the surface: the frame, then the background,
// then the client area.
void TWindowAccess::PaintPending(TWindow* w) {
  TWindow::Host* host = w->host_;
  host->RealInvalid = false;
  // A window without width or height has a null image. The pending areas stay recorded and are
  // painted once it has a size.
  if (host->Surface.isNull()) return;
  const TRect c = w->clientInWindow_;
  if (host->NcInvalid) {
    // Cleared before the message is sent, so that a frame invalidated again by the handler stays
    // pending instead of being wiped afterwards.
    host->NcInvalid = false;
    QRegion nc(0, 0, host->Surface.width(), host->Surface.height());
    // The frame is what remains of the surface without the client area. For a 100 x 80 window with
    // its client area at (4, 24) to (96, 76), WM_NCPAINT can draw only in the strips around it,
    // and the client picture stays untouched.
    nc -= ToQRect(c);
    if (!nc.isEmpty()) {
      auto dc = CreateImageDC(&host->Surface, QPoint(0, 0), &nc);
      w->Perform(WM_NCPAINT, reinterpret_cast<TWParam>(dc.get()), 0);
    }
  }
  if (!w->host_) return;
  QRegion update = host->Invalid.intersected(QRect(0, 0, c.Width(), c.Height()));
  // Emptied before the background and client messages go out: what their handlers invalidate
  // belongs to the next round, not to this one.
  host->Invalid = QRegion();
  if (update.isEmpty()) return;
  if (host->EraseNeeded) {
    host->EraseNeeded = false;
    // The DC has its origin at the client corner and is clipped to the update area, so handlers
    // draw in client coordinates. The message carries a bare pointer to it, valid only while the
    // handler runs.
    auto dc = CreateImageDC(&host->Surface, QPoint(c.Left, c.Top), &update);
    w->Perform(WM_ERASEBKGND, reinterpret_cast<TWParam>(dc.get()), 0);
  }
  if (!w->host_) return;
  // WM_PAINT receives the box around the update area in client coordinates. The box may cover more
  // than the area itself; the DC's clipping is what keeps drawing inside it.
  TRect box = FromQRect(update.boundingRect());
  auto dc = CreateImageDC(&host->Surface, QPoint(c.Left, c.Top), &update);
  w->Perform(WM_PAINT, reinterpret_cast<TWParam>(dc.get()), reinterpret_cast<TLParam>(&box));
}

void TWindowAccess::ApplyShown(TWindow* w) {
  THostWidget* widget = w->host_ ? w->host_->Widget.data() : nullptr;
  if (!widget) return;
  // visible_ stays true for a parked child, so SetParentWindow can show it through this same
  // method as soon as it has a real parent.
  const bool parked = w->host_->Params.Kind == wkChild && widget->parentWidget() == ParkingWidget();
  if (w->visible_ && widget->isWindow() && !widget->parentWidget()) FollowModalForm(widget);
  widget->setVisible(w->visible_ && !parked);
}

// A top-level window without owner shown while a form runs modally belongs
// to that form, as a window made during the modal run does: the window
// system holds back the input of every other top-level window, and a menu
// that holds the pointer grab would then take no click at all (nor let any
// other window have one).
void TWindowAccess::FollowModalForm(QWidget* widget) {
  QWidget* modal = QApplication::activeModalWidget();
  // A modal window must not become its own transient parent.
  if (modal == widget) modal = nullptr;
  const QWindow* now = widget->windowHandle();
  // With no modal form and no earlier tie there is nothing to set or undo, and no native window is
  // forced into being. A tie left from an earlier modal run goes on to be cleared below.
  if (!modal && !(now && now->transientParent())) return;
  widget->winId();  // the window system's window, to hang it on the form's
  if (QWindow* window = widget->windowHandle())
    window->setTransientParent(modal ? modal->window()->windowHandle() : nullptr);
}

void TWindowAccess::SyncFromWidget(TWindow* w) {
  THostWidget* widget = w->host_ ? w->host_->Widget.data() : nullptr;
  if (!widget) return;
  QRect g = widget->geometry();
  if (widget->isWindow()) {
    g.moveTopLeft(widget->pos());
  } else {
    // Undoes the offset that was added when the widget was placed: a widget at (14, 34) in a
    // parent whose client area starts at (4, 24) gives bounds at (10, 10).
    g.translate(-ParentClientOffset(w->host_->Params));
  }
  const TRect nb = FromQRect(g);
  // SetBounds stores bounds_ before it moves the widget, so the events caused by its own change
  // end here and the window does not hear of one move twice.
  if (nb == w->bounds_) return;
  const bool sized = nb.Width() != w->bounds_.Width() || nb.Height() != w->bounds_.Height();
  w->bounds_ = nb;
  // quietSize_ is normally off on this path, so RecalcNonClient itself sends WM_SIZE when the
  // client size changed, ahead of WM_WINDOWPOSCHANGED.
  if (sized) w->RecalcNonClient();
  TWindowPos pos{w->handle_, nb.Left, nb.Top, nb.Width(), nb.Height(), 0};
  w->Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<TLParam>(&pos));
}

TWindow::TWindow(TComponent* owner) : TComponent(owner), color_(clBtnFace) {}

// In a destructor virtual calls no longer reach derived classes, so a WM_DESTROY sent from here
// arrives only at this class's WndProc. Where Destroying() ran before, the handle is already gone
// and the call does nothing.
TWindow::~TWindow() {
  DestroyHandle();
  delete host_;
  host_ = nullptr;
}

void TWindow::Destroying() {
  TComponent::Destroying();
  DestroyHandle();
}

void TWindow::CreateParams(TCreateParams& params) { params.Kind = wkChild; }

// Returns the handle, creating the window on the first call. CreateParams may change the position,
// size and kind proposed from bounds_, and its answer is what counts. WM_CREATE goes out once the
// widget and client area exist, and the window is shown last.
TWndHandle TWindow::Handle() {
  if (handle_ != NoWindow) return handle_;
  TCreateParams p;
  p.X = bounds_.Left;
  p.Y = bounds_.Top;
  p.Width = bounds_.Width();
  p.Height = bounds_.Height();
  CreateParams(p);
  // Message-only windows skip this check: they have no widget, so they need neither the GUI system
  // nor its thread.
  if (p.Kind != wkMessageOnly) {
    EnsureGuiSystem();
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
      throw EWindowError("A window that can be shown is made only in the GUI thread");
  }
  EnsureThreadQueue();
  // Set before any message is sent, so a handler that calls Handle() during creation gets this
  // handle instead of starting a second creation.
  handle_ = RegisterOwnWindow(this);
  bounds_ = Bounds(p.X, p.Y, std::max<Integer>(0, p.Width), std::max<Integer>(0, p.Height));
  clientInWindow_ = Rect(0, 0, bounds_.Width(), bounds_.Height());
  if (p.Kind != wkMessageOnly) {
    // The host may exist already, from SetParentWindow or from an earlier handle that was
    // destroyed.
    if (!host_) host_ = new Host;
    host_->Params = p;
    QWidget* parent = nullptr;
    Qt::WindowFlags flags;
    if (p.Kind == wkPopup) {
      flags = PopupFlags(p);
      if (p.Managed) parent = OwnerWidget(p);
    } else {
      parent = ChildParentWidget(p);
    }
    auto* widget = new THostWidget(this, parent, flags);
    if (p.Kind == wkPopup && p.NoActivate) widget->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!p.Caption.empty()) widget->setWindowTitle(QString::fromStdString(p.Caption));
    host_->Widget = widget;
    SetHostWidget(handle_, widget);
    widget->setGeometry(QRect(QPoint(p.X, p.Y) + ParentClientOffset(p), QSize(bounds_.Width(), bounds_.Height())));
    widget->setEnabled(enabled_);
    // Child windows start without accepting the focus whatever NoActivate says; SetAcceptsFocus
    // can change that later.
    acceptsFocus_ = !p.NoActivate && p.Kind != wkChild;
  }
  // Keeps RecalcNonClient from sending WM_SIZE here, which would otherwise reach the window before
  // WM_CREATE.
  quietSize_ = true;
  RecalcNonClient();
  quietSize_ = false;
  Perform(WM_CREATE);
  CreateWnd();
  if (p.Visible || (visible_ && p.Kind != wkMessageOnly)) {
    // SetVisible(true) on a window without handle sets visible_ and then calls Handle(). Without
    // this reset the inner SetVisible would take the window for shown already and return at once.
    visible_ = false;
    SetVisible(true);
  }
  return handle_;
}

void TWindow::DestroyHandle() {
  // Makes a repeated call harmless, as when Destroying() and then the destructor both come here.
  // The order below matters: DestroyWnd and WM_DESTROY still find a valid handle and widget, then
  // the children go, then the handle, and the widget last.
  if (handle_ == NoWindow) return;
  DestroyWnd();
  Perform(WM_DESTROY);
  const TWndHandle h = handle_;
  if (host_ && host_->Widget) {
    // Child windows go first; foreign controls placed in this window leave it.
    const auto children = host_->Widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : children) {
      if (auto* ch = dynamic_cast<THostWidget*>(c)) {
        // The child's own DestroyHandle detaches and removes its widget. Managed popups owned by
        // this top-level window are direct children in Qt's sense too, so they end here as well.
        if (ch->Window()) ch->Window()->DestroyHandle();
      } else {
        c->hide();
        // Taken out of the parent, or Qt would delete the control's widget together with this one.
        c->setParent(nullptr);
      }
    }
  }
  UnregisterHandle(h);
  handle_ = NoWindow;
  if (host_) {
    THostWidget* widget = host_->Widget.data();
    if (widget && widget->Window() == nullptr) widget = nullptr;  // it is being deleted already
    if (widget) {
      // Cuts the link back to the window, so that the widget's destructor does not call
      // DestroyHandle again.
      widget->Detach();
      widget->hide();
      if (widget->Busy > 0)
        widget->deleteLater();
      else
        delete widget;
    }
    // Needed where the deletion was put off: the QPointer would still point to the old widget
    // until the event loop removes it.
    host_->Widget = nullptr;
    host_->Surface = QImage();
  }
  visible_ = false;
}

void TWindow::WndProc(TMessage& message) { DefaultHandler(message); }

void TWindow::DefaultHandler(TMessage& m) {
  m.Result = 0;
  switch (m.Msg) {
    case WM_NCHITTEST: {
      const TPoint p = PointFromLParam(m.LParam);
      const TRect r = wm::GetWindowRect(handle_);
      // The whole window rectangle counts as client area here, frame included; a window with parts
      // of its own in the frame has to answer this message itself.
      m.Result = PtInRect(r, p) ? HTCLIENT : HTNOWHERE;
      break;
    }
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<TDC*>(m.WParam)) {
        dc->FillRect(ClientRect(), color_);
        m.Result = 1;
      }
      break;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (auto* dc = reinterpret_cast<TDC*>(m.WParam)) Paint(*dc);
      break;
    case WM_PRINT: {
      auto* dc = reinterpret_cast<TDC*>(m.WParam);
      if (!dc) break;
      const TLParam flags = m.LParam;
      if ((flags & PRF_CHECKVISIBLE) && !Visible()) break;
      if (flags & PRF_NONCLIENT) {
        // Saving and restoring around each part keeps the origin and clipping set for one from
        // leaking into the next.
        const Integer level = dc->SaveDC();
        Perform(WM_NCPAINT, m.WParam, 0);
        dc->RestoreDC(level);
      }
      const TRect c = clientInWindow_;
      if (flags & PRF_CLIENT) {
        const Integer level = dc->SaveDC();
        // With the frame printed too, the client area moves to its place inside it, for example by
        // (4, 24). Without the frame it starts at the DC's own origin.
        if (flags & PRF_NONCLIENT) dc->OffsetViewportOrg(c.Left, c.Top);
        dc->IntersectClipRect(ClientRect());
        if (flags & PRF_ERASEBKGND) Perform(WM_ERASEBKGND, m.WParam, 0);
        Perform(WM_PRINTCLIENT, m.WParam, flags);
        dc->RestoreDC(level);
      }
      if ((flags & PRF_CHILDREN) && handle_ != NoWindow) {
        const auto kids = wm::ChildWindows(handle_);
        // ChildWindows lists the topmost child first, so walking it backwards paints the lowest
        // first and lets upper ones cover it.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
          TWindow* child = FromHandle(*it);
          // Children that are plain Qt widgets have no TWindow to send WM_PRINT to and are left
          // out of the print.
          if (!child) continue;
          const Integer level = dc->SaveDC();
          const TRect b = child->BoundsRect();
          dc->OffsetViewportOrg(((flags & PRF_NONCLIENT) ? c.Left : 0) + b.Left,
                                ((flags & PRF_NONCLIENT) ? c.Top : 0) + b.Top);
          dc->IntersectClipRect(Rect(0, 0, b.Width(), b.Height()));
          child->Perform(WM_PRINT, m.WParam, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
          dc->RestoreDC(level);
        }
      }
      m.Result = 1;
      break;
    }
    case WM_MOUSEACTIVATE:
      m.Result = (host_ && host_->Params.NoActivate) ? MA_NOACTIVATE : MA_ACTIVATE;
      break;
    case WM_RBUTTONUP:
      // A right click asks for the context menu, at the screen point.
      if (handle_ != NoWindow) {
        const TPoint screen = ClientToScreen(PointFromLParam(m.LParam));
        wm::Send(handle_, WM_CONTEXTMENU, handle_, MakeLParam(screen.X, screen.Y));
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
      // The menu key and Shift+F10 ask for the context menu from the keyboard.
      if (handle_ != NoWindow &&
          wm::internal::IsContextMenuKey(m.Msg, static_cast<Word>(m.WParam), wm::GetMessageShift()))
        wm::Send(handle_, WM_CONTEXTMENU, handle_, MakeLParam(-1, -1));
      break;
    case WM_CONTEXTMENU:
      // Unanswered, the request goes to the parent window, or to the control
      // the window lies in (and its parents).
      if (host_ && host_->Params.Kind == wkChild) {
        // The parent's own default handling may pass the request on in the same way, so it climbs
        // until some window answers or one that is not a child ends the chain.
        const TCreateParams& p = host_->Params;
        const TPoint screen = PointFromLParam(m.LParam);
        if (p.ParentWindow != NoWindow)
          m.Result = wm::Send(p.ParentWindow, WM_CONTEXTMENU, m.WParam, m.LParam);
        else if (p.ParentControl)
          m.Result = TControlImpl::OfferContextPopup(p.ParentControl, screen, screen.X == -1 && screen.Y == -1) ? 1 : 0;
      }
      break;
    default:
      break;
  }
}

TLResult TWindow::Perform(Cardinal msg, TWParam wParam, TLParam lParam) {
  TMessage m{msg, wParam, lParam, 0};
  // Calls WndProc directly, not through a queue. The notification needs a handle, so messages
  // performed without one go unannounced.
  if (handle_ != NoWindow) NotifyWndProcCall(handle_, msg, wParam, lParam, true);
  WndProc(m);
  // The result comes from the local message, so reading it touches nothing of the window even if
  // the handler destroyed it.
  return m.Result;
}

void TWindow::Paint(TDC&) {}

TRect TWindow::BoundsRect() const { return bounds_; }

void TWindow::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  const TRect nb = Bounds(left, top, std::max<Integer>(0, width), std::max<Integer>(0, height));
  if (nb == bounds_) return;
  const bool sized = nb.Width() != bounds_.Width() || nb.Height() != bounds_.Height();
  // Has to come before setGeometry: the widget may send its move and resize events at once, and
  // SyncFromWidget must find the new bounds there already.
  bounds_ = nb;
  if (handle_ == NoWindow) return;
  if (host_ && host_->Widget) {
    host_->Widget->setGeometry(
        QRect(QPoint(nb.Left, nb.Top) + ParentClientOffset(host_->Params), QSize(nb.Width(), nb.Height())));
  }
  if (sized) {
    // WM_SIZE is held back here and sent once at the end, after WM_WINDOWPOSCHANGED, when both the
    // bounds and the client area are up to date.
    quietSize_ = true;
    RecalcNonClient();
    quietSize_ = false;
  }
  TWindowPos pos{handle_, nb.Left, nb.Top, nb.Width(), nb.Height(), 0};
  Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<TLParam>(&pos));
  if (sized) Perform(WM_SIZE, 0, MakeLParam(ClientRect().Right, ClientRect().Bottom));
}

TRect TWindow::ClientRect() const { return Rect(0, 0, clientInWindow_.Width(), clientInWindow_.Height()); }

TPoint TWindow::ClientToScreen(TPoint p) const {
  const TPoint o = ClientToScreen0();
  return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TWindow::ScreenToClient(TPoint p) const {
  const TPoint o = ClientToScreen0();
  return TPoint{p.X - o.X, p.Y - o.Y};
}

TPoint TWindow::ClientToScreen0() const {
  if (host_ && host_->Widget) {
    const QPoint g = host_->Widget->mapToGlobal(QPoint(clientInWindow_.Left, clientInWindow_.Top));
    return TPoint{g.x(), g.y()};
  }
  // Without a widget the bounds are taken as screen coordinates: bounds at (100, 50) with the
  // client area at (4, 24) put the client origin at (104, 74).
  return TPoint{bounds_.Left + clientInWindow_.Left, bounds_.Top + clientInWindow_.Top};
}

void TWindow::RecalcNonClient() {
  // The handler of WM_NCCALCSIZE shrinks this rectangle in place; left alone, the client area is
  // the whole window. Bounds (100, 50) to (300, 200) shrunk to (104, 74) to (296, 196) give a
  // client area of (4, 24) to (196, 146) once made relative to the window.
  TNCCalcSizeParams p{bounds_};
  if (handle_ != NoWindow) Perform(WM_NCCALCSIZE, 0, reinterpret_cast<TLParam>(&p));
  TRect c = p.Rect;
  OffsetRect(c, -bounds_.Left, -bounds_.Top);
  // A frame larger than the window would turn the rectangle inside out; it becomes empty instead.
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  const bool moved = c.Left != clientInWindow_.Left || c.Top != clientInWindow_.Top;
  const bool resized = c.Width() != clientInWindow_.Width() || c.Height() != clientInWindow_.Height();
  const QPoint shift(c.Left - clientInWindow_.Left, c.Top - clientInWindow_.Top);
  // Stored before the children move: their move events subtract this offset in SyncFromWidget, and
  // with the old one each child would seem to have changed its bounds.
  clientInWindow_ = c;
  if (host_) {
    host_->NcInvalid = true;
    host_->Invalid = QRegion(0, 0, c.Width(), c.Height());
    host_->EraseNeeded = true;
    if (moved && host_->Widget) {
      // Children sit in the client area: move them with it.
      for (QWidget* ch : host_->Widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* hw = dynamic_cast<THostWidget*>(ch)) {
          if (!hw->Window()) continue;
          const TRect b = hw->Window()->BoundsRect();
          // Own windows are placed afresh from their bounds, which count from the client area and
          // so do not change. Ordinary controls have no such record here and are shifted by the
          // difference instead.
          hw->setGeometry(QRect(QPoint(b.Left + c.Left, b.Top + c.Top), QSize(b.Width(), b.Height())));
        } else if (!ch->isWindow()) {
          ch->move(ch->pos() + shift);  // an ordinary control placed in the client area
        }
      }
    }
    if (host_->Widget) host_->Widget->update();
  }
  if (resized && !quietSize_ && handle_ != NoWindow) Perform(WM_SIZE, 0, MakeLParam(c.Width(), c.Height()));
}

void TWindow::SetParentWindow(TWndHandle parentWindow, TWinControl* parentControl) {
  // With neither host nor handle the window is simply not created yet, so a host is made to keep
  // the parent in.
  if (!host_) {
    if (handle_ != NoWindow) return;  // message-only windows have no parent
    host_ = new Host;
  }
  TCreateParams& p = host_->Params;
  p.ParentWindow = parentWindow;
  p.ParentControl = parentControl;
  THostWidget* widget = host_->Widget;
  if (!widget || handle_ == NoWindow) return;
  // Qt's setParent hides the widget and makes its native window again: the
  // geometry, the visibility and a pointer grab are put back here.
  const TRect b = bounds_;
  if (p.Kind == wkPopup) {
    if (p.Managed) {
      QWidget* owner = OwnerWidget(p);
      // The flags are passed again because setParent without them drops the window type and would
      // turn the popup into a child inside its owner.
      if (widget->parentWidget() != owner) widget->setParent(owner, PopupFlags(p));
      // Uses the copy of the bounds taken before setParent, since events sent during the change
      // may have altered bounds_. A popup that is not managed keeps its widget as it is; only its
      // recorded owner changes.
      widget->setGeometry(QRect(QPoint(b.Left, b.Top), QSize(b.Width(), b.Height())));
    }
  } else {
    QWidget* target = ChildParentWidget(p);
    if (widget->parentWidget() != target) widget->setParent(target);
    widget->setGeometry(QRect(QPoint(b.Left, b.Top) + ParentClientOffset(p), QSize(b.Width(), b.Height())));
  }
  RecalcNonClient();
  TWindowAccess::ApplyShown(this);
  if (visible_ && widget->isWindow()) {
    widget->raise();
    RaiseTopLevel(handle_);
  }
  RenewGrab(widget);
  UpdateGrab();
}

void TWindow::SetVisible(bool v) {
  // A window marked visible but without a handle goes on, so that asking again still creates it.
  // Hiding one that is hidden already does nothing.
  if (v == visible_ && (handle_ != NoWindow || !v)) return;
  visible_ = v;
  if (handle_ == NoWindow) {
    if (v) Handle();
    return;
  }
  if (!host_ || !host_->Widget) {
    visible_ = false;  // message-only windows are never shown
    return;
  }
  THostWidget* widget = host_->Widget;
  if (v) {
    TWindowAccess::ApplyShown(this);
    // Only top-level windows that really came up enter the top-level order; a child or a parked
    // window does not.
    if (widget->isWindow() && widget->isVisible()) {
      widget->raise();
      RaiseTopLevel(handle_);
      UpdateGrab();
    }
  } else {
    widget->setVisible(false);
    WindowGone(handle_, false);
    RemoveTopLevel(handle_);
  }
  Perform(WM_SHOWWINDOW, v ? 1 : 0, 0);
}

void TWindow::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  if (host_ && host_->Widget) host_->Widget->setEnabled(v);
  if (handle_ != NoWindow) Perform(WM_ENABLE, v ? 1 : 0, 0);
}

void TWindow::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Invalidate();
}

void TWindow::SetAcceptsFocus(bool v) {
  if (v == acceptsFocus_) return;
  acceptsFocus_ = v;
  if (!host_ || !host_->Widget) return;
  // A window that stops accepting the focus must not go on holding it.
  if (!v && host_->Widget->hasFocus()) host_->Widget->clearFocus();
}

void TWindow::Invalidate(const TRect* rect, bool erase) {
  if (!host_ || handle_ == NoWindow) return;
  const QRect all(0, 0, clientInWindow_.Width(), clientInWindow_.Height());
  // The rectangle is in client coordinates and is cut to the client area; null means all of it. An
  // area wholly outside leaves no trace, not even the erase request.
  const QRect r = rect ? ToQRect(*rect).intersected(all) : all;
  if (r.isEmpty()) return;
  host_->Invalid += r;
  // An erase request stays until the next painting, even if later calls ask for none. It then
  // covers the whole update area, not just the part it came with.
  host_->EraseNeeded = host_->EraseNeeded || erase;
  // Marks a change of content as opposed to a mere expose; this is what lets painting go on
  // beneath an overlay.
  host_->RealInvalid = true;
  if (host_->Widget) host_->Widget->update(r.translated(clientInWindow_.Left, clientInWindow_.Top));
}

void TWindow::Validate(const TRect* rect) {
  if (!host_) return;
  if (rect)
    host_->Invalid -= ToQRect(*rect);
  else
    host_->Invalid = QRegion();
  if (host_->Invalid.isEmpty()) {
    host_->EraseNeeded = false;
    // A pending frame still needs its painting, so the mark stays while NcInvalid is set.
    if (!host_->NcInvalid) host_->RealInvalid = false;
  }
}

void TWindow::Update() {
  if (!host_ || !host_->Widget || handle_ == NoWindow) return;
  // Comes before the test for pending work, because a surface of a new size makes everything
  // pending.
  TWindowAccess::EnsureSurface(this);
  if (host_->Invalid.isEmpty() && !host_->NcInvalid) return;
  if (host_->OverlaySet && !host_->RealInvalid) return;  // the overlay shows; exposes paint nothing
  TWindowAccess::PaintPending(this);
  // The painting above went only into the surface; this schedules copying it to the screen.
  if (host_ && host_->Widget) host_->Widget->update();
}

void TWindow::Repaint() {
  if (!host_) return;
  // Set before Invalidate, which returns early for an empty client area; Update then still has the
  // frame to paint.
  host_->NcInvalid = true;
  Invalidate(nullptr, true);
  Update();
}

void TWindow::SetWindowRegion(const TRegion* region) {
  if (!host_) return;
  host_->HasRegion = region != nullptr;
  // A copy is kept beside the widget's mask, because WindowBeneath tests the stored region when it
  // looks for the window under a point.
  host_->Region = region ? *region : TRegion();
  if (!host_->Widget) return;
  if (region) {
    QRegion q = ToQRegion(*region);
    // An empty shape shows nothing; Qt treats an empty mask as no mask.
    if (q.isEmpty()) q = QRegion(-1, -1, 1, 1);
    host_->Widget->setMask(q);
  } else {
    host_->Widget->clearMask();
  }
}

void TWindow::SetOverlay(const TWindowOverlay* overlay) {
  if (!host_) return;
  // When an overlay begins, painting still pending must not run beneath it. The pending area
  // itself is kept and is painted after the overlay goes or after the next Invalidate.
  if (overlay && !host_->OverlaySet) host_->RealInvalid = false;
  host_->OverlaySet = overlay != nullptr;
  hasOverlay_ = host_->OverlaySet;
  host_->Overlay = overlay ? *overlay : TWindowOverlay{};
  THostWidget* widget = host_->Widget;
  if (!widget) return;
  if (widget->isWindow()) {
    const bool alpha = overlay && overlay->Alpha < 255 && SystemSettings().LayeredWindows;
    // Alpha runs from 0 to 255 and Qt's opacity from 0 to 1, so 51 gives 0.2; negative values
    // count as 0. Removing the overlay makes the window fully opaque again.
    widget->setWindowOpacity(alpha ? std::max<Integer>(0, overlay->Alpha) / 255.0 : 1.0);
  }
  // Drawn at once so that each step of an animation shows even while the event loop is not
  // running.
  if (widget->isVisible() && !host_->InPaint)
    widget->repaint();
  else
    widget->update();
}

TWindow* TWindow::FromHandle(TWndHandle h) {
  THandleInfo info;
  // Null both for unknown handles and for handles that stand for plain Qt widgets.
  return LookupHandle(h, info) ? info.Window : nullptr;
}

// ---- TMessageWindow ----

TMessageWindow::TMessageWindow(TComponent* owner) : TWindow(owner) {}

void TMessageWindow::CreateParams(TCreateParams& params) { params.Kind = wkMessageOnly; }

void TMessageWindow::WndProc(TMessage& message) {
  bool handled = false;
  if (OnMessage) OnMessage(message, handled);
  // DefaultHandler begins by zeroing Result, so an answer written by OnMessage lasts only if it
  // also sets handled.
  if (!handled) DefaultHandler(message);
}

// ---- operations on handles ----
namespace wm::internal {

namespace {

bool Passed(const QWidget* w, const std::vector<QWidget*>& passed) {
  return std::find(passed.begin(), passed.end(), w) != passed.end();
}

// The deepest visible child of w under the screen point, passing over the
// widgets given (w itself when none is).
QWidget* DeepestChildAt(QWidget* w, const QPoint& global, const std::vector<QWidget*>& passed) {
  // Qt's childAt cannot leave out chosen widgets, hence this walk from the topmost child down. A
  // passed widget is skipped with all its children, and what lies below it gets its turn.
  const QObjectList& kids = w->children();  // bottom first
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* c = qobject_cast<QWidget*>(*it);
    if (!c || c->isWindow() || !c->isVisible() || c->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
    if (Passed(c, passed)) continue;
    const QPoint p = c->mapFromGlobal(global);
    // A point inside the rectangle but outside the widget's mask falls through to the widget
    // below.
    if (!c->rect().contains(p) || (!c->mask().isEmpty() && !c->mask().contains(p))) continue;
    return DeepestChildAt(c, global, passed);
  }
  return w;
}

}  // namespace

TWndHandle WindowBeneath(TPoint pt, const std::vector<TWndHandle>& passedOver, bool includeDisabled) {
  const QPoint qp(pt.X, pt.Y);
  std::vector<QWidget*> passed;
  for (TWndHandle h : passedOver)
    if (QWidget* w = WidgetOfHandle(h)) passed.push_back(w);
  QWidget* top = nullptr;
  // Own windows are searched first and the first hit wins, so the order of TopLevelOrder decides
  // between overlapping ones.
  for (TWndHandle h : TopLevelOrder()) {
    TWindow* w = TWindow::FromHandle(h);
    if (!w || !w->HostData() || !w->HostData()->Widget) continue;
    QWidget* widget = w->HostData()->Widget;
    if (!widget->isVisible() || !widget->geometry().contains(qp) || Passed(widget, passed)) continue;
    // The region counts from the window's corner, so the screen point is made relative: point
    // (110, 60) over a window at (100, 50) is tested as (10, 10).
    if (w->HostData()->HasRegion && !w->HostData()->Region.Contains(TPoint{pt.X - widget->x(), pt.Y - widget->y()}))
      continue;
    top = widget;
    break;
  }
  if (!top) {
    // The active form goes before other forms because Qt lists its top-level widgets in no
    // stacking order, and the active one is most likely on top.
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active->frameGeometry().contains(qp) && !dynamic_cast<THostWidget*>(active) &&
        !Passed(active, passed))
      top = active;
  }
  if (!top) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || !w->frameGeometry().contains(qp) || Passed(w, passed)) continue;
      if (auto* hw = dynamic_cast<THostWidget*>(w); hw && !hw->Window()) continue;
      if (dynamic_cast<THostWidget*>(w)) continue;  // own popups were looked at above
      if (IsDesktopOverlay(w)) continue;             // drag outlines are no window
      top = w;
      break;
    }
  }
  if (!top) return NoWindow;
  QWidget* deepest = passed.empty() ? top->childAt(top->mapFromGlobal(qp)) : DeepestChildAt(top, qp, passed);
  if (!deepest) deepest = top;
  if (!includeDisabled)
    while (deepest && !deepest->isEnabled()) deepest = deepest->parentWidget();
  return HandleOfWidget(deepest);
}

}  // namespace wm::internal

namespace wm {

void EmbedControl(TWinControl* control, TWndHandle parent, const TRect& bounds) {
  TWindow* w = TWindow::FromHandle(parent);
  if (!control || !control->Impl() || !w || !w->HostData() || !w->HostData()->Widget) return;
  QWidget* cw = control->Impl()->Widget();
  if (!cw) return;
  const TRect c = w->ClientRectInWindow();
  // setParent hides the widget, so it has to be shown again below. The bounds given count from the
  // client area and get its offset added.
  cw->setParent(w->HostData()->Widget);
  control->SetBounds(bounds.Left + c.Left, bounds.Top + c.Top, bounds.Width(), bounds.Height());
  cw->setGeometry(bounds.Left + c.Left, bounds.Top + c.Top, bounds.Width(), bounds.Height());
  control->Show();
  cw->show();
  HandleOfWidget(cw);
}

TWndHandle GetParent(TWndHandle h) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return NoWindow;
  if (info.Window) {
    TWindow::Host* host = info.Window->HostData();
    if (!host) return NoWindow;
    // For a popup this is its owner, which is not necessarily the parent of its widget in Qt; the
    // answer therefore comes from the window's parameters.
    if (host->Params.ParentWindow != NoWindow) return host->Params.ParentWindow;
    if (host->Params.Kind == wkChild && host->Params.ParentControl) return HandleOfControl(host->Params.ParentControl);
    return NoWindow;
  }
  if (!info.Widget || info.Widget->isWindow()) return NoWindow;
  return HandleOfWidget(info.Widget->parentWidget());
}

bool IsChild(TWndHandle parent, TWndHandle child) {
  QWidget* p = WidgetOfHandle(parent);
  QWidget* c = WidgetOfHandle(child);
  if (!p || !c || p == c) return false;
  // Holds at any depth but only within one top-level window: an owned popup is not a child of its
  // owner.
  return p->isAncestorOf(c);
}

std::vector<TWndHandle> ChildWindows(TWndHandle h) {
  std::vector<TWndHandle> out;
  QWidget* w = WidgetOfHandle(h);
  if (!w) return out;
  const auto kids = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Qt lists children from the bottom up; reading backwards gives the topmost first, the order
  // that WM_PRINT relies on. Hidden children and windows of their own are left out.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    QWidget* c = *it;
    if (c->isWindow() || !c->isVisible()) continue;
    if (auto* hw = dynamic_cast<THostWidget*>(c); hw && !hw->Window()) continue;
    out.push_back(HandleOfWidget(c));
  }
  return out;
}

std::vector<TWndHandle> OwnedWindows(TWndHandle h) {
  std::vector<TWndHandle> out;
  for (TWndHandle t : TopLevelOrder()) {
    TWindow* w = TWindow::FromHandle(t);
    if (w && w->Visible() && w->HostData() && w->HostData()->Params.ParentWindow == h) out.push_back(t);
  }
  return out;
}

bool IsWindowVisible(TWndHandle h) {
  QWidget* w = WidgetOfHandle(h);
  return w && w->isVisible();
}

bool IsWindowEnabled(TWndHandle h) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return false;
  // The widget is asked first because it also counts as disabled when a parent is; the window's
  // own flag serves only where there is no widget.
  if (info.Widget) return info.Widget->isEnabled();
  return info.Window && info.Window->Enabled();
}

TRect GetWindowRect(TWndHandle h) {
  QWidget* w = WidgetOfHandle(h);
  if (!w) return TRect{};
  if (w->isWindow()) return FromQRect(w->frameGeometry());  // a form's frame belongs to it
  const QPoint tl = w->mapToGlobal(QPoint(0, 0));
  return Bounds(tl.x(), tl.y(), w->width(), w->height());
}

TRect GetClientRect(TWndHandle h) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return TRect{};
  if (info.Window) return info.Window->ClientRect();
  return info.Widget ? Rect(0, 0, info.Widget->width(), info.Widget->height()) : TRect{};
}

TPoint ClientToScreen(TWndHandle h, TPoint p) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return p;
  if (info.Window) return info.Window->ClientToScreen(p);
  if (!info.Widget) return p;
  const QPoint g = info.Widget->mapToGlobal(QPoint(p.X, p.Y));
  return TPoint{g.x(), g.y()};
}

TPoint ScreenToClient(TWndHandle h, TPoint p) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return p;
  if (info.Window) return info.Window->ScreenToClient(p);
  if (!info.Widget) return p;
  const QPoint l = info.Widget->mapFromGlobal(QPoint(p.X, p.Y));
  return TPoint{l.x(), l.y()};
}

void SetWindowPos(TWndHandle h, TWndHandle insertAfter, Integer x, Integer y, Integer cx, Integer cy,
                  Cardinal flags) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return;
  if (info.Window) {
    TWindow* w = info.Window;
    const TRect b = w->BoundsRect();
    const Integer nx = (flags & SWP_NOMOVE) ? b.Left : x;
    const Integer ny = (flags & SWP_NOMOVE) ? b.Top : y;
    const Integer nw = (flags & SWP_NOSIZE) ? b.Width() : cx;
    const Integer nh = (flags & SWP_NOSIZE) ? b.Height() : cy;
    // Placed before it is shown further down, so the window comes up in its final position and not
    // at the old one first.
    w->SetBounds(nx, ny, nw, nh);
    if (flags & SWP_FRAMECHANGED) w->RecalcNonClient();
    if (!(flags & SWP_NOZORDER) && w->HostData() && w->HostData()->Widget) {
      QWidget* widget = w->HostData()->Widget;
      if (insertAfter == HWND_TOPMOST) w->HostData()->Params.Topmost = true;
      if (insertAfter == HWND_NOTOPMOST) w->HostData()->Params.Topmost = false;
      // Only HWND_BOTTOM lowers the window; any other value, a sibling's handle included, brings
      // it to the top.
      if (insertAfter == HWND_BOTTOM) {
        widget->lower();
      } else {
        widget->raise();
        if (widget->isWindow() && widget->isVisible()) RaiseTopLevel(h);
      }
    }
    if (flags & SWP_SHOWWINDOW) w->SetVisible(true);
    // Hiding is handled last, so with both flags given the window ends hidden.
    if (flags & SWP_HIDEWINDOW) w->SetVisible(false);
    return;
  }
  if (QWidget* widget = info.Widget) {
    const QRect g = widget->geometry();
    QPoint pos = (flags & SWP_NOMOVE) ? g.topLeft() : QPoint(x, y);
    QSize size = (flags & SWP_NOSIZE) ? g.size() : QSize(cx, cy);
    // For plain widgets only position, size and visibility are applied; insertAfter and the frame
    // flag have no effect on them.
    widget->setGeometry(QRect(pos, size));
    if (flags & SWP_SHOWWINDOW) widget->show();
    if (flags & SWP_HIDEWINDOW) widget->hide();
  }
}

TWndHandle WindowFromPoint(TPoint pt, bool includeDisabled) { return WindowBeneath(pt, {}, includeDisabled); }

void InvalidateRect(TWndHandle h, const TRect* rect, bool erase) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return;
  if (info.Window)
    info.Window->Invalidate(rect, erase);
  else if (info.Widget)
    rect ? info.Widget->update(QRect(rect->Left, rect->Top, rect->Width(), rect->Height())) : info.Widget->update();
}

void ValidateRect(TWndHandle h, const TRect* rect) {
  if (TWindow* w = TWindow::FromHandle(h)) w->Validate(rect);
}

void UpdateWindow(TWndHandle h) {
  THandleInfo info;
  if (!LookupHandle(h, info)) return;
  if (info.Window)
    info.Window->Update();
  else if (info.Widget)
    info.Widget->repaint();
}

void FlushPaints() {
  if (!QCoreApplication::instance()) return;
  // Windows may go while others paint: look each one up again.
  std::vector<TWndHandle> handles;
  for (TWindow* w : OwnWindowsOfThread())
    if (w->HandleAllocated() && w->Visible()) handles.push_back(w->Handle());
  for (TWndHandle h : handles) {
    if (TWindow* w = TWindow::FromHandle(h)) {
      w->Update();
      // Update only schedules the copy to the screen; this makes it happen before the function
      // returns.
      if (w->HostData() && w->HostData()->Widget) w->HostData()->Widget->repaint();
    }
  }
}

std::unique_ptr<TDC> GetDC(TWndHandle h) {
  TWindow* w = TWindow::FromHandle(h);
  if (!w || !w->HostData() || !w->HostData()->Widget) return nullptr;
  TWindowAccess::EnsureSurface(w);
  const TRect c = w->ClientRectInWindow();
  const QRegion clip(0, 0, c.Width(), c.Height());
  // Drawing goes into the surface, not onto the screen. This schedules the copy, which runs from
  // the event loop after the caller has drawn.
  w->HostData()->Widget->update();
  return CreateImageDC(&w->HostData()->Surface, QPoint(c.Left, c.Top), &clip);
}

std::unique_ptr<TDC> GetWindowDC(TWndHandle h) {
  TWindow* w = TWindow::FromHandle(h);
  if (!w || !w->HostData() || !w->HostData()->Widget) return nullptr;
  TWindowAccess::EnsureSurface(w);
  w->HostData()->Widget->update();
  // Covers the frame as well: the origin is the window's corner and no clipping is set, unlike
  // GetDC.
  return CreateImageDC(&w->HostData()->Surface, QPoint(0, 0), nullptr);
}

TWndHandle GetActiveWindow() {
  if (!QCoreApplication::instance()) return NoWindow;
  return HandleOfWidget(QApplication::activeWindow());
}

TWndHandle GetFocus() {
  if (!QCoreApplication::instance()) return NoWindow;
  return HandleOfWidget(QApplication::focusWidget());
}

TWndHandle SetFocus(TWndHandle h) {
  const TWndHandle old = GetFocus();
  THandleInfo info;
  if (!LookupHandle(h, info) || !info.Widget) return old;
  if (info.Window) {
    if (!info.Window->AcceptsFocus()) return old;
    // Host widgets start with Qt::NoFocus; from here on clicks and Tab can bring the focus to this
    // one as well.
    info.Widget->setFocusPolicy(Qt::StrongFocus);
  }
  if (QWidget* top = info.Widget->window(); top && top->isVisible() && !top->isActiveWindow()) {
    top->activateWindow();
    QApplication::setActiveWindow(top);  // at once, not when the window system answers
  }
  info.Widget->setFocus(Qt::OtherFocusReason);
  return old;
}

bool ThreadHasActiveWindow() { return QCoreApplication::instance() && QApplication::activeWindow() != nullptr; }

}  // namespace wm
