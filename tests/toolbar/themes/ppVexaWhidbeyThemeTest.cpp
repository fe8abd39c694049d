// The "Whidbey" theme: its stepped gradients, colour cache and the pixels its
// own drawing operations leave on an image canvas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "tests/toolbar/themes/ThemeTestSupport.h"
#include "toolbar/themes/ppVexaGradientFill.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaWhidbeyTheme.h"

namespace {

using namespace themetest;

using WhidbeyGradientTest = ThemeCanvasTest;

// Line k of n of a stepped gradient from a to b.
TColor Step(TColor a, TColor b, Integer k, Integer n) {
  auto ch = [&](int sh) { return (((a >> sh) & 0xFF) + (((b >> sh) & 0xFF) - ((a >> sh) & 0xFF)) * k / n) << sh; };
  return ch(0) | ch(8) | ch(16);
}

TEST_F(WhidbeyGradientTest, VerticalStepsStartOneStepAwayAndEndAtTheEndColour) {
  TDC& dc = Canvas(5, 6);
  ppFillRectGradient(dc, Rect(1, 1, 4, 5), 0x000000, 0xFFFFFF, true);
  const TColor rows[4] = {0x3F3F3F, 0x7F7F7F, 0xBFBFBF, 0xFFFFFF};
  for (Integer y = 1; y <= 4; ++y)
    for (Integer x = 1; x <= 3; ++x) EXPECT_EQ(Px(x, y), rows[y - 1]) << x << "," << y;
  for (Integer x = 0; x < 5; ++x) {
    EXPECT_EQ(Px(x, 0), kBack);
    EXPECT_EQ(Px(x, 5), kBack);
  }
  for (Integer y = 0; y < 6; ++y) {
    EXPECT_EQ(Px(0, y), kBack);
    EXPECT_EQ(Px(4, y), kBack);
  }
}

// Each channel on its own (red, green and blue differ), falling channels
// truncated towards zero.
TEST_F(WhidbeyGradientTest, HorizontalStepsPerChannelTruncateTowardsZero) {
  TDC& dc = Canvas(3, 2);
  const TColor start = RGB(200, 10, 0), end = RGB(0, 100, 7);
  ppFillRectGradient(dc, Rect(0, 0, 3, 2), start, end, false);
  // k = 1..3 of 3: red 200 - 200k/3, green 10 + 90k/3, blue 7k/3.
  const TColor cols[3] = {RGB(134, 40, 2), RGB(67, 70, 4), RGB(0, 100, 7)};
  for (Integer x = 0; x < 3; ++x) {
    EXPECT_EQ(Px(x, 0), cols[x]) << x;
    EXPECT_EQ(Px(x, 1), cols[x]) << x;
  }
}

TEST_F(WhidbeyGradientTest, SystemColoursAreResolvedAndEmptyRectanglesDrawNothing) {
  SetSysColor(COLOR_BTNFACE, RGB(0x10, 0x20, 0x30));
  TDC& dc = Canvas(4, 4);
  ppFillRectGradient(dc, Rect(0, 0, 1, 4), clBtnFace, clBtnFace, false);
  EXPECT_EQ(Px(0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(Px(0, 3), RGB(0x10, 0x20, 0x30));
  for (const TRect& r : {Rect(2, 0, 2, 4), Rect(3, 0, 2, 4), Rect(2, 2, 4, 2), Rect(2, 3, 4, 1)}) {
    ppFillRectGradient(dc, r, 0x000000, 0xFFFFFF, true);
    ppFillRectGradient(dc, r, 0x000000, 0xFFFFFF, false);
  }
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 1; x < 4; ++x) EXPECT_EQ(Px(x, y), kBack) << x << "," << y;
}

// ---- the theme ------------------------------------------------------------------------------

// The usual face and window colours (the face less than 30 darker than the
// window) on the shared canvas fixture's other colours.
class WhidbeyThemeTest : public ThemeCanvasTest {
 protected:
  void SetUp() override {
    ThemeCanvasTest::SetUp();
    SetSysColor(COLOR_BTNFACE, RGB(236, 233, 216));
    SetSysColor(COLOR_WINDOW, RGB(255, 255, 255));
    theme = std::make_unique<TppVexaWhidbeyTheme>("Whidbey");
  }
  void TearDown() override {
    theme.reset();
    ThemeCanvasTest::TearDown();
  }
  TColor Button(int state, int part) { return theme->ButtonColor(state, part); }

  std::unique_ptr<TppVexaWhidbeyTheme> theme;
};

// The face is less than 30 darker than the window: it darkens by the
// difference (231 against 255) on every channel.
TEST_F(WhidbeyThemeTest, CloseFaceAndWindowArePushedApart) {
  EXPECT_EQ(ppWhidbeyDark, RGB(212, 209, 192));
  EXPECT_EQ(ppWhidbeyLight, RGB(255, 255, 255));
  EXPECT_EQ(ppWhidbeyGripBase, ppWhidbeyDark);
  EXPECT_EQ(ppWhidbeyEdge, ppBlendColors(RGB(0x80, 0x60, 0x40), RGB(212, 209, 192), 95));
  EXPECT_EQ(theme->ToolbarColor(), RGB(234, 232, 224));
  EXPECT_EQ(theme->MenuBarColor(), RGB(234, 232, 224));
  // Per mille weights: 14.3 % and 18.3 % face.
  EXPECT_EQ(theme->PopupColor(), ppBlendColors(RGB(236, 233, 216), RGB(255, 255, 255), 143));
  EXPECT_EQ(theme->ButtonColor(7, TppVexaOfficeXPTheme::ipFill),
            ppBlendColors(RGB(236, 233, 216), RGB(255, 255, 255), 183));
  // The hot fill has no contrast step; the menu's hot line copies it.
  const TColor hot = ppBlendColors(RGB(0x0A, 0x24, 0x6A), RGB(255, 255, 255), 20);
  EXPECT_EQ(theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFill), hot);
  EXPECT_EQ(theme->MenuItemColor(2, TppVexaOfficeXPTheme::ipFill), hot);
  // Disabled text mixes the button text with the light end.
  const TColor d = ppBlendColors(RGB(0x10, 0x20, 0x30), RGB(255, 255, 255), 50);
  EXPECT_EQ(theme->ButtonColor(1, TppVexaOfficeXPTheme::ipText), d);
  EXPECT_EQ(theme->ToolbarSeparatorColor(), ppBlendColors(RGB(0x80, 0x60, 0x40), RGB(255, 255, 255), 70));
}

// A window darker than the face: the ends are exchanged, and as the dark end
// is dark the light end brightens.
TEST_F(WhidbeyThemeTest, DarkSchemeExchangesTheEndsAndBrightensTheLightOne) {
  SetSysColor(COLOR_BTNFACE, RGB(40, 40, 40));
  SetSysColor(COLOR_WINDOW, RGB(20, 30, 10));
  theme->RefreshColors();
  EXPECT_EQ(ppWhidbeyDark, RGB(20, 30, 10));
  EXPECT_EQ(ppWhidbeyLight, RGB(56, 56, 56));  // luminance 40 against 24
  EXPECT_EQ(theme->ToolbarColor(), ppBlendColors(RGB(20, 30, 10), RGB(56, 56, 56), 50));
}

TEST_F(WhidbeyThemeTest, Metrics) {
  const struct {
    Integer index, want;
  } ints[] = {{32, 3}, {33, 8}, {50, -1}, {10, 12}, {60, 1}, {34, 3}, {99, -1}};
  for (const auto& c : ints) EXPECT_EQ(theme->IntegerMetric(c.index), c.want) << c.index;
  for (Integer i = 0; i < 10; ++i) EXPECT_EQ(theme->BooleanMetric(i), i == 1 || i == 5 || i == 6 || i == 7) << i;
  ExpectMarginsById(*theme, {{mbStatusPane, {3, 3, 1, 1}}});
}

// A docked horizontal toolbar: the gradient top to bottom, the shaded
// corners and a column of dots in the drag handle.
TEST_F(WhidbeyThemeTest, HorizontalToolbarBorderCornersAndDots) {
  TDC& dc = Canvas(40, 20);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhSingle, 1);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 20), tb);
  const TColor dark = ppWhidbeyDark, light = ppWhidbeyLight, edge = ppWhidbeyEdge;
  EXPECT_EQ(Px(0, 0), ppBlendColors(dark, light, 60));
  EXPECT_EQ(Px(0, 19), dark);
  EXPECT_EQ(Px(0, 18), ppBlendColors(dark, edge, 50));
  EXPECT_EQ(Px(38, 0), ppBlendColors(dark, light, 25));
  EXPECT_EQ(Px(39, 19), dark);
  EXPECT_EQ(Px(38, 18), ppBlendColors(dark, edge, 50));
  EXPECT_EQ(Px(20, 19), edge);  // the bottom edge
  // The right column: a gradient over rows 1..19 from the middle colour to the edge.
  const TColor mid = ppBlendColors(dark, light, 50);
  EXPECT_EQ(Px(39, 1), Step(mid, edge, 1, 19));
  EXPECT_EQ(Px(39, 17), Step(mid, edge, 17, 19));
  // Inside: row k of 20 takes light + (dark - light) * k / 20.
  auto row = [&](Integer k) { return Step(light, dark, k, 20); };
  EXPECT_EQ(Px(20, 10), row(11));
  // The strip starts 2 in: dots at x = 3, y = 6, 10 (while y < 18 - 5).
  const TColor base = ppWhidbeyGripBase, sh = C(clBtnShadow), hi = C(clBtnHighlight);
  for (Integer y : {6, 10}) {
    EXPECT_EQ(Px(3, y), ppMixColorPair(base, sh, 64)) << y;
    EXPECT_EQ(Px(3, y + 1), ppMixColorPair(base, sh, 32)) << y;
    EXPECT_EQ(Px(4, y), ppMixColorPair(base, sh, 48)) << y;
    EXPECT_EQ(Px(4, y + 1), ppMixColorPair(base, sh, 16)) << y;
    EXPECT_EQ(Px(4, y + 2), ppMixColorPair(base, hi, 72)) << y;
    EXPECT_EQ(Px(5, y + 2), ppMixColorPair(base, hi, 128)) << y;
    EXPECT_EQ(Px(5, y + 1), ppMixColorPair(base, hi, 96)) << y;
  }
  EXPECT_EQ(Px(3, 14), row(15));  // no third dot
  EXPECT_EQ(Px(3, 5), row(6));
}

