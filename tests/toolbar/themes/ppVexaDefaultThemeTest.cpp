// The "Default" theme in its classic look: colours, metrics and the pixels
// each drawing operation leaves on an image canvas.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/themes/ppVexaDefaultTheme.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUxThemes.h"
#include "tests/toolbar/themes/FakeVisualStyles.h"
#include "tests/toolbar/themes/ThemeTestSupport.h"

namespace {

using namespace themetest;

// The classic look with the shared fixture's colours (red != blue), the
// theme state of the classic look, and a fresh theme.
class DefaultThemeTest : public ThemeCanvasTest {
 protected:
  // The base comes first because the theme works out its blended colours while it is being
  // constructed. Built before the fixture's system colours are in place, it would keep blends of
  // the wrong ones until a change notice arrives.
  void SetUp() override {
    ThemeCanvasTest::SetUp();
    theme = std::make_unique<TppVexaDefaultTheme>("Default");
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the theme is destroyed while the fixture it was built on still
    // exists.
    theme.reset();
    ThemeCanvasTest::TearDown();
  }

  std::unique_ptr<TppVexaDefaultTheme> theme;
};

// ---- colours and metrics ------------------------------------------------------------------

TEST_F(DefaultThemeTest, ViewColorByKind) {
  // The weights 64 and 191 add up to 255, not 256, and the shift rounds down. Red gives (212 * 64
  // + 255 * 191) >> 8 = 62273 >> 8 = 243, green 241 and blue 238.
  const TColor dockPanel = theme->DockPanelColor();
  // A quarter button face, three quarters window colour.
  EXPECT_EQ(dockPanel, RGB((0xD4 * 64 + 0xFF * 191) >> 8, (0xD0 * 64 + 0xFE * 191) >> 8, (0xC8 * 64 + 0xFC * 191) >> 8));
  const struct {
    Cardinal flags;
    TColor want;
  } cases[] = {
      {vkToolbar | vkPlainToolbar, clBtnFace},   {vkToolbar | vkMenuBar, clBtnFace},
      {vkPopup | vkPopupMenu, clMenu},           {vkPopup | vkChevronPopup, clMenu},
      {vkPopup | vkListPopup, clWindow},         {vkPopup | vkToolBoxPopup, clBtnFace},
      {vkDockPanel, dockPanel},                  {vkStatusBar, clBtnFace},
      {0, clBtnFace},
  };
  // The expected values are not wrapped in C() as in the pixel tests, so ViewColor has to return
  // the system colour constant itself, such as clMenu. Flags of 0 match no kind and fall back to
  // the button face.
  for (const auto& c : cases) EXPECT_EQ(theme->ViewColor(c.flags), c.want) << std::hex << c.flags;
}

TEST_F(DefaultThemeTest, ItemTextColorByState) {
  auto disabled = ToolbarItem();
  disabled.IsEnabled = false;
  auto bar = ToolbarItem();
  bar.ViewFlags = vkToolbar | vkMenuBar;
  auto inactiveBar = bar;
  // Without ifAppActive the menu bar belongs to an application in the background. Its text then
  // turns grey although the item is still enabled, in the flat and the non-flat look alike.
  inactiveBar.ItemFlags &= ~ifAppActive;
  auto hotLine = MenuLine();
  hotLine.Highlight = hlHot;
  const struct {
    const char* name;
    TppVexaItemState s;
    bool flat;
    TColor want;
  } cases[] = {
      {"disabled", disabled, false, clGrayText},
      {"toolbar button", ToolbarItem(), false, clBtnText},
      {"menu bar", bar, false, clBtnText},
      {"menu bar, inactive app", inactiveBar, false, clGrayText},
      {"flat menu bar", bar, true, clMenuText},
      {"flat menu bar, inactive app", inactiveBar, true, clGrayText},
      {"menu line", MenuLine(), false, clMenuText},
      {"hot menu line", hotLine, false, clHighlightText},
  };
  for (const auto& c : cases) {
    // ppFlatMenus is a global that the theme reads on each call, so every row sets it. Otherwise a
    // row would inherit the value left by the one before.
    ppFlatMenus = c.flat;
    EXPECT_EQ(theme->ItemTextColor(c.s), c.want) << c.name;
  }
}

TEST_F(DefaultThemeTest, HotMenuLineColours) {
  auto line = MenuLine();
  line.Highlight = hlHot;
  EXPECT_EQ(theme->ItemColor(line), clHighlight);
  EXPECT_EQ(theme->ItemTextColor(line), clHighlightText);
  // A disabled line is hot only under the keyboard selection.
  line.IsEnabled = false;
  // The line still has hlHot here, but disabling it takes the highlight away and the plain menu
  // colour returns.
  EXPECT_EQ(theme->ItemColor(line), clMenu);
  line.Highlight = hlDisabledSelected;
  EXPECT_EQ(theme->ItemColor(line), clHighlight);
  ppFlatMenus = true;
  // The line is still disabled and selected at this point, yet with flat menus its image sits on
  // the button face, not on the highlight colour.
  EXPECT_EQ(theme->ItemImageBackground(line), clBtnFace);
}

TEST_F(DefaultThemeTest, Metrics) {
  // The index is on the left, the expected value on the right. Indexes the theme does not know
  // give -1, and 35 shows that such a gap can lie between known ones (34 and 36).
  const std::pair<Integer, Integer> ints[] = {{10, 11}, {20, 8},  {21, 3},  {32, 1}, {62, 1}, {33, 2},
                                              {34, 2},  {36, 2},  {60, 2},  {61, 2}, {37, 4}, {50, 6},
                                              {65, 13}, {66, 0},  {35, -1}, {0, -1}};
  for (auto [index, want] : ints) EXPECT_EQ(theme->IntegerMetric(index), want) << index;
  // Index 5 is among these. It is false here but turns true once visual styles are in use, see
  // MetricsFromTheStyle.
  for (Integer i = 0; i < 8; ++i) EXPECT_FALSE(theme->BooleanMetric(i)) << i;
  EXPECT_EQ(theme->PopupShadowKind(), 1);

  TppVexaItemState s;
  s.IsChecked = true;
  TDC& dc = Canvas(4, 4);
  // A checked item moves its image by one pixel both ways, like a button held down. The offset is
  // worked out without an image list, so nullptr will do here.
  EXPECT_EQ(theme->ImageOffset(dc, s, nullptr), (TPoint{1, 1}));
  s.IsChecked = false;
  EXPECT_EQ(theme->ImageOffset(dc, s, nullptr), (TPoint{0, 0}));

  ExpectMarginsById(*theme, {{1, {2, 2, 2, 2}}, {2, {0, 0, 2, 2}}, {3, {1, 3, 1, 1}}, {4, {0, 0, 0, 0}}});
  TppVexaInsets m;
  theme->ViewMargins(vkToolbar | vkPlainToolbar | vkFloating, m);
  EXPECT_EQ(m, (TppVexaInsets{4, 4, 2, 1}));
  // m still holds 4, 4, 2, 1 from the floating case, so the docked case passes only if ViewMargins
  // writes the zeros itself instead of leaving the insets alone.
  theme->ViewMargins(vkToolbar | vkPlainToolbar, m);
  EXPECT_EQ(m, (TppVexaInsets{0, 0, 0, 0}));
}

TEST_F(DefaultThemeTest, ViewBorderSizeFollowsFrameMetrics) {
  // Four different values, so that mixing up width and height, or the resizable and the fixed
  // frame, gives a wrong result in the floating rows below. The docked and popup rows expect fixed
  // sizes that ignore these metrics.
  SetSystemMetric(SM_CXFRAME, 5);
  SetSystemMetric(SM_CYFRAME, 6);
  SetSystemMetric(SM_CXDLGFRAME, 3);
  SetSystemMetric(SM_CYDLGFRAME, 2);
  const struct {
    Cardinal flags;
    TPoint want;
  } cases[] = {
      {vkToolbar | vkPlainToolbar | vkFloating | vkResizable, {5, 6}},
      {vkToolbar | vkPlainToolbar | vkFloating, {3, 2}},
      {vkDockPanel | vkFloating | vkResizable, {5, 6}},
      {vkToolbar | vkPlainToolbar, {2, 2}},
      {vkDockPanel, {2, 2}},
      {vkPopup | vkListPopup, {1, 1}},
      {vkPopup | vkPopupMenu, {3, 3}},
      {vkStatusBar, {0, 0}},
  };
  for (const auto& c : cases) {
    TPoint p;
    // The size comes back through p, which is new for each row, so no result can leak into the
    // next one.
    theme->ViewBorderSize(c.flags, p);
    EXPECT_EQ(p, c.want) << std::hex << c.flags;
  }
}

TEST_F(DefaultThemeTest, ChangeNoticeRebuildsColours) {
  // With a black window colour the 191 share of the blend becomes zero and only the button face's
  // quarter is left, which makes a rebuilt colour easy to tell from the cached one.
  SetSysColor(COLOR_WINDOW, RGB(0, 0, 0));
  TMessage other{WM_VEXATHEMENOTICE, tnAfterChange, 0, 0};
  theme->ThemeMessage(other);
  // 0xD4 >> 2 equals (0xD4 * 64) >> 8 = 53, so this is the rebuilt colour written another way. It
  // must not appear yet, because tnAfterChange does not make the theme recompute.
  EXPECT_NE(theme->DockPanelColor(), RGB(0xD4 >> 2, 0xD0 >> 2, 0xC8 >> 2));
  TMessage change{WM_VEXATHEMENOTICE, tnChange, 0, 0};
  theme->ThemeMessage(change);
  // Now the blend follows the new window colour: RGB(53, 52, 50).
  EXPECT_EQ(theme->DockPanelColor(), RGB((0xD4 * 64) >> 8, (0xD0 * 64) >> 8, (0xC8 * 64) >> 8));
}

// ---- painting ------------------------------------------------------------------------------

TEST_F(DefaultThemeTest, BackgroundFillsTheCommonPartUnlessTransparent) {
  TDC& dc = Canvas(20, 20);
  // The two rectangles overlap in (5, 5, 10, 10). With the transparent argument set, not even that
  // part may be painted.
  theme->DrawBackground(dc, TRect{}, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20), clHighlight, true, 0);
  EXPECT_TRUE(Untouched());
  theme->DrawBackground(dc, TRect{}, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20), clHighlight, false, 0);
  EXPECT_EQ(Px(5, 5), C(clHighlight));
  EXPECT_EQ(Px(9, 9), C(clHighlight));
  // Right and bottom edges are exclusive, so (10, 10) lies just outside the first rectangle, while
  // (4, 4) lies just outside the second. Painting either rectangle whole would show up in one of
  // the two.
  EXPECT_EQ(Px(10, 10), kBack);
  EXPECT_EQ(Px(4, 4), kBack);
}

