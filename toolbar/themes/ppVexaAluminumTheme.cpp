/*
 * Paints toolbars, docks, menus, edit boxes, floating frames, dock panels and status bars as light
 * brushed metal with bevelled edges and embossed glyphs. RefreshColors derives the palette from
 * two fixed greys and the system colours, and fills one colour table for buttons and one for menu
 * lines. The painting methods turn an item's flags into a row of these tables and hand its fill,
 * text and frame colours to the shared helpers for rounded shapes, bevels, gradients and glyphs.
 * Fills go down before frames, because the softened corner pixels blend with what is already
 * painted. The glyph list is shared by the instances and held from construction to destruction.
 * Low-colour backgrounds and kinds of control not handled here go to the base theme.
 */
#include "toolbar/themes/ppVexaAluminumTheme.h"

#include <algorithm>
#include <memory>

#include "platform/gui/Controls.h"
#include "platform/window/SysColors.h"
#include "platform/window/Window.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

// Both greys have equal channels and do not follow the system scheme, so the metal looks the same
// under any scheme; only the highlight, window and text colours adapt.
constexpr TColor kGrey = 0x9F9F9F;
constexpr TColor kLightMetal = 0xDFDFDF;

// True only when every bit of kind is set, so a combined kind such as vkToolbar | vkMenuBar needs
// both. A plain non-zero test would accept either one.
bool Has(Cardinal flags, Cardinal kind) { return (flags & kind) == kind; }
// An enabled item is hot with any highlight, a disabled one only when it is selected as disabled.
// Callers that want a strong glyph therefore test IsEnabled as well.
bool IsHot(const TppVexaItemState& s) { return s.IsEnabled ? s.Highlight != hlNone : s.Highlight == hlDisabledSelected; }
// Toolbar-style items inside a popup menu are left out: they take their colours from the button
// table, not the menu table.
bool IsMenuLine(const TppVexaItemState& s) {
  return (s.ItemFlags & ifToolbarStyle) == 0 && Has(s.ViewFlags, vkPopup | vkPopupMenu);
}
// On such a toolbar the items must cover their own background, so a missing fill or frame colour
// is replaced by a real one in StateColor and ButtonStateColor.
bool IsOpaqueToolbar(Cardinal viewFlags) {
  return (viewFlags & vkToolbar) != 0 && (viewFlags & vkOpaqueItems) != 0;
}

// The glyph list shared by all instances of the class.
TppVexaSharedGlyphList& Glyphs() {
  // Built on the first call, so it exists before the first theme instance acquires it, whatever
  // the order of static initialisation between source files.
  static TppVexaSharedGlyphList glyphs;
  return glyphs;
}

// The colour the screen would show (system colours resolved; clNone kept).
TColor Nearest(TColor c) { return c == clNone ? clNone : ColorToRGB(c); }

// Works on a copy, so constants and palette fields can be passed and stay unchanged; t is the
// contrast asked for against ref.
TColor Contrasted(TColor c, TColor ref, Single t) {
  ppEnsureContrast(c, ref, t);
  return c;
}

// The column index used by StateColor and ButtonStateColor: 0 fill, 1 text, anything else frame.
TColor Pick(const TppVexaStateColors& s, int k) { return k == 0 ? s.Fill : k == 1 ? s.Text : s.Frame; }

// Anti-aliased corner pixels (dx, dy, alpha) of corner sizes 1, 2 and 3.
struct TCornerPixel {
  // Dx and Dy count inwards from the corner; CornerPixels mirrors them, so one table serves all
  // four corners.
  Integer Dx, Dy, Alpha;
};
// Each table is symmetric about the diagonal, which makes a corner look the same from its
// horizontal and its vertical edge.
constexpr TCornerPixel kCorner1[] = {{0, 0, 63}, {1, 1, 63}};
constexpr TCornerPixel kCorner2[] = {{0, 0, 31}, {1, 0, 127}, {0, 1, 127}, {1, 1, 159}};
constexpr TCornerPixel kCorner3[] = {{0, 0, 0},   {1, 0, 47}, {0, 1, 47}, {2, 0, 143},
                                     {0, 2, 143}, {1, 1, 175}, {2, 1, 63}, {1, 2, 63}};

// Blends c into the pixels round a corner at (x, y); sx and sy are 1 or -1 and point into the
// shape. For a top-right corner of size 2 at (9, 0), with sx -1 and sy 1, it touches (9, 0), (8,
// 0), (9, 1) and (8, 1). Size 0 draws nothing, and sizes above 3 use the table for 3.
void CornerPixels(TDC& dc, Integer size, Integer x, Integer y, Integer sx, Integer sy, TColor c) {
  auto blend = [&](const TCornerPixel* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) ppBlendPixel(dc, x + sx * p[i].Dx, y + sy * p[i].Dy, p[i].Alpha, c);
  };
  if (size == 1) blend(kCorner1, std::size(kCorner1));
  else if (size == 2) blend(kCorner2, std::size(kCorner2));
  else if (size >= 3) blend(kCorner3, std::size(kCorner3));
}

using TGlyph = TppVexaGlyph;

// The glyph centred in r, embossed on `base`: a light copy down-right, a dark
// one up-left, then the glyph itself, black when `strong`.
void EmbossedGlyph(TDC& dc, const TRect& r, const TGlyph& g, TColor base, bool strong) {
  // Shifts a copy of the rectangle by d in both directions, so the three passes start from the
  // same place.
  auto draw = [&](Integer d, TColor c) {
    TRect t = r;
    OffsetRect(t, d, d);
    ppDrawPattern(dc, t, g.Width, c, g.Rows, g.Height);
  };
  // The order matters: the two relief copies overlap the glyph's own pixels, so the glyph itself
  // has to come last.
  draw(1, ppShiftColor(base, 24));
  draw(-1, ppShiftColor(base, -32));
  draw(0, strong ? clBlack : TColor(0x3F3F3F));
}

// A two-colour bevel: `light` along the top and left, `dark` along the
// bottom and right, each corner cut by its size (0 square). A cut corner is
// softened: its outermost pixel at alpha 31 and its two edge pixels at 207
// over `back` (over what is there when clNone), its inner pixel at 127 over
// the inside. The top-left corner is light, the bottom-right one dark; in the
// other two the pixel on the light edge is mixed 191 of light, the one on the
// dark edge 63, the diagonal pair 127.
void BevelFrame(TDC& dc, const TRect& r, const TppRoundCorners& k, TColor light, TColor dark, TColor back) {
  // Right and bottom are exclusive, so rr and b are the last column and row inside r. Line ends
  // are passed one past the last pixel: with r from 0 to 10 and corners of 2, the top line runs
  // from 2 to 8, covering pixels 2 to 7 and leaving two at each end for the corner.
  const Integer l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  ppLineColor(dc, l + k.TL, t, rr - k.TR + 1, t, light);
  ppLineColor(dc, l, t + k.TL, l, b - k.BL + 1, light);
  // The dark lines come after the light ones. Where the top-right or bottom-left corner is square,
  // both colours meet in one pixel and the dark one wins.
  ppLineColor(dc, l + k.BL, b, rr - k.BR + 1, b, dark);
  ppLineColor(dc, rr, t + k.TR, rr, b - k.BR + 1, dark);
  // Mixing needs real RGB values, so system colours are resolved first.
  const TColor lt = ColorToRGB(light), dk = ColorToRGB(dark);
  const TColor m63 = ppMixColorPair(lt, dk, 63), m127 = ppMixColorPair(lt, dk, 127),
               m191 = ppMixColorPair(lt, dk, 191);
  // An outside pixel is first reset to `back`, so the blend does not pick up whatever was painted
  // under the cut corner. The inner pixel belongs to the face and blends over it.
  auto soften = [&](Integer x, Integer y, Integer a, TColor c, bool outside) {
    if (outside && back != clNone) dc.SetPixels(x, y, ColorToRGB(back));
    ppBlendPixel(dc, x, y, a, c);
  };
  // One corner at (x, y), pointing inwards along (sx, sy); h is the colour of
  // the pixel beside it on the horizontal edge, v on the vertical edge, d of
  // the corner and inner pixels.
  auto corner = [&](Integer size, Integer x, Integer y, Integer sx, Integer sy, TColor h, TColor v, TColor d) {
    // A corner of size 1 has just its own pixel to soften; a square corner is skipped, since the
    // lines already meet there.
    if (size == 1) {
      soften(x, y, 127, d, true);
    } else if (size >= 2) {
      soften(x, y, 31, d, true);
      soften(x + sx, y, 207, h, true);
      soften(x, y + sy, 207, v, true);
      soften(x + sx, y + sy, 127, d, false);
    }
  };
  corner(k.TL, l, t, 1, 1, lt, lt, lt);
  // Here the horizontal neighbour lies on the light top edge and the vertical one on the dark
  // right edge, hence 191 and 63. The bottom-left corner has the two swapped.
  corner(k.TR, rr, t, -1, 1, m191, m63, m127);
  corner(k.BR, rr, b, -1, -1, dk, dk, dk);
  corner(k.BL, l, b, 1, -1, m63, m191, m127);
}

