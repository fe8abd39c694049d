#pragma once
// Popup windows and modal menu tracking. While a menu is open the framework
// runs its own message loop (TppTBModalHandler::RunLoop): it holds the mouse
// capture, routes keys to the innermost open view and mouse input to the
// viewer under the mouse, turns the views' timers into submenu opening and
// scrolling, and ends when a view records a done action, when a click lands
// outside the menus (the click stays queued for its window) or when the
// capture is lost. Popup menus are windows of their own (TppTBPopupWindow)
// holding a TppTBPopupView; TppTBPopupMenu offers an item tree as a context
// menu.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBView.h"

class TppTBPopupView;
class TppTBPopupWindow;

// Message sent to a popup window about its show animation: WParam 1 asks
// before animating (a non-zero answer forbids it), 2 tells the animation has
// finished, 3 tells the window was shown without animation.
inline constexpr Cardinal WM_TB_POPUPANIMATION = 0x62A;
inline constexpr TWParam ppTBAnimQuery = 1, ppTBAnimFinished = 2, ppTBAnimShownPlain = 3;

// The show animation of a popup lasts this long.
inline constexpr Integer ppTBPopupAnimationMs = 150;

// Creates the view of a popup window (the class of the view).
using TppTBPopupViewClass = TppTBPopupView* (*)(TppTBPopupWindow* Window, TppTBView* ParentView,
                                               TppTBCustomItem* ParentItem, bool Customizing);

template <class V>
TppTBPopupView* ppTBNewPopupView(TppTBPopupWindow* window, TppTBView* parentView,
                                 TppTBCustomItem* parentItem, bool customizing) {
  return new V(window, parentView, parentItem, customizing);
}

// ---- the popup view ------------------------------------------------------------------------

// The view of a popup window: sizes its window to the content plus the frame
// and draws with the window's font.
class TppTBPopupView : public TppTBView {
  FOLIAN_CLASS(TppTBPopupView, TppTBView)

 public:
  // Freed by the window; not a toolbar; no priority list.
  TppTBPopupView(TppTBPopupWindow* AWindow, TppTBView* AParentView, TppTBCustomItem* AParentItem,
                 bool ACustomizing);
  // The window keeps its position and takes the size plus the frame.
  void AutoSize(Integer AWidth, Integer AHeight) override;
  TFont* GetFont() override;
  TppTBPopupWindow* PopupWindow() const { return popupWindow_; }

 private:
  TppTBPopupWindow* popupWindow_;
};

// ---- the popup window --------------------------------------------------------------------

// A top-level popup window with a raised 3-pixel frame that shows one level
// of the item tree. It is created hidden; the opener (TppTBCustomItem::
// CreatePopup) lays it out and shows it with SetShowing(True), which runs the
// show animation when the system asks for one.
class TppTBPopupWindow : public TWindow {
  FOLIAN_CLASS(TppTBPopupWindow, TWindow)

 public:
  TppTBPopupWindow(TComponent* AOwner, TppTBView* ParentView, TppTBCustomItem* ParentItem,
                   bool Customizing);
  // Child popups close first, then the handle goes (animation and timers
  // stopped), then the view.
  ~TppTBPopupWindow() override;
  void Destroying() override;

  // The view, created on first use with the class ViewClassFor answers.
  TppTBPopupView* View();
  TppTBView* ParentView() const { return parentView_; }
  TppTBCustomItem* ParentItem() const { return parentItem_; }

  // The frame size on each side (3 x 3).
  virtual TPoint FrameSize() const { return TPoint{3, 3}; }
  // The class of the view.
  virtual TppTBPopupViewClass ViewClassFor() const;

  // The show-animation direction (ppTBAnimLeft ... bits), from PositionPopup.
  Integer GetAnimationDirection() const { return animationDirection_; }
  void SetAnimationDirection(Integer Value) { animationDirection_ = Value; }
  // The show animation the popup menu states for its popup: empty leaves it
  // to the direction above, a side slides the popup in from there instead,
  // maNone shows it without animation.
  TMenuAnimations GetMenuAnimation() const { return menuAnimation_; }
  void SetMenuAnimation(TMenuAnimations Value) { menuAnimation_ = Value; }

  // The parent view's font, or the shared menu font without a parent view.
  TFont* GetFont() const { return font_.get(); }
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool Value) { showHint_ = Value; }

  // Shows the window (with the show animation when the system's menu
  // animation is on and nothing forbids it) or hides it.
  void SetShowing(bool Value);

  // Hint request: the selected viewer's rectangle and hint text; False and
  // an empty hint without a selected viewer.
  bool GetHintInfo(TRect& CursorRect, std::string& HintText);

  void WndProc(TMessage& Message) override;
  // Tooltips only where the menu loop shows hints (ppTBHintsShown).
  bool HintsAtPointer() override;
  // The view when it exists (never creates it).
  TppTBPopupView* ExistingView() const { return view_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Paint(TDC& DC) override;
  // The scroll arrows of a long menu, over the client area.
  virtual void DrawScrollArrows(TDC& DC);
  // The frame, into a DC in window coordinates.
  virtual void PaintFrame(TDC& DC);

 private:
  void CreateView();
  void TearDown();

  TppTBView* parentView_;
  TppTBCustomItem* parentItem_;
  bool customizing_;
  TppTBPopupView* view_ = nullptr;  // owned (not as a component)
  Integer animationDirection_ = 0;
  TMenuAnimations menuAnimation_;
  bool accelsInitialized_ = false;
  bool showHint_ = true;
  std::unique_ptr<TFont> font_;
};

// ---- the modal menu loop --------------------------------------------------------------------

// Runs one menu loop. The constructor takes the mouse capture for the given
// window, or for a hidden window of its own when none is given; the
// destructor gives it back.
class TppTBModalHandler : public TObject {
  FOLIAN_CLASS(TppTBModalHandler, TObject)

