/*
 * Builds scroll boxes, forms, the application object and the screen object on Qt widgets, and runs
 * the program's event loops. Each control keeps its own bounds and pushes them to its widget;
 * event filters carry what the window system does back to the control. A form's size is its client
 * area plus a nominal frame taken from its border style, so sizes are converted both ways
 * throughout. Forms register with the screen object when constructed and sign off when destroyed,
 * and losing the main form ends the application's loop. Handlers called from Qt events go through
 * RunHandler, while those called from program code let exceptions pass to the caller.
 */
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtti/Filer.h"
#include "platform/core/FormatSettings.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/core/Messages.h"
#include "platform/core/Threads.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"

namespace {

// Forwards the window-system events of a top-level form to the form.
class FormWindowFilter : public QObject {
 public:
  explicit FormWindowFilter(TCustomForm* form) : form_(form) {}
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Close:
        // Qt must not close the window itself: the event is refused and consumed, and the form
        // then decides through its own close handlers whether to hide, minimize, free or stay.
        e->ignore();
        RunHandler([this] { form_->CloseFromWindow(); });
        return true;
      case QEvent::WindowActivate:
        RunHandler([this] { form_->WindowActivated(true); });
        return false;
      case QEvent::WindowDeactivate:
        RunHandler([this] { form_->WindowActivated(false); });
        return false;
      case QEvent::Show:
        RunHandler([this] { form_->WindowShown(); });
        return false;
      case QEvent::Hide:
        RunHandler([this] { form_->WindowHidden(); });
        return false;
      default:
        return false;
    }
  }

 private:
  TCustomForm* form_;
};

// Keeps a scroll box's surface as large as its children need whenever a
// child widget on it moves or changes size (children are read with default
// bounds first and get their own later), and its aligned children fitted to
// the visible part when that changes (a scroll bar coming or going).
class ScrollSurfaceFilter : public QObject {
 public:
  ScrollSurfaceFilter(TScrollBox* box, QWidget* surface, QWidget* viewport)
      : QObject(surface), box_(box), surface_(surface), viewport_(viewport) {
    surface->installEventFilter(this);
    viewport->installEventFilter(this);
  }
  // Three kinds of object arrive here: the viewport, the surface, and, in the last branch, the
  // child widgets that the surface branch has hooked up.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == viewport_) {
      if (e->type() == QEvent::Resize) {
        // Aligning comes first because the scroll range is worked out from the bounds that
        // aligning gives the children.
        box_->AlignControls();
        box_->UpdateScrollRange();
      }
    } else if (watched == surface_) {
      if (e->type() == QEvent::ChildAdded) {
        // A child that is no widget has no geometry to follow, so the cast leaves it out.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) w->installEventFilter(this);
      } else if (e->type() == QEvent::ChildRemoved) {
        static_cast<QChildEvent*>(e)->child()->removeEventFilter(this);
      }
    } else if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
      // This resizes the surface, whose own resize event lands in the branch above and is ignored
      // there, so the update does not trigger itself again.
      box_->UpdateScrollRange();
    }
    return false;
  }

 private:
  TScrollBox* box_;
  QWidget* surface_;
  QWidget* viewport_;
};

// The frame a border style puts around the client area: (side, caption).
struct FrameSize {
  Integer Side;
  Integer Caption;
};

// These are fixed nominal sizes, not measured from the window system. The side counts twice in
// each direction and the caption once in height: bsSizeable adds 2 * 4 = 8 to the width and 2 * 4
// + 19 = 27 to the height.
FrameSize FrameOf(TFormBorderStyle s) {
  switch (s) {
    case bsNone: return {0, 0};
    case bsSingle: case bsDialog: return {3, 19};
    case bsToolWindow: return {3, 15};
    case bsSizeToolWin: return {4, 15};
    case bsSizeable: default: return {4, 19};
  }
}

}  // namespace