TEST_F(DefaultThemeTest, ClassicButtonEdges) {
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  auto pressed = ToolbarItem();
  pressed.IsPressed = true;
  const struct {
    const char* name;
    TppVexaItemState s;
    TColor topLeft, bottomRight;
  } cases[] = {
      {"hot: raised", hot, clBtnHighlight, clBtnShadow},
      {"pressed: sunken", pressed, clBtnShadow, clBtnHighlight},
  };
  for (const auto& c : cases) {
    // Each row needs an unpainted canvas, since the check of the middle relies on kBack still
    // being there. Canvas also renews dc_, which is why it is fetched again afterwards.
    Canvas(20, 16);
    theme->DrawButton(*dc_, Rect(0, 0, 20, 16), c.s);
    EXPECT_EQ(Px(0, 0), C(c.topLeft)) << c.name;
    // The probes stop at (0, 14) and (19, 1) and leave out the corners (0, 15) and (19, 0), where
    // the light and the dark side meet.
    EXPECT_EQ(Px(0, 14), C(c.topLeft)) << c.name;
    EXPECT_EQ(Px(19, 15), C(c.bottomRight)) << c.name;
    EXPECT_EQ(Px(19, 1), C(c.bottomRight)) << c.name;
    // A classic button is an edge only. The background it stands on shows through, so the face is
    // not filled here.
    EXPECT_EQ(Px(10, 8), kBack) << c.name;
  }
  // A plain button draws nothing.
  Canvas(20, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), ToolbarItem());
  EXPECT_TRUE(Untouched());
}

