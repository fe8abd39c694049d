// The "OfficeXP" theme: its colour cache in both screen depths, the item
// states that pick the colours, metrics, and the pixels of the drawing
// operations on an image canvas.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "toolbar/themes/ppVexaOfficeXPTheme.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUxThemes.h"
#include "tests/toolbar/themes/ThemeTestSupport.h"

namespace {

using namespace themetest;

// The face and window of the worked examples; the other colours as the
// shared fixture fixes them.
class OfficeXPThemeTest : public ThemeCanvasTest {
 protected:
  void SetUp() override {
    ThemeCanvasTest::SetUp();
    SetSysColors({{COLOR_BTNFACE, RGB(236, 233, 216)},
                  {COLOR_WINDOW, RGB(255, 255, 255)},
                  {COLOR_HIGHLIGHT, RGB(0x31, 0x6A, 0xC5)}});
    theme = std::make_unique<TppVexaOfficeXPTheme>("OfficeXP");
  }
  void TearDown() override {
    theme.reset();
    ThemeCanvasTest::TearDown();
  }

  std::unique_ptr<TppVexaOfficeXPTheme> theme;
};

// ---- colour cache ---------------------------------------------------------------------------

TEST_F(OfficeXPThemeTest, NormalColoursAreMixedFromSystemColours) {
  // 16.5 % window, 83.5 % button face.
  EXPECT_EQ(theme->ToolbarColor(), RGB(239, 237, 222));
  EXPECT_EQ(theme->PopupColor(), Mille(RGB(236, 233, 216), RGB(255, 255, 255), 143));
  EXPECT_EQ(theme->DockPanelColor(), theme->PopupColor());
  EXPECT_EQ(theme->MenuBarColor(), RGB(236, 233, 216));
  // Pressed fill: half highlight, half window.
  EXPECT_EQ(theme->ButtonColor(3, TppVexaOfficeXPTheme::ipFill), Mille(RGB(0x31, 0x6A, 0xC5), 0xFFFFFF, 500));
  EXPECT_EQ(theme->MenuItemColor(3, TppVexaOfficeXPTheme::ipText), Mille(RGB(0x70, 0x90, 0xA0), 0xFFFFFF, 700));
  // The hot menu line copies the hot button.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(theme->MenuItemColor(2, p), theme->ButtonColor(4, p)) << p;
  EXPECT_EQ(theme->ButtonColor(7, TppVexaOfficeXPTheme::ipFrame), theme->PopupFrameColor());
  EXPECT_EQ(theme->MenuSeparatorColor(), theme->ToolbarSeparatorColor());
  // A quarter black over the hot fill.
  EXPECT_EQ(theme->ImageShadowColor(), Mille(0, theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFill), 250));
  // Normal-mode entries are resolved to RGB; clNone stays.
  EXPECT_FALSE(IsSysColor(theme->ButtonColor(3, TppVexaOfficeXPTheme::ipText)));
  EXPECT_EQ(theme->ButtonColor(3, TppVexaOfficeXPTheme::ipText), C(clHighlightText));
  EXPECT_EQ(theme->ButtonColor(0, TppVexaOfficeXPTheme::ipFill), clNone);
}

TEST_F(OfficeXPThemeTest, LowColourKeepsPlainSystemColours) {
  ppLowColor = true;
  theme->RefreshColors();
  EXPECT_EQ(theme->ToolbarColor(), clBtnFace);
  EXPECT_EQ(theme->PopupColor(), clWindow);
  EXPECT_EQ(theme->DockPanelColor(), clWindow);
  EXPECT_EQ(theme->PopupFrameColor(), clBtnText);
  EXPECT_EQ(theme->GripColor(), clBtnText);
  EXPECT_EQ(theme->ImageShadowColor(), clBtnFace);
  EXPECT_EQ(theme->StatusPaneColor(), clBtnShadow);
  const TColor buttons[8][3] = {{clNone, clBtnText, clNone},
                                {clNone, clBtnShadow, clNone},
                                {clWindow, clWindowText, clHighlight},
                                {clHighlight, clHighlightText, clHighlight},
                                {clWindow, clWindowText, clHighlight},
                                {clWindow, clBtnShadow, clHighlight},
                                {clHighlight, clHighlightText, clHighlight},
                                {clBtnFace, clBtnText, clBtnText}};
  for (int s = 0; s < 8; ++s)
    for (int p = 0; p < 3; ++p) EXPECT_EQ(theme->ButtonColor(s, p), buttons[s][p]) << s << "/" << p;
  const TColor menus[4][3] = {{clNone, clWindowText, clNone},
                              {clNone, clGrayText, clNone},
                              {clWindow, clWindowText, clHighlight},
                              {clWindow, clGrayText, clHighlight}};
  for (int s = 0; s < 4; ++s)
    for (int p = 0; p < 3; ++p) EXPECT_EQ(theme->MenuItemColor(s, p), menus[s][p]) << s << "/" << p;
  EXPECT_EQ(theme->ToolbarWindowInactive(TppVexaOfficeXPTheme::wrCaptionText), clBtnHighlight);
  EXPECT_EQ(theme->PanelWindowInactive(TppVexaOfficeXPTheme::wrCaptionText), clBtnText);
}

TEST_F(OfficeXPThemeTest, ChangeNoticeRebuildsTheCache) {
  SetSysColor(COLOR_BTNFACE, RGB(200, 100, 50));
  TMessage other{WM_VEXATHEMENOTICE, tnAfterChange, 0, 0};
  theme->ThemeMessage(other);
  EXPECT_EQ(theme->MenuBarColor(), RGB(236, 233, 216));
  TMessage change{WM_VEXATHEMENOTICE, tnChange, 0, 0};
  theme->ThemeMessage(change);
  EXPECT_EQ(theme->MenuBarColor(), RGB(200, 100, 50));
}

// ---- states ---------------------------------------------------------------------------------

TEST_F(OfficeXPThemeTest, ButtonStateByItem) {
  struct Case {
    const char* name;
    bool enabled, pressed, checked, popupOpen;
    Byte highlight;
    int want;
  } cases[] = {
      {"normal", true, false, false, false, hlNone, 0},
      {"disabled", false, false, false, false, hlNone, 1},
      {"disabled, hot", false, false, false, false, hlHot, 1},
      {"disabled, selected", false, false, false, false, hlDisabledSelected, 5},
      {"checked", true, false, true, false, hlNone, 2},
      {"checked, hot", true, false, true, false, hlHot, 6},
      {"pressed", true, true, true, false, hlHot, 3},
      {"popup open", true, true, false, true, hlHot, 7},
      {"hot", true, false, false, false, hlHot, 4},
  };
  for (const Case& c : cases) {
    auto s = ToolbarItem();
    s.IsEnabled = c.enabled;
    s.IsPressed = c.pressed;
    s.IsChecked = c.checked;
    s.PopupOpen = c.popupOpen;
    s.Highlight = c.highlight;
    EXPECT_EQ(TppVexaOfficeXPTheme::GetButtonState(s), c.want) << c.name;
    EXPECT_EQ(theme->ItemTextColor(s), theme->ButtonColor(c.want, TppVexaOfficeXPTheme::ipText)) << c.name;
  }
}

