/*
 * Paints a flat toolbar look from colour tables that are computed once and kept until the next
 * theme change. RefreshColors fills the tables, either from plain system colours or from blends
 * that are then resolved to RGB, and it runs at construction and again on a theme-change notice.
 * When an item is drawn, its flags are reduced to a state number, the state picks a table row, and
 * ButtonPart or ItemPart returns the fill, text or frame colour from it. The drawing operations
 * work on that result, while small hook methods let a derived theme swap single colours or fills
 * without repeating the geometry. Instances share one glyph list, so construction and destruction
 * have to acquire and release it in pairs.
 */
#include "toolbar/themes/ppVexaOfficeXPTheme.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/window/SysColors.h"
#include "platform/window/Window.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

// True when each bit of kind is set, not just one of them. A combined test such as vkPopup |
// vkPopupMenu therefore fails for a popup that is not a menu.
bool Has(Cardinal flags, Cardinal kind) { return (flags & kind) == kind; }
bool IsOpaqueToolbar(Cardinal viewFlags) { return Has(viewFlags, vkToolbar) && Has(viewFlags, vkOpaqueItems); }

// The glyph list shared by all instances of the class.
TppVexaSharedGlyphList& Glyphs() {
  // A function-local static is built on the first call, so a theme created during static
  // initialisation still finds the list constructed.
  static TppVexaSharedGlyphList glyphs;
  return glyphs;
}

void DrawGlyph(TDC& dc, const TRect& r, const TppVexaGlyph& g, TColor color) {
  ppDrawPattern(dc, r, g.Width, color, g.Rows, g.Height);
}

// ppEnsureContrast changes its first argument in place. Taking c by value leaves the caller's
// colour alone and lets the result be used inside an expression.
TColor Contrast(TColor c, TColor ref, Single t) {
  ppEnsureContrast(c, ref, t);
  return c;
}

// The colour the screen shows for c (the reference DC is true-colour).
void Nearest(TColor& c) {
  // clNone means that there is no colour of its own here. It has to survive, because ButtonPart,
  // ItemPart and ItemColor compare against it to choose a fallback.
  if (c == clNone) return;
  Integer rgb = 0;
  if (ResolveColor(c, rgb)) c = rgb;
}

}  // namespace

// ---- construction and colours ------------------------------------------------------------------

TppVexaOfficeXPTheme::TppVexaOfficeXPTheme(std::string name) : TppVexaTheme(std::move(name)) {
  // The list is acquired before anything can draw, and the destructor gives it back.
  Glyphs().Acquire();
  ppAddThemeNotification(this);
  // During construction this virtual call runs this class's version even when a derived theme is
  // being built, so a derived class has to fill its own colour cache from its own constructor.
  RefreshColors();
}

TppVexaOfficeXPTheme::~TppVexaOfficeXPTheme() {
  // The notification list holds a pointer to this object, so the entry must go before the object
  // does.
  ppRemoveThemeNotification(this);
  Glyphs().Release();
}

TCustomImageList* TppVexaOfficeXPTheme::GlyphList() { return Glyphs().List(); }

// Reacts to the change notice alone and ignores other messages. By this time the object is
// complete, so the call reaches a derived class's RefreshColors.
void TppVexaOfficeXPTheme::ThemeMessage(TMessage& message) {
  if (message.Msg == WM_VEXATHEMENOTICE && message.WParam == tnChange) RefreshColors();
}