TEST_F(DefaultThemeTest, CheckedButtonIsDitheredInsideASunkenEdge) {
  auto s = ToolbarItem();
  s.IsChecked = true;
  Canvas(20, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  EXPECT_EQ(Px(0, 0), C(clBtnShadow));
  // Either colour may come first, because the phase of the dither is not part of the contract.
  // What counts is that horizontal neighbours differ and diagonal ones, (1, 1) and (2, 2), are
  // equal.
  const TColor a = Px(1, 1), b = Px(2, 1);
  EXPECT_NE(a, b);
  EXPECT_TRUE((a == C(clBtnFace) && b == C(clBtnHighlight)) || (a == C(clBtnHighlight) && b == C(clBtnFace)));
  EXPECT_EQ(Px(2, 2), a);
  // Hot: no dither.
  s.Highlight = hlHot;
  Canvas(20, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  // The checked state alone brings the dither. Under the mouse the inside is left unpainted and
  // the background shows.
  EXPECT_EQ(Px(1, 1), kBack);
}

TEST_F(DefaultThemeTest, OpaqueToolbarButtonsClassic) {
  auto s = ToolbarItem();
  s.ViewFlags |= vkOpaqueItems;
  // Not hot: a flat frame in the shadow colour, the face inside.
  Canvas(20, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  EXPECT_EQ(Px(0, 0), C(clBtnShadow));
  EXPECT_EQ(Px(19, 15), C(clBtnShadow));
  EXPECT_EQ(Px(5, 5), C(clBtnFace));
  // Hot: the raised edge.
  s.Highlight = hlHot;
  Canvas(20, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  // Opaque items get an edge two pixels thick when hot. The outermost line at the lower right is
  // the dark shadow at (19, 15), with the normal shadow one pixel further in at (18, 14).
  EXPECT_EQ(Px(1, 1), C(clBtnHighlight));
  EXPECT_EQ(Px(19, 15), C(cl3DDkShadow));
  EXPECT_EQ(Px(18, 14), C(clBtnShadow));
  // The main part of a split button, neither hot nor pressed, reaches one
  // pixel further right.
  s.Highlight = hlNone;
  s.SplitPart = spSplitMain;
  // Four columns wider than the button, so that the column at x = 20, just outside the rectangle
  // passed in, can be examined.
  Canvas(24, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  EXPECT_EQ(Px(20, 5), C(clBtnShadow));
  // Without the split this column would hold the frame's right side. Finding the face here proves
  // that the frame was moved, not drawn a second time.
  EXPECT_EQ(Px(19, 5), C(clBtnFace));
}

TEST_F(DefaultThemeTest, SplitDropDownPartDrawsItsArrow) {
  auto s = ToolbarItem();
  s.SplitPart = spSplitDropDown;
  Canvas(13, 20);
  theme->DrawButton(*dc_, Rect(0, 0, 13, 20), s);
  // The arrow centred in the part whose right edge moved in by 2: x = 5, y = 9.
  EXPECT_EQ(Px(5, 10), C(clMenuText));
  EXPECT_EQ(Px(3, 9), C(clMenuText));
  EXPECT_EQ(Px(7, 9), C(clMenuText));
  EXPECT_EQ(Px(5, 12), kBack);
}

TEST_F(DefaultThemeTest, FlatMenuBarHighlightsHotItems) {
  ppFlatMenus = true;
  auto s = ToolbarItem();
  s.ViewFlags = vkToolbar | vkMenuBar;
  Canvas(20, 16);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  // Nothing may be drawn for an item at rest, which is also why the same canvas can serve the hot
  // case that follows.
  EXPECT_TRUE(Untouched());
  s.Highlight = hlHot;
  theme->DrawButton(*dc_, Rect(0, 0, 20, 16), s);
  EXPECT_EQ(Px(0, 0), C(clHighlight));
  EXPECT_EQ(Px(19, 15), C(clHighlight));
}

TEST_F(DefaultThemeTest, DisabledCaptionIsEmbossed) {
  auto s = ToolbarItem();
  s.IsEnabled = false;
  TDC& dc = Canvas(40, 24);
  dc.GetFont()->SetName("Liberation Sans");
  dc.GetFont()->SetSize(12);
  dc.GetFont()->SetStyle(TFontStyles{fsBold});
  // The font carries no colour of its own, so whatever ink appears was chosen by the theme from
  // the item's state.
  dc.GetFont()->SetColor(clNone);
  theme->DrawCaption(dc, Rect(2, 2, 38, 22), s, "IH", DT_SINGLELINE, false);
  const auto shadow = PixelsOf(clBtnShadow);
  const auto light = PixelsOf(clBtnHighlight);
  // Stops the test if the text left too little ink. With empty sets the loops below would check
  // nothing and pass.
  ASSERT_GT(shadow.size(), 20u);
  // A lower limit than for the shadow, because the shadow text is drawn over the highlight and
  // hides much of it.
  ASSERT_GT(light.size(), 5u);
  // Highlight shows one pixel down-right of the text; the shadow lies on top.
  for (auto [x, y] : light) EXPECT_TRUE(shadow.count({x - 1, y - 1})) << x << "," << y;
  // Both minimums start beyond the 40 pixel wide canvas, so the first pixel found always replaces
  // them.
  Integer minLightX = 100, minShadowX = 100;
  for (auto [x, y] : light) minLightX = std::min(minLightX, x);
  for (auto [x, y] : shadow) minShadowX = std::min(minShadowX, x);
  EXPECT_EQ(minLightX, minShadowX + 1);
  // Drawing the text must not leave the device context with a changed brush style, or fills made
  // by the caller afterwards would come out wrong.
  EXPECT_EQ(dc.GetBrush()->GetStyle(), bsSolid);
}

TEST_F(DefaultThemeTest, PressedCaptionShiftsAndUsesItemColour) {
  // Draws the same caption on a new canvas each time and returns the pixels in the text colour, so
  // the two results differ by nothing but the pressed state.
  auto ink = [&](bool pressed) {
    TDC& dc = Canvas(40, 24);
    dc.GetFont()->SetName("Liberation Sans");
    dc.GetFont()->SetSize(12);
    dc.GetFont()->SetStyle(TFontStyles{fsBold});
    dc.GetFont()->SetColor(clNone);
    auto s = ToolbarItem();
    s.IsPressed = pressed;
    theme->DrawCaption(dc, Rect(2, 2, 38, 22), s, "IH", DT_SINGLELINE, false);
    return PixelsOf(clBtnText);
  };
  const auto plain = ink(false);
  ASSERT_GT(plain.size(), 20u);
  std::set<std::pair<Integer, Integer>> shifted;
  for (auto [x, y] : plain) shifted.insert({x + 1, y + 1});
  // The whole sets are compared. The pressed text must therefore be an exact copy moved by (1, 1),
  // with no pixel clipped at the rectangle and none left at the old place.
  EXPECT_EQ(ink(true), shifted);
}

TEST_F(DefaultThemeTest, CheckMarkPolylines) {
  Canvas(20, 20);
  auto s = MenuLine();
  theme->DrawCheckMark(*dc_, Rect(0, 0, 20, 20), s);
  // X = 9, Y = 12.
  EXPECT_EQ(Px(9, 12), C(clBtnText));
  EXPECT_EQ(Px(7, 10), C(clBtnText));
  EXPECT_EQ(Px(13, 8), C(clBtnText));
  // The highlight runs along the outside of the mark, one pixel left of the short arm's start and
  // one pixel right of the long arm's end.
  EXPECT_EQ(Px(6, 10), C(clBtnHighlight));
  EXPECT_EQ(Px(14, 8), C(clBtnHighlight));
  EXPECT_EQ(Px(14, 7), kBack);  // a polyline leaves out its last point
  s.IsEnabled = false;
  Canvas(20, 20);
  theme->DrawCheckMark(*dc_, Rect(0, 0, 20, 20), s);
  EXPECT_EQ(Px(9, 12), C(clGrayText));
  // A disabled mark is a single grey line. The highlight must be missing altogether, not merely
  // recoloured.
  EXPECT_TRUE(PixelsOf(clBtnHighlight).empty());
}

TEST_F(DefaultThemeTest, ChevronGlyphs) {
  auto s = ToolbarItem();
  Canvas(20, 20);
  theme->DrawChevron(*dc_, Rect(0, 0, 20, 20), s);
  // 8 x 5 at ((0 + 20 - 8 + 1) div 2, 4) = (6, 4); first row 11001100.
  const std::set<std::pair<Integer, Integer>> row0 = {{6, 4}, {7, 4}, {10, 4}, {11, 4}};
  for (auto p : row0) EXPECT_EQ(Px(p.first, p.second), C(clBtnText));
  EXPECT_EQ(Px(8, 4), kBack);
  EXPECT_EQ(Px(8, 6), C(clBtnText));  // third row 00110011
  // The exact count over the 8 x 5 glyph catches stray or missing pixels that the single probes
  // would not notice.
  EXPECT_EQ(PixelsOf(clBtnText).size(), 20u);

  s.Vertical = true;
  Canvas(20, 20);
  theme->DrawChevron(*dc_, Rect(0, 0, 20, 20), s);
  // 5 x 8 in (11, 0, 16, 20): at (11, 6); first row 10001000.
  EXPECT_EQ(Px(11, 6), C(clBtnText));
  EXPECT_EQ(Px(15, 6), C(clBtnText));
  EXPECT_EQ(Px(12, 6), kBack);

  s.Vertical = false;
  s.IsEnabled = false;
  Canvas(20, 20);
  theme->DrawChevron(*dc_, Rect(0, 0, 20, 20), s);
  // A disabled chevron is embossed: the shadow copy stays at the normal position and the highlight
  // copy lies one pixel down and right. Row 9 is below the glyph's own rows 4 to 8, so only the
  // moved copy can reach it.
  EXPECT_EQ(Px(6, 4), C(clBtnShadow));
  EXPECT_EQ(Px(8, 9), C(clBtnHighlight));  // last row (7, 8) moved by (1, 1)
}

TEST_F(DefaultThemeTest, DropDownArrow) {
  const struct {
    const char* name;
    bool pressed, vertical, toolbar;
    // The three corners of the small triangle: both ends of its base, then the tip. The pixel in
    // off must stay free; it lies just past the tip or base, or, in the pressed row, where the
    // unmoved arrow would have started.
    std::vector<std::pair<Integer, Integer>> on;
    std::pair<Integer, Integer> off;
    TColor color;
  } cases[] = {
      {"down", false, false, true, {{8, 9}, {12, 9}, {10, 11}}, {10, 12}, clMenuText},
      {"pressed", true, false, true, {{9, 10}, {13, 10}, {11, 12}}, {8, 9}, clMenuText},
      {"left", false, true, true, {{10, 11}, {10, 7}, {8, 9}}, {11, 9}, clMenuText},
      {"menu line", false, false, false, {{8, 9}, {12, 9}, {10, 11}}, {10, 12}, clBtnText},
  };
  for (const auto& c : cases) {
    // The kind of item decides the colour, and not in the way the names suggest: toolbar items use
    // clMenuText and menu lines use clBtnText.
    auto s = c.toolbar ? ToolbarItem() : MenuLine();
    s.IsPressed = c.pressed;
    s.Vertical = c.vertical;
    Canvas(20, 20);
    theme->DrawDropDownArrow(*dc_, Rect(0, 0, 20, 20), s);
    for (auto [x, y] : c.on) EXPECT_EQ(Px(x, y), C(c.color)) << c.name << " " << x << "," << y;
    EXPECT_EQ(Px(c.off.first, c.off.second), kBack) << c.name;
  }
}

TEST_F(DefaultThemeTest, SeparatorLines) {
  auto s = ToolbarItem();
  s.IsEnabled = false;
  Canvas(30, 10);
  theme->DrawSeparator(*dc_, Rect(0, 0, 30, 10), s, true, true);
  // A disabled separator leaves no trace, so the enabled one can be drawn on the same canvas.
  EXPECT_TRUE(Untouched());

  s.IsEnabled = true;
  theme->DrawSeparator(*dc_, Rect(0, 0, 30, 10), s, true, true);
  // y = 10 div 2 - 1 = 4, inset 4 at both ends.
  EXPECT_EQ(Px(4, 4), C(clBtnShadow));
  EXPECT_EQ(Px(4, 5), C(clBtnHighlight));
  // The right end is exclusive: 30 - 4 = 26, so 25 is the last column painted and 26 is already
  // free.
  EXPECT_EQ(Px(25, 4), C(clBtnShadow));
  EXPECT_EQ(Px(3, 4), kBack);
  EXPECT_EQ(Px(26, 4), kBack);

  s.ViewFlags |= vkFloating;
  Canvas(30, 10);
  theme->DrawSeparator(*dc_, Rect(0, 0, 30, 10), s, true, true);
  // On a floating toolbar the inset shrinks from 4 to 1.
  EXPECT_EQ(Px(1, 4), C(clBtnShadow));
  EXPECT_EQ(Px(0, 4), kBack);

  auto line = MenuLine();
  Canvas(30, 10);
  theme->DrawSeparator(*dc_, Rect(0, 0, 30, 10), line, true, false);
  // In a menu line the separator starts at 12 instead of at the toolbar inset of 4, which leaves
  // the gutter side free.
  EXPECT_EQ(Px(12, 4), C(clBtnShadow));
  EXPECT_EQ(Px(11, 4), kBack);

  // Starts again from a plain item, because s still carries vkFloating from above.
  s = ToolbarItem();
  Canvas(10, 30);
  theme->DrawSeparator(*dc_, Rect(0, 0, 10, 30), s, false, false);
  // The vertical line sits at x = 10 div 2 - 1 = 4 with its highlight at 5. Called this way it has
  // no inset and fills the full height, rows 0 to 29.
  EXPECT_EQ(Px(4, 0), C(clBtnShadow));
  EXPECT_EQ(Px(5, 0), C(clBtnHighlight));
  EXPECT_EQ(Px(4, 29), C(clBtnShadow));
}

TEST_F(DefaultThemeTest, HotMenuLineWithSubmenu) {
  auto s = MenuLine();
  s.Highlight = hlHot;
  s.ItemFlags |= ifSubmenu;
  s.GutterWidth = 20;
  Canvas(100, 20);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 100, 20), s);
  EXPECT_EQ(Px(0, 0), C(clHighlight));
  EXPECT_EQ(Px(99, 19), C(clHighlight));
  // Arrow: X = 100 - 26 div 3 - 2 = 90 (check marks 13 wide), Y = 10.
  EXPECT_EQ(Px(90, 7), C(clHighlightText));
  EXPECT_EQ(Px(90, 13), C(clHighlightText));
  EXPECT_EQ(Px(93, 10), C(clHighlightText));
  EXPECT_EQ(Px(89, 10), C(clHighlight));

  // With an image the gutter and the space after it stay free; the column
  // gets a raised button.
  s.HasImage = true;
  Canvas(100, 20);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 100, 20), s);
  // The gutter takes columns 0 to 19 and column 20 is the gap, so the highlight begins at 21.
  // Without an image the fill started at 0.
  EXPECT_EQ(Px(20, 5), kBack);
  EXPECT_EQ(Px(21, 5), C(clHighlight));
  EXPECT_EQ(Px(0, 0), C(clBtnHighlight));
  EXPECT_EQ(Px(19, 19), C(clBtnShadow));
}

TEST_F(DefaultThemeTest, PopupBorders) {
  const struct {
    const char* name;
    Cardinal flags;
    bool flat;
    // The colours expected at depth 0, 1 and 2, counted inwards from the left edge.
    std::vector<TColor> rings;
  } cases[] = {
      {"menu", vkPopup | vkPopupMenu, false, {clBtnFace, clBtnHighlight, clMenu}},
      {"tool box", vkPopup | vkToolBoxPopup, true, {clBtnFace, clBtnHighlight, clBtnFace}},
      {"flat menu", vkPopup | vkPopupMenu, true, {clBtnShadow, clMenu, clMenu}},
      {"list", vkPopup | vkListPopup, false, {clWindowFrame, clWindow, clWindow}},
  };
  for (const auto& c : cases) {
    // The tool box row runs with flat menus on and still expects the raised rings, since the flat
    // look applies to menus and not to tool boxes.
    ppFlatMenus = c.flat;
    TppVexaPopupState p;
    p.ViewFlags = c.flags;
    Canvas(30, 30);
    theme->DrawPopupBorder(*dc_, Rect(0, 0, 30, 30), p);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Px(i, 10), C(c.rings[i])) << c.name << " ring " << i;
    // All popup kinds paint exactly three rings, even the list, although ViewBorderSize reports a
    // border of 1 for it. Anything deeper belongs to the popup's contents.
    EXPECT_EQ(Px(3, 10), kBack) << c.name;
  }
}

