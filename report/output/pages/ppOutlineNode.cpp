#include "report/output/pages/ppOutlineNode.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"  // EOutlineError

FOLIAN_IMPLEMENT_CLASS(TppOutlineNode, TppTreeNode, [](TClassBuilder<TppOutlineNode>& b) {
  using T = TppOutlineNode;
  b.Property("Caption", &T::GetCaption, &T::SetCaption);
  b.Property("NodeType", &T::GetNodeType, &T::SetNodeType).Default(ntOther);
  b.Property("PageReference", &T::GetPageReference, &T::SetPageReference).Default(0);
})

namespace {
// Makes outline nodes nameable in component streams (archived pages).
struct TppOutlineNodeRegistration {
  TppOutlineNodeRegistration() { RegisterClass(TppOutlineNode::StaticClass()); }
  ~TppOutlineNodeRegistration() { UnRegisterClass(TppOutlineNode::StaticClass()); }
} outlineNodeRegistration;
}  // namespace

// What a node's snapshot was made from, so that the next one is made from
// what changed since: the children it covers (the list's first `covered`),
// where each child shown as itself (active, not a page node) sits in it, the
// page references of its page nodes, and since then the children marked
// changed and whether the list changed other than at its end.
struct TppOutlineNode::TSnapshotState {
  // The page references of the page nodes a copy parent holds, to leave out
  // a second page node of the same page. Most parents hold a few page nodes;
  // a long-running one holds one per page and gets a hashed set.
  class TPageReferences {
   public:
    // False when a page node of aReference is held already; else it is now.
    bool Add(Integer aReference) {
      if (!set_.empty()) return set_.insert(aReference).second;
      if (std::find(few_.begin(), few_.end(), aReference) != few_.end()) return false;
      if (few_.size() < kFew) {
        few_.push_back(aReference);
        return true;
      }
      set_.insert(few_.begin(), few_.end());
      return set_.insert(aReference).second;
    }

   private:
    static constexpr size_t kFew = 16;
    std::vector<Integer> few_;
    std::unordered_set<Integer> set_;
  };

  Integer covered = 0;
  std::unordered_map<const TppOutlineNode*, size_t> shownAt;
  TPageReferences pages;
  std::vector<const TppOutlineNode*> changedChildren;
  bool rebuild = false;

  // As CopyCleanedChildren does: an inactive child gives its own cleaned
  // children (those it lifts), deduplicated here again against what the
  // copy holds before them.
  void Offer(TppOutlineSnapshotNode& aCopy, const TppOutlineNode& aChild, const TppOutlineSnapshot& aMade) {
    if (!aChild.active_) {
      for (const TppOutlineSnapshot& lifted : aMade->children) OfferNode(aCopy, lifted);
      return;
    }
    if (aMade->nodeType != ntPage) shownAt[&aChild] = aCopy.children.size();
    OfferNode(aCopy, aMade);
  }
  void OfferNode(TppOutlineSnapshotNode& aCopy, const TppOutlineSnapshot& aNode) {
    if (aNode->nodeType == ntPage && !pages.Add(aNode->pageReference)) return;
    aCopy.children.push_back(aNode);
  }
};

TppOutlineNode::TppOutlineNode(TComponent* aOwner) : TppTreeNode(aOwner) {}

void TppOutlineNode::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppOutlineNode*>(aSource);
  if (!source) {
    TppTreeNode::Assign(aSource);
    return;
  }
  caption_ = source->caption_;
  nodeType_ = source->nodeType_;
  pageReference_ = source->pageReference_;
  active_ = source->active_;
  open_ = source->open_;
  Changed();
}

void TppOutlineNode::SetParentComponent(TComponent* aValue) {
  if (auto* command = dynamic_cast<TppOutlineDrawCommand*>(aValue)) {
    // A second tree would free the first while the reader still holds it.
    if (command->GetTree() && command->GetTree() != this)
      throw EOutlineError("TppOutlineNode.SetParentComponent: An outline draw command holds one tree only.");
    command->SetTree(this);
    return;
  }
  TppTreeNode::SetParentComponent(aValue);
}

void TppOutlineNode::SetNodeCreator(TppCommunicator* aValue) {
  // The link stays after the creator is cleared: it may also serve the
  // creator's other references to this node, and a notice from a partner
  // that no longer matters is ignored.
  const bool had = nodeCreator_ != nullptr;
  nodeCreator_ = aValue;
  CreatorChanged(had);
  if (aValue) AddNotify(aValue);
}

