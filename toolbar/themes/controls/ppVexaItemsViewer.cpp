// The themed item viewer: measuring and painting an item only through the
// current theme. Painting fills one item state record and calls the theme's
// drawing operations in a fixed order; the canvas's origin is the item's
// top-left corner. The current theme is asked for at each call: a hook run
// in between (font, caption) may switch it, which frees the old instance.
#include <algorithm>

#include "platform/window/SysColors.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"

FOLIAN_IMPLEMENT_CLASS(TppVexaItemViewer, TppTBItemViewer, nullptr)

namespace {

bool HasOption(TppTBCustomItem* item, TppTBItemOption option) {
  return item->EffectiveOptions().Contains(option);
}

bool HasStyle(TppTBCustomItem* item, TppTBItemBehaviourBit bit) {
  return item->ItemStyle().Contains(bit);
}

// The item's own layout (vexalAuto for an item that has none).
TppVexaItemLayout ItemLayout(TppTBCustomItem* item) {
  auto* vexa = dynamic_cast<TppVexaCustomItem*>(item);
  return vexa ? vexa->GetLayout() : vexalAuto;
}

bool IsKind(Cardinal flags, Cardinal kind) { return (flags & kind) == kind; }

// A menu text rectangle loses its last row when the line is exactly one
// text row plus the bottom margin high, and starts below the leading.
void FitMenuText(TDC& Canvas, Integer bottomMargin, TRect& t) {
  TTextMetric tm;
  Canvas.GetTextMetrics(tm);
  if (t.Height() - (tm.tmHeight + tm.tmExternalLeading) == bottomMargin) t.Bottom -= 1;
  t.Top += tm.tmExternalLeading;
}

// A w x h rectangle at (left, top).
TRect SizedRect(Integer left, Integer top, Integer w, Integer h) {
  return TRect{left, top, left + w, top + h};
}

}  // namespace

TppVexaItemViewer::TppVexaItemViewer(TppTBView* AView, TppTBCustomItem* AItem,
                                     Integer AGroupLevel)
    : TppTBItemViewer(AView, AItem, AGroupLevel) {
  WideImage = true;
}

// ---- queries ----------------------------------------------------------------------------------

Integer TppVexaItemViewer::AccRole() {
  auto* vexa = dynamic_cast<TppVexaCustomItem*>(item_);
  if (vexa && vexa->GetToolBoxPopup() && HasStyle(item_, ibOpensSubmenu))
    return ppVexaRoleButtonDropDownGrid;
  return TppTBItemViewer::AccRole();
}

bool TppVexaItemViewer::UsesToolbarSize() {
  return TppTBItemViewer::UsesToolbarSize() ||
         IsKind(ppGetViewFlags(view_), vkPopup | vkToolBoxPopup);
}

bool TppVexaItemViewer::UsesToolbarStyle() {
  return TppTBItemViewer::UsesToolbarStyle() ||
         IsKind(ppGetViewFlags(view_), vkPopup | vkToolBoxPopup);
}

bool TppVexaItemViewer::PointOnMainPart(Integer X, Integer) {
  if (!HasStyle(item_, ibSplitButton)) return !HasStyle(item_, ibOpensSubmenu);
  const Integer arrow = UsesToolbarStyle() ? ppActiveTheme()->IntegerMetric(imSplitDropDownWidth)
                                           : GetSystemMetrics(SM_CXMENUCHECK);
  return X < boundsRect_.Width() - arrow;
}

void TppVexaItemViewer::MouseUp(Integer X, Integer Y, bool MouseWasDownOnMenu) {
  TppTBItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
  if (item_->GetEnabled() && (!HasStyle(item_, ibOpensSubmenu) || PointOnMainPart(X, Y)) &&
      view_->MouseOverSelected())
    Execute(true);
}

void TppVexaItemViewer::CustomPaintCaption(TDC&, const TRect&, TRect&, bool, bool&) {}

Integer TppVexaItemViewer::GetItemKind() { return UsesToolbarStyle() ? 1 : 2; }

