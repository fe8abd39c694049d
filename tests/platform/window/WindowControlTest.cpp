// Controls and forms that are windows of the window layer: handle, window
// procedure, non-client area, child controls, and moving between parents.
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/internal/ControlImpl.h"
#include "platform/internal/WindowHost.h"
#include "platform/window/SysColors.h"
#include "platform/window/WindowControl.h"
#include "platform/testkit/InputInjection.h"
#include "platform/testkit/WindowTestKit.h"
#include "tests/platform/window/WindowTestSupport.h"

using namespace wtest;

namespace {

constexpr TLResult kGripCode = 2000;

// A control with a frame: Frame pixels on every side plus a grip of Grip
// pixels on the left; the frame answers the private hit code 2000.
class TFramedControl : public TWindowedControl {
 public:
  explicit TFramedControl(TComponent* owner) : TWindowedControl(owner) {}
  ~TFramedControl() override { ++*Destroyed; }
  Integer Frame = 3, Grip = 6;
  std::vector<TMessage> Log;
  std::vector<std::string> Events;
  std::shared_ptr<int> Destroyed = std::make_shared<int>(0);
  std::shared_ptr<int> DestroyMessages = std::make_shared<int>(0);
  int Paints = 0, Resizes = 0;

  void WndProc(TMessage& m) override {
    Log.push_back(m);
    switch (m.Msg) {
      case WM_NCCALCSIZE: {
        auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam);
        p->Rect.Left += Frame + Grip;
        p->Rect.Top += Frame;
        p->Rect.Right -= Frame;
        p->Rect.Bottom -= Frame;
        m.Result = 0;
        return;
      }
      case WM_NCHITTEST:
        DefaultHandler(m);
        if (m.Result != HTCLIENT && PtInRect(wm::GetWindowRect(Handle()), PointFromLParam(m.LParam)))
          m.Result = kGripCode;
        return;
      case WM_DESTROY:
        ++*DestroyMessages;
        break;
      default:
        break;
    }
    TWindowedControl::WndProc(m);
  }
  int Count(Cardinal msg) const {
    return static_cast<int>(std::count_if(Log.begin(), Log.end(), [&](const TMessage& m) { return m.Msg == msg; }));
  }
  const TMessage* Last(Cardinal msg) const {
    for (auto it = Log.rbegin(); it != Log.rend(); ++it)
      if (it->Msg == msg) return &*it;
    return nullptr;
  }

 protected:
  void Paint(TDC& dc) override {
    ++Paints;
    dc.FillRect(Rect(0, 0, 4, 4), clRed);
  }
  void Resize() override { ++Resizes; }
  void MouseDown(TMouseButton b, TShiftState s, Integer x, Integer y) override {
    Events.push_back(std::string("down ") + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," +
                     std::to_string(y) + (s.Contains(ssDouble) ? " double" : ""));
  }
  void MouseUp(TMouseButton, TShiftState, Integer x, Integer y) override {
    Events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  }

 public:
  void Click() override { Events.push_back("click"); }
};

// A tool-window form with a 2-pixel frame and a 10-pixel caption.
class TToolForm : public TWindowedForm {
 public:
  explicit TToolForm(TComponent* owner) : TWindowedForm(owner) {}
  std::vector<Cardinal> Log;
  void WndProc(TMessage& m) override {
    Log.push_back(m.Msg);
    if (m.Msg == WM_NCCALCSIZE) {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam);
      InflateRect(p->Rect, -2, -2);
      p->Rect.Top += 10;
      return;
    }
    TWindowedForm::WndProc(m);
  }
};

class WindowControlTest : public WindowLayerTest {
 protected:
  void SetUp() override {
    WindowLayerTest::SetUp();
    form_ = new TForm(nullptr);
    form_->SetBounds(200, 200, 300, 200);
    form_->Show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (form_) form_->Free();
    WindowLayerTest::TearDown();
  }
  // The screen point of a control-relative point through Qt, to compare
  // with what the layer says.
  static TPoint WidgetScreen(TControl* c, TPoint p) {
    const QPoint g = c->Impl()->Widget()->mapToGlobal(QPoint(p.X, p.Y));
    return Point(g.x(), g.y());
  }
  TForm* form_ = nullptr;
};