// The caption gradient: the first third of the thickness from a lighter
// face to the face, the rest on to a darker one. Direction as ppGradientFill.
void TwoToneGradient(TDC& dc, const TRect& r, TColor face, Integer direction) {
  // Direction 1 runs from top to bottom, so the height is split; otherwise the width is. A
  // thickness of 16 gives 5 pixels to the first part and 11 to the rest; below 3 the first part is
  // empty.
  const Integer thickness = direction == 1 ? r.Bottom - r.Top : r.Right - r.Left;
  TRect first = r, rest = r;
  if (direction == 1)
    first.Bottom = rest.Top = r.Top + thickness / 3;
  else
    first.Right = rest.Left = r.Left + thickness / 3;
  // Both parts use `face` where they meet, which keeps the join from showing as a step.
  ppGradientFill(dc, first, ppShiftColor(face, 24), face, direction);
  ppGradientFill(dc, rest, face, ppShiftColor(face, -8), direction);
}

}  // namespace

// ---- shapes ----------------------------------------------------------------------------------------

void ppAluminumRoundedFill(TDC& dc, const TRect& r, const TppRoundCorners& k, TColor c) {
  // clNone means that the state has no fill, so what lies underneath stays visible.
  if (c == clNone) return;
  const Integer l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  // Two points for each corner cut it diagonally. For r from 0 to 10 and all corners 2, the
  // outline runs (2, 0), (7, 0), (9, 2), (9, 7), (7, 9), (2, 9), (0, 7), (0, 2). With size 0 the
  // two points coincide and the corner is square.
  const TPoint p[8] = {{l + k.TL, t}, {rr - k.TR, t}, {rr, t + k.TR}, {rr, b - k.BR},
                       {rr - k.BR, b}, {l + k.BL, b}, {l, b - k.BL}, {l, t + k.TL}};
  // The number passed is one less than the array's length, as in the other polygon and polyline
  // calls here.
  ppPolygonColor(dc, p, 7, c, c);
}

// Draws the straight edges up to the corners and then softens these by blending. It must follow
// the fill: painted first, its blended pixels would mix with the old background and then be
// covered.
void ppAluminumRoundedFrame(TDC& dc, const TRect& r, const TppRoundCorners& k, TColor c) {
  if (c == clNone) return;
  const Integer l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  ppLineColor(dc, l + k.TL, t, rr - k.TR + 1, t, c);
  ppLineColor(dc, l + k.BL, b, rr - k.BR + 1, b, c);
  ppLineColor(dc, l, t + k.TL, l, b - k.BL + 1, c);
  ppLineColor(dc, rr, t + k.TR, rr, b - k.BR + 1, c);
  const TColor rgb = ColorToRGB(c);
  CornerPixels(dc, k.TL, l, t, 1, 1, rgb);
  CornerPixels(dc, k.TR, rr, t, -1, 1, rgb);
  CornerPixels(dc, k.BR, rr, b, -1, -1, rgb);
  CornerPixels(dc, k.BL, l, b, 1, -1, rgb);
}

// ---- construction and colours -------------------------------------------------------------------------

TppVexaAluminumTheme::TppVexaAluminumTheme(std::string name) : TppVexaDefaultTheme(std::move(name)) {
  // Paired with Release in the destructor: each instance holds one claim on the shared glyphs.
  Glyphs().Acquire();
  // The base constructor ran the base's RefreshColors only.
  RefreshColors();
}

TppVexaAluminumTheme::~TppVexaAluminumTheme() {
  Glyphs().Release();
}

// The same list for all instances, so a caller must not change or free it. DrawMDIButton allows
// for it being null.
TCustomImageList* TppVexaAluminumTheme::GlyphList() { return Glyphs().List(); }

// Each step may use colours set above it: the popup colour comes from the metal, its frame from
// the popup colour, the separator from the toolbar face, and a menu row from a button row. System
// colours are resolved at the end, so the palette stays as it is until this runs again.
void TppVexaAluminumTheme::RefreshColors() {
  TppVexaDefaultTheme::RefreshColors();
  // A plus value in ppShiftColor lightens and a minus value darkens; docks are thus a little
  // darker than the toolbars lying on them.
  metalColor_ = ppShiftColor(kLightMetal, -24);
  menuBarColor_ = kLightMetal;
  toolbarFaceColor_ = kLightMetal;
  statusColor_ = ppShiftColor(kLightMetal, -16);
  popupColor_ = ppBlendColors(metalColor_, clWindow, 100);
  dockPanelFaceColor_ = popupColor_;
  // Derived from the popup colour after that is set, so the border stays distinct from the popup's
  // face.
  popupFrameColor_ = Contrasted(ppBlendColors(clBlack, kGrey, 20), popupColor_, 100);
  separatorColor_ = Contrasted(kGrey, toolbarFaceColor_, 50);

  // The highlight colour, at least of lightness 0.4.
  Single h, s, l;
  // Hue and saturation are kept and only a dark highlight is raised. A navy of RGB (0, 0, 128) has
  // lightness 0.25 and goes up to 0.4; one of 0.5 stays as it is.
  ppRGBToHSL(ColorToRGB(clHighlight), h, s, l);
  const TColor high = ppHSLToRGB(h, s, std::max(l, 0.4f));
  const TColor hot = ppBlendColors(high, clWindow, 30);
  const TColor grey = ppBlendColors(kGrey, clWindow, 90);
  const TColor t0 = Contrasted(clBlack, toolbarFaceColor_, 180);
  // Serves as the fill of the checked and hot row, so that row's text and frame below are
  // contrasted with this colour rather than with the toolbar face.
  const TColor checkedHot = Contrasted(ppBlendColors(high, clWindow, 50), toolbarFaceColor_, 30);

  TppVexaStateColors* bc = buttonColors_;
  // The rows must match the numbers returned by ButtonState: 0 idle, 1 disabled, 2 checked, 3
  // pressed, 4 hot, 5 disabled but selected, 6 checked and hot, 7 popup open. Each row holds fill,
  // text and frame; clNone means not painted.
  bc[0] = {clNone, t0, clNone};
  bc[1] = {clNone, Contrasted(kGrey, toolbarFaceColor_, 80), clNone};
  bc[2] = {Contrasted(ppBlendColors(high, ppBlendColors(0xC7C7C7, clWindow, 50), 10), toolbarFaceColor_, 5), t0,
           clHighlight};
  bc[3] = {ppBlendColors(high, clWindow, 50), clHighlightText, clHighlight};
  bc[4] = {hot, Contrasted(clMenuText, hot, 180), Contrasted(clHighlight, toolbarFaceColor_, 100)};
  bc[5] = {hot, grey, clHighlight};
  bc[6] = {checkedHot, Contrasted(clHighlightText, checkedHot, 180), Contrasted(clHighlight, checkedHot, 100)};
  // An opener takes the popup's frame colour and a fill between toolbar and popup, so that the two
  // look joined.
  bc[7] = {ppBlendColors(toolbarFaceColor_, popupColor_, 50), t0, popupFrameColor_};

  const TColor grayText = ppBlendColors(clGrayText, clWindow, 70);
  TppVexaStateColors* mc = menuColors_;
  // The rows must match MenuState: 0 idle, 1 disabled, 2 hot, 3 disabled but selected. Text is
  // contrasted with the popup colour, because idle lines have no fill of their own.
  mc[0] = {clNone, Contrasted(clWindowText, popupColor_, 180), clNone};
  mc[1] = {clNone, Contrasted(grayText, popupColor_, 80), clNone};
  // Copied from the hot button row, so the button table has to be filled first.
  mc[2] = bc[4];
  mc[3] = {popupColor_, grayText, clHighlight};

  // Turns system colours into plain RGB in the palette and both tables, while clNone survives as
  // the mark for "do not paint".
  for (TColor* c : {&menuBarColor_, &toolbarFaceColor_, &statusColor_, &popupColor_, &dockPanelFaceColor_,
                    &popupFrameColor_, &separatorColor_})
    *c = Nearest(*c);
  for (auto& e : buttonColors_) e = {Nearest(e.Fill), Nearest(e.Text), Nearest(e.Frame)};
  for (auto& e : menuColors_) e = {Nearest(e.Fill), Nearest(e.Text), Nearest(e.Frame)};
}

