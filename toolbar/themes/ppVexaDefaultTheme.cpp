/*
 * Paints toolbars, menus, edit fields, docks, floating windows, dock panels and the status bar in
 * the system's look, through visual styles when ppVisualStylesInUse is set and with classic edges
 * and system colours otherwise. The constructor subscribes to theme notifications and fills the
 * cached colours for toolbars, status bar and dock panels; ThemeMessage fills them again on a
 * change, and the drawing methods read them without asking the style. Composite methods go through
 * overridable ones: DrawMenuItem uses DrawMenuItemBackground and DrawButton, DrawEditFrame uses
 * DrawFrame and DrawEditButton, and the dock panel frame ends in DrawDockPanelCaption. A derived
 * theme that replaces one small step therefore changes the larger drawings too. Order matters in
 * nearly all of them, since later steps paint over earlier ones.
 */
#include "toolbar/themes/ppVexaDefaultTheme.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaUxThemes.h"

// ---- the caption font ------------------------------------------------------------------------

namespace {
// A function-local static is built at the first call, so code that runs during static
// initialisation can ask for the font as well.
std::unique_ptr<TFont>& CaptionFontSlot() {
  static std::unique_ptr<TFont> font;
  return font;
}
}  // namespace

// The slot keeps ownership: callers must not delete the font, nor hold the pointer across
// ppFreeDefaultCaptionFont. The system font is read just when the slot is empty, so a call after
// the free builds a new font from the settings of that moment.
TFont* ppDefaultCaptionFont() {
  auto& font = CaptionFontSlot();
  if (!font) {
    font = std::make_unique<TFont>();
    GetSystemFont(sfSmallCaption, *font);
  }
  return font.get();
}

void ppFreeDefaultCaptionFont() { CaptionFontSlot().reset(); }

// ---- shared helpers --------------------------------------------------------------------------

namespace {

// Every bit of kind must be set. The view kinds tested here are combinations, so a plain popup
// with vkPopup alone does not pass for vkPopup | vkPopupMenu, which a simple non-zero test would
// let through.
bool Has(Cardinal flags, Cardinal kind) { return (flags & kind) == kind; }

// An enabled item is hot while highlighted at all; a disabled one only while
// the keyboard selection rests on it.
bool IsHot(const TppVexaItemState& s) { return s.IsEnabled ? s.Highlight != hlNone : s.Highlight == hlDisabledSelected; }
bool IsToolbarStyle(const TppVexaItemState& s) { return (s.ItemFlags & ifToolbarStyle) != 0; }
bool IsMenuBar(Cardinal viewFlags) { return Has(viewFlags, vkToolbar | vkMenuBar); }
bool IsPopupMenu(Cardinal viewFlags) { return Has(viewFlags, vkPopup | vkPopupMenu); }
// Both conditions count: a toolbar-style item inside a popup menu is not a menu line and keeps the
// button colours and the press shift of captions.
bool IsMenuLine(const TppVexaItemState& s) { return !IsToolbarStyle(s) && IsPopupMenu(s.ViewFlags); }
bool IsDesigning(const TppVexaItemState& s) { return (s.ItemFlags & ifDesigning) != 0; }
bool IsOpaqueToolbar(Cardinal viewFlags) {
  return (viewFlags & vkToolbar) != 0 && (viewFlags & vkOpaqueItems) != 0;
}

// Does not test for visual styles itself; callers check ppVisualStylesInUse first. The null clip
// rectangle means the part is drawn over the whole of r.
bool DrawPart(TDC& dc, TppVexaStyleClass styleClass, Integer part, Integer state, const TRect& r) {
  return ppVisualStyles().DrawThemeBackground(ppStyleHandle(styleClass), dc, part, state, r, nullptr);
}

// The pixels of a region that have a neighbour outside it (a frame one pixel
// wide and high), filled in a colour. The region is in logical coordinates.
void FrameRegion(TDC& dc, const TRegion& rgn, TColor color) {
  // A pixel stays in inner when its left, right, upper and lower neighbours all belong to the
  // region, because each shifted copy removes the pixels that lack one of them. A block of 5 by 4
  // pixels keeps an inner 3 by 2, which leaves 14 frame pixels. Diagonal neighbours are not looked
  // at.
  TRegion inner = rgn;
  const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& o : d) {
    TRegion shifted = rgn;
    shifted.Offset(o[0], o[1]);
    inner = inner.Intersected(shifted);
  }
  TRegion frame = rgn.Subtracted(inner);
  // FillRgn is given device coordinates, so the region moves by the device position of the logical
  // origin. With that origin at (10, 20), a region starting at (0, 0) is filled from (10, 20). It
  // is a pure shift and relies on logical and device units being the same size.
  const TPoint origin = dc.LPtoDP(TPoint{0, 0});
  frame.Offset(origin.X, origin.Y);
  dc.FillRgn(frame, color);
}

// The region comes by value because Offset changes it: DrawButton passes the same region on to
// FrameRegion afterwards, which must still find it in logical coordinates.
void FillRegion(TDC& dc, TRegion rgn, TColor color) {
  const TPoint origin = dc.LPtoDP(TPoint{0, 0});
  rgn.Offset(origin.X, origin.Y);
  dc.FillRgn(rgn, color);
}

using TGlyph = TppVexaGlyph;
constexpr TGlyph kToolbarCross{7, 7, {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00}};

void DrawGlyph(TDC& dc, TRect r, const TGlyph& g, Integer dx, Integer dy, TColor color) {
  OffsetRect(r, dx, dy);
  ppDrawPattern(dc, r, g.Width, color, g.Rows, g.Height);
}

// Enabled: the glyph in `color`; disabled: embossed (highlight one pixel
// down-right, shadow on top).
void DrawGlyphState(TDC& dc, const TRect& r, const TGlyph& g, bool enabled, TColor color, Integer shift) {
  if (enabled) {
    DrawGlyph(dc, r, g, shift, shift, color);
  } else {
    DrawGlyph(dc, r, g, shift + 1, shift + 1, clBtnHighlight);
    DrawGlyph(dc, r, g, shift, shift, clBtnShadow);
  }
}

// The close button of a toolbar or dock panel: the style's part, else a
// raised (hot) or sunken (pressed) edge; the cross moves with a press.
void DrawCloseBox(TDC& dc, const TRect& b, bool hot, bool pressed, const TGlyph& cross) {
  // Pressed is tested before hot in each look, so a button held down under the mouse shows as
  // pressed. A classic button that is neither gets no edge, just the cross.
  if (ppVisualStylesInUse)
    DrawPart(dc, vscToolbar, 1, pressed ? 3 : hot ? 2 : 1, b);
  else if (pressed)
    dc.DrawEdge(b, BDR_SUNKENOUTER, BF_RECT);
  else if (hot)
    dc.DrawEdge(b, BDR_RAISEDINNER, BF_RECT);
  const Integer shift = pressed ? 1 : 0;
  DrawGlyph(dc, b, cross, shift, shift, clBtnText);
}

// Takes a copy, so the caller's rectangle stays as it was. (0, 0, 10, 10) shrunk by 2 gives (2, 2,
// 8, 8); a size below 2 * d would come out inverted, as there is no check.
TRect Shrunk(TRect r, Integer d) {
  InflateRect(r, -d, -d);
  return r;
}

}  // namespace

// ---- construction and colours ------------------------------------------------------------------

TppVexaDefaultTheme::TppVexaDefaultTheme(std::string name) : TppVexaTheme(std::move(name)) {
  ppAddThemeNotification(this);
  // During construction the call reaches this class's RefreshColors, not an override. A derived
  // theme has to fill its own colours from its own constructor.
  RefreshColors();
}

// The notification list was given this pointer in the constructor, so it must be taken out before
// the object goes away.
TppVexaDefaultTheme::~TppVexaDefaultTheme() { ppRemoveThemeNotification(this); }

// Unlike the call in the constructor, this one reaches a derived override. Notices other than
// tnChange leave the colours alone.
void TppVexaDefaultTheme::ThemeMessage(TMessage& message) {
  if (message.Msg == WM_VEXATHEMENOTICE && message.WParam == tnChange) RefreshColors();
}

