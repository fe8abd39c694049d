// The "Aluminum" theme: colour tables, states, metrics and the pixels of its
// rounded shapes and backgrounds on an image canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaAluminumTheme.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaUxThemes.h"

namespace {

constexpr TColor kBack = 0x00123456;
constexpr Integer COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
                  COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_GRAYTEXT = 17;
// Lightness about 0.23: below the theme's floor of 0.4.
const TColor kDarkHighlight = RGB(0x0A, 0x24, 0x6A);

// One channel-wise blend of c over old as the theme's corner pixels do it.
TColor Blended(TColor old, TColor c, Integer a) {
  if (a <= 0) return old;
  const Integer w = a >= 128 ? a + 1 : a;
  auto ch = [&](int shift) {
    const Integer o = (old >> shift) & 0xFF, n = (c >> shift) & 0xFF;
    return ((n * w + o * (256 - w) + 127) >> 8) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

class AluminumThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
    SetSysColor(COLOR_WINDOW, RGB(0xFF, 0xFE, 0xFC));
    SetSysColor(COLOR_WINDOWFRAME, RGB(0x30, 0x10, 0x50));
    SetSysColor(COLOR_MENUTEXT, RGB(0x08, 0x10, 0x18));
    SetSysColor(COLOR_WINDOWTEXT, RGB(0x04, 0x08, 0x0C));
    SetSysColor(COLOR_HIGHLIGHT, kDarkHighlight);
    SetSysColor(COLOR_HIGHLIGHTTEXT, RGB(0xFF, 0xF8, 0xF0));
    SetSysColor(COLOR_GRAYTEXT, RGB(0x70, 0x90, 0xA0));
    ppVexaThemesStartup();
    savedVisual_ = ppVisualStylesInUse;
    savedLow_ = ppLowColor;
    ppVisualStylesInUse = false;
    ppLowColor = false;
    theme = std::make_unique<TppVexaAluminumTheme>("Aluminum");
  }
  void TearDown() override {
    theme.reset();
    ppVisualStylesInUse = savedVisual_;
    ppLowColor = savedLow_;
    look_.reset();
  }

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
  static TppVexaItemState MenuLine() {
    TppVexaItemState s;
    s.ViewFlags = vkPopup | vkPopupMenu;
    s.ItemFlags = ifAppActive;
    s.IsEnabled = true;
    return s;
  }
  // The highlight colour with its lightness raised to at least 0.4.
  static TColor FlooredHighlight(TColor c) {
    Single h, s, l;
    ppRGBToHSL(c, h, s, l);
    return ppHSLToRGB(h, s, l < 0.4f ? 0.4f : l);
  }

  std::unique_ptr<TppVexaAluminumTheme> theme;

 private:
  std::unique_ptr<TFixedSystemLook> look_;
  std::unique_ptr<TDC> dc_;
  bool savedVisual_ = false, savedLow_ = false;
};

TEST_F(AluminumThemeTest, ConstructorComputesItsOwnColours) {
  EXPECT_EQ(theme->MetalColor(), 0xC7C7C7);
  EXPECT_EQ(theme->ToolbarFaceColor(), 0xDFDFDF);
  EXPECT_EQ(theme->MenuBarColor(), 0xDFDFDF);
  EXPECT_EQ(theme->StatusColor(), 0xCFCFCF);
  // One tenth metal, nine tenths window.
  const TColor popup = theme->PopupColor();
  EXPECT_EQ(popup, ppBlendColors(0xC7C7C7, RGB(0xFF, 0xFE, 0xFC), 100));
  EXPECT_EQ(popup & 0xFF, 0xF9);
  EXPECT_EQ(theme->DockPanelFaceColor(), popup);
  EXPECT_EQ(theme->ViewColor(vkToolbar | vkPlainToolbar), 0xDFDFDF);
  EXPECT_EQ(theme->ViewColor(vkPopup | vkPopupMenu), popup);
  EXPECT_EQ(theme->ViewColor(vkPopup | vkListPopup), clWindow);
  EXPECT_EQ(theme->ViewColor(vkDockPanel), popup);
  EXPECT_EQ(theme->ViewColor(vkStatusBar), 0xDFDFDF);
}

TEST_F(AluminumThemeTest, HighlightFillsUseALightnessOfAtLeastPointFour) {
  struct Case {
    TColor Highlight;
    bool Raised;
  };
  for (const Case& c : {Case{kDarkHighlight, true}, Case{RGB(0x80, 0xA0, 0xF0), false}}) {
    SetSysColor(COLOR_HIGHLIGHT, c.Highlight);
    TMessage m{WM_VEXATHEMENOTICE, tnChange, 0, 0};
    theme->ThemeMessage(m);
    const TColor h = FlooredHighlight(c.Highlight);
    EXPECT_EQ(h != c.Highlight, c.Raised);
    const TColor window = RGB(0xFF, 0xFE, 0xFC);
    EXPECT_EQ(theme->ButtonColors(3).Fill, ppBlendColors(h, window, 50));
    EXPECT_EQ(theme->ButtonColors(4).Fill, ppBlendColors(h, window, 30));
    EXPECT_EQ(theme->ButtonColors(5).Fill, ppBlendColors(h, window, 30));
    EXPECT_EQ(theme->MenuColors(2).Fill, ppBlendColors(h, window, 30));
    // Frames stay the plain (resolved) highlight colour.
    EXPECT_EQ(theme->ButtonColors(3).Frame, c.Highlight);
    TppVexaItemState pressed = ToolbarItem();
    pressed.IsPressed = true;
    EXPECT_EQ(theme->ItemColor(pressed), ppBlendColors(h, window, 50));
  }
}

TEST_F(AluminumThemeTest, ColourTablesHaveNoneWhereNothingIsDrawnAndResolvedColoursElsewhere) {
  for (int s : {0, 1}) {
    EXPECT_EQ(theme->ButtonColors(s).Fill, clNone) << s;
    EXPECT_EQ(theme->ButtonColors(s).Frame, clNone) << s;
  }
  for (int s : {0, 1}) EXPECT_EQ(theme->MenuColors(s).Fill, clNone) << s;
  EXPECT_EQ(theme->ButtonColors(3).Text, RGB(0xFF, 0xF8, 0xF0));
  EXPECT_EQ(theme->MenuColors(0).Text, RGB(0x04, 0x08, 0x0C));
  EXPECT_EQ(theme->MenuColors(3).Fill, theme->PopupColor());
  EXPECT_EQ(theme->ButtonColors(7).Frame, theme->PopupFrameColor());
  for (int s = 0; s < TppVexaAluminumTheme::ButtonStateCount; ++s) {
    const auto& e = theme->ButtonColors(s);
    for (TColor c : {e.Fill, e.Text, e.Frame}) EXPECT_TRUE(c == clNone || c >= 0) << s;
  }
}

TEST_F(AluminumThemeTest, StatesOfItems) {
  struct Case {
    bool Enabled, Pressed, Checked, PopupOpen;
    Byte Highlight;
    int Button, Menu;
  };
  const Case cases[] = {
      {true, false, false, false, hlNone, 0, 0},    {false, false, false, false, hlNone, 1, 1},
      {false, false, false, false, hlHot, 1, 1},    {false, false, false, false, hlDisabledSelected, 5, 3},
      {true, false, true, false, hlNone, 2, 0},     {true, true, false, false, hlNone, 3, 0},
      {true, true, true, false, hlHot, 3, 2},       {true, false, false, false, hlHot, 4, 2},
      {true, false, true, false, hlHot, 6, 2},      {true, true, true, true, hlHot, 7, 2},
  };
  for (const Case& c : cases) {
    TppVexaItemState s = ToolbarItem();
    s.IsEnabled = c.Enabled;
    s.IsPressed = c.Pressed;
    s.IsChecked = c.Checked;
    s.PopupOpen = c.PopupOpen;
    s.Highlight = c.Highlight;
    EXPECT_EQ(TppVexaAluminumTheme::ButtonState(s), c.Button) << c.Button;
    EXPECT_EQ(TppVexaAluminumTheme::MenuState(s), c.Menu) << c.Button;
  }
}

TEST_F(AluminumThemeTest, ItemColoursComeFromTheTableOfTheirKind) {
  TppVexaItemState line = MenuLine();
  line.Highlight = hlHot;
  EXPECT_EQ(theme->ItemColor(line), theme->MenuColors(2).Fill);
  line.IsEnabled = false;
  line.Highlight = hlDisabledSelected;
  EXPECT_EQ(theme->ItemColor(line), theme->PopupColor());
  EXPECT_EQ(theme->ItemTextColor(line), theme->MenuColors(3).Text);
  // A disabled, highlighted menu line's image sits on the button table's fill.
  EXPECT_EQ(theme->ItemImageBackground(line), theme->ButtonColors(5).Fill);
  line.Highlight = hlNone;
  EXPECT_EQ(theme->ItemColor(line), theme->PopupColor());

  TppVexaItemState button = ToolbarItem();
  EXPECT_EQ(theme->ItemColor(button), 0xDFDFDF);
  EXPECT_EQ(theme->ItemTextColor(button), theme->ButtonColors(0).Text);
  button.ViewFlags = vkToolbar | vkMenuBar;
  EXPECT_EQ(theme->ItemColor(button), theme->MenuBarColor());
}

TEST_F(AluminumThemeTest, Metrics) {
  struct Int {
    Integer Index, Value;
  };
  for (const Int& c : {Int{10, 12}, Int{36, 1}, Int{62, 1}, Int{37, 2}, Int{60, 2}, Int{61, 2}, Int{65, 14},
                       Int{66, 0}, Int{20, 8}, Int{50, 6}, Int{99, -1}})
    EXPECT_EQ(theme->IntegerMetric(c.Index), c.Value) << c.Index;
  for (Integer i = 0; i <= 8; ++i)
    EXPECT_EQ(theme->BooleanMetric(i), i == 1 || i == 3 || i == 5 || i == 6 || i == 7) << i;
  EXPECT_EQ(theme->PopupShadowKind(), psStripsWithOpener);

  TDC& dc = Canvas(4, 4);
  TppVexaItemState pressed = ToolbarItem();
  pressed.IsPressed = true;
  pressed.IsChecked = true;
  EXPECT_EQ(theme->ImageOffset(dc, pressed, nullptr), (TPoint{0, 0}));

  struct Border {
    Cardinal Flags;
    TPoint Size;
  };
  TPoint floating;
  TppVexaDefaultTheme("Default").ViewBorderSize(vkToolbar | vkFloating, floating);
  for (const Border& b : {Border{vkPopup | vkPopupMenu, {2, 2}}, Border{vkPopup | vkListPopup, {2, 2}},
                          Border{vkToolbar | vkPlainToolbar, {2, 2}}, Border{vkDockPanel, {2, 2}},
                          Border{vkToolbar | vkFloating, {floating.X - 1, floating.Y - 1}},
                          Border{vkStatusBar, {0, 0}}}) {
    TPoint size{9, 9};
    theme->ViewBorderSize(b.Flags, size);
    EXPECT_EQ(size, b.Size) << b.Flags;
  }
}

TEST_F(AluminumThemeTest, BackgroundIsMetalExceptInLowColourOpaqueAndPopups) {
  struct Case {
    Cardinal Flags;
    bool Low;
    bool Plain;
  };
  const TColor color = 0x00B0C0D0;
  for (const Case& c : {Case{vkToolbar | vkPlainToolbar, false, false}, Case{vkToolbar | vkPlainToolbar, true, true},
                        Case{vkToolbar | vkOpaqueItems, false, true}, Case{vkPopup | vkPopupMenu, false, true},
                        Case{vkDockPanel, false, false}}) {
    ppLowColor = c.Low;
    TDC& dc = Canvas(40, 30);
    theme->DrawBackground(dc, Rect(0, 0, 40, 30), Rect(2, 3, 38, 28), Rect(0, 0, 30, 40), color, false, c.Flags);
    std::set<TColor> inside;
    for (Integer y = 3; y < 28; ++y)
      for (Integer x = 2; x < 30; ++x) inside.insert(Px(x, y));
    if (c.Plain) {
      EXPECT_EQ(inside, std::set<TColor>{color}) << c.Flags;
    } else {
      EXPECT_GT(inside.size(), 1u) << c.Flags;
      EXPECT_EQ(inside.count(kBack), 0u) << c.Flags;
    }
    // Outside the intersection nothing changes.
    EXPECT_EQ(Px(30, 10), kBack);
    EXPECT_EQ(Px(1, 10), kBack);
    EXPECT_EQ(Px(10, 2), kBack);
    EXPECT_EQ(Px(10, 28), kBack);
  }
  TDC& dc = Canvas(10, 10);
  theme->DrawBackground(dc, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), color, true, vkToolbar);
  EXPECT_EQ(Px(5, 5), kBack);
}