// Rebuilds each colour from the system colours. The order matters in the normal branch: the
// toolbar and popup colours come first because later entries are adjusted for contrast against
// them, and the hot button row must exist before the menu row and image shadow that are taken from
// it.
void TppVexaOfficeXPTheme::RefreshColors() {
  auto& bc = buttonColors_;
  auto& mc = menuItemColors_;
  // Low-colour mode uses plain system colours without blending and returns before the resolving
  // step, so the tables then hold system colour identifiers rather than RGB values. Code that
  // reads the tables must cope with both kinds.
  if (ppLowColor) {
    menuBarColor_ = clBtnFace;
    toolbarColor_ = clBtnFace;
    popupColor_ = clWindow;
    dockPanelColor_ = clWindow;
    popupFrameColor_ = clBtnText;
    const TColor tw[3] = {clBtnShadow, clBtnShadow, clBtnHighlight};
    std::copy(tw, tw + 3, toolbarWindowActive_);
    std::copy(tw, tw + 3, toolbarWindowInactive_);
    const TColor pw[3] = {clBtnShadow, clBtnFace, clBtnText};
    std::copy(pw, pw + 3, panelWindowActive_);
    std::copy(pw, pw + 3, panelWindowInactive_);
    // One row for each result of GetButtonState, in the order fill, text, frame. The rows are
    // copied by position, so the column order has to match ipFill, ipText and ipFrame.
    const TColor b[8][3] = {{clNone, clBtnText, clNone},
                            {clNone, clBtnShadow, clNone},
                            {clWindow, clWindowText, clHighlight},
                            {clHighlight, clHighlightText, clHighlight},
                            {clWindow, clWindowText, clHighlight},
                            {clWindow, clBtnShadow, clHighlight},
                            {clHighlight, clHighlightText, clHighlight},
                            {clBtnFace, clBtnText, clBtnText}};
    // One row for each result of GetMenuState, with the same three columns. There is no checked
    // row; DrawMenuItem takes the check box colours from the button table.
    const TColor m[4][3] = {{clNone, clWindowText, clNone},
                            {clNone, clGrayText, clNone},
                            {clWindow, clWindowText, clHighlight},
                            {clWindow, clGrayText, clHighlight}};
    for (int s = 0; s < 8; ++s) std::copy(b[s], b[s] + 3, bc[s]);
    for (int s = 0; s < 4; ++s) std::copy(m[s], m[s] + 3, mc[s]);
    gripColor_ = clBtnText;
    menuSeparatorColor_ = clBtnShadow;
    toolbarSeparatorColor_ = clBtnShadow;
    imageShadowColor_ = clBtnFace;
    statusPaneColor_ = clBtnShadow;
    return;
  }

  menuBarColor_ = clBtnFace;
  toolbarColor_ = ppBlendColors(clWindow, clBtnFace, 165);
  popupColor_ = ppBlendColors(clBtnFace, clWindow, 143);
  dockPanelColor_ = popupColor_;
  // Measured against popupColor_, which therefore has to be set already. The open-popup button row
  // below reuses the result, so button and popup share one outline colour.
  popupFrameColor_ = Contrast(ppBlendColors(clBtnText, clBtnShadow, 20), popupColor_, 100);
  const TColor hot = Contrast(ppBlendColors(clHighlight, clWindow, 30), toolbarColor_, 50);
  const TColor disabled = ppBlendColors(clBtnShadow, clWindow, 90);

  toolbarWindowActive_[wrBorder] = Contrast(ppBlendColors(clBtnText, clBtnShadow, 15), toolbarColor_, 120);
  toolbarWindowActive_[wrCaption] = clBtnShadow;
  toolbarWindowActive_[wrCaptionText] = Contrast(clBtnHighlight, clBtnShadow, 180);
  // The border does not change with activation; only the caption and its text differ between the
  // two toolbar rows.
  toolbarWindowInactive_[wrBorder] = toolbarWindowActive_[wrBorder];
  toolbarWindowInactive_[wrCaption] = clBtnFace;
  toolbarWindowInactive_[wrCaptionText] = Contrast(ppBlendColors(clBtnShadow, clWindow, 90), clBtnFace, 120);
  panelWindowActive_[wrBorder] = clBtnShadow;
  panelWindowActive_[wrCaption] = clBtnFace;
  panelWindowActive_[wrCaptionText] = clBtnText;
  panelWindowInactive_[wrBorder] = clBtnShadow;
  panelWindowInactive_[wrCaption] = clBtnFace;
  panelWindowInactive_[wrCaptionText] = Contrast(ppBlendColors(clBtnShadow, clWindow, 90), clBtnFace, 120);

  // A button at rest has neither fill nor frame. ItemColor then answers with the colour of the
  // view behind it, and an opaque toolbar supplies its own substitutes.
  bc[0][ipFill] = clNone;
  bc[0][ipText] = Contrast(clBtnText, toolbarColor_, 180);
  bc[0][ipFrame] = clNone;
  bc[1][ipFill] = clNone;
  bc[1][ipText] = Contrast(disabled, toolbarColor_, 80);
  bc[1][ipFrame] = clNone;
  bc[2][ipFill] = Contrast(ppBlendColors(clHighlight, ppBlendColors(clBtnFace, clWindow, 50), 10), toolbarColor_, 5);
  bc[2][ipText] = bc[0][ipText];
  bc[2][ipFrame] = clHighlight;
  bc[3][ipFill] = ppBlendColors(clHighlight, clWindow, 50);
  bc[3][ipText] = clHighlightText;
  bc[3][ipFrame] = clHighlight;
  bc[4][ipFill] = hot;
  bc[4][ipText] = Contrast(clMenuText, hot, 180);
  bc[4][ipFrame] = Contrast(clHighlight, toolbarColor_, 100);
  bc[5][ipFill] = hot;
  bc[5][ipText] = disabled;
  bc[5][ipFrame] = clHighlight;
  // Kept in a local because both the text and the frame of this row are adjusted against this
  // fill.
  const TColor checkedHot = Contrast(ppBlendColors(clHighlight, clWindow, 50), toolbarColor_, 30);
  bc[6][ipFill] = checkedHot;
  bc[6][ipText] = Contrast(clHighlightText, checkedHot, 180);
  bc[6][ipFrame] = Contrast(clHighlight, checkedHot, 100);
  // A button with its popup open takes the toolbar colour and the popup's frame colour, so that
  // the two read as one joined shape.
  bc[7][ipFill] = toolbarColor_;
  bc[7][ipText] = bc[0][ipText];
  bc[7][ipFrame] = popupFrameColor_;

  mc[0][ipFill] = clNone;
  mc[0][ipText] = Contrast(clWindowText, popupColor_, 180);
  mc[0][ipFrame] = clNone;
  mc[1][ipFill] = clNone;
  mc[1][ipText] = Contrast(ppBlendColors(clGrayText, clWindow, 70), popupColor_, 80);
  mc[1][ipFrame] = clNone;
  // A hot menu item looks exactly like a hot button. This copy must stay after row 4 of the button
  // table has been filled.
  for (int p = 0; p < 3; ++p) mc[2][p] = bc[4][p];
  mc[3][ipFill] = popupColor_;
  mc[3][ipText] = ppBlendColors(clGrayText, clWindow, 70);
  mc[3][ipFrame] = clHighlight;

  gripColor_ = Contrast(ppBlendColors(clBtnShadow, clWindow, 75), toolbarColor_, 85);
  // The shadow is derived from the hot fill because DrawImage paints it beneath raised images,
  // which normally stand on that fill.
  imageShadowColor_ = ppBlendColors(0x000000, bc[4][ipFill], 25);
  toolbarSeparatorColor_ = Contrast(ppBlendColors(clBtnShadow, clWindow, 70), toolbarColor_, 50);
  menuSeparatorColor_ = toolbarSeparatorColor_;
  statusPaneColor_ = Contrast(ppBlendColors(clWindow, clBtnFace, 30), clBtnFace, 30);

  // Resolving comes last, after the blends and contrast steps have used the system colours. A new
  // single colour field has to be added to this list, or it keeps its unresolved value in normal
  // mode.
  TColor* singles[] = {&menuBarColor_,       &toolbarColor_,         &popupColor_,       &dockPanelColor_,
                       &popupFrameColor_,    &gripColor_,            &menuSeparatorColor_, &toolbarSeparatorColor_,
                       &imageShadowColor_,   &statusPaneColor_};
  for (TColor* c : singles) Nearest(*c);
  for (int k = 0; k < 3; ++k) {
    Nearest(toolbarWindowActive_[k]);
    Nearest(toolbarWindowInactive_[k]);
    Nearest(panelWindowActive_[k]);
    Nearest(panelWindowInactive_[k]);
  }
  for (auto& row : bc)
    for (TColor& c : row) Nearest(c);
  for (auto& row : mc)
    for (TColor& c : row) Nearest(c);
}

// ---- item states and colour parts ----------------------------------------------------------------

int TppVexaOfficeXPTheme::GetButtonState(const TppVexaItemState& item) {
  // The order of the tests is the precedence: disabled, popup open, pressed, checked, highlighted.
  // For example, an enabled item that is both checked and pressed gives 3, and the same item with
  // its popup open gives 7.
  if (!item.IsEnabled) return item.Highlight == hlDisabledSelected ? 5 : 1;
  if (item.PopupOpen) return 7;
  if (item.IsPressed) return 3;
  if (item.IsChecked) return item.Highlight != hlNone ? 6 : 2;
  return item.Highlight != hlNone ? 4 : 0;
}

// Pressed, checked and open play no part in a menu row. For an enabled item each highlight other
// than hlNone counts as hot, while a disabled item needs hlDisabledSelected to get row 3.
int TppVexaOfficeXPTheme::GetMenuState(const TppVexaItemState& item) {
  if (item.IsEnabled) return item.Highlight != hlNone ? 2 : 0;
  return item.Highlight == hlDisabledSelected ? 3 : 1;
}

// Items in a popup menu use the menu table unless they carry ifToolbarStyle, which sends them back
// to the button table.
bool TppVexaOfficeXPTheme::UsesMenuColors(const TppVexaItemState& item) {
  return Has(item.ViewFlags, vkPopup | vkPopupMenu) && (item.ItemFlags & ifToolbarStyle) == 0;
}

// Reads the button table even for items inside a menu, which makes it the right source for check
// boxes and image backgrounds. On an opaque toolbar a missing fill or frame is replaced, and a
// checked item gets clWindowFrame even where its row already has a frame colour.
TColor TppVexaOfficeXPTheme::ButtonPart(const TppVexaItemState& item, int part) {
  const int state = GetButtonState(item);
  TColor c = buttonColors_[state][part];
  if (IsOpaqueToolbar(item.ViewFlags)) {
    if (part == ipFill && c == clNone) c = toolbarColor_;
    if (part == ipFrame) {
      if (item.IsChecked)
        c = clWindowFrame;
      else if (c == clNone)
        c = clBtnShadow;
    }
  }
  return c;
}

// The lookup for text, frames and plain item fills. Menu items leave early with their own table,
// so the opaque substitutes below concern button colours only. Unlike ButtonPart it has no special
// frame for checked items: on an opaque toolbar a checked item keeps the frame of its row here.
TColor TppVexaOfficeXPTheme::ItemPart(const TppVexaItemState& item, int part) {
  if (UsesMenuColors(item)) return menuItemColors_[GetMenuState(item)][part];
  TColor c = buttonColors_[GetButtonState(item)][part];
  if (IsOpaqueToolbar(item.ViewFlags) && c == clNone) {
    if (part == ipFill) c = toolbarColor_;
    if (part == ipFrame) c = clBtnShadow;
  }
  return c;
}

// ---- simple operations -------------------------------------------------------------------------