// ---- TScrollBox -----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TScrollingWinControl, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TScrollBox, TScrollingWinControl, [](TClassBuilder<TScrollBox>& b) {
  b.Property("BorderStyle", &TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
})

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  auto* area = new QScrollArea();
  auto* surface = new QWidget();
  area->setWidget(surface);
  // Were this true, the scroll area would size the surface itself and override what
  // UpdateScrollRange sets.
  area->setWidgetResizable(false);
  area->setFrameShape(QFrame::StyledPanel);
  Impl()->Attach(area);
  Impl()->ChildContainer = [area]() -> QWidget* { return area->widget(); };
  new ScrollSurfaceFilter(this, surface, area->viewport());  // owned by the surface
  // Setting a new parent hides a Qt widget, so the visibility has to be applied again afterwards.
  // A control without a widget of its own still counts in the scroll range.
  Impl()->InsertChild = [this, area](TControl* child) {
    if (QWidget* cw = child->Impl()->Widget()) {
      cw->setParent(area->widget());
      cw->setGeometry(child->GetLeft(), child->GetTop(), child->GetWidth(), child->GetHeight());
      cw->setVisible(child->GetVisible());
    }
    UpdateScrollRange();
  };
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
  SetTabStop(true);
}

void TScrollBox::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  if (auto* area = qobject_cast<QScrollArea*>(Impl()->Widget()))
    area->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

// The viewport leaves out the frame and any scroll bar now shown, so this value changes when a bar
// comes or goes. Before there is a scroll area the full width stands in.
Integer TScrollBox::GetClientWidth() const {
  if (auto* area = qobject_cast<QScrollArea*>(Impl()->Widget())) return area->viewport()->width();
  return GetWidth();
}

Integer TScrollBox::GetClientHeight() const {
  if (auto* area = qobject_cast<QScrollArea*>(Impl()->Widget())) return area->viewport()->height();
  return GetHeight();
}

// Sizes the surface to the furthest right and bottom edges its children need. For example, an
// alNone child at left 150 and 100 wide needs 250; in a viewport 185 wide the horizontal bar then
// scrolls up to 65. An alTop child adds to the height alone, an alLeft child to the width alone,
// and an alClient child to neither.
void TScrollBox::UpdateScrollRange() {
  auto* area = qobject_cast<QScrollArea*>(Impl()->Widget());
  if (!area) return;
  // An aligned child stretches to the visible part along its side and
  // needs no room beyond it there: the surface then covers the visible part
  // at least, and grows only for what the other children need.
  Integer w = 0, h = 0;
  bool aligned = false;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    const TAlign align = c->GetAlign();
    aligned = aligned || align != alNone;
    if (align == alNone || align == alLeft || align == alRight) w = std::max(w, c->GetLeft() + c->GetWidth());
    if (align == alNone || align == alTop || align == alBottom) h = std::max(h, c->GetTop() + c->GetHeight());
  }
  if (aligned) {
    // (A bar that is no longer needed goes, the visible part grows, and the
    // surface follows it.)
    const QSize visible = area->viewport()->size();
    w = std::max(w, visible.width());
    h = std::max(h, visible.height());
  }
  // With no children, or with all of them left of and above the origin, the surface still gets 1
  // by 1 pixel.
  area->widget()->resize(std::max(w, 1), std::max(h, 1));
}

namespace {
QScrollBar* BarOf(TScrollBox* box, bool horizontal) {
  auto* area = qobject_cast<QScrollArea*>(box->Impl()->Widget());
  if (!area) return nullptr;
  return horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}
}  // namespace

Integer TControlScrollBar::GetPosition() const {
  QScrollBar* bar = BarOf(box_, horizontal_);
  return bar ? bar->value() : 0;
}

// Qt limits the value to the bar's present range, so a position past the end becomes the last one
// reachable. The children must therefore be in place before a far position can be set.
void TControlScrollBar::SetPosition(Integer v) {
  if (QScrollBar* bar = BarOf(box_, horizontal_)) bar->setValue(v);
}

