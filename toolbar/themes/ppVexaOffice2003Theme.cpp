/*
 * Builds one colour table for a toolbar theme and paints docks, toolbars, buttons, menus,
 * separators and status bars from it. ppOffice2003ComputeColors picks low-colour, system or
 * fixed-scheme colours, and in the last two cases also sets the process-wide ppGradientKnee that
 * shapes the toolbar gradients. RefreshColors copies the table into the members inherited from the
 * flat theme, so it must run again after a change of system colours or visual style. The drawing
 * methods read both copies, and clNone in either marks a part that has no colour of its own.
 */
#include "toolbar/themes/ppVexaOffice2003Theme.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <string>

#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaUxThemes.h"

// Position of the gradient's bend in fortieths of the way from the first colour to the second: 8
// puts the middle line at one fifth. It is shared by every ppOffice2003Gradient call and keeps its
// last value when low colours are computed.
Integer ppGradientKnee = 0;

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold for non-ASCII letters.
std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// A colour written 0xRRGGBB as a colour value (0x00BBGGRR).
constexpr TColor Hex(Cardinal rgb) {
  // Swaps the outer bytes and keeps green in place: 0x9EBEF5 becomes 0x00F5BE9E.
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

Integer Channel(TColor c, int shift) { return (static_cast<Cardinal>(c) >> shift) & 0xFF; }

// Takes the channels in the order red, green, blue, matching Channel at shifts 0, 8 and 16. The
// masks keep a value from spilling into its neighbour, but they wrap rather than clamp, so callers
// must stay within 0..255.
TColor Pack(const Integer ch[3]) {
  return static_cast<TColor>((ch[0] & 0xFF) | ((ch[1] & 0xFF) << 8) | ((ch[2] & 0xFF) << 16));
}

// One line of a gradient: row or column `k` of r.
void FillLine(TDC& dc, const TRect& r, Integer k, bool across, TColor c) {
  if (across)
    dc.FillRect(Rect(r.Left + k, r.Top, r.Left + k + 1, r.Bottom), c);
  else
    dc.FillRect(Rect(r.Left, r.Top + k, r.Right, r.Top + k + 1), c);
}

// The fixed schemes, columns blue, silver, olive (0xRRGGBB).
struct TSchemeRow {
  // Indexed by the result of ppOffice2003Scheme, so the column order must match its values 0, 1
  // and 2. There is no column for 3, the system colours.
  Cardinal v[3];
};
constexpr TSchemeRow kDock{{0x9EBEF5, 0xD7D7E5, 0xD9D9A7}};
constexpr TSchemeRow kLight{{0xDDECFE, 0xF3F4FA, 0xF4F7DE}};
constexpr TSchemeRow kDark{{0x81A9E2, 0x9997B5, 0xB7C691}};
constexpr TSchemeRow kShadow{{0x3B619C, 0x7C7C94, 0x608058}};
constexpr TSchemeRow kCorner{{0xBDD5FA, 0xE5E5EF, 0xE5E7C0}};
constexpr TSchemeRow kSepDark{{0x6A8CCB, 0x6E6D8F, 0x608058}};
constexpr TSchemeRow kSepLight{{0xF1F9FF, 0xFFFFFF, 0xF4F7DE}};
constexpr TSchemeRow kGripDark{{0x274176, 0x545475, 0x515E33}};
constexpr TSchemeRow kOpaqueFill{{0xA9C7F0, 0xC0C0D3, 0xC5D49F}};
constexpr TSchemeRow kOpaqueFrame{{0x7F9DB9, 0xA5ACB2, 0xA4B97F}};
constexpr TSchemeRow kPopup{{0xF6F6F6, 0xFDFAFF, 0xF4F4EE}};
constexpr TSchemeRow kPopupFrame{{0x002D96, 0x7C7C94, 0x758D5E}};
constexpr TSchemeRow kFrameA{{0x000080, 0x4B4B6F, 0x3F5D38}};
constexpr TSchemeRow kFloating{{0x2A66C9, 0x7A7999, 0x74865E}};
constexpr TSchemeRow kPopupOpen1{{0xE3EFFF, 0xE8E9F1, 0xECF0D5}};
constexpr TSchemeRow kPopupOpen2{{0x93B5E7, 0xBAB9CD, 0xC2CE9F}};

// ButtonColors holds text then frame, ButtonFills top then bottom. RefreshColors relies on these
// positions when it maps them to ipText, ipFrame and ipFill.
void SetButton(TppOffice2003Colors& c, int state, TColor text, TColor frame, TColor fill1, TColor fill2) {
  c.ButtonColors[state][0] = text;
  c.ButtonColors[state][1] = frame;
  c.ButtonFills[state][0] = fill1;
  c.ButtonFills[state][1] = fill2;
}

// The column order fill, text, frame has to agree with ipFill, ipText and ipFrame: RefreshColors
// copies the rows by position, and ItemPart then indexes them by part.
void SetMenu(TppOffice2003Colors& c, int state, TColor fill, TColor text, TColor frame) {
  c.MenuItemColors[state][0] = fill;
  c.MenuItemColors[state][1] = text;
  c.MenuItemColors[state][2] = frame;
}

// The colours the state tables are made of. A checked and hot button looks
// pressed; a disabled highlighted one takes the hot fills with grey text.
struct TStateRoles {
  TColor Text, Grey;  // buttons at rest, disabled buttons
  TColor CheckedText, PressedText, HotText;
  TColor Frame;  // of every highlighted button and menu line
  TColor Checked[2], Pressed[2], Hot[2];  // top and bottom fills
  TColor OpenFrame, Open[2];  // the button whose popup is open
  TColor MenuText, MenuGrey, MenuHot, MenuDisabledHot;  // menu lines: texts, highlighted fills
};

// The row numbers are the states that GetButtonState and GetMenuState return. For buttons: 0 at
// rest, 1 disabled, 2 checked, 3 pressed, 4 hot, 5 disabled and hot, 6 checked and hot, 7 popup
// open. Rows 0 and 1 leave frame and fills at clNone, so a resting button shows the toolbar behind
// it unless ButtonPart puts in the opaque colours.
void SetStates(TppOffice2003Colors& c, const TStateRoles& s) {
  SetButton(c, 0, s.Text, clNone, clNone, clNone);
  SetButton(c, 1, s.Grey, clNone, clNone, clNone);
  SetButton(c, 2, s.CheckedText, s.Frame, s.Checked[0], s.Checked[1]);
  SetButton(c, 3, s.PressedText, s.Frame, s.Pressed[0], s.Pressed[1]);
  SetButton(c, 4, s.HotText, s.Frame, s.Hot[0], s.Hot[1]);
  SetButton(c, 5, s.Grey, s.Frame, s.Hot[0], s.Hot[1]);
  SetButton(c, 6, s.PressedText, s.Frame, s.Pressed[0], s.Pressed[1]);
  SetButton(c, 7, s.Text, s.OpenFrame, s.Open[0], s.Open[1]);
  SetMenu(c, 0, clNone, s.MenuText, clNone);
  SetMenu(c, 1, clNone, s.MenuGrey, clNone);
  SetMenu(c, 2, s.MenuHot, s.MenuText, s.Frame);
  SetMenu(c, 3, s.MenuDisabledHot, s.MenuGrey, s.Frame);
}

// Uses plain system colours without blends. Light and dark toolbar colours are equal here, and so
// are the two fills of each state, so the gradient functions take their single-fill path for them.
void LowColors(TppOffice2003Colors& c) {
  const TColor F = clBtnFace, W = clWindow;
  c.DockColor = c.ToolbarLight = c.ToolbarDark = F;
  c.ToolbarShadow = c.ToolbarCorner = c.SeparatorDark = clBtnShadow;
  c.SeparatorLight = clBtnHighlight;
  c.GripDark = clBtnText;
  c.GripLight = clBtnHighlight;
  c.OpaqueFill = F;
  c.OpaqueFrame = clBtnShadow;
  c.PopupColor = W;
  c.PopupFrameColor = clBtnText;
  c.DockPanelColor = W;
  c.FloatingBorderColor = c.FloatingCaptionColor = clBtnShadow;
  c.FloatingCaptionText = clBtnHighlight;
  SetStates(c, {.Text = clBtnText, .Grey = clBtnShadow, .CheckedText = clWindowText,
                .PressedText = clHighlightText, .HotText = clWindowText, .Frame = clHighlight, .Checked = {W, W},
                .Pressed = {clHighlight, clHighlight}, .Hot = {W, W}, .OpenFrame = clBtnText, .Open = {F, F},
                .MenuText = clWindowText, .MenuGrey = clGrayText, .MenuHot = W, .MenuDisabledHot = W});
  c.StatusPaneColor = clBtnShadow;
}

// Derives the table from the user's system colours when no fixed scheme applies. The order
// matters: DockPanelColor reads ToolbarLight, and the state table reads PopupFrameColor and
// PopupColor, so those have to be set first.
void SystemColors(TppOffice2003Colors& c) {
  const TColor F = clBtnFace, W = clWindow;
  c.DockColor = F;
  c.ToolbarLight = ppBlendColors(F, W, 23);
  c.ToolbarDark = ppBlendColors(F, W, 96);
  c.ToolbarShadow = ppBlendColors(F, W, 85);
  c.ToolbarCorner = ppBlendColors(F, W, 62);
  c.SeparatorDark = ppBlendColors(clBtnShadow, W, 70);
  c.SeparatorLight = Hex(0xFFFFFF);
  c.GripDark = ppBlendColors(clBtnShadow, W, 75);
  c.GripLight = W;
  c.OpaqueFill = F;
  c.OpaqueFrame = clBtnShadow;
  c.PopupColor = ppBlendColors(F, W, 15);
  c.PopupFrameColor = ppBlendColors(clBtnText, clBtnShadow, 20);
  c.DockPanelColor = c.ToolbarLight;
  c.FloatingBorderColor = ppBlendColors(clBtnText, clBtnShadow, 15);
  c.FloatingCaptionColor = clBtnShadow;
  c.FloatingCaptionText = clBtnHighlight;
  const TColor K = ppBlendColors(clHighlight, ppBlendColors(F, W, 50), 10);
  const TColor P = ppBlendColors(clHighlight, W, 50);
  const TColor Q = ppBlendColors(clHighlight, W, 30);
  SetStates(c, {.Text = clBtnText, .Grey = clGrayText, .CheckedText = clBtnText, .PressedText = clBtnText,
                .HotText = clBtnText, .Frame = clHighlight, .Checked = {K, K}, .Pressed = {P, P}, .Hot = {Q, Q},
                .OpenFrame = c.PopupFrameColor, .Open = {ppBlendColors(F, W, 16), ppBlendColors(F, W, 42)},
                .MenuText = clBtnText, .MenuGrey = clGrayText, .MenuHot = Q, .MenuDisabledHot = c.PopupColor});
}

// Requires s in 0..2, since it indexes the three-column rows directly; the caller sends 3 to
// SystemColors. The checked, pressed and hot fills are the same in all three schemes. Among the
// button states only the frames and the open-popup fills vary with s.
void SchemeColors(TppOffice2003Colors& c, int s) {
  auto at = [s](const TSchemeRow& row) { return Hex(row.v[s]); };
  c.DockColor = at(kDock);
  c.ToolbarLight = c.DockPanelColor = at(kLight);
  c.ToolbarDark = at(kDark);
  c.ToolbarShadow = at(kShadow);
  c.ToolbarCorner = at(kCorner);
  c.SeparatorDark = at(kSepDark);
  c.SeparatorLight = at(kSepLight);
  c.GripDark = at(kGripDark);
  c.GripLight = Hex(0xFFFFFF);
  c.OpaqueFill = at(kOpaqueFill);
  c.OpaqueFrame = at(kOpaqueFrame);
  c.PopupColor = at(kPopup);
  c.PopupFrameColor = at(kPopupFrame);
  c.FloatingBorderColor = c.FloatingCaptionColor = at(kFloating);
  c.FloatingCaptionText = Hex(0xFFFFFF);
  const TColor textA = Hex(0x000000), textB = Hex(0x8D8D8D), frameA = at(kFrameA);
  SetStates(c, {.Text = textA, .Grey = textB, .CheckedText = textA, .PressedText = textA, .HotText = textA,
                .Frame = frameA, .Checked = {Hex(0xFFD58C), Hex(0xFFAD55)}, .Pressed = {Hex(0xFE914E), Hex(0xFFD38E)},
                .Hot = {Hex(0xFFF4CC), Hex(0xFFD091)}, .OpenFrame = c.PopupFrameColor,
                .Open = {at(kPopupOpen1), at(kPopupOpen2)}, .MenuText = textA, .MenuGrey = textB,
                .MenuHot = Hex(0xFFEEC2), .MenuDisabledHot = c.PopupColor});
}

// The reference surface shows every RGB colour, so the nearest screen
// colour of an entry is its RGB value.
void Resolve(TColor& c) {
  // clNone must survive unchanged, because the drawing code compares against it to decide whether
  // a part is painted or replaced.
  if (c != clNone) c = ColorToRGB(c);
}

}  // namespace

