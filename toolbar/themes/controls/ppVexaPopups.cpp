/*
 * Supplies the popup side of the themed toolbar: submenu items, separators, the chevron, the root
 * item and the window their popups open in. Items choose their viewer and window classes through
 * class factories, and viewers and windows then fill a small state record and let the current
 * theme draw it. A window's view kind decides its border, background and whether a shadow is
 * allowed, and it is worked out afresh at each request from the window's type and parent item. For
 * a menu opened below a rectangle, that rectangle travels through the root item's PopupRect during
 * creation and stays in the window's FocusRect for later painting.
 */
#include "toolbar/themes/controls/ppVexaPopups.h"

#include "platform/core/ScopeGuard.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/views/ppTBAnimation.h"
#include "toolbar/views/ppTBView.h"

FOLIAN_IMPLEMENT_CLASS(TppVexaSubmenuItem, TppVexaCustomItem, [](TClassBuilder<TppVexaSubmenuItem>& b) {
  using I = TppVexaSubmenuItem;
  b.Property("Action", &I::GetAction, &I::SetAction);
  b.Property("AlwaysSelectFirst", &I::GetAlwaysSelectFirst, &I::SetAlwaysSelectFirst).Default(0);
  b.Property("AutoCheck", &I::GetAutoCheck, &I::SetAutoCheck).Default(0).Stored(&I::IsAutoCheckStored);
  b.Property("Caption", &I::GetCaption, &I::SetCaption).Stored(&I::IsCaptionStored);
  b.Property("Checked", &I::GetChecked, &I::SetChecked).Default(0).Stored(&I::IsCheckedStored);
  b.Property("DisplayMode", &I::GetDisplayMode, &I::SetDisplayMode).Default(nbdmDefault);
  // This property has no field of its own: it reads and writes the ibSplitButton style bit.
  b.Property("DropdownCombo", &I::GetDropdownCombo, &I::SetDropdownCombo).Default(0);
  b.Property("Enabled", &I::GetEnabled, &I::SetEnabled).Default(1).Stored(&I::IsEnabledStored);
  b.Property("FontSettings", &I::GetFontSettings, &I::SetFontSettings);
  b.Property("GroupIndex", &I::GetGroupIndex, &I::SetGroupIndex).Default(0);
  b.Property("HelpContext", &I::GetHelpContext, &I::SetHelpContext).Default(0).Stored(&I::IsHelpContextStored);
  b.Property("Hint", &I::GetHint, &I::SetHint).Stored(&I::IsHintStored);
  // The default is -1 because 0 is a valid image index; the viewer shows no glyph for a negative
  // one.
  b.Property("ImageIndex", &I::GetImageIndex, &I::SetImageIndex).Default(-1).Stored(&I::IsImageIndexStored);
  b.Property("Images", &I::GetImages, &I::SetImages);
  b.Property("InheritOptions", &I::GetInheritOptions, &I::SetInheritOptions).Default(1);
  // With vexalAuto the viewer picks the layout from the options and the orientation, and only then
  // may a caption be turned in a vertical toolbar.
  b.Property("Layout", &I::GetLayout, &I::SetLayout).Default(vexalAuto);
  b.Property("LinkSubitems", &I::GetLinkSubitems, &I::SetLinkSubitems);
  b.Property("MaskOptions", &I::GetMaskOptions, &I::SetMaskOptions).Default(0);
  b.Property("MinHeight", &I::GetMinHeight, &I::SetMinHeight).Default(0);
  // A minimum of 0 has no effect, since the viewer takes the larger of this value and the measured
  // size.
  b.Property("MinWidth", &I::GetMinWidth, &I::SetMinWidth).Default(0);
  b.Property("Options", &I::GetOptions, &I::SetOptions).Default(0);
  b.Property("ShortCut", &I::GetShortCut, &I::SetShortCut).Default(0).Stored(&I::IsShortCutStored);
  b.Property("Stretch", &I::GetStretch, &I::SetStretch).Default(0);
  b.Property("SubMenuImages", &I::GetSubMenuImages, &I::SetSubMenuImages);
  b.Property("ToolBoxPopup", &I::GetToolBoxPopup, &I::SetToolBoxPopup).Default(0);
  b.Property("Visible", &I::GetVisible, &I::SetVisible).Default(1).Stored(&I::IsVisibleStored);
  b.Property("OnAdjustFont", &I::GetOnAdjustFont, &I::SetOnAdjustFont);
  b.Property("OnDrawImage", &I::GetOnDrawImage, &I::SetOnDrawImage);
  b.Property("OnClick", &I::GetOnClick, &I::SetOnClick).Stored(&I::IsOnClickStored);
  b.Property("OnPopup", &I::GetOnPopup, &I::SetOnPopup);
  b.Property("OnSelect", &I::GetOnSelect, &I::SetOnSelect);
})
FOLIAN_IMPLEMENT_CLASS(TppVexaSeparatorItem, TppTBSeparatorItem, [](TClassBuilder<TppVexaSeparatorItem>& b) {
  using I = TppVexaSeparatorItem;
  // The default -1 leaves the size to the theme; 0 is a real size, for a separator that takes no
  // room and paints nothing.
  b.Property("Size", &I::GetSize, &I::SetSize).Default(-1);
  b.Property("MaskOptions", &I::GetMaskOptions, &I::SetMaskOptions).Default(0);
  b.Property("Options", &I::GetOptions, &I::SetOptions).Default(0);
})
FOLIAN_IMPLEMENT_CLASS(TppVexaSeparatorItemViewer, TppTBSeparatorItemViewer, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaPopupView, TppTBPopupView, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaPopupWindow, TppTBPopupWindow, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaChevronPopupWindow, TppVexaPopupWindow, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaChevronItem, TppTBChevronItem, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaChevronItemViewer, TppTBItemViewer, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaRootItem, TppTBRootItem, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaPopupMenu, TppTBPopupMenu, nullptr)

