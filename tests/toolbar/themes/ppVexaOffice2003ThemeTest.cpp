// The "Office2003" theme: scheme detection through the visual-styles
// service, the colour tables, the two gradients and the pixels its drawing
// operations leave on an image canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/themes/ppVexaOffice2003Theme.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaUxThemes.h"
#include "tests/toolbar/themes/FakeVisualStyles.h"

namespace {

using themetest::TFakeVisualStylesScope;

constexpr TColor kBack = 0x00123456;
constexpr Integer COLOR_WINDOW = 5, COLOR_HIGHLIGHT = 13, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
                  COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20;
constexpr const char* kLuna = "C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";

// A colour written 0xRRGGBB.
constexpr TColor Hex(Cardinal rgb) {
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

class Office2003ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
    SetSysColor(COLOR_BTNFACE, RGB(0xD4, 0xD0, 0xC8));
    SetSysColor(COLOR_BTNSHADOW, RGB(0x80, 0x60, 0x40));
    SetSysColor(COLOR_BTNHIGHLIGHT, RGB(0xF8, 0xF0, 0xE0));
    SetSysColor(COLOR_GRAYTEXT, RGB(0x70, 0x90, 0xA0));
    SetSysColor(COLOR_BTNTEXT, RGB(0x10, 0x20, 0x30));
    SetSysColor(COLOR_WINDOW, RGB(0xFF, 0xFE, 0xFC));
    SetSysColor(COLOR_HIGHLIGHT, RGB(0x0A, 0x24, 0x6A));
    ppVexaThemesStartup();
    saved_ = {ppVisualStylesInUse, ppLowColor};
    savedKnee_ = ppGradientKnee;
    ppVisualStylesInUse = false;
    ppLowColor = false;
  }
  void TearDown() override {
    theme.reset();
    styles_.reset();
    ppVisualStylesInUse = saved_[0];
    ppLowColor = saved_[1];
    ppGradientKnee = savedKnee_;
    look_.reset();
  }

  // Installs the fake style engine with the given file and colour names.
  void Style(const std::string& file, const std::string& color) {
    styles_.reset();  // the previous engine is restored before the next one goes in
    styles_ = std::make_unique<TFakeVisualStylesScope>();
    (*styles_)->FileName = file;
    (*styles_)->ColorName = color;
    styles_->Update();
  }
  void Make() { theme = std::make_unique<TppVexaOffice2003Theme>("Office2003"); }

  TDC& Canvas(Integer w, Integer h) {
    dc_ = TDC::CreateMemoryDC(w, h);
    dc_->FillRect(Rect(0, 0, w, h), kBack);
    return *dc_;
  }
  TColor Px(Integer x, Integer y) { return dc_->GetPixels(x, y); }

  static TppVexaItemState ToolbarItem() {
    TppVexaItemState s;
    s.ViewFlags = vkToolbar | vkPlainToolbar;
    s.ItemFlags = ifToolbarStyle | ifAppActive;
    s.IsEnabled = true;
    return s;
  }

  std::unique_ptr<TppVexaOffice2003Theme> theme;
  std::unique_ptr<TDC> dc_;
  std::unique_ptr<TFakeVisualStylesScope> styles_;

 private:
  std::unique_ptr<TFixedSystemLook> look_;
  std::vector<bool> saved_;
  Integer savedKnee_ = 0;
};

// ---- scheme detection -----------------------------------------------------------------------

TEST_F(Office2003ThemeTest, SchemeFollowsStyleFileAndColourNameIgnoringCase) {
  struct Case {
    const char* file;
    const char* color;
    Integer scheme;
  } cases[] = {
      {kLuna, "NormalColor", 0},
      {kLuna, "Metallic", 1},
      {kLuna, "HomeStead", 2},
      {"c:\\windows\\resources\\themes\\luna\\luna.msstyles", "normalcolor", 0},
      {"/usr/share/themes/LUNA.MSSTYLES", "METALLIC", 1},
      {kLuna, "Royale", 3},
      {"C:\\Themes\\Royale.msstyles", "NormalColor", 3},
      {"C:\\Luna.msstyles\\Other.msstyles", "NormalColor", 3},
  };
  for (const Case& c : cases) {
    Style(c.file, c.color);
    EXPECT_EQ(ppOffice2003Scheme(), c.scheme) << c.file << " " << c.color;
  }
}