TEST_F(WindowControlTest, AControlIsAWindowWithAClientAreaOfItsOwn) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  const TWndHandle h = c->Handle();
  ASSERT_NE(h, NoWindow);
  EXPECT_EQ(wm::HandleOfControl(c), h);
  EXPECT_EQ(TWindowedControl::FromHandle(h), c);
  EXPECT_EQ(wm::ControlOfHandle(h), c);
  EXPECT_EQ(wm::GetParent(h), wm::HandleOfControl(form_));
  EXPECT_TRUE(wm::IsWindowVisible(h));
  EXPECT_EQ(c->GetClientWidth(), 100 - 12);
  EXPECT_EQ(c->GetClientHeight(), 40 - 6);
  EXPECT_EQ(c->ClientRectInWindow(), Rect(9, 3, 97, 37));
  // Client coordinates start inside the frame.
  EXPECT_EQ(c->ClientToScreen(Point(0, 0)), WidgetScreen(form_, Point(10 + 9, 20 + 3)));
  EXPECT_EQ(wm::ClientToScreen(h, Point(1, 2)), c->ClientToScreen(Point(1, 2)));
  EXPECT_EQ(wm::WindowFromPoint(c->ClientToScreen(Point(5, 5))), h);
}

TEST_F(WindowControlTest, MouseInputIsClassifiedByTheHitTest) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  testkit::Pump();
  struct Case {
    const char* name;
    TPoint screen;
    wm::inject::TMouseAction action;
    std::vector<std::string> events;
    Cardinal ncMessage;
  };
  const TPoint grip = WidgetScreen(c, Point(4, 20));
  const TPoint client = c->ClientToScreen(Point(7, 8));
  const std::vector<Case> cases = {
      {"press and release in the client", client, wm::inject::maPress, {"down 0 7,8", "up 7,8", "click"}, 0},
      {"press in the frame", grip, wm::inject::maPress, {}, WM_NCLBUTTONDOWN},
      {"double click in the client", client, wm::inject::maDoubleClick, {"down 0 7,8 double", "up 7,8"}, 0},
      {"double click in the frame", grip, wm::inject::maDoubleClick, {}, WM_NCLBUTTONDBLCLK},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c->Events.clear();
    c->Log.clear();
    wm::inject::Mouse(wm::inject::maMove, k.screen);
    wm::inject::Mouse(k.action, k.screen);
    wm::inject::Mouse(wm::inject::maRelease, k.screen);
    testkit::Pump();
    EXPECT_EQ(c->Events, k.events);
    if (k.ncMessage != 0) {
      const TMessage* m = c->Last(k.ncMessage);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(static_cast<TLResult>(m->WParam), kGripCode);
      EXPECT_EQ(PointFromLParam(m->LParam), k.screen);
    }
  }
}

TEST_F(WindowControlTest, PaintingGoesThroughTheWindow) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  wm::FlushPaints();
  const int nc = c->Count(WM_NCPAINT);
  const int paints = c->Paints;
  EXPECT_GE(nc, 1);
  EXPECT_GE(paints, 1);
  // The client painting lands inside the frame, at the client's origin.
  const QImage& surface = c->Window()->HostData()->Surface;
  EXPECT_EQ(QColor(surface.pixel(9, 3)), QColor(Qt::red));
  EXPECT_NE(QColor(surface.pixel(8, 2)), QColor(Qt::red));
  // Qt's own repaint shows the surface again without painting.
  c->Impl()->Widget()->repaint();
  EXPECT_EQ(c->Paints, paints);
  c->Invalidate();
  c->Update();
  EXPECT_EQ(c->Paints, paints + 1);
  EXPECT_EQ(c->Count(WM_NCPAINT), nc);
  c->RepaintWithFrame();
  EXPECT_EQ(c->Count(WM_NCPAINT), nc + 1);
}

