/*
 * Draws toolbars, menus, docks, edit boxes, images and the status bar grip, with gradients between
 * a light and a dark shade, and leaves the remaining cases to TppVexaOfficeXPTheme. RefreshColors
 * turns the system colours into four file-wide colours and the member colour tables; the drawing
 * methods only read these, so it must run again after the system colours change. Larger parts are
 * built from smaller ones: DrawEditFrame calls DrawEditButton, which calls DrawButton and the
 * arrow methods. Later strokes cover earlier ones, so the drawing order counts.
 */
#include "toolbar/themes/ppVexaWhidbeyTheme.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/window/SysColors.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/themes/ppVexaGradientFill.h"
#include "toolbar/themes/ppVexaUtils.h"

// These four are shared by all instances of the theme, and the last RefreshColors to run sets
// them. The values here only stand until then.
TColor ppWhidbeyDark = clBtnFace;
TColor ppWhidbeyLight = clWindow;
TColor ppWhidbeyGripBase = clBtnFace;
TColor ppWhidbeyEdge = clBtnShadow;

namespace {

// All bits of kind must be set, not just one: flags 0x1000 fail the test for 0x1004.
bool Has(Cardinal flags, Cardinal kind) { return (flags & kind) == kind; }
bool IsOpaqueToolbar(Cardinal viewFlags) { return Has(viewFlags, vkToolbar) && Has(viewFlags, vkOpaqueItems); }

TColor Contrast(TColor c, TColor ref, Single t) {
  ppEnsureContrast(c, ref, t);
  return c;
}

// The colour the screen shows for c (the reference DC is true-colour).
void Nearest(TColor& c) {
  // clNone means no colour and has to survive, as DrawEditFrame tests for it.
  if (c == clNone) return;
  Integer rgb = 0;
  if (ResolveColor(c, rgb)) c = rgb;
}

TColor RGBOf(TColor c) {
  Integer rgb = 0;
  ResolveColor(c, rgb);
  return rgb;
}

// A w x h pattern with its top-left at (x, y).
void PatternAt(TDC& dc, Integer x, Integer y, Integer w, Integer h, const Word* rows, TColor c) {
  ppDrawPattern(dc, Rect(x, y, x + w, y + h), w, c, rows, h);
}

void Pixel(TDC& dc, Integer x, Integer y, TColor c) { dc.FillRect(Rect(x, y, x + 1, y + 1), RGBOf(c)); }

}  // namespace

TppVexaWhidbeyTheme::TppVexaWhidbeyTheme(std::string name) : TppVexaOfficeXPTheme(std::move(name)) {
  // The base constructor built the base's cache; C++ does not dispatch to
  // this override from there.
  RefreshColors();
}