// The system colours are set first and replaced just where the style delivers a colour, so a
// failed query keeps clBtnFace. c holds no usable value unless the call returns true.
void TppVexaDefaultTheme::RefreshColors() {
  toolbarColor_ = clBtnFace;
  statusBarColor_ = clBtnFace;
  if (ppVisualStylesInUse) {
    TColor c;
    if (ppVisualStyles().GetThemeColor(ppStyleHandle(vscToolbar), 0, 0, TMT_FILLCOLOR, c)) toolbarColor_ = c;
    if (ppVisualStyles().GetThemeColor(ppStyleHandle(vscStatus), 0, 0, TMT_FILLCOLOR, c)) statusBarColor_ = c;
  }
  // Has to come last, because it is mixed from the final toolbarColor_; moved up, the panels would
  // be derived from clBtnFace even under a visual style.
  dockPanelColor_ = ppMixColorsNearest(toolbarColor_, clWindow, 64);
}

// The first matching bit decides, so a view with both vkToolbar and vkPopup counts as a toolbar.
// Among popups the combined kinds are tested before the general case, since they carry vkPopup
// too.
TColor TppVexaDefaultTheme::ViewColor(Cardinal viewFlags) {
  if ((viewFlags & vkToolbar) != 0) return toolbarColor_;
  if ((viewFlags & vkPopup) != 0) {
    if (Has(viewFlags, vkPopup | vkPopupMenu) || Has(viewFlags, vkPopup | vkChevronPopup)) return ppMenuColor;
    if (Has(viewFlags, vkPopup | vkListPopup)) return clWindow;
    return toolbarColor_;
  }
  if ((viewFlags & vkDockPanel) != 0) return dockPanelColor_;
  if ((viewFlags & vkStatusBar) != 0) return statusBarColor_;
  return clBtnFace;
}

// The highlight colour is reported just for classic hot menu lines; under visual styles even those
// report the view's colour.
TColor TppVexaDefaultTheme::ItemColor(const TppVexaItemState& item) {
  if (!ppVisualStylesInUse && IsMenuLine(item) && IsHot(item)) return clHighlight;
  return ViewColor(item.ViewFlags);
}

// The order of the tests sets the priority: disabled, then button-like items, then hot, then the
// rest. On a flat menu bar of an inactive application a hot item still gets clHighlightText, while
// its neighbours are grey. Toolbar-style items on a flat menu bar skip the button case, because
// DrawButton fills them with clHighlight when hot.
TColor TppVexaDefaultTheme::ItemTextColor(const TppVexaItemState& item) {
  if (!item.IsEnabled) return clGrayText;
  const bool menuBar = IsMenuBar(item.ViewFlags);
  const bool inactiveBar = menuBar && (item.ItemFlags & ifAppActive) == 0;
  if (IsToolbarStyle(item) && !(menuBar && ppFlatMenus)) return inactiveBar ? clGrayText : clBtnText;
  if (IsHot(item)) return clHighlightText;
  return inactiveBar ? clGrayText : ppMenuTextColor;
}

// Tells DrawImage what colour lies behind the image, so it has to agree with what was painted
// there: clHighlight as filled by DrawButton on flat menu bars, toolbarColor_ as filled in the
// image column by DrawMenuItem.
TColor TppVexaDefaultTheme::ItemImageBackground(const TppVexaItemState& item) {
  const bool hot = IsHot(item);
  if (hot && IsMenuBar(item.ViewFlags) && ppFlatMenus) return clHighlight;
  if (ppFlatMenus && (Has(item.ViewFlags, vkPopup | vkChevronPopup) || (hot && IsMenuLine(item))))
    return toolbarColor_;
  return ViewColor(item.ViewFlags);
}

// ---- metrics -----------------------------------------------------------------------------------

TPoint TppVexaDefaultTheme::ImageOffset(TDC&, const TppVexaItemState& item, TCustomImageList*) {
  // The same one-pixel step that DrawImage applies to its rectangle for pressed or checked items;
  // change both together.
  return (item.IsPressed || item.IsChecked) ? TPoint{1, 1} : TPoint{0, 0};
}

// The result is reset first, so an unknown id returns default insets instead of whatever the
// caller had in the variable.
void TppVexaDefaultTheme::MarginsById(Integer id, TppVexaInsets& margins) {
  margins = TppVexaInsets{};
  switch (id) {
    case mbToolbarButton: {
      margins = TppVexaInsets{2, 2, 2, 2};
      if (ppVisualStylesInUse) {
        TDC dc(*ppScratch32a());
        TppVexaInsets m;
        // The query writes to m and not to margins, so the 2-pixel default survives a failure.
        if (ppVisualStyles().GetThemeMargins(ppStyleHandle(vscToolbar), &dc, 1, 2, TMT_CONTENTMARGINS, nullptr, m))
          margins = m;
      }
      break;
    }
    case mbMenuItem:
      margins = TppVexaInsets{0, 0, 2, 2};
      break;
    case mbStatusPane: {
      margins = TppVexaInsets{1, 3, 1, 1};
      if (ppVisualStylesInUse) {
        TDC dc(*ppScratch32a());
        TRect content;
        // The margins are measured on a 100 by 100 sample: what the content rectangle leaves free
        // on each side is the margin. Content of (2, 1, 97, 99) gives left 2, right 3, top 1 and
        // bottom 1, in the order left, right, top, bottom.
        if (ppVisualStyles().GetThemeBackgroundContentRect(ppStyleHandle(vscStatus), &dc, 1, 0,
                                                           Rect(0, 0, 100, 100), content))
          margins = TppVexaInsets{content.Left, 100 - content.Right, content.Top, 100 - content.Bottom};
      }
      break;
    }
    default:
      break;
  }
}

Integer TppVexaDefaultTheme::PopupShadowKind() { return psSystem; }

