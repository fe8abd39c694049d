#include "report/model/ppTreeNode.h"

#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"

FOLIAN_IMPLEMENT_CLASS(TppTreeNode, TppRelative, nullptr)

namespace {
// Makes TppTreeNode nameable in component streams and known to the script
// bridge for the life of the program.
struct TppTreeNodeRegistration {
  TppTreeNodeRegistration() {
    RegisterClass(TppTreeNode::StaticClass());
    ppRegisterRTTIClass(ppRTTIInstance<TraTppTreeNodeRTTI>());
  }
  ~TppTreeNodeRegistration() {
    ppUnregisterRTTIClass(ppRTTIInstance<TraTppTreeNodeRTTI>());
    UnRegisterClass(TppTreeNode::StaticClass());
  }
} treeNodeRegistration;
}  // namespace

TppTreeNode::TppTreeNode(TComponent* aOwner) : TppRelative(aOwner) {}

TppTreeNode* TppTreeNode::Add() {
  std::unique_ptr<TPersistent> created(ClassType()->Create(this));
  auto* node = dynamic_cast<TppTreeNode*>(created.get());
  if (!node) throw EInvalidCast(msg::InvalidCast);
  created.release();
  node->SetParent(this);
  return node;
}

void TppTreeNode::Assign(const TPersistent* aSource) {
  if (dynamic_cast<const TppTreeNode*>(aSource)) return;
  TppRelative::Assign(aSource);
}

TppTreeNode* TppTreeNode::CloneInto(TppTreeNode* aNewParent, bool aRecurse) const {
  // The children as they are now: the copies join other nodes only.
  std::vector<TppTreeNode*> children;
  if (aRecurse)
    for (Integer i = 0; i < GetChildCount(); ++i)
      if (auto* child = ChildNodes(i)) children.push_back(child);

  std::unique_ptr<TPersistent> created(ClassType()->Create(nullptr));
  auto* node = dynamic_cast<TppTreeNode*>(created.get());
  if (!node) throw EInvalidCast(msg::InvalidCast);
  node->SetParent(aNewParent);
  created.release();
  try {
    node->Assign(this);
    for (TppTreeNode* child : children) child->CloneInto(node, true);
  } catch (...) {
    node->Free();
    throw;
  }
  return node;
}

TppTreeNode* TppTreeNode::CloneNode(TppTreeNode* aNewParent, bool aRecurse) {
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
  for (const TppTreeNode* p = GetParentNode(); p; p = p->GetParentNode()) ++level;
  return level;
}

TppTreeNode* TppTreeNode::GetParentNode() const { return dynamic_cast<TppTreeNode*>(GetParent()); }

bool TppTreeNode::IsSelfOrAncestor(const TppTreeNode* aNode) const {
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
  for (const TppTreeNode* node = this; node; node = node->GetParentNode())
    if (TppTreeNode* next = node->GetNextSibling()) return next;
  return nullptr;
}

TppTreeNode* TppTreeNode::GetPrevious() const {
  if (TppTreeNode* sibling = GetPreviousSibling()) {
    TppTreeNode* last = sibling->GetLastChildDescendent();
    return last ? last : sibling;
  }
  return GetParentNode();
}

// ---- script bridge -------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppTreeNodeRTTI, TraTppRelativeRTTI, nullptr)

