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
#include "tests/toolbar/themes/ThemeTestSupport.h"

namespace {

using namespace themetest;

// Lightness about 0.23 (the shared fixture's highlight): below the theme's
// floor of 0.4.
const TColor kDarkHighlight = RGB(0x0A, 0x24, 0x6A);

// One channel-wise blend of c over old as the theme's corner pixels do it.
TColor Blended(TColor old, TColor c, Integer a) {
  // At zero coverage the old pixel comes back as it is; a negative alpha ends here too, so it
  // can't reach the weighting below.
  if (a <= 0) return old;
  // Stretches alpha 0..255 to a weight of 0..256, so that 255 becomes 256 and the result is
  // exactly c, while 127 stays 127 and 159 becomes 160.
  const Integer w = a >= 128 ? a + 1 : a;
  // Takes one byte out of both colours, blends it and puts it back at its own shift, so the three
  // channels can't carry into each other.
  auto ch = [&](int shift) {
    const Integer o = (old >> shift) & 0xFF, n = (c >> shift) & 0xFF;
    // The two weights add up to 256 and 127 is added before the shift for rounding. With o = 0, n
    // = 255 and w = 127 this is (32385 + 127) >> 8 = 127.
    return ((n * w + o * (256 - w) + 127) >> 8) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// The shared fixture's colours, with distinct frame and text colours.
class AluminumThemeTest : public ThemeCanvasTest {
 protected:
  // The order matters: the base fixture is set up first, then its system colours are overridden,
  // and the theme is created last because its constructor computes colours from them.
  void SetUp() override {
    ThemeCanvasTest::SetUp();
    // Window frame, menu text, window text and highlight text get values that differ from each
    // other, so a test can tell which system colour a table entry was taken from.
    SetSysColors({{COLOR_WINDOWFRAME, RGB(0x30, 0x10, 0x50)},
                  {COLOR_MENUTEXT, RGB(0x08, 0x10, 0x18)},
                  {COLOR_WINDOWTEXT, RGB(0x04, 0x08, 0x0C)},
                  {COLOR_HIGHLIGHT, kDarkHighlight},
                  {COLOR_HIGHLIGHTTEXT, RGB(0xFF, 0xF8, 0xF0)}});
    theme = std::make_unique<TppVexaAluminumTheme>("Aluminum");
  }
  void TearDown() override {
    // The theme goes before the base fixture is torn down, so its destructor still runs in the
    // environment it was created in.
    theme.reset();
    ThemeCanvasTest::TearDown();
  }

  // The highlight colour with its lightness raised to at least 0.4.
  static TColor FlooredHighlight(TColor c) {
    // Hue and saturation are kept and only the lightness is limited from below. kDarkHighlight has
    // (0x0A + 0x6A) / 510 = 0.23 and is raised to 0.4; a colour already above 0.4 makes the round
    // trip through HSL with its own lightness.
    Single h, s, l;
    ppRGBToHSL(c, h, s, l);
    return ppHSLToRGB(h, s, l < 0.4f ? 0.4f : l);
  }

  // Owned by the fixture and created anew for each test, so a test may change system colours or
  // send notices without affecting the next one's theme.
  std::unique_ptr<TppVexaAluminumTheme> theme;
};

TEST_F(AluminumThemeTest, ConstructorComputesItsOwnColours) {
  // These greys have three equal channels, so the expected values read the same whichever end of
  // the integer holds red.
  EXPECT_EQ(theme->MetalColor(), 0xC7C7C7);
  EXPECT_EQ(theme->ToolbarFaceColor(), 0xDFDFDF);
  EXPECT_EQ(theme->MenuBarColor(), 0xDFDFDF);
  EXPECT_EQ(theme->StatusColor(), 0xCFCFCF);
  // One tenth metal, nine tenths window.
  const TColor popup = theme->PopupColor();
  EXPECT_EQ(popup, ppBlendColors(0xC7C7C7, RGB(0xFF, 0xFE, 0xFC), 100));
  // A worked check of the blend, independent of ppBlendColors: red is the low byte, and 0.1 * 199
  // + 0.9 * 255 = 249.4, which gives 249 or 0xF9. The third argument of 100 is thus a share in
  // thousandths of the first colour.
  EXPECT_EQ(popup & 0xFF, 0xF9);
  EXPECT_EQ(theme->DockPanelFaceColor(), popup);
  EXPECT_EQ(theme->ViewColor(vkToolbar | vkPlainToolbar), 0xDFDFDF);
  EXPECT_EQ(theme->ViewColor(vkPopup | vkPopupMenu), popup);
  // List popups differ from menu popups here: they report the window colour constant and not the
  // blend with metal.
  EXPECT_EQ(theme->ViewColor(vkPopup | vkListPopup), clWindow);
  EXPECT_EQ(theme->ViewColor(vkDockPanel), popup);
  // The view colour of a status bar is the toolbar face, not StatusColor(), which is the darker
  // 0xCFCFCF that DrawStatusBar paints from.
  EXPECT_EQ(theme->ViewColor(vkStatusBar), 0xDFDFDF);
}

TEST_F(AluminumThemeTest, HighlightFillsUseALightnessOfAtLeastPointFour) {
  // Raised says whether the lightness floor takes effect for this highlight; the two cases lie on
  // either side of 0.4, at about 0.23 and 0.72.
  struct Case {
    TColor Highlight;
    bool Raised;
  };
  for (const Case& c : {Case{kDarkHighlight, true}, Case{RGB(0x80, 0xA0, 0xF0), false}}) {
    SetSysColor(COLOR_HIGHLIGHT, c.Highlight);
    // The theme keeps its computed colours, so after the system colour has changed it must be told
    // with tnChange before the tables show the new highlight.
    TMessage m{WM_VEXATHEMENOTICE, tnChange, 0, 0};
    theme->ThemeMessage(m);
    const TColor h = FlooredHighlight(c.Highlight);
    // Checks the test data itself: the first colour must really go through the floor and the
    // second must come back unchanged, or one branch would go untested.
    EXPECT_EQ(h != c.Highlight, c.Raised);
    const TColor window = RGB(0xFF, 0xFE, 0xFC);
    // The shares are thousandths: 5 percent highlight for the pressed state 3 and 3 percent for
    // the hot state 4 and the disabled but selected state 5, the rest window colour.
    EXPECT_EQ(theme->ButtonColors(3).Fill, ppBlendColors(h, window, 50));
    EXPECT_EQ(theme->ButtonColors(4).Fill, ppBlendColors(h, window, 30));
    EXPECT_EQ(theme->ButtonColors(5).Fill, ppBlendColors(h, window, 30));
    EXPECT_EQ(theme->MenuColors(2).Fill, ppBlendColors(h, window, 30));
    // Frames stay the plain (resolved) highlight colour.
    EXPECT_EQ(theme->ButtonColors(3).Frame, c.Highlight);
    // ItemColor must lead to the same fill as the table: an enabled, pressed toolbar item has
    // button state 3, hence the share of 50.
    TppVexaItemState pressed = ToolbarItem();
    pressed.IsPressed = true;
    EXPECT_EQ(theme->ItemColor(pressed), ppBlendColors(h, window, 50));
  }
}

TEST_F(AluminumThemeTest, ColourTablesHaveNoneWhereNothingIsDrawnAndResolvedColoursElsewhere) {
  // State 0 is idle and state 1 disabled. Without fill and frame such a button lets the view's
  // background show through.
  for (int s : {0, 1}) {
    EXPECT_EQ(theme->ButtonColors(s).Fill, clNone) << s;
    EXPECT_EQ(theme->ButtonColors(s).Frame, clNone) << s;
  }
  for (int s : {0, 1}) EXPECT_EQ(theme->MenuColors(s).Fill, clNone) << s;
  EXPECT_EQ(theme->ButtonColors(3).Text, RGB(0xFF, 0xF8, 0xF0));
  // Menu text comes from COLOR_WINDOWTEXT and not from COLOR_MENUTEXT, which the fixture sets to
  // 0x08, 0x10, 0x18 to keep the two apart.
  EXPECT_EQ(theme->MenuColors(0).Text, RGB(0x04, 0x08, 0x0C));
  // State 3, disabled but selected, has a real fill that equals the popup face, so it looks like
  // an unselected line although it isn't clNone.
  EXPECT_EQ(theme->MenuColors(3).Fill, theme->PopupColor());
  // State 7 is the button whose popup is open; sharing the popup's frame colour lets both outlines
  // read as one shape.
  EXPECT_EQ(theme->ButtonColors(7).Frame, theme->PopupFrameColor());
  for (int s = 0; s < TppVexaAluminumTheme::ButtonStateCount; ++s) {
    // Each entry must be either clNone or a non-negative colour, for text as well as for fill and
    // frame.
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
  // The rows fix the order in which flags win. For buttons: disabled first, then an open popup
  // (7), pressed (3), checked with hot (6), hot (4), checked (2). Menu states depend on enabled
  // and highlight alone: pressed, checked and hot together still give 2. A disabled item ignores
  // hlHot but not hlDisabledSelected.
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
    // Both mappings are static and look only at the item, so the table needs no drawing and no
    // theme colours.
    EXPECT_EQ(TppVexaAluminumTheme::ButtonState(s), c.Button) << c.Button;
    EXPECT_EQ(TppVexaAluminumTheme::MenuState(s), c.Menu) << c.Button;
  }
}

TEST_F(AluminumThemeTest, ItemColoursComeFromTheTableOfTheirKind) {
  TppVexaItemState line = MenuLine();
  line.Highlight = hlHot;
  EXPECT_EQ(theme->ItemColor(line), theme->MenuColors(2).Fill);
  // A disabled line with hlDisabledSelected moves from menu state 2 to 3, whose fill is the popup
  // colour.
  line.IsEnabled = false;
  line.Highlight = hlDisabledSelected;
  EXPECT_EQ(theme->ItemColor(line), theme->PopupColor());
  EXPECT_EQ(theme->ItemTextColor(line), theme->MenuColors(3).Text);
  // A disabled, highlighted menu line's image sits on the button table's fill.
  EXPECT_EQ(theme->ItemImageBackground(line), theme->ButtonColors(5).Fill);
  // Disabled without a highlight is menu state 1 with no fill, so ItemColor falls back to the
  // colour of the view, here the popup's.
  line.Highlight = hlNone;
  EXPECT_EQ(theme->ItemColor(line), theme->PopupColor());

  TppVexaItemState button = ToolbarItem();
  // The same fallback for buttons: idle state 0 has the fill clNone, and the toolbar face 0xDFDFDF
  // takes its place.
  EXPECT_EQ(theme->ItemColor(button), 0xDFDFDF);
  EXPECT_EQ(theme->ItemTextColor(button), theme->ButtonColors(0).Text);
  // The fallback follows the view flags, so with vkMenuBar set the menu bar's colour is the one to
  // compare with.
  button.ViewFlags = vkToolbar | vkMenuBar;
  EXPECT_EQ(theme->ItemColor(button), theme->MenuBarColor());
}

TEST_F(AluminumThemeTest, Metrics) {
  struct Int {
    Integer Index, Value;
  };
  // The index and value pairs pin down what callers get back; index 99 stands for one the theme
  // has no value for and yields -1.
  for (const Int& c : {Int{10, 12}, Int{36, 1}, Int{62, 1}, Int{37, 2}, Int{60, 2}, Int{61, 2}, Int{65, 14},
                       Int{66, 0}, Int{20, 8}, Int{50, 6}, Int{99, -1}})
    EXPECT_EQ(theme->IntegerMetric(c.Index), c.Value) << c.Index;
  // Runs over 0 to 8 so that the indexes between and around the true ones (1, 3, 5, 6, 7) are
  // checked to be false as well.
  for (Integer i = 0; i <= 8; ++i)
    EXPECT_EQ(theme->BooleanMetric(i), i == 1 || i == 3 || i == 5 || i == 6 || i == 7) << i;
  EXPECT_EQ(theme->PopupShadowKind(), psStripsWithOpener);

  TDC& dc = Canvas(4, 4);
  TppVexaItemState pressed = ToolbarItem();
  pressed.IsPressed = true;
  pressed.IsChecked = true;
  // Pressed and checked are set together, since these are the states in which an offset would
  // show; the image must stay where it is.
  EXPECT_EQ(theme->ImageOffset(dc, pressed, nullptr), (TPoint{0, 0}));

  struct Border {
    Cardinal Flags;
    TPoint Size;
  };
  TPoint floating;
  // The Default theme serves as the reference for floating toolbars: this theme's border must be
  // one pixel thinner in both directions, whatever the Default returns.
  TppVexaDefaultTheme("Default").ViewBorderSize(vkToolbar | vkFloating, floating);
  for (const Border& b : {Border{vkPopup | vkPopupMenu, {2, 2}}, Border{vkPopup | vkListPopup, {2, 2}},
                          Border{vkToolbar | vkPlainToolbar, {2, 2}}, Border{vkDockPanel, {2, 2}},
                          Border{vkToolbar | vkFloating, {floating.X - 1, floating.Y - 1}},
                          Border{vkStatusBar, {0, 0}}}) {
    // Starts at a value that no case expects, so a size left unwritten is noticed, above all for
    // the status bar, whose border must be set to zero.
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
  // The colour handed in is what a plain background must consist of; the metal cases must show
  // more than one colour instead.
  const TColor color = 0x00B0C0D0;
  for (const Case& c : {Case{vkToolbar | vkPlainToolbar, false, false}, Case{vkToolbar | vkPlainToolbar, true, true},
                        Case{vkToolbar | vkOpaqueItems, false, true}, Case{vkPopup | vkPopupMenu, false, true},
                        Case{vkDockPanel, false, false}}) {
    // ppLowColor is global. The last case sets it to false, so the call after the loop runs in
    // normal colour depth too.
    ppLowColor = c.Low;
    TDC& dc = Canvas(40, 30);
    // Painting is limited to the intersection of the three rectangles: x from max(0, 2, 0) = 2 to
    // min(40, 38, 30) = 30 and y from max(0, 3, 0) = 3 to min(30, 28, 40) = 28, right and bottom
    // excluded.
    theme->DrawBackground(dc, Rect(0, 0, 40, 30), Rect(2, 3, 38, 28), Rect(0, 0, 30, 40), color, false, c.Flags);
    // Collecting the colours in a set makes the test independent of the metal's pattern: one
    // element means a flat fill, several mean a texture.
    std::set<TColor> inside;
    for (Integer y = 3; y < 28; ++y)
      for (Integer x = 2; x < 30; ++x) inside.insert(Px(x, y));
    if (c.Plain) {
      EXPECT_EQ(inside, std::set<TColor>{color}) << c.Flags;
    } else {
      EXPECT_GT(inside.size(), 1u) << c.Flags;
      // Checks that the texture covers the whole area, with no background pixel left between its
      // strokes.
      EXPECT_EQ(inside.count(kBack), 0u) << c.Flags;
    }
    // Outside the intersection nothing changes.
    EXPECT_EQ(Px(30, 10), kBack);
    // Together with the probe before it, one pixel just outside each side of the intersection:
    // right, left, top and bottom.
    EXPECT_EQ(Px(1, 10), kBack);
    EXPECT_EQ(Px(10, 2), kBack);
    EXPECT_EQ(Px(10, 28), kBack);
  }
  TDC& dc = Canvas(10, 10);
  // With the flag before the view flags set to true nothing is painted, although all three
  // rectangles cover the canvas.
  theme->DrawBackground(dc, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), color, true, vkToolbar);
  EXPECT_EQ(Px(5, 5), kBack);
}

TEST_F(AluminumThemeTest, HotButtonIsARoundedFillWithAntiAliasedCorners) {
  // The canvas is two columns wider and one row taller than the button, which leaves room for
  // probing just outside its right and bottom edges.
  TDC& dc = Canvas(12, 9);
  TppVexaItemState hot = ToolbarItem();
  hot.Highlight = hlHot;
  theme->DrawButton(dc, Rect(0, 0, 10, 8), hot);
  const TColor fill = theme->ButtonColors(4).Fill, frame = theme->ButtonColors(4).Frame;
  // If fill and frame were equal, the probes below couldn't tell an edge pixel from the inside, so
  // the test stops here.
  ASSERT_NE(fill, frame);
  // Corner size 2, mirrored into the four corners of (0,0)-(9,7).
  struct Probe {
    Integer X, Y;
    TColor Want;
  };
  // Alphas for corner size 2: 31 at the corner and 127 beside it, both over the background, then
  // 159 at the inner pixel. That one blends over the fill, so the fill must be drawn before the
  // frame. The other corners follow by x -> 9 - x and y -> 7 - y; (7, 7) mirrors (2, 0).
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

  // The main part meets the drop-down part on its right, so both right corners show the pure frame
  // colour while the left ones stay rounded.
  item.SplitPart = spSplitMain;
  TDC& dc = Canvas(12, 8);
  theme->DrawButton(dc, Rect(0, 0, 10, 8), item);
  EXPECT_EQ(Px(9, 0), frame);
  EXPECT_EQ(Px(9, 7), frame);
  EXPECT_EQ(Px(0, 0), Blended(kBack, frame, 31));

  item.SplitPart = spSplitDropDown;
  TDC& dc2 = Canvas(12, 8);
  // The rectangle starts at x = 3 but the shape is drawn from x = 2, so that its left line falls
  // on the last column of a main part ending at 3 and the two share one line.
  theme->DrawButton(dc2, Rect(3, 0, 10, 8), item);
  EXPECT_EQ(Px(2, 0), frame);  // one pixel further left, square
  EXPECT_EQ(Px(2, 7), frame);
  EXPECT_EQ(Px(1, 4), kBack);
  EXPECT_EQ(Px(9, 0), Blended(kBack, frame, 31));
}

TEST_F(AluminumThemeTest, CheckedItemsOnOpaqueToolbarsAreFramedInTheWindowFrameColour) {
  TppVexaItemState item = ToolbarItem();
  item.ViewFlags = vkToolbar | vkOpaqueItems;
  // On opaque toolbars the frame doesn't come from the button table: a checked item takes
  // COLOR_WINDOWFRAME, while its fill is still that of state 2.
  item.IsChecked = true;
  TDC& dc = Canvas(10, 8);
  theme->DrawButton(dc, Rect(0, 0, 10, 8), item);
  // Probes in the middle of the edge and of the area keep clear of the softened corners.
  EXPECT_EQ(Px(4, 0), RGB(0x30, 0x10, 0x50));
  EXPECT_EQ(Px(4, 4), theme->ButtonColors(2).Fill);
  // An idle item there gets the face colour and a grey frame.
  item.IsChecked = false;
  // Canvas starts again with a fresh background, and Px reads the new one from here on.
  TDC& dc2 = Canvas(10, 8);
  theme->DrawButton(dc2, Rect(0, 0, 10, 8), item);
  EXPECT_EQ(Px(4, 0), 0x9F9F9F);
  EXPECT_EQ(Px(4, 4), 0xDFDFDF);
}

TEST_F(AluminumThemeTest, RoundedFrameCornerTables) {
  // A colour with three different channels, so that a mix-up of channels in the corner blending
  // would show.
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
    // The four sizes belong to the four corners and can differ, as with split buttons; equal ones
    // let a single table serve for the opposite corner too.
    ppAluminumRoundedFrame(dc, Rect(0, 0, 12, 12), {k.Size, k.Size, k.Size, k.Size}, c);
    EXPECT_EQ(Px(k.X, k.Y), Blended(kBack, c, k.Alpha)) << k.Size << ": " << k.X << "," << k.Y;
    // Mirrored into the bottom-right corner.
    EXPECT_EQ(Px(11 - k.X, 11 - k.Y), Blended(kBack, c, k.Alpha)) << k.Size;
  }
  TDC& dc = Canvas(6, 6);
  // With clNone both the frame and the fill must leave the canvas alone; this is the colour that
  // idle and disabled buttons have.
  ppAluminumRoundedFrame(dc, Rect(0, 0, 6, 6), {2, 2, 2, 2}, clNone);
  ppAluminumRoundedFill(dc, Rect(0, 0, 6, 6), {2, 2, 2, 2}, clNone);
  EXPECT_EQ(Px(2, 0), kBack);
}

TEST_F(AluminumThemeTest, SeparatorIsOneLineInsetTwoOnlyWhenEnabled) {
  TppVexaItemState item = ToolbarItem();
  TDC& dc = Canvas(20, 6);
  theme->DrawSeparator(dc, Rect(0, 0, 20, 6), item, true, false);
  const TColor sep = theme->SeparatorColor();
  // The line lies at half the height, 6 / 2 = 3, and runs from x = 2 to 17, so two pixels stay
  // free at either end. Each column is checked, the free ones included.
  for (Integer x = 0; x < 20; ++x) EXPECT_EQ(Px(x, 3), x >= 2 && x < 18 ? sep : kBack) << x;
  EXPECT_EQ(Px(5, 2), kBack);
  // A disabled separator draws nothing at all, so the pixel that was on the line before must keep
  // the background.
  item.IsEnabled = false;
  TDC& dc2 = Canvas(20, 6);
  theme->DrawSeparator(dc2, Rect(0, 0, 20, 6), item, true, false);
  EXPECT_EQ(Px(5, 3), kBack);
}

TEST_F(AluminumThemeTest, RegistrationMakesAnInstanceWithItsOwnColours) {
  ppRegisterAluminumTheme();
  // Registering a second time must do no harm: the theme is still found by its name and can be
  // fetched.
  ppRegisterAluminumTheme();
  ASSERT_TRUE(ppIsThemeRegistered("Aluminum"));
  TppVexaTheme* t = ppGetTheme("Aluminum");
  EXPECT_EQ(t->ViewColor(vkToolbar | vkPlainToolbar), 0xDFDFDF);
  // The registered instance is a different object from the fixture's; it has the same colours
  // because both were computed from the same system colours.
  EXPECT_EQ(t->ViewColor(vkDockPanel), theme->DockPanelFaceColor());
  // Gives back what ppGetTheme handed out; t mustn't be used after this.
  ppReleaseTheme(t);
}

}  // namespace

namespace {

TEST_F(AluminumThemeTest, ToolbarBorderBevelAndGrip) {
  const TColor color = 0x00C8C8C8;
  struct Case {
    // Two bevelled borders with a handle, single and double, and one case with neither, in which
    // no grip dot may appear.
    Byte BorderStyle;
    Integer HandleStyle;
    bool Dots;
  };
  for (const Case& c : {Case{1, dhSingle, true}, Case{1, dhDouble, true}, Case{0, dhNone, false}}) {
    TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, c.HandleStyle, c.BorderStyle);
    tb.ClientWidth = 60;
    tb.ClientHeight = 26;
    tb.Color = color;
    TDC& dc = Canvas(60, 26);
    theme->DrawToolbarBorder(dc, Rect(0, 0, 60, 26), tb);
    if (c.BorderStyle == 1) {
      // Light on the top and left edge, dark on the right and bottom one, read at the middle of
      // each edge where no corner softening reaches.
      EXPECT_EQ(Px(30, 0), ppShiftColor(color, 32));
      EXPECT_EQ(Px(0, 13), ppShiftColor(color, 32));
      EXPECT_EQ(Px(30, 25), ppShiftColor(color, -96));
      EXPECT_EQ(Px(59, 13), ppShiftColor(color, -96));
    }
    Integer dark = 0, untouched = 0;
    // The width of the grip area as the theme utilities compute it, so the search below adapts to
    // the handle style.
    const Integer strip = ppDragHandleSize(tb);
    for (Integer y = 0; y < 26; ++y)
      for (Integer x = 0; x < 60; ++x) {
        if (Px(x, y) == kBack) ++untouched;
        // The bevel's dark edge has the same -96 shade as the dots. Starting at x = 2 and leaving
        // out rows 0 and 25 keeps the bevel out of the count.
        if (x >= 2 && x < 2 + strip && y > 0 && y < 25 && Px(x, y) == ppShiftColor(color, -96)) ++dark;
      }
    // The border has to paint its whole rectangle, since any pixel left over would show what was
    // there before.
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
  // Set to clNone so that the last check can prove that the font's colour is put back after the
  // caption is drawn.
  dc.GetFont()->SetColor(clNone);
  theme->DrawCaption(dc, Rect(2, 2, 38, 22), item, "IH", DT_SINGLELINE, false);
  // The minima start at 100, beyond the 40 columns of the canvas, so the first matching pixel
  // replaces them.
  Integer minLight = 100, minInk = 100, light = 0, ink = 0;
  for (Integer y = 0; y < 24; ++y)
    for (Integer x = 0; x < 40; ++x) {
      // The comma keeps both the count and the minimum under the if; as two statements the second
      // would run for every pixel.
      if (Px(x, y) == ppShiftColor(0xDFDFDF, 16)) ++light, minLight = std::min(minLight, x);
      if (Px(x, y) == theme->ButtonColors(0).Text) ++ink, minInk = std::min(minInk, x);
    }
  // Both colours must have been found in number before their leftmost columns mean anything.
  ASSERT_GT(ink, 20);
  ASSERT_GT(light, 5);
  // The light copy starts one column to the right of the text, which makes the letters look
  // pressed into the face.
  EXPECT_EQ(minLight, minInk + 1);
  EXPECT_EQ(dc.GetFont()->GetColor(), clNone);
}

TEST_F(AluminumThemeTest, MenuLineSplitLineAndSubmenuArrow) {
  const Integer cw = GetSystemMetrics(SM_CXMENUCHECK);
  struct Case {
    bool Enabled;
    Byte Highlight;
    // An idle line's split line is plain grey; a hot one takes the frame colour of the highlight,
    // a disabled one the disabled text colour, the same as its arrow.
    TColor Line, Arrow;
  };
  const Case cases[] = {
      {true, hlNone, 0x9F9F9F, theme->MenuColors(0).Text},
      {true, hlHot, theme->MenuColors(2).Frame, theme->MenuColors(2).Text},
      {false, hlNone, theme->MenuColors(1).Text, theme->MenuColors(1).Text},
  };
  for (const Case& c : cases) {
    TppVexaItemState line = MenuLine();
    // The flags are added to those of MenuLine(), which stay in force.
    line.ItemFlags |= ifSplit | ifSubmenu;
    line.IsEnabled = c.Enabled;
    line.Highlight = c.Highlight;
    TDC& dc = Canvas(80, 20);
    theme->DrawMenuItem(dc, Rect(0, 0, 80, 20), line);
    // The split line stands just left of the arrow column, whose width is that of a menu check
    // mark. With cw = 15 it would be at 80 - 15 - 1 = 64.
    const Integer lx = 80 - cw - 1;
    EXPECT_EQ(Px(lx, 5), c.Line) << int(c.Highlight) << c.Enabled;
    EXPECT_EQ(Px(lx, 1), c.Line);
    // The left edge of the arrow, two thirds of cw from the right end: with cw = 15 it would be 80
    // - 10 = 70. The arrow points right, four pixels wide on its middle row 10 and three rows up
    // at its base column.
    const Integer x = 80 - (2 * cw) / 3;
    EXPECT_EQ(Px(x, 10), c.Arrow);
    EXPECT_EQ(Px(x + 3, 10), c.Arrow);
    EXPECT_EQ(Px(x, 7), c.Arrow);
    // One pixel to the left and one to the right of the arrow must have another colour, which
    // fixes its width at exactly four.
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
  // Hot and pushed boxes borrow the button states 4 and 3. A disabled box isn't filled, so its
  // inside shows the canvas, and an unchecked one shows the window colour where the mark would be.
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
    // The box is one pixel smaller than its rectangle on each side, so the corner of the canvas
    // stays free and the frame line is at x = 1.
    EXPECT_EQ(Px(0, 0), kBack) << c.State;
    EXPECT_EQ(Px(1, 7), c.Frame) << c.State;
    EXPECT_EQ(Px(3, 3), c.Inside) << c.State;
    // The mark's corner point: x = 6, y = 8.
    EXPECT_EQ(Px(6, 8), c.Mark) << c.State;
  }
}

TEST_F(AluminumThemeTest, EditFieldFrames) {
  // The two greys are the toolbar face 0xDFDFDF raised and lowered by 0x10; they make the sunken
  // edge around a field.
  const TColor window = RGB(0xFF, 0xFE, 0xFC), lt = 0xEFEFEF, dk = 0xCFCFCF;
  struct Case {
    Cardinal ViewFlags;
    bool Enabled;
    Byte Highlight;
    TColor Outer, Second, Third;  // pixels (0, 5), (1, 5), (2, 5); right edge at (19, 5)
    TColor Right;
  };
  // A hot field has a flat frame with a window-coloured ring inside. An idle one on a toolbar is
  // sunken: dark at the left, light at the right, with a grey ring inside. On a popup only that
  // grey ring is left, and a disabled field has the light ring in its place. The third pixel
  // belongs to the field and stays untouched in every case.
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
  // Only the border is asked for, so no caption can cover the rings.
  info.RedrawPart = rpBorder;
  info.Color = 0x00A0B0C0;
  TDC& dc = Canvas(40, 30);
  theme->DrawFloatingBorder(dc, Rect(0, 0, 40, 30), info);
  // With a border of 3 the two outer rings have this grey and the innermost one the window's own
  // colour; x = 3 is already inside and mustn't be painted.
  const TColor b = 0x888888;
  EXPECT_EQ(Px(0, 10), b);
  EXPECT_EQ(Px(1, 10), b);
  EXPECT_EQ(Px(2, 10), info.Color);
  EXPECT_EQ(Px(37, 10), info.Color);
  EXPECT_EQ(Px(3, 10), kBack);
  // The outermost corner pixels are an even mix of ring and window colour, which takes the edge
  // off the corner.
  EXPECT_EQ(Px(0, 0), ppMixColorPair(b, info.Color, 127));
  EXPECT_EQ(Px(39, 29), ppMixColorPair(b, info.Color, 127));

  TppVexaDockPanelState panel;
  panel.Color = 0x00908070;
  TDC& dc2 = Canvas(30, 20);
  theme->DrawDockPanelFrame(dc2, Rect(0, 0, 30, 20), panel);
  // The panel has two rings: metal outside and its own colour inside. The corner pixels of the
  // inner ring, such as (1, 1) and (28, 18), are metal again, which rounds it.
  EXPECT_EQ(Px(0, 10), 0xC7C7C7);
  EXPECT_EQ(Px(1, 10), panel.Color);
  EXPECT_EQ(Px(1, 1), 0xC7C7C7);
  EXPECT_EQ(Px(28, 18), 0xC7C7C7);
  EXPECT_EQ(Px(2, 10), kBack);
}

TEST_F(AluminumThemeTest, DropDownArrowIsNeverShifted) {
  // Draws the arrow in the given state and returns the pixels that have its text colour, so that
  // positions can be compared although the colour changes with the state.
  auto ink = [&](bool pressed, bool checked) {
    TppVexaItemState item = ToolbarItem();
    item.IsPressed = pressed;
    item.IsChecked = checked;
    TDC& dc = Canvas(12, 12);
    theme->DrawDropDownArrow(dc, Rect(0, 0, 12, 12), item);
    // A set of coordinates, not of colours: comparing two of them shows any shift of the arrow by
    // even one pixel.
    std::set<std::pair<Integer, Integer>> out;
    for (Integer y = 0; y < 12; ++y)
      for (Integer x = 0; x < 12; ++x)
        if (Px(x, y) == theme->ItemTextColor(item)) out.insert({x, y});
    return out;
  };
  const auto plain = ink(false, false);
  EXPECT_TRUE(plain.count({6, 5}));  // the centre (6, 5)
  // The top row reaches two pixels to the left of the centre column, and the tip is two rows below
  // it: a triangle pointing down.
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
  // Strictly between the opener's end columns the border is a mixture: both fill and frame must
  // occur, and no third colour may.
  for (Integer x = 5; x < 23; ++x) open.insert(Px(x, 0));
  EXPECT_EQ(open, (std::set<TColor>{fill, frame}));
  // To the right of the opener the border is closed again.
  EXPECT_EQ(Px(30, 0), frame);
}

TEST_F(AluminumThemeTest, StatusBarPaneLines) {
  struct Case {
    Integer Part, X;
  };
  // The line of an inner pane stands four pixels from the right end, 40 - 4 = 36, that of the last
  // pane in the final column 39.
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
  // The background begins with a row 16 shades darker than StatusColor(), which sets the bar off
  // from what lies above it.
  EXPECT_EQ(Px(10, 0), ppShiftColor(0xCFCFCF, -16));
  EXPECT_NE(Px(10, 12), kBack);
}

}  // namespace

namespace {

// ---- bevel corners ----------------------------------------------------------------------------

// A bevel with all four corners cut by 2: the outermost pixel at alpha 31, the
// two edge pixels at 207 over the metal colour; light top-left, dark
// bottom-right, and in the other two corners mixes of both: 191 parts light on
// the light edge, 63 on the dark edge, 127 at the corner itself.
TEST_F(AluminumThemeTest, ToolbarBevelCornersMixLightAndDark) {
  TppVexaToolbarState tb;
  tb.ViewFlags = vkToolbar | vkPlainToolbar;
  tb.BorderStyle = 1;
  tb.Color = 0x00A0B8C8;
  TDC& dc = Canvas(30, 20);
  theme->DrawToolbarBorder(dc, Rect(0, 0, 30, 20), tb);
  // The corner blends use metal as the old colour and not the canvas, since the toolbar's metal
  // background is painted before the bevel.
  const TColor lt = ppShiftColor(tb.Color, 32), dk = ppShiftColor(tb.Color, -96), metal = 0xC7C7C7;
  // The last argument is the share of the first colour: 191 is about three quarters light, 63
  // about one quarter.
  const TColor m63 = ppMixColorPair(lt, dk, 63), m127 = ppMixColorPair(lt, dk, 127),
               m191 = ppMixColorPair(lt, dk, 191);
  struct Probe {
    Integer X, Y;
    TColor Want;
  };
  // At the top right the bevel turns from light to dark, so the shares fall along the curve: 191
  // at (28, 0), 127 at (29, 0), 63 at (29, 1). The bottom left is the same the other way round.
  // The last row holds the first and last fully covered pixel of each edge, for instance x = 2 and
  // 27 at the top.
  const Probe probes[] = {
      {0, 0, Blended(metal, lt, 31)},     {1, 0, Blended(metal, lt, 207)},    {0, 1, Blended(metal, lt, 207)},
      {29, 0, Blended(metal, m127, 31)},  {28, 0, Blended(metal, m191, 207)}, {29, 1, Blended(metal, m63, 207)},
      {29, 19, Blended(metal, dk, 31)},   {28, 19, Blended(metal, dk, 207)},  {29, 18, Blended(metal, dk, 207)},
      {0, 19, Blended(metal, m127, 31)},  {1, 19, Blended(metal, m63, 207)},  {0, 18, Blended(metal, m191, 207)},
      {2, 0, lt},  {27, 0, lt},  {0, 2, lt},  {0, 17, lt},  {2, 19, dk},  {27, 19, dk},  {29, 2, dk},  {29, 17, dk},
  };
  for (const Probe& p : probes) EXPECT_EQ(Px(p.X, p.Y), p.Want) << p.X << "," << p.Y;
}

// The dock panel's caption strip is rounded on its outer corners only; the
// inner pixel of a rounded corner blends over the caption's gradient.
TEST_F(AluminumThemeTest, DockPanelCaptionBevelIsRoundedOnItsOuterCornersOnly) {
  const Integer capH = GetSystemMetrics(SM_CYSMCAPTION);
  // The caption's dark edge is only 64 darker than the face, where the toolbar's bevel uses 96.
  const TColor face = 0xDFDFDF, lt = ppShiftColor(face, 32), dk = ppShiftColor(face, -64);
  for (bool vertical : {true, false}) {
    TppVexaDockPanelState panel;
    panel.Color = 0x00908070;
    panel.ShowCaption = true;
    panel.Vertical = vertical;
    TDC& dc = Canvas(60, 50);
    theme->DrawDockPanelFrame(dc, Rect(0, 0, 60, 50), panel);
    // The strip inside the two rings, less its separating line.
    const TRect s = vertical ? Rect(2, 2, 58, 2 + capH - 1) : Rect(2, 2, 2 + capH - 1, 48);
    // The last column and the last row that belong to the strip, since Right and Bottom are
    // excluded.
    const Integer r = s.Right - 1, b = s.Bottom - 1;
    // The line right after the strip separates it from the panel's contents and has the panel's
    // colour.
    EXPECT_EQ(vertical ? Px(10, s.Bottom) : Px(s.Right, 10), panel.Color) << vertical;
    // Top-left: rounded in both; the inner pixel over the gradient row or column.
    // (the gradient runs across the strip: rows of one colour on a vertical panel, columns on a horizontal one)
    if (vertical)
      EXPECT_EQ(Px(2, 3), Blended(Px(6, 3), lt, 207));
    else
      EXPECT_EQ(Px(3, 2), Blended(Px(3, 6), lt, 207));
    // The gradient under the corner can't be read back once it is covered, so a pixel further
    // along the same row or column, four beyond the edge, supplies it. The gradient has one colour
    // there.
    EXPECT_EQ(Px(3, 3), Blended(vertical ? Px(6, 3) : Px(3, 6), lt, 127)) << vertical;
    EXPECT_EQ(Px(4, 2), lt);
    // The square corners take the edge colours right into the corner.
    if (vertical) {
      EXPECT_NE(Px(r, 2), dk);  // rounded (top-right)
      // At a square corner the dark bottom line takes the corner pixel, and the light left edge
      // runs down to the row just above it.
      EXPECT_EQ(Px(2, b), dk);
      EXPECT_EQ(Px(2, b - 1), lt);
      EXPECT_EQ(Px(r, b), dk);
      EXPECT_EQ(Px(3, b - 1), Px(6, b - 1));  // no inner softening there
    } else {
      EXPECT_NE(Px(2, b), dk);  // rounded (bottom-left)
      // On a horizontal panel the square corners are on the right: the dark right edge takes the
      // top corner, and the light top line ends one pixel before it.
      EXPECT_EQ(Px(r, 2), dk);
      EXPECT_EQ(Px(r - 1, 2), lt);
      EXPECT_EQ(Px(r, b), dk);
      EXPECT_EQ(Px(r - 1, 3), Px(r - 1, 6));
    }
  }
}

// The floating caption's bevel is one pixel larger than the caption, rounded
// over the border colour at the top and square at the bottom.
TEST_F(AluminumThemeTest, FloatingCaptionBevelIsSquareAtTheBottom) {
  TppVexaFloatingInfo info;
  info.BorderSize = TPoint{3, 3};
  info.ClientWidth = 50;
  info.ClientHeight = 20;
  info.ShowCaption = true;
  // Border and caption are drawn in one call; the caption's rounded top corners blend over the
  // border colour, so the border has to be there first.
  info.RedrawPart = rpBorder | rpCaption;
  info.Color = 0x00A0B0C0;
  TDC& dc = Canvas(56, 50);
  theme->DrawFloatingBorder(dc, Rect(0, 0, 56, 50), info);
  TRect c;
  ppFloatingCaptionRect(info, true, false, c);
  // The last two rows of the rectangle aren't caption face: the first holds the bevel's bottom
  // line, the second a line of the border colour. The window's colour follows where the rectangle
  // originally ended.
  c.Bottom -= 2;
  // One pixel larger on every side; its bottom line therefore falls on the first of the two rows
  // just taken off.
  const TRect v = Rect(c.Left - 1, c.Top - 1, c.Right + 1, c.Bottom + 1);
  const TColor face = 0xDFDFDF, lt = ppShiftColor(face, 32), dk = ppShiftColor(face, -16), b = 0x888888;
  const Integer r = v.Right - 1, bt = v.Bottom - 1;
  struct Probe {
    Integer X, Y;
    TColor Want;
  };
  // The top corners use the same alphas and mixes as the toolbar's bevel, but over the border grey
  // b. At the bottom the pure edge colours reach the corners, the dark line taking both ends.
  const Probe probes[] = {
      {v.Left, v.Top, Blended(b, lt, 31)},
      {v.Left + 1, v.Top, Blended(b, lt, 207)},
      {r, v.Top, Blended(b, ppMixColorPair(lt, dk, 127), 31)},
      {r - 1, v.Top, Blended(b, ppMixColorPair(lt, dk, 191), 207)},
      {r, v.Top + 1, Blended(b, ppMixColorPair(lt, dk, 63), 207)},
      {v.Left, bt, dk},
      {v.Left, bt - 1, lt},
      {r, bt, dk},
      {r, bt - 1, dk},
      {v.Left + 5, bt + 1, b},
      {v.Left + 5, bt + 2, info.Color},
  };
  for (const Probe& p : probes) EXPECT_EQ(Px(p.X, p.Y), p.Want) << p.X << "," << p.Y;
  // The caption's last row is the gradient right into its corners.
  EXPECT_EQ(Px(c.Left, c.Bottom - 1), Px(c.Left + 5, c.Bottom - 1));
  // Reading both ends of the row against a pixel inside it shows that no corner softening has
  // touched the caption at the bottom.
  EXPECT_EQ(Px(c.Right - 1, c.Bottom - 1), Px(c.Left + 5, c.Bottom - 1));
}

// ---- grip ---------------------------------------------------------------------------------------

// Dot cells 4 pixels apart, centred in the grip area; their dark pixel is
// the -96 shade. Single and double handles both give one dot per row; the
// wider strip of a toolbar with a close button gives two, below the button.
TEST_F(AluminumThemeTest, GripDotsOfAHorizontalToolbar) {
  struct Case {
    Integer HandleStyle;
    bool Close;
    // Columns and rows of the dark pixel of each cell; the expected dots are all their
    // combinations.
    std::vector<Integer> Xs, Ys;
  };
  // The rows are 4 apart, from 5 to 21. With the close button present the first three would lie
  // beside or under it, so only 17 and 21 remain, now with two columns.
  const Case cases[] = {
      {dhSingle, false, {4}, {5, 9, 13, 17, 21}},
      {dhDouble, false, {5}, {5, 9, 13, 17, 21}},
      {dhDouble, true, {6, 10}, {17, 21}},
  };
  const TColor color = 0x00C0C8D0;
  for (const Case& c : cases) {
    // Border style 0 leaves out the bevel, whose dark edge has the dots' shade and would be found
    // by the search below.
    TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, c.HandleStyle, 0, c.Close ? cbsPresent : 0);
    tb.BorderSize = TPoint{2, 2};
    // The client area plus a border of 2 on each side gives the canvas: 56 + 4 = 60 and 22 + 4 =
    // 26.
    tb.ClientWidth = 56;
    tb.ClientHeight = 22;
    tb.Color = color;
    TDC& dc = Canvas(60, 26);
    theme->DrawToolbarBorder(dc, Rect(0, 0, 60, 26), tb);
    std::set<std::pair<Integer, Integer>> want;
    for (Integer y : c.Ys)
      for (Integer x : c.Xs) want.insert({x, y});
    // Compares the complete set over the whole canvas, so an additional dot fails as much as a
    // missing one.
    EXPECT_EQ(PixelsOf(ppShiftColor(color, -96)), want) << c.HandleStyle << c.Close;
    // One cell in full.
    const Integer x = c.Xs[0] - 1, y = c.Ys[0] - 1;
    EXPECT_EQ(Px(x, y), ppShiftColor(color, -24));
    EXPECT_EQ(Px(x, y + 1), ppShiftColor(color, -32));
    EXPECT_EQ(Px(x + 1, y), ppShiftColor(color, -32));
    EXPECT_EQ(Px(x + 2, y + 1), ppShiftColor(color, 24));
    EXPECT_EQ(Px(x + 1, y + 2), ppShiftColor(color, 24));
    EXPECT_EQ(Px(x + 2, y + 2), ppShiftColor(color, 18));
  }
}

}  // namespace

