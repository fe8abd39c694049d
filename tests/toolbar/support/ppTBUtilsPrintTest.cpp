// WM_PRINT and WM_PRINTCLIENT answered with the toolbar framework's helpers,
// and the non-client clip region.
#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"

namespace {

constexpr Integer FrameWidth = 3;

// A popup with a 3-pixel frame of its own: the frame is painted blue by the
// non-client painter, the background yellow, the client a red 4 x 4 square
// at its top-left.
class TFramedWindow : public TWindow {
 public:
  explicit TFramedWindow(bool visible) : TWindow(nullptr), visible_(visible) {}
  ~TFramedWindow() override { DestroyHandle(); }
  Integer PaintCount = 0;

  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case WM_NCCALCSIZE: {
        auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam);
        InflateRect(p->Rect, -FrameWidth, -FrameWidth);
        return;
      }
      case WM_ERASEBKGND:
        reinterpret_cast<TDC*>(m.WParam)->FillRect(ClientRect(), clYellow);
        m.Result = 1;
        return;
      case WM_PRINT:
        ppAnswerWMPrint(
            Handle(), m,
            [this](TWndHandle wnd, TDC& dc, TLParam appData) {
              EXPECT_EQ(wnd, Handle());
              EXPECT_EQ(appData, 42);
              dc.FillRect(TRect{0, 0, Width(), Height()}, clBlue);
              dc.SetWindowOrg(TPoint{7, 7});  // state the helper must undo
            },
            42);
        return;
      case WM_PRINTCLIENT:
        ppPaintIntoPrintClientDC(this, m);
        return;
      default:
        TWindow::WndProc(m);
    }
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    params.Kind = wkPopup;
    params.X = 100;
    params.Y = 100;
    params.Width = 40;
    params.Height = 30;
    params.Visible = visible_;
  }
  void Paint(TDC& dc) override {
    ++PaintCount;
    dc.FillRect(TRect{0, 0, 4, 4}, clRed);
    dc.SetWindowOrg(TPoint{-9, -9});  // state the helper must undo
  }

 private:
  bool visible_;
};

// A plain child window: its default handling prints its background.
class TChildWindow : public TWindow {
 public:
  TChildWindow(TWndHandle parent, TRect bounds) : TWindow(nullptr), parent_(parent), bounds_(bounds) {
    SetColor(clLime);
  }
  ~TChildWindow() override { DestroyHandle(); }

 protected:
  void CreateParams(TCreateParams& params) override {
    params.Kind = wkChild;
    params.ParentWindow = parent_;
    params.X = bounds_.Left;
    params.Y = bounds_.Top;
    params.Width = bounds_.Width();
    params.Height = bounds_.Height();
    params.Visible = true;
  }

 private:
  TWndHandle parent_;
  TRect bounds_;
};

std::unique_ptr<TDC> WhiteDC() {
  auto dc = TDC::CreateMemoryDC(40, 30);
  dc->FillRect(TRect{0, 0, 40, 30}, clWhite);
  return dc;
}

TLResult Print(TWindow& w, TDC& dc, TLParam flags) {
  return w.Perform(WM_PRINT, reinterpret_cast<TWParam>(&dc), flags);
}

TEST(ppTBUtilsPrint, PrintsFrameBackgroundClientAndChildrenInPlace) {
  EnsureGuiSystem();
  TFramedWindow w(true);
  w.HandleNeeded();
  TChildWindow child(w.Handle(), Bounds(10, 12, 6, 5));
  child.HandleNeeded();
  auto dc = WhiteDC();
  EXPECT_EQ(Print(w, *dc, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN), 1);
  struct Probe {
    Integer x, y;
    TColor color;
  } const probes[] = {
      {0, 0, clBlue},   {39, 29, clBlue}, {2, 15, clBlue},  // the frame
      {3, 3, clRed},    {6, 6, clRed},                       // the client's square at the client origin
      {7, 7, clYellow}, {36, 26, clYellow},                  // the background
      {13, 15, clLime}, {18, 19, clLime},                    // the child at (10, 12) of the client
      {19, 20, clYellow},
  };
  for (const auto& p : probes) EXPECT_EQ(dc->GetPixels(p.x, p.y), p.color) << p.x << "," << p.y;
  // Every state change of the painters was undone.
  EXPECT_EQ(dc->GetWindowOrg(), (TPoint{0, 0}));
  EXPECT_EQ(dc->GetViewportOrg(), (TPoint{0, 0}));
}

