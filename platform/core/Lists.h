#pragma once
// Pointer lists. TList holds untyped pointers and never owns what they point
// to; TThreadList is a pointer list behind a re-entrant lock. The string
// lists, which are persistent, are in platform/rtti/StringLists.h.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Types.h"

// What a sorted list does with a string (or a thread list with a pointer)
// that it already holds.
enum TDuplicates { dupIgnore, dupAccept, dupError };

// Hoare-partition quicksort with the middle element as pivot, the order the
// lists have always sorted in. The scans are bounded so that a comparison
// that is not a consistent order cannot run them off the range, and the
// smaller part is sorted recursively so the depth stays logarithmic.
template <typename T, typename Compare>
void ListQuickSort(std::vector<T>& a, std::ptrdiff_t l, std::ptrdiff_t r, const Compare& compare) {
  while (l < r) {
    std::ptrdiff_t i = l;
    std::ptrdiff_t j = r;
    const T pivot = a[static_cast<std::size_t>(l + (r - l) / 2)];
    do {
      while (i < r && compare(a[static_cast<std::size_t>(i)], pivot) < 0) ++i;
      while (j > l && compare(a[static_cast<std::size_t>(j)], pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - l < r - i) {
      if (l < j) ListQuickSort(a, l, j, compare);
      l = i;
    } else {
      if (i < r) ListQuickSort(a, i, r, compare);
      r = j;
    }
  }
}

// ---- TList --------------------------------------------------------------------
// Answers < 0 when item1 sorts before item2, 0 when they are equal, > 0 after.
using TListSortCompare = std::function<int(void* item1, void* item2)>;

class TList {
 public:
  // The largest count and capacity a list accepts.
  static constexpr Integer MaxListSize = 0x7FFFFFFF / 16;

  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  virtual ~TList() = default;

  Integer Add(void* item);
  // Index errors (here and everywhere below) raise EListError
  // "List index out of bounds (%d)". Insert accepts 0..Count.
  void Insert(Integer index, void* item);
  void Delete(Integer index);
  // Removes the first occurrence; answers its former index or -1.
  Integer Remove(void* item);
  // Removes the first occurrence and answers it, or nullptr when absent.
  void* Extract(void* item);
  Integer IndexOf(const void* item) const;
  virtual void Clear();
  void Exchange(Integer index1, Integer index2);
  // Takes the item at curIndex out and puts it in at newIndex.
  void Move(Integer curIndex, Integer newIndex);
  // Removes every nullptr item.
  void Pack();
  // Quicksort (middle element as pivot); items that compare equal keep no
  // defined order. A comparison that is not a consistent order leaves the
  // items in some order but never misbehaves.
  void Sort(const TListSortCompare& compare);

  void* First() const { return Get(0); }
  void* Last() const { return Get(GetCount() - 1); }

  void* Get(Integer index) const;
  void Put(Integer index, void* item);
  void* GetItems(Integer index) const { return Get(index); }
  void SetItems(Integer index, void* item) { Put(index, item); }

  Integer GetCount() const { return static_cast<Integer>(items_.size()); }
  // Growing adds nullptr items. Outside 0..MaxListSize raises EListError
  // "List count out of bounds (%d)".
  void SetCount(Integer count);
  Integer GetCapacity() const { return static_cast<Integer>(items_.capacity()); }
  // Below Count or above MaxListSize raises EListError
  // "List capacity out of bounds (%d)".
  void SetCapacity(Integer capacity);

 private:
  std::vector<void*> items_;
};

// ---- TThreadList --------------------------------------------------------------
// A pointer list behind a re-entrant lock. LockList locks and hands out the
// list; every LockList must be paired with UnlockList on the same thread
// (an UnlockList by a thread that holds no lock is ignored).
class TThreadList {
 public:
  TThreadList() = default;
  TThreadList(const TThreadList&) = delete;
  TThreadList& operator=(const TThreadList&) = delete;

  // With dupIgnore (the default) an item already listed is not added again;
  // dupError raises EListError "List does not allow duplicates ($0%x)".
  void Add(void* item);
  void Remove(void* item);
  void Clear();
  TList* LockList();
  void UnlockList();

  TDuplicates GetDuplicates() const { return duplicates_.load(); }
  void SetDuplicates(TDuplicates d) { duplicates_.store(d); }

 private:
  TList list_;
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // guarded by mutex_
  std::atomic<TDuplicates> duplicates_{dupIgnore};  // may be set while another thread adds
};