// Without the bordered style only the gradient shows: no handle, no close
// button, no edge.
TEST_F(WhidbeyThemeTest, BorderlessToolbarShowsOnlyTheGradient) {
  TDC& dc = Canvas(30, 10);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhSingle, 0, cbsPresent);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 30, 10), tb);
  for (Integer y = 0; y < 10; ++y) {
    const TColor first = Px(0, y);
    for (Integer x = 1; x < 30; ++x) ASSERT_EQ(Px(x, y), first) << x << "," << y;
  }
  EXPECT_EQ(Px(0, 9), ppWhidbeyDark);
}

// A menu bar's border: the face-to-light gradient left to right, and still
// its drag handle.
TEST_F(WhidbeyThemeTest, MenuBarBorderGradientKeepsItsHandle) {
  TDC& dc = Canvas(20, 16);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkMenuBar, dhSingle, 1);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 20, 16), tb);
  EXPECT_EQ(Px(19, 0), ppWhidbeyLight);
  const TColor face = C(clBtnFace);
  EXPECT_EQ(Px(10, 0), Step(face, ppWhidbeyLight, 11, 20));
  EXPECT_EQ(Px(3, 6), ppMixColorPair(ppWhidbeyGripBase, C(clBtnShadow), 64));
}

TEST_F(WhidbeyThemeTest, StatusGripLineColours) {
  const TColor S = C(clBtnShadow), H = C(clBtnHighlight), F = C(clBtnFace);
  const struct {
    Integer size;
    std::vector<TColor> lines;
  } cases[] = {{8, {S, H, S, H, S, H}},
               {11, {F, S, H, F, S, H, F, S, H}},
               {12, {S, S, H, S, S, H, S, S, H}},
               {15, {S, S, H, F, S, S, S, H, F, S, S, S, H}}};
  for (const auto& c : cases) {
    TDC& dc = Canvas(c.size, c.size);
    theme->DrawStatusBar(dc, Rect(0, 0, c.size, c.size), sbGrip);
    // Line k starts at (size - k - 1, size - 1).
    for (size_t k = 0; k < c.lines.size(); ++k)
      EXPECT_EQ(Px(c.size - static_cast<Integer>(k) - 1, c.size - 1), c.lines[k]) << c.size << " line " << k;
    if (c.lines.size() < static_cast<size_t>(c.size)) {
      EXPECT_EQ(Px(c.size - static_cast<Integer>(c.lines.size()) - 1, c.size - 1), kBack) << c.size;
    }
  }
}

