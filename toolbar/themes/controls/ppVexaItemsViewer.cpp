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

void TppVexaItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected,
                              bool IsPushed, bool) {
  const bool toolbarStyle = UsesToolbarStyle();
  const bool split = HasStyle(item_, ibSplitButton);
  const bool opensSubmenu = HasStyle(item_, ibOpensSubmenu);
  const bool vertical = view_->GetOrientation() == vaVertical;
  // A pushed split button whose view does not hold the mouse has its
  // drop-down part pressed, not the main part.
  const bool comboPushed = split && IsPushed && !view_->IsCapturing();
  if (comboPushed) IsPushed = false;

  // 1. The image.
  Integer gw = 0, gh = 0;
  if (ShowsGlyph()) {
    const TSize g = GlyphSize();
    gw = g.cx;
    gh = g.cy;
    if (gw < 1 || gh < 1) gw = gh = 0;
  }
  const bool hasImage = gw > 0;

  // 2. The item state.
  TppVexaItemState s;
  s.ViewFlags = ppGetViewFlags(view_);
  if (item_->ComponentState().Contains(csDesigning)) s.ItemFlags |= ifDesigning;
  if (toolbarStyle) s.ItemFlags |= ifToolbarStyle;
  if (split) s.ItemFlags |= ifSplit;
  if (opensSubmenu) s.ItemFlags |= ifSubmenu;
  if (ppThreadHasActiveWindow()) s.ItemFlags |= ifAppActive;
  s.IsEnabled = IsEnabledForPaint();
  s.IsPressed = IsPushed;
  s.IsChecked = item_->GetChecked();
  s.HasImage = hasImage;
  s.GlyphWidth = gw;
  s.GlyphHeight = gh;
  if (IsSelected) {
    if (s.IsEnabled)
      s.Highlight = hlHot;
    else if (!view_->MouseOverSelected())
      s.Highlight = hlDisabledSelected;
  }
  s.PopupOpen = toolbarStyle &&
                ((view_->GetState().Contains(vfInLoop) && view_->OpenViewer()) || opensSubmenu) &&
                ((split && comboPushed) || (!split && IsPushed));
  s.Vertical = vertical && !split;
  s.GutterWidth = ppMenuGutterWidth(this);

  // 3. Layout and parts.
  const TppVexaItemLayout layout = ResolvedLayout();
  const bool hasArrow = opensSubmenu && (split || HasOption(item_, tboDropdownArrow));
  const bool imageArea = hasImage || (!toolbarStyle && item_->GetChecked());

  // 4. The font.
  const Integer stateFlags = ppItemStateFlags(s);
  Canvas.GetFont()->Assign(view_->GetFont());
  Canvas.GetFont()->SetColor(ppActiveTheme()->ItemTextColor(s));
  AdjustItemFont(Canvas.GetFont(), stateFlags);
  const TColor textColor = Canvas.GetFont()->GetColor();

  // 5. The caption's size.
  Cardinal format = GetTextFormat();
  bool rotated = vertical && toolbarStyle;
  const bool showsCaption = ShowsCaption();
  std::string caption;
  TSize text{0, 0};
  if (showsCaption) {
    caption = CaptionUpToTab();
    if (ItemLayout(item_) != vexalAuto || HasOption(item_, tboImageAboveCaption)) rotated = false;
    if (rotated || !toolbarStyle) format |= DT_SINGLELINE;
    text = MeasureCaption(Canvas, caption, stateFlags, rotated, format);
  } else {
    rotated = false;
  }
  const Integer cx = text.cx, cy = text.cy;

  const TppVexaItemLayout ownLayout = ItemLayout(item_);
  const bool arrowBeside =
      hasArrow && !split && toolbarStyle &&
      (ownLayout == vexalGlyphTop ||
       (ownLayout == vexalAuto && HasOption(item_, tboImageAboveCaption))) &&
      gw > 0 && !rotated && cx > 0;

  TRect r = ClientAreaRect;
  TppVexaInsets menuMargins;
  if (toolbarStyle) {
    TppVexaInsets buttonMargins;
    ppActiveTheme()->MarginsById(mbToolbarButton, buttonMargins);  // read; the layout does not use it
    TRect dr{0, 0, 0, 0};
    Integer arrowWidth = 0;
    if (hasArrow) {
      s.SplitPart = spDropDownButton;
      if (split) {
        s.SplitPart = spSplitMain;
        dr = r;
        r.Right -= ppActiveTheme()->IntegerMetric(imSplitDropDownWidth);
        dr.Left = r.Right;
      } else {
        arrowWidth = ppActiveTheme()->IntegerMetric(imDropDownArrowWidth);
        if (arrowBeside) {
          dr.Right = (arrowWidth + gw + 2 + r.Left + r.Right + 2) / 2;
          dr.Left = dr.Right - arrowWidth;
          dr.Top = (r.Top + r.Bottom - gh - 2 - cy) / 2;
          dr.Bottom = dr.Top + gh;
        } else {
          const Integer margin = ppActiveTheme()->IntegerMetric(imDropDownArrowMargin);
          if (vertical)
            dr = TRect{0, r.Bottom - arrowWidth - margin, r.Right, r.Bottom - margin};
          else
            dr = TRect{r.Right - arrowWidth - margin, 0, r.Right - margin, r.Bottom};
        }
      }
    }
    if (!split) {
      ppActiveTheme()->DrawButton(Canvas, r, s);
      if (hasArrow) {
        ppActiveTheme()->DrawDropDownArrow(Canvas, dr, s);
        if (!arrowBeside) {
          if (vertical)
            r.Bottom -= arrowWidth;
          else
            r.Right -= arrowWidth;
        }
      }
    } else {
      ppActiveTheme()->DrawButton(Canvas, r, s);
      // The drop-down part: the theme draws its arrow too.
      s.IsPressed = comboPushed;
      s.IsChecked = false;
      s.SplitPart = spSplitDropDown;
      ppActiveTheme()->DrawButton(Canvas, dr, s);
      s.SplitPart = spSplitMain;
      s.IsPressed = IsPushed;
      s.IsChecked = item_->GetChecked();
    }
    InflateRect(r, -2, -2);
  } else {
    ppActiveTheme()->MarginsById(mbMenuItem, menuMargins);
    ppActiveTheme()->DrawMenuItem(Canvas, r, s);
    r.Left += menuMargins.LeftWidth;
    r.Right -= menuMargins.RightWidth;
    r.Top += menuMargins.TopHeight;
    r.Bottom -= menuMargins.BottomHeight;
  }

  // A menu text rectangle loses its last row when the line is exactly one
  // text row plus the bottom margin high, and starts below the leading.
  auto fitMenuText = [&](TRect& t) {
    TTextMetric tm;
    Canvas.GetTextMetrics(tm);
    if (t.Height() - (tm.tmHeight + tm.tmExternalLeading) == menuMargins.BottomHeight)
      t.Bottom -= 1;
    t.Top += tm.tmExternalLeading;
  };
  auto drawText = [&](TRect t, const std::string& value, Cardinal textFormat, bool turned) {
    Canvas.GetFont()->SetColor(textColor);
    bool paintDefault = true;
    CustomPaintCaption(Canvas, ClientAreaRect, t, turned, paintDefault);
    if (paintDefault) ppActiveTheme()->DrawCaption(Canvas, t, s, value, textFormat, turned);
  };

  // 6. The caption.
  if (showsCaption) {
    TRect t = r;
    if (toolbarStyle) {
      format |= DT_CENTER | DT_VCENTER;
      if (hasImage) {
        if (layout == vexalGlyphLeft) {
          t.Left += gw + 3;
          t = SizedRect((t.Left + r.Right - cx) / 2, (r.Top + r.Bottom - cy) / 2, cx, cy);
          format &= ~DT_CENTER;
        } else {
          t.Top = r.Top + gh + 1 + (rotated ? 3 : 0);
          t = SizedRect((r.Left + r.Right - cx) / 2, (t.Top + r.Bottom - cy) / 2, cx, cy);
          format &= ~DT_VCENTER;
        }
      } else {
        t = SizedRect((r.Left + r.Right - cx) / 2, (r.Top + r.Bottom - cy) / 2, cx, cy);
      }
    } else {
      format |= DT_VCENTER;
      const TSize menuText = MeasureCaption(Canvas, caption, stateFlags, false, format);
      t.Left += ppActiveTheme()->IntegerMetric(imEditImageSpace) + s.GutterWidth +
                ppActiveTheme()->IntegerMetric(imEditCaptionSpaceBefore);
      fitMenuText(t);
      t.Right = t.Left + menuText.cx;
    }
    drawText(t, caption, format, rotated);
  }

  // 7. The shortcut of a menu line; it ends one row height before the
  // right edge, which keeps the submenu arrow column free.
  if (!toolbarStyle) {
    const std::string shortcut = item_->FormatShortCut();
    if (!shortcut.empty()) {
      TRect t = r;
      t.Left = t.Right - t.Height() - ppMeasureTextWidth(Canvas, shortcut, true);
      fitMenuText(t);
      drawText(t, shortcut, format, false);
    }
  }

  // 8. The image, or the check mark of a checked menu line without one.
  if (imageArea) {
    TRect i = r;
    if (toolbarStyle) {
      if (arrowBeside) OffsetRect(i, (1 - ppActiveTheme()->IntegerMetric(imDropDownArrowWidth)) / 2, 0);
      if (layout == vexalGlyphLeft) {
        i.Right = i.Left + gw + 2;
      } else {
        i.Top = (i.Top + i.Bottom - gh - cy - 2) / 2;
        i.Bottom = i.Top + gh;
      }
    } else {
      i.Right = i.Left + ClientAreaRect.Height();
    }
    if (hasImage) {
      const TRect glyphRect = SizedRect(i.Left + (i.Width() - gw) / 2,
                                        i.Top + (i.Height() - gh) / 2, gw, gh);
      PaintItemGlyph(Canvas, glyphRect, s);
    } else {
      ppActiveTheme()->DrawCheckMark(Canvas, i, s);
    }
  }
}