namespace {

// True only when every bit of Kind is set. Callers pass combinations such as vkPopup |
// vkChevronPopup, and a plain non-zero test would accept any popup for those.
bool HasKind(Cardinal Flags, Cardinal Kind) { return (Flags & Kind) == Kind; }

bool Designing(TppTBCustomItem* Item) { return Item->ComponentState().Contains(csDesigning); }

// The framework's popup placement with the theme's one-pixel adjustment.
void FlushPlacement(TppTBCustomItem* Item, TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                    TppTBPopupPlacement& Placement, bool SoundRule) {
  // A theme without flush popups gets the framework's placement alone, and SoundRule is then
  // ignored.
  if (!ppActiveTheme()->BooleanMetric(bmPopupFlushWithOpener)) {
    // The qualified name bypasses virtual dispatch. The PositionPopup overrides below call this
    // helper, so a virtual call here would come back to them without end.
    Item->TppTBCustomItem::PositionPopup(ParentView, PopupWindow, Placement);
    return;
  }
  // The order matters: the framework must place the popup with the adjusted values, and the size
  // is put back only after it has used them.
  ppAdjustPopupPosition(Placement);
  Item->TppTBCustomItem::PositionPopup(ParentView, PopupWindow, Placement);
  ppRestorePopupSize(Placement);
  // This overwrites whatever the framework chose for PlaySound: list popups open silently, other
  // kinds with sound.
  if (SoundRule)
    Placement.PlaySound = !HasKind(ppWindowViewFlags(PopupWindow), vkPopup | vkListPopup);
}

}  // namespace

// ---- submenu item ---------------------------------------------------------------------------

