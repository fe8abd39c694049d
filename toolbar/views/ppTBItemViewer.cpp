// Item viewers: measuring, painting (plain look), hit testing, mouse input
// and execution of one item in one view.
#include "toolbar/views/ppTBItemViewer.h"

#include <algorithm>

#include "platform/graphics/ImgList.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/window/SysColors.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBView.h"

FOLIAN_IMPLEMENT_CLASS(TppTBItemViewer, TObject, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBSeparatorItemViewer, TppTBItemViewer, nullptr)

namespace {

bool HasStyle(TppTBCustomItem* item, TppTBItemBehaviourBit bit) {
  return item->ItemStyle().Contains(bit);
}

bool HasOption(TppTBCustomItem* item, TppTBItemOption option) {
  return item->EffectiveOptions().Contains(option);
}

// This is the extra spacing the font asks for between rows. Menu lines count it in their height
// and start their text below it.
Integer ExternalLeadingOf(TDC& dc) {
  TTextMetric tm;
  dc.GetTextMetrics(tm);
  return tm.tmExternalLeading;
}

// The image column of a menu entry of height h: as wide as the images are
// (plus their frame), scaled to the row height; square without images.
Integer ImageColumnWidth(TCustomImageList* images, Integer h) {
  // The null test matters because callers pass whatever GetImageList found. With 24 x 16 images
  // and a row of 38 the column is (24 + 3) * 38 / (16 + 3) = 54 wide.
  if (!images) return h;
  return ppMulDiv(images->GetWidth() + 3, h, images->GetHeight() + 3);
}

// A small filled triangle in the pen and brush colour c.
void DrawTriangle(TDC& dc, const std::vector<TPoint>& points, TColor c) {
  // The pen and brush are left changed. PaintDropdownArrow, the caller, clears the brush style
  // again when its triangles are done.
  dc.GetPen()->SetColor(c);
  dc.GetPen()->SetStyle(psSolid);
  dc.GetBrush()->SetColor(c);
  dc.GetBrush()->SetStyle(bsSolid);
  dc.Polygon(points);
}

// The points are taken by value, so the caller's glyph stays where it was and can be drawn a
// second time over its shadow.
std::vector<TPoint> Moved(std::vector<TPoint> points, Integer dx, Integer dy) {
  for (auto& p : points) {
    p.X += dx;
    p.Y += dy;
  }
  return points;
}

// Fills r with a checkerboard of button face and button highlight, aligned
// to the brush origin.
void FillDither(TDC& dc, const TRect& r) {
  TBitmap pattern;
  pattern.SetSize(8, 8);
  TCanvas* pc = pattern.GetCanvas();
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) pc->SetPixels(x, y, ((x + y) % 2 == 0) ? clBtnFace : clBtnHighlight);
  // The canvas brush belongs to the caller, so a full copy is kept and put back after the fill.
  TBrush saved;
  saved.Assign(dc.GetBrush());
  dc.GetBrush()->SetBitmap(&pattern);
  dc.FillRect(r);
  // The brush was given the address of a local bitmap. It has to let go of it before pattern
  // leaves scope.
  dc.GetBrush()->SetBitmap(nullptr);
  dc.GetBrush()->Assign(&saved);
}

}  // namespace

// ---- construction ----------------------------------------------------------------------

TppTBItemViewer::TppTBItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel)
    : view_(AView), item_(AItem), groupLevel_(AGroupLevel) {
  ppTBLiveObjectCreated();
}

TppTBItemViewer::~TppTBItemViewer() {
  // Accessibility and the click queue are both told of this pointer while the viewer's members
  // still exist, so that neither goes on using it afterwards.
  ppTBAccViewerDestroyed(this);
  ppCancelQueuedClicks(this);
  ppTBLiveObjectDestroyed();
}

// ---- decisions -------------------------------------------------------------------------

bool TppTBItemViewer::UsesToolbarSize() {
  // Every item in a toolbar view qualifies, while in other views an item has to opt in. Size and
  // style are separate options: size decides whether a caption shows, style decides how the item
  // is measured and painted.
  return view_->IsToolbar() || HasOption(item_, tboToolbarSize);
}

bool TppTBItemViewer::UsesToolbarStyle() {
  return view_->IsToolbar() || HasOption(item_, tboToolbarStyle);
}

bool TppTBItemViewer::SharesColumnWidth() {
  return HasOption(item_, tboImageAboveCaption) && HasOption(item_, tboSameWidth) &&
         UsesToolbarSize();
}

