// Own windows: hit testing and non-client input, capture, painting, the
// overlay, mouse-leave tracking, foreign controls seen through the queue,
// and the monitor queries.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qevent.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/WindowHost.h"
#include "tests/platform/window/WindowTestSupport.h"

using namespace wtest;

namespace {

using WindowTest = WindowLayerTest;

// The last constructor argument is the frame width, taken off each side: a 100 by 60 window with a
// frame of 3 leaves a client area of 94 by 54. Screen positions add the window's corner and the
// frame, so client point 0,0 lands at 50 + 3, 40 + 3.
TEST_F(WindowTest, NonClientSizeGivesTheClientArea) {
  TRecWindow w(wkPopup, Bounds(50, 40, 100, 60), 3);
  // The result is not used. Asking for the handle brings the window into being without showing it,
  // and the rectangles below are then read from a window that exists but is hidden.
  w.Handle();
  EXPECT_EQ(w.ClientRectInWindow(), Rect(3, 3, 97, 57));
  EXPECT_EQ(w.ClientRect(), Rect(0, 0, 94, 54));
  EXPECT_EQ(w.ClientToScreen(Point(0, 0)), Point(53, 43));
  EXPECT_EQ(wm::GetWindowRect(w.Handle()), Bounds(50, 40, 100, 60));
  // The frame keeps its width when the size changes, so the new client area is 120 - 6 by 80 - 6.
  w.SetBounds(50, 40, 120, 80);
  EXPECT_EQ(w.ClientRect(), Rect(0, 0, 114, 74));
}

// Shows how a press is sorted by where it falls: on the frame it becomes a non-client message with
// a hit code and screen coordinates, inside it a client message with coordinates counted from the
// client corner.
TEST_F(WindowTest, HitCodesRouteNonClientInput) {
  TRecWindow w(wkPopup, Bounds(50, 40, 100, 60), 3);
  w.Show();
  struct Case {
    TPoint screen;
    Cardinal message;
    TWParam hit;      // non-client messages
    TPoint client;    // client messages
  };
  // The window covers 50 to 150 across and 40 to 100 down, its client area 53 to 147 and 43 to 97.
  // Row 41 is in the top frame, columns 51 and 149 in the side frames. Point 146,96 is the last
  // client pixel and gives 146 - 53, 96 - 43, so an error of one in the edges shows here.
  const Case cases[] = {
      {Point(80, 41), WM_NCLBUTTONDOWN, static_cast<TWParam>(HTCAPTION), {}},
      {Point(51, 70), WM_NCLBUTTONDOWN, static_cast<TWParam>(HTBORDER), {}},
      {Point(149, 70), WM_NCLBUTTONDOWN, static_cast<TWParam>(HTBORDER), {}},
      {Point(60, 50), WM_LBUTTONDOWN, 0, Point(7, 7)},
      {Point(146, 96), WM_LBUTTONDOWN, 0, Point(93, 53)},
  };
  for (const Case& c : cases) {
    // Names the failing case by its point as one number, for example 80041 for 80,41.
    SCOPED_TRACE(c.screen.X * 1000 + c.screen.Y);
    wm::inject::Mouse(wm::inject::maPress, c.screen);
    wm::inject::Mouse(wm::inject::maRelease, c.screen);
    wm::inject::Flush();
    // The range spans both kinds of press, so one that was sorted wrongly is still fetched and
    // fails the comparison below instead of going unnoticed.
    TMsg m = Next(WM_NCLBUTTONDOWN, WM_LBUTTONDOWN);
    EXPECT_EQ(m.Wnd, w.Handle());
    EXPECT_EQ(m.Message, c.message);
    if (c.message == WM_NCLBUTTONDOWN) {
      EXPECT_EQ(m.WParam, c.hit);
      EXPECT_EQ(PointFromLParam(m.LParam), c.screen);
    } else {
      EXPECT_EQ(PointFromLParam(m.LParam), c.client);
      EXPECT_EQ(m.WParam & MK_LBUTTON, MK_LBUTTON);
    }
    EXPECT_EQ(m.Pt, c.screen);
    // The release must go before the next case. A non-client button-up has a number inside the
    // range read above and would be taken for the next press.
    Drain();
  }
}

TEST_F(WindowTest, ButtonsDoubleClicksAndTheWheelGiveTheirMessages) {
  TRecWindow w(wkPopup, Bounds(50, 40, 100, 60));
  struct TNoDouble : TRecWindow {
    using TRecWindow::TRecWindow;
    // Double clicks are a property given at creation, so the flag has to be set here. The base
    // runs first, so that nothing it fills in can overwrite the flag.
    void CreateParams(TCreateParams& p) override {
      TRecWindow::CreateParams(p);
      p.DoubleClicks = false;
    }
  } plain(wkPopup, Bounds(300, 40, 100, 60));
  w.Show();
  plain.Show();
  using wm::inject::TMouseAction;
  struct Case {
    TMouseAction action;
    TMouseButton button;
    TPoint at;
    Cardinal message;
  };
  // Presses and double clicks are each followed by their release, as a real mouse would send them.
  // The list serves twice: first all entries are injected, then the messages are read back in the
  // same order, which checks that the queue keeps the order across buttons and windows.
  const Case cases[] = {
      {wm::inject::maPress, mbRight, Point(60, 50), WM_RBUTTONDOWN},
      {wm::inject::maRelease, mbRight, Point(60, 50), WM_RBUTTONUP},
      {wm::inject::maPress, mbMiddle, Point(60, 50), WM_MBUTTONDOWN},
      {wm::inject::maRelease, mbMiddle, Point(60, 50), WM_MBUTTONUP},
      {wm::inject::maDoubleClick, mbLeft, Point(60, 50), WM_LBUTTONDBLCLK},
      {wm::inject::maRelease, mbLeft, Point(60, 50), WM_LBUTTONUP},
      {wm::inject::maDoubleClick, mbRight, Point(60, 50), WM_RBUTTONDBLCLK},
      {wm::inject::maRelease, mbRight, Point(60, 50), WM_RBUTTONUP},
      {wm::inject::maDoubleClick, mbLeft, Point(310, 50), WM_LBUTTONDOWN},  // no double clicks there
      {wm::inject::maRelease, mbLeft, Point(310, 50), WM_LBUTTONUP},
  };
  for (const Case& c : cases) wm::inject::Mouse(c.action, c.at, c.button);
  wm::inject::Mouse(wm::inject::maWheel, Point(70, 55), mbLeft, {ssCtrl}, -120);
  wm::inject::Flush();
  for (const Case& c : cases) {
    // The range starts just above WM_MOUSEMOVE, so moves that come along with the input are not
    // counted as an answer.
    TMsg m = Next(WM_LBUTTONDOWN, WM_MOUSELAST);
    EXPECT_EQ(m.Message, c.message);
    // The windows lie at 50 to 150 and 300 to 400 across, so 200 tells them apart.
    EXPECT_EQ(m.Wnd, c.at.X < 200 ? w.Handle() : plain.Handle());
  }
  TMsg wheel = Next(WM_LBUTTONDOWN, WM_MOUSELAST);
  EXPECT_EQ(wheel.Message, WM_MOUSEWHEEL);
  // WParam holds the wheel distance alone, with no key flags packed in; the keys travel in Shift.
  // The type is unsigned, hence the cast before comparing with a negative number.
  EXPECT_EQ(static_cast<TLParam>(wheel.WParam), -120);
  // The wheel reports screen coordinates, unlike the button messages. In client coordinates this
  // point would have been 20,15.
  EXPECT_EQ(PointFromLParam(wheel.LParam), Point(70, 55));
  EXPECT_TRUE(wheel.Shift.Contains(ssCtrl));
}

// A double click is told by the window system's time of the two presses,
// not by when the program takes them: a busy program that takes a quick
// double click late still sees one, and two slow clicks taken at once stay
// two clicks. Presses without that time fall back on the time they come.
TEST_F(WindowTest, DoubleClicksAreToldByThePressesOwnTime) {
  TRecWindow w(wkPopup, Bounds(50, 40, 100, 60));
  w.Show();
  QWidget* host = wm::internal::WidgetOfHandle(w.Handle());
  ASSERT_NE(host, nullptr);
  const QPointF at(10, 10);
  const QPointF global = QPointF(host->mapToGlobal(at.toPoint()));
  // Sends Qt events straight to the host widget, because the test must choose the timestamp of
  // each press. The shift moves the local and the global point together, so the two stay
  // consistent.
  auto click = [&](QEvent::Type press, quint64 time, QPointF shift = {}) {
    QMouseEvent down(press, at + shift, global + shift, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    down.setTimestamp(time);
    QCoreApplication::sendEvent(host, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at + shift, global + shift, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    up.setTimestamp(time + 5);
    QCoreApplication::sendEvent(host, &up);
  };
  // The next press the window got: a down or a double click.
  auto press = [] {
    TMsg m;
    // The button-up number lies between those of the down and the double click, so the range lets
    // releases through and the loop skips them. When nothing is queued Next gives WM_NULL, which
    // ends the loop and fails the comparison in the caller.
    do m = Next(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK);
    while (m.Message == WM_LBUTTONUP);
    return m.Message;
  };
  const quint64 limit = static_cast<quint64>(SystemSettings().DoubleClickTime);
  struct Case {
    const char* name;
    quint64 first, second;  // the presses' own times, 0 for none
    QEvent::Type secondType;
    Cardinal message;
  };
  // The first case is one past the limit, the second and third are well within it. The start times
  // lie far apart to keep the cases separate. In the last case both times are 0, so the moment of
  // arrival decides, and two presses sent back to back count as close.
  const Case cases[] = {
      {"presses apart, taken at once", 100000, 100000 + limit + 1, QEvent::MouseButtonPress, WM_LBUTTONDOWN},
      {"presses close", 200000, 200000 + limit / 2, QEvent::MouseButtonPress, WM_LBUTTONDBLCLK},
      {"the window system's own double click event", 300000, 300000 + limit / 2, QEvent::MouseButtonDblClick,
       WM_LBUTTONDBLCLK},
      {"no time given, taken at once", 0, 0, QEvent::MouseButtonPress, WM_LBUTTONDBLCLK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drain();
    click(QEvent::MouseButtonPress, c.first);
    click(c.secondType, c.second);
    EXPECT_EQ(press(), static_cast<Cardinal>(WM_LBUTTONDOWN));
    EXPECT_EQ(press(), c.message);
    // A third press a moment later never makes a second double click of one.
    click(QEvent::MouseButtonPress, c.second == 0 ? 0 : c.second + 10);
    // The expectation is the reverse of the second press. After a double click the count starts
    // again, so the third press is a plain down. In the first case the second press was itself a
    // plain down, and a press 10 later pairs with it into a double click.
    EXPECT_EQ(press(), c.message == WM_LBUTTONDBLCLK ? static_cast<Cardinal>(WM_LBUTTONDOWN)
                                                     : static_cast<Cardinal>(WM_LBUTTONDBLCLK));
    // A press elsewhere lets the next case start afresh.
    click(QEvent::MouseButtonPress, 0, QPointF(20, 20));
    EXPECT_EQ(press(), static_cast<Cardinal>(WM_LBUTTONDOWN));
  }
}

TEST_F(WindowTest, CaptureRoutesInputToTheCapturingWindow) {
  TRecWindow a(wkPopup, Bounds(10, 10, 50, 50), 2);
  TRecWindow b(wkPopup, Bounds(200, 10, 50, 50), 2);
  a.Show();
  b.Show();
  // SetCapture answers the previous holder, and there was none.
  EXPECT_EQ(wm::SetCapture(a.Handle()), NoWindow);
  EXPECT_EQ(wm::GetCapture(), a.Handle());
  // A press over b, one on b's frame and one over empty screen: all go to a
  // as client messages in a's coordinates.
  const TPoint points[] = {Point(220, 30), Point(200, 10), Point(600, 500)};
  for (const TPoint p : points) {
    wm::inject::Mouse(wm::inject::maPress, p);
    wm::inject::Mouse(wm::inject::maRelease, p);
  }
  wm::inject::Flush();
  for (const TPoint p : points) {
    // A press on b's frame would show up here as a non-client message if the frame were still
    // consulted. The capture must turn off that sorting as well as change the receiver.
    TMsg m = Next(WM_NCLBUTTONDOWN, WM_LBUTTONDOWN);
    EXPECT_EQ(m.Wnd, a.Handle());
    EXPECT_EQ(m.Message, WM_LBUTTONDOWN);
    // The client corner of a is at 12,12, its position of 10 plus a frame of 2. Coordinates may
    // lie far outside the window: 600,500 arrives as 588,488.
    EXPECT_EQ(PointFromLParam(m.LParam), Point(p.X - 12, p.Y - 12));
  }
  Drain();
  // Another window taking the capture tells the first.
  wm::SetCapture(b.Handle());
  ASSERT_GE(a.Count(WM_CAPTURECHANGED), 1);
  EXPECT_EQ(a.Log.back().Msg, WM_CAPTURECHANGED);
  // LParam names the new holder, so the window that loses the capture can tell where it went.
  EXPECT_EQ(a.Log.back().LParam, static_cast<TLParam>(b.Handle()));
  wm::ReleaseCapture();
  EXPECT_EQ(wm::GetCapture(), NoWindow);
}

// The receiver of a queued press is settled each time it is looked at, not when it is queued. The
// first look leaves the press in place and names the capturing window; after the release the same
// press names b, and its point is counted anew from b's corner: 210 - 200, 20 - 10.
TEST_F(WindowTest, APressPeekedUnderCaptureGoesToTheWindowUnderItOnceReleased) {
  TRecWindow a(wkPopup, Bounds(10, 10, 50, 50));
  TRecWindow b(wkPopup, Bounds(200, 10, 50, 50));
  a.Show();
  b.Show();
  wm::SetCapture(a.Handle());
  wm::inject::Mouse(wm::inject::maPress, Point(210, 20));
  wm::inject::Flush();
  TMsg m;
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_NOREMOVE));
  EXPECT_EQ(m.Wnd, a.Handle());
  wm::ReleaseCapture();
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_REMOVE));
  EXPECT_EQ(m.Wnd, b.Handle());
  EXPECT_EQ(PointFromLParam(m.LParam), Point(10, 10));
}

