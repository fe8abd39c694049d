// Golden pictures of every registered theme, compared pixel for pixel with
// the PNGs under tests/data/themes/ (GoldenImage.h tells how to write them
// afresh):
//  - the theme gallery's scene (ThemeGalleryScene.h) shown offscreen: the
//    dock with its toolbar, the floating toolbar, and the bar's submenu with
//    its nested submenu open, grabbed from the screen;
//  - a sheet of the theme's single drawings on a bitmap: items in every
//    state, arrows, chevrons, page-scroll and MDI buttons, menu lines in a
//    popup border, edit frames and buttons, dock-panel frames and toolbar
//    borders with their close buttons, floating borders, separators, check
//    boxes and the status bar, on the classic look, a low-colour screen and
//    with visual styles.
// A drawing change of any theme shows here as a difference; the failure
// names the picture drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/Window.h"
#include "tests/TestData.h"
#include "tests/toolbar/themes/FakeVisualStyles.h"
#include "tests/toolbar/themes/GoldenImage.h"
#include "tests/toolbar/themes/controls/ThemeGalleryScene.h"
#include "tests/toolbar/themes/ThemeTestSupport.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace {

using namespace themetest;

const std::vector<std::string> kThemes = {"Default", "OfficeXP", "Office2003", "Whidbey", "Aluminum"};

std::string GoldenPath(const std::string& name) {
  return std::string(FOLIAN_TEST_DATA) + "/themes/" + name + ".png";
}

// What earlier tests of the process may have left: the metal texture made
// from another seed, theme instances still held with colours of other system
// colours. Makes the texture afresh and has every instance rebuild its colours.
void SettleThemeState() {
  ppMakeNoiseProfiles();
  ppClearTextures();
  ppThemeManager()->BroadcastThemeChange();
}

// ---- the sheet -------------------------------------------------------------------------------

TppVexaItemState Item(Cardinal viewFlags, Cardinal itemFlags, bool enabled) {
  TppVexaItemState s;
  s.ViewFlags = viewFlags;
  s.ItemFlags = itemFlags | ifAppActive;
  s.IsEnabled = enabled;
  return s;
}

// The item states a button is drawn in: normal, hot, pressed, checked,
// checked and hot, disabled, disabled and highlighted, popup open.
std::vector<TppVexaItemState> ButtonStates(TppVexaItemState base) {
  std::vector<TppVexaItemState> out;
  auto add = [&](auto change) {
    TppVexaItemState s = base;
    change(s);
    out.push_back(s);
  };
  add([](TppVexaItemState&) {});
  add([](TppVexaItemState& s) { s.Highlight = hlHot; });
  add([](TppVexaItemState& s) { s.Highlight = hlHot, s.IsPressed = true; });
  add([](TppVexaItemState& s) { s.IsChecked = true; });
  add([](TppVexaItemState& s) { s.IsChecked = true, s.Highlight = hlHot; });
  add([](TppVexaItemState& s) { s.IsEnabled = false; });
  add([](TppVexaItemState& s) { s.IsEnabled = false, s.Highlight = hlDisabledSelected; });
  add([](TppVexaItemState& s) { s.IsPressed = true, s.PopupOpen = true; });
  return out;
}

// Draws every single drawing of the theme onto dc (kSheetWidth x
// kSheetHeight) but the floating borders; answers the height used.
constexpr Integer kSheetWidth = 344, kSheetHeight = 640;