void TppVexaWhidbeyTheme::RefreshColors() {
  ppWhidbeyDark = RGBOf(clBtnFace);
  ppWhidbeyLight = RGBOf(clWindow);
  const Integer lf = ppLuminance(clBtnFace), lw = ppLuminance(clWindow);
  // On schemes where windows are darker than button faces the two are swapped, so ppWhidbeyDark is
  // the darker one. lf and lw are not swapped, so lw - lf is then negative and the next test holds
  // as well.
  if (lw < lf) std::swap(ppWhidbeyDark, ppWhidbeyLight);
  if (lw - lf < 30) {
    if (ppColorIsDark(ppWhidbeyDark, 100))
      ppWhidbeyLight = ppShiftColor(ppWhidbeyLight, lf - lw);
    else
      ppWhidbeyDark = ppShiftColor(ppWhidbeyDark, lf - lw);
  }
  ppWhidbeyGripBase = ppWhidbeyDark;
  ppWhidbeyEdge = ppBlendColors(clBtnShadow, ppWhidbeyDark, 95);

  // Toolbars are painted as a gradient, so this blend of both ends serves as the background
  // whenever a contrast with the toolbar is worked out.
  const TColor g = ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 50);
  menuBarColor_ = g;
  toolbarColor_ = g;
  popupColor_ = ppBlendColors(clBtnFace, clWindow, 143);
  dockPanelColor_ = popupColor_;
  popupFrameColor_ = Contrast(ppBlendColors(clBtnText, clBtnShadow, 20), popupColor_, 100);
  const TColor h = ppBlendColors(clHighlight, clWindow, 20);
  const TColor d = ppBlendColors(clBtnText, ppWhidbeyLight, 50);
  const TColor border = Contrast(ppBlendColors(clBtnText, clBtnShadow, 15), toolbarColor_, 120);
  const TColor tAct[3] = {border, clBtnShadow, Contrast(clBtnHighlight, clBtnShadow, 180)};
  const TColor tInact[3] = {border, clBtnFace, Contrast(d, clBtnFace, 120)};
  const TColor pAct[3] = {clBtnShadow, clBtnFace, clBtnText};
  const TColor pInact[3] = {clBtnShadow, clBtnFace, Contrast(d, clBtnFace, 120)};
  std::copy(tAct, tAct + 3, toolbarWindowActive_);
  std::copy(tInact, tInact + 3, toolbarWindowInactive_);
  std::copy(pAct, pAct + 3, panelWindowActive_);
  std::copy(pInact, pInact + 3, panelWindowInactive_);

  auto& bc = buttonColors_;
  const TColor text0 = Contrast(clBtnText, toolbarColor_, 180);
  const TColor c6 = Contrast(ppBlendColors(clHighlight, clWindow, 40), toolbarColor_, 30);
  // Columns are fill, text and frame. DrawEditFrame takes the text colour of row 1 to frame a
  // disabled box and the frame colour of row 4 for a highlighted one; the toolbar's close button
  // uses rows 0, 3 and 4 for resting, pressed and hot.
  const TColor b[8][3] = {
      {clNone, text0, clNone},
      {clNone, d, clNone},
      {Contrast(ppBlendColors(clHighlight, ppBlendColors(clBtnFace, clWindow, 50), 10), toolbarColor_, 5), text0,
       clHighlight},
      {ppBlendColors(clHighlight, clWindow, 50), clHighlightText, Contrast(clHighlight, toolbarColor_, 80)},
      {h, Contrast(clMenuText, h, 180), Contrast(clHighlight, toolbarColor_, 100)},
      {h, d, clHighlight},
      {c6, Contrast(clHighlightText, c6, 180), Contrast(clHighlight, c6, 100)},
      {ppBlendColors(clBtnFace, clWindow, 183), text0, popupFrameColor_}};
  for (int s = 0; s < 8; ++s) std::copy(b[s], b[s] + 3, bc[s]);
  // Row 2 repeats button row 4, so bc must be filled before this table.
  const TColor m[4][3] = {{clNone, Contrast(clWindowText, popupColor_, 180), clNone},
                          {clNone, d, clNone},
                          {bc[4][ipFill], bc[4][ipText], bc[4][ipFrame]},
                          {popupColor_, ppBlendColors(clGrayText, clWindow, 70), clHighlight}};
  for (int s = 0; s < 4; ++s) std::copy(m[s], m[s] + 3, menuItemColors_[s]);
  menuSeparatorColor_ = Contrast(ppBlendColors(clBtnShadow, clWindow, 70), popupColor_, 50);
  toolbarSeparatorColor_ = ppBlendColors(clBtnShadow, clWindow, 70);
  statusPaneColor_ = Contrast(ppBlendColors(clWindow, clBtnFace, 30), clBtnFace, 30);

  // Until here the members may hold system colour codes. The loops below replace them in place
  // with RGB values, so a later change of a system colour shows only after another RefreshColors.
  TColor* singles[] = {&menuBarColor_,      &toolbarColor_,         &popupColor_,     &dockPanelColor_,
                       &popupFrameColor_,   &menuSeparatorColor_,   &toolbarSeparatorColor_,
                       &statusPaneColor_};
  for (TColor* c : singles) Nearest(*c);
  for (int k = 0; k < 3; ++k) {
    Nearest(toolbarWindowActive_[k]);
    Nearest(toolbarWindowInactive_[k]);
    Nearest(panelWindowActive_[k]);
    Nearest(panelWindowInactive_[k]);
  }
  for (auto& row : bc)
    for (TColor& c : row) Nearest(c);
  for (auto& row : menuItemColors_)
    for (TColor& c : row) Nearest(c);
}

// ---- metrics ---------------------------------------------------------------------------------------