// The text after the tab is left out of measuring, painting and hints. "Open\tCtrl+O" yields
// "Open", and a caption that begins with a tab yields an empty string.
std::string TppTBItemViewer::CaptionUpToTab() {
  const std::string& c = item_->GetCaption();
  auto tab = c.find('\t');
  return tab == std::string::npos ? c : c.substr(0, tab);
}

bool TppTBItemViewer::ShowsCaption() {
  // This test comes before the one for an empty caption, so an item with its image above the
  // caption keeps its caption row even when there is no text.
  if (HasOption(item_, tboImageAboveCaption)) return true;
  if (CaptionUpToTab().empty()) return false;
  TppTBItemDisplayMode mode = item_->GetDisplayMode();
  // Outside toolbar sizing a non-empty caption shows whatever the display mode is. On a toolbar,
  // an item with an image index and mode nbdmDefault shows its image alone.
  return !UsesToolbarSize() || item_->GetImageIndex() < 0 || mode == nbdmTextOnly ||
         mode == nbdmImageAndText;
}

// This looks at the image index and the mode, not at whether an image list exists. CalcSize and
// PlainPaintFor therefore test the list as well.
bool TppTBItemViewer::ShowsImage() {
  if (item_->GetImageIndex() < 0) return false;
  TppTBItemDisplayMode mode = item_->GetDisplayMode();
  return mode == nbdmDefault || mode == nbdmImageAndText ||
         (mode == nbdmTextOnlyInMenus && UsesToolbarStyle());
}

bool TppTBItemViewer::DrawsVertically() {
  // A floating view does not count as vertical here, so its captions stay horizontal.
  return view_->GetOrientation() == vaVertical && !HasOption(item_, tboNoRotation) &&
         !HasOption(item_, tboImageAboveCaption);
}

TCustomImageList* TppTBItemViewer::GetImageList() {
  // The first list found wins: the item's own, then for each view from this one upwards its
  // container's list before its parent item's. The result may be null.
  if (item_->GetImages()) return item_->GetImages();
  for (TppTBView* v = view_; v; v = v->ParentView()) {
    if (v->Container() && v->Container()->GetSubMenuImages())
      return v->Container()->GetSubMenuImages();
    if (v->ParentItem() && v->ParentItem()->GetSubMenuImages())
      return v->ParentItem()->GetSubMenuImages();
  }
  return nullptr;
}

bool TppTBItemViewer::PointOnMainPart(Integer X, Integer) {
  // Without a split the item is all one part: entirely main, or entirely arrow when it opens a
  // submenu.
  if (!HasStyle(item_, ibSplitButton)) return !HasStyle(item_, ibOpensSubmenu);
  Integer arrow = UsesToolbarStyle() ? ppTBSplitArrowWidth : GetSystemMetrics(SM_CXMENUCHECK);
  // The arrow part is cut from the right edge whatever the view's orientation. On a split toolbar
  // button 40 wide, X from 0 to 28 is the main part and 29 onwards is the arrow.
  return X < boundsRect_.Width() - arrow;
}

// The order of the tests decides. A divider in a menu answers separator rather than menu item, and
// a split button on a plain toolbar that opens a submenu answers button menu.
Integer TppTBItemViewer::AccRole() {
  if (dynamic_cast<TppTBControlItem*>(item_)) return ppTBRoleClient;
  if (HasStyle(item_, ibDivider)) return ppTBRoleSeparator;
  if (view_->IsPopup() || view_->GetStyle().Contains(vmMenuBar)) return ppTBRoleMenuItem;
  if (HasStyle(item_, ibOpensSubmenu)) return ppTBRoleButtonMenu;
  return ppTBRolePushButton;
}

bool TppTBItemViewer::AccValue(std::string&) { return false; }

bool TppTBItemViewer::AccSetValue(const std::string&) { return false; }

bool TppTBItemViewer::IsAccChild() {
  if (!GetShow() && !GetClipped() && !GetOffEdge()) return false;
  // The hint is asked for last because GetHintText may run the action's hint handler. Menu entries
  // and submenu buttons have another role, so they are not blank even when disabled and empty.
  const bool blank = !item_->GetEnabled() && item_->GetImageIndex() < 0 && AccRole() == ppTBRolePushButton &&
                     ppRemoveAmpersands(CaptionUpToTab()).empty() && GetHintText().empty();
  return !blank;
}

void TppTBItemViewer::GetCursor(const TPoint&, TCursor&) {}

void TppTBItemViewer::KeyDown(Word&, TShiftState) {}

void TppTBItemViewer::MouseMove(Integer, Integer) {}

void TppTBItemViewer::MouseWheel(Integer, Integer, Integer) {}

void TppTBItemViewer::SelectionGained(TppTBItemViewer*) {
  if (item_->GetOnSelect()) item_->GetOnSelect()(item_, this, true);
}