TEST_F(Office2003ThemeTest, SchemeIsSystemColoursWithoutActiveStyles) {
  EXPECT_EQ(ppOffice2003Scheme(), 3);  // the production service: no style library
  Style(kLuna, "NormalColor");
  (*styles_)->ThemeActive = false;
  styles_->Update();
  EXPECT_EQ(ppOffice2003Scheme(), 3);
  // In use, but the name cannot be read.
  ppVisualStylesInUse = true;
  EXPECT_EQ(ppOffice2003Scheme(), 3);
}

// ---- colour tables ----------------------------------------------------------------------------

TEST_F(Office2003ThemeTest, NamedSchemesReadTheirColumnAndKnee) {
  struct Case {
    const char* color;
    TColor dock, dark, popupFrame, frameA, popupOpen2;
    Integer knee;
  } cases[] = {
      {"NormalColor", Hex(0x9EBEF5), Hex(0x81A9E2), Hex(0x002D96), Hex(0x000080), Hex(0x93B5E7), 8},
      {"Metallic", Hex(0xD7D7E5), Hex(0x9997B5), Hex(0x7C7C94), Hex(0x4B4B6F), Hex(0xBAB9CD), 8},
      {"HomeStead", Hex(0xD9D9A7), Hex(0xB7C691), Hex(0x758D5E), Hex(0x3F5D38), Hex(0xC2CE9F), 25},
  };
  for (const Case& c : cases) {
    Style(kLuna, c.color);
    Make();
    const TppOffice2003Colors& k = theme->Colors();
    SCOPED_TRACE(c.color);
    EXPECT_EQ(k.DockColor, c.dock);
    EXPECT_EQ(k.ToolbarDark, c.dark);
    EXPECT_EQ(k.PopupFrameColor, c.popupFrame);
    EXPECT_EQ(k.ButtonColors[4][1], c.frameA);
    EXPECT_EQ(k.ButtonColors[7][1], c.popupFrame);
    EXPECT_EQ(k.ButtonFills[7][1], c.popupOpen2);
    EXPECT_EQ(k.ButtonFills[6][0], Hex(0xFE914E));  // checked and hot: the pressed fills
    EXPECT_EQ(k.ButtonFills[5][1], Hex(0xFFD091));  // disabled and hot: the hot fills
    EXPECT_EQ(k.ButtonColors[5][0], Hex(0x8D8D8D));
    EXPECT_EQ(k.MenuItemColors[3][0], k.PopupColor);
    EXPECT_EQ(k.StatusPaneColor, ppBlendColors(c.dark, 0, 90));
    EXPECT_EQ(ppGradientKnee, c.knee);
    // The flat theme's operations read the same roles.
    EXPECT_EQ(theme->ButtonColor(4, TppVexaOfficeXPTheme::ipFill), Hex(0xFFF4CC));
    EXPECT_EQ(theme->ViewColor(vkToolbar | vkMenuBar), c.dock);
    EXPECT_EQ(theme->ToolbarColor(), c.dark);  // the ring around edit fields
    EXPECT_EQ(theme->MenuSeparatorColor(), c.popupFrame);  // split line of menu items
    // Floating windows: one set of colours, active or not, toolbar or panel.
    using XP = TppVexaOfficeXPTheme;
    EXPECT_EQ(theme->ToolbarWindowActive(XP::wrBorder), theme->Colors().FloatingBorderColor);
    EXPECT_EQ(theme->PanelWindowInactive(XP::wrCaption), theme->Colors().FloatingCaptionColor);
    EXPECT_EQ(theme->PanelWindowInactive(XP::wrCaptionText), Hex(0xFFFFFF));
    EXPECT_EQ(theme->ToolbarWindowInactive(XP::wrCaptionText), Hex(0xFFFFFF));
  }
}

