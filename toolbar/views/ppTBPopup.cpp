/*
 * Shows the entries below an item in a popup window of their own, and offers a component that
 * opens such a popup at a point. The window creates its view on first use and hands it painting
 * and hints, while the view sizes the window through AutoSize. Showing is either immediate or
 * animated, and the messages of an animation come back through the window procedure. The view must
 * outlive the window handle, because destroying the handle still uses it. The menu component owns
 * a root item and forwards most of its work and settings to it.
 */
#include "toolbar/views/ppTBPopup.h"

#include <type_traits>

#include "platform/graphics/ImgList.h"

#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBAnimation.h"

FOLIAN_IMPLEMENT_CLASS(TppTBPopupView, TppTBView, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBPopupWindow, TWindow, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBPopupMenu, TComponent, [](TClassBuilder<TppTBPopupMenu>& b) {
  b.Property("Alignment", &TppTBPopupMenu::GetAlignment, &TppTBPopupMenu::SetAlignment).Default(paLeft);
  b.Property("TrackButton", &TppTBPopupMenu::GetTrackButton, &TppTBPopupMenu::SetTrackButton)
      .Default(tbRightButton);
  b.Property("MenuAnimation", &TppTBPopupMenu::GetMenuAnimation, &TppTBPopupMenu::SetMenuAnimation).Default(0);
  b.Property("Images", &TppTBPopupMenu::GetImages, &TppTBPopupMenu::SetImages);
  b.Property("LinkSubitems", &TppTBPopupMenu::GetLinkSubitems, &TppTBPopupMenu::SetLinkSubitems);
  b.Property("Options", &TppTBPopupMenu::GetOptions, &TppTBPopupMenu::SetOptions).Default(0);
})

// ---- TppTBPopupView -------------------------------------------------------------------------

TppTBPopupView::TppTBPopupView(TppTBPopupWindow* AWindow, TppTBView* AParentView,
                               TppTBCustomItem* AParentItem, bool ACustomizing)
    : TppTBView(nullptr, AParentView, AParentItem, AWindow, false, ACustomizing, false),
      popupWindow_(AWindow) {}

void TppTBPopupView::AutoSize(Integer AWidth, Integer AHeight) {
  const TPoint nc = popupWindow_->FrameSize();
  const TRect r = popupWindow_->BoundsRect();
  // The view asks for a client size, so the frame is added on both sides. With a 3 x 3 frame, 100
  // x 60 becomes 106 x 66, and the top left corner stays put.
  popupWindow_->SetBounds(r.Left, r.Top, AWidth + 2 * nc.X, AHeight + 2 * nc.Y);
}

TFont* TppTBPopupView::GetFont() { return popupWindow_->GetFont(); }

// ---- TppTBPopupWindow -----------------------------------------------------------------------

TppTBPopupWindow::TppTBPopupWindow(TComponent* AOwner, TppTBView* ParentView,
                                   TppTBCustomItem* ParentItem, bool Customizing)
    : TWindow(AOwner),
      parentView_(ParentView),
      parentItem_(ParentItem),
      customizing_(Customizing),
      font_(std::make_unique<TFont>()) {
  SetBounds(0, 0, 320, 240);
  SetColor(clMenu);
  // A submenu copies the font of the view it opens from, and a popup without a parent view takes
  // the system's menu font.
  if (ParentView)
    font_->Assign(ParentView->GetFont());
  else
    GetSystemFont(sfMenu, *font_);
}

TppTBPopupWindow::~TppTBPopupWindow() { TearDown(); }

// The teardown runs here and again from the destructor. The second pass finds view_ null and has
// no view left to delete.
void TppTBPopupWindow::Destroying() {
  inherited::Destroying();
  TearDown();
}

void TppTBPopupWindow::TearDown() {
  // Child popups close first, then the handle goes, then the view.
  if (view_) view_->CloseSubmenus();
  DestroyHandle();
  // The member is cleared before the delete, so code that tests view_ while the view is being
  // destroyed finds none.
  TppTBPopupView* v = view_;
  view_ = nullptr;
  delete v;
}

