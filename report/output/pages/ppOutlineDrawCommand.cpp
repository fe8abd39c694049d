#include "report/output/pages/ppOutlineDrawCommand.h"

FOLIAN_IMPLEMENT_CLASS(TppOutlineDrawCommand, TppDrawCommand, [](TClassBuilder<TppOutlineDrawCommand>& b) {
  b.Property("Completed", &TppOutlineDrawCommand::GetCompleted, &TppOutlineDrawCommand::SetCompleted)
      .Default(false);
})

namespace {
// Makes the command nameable in component streams, so archived pages read
// back with their outline (and TppPage finds the class by name).
struct TppOutlineDrawCommandRegistration {
  TppOutlineDrawCommandRegistration() { RegisterClass(TppOutlineDrawCommand::StaticClass()); }
  ~TppOutlineDrawCommandRegistration() { UnRegisterClass(TppOutlineDrawCommand::StaticClass()); }
} outlineDrawCommandRegistration;
}  // namespace

TppOutlineDrawCommand::TppOutlineDrawCommand(TComponent* aOwner) : TppDrawCommand(aOwner) {}

TppOutlineDrawCommand::~TppOutlineDrawCommand() { SetTree(nullptr); }

void TppOutlineDrawCommand::Draw(IppDrawTarget*) {}

bool TppOutlineDrawCommand::IsEqual(const TppDrawCommand* aCommand) const {
  const auto* other = dynamic_cast<const TppOutlineDrawCommand*>(aCommand);
  if (!other || !TppDrawCommand::IsEqual(aCommand) || other->completed_ != completed_) return false;
  const bool mine = tree_ || snapshot_;
  const bool theirs = other->tree_ || other->snapshot_;
  if (!mine || !theirs) return mine == theirs;
  if (!tree_ && !other->tree_) return TppOutlineNode::IsSameSnapshot(*snapshot_, *other->snapshot_);
  return GetTree()->IsSameTree(other->GetTree());
}

void TppOutlineDrawCommand::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* source = dynamic_cast<const TppOutlineDrawCommand*>(aSource);
  if (!source || source == this) return;
  completed_ = source->completed_;
  if (!source->tree_ && source->snapshot_) {
    // Cleaned already: a cleaned copy of it is the same outline, shared.
    SetSnapshot(source->snapshot_->nodeType == ntRoot ? source->snapshot_ : nullptr);
    return;
  }
  SetTree(source->tree_ ? source->tree_->CreateCleanedCopy() : nullptr);
}

void TppOutlineDrawCommand::GetExtraChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  TppDrawCommand::GetExtraChildren(aProc, aRoot);
  if (TppOutlineNode* tree = GetTree()) aProc(tree);
}

void TppOutlineDrawCommand::SetSnapshot(TppOutlineSnapshot aSnapshot) {
  SetTree(nullptr);
  snapshot_ = std::move(aSnapshot);
}

void TppOutlineDrawCommand::MakeTree() const {
  // The command itself is never const: only its tree is made late.
  auto* self = const_cast<TppOutlineDrawCommand*>(this);
  const TppOutlineSnapshot snapshot = std::move(self->snapshot_);
  self->snapshot_.reset();
  self->tree_ = TppOutlineNode::CreateFromSnapshot(*snapshot);
  self->AddNotify(self->tree_);
}

void TppOutlineDrawCommand::SetTree(TppOutlineNode* aTree) {
  snapshot_.reset();
  if (aTree == tree_) return;
  // The new tree leaves its parent first: it may lie inside the old tree.
  if (aTree) {
    aTree->SetParent(nullptr);
    if (TComponent* owner = aTree->Owner()) owner->RemoveComponent(aTree);
  }
  if (TppOutlineNode* old = tree_) {
    tree_ = nullptr;
    old->Free();
  }
  if (!aTree) return;
  tree_ = aTree;
  AddNotify(aTree);
}

void TppOutlineDrawCommand::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  if (aOperation == noRemove && aCommunicator == tree_) tree_ = nullptr;
  TppDrawCommand::Notify(aCommunicator, aOperation);
}
