#pragma once
// TppCommunicator: the root class of every report object. On top of the
// platform component it adds
// - two-way notify links: linked objects hear (Notify, operation noRemove)
//   when a partner is freed, so that they drop their references to it;
// - event routing: a sender keeps an ordered list of listeners and delivers a
//   numbered event (0..255, ids in ppTypes.h) with a parameter list to each
//   listener whose event set holds the id;
// - the display name UserName, kept unique among the objects of a report;
// - a 16-bit set of state flags.
//
// Delivery is safe against changes made by the receivers: a notify or event
// loop works on a snapshot of its list taken when it starts and calls only
// partners that are still on the live list (and are still the same object),
// so a receiver may free itself, free or remove other receivers, add new ones
// (they hear from the next send on) or free the sender (the loop then stops);
// every receiver is called at most once per send.
//
// The event parameter list (TraParamList) belongs to the script type bridge;
// the communicator only passes the pointer on (nullptr when an event has no
// parameters). The sender owns it.
//
// Design-time hooks (design host, designer, designer notices) are kept as
// inert hooks: the program has no layout designer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/rtti/PointerList.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppTypes.h"

class TraParamList;
class TppCommunicator;

// OnNotify(Sender, aCommunicator, aOperation)
using TppNotifyEvent =
    TEventOf<void(TObject* Sender, TppCommunicator* aCommunicator, TppNotifyOperation aOperation)>;
// OnEventNotify(Sender, aCommunicator, aEventID, aParams)
using TppEventNotifyEvent = TEventOf<void(TObject* Sender, TppCommunicator* aCommunicator,
                                          Integer aEventID, TraParamList* aParams)>;

class TppCommunicator : public TComponent {
  FOLIAN_CLASS(TppCommunicator, TComponent)

 public:
  explicit TppCommunicator(TComponent* aOwner);
  // Tells every linked partner (last to first) that this object goes, then
  // leaves every partner's link and listener list.
  ~TppCommunicator() override;