namespace {

// ---- images -----------------------------------------------------------------------------------

// A 6 x 6 image whose only opaque pixels are a 2 x 2 block at (2, 2), drawn at
// (10, 10): the block lands on (12..13, 12..13); a copy moved by (+1, +1)
// shows at (14, 14), one moved by (-1, -1) at (11, 11).
TEST_F(AluminumThemeTest, ImagesByState) {
  const TColor ink = 0x00405080;
  std::vector<TColor> pixels(36, kClearPixel);
  // Pixels are stored row by row, so (2, 2) is at index 2 * 6 + 2 = 14.
  for (Integer y : {2, 3})
    for (Integer x : {2, 3}) pixels[y * 6 + x] = ink;
  auto list = MakeImageList(6, 6, {pixels});
  // The silhouette expected below is the pressed fill made lighter by 24; the test relies on the
  // fill being at least this bright.
  ASSERT_GE(ppLuminance(theme->ButtonColors(3).Fill), 80);
  const TColor silhouette = ppShiftColor(theme->ButtonColors(3).Fill, 24);
  // Weights of 200 and 55 add up to 255 while the shift divides by 256, so the result can be
  // slightly darker than either colour: 255 over 255 gives 254.
  auto translucent = [](TColor img, TColor back) {
    TColor out = 0;
    for (int shift = 0; shift < 24; shift += 8)
      out |= ((((img >> shift) & 0xFF) * 200 + ((back >> shift) & 0xFF) * 55) >> 8) << shift;
    return out;
  };
  // What a probe should show. kPlain means the image's own colour at the block, but the silhouette
  // colour at the lower right.
  enum Look { kPlain, kTranslucent, kShadowed, kNone };
  struct Case {
    const char* Name;
    bool Enabled, Pressed, Checked, PopupOpen, WhiteFace;
    Byte Highlight;
    Look Block;
    Look DownRight, UpLeft;  // kShadowed: darkened background; kPlain: the silhouette colour
  };
  // Only a hot item has a copy beside the image: a shadow to the lower right, or, when pressed,
  // the silhouette there and a shadow to the upper left. An open popup brings back the plain hot
  // look, and checked items have no copies. An idle image is translucent unless button faces are
  // white.
  const Case cases[] = {
      {"idle", true, false, false, false, false, hlNone, kTranslucent, kNone, kNone},
      {"idle on white faces", true, false, false, false, true, hlNone, kPlain, kNone, kNone},
      {"hot", true, false, false, false, false, hlHot, kPlain, kShadowed, kNone},
      {"hot and pressed", true, true, false, false, false, hlHot, kPlain, kPlain, kShadowed},
      {"hot, pressed, popup open", true, true, false, true, false, hlHot, kPlain, kShadowed, kNone},
      {"checked", true, false, true, false, false, hlNone, kPlain, kNone, kNone},
      {"checked and hot", true, false, true, false, false, hlHot, kPlain, kNone, kNone},
      {"disabled", false, false, false, false, false, hlNone, kShadowed, kNone, kNone},
  };
  for (const Case& c : cases) {
    TppVexaItemState item = ToolbarItem();
    item.IsEnabled = c.Enabled;
    item.IsPressed = c.Pressed;
    item.IsChecked = c.Checked;
    item.PopupOpen = c.PopupOpen;
    item.Highlight = c.Highlight;
    // This too is a global switch; each case sets it, and the last one leaves it at false.
    ppWhiteButtonFace = c.WhiteFace;
    Canvas(30, 30);
    theme->DrawImage(*dc_, Rect(10, 10, 16, 16), item, list.get(), 0);
    auto check = [&](Integer x, Integer y, Look want, bool silhouetteIsPlain) {
      const TColor p = Px(x, y);
      switch (want) {
        case kPlain: EXPECT_EQ(p, silhouetteIsPlain ? silhouette : ink) << c.Name << " " << x; break;
        case kTranslucent: EXPECT_EQ(p, translucent(ink, kBack)) << c.Name; break;
        case kNone: EXPECT_EQ(p, kBack) << c.Name << " " << x; break;
        // The darkened colour isn't computed here. It's enough that the pixel was changed and
        // shows neither the image nor the silhouette.
        case kShadowed:
          EXPECT_NE(p, kBack) << c.Name << " " << x;
          EXPECT_NE(p, ink) << c.Name << " " << x;
          EXPECT_NE(p, silhouette) << c.Name << " " << x;
          break;
      }
    };
    // A copy moved by (-1, -1) covers 11 to 12 and so overlaps the block at (12, 12). Seeing the
    // image's colour there in the pressed case means the image is drawn after its shadow.
    check(12, 12, c.Block, false);
    check(14, 14, c.DownRight, true);
    check(11, 11, c.UpLeft, false);
    // The first pixel outside the 6 x 6 target must keep the background.
    EXPECT_EQ(Px(16, 16), kBack) << c.Name;
  }
}

// ---- close buttons ----------------------------------------------------------------------------

// The toolbar's close button: at its rectangle moved one pixel towards the
// grip, a rounded box in the state's colours (none when idle), and the cross
// in black when hot or pressed, else in 0x3F3F3F.
TEST_F(AluminumThemeTest, ToolbarCloseButtonBoxes) {
  struct Case {
    bool Vertical;
    Cardinal State;
    int ButtonState;
  };
  // The last case has both flags set: pressed wins over hot. State 0 has neither fill nor frame,
  // so only its cross is looked for.
  for (const Case& c : {Case{false, cbsHot, 4}, Case{false, cbsPressed, 3}, Case{false, 0, 0},
                        Case{true, cbsHot, 4}, Case{true, cbsPressed | cbsHot, 3}}) {
    // No handle and border style 0, so neither dots nor bevel get in the way of the button.
    TppVexaToolbarState tb = DraggableToolbar(vkToolbar | vkPlainToolbar, dhNone, 0, cbsPresent | c.State);
    tb.Vertical = c.Vertical;
    tb.BorderSize = TPoint{2, 2};
    tb.ClientWidth = c.Vertical ? 22 : 56;
    tb.ClientHeight = c.Vertical ? 56 : 22;
    tb.Color = 0x00C0C8D0;
    TDC& dc = Canvas(c.Vertical ? 26 : 60, c.Vertical ? 60 : 26);
    theme->DrawToolbarBorder(dc, Rect(0, 0, c.Vertical ? 26 : 60, c.Vertical ? 60 : 26), tb);
    // Side 13: at (2, 2) moved left, or at (22 + 2 - 13, 2) moved up.
    const TRect box = c.Vertical ? Rect(11, 1, 24, 14) : Rect(1, 2, 14, 15);
    const TppVexaStateColors& s = theme->ButtonColors(c.ButtonState);
    // The frame is read at the middle of each side because the corners are rounded and blended.
    const Integer mx = (box.Left + box.Right) / 2, my = (box.Top + box.Bottom) / 2;
    if (c.ButtonState != 0) {
      for (auto [x, y] : {std::pair{mx, box.Top}, std::pair{mx, box.Bottom - 1}, std::pair{box.Left, my},
                          std::pair{box.Right - 1, my}})
        EXPECT_EQ(Px(x, y), s.Frame) << c.Vertical << c.State << ": " << x << "," << y;
      EXPECT_EQ(Px(box.Left + 1, box.Top + 2), s.Fill) << c.Vertical << c.State;
      EXPECT_EQ(Px(box.Right - 2, box.Bottom - 3), s.Fill) << c.Vertical << c.State;
      EXPECT_NE(Px(box.Left - 1, my), s.Frame);
      EXPECT_NE(Px(mx, box.Bottom), s.Frame);
    }
    // The cross is recognised by colour over the whole canvas, so its size and place can be
    // checked without knowing its shape.
    const auto black = PixelsOf(clBlack), grey = PixelsOf(0x3F3F3F);
    const auto& cross = c.State != 0 ? black : grey;
    EXPECT_EQ(cross.size(), 22u) << c.Vertical << c.State;  // the 7 x 6 panel cross
    for (auto [x, y] : cross) {
      // Strict comparisons: the cross must stay within the frame lines, not merely within the box.
      EXPECT_TRUE(x > box.Left && x < box.Right - 1 && y > box.Top && y < box.Bottom - 1) << x << "," << y;
    }
    EXPECT_TRUE((c.State != 0 ? grey : black).empty());
  }
}

// The floating caption's close button: the caption's right-end square less 3
// at the left and 1 at the right; an inactive caption shows the disabled
// state (no box, grey cross) even when hot.
TEST_F(AluminumThemeTest, FloatingCloseButtonBoxes) {
  struct Case {
    bool Active;
    Cardinal State;
    int ButtonState;
  };
  // The inactive caption gets the hot flag on purpose: it must still come out as the disabled
  // state 1.
  for (const Case& c : {Case{true, cbsHot, 4}, Case{true, cbsPressed, 3}, Case{false, cbsHot, 1}}) {
    TppVexaFloatingInfo info;
    info.BorderSize = TPoint{3, 3};
    info.ClientWidth = 60;
    info.ClientHeight = 20;
    info.ShowCaption = true;
    info.CaptionActive = c.Active;
    info.CloseButtonState = cbsPresent | c.State;
    info.RedrawPart = rpBorder | rpCaption;
    info.Color = 0x00A0B0C0;
    TDC& dc = Canvas(66, 50);
    theme->DrawFloatingBorder(dc, Rect(0, 0, 66, 50), info);
    TRect cap;
    ppFloatingCaptionRect(info, true, false, cap);
    cap.Bottom -= 2;
    const Integer h = cap.Bottom - cap.Top;
    // The square at the right end has the caption's height h. Taking 3 off its left and 1 off its
    // right leaves a box h - 4 wide and h high.
    const TRect box = Rect(cap.Right - h + 3, cap.Top, cap.Right - 1, cap.Bottom);
    const TppVexaStateColors& s = theme->ButtonColors(c.ButtonState);
    const Integer mx = (box.Left + box.Right) / 2, my = (box.Top + box.Bottom) / 2;
    // State 1 has no frame, so for the inactive caption only the cross is tested.
    if (s.Frame != clNone) {
      EXPECT_EQ(Px(box.Left, my), s.Frame) << c.State;
      EXPECT_EQ(Px(box.Right - 1, my), s.Frame) << c.State;
      EXPECT_EQ(Px(mx, box.Top), s.Frame) << c.State;
      EXPECT_EQ(Px(box.Left + 2, box.Top + 2), s.Fill) << c.State;
      EXPECT_NE(Px(box.Left - 1, my), s.Frame);
    }
    // The casts give both branches the same type, so the comparison with canvas pixels is made on
    // a TColor.
    const TColor strong = c.Active ? TColor(clBlack) : TColor(0x3F3F3F);
    const auto cross = PixelsOf(strong);
    EXPECT_EQ(cross.size(), 22u) << c.Active << c.State;
    for (auto [x, y] : cross) EXPECT_TRUE(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom);
  }
}

// The dock panel's close button sits at the caption strip's end, one pixel
// inside its square, and leaves the caption text out of it.
TEST_F(AluminumThemeTest, DockPanelCloseButtonBox) {
  const Integer capH = GetSystemMetrics(SM_CYSMCAPTION);
  struct Case {
    bool Vertical;
    Cardinal State;
    int ButtonState;
  };
  for (const Case& c : {Case{true, cbsPressed, 3}, Case{false, cbsHot, 4}}) {
    TppVexaDockPanelState panel;
    panel.Color = 0x00908070;
    panel.ShowCaption = true;
    panel.Vertical = c.Vertical;
    panel.CloseButtonState = cbsPresent | c.State;
    TDC& dc = Canvas(60, 50);
    theme->DrawDockPanelFrame(dc, Rect(0, 0, 60, 50), panel);
    // The same strip as in the caption bevel test: inside the two rings and without the separating
    // line.
    const TRect strip = c.Vertical ? Rect(2, 2, 58, 2 + capH - 1) : Rect(2, 2, 2 + capH - 1, 48);
    const Integer side = capH - 1;
    // The button sits at the right end of a horizontal strip and at the lower end of an upright
    // one. With capH = 17 the side is 16, the square (42, 2)-(58, 18) on a vertical panel, and the
    // box after shrinking (43, 3)-(57, 17).
    TRect box = c.Vertical ? Rect(strip.Right - side, strip.Top, strip.Right, strip.Bottom)
                           : Rect(strip.Left, strip.Bottom - side, strip.Right, strip.Bottom);
    InflateRect(box, -1, -1);
    const TppVexaStateColors& s = theme->ButtonColors(c.ButtonState);
    const Integer mx = (box.Left + box.Right) / 2, my = (box.Top + box.Bottom) / 2;
    EXPECT_EQ(Px(box.Left, my), s.Frame) << c.Vertical;
    EXPECT_EQ(Px(box.Right - 1, my), s.Frame) << c.Vertical;
    EXPECT_EQ(Px(mx, box.Top), s.Frame) << c.Vertical;
    EXPECT_EQ(Px(mx, box.Bottom - 1), s.Frame) << c.Vertical;
    EXPECT_EQ(Px(box.Left + 1, box.Top + 2), s.Fill) << c.Vertical;
    // Counts black on the whole canvas, so the cross must be complete and nothing else may be pure
    // black.
    EXPECT_EQ(PixelsOf(clBlack).size(), 22u) << c.Vertical;
  }
}

}  // namespace