void TppTBItemViewer::SelectionLost() {
  if (item_->GetOnSelect()) item_->GetOnSelect()(item_, this, false);
}

// A split button's frame depends on whether the view is capturing, so the end of the capture needs
// a repaint.
void TppTBItemViewer::CaptureLost() { view_->InvalidateViewer(this); }

bool TppTBItemViewer::IsEnabledForPaint() { return item_->GetEnabled() || view_->Customizing(); }

bool TppTBItemViewer::IsTopToolbar() { return !view_->ParentView() && !view_->IsPopup(); }

TPoint TppTBItemViewer::ScreenToClient(const TPoint& Pt) {
  // Without a window the point is taken to be in the view's coordinates already, and just the
  // viewer's own offset is removed.
  TPoint p = view_->Window() ? view_->Window()->ScreenToClient(Pt) : Pt;
  return TPoint{p.X - boundsRect_.Left, p.Y - boundsRect_.Top};
}

Integer TppTBItemViewer::GetIndex() { return view_->IndexOf(this); }

std::string TppTBItemViewer::GetHintText() {
  std::string hint = GetShortHint(item_->GetHint());
  // The caption stands in for a missing hint unless tboNoAutoHint is set. A plain submenu item
  // whose caption is visible gets none either, as the hint would repeat what is on screen.
  if (hint.empty() && !HasOption(item_, tboNoAutoHint) &&
      (!HasStyle(item_, ibOpensSubmenu) || HasStyle(item_, ibSplitButton) || !ShowsCaption()))
    hint = ppRemoveAmpersands(ppTrimHintSuffix(CaptionUpToTab()));
  // The action's hint handler may rewrite the text or veto it.
  if (auto* action = dynamic_cast<TCustomAction*>(item_->GetAction()))
    if (!action->DoHint(hint)) hint.clear();
  // The shortcut is added after the handler has had its say, so a vetoed hint stays empty. "Save"
  // becomes "Save (Ctrl+S)".
  if (!hint.empty() && Application()->GetHintShortCuts() && item_->GetShortCut() != 0)
    hint += " (" + ShortCutToText(item_->GetShortCut()) + ")";
  return hint;
}

// ---- size ------------------------------------------------------------------------------

void TppTBItemViewer::CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) {
  const bool toolbarStyle = UsesToolbarStyle();
  // A horizontal toolbar button with a 30 x 13 caption and a 16 x 16 image measures 6 + 30 + 6 +
  // 17 = 59 wide and max(6 + 13, 16 + 6) = 22 high.
  AWidth = AHeight = toolbarStyle ? 6 : 0;
  const bool rotated = DrawsVertically();
  TCustomImageList* images = GetImageList();

  // A menu line takes this branch even with an empty caption, so that its row still gets the
  // height of a line of text.
  if (!toolbarStyle || ShowsCaption()) {
    const std::string caption = CaptionUpToTab();
    const Integer extra = toolbarStyle ? 6 : 0;
    if (rotated) {
      // The vertical font has to be selected while measuring. Text height then adds to the width
      // and text length to the height.
      TppSelectVerticalFont vertical(Canvas);
      AWidth += ppMeasureTextHeight(Canvas);
      AHeight += ppMeasureTextWidth(Canvas, caption, true) + extra;
    } else {
      AHeight += ppMeasureTextHeight(Canvas);
      AWidth += ppMeasureTextWidth(Canvas, caption, true) + extra;
    }
  }

  if (toolbarStyle) {
    if (ShowsImage() && images) {
      // Image and caption are stacked here, so the image adds to the height and just sets a
      // minimum width. In the other branch they stand side by side and the roles swap.
      if (rotated || HasOption(item_, tboImageAboveCaption)) {
        AHeight += images->GetHeight();
        AWidth = std::max(AWidth, images->GetWidth() + 7);
      } else {
        AWidth += images->GetWidth() + 1;
        AHeight = std::max(AHeight, images->GetHeight() + 6);
      }
    }
    if (HasStyle(item_, ibOpensSubmenu)) {
      // A split arrow adds to the width even in a vertical view, matching PointOnMainPart and
      // PaintToolbarFrame, which both cut it from the right edge. A plain drop-down arrow follows
      // the orientation.
      if (HasStyle(item_, ibSplitButton))
        AWidth += ppTBSplitArrowWidth;
      else if (HasOption(item_, tboDropdownArrow)) {
        if (view_->GetOrientation() == vaVertical)
          AHeight += ppTBDropdownArrowWidth;
        else
          AWidth += ppTBDropdownArrowWidth;
      }
    }
    return;
  }

  // The height has to be final before the column is derived from it. With 13 pixel text, no
  // leading and 16 x 16 images it is max(17, 19) = 19, which gives a column of 19. A 50 wide
  // caption and a 30 wide shortcut then make 50 + 25 + 43 + 19 = 137.
  AHeight += ExternalLeadingOf(Canvas) + 4;
  Integer column;
  if (images) {
    AHeight = std::max(AHeight, images->GetHeight() + 3);
    column = ImageColumnWidth(images, AHeight);
  } else {
    column = AHeight;
  }
  AWidth += column + 6;
  const std::string shortcut = item_->FormatShortCut();
  if (!shortcut.empty()) AWidth += Canvas.TextWidth(shortcut) + AHeight - 6;
  AWidth += AHeight;  // the submenu arrow column
}