 public:
  explicit TppTBModalHandler(TWndHandle ExistingWnd);
  ~TppTBModalHandler() override;
  TppTBModalHandler(const TppTBModalHandler&) = delete;
  TppTBModalHandler& operator=(const TppTBModalHandler&) = delete;

  // The capture window.
  TWndHandle Wnd() const { return wnd_; }

  // Runs the loop on the root view until a done action is recorded, a click
  // lands outside the menus or the capture is lost. An exception ends the
  // loop the same way and passes on.
  void RunLoop(TppTBView* RootView, bool BeganWithMouseDown, bool ActivateSelection,
               bool FromAccessibility, bool TrackRightButton);

 private:
  TWndHandle wnd_ = NoWindow;
  std::unique_ptr<TMessageWindow> ownWindow_;
  bool menuStartReported_ = false;
};

// Runs a context menu: makes its popup window with Create, runs one menu loop
// on it (the release of the button that opened it does not close it), frees
// the window and the capture, then carries out the chosen item's action.
void ppTBRunContextMenu(const std::function<TppTBPopupWindow*()>& Create, bool TrackRightButton);

// What PositionPopup needs to know of the view that opens the popup.
struct TppTBPopupOpener {
  bool HasParentView = false;
  bool ParentVertical = false;
  // Number of the parent view's shown viewers whose rectangles touch or
  // intersect the popup placed at (x, y); empty: none.
  std::function<Integer(Integer x, Integer y)> CountObscured;
};

// Places a popup on the monitor next to its opener (pure geometry). Answers
// whether the popup opens on the opposite side of its parent (a submenu that
// did not fit to the right); the caller records that in the popup's view.
bool ppTBCalcPopupPosition(TppTBPopupPlacement& p, const TppTBPopupOpener& opener);

// Marks the menu loop's last known mouse position stale, so that the loop
// reads it again and runs a mouse step (a view calls it when its viewer loses
// the capture).
void ppTBMarkLastMousePosStale();

// The long part of the hint of the deepest selected item while a menu loop
// runs (the application's status hint); empty otherwise.
const std::string& ppTBMenuStatusHint();

// Whether the menu loop hands the pointer over the view's selected entry to
// the tooltips: the view shows hints always (a toolbar, and the popup of
// its chevron, vmHintsAlways) or the entry asks for its hint (tboShowHint);
// never while the view holds the mouse. Any other menu entry shows no
// tooltip: its caption says it already.
bool ppTBHintsShown(TppTBView* AView);

// ---- the popup menu component ------------------------------------------------------------------

FOLIAN_ENUM(TTrackButton, tbRightButton, tbLeftButton)

// A context menu made of an item tree: Popup(X, Y) runs a menu loop over the
// root item's children at a screen point.
class TppTBPopupMenu : public TComponent, public IppTBItemContainer {
  FOLIAN_CLASS(TppTBPopupMenu, TComponent)

 public:
  explicit TppTBPopupMenu(TComponent* AOwner);
  ~TppTBPopupMenu() override;

  // Opens the menu at the screen point and runs its loop; the chosen item's
  // click runs after the loop has ended.
  virtual void Popup(Integer X, Integer Y);
  // Runs the shortcut of a key press when an item has it.
  virtual bool IsShortCut(Word Key, TShiftState Shift);

  TppTBCustomItem* GetItems() override { return items_; }
  TppTBRootItem* Items() const { return items_; }
  TCustomImageList* GetImages() const;
  void SetImages(TCustomImageList* Value);
  TppTBCustomItem* GetLinkSubitems() const;
  void SetLinkSubitems(TppTBCustomItem* Value);
  TppTBItemOptions GetOptions() const;
  void SetOptions(TppTBItemOptions Value);
  TPopupAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment Value) { alignment_ = Value; }
  TTrackButton GetTrackButton() const { return trackButton_; }
  void SetTrackButton(TTrackButton Value) { trackButton_ = Value; }
  // How the menu's popup shows when the system animates menus (empty: slid
  // in from the side of the point it opens at).
  TMenuAnimations GetMenuAnimation() const { return menuAnimation_; }
  void SetMenuAnimation(TMenuAnimations Value) { menuAnimation_ = Value; }
  const TNotifyEvent& GetOnPopup() const { return onPopup_; }
  void SetOnPopup(const TNotifyEvent& Value) { onPopup_ = Value; }
  // The point of the last Popup.
  TPoint PopupPoint() const { return popupPoint_; }
  // The component the menu was last opened for (a button with a drop-down
  // menu); none once that component is freed.
  TComponent* GetPopupComponent() const { return popupComponent_ ? popupComponent_->Watched() : nullptr; }
  void SetPopupComponent(TComponent* Value);

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

 protected:
  // Descendants choose the class of the root item.
  using TRootItemClass = TppTBRootItem* (*)(TComponent* Owner);
  TppTBPopupMenu(TComponent* AOwner, TRootItemClass RootClass);
  // OnPopup, with the menu as sender when the root itself opens.
  void RootClick(TObject* Sender);
  // For descendants that open the menu their own way.
  void SetPopupPoint(TPoint P) { popupPoint_ = P; }

 private:
  TppTBRootItem* items_ = nullptr;
  // A watch of its own: the component and this menu may share a
  // free-notification link for another purpose (its PopupMenu or
  // DropDownMenu), which either side may cut.
  std::unique_ptr<TppTBFreeWatch> popupComponent_;
  TPopupAlignment alignment_ = paLeft;
  TTrackButton trackButton_ = tbRightButton;
  TMenuAnimations menuAnimation_;
  TNotifyEvent onPopup_;
  TPoint popupPoint_;
};