TppTBPopupViewClass TppTBPopupWindow::ViewClassFor() const { return &ppTBNewPopupView<TppTBPopupView>; }

TppTBPopupView* TppTBPopupWindow::View() {
  // Code that must not bring a view into being, such as DestroyWnd and GetHintInfo, tests view_
  // directly instead of calling this.
  if (!view_) CreateView();
  return view_;
}

void TppTBPopupWindow::CreateView() {
  view_ = ViewClassFor()(this, parentView_, parentItem_, customizing_);
  TppTBViewFlags state = view_->GetState();
  state.Include(vfInLoop);
  // A submenu opened while underlines are visible shows them from the start.
  if (parentView_ && parentView_->GetState().Contains(vfAccelsVisible)) state.Include(vfAccelsVisible);
  view_->SetViewState(state);
  // A popup without a parent view takes the hidden-underline style in any case, a submenu just
  // when its parent has it.
  if (!parentView_ || parentView_->GetStyle().Contains(vmHiddenAccels)) {
    TppTBViewMode style = view_->GetStyle();
    style.Include(vmHiddenAccels);
    view_->SetStyle(style);
  }
}

void TppTBPopupWindow::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Kind = wkPopup;
  Params.Topmost = true;
  Params.ToolWindow = true;
  // The popup must not take activation when it appears. It is also created hidden, as SetShowing
  // decides when and how it comes up.
  Params.NoActivate = true;
  Params.DropShadow = true;
  Params.Visible = false;
}

void TppTBPopupWindow::CreateWnd() {
  inherited::CreateWnd();
  // A context menu of its own starts with the system's keyboard-cue state.
  if (!parentView_ && !accelsInitialized_) {
    accelsInitialized_ = true;
    if (ppAccelUnderlinesShown()) {
      TppTBViewFlags state = View()->GetState();
      state.Include(vfAccelsVisible);
      View()->SetViewState(state);
    }
  }
}

void TppTBPopupWindow::DestroyWnd() {
  // The animation and the end event both need the handle, so they come before the inherited call
  // that destroys it. Timers are disarmed even when there is no handle.
  if (HandleAllocated()) ppHaltPopupAnimation(Handle());
  if (view_) view_->DisarmAllTimers();
  if (HandleAllocated()) ppNotifyWinEvent(accEventPopupEnd, Handle(), OBJID_CLIENT, accChildSelf);
  inherited::DestroyWnd();
}

namespace {
// The slide direction a menu states (0: none stated).
Integer StatedDirection(TMenuAnimations Animation) {
  // Directions combine: left to right with top to bottom gives a diagonal slide. Zero makes
  // SetShowing fall back on animationDirection_.
  Integer direction = 0;
  if (Animation.Contains(maLeftToRight)) direction |= ppTBAnimRight;
  if (Animation.Contains(maRightToLeft)) direction |= ppTBAnimLeft;
  if (Animation.Contains(maTopToBottom)) direction |= ppTBAnimDown;
  if (Animation.Contains(maBottomToTop)) direction |= ppTBAnimUp;
  return direction;
}
}  // namespace

