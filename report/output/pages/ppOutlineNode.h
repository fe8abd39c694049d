#pragma once
// TppOutlineNode: one entry of the report outline, a tree of captions with
// page references (report, subreports, group values, pages) that a viewer
// shows as a table of contents. The outline builds a working tree while the
// report generates; every page carries a cleaned copy of it in its outline
// draw command.
//
// A node may belong to the node creator that will add a page node under it;
// the two are linked both ways, so that a freed node is forgotten by its
// creator and a freed creator by its node.
#include <string>

#include "report/model/ppTreeNode.h"
#include "report/model/types/ppTypes.h"

class TppOutlineNode : public TppTreeNode {
  FOLIAN_CLASS(TppOutlineNode, TppTreeNode)

 public:
  explicit TppOutlineNode(TComponent* aOwner);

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
  // Same Caption, PageReference, NodeType and child count at every node,
  // children equal in order.
  bool IsSameTree(const TppOutlineNode* aOther) const;

  // The child at aIndex as an outline node (nullptr for another kind).
  TppOutlineNode* OutlineChild(Integer aIndex) const;
  TppOutlineNode* GetParentOutlineNode() const;

  // ---- published ----
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& aValue) { caption_ = aValue; }
  TppOutlineNodeType GetNodeType() const { return nodeType_; }
  void SetNodeType(TppOutlineNodeType aValue) { nodeType_ = aValue; }
  Integer GetPageReference() const { return pageReference_; }
  void SetPageReference(Integer aValue) { pageReference_ = aValue; }

  // ---- not published ----
  // An inactive node stays in the working tree but is not shown: copies
  // skip it and lift its children.
  bool GetActive() const { return active_; }
  void SetActive(bool aValue) { active_ = aValue; }
  // The node can still receive children and page nodes.
  bool GetOpen() const { return open_; }
  void SetOpen(bool aValue) { open_ = aValue; }
  // The node creator that will add a page node under this node (nullptr:
  // none). Setting links the two both ways; nullptr unlinks.
  TppCommunicator* GetNodeCreator() const { return nodeCreator_; }
  void SetNodeCreator(TppCommunicator* aValue);

 private:
  void CopyCleanedChildren(TppOutlineNode* aCopyParent) const;

  std::string caption_;
  TppOutlineNodeType nodeType_ = ntOther;
  Integer pageReference_ = 0;
  bool active_ = true;
  bool open_ = false;
  TppCommunicator* nodeCreator_ = nullptr;
};
