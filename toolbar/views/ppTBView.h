#pragma once
// Views: one level of the item tree shown in one window (the children of one
// item inside a toolbar, a menu bar or a popup window). A view owns one viewer
// per visible entry, lays the viewers out (rows, wrapping, chevron clipping,
// separators, popup scrolling), keeps the selection and the open child popup,
// answers keys, runs the timers that open and close submenus and scroll long
// menus, and paints its viewers. Views form a chain: a popup's view has the
// view that opened it as parent view; the top of the chain, the root view,
// holds the result of the menu loop.
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"

class TppTBPopupWindow;

FOLIAN_ENUM(TppTBViewAxis, vaHorizontal, vaVertical, vaFloating)

// View state bits (1, 2, 4 ... 0x80 in this order).
FOLIAN_ENUM(TppTBViewFlag, vfInLoop, vfMouseOver, vfPaintInOrder, vfFlipped, vfSkipFirstRelease,
            vfAccelsVisible, vfMenusFollowSelection, vfNoShowEffect)
using TppTBViewFlags = TSet<TppTBViewFlag>;

// View style bits (1, 2, 4): set by the toolbar, inherited by popups.
FOLIAN_ENUM(TppTBViewModeFlag, vmMenuBar, vmHiddenAccels, vmHintsAlways)
using TppTBViewMode = TSet<TppTBViewModeFlag>;

// Options of RunToolbarLoop.
inline constexpr Integer tbloBeganWithMouseDown = 1, tbloExecuteSelection = 2,
                         tbloFromAccessibility = 4;

// Window timers of views: id = ppTBViewTimerBase + n.
inline constexpr Cardinal ppTBViewTimerBase = 9000;
inline constexpr Integer ppTBTimerOpen = 0, ppTBTimerClose = 1, ppTBTimerScrollUp = 2,
                         ppTBTimerScrollDown = 3;
// Height of the scroll-arrow bands of a long popup.
inline constexpr Integer ppTBScrollArrowHeight = 19;

// Learns when a component is freed, so that code running handlers that may
// free it (menu loops, click and popup events) can stop touching it.
class TppTBFreeWatch : public TComponent {
 public:
  explicit TppTBFreeWatch(TComponent* AWatched) : TComponent(nullptr), watched_(AWatched) {
    if (watched_) watched_->FreeNotification(this);
  }
  ~TppTBFreeWatch() override {
    if (watched_) watched_->RemoveFreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == watched_) watched_ = nullptr;
  }
  bool Gone() const { return watched_ == nullptr; }
  TComponent* Watched() const { return watched_; }

 private:
  TComponent* watched_;
};

// Margins of a layout.
struct TppTBLayoutMargins {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TppTBLayoutMargins&, const TppTBLayoutMargins&) = default;
};

class TppTBView : public TComponent {
  FOLIAN_CLASS(TppTBView, TComponent)

 public:
  TppTBView(TComponent* AOwner, TppTBView* AParentView, TppTBCustomItem* AParentItem,
            TWindow* AWindow, bool AIsToolbar, bool ACustomizing, bool AUsePriorityList);
  ~TppTBView() override;

  // ---- virtual operations ----
  // Sizes the window to the laid-out content (the base does nothing).
  virtual void AutoSize(Integer AWidth, Integer AHeight);
  // Lays the viewers out with the view's current settings.
  virtual void Relayout(TPoint& ASize);
  virtual TppTBCustomItem* FindChevronItem() { return nullptr; }
  virtual TppTBLayoutMargins LayoutMargins(TppTBViewAxis AOrientation);
  virtual TppTBCustomItem* GetTrailingGroupItem() { return nullptr; }
  virtual TppTBCustomItem* GetLeadingItem() { return nullptr; }
  virtual void KeyDown(Word& Key, TShiftState Shift);
  // The font viewers measure and draw with (the base: the shared menu font).
  virtual TFont* GetFont();
  // Invalidates the stored positions (and the whole window).
  virtual void MarkLayoutStale();

