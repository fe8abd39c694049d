/*
 * Keeps draw variables under look-ahead keys, so that text printed early can be supplied later.
 * The first SetValue for a key creates an entry and subscribes it to the owner's events; a later
 * one sends evLookAheadValue through the owner and leaves the listed entry to react. Lookups also
 * end the subscriptions of the entries they pass, so the order of keys matters.
 */
#include "report/generation/core/ppLookAheadList.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "report/model/ppComm.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"

// The entries are components of the owner, so freeing the owner frees them
// before the list goes. The watcher hears of every entry freed that way and
// takes it off the list, so the list never frees an entry twice.
class TppLookAheadList::TWatcher : public TComponent {
 public:
  explicit TWatcher(TppLookAheadList* aList) : TComponent(nullptr), list_(aList) {}

  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    if (aOperation == opRemove) list_->Forget(aComponent);
  }

 private:
  TppLookAheadList* list_;
};

TppLookAheadList::TppLookAheadList(TppCommunicator* aOwner)
    : owner_(aOwner), watcher_(new TWatcher(this)) {}

// Clear has to run in the destructor body, while watcher_ still exists, because it detaches the
// watcher from the remaining entries.
TppLookAheadList::~TppLookAheadList() { Clear(); }

TppDrawVariable* TppLookAheadList::GetEntry(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return entries_[static_cast<size_t>(aIndex)];
}

void TppLookAheadList::StopListening(TppDrawVariable* aEntry) {
  if (owner_) owner_->RemoveEventNotify(aEntry->GetCommunicator());
}

void TppLookAheadList::Forget(TComponent* aEntry) {
  // Compares addresses only, since the entry is already being destroyed; a component that is not
  // listed changes nothing.
  entries_.erase(std::remove(entries_.begin(), entries_.end(), aEntry), entries_.end());
}

// More than a lookup: with entries A, B, C, finding C stops A and B listening, and an unknown key
// stops all three. GetText has this effect too.
TppDrawVariable* TppLookAheadList::FindEntry(const std::string& aKey) {
  size_t found = 0;
  while (found < entries_.size() && entries_[found]->GetLookAheadKey() != aKey) ++found;
  // The entries passed over have their final values.
  for (size_t i = 0; i < found; ++i) StopListening(entries_[i]);
  return found < entries_.size() ? entries_[found] : nullptr;
}

void TppLookAheadList::SetValue(const std::string& aKey, Integer aTraversalCount, const std::string& aText) {
  if (FindEntry(aKey)) {
    if (!owner_) return;
    std::string key = aKey;
    Integer traversalCount = aTraversalCount;
    std::string text = aText;
    TraParamList params;
    params.DeclareParam("aLookAheadKey", rkString);
    params.DeclareParam("aTraversalCount", rkInteger);
    params.DeclareParam("aText", rkString);
    // Parameters are bound by address, in the order declared above, so these local copies must
    // live until SendEventNotify returns.
    params.BindParam(0, &key);
    params.BindParam(1, &traversalCount);
    params.BindParam(2, &text);
    owner_->SendEventNotify(owner_, evLookAheadValue, &params);
    return;
  }
  auto* entry = new TppDrawVariable(owner_);
  entry->SetText(aText);
  entry->SetLookAhead(true);
  entry->SetLookAheadKey(aKey);
  entry->SetSequenceNo(aTraversalCount);
  entries_.push_back(entry);
  entry->FreeNotification(watcher_.get());
  if (owner_) owner_->AddEventNotify(entry->GetCommunicator());
}

std::string TppLookAheadList::GetText(const std::string& aKey, const std::string& aDefault) {
  const TppDrawVariable* entry = FindEntry(aKey);
  return entry ? entry->GetText() : aDefault;
}

void TppLookAheadList::Unlisten() {
  // The entries stay listed, so GetText still finds them.
  for (TppDrawVariable* entry : entries_) StopListening(entry);
}

void TppLookAheadList::Clear() {
  // Taken off the list first, so that the watcher has nothing to drop.
  std::vector<TppDrawVariable*> entries;
  entries.swap(entries_);
  for (TppDrawVariable* entry : entries) {
    StopListening(entry);
    // Detached before Free, so the watcher is not called back for this entry.
    entry->RemoveFreeNotification(watcher_.get());
    entry->Free();
  }
}
