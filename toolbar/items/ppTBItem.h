#pragma once
// The item tree of the toolbar and menu framework. Every menu entry and
// toolbar button is an item (TppTBCustomItem) that owns an ordered list of
// child items; a toolbar or popup menu holds one root item. Items know nothing
// about windows: a view that shows the children of an item registers a
// listener on it, and the item reports every structural or visual change
// through the notification kinds of TppTBItemChangeKind.
//
// Items also create the popup window for their children, run a popup menu
// from a screen point, process keyboard shortcuts, link to actions and queue
// clicks so that click handlers run after a menu loop has ended (message
// 0x500 to a hidden per-thread window). The operations that make viewers and
// popups are built with the views (toolbar/views/ppTBItemPopup.cpp), so the
// item tree itself includes nothing of them.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"
#include "platform/rtti/Component.h"
#include "platform/window/Messages.h"

class TppTBCustomItem;
class TppTBRootItem;
class TppTBView;
class TppTBItemViewer;
class TppTBPopupWindow;
class TppTBPopupView;
class TppTBCustomItemActionLink;
class TppTBImageChangeLink;

// ---- errors ----------------------------------------------------------------------------

FOLIAN_DECLARE_EXCEPTION(ETBItemError, Exception)

namespace ppTBMsg {
inline constexpr const char* IndexOutOfRange = "Toolbar item index out of range";
inline constexpr const char* AlreadyInserted = "Toolbar item already inserted";
// Inserting an item under itself or one of its own descendants would make a
// cycle in the tree.
inline constexpr const char* InsertIntoDescendant =
    "Toolbar item cannot be inserted into itself or its descendant";
}  // namespace ppTBMsg

// ---- basic types -----------------------------------------------------------------------

// Message parameters of the window layer.
using TppTBWParam = TWParam;

// A queued item click, posted to the thread's hidden click window (LParam:
// the slot of the pending list).
inline constexpr Cardinal WM_TB_QUEUEDCLICK = 0x500;

FOLIAN_ENUM(TppTBItemChangeKind, icChildAdded, icChildRemoving, icLinkChanged, icBatchStart,
            icBatchEnd, icRepaint, icRelayout, icRebuildViewers, icRenamed, icSubImagesChanged)

FOLIAN_ENUM(TppTBItemDisplayMode, nbdmDefault, nbdmTextOnly, nbdmTextOnlyInMenus, nbdmImageAndText)

FOLIAN_ENUM(TppTBItemOption, tboDefault, tboDropdownArrow, tboImageAboveCaption,
            tboLongHintInMenuOnly, tboNoAutoHint, tboNoRotation, tboSameWidth, tboShowHint,
            tboToolbarStyle, tboToolbarSize)
using TppTBItemOptions = TSet<TppTBItemOption>;

// Behaviour bits of an item kind (not published).
enum TppTBItemBehaviourBit {
  ibOpensSubmenu = 0,
  ibCanSelect = 1,
  ibDivider = 2,
  ibInlineChildren = 3,
  ibPassClicks = 4,
  ibSplitButton = 5,
  ibManualOpen = 6,
  ibSubmenuItem = 7,  // set by the themed submenu item together with ibOpensSubmenu
  ibSoftBreak = 8,
  ibPushToEnd = 9,
  ibSkipAsFirst = 10,
  ibRepaintOnSelect = 11,
  ibRepaintOnHover = 12,
  ibFullThickness = 13,
};
using TppTBItemBehaviour = TSet<TppTBItemBehaviourBit>;

// The result of a menu loop, carried out after the loop (ppExecuteMenuResult).
FOLIAN_ENUM(TppTBLoopResult, lrContinue, lrCancel, lrClick, lrSystemMenu, lrHelp)

// The done-action record of a menu loop (kept by the root view).
struct TppTBDoneActionData {
  TppTBLoopResult DoneAction = lrContinue;
  TppTBCustomItem* ClickItem = nullptr;  // lrClick
  bool ClickFromPopup = false;           // lrClick: the click came from a popup view
  TWndHandle Wnd = NoWindow;             // lrSystemMenu: the window whose system menu opens
  Word Key = 0;                          // lrSystemMenu: the character key
  Integer ContextID = 0;                 // lrHelp: the help context
};