// Returns 0, 1 or 2 for a known colour variant of the Luna style and 3 for everything else: styles
// switched off, a failed query, another style file or an unknown variant. Callers can therefore
// use the result as an index into a four-entry table without a check.
Integer ppOffice2003Scheme() {
  if (!ppVisualStylesInUse) return 3;
  std::string file, color, size;
  if (!ppVisualStyles().GetCurrentThemeName(file, color, size)) return 3;
  // Only the file name counts, with either slash accepted and case ignored: a path ending in
  // \Luna\luna.msstyles compares as LUNA.MSSTYLES. A name without a directory is used whole.
  const std::size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  if (Upper(file) != "LUNA.MSSTYLES") return 3;
  const std::string name = Upper(color);
  if (name == "NORMALCOLOR") return 0;
  if (name == "METALLIC") return 1;
  if (name == "HOMESTEAD") return 2;
  return 3;
}

// Straight blend that paints exactly c1 on the first row and c2 on the last, unlike
// ppOffice2003Gradient with its bend. Callers must filter out clNone themselves, as DrawButton
// does, because both colours are resolved at once.
void ppVerticalGradient(TDC& dc, const TRect& r, TColor c1, TColor c2) {
  c1 = ColorToRGB(c1);
  c2 = ColorToRGB(c2);
  if (c1 == c2) {
    dc.FillRect(r, c1);
    return;
  }
  const Integer h = r.Bottom - r.Top;
  if (h <= 0) return;
  for (Integer i = 0; i < h; ++i) {
    Integer ch[3];
    for (int k = 0; k < 3; ++k) {
      const Integer a = Channel(c1, 8 * k), b = Channel(c2, 8 * k);
      // Dividing by h - 1 makes the last row reach b: 0 to 100 over 5 rows gives 0, 25, 50, 75,
      // 100. A single row would divide by zero, so it takes the first colour.
      ch[k] = h == 1 ? a : a + i * (b - a) / (h - 1);
    }
    FillLine(dc, r, i, false, Pack(ch));
  }
}