TEST_F(AluminumThemeTest, HotButtonIsARoundedFillWithAntiAliasedCorners) {
  TDC& dc = Canvas(12, 9);
  TppVexaItemState hot = ToolbarItem();
  hot.Highlight = hlHot;
  theme->DrawButton(dc, Rect(0, 0, 10, 8), hot);
  const TColor fill = theme->ButtonColors(4).Fill, frame = theme->ButtonColors(4).Frame;
  ASSERT_NE(fill, frame);
  // Corner size 2, mirrored into the four corners of (0,0)-(9,7).
  struct Probe {
    Integer X, Y;
    TColor Want;
  };
  const Probe probes[] = {
      {0, 0, Blended(kBack, frame, 31)}, {1, 0, Blended(kBack, frame, 127)}, {0, 1, Blended(kBack, frame, 127)},
      {1, 1, Blended(fill, frame, 159)}, {2, 0, frame},                      {0, 2, frame},
      {9, 0, Blended(kBack, frame, 31)}, {8, 0, Blended(kBack, frame, 127)}, {8, 1, Blended(fill, frame, 159)},
      {9, 7, Blended(kBack, frame, 31)}, {0, 7, Blended(kBack, frame, 31)},  {1, 6, Blended(fill, frame, 159)},
      {7, 7, frame},                     {9, 5, frame},                      {4, 3, fill},
      {10, 4, kBack},                    {4, 8, kBack},
  };
  for (const Probe& p : probes) EXPECT_EQ(Px(p.X, p.Y), p.Want) << p.X << "," << p.Y;
}