TppVexaSubmenuItem::TppVexaSubmenuItem(TComponent* AOwner) : TppVexaCustomItem(AOwner) {
  // The bits are added to the inherited style instead of replacing it. With ibOpensSubmenu and no
  // ibSplitButton, the viewer's PointOnMainPart answers false for the whole face, so a mouse
  // release there does not execute the item.
  SetItemStyle(ItemStyle() + TppTBItemBehaviour{ibOpensSubmenu, ibSubmenuItem});
}

// The style bit is the only storage, so the property and the viewers that test ibSplitButton
// cannot disagree.
bool TppVexaSubmenuItem::GetDropdownCombo() const { return ItemStyle().Contains(ibSplitButton); }

void TppVexaSubmenuItem::SetDropdownCombo(bool Value) {
  if (Value == GetDropdownCombo()) return;
  SetItemStyle(Value ? ItemStyle() + TppTBItemBehaviour{ibSplitButton}
                     : ItemStyle() - TppTBItemBehaviour{ibSplitButton});
  // Announced after the style has changed, because a split button measures wider by the theme's
  // drop-down width.
  Change(true);
}

// ---- separator ------------------------------------------------------------------------------

TppTBItemViewerClass TppVexaSeparatorItem::ViewerClassFor(TppTBView*) {
  return &ppTBNewViewer<TppVexaSeparatorItemViewer>;
}

void TppVexaSeparatorItem::SetSize(Integer Value) {
  // Clamping comes before the comparison, so setting -5 on a separator that already holds -1
  // counts as no change.
  if (Value < -1) Value = -1;
  if (Value == size_) return;
  size_ = Value;
  Change(true);
}

namespace {
// Answers -1 for an item that is not a themed separator, so such an item is sized by the theme
// like one with the default Size.
Integer SeparatorSize(TppTBCustomItem* Item) {
  auto* sep = dynamic_cast<TppVexaSeparatorItem*>(Item);
  return sep ? sep->GetSize() : -1;
}
}  // namespace

// The item's own size comes first, then the theme's metric, then the framework's. A Size of 8
// gives 8 x 8 in toolbar style but 0 x 8 in a menu, where the separator must not widen the lines.
void TppVexaSeparatorItemViewer::CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) {
  const bool toolbarStyle = UsesToolbarStyle();
  const Integer size = SeparatorSize(item_);
  if (size < 0) {
    const Integer s = ppActiveTheme()->IntegerMetric(toolbarStyle ? imToolbarSeparatorSize : imMenuSeparatorSize);
    // A negative metric means the theme sets no size of its own; 0 is accepted as a size.
    if (s < 0) {
      TppTBSeparatorItemViewer::CalcSize(Canvas, AWidth, AHeight);
    } else {
      AWidth = s;
      AHeight = s;
    }
  } else if (toolbarStyle) {
    AWidth = size;
    AHeight = size;
  } else {
    AWidth = 0;
    AHeight = size;
  }
}

void TppVexaSeparatorItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool, bool IsPushed, bool) {
  if (SeparatorSize(item_) == 0) return;
  const bool toolbarStyle = UsesToolbarStyle();
  TppVexaItemState state;
  state.ViewFlags = ppGetViewFlags(view_);
  state.ItemFlags = toolbarStyle ? ifToolbarStyle : 0;
  if (Designing(item_)) state.ItemFlags |= ifDesigning;
  auto* sep = dynamic_cast<TppTBSeparatorItem*>(item_);
  // A blank separator reaches the theme as a disabled one; the state record has no other mark for
  // it here.
  state.IsEnabled = !(sep && sep->GetBlank());
  state.IsPressed = IsPushed;
  state.Vertical = view_->GetOrientation() == vaVertical;
  if (!toolbarStyle) state.GutterWidth = ppMenuGutterWidth(this);
  const bool lineSep = IsLineSep();
  // Tells the theme which way the line runs. In a horizontal toolbar an ordinary separator gives
  // false != false, so the line is upright, while a line separator gives true and lies flat. A
  // vertical toolbar reverses both, and in a popup the line starts out flat.
  bool horizontal = state.Vertical != lineSep || HasKind(state.ViewFlags, vkPopup);
  // A chevron popup holds toolbar buttons, so the popup rule is narrowed: the line lies flat only
  // for a line separator.
  if (HasKind(state.ViewFlags, vkPopup | vkChevronPopup)) horizontal = horizontal && lineSep;
  ppActiveTheme()->DrawSeparator(Canvas, ClientAreaRect, state, horizontal, lineSep);
}