// This is the full extent of the surface, not the highest position: a surface 250 wide in a
// viewport of 185 has a range of 250, while the position stops at 65.
Integer TControlScrollBar::GetRange() const {
  auto* area = qobject_cast<QScrollArea*>(box_->Impl()->Widget());
  if (!area) return 0;
  return horizontal_ ? area->widget()->width() : area->widget()->height();
}

// True merely permits the bar, which still appears only when the surface is larger than the
// viewport. False suppresses it, though the position can still be set by code.
void TControlScrollBar::SetVisible(bool v) {
  visible_ = v;
  auto* area = qobject_cast<QScrollArea*>(box_->Impl()->Widget());
  if (!area) return;
  const Qt::ScrollBarPolicy policy = v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  if (horizontal_) area->setHorizontalScrollBarPolicy(policy);
  else area->setVerticalScrollBarPolicy(policy);
}

// With tracking off, Qt reports a dragged slider's value when it is released, so the contents move
// then and not during the drag.
void TControlScrollBar::SetTracking(bool v) {
  tracking_ = v;
  if (QScrollBar* bar = BarOf(box_, horizontal_)) bar->setTracking(v);
}

// Scrolls no further than needed to bring the control into view, with no margin around it. A
// control without a widget is ignored.
void TScrollBox::ScrollInView(TControl* control) {
  auto* area = qobject_cast<QScrollArea*>(Impl()->Widget());
  if (!area || !control || !control->Impl()->Widget()) return;
  area->ensureWidgetVisible(control->Impl()->Widget(), 0, 0);
}

// ---- TCustomForm ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomForm, TScrollingWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TForm, TCustomForm, [](TClassBuilder<TForm>& b) {
  b.Property("BorderIcons", &TForm::GetBorderIcons, &TForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Bits());
  b.Property("BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle).Default(bsSizeable);
  b.Property("ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight).NoDefault();
  b.Property("ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth).NoDefault();
  b.Property("FormStyle", &TForm::GetFormStyle, &TForm::SetFormStyle).Default(fsNormal);
  b.Property("KeyPreview", &TForm::GetKeyPreview, &TForm::SetKeyPreview).Default(0);
  b.Property("OldCreateOrder", &TForm::GetOldCreateOrder, &TForm::SetOldCreateOrder).Default(0);
  b.Property("PixelsPerInch", &TForm::GetPixelsPerInch, &TForm::SetPixelsPerInch).NoDefault();
  b.Property("Position", &TForm::GetPosition, &TForm::SetPosition).Default(poDesigned);
  b.Property("TextHeight", &TForm::GetTextHeight, &TForm::SetTextHeight).NoDefault();
  b.Property("WindowState", &TForm::GetWindowState, &TForm::SetWindowState).Default(wsNormal);
  b.Property("OnActivate", &TForm::GetOnActivate, &TForm::SetOnActivate);
  b.Property("OnClose", &TForm::GetOnClose, &TForm::SetOnClose);
  b.Property("OnCloseQuery", &TForm::GetOnCloseQuery, &TForm::SetOnCloseQuery);
  b.Property("OnCreate", &TForm::GetOnCreate, &TForm::SetOnCreate);
  b.Property("OnDeactivate", &TForm::GetOnDeactivate, &TForm::SetOnDeactivate);
  b.Property("OnDestroy", &TForm::GetOnDestroy, &TForm::SetOnDestroy);
  b.Property("OnHide", &TForm::GetOnHide, &TForm::SetOnHide);
  b.Property("OnResize", &TForm::GetOnResize, &TForm::SetOnResize);
  b.Property("OnShow", &TForm::GetOnShow, &TForm::SetOnShow);
})

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
  auto* window = new QWidget(nullptr, Qt::Window);
  // Closing the last window must not make Qt quit: the end of the program is decided by Terminate
  // and the main form.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  auto* filter = new FormWindowFilter(this);
  filter->setParent(window);  // goes with the window
  window->installEventFilter(filter);
  Impl()->Attach(window);
  // A form's Left/Top place the window; its size is the client size.
  Impl()->ApplyBounds = [this] {
    if (QWidget* w = Impl()->Widget()) {
      w->move(GetLeft(), GetTop());
      const Integer cw = std::max(0, GetWidth() - FrameWidth());
      const Integer ch = std::max(0, GetHeight() - FrameHeight());
      // A sizeable style has to lift the limits that setFixedSize may have left from an earlier
      // style, or the resize would be held to the old size. The other styles pin minimum and
      // maximum together, so the user cannot resize the window.
      if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->resize(cw, ch);
      } else {
        w->setFixedSize(cw, ch);
      }
    }
  };
  SetVisible(false);
  SetColor(clBtnFace);
  // With the initial bsSizeable style this stores 328 by 267, which leaves a client area of 320 by
  // 240.
  SetBounds(0, 0, 320 + FrameWidth(), 240 + FrameHeight());
  if (Screen()) Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // The window hears nothing more of this form: hiding and deleting the
  // window later must not call back into a form that is going away.
  Destroying();
  // Only the form's own filters go: other objects may hang on the window
  // too (widgets of the window layer placed in the form), and the filter
  // class has no meta-object that findChildren could tell apart.
  if (QWidget* w = Impl()->Widget()) {
    // The filters are gathered first because deleting one removes it from the window's child list,
    // which the first loop is walking.
    std::vector<FormWindowFilter*> filters;
    for (QObject* child : w->children())
      if (auto* f = dynamic_cast<FormWindowFilter*>(child)) filters.push_back(f);
    for (FormWindowFilter* f : filters) {
      w->removeEventFilter(f);
      delete f;
    }
  }
  // The handler runs before the components are destroyed, so it can still use the form's controls.
  if (onDestroy_) RunHandler([this] { onDestroy_(this); });
  // The form's controls and owned components go while the form is whole.
  DestroyComponents();
  if (Screen()) Screen()->RemoveForm(this);
  if (Application()) Application()->FormDestroyed(this);
}