void TppVexaDefaultTheme::ViewBorderSize(Cardinal viewFlags, TPoint& size) {
  // Floating toolbars and panels take the system's frame sizes, the sizing frame when resizable
  // and the dialog frame when not. Docked ones have 2 pixels.
  const bool toolbarOrPanel = (viewFlags & (vkToolbar | vkDockPanel)) != 0;
  if (toolbarOrPanel && (viewFlags & vkFloating) != 0) {
    if ((viewFlags & vkResizable) != 0)
      size = TPoint{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    else
      size = TPoint{GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
  } else if (toolbarOrPanel) {
    // The list popup must be tested before the plain vkPopup case, which it would also match and
    // then get 3 pixels instead of 1.
    size = TPoint{2, 2};
  } else if (Has(viewFlags, vkPopup | vkListPopup)) {
    size = TPoint{1, 1};
  } else if ((viewFlags & vkPopup) != 0) {
    size = TPoint{3, 3};
  } else {
    size = TPoint{0, 0};
  }
}

void TppVexaDefaultTheme::ViewMargins(Cardinal viewFlags, TppVexaInsets& margins) {
  // Both bits are needed: docked toolbars and floating dock panels fall to the default insets.
  if ((viewFlags & vkToolbar) != 0 && (viewFlags & vkFloating) != 0)
    margins = TppVexaInsets{4, 4, 2, 1};
  else
    margins = TppVexaInsets{};
}

Integer TppVexaDefaultTheme::IntegerMetric(Integer index) {
  switch (index) {
    // Part 4 is the drop-down half of a split button, as in the part table of DrawButton. Its
    // style width plus 2 is returned, and 11 without styles or when the query fails.
    case 10: {
      if (ppVisualStylesInUse) {
        TSize size{0, 0};
        if (ppVisualStyles().GetThemePartSize(ppStyleHandle(vscToolbar), ppScratchRef(), 4, 1, nullptr, TS_TRUE,
                                              size))
          return size.cx + 2;
      }
      return 11;
    }
    case 20: return 8;
    case 21: return 3;
    case 32: case 62: return 1;
    case 33: case 34: case 36: case 60: case 61: return 2;
    case 37: return 4;
    case 50: return 6;
    case 65: return 13;
    case 66: return 0;
    // -1 marks an index this theme does not know. Callers such as DrawEditFrame and DrawMenuItem
    // use the result in arithmetic without checking it, so an index they use needs a case here or
    // in the override.
    default: return -1;
  }
}

// True just when DrawDock has something to paint, since that method returns at once without visual
// styles.
bool TppVexaDefaultTheme::BooleanMetric(Integer index) {
  return index == bmPaintDockBackground && ppVisualStylesInUse;
}

// ---- items ---------------------------------------------------------------------------------------

void TppVexaDefaultTheme::DrawBackground(TDC& canvas, const TRect&, const TRect& area1, const TRect& area2,
                                         TColor color, bool transparent, Cardinal) {
  // A transparent view leaves what is already on the canvas. Otherwise just the overlap of the two
  // areas is filled: (0, 0, 50, 20) and (30, 10, 80, 40) fill (30, 10, 50, 20), and areas that do
  // not meet fill nothing.
  if (transparent) return;
  TRect r;
  if (IntersectRect(r, area1, area2)) ppFillRectColor(canvas, r, color);
}

// Chooses one of three looks: style parts for everything but menu bars, a plain highlight for flat
// menu bars, and classic edges for the rest. The first two return early, so the code after them is
// purely classic.
void TppVexaDefaultTheme::DrawButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  const bool hot = IsHot(item);
  const bool opaque = IsOpaqueToolbar(item.ViewFlags);
  const bool menuBar = IsMenuBar(item.ViewFlags);
  const bool enabled = item.IsEnabled;
  const bool pressedOrChecked = item.IsPressed || item.IsChecked;

  if (ppVisualStylesInUse && !menuBar) {
    static constexpr Integer parts[4] = {1, 2, 3, 4};
    // The clamp keeps a split value above 3 inside the table; it then draws as part 4.
    const Integer part = parts[std::min<Integer>(item.SplitPart, 3)];
    // Pressed outranks checked, and checked outranks hot: an enabled, checked, hot item gives 6,
    // and the same item while pressed gives 3. A disabled item gives 4, or 2 while the keyboard
    // selection rests on it.
    Integer state;
    if (enabled)
      state = item.IsPressed ? 3 : item.IsChecked && hot ? 6 : item.IsChecked ? 5 : hot ? 2 : 1;
    else
      state = item.Highlight == hlDisabledSelected ? 2 : 4;
    // Opaque and design-time items need a visible outline in every state. The region is asked for
    // state 2 whatever the item's state, so the outline keeps its shape when the state changes.
    // Fill, frame and part must come in this order, as each paints over the one before.
    if (opaque || IsDesigning(item)) {
      TRect back = r;
      // The outline of the drop-down half starts one column further left than r, so its left line
      // lies outside the half's own area.
      if (item.SplitPart == spSplitDropDown) --back.Left;
      TRegion rgn;
      if (ppVisualStyles().GetThemeBackgroundRegion(ppStyleHandle(vscToolbar), &canvas, part, 2, back, rgn)) {
        if (opaque) FillRegion(canvas, rgn, toolbarColor_);
        FrameRegion(canvas, rgn, clBtnShadow);
      }
    }
    DrawPart(canvas, vscToolbar, part, state, r);
    return;
  }

  if (menuBar && ppFlatMenus) {
    // hot is also true for a disabled item under the keyboard selection, so that one is
    // highlighted, while a disabled checked item is not.
    if ((pressedOrChecked && enabled) || hot) ppFillRectColor(canvas, r, clHighlight);
    return;
  }

  // The classic look (also menu bars without flat menus).
  if (item.SplitPart == spSplitDropDown) r.Right -= 2;
  if (ppFlatMenus && ((pressedOrChecked && enabled) || hot)) ppFillRectColor(canvas, r, toolbarColor_);
  if (opaque) {
    // BF_ADJUST shrinks e to the area inside the edge, so the dither for checked items further
    // down does not cover the edge. BF_FLAT stays off in one case: hot, enabled and neither
    // pressed nor checked. That button alone stands out from the flat ones.
    Cardinal flags = BF_RECT | BF_MIDDLE | BF_ADJUST;
    if (!(hot && enabled && !item.IsPressed && !item.IsChecked)) flags |= BF_FLAT;
    TRect e = r;
    // While idle, the main half reaches one column past r, which lets its right edge run on to the
    // next half; hot or pressed, it keeps to its own rectangle.
    if (item.SplitPart == spSplitMain && !hot && !item.IsPressed) ++e.Right;
    canvas.DrawEdge(e, EDGE_RAISED, flags);
    if (item.IsChecked && enabled && !hot) ppFillDithered(canvas, e, toolbarColor_, clBtnHighlight);
  } else if (pressedOrChecked && enabled) {
    // A copy, because BF_ADJUST changes the rectangle and the arrow drawn at the end still needs
    // the full r.
    TRect e = r;
    canvas.DrawEdge(e, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (item.IsChecked && !item.IsPressed && !hot) ppFillDithered(canvas, e, toolbarColor_, clBtnHighlight);
  } else if (hot || IsDesigning(item)) {
    canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
  }
  // Just the classic look arrives here, after its edges and dither, so the arrow is not painted
  // over.
  if (item.SplitPart == spSplitDropDown) DrawDropDownArrow(canvas, r, item);
}

void TppVexaDefaultTheme::DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                      const std::string& caption, Cardinal format, bool rotated) {
  // A colour set on the font by the caller wins over the item's own colour, and clNone means none
  // was set. Classic disabled text is the exception: it is embossed in the system colours either
  // way.
  TFont* font = canvas.GetFont();
  const TColor fontColor = font->GetColor();
  const TColor color = fontColor == clNone ? ItemTextColor(item) : fontColor;
  canvas.GetBrush()->SetStyle(bsClear);
  auto draw = [&](Integer dx, Integer dy, TColor c) {
    TRect t = r;
    OffsetRect(t, dx, dy);
    font->SetColor(c);
    if (rotated)
      ppDrawVerticalText(canvas, caption, t, format);
    else
      canvas.DrawText(caption, t, format);
  };
  Integer shift = 0;
  // A disabled menu line under the keyboard selection sits on the highlight fill, where the
  // embossed pair would be drawn over clHighlight. It is drawn once in a single colour instead.
  const bool plain = IsMenuLine(item) && !item.IsEnabled && item.Highlight == hlDisabledSelected;
  // The text moves with a press just where DrawButton shows a pressed edge or part. Flat menu bars
  // show the press by a fill, so their text stays put.
  if (!plain && item.IsEnabled && IsToolbarStyle(item) && (item.IsPressed || item.IsChecked) &&
      !(IsMenuBar(item.ViewFlags) && ppFlatMenus))
    shift = 1;
  if (!plain && !item.IsEnabled && !ppVisualStylesInUse) {
    draw(1, 1, clBtnHighlight);
    draw(0, 0, clBtnShadow);
  } else {
    draw(shift, shift, color);
  }
  // Must be restored: the next call would otherwise take the leftover colour for one chosen by the
  // caller and skip ItemTextColor. The brush, in contrast, goes back to solid whatever style it
  // had before.
  font->SetColor(fontColor);
  canvas.GetBrush()->SetStyle(bsSolid);
}

void TppVexaDefaultTheme::DrawCheckMark(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  // For r = (0, 0, 16, 16), x is 7 and y is 10: the tick runs from (5, 8) down to (7, 10) and up
  // to (11, 6). The way back, one pixel lower, makes the stroke two pixels thick.
  const Integer x = (r.Left + r.Right) / 2 - 1;
  const Integer y = (r.Top + r.Bottom) / 2 + 2;
  const TPoint mark[7] = {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 3},
                          {x, y + 1},     {x - 2, y - 1}, {x - 2, y - 2}};
  // The count is one less than the number of points in the array, as in the other polyline and
  // polygon calls here; keep the two in step when changing a shape.
  ppPolylineColor(canvas, mark, 6, item.IsEnabled ? clBtnText : clGrayText);
  if (item.IsEnabled) {
    const TPoint light[5] = {{x - 3, y - 2}, {x - 3, y - 1}, {x, y + 2}, {x + 5, y - 3}, {x + 5, y - 5}};
    ppPolylineColor(canvas, light, 4, clBtnHighlight);
  }
}

