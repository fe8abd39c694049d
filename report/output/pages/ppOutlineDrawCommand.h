#pragma once
// TppOutlineDrawCommand: carries the report outline built up to its page (a
// cleaned copy of the working tree) and whether that outline is complete.
// It draws nothing; a page holds at most one (TppPage refuses a second).
// The tree is owned by the command and streamed as its child, so archived
// pages keep their outline. The report gives the command its outline as a
// shared snapshot; the tree of nodes is made from it when first asked for
// (most devices never ask).
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppOutlineNode.h"

class TppOutlineDrawCommand : public TppDrawCommand {
  FOLIAN_CLASS(TppOutlineDrawCommand, TppDrawCommand)

 public:
  explicit TppOutlineDrawCommand(TComponent* aOwner);
  // Frees the tree.
  ~TppOutlineDrawCommand() override;

  // Nothing to render.
  void Draw(IppDrawTarget* aDevice) override;
  // The base comparison, the same Completed and equal trees (both absent,
  // or the same caption, page reference, type and child count at every node).
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  // The base copy; from another outline command also Completed and a
  // cleaned copy of its tree (nullptr when it has none or its top is not a
  // root node).
  void Assign(const TPersistent* aSource) override;
  // Streams the tree after the command's own children.
  void GetExtraChildren(const TGetChildProc& aProc, TComponent* aRoot) override;

  // The tree (owned); nullptr when there is none. A command holding a
  // snapshot makes its tree from it now and from then on holds the tree.
  TppOutlineNode* GetTree() const {
    if (!tree_ && snapshot_) MakeTree();
    return tree_;
  }
  // Frees the old tree and takes aTree over (it leaves its parent node and
  // its component owner); nullptr leaves the command without a tree.
  void SetTree(TppOutlineNode* aTree);
  // Frees the old tree and holds aSnapshot, a cleaned outline (as
  // TppOutlineNode::TakeSnapshot makes), in its place; nullptr leaves the
  // command without a tree.
  void SetSnapshot(TppOutlineSnapshot aSnapshot);
  // The snapshot held while no tree has been made from it (else nullptr).
  const TppOutlineSnapshot& GetSnapshot() const { return snapshot_; }
  // Forgets a tree freed elsewhere.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // ---- published ----
  bool GetCompleted() const { return completed_; }
  void SetCompleted(bool aValue) { completed_ = aValue; }

 private:
  // Turns the snapshot into the tree (GetTree is const, the tree a cache).
  void MakeTree() const;

  bool completed_ = false;
  TppOutlineNode* tree_ = nullptr;
  TppOutlineSnapshot snapshot_;
};
