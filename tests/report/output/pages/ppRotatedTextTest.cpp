// Rotated text: quadrants, the turned box, the start point, auto-size
// growth, the turned font, measuring and writing.
//
// Measuring uses "Courier New" 10 pt (Liberation Mono) at 96 pixels per inch:
// 8 pixels a character and 15 pixels a line (2117 and 3969 thousandths of a
// millimetre for one character and one line).
#include "report/output/pages/ppRotatedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"

namespace {

// Fixes everything the expected numbers depend on: a screen of 96 pixels per inch and one
// monospaced font. Lengths in thousandths of a millimetre come from whole pixels, so another
// resolution or font would change nearly all the measured values below.
class ppRotatedTextTest : public ::testing::Test {
 protected:
  // The resolution provider goes in before the font is touched, so that nothing set on the font
  // can see the real screen.
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 96; });
    font.SetPixelsPerInch(96);
    font.SetName("Courier New");
    font.SetSize(10);
  }
  // Removes the provider again, so that the fixed 96 does not stay installed for tests that run
  // later in the same process.
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  TFont font;
};

// Each quadrant includes its upper limit: 90 belongs to the first and 91 to the second. Angles
// outside 1 to 270 fall into the fourth without being reduced modulo 360, so 450 gives 4 and not
// the 1 that 90 gives. The second argument changes the answer for 0 only.
TEST_F(ppRotatedTextTest, Quadrants) {
  struct Case {
    Integer angle;
    Integer quadrant;        // auto-size anchoring and origin shifts
    Integer originQuadrant;  // the start point (0 counts as the first)
  };
  const std::vector<Case> cases = {
      {0, 4, 1},    {1, 1, 1},    {90, 1, 1},   {91, 2, 2},   {180, 2, 2},  {181, 3, 3},
      {270, 3, 3},  {271, 4, 4},  {359, 4, 4},  {360, 4, 4},  {-90, 4, 4},  {-1, 4, 4},
      {450, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TppRotatedText::Quadrant(c.angle), c.quadrant) << c.angle;
    EXPECT_EQ(TppRotatedText::Quadrant(c.angle, true), c.originQuadrant) << c.angle;
  }
}

// The turned box is the sum of the projections of both text sides. For 30 degrees, 10000 x 2000
// gives a width of 8660 + 2000 x 0.5 = 9660 and a height of 5000 + 2000 x 0.866 = 6732. P and Q
// keep their sign (180 gives P = -10000), while the bounds stay positive.
TEST_F(ppRotatedTextTest, AutoSizedBoxUsesThreeDecimals) {
  struct Case {
    Integer angle;
    Integer width, height;  // measured text
    Integer p, q;           // rounded projections of the baseline
    Integer boundsWidth, boundsHeight;
  };
  const std::vector<Case> cases = {
      {0, 10000, 4000, 10000, 0, 10000, 4000},
      {90, 10000, 4000, 0, 10000, 4000, 10000},  // the text height wide, the width high
      {45, 10000, 0, 7070, 7070, 7070, 7070},    // cos and sin taken as 0.707
      {45, 10000, 1000, 7070, 7070, 7777, 7777},
      {30, 10000, 2000, 8660, 5000, 9660, 6732},
      {180, 10000, 4000, -10000, 0, 10000, 4000},
      {270, 10000, 4000, 0, -10000, 4000, 10000},
  };
  for (const Case& c : cases) {
    // The box passed in is only 1 x 1; with auto-size the resulting box must take the size of the
    // text's bounds instead.
    const TppRotatedBox b = TppRotatedText::CalcRotatedBox(c.width, c.height, 1, 1, c.angle, true, nullptr);
    EXPECT_EQ(Round(b.P), c.p) << c.angle;
    EXPECT_EQ(Round(b.Q), c.q) << c.angle;
    EXPECT_EQ(b.BoundingWidth, c.boundsWidth) << c.angle;
    EXPECT_EQ(b.BoundingHeight, c.boundsHeight) << c.angle;
    EXPECT_EQ(b.BoxWidth, c.boundsWidth) << c.angle;
    EXPECT_EQ(b.BoxHeight, c.boundsHeight) << c.angle;
  }
}