// Animation direction bits of a popup (1 leftwards, 2 rightwards, 4 downwards,
// 8 upwards).
inline constexpr Integer ppTBAnimLeft = 1, ppTBAnimRight = 2, ppTBAnimDown = 4, ppTBAnimUp = 8;

// Where and how a popup opens.
struct TppTBPopupPlacement {
  bool PositionAsSubmenu = false;
  TPopupAlignment Alignment = paLeft;
  bool Opposite = false;  // the parent popup opened on the opposite side
  TRect MonitorRect;
  TRect ParentItemRect;  // the opener in screen coordinates
  TPoint NCSize;         // the popup window's border size
  Integer X = 0, Y = 0, W = 0, H = 0;
  Integer AnimDir = 0;
  bool PlaySound = true;
};

// ---- events and listeners --------------------------------------------------------------

using TppTBPopupEvent = TEventOf<void(TppTBCustomItem* Sender, bool FromLink)>;
using TppTBSelectEvent =
    TEventOf<void(TppTBCustomItem* Sender, TppTBItemViewer* Viewer, bool Selecting)>;

// A registered change listener. Two registrations are the same when their
// Data and Code are equal (the same handler of the same object); Proc is
// what runs.
struct TppTBItemListener {
  using Proc = std::function<void(TppTBCustomItem* Ancestor, bool Relayed,
                                  TppTBItemChangeKind Action, Integer Index,
                                  TppTBCustomItem* Item)>;
  const void* Data = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> Code{};
  Proc Call;

  bool SameAs(const TppTBItemListener& o) const { return Data == o.Data && Code == o.Code; }

  // A listener that calls obj->method.
  template <class T>
  static TppTBItemListener Of(T* obj, void (T::*method)(TppTBCustomItem*, bool,
                                                        TppTBItemChangeKind, Integer,
                                                        TppTBCustomItem*)) {
    static_assert(sizeof(method) <= sizeof(Code), "member pointer wider than expected");
    TppTBItemListener l;
    l.Data = obj;
    std::memcpy(l.Code.data(), &method, sizeof(method));
    l.Call = [obj, method](TppTBCustomItem* a, bool r, TppTBItemChangeKind k, Integer i,
                           TppTBCustomItem* it) { (obj->*method)(a, r, k, i, it); };
    return l;
  }
  // A listener identified by `data` and a number of the caller's choice.
  static TppTBItemListener Make(const void* data, Integer code, Proc proc) {
    TppTBItemListener l;
    l.Data = data;
    std::memcpy(l.Code.data(), &code, sizeof(code));
    l.Call = std::move(proc);
    return l;
  }
};

// Creators standing for the class of a viewer and of a popup window.
using TppTBItemViewerClass = TppTBItemViewer* (*)(TppTBView* View, TppTBCustomItem* Item,
                                                  Integer GroupLevel);
using TppTBPopupWindowClass = TppTBPopupWindow* (*)(TComponent* Owner, TppTBView* ParentView,
                                                    TppTBCustomItem* ParentItem,
                                                    bool Customizing);
template <class V>
TppTBItemViewer* ppTBNewViewer(TppTBView* view, TppTBCustomItem* item, Integer groupLevel) {
  return new V(view, item, groupLevel);
}
template <class P>
TppTBPopupWindow* ppTBNewPopupWindow(TComponent* owner, TppTBView* parentView,
                                     TppTBCustomItem* parentItem, bool customizing) {
  return new P(owner, parentView, parentItem, customizing);
}

// A toolbar or popup menu that holds a root item.
class IppTBItemContainer {
 public:
  virtual ~IppTBItemContainer() = default;
  virtual TppTBCustomItem* GetItems() = 0;
};

// ---- links --------------------------------------------------------------------------------

// The change link an item keeps on an image list. It remembers the image size
// of the list at the moment it was attached, so that a change of the list can
// be told apart from a change of its size.
class TppTBImageChangeLink : public TChangeLink {
 public:
  Integer ImageWidth = 0;
  Integer ImageHeight = 0;
};