TEST_F(WhidbeyThemeTest, DesignFrameIsPureRed) {
  TDC& dc = Canvas(10, 8);
  TppVexaItemState item;
  item.ViewFlags = vkToolbar | vkPlainToolbar;
  item.ItemFlags = ifToolbarStyle | ifDesigning;
  item.IsEnabled = true;
  theme->DrawButton(dc, Rect(1, 1, 9, 7), item);
  EXPECT_EQ(Px(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(Px(8, 6), RGB(255, 0, 0));
  EXPECT_EQ(Px(4, 4), kBack);
}

// The chevron sits at a fixed place: (Left + 2, 4) on a horizontal toolbar.
TEST_F(WhidbeyThemeTest, ChevronAtAFixedPlace) {
  TDC& dc = Canvas(20, 20);
  TppVexaItemState item;
  item.ViewFlags = vkToolbar | vkPlainToolbar;
  item.ItemFlags = ifToolbarStyle;
  item.IsEnabled = true;
  theme->DrawChevron(dc, Rect(3, 0, 17, 20), item);
  const TColor text = theme->ButtonColor(0, TppVexaOfficeXPTheme::ipText);
  // Row 0 is 0xCC: pixels 0, 1, 4, 5.
  EXPECT_EQ(Px(5, 4), text);
  EXPECT_EQ(Px(6, 4), text);
  EXPECT_EQ(Px(7, 4), kBack);
  EXPECT_EQ(Px(9, 4), text);
  EXPECT_EQ(Px(5, 3), kBack);
  // Row 2 is 0x33: pixels 2, 3, 6, 7.
  EXPECT_EQ(Px(7, 6), text);
  EXPECT_EQ(Px(12, 6), text);
}

TEST_F(WhidbeyThemeTest, ToolbarBackgroundGrowsAndRunsAcrossItsShortSide) {
  const TColor light = ppWhidbeyLight, dark = ppWhidbeyDark;
  // No dock rectangle: wide when the update rectangle is wider than high;
  // one line more above and below, light at the top.
  TDC& dc = Canvas(10, 4);
  theme->DrawBackground(dc, TRect{}, Rect(0, 0, 10, 4), Rect(0, 0, 10, 4), clRed, false, vkToolbar | vkPlainToolbar);
  EXPECT_EQ(Px(0, 0), Step(light, dark, 2, 6));
  EXPECT_EQ(Px(9, 3), Step(light, dark, 5, 6));
  // A narrow clipped area: one column more at the left and the right.
  TDC& dc2 = Canvas(10, 10);
  theme->DrawBackground(dc2, Rect(0, 0, 50, 10), Rect(0, 0, 10, 10), Rect(2, 0, 6, 10), clRed, false, 0x1004);
  EXPECT_EQ(Px(1, 5), Step(light, dark, 1, 6));
  EXPECT_EQ(Px(2, 5), Step(light, dark, 2, 6));
  EXPECT_EQ(Px(6, 5), dark);
  EXPECT_EQ(Px(7, 5), kBack);
  // An opaque-item toolbar is another view: its colour when the dock
  // rectangle is the update rectangle, else face to light left to right.
  const Cardinal opaque = vkToolbar | vkPlainToolbar | vkOpaqueItems;
  TDC& dc3 = Canvas(4, 2);
  theme->DrawBackground(dc3, Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), RGB(1, 2, 3), false, opaque);
  EXPECT_EQ(Px(3, 1), RGB(1, 2, 3));
  theme->DrawBackground(dc3, Rect(0, 0, 9, 9), Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), RGB(1, 2, 3), false, opaque);
  EXPECT_EQ(Px(0, 1), Step(C(clBtnFace), light, 1, 4));
  EXPECT_EQ(Px(3, 0), light);
  TDC& dc4 = Canvas(4, 2);
  theme->DrawBackground(dc4, TRect{}, Rect(0, 0, 4, 2), Rect(0, 0, 4, 2), RGB(1, 2, 3), true, 0x1001);
  EXPECT_EQ(Px(0, 0), kBack);
}