TEST_F(Office2003ThemeTest, SystemSchemeUsesFormulasResolvedToRgb) {
  Make();
  const TppOffice2003Colors& k = theme->Colors();
  const TColor F = ColorToRGB(clBtnFace), W = ColorToRGB(clWindow), S = ColorToRGB(clBtnShadow);
  EXPECT_EQ(k.DockColor, F);
  EXPECT_EQ(k.ToolbarLight, ppBlendColors(F, W, 23));
  EXPECT_EQ(k.DockPanelColor, k.ToolbarLight);
  EXPECT_EQ(k.ToolbarDark, ppBlendColors(F, W, 96));
  EXPECT_EQ(k.GripDark, ppBlendColors(S, W, 75));
  EXPECT_EQ(k.PopupFrameColor, ppBlendColors(ColorToRGB(clBtnText), S, 20));
  EXPECT_EQ(k.ButtonColors[7][1], k.PopupFrameColor);
  EXPECT_EQ(k.ButtonColors[5][0], ColorToRGB(clGrayText));
  EXPECT_EQ(k.ButtonFills[2][0], ppBlendColors(ColorToRGB(clHighlight), ppBlendColors(F, W, 50), 10));
  EXPECT_EQ(k.ButtonFills[7][0], ppBlendColors(F, W, 16));
  EXPECT_EQ(k.ButtonFills[7][1], ppBlendColors(F, W, 42));
  EXPECT_EQ(k.MenuItemColors[2][0], ppBlendColors(ColorToRGB(clHighlight), W, 30));
  EXPECT_EQ(k.ButtonColors[0][1], clNone);
  EXPECT_EQ(ppGradientKnee, 15);
}

TEST_F(Office2003ThemeTest, LowColourKeepsSystemColoursAndTheKnee) {
  Style(kLuna, "HomeStead");
  Make();
  ASSERT_EQ(ppGradientKnee, 25);
  ppLowColor = true;
  theme->RefreshColors();
  const TppOffice2003Colors& k = theme->Colors();
  EXPECT_EQ(ppGradientKnee, 25);
  EXPECT_EQ(k.ToolbarDark, clBtnFace);
  EXPECT_EQ(k.DockPanelColor, clWindow);
  EXPECT_EQ(k.ButtonColors[3][0], clHighlightText);
  EXPECT_EQ(k.ButtonColors[7][1], clBtnText);
  EXPECT_EQ(k.ButtonFills[6][1], clHighlight);
  EXPECT_EQ(k.MenuItemColors[3][1], clGrayText);
  EXPECT_EQ(k.StatusPaneColor, clBtnShadow);
  // Gradients between equal colours are solid fills.
  TDC& dc = Canvas(10, 10);
  theme->DrawStatusBar(dc, Rect(0, 0, 10, 10), 0);
  for (Integer y = 0; y < 10; ++y) EXPECT_EQ(Px(3, y), ColorToRGB(clBtnFace)) << y;
}

// ---- gradients ---------------------------------------------------------------------------------

TEST_F(Office2003ThemeTest, KneeGradientRowsAndColumns) {
  ppGradientKnee = 8;
  // Black to pure red: only the red channel moves (a swapped byte order
  // would show in blue).
  const Integer expected[10] = {0, 11, 22, 34, 45, 51, 119, 164, 209, 255};
  TDC& dc = Canvas(10, 10);
  ppOffice2003Gradient(dc, Rect(0, 0, 3, 10), 0x000000, 0x0000FF, false);
  for (Integer y = 0; y < 10; ++y) EXPECT_EQ(Px(1, y), RGB(expected[y], 0, 0)) << "row " << y;
  EXPECT_EQ(Px(3, 0), kBack);
  ppOffice2003Gradient(dc, Rect(0, 5, 10, 7), 0x000000, 0x0000FF, true);
  for (Integer x = 0; x < 10; ++x) EXPECT_EQ(Px(x, 6), RGB(expected[x], 0, 0)) << "column " << x;
  EXPECT_EQ(Px(7, 5), RGB(expected[7], 0, 0));
}

TEST_F(Office2003ThemeTest, KneeGradientFallingChannelAndOneLine) {
  ppGradientKnee = 25;
  TDC& dc = Canvas(4, 4);
  // Green falls from 200 to 0 over 4 rows: M = 200 - 200*25/40 = 75,
  // E = 200 + (75-200)*4/2 = -50, S = 150.
  ppOffice2003Gradient(dc, Rect(0, 0, 4, 4), RGB(0, 200, 0), RGB(0, 0, 0), false);
  const Integer g[4] = {200, 200 + 1 * (-250) / 3, 75, 150 + 3 * (-150) / 3};
  for (Integer y = 0; y < 4; ++y) EXPECT_EQ(Px(0, y), RGB(0, g[y], 0)) << y;
  // One line takes the knee colour.
  ppGradientKnee = 8;
  ppOffice2003Gradient(dc, Rect(0, 0, 4, 1), 0x000000, 0xFFFFFF, false);
  EXPECT_EQ(Px(2, 0), RGB(51, 51, 51));
  // An empty rectangle draws nothing, also with equal colours.
  Canvas(4, 4);
  ppOffice2003Gradient(*dc_, Rect(1, 1, 1, 3), 0x0000FF, 0x0000FF, false);
  EXPECT_EQ(Px(1, 1), kBack);
}

