#include "report/model/ppComm.h"

#include <algorithm>
#include <atomic>
#include <span>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"

FOLIAN_IMPLEMENT_CLASS(TppCommunicator, TComponent, nullptr)

namespace {

std::atomic<uint64_t> nextSerial{1};

// A whole decimal number of at most nine digits, greater than 0; 0 otherwise.
Integer WholeNumber(const std::string& s) {
  if (s.empty() || s.size() > 9) return 0;
  Integer n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// One running send on a sender. The sender's destructor marks every running
// send as orphaned, so that the loops stop without touching the freed object.
struct TppCommunicator::Delivery {
  explicit Delivery(TppCommunicator* s) : sender(s), next(s->deliveries_) { s->deliveries_ = this; }
  ~Delivery() {
    if (!senderGone) sender->deliveries_ = next;
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  TppCommunicator* sender;
  Delivery* next;
  bool senderGone = false;
};

TppCommunicator::TppCommunicator(TComponent* aOwner) : TComponent(aOwner), serial_(nextSerial++) {}

TppCommunicator::~TppCommunicator() {
  // A partner's failure cannot leave a destructor: every partner still hears.
  DeliverNotify(this, noRemove, true);
  // Partners that kept their link (or a listener entry) lose it here, so that
  // no list anywhere keeps a pointer to this object.
  while (TppCommunicator* link = links_.Back()) Unlink(link);
  while (TppCommunicator* listener = listeners_.Back()) DropListener(listener);
  listeningTo_.ForEach([this](TppCommunicator* sender) { sender->listeners_.Remove(this); });
  listeningTo_.Clear();
  for (Delivery* d = deliveries_; d; d = d->next) d->senderGone = true;
  deliveries_ = nullptr;
}

void TppCommunicator::Unlink(TppCommunicator* c) {
  links_.Remove(c);
  c->links_.Remove(this);
}

void TppCommunicator::DropListener(TppCommunicator* c) {
  listeners_.Remove(c);
  c->listeningTo_.Remove(this);
}

// ---- notify links --------------------------------------------------------------------

void TppCommunicator::AddNotify(TppCommunicator* aCommunicator) {
  if (!aCommunicator || !links_.Add(aCommunicator)) return;
  aCommunicator->AddNotify(this);
}

void TppCommunicator::RemoveNotify(TppCommunicator* aCommunicator) {
  if (!aCommunicator || !links_.Remove(aCommunicator)) return;
  aCommunicator->RemoveNotify(this);
}

TppCommunicator* TppCommunicator::GetNotifyLink(Integer aIndex) const {
  if (links_.Empty()) return nullptr;
  if (aIndex < 0 || aIndex >= GetNotifyLinkCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return links_.At(static_cast<size_t>(aIndex));
}

void TppCommunicator::SendNotify(TppCommunicator* aSender, TppNotifyOperation aOperation) {
  DeliverNotify(aSender, aOperation, false);
}

void TppCommunicator::DeliverNotify(TppCommunicator* aSender, TppNotifyOperation aOperation, bool aSwallow) {
  if (links_.Empty()) return;
  // Partners as they are now, last first; each is called only while it is
  // still linked and still the same object.
  const std::vector<TppCommunicator*>& links = links_.Items();
  std::vector<std::pair<TppCommunicator*, uint64_t>> partners;
  partners.reserve(links.size());
  for (auto it = links.rbegin(); it != links.rend(); ++it) partners.emplace_back(*it, (*it)->serial_);
  Delivery delivery(this);
  for (const auto& [partner, serial] : partners) {
    if (delivery.senderGone) return;
    if (!links_.Contains(partner) || partner->serial_ != serial) continue;
    if (!aSwallow) {
      partner->Notify(aSender, aOperation);
      continue;
    }
    try {
      partner->Notify(aSender, aOperation);
    } catch (...) {
      // The object is going away and has nobody to report to.
    }
  }
}

void TppCommunicator::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove && aCommunicator) {
    if (designer_ == aCommunicator) designer_ = nullptr;
    Unlink(aCommunicator);
    DropListener(aCommunicator);
  }
  if (onNotify_) onNotify_(this, aCommunicator, aOperation);
}

// ---- events -----------------------------------------------------------------------------

void TppCommunicator::AddEventNotify(TppCommunicator* aListener) {
  if (!aListener || !listeners_.Add(aListener)) return;
  aListener->listeningTo_.Add(this);
  if (!aListener->GetEventSortKey().empty()) SortEventListeners();
  AddNotify(aListener);
}

void TppCommunicator::SortEventListeners() {
  // Ordered by sort key, ignoring case; listeners with equal keys keep the
  // order in which they joined.
  std::vector<std::pair<std::string, TppCommunicator*>> keyed;
  keyed.reserve(listeners_.Count());
  for (TppCommunicator* l : listeners_.Items()) keyed.emplace_back(l->GetEventSortKey(), l);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  std::vector<TppCommunicator*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed) sorted.push_back(entry.second);
  listeners_.Reorder(std::move(sorted));
}

void TppCommunicator::RemoveEventNotify(TppCommunicator* aListener) {
  if (!aListener || !listeners_.Contains(aListener)) return;
  DropListener(aListener);
  RemoveNotify(aListener);
}

TppCommunicator* TppCommunicator::GetEventListener(Integer aIndex) const {
  if (listeners_.Empty()) return nullptr;
  if (aIndex < 0 || aIndex >= GetEventListenerCount())
    throw EListError(Format(msg::ListIndexError, {aIndex}));
  return listeners_.At(static_cast<size_t>(aIndex));
}

void TppCommunicator::SendEventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) {
  if (!TppEventSet::IsValidID(aEventID) || listeners_.Empty()) return;
  // The listeners as they are now, in list order. A listener that left the
  // list meanwhile (freed or removed) is skipped; one that joined hears from
  // the next send on. No listener hears one send twice.
  // Most senders have a few listeners: their snapshot stays on the stack.
  using Target = std::pair<TppCommunicator*, uint64_t>;
  constexpr size_t kOnStack = 8;
  Target onStack[kOnStack];
  std::vector<Target> onHeap;
  const std::vector<TppCommunicator*>& listeners = listeners_.Items();
  const size_t count = listeners.size();
  Target* targets = onStack;
  if (count > kOnStack) {
    onHeap.resize(count);
    targets = onHeap.data();
  }
  for (size_t i = 0; i < count; ++i) targets[i] = {listeners[i], listeners[i]->serial_};
  Delivery delivery(this);
  for (const auto& [listener, serial] : std::span<const Target>(targets, count)) {
    if (delivery.senderGone) return;
    if (!listeners_.Contains(listener) || listener->serial_ != serial) continue;
    if (listener->eventSet_.Contains(aEventID)) listener->EventNotify(aSender, aEventID, aParams);
  }
}

