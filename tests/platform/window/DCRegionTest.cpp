// Regions and the system look tables (colours, metrics, fonts).
#include "DCTestSupport.h"
#include "platform/window/Region.h"

namespace {

// The region's pixels inside (0,0)-(w,h) as rows of '#' and '.'.
std::string Art(const TRegion& r, Integer w, Integer h) {
  std::string out;
  for (Integer y = 0; y < h; ++y) {
    // Asking for each point makes the picture independent of how the region is split into
    // rectangles.
    for (Integer x = 0; x < w; ++x) out += r.Contains(TPoint{x, y}) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(DCRegionTest, CombinationsFollowTheirSetOperation) {
  // The two share columns 2 and 3 of rows 1 and 2. That overlap is what rcAnd keeps and rcXor
  // leaves out.
  const TRegion a(Rect(0, 0, 4, 3)), b(Rect(2, 1, 6, 4));
  const struct {
    TRegionCombine op;
    std::string art;
    // One rectangle is rkSimple, several are rkComplex, and a region without any pixels is rkNull,
    // as a region XORed with itself shows below.
    TRegionKind kind;
  } cases[] = {
      {rcAnd, Lines({"......", "..##..", "..##..", "......"}), rkSimple},
      {rcOr, Lines({"####..", "######", "######", "..####"}), rkComplex},
      {rcXor, Lines({"####..", "##..##", "##..##", "..####"}), rkComplex},
      {rcDiff, Lines({"####..", "##....", "##....", "......"}), rkComplex},
      {rcCopy, Lines({"####..", "####..", "####..", "......"}), rkSimple},
  };
  for (const auto& c : cases) {
    const TRegion r = TRegion::Combine(a, b, c.op);
    EXPECT_EQ(Art(r, 6, 4), c.art) << c.op;
    EXPECT_EQ(r.Kind(), c.kind) << c.op;
  }
  EXPECT_EQ(a.Xored(a).Kind(), rkNull);
  // The box spans both operands even though their overlap is missing from the region.
  EXPECT_EQ(a.Xored(b).GetBox(), Rect(0, 0, 6, 4));
}

TEST(DCRegionTest, EmptyRectanglesMakeNoRegionAndOffsetMovesEveryPart) {
  EXPECT_TRUE(TRegion(Rect(3, 3, 3, 9)).IsEmpty());
  // Right and bottom lie before left and top. Such a rectangle counts as empty and isn't turned
  // round.
  EXPECT_TRUE(TRegion(Rect(5, 5, 2, 2)).IsEmpty());
  EXPECT_EQ(TRegion().GetBox(), TRect{});
  // The first two rectangles overlap in column 1 of row 0 and join to columns 0 to 2; the third
  // lies apart in row 2.
  TRegion r = TRegion::FromRects({Rect(0, 0, 2, 1), Rect(1, 0, 3, 1), Rect(0, 2, 1, 3)});
  EXPECT_EQ(r.Rects().size(), 2u);  // the overlapping pair merges
  r.Offset(2, 1);
  EXPECT_EQ(Art(r, 5, 4), Lines({".....", "..###", ".....", "..#.."}));
  // After the offset the top part covers columns 2 to 4 of row 1, so a rectangle from column 4
  // meets it and one from column 5 doesn't.
  EXPECT_TRUE(r.Intersects(Rect(4, 1, 9, 2)));
  EXPECT_FALSE(r.Intersects(Rect(5, 1, 9, 2)));  // right edges are outside
}

class DCSysColorsTest : public DCTestBase {};

TEST_F(DCSysColorsTest, ToolbarColourValuesResolveThroughTheTable) {
  const struct {
    TColor c;
    bool drawn;
    Integer rgb;
  } cases[] = {
      {clBtnFace, true, RGB(212, 208, 200)},
      {clBtnShadow, true, RGB(128, 128, 128)},
      {static_cast<TColor>(0x80000000u | 14), true, RGB(255, 255, 255)},  // highlight text by index
      {RGB(1, 2, 3), true, RGB(1, 2, 3)},
      {clNone, false, 0},
  };
  for (const auto& c : cases) {
    // Starts as a value no case expects, so a call that returns true without storing a colour
    // fails.
    Integer rgb = -1;
    EXPECT_EQ(ResolveColor(c.c, rgb), c.drawn) << c.c;
    // clNone resolves to no colour, so its rgb entry isn't compared.
    if (c.drawn) {
      EXPECT_EQ(rgb, c.rgb) << c.c;
    }
  }
  // The low byte of a system colour is its index in the table, the same form as 0x80000000 | 14
  // above.
  SetSysColor(clBtnFace & 0xFF, RGB(9, 9, 9));
  Integer rgb = 0;
  ResolveColor(clBtnFace, rgb);
  EXPECT_EQ(rgb, RGB(9, 9, 9));
}

TEST_F(DCSysColorsTest, MetricsAndFontsAreFixedForTestsAndCanBeChanged) {
  const struct {
    // The last two entries lie just outside the table at either end and read as 0.
    Integer index, value;
  } cases[] = {{SM_CXMENUCHECK, 13}, {SM_CYMENUCHECK, 13}, {SM_CXEDGE, 2}, {SM_CXBORDER, 1},
               {SM_CXFIXEDFRAME, 3}, {SM_CYSIZEFRAME, 4}, {SM_CXVSCROLL, 16}, {SM_CYCAPTION, 19},
               {SM_CYSMCAPTION, 15}, {SM_MENUDROPALIGNMENT, 0}, {-1, 0}, {SysMetricCount, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  SetSystemMetric(SM_CXMENUCHECK, 15);
  EXPECT_EQ(GetSystemMetrics(SM_CXMENUCHECK), 15);
  TFont menu, caption;
  GetSystemFont(sfMenu, menu);
  GetSystemFont(sfCaption, caption);
  EXPECT_EQ(menu.GetName(), "Arial");
  EXPECT_EQ(menu.GetSize(), 8);
  EXPECT_FALSE(menu.GetStyle().Contains(fsBold));
  EXPECT_TRUE(caption.GetStyle().Contains(fsBold));
  menu.SetName("Courier New");
  SetSystemFont(sfMenu, menu);
  // A new font, so the name it shows must come from the table and not from menu.
  TFont again;
  GetSystemFont(sfMenu, again);
  EXPECT_EQ(again.GetName(), "Courier New");
  EXPECT_FALSE(FontFamilyExists("@Arial"));
  EXPECT_FALSE(FontFamilyExists(""));
}

TEST(DCSysColorsProduction, TablesComeFromTheStyleWithSensibleValues) {
  // This test has no fixture and the numbers depend on the style, so it checks only that they are
  // plausible.
  EnsureGuiSystem();
  for (const Integer i : {SM_CXSCREEN, SM_CYSCREEN, SM_CXVSCROLL, SM_CXMENUCHECK, SM_CYSMCAPTION, SM_CXEDGE})
    EXPECT_GT(GetSystemMetrics(i), 0) << i;
  TFont f;
  GetSystemFont(sfMenu, f);
  EXPECT_FALSE(f.GetName().empty());
  // Compared with zero and not by sign, so a negative height passes too.
  EXPECT_NE(f.GetHeight(), 0);
}

}  // namespace