// A tool box popup counts as a toolbar here and in UsesToolbarStyle, by the same test as in the
// item viewer, so separators and buttons in one popup are measured alike.
bool TppVexaSeparatorItemViewer::UsesToolbarSize() {
  return TppTBSeparatorItemViewer::UsesToolbarSize() || HasKind(ppGetViewFlags(view_), vkPopup | vkToolBoxPopup);
}

bool TppVexaSeparatorItemViewer::UsesToolbarStyle() {
  return TppTBSeparatorItemViewer::UsesToolbarStyle() || HasKind(ppGetViewFlags(view_), vkPopup | vkToolBoxPopup);
}

// ---- popup window ---------------------------------------------------------------------------

TppVexaPopupWindow::TppVexaPopupWindow(TComponent* AOwner, TppTBView* ParentView, TppTBCustomItem* ParentItem,
                                       bool Customizing)
    : TppTBPopupWindow(AOwner, ParentView, ParentItem, Customizing) {
  // Paired with the removal in the destructor; the notification list must not keep a window that
  // is gone.
  ppAddThemeNotification(this);
}

TppVexaPopupWindow::~TppVexaPopupWindow() {
  // Done first, so that no theme notice arrives while the rest is torn down.
  ppRemoveThemeNotification(this);
  HideDropShadow();
}

void TppVexaPopupWindow::ThemeMessage(TMessage& Message) {
  // Only the notice sent after the change counts, when the new theme can be asked for its border.
  // A window without a handle has nothing on screen to refresh.
  if (Message.Msg != WM_VEXATHEMENOTICE || Message.WParam != tnAfterChange || !HandleAllocated()) return;
  // The border may change with the colours: frame and client area again.
  RecalcNonClient();
  Invalidate(nullptr, true);
}

// The tests run from the most specific to the general: the chevron by window type, then the parent
// item. Without a view yet, the window reports an ordinary popup menu and the parent item is not
// consulted.
Cardinal TppVexaPopupWindow::ViewKind() const {
  if (dynamic_cast<const TppVexaChevronPopupWindow*>(this)) return vkPopup | vkChevronPopup;
  if (!ExistingView()) return vkPopup | vkPopupMenu;
  TppTBCustomItem* item = ParentItem();
  // The popup of an edit item is treated as a tool box, with no property to ask for it.
  if (dynamic_cast<TppVexaEditItem*>(item)) return vkPopup | vkToolBoxPopup;
  if (auto* vexa = dynamic_cast<TppVexaCustomItem*>(item); vexa && vexa->GetToolBoxPopup())
    return vkPopup | vkToolBoxPopup;
  return vkPopup | vkPopupMenu;
}

bool TppVexaPopupWindow::ShadowAllowed() { return !HasKind(ViewKind(), vkPopup | vkListPopup); }

// PaintFrame asks the theme for the same border size with the same kind, so the space reserved and
// the space painted agree.
TPoint TppVexaPopupWindow::FrameSize() const {
  TPoint size;
  ppActiveTheme()->ViewBorderSize(ViewKind(), size);
  return size;
}

TppTBPopupViewClass TppVexaPopupWindow::ViewClassFor() const { return &ppTBNewPopupView<TppVexaPopupView>; }

