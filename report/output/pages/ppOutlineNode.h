#pragma once
// TppOutlineNode: one entry of the report outline, a tree of captions with
// page references (report, subreports, group values, pages) that a viewer
// shows as a table of contents. The outline builds a working tree while the
// report generates; every page carries a cleaned copy of it in its outline
// draw command. Pages share that copy as an immutable snapshot: each node
// keeps the snapshot of its cleaned copy and whether anything it depends on
// changed since, so a new snapshot rebuilds only the changed nodes and
// reuses the unchanged subtrees of the previous one.
//
// A node may belong to the node creator that will add a page node under it;
// the two are linked both ways, so that a freed node is forgotten by its
// creator and a freed creator by its node.
#include <memory>
#include <string>
#include <vector>

#include "report/model/ppTreeNode.h"
#include "report/model/types/ppTypes.h"
#include "report/output/pages/ppSharedVector.h"

// One node of an outline as pages carry it (a cleaned copy: every node
// shown, no page node twice under one parent). Never changed once built, so
// the pages whose outlines hold the same subtree share it; a node's next
// version shares most of its child list with the one before.
struct TppOutlineSnapshotNode {
  std::string caption;
  TppOutlineNodeType nodeType = ntOther;
  Integer pageReference = 0;
  TppSharedVector<std::shared_ptr<const TppOutlineSnapshotNode>> children;
};
using TppOutlineSnapshot = std::shared_ptr<const TppOutlineSnapshotNode>;

class TppOutlineNode : public TppTreeNode {
  FOLIAN_CLASS(TppOutlineNode, TppTreeNode)

 public:
  explicit TppOutlineNode(TComponent* aOwner);
  ~TppOutlineNode() override;

  // From another outline node: Caption, NodeType, PageReference, Active and
  // Open (not the node creator). Other tree nodes copy nothing; any other
  // source raises the assignment error.
  void Assign(const TPersistent* aSource) override;
  // Streamed with an outline draw command as parent, the node becomes that
  // command's tree; any other parent as for every relative.
  void SetParentComponent(TComponent* aValue) override;
  // Forgets the node creator when it is freed.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // The cleaned copy of the tree under this node, as pages carry it:
  // nullptr unless this node is an ntRoot. The copy gets a new root of the
  // same caption and page reference; each active child is copied (caption,
  // page reference, type) with its children under the copy, except that a
  // page node is left out when the copy's parent already has a page node
  // with the same page reference; an inactive child is left out, its
  // children are copied under the current copy parent (they move up).
  TppOutlineNode* CreateCleanedCopy() const;
  // The cleaned copy as an immutable snapshot (nullptr unless this node is
  // an ntRoot), equal to what CreateCleanedCopy makes. Only the nodes changed
  // since the last snapshot are built anew; the rest is shared with it.
  TppOutlineSnapshot TakeSnapshot();
  // A new tree (without owner) of outline nodes equal to aSnapshot.
  static TppOutlineNode* CreateFromSnapshot(const TppOutlineSnapshotNode& aSnapshot);
  // Same caption, page reference, type and child count at every node.
  static bool IsSameSnapshot(const TppOutlineSnapshotNode& aOne, const TppOutlineSnapshotNode& aOther);
  // Same Caption, PageReference, NodeType and child count at every node,
  // children equal in order.
  bool IsSameTree(const TppOutlineNode* aOther) const;

  // The child at aIndex as an outline node (nullptr for another kind).
  TppOutlineNode* OutlineChild(Integer aIndex) const;
  TppOutlineNode* GetParentOutlineNode() const;

  // The child list changes as for every relative; the node's snapshot is
  // due to be rebuilt.
  void AddChild(TppRelative* aChild) override;
  void InsertChild(Integer aIndex, TppRelative* aChild) override;
  Integer RemoveChild(TppRelative* aChild) override;

  // ---- published ----
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& aValue);
  TppOutlineNodeType GetNodeType() const { return nodeType_; }
  void SetNodeType(TppOutlineNodeType aValue);
  Integer GetPageReference() const { return pageReference_; }
  void SetPageReference(Integer aValue);

  // ---- not published ----
  // An inactive node stays in the working tree but is not shown: copies
  // skip it and lift its children.
  bool GetActive() const { return active_; }
  void SetActive(bool aValue);
  // The node can still receive children and page nodes.
  bool GetOpen() const { return open_; }
  void SetOpen(bool aValue) { open_ = aValue; }
  // The node creator that will add a page node under this node (nullptr:
  // none). Setting links the two both ways; nullptr unlinks.
  TppCommunicator* GetNodeCreator() const { return nodeCreator_; }
  void SetNodeCreator(TppCommunicator* aValue);
  // Whether a child has a node creator (counted as they change, so that a
  // long child list is not searched).
  bool GetChildWaiting() const { return waitingChildren_ > 0; }

 private:
  void CopyCleanedChildren(TppOutlineNode* aCopyParent) const;
  // Marks this node and its ancestors up to the first one already marked
  // (a marked node's ancestors are all marked); each parent notes which of
  // its children were marked.
  void Changed();
  // The snapshot of this node's cleaned copy, made again when marked. An
  // inactive node's children in it are the nodes it lifts.
  const TppOutlineSnapshot& Snapshot();
  // aCopy's children from every child of this node.
  void RebuildSnapshot(TppOutlineSnapshotNode& aCopy);
  // aCopy's children from the last snapshot's, with the children added at
  // the end since and those changed in place; false when the child list
  // changed otherwise (aCopy is then to be rebuilt).
  bool UpdateSnapshot(TppOutlineSnapshotNode& aCopy);
  struct TSnapshotState;

  std::string caption_;
  TppOutlineNodeType nodeType_ = ntOther;
  Integer pageReference_ = 0;
  bool active_ = true;
  bool open_ = false;
  bool changed_ = true;  // beside the flags: a long outline holds many nodes
  TppCommunicator* nodeCreator_ = nullptr;
  Integer waitingChildren_ = 0;  // children with a node creator
  // The parent's count of children with a node creator follows this node's.
  void CreatorChanged(bool aHad);
  TppOutlineSnapshot snapshot_;
  // What the snapshot was made from (nullptr: no children then).
  std::unique_ptr<TSnapshotState> state_;
};
