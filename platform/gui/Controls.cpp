/*
 * Joins each control to a Qt widget and carries traffic both ways: setters store a value in the
 * control's fields and push it to the widget if there is one, while Qt events caught by
 * TControlImpl's event filter become calls on the control's methods, which run the assigned
 * handlers. Attach has to come first, because it installs that filter and marks the widget with
 * its control. Handlers called for Qt events run through RunHandler, which stops their exceptions,
 * and they may free the control, so the calling code watches the widget through a QPointer.
 * Parents keep the child list and the tab list, align their children, and hand font and colour
 * down to children that follow them.
 */
#include "platform/gui/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRadioButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/gui/Forms.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/core/Messages.h"
#include "platform/core/Threads.h"
#include "platform/internal/CanvasQt.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/VirtualKeys.h"

namespace {

// Dynamic property that holds the widget's TControl pointer. TControlImpl::Attach sets it and the
// TControlImpl destructor clears it, so a widget that has been let go leads to no control.
const char* const kControlProperty = "folianControl";

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// returned pointer. It gives the names that belong to the integer values of a cursor property.
const TTypeInfo* CursorTypeInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = "TCursor";
    t.Idents = {{crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},
                {crCross, "crCross"},       {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},
                {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
                {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
                {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
                {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
                {crAppStart, "crAppStart"}, {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
                {crSizeAll, "crSizeAll"}};
    return t;
  }();
  return &info;
}

// Whatever fn throws ends here as an Exception: an Exception is passed on as it is, a
// std::exception lends its what() text, and anything else gets a fixed message. Variables that fn
// changes through references keep the value they had at the throw, and callers go on to read them.
void RunHandler(const std::function<void()>& fn) {
  // Nothing may escape into Qt's event loop: not the handler's exception and
  // not one raised while it is shown.
  auto show = [](const Exception& e) {
    try {
      if (Application()) Application()->HandleException(e);
    } catch (...) {
    }
  };
  try {
    fn();
  } catch (const Exception& e) {
    show(e);
  } catch (const std::exception& e) {
    show(Exception(e.what()));
  } catch (...) {
    show(Exception(msg::UnknownError));
  }
}

// "Save|Save the document" gives "Save", a hint without a bar comes back whole, and "|Long text"
// gives an empty string.
std::string GetShortHint(const std::string& hint) {
  const auto bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

// ---- keys ------------------------------------------------------------------------------

TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  // Only these three modifiers and three buttons are carried over; others, such as the Meta key or
  // a mouse's extra buttons, leave no trace in the result.
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

Word VirtualKeyOf(int k) { return keymap::QtKeyToVirtualKey(k); }

// Gives the character that KeyPress is offered for a key, or 0 when the key types nothing. Return,
// Escape and Backspace are decided by key code first, so their result depends neither on the
// event's text nor on the Alt rule further down.
char32_t CharOfKeyEvent(const QKeyEvent* e) {
  const int k = e->key();
  const auto mods = e->modifiers();
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return 13;
  if (k == Qt::Key_Escape) return 27;
  if (k == Qt::Key_Backspace) return (mods & Qt::ControlModifier) ? 127 : 8;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26. This has to stand before the test of ctrl
  // against alt, which would turn them all into 0.
  if (ctrl && !alt && k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<char32_t>(1 + (k - Qt::Key_A));
  // Alt with a key is a shortcut, not typing; Ctrl with any other key types
  // nothing. Ctrl+Alt together is how some layouts type their extra
  // characters, so the text it gives counts.
  if (ctrl != alt) return 0;
  const QString text = e->text();
  if (text.isEmpty()) return 0;
  // The character whole, a pair of surrogates as the one character it is.
  const QList<uint> chars = text.toUcs4();
  const char32_t u = chars.isEmpty() ? 0 : chars.first();
  // Tab moves the focus; Delete and other control keys that carry a control
  // character in their text type nothing.
  if (u < 0x20 || u == 0x7F) return 0;
  return u;
}

// ---- the widget side -----------------------------------------------------------------------

TControl* ControlOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  // Attach stores the pointer as a TControl* cast to void*, so it must be read back as exactly
  // that type and only then cast to a derived class. A widget that was never attached, such as an
  // inner part of a Qt control, gives null.
  const QVariant v = widget->property(kControlProperty);
  return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

TControlImpl::TControlImpl(TControl* control) : control_(control) {}

// The filter and the property go before the widget does, so events that Qt sends during the
// deletion can no longer reach a control that is itself being destroyed.
TControlImpl::~TControlImpl() {
  if (widget_) {
    widget_->removeEventFilter(this);
    widget_->setProperty(kControlProperty, QVariant());
    delete widget_.data();
  }
}

// The widget that children are placed in. ChildContainer, when set, names another one than the
// control's own widget.
QWidget* TControlImpl::Container() const {
  if (ChildContainer) return ChildContainer();
  return widget_.data();
}

namespace {

// The caption as assistive technology reads it: "&" marks the accelerator,
// "&&" stands for one "&".
QString WithoutAccelerator(const QString& s) {
  QString r;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&')) {
      // Skips the mark and copies whatever follows it: "&Save" becomes "Save" and "A && B" becomes
      // "A & B". A single "&" at the very end has nothing after it and is dropped.
      if (++i >= s.size()) break;
    }
    r += s[i];
  }
  return r;
}

// Radio buttons whose checking the controls manage themselves (so not
// auto-exclusive) would be reported to assistive technology as check boxes;
// this keeps them radio buttons.
class RadioButtonAccessible : public QAccessibleWidget {
 public:
  explicit RadioButtonAccessible(QRadioButton* b) : QAccessibleWidget(b, QAccessible::RadioButton) {}
  QString text(QAccessible::Text t) const override {
    // A name set on purpose wins: it is left to the base class, and only without one does the
    // button's text serve.
    if (t == QAccessible::Name && Button()->accessibleName().isEmpty()) return WithoutAccelerator(Button()->text());
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The general widget interface knows nothing of checking, so both flags are added here.
    s.checkable = true;
    s.checked = Button()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    // click() acts like the user's own click, signals included, and does nothing on a disabled
    // button. Other actions, such as setting the focus, belong to the base class.
    if (name == pressAction()) Button()->click();
    else QAccessibleWidget::doAction(name);
  }

 private:
  // The cast holds because the constructor accepts nothing but a QRadioButton.
  QRadioButton* Button() const { return static_cast<QRadioButton*>(widget()); }
};

// A control that paints itself (a panel) shows no Qt text of its own; it
// is a pane named by its caption, as its window text names it for the
// class library's controls.
class CustomControlAccessible : public QAccessibleWidget {
 public:
  CustomControlAccessible(QWidget* w, TControl* c) : QAccessibleWidget(w, QAccessible::Pane), control_(c) {}
  QString text(QAccessible::Text t) const override {
    // control_ is a plain pointer that may outlive its control. The widget's property is cleared
    // when the control lets the widget go, so comparing the two first keeps a dead pointer from
    // being followed.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && ControlOfWidget(widget()) == control_)
      return WithoutAccelerator(QString::fromStdString(control_->GetText()));
    return QAccessibleWidget::text(t);
  }

 private:
  TControl* control_;
};

// Called by Qt when it needs an accessible interface for an object. Null means the object is not
// one of ours to describe, and Qt goes on to its other factories.
QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
  auto* radio = qobject_cast<QRadioButton*>(object);
  if (radio && !radio->autoExclusive()) return new RadioButtonAccessible(radio);
  // Only the plain widgets a self-painting control is drawn on, not Qt's
  // own controls.
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  // The class name is compared because qobject_cast would also accept every subclass, and with
  // them Qt's own buttons, edits and lists.
  const char* cls = widget->metaObject()->className();
  if (std::strcmp(cls, "QWidget") != 0 && std::strcmp(cls, "QFrame") != 0) return nullptr;
  if (auto* c = dynamic_cast<TCustomControl*>(ControlOfWidget(widget))) return new CustomControlAccessible(widget, c);
  return nullptr;
}

// The label beside a widget with it as buddy, where Qt looks for the label
// that names a control.
const QLabel* BuddyLabel(const QWidget* widget) {
  // Only labels with the same parent as the widget are looked at, and the first one that has it as
  // buddy is taken. A widget without a parent has no such label.
  if (QWidget* parent = widget->parentWidget())
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->buddy() == widget) return label;
  return nullptr;
}

// Assistive tools hear of a name only when it changes.
void SetName(QWidget* widget, const QString& name) {
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

}  // namespace

// Works the name out afresh from the control's accessible name, the buddy label and the hint, so
// it has to run again after one of the stored values changes, as SetHint and SetAccessibleName see
// to. Widgets that belong to no control are left alone.
void UpdateAccessibleName(QWidget* widget) {
  TControl* control = ControlOfWidget(widget);
  if (!control) return;
  const QString given = QString::fromStdString(control->GetAccessibleName());
  const QString hint = QString::fromStdString(GetShortHint(control->GetHint()));
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    SetName(combo, given);
    // The edit of an editable box is a text box of its own, which Qt leaves
    // nameless: it carries the name of the box.
    if (QLineEdit* edit = combo->lineEdit()) {
      const QLabel* label = BuddyLabel(combo);
      // The label's buddy is the box and not the inner edit, so Qt would not find it from the
      // edit; its text is copied instead. The order is given name, then label, then short hint:
      // with no name and a label "&City", the edit is called "City".
      SetName(edit, !given.isEmpty() ? given : label ? WithoutAccelerator(label->text()) : hint);
    }
  } else if (qobject_cast<QLineEdit*>(widget)) {
    // A label beside the edit names it itself (Qt reads it); without one
    // the short hint does, the way a tooltip names what nothing else names.
    SetName(widget, !given.isEmpty() || BuddyLabel(widget) ? given : hint);
  } else {
    SetName(widget, given);
  }
}

// Offers each wheel turn once to the focused control of its window and then
// to that control's parents; a handled turn goes no further. A turn is seen
// where it first arrives: at its window (from the window system, before Qt
// hands it to the widget under the pointer) or at a widget (input sent
// straight to one). Qt's own passing of the same turn on to parents or
// scroll bars is recognised and left alone.
class TMouseWheelRouter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* window = qobject_cast<QWindow*>(receiver);
    if (!window && !receiver->isWidgetType()) return false;
    // An open drop-down list scrolls itself.
    if (QApplication::activePopupWidget()) return false;
    auto* e = static_cast<QWheelEvent*>(event);
    // Qt counts in eighths of a degree, so one notch of 15 degrees arrives as 120. A purely
    // horizontal turn has 0 here and is left to Qt.
    const int delta = e->angleDelta().y();
    if (delta == 0) return false;
    // The turn is recognised by its contents, because Qt may wrap the same turn in a new event
    // object for the next receiver. The position compared is the global one, since the local one
    // differs from receiver to receiver.
    if (seen_ && seenTime_ == e->timestamp() && seenPos_ == e->globalPosition() && seenDelta_ == delta)
      return false;
    seen_ = true;
    seenTime_ = e->timestamp();
    seenPos_ = e->globalPosition();
    seenDelta_ = delta;
    // One waiting reset is enough, however many turns arrive before the event loop gets to it.
    if (!clearPosted_) {
      // Qt passes a turn on within the delivery of it; the next turn may
      // look alike.
      clearPosted_ = true;
      QMetaObject::invokeMethod(this, [this] { seen_ = clearPosted_ = false; }, Qt::QueuedConnection);
    }
    QWidget* top = nullptr;
    if (window) {
      // Finds the top-level widget that is drawn in this window. If none matches, the turn is left
      // to Qt.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) top = w;
    } else {
      top = static_cast<QWidget*>(receiver)->window();
    }
    if (!top) return false;
    // This is the focus widget the window remembers for itself, which it has even while another
    // window is active. Only a window without one falls back to the widget under the pointer, or
    // to the widget the turn was sent to.
    QWidget* start = top->focusWidget();
    if (!start) start = window ? top->childAt(e->position().toPoint()) : static_cast<QWidget*>(receiver);
    TControl* control = nullptr;
    // The focus may sit in an inner part of a Qt control, such as the edit of a combo box, so the
    // walk goes up to the first widget that has a control.
    for (QWidget* w = start; w && !control; w = w->parentWidget()) control = ControlOfWidget(w);
    const QPoint g = e->globalPosition().toPoint();
    const TPoint pos{g.x(), g.y()};
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    bool handled = false;
    for (TControl* c = control; c && !handled; c = c->GetParent()) {
      if (c->ComponentState().Contains(csDestroying)) break;
      // Taken before the handler runs, because afterwards c may be gone and cannot be asked. If it
      // is, the loop must not go on to c->GetParent(), and the event must not travel on to the
      // freed widget.
      QPointer<QWidget> alive(c->Impl()->Widget());
      RunHandler([&] { c->DoMouseWheel(shift, delta, pos, handled); });
      if (!alive) return true;  // a handler freed the control
    }
    if (handled) event->accept();
    return handled;
  }