  // ---- layout ----
  void EnsureLayout();
  void EnsureLayoutIfIdle();
  void BeginUpdate();
  void EndUpdate();
  // The layout routine: computes every viewer's place for the orientation
  // and the wrap and chevron settings. With AUpdateViewers the viewers take
  // their places (Changed tells whether anything moved); otherwise only the
  // sizes are answered.
  void LayOutViewers(bool AUpdateViewers, TppTBViewAxis AOrientation, Integer AWrapOffset,
                     Integer AChevronOffset, Integer AChevronSize, TPoint& ASize,
                     TPoint& ABaseSize, bool& AChanged);
  // Recreates every viewer (closing popups and clearing the selection).
  void RebuildViewers();

  // ---- viewers ----
  Integer ViewerCount() const { return static_cast<Integer>(viewers_.size()); }
  TppTBItemViewer* Viewers(Integer Index) const { return viewers_[Index]; }
  // ETBItemError when the item has no viewer here.
  TppTBItemViewer* Find(TppTBCustomItem* AItem);
  Integer IndexOf(const TppTBItemViewer* AViewer) const;
  // The first shown viewer whose rectangle holds the client point, or nullptr.
  TppTBItemViewer* ViewerAt(const TPoint& Pt);
  Integer LeadingCount() const { return leading_; }
  Integer TrailingCount() const { return trailing_; }

  // ---- selection and keyboard ----
  void Select(TppTBItemViewer* AViewer, bool ViaMouse);
  TppTBItemViewer* NeighbourSelectable(TppTBItemViewer* AFrom, bool Forward);
  TppTBItemViewer* FirstSelectableViewer();
  void SelectNext(bool Forward);
  // The next viewer whose accelerator (or first character) matches the key.
  TppTBItemViewer* ViewerForTypedChar(TppTBItemViewer* AFrom, char32_t Key, bool& IsOnly,
                                      bool RequirePrimary);
  TppTBItemViewer* Selected() const { return selected_; }
  bool SelectedViaMouse() const { return selectedViaMouse_; }
  bool MouseOverSelected() const { return mouseOverSelected_; }

  // ---- capture ----
  // The selected viewer holds the mouse.
  void SetCapture();
  void ReleaseCapture();
  bool IsCapturing() const { return capture_; }

  // ---- popups ----
  bool OpenSelectedPopup(bool SelectFirstItem);
  void CloseSubmenus();
  void AbandonSubmenus();
  void ActivateSelection(bool PromoteViewer);
  void PromoteViewer(TppTBItemViewer* AViewer);
  TppTBItemViewer* TopPriorityViewer();
  // Records the popup opened from AViewer (CreatePopup does this).
  void SetOpenPopup(TppTBItemViewer* AViewer, TppTBView* AView, TppTBPopupWindow* AWindow);
  TppTBItemViewer* OpenViewer() const { return openViewer_; }
  TppTBView* OpenView() const { return openView_; }
  TppTBPopupWindow* OpenWindow() const { return openWindow_; }

  // ---- ending a loop (the root view's done-action record) ----
  void FinishLoop();
  void FinishLoopWithClick(TppTBItemViewer* AViewer);
  void FinishLoopWithHelp(Integer AContext);
  void FinishLoopWithSystemMenu(TWndHandle AWnd, Word AKey);
  TppTBDoneActionData& DoneActionData() { return doneActionData_; }
  // Runs a menu loop on a toolbar view (tblo... options).
  void RunToolbarLoop(Integer Options);
  // The mouse step of the loop: selection follows the screen point (none:
  // the mouse is nowhere over the view).
  void TrackMouseSelection(const TPoint* Pt, bool AllowNewSelection);

  // ---- timers ----
  void ArmTimer(Integer N, Integer Ms);
  void DisarmTimer(Integer N);
  void DisarmAllTimers();
  bool TimerRunning(Integer N) const;
  // What the menu loop does when timer id ppTBViewTimerBase + N fires.
  void TimerFired(Integer N);