TEST_F(AluminumThemeTest, SplitButtonPartsHaveSquareInnerCorners) {
  TppVexaItemState item = ToolbarItem();
  item.Highlight = hlHot;
  const TColor frame = theme->ButtonColors(4).Frame;

  item.SplitPart = spSplitMain;
  TDC& dc = Canvas(12, 8);
  theme->DrawButton(dc, Rect(0, 0, 10, 8), item);
  EXPECT_EQ(Px(9, 0), frame);
  EXPECT_EQ(Px(9, 7), frame);
  EXPECT_EQ(Px(0, 0), Blended(kBack, frame, 31));

  item.SplitPart = spSplitDropDown;
  TDC& dc2 = Canvas(12, 8);
  theme->DrawButton(dc2, Rect(3, 0, 10, 8), item);
  EXPECT_EQ(Px(2, 0), frame);  // one pixel further left, square
  EXPECT_EQ(Px(2, 7), frame);
  EXPECT_EQ(Px(1, 4), kBack);
  EXPECT_EQ(Px(9, 0), Blended(kBack, frame, 31));
}

TEST_F(AluminumThemeTest, CheckedItemsOnOpaqueToolbarsAreFramedInTheWindowFrameColour) {
  TppVexaItemState item = ToolbarItem();
  item.ViewFlags = vkToolbar | vkOpaqueItems;
  item.IsChecked = true;
  TDC& dc = Canvas(10, 8);
  theme->DrawButton(dc, Rect(0, 0, 10, 8), item);
  EXPECT_EQ(Px(4, 0), RGB(0x30, 0x10, 0x50));
  EXPECT_EQ(Px(4, 4), theme->ButtonColors(2).Fill);
  // An idle item there gets the face colour and a grey frame.
  item.IsChecked = false;
  TDC& dc2 = Canvas(10, 8);
  theme->DrawButton(dc2, Rect(0, 0, 10, 8), item);
  EXPECT_EQ(Px(4, 0), 0x9F9F9F);
  EXPECT_EQ(Px(4, 4), 0xDFDFDF);
}