namespace {

// ---- small parts ------------------------------------------------------------------------------

// The check mark: the Default's polyline around ((L + R) div 2 - 2,
// (T + B) div 2 + 1), without its highlight line, in the button table's text
// colour (also for menu lines).
TEST_F(AluminumThemeTest, CheckMarkUsesTheButtonTableText) {
  struct Case {
    TppVexaItemState Item;
    int ButtonState;
  };
  TppVexaItemState button = ToolbarItem(), line = MenuLine();
  button.IsChecked = line.IsChecked = true;
  line.Highlight = hlHot;
  // The hot, checked menu line maps to button state 6, although its other colours come from the
  // menu table.
  for (const Case& c : {Case{button, 2}, Case{line, 6}}) {
    TDC& dc = Canvas(16, 16);
    theme->DrawCheckMark(dc, Rect(0, 0, 16, 16), c.Item);
    const TColor ink = theme->ButtonColors(c.ButtonState).Text;
    // X = 6, Y = 9: (4,7) (6,9) (10,5) (10,6) (6,10) (4,8) (4,7).
    const std::set<std::pair<Integer, Integer>> want = {{4, 7}, {5, 8}, {6, 9},  {7, 8},  {8, 7},  {9, 6},
                                                        {10, 5}, {10, 6}, {9, 7}, {8, 8}, {7, 9}, {6, 10},
                                                        {5, 9},  {4, 8}};
    EXPECT_EQ(PixelsOf(ink), want) << c.ButtonState;
    // Ink and background together fill all 16 * 16 = 256 pixels, so no third colour, such as a
    // highlight line, was drawn.
    EXPECT_EQ(PixelsOf(ink).size() + PixelsOf(kBack).size(), 256u) << c.ButtonState;
  }
  // The two text colours must differ, or the comparison above couldn't show which table was used.
  EXPECT_NE(theme->ButtonColors(6).Text, theme->MenuColors(2).Text);
}

// The status bar's grip: pairs of diagonals (light, black), n from 2, with a
// gap of 1 (sides 9 to 12) or 2 (above 12) between the rounds.
TEST_F(AluminumThemeTest, StatusBarGripDiagonals) {
  struct Case {
    Integer Side;
    std::vector<Integer> Light, Dark;
  };
  // One case for each gap. Every round draws a light and a dark line and then skips the gap: the
  // light n grows by 2 at side 8, by 3 at side 10 and by 4 at side 20.
  const Case cases[] = {{8, {2, 4, 6}, {3, 5, 7}}, {10, {2, 5, 8}, {3, 6, 9}}, {20, {2, 6, 10}, {3, 7, 11}}};
  const TColor light = ppShiftColor(theme->StatusColor(), 64);
  for (const Case& c : cases) {
    TDC& dc = Canvas(c.Side, c.Side);
    theme->DrawStatusBar(dc, Rect(0, 0, c.Side, c.Side), sbGrip);
    const Integer r = c.Side, b = c.Side;
    // Line n runs from (r - n - 2, b - 2) up and right, without (r - 1, b - n - 3).
    auto line = [&](Integer n) {
      std::set<std::pair<Integer, Integer>> out;
      // Line n has n + 1 pixels. With side 10 and n = 2 they are (6, 8), (7, 7) and (8, 6); the
      // end point (9, 5) is left out.
      for (Integer i = 0; i <= n; ++i) out.insert({r - n - 2 + i, b - 2 - i});
      return out;
    };
    std::set<std::pair<Integer, Integer>> wantLight, wantDark;
    for (Integer n : c.Light) wantLight.merge(line(n));
    for (Integer n : c.Dark) wantDark.merge(line(n));
    // Only what lies on the canvas.
    std::erase_if(wantLight, [&](auto p) { return p.first < 0 || p.second < 0; });
    // Needed for the small side: at 8 the line n = 7 would start at x = 8 - 7 - 2 = -1 and end at
    // y = -1, and such pixels can't be found on the canvas.
    std::erase_if(wantDark, [&](auto p) { return p.first < 0 || p.second < 0; });
    EXPECT_EQ(PixelsOf(clBlack), wantDark) << c.Side;
    EXPECT_EQ(PixelsOf(light), wantLight) << c.Side;
  }
}

// Page-scroll buttons: the corner pixels of R become the button face before
// the rounded frame softens them; a pushed button is filled with the hot fill.
TEST_F(AluminumThemeTest, PageScrollButtonFaces) {
  const TColor face = C(clBtnFace);
  for (bool pushed : {true, false}) {
    TDC& dc = Canvas(14, 14);
    theme->DrawPageScrollButton(dc, Rect(0, 0, 14, 14), psbDown, pushed);
    // An unpushed button has a paler frame, about three quarters grey and one quarter window
    // colour; a pushed one takes the hot button's frame.
    const TColor frame = pushed ? theme->ButtonColors(4).Frame : ppMixColorPair(0x9F9F9F, C(clWindow), 192);
    // Alpha 63 is the corner of a size 1 frame. Its old colour is the button face, which must
    // therefore be put there before the frame is drawn.
    EXPECT_EQ(Px(0, 0), Blended(face, frame, 63)) << pushed;
    EXPECT_EQ(Px(13, 13), Blended(face, frame, 63)) << pushed;
    EXPECT_EQ(Px(6, 0), frame) << pushed;
    EXPECT_EQ(Px(0, 6), frame) << pushed;
    if (pushed) {
      // Read near the top and near the bottom: the pushed fill is flat, without the gradient of
      // the other case.
      EXPECT_EQ(Px(2, 2), theme->ButtonColors(4).Fill);
      EXPECT_EQ(Px(2, 11), theme->ButtonColors(4).Fill);
    } else {
      EXPECT_EQ(Px(2, 1), ppShiftColor(0xDFDFDF, 12));  // first gradient row
      // Top to bottom: rows of one colour, darkening.
      EXPECT_EQ(Px(2, 12), Px(11, 12));
      // Compares the red channel of the last inner row with that of the first, which is enough to
      // see the direction of a grey gradient.
      EXPECT_LT(Px(2, 12) & 0xFF, Px(2, 1) & 0xFF);
    }
    EXPECT_EQ(Px(7, 7), 0u) << pushed;  // the arrow
  }
}

}  // namespace