TEST_F(DefaultThemeTest, EditFrameRings) {
  auto s = ToolbarItem();
  TppVexaEditBoxState box;
  Canvas(40, 20);
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  // At rest the outermost ring is left alone. The edge that marks a hot box is drawn there, so the
  // field does not move when the mouse enters.
  EXPECT_EQ(Px(0, 10), kBack);
  EXPECT_EQ(Px(1, 10), C(clBtnFace));
  EXPECT_EQ(Px(2, 10), C(clWindow));
  EXPECT_EQ(Px(20, 10), C(clWindow));

  s.Highlight = hlHot;
  Canvas(40, 20);
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  EXPECT_EQ(Px(0, 10), C(clBtnShadow));
  EXPECT_EQ(Px(39, 10), C(clBtnHighlight));

  // Disabled: no field fill.
  s = ToolbarItem();
  s.IsEnabled = false;
  Canvas(40, 20);
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  // The innermost ring still gets the window colour when disabled. Only the field inside it is
  // skipped, and the background stays visible there.
  EXPECT_EQ(Px(2, 10), C(clWindow));
  EXPECT_EQ(Px(20, 10), kBack);

  // Opaque toolbars: a flat sunken frame one pixel in.
  s = ToolbarItem();
  s.ViewFlags |= vkOpaqueItems;
  Canvas(40, 20);
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  EXPECT_EQ(Px(0, 10), kBack);
  EXPECT_EQ(Px(1, 10), C(clBtnShadow));
}