TEST_F(AluminumThemeTest, RoundedFrameCornerTables) {
  const TColor c = 0x00204060;
  struct Case {
    Integer Size;
    Integer X, Y, Alpha;
  };
  // Top-left corner pixels; (x, y) == (size, 0) lies on the edge line.
  const Case cases[] = {{1, 0, 0, 63},  {1, 1, 1, 63},  {1, 1, 0, 255}, {2, 1, 1, 159}, {2, 2, 0, 255},
                        {3, 0, 0, 0},   {3, 1, 0, 47},  {3, 2, 0, 143}, {3, 1, 1, 175}, {3, 2, 1, 63},
                        {3, 1, 2, 63},  {3, 2, 2, 0},   {3, 3, 0, 255}, {0, 0, 0, 255}};
  for (const Case& k : cases) {
    TDC& dc = Canvas(12, 12);
    ppAluminumRoundedFrame(dc, Rect(0, 0, 12, 12), {k.Size, k.Size, k.Size, k.Size}, c);
    EXPECT_EQ(Px(k.X, k.Y), Blended(kBack, c, k.Alpha)) << k.Size << ": " << k.X << "," << k.Y;
    // Mirrored into the bottom-right corner.
    EXPECT_EQ(Px(11 - k.X, 11 - k.Y), Blended(kBack, c, k.Alpha)) << k.Size;
  }
  TDC& dc = Canvas(6, 6);
  ppAluminumRoundedFrame(dc, Rect(0, 0, 6, 6), {2, 2, 2, 2}, clNone);
  ppAluminumRoundedFill(dc, Rect(0, 0, 6, 6), {2, 2, 2, 2}, clNone);
  EXPECT_EQ(Px(2, 0), kBack);
}