// Finds the opener in screen coordinates and shifts it into the window's own. An opener at (100,
// 50)-(160, 72) above a window at (100, 72) becomes (0, -22)-(60, 0). The result is empty when
// there is no suitable opener.
TRect TppVexaPopupWindow::OpenerRectInWindow() {
  TRect r;
  TppTBView* parentView = ParentView();
  const bool chevron = dynamic_cast<TppVexaChevronPopupWindow*>(this) != nullptr;
  if (parentView) {
    TppTBItemViewer* v = parentView->OpenViewer();
    // The chevron is let through by window type because its viewer is not a TppVexaItemViewer.
    // UsesToolbarStyle keeps out menu lines, so a submenu opened from one has no opener rectangle.
    if (v && (chevron || dynamic_cast<TppVexaItemViewer*>(v)) && v->UsesToolbarStyle() && parentView->Window()) {
      const TRect& b = v->BoundsRect();
      const TPoint tl = parentView->Window()->ClientToScreen(TPoint{b.Left, b.Top});
      r = Rect(tl.X, tl.Y, tl.X + b.Width(), tl.Y + b.Height());
    }
  } else if (auto* root = dynamic_cast<TppVexaRootItem*>(ParentItem())) {
    // The root's PopupRect lasts only while the popup is made; the window's
    // own paints come later, so the copy kept in FocusRect serves then.
    r = !IsRectEmpty(root->PopupRect) ? root->PopupRect : FocusRect;
  }
  // Tested before the shift, so that a missing opener comes back as plain zeros and not as an
  // offset rectangle.
  if (IsRectEmpty(r)) return TRect{};
  const TRect w = BoundsRect();
  OffsetRect(r, -w.Left, -w.Top);
  return r;
}

void TppVexaPopupWindow::PaintFrame(TDC& DC) {
  TppVexaPopupState info;
  info.WindowHandle = Handle();
  info.ViewFlags = ViewKind();
  info.ParentRect = OpenerRectInWindow();
  ppActiveTheme()->ViewBorderSize(info.ViewFlags, info.BorderSize);
  const TRect r = Rect(0, 0, Width(), Height());
  TRect client = r;
  InflateRect(client, -info.BorderSize.X, -info.BorderSize.Y);
  const Integer saved = DC.SaveDC();
  // Cutting out the client area limits the theme to the border strip. With a border of 2, a 200 x
  // 100 window excludes (2, 2)-(198, 98). SaveDC and RestoreDC keep this clipping from reaching
  // later drawing.
  DC.ExcludeClipRect(client);
  ppActiveTheme()->DrawPopupBorder(DC, r, info);
  DC.RestoreDC(saved);
}

void TppVexaPopupWindow::EraseBackground(TDC& DC) {
  const Cardinal kind = ViewKind();
  const TRect r = ClientRect();
  const TColor color = ppActiveTheme()->ViewColor(kind);
  ppActiveTheme()->DrawBackground(DC, r, r, r, color, false, kind);
}

void TppVexaPopupWindow::ShowDropShadow() {
  const Integer kind = ppActiveTheme()->PopupShadowKind();
  TRect opener;
  TppTBPopupView* view = ExistingView();
  // For other shadow kinds the opener stays empty and the shadow is built from the popup's bounds
  // alone.
  if (kind == psStripsWithOpener && view) {
    TppTBView* parentView = view->ParentView();
    if (parentView) {
      TppTBItemViewer* v = parentView->OpenViewer();
      const bool chevron = dynamic_cast<TppVexaChevronPopupWindow*>(this) != nullptr;
      // An ordinary opener inside a popup menu is left out, so the shadow of a nested submenu does
      // not take in the parent's line.
      if (v && parentView->Window() &&
          (chevron || (dynamic_cast<TppVexaItemViewer*>(v) && !HasKind(ppGetViewFlags(parentView), vkPopup | vkPopupMenu)))) {
        const TRect& b = v->BoundsRect();
        const TPoint tl = parentView->Window()->ClientToScreen(TPoint{b.Left, b.Top});
        opener = Rect(tl.X, tl.Y, tl.X + b.Width(), tl.Y + b.Height());
      }
    } else if (!IsRectEmpty(FocusRect)) {
      opener = FocusRect;
    }
  }
  // The shadow is built from the bounds at this moment, so a moved or resized window needs a new
  // one.
  dropShadow_ = std::make_unique<TShadows>(opener, BoundsRect(), 4, 61, ppLowColor);
  dropShadow_->Show(Handle());
}

