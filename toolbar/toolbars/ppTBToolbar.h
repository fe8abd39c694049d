#pragma once
// The toolbar: a dockable window that shows the children of its own root
// item through a toolbar view. It measures itself through the view for every
// placement a dock or the drag loop asks about, hides items behind a chevron
// or wraps into rows when its dock grants less than its full length (the
// dock writes the granted length, ShrinkLimit, while it arranges), snaps to
// its wrapped shapes while a floating toolbar is sized, hosts ordinary
// controls through control items, and can act as the form's menu bar with
// keyboard access (Alt, Alt+letter, F10 through the system-menu command).
//
// Item clicks run after the toolbar's menu loop has ended (deferred clicks
// of the item tree), so a handler may free the toolbar.
#include <string>
#include <vector>

#include "platform/gui/Menus.h"
#include "platform/window/MessageQueue.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/toolbars/ppTBToolbarView.h"

class TppTBCustomToolbar;

// Where new items enter the chevron priority list: front (clipped last) or
// back (clipped first).
FOLIAN_ENUM(TppTBChevronPriorityForNewItems, tbcpHighest, tbcpLowest)

// Asked first for every shortcut while the toolbar processes shortcuts: the
// key message (WM_KEYDOWN / WM_SYSKEYDOWN) and whether it was handled.
using TppTBShortCutEvent = TEventOf<void(TMsg& Msg, bool& Handled)>;

// The classes a toolbar creates (the class queries): nullptr means the base
// class. Descendants (the themed toolbar) pass their own.
struct TppTBToolbarClasses {
  TppTBRootItem* (*RootItem)(TComponent* Owner) = nullptr;
  TppTBChevronItem* (*ChevronItem)(TComponent* Owner) = nullptr;
  TppTBToolbarView* (*View)(TComponent* Owner, IppTBToolbarViewHost* Host, TppTBCustomItem* Root,
                            TWindow* Window, bool UsePriorityList) = nullptr;
};