void TppVexaDefaultTheme::DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  // The button goes first, since its fill would cover the glyph.
  DrawButton(canvas, r, item);
  const TGlyph& g = item.Vertical ? ppChevronVertGlyph : ppChevronHorzGlyph;
  // The glyph gets a band five pixels deep near one edge, not the middle of the button. With
  // r.Right = 23 a vertical bar uses the columns 14 to 18; a horizontal one uses the rows from
  // r.Top + 4 to r.Top + 8.
  const TRect area = item.Vertical ? Rect(r.Right - 9, r.Top, r.Right - 4, r.Bottom)
                                   : Rect(r.Left, r.Top + 4, r.Right, r.Top + 9);
  DrawGlyphState(canvas, area, g, item.IsEnabled, clBtnText, item.IsPressed ? 1 : 0);
}

void TppVexaDefaultTheme::DrawDropDownArrow(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  Integer x = (r.Left + r.Right) / 2;
  Integer y = (r.Top + r.Bottom) / 2 - 1;
  // The arrow follows a press, except in the separate drop-down half of a split button, where it
  // stays in place.
  if ((item.IsPressed || item.IsChecked) && item.SplitPart != spSplitDropDown) {
    ++x;
    ++y;
  }
  const TColor color = IsToolbarStyle(item) ? ppMenuTextColor : clBtnText;
  auto draw = [&](Integer d, TColor c) {
    // The arrow is five pixels along its base and three deep. For r = (0, 0, 10, 22) the centre is
    // (5, 10), and the horizontal form has the corners (3, 10), (7, 10) and (5, 12).
    if (item.Vertical)
      ppDrawArrow(canvas, {{x, y + 2}, {x, y - 2}, {x - 2, y}}, c, TPoint{d, d});
    else
      ppDrawArrow(canvas, {{x - 2, y}, {x + 2, y}, {x, y + 2}}, c, TPoint{d, d});
  };
  if (item.IsEnabled) {
    draw(0, color);
  } else {
    draw(1, clBtnHighlight);
    draw(0, clBtnShadow);
  }
}

void TppVexaDefaultTheme::DrawImage(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                    TCustomImageList* imageList, Integer imageIndex) {
  if (!imageList) return;
  TRect r = r0;
  if (item.IsPressed || item.IsChecked) OffsetRect(r, 1, 1);
  const bool toolbarStyle = IsToolbarStyle(item);
  // Button-like items get image effects with visual styles, menu lines with flat menus. Without
  // effects the image list draws the image itself, including its disabled look.
  const bool effects = toolbarStyle ? ppVisualStylesInUse : ppFlatMenus;
  if (!effects) {
    imageList->Draw(&canvas, r.Left, r.Top, imageIndex, item.IsEnabled);
    return;
  }
  const TColor back = ItemImageBackground(item);
  // Menu lines are never treated as dark here, whatever ItemImageBackground returns; for other
  // items a dark background forces the contrast drawing even when the item is idle.
  const bool dark = !IsMenuLine(item) && ppColorIsDark(back, 100);
  // Disabled is tested first, so a disabled checked item shows a shadow and not a contrast image.
  // The tinted form remains for enabled, idle items on a light background when neither
  // ppWhiteButtonFace nor ppLowColor is set.
  if (!item.IsEnabled)
    ppDrawImageShadow(canvas, r, imageList, 0, imageIndex);
  else if (item.IsChecked || item.IsPressed || IsHot(item) || dark || ppWhiteButtonFace || ppLowColor)
    ppDrawImageContrast(canvas, r, imageList, dark, imageIndex);
  else
    ppDrawImageTinted(canvas, r, imageList, 178, clWindow, imageIndex);
}

void TppVexaDefaultTheme::DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  // IsHot includes a disabled line under the keyboard selection, so keyboard users can see where
  // they are. DrawMenuItem has already cut the image and split columns off r.
  if (IsHot(item)) ppFillRectColor(canvas, r, clHighlight);
}

void TppVexaDefaultTheme::DrawMenuItem(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  const bool imageColumn = item.HasImage || item.IsChecked;
  const bool split = (item.ItemFlags & ifSplit) != 0;
  const bool hot = IsHot(item);
  const Integer checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
  TRect back = r;
  // The highlight leaves out the image column, which gets its own button at the end. With a
  // GutterWidth of 20 and metric 32 at 1, it starts 21 pixels from the left.
  if (imageColumn) back.Left += item.GutterWidth + IntegerMetric(32);
  // The column of an enabled split item stays free of the highlight as well; a disabled one is
  // covered across its full width.
  if (split && item.IsEnabled) back.Right -= checkWidth;
  DrawMenuItemBackground(canvas, back, item);

  if (split) {
    TRect column = Rect(r.Right - checkWidth, r.Top, r.Right, r.Bottom);
    if (item.IsEnabled && hot) {
      canvas.DrawEdge(column, BDR_SUNKENOUTER, BF_RECT);
    } else {
      // One column further left, so the dividing line falls just outside the split column instead
      // of on its first pixels.
      --column.Left;
      canvas.DrawEdge(column, hot ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_LEFT);
    }
  }

  if ((item.ItemFlags & ifSubmenu) != 0) {
    // The arrow sits near the middle of the check-wide column at the right. With r.Right = 200 and
    // a check width of 15, x is 200 - 10 - 2 = 188 and the tip is at 191.
    const Integer x = r.Right - (2 * checkWidth) / 3 - 2;
    const Integer y = r.Bottom / 2;
    auto arrow = [&](Integer d, TColor c) {
      ppDrawArrow(canvas, {{x, y - 3}, {x, y + 3}, {x + 3, y}}, c, TPoint{d, d});
    };
    if (item.IsEnabled) {
      // A split item keeps the normal menu colour when hot, because its highlight stops before the
      // column that holds the arrow.
      arrow(0, hot && !split ? clHighlightText : ppMenuTextColor);
    } else {
      // The light copy is left out over the highlight fill, where the selected disabled line shows
      // just the shadow arrow.
      if (item.Highlight != hlDisabledSelected) arrow(1, clBtnHighlight);
      arrow(0, clBtnShadow);
    }
  }

  // Comes last, on the column the highlight left free. The fill goes under the button, because a
  // classic DrawButton paints mainly edges; the item is passed unchanged, so hot and checked show
  // as they do on a toolbar.
  if (item.IsEnabled && imageColumn && (hot || item.IsChecked)) {
    const TRect column = Rect(r.Left, r.Top, r.Left + item.GutterWidth, r.Bottom);
    if (ppFlatMenus) ppFillRectColor(canvas, column, toolbarColor_);
    DrawButton(canvas, column, item);
  }
}

void TppVexaDefaultTheme::DrawSeparator(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                        bool horizontal, bool endsInset) {
  // A disabled separator draws nothing at all, though it still has its rectangle.
  if (!item.IsEnabled) return;
  if (ppVisualStylesInUse && !IsPopupMenu(item.ViewFlags)) {
    // Style separators take the full rectangle; the insets below apply to the classic line and to
    // popup menus.
    DrawPart(canvas, vscToolbar, horizontal ? 6 : 5, 1, r0);
    return;
  }
  TRect r = r0;
  Integer d = 0;
  if (endsInset) d = (item.ViewFlags & vkFloating) != 0 ? 1 : 4;
  if (horizontal) {
    // Replaces the inset computed above, so endsInset has no influence on horizontal lines in
    // menus.
    if (IsMenuLine(item)) d = 12;
    // The etched line is two pixels high, so starting one above the middle centres it: from 0 to 6
    // it begins at 2 and covers the rows 2 and 3.
    r.Top = (r.Top + r.Bottom) / 2 - 1;
    r.Left += d;
    r.Right -= d;
    canvas.DrawEdge(r, EDGE_ETCHED, BF_TOP);
  } else {
    r.Left = (r.Left + r.Right) / 2 - 1;
    r.Top += d;
    r.Bottom -= d;
    canvas.DrawEdge(r, EDGE_ETCHED, BF_LEFT);
  }
}