TEST_F(OfficeXPThemeTest, MenuLinesUseMenuColours) {
  auto line = MenuLine();
  EXPECT_EQ(theme->ItemColor(line), theme->PopupColor());  // clNone fill: the view colour
  EXPECT_EQ(theme->ItemTextColor(line), theme->MenuItemColor(0, TppVexaOfficeXPTheme::ipText));
  line.IsEnabled = false;
  line.Highlight = hlDisabledSelected;
  EXPECT_EQ(theme->ItemTextColor(line), theme->MenuItemColor(3, TppVexaOfficeXPTheme::ipText));
  line.Highlight = hlHot;
  EXPECT_EQ(theme->ItemTextColor(line), theme->MenuItemColor(1, TppVexaOfficeXPTheme::ipText));
  // A toolbar-style item in a menu takes the button colours.
  auto tool = MenuLine();
  tool.ItemFlags = ifToolbarStyle;
  tool.IsChecked = true;
  EXPECT_EQ(theme->ItemColor(tool), theme->ButtonColor(2, TppVexaOfficeXPTheme::ipFill));
}

TEST_F(OfficeXPThemeTest, OpaqueToolbarFramesAndFills) {
  auto item = ToolbarItem();
  item.ViewFlags |= vkOpaqueItems;
  // Plain: toolbar fill, button-shadow frame.
  Canvas(6, 6);
  theme->DrawButton(*dc_, Rect(0, 0, 6, 6), item);
  EXPECT_EQ(Px(0, 0), C(clBtnShadow));
  EXPECT_EQ(Px(2, 2), theme->ToolbarColor());
  EXPECT_EQ(theme->ItemImageBackground(item), theme->ToolbarColor());
  // Checked: the window-frame colour for the button, the highlight for the
  // frame operation (its rule keeps the table's frame).
  item.IsChecked = true;
  Canvas(6, 6);
  theme->DrawButton(*dc_, Rect(0, 0, 6, 6), item);
  EXPECT_EQ(Px(5, 5), C(clWindowFrame));
  item.Highlight = hlHot;
  Canvas(6, 6);
  theme->DrawButton(*dc_, Rect(0, 0, 6, 6), item);
  EXPECT_EQ(Px(5, 5), C(clWindowFrame));
  EXPECT_EQ(Px(2, 2), theme->ButtonColor(6, TppVexaOfficeXPTheme::ipFill));
  item.Highlight = hlNone;
  Canvas(6, 6);
  theme->DrawFrame(*dc_, Rect(0, 0, 6, 6), item);
  EXPECT_EQ(Px(5, 5), C(clHighlight));
  EXPECT_EQ(Px(2, 2), theme->ButtonColor(2, TppVexaOfficeXPTheme::ipFill));
}

// ---- metrics --------------------------------------------------------------------------------

TEST_F(OfficeXPThemeTest, Metrics) {
  const std::pair<Integer, Integer> ints[] = {{10, 12}, {20, 8}, {21, 3}, {32, 5}, {33, 3}, {34, 3}, {35, 3},
                                              {36, 2},  {37, 2}, {50, 6}, {60, 1}, {61, 2}, {62, 2}, {65, 14},
                                              {66, 1},  {0, -1}, {11, -1}, {64, -1}};
  for (auto [index, want] : ints) EXPECT_EQ(theme->IntegerMetric(index), want) << index;
  for (Integer i = 0; i < 9; ++i) EXPECT_EQ(theme->BooleanMetric(i), i == 1 || i == 3 || i == 7) << i;
  EXPECT_EQ(theme->PopupShadowKind(), 2);

  ExpectMarginsById(*theme, {{1, {2, 2, 2, 2}}, {2, {1, 1, 3, 3}}, {3, {1, 3, 1, 1}}, {4, {0, 0, 0, 0}}});
  TppVexaInsets m;

  const struct {
    Cardinal flags;
    TPoint want;
  } borders[] = {
      {vkToolbar | vkPlainToolbar, {2, 2}},
      {vkToolbar | vkPlainToolbar | vkFloating, {GetSystemMetrics(SM_CXFIXEDFRAME) - 1, GetSystemMetrics(SM_CYFIXEDFRAME) - 1}},
      {vkDockPanel | vkFloating | vkResizable, {GetSystemMetrics(SM_CXSIZEFRAME) - 1, GetSystemMetrics(SM_CYSIZEFRAME) - 1}},
      {vkPopup | vkPopupMenu, {1, 2}},
      {vkPopup | vkListPopup, {2, 2}},
      {vkStatusBar, {0, 0}},
  };
  for (const auto& b : borders) {
    TPoint size{9, 9};
    theme->ViewBorderSize(b.flags, size);
    EXPECT_EQ(size, b.want) << std::hex << b.flags;
  }

  TDC& dc = Canvas(2, 2);
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  EXPECT_EQ(theme->ImageOffset(dc, hot, nullptr), (TPoint{-1, -1}));
  hot.IsPressed = true;
  EXPECT_EQ(theme->ImageOffset(dc, hot, nullptr), (TPoint{0, 0}));
  hot.PopupOpen = true;
  EXPECT_EQ(theme->ImageOffset(dc, hot, nullptr), (TPoint{-1, -1}));
}

TEST_F(OfficeXPThemeTest, ViewColorByKind) {
  const std::pair<Cardinal, TColor> cases[] = {
      {vkToolbar | vkMenuBar, theme->MenuBarColor()},  {vkToolbar | vkPlainToolbar, theme->ToolbarColor()},
      {vkPopup | vkListPopup, clWindow},                {vkPopup | vkPopupMenu, theme->PopupColor()},
      {vkDockPanel, theme->DockPanelColor()},           {vkStatusBar, clBtnFace}};
  for (const auto& [flags, want] : cases) EXPECT_EQ(theme->ViewColor(flags), want) << std::hex << flags;
}

// ---- drawing --------------------------------------------------------------------------------

TEST_F(OfficeXPThemeTest, CheckMarkPixels) {
  Canvas(16, 16);
  auto item = ToolbarItem();
  theme->DrawCheckMark(*dc_, Rect(0, 0, 16, 16), item);
  // Centre (8, 8): the polyline through (4,7) (6,9) (10,5) (10,6) (6,10) (4,8) back to (4,7).
  const auto px = PixelsOf(theme->ButtonColor(0, TppVexaOfficeXPTheme::ipText));
  for (auto p : {std::pair<Integer, Integer>{4, 7}, {5, 8}, {6, 9}, {8, 7}, {10, 5}, {6, 10}, {4, 8}})
    EXPECT_TRUE(px.count(p)) << p.first << "," << p.second;
  EXPECT_FALSE(px.count({11, 5}));
  EXPECT_FALSE(px.count({7, 7}));
}

