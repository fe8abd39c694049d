#include "report/output/pages/ppOutlineNode.h"

#include <memory>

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
  nodeCreator_ = aValue;
  if (aValue) AddNotify(aValue);
}

void TppOutlineNode::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove && aCommunicator == nodeCreator_) nodeCreator_ = nullptr;
  TppTreeNode::Notify(aCommunicator, aOperation);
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
