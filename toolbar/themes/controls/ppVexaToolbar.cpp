/*
 * Paints and lays out toolbars, their docks and their floating frames through the active theme.
 * The toolbar boils its state down to view flags and a cached paint colour, and hands both to the
 * theme for margins, borders and backgrounds; other windows get them by sending messages to its
 * WndProc. A docked toolbar borrows the dock's background and must line it up with its own
 * coordinates, while a floating one leaves its frame to the floating parent. Theme changes come in
 * two stages that hold and release layout updates, so the before and after notices belong
 * together.
 */
#include "toolbar/themes/controls/ppVexaToolbar.h"

#include <cstdlib>
#include <vector>

#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/ppVexaNexus.h"

FOLIAN_IMPLEMENT_CLASS(TppVexaToolbarView, TppTBToolbarView, nullptr)
// The control's own properties (Align, Caption, Font, Visible, the mouse
// events ...) come from the control classes.
FOLIAN_IMPLEMENT_CLASS(TppVexaToolbar, TppTBCustomToolbar, [](TClassBuilder<TppVexaToolbar>& b) {
  using T = TppVexaToolbar;
  // The defaults declared in this list repeat initial values set elsewhere: DblClickUndock 0 and
  // Color clNone match what the constructor sets. Change both places together.
  b.Property("ActivateParent", &T::GetActivateParent, &T::SetActivateParent).Default(1);
  b.Property("AutoResize", &T::GetAutoResize, &T::SetAutoResize).Default(1);
  b.Property("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
  b.Property("ChevronHint", &T::GetChevronHint, &T::SetChevronHint).Stored(&T::IsChevronHintStored);
  b.Property("ChevronMoveItems", &T::GetChevronMoveItems, &T::SetChevronMoveItems).Default(1);
  b.Property("ChevronPriorityForNewItems", &T::GetChevronPriorityForNewItems, &T::SetChevronPriorityForNewItems)
      .Default(tbcpHighest);
  b.Property("CloseButton", &T::GetCloseButton, &T::SetCloseButton).Default(1);
  b.Property("CloseButtonWhenDocked", &T::GetCloseButtonWhenDocked, &T::SetCloseButtonWhenDocked).Default(0);
  b.Property("DblClickUndock", &T::GetDblClickUndock, &T::SetDblClickUndock).Default(0);
  b.Property("DefaultDock", &T::GetDefaultDock, &T::SetDefaultDock);
  b.Property("DockableTo", &T::GetDockableTo, &T::SetDockableTo).Default(15);
  b.Property("DockMode", &T::GetDockMode, &T::SetDockMode).Default(dmCanFloat);
  b.Property("DockPos", &T::GetDockPos, &T::SetDockPos).Default(-1);
  b.Property("DockRow", &T::GetDockRow, &T::SetDockRow).Default(0);
  b.Property("DragHandleStyle", &T::GetDragHandleStyle, &T::SetDragHandleStyle).Default(dhSingle);
  b.Property("FloatingMode", &T::GetFloatingMode, &T::SetFloatingMode).Default(fmOnTopOfParentForm);
  b.Property("FullSize", &T::GetFullSize, &T::SetFullSize).Default(0);
  b.Property("HideWhenInactive", &T::GetHideWhenInactive, &T::SetHideWhenInactive).Default(1);
  b.Property("Images", &T::GetImages, &T::SetImages);
  b.Property("ItemTransparency", &T::GetItemTransparency, &T::SetItemTransparency).Default(itAuto);
  b.Property("LastDock", &T::GetLastDock, &T::SetLastDock).Stored(&T::IsLastDockStored);
  b.Property("LinkSubitems", &T::GetLinkSubitems, &T::SetLinkSubitems);
  b.Property("MenuBar", &T::GetMenuBar, &T::SetMenuBar).Default(0);
  b.Property("Options", &T::GetOptions, &T::SetOptions).Default(0);
  b.Property("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
  b.Property("ProcessShortCuts", &T::GetProcessShortCuts, &T::SetProcessShortCuts).Default(0);
  b.Property("Resizable", &T::GetResizable, &T::SetResizable).Default(1);
  b.Property("ShowCaption", &T::GetShowCaption, &T::SetShowCaption).Default(1);
  b.Property("ShrinkMode", &T::GetShrinkMode, &T::SetShrinkMode).Default(tbsmChevron);
  b.Property("SmoothDrag", &T::GetSmoothDrag, &T::SetSmoothDrag).Default(1);
  b.Property("SnapDistance", &T::GetSnapDistance, &T::SetSnapDistance).Default(0);
  b.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(0);
  b.Property("SystemFont", &T::GetSystemFont, &T::SetSystemFont).Default(1);
  b.Property("UpdateActions", &T::GetUpdateActions, &T::SetUpdateActions).Default(1);
  b.Property("UseLastDock", &T::GetUseLastDock, &T::SetUseLastDock).Default(1);
  b.Property("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(clNone);
  b.Property("OnClose", &T::GetOnClose, &T::SetOnClose);
  b.Property("OnCloseQuery", &T::GetOnCloseQuery, &T::SetOnCloseQuery);
  b.Property("OnContextPopup", &T::GetOnContextPopup, &T::SetOnContextPopup);
  b.Property("OnMove", &T::GetOnMove, &T::SetOnMove);
  b.Property("OnRecreated", &T::GetOnRecreated, &T::SetOnRecreated);
  b.Property("OnRecreating", &T::GetOnRecreating, &T::SetOnRecreating);
  b.Property("OnDockChanged", &T::GetOnDockChanged, &T::SetOnDockChanged);
  b.Property("OnDockChanging", &T::GetOnDockChanging, &T::SetOnDockChanging);
  b.Property("OnDockChangingHidden", &T::GetOnDockChangingHidden, &T::SetOnDockChangingHidden);
  b.Property("OnShortCut", &T::GetOnShortCut, &T::SetOnShortCut);
  b.Property("OnVisibleChanged", &T::GetOnVisibleChanged, &T::SetOnVisibleChanged);
})
FOLIAN_IMPLEMENT_CLASS(TppVexaFloatingWindowParent, TppTBFloatingWindowParent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaDock, TppTBDock, [](TClassBuilder<TppVexaDock>& b) {
  b.Property("Color", &TppVexaDock::GetColor, &TppVexaDock::SetColor).Type(ColorTypeInfo()).Default(clNone);
  b.Property("UseParentBackground", &TppVexaDock::GetUseParentBackground, &TppVexaDock::SetUseParentBackground)
      .Default(0);
})

namespace {

// True when every bit of Kind is set, which matters for kinds made of several bits: Flags 2
// against Kind 6 gives false, although one bit matches.
bool HasKind(Cardinal Flags, Cardinal Kind) { return (Flags & Kind) == Kind; }

TppTBChevronItem* NewChevronItem(TComponent* Owner) { return new TppVexaChevronItem(Owner); }

TppTBToolbarView* NewToolbarView(TComponent* Owner, IppTBToolbarViewHost* Host, TppTBCustomItem* Root,
                                 TWindow* Window, bool UsePriorityList) {
  return new TppVexaToolbarView(Owner, Host, Root, Window, UsePriorityList);
}

TppTBFloatingWindowParent* NewFloatingParent(TppTBCustomDockableWindow*) {
  return new TppVexaFloatingWindowParent(nullptr);
}

// Collects the factories that the base constructor receives, so that it can create the themed
// chevron and view. It is a free function because it runs before the toolbar's own members exist.
TppTBToolbarClasses VexaClasses() {
  TppTBToolbarClasses c;
  c.ChevronItem = &NewChevronItem;
  c.View = &NewToolbarView;
  return c;
}

// A rectangle of one control's client area in another's client coordinates.
TRect ClientRectIn(TWindowedControl* From, TWindowedControl* To) {
  // Goes through screen coordinates, so the two controls need not be parent and child. With From
  // at screen (100, 50) and To at (140, 60), the result starts at (-40, -10).
  const TPoint tl = To->ScreenToClient(From->ClientToScreen(TPoint{0, 0}));
  return Rect(tl.X, tl.Y, tl.X + From->GetClientWidth(), tl.Y + From->GetClientHeight());
}

}  // namespace

// ---- toolbar view ------------------------------------------------------------------------------

TppTBLayoutMargins TppVexaToolbarView::LayoutMargins(TppTBViewAxis AOrientation) {
  // The flags describe the view as it is now, but margins may be asked for another orientation.
  // For toolbars and dock panels the floating bit therefore follows AOrientation instead of the
  // current state.
  Cardinal flags = ppGetViewFlags(this);
  if (HasKind(flags, vkToolbar) || HasKind(flags, vkDockPanel)) {
    if (AOrientation == vaFloating)
      flags |= vkFloating;
    else
      flags &= ~vkFloating;
  }
  TppVexaInsets m;
  ppActiveTheme()->ViewMargins(flags, m);
  return TppTBLayoutMargins{m.LeftWidth, m.TopHeight, m.RightWidth, m.BottomHeight};
}

// ---- toolbar -------------------------------------------------------------------------------------

TppVexaToolbar::TppVexaToolbar(TComponent* AOwner) : TppTBCustomToolbar(AOwner, VexaClasses()) {
  // clNone means that the toolbar has no colour of its own; UpdatePaintColor then takes one from
  // the parent or the theme.
  SetColor(clNone);
  SetDblClickUndock(false);
  ppAddThemedControl(this);
  UpdatePaintColor();
}

TppVexaToolbar::~TppVexaToolbar() { ppRemoveThemedControl(this); }

// Takes the toolbar off the themed list before the base class begins its teardown. The destructor
// asks for the removal again, so the call can come twice for one toolbar.
void TppVexaToolbar::Destroying() {
  ppRemoveThemedControl(this);
  TppTBCustomToolbar::Destroying();
}

// Builds the flags afresh from the current state on each call, so nothing needs updating when
// docking or properties change. With itAuto, an embedded toolbar (neither docked nor floating)
// gets vkOpaqueItems and a docked or floating one does not; itDisable sets it everywhere.
Cardinal TppVexaToolbar::ViewKind() const {
  Cardinal flags = GetMenuBar() ? (vkToolbar | vkMenuBar) : (vkToolbar | vkPlainToolbar);
  if (Floating()) flags |= vkFloating;
  if (GetResizable()) flags |= vkResizable;
  if (itemTransparency_ == itDisable || (itemTransparency_ == itAuto && !Docked() && !Floating()))
    flags |= vkOpaqueItems;
  return flags;
}

// Refreshes the cached paintColor_. The toolbar's own colour wins, then the parent's for an
// embedded toolbar, then the theme's for the current view kind. With no source at hand the cache
// holds clNone. Run it again after anything that changes one of these inputs.
void TppVexaToolbar::UpdatePaintColor() {
  TColor color = GetColor();
  if (color == clNone) {
    if (!Docked() && !Floating() && GetParent())
      color = ppWindowBackColor(GetParent());
    else if (ppActiveTheme())
      color = ppActiveTheme()->ViewColor(ViewKind());
  }
  paintColor_ = color;
}

void TppVexaToolbar::RefreshInheritedColor() {
  // The parent tells no child of its colour changes (only ParentColor
  // children hear them), so an embedded toolbar without a colour of its own
  // asks again whenever it needs the colour.
  if (GetColor() == clNone && !Docked() && !Floating()) UpdatePaintColor();
}

// A repaint is enough here, because ViewKind reads the new value the next time it is asked.
void TppVexaToolbar::SetItemTransparency(TppVexaItemTransparency Value) {
  itemTransparency_ = Value;
  Invalidate();
}

void TppVexaToolbar::SetSnapDistance(Integer Value) {
  // Negative distances become 0, which turns snapping off.
  snapDistance_ = Value < 0 ? 0 : Value;
  // While there is no themed floating parent the value just stays in the field; SetParent passes
  // it on later.
  if (auto* parent = dynamic_cast<TppVexaFloatingWindowParent*>(FloatingParent()))
    parent->SetSnapDistance(snapDistance_);
}

void TppVexaToolbar::FillToolbarInfo(TppVexaToolbarState& Info) {
  Info = TppVexaToolbarState{};
  Info.WindowHandle = Handle();
  Info.ViewFlags = ViewKind();
  // Outside a dock this is null, which leaves both Vertical and AllowDrag false.
  TppTBDock* dock = Docked() ? GetCurrentDock() : nullptr;
  Info.Vertical = dock && dock->IsVertical();
  Info.AllowDrag = dock && dock->GetAllowDrag();
  Info.DragHandleStyle = static_cast<Integer>(GetDragHandleStyle());
  Info.ClientWidth = GetClientWidth();
  Info.ClientHeight = GetClientHeight();
  // The button is reported only for a toolbar that can be dragged in its dock. Pressed takes
  // precedence over hot, so the two bits are not set together.
  if (Info.AllowDrag && GetCloseButtonWhenDocked()) {
    Info.CloseButtonState = cbsPresent;
    if (CloseButtonPressed())
      Info.CloseButtonState |= cbsPressed;
    else if (CloseButtonHot())
      Info.CloseButtonState |= cbsHot;
  }
  Info.BorderStyle = static_cast<Byte>(GetBorderStyle());
  ppActiveTheme()->ViewBorderSize(Info.ViewFlags, Info.BorderSize);
  Info.Color = paintColor_;
}

// Draws the non-client area of a docked toolbar: border, drag handle and whatever lies behind
// them. The brush prepared in one of the three branches is still selected when the theme draws the
// border.
void TppVexaToolbar::PaintFrame(TDC& DC) {
  TppTBDock* dock = GetCurrentDock();
  if (!Docked() || !dock || !HandleAllocated()) return;
  TppVexaTheme* theme = ppActiveTheme();
  const bool usingBg = dock->HasBackground();
  TppVexaToolbarState info;
  FillToolbarInfo(info);
  const TRect r = Rect(0, 0, GetWidth(), GetHeight());
  // Works out the client area by taking off the border and then the drag handle, at the top when
  // vertical and at the left otherwise. For a 200 by 26 toolbar with a border of 2 and a handle of
  // 9, it is (11, 2) to (198, 24).
  TRect client = r;
  InflateRect(client, -info.BorderSize.X, -info.BorderSize.Y);
  if (info.Vertical)
    client.Top += ppDragHandleSize(info);
  else
    client.Left += ppDragHandleSize(info);
  const Integer saved = DC.SaveDC();
  // Keeps the frame drawing off the client area, which EraseBackground fills. The clip lasts until
  // RestoreDC.
  DC.ExcludeClipRect(client);
  if (theme->BooleanMetric(bmFillNonClientWithColor)) {
    DC.GetBrush()->SetColor(paintColor_);
    DC.GetBrush()->SetStyle(bsSolid);
  } else if (usingBg) {
    DC.GetBrush()->SetColor(paintColor_);
    // The dock's client area seen from the toolbar's window: for a toolbar at (30, 4) it starts at
    // (-30, -4). The shift makes the pattern run on from the dock into the frame.
    TRect dr = dock->ClientRect();
    OffsetRect(dr, -GetLeft(), -GetTop());
    dock->DrawBackground(DC, dr);
    // A clear brush keeps the dock background just drawn from being covered by a solid fill. A
    // toolbar with its own colour keeps the solid brush.
    if (GetColor() == clNone && dock->GetBackgroundOnToolbars()) DC.GetBrush()->SetStyle(bsClear);
  } else {
    DC.FillRect(r, ppWindowBackColor(dock));
    DC.GetBrush()->SetColor(paintColor_);
    DC.GetBrush()->SetStyle(bsSolid);
  }
  theme->DrawToolbarBorder(DC, r, info);
  DC.RestoreDC(saved);
}

// Lays down the dock's or the parent's background first where one should show through, then lets
// the theme draw over it. The transparent flag tells the theme that those pixels are already in
// place. A toolbar with its own colour skips the first step.
void TppVexaToolbar::EraseBackground(TDC& DC) {
  RefreshInheritedColor();
  const TRect r = ClientRect();
  bool transparent = false;
  TRect dockArea;
  TppTBDock* dock = Docked() ? GetCurrentDock() : nullptr;
  if (dock) dockArea = ClientRectIn(dock, this);
  if (GetColor() == clNone) {
    if (dock && dock->HasBackground() && dock->GetBackgroundOnToolbars() &&
        !ppActiveTheme()->BooleanMetric(bmToolbarHidesDockBackground)) {
      dock->DrawBackground(DC, dockArea);
      transparent = true;
    } else if (!Docked() && !Floating()) {
      ppFillFromParent(this, DC, r);
      transparent = true;
    }
  }
  ppActiveTheme()->DrawBackground(DC, dockArea, r, r, paintColor_, transparent, ViewKind());
}

// Adds vkFloating whatever the present state, so the floating border can be measured while the
// toolbar is still docked.
void TppVexaToolbar::MeasureFloatingBorder(TPoint& Size) {
  ppActiveTheme()->ViewBorderSize(ViewKind() | vkFloating, Size);
}

TppTBFloatingParentClass TppVexaToolbar::FloatingParentClass() { return &NewFloatingParent; }

// The base call comes first because docked state, floating parent and inherited colour all depend
// on the new parent.
void TppVexaToolbar::SetParent(TWinControl* AParent) {
  TppTBCustomToolbar::SetParent(AParent);
  if (auto* parent = dynamic_cast<TppVexaFloatingWindowParent*>(FloatingParent()))
    parent->SetSnapDistance(snapDistance_);
  UpdatePaintColor();
}

// The cached colour is refreshed before any repaint. A docked toolbar also redraws its frame,
// since PaintFrame uses that colour and Invalidate covers only the client area.
void TppVexaToolbar::ColorChanged() {
  TppTBCustomToolbar::ColorChanged();
  UpdatePaintColor();
  if (Docked() && HandleAllocated()) RepaintWithFrame();
  Invalidate();
}

// Repaints the toolbar in two passes to limit flicker: first the items at once, then the gaps
// between them. Hidden items, empty ones and control items are left out of the first pass.
void TppVexaToolbar::RepaintBackground() {
  if (!HandleAllocated()) return;
  std::vector<TRect> items;
  TppTBToolbarView* view = View();
  for (Integer i = 0; i < view->ViewerCount(); ++i) {
    TppTBItemViewer* v = view->Viewers(i);
    if (!v->GetShow() || IsRectEmpty(v->BoundsRect()) || dynamic_cast<TppTBControlItem*>(v->Item())) continue;
    view->InvalidateViewer(v);
    items.push_back(v->BoundsRect());
  }
  // Update paints the invalidated items now. The whole client area is then invalidated and the
  // item rectangles are validated again, so the next paint is confined to the rest. Another order
  // would either erase the fresh items or leave the gaps stale.
  Update();
  InvalidateRect(nullptr, true);
  for (const TRect& r : items) wm::ValidateRect(Handle(), &r);
}

// Holds view updates from tnBeforeChange to tnAfterChange, so that no layout runs on a
// half-changed theme. Afterwards colour, frame and layout are refreshed in turn.
void TppVexaToolbar::ThemeChanged(TWParam Stage) {
  switch (Stage) {
    case tnBeforeChange:
      // The flag makes a repeated notice harmless: BeginUpdate runs once, and EndUpdate runs only
      // if an update is being held.
      if (!themeUpdateHeld_) {
        themeUpdateHeld_ = true;
        View()->BeginUpdate();
      }
      break;
    case tnAfterChange: {
      if (themeUpdateHeld_) {
        themeUpdateHeld_ = false;
        View()->EndUpdate();
      }
      UpdatePaintColor();
      // The border comes from the theme: ask for the non-client area again.
      if (Floating() && FloatingParent())
        FloatingParent()->RefreshFrame();
      else if (HandleAllocated())
        RefreshFrame();
      Invalidate();
      // Sizes come from the theme too: measure again and let the dock arrange.
      View()->MarkLayoutStale();
      // The toolbar settles its own size before the dock places its windows, because the dock's
      // arrangement depends on those sizes.
      Arrange();
      if (Docked() && GetCurrentDock()) GetCurrentDock()->ArrangeWindows();
      break;
    }
    case tnAppActivated:
    case tnAppDeactivated:
      // Only a menu bar is repainted when the application gains or loses activation.
      if (GetMenuBar()) Invalidate();
      break;
    default:
      break;
  }
}

void TppVexaToolbar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case ppVexaViewFlagsMsg:
      Message.Result = ViewKind();
      return;
    case ppVexaBackColorMsg:
      RefreshInheritedColor();
      // The colour travels back in WParam, and Result 1 says that it was supplied. The unsigned
      // cast keeps a colour with its top bit set from being sign-extended in a 64-bit WParam.
      Message.WParam = static_cast<TWParam>(static_cast<std::uint32_t>(paintColor_));
      Message.Result = 1;
      return;
    case ppVexaThemeRelayMsg:
      ThemeChanged(Message.WParam);
      return;
    case WM_ERASEBKGND:
      // WParam carries a pointer to a TDC here, not a raw device context handle. When it is null
      // nothing is drawn, but the message still counts as handled.
      if (Message.WParam) EraseBackground(*reinterpret_cast<TDC*>(Message.WParam));
      Message.Result = 1;
      return;
    case WM_SIZE: {
      // The base class handles the new size first, so the repaint below sees the items where they
      // now are. During a resize of the dock it is skipped, because TppVexaDock::Resize repaints
      // the toolbars itself.
      TppTBCustomToolbar::WndProc(Message);
      auto* dock = dynamic_cast<TppVexaDock*>(Docked() ? GetCurrentDock() : nullptr);
      if (dock && dock->HasBackground() && dock->GetBackgroundOnToolbars() && !dock->InResize())
        RepaintBackground();
      return;
    }
    default:
      break;
  }
  TppTBCustomToolbar::WndProc(Message);
}

// ---- floating window parent ----------------------------------------------------------------------

TPoint ppVexaSnapPosition(TPoint Pos, TSize Size, const TRect& W, Integer Distance) {
  // A distance of 0 or less leaves the position alone.
  if (Distance <= 0) return Pos;
  // Compares strictly, so a gap equal to Distance does not snap. With W.Right 1920, width 300 and
  // Distance 10, a left of 1613 ends 7 short of the edge and becomes 1620.
  if (std::abs(Pos.X + Size.cx - W.Right) < Distance) Pos.X = W.Right - Size.cx;
  if (std::abs(Pos.Y + Size.cy - W.Bottom) < Distance) Pos.Y = W.Bottom - Size.cy;
  // Left and top are tested last and so win when both sides are in range. With width 1915 in an
  // area from 0 to 1920 and Distance 10, a left of 3 first becomes 5 and then 0.
  if (std::abs(Pos.X - W.Left) < Distance) Pos.X = W.Left;
  if (std::abs(Pos.Y - W.Top) < Distance) Pos.Y = W.Top;
  return Pos;
}

void TppVexaFloatingWindowParent::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Only a pure move snaps. When the size changes too, the bounds pass through untouched, since
  // shifting the position would also move the edge that is not being dragged.
  if (snapDistance_ > 0 && AWidth == GetWidth() && AHeight == GetHeight()) {
    // Uses the proposed rectangle rather than the current one, so a window dragged to another
    // monitor snaps to that monitor's edges.
    const TRect work = ppMonitorRectForRect(Rect(ALeft, ATop, ALeft + AWidth, ATop + AHeight), true);
    const TPoint p = ppVexaSnapPosition(TPoint{ALeft, ATop}, TSize{AWidth, AHeight}, work, snapDistance_);
    ALeft = p.X;
    ATop = p.Y;
  }
  TppTBFloatingWindowParent::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Gathers the state of the frame and of the toolbar inside it for the theme to draw. Parts limits
// the redraw to pieces of the frame, such as the close button alone.
void TppVexaFloatingWindowParent::PaintFloatingFrame(TDC& DC, Integer Parts) {
  TppTBCustomDockableWindow* window = DockableWindow();
  if (!HandleAllocated() || !window) return;
  TppVexaFloatingInfo info;
  info.WindowHandle = Handle();
  info.ChildHandle = window->Handle();
  info.ViewFlags = ppControlViewFlags(window);
  info.ClientWidth = GetClientWidth();
  info.ClientHeight = GetClientHeight();
  info.ShowCaption = window->GetShowCaption();
  window->MeasureFloatingBorder(info.BorderSize);
  // The close button sits in the caption, so without a caption none is reported.
  if (window->GetCloseButton() && window->GetShowCaption()) {
    info.CloseButtonState = cbsPresent;
    if (CloseButtonDown())
      info.CloseButtonState |= cbsPressed;
    else if (closeButtonHot_)
      info.CloseButtonState |= cbsHot;
  }
  info.RedrawPart = static_cast<Cardinal>(Parts);
  info.Caption = GetText();
  info.Color = ppWindowBackColor(window);
  info.CaptionActive = !window->InactiveCaption();
  const TRect r = Rect(0, 0, GetWidth(), GetHeight());
  const Integer saved = DC.SaveDC();
  DC.IntersectClipRect(r);
  DC.GetBrush()->SetColor(info.Color);
  DC.GetBrush()->SetStyle(bsSolid);
  ppActiveTheme()->DrawFloatingBorder(DC, r, info);
  DC.RestoreDC(saved);
}

void TppVexaFloatingWindowParent::SetCloseButtonHot(bool Value) {
  // Mouse moves arrive in a stream; leaving early when nothing changed avoids repainting the
  // button for each one.
  if (closeButtonHot_ == Value) return;
  closeButtonHot_ = Value;
  if (HandleAllocated() && GetVisible()) RepaintFloatingParts(ppTBFloatCloseButton);
}

void TppVexaFloatingWindowParent::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCMOUSEMOVE: {
      // For this message WParam holds the hit-test code. It is read before the base handler runs,
      // as that handler gets the message by reference.
      const bool overClose = static_cast<TLResult>(Message.WParam) == ppHTCloseButton;
      TppTBFloatingWindowParent::WndProc(Message);
      // Windows reports the mouse leaving only after a tracking request, and each request serves
      // once, so it is renewed on every move.
      ppBeginMouseTracking(Handle(), 0x12);
      SetCloseButtonHot(overClose);
      return;
    }
    case WM_NCMOUSELEAVE:
      TppTBFloatingWindowParent::WndProc(Message);
      // While this window holds the mouse capture, as during a press, the hot state stays even
      // though the pointer has left.
      if (wm::GetCapture() != Handle()) SetCloseButtonHot(false);
      return;
    case WM_ERASEBKGND:
      // Claims the background as erased without drawing anything.
      Message.Result = 1;
      return;
    default:
      break;
  }
  TppTBFloatingWindowParent::WndProc(Message);
}

