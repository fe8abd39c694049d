// The "OfficeXP" theme: its colour cache in both screen depths, the item
// states that pick the colours, metrics, and the pixels of the drawing
// operations on an image canvas.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaOfficeXPTheme.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUxThemes.h"

namespace {

constexpr TColor kBack = 0x00123456;
constexpr Integer COLOR_WINDOW = 5, COLOR_HIGHLIGHT = 13, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
                  COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20;

// Per channel (a*w + b*(1000-w) + 500) div 1000: the per-mille blend.
TColor Mille(TColor a, TColor b, Integer w) {
  Integer out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const Integer ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * w + cb * (1000 - w) + 500) / 1000) << shift;
  }
  return out;
}

class OfficeXPThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
    SetSysColor(COLOR_BTNFACE, RGB(236, 233, 216));
    SetSysColor(COLOR_WINDOW, RGB(255, 255, 255));
    SetSysColor(COLOR_BTNSHADOW, RGB(0x80, 0x60, 0x40));
    SetSysColor(COLOR_BTNHIGHLIGHT, RGB(0xF8, 0xF0, 0xE0));
    SetSysColor(COLOR_GRAYTEXT, RGB(0x70, 0x90, 0xA0));
    SetSysColor(COLOR_BTNTEXT, RGB(0x10, 0x20, 0x30));
    SetSysColor(COLOR_HIGHLIGHT, RGB(0x31, 0x6A, 0xC5));
    ppVexaThemesStartup();
    saved_ = {ppLowColor, ppWhiteButtonFace, ppVisualStylesInUse};
    ppLowColor = false;
    ppWhiteButtonFace = false;
    ppVisualStylesInUse = false;
    theme = std::make_unique<TppVexaOfficeXPTheme>("OfficeXP");
  }
  void TearDown() override {
    theme.reset();
    ppLowColor = saved_[0];
    ppWhiteButtonFace = saved_[1];
    ppVisualStylesInUse = saved_[2];
    look_.reset();
  }

  TDC& Canvas(Integer w, Integer h) {
    dc_ = TDC::CreateMemoryDC(w, h);
    dc_->FillRect(Rect(0, 0, w, h), kBack);
    w_ = w;
    h_ = h;
    return *dc_;
  }
  TColor Px(Integer x, Integer y) { return dc_->GetPixels(x, y); }
  static TColor C(TColor c) { return ColorToRGB(c); }
  std::set<std::pair<Integer, Integer>> PixelsOf(TColor c) {
    std::set<std::pair<Integer, Integer>> out;
    for (Integer y = 0; y < h_; ++y)
      for (Integer x = 0; x < w_; ++x)
        if (Px(x, y) == C(c)) out.insert({x, y});
    return out;
  }

  static TppVexaItemState ToolbarItem() {
    TppVexaItemState s;
    s.ViewFlags = vkToolbar | vkPlainToolbar;
    s.ItemFlags = ifToolbarStyle;
    s.IsEnabled = true;
    return s;
  }
  static TppVexaItemState MenuLine() {
    TppVexaItemState s;
    s.ViewFlags = vkPopup | vkPopupMenu;
    s.IsEnabled = true;
    return s;
  }

  std::unique_ptr<TppVexaOfficeXPTheme> theme;
  std::unique_ptr<TDC> dc_;

 private:
  std::unique_ptr<TFixedSystemLook> look_;
  std::vector<bool> saved_;
  Integer w_ = 0, h_ = 0;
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

  TppVexaInsets m;
  const std::pair<Integer, TppVexaInsets> margins[] = {
      {1, {2, 2, 2, 2}}, {2, {1, 1, 3, 3}}, {3, {1, 3, 1, 1}}, {4, {0, 0, 0, 0}}};
  for (const auto& [id, want] : margins) {
    theme->MarginsById(id, m);
    EXPECT_EQ(m, want) << id;
  }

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
  TppVexaToolbarState tb;
  tb.ViewFlags = vkToolbar | vkPlainToolbar;
  tb.AllowDrag = true;
  tb.BorderStyle = 0;
  tb.DragHandleStyle = dhSingle;
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 20, 24), tb);
  // Rect shrinks by 2: the band starts at x 2 + 1 and lines run at y 5, 7 ... < 22 - 3.
  const auto px = PixelsOf(theme->GripColor());
  std::set<std::pair<Integer, Integer>> want;
  for (Integer y = 5; y < 19; y += 2)
    for (Integer x = 3; x < 6; ++x) want.insert({x, y});
  EXPECT_EQ(px, want);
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

TEST_F(OfficeXPThemeTest, MDIButtonWithoutGlyphsDrawsTheBox) {
  ASSERT_NE(TppVexaOfficeXPTheme::GlyphList(), nullptr);
  auto item = ToolbarItem();
  item.Highlight = hlHot;
  Canvas(16, 16);
  theme->DrawMDIButton(*dc_, Rect(0, 0, 16, 16), item, mdiClose);
  EXPECT_EQ(Px(0, 0), theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFrame));
  EXPECT_EQ(PixelsOf(theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFill)).size(), 14u * 14u);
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

TEST_F(OfficeXPThemeTest, RegistersItsName) {
  ppRegisterOfficeXPTheme();
  ppRegisterOfficeXPTheme();
  EXPECT_TRUE(ppIsThemeRegistered("OfficeXP"));
}

}  // namespace