// The order of the tests sets the priority: disabled, then popup open, then pressed, then checked
// and hot. A checked item being pressed gives 3, not 2 or 6, and an opener whose popup is showing
// gives 7 even while pressed.
int TppVexaAluminumTheme::ButtonState(const TppVexaItemState& item) {
  if (!item.IsEnabled) return item.Highlight == hlDisabledSelected ? 5 : 1;
  if (item.PopupOpen) return 7;
  if (item.IsPressed) return 3;
  const bool hot = IsHot(item);
  if (item.IsChecked) return hot ? 6 : 2;
  return hot ? 4 : 0;
}

// Menu lines have no row for checked or pressed; a check shows through the button that
// DrawMenuItem paints in the gutter.
int TppVexaAluminumTheme::MenuState(const TppVexaItemState& item) {
  if (!item.IsEnabled) return item.Highlight == hlDisabledSelected ? 3 : 1;
  return IsHot(item) ? 2 : 0;
}

// The colour of the item as a whole: popup menu lines use the menu table, everything else the
// button table. On an opaque toolbar a missing fill becomes the toolbar face and a missing frame
// grey; text is passed on as found.
TColor TppVexaAluminumTheme::StateColor(const TppVexaItemState& item, int k) const {
  TColor c = IsMenuLine(item) ? Pick(menuColors_[MenuState(item)], k) : Pick(buttonColors_[ButtonState(item)], k);
  if (c == clNone && IsOpaqueToolbar(item.ViewFlags)) {
    if (k == 0) c = toolbarFaceColor_;
    else if (k == 2) c = kGrey;
  }
  return c;
}

// Reads the button table even for menu lines, for the parts that look like buttons wherever they
// appear, such as the image gutter and its check mark. On an opaque toolbar a checked item gets
// the window frame colour, whatever its row says.
TColor TppVexaAluminumTheme::ButtonStateColor(const TppVexaItemState& item, int k) const {
  TColor c = Pick(buttonColors_[ButtonState(item)], k);
  if (IsOpaqueToolbar(item.ViewFlags)) {
    if (k == 2 && item.IsChecked) return clWindowFrame;
    if (c == clNone && k == 0) c = toolbarFaceColor_;
    else if (c == clNone && k == 2) c = kGrey;
  }
  return c;
}

// ---- metrics and colours ---------------------------------------------------------------------------

TPoint TppVexaAluminumTheme::ImageOffset(TDC&, const TppVexaItemState&, TCustomImageList*) { return {0, 0}; }

// Where the state has no fill, the item shows the view behind it, so that colour is the answer.
TColor TppVexaAluminumTheme::ItemColor(const TppVexaItemState& item) {
  const TColor c = StateColor(item, 0);
  return c != clNone ? c : ViewColor(item.ViewFlags);
}

TColor TppVexaAluminumTheme::ItemTextColor(const TppVexaItemState& item) { return StateColor(item, 1); }

// Asks the button table even for a menu line, because the image there sits on the gutter's button
// and not on the line's highlight. DrawImage judges light or dark by this colour.
TColor TppVexaAluminumTheme::ItemImageBackground(const TppVexaItemState& item) {
  const TColor c = ButtonStateColor(item, 0);
  return c != clNone ? c : ViewColor(item.ViewFlags);
}

Integer TppVexaAluminumTheme::PopupShadowKind() { return psStripsWithOpener; }

// The popup test comes first, so a popup gets 2 whatever other flags it has. The 2 pixels of a
// docked toolbar match the inset by which DrawToolbarBorder steps past the border; change them
// together. A floating view is one pixel thinner on each axis than in the base theme.
void TppVexaAluminumTheme::ViewBorderSize(Cardinal viewFlags, TPoint& size) {
  const bool toolbarOrPanel = (viewFlags & (vkToolbar | vkDockPanel)) != 0;
  if ((viewFlags & vkPopup) != 0) {
    size = TPoint{2, 2};
  } else if (toolbarOrPanel && (viewFlags & vkFloating) != 0) {
    TppVexaDefaultTheme::ViewBorderSize(viewFlags, size);
    size.X -= 1;
    size.Y -= 1;
  } else if (toolbarOrPanel) {
    size = TPoint{2, 2};
  } else {
    size = TPoint{0, 0};
  }
}

// The narrower kinds must be tested first: a menu bar also carries vkToolbar and a list popup also
// carries vkPopup, so the general tests would catch them with the wrong colour.
TColor TppVexaAluminumTheme::ViewColor(Cardinal viewFlags) {
  if (Has(viewFlags, vkToolbar | vkMenuBar)) return menuBarColor_;
  if ((viewFlags & vkToolbar) != 0) return toolbarFaceColor_;
  if (Has(viewFlags, vkPopup | vkListPopup)) return clWindow;
  if ((viewFlags & vkPopup) != 0) return popupColor_;
  if ((viewFlags & vkDockPanel) != 0) return dockPanelFaceColor_;
  return toolbarFaceColor_;
}

// Replaces only the listed metrics and leaves the rest to the base theme. The painting code reads
// its measures through this method too, so a new value moves what is drawn as well as what is laid
// out.
Integer TppVexaAluminumTheme::IntegerMetric(Integer index) {
  switch (index) {
    case 10: return 12;
    case 36: case 62: return 1;
    case 37: case 60: case 61: return 2;
    case 65: return 14;
    case 66: return 0;
    default: return TppVexaDefaultTheme::IntegerMetric(index);
  }
}

// Unlike IntegerMetric, this does not ask the base theme: an index not listed here is false,
// whatever the base would answer.
bool TppVexaAluminumTheme::BooleanMetric(Integer index) {
  switch (index) {
    case 1: case 3: case 5: case 6: case 7: return true;
    default: return false;
  }
}

// ---- painting ---------------------------------------------------------------------------------------