namespace {

enum class TreeNodeMember { None, AbsoluteChildNodeCount, ChildNodeCount, Level, ParentNode, ChildNodes, Add,
                            Assign, CloneNode, GetFirstChild, GetLastChild, GetLastChildDescendent, GetNext,
                            GetNextSibling, GetPrevious, GetPreviousSibling };

struct TreeNodeMemberName {
  const char* name;
  TreeNodeMember member;
};

const TreeNodeMemberName kTreeNodeMembers[] = {
    {"AbsoluteChildNodeCount", TreeNodeMember::AbsoluteChildNodeCount},
    {"ChildNodeCount", TreeNodeMember::ChildNodeCount},
    {"Level", TreeNodeMember::Level},
    {"ParentNode", TreeNodeMember::ParentNode},
    {"ChildNodes", TreeNodeMember::ChildNodes},
    {"Add", TreeNodeMember::Add},
    {"Assign", TreeNodeMember::Assign},
    {"CloneNode", TreeNodeMember::CloneNode},
    {"GetFirstChild", TreeNodeMember::GetFirstChild},
    {"GetLastChild", TreeNodeMember::GetLastChild},
    {"GetLastChildDescendent", TreeNodeMember::GetLastChildDescendent},
    {"GetNext", TreeNodeMember::GetNext},
    {"GetNextSibling", TreeNodeMember::GetNextSibling},
    {"GetPrevious", TreeNodeMember::GetPrevious},
    {"GetPreviousSibling", TreeNodeMember::GetPreviousSibling},
};

TreeNodeMember TreeNodeMemberOf(const std::string& aName) {
  for (const TreeNodeMemberName& m : kTreeNodeMembers)
    if (SameText(aName, m.name)) return m.member;
  return TreeNodeMember::None;
}

// Methods without parameters of their own that answer a node.
bool IsNavigation(TreeNodeMember aMember) {
  switch (aMember) {
    case TreeNodeMember::Add:
    case TreeNodeMember::GetFirstChild:
    case TreeNodeMember::GetLastChild:
    case TreeNodeMember::GetLastChildDescendent:
    case TreeNodeMember::GetNext:
    case TreeNodeMember::GetNextSibling:
    case TreeNodeMember::GetPrevious:
    case TreeNodeMember::GetPreviousSibling: return true;
    default: return false;
  }
}

TppTreeNode* Navigate(TppTreeNode* aNode, TreeNodeMember aMember) {
  switch (aMember) {
    case TreeNodeMember::Add: return aNode->Add();
    case TreeNodeMember::GetFirstChild: return aNode->GetFirstChild();
    case TreeNodeMember::GetLastChild: return aNode->GetLastChild();
    case TreeNodeMember::GetLastChildDescendent: return aNode->GetLastChildDescendent();
    case TreeNodeMember::GetNext: return aNode->GetNext();
    case TreeNodeMember::GetNextSibling: return aNode->GetNextSibling();
    case TreeNodeMember::GetPrevious: return aNode->GetPrevious();
    case TreeNodeMember::GetPreviousSibling: return aNode->GetPreviousSibling();
    default: return nullptr;
  }
}

}  // namespace

void TraTppTreeNodeRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppRelativeRTTI::ListMemberNames(aClass, aNames);
  for (const TreeNodeMemberName& m : kTreeNodeMembers) ppAddMethodName(aNames, m.name);
}

TClass TraTppTreeNodeRTTI::DescribedClass() const { return TppTreeNode::StaticClass(); }

bool TraTppTreeNodeRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                        TraMemberDescriptor& aDesc) const {
  const TreeNodeMember member = TreeNodeMemberOf(aName);
  switch (member) {
    case TreeNodeMember::None: return TraTppRelativeRTTI::DescribeMember(aClass, aName, aDesc);
    case TreeNodeMember::AbsoluteChildNodeCount:
    case TreeNodeMember::ChildNodeCount:
    case TreeNodeMember::Level: DescribeProperty(aName, rkInteger, true, aDesc); break;
    case TreeNodeMember::ParentNode:
      DescribeClassProperty(aName, TppTreeNode::StaticClass(), false, aDesc);
      break;
    case TreeNodeMember::ChildNodes: DescribeArrayProperty(aName, aDesc); break;
    default: DescribeMethod(aName, true, aDesc); break;
  }
  // The member's own spelling, whatever case it was asked in.
  for (const TreeNodeMemberName& m : kTreeNodeMembers)
    if (m.member == member) aDesc.Name = m.name;
  return true;
}