void TppTBSeparatorItemViewer::CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) {
  if (UsesToolbarStyle()) {
    AWidth = 6;
    AHeight = 6;
    return;
  }
  // The separator asks for no width, so it does not widen the menu. Its height is two thirds of
  // the text height rounded up: 13 gives 28 / 3 = 9.
  AWidth = 0;
  AHeight = (2 * ppMeasureTextHeight(Canvas) + 2) / 3;
}

// ---- execution and mouse ------------------------------------------------------------------

bool TppTBItemViewer::DoExecute() {
  view_->FinishLoopWithClick(this);
  return true;
}

void TppTBItemViewer::Execute(bool PromoteViewer) {
  if (DoExecute() && PromoteViewer) view_->PromoteViewer(this);
}

void TppTBItemViewer::MouseDown(TShiftState Shift, Integer X, Integer Y, bool& MouseDownOnMenu) {
  // A press on a disabled item ends the loop on a top toolbar, while in a popup it is ignored and
  // the menu stays open.
  if (!item_->GetEnabled()) {
    if (IsTopToolbar()) view_->FinishLoop();
    return;
  }
  if (!PointOnMainPart(X, Y)) {
    // This has to be read before OpenSelectedPopup, which may change which viewer is the open one.
    const bool wasOpen = view_->OpenViewer() == this;
    view_->OpenSelectedPopup(false);
    TppTBView* popup = view_->OpenView();
    if (!popup) return;
    // The flag marks a press on a top-level menu that was already open, and MouseUp then closes
    // it. After the first press the flag is left alone, so the release keeps the new menu open.
    if (wasOpen && IsTopToolbar()) MouseDownOnMenu = true;
    // A double click on an item that opens a submenu runs the first usable default entry of its
    // popup. Clipped entries count too, and the loop stops after one.
    if (Shift.Contains(ssDouble) && !HasStyle(item_, ibSplitButton)) {
      for (Integer i = 0; i < popup->ViewerCount(); ++i) {
        TppTBItemViewer* v = popup->Viewers(i);
        TppTBCustomItem* it = v->Item();
        if ((v->GetShow() || v->GetClipped()) && HasOption(it, tboDefault) &&
            HasStyle(it, ibCanSelect) && it->GetEnabled() && it->GetVisible()) {
          v->Execute(true);
          break;
        }
      }
    }
    return;
  }
  // Capturing records that the press began on this button, which MouseUp checks before it
  // executes. Menu lines take no capture, as the release alone is enough there.
  if (UsesToolbarStyle()) {
    view_->AbandonSubmenus();
    view_->SetCapture();
    view_->InvalidateViewer(this);
  }
}

void TppTBItemViewer::MouseUp(Integer X, Integer Y, bool MouseWasDownOnMenu) {
  // The state is read first because ReleaseCapture on the next line ends it.
  const bool hadCapture = view_->IsCapturing();
  view_->ReleaseCapture();
  if (view_->Selected() == this && view_->MouseOverSelected() && item_->GetEnabled() &&
      !HasStyle(item_, ibPassClicks)) {
    if (!PointOnMainPart(X, Y)) {
      if (MouseWasDownOnMenu && IsTopToolbar()) view_->FinishLoop();
    } else if (hadCapture || !UsesToolbarStyle()) {
      Execute(true);
    }
    return;
  }
  // The button was released somewhere other than on this usable, selected item. A top toolbar
  // leaves its loop, and a popup stays as it is.
  if (IsTopToolbar()) view_->FinishLoop();
}

// ---- painting ------------------------------------------------------------------------------