TPoint TppVexaOfficeXPTheme::ImageOffset(TDC&, const TppVexaItemState& item, TCustomImageList*) {
  // The framework has no state-aware image list here, so every list moves.
  if (item.IsEnabled && item.Highlight != hlNone && !item.IsChecked && (!item.IsPressed || item.PopupOpen))
    return TPoint{-1, -1};
  // Disabled, unhighlighted and checked items keep their image in place, and so does an item that
  // is pressed without an open popup.
  return TPoint{0, 0};
}

// Replaces a missing fill by the view's colour, so the answer is what is seen behind the item's
// content.
TColor TppVexaOfficeXPTheme::ItemColor(const TppVexaItemState& item) {
  const TColor c = ItemPart(item, ipFill);
  return c == clNone ? ViewColor(item.ViewFlags) : c;
}

TColor TppVexaOfficeXPTheme::ItemTextColor(const TppVexaItemState& item) { return ItemPart(item, ipText); }

// Goes through ButtonPart because the image of a checked menu item stands on the check box, which
// DrawMenuItem fills from the same source. DrawImage uses the answer to judge whether the
// background is dark.
TColor TppVexaOfficeXPTheme::ItemImageBackground(const TppVexaItemState& item) {
  const TColor c = ButtonPart(item, ipFill);
  return c == clNone ? ViewColor(item.ViewFlags) : c;
}

// The margins are overwritten on each path, so an unknown id gives zeros and not the caller's
// earlier values.
void TppVexaOfficeXPTheme::MarginsById(Integer id, TppVexaInsets& margins) {
  switch (id) {
    case mbToolbarButton: margins = TppVexaInsets{2, 2, 2, 2}; break;
    case mbMenuItem: margins = TppVexaInsets{1, 1, 3, 3}; break;
    case mbStatusPane: margins = TppVexaInsets{1, 3, 1, 1}; break;
    default: margins = TppVexaInsets{}; break;
  }
}

Integer TppVexaOfficeXPTheme::PopupShadowKind() { return psStripsWithOpener; }

// Toolbars and dock panels are tested before popups. A floating one takes the system frame size
// less one pixel, so a system frame of 4 gives 3; a docked one has a fixed border of 2. A popup
// menu is narrower at the sides than other popups, 1 against 2.
void TppVexaOfficeXPTheme::ViewBorderSize(Cardinal viewFlags, TPoint& size) {
  if (Has(viewFlags, vkToolbar) || Has(viewFlags, vkDockPanel)) {
    if (Has(viewFlags, vkFloating)) {
      const bool resizable = Has(viewFlags, vkResizable);
      size.X = GetSystemMetrics(resizable ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME) - 1;
      size.Y = GetSystemMetrics(resizable ? SM_CYSIZEFRAME : SM_CYFIXEDFRAME) - 1;
    } else {
      size = TPoint{2, 2};
    }
  } else if (Has(viewFlags, vkPopup)) {
    size = Has(viewFlags, vkPopup | vkPopupMenu) ? TPoint{1, 2} : TPoint{2, 2};
  } else {
    size = TPoint{0, 0};
  }
}

// The first matching kind wins, in the order toolbar, popup, dock panel. A list popup is given the
// window colour rather than the menu colour, and a view of no known kind falls back to clBtnFace.
TColor TppVexaOfficeXPTheme::ViewColor(Cardinal viewFlags) {
  if (Has(viewFlags, vkToolbar)) return Has(viewFlags, vkToolbar | vkMenuBar) ? menuBarColor_ : toolbarColor_;
  if (Has(viewFlags, vkPopup)) return Has(viewFlags, vkPopup | vkListPopup) ? clWindow : popupColor_;
  if (Has(viewFlags, vkDockPanel)) return dockPanelColor_;
  return clBtnFace;
}

void TppVexaOfficeXPTheme::ViewMargins(Cardinal, TppVexaInsets& margins) { margins = TppVexaInsets{}; }

// Paints the overlap of the two areas only, so nothing happens when they do not meet. A
// transparent view leaves what is already there.
void TppVexaOfficeXPTheme::DrawBackground(TDC& canvas, const TRect&, const TRect& area1, const TRect& area2,
                                          TColor color, bool transparent, Cardinal) {
  if (transparent) return;
  TRect r;
  if (IntersectRect(r, area1, area2)) ppFillRectColor(canvas, r, color);
}

// The code counts on ppFrameRectColor returning the rectangle inset by the frame when its last
// argument is true, so the fill that follows does not cover the outline. The copy r takes these
// changes, while r0 keeps the full rectangle for placing the arrow.
void TppVexaOfficeXPTheme::DrawButton(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  if ((item.ItemFlags & ifDesigning) != 0 && !item.IsChecked) {
    Integer rgb = 0;
    ResolveColor(ppMixColorPair(clBtnShadow, clBtnFace, 100), rgb);
    // Moving the left edge before framing puts the drop-down part's left line on the last column
    // of the main part, so the two halves share one line.
    if (item.SplitPart == spSplitDropDown) --r.Left;
    ppFrameRectColor(canvas, r, rgb, false);
  } else {
    ppFrameRectColor(canvas, r, ButtonPart(item, ipFrame), true);
    // These shifts come after the frame is drawn, so the fill runs over one frame column. With the
    // popup open the main part loses its right line; the drop-down part loses its left line, which
    // leaves a single divider at most.
    if (item.SplitPart == spSplitMain && item.PopupOpen) ++r.Right;
    if (item.SplitPart == spSplitDropDown) --r.Left;
    ppFillRectColor(canvas, r, ButtonPart(item, ipFill));
  }
  // Uses r0 so that the arrow stays centred whichever edge was shifted above.
  if (item.SplitPart == spSplitDropDown) DrawDropDownArrow(canvas, r0, item);
}

// Sets the text colour only when the font colour is clNone, so a colour chosen beforehand by the
// caller wins. The brush is cleared to keep the text background unpainted and is left solid on
// return, whatever its style was before.
void TppVexaOfficeXPTheme::DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                       const std::string& caption, Cardinal format, bool rotated) {
  canvas.GetBrush()->SetStyle(bsClear);
  TFont* font = canvas.GetFont();
  if (font->GetColor() == clNone) font->SetColor(ItemPart(item, ipText));
  TRect t = r;
  if (rotated)
    ppDrawVerticalText(canvas, caption, t, format);
  else
    canvas.DrawText(caption, t, format);
  canvas.GetBrush()->SetStyle(bsSolid);
}

// Draws two parallel strokes one pixel apart, joined at the ends, to give a mark two pixels thick.
// With the centre at (10,10) the path runs (6,9), (8,11), (12,7), (12,8), (8,12), (6,10) and back
// to (6,9).
void TppVexaOfficeXPTheme::DrawCheckMark(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  const Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  const TPoint mark[7] = {{x - 4, y - 1}, {x - 2, y + 1}, {x + 2, y - 3}, {x + 2, y - 2},
                          {x - 2, y + 2}, {x - 4, y},     {x - 4, y - 1}};
  // The number passed is one less than the count of points, as in the polygon calls of this theme.
  ppPolylineColor(canvas, mark, 6, ButtonPart(item, ipText));
}

// The button is painted first and the glyph goes on top in a band five pixels across: along the
// right side for a vertical item, near the top for a horizontal one.
void TppVexaOfficeXPTheme::DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  DrawButton(canvas, r, item);
  const TColor c = ItemPart(item, ipText);
  if (item.Vertical)
    DrawGlyph(canvas, Rect(r.Right - 9, r.Top, r.Right - 4, r.Bottom), ppChevronVertGlyph, c);
  else
    DrawGlyph(canvas, Rect(r.Left, r.Top + 4, r.Right, r.Top + 9), ppChevronHorzGlyph, c);
}

