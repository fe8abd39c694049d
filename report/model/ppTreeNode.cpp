/*
 * Walks, counts and copies trees built on the parent and child lists of TppRelative, and offers
 * the same operations to scripts. The class adds no state: links are read through GetParent,
 * GetChild and IndexOfChild, and a relative that is not a tree node turns into nullptr in the
 * dynamic_cast. GetNext and GetPrevious are composed from the child and sibling steps. CloneNode
 * settles when the copy joins its new parent and leaves the copying to CloneInto. The member table
 * at the end ties script names to these methods.
 */
#include "report/model/ppTreeNode.h"

#include <vector>

#include "platform/core/Messages.h"

FOLIAN_IMPLEMENT_CLASS(TppTreeNode, TppRelative, nullptr)

namespace {
// Makes TppTreeNode nameable in component streams and known to the script
// bridge for the life of the program.
struct TppTreeNodeRegistration {
  TppTreeNodeRegistration() { RegisterClass(TppTreeNode::StaticClass()); }
  ~TppTreeNodeRegistration() { UnRegisterClass(TppTreeNode::StaticClass()); }
} treeNodeRegistration;
const TraRegistration<TraTppTreeNodeRTTI> treeNodeRTTIRegistration;
}  // namespace

TppTreeNode::TppTreeNode(TComponent* aOwner) : TppRelative(aOwner) {}

TppTreeNode* TppTreeNode::Add() {
  // ClassType() is the runtime class, so calling this on a descendant creates a node of that
  // descendant's class.
  std::unique_ptr<TPersistent> created(ClassType()->Create(this));
  auto* node = dynamic_cast<TppTreeNode*>(created.get());
  if (!node) throw EInvalidCast(msg::InvalidCast);
  // This node owns the new one as a component from Create on, so the unique_ptr is needed only
  // until the cast has succeeded.
  created.release();
  node->SetParent(this);
  return node;
}

void TppTreeNode::Assign(const TPersistent* aSource) {
  // Accepted without copying, since the base call below is only for sources of other kinds.
  // CloneInto calls Assign virtually, which is how a descendant's data reaches the copy.
  if (dynamic_cast<const TppTreeNode*>(aSource)) return;
  TppRelative::Assign(aSource);
}

TppTreeNode* TppTreeNode::CloneInto(TppTreeNode* aNewParent, bool aRecurse) const {
  // The children as they are now: the copies join other nodes only.
  std::vector<TppTreeNode*> children;
  if (aRecurse)
    for (Integer i = 0; i < GetChildCount(); ++i)
      if (auto* child = ChildNodes(i)) children.push_back(child);

  // Created without an owner, so until a parent takes the copy only the unique_ptr can free it.
  std::unique_ptr<TPersistent> created(ClassType()->Create(nullptr));
  auto* node = dynamic_cast<TppTreeNode*>(created.get());
  if (!node) throw EInvalidCast(msg::InvalidCast);
  // Joining comes before release(), so that a refusal raised by SetParent still frees the copy.
  node->SetParent(aNewParent);
  created.release();
  try {
    node->Assign(this);
    for (TppTreeNode* child : children) child->CloneInto(node, true);
  } catch (...) {
    // Frees the partial copy together with the child copies already placed under it, so a failed
    // clone leaves nothing behind in the new parent.
    node->Free();
    throw;
  }
  return node;
}

TppTreeNode* TppTreeNode::CloneNode(TppTreeNode* aNewParent, bool aRecurse) {
  // Asks whether this node is aNewParent or lies above it. Example: A has the child B, and A is
  // cloned under B. Joined first, the copy would already be among B's children when B is cloned in
  // turn, and the recursion would feed on its own output. Built apart, the copy holds only A and B
  // as they were, and joins B afterwards.
  if (aNewParent && aNewParent->IsSelfOrAncestor(this)) {
    // The new parent lies inside the subtree being copied: copy it apart
    // first, so that the copy does not copy itself.
    TppTreeNode* node = CloneInto(nullptr, aRecurse);
    node->SetParent(aNewParent);
    return node;
  }
  return CloneInto(aNewParent, aRecurse);
}

