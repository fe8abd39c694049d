#pragma once
// Dockable windows: the base of every window that sits in a dock (rows and
// positions along one side of a form), floats in a small tool window of its
// own (TppTBFloatingWindowParent) or stays on a form like any control.
//
// The window keeps its place (CurrentDock, DockRow, DockPos, LastDock,
// FloatingPosition), moves itself between docks, the form and a floating
// parent by re-parenting that keeps its window handle (SetParent fires
// OnDockChanging, OnRecreating, OnRecreated and OnDockChanged around the
// move and restores its state when the move fails), draws its docked frame
// with a drag handle and an optional close button, and starts the drag loop
// (moving it between docks and the screen) and the sizing loop (resizing a
// floating window), both in ppTBDragLoop.h.
//
// Non-client geometry of a docked window: 2 pixels on every side, plus the
// drag handle on the leading side (left on a horizontal dock, top on a
// vertical one) when the dock allows dragging. Private hit codes: 2000 the
// drag area of the docked frame, 2001 a close button, 2002 the floating
// caption.
#include <functional>
#include <string>

#include "platform/window/Region.h"
#include "platform/window/WindowControl.h"
#include "toolbar/docks/ppTBDockTypes.h"

class TppTBDock;
class TppTBFloatingWindowParent;
class TppTBCustomDockableWindow;
class TppTBPopupMenu;

// ---- constants and types ------------------------------------------------------------

// Private non-client hit codes.
inline constexpr TLResult ppHTDragArea = 2000, ppHTCloseButton = 2001, ppHTFloatingCaption = 2002;

// Private control notice: the window's (or floating parent's) showing state
// may have to change; handled through the window procedure.
inline constexpr Cardinal CM_TB_SHOWINGCHANGED = 0xB015;

FOLIAN_ENUM(TppTBDockMode, dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks)
FOLIAN_ENUM(TppTBDragHandleStyle, dhDouble, dhNone, dhSingle)
FOLIAN_ENUM(TppTBFloatingMode, fmOnTopOfParentForm, fmOnTopOfAllForms)
// The sides whose docks a window may join.
using TppTBDockableTo = TSet<TppTBDockPosition>;

// Sender, whether the window is about to float, the dock it is about to join
// (nullptr when floating or going to the form).
using TppTBDockChangingEvent = TEventOf<void(TObject* Sender, bool Floating, TppTBDock* DockingTo)>;

// A context-menu request: MousePos in client coordinates, (-1, -1) when it
// came from the keyboard; setting Handled keeps the popup menu away.
using TppTBContextPopupEvent = TEventOf<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Creates the floating parent of a window (what FloatingParentClass answers).
using TppTBFloatingParentClass = TppTBFloatingWindowParent* (*)(TppTBCustomDockableWindow* Window);

// Placement data callbacks: (window name, value name, default / value).
using TppTBPlacementReadInt =
    std::function<Integer(const std::string& Name, const std::string& ValueName, Integer Default)>;
using TppTBPlacementWriteInt =
    std::function<void(const std::string& Name, const std::string& ValueName, Integer Value)>;

// ---- geometry helpers ------------------------------------------------------------------

// The drag handle's thickness: 9 (dhDouble), 0 (dhNone), 6 (dhSingle); 14 for
// every style when a close button sits in it.
Integer ppTBDragHandleSize(bool CloseButtonWhenDocked, TppTBDragHandleStyle Style);
// The docked frame's widths on each side (Left, Top, Right, Bottom of the
// answer): 2 everywhere, plus HandleSize on the leading side when AllowDrag.
TRect ppTBDockedFrameMargins(bool VerticalDock, bool AllowDrag, Integer HandleSize);
// The docked close button (window coordinates) of a window whose client area
// is ClientWidth wide: a square of HandleSize - 3 at (ClientWidth - side + 2,
// 3) on a vertical dock, at (3, 2) on a horizontal one.
TRect ppTBDockedCloseButtonRect(bool VerticalDock, Integer ClientWidth, Integer HandleSize);
// A rectangle moved into WorkArea: left, then up, then right, then down, so
// that when it is larger than the area its left and top edges are inside.
// Sizes below 0 count as 0; coordinates far off any screen never overflow.
TRect ppTBKeepRectOnScreen(const TRect& R, const TRect& WorkArea);