bool TppVexaItemViewer::ShowsGlyph() {
  if (item_->GetImageIndex() < 0) return false;
  const TppTBItemDisplayMode mode = item_->GetDisplayMode();
  return mode == nbdmDefault || mode == nbdmImageAndText ||
         (mode == nbdmTextOnlyInMenus && UsesToolbarStyle());
}

TSize TppVexaItemViewer::GlyphSize() {
  TCustomImageList* list = GetImageList();
  if (!list) return TSize{0, 0};
  return TSize{list->GetWidth(), list->GetHeight()};
}

Cardinal TppVexaItemViewer::GetTextFormat() {
  if (!ppAccelUnderlinesShown() && view_->GetStyle().Contains(vmHiddenAccels) &&
      !view_->GetState().Contains(vfAccelsVisible))
    return DT_HIDEPREFIX;
  return 0;
}

void TppVexaItemViewer::AdjustItemFont(TFont* Font, Integer StateFlags) {
  if (HasOption(item_, tboDefault)) {
    TFontStyles style = Font->GetStyle();
    style.Include(fsBold);
    Font->SetStyle(style);
  }
  if (auto* vexa = dynamic_cast<TppVexaCustomItem*>(item_)) {
    vexa->GetFontSettings()->ModifyFont(Font);
    if (vexa->GetOnAdjustFont()) vexa->GetOnAdjustFont()(item_, this, Font, StateFlags);
  } else if (auto* edit = dynamic_cast<TppVexaEditItem*>(item_)) {
    // An edit item shown with this viewer (in a vertical view).
    edit->GetFontSettings()->ModifyFont(Font);
  }
}

TSize TppVexaItemViewer::MeasureCaption(TDC& Canvas, const std::string& Text, Integer StateFlags,
                                        bool Rotated, Cardinal Format) {
  if (Text.empty()) return TSize{0, 0};
  Canvas.GetFont()->Assign(view_->GetFont());
  AdjustItemFont(Canvas.GetFont(), StateFlags);
  if (Rotated) {
    TppSelectVerticalFont vertical(Canvas);
    TTextMetric tm;
    Canvas.GetTextMetrics(tm);
    return TSize{tm.tmHeight, ppMeasureTextWidth(Canvas, Text, true)};
  }
  TRect r{0, 0, 1, 0};
  Canvas.DrawText(Text, r, Format | DT_CALCRECT);
  return TSize{r.Right, r.Bottom};
}

TppVexaItemLayout TppVexaItemViewer::ResolvedLayout() {
  const TppVexaItemLayout l = ItemLayout(item_);
  if (l != vexalAuto) return l;
  return HasOption(item_, tboImageAboveCaption) || view_->GetOrientation() == vaVertical
             ? vexalGlyphTop
             : vexalGlyphLeft;
}

bool TppVexaItemViewer::RotatedText() {
  return view_->GetOrientation() == vaVertical && UsesToolbarStyle() &&
         ItemLayout(item_) == vexalAuto && !HasOption(item_, tboImageAboveCaption);
}

// ---- size -------------------------------------------------------------------------------------