  // ---- scrolling ----
  void Scroll(bool Down);
  void RevealSelection();
  bool ShowUpArrow() const { return showUpArrow_; }
  bool ShowDownArrow() const { return showDownArrow_; }
  Integer ScrollOffset() const { return scrollOffset_; }

  // ---- painting ----
  void DrawViewers(TDC& Canvas);
  void DrawItem(TppTBItemViewer* AViewer, TDC& Canvas, bool OffScreen);
  void InvalidateViewer(TppTBItemViewer* AViewer);
  void ShowAccelUnderlines(bool AShow);

  // ---- the chain ----
  TppTBView* RootView();
  TppTBView* ParentToolbarView();
  TppTBView* ParentView() const { return parentView_; }
  TppTBCustomItem* ParentItem() const { return parentItem_; }
  TppTBCustomItem* Container() const { return container_; }
  // The root view's capture window.
  TWndHandle CaptureWindow();
  void SetCaptureWnd(TWndHandle h) { captureWnd_ = h; }
  void EnablePriorityOrder(bool Value);
  bool UsePriorityList() const { return usePriorityList_; }
  void ReportAccFocus();
  // Answers WM_GETOBJECT; False when not handled.
  bool AnswerGetObject(TMessage& Message);

  // ---- fields ----
  TWindow* Window() const { return window_; }
  bool IsPopup() const { return isPopup_; }
  bool IsToolbar() const { return isToolbar_; }
  // A chevron popup lays out (and answers keys) as a toolbar: it is then a
  // toolbar view, not a popup view.
  void SetIsToolbar(bool Value);
  bool Customizing() const { return customizing_; }
  void SetCustomizing(bool v) { customizing_ = v; }
  TppTBViewFlags GetState() const { return state_; }
  void SetViewState(TppTBViewFlags Value) { state_ = Value; }
  TppTBViewMode GetStyle() const { return style_; }
  void SetStyle(TppTBViewMode Value) { style_ = Value; }
  TppTBViewAxis GetOrientation() const { return orientation_; }
  void SetOrientation(TppTBViewAxis Value);
  Integer GetMaxHeight() const { return maxHeight_; }
  void SetMaxHeight(Integer Value);
  Integer GetWrapOffset() const { return wrapOffset_; }
  void SetWrapOffset(Integer Value);
  Integer GetChevronOffset() const { return chevronOffset_; }
  void SetChevronOffset(Integer Value);
  Integer GetChevronSize() const { return chevronSize_; }
  void SetChevronSize(Integer Value);
  TppTBView* ChevronParentView() const { return chevronParentView_; }
  void SetChevronParentView(TppTBView* Value);
  const TRect& MonitorRect() const { return monitorRect_; }
  void SetMonitorRect(const TRect& r) { monitorRect_ = r; }
  TPoint BaseSize() const { return baseSize_; }
  // The number of rows the last layout made (1 plus one per wrap, separator
  // breaks included); set by every LayOutViewers call.
  Integer LastLayoutRowCount() const { return lastLayoutRowCount_; }
  bool ValidPositions() const { return validPositions_; }
  bool NewViewersFirst() const { return newViewersFirst_; }
  void SetNewViewersFirst(bool v) { newViewersFirst_ = v; }
  Integer UpdateCounter() const { return updateCounter_; }
  // The priority list from the highest to the lowest priority (empty when
  // the view uses none).
  const std::vector<TppTBItemViewer*>& PriorityList() const { return priorityList_; }

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Accessibility focus events: (window, object id, child id). Replaceable
  // so that the accessibility layer (and tests) can receive them.
  using TppTBAccFocusReporter = std::function<void(TWndHandle Wnd, Integer ObjectId, Integer Child)>;
  static void SetAccFocusReporter(TppTBAccFocusReporter Reporter);

