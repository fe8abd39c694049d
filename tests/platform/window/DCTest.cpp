// Device contexts: pixel rules under origins, clipping and saved states, 3-D edges, frame controls.
#include <QImage>

#include "DCTestSupport.h"
#include "platform/internal/DCQt.h"

namespace {

// Most tests here fill small white contexts and compare the pixels as letters, so a single
// misplaced row or column shows in the picture. Coordinates come in two kinds: drawing calls take
// logical ones, moved by the window and viewport origins, while regions, expected pictures and
// sizes are in device pixels. Tests that moved an origin therefore set it back before they read.
// Glyphs are compared as point sets, which lets one arrow be checked as the mirror image of
// another.
class DCTest : public DCTestBase {};

// Red isn't an edge colour. It marks the pixels that DrawEdge must leave alone.
const std::map<TColor, char> kEdgeLegend = {
    {clRed, 'r'}, {clBtnHighlight, 'H'}, {cl3DLight, 'L'}, {clBtnShadow, 'S'}, {cl3DDkShadow, 'D'}};

// ---- pixel rules ------------------------------------------------------------------------

struct OriginCase {
  // Also becomes part of the generated test's name, with its spaces replaced.
  const char* name;
  TPoint windowOrg;
  TPoint viewportOrg;
};

// Runs once per OriginCase, and each run draws the whole list of shapes under that pair of
// origins.
class DCPixelRules : public DCTestBase, public ::testing::WithParamInterface<OriginCase> {};

// The rectangle of black pixels, in device coordinates.
TRect BlackBox(TDC& dc) {
  // Starts inside out, so the first black pixel sets all four sides. Without one the box stays
  // like this and equals no expected rectangle.
  TRect box{1000, 1000, -1, -1};
  const TSize s = dc.GetDeviceSize();
  // Read device pixels regardless of the current origins.
  const TPoint w = dc.SetWindowOrg(TPoint{}), v = dc.SetViewportOrg(TPoint{});
  for (Integer y = 0; y < s.cy; ++y)
    for (Integer x = 0; x < s.cx; ++x)
      if (dc.GetPixels(x, y) == clBlack) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        // One past the pixel, since right and bottom edges are outside a rectangle. A single pixel
        // at (6, 3) gives the box (6, 3)-(7, 4).
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  dc.SetWindowOrg(w);
  dc.SetViewportOrg(v);
  return box;
}

TEST_P(DCPixelRules, ShapesExcludeRightAndBottomEdgesAndLinesTheirLastPixel) {
  const OriginCase& c = GetParam();
  // Device position is logical position less window origin plus viewport origin. For "both" that
  // is 1 + 3 = 4 across and 4 - 2 = 2 down, so (4, 5)-(9, 7) should appear at (8, 7)-(13, 9).
  const TPoint shift{c.viewportOrg.X - c.windowOrg.X, c.viewportOrg.Y - c.windowOrg.Y};
  auto at = [&](Integer l, Integer t, Integer r, Integer b) {
    return Rect(l + shift.X, t + shift.Y, r + shift.X, b + shift.Y);
  };
  struct Shape {
    const char* what;
    std::function<void(TDC&)> draw;
    // Stated once in logical coordinates; at() shifts it for the origins of the current case.
    TRect expected;  // logical
  };
  const std::vector<Shape> shapes = {
      {"FillRect", [](TDC& dc) { dc.FillRect(Rect(4, 5, 9, 7), clBlack); }, Rect(4, 5, 9, 7)},
      {"brush FillRect",
       [](TDC& dc) {
         dc.GetBrush()->SetColor(clBlack);
         dc.FillRect(Rect(4, 5, 9, 7));
       },
       Rect(4, 5, 9, 7)},
      {"Rectangle",
       [](TDC& dc) {
         dc.GetPen()->SetColor(clBlack);
         dc.GetBrush()->SetColor(clBlack);
         // Pen and brush are both black, so the box shows that the outline lies inside the
         // rectangle and doesn't widen it.
         dc.Rectangle(4, 5, 9, 7);
       },
       Rect(4, 5, 9, 7)},
      {"horizontal line",
       [](TDC& dc) {
         dc.GetPen()->SetColor(clBlack);
         dc.MoveTo(4, 5);
         // Draws columns 4 to 8: the end point itself is left out, hence a right edge of 9 and not
         // 10.
         dc.LineTo(9, 5);
       },
       Rect(4, 5, 9, 6)},
      {"vertical line",
       [](TDC& dc) {
         dc.GetPen()->SetColor(clBlack);
         dc.MoveTo(6, 3);
         dc.LineTo(6, 8);
       },
       Rect(6, 3, 7, 8)},
      {"FrameRect",
       [](TDC& dc) {
         dc.GetBrush()->SetColor(clBlack);
         // The box sees only the outer extent. That the inside stays unpainted isn't part of this
         // check.
         dc.FrameRect(Rect(4, 5, 9, 9));
       },
       Rect(4, 5, 9, 9)},
  };
  for (const Shape& s : shapes) {
    // Large enough for each shape under each shift, since a shape cut off at the border would give
    // a smaller box. The tightest case is the vertical line, which window origin (2, 3) moves up
    // to row 0.
    auto dc = WhiteDC(20, 16);
    dc->SetWindowOrg(c.windowOrg);
    dc->SetViewportOrg(c.viewportOrg);
    s.draw(*dc);
    const TRect e = s.expected;
    EXPECT_EQ(BlackBox(*dc), at(e.Left, e.Top, e.Right, e.Bottom)) << c.name << ": " << s.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Origins, DCPixelRules,
                         ::testing::Values(OriginCase{"none", {0, 0}, {0, 0}},
                                           OriginCase{"window origin", {2, 3}, {0, 0}},
                                           OriginCase{"viewport origin", {0, 0}, {5, 1}},
                                           OriginCase{"both", {-3, 2}, {1, 4}}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "window
                           // origin" becomes "window_origin".
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// ---- clipping and states ----------------------------------------------------------------

TEST_F(DCTest, ClipRectanglesFollowTheOriginAndRegionsStayInDeviceCoordinates) {
  auto dc = WhiteDC(8, 4);
  dc->SetWindowOrg(TPoint{2, 0});
  dc->IntersectClipRect(Rect(3, 0, 6, 4));       // device 1..3
  // Taken as it is, in device pixels. If the window origin moved it too, it would start in column
  // 0 and let column 1 through.
  const TRegion rgn(Rect(2, 1, 7, 3));           // device
  dc->ExtSelectClipRgn(&rgn, rcAnd);             // device 2..3 x 1..2
  dc->ExcludeClipRect(Rect(5, 2, 6, 3));         // device (3,2)
  // Larger than the context, so the clip alone decides which pixels turn black.
  dc->FillRect(Rect(-10, -10, 20, 20), clBlack);
  // The picture is read from device (0, 0), so the origin has to go first. The pixels already
  // drawn don't move with it.
  dc->SetWindowOrg(TPoint{});
  EXPECT_EQ(Pixels(*dc, {{clWhite, '.'}, {clBlack, '#'}}), Lines({"........", "..##....", "..#.....", "........"}));
}

TEST_F(DCTest, RestoreDCBringsBackClipOriginsBrushAndFontOfTheLevel) {
  auto dc = WhiteDC(6, 3);
  dc->GetBrush()->SetColor(clRed);
  dc->GetFont()->SetName("Arial");
  // Levels count from 1. The changes that follow are all made after this save, so restoring to it
  // has to undo every one of them.
  const Integer level = dc->SaveDC();
  EXPECT_EQ(level, 1);
  dc->IntersectClipRect(Rect(0, 0, 1, 1));
  dc->SetWindowOrg(TPoint{3, 3});
  dc->SetBrushOrg(TPoint{1, 1});
  dc->GetBrush()->SetColor(clBlue);
  dc->GetFont()->SetName("Courier New");
  dc->SetTextColor(clRed);
  EXPECT_EQ(dc->SaveDC(), 2);
  dc->SetWindowOrg(TPoint{9, 9});
  // Going back to level 1 also drops level 2, so the window origin (9, 9) is gone and no saved
  // state is left.
  EXPECT_TRUE(dc->RestoreDC(level));  // both levels go
  // A negative level counts back from the latest save; with none left the call fails.
  EXPECT_FALSE(dc->RestoreDC(-1));
  EXPECT_EQ(dc->GetWindowOrg(), (TPoint{0, 0}));
  EXPECT_EQ(dc->GetBrushOrg(), (TPoint{0, 0}));
  EXPECT_EQ(dc->GetBrush()->GetColor(), clRed);
  EXPECT_EQ(dc->GetFont()->GetName(), "Arial");
  EXPECT_EQ(dc->GetTextColor(), clBlack);
  TRegion r;
  // No clip region was set when the level was saved, so there is none to report, rather than one
  // covering the whole surface.
  EXPECT_FALSE(dc->GetClipRgn(r));
  // One fill checks several states at once: a clip left over would cut it, an origin would move it
  // and the later brush would paint it blue.
  dc->FillRect(Rect(0, 0, 6, 3));
  EXPECT_EQ(Pixels(*dc, {{clRed, 'r'}}), Lines({"rrrrrr", "rrrrrr", "rrrrrr"}));
}

TEST_F(DCTest, ClipBoxAndVisibilityAnswerInLogicalCoordinates) {
  auto dc = WhiteDC(10, 10);
  TRect box;
  // With no clip set the box is the whole surface.
  EXPECT_EQ(dc->GetClipBox(box), rkSimple);
  EXPECT_EQ(box, Rect(0, 0, 10, 10));
  dc->SetWindowOrg(TPoint{5, 5});
  // Lies on device pixels (1, 1)-(3, 4), but the queries below have to answer in the shifted
  // coordinates.
  dc->IntersectClipRect(Rect(6, 6, 8, 9));
  EXPECT_EQ(dc->GetClipBox(box), rkSimple);
  EXPECT_EQ(box, Rect(6, 6, 8, 9));
  EXPECT_TRUE(dc->PtVisible(7, 8));
  // Column 8 is the right edge of the clip and so outside it; 7 is the last visible column.
  EXPECT_FALSE(dc->PtVisible(8, 8));
  // Shares just the pixel (6, 6) with the clip, which is enough.
  EXPECT_TRUE(dc->RectVisible(Rect(0, 0, 7, 7)));
  EXPECT_FALSE(dc->RectVisible(Rect(8, 0, 20, 20)));
  dc->ExcludeClipRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(dc->GetClipBox(box), rkNull);
}

TEST_F(DCTest, ImageDCDrawsAtItsOriginInsideTheSystemClip) {
  QImage image(8, 5, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QRegion client(QRect(0, 0, 4, 2));  // client coordinates
  // Places client (0, 0) at image pixel (2, 1), so the 4 x 2 client area covers columns 2 to 5 of
  // rows 1 and 2.
  auto dc = CreateImageDC(&image, QPoint(2, 1), &client);
  dc->SelectClipRgn(nullptr);  // the system clip stays
  dc->FillRect(Rect(-5, -5, 50, 50), clBlack);
  // The image less the origin, 8 - 2 by 5 - 1. The client region limits the drawing but not this
  // size.
  EXPECT_EQ(dc->GetDeviceSize(), (TSize{6, 4}));
  std::string art;
  for (int y = 0; y < image.height(); ++y) {
    // Read from the image itself and not through the context, so an error in the origin can't
    // cancel out.
    for (int x = 0; x < image.width(); ++x) art += image.pixel(x, y) == qRgb(0, 0, 0) ? '#' : '.';
    art += '\n';
  }
  EXPECT_EQ(art, Lines({"........", "..####..", "..####..", "........", "........"}));
}

TEST_F(DCTest, DCsOverBitmapsAndCanvasesDrawIntoThemWithinTheCanvasClip) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(5, 2);
  bmp.GetCanvas()->SetClipRect(Rect(1, 0, 3, 2));
  {
    TDC dc(*bmp.GetCanvas());
    // A context made from a canvas reports no bitmap, although the canvas belongs to one.
    EXPECT_EQ(dc.GetBitmap(), nullptr);
    EXPECT_FALSE(dc.IsMonochrome());
    dc.FillRect(Rect(0, 0, 5, 1), clRed);  // the canvas's clip rectangle holds
  }
  {
    TDC dc(bmp);
    EXPECT_EQ(dc.GetBitmap(), &bmp);
    // Column 4 is outside the canvas's clip of columns 1 and 2. A context made from the bitmap
    // itself isn't bound by that clip.
    dc.FillRect(Rect(4, 1, 5, 2), clBlue);
  }
  TDC reader(bmp);
  EXPECT_EQ(Pixels(reader, {{clWhite, '.'}, {clRed, 'r'}, {clBlue, 'b'}}), Lines({".rr..", "....b"}));
  TBitmap mono;
  mono.SetMonochrome(true);
  mono.SetSize(2, 2);
  EXPECT_TRUE(TDC(*mono.GetCanvas()).IsMonochrome());
  EXPECT_TRUE(TDC(mono).IsMonochrome());
  EXPECT_TRUE(TDC::CreateMemoryDC(2, 2, true)->IsMonochrome());
}

// ---- DrawEdge ----------------------------------------------------------------------------

struct EdgeCase {
  const char* name;
  // Chooses the inner and outer lines: the EDGE_ values draw both, a single BDR_ value one.
  Cardinal edge;
  // Which sides to draw, and whether the middle is filled or the edge is flat.
  Cardinal flags;
  std::string art;
};

// Runs once per EdgeCase; the picture is the whole 8 x 7 context.
class DCEdges : public DCTestBase, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(DCEdges, DrawsTheEdgeColoursWithTheBottomRightColourOwningTheCorners) {
  auto dc = WhiteDC(8, 7);
  dc->FillRect(Rect(0, 0, 8, 7), clRed);
  // One pixel in from the border on each side, so a ring of r must survive around the edge.
  TRect r = Rect(1, 1, 7, 6);
  EXPECT_TRUE(dc->DrawEdge(r, GetParam().edge, GetParam().flags));
  EXPECT_EQ(Pixels(*dc, kEdgeLegend), GetParam().art) << GetParam().name;
}

// In "raised" the first row of the edge is LLLLLD and its last DDDDDD: the right and bottom lines
// take both shared corners, and the inner pair H and S does the same one pixel further in. With
// BF_MIDDLE the inside is filled; without it r shows through. The tests are numbered because these
// names contain commas.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DCEdges,
    ::testing::Values(
        EdgeCase{"raised", EDGE_RAISED, BF_RECT,
                 Lines({"rrrrrrrr", "rLLLLLDr", "rLHHHSDr", "rLHrrSDr", "rLSSSSDr", "rDDDDDDr", "rrrrrrrr"})},
        EdgeCase{"sunken", EDGE_SUNKEN, BF_RECT,
                 Lines({"rrrrrrrr", "rSSSSSHr", "rSDDDLHr", "rSDrrLHr", "rSLLLLHr", "rHHHHHHr", "rrrrrrrr"})},
        EdgeCase{"etched", EDGE_ETCHED, BF_RECT,
                 Lines({"rrrrrrrr", "rSSSSSHr", "rSHHHSHr", "rSHrrSHr", "rSSSSSHr", "rHHHHHHr", "rrrrrrrr"})},
        EdgeCase{"raised inner, middle", BDR_RAISEDINNER, BF_RECT | BF_MIDDLE,
                 Lines({"rrrrrrrr", "rHHHHHSr", "rHLLLLSr", "rHLLLLSr", "rHLLLLSr", "rSSSSSSr", "rrrrrrrr"})},
        EdgeCase{"sunken outer, top and left", BDR_SUNKENOUTER, BF_TOP | BF_LEFT,
                 Lines({"rrrrrrrr", "rSSSSSSr", "rSrrrrrr", "rSrrrrrr", "rSrrrrrr", "rSrrrrrr", "rrrrrrrr"})},
        EdgeCase{"etched line at the top", EDGE_ETCHED, BF_TOP,
                 Lines({"rrrrrrrr", "rSSSSSSr", "rHHHHHHr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"})},
        EdgeCase{"flat", EDGE_RAISED, BF_RECT | BF_FLAT,
                 Lines({"rrrrrrrr", "rSSSSSSr", "rSLLLLSr", "rSLrrLSr", "rSLLLLSr", "rSSSSSSr", "rrrrrrrr"})}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DCTest, DrawEdgeAdjustShrinksByTheSidesDrawn) {
  const struct {
    Cardinal edge, flags;
    // Each side drawn moves in by one pixel per line: two for EDGE_RAISED, so (1, 1, 7, 6) becomes
    // (3, 3, 5, 4), and one for a single BDR_ line. Sides not drawn stay, so the etched top moves
    // only Top, from 1 to 3.
    TRect expected;
  } cases[] = {
      {EDGE_RAISED, BF_RECT | BF_ADJUST, Rect(3, 3, 5, 4)},
      {BDR_RAISEDINNER, BF_RECT | BF_ADJUST, Rect(2, 2, 6, 5)},
      {EDGE_ETCHED, BF_TOP | BF_ADJUST, Rect(1, 3, 7, 6)},
      {BDR_SUNKENOUTER, BF_LEFT | BF_BOTTOM | BF_ADJUST, Rect(2, 1, 7, 5)},
      {EDGE_RAISED, BF_RECT, Rect(1, 1, 7, 6)},  // without BF_ADJUST the rectangle stays
  };
  for (const auto& c : cases) {
    auto dc = WhiteDC(8, 7);
    // Set anew for each case, because DrawEdge writes the shrunken rectangle back into it.
    TRect r = Rect(1, 1, 7, 6);
    dc->DrawEdge(r, c.edge, c.flags);
    EXPECT_EQ(r, c.expected) << c.edge << " " << c.flags;
  }
}

// ---- frame controls -------------------------------------------------------------------------

TEST_F(DCTest, MenuArrowIsABlackTriangleOnWhitePointingRightCentred) {
  auto dc = TDC::CreateMemoryDC(13, 13, true);
  ASSERT_TRUE(dc->DrawFrameControl(Rect(0, 0, 13, 13), DFC_MENU, DFCS_MENUARROW));
  const std::string art = Pixels(*dc, {{clWhite, '.'}, {clBlack, '#'}});
  // Seven rows high with three empty ones above and below, and four columns wide with four empty
  // on the left and five on the right, as the odd column goes to the right.
  EXPECT_EQ(art, Lines({".............", ".............", ".............", "....#........",
                        "....##.......", "....###......", "....####.....", "....###......",
                        "....##.......", "....#........", ".............", ".............",
                        "............."}));
}

// The pixels of one colour as a set of points, for comparing glyphs.
std::vector<TPoint> PointsOf(TDC& dc, TColor c, Integer w, Integer h) {
  // Both colours are resolved and cut to three bytes, so a system colour such as clBtnText matches
  // the RGB value its pixels hold. Points come out by row and then by column.
  std::vector<TPoint> pts;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      if ((ColorToRGB(dc.GetPixels(x, y)) & 0xFFFFFF) == (ColorToRGB(c) & 0xFFFFFF)) pts.push_back(TPoint{x, y});
  return pts;
}

TEST_F(DCTest, ScrollArrowsPointTheirWayAndMoveWhenPushed) {
  const Integer n = 16;
  auto glyph = [&](Cardinal state) {
    auto dc = WhiteDC(n, n);
    EXPECT_TRUE(dc->DrawFrameControl(Rect(0, 0, n, n), DFC_SCROLL, state));
    // Button-text pixels are the glyph alone; the button's face and edges have other colours and
    // drop out.
    return PointsOf(*dc, clBtnText, n, n);
  };
  const auto up = glyph(DFCS_SCROLLUP), down = glyph(DFCS_SCROLLDOWN);
  const auto left = glyph(DFCS_SCROLLLEFT), right = glyph(DFCS_SCROLLRIGHT);
  ASSERT_FALSE(up.empty());
  // Down is up mirrored top to bottom, left is up turned, right is left mirrored.
  auto transformed = [&](const std::vector<TPoint>& pts, auto f) {
    std::vector<TPoint> out;
    for (const TPoint& p : pts) out.push_back(f(p));
    // Mirroring or turning changes the order of the points, and vectors compare in order, so both
    // sides of each comparison are brought into this one.
    std::sort(out.begin(), out.end(), [](TPoint a, TPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    return out;
  };
  auto sorted = [&](std::vector<TPoint> v) { return transformed(v, [](TPoint p) { return p; }); };
  // The tip row of "up" is its top row; the widest row the bottom one.
  const Integer top = sorted(up).front().Y, bottom = sorted(up).back().Y;
  EXPECT_EQ(std::count_if(up.begin(), up.end(), [&](TPoint p) { return p.Y == top; }), 1);
  EXPECT_GT(std::count_if(up.begin(), up.end(), [&](TPoint p) { return p.Y == bottom; }), 1);
  // top + bottom - Y swaps the tip row with the widest row, so down must fill the same rows as up
  // and not just have the same shape.
  EXPECT_EQ(sorted(down), transformed(up, [&](TPoint p) { return TPoint{p.X, top + bottom - p.Y}; }));
  // Swapping X and Y turns up into left, with the tip row becoming the tip column.
  EXPECT_EQ(sorted(left), transformed(up, [](TPoint p) { return TPoint{p.Y, p.X}; }));
  // The first and last column of the left arrow, needed to mirror it in place.
  Integer l = left.front().X, r = l;
  for (const TPoint& p : left) {
    l = std::min(l, p.X);
    r = std::max(r, p.X);
  }
  EXPECT_EQ(sorted(right), transformed(left, [&](TPoint p) { return TPoint{l + r - p.X, p.Y}; }));
  // Pushed moves the glyph one pixel right and down without changing its shape.
  EXPECT_EQ(glyph(DFCS_SCROLLUP | DFCS_PUSHED), transformed(up, [](TPoint p) { return TPoint{p.X + 1, p.Y + 1}; }));
  // An inactive arrow is embossed: no button-text pixels at all.
  EXPECT_TRUE(glyph(DFCS_SCROLLUP | DFCS_INACTIVE).empty());
}

TEST_F(DCTest, TheCloseCrossStaysACrossOnSmallButtons) {
  // Small and odd sizes, where rounding could merge the two arms.
  for (const Integer n : {10, 11, 12, 13, 16}) {
    auto dc = WhiteDC(n, n);
    ASSERT_TRUE(dc->DrawFrameControl(Rect(0, 0, n, n), DFC_CAPTION, DFCS_CAPTIONCLOSE));
    const auto points = PointsOf(*dc, clBtnText, n, n);
    ASSERT_FALSE(points.empty()) << n;
    // Each starts beyond its range, so the first point replaces it.
    Integer top = n, left = n, right = -1;
    for (const TPoint& p : points) {
      top = std::min(top, p.Y);
      left = std::min(left, p.X);
      right = std::max(right, p.X);
    }
    // The top row holds the two arms' ends apart, not one bar.
    std::vector<Integer> topRow;
    for (const TPoint& p : points)
      if (p.Y == top) topRow.push_back(p.X);
    // A solid bar across the glyph would have right - left + 1 pixels in this row; fewer means
    // there is a gap.
    EXPECT_LT(static_cast<Integer>(topRow.size()), right - left + 1) << n;
    // Mirrored left to right, the cross is itself.
    for (const TPoint& p : points)
      EXPECT_NE(std::find(points.begin(), points.end(), TPoint{left + right - p.X, p.Y}), points.end()) << n;
  }
}

TEST_F(DCTest, ButtonsShowTheirStateAndUnknownKindsAreRefused) {
  const Integer n = 13;
  // Draws one control in a new context and counts its pixels of one colour, which tells the states
  // apart without fixing their exact shape.
  auto count = [&](Cardinal kind, Cardinal state, TColor c) {
    auto dc = WhiteDC(n, n);
    EXPECT_TRUE(dc->DrawFrameControl(Rect(0, 0, n, n), kind, state));
    return PointsOf(*dc, c, n, n).size();
  };
  EXPECT_EQ(count(DFC_BUTTON, DFCS_BUTTONCHECK, clBtnText), 0u);
  EXPECT_EQ(count(DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, clBtnText), 21u);  // 7 columns of 3
  EXPECT_EQ(count(DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED, clBtnText), 0u);   // mixed: shadow colour
  EXPECT_EQ(count(DFC_BUTTON, DFCS_BUTTONRADIO, clBtnText), 0u);
  EXPECT_GT(count(DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, clBtnText), 0u);
  EXPECT_GT(count(DFC_CAPTION, DFCS_CAPTIONCLOSE, clBtnText), 0u);
  // Looks for the shadow colour, which the pushed button's edge has to show.
  EXPECT_GT(count(DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED, clBtnShadow), 0u);
  auto dc = WhiteDC(n, n);
  // Drawn outside count, since that expects DrawFrameControl to succeed. An unknown kind and an
  // unknown state of a known kind both return false.
  EXPECT_FALSE(dc->DrawFrameControl(Rect(0, 0, n, n), 99, 0));
  EXPECT_FALSE(dc->DrawFrameControl(Rect(0, 0, n, n), DFC_SCROLL, 7));
}

}  // namespace