void TppVexaItemViewer::CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) {
  const bool toolbarStyle = UsesToolbarStyle();
  TSize glyph = GlyphSize();
  if (glyph.cx <= 0 || glyph.cy <= 0) glyph = TSize{0, 0};
  const Integer gw = glyph.cx;
  Integer gh = glyph.cy;
  const TppVexaItemLayout layout = ResolvedLayout();
  const bool rotated = RotatedText();
  const bool vertical = view_->GetOrientation() == vaVertical;

  TSize text{0, 0};
  const bool showsCaption = ShowsCaption();
  if (showsCaption) {
    const Cardinal format = rotated || !toolbarStyle ? DT_SINGLELINE : 0;
    text = MeasureCaption(Canvas, CaptionUpToTab(), 0, rotated, format);
  }

  if (toolbarStyle) {
    AWidth = 6;
    AHeight = 6;
    if (showsCaption) {
      AWidth += text.cx;
      AHeight += text.cy;
      if (rotated)
        AHeight += 4;
      else
        AWidth += 4;
    }
    if (ShowsGlyph() && gw > 0 && gh > 0) {
      if (layout == vexalGlyphLeft) {
        AWidth += gw + (WideImage ? 1 : 0);
        AHeight = std::max(AHeight, gh + 6);
      } else {
        AHeight += gh;
        AWidth = std::max(AWidth, gw + 7);
      }
    }
    if (HasStyle(item_, ibOpensSubmenu)) {
      if (HasStyle(item_, ibSplitButton)) {
        AWidth += ppActiveTheme()->IntegerMetric(imSplitDropDownWidth);
      } else if (HasOption(item_, tboDropdownArrow)) {
        const Integer arrow = ppActiveTheme()->IntegerMetric(imDropDownArrowWidth);
        if (layout == vexalGlyphTop && gw != 0 && !rotated) {
          // The arrow sits beside the image.
          if (vertical)
            AHeight = std::max(AHeight, arrow + gh + 9);
          else
            AWidth = std::max(AWidth, arrow + gw + 9);
        } else if (vertical) {
          AHeight += arrow;
        } else {
          AWidth += arrow;
        }
      }
    }
  } else {
    TTextMetric tm;
    Canvas.GetTextMetrics(tm);
    text.cy += tm.tmExternalLeading;
    AWidth = text.cx;
    AHeight = text.cy;
    if (gh == 0) gh = 16;
    AHeight = std::max(AHeight, gh);
    TppVexaInsets m;
    ppActiveTheme()->MarginsById(mbMenuItem, m);
    AWidth += m.LeftWidth + m.RightWidth;
    AHeight += m.TopHeight + m.BottomHeight;
    AWidth += ppActiveTheme()->IntegerMetric(imEditImageSpace) + ppMenuGutterWidth(this) +
              ppActiveTheme()->IntegerMetric(imEditCaptionSpaceBefore) +
              ppActiveTheme()->IntegerMetric(imEditCaptionSpaceAfter);
    const std::string shortcut = item_->FormatShortCut();
    if (!shortcut.empty()) AWidth += ppMeasureTextWidth(Canvas, shortcut, true) + AHeight - 6;
    AWidth += AHeight;  // the submenu arrow column
  }

  if (auto* vexa = dynamic_cast<TppVexaCustomItem*>(item_)) {
    AWidth = std::max(AWidth, vexa->GetMinWidth());
    AHeight = std::max(AHeight, vexa->GetMinHeight());
  }
}

// ---- painting ---------------------------------------------------------------------------------

void TppVexaItemViewer::PaintItemGlyph(TDC& Canvas, const TRect& ImageRect,
                                       TppVexaItemState& State) {
  TCustomImageList* list = GetImageList();
  const Integer index = item_->GetImageIndex();
  if (!list || index < 0 || index >= list->GetCount()) return;
  ppActiveTheme()->DrawImage(Canvas, ImageRect, State, list, index);
  auto* vexa = dynamic_cast<TppVexaCustomItem*>(item_);
  if (vexa && vexa->GetOnDrawImage()) {
    const TPoint offset = ppActiveTheme()->ImageOffset(Canvas, State, list);
    vexa->GetOnDrawImage()(item_, this, &Canvas, ImageRect, offset, ppItemStateFlags(State));
  }
}

// What the steps of the themed Paint share.
struct TppVexaItemViewer::ThemedPaint {
  TRect Client;
  bool IsPushed = false;
  // A pushed split button whose view does not hold the mouse has its
  // drop-down part pressed, not the main part.
  bool comboPushed = false;
  bool toolbarStyle = false, split = false, opensSubmenu = false, vertical = false;
  Integer gw = 0, gh = 0;
  bool hasImage = false;
  TppVexaItemState s;
  TppVexaItemLayout layout = vexalAuto;
  bool hasArrow = false, imageArea = false;
  Integer stateFlags = 0;
  TColor textColor = 0;
  Cardinal format = 0;
  bool rotated = false, showsCaption = false;
  std::string caption;
  Integer cx = 0, cy = 0;  // the caption's size
  // A toolbar button's drop-down arrow beside an image above the caption.
  bool arrowBeside = false;
  // What is left for caption and image once the frame is drawn.
  TRect r;
  TppVexaInsets menuMargins;
};

void TppVexaItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected,
                              bool IsPushed, bool) {
  ThemedPaint P;
  P.Client = ClientAreaRect;
  P.toolbarStyle = UsesToolbarStyle();
  P.split = HasStyle(item_, ibSplitButton);
  P.opensSubmenu = HasStyle(item_, ibOpensSubmenu);
  P.vertical = view_->GetOrientation() == vaVertical;
  P.comboPushed = P.split && IsPushed && !view_->IsCapturing();
  P.IsPushed = IsPushed && !P.comboPushed;

  MeasureThemedGlyph(P);
  FillItemState(P, IsSelected);
  P.layout = ResolvedLayout();
  P.hasArrow = P.opensSubmenu && (P.split || HasOption(item_, tboDropdownArrow));
  P.imageArea = P.hasImage || (!P.toolbarStyle && item_->GetChecked());
  SetUpThemedText(Canvas, P);

  P.r = ClientAreaRect;
  if (P.toolbarStyle)
    PaintThemedButton(Canvas, P);
  else
    PaintThemedMenuLine(Canvas, P);
  if (P.showsCaption) PaintThemedCaption(Canvas, P);
  if (!P.toolbarStyle) PaintThemedShortcut(Canvas, P);
  if (P.imageArea) PaintThemedImage(Canvas, P);
}

// The image's size, 0 x 0 when none shows.
void TppVexaItemViewer::MeasureThemedGlyph(ThemedPaint& P) {
  if (ShowsGlyph()) {
    const TSize g = GlyphSize();
    P.gw = g.cx;
    P.gh = g.cy;
    if (P.gw < 1 || P.gh < 1) P.gw = P.gh = 0;
  }
  P.hasImage = P.gw > 0;
}

// The item state record the theme draws from.
void TppVexaItemViewer::FillItemState(ThemedPaint& P, bool IsSelected) {
  TppVexaItemState& s = P.s;
  s.ViewFlags = ppGetViewFlags(view_);
  if (item_->ComponentState().Contains(csDesigning)) s.ItemFlags |= ifDesigning;
  if (P.toolbarStyle) s.ItemFlags |= ifToolbarStyle;
  if (P.split) s.ItemFlags |= ifSplit;
  if (P.opensSubmenu) s.ItemFlags |= ifSubmenu;
  if (ppThreadHasActiveWindow()) s.ItemFlags |= ifAppActive;
  s.IsEnabled = IsEnabledForPaint();
  s.IsPressed = P.IsPushed;
  s.IsChecked = item_->GetChecked();
  s.HasImage = P.hasImage;
  s.GlyphWidth = P.gw;
  s.GlyphHeight = P.gh;
  if (IsSelected) {
    if (s.IsEnabled)
      s.Highlight = hlHot;
    else if (!view_->MouseOverSelected())
      s.Highlight = hlDisabledSelected;
  }
  s.PopupOpen = P.toolbarStyle &&
                ((view_->GetState().Contains(vfInLoop) && view_->OpenViewer()) || P.opensSubmenu) &&
                ((P.split && P.comboPushed) || (!P.split && P.IsPushed));
  s.Vertical = P.vertical && !P.split;
  s.GutterWidth = ppMenuGutterWidth(this);
}

// The canvas takes the item's font in the theme's text colour; the caption
// is measured (turned in a vertical toolbar unless a layout says otherwise).
void TppVexaItemViewer::SetUpThemedText(TDC& Canvas, ThemedPaint& P) {
  P.stateFlags = ppItemStateFlags(P.s);
  Canvas.GetFont()->Assign(view_->GetFont());
  Canvas.GetFont()->SetColor(ppActiveTheme()->ItemTextColor(P.s));
  AdjustItemFont(Canvas.GetFont(), P.stateFlags);
  P.textColor = Canvas.GetFont()->GetColor();

  P.format = GetTextFormat();
  P.rotated = P.vertical && P.toolbarStyle;
  P.showsCaption = ShowsCaption();
  TSize text{0, 0};
  if (P.showsCaption) {
    P.caption = CaptionUpToTab();
    if (ItemLayout(item_) != vexalAuto || HasOption(item_, tboImageAboveCaption)) P.rotated = false;
    if (P.rotated || !P.toolbarStyle) P.format |= DT_SINGLELINE;
    text = MeasureCaption(Canvas, P.caption, P.stateFlags, P.rotated, P.format);
  } else {
    P.rotated = false;
  }
  P.cx = text.cx;
  P.cy = text.cy;

  const TppVexaItemLayout ownLayout = ItemLayout(item_);
  P.arrowBeside = P.hasArrow && !P.split && P.toolbarStyle &&
                  (ownLayout == vexalGlyphTop ||
                   (ownLayout == vexalAuto && HasOption(item_, tboImageAboveCaption))) &&
                  P.gw > 0 && !P.rotated && P.cx > 0;
}