// Checked without hot: the frame only; hot: the whole box filled first.
TEST_F(WhidbeyThemeTest, FrameFillsOnlyHotItems) {
  auto checked = ToolbarItem();
  checked.IsChecked = true;
  TDC& dc = Canvas(8, 8);
  theme->DrawFrame(dc, Rect(0, 0, 8, 8), checked);
  EXPECT_EQ(Px(0, 0), Button(2, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(3, 3), kBack);
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  theme->DrawFrame(dc, Rect(0, 0, 8, 8), hot);
  EXPECT_EQ(Px(0, 0), Button(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(3, 3), Button(4, TppVexaOfficeXPTheme::ipFill));
}

TEST_F(WhidbeyThemeTest, EditFrameByState) {
  const TColor white = C(clWindow);
  const TColor ring = ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 90);
  auto plain = ToolbarItem();
  auto opaque = ToolbarItem();
  opaque.ViewFlags |= vkOpaqueItems;
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  auto disabled = ToolbarItem();
  disabled.IsEnabled = false;
  auto line = MenuLine();
  const struct {
    const char* name;
    TppVexaItemState item;
    TColor outer, ring, inner;
  } cases[] = {
      {"plain", plain, kBack, white, white},
      {"opaque", opaque, kBack, ring, white},
      // The hot frame takes the outer ring; the field moves in by one more.
      {"hot", hot, Button(4, TppVexaOfficeXPTheme::ipFrame), kBack, white},
      {"disabled", disabled, kBack, Button(1, TppVexaOfficeXPTheme::ipText), kBack},
      {"menu line", line, kBack, ring, white},
  };
  for (const auto& c : cases) {
    TDC& dc = Canvas(20, 10);
    theme->DrawEditFrame(dc, Rect(0, 0, 20, 10), c.item, TppVexaEditBoxState{});
    EXPECT_EQ(Px(0, 0), c.outer) << c.name;
    EXPECT_EQ(Px(1, 1), c.ring) << c.name;
    EXPECT_EQ(Px(18, 8), c.ring) << c.name;
    EXPECT_EQ(Px(5, 5), c.inner) << c.name;
  }
}

TEST_F(WhidbeyThemeTest, PopupBorderOpensInThePopupColour) {
  TDC& dc = Canvas(20, 10);
  TppVexaPopupState popup;
  popup.ParentRect = Rect(2, -5, 8, 1);
  theme->DrawPopupBorder(dc, Rect(0, 0, 20, 10), popup);
  EXPECT_EQ(Px(2, 0), theme->PopupFrameColor());
  EXPECT_EQ(Px(3, 0), theme->PopupColor());
  EXPECT_EQ(Px(6, 0), theme->PopupColor());
  EXPECT_EQ(Px(7, 0), theme->PopupFrameColor());
}

TEST_F(WhidbeyThemeTest, SeparatorLines) {
  const TColor hi = C(clBtnHighlight), tsep = theme->ToolbarSeparatorColor();
  // A menu line: the image column's gradient, then a line from the gutter + 10.
  auto line = MenuLine();
  line.GutterWidth = 20;
  TDC& dc = Canvas(60, 8);
  theme->DrawSeparator(dc, Rect(0, 0, 60, 8), line, true, false);
  EXPECT_EQ(Px(0, 0), Step(ppWhidbeyLight, ppWhidbeyDark, 1, 22));
  EXPECT_EQ(Px(21, 7), ppWhidbeyDark);
  EXPECT_EQ(Px(29, 4), kBack);
  EXPECT_EQ(Px(30, 4), theme->MenuSeparatorColor());
  EXPECT_EQ(Px(58, 4), theme->MenuSeparatorColor());
  EXPECT_EQ(Px(59, 4), kBack);
  // A toolbar's horizontal separator: highlight below, shade above.
  TDC& dc2 = Canvas(20, 8);
  theme->DrawSeparator(dc2, Rect(0, 0, 20, 8), ToolbarItem(), true, false);
  EXPECT_EQ(Px(3, 4), kBack);
  EXPECT_EQ(Px(4, 4), hi);
  EXPECT_EQ(Px(17, 4), hi);
  EXPECT_EQ(Px(18, 4), kBack);
  EXPECT_EQ(Px(3, 3), tsep);
  EXPECT_EQ(Px(16, 3), tsep);
  EXPECT_EQ(Px(17, 3), kBack);
  // Vertical.
  TDC& dc3 = Canvas(8, 20);
  theme->DrawSeparator(dc3, Rect(0, 0, 8, 20), ToolbarItem(), false, false);
  EXPECT_EQ(Px(4, 3), kBack);
  EXPECT_EQ(Px(4, 4), hi);
  EXPECT_EQ(Px(4, 17), hi);
  EXPECT_EQ(Px(4, 18), kBack);
  EXPECT_EQ(Px(3, 3), tsep);
  EXPECT_EQ(Px(3, 16), tsep);
  EXPECT_EQ(Px(3, 17), kBack);
  // A blank separator draws no line.
  auto blank = ToolbarItem();
  blank.IsEnabled = false;
  TDC& dc4 = Canvas(8, 20);
  theme->DrawSeparator(dc4, Rect(0, 0, 8, 20), blank, false, false);
  EXPECT_EQ(Px(4, 10), kBack);
}

TEST_F(WhidbeyThemeTest, MenuLineImageColumnIsAGradient) {
  auto line = MenuLine();
  line.GutterWidth = 8;
  TDC& dc = Canvas(30, 6);
  theme->DrawMenuItemBackground(dc, Rect(0, 0, 30, 6), line);
  EXPECT_EQ(Px(0, 3), Step(ppWhidbeyLight, ppWhidbeyDark, 1, 10));
  EXPECT_EQ(Px(9, 3), ppWhidbeyDark);
  EXPECT_EQ(Px(10, 3), kBack);
  // A hot line: the box from Left + 1 to Right - 1 over the column.
  line.Highlight = hlHot;
  TDC& dc2 = Canvas(30, 6);
  theme->DrawMenuItemBackground(dc2, Rect(0, 0, 30, 6), line);
  const TColor frame = theme->MenuItemColor(2, TppVexaOfficeXPTheme::ipFrame),
               fill = theme->MenuItemColor(2, TppVexaOfficeXPTheme::ipFill);
  EXPECT_EQ(Px(0, 3), Step(ppWhidbeyLight, ppWhidbeyDark, 1, 10));
  EXPECT_EQ(Px(1, 3), frame);
  EXPECT_EQ(Px(28, 3), frame);
  EXPECT_EQ(Px(29, 3), kBack);
  EXPECT_EQ(Px(5, 3), fill);
  // A tool-box popup has no image column: the box fills the whole rectangle.
  auto tool = ToolbarItem();
  tool.ViewFlags = vkPopup | vkToolBoxPopup;
  tool.Highlight = hlHot;
  tool.GutterWidth = 8;
  TDC& dc3 = Canvas(30, 6);
  theme->DrawMenuItemBackground(dc3, Rect(0, 0, 30, 6), tool);
  EXPECT_EQ(Px(0, 3), Button(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(29, 3), Button(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(5, 3), Button(4, TppVexaOfficeXPTheme::ipFill));
}

TEST_F(WhidbeyThemeTest, DockIsFaceToLight) {
  TDC& dc = Canvas(10, 3);
  theme->DrawDock(dc, Rect(0, 0, 10, 3), Rect(0, 0, 5, 3), ddpTop);
  EXPECT_EQ(Px(0, 0), Step(C(clBtnFace), ppWhidbeyLight, 1, 5));
  EXPECT_EQ(Px(4, 2), ppWhidbeyLight);
  EXPECT_EQ(Px(5, 0), kBack);
}

TEST_F(WhidbeyThemeTest, RegistersItsName) {
  ppVexaThemesStartup();
  ppRegisterWhidbeyTheme();
  ppRegisterWhidbeyTheme();
  EXPECT_TRUE(ppIsThemeRegistered("Whidbey"));
}

// A vertical toolbar with a hot close button: the edge lines, a row of dots
// left of the button and the cross at its fixed place.
TEST_F(WhidbeyThemeTest, VerticalToolbarBorderDotsAndCloseButton) {
  TDC& dc = Canvas(40, 40);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhSingle, 1, cbsPresent | cbsHot);
  tb.Vertical = true;
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 40), tb);
  const TColor dark = ppWhidbeyDark, light = ppWhidbeyLight, edge = ppWhidbeyEdge;
  EXPECT_EQ(Px(39, 1), edge);
  EXPECT_EQ(Px(39, 38), edge);
  EXPECT_EQ(Px(1, 39), edge);
  EXPECT_EQ(Px(38, 39), edge);
  EXPECT_EQ(Px(39, 39), dark);  // the bottom row's gradient ends dark
  EXPECT_EQ(Px(0, 0), dark);
  EXPECT_EQ(Px(0, 1), Step(light, dark, 1, 40));
  EXPECT_EQ(Px(0, 38), dark);
  EXPECT_EQ(Px(0, 39), dark);
  EXPECT_EQ(Px(20, 20), Step(light, dark, 21, 40));
  // Strip (2, 2)-(38, 16); dots at y = 7, x = 6, 10, 14, 18 (x < 38 - 14 - 3).
  const TColor s64 = ppMixColorPair(ppWhidbeyGripBase, C(clBtnShadow), 64);
  for (Integer x : {6, 10, 14, 18}) EXPECT_EQ(Px(x, 7), s64) << x;
  EXPECT_EQ(Px(22, 7), Step(light, dark, 23, 40));
  // The close button: a 13-pixel square at the strip's right end.
  EXPECT_EQ(Px(25, 2), Button(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(37, 14), Button(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(26, 3), Button(4, TppVexaOfficeXPTheme::ipFill));
  // The cross's first row (0xC3) from (28, 5).
  const TColor text = Button(4, TppVexaOfficeXPTheme::ipText);
  for (Integer x : {28, 29, 34, 35}) EXPECT_EQ(Px(x, 5), text) << x;
  EXPECT_EQ(Px(30, 5), Button(4, TppVexaOfficeXPTheme::ipFill));
  EXPECT_EQ(Px(27, 5), Button(4, TppVexaOfficeXPTheme::ipFill));
}

TEST_F(WhidbeyThemeTest, DockPanelFrameCornersAndCaptionBand) {
  TDC& dc = Canvas(60, 40);
  const TColor panelColor = RGB(0x21, 0x43, 0x65);
  dc.GetBrush()->SetColor(panelColor);
  TppVexaDockPanelState panel;
  panel.Vertical = true;
  panel.BorderSize = {3, 3};
  theme->DrawDockPanelFrame(dc, Rect(0, 0, 60, 40), panel);
  const TColor face = C(clBtnFace);
  EXPECT_EQ(Px(0, 0), face);
  EXPECT_EQ(Px(1, 1), face);   // the rounded top corners
  EXPECT_EQ(Px(58, 1), face);
  EXPECT_EQ(Px(2, 1), panelColor);
  EXPECT_EQ(Px(1, 38), panelColor);
  // The band along the top: face to light, left to right.
  const Integer thick = GetSystemMetrics(SM_CYSMCAPTION);
  EXPECT_EQ(Px(3, 3), Step(face, ppWhidbeyLight, 1, 54));
  EXPECT_EQ(Px(56, 3 + thick - 1), ppWhidbeyLight);
  EXPECT_EQ(Px(30, 3 + thick), kBack);
}

TEST_F(WhidbeyThemeTest, EditDropDownButtonFrames) {
  const TColor white = C(clWindow), ring = ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 90);
  auto opaque = ToolbarItem();
  opaque.ViewFlags |= vkOpaqueItems;
  const struct {
    const char* name;
    TppVexaItemState item;
    Cardinal state;
    TColor atLeft, atFrame, inside;
  } cases[] = {
      {"plain toolbar", ToolbarItem(), 0, kBack, white, kBack},
      {"opaque toolbar", opaque, 0, kBack, ring, theme->ToolbarColor()},
      // Hot: the area grows by 1 and takes the hot frame.
      {"hot", ToolbarItem(), ebsHot, Button(4, TppVexaOfficeXPTheme::ipFrame), kBack, kBack},
      {"disabled", ToolbarItem(), ebsDisabled, kBack, kBack, kBack},
  };
  for (const auto& c : cases) {
    TDC& dc = Canvas(12, 12);
    theme->DrawEditButton(dc, Rect(1, 1, 11, 11), c.item, TppVexaEditButtonInfo{ebDropDown, c.state});
    EXPECT_EQ(Px(1, 2), c.atLeft) << c.name;
    EXPECT_EQ(Px(2, 2), c.atFrame) << c.name;
    EXPECT_EQ(Px(3, 3), c.inside) << c.name;
  }
}

// A resting image keeps its colours (alpha 255: each channel times 255/256);
// a hot one gets no shadow under it.
TEST_F(WhidbeyThemeTest, ImageTintedAtFullAlphaAndHotWithoutShadow) {
  const auto list = MakeImageList(1, 1, {{0x4080C0}});
  TDC& dc = Canvas(6, 6);
  theme->DrawImage(dc, Rect(2, 2, 3, 3), ToolbarItem(), list.get(), 0);
  EXPECT_EQ(Px(2, 2), RGB(191, 127, 63));
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  TDC& dc2 = Canvas(6, 6);
  theme->DrawImage(dc2, Rect(2, 2, 3, 3), hot, list.get(), 0);
  EXPECT_NE(Px(2, 2), kBack);
  EXPECT_EQ(Px(3, 3), kBack);
  EXPECT_EQ(Px(1, 1), kBack);
}

// The double handle moves its strip 2 to the left and adds a second column.
TEST_F(WhidbeyThemeTest, DoubleHandleHasTwoColumnsOfDots) {
  TDC& dc = Canvas(40, 24);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhDouble, 1);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 24), tb);
  const TColor s64 = ppMixColorPair(ppWhidbeyGripBase, C(clBtnShadow), 64);
  // Strip (0, 2)-(9, 22) after the move: x = 1 and 5, y = 6, 10, 14 (y < 17).
  for (Integer x : {1, 5})
    for (Integer y : {6, 10, 14}) EXPECT_EQ(Px(x, y), s64) << x << "," << y;
  EXPECT_NE(Px(1, 18), s64);
  EXPECT_NE(Px(3, 6), s64);
}

