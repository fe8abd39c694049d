#pragma once
// TppTreeNode: a general ordered tree on the relative's parent and children:
// navigation in document order, counting, adding children and cloning
// subtrees. A node's parent node is its parent when that is a tree node; any
// other parent counts as none. The report outline's nodes derive from it and
// add their data (copied by Assign).
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/ppRelatv.h"

class TppTreeNode : public TppRelative {
  FOLIAN_CLASS(TppTreeNode, TppRelative)

 public:
  explicit TppTreeNode(TComponent* aOwner);

  virtual bool CanHaveChildren() const { return true; }
  // A new node of this node's class, owned by this node and appended as its
  // last child.
  virtual TppTreeNode* Add();

  // A copy of this node (of its class, without owner) under aNewParent
  // (nullptr: none), its data copied by Assign; with aRecurse every child is
  // cloned under the copy the same way, in order. Cloning a node under
  // itself or one of its descendants copies the subtree as it was before.
  TppTreeNode* CloneNode(TppTreeNode* aNewParent, bool aRecurse);

  // A tree node carries no data of its own: copying from another tree node
  // does nothing; descendants copy their data. Other sources raise
  // EConvertError.
  void Assign(const TPersistent* aSource) override;

  Integer ChildNodeCount() const { return GetChildCount(); }
  // The child at aIndex when it is a tree node, else nullptr; EListError for
  // an index out of bounds.
  TppTreeNode* ChildNodes(Integer aIndex) const;
  // Children plus all their descendants.
  Integer AbsoluteChildNodeCount() const;
  // The number of tree-node ancestors (0 for a root).
  Integer Level() const;
  TppTreeNode* GetParentNode() const;
  // Sets the relative's parent (which refuses a node under itself or its own
  // descendants).
  void SetParentNode(TppTreeNode* aValue);

  TppTreeNode* GetFirstChild() const;
  TppTreeNode* GetLastChild() const;
  // Follows last children down to a node without children; nullptr when this
  // node has none.
  TppTreeNode* GetLastChildDescendent() const;
  TppTreeNode* GetNextSibling() const;
  TppTreeNode* GetPreviousSibling() const;
  // Document order: first child, else the next sibling of this node or of the
  // nearest ancestor that has one; nullptr at the end.
  TppTreeNode* GetNext() const;
  // The previous sibling's last descendant (or the sibling itself), else the
  // parent node.
  TppTreeNode* GetPrevious() const;

  // True when aNode is this node or one of its ancestors.
  bool IsSelfOrAncestor(const TppTreeNode* aNode) const;

 private:
  TppTreeNode* CloneInto(TppTreeNode* aNewParent, bool aRecurse) const;
};

// Script bridge wrapper of TppTreeNode: the counts and Level (read-only),
// "ParentNode", the indexed "ChildNodes" ("Index" -> "Result") and the
// navigation, Add, Assign and CloneNode methods (each answering a node in
// "Result").
class TraTppTreeNodeRTTI : public TraTableRTTI<TraTppTreeNodeRTTI, TppTreeNode, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppTreeNodeRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