void TppVexaWhidbeyTheme::MarginsById(Integer id, TppVexaInsets& margins) {
  if (id == mbStatusPane) {
    margins = TppVexaInsets{3, 3, 1, 1};
    return;
  }
  TppVexaOfficeXPTheme::MarginsById(id, margins);
}

Integer TppVexaWhidbeyTheme::IntegerMetric(Integer index) {
  switch (index) {
    case 32: return 3;
    case 33: return 8;
    case 50: return -1;
    default: return TppVexaOfficeXPTheme::IntegerMetric(index);
  }
}

bool TppVexaWhidbeyTheme::BooleanMetric(Integer index) {
  // Unlike in IntegerMetric the base class is not asked, so an index not listed is false whatever
  // the base would answer.
  return index == 1 || index == 5 || index == 6 || index == 7;
}

// ---- backgrounds -------------------------------------------------------------------------------------

void TppVexaWhidbeyTheme::DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1,
                                         const TRect& area2, TColor color, bool transparent,
                                         Cardinal viewFlags) {
  if (transparent) return;
  TRect r;
  if (!IntersectRect(r, area1, area2)) return;
  const bool toolbar = (Has(viewFlags, vkToolbar | vkPlainToolbar) && !Has(viewFlags, vkOpaqueItems)) ||
                       Has(viewFlags, 0x1004);
  if (toolbar) {
    const bool noDock = dockArea.Left == 0 && dockArea.Top == 0 && dockArea.Right == 0 && dockArea.Bottom == 0;
    // An all-zero dock area means there is no dock. Then the direction follows area1's right and
    // bottom edges, which equal its size when it starts at 0, 0; otherwise the shape of the
    // overlap decides.
    const bool wide = noDock ? area1.Right > area1.Bottom : r.Right - r.Left > r.Bottom - r.Top;
    if (wide) {
      // The gradient is stretched one pixel past both long sides: a bar 26 pixels high takes its
      // colours from a 28-row run, so the two end colours fall outside it.
      --r.Top;
      ++r.Bottom;
      ppFillRectGradient(canvas, r, ppWhidbeyLight, ppWhidbeyDark, true);
    } else {
      --r.Left;
      ++r.Right;
      ppFillRectGradient(canvas, r, ppWhidbeyLight, ppWhidbeyDark, false);
    }
    return;
  }
  // The color argument counts only here, where the dock area and area1 are the same; other views
  // get the same gradient as DrawDock.
  if (dockArea == area1)
    ppFillRectColor(canvas, r, color);
  else
    ppFillRectGradient(canvas, r, clBtnFace, ppWhidbeyLight, false);
}

void TppVexaWhidbeyTheme::DrawDock(TDC& canvas, const TRect&, const TRect& dockRect, Integer) {
  ppFillRectGradient(canvas, dockRect, clBtnFace, ppWhidbeyLight, false);
}

// ---- items -----------------------------------------------------------------------------------------

void TppVexaWhidbeyTheme::DrawButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  // Only an unchecked button in design mode is drawn here, as a bare red frame (0x0000FF has red
  // in the low byte).
  if ((item.ItemFlags & ifDesigning) == 0 || item.IsChecked) {
    TppVexaOfficeXPTheme::DrawButton(canvas, r0, item);
    return;
  }
  TRect r = r0;
  if (item.SplitPart == spSplitDropDown) --r.Left;
  ppFrameRectColor(canvas, r, 0x0000FF, false);
  if (item.SplitPart == spSplitDropDown) DrawDropDownArrow(canvas, r0, item);
}

void TppVexaWhidbeyTheme::DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  DrawButton(canvas, r, item);
  const TColor c = ItemPart(item, ipText);
  if (item.Vertical)
    PatternAt(canvas, r.Right - 9, r.Top + 2, 5, 8, ppChevronVertGlyph.Rows, c);
  else
    PatternAt(canvas, r.Left + 2, 4, 8, 5, ppChevronHorzGlyph.Rows, c);
}

void TppVexaWhidbeyTheme::DrawFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  if (item.IsEnabled && item.Highlight != hlNone) ppFillRectColor(canvas, r, ItemPart(item, ipFill));
  ppFrameRectColor(canvas, r, ItemPart(item, ipFrame), true);
}