// A visible border adds its weight on both sides, 2 x 353 = 706, to the box but not to the bounds
// of the text. A hidden border adds nothing, even though its weight is still set.
TEST_F(ppRotatedTextTest, AutoSizedBoxTakesTheBorderTwice) {
  TppBorder border;
  border.SetWeight(1);  // 353 thousandths of a millimetre
  border.SetVisible(true);
  const TppRotatedBox b = TppRotatedText::CalcRotatedBox(10000, 4000, 1, 1, 90, true, &border);
  EXPECT_EQ(b.BoxWidth, 4000 + 706);
  EXPECT_EQ(b.BoxHeight, 10000 + 706);
  EXPECT_EQ(b.BoundingWidth, 4000);
  border.SetVisible(false);
  EXPECT_EQ(TppRotatedText::CalcRotatedBox(10000, 4000, 1, 1, 90, true, &border).BoxWidth, 4000);
}

// With auto-size the three alignments share one start point. Otherwise left puts the text at the
// start of the room along the baseline, right moves it by the room left over, and centre by half
// of that. At 60 degrees in a 5000 wide box the turned height takes 1732, leaving (5000 - 1732) /
// 0.5 = 6536 for a text of 10000. The shortfall of 3464 moves the right-aligned start backwards,
// to x = -1732 and y = 19000 + 3000, outside the box.
TEST_F(ppRotatedTextTest, StartPoint) {
  struct Case {
    const char* what;
    Integer angle;
    bool autoSize;
    Integer boxWidth, boxHeight;
    TPoint left, right, centre;
  };
  // A text 10000 wide and 2000 (auto-sized: 4000) high.
  const std::vector<Case> cases = {
      {"0, auto", 0, true, 10000, 4000, {0, 0}, {0, 0}, {0, 0}},
      {"90, auto: from the bottom left up", 90, true, 4000, 10000, {0, 10000}, {0, 10000}, {0, 10000}},
      {"180, auto: from the bottom right", 180, true, 10000, 4000, {10000, 4000}, {10000, 4000}, {10000, 4000}},
      {"270, auto: from the top right down", 270, true, 4000, 10000, {4000, 0}, {4000, 0}, {4000, 0}},
      {"-90 as the fourth quadrant", -90, true, 4000, 10000, {4000, 0}, {4000, 0}, {4000, 0}},
      {"360 as the fourth quadrant", 360, true, 10000, 4000, {0, 0}, {0, 0}, {0, 0}},
      {"90, auto, larger box", 90, true, 5000, 12000, {1000, 12000}, {1000, 12000}, {1000, 12000}},
      {"0 in a wide box", 0, false, 20000, 4000, {0, 2000}, {10000, 2000}, {5000, 2000}},
      {"90 in a tall box", 90, false, 4000, 20000, {0, 20000}, {0, 10000}, {0, 15000}},
      {"180 in a wide box", 180, false, 20000, 4000, {20000, 4000}, {10000, 4000}, {15000, 4000}},
      {"30, baseline fitted to the height", 30, false, 20000, 5000, {0, 3268}, {-2998, 4998}, {-1499, 4133}},
      {"30, baseline fitted to the width", 30, false, 20001, 20000, {0, 18268}, {10339, 12302}, {5169, 15285}},
      {"45", 45, false, 10000, 10000, {0, 8586}, {1515, 7071}, {757, 7829}},
      {"60", 60, false, 5000, 20000, {0, 19000}, {-1732, 22000}, {-866, 20500}},
      {"150", 150, false, 10000, 10000, {9000, 10000}, {8661, 9805}, {8831, 9903}},
      {"210", 210, false, 10000, 10000, {10000, 1732}, {9661, 1927}, {9831, 1829}},
      {"300", 300, false, 10000, 10000, {1732, 0}, {1928, 339}, {1830, 170}},
  };
  for (const Case& c : cases) {
    const Integer height = c.autoSize ? 4000 : 2000;
    const TPoint expected[] = {c.left, c.right, c.centre};
    // The alignment codes are 0 for left, 1 for right and 2 for centre, which is the order of the
    // expected array.
    for (Integer alignment = 0; alignment < 3; ++alignment) {
      // The box height goes in before the box width, the reverse of the order in the table.
      const TPoint at = TppRotatedText::CalcOriginOfSize(10000, height, nullptr, alignment, c.autoSize, c.angle,
                                                         c.boxHeight, c.boxWidth);
      EXPECT_EQ(at, expected[alignment]) << c.what << ", alignment " << alignment;
    }
  }
}

