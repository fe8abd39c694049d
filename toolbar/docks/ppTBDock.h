#pragma once
// Docks: controls aligned to one side of a form that hold dockable windows
// (toolbars) in rows along that side. A dock turns each window's requested
// row and position (DockRow, DockPos) into actual bounds: it wraps windows
// that do not fit into new rows, squeezes or shrinks windows that overlap,
// stretches full-size and stretching windows, and sizes itself across its
// side to the sum of its rows (ppTBDockArrange.h). It paints optional bound
// lines and an optional shared background, and relays keyboard-menu
// messages to menu bars that float away from it.
//
// The unit also holds small routines the dockable window and the floating
// window parent share (owner forms, activation, frame refresh, the small
// caption height, tracking a pressed frame button).
#include <functional>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/WindowControl.h"
#include "toolbar/docks/ppTBDockTypes.h"
#include "toolbar/docks/ppTBDockable.h"

class TppTBCustomDockableWindow;
class TppTBDock;
class TppTBPopupMenu;

// ---- background ----------------------------------------------------------------------

// A shared background painter for docks and their windows. The framework has
// no concrete background; descendants supply one.
class TppTBBasicBackground : public TComponent {
  FOLIAN_CLASS(TppTBBasicBackground, TComponent)

 public:
  explicit TppTBBasicBackground(TComponent* AOwner) : TComponent(AOwner) {}
  // Paints the background into the rectangle (the DC's logical coordinates).
  virtual void Draw(TDC& DC, const TRect& R) = 0;
  // The palette the background needs (0: none).
  virtual Cardinal GetPalette() = 0;
  // Change notices: the callback runs whenever the background changes.
  virtual void RegisterChanges(const TNotifyEvent& Proc, TObject* Owner) = 0;
  virtual void SysColorChanged() = 0;
  virtual void UnregisterChanges(const TNotifyEvent& Proc, TObject* Owner) = 0;
  virtual bool UsingBackground() = 0;
};

// ---- events ---------------------------------------------------------------------------

// A window appeared in (Inserting) or disappeared from the dock.
using TppTBInsertRemoveEvent = TEventOf<void(TObject* Sender, bool Inserting, TppTBCustomDockableWindow* Bar)>;
// Asked during a drag before the dock becomes the target.
using TppTBRequestDockEvent = TEventOf<void(TObject* Sender, TppTBCustomDockableWindow* Bar, bool& Accept)>;

// ---- the dock ---------------------------------------------------------------------------

class TppTBDock : public TWindowedControl {
  FOLIAN_CLASS(TppTBDock, TWindowedControl)

 public:
  explicit TppTBDock(TComponent* AOwner);
  ~TppTBDock() override;
  void Destroying() override;

  // ---- virtual operations, in slot order ----
  // Whether the window may be dragged into this dock (AllowDrag).
  virtual bool AcceptsDrag(TppTBCustomDockableWindow* Window);
  // Paints the background into the rectangle (the background's Draw).
  virtual void DrawBackground(TDC& DC, const TRect& R);
  // A background is assigned and in use.
  virtual bool HasBackground();
  // Places the member windows in rows and sizes the dock (deferred while
  // loading or while updates are held).
  virtual void ArrangeWindows();