void TppVexaAluminumTheme::DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1,
                                          const TRect& area2, TColor color, bool transparent, Cardinal viewFlags) {
  // Tested before `transparent`, which the base method receives and handles for itself.
  if (ppLowColor) {
    TppVexaDefaultTheme::DrawBackground(canvas, dockArea, area1, area2, color, transparent, viewFlags);
    return;
  }
  if (transparent) return;
  TRect r;
  // Only the overlap of the two areas is painted; without one there is nothing to do.
  if (!IntersectRect(r, area1, area2)) return;
  // Opaque toolbars and popups are filled flat, so items that fill themselves with the same plain
  // colour do not stand out against a texture.
  if (IsOpaqueToolbar(viewFlags) || (viewFlags & vkPopup) != 0)
    ppFillRectColor(canvas, r, color);
  else
    ppDrawBrushedMetal(canvas, nullptr, r, MetalAmplitude(), color);
}

void TppVexaAluminumTheme::DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer) {
  // The origin is the corner of the client area and not of dockRect, so it stays the same
  // whichever part of the dock is being painted.
  const TPoint origin{clientRect.Left, clientRect.Top};
  ppDrawBrushedMetal(canvas, &origin, dockRect, 8, metalColor_);
}

// Paints fill and frame for the item's state, and the arrow when this is the drop-down half of a
// split button. The halves are drawn by separate calls and have square corners where they meet.
void TppVexaAluminumTheme::DrawButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  const Integer size = item.PopupOpen ? 1 : 2;
  TppRoundCorners k{size, size, size, size};
  if (item.SplitPart == spSplitMain) k.TR = k.BR = 0;
  if (item.SplitPart == spSplitDropDown) {
    k.TL = k.BL = 0;
    // One pixel wider to the left, so that this half's left border falls on the main half's right
    // border instead of doubling it.
    --r.Left;
  }
  // While designing, an unchecked item gets just a soft grey outline, whatever its state; a
  // checked one is painted as usual.
  if ((item.ItemFlags & ifDesigning) != 0 && !item.IsChecked) {
    ppAluminumRoundedFrame(canvas, r, {1, 1, 1, 1}, Nearest(ppMixColorPair(kGrey, 0xC7C7C7, 100)));
  } else {
    const TColor fill = ButtonStateColor(item, 0);
    ppAluminumRoundedFill(canvas, r, k, fill);
    ppAluminumRoundedFrame(canvas, r, k, ButtonStateColor(item, 2));
    // Paints over the left border with the fill, apart from its end pixels, so the open half has
    // no dividing line. Without a fill there is nothing to cover it with.
    if (item.SplitPart == spSplitDropDown && item.PopupOpen && fill != clNone)
      ppLineColor(canvas, r.Left, r.Top + 1, r.Left, r.Bottom - 1, fill);
  }
  if (item.SplitPart == spSplitDropDown) DrawDropDownArrow(canvas, r, item);
}

void TppVexaAluminumTheme::DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                       const std::string& caption, Cardinal format, bool rotated) {
  TFont* font = canvas.GetFont();
  // Kept because the draws below change the font's colour; it also decides the text colour, since
  // a colour other than clNone wins over the theme's.
  const TColor fontColor = font->GetColor();
  // A clear brush lets the background show between the letters. At the end the style is set to
  // solid, not to what it was before.
  canvas.GetBrush()->SetStyle(bsClear);
  auto draw = [&](Integer d, TColor c) {
    TRect t = r;
    OffsetRect(t, d, d);
    font->SetColor(c);
    if (rotated)
      ppDrawVerticalText(canvas, caption, t, format);
    else
      canvas.DrawText(caption, t, format);
  };
  // Toolbar-style items and status bars get a lighter copy one pixel down-right, which makes the
  // text look engraved. Ordinary menu lines get the text alone.
  if ((item.ItemFlags & ifToolbarStyle) != 0) {
    const TColor fill = ButtonStateColor(item, 0);
    draw(1, ppShiftColor(fill != clNone ? fill : toolbarFaceColor_, 16));
  } else if ((item.ViewFlags & vkStatusBar) != 0) {
    draw(1, ppShiftColor(statusColor_, 16));
  }
  // Drawn after the light copy, so that the real text lies on top.
  draw(0, fontColor != clNone ? fontColor : ItemTextColor(item));
  font->SetColor(fontColor);
  canvas.GetBrush()->SetStyle(bsSolid);
}

void TppVexaAluminumTheme::DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  DrawButton(canvas, r, item);
  const TGlyph& g = item.Vertical ? ppChevronVertGlyph : ppChevronHorzGlyph;
  // A band 5 pixels thick, measured from the right edge (Right - 9 to Right - 4) or from the top
  // (Top + 4 to Top + 9). EmbossedGlyph centres the glyph within it, so along the button it sits
  // in the middle.
  const TRect area = item.Vertical ? Rect(r.Right - 9, r.Top, r.Right - 4, r.Bottom)
                                   : Rect(r.Left, r.Top + 4, r.Right, r.Top + 9);
  const TColor fill = ButtonStateColor(item, 0);
  // IsHot is also true for a disabled item that is selected, so IsEnabled is tested too and the
  // glyph stays grey there.
  EmbossedGlyph(canvas, area, g, fill != clNone ? fill : toolbarFaceColor_, IsHot(item) && item.IsEnabled);
}

void TppVexaAluminumTheme::DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                     TCustomImageList* imageList, Integer imageIndex) {
  if (!imageList) return;
  // Luminance below 80 counts as dark. The image treatment follows the background, so that icons
  // stay visible on dark fills.
  const Integer lum = ppLuminance(ItemImageBackground(item));
  const bool dark = lum < 80;
  // A disabled image is reduced to one tone: a light grey on a dark background, a shadow on a
  // light one.
  if (!item.IsEnabled) {
    if (dark)
      ppDrawImageThreshold(canvas, r, imageList, 0x9F9F9F, imageIndex);
    else
      ppDrawImageShadow(canvas, r, imageList, 0, imageIndex);
    return;
  }
  const bool hot = IsHot(item);
  // An idle image is softened by translucency on a light background. On a dark one, or with white
  // button faces, it gets the contrast treatment instead.
  if (!item.IsChecked && !item.IsPressed && !hot) {
    if (lum > 79 && !ppWhiteButtonFace)
      ppDrawImageTranslucent(canvas, r, imageList, 200, imageIndex);
    else
      ppDrawImageContrast(canvas, r, imageList, dark, imageIndex);
    return;
  }
  // A hot image seems to float: its shadow falls one pixel down-right. Pressing turns this round,
  // with the shadow up-left and a light silhouette down-right. With the popup open it stays raised
  // even when pressed, and a checked image has no relief.
  if (hot && !item.IsChecked) {
    auto moved = [&](Integer d) {
      TRect t = r;
      OffsetRect(t, d, d);
      return t;
    };
    if (!item.IsPressed || item.PopupOpen) {
      ppDrawImageShadow(canvas, moved(1), imageList, 1, imageIndex);
    } else {
      ppDrawImageShadow(canvas, moved(-1), imageList, 1, imageIndex);
      ppDrawImageSilhouette(canvas, moved(1), imageList, ppShiftColor(buttonColors_[3].Fill, 24), imageIndex);
    }
  }
  // The image itself goes last and unshifted, leaving only the rims of the copies visible.
  ppDrawImageContrast(canvas, r, imageList, dark, imageIndex);
}