TEST_F(WindowControlTest, ChildControlsSitInTheClientAreaAndFollowTheFrame) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 200, 60);
  auto* edit = new TEdit(form_);
  edit->SetParent(c);
  edit->SetBounds(5, 4, 50, 20);
  auto* fill = new TPanel(form_);
  fill->SetParent(c);
  fill->SetAlign(alRight);
  fill->SetWidth(30);
  EXPECT_EQ(WidgetScreen(edit, Point(0, 0)), c->ClientToScreen(Point(5, 4)));
  EXPECT_EQ(fill->BoundsRect(), Rect(c->GetClientWidth() - 30, 0, c->GetClientWidth(), c->GetClientHeight()));
  EXPECT_EQ(WidgetScreen(fill, Point(0, 0)), c->ClientToScreen(Point(c->GetClientWidth() - 30, 0)));
  // A new frame moves and re-aligns them with the client area.
  c->Grip = 20;
  c->RefreshFrame();
  EXPECT_EQ(c->GetClientWidth(), 200 - 26);
  EXPECT_EQ(WidgetScreen(edit, Point(0, 0)), c->ClientToScreen(Point(5, 4)));
  EXPECT_EQ(fill->GetLeft(), c->GetClientWidth() - 30);
  EXPECT_EQ(WidgetScreen(fill, Point(0, 0)), c->ClientToScreen(Point(c->GetClientWidth() - 30, 0)));
  // The edit takes its own input.
  EXPECT_EQ(wm::WindowFromPoint(c->ClientToScreen(Point(10, 10))), wm::HandleOfControl(edit));
  // Leaving the control puts it back to plain placement.
  edit->SetParent(form_);
  edit->SetBounds(5, 4, 50, 20);
  EXPECT_EQ(WidgetScreen(edit, Point(0, 0)), WidgetScreen(form_, Point(5, 4)));
}

TEST_F(WindowControlTest, AlignAndBoundsStayInStepBothWays) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetHeight(30);
  c->SetAlign(alTop);
  EXPECT_EQ(c->BoundsRect(), Rect(0, 0, form_->GetClientWidth(), 30));
  EXPECT_EQ(c->Window()->BoundsRect(), c->BoundsRect());
  const int resizes = c->Resizes;
  // A change made through the handle reaches the control.
  wm::SetWindowPos(c->Handle(), 0, 0, 0, form_->GetClientWidth(), 45, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(c->GetHeight(), 45);
  EXPECT_GT(c->Resizes, resizes);
  auto* below = new TPanel(form_);
  below->SetParent(form_);
  below->SetAlign(alClient);
  EXPECT_EQ(below->GetTop(), 45);
  c->SetVisible(false);
  EXPECT_FALSE(wm::IsWindowVisible(c->Handle()));
  EXPECT_FALSE(c->Window()->Visible());
  EXPECT_EQ(below->GetTop(), 0);
  c->SetVisible(true);
  EXPECT_TRUE(wm::IsWindowVisible(c->Handle()));
  EXPECT_TRUE(c->Window()->Visible());
}

TEST_F(WindowControlTest, AControlWithoutParentShowsNothing) {
  auto* c = new TFramedControl(nullptr);
  c->SetBounds(10, 10, 50, 20);
  c->SetVisible(true);
  testkit::Pump();
  QWidget* w = c->Impl()->Widget();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isWindow());
  EXPECT_EQ(wm::GetParent(c->Handle()), NoWindow);
  c->SetParent(form_);
  EXPECT_TRUE(wm::IsWindowVisible(c->Handle()));
  c->Free();
}