// ---- the dockable window ----------------------------------------------------------------

class TppTBCustomDockableWindow : public TWindowedControl {
  FOLIAN_CLASS(TppTBCustomDockableWindow, TWindowedControl)

 public:
  explicit TppTBCustomDockableWindow(TComponent* AOwner);
  ~TppTBCustomDockableWindow() override;
  void Destroying() override;

  // ---- virtual operations, in slot order ----
  // The docked non-client size (total width, total height) for the current
  // dock; (0, 0) when not docked.
  virtual void MeasureDockedFrame(TPoint& Size);
  // Whether the window may join the dock (its Position is in DockableTo).
  virtual bool CanUseDock(TppTBDock* ADock);
  // Whether a visible child control that IsTransparentChild does not exclude
  // contains the point (client coordinates).
  virtual bool HitsChildControl(const TPoint& P);
  // The client size the window takes for a placement: the current layout
  // (Current), or for a dock type (ppDockType...), floating flag and dock.
  virtual void MeasureForPlacement(bool Current, Integer DockType, bool AFloating, TppTBDock* ADock,
                                   TPoint& Size) = 0;
  // Paints the docked frame into a DC in window coordinates (clipped to the
  // part to paint).
  virtual void PaintFrame(TDC& DC);
  // The natural client size.
  virtual void MeasureNaturalSize(TPoint& Size) = 0;
  // The docked close button's rectangle in window coordinates.
  virtual void DockedCloseButtonBounds(bool Vertical, TRect& R);
  // The shortest length along a dock; nothing here.
  virtual void MeasureMinimumLength(Integer& Length);
  // Client size limits of a floating resize; nothing here (0 = no limit).
  virtual void MeasureSizeLimits(Integer& MinWidth, Integer& MinHeight, Integer& MaxHeight,
                                 Integer& MaxWidth);
  // How the window gives way when its dock grants less than its full length.
  virtual TppTBShrinkMode ShrinkKind();
  // Before a change of width or height outside the arrange lock.
  virtual void BoundsChanging(Integer AWidth, Integer AHeight);
  // The floating frame's border (x, y on each side, the caption excluded).
  virtual void MeasureFloatingBorder(TPoint& Size);

  // ---- hooks for descendants (trivial here) ----
  virtual bool IsTransparentChild(TControl* Control);
  // Before a parent change: fires OnDockChangingHidden unless destroying.
  virtual void DockChangeWhileHidden(bool AFloating, TppTBDock* ADock);
  virtual TppTBFloatingParentClass FloatingParentClass();
  virtual void AfterLoaded();
  // The sizing loop's hooks (ppTBRunSizeLoop).
  virtual void SizingStarted(Integer SizeHandle);
  virtual void SizingEnded();
  virtual void SizingTrack(TRect& NewRect, const TRect& StartRect);
  virtual void SizingAccept();
  virtual void LoadPlacementData(const TppTBPlacementReadInt& ReadInt);
  virtual void SavePlacementData(const TppTBPlacementWriteInt& WriteInt);

  // Whether the window takes keyboard-menu messages (a menu bar); the dock
  // relays them to such floating members.
  virtual bool HandlesMenuEvents() const { return false; }

  // The docked non-client size the window would have in the given dock
  // (its orientation and AllowDrag); (0, 0) for nullptr.
  TPoint DockedFrameFor(TppTBDock* ADock);
  // The same as frame widths on each side.
  TRect DockedFrameMarginsFor(TppTBDock* ADock);
  Integer DragHandleSize() const;

