// What only a real X server shows: the pointer grab of a visible capture
// window, and moves over no window of ours reaching the capture window.
// Skipped on other platforms (window_under_x_test.sh runs them under Xvfb).
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>

#include "platform/gui/StdCtrls.h"
#include "platform/internal/WindowHost.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/WindowControl.h"
#include "tests/platform/window/WindowTestSupport.h"

using namespace wtest;

namespace {

class WindowUnderX : public WindowLayerTest {
 protected:
  void SetUp() override {
    WindowLayerTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"))
        << "needs a real X server: window_under_x_test.sh runs these tests under their own Xvfb";
  }
  // Waits until the X server shows the window the widget lies in.
  static bool WaitShown(QWidget* aWidget) {
    return testkit::WaitUntil([aWidget] {
      const QWindow* window = aWidget->window()->windowHandle();
      return window && window->isExposed();
    });
  }
};

TEST_F(WindowUnderX, WhileAWindowHoldsTheCaptureAVisibleOwnWindowGrabsThePointer) {
  TRecWindow shown(wkPopup, Bounds(20, 20, 60, 40));
  shown.Show();
  QWidget* widget = shown.HostData()->Widget;
  ASSERT_TRUE(WaitShown(widget));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // A hidden capture window (a context menu's): the visible popup grabs.
  TMessageWindow hidden;
  wm::SetCapture(hidden.Handle());
  EXPECT_EQ(QWidget::mouseGrabber(), widget);
  shown.Hide();
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  shown.Show();
  EXPECT_EQ(QWidget::mouseGrabber(), widget);
  wm::SetCapture(shown.Handle());
  EXPECT_EQ(QWidget::mouseGrabber(), widget);
  wm::ReleaseCapture();
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(WindowUnderX, MovesOverNoWindowReachTheCaptureWindow) {
  TMessageWindow hidden;
  wm::SetCapture(hidden.Handle());
  QCursor::setPos(700, 600);
  TMsg m;
  bool got = false;
  // Not testkit::WaitUntil: it would dispatch the move before it is seen.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (!got && std::chrono::steady_clock::now() < end) {
    wm::WaitFor(25);
    got = wm::Peek(m, NoWindow, WM_MOUSEMOVE, WM_MOUSEMOVE, wm::PM_REMOVE) && m.Pt == Point(700, 600);
  }
  EXPECT_TRUE(got) << "no move to (700, 600) came within the wait limit";
  EXPECT_EQ(m.Wnd, hidden.Handle());
}

TEST_F(WindowUnderX, LettingAPopupTakeTheFocusKeepsItsWindowAndTheGrab) {
  TRecWindow popup(wkPopup, Bounds(20, 20, 120, 40));
  popup.Show();
  auto* edit = new TEdit(nullptr);
  wm::EmbedControl(edit, popup.Handle(), Rect(5, 5, 100, 25));
  QWidget* widget = popup.HostData()->Widget;
  ASSERT_TRUE(WaitShown(widget));
  const WId native = widget->winId();
  wm::SetCapture(popup.Handle());
  EXPECT_EQ(QWidget::mouseGrabber(), widget);
  popup.SetAcceptsFocus(true);
  wm::SetFocus(wm::HandleOfControl(edit));
  testkit::WaitUntil([edit] { return wm::GetFocus() == wm::HandleOfControl(edit); });
  EXPECT_EQ(widget->winId(), native);
  EXPECT_EQ(QWidget::mouseGrabber(), widget);
  EXPECT_EQ(wm::GetFocus(), wm::HandleOfControl(edit));
  wm::ReleaseCapture();
  edit->Free();
}

TEST_F(WindowUnderX, InjectedMovesAreNotUndoneByThePointer) {
  // The X pointer stays where it is while tests inject moves elsewhere.
  TMessageWindow hidden;
  wm::SetCapture(hidden.Handle());
  wm::inject::Mouse(wm::inject::maMove, Point(300, 310));
  wm::inject::Flush();
  TMsg m;
  TPoint last{-1, -1};
  // A span in which the pointer's own position must not come in after the move.
  for (int i = 0; i < 6; ++i) {
    wm::WaitFor(30);
    while (wm::Peek(m, NoWindow, WM_MOUSEMOVE, WM_MOUSEMOVE, wm::PM_REMOVE)) last = m.Pt;
  }
  EXPECT_EQ(last, Point(300, 310));
}

TEST_F(WindowUnderX, AWindowedControlMovedIntoAToolFormKeepsItsGrabAndShows) {
  auto* form = new TForm(nullptr);
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  auto* tool = new TWindowedForm(nullptr);
  tool->SetOwnerForm(form);
  tool->SetBounds(500, 150, 150, 60);
  tool->SetVisible(true);
  auto* bar = new TWindowedControl(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 100, 30);
  QWidget* widget = bar->Window()->HostData()->Widget;
  ASSERT_TRUE(WaitShown(widget));
  wm::SetCapture(bar->Handle());
  EXPECT_EQ(QWidget::mouseGrabber(), widget);
  for (TWinControl* parent : {static_cast<TWinControl*>(tool), static_cast<TWinControl*>(form)}) {
    bar->SetParent(parent);
    testkit::WaitUntil([widget] { return widget->isVisible() && QWidget::mouseGrabber() == widget; });
    EXPECT_EQ(wm::GetCapture(), bar->Handle());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), widget);
    EXPECT_EQ(wm::WindowFromPoint(bar->ClientToScreen(Point(5, 5))), bar->Handle());
  }
  wm::ReleaseCapture();
  tool->Free();
  form->Free();
}

}  // namespace