void TppOutlineNode::CreatorChanged(bool aHad) {
  if (aHad == (nodeCreator_ != nullptr)) return;
  if (TppOutlineNode* parent = GetParentOutlineNode()) parent->waitingChildren_ += aHad ? -1 : 1;
}

void TppOutlineNode::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove && aCommunicator == nodeCreator_) {
    nodeCreator_ = nullptr;
    CreatorChanged(true);
  }
  TppTreeNode::Notify(aCommunicator, aOperation);
}

void TppOutlineNode::SetCaption(const std::string& aValue) {
  if (caption_ == aValue) return;
  caption_ = aValue;
  Changed();
}

void TppOutlineNode::SetNodeType(TppOutlineNodeType aValue) {
  if (nodeType_ == aValue) return;
  nodeType_ = aValue;
  Changed();
}

void TppOutlineNode::SetPageReference(Integer aValue) {
  if (pageReference_ == aValue) return;
  pageReference_ = aValue;
  Changed();
}

void TppOutlineNode::SetActive(bool aValue) {
  if (active_ == aValue) return;
  active_ = aValue;
  // The node's own copy stays; its parent shows it or lifts its children.
  Changed();
}

void TppOutlineNode::AddChild(TppRelative* aChild) {
  Changed();
  const Integer count = GetChildCount();
  TppTreeNode::AddChild(aChild);
  if (auto* child = dynamic_cast<TppOutlineNode*>(aChild); child && child->nodeCreator_ && GetChildCount() > count)
    ++waitingChildren_;
}

void TppOutlineNode::InsertChild(Integer aIndex, TppRelative* aChild) {
  Changed();
  if (state_) state_->rebuild = true;
  const Integer count = GetChildCount();
  TppTreeNode::InsertChild(aIndex, aChild);
  if (auto* child = dynamic_cast<TppOutlineNode*>(aChild); child && child->nodeCreator_ && GetChildCount() > count)
    ++waitingChildren_;
}

Integer TppOutlineNode::RemoveChild(TppRelative* aChild) {
  Changed();
  if (state_) state_->rebuild = true;
  const Integer index = TppTreeNode::RemoveChild(aChild);
  if (auto* child = dynamic_cast<TppOutlineNode*>(aChild); child && child->nodeCreator_ && index >= 0)
    --waitingChildren_;
  return index;
}

void TppOutlineNode::Changed() {
  for (TppOutlineNode* node = this; node && !node->changed_;) {
    node->changed_ = true;
    TppOutlineNode* parent = node->GetParentOutlineNode();
    if (parent && parent->state_) parent->state_->changedChildren.push_back(node);
    node = parent;
  }
}

TppOutlineNode* TppOutlineNode::OutlineChild(Integer aIndex) const {
  return dynamic_cast<TppOutlineNode*>(GetChild(aIndex));
}

TppOutlineNode* TppOutlineNode::GetParentOutlineNode() const {
  return dynamic_cast<TppOutlineNode*>(GetParentNode());
}

TppOutlineNode* TppOutlineNode::CreateCleanedCopy() const {
  if (nodeType_ != ntRoot) return nullptr;
  std::unique_ptr<TppOutlineNode, TComponentFree> copy(new TppOutlineNode(nullptr));
  copy->caption_ = caption_;
  copy->pageReference_ = pageReference_;
  copy->nodeType_ = ntRoot;
  CopyCleanedChildren(copy.get());
  return copy.release();
}

void TppOutlineNode::CopyCleanedChildren(TppOutlineNode* aCopyParent) const {
  for (Integer i = 0; i < GetChildCount(); ++i) {
    const TppOutlineNode* child = OutlineChild(i);
    if (!child) continue;
    if (!child->active_) {
      // Hidden: its children take its place.
      child->CopyCleanedChildren(aCopyParent);
      continue;
    }
    if (child->nodeType_ == ntPage) {
      bool duplicate = false;
      for (Integer j = 0; j < aCopyParent->GetChildCount() && !duplicate; ++j) {
        const TppOutlineNode* held = aCopyParent->OutlineChild(j);
        duplicate = held && held->nodeType_ == ntPage && held->pageReference_ == child->pageReference_;
      }
      if (duplicate) continue;
    }
    auto* copy = new TppOutlineNode(nullptr);
    copy->SetParent(aCopyParent);
    copy->caption_ = child->caption_;
    copy->pageReference_ = child->pageReference_;
    copy->nodeType_ = child->nodeType_;
    child->CopyCleanedChildren(copy);
  }
}