// ---- dock -------------------------------------------------------------------------------------------

TppVexaDock::TppVexaDock(TComponent* AOwner) : TppTBDock(AOwner) {
  SetColor(clNone);
  ppAddThemedControl(this);
}

TppVexaDock::~TppVexaDock() { ppRemoveThemedControl(this); }

void TppVexaDock::Destroying() {
  ppRemoveThemedControl(this);
  TppTBDock::Destroying();
}

// The theme paints the dock only if no background object and no colour has been set on it and the
// theme asks to paint docks.
bool TppVexaDock::UsesThemeBackground() {
  return !GetBackground() && GetColor() == clNone && ppActiveTheme()->BooleanMetric(bmPaintDockBackground);
}

// A theme background does not count while WM_MOVE is being handled, so code that asks during the
// base handler sees none. A parent background or one from the base class still counts.
bool TppVexaDock::HasBackground() {
  return useParentBackground_ || (UsesThemeBackground() && !inMove_) || TppTBDock::HasBackground();
}

// Picks the source in a fixed order: parent, theme, then the base class. A new kind of background
// must be added to HasBackground as well, since callers check that first.
void TppVexaDock::DrawBackground(TDC& DC, const TRect& DrawRect) {
  if (useParentBackground_)
    ppFillFromParent(this, DC, ClientRect());
  else if (UsesThemeBackground())
    ppActiveTheme()->DrawDock(DC, ClientRect(), DrawRect, static_cast<Integer>(GetPosition()) + 1);
  else
    TppTBDock::DrawBackground(DC, DrawRect);
}