void TppVexaWhidbeyTheme::DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  if (Has(item.ViewFlags, vkPopup | vkToolBoxPopup)) {
    DrawFrame(canvas, r, item);
    return;
  }
  // The image column is two pixels wider than the gutter: GutterWidth 20 covers 22 pixels from
  // r.Left. It comes before DrawFrame so that a highlight lies over it.
  ppFillRectGradient(canvas, Rect(r.Left, r.Top, r.Left + item.GutterWidth + 2, r.Bottom), ppWhidbeyLight,
                     ppWhidbeyDark, false);
  DrawFrame(canvas, Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom), item);
}

void TppVexaWhidbeyTheme::DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                        bool horizontal, bool) {
  if (horizontal) {
    Integer x = r.Left;
    if ((item.ItemFlags & ifToolbarStyle) == 0 && !Has(item.ViewFlags, vkPopup | vkToolBoxPopup)) {
      // The image column runs through blank separators too.
      ppFillRectGradient(canvas, Rect(r.Left, r.Top, item.GutterWidth + 2, r.Bottom), ppWhidbeyLight,
                         ppWhidbeyDark, false);
      // The line starts clear of the image column: with r.Left = 0 and GutterWidth 20, x is 29 and
      // the menu line begins at 30.
      x = r.Left + item.GutterWidth + 9;
    }
    // A disabled separator shows no line. The return comes after the image column is painted, so
    // the column has no gap.
    if (!item.IsEnabled) return;
    const Integer y = r.Bottom / 2;
    if (Has(item.ViewFlags, vkToolbar)) {
      // The highlight line lies one pixel right of and below the separator line, which gives an
      // engraved look.
      ppLineColor(canvas, x + 4, y, r.Right - 2, y, clBtnHighlight);
      ppLineColor(canvas, x + 3, y - 1, r.Right - 3, y - 1, toolbarSeparatorColor_);
    } else {
      ppLineColor(canvas, x + 1, y, r.Right - 1, y, menuSeparatorColor_);
    }
    return;
  }
  if (!item.IsEnabled) return;
  const Integer x = r.Right / 2;
  ppLineColor(canvas, x, r.Top + 4, x, r.Bottom - 2, clBtnHighlight);
  ppLineColor(canvas, x - 1, r.Top + 3, x - 1, r.Bottom - 3, toolbarSeparatorColor_);
}

void TppVexaWhidbeyTheme::DrawEditFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                        const TppVexaEditBoxState& edit) {
  TRect r = r0;
  if (item.Highlight != hlNone) ppFrameRectColor(canvas, r, buttonColors_[4][ipFrame], true);
  const Integer fw = IntegerMetric(imEditFrameWidth);
  InflateRect(r, -fw, -fw);
  const bool opaque = IsOpaqueToolbar(item.ViewFlags);
  if (!item.IsEnabled && !opaque) ppFrameRectColor(canvas, r, buttonColors_[1][ipText], true);
  // The text field gives way to the button but runs two pixels under it: a button width of 15
  // takes 13 off.
  if (edit.RightButtonWidth > 0) r.Right -= edit.RightButtonWidth - 2;
  if (item.IsEnabled) {
    const TColor ring = ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 90);
    // With a highlight the frame drawn at the top has already shrunk r, so only a copy is framed
    // here. The resting frame shrinks r itself, and the window fill covers the same inner area
    // either way.
    if (item.Highlight != hlNone) {
      TRect f = r;
      ppFrameRectColor(canvas, f, clWindow, false);
    } else {
      ppFrameRectColor(canvas, r, opaque ? ring : clWindow, true);
    }
    ppFillRectColor(canvas, r, clWindow);
    if (!Has(item.ViewFlags, vkToolbar) && ItemPart(item, ipFrame) == clNone) {
      TRect f = r0;
      InflateRect(f, -1, -1);
      ppFrameRectColor(canvas, f, ring, false);
    }
  }
  if (edit.RightButtonWidth >= 1) {
    // r has been cut by now, so the button is placed from r0: with a right edge at 100, fw = 1 and
    // width 15 it spans 84 to 99.
    TRect b = r0;
    InflateRect(b, -fw, -fw);
    b.Left = b.Right - edit.RightButtonWidth;
    DrawEditButton(canvas, b, item, edit.Button);
  }
}

