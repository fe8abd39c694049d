#pragma once
// TppLookAheadList: the final values of a computing text (a calculation or a
// variable with look-ahead), one entry per look-ahead key. Each entry is a
// draw variable owned by the computing text that holds the key, the
// traversal count its text came with and the text itself.
//
// While the first pass runs, the computing text sends every new value
// through SetValue. The entries and the waiting draw commands of the pages
// listen to the computing text; a value for a key reaches the entry and the
// commands of that key and tells the commands of other keys that their value
// is complete. Keys are expected to arrive in order: looking a key up drops
// the entries before it from the listeners, as their values are final.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/rtti/Component.h"

class TppCommunicator;
class TppDrawVariable;

class TppLookAheadList {
 public:
  // aOwner is the computing text: entries are created as its components and
  // values are sent from it. It must outlive the list.
  explicit TppLookAheadList(TppCommunicator* aOwner);
  // Frees every entry.
  ~TppLookAheadList();
  TppLookAheadList(const TppLookAheadList&) = delete;
  TppLookAheadList& operator=(const TppLookAheadList&) = delete;

  // The entry whose key equals aKey exactly, or nullptr. The entries before
  // it (every entry when none matches) stop listening to the owner.
  TppDrawVariable* FindEntry(const std::string& aKey);
  // A known key: the value (key, traversal count, text) goes out from the
  // owner as evLookAheadValue, so the entry and the waiting commands of that
  // key take it when its count is higher than theirs. A new key: a new entry
  // listening to the owner, appended.
  void SetValue(const std::string& aKey, Integer aTraversalCount, const std::string& aText);
  // The text of aKey's entry (with FindEntry's effect on listening), else
  // aDefault.
  std::string GetText(const std::string& aKey, const std::string& aDefault);
  // Every entry stops listening to the owner.
  void Unlisten();
  // Frees every entry (each stops listening first) and empties the list.
  void Clear();

  Integer Count() const { return static_cast<Integer>(entries_.size()); }
  // EListError for a bad index.
  TppDrawVariable* GetEntry(Integer aIndex) const;

 private:
  // Hears of entries freed elsewhere (by their owner) and drops them.
  class TWatcher;

  void StopListening(TppDrawVariable* aEntry);
  void Forget(TComponent* aEntry);

  TppCommunicator* owner_;
  std::vector<TppDrawVariable*> entries_;
  TComponentPtr<TWatcher> watcher_;
};