// ---- edit items ------------------------------------------------------------------------------------

void TppVexaDefaultTheme::DrawFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  const bool opaque = IsOpaqueToolbar(item.ViewFlags);
  const bool active = item.IsPressed || item.IsChecked || IsHot(item);
  if (ppVisualStylesInUse) {
    // The frame goes one pixel inside r, and an active item then draws the combo box part over it
    // from the outer edge. The ring in clWindow, two pixels in, is painted last so it stays
    // visible over the part.
    TRect f = Shrunk(r, 1);
    ppFrameRectColor(canvas, f, opaque ? clBtnShadow : toolbarColor_, false);
    if (active || IsDesigning(item)) DrawPart(canvas, vscComboBox, 0, 0, r);
    InflateRect(r, -2, -2);
  } else if (opaque) {
    if (active)
      canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
    else
      canvas.DrawEdge(Shrunk(r, 1), BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    // Opaque toolbars stop here in the classic look and get no ring in clWindow.
    return;
  } else {
    if (active || IsDesigning(item)) canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(r, -1, -1);
    ppFrameRectColor(canvas, r, toolbarColor_, true);
  }
  ppFrameRectColor(canvas, r, clWindow, false);
}

void TppVexaDefaultTheme::DrawEditFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                        const TppVexaEditBoxState& edit) {
  DrawFrame(canvas, r0, item);
  // Taken from the overridable metric, so a theme with a thicker frame moves both the field and
  // the button without replacing this method.
  const Integer fw = IntegerMetric(imEditFrameWidth);
  const TRect inner = Shrunk(r0, fw);
  TRect field = inner;
  const bool button = edit.RightButtonWidth > 0;
  // The field runs two pixels under the button's rectangle, because a classic button moves its
  // left side in by 2. With inner from 0 to 100 and a button width of 16, the field ends at 86;
  // the button's rectangle starts at 84 and its classic face at 86, so no gap is left.
  if (button) field.Right += 2 - edit.RightButtonWidth;
  if (item.IsEnabled) ppFillRectColor(canvas, field, clWindow);
  if (button) {
    TRect b = inner;
    b.Left = b.Right - edit.RightButtonWidth;
    // Must follow the field fill, which overlaps the button's first two columns.
    DrawEditButton(canvas, b, item, edit.Button);
  }
}

void TppVexaDefaultTheme::DrawEditButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item,
                                         const TppVexaEditButtonInfo& button) {
  const Cardinal st = button.ButtonState;
  const bool disabled = (st & ebsDisabled) != 0;
  const bool hot = (st & ebsHot) != 0;
  const bool opaque = IsOpaqueToolbar(item.ViewFlags);
  TRect r = r0;
  // The line left of a classic button, between it and the field.
  auto separator = [&](bool lit) {
    if (disabled) return;
    // A lit line marks a hot or pressed button and takes the toolbar colour; otherwise it blends
    // with the frame on opaque toolbars or with the field on others. It lies one column left of
    // the already shifted button, on the field's last column, and a disabled button has none.
    const TColor c = lit ? toolbarColor_ : (opaque ? clBtnShadow : clWindow);
    const Integer top = lit ? r.Top + 1 : r.Top;
    ppLineColor(canvas, r.Left - 1, top, r.Left - 1, r.Bottom, c);
  };
  if (button.ButtonKind == ebDropDown) {
    const bool pressed = (st & ebsPressed) != 0;
    if (ppVisualStylesInUse) {
      // A hot style button grows by one pixel on each side and so covers the inner ring of the
      // frame.
      if (hot) InflateRect(r, 1, 1);
      // The first true condition wins, in the order disabled, pressed, hot, normal. The spin
      // halves below use the same order, each with its own pressed bit.
      DrawPart(canvas, vscComboBox, 1, disabled ? 4 : pressed ? 3 : hot ? 2 : 1, r);
      return;
    }
    r.Left += 2;
    separator(hot || pressed);
    if (pressed)
      canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
    else if (hot)
      canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
    else if (!disabled) {
      TRect f = r;
      ppFrameRectColor(canvas, f, clWindow, false);
    }
    // The arrow has to follow the button's own state, not that of the whole edit item, so a copy
    // is changed and passed on. Its other fields, such as IsChecked and Vertical, still come from
    // the item.
    TppVexaItemState s = item;
    s.IsEnabled = !disabled;
    s.IsPressed = pressed;
    DrawDropDownArrow(canvas, r, s);
  } else if (button.ButtonKind == ebSpin) {
    const bool upPressed = (st & ebsUpperPressed) != 0;
    const bool downPressed = (st & ebsLowerPressed) != 0;
    const Integer mid = (r.Top + r.Bottom) / 2;
    if (ppVisualStylesInUse) {
      TRect up = Rect(r.Left, r.Top, r.Right, mid);
      TRect down = Rect(r.Left, mid, r.Right, r.Bottom);
      if (hot) {
        InflateRect(up, 1, 1);
        InflateRect(down, 1, 1);
      }
      DrawPart(canvas, vscSpin, 1, disabled ? 4 : upPressed ? 3 : hot ? 2 : 1, up);
      DrawPart(canvas, vscSpin, 2, disabled ? 4 : downPressed ? 3 : hot ? 2 : 1, down);
      return;
    }
    r.Left += 2;
    separator(hot || upPressed || downPressed);
    // A raised or sunken upper half ends one row early, which keeps its edge off the lower one.
    // From 0 to 20 the middle is 10: the halves are 0 to 9 and 10 to 20 when hot, and 0 to 10 and
    // 10 to 20 when idle.
    TRect up = Rect(r.Left, r.Top, r.Right, (upPressed || hot) ? mid - 1 : mid);
    TRect down = Rect(r.Left, mid, r.Right, r.Bottom);
    auto half = [&](const TRect& h, bool pressed) {
      if (pressed)
        canvas.DrawEdge(h, BDR_SUNKENOUTER, BF_RECT);
      else if (hot)
        canvas.DrawEdge(h, BDR_RAISEDINNER, BF_RECT);
    };
    half(up, upPressed);
    half(down, downPressed);
    const Integer x = (r.Left + r.Right) / 2;
    const Integer h = r.Bottom - r.Top;
    // The arrows sit at a quarter and three quarters of the height, independent of the shortened
    // upper half. With a top of 0 and a height of 20 they centre on 5 and 15: the upper one points
    // from row 6 to 4, the lower one from 14 to 16.
    const Integer yUp = r.Top + h / 4;
    const Integer yDown = r.Top + (3 * h) / 4;
    const TColor color = IsToolbarStyle(item) ? ppMenuTextColor : clBtnText;
    // Arrows five pixels wide.
    auto arrows = [&](Integer d, TColor c) {
      ppDrawArrow(canvas, {{x - 2, yUp + 1}, {x + 2, yUp + 1}, {x, yUp - 1}}, c, TPoint{d, d});
      ppDrawArrow(canvas, {{x - 2, yDown - 1}, {x + 2, yDown - 1}, {x, yDown + 1}}, c, TPoint{d, d});
    };
    if (disabled) {
      arrows(1, clBtnHighlight);
      arrows(0, clBtnShadow);
    } else {
      arrows(0, color);
    }
  }
}

// ---- views ---------------------------------------------------------------------------------------------

void TppVexaDefaultTheme::DrawDock(TDC& canvas, const TRect&, const TRect& dockRect, Integer position) {
  if (!ppVisualStylesInUse) return;
  TRect r = dockRect;
  // At the left and right the part is stretched by one row, so its last row falls below dockRect.
  if (position == ddpLeft || position == ddpRight) ++r.Bottom;
  DrawPart(canvas, vscRebar, 0, 0, r);
}