TEST_F(Office2003ThemeTest, VerticalGradientFirstRowC1LastRowC2) {
  TDC& dc = Canvas(3, 6);
  ppVerticalGradient(dc, Rect(0, 0, 3, 5), RGB(0, 0, 40), RGB(200, 100, 0));
  for (Integer i = 0; i < 5; ++i)
    EXPECT_EQ(Px(2, i), RGB(i * 200 / 4, i * 100 / 4, 40 - i * 40 / 4)) << i;
  EXPECT_EQ(Px(0, 5), kBack);
  ppVerticalGradient(dc, Rect(0, 5, 3, 6), RGB(10, 20, 30), RGB(200, 100, 0));
  EXPECT_EQ(Px(1, 5), RGB(10, 20, 30));
}

// ---- drawing -----------------------------------------------------------------------------------

TEST_F(Office2003ThemeTest, HotButtonInBlueSchemeIsFramedGradient) {
  Style(kLuna, "NormalColor");
  Make();
  TppVexaItemState hot = ToolbarItem();
  hot.Highlight = hlHot;
  TDC& dc = Canvas(12, 10);
  theme->DrawButton(dc, Rect(0, 0, 12, 10), hot);
  EXPECT_EQ(Px(0, 0), Hex(0x000080));
  EXPECT_EQ(Px(11, 9), Hex(0x000080));
  EXPECT_EQ(Px(5, 1), Hex(0xFFF4CC));
  EXPECT_EQ(Px(5, 8), Hex(0xFFD091));
  // In a popup the same item is one solid fill 1.
  hot.ViewFlags = vkPopup | vkPopupMenu;
  Canvas(12, 10);
  theme->DrawButton(*dc_, Rect(0, 0, 12, 10), hot);
  EXPECT_EQ(Px(5, 8), Hex(0xFFF4CC));
  // A one-row fill takes its first colour.
  hot.ViewFlags = vkToolbar | vkPlainToolbar;
  Canvas(12, 3);
  theme->DrawButton(*dc_, Rect(0, 0, 12, 3), hot);
  EXPECT_EQ(Px(5, 1), Hex(0xFFF4CC));
}

TEST_F(Office2003ThemeTest, OpaqueToolbarItemsTakeOpaqueColours) {
  Style(kLuna, "NormalColor");
  Make();
  TppVexaItemState item = ToolbarItem();
  item.ViewFlags = vkToolbar | vkOpaqueItems;
  item.IsEnabled = false;  // state 1: no frame, no fill of its own
  TDC& dc = Canvas(8, 8);
  theme->DrawButton(dc, Rect(0, 0, 8, 8), item);
  EXPECT_EQ(Px(0, 0), Hex(0x7F9DB9));
  EXPECT_EQ(Px(4, 4), Hex(0xA9C7F0));
  // A checked item keeps no frame (the fill still starts one pixel in).
  item.IsChecked = true;
  Canvas(8, 8);
  theme->DrawButton(*dc_, Rect(0, 0, 8, 8), item);
  EXPECT_EQ(Px(4, 4), Hex(0xA9C7F0));
  EXPECT_EQ(Px(0, 0), kBack);
  EXPECT_EQ(theme->ItemColor(item), Hex(0xA9C7F0));
  // Without the opaque flag the normal state draws nothing.
  item = ToolbarItem();
  Canvas(8, 8);
  theme->DrawButton(*dc_, Rect(0, 0, 8, 8), item);
  EXPECT_EQ(Px(4, 4), kBack);
  EXPECT_EQ(Px(0, 0), kBack);
}

