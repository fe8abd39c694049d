#pragma once
// TPointerList: an ordered list of distinct pointers whose add, remove and
// membership test cost the same however long the list is. The components'
// partner lists use it: a band or a source component is the partner of every
// draw command made from it, so with the page cache on its list holds every
// command of every cached page, and a command made or freed must not walk it.
//
// The entries keep the order they were added in. A removed entry leaves a
// hole that walks skip; the holes are squeezed out once they outnumber the
// entries, and before an access by index. Past a few entries a hash index
// finds an entry's place; a short list is searched from its end and carries
// no index (every component has such lists, most of them short or empty).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T>
class TPointerList {
 public:
  size_t Count() const { return live_; }
  bool Empty() const { return live_ == 0; }

  bool Contains(const T* aItem) const { return aItem && Find(aItem) != kNone; }

  // Appends aItem; false (nothing changes) when it is listed already or null.
  bool Add(T* aItem) {
    if (!aItem || Find(aItem) != kNone) return false;
    items_.push_back(aItem);
    ++live_;
    if (index_) index_->emplace(aItem, items_.size() - 1);
    else if (items_.size() > kIndexFrom) BuildIndex();
    return true;
  }

  // Takes aItem out; false when it is not listed.
  bool Remove(const T* aItem) {
    const size_t at = aItem ? Find(aItem) : kNone;
    if (at == kNone) return false;
    --live_;
    if (!index_) {
      // A short list closes up at once: it never holds a hole.
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
      return true;
    }
    index_->erase(aItem);
    items_[at] = nullptr;
    DropTrailingHoles();
    if (items_.size() - live_ > live_ && items_.size() > kIndexFrom) Compact();
    return true;
  }

  // The last entry; nullptr when the list is empty.
  T* Back() const { return live_ == 0 ? nullptr : items_.back(); }

  void Clear() {
    items_.clear();
    index_.reset();
    live_ = 0;
  }

  // The entries in list order, without holes.
  const std::vector<T*>& Items() const {
    if (items_.size() != live_) Compact();
    return items_;
  }
  T* At(size_t aIndex) const { return Items()[aIndex]; }

  // Puts the same entries in another order (aItems holds each entry once).
  void Reorder(std::vector<T*> aItems) {
    items_ = std::move(aItems);
    live_ = items_.size();
    if (index_) BuildIndex();
  }

  // Calls aVisit(entry) for each entry, first to last.
  template <class F>
  void ForEach(F&& aVisit) const {
    for (T* item : items_)
      if (item) aVisit(item);
  }

  // Entries looked at by searches of every list so far (of this thread):
  // tests show with it that a search does not walk a long list.
  static uint64_t& Visits() {
    thread_local uint64_t visits = 0;
    return visits;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // Shorter lists are searched; longer ones keep the index.
  static constexpr size_t kIndexFrom = 16;

  size_t Find(const T* aItem) const {
    if (index_) {
      ++Visits();
      const auto it = index_->find(aItem);
      return it == index_->end() ? kNone : it->second;
    }
    size_t at = items_.size();
    while (at > 0 && items_[at - 1] != aItem) --at;
    Visits() += items_.size() - at + (at > 0 ? 1 : 0);
    return at > 0 ? at - 1 : kNone;
  }

  void DropTrailingHoles() {
    while (!items_.empty() && !items_.back()) items_.pop_back();
  }

  void Compact() const {
    size_t kept = 0;
    for (T* item : items_)
      if (item) items_[kept++] = item;
    items_.resize(kept);
    if (index_) BuildIndex();
  }

  void BuildIndex() const {
    if (items_.size() <= kIndexFrom / 2) {
      index_.reset();
      return;
    }
    if (index_) index_->clear();
    else index_ = std::make_unique<std::unordered_map<const T*, size_t>>();
    index_->reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]) index_->emplace(items_[i], i);
  }

  // Compacting (on a const access by index) moves entries and renumbers the
  // index, never changing what is listed.
  mutable std::vector<T*> items_;
  // Made only for a long list.
  mutable std::unique_ptr<std::unordered_map<const T*, size_t>> index_;
  size_t live_ = 0;
};