// Works from the outside in: the item's frame and fill, then a white interior inset by the edit
// frame width, then the button at the right. A disabled edit box gets an inner outline instead of
// the white interior, unless the toolbar is opaque.
void TppVexaOfficeXPTheme::DrawEditFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                         const TppVexaEditBoxState& edit) {
  DrawFrame(canvas, r, item);
  TRect w = r;
  const Integer fw = IntegerMetric(imEditFrameWidth);
  InflateRect(w, -fw, -fw);
  const bool toolbar = Has(item.ViewFlags, vkToolbar);
  if (!item.IsEnabled && !IsOpaqueToolbar(item.ViewFlags)) {
    TRect f = w;
    ppFrameRectColor(canvas, f, buttonColors_[1][ipText], false);
  }
  // The interior stops two pixels inside the button's area. With w.Right at 100 and a button 13
  // wide it ends at 89, while the button itself starts at 87.
  if (edit.RightButtonWidth > 0) w.Right -= edit.RightButtonWidth - 2;
  if (item.IsEnabled) {
    const TColor frame = ItemPart(item, ipFrame);
    // Off a toolbar, an edit box whose row has no frame colour gets the inner frame in the toolbar
    // colour rather than white, and the ring below repeats that colour one pixel inside the outer
    // edge.
    ppFrameRectColor(canvas, w, (toolbar || frame != clNone) ? clWindow : toolbarColor_, true);
    ppFillRectColor(canvas, w, clWindow);
    if (!toolbar && frame == clNone) {
      TRect ring = r;
      InflateRect(ring, -1, -1);
      ppFrameRectColor(canvas, ring, toolbarColor_, false);
    }
  } else {
    InflateRect(w, -1, -1);
  }
  if (edit.RightButtonWidth > 0) {
    // Starts again from r because w has already been narrowed to make room for this button.
    TRect b = r;
    InflateRect(b, -fw, -fw);
    b.Left = b.Right - edit.RightButtonWidth;
    DrawEditButton(canvas, b, item, edit.Button);
  }
}

// Paints a drop-down button or a pair of spin halves. The button surface is drawn when pressed,
// hot or on an opaque toolbar; a resting button on an ordinary toolbar gets white lines; a
// disabled one shows its arrow alone.
void TppVexaOfficeXPTheme::DrawEditButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                          const TppVexaEditButtonInfo& button) {
  TRect b = r;
  // The button grows by one pixel at the top, right and bottom to overlap the surrounding frame,
  // while the left edge ends where it began. A rectangle from (87,3) to (100,20) becomes (87,2) to
  // (101,21).
  InflateRect(b, 1, 1);
  ++b.Left;
  const bool disabled = (button.ButtonState & ebsDisabled) != 0;
  const bool hot = (button.ButtonState & ebsHot) != 0;
  const bool toolbar = Has(item.ViewFlags, vkToolbar);
  const bool opaque = IsOpaqueToolbar(item.ViewFlags);
  if (button.ButtonKind == ebDropDown) {
    if (!disabled) {
      if ((button.ButtonState & ebsPressed) != 0 || hot || opaque) {
        DrawButton(canvas, b, item);
      } else if (toolbar) {
        // At rest the button goes back to the smaller rectangle, so the outer frame stays visible.
        // The extra white line closes the column just left of it, and the arrow below is then
        // centred in this rectangle too.
        b = r;
        TRect f = b;
        ppFrameRectColor(canvas, f, clWindow, false);
        ppLineColor(canvas, b.Left - 1, b.Top, b.Left - 1, b.Bottom, clWindow);
      }
    }
    DrawDropDownArrow(canvas, b, item);
  } else if (button.ButtonKind == ebSpin) {
    // A copy is needed because each half has its own pressed state, and DrawButton and ItemPart
    // derive the colours from IsPressed.
    TppVexaItemState s = item;
    for (int half = 0; half < 2; ++half) {
      TRect h = SpinHalf(b, half);
      const bool pressed = (button.ButtonState & (half == 0 ? ebsUpperPressed : ebsLowerPressed)) != 0;
      s.IsPressed = pressed;
      if (!disabled) {
        if (pressed || hot || opaque) {
          DrawButton(canvas, h, s);
        } else if (toolbar) {
          // Only the outer edges return to the unexpanded rectangle; the edge between the halves
          // stays where SpinHalf put it.
          h.Left = r.Left;
          h.Right = r.Right;
          if (half == 0)
            h.Top = r.Top;
          else
            h.Bottom = r.Bottom;
          TRect f = h;
          ppFrameRectColor(canvas, f, clWindow, false);
          ppLineColor(canvas, h.Left - 1, h.Top, h.Left - 1, h.Bottom, clWindow);
        }
      }
      DrawSpinArrow(canvas, h, half, ItemPart(s, ipText));
    }
  }
}

// Splits at the middle and lets the halves share a row when the height is odd. From 0 to 20 both
// meet at 10; from 0 to 21 the upper half ends at 11 and the lower starts at 10, so their frames
// overlap and leave no gap.
TRect TppVexaOfficeXPTheme::SpinHalf(const TRect& b, int half) {
  TRect h = b;
  if (half == 0)
    h.Bottom = (b.Top + b.Bottom + 1) / 2;
  else
    h.Top = (b.Top + b.Bottom) / 2;
  return h;
}

// The extra minus one for the upper half makes the two arrows mirror each other. In halves 0 to 10
// and 10 to 20, the upper arrow covers rows 3 to 5 and the lower one rows 14 to 16, which leaves
// three free rows at each outer edge.
void TppVexaOfficeXPTheme::DrawSpinArrow(TDC& canvas, const TRect& h, int half, TColor c) {
  const Integer x = (h.Left + h.Right) / 2;
  if (half == 0) {
    const Integer m = (h.Top + h.Bottom - 1) / 2;
    ppDrawArrow(canvas, {{x - 2, m + 1}, {x + 2, m + 1}, {x, m - 1}}, c);
  } else {
    const Integer m = (h.Top + h.Bottom) / 2;
    ppDrawArrow(canvas, {{x - 2, m - 1}, {x + 2, m - 1}, {x, m + 1}}, c);
  }
}

// The flat look adds nothing to a dock; the Office2003 class overrides this.
void TppVexaOfficeXPTheme::DrawDock(TDC&, const TRect&, const TRect&, Integer) {}

// The arrow points down, or to the left for a vertical item. Lifting y by one centres the three
// rows of the downward arrow: in a height of 20, y is 9 and the arrow covers rows 9 to 11.
void TppVexaOfficeXPTheme::DrawDropDownArrow(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  const Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2 - 1;
  const TColor c = ItemPart(item, ipText);
  if (item.Vertical)
    ppDrawArrow(canvas, {{x, y + 2}, {x, y - 2}, {x - 2, y}}, c);
  else
    ppDrawArrow(canvas, {{x - 2, y}, {x + 2, y}, {x, y + 2}}, c);
}

// The counterpart of DrawButton that asks ItemPart, so menu items are framed and filled from the
// menu table.
void TppVexaOfficeXPTheme::DrawFrame(TDC& canvas, const TRect& r0, const TppVexaItemState& item) {
  TRect r = r0;
  ppFrameRectColor(canvas, r, ItemPart(item, ipFrame), true);
  ppFillRectColor(canvas, r, ItemPart(item, ipFill));
}