void TppTBPopupWindow::SetShowing(bool Value) {
  const TWndHandle h = Handle();
  if (Value) {
    const bool parentAllows = !parentView_ || !parentView_->GetState().Contains(vfNoShowEffect);
    // The popup appears without an effect when something in it is already selected, when it is
    // already visible, or when the parent, the menu or the system rules effects out.
    if (parentAllows && !menuAnimation_.Contains(maNone) && !View()->Selected() && !Visible() &&
        SystemSettings().MenuAnimation) {
      const bool fade = SystemSettings().MenuFade;
      const Integer stated = StatedDirection(menuAnimation_);
      const Integer direction = stated != 0 ? stated : animationDirection_;
      // A fade needs no direction, but a slide does. A nonzero answer to the query also turns the
      // animation down, and the plain path below is taken.
      if ((fade || direction != 0) && Perform(WM_TB_POPUPANIMATION, ppTBAnimQuery) == 0) {
        ppBeginPopupAnimation(h, ppTBPopupAnimationMs, fade, direction);
        ppNotifyWinEvent(accEventPopupStart, h, OBJID_CLIENT, accChildSelf);
        // Returning here skips SetWindowPos, so bringing the window up is left to the animation.
        return;
      }
    }
    wm::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    wm::SendNotify(h, WM_TB_POPUPANIMATION, ppTBAnimShownPlain);
    // Assistive tools hear of the popup once it shows (its focus follows).
    ppNotifyWinEvent(accEventPopupStart, h, OBJID_CLIENT, accChildSelf);
  } else {
    // A running animation is stopped before the window is hidden, so it cannot go on drawing a
    // popup that has been closed.
    ppHaltPopupAnimation(h);
    wm::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
}

void TppTBPopupWindow::Paint(TDC& DC) {
  View()->DrawViewers(DC);
  // The arrows come after the viewers, so they lie on top.
  DrawScrollArrows(DC);
}

void TppTBPopupWindow::DrawScrollArrows(TDC& DC) {
  TppTBPopupView* v = View();
  if (!v->ShowUpArrow() && !v->ShowDownArrow()) return;
  const TRect client = ClientRect();
  DC.GetPen()->SetColor(clWindowText);
  DC.GetBrush()->SetColor(clWindowText);
  DC.GetBrush()->SetStyle(bsSolid);
  auto centre = [](const TRect& r) {
    // The point is the tip of the up arrow and the middle of the down arrow's base. Each triangle
    // is 3 high and reaches 3 to either side.
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - 1};
  };
  if (v->ShowUpArrow()) {
    const TPoint c = centre(Rect(0, 0, client.Right, ppTBScrollArrowHeight));
    DC.Polygon({TPoint{c.X - 3, c.Y + 3}, TPoint{c.X + 3, c.Y + 3}, TPoint{c.X, c.Y}});
  }
  if (v->ShowDownArrow()) {
    const TPoint c = centre(Rect(0, client.Bottom - ppTBScrollArrowHeight, client.Right, client.Bottom));
    DC.Polygon({TPoint{c.X - 3, c.Y}, TPoint{c.X + 3, c.Y}, TPoint{c.X, c.Y + 3}});
  }
}

void TppTBPopupWindow::PaintFrame(TDC& DC) {
  TRect r = Rect(0, 0, Width(), Height());
  auto frame = [&DC](const TRect& rc, TColor color) {
    DC.GetBrush()->SetStyle(bsSolid);
    DC.GetBrush()->SetColor(color);
    DC.FrameRect(rc);
  };
  // The flat frame is three rings of one pixel, each drawn after shrinking the rectangle.
  if (ppFlatMenusEnabled()) {
    frame(r, clBtnShadow);
    InflateRect(r, -1, -1);
    frame(r, clWindow);
    InflateRect(r, -1, -1);
    frame(r, clWindow);
  } else {
    // BF_ADJUST shrinks r to the inside of the raised edge, so the face-coloured ring drawn next
    // lies within it.
    DC.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    frame(r, clBtnFace);
  }
}

bool TppTBPopupWindow::HintsAtPointer() { return ppTBHintsShown(view_); }

bool TppTBPopupWindow::GetHintInfo(TRect& CursorRect, std::string& HintText) {
  TppTBItemViewer* sel = view_ ? view_->Selected() : nullptr;
  if (!sel) {
    HintText.clear();
    return false;
  }
  CursorRect = sel->BoundsRect();
  HintText = sel->GetHintText();
  return true;
}

void TppTBPopupWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
      // A real repaint shows the window itself, not the animation.
      ppHaltPopupAnimation(Handle());
      break;
    case WM_CLOSE:
      // The message is swallowed, so a close request does not destroy the popup.
      return;
    case WM_GETOBJECT:
      if (view_ && view_->AnswerGetObject(Message)) return;
      break;
    case WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(Message.LParam);
      const TPoint nc = FrameSize();
      // The client area shrinks by the same FrameSize that AutoSize adds. If the two differed, the
      // viewers would no longer fit the window.
      InflateRect(p->Rect, -nc.X, -nc.Y);
      Message.Result = 0;
      return;
    }
    case WM_NCPAINT:
      PaintFrame(*reinterpret_cast<TDC*>(Message.WParam));
      return;
    case WM_PRINT:
      ppAnswerWMPrint(
          Handle(), Message, [this](TWndHandle, TDC& dc, TLParam) { PaintFrame(dc); }, 0);
      return;
    case WM_TB_ANIMATIONSTEP:
      ppPopupAnimationStep(Message);
      return;
    case WM_TB_ANIMATIONDONE:
      // The end of an animation is passed on under the same message that reports a plain showing,
      // with a different code.
      wm::SendNotify(Handle(), WM_TB_POPUPANIMATION, ppTBAnimFinished);
      return;
    case CM_HINTSHOW: {
      // The hint follows the selected viewer; none selected: an empty hint.
      auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
      if (!info) break;
      GetHintInfo(info->CursorRect, info->HintStr);
      Message.Result = 1;
      return;
    }
    default:
      break;
  }
  inherited::WndProc(Message);
}

// ---- TppTBPopupMenu -------------------------------------------------------------------------

namespace {
TppTBRootItem* NewRootItem(TComponent* owner) { return new TppTBRootItem(owner); }
}  // namespace

TppTBPopupMenu::TppTBPopupMenu(TComponent* AOwner) : TppTBPopupMenu(AOwner, &NewRootItem) {}

TppTBPopupMenu::TppTBPopupMenu(TComponent* AOwner, TRootItemClass RootClass) : TComponent(AOwner) {
  // The root item is created without an owner, so the destructor has to delete it.
  items_ = RootClass(nullptr);
  items_->AssignParentComponent(this);
  // The handler captures this. The root item is deleted in the menu's destructor, so the handler
  // does not outlive the menu.
  items_->SetOnClick(TNotifyEvent([this](TObject* Sender) { RootClick(Sender); }));
}

TppTBPopupMenu::~TppTBPopupMenu() {
  delete items_;
  items_ = nullptr;
}

void TppTBPopupMenu::SetPopupComponent(TComponent* Value) {
  popupComponent_ = Value ? std::make_unique<TppTBFreeWatch>(Value) : nullptr;
}

void TppTBPopupMenu::RootClick(TObject* Sender) {
  if (!onPopup_) return;
  // For a click on the root the handler gets the menu itself as sender, and any other sender is
  // passed through unchanged.
  if (Sender == items_)
    onPopup_(this);
  else
    onPopup_(Sender);
}

void TppTBPopupMenu::Popup(Integer X, Integer Y) {
  // The point is stored before the popup opens, so handlers that run meanwhile already find the
  // new position.
  popupPoint_ = TPoint{X, Y};
  using ItemAlignment = std::remove_cvref_t<decltype(TppTBPopupPlacement{}.Alignment)>;
  // The alignment is converted by its number, so both enumerations have to list their values in
  // the same order.
  items_->Popup(X, Y, trackButton_ == tbRightButton,
                static_cast<ItemAlignment>(static_cast<int>(alignment_)));
}

bool TppTBPopupMenu::IsShortCut(Word Key, TShiftState Shift) { return items_->IsShortCut(Key, Shift); }

TCustomImageList* TppTBPopupMenu::GetImages() const { return items_->GetSubMenuImages(); }
void TppTBPopupMenu::SetImages(TCustomImageList* Value) { items_->SetSubMenuImages(Value); }
TppTBCustomItem* TppTBPopupMenu::GetLinkSubitems() const { return items_->GetLinkSubitems(); }
void TppTBPopupMenu::SetLinkSubitems(TppTBCustomItem* Value) { items_->SetLinkSubitems(Value); }
TppTBItemOptions TppTBPopupMenu::GetOptions() const { return items_->GetOptions(); }
void TppTBPopupMenu::SetOptions(TppTBItemOptions Value) { items_->SetOptions(Value); }

void TppTBPopupMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // The root item's children are reported as the menu's own, so the root itself does not appear
  // between them.
  items_->GetChildren(Proc, Root);
}

void TppTBPopupMenu::SetChildOrder(TComponent* Child, Integer Order) { items_->SetChildOrder(Child, Order); }