TEST_F(WindowTest, CaptureWorksOnAHiddenWindow) {
  TMessageWindow hidden;
  TRecWindow b(wkPopup, Bounds(200, 10, 50, 50));
  b.Show();
  wm::SetCapture(hidden.Handle());
  EXPECT_EQ(wm::GetCapture(), hidden.Handle());
  wm::inject::Mouse(wm::inject::maMove, Point(220, 30));
  wm::inject::Flush();
  // The pointer is over the visible popup, yet the move goes to a window that is never shown. Menu
  // loops depend on this.
  TMsg m = Next(WM_MOUSEFIRST, WM_MOUSELAST);
  EXPECT_EQ(m.Wnd, hidden.Handle());
  EXPECT_EQ(m.Message, WM_MOUSEMOVE);
}

TEST_F(WindowTest, DestroyingTheCaptureWindowReleasesTheCapture) {
  auto a = std::make_unique<TRecWindow>(wkPopup, Bounds(10, 10, 50, 50));
  a->Show();
  wm::SetCapture(a->Handle());
  // The window ends while it still holds the capture. If the handle stayed registered, later input
  // would be routed to a window that is gone.
  a.reset();
  EXPECT_EQ(wm::GetCapture(), NoWindow);
}

// A form with a button, for input to ordinary controls.
struct TButtonForm {
  TForm* Form;
  TButton* Button;
  int Clicks = 0;
  TButtonForm() {
    Form = new TForm(nullptr);
    Form->SetBounds(300, 300, 200, 120);
    Button = new TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(20, 20, 80, 30);
    // The handler keeps a pointer to this object, so a TButtonForm must not be copied or moved:
    // the clicks would still be counted in the first one.
    Button->SetOnClick(TNotifyEvent([this](TObject*) { ++Clicks; }));
    Form->Show();
    QCoreApplication::processEvents();
  }
  // The button was created with the form as its owner and goes with it, so it is not freed
  // separately.
  ~TButtonForm() { Form->Free(); }
  // Half of the button's 80 by 30. Tests that compare a message's client point expect the same
  // 40,15, so a change of the button's size has to be carried over to them.
  TPoint Center() const { return Button->ClientToScreen(Point(40, 15)); }
};