// Alignment decides which edge stays put when the box takes the text's size. At 90 degrees, left
// keeps the bottom at 50000 + 8000 = 58000, so a height of 10000 puts the top at 48000. Centre
// splits the difference and drops the fraction: shrinking from 4003 x 10005 moves the corner by 3
// / 2 = 1 and 5 / 2 = 2.
TEST_F(ppRotatedTextTest, AutoSizeBounds) {
  struct Case {
    const char* what;
    Integer angle, alignment, boxWidth, boxHeight;
    TRect bounds;
  };
  // A text 10000 wide and 4000 high at (100000, 50000).
  const std::vector<Case> cases = {
      {"90 left keeps the bottom edge", 90, 0, 4000, 8000, Bounds(100000, 48000, 4000, 10000)},
      {"90 right keeps the top edge", 90, 1, 4000, 8000, Bounds(100000, 50000, 4000, 10000)},
      {"centre grows evenly", 90, 2, 2000, 8000, Bounds(99000, 49000, 4000, 10000)},
      {"centre shrinks evenly, toward zero", 90, 2, 4003, 10005, Bounds(100001, 50002, 4000, 10000)},
      {"0 left keeps the top left", 0, 0, 8000, 3000, Bounds(100000, 50000, 10000, 4000)},
      {"0 right keeps the bottom right", 0, 1, 8000, 3000, Bounds(98000, 49000, 10000, 4000)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TppRotatedText::CalcBoundsOfSize(10000, 4000, nullptr, c.alignment, true, c.angle, c.boxHeight,
                                               c.boxWidth, 100000, 50000),
              c.bounds)
        << c.what;
  // Without auto-size the box itself.
  EXPECT_EQ(TppRotatedText::CalcBoundsOfSize(10000, 4000, nullptr, 0, false, 90, 8000, 4000, 100000, 50000),
            Bounds(100000, 50000, 4000, 8000));
}

// The box grows by 10 x 20 pixels away from the corner that is kept. Left alignment keeps the
// corner where the text starts: bottom left, bottom right, top right and top left for quadrants
// one to four. Right alignment keeps the opposite corner. At 45 degrees left, the bottom stays at
// 240, so the top moves to 180. Sizes are passed width first here, unlike in CalcBoundsOfSize.
TEST_F(ppRotatedTextTest, AutoSizeRectKeepsTheQuadrantsCorner) {
  struct Case {
    Integer angle, alignment;
    TPoint topLeft;
  };
  // At (100, 200), growing from 50 x 40 to 60 x 60 pixels.
  const std::vector<Case> cases = {
      {45, 0, {100, 180}},  {45, 1, {90, 200}},   {45, 2, {95, 190}},   {135, 0, {90, 180}},
      {135, 1, {100, 200}}, {225, 0, {90, 200}},  {225, 1, {100, 180}}, {315, 0, {100, 200}},
      {315, 1, {90, 180}},  {360, 0, {100, 200}}, {-90, 1, {90, 180}},  {0, 0, {100, 200}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TppRotatedText::CalcAutoSizeRect(c.angle, c.alignment, 100, 200, 50, 40, 60, 60),
              Bounds(c.topLeft.X, c.topLeft.Y, 60, 60))
        << c.angle << " " << c.alignment;
  // Shrinking by 3 and 5 moves the corner by 1 and 2, as halves are cut toward zero.
  EXPECT_EQ(TppRotatedText::CalcAutoSizeRect(45, 2, 100, 200, 50, 40, 47, 35), Bounds(101, 202, 47, 35));

  // A draw text's TextAlignment, full justification counted as left.
  TppDrawText text(nullptr);
  // At 135 degrees left and right give different corners, so the two results below show which
  // alignment was used.
  text.SetAngle(135);
  text.SetTextAlignment(taFullJustified);
  EXPECT_EQ(TppRotatedText::CalcAutoSizeRect(&text, 100, 200, 50, 40, 60, 60), Bounds(90, 180, 60, 60));
  text.SetTextAlignment(taRightJustified);
  EXPECT_EQ(TppRotatedText::CalcAutoSizeRect(&text, 100, 200, 50, 40, 60, 60), Bounds(100, 200, 60, 60));
}

// When the text grows, its start point moves back against the writing direction, by the full
// growth for right alignment and by half for centre. At 45 degrees the text runs right and up, so
// the start goes left by 10 and down by 20. The height growth is passed before the width growth.
TEST_F(ppRotatedTextTest, ShiftOrigin) {
  struct Case {
    Integer angle, alignment, heightGrowth, widthGrowth;
    TPoint moved;
  };
  const std::vector<Case> cases = {
      {45, 1, 20, 10, {90, 220}},  {45, 2, 20, 10, {95, 210}}, {135, 1, 20, 10, {110, 220}},
      {225, 1, 20, 10, {110, 180}}, {315, 1, 20, 10, {90, 180}}, {-90, 1, 20, 10, {90, 180}},
      {45, 2, 7, 5, {98, 204}},  // halves round to even: 2.5 to 2, 3.5 to 4
  };
  for (const Case& c : cases)
    EXPECT_EQ(TppRotatedText::ShiftOrigin(TPoint{100, 200}, c.angle, c.alignment, c.heightGrowth, c.widthGrowth),
              c.moved)
        << c.angle << " " << c.alignment;
  TppDrawText text(nullptr);
  text.SetAngle(225);
  text.SetTextAlignment(taCentered);
  // Half the growth, against a text running left and down: 10 / 2 to the right and 20 / 2 up.
  EXPECT_EQ(TppRotatedText::ShiftOrigin(TPoint{100, 200}, &text, 20, 10), (TPoint{105, 190}));
}

// The height is the point size in the font's own pixels, 10 x 96 / 72 = 13.3, rounded to 13; the
// minus sign marks a character height instead of a cell height. Escapement and orientation are in
// tenths of a degree, so 45 becomes 450.
TEST_F(ppRotatedTextTest, RotatedFontUsesTheFontsResolution) {
  font.SetStyle(TFontStyles{fsBold, fsItalic});
  TppRotatedFont f = TppRotatedText::CreateRotatedFont(&font, 45);
  EXPECT_EQ(f.Height, -13);
  EXPECT_EQ(f.Escapement, 450);
  EXPECT_EQ(f.Orientation, 450);
  EXPECT_EQ(f.Weight, 700);
  EXPECT_TRUE(f.Italic);
  EXPECT_FALSE(f.Underline);
  EXPECT_EQ(f.FaceName, "Courier New");
  EXPECT_EQ(f.CharSet, DEFAULT_CHARSET);

  TFont printerFont;
  printerFont.SetPixelsPerInch(600);
  // Assign must leave the 600 pixels per inch set above in place; the expected height of -83
  // depends on it.
  printerFont.Assign(&font);
  EXPECT_EQ(TppRotatedText::CreateRotatedFont(&printerFont, 90).Height, -83);  // 10 x 600 / 72
}

// The size is that of the unturned text, the same for every angle tried, and is converted from the
// pixel total: 5 x 8 = 40 pixels make 10583, not 5 x 2117 = 10585. Two lines count the wider one
// and both heights, 30 pixels or 7938.
TEST_F(ppRotatedTextTest, MeasureText) {
  TBitmap b;
  TCanvas* canvas = b.GetCanvas();
  // A font unlike the measured one, to show that the font argument is used and that the canvas
  // gets its own font back.
  canvas->GetFont()->SetName("Arial");
  canvas->GetFont()->SetSize(7);
  struct Case {
    std::string text;
    TSize size;
  };
  const std::vector<Case> cases = {
      {"Hello", {10583, 3969}},
      {"ab\r\ncd", {4233, 7938}},
      {"", {0, 0}},
  };
  for (const Case& c : cases)
    for (Integer angle : {0, 90, 225}) {
      EXPECT_EQ(TppRotatedText::MeasureText(canvas, c.text, 0, angle, &font), c.size) << c.text << " " << angle;
      // Without a canvas the same size must come out, here also with centre alignment.
      EXPECT_EQ(TppRotatedText::MeasureText(nullptr, c.text, 2, angle, &font), c.size) << c.text << " " << angle;
    }
  EXPECT_EQ(canvas->GetFont()->GetName(), "Arial");
  EXPECT_EQ(canvas->GetFont()->GetSize(), 7);

  // A font at 600 pixels per inch measures as its pixel height at the
  // screen's resolution: 6.4 times as large as the same size on screen.
  TFont printerFont;
  printerFont.SetPixelsPerInch(600);
  printerFont.Assign(&font);
  TFont screenFont;
  screenFont.Assign(&font);
  screenFont.SetHeight(-83);
  EXPECT_EQ(TppRotatedText::MeasureText(canvas, "Hello", 0, 90, &printerFont),
            TppRotatedText::MeasureText(canvas, "Hello", 0, 90, &screenFont));
  // A lower bound only, since character widths at the larger size need not scale exactly by 83 /
  // 13.
  EXPECT_GT(TppRotatedText::MeasureText(canvas, "Hello", 0, 90, &printerFont).cx, 6 * 10583);
}

// These overloads measure the text themselves and then have to agree with the variants that take a
// size.
TEST_F(ppRotatedTextTest, CalcOriginAndBoundsMeasureTheText) {
  // "Hello" is 10583 wide and 3969 high.
  EXPECT_EQ(TppRotatedText::CalcOrigin(nullptr, "Hello", nullptr, 0, true, 90, 10583, 3969, &font),
            (TPoint{0, 10583}));
  // The box is 5000 high and the turned text needs 10583, so the top rises by the missing 5583 and
  // the bottom edge stays at 25000.
  EXPECT_EQ(TppRotatedText::CalcBounds(nullptr, "Hello", nullptr, 0, true, 90, 5000, 3969, 1000, 20000, &font),
            Bounds(1000, 20000 - 5583, 3969, 10583));
  EXPECT_EQ(TppRotatedText::CalcBounds(nullptr, "Hello", nullptr, 0, false, 90, 5000, 3969, 1000, 20000, &font),
            Bounds(1000, 20000, 3969, 5000));
}

// The ink of a bitmap: the box around every pixel that is not white, and
// whether any pixel has the colour looked for.
struct Ink {
  bool any = false;
  // Starts inside out, so that the first inked pixel sets all four sides. It means nothing while
  // any is false.
  TRect box{1 << 30, 1 << 30, -1, -1};
  bool sawColour = false;
};

Ink InkOf(TBitmap& b, TColor colour) {
  Ink ink;
  for (Integer y = 0; y < b.GetHeight(); ++y)
    for (Integer x = 0; x < b.GetWidth(); ++x) {
      const TColor c = b.GetCanvas()->GetPixels(x, y);
      // Tested before white pixels are skipped, so that white could be looked for as well.
      if (c == colour) ink.sawColour = true;
      if (c == clWhite) continue;
      ink.any = true;
      ink.box.Left = std::min(ink.box.Left, x);
      ink.box.Top = std::min(ink.box.Top, y);
      // Right and bottom lie one past the last inked pixel, so that Width and Height count pixels.
      ink.box.Right = std::max(ink.box.Right, x + 1);
      ink.box.Bottom = std::max(ink.box.Bottom, y + 1);
    }
  return ink;
}

// The text turns about its start point (20, 60), the top left corner of the unturned cell. At 90
// degrees the 32 pixels of length run up from 60 to 28 and the 15 of height go right from 20 to
// 35. At 180 the text would reach x = -12, so only the part from 0 to 20 can show.
TEST_F(ppRotatedTextTest, DrawTextTurnsAndClips) {
  struct Case {
    Integer angle;
    TRect clip;
    TRect within;  // where the ink must lie ("HHHH": 32 x 15 pixels)
  };
  const std::vector<Case> cases = {
      {0, Rect(0, 0, 100, 100), Rect(20, 60, 52, 75)},
      {90, Rect(0, 0, 100, 100), Rect(20, 28, 35, 60)},   // upwards, the cell to the right
      {270, Rect(0, 0, 100, 100), Rect(5, 60, 20, 92)},   // downwards, the cell to the left
      {180, Rect(0, 0, 100, 100), Rect(0, 45, 20, 60)},   // leftwards, upside down
      {90, Rect(0, 0, 100, 45), Rect(20, 28, 35, 45)},    // clipped
  };
  for (const Case& c : cases) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(100, 100);
    TCanvas* canvas = b.GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    // A white ground is needed because InkOf counts every other colour as ink.
    canvas->FillRect(Rect(0, 0, 100, 100));
    canvas->GetFont()->SetName("Arial");
    canvas->GetFont()->SetSize(7);
    canvas->GetFont()->SetColor(clBlack);
    canvas->GetBrush()->SetColor(clRed);  // a solid red brush, cleared while writing
    TppRotatedText::DrawText(canvas, &font, "HHHH", c.angle, 20, 60, c.clip);
    const Ink ink = InkOf(b, clRed);
    // Stops the test here, since the comparisons below would work on an inside-out box if nothing
    // had been drawn.
    ASSERT_TRUE(ink.any) << c.angle;
    // Red would show up if the background of the characters were filled with the canvas brush.
    EXPECT_FALSE(ink.sawColour) << c.angle;
    // One pixel of tolerance on each side allows for the rasterising of turned characters.
    EXPECT_GE(ink.box.Left, c.within.Left - 1) << c.angle;
    EXPECT_GE(ink.box.Top, c.within.Top - 1) << c.angle;
    EXPECT_LE(ink.box.Right, c.within.Right + 1) << c.angle;
    EXPECT_LE(ink.box.Bottom, c.within.Bottom + 1) << c.angle;
    // Much of the expected extent carries ink.
    EXPECT_GE(ink.box.Width() * ink.box.Height(), c.within.Width() * c.within.Height() / 3) << c.angle;
    // DrawText must hand the canvas back with its solid brush and its own font, although it
    // changes both to write.
    EXPECT_EQ(canvas->GetBrush()->GetStyle(), bsSolid);
    EXPECT_EQ(canvas->GetFont()->GetName(), "Arial");
    EXPECT_EQ(canvas->GetFont()->GetSize(), 7);
  }
}

}  // namespace