// Binds an item to a TCustomAction. Each Is...Linked query answers the class
// library's test and whether the item and the action hold the same value;
// the setters write the action's new value into the item while linked.
class TppTBCustomItemActionLink : public TActionLink {
 public:
  explicit TppTBCustomItemActionLink(TppTBCustomItem* AClient);
  TppTBCustomItem* Client() const { return client_; }

  bool IsAutoCheckLinked() override;
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetAutoCheck(bool Value) override;
  void SetCaption(const std::string& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(Integer Value) override;
  void SetHint(const std::string& Value) override;
  void SetImageIndex(Integer Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

 protected:
  TCustomAction* CustomAction() const;
  TppTBCustomItem* client_;
};

// ---- the item ---------------------------------------------------------------------------

class TppTBCustomItem : public TComponent {
  FOLIAN_CLASS(TppTBCustomItem, TComponent)

 public:
  explicit TppTBCustomItem(TComponent* AOwner);
  ~TppTBCustomItem() override;

  // ---- children ----
  Integer Count() const { return static_cast<Integer>(items_.size()); }
  // ETBItemError "Toolbar item index out of range" outside 0..Count-1.
  TppTBCustomItem* GetItem(Integer Index) const;
  void Add(TppTBCustomItem* AItem) { Insert(Count(), AItem); }
  // ETBItemError when the item already has a parent, would make a cycle, or
  // the index lies outside 0..Count.
  void Insert(Integer NewIndex, TppTBCustomItem* AItem);
  void Delete(Integer Index);
  Integer IndexOf(const TppTBCustomItem* AItem) const;
  void Remove(TppTBCustomItem* AItem);
  void Move(Integer CurIndex, Integer NewIndex);
  // Frees every child.
  void Clear();
  TppTBCustomItem* GetParent() const { return parent_; }
  bool ContainsItem(const TppTBCustomItem* AItem) const;

  // ---- notification ----
  void AddChangeListener(const TppTBItemListener& Listener);
  void RemoveChangeListener(const TppTBItemListener& Listener);
  // Reports a change of one of this item's children to the listeners (and
  // relays it to parents of embedded groups).
  void Notify(TppTBItemChangeKind Action, Integer Index, TppTBCustomItem* Item);

  // ---- virtual operations ----
  virtual void Change(bool NeedResize);
  virtual TppTBPopupWindow* CreatePopup(TppTBView* ParentView, TppTBItemViewer* ParentViewer,
                                        bool PositionAsSubmenu, bool SelectFirstItem,
                                        bool Customizing, const TPoint& APopupPoint,
                                        TPopupAlignment Alignment);
  virtual void DoPopup(TppTBCustomItem* Sender, bool FromLink);
  virtual void ReportEnabledChange() { Change(false); }
  virtual TppTBView* ClippedItemsView() { return nullptr; }
  virtual TppTBItemViewerClass ViewerClassFor(TppTBView* AView);
  virtual void PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                             TppTBPopupPlacement& Placement);
  virtual TppTBPopupWindowClass PopupWindowClassFor();
  virtual bool ViewerNeedsRebuild(TppTBItemViewer*) { return false; }
  virtual void Click();
  virtual void InitiateAction();

  // ---- popups and shortcuts ----
  void Popup(Integer X, Integer Y, bool TrackRightButton,
             TPopupAlignment Alignment = paLeft);
  void PopupEx(bool SelectFirstItem, bool TrackRightButton, const TPoint& P,
               TPopupAlignment Alignment = paLeft);
  bool IsShortCut(Word Key, TShiftState Shift);
  TppTBCustomItem* FindShortCutOwner(TShortCut AShortCut, TppTBCustomItem*& TopChild);
  // The caption after its first tab, else the text of ShortCut, else "".
  std::string FormatShortCut() const;

  // ---- options ----
  static TppTBItemOptions CleanOptions(TppTBItemOptions Options);
  TppTBItemOptions EffectiveOptions() const { return effectiveOptions_; }
  TppTBItemBehaviour ItemStyle() const { return itemStyle_; }

  // ---- properties ----
  TBasicAction* GetAction() const;
  void SetAction(TBasicAction* Value);
  TppTBCustomItemActionLink* ActionLink() const { return actionLink_.get(); }
  bool GetAutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool Value);
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool GetChecked() const { return checked_; }
  void SetChecked(bool Value);
  TppTBItemDisplayMode GetDisplayMode() const { return displayMode_; }
  void SetDisplayMode(TppTBItemDisplayMode Value);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool Value);
  Integer GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Integer Value);
  Integer GetHelpContext() const { return helpContext_; }
  void SetHelpContext(Integer Value);
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& Value);
  Integer GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer Value);
  TCustomImageList* GetImages() const { return images_; }
  void SetImages(TCustomImageList* Value);
  bool GetInheritOptions() const { return inheritOptions_; }
  void SetInheritOptions(bool Value);
  TppTBCustomItem* GetLinkSubitems() const { return linkSubitems_; }
  void SetLinkSubitems(TppTBCustomItem* Value);
  TppTBItemOptions GetMaskOptions() const { return maskOptions_; }
  void SetMaskOptions(TppTBItemOptions Value);
  TppTBItemOptions GetOptions() const { return options_; }
  void SetOptions(TppTBItemOptions Value);
  TShortCut GetShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut Value);
  TCustomImageList* GetSubMenuImages() const { return subMenuImages_; }
  void SetSubMenuImages(TCustomImageList* Value);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool Value);
  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(const TNotifyEvent& Value) {
    onClick_ = Value;
    onClickFromAction_ = false;
  }
  const TppTBPopupEvent& GetOnPopup() const { return onPopup_; }
  void SetOnPopup(const TppTBPopupEvent& Value) { onPopup_ = Value; }
  const TppTBSelectEvent& GetOnSelect() const { return onSelect_; }
  void SetOnSelect(const TppTBSelectEvent& Value) { onSelect_ = Value; }

  // Storage tests: False while the action link supplies the value.
  bool IsAutoCheckStored() const;
  bool IsCaptionStored() const;
  bool IsCheckedStored() const;
  bool IsEnabledStored() const;
  bool IsHelpContextStored() const;
  bool IsHintStored() const;
  bool IsImageIndexStored() const;
  bool IsShortCutStored() const;
  bool IsVisibleStored() const;
  bool IsOnClickStored() const;

  // The toolbar or popup menu that owns this root item.
  void AssignParentComponent(TComponent* Value) { parentComponent_ = Value; }
  TComponent* AssignedParentComponent() const { return parentComponent_; }

  // ---- component overrides ----
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetName(const std::string& NewName) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  // ---- actions ----
  // Copies the action's values into the item; with CheckDefaults only where
  // the item still holds its default.
  virtual void ActionChange(TBasicAction* Sender, bool CheckDefaults);
  // The action-link class query.
  virtual std::unique_ptr<TppTBCustomItemActionLink> CreateActionLink();

 protected:
  void SetItemStyle(TppTBItemBehaviour Value) { itemStyle_ = Value; }
  void RecomputeOptions();
  void UncheckGroupSiblings();
  // A change of the Images list, or (SubMenuList) of the SubMenuImages list.
  void ImageListChanged(TObject* Sender, bool SubMenuList = false);

 private:
  friend class TppTBCustomItemActionLink;
  void DoActionChange(TObject* Sender);
  bool OnClickIsActionExecute() const;
  void SwapImageList(TCustomImageList*& list, std::unique_ptr<TppTBImageChangeLink>& link,
                     TCustomImageList* Value);
  void RelayNotify(TppTBCustomItem* Ancestor, Integer Depth, TppTBItemChangeKind Action,
                   Integer Index, TppTBCustomItem* Item);
  void DeliverToListeners(TppTBCustomItem* Ancestor, TppTBItemChangeKind Action,
                          Integer Index, TppTBCustomItem* Item);
  void RemoveLinkParent(TppTBCustomItem* Item);
  // Drops the action and image lists when they are freed.
  void NotificationOfLinks(TComponent* AComponent);
  TppTBCustomItem* FindShortCutOwnerIn(TShortCut AShortCut, TppTBCustomItem*& TopChild,
                                       Integer LinkDepth);

  struct ListenerRecord;
  struct ListenerList;

  std::unique_ptr<TppTBCustomItemActionLink> actionLink_;
  bool autoCheck_ = false;
  std::string caption_;
  bool checked_ = false;
  TppTBItemDisplayMode displayMode_ = nbdmDefault;
  bool enabled_ = true;
  TppTBItemOptions effectiveOptions_;
  Integer groupIndex_ = 0;
  Integer helpContext_ = 0;
  std::string hint_;
  Integer imageIndex_ = -1;
  TCustomImageList* images_ = nullptr;
  std::unique_ptr<TppTBImageChangeLink> imagesLink_;
  std::vector<TppTBCustomItem*> items_;
  TppTBItemBehaviour itemStyle_ = TppTBItemBehaviour::FromBits(0x1802);
  std::unique_ptr<std::vector<TppTBCustomItem*>> linkParents_;
  TppTBItemOptions maskOptions_;
  TppTBItemOptions options_;
  bool inheritOptions_ = true;
  std::shared_ptr<ListenerList> listeners_;
  TNotifyEvent onClick_;
  bool onClickFromAction_ = false;  // onClick_ was copied from the action's OnExecute
  TppTBPopupEvent onPopup_;
  TppTBSelectEvent onSelect_;
  TppTBCustomItem* parent_ = nullptr;
  TComponent* parentComponent_ = nullptr;
  TShortCut shortCut_ = 0;
  TCustomImageList* subMenuImages_ = nullptr;
  std::unique_ptr<TppTBImageChangeLink> subMenuImagesLink_;
  TppTBCustomItem* linkSubitems_ = nullptr;
  bool visible_ = true;
};