// The chevron pattern: 8 x 5 centred across a 12-wide button in the band 4
// to 9 below the top; 5 x 8 in the column 9 to 4 left of the right edge,
// centred over the height.
TEST_F(OfficeXPThemeTest, ChevronPatterns) {
  auto pattern = [](Integer x0, Integer y0, std::initializer_list<int> rows) {
    std::set<std::pair<Integer, Integer>> s;
    Integer y = y0;
    for (int row : rows) {
      for (Integer x = 0; x < 8; ++x)
        if (row & (0x80 >> x)) s.insert({x0 + x, y});
      ++y;
    }
    return s;
  };
  auto item = ToolbarItem();
  item.Highlight = hlHot;
  const TColor text = theme->ButtonColor(4, TppVexaOfficeXPTheme::ipText);
  Canvas(12, 20);
  theme->DrawChevron(*dc_, Rect(0, 0, 12, 20), item);
  EXPECT_EQ(PixelsOf(text), pattern(2, 4, {0xCC, 0x66, 0x33, 0x66, 0xCC}));
  EXPECT_EQ(Px(0, 0), theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFrame));
  item.Vertical = true;
  Canvas(20, 12);
  theme->DrawChevron(*dc_, Rect(0, 0, 20, 12), item);
  EXPECT_EQ(PixelsOf(text), pattern(11, 2, {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20}));
}

TEST_F(OfficeXPThemeTest, PopupBorderOpensTowardsTheOpener) {
  Canvas(20, 12);
  TppVexaPopupState popup;
  popup.ViewFlags = vkPopup | vkPopupMenu;
  popup.ParentRect = Rect(2, -5, 8, 1);  // the opener sits above, its bottom on the inner top
  theme->DrawPopupBorder(*dc_, Rect(0, 0, 20, 12), popup);
  EXPECT_EQ(Px(0, 0), theme->PopupFrameColor());
  EXPECT_EQ(Px(2, 0), theme->PopupFrameColor());
  for (Integer x = 3; x < 7; ++x) EXPECT_EQ(Px(x, 0), theme->ToolbarColor()) << x;
  EXPECT_EQ(Px(7, 0), theme->PopupFrameColor());
  EXPECT_EQ(Px(5, 5), theme->PopupColor());
  EXPECT_EQ(Px(19, 11), theme->PopupFrameColor());
}

TEST_F(OfficeXPThemeTest, MenuSeparatorStartsPastTheImageColumn) {
  auto line = MenuLine();
  line.GutterWidth = 20;
  Canvas(60, 8);
  theme->DrawSeparator(*dc_, Rect(0, 0, 60, 8), line, true, false);
  EXPECT_EQ(Px(21, 4), theme->ToolbarColor());
  EXPECT_EQ(Px(22, 4), kBack);
  EXPECT_EQ(Px(28, 4), kBack);
  EXPECT_EQ(Px(29, 4), theme->MenuSeparatorColor());
  EXPECT_EQ(Px(59, 4), theme->MenuSeparatorColor());
  EXPECT_EQ(Px(40, 3), kBack);
  // A blank separator keeps the image column but draws no line.
  line.IsEnabled = false;
  Canvas(60, 8);
  theme->DrawSeparator(*dc_, Rect(0, 0, 60, 8), line, true, false);
  EXPECT_EQ(Px(0, 0), theme->ToolbarColor());
  EXPECT_EQ(Px(40, 4), kBack);
}

TEST_F(OfficeXPThemeTest, ToolbarGripLines) {
  Canvas(20, 24);
  dc_->GetBrush()->SetColor(theme->ToolbarColor());
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhSingle, 0);
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 20, 24), tb);
  // Rect shrinks by 2: the band starts at x 2 + 1 and lines run at y 5, 7 ... < 22 - 3.
  const auto px = PixelsOf(theme->GripColor());
  std::set<std::pair<Integer, Integer>> want;
  for (Integer y = 5; y < 19; y += 2)
    for (Integer x = 3; x < 6; ++x) want.insert({x, y});
  EXPECT_EQ(px, want);
}

// A bordered 20 x 12 toolbar: on a normal screen a border in the toolbar's
// own colour with cut corners; on a low-colour screen dithered edges without
// their corner pixels and the inside in the toolbar's colour; a menu bar
// keeps the cut-corner border even there.
TEST_F(OfficeXPThemeTest, ToolbarBorderStyles) {
  constexpr TColor kBrush = 0x00406080;
  TppVexaToolbarState tb;
  tb.ViewFlags = vkToolbar | vkPlainToolbar;
  tb.BorderStyle = 1;
  auto draw = [&] {
    Canvas(20, 12);
    dc_->GetBrush()->SetColor(kBrush);
    theme->DrawToolbarBorder(*dc_, Rect(0, 0, 20, 12), tb);
  };
  // The polygon (2,1) (17,1) (18,2) (18,9) (17,10) (2,10) (1,9) (1,2).
  auto cutCorners = [&](const char* name) {
    std::set<std::pair<Integer, Integer>> want;
    for (Integer y = 1; y <= 10; ++y)
      for (Integer x = 1; x <= 18; ++x)
        if (!((x == 1 || x == 18) && (y == 1 || y == 10))) want.insert({x, y});
    EXPECT_EQ(PixelsOf(kBrush), want) << name;
  };
  draw();
  cutCorners("normal");

  ppLowColor = true;
  theme->RefreshColors();
  tb.ViewFlags = vkToolbar | vkMenuBar;
  draw();
  cutCorners("menu bar, low colour");

  tb.ViewFlags = vkToolbar | vkPlainToolbar;
  draw();
  for (auto [x, y] : {std::pair<Integer, Integer>{0, 0}, {19, 0}, {0, 11}, {19, 11}}) EXPECT_EQ(Px(x, y), kBack);
  Integer face = 0, shadow = 0;
  for (auto [x, y] : Outline(Rect(0, 0, 20, 12))) {
    if ((x == 0 || x == 19) && (y == 0 || y == 11)) continue;
    face += Px(x, y) == C(clBtnFace);
    shadow += Px(x, y) == C(clBtnShadow);
  }
  EXPECT_EQ(face + shadow, 2 * 18 + 2 * 10);
  EXPECT_GT(face, 20);
  EXPECT_GT(shadow, 20);
  for (Integer y = 1; y < 11; ++y)
    for (Integer x = 1; x < 19; ++x) EXPECT_EQ(Px(x, y), kBrush) << x << "," << y;
}