void ppOffice2003Gradient(TDC& dc, const TRect& r, TColor c1, TColor c2, bool across) {
  c1 = ColorToRGB(c1);
  c2 = ColorToRGB(c2);
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  if (c1 == c2) {
    dc.FillRect(r, c1);
    return;
  }
  const Integer a = across ? r.Right - r.Left : r.Bottom - r.Top;
  const Integer d = a / 2;
  Integer from[3], to[3], knee[3], end[3], start2[3];
  for (int k = 0; k < 3; ++k) {
    from[k] = Channel(c1, 8 * k);
    to[k] = Channel(c2, 8 * k);
    knee[k] = from[k] + (to[k] - from[k]) * ppGradientKnee / 40;
    // The first run is extended past the knee to the far edge, so both runs can divide by a - 1.
    // In the example end is 80. It may leave 0..255, but only lines before d use it and they stay
    // between from and knee. A single line has d = 0: end is then neither set nor read.
    if (d > 0) end[k] = from[k] + (knee[k] - from[k]) * a / d;
    start2[k] = 2 * knee[k] - to[k];
  }
  for (Integer line = 0; line < a; ++line) {
    Integer ch[3];
    for (int k = 0; k < 3; ++k) {
      // With one line, d is 0 and the middle case applies, so neither division by a - 1 = 0 is
      // reached. That line gets the knee colour.
      if (line < d)
        ch[k] = from[k] + line * (end[k] - from[k]) / (a - 1);
      else if (line == d)
        ch[k] = knee[k];
      else
        ch[k] = start2[k] + line * (to[k] - start2[k]) / (a - 1);
    }
    FillLine(dc, r, line, across, Pack(ch));
  }
}