Integer DrawSheet(TppVexaTheme& t, TDC& dc, TControl* captionOwner) {
  const TColor toolbarColor = t.ViewColor(vkToolbar | vkPlainToolbar);
  // Buttons with captions, in a toolbar and on an opaque toolbar.
  Integer y = 2;
  for (Cardinal view : {vkToolbar | vkPlainToolbar, vkToolbar | vkOpaqueItems}) {
    ppFillRectColor(dc, Rect(0, y - 2, kSheetWidth, y + 24), t.ViewColor(view));
    Integer x = 2;
    for (const TppVexaItemState& s : ButtonStates(Item(view, ifToolbarStyle, true))) {
      const TRect r = Rect(x, y, x + 30, y + 22);
      t.DrawButton(dc, r, s);
      if (view == (vkToolbar | vkPlainToolbar))
        t.DrawCaption(dc, r, s, "Ab", DT_SINGLELINE | DT_CENTER | DT_VCENTER, false);
      x += 32;
    }
    // A drop-down button and the arrow of a split one.
    for (Byte part : {spDropDownButton, spSplitDropDown}) {
      TppVexaItemState s = Item(view, ifToolbarStyle | ifSubmenu | (part == spSplitDropDown ? ifSplit : 0), true);
      s.SplitPart = part;
      s.Highlight = hlHot;
      const TRect r = Rect(x, y, x + 14, y + 22);
      t.DrawButton(dc, r, s);
      t.DrawDropDownArrow(dc, r, s);
      x += 16;
    }
    y += 26;
  }
  // Drop-down arrows and chevrons in their states; vertical ones.
  Integer x = 2;
  const TppVexaItemState dropDown = Item(vkToolbar | vkPlainToolbar, ifToolbarStyle | ifSubmenu, true);
  for (const TppVexaItemState& base : ButtonStates(dropDown)) {
    TppVexaItemState s = base;
    t.DrawDropDownArrow(dc, Rect(x, y, x + 12, y + 20), s);
    t.DrawChevron(dc, Rect(x + 12, y, x + 24, y + 20), s);
    s.Vertical = true;
    t.DrawDropDownArrow(dc, Rect(x + 24, y, x + 36, y + 10), s);
    t.DrawChevron(dc, Rect(x + 24, y + 10, x + 40, y + 20), s);
    x += 42;
  }
  y += 22;
  // Page-scroll buttons: each kind, plain and pushed, in two sizes.
  x = 2;
  for (Integer kind : {psbUp, psbDown, psbLeft, psbRight})
    for (bool pushed : {false, true}) {
      const bool across = kind == psbUp || kind == psbDown;
      t.DrawPageScrollButton(dc, across ? Rect(x, y, x + 17, y + 11) : Rect(x, y, x + 11, y + 17), kind, pushed);
      t.DrawPageScrollButton(dc, Rect(x + 18, y, x + 36, y + 18), kind, pushed);
      x += 40;
    }
  y += 20;
  // MDI buttons in three states, frame controls, status bar parts.
  x = 2;
  for (Integer kind : {mdiClose, mdiMinimize, mdiRestore})
    for (const TppVexaItemState& s : {Item(vkToolbar | vkMenuBar, ifToolbarStyle, true),
                                      [] {
                                        TppVexaItemState h = Item(vkToolbar | vkMenuBar, ifToolbarStyle, true);
                                        h.Highlight = hlHot;
                                        return h;
                                      }(),
                                      [] {
                                        TppVexaItemState p = Item(vkToolbar | vkMenuBar, ifToolbarStyle, true);
                                        p.Highlight = hlHot, p.IsPressed = true;
                                        return p;
                                      }()}) {
      t.DrawMDIButton(dc, Rect(x, y, x + 16, y + 14), s, kind);
      x += 17;
    }
  for (Integer kind : {fcCheckBox, fcRadioButton})
    for (Cardinal state : {0u, fcsChecked, fcsMixed, fcsHot | fcsChecked, fcsPushed, fcsDisabled | fcsChecked}) {
      t.DrawFrameControl(dc, Rect(x, y, x + 13, y + 13), kind, state, 0);
      x += 14;
    }
  y += 16;
  {
    const TRect bar = Rect(2, y, 200, y + 20);
    t.DrawStatusBar(dc, bar, sbBackground);
    t.DrawStatusBar(dc, Rect(4, y + 2, 80, y + 18), sbPane);
    t.DrawStatusBar(dc, Rect(82, y + 2, 180, y + 18), sbLastPane);
    t.DrawStatusBar(dc, Rect(184, y + 4, 198, y + 18), sbGrip);
  }
  // A dock strip with its background.
  t.DrawDock(dc, Rect(202, y, 342, y + 20), Rect(202, y, 342, y + 20), ddpTop);
  t.DrawBackground(dc, Rect(202, y, 342, y + 20), Rect(210, y + 2, 280, y + 18), TRect{}, toolbarColor, false,
                   vkToolbar | vkPlainToolbar);
  y += 22;
  // Menu lines in a popup border opened from an item above it.
  {
    const TRect border = Rect(2, y, 124, y + 8 * 19 + 4);
    TppVexaPopupState popup;
    popup.ViewFlags = vkPopup | vkPopupMenu;
    popup.ParentRect = Rect(6, y - 20, 50, y + 1);
    popup.BorderSize = TPoint{2, 2};
    dc.GetBrush()->SetColor(t.ViewColor(vkPopup | vkPopupMenu));
    t.DrawPopupBorder(dc, border, popup);
    Integer ly = y + 2;
    std::vector<TppVexaItemState> lines;
    for (Cardinal flags : {0u, static_cast<Cardinal>(ifSubmenu)})
      for (TppVexaItemState s : ButtonStates(Item(vkPopup | vkPopupMenu, flags, true))) {
        if (s.IsPressed) continue;
        s.GutterWidth = 20;
        lines.push_back(s);
      }
    for (size_t i = 0; i < lines.size(); ++i) {
      const TppVexaItemState& s = lines[i];
      const Integer col = i < 8 ? 0 : 170;
      const Integer top = i < 8 ? ly + static_cast<Integer>(i) * 19 : ly + static_cast<Integer>(i - 8) * 19;
      const TRect r = Rect(4 + col, top, 122 + col, top + 19);
      t.DrawMenuItemBackground(dc, r, s);
      t.DrawMenuItem(dc, r, s);
      if (s.IsChecked) t.DrawCheckMark(dc, Rect(r.Left + 1, r.Top, r.Left + 21, r.Bottom), s);
    }
    // Separators: in a menu, in a toolbar across and upright.
    TppVexaItemState sep = Item(vkPopup | vkPopupMenu, 0, true);
    sep.GutterWidth = 20;
    t.DrawSeparator(dc, Rect(126, y, 168, y + 8), sep, true, false);
    TppVexaItemState bsep = Item(vkToolbar | vkPlainToolbar, ifToolbarStyle, true);
    t.DrawSeparator(dc, Rect(126, y + 10, 168, y + 16), bsep, true, true);
    t.DrawSeparator(dc, Rect(150, y + 20, 156, y + 44), bsep, false, false);
    y = border.Bottom + 2;
  }
  // Edit frames and their buttons (drop-down and spin) in their states.
  x = 2;
  for (Cardinal st : {0u, ebsHot, ebsPressed | ebsHot, ebsUpperPressed | ebsHot, ebsLowerPressed | ebsHot,
                      ebsDisabled}) {
    TppVexaItemState s = Item(vkToolbar | vkPlainToolbar, ifToolbarStyle, (st & ebsDisabled) == 0);
    if (st & ebsHot) s.Highlight = hlHot;
    TppVexaEditBoxState box;
    box.RightButtonWidth = 13;
    box.Button.ButtonKind = ebDropDown;
    box.Button.ButtonState = st;
    t.DrawEditFrame(dc, Rect(x, y, x + 52, y + 20), s, box);
    TppVexaEditButtonInfo drop{ebDropDown, st}, spin{ebSpin, st};
    t.DrawEditButton(dc, Rect(x + 38, y + 2, x + 50, y + 18), s, drop);
    t.DrawEditButton(dc, Rect(x + 38, y + 22, x + 50, y + 38), s, spin);
    x += 56;
  }
  y += 40;
  // Dock-panel frames with the caption and the close button's states, the
  // caption on top and on the left. The canvas brush is not the panel's colour.
  x = 2;
  for (bool vertical : {true, false})
    for (Cardinal close : {0u, cbsPresent, cbsPresent | cbsHot, cbsPresent | cbsPressed}) {
      TppVexaDockPanelState panel;
      panel.WindowHandle = wm::HandleOfControl(captionOwner);
      panel.ViewFlags = vkDockPanel;
      panel.Vertical = vertical;
      panel.ShowCaption = true;
      panel.BorderSize = TPoint{2, 2};
      panel.CloseButtonState = close;
      panel.Color = t.ViewColor(vkDockPanel);
      dc.GetBrush()->SetColor(0x00A0B0C0);
      const TRect r = vertical ? Rect(x, y, x + 80, y + 40) : Rect(x, y, x + 40, y + 70);
      t.DrawDockPanelFrame(dc, r, panel);
      x += vertical ? 84 : 44;
      if (vertical && close == (cbsPresent | cbsPressed)) x = 2, y += 42;
    }
  y += 72;
  // Toolbar borders with drag handles and close buttons, across and upright.
  x = 2;
  for (Integer grip : {static_cast<Integer>(dhDouble), static_cast<Integer>(dhSingle)})
    for (Cardinal close : {0u, cbsPresent | cbsHot, cbsPresent | cbsPressed}) {
      TppVexaToolbarState tb;
      tb.ViewFlags = vkToolbar | vkPlainToolbar;
      tb.AllowDrag = true;
      tb.BorderStyle = 1;
      tb.BorderSize = TPoint{2, 2};
      tb.DragHandleStyle = grip;
      tb.CloseButtonState = close;
      tb.Color = toolbarColor;
      dc.GetBrush()->SetColor(toolbarColor);
      tb.ClientWidth = 52, tb.ClientHeight = 22;
      t.DrawToolbarBorder(dc, Rect(x, y, x + 56, y + 26), tb);
      tb.Vertical = true;
      tb.ClientWidth = 22, tb.ClientHeight = 32;
      t.DrawToolbarBorder(dc, Rect(x, y + 28, x + 26, y + 64), tb);
      x += 57;
    }
  y += 66;
  return y;
}