// A docked toolbar with a close button: the 14-pixel strip holds the button
// (side 13) at its start and the grip band moves past it.
TEST_F(OfficeXPThemeTest, ToolbarCloseButtonAndGripBesideIt) {
  using T = TppVexaOfficeXPTheme;
  const struct {
    const char* name;
    bool vertical;
    TppTBDragHandleStyle style;
    Integer w, h;
    std::set<std::pair<Integer, Integer>> grip;
    TPoint cross;  // the cross's top-left
  } cases[] = {
      // Rect shrinks to (2, 2, 18, 38); band x 7..9 from y 14: lines at y 17, 19 ... < 35.
      {"horizontal", false, dhDouble, 20, 40,
       [] {
         std::set<std::pair<Integer, Integer>> s;
         for (Integer y = 17; y < 35; y += 2)
           for (Integer x = 7; x < 10; ++x) s.insert({x, y});
         return s;
       }(),
       {5, 5}},
      // Rect shrinks to (2, 2, 38, 18); band y 7..9 ending at x 26: lines at x 5, 7 ... < 23.
      {"vertical", true, dhSingle, 40, 20,
       [] {
         std::set<std::pair<Integer, Integer>> s;
         for (Integer x = 5; x < 23; x += 2)
           for (Integer y = 7; y < 10; ++y) s.insert({x, y});
         return s;
       }(),
       {28, 5}},
  };
  for (const auto& c : cases) {
    Canvas(c.w, c.h);
    dc_->GetBrush()->SetColor(theme->ToolbarColor());
    TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, c.style, 0, cbsPresent);
    tb.Vertical = c.vertical;
    theme->DrawToolbarBorder(*dc_, Rect(0, 0, c.w, c.h), tb);
    EXPECT_EQ(PixelsOf(theme->GripColor()), c.grip) << c.name;
    // Normal state: no box, the cross (row 0 is 0xC3) in the normal text colour.
    const TColor t = theme->ButtonColor(0, T::ipText);
    std::set<std::pair<Integer, Integer>> cross;
    const Word rows[7] = {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3};
    for (Integer y = 0; y < 7; ++y)
      for (Integer x = 0; x < 8; ++x)
        if (rows[y] & (0x80 >> x)) cross.insert({c.cross.X + x, c.cross.Y + y});
    EXPECT_EQ(PixelsOf(t), cross) << c.name;

    // Pressed: the box in the pressed colours around the same cross.
    tb.CloseButtonState = cbsPresent | cbsPressed | cbsHot;
    Canvas(c.w, c.h);
    theme->DrawToolbarBorder(*dc_, Rect(0, 0, c.w, c.h), tb);
    const TRect box = c.vertical ? Rect(25, 2, 38, 15) : Rect(2, 2, 15, 15);
    EXPECT_EQ(PixelsOf(theme->ButtonColor(3, T::ipFrame)), Outline(box)) << c.name;
    EXPECT_EQ(Px(c.cross.X, c.cross.Y), C(theme->ButtonColor(3, T::ipText))) << c.name;
    EXPECT_EQ(Px(c.cross.X + 3, c.cross.Y), theme->ButtonColor(3, T::ipFill)) << c.name;
  }
}

TEST_F(OfficeXPThemeTest, StatusBarGripGroups) {
  Canvas(12, 12);
  theme->DrawStatusBar(*dc_, Rect(0, 0, 12, 12), sbGrip);
  // S = 12: groups of shadow, shadow, highlight; line k ends on the corner diagonal.
  const TColor order[3] = {clBtnShadow, clBtnShadow, clBtnHighlight};
  for (Integer k = 0; k < 9; ++k) EXPECT_EQ(Px(12 - k - 1, 11), C(order[k % 3])) << k;
  EXPECT_EQ(Px(5, 10), C(clBtnShadow));  // line 6 runs up to the right from (5, 11)
  Canvas(12, 12);
  theme->DrawStatusBar(*dc_, Rect(0, 0, 12, 12), sbPane);
  EXPECT_EQ(Px(9, 0), theme->StatusPaneColor());
  EXPECT_EQ(Px(10, 0), kBack);
}

TEST_F(OfficeXPThemeTest, MenuItemBackgroundFillsImageColumn) {
  auto line = MenuLine();
  line.GutterWidth = 10;
  line.Highlight = hlHot;
  Canvas(40, 10);
  theme->DrawMenuItemBackground(*dc_, Rect(0, 0, 40, 10), line);
  EXPECT_EQ(Px(0, 5), theme->ToolbarColor());
  EXPECT_EQ(Px(1, 5), theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(38, 5), theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(Px(39, 5), kBack);
  EXPECT_EQ(Px(20, 5), theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFill));
}

// A 60 x 20 menu line (check-mark width 13): the split line at x 46 from
// y 1 to 18, the submenu arrow (51, 7) (51, 13) (54, 10), and for a checked
// line the box (2, 1, 10, 19) in the checked button colours.
TEST_F(OfficeXPThemeTest, MenuItemSplitLineArrowAndCheckBox) {
  using T = TppVexaOfficeXPTheme;
  const struct {
    const char* name;
    bool enabled;
    Byte highlight;
    TColor split;
  } cases[] = {
      {"normal", true, hlNone, theme->MenuSeparatorColor()},
      {"hot", true, hlHot, theme->MenuItemColor(2, T::ipFrame)},
      {"disabled", false, hlNone, theme->MenuItemColor(1, T::ipText)},
      {"disabled, selected", false, hlDisabledSelected, theme->MenuItemColor(3, T::ipText)},
  };
  for (const auto& c : cases) {
    auto line = MenuLine();
    line.ItemFlags |= ifSplit | ifSubmenu;
    line.GutterWidth = 10;
    line.IsEnabled = c.enabled;
    line.Highlight = c.highlight;
    Canvas(60, 20);
    theme->DrawMenuItem(*dc_, Rect(0, 0, 60, 20), line);
    for (Integer y = 1; y < 19; ++y) EXPECT_EQ(Px(46, y), C(c.split)) << c.name << " " << y;
    EXPECT_NE(Px(45, 5), C(c.split)) << c.name;
    const TColor arrow = C(theme->ItemTextColor(line));
    for (auto [x, y] : {std::pair<Integer, Integer>{51, 7}, {51, 13}, {54, 10}, {52, 10}})
      EXPECT_EQ(Px(x, y), arrow) << c.name << " " << x << "," << y;
    EXPECT_NE(Px(55, 10), arrow) << c.name;
    EXPECT_NE(Px(50, 10), arrow) << c.name;
  }
  auto checked = MenuLine();
  checked.GutterWidth = 10;
  checked.IsChecked = true;
  Canvas(60, 20);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 60, 20), checked);
  EXPECT_EQ(PixelsOf(clHighlight), Outline(Rect(2, 1, 10, 19)));
  EXPECT_EQ(Px(5, 10), theme->ButtonColor(2, T::ipFill));
  EXPECT_EQ(Px(0, 10), theme->ToolbarColor());
  EXPECT_EQ(Px(11, 10), theme->ToolbarColor());
  EXPECT_EQ(Px(12, 10), kBack);
  // Checked but disabled: no box.
  checked.IsEnabled = false;
  Canvas(60, 20);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 60, 20), checked);
  EXPECT_TRUE(PixelsOf(clHighlight).empty());
}