TEST_F(WindowTest, AClickOnAForeignControlDuringALoopIsPeekedAndReachesItOnce) {
  TButtonForm f;
  const TWndHandle button = wm::HandleOfControl(f.Button);
  ASSERT_NE(button, NoWindow);
  EXPECT_EQ(wm::WindowFromPoint(f.Center()), button);
  wm::inject::Click(f.Center());
  // A loop looks at the press without removing it and ends.
  TMsg m;
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_NOREMOVE));
  EXPECT_EQ(m.Wnd, button);
  EXPECT_EQ(PointFromLParam(m.LParam), Point(40, 15));
  // A second look finds the press again, which proves that the first did not use it up. The click
  // count must still be zero, as looking alone delivers nothing.
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_NOREMOVE));
  EXPECT_EQ(f.Clicks, 0);
  // Afterwards the application's loop delivers press and release once.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(f.Clicks, 1);
  EXPECT_EQ(wm::QueueLength(), 0);
}

TEST_F(WindowTest, AClickBesideAMenuEndsItsLoopAndStillReachesTheControl) {
  TButtonForm f;
  const TWndHandle button = wm::HandleOfControl(f.Button);
  int loops = 0;
  {
    // A menu loop: a hidden window holds the capture; a press outside the
    // menu's windows is peeked and left, and the loop ends.
    TMessageWindow capture;
    wm::SetCapture(capture.Handle());
    wm::inject::Click(f.Center());
    TMsg m;
    // The capture is read again on every round, so the loop would also end if a dispatched message
    // took it away.
    while (wm::GetCapture() == capture.Handle()) {
      ++loops;
      if (wm::Peek(m, NoWindow, 0, 0, wm::PM_NOREMOVE)) {
        if (m.Message == WM_LBUTTONDOWN) {
          EXPECT_EQ(m.Wnd, capture.Handle());  // under capture
          // The message names the capture window, so the loop finds what really lies under the
          // pointer from the screen point instead.
          EXPECT_EQ(wm::WindowFromPoint(m.Pt), button);
          break;
        }
        // Messages other than the press, such as the move that precedes it in a click, are taken
        // out and dispatched. Left in the queue, they would be found again on every round and the
        // press behind them never reached.
        wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE);
        wm::Dispatch(m);
      } else {
        wm::Wait();
      }
    }
  }  // the capture window goes, and the capture with it
  EXPECT_EQ(wm::GetCapture(), NoWindow);
  EXPECT_EQ(f.Clicks, 0);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(f.Clicks, 1);
  EXPECT_GE(loops, 1);
}