void ppOffice2003ComputeColors(TppOffice2003Colors& c) {
  // Returns before the resolving loops, so a low-colour table keeps system colour identifiers
  // instead of RGB values. ppGradientKnee is also left as it was.
  if (ppLowColor) {
    LowColors(c);
    return;
  }
  const Integer scheme = ppOffice2003Scheme();
  if (scheme == 3)
    SystemColors(c);
  else
    SchemeColors(c, scheme);
  // Has to follow the scheme step because it darkens the ToolbarDark just chosen. LowColors sets
  // its own pane colour.
  c.StatusPaneColor = ppBlendColors(c.ToolbarDark, Hex(0x000000), 90);
  // Indexed by scheme, with the system colours last. The olive scheme bends at 25/40, past the
  // halfway colour, while the others bend before it.
  constexpr Integer kKnees[4] = {8, 8, 25, 15};
  ppGradientKnee = kKnees[scheme];
  // Single colours are listed by hand, so a new field in the table must be added here or it stays
  // unresolved. The state arrays below are walked whole.
  for (TColor* p : {&c.DockColor, &c.ToolbarLight, &c.ToolbarDark, &c.ToolbarShadow, &c.ToolbarCorner,
                    &c.SeparatorDark, &c.SeparatorLight, &c.GripDark, &c.GripLight, &c.OpaqueFill,
                    &c.OpaqueFrame, &c.PopupColor, &c.PopupFrameColor, &c.DockPanelColor,
                    &c.FloatingBorderColor, &c.FloatingCaptionColor, &c.FloatingCaptionText,
                    &c.StatusPaneColor})
    Resolve(*p);
  for (auto& row : c.MenuItemColors)
    for (TColor& e : row) Resolve(e);
  for (auto& row : c.ButtonColors)
    for (TColor& e : row) Resolve(e);
  for (auto& row : c.ButtonFills)
    for (TColor& e : row) Resolve(e);
}

// ---- the theme ---------------------------------------------------------------------------------

namespace {

// True only if all bits of x are set, so a combined mask asks for both flags together, not for
// either one.
bool Has(Cardinal flags, Cardinal x) { return (flags & x) == x; }

bool OpaqueToolbar(Cardinal viewFlags) { return Has(viewFlags, vkToolbar | vkOpaqueItems); }

// n x 0.6 rounded to the nearest integer, halves to even.
Integer SixTenths(Integer n) { return static_cast<Integer>(std::nearbyint(n * 0.6)); }

void Square(TDC& dc, Integer x, Integer y, TColor c) { ppFillRectColor(dc, Rect(x, y, x + 2, y + 2), c); }

}  // namespace

TppVexaOffice2003Theme::TppVexaOffice2003Theme(std::string name) : TppVexaOfficeXPTheme(std::move(name)) {
  // The base constructor built the flat theme's cache; build this one.
  RefreshColors();
}

