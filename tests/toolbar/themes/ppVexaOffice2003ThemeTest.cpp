// The "Office2003" theme: scheme detection through the visual-styles
// service, the colour tables, the two gradients and the pixels its drawing
// operations leave on an image canvas.
#include <gtest/gtest.h>

#include <memory>
#include <set>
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
#include "tests/toolbar/themes/ThemeTestSupport.h"

namespace {

using themetest::DraggableToolbar;
using themetest::kBack;
using themetest::TFakeVisualStylesScope;

constexpr const char* kLuna = "C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";

// A colour written 0xRRGGBB.
constexpr TColor Hex(Cardinal rgb) {
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

class Office2003ThemeTest : public themetest::ThemeCanvasTest {
 protected:
  void SetUp() override {
    ThemeCanvasTest::SetUp();
    savedKnee_ = ppGradientKnee;
  }
  void TearDown() override {
    theme.reset();
    styles_.reset();
    ppGradientKnee = savedKnee_;
    ThemeCanvasTest::TearDown();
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

  std::unique_ptr<TppVexaOffice2003Theme> theme;
  std::unique_ptr<TFakeVisualStylesScope> styles_;

 private:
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

// ---- views, docks and popups --------------------------------------------------------------------

TEST_F(Office2003ThemeTest, ViewColoursAndBooleanMetrics) {
  Style(kLuna, "NormalColor");
  Make();
  struct Case {
    Cardinal flags;
    TColor color;
  } cases[] = {
      {vkToolbar | vkMenuBar, Hex(0x9EBEF5)},
      {vkToolbar | vkPlainToolbar, Hex(0xDDECFE)},
      {vkToolbar, Hex(0xDDECFE)},
      {vkPopup | vkListPopup, clWindow},
      {vkPopup | vkPopupMenu, Hex(0xF6F6F6)},
      {vkPopup | vkToolBoxPopup, Hex(0xF6F6F6)},
      {vkDockPanel, Hex(0xDDECFE)},
      {vkStatusBar, Hex(0x9EBEF5)},
      {0, Hex(0x9EBEF5)},
  };
  for (const Case& c : cases) EXPECT_EQ(theme->ViewColor(c.flags), c.color) << std::hex << c.flags;
  for (Integer i = 0; i <= 8; ++i)
    EXPECT_EQ(theme->BooleanMetric(i), i == 1 || i == 3 || i == 5 || i == 7) << i;
}

TEST_F(Office2003ThemeTest, DockFillsOnlyItsDockRectangle) {
  Style(kLuna, "Metallic");
  Make();
  TDC& dc = Canvas(20, 12);
  theme->DrawDock(dc, Rect(0, 0, 20, 12), Rect(2, 3, 15, 9), 1);
  EXPECT_EQ(PixelsOf(Hex(0xD7D7E5)).size(), 13u * 6u);
  EXPECT_EQ(Px(2, 3), Hex(0xD7D7E5));
  EXPECT_EQ(Px(14, 8), Hex(0xD7D7E5));
  EXPECT_EQ(Px(15, 8), kBack);
  EXPECT_EQ(Px(1, 3), kBack);
}

// Docked, the band's direction follows the clipped rectangle; undocked, the
// view's update rectangle. Views other than toolbars take the given colour.
TEST_F(Office2003ThemeTest, BackgroundDirectionAndNonToolbarViews) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2), given = 0x00112233;
  const TRect update = Rect(0, 0, 40, 30), clip = Rect(0, 0, 8, 30), dock = Rect(0, 0, 100, 30);
  struct Case {
    const char* name;
    TRect dockArea;
    Cardinal flags;
    bool transparent;
    TColor topRight, bottomLeft;  // pixels (7, 0) and (0, 29)
  } cases[] = {
      {"undocked: update rect is wide, rows", TRect{}, vkToolbar | vkPlainToolbar, false, light, dark},
      {"docked: the clipped band is tall, columns", dock, vkToolbar | vkPlainToolbar, false, dark, light},
      {"0x1004 view, docked", dock, vkToolbar | vkToolBoxPopup, false, dark, light},
      {"dock panel", dock, vkDockPanel, false, given, given},
      {"menu bar", dock, vkToolbar | vkMenuBar, false, given, given},
      {"transparent", dock, vkToolbar | vkPlainToolbar, true, kBack, kBack},
  };
  for (const Case& c : cases) {
    TDC& dc = Canvas(40, 30);
    theme->DrawBackground(dc, c.dockArea, update, clip, given, c.transparent, c.flags);
    EXPECT_EQ(Px(7, 0), c.topRight) << c.name;
    EXPECT_EQ(Px(0, 29), c.bottomLeft) << c.name;
    EXPECT_EQ(Px(8, 5), kBack) << c.name;  // outside the clip
  }
}

TEST_F(Office2003ThemeTest, PopupBorderFrameAndOpeningsOnEachSide) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor frame = Hex(0x002D96), inside = Hex(0xF6F6F6);
  struct Case {
    const char* name;
    TRect parent;
    std::vector<std::pair<Integer, Integer>> open;  // frame pixels that take the popup colour
  } cases[] = {
      {"no opener", TRect{}, {}},
      {"opener at the left", Rect(-20, 5, 1, 12), {{0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}}},
      {"opener below", Rect(5, 19, 10, 30), {{6, 19}, {7, 19}, {8, 19}}},
  };
  for (const Case& c : cases) {
    TppVexaPopupState popup;
    popup.ViewFlags = vkPopup | vkPopupMenu;
    popup.ParentRect = c.parent;
    Canvas(30, 20);
    theme->DrawPopupBorder(*dc_, Rect(0, 0, 30, 20), popup);
    std::set<std::pair<Integer, Integer>> expectFrame = Outline(Rect(0, 0, 30, 20));
    for (const auto& p : c.open) expectFrame.erase(p);
    EXPECT_EQ(PixelsOf(frame), expectFrame) << c.name;
    EXPECT_EQ(PixelsOf(inside).size(), 28u * 18u + c.open.size()) << c.name;
  }
}

// Low colour, a very light or a very dark button face: the four edges
// (corners left out) are dithered from the toolbar light colour and the
// disabled text, the inside is filled with the toolbar light colour.
TEST_F(Office2003ThemeTest, ToolbarBorderDitheredOnPlainScreens) {
  struct Case {
    const char* name;
    bool lowColor;
    TColor face;
  } cases[] = {
      {"low colour", true, RGB(0xD4, 0xD0, 0xC8)},
      {"white face", false, RGB(0xFF, 0xFF, 0xFF)},
      {"dark face", false, RGB(0x30, 0x28, 0x20)},
  };
  for (const Case& c : cases) {
    SetSysColor(themetest::COLOR_BTNFACE, c.face);
    ppLowColor = c.lowColor;
    Make();
    const TColor light = C(theme->Colors().ToolbarLight), text = C(theme->Colors().ButtonColors[1][0]);
    ASSERT_NE(light, text) << c.name;
    TppVexaToolbarState tb;
    tb.ViewFlags = vkToolbar | vkPlainToolbar;
    tb.BorderStyle = 1;
    TDC& dc = Canvas(30, 12);
    theme->DrawToolbarBorder(dc, Rect(0, 0, 30, 12), tb);
    SCOPED_TRACE(c.name);
    for (auto [x, y] : std::vector<std::pair<Integer, Integer>>{{0, 0}, {29, 0}, {0, 11}, {29, 11}})
      EXPECT_EQ(Px(x, y), kBack) << x << "," << y;
    for (auto [x, y] : std::vector<std::pair<Integer, Integer>>{{1, 0}, {28, 11}, {0, 1}, {29, 10}}) {
      EXPECT_TRUE(Px(x, y) == light || Px(x, y) == text) << x << "," << y;
      EXPECT_NE(Px(x, y), Px(x + (y == 0 || y == 11 ? 1 : 0), y + (x == 0 || x == 29 ? 1 : 0)));
    }
    EXPECT_EQ(PixelsOf(light).size() + PixelsOf(text).size(), 30u * 12u - 4u);
    EXPECT_EQ(Px(15, 6), light);
  }
}

// The close button: its state's frame and first fill, the cross in its text.
TEST_F(Office2003ThemeTest, ToolbarCloseButtonStates) {
  Style(kLuna, "NormalColor");
  Make();
  struct Case {
    Cardinal state;
    TColor fill;
  } cases[] = {{cbsPresent | cbsHot, Hex(0xFFF4CC)}, {cbsPresent | cbsPressed | cbsHot, Hex(0xFE914E)}};
  for (const Case& c : cases) {
    TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhSingle, 0, c.state);
    TDC& dc = Canvas(60, 30);
    theme->DrawToolbarBorder(dc, Rect(0, 0, 60, 30), tb);
    // Inside (2, 2, 58, 28); the handle is 14 wide, the box (2, 2, 15, 15).
    EXPECT_EQ(Px(2, 2), Hex(0x000080)) << c.state;
    EXPECT_EQ(Px(14, 14), Hex(0x000080)) << c.state;
    EXPECT_EQ(Px(3, 3), c.fill) << c.state;
    EXPECT_NE(Px(15, 15), Hex(0x000080)) << c.state;
    size_t cross = 0;
    for (Integer y = 3; y < 14; ++y)
      for (Integer x = 3; x < 14; ++x) cross += Px(x, y) == Hex(0x000000);
    EXPECT_EQ(cross, 26u) << c.state;  // the 8 x 7 cross: rows of 4, 4, 4, 2, 4, 4, 4 pixels
  }
}