TEST_F(Office2003ThemeTest, ToolbarBackgroundGradientDirection) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2);
  // A wide toolbar (no dock area): rows from light to dark.
  TDC& dc = Canvas(20, 8);
  theme->DrawBackground(dc, TRect{}, Rect(0, 0, 20, 8), Rect(0, 0, 20, 8), clRed, false, vkToolbar | vkPlainToolbar);
  EXPECT_EQ(Px(3, 0), light);
  EXPECT_EQ(Px(15, 0), light);
  EXPECT_EQ(Px(3, 7), dark);
  // A tall one: columns.
  Canvas(8, 20);
  theme->DrawBackground(*dc_, TRect{}, Rect(0, 0, 8, 20), Rect(0, 0, 8, 20), clRed, false,
                        vkToolbar | vkPlainToolbar);
  EXPECT_EQ(Px(0, 15), light);
  EXPECT_EQ(Px(7, 3), dark);
  // Opaque items: the given colour.
  Canvas(8, 20);
  theme->DrawBackground(*dc_, TRect{}, Rect(0, 0, 8, 20), Rect(0, 0, 8, 20), 0x00112233, false,
                        vkToolbar | vkPlainToolbar | vkOpaqueItems);
  EXPECT_EQ(Px(7, 3), 0x00112233);
}

TEST_F(Office2003ThemeTest, StatusBarKneeLineAndGripDots) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2);
  TDC& dc = Canvas(12, 12);
  theme->DrawStatusBar(dc, Rect(0, 0, 12, 1), 0);
  Integer knee[3];
  for (int k = 0; k < 3; ++k) {
    const Integer a = (light >> (8 * k)) & 0xFF, b = (dark >> (8 * k)) & 0xFF;
    knee[k] = a + (b - a) * 8 / 40;
  }
  EXPECT_EQ(Px(4, 0), RGB(knee[0], knee[1], knee[2]));
  // Size grip in a 12 x 12 rectangle: X = Y = 11.
  Canvas(12, 12);
  theme->DrawStatusBar(*dc_, Rect(0, 0, 12, 12), 3);
  const TColor grip = Hex(0x274176), white = Hex(0xFFFFFF);
  for (auto [x, y] : std::vector<std::pair<Integer, Integer>>{{11, 11}, {11, 7}, {11, 3}, {7, 11}, {7, 7}, {3, 11}}) {
    EXPECT_EQ(Px(x - 3, y - 3), grip) << x << "," << y;
    EXPECT_EQ(Px(x - 2, y - 2), grip) << x << "," << y;  // the dark square covers the light one here
    EXPECT_EQ(Px(x - 1, y - 1), white) << x << "," << y;
    EXPECT_EQ(Px(x - 1, y - 2), white) << x << "," << y;
  }
  EXPECT_EQ(Px(3, 3), kBack);
}

TEST_F(Office2003ThemeTest, ToolbarSeparatorIsCentredSixTenths) {
  Style(kLuna, "NormalColor");
  Make();
  TppVexaItemState item = ToolbarItem();
  // Horizontal, width 20: W = 21, L = 13 (12.6), x0 = 4, x1 = 17.
  TDC& dc = Canvas(20, 6);
  theme->DrawSeparator(dc, Rect(0, 0, 20, 6), item, true, false);
  const TColor darkLine = Hex(0x6A8CCB), lightLine = Hex(0xF1F9FF);
  EXPECT_EQ(Px(3, 3), kBack);
  EXPECT_EQ(Px(4, 3), darkLine);
  EXPECT_EQ(Px(16, 3), darkLine);
  EXPECT_EQ(Px(17, 3), kBack);
  EXPECT_EQ(Px(4, 4), kBack);
  EXPECT_EQ(Px(5, 4), lightLine);
  EXPECT_EQ(Px(17, 4), lightLine);
  // Disabled (a blank separator): nothing in a toolbar.
  item.IsEnabled = false;
  Canvas(20, 6);
  theme->DrawSeparator(*dc_, Rect(0, 0, 20, 6), item, true, false);
  EXPECT_EQ(Px(4, 3), kBack);
}