// A floating border with its caption, active and hot or not, drawn at the
// canvas's origin as the window draws it.
TGoldenPicture FloatingBorder(TppVexaTheme& t, bool active) {
  TppVexaFloatingInfo info;
  info.ViewFlags = vkToolbar | vkFloating;
  info.ClientWidth = 100;
  info.ClientHeight = 20;
  info.ShowCaption = true;
  t.ViewBorderSize(info.ViewFlags, info.BorderSize);
  info.CloseButtonState = cbsPresent | (active ? cbsHot : 0);
  info.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  info.Caption = "Fl&oat";
  info.Color = t.ViewColor(vkToolbar | vkPlainToolbar);
  info.CaptionActive = active;
  const Integer w = info.ClientWidth + 2 * info.BorderSize.X;
  const Integer h = info.ClientHeight + 2 * info.BorderSize.Y + GetSystemMetrics(SM_CYSMCAPTION);
  std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(w, h);
  dc->FillRect(Rect(0, 0, w, h), kBack);
  t.DrawFloatingBorder(*dc, Rect(0, 0, w, h), info);
  return TGoldenPicture::Of(*dc, Rect(0, 0, w, h));
}

// The looks a sheet is drawn in: every theme on the classic look; on a
// low-colour screen the themes of the flat family (which read it); with
// visual styles the Default theme and the one derived from it.
enum TLook { lkClassic, lkLowColor, lkStyled };
// Whidbey draws alike on every screen depth and Aluminum ignores the styles:
// those cases compare with the classic picture.
struct TSheetCase {
  const char* Theme;
  TLook Look;
  TLook GoldenLook;
};
const TSheetCase kSheets[] = {
    {"Default", lkClassic, lkClassic},    {"OfficeXP", lkClassic, lkClassic},
    {"Office2003", lkClassic, lkClassic}, {"Whidbey", lkClassic, lkClassic},
    {"Aluminum", lkClassic, lkClassic},   {"OfficeXP", lkLowColor, lkLowColor},
    {"Office2003", lkLowColor, lkLowColor}, {"Whidbey", lkLowColor, lkClassic},
    {"Default", lkStyled, lkStyled},      {"Aluminum", lkStyled, lkClassic},
};