void TppVexaPopupWindow::HideDropShadow() { dropShadow_.reset(); }

void TppVexaPopupWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Lets a sender learn the window's kind by message; the answer is complete, so the base class
    // does not see it.
    case ppVexaViewFlagsMsg:
      Message.Result = ViewKind();
      return;
    case WM_ERASEBKGND:
      // A running popup animation is stopped before the background is painted.
      if (HandleAllocated()) ppHaltPopupAnimation(Handle());
      if (Message.WParam) EraseBackground(*reinterpret_cast<TDC*>(Message.WParam));
      // The value 1 tells the system that the background has been erased, so it does not do so
      // itself.
      Message.Result = 1;
      return;
    case WM_TB_POPUPANIMATION: {
      TppTBPopupWindow::WndProc(Message);
      const Integer kind = ppActiveTheme()->PopupShadowKind();
      // The shadow waits until the popup is fully shown, animated or plain. The message may also
      // find the window without a handle or being destroyed, and then no shadow may be created.
      if ((Message.WParam == ppTBAnimFinished || Message.WParam == ppTBAnimShownPlain) && HandleAllocated() &&
          !ComponentState().Contains(csDestroying) && ShadowAllowed() &&
          (kind == psStripsWithOpener || kind == psStripsPopupOnly))
        ShowDropShadow();
      return;
    }
    case WM_WINDOWPOSCHANGED: {
      // The base class handles the new position first, because ShowDropShadow reads BoundsRect.
      TppTBPopupWindow::WndProc(Message);
      const auto* pos = reinterpret_cast<const TWindowPos*>(Message.LParam);
      // The shadow follows a move or resize of the shown window.
      if (pos && !(pos->Flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && dropShadow_) {
        // Hidden first on purpose: assigning a new shadow would destroy the old one only after the
        // new one had been constructed.
        HideDropShadow();
        ShowDropShadow();
      }
      return;
    }
    default:
      break;
  }
  TppTBPopupWindow::WndProc(Message);
}

// ---- chevron --------------------------------------------------------------------------------

TppTBItemViewerClass TppVexaChevronItem::ViewerClassFor(TppTBView*) {
  return &ppTBNewViewer<TppVexaChevronItemViewer>;
}

// The window type matters beyond creation: ViewKind and the opener searches recognise a chevron
// popup by it.
TppTBPopupWindowClass TppVexaChevronItem::PopupWindowClassFor() {
  return &ppTBNewPopupWindow<TppVexaChevronPopupWindow>;
}

void TppVexaChevronItem::PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                                       TppTBPopupPlacement& Placement) {
  // Passing false keeps the PlaySound value the framework's placement leaves.
  FlushPlacement(this, ParentView, PopupWindow, Placement, false);
}

void TppVexaChevronItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                                     bool) {
  TppVexaItemState state;
  state.ViewFlags = ppGetViewFlags(view_);
  state.ItemFlags = ifToolbarStyle;
  if (Designing(item_)) state.ItemFlags |= ifDesigning;
  state.IsEnabled = IsEnabledForPaint();
  state.IsPressed = IsPushed;
  if (IsSelected) {
    if (state.IsEnabled)
      state.Highlight = hlHot;
    else if (!view_->MouseOverSelected())
      state.Highlight = hlDisabledSelected;
  }
  state.Vertical = view_->GetOrientation() == vaVertical;
  ppActiveTheme()->DrawChevron(Canvas, ClientAreaRect, state);
}

// ---- root item ------------------------------------------------------------------------------