void TppVexaAluminumTheme::DrawToolbarBorder(TDC& canvas, const TRect& r0, const TppVexaToolbarState& tb) {
  TRect r = r0;
  if (tb.BorderStyle == 1) {
    // The metal stops one pixel short of the edge, which belongs to the bevel. The cut corners are
    // reset to metalColor_, the colour DrawDock paints with, so they blend into the dock.
    TRect inner = r;
    InflateRect(inner, -1, -1);
    ppDrawBrushedMetal(canvas, nullptr, inner, 12, tb.Color);
    BevelFrame(canvas, r, {2, 2, 2, 2}, ppShiftColor(tb.Color, 32), ppShiftColor(tb.Color, -96), metalColor_);
  } else {
    ppDrawBrushedMetal(canvas, nullptr, r, 12, tb.Color);
  }
  // Steps past the border; the 2 pixels are those ViewBorderSize reports for a docked toolbar.
  InflateRect(r, -2, -2);
  // Both the handle and the close button belong to the drag strip, so a toolbar that cannot be
  // dragged shows neither.
  if (!tb.AllowDrag) return;
  const Integer s = ppDragHandleSize(tb);
  const bool closeButton = (tb.CloseButtonState & cbsPresent) != 0;
  // The strip lies across the top of a vertical toolbar and down the left side of a horizontal
  // one, s pixels thick.
  const TRect strip = tb.Vertical ? Rect(r.Left, r.Top, r.Right, r.Top + s) : Rect(r.Left, r.Top, r.Left + s, r.Bottom);

  if (tb.DragHandleStyle != dhNone) {
    TRect g = strip;
    if (tb.Vertical) {
      g.Bottom -= 2;
      // Leaves the right end of the strip to the close button; on a horizontal toolbar it is the
      // top end.
      if (closeButton) g.Right = strip.Right - s + 2;
    } else {
      g.Right -= 2;
      if (closeButton) g.Top = strip.Top + s - 2;
    }
    InflateRect(g, -2, -2);
    // A centred grid of dot cells 4 pixels apart.
    // (Integer division truncates: a side shorter than 2 still spans one cell.)
    auto span = [](Integer n) { return ((n - 2) / 4) * 4 + 2; };
    // A side of 4k + 2 pixels holds k + 1 dots. For a grip 5 by 21, w is 2 and h is 18, and y0
    // lies 1 below the top; the loops then give one column and five rows, at offsets 0, 4, 8, 12
    // and 16.
    const Integer w = span(g.Right - g.Left), h = span(g.Bottom - g.Top);
    const Integer x0 = g.Left + (g.Right - g.Left - w) / 2, y0 = g.Top + (g.Bottom - g.Top - h) / 2;
    const TColor c96 = ppShiftColorNearest(tb.Color, -96), c24 = ppShiftColorNearest(tb.Color, -24),
                 c32 = ppShiftColorNearest(tb.Color, -32), l24 = ppShiftColorNearest(tb.Color, 24),
                 l18 = ppShiftColorNearest(tb.Color, 18);
    for (Integer y = y0; y + 2 < y0 + h + 1; y += 4)
      for (Integer x = x0; x + 2 < x0 + w + 1; x += 4) {
        // Each dot is a dark core with darker pixels up-left and lighter ones down-right, like a
        // small dent. The top-right and bottom-left pixels of its 3 by 3 square keep the metal.
        canvas.SetPixels(x + 1, y + 1, c96);
        canvas.SetPixels(x, y, c24);
        canvas.SetPixels(x, y + 1, c32);
        canvas.SetPixels(x + 1, y, c32);
        canvas.SetPixels(x + 2, y + 1, l24);
        canvas.SetPixels(x + 1, y + 2, l24);
        canvas.SetPixels(x + 2, y + 2, l18);
      }
  }

  if (closeButton) {
    TRect b;
    ppToolbarCloseButtonRect(tb, b);
    if (tb.Vertical)
      OffsetRect(b, 0, -1);
    else
      OffsetRect(b, -1, 0);
    const bool pressed = (tb.CloseButtonState & cbsPressed) != 0;
    const bool hot = (tb.CloseButtonState & cbsHot) != 0;
    // Pressed wins over hot. The idle row has neither fill nor frame, so only the cross shows,
    // embossed on the toolbar's colour.
    const TppVexaStateColors& c = buttonColors_[pressed ? 3 : hot ? 4 : 0];
    ppAluminumRoundedFill(canvas, b, {1, 1, 1, 1}, c.Fill);
    ppAluminumRoundedFrame(canvas, b, {1, 1, 1, 1}, c.Frame);
    EmbossedGlyph(canvas, b, ppPanelCrossGlyph, c.Fill != clNone ? c.Fill : tb.Color, hot || pressed);
  }
}

void TppVexaAluminumTheme::DrawCheckMark(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  // (x, y) is the lower tip of the mark. In a 16 by 16 box at the origin it is (6, 9): the stroke
  // runs from (4, 7) down to (6, 9) and up to (10, 5), then back one pixel lower to close the
  // outline.
  const Integer x = (r.Left + r.Right) / 2 - 2;
  const Integer y = (r.Top + r.Bottom) / 2 + 1;
  const TPoint mark[7] = {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 3},
                          {x, y + 1},     {x - 2, y - 1}, {x - 2, y - 2}};
  // Uses the button table's text colour, because the mark stands on the gutter's button even in a
  // menu.
  ppPolylineColor(canvas, mark, 6, ButtonStateColor(item, 1));
}

// The triangle is 5 pixels wide and 2 deep from base to tip. It points down, or to the left for a
// vertical item.
void TppVexaAluminumTheme::DrawDropDownArrow(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  const Integer x = (r.Left + r.Right) / 2;
  const Integer y = (r.Top + r.Bottom) / 2 - 1;
  const TColor c = ItemTextColor(item);
  if (item.Vertical) {
    ppDrawArrow(canvas, {{x, y + 2}, {x, y - 2}, {x - 2, y}}, c);
  } else {
    ppDrawArrow(canvas, {{x - 2, y}, {x + 2, y}, {x, y + 2}}, c);
  }
}

// Border and caption are painted only when RedrawPart asks for them. The close button is repainted
// whenever there is a caption and a button, so a change of its state needs no other part.
void TppVexaAluminumTheme::DrawFloatingBorder(TDC& canvas, const TRect& r, const TppVexaFloatingInfo& info) {
  const TColor b = Nearest(ppMixColorPair(kGrey, clBlack, 220));
  if ((info.RedrawPart & rpBorder) != 0) {
    TRect e = r;
    // Each ring shrinks e by one pixel, and together they fill the border's width: with
    // BorderSize.X of 3, two dark rings and then one in the window's colour.
    for (Integer i = 0; i < info.BorderSize.X - 1; ++i) ppFrameRectColor(canvas, e, b, true);
    ppFrameRectColor(canvas, e, info.Color, true);
    // Half border and half window colour in the four outermost pixels takes the sharpness off the
    // corners.
    const TColor corner = ppMixColorsNearest(b, ColorToRGB(info.Color), 127);
    canvas.SetPixels(r.Left, r.Top, corner);
    canvas.SetPixels(r.Right - 1, r.Top, corner);
    canvas.SetPixels(r.Left, r.Bottom - 1, corner);
    canvas.SetPixels(r.Right - 1, r.Bottom - 1, corner);
  }
  if (!info.ShowCaption) return;
  const bool hasClose = (info.CloseButtonState & cbsPresent) != 0;
  TRect c;
  ppFloatingCaptionRect(info, true, false, c);
  // Makes room for the lines below. With a caption bottom of 20, the gradient ends in row 17, the
  // bevel's lower edge is row 18, the dark line row 19 and the line in the window's colour row 20.
  c.Bottom -= 2;
  if ((info.RedrawPart & rpCaption) != 0) {
    TwoToneGradient(canvas, c, toolbarFaceColor_, 1);
    TRect bevel = c;
    InflateRect(bevel, 1, 1);
    // Rounded at the top, square at the bottom.
    BevelFrame(canvas, bevel, {2, 2, 0, 0}, ppShiftColor(toolbarFaceColor_, 32), ppShiftColor(toolbarFaceColor_, -16),
               b);
    ppLineColor(canvas, c.Left - 1, bevel.Bottom, c.Right + 1, bevel.Bottom, b);
    ppLineColor(canvas, c.Left - 1, bevel.Bottom + 1, c.Right + 1, bevel.Bottom + 1, info.Color);
    TRect t = c;
    if (hasClose) {
      TRect cb;
      ppFloatingCloseButtonRect(info, true, cb);
      // The text is centred in what the close button leaves free, so it does not run under the
      // button.
      t.Right = cb.Left;
    }
    // The font and brush set for the caption last until RestoreDC, so later drawing finds the
    // canvas as it was. DT_HIDEPREFIX keeps an ampersand in the caption from showing as an
    // underline.
    canvas.SaveDC();
    canvas.SetFont(ppSmallCaptionFont());
    canvas.GetFont()->SetColor(clBlack);
    canvas.GetBrush()->SetStyle(bsClear);
    canvas.DrawText(info.Caption, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_HIDEPREFIX);
    canvas.RestoreDC();
  }
  if (hasClose) {
    TRect cb;
    ppFloatingCloseButtonRect(info, true, cb);
    // Takes the caption's height and makes the area square. The gradient then spans the same rows
    // as the caption's, so the patch matches its surroundings, and it wipes the previous state
    // before the new corners are blended in.
    cb.Top = c.Top;
    cb.Bottom = c.Bottom;
    cb.Left = cb.Right - (c.Bottom - c.Top);
    TwoToneGradient(canvas, cb, toolbarFaceColor_, 1);
    // Trimmed only now, after the gradient has covered the whole square: a caption 16 high gives a
    // button 12 wide.
    cb.Left += 3;
    cb.Right -= 1;
    const bool pressed = (info.CloseButtonState & cbsPressed) != 0, hot = (info.CloseButtonState & cbsHot) != 0;
    // In an inactive caption the disabled row is used and the pressed and hot flags are ignored.
    const TppVexaStateColors& s = buttonColors_[!info.CaptionActive ? 1 : pressed ? 3 : hot ? 4 : 0];
    ppAluminumRoundedFill(canvas, cb, {2, 2, 2, 2}, s.Fill);
    ppAluminumRoundedFrame(canvas, cb, {2, 2, 2, 2}, s.Frame);
    EmbossedGlyph(canvas, cb, ppPanelCrossGlyph, s.Fill != clNone ? s.Fill : toolbarFaceColor_,
                  info.CaptionActive && (hot || pressed));
  }
}