// A toolbar button through the theme: the button, its drop-down arrow or
// the split button's drop-down part; the rest of the face shrinks by the
// arrow and the frame.
void TppVexaItemViewer::PaintThemedButton(TDC& Canvas, ThemedPaint& P) {
  TppVexaItemState& s = P.s;
  TRect& r = P.r;
  TppVexaInsets buttonMargins;
  ppActiveTheme()->MarginsById(mbToolbarButton, buttonMargins);  // read; the layout does not use it
  TRect dr{0, 0, 0, 0};
  Integer arrowWidth = 0;
  if (P.hasArrow) dr = ThemedDropDownRect(P, arrowWidth);
  if (!P.split) {
    ppActiveTheme()->DrawButton(Canvas, r, s);
    if (P.hasArrow) {
      ppActiveTheme()->DrawDropDownArrow(Canvas, dr, s);
      if (!P.arrowBeside) {
        if (P.vertical)
          r.Bottom -= arrowWidth;
        else
          r.Right -= arrowWidth;
      }
    }
  } else {
    ppActiveTheme()->DrawButton(Canvas, r, s);
    // The drop-down part: the theme draws its arrow too.
    s.IsPressed = P.comboPushed;
    s.IsChecked = false;
    s.SplitPart = spSplitDropDown;
    ppActiveTheme()->DrawButton(Canvas, dr, s);
    s.SplitPart = spSplitMain;
    s.IsPressed = P.IsPushed;
    s.IsChecked = item_->GetChecked();
  }
  InflateRect(r, -2, -2);
}

// Where a toolbar button's arrow goes: a split button's drop-down part
// (cut off the face), beside an image above the caption, or at the far
// edge. arrowWidth answers the plain arrow's width.
TRect TppVexaItemViewer::ThemedDropDownRect(ThemedPaint& P, Integer& arrowWidth) {
  TRect& r = P.r;
  TRect dr{0, 0, 0, 0};
  P.s.SplitPart = spDropDownButton;
  if (P.split) {
    P.s.SplitPart = spSplitMain;
    dr = r;
    r.Right -= ppActiveTheme()->IntegerMetric(imSplitDropDownWidth);
    dr.Left = r.Right;
    return dr;
  }
  arrowWidth = ppActiveTheme()->IntegerMetric(imDropDownArrowWidth);
  if (P.arrowBeside) {
    dr.Right = (arrowWidth + P.gw + 2 + r.Left + r.Right + 2) / 2;
    dr.Left = dr.Right - arrowWidth;
    dr.Top = (r.Top + r.Bottom - P.gh - 2 - P.cy) / 2;
    dr.Bottom = dr.Top + P.gh;
  } else {
    const Integer margin = ppActiveTheme()->IntegerMetric(imDropDownArrowMargin);
    if (P.vertical)
      dr = TRect{0, r.Bottom - arrowWidth - margin, r.Right, r.Bottom - margin};
    else
      dr = TRect{r.Right - arrowWidth - margin, 0, r.Right - margin, r.Bottom};
  }
  return dr;
}

// A menu line through the theme; the rest lies inside its margins.
void TppVexaItemViewer::PaintThemedMenuLine(TDC& Canvas, ThemedPaint& P) {
  TRect& r = P.r;
  ppActiveTheme()->MarginsById(mbMenuItem, P.menuMargins);
  ppActiveTheme()->DrawMenuItem(Canvas, r, P.s);
  r.Left += P.menuMargins.LeftWidth;
  r.Right -= P.menuMargins.RightWidth;
  r.Top += P.menuMargins.TopHeight;
  r.Bottom -= P.menuMargins.BottomHeight;
}