// Without a handle the strip still carries the close button and gets the
// gradient (the toolbar paints nothing else there).
TEST_F(Office2003ThemeTest, StripUnderCloseButtonWithoutHandle) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2);
  TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhNone, 0);
  tb.CloseButtonState = cbsPresent;  // state 0: no frame, no fill
  TDC& dc = Canvas(60, 30);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 60, 30), tb);
  // Inside (2, 2, 58, 28): the strip grown by 1 is (1, 1, 16, 28), rows from light to dark.
  EXPECT_EQ(Px(1, 1), light);
  EXPECT_EQ(Px(15, 1), light);
  EXPECT_EQ(Px(15, 27), dark);
  EXPECT_EQ(Px(8, 20), Px(1, 20));
  EXPECT_EQ(Px(16, 10), kBack);
  // Vertical: the strip along the top, columns from light to dark.
  tb.Vertical = true;
  Canvas(30, 60);
  theme->DrawToolbarBorder(*dc_, Rect(0, 0, 30, 60), tb);
  EXPECT_EQ(Px(1, 1), light);
  EXPECT_EQ(Px(27, 15), dark);
  EXPECT_EQ(Px(10, 16), kBack);
}

// ---- menu lines -------------------------------------------------------------------------------

TEST_F(Office2003ThemeTest, MenuLineGradientColumnFrameAndSplitLine) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor light = Hex(0xDDECFE), dark = Hex(0x81A9E2);
  const Integer splitX = 80 - GetSystemMetrics(SM_CXMENUCHECK) - 1;
  TppVexaItemState item = MenuLine();
  item.GutterWidth = 20;
  item.ItemFlags |= ifSplit;
  TDC& dc = Canvas(80, 10);
  theme->DrawMenuItem(dc, Rect(0, 0, 80, 10), item);
  // The image column runs from light (left) to dark (right) across the columns.
  EXPECT_EQ(Px(0, 0), light);
  EXPECT_EQ(Px(0, 9), light);
  EXPECT_EQ(Px(21, 4), dark);
  EXPECT_NE(Px(10, 4), light);
  EXPECT_NE(Px(10, 4), dark);
  EXPECT_EQ(Px(10, 0), Px(10, 9));
  EXPECT_EQ(Px(22, 4), kBack);
  // The split line: the popup frame colour, from Top + 1 to Bottom - 1.
  EXPECT_EQ(Px(splitX, 1), Hex(0x002D96));
  EXPECT_EQ(Px(splitX, 8), Hex(0x002D96));
  EXPECT_EQ(Px(splitX, 0), kBack);
  EXPECT_EQ(Px(splitX, 9), kBack);
  // Hot: the frame covers the line from left + 1, the column shows at x = 0.
  item.Highlight = hlHot;
  Canvas(80, 10);
  theme->DrawMenuItem(*dc_, Rect(0, 0, 80, 10), item);
  EXPECT_EQ(Px(0, 4), light);
  EXPECT_EQ(Px(1, 4), Hex(0x000080));
  EXPECT_EQ(Px(78, 4), Hex(0x000080));
  EXPECT_EQ(Px(79, 4), kBack);
  EXPECT_EQ(Px(10, 4), Hex(0xFFEEC2));
  EXPECT_EQ(Px(splitX, 4), Hex(0x000080));
}