TEST_F(WhidbeyThemeTest, VerticalChevronAtAFixedPlace) {
  TDC& dc = Canvas(20, 20);
  auto item = ToolbarItem();
  item.Vertical = true;
  theme->DrawChevron(dc, Rect(0, 3, 20, 17), item);
  const TColor text = Button(0, TppVexaOfficeXPTheme::ipText);
  // Top-left at (Right - 9, Top + 2); row 0 is 0x88: pixels 0 and 4.
  EXPECT_EQ(Px(11, 5), text);
  EXPECT_EQ(Px(15, 5), text);
  EXPECT_EQ(Px(12, 5), kBack);
  EXPECT_EQ(Px(11, 4), kBack);
  // Row 1 is 0xD8: pixels 0, 1, 3, 4.
  EXPECT_EQ(Px(12, 6), text);
  EXPECT_EQ(Px(14, 6), text);
}

// A floating caption hides its prefix: "A&B" looks exactly like "AB".
TEST_F(WhidbeyThemeTest, FloatingCaptionHidesPrefixes) {
  auto render = [&](const std::string& caption) {
    TDC& dc = Canvas(120, 40);
    dc.GetBrush()->SetColor(RGB(0x21, 0x43, 0x65));
    TppVexaFloatingInfo info;
    info.ViewFlags = vkToolbar | vkFloating;
    info.ShowCaption = true;
    info.CaptionActive = true;
    info.BorderSize = {3, 3};
    info.ClientWidth = 114;
    info.ClientHeight = 34;
    info.RedrawPart = rpBorder | rpCaption;
    info.Caption = caption;
    theme->DrawFloatingBorder(dc, Rect(0, 0, 120, 40), info);
    std::vector<TColor> pixels;
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 120; ++x) pixels.push_back(Px(x, y));
    return pixels;
  };
  const auto plain = render("AB"), prefixed = render("A&B"), shown = render("A&&B");
  EXPECT_EQ(prefixed, plain);
  EXPECT_NE(shown, plain);  // the caption is drawn at all
}