Integer TCustomForm::FrameWidth() const { return 2 * FrameOf(borderStyle_).Side; }
Integer TCustomForm::FrameHeight() const { return 2 * FrameOf(borderStyle_).Side + FrameOf(borderStyle_).Caption; }

void TCustomForm::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // Has to be compared before the inherited call, which overwrites the old size. A move without a
  // change of size does not run OnResize.
  const bool resized = width != GetWidth() || height != GetHeight();
  TScrollingWinControl::SetBounds(left, top, width, height);
  // Set by code: an exception from OnResize reaches that code.
  if (resized && onResize_ && !ComponentState().Contains(csLoading)) onResize_(this);
}

Integer TCustomForm::GetClientWidth() const { return std::max(0, GetWidth() - FrameWidth()); }
Integer TCustomForm::GetClientHeight() const { return std::max(0, GetHeight() - FrameHeight()); }
void TCustomForm::SetClientWidth(Integer v) { SetWidth(v + FrameWidth()); }
void TCustomForm::SetClientHeight(Integer v) { SetHeight(v + FrameHeight()); }

// Takes over a size that the window system gave the window, adding the nominal frame to the
// widget's client size. A size that already matches, such as the echo of one set by code, stops
// here and runs no handler. A form whose widget is not a top-level window is left alone.
void TCustomForm::SyncSizeFromWidget() {
  QWidget* w = Impl()->Widget();
  if (!w || !w->isWindow()) return;
  const Integer width = w->width() + FrameWidth();
  const Integer height = w->height() + FrameHeight();
  if (width == GetWidth() && height == GetHeight()) return;
  // Take the window system's size without pushing it back.
  auto apply = Impl()->ApplyBounds;
  Impl()->ApplyBounds = [] {};
  // The inherited version is called directly, since the form's own SetBounds would run OnResize
  // unguarded; below, it runs through RunHandler because no calling code waits for an exception.
  TScrollingWinControl::SetBounds(GetLeft(), GetTop(), width, height);
  Impl()->ApplyBounds = apply;
  if (onResize_ && !ComponentState().Contains(csLoading)) RunHandler([this] { onResize_(this); });
}