TEST_F(OfficeXPThemeTest, FloatingBorderOutlineCorners) {
  constexpr TColor kWindow = 0x00ABCDEF;
  const struct {
    Cardinal flags;
    TColor border;
    bool bottomCornersCut;
  } cases[] = {{vkToolbar | vkPlainToolbar | vkFloating, theme->ToolbarWindowActive(TppVexaOfficeXPTheme::wrBorder), true},
               {vkDockPanel | vkFloating, theme->PanelWindowActive(TppVexaOfficeXPTheme::wrBorder), false}};
  for (const auto& c : cases) {
    Canvas(20, 20);
    dc_->GetBrush()->SetColor(kWindow);
    TppVexaFloatingInfo info;
    info.ViewFlags = c.flags;
    info.BorderSize = TPoint{3, 3};
    info.RedrawPart = rpBorder;
    info.CaptionActive = true;
    theme->DrawFloatingBorder(*dc_, Rect(0, 0, 20, 20), info);
    EXPECT_EQ(Px(0, 0), C(c.border)) << std::hex << c.flags;
    EXPECT_EQ(Px(2, 2), C(c.border));
    EXPECT_EQ(Px(3, 2), kWindow);
    EXPECT_EQ(Px(2, 3), kWindow);
    EXPECT_EQ(Px(17, 16), kWindow);
    EXPECT_EQ(Px(2, 17), c.bottomCornersCut ? C(c.border) : kWindow);
    EXPECT_EQ(Px(17, 17), c.bottomCornersCut ? C(c.border) : kWindow);
    EXPECT_EQ(Px(8, 8), kBack);  // the client area stays untouched
  }
}

// The box of a hot button; inside it only the fill and, when the program
// holds the glyph bitmap, the glyph in the hot text colour.
TEST_F(OfficeXPThemeTest, MDIButtonBoxAndGlyph) {
  using T = TppVexaOfficeXPTheme;
  ASSERT_NE(T::GlyphList(), nullptr);
  auto item = ToolbarItem();
  item.Highlight = hlHot;
  const TColor fill = theme->ButtonColor(4, T::ipFill), text = C(theme->ButtonColor(4, T::ipText));
  for (Integer kind : {mdiClose, mdiMinimize, 2, mdiRestore}) {
    Canvas(16, 16);
    theme->DrawMDIButton(*dc_, Rect(0, 0, 16, 16), item, kind);
    EXPECT_EQ(PixelsOf(theme->ButtonColor(4, T::ipFrame)), Outline(Rect(0, 0, 16, 16))) << kind;
    Integer glyph = 0;
    for (Integer y = 1; y < 15; ++y)
      for (Integer x = 1; x < 15; ++x) {
        glyph += Px(x, y) == text;
        EXPECT_TRUE(Px(x, y) == fill || Px(x, y) == text) << kind << " " << x << "," << y;
      }
    // Kind 2 has no glyph; the others have one when the bitmap is there.
    EXPECT_EQ(glyph > 0, kind != 2 && T::GlyphList()->GetCount() > 0) << kind;
  }
}

TEST_F(OfficeXPThemeTest, PageScrollButtonArrow) {
  Canvas(12, 12);
  theme->DrawPageScrollButton(*dc_, Rect(0, 0, 12, 12), psbUp, false);
  // I = (1,1,11,11), centre (6,6), E = 15, F = 3, G = 1: apex (6,4), base y 7 from 3 to 9.
  const TColor arrow = theme->ButtonColor(0, TppVexaOfficeXPTheme::ipText);
  EXPECT_EQ(Px(0, 0), C(clBtnShadow));
  EXPECT_EQ(Px(6, 4), arrow);
  EXPECT_EQ(Px(3, 7), arrow);
  EXPECT_EQ(Px(9, 7), arrow);
  EXPECT_EQ(Px(6, 3), C(clBtnFace));
  EXPECT_EQ(Px(6, 8), C(clBtnFace));
}

TEST_F(OfficeXPThemeTest, EditFieldRing) {
  const struct {
    const char* name;
    TppVexaItemState item;
  } cases[] = {{"menu", MenuLine()}, {"toolbar", ToolbarItem()}};
  for (const auto& c : cases) {
    Canvas(30, 12);
    TppVexaEditBoxState edit;
    theme->DrawEditFrame(*dc_, Rect(0, 0, 30, 12), c.item, edit);
    const bool toolbar = (c.item.ViewFlags & vkToolbar) != 0;
    EXPECT_EQ(Px(0, 0), kBack) << c.name;
    EXPECT_EQ(Px(1, 1), toolbar ? C(clWindow) : theme->ToolbarColor()) << c.name;
    EXPECT_EQ(Px(28, 10), toolbar ? C(clWindow) : theme->ToolbarColor()) << c.name;
    EXPECT_EQ(Px(2, 2), C(clWindow)) << c.name;
  }
  // Disabled: the frame in the disabled text colour, nothing inside.
  auto item = ToolbarItem();
  item.IsEnabled = false;
  Canvas(30, 12);
  theme->DrawEditFrame(*dc_, Rect(0, 0, 30, 12), item, TppVexaEditBoxState{});
  EXPECT_EQ(Px(1, 1), theme->ButtonColor(1, TppVexaOfficeXPTheme::ipText));
  EXPECT_EQ(Px(5, 5), kBack);
}

// ---- opaque toolbars: which items count as checked --------------------------------------------

// The window-frame colour follows IsChecked, whatever state the item is in;
// unchecked items keep a table frame and get the shadow only where it is clNone.
TEST_F(OfficeXPThemeTest, OpaqueToolbarFrameFollowsTheCheckedFlag) {
  const TColor popupFrame = theme->PopupFrameColor();
  const struct {
    const char* name;
    bool enabled, checked, pressed, popupOpen;
    TColor frame;
  } cases[] = {
      {"checked", true, true, false, false, clWindowFrame},
      {"checked, pressed", true, true, true, false, clWindowFrame},
      {"checked, popup open", true, true, true, true, clWindowFrame},
      {"checked, disabled", false, true, false, false, clWindowFrame},
      {"pressed", true, false, true, false, clHighlight},
      {"popup open", true, false, true, true, popupFrame},
      {"disabled", false, false, false, false, clBtnShadow},
      {"normal", true, false, false, false, clBtnShadow},
  };
  for (const auto& c : cases) {
    auto item = ToolbarItem();
    item.ViewFlags |= vkOpaqueItems;
    item.IsEnabled = c.enabled;
    item.IsChecked = c.checked;
    item.IsPressed = c.pressed;
    item.PopupOpen = c.popupOpen;
    Canvas(6, 6);
    theme->DrawButton(*dc_, Rect(0, 0, 6, 6), item);
    EXPECT_EQ(Px(0, 0), C(c.frame)) << c.name;
    EXPECT_EQ(Px(5, 5), C(c.frame)) << c.name;
  }
}

// ---- images -----------------------------------------------------------------------------------