void TppCommunicator::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  if (onEventNotify_) onEventNotify_(this, aCommunicator, aEventID, aParams);
}

bool TppCommunicator::HasEventListener(Integer aEventID) const {
  if (!TppEventSet::IsValidID(aEventID)) return false;
  const std::vector<TppCommunicator*>& links = links_.Items();
  return std::any_of(links.begin(), links.end(),
                     [aEventID](const TppCommunicator* c) { return c->eventSet_.Contains(aEventID); });
}

// ---- state --------------------------------------------------------------------------------

void TppCommunicator::AddState(TppStateFlags aFlags) {
  if ((aFlags & ~state_) == 0) return;
  state_ = static_cast<TppStateFlags>(state_ | aFlags);
  StateChanged(aFlags);
}

void TppCommunicator::RemoveState(TppStateFlags aFlags) {
  if ((aFlags & state_) == 0) return;
  state_ = static_cast<TppStateFlags>(state_ & ~aFlags);
  StateChanged(aFlags);
}

void TppCommunicator::StateChanged(TppStateFlags) {}

// ---- designer hooks (inert: there is no layout designer) ----------------------------------

void TppCommunicator::DesignChanged() { NotifyDesignerModified(); }

void TppCommunicator::NotifyDesignerModified() {
  if (ComponentState().Contains(csDestroying)) return;
  // No designer is ever attached, so there is nobody to tell.
}

void TppCommunicator::NotifyDesignerProperty(const std::string&) {}

void TppCommunicator::NotifyDesigner(Integer, TComponent*) {}

TObject* TppCommunicator::FindDesigner() const {
  for (const TppCommunicator* c = this; c; c = c->GetParentCommunicator())
    if (c->GetDesignHost()) return c->designer_;
  return nullptr;
}

// ---- names ---------------------------------------------------------------------------------

TppCommunicator* TppCommunicator::GetParentCommunicator() const {
  if (!HasParent()) return nullptr;
  return dynamic_cast<TppCommunicator*>(GetParentComponent());
}

std::string TppCommunicator::GetDefaultUserName() const {
  const std::string& name = GetName();
  const std::string& cls = ClassName();
  std::string result = name;
  if (name.size() >= 2 && cls.size() >= 3 && name.compare(0, 2, cls, 1, 2) == 0) result = name.substr(2);
  if (!IsUserNameAvailable(result)) MakeUniqueUserName(const_cast<TppCommunicator*>(this), result);
  return result;
}

bool TppCommunicator::IsUserNameAvailable(const std::string& aName) const {
  if (!IsValidIdent(aName)) return false;
  const TppCommunicator* found = FindUserName(aName);
  return !found || found == this;
}

TppCommunicator* TppCommunicator::FindUserName(const std::string& aName) const {
  if (TppCommunicator* parent = GetParentCommunicator()) return parent->FindUserName(aName);
  if (Owner()) return ppFindComponentByUserName(aName, Owner());
  return nullptr;
}

void TppCommunicator::SetUserName(const std::string& aValue) {
  if (!IsValidIdent(aValue)) return;
  NotifyDesignerProperty("UserName");
  if (IsUserNameAvailable(aValue)) {
    userName_ = aValue;
  } else {
    const char last = aValue.back();
    Integer n = last >= '0' && last <= '9' ? last - '0' : 0;
    if (n >= 1 && n <= 9) return;
    // One more number than there are objects is always free, so this ends.
    for (;;) {
      ++n;
      const std::string candidate = aValue + IntToStr(n);
      const TppCommunicator* found = FindUserName(candidate);
      if (!found || found == this) {
        userName_ = candidate;
        break;
      }
    }
  }
  SendNotify(this, noUserNameChange);
  DesignChanged();
}

