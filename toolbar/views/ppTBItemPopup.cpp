// Popups of an item: the default viewer and popup window classes, creating
// and placing the popup window, running a popup menu from a screen point.
// These operations of the item build views, so they live with the views.
#include "platform/core/ScopeGuard.h"
#include "platform/window/SysColors.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

TppTBItemViewerClass TppTBCustomItem::ViewerClassFor(TppTBView*) {
  return &ppTBNewViewer<TppTBItemViewer>;
}

TppTBItemViewerClass TppTBSeparatorItem::ViewerClassFor(TppTBView*) {
  return &ppTBNewViewer<TppTBSeparatorItemViewer>;
}

TppTBPopupWindowClass TppTBCustomItem::PopupWindowClassFor() {
  return &ppTBNewPopupWindow<TppTBPopupWindow>;
}

TppTBPopupWindow* TppTBCustomItem::CreatePopup(TppTBView* ParentView,
                                               TppTBItemViewer* ParentViewer,
                                               bool PositionAsSubmenu, bool SelectFirstItem,
                                               bool Customizing, const TPoint& APopupPoint,
                                               TPopupAlignment Alignment) {
  TppTBCustomItem* linked = ppResolveLinkedItems(this);
  if (linked != this) linked->DoPopup(this, true);
  DoPopup(this, false);

  TppTBView* chevronView = ClippedItemsView();
  TppTBCustomItem* shownItem =
      chevronView && chevronView->ParentItem() ? chevronView->ParentItem() : this;
  // A half-built window goes again when anything below fails.
  TComponentPtr<TppTBPopupWindow> window(
      PopupWindowClassFor()(nullptr, ParentView, shownItem, Customizing));
  TppTBPopupView* view = window->View();
  if (chevronView) {
    view->SetChevronParentView(chevronView);
    view->SetIsToolbar(true);
    view->SetStyle(view->GetStyle() +
                   (chevronView->GetStyle() * TppTBViewMode{vmHintsAlways}));
    window->SetColor(clBtnFace);
  }

  // The opener in screen coordinates, and the monitor the popup stays on.
  TRect opener;
  TRect monitor;
  if (ParentView) {
    ParentView->EnsureLayout();
    const TRect r = ParentViewer ? ParentViewer->BoundsRect() : TRect{};
    const TPoint topLeft = ParentView->Window()->ClientToScreen(r.TopLeft());
    const TPoint bottomRight = ParentView->Window()->ClientToScreen(r.BottomRight());
    opener = Rect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
    monitor = ParentView->MonitorRect();
    if (IsRectEmpty(monitor)) monitor = ppMonitorRectForRect(opener, false);
  } else {
    opener = Rect(APopupPoint.X, APopupPoint.Y, APopupPoint.X, APopupPoint.Y);
    monitor = ppMonitorRectForPoint(APopupPoint, false);
  }
  view->SetMonitorRect(monitor);

  // Long menus scroll; a chevron popup wraps its buttons into rows.
  const TPoint nc = window->FrameSize();
  if (!chevronView)
    view->SetMaxHeight(monitor.Height() - 2 * nc.Y);
  else
    view->SetWrapOffset(monitor.Width() - 2 * nc.X);

  if (SelectFirstItem) view->Select(view->FirstSelectableViewer(), false);
  TPoint size;
  view->Relayout(size);
  const Integer w = size.X + 2 * nc.X;
  const Integer h = size.Y + 2 * nc.Y;

  Integer x, y;
  if (ParentView && PositionAsSubmenu) {
    x = opener.Right - nc.X;
    y = opener.Top - nc.Y;
  } else if (chevronView) {
    if (chevronView->GetOrientation() == vaVertical) {
      x = opener.Left - w;
      y = opener.Top;
    } else {
      x = opener.Right - w;
      y = opener.Bottom;
    }
  } else if (ParentView && ParentView->GetOrientation() == vaVertical) {
    x = opener.Left - w;
    y = opener.Top;
  } else if (ParentView) {
    x = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? opener.Right - w : opener.Left;
    y = opener.Bottom;
  } else {
    x = APopupPoint.X;
    y = APopupPoint.Y;
    if (Alignment == paRight)
      x -= w;
    else if (Alignment == paCenter)
      x -= w / 2;
  }

  TppTBPopupPlacement placement;
  placement.PositionAsSubmenu = PositionAsSubmenu;
  placement.Alignment = Alignment;
  placement.Opposite = ParentView && ParentView->GetState().Contains(vfFlipped);
  placement.MonitorRect = monitor;
  placement.ParentItemRect = opener;
  placement.NCSize = nc;
  placement.X = x;
  placement.Y = y;
  placement.W = w;
  placement.H = h;
  placement.AnimDir = 0;
  placement.PlaySound = true;
  PositionPopup(ParentView, window.get(), placement);
  window->SetAnimationDirection(placement.AnimDir);
  // A popup menu's own popup shows as the menu says.
  auto* menu = ParentView ? nullptr : dynamic_cast<TppTBPopupMenu*>(AssignedParentComponent());
  if (menu) window->SetMenuAnimation(menu->GetMenuAnimation());
  window->SetBounds(placement.X, placement.Y, placement.W, placement.H);

  if (ParentView) {
    window->FreeNotification(ParentView);
    ParentView->SetOpenPopup(ParentViewer, view, window.get());
    if (ParentView->IsToolbar()) {
      ParentView->SetViewState(ParentView->GetState() + TppTBViewFlags{vfMenusFollowSelection});
      if (ParentViewer) ParentView->InvalidateViewer(ParentViewer);
      ParentView->Window()->Update();
    }
  }

  view->SetViewState(view->GetState() + TppTBViewFlags{vfPaintInOrder});
  // A "MenuPopup" sound would play with the showing; this system has no
  // sound scheme (ppSoundEventActive answers False), so the window just shows.
  window->SetShowing(true);
  if (view->Selected()) view->ReportAccFocus();
  return window.release();
}

