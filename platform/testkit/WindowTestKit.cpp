/*
 * Builds forms from their text description, drives their controls and waits for the results.
 * Clicks and keys go straight to a control's widget with sendEvent, so their handlers have run
 * when the call returns. Injected input and posted messages are queued instead and need
 * RunWaitingMessages, Pump or WaitUntil to take effect. Message boxes are answered by a hook for
 * as long as a recorder lives.
 */
#include "platform/testkit/WindowTestKit.h"

#include <cstdlib>
#include <chrono>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <QWindow>
#include <QWidget>

#include "platform/rtti/Filer.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/rtti/ObjectText.h"
#include "platform/io/Streams.h"
#include "platform/core/Threads.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/VirtualKeys.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"

namespace testkit {

// The text is converted to the binary stream form and read into a fresh instance. formClass must
// descend from TCustomForm, as the cast is unchecked. DoCreate runs after reading, so its handlers
// see the streamed properties and child components.
TCustomForm* CreateFormFromText(TClass formClass, const std::string& dfmText, TComponent* owner) {
  EnsureGuiSystem();
  RegisterGuiClasses();
  TStringStream text(dfmText);
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  // The conversion leaves the position at the end of what it wrote; reading has to start at the
  // beginning.
  binary.SetPosition(0);
  TComponentPtr<TCustomForm> form(static_cast<TCustomForm*>(formClass->Create(owner)));
  ReadComponent(binary, form.get());
  form->DoCreate();
  if (form->GetVisible()) form->SetVisible(true);
  return form.release();
}

namespace {

QWidget* WidgetOf(TControl* c) { return c && c->Impl() ? c->Impl()->Widget() : nullptr; }

int QtKeyOf(Word vk) {
  const int k = keymap::VirtualKeyToQtKey(vk);
  return k != 0 ? k : Qt::Key_unknown;
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
}

// The widget that takes typed keys: the control's focus proxy or the focused child.
QWidget* KeyTarget(TWinControl* c) {
  QWidget* w = WidgetOf(c);
  if (!w) return nullptr;
  if (w->isVisible()) w->setFocus(Qt::OtherFocusReason);
  // sendEvent delivers to exactly the widget it is given and does not follow the focus proxy, so
  // the proxy is resolved here.
  if (QWidget* proxy = w->focusProxy()) return proxy;
  return w;
}

}  // namespace

void Click(TControl* control) {
  QWidget* w = WidgetOf(control);
  if (!w) return;
  // Real mouse events, so a disabled control ignores the click as it does
  // for a user.
  const QPointF center(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(center);
  // The last button argument is the state after the event: left held for the press, none for the
  // release.
  QMouseEvent press(QEvent::MouseButtonPress, center, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, center, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

void TypeText(TWinControl* control, const std::string& text) {
  QWidget* w = KeyTarget(control);
  if (!w) return;
  for (const QChar ch : QString::fromStdString(text)) {
    // A character without a key code here is still typed, as the event's text carries it. Capitals
    // likewise come from the text, with no Shift modifier.
    int key = Qt::Key_unknown;
    const char16_t u = ch.unicode();
    if (u >= '0' && u <= '9') key = Qt::Key_0 + (u - '0');
    else if (u >= 'a' && u <= 'z') key = Qt::Key_A + (u - 'a');
    else if (u >= 'A' && u <= 'Z') key = Qt::Key_A + (u - 'A');
    else if (u == ' ') key = Qt::Key_Space;
    else if (u == '-') key = Qt::Key_Minus;
    else if (u == '.') key = Qt::Key_Period;
    else if (u == ',') key = Qt::Key_Comma;
    SendKey(w, key, Qt::NoModifier, QString(ch));
  }
}

void PressKey(TWinControl* control, Word key, TShiftState shift) {
  QWidget* w = KeyTarget(control);
  if (!w) return;
  Qt::KeyboardModifiers mods;
  if (shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
  if (shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
  if (shift.Contains(ssAlt)) mods |= Qt::AltModifier;
  // Keys that match no branch, such as arrows, send empty text. Ctrl+C sends character 3 (67 - 65
  // + 1), while a plain C sends 67 + 32 = 99, 'c'.
  QString text;
  if (key == VK_RETURN) text = "\r";
  else if (key == VK_ESCAPE) text = QString(QChar(27));
  else if (key == VK_BACK) text = QString(QChar(8));
  else if (key == VK_SPACE) text = " ";
  else if (key == VK_DELETE) text = QString(QChar(0x7F));  // as X11 reports Delete
  else if (key >= 'A' && key <= 'Z' && shift.Contains(ssCtrl)) text = QString(QChar(key - 'A' + 1));
  // X11 gives a letter's text with Alt held too.
  else if (key >= 'A' && key <= 'Z') text = QString(QChar(shift.Contains(ssShift) ? key : key + 32));
  else if (key >= '0' && key <= '9' && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) text = QString(QChar(key));
  SendKey(w, QtKeyOf(key), mods, text);
}

// Makes at least one pass, even for 0 ms. It takes no messages off the layer's own queue;
// RunWaitingMessages does that.
void ProcessEvents(int ms) {
  EnsureGuiSystem();
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    CheckSynchronize();
  } while (t.elapsed() < ms);
}

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

// Flushing first turns injected input into messages, which the loop then dispatches. Messages that
// handlers post meanwhile are handled in the same call.
void RunWaitingMessages() {
  wm::inject::Flush();
  TMsg m;
  while (wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE)) wm::Dispatch(m);
}

// With 0 ms this is a single pass without waiting; otherwise the short wait keeps the loop from
// spinning.
void Pump(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    RunWaitingMessages();
    if (ms > 0) wm::WaitFor(5);
  } while (Clock::now() < end);
}

int WaitLimitMs() {
  static const int limit = [] {
    const char* text = std::getenv("FOLIAN_TEST_WAIT");
    long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    // strtol gives 0 for text that is no number, so that, negatives and more than a day all fall
    // back to 120 s. The cap also keeps the product within int: 86400 * 1000 = 86,400,000.
    if (seconds <= 0 || seconds > 24 * 3600) seconds = 120;
    return static_cast<int>(seconds * 1000);
  }();
  return limit;
}

// The condition is tested before the deadline, so it is checked once even with 0 ms and once more
// after the last pass. It is called repeatedly and must tolerate that. A negative ms means
// WaitLimitMs.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  EnsureGuiSystem();
  if (ms < 0) ms = WaitLimitMs();
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= end) return false;
    RunWaitingMessages();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    CheckSynchronize();
    wm::WaitFor(5);
  }
  return true;
}