TEST_F(DefaultThemeTest, ToolbarBorderGrooveAndCloseButton) {
  TppVexaToolbarState tb;
  tb.AllowDrag = true;
  tb.DragHandleStyle = 2;  // single
  tb.BorderSize = TPoint{2, 2};
  tb.ClientWidth = 100;
  tb.ClientHeight = 22;
  TDC& dc = Canvas(40, 26);
  // The theme fills the strip with the brush colour it finds in the device context. Canvas starts
  // afresh, so the brush has to be set again after each call to it.
  dc.GetBrush()->SetColor(clBtnFace);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 26), tb);
  // One groove 3 wide, 2 into the strip, 1 pixel in at both ends.
  EXPECT_EQ(Px(2, 1), C(clBtnHighlight));
  EXPECT_EQ(Px(4, 1), C(clBtnShadow));
  EXPECT_EQ(Px(2, 24), C(clBtnHighlight));  // lower-left corner pixel
  EXPECT_EQ(Px(4, 24), C(clBtnShadow));
  // The groove covers rows 1 to 24 of 26, so the last row keeps the strip's colour. The face at x
  // = 5 and 7 shows that no second groove is drawn in the single style.
  EXPECT_EQ(Px(2, 25), C(clBtnFace));
  EXPECT_EQ(Px(5, 10), C(clBtnFace));
  EXPECT_EQ(Px(7, 10), C(clBtnFace));

  // Double: a second groove 3 pixels further.
  tb.DragHandleStyle = 0;
  Canvas(40, 26);
  dc_->GetBrush()->SetColor(clBtnFace);
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 40, 26), tb);
  // The first groove takes columns 2 to 4 and the second columns 5 to 7, the same columns that
  // were plain face in the single style.
  EXPECT_EQ(Px(5, 10), C(clBtnHighlight));
  EXPECT_EQ(Px(7, 10), C(clBtnShadow));

  // A close button: the 7 x 7 cross in the square at the border, its
  // right and bottom moved in by 2.
  tb.DragHandleStyle = 2;
  tb.CloseButtonState = cbsPresent;
  Canvas(40, 26);
  dc_->GetBrush()->SetColor(clBtnFace);
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 40, 26), tb);
  // Square (2, 2, 15, 15) -> (2, 2, 13, 13); cross at (4, 4), second row 1100110.
  EXPECT_EQ(Px(4, 5), C(clBtnText));
  EXPECT_EQ(Px(5, 5), C(clBtnText));
  EXPECT_EQ(Px(6, 5), C(clBtnFace));
  EXPECT_EQ(Px(9, 5), C(clBtnText));
  EXPECT_EQ(Px(6, 7), C(clBtnText));
  EXPECT_EQ(Px(4, 4), C(clBtnFace));
  // The groove starts below the button (o = 5).
  EXPECT_EQ(Px(5, 16), C(clBtnHighlight));
}

TEST_F(DefaultThemeTest, FloatingBorderClassic) {
  TSystemSettings settings = SystemSettings();
  // With gradients off the caption has a single colour, so one probe anywhere in it is enough.
  settings.GradientCaptions = false;
  TSystemSettingsOverride plain(settings);
  SetSysColor(2, RGB(0x20, 0x40, 0xA0));  // active caption
  TppVexaFloatingInfo f;
  f.BorderSize = TPoint{3, 3};
  f.ClientWidth = 50;
  f.ClientHeight = 30;
  f.ShowCaption = true;
  f.CaptionActive = true;
  f.CloseButtonState = cbsPresent;
  f.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  // Small captions are 15 high: caption (3, 3, 39, 17), button (39, 3, 53, 17).
  TDC& dc = Canvas(56, 51);
  // A colour the border does not use, so the check at the end notices if the drawing leaves its
  // own font colour behind.
  dc.GetFont()->SetColor(clRed);
  dc.GetBrush()->SetColor(0x00336699);  // the window's colour, set by the caller
  theme->DrawFloatingBorder(dc, Rect(0, 0, 56, 51), f);
  EXPECT_EQ(Px(1, 1), C(clBtnHighlight));
  EXPECT_EQ(Px(55, 50), C(cl3DDkShadow));
  // The ring between the edge and the inner part, on all four sides.
  for (const auto& [x, y] : {std::pair{2, 20}, std::pair{53, 20}, std::pair{20, 2}, std::pair{20, 48}})
    EXPECT_EQ(Px(x, y), 0x00336699) << x << "," << y;
  // The client part is (3, 18, 53, 48), and the border routine must not paint over it.
  EXPECT_EQ(Px(3, 40), kBack);  // the inner part stays
  EXPECT_EQ(Px(30, 4), C(clActiveCaption));
  EXPECT_EQ(Px(39, 3), C(clActiveCaption));  // the button's outer ring
  EXPECT_NE(Px(46, 10), C(clActiveCaption));  // the button itself
  EXPECT_EQ(Px(20, 17), C(clBtnFace));        // the line under the caption
  EXPECT_EQ(Px(20, 18), kBack);
  EXPECT_EQ(dc.GetFont()->GetColor(), clRed);

  // Only the border: the caption stays.
  f.RedrawPart = rpBorder;
  // RedrawPart limits what is painted, and the new canvas makes it visible that the caption was
  // skipped.
  Canvas(56, 51);
  theme->DrawFloatingBorder(*dc_, Rect(0, 0, 56, 51), f);
  EXPECT_EQ(Px(30, 4), kBack);
  EXPECT_EQ(Px(1, 1), C(clBtnHighlight));
}