// An edit line in a menu sits in a ring of the toolbar dark colour.
TEST_F(Office2003ThemeTest, MenuEditFieldRingInToolbarDark) {
  Style(kLuna, "HomeStead");
  Make();
  const TColor dark = Hex(0xB7C691);
  TDC& dc = Canvas(40, 12);
  theme->DrawEditFrame(dc, Rect(0, 0, 40, 12), MenuLine(), TppVexaEditBoxState{});
  EXPECT_EQ(PixelsOf(dark), Outline(Rect(1, 1, 39, 11)));
  EXPECT_EQ(Px(20, 5), C(clWindow));
  EXPECT_EQ(Px(0, 0), kBack);
}

// ---- frame controls and dock panels (the flat theme's code with this theme's colours) ----------

TEST_F(Office2003ThemeTest, DisabledRadioButtonIsDitheredIdleOneFramedInOpaqueFrame) {
  Style(kLuna, "NormalColor");
  Make();
  const TColor w = C(clWindow), f = C(clBtnFace);
  TDC& dc = Canvas(13, 13);
  theme->DrawFrameControl(dc, Rect(0, 0, 13, 13), fcRadioButton, fcsDisabled, 0);
  EXPECT_EQ(Px(6, 1), C(clBtnShadow));
  EXPECT_NE(Px(6, 6), Px(7, 6));
  for (TColor p : {Px(6, 6), Px(7, 6)}) EXPECT_TRUE(p == w || p == f) << p;
  Canvas(13, 13);
  theme->DrawFrameControl(*dc_, Rect(0, 0, 13, 13), fcRadioButton, fcsChecked, 0);
  EXPECT_EQ(Px(6, 1), Hex(0x7F9DB9));
  EXPECT_EQ(Px(6, 6), Hex(0x000000));  // the dot in state 0 text
  EXPECT_EQ(Px(6, 3), kBack);          // no fill between frame and dot
}