// A 2 x 2 image at (2, 2): a dark pixel, a light one, a transparent one and
// a middle one, every colour with red != blue.
class OfficeXPImageTest : public OfficeXPThemeTest {
 protected:
  static constexpr TColor kDark = 0x00081020, kLight = 0x00E0E8F0, kMid = 0x002060C0;
  void SetUp() override {
    OfficeXPThemeTest::SetUp();
    list_ = MakeImageList(2, 2, {{kDark, kLight, kClearPixel, kMid}});
  }
  void Draw(const TppVexaItemState& item) {
    Canvas(7, 7);
    theme->DrawImage(*dc_, Rect(2, 2, 4, 4), item, list_.get(), 0);
  }
  // The four image pixels with their top-left at (x, y).
  std::vector<TColor> At(Integer x, Integer y) { return {Px(x, y), Px(x + 1, y), Px(x, y + 1), Px(x + 1, y + 1)}; }
  // image * 178 + colour * 77, shifted right by 8, per channel.
  static TColor Tinted(TColor image, TColor c) {
    Integer out = 0;
    for (int sh = 0; sh < 24; sh += 8) out |= ((((image >> sh) & 0xFF) * 178 + ((c >> sh) & 0xFF) * 77) >> 8) << sh;
    return out;
  }

  std::unique_ptr<TImageList> list_;
};

TEST_F(OfficeXPImageTest, IdleImagesAreTintedTowardsTheWindowColour) {
  SetSysColor(COLOR_WINDOW, RGB(0xFF, 0xF0, 0xE0));
  theme->RefreshColors();
  Draw(ToolbarItem());
  const TColor w = RGB(0xFF, 0xF0, 0xE0);
  EXPECT_EQ(At(2, 2), (std::vector<TColor>{Tinted(kDark, w), Tinted(kLight, w), kBack, Tinted(kMid, w)}));
  EXPECT_EQ(Px(1, 1), kBack);
  EXPECT_EQ(Px(4, 4), kBack);
}

// Plain images (no tint, no shift) wherever the tint does not apply.
TEST_F(OfficeXPImageTest, PlainImagesWhenCheckedPressedOrOnPlainScreens) {
  const std::vector<TColor> plain{kDark, kLight, kBack, kMid};
  struct Case {
    const char* name;
    bool checked, pressed, lowColor, whiteFace;
    Byte highlight;
  } cases[] = {
      {"checked", true, false, false, false, hlNone},
      {"checked, hot", true, false, false, false, hlHot},
      {"pressed", false, true, false, false, hlHot},
      {"low colour", false, false, true, false, hlNone},
      {"white button face", false, false, false, true, hlNone},
  };
  for (const Case& c : cases) {
    ppLowColor = c.lowColor;
    ppWhiteButtonFace = c.whiteFace;
    theme->RefreshColors();
    auto item = ToolbarItem();
    item.IsChecked = c.checked;
    item.IsPressed = c.pressed;
    item.Highlight = c.highlight;
    Draw(item);
    EXPECT_EQ(At(2, 2), plain) << c.name;
    EXPECT_EQ(Px(1, 1), kBack) << c.name;
    EXPECT_EQ(Px(4, 4), kBack) << c.name;
  }
}

// Hot (or pressed with its popup open): the shape in the shadow colour one
// pixel right and down, the plain image one pixel left and up.
TEST_F(OfficeXPImageTest, HotImagesFloatOverTheirShadow) {
  auto hot = ToolbarItem();
  hot.Highlight = hlHot;
  auto open = ToolbarItem();
  open.Highlight = hlHot;
  open.IsPressed = true;
  open.PopupOpen = true;
  for (const auto& item : {hot, open}) {
    Draw(item);
    const TColor s = theme->ImageShadowColor();
    EXPECT_EQ(At(1, 1), (std::vector<TColor>{kDark, kLight, kBack, kMid})) << item.IsPressed;
    EXPECT_EQ(At(3, 3), (std::vector<TColor>{s, s, kBack, s})) << item.IsPressed;
  }
}

// Disabled: only the dark parts (76 r + 150 g + 29 b below 46081), in the
// disabled text colour, in place.
TEST_F(OfficeXPImageTest, DisabledImagesShowTheirDarkPartsInTheDisabledColour) {
  auto item = ToolbarItem();
  item.IsEnabled = false;
  Draw(item);
  const TColor d = theme->ButtonColor(1, TppVexaOfficeXPTheme::ipText);
  EXPECT_EQ(At(2, 2), (std::vector<TColor>{d, kBack, kBack, d}));
  EXPECT_EQ(Px(1, 1), kBack);
}

// The tint stops below a background luminance of 64 (not the Default
// theme's 100): there the contrast filter takes over (very dark pixels turn
// white, the rest keep their colour), lifted by 32 per channel.
TEST_F(OfficeXPImageTest, DarkBackgroundsSwitchToTheContrastFilter) {
  auto item = ToolbarItem();
  item.ViewFlags = vkStatusBar;  // an image on the button face
  SetSysColor(COLOR_BTNFACE, RGB(0x50, 0x50, 0x50));  // luminance 80
  theme->RefreshColors();
  Draw(item);
  const TColor w = C(clWindow);
  EXPECT_EQ(At(2, 2), (std::vector<TColor>{Tinted(kDark, w), Tinted(kLight, w), kBack, Tinted(kMid, w)}));
  SetSysColor(COLOR_BTNFACE, RGB(0x30, 0x30, 0x30));  // luminance 48
  theme->RefreshColors();
  Draw(item);
  EXPECT_EQ(At(2, 2), (std::vector<TColor>{0xFFFFFF, 0xFFFFFF, kBack, RGB(0xE0, 0x80, 0x40)}));
}

// The caption (2, 2, 28, 16) of a window with a 2-pixel border: filled with
// the row's caption colour, a window-coloured line under it, the text in the
// row's caption-text colour; toolbars take the toolbar rows, panels the
// panel rows.
TEST_F(OfficeXPThemeTest, FloatingCaptionColoursByViewAndActivity) {
  using T = TppVexaOfficeXPTheme;
  constexpr TColor kWindow = 0x00ABCDEF;
  // Caption text colours distinct from every caption colour.
  SetSysColor(COLOR_BTNHIGHLIGHT, RGB(0xFF, 0xF8, 0xF0));
  theme->RefreshColors();
  const struct {
    const char* name;
    Cardinal flags;
    bool active;
    TColor caption, text;
  } cases[] = {
      {"toolbar, active", vkToolbar | vkPlainToolbar | vkFloating, true, theme->ToolbarWindowActive(T::wrCaption),
       theme->ToolbarWindowActive(T::wrCaptionText)},
      {"toolbar, inactive", vkToolbar | vkPlainToolbar | vkFloating, false,
       theme->ToolbarWindowInactive(T::wrCaption), theme->ToolbarWindowInactive(T::wrCaptionText)},
      {"panel, active", vkDockPanel | vkFloating, true, theme->PanelWindowActive(T::wrCaption),
       theme->PanelWindowActive(T::wrCaptionText)},
      {"panel, inactive", vkDockPanel | vkFloating, false, theme->PanelWindowInactive(T::wrCaption),
       theme->PanelWindowInactive(T::wrCaptionText)},
  };
  for (const auto& c : cases) {
    Canvas(30, 20);
    dc_->GetBrush()->SetColor(kWindow);
    TppVexaFloatingInfo info;
    info.ViewFlags = c.flags;
    info.BorderSize = TPoint{2, 2};
    info.ClientWidth = 26;
    info.ShowCaption = true;
    info.CaptionActive = c.active;
    info.RedrawPart = rpCaption;
    info.Caption = "WWWW";
    theme->DrawFloatingBorder(*dc_, Rect(0, 0, 30, 20), info);
    // Text pixels: some exactly in the text colour (the rest smoothed).
    Integer text = 0, covered = 0;
    for (Integer y = 2; y < 16; ++y)
      for (Integer x = 2; x < 28; ++x) {
        const TColor p = Px(x, y);
        if (x < 4 || x >= 26) {
          EXPECT_EQ(p, C(c.caption)) << c.name << " " << x << "," << y;
        }
        text += p == C(c.text);
        covered += p != C(c.caption);
      }
    EXPECT_GT(text, 0) << c.name;
    EXPECT_GT(covered, 20) << c.name;
    for (Integer x = 2; x < 28; ++x) EXPECT_EQ(Px(x, 16), kWindow) << c.name << " " << x;
    EXPECT_EQ(Px(1, 16), kBack) << c.name;
    EXPECT_EQ(Px(28, 16), kBack) << c.name;
    EXPECT_EQ(Px(2, 1), kBack) << c.name;  // no border without its redraw bit
  }
}