void TppVexaWhidbeyTheme::DrawEditButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                         const TppVexaEditButtonInfo& button) {
  TRect b = r;
  ++b.Left;
  const bool disabled = (button.ButtonState & ebsDisabled) != 0;
  const bool hot = (button.ButtonState & ebsHot) != 0;
  const bool opaque = IsOpaqueToolbar(item.ViewFlags);
  const bool toolbar = Has(item.ViewFlags, vkToolbar);
  // Fills an opaque toolbar's resting part, then frames and shrinks it.
  auto framePart = [&](TRect& part, bool active) {
    if (opaque && !active) ppFillRectColor(canvas, part, toolbarColor_);
    const TColor c = active                ? buttonColors_[4][ipFrame]
                     : (opaque || !toolbar) ? ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 90)
                                            : TColor(clWindow);
    ppFrameRectColor(canvas, part, c, true);
  };
  if (button.ButtonKind == ebDropDown) {
    if (!disabled) {
      const bool active = hot || (button.ButtonState & ebsPressed) != 0;
      if (active) {
        // An active button grows by a pixel on each side before it is drawn, and framePart and the
        // arrow then work on the grown rectangle.
        InflateRect(b, 1, 1);
        DrawButton(canvas, b, item);
      }
      framePart(b, active);
    }
    DrawDropDownArrow(canvas, b, item);
  } else if (button.ButtonKind == ebSpin) {
    TppVexaItemState s = item;
    for (int half = 0; half < 2; ++half) {
      TRect h = SpinHalf(b, half);
      const bool pressed = (button.ButtonState & (half == 0 ? ebsUpperPressed : ebsLowerPressed)) != 0;
      s.IsPressed = pressed;
      if (!disabled) {
        // Hovering lights both halves, while a press lights only its own.
        const bool active = pressed || hot;
        if (active) {
          InflateRect(h, 1, 1);
          DrawButton(canvas, h, s);
          // Takes the top back to where SpinHalf put it, so that framePart stays out of the row
          // above, which belongs to the upper half.
          if (half == 1) ++h.Top;
        }
        framePart(h, active);
      }
      DrawSpinArrow(canvas, h, half, ItemPart(s, ipText));
    }
  }
}

void TppVexaWhidbeyTheme::DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                    TCustomImageList* imageList, Integer imageIndex) {
  if (!imageList) return;
  const Integer l = ppLuminance(ItemImageBackground(item));
  if (!item.IsEnabled) {
    // The shadow effect scales the screen by 170 to 254 of 256 and so can only darken, which
    // hardly shows on a dark background. Below a luminance of 80 the image's dark pixels are
    // painted in clBtnShadow instead.
    if (l < 80)
      ppDrawImageThreshold(canvas, r, imageList, clBtnShadow, imageIndex);
    else
      ppDrawImageShadow(canvas, r, imageList, 0, imageIndex);
  } else if (!item.IsChecked && !item.IsPressed && item.Highlight == hlNone && l > 79 && !ppWhiteButtonFace &&
             !ppLowColor) {
    // Alpha 255: the image keeps its colours (each channel scaled by 255/256).
    ppDrawImageTinted(canvas, r, imageList, 255, clWindow, imageIndex);
  } else {
    // On a light background this draws the plain image. Below 80 the darkest pixels become white,
    // the brightest nearly black, and the others gain 32 per channel.
    ppDrawImageContrast(canvas, r, imageList, l < 80, imageIndex);
  }
}

void TppVexaWhidbeyTheme::DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                        Integer buttonKind) {
  DrawButton(canvas, r, item);
  Integer cell = -1;
  if (buttonKind == mdiClose) cell = 0;
  if (buttonKind == mdiMinimize) cell = 2;
  if (buttonKind == mdiRestore) cell = 3;
  TCustomImageList* list = GlyphList();
  if (cell < 0 || !list) return;
  const Integer w = list->GetWidth(), h = list->GetHeight();
  ppPaintGlyphBits(canvas, (r.Left + r.Right - w) / 2, (r.Top + r.Bottom - h) / 2, ItemPart(item, ipText), cell,
                   list);
}

