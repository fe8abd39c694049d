// Input for tests, handed to the window system's event queue so that it takes
// the same road as real input.
#include "platform/testkit/InputInjection.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/VirtualKeys.h"
#include "platform/internal/WindowHost.h"

namespace wm::inject {
namespace {

using namespace wm::internal;

// The buttons held as of the latest Mouse call, changed when input is queued rather than when it
// arrives.
Qt::MouseButtons gButtons;
Qt::KeyboardModifiers gModsHeld;

Qt::MouseButton QtButton(TMouseButton b) {
  switch (b) {
    case mbRight: return Qt::RightButton;
    case mbMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

Qt::KeyboardModifiers QtMods(const TShiftState& s) {
  Qt::KeyboardModifiers m;
  if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (s.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

// The widget that real input at the point would reach.
QWidget* WidgetAt(TPoint p) { return WidgetOfHandle(wm::WindowFromPoint(p, true)); }

// Ctrl is tested first, so Ctrl+A gives 1 ('A' - 'A' + 1) and Ctrl with a non-letter gives 0.
// Without Ctrl, 'A' (65) gives 97, 'a', and with Shift stays 65. A shifted digit matches no case
// and gives 0, no text.
char32_t DefaultChar(Word key, const TShiftState& shift) {
  const bool sh = shift.Contains(ssShift);
  if (shift.Contains(ssCtrl)) return (key >= 'A' && key <= 'Z') ? key - 'A' + 1 : 0;
  if (key >= 'A' && key <= 'Z') return sh ? key : key + ('a' - 'A');
  if (key >= '0' && key <= '9' && !sh) return key;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return '0' + (key - VK_NUMPAD0);
  switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case 189: return sh ? '_' : '-';
    case 188: return ',';
    case 190: return '.';
    default: return 0;
  }
}

void PostKey(QEvent::Type type, Word key, TShiftState shift, char32_t ch, bool keypad) {
  EnsureGuiSystem();
  QObject* desktop = DesktopObject();
  Qt::KeyboardModifiers mods = QtMods(shift);
  if (keypad) mods |= Qt::KeypadModifier;
  // 0xFFFFFFFF asks for the derived character, which only a press gets; an explicit 0 is kept and
  // leaves the text empty.
  if (ch == 0xFFFFFFFF) ch = type == QEvent::KeyPress ? DefaultChar(key, shift) : 0;
  QString text;
  if (ch != 0) text = QString::fromUcs4(&ch, 1);
  const int qtKey = keymap::VirtualKeyToQtKey(key);
  // The lambda runs after this function has returned, so it captures by value. The focus widget is
  // looked up inside it, because input queued earlier may still move the focus.
  QCoreApplication::postEvent(desktop, new TInjectedInput([=]() {
    QKeyEvent e(type, qtKey, mods, text);
    QWidget* focus = QApplication::focusWidget();
    QCoreApplication::sendEvent(focus ? static_cast<QObject*>(focus) : DesktopObject(), &e);
  }));
}

}  // namespace

void Mouse(TMouseAction action, TPoint screenPt, TMouseButton button, TShiftState shift, Integer wheelDelta) {
  EnsureGuiSystem();
  QObject* desktop = DesktopObject();
  const Qt::MouseButton b = QtButton(button);
  QEvent::Type type = QEvent::MouseMove;
  switch (action) {
    case maMove: type = QEvent::MouseMove; break;
    // The mask changes before it is copied below, so a press reports its own button as held and a
    // release no longer does, as Qt expects.
    case maPress: type = QEvent::MouseButtonPress; gButtons |= b; break;
    case maDoubleClick: type = QEvent::MouseButtonDblClick; gButtons |= b; break;
    case maRelease: type = QEvent::MouseButtonRelease; gButtons &= ~b; break;
    case maWheel: type = QEvent::Wheel; break;
  }
  const Qt::KeyboardModifiers mods = QtMods(shift);
  // A local copy is needed because [=] does not capture globals: the lambda would read gButtons as
  // later calls left it. In a Click the three queued events carry none, the button, none (if
  // nothing else is held).
  const Qt::MouseButtons buttons = gButtons;
  QCoreApplication::postEvent(desktop, new TInjectedInput([=]() {
    const QPointF global(screenPt.X, screenPt.Y);
    // Resolved on delivery, since events ahead in the queue may open, move or close windows.
    QWidget* target = WidgetAt(screenPt);
    if (!target) {
      // Moves and wheel turns are caused by no button, so they pass NoButton; the held ones travel
      // in buttons.
      TDesktopMouseEvent e(type, global, action == maMove || action == maWheel ? Qt::NoButton : b, buttons, mods,
                           wheelDelta);
      QCoreApplication::sendEvent(DesktopObject(), &e);
      return;
    }
    const QPointF local = target->mapFromGlobal(global);
    if (action == maWheel) {
      QWheelEvent e(local, global, QPoint(), QPoint(0, wheelDelta), buttons, mods, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(target, &e);
      return;
    }
    TInjectedMouseEvent e(type, local, global, action == maMove ? Qt::NoButton : b, buttons, mods);
    e.Double = action == maDoubleClick;
    QCoreApplication::sendEvent(target, &e);
  }));
}

// The move comes first so that the pointer is already at the point when the press arrives.
void Click(TPoint screenPt, TMouseButton button, TShiftState shift) {
  Mouse(maMove, screenPt, button, shift);
  Mouse(maPress, screenPt, button, shift);
  Mouse(maRelease, screenPt, button, shift);
}

void KeyDown(Word key, TShiftState shift, char32_t ch, bool keypad) {
  PostKey(QEvent::KeyPress, key, shift, ch, keypad);
}

// The 0 gives the release no text.
void KeyUp(Word key, TShiftState shift, bool keypad) { PostKey(QEvent::KeyRelease, key, shift, 0, keypad); }

void Key(Word key, TShiftState shift, char32_t ch) {
  KeyDown(key, shift, ch);
  KeyUp(key, shift);
}

void Flush() {
  EnsureGuiSystem();
  RunFlush();
}

}  // namespace wm::inject