// The table is computed first, since everything below copies from it. The inherited cache has room
// for one fill per button state and gets the top one; the bottom fill stays in colors_, where
// DrawButton fetches it.
void TppVexaOffice2003Theme::RefreshColors() {
  ppOffice2003ComputeColors(colors_);
  const TppOffice2003Colors& c = colors_;
  menuBarColor_ = c.DockColor;
  // The flat theme's toolbar colour is the ring around edit fields.
  toolbarColor_ = c.ToolbarDark;
  popupColor_ = c.PopupColor;
  dockPanelColor_ = c.DockPanelColor;
  popupFrameColor_ = c.PopupFrameColor;
  // Floating toolbars and panels use the same three colours, so active and inactive windows look
  // alike.
  for (TColor* row : {toolbarWindowActive_, toolbarWindowInactive_, panelWindowActive_, panelWindowInactive_}) {
    row[wrBorder] = c.FloatingBorderColor;
    row[wrCaption] = c.FloatingCaptionColor;
    row[wrCaptionText] = c.FloatingCaptionText;
  }
  for (int s = 0; s < 4; ++s)
    for (int p = 0; p < 3; ++p) menuItemColors_[s][p] = c.MenuItemColors[s][p];
  for (int s = 0; s < 8; ++s) {
    buttonColors_[s][ipFill] = c.ButtonFills[s][0];
    buttonColors_[s][ipText] = c.ButtonColors[s][0];
    buttonColors_[s][ipFrame] = c.ButtonColors[s][1];
  }
  gripColor_ = c.GripDark;
  menuSeparatorColor_ = c.PopupFrameColor;
  toolbarSeparatorColor_ = c.SeparatorDark;
  imageShadowColor_ = clNone;
  statusPaneColor_ = c.StatusPaneColor;
}

// Looks up one colour of a button for DrawButton. On an opaque toolbar a part left at clNone gets
// the opaque fill or frame; elsewhere clNone is passed on and the caller has to deal with it.
TColor TppVexaOffice2003Theme::ButtonPart(const TppVexaItemState& item, int part) {
  TColor c = buttonColors_[GetButtonState(item)][part];
  if (c == clNone && OpaqueToolbar(item.ViewFlags)) {
    if (part == ipFill) c = colors_.OpaqueFill;
    // A checked item keeps no frame.
    if (part == ipFrame && !item.IsChecked) c = colors_.OpaqueFrame;
  }
  return c;
}

// Differs from ButtonPart in two ways: items that use menu colours are answered from the menu
// table with no replacement, and a checked item on an opaque toolbar does get the opaque frame.
TColor TppVexaOffice2003Theme::ItemPart(const TppVexaItemState& item, int part) {
  if (UsesMenuColors(item)) return menuItemColors_[GetMenuState(item)][part];
  TColor c = buttonColors_[GetButtonState(item)][part];
  if (c == clNone && OpaqueToolbar(item.ViewFlags)) {
    if (part == ipFill) c = colors_.OpaqueFill;
    if (part == ipFrame) c = colors_.OpaqueFrame;
  }
  return c;
}

// The first matching kind wins, in the order toolbar, popup, dock panel; anything else gets the
// dock colour. Within a kind the narrower case is tested: a menu bar blends into the dock, and a
// list popup looks like a window.
TColor TppVexaOffice2003Theme::ViewColor(Cardinal viewFlags) {
  if (Has(viewFlags, vkToolbar)) return Has(viewFlags, vkToolbar | vkMenuBar) ? colors_.DockColor : colors_.ToolbarLight;
  if (Has(viewFlags, vkPopup)) return Has(viewFlags, vkPopup | vkListPopup) ? clWindow : colors_.PopupColor;
  if (Has(viewFlags, vkDockPanel)) return colors_.DockPanelColor;
  return colors_.DockColor;
}

bool TppVexaOffice2003Theme::BooleanMetric(Integer index) {
  return index == 1 || index == 3 || index == 5 || index == 7;
}

void TppVexaOffice2003Theme::DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1,
                                            const TRect& area2, TColor color, bool transparent,
                                            Cardinal viewFlags) {
  if (transparent) return;
  TRect r;
  if (!IntersectRect(r, area1, area2)) return;
  // Opaque items rule out the gradient whatever the other flags say; such views get the flat
  // colour passed in.
  const bool gradient = (Has(viewFlags, vkToolbar | vkPlainToolbar) || Has(viewFlags, 0x1004)) &&
                        (viewFlags & vkOpaqueItems) == 0;
  if (!gradient) {
    ppFillRectColor(canvas, r, color);
    return;
  }
  // Sets the direction: a wide bar blends top to bottom, a tall one left to right. The painted
  // part decides when there is a dock area, otherwise area1 does. The gradient spans r, the
  // overlap of the two areas, so a partial overlap still shows the full range of colours.
  const bool wide = IsRectEmpty(dockArea) ? area1.Right > area1.Bottom
                                          : r.Right - r.Left > r.Bottom - r.Top;
  ppOffice2003Gradient(canvas, r, colors_.ToolbarLight, colors_.ToolbarDark, !wide);
}