// There is no low-colour column: the same formulas on every screen.
TEST_F(WhidbeyThemeTest, LowColourScreensUseTheSameFormulas) {
  ppLowColor = true;
  theme->RefreshColors();
  EXPECT_EQ(theme->ToolbarColor(), RGB(234, 232, 224));
  EXPECT_EQ(theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFill),
            ppBlendColors(RGB(0x0A, 0x24, 0x6A), RGB(255, 255, 255), 20));
}

// A hot spin button: each half grows by 1 and takes the hot frame; the lower
// half's top moves down 1 again, so its frame line lies on the middle row.
TEST_F(WhidbeyThemeTest, HotSpinHalvesAreFramed) {
  TDC& dc = Canvas(12, 12);
  theme->DrawEditButton(dc, Rect(1, 1, 11, 11), ToolbarItem(), TppVexaEditButtonInfo{ebSpin, ebsHot});
  const TColor frame = Button(4, TppVexaOfficeXPTheme::ipFrame);
  // B = (2, 1)-(11, 11); upper (1, 0)-(12, 7), lower (1, 6)-(12, 12).
  EXPECT_EQ(Px(1, 0), frame);
  EXPECT_EQ(Px(1, 11), frame);
  EXPECT_EQ(Px(4, 6), frame);
  EXPECT_EQ(Px(4, 7), kBack);
  EXPECT_EQ(Px(0, 5), kBack);
}

// The ends are pushed apart only when the window is less than 30 brighter
// than the face (grey faces: the luminance is the grey value).
TEST_F(WhidbeyThemeTest, EndsArePushedApartOnlyBelowADifferenceOf30) {
  const struct {
    Byte face, dark;
  } cases[] = {{192, 192}, {225, 225}, {226, 197}, {250, 245}};
  for (const auto& c : cases) {
    SetSysColor(COLOR_BTNFACE, RGB(c.face, c.face, c.face));
    theme->RefreshColors();
    EXPECT_EQ(ppWhidbeyDark, RGB(c.dark, c.dark, c.dark)) << int(c.face);
    EXPECT_EQ(ppWhidbeyLight, RGB(255, 255, 255)) << int(c.face);
    EXPECT_EQ(theme->ToolbarColor(), ppBlendColors(RGB(c.dark, c.dark, c.dark), RGB(255, 255, 255), 50))
        << int(c.face);
  }
}

// The cache follows the system colours on the change notice only.
TEST_F(WhidbeyThemeTest, ChangeNoticeRebuildsTheColours) {
  const TColor before = theme->ToolbarColor();
  SetSysColor(COLOR_BTNFACE, RGB(192, 160, 128));
  TMessage m;
  m.Msg = WM_VEXATHEMENOTICE;
  m.WParam = tnAfterChange;
  theme->ThemeMessage(m);
  EXPECT_EQ(theme->ToolbarColor(), before);
  m.WParam = tnChange;
  theme->ThemeMessage(m);
  EXPECT_EQ(ppWhidbeyDark, RGB(192, 160, 128));
  EXPECT_EQ(theme->ToolbarColor(), ppBlendColors(RGB(192, 160, 128), RGB(255, 255, 255), 50));
}

// Which image effect each item gets, against the effects drawn directly: the
// resting image is tinted at full alpha on a light background; low colour, a
// white button face, checked, pressed and hot images and a dark background
// get the contrast image; disabled ones a threshold silhouette on a dark
// background, else the shadow of kind 0.
TEST_F(WhidbeyThemeTest, ImageEffectByStateAndBackground) {
  const auto list = MakeImageList(3, 2, {{0x000000, 0x4080C0, 0xF0E0D0, 0x203040, kClearPixel, 0x808080}});
  const TRect r = Rect(1, 1, 4, 3);
  auto render = [&](const std::function<void(TDC&)>& paint) {
    TDC& dc = Canvas(5, 4);
    paint(dc);
    std::vector<TColor> out;
    for (Integer y = 0; y < 4; ++y)
      for (Integer x = 0; x < 5; ++x) out.push_back(Px(x, y));
    return out;
  };
  TCustomImageList* l = list.get();
  const auto tinted = render([&](TDC& dc) { ppDrawImageTinted(dc, r, l, 255, clWindow, 0); });
  const auto plain = render([&](TDC& dc) { ppDrawImageContrast(dc, r, l, false, 0); });
  const auto lifted = render([&](TDC& dc) { ppDrawImageContrast(dc, r, l, true, 0); });
  const auto shadow = render([&](TDC& dc) { ppDrawImageShadow(dc, r, l, 0, 0); });
  const auto threshold = render([&](TDC& dc) { ppDrawImageThreshold(dc, r, l, clBtnShadow, 0); });
  const std::vector<const std::vector<TColor>*> all = {&tinted, &plain, &lifted, &shadow, &threshold};
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) ASSERT_NE(*all[i], *all[j]) << i << " " << j;

  auto item = [](bool enabled, bool checked, bool pressed, Byte highlight) {
    auto s = ToolbarItem();
    s.IsEnabled = enabled;
    s.IsChecked = checked;
    s.IsPressed = pressed;
    s.Highlight = highlight;
    return s;
  };
  const struct {
    const char* name;
    TppVexaItemState item;
    bool darkScheme, lowColor, whiteFace;
    const std::vector<TColor>& want;
  } cases[] = {
      {"resting", item(true, false, false, hlNone), false, false, false, tinted},
      {"low colour", item(true, false, false, hlNone), false, true, false, plain},
      {"white face", item(true, false, false, hlNone), false, false, true, plain},
      {"checked", item(true, true, false, hlNone), false, false, false, plain},
      {"pressed", item(true, false, true, hlNone), false, false, false, plain},
      {"hot", item(true, false, false, hlHot), false, false, false, plain},
      {"dark resting", item(true, false, false, hlNone), true, false, false, lifted},
      {"disabled", item(false, false, false, hlNone), false, false, false, shadow},
      {"dark disabled", item(false, false, false, hlNone), true, false, false, threshold},
  };
  for (const auto& c : cases) {
    SetSysColor(COLOR_BTNFACE, c.darkScheme ? RGB(40, 40, 40) : RGB(236, 233, 216));
    SetSysColor(COLOR_WINDOW, c.darkScheme ? RGB(20, 30, 10) : RGB(255, 255, 255));
    theme->RefreshColors();
    ppLowColor = c.lowColor;
    ppWhiteButtonFace = c.whiteFace;
    const auto got = render([&](TDC& dc) { theme->DrawImage(dc, r, c.item, l, 0); });
    EXPECT_EQ(got, c.want) << c.name;
    ppLowColor = false;
    ppWhiteButtonFace = false;
  }
}