void TppTBItemViewer::DrawCaptionText(TDC& Canvas, TRect ARect, const std::string& ACaption,
                                      bool UseDisabledShadow, Cardinal AFormat) {
  const bool rotated = DrawsVertically();
  auto drawOnce = [&](TRect r) {
    if (rotated)
      ppDrawVerticalText(Canvas, ACaption, r, AFormat);
    else
      Canvas.DrawText(ACaption, r, AFormat);
  };
  const TBrushStyle brushStyle = Canvas.GetBrush()->GetStyle();
  const TColor brushColor = Canvas.GetBrush()->GetColor();
  // With a clear brush the text leaves its background alone, so the second pass of a shadowed
  // caption does not wipe out the first.
  Canvas.GetBrush()->SetStyle(bsClear);
  if (UseDisabledShadow) {
    const TColor saved = Canvas.GetFont()->GetColor();
    TRect shadow = ARect;
    // The highlight copy goes down first, one pixel right and below, so that the shadow-coloured
    // text lies on top of it.
    OffsetRect(shadow, 1, 1);
    Canvas.GetFont()->SetColor(clBtnHighlight);
    drawOnce(shadow);
    Canvas.GetFont()->SetColor(clBtnShadow);
    drawOnce(ARect);
    Canvas.GetFont()->SetColor(saved);
  } else {
    drawOnce(ARect);
  }
  // The style is restored last, so it holds whatever setting the colour does to it.
  if (brushStyle != bsClear) Canvas.GetBrush()->SetColor(brushColor);
  Canvas.GetBrush()->SetStyle(brushStyle);
}

// What the steps of the plain look's Paint share.
struct TppTBItemViewer::PlainPaint {
  TRect R;
  bool IsSelected, IsPushed, UseDisabledShadow;
  bool toolbarStyle, enabled, opens, combo, hasArrow, vertical, rotated, checked, selectedEnabled;
  TCustomImageList* images;
  // True just when images is not null, so the steps guarded by it can use the list directly.
  bool showImage;
  Integer checkWidth, checkHeight, column;
  // Taken before anything is drawn, so arrows get the colour the caller chose for this item.
  TColor fontColor;
  // Where the caption and the image go: the toolbar button's face inside
  // its frame (pushed in when down), or the whole menu line.
  TRect content;
  // Zero until Paint fills it in after the frame. PaintCaption and PaintShortcut depend on it
  // through ApplyLeadingRule.
  TTextMetric tm{};
};

namespace {

// A menu text rectangle four pixels taller than a text row loses its last
// row; the text starts below the leading.
void ApplyLeadingRule(TRect& r, const TTextMetric& tm) {
  // The height is tested before Top moves. With tmHeight 13 and no leading, a 17 pixel rectangle
  // becomes 16 and an 18 pixel one is left alone.
  if (r.Height() - (tm.tmHeight + tm.tmExternalLeading) == 4) --r.Bottom;
  r.Top += tm.tmExternalLeading;
}

// The check mark of a checked menu entry without an image, centred in cell.
void PaintCheckMark(TDC& Canvas, const TRect& cell) {
  // For a cell from 0 to 19 in both directions this gives cx = 7 and cy = 10, so the mark runs
  // from (5, 8) down to (7, 10) and up to (11, 6).
  const Integer cx = (cell.Left + cell.Right) / 2 - 2;
  const Integer cy = (cell.Top + cell.Bottom) / 2 + 1;
  Canvas.GetPen()->SetStyle(psSolid);
  Canvas.GetPen()->SetColor(clBtnText);
  Canvas.Polyline({{cx - 2, cy - 2}, {cx, cy}, {cx + 4, cy - 4}, {cx + 4, cy - 3}, {cx, cy + 1},
                   {cx - 2, cy - 1}, {cx - 2, cy - 2}});
  // The highlight line follows the left and lower side of the mark, one pixel outside it.
  Canvas.GetPen()->SetColor(clBtnHighlight);
  Canvas.Polyline({{cx - 3, cy - 2}, {cx - 3, cy - 1}, {cx, cy + 2}, {cx + 5, cy - 3}, {cx + 5, cy - 5}});
}

}  // namespace

void TppTBItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected,
                            bool IsPushed, bool UseDisabledShadow) {
  PlainPaint S = PlainPaintFor(Canvas, ClientAreaRect, IsSelected, IsPushed, UseDisabledShadow);
  if (S.toolbarStyle) {
    // This has to run before the caption and the image, because it narrows and shifts S.content,
    // which both of them use.
    PaintToolbarFrame(Canvas, S);
  } else if (IsSelected) {
    // The fill uses the brush the caller set. It leaves out the image column and the arrow cell of
    // an enabled split entry, which PaintImageCell and PaintSubmenuArrow fill themselves.
    TRect fill = S.R;
    if (S.showImage || S.checked) fill.Left = S.column + 1;
    if (S.selectedEnabled && S.combo) fill.Right -= S.checkWidth;
    Canvas.FillRect(fill);
  }
  Canvas.GetTextMetrics(S.tm);
  if (ShowsCaption()) PaintCaption(Canvas, S);
  if (!S.toolbarStyle) {
    PaintShortcut(Canvas, S);
    if (S.opens) PaintSubmenuArrow(Canvas, S);
  }
  // A checked toolbar button without an image ends here: its sunken frame shows the state, and
  // check marks are for menu lines.
  if (!S.showImage && (S.toolbarStyle || !S.checked)) return;
  const TRect cell = PaintImageCell(Canvas, S);
  if (S.showImage) {
    S.images->Draw(&Canvas, cell.Left + (cell.Width() - S.images->GetWidth()) / 2,
                   cell.Top + (cell.Height() - S.images->GetHeight()) / 2, item_->GetImageIndex(),
                   S.enabled);
    return;
  }
  PaintCheckMark(Canvas, cell);
}

TppTBItemViewer::PlainPaint TppTBItemViewer::PlainPaintFor(TDC& Canvas, const TRect& ClientAreaRect,
                                                           bool IsSelected, bool IsPushed,
                                                           bool UseDisabledShadow) {
  PlainPaint S;
  S.R = ClientAreaRect;
  S.IsSelected = IsSelected;
  S.IsPushed = IsPushed;
  S.UseDisabledShadow = UseDisabledShadow;
  S.toolbarStyle = UsesToolbarStyle();
  // While the view is customizing, disabled items count as enabled here, so they are framed when
  // hot.
  S.enabled = IsEnabledForPaint();
  S.opens = HasStyle(item_, ibOpensSubmenu);
  S.combo = HasStyle(item_, ibSplitButton);
  S.hasArrow = S.opens && (S.combo || HasOption(item_, tboDropdownArrow));
  S.vertical = view_->GetOrientation() == vaVertical;
  S.rotated = DrawsVertically();
  S.checked = item_->GetChecked();
  S.selectedEnabled = IsSelected && S.enabled;
  S.images = GetImageList();
  S.showImage = ShowsImage() && S.images;
  S.checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
  S.checkHeight = GetSystemMetrics(SM_CYMENUCHECK);
  S.column = ImageColumnWidth(S.images, S.R.Height());
  S.fontColor = Canvas.GetFont()->GetColor();
  // Menu lines keep the whole rectangle. PaintToolbarFrame cuts it down for toolbar buttons.
  S.content = S.R;
  return S;
}