  // ---- placement ----
  TppTBDock* GetCurrentDock() const { return currentDock_; }
  // nullptr sends the window to its form (EInvalidOperation "Control '%s'
  // has no parent window" without one); ignored while loading.
  void SetCurrentDock(TppTBDock* Value);
  bool Docked() const { return docked_; }
  bool Floating() const { return floating_; }
  // Floats the window in a floating parent of its own (True) or sends it to
  // its form (False).
  void SetFloating(bool Value);
  // The floating parent while floating, else nullptr.
  TppTBFloatingWindowParent* FloatingParent() const;
  // The floating parent kept for reuse during a drag (may be the parent).
  TppTBFloatingWindowParent* KeptFloatingParent() const { return keptParent_; }
  // Frees (and forgets) the kept floating parent unless it is the current parent.
  void FreeKeptFloatingParent();
  // The floating parent's screen position while floating, else the stored one.
  TPoint GetFloatingPosition() const;
  // Stores the screen position of the floating parent; moves it while floating.
  void SetFloatingPosition(const TPoint& Value);
  Integer GetDockRow() const { return dockRow_; }
  void SetDockRow(Integer Value);
  Integer GetDockPos() const { return dockPos_; }
  void SetDockPos(Integer Value);
  TppTBDock* GetLastDock() const { return lastDock_; }
  void SetLastDock(TppTBDock* Value);
  TppTBDock* GetDefaultDock() const { return defaultDock_; }
  void SetDefaultDock(TppTBDock* Value);
  bool GetUseLastDock() const { return useLastDock_; }
  void SetUseLastDock(bool Value);

  // Written by the dock while it arranges.
  Integer EffectiveDockRow() const { return effectiveDockRow_; }
  void SetEffectiveDockRow(Integer Value) { effectiveDockRow_ = Value; }
  Integer EffectiveDockPos() const { return effectiveDockPos_; }
  void SetEffectiveDockPos(Integer Value) { effectiveDockPos_ = Value; }
  Integer ShrinkLimit() const { return shrinkLimit_; }
  void SetShrinkLimit(Integer Value) { shrinkLimit_ = Value; }
  Integer RowCrossSize() const { return rowCrossSize_; }
  void SetRowCrossSize(Integer Value) { rowCrossSize_ = Value; }
  // Set by a drop that asks for a row of its own.
  bool OwnRowRequest() const { return ownRowRequest_; }
  void SetOwnRowRequest(bool Value) { ownRowRequest_ = Value; }

  // ---- sizing ----
  // Measures the window for its placement and applies the size (deferred
  // while the size-update counter is held, while loading or without parent).
  void Arrange();
  void BeginSizeUpdate();
  void EndSizeUpdate();
  bool ArrangePending() const { return arrangePending_; }
  // Takes a content size: docked, the dock arranges; else Width and Height
  // (a window anchored left and right keeps its Width, top and bottom its
  // Height).
  void ApplyContentSize(Integer AWidth, Integer AHeight);
  // The arrange lock: held by the dock while it sets the window's bounds.
  void LockArrange() { ++arrangeLock_; }
  void UnlockArrange() { --arrangeLock_; }
  bool ArrangeLocked() const { return arrangeLock_ > 0; }

  // ---- actions ----
  // Asks OnCloseQuery; when allowed hides the window and fires OnClose.
  void CloseWindow();
  // Moves a floating parent into the work area of its monitor (OnlyIfOffScreen:
  // only when it lies entirely outside it).
  void KeepOnScreen(bool OnlyIfOffScreen);
  // Docked: floats (DblClickUndock, dmCanFloat). Floating: docks in LastDock,
  // else DefaultDock at row 0, position -8; with neither it stays floating.
  void DoubleClickToggle();
  // The drag loop from a point in client coordinates / the sizing loop.
  void RunDragLoop(const TPoint& ClientPt);
  void RunSizeLoop(Integer SizeHandle);
  // Fires OnMove (not while loading or while move notices are locked).
  void DoMove();

  // ---- visibility of floating windows ----
  bool ShouldShow();
  void SyncVisibility();
  void SyncTopmost();
  // Read by the floating parent's caption painting.
  bool InactiveCaption() const { return inactiveCaption_; }

  // ---- drag state (the drag loop) ----
  bool SmoothDragging() const { return smoothDragging_; }
  void SetSmoothDragging(bool Value) { smoothDragging_ = Value; }
  // Option bits: corner sizing handles on the floating frame; the cursor
  // clipped to the screen while sizing.
  bool CornerSizing() const { return cornerSizing_; }
  void SetCornerSizing(bool Value) { cornerSizing_ = Value; }
  bool ClipCursorWhileSizing() const { return clipCursor_; }
  void SetClipCursorWhileSizing(bool Value) { clipCursor_ = Value; }
  // Close-button state of the docked frame.
  bool CloseButtonHot() const { return closeButtonHot_; }
  bool CloseButtonPressed() const { return closeButtonPressed_; }

