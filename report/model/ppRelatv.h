#pragma once
// TppRelative: a report object with a parent and an ordered list of child
// relatives, independent of component ownership (a report holds its bands, a
// page its draw commands, a pipeline its fields this way). A relative owns its
// children: freeing it frees them, last first.
//
// The tree also drives streaming: children are written as sub-components of
// their parent, in list order, and are read back under it. A parent whose
// OrderedChildren is set puts them back at the positions stored with them
// (descendants that need this publish "Position").
#include <vector>

#include "report/model/ppComm.h"

class TppRelative : public TppCommunicator {
  FOLIAN_CLASS(TppRelative, TppCommunicator)

 public:
  explicit TppRelative(TComponent* aOwner);
  // Leaves the parent, frees the children (last first), then the
  // communicator's destruction tells the linked partners.
  ~TppRelative() override;

  // ---- virtual operations -------------------------------------------------------------
  // True: DefineProperties also streams the platform component's own defined
  // properties (the design position).
  virtual bool WantsInheritedProperties() const { return false; }
  // Called at the end of DesignChanged.
  virtual void ChildrenChanged() {}
  // Leaves the old parent (RemoveChild) and joins the new one at the end
  // (AddChild); nullptr leaves the tree. Raises EFolianError when aParent is
  // this object or one of its descendants (the tree would become a loop).
  virtual void SetParent(TppRelative* aParent);
  // Children including those a descendant keeps outside the child list.
  virtual Integer GetAllChildCount() const { return GetChildCount(); }
  virtual TppRelative* GetAllChild(Integer aIndex) const { return GetChild(aIndex); }
  // Called after GetChildren reported the child list, for further streamed
  // sub-objects of descendants.
  virtual void GetExtraChildren(const TGetChildProc& aProc, TComponent* aRoot);
  // The child-list operations; descendants override them to file some kinds
  // of children elsewhere. AddChild and InsertChild ignore nullptr and a child
  // already in the list, take a child that still sits under another parent
  // away from it, and refuse (EFolianError) to make an object a child of
  // itself or of its own descendant; InsertChild raises EListError for an
  // index outside 0..count.
  virtual void AddChild(TppRelative* aChild);
  virtual void InsertChild(Integer aIndex, TppRelative* aChild);
  virtual Integer IndexOfChild(const TppRelative* aChild) const;
  // Answers the former index, -1 when aChild was not a child. The removed
  // child no longer has a parent.
  virtual Integer RemoveChild(TppRelative* aChild);
  // Takes over aSource's children (in order) and its parent, after freeing
  // this object's own children; nothing unless aSource is a relative.
  virtual void Transfer(TComponent* aSource);

  // ---- tree ------------------------------------------------------------------------------
  Integer GetChildCount() const { return static_cast<Integer>(children_.size()); }
  // Raises EListError for an index out of bounds.
  TppRelative* GetChild(Integer aIndex) const;
  TppRelative* GetParent() const { return parent_; }
  // Index in the parent's child list; -1 without a parent.
  Integer GetPosition() const;
  // While reading only stores the value; otherwise moves the object within its
  // parent (clamped to 0..count-1) and calls DesignChanged when it moved.
  void SetPosition(Integer aValue);
  Integer GetChildType() const { return childType_; }
  void SetChildType(Integer aValue) { childType_ = aValue; }
  bool GetFreeingChildren() const { return freeingChildren_; }
  bool GetOrderedChildren() const { return orderedChildren_; }
  // Frees every child, last first. FreeingChildren is set meanwhile, so that
  // children leaving the list can tell.
  void FreeChildren();

  // ---- overrides -------------------------------------------------------------------------------
  void DefineProperties(TFiler& aFiler) override;
  // Reads the object and its children, then applies the children's stored
  // positions when OrderedChildren is set.
  void ReadState(TReader& aReader) override;
  // The designer notice, then the parent's DesignChanged, then ChildrenChanged.
  void DesignChanged() override;
  // Moves this object and every child that shared its old owner.
  void ChangeOwner(TComponent* aNewOwner) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  // Joins aValue when it is a relative; anything else is ignored.
  void SetParentComponent(TComponent* aValue) override;
  // Reports the children in list order, then GetExtraChildren.
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;

 protected:
  void SetOrderedChildren(bool aValue) { orderedChildren_ = aValue; }

 private:
  // Moves within the parent as SetPosition does, without the design notice;
  // answers whether it moved.
  bool MoveTo(Integer aValue);
  // Raises EFolianError unless aChild may be placed under this object.
  void CheckNotAncestor(const TppRelative* aChild) const;
  // Makes this object aChild's parent, taking it from a parent it still sits
  // under, so that every listed child names its parent.
  void Adopt(TppRelative* aChild);

  std::vector<TppRelative*> children_;
  Integer childType_ = 0;
  bool freeingChildren_ = false;
  bool orderedChildren_ = false;
  TppRelative* parent_ = nullptr;
  Integer position_ = -1;  // the position read from a stream
};