  // ---- virtual operations -----------------------------------------------------------
  virtual TObject* GetDesignHost() const { return designHost_; }
  // Name without the two class-prefix letters ("ppLabel1" of a TppLabel gives
  // "Label1"), made unique when another object already uses it.
  virtual std::string GetDefaultUserName() const;
  virtual std::string GetUserName() const { return userName_; }
  virtual void SetDesignHost(TObject* aHost) { designHost_ = aHost; }
  // Called with the flags that AddState or RemoveState actually changed.
  virtual void StateChanged(TppStateFlags aFlags);
  // Ignores a value that is not a valid identifier; a taken name gets the
  // next free number ("Total" -> "Total1"), except that a taken name ending
  // in a digit 1..9 leaves UserName unchanged. Sends noUserNameChange.
  virtual void SetUserName(const std::string& aValue);
  virtual void DesignChanged();
  // Moves the object to another owner's component list, renaming its
  // UserName when the new owner already has an object of that UserName.
  virtual void ChangeOwner(TComponent* aNewOwner);
  // A free component Name for a new component of aComponent's class among
  // this object's owner's components ("ppLabel3").
  virtual std::string GetUniqueName(TComponent* aComponent) const;
  virtual void NotifyDesignerModified();
  virtual void NotifyDesignerProperty(const std::string& aPropName);
  virtual void NotifyDesigner(Integer aNoticeId, TComponent* aReport);
  // Told by a linked partner; noRemove makes this object forget the partner.
  // Then OnNotify runs. Descendants override it to drop their references.
  virtual void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation);
  // Told by a sender of an event this object listens to; runs OnEventNotify.
  virtual void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams);
  virtual void RemoveState(TppStateFlags aFlags);
  virtual void AddState(TppStateFlags aFlags);
  // True when aName is a valid identifier used by no other object.
  virtual bool IsUserNameAvailable(const std::string& aName) const;
  // The object using aName as its UserName: searched through the parent
  // communicator, else among the owner's components; nullptr when none.
  virtual TppCommunicator* FindUserName(const std::string& aName) const;
  // Sets aName to a free UserName for aComponent ("Label1", "Label2" ...).
  virtual void MakeUniqueUserName(TComponent* aComponent, std::string& aName) const;
  // The key that orders this object in another object's listener list;
  // empty: appended in the order of joining.
  virtual std::string GetEventSortKey() const { return {}; }

  // ---- notify links -------------------------------------------------------------------
  // Links both ways; nothing when already linked (or aCommunicator is nullptr).
  void AddNotify(TppCommunicator* aCommunicator);
  // Unlinks both ways; nothing when not linked.
  void RemoveNotify(TppCommunicator* aCommunicator);
  Integer GetNotifyLinkCount() const { return static_cast<Integer>(links_.Count()); }
  // nullptr when there are no links; EListError for another bad index.
  TppCommunicator* GetNotifyLink(Integer aIndex) const;
  // Calls Notify(aSender, aOperation) of every linked partner, last first.
  void SendNotify(TppCommunicator* aSender, TppNotifyOperation aOperation);

  // ---- events ---------------------------------------------------------------------------
  // Adds a listener once (ordered by GetEventSortKey when the listener has
  // one) and links both ways, so that a freed listener leaves the list.
  void AddEventNotify(TppCommunicator* aListener);
  void RemoveEventNotify(TppCommunicator* aListener);
  Integer GetEventListenerCount() const { return static_cast<Integer>(listeners_.Count()); }
  // nullptr when there are no listeners; EListError for another bad index.
  TppCommunicator* GetEventListener(Integer aIndex) const;
  // Calls EventNotify of every listener whose event set holds aEventID, in
  // list order. Ids outside 0..255 reach nobody.
  void SendEventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams);
  // True when a linked partner's event set holds aEventID.
  bool HasEventListener(Integer aEventID) const;
  // The ids this object receives as a listener. Descendants add theirs in
  // their constructors; auxiliary communicators get theirs assigned.
  const TppEventSet& GetEventSet() const { return eventSet_; }
  void SetEventSet(const TppEventSet& aEventSet) { eventSet_ = aEventSet; }

  // ---- names, state, handlers --------------------------------------------------------------
  // The parent component when it is a communicator, else nullptr.
  TppCommunicator* GetParentCommunicator() const;
  TppStateFlags GetState() const { return state_; }
  const TppNotifyEvent& GetOnNotify() const { return onNotify_; }
  void SetOnNotify(const TppNotifyEvent& v) { onNotify_ = v; }
  const TppEventNotifyEvent& GetOnEventNotify() const { return onEventNotify_; }
  void SetOnEventNotify(const TppEventNotifyEvent& v) { onEventNotify_ = v; }
  // The attached designer: the first design host's up the parent chain;
  // always nullptr in this program.
  TObject* FindDesigner() const;

  // ---- platform overrides ---------------------------------------------------------------------
  // Gives an empty UserName the default one when the class publishes UserName.
  void Loaded() override;
  // Renames; a UserName that followed the old Name follows the new one (not
  // while reading or loading, unless pstRenameWhileLoading is set); sends
  // evNameChange.
  void SetName(const std::string& aValue) override;

 protected:
  // The component-state helpers of the platform stay reachable beside the
  // communicator's own state flags.
  using TComponent::AddState;
  using TComponent::RemoveState;

 private:
  struct Delivery;

  // Removes the link between this object and c on both sides.
  void Unlink(TppCommunicator* c);
  // Removes c from this object's listener list (and the back reference).
  void DropListener(TppCommunicator* c);
  void SortEventListeners();
  // SendNotify; with aSwallow an exception of one partner does not keep the
  // others from hearing (for the destructor, which cannot pass it on).
  void DeliverNotify(TppCommunicator* aSender, TppNotifyOperation aOperation, bool aSwallow);

  TObject* designHost_ = nullptr;
  TppStateFlags state_ = 0;
  // An outline node's creator or a report's engine has many partners: the
  // lists find and drop one without walking the others.
  TPointerList<TppCommunicator> links_;
  TPointerList<TppCommunicator> listeners_;
  // Senders whose listener list holds this object (kept so that a freed
  // listener leaves them even when it was unlinked by hand).
  TPointerList<TppCommunicator> listeningTo_;
  TppEventSet eventSet_;
  TObject* designer_ = nullptr;
  std::string userName_;
  TppNotifyEvent onNotify_;
  TppEventNotifyEvent onEventNotify_;
  // Identifies this object among objects that may later reuse its address.
  uint64_t serial_;
  // The sends running on this object (innermost first); told when it is freed.
  Delivery* deliveries_ = nullptr;
};

// Among aOwner's components that are communicators, the first whose UserName
// equals aName ignoring case; nullptr when none (or aOwner is nullptr).
TppCommunicator* ppFindComponentByUserName(const std::string& aName, TComponent* aOwner);

// aBase followed by the smallest number from 1 up that no component owned by
// aOwner (other than aComponent) uses after aBase, ignoring case; aBase itself
// when aOwner is nullptr.
std::string ppMakeUniqueName(TComponent* aOwner, const std::string& aBase, TComponent* aComponent);

// Sorts aList (numbers formatted "%8d") and answers the smallest number from 1
// up that is missing (count + 1 when 1..count are all there).
Integer ppFirstUnusedNumber(TStringList& aList);