// ---- floating window close button ----------------------------------------------------------

// Caption 14 high at (2, 2) over a client 26 wide: the button is the square
// (14, 2, 28, 16) with a window-coloured line under it from x 13.
TEST_F(OfficeXPThemeTest, FloatingCloseButtonBoxByState) {
  constexpr TColor kWindow = 0x00ABCDEF;
  using T = TppVexaOfficeXPTheme;
  const TColor activeCap = theme->ToolbarWindowActive(T::wrCaption);
  const TColor activeText = theme->ToolbarWindowActive(T::wrCaptionText);
  const TColor inactiveCap = theme->ToolbarWindowInactive(T::wrCaption);
  const TColor inactiveText = theme->ToolbarWindowInactive(T::wrCaptionText);
  const struct {
    const char* name;
    bool active;
    Cardinal buttonState;
    TColor frame, fill, glyph;
  } cases[] = {
      {"normal", true, 0, activeCap, activeCap, activeText},
      {"hot", true, cbsHot, theme->ButtonColor(4, T::ipFrame), theme->ButtonColor(4, T::ipFill),
       theme->ButtonColor(4, T::ipText)},
      {"pressed", true, cbsPressed, theme->ButtonColor(3, T::ipFrame), theme->ButtonColor(3, T::ipFill),
       theme->ButtonColor(3, T::ipText)},
      {"hot and pressed", true, cbsHot | cbsPressed, theme->ButtonColor(3, T::ipFrame),
       theme->ButtonColor(3, T::ipFill), theme->ButtonColor(3, T::ipText)},
      {"inactive, hot", false, cbsHot, inactiveCap, inactiveCap, inactiveText},
  };
  TCustomImageList* glyphs = TppVexaOfficeXPTheme::GlyphList();
  ASSERT_NE(glyphs, nullptr);
  for (const auto& c : cases) {
    Canvas(30, 20);
    dc_->GetBrush()->SetColor(kWindow);
    TppVexaFloatingInfo info;
    info.ViewFlags = vkToolbar | vkPlainToolbar | vkFloating;
    info.BorderSize = TPoint{2, 2};
    info.ClientWidth = 26;
    info.ShowCaption = true;
    info.CaptionActive = c.active;
    info.CloseButtonState = cbsPresent | c.buttonState;
    info.RedrawPart = 0;  // the button is drawn without a redraw bit
    theme->DrawFloatingBorder(*dc_, Rect(0, 0, 30, 20), info);
    for (auto [x, y] : {std::pair<Integer, Integer>{14, 2}, {27, 2}, {14, 15}, {27, 15}})
      EXPECT_EQ(Px(x, y), C(c.frame)) << c.name << " " << x << "," << y;
    EXPECT_EQ(Px(15, 3), C(c.fill)) << c.name;
    EXPECT_EQ(Px(13, 2), kBack) << c.name;  // the caption left of it is not drawn
    EXPECT_EQ(Px(12, 16), kBack) << c.name;
    for (Integer x = 13; x < 28; ++x) EXPECT_EQ(Px(x, 16), kWindow) << c.name << " " << x;
    EXPECT_EQ(Px(28, 16), kBack) << c.name;
    // Every other pixel of the square is fill or glyph.
    Integer glyphPixels = 0;
    for (Integer y = 3; y < 15; ++y)
      for (Integer x = 15; x < 27; ++x) {
        const TColor p = Px(x, y);
        if (p == C(c.glyph) && p != C(c.fill))
          ++glyphPixels;
        else
          EXPECT_EQ(p, C(c.fill)) << c.name << " " << x << "," << y;
      }
    if (glyphs->GetCount() > 0) {
      EXPECT_GT(glyphPixels, 0) << c.name;
    }
  }
}

// ---- spin buttons -----------------------------------------------------------------------------

// A spin button at (2, 0, 14, 20) on a toolbar: an idle half is framed in the
// window colour with a window line left of it; a pressed half is a pressed
// button on the grown area; each arrow in its half's text colour.
TEST_F(OfficeXPThemeTest, SpinButtonHalves) {
  using T = TppVexaOfficeXPTheme;
  const TColor idleText = theme->ButtonColor(0, T::ipText);
  TppVexaEditButtonInfo spin{ebSpin, 0};
  Canvas(16, 20);
  theme->DrawEditButton(*dc_, Rect(2, 0, 14, 20), ToolbarItem(), spin);
  const std::set<std::pair<Integer, Integer>> frames = [&] {
    auto a = Outline(Rect(2, 0, 14, 10)), b = Outline(Rect(2, 10, 14, 20));
    a.insert(b.begin(), b.end());
    for (Integer y = 0; y < 20; ++y) a.insert({1, y});
    return a;
  }();
  EXPECT_EQ(PixelsOf(clWindow), frames);
  // Up: apex (8, 3), base y 5 from 6 to 10; down: base y 14, apex (8, 16).
  for (auto [x, y] : {std::pair<Integer, Integer>{8, 3}, {6, 5}, {10, 5}, {6, 14}, {10, 14}, {8, 16}})
    EXPECT_EQ(Px(x, y), idleText) << x << "," << y;
  EXPECT_EQ(Px(8, 2), kBack);
  EXPECT_EQ(Px(8, 17), kBack);

  spin.ButtonState = ebsUpperPressed;
  Canvas(16, 20);
  theme->DrawEditButton(*dc_, Rect(2, 0, 14, 20), ToolbarItem(), spin);
  // Upper half (2, -1, 15, 10): pressed frame and fill, arrow x 8, apex y 3.
  EXPECT_EQ(Px(2, 5), C(theme->ButtonColor(3, T::ipFrame)));
  EXPECT_EQ(Px(14, 9), C(theme->ButtonColor(3, T::ipFrame)));
  EXPECT_EQ(Px(4, 5), theme->ButtonColor(3, T::ipFill));
  EXPECT_EQ(Px(8, 3), C(theme->ButtonColor(3, T::ipText)));
  EXPECT_EQ(Px(6, 5), C(theme->ButtonColor(3, T::ipText)));
  EXPECT_EQ(Px(1, 5), kBack);
  EXPECT_EQ(Px(15, 5), kBack);
  // The lower half stays idle.
  EXPECT_EQ(Px(2, 19), C(clWindow));
  EXPECT_EQ(Px(1, 15), C(clWindow));
  EXPECT_EQ(Px(8, 16), idleText);

  // Disabled: the arrows only.
  spin.ButtonState = ebsDisabled;
  Canvas(16, 20);
  auto off = ToolbarItem();
  off.IsEnabled = false;
  theme->DrawEditButton(*dc_, Rect(2, 0, 14, 20), off, spin);
  EXPECT_TRUE(PixelsOf(clWindow).empty());
  EXPECT_EQ(Px(8, 3), theme->ButtonColor(1, T::ipText));
  EXPECT_EQ(Px(8, 16), theme->ButtonColor(1, T::ipText));
}