// The client size must be read before the style changes, as it is computed from the current frame.
// Going from bsSizeable to bsDialog with a client area of 320 by 240 changes the stored size from
// 328 by 267 to 326 by 265. OnResize does not run, because the inherited SetBounds is used.
void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  // The client area stays; the frame around it changes.
  const Integer cw = GetClientWidth(), ch = GetClientHeight();
  borderStyle_ = v;
  SetBorderIcons(borderIcons_);
  TScrollingWinControl::SetBounds(GetLeft(), GetTop(), cw + FrameWidth(), ch + FrameHeight());
}

// Rebuilds the complete set of window flags from the icons, the border style and the form style
// together. That is why SetBorderStyle and SetFormStyle call it with unchanged icons. Minimizing
// is withheld from bsDialog, and maximizing from every style that is not sizeable.
void TCustomForm::SetBorderIcons(TBorderIcons v) {
  borderIcons_ = v;
  QWidget* w = Impl()->Widget();
  if (!w) return;
  Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint;
  if (borderStyle_ == bsNone) f = Qt::Window | Qt::FramelessWindowHint;
  else {
    f |= Qt::WindowTitleHint;
    if (v.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (v.Contains(biMinimize) && borderStyle_ != bsDialog) f |= Qt::WindowMinimizeButtonHint;
    if (v.Contains(biMaximize) && (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin))
      f |= Qt::WindowMaximizeButtonHint;
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) f |= Qt::Tool;
  }
  if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  // Qt hides a window when its flags are set, so one that was visible has to be shown again.
  const bool wasVisible = w->isVisible();
  w->setWindowFlags(f);
  if (wasVisible) w->show();
}

// On a hidden form the state is just remembered; SetVisible applies it when the window is shown.
void TCustomForm::SetWindowState(TWindowState v) {
  windowState_ = v;
  QWidget* w = Impl()->Widget();
  if (!w || !w->isVisible()) return;
  if (v == wsMaximized) w->showMaximized();
  else if (v == wsMinimized) w->showMinimized();
  else w->showNormal();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  formStyle_ = v;
  SetBorderIcons(borderIcons_);
}

// The focus may sit on an inner widget of a compound control, so the search climbs through the
// parents to the first one that belongs to a windowed control.
TWinControl* TCustomForm::GetActiveControl() const {
  QWidget* w = Impl()->Widget();
  if (!w) return nullptr;
  for (QWidget* f = w->focusWidget(); f; f = f->parentWidget())
    if (auto* c = dynamic_cast<TWinControl*>(ControlOfWidget(f))) return c;
  return nullptr;
}

// A request made while the form is hidden, or for a control that cannot take the focus, is dropped
// and not kept for later.
void TCustomForm::SetActiveControl(TWinControl* c) {
  if (c && c->CanFocus() && GetVisible()) c->SetFocus();
}

bool TCustomForm::Active() const {
  QWidget* w = Impl()->Widget();
  return w && w->isActiveWindow();
}

void TCustomForm::TextChanged() {
  if (QWidget* w = Impl()->Widget()) w->setWindowTitle(QString::fromStdString(GetText()));
}

// Centres the form by its full size, frame included. A form of 328 by 267 on a 1024 by 768 screen
// goes to left (1024 - 328) / 2 = 348 and top (768 - 267) / 2 = 250. Where the form to centre on
// is absent, is this form itself or has no widget, the screen is used; the remaining positions
// keep the designed place.
void TCustomForm::PlaceOnShow() {
  QWidget* w = Impl()->Widget();
  if (!w) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  auto center = [&](const QRect& within) {
    const Integer l = within.x() + (within.width() - GetWidth()) / 2;
    const Integer t = within.y() + (within.height() - GetHeight()) / 2;
    SetBounds(l, t, GetWidth(), GetHeight());
  };
  switch (position_) {
    case poScreenCenter: case poDesktopCenter: center(area); break;
    case poMainFormCenter: case poOwnerFormCenter: {
      TCustomForm* main = Application() ? Application()->GetMainForm() : nullptr;
      if (position_ == poOwnerFormCenter) main = dynamic_cast<TCustomForm*>(Owner());
      if (main && main != this && main->Impl()->Widget())
        center(QRect(main->GetLeft(), main->GetTop(), main->GetWidth(), main->GetHeight()));
      else
        center(area);
      break;
    }
    default: break;
  }
}