class TppTBCustomToolbar : public TppTBCustomDockableWindow,
                           public IppTBItemContainer,
                           public IppTBToolbarViewHost {
  FOLIAN_CLASS(TppTBCustomToolbar, TppTBCustomDockableWindow)

 public:
  explicit TppTBCustomToolbar(TComponent* AOwner, const TppTBToolbarClasses& Classes = {});
  ~TppTBCustomToolbar() override;
  void Destroying() override;

  // ---- items and view ----
  TppTBCustomItem* GetItems() override { return items_; }
  TppTBRootItem* Items() const { return items_; }
  TppTBToolbarView* View() const { return view_; }
  TppTBChevronItem* ChevronItem() const { return chevronItem_; }

  // ---- measurement (overrides of the dockable window) ----
  void MeasureForPlacement(bool Current, Integer DockType, bool AFloating, TppTBDock* ADock,
                           TPoint& Size) override;
  void MeasureNaturalSize(TPoint& Size) override;
  void MeasureMinimumLength(Integer& Length) override;
  TppTBShrinkMode ShrinkKind() override { return shrinkMode_; }
  bool HitsChildControl(const TPoint& P) override;
  // The view's orientation, chevron and wrap offsets for the current place.
  void ConfigureView();
  // Wrap length for a dock (nullptr: floating, FloatWrapWidth).
  Integer WrapLength(TppTBDock* ADock);
  // Length before chevron clipping in a dock (0: none).
  Integer ChevronLength(TppTBDock* ADock, TppTBViewAxis AOrientation);
  // The view's base size from the last layout.
  TPoint NaturalSize() const { return naturalSize_; }
  // The row count of the last MeasureForPlacement of another placement.
  Integer LastRowCount() const { return lastRowCount_; }
  // The floating shapes: the one-row shape, then for each row count the
  // narrowest width giving it (client sizes).
  std::vector<TPoint> GetFloatingSizes();

  // ---- floating resize (the sizing loop's hooks) ----
  void SizingStarted(Integer SizeHandle) override;
  void SizingEnded() override;
  void SizingTrack(TRect& NewRect, const TRect& StartRect) override;
  void SizingAccept() override;
  // The snapping state while a floating resize runs (nullptr otherwise).
  const TppTBFloatingSizer* Sizer() const { return sizer_.get(); }

  // "FloatRightX" under the toolbar's Name.
  void LoadPlacementData(const TppTBPlacementReadInt& ReadInt) override;
  void SavePlacementData(const TppTBPlacementWriteInt& WriteInt) override;

  // ---- control items ----
  // A control item owned by the toolbar's owner holding the control, inserted
  // into the root item at Index (named "TBControlItem%d" at design time).
  TppTBControlItem* CreateControlItem(Integer Index, TControl* AControl);
  // Appends a control item for every child control not yet held by one.
  void AddMissingControlItems();
  // A child control went away: its control items keep the control and go.
  void RemoveControlItemsOf(TControl* AControl);

  // ---- keyboard ----
  // Opens the toolbar from the keyboard: character 0 selects the first
  // entry; otherwise the entry whose accelerator (or, unless RequirePrimary,
  // first character) matches. Answers whether it was handled.
  bool OpenFromKeyboard(char32_t Key, bool RequirePrimary);
  // A character typed with Alt in the form (not for menu bars): answers
  // whether the toolbar took it.
  bool DialogChar(char32_t Key);
  // A dialog key in the form: Alt on a menu bar shows the accelerators.
  void DialogKey(Word Key);

  // ---- hints ----
  // The hint under a client point: the viewer's rectangle and hint text;
  // False when no viewer with a rectangle lies there.
  bool HintInfoAt(const TPoint& P, TRect& CursorRect, std::string& Text);
  // The view shows item hints always while ShowHint is on.
  void ShowHintChanged();
  void SetShowHint(bool Value);
  // The shared menu font changed (system metrics): lays out again.
  void SystemMetricsChanged() override;

  // Action updates reach every viewer's item (with UpdateActions).
  void InitiateAction();
  // The view's update counter (hides the component's).
  void BeginUpdate();
  void EndUpdate();

  // ---- properties ----
  std::string GetChevronHint() const { return chevronItem_->GetHint(); }
  void SetChevronHint(const std::string& Value) { chevronItem_->SetChevronHint(Value); }
  bool IsChevronHintStored() const { return GetChevronHint() != ppTBChevronHintText; }
  bool GetChevronMoveItems() const { return chevronMoveItems_; }
  void SetChevronMoveItems(bool Value);
  TppTBChevronPriorityForNewItems GetChevronPriorityForNewItems() const { return chevronPriority_; }
  void SetChevronPriorityForNewItems(TppTBChevronPriorityForNewItems Value);
  TCustomImageList* GetImages() const { return items_->GetSubMenuImages(); }
  void SetImages(TCustomImageList* Value) { items_->SetSubMenuImages(Value); }
  TppTBCustomItem* GetLinkSubitems() const { return items_->GetLinkSubitems(); }
  void SetLinkSubitems(TppTBCustomItem* Value) { items_->SetLinkSubitems(Value); }
  bool GetMenuBar() const { return menuBar_; }
  void SetMenuBar(bool Value);
  TppTBItemOptions GetOptions() const { return items_->GetOptions(); }
  void SetOptions(TppTBItemOptions Value) { items_->SetOptions(Value); }
  bool GetProcessShortCuts() const { return processShortCuts_; }
  void SetProcessShortCuts(bool Value);
  TppTBShrinkMode GetShrinkMode() const { return shrinkMode_; }
  void SetShrinkMode(TppTBShrinkMode Value);
  bool GetSystemFont() const { return systemFont_; }
  void SetSystemFont(bool Value);
  bool GetUpdateActions() const { return updateActions_; }
  void SetUpdateActions(bool Value) { updateActions_ = Value; }
  Integer GetFloatWrapWidth() const { return floatWrapWidth_; }
  void SetFloatWrapWidth(Integer Value);
  const TppTBShortCutEvent& GetOnShortCut() const { return onShortCut_; }
  void SetOnShortCut(const TppTBShortCutEvent& Value) { onShortCut_ = Value; }
  // The menu-events flag of the control style (set for menu bars).
  bool HandlesMenuEvents() const override { return menuBar_; }
  // Whether the toolbar is registered for shortcut processing.
  bool ShortCutsRegistered() const { return shortCutsRegistered_; }

  // ---- overrides of the control ----
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

 protected:
  void Paint(TDC& DC) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void FontChanged() override;
  void Resize() override;
  // Child controls get control items and leave the tab order; a removed
  // one's control items go (the control stays).
  void ChildInserted(TControl* AControl) override;
  void ChildRemoved(TControl* AControl) override;
  void MouseLeft() override;
  // The tooltip is the hint of the entry under the pointer (none elsewhere).
  bool HintShow(const TPoint& P, TRect& CursorRect, std::string& Text) override;

  // ---- IppTBToolbarViewHost ----
  TppTBCustomItem* ToolbarChevronItem() override { return chevronItem_; }
  TFont* ToolbarFont() override;
  void ToolbarClearShrinkLimit() override { SetShrinkLimit(0); }
  void ToolbarMinimumLayoutSize(TPoint& Size) override;
  void ToolbarLockLayout(bool Lock) override { layoutLock_ += Lock ? 1 : -1; }
  void ToolbarContentSized(TPoint BaseSize, Integer Width, Integer Height) override;

 private:
  void UpdateShortCutRegistration();
  void UpdateMenuBarHook();
  void FreeParts();
  void EndRegistrations();
  void ClearMouseSelection(bool ClearHint);
  bool SysCommand(TMessage& Message);
  void SetCursorFor(TMessage& Message, bool& Handled);
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  TppTBRootItem* items_ = nullptr;
  TppTBChevronItem* chevronItem_ = nullptr;
  TppTBToolbarView* view_ = nullptr;
  TPoint naturalSize_;
  Integer layoutLock_ = 0;
  Integer floatWrapWidth_ = 0;
  Integer lastRowCount_ = 1;
  std::unique_ptr<TppTBFloatingSizer> sizer_;
  TPoint sizerStart_;  // the floating parent's top-left when sizing started
  bool resizing_ = false;
  bool menuBarHooked_ = false;
  bool shortCutsRegistered_ = false;
  bool mousePress_ = false;
  bool destroying_ = false;

  bool chevronMoveItems_ = true;
  TppTBChevronPriorityForNewItems chevronPriority_ = tbcpHighest;
  bool menuBar_ = false;
  bool processShortCuts_ = false;
  TppTBShrinkMode shrinkMode_ = tbsmChevron;
  bool systemFont_ = true;
  bool updateActions_ = true;
  TppTBShortCutEvent onShortCut_;
};

// ---- shortcut processing ----------------------------------------------------------------

// The number of toolbars registered for shortcut processing, and whether the
// application-wide key hook is installed (while at least one is).
Integer ppTBShortCutToolbarCount();
bool ppTBShortCutHookInstalled();
// The search the key hook runs for a key message: the active form first,
// then the main form when different; each registered toolbar of that form
// that shows, processes shortcuts and whose form is enabled asks OnShortCut
// and then its root item. Answers whether a toolbar handled it.
bool ppTBProcessShortCut(TMsg& Msg);