TEST(ppTBUtilsPrint, FlagsChooseTheParts) {
  EnsureGuiSystem();
  TFramedWindow w(true);
  w.HandleNeeded();
  {
    // The client alone lands at the DC's origin, without background.
    auto dc = WhiteDC();
    Print(w, *dc, PRF_CLIENT);
    EXPECT_EQ(dc->GetPixels(0, 0), clRed);
    EXPECT_EQ(dc->GetPixels(5, 5), clWhite);
    EXPECT_EQ(dc->GetPixels(39, 29), clWhite);
  }
  {
    // The frame alone.
    auto dc = WhiteDC();
    const Integer paints = w.PaintCount;
    Print(w, *dc, PRF_NONCLIENT);
    EXPECT_EQ(dc->GetPixels(0, 0), clBlue);
    EXPECT_EQ(dc->GetPixels(20, 15), clBlue);  // the painter filled it all; no client on top
    EXPECT_EQ(w.PaintCount, paints);
  }
  {
    // A hidden window printed with PRF_CHECKVISIBLE paints nothing but answers 1.
    TFramedWindow hidden(false);
    hidden.HandleNeeded();
    auto dc = WhiteDC();
    EXPECT_EQ(Print(hidden, *dc, PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT), 1);
    EXPECT_EQ(dc->GetPixels(0, 0), clWhite);
    EXPECT_EQ(dc->GetPixels(3, 3), clWhite);
    Print(hidden, *dc, PRF_NONCLIENT | PRF_CLIENT);
    EXPECT_EQ(dc->GetPixels(0, 0), clBlue);
  }
}

TEST(ppTBUtilsPrint, FlushPaintsWhatWaits) {
  EnsureGuiSystem();
  TFramedWindow w(true);
  w.HandleNeeded();
  ppFlushPaintMessages();
  const Integer before = w.PaintCount;
  w.Invalidate();
  ppFlushPaintMessages();
  EXPECT_EQ(w.PaintCount, before + 1);
  ppFlushPaintMessages();  // nothing waits any more
  EXPECT_EQ(w.PaintCount, before + 1);
}

TEST(ppTBUtilsPrint, NonClientRegionClipsInWindowCoordinates) {
  EnsureGuiSystem();
  TFramedWindow w(true);
  w.HandleNeeded();
  const TRect screen = wm::GetWindowRect(w.Handle());
  {
    auto dc = WhiteDC();
    const TRegion region(Bounds(screen.Left + 2, screen.Top + 1, 10, 5));
    ppSelectNCClipRegion(w.Handle(), *dc, &region);
    dc->FillRect(TRect{0, 0, 40, 30}, clBlack);
    EXPECT_EQ(dc->GetPixels(2, 1), clBlack);
    EXPECT_EQ(dc->GetPixels(11, 5), clBlack);
    EXPECT_EQ(dc->GetPixels(1, 1), clWhite);
    EXPECT_EQ(dc->GetPixels(12, 5), clWhite);
    EXPECT_EQ(dc->GetPixels(11, 6), clWhite);
  }
  {
    auto dc = WhiteDC();
    ppSelectNCClipRegion(w.Handle(), *dc, nullptr);  // no region: no clip
    dc->FillRect(TRect{0, 0, 40, 30}, clBlack);
    EXPECT_EQ(dc->GetPixels(39, 29), clBlack);
  }
}

}  // namespace