// The decision rests on whether the window is visible, not on the stored flag. During loading the
// flag alone is set, so a later call with the same value still shows the window, which
// CreateFormFromResource relies on. Placement happens at the first showing only, so a form shown
// again stays where it was moved to.
void TCustomForm::SetVisible(bool v) {
  TScrollingWinControl::SetVisible(v);
  QWidget* w = Impl()->Widget();
  if (!w || ComponentState().Contains(csLoading)) return;
  if (v && !w->isVisible()) {
    if (!shownOnce_) {
      shownOnce_ = true;
      PlaceOnShow();
    }
    Impl()->ApplyBounds();
    if (windowState_ == wsMaximized) w->showMaximized();
    else if (windowState_ == wsMinimized) w->showMinimized();
    else w->show();
  } else if (!v && w->isVisible()) {
    w->hide();
  }
}

void TCustomForm::Show() {
  AssertMainThread("Showing a form");
  SetVisible(true);
  if (QWidget* w = Impl()->Widget()) {
    // The offscreen platform has no window stacking to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
  }
}

// Shows the form and runs its own event loop until a modal result is set and the close handlers
// accept it, or the application terminates. Buttons and Close end it by setting the result, not by
// hiding the form. A result set before the call is discarded.
TModalResult TCustomForm::ShowModal() {
  AssertMainThread("Showing a form");
  if (GetVisible() || modal_) throw EInvalidOperation(msg::CannotMakeVisibleModal);
  QWidget* w = Impl()->Widget();
  modal_ = true;
  modalResult_ = mrNone;
  // Must come before the window is shown, because Qt does not apply a change of modality to a
  // visible window.
  if (w) w->setWindowModality(Qt::ApplicationModal);
  Show();
  // Tells whether the form still exists: a handler run inside the loop may free it, and after that
  // no member may be touched. Such a form yields mrCancel.
  QPointer<QWidget> alive(w);
  TCloseAction action = caHide;
  while (alive) {
    if (modalResult_ != mrNone) {
      // The close handlers' errors are shown and the form stays open, as
      // for any handler; a handler may also free the form.
      bool close = false;
      RunHandler([&] {
        action = caHide;
        if (CloseQuery() && alive) {
          DoClose(action);
          close = action != caNone;
        }
      });
      if (!alive) return mrCancel;
      if (close) break;
      // The close was refused or a handler failed, so the result is cleared; otherwise the loop
      // would ask again at once without waiting for the user.
      modalResult_ = mrNone;
    }
    if (Application()->Terminated()) {
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
    // Sleeps until something happens; every event that can end the loop
    // (input, timers, posted work) wakes it.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    RunHandler([] { CheckSynchronize(); });
  }
  if (!alive) return mrCancel;
  // Copied before hiding, since hiding runs OnHide, whose handler could change the field.
  const TModalResult result = modalResult_;
  modal_ = false;
  SetVisible(false);
  w->setWindowModality(Qt::NonModal);
  if (action == caFree) Release();
  return result;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (onCloseQuery_) onCloseQuery_(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (onClose_) onClose_(this, action);
}

// For a modal form this just sets mrCancel; the loop in ShowModal then asks OnCloseQuery and
// OnClose, so they are not asked twice. Otherwise OnClose starts with caFree for the main form and
// caHide for others, and may change the action. For the main form, any action but caNone ends the
// application, and the form is hidden instead of freed.
void TCustomForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = (Application() && Application()->GetMainForm() == this) ? caFree : caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application() && Application()->GetMainForm() == this) {
    Application()->MainFormClosed();
    return;
  }
  if (action == caHide) SetVisible(false);
  else if (action == caMinimize) SetWindowState(wsMinimized);
  else if (action == caFree) Release();
}