bool TppOutlineNode::IsSameTree(const TppOutlineNode* aOther) const {
  if (!aOther) return false;
  if (caption_ != aOther->caption_ || pageReference_ != aOther->pageReference_ ||
      nodeType_ != aOther->nodeType_ || GetChildCount() != aOther->GetChildCount())
    return false;
  for (Integer i = 0; i < GetChildCount(); ++i) {
    const TppOutlineNode* mine = OutlineChild(i);
    const TppOutlineNode* theirs = aOther->OutlineChild(i);
    if (!mine || !theirs) {
      if (mine != theirs) return false;
      continue;
    }
    if (!mine->IsSameTree(theirs)) return false;
  }
  return true;
}

// ---- snapshots ------------------------------------------------------------------------------

TppOutlineNode::~TppOutlineNode() {
  // The parent no longer counts this node once it is past being one.
  if (nodeCreator_) {
    nodeCreator_ = nullptr;
    CreatorChanged(true);
  }
}

const TppOutlineSnapshot& TppOutlineNode::Snapshot() {
  if (!changed_ && snapshot_) return snapshot_;
  auto copy = std::make_shared<TppOutlineSnapshotNode>();
  copy->caption = caption_;
  copy->nodeType = nodeType_;
  copy->pageReference = pageReference_;
  if (!UpdateSnapshot(*copy)) RebuildSnapshot(*copy);
  if (state_) {
    state_->covered = GetChildCount();
    state_->changedChildren.clear();
    state_->rebuild = false;
  }
  snapshot_ = std::move(copy);
  changed_ = false;
  return snapshot_;
}

void TppOutlineNode::RebuildSnapshot(TppOutlineSnapshotNode& aCopy) {
  aCopy.children = {};
  const Integer count = GetChildCount();
  // A node of a few children is made anew each time (that costs no more
  // than keeping track of what changed); a long list is kept track of.
  constexpr Integer kFewChildren = 16;
  TSnapshotState few;
  if (count <= kFewChildren)
    state_.reset();
  else
    state_ = std::make_unique<TSnapshotState>();
  TSnapshotState& state = state_ ? *state_ : few;
  for (Integer i = 0; i < count; ++i)
    if (TppOutlineNode* child = OutlineChild(i)) state.Offer(aCopy, *child, child->Snapshot());
}

bool TppOutlineNode::UpdateSnapshot(TppOutlineSnapshotNode& aCopy) {
  // Only a list grown at its end, with children shown as themselves changed
  // in place, is brought up to date; anything else is made anew.
  const Integer count = GetChildCount();
  if (!state_ || !snapshot_ || state_->rebuild || count < state_->covered) return false;
  TSnapshotState& state = *state_;
  aCopy.children = snapshot_->children;
  for (Integer i = state.covered; i < count; ++i)
    if (TppOutlineNode* child = OutlineChild(i)) state.Offer(aCopy, *child, child->Snapshot());
  for (const TppOutlineNode* changed : state.changedChildren) {
    auto at = state.shownAt.find(changed);
    if (at == state.shownAt.end() || changed->GetParentOutlineNode() != this) return false;
    auto* child = const_cast<TppOutlineNode*>(changed);
    if (!child->active_ || child->nodeType_ == ntPage) return false;
    const TppOutlineSnapshot& made = child->Snapshot();
    if (made != aCopy.children[at->second]) aCopy.children.Set(at->second, made);
  }
  return true;
}

TppOutlineSnapshot TppOutlineNode::TakeSnapshot() {
  if (nodeType_ != ntRoot) return nullptr;
  return Snapshot();
}

TppOutlineNode* TppOutlineNode::CreateFromSnapshot(const TppOutlineSnapshotNode& aSnapshot) {
  std::unique_ptr<TppOutlineNode, TComponentFree> node(new TppOutlineNode(nullptr));
  node->caption_ = aSnapshot.caption;
  node->nodeType_ = aSnapshot.nodeType;
  node->pageReference_ = aSnapshot.pageReference;
  for (const TppOutlineSnapshot& child : aSnapshot.children) CreateFromSnapshot(*child)->SetParent(node.get());
  return node.release();
}

bool TppOutlineNode::IsSameSnapshot(const TppOutlineSnapshotNode& aOne, const TppOutlineSnapshotNode& aOther) {
  if (&aOne == &aOther) return true;
  if (aOne.caption != aOther.caption || aOne.pageReference != aOther.pageReference ||
      aOne.nodeType != aOther.nodeType || aOne.children.size() != aOther.children.size())
    return false;
  for (size_t i = 0; i < aOne.children.size(); ++i)
    if (!IsSameSnapshot(*aOne.children[i], *aOther.children[i])) return false;
  return true;
}
