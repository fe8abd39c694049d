// Tree nodes: navigation in document order, counting, adding and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/model/types/ppMath.h"
#include "report/model/ppTreeNode.h"
#include "tests/TestSupport.h"

// A node with data, as the outline's nodes have.
class TTestDataNode : public TppTreeNode {
  FOLIAN_CLASS(TTestDataNode, TppTreeNode)

 public:
  explicit TTestDataNode(TComponent* aOwner) : TppTreeNode(aOwner) {}
  // Clones can get the caption through this override alone, since Caption is not registered as a
  // property. A source of another class goes to the base, which decides whether it is acceptable.
  void Assign(const TPersistent* aSource) override {
    if (auto* other = dynamic_cast<const TTestDataNode*>(aSource)) {
      Caption = other->Caption;
      return;
    }
    TppTreeNode::Assign(aSource);
  }
  std::string Caption;
};

FOLIAN_IMPLEMENT_CLASS(TTestDataNode, TppTreeNode, nullptr)

namespace {

// R(A(A1, A2), B)
class ppTreeNode : public ::testing::Test {
 protected:
  void SetUp() override {
    // R is the single smart pointer of the fixture. The other nodes are owned by their parents and
    // go with it, so the raw pointers must not be freed while they hang in the tree.
    R.reset(new TTestDataNode(nullptr));
    A = Child(R.get(), "A");
    A1 = Child(A, "A1");
    A2 = Child(A, "A2");
    B = Child(R.get(), "B");
    R->Caption = "R";
  }
  TTestDataNode* Child(TppTreeNode* parent, const std::string& caption) {
    // Add makes a node of the parent's own class, so with a TTestDataNode as root the cast holds
    // at every depth.
    auto* node = static_cast<TTestDataNode*>(parent->Add());
    node->Caption = caption;
    return node;
  }
  // Turns null into "nil" and a node of another class into "?", so the tables can compare plain
  // strings and a failure names the node.
  static std::string CaptionOf(const TppTreeNode* node) {
    if (!node) return "nil";
    auto* data = dynamic_cast<const TTestDataNode*>(node);
    return data ? data->Caption : "?";
  }