  // ---- updates ----
  // Hold / release arrangement; the release that reaches 0 arranges when an
  // arrangement was asked for meanwhile.
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return updateCount_; }
  bool ArrangePending() const { return arrangePending_; }

  // ---- membership (called by the dockable window) ----
  // Adds the window to (Add) or removes it from the member list.
  void ChangeMembership(bool Add, TppTBCustomDockableWindow* Window);
  // Takes the window as shown (unless ForceHidden) when it is shown in the
  // dock; adds it to or removes it from the shown list, and only when that
  // changed arranges and fires OnInsertRemoveBar.
  void UpdateShownList(TppTBCustomDockableWindow* Window, bool ForceHidden);
  // Parent is the dock and Visible, or designing.
  bool IsShownIn(TppTBCustomDockableWindow* Window) const;
  const std::vector<TppTBCustomDockableWindow*>& Members() const { return members_; }

  // ---- queries ----
  // The shown windows, sorted by DockRow, then DockPos.
  Integer GetToolbarCount() const { return static_cast<Integer>(shown_.size()); }
  TppTBCustomDockableWindow* GetToolbar(Integer Index) const;
  // Largest Width (vertical dock) or Height (horizontal) of the shown
  // windows of the effective row; FullSize of the last of them.
  Integer GetRowThickness(Integer Row, bool& FullSize) const;
  // The row at a position across the dock (one past the last row when the
  // rows end before it).
  Integer GetRowAt(Integer Pos) const;
  // The largest EffectiveDockRow (Effective) or DockRow of all members; -1
  // without members.
  Integer GetMaxRow(bool Effective) const;
  // The largest RowCrossSize of the shown windows of the effective row,
  // except the given one.
  Integer GetRowCrossSize(Integer Row, TppTBCustomDockableWindow* Except) const;
  // DockRow and DockPos of every shown window take their effective values.
  void CommitPositions();
  bool IsVertical() const { return position_ == dpLeft || position_ == dpRight; }
  // The bound lines on the left and right edges (width) and on the top and
  // bottom edges (height).
  Integer NonClientWidth() const { return ncWidth_; }
  Integer NonClientHeight() const { return ncHeight_; }

  // ---- drag state (the drag loop) ----
  TppTBCustomDockableWindow* GetDragWindow() const { return dragWindow_; }
  void SetDragWindow(TppTBCustomDockableWindow* Value) { dragWindow_ = Value; }
  bool GetKeepDragIndex() const { return keepDragIndex_; }
  void SetKeepDragIndex(bool Value) { keepDragIndex_ = Value; }
  bool GetDragRowOverfull() const { return dragRowOverfull_; }
  void SetDragRowOverfull(bool Value) { dragRowOverfull_ = Value; }
  bool GetCommitArrangement() const { return commitArrangement_; }
  void SetCommitArrangement(bool Value) { commitArrangement_ = Value; }

  // ---- properties ----
  bool GetAllowDrag() const { return allowDrag_; }
  void SetAllowDrag(bool Value);
  TppTBBasicBackground* GetBackground() const { return background_; }
  void SetBackground(TppTBBasicBackground* Value);
  bool GetBackgroundOnToolbars() const { return backgroundOnToolbars_; }
  void SetBackgroundOnToolbars(bool Value);
  TppTBDockBoundLines GetBoundLines() const { return boundLines_; }
  void SetBoundLines(TppTBDockBoundLines Value);
  bool GetFixAlign() const { return fixAlign_; }
  void SetFixAlign(bool Value);
  bool GetLimitToOneRow() const { return limitToOneRow_; }
  void SetLimitToOneRow(bool Value) { limitToOneRow_ = Value; }
  TppTBDockPosition GetPosition() const { return position_; }
  // EInvalidOperation "Cannot change Position of a TTBDock if it already
  // contains controls" for a change while the dock holds controls.
  void SetPosition(TppTBDockPosition Value);
  const TppTBInsertRemoveEvent& GetOnInsertRemoveBar() const { return onInsertRemoveBar_; }
  void SetOnInsertRemoveBar(const TppTBInsertRemoveEvent& Value) { onInsertRemoveBar_ = Value; }
  const TppTBRequestDockEvent& GetOnRequestDock() const { return onRequestDock_; }
  void SetOnRequestDock(const TppTBRequestDockEvent& Value) { onRequestDock_ = Value; }
  const TNotifyEvent& GetOnResize() const { return onResize_; }
  void SetOnResize(const TNotifyEvent& Value) { onResize_ = Value; }
  // The menu a context-menu request in the dock pops up (also one that a
  // docked window without a menu of its own passes on), after
  // OnContextPopup has had its say.
  TppTBPopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TppTBPopupMenu* Value);
  const TppTBContextPopupEvent& GetOnContextPopup() const { return onContextPopup_; }
  void SetOnContextPopup(const TppTBContextPopupEvent& Value) { onContextPopup_ = Value; }

  // The background's palette when HasBackground, else 0.
  Cardinal GetPalette();
  // Repaints the dock and the frame and client of every shown window.
  void InvalidateBackgrounds();
  // The background told of a change.
  void BackgroundChanged(TObject* Sender);

  // ---- overrides of the control ----
  // EInvalidOperation "A TTBDock control cannot be placed inside a tool
  // window or another TTBDock" for a dockable window or a dock as parent.
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  // Arranges the windows (the dock places its children itself).
  void AlignControls();

 protected:
  // Resizes keeping the aligned edge: a bottom dock keeps its bottom, a
  // right dock its right edge.
  void ChangeSize(Integer AWidth, Integer AHeight);
  void Paint(TDC& DC) override;
  void Resize() override;
  // Paints bound lines and the non-client fill into a DC in window
  // coordinates.
  void DrawNCArea(TDC& DC);

 private:
  void RecomputeNonClientSize();
  void RelayMenuMessage(TMessage& Message, bool& Answered);

  std::vector<TppTBCustomDockableWindow*> members_;
  std::vector<TppTBCustomDockableWindow*> shown_;
  TppTBCustomDockableWindow* dragWindow_ = nullptr;
  bool keepDragIndex_ = false;
  bool dragRowOverfull_ = false;
  bool commitArrangement_ = false;
  Integer updateCount_ = 0;
  bool arrangePending_ = false;
  Integer ncWidth_ = 0, ncHeight_ = 0;

  bool allowDrag_ = true;
  TppTBBasicBackground* background_ = nullptr;
  bool backgroundOnToolbars_ = true;
  TppTBDockBoundLines boundLines_;
  bool fixAlign_ = false;
  bool limitToOneRow_ = false;
  TppTBDockPosition position_ = dpTop;
  TppTBInsertRemoveEvent onInsertRemoveBar_;
  TppTBRequestDockEvent onRequestDock_;
  TNotifyEvent onResize_;
  TppTBPopupMenu* popupMenu_ = nullptr;
  TppTBContextPopupEvent onContextPopup_;
};