 private:
  bool seen_ = false, clearPosted_ = false;
  quint64 seenTime_ = 0;
  QPointF seenPos_;
  int seenDelta_ = 0;
};

// Makes widget the control's own and brings it up to date with values that so far lived only in
// the control's fields. widget_ has to be set before ApplyFont and ApplyColor, which look the
// widget up and do nothing without one. WidgetCreated comes last and so finds the widget already
// set up.
void TControlImpl::Attach(QWidget* widget) {
  // Both static initialisers run once, at the first attachment in the program: the accessible
  // factory and the wheel router serve all controls together.
  static const bool accessibleFactoryInstalled = (QAccessible::installFactory(AccessibleFactory), true);
  (void)accessibleFactoryInstalled;
  // Installed on the application object, the router sees events before the filters of single
  // widgets do. The application object must exist by now; as the router's parent it also deletes
  // it.
  static const bool wheelRouterInstalled =
      (QCoreApplication::instance()->installEventFilter(new TMouseWheelRouter(QCoreApplication::instance())), true);
  (void)wheelRouterInstalled;
  widget_ = widget;
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control_)));
  widget->setObjectName(QString::fromStdString(control_->GetName()));
  widget->installEventFilter(this);
  // The widget is deleted by the TControlImpl destructor, so closing a window must not make Qt
  // delete it as well.
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  // A click belongs to the control it lands on, never to its parents too.
  widget->setAttribute(Qt::WA_NoMousePropagation, true);
  control_->ApplyFont();
  control_->ApplyColor();
  widget->setEnabled(control_->GetEnabled());
  if (!control_->GetHint().empty()) widget->setToolTip(QString::fromStdString(control_->GetHint()));
  UpdateAccessibleName(widget);
  control_->WidgetCreated();
}