// A toolbar button's frame: raised when hot, sunken when down or checked
// (a split button frames its two parts apart), its drop-down arrow, and
// the face inside, dithered when checked.
void TppTBItemViewer::PaintToolbarFrame(TDC& Canvas, PlainPaint& S) {
  const TRect& R = S.R;
  TRect& content = S.content;
  const bool designing = item_->ComponentState().Contains(csDesigning);
  const bool capturing = view_->IsCapturing();
  TRect arrowRect;
  if (S.combo) {
    arrowRect = Rect(R.Right - ppTBSplitArrowWidth, R.Top, R.Right - 2, R.Bottom);
    content.Right = R.Right - ppTBSplitArrowWidth;
  } else if (S.vertical) {
    arrowRect = Rect(0, R.Bottom - ppTBSplitArrowWidth, R.Right, R.Bottom - 3);
  } else {
    arrowRect = Rect(R.Right - ppTBSplitArrowWidth, 0, R.Right - 3, R.Bottom);
  }

  // A button that is neither hot and enabled, checked nor being designed stays flat.
  if (S.selectedEnabled || S.checked || designing) {
    if (S.combo) {
      // MouseDown captures just for the main part, so the capture tells the halves apart: pushed
      // with capture sinks the main part, pushed without it sinks the arrow.
      Canvas.DrawEdge(content,
                      ((S.IsPushed && capturing) || S.checked) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      if (S.selectedEnabled || designing)
        Canvas.DrawEdge(Rect(R.Right - ppTBSplitArrowWidth, R.Top, R.Right, R.Bottom),
                        (S.IsPushed && !capturing) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
      Canvas.DrawEdge(R, (S.IsPushed || S.checked) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  }

  if (S.hasArrow) PaintDropdownArrow(Canvas, S, arrowRect);

  // The inset is done in two steps because the dither fills up to the frame, while the content
  // keeps one more pixel away. A 100 x 22 face dithers 98 x 20 and leaves 96 x 18.
  InflateRect(content, -1, -1);
  if (S.checked && !S.selectedEnabled) FillDither(Canvas, content);
  InflateRect(content, -1, -1);
  // On a split button the content moves with a press just when the main part is the one pressed.
  if (S.checked || (S.IsSelected && S.IsPushed && (!S.combo || capturing))) OffsetRect(content, 1, 1);
  // A split button's content already lost its arrow part above, so just the plain drop-down arrow
  // is cut off here.
  if (S.hasArrow && !S.combo) {
    if (S.vertical)
      content.Bottom -= ppTBDropdownArrowWidth;
    else
      content.Right -= ppTBDropdownArrowWidth;
  }
}

// The small triangle of a drop-down or split button, centred in arrowRect
// (moved with a pushed plain button), shadowed when disabled.
void TppTBItemViewer::PaintDropdownArrow(TDC& Canvas, const PlainPaint& S, const TRect& arrowRect) {
  Integer cx = (arrowRect.Left + arrowRect.Right) / 2;
  Integer cy = (arrowRect.Top + arrowRect.Bottom) / 2;
  if (!S.combo && S.IsPushed) {
    ++cx;
    ++cy;
  }
  // In a vertical view the triangle points left, otherwise down.
  std::vector<TPoint> glyph = S.vertical
                                  ? std::vector<TPoint>{{cx - 1, cy + 2}, {cx - 1, cy - 2}, {cx - 3, cy}}
                                  : std::vector<TPoint>{{cx - 2, cy - 1}, {cx + 2, cy - 1}, {cx, cy + 1}};
  if (S.UseDisabledShadow) {
    DrawTriangle(Canvas, Moved(glyph, 1, 1), clBtnHighlight);
    DrawTriangle(Canvas, glyph, clBtnShadow);
  } else {
    DrawTriangle(Canvas, glyph, S.fontColor);
  }
  // DrawTriangle left a solid brush, which would fill behind whatever is drawn next.
  Canvas.GetBrush()->SetStyle(bsClear);
}

// The caption: centred beside or below the image on a button, after the
// image column on a menu line; bold for the default entry.
void TppTBItemViewer::PaintCaption(TDC& Canvas, const PlainPaint& S) {
  Cardinal format = 0;
  // Underlines are hidden when the system does not show them, the view hides them and the view has
  // not been switched to showing them. Any one of these failing keeps them.
  if (!ppAccelUnderlinesShown() && view_->GetStyle().Contains(vmHiddenAccels) &&
      !view_->GetState().Contains(vfAccelsVisible))
    format |= DT_HIDEPREFIX;
  TRect cr = S.content;
  if (S.toolbarStyle) {
    if (S.showImage) {
      if (S.rotated || HasOption(item_, tboImageAboveCaption))
        cr.Top += S.images->GetHeight() + 1;
      else
        cr.Left += S.images->GetWidth() + 1;
    }
    format |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  } else {
    // The caption starts three pixels after the image column even when the line has no image, so
    // captions line up in rows of equal height.
    cr.Left += S.column + 3;
    ApplyLeadingRule(cr, S.tm);
    format |= DT_VCENTER | DT_SINGLELINE;
  }
  const TFontStyles savedStyle = Canvas.GetFont()->GetStyle();
  if (HasOption(item_, tboDefault)) Canvas.GetFont()->SetStyle(savedStyle + TFontStyles{fsBold});
  DrawCaptionText(Canvas, cr, CaptionUpToTab(), S.UseDisabledShadow, format);
  // PaintShortcut draws with the same font next, and the shortcut must not turn bold with the
  // caption.
  Canvas.GetFont()->SetStyle(savedStyle);
}

// A menu line's shortcut text, ending one row height before the right edge.
void TppTBItemViewer::PaintShortcut(TDC& Canvas, const PlainPaint& S) {
  const std::string shortcut = item_->FormatShortCut();
  if (shortcut.empty()) return;
  TRect sr = S.R;
  sr.Left = S.R.Right - S.R.Height() - Canvas.TextWidth(shortcut);
  ApplyLeadingRule(sr, S.tm);
  DrawCaptionText(Canvas, sr, shortcut, S.UseDisabledShadow, DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE);
}

// A submenu line's arrow at the right edge (in its own framed cell for a
// split entry), drawn through a monochrome mask of the check-mark size.
void TppTBItemViewer::PaintSubmenuArrow(TDC& Canvas, const PlainPaint& S) {
  const TRect& R = S.R;
  const Integer checkWidth = S.checkWidth, checkHeight = S.checkHeight;
  if (S.combo) {
    TRect cell = Rect(R.Right - checkWidth, R.Top, R.Right, R.Bottom);
    if (S.selectedEnabled) {
      // Paint left this cell out of the selection fill, so the edge call fills its middle too. The
      // arrow on it then uses clBtnText instead of the line's font colour.
      Canvas.DrawEdge(cell, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
    } else {
      OffsetRect(cell, -1, 0);
      Canvas.DrawEdge(cell, S.IsSelected ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_LEFT);
    }
  }
  auto mask = TDC::CreateMemoryDC(checkWidth, checkHeight, true);
  mask->DrawFrameControl(Rect(0, 0, checkWidth, checkHeight), DFC_MENU, DFCS_MENUARROW);
  const Integer x = R.Right - checkWidth;
  const Integer y = R.Top + (R.Height() - checkHeight) / 2;
  // The glyph's black bits become 1s, where the operation puts the brush.
  const TColor savedText = Canvas.SetTextColor(clWhite);
  const TColor savedBk = Canvas.SetBkColor(clBlack);
  // The blits below change brush, text and background colours, and all three are put back at the
  // end.
  TBrush savedBrush;
  savedBrush.Assign(Canvas.GetBrush());
  auto blit = [&](Integer bx, Integer by, TColor c) {
    Canvas.GetBrush()->SetColor(c);
    Canvas.GetBrush()->SetStyle(bsSolid);
    Canvas.BitBlt(bx, by, checkWidth, checkHeight, mask.get(), 0, 0, ROP_DSPDxax);
  };
  if (S.UseDisabledShadow) {
    blit(x + 1, y + 1, clBtnHighlight);
    blit(x, y, clBtnShadow);
  } else if (S.selectedEnabled && S.combo) {
    blit(x + 1, y + 1, clBtnText);
  } else {
    blit(x, y, S.fontColor);
  }
  Canvas.GetBrush()->Assign(&savedBrush);
  Canvas.SetTextColor(savedText);
  Canvas.SetBkColor(savedBk);
}

// The cell of the image or check mark: on a button the image's part of the
// face; on a menu line the image column, framed when hot or checked and
// dithered when checked, its content pushed in when checked.
TRect TppTBItemViewer::PaintImageCell(TDC& Canvas, const PlainPaint& S) {
  const TRect& R = S.R;
  TRect cell;
  // Paint gets here for a toolbar button just when it shows an image, so the image list is not
  // null in this branch.
  if (S.toolbarStyle) {
    cell = S.content;
    if (S.rotated || HasOption(item_, tboImageAboveCaption))
      cell.Bottom = cell.Top + S.images->GetHeight() + 2;
    else
      cell.Right = cell.Left + S.images->GetWidth() + 2;
    return cell;
  }
  cell = Rect(R.Left, R.Top, R.Left + S.column, R.Bottom);
  if (S.selectedEnabled || S.checked)
    Canvas.DrawEdge(cell, S.checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
  if (S.checked && !S.IsSelected) {
    TRect inner = cell;
    InflateRect(inner, -1, -1);
    FillDither(Canvas, inner);
  }
  // The shift comes after frame and dither are drawn, so it moves the image or check mark and not
  // the cell itself.
  if (S.checked) OffsetRect(cell, 1, 1);
  return cell;
}

void TppTBSeparatorItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool, bool, bool) {
  auto* sep = dynamic_cast<TppTBSeparatorItem*>(item_);
  // A blank separator keeps its measured space but draws nothing.
  if (sep && sep->GetBlank()) return;
  const TRect R = ClientAreaRect;
  const bool toolbarStyle = UsesToolbarStyle();
  const bool verticalish = !toolbarStyle || view_->GetOrientation() == vaVertical;
  const bool lineSep = IsLineSep();
  // Equal flags give an upright line. A normal separator in a horizontal toolbar (false, false) is
  // upright, while one across a row break (false, true) or in a menu (true, false) lies flat.
  if (verticalish == lineSep) {
    TRect r = R;
    // In a 6 wide gap the line's rectangle runs from 2 to 4.
    r.Left = R.Right / 2 - 1;
    r.Right = r.Left + 2;
    if (lineSep) {
      r.Top += 4;
      r.Bottom -= 4;
    }
    Canvas.DrawEdge(r, EDGE_ETCHED, BF_LEFT);
  } else {
    TRect r = R;
    r.Top = R.Bottom / 2 - 1;
    r.Bottom = r.Top + 2;
    if (!toolbarStyle) {
      r.Left += 12;
      r.Right -= 12;
    } else if (lineSep) {
      const Integer inset = view_->GetOrientation() == vaFloating ? 1 : 4;
      r.Left += inset;
      r.Right -= inset;
    }
    Canvas.DrawEdge(r, EDGE_ETCHED, BF_TOP);
  }
}