// Picks one of four looks: a single-colour image when disabled, a raised image with a shadow when
// hot or when its popup is open, a tinted image at rest, and otherwise the image adjusted for
// contrast. Checked items never take the raised or tinted look.
void TppVexaOfficeXPTheme::DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                     TCustomImageList* imageList, Integer imageIndex) {
  if (!imageList) return;
  const bool dark = ppColorIsDark(ItemImageBackground(item), 64);
  const bool hot = item.Highlight != hlNone;
  if (!item.IsEnabled) {
    // Takes the disabled text colour straight from row 1, also for an item that is disabled and
    // highlighted.
    ppDrawImageThreshold(canvas, r, imageList, buttonColors_[1][ipText], imageIndex);
  } else if (!item.IsChecked && ((hot && !item.IsPressed) || (item.IsPressed && item.PopupOpen))) {
    // The shadow goes down first at one pixel right and down, then the image at one pixel left and
    // up. In the other order the shadow would cover part of the image.
    TRect s = r;
    OffsetRect(s, 1, 1);
    ppDrawImageSilhouette(canvas, s, imageList, imageShadowColor_, imageIndex);
    TRect t = r;
    OffsetRect(t, -1, -1);
    ppDrawImageContrast(canvas, t, imageList, dark, imageIndex);
  } else if (!item.IsChecked && !item.IsPressed && !hot && !dark && !ppWhiteButtonFace && !ppLowColor) {
    // Reached only on a light background in normal colour mode with a button face that is not
    // white; in the other cases a resting image takes the contrast branch.
    ppDrawImageTinted(canvas, r, imageList, 178, clWindow, imageIndex);
  } else {
    ppDrawImageContrast(canvas, r, imageList, dark, imageIndex);
  }
}

// The cell is an index into the shared glyph list. A button kind without a cell here gets its
// surface but no glyph, and the same holds while no list is available.
void TppVexaOfficeXPTheme::DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                         Integer buttonKind) {
  DrawButton(canvas, r, item);
  Integer cell = -1;
  if (buttonKind == mdiClose) cell = 0;
  if (buttonKind == mdiMinimize) cell = 2;
  if (buttonKind == mdiRestore) cell = 3;
  if (cell < 0 || !GlyphList()) return;
  TRect g = r;
  // Dropping the last row from the centring area can move the glyph up by a pixel.
  --g.Bottom;
  ppPaintGlyphBitsCentered(canvas, g, GlyphList(), ItemPart(item, ipText), cell);
}

// A tool-box popup has no image column, so its items are framed over the full rectangle. In other
// menus the column is painted first and the item comes over it, inset by one pixel at each side,
// so a highlight with its own fill covers the column.
void TppVexaOfficeXPTheme::DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  if (Has(item.ViewFlags, vkPopup | vkToolBoxPopup)) {
    DrawFrame(canvas, r, item);
    return;
  }
  ppFillRectColor(canvas, Rect(r.Left, r.Top, r.Left + item.GutterWidth + 2, r.Bottom), toolbarColor_);
  DrawFrame(canvas, Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom), item);
}

// Adds the parts of a menu item other than its text and image, on top of the background. With a
// check metric of 15 and a right edge at 200, the split line stands at x 184 and the submenu arrow
// runs from 189 to 192.
void TppVexaOfficeXPTheme::DrawMenuItem(TDC& canvas, const TRect& r, const TppVexaItemState& item) {
  DrawMenuItemBackground(canvas, r, item);
  const Integer check = GetSystemMetrics(SM_CXMENUCHECK);
  if ((item.ItemFlags & ifSplit) != 0) {
    // The divider follows the item: text colour when disabled, frame colour when hot so that it
    // blends with the outline, and separator colour at rest.
    const TColor c = !item.IsEnabled           ? ItemPart(item, ipText)
                     : item.Highlight == hlHot ? ItemPart(item, ipFrame)
                                               : menuSeparatorColor_;
    const Integer x = r.Right - check - 1;
    ppLineColor(canvas, x, r.Top + 1, x, r.Bottom - 1, c);
  }
  if ((item.ItemFlags & ifSubmenu) != 0) {
    const Integer x = r.Right - (2 * check) / 3 - 1, y = r.Bottom / 2;
    ppDrawArrow(canvas, {{x, y - 3}, {x, y + 3}, {x + 3, y}}, ItemPart(item, ipText));
  }
  // A disabled checked item gets no box. The colours come from ButtonPart because the menu table
  // has no checked state.
  if (item.IsChecked && item.IsEnabled) {
    TRect box = Rect(r.Left + 1, r.Top, r.Left + 1 + item.GutterWidth, r.Bottom);
    InflateRect(box, -1, -1);
    ppFrameRectColor(canvas, box, ButtonPart(item, ipFrame), true);
    ppFillRectColor(canvas, box, ButtonPart(item, ipFill));
  }
}

// A pushed button borrows the hot row, while the resting frame and fill come from hooks that a
// derived theme can replace.
void TppVexaOfficeXPTheme::DrawPageScrollButton(TDC& canvas, const TRect& r, Integer buttonKind, bool pushed) {
  TRect i = r;
  ppFrameRectColor(canvas, i, pushed ? buttonColors_[4][ipFrame] : PageScrollFrameColor(), true);
  ppFillRectColor(canvas, i, pushed ? buttonColors_[4][ipFill] : PageScrollFillColor());
  const Integer x = (i.Left + i.Right) / 2, y = (i.Top + i.Bottom) / 2;
  // The arrow scales with the shorter half-side. An interior of 16 by 12 gives e = 18, f = 4 and g
  // = 2, so an upward arrow has its base 2 rows below the middle, its tip 2 rows above it and a
  // half-width of 4.
  const Integer e = 3 * std::min(x - i.Left, y - i.Top), f = e / 4, g = e / 8;
  const TColor c = pushed ? buttonColors_[4][ipText] : buttonColors_[0][ipText];
  switch (buttonKind) {
    case psbUp: ppDrawArrow(canvas, {{x + f, y + g}, {x, y + g - f}, {x - f, y + g}}, c); break;
    case psbDown: {
      // Taking one off before halving makes this arrow the mirror image of the upward one. In rows
      // 0 to 11 with g = 2 and f = 4 it covers rows 3 to 7, while the upward arrow covers 4 to 8.
      const Integer y2 = (i.Top + i.Bottom - 1) / 2 - g;
      ppDrawArrow(canvas, {{x + f, y2}, {x, y2 + f}, {x - f, y2}}, c);
      break;
    }
    case psbLeft: ppDrawArrow(canvas, {{x + g, y + f}, {x + g - f, y}, {x + g, y - f}}, c); break;
    case psbRight: {
      // The same rounding as for the downward arrow, here for the columns.
      const Integer x2 = (i.Left + i.Right - 1) / 2 - g;
      ppDrawArrow(canvas, {{x2, y + f}, {x2 + f, y}, {x2, y - f}}, c);
      break;
    }
    default: break;
  }
}

// Draws a closed frame and then overdraws the part that touches the parent item, so that item and
// popup look joined. An empty parent rectangle leaves the frame closed.
void TppVexaOfficeXPTheme::DrawPopupBorder(TDC& canvas, const TRect& r, const TppVexaPopupState& popup) {
  TRect i = r;
  ppFrameRectColor(canvas, i, popupFrameColor_, true);
  ppFillRectColor(canvas, i, popupColor_);
  TRect p = popup.ParentRect;
  if (IsRectEmpty(p)) return;
  const TColor c = PopupOpeningColor();
  // i is already inset by the frame, so this matches a parent that overlaps the popup by exactly
  // one row. With the popup's top at 50 and the parent's bottom at 51, the opening is drawn on row
  // 50, the frame row itself.
  if (p.Bottom == i.Top || p.Top == i.Bottom) {
    // Keeps the opening within the interior when the parent is wider than the popup, so the
    // corners of the frame stay intact.
    if (p.Left <= i.Left) p.Left = i.Left - 1;
    if (p.Right >= i.Right) p.Right = i.Right + 1;
    const Integer y = p.Bottom == i.Top ? p.Bottom - 1 : p.Top;
    ppLineColor(canvas, p.Left + 1, y, p.Right - 1, y, c);
  }
  // The same test and clamping for a parent at the left or right side, with rows and columns
  // exchanged.
  if (p.Right == i.Left || p.Left == i.Right) {
    if (p.Top <= i.Top) p.Top = i.Top - 1;
    if (p.Bottom >= i.Bottom) p.Bottom = i.Bottom + 1;
    const Integer x = p.Right == i.Left ? p.Right - 1 : p.Left;
    ppLineColor(canvas, x, p.Top + 1, x, p.Bottom - 1, c);
  }
}

