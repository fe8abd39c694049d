#include "report/model/ppRelatv.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/core/Messages.h"

FOLIAN_IMPLEMENT_CLASS(TppRelative, TppCommunicator, nullptr)

namespace {

// Lists hold an item once. Searches start at the end: children are mostly
// taken off from the end (freeing a parent frees its children last first),
// which keeps freeing a long list linear.
void Erase(std::vector<TppRelative*>& list, const TppRelative* item) {
  auto it = std::find(list.rbegin(), list.rend(), item);
  if (it != list.rend()) list.erase(std::next(it).base());
}

bool Listed(const std::vector<TppRelative*>& list, const TppRelative* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TppRelative::TppRelative(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppRelative::~TppRelative() {
  Destroying();
  // Nothing may leave a destructor: failures of the parent's RemoveChild or
  // of a child's freeing are dropped, and the lists are made consistent.
  if (TppRelative* parent = parent_) {
    try {
      SetParent(nullptr);
    } catch (...) {
    }
    // Whatever the parent's RemoveChild did, it must not keep this object.
    Erase(parent->children_, this);
    parent_ = nullptr;
  }
  try {
    FreeChildren();
  } catch (...) {
  }
}

// ---- the child list ---------------------------------------------------------------------

TppRelative* TppRelative::GetChild(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetChildCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return children_[static_cast<size_t>(aIndex)];
}

void TppRelative::CheckNotAncestor(const TppRelative* aChild) const {
  for (const TppRelative* r = this; r; r = r->parent_)
    if (r == aChild) throw EFolianError(msg::RelativeCircularParent);
}

void TppRelative::Adopt(TppRelative* aChild) {
  if (aChild->parent_ == this) return;
  CheckNotAncestor(aChild);
  if (TppRelative* old = aChild->parent_) {
    old->RemoveChild(aChild);
    Erase(old->children_, aChild);
  }
  aChild->parent_ = this;
}

void TppRelative::AddChild(TppRelative* aChild) {
  if (!aChild || Listed(children_, aChild)) return;
  Adopt(aChild);
  children_.push_back(aChild);
}

void TppRelative::InsertChild(Integer aIndex, TppRelative* aChild) {
  if (!aChild || Listed(children_, aChild)) return;
  if (aIndex < 0 || aIndex > GetChildCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  Adopt(aChild);
  children_.insert(children_.begin() + aIndex, aChild);
}

Integer TppRelative::IndexOfChild(const TppRelative* aChild) const {
  auto it = std::find(children_.begin(), children_.end(), aChild);
  return it == children_.end() ? -1 : static_cast<Integer>(it - children_.begin());
}

Integer TppRelative::RemoveChild(TppRelative* aChild) {
  auto found = std::find(children_.rbegin(), children_.rend(), aChild);
  if (found == children_.rend()) return -1;
  auto it = std::next(found).base();
  const Integer index = static_cast<Integer>(it - children_.begin());
  children_.erase(it);
  if (aChild->parent_ == this) aChild->parent_ = nullptr;
  return index;
}

void TppRelative::GetExtraChildren(const TGetChildProc&, TComponent*) {}

void TppRelative::FreeChildren() {
  freeingChildren_ = true;
  try {
    while (!children_.empty()) {
      TppRelative* child = children_.back();
      child->Free();  // its destructor takes it off the list
      if (!children_.empty() && children_.back() == child) {
        // Still listed, so still alive: it is being freed elsewhere already
        // and Free did nothing. Let it go without a parent.
        children_.pop_back();
        child->parent_ = nullptr;
      }
    }
  } catch (...) {
    for (TppRelative* child : children_) child->parent_ = nullptr;
    children_.clear();
    freeingChildren_ = false;
    throw;
  }
  freeingChildren_ = false;
}

// ---- parent and position ------------------------------------------------------------------

void TppRelative::SetParent(TppRelative* aParent) {
  if (!HasParent()) return;
  if (aParent) aParent->CheckNotAncestor(this);
  if (TppRelative* old = parent_) {
    old->RemoveChild(this);
    Erase(old->children_, this);
  }
  parent_ = aParent;
  if (aParent) aParent->AddChild(this);
}

void TppRelative::SetParentComponent(TComponent* aValue) {
  if (auto* parent = dynamic_cast<TppRelative*>(aValue)) SetParent(parent);
}

Integer TppRelative::GetPosition() const { return parent_ ? parent_->IndexOfChild(this) : -1; }

bool TppRelative::MoveTo(Integer aValue) {
  TppRelative* parent = parent_;
  if (!parent) return false;
  if (aValue < 0) aValue = 0;
  const Integer count = parent->GetChildCount();
  if (count > 0 && aValue >= count) aValue = count - 1;
  const Integer current = parent->IndexOfChild(this);
  if (aValue == current) return false;
  if (current >= 0) parent->RemoveChild(this);
  parent->InsertChild(std::min(aValue, parent->GetChildCount()), this);
  return true;
}

void TppRelative::SetPosition(Integer aValue) {
  if (ComponentState().Contains(csReading)) {
    position_ = aValue;
    return;
  }
  if (MoveTo(aValue)) DesignChanged();
}

// ---- streaming --------------------------------------------------------------------------------

void TppRelative::DefineProperties(TFiler& aFiler) {
  if (WantsInheritedProperties()) TppCommunicator::DefineProperties(aFiler);
  // Older layouts stored the child type; it is read but never written.
  if (!ClassType()->FindProperty("ChildType"))
    aFiler.DefineProperty("ChildType", [this](TReader& r) { childType_ = r.ReadInteger(); }, nullptr, false);
}

void TppRelative::ReadState(TReader& aReader) {
  TppCommunicator::ReadState(aReader);
  if (orderedChildren_ && !children_.empty()) {
    // Each stored position names a slot; a later child with the same
    // position wins, positions outside the list are left out.
    const size_t count = children_.size();
    std::vector<TppRelative*> slots(count, nullptr);
    for (TppRelative* child : children_) {
      const Integer p = child->position_;
      if (p >= 0 && static_cast<size_t>(p) < count) slots[static_cast<size_t>(p)] = child;
    }
    for (size_t i = 0; i < count; ++i)
      if (slots[i] && slots[i]->parent_ == this) slots[i]->MoveTo(static_cast<Integer>(i));
  }
  // The stored positions have served; a later read starts afresh.
  for (TppRelative* child : children_) child->position_ = -1;
}

void TppRelative::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  for (size_t i = 0; i < children_.size(); ++i) aProc(children_[i]);
  GetExtraChildren(aProc, aRoot);
}

// ---- design notices, owner, transfer ----------------------------------------------------------

void TppRelative::DesignChanged() {
  TppCommunicator::DesignChanged();
  if (parent_) parent_->DesignChanged();
  ChildrenChanged();
}

void TppRelative::ChangeOwner(TComponent* aNewOwner) {
  TComponent* oldOwner = Owner();
  if (aNewOwner == oldOwner) return;
  TppCommunicator::ChangeOwner(aNewOwner);
  for (size_t i = 0; i < children_.size(); ++i) {
    TppRelative* child = children_[i];
    if (child->Owner() == oldOwner) child->ChangeOwner(aNewOwner);
  }
}

void TppRelative::Transfer(TComponent* aSource) {
  auto* source = dynamic_cast<TppRelative*>(aSource);
  if (!source || source == this) return;
  orderedChildren_ = source->orderedChildren_;
  SetParent(source->parent_);
  FreeChildren();
  TComponent* sourceOwner = source->Owner();
  const std::vector<TppRelative*> moving = source->children_;
  for (TppRelative* child : moving) {
    if (!Listed(source->children_, child)) continue;  // left meanwhile
    child->SetParent(this);
    if (child->Owner() == sourceOwner) child->ChangeOwner(Owner());
  }
}