// ---- shared routines ----------------------------------------------------------------

// Dock type code of a placement: ppDockTypeFloating whenever Floating,
// else ppDockTypeNone without a dock, ppDockTypeHorizontal or
// ppDockTypeVertical by the dock's side.
Integer ppGetDockTypeOf(const TppTBDock* Dock, bool Floating);
// The outermost form among the control's parents; when that is a floating
// window parent, the form that owns it. nullptr when there is none.
TCustomForm* ppFloatingOwnerForm(TControl* Control);
// As ppFloatingOwnerForm; EInvalidOperation "Control '%s' has no parent
// window" (the control's Name) instead of nullptr.
TCustomForm* ppUsableFloatingOwner(TControl* Control);
// For an MDI child form, the MDI form that holds it; else the form itself.
TCustomForm* ppMDIParentFormOf(TCustomForm* Form);
// The window to activate instead of a window that hides while active: the
// first visible, enabled top-level window of the thread other than Wnd that
// is not topmost; without one the first such topmost one; 0 when none.
TWndHandle ppPickActivationWindow(TWndHandle Wnd);
// Asks the control for its non-client area again and repaints its frame
// (nothing without a handle).
void ppRefreshNonClientFrame(TControl* Control);
// Repaints frame and client area with erase, children excluded (nothing
// without a handle).
void ppRepaintWithFrame(TControl* Control);
// The height of a small (tool window) caption.
Integer ppSmallCaptionHeight();
// Answers a context-menu request of a framework window at ScreenPt ((-1,
// -1): from the keyboard). Event runs first, with the point in client
// coordinates ((-1, -1) for the keyboard); unless it handles the request,
// the menu Menu answers then (nullptr: none) pops up at the point, or at the
// client origin for the keyboard, with the mouse capture released. Answers
// whether the request was taken (handled, shown, or the control was freed
// by the event).
bool ppTBContextPopup(TWindowedControl* Control, const TppTBContextPopupEvent& Event,
                      const std::function<TppTBPopupMenu*()>& Menu, TPoint ScreenPt);
// Tracks a press of a frame button: reports the initial pressed state
// (cursor inside the button, window coordinates of Wnd), captures the mouse
// and runs a message loop while Wnd keeps the capture, reporting the pressed
// state as the cursor enters or leaves the button. Key and right/middle
// button messages are swallowed; a left press or double-click ends the
// loop; a left release ends it with True when over the button; WM_QUIT is
// posted again and ends it. Releases the capture if still held and reports
// the released state last.
bool ppTrackButtonPress(TWndHandle Wnd, const TRect& ButtonRect, const std::function<void(bool Pressed)>& State);