void TCustomForm::CloseFromWindow() { Close(); }

// Frees the form from the event loop, not at once, so a handler of the form or of one of its
// controls can call this and still return normally. If the form has gone by then, or Release was
// called twice, the window pointer is null and the queued call does nothing.
void TCustomForm::Release() {
  QPointer<QWidget> alive(Impl()->Widget());
  QMetaObject::invokeMethod(
      qApp, [this, alive] {
        if (alive) Free();
      },
      Qt::QueuedConnection);
}

void TCustomForm::WindowActivated(bool active) {
  if (active) Activate();
  else Deactivate();
}

void TCustomForm::Activate() {
  if (onActivate_) onActivate_(this);
}

void TCustomForm::Deactivate() {
  if (onDeactivate_) onDeactivate_(this);
}

void TCustomForm::WindowShown() { DoShow(); }

void TCustomForm::DoShow() {
  if (onShow_) onShow_(this);
}

void TCustomForm::WindowHidden() { DoHide(); }

void TCustomForm::DoHide() {
  if (onHide_) onHide_(this);
}

void TCustomForm::DoCreate() {
  if (onCreate_) onCreate_(this);
}

// Reports owned components without a parent first, including controls that are owned but placed
// nowhere. Controls with a parent are skipped here so that they are not reported from this list as
// well.
void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    auto* control = dynamic_cast<TControl*>(c);
    if (!c->HasParent() || (control && !control->GetParent())) proc(c);
  }
  TScrollingWinControl::GetChildren(proc, root);
}

// Climbs to the outermost control, so a form placed inside another form gives the outer one. The
// result is null for a null control or when the topmost control is not a form.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->GetParent()) c = c->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// The class is checked before the cast below depends on it. The smart pointer owns the form until
// the last line, so a missing resource or an exception from OnCreate frees it.
TCustomForm* CreateFormFromResource(TClass formClass, TComponent* owner) {
  if (!formClass || !formClass->InheritsFrom(TCustomForm::StaticClass()))
    throw EInvalidCast(msg::InvalidCast);
  AssertMainThread("Creating a form");
  EnsureGuiSystem();
  RegisterGuiClasses();
  TComponentPtr<TCustomForm> form(static_cast<TCustomForm*>(formClass->Create(owner)));
  if (!InitInheritedComponent(form.get()))
    throw EResNotFound(Format(msg::ResNotFound, {formClass->ClassName()}));
  form->DoCreate();
  // The Visible value read from the resource set just the flag; this second call shows the window,
  // after OnCreate has run.
  if (form->GetVisible()) form->SetVisible(true);
  return form.release();
}

// ---- TApplication ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TApplication, TComponent, nullptr)

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() = default;

namespace {
// Reads the format settings again when Qt reports that the locale changed.
class LocaleWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // A filter on the application object sees the events of all objects, so the check on the
    // receiver keeps a locale event sent to a single widget from reloading the settings.
    if (watched == qApp && e->type() == QEvent::LocaleChange) GetLocaleFormatSettings();
    return false;
  }
};
}  // namespace

void TApplication::Initialize() {
  AssertMainThread("Initializing the application");
  EnsureGuiSystem();
  RegisterGuiClasses();
  // The static variable keeps a repeated Initialize from installing a second watcher.
  // EnsureGuiSystem has to come before it because the watcher needs qApp.
  static LocaleWatcher* watcher = [] {
    auto* w = new LocaleWatcher;
    w->setParent(qApp);
    qApp->installEventFilter(w);
    return w;
  }();
  (void)watcher;
  InitMainThread();
  // The wake call may come from another thread. Queuing it to qApp makes CheckSynchronize run on
  // the main thread, and the posted event also wakes a loop that is sleeping.
  SetWakeMainThread([] {
    QMetaObject::invokeMethod(qApp, [] { RunHandler([] { CheckSynchronize(); }); }, Qt::QueuedConnection);
  });
}