// An MDI button: the button box, then the glyph cell of its kind as a mask
// in the item's text colour with its top-left at ((L + R - W) div 2,
// (T + B - H) div 2); the restore-down kind has no glyph.
TEST_F(WhidbeyThemeTest, MDIButtonBoxAndGlyphCell) {
  TCustomImageList* glyphs = TppVexaOfficeXPTheme::GlyphList();
  ASSERT_NE(glyphs, nullptr);
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  const TRect r = Rect(1, 2, 22, 21);
  const TColor frame = Button(4, TppVexaOfficeXPTheme::ipFrame), fill = Button(4, TppVexaOfficeXPTheme::ipFill);
  const struct {
    Integer kind, cell;
  } cases[] = {{mdiClose, 0}, {mdiMinimize, 2}, {2, -1}, {mdiRestore, 3}};
  for (const auto& c : cases) {
    TDC& want = Canvas(24, 24);
    TRect box = r;
    ppFrameRectColor(want, box, frame, false);
    ppFillRectColor(want, Rect(2, 3, 21, 20), fill);
    if (c.cell >= 0)
      ppPaintGlyphBits(want, (r.Left + r.Right - glyphs->GetWidth()) / 2, (r.Top + r.Bottom - glyphs->GetHeight()) / 2,
                       Button(4, TppVexaOfficeXPTheme::ipText), c.cell, glyphs);
    std::vector<TColor> expected;
    for (Integer y = 0; y < 24; ++y)
      for (Integer x = 0; x < 24; ++x) expected.push_back(Px(x, y));
    TDC& dc = Canvas(24, 24);
    theme->DrawMDIButton(dc, r, hot, c.kind);
    for (Integer y = 0; y < 24; ++y)
      for (Integer x = 0; x < 24; ++x)
        ASSERT_EQ(Px(x, y), expected[static_cast<size_t>(y * 24 + x)]) << c.kind << " at " << x << "," << y;
  }
}

// A horizontal toolbar with a pressed close button: the box at the strip's
// top-left (side 13), the cross at its fixed place, the dots under it.
TEST_F(WhidbeyThemeTest, HorizontalToolbarCloseButtonAndDotsBelowIt) {
  TDC& dc = Canvas(30, 40);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhSingle, 1, cbsPresent | cbsPressed | cbsHot);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 30, 40), tb);
  const TColor frame = Button(3, TppVexaOfficeXPTheme::ipFrame), fill = Button(3, TppVexaOfficeXPTheme::ipFill),
               text = Button(3, TppVexaOfficeXPTheme::ipText);
  // Strip (2, 2)-(16, 38); the box (2, 2)-(15, 15).
  for (const auto& p : Outline(Rect(2, 2, 15, 15))) EXPECT_EQ(Px(p.first, p.second), frame) << p.first << "," << p.second;
  EXPECT_EQ(Px(3, 3), fill);
  EXPECT_EQ(Px(15, 2), Step(ppWhidbeyLight, ppWhidbeyDark, 3, 40));
  // The cross from ((2 + 15 - 7) div 2, same): row 0 is 0xC3.
  for (Integer x : {5, 6, 11, 12}) EXPECT_EQ(Px(x, 5), text) << x;
  EXPECT_EQ(Px(7, 5), fill);
  EXPECT_EQ(Px(6, 4), fill);
  // Dots at x = 2 + 5, y = 2 + 14 + 2 = 18, 22, 26, 30 (y < 38 - 5).
  const TColor s64 = ppMixColorPair(ppWhidbeyGripBase, C(clBtnShadow), 64);
  for (Integer y : {18, 22, 26, 30}) EXPECT_EQ(Px(7, y), s64) << y;
  EXPECT_NE(Px(7, 34), s64);
  EXPECT_NE(Px(7, 14), s64);
}

// A panel with its caption band along the left: the bottom-left corner
// rounded, the band top to bottom from face to light, the pressed close
// button at the band's bottom end one narrower than the band.
TEST_F(WhidbeyThemeTest, DockPanelLeftBandWithCloseButton) {
  TDC& dc = Canvas(40, 60);
  const TColor panelColor = RGB(0x21, 0x43, 0x65);
  dc.GetBrush()->SetColor(panelColor);
  TppVexaDockPanelState panel;
  panel.Vertical = false;
  panel.BorderSize = {2, 2};
  panel.CloseButtonState = cbsPresent | cbsPressed;
  theme->DrawDockPanelFrame(dc, Rect(0, 0, 40, 60), panel);
  const TColor face = C(clBtnFace), light = ppWhidbeyLight;
  EXPECT_EQ(Px(0, 30), face);
  EXPECT_EQ(Px(1, 1), face);
  EXPECT_EQ(Px(1, 58), face);
  EXPECT_EQ(Px(38, 1), panelColor);  // no top-right corner for a left band
  EXPECT_EQ(Px(38, 58), panelColor);
  const Integer thick = GetSystemMetrics(SM_CYSMCAPTION), side = thick - 1;
  // Band (2, 2)-(2 + thick, 58), a gradient over its 56 rows.
  EXPECT_EQ(Px(2, 2), Step(face, light, 1, 56));
  EXPECT_EQ(Px(2 + thick - 1, 20), Step(face, light, 19, 56));
  EXPECT_EQ(Px(2 + thick, 20), kBack);
  // The close box (2, 58 - side)-(2 + side, 58); the band's last column
  // beside it keeps the gradient.
  const TColor frame = Button(3, TppVexaOfficeXPTheme::ipFrame), fill = Button(3, TppVexaOfficeXPTheme::ipFill);
  for (const auto& p : Outline(Rect(2, 58 - side, 2 + side, 58)))
    EXPECT_EQ(Px(p.first, p.second), frame) << p.first << "," << p.second;
  EXPECT_EQ(Px(3, 58 - side + 1), fill);
  EXPECT_EQ(Px(2 + side, 57), light);
}