  // ---- properties ----
  bool GetActivateParent() const { return activateParent_; }
  void SetActivateParent(bool Value) { activateParent_ = Value; }
  bool GetAutoResize() const { return autoResize_; }
  void SetAutoResize(bool Value);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  bool GetCloseButton() const { return closeButton_; }
  void SetCloseButton(bool Value);
  bool GetCloseButtonWhenDocked() const { return closeButtonWhenDocked_; }
  void SetCloseButtonWhenDocked(bool Value);
  bool GetDblClickUndock() const { return dblClickUndock_; }
  void SetDblClickUndock(bool Value) { dblClickUndock_ = Value; }
  TppTBDockableTo GetDockableTo() const { return dockableTo_; }
  void SetDockableTo(TppTBDockableTo Value) { dockableTo_ = Value; }
  TppTBDockMode GetDockMode() const { return dockMode_; }
  void SetDockMode(TppTBDockMode Value) { dockMode_ = Value; }
  TppTBDragHandleStyle GetDragHandleStyle() const { return dragHandleStyle_; }
  void SetDragHandleStyle(TppTBDragHandleStyle Value);
  TppTBFloatingMode GetFloatingMode() const { return floatingMode_; }
  void SetFloatingMode(TppTBFloatingMode Value);
  bool GetFullSize() const { return fullSize_; }
  void SetFullSize(bool Value);
  bool GetHideWhenInactive() const { return hideWhenInactive_; }
  void SetHideWhenInactive(bool Value);
  bool GetResizable() const { return resizable_; }
  void SetResizable(bool Value);
  bool GetShowCaption() const { return showCaption_; }
  void SetShowCaption(bool Value);
  bool GetSmoothDrag() const { return smoothDrag_; }
  void SetSmoothDrag(bool Value) { smoothDrag_ = Value; }
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool Value);
  // The menu a right-click on the frame (docked or floating) or the menu key
  // pops up, after OnContextPopup has had its say.
  TppTBPopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TppTBPopupMenu* Value);
  // Width and Height are stored only while neither docked nor floating;
  // LastDock only while not docked; CurrentDock never.
  bool IsSizeStored() const { return !docked_ && !floating_; }
  bool IsLastDockStored() const { return !docked_; }

  // ---- events ----
  const TNotifyEvent& GetOnClose() const { return onClose_; }
  void SetOnClose(const TNotifyEvent& Value) { onClose_ = Value; }
  const TCloseQueryEvent& GetOnCloseQuery() const { return onCloseQuery_; }
  void SetOnCloseQuery(const TCloseQueryEvent& Value) { onCloseQuery_ = Value; }
  const TNotifyEvent& GetOnDockChanged() const { return onDockChanged_; }
  void SetOnDockChanged(const TNotifyEvent& Value) { onDockChanged_ = Value; }
  const TppTBDockChangingEvent& GetOnDockChanging() const { return onDockChanging_; }
  void SetOnDockChanging(const TppTBDockChangingEvent& Value) { onDockChanging_ = Value; }
  const TppTBDockChangingEvent& GetOnDockChangingHidden() const { return onDockChangingHidden_; }
  void SetOnDockChangingHidden(const TppTBDockChangingEvent& Value) { onDockChangingHidden_ = Value; }
  const TNotifyEvent& GetOnMove() const { return onMove_; }
  void SetOnMove(const TNotifyEvent& Value) { onMove_ = Value; }
  const TNotifyEvent& GetOnRecreated() const { return onRecreated_; }
  void SetOnRecreated(const TNotifyEvent& Value) { onRecreated_ = Value; }
  const TNotifyEvent& GetOnRecreating() const { return onRecreating_; }
  void SetOnRecreating(const TNotifyEvent& Value) { onRecreating_ = Value; }
  const TNotifyEvent& GetOnVisibleChanged() const { return onVisibleChanged_; }
  void SetOnVisibleChanged(const TNotifyEvent& Value) { onVisibleChanged_ = Value; }
  const TppTBContextPopupEvent& GetOnContextPopup() const { return onContextPopup_; }
  void SetOnContextPopup(const TppTBContextPopupEvent& Value) { onContextPopup_ = Value; }

  // ---- overrides of the control ----
  // The re-parenting protocol (see the top of this file).
  void SetParent(TWinControl* AParent) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetVisible(bool Value) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler& Filer) override;
  // False / nullptr while the parent is a floating parent (the floating
  // parent is not part of the form's component tree).
  bool HasParent() const override;
  TComponent* GetParentComponent() const override;
  void WndProc(TMessage& Message) override;

  // Set by "SavedAtRunTime" in a stream.
  bool SavedAtRunTime() const { return savedAtRunTime_; }

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void TextChanged() override;
  void ColorChanged() override;
  // Freed in the middle of a move (by a handler the move runs), the window
  // stays whole until the move is over and goes then.
  bool DeferFree() override;

 private:
  friend class TppTBFloatingWindowParent;
  void SetParentProtocol(TWinControl* AParent);
  void RefreshPlaceFlags();
  // Leaves a floating parent and frees the floating parents the window made.
  void LeaveFloatingParents();
  // Leaves the member lists of the current dock and of LastDock.
  void LeaveDocks();
  void UpdateFloatingList();
  void ShowingChanged();
  bool ShownAs(bool Show) const;
  void NCHitTest(TMessage& Message);
  bool OverGrip(TPoint WindowPt);
  void SetGripCursor(bool On);
  bool DraggingPossible() const;
  void PaintDockedFrame(TDC& DC);
  void SetCloseButtonState(bool Hot, bool Pressed);
  void SetInactiveCaption(bool Value);
  // WM_CONTEXTMENU for a point outside the client area or from the keyboard.
  void ContextMenu(TMessage& Message);

  TppTBDock* currentDock_ = nullptr;
  TppTBDock* lastDock_ = nullptr;
  TppTBDock* defaultDock_ = nullptr;
  TppTBFloatingWindowParent* keptParent_ = nullptr;
  TCustomForm* keptParentForm_ = nullptr;
  bool docked_ = false;
  bool floating_ = false;
  TPoint floatingPosition_;
  Integer dockRow_ = 0;
  Integer dockPos_ = -1;
  Integer effectiveDockRow_ = -1;
  Integer effectiveDockPos_ = 0;
  Integer shrinkLimit_ = 0;
  Integer rowCrossSize_ = 0;
  bool ownRowRequest_ = false;
  Integer sizeUpdates_ = 0;
  bool arrangePending_ = false;
  Integer arrangeLock_ = 0;
  Integer moveLock_ = 0;
  Integer reparenting_ = 0;
  // Freed while reparenting_ was above 0: freed when it is back at 0.
  bool freePending_ = false;
  bool inactiveCaption_ = false;
  bool savedAtRunTime_ = false;
  bool smoothDragging_ = false;
  bool closeButtonHot_ = false;
  bool closeButtonPressed_ = false;
  bool cornerSizing_ = true;
  bool clipCursor_ = true;
  TPoint lastPos_{-0x7FFFFFFF, -0x7FFFFFFF};
  bool gripCursor_ = false;
  TCursor savedCursor_ = crDefault;

  bool activateParent_ = true;
  bool autoResize_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool closeButton_ = true;
  bool closeButtonWhenDocked_ = false;
  bool dblClickUndock_ = true;
  TppTBDockableTo dockableTo_{dpTop, dpBottom, dpLeft, dpRight};
  TppTBDockMode dockMode_ = dmCanFloat;
  TppTBDragHandleStyle dragHandleStyle_ = dhSingle;
  TppTBFloatingMode floatingMode_ = fmOnTopOfParentForm;
  bool fullSize_ = false;
  bool hideWhenInactive_ = true;
  bool resizable_ = true;
  bool showCaption_ = true;
  bool smoothDrag_ = true;
  bool stretch_ = false;
  bool useLastDock_ = true;
  TppTBPopupMenu* popupMenu_ = nullptr;

  TNotifyEvent onClose_, onDockChanged_, onMove_, onRecreated_, onRecreating_, onVisibleChanged_;
  TCloseQueryEvent onCloseQuery_;
  TppTBDockChangingEvent onDockChanging_, onDockChangingHidden_;
  TppTBContextPopupEvent onContextPopup_;
};

// The number of floating dockable windows of the process (diagnostics, tests).
Integer ppTBFloatingWindowCount();