void TppCommunicator::MakeUniqueUserName(TComponent* aComponent, std::string& aName) const {
  if (!aComponent) return;
  if (TppCommunicator* parent = GetParentCommunicator()) {
    parent->MakeUniqueUserName(aComponent, aName);
    return;
  }
  const std::string& cls = aComponent->ClassName();
  const std::string base = cls.size() > 3 ? cls.substr(3) : std::string();
  aName = ppMakeUniqueName(aComponent->Owner(), base, aComponent);
  // The number is chosen among component Names; make sure no other object
  // already shows it as its UserName either.
  auto* self = dynamic_cast<TppCommunicator*>(aComponent);
  if (!self || !aComponent->Owner() || base.empty()) return;
  Integer n = WholeNumber(aName.substr(base.size()));
  for (;;) {
    const TppCommunicator* found = self->FindUserName(aName);
    if (!found || found == self || n <= 0 || n == INT32_MAX) return;
    aName = base + IntToStr(++n);
  }
}

std::string TppCommunicator::GetUniqueName(TComponent* aComponent) const {
  if (!aComponent) return {};
  const std::string& cls = aComponent->ClassName();
  const std::string base = cls.empty() ? cls : cls.substr(1);
  TComponent* owner = Owner() ? Owner() : const_cast<TppCommunicator*>(this);
  return ppMakeUniqueName(owner, base, aComponent);
}

void TppCommunicator::ChangeOwner(TComponent* aNewOwner) {
  TComponent* oldOwner = Owner();
  if (aNewOwner == oldOwner) return;
  const bool clash = aNewOwner && !userName_.empty() && ppFindComponentByUserName(userName_, aNewOwner);
  if (!aNewOwner) {
    oldOwner->RemoveComponent(this);
    return;
  }
  // Leaves the old owner; a name the new owner already uses is refused
  // before that and keeps the object where it is.
  aNewOwner->InsertComponent(this);
  if (clash) {
    std::string name = userName_;
    MakeUniqueUserName(this, name);
    userName_ = name;
  }
}

void TppCommunicator::Loaded() {
  TComponent::Loaded();
  if (userName_.empty() && ClassType()->FindProperty("UserName")) SetUserName(GetDefaultUserName());
}

void TppCommunicator::SetName(const std::string& aValue) {
  const std::string& old = GetName();
  const bool follows = userName_.empty() || userName_ == old || (old.size() >= 2 && userName_ == old.substr(2));
  TComponent::SetName(aValue);
  const TComponentState cs = ComponentState();
  if ((cs.Contains(csReading) || cs.Contains(csLoading)) && !(state_ & pstRenameWhileLoading)) return;
  if (follows) SetUserName(GetDefaultUserName());
  SendEventNotify(this, evNameChange, nullptr);
}

// ---- unit routines -------------------------------------------------------------------------

TppCommunicator* ppFindComponentByUserName(const std::string& aName, TComponent* aOwner) {
  if (!aOwner) return nullptr;
  // A form owns many components besides the report's (its controls): they
  // are told apart by their class record, far cheaper than a dynamic_cast,
  // since every name read from a form looks through them all.
  const TClass communicator = TppCommunicator::StaticClass();
  for (Integer i = 0; i < aOwner->ComponentCount(); ++i) {
    TComponent* component = aOwner->Components(i);
    if (!component->InheritsFrom(communicator)) continue;
    auto* c = static_cast<TppCommunicator*>(component);
    if (SameText(c->GetUserName(), aName)) return c;
  }
  return nullptr;
}

std::string ppMakeUniqueName(TComponent* aOwner, const std::string& aBase, TComponent* aComponent) {
  if (!aOwner) return aBase;
  TStringList numbers;
  for (Integer i = 0; i < aOwner->ComponentCount(); ++i) {
    TComponent* c = aOwner->Components(i);
    // Every sibling counts, whatever its class: component names are unique
    // among the components of one owner.
    if (c == aComponent) continue;
    // Component names compare without regard to case, so the prefix does too.
    if (!StartsText(aBase, c->GetName())) continue;
    const Integer n = WholeNumber(c->GetName().substr(aBase.size()));
    if (n > 0) numbers.Add(Format("%8d", {n}));
  }
  return aBase + IntToStr(ppFirstUnusedNumber(numbers));
}

Integer ppFirstUnusedNumber(TStringList& aList) {
  aList.Sort();
  // The list may hold a number twice ("ppLabel1" and "ppLabel01"); walking
  // the sorted values still finds the smallest one missing.
  Integer next = 1;
  for (Integer i = 0; i < aList.GetCount(); ++i) {
    const Integer n = StrToIntDef(aList.Get(i), 0);
    if (n == next) ++next;
    else if (n > next) break;
  }
  return next;
}