TEST_F(AluminumThemeTest, SeparatorIsOneLineInsetTwoOnlyWhenEnabled) {
  TppVexaItemState item = ToolbarItem();
  TDC& dc = Canvas(20, 6);
  theme->DrawSeparator(dc, Rect(0, 0, 20, 6), item, true, false);
  const TColor sep = theme->SeparatorColor();
  for (Integer x = 0; x < 20; ++x) EXPECT_EQ(Px(x, 3), x >= 2 && x < 18 ? sep : kBack) << x;
  EXPECT_EQ(Px(5, 2), kBack);
  item.IsEnabled = false;
  TDC& dc2 = Canvas(20, 6);
  theme->DrawSeparator(dc2, Rect(0, 0, 20, 6), item, true, false);
  EXPECT_EQ(Px(5, 3), kBack);
}

TEST_F(AluminumThemeTest, RegistrationMakesAnInstanceWithItsOwnColours) {
  ppRegisterAluminumTheme();
  ppRegisterAluminumTheme();
  ASSERT_TRUE(ppIsThemeRegistered("Aluminum"));
  TppVexaTheme* t = ppGetTheme("Aluminum");
  EXPECT_EQ(t->ViewColor(vkToolbar | vkPlainToolbar), 0xDFDFDF);
  EXPECT_EQ(t->ViewColor(vkDockPanel), theme->DockPanelFaceColor());
  ppReleaseTheme(t);
}

}  // namespace