// A text in the item's colour, unless CustomPaintCaption paints it.
void TppVexaItemViewer::DrawThemedText(TDC& Canvas, const ThemedPaint& P, TRect t, const std::string& value,
                                       Cardinal textFormat, bool turned) {
  Canvas.GetFont()->SetColor(P.textColor);
  bool paintDefault = true;
  CustomPaintCaption(Canvas, P.Client, t, turned, paintDefault);
  if (paintDefault) ppActiveTheme()->DrawCaption(Canvas, t, P.s, value, textFormat, turned);
}

// The caption: on a button centred beside or below the image, on a menu
// line after the image column and gutter.
void TppVexaItemViewer::PaintThemedCaption(TDC& Canvas, ThemedPaint& P) {
  const TRect& r = P.r;
  const Integer cx = P.cx, cy = P.cy;
  TRect t = r;
  if (P.toolbarStyle) {
    P.format |= DT_CENTER | DT_VCENTER;
    if (P.hasImage) {
      if (P.layout == vexalGlyphLeft) {
        t.Left += P.gw + 3;
        t = SizedRect((t.Left + r.Right - cx) / 2, (r.Top + r.Bottom - cy) / 2, cx, cy);
        P.format &= ~DT_CENTER;
      } else {
        t.Top = r.Top + P.gh + 1 + (P.rotated ? 3 : 0);
        t = SizedRect((r.Left + r.Right - cx) / 2, (t.Top + r.Bottom - cy) / 2, cx, cy);
        P.format &= ~DT_VCENTER;
      }
    } else {
      t = SizedRect((r.Left + r.Right - cx) / 2, (r.Top + r.Bottom - cy) / 2, cx, cy);
    }
  } else {
    P.format |= DT_VCENTER;
    const TSize menuText = MeasureCaption(Canvas, P.caption, P.stateFlags, false, P.format);
    t.Left += ppActiveTheme()->IntegerMetric(imEditImageSpace) + P.s.GutterWidth +
              ppActiveTheme()->IntegerMetric(imEditCaptionSpaceBefore);
    FitMenuText(Canvas, P.menuMargins.BottomHeight, t);
    t.Right = t.Left + menuText.cx;
  }
  DrawThemedText(Canvas, P, t, P.caption, P.format, P.rotated);
}

// The shortcut of a menu line; it ends one row height before the right
// edge, which keeps the submenu arrow column free.
void TppVexaItemViewer::PaintThemedShortcut(TDC& Canvas, const ThemedPaint& P) {
  const std::string shortcut = item_->FormatShortCut();
  if (shortcut.empty()) return;
  TRect t = P.r;
  t.Left = t.Right - t.Height() - ppMeasureTextWidth(Canvas, shortcut, true);
  FitMenuText(Canvas, P.menuMargins.BottomHeight, t);
  DrawThemedText(Canvas, P, t, shortcut, P.format, false);
}

// The image, or the check mark of a checked menu line without one.
void TppVexaItemViewer::PaintThemedImage(TDC& Canvas, ThemedPaint& P) {
  TRect i = P.r;
  if (P.toolbarStyle) {
    if (P.arrowBeside) OffsetRect(i, (1 - ppActiveTheme()->IntegerMetric(imDropDownArrowWidth)) / 2, 0);
    if (P.layout == vexalGlyphLeft) {
      i.Right = i.Left + P.gw + 2;
    } else {
      i.Top = (i.Top + i.Bottom - P.gh - P.cy - 2) / 2;
      i.Bottom = i.Top + P.gh;
    }
  } else {
    i.Right = i.Left + P.Client.Height();
  }
  if (P.hasImage) {
    const TRect glyphRect =
        SizedRect(i.Left + (i.Width() - P.gw) / 2, i.Top + (i.Height() - P.gh) / 2, P.gw, P.gh);
    PaintItemGlyph(Canvas, glyphRect, P.s);
  } else {
    ppActiveTheme()->DrawCheckMark(Canvas, i, P.s);
  }
}