// The dock's own colour comes first, then the parent's, and clBtnFace when there is no parent.
TColor TppVexaDock::BackColor() {
  if (GetColor() != clNone) return GetColor();
  return GetParent() ? ppWindowBackColor(GetParent()) : clBtnFace;
}

void TppVexaDock::SetUseParentBackground(bool Value) {
  if (useParentBackground_ == Value) return;
  useParentBackground_ = Value;
  if (HandleAllocated()) InvalidateBackgrounds();
}

void TppVexaDock::Resize() {
  TppTBDock::Resize();
  if (!HasBackground()) return;
  Invalidate();
  // A repaint may make a handler free a toolbar: the count is read each time.
  for (Integer i = 0; i < GetToolbarCount(); ++i)
    if (auto* tb = dynamic_cast<TppVexaToolbar*>(GetToolbar(i))) tb->RepaintBackground();
}

// Windowed children are redrawn frame and all, because a docked toolbar may fill its frame with
// the dock's colour. Children without a handle have nothing on screen to refresh.
void TppVexaDock::ColorChanged() {
  TppTBDock::ColorChanged();
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWindowedControl*>(Controls(i)); child && child->HandleAllocated())
      child->RepaintWithFrame();
}

void TppVexaDock::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case ppVexaBackColorMsg:
      Message.WParam = static_cast<TWParam>(static_cast<std::uint32_t>(BackColor()));
      Message.Result = 1;
      return;
    case ppVexaThemeRelayMsg:
      // The dock holds no updates, so the before stage needs no action here.
      if (Message.WParam == tnAfterChange) Invalidate();
      return;
    case WM_ERASEBKGND:
      if (auto* dc = reinterpret_cast<TDC*>(Message.WParam)) {
        if (HasBackground())
          DrawBackground(*dc, ClientRect());
        else
          dc->FillRect(ClientRect(), BackColor());
      }
      Message.Result = 1;
      return;
    case WM_MOVE:
      // The flag is up just while the base handler runs; HasBackground reads it.
      inMove_ = true;
      TppTBDock::WndProc(Message);
      inMove_ = false;
      return;
    case WM_SIZE:
      inResize_ = true;
      TppTBDock::WndProc(Message);
      inResize_ = false;
      return;
    default:
      break;
  }
  TppTBDock::WndProc(Message);
}