// Every cache entry against its formula, with system colours so close to one
// another that the contrast steps act (each against its own reference).
TEST_F(WhidbeyThemeTest, CacheEntriesWithTheirContrastSteps) {
  SetSysColors({{COLOR_BTNFACE, RGB(200, 190, 180)},
                {COLOR_WINDOW, RGB(215, 210, 205)},
                {COLOR_BTNSHADOW, RGB(200, 196, 192)},
                {COLOR_BTNHIGHLIGHT, RGB(180, 172, 164)},
                {COLOR_BTNTEXT, RGB(150, 140, 135)},
                {COLOR_HIGHLIGHT, RGB(190, 184, 178)},
                {COLOR_HIGHLIGHTTEXT, RGB(196, 190, 180)},
                {COLOR_MENUTEXT, RGB(200, 196, 190)},
                {COLOR_WINDOWTEXT, RGB(205, 200, 196)},
                {COLOR_GRAYTEXT, RGB(120, 130, 140)}});
  theme->RefreshColors();
  // Luminance 191 against 210: the face darkens by 19.
  const TColor dark = RGB(181, 171, 161), light = RGB(215, 210, 205);
  ASSERT_EQ(ppWhidbeyDark, dark);
  ASSERT_EQ(ppWhidbeyLight, light);
  EXPECT_EQ(ppWhidbeyEdge, ppBlendColors(clBtnShadow, dark, 95));

  auto B = [](TColor a, TColor b, Integer w) { return ppBlendColors(a, b, w); };
  // c moved away from ref; every step but the checked fill's (threshold 5)
  // has to change its colour here.
  std::vector<std::string> still;
  auto K = [&](const char* name, TColor c, TColor ref, Single t) {
    TColor k = c;
    ppEnsureContrast(k, ref, t);
    if (C(k) == C(c) && std::string(name) != "fill 2") still.push_back(name);
    return C(k);
  };
  const TColor g = B(dark, light, 50), popup = B(clBtnFace, clWindow, 143);
  const TColor popupFrame = K("popup frame", B(clBtnText, clBtnShadow, 20), popup, 100);
  const TColor h = B(clHighlight, clWindow, 20), d = B(clBtnText, light, 50);
  const TColor border = K("border", B(clBtnText, clBtnShadow, 15), g, 120);
  const TColor text0 = K("text 0", clBtnText, g, 180);
  const TColor c6 = K("fill 6", B(clHighlight, clWindow, 40), g, 30);
  const struct {
    const char* name;
    TColor got, want;
  } cases[] = {
      {"toolbar", theme->ToolbarColor(), g},
      {"menu bar", theme->MenuBarColor(), g},
      {"popup", theme->PopupColor(), popup},
      {"dock panel", theme->DockPanelColor(), popup},
      {"popup frame", theme->PopupFrameColor(), popupFrame},
      {"toolbar window border", theme->ToolbarWindowActive(0), border},
      {"toolbar window caption", theme->ToolbarWindowActive(1), C(clBtnShadow)},
      {"toolbar window text", theme->ToolbarWindowActive(2), K("caption text", clBtnHighlight, clBtnShadow, 180)},
      {"inactive border", theme->ToolbarWindowInactive(0), border},
      {"inactive caption", theme->ToolbarWindowInactive(1), C(clBtnFace)},
      {"inactive text", theme->ToolbarWindowInactive(2), K("inactive text", d, clBtnFace, 120)},
      {"panel text", theme->PanelWindowActive(2), C(clBtnText)},
      {"inactive panel text", theme->PanelWindowInactive(2), K("inactive text", d, clBtnFace, 120)},
      {"text 0", Button(0, 1), text0},
      {"text 1", Button(1, 1), C(d)},
      {"fill 2", Button(2, 0), K("fill 2", B(clHighlight, B(clBtnFace, clWindow, 50), 10), g, 5)},
      {"text 2", Button(2, 1), text0},
      {"frame 2", Button(2, 2), C(clHighlight)},
      {"fill 3", Button(3, 0), C(B(clHighlight, clWindow, 50))},
      {"text 3", Button(3, 1), C(clHighlightText)},
      {"frame 3", Button(3, 2), K("frame 3", clHighlight, g, 80)},
      {"fill 4", Button(4, 0), C(h)},
      {"text 4", Button(4, 1), K("text 4", clMenuText, h, 180)},
      {"frame 4", Button(4, 2), K("frame 4", clHighlight, g, 100)},
      {"fill 5", Button(5, 0), C(h)},
      {"text 5", Button(5, 1), C(d)},
      {"frame 5", Button(5, 2), C(clHighlight)},
      {"fill 6", Button(6, 0), c6},
      {"text 6", Button(6, 1), K("text 6", clHighlightText, c6, 180)},
      {"frame 6", Button(6, 2), K("frame 6", clHighlight, c6, 100)},
      {"fill 7", Button(7, 0), C(B(clBtnFace, clWindow, 183))},
      {"text 7", Button(7, 1), text0},
      {"frame 7", Button(7, 2), popupFrame},
      {"menu text 0", theme->MenuItemColor(0, 1), K("menu text 0", clWindowText, popup, 180)},
      {"menu text 1", theme->MenuItemColor(1, 1), C(d)},
      {"menu fill 2", theme->MenuItemColor(2, 0), C(h)},
      {"menu frame 2", theme->MenuItemColor(2, 2), Button(4, 2)},
      {"menu fill 3", theme->MenuItemColor(3, 0), popup},
      {"menu text 3", theme->MenuItemColor(3, 1), C(B(clGrayText, clWindow, 70))},
      {"menu separator", theme->MenuSeparatorColor(), K("menu separator", B(clBtnShadow, clWindow, 70), popup, 50)},
      {"toolbar separator", theme->ToolbarSeparatorColor(), C(B(clBtnShadow, clWindow, 70))},
      {"status pane", theme->StatusPaneColor(), K("status pane", B(clWindow, clBtnFace, 30), clBtnFace, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  for (const auto& n : still) ADD_FAILURE() << "contrast step did not act: " << n;
}

// An edit field with a drop-down button on an opaque-item toolbar: the field
// ends RightButtonWidth - 2 before the inner right edge, so its ring hides
// under the button's left frame; the button sits at the inner right end.
TEST_F(WhidbeyThemeTest, EditFrameLeavesRoomForItsButton) {
  auto item = ToolbarItem();
  item.ViewFlags |= vkOpaqueItems;
  TppVexaEditBoxState edit;
  edit.RightButtonWidth = 11;
  edit.Button = TppVexaEditButtonInfo{ebDropDown, 0};
  TDC& dc = Canvas(42, 12);
  theme->DrawEditFrame(dc, Rect(0, 0, 40, 12), item, edit);
  const TColor white = C(clWindow), ring = ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 90);
  // Field ring (1, 1)-(30, 11), its inside white up to x = 28.
  EXPECT_EQ(Px(1, 5), ring);
  EXPECT_EQ(Px(2, 5), white);
  EXPECT_EQ(Px(28, 5), white);
  // Button area (28, 1)-(39, 11), its box (29, 1)-(39, 11): the ring, then
  // the toolbar colour, and the arrow centred at (34, 5).
  EXPECT_EQ(Px(29, 5), ring);
  EXPECT_EQ(Px(38, 5), ring);
  EXPECT_EQ(Px(29, 1), ring);
  EXPECT_EQ(Px(30, 3), theme->ToolbarColor());
  EXPECT_EQ(Px(34, 5), Button(0, TppVexaOfficeXPTheme::ipText));
  EXPECT_EQ(Px(34, 8), theme->ToolbarColor());
  EXPECT_EQ(Px(39, 5), kBack);
  EXPECT_EQ(Px(0, 0), kBack);
}

}  // namespace