void TppVexaOffice2003Theme::DrawButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  // While designing, an unchecked item gets only an outline and no fill. The drop-down half of a
  // split button starts one pixel further left.
  if ((item.ItemFlags & ifDesigning) != 0 && !item.IsChecked) {
    if (item.SplitPart == spSplitDropDown) --r.Left;
    ppFrameRectColor(canvas, r, Hex(0x000080), false);
  } else {
    ppFrameRectColor(canvas, r, ButtonPart(item, ipFrame), true);
    // The fill of a split button reaches one pixel toward the other half: the main part to the
    // right while its popup is open, the drop-down part to the left.
    if (item.SplitPart == spSplitMain && item.PopupOpen) ++r.Right;
    if (item.SplitPart == spSplitDropDown) --r.Left;
    const TColor fill1 = ButtonPart(item, ipFill);
    // Popups and opaque toolbars get one flat fill. Other views blend the top fill into the bottom
    // one, and since both are clNone at rest, nothing is painted there and the toolbar gradient
    // stays visible.
    if (Has(item.ViewFlags, vkPopup) || OpaqueToolbar(item.ViewFlags)) {
      ppFillRectColor(canvas, r, fill1);
    } else {
      const TColor fill2 = colors_.ButtonFills[GetButtonState(item)][1];
      if (fill1 != clNone && fill2 != clNone) ppVerticalGradient(canvas, r, fill1, fill2);
    }
  }
  // Uses the original r0, so the one-pixel widening above does not move the arrow.
  if (item.SplitPart == spSplitDropDown) DrawDropDownArrow(canvas, r0, item);
}

void TppVexaOffice2003Theme::DrawDock(TDC& canvas, const TRect&, const TRect& dockRect, Integer) {
  ppFillRectColor(canvas, dockRect, colors_.DockColor);
}

void TppVexaOffice2003Theme::DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                       TCustomImageList* imageList, Integer imageIndex) {
  if (!imageList) return;
  // The colour behind the image picks the method. A disabled image on a background of luminance
  // below 80 is drawn in the separator colour, on a lighter one as a shadow; for an enabled image
  // the flag is handed to the contrast routine.
  const bool dark = ppLuminance(ItemImageBackground(item)) < 80;
  if (item.IsEnabled)
    ppDrawImageContrast(canvas, r, imageList, dark, imageIndex);
  else if (dark)
    ppDrawImageThreshold(canvas, r, imageList, colors_.SeparatorDark, imageIndex);
  else
    ppDrawImageShadow(canvas, r, imageList, 0, imageIndex);
}

void TppVexaOffice2003Theme::DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  // A tool box popup has no image gutter, so only the frame is drawn.
  if (Has(item.ViewFlags, vkPopup | vkToolBoxPopup)) {
    DrawFrame(canvas, r, item);
    return;
  }
  // The gutter strip comes first because the frame overlaps it from r.Left + 1 on; in the other
  // order the strip would cover the left end of a highlight.
  ppOffice2003Gradient(canvas, Rect(r.Left, r.Top, r.Left + item.GutterWidth + 2, r.Bottom), colors_.ToolbarLight,
                       colors_.ToolbarDark, true);
  DrawFrame(canvas, Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom), item);
}

void TppVexaOffice2003Theme::DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                           bool horizontal, bool) {
  const TppOffice2003Colors& c = colors_;
  // A menu separator continues the gutter strip and draws its line only to the right of it. Items
  // in toolbar style and tool box popups get the centred double line instead.
  const bool menu = horizontal && (item.ItemFlags & ifToolbarStyle) == 0 &&
                    !Has(item.ViewFlags, vkPopup | vkToolBoxPopup);
  if (menu)
    ppOffice2003Gradient(canvas, Rect(r.Left, r.Top, item.GutterWidth + 2, r.Bottom), c.ToolbarLight, c.ToolbarDark,
                         true);
  // Placed after the strip on purpose: a disabled separator draws no line, but the gutter must
  // still run through it without a gap.
  if (!item.IsEnabled) return;
  if (menu) {
    const Integer y = (r.Top + r.Bottom) / 2;
    ppLineColor(canvas, r.Left + item.GutterWidth + 9, y, r.Right, y, c.SeparatorDark);
  } else if (horizontal) {
    const Integer y = (r.Top + r.Bottom) / 2;
    // The line takes six tenths of the length and is centred. For r from 0 to 100, w is 101, l is
    // 61 and the line runs from 20 to 81. The light line one pixel down and right gives the
    // engraved look.
    const Integer w = r.Right - r.Left + 1, l = SixTenths(w);
    const Integer x0 = (w - l) / 2, x1 = x0 + l;
    ppLineColor(canvas, x0, y, x1, y, c.SeparatorDark);
    ppLineColor(canvas, x0 + 1, y + 1, x1 + 1, y + 1, c.SeparatorLight);
  } else {
    const Integer x = (r.Left + r.Right) / 2;
    // Same measure as the horizontal case, applied to the height.
    const Integer h = r.Bottom - r.Top + 1, l = SixTenths(h);
    const Integer y0 = (h - l) / 2, y1 = y0 + l;
    ppLineColor(canvas, x, y0, x, y1, c.SeparatorDark);
    ppLineColor(canvas, x + 1, y0 + 1, x + 1, y1 + 1, c.SeparatorLight);
  }
}