namespace {

TEST_F(AluminumThemeTest, ToolbarBorderBevelAndGrip) {
  const TColor color = 0x00C8C8C8;
  struct Case {
    Byte BorderStyle;
    Integer HandleStyle;
    bool Dots;
  };
  for (const Case& c : {Case{1, dhSingle, true}, Case{1, dhDouble, true}, Case{0, dhNone, false}}) {
    TppVexaToolbarState tb;
    tb.ViewFlags = vkToolbar | vkPlainToolbar;
    tb.AllowDrag = true;
    tb.BorderStyle = c.BorderStyle;
    tb.DragHandleStyle = c.HandleStyle;
    tb.ClientWidth = 60;
    tb.ClientHeight = 26;
    tb.Color = color;
    TDC& dc = Canvas(60, 26);
    theme->DrawToolbarBorder(dc, Rect(0, 0, 60, 26), tb);
    if (c.BorderStyle == 1) {
      EXPECT_EQ(Px(30, 0), ppShiftColor(color, 32));
      EXPECT_EQ(Px(0, 13), ppShiftColor(color, 32));
      EXPECT_EQ(Px(30, 25), ppShiftColor(color, -96));
      EXPECT_EQ(Px(59, 13), ppShiftColor(color, -96));
    }
    Integer dark = 0, untouched = 0;
    const Integer strip = ppDragHandleSize(tb);
    for (Integer y = 0; y < 26; ++y)
      for (Integer x = 0; x < 60; ++x) {
        if (Px(x, y) == kBack) ++untouched;
        if (x >= 2 && x < 2 + strip && y > 0 && y < 25 && Px(x, y) == ppShiftColor(color, -96)) ++dark;
      }
    EXPECT_EQ(untouched, 0) << int(c.BorderStyle);
    if (c.BorderStyle == 1) {
      EXPECT_EQ(Px(0, 0), Blended(0xC7C7C7, ppShiftColor(color, 32), 31));  // softened against the metal
      EXPECT_EQ(Px(59, 25), Blended(0xC7C7C7, ppShiftColor(color, -96), 31));
    }
    EXPECT_EQ(dark > 0, c.Dots) << c.HandleStyle;
  }
}

TEST_F(AluminumThemeTest, ToolbarCaptionsAreEmbossedInTheFaceColour) {
  TppVexaItemState item = ToolbarItem();
  TDC& dc = Canvas(40, 24);
  dc.GetFont()->SetName("Liberation Sans");
  dc.GetFont()->SetSize(12);
  dc.GetFont()->SetStyle(TFontStyles{fsBold});
  dc.GetFont()->SetColor(clNone);
  theme->DrawCaption(dc, Rect(2, 2, 38, 22), item, "IH", DT_SINGLELINE, false);
  Integer minLight = 100, minInk = 100, light = 0, ink = 0;
  for (Integer y = 0; y < 24; ++y)
    for (Integer x = 0; x < 40; ++x) {
      if (Px(x, y) == ppShiftColor(0xDFDFDF, 16)) ++light, minLight = std::min(minLight, x);
      if (Px(x, y) == theme->ButtonColors(0).Text) ++ink, minInk = std::min(minInk, x);
    }
  ASSERT_GT(ink, 20);
  ASSERT_GT(light, 5);
  EXPECT_EQ(minLight, minInk + 1);
  EXPECT_EQ(dc.GetFont()->GetColor(), clNone);
}

TEST_F(AluminumThemeTest, MenuLineSplitLineAndSubmenuArrow) {
  const Integer cw = GetSystemMetrics(SM_CXMENUCHECK);
  struct Case {
    bool Enabled;
    Byte Highlight;
    TColor Line, Arrow;
  };
  const Case cases[] = {
      {true, hlNone, 0x9F9F9F, theme->MenuColors(0).Text},
      {true, hlHot, theme->MenuColors(2).Frame, theme->MenuColors(2).Text},
      {false, hlNone, theme->MenuColors(1).Text, theme->MenuColors(1).Text},
  };
  for (const Case& c : cases) {
    TppVexaItemState line = MenuLine();
    line.ItemFlags |= ifSplit | ifSubmenu;
    line.IsEnabled = c.Enabled;
    line.Highlight = c.Highlight;
    TDC& dc = Canvas(80, 20);
    theme->DrawMenuItem(dc, Rect(0, 0, 80, 20), line);
    const Integer lx = 80 - cw - 1;
    EXPECT_EQ(Px(lx, 5), c.Line) << int(c.Highlight) << c.Enabled;
    EXPECT_EQ(Px(lx, 1), c.Line);
    const Integer x = 80 - (2 * cw) / 3;
    EXPECT_EQ(Px(x, 10), c.Arrow);
    EXPECT_EQ(Px(x + 3, 10), c.Arrow);
    EXPECT_EQ(Px(x, 7), c.Arrow);
    EXPECT_NE(Px(x - 1, 10), c.Arrow);
    EXPECT_NE(Px(x + 4, 10), c.Arrow);
  }
}

TEST_F(AluminumThemeTest, CheckBoxColoursByState) {
  struct Case {
    Cardinal State;
    TColor Frame, Inside, Mark;
  };
  const TColor window = RGB(0xFF, 0xFE, 0xFC);
  const Case cases[] = {
      {fcsChecked, 0x9F9F9F, window, theme->ButtonColors(0).Text},
      {fcsChecked | fcsHot, theme->ButtonColors(4).Frame, theme->ButtonColors(4).Fill, theme->ButtonColors(4).Text},
      {fcsChecked | fcsPushed, theme->ButtonColors(3).Frame, theme->ButtonColors(3).Fill,
       theme->ButtonColors(3).Text},
      {fcsChecked | fcsDisabled, 0x9F9F9F, kBack, theme->ButtonColors(1).Text},
      {0, 0x9F9F9F, window, window},
  };
  for (const Case& c : cases) {
    TDC& dc = Canvas(15, 15);
    theme->DrawFrameControl(dc, Rect(0, 0, 15, 15), fcCheckBox, c.State, 0);
    EXPECT_EQ(Px(0, 0), kBack) << c.State;
    EXPECT_EQ(Px(1, 7), c.Frame) << c.State;
    EXPECT_EQ(Px(3, 3), c.Inside) << c.State;
    // The mark's corner point: x = 6, y = 8.
    EXPECT_EQ(Px(6, 8), c.Mark) << c.State;
  }
}

TEST_F(AluminumThemeTest, EditFieldFrames) {
  const TColor window = RGB(0xFF, 0xFE, 0xFC), lt = 0xEFEFEF, dk = 0xCFCFCF;
  struct Case {
    Cardinal ViewFlags;
    bool Enabled;
    Byte Highlight;
    TColor Outer, Second, Third;  // pixels (0, 5), (1, 5), (2, 5); right edge at (19, 5)
    TColor Right;
  };
  const Case cases[] = {
      {vkToolbar | vkPlainToolbar, true, hlHot, theme->ButtonColors(4).Frame, window, kBack,
       theme->ButtonColors(4).Frame},
      {vkToolbar | vkPlainToolbar, true, hlNone, dk, 0x9F9F9F, kBack, lt},
      {vkPopup | vkPopupMenu, true, hlNone, kBack, 0x9F9F9F, kBack, kBack},
      {vkToolbar | vkPlainToolbar, false, hlNone, dk, lt, kBack, lt},
  };
  for (const Case& c : cases) {
    TppVexaItemState item = ToolbarItem();
    item.ViewFlags = c.ViewFlags;
    item.IsEnabled = c.Enabled;
    item.Highlight = c.Highlight;
    TDC& dc = Canvas(20, 12);
    theme->DrawFrame(dc, Rect(0, 0, 20, 12), item);
    EXPECT_EQ(Px(0, 5), c.Outer) << c.ViewFlags << " " << c.Enabled << int(c.Highlight);
    EXPECT_EQ(Px(1, 5), c.Second) << c.ViewFlags << " " << c.Enabled << int(c.Highlight);
    EXPECT_EQ(Px(2, 5), c.Third);
    EXPECT_EQ(Px(19, 5), c.Right) << c.ViewFlags << " " << c.Enabled << int(c.Highlight);
  }
}

TEST_F(AluminumThemeTest, FloatingBorderRingsAndDockPanelFrame) {
  TppVexaFloatingInfo info;
  info.BorderSize = TPoint{3, 3};
  info.RedrawPart = rpBorder;
  info.Color = 0x00A0B0C0;
  TDC& dc = Canvas(40, 30);
  theme->DrawFloatingBorder(dc, Rect(0, 0, 40, 30), info);
  const TColor b = 0x888888;
  EXPECT_EQ(Px(0, 10), b);
  EXPECT_EQ(Px(1, 10), b);
  EXPECT_EQ(Px(2, 10), info.Color);
  EXPECT_EQ(Px(37, 10), info.Color);
  EXPECT_EQ(Px(3, 10), kBack);
  EXPECT_EQ(Px(0, 0), ppMixColorPair(b, info.Color, 127));
  EXPECT_EQ(Px(39, 29), ppMixColorPair(b, info.Color, 127));

  TppVexaDockPanelState panel;
  panel.Color = 0x00908070;
  TDC& dc2 = Canvas(30, 20);
  theme->DrawDockPanelFrame(dc2, Rect(0, 0, 30, 20), panel);
  EXPECT_EQ(Px(0, 10), 0xC7C7C7);
  EXPECT_EQ(Px(1, 10), panel.Color);
  EXPECT_EQ(Px(1, 1), 0xC7C7C7);
  EXPECT_EQ(Px(28, 18), 0xC7C7C7);
  EXPECT_EQ(Px(2, 10), kBack);
}

TEST_F(AluminumThemeTest, DropDownArrowIsNeverShifted) {
  auto ink = [&](bool pressed, bool checked) {
    TppVexaItemState item = ToolbarItem();
    item.IsPressed = pressed;
    item.IsChecked = checked;
    TDC& dc = Canvas(12, 12);
    theme->DrawDropDownArrow(dc, Rect(0, 0, 12, 12), item);
    std::set<std::pair<Integer, Integer>> out;
    for (Integer y = 0; y < 12; ++y)
      for (Integer x = 0; x < 12; ++x)
        if (Px(x, y) == theme->ItemTextColor(item)) out.insert({x, y});
    return out;
  };
  const auto plain = ink(false, false);
  EXPECT_TRUE(plain.count({6, 5}));  // the centre (6, 5)
  EXPECT_TRUE(plain.count({4, 5}));
  EXPECT_TRUE(plain.count({6, 7}));
  EXPECT_EQ(ink(true, false), plain);
  EXPECT_EQ(ink(false, true), plain);
}

TEST_F(AluminumThemeTest, PopupBorderOpensTowardsItsOpener) {
  TppVexaPopupState popup;
  popup.ViewFlags = vkPopup | vkPopupMenu;
  TDC& dc = Canvas(40, 30);
  // The opener right above the inner rectangle, which starts at (1, 1).
  popup.ParentRect = Rect(4, -20, 24, 1);
  theme->DrawPopupBorder(dc, Rect(0, 0, 40, 30), popup);
  const TColor fill = theme->PopupColor(), frame = theme->PopupFrameColor();
  EXPECT_EQ(Px(10, 10), fill);
  EXPECT_EQ(Px(0, 10), frame);
  EXPECT_EQ(Px(2, 0), frame);
  EXPECT_EQ(Px(4, 0), frame);   // the opener's first column keeps the border
  EXPECT_EQ(Px(23, 0), frame);  // and its last
  std::set<TColor> open;
  for (Integer x = 5; x < 23; ++x) open.insert(Px(x, 0));
  EXPECT_EQ(open, (std::set<TColor>{fill, frame}));
  EXPECT_EQ(Px(30, 0), frame);
}

TEST_F(AluminumThemeTest, StatusBarPaneLines) {
  struct Case {
    Integer Part, X;
  };
  for (const Case& c : {Case{sbPane, 36}, Case{sbLastPane, 39}}) {
    TDC& dc = Canvas(40, 20);
    theme->DrawStatusBar(dc, Rect(0, 0, 40, 20), c.Part);
    for (Integer y = 0; y < 20; ++y)
      for (Integer x = 0; x < 40; ++x)
        EXPECT_EQ(Px(x, y), x == c.X && y >= 4 && y < 17 ? theme->SeparatorColor() : kBack)
            << c.Part << ": " << x << "," << y;
  }
  TDC& dc = Canvas(40, 20);
  theme->DrawStatusBar(dc, Rect(0, 0, 40, 20), sbBackground);
  EXPECT_EQ(Px(10, 0), ppShiftColor(0xCFCFCF, -16));
  EXPECT_NE(Px(10, 12), kBack);
}

}  // namespace