TEST_F(DefaultThemeTest, SplitMenuLineColumn) {
  auto s = MenuLine();
  s.ItemFlags |= ifSplit;
  s.Highlight = hlHot;
  Canvas(100, 20);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 100, 20), s);
  // The column is as wide as a menu check mark (13), sunken while hot.
  EXPECT_EQ(Px(86, 5), C(clHighlight));
  EXPECT_EQ(Px(87, 0), C(clBtnShadow));
  EXPECT_EQ(Px(99, 19), C(clBtnHighlight));
  EXPECT_EQ(Px(93, 10), kBack);
  s.Highlight = hlNone;
  Canvas(100, 20);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 100, 20), s);
  // Not hot: an etched line one pixel further left.
  EXPECT_EQ(Px(86, 5), C(clBtnShadow));
  EXPECT_EQ(Px(87, 5), C(clBtnHighlight));
  EXPECT_EQ(Px(85, 5), kBack);
  EXPECT_EQ(Px(99, 0), kBack);
}

TEST_F(DefaultThemeTest, DockPanelFrameClassic) {
  TppVexaDockPanelState p;
  p.Vertical = true;
  p.ShowCaption = true;
  // A colour found nowhere else in the frame, so its appearance in the caption strip proves that
  // the strip is filled from the state and not from a system colour.
  p.Color = RGB(0x11, 0x22, 0x33);
  Canvas(60, 40);
  theme->DrawDockPanelFrame(*dc_, Rect(0, 0, 60, 40), p);
  EXPECT_EQ(Px(0, 0), C(clBtnFace));
  EXPECT_EQ(Px(1, 1), C(clBtnHighlight));   // the caption strip (1, 1, 59, 16) raised
  EXPECT_EQ(Px(58, 15), C(clBtnShadow));
  EXPECT_EQ(Px(20, 8), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(Px(1, 16), C(clWindow));         // the frame of the part below
  // The lower part is (1, 16, 59, 39), which makes this its last pixel. Its frame is hollow; the
  // middle is left to the panel's contents.
  EXPECT_EQ(Px(58, 38), C(clWindow));
  EXPECT_EQ(Px(20, 25), kBack);
}

TEST_F(DefaultThemeTest, StatusGripClassic) {
  Canvas(12, 12);
  // 10 x 10 grip: three rounds of face, shadow, highlight diagonals.
  theme->DrawStatusBar(*dc_, Rect(0, 0, 10, 10), 3);
  EXPECT_EQ(Px(8, 8), C(clBtnFace));
  EXPECT_EQ(Px(7, 8), C(clBtnShadow));
  EXPECT_EQ(Px(8, 7), C(clBtnShadow));
  EXPECT_EQ(Px(6, 8), C(clBtnHighlight));
  EXPECT_EQ(Px(8, 6), C(clBtnHighlight));
  EXPECT_EQ(Px(1, 8), C(clBtnShadow));  // line 7
  EXPECT_EQ(Px(0, 8), C(clBtnHighlight));  // line 8
  // The corner in the status colour along the bottom and right edges.
  EXPECT_EQ(Px(0, 9), C(clBtnFace));
  EXPECT_EQ(Px(9, 9), C(clBtnFace));
  EXPECT_EQ(Px(9, 0), C(clBtnFace));
  EXPECT_EQ(Px(0, 0), kBack);
}

TEST_F(DefaultThemeTest, StatusBarPartsClassic) {
  Canvas(30, 20);
  theme->DrawStatusBar(*dc_, Rect(0, 0, 30, 20), 0);
  EXPECT_EQ(Px(29, 19), C(clBtnFace));
  Canvas(30, 20);
  theme->DrawStatusBar(*dc_, Rect(0, 0, 30, 20), 1);
  EXPECT_EQ(Px(0, 0), C(clBtnShadow));
  // The sunken edge ends at 28, two pixels before the right side of the rectangle, and leaves that
  // gap unpainted.
  EXPECT_EQ(Px(27, 19), C(clBtnHighlight));
  EXPECT_EQ(Px(28, 10), kBack);
}

// ---- the visual-styles look -------------------------------------------------------------------

using themetest::TFakeVisualStyles;
using themetest::TFakeVisualStylesScope;
using TPart = TFakeVisualStyles::TDrawnPart;

// The Default theme with a fake style engine installed.
class DefaultThemeStyledTest : public DefaultThemeTest {
 protected:
  // The theme is built in the base SetUp, before the fake engine is installed, so it still holds
  // its classic colours. Tests that need colours from the style must send a change notice or call
  // RefreshColors.
  void SetUp() override {
    DefaultThemeTest::SetUp();
    styles = std::make_unique<TFakeVisualStylesScope>();
    // If the scope did not switch visual styles on, the tests would run through the classic code
    // without saying so.
    ASSERT_TRUE(ppVisualStylesInUse);
    ppFlatMenus = false;
    ppLowColor = false;
    ppWhiteButtonFace = false;
  }
  void TearDown() override {
    // The fake engine goes first, the reverse of SetUp, while the theme still exists.
    styles.reset();
    DefaultThemeTest::TearDown();
  }
  TFakeVisualStyles& Fake() { return styles->Fake(); }
  // Returns the most recent part, or an empty one if nothing was drawn. That way a missing call
  // fails the comparison instead of reading the back of an empty vector.
  TPart Last() { return Fake().Drawn.empty() ? TPart{} : Fake().Drawn.back(); }
  std::unique_ptr<TFakeVisualStylesScope> styles;
};

TEST_F(DefaultThemeStyledTest, ColoursComeFromTheStyle) {
  // A TColor keeps red in its low byte, so 0x00336699 is red 0x99, green 0x66 and blue 0x33.
  Fake().SetColor("TOOLBAR", 0, 0, TMT_FILLCOLOR, 0x00336699);
  Fake().SetColor("STATUS", 0, 0, TMT_FILLCOLOR, 0x00102030);
  TMessage change{WM_VEXATHEMENOTICE, tnChange, 0, 0};
  theme->ThemeMessage(change);
  EXPECT_EQ(theme->ToolbarColor(), 0x00336699);
  EXPECT_EQ(theme->StatusBarColor(), 0x00102030);
  EXPECT_EQ(theme->ViewColor(vkToolbar | vkPlainToolbar), 0x00336699);
  EXPECT_EQ(theme->ViewColor(vkStatusBar), 0x00102030);
  // The style's toolbar colour takes the place of the button face in the blend. Red is (153 * 64 +
  // 255 * 191) >> 8 = 228, green 215 and blue 200.
  EXPECT_EQ(theme->DockPanelColor(), RGB((0x99 * 64 + 0xFF * 191) >> 8, (0x66 * 64 + 0xFE * 191) >> 8,
                                         (0x33 * 64 + 0xFC * 191) >> 8));
  // Without the style: the button face again.
  ppVisualStylesInUse = false;
  // Switching the flag off is not enough by itself; the cached colours change with the notice.
  theme->ThemeMessage(change);
  EXPECT_EQ(theme->ToolbarColor(), clBtnFace);
}

TEST_F(DefaultThemeStyledTest, MetricsFromTheStyle) {
  Fake().PartSizes[{"TOOLBAR", 4}] = TSize{13, 22};
  // The metric follows the width of the style's part and adds 2: 13 becomes 15.
  EXPECT_EQ(theme->IntegerMetric(10), 15);
  Fake().PartSizes[{"TOOLBAR", 4}] = TSize{0, 0};
  // The default size has to be zero too, so that no usable size is left and the metric falls back
  // to its classic value of 11.
  Fake().DefaultPartSize = TSize{0, 0};
  EXPECT_EQ(theme->IntegerMetric(10), 11);
  EXPECT_TRUE(theme->BooleanMetric(5));
  Fake().ContentMargins = TppVexaInsets{3, 4, 5, 6};
  // Margins 1 and 3 are taken from the style. Margin 2 keeps the classic insets even though the
  // style offers others.
  ExpectMarginsById(*theme, {{1, {3, 4, 5, 6}}, {3, {3, 4, 5, 6}}, {2, {0, 0, 2, 2}}});
}

TEST_F(DefaultThemeStyledTest, ButtonPartsAndStates) {
  const struct {
    Byte split;
    bool enabled, pressed, checked;
    Byte highlight;
    Integer part, state;
  } cases[] = {
      {0, true, false, false, 0, 1, 1},  {0, true, false, false, 2, 1, 2}, {0, true, true, false, 2, 1, 3},
      {0, true, false, true, 0, 1, 5},   {0, true, false, true, 2, 1, 6},  {1, true, false, false, 0, 2, 1},
      {2, true, false, false, 0, 3, 1},  {3, true, true, false, 0, 4, 3},  {0, false, false, false, 1, 1, 2},
      {0, false, false, false, 0, 1, 4}, {0, false, false, false, 2, 1, 4},
  };
  // The part is the split value plus 1. The states are 1 normal, 2 hot, 3 pressed, 4 disabled, 5
  // checked and 6 checked and hot. Pressed wins over hot, and a disabled button looks hot with
  // highlight 1, the keyboard selection, but not with 2.
  for (const auto& c : cases) {
    auto s = ToolbarItem();
    s.SplitPart = c.split;
    s.IsEnabled = c.enabled;
    s.IsPressed = c.pressed;
    s.IsChecked = c.checked;
    s.Highlight = c.highlight;
    Canvas(20, 20);
    theme->DrawButton(*dc_, Rect(0, 0, 20, 20), s);
    EXPECT_EQ(Last(), (TPart{"TOOLBAR", c.part, c.state, Rect(0, 0, 20, 20)}))
        << int(c.split) << c.enabled << c.pressed << c.checked << int(c.highlight);
  }
  // A menu bar keeps the classic look.
  Fake().Drawn.clear();
  auto bar = ToolbarItem();
  bar.ViewFlags = vkToolbar | vkMenuBar;
  bar.Highlight = hlHot;
  Canvas(20, 20);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 20), bar);
  EXPECT_TRUE(Fake().Drawn.empty());
  EXPECT_EQ(Px(0, 0), C(clBtnHighlight));
}