// The same window moves from the form into a windowed control, into a
// tool-window form and back, keeping its handle, capture, timer and pixels.
TEST_F(WindowControlTest, MovingBetweenParentsKeepsTheWindow) {
  auto* dock = new TFramedControl(form_);
  dock->SetParent(form_);
  dock->SetBounds(0, 0, 300, 50);
  auto* tool = new TToolForm(nullptr);
  tool->SetOwnerForm(form_);
  tool->SetBounds(600, 400, 120, 60);
  tool->SetVisible(true);
  auto* bar = new TFramedControl(form_);
  bar->Frame = 1;
  bar->Grip = 0;
  bar->SetParent(form_);
  bar->SetBounds(20, 100, 80, 24);
  auto* edit = new TEdit(form_);
  edit->SetParent(bar);
  edit->SetBounds(2, 2, 30, 18);
  wm::FlushPaints();
  const TWndHandle h = bar->Handle();
  wm::SetCapture(h);
  int ticks = 0;
  wm::SetTimer(h, 7, 1, [&](TWndHandle, Cardinal) { ++ticks; });
  ASSERT_TRUE(wm::TrackMouseLeave(h, wm::TME_LEAVE));
  const int paints = bar->Paints;

  struct Step {
    const char* name;
    TWinControl* parent;
  };
  for (const Step& s : {Step{"into the dock", dock}, Step{"floating", tool}, Step{"back on the form", form_},
                        Step{"into the dock again", dock}}) {
    SCOPED_TRACE(s.name);
    bar->SetParent(s.parent);
    bar->SetBounds(4, 3, 80, 24);
    EXPECT_EQ(bar->Handle(), h);
    EXPECT_EQ(bar->GetParent(), s.parent);
    EXPECT_EQ(wm::GetParent(h), wm::HandleOfControl(s.parent));
    EXPECT_EQ(wm::GetCapture(), h);
    EXPECT_TRUE(wm::IsWindowVisible(h));
    EXPECT_TRUE(bar->Window()->Visible());
    // Placed in the new parent's client area.
    const TPoint origin = s.parent == form_ ? WidgetScreen(form_, Point(4, 3))
                          : s.parent == dock ? dock->ClientToScreen(Point(4, 3))
                                             : tool->ClientToScreen(Point(4, 3));
    EXPECT_EQ(WidgetScreen(bar, Point(0, 0)), origin);
    EXPECT_EQ(wm::GetWindowRect(h).Left, origin.X);
    // Its child control went along.
    EXPECT_EQ(WidgetScreen(edit, Point(0, 0)), bar->ClientToScreen(Point(2, 2)));
    // Pixels are kept: nothing had to paint again.
    EXPECT_EQ(QColor(bar->Window()->HostData()->Surface.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(bar->Paints, paints);
  }
  ticks = 0;
  EXPECT_TRUE(testkit::WaitUntil([&] { return ticks > 0; }));
  wm::ReleaseCapture();
  tool->Free();
}

TEST_F(WindowControlTest, AToolFormIsAFramelessNonActivatingWindow) {
  auto* tool = new TToolForm(nullptr);
  int closes = 0, shows = 0;
  tool->SetOnClose(TCloseEvent([&](TObject*, TCloseAction&) { ++closes; }));
  tool->SetOnShow(TNotifyEvent([&](TObject*) { ++shows; }));
  tool->SetBounds(500, 300, 100, 50);
  EXPECT_EQ(tool->GetClientWidth(), 96);
  EXPECT_EQ(tool->GetClientHeight(), 36);
  tool->SetClientHeight(40);
  EXPECT_EQ(tool->GetHeight(), 54);
  tool->SetVisible(true);
  QWidget* w = tool->Impl()->Widget();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_EQ(wm::GetWindowRect(tool->Handle()), Bounds(500, 300, 100, 54));
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(wm::Send(tool->Handle(), WM_MOUSEACTIVATE), MA_NOACTIVATE);
  // Stays above the form it belongs to.
  tool->SetOwnerForm(form_);
  EXPECT_EQ(w->parentWidget(), form_->Impl()->Widget());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(wm::GetWindowRect(tool->Handle()), Bounds(500, 300, 100, 54));
  EXPECT_EQ(wm::OwnedWindows(wm::HandleOfControl(form_)), std::vector<TWndHandle>{tool->Handle()});
  // Found above its owner where they overlap.
  tool->SetBounds(250, 260, 100, 54);
  EXPECT_EQ(wm::WindowFromPoint(Point(260, 270)), tool->Handle());
  tool->SetBounds(500, 300, 100, 54);
  // Closing from the frame is the form's close.
  wm::Send(tool->Handle(), WM_CLOSE);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(tool->GetVisible());
  // The owner going leaves the tool window alone.
  const TWndHandle h = tool->Handle();
  form_->Free();
  form_ = nullptr;
  EXPECT_TRUE(wm::IsWindow(h));
  EXPECT_EQ(tool->OwnerForm(), nullptr);
  tool->Free();
  EXPECT_FALSE(wm::IsWindow(h));
}

TEST_F(WindowControlTest, FreeingEndsTheWindowAndItsChildren) {
  auto* dock = new TFramedControl(form_);
  dock->SetParent(form_);
  dock->SetBounds(0, 0, 300, 50);
  auto* bar = new TFramedControl(form_);
  bar->SetParent(dock);
  bar->SetBounds(2, 2, 60, 20);
  auto* edit = new TEdit(form_);
  edit->SetParent(bar);
  const TWndHandle hd = dock->Handle(), hb = bar->Handle();
  auto barGone = bar->Destroyed;
  auto barDestroyMessages = bar->DestroyMessages;
  auto dockGone = dock->Destroyed;
  auto dockDestroyMessages = dock->DestroyMessages;
  // The window procedure of the derived class still sees WM_DESTROY.
  bar->Free();
  EXPECT_EQ(*barGone, 1);
  EXPECT_EQ(*barDestroyMessages, 1);
  EXPECT_FALSE(wm::IsWindow(hb));
  EXPECT_TRUE(wm::IsWindow(hd));
  auto* bar2 = new TFramedControl(form_);
  bar2->SetParent(dock);
  auto bar2Gone = bar2->Destroyed;
  form_->Free();
  form_ = nullptr;
  EXPECT_EQ(*dockGone, 1);
  EXPECT_EQ(*dockDestroyMessages, 1);
  EXPECT_EQ(*bar2Gone, 1);
  EXPECT_FALSE(wm::IsWindow(hd));
}

}  // namespace

namespace {

TEST_F(WindowControlTest, AFormShownOrHiddenIsHeardAsAWindowPositionChange) {
  std::vector<std::pair<TWndHandle, Cardinal>> seen;
  const Integer id = wm::AddWndProcObserver([&](const wm::TWndProcCall& c) {
    if (c.Message == WM_WINDOWPOSCHANGED && c.LParam)
      seen.emplace_back(c.Wnd, reinterpret_cast<const TWindowPos*>(c.LParam)->Flags);
  });
  auto* other = new TForm(nullptr);
  other->SetBounds(50, 50, 120, 80);
  const TWndHandle h = wm::HandleOfControl(other);
  auto flagsSeen = [&] {
    Cardinal f = 0;
    for (const auto& [wnd, flags] : seen)
      if (wnd == h) f |= flags;
    seen.clear();
    return f;
  };
  other->Show();
  testkit::Pump();
  EXPECT_TRUE(flagsSeen() & SWP_SHOWWINDOW);
  other->SetVisible(false);
  testkit::Pump();
  EXPECT_TRUE(flagsSeen() & SWP_HIDEWINDOW);
  wm::RemoveObserver(id);
  other->Free();
}

TEST_F(WindowControlTest, TheShiftStateOfTheLastFetchedMessageIsKept) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  const TPoint p = c->ClientToScreen(Point(5, 5));
  wm::inject::Mouse(wm::inject::maPress, p, mbLeft, TShiftState{ssCtrl});
  wm::inject::Mouse(wm::inject::maRelease, p, mbLeft, TShiftState{});
  wm::inject::Flush();
  TMsg m;
  ASSERT_TRUE(wm::Peek(m, c->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, wm::PM_REMOVE));
  EXPECT_TRUE(wm::GetMessageShift().Contains(ssCtrl));
  EXPECT_TRUE(wm::GetMessageShift().Contains(ssLeft));
  ASSERT_TRUE(wm::Peek(m, c->Handle(), WM_LBUTTONUP, WM_LBUTTONUP, wm::PM_REMOVE));
  EXPECT_FALSE(wm::GetMessageShift().Contains(ssCtrl));
}

}  // namespace