std::unique_ptr<TraParamList> TraTppTreeNodeRTTI::CreateParamList(const std::string& aName) const {
  const TreeNodeMember member = TreeNodeMemberOf(aName);
  if (member == TreeNodeMember::None || member == TreeNodeMember::AbsoluteChildNodeCount ||
      member == TreeNodeMember::ChildNodeCount || member == TreeNodeMember::Level ||
      member == TreeNodeMember::ParentNode)
    return TraTppRelativeRTTI::CreateParamList(aName);
  auto list = std::make_unique<TraParamList>();
  switch (member) {
    case TreeNodeMember::ChildNodes: list->DeclareParam("Index", rkInteger); break;
    case TreeNodeMember::Assign: list->DeclareParam("Source", rkObject, TPersistent::StaticClass()); return list;
    case TreeNodeMember::CloneNode:
      list->DeclareParam("aNewParent", rkObject, TppTreeNode::StaticClass());
      list->DeclareParam("aRecurse", rkBoolean);
      break;
    default: break;
  }
  list->DeclareParam("Result", rkObject, TppTreeNode::StaticClass());
  return list;
}

bool TraTppTreeNodeRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  auto* node = dynamic_cast<TppTreeNode*>(aObject);
  const TreeNodeMember member = TreeNodeMemberOf(aName);
  if (!node || !aParams || member == TreeNodeMember::Assign)
    return TraTppRelativeRTTI::InvokeMethod(aObject, aName, aParams);
  TppTreeNode* result = nullptr;
  if (member == TreeNodeMember::ChildNodes) {
    result = node->ChildNodes(std::get<Integer>(aParams->FetchParamValue("Index")));
  } else if (member == TreeNodeMember::CloneNode) {
    TObject* parentObject = std::get<TObject*>(aParams->FetchParamValue("aNewParent"));
    auto* parent = dynamic_cast<TppTreeNode*>(parentObject);
    if (parentObject && !parent) ppRTTIDetail::RaiseWrongValue(rkObject);
    result = node->CloneNode(parent, std::get<bool>(aParams->FetchParamValue("aRecurse")));
  } else if (IsNavigation(member)) {
    result = Navigate(node, member);
  } else {
    return TraTppRelativeRTTI::InvokeMethod(aObject, aName, aParams);
  }
  aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(result)));
  return true;
}

bool TraTppTreeNodeRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* node = dynamic_cast<TppTreeNode*>(aObject);
  if (!node) return TraTppRelativeRTTI::ReadPropertyValue(aObject, aName, aValue);
  switch (TreeNodeMemberOf(aName)) {
    case TreeNodeMember::AbsoluteChildNodeCount: aValue = node->AbsoluteChildNodeCount(); return true;
    case TreeNodeMember::ChildNodeCount: aValue = node->ChildNodeCount(); return true;
    case TreeNodeMember::Level: aValue = node->Level(); return true;
    case TreeNodeMember::ParentNode: aValue = static_cast<TObject*>(node->GetParentNode()); return true;
    default: return TraTppRelativeRTTI::ReadPropertyValue(aObject, aName, aValue);
  }
}

bool TraTppTreeNodeRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                            const TraValue& aValue) const {
  auto* node = dynamic_cast<TppTreeNode*>(aObject);
  if (!node) return TraTppRelativeRTTI::WritePropertyValue(aObject, aName, aValue);
  switch (TreeNodeMemberOf(aName)) {
    case TreeNodeMember::AbsoluteChildNodeCount:
    case TreeNodeMember::ChildNodeCount:
    case TreeNodeMember::Level: return false;
    case TreeNodeMember::ParentNode: {
      TraCheckValue(rkObject, aValue);
      TObject* o = std::get<TObject*>(aValue);
      auto* parent = dynamic_cast<TppTreeNode*>(o);
      if (o && !parent) ppRTTIDetail::RaiseWrongValue(rkObject);
      node->SetParentNode(parent);
      return true;
    }
    default: return TraTppRelativeRTTI::WritePropertyValue(aObject, aName, aValue);
  }
}