TEST_F(Office2003ThemeTest, DockPanelPlainLookInLowColour) {
  Style(kLuna, "NormalColor");
  Make();
  ppLowColor = true;
  theme->RefreshColors();
  TppVexaDockPanelState panel;
  panel.ViewFlags = vkDockPanel;
  panel.Vertical = true;
  panel.BorderSize = TPoint{2, 2};
  panel.Color = 0x00204060;
  TDC& dc = Canvas(40, 60);
  theme->DrawDockPanelFrame(dc, Rect(0, 0, 40, 60), panel);
  EXPECT_EQ(Px(0, 0), 0x00204060);
  EXPECT_EQ(Px(1, 1), 0x00204060);
  // The caption band along the top: button face, no gradient.
  EXPECT_EQ(Px(3, 2), C(clBtnFace));
  EXPECT_EQ(Px(36, 2 + GetSystemMetrics(SM_CYSMCAPTION) - 2), C(clBtnFace));
}

// ---- images -------------------------------------------------------------------------------------

// A 2 x 2 image at (2, 2): a dark pixel, a light one, a transparent one and
// a middle one. The background's luminance (a grey g has luminance g) picks
// the effect, with the limit at 80.
class Office2003ImageTest : public Office2003ThemeTest {
 protected:
  static constexpr TColor kDark = 0x00081020, kLight = 0x00E0E8F0, kMid = 0x002060C0;
  void SetUp() override {
    Office2003ThemeTest::SetUp();
    list_ = themetest::MakeImageList(2, 2, {{kDark, kLight, themetest::kClearPixel, kMid}});
  }
  // The system scheme's toolbar light colour is grey g when face and window are.
  void Background(Integer g) {
    styles_.reset();
    ppVisualStylesInUse = false;
    SetSysColor(themetest::COLOR_BTNFACE, RGB(g, g, g));
    SetSysColor(themetest::COLOR_WINDOW, RGB(g, g, g));
    Make();
  }
  std::vector<TColor> Image() { return {Px(2, 2), Px(3, 2), Px(2, 3), Px(3, 3)}; }
  std::vector<TColor> Draw(const TppVexaItemState& item) {
    Canvas(7, 7);
    theme->DrawImage(*dc_, Rect(2, 2, 4, 4), item, list_.get(), 0);
    EXPECT_EQ(Px(1, 1), kBack);
    EXPECT_EQ(Px(4, 4), kBack);
    return Image();
  }
  template <class F>
  std::vector<TColor> Expected(F effect) {
    Canvas(7, 7);
    effect(*dc_, Rect(2, 2, 4, 4));
    return Image();
  }

  std::unique_ptr<TImageList> list_;
};

TEST_F(Office2003ImageTest, EnabledImagesPlainOnLightBackgroundsContrastOnDark) {
  const std::vector<TColor> plain{kDark, kLight, kBack, kMid};
  for (Integer g : {80, 200}) {
    Background(g);
    EXPECT_EQ(Draw(ToolbarItem()), plain) << g;
  }
  // Hot on the light hot fill: the plain image in place, no silhouette.
  Style(kLuna, "NormalColor");
  Make();
  TppVexaItemState hot = ToolbarItem();
  hot.Highlight = hlHot;
  EXPECT_EQ(Draw(hot), plain);
  Background(79);
  const auto contrast = Expected([&](TDC& dc, const TRect& r) { ppDrawImageContrast(dc, r, list_.get(), true, 0); });
  ASSERT_NE(contrast, plain);
  EXPECT_EQ(Draw(ToolbarItem()), contrast);
}

TEST_F(Office2003ImageTest, DisabledImagesShadowOnLightThresholdInSeparatorColourOnDark) {
  TppVexaItemState item = ToolbarItem();
  item.IsEnabled = false;
  Background(80);
  const auto shadow = Expected([&](TDC& dc, const TRect& r) { ppDrawImageShadow(dc, r, list_.get(), 0, 0); });
  ASSERT_NE(shadow[0], kBack);
  EXPECT_EQ(shadow[2], kBack);
  EXPECT_EQ(Draw(item), shadow);
  Background(79);
  const TColor sep = theme->Colors().SeparatorDark;
  EXPECT_EQ(sep, ppBlendColors(C(clBtnShadow), RGB(79, 79, 79), 70));
  EXPECT_EQ(Draw(item), (std::vector<TColor>{sep, kBack, kBack, sep}));
}

}  // namespace