namespace {

TEST_F(WindowControlTest, TheDesktopDCShowsOutlinesOverEverythingUntilFreed) {
  auto topLevelOverlays = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && wm::internal::IsDesktopOverlay(w)) ++n;
    return n;
  };
  const TPoint inForm = WidgetScreen(form_, Point(20, 20));
  const TWndHandle under = wm::WindowFromPoint(inForm);
  {
    auto dc = wm::GetDesktopDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(wm::GetDesktopDC(), nullptr);  // one at a time
    EXPECT_EQ(topLevelOverlays(), 1);
    // Screen coordinates; an inversion drawn twice restores the pixels.
    const TColor before = dc->GetPixels(inForm.X, inForm.Y);
    dc->PatBlt(inForm.X - 5, inForm.Y - 5, 10, 10, DSTINVERT);
    EXPECT_NE(dc->GetPixels(inForm.X, inForm.Y), before);
    dc->PatBlt(inForm.X - 5, inForm.Y - 5, 10, 10, DSTINVERT);
    EXPECT_EQ(dc->GetPixels(inForm.X, inForm.Y), before);
    // The picture is no window: pointing still finds the form.
    EXPECT_EQ(wm::WindowFromPoint(inForm), under);
  }
  EXPECT_EQ(topLevelOverlays(), 0);
  EXPECT_NE(wm::GetDesktopDC(), nullptr);
}

}  // namespace