// Runs KeyDown and then KeyPress for one key, and returns true when the widget itself must not see
// the original event. Controls that are not TWinControls take no keys.
bool TControlImpl::KeyPressEvent(QKeyEvent* e) {
  auto* win = dynamic_cast<TWinControl*>(control_);
  if (!win) return false;
  QPointer<QWidget> alive(widget_);
  TCustomForm* form = GetParentForm(control_);
  const TShiftState shift = ShiftStateOf(e->modifiers());
  Word key = VirtualKeyOf(e->key());
  // A form with key preview sees the key first, and if it sets key to 0 the control's own KeyDown
  // is skipped. The test against control_ keeps a form that has the focus itself from getting the
  // key twice.
  RunHandler([&] {
    if (key != 0 && form && form != control_ && form->GetKeyPreview()) form->KeyDown(key, shift);
    if (key != 0) win->KeyDown(key, shift);
  });
  if (!alive) return true;  // a handler freed the control
  // A key the handler set to 0 does nothing in the control, but the
  // character it types still reaches KeyPress.
  const bool keyTaken = key == 0 && VirtualKeyOf(e->key()) != 0;
  const char32_t original = CharOfKeyEvent(e);
  if (original == 0 && keyTaken) return true;
  if (original == 0) {
    // Alt with a character key types nothing into the control.
    const bool altOnly = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
    // Alt+X is swallowed, because its event carries the printable text "x". Alt+F4 carries no
    // text, so it goes on to Qt.
    return altOnly && !e->text().isEmpty() && e->text().at(0).isPrint();
  }
  char32_t ch = original;
  RunHandler([&] {
    if (form && form != control_ && form->GetKeyPreview()) form->KeyPress(ch);
    if (ch != 0) win->KeyPress(ch);
  });
  if (!alive || ch == 0) return true;
  // Nothing was changed, so the widget handles the original event itself. When the key was taken
  // but its character was not, the character still has to arrive, and the code below types it
  // without the key.
  if (ch == original && !keyTaken) return false;
  // The handler changed the character: the control takes the new one as if
  // it had been typed, and the original key does nothing.
  if (widget_) {
    const int c = static_cast<int>(ch);
    // The key code ignores case, so both 'b' and 'B' give Qt::Key_B and the text carries the
    // difference; '7' gives Qt::Key_7. Characters below 32 are sent without text, so Backspace,
    // Return and Escape work by their key code alone.
    const int qtKey = (c >= '0' && c <= '9') ? Qt::Key_0 + (c - '0')
                      : (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a')
                      : (c >= 'A' && c <= 'Z') ? Qt::Key_A + (c - 'A')
                      : ch == 8 ? Qt::Key_Backspace
                      : ch == 13 ? Qt::Key_Return
                      : ch == 27 ? Qt::Key_Escape
                                 : Qt::Key_unknown;
    const QString text = ch >= 32 ? QString::fromUcs4(&ch, 1) : QString();
    QKeyEvent typed(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    // sendEvent comes back through this object's event filter before it returns. The flag makes
    // the filter let the event through; without it the handlers would run again for the character
    // they have just produced.
    Synthesizing = true;
    QCoreApplication::sendEvent(widget_.data(), &typed);
    Synthesizing = false;
  }
  return true;
}

bool TControlImpl::PassMouseToParent(QMouseEvent* e) {
  // Qt counts a widget as disabled while one of its ancestors is, so a button inside a disabled
  // panel passes the event to the first control above the panel that is enabled.
  TWinControl* parent = control_->GetParent();
  while (parent && !(parent->Impl()->Widget() && parent->Impl()->Widget()->isEnabled())) parent = parent->GetParent();
  if (!parent) return false;
  const QPointF global = e->globalPosition();
  // The event's own position is relative to the disabled control, so it is converted by way of the
  // screen into the parent's client coordinates.
  const TPoint p = parent->ScreenToClient(TPoint{static_cast<Integer>(global.x()), static_cast<Integer>(global.y())});
  const TMouseButton b = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
  const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
  // The second press of a double-click has an event type of its own and reaches the parent as
  // MouseDown too.
  if (e->type() == QEvent::MouseButtonRelease) {
    RunHandler([&] { parent->MouseUp(b, shift, p.X, p.Y); });
  } else {
    RunHandler([&] { parent->MouseDown(b, shift, p.X, p.Y); });
  }
  return true;
}

// Asks control and then each of its parents until one reports the popup as handled. A control
// freed on the way counts as handled, so that nothing more is done with the event.
bool TControlImpl::OfferContextPopup(TControl* control, TPoint screenPt, bool keyboard) {
  // Watching the first control covers its parents as well, since a parent that is destroyed frees
  // the controls it holds.
  QPointer<QWidget> alive(control->Impl()->Widget());
  bool handled = false;
  for (TControl* c = control; c && !handled && alive; c = c->GetParent()) {
    // A popup asked for from the keyboard has no mouse position, and (-1, -1) tells the handler
    // so.
    const TPoint p = keyboard ? TPoint{-1, -1} : c->ScreenToClient(screenPt);
    RunHandler([&] { c->DoContextPopup(p, handled); });
  }
  return handled || !alive;
}

// Sees the widget's events before the widget does, so handlers run ahead of Qt's own reaction.
// True keeps an event from the widget; the mouse and focus cases return !alive, which leaves Qt to
// do its part unless a handler freed the control.
bool TControlImpl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_.data()) return false;
  // A control being destroyed runs no more handlers.
  if (control_->ComponentState().Contains(csDestroying)) return false;
  // Handlers may free the control: after each one the event goes no further
  // when the widget is gone.
  QPointer<QWidget> alive(widget_);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      // A disabled control takes no mouse input; its button presses and
      // releases go to the nearest enabled control it sits in, as the window
      // system hands them on.
      if (!widget_->isEnabled())
        return event->type() != QEvent::MouseMove && PassMouseToParent(static_cast<QMouseEvent*>(event));
      break;
    default:
      break;
  }
  switch (event->type()) {
    case QEvent::KeyPress:
      if (Synthesizing) return false;
      return KeyPressEvent(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
      auto* win = dynamic_cast<TWinControl*>(control_);
      if (!win) return false;
      auto* e = static_cast<QKeyEvent*>(event);
      Word key = VirtualKeyOf(e->key());
      if (key == 0) return false;
      RunHandler([&] { win->KeyUp(key, ShiftStateOf(e->modifiers())); });
      // A handler that sets key to 0 keeps the release from the widget.
      return !alive || key == 0;
    }
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      const TMouseButton b = e->button() == Qt::RightButton ? mbRight
                             : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
      // Remembers a left press for the release that may complete a click. Pressing the right
      // button while the left is held clears it again, so the left release that follows makes no
      // click.
      mousePressedInside_ = e->button() == Qt::LeftButton;
      const QPoint p = e->position().toPoint();
      RunHandler([&] { control_->MouseDown(b, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
      return !alive;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint p = e->position().toPoint();
      RunHandler([&] { control_->MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
      return !alive;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      const TMouseButton b = e->button() == Qt::RightButton ? mbRight
                             : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
      const QPoint p = e->position().toPoint();
      // Decided before MouseUp runs, because its handler may move, resize or free the widget. A
      // release outside the widget's area is no click.
      const bool click = mousePressedInside_ && b == mbLeft && widget_ && widget_->rect().contains(p);
      mousePressedInside_ = false;
      RunHandler([&] { control_->MouseUp(b, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
      // Click follows MouseUp, and only if the control outlived it. With NativeClicks set, no
      // Click is raised from here.
      if (click && alive && !NativeClicks) RunHandler([&] { control_->Click(); });
      return !alive;
    }
    // mousePressedInside_ stays false here, so a double-click runs MouseDown, MouseUp, Click,
    // DblClick and MouseUp, without a second Click from the last release.
    case QEvent::MouseButtonDblClick:
      RunHandler([&] { control_->DblClick(); });
      return !alive;
    case QEvent::ContextMenu: {
      // Offered to the control, then to each parent control in turn (Qt
      // does not pass mouse events on between controls), in each one's
      // client coordinates.
      auto* e = static_cast<QContextMenuEvent*>(event);
      const bool keyboard = e->reason() == QContextMenuEvent::Keyboard;
      const bool handled = OfferContextPopup(control_, TPoint{e->globalPos().x(), e->globalPos().y()}, keyboard);
      if (handled) event->accept();
      return handled;
    }
    case QEvent::FocusIn:
      // Only TWinControls take part in focus, so for a graphic control the event just goes on to
      // Qt.
      if (auto* win = dynamic_cast<TWinControl*>(control_)) RunHandler([&] { win->DoEnter(); });
      return !alive;
    case QEvent::FocusOut:
      if (auto* win = dynamic_cast<TWinControl*>(control_)) RunHandler([&] { win->DoExit(); });
      return !alive;
    // Only the two self-painting base classes give a canvas; other controls have no canvas here
    // and are painted by their Qt widget.
    case QEvent::Paint: {
      TCanvas* canvas = nullptr;
      std::function<void()> paint;
      if (auto* cc = dynamic_cast<TCustomControl*>(control_)) {
        canvas = cc->GetCanvas();
        paint = [cc] { cc->Paint(); };
      } else if (auto* gc = dynamic_cast<TGraphicControl*>(control_)) {
        canvas = gc->GetCanvas();
        paint = [gc] { gc->Paint(); };
      }
      if (!canvas) return false;
      QPainter painter(widget_.data());
      SetCanvasTarget(*canvas, MakePainterTarget(&painter));
      // Each painting starts from the control's font, so what Paint did to the canvas font the
      // last time does not carry over.
      canvas->GetFont()->Assign(control_->GetFont());
      RunHandler(paint);
      // The target draws on a painter that ends with this block, so the canvas must drop it first.
      // RunHandler lets no exception through, which means this line is reached even when Paint
      // throws.
      SetCanvasTarget(*canvas, nullptr);
      return true;
    }
    case QEvent::Resize:
      // Children are aligned again whenever the widget's size changes, whether code or the user
      // changed it. Returning false lets the widget handle the resize as well.
      if (auto* win = dynamic_cast<TWinControl*>(control_)) {
        if (auto* form = dynamic_cast<TCustomForm*>(win)) form->SyncSizeFromWidget();
        win->AlignControls();
      }
      return false;
    default:
      return false;
  }
}

// ---- TControl ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TControl, TComponent, [](TClassBuilder<TControl>& b) {
  b.Property("Left", &TControl::GetLeft, &TControl::SetLeft).NoDefault();
  b.Property("Top", &TControl::GetTop, &TControl::SetTop).NoDefault();
  b.Property("Width", &TControl::GetWidth, &TControl::SetWidth).NoDefault();
  b.Property("Height", &TControl::GetHeight, &TControl::SetHeight).NoDefault();
  b.Property("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
  // The anchors are a set, so their default is given as its bit pattern.
  b.Property("Anchors", &TControl::GetAnchors, &TControl::SetAnchors)
      .Default(TAnchors{akLeft, akTop}.Bits());
  b.Property("Caption", &TControl::GetCaption, &TControl::SetCaption).NotStored();
  b.Property("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).NoDefault();
  // A cursor is a plain integer; the type information adds the names, such as crHourGlass.
  b.Property("Cursor", &TControl::GetCursor, &TControl::SetCursor).Type(CursorTypeInfo()).Default(crDefault);
  b.Property("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(1);
  // IsFontStored is true only for a control that has stopped following its parent's font.
  b.Property("Font", &TControl::GetFont, &TControl::SetFont).Stored(&TControl::IsFontStored);
  b.Property("Hint", &TControl::GetHint, &TControl::SetHint);
  b.Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(0);
  b.Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(1);
  b.Property("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(0);
  b.Property("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(1);
  b.Property("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
  b.Property("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
  b.Property("OnMouseDown", &TControl::GetOnMouseDown, &TControl::SetOnMouseDown);
  b.Property("OnMouseMove", &TControl::GetOnMouseMove, &TControl::SetOnMouseMove);
  b.Property("OnMouseUp", &TControl::GetOnMouseUp, &TControl::SetOnMouseUp);
  b.Property("OnMouseWheel", &TControl::GetOnMouseWheel, &TControl::SetOnMouseWheel);
})

namespace {
// Controls own windows, which the windowing system allows in the main thread
// only; checked before the control joins its owner.
TComponent* OwnerOnMainThread(TComponent* owner) {
  AssertMainThread("Creating a control");
  return owner;
}
}  // namespace

TControl::TControl(TComponent* owner)
    : TComponent(OwnerOnMainThread(owner)), impl_(std::make_unique<TControlImpl>(this)), color_(clWindow),
      font_(std::make_unique<TFont>()) {
  // This constructor finishes before those of derived classes start, so it runs ahead of the
  // widgets they create.
  EnsureGuiSystem();
  // Each change to the font ends up here. fontFromParent_ is true only while SetParentFont copies
  // the parent's font, so a change from elsewhere makes the control stop following its parent.
  // FontChanged then lets a parent pass the new font on to its children.
  font_->SetOnChange(TNotifyEvent([this](TObject*) {
    if (!fontFromParent_) parentFont_ = false;
    ApplyFont();
    FontChanged();
  }));
}

// The parent is left first, because RemoveControl still uses the impl to hide and release the
// widget. The impl is then destroyed by hand, while the control's other fields still exist.
TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
  impl_.reset();
}

bool TControl::IsFontStored() const { return !parentFont_; }

void TControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The fields are set by now, because ApplyBounds takes no arguments and has to find the new
  // bounds in the control.
  if (impl_->ApplyBounds) impl_->ApplyBounds();
  else if (QWidget* w = impl_->Widget()) w->setGeometry(left, top, width, height);
  // An aligned control does not keep bounds that clash with its alignment: one with alTop keeps
  // the new height, but gets its position and width from the parent again. AlignControls writes
  // the fields directly, so this does not recurse.
  if (parent_ && align_ != alNone) parent_->AlignControls();
}

// Without a widget there is no place on the screen to reckon from, and the point comes back
// unchanged. ScreenToClient does the same.
TPoint TControl::ClientToScreen(TPoint p) const {
  if (QWidget* w = impl_->Widget()) {
    const QPoint g = w->mapToGlobal(QPoint(p.X, p.Y));
    return Point(g.x(), g.y());
  }
  return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
  if (QWidget* w = impl_->Widget()) {
    const QPoint l = w->mapFromGlobal(QPoint(p.X, p.Y));
    return Point(l.x(), l.y());
  }
  return p;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation(msg::ControlParentSelf);
  // RemoveControl clears parent_ and InsertControl sets it, so a null parent simply leaves the
  // control without one.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetVisible(bool v) {
  AssertMainThread("Showing a control");
  const bool changed = visible_ != v;
  visible_ = v;
  if (QWidget* w = impl_->Widget()) {
    // A top-level window shows when its form is shown; a child follows its flag.
    if (parent_ || dynamic_cast<TCustomForm*>(this) == nullptr) w->setVisible(v);
  }
  // An aligned control that appears or goes changes its siblings' room.
  if (changed && align_ != alNone && parent_) parent_->AlignControls();
}

// Goes by the visible flags from this control up to the topmost parent and not by the widgets: a
// visible button on a hidden panel is not showing.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool v) {
  enabled_ = v;
  if (QWidget* w = impl_->Widget()) w->setEnabled(v);
}

void TControl::SetText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  TextChanged();
  // A self-painting control gets its accessible name from its text through
  // CustomControlAccessible, and Qt cannot know that the text changed, so the change is announced
  // here. The cost is spared while no assistive tool is listening.
  if (QWidget* w = impl_->Widget(); w && QAccessible::isActive() && dynamic_cast<TCustomControl*>(this)) {
    QAccessibleEvent e(w, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
  }
}

void TControl::SetColor(TColor v) {
  color_ = v;
  // A colour set directly ends the tie to the parent's colour.
  parentColor_ = false;
  ApplyColor();
  ColorChanged();
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_) {
    // The assignment triggers the font's change callback, which would clear parentFont_ if this
    // flag were not set around it. The same callback applies the font to the widget. Without a
    // parent only the wish is recorded, and InsertControl carries it out later.
    fontFromParent_ = true;
    font_->Assign(parent_->GetFont());
    fontFromParent_ = false;
  }
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v && parent_) {
    // Written to the field and not through SetColor, which would set parentColor_ back to false.
    color_ = parent_->GetColor();
    ApplyColor();
    ColorChanged();
  }
}

void TControl::SetHint(const std::string& v) {
  hint_ = v;
  if (QWidget* w = impl_->Widget()) {
    w->setToolTip(QString::fromStdString(v));
    // The short hint can serve as the name of an edit, so a new hint may mean a new name.
    UpdateAccessibleName(w);
  }
}

void TControl::SetAccessibleName(const std::string& v) {
  accessibleName_ = v;
  if (QWidget* w = impl_->Widget()) UpdateAccessibleName(w);
}

void TControl::SetCursor(TCursor v) {
  cursor_ = v;
  if (QWidget* w = impl_->Widget()) {
    const Qt::CursorShape shape = CursorShapeOf(v);
    // Without a cursor of its own the widget shows its parent's, which is not the same as the
    // fixed arrow that CursorShapeOf gives for crDefault.
    if (v == crDefault) w->unsetCursor();
    else w->setCursor(shape);
  }
  CursorChanged();
}

void TControl::SetAlign(TAlign v) {
  align_ = v;
  AlignChanged();
  // Needed for alNone as well: the control then gives up its strip, and its aligned siblings share
  // the room.
  if (parent_) parent_->AlignControls();
}

void TControl::Click() {
  if (onClick_) onClick_(this);
}

void TControl::DblClick() {
  if (onDblClick_) onDblClick_(this);
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
  // Without a handler, handled stays as the caller set it, and so the offer goes on to the parent
  // control.
  if (onContextPopup_) onContextPopup_(this, mousePos, handled);
}

void TControl::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos, bool& handled) {
  if (onMouseWheel_) onMouseWheel_(this, shift, wheelDelta, mousePos, handled);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (onMouseDown_) onMouseDown_(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (onMouseMove_) onMouseMove_(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (onMouseUp_) onMouseUp_(this, button, shift, x, y);
}

void TControl::Invalidate() {
  // update() only asks for painting, and several requests before the next pass of the event loop
  // become one. Repaint and Update paint before they return.
  if (QWidget* w = impl_->Widget()) w->update();
}

void TControl::Repaint() {
  if (QWidget* w = impl_->Widget()) w->repaint();
}

void TControl::Update() {
  if (QWidget* w = impl_->Widget()) w->repaint();
}

void TControl::BringToFront() {
  if (QWidget* w = impl_->Widget()) w->raise();
}

void TControl::SendToBack() {
  if (QWidget* w = impl_->Widget()) w->lower();
}

void TControl::FontChanged() {}
void TControl::ColorChanged() {}

void TControl::ApplyFont() {
  QWidget* w = impl_->Widget();
  // Before the widget exists there is nothing to do, as Attach calls this again once it has one.
  if (!w) return;
  w->setFont(ToQFont(*font_));
  // A QFont has no colour, so the font's colour goes into the palette. The three roles cover
  // labels, edits and buttons. Starting from the widget's present palette keeps the background
  // that ApplyColor set.
  QPalette pal = w->palette();
  const QColor c = ToQColor(font_->GetColor());
  // Disabled controls keep the style's gray text, as the class library
  // draws them whatever their font colour.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, c);
    pal.setColor(group, QPalette::Text, c);
    pal.setColor(group, QPalette::ButtonText, c);
  }
  w->setPalette(pal);
}

void TControl::ApplyColor() {
  QWidget* w = impl_->Widget();
  if (!w) return;
  QPalette pal = w->palette();
  const QColor c = ToQColor(color_);
  pal.setColor(QPalette::Window, c);
  // A check box or radio button's colour is the area around its box; the
  // box itself stays in the window colour. It is set, not left out, since a
  // role left out would take the parent's colour.
  const bool boxed = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
  pal.setColor(QPalette::Base, boxed ? ToQColor(clWindow) : c);
  w->setPalette(pal);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* value) {
  // Only a TWinControl can hold controls; another value leaves the parent as it is.
  if (auto* p = dynamic_cast<TWinControl*>(value)) SetParent(p);
}

void TControl::ReadState(TReader& reader) {
  // The parent comes before the state that the base class reads, so a font or colour read for this
  // control replaces the one InsertControl handed down, and not the other way round.
  if (auto* p = dynamic_cast<TWinControl*>(reader.Parent)) SetParent(p);
  TComponent::ReadState(reader);
}

void TControl::SetName(const std::string& name) {
  TComponent::SetName(name);
  if (QWidget* w = impl_->Widget()) w->setObjectName(QString::fromStdString(GetName()));
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Taken once more when loading is over, so the outcome does not depend on the order in which the
  // parent's and the child's values were read.
  if (parentFont_ && parent_) SetParentFont(true);
  if (parentColor_ && parent_) SetParentColor(true);
}

// ---- TWinControl --------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TWinControl, TControl, [](TClassBuilder<TWinControl>& b) {
  b.Property("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
  b.Property("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(0);
  b.Property("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
  b.Property("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
  b.Property("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
  b.Property("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
  b.Property("OnKeyUp", &TWinControl::GetOnKeyUp, &TWinControl::SetOnKeyUp);
})

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // A parent destroys the controls it holds, whoever owns them.
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    // Done before Free, so the child's destructor finds no parent to leave and its widget is no
    // longer a Qt child that would be deleted with this one. It also shortens the list, which is
    // what ends the loop.
    RemoveControl(c);
    c->Free();
  }
  if (GetParent()) GetParent()->RemoveControl(this);
}

TControl* TWinControl::Controls(Integer index) const {
  // Valid indexes run from 0 to ControlCount() - 1. A negative one is caught here, before the cast
  // to size_t would make it huge.
  if (index < 0 || index >= ControlCount()) throw EListError(Format(msg::ListIndexError, {index}));
  return controls_[static_cast<size_t>(index)];
}

// Expects a control that has no parent; SetParent takes it out of the old one first. Null and a
// control that is already here are ignored, so no control gets into the list twice.
void TWinControl::InsertControl(TControl* control) {
  if (!control || control->parent_ == this) return;
  controls_.push_back(control);
  // Has to be set before the font and colour steps below, because SetParentFont and SetParentColor
  // do nothing without a parent.
  control->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
  if (Impl()->InsertChild) {
    Impl()->InsertChild(control);
  } else if (QWidget* cw = control->Impl()->Widget()) {
    cw->setParent(Impl()->Container());
    if (control->Impl()->ApplyBounds) control->Impl()->ApplyBounds();
    else cw->setGeometry(control->left_, control->top_, control->width_, control->height_);
    // Qt hides a widget when it gets a new parent, so the visible flag is applied again
    // afterwards.
    cw->setVisible(control->visible_);
  }
  if (control->parentFont_) control->SetParentFont(true);
  if (control->parentColor_) control->SetParentColor(true);
  if (control->align_ != alNone) AlignControls();
}

void TWinControl::RemoveControl(TControl* control) {
  if (!control || control->parent_ != this) return;
  // Runs while the control is still in both lists and still has its parent_, so the hook can look
  // it up.
  if (Impl()->RemoveChild) Impl()->RemoveChild(control);
  else if (QWidget* cw = control->Impl()->Widget()) {
    // Without a parent a widget counts as a window of its own, so it is hidden before it is
    // released.
    cw->hide();
    cw->setParent(nullptr);
  }
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
  control->parent_ = nullptr;
}

// Not stored but looked up as the place in the parent's tab list, so it moves when siblings come
// and go. A control without a parent gives -1.
Integer TWinControl::GetTabOrder() const {
  if (!GetParent()) return -1;
  const auto& list = GetParent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

void TWinControl::SetTabOrder(Integer v) {
  // While a form is read its controls arrive in creation order; the tab
  // orders they carry are sorted out once the parent has read them all.
  if (ComponentState().Contains(csReading)) {
    loadedTabOrder_ = v;
    return;
  }
  if (!GetParent()) return;
  auto& list = GetParent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Removed first, so v counts places among the others. With A, B, C, moving A to 2 leaves B, C
  // and then gives B, C, A; a negative or too large v means the end.
  list.erase(it);
  if (v < 0 || v > static_cast<Integer>(list.size())) v = static_cast<Integer>(list.size());
  list.insert(list.begin() + v, this);
  // Qt's focus chain follows the tab list.
  QWidget* prev = nullptr;
  for (TWinControl* c : list) {
    QWidget* w = c->Impl()->Widget();
    // Controls without a widget are passed over, and their neighbours are linked to each other.
    if (!w) continue;
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
}

void TWinControl::ReadState(TReader& reader) {
  TControl::ReadState(reader);
  // Order the tab list by the tab orders the children were read with;
  // children that carried none keep their place after them.
  std::stable_sort(tabList_.begin(), tabList_.end(), [](const TWinControl* a, const TWinControl* b) {
    const Integer ka = a->loadedTabOrder_ < 0 ? INT32_MAX : a->loadedTabOrder_;
    const Integer kb = b->loadedTabOrder_ < 0 ? INT32_MAX : b->loadedTabOrder_;
    return ka < kb;
  });
  QWidget* prev = nullptr;
  for (TWinControl* c : tabList_) {
    // Used up; a later read must not sort by it again.
    c->loadedTabOrder_ = -1;
    QWidget* w = c->Impl()->Widget();
    if (!w) continue;
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
}

void TWinControl::LockUpdates() {
  // Locks nest, and only the first one switches the widget's painting off.
  if (updateLocks_++ == 0)
    if (QWidget* w = Impl()->Widget()) w->setUpdatesEnabled(false);
}

void TWinControl::UnlockUpdates() {
  // After two locks the first unlock takes the count from 2 to 1 and returns, and the second
  // brings it to 0 and paints again. An unlock without a lock is ignored, so the count never falls
  // below 0.
  if (updateLocks_ == 0 || --updateLocks_ > 0) return;
  if (QWidget* w = Impl()->Widget()) {
    w->setUpdatesEnabled(true);
    w->update();
  }
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (QWidget* w = Impl()->Widget()) {
    // Switching the tab stop off leaves the focus by mouse click in place. A widget that took no
    // focus before does not gain any by it.
    if (v) w->setFocusPolicy(Qt::StrongFocus);
    else if (w->focusPolicy() == Qt::StrongFocus || w->focusPolicy() == Qt::TabFocus)
      w->setFocusPolicy(Qt::ClickFocus);
  }
}

bool TWinControl::CanFocus() const { return Showing() && GetEnabled(); }

bool TWinControl::Focused() const {
  QWidget* w = Impl()->Widget();
  return w && w->hasFocus();
}

void TWinControl::SetFocus() {
  // A hidden or disabled control raises an exception instead of ignoring the call, so a caller
  // that is not sure asks CanFocus first.
  if (!CanFocus()) throw EInvalidOperation(msg::CannotFocus);
  if (QWidget* w = Impl()->Widget()) w->setFocus(Qt::OtherFocusReason);
}

// key is passed by reference, and a handler takes the key by setting it to 0;
// TControlImpl::KeyPressEvent reads it back afterwards.
void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (onKeyDown_) onKeyDown_(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (onKeyUp_) onKeyUp_(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key) {
  // The handler may set the character to 0 to drop it, or to another one, which KeyPressEvent then
  // types in its place.
  if (onKeyPress_) onKeyPress_(this, key);
}

void TWinControl::DoEnter() {
  if (onEnter_) onEnter_(this);
}

void TWinControl::DoExit() {
  if (onExit_) onExit_(this);
}

// Reports only the children that root owns; a child placed here but owned by another component is
// left out.
void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

void TWinControl::SetChildOrder(TComponent* child, Integer order) {
  auto* c = dynamic_cast<TControl*>(child);
  // A child that is no control becomes null, which is never in the list because InsertControl
  // refuses it, so the call then does nothing.
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  controls_.erase(it);
  // The child is already out of the list, so ControlCount() is the last place it can take. The tab
  // list is not touched.
  if (order < 0 || order > ControlCount()) order = ControlCount();
  controls_.insert(controls_.begin() + order, c);
}

// The font travels down the tree: assigning it to a child sets off that child's own change
// callback and so its FontChanged. A child with a font of its own ends the way down. ColorChanged
// works alike through SetParentColor.
void TWinControl::FontChanged() {
  for (TControl* c : controls_)
    if (c->parentFont_) c->SetParentFont(true);
}

void TWinControl::ColorChanged() {
  for (TControl* c : controls_)
    if (c->parentColor_) c->SetParentColor(true);
}

// Hands out the client area strip by strip, with r as the room still free. In 200 by 100, an alTop
// child 20 high gets 0, 0, 200, 20; an alLeft child 50 wide then gets 0, 20, 50, 80, and alClient
// the remaining 50, 20, 150, 80.
void TWinControl::AlignControls() {
  TRect r = Rect(0, 0, GetClientWidth(), GetClientHeight());
  // Sets the fields directly, since SetBounds would call AlignControls again without end. Sizes
  // are held at 0 or more, because the strips may use up more room than there is.
  auto place = [](TControl* c, Integer l, Integer t, Integer w, Integer h) {
    c->left_ = l;
    c->top_ = t;
    c->width_ = std::max(0, w);
    c->height_ = std::max(0, h);
    if (c->Impl()->ApplyBounds) c->Impl()->ApplyBounds();
    else if (QWidget* cw = c->Impl()->Widget()) cw->setGeometry(l, t, c->width_, c->height_);
  };
  // The order of kinds decides the corners: top and bottom strips take the full width before left
  // and right get what lies between. Within a kind the order in controls_ counts, and the first
  // child is the outermost.
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      // A hidden control takes up no room, which is why SetVisible aligns anew.
      if (c->align_ != kind || !c->visible_) continue;
      switch (kind) {
        case alTop: place(c, r.Left, r.Top, r.Width(), c->height_); r.Top += c->height_; break;
        case alBottom: place(c, r.Left, r.Bottom - c->height_, r.Width(), c->height_); r.Bottom -= c->height_; break;
        case alLeft: place(c, r.Left, r.Top, c->width_, r.Height()); r.Left += c->width_; break;
        case alRight: place(c, r.Right - c->width_, r.Top, c->width_, r.Height()); r.Right -= c->width_; break;
        // r is not reduced here, so several alClient children all get the same area and lie on top
        // of each other.
        case alClient: place(c, r.Left, r.Top, r.Width(), r.Height()); break;
        default: break;
      }
    }
  }
}

// ---- painted controls ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomControl, TWinControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TGraphicControl, TControl, nullptr)

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {
  // A plain QWidget, which is what AccessibleFactory looks for. The object is still under
  // construction, so virtual calls made by Attach do not reach classes derived from this one.
  Impl()->Attach(new QWidget());
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TCanvas>()) {
  // A graphic control has a widget as well, but is no TWinControl: it gets mouse and paint events,
  // while keys and focus changes run no handlers.
  Impl()->Attach(new QWidget());
}

TGraphicControl::~TGraphicControl() = default;

Qt::CursorShape CursorShapeOf(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    // Qt names the diagonals by their slant: the one from bottom left to top right is its "B"
    // diagonal, and the other its "F" diagonal.
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: case crVSplit: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: case crHSplit: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // Covers crDefault and crArrow as well as numbers that have no name in the table.
    default: return Qt::ArrowCursor;
  }
}