// ---- toolbar border ------------------------------------------------------------------------------

void TppVexaWhidbeyTheme::DrawCloseButton(TDC& canvas, const TRect& r, int state) {
  TRect b = r;
  // state is a row of buttonColors_. The frame shrinks b, so the fill stays inside it.
  ppFrameRectColor(canvas, b, buttonColors_[state][ipFrame], true);
  ppFillRectColor(canvas, b, buttonColors_[state][ipFill]);
  PatternAt(canvas, (r.Left + r.Right - 7) / 2, (r.Top + r.Bottom - 7) / 2, 8, 7, ppFlatCrossGlyph.Rows,
            buttonColors_[state][ipText]);
}

void TppVexaWhidbeyTheme::DrawToolbarBorder(TDC& canvas, const TRect& r0, const TppVexaToolbarState& tb) {
  TRect r = r0;
  const Cardinal f = tb.ViewFlags;
  // vkToolbar must match exactly here, with no further flag set, while the other two tests allow
  // extra bits.
  if (!Has(f, 0x1001) && !Has(f, 0x1004) && f != vkToolbar) {
    ppFillRectGradient(canvas, r, clBtnFace, ppWhidbeyLight, false);
  } else {
    ppFillRectGradient(canvas, r, ppWhidbeyLight, ppWhidbeyDark, !tb.Vertical);
    // Toolbar views without border style 1 stop at the gradient: no edge lines, no drag handle, no
    // close button.
    if (tb.BorderStyle != 1) return;
    const Integer L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    if (tb.Vertical) {
      ppFillRectGradient(canvas, Rect(L, B - 1, R, B), ppWhidbeyLight, ppWhidbeyDark, false);
      ppLineColor(canvas, R - 1, T + 1, R - 1, B - 1, ppWhidbeyEdge);
      ppLineColor(canvas, L + 1, B - 1, R - 1, B - 1, ppWhidbeyEdge);
      ppLineColor(canvas, L, T, L, T + 1, ppWhidbeyDark);
      ppLineColor(canvas, L, B - 2, L, B, ppWhidbeyDark);
    } else {
      ppFillRectGradient(canvas, Rect(R - 1, T + 1, R, B), ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 50),
                         ppWhidbeyEdge, true);
      ppLineColor(canvas, L + 1, B - 1, R - 1, B - 1, ppWhidbeyEdge);
      const TColor mid = ppBlendColors(ppWhidbeyDark, ppWhidbeyEdge, 50);
      // These pixels soften the corners. They come last because the one at R - 1, B - 1 lies on
      // the edge column painted above.
      Pixel(canvas, L, T, ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 60));
      Pixel(canvas, L, B - 1, ppWhidbeyDark);
      Pixel(canvas, L, B - 2, mid);
      Pixel(canvas, R - 2, T, ppBlendColors(ppWhidbeyDark, ppWhidbeyLight, 25));
      Pixel(canvas, R - 1, B - 1, ppWhidbeyDark);
      Pixel(canvas, R - 2, B - 2, mid);
    }
  }
  InflateRect(r, -2, -2);
  if (!tb.AllowDrag) return;
  const Integer size = ppDragHandleSize(tb);
  const bool close = (tb.CloseButtonState & cbsPresent) != 0;
  TRect strip = tb.Vertical ? Rect(r.Left, r.Top, r.Right, r.Top + size) : Rect(r.Left, r.Top, r.Left + size, r.Bottom);
  const TColor base = ppWhidbeyGripBase;
  const TColor s64 = ppMixColorsNearest(base, clBtnShadow, 64), s48 = ppMixColorsNearest(base, clBtnShadow, 48),
               s32 = ppMixColorsNearest(base, clBtnShadow, 32), s16 = ppMixColorsNearest(base, clBtnShadow, 16),
               l128 = ppMixColorsNearest(base, clBtnHighlight, 128),
               l96 = ppMixColorsNearest(base, clBtnHighlight, 96),
               l72 = ppMixColorsNearest(base, clBtnHighlight, 72);
  // One grip dot: a 2 x 2 square with the most shadow colour at its top left and a light edge at
  // the lower right, 3 x 3 in all. Steps of 4 thus leave one pixel between dots.
  auto dot = [&](Integer x, Integer y) {
    Pixel(canvas, x, y, s64);
    Pixel(canvas, x, y + 1, s32);
    Pixel(canvas, x + 1, y, s48);
    Pixel(canvas, x + 1, y + 1, s16);
    Pixel(canvas, x + 1, y + 2, l72);
    Pixel(canvas, x + 2, y + 2, l128);
    Pixel(canvas, x + 2, y + 1, l96);
  };
  if (tb.DragHandleStyle != dhNone) {
    const bool twice = tb.DragHandleStyle == dhDouble;
    TRect s = strip;
    if (twice) OffsetRect(s, tb.Vertical ? 0 : -2, tb.Vertical ? -2 : 0);
    if (!tb.Vertical) {
      const Integer x = s.Left + (close ? 5 : 1);
      // The dots start below the close button when there is one. Without it, s.Top = 2 and
      // s.Bottom = 24 give dots at 6, 10, 14 and 18.
      for (Integer y = close ? s.Top + size + 2 : s.Top + 4; y < s.Bottom - 5; y += 4) {
        dot(x, y);
        if (twice) dot(x + 4, y);
      }
    } else {
      const Integer y = s.Top + (close ? 5 : 1);
      const Integer e = close ? s.Right - size : s.Right - 2;
      for (Integer x = s.Left + 4; x < e - 3; x += 4) {
        dot(x, y);
        if (twice) dot(x, y + 4);
      }
    }
  }
  if (close) {
    // Pressed wins over hot when both bits are set; the numbers are rows of buttonColors_.
    const int state = (tb.CloseButtonState & cbsPressed) ? 3 : (tb.CloseButtonState & cbsHot) ? 4 : 0;
    const Integer side = size - 1;
    const TRect b = tb.Vertical ? Rect(r.Right - side, r.Top, r.Right, r.Top + side)
                                : Rect(r.Left, r.Top, r.Left + side, r.Top + side);
    DrawCloseButton(canvas, b, state);
  }
}