TEST_F(WindowTest, InputOurWindowGetsForAPointOutsideItGoesToTheWindowThere) {
  // Under X11 a popup holding the pointer grab receives the press on a
  // form's button; once nobody holds the capture the press is the button's.
  TButtonForm f;
  TRecWindow popup(wkPopup, Bounds(10, 10, 60, 40));
  popup.Show();
  QWidget* host = popup.HostData()->Widget;
  const QPointF global(f.Center().X, f.Center().Y);
  // This point lies outside the popup's 60 by 40 area, which is what marks the press as belonging
  // to another window.
  const QPointF local = host->mapFromGlobal(global);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(host, &press);
  QCoreApplication::sendEvent(host, &release);
  TMsg m;
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_NOREMOVE));
  EXPECT_EQ(m.Wnd, wm::HandleOfControl(f.Button));
  EXPECT_EQ(PointFromLParam(m.LParam), Point(40, 15));
  ASSERT_TRUE(wm::Peek(m, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_NOREMOVE));
  EXPECT_EQ(f.Clicks, 0);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(f.Clicks, 1);
  EXPECT_EQ(popup.Count(WM_LBUTTONDOWN), 0);
}

// The same two copies are dispatched again after they have done their work. A foreign message
// stands for one input event, which is used up by the first dispatch, so the second round must not
// add a click.
TEST_F(WindowTest, DispatchingAForeignMessageTwiceDeliversItOnce) {
  TButtonForm f;
  wm::inject::Click(f.Center());
  wm::inject::Flush();
  TMsg down, up;
  ASSERT_TRUE(wm::Peek(down, NoWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_REMOVE));
  ASSERT_TRUE(wm::Peek(up, NoWindow, WM_LBUTTONUP, WM_LBUTTONUP, wm::PM_REMOVE));
  wm::Dispatch(down);
  wm::Dispatch(up);
  wm::Dispatch(down);
  wm::Dispatch(up);
  EXPECT_EQ(f.Clicks, 1);
}