 protected:
  // Listener of the container's and the parent item's changes.
  void ItemNotification(TppTBCustomItem* Ancestor, bool Relayed, TppTBItemChangeKind Action,
                        Integer Index, TppTBCustomItem* Item);
  void ParentItemNotification(TppTBCustomItem* Ancestor, bool Relayed,
                              TppTBItemChangeKind Action, Integer Index, TppTBCustomItem* Item);
  void LinkedItemChanged();
  void SubImagesChanged();
  Integer AddViewersForItem(Integer AIndex, TppTBCustomItem* AItem, bool AddToFront,
                            bool AddToPriorityList, Integer AGroupLevel);
  // Takes one viewer out of the view and frees it.
  void DeleteViewer(Integer AIndex);
  void RecreateViewer(Integer AIndex);
  // Whether the item is a control item whose control belongs to this view.
  bool IsControlItem(TppTBCustomItem* AItem) const;
  void MarkValid() { validPositions_ = true; }

  TppTBViewFlags state_;
  TppTBViewMode style_;

 private:
  struct LayoutRecord;
  struct LayoutPass;
  // The steps of LayOutViewers, in their order.
  void LayoutChooseShown(LayoutPass& P);
  void LayoutMeasure(LayoutPass& P);
  bool LayoutMeasureViewer(LayoutPass& P, Integer AIndex, Integer& AWidth, Integer& AHeight);
  void LayoutClipForChevron(LayoutPass& P, Integer AAvailable);
  Integer LayoutChevronVictim(const LayoutPass& P);
  void LayoutPlaceRows(LayoutPass& P, Integer AWrapOffset);
  void LayoutEndRow(LayoutPass& P);
  void LayoutBreakAtSeparator(LayoutPass& P, Integer AIndex);
  void LayoutFinishRow(LayoutPass& P, bool ALast);
  void LayoutScrollPopup(LayoutPass& P);
  void LayoutMoveControls(LayoutPass& P);
  void LayoutPlaceChevron(LayoutPass& P, Integer AChevronOffset, Integer AChevronSize);
  bool LayoutApplyToViewers(const LayoutPass& P);
  void PaintAfterRelayout();
  void DrawOneViewer(TppTBItemViewer* AViewer, TDC& Canvas);
  TppTBItemViewer* FindTypedChar(TppTBItemViewer* AFrom, char32_t Key, bool RequirePrimary,
                                 bool& FoundDisabled);
  bool MouseIsOver(TppTBItemViewer* AViewer);
  bool IsLoadingParent() const;
  void RemoveFromPriorityList(TppTBItemViewer* AViewer);
  bool HasTimerWindow();

  Byte runningTimers_ = 0;
  TPoint baseSize_;
  bool capture_ = false;
  TWndHandle captureWnd_ = NoWindow;
  TppTBCustomItem* container_ = nullptr;
  bool customizing_ = false;
  TppTBDoneActionData doneActionData_;
  Integer leading_ = 0;
  Integer trailing_ = 0;
  bool isPopup_ = false;
  bool isToolbar_ = false;
  Integer maxHeight_ = 0;
  TRect monitorRect_;
  bool mouseOverSelected_ = false;
  bool newViewersFirst_ = true;
  TppTBItemViewer* openViewer_ = nullptr;
  TppTBView* openView_ = nullptr;
  TppTBPopupWindow* openWindow_ = nullptr;
  TppTBView* parentView_ = nullptr;
  TppTBCustomItem* parentItem_ = nullptr;
  std::vector<TppTBItemViewer*> priorityList_;
  TppTBViewAxis orientation_ = vaHorizontal;
  Integer scrollOffset_ = 0;
  TppTBItemViewer* selected_ = nullptr;
  bool selectedViaMouse_ = false;
  bool showUpArrow_ = false;
  bool showDownArrow_ = false;
  Integer updateCounter_ = 0;
  bool usePriorityList_ = false;
  bool validPositions_ = false;
  std::vector<TppTBItemViewer*> viewers_;
  TWindow* window_ = nullptr;
  Integer wrapOffset_ = 0;
  Integer chevronOffset_ = 0;
  Integer chevronSize_ = 0;
  TppTBView* chevronParentView_ = nullptr;
  Integer lastLayoutRowCount_ = 1;
  bool layingOut_ = false;
  bool drawing_ = false;  // DrawViewers runs: a relayout leaves painting to it
};