// ---- dock panel ------------------------------------------------------------------------------------

// The ring takes the colour the canvas is filled with.
TColor TppVexaWhidbeyTheme::DockPanelRingColor(TDC& canvas, const TppVexaDockPanelState&) {
  return canvas.GetBrush()->GetColor();
}

void TppVexaWhidbeyTheme::FillDockPanelCaption(TDC& canvas, const TRect& band,
                                               const TppVexaDockPanelState& panel) {
  ppFillRectGradient(canvas, band, clBtnFace, ppWhidbeyLight, !panel.Vertical);
}

// ---- status bar ----------------------------------------------------------------------------------

void TppVexaWhidbeyTheme::DrawStatusBar(TDC& canvas, const TRect& r, Integer part) {
  if (part != sbGrip) {
    TppVexaOfficeXPTheme::DrawStatusBar(canvas, r, part);
    return;
  }
  const TColor S = clBtnShadow, H = clBtnHighlight, F = clBtnFace;
  // The shorter side picks the pattern, so a bigger bar gets a longer grip: z = 10 takes the
  // second list.
  const Integer z = std::min(r.Right - r.Left, r.Bottom - r.Top);
  std::vector<TColor> lines;
  if (z <= 8)
    lines = {S, H, S, H, S, H};
  else if (z <= 11)
    lines = {F, S, H, F, S, H, F, S, H};
  else if (z <= 14)
    lines = {S, S, H, S, S, H, S, S, H};
  else
    lines = {S, S, H, F, S, S, S, H, F, S, S, S, H};
  Integer k = 0;
  for (TColor c : lines) {
    // Line k joins the bottom and right edges k steps out from the corner, so the lists run from
    // the corner outwards: k = 2 goes from x = Right - 3 on the bottom row to y = Bottom - 4 at
    // the right edge.
    ppLineColor(canvas, r.Right - k - 1, r.Bottom - 1, r.Right, r.Bottom - k - 2, c);
    ++k;
  }
}

void ppRegisterWhidbeyTheme() {
  // The check makes a second call do nothing.
  if (!ppIsThemeRegistered("Whidbey")) ppRegisterTheme("Whidbey", ppVexaThemeClassOf<TppVexaWhidbeyTheme>());
}