TEST_F(Office2003ThemeTest, DockedHorizontalToolbarShadedBorder) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2), shadow = Hex(0x3B619C), corner = Hex(0xBDD5FA);
  TppVexaToolbarState tb;
  tb.ViewFlags = vkToolbar | vkPlainToolbar;
  tb.BorderStyle = 1;
  TDC& dc = Canvas(30, 12);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 30, 12), tb);
  // The shrunk rectangle is (1, 1, 29, 11).
  struct Probe {
    Integer x, y;
    TColor c;
  } probes[] = {
      {0, 0, kBack},    {2, 1, corner},  {1, 2, corner},   {28, 1, corner},  {29, 2, corner},
      {28, 10, shadow}, {10, 1, light},  {3, 1, light},    {10, 10, dark},   {2, 10, dark},
      {10, 11, shadow}, {3, 11, shadow}, {28, 11, kBack},  {2, 11, kBack},   {27, 9, kBack},
      {1, 9, dark},     {28, 9, dark},   {29, 9, shadow},  {1, 10, kBack},   {15, 5, kBack},
  };
  for (const Probe& p : probes) EXPECT_EQ(Px(p.x, p.y), p.c) << p.x << "," << p.y;
  // Vertical: the shrunk rectangle is (1, 1, 11, 29).
  tb.Vertical = true;
  Canvas(12, 30);
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 12, 30), tb);
  const Probe vertical[] = {
      {0, 0, kBack},   {2, 1, corner},  {1, 2, corner},  {2, 28, dark},  {1, 27, corner}, {10, 28, shadow},
      {1, 10, light},  {10, 10, dark},  {11, 10, shadow}, {9, 1, dark},  {3, 28, light},  {9, 28, dark},
      {3, 29, dark},   {9, 29, shadow}, {10, 29, kBack}, {11, 2, kBack}, {5, 15, kBack},
  };
  for (const Probe& p : vertical) EXPECT_EQ(Px(p.x, p.y), p.c) << "vertical " << p.x << "," << p.y;
}

TEST_F(Office2003ThemeTest, MenuSeparatorGradientColumnAndLine) {
  Style(kLuna, "NormalColor");
  Make();
  TppVexaItemState item;
  item.ViewFlags = vkPopup | vkPopupMenu;
  item.IsEnabled = true;
  item.GutterWidth = 20;
  TDC& dc = Canvas(60, 7);
  theme->DrawSeparator(dc, Rect(0, 0, 60, 7), item, true, false);
  EXPECT_EQ(Px(0, 0), Hex(0xDDECFE));
  EXPECT_EQ(Px(21, 6), Hex(0x81A9E2));
  EXPECT_EQ(Px(22, 0), kBack);
  EXPECT_EQ(Px(28, 3), kBack);
  EXPECT_EQ(Px(29, 3), Hex(0x6A8CCB));
  EXPECT_EQ(Px(59, 3), Hex(0x6A8CCB));
  EXPECT_EQ(Px(40, 4), kBack);  // no light line in menus
  // A blank separator keeps the column but draws no line.
  item.IsEnabled = false;
  Canvas(60, 7);
  theme->DrawSeparator(*dc_, Rect(0, 0, 60, 7), item, true, false);
  EXPECT_EQ(Px(0, 0), Hex(0xDDECFE));
  EXPECT_EQ(Px(40, 3), kBack);
}

TEST_F(Office2003ThemeTest, PopupBorderOpensInPopupColour) {
  Style(kLuna, "NormalColor");
  Make();
  TppVexaPopupState popup;
  popup.ViewFlags = vkPopup | vkPopupMenu;
  popup.ParentRect = Rect(5, -10, 15, 1);  // the opener sits above the inside's top
  TDC& dc = Canvas(30, 20);
  theme->DrawPopupBorder(dc, Rect(0, 0, 30, 20), popup);
  EXPECT_EQ(Px(5, 0), Hex(0x002D96));
  EXPECT_EQ(Px(6, 0), Hex(0xF6F6F6));
  EXPECT_EQ(Px(13, 0), Hex(0xF6F6F6));
  EXPECT_EQ(Px(20, 0), Hex(0x002D96));
  EXPECT_EQ(Px(10, 10), Hex(0xF6F6F6));
}

TEST_F(Office2003ThemeTest, IdleAndPushedPageScrollButtons) {
  Style(kLuna, "NormalColor");
  Make();
  TDC& dc = Canvas(12, 12);
  theme->DrawPageScrollButton(dc, Rect(0, 0, 12, 12), 0, false);
  EXPECT_EQ(Px(0, 0), Hex(0x7F9DB9));
  EXPECT_EQ(Px(5, 5), Hex(0xA9C7F0));
  Canvas(12, 12);
  theme->DrawPageScrollButton(*dc_, Rect(0, 0, 12, 12), 0, true);
  EXPECT_EQ(Px(0, 0), Hex(0x000080));
  EXPECT_EQ(Px(5, 5), Hex(0xFFF4CC));
}