void TppVexaOfficeXPTheme::DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                                         bool horizontal, bool) {
  const bool menuLine = horizontal && (item.ItemFlags & ifToolbarStyle) == 0 &&
                        !Has(item.ViewFlags, vkPopup | vkToolBoxPopup);
  // The image column of a menu runs through blank separators too.
  if (menuLine) ppFillRectColor(canvas, Rect(r.Left, r.Top, item.GutterWidth + 2, r.Bottom), toolbarColor_);
  // A disabled separator is a blank gap. The test has to follow the column fill above, or the
  // image column would be broken at each gap.
  if (!item.IsEnabled) return;
  if (!horizontal) {
    const Integer x = (r.Left + r.Right) / 2;
    ppLineColor(canvas, x, r.Top, x, r.Bottom, toolbarSeparatorColor_);
    return;
  }
  // A menu line starts 9 pixels past the image column, while other horizontal separators span the
  // full width.
  const Integer y = (r.Top + r.Bottom) / 2;
  if (menuLine)
    ppLineColor(canvas, r.Left + item.GutterWidth + 9, y, r.Right, y, menuSeparatorColor_);
  else
    ppLineColor(canvas, r.Left, y, r.Right, y, toolbarSeparatorColor_);
}

// The state is a row of the button table. The cross is centred in the rectangle left after
// framing.
void TppVexaOfficeXPTheme::DrawCloseButton(TDC& canvas, const TRect& r, int state) {
  TRect b = r;
  ppFrameRectColor(canvas, b, buttonColors_[state][ipFrame], true);
  ppFillRectColor(canvas, b, buttonColors_[state][ipFill]);
  DrawGlyph(canvas, b, ppFlatCrossGlyph, buttonColors_[state][ipText]);
}

// Paints the border, then the grip and close button of a draggable toolbar. The canvas brush is an
// input: its colour is the toolbar's background, and a clear brush asks for an outline without a
// fill.
void TppVexaOfficeXPTheme::DrawToolbarBorder(TDC& canvas, const TRect& r0, const TppVexaToolbarState& tb) {
  TRect r = r0;
  if (tb.BorderStyle == 1) {
    const Integer l = ppLuminance(clBtnFace);
    const bool menuBar = Has(tb.ViewFlags, vkToolbar | vkMenuBar);
    // A button face of middle luminance, 50 to 254, gets the solid shape with cut corners; a very
    // dark or white face, or low-colour mode, gets a dithered outline. A menu bar takes the solid
    // shape in either case.
    if ((!ppLowColor && l >= 50 && l <= 254) || menuBar) {
      InflateRect(r, -1, -1);
      // The polygon's points are pixel positions, so the right and bottom edges move in by one to
      // land on the last column and row.
      --r.Right;
      --r.Bottom;
      const TPoint pts[8] = {{r.Left + 1, r.Top},     {r.Right - 1, r.Top},    {r.Right, r.Top + 1},
                             {r.Right, r.Bottom - 1}, {r.Right - 1, r.Bottom}, {r.Left + 1, r.Bottom},
                             {r.Left, r.Bottom - 1},  {r.Left, r.Top + 1}};
      const TColor c = canvas.GetBrush()->GetColor();
      if (canvas.GetBrush()->GetStyle() == bsClear)
        ppPolygonColor(canvas, pts, 7, clNone, c);
      else
        ppPolygonColor(canvas, pts, 7, c, c);
      // Steps past the outline just drawn. An original (0,0) to (100,26) is (2,2) to (98,24) at
      // this point and (3,3) to (97,23) after the common inset below.
      ++r.Left;
      ++r.Top;
    } else {
      // Has to be read before the dither brush is selected, since the interior is filled with the
      // caller's colour afterwards.
      const TColor inside = canvas.GetBrush()->GetColor();
      auto dither = ppCreateDitherBrush(toolbarColor_, buttonColors_[1][ipText]);
      // The four strips stop one pixel short at their ends, which leaves the corner pixels
      // unpainted.
      const TRect edges[4] = {Rect(r.Left + 1, r.Top, r.Right - 1, r.Top + 1),
                              Rect(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom),
                              Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1),
                              Rect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1)};
      canvas.SaveDC();
      canvas.SetBrush(dither.get());
      for (const TRect& e : edges) canvas.FillRect(e);
      canvas.RestoreDC();
      InflateRect(r, -1, -1);
      ppFillRectColor(canvas, r, inside);
    }
  } else {
    InflateRect(r, -1, -1);
  }
  InflateRect(r, -1, -1);
  // The close button belongs to the drag area, so a toolbar that cannot be dragged shows neither
  // grip nor button.
  if (!tb.AllowDrag) return;
  const Integer size = ppDragHandleSize(tb);
  const bool close = (tb.CloseButtonState & cbsPresent) != 0;
  if (tb.DragHandleStyle != dhNone) {
    // Three offsets without a close button, then three with one, indexed by the handle style,
    // which must stay within 0 to 2. Style 2, for instance, gives 1 without the button and 5 with
    // it.
    static const Integer offsets[6] = {2, 0, 1, 5, 0, 5};
    const Integer off = offsets[(close ? 3 : 0) + tb.DragHandleStyle];
    if (!tb.Vertical) {
      const Integer left = r.Left + off;
      // The grip starts below the close button, or ends to the left of it on a vertical toolbar.
      // It is built from dashes three pixels long on every second row or column.
      const Integer top = close ? r.Top + size - 2 : r.Top;
      for (Integer y = top + 3; y < r.Bottom - 3; y += 2) ppLineColor(canvas, left, y, left + 3, y, gripColor_);
    } else {
      const Integer top = r.Top + off;
      const Integer right = close ? r.Right - size + 2 : r.Right;
      for (Integer x = r.Left + 3; x < right - 3; x += 2) ppLineColor(canvas, x, top, x, top + 3, gripColor_);
    }
  }
  if (close) {
    // Pressed wins over hot when both bits are set.
    const int state = (tb.CloseButtonState & cbsPressed) ? 3 : (tb.CloseButtonState & cbsHot) ? 4 : 0;
    TRect b;
    if (!tb.Vertical) {
      const Integer side = size - 1;
      b = Rect(r.Left, r.Top, r.Left + side, r.Top + side);
    } else {
      const Integer side = size - 1;
      b = Rect(r.Right - side, r.Top, r.Right, r.Top + side);
    }
    DrawCloseButton(canvas, b, state);
  }
}