// Part 0 is the bar's background, 1 a pane that leaves two pixels free at its right, 2 a pane of
// full width and 3 the size grip. Other values paint nothing.
void TppVexaOffice2003Theme::DrawStatusBar(TDC& canvas, const TRect& r0, Integer part) {
  TRect r = r0;
  switch (part) {
    case 0: ppOffice2003Gradient(canvas, r, colors_.ToolbarLight, colors_.ToolbarDark, false); break;
    case 1:
      r.Right -= 2;
      ppFrameRectColor(canvas, r, colors_.StatusPaneColor, false);
      break;
    case 2: ppFrameRectColor(canvas, r, colors_.StatusPaneColor, false); break;
    case 3: {
      const Integer x = r.Right - 1, y = r.Bottom - 1;
      // Six dots, 4 pixels apart, form a triangle in the bottom right corner: three in the last
      // column, two in the next, one in the third. The light square goes first so that the dark
      // one, a pixel up and left, covers their shared pixel.
      const TPoint dots[] = {{x, y}, {x, y - 4}, {x, y - 8}, {x - 4, y}, {x - 4, y - 4}, {x - 8, y}};
      for (const TPoint& d : dots) {
        Square(canvas, d.X - 2, d.Y - 2, colors_.GripLight);
        Square(canvas, d.X - 3, d.Y - 3, colors_.GripDark);
      }
      break;
    }
    default: break;
  }
}