  TComponentPtr<TTestDataNode> R;
  TTestDataNode *A = nullptr, *A1 = nullptr, *A2 = nullptr, *B = nullptr;
};

TEST_F(ppTreeNode, Navigation) {
  struct Case {
    TppTreeNode* Node;
    std::string Next, Previous, NextSibling, PreviousSibling, First, Last, LastDescendent;
    Integer Level, Descendants;
  };
  // Next and Previous follow document order R, A, A1, A2, B. A2 has neither child nor next
  // sibling, so Next climbs to A and takes its sibling B. Previous of B goes down to the last
  // descendant of A, which is A2, while A1, a first child, steps up to A. LastDescendent of R is
  // B, since its last child is a leaf.
  const std::vector<Case> cases = {
      {R.get(), "A", "nil", "nil", "nil", "A", "B", "B", 0, 4},
      {A, "A1", "R", "B", "nil", "A1", "A2", "A2", 1, 2},
      {A1, "A2", "A", "A2", "nil", "nil", "nil", "nil", 2, 0},
      {A2, "B", "A1", "nil", "A1", "nil", "nil", "nil", 2, 0},
      {B, "nil", "A2", "nil", "A", "nil", "nil", "nil", 1, 0},
  };
  for (const Case& c : cases) {
    const std::string name = CaptionOf(c.Node);
    EXPECT_EQ(CaptionOf(c.Node->GetNext()), c.Next) << name;
    EXPECT_EQ(CaptionOf(c.Node->GetPrevious()), c.Previous) << name;
    EXPECT_EQ(CaptionOf(c.Node->GetNextSibling()), c.NextSibling) << name;
    EXPECT_EQ(CaptionOf(c.Node->GetPreviousSibling()), c.PreviousSibling) << name;
    EXPECT_EQ(CaptionOf(c.Node->GetFirstChild()), c.First) << name;
    EXPECT_EQ(CaptionOf(c.Node->GetLastChild()), c.Last) << name;
    EXPECT_EQ(CaptionOf(c.Node->GetLastChildDescendent()), c.LastDescendent) << name;
    EXPECT_EQ(c.Node->Level(), c.Level) << name;
    EXPECT_EQ(c.Node->AbsoluteChildNodeCount(), c.Descendants) << name;
  }
  EXPECT_EQ(A->ChildNodeCount(), 2);
  EXPECT_EQ(A->ChildNodes(1), A2);
  // Two children have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(A->ChildNodes(2), EListError);
}

TEST_F(ppTreeNode, AddMakesANodeOfTheSameClassOwnedByTheParent) {
  TppTreeNode* added = A1->Add();
  EXPECT_EQ(added->ClassType(), TTestDataNode::StaticClass());
  EXPECT_EQ(added->Owner(), A1);
  EXPECT_EQ(added->GetParentNode(), A1);
  EXPECT_TRUE(A1->CanHaveChildren());
  TppTreeNode* last = A1->Add();
  EXPECT_EQ(A1->GetLastChild(), last);
  // The new nodes lie below A1, so the last descendant of R remains B.
  EXPECT_EQ(CaptionOf(R->GetLastChildDescendent()), "B");
  EXPECT_EQ(A2->GetPrevious(), last);  // the previous sibling's last descendant
  // Four nodes from SetUp and the two added here.
  EXPECT_EQ(R->AbsoluteChildNodeCount(), 6);
}

TEST_F(ppTreeNode, CloneNode) {
  struct Case {
    bool Recurse;
    std::vector<std::string> Children;
    Integer Descendants;
  };
  const std::vector<Case> cases = {{true, {"A1", "A2"}, 2}, {false, {}, 0}};
  for (const Case& c : cases) {
    // With a null parent the copy has no owner either, so the smart pointer has to free it.
    TComponentPtr<TppTreeNode> copy(A->CloneNode(nullptr, c.Recurse));
    EXPECT_EQ(copy->ClassType(), TTestDataNode::StaticClass());
    EXPECT_EQ(CaptionOf(copy.get()), "A");
    EXPECT_EQ(copy->GetParentNode(), nullptr);
    EXPECT_EQ(copy->Owner(), nullptr);
    std::vector<std::string> children;
    for (Integer i = 0; i < copy->ChildNodeCount(); ++i) {
      children.push_back(CaptionOf(copy->ChildNodes(i)));
      // The children must be new nodes; sharing them with A would put one node under two parents.
      EXPECT_NE(copy->ChildNodes(i), A->ChildNodes(i));
    }
    EXPECT_EQ(children, c.Children) << c.Recurse;
    EXPECT_EQ(copy->AbsoluteChildNodeCount(), c.Descendants);
    EXPECT_EQ(A->ChildNodeCount(), 2);  // the original is untouched
  }

  TppTreeNode* underB = R->CloneNode(B, true);
  EXPECT_EQ(underB->GetParentNode(), B);
  EXPECT_EQ(underB->Level(), 2);
  EXPECT_EQ(underB->AbsoluteChildNodeCount(), 4);
  // The four original descendants, the copy of R and the four nodes below it.
  EXPECT_EQ(R->AbsoluteChildNodeCount(), 9);
}

TEST_F(ppTreeNode, CloningUnderItsOwnDescendantCopiesTheSubtreeAsItWas) {
  // The target lies inside the subtree being copied. The copy must hold A's children as they were
  // before it was attached, or it would meet itself while copying. A then has its 2 old
  // descendants plus the copy and its 2, which makes 5.
  TppTreeNode* copy = A->CloneNode(A1, true);
  EXPECT_EQ(copy->GetParentNode(), A1);
  EXPECT_EQ(copy->AbsoluteChildNodeCount(), 2);
  EXPECT_EQ(A->AbsoluteChildNodeCount(), 5);
  // The extreme case, a leaf cloned under itself: it gains one child, and that child has none.
  TppTreeNode* self = A2->CloneNode(A2, true);
  EXPECT_EQ(self->GetParentNode(), A2);
  EXPECT_EQ(A2->AbsoluteChildNodeCount(), 1);
}

TEST_F(ppTreeNode, AParentOfAnotherKindIsNoParentNode) {
  TComponentPtr<TppRelative> relative(new TppRelative(nullptr));
  TComponentPtr<TppTreeNode> node(new TppTreeNode(nullptr));
  // The tree accepts any relative as parent, but node navigation sees tree nodes only. The node
  // therefore counts as a root at level 0, and the sibling and document-order steps find nothing.
  node->SetParent(relative.get());
  EXPECT_EQ(node->GetParent(), relative.get());
  EXPECT_EQ(node->GetParentNode(), nullptr);
  EXPECT_EQ(node->Level(), 0);
  EXPECT_EQ(node->GetNextSibling(), nullptr);
  EXPECT_EQ(node->GetPrevious(), nullptr);
  EXPECT_EQ(node->GetNext(), nullptr);
}

TEST_F(ppTreeNode, ParentNodeCannotMakeACycle) {
  EXPECT_THROW(A->SetParentNode(A1), EFolianError);
  EXPECT_THROW(A->SetParentNode(A), EFolianError);
  // Both refusals must leave A where it was.
  EXPECT_EQ(A->GetParentNode(), R.get());
  A2->SetParentNode(B);
  EXPECT_EQ(CaptionOf(B->GetFirstChild()), "A2");
  A2->SetParentNode(nullptr);
  EXPECT_EQ(A2->GetParent(), nullptr);
  // Detached from its parent, A2 is freed by this pointer at the end of the test, before the
  // fixture frees R.
  TComponentPtr<TppTreeNode> loose(A2);  // no longer anybody's child
  // A, A1 and B remain.
  EXPECT_EQ(R->AbsoluteChildNodeCount(), 3);
}

TEST_F(ppTreeNode, AssignAcceptsTreeNodesOnly) {
  TComponentPtr<TppTreeNode> plain(new TppTreeNode(nullptr));
  plain->Assign(A);  // no data of its own: nothing to copy
  TStringList strings;
  // A string list is persistent but no tree node, so the base refuses it with a conversion error.
  EXPECT_THROW(plain->Assign(&strings), EConvertError);
}

TEST_F(ppTreeNode, DeepTreesAreCountedWithoutRecursion) {
  TppTreeNode* node = B;
  // Builds a chain in which each node is the sole child of the one before. B is at level 1, so the
  // last node is at 3001.
  for (int i = 0; i < 3000; ++i) node = node->Add();
  EXPECT_EQ(R->AbsoluteChildNodeCount(), 4 + 3000);
  EXPECT_EQ(node->Level(), 3001);
  EXPECT_EQ(R->GetLastChildDescendent(), node);
  // The search for a next node climbs the whole chain and finds no sibling on the way.
  EXPECT_EQ(node->GetNext(), nullptr);
}

TEST(ppMath, Max) {
  // The pair of INT32_MIN and INT32_MAX would catch a comparison made by subtraction, whose result
  // does not fit into 32 bits.
  const std::vector<std::tuple<Integer, Integer, Integer>> cases = {
      {1, 2, 2}, {2, 1, 2}, {-5, -7, -5}, {INT32_MIN, INT32_MAX, INT32_MAX}, {3, 3, 3}};
  for (const auto& [a, b, expected] : cases) EXPECT_EQ(TppMath::Max(a, b), expected);
}

}  // namespace
