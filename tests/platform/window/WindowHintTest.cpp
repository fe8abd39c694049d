// Hints of own windows: a tooltip event of the host widget asks the window
// (CM_HINTSHOW) and shows what it answers. Under a real X server the pointer
// resting over a popup that never activates, while another window holds the
// capture (a menu loop), brings the request too.
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <string>

#include "platform/internal/WindowHost.h"
#include "platform/testkit/WindowTestKit.h"
#include "tests/platform/window/WindowTestSupport.h"

using namespace wtest;

namespace {

// A framed popup that answers hint requests as told and records the point.
class THintWindow : public TRecWindow {
 public:
  THintWindow() : TRecWindow(wkPopup, Bounds(200, 150, 120, 60), 4) {}
  bool Answer = true;
  std::string Text;
  TRect Area;
  TPoint Asked{-1, -1};
  TRect OfferedArea;

  void WndProc(TMessage& m) override {
    if (m.Msg == CM_HINTSHOW) {
      auto* info = reinterpret_cast<THintInfo*>(m.LParam);
      Asked = info->CursorPos;
      OfferedArea = info->CursorRect;
      if (Answer) {
        info->HintStr = Text;
        info->CursorRect = Area;
        m.Result = 1;
        return;
      }
    }
    TRecWindow::WndProc(m);
  }
};

class WindowHintTest : public WindowLayerTest {
 protected:
  void TearDown() override {
    QToolTip::hideText();
    WaitHidden();
    WindowLayerTest::TearDown();
  }
  // Sends a tooltip event at a client point of the window; answers whether
  // the widget took it.
  static bool Ask(THintWindow& w, TPoint client) {
    QWidget* host = wm::internal::WidgetOfHandle(w.Handle());
    const TRect c = w.ClientRectInWindow();
    const QPoint local(client.X + c.Left, client.Y + c.Top);
    QHelpEvent e(QEvent::ToolTip, local, host->mapToGlobal(local));
    const bool taken = QCoreApplication::sendEvent(host, &e);
    QCoreApplication::processEvents();
    return taken;
  }
  static bool WaitHidden() {
    return testkit::WaitUntil([] { return !QToolTip::isVisible(); });
  }
};

}  // namespace

// The window is asked at the client point with its client rectangle; its
// text shows, an empty text hides the tooltip.
TEST_F(WindowHintTest, TooltipShowsWhatTheWindowAnswers) {
  THintWindow w;
  w.Show();
  QCoreApplication::processEvents();
  w.Text = "entry hint";
  w.Area = Rect(0, 10, 50, 30);
  EXPECT_TRUE(Ask(w, Point(12, 17)));
  EXPECT_EQ(w.Asked, Point(12, 17));
  EXPECT_EQ(w.OfferedArea, Rect(0, 0, 112, 52));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), "entry hint");

  w.Text.clear();
  EXPECT_TRUE(Ask(w, Point(80, 40)));
  EXPECT_TRUE(WaitHidden()) << "the tooltip still showed \"" << QToolTip::text().toStdString() << "\"";
}

// A window that leaves the request unanswered shows no tooltip.
TEST_F(WindowHintTest, UnansweredRequestShowsNothing) {
  THintWindow w;
  w.Show();
  QCoreApplication::processEvents();
  w.Answer = false;
  w.Text = "never";
  Ask(w, Point(5, 5));
  EXPECT_EQ(w.Asked, Point(5, 5));
  EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == "never");
}

// The pointer rests over a shown popup while a hidden window holds the
// capture: the window system's own tooltip timer asks the popup.
// Under a real X server only (window_under_x_test.sh runs it).
class WindowHintUnderX : public WindowHintTest {
 protected:
  void SetUp() override {
    WindowHintTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"))
        << "needs a real X server: window_under_x_test.sh runs this test under its own Xvfb";
  }
};

TEST_F(WindowHintUnderX, PointerRestingOverAPopupDuringCaptureAsksForItsHint) {
  THintWindow w;
  w.Show();
  ASSERT_TRUE(testkit::WaitUntil([&w] {
    QWindow* window = w.HostData()->Widget->windowHandle();
    return window && window->isExposed();
  }));
  w.Text = "resting hint";
  w.Area = Rect(0, 0, 112, 52);
  TMessageWindow capture;
  wm::SetCapture(capture.Handle());
  const TPoint client = Point(20, 15);
  const TPoint screen = w.ClientToScreen(client);
  QCursor::setPos(screen.X - 3, screen.Y);
  wm::WaitFor(50);
  QCursor::setPos(screen.X, screen.Y);
  EXPECT_TRUE(testkit::WaitUntil([&w] { return w.Asked.X >= 0; })) << "the popup was never asked for its hint";
  EXPECT_EQ(w.Asked, client);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(), "resting hint");
}