void TppVexaAluminumTheme::DrawDockPanelFrame(TDC& canvas, const TRect& r0, const TppVexaDockPanelState& panel) {
  TRect r = r0;
  ppFrameRectColor(canvas, r, metalColor_, true);
  // The second ring's rectangle is kept, because drawing that ring shrinks r. Its four corners are
  // then set back to the metal colour, which makes it look rounded.
  const TRect ring = r;
  ppFrameRectColor(canvas, r, panel.Color, true);
  for (TPoint p : {TPoint{ring.Left, ring.Top}, TPoint{ring.Right - 1, ring.Top}, TPoint{ring.Left, ring.Bottom - 1},
                   TPoint{ring.Right - 1, ring.Bottom - 1}})
    canvas.SetPixels(p.X, p.Y, ColorToRGB(metalColor_));
  if (!panel.ShowCaption) return;
  const Integer capH = GetSystemMetrics(SM_CYSMCAPTION);
  // Vertical puts the caption along the top, otherwise it runs down the left side; it takes its
  // thickness from the system's small caption.
  TRect caption = panel.Vertical ? Rect(r.Left, r.Top, r.Right, r.Top + capH) : Rect(r.Left, r.Top, r.Left + capH, r.Bottom);
  if (panel.Vertical) {
    // The last row, or column, of the strip is drawn in the panel's colour and cut off the
    // caption, so the bevel does not touch the contents.
    ppLineColor(canvas, caption.Left, caption.Bottom - 1, caption.Right, caption.Bottom - 1, panel.Color);
    --caption.Bottom;
  } else {
    ppLineColor(canvas, caption.Right - 1, caption.Top, caption.Right - 1, caption.Bottom, panel.Color);
    --caption.Right;
  }
  TwoToneGradient(canvas, caption, toolbarFaceColor_, panel.Vertical ? 1 : 0);
  // Rounded on the strip's outer corners only.
  const TppRoundCorners outer = panel.Vertical ? TppRoundCorners{2, 2, 0, 0} : TppRoundCorners{2, 0, 0, 2};
  // clNone lets the corners blend over the gradient just painted instead of resetting them to a
  // plain colour.
  BevelFrame(canvas, caption, outer, ppShiftColor(toolbarFaceColor_, 32), ppShiftColor(toolbarFaceColor_, -64),
             clNone);
  DrawDockPanelCaption(canvas, caption, panel);
}

void TppVexaAluminumTheme::DrawDockPanelCloseButton(TDC& canvas, const TRect& square, bool hot, bool pressed) {
  TRect b = square;
  // Inset by a pixel, so the frame keeps clear of the edges of the square it was given.
  InflateRect(b, -1, -1);
  const TppVexaStateColors& s = buttonColors_[pressed ? 3 : hot ? 4 : 0];
  ppAluminumRoundedFill(canvas, b, {1, 1, 1, 1}, s.Fill);
  ppAluminumRoundedFrame(canvas, b, {1, 1, 1, 1}, s.Frame);
  EmbossedGlyph(canvas, b, ppPanelCrossGlyph, s.Fill != clNone ? s.Fill : toolbarFaceColor_, hot || pressed);
}

TFont* TppVexaAluminumTheme::DockPanelCaptionFont() { return ppSmallCaptionFont(); }

void TppVexaAluminumTheme::DrawEditButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                          const TppVexaEditButtonInfo& button) {
  const Cardinal st = button.ButtonState;
  const bool disabled = (st & ebsDisabled) != 0, hot = (st & ebsHot) != 0;
  TRect r = r0;
  // Moves the left edge out by one pixel, over the edge of the field. DrawEditFrame paints the
  // button after the field for this reason.
  --r.Left;
  // One part of the button: rounded in the state's colours while hot or
  // pressed, else the idle metal gradient with a bevel.
  auto part = [&](const TRect& p, bool pressed) {
    // A copy of the item with the button's own state in place of the edit box's, so that the
    // colour lookups answer for this part. It is returned so that the arrow takes its text colour
    // from the same state.
    TppVexaItemState s = item;
    s.IsEnabled = !disabled;
    s.IsPressed = pressed;
    s.IsChecked = false;
    s.PopupOpen = false;
    s.Highlight = hot ? hlHot : hlNone;
    if (!disabled && (hot || pressed)) {
      ppAluminumRoundedFill(canvas, p, {1, 1, 1, 1}, StateColor(s, 0));
      ppAluminumRoundedFrame(canvas, p, {1, 1, 1, 1}, StateColor(s, 2));
    } else {
      ppGradientFill(canvas, p, ppShiftColor(kLightMetal, 16), ppShiftColor(kLightMetal, -16), 1);
      BevelFrame(canvas, p, {}, ppShiftColor(kLightMetal, 24), ppShiftColor(kLightMetal, -24), clNone);
    }
    return s;
  };
  if (button.ButtonKind == ebDropDown) {
    const TppVexaItemState s = part(r, (st & ebsPressed) != 0);
    DrawDropDownArrow(canvas, r, s);
  } else if (button.ButtonKind == ebSpin) {
    // With an odd height the lower half gets the extra pixel: from 0 to 21 the halves are 10 and
    // 11 high. The hot flag applies to both halves, the pressed flags to one each.
    const Integer mid = (r.Top + r.Bottom) / 2;
    const TppVexaItemState s = part(Rect(r.Left, r.Top, r.Right, mid), (st & ebsUpperPressed) != 0);
    part(Rect(r.Left, mid, r.Right, r.Bottom), (st & ebsLowerPressed) != 0);
    const Integer x = (r.Left + r.Right) / 2;
    const Integer h = r.Bottom - r.Top;
    // The arrows sit at a quarter and three quarters of the height. For 20 pixels that is 5 and
    // 15: the upper tip is in row 4, the lower one in row 16. Both use the text colour of the
    // upper half's state.
    const Integer yUp = r.Top + h / 4, yDown = r.Top + (3 * h) / 4;
    const TColor c = ItemTextColor(s);
    ppDrawArrow(canvas, {{x - 2, yUp + 1}, {x + 2, yUp + 1}, {x, yUp - 1}}, c);
    ppDrawArrow(canvas, {{x - 2, yDown - 1}, {x + 2, yDown - 1}, {x, yDown + 1}}, c);
  }
}

