#pragma once
// What the outline tests compare: a tree of outline nodes or a snapshot as
// "Caption(child, child ...)" with page nodes as "Caption#ref", and whether a
// snapshot is what the cleaned copy of a working tree is now.
#include <gtest/gtest.h>

#include <string>

#include "report/output/pages/ppOutlineNode.h"

inline std::string Shape(const TppOutlineNode* aNode) {
  if (!aNode) return "<none>";
  std::string s = aNode->GetCaption();
  if (aNode->GetNodeType() == ntPage) s += "#" + std::to_string(aNode->GetPageReference());
  if (aNode->GetChildCount() == 0) return s;
  s += "(";
  for (Integer i = 0; i < aNode->GetChildCount(); ++i) s += (i ? ", " : "") + Shape(aNode->OutlineChild(i));
  return s + ")";
}

inline std::string SnapshotShape(const TppOutlineSnapshot& aSnapshot) {
  if (!aSnapshot) return "<none>";
  TComponentPtr<TppOutlineNode> tree(TppOutlineNode::CreateFromSnapshot(*aSnapshot));
  return Shape(tree.get());
}

// Both absent counts as equal: a top that is no root node has neither.
inline testing::AssertionResult IsCleanedCopyOf(const TppOutlineSnapshot& aSnapshot, const TppOutlineNode* aRoot) {
  TComponentPtr<TppOutlineNode> cleaned(aRoot ? aRoot->CreateCleanedCopy() : nullptr);
  TComponentPtr<TppOutlineNode> made(aSnapshot ? TppOutlineNode::CreateFromSnapshot(*aSnapshot) : nullptr);
  if (cleaned && made ? made->IsSameTree(cleaned.get()) && made->GetNodeType() == ntRoot : cleaned == made)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "snapshot " << Shape(made.get()) << ", cleaned copy " << Shape(cleaned.get());
}
