#pragma once
// Platform-internal: the Qt widget behind a control and the event filter that
// turns Qt's input into the control's events.
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/gui/Controls.h"

class QMouseEvent;

class TControlImpl : public QObject {
 public:
  explicit TControlImpl(TControl* control);
  ~TControlImpl() override;

  // Takes the widget (the control deletes it) and applies the control's
  // stored properties to it.
  void Attach(QWidget* widget);
  QWidget* Widget() const { return widget_.data(); }
  TControl* Control() const { return control_; }

  // Where child controls' widgets go (default: the widget itself), and how a
  // child is put there (default: reparent and place at its bounds).
  std::function<QWidget*()> ChildContainer;
  std::function<void(TControl* child)> InsertChild;
  std::function<void(TControl* child)> RemoveChild;
  // Applies the geometry (default: setGeometry in the parent's container).
  std::function<void()> ApplyBounds;
  // True while the control itself types a character into its widget, so
  // the filter lets that key event through untouched.
  bool Synthesizing = false;
  // Buttons and similar widgets report clicks themselves.
  bool NativeClicks = false;

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Places a child widget into this control's container.
  QWidget* Container() const;

  // A context-menu request at a screen point (keyboard: from the menu key,
  // no point) offered to the control, then to each parent control in turn,
  // each in its own client coordinates, until one handles it
  // (OnContextPopup). Answers whether one did, or a handler freed the
  // control.
  static bool OfferContextPopup(TControl* control, TPoint screenPt, bool keyboard);

 private:
  bool KeyPressEvent(QKeyEvent* e);
  // A button press or release on the disabled control, for the nearest
  // enabled control it sits in; answers whether one took it.
  bool PassMouseToParent(QMouseEvent* e);
  TControl* control_;
  QPointer<QWidget> widget_;
  bool mousePressedInside_ = false;
};

// The control a widget belongs to, or nullptr.
TControl* ControlOfWidget(const QWidget* widget);
// Shift state from Qt's modifiers and buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
// The class library's virtual key code for a Qt key (0 when it has none).
Word VirtualKeyOf(int qtKey);
// The character a key event types, as the class library delivers it:
// control characters for Enter, Escape, Backspace and Ctrl+letter; 0 when
// the key types nothing; any other character whole, as its code point.
char32_t CharOfKeyEvent(const QKeyEvent* e);
Qt::CursorShape CursorShapeOf(TCursor cursor);
// Names a control's widget for assistive technology: by the control's
// AccessibleName when it has one; else a label beside it with it as buddy
// names it (Qt reads the label), and a text box without such a label takes
// its short hint, the way a tooltip names what nothing else names. The
// edit of an editable combo box carries the box's name. Run again when the
// name, the hint or the label changes.
void UpdateAccessibleName(QWidget* widget);