TEST_F(WindowTest, AForeignMessageRemovedByALoopNeverReachesTheControl) {
  TButtonForm f;
  wm::inject::Click(f.Center());
  // Injected input has to be flushed into the queue before it can be discarded; otherwise the
  // count below could come out short.
  wm::inject::Flush();
  EXPECT_EQ(wm::Discard(WM_MOUSEFIRST, WM_MOUSELAST), 3);  // move, press, release
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(f.Clicks, 0);
  // Outside loops, with nothing queued, input goes straight to the control.
  wm::inject::Click(f.Center());
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Clicks, 1);
}

TEST_F(WindowTest, ASubclassProcedureMaySwallowAForeignMessage) {
  TButtonForm f;
  const TWndHandle button = wm::HandleOfControl(f.Button);
  int seen = 0;
  // Answering true means the message is dealt with and the control does not see it; false passes
  // it on. Only press and release are swallowed, which is enough to prevent the click.
  wm::SubclassWindow(button, [&](TMessage& m) {
    if (m.Msg != WM_LBUTTONDOWN && m.Msg != WM_LBUTTONUP) return false;
    ++seen;
    return true;
  });
  wm::inject::Click(f.Center());
  wm::inject::Flush();
  TMsg m;
  while (wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE)) wm::Dispatch(m);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(f.Clicks, 0);
  // Outside loops too the subclass procedure sees the control's input first.
  wm::inject::Click(f.Center());
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  // Two more than before: the press and release of the second click, this time without a loop
  // fetching them.
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(f.Clicks, 0);
  wm::UnsubclassWindow(button);
  wm::inject::Click(f.Center());
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(f.Clicks, 1);
}

TEST_F(WindowTest, AnEditInAPopupTakesTheFocusAndItsKeysOnce) {
  TRecWindow popup(wkPopup, Bounds(10, 10, 120, 40), 3);
  popup.Show();
  auto* edit = new TEdit(nullptr);
  wm::EmbedControl(edit, popup.Handle(), Rect(5, 5, 100, 25));
  const TWndHandle eh = wm::HandleOfControl(edit);
  EXPECT_TRUE(wm::IsChild(popup.Handle(), eh));
  EXPECT_EQ(wm::WindowFromPoint(popup.ClientToScreen(Point(10, 10))), eh);
  // A popup that does not take the focus gives it to the edit once it lets it.
  popup.SetAcceptsFocus(true);
  wm::SetFocus(eh);
  EXPECT_EQ(wm::GetFocus(), eh);
  // A key typed during a loop is a message for the edit; dispatched, the edit
  // types it once, and its character message types nothing more.
  wm::SetCapture(popup.Handle());
  wm::inject::Key('X', {});
  wm::inject::Flush();
  TMsg down = Next(WM_KEYDOWN, WM_KEYDOWN);
  ASSERT_EQ(down.Message, WM_KEYDOWN);
  EXPECT_EQ(down.Wnd, eh);
  EXPECT_EQ(edit->GetText(), "");
  // Translate makes the character message out of the key message, so it has to come before the
  // search for WM_CHAR. The text changes when the key is dispatched; the character dispatched
  // afterwards must not type a second x.
  wm::Translate(down);
  wm::Dispatch(down);
  TMsg ch = Next(WM_CHAR, WM_CHAR);
  EXPECT_EQ(ch.Wnd, eh);
  wm::Dispatch(ch);
  EXPECT_EQ(edit->GetText(), "x");
  wm::ReleaseCapture();
  // The edit was created without an owner, so the test frees it, while the popup that holds it
  // still exists.
  edit->Free();
}

TEST_F(WindowTest, AnOwnWindowThatTakesTheFocusGetsTheKeys) {
  TRecWindow popup(wkPopup, Bounds(10, 10, 60, 40));
  popup.Show();
  wm::SetFocus(popup.Handle());  // refused: it does not take the focus
  EXPECT_NE(wm::GetFocus(), popup.Handle());
  popup.SetAcceptsFocus(true);
  wm::SetFocus(popup.Handle());
  EXPECT_EQ(wm::GetFocus(), popup.Handle());
  EXPECT_EQ(wm::GetActiveWindow(), popup.Handle());
  wm::inject::Key(VK_DOWN, {ssShift});
  wm::inject::Flush();
  TMsg m = Next(WM_KEYDOWN, WM_KEYDOWN);
  EXPECT_EQ(m.Wnd, popup.Handle());
  EXPECT_EQ(m.WParam, VK_DOWN);
  EXPECT_TRUE(m.Shift.Contains(ssShift));
}

