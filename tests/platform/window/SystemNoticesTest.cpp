// The system's change notices reach the windows registered for them, one
// notice per kind for a burst of window-system events.
#include "platform/window/SystemNotices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QtGui/qevent.h>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace {

// Each test here makes a message window, registers its handle for system notices, triggers a
// change and checks which messages arrive and in what order. Palette and theme changes are merged
// and delivered from the event loop, so those tests pump events before they look. Direct sends and
// activation events arrive at once and need no pumping. The log registers itself on construction
// and unregisters in its destructor body, while its window member still exists. Its handler
// captures this, so a log must stay where it was built.
struct TNoticeLog {
  TMessageWindow window;
  std::vector<TMessage> got;
  TNoticeLog() {
    window.OnMessage = [this](TMessage& m, bool&) {
      if (m.Msg == WM_SYSCOLORCHANGE || m.Msg == WM_DISPLAYCHANGE || m.Msg == WM_THEMECHANGED ||
          m.Msg == WM_ACTIVATEAPP)
        got.push_back(m);
    };
    wm::AddSystemNoticeWindow(window.Handle());
  }
  ~TNoticeLog() { wm::RemoveSystemNoticeWindow(window.Handle()); }
};

void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(SystemNotices, ReachRegisteredMessageWindowsInOrder) {
  EnsureGuiSystem();
  // Declared before the windows, so it outlives the handlers that hold a reference to it.
  std::vector<TWndHandle> order;
  TMessageWindow a, b;
  a.OnMessage = [&](TMessage& m, bool&) {
    if (m.Msg == WM_THEMECHANGED) order.push_back(1);
  };
  b.OnMessage = [&](TMessage& m, bool&) {
    if (m.Msg == WM_THEMECHANGED) order.push_back(2);
  };
  wm::AddSystemNoticeWindow(b.Handle());
  wm::AddSystemNoticeWindow(a.Handle());
  // The repeat neither adds a second delivery nor moves b: one send gives 2, 1, which is
  // registration order, not creation order.
  wm::AddSystemNoticeWindow(b.Handle());  // once only
  wm::SendSystemNotice(WM_THEMECHANGED);
  EXPECT_EQ(order, (std::vector<TWndHandle>{2, 1}));
  wm::RemoveSystemNoticeWindow(b.Handle());
  wm::SendSystemNotice(WM_THEMECHANGED);
  // With b removed, the second send appends only a's 1.
  EXPECT_EQ(order, (std::vector<TWndHandle>{2, 1, 1}));
  wm::RemoveSystemNoticeWindow(a.Handle());
}

TEST(SystemNotices, APaletteChangeRereadsTheColoursAndNotifiesOnce) {
  EnsureGuiSystem();
  TNoticeLog log;
  const QPalette old = QGuiApplication::palette();
  QPalette p = old;
  p.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
  QApplication::setPalette(p);
  // A second change in the same pass makes no second notice.
  p.setColor(QPalette::Active, QPalette::Button, QColor(10, 20, 30));
  QApplication::setPalette(p);
  ProcessEvents();
  // Stops the test here if nothing arrived, since the next line indexes the first entry.
  ASSERT_EQ(log.got.size(), 1u);
  EXPECT_EQ(log.got[0].Msg, WM_SYSCOLORCHANGE);
  // The mask keeps the low byte of the colour constant as the index; the value is the second
  // palette's, so the last change wins.
  EXPECT_EQ(GetSysColor(clBtnFace & 0xFF), RGB(10, 20, 30));
  // The palette is shared by the whole application, so it is put back for later tests.
  QApplication::setPalette(old);
  ProcessEvents();
  EXPECT_EQ(GetSysColor(clBtnFace & 0xFF), RGB(old.color(QPalette::Active, QPalette::Button).red(),
                                               old.color(QPalette::Active, QPalette::Button).green(),
                                               old.color(QPalette::Active, QPalette::Button).blue()));
}

TEST(SystemNotices, AStyleChangeNotifiesOnce) {
  EnsureGuiSystem();
  TNoticeLog log;
  QEvent first(QEvent::ThemeChange), second(QEvent::ThemeChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &first);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &second);
  EXPECT_TRUE(log.got.empty()) << "notices come from the event loop";
  ProcessEvents();
  ASSERT_EQ(log.got.size(), 1u);
  EXPECT_EQ(log.got[0].Msg, WM_THEMECHANGED);
}

TEST(SystemNotices, ApplicationActivationReachesMessageWindows) {
  EnsureGuiSystem();
  TNoticeLog log;
  // Unlike palette and theme changes, these two are not merged: active gives WParam 1, then
  // inactive gives 0.
  for (Qt::ApplicationState state : {Qt::ApplicationActive, Qt::ApplicationInactive}) {
    QApplicationStateChangeEvent e(state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
  }
  ASSERT_EQ(log.got.size(), 2u);
  EXPECT_EQ(log.got[0].Msg, WM_ACTIVATEAPP);
  EXPECT_EQ(log.got[0].WParam, 1u);
  EXPECT_EQ(log.got[1].Msg, WM_ACTIVATEAPP);
  EXPECT_EQ(log.got[1].WParam, 0u);
}

TEST(SystemNotices, ScreenDepthCanBeFixed) {
  EnsureGuiSystem();
  EXPECT_GE(wm::ScreenColorBits(), 12);
  wm::SetScreenColorBits(8);
  EXPECT_EQ(wm::ScreenColorBits(), 8);
  // Zero drops the fixed depth; a lingering 8 would fail the check for at least 12.
  wm::SetScreenColorBits(0);
  EXPECT_GE(wm::ScreenColorBits(), 12);
}