std::string TApplication::ExeName() const {
  EnsureGuiSystem();
  return QCoreApplication::applicationFilePath().toStdString();
}

// The first form to finish creation becomes the main form. It is recorded after OnCreate has run,
// so GetMainForm does not give it yet inside that handler, and a form which the handler creates
// through CreateForm would become the main form instead.
TCustomForm* TApplication::CreateForm(TClass formClass) {
  TCustomForm* form = CreateFormFromResource(formClass, this);
  if (!mainForm_) mainForm_ = form;
  return form;
}

void TApplication::Run() {
  // Without a main form there is nothing whose closing would end the loop.
  if (!mainForm_) return;
  running_ = true;
  if (showMainForm_) mainForm_->Show();
  while (!terminated_ && mainForm_) HandleMessage();
  running_ = false;
}

// Sleeps until at least one event arrives, then handles what is pending and any work queued for
// the main thread. ProcessMessages does the same without sleeping, for use inside long operations.
void TApplication::HandleMessage() {
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  RunHandler([] { CheckSynchronize(); });
}

void TApplication::ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  RunHandler([] { CheckSynchronize(); });
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wake a loop that sleeps waiting for events, so it sees the flag.
  if (QCoreApplication::instance()) QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
}

void TApplication::MainFormClosed() {
  Terminate();
  if (mainForm_) mainForm_->SetVisible(false);
}

// Clearing the pointer keeps Run from using a destroyed form, and freeing the main form directly
// ends the application just as closing it does.
void TApplication::FormDestroyed(TCustomForm* form) {
  if (form == mainForm_) {
    mainForm_ = nullptr;
    Terminate();
  }
}

// By byte value, "Not found" and "Continue?" get a full stop, since 'd' and '?' sort after '.',
// while "Done!" does not. The unsigned comparison makes a message ending in a non-ASCII UTF-8
// character count as needing one.
void TApplication::ShowException(const Exception& e) {
  std::string text = e.Message();
  // A full stop ends the message unless it already ends in one or in a
  // character that sorts before it.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

// EAbort ends an operation silently. An assigned OnException replaces the message box entirely.
void TApplication::HandleException(const Exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  if (OnException) {
    OnException(this, e);
    return;
  }
  ShowException(e);
}

// ---- TScreen -------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TScreen, TComponent, nullptr)

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

Integer TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

Integer TScreen::Width() const {
  EnsureGuiSystem();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

Integer TScreen::Height() const {
  EnsureGuiSystem();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

TCustomForm* TScreen::ActiveForm() const {
  QWidget* w = QApplication::activeWindow();
  for (TCustomForm* f : forms_)
    if (f->Impl()->Widget() == w) return f;
  return nullptr;
}

TCustomForm* TScreen::Forms(Integer index) const {
  if (index < 0 || index >= FormCount()) throw EListError(Format(msg::ListIndexError, {index}));
  return forms_[static_cast<size_t>(index)];
}

// Qt keeps override cursors on a stack, so the previous one is taken off before the next goes on
// and at most one from here is in force. crDefault means no override, and returning early for an
// unchanged value keeps pushes and pops in balance.
void TScreen::SetCursor(TCursor v) {
  if (v == cursor_) return;
  EnsureGuiSystem();
  if (cursor_ != crDefault) QGuiApplication::restoreOverrideCursor();
  cursor_ = v;
  if (v != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(v)));
}

TPoint TScreen::GetCursorPos() const {
  const QPoint p = QCursor::pos();
  return TPoint{p.x(), p.y()};
}

void TScreen::SetCursorPos(const TPoint& p) { QCursor::setPos(p.X, p.Y); }

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) { forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end()); }

// ---- globals ---------------------------------------------------------------------------------------

TApplication* Application() {
  static TApplication* app = new TApplication(nullptr);  // lives for the whole run
  return app;
}

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);  // lives for the whole run
  return screen;
}