// Paints the border, then the drag handle strip, its dots and the close button. r shrinks along
// the way and each later step is placed from it, so the order of these changes matters. A menu bar
// or another border style gets no painted border but is still inset.
void TppVexaOffice2003Theme::DrawToolbarBorder(TDC& canvas, const TRect& r0, const TppVexaToolbarState& tb) {
  const TppOffice2003Colors& c = colors_;
  const bool menuBar = Has(tb.ViewFlags, vkToolbar | vkMenuBar);
  TRect r = r0;
  if (tb.BorderStyle != 1 || menuBar) {
    InflateRect(r, -1, -1);
  } else {
    const Integer l = ppLuminance(clBtnFace);
    // In low colour, or with a very dark or nearly white button face, the shaded edges give way to
    // dithered lines around a flat fill. The four edges leave out the corner pixels, which makes
    // the outline look rounded.
    if (ppLowColor || l < 50 || l > 254) {
      auto dither = ppCreateDitherBrush(c.ToolbarLight, buttonColors_[1][ipText]);
      const TRect edges[4] = {Rect(r.Left + 1, r.Top, r.Right - 1, r.Top + 1),
                              Rect(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom),
                              Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1),
                              Rect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1)};
      canvas.SaveDC();
      canvas.SetBrush(dither.get());
      for (const TRect& e : edges) canvas.FillRect(e);
      // Puts the previous brush back before the dither brush is destroyed at the end of the block.
      canvas.RestoreDC();
      InflateRect(r, -1, -1);
      ppFillRectColor(canvas, r, c.ToolbarLight);
    } else {
      InflateRect(r, -1, -1);
      // R and B are used as pixel positions, not as exclusive limits. For r0 = 0, 0, 100, 26 they
      // are 99 and 25, the last column and row, where the shadow goes; L and T are 1, so row 0 and
      // column 0 stay untouched.
      const Integer L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
      auto px = [&canvas](Integer x, Integer y, TColor col) { ppFillRectColor(canvas, Rect(x, y, x + 1, y + 1), col); };
      // The edges follow the toolbar's own gradient, which runs top to bottom on a horizontal bar
      // and left to right on a vertical one. The corner pixels come last because some replace the
      // end of an edge, such as (L, T + 1) on the left gradient.
      if (!tb.Vertical) {
        ppOffice2003Gradient(canvas, Rect(L, T + 1, L + 1, B - 1), c.ToolbarLight, c.ToolbarDark, false);
        ppOffice2003Gradient(canvas, Rect(R - 1, T + 1, R, B - 1), c.ToolbarLight, c.ToolbarDark, false);
        ppOffice2003Gradient(canvas, Rect(R, T + 1, R + 1, B - 1), c.ToolbarDark, c.ToolbarShadow, false);
        ppLineColor(canvas, L + 2, T, R - 1, T, c.ToolbarLight);
        ppLineColor(canvas, L + 1, B - 1, R - 1, B - 1, c.ToolbarDark);
        ppLineColor(canvas, L + 2, B, R - 1, B, c.ToolbarShadow);
        px(L + 1, T, c.ToolbarCorner);
        px(L, T + 1, c.ToolbarCorner);
        px(R - 1, T, c.ToolbarCorner);
        px(R, T + 1, c.ToolbarCorner);
        px(R - 1, B - 1, c.ToolbarShadow);
      } else {
        ppLineColor(canvas, L, T + 2, L, B - 1, c.ToolbarLight);
        ppLineColor(canvas, R - 1, T + 1, R - 1, B - 1, c.ToolbarDark);
        ppLineColor(canvas, R, T + 2, R, B - 1, c.ToolbarShadow);
        ppOffice2003Gradient(canvas, Rect(L + 1, T, R - 1, T + 1), c.ToolbarLight, c.ToolbarDark, true);
        ppOffice2003Gradient(canvas, Rect(L + 2, B - 1, R - 1, B), c.ToolbarLight, c.ToolbarDark, true);
        ppOffice2003Gradient(canvas, Rect(L + 2, B, R - 1, B + 1), c.ToolbarDark, c.ToolbarShadow, true);
        px(L + 1, T, c.ToolbarCorner);
        px(L, T + 1, c.ToolbarCorner);
        px(L + 1, B - 1, c.ToolbarDark);
        px(L, B - 2, c.ToolbarCorner);
        px(R - 1, B - 1, c.ToolbarShadow);
      }
      // Makes up for the free row and column at top and left. After the inset below, the example
      // leaves 3, 3, 98, 24.
      ++r.Left;
      ++r.Top;
    }
  }
  InflateRect(r, -1, -1);
  if (!tb.AllowDrag) return;
  const Integer size = ppDragHandleSize(tb);
  const bool close = (tb.CloseButtonState & cbsPresent) != 0;
  // The strip is painted whatever the handle style: without a handle it
  // still carries the close button, and nothing else paints it.
  if (!menuBar) {
    const TRect strip = tb.Vertical ? Rect(r.Left - 1, r.Top - 1, r.Right, r.Top + size)
                                    : Rect(r.Left - 1, r.Top - 1, r.Left + size, r.Bottom);
    ppOffice2003Gradient(canvas, strip, c.ToolbarLight, c.ToolbarDark, tb.Vertical);
  }
  if (tb.DragHandleStyle != dhNone) {
    // The first three entries apply without a close button, the last three with one, and the
    // handle style picks the entry within its group. The style must therefore be 0, 1 or 2.
    static const Integer offsets[6] = {2, 0, 1, 5, 0, 5};
    const Integer off = offsets[(close ? 3 : 0) + tb.DragHandleStyle];
    // The band is 3 pixels thick, the size of one dot. With a close button it gives up size - 2
    // pixels, at the top of a horizontal bar or at the right of a vertical one, so that the dots
    // stay clear of the button.
    TRect band = tb.Vertical ? Rect(r.Left, r.Top + off, close ? r.Right - size + 2 : r.Right, r.Top + off + 3)
                             : Rect(r.Left + off, close ? r.Top + size - 2 : r.Top, r.Left + off + 3, r.Bottom);
    // A menu bar skipped the step that moved Left and Top by one, so its band is shifted by that
    // pixel here.
    if (menuBar) OffsetRect(band, 1, 1);
    const Integer h = size / 2;
    auto dot = [&](Integer x, Integer y) {
      Square(canvas, x + 1, y + 1, c.GripLight);
      Square(canvas, x, y, c.GripDark);
    };
    // Half the handle size stays free at both ends. With h = 4 and a band from 3 to 24, dots start
    // at 7, 11 and 15. A band that is too short gets none.
    if (!tb.Vertical)
      for (Integer y = band.Top + h; y < band.Bottom - h - 2; y += 4) dot(band.Left, y);
    else
      for (Integer x = band.Left + h; x < band.Right - h - 2; x += 4) dot(x, band.Top);
  }
  if (close) {
    // Pressed wins over hot when both bits are set. The numbers are the button states used in
    // SetStates.
    const int state = (tb.CloseButtonState & cbsPressed) ? 3 : (tb.CloseButtonState & cbsHot) ? 4 : 0;
    const Integer side = size - 1;
    const TRect b = tb.Vertical ? Rect(r.Right - side, r.Top, r.Right, r.Top + side)
                                : Rect(r.Left, r.Top, r.Left + side, r.Top + side);
    DrawCloseButton(canvas, b, state);
  }
}

void TppVexaOffice2003Theme::FillDockPanelCaption(TDC& canvas, const TRect& band, const TppVexaDockPanelState&) {
  // Uses the straight blend, so a caption does not change with ppGradientKnee.
  ppVerticalGradient(canvas, band, colors_.ToolbarLight, colors_.ToolbarDark);
}

void ppRegisterOffice2003Theme() {
  // The check makes repeated calls harmless, as ppVexaStartup may run more than once.
  if (!ppIsThemeRegistered("Office2003"))
    ppRegisterTheme("Office2003", ppVexaThemeClassOf<TppVexaOffice2003Theme>());
}