TEST_F(DefaultThemeStyledTest, OpaqueButtonsGetFilledFramedBackground) {
  Fake().SetColor("TOOLBAR", 0, 0, TMT_FILLCOLOR, 0x00336699);
  // The theme cached its colours before the fake knew this one, so without the refresh the button
  // would be filled with the old toolbar colour.
  theme->RefreshColors();
  auto s = ToolbarItem();
  s.ViewFlags |= vkOpaqueItems;
  Canvas(20, 20);
  theme->DrawButton(*dc_, Rect(0, 0, 20, 20), s);
  EXPECT_EQ(Px(0, 0), C(clBtnShadow));
  EXPECT_EQ(Px(19, 19), C(clBtnShadow));
  EXPECT_EQ(Px(1, 1), 0x00336699);
  // Designing alone: only the frame; the drop-down part's region starts a
  // pixel further left.
  s = ToolbarItem();
  s.ItemFlags |= ifDesigning;
  s.SplitPart = spSplitDropDown;
  Canvas(20, 20);
  theme->DrawButton(*dc_, Rect(5, 0, 20, 20), s);
  EXPECT_EQ(Px(4, 5), C(clBtnShadow));
  // The fake records parts without painting them. A free pixel here means that the theme itself
  // added no fill, only the frame.
  EXPECT_EQ(Px(5, 5), kBack);
  EXPECT_EQ(Last(), (TPart{"TOOLBAR", 4, 1, Rect(5, 0, 20, 20)}));
}

TEST_F(DefaultThemeStyledTest, SeparatorsAndDocks) {
  auto s = ToolbarItem();
  Canvas(20, 20);
  theme->DrawSeparator(*dc_, Rect(0, 0, 20, 6), s, true, true);
  // Part 6 is the horizontal separator and part 5 the vertical one. The style gets the full
  // rectangle, without the insets of the classic line.
  EXPECT_EQ(Last(), (TPart{"TOOLBAR", 6, 1, Rect(0, 0, 20, 6)}));
  theme->DrawSeparator(*dc_, Rect(0, 0, 6, 20), s, false, true);
  EXPECT_EQ(Last(), (TPart{"TOOLBAR", 5, 1, Rect(0, 0, 6, 20)}));
  // Popup menus keep the etched line.
  Fake().Drawn.clear();
  Canvas(30, 20);
  theme->DrawSeparator(*dc_, Rect(0, 0, 30, 10), MenuLine(), true, false);
  EXPECT_TRUE(Fake().Drawn.empty());
  EXPECT_EQ(Px(12, 4), C(clBtnShadow));

  theme->DrawDock(*dc_, TRect{}, Rect(0, 0, 20, 30), ddpTop);
  EXPECT_EQ(Last(), (TPart{"REBAR", 0, 0, Rect(0, 0, 20, 30)}));
  theme->DrawDock(*dc_, TRect{}, Rect(0, 0, 20, 30), ddpLeft);
  // A dock at the side passes a rectangle one pixel taller than its own, 31 instead of 30, while
  // the top dock's is passed on unchanged.
  EXPECT_EQ(Last(), (TPart{"REBAR", 0, 0, Rect(0, 0, 20, 31)}));
}

TEST_F(DefaultThemeStyledTest, ToolbarGripperRectangles) {
  TppVexaToolbarState tb;
  tb.AllowDrag = true;
  tb.DragHandleStyle = 2;
  tb.BorderSize = TPoint{2, 2};
  tb.ClientWidth = 100;
  TDC& dc = Canvas(40, 26);
  dc.GetBrush()->SetColor(clBtnFace);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 26), tb);
  // Strip (0, 0, 6, 26): 6 wide, len 26 -> top 0 - 1 + 1, bottom top + 24 + 1.
  EXPECT_EQ(Last(), (TPart{"REBAR", 1, 0, Rect(0, 0, 6, 25)}));
  tb.Vertical = true;
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 26), tb);
  // Strip (0, 0, 40, 6): len 40 -> left -1, right left + 40 + 2.
  EXPECT_EQ(Last(), (TPart{"REBAR", 2, 0, Rect(-1, 0, 41, 6)}));
  // With a close button: the gripper below it, the button a styled part.
  tb.Vertical = false;
  tb.CloseButtonState = cbsPresent | cbsHot;
  Fake().Drawn.clear();
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 26), tb);
  // Must hold before the two entries are read by index. The gripper is drawn first, the button
  // after it.
  ASSERT_EQ(Fake().Drawn.size(), 2u);
  // Strip (0, 0, 14, 26), top moved by 13: len 13 -> top 13 - 1 + 0, bottom top + 12 + 1.
  EXPECT_EQ(Fake().Drawn[0], (TPart{"REBAR", 1, 0, Rect(4, 12, 10, 25)}));
  // (2, 2, 15, 15) with right and bottom in by 1.
  EXPECT_EQ(Fake().Drawn[1], (TPart{"TOOLBAR", 1, 2, Rect(2, 2, 14, 14)}));
}