void TppTBCustomItem::PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                                    TppTBPopupPlacement& Placement) {
  TppTBPopupOpener opener;
  opener.HasParentView = ParentView != nullptr;
  opener.ParentVertical = ParentView && ParentView->GetOrientation() == vaVertical;
  if (ParentView) {
    // Shown viewers of the opening view that the popup placed at (x, y)
    // would touch or cover, in the view window's client coordinates.
    opener.CountObscured = [ParentView, &Placement](Integer x, Integer y) {
      const TPoint tl = ParentView->Window()->ScreenToClient(Point(x, y));
      const TRect r = Bounds(tl.X, tl.Y, Placement.W, Placement.H);
      Integer n = 0;
      for (Integer i = 0; i < ParentView->ViewerCount(); ++i) {
        TppTBItemViewer* v = ParentView->Viewers(i);
        if (!v->GetShow()) continue;
        const TRect& b = v->BoundsRect();
        if (b.Left <= r.Right && r.Left <= b.Right && b.Top <= r.Bottom && r.Top <= b.Bottom) ++n;
      }
      return n;
    };
  }
  if (ppTBCalcPopupPosition(Placement, opener) && PopupWindow) {
    TppTBPopupView* view = PopupWindow->View();
    view->SetViewState(view->GetState() + TppTBViewFlags{vfFlipped});
  }
}

namespace {
// The popup rectangle and the opener intersect (touching edges do not count).
bool Overlaps(const TppTBPopupPlacement& p, Integer x, Integer y) {
  const TRect& o = p.ParentItemRect;
  return x < o.Right && o.Left < x + p.W && y < o.Bottom && o.Top < y + p.H;
}
}  // namespace