// The item's children if it has no LinkSubitems, else those of the linked
// item: the item itself or its LinkSubitems; nullptr stays nullptr.
TppTBCustomItem* ppResolveLinkedItems(TppTBCustomItem* AItem);

// ---- item kinds --------------------------------------------------------------------------

// The root of a toolbar or popup menu.
class TppTBRootItem : public TppTBCustomItem {
  FOLIAN_CLASS(TppTBRootItem, TppTBCustomItem)

 public:
  explicit TppTBRootItem(TComponent* AOwner) : TppTBCustomItem(AOwner) {}
};

class TppTBSeparatorItem : public TppTBCustomItem {
  FOLIAN_CLASS(TppTBSeparatorItem, TppTBCustomItem)

 public:
  explicit TppTBSeparatorItem(TComponent* AOwner);
  bool GetBlank() const { return blank_; }
  void SetBlank(bool Value);
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;

 private:
  bool blank_ = false;
};

// An item that places a control in a toolbar row.
class TppTBControlItem : public TppTBCustomItem {
  FOLIAN_CLASS(TppTBControlItem, TppTBCustomItem)

 public:
  explicit TppTBControlItem(TComponent* AOwner);
  TppTBControlItem(TComponent* AOwner, TControl* AControl);
  // Frees the control unless DontFreeControl is set or the control comes
  // from an ancestor form.
  ~TppTBControlItem() override;
  TControl* GetControl() const { return control_; }
  void SetControl(TControl* Value);
  bool GetDontFreeControl() const { return dontFreeControl_; }
  void SetDontFreeControl(bool Value) { dontFreeControl_ = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TControl* control_ = nullptr;
  bool dontFreeControl_ = false;
};

// ---- deferred clicks and menu results ----------------------------------------------------

// Queues a click of an item (or the default action of a viewer) to run from
// the thread's hidden click window once the current message is done.
void ppQueueClick(TObject* AObject, TppTBWParam WParam);
// Drops every queued click of the object (item and viewer destructors).
void ppCancelQueuedClicks(TObject* AObject);
// Carries out the result of a menu loop after every popup is gone.
void ppExecuteMenuResult(const TppTBDoneActionData& AData);

// Items and viewers count themselves per thread; when the count drops to 0
// the thread's click window and pending list are freed.
void ppTBLiveObjectCreated();
void ppTBLiveObjectDestroyed();
// For tests: whether the thread's click window exists, and the number of
// pending slots.
bool ppTBClickWindowExists();
Integer ppTBPendingClickSlots();

// The accessibility default action of a viewer run from the click window.
// Viewer is the queued object, always a TppTBItemViewer: the click queue
// belongs to the item tree and does not know the viewer's class.
using TppTBViewerActionHandler = std::function<void(TObject* Viewer, TppTBWParam WParam)>;
void ppTBSetViewerActionHandler(TppTBViewerActionHandler Handler);
