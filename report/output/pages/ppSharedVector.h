#pragma once
// TppSharedVector<T>: a vector whose copies share their storage and never
// change one another. A copy costs a pointer; push_back and Set on a copy
// make new versions of the few blocks on the way to the element (a tree of
// blocks of 32, the last block apart), so a long vector grown or changed a
// little at a time keeps each version at the cost of what changed. The
// versions may be read from several threads at once: a block is never
// changed once another version may hold it.
#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TppSharedVector {
  static constexpr unsigned kBits = 5;
  static constexpr size_t kWidth = size_t{1} << kBits;
  static constexpr size_t kMask = kWidth - 1;

  // A block: kWidth elements (a leaf) or kWidth blocks (an inner block).
  struct Block {
    std::vector<T> items;
    std::vector<std::shared_ptr<const Block>> blocks;
  };
  using BlockPtr = std::shared_ptr<const Block>;

 public:
  using value_type = T;
  using size_type = size_t;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const TppSharedVector* aVector, size_t aIndex) : vector_(aVector), index_(aIndex) {}
    reference operator*() const { return (*vector_)[index_]; }
    pointer operator->() const { return &(*vector_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    bool operator==(const const_iterator& aOther) const { return index_ == aOther.index_; }
    bool operator!=(const const_iterator& aOther) const { return index_ != aOther.index_; }

   private:
    const TppSharedVector* vector_ = nullptr;
    size_t index_ = 0;
  };

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }
  // Storage grows as the vector does: nothing to reserve.
  void reserve(size_t) {}

  const T& operator[](size_t aIndex) const {
    if (aIndex >= TailStart()) return tail_->items[aIndex - TailStart()];
    const Block* block = root_.get();
    for (unsigned shift = shift_; shift > 0; shift -= kBits) block = block->blocks[(aIndex >> shift) & kMask].get();
    return block->items[aIndex & kMask];
  }

  void push_back(T aValue) {
    if (tail_ && tail_->items.size() == kWidth) {
      PushTail();
      tail_.reset();
    }
    if (Block* own = OwnTail()) {
      own->items.push_back(std::move(aValue));
      ++size_;
      return;
    }
    // The new tail holds exactly its elements: a short vector stays small.
    auto tail = std::make_shared<Block>();
    tail->items.reserve((tail_ ? tail_->items.size() : 0) + 1);
    if (tail_) tail->items = tail_->items;
    tail->items.push_back(std::move(aValue));
    tail_ = std::move(tail);
    ++size_;
  }

  // The element at aIndex (below size()) becomes aValue.
  void Set(size_t aIndex, T aValue) {
    if (aIndex >= TailStart()) {
      if (Block* own = OwnTail()) {
        own->items[aIndex - TailStart()] = std::move(aValue);
        return;
      }
      auto tail = std::make_shared<Block>(*tail_);
      tail->items[aIndex - TailStart()] = std::move(aValue);
      tail_ = std::move(tail);
      return;
    }
    root_ = SetIn(*root_, shift_, aIndex, std::move(aValue));
  }

 private:
  size_t TailStart() const { return tail_ ? size_ - tail_->items.size() : size_; }

  // The tail when no other version holds it (it was made by this one and
  // never copied, or every copy is gone): it may then change in place, as
  // nobody else can see it. nullptr when shared, or when there is none.
  Block* OwnTail() {
    return tail_ && tail_.use_count() == 1 ? const_cast<Block*>(tail_.get()) : nullptr;
  }

  static BlockPtr SetIn(const Block& aBlock, unsigned aShift, size_t aIndex, T&& aValue) {
    auto copy = std::make_shared<Block>(aBlock);
    if (aShift == 0)
      copy->items[aIndex & kMask] = std::move(aValue);
    else {
      const size_t slot = (aIndex >> aShift) & kMask;
      copy->blocks[slot] = SetIn(*aBlock.blocks[slot], aShift - kBits, aIndex, std::move(aValue));
    }
    return copy;
  }

  // A path of inner blocks from aShift down to the leaf aLeaf.
  static BlockPtr Path(unsigned aShift, BlockPtr aLeaf) {
    if (aShift == 0) return aLeaf;
    auto block = std::make_shared<Block>();
    block->blocks.push_back(Path(aShift - kBits, std::move(aLeaf)));
    return block;
  }

  // The full tail goes into the tree (its elements start at TailStart()).
  void PushTail() {
    const size_t at = TailStart();
    if (!root_) {
      root_ = tail_;
      shift_ = 0;
      return;
    }
    // The tree holds `at` elements; full up to its height: one level more.
    if ((at >> kBits) >= (size_t{1} << shift_)) {
      auto root = std::make_shared<Block>();
      root->blocks.push_back(root_);
      root->blocks.push_back(Path(shift_, tail_));
      root_ = std::move(root);
      shift_ += kBits;
      return;
    }
    root_ = PushIn(*root_, shift_, at, tail_);
  }

  static BlockPtr PushIn(const Block& aBlock, unsigned aShift, size_t aIndex, const BlockPtr& aLeaf) {
    auto copy = std::make_shared<Block>(aBlock);
    const size_t slot = (aIndex >> aShift) & kMask;
    if (aShift == kBits)
      copy->blocks.push_back(aLeaf);
    else if (slot < copy->blocks.size())
      copy->blocks[slot] = PushIn(*aBlock.blocks[slot], aShift - kBits, aIndex, aLeaf);
    else
      copy->blocks.push_back(Path(aShift - kBits, aLeaf));
    return copy;
  }

  BlockPtr root_;
  BlockPtr tail_;
  unsigned shift_ = 0;
  size_t size_ = 0;
};