bool ShownOnScreen(TControl* control) {
  QWidget* w = WidgetOf(control);
  // windowHandle is null until the top-level widget has a native window, which counts as not
  // shown.
  const QWindow* window = w ? w->window()->windowHandle() : nullptr;
  return window && window->isExposed();
}

bool PopupOpen() {
  const QWidget* popup = QApplication::activePopupWidget();
  return popup && popup->isVisible();
}

std::string ToolTipShown() { return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(); }

bool SaveScreenshot(TCustomForm* form, const std::string& pngPath) {
  QWidget* w = WidgetOf(form);
  if (!w) return false;
  // One pass lets pending layout and paint work finish before the picture is taken.
  ProcessEvents(0);
  return w->grab().save(QString::fromStdString(pngPath), "PNG");
}

MessageBoxRecorder::MessageBoxRecorder(std::function<TModalResult(const TMessageBoxRequest&)> answer)
    : answer_(std::move(answer)) {
  // The hook captures this and replaces the previous one without calling it. Nested recorders must
  // therefore be destroyed in reverse order, or a hook to a dead recorder is put back.
  previous_ = SetMessageBoxHook([this](const TMessageBoxRequest& r) {
    // Recorded before answering, so the request is kept even if answer_ throws. Without an answer
    // function the first button offered is chosen, or mrOk when there are none.
    shown_.push_back(r);
    if (answer_) return answer_(r);
    return r.Buttons.empty() ? mrOk : r.Buttons.front();
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(std::move(previous_)); }

}  // namespace testkit