void TppVexaAluminumTheme::DrawFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  // The bevels below take light and dark swapped where an edge should look sunken instead of
  // raised.
  const TColor lt = ppShiftColor(toolbarFaceColor_, 16), dk = ppShiftColor(toolbarFaceColor_, -16);
  TRect inner = r0;
  InflateRect(inner, -1, -1);
  // Two opposed bevels, one inside the other, make a disabled frame look etched. A disabled item
  // that is selected goes on to the highlighted frame.
  if (!item.IsEnabled && item.Highlight != hlDisabledSelected) {
    BevelFrame(canvas, r0, {1, 1, 1, 1}, dk, lt, clNone);
    BevelFrame(canvas, inner, {1, 1, 1, 1}, lt, dk, clNone);
  } else if (item.IsPressed || item.IsChecked || IsHot(item) || (item.ItemFlags & ifDesigning) != 0) {
    ppFrameRectColor(canvas, inner, clWindow, false);
    ppAluminumRoundedFrame(canvas, r0, {2, 2, 2, 2}, ButtonStateColor(item, 2));
  } else {
    // The sunken outer edge is left out on opaque toolbars and in popups, where only the inner
    // grey frame is drawn.
    if (!IsOpaqueToolbar(item.ViewFlags) && (item.ViewFlags & vkPopup) == 0)
      BevelFrame(canvas, r0, {1, 1, 1, 1}, dk, lt, clNone);
    ppAluminumRoundedFrame(canvas, inner, {1, 1, 1, 1}, kGrey);
  }
}

void TppVexaAluminumTheme::DrawEditFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                         const TppVexaEditBoxState& edit) {
  // The frame comes first; field and button are then laid over its inside.
  DrawFrame(canvas, r0, item);
  const Integer fw = IntegerMetric(imEditFrameWidth);
  TRect inner = r0;
  InflateRect(inner, -fw, -fw);
  TRect field = inner;
  const bool button = edit.RightButtonWidth > 0;
  // The field reaches fw pixels under the button. With r0 from 0 to 100, fw 2 and a button 13
  // wide, the field ends at 87 while the button starts at 85, so the button has to be painted
  // last.
  if (button) field.Right += fw - edit.RightButtonWidth;
  // An idle box gets its outer ring as a rounded frame in the window colour, which softens the
  // field's corners, and the fill then covers only the rest.
  if (item.IsEnabled && !item.IsPressed && !item.IsChecked && !IsHot(item)) {
    ppAluminumRoundedFrame(canvas, field, {1, 1, 1, 1}, clWindow);
    InflateRect(field, -1, -1);
  }
  // A disabled field is not filled and keeps the background it stands on.
  if (item.IsEnabled) ppFillRectColor(canvas, field, clWindow);
  if (button) {
    TRect b = inner;
    b.Left = b.Right - edit.RightButtonWidth;
    DrawEditButton(canvas, b, item, edit.Button);
  }
}

void TppVexaAluminumTheme::DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                         Integer buttonKind) {
  DrawButton(canvas, r, item);
  // Picks the glyph's cell in the shared list. For another kind it is -1, and only the button
  // itself is painted.
  const Integer cell = buttonKind == mdiClose      ? 0
                       : buttonKind == mdiMinimize ? 2
                       : buttonKind == mdiRestore  ? 3
                                                   : -1;
  TCustomImageList* list = GlyphList();
  if (cell < 0 || !list) return;
  // Embossed on the button's fill: a light copy down-right, a dark one
  // up-left, then the glyph itself.
  const TColor fill = ButtonStateColor(item, 0);
  const TColor base = fill != clNone ? fill : toolbarFaceColor_;
  auto paint = [&](Integer d, TColor c) {
    TRect t = r;
    OffsetRect(t, d, d);
    ppPaintGlyphBitsCentered(canvas, t, list, c, cell);
  };
  paint(1, ppShiftColor(base, 24));
  paint(-1, ppShiftColor(base, -32));
  paint(0, IsHot(item) && item.IsEnabled ? clBlack : TColor(0x3F3F3F));
}

void TppVexaAluminumTheme::DrawMenuItem(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  const bool imageColumn = item.HasImage || item.IsChecked;
  const bool split = (item.ItemFlags & ifSplit) != 0;
  const bool hot = IsHot(item);
  const Integer checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
  TRect back = r;
  // The highlight starts after the gutter, so it does not run beneath the button drawn there for
  // the image or check.
  if (imageColumn) back.Left += item.GutterWidth + IntegerMetric(32);
  // The submenu part of an enabled split item lies outside the highlight, which marks it as a
  // separate target.
  if (split && item.IsEnabled) back.Right -= checkWidth;
  DrawMenuItemBackground(canvas, back, item);

  const TColor text = StateColor(item, 1);
  if (split) {
    const TColor c = !item.IsEnabled ? text : item.Highlight == hlHot ? StateColor(item, 2) : kGrey;
    // The last column within the highlight: with r.Right at 200 and a check width of 15, the
    // highlight ends at 185 and the line stands at 184.
    const Integer x = r.Right - checkWidth - 1;
    ppLineColor(canvas, x, r.Top + 1, x, r.Bottom + 1, c);
  }
  if ((item.ItemFlags & ifSubmenu) != 0) {
    const Integer x = r.Right - (2 * checkWidth) / 3;
    const Integer y = r.Bottom / 2;
    ppDrawArrow(canvas, {{x, y - 3}, {x, y + 3}, {x + 3, y}}, text);
  }
  // Painted as an ordinary button, so a checked line shows the checked look and a hot one the hot
  // look. Disabled lines get none, even when selected.
  if (item.IsEnabled && imageColumn && (hot || item.IsChecked))
    DrawButton(canvas, Rect(r.Left, r.Top, r.Left + item.GutterWidth, r.Bottom), item);
}

void TppVexaAluminumTheme::DrawPageScrollButton(TDC& canvas, const TRect& r, Integer buttonKind, bool pushed) {
  // The range test, like the one for the gradient's direction below, relies on the order of the
  // constants: up and down first, then the horizontal pair, with no other kinds between.
  if (buttonKind < psbUp || buttonKind > psbRight) return;
  TRect inner = r;
  InflateRect(inner, -1, -1);
  if (pushed)
    ppFillRectColor(canvas, inner, buttonColors_[4].Fill);
  else
    ppGradientFill(canvas, inner, ppShiftColor(toolbarFaceColor_, 12), ppShiftColor(toolbarFaceColor_, -8),
                   buttonKind <= psbDown ? 1 : 0);
  // The corner pixels are set to the button face before the frame is drawn, because the frame only
  // blends into them. SetPixels is given a resolved colour, not the system one.
  const TColor face = ColorToRGB(clBtnFace);
  canvas.SetPixels(r.Left, r.Top, face);
  canvas.SetPixels(r.Right - 1, r.Top, face);
  canvas.SetPixels(r.Left, r.Bottom - 1, face);
  canvas.SetPixels(r.Right - 1, r.Bottom - 1, face);
  ppAluminumRoundedFrame(canvas, r, {1, 1, 1, 1},
                         pushed ? buttonColors_[4].Frame : ppMixColorPair(kGrey, clWindow, 192));
  DrawPageScrollArrow(canvas, r, buttonKind, clBlack);
}