bool ppTBCalcPopupPosition(TppTBPopupPlacement& p, const TppTBPopupOpener& opener) {
  const TRect& mon = p.MonitorRect;
  const TRect& op = p.ParentItemRect;
  const bool verticalParent = opener.HasParentView && opener.ParentVertical;
  auto obscured = [&](Integer x, Integer y) -> Integer {
    return opener.HasParentView && opener.CountObscured ? opener.CountObscured(x, y) : 0;
  };
  bool flipped = false;

  // Vertical fit: above the opener (a submenu: level with its bottom) when
  // there is room, else pushed inside the monitor.
  if (p.Y + p.H > mon.Bottom && !verticalParent) {
    const Integer b = p.PositionAsSubmenu ? op.Bottom + p.NCSize.Y : op.Top;
    if (b - p.H >= mon.Top) p.Y = b - p.H;
  }
  if (p.Y + p.H > mon.Bottom) p.Y = mon.Bottom - p.H;
  if (p.Y < mon.Top) p.Y = mon.Top;

  if (p.PositionAsSubmenu) {
    // A submenu opens to the left when it does not fit to the right, or
    // when its parent opened to the left already (unless it does not fit
    // there either).
    for (;;) {
      if (p.Opposite || p.X + p.W > mon.Right) {
        const Integer candidate = (opener.HasParentView ? op.Left + p.NCSize.X : p.X) - p.W;
        if (p.Opposite && candidate < mon.Left) {
          p.Opposite = false;
          continue;
        }
        p.X = candidate;
        flipped = true;
      }
      break;
    }
    if (p.X < mon.Left) p.X = mon.Left;
  } else {
    if (!opener.HasParentView && p.Alignment == paRight && p.X < mon.Left) p.X += p.W;
    if (p.X + p.W > mon.Right) {
      if (opener.HasParentView || p.Alignment != paLeft)
        p.X = mon.Right - p.W;
      else
        p.X = p.X - p.W;
    }
    if (p.X < mon.Left) p.X = mon.Left;

    if (verticalParent) {
      // Beside a vertical toolbar: to the right of the opener when that
      // hides fewer of its buttons or the popup would cover the opener.
      if (op.Right + p.W <= mon.Right &&
          (obscured(op.Right, p.Y) < obscured(p.X, p.Y) || Overlaps(p, p.X, p.Y)))
        p.X = op.Right;
      if (Overlaps(p, p.X, p.Y)) {
        p.Y = op.Bottom + p.H <= mon.Bottom ? op.Bottom : op.Top - p.H;
        if (p.Y < mon.Top) p.Y = mon.Top;
      }
    } else {
      // Above the opener when that hides fewer buttons or the popup would
      // cover the opener; still covering it: beside it.
      if (op.Top - p.H >= mon.Top &&
          (obscured(p.X, op.Top - p.H) < obscured(p.X, p.Y) || Overlaps(p, p.X, p.Y)))
        p.Y = op.Top - p.H;
      if (Overlaps(p, p.X, p.Y)) {
        p.X = op.Right + p.W <= mon.Right ? op.Right : op.Left - p.W;
        if (p.X < mon.Left) p.X = mon.Left;
      }
    }
  }

  // The side the show animation comes from.
  if (p.PositionAsSubmenu) {
    p.AnimDir = p.X + p.W / 2 < op.Left + op.Width() / 2 ? ppTBAnimLeft : ppTBAnimRight;
  } else {
    p.AnimDir = 0;
    if (p.Y >= op.Bottom)
      p.AnimDir |= ppTBAnimDown;
    else if (p.Y + p.H <= op.Top)
      p.AnimDir |= ppTBAnimUp;
    if (p.X >= op.Right)
      p.AnimDir |= ppTBAnimRight;
    else if (p.X + p.W <= op.Left)
      p.AnimDir |= ppTBAnimLeft;
  }
  return flipped;
}

void TppTBCustomItem::Popup(Integer X, Integer Y, bool TrackRightButton,
                            TPopupAlignment Alignment) {
  PopupEx(false, TrackRightButton, Point(X, Y), Alignment);
}

void TppTBCustomItem::PopupEx(bool SelectFirstItem, bool TrackRightButton, const TPoint& P,
                              TPopupAlignment Alignment) {
  ppTBRunContextMenu(
      [&] { return CreatePopup(nullptr, nullptr, false, SelectFirstItem, false, P, Alignment); },
      TrackRightButton);
}

void ppTBRunContextMenu(const std::function<TppTBPopupWindow*()>& Create, bool TrackRightButton) {
  // The handler captures the mouse with a hidden window of its own; it goes
  // after the popup window.
  auto handler = std::make_unique<TppTBModalHandler>(NoWindow);
  TppTBDoneActionData done;
  {
    TComponentPtr<TppTBPopupWindow> window(Create());
    TppTBPopupView* view = window->View();
    // Runs before the window goes (declared after it).
    ScopeExit leaveLoop([view] { view->SetViewState(view->GetState() - TppTBViewFlags{vfInLoop}); });
    // The release of the button that opened a context menu does not close it.
    view->SetViewState(view->GetState() + TppTBViewFlags{vfSkipFirstRelease});
    handler->RunLoop(view, false, false, false, TrackRightButton);
    done = view->DoneActionData();
  }
  handler.reset();
  ppExecuteMenuResult(done);
}