TppTreeNode* TppTreeNode::ChildNodes(Integer aIndex) const {
  return dynamic_cast<TppTreeNode*>(GetChild(aIndex));
}

Integer TppTreeNode::AbsoluteChildNodeCount() const {
  // Iterative, so that a deep tree cannot exhaust the stack.
  Integer count = 0;
  // Holds relatives rather than tree nodes, so children of other kinds and their descendants count
  // too. With two children, one of which has three of its own, the sum is 2 + 3 + 0 + 0 + 0 + 0 =
  // 5.
  std::vector<const TppRelative*> pending{this};
  while (!pending.empty()) {
    const TppRelative* r = pending.back();
    pending.pop_back();
    count += r->GetChildCount();
    for (Integer i = 0; i < r->GetChildCount(); ++i) pending.push_back(r->GetChild(i));
  }
  return count;
}

Integer TppTreeNode::Level() const {
  Integer level = 0;
  // The walk ends at the first parent that is not a tree node, even if there are tree nodes above
  // it.
  for (const TppTreeNode* p = GetParentNode(); p; p = p->GetParentNode()) ++level;
  return level;
}

TppTreeNode* TppTreeNode::GetParentNode() const { return dynamic_cast<TppTreeNode*>(GetParent()); }

bool TppTreeNode::IsSelfOrAncestor(const TppTreeNode* aNode) const {
  // Follows GetParent, not GetParentNode, so the search carries on through parents that are not
  // tree nodes. A null aNode never matches and gives false.
  for (const TppRelative* r = this; r; r = r->GetParent())
    if (r == aNode) return true;
  return false;
}

void TppTreeNode::SetParentNode(TppTreeNode* aValue) { SetParent(aValue); }

TppTreeNode* TppTreeNode::GetFirstChild() const { return GetChildCount() > 0 ? ChildNodes(0) : nullptr; }

TppTreeNode* TppTreeNode::GetLastChild() const {
  return GetChildCount() > 0 ? ChildNodes(GetChildCount() - 1) : nullptr;
}

TppTreeNode* TppTreeNode::GetLastChildDescendent() const {
  TppTreeNode* node = GetLastChild();
  while (node && node->GetChildCount() > 0) node = node->GetLastChild();
  return node;
}

TppTreeNode* TppTreeNode::GetNextSibling() const {
  const TppTreeNode* parent = GetParentNode();
  if (!parent) return nullptr;
  const Integer index = parent->IndexOfChild(this);
  // The index >= 0 test matters: with -1 for a node not found, index + 1 would be 0 and the first
  // child would pass for the sibling.
  return index >= 0 && index + 1 < parent->GetChildCount() ? parent->ChildNodes(index + 1) : nullptr;
}

TppTreeNode* TppTreeNode::GetPreviousSibling() const {
  const TppTreeNode* parent = GetParentNode();
  if (!parent) return nullptr;
  const Integer index = parent->IndexOfChild(this);
  return index > 0 ? parent->ChildNodes(index - 1) : nullptr;
}

TppTreeNode* TppTreeNode::GetNext() const {
  if (GetChildCount() > 0) return GetFirstChild();
  // Starts at this node and climbs until some level has a next sibling. With R holding A and B,
  // and A holding A1, the step from A1 finds no sibling, climbs to A and answers B; from B it
  // climbs to R and ends with nullptr.
  for (const TppTreeNode* node = this; node; node = node->GetParentNode())
    if (TppTreeNode* next = node->GetNextSibling()) return next;
  return nullptr;
}