// RedrawPart limits the border and the caption to what has changed. The background colour of the
// window is taken from the canvas brush, so the caller has to select it beforehand.
void TppVexaOfficeXPTheme::DrawFloatingBorder(TDC& canvas, const TRect& r, const TppVexaFloatingInfo& info) {
  const bool panel = Has(info.ViewFlags, vkDockPanel);
  const TColor* row = panel ? (info.CaptionActive ? panelWindowActive_ : panelWindowInactive_)
                            : (info.CaptionActive ? toolbarWindowActive_ : toolbarWindowInactive_);
  const TColor windowColor = canvas.GetBrush()->GetColor();
  const TPoint bs = info.BorderSize;
  const TRect client = Rect(r.Left + bs.X, r.Top + bs.Y, r.Right - bs.X, r.Bottom - bs.Y);
  if (info.RedrawPart & rpBorder) {
    canvas.SaveDC();
    // With the client area excluded, the fill colours only the surrounding ring and does not flash
    // over the content.
    canvas.ExcludeClipRect(client);
    ppFillRectColor(canvas, r, row[wrBorder]);
    // A one-pixel ring around the client area in the window colour. A toolbar leaves out all four
    // corners; a panel leaves out the upper two and squares off the lower ones.
    const TRect o = Rect(client.Left - 1, client.Top - 1, client.Right + 1, client.Bottom + 1);
    ppLineColor(canvas, o.Left + 1, o.Top, o.Right - 1, o.Top, windowColor);
    ppLineColor(canvas, o.Left, o.Top + 1, o.Left, o.Bottom - (panel ? 0 : 1), windowColor);
    ppLineColor(canvas, o.Right - 1, o.Top + 1, o.Right - 1, o.Bottom - (panel ? 0 : 1), windowColor);
    ppLineColor(canvas, o.Left + (panel ? 0 : 1), o.Bottom - 1, o.Right - (panel ? 0 : 1), o.Bottom - 1,
                windowColor);
    canvas.RestoreDC();
  }
  if (!info.ShowCaption) return;
  // The border row is chosen by the dock-panel flag but the caption row by the toolbar flag. A
  // view with neither flag has the toolbar border and the panel caption.
  const bool toolbarRow = Has(info.ViewFlags, vkToolbar);
  const TColor* capRow = toolbarRow ? (info.CaptionActive ? toolbarWindowActive_ : toolbarWindowInactive_)
                                    : (info.CaptionActive ? panelWindowActive_ : panelWindowInactive_);
  const TColor capColor = capRow[wrCaption], capText = capRow[wrCaptionText];
  TRect cap;
  ppFloatingCaptionRect(info, true, false, cap);
  const bool hasClose = (info.CloseButtonState & cbsPresent) != 0;
  if (info.RedrawPart & rpCaption) {
    ppLineColor(canvas, cap.Left, cap.Bottom, cap.Right, cap.Bottom, windowColor);
    TRect c = cap;
    // Leaves the button's square to the code below when both are repainted, so the area is not
    // filled twice and the title ends before the button.
    if (hasClose && (info.RedrawPart & rpCloseButton)) c.Right -= GetSystemMetrics(SM_CYSMCAPTION) - 1;
    ppFillRectColor(canvas, c, capColor);
    InflateRect(c, -2, 0);
    canvas.SaveDC();
    canvas.SetFont(ppSmallCaptionFont());
    canvas.GetFont()->SetColor(capText);
    canvas.GetBrush()->SetStyle(bsClear);
    canvas.DrawText(info.Caption, c, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | CaptionPrefixFlag());
    canvas.RestoreDC();
  }
  // Not tied to RedrawPart: a present button is repainted whenever the caption is shown, which
  // also restores it after the caption fill has covered its square.
  if (hasClose) {
    const Integer side = cap.Bottom - cap.Top;
    TRect b = Rect(cap.Right - side, cap.Top, cap.Right, cap.Bottom);
    ppLineColor(canvas, b.Left - 1, b.Bottom, b.Right, b.Bottom, windowColor);
    ppFillRectColor(canvas, b, capColor);
    // An inactive window shows the disabled row, even while the button is hot or pressed.
    const int state = !info.CaptionActive                      ? 1
                      : (info.CloseButtonState & cbsPressed) ? 3
                      : (info.CloseButtonState & cbsHot)     ? 4
                                                             : 0;
    ppFrameRectColor(canvas, b, buttonColors_[state][ipFrame], true);
    ppFillRectColor(canvas, b, buttonColors_[state][ipFill]);
    // A row without a fill lets the caption show through, so the cross takes the caption's text
    // colour to stay readable there.
    const TColor g = buttonColors_[state][ipFill] == clNone ? capText : buttonColors_[state][ipText];
    if (GlyphList()) ppPaintGlyphBitsCentered(canvas, b, GlyphList(), g, 0);
  }
}

// Draws the outline, the caption band, the close button and then the title. A vertical panel has
// its band across the top and any other panel has it down the left side, so each step below has
// two forms.
void TppVexaOfficeXPTheme::DrawDockPanelFrame(TDC& canvas, const TRect& r0, const TppVexaDockPanelState& panel) {
  TRect r = r0;
  const TColor color = DockPanelRingColor(canvas, panel);
  // Paints the two corner pixels on the caption's side: top left in both cases, plus top right or
  // bottom left depending on where the band runs.
  auto corners = [&](const TRect& q, TColor c) {
    ppFillRectColor(canvas, Rect(q.Left, q.Top, q.Left + 1, q.Top + 1), c);
    if (panel.Vertical)
      ppFillRectColor(canvas, Rect(q.Right - 1, q.Top, q.Right, q.Top + 1), c);
    else
      ppFillRectColor(canvas, Rect(q.Left, q.Bottom - 1, q.Left + 1, q.Bottom), c);
  };
  const bool plain = DockPanelPlainLook();
  if (plain) {
    ppFrameRectColor(canvas, r, color, true);
    // On a very dark button face the dither is mixed with white, because the shadow colour would
    // hardly show.
    auto dither = ppCreateDitherBrush(color, ppLuminance(clBtnFace) >= 64 ? clBtnShadow : TColor(0xFFFFFF));
    canvas.SaveDC();
    canvas.SetBrush(dither.get());
    canvas.FrameRect(r);
    canvas.RestoreDC();
    corners(r, color);
    InflateRect(r, -1, -1);
    ppFrameRectColor(canvas, r, color, false);
  } else {
    ppFrameRectColor(canvas, r, DockPanelFrameColor(), true);
    ppFrameRectColor(canvas, r, color, false);
    corners(r, DockPanelFrameColor());
  }
  // The caption band, less the rule that ends it where there is one.
  const bool ruled = DockPanelCaptionRuled();
  // The rule takes its pixel from the band, so band and rule together keep the same thickness
  // whether the rule is drawn or not.
  const Integer thick = GetSystemMetrics(SM_CYSMCAPTION) - (ruled ? 1 : 0);
  // Measured from the full rectangle, since r may have been inset while the outline was drawn.
  TRect inner = Rect(r0.Left + panel.BorderSize.X, r0.Top + panel.BorderSize.Y, r0.Right - panel.BorderSize.X,
                     r0.Bottom - panel.BorderSize.Y);
  TRect band = panel.Vertical ? Rect(inner.Left, inner.Top, inner.Right, inner.Top + thick)
                              : Rect(inner.Left, inner.Top, inner.Left + thick, inner.Bottom);
  if (plain)
    ppFillRectColor(canvas, band, clBtnFace);
  else
    FillDockPanelCaption(canvas, band, panel);
  if (ruled) {
    if (panel.Vertical)
      ppLineColor(canvas, band.Left, band.Bottom, band.Right, band.Bottom, color);
    else
      ppLineColor(canvas, band.Right, band.Top, band.Right, band.Bottom, color);
  }
  if (panel.CloseButtonState & cbsPresent) {
    const int state = (panel.CloseButtonState & cbsPressed) ? 3 : (panel.CloseButtonState & cbsHot) ? 4 : 0;
    // A square of the small caption's height less one at the band's end.
    const Integer side = GetSystemMetrics(SM_CYSMCAPTION) - 1;
    TRect b;
    if (panel.Vertical) {
      b = Rect(band.Right - side, band.Top, band.Right, band.Top + side);
      // Shortens the band so that the title ends before the button.
      band.Right = b.Left;
    } else {
      b = Rect(band.Left, band.Bottom - side, band.Left + side, band.Bottom);
      band.Bottom = b.Top;
    }
    DrawCloseButton(canvas, b, state);
  }
  if (panel.Vertical)
    InflateRect(band, -4, 0);
  else
    InflateRect(band, 0, -4);
  // The caption is the panel control's text.
  TControl* control = panel.WindowHandle != NoWindow ? wm::ControlOfHandle(panel.WindowHandle) : nullptr;
  // Without a window handle, or with a handle that leads to no control, the title is empty and the
  // drawing ends here.
  const std::string title = control ? control->GetText() : std::string();
  if (title.empty()) return;
  const Cardinal flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | CaptionPrefixFlag();
  canvas.SaveDC();
  canvas.SetFont(ppSmallCaptionFont());
  canvas.GetFont()->SetColor(DockPanelCaptionTextColor());
  canvas.GetBrush()->SetStyle(bsClear);
  if (panel.Vertical)
    canvas.DrawText(title, band, flags);
  else
    ppDrawVerticalText(canvas, title, band, flags);
  canvas.RestoreDC();
}

