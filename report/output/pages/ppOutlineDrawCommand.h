#pragma once
// TppOutlineDrawCommand: carries the report outline built up to its page (a
// cleaned copy of the working tree) and whether that outline is complete.
// It draws nothing; a page holds at most one (TppPage refuses a second).
// The tree is owned by the command and streamed as its child, so archived
// pages keep their outline.
#include "report/output/pages/ppDrawCommand.h"

class TppDevice;
class TppOutlineNode;

class TppOutlineDrawCommand : public TppDrawCommand {
  FOLIAN_CLASS(TppOutlineDrawCommand, TppDrawCommand)

 public:
  explicit TppOutlineDrawCommand(TComponent* aOwner);
  // Frees the tree.
  ~TppOutlineDrawCommand() override;

  // Nothing to render.
  void Draw(TppDevice* aDevice) override;
  // The base comparison, the same Completed and equal trees (both absent,
  // or the same caption, page reference, type and child count at every node).
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  // The base copy; from another outline command also Completed and a
  // cleaned copy of its tree (nullptr when it has none or its top is not a
  // root node).
  void Assign(const TPersistent* aSource) override;
  // Streams the tree after the command's own children.
  void GetExtraChildren(const TGetChildProc& aProc, TComponent* aRoot) override;

  // The tree (owned); nullptr when there is none.
  TppOutlineNode* GetTree() const { return tree_; }
  // Frees the old tree and takes aTree over (it leaves its parent node and
  // its component owner); nullptr leaves the command without a tree.
  void SetTree(TppOutlineNode* aTree);
  // Forgets a tree freed elsewhere.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // ---- published ----
  bool GetCompleted() const { return completed_; }
  void SetCompleted(bool aValue) { completed_ = aValue; }

 private:
  bool completed_ = false;
  TppOutlineNode* tree_ = nullptr;
};