TEST_F(WindowTest, MovesOfForeignTopLevelWindowsAreObserved) {
  TButtonForm f;
  const TWndHandle form = wm::HandleOfControl(f.Form);
  std::vector<TWindowPos> moves;
  const Integer id = wm::AddWndProcObserver([&](const wm::TWndProcCall& c) {
    // LParam is only a pointer to the position, so the value is copied during the call for use
    // after it.
    if (c.Wnd == form && c.Message == WM_WINDOWPOSCHANGED) moves.push_back(*reinterpret_cast<TWindowPos*>(c.LParam));
  });
  f.Form->SetBounds(320, 310, 220, 130);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // The observer refers to local variables of this test and must be removed before they go out of
  // scope.
  wm::RemoveObserver(id);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().Wnd, form);
  EXPECT_EQ(moves.back().X, wm::GetWindowRect(form).Left);
}

TEST_F(WindowTest, PaintRunsNonClientThenEraseThenClient) {
  TRecWindow w(wkPopup, Bounds(10, 10, 40, 30), 2);
  w.Show();
  w.Update();
  const std::vector<Cardinal> order{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT};
  EXPECT_EQ(w.PaintOrder, order);
  // An invalidation without erasing paints the client area only.
  w.PaintOrder.clear();
  const TRect r = Rect(0, 0, 5, 5);
  w.Invalidate(&r, false);
  w.Update();
  EXPECT_EQ(w.PaintOrder, std::vector<Cardinal>{WM_PAINT});
  // Nothing invalid: nothing painted.
  w.PaintOrder.clear();
  w.Update();
  EXPECT_TRUE(w.PaintOrder.empty());
  // Flushing the thread's painting paints what waits.
  w.Invalidate();
  wm::FlushPaints();
  // A full invalidation erases by default but leaves the frame alone, so WM_NCPAINT does not come
  // again.
  EXPECT_EQ(w.PaintOrder, (std::vector<Cardinal>{WM_ERASEBKGND, WM_PAINT}));
}

TEST_F(WindowTest, ApplicationActivationIsSentToTopLevelWindows) {
  TRecWindow w(wkPopup, Bounds(10, 10, 40, 30));
  w.Show();
  std::vector<TWParam> seen;
  const Integer id = wm::AddWndProcObserver([&](const wm::TWndProcCall& c) {
    if (c.Wnd == w.Handle() && c.Message == WM_ACTIVATEAPP) seen.push_back(c.WParam);
  });
  QApplicationStateChangeEvent off(Qt::ApplicationInactive);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &off);
  QApplicationStateChangeEvent on(Qt::ApplicationActive);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &on);
  wm::RemoveObserver(id);
  // WParam is 0 for leaving and 1 for becoming active, in the order the two state changes were
  // sent.
  EXPECT_EQ(seen, (std::vector<TWParam>{0, 1}));
  EXPECT_EQ(w.Count(WM_ACTIVATEAPP), 2);
}

TEST_F(WindowTest, ExposesDoNotPaintWhileAnOverlayShows) {
  TRecWindow w(wkPopup, Bounds(10, 10, 40, 30));
  TBitmap snapshot;
  snapshot.SetSize(40, 30);
  TWindowOverlay overlay{&snapshot, Point(0, -10), 255};
  // The order matters: the window exists first, then gets the overlay, and only then is shown, so
  // the overlay is already in place when the first expose comes.
  w.Handle();
  w.SetOverlay(&overlay);
  w.Show();  // first show with pending painting
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  wm::FlushPaints();
  w.Update();
  EXPECT_TRUE(w.PaintOrder.empty());
  // A later step moves the overlay: still no painting.
  overlay.Offset = Point(0, -5);
  w.SetOverlay(&overlay);
  EXPECT_TRUE(w.PaintOrder.empty());
  // A real invalidation paints.
  w.Invalidate();
  w.Update();
  EXPECT_EQ(w.Count(WM_PAINT), 1);
  // Without the overlay the window paints as usual.
  w.PaintOrder.clear();
  w.SetOverlay(nullptr);
  w.Invalidate();
  w.Update();
  // Count is not affected by clearing PaintOrder, so it goes from 1 to 2 here.
  EXPECT_EQ(w.Count(WM_PAINT), 2);
}

