/*
 * Keeps untyped pointers in a vector and wraps that list in a lock for sharing between threads.
 * List calls check positions and counts before touching the vector, so a rejected call throws
 * EListError and leaves the items as they were. The thread list's own operations take the lock
 * through a scope guard, which releases it on a throw too. Since the lock is re-entrant, a thread
 * that holds LockList can still call Add, Remove or Clear.
 */
#include "platform/core/Lists.h"

#include <algorithm>
#include <utility>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

namespace {

[[noreturn]] void ListError(const char* message, Integer value) {
  throw EListError(Format(message, {value}));
}

}  // namespace

// ---- TList ----------------------------------------------------------------------

Integer TList::Add(void* item) {
  const Integer index = GetCount();
  Insert(index, item);
  return index;
}

void TList::Insert(Integer index, void* item) {
  // Index equal to the count is accepted and appends, which Add relies on.
  if (index < 0 || index > GetCount()) ListError(msg::ListIndexError, index);
  // Reports the count that would be needed: a full list of 134217727 items gives 134217728.
  if (GetCount() >= MaxListSize) ListError(msg::ListCapacityError, GetCount() + 1);
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(Integer index) {
  if (index < 0 || index >= GetCount()) ListError(msg::ListIndexError, index);
  items_.erase(items_.begin() + index);
}

Integer TList::Remove(void* item) {
  const Integer index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  const Integer index = IndexOf(item);
  if (index < 0) return nullptr;
  Delete(index);
  return item;
}

Integer TList::IndexOf(const void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<Integer>(it - items_.begin());
}

void TList::Clear() {
  items_.clear();
  // Clearing alone keeps the vector's capacity; this asks for the memory back.
  items_.shrink_to_fit();
}

void TList::Exchange(Integer index1, Integer index2) {
  if (index1 < 0 || index1 >= GetCount()) ListError(msg::ListIndexError, index1);
  if (index2 < 0 || index2 >= GetCount()) ListError(msg::ListIndexError, index2);
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

void TList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex < 0 || curIndex >= GetCount()) ListError(msg::ListIndexError, curIndex);
  if (newIndex < 0 || newIndex >= GetCount()) ListError(msg::ListIndexError, newIndex);
  if (curIndex == newIndex) return;
  void* item = items_[static_cast<std::size_t>(curIndex)];
  // newIndex counts positions after the removal: in A B C D, Move(0, 2) leaves B C D, then gives B
  // C A D.
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() {
  items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

void TList::Sort(const TListSortCompare& compare) {
  // An empty std::function would throw when called, so without a comparison the order stays as it
  // is.
  if (!compare || items_.size() < 2) return;
  ListQuickSort(items_, 0, static_cast<std::ptrdiff_t>(items_.size()) - 1, compare);
}

void* TList::Get(Integer index) const {
  if (index < 0 || index >= GetCount()) ListError(msg::ListIndexError, index);
  return items_[static_cast<std::size_t>(index)];
}

void TList::Put(Integer index, void* item) {
  if (index < 0 || index >= GetCount()) ListError(msg::ListIndexError, index);
  items_[static_cast<std::size_t>(index)] = item;
}

void TList::SetCount(Integer count) {
  if (count < 0 || count > MaxListSize) ListError(msg::ListCountError, count);
  items_.resize(static_cast<std::size_t>(count), nullptr);
}

void TList::SetCapacity(Integer capacity) {
  if (capacity < GetCount() || capacity > MaxListSize) ListError(msg::ListCapacityError, capacity);
  const auto wanted = static_cast<std::size_t>(capacity);
  if (wanted > items_.capacity()) {
    items_.reserve(wanted);
  } else if (wanted < items_.capacity()) {
    // reserve cannot shrink a vector, so the items move to a smaller one; if its allocation
    // throws, the list is untouched.
    std::vector<void*> smaller;
    smaller.reserve(wanted);
    smaller.assign(items_.begin(), items_.end());
    items_.swap(smaller);
  }
}

// ---- TThreadList ----------------------------------------------------------------

namespace {
class ThreadListLock {
 public:
  explicit ThreadListLock(TThreadList& list) : list_(list), items_(list.LockList()) {}
  ~ThreadListLock() { list_.UnlockList(); }
  ThreadListLock(const ThreadListLock&) = delete;
  ThreadListLock& operator=(const ThreadListLock&) = delete;
  TList& Items() { return *items_; }

 private:
  TThreadList& list_;
  TList* items_;
};
}  // namespace

void TThreadList::Add(void* item) {
  ThreadListLock lock(*this);
  // Read once, so both tests below see the same setting even if another thread changes it
  // meanwhile.
  const TDuplicates duplicates = duplicates_.load();
  if (duplicates == dupAccept || lock.Items().IndexOf(item) < 0) {
    lock.Items().Add(item);
  } else if (duplicates == dupError) {
    throw EListError(Format(msg::DuplicateItem,
                            {static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(item))}));
  }
}

void TThreadList::Remove(void* item) {
  ThreadListLock lock(*this);
  lock.Items().Remove(item);
}

void TThreadList::Clear() {
  ThreadListLock lock(*this);
  lock.Items().Clear();
}

TList* TThreadList::LockList() {
  mutex_.lock();
  owner_.store(std::this_thread::get_id());
  ++depth_;
  return &list_;
}

void TThreadList::UnlockList() {
  // Only the holder may unlock; unlocking a mutex one does not hold is
  // undefined, so a stray call is ignored.
  if (owner_.load() != std::this_thread::get_id()) return;
  // The owner is cleared before the mutex is released; afterwards it could wipe the next holder's
  // id. After two LockList calls, the first unlock leaves depth 1 and keeps the owner.
  if (--depth_ == 0) owner_.store(std::thread::id());
  mutex_.unlock();
}