void TppVexaAluminumTheme::DrawFrameControl(TDC& canvas, const TRect& r, Integer kind, Cardinal state,
                                            Integer reserved) {
  if (kind != fcCheckBox && kind != fcRadioButton) {
    TppVexaDefaultTheme::DrawFrameControl(canvas, r, kind, state, reserved);
    return;
  }
  const bool checked = (state & fcsChecked) != 0, mixed = (state & fcsMixed) != 0;
  const bool disabled = (state & fcsDisabled) != 0, hot = (state & fcsHot) != 0, pushed = (state & fcsPushed) != 0;
  const TppVexaStateColors& ps = buttonColors_[3];
  const TppVexaStateColors& hs = buttonColors_[4];
  // Disabled wins over pushed, and pushed over hot. The mark has one more step: mixed stands
  // between pushed and hot, so a mixed box stays grey under the mouse.
  const TColor pen = disabled ? kGrey : pushed ? ps.Frame : hot ? hs.Frame : kGrey;
  const TColor fill = disabled ? clNone : pushed ? ps.Fill : hot ? hs.Fill : clWindow;
  const TColor mark = disabled ? buttonColors_[1].Text : pushed ? ps.Text : mixed ? kGrey : hot ? hs.Text
                                                                                          : buttonColors_[0].Text;
  TRect box = r;
  InflateRect(box, -1, -1);
  // A radio button shows its dot only when checked; the mixed state has no effect on it beyond the
  // choice of colour.
  if (kind == fcRadioButton) {
    auto p = ppCreatePenEx(pen);
    auto b = ppCreateBrushEx(fill);
    canvas.SetPen(p.get());
    canvas.SetBrush(b.get());
    canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
    if (checked) {
      TRect dot = box;
      InflateRect(dot, -3, -3);
      auto dp = ppCreatePenEx(mark);
      auto db = ppCreateBrushEx(mark);
      canvas.SetPen(dp.get());
      canvas.SetBrush(db.get());
      canvas.Ellipse(dot.Left, dot.Top, dot.Right, dot.Bottom);
    }
    return;
  }
  TRect f = box;
  ppFrameRectColor(canvas, f, pen, true);
  // The dither marks a mixed box only while idle; in the other states the plain fill shows them
  // instead.
  if (mixed && !disabled && !pushed && !hot)
    ppFillDithered(canvas, f, clWindow, clBtnFace);
  else
    ppFillRectColor(canvas, f, fill);
  if (checked || mixed) {
    const Integer x = (box.Left + box.Right) / 2 - 1, y = (box.Top + box.Bottom) / 2 + 1;
    // The shape of DrawCheckMark, but 2 pixels thick and filled. For a control of 13 by 13 at the
    // origin, (x, y) is (5, 7), and the mark runs from (3, 5) through (5, 7) to (9, 3) and back
    // two pixels lower.
    const TPoint p[7] = {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 2}, {x, y + 2}, {x - 2, y}, {x - 2, y - 2}};
    ppPolygonColor(canvas, p, 6, mark, mark);
  }
}

void TppVexaAluminumTheme::DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  // A line that is not hot paints nothing, so the popup's own background shows through.
  if (!IsHot(item)) return;
  ppAluminumRoundedFill(canvas, r, {1, 1, 1, 1}, StateColor(item, 0));
  ppAluminumRoundedFrame(canvas, r, {1, 1, 1, 1}, StateColor(item, 2));
}

void TppVexaAluminumTheme::DrawPopupBorder(TDC& canvas, const TRect& r0, const TppVexaPopupState& popup) {
  TRect r = r0;
  // Shrinks r to the inside, so from here on the border line lies one pixel outside r, at r.Top -
  // 1 or r.Bottom for instance.
  ppFrameRectColor(canvas, r, popupFrameColor_, true);
  ppFillRectColor(canvas, r, popupColor_);
  const TRect& p = popup.ParentRect;
  // An empty opener rectangle leaves the border closed all round.
  if (IsRectEmpty(p)) return;
  // The border line along the opener, one pixel shorter at each end, is
  // dithered so that the border opens towards it.
  auto open = [&](TRect line) {
    if (!IsRectEmpty(line)) ppFillDithered(canvas, line, popupColor_, popupFrameColor_);
  };
  // Limits the opening to the stretch that opener and popup share. For a popup (0, 20, 100, 200),
  // r becomes (1, 21, 99, 199); an opener (0, 0, 24, 21) touches r.Top, and row 20 is dithered
  // from 1 to 23. If they only line up without overlapping, the line is empty and `open` skips it.
  const Integer left = std::max(p.Left, r.Left - 1), right = std::min(p.Right, r.Right + 1);
  const Integer top = std::max(p.Top, r.Top - 1), bottom = std::min(p.Bottom, r.Bottom + 1);
  if (p.Bottom == r.Top) open(Rect(left + 1, r.Top - 1, right - 1, r.Top));
  else if (p.Top == r.Bottom) open(Rect(left + 1, r.Bottom, right - 1, r.Bottom + 1));
  if (p.Right == r.Left) open(Rect(r.Left - 1, top + 1, r.Left, bottom - 1));
  else if (p.Left == r.Right) open(Rect(r.Right, top + 1, r.Right + 1, bottom - 1));
}

void TppVexaAluminumTheme::DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                         bool horizontal, bool) {
  // A disabled separator leaves just the empty space. Otherwise the line runs through the middle
  // and stops 2 pixels short of each end.
  if (!item.IsEnabled) return;
  if (horizontal) {
    const Integer y = (r.Top + r.Bottom) / 2;
    ppLineColor(canvas, r.Left + 2, y, r.Right - 2, y, separatorColor_);
  } else {
    const Integer x = (r.Left + r.Right) / 2;
    ppLineColor(canvas, x, r.Top + 2, x, r.Bottom - 2, separatorColor_);
  }
}

void TppVexaAluminumTheme::DrawStatusBar(TDC& canvas, const TRect& r, Integer part) {
  switch (part) {
    case sbBackground: {
      // The darker shading takes the top 5 pixels, or the whole bar if it is lower than that; the
      // metal fills what remains.
      const TRect strip = Rect(r.Left, r.Top, r.Right, std::min(r.Top + 5, r.Bottom));
      ppGradientFill(canvas, strip, ppShiftColor(statusColor_, -16), statusColor_, 1);
      ppDrawBrushedMetal(canvas, nullptr, Rect(r.Left, strip.Bottom, r.Right, r.Bottom), MetalAmplitude(),
                         statusColor_);
      break;
    }
    case sbPane:
    case sbLastPane: {
      // Between panes the line stands 3 pixels in from the right edge; the last pane has it on the
      // edge itself.
      const Integer x = r.Right - 1 - (part == sbPane ? 3 : 0);
      ppLineColor(canvas, x, r.Top + 4, x, r.Bottom - 3, separatorColor_);
      break;
    }
    case sbGrip: {
      const Integer s = std::min(r.Right - r.Left, r.Bottom - r.Top);
      const TColor light = ppShiftColorNearest(statusColor_, 64);
      // n is the distance of a diagonal from the corner. Each round draws a light line and a black
      // one beside it, then adds a gap that depends on the grip's size. At 16 pixels the lines
      // fall at 2 and 3, 6 and 7, 10 and 11; at 10 pixels at 2 and 3, 5 and 6, 8 and 9; below 9
      // there is no gap.
      Integer n = 2;
      for (int round = 0; round < 3; ++round) {
        for (TColor c : {light, clBlack}) {
          ppLineColor(canvas, r.Right - n - 2, r.Bottom - 2, r.Right - 1, r.Bottom - n - 3, c);
          ++n;
        }
        if (s >= 9 && s <= 12) n += 1;
        else if (s > 12) n += 2;
      }
      break;
    }
    default:
      TppVexaDefaultTheme::DrawStatusBar(canvas, r, part);
  }
}

void ppRegisterAluminumTheme() {
  // The check makes repeated calls harmless: a theme already registered under this name stays in
  // place.
  if (!ppIsThemeRegistered("Aluminum")) ppRegisterTheme("Aluminum", ppVexaThemeClassOf<TppVexaAluminumTheme>());
}