namespace {

// The second press of a double click comes from X11 as a double-click event
// alone, from other platforms as a press followed by one: either way the
// window sees one press and one double click.
TEST_F(WindowControlTest, ASecondPressArrivingAsADoubleClickEventAloneIsKept) {
  auto* c = new TFramedControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  testkit::Pump();
  QWidget* host = c->Impl()->Widget();
  const TPoint client = Point(7, 8);
  const QPointF local(client.X + 9, client.Y + 3);
  const TPoint g = c->ClientToScreen(client);
  const QPointF global(g.X, g.Y);
  auto send = [&](QEvent::Type t) {
    const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(t, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(host, &e);
  };
  using Seq = std::vector<QEvent::Type>;
  const QEvent::Type P = QEvent::MouseButtonPress, R = QEvent::MouseButtonRelease, D = QEvent::MouseButtonDblClick;
  for (const Seq& seq : {Seq{P, R, D, R}, Seq{P, R, P, D, R}}) {
    SCOPED_TRACE(seq.size());
    c->Events.clear();
    for (QEvent::Type t : seq) send(t);
    testkit::Pump();
    EXPECT_EQ(c->Events, (std::vector<std::string>{"down 0 7,8", "up 7,8", "click", "down 0 7,8 double", "up 7,8"}));
  }
}

// A control that records the notices of its window.
class TNoticeControl : public TWindowedControl {
 public:
  explicit TNoticeControl(TComponent* owner) : TWindowedControl(owner) {}
  std::vector<std::string> Notices;
  // What HintShow answers (nothing: the default).
  bool DecideHint = false;
  std::string HintText;
  TRect HintRect;
  TPoint HintAsked{-1, -1};
  using TWindowedControl::TakeOutOfTabOrder;

  void KeyPress(char32_t& key) override { Notices.push_back("char " + std::to_string(key)); }

 protected:
  void ChildInserted(TControl* c) override { Notices.push_back("in " + c->GetName()); }
  void ChildRemoved(TControl* c) override {
    Notices.push_back(std::string(c->ComponentState().Contains(csDestroying) ? "freed " : "out ") + c->GetName());
  }
  void MouseLeft() override { Notices.push_back("left"); }
  void SystemMetricsChanged() override { Notices.push_back("metrics"); }
  bool HintShow(const TPoint& p, TRect& r, std::string& text) override {
    HintAsked = p;
    if (!DecideHint) return false;
    r = HintRect;
    text = HintText;
    return true;
  }
};

// The window tells its control of children put in and taken out (also by
// freeing them), of the pointer leaving and of changes of the system's look.
TEST_F(WindowControlTest, AControlHearsOfChildrenLeavingAndSystemChanges) {
  auto* c = new TNoticeControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  auto* edit = new TEdit(form_);
  edit->SetName("Edit");
  auto* inner = new TFramedControl(form_);
  inner->SetName("Inner");
  edit->SetParent(c);
  inner->SetParent(c);
  edit->SetParent(form_);
  inner->SetParent(form_);
  inner->SetParent(c);
  delete inner;
  edit->SetParent(c);
  edit->Free();
  EXPECT_EQ(c->Notices, (std::vector<std::string>{"in Edit", "in Inner", "out Edit", "out Inner", "in Inner",
                                                  "out Inner", "in Edit", "freed Edit"}));
  c->Notices.clear();
  QWidget* host = c->Impl()->Widget();
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(host, &leave);
  // A font of the system's table that no longer holds is read again.
  TFont stale;
  stale.SetHeight(-77);
  SetSystemFont(sfMenu, stale);
  QEvent font(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(host, &font);
  TFont menuFont;
  GetSystemFont(sfMenu, menuFont);
  EXPECT_NE(menuFont.GetHeight(), -77);
  QEvent theme(QEvent::ThemeChange);
  QCoreApplication::sendEvent(host, &theme);
  EXPECT_EQ(c->Notices, (std::vector<std::string>{"left", "metrics", "metrics"}));
}

// A tooltip is asked of the control at the client point: a decided text
// shows (an empty one hides the tooltip); undecided, the Hint shows as for
// other controls.
TEST_F(WindowControlTest, TooltipsAreAskedOfTheControl) {
  auto* c = new TNoticeControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  c->SetHint("own hint");
  testkit::Pump();
  QWidget* host = c->Impl()->Widget();
  const TRect inWindow = c->ClientRectInWindow();
  // What the tooltip showed is read as the help event returns: a stray X
  // event met while pumping afterwards may already hide the label.
  bool shown = false;
  std::string shownText;
  auto ask = [&](TPoint client) {
    const QPoint local(client.X + inWindow.Left, client.Y + inWindow.Top);
    QHelpEvent e(QEvent::ToolTip, local, host->mapToGlobal(local));
    QCoreApplication::sendEvent(host, &e);
    shown = QToolTip::isVisible();
    shownText = QToolTip::text().toStdString();
    testkit::Pump();
  };
  c->DecideHint = true;
  c->HintText = "entry hint";
  c->HintRect = Rect(5, 0, 30, 20);
  ask(Point(7, 8));
  EXPECT_EQ(c->HintAsked, Point(7, 8));
  EXPECT_TRUE(shown);
  EXPECT_EQ(shownText, "entry hint");
  c->HintText.clear();
  ask(Point(60, 8));
  // The tooltip goes after a short fade.
  EXPECT_TRUE(testkit::WaitUntil([] { return !QToolTip::isVisible(); }));
  c->DecideHint = false;
  ask(Point(7, 8));
  EXPECT_TRUE(shown);
  EXPECT_EQ(shownText, "own hint");
  QToolTip::hideText();
}

// A child taken out of the tab order is passed by Tab (with the controls
// inside it) but still takes the focus from a click; put back, it has what
// it had.
TEST_F(WindowControlTest, ChildrenTakenOutOfTheTabOrder) {
  auto* c = new TNoticeControl(form_);
  c->SetParent(form_);
  auto* edit = new TEdit(form_);
  edit->SetParent(c);
  auto* panel = new TPanel(form_);
  panel->SetParent(c);
  auto* inner = new TEdit(form_);
  inner->SetParent(panel);
  ASSERT_TRUE(TWindowedControl::InTabOrder(edit));
  ASSERT_TRUE(TWindowedControl::InTabOrder(panel));
  const Qt::FocusPolicy before = edit->Impl()->Widget()->focusPolicy();
  c->TakeOutOfTabOrder(edit, true);
  c->TakeOutOfTabOrder(panel, true);
  c->TakeOutOfTabOrder(edit, true);  // twice: still restores the first policy
  EXPECT_FALSE(TWindowedControl::InTabOrder(edit));
  EXPECT_FALSE(TWindowedControl::InTabOrder(panel));
  EXPECT_TRUE(edit->Impl()->Widget()->focusPolicy() & Qt::ClickFocus);
  c->TakeOutOfTabOrder(edit, false);
  c->TakeOutOfTabOrder(panel, false);
  EXPECT_EQ(edit->Impl()->Widget()->focusPolicy(), before);
  EXPECT_TRUE(TWindowedControl::InTabOrder(panel));
}

// The menu key (when released) and Shift+F10 ask the control with the focus
// for its context menu from the keyboard: OnContextPopup at (-1, -1), once,
// for an own window's control as for an ordinary one, whose request goes on
// to its parent. F10 alone or with Ctrl asks nothing.
TEST_F(WindowControlTest, TheMenuKeyAndShiftF10AskTheFocusedControlForItsContextMenu) {
  auto* windowed = new TWindowedControl(form_);
  windowed->SetParent(form_);
  windowed->SetBounds(10, 10, 100, 60);
  auto* panel = new TPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(120, 10, 150, 100);
  auto* edit = new TEdit(form_);
  edit->SetParent(panel);
  edit->SetBounds(10, 10, 80, 24);
  std::vector<std::string> asked;
  auto record = [&asked](const std::string& who) {
    return [&asked, who](TObject*, TPoint p, bool& handled) {
      asked.push_back(who + " " + std::to_string(p.X) + "," + std::to_string(p.Y));
      handled = true;
    };
  };
  windowed->SetOnContextPopup(record("windowed"));
  panel->SetOnContextPopup(record("panel"));
  testkit::Pump();

  struct Key {
    const char* name;
    Word key;
    TShiftState shift;
    bool asksOnPress, asksOnRelease;
  } keys[] = {
      {"menu key", VK_APPS, {}, false, true},
      {"Shift+F10", VK_F10, {ssShift}, true, false},
      {"F10", VK_F10, {}, false, false},
      {"Ctrl+Shift+F10", VK_F10, {ssCtrl, ssShift}, false, false},
  };
  struct Target {
    const char* who;
    TWinControl* focus;
  } targets[] = {{"windowed", windowed}, {"panel", edit}};
  for (const Target& t : targets) {
    t.focus->SetFocus();
    ASSERT_TRUE(testkit::WaitUntil([&] { return t.focus->Focused(); })) << t.who;
    for (const Key& k : keys) {
      const std::vector<std::string> once{std::string(t.who) + " -1,-1"};
      asked.clear();
      wm::inject::KeyDown(k.key, k.shift, 0);
      testkit::Pump();
      EXPECT_EQ(asked, k.asksOnPress ? once : std::vector<std::string>{}) << t.who << ", " << k.name << " pressed";
      asked.clear();
      wm::inject::KeyUp(k.key, k.shift);
      testkit::Pump();
      EXPECT_EQ(asked, k.asksOnRelease ? once : std::vector<std::string>{}) << t.who << ", " << k.name << " released";
    }
  }
}

// Characters reach KeyPress whole, whatever code page they lie outside of:
// sent as WM_CHAR, and typed on the keyboard (a loop's translation of the
// key message gives the character message): a, é, č, Đ, ф, 中 and an emoji.
TEST_F(WindowControlTest, CharactersReachKeyPressWhole) {
  auto* c = new TNoticeControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 20, 100, 40);
  const std::vector<char32_t> chars{U'a', 0xE9, 0x010D, 0x0110, 0x0444, 0x4E2D, 0x1F600};
  std::vector<std::string> expected;
  for (char32_t ch : chars) expected.push_back("char " + std::to_string(ch));
  for (char32_t ch : chars) c->Perform(WM_CHAR, static_cast<TWParam>(ch));
  EXPECT_EQ(c->Notices, expected);

  c->Notices.clear();
  c->SetFocus();
  testkit::WaitUntil([&] { return c->Focused(); });
  ASSERT_TRUE(c->Focused());
  for (char32_t ch : chars) {
    wm::inject::Key('C', {}, ch);
    wm::inject::Flush();
    const TMsg down = Next(WM_KEYDOWN, WM_KEYDOWN);
    ASSERT_EQ(down.Wnd, c->Handle());
    ASSERT_TRUE(wm::Translate(down));
    wm::Dispatch(down);
    wm::Dispatch(Next(WM_CHAR, WM_CHAR));
    Drain();
  }
  EXPECT_EQ(c->Notices, expected);
}

}  // namespace