TEST_F(Office2003ThemeTest, CheckBoxFrameControlColours) {
  Style(kLuna, "NormalColor");
  Make();
  struct Case {
    Cardinal state;
    TColor frame, inside;  // inside kBack: nothing filled
    bool dithered;
  } cases[] = {
      {0, Hex(0x7F9DB9), kBack, false},
      {fcsHot, Hex(0x000080), Hex(0xFFF4CC), false},
      {fcsPushed, Hex(0x000080), Hex(0xFE914E), false},
      {fcsDisabled, ColorToRGB(clBtnShadow), kBack, true},
      {fcsDisabled | fcsHot, ColorToRGB(clBtnShadow), kBack, true},
  };
  for (const Case& c : cases) {
    TDC& dc = Canvas(13, 13);
    theme->DrawFrameControl(dc, Rect(0, 0, 13, 13), fcCheckBox, c.state, 0);
    SCOPED_TRACE(c.state);
    EXPECT_EQ(Px(1, 1), c.frame);
    if (c.dithered) {
      EXPECT_NE(Px(2, 2), Px(3, 2));
      for (TColor p : {Px(2, 2), Px(3, 2)})
        EXPECT_TRUE(p == ColorToRGB(clWindow) || p == ColorToRGB(clBtnFace)) << p;
    } else {
      EXPECT_EQ(Px(2, 2), c.inside);
    }
  }
}

TEST_F(Office2003ThemeTest, DockPanelFrameNormalLook) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2);
  TppVexaDockPanelState panel;
  panel.ViewFlags = vkDockPanel;
  panel.BorderSize = TPoint{2, 2};
  panel.Color = 0x00204060;
  TDC& dc = Canvas(40, 60);
  theme->DrawDockPanelFrame(dc, Rect(0, 0, 40, 60), panel);
  EXPECT_EQ(Px(0, 0), dark);
  EXPECT_EQ(Px(20, 59), dark);
  EXPECT_EQ(Px(1, 1), dark);   // corner of the inner frame
  EXPECT_EQ(Px(1, 58), dark);
  EXPECT_EQ(Px(2, 1), 0x00204060);
  // The caption band at the left: rows from light to dark.
  EXPECT_EQ(Px(3, 2), light);
  EXPECT_EQ(Px(3, 57), dark);
}

TEST_F(Office2003ThemeTest, DragHandleStripAndGripDots) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2), grip = Hex(0x274176), white = Hex(0xFFFFFF);
  TppVexaToolbarState tb;
  tb.ViewFlags = vkToolbar | vkPlainToolbar;
  tb.AllowDrag = true;
  tb.DragHandleStyle = dhSingle;  // 6 pixels, band offset 1
  TDC& dc = Canvas(40, 20);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 40, 20), tb);
  // Inside (2, 2, 38, 18): strip (1, 1, 8, 18) with the gradient down the rows,
  // band from x = 3; dots at y = 5 and 9 (13 is not below 18 - 3 - 2).
  EXPECT_EQ(Px(1, 1), light);
  EXPECT_EQ(Px(7, 17), dark);
  EXPECT_EQ(Px(8, 10), kBack);
  EXPECT_EQ(Px(3, 5), grip);
  EXPECT_EQ(Px(4, 6), grip);
  EXPECT_EQ(Px(5, 7), white);
  EXPECT_EQ(Px(5, 6), white);
  EXPECT_EQ(Px(3, 9), grip);
  EXPECT_NE(Px(3, 13), grip);
  // On a menu bar: no strip, the dots one pixel right and down.
  tb.ViewFlags = vkToolbar | vkMenuBar;
  Canvas(40, 20);
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 40, 20), tb);
  EXPECT_EQ(Px(1, 1), kBack);
  EXPECT_EQ(Px(3, 5), kBack);
  EXPECT_EQ(Px(4, 6), grip);
  EXPECT_EQ(Px(6, 8), white);
  EXPECT_EQ(Px(4, 10), grip);
}

}  // namespace
