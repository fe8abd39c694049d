// The toolbar framework's painting helpers on memory device contexts:
// vertical text, the vertical font and the drag outline.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "toolbar/support/ppTBUtils.h"

namespace {

std::unique_ptr<TDC> WhiteDC(Integer w, Integer h) {
  EnsureGuiSystem();
  auto dc = TDC::CreateMemoryDC(w, h);
  dc->FillRect(TRect{0, 0, w, h}, clWhite);
  return dc;
}

// The bounding box of the pixels that are not white; empty when none.
TRect InkBox(TDC& dc, Integer w, Integer h) {
  TRect box{w, h, 0, 0};
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      if (dc.GetPixels(x, y) != clWhite) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return IsRectEmpty(box) ? TRect{} : box;
}

void UseFont(TDC& dc, const char* face, Integer size) {
  dc.GetFont()->SetName(face);
  dc.GetFont()->SetSize(size);
  dc.GetFont()->SetColor(clBlack);
  dc.GetBrush()->SetStyle(bsClear);
}

// ---- vertical font ------------------------------------------------------------------

TEST(ppTBUtilsVerticalFont, ReplacesTheOldSansFacesAndKeepsTheRest) {
  EnsureGuiSystem();
  struct Case {
    const char* face;
    const char* vertical;
  } const cases[] = {{"MS Sans Serif", "Arial"},
                     {"microsoft SANS serif", "Arial"},
                     {"Courier New", "Courier New"},
                     {"Arial", "Arial"}};
  auto dc = WhiteDC(4, 4);
  for (const auto& c : cases) {
    dc->GetFont()->SetName(c.face);
    dc->GetFont()->SetSize(11);
    dc->GetFont()->SetColor(clRed);
    dc->GetFont()->SetStyle(TFontStyles{fsBold});
    std::unique_ptr<TFont> f = ppCreateVerticalFont(*dc);
    EXPECT_EQ(f->GetName(), c.vertical) << c.face;
    EXPECT_EQ(f->GetSize(), 11);
    EXPECT_EQ(f->GetColor(), clRed);
    EXPECT_TRUE(f->GetStyle().Contains(fsBold));
    EXPECT_EQ(dc->GetFont()->GetName(), c.face);  // the DC's own font is left alone
  }
}

TEST(ppTBUtilsVerticalFont, SelectionIsUndoneAtScopeEnd) {
  auto dc = WhiteDC(4, 4);
  dc->GetFont()->SetName("MS Sans Serif");
  dc->SetFontEscapement(0);
  {
    TppSelectVerticalFont select(*dc);
    EXPECT_EQ(dc->GetFont()->GetName(), "Arial");
    EXPECT_EQ(dc->GetFontEscapement(), ppVerticalEscapement);
  }
  EXPECT_EQ(dc->GetFont()->GetName(), "MS Sans Serif");
  EXPECT_EQ(dc->GetFontEscapement(), 0);
}

// ---- vertical text ------------------------------------------------------------------

struct TVerticalText {
  std::unique_ptr<TDC> dc;
  TTextMetric tm;  // of the vertical font
  Integer W = 60, H = 220;
  TVerticalText() {
    dc = WhiteDC(W, H);
    UseFont(*dc, "Arial", 10);
    TppSelectVerticalFont select(*dc);
    dc->GetTextMetrics(tm);
  }
  Integer Width(const std::string& s) {
    TppSelectVerticalFont select(*dc);
    return dc->TextWidth(s);
  }
};

TEST(ppTBUtilsVerticalText, RunsDownCentredInTheRectangle) {
  TVerticalText t;
  const TRect r{10, 10, 50, 210};
  ppDrawVerticalText(*t.dc, "Print", r, DT_CENTER);
  const TRect ink = InkBox(*t.dc, t.W, t.H);
  ASSERT_FALSE(IsRectEmpty(ink));
  // Across: the text cell is centred in the width.
  const Integer x = r.Left + (r.Width() - t.tm.tmHeight) / 2;
  EXPECT_GE(ink.Left, x);
  EXPECT_LE(ink.Right, x + t.tm.tmHeight);
  // Along: the text is centred in the height and runs downwards.
  const Integer w = t.Width("Print");
  const Integer y = r.Top + (r.Height() - w) / 2;
  EXPECT_GE(ink.Top, y - 1);
  EXPECT_LE(ink.Bottom, y + w + 1);
  EXPECT_GT(ink.Height(), ink.Width());
  // The DC state comes back.
  EXPECT_EQ(t.dc->GetFontEscapement(), 0);
  EXPECT_EQ(t.dc->GetTextAlign(), TA_TOP | TA_LEFT);

  // Without DT_CENTER it starts at the top.
  auto top = TVerticalText();
  ppDrawVerticalText(*top.dc, "Print", r, 0);
  const TRect inkTop = InkBox(*top.dc, top.W, top.H);
  EXPECT_GE(inkTop.Top, r.Top);
  EXPECT_LT(inkTop.Top, r.Top + 4);
}

TEST(ppTBUtilsVerticalText, UnderlinesTheAcceleratorUnlessHidden) {
  const TRect r{10, 10, 50, 210};
  struct Case {
    const char* text;
    Cardinal format;
    const char* before;  // the text before the underlined character
    const char* accel;   // nullptr: no underline
  } const cases[] = {
      {"&File", DT_CENTER, "", "F"},
      {"Fi&le", DT_CENTER, "Fi", "l"},
      {"Fi&le", 0, "Fi", "l"},
      {"Fi&le", DT_CENTER | DT_HIDEPREFIX, "Fi", nullptr},
      {"File", DT_CENTER, "", nullptr},
  };
  for (const auto& c : cases) {
    TVerticalText t;
    ppDrawVerticalText(*t.dc, c.text, r, c.format);
    const std::string shown = ppRemoveAmpersands(c.text);
    const Integer x = r.Left + (r.Width() - t.tm.tmHeight) / 2;
    const Integer lineX = x + t.tm.tmDescent - 2;
    const Integer y = (c.format & DT_CENTER) ? r.Top + (r.Height() - t.Width(shown)) / 2 : r.Top;
    Integer inked = 0;
    for (Integer py = r.Top; py < r.Bottom; ++py)
      if (t.dc->GetPixels(lineX, py) == clBlack) ++inked;
    if (!c.accel) {
      EXPECT_EQ(inked, 0) << c.text;  // no descenders in these words
      continue;
    }
    const Integer b = t.Width(c.before);
    const Integer e = b + t.Width(c.accel);
    EXPECT_EQ(inked, e - b) << c.text;
    for (Integer py = y + b; py < y + e; ++py) EXPECT_EQ(t.dc->GetPixels(lineX, py), clBlack) << c.text << " " << py;
  }
}

TEST(ppTBUtilsVerticalText, EndEllipsisShortensToTheHeight) {
  const std::string text = "Customize the toolbar contents";
  TVerticalText probe;
  ASSERT_GT(probe.Width(text), 80);
  const TRect r{10, 10, 50, 90};  // 80 high
  {
    TVerticalText t;
    ppDrawVerticalText(*t.dc, text, r, DT_NOCLIP);
    EXPECT_GT(InkBox(*t.dc, t.W, t.H).Bottom, r.Bottom);  // too long without the ellipsis
  }
  {
    TVerticalText t;
    ppDrawVerticalText(*t.dc, text, r, DT_NOCLIP | DT_END_ELLIPSIS);
    const TRect ink = InkBox(*t.dc, t.W, t.H);
    EXPECT_LE(ink.Bottom, r.Bottom);
    // Shortened no more than needed: one more character would not fit.
    EXPECT_GT(ink.Bottom, r.Bottom - t.Width("W..."));
  }
  {
    // Clipped to the rectangle without DT_NOCLIP.
    TVerticalText t;
    ppDrawVerticalText(*t.dc, text, r, 0);
    EXPECT_LE(InkBox(*t.dc, t.W, t.H).Bottom, r.Bottom);
  }
  {
    TVerticalText t;
    ppDrawVerticalText(*t.dc, "", r, DT_NOCLIP);
    EXPECT_TRUE(IsRectEmpty(InkBox(*t.dc, t.W, t.H)));
  }
}

// ---- drag outline -------------------------------------------------------------------

// Whether (x, y) lies in the frame of r that is `size` thick.
bool InFrame(Integer x, Integer y, const TRect& r, TSize size) {
  const TPoint p{x, y};
  TRect inside = r;
  InflateRect(inside, -size.cx, -size.cy);
  return PtInRect(r, p) && !PtInRect(inside, p);
}

// The checkerboard inverts the pixels whose x + y is odd.
void ExpectOutline(TDC& dc, Integer w, Integer h, const std::function<bool(Integer, Integer)>& inOutline) {
  Integer wrong = 0;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const TColor want = (inOutline(x, y) && (x + y) % 2 == 1) ? clBlack : clWhite;
      if (dc.GetPixels(x, y) != want) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(ppTBUtilsDragOutline, MovesTheOutlineInOneStep) {
  const Integer w = 48, h = 40;
  auto dc = WhiteDC(w, h);
  const TRect a{4, 4, 28, 24};
  const TRect b{10, 8, 40, 34};
  const TSize thin{1, 1}, thick{3, 2};

  ppInvertDragOutline(*dc, &a, nullptr, thick, thin);
  ExpectOutline(*dc, w, h, [&](Integer x, Integer y) { return InFrame(x, y, a, thick); });

  // Moving: only b's frame shows afterwards, also where the frames overlap.
  ppInvertDragOutline(*dc, &b, &a, thin, thick);
  ExpectOutline(*dc, w, h, [&](Integer x, Integer y) { return InFrame(x, y, b, thin); });

  // Same place, other thickness: only the difference changes.
  ppInvertDragOutline(*dc, &b, &b, thick, thin);
  ExpectOutline(*dc, w, h, [&](Integer x, Integer y) { return InFrame(x, y, b, thick); });

  ppInvertDragOutline(*dc, nullptr, &b, thin, thick);
  ExpectOutline(*dc, w, h, [](Integer, Integer) { return false; });
  ppInvertDragOutline(*dc, nullptr, nullptr, thin, thin);
  ExpectOutline(*dc, w, h, [](Integer, Integer) { return false; });
}

TEST(ppTBUtilsDragOutline, FollowsTheWindowOrigin) {
  const Integer w = 40, h = 40;
  auto dc = WhiteDC(w, h);
  dc->SetWindowOrg(TPoint{-5, -3});  // logical (0,0) is device (5,3)
  const TRect r{0, 0, 20, 20};
  ppInvertDragOutline(*dc, &r, nullptr, TSize{2, 2}, TSize{});
  EXPECT_EQ(dc->GetWindowOrg(), (TPoint{-5, -3}));
  dc->SetWindowOrg(TPoint{0, 0});  // read the pixels in device coordinates
  const TRect device{5, 3, 25, 23};
  ExpectOutline(*dc, w, h, [&](Integer x, Integer y) { return InFrame(x, y, device, TSize{2, 2}); });
}

}  // namespace