class ThemeSheetGoldenTest : public ThemeCanvasTest, public ::testing::WithParamInterface<TSheetCase> {
 protected:
  void SetUp() override {
    ThemeCanvasTest::SetUp();
    ppVexaStartup();
    if (GetParam().Look == lkStyled) styles_ = std::make_unique<TFakeVisualStylesScope>();
    ppLowColor = GetParam().Look == lkLowColor;
    ppPlainLook = ppLowColor;
    SettleThemeState();
    caption_ = std::make_unique<TForm>(nullptr);
    caption_->SetCaption("Panel tools");
  }
  void TearDown() override {
    caption_.reset();
    styles_.reset();
    ThemeCanvasTest::TearDown();
  }
  std::unique_ptr<TFakeVisualStylesScope> styles_;
  std::unique_ptr<TForm> caption_;
};

TEST_P(ThemeSheetGoldenTest, DrawsTheSheetAsItsGolden) {
  static const char* kLookNames[] = {"classic", "lowcolor", "styled"};
  TppVexaTheme* theme = ppGetTheme(GetParam().Theme);
  TDC& dc = Canvas(kSheetWidth, kSheetHeight);
  const Integer height = DrawSheet(*theme, dc, caption_.get());
  const TGoldenPicture sheet = TGoldenPicture::Stacked(
      {TGoldenPicture::Of(dc, Rect(0, 0, kSheetWidth, height)), FloatingBorder(*theme, true),
       FloatingBorder(*theme, false)});
  ppReleaseTheme(theme);
  ExpectMatchesGolden(sheet,
                      GoldenPath(std::string("sheet-") + GetParam().Theme + "-" + kLookNames[GetParam().GoldenLook]));
}