TppTreeNode* TppTreeNode::GetPrevious() const {
  // Mirrors GetNext: in the same tree, B steps back to A's last descendant A1, A1 to its parent A,
  // and A to R.
  if (TppTreeNode* sibling = GetPreviousSibling()) {
    TppTreeNode* last = sibling->GetLastChildDescendent();
    return last ? last : sibling;
  }
  return GetParentNode();
}

// ---- script bridge -------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppTreeNodeRTTI, TraTppRelativeRTTI, nullptr)

namespace {

// "Result": the node a call answers.
void DeclareNodeResult(TraParamList& aList) { aList.DeclareParam("Result", rkObject, TppTreeNode::StaticClass()); }

// A method without parameters of its own answering a node.
template <class F>
auto AnswerNode(F aCall) {
  // std::invoke lets one wrapper serve const and non-const member functions alike; a null answer
  // is stored as a null object.
  return [aCall](TppTreeNode& aNode, TraParamList& aParams) {
    aParams.StoreParamValue("Result", TraValue(static_cast<TObject*>(std::invoke(aCall, aNode))));
  };
}

// The parameter names read here must match those declared for "CloneNode" in the member table.
void CloneNode(TppTreeNode& aNode, TraParamList& aParams) {
  auto* parent = TraParamObject<TppTreeNode>(aParams, "aNewParent");
  TppTreeNode* clone = aNode.CloneNode(parent, TraParamValue<bool>(aParams, "aRecurse"));
  aParams.StoreParamValue("Result", TraValue(static_cast<TObject*>(clone)));
}

}  // namespace

const TraMemberTable& TraTppTreeNodeRTTI::Members() {
  using N = TppTreeNode;
  // Built once, on the first call, and shared by every later one.
  static const TraMemberTable table =
      TraMembersOf<N>()
          .Property("AbsoluteChildNodeCount", &N::AbsoluteChildNodeCount).Listed()
          .Property("ChildNodeCount", &N::ChildNodeCount).Listed()
          .Property("Level", &N::Level).Listed()
          .Property("ParentNode", &N::GetParentNode, &N::SetParentNode).Listed()
          .ArrayProperty("ChildNodes",
                         [](TraParamList& a) {
                           a.DeclareParam("Index", rkInteger);
                           DeclareNodeResult(a);
                         },
                         [](N& n, TraParamList& a) {
                           // An index out of bounds raises EListError here, before any "Result" is
                           // stored.
                           const TraValue child(static_cast<TObject*>(n.ChildNodes(TraParamValue<Integer>(a, "Index"))));
                           a.StoreParamValue("Result", child);
                         })
          .Listed()
          .Method("Add", AnswerNode(&N::Add), DeclareNodeResult).Listed()
          // Assigning is the persistent wrapper's call.
          .Method("Assign", nullptr, [](TraParamList& a) { a.DeclareParam("Source", rkObject, TPersistent::StaticClass()); })
          .Listed()
          .Method("CloneNode", CloneNode,
                  [](TraParamList& a) {
                    a.DeclareParam("aNewParent", rkObject, TppTreeNode::StaticClass());
                    a.DeclareParam("aRecurse", rkBoolean);
                    DeclareNodeResult(a);
                  })
          .Listed()
          .Method("GetFirstChild", AnswerNode(&N::GetFirstChild), DeclareNodeResult).Listed()
          .Method("GetLastChild", AnswerNode(&N::GetLastChild), DeclareNodeResult).Listed()
          .Method("GetLastChildDescendent", AnswerNode(&N::GetLastChildDescendent), DeclareNodeResult).Listed()
          .Method("GetNext", AnswerNode(&N::GetNext), DeclareNodeResult).Listed()
          .Method("GetNextSibling", AnswerNode(&N::GetNextSibling), DeclareNodeResult).Listed()
          .Method("GetPrevious", AnswerNode(&N::GetPrevious), DeclareNodeResult).Listed()
          .Method("GetPreviousSibling", AnswerNode(&N::GetPreviousSibling), DeclareNodeResult).Listed()
          .Table();
  return table;
}