TppTBPopupWindow* TppVexaRootItem::CreatePopupBelow(bool SelectFirstItem, const TRect& FocusRect,
                                                    TPopupAlignment Alignment) {
  // The old value is kept and put back on every way out, exceptions included, so a nested call
  // does not disturb the outer one.
  const TRect saved = PopupRect;
  ScopeExit restore([this, saved] { PopupRect = saved; });
  PopupRect = FocusRect;
  TppTBPopupWindow* window =
      CreatePopup(nullptr, nullptr, false, SelectFirstItem, false, TPoint{FocusRect.Left, FocusRect.Bottom}, Alignment);
  // Copied before the function returns, as PopupRect is restored then and the window still needs
  // the rectangle for its border and shadow.
  if (auto* vexa = dynamic_cast<TppVexaPopupWindow*>(window)) vexa->FocusRect = PopupRect;
  return window;
}

void TppVexaRootItem::PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                                    TppTBPopupPlacement& R) {
  // An empty PopupRect means the menu was not opened below a rectangle.
  if (IsRectEmpty(PopupRect)) {
    TppTBCustomItem::PositionPopup(ParentView, PopupWindow, R);
  } else {
    const TRect& m = R.MonitorRect;
    R.ParentItemRect = PopupRect;
    // Flips the popup above the rectangle if it does not fit below but does fit above. With a
    // monitor from 0 to 1000, a rectangle from 900 to 930 and a height of 300, 930 + 300 passes
    // the bottom, and 900 - 300 = 600 becomes Y. With a height of 950 there is no room above
    // either, and the clamp below gives 1000 - 950 = 50.
    if (R.Y + R.H > m.Bottom && PopupRect.Top - R.H >= m.Top) R.Y = PopupRect.Top - R.H;
    if (R.Y < m.Top)
      R.Y = m.Top;
    else if (R.Y + R.H > m.Bottom)
      R.Y = m.Bottom - R.H;
    if (R.Alignment == paRight) R.X = PopupRect.Right - R.W;
    if (R.X + R.W > m.Right) R.X = m.Right - R.W;
    // The left edge is checked last, so it wins when the popup is wider than the monitor.
    if (R.X < m.Left) R.X = m.Left;
  }
  // Then the themed items' placement; with an empty PopupRect the framework's
  // placement therefore runs twice.
  FlushPlacement(this, ParentView, PopupWindow, R, true);
}

TppTBPopupWindowClass TppVexaRootItem::PopupWindowClassFor() { return &ppTBNewPopupWindow<TppVexaPopupWindow>; }

// ---- popup menu -----------------------------------------------------------------------------

namespace {
TppTBRootItem* NewVexaRootItem(TComponent* Owner) { return new TppVexaRootItem(Owner); }
}  // namespace

TppVexaPopupMenu::TppVexaPopupMenu(TComponent* AOwner) : TppTBPopupMenu(AOwner, &NewVexaRootItem) {}

// The cast is unchecked and relies on the constructor passing NewVexaRootItem; a different factory
// there would break it.
TppVexaRootItem* TppVexaPopupMenu::VexaItems() const { return static_cast<TppVexaRootItem*>(Items()); }

void ppRunPopupBelow(TppVexaRootItem* Root, const TRect& Rect, bool TrackRightButton, TPopupAlignment Alignment) {
  // The lambda captures by reference, so it must run before this function returns.
  ppTBRunContextMenu([&] { return Root->CreatePopupBelow(false, Rect, Alignment); }, TrackRightButton);
}

void TppVexaPopupMenu::PopupBelow(const TRect& Rect) {
  // The same bottom-left corner that CreatePopupBelow hands on as the popup's position.
  SetPopupPoint(TPoint{Rect.Left, Rect.Bottom});
  ppRunPopupBelow(VexaItems(), Rect, GetTrackButton() == tbRightButton, GetAlignment());
}

void ppPopupMenuAtRect(TppVexaPopupMenu* PopupMenu, const TRect& Rect) { PopupMenu->PopupBelow(Rect); }