std::string SheetCaseName(const ::testing::TestParamInfo<TSheetCase>& info) {
  static const char* kLooks[] = {"Classic", "LowColor", "Styled"};
  return std::string(info.param.Theme) + kLooks[info.param.Look];
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeSheetGoldenTest, ::testing::ValuesIn(kSheets), SheetCaseName);

// ---- the gallery -------------------------------------------------------------------------

// The pixels of an own window's surface, non-client area included (each
// window apart: a child's place in its parent shows what the parent painted).
TGoldenPicture Surface(TWndHandle h) {
  std::unique_ptr<TDC> dc = wm::GetWindowDC(h);
  if (!dc) return {};
  const TRect r = wm::GetWindowRect(h);
  return TGoldenPicture::Of(*dc, Rect(0, 0, r.Width(), r.Height()));
}

TGoldenPicture Cropped(const TGoldenPicture& p, Integer width) {
  TGoldenPicture out;
  out.Width = std::min(width, p.Width);
  out.Height = p.Height;
  for (Integer y = 0; y < p.Height; ++y)
    for (Integer x = 0; x < out.Width; ++x) out.Pixels.push_back(p.At(x, y));
  return out;
}

class ThemeGalleryGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
    ppVexaStartup();
    ppThemeManager()->UpdateVariables();
    SettleThemeState();
    saved_ = ppGetCurrentThemeName();
  }
  void TearDown() override {
    ppSetCurrentTheme(saved_);
    look_.reset();
  }
  std::unique_ptr<TFixedSystemLook> look_;
  std::string saved_;
};

TEST_F(ThemeGalleryGoldenTest, EveryThemeShowsTheGalleryAsItsGolden) {
  ppSetCurrentTheme("Default");
  TThemeGalleryScene scene = BuildThemeGallery();
  std::unique_ptr<TForm> form(scene.Form);
  wm::FlushPaints();
  for (const std::string& name : kThemes) {
    SCOPED_TRACE(name);
    ppSetCurrentTheme(name);
    wm::FlushPaints();
    std::vector<TGoldenPicture> parts;
    // The dock up to a little beyond its toolbar (the rest repeats the background).
    TGoldenPicture dock = Surface(scene.Dock->Handle());
    const Integer barEnd = wm::GetWindowRect(scene.Bar->Handle()).Right - wm::GetWindowRect(scene.Dock->Handle()).Left;
    parts.push_back(Cropped(dock, barEnd + 16));
    parts.push_back(Surface(scene.Bar->Handle()));
    parts.push_back(Surface(scene.Floating->FloatingParent()->Handle()));
    parts.push_back(Surface(scene.Floating->Handle()));
    // The bar's submenu open, its nested submenu open in it.
    TppTBView* view = scene.Bar->View();
    view->Select(view->Find(scene.Menu), false);
    ASSERT_TRUE(view->OpenSelectedPopup(false));
    TppTBPopupWindow* popup = view->OpenWindow();
    ASSERT_NE(popup, nullptr);
    TppTBView* inner = popup->View();
    inner->Select(inner->Find(scene.More), false);
    ASSERT_TRUE(inner->OpenSelectedPopup(false));
    wm::FlushPaints();
    parts.push_back(Surface(scene.Bar->Handle()));
    parts.push_back(Surface(popup->Handle()));
    ASSERT_NE(inner->OpenWindow(), nullptr);
    parts.push_back(Surface(inner->OpenWindow()->Handle()));
    view->CloseSubmenus();
    view->Select(nullptr, false);
    wm::FlushPaints();
    for (const TGoldenPicture& p : parts) ASSERT_GT(p.Width, 0);
    ExpectMatchesGolden(TGoldenPicture::Stacked(parts), GoldenPath("gallery-" + name));
  }
}

}  // namespace