void TppVexaDefaultTheme::DrawPopupBorder(TDC& canvas, const TRect& r0, const TppVexaPopupState& popup) {
  TRect r = r0;
  TColor color;
  const Cardinal vf = popup.ViewFlags;
  if (Has(vf, vkPopup | vkListPopup)) {
    ppFrameRectColor(canvas, r, clWindowFrame, true);
    ppFrameRectColor(canvas, r, clWindow, true);
    color = clWindow;
  } else if (Has(vf, vkPopup | vkToolBoxPopup) || !ppFlatMenus) {
    canvas.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    color = Has(vf, vkPopup | vkToolBoxPopup) ? toolbarColor_ : ppMenuColor;
  } else {
    ppFrameRectColor(canvas, r, clBtnShadow, true);
    ppFrameRectColor(canvas, r, ppMenuColor, true);
    color = ppMenuColor;
  }
  ppFrameRectColor(canvas, r, color, false);
}

void TppVexaDefaultTheme::DrawToolbarBorder(TDC& canvas, const TRect& r0, const TppVexaToolbarState& tb) {
  TRect r = r0;
  // Uses the brush the canvas already has, so the caller must select the background before the
  // call.
  canvas.FillRect(r);
  const bool vs = ppVisualStylesInUse;
  if (tb.BorderStyle == 1) {
    if (vs)
      ppFrame3D(canvas, r, ppShiftColor(tb.Color, 24), ppShiftColor(tb.Color, -32), false);
    else
      canvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  // Without dragging there is neither a handle nor a close button, even if CloseButtonState says
  // one is present.
  if (!tb.AllowDrag) return;
  const Integer s = ppDragHandleSize(tb);
  const bool closeButton = (tb.CloseButtonState & cbsPresent) != 0;
  // Handle and close button share a strip s pixels deep: along the top of a vertical toolbar,
  // along the left of a horizontal one.
  const TRect strip = tb.Vertical ? Rect(r.Left, r.Top, r.Right, r.Top + s) : Rect(r.Left, r.Top, r.Left + s, r.Bottom);
  TRect closeRect;
  ppToolbarCloseButtonRect(tb, closeRect);

  if (tb.DragHandleStyle != dhNone) {
    if (vs) {
      TRect g = strip;
      if (closeButton) {
        // The close button takes s - 1 pixels off the strip: at the right end of a vertical
        // toolbar, at the top of a horizontal one.
        if (tb.Vertical)
          g.Right -= s - 1;
        else
          g.Top += s - 1;
      }
      if (!tb.Vertical) {
        // The gripper is 6 pixels wide and centred: in a strip from 0 to 10 it covers 2 to 8.
        g.Left = (g.Left + g.Right - 6) / 2;
        g.Right = g.Left + 6;
        const Integer len = g.Bottom - g.Top;
        // The length is cut to a multiple of 4 plus one pixel, and part of the remainder goes in
        // front. With a top of 1 and a length of 23, the top stays at 1 and the bottom becomes 1 +
        // 20 + 1 = 22.
        g.Top = g.Top - 1 + (len % 4) / 2;
        g.Bottom = g.Top + (len / 4) * 4 + 1;
      } else {
        g.Top = (g.Top + g.Bottom - 6) / 2;
        g.Bottom = g.Top + 6;
        const Integer len = g.Right - g.Left;
        g.Left = g.Left - 1 + (len % 4) / 2;
        g.Right = g.Left + (len / 4) * 4 + 2;
      }
      DrawPart(canvas, vscRebar, tb.Vertical ? 2 : 1, 0, g);
    } else {
      // o is the distance of the first groove from the strip's outer side. A groove is 3 pixels
      // wide, so next to a close button a double handle covers 3 to 9 and a single one 5 to 8,
      // both near the same middle line.
      Integer o = 2;
      if (closeButton) o = tb.DragHandleStyle == dhDouble ? 3 : 5;
      const Integer grooves = tb.DragHandleStyle == dhDouble ? 2 : 1;
      for (Integer i = 0; i < grooves; ++i) {
        TRect g;
        if (tb.Vertical) {
          g = Rect(strip.Left + 1, strip.Top + o, strip.Right - 1, strip.Top + o + 3);
          if (closeButton) g.Right = closeRect.Left - 1;
        } else {
          g = Rect(strip.Left + o, strip.Top + 1, strip.Left + o + 3, strip.Bottom - 1);
          if (closeButton) g.Top = closeRect.Bottom + 1;
        }
        canvas.DrawEdge(g, BDR_RAISEDINNER, BF_RECT);
        // The lower edge has just covered the bottom-left pixel; this sets it to the highlight
        // again so the left line runs to the end.
        ppFillRectColor(canvas, Rect(g.Left, g.Bottom - 1, g.Left + 1, g.Bottom), clBtnHighlight);
        o += 3;
      }
    }
  }

  if (closeButton) {
    // The button is cut at the bottom and on one side, the left for vertical toolbars and the
    // right for others. The classic look takes off one pixel more.
    const Integer c = vs ? 1 : 2;
    TRect b = closeRect;
    b.Bottom -= c;
    if (tb.Vertical)
      b.Left += c;
    else
      b.Right -= c;
    DrawCloseBox(canvas, b, (tb.CloseButtonState & cbsHot) != 0, (tb.CloseButtonState & cbsPressed) != 0,
                 kToolbarCross);
  }
}

void TppVexaDefaultTheme::DrawFloatingBorder(TDC& canvas, const TRect& r0, const TppVexaFloatingInfo& info) {
  const TRect r = r0;
  const TPoint bs = info.BorderSize;
  const Integer capH = GetSystemMetrics(SM_CYSMCAPTION);
  const bool hasClose = (info.CloseButtonState & cbsPresent) != 0;
  const bool pressed = (info.CloseButtonState & cbsPressed) != 0;
  const bool hot = (info.CloseButtonState & cbsHot) != 0;
  const TRect inner = Rect(r.Left + bs.X, r.Top + bs.Y, r.Right - bs.X, r.Bottom - bs.Y);

  if (ppVisualStylesInUse) {
    const Integer state = info.CaptionActive ? 1 : 2;
    // RedrawPart is a set of bits: border, caption and close button can be repainted separately,
    // for example just the button when its hot state changes.
    if (info.RedrawPart & rpBorder) {
      DrawPart(canvas, vscWindow, 12, state, Rect(r.Left, r.Bottom - bs.Y, r.Right, r.Bottom));
      // The top part covers the border and the caption in one piece, and the side parts begin
      // below it. With a border of 4 and a caption height of 17 they start 21 pixels down.
      const Integer top = r.Top + bs.Y + (info.ShowCaption ? capH : 0);
      DrawPart(canvas, vscWindow, 2, state, Rect(r.Left, r.Top, r.Right, top));
      DrawPart(canvas, vscWindow, 10, state, Rect(r.Left, top, r.Left + bs.X, r.Bottom - bs.Y));
      DrawPart(canvas, vscWindow, 11, state, Rect(r.Right - bs.X, top, r.Right, r.Bottom - bs.Y));
    }
    if (!info.ShowCaption) return;
    TRect caption = inner;
    // The caption is what the client area leaves free inside the border, so ClientHeight must
    // match the window's real client height.
    caption.Bottom -= info.ClientHeight;
    if (info.RedrawPart & rpCaption) {
      TRect t = caption;
      if (hasClose && (info.RedrawPart & rpCloseButton)) t.Right -= capH;
      canvas.SaveDC();
      canvas.SetFont(ppDefaultCaptionFont());
      canvas.GetFont()->SetColor(info.CaptionActive ? clCaptionText : clInactiveCaptionText);
      canvas.GetBrush()->SetStyle(bsClear);
      canvas.DrawText(info.Caption, t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX);
      canvas.RestoreDC();
    }
    if (hasClose) {
      // The button is a square as high as the caption, less 2 pixels on each side: a height of 17
      // gives a 13-pixel button at the right end.
      const Integer side = caption.Bottom - caption.Top;
      TRect b = Rect(caption.Right - side, caption.Top, caption.Right, caption.Bottom);
      InflateRect(b, -2, -2);
      DrawPart(canvas, vscWindow, 19, pressed ? 3 : hot ? 2 : 1, b);
    }
    return;
  }

  if (info.RedrawPart & rpBorder) {
    canvas.SaveDC();
    // Keeps the ring fill off the client area and the caption. The clip has to be undone by
    // RestoreDC, or the caption drawing that follows would be cut away.
    canvas.ExcludeClipRect(inner);
    TRect e = r;
    canvas.DrawEdge(e, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The ring between the edge and the inner part takes the canvas brush
    // (the caller sets it to the window's colour).
    canvas.FillRect(e);
    canvas.RestoreDC();
  }
  if (!info.ShowCaption) return;
  const bool gradient = SystemSettings().GradientCaptions;
  const TColor captionColor = info.CaptionActive ? clActiveCaption : clInactiveCaption;
  // The colour at the right end of the caption. Without gradients it equals the start colour, so
  // the rim around the close button matches the caption in either case.
  const TColor captionEnd = !gradient ? captionColor
                            : info.CaptionActive ? clGradientActiveCaption
                                                 : clGradientInactiveCaption;
  if (info.RedrawPart & rpCaption) {
    TRect c;
    ppFloatingCaptionRect(info, true, hasClose, c);
    canvas.SaveDC();
    if (hasClose) {
      TRect b;
      ppFloatingCloseButtonRect(info, true, b);
      // The button's square is painted separately below, and the caption fill must not wipe it
      // when rpCloseButton is not requested.
      canvas.ExcludeClipRect(b);
    }
    if (gradient)
      ppGradientFill(canvas, c, captionColor, captionEnd, 0);
    else
      ppFillRectColor(canvas, c, captionColor);
    TRect t = c;
    t.Left += 2;
    canvas.SetFont(ppDefaultCaptionFont());
    canvas.GetFont()->SetColor(info.CaptionActive ? clCaptionText : clInactiveCaptionText);
    canvas.GetBrush()->SetStyle(bsClear);
    canvas.DrawText(info.Caption, t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    canvas.RestoreDC();
    // A one-pixel line under the caption, drawn after RestoreDC so the excluded square no longer
    // clips it. It is lengthened by the caption height to pass below the button: a caption of (0,
    // 0, 80, 17) gives a line from 0 to 97 in row 17.
    ppFillRectColor(canvas, Rect(c.Left, c.Bottom, c.Right + (hasClose ? c.Bottom - c.Top : 0), c.Bottom + 1),
                    clBtnFace);
  }
  if (hasClose) {
    TRect b;
    ppFloatingCloseButtonRect(info, true, b);
    const TRect part = Shrunk(b, 2);
    if (info.RedrawPart & rpCaption) {
      canvas.SaveDC();
      // Fills just the 2-pixel rim around the button face. The face itself is drawn next, and just
      // when rpCloseButton is set.
      canvas.ExcludeClipRect(part);
      ppFillRectColor(canvas, b, captionEnd);
      canvas.RestoreDC();
    }
    if (info.RedrawPart & rpCloseButton)
      canvas.DrawFrameControl(part, DFC_CAPTION, DFCS_CAPTIONCLOSE | (pressed ? DFCS_PUSHED : 0));
  }
}

void TppVexaDefaultTheme::DrawDockPanelFrame(TDC& canvas, const TRect& r0, const TppVexaDockPanelState& panel) {
  TRect r = r0;
  ppFrameRectColor(canvas, r, toolbarColor_, true);
  const Integer capH = GetSystemMetrics(SM_CYSMCAPTION);
  TRect caption;
  TRect body = r;
  if (panel.ShowCaption) {
    // Vertical puts the caption strip across the top; otherwise it runs down the left side. Either
    // way the body gives up the same space, so the two do not overlap.
    if (panel.Vertical) {
      caption = Rect(r.Left, r.Top, r.Right, r.Top + capH);
      body.Top = caption.Bottom;
    } else {
      caption = Rect(r.Left, r.Top, r.Left + capH, r.Bottom);
      body.Left = caption.Right;
    }
  }
  // Drawn before the early return, because panels without a caption need this ring too; body then
  // covers all that is inside the outer ring.
  ppFrameRectColor(canvas, body, clWindow, false);
  if (!panel.ShowCaption) return;
  canvas.DrawEdge(caption, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  if (ppVisualStylesInUse)
    ppGradientFill(canvas, caption, ppShiftColor(panel.Color, 12), ppShiftColor(panel.Color, -12),
                   panel.Vertical ? 0 : 1);
  else
    ppFillRectColor(canvas, caption, panel.Color);
  // Last, because the gradient or fill has just covered the strip. A derived theme can reuse this
  // step on its own caption background and adjust it through the close button, font, colour and
  // centring methods.
  DrawDockPanelCaption(canvas, caption, panel);
}

void TppVexaDefaultTheme::DrawDockPanelCaption(TDC& canvas, const TRect& caption, const TppVexaDockPanelState& panel) {
  TRect text = caption;
  if ((panel.CloseButtonState & cbsPresent) != 0) {
    // A square at the caption's end.
    const Integer side = panel.Vertical ? caption.Bottom - caption.Top : caption.Right - caption.Left;
    TRect b = panel.Vertical ? Rect(caption.Right - side, caption.Top, caption.Right, caption.Bottom)
                             : Rect(caption.Left, caption.Bottom - side, caption.Right, caption.Bottom);
    // The text stops where the button begins, so a long title ends in an ellipsis before it. In an
    // upright strip the button sits at the bottom and shortens the text there.
    if (panel.Vertical)
      text.Right = b.Left;
    else
      text.Bottom = b.Top;
    DrawDockPanelCloseButton(canvas, b, (panel.CloseButtonState & cbsHot) != 0,
                             (panel.CloseButtonState & cbsPressed) != 0);
  }
  // The caption is the panel control's text.
  TControl* control = panel.WindowHandle != NoWindow ? wm::ControlOfHandle(panel.WindowHandle) : nullptr;
  const std::string title = control ? control->GetText() : std::string();
  // Reached when the panel has no window, the handle has no control or the text is empty. The
  // close button is already drawn by then and does not depend on a title.
  if (title.empty()) return;
  canvas.SaveDC();
  canvas.SetFont(DockPanelCaptionFont());
  canvas.GetFont()->SetColor(DockPanelCaptionTextColor());
  canvas.GetBrush()->SetStyle(bsClear);
  if (panel.Vertical) {
    const bool centred = DockPanelCaptionCentred();
    if (!centred) text.Left += 2;
    canvas.DrawText(title, text,
                    (centred ? DT_CENTER : 0) | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  } else {
    // Rotated titles ignore DockPanelCaptionCentred and the 2-pixel indent.
    ppDrawVerticalText(canvas, title, text, DT_END_ELLIPSIS);
  }
  canvas.RestoreDC();
}

void TppVexaDefaultTheme::DrawDockPanelCloseButton(TDC& canvas, const TRect& b, bool hot, bool pressed) {
  DrawCloseBox(canvas, b, hot, pressed, ppPanelCrossGlyph);
}

// Returns the shared font, still owned by its slot. An override must likewise return a font that
// outlives the call, since the caption code does not free it.
TFont* TppVexaDefaultTheme::DockPanelCaptionFont() { return ppDefaultCaptionFont(); }

void TppVexaDefaultTheme::DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                        Integer buttonKind) {
  if (ppVisualStylesInUse) {
    // Any kind other than minimize and restore draws as the close button.
    const Integer part = buttonKind == mdiMinimize ? 16 : buttonKind == mdiRestore ? 22 : 20;
    DrawPart(canvas, vscWindow, part, item.IsPressed ? 3 : IsHot(item) ? 2 : 1, r);
    return;
  }
  // buttonKind goes in directly as the frame control flag, so the mdi constants must keep the
  // values of the matching DFCS_CAPTION flags.
  canvas.DrawFrameControl(r, DFC_CAPTION, static_cast<Cardinal>(buttonKind) | (item.IsPressed ? DFCS_PUSHED : 0));
}

void TppVexaDefaultTheme::DrawPageScrollButton(TDC& canvas, const TRect& r, Integer buttonKind, bool pushed) {
  if (buttonKind < psbUp || buttonKind > psbRight) return;
  if (!ppVisualStylesInUse) {
    // The system numbers its scroll arrows 0 to 3 as up, down, left, right, so the psb constants
    // must run from 1 to 4 in that order. The range check above keeps the subtraction from going
    // below zero.
    canvas.DrawFrameControl(r, DFC_SCROLL, static_cast<Cardinal>(buttonKind - 1) | (pushed ? DFCS_FLAT : 0));
    return;
  }
  // An unpressed button uses the hot state 2, so its outline shows even without the mouse over it.
  // Its arrow takes the colour of the canvas pen, which the caller must have set.
  DrawPart(canvas, vscToolbar, 1, pushed ? 3 : 2, r);
  DrawPageScrollArrow(canvas, r, buttonKind, pushed ? clBtnText : canvas.GetPen()->GetColor());
}

void TppVexaDefaultTheme::DrawPageScrollArrow(TDC& canvas, const TRect& r, Integer buttonKind, TColor c) {
  const Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  // Half the base of the arrow, three quarters of the shorter half side. A 16 by 16 button gives 8
  // * 3 / 4 = 6: the base spans 12 pixels, and the tip lies 6 from it.
  const Integer n = std::min((r.Right - r.Left) / 2, (r.Bottom - r.Top) / 2) * 3 / 4;
  switch (buttonKind) {
    case psbUp: ppDrawArrow(canvas, {{cx - n, cy + n / 2}, {cx + n, cy + n / 2}, {cx, cy - n / 2}}, c); break;
    case psbDown: ppDrawArrow(canvas, {{cx - n, cy - n / 2}, {cx + n, cy - n / 2}, {cx, cy + n / 2}}, c); break;
    case psbLeft: ppDrawArrow(canvas, {{cx + n / 2, cy - n}, {cx + n / 2, cy + n}, {cx - n / 2, cy}}, c); break;
    default: ppDrawArrow(canvas, {{cx - n / 2, cy - n}, {cx - n / 2, cy + n}, {cx + n / 2, cy}}, c); break;
  }
}

void TppVexaDefaultTheme::DrawFrameControl(TDC& canvas, const TRect& r, Integer kind, Cardinal state, Integer) {
  if (kind != fcCheckBox && kind != fcRadioButton) return;
  const bool checked = (state & fcsChecked) != 0, mixed = (state & fcsMixed) != 0;
  const bool disabled = (state & fcsDisabled) != 0, hot = (state & fcsHot) != 0, pushed = (state & fcsPushed) != 0;
  if (ppVisualStylesInUse) {
    // The style numbers its states in groups of four: 1 to 4 unchecked, 5 to 8 checked, 9 to 12
    // mixed, each as normal, hot, pushed, disabled. A checked hot box is 5 + 1 = 6, a mixed
    // disabled one 9 + 3 = 12. Radio buttons have no mixed group, so that flag is ignored for
    // them.
    Integer s = (kind == fcCheckBox && mixed) ? 9 : checked ? 5 : 1;
    s += disabled ? 3 : pushed ? 2 : hot ? 1 : 0;
    DrawPart(canvas, vscButton, kind == fcCheckBox ? 3 : 2, s, r);
    return;
  }
  // Enabled controls that are hot or pushed get the system's three-dimensional drawing; all others
  // go on to the flat drawing below.
  if ((hot || pushed) && !disabled) {
    // 0x408 joins the three-state button flag (8) with DFCS_CHECKED (0x400), which the system
    // draws as a mixed box.
    Cardinal flags = kind == fcCheckBox ? (mixed ? 0x408u : checked ? DFCS_CHECKED : 0u)
                                        : DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0u);
    if (pushed) flags |= DFCS_PUSHED;
    canvas.DrawFrameControl(r, DFC_BUTTON, flags);
    return;
  }
  TRect box = Shrunk(r, 1);
  const TColor inside = (disabled || pushed) ? clBtnFace : clWindow;
  if (kind == fcRadioButton) {
    auto pen = ppCreatePenEx(clBtnShadow);
    auto brush = ppCreateBrushEx(inside);
    canvas.SetPen(pen.get());
    canvas.SetBrush(brush.get());
    // Corner ellipses as large as the box turn the rounded rectangle into a circle. With r 13
    // pixels wide the box is 11 and the dot, 3 less on each side, is 5.
    canvas.RoundRect(box.Left, box.Top, box.Right, box.Bottom, box.Right - box.Left, box.Bottom - box.Top);
    if (checked) {
      const TRect dot = Shrunk(box, 3);
      auto dotPen = ppCreatePenEx(clBtnText);
      auto dotBrush = ppCreateBrushEx(clBtnText);
      canvas.SetPen(dotPen.get());
      canvas.SetBrush(dotBrush.get());
      canvas.RoundRect(dot.Left, dot.Top, dot.Right, dot.Bottom, dot.Right - dot.Left, dot.Bottom - dot.Top);
    }
    return;
  }
  TRect f = box;
  ppFrameRectColor(canvas, f, clBtnShadow, true);
  if (mixed)
    ppFillDithered(canvas, f, clBtnFace, clWindow);
  else
    ppFillRectColor(canvas, f, inside);
  if (checked || mixed) {
    // For a 13 by 13 control the box is (1, 1, 12, 12), so x is 5 and y is 7. The tick goes from
    // (3, 5) to (5, 7) and up to (9, 3), and returns two pixels lower to close a filled shape.
    const Integer x = (box.Left + box.Right) / 2 - 1, y = (box.Top + box.Bottom) / 2 + 1;
    const TPoint mark[7] = {{x - 2, y - 2}, {x, y}, {x + 4, y - 4}, {x + 4, y - 2},
                            {x, y + 2},     {x - 2, y}, {x - 2, y - 2}};
    const TColor c = disabled ? clGrayText : mixed ? clBtnShadow : clBtnText;
    ppPolygonColor(canvas, mark, 6, c, c);
  }
}

void TppVexaDefaultTheme::DrawStatusBar(TDC& canvas, const TRect& r0, Integer part) {
  TRect r = r0;
  const bool vs = ppVisualStylesInUse;
  switch (part) {
    case sbBackground:
      if (vs)
        DrawPart(canvas, vscStatus, 0, 0, r);
      else
        ppFillRectColor(canvas, r, statusBarColor_);
      return;
    case sbPane:
    case sbLastPane:
      if (vs) {
        // part is used as the style's part number without translation, so sbPane and sbLastPane
        // must keep the values of the style's pane parts.
        DrawPart(canvas, vscStatus, part, 0, r);
      } else {
        // Leaves a 2-pixel gap after each pane but the last one.
        if (part == sbPane) r.Right -= 2;
        ppFrame3D(canvas, r, clBtnShadow, clBtnHighlight, true);
      }
      return;
    case sbGrip: {
      if (vs) {
        DrawPart(canvas, vscStatus, 3, 0, r);
        return;
      }
      // The shorter side decides how many colours one ridge of the grip has, and three ridges are
      // drawn. A size of 16 gives 4 colours and 12 lines, a size of 10 gives 9 lines, and a size
      // below 9 gives 6.
      const Integer s = std::min(r.Right - r.Left, r.Bottom - r.Top);
      const TColor sh = clBtnShadow, hl = clBtnHighlight, st = statusBarColor_;
      std::vector<TColor> round;
      if (s < 9)
        round = {sh, hl};
      else if (s < 12)
        round = {st, sh, hl};
      else if (s < 15)
        round = {sh, sh, hl};
      else
        round = {st, sh, sh, hl};
      Integer n = 0;
      for (int k = 0; k < 3; ++k)
        for (TColor c : round) {
          // Each line is a diagonal one step further from the bottom-right corner: n = 0 joins
          // (Right - 2, Bottom - 2) to (Right - 1, Bottom - 3), and each further n moves the start
          // left and the end up by one.
          ppLineColor(canvas, r.Right - n - 2, r.Bottom - 2, r.Right - 1, r.Bottom - n - 3, c);
          ++n;
        }
      // n now holds the number of lines drawn. The last row and column along the grip are
      // repainted in the status bar colour: with 12 lines, from Right - 13 to the corner and up to
      // Bottom - 14.
      const TPoint corner[3] = {{r.Right - n - 1, r.Bottom - 1}, {r.Right - 1, r.Bottom - 1}, {r.Right - 1, r.Bottom - n - 2}};
      ppPolylineColor(canvas, corner, 2, statusBarColor_);
      return;
    }
    default:
      return;
  }
}