TColor TppVexaOfficeXPTheme::DockPanelRingColor(TDC&, const TppVexaDockPanelState& panel) { return panel.Color; }

// The plain look is for low-colour mode and for button faces outside luminance 64 to 250, both
// limits included in the full look.
bool TppVexaOfficeXPTheme::DockPanelPlainLook() {
  const Integer l = ppLuminance(clBtnFace);
  return ppLowColor || l < 64 || l > 250;
}

void TppVexaOfficeXPTheme::FillDockPanelCaption(TDC& canvas, const TRect& band, const TppVexaDockPanelState&) {
  ppFillRectColor(canvas, band, clBtnFace);
}

TColor TppVexaOfficeXPTheme::DockPanelCaptionTextColor() { return ppSmallCaptionFont()->GetColor(); }

// Draws check boxes and radio buttons and ignores other kinds. Disabled outranks pushed, and
// pushed outranks hot, in the choice of frame, fill and mark.
void TppVexaOfficeXPTheme::DrawFrameControl(TDC& canvas, const TRect& r, Integer kind, Cardinal state, Integer) {
  if (kind != fcCheckBox && kind != fcRadioButton) return;
  const bool checked = (state & fcsChecked) != 0, mixed = (state & fcsMixed) != 0;
  const bool disabled = (state & fcsDisabled) != 0, hot = (state & fcsHot) != 0, pushed = (state & fcsPushed) != 0;
  const auto& bc = buttonColors_;
  const TColor frame = disabled ? clBtnShadow
                       : pushed ? bc[3][ipFrame]
                       : hot    ? bc[4][ipFrame]
                                : FrameControlIdleFrameColor();
  const TColor fill = disabled ? clNone : pushed ? bc[3][ipFill] : hot ? bc[4][ipFill] : clNone;
  // Dithering marks a mixed control at rest, and a disabled one where the hook asks for it. It
  // replaces the fill, so a pushed or hot control keeps its solid colour.
  const bool dithered = disabled ? FrameControlDisabledDithered() : !pushed && !hot && mixed;
  const TColor mark = disabled ? bc[1][ipText]
                      : pushed ? bc[3][ipText]
                      : mixed  ? clBtnShadow
                      : hot    ? bc[4][ipText]
                               : bc[0][ipText];
  TRect box = r;
  InflateRect(box, -1, -1);
  if (kind == fcCheckBox) {
    TRect f = box;
    ppFrameRectColor(canvas, f, frame, true);
    if (dithered)
      ppFillDithered(canvas, f, clWindow, clBtnFace);
    else
      ppFillRectColor(canvas, f, fill);
    // A mixed box shows the mark as well. With the centre at (8,8) the filled shape runs (5,9),
    // (7,11), (11,7), (11,5), (7,9), (5,7) and back to the start.
    if (checked || mixed) {
      const Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
      const TPoint pts[7] = {{x - 3, y + 1}, {x - 1, y + 3}, {x + 3, y - 1}, {x + 3, y - 3},
                             {x - 1, y + 1}, {x - 3, y - 1}, {x - 3, y + 1}};
      ppPolygonColor(canvas, pts, 6, mark, mark);
    }
    return;
  }
  auto pen = ppCreatePenEx(frame);
  std::unique_ptr<TBrush> brush = dithered ? ppCreateDitherBrush(clWindow, clBtnFace) : ppCreateBrushEx(fill);
  canvas.SetPen(pen.get());
  canvas.SetBrush(brush.get());
  canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
  // The dot depends on checked alone, so a radio button that is only mixed shows the dither
  // without a dot.
  if (checked) {
    InflateRect(box, -3, -3);
    auto dotPen = ppCreatePenEx(mark);
    auto dotBrush = ppCreateBrushEx(mark);
    canvas.SetPen(dotPen.get());
    canvas.SetBrush(dotBrush.get());
    canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
  }
}

void TppVexaOfficeXPTheme::DrawStatusBar(TDC& canvas, const TRect& r0, Integer part) {
  TRect r = r0;
  switch (part) {
    case sbBackground: ppFillRectColor(canvas, r, clBtnFace); return;
    case sbPane:
    case sbLastPane:
      // Leaves a gap of two pixels before the next pane; the last pane runs to the edge.
      if (part == sbPane) r.Right -= 2;
      ppFrameRectColor(canvas, r, statusPaneColor_, false);
      return;
    case sbGrip: {
      // The shorter side decides how many lines make up one ridge, so that the three ridges fit.
      // At 15 or more there are 4 lines each, 12 in all; from 9 to 14 there are 3 each, 9 in all;
      // below that 2 each, 6 in all.
      const Integer s = std::min(r.Right - r.Left, r.Bottom - r.Top);
      std::vector<TColor> group;
      if (s >= 15)
        group = {clBtnFace, clBtnShadow, clBtnShadow, clBtnHighlight};
      else if (s >= 12)
        group = {clBtnShadow, clBtnShadow, clBtnHighlight};
      else if (s >= 9)
        group = {clBtnFace, clBtnShadow, clBtnHighlight};
      else
        group = {clBtnShadow, clBtnHighlight};
      // Counts on across the ridges, and each diagonal lies one pixel further from the bottom
      // right corner than the one before.
      Integer k = 0;
      for (int g = 0; g < 3; ++g)
        for (TColor c : group) {
          ppLineColor(canvas, r.Right - k - 1, r.Bottom - 1, r.Right, r.Bottom - k - 2, c);
          ++k;
        }
      return;
    }
    default: return;
  }
}

// An index without a case gives -1. DrawEditFrame uses the answer for imEditFrameWidth as a size
// without testing it, so that index needs a case here.
Integer TppVexaOfficeXPTheme::IntegerMetric(Integer index) {
  switch (index) {
    case 10: return 12;
    case 20: return 8;
    case 21: return 3;
    case 32: return 5;
    case 33: case 34: case 35: return 3;
    case 36: case 37: return 2;
    case 50: return 6;
    case 60: return 1;
    case 61: case 62: return 2;
    case 65: return 14;
    case 66: return 1;
    default: return -1;
  }
}

bool TppVexaOfficeXPTheme::BooleanMetric(Integer index) { return index == 1 || index == 3 || index == 7; }

// The name is checked first, so a repeated call does nothing and a theme already registered under
// this name is kept.
void ppRegisterOfficeXPTheme() {
  if (!ppIsThemeRegistered("OfficeXP")) ppRegisterTheme("OfficeXP", ppVexaThemeClassOf<TppVexaOfficeXPTheme>());
}