TEST_F(DefaultThemeStyledTest, WindowParts) {
  TppVexaFloatingInfo f;
  f.BorderSize = TPoint{3, 3};
  f.ClientWidth = 50;
  f.ClientHeight = 30;
  f.ShowCaption = true;
  f.CaptionActive = true;
  f.CloseButtonState = cbsPresent | cbsPressed;
  f.RedrawPart = rpBorder | rpCloseButton;
  // The expected rectangles are written in terms of the caption height, so they hold for whatever
  // value the metric has.
  const Integer cap = GetSystemMetrics(SM_CYSMCAPTION);
  Canvas(56, 36 + cap);
  theme->DrawFloatingBorder(*dc_, Rect(0, 0, 56, 36 + cap), f);
  const std::vector<TPart> want = {
      {"WINDOW", 12, 1, Rect(0, 33 + cap, 56, 36 + cap)},
      {"WINDOW", 2, 1, Rect(0, 0, 56, 3 + cap)},
      {"WINDOW", 10, 1, Rect(0, 3 + cap, 3, 33 + cap)},
      {"WINDOW", 11, 1, Rect(53, 3 + cap, 56, 33 + cap)},
      {"WINDOW", 19, 3, Rect(53 - cap + 2, 5, 51, 1 + cap)},
  };
  // The order counts as well: bottom, caption, left, right, then the button. The caption part
  // comes with the border even though rpCaption is not set. For a caption of 15 the button is the
  // square (38, 3, 53, 18) moved in by 2, which gives (40, 5, 51, 16).
  EXPECT_EQ(Fake().Drawn, want);

  Fake().Drawn.clear();
  auto s = ToolbarItem();
  s.Highlight = hlHot;
  const std::pair<Integer, Integer> mdi[] = {{mdiClose, 20}, {mdiMinimize, 16}, {mdiRestore, 22}};
  for (auto [kind, part] : mdi) {
    theme->DrawMDIButton(*dc_, Rect(0, 0, 16, 14), s, kind);
    EXPECT_EQ(Last(), (TPart{"WINDOW", part, 2, Rect(0, 0, 16, 14)}));
  }
}

TEST_F(DefaultThemeStyledTest, EditFrameAndButtons) {
  auto s = ToolbarItem();
  TppVexaEditBoxState box;
  Canvas(40, 20);
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  // At rest the box is drawn with the classic rings and the style is not asked. It takes over once
  // the item is hot.
  EXPECT_TRUE(Fake().Drawn.empty());
  EXPECT_EQ(Px(1, 10), C(clBtnFace));
  EXPECT_EQ(Px(2, 10), C(clWindow));
  s.Highlight = hlHot;
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  EXPECT_EQ(Last(), (TPart{"COMBOBOX", 0, 0, Rect(0, 0, 40, 20)}));

  // A drop-down button on the right: the field stops before it.
  box.RightButtonWidth = 12;
  box.Button.ButtonKind = ebDropDown;
  box.Button.ButtonState = ebsHot;
  Fake().Drawn.clear();
  theme->DrawEditFrame(*dc_, Rect(0, 0, 40, 20), s, box);
  // The button is drawn after the frame, one pixel inside it. It ends at 40 - 1 = 39 and is 14
  // wide, two more than RightButtonWidth, so it starts at 25.
  EXPECT_EQ(Last(), (TPart{"COMBOBOX", 1, 2, Rect(25, 1, 39, 19)}));

  TppVexaEditButtonInfo spin{ebSpin, ebsLowerPressed};
  Fake().Drawn.clear();
  theme->DrawEditButton(*dc_, Rect(0, 0, 12, 20), s, spin);
  const std::vector<TPart> spins = {{"SPIN", 1, 1, Rect(0, 0, 12, 10)}, {"SPIN", 2, 3, Rect(0, 10, 12, 20)}};
  // The 20 pixel height is halved at y = 10. Only the lower half is pressed (state 3), while the
  // upper half stays normal (state 1).
  EXPECT_EQ(Fake().Drawn, spins);
}

TEST_F(DefaultThemeStyledTest, FrameControlStates) {
  const struct {
    Integer kind;
    Cardinal state;
    Integer part, partState;
  } cases[] = {
      {fcCheckBox, 0, 3, 1},           {fcCheckBox, fcsChecked, 3, 5},
      {fcCheckBox, fcsMixed, 3, 9},    {fcCheckBox, fcsChecked | fcsDisabled, 3, 8},
      {fcCheckBox, fcsPushed, 3, 3},   {fcCheckBox, fcsHot, 3, 2},
      {fcRadioButton, fcsChecked | fcsHot, 2, 6},
  };
  Canvas(16, 16);
  // States come in groups of four: unchecked from 1, checked from 5, mixed from 9. Within a group
  // hot adds 1, pushed 2 and disabled 3, so checked and disabled is 5 + 3 = 8 and a checked hot
  // radio button is 5 + 1 = 6.
  for (const auto& c : cases) {
    theme->DrawFrameControl(*dc_, Rect(0, 0, 13, 13), c.kind, c.state, 0);
    EXPECT_EQ(Last(), (TPart{"BUTTON", c.part, c.partState, Rect(0, 0, 13, 13)})) << c.kind << " " << c.state;
  }
}

TEST_F(DefaultThemeStyledTest, ImagesAreFadedUntilHotExceptOnLowColourScreens) {
  TImageList list(nullptr);
  list.SetWidth(4);
  list.SetHeight(4);
  TBitmap bmp;
  bmp.SetSize(4, 4);
  bmp.GetCanvas()->GetBrush()->SetColor(RGB(0xFF, 0, 0));
  bmp.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
  list.Add(&bmp, nullptr);
  auto s = ToolbarItem();
  s.HasImage = true;

  Canvas(8, 8);
  theme->DrawImage(*dc_, Rect(0, 0, 4, 4), s, &list, 0);
  const TColor faded = Px(1, 1);
  EXPECT_NE(faded, RGB(0xFF, 0, 0));
  // 178 parts image, 77 parts window colour.
  EXPECT_EQ(faded, RGB((0xFF * 178 + 0xFF * 77) >> 8, (0 * 178 + 0xFE * 77) >> 8, (0 * 178 + 0xFC * 77) >> 8));

  ppLowColor = true;
  Canvas(8, 8);
  theme->DrawImage(*dc_, Rect(0, 0, 4, 4), s, &list, 0);
  // On a low colour screen the image is copied without blending, although the item is still not
  // hot.
  EXPECT_EQ(Px(1, 1), RGB(0xFF, 0, 0));

  // Pressed: full strength, moved by (1, 1).
  ppLowColor = false;
  s.IsPressed = true;
  Canvas(8, 8);
  theme->DrawImage(*dc_, Rect(0, 0, 4, 4), s, &list, 0);
  EXPECT_EQ(Px(0, 0), kBack);
  // (4, 4) lies outside the rectangle (0, 0, 4, 4), so only an image moved by one pixel can reach
  // it. Its pure red shows that nothing was blended in.
  EXPECT_EQ(Px(4, 4), RGB(0xFF, 0, 0));
}

}  // namespace