// ---- dock panels ------------------------------------------------------------------------------

// A 30 x 40 panel with a 2-pixel border. The normal look: an outer ring in
// the button face, an inner ring in the panel colour whose two corner
// pixels (top-left and top-right with a top caption, top-left and
// bottom-left with a left caption) take the button face.
TEST_F(OfficeXPThemeTest, DockPanelRingsAndCornerPixels) {
  constexpr TColor kPanel = 0x00A0B0C8;
  for (bool vertical : {true, false}) {
    Canvas(30, 40);
    TppVexaDockPanelState panel;
    panel.ViewFlags = vkDockPanel;
    panel.Vertical = vertical;
    panel.BorderSize = TPoint{2, 2};
    panel.Color = kPanel;
    theme->DrawDockPanelFrame(*dc_, Rect(0, 0, 30, 40), panel);
    for (auto [x, y] : Outline(Rect(0, 0, 30, 40))) EXPECT_EQ(Px(x, y), C(clBtnFace)) << x << "," << y;
    std::set<std::pair<Integer, Integer>> faceCorners = {{1, 1}, vertical ? std::pair<Integer, Integer>{28, 1}
                                                                          : std::pair<Integer, Integer>{1, 38}};
    for (auto p : Outline(Rect(1, 1, 29, 39)))
      EXPECT_EQ(Px(p.first, p.second), faceCorners.count(p) ? C(clBtnFace) : kPanel)
          << vertical << " " << p.first << "," << p.second;
  }
}

// Low colour: the panel colour outside, a dithered ring whose corner pixels
// take the panel colour, the panel colour inside.
TEST_F(OfficeXPThemeTest, DockPanelLowColourDitheredRing) {
  constexpr TColor kPanel = 0x00A0B0C8;
  ppLowColor = true;
  theme->RefreshColors();
  for (bool vertical : {true, false}) {
    Canvas(30, 40);
    TppVexaDockPanelState panel;
    panel.ViewFlags = vkDockPanel;
    panel.Vertical = vertical;
    panel.BorderSize = TPoint{3, 3};
    panel.Color = kPanel;
    theme->DrawDockPanelFrame(*dc_, Rect(0, 0, 30, 40), panel);
    for (auto [x, y] : Outline(Rect(0, 0, 30, 40))) EXPECT_EQ(Px(x, y), kPanel) << x << "," << y;
    for (auto [x, y] : Outline(Rect(2, 2, 28, 38))) EXPECT_EQ(Px(x, y), kPanel) << x << "," << y;
    EXPECT_EQ(Px(1, 1), kPanel) << vertical;
    EXPECT_EQ(vertical ? Px(28, 1) : Px(1, 38), kPanel) << vertical;
    Integer shadow = 0;
    for (auto [x, y] : Outline(Rect(1, 1, 29, 39))) {
      EXPECT_TRUE(Px(x, y) == kPanel || Px(x, y) == C(clBtnShadow)) << x << "," << y;
      shadow += Px(x, y) == C(clBtnShadow);
    }
    EXPECT_GT(shadow, 40) << vertical;
  }
}

// The caption band inside the border (14 thick), the panel-coloured line
// along its inner edge, and a hot close button at its far end with the 8 x 7
// cross.
TEST_F(OfficeXPThemeTest, DockPanelCaptionBandAndCloseButton) {
  using T = TppVexaOfficeXPTheme;
  constexpr TColor kPanel = 0x00A0B0C8;
  const struct {
    bool vertical;
    TRect box;  // the close button
    TPoint bandPixel, linePixel, crossPixel;
  } cases[] = {
      // Top band (2, 2, 28, 16); button (14, 2, 28, 16); cross at (17, 6).
      {true, Rect(14, 2, 28, 16), {5, 9}, {5, 16}, {17, 6}},
      // Left band (2, 2, 16, 38); button (2, 24, 16, 38); cross at (5, 28).
      {false, Rect(2, 24, 16, 38), {9, 5}, {16, 5}, {5, 28}},
  };
  for (const auto& c : cases) {
    Canvas(30, 40);
    TppVexaDockPanelState panel;
    panel.ViewFlags = vkDockPanel;
    panel.Vertical = c.vertical;
    panel.BorderSize = TPoint{2, 2};
    panel.Color = kPanel;
    panel.CloseButtonState = cbsPresent | cbsHot;
    theme->DrawDockPanelFrame(*dc_, Rect(0, 0, 30, 40), panel);
    EXPECT_EQ(Px(c.bandPixel.X, c.bandPixel.Y), C(clBtnFace)) << c.vertical;
    EXPECT_EQ(Px(c.linePixel.X, c.linePixel.Y), kPanel) << c.vertical;
    for (auto [x, y] : Outline(c.box))
      EXPECT_EQ(Px(x, y), C(theme->ButtonColor(4, T::ipFrame))) << c.vertical << " " << x << "," << y;
    EXPECT_EQ(Px(c.box.Left + 1, c.box.Top + 1), theme->ButtonColor(4, T::ipFill)) << c.vertical;
    // Cross row 0 is 0xC3: two pixels, four gaps, two pixels.
    const Integer x0 = c.crossPixel.X, y0 = c.crossPixel.Y;
    const TColor t = C(theme->ButtonColor(4, T::ipText)), f = theme->ButtonColor(4, T::ipFill);
    EXPECT_EQ((std::vector<TColor>{Px(x0 - 1, y0), Px(x0, y0), Px(x0 + 1, y0), Px(x0 + 2, y0), Px(x0 + 6, y0),
                                   Px(x0 + 7, y0), Px(x0 + 8, y0)}),
              (std::vector<TColor>{f, t, t, f, t, t, f}))
        << c.vertical;
    EXPECT_EQ(Px(x0 + 3, y0 + 3), t) << c.vertical;  // the centre row 0x18
  }
}

TEST_F(OfficeXPThemeTest, RegistersItsName) {
  ppRegisterOfficeXPTheme();
  ppRegisterOfficeXPTheme();
  EXPECT_TRUE(ppIsThemeRegistered("OfficeXP"));
}

}  // namespace
