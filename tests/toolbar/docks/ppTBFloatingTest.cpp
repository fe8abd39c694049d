// The floating window parent: its frame geometry and hit codes (sizing
// edges one pixel wider on the right and bottom), caption and close button,
// the close rule (the form closes, not the toolbar) and docking back by a
// double-click on the caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testkit/InputInjection.h"
#include "platform/window/SystemSettings.h"
#include "tests/toolbar/docks/ppTBDockableTestSupport.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBFloating.h"

namespace {

using namespace tbtest;

// 100 x 60 window, border 4 x 4, caption 15.
TppTBFloatingFrameMetrics Metrics(bool resizable = true, bool corners = false, bool caption = true,
                                  bool closeButton = true) {
  // The flags are positional, so Metrics(false) drops sizing and Metrics(true, true) adds corners,
  // both keeping caption and button.
  TppTBFloatingFrameMetrics m;
  m.WindowSize = TSize{100, 60};
  m.Border = TPoint{4, 4};
  // The rectangles cover only 14 of these 15 rows; the last row is the line drawn between caption
  // and client area.
  m.CaptionHeight = 15;
  m.ShowCaption = caption;
  m.CloseButton = closeButton;
  m.Resizable = resizable;
  m.CornerSizing = corners;
  return m;
}

TEST(FloatingGeometry, CaptionAndCloseButtonRectangles) {
  const auto m = Metrics();
  // The width is the window less both borders, 100 - 2 * 4 = 92. The third argument takes off
  // another 14 for the close button, giving 78, and the second shifts the result by the border to
  // start at (4, 4).
  EXPECT_EQ(ppTBFloatingCaptionRect(m, false, false), Rect(0, 0, 92, 14));
  EXPECT_EQ(ppTBFloatingCaptionRect(m, false, true), Rect(0, 0, 78, 14));
  EXPECT_EQ(ppTBFloatingCaptionRect(m, true, false), Rect(4, 4, 96, 18));
  // A 14 x 14 square ending where the caption does: 96 - 14 = 82.
  EXPECT_EQ(ppTBFloatingCloseButtonRect(m), Rect(82, 4, 96, 18));
}

TEST(FloatingGeometry, HitCodesWithoutCornerSizing) {
  struct Case {
    TPoint p;
    TLResult code;
  };
  // The right edge starts at 100 - 4 - 1 = 95 and the bottom edge at 60 - 4 - 1 = 55, while left
  // and top cover just pixels 0 to 3. Where edges meet, top and bottom win over left and right, so
  // (99, 59) is HTBOTTOM.
  const Case cases[] = {
      {{10, 10}, ppHTFloatingCaption}, {{85, 10}, ppHTCloseButton}, {{2, 30}, HTLEFT},
      {{3, 30}, HTLEFT},               {{4, 30}, HTNOWHERE},        {{94, 30}, HTNOWHERE},
      {{95, 30}, HTRIGHT},  // width - bx - 1: one pixel wider on the right
      {{50, 2}, HTTOP},                {{50, 54}, HTNOWHERE},       {{50, 55}, HTBOTTOM},
      {{1, 1}, HTTOP},  // the top edge is tested first
      {{99, 59}, HTBOTTOM},
  };
  for (const Case& c : cases) EXPECT_EQ(ppTBFloatingHitTest(Metrics(), c.p), c.code) << c.p.X << "," << c.p.Y;
}

TEST(FloatingGeometry, HitCodesWithCornerSizing) {
  // k = 15 + 4 - 1 = 18 along each edge.
  struct Case {
    TPoint p;
    TLResult code;
  };
  // With k = 18, positions 0 to 17 belong to the near corner and the far corner begins at size -
  // 18: y 42 on the left edge, x 82 on the top edge. Rows 17/18 and 41/42 pin both boundaries.
  const Case cases[] = {
      {{1, 1}, HTTOPLEFT},     {{1, 17}, HTTOPLEFT},     {{1, 18}, HTLEFT},       {{1, 41}, HTLEFT},
      {{1, 42}, HTBOTTOMLEFT}, {{98, 5}, HTTOPRIGHT},    {{95, 50}, HTBOTTOMRIGHT}, {{50, 1}, HTTOP},
      {{82, 1}, HTTOPRIGHT},   {{17, 58}, HTBOTTOMLEFT}, {{50, 58}, HTBOTTOM},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppTBFloatingHitTest(Metrics(true, true), c.p), c.code) << c.p.X << "," << c.p.Y;
}

TEST(FloatingGeometry, ANonResizableFrameShowsNoSizingEdges) {
  // One point on each of the four edges; a fixed frame keeps its border but answers no sizing code
  // there.
  for (TPoint p : {TPoint{1, 30}, TPoint{98, 30}, TPoint{50, 1}, TPoint{50, 58}})
    EXPECT_EQ(ppTBFloatingHitTest(Metrics(false), p), HTNOWHERE);
  EXPECT_EQ(ppTBFloatingHitTest(Metrics(false), TPoint{10, 10}), ppHTFloatingCaption);
}

TEST(FloatingGeometry, WithoutCaptionOrCloseButton) {
  EXPECT_EQ(ppTBFloatingHitTest(Metrics(true, false, false), TPoint{10, 10}), HTNOWHERE);
  // Without the button the caption reaches over its place, so x 85 now drags the window instead of
  // closing it.
  EXPECT_EQ(ppTBFloatingHitTest(Metrics(true, false, true, false), TPoint{85, 10}), ppHTFloatingCaption);
}

// Floats the toolbar window before each test and keeps its frame in parent. A fatal assertion in
// SetUp makes gtest skip the test body, so the tests use parent without a null check.
class FloatingFixture : public DockableFixture {
 protected:
  void SetUp() override {
    DockableFixture::SetUp();
    window->SetFloatingPosition(TPoint{300, 200});
    window->SetFloating(true);
    parent = window->FloatingParent();
    ASSERT_NE(parent, nullptr);
    Pump();
  }
  // Takes a point relative to the window's top left corner, but WM_NCHITTEST carries screen
  // coordinates, so the current window origin is added first.
  TLResult HitAt(TPoint windowPt) {
    const TRect wr = wm::GetWindowRect(parent->Handle());
    return wm::Send(parent->Handle(), WM_NCHITTEST, 0, MakeLParam(wr.Left + windowPt.X, wr.Top + windowPt.Y));
  }
  TPoint Screen(TPoint windowPt) {
    const TRect wr = wm::GetWindowRect(parent->Handle());
    return TPoint{wr.Left + windowPt.X, wr.Top + windowPt.Y};
  }
  TppTBFloatingWindowParent* parent = nullptr;
};

TEST_F(FloatingFixture, TheFrameIsBorderOnThreeSidesAndBorderPlusCaptionOnTop) {
  // Sizing frame 4, small caption 15.
  EXPECT_EQ(parent->NonClientSize(), (TPoint{8, 23}));
  EXPECT_EQ(parent->ClientRectInWindow(), Rect(4, 19, 64, 43));
  // The 60 x 24 client area plus the frame: 60 + 8 = 68 and 24 + 23 = 47.
  EXPECT_EQ(parent->GetWidth(), 68);
  EXPECT_EQ(parent->GetHeight(), 47);
  window->SetResizable(false);  // fixed frame 3
  EXPECT_EQ(parent->NonClientSize(), (TPoint{6, 21}));
  EXPECT_EQ(parent->ClientRectInWindow(), Rect(3, 18, 63, 42));
  // A thinner frame shrinks the window, not the client area, which stays 60 x 24 through each
  // change here.
  EXPECT_EQ(parent->GetClientWidth(), 60);
  window->SetShowCaption(false);
  EXPECT_EQ(parent->ClientRectInWindow(), Rect(3, 3, 63, 27));
  EXPECT_EQ(parent->GetClientHeight(), 24);
}

TEST_F(FloatingFixture, HitCodesThroughTheWindow) {
  window->SetCornerSizing(false);
  EXPECT_EQ(HitAt(TPoint{10, 10}), ppHTFloatingCaption);
  // The button spans x 50 to 63 in this 68 pixel wide window.
  EXPECT_EQ(HitAt(TPoint{60, 10}), ppHTCloseButton);
  EXPECT_EQ(HitAt(TPoint{20, 25}), HTCLIENT);
  EXPECT_EQ(HitAt(TPoint{1, 30}), HTLEFT);
  // The right edge would start at 68 - 4 - 1 = 63, which is also the last client column.
  EXPECT_EQ(HitAt(TPoint{63, 30}), HTCLIENT);  // the client area wins over the wider edge
  EXPECT_EQ(HitAt(TPoint{64, 30}), HTRIGHT);
  EXPECT_EQ(HitAt(TPoint{30, 46}), HTBOTTOM);
  window->SetCornerSizing(true);
  EXPECT_EQ(HitAt(TPoint{1, 30}), HTBOTTOMLEFT);  // 47 - (15 + 4 - 1) = 29
  window->SetResizable(false);
  EXPECT_EQ(HitAt(TPoint{1, 30}), HTNOWHERE);
  // With the fixed frame the window is 24 + 21 = 45 high, so y 44 is its bottom row.
  EXPECT_EQ(HitAt(TPoint{30, 44}), HTNOWHERE);
}

TEST_F(FloatingFixture, CloseMessagesCloseTheFormNotTheToolbar) {
  bool formClosed = false;
  // Setting caNone keeps the form alive, so the second close request below can reach the same
  // handler.
  form->SetOnClose([&](TObject*, TCloseAction& action) {
    formClosed = true;
    action = caNone;  // the test keeps its form
  });
  wm::Send(parent->Handle(), WM_CLOSE);
  EXPECT_TRUE(formClosed);
  // The toolbar must keep the very same frame, still visible, after the close request has gone to
  // the form.
  EXPECT_EQ(window->FloatingParent(), parent);
  EXPECT_TRUE(parent->GetVisible());
  EXPECT_TRUE(window->GetVisible());
  formClosed = false;
  wm::Send(parent->Handle(), WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(formClosed);
  EXPECT_TRUE(window->GetVisible());
}

TEST_F(FloatingFixture, TheCloseButtonClosesOnlyWhenReleasedOverIt) {
  std::vector<bool> pushed;
  // Press on the button, drag into the client area and release there: the press is cancelled and
  // the button comes back up.
  wm::inject::Mouse(wm::inject::maMove, Screen(TPoint{60, 10}));
  wm::inject::Mouse(wm::inject::maPress, Screen(TPoint{60, 10}));
  wm::inject::Mouse(wm::inject::maMove, Screen(TPoint{20, 30}));
  wm::inject::Mouse(wm::inject::maRelease, Screen(TPoint{20, 30}));
  Pump();
  EXPECT_TRUE(window->GetVisible());
  EXPECT_FALSE(parent->CloseButtonDown());
  wm::inject::Mouse(wm::inject::maMove, Screen(TPoint{60, 10}));
  wm::inject::Mouse(wm::inject::maPress, Screen(TPoint{60, 10}));
  wm::inject::Mouse(wm::inject::maRelease, Screen(TPoint{60, 10}));
  Pump();
  // Unlike WM_CLOSE, a full click on the button hides the toolbar itself, and its frame window
  // with it.
  EXPECT_FALSE(window->GetVisible());
  EXPECT_FALSE(parent->Window()->Visible());
}

TEST_F(FloatingFixture, TheCaptionShowsTheWindowsCaption) {
  window->SetCaption("Standard");
  EXPECT_EQ(parent->GetCaption(), "Standard");
}

TEST_F(FloatingFixture, TheFramePaintsCaptionAndCloseButton) {
  // Window 68 x 47, border 4, caption 15: the caption runs from x 4 to 49,
  // the close button square from 50 to 63, its face from 50 to 61.
  const Integer left = ColorToRGB(clActiveCaption), right = ColorToRGB(clGradientActiveCaption);
  // With equal colours the gradient and the plain caption would look alike and the checks below
  // would prove nothing.
  ASSERT_NE(left, right);
  for (const bool gradient : {true, false}) {
    TSystemSettings s = SystemSettings();
    s.GradientCaptions = gradient;
    TSystemSettingsOverride use(s);
    auto dc = TDC::CreateMemoryDC(parent->GetWidth(), parent->GetHeight());
    parent->PaintFloatingFrame(*dc, ppTBFloatAllParts);
    // Without a gradient the whole caption has the left colour, so its last column must match the
    // first.
    const Integer last = gradient ? right : left;
    EXPECT_EQ(dc->GetPixels(4, 10), left) << gradient;   // the caption's first column
    EXPECT_EQ(dc->GetPixels(49, 10), last) << gradient;  // its last column
    EXPECT_EQ(dc->GetPixels(62, 5), last) << gradient;   // around the button face
    EXPECT_NE(dc->GetPixels(56, 10), last) << gradient;  // the button face
    EXPECT_EQ(dc->GetPixels(10, 18), ColorToRGB(clBtnFace)) << gradient;  // the line under the caption
    EXPECT_EQ(dc->GetPixels(2, 30), ColorToRGB(clBtnFace)) << gradient;   // the ring
    // Column 22 of 46 lies 22/45 of the way in every channel.
    const Integer mid = dc->GetPixels(4 + 22, 6);
    // Each channel is interpolated on its own: going from 0 to 90, column 22 gives 90 * 22 / 45 =
    // 44. The tolerance of 1 allows for rounding.
    for (auto channel : {GetRValue, GetGValue, GetBValue}) {
      const double from = channel(left), to = channel(right);
      EXPECT_NEAR(channel(mid), gradient ? from + (to - from) * 22 / 45 : from, 1) << gradient;
    }
  }
}

TEST_F(FloatingFixture, DoubleClickOnTheCaptionDocksBackIntoTheLastDock) {
  auto* dock = new TppTBDock(form.get());
  dock->SetParent(form.get());
  // Docking first and then floating again makes this dock the one the double-click has to return
  // to.
  window->SetCurrentDock(dock);
  window->SetFloating(true);
  // Fetched again, because the pointer from SetUp dates from before the docking.
  parent = window->FloatingParent();
  Pump();
  // Worked out once, while the window still floats, so no later step depends on the frame's
  // position.
  const TPoint caption = Screen(TPoint{10, 10});
  wm::inject::Mouse(wm::inject::maMove, caption);
  wm::inject::Mouse(wm::inject::maPress, caption);
  wm::inject::Mouse(wm::inject::maRelease, caption);
  // Windows reports a double-click as press, release, double-click, release; the double-click
  // message takes the place of the second press.
  wm::inject::Mouse(wm::inject::maDoubleClick, caption);
  wm::inject::Mouse(wm::inject::maRelease, caption);
  // Waits for the state itself, so the docking need not be finished when the last release returns.
  testkit::WaitUntil([&] { return window->Docked(); });
  EXPECT_EQ(window->GetCurrentDock(), dock);
  Pump();
}

TEST_F(FloatingFixture, DoubleClickOnTheCaptionWithoutDocksLeavesItFloating) {
  const TPoint caption = Screen(TPoint{10, 10});
  wm::inject::Mouse(wm::inject::maMove, caption);
  wm::inject::Mouse(wm::inject::maPress, caption);
  wm::inject::Mouse(wm::inject::maRelease, caption);
  wm::inject::Mouse(wm::inject::maDoubleClick, caption);
  wm::inject::Mouse(wm::inject::maRelease, caption);
  Pump();
  // The form has been given no dock here, so the same double-click must change nothing: same
  // frame, still shown.
  EXPECT_TRUE(window->Floating());
  EXPECT_EQ(window->FloatingParent(), parent);
  EXPECT_TRUE(parent->Window()->Visible());
}

TEST_F(FloatingFixture, ClickingTheToolWindowLeavesTheFormActive) {
  // MA_NOACTIVATE tells Windows to deliver the click without activating the tool window, so the
  // form keeps its active title bar.
  EXPECT_EQ(wm::Send(parent->Handle(), WM_MOUSEACTIVATE), MA_NOACTIVATE);
  Pump();
  EXPECT_EQ(wm::GetActiveWindow(), wm::HandleOfControl(form.get()));
  // Activated anyway, the tool window hands activation to the form.
  wm::Send(parent->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  Pump();
  EXPECT_EQ(wm::GetActiveWindow(), wm::HandleOfControl(form.get()));
}

}  // namespace