TEST_F(WindowTest, PrintPaintsFrameBackgroundAndClientIntoAMemoryDC) {
  TRecWindow w(wkPopup, Bounds(10, 10, 40, 30), 3);
  w.SetColor(clRed);
  w.Handle();
  auto dc = TDC::CreateMemoryDC(40, 30);
  // The window is never shown; it paints into the given DC on request. The client part arrives as
  // WM_PRINTCLIENT in place of WM_PAINT.
  w.Perform(WM_PRINT, reinterpret_cast<TWParam>(dc.get()), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  const std::vector<Cardinal> order{WM_NCPAINT, WM_ERASEBKGND, WM_PRINTCLIENT};
  EXPECT_EQ(w.PaintOrder, order);
  // The background was erased inside the client area only.
  EXPECT_EQ(ColorToRGB(dc->GetPixels(3, 3)), ColorToRGB(clRed));
  // With a frame of 3 the client area runs from 3,3 up to but not including 37,27. The checks take
  // the first and last pixel inside and their diagonal neighbours outside.
  EXPECT_EQ(ColorToRGB(dc->GetPixels(36, 26)), ColorToRGB(clRed));
  EXPECT_NE(ColorToRGB(dc->GetPixels(2, 2)), ColorToRGB(clRed));
  EXPECT_NE(ColorToRGB(dc->GetPixels(37, 27)), ColorToRGB(clRed));
}

TEST_F(WindowTest, MouseLeaveIsPostedOnceWhenThePointerLeaves) {
  TRecWindow w(wkPopup, Bounds(10, 10, 40, 30), 2);
  w.Show();
  wm::inject::Mouse(wm::inject::maMove, Point(20, 20));
  Drain();
  ASSERT_TRUE(wm::TrackMouseLeave(w.Handle(), wm::TME_LEAVE));
  wm::inject::Mouse(wm::inject::maMove, Point(25, 25));
  wm::inject::Flush();
  // WM_NULL means that Next found nothing: 25,25 is still within the client area, which spans 12
  // to 48 across and 12 to 38 down.
  EXPECT_EQ(Next(WM_MOUSELEAVE, WM_MOUSELEAVE).Message, WM_NULL);
  // Onto the frame leaves the client area.
  wm::inject::Mouse(wm::inject::maMove, Point(11, 11));
  wm::inject::Mouse(wm::inject::maMove, Point(400, 400));
  wm::inject::Flush();
  TMsg m = Next(WM_MOUSELEAVE, WM_MOUSELEAVE);
  EXPECT_EQ(m.Wnd, w.Handle());
  // One request gives one message. The pointer went on from the frame to 400,400, but the tracking
  // had ended with the first leave.
  EXPECT_EQ(Next(WM_MOUSELEAVE, WM_MOUSELEAVE).Message, WM_NULL);
  // Tracking a window the pointer is not over posts at once.
  ASSERT_TRUE(wm::TrackMouseLeave(w.Handle(), wm::TME_LEAVE));
  EXPECT_EQ(Next(WM_MOUSELEAVE, WM_MOUSELEAVE).Wnd, w.Handle());
}

TEST_F(WindowTest, WindowFromPointFindsTopmostPopupsAndChildren) {
  TRecWindow lower(wkPopup, Bounds(10, 10, 100, 100));
  TRecWindow upper(wkPopup, Bounds(50, 50, 100, 100));
  lower.Show();
  upper.Show();
  lower.Handle();
  TRecWindow child(wkChild, Bounds(5, 5, 20, 20), 0, lower.Handle());
  child.Show();
  // The popups overlap from 50 to 110 in both directions, and the one shown later is on top. The
  // child covers 15 to 35 on the screen, so 20,20 hits it and 40,15 passes to its right and hits
  // the lower popup.
  EXPECT_EQ(wm::WindowFromPoint(Point(60, 60)), upper.Handle());
  EXPECT_EQ(wm::WindowFromPoint(Point(20, 20)), child.Handle());
  EXPECT_EQ(wm::WindowFromPoint(Point(40, 15)), lower.Handle());
  EXPECT_EQ(wm::GetParent(child.Handle()), lower.Handle());
  EXPECT_TRUE(wm::IsChild(lower.Handle(), child.Handle()));
  EXPECT_FALSE(wm::IsChild(child.Handle(), lower.Handle()));
  EXPECT_EQ(wm::ChildWindows(lower.Handle()), std::vector<TWndHandle>{child.Handle()});
  child.SetEnabled(false);
  // The flag says whether disabled windows count. With false the search goes through the disabled
  // child to its parent.
  EXPECT_EQ(wm::WindowFromPoint(Point(20, 20), true), child.Handle());
  EXPECT_EQ(wm::WindowFromPoint(Point(20, 20), false), lower.Handle());
  // Raising the lower one puts it on top.
  wm::SetWindowPos(lower.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(wm::WindowFromPoint(Point(60, 60)), lower.Handle());
  upper.Hide();
  EXPECT_FALSE(wm::IsWindowVisible(upper.Handle()));
  // This point lies only within the upper popup, so once that is hidden nothing is left there.
  EXPECT_EQ(wm::WindowFromPoint(Point(140, 140)), NoWindow);
}

TEST_F(WindowTest, AChildInsideAControlIsPlacedInIt) {
  TButtonForm f;
  const TRect b = Bounds(30, 60, 50, 20);
  struct TInForm : TRecWindow {
    TForm* Parent;
    // Parent is set after the base constructor has run, so the handle must not be created before
    // construction is complete. Here that happens at Show.
    TInForm(TForm* p, TRect r) : TRecWindow(wkChild, r), Parent(p) {}
    void CreateParams(TCreateParams& p) override {
      TRecWindow::CreateParams(p);
      p.ParentControl = Parent;
    }
  } w(f.Form, b);
  w.Show();
  EXPECT_EQ(wm::GetParent(w.Handle()), wm::HandleOfControl(f.Form));
  EXPECT_EQ(w.ClientToScreen(Point(0, 0)), f.Form->ClientToScreen(Point(30, 60)));
  EXPECT_EQ(wm::WindowFromPoint(f.Form->ClientToScreen(Point(35, 65))), w.Handle());
}

TEST_F(WindowTest, AChildWindowEndsWithTheControlHoldingIt) {
  struct TInControl : TRecWindow {
    TWinControl* Parent;
    TInControl(TWinControl* p, TRect r) : TRecWindow(wkChild, r), Parent(p) {}
    void CreateParams(TCreateParams& p) override {
      TRecWindow::CreateParams(p);
      p.ParentControl = Parent;
    }
  };
  // The holder is once a panel inside a form that stays and once a whole form, since the child
  // must end with either kind.
  for (const bool inForm : {false, true}) {
    SCOPED_TRACE(inForm ? "form" : "panel");
    TButtonForm f;
    TWinControl* holder = f.Form;
    auto* other = new TForm(nullptr);
    if (inForm) {
      holder = other;
      other->SetBounds(600, 300, 200, 120);
      other->Show();
    } else {
      auto* panel = new TPanel(f.Form);
      panel->SetParent(f.Form);
      panel->SetBounds(10, 60, 150, 50);
      holder = panel;
    }
    TInControl w(holder, Bounds(5, 5, 40, 20));
    w.Show();
    const TWndHandle h = w.Handle();
    const TPoint inside = w.ClientToScreen(Point(2, 2));
    EXPECT_EQ(wm::WindowFromPoint(inside), h);
    // The holder goes while w, the C++ object, lives on. Its handle must end with the control, and
    // w must know that it has none, so that its own destructor does not destroy the window a
    // second time.
    holder->Free();
    EXPECT_FALSE(wm::IsWindow(h));
    EXPECT_FALSE(w.HandleAllocated());
    EXPECT_EQ(w.Count(WM_DESTROY), 1);
    EXPECT_NE(wm::WindowFromPoint(inside), h);
    // In the form case the holder was this form and is already freed; in the panel case it is
    // unused and still has to go.
    if (!inForm) other->Free();
  }
}

TEST_F(WindowTest, MonitorQueriesUseTheTable) {
  TSystemSettings s;
  // Two monitors side by side. The first loses 30 rows at the bottom to its work area, the second
  // 30 at the top, so a mix-up of monitor and work rectangle shows in either.
  s.Monitors = {{Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 770), true},
                {Rect(1000, 0, 1800, 600), Rect(1000, 30, 1800, 600), false}};
  TSystemSettingsOverride fix(s);
  struct Case {
    TPoint p;
    TRect monitor;
    TRect work;
  };
  const Case cases[] = {
      {Point(10, 10), Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 770)},
      {Point(1200, 100), Rect(1000, 0, 1800, 600), Rect(1000, 30, 1800, 600)},
      {Point(1500, 700), Rect(1000, 0, 1800, 600), Rect(1000, 30, 1800, 600)},  // below the second: nearest
      {Point(-50, 900), Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 770)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wm::MonitorRectFromPoint(c.p, false), c.monitor);
    EXPECT_EQ(wm::MonitorRectFromPoint(c.p, true), c.work);
  }
  EXPECT_EQ(wm::MonitorCount(), 2);
  // The larger share decides: 100 columns lie on the first monitor and 300 on the second. In the
  // next line it is 100 against 50, so the first one wins.
  EXPECT_EQ(wm::MonitorRectFromRect(Rect(900, 10, 1300, 50), false), Rect(1000, 0, 1800, 600));
  EXPECT_EQ(wm::MonitorRectFromRect(Rect(900, 10, 1050, 50), true), Rect(0, 0, 1000, 770));
  EXPECT_EQ(wm::PrimaryMonitorRect(true), Rect(0, 0, 1000, 770));
}

TEST_F(WindowTest, SettingsAreFixedForATestAndRestored) {
  const Integer before = SystemSettings().MenuShowDelay;
  {
    TSystemSettings s;
    s.MenuShowDelay = 17;
    s.MenuAnimation = true;
    TSystemSettingsOverride fix(s);
    EXPECT_EQ(SystemSettings().MenuShowDelay, 17);
    EXPECT_TRUE(SystemSettings().MenuAnimation);
    // The override replaces the settings as a whole: a field left alone in s reads as its default,
    // not as the value in force before.
    EXPECT_FALSE(SystemSettings().SoundEventActive);
  }
  EXPECT_EQ(SystemSettings().MenuShowDelay, before);
}

TEST_F(WindowTest, BeepsAreCounted) {
  const Integer before = wm::BeepCount();
  wm::MessageBeep();
  // The counter runs on for the whole process, so only the difference is compared.
  EXPECT_EQ(wm::BeepCount(), before + 1);
}

}  // namespace
