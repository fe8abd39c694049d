// The outline draw command and its nodes: the cleaned copy (duplicate page
// nodes once, inactive nodes lift their children), equality, copying with
// the page (as the publisher's page cache does), streaming with the page,
// the command draws nothing, and the snapshots pages share in place of
// copies (equal to the cleaned copy after any change of the working tree).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppOutlineNode.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestSupport.h"
#include "tests/platform/AllocationCount.h"
#include "tests/report/output/OutlineTestSupport.h"

namespace {

using NodePtr = TComponentPtr<TppOutlineNode>;
using CommandPtr = TComponentPtr<TppOutlineDrawCommand>;
using PagePtr = TComponentPtr<TppPage>;

// Links the new node under its parent before setting anything else, so the later setters act on a
// node that already sits in the tree. The returned pointer is borrowed: the tree frees the node,
// and callers must not use the pointer once that part of the tree is gone.
TppOutlineNode* AddNode(TppOutlineNode* aParent, const std::string& aCaption, TppOutlineNodeType aType,
                        Integer aPage, bool aActive = true) {
  auto* node = new TppOutlineNode(nullptr);
  node->SetParent(aParent);
  node->SetCaption(aCaption);
  node->SetNodeType(aType);
  node->SetPageReference(aPage);
  node->SetActive(aActive);
  return node;
}

// The result is owned by the smart pointer. A test that hands the tree to a command calls
// release() first, because SetTree takes ownership. The type ntRoot matters: a node of another
// type gives null from CreateCleanedCopy and from TakeSnapshot.
NodePtr NewRoot() {
  NodePtr root(new TppOutlineNode(nullptr));
  root->SetNodeType(ntRoot);
  root->SetPageReference(-1);
  return root;
}

// Records whether anything asks a device to render.
class TOutlineRecordingDevice : public TppDevice {
  FOLIAN_CLASS(TOutlineRecordingDevice, TppDevice)

 public:
  explicit TOutlineRecordingDevice(TComponent* aOwner) : TppDevice(aOwner) {}
  // Counts the call and reports success without drawing, so a count of zero proves that no command
  // reached the device.
  bool RenderCommand(TppDrawCommand*) override {
    ++rendered;
    return true;
  }
  int rendered = 0;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TOutlineRecordingDevice, TppDevice, nullptr)

TEST(OutlineNode, CleanedCopyDropsDuplicatePageNodesAndLiftsHiddenChildren) {
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  AddNode(report, "Page 1", ntPage, 1);
  AddNode(report, "Page 1", ntPage, 1);  // the same page twice
  // Inactive, so the copy leaves this node out and puts its two page nodes in its place among the
  // children of "Main".
  TppOutlineNode* hidden = AddNode(report, "Refused", ntGroup, 2, false);
  AddNode(hidden, "Page 2", ntPage, 2);
  AddNode(hidden, "Page 3", ntPage, 3);
  AddNode(report, "Page 2", ntPage, 2);  // lifted page 2 is already there
  TppOutlineNode* group = AddNode(report, "B", ntGroup, 3);
  // Duplicates are judged among the children of one parent in the copy. "Main" already has a
  // lifted page 3, but this one sits under "B" and stays.
  AddNode(group, "Page 3", ntPage, 3);  // another parent: kept

  NodePtr copy(root->CreateCleanedCopy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNodeType(), ntRoot);
  EXPECT_EQ(copy->GetPageReference(), -1);
  // In this notation a page node shows its page after "#", other nodes show only the caption, and
  // parentheses hold the children. Five children of "Main" become four: the second "Page 1" goes,
  // "Refused" gives way to pages 2 and 3, the later "Page 2" goes as a duplicate of the lifted
  // one, and "B" stays.
  EXPECT_EQ(Shape(copy.get()), "(Main(Page 1#1, Page 2#2, Page 3#3, B(Page 3#3)))");
  // The copy is a new tree: the working tree is unchanged.
  EXPECT_EQ(report->GetChildCount(), 5);
  EXPECT_NE(copy->OutlineChild(0)->GetChild(0), report->GetChild(0));

  NodePtr notRoot(new TppOutlineNode(nullptr));
  notRoot->SetNodeType(ntReport);
  EXPECT_EQ(notRoot->CreateCleanedCopy(), nullptr) << "only a root tree is copied";
}

TEST(OutlineNode, AnInactiveTopNodeLiftsItsChildrenToTheRoot) {
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1, false);
  AddNode(report, "Page 1", ntPage, 1);
  // A second inactive level inside the first: "X" has to rise past both "Inner" and "Main" to end
  // up directly under the root.
  TppOutlineNode* inner = AddNode(report, "Inner", ntGroup, 1, false);
  AddNode(inner, "X", ntGroup, 1);
  NodePtr copy(root->CreateCleanedCopy());
  EXPECT_EQ(Shape(copy.get()), "(Page 1#1, X)");
}

TEST(OutlineDrawCommand, Equality) {
  struct Case {
    const char* what;
    // Applied to one of two commands that were built alike, so the change is the only possible
    // difference between them.
    std::function<void(TppOutlineDrawCommand&)> change;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](TppOutlineDrawCommand&) {}, true},
      {"Completed", [](TppOutlineDrawCommand& c) { c.SetCompleted(true); }, false},
      {"a position", [](TppOutlineDrawCommand& c) { c.SetLeft(5); }, false},
      {"a caption", [](TppOutlineDrawCommand& c) { c.GetTree()->OutlineChild(0)->SetCaption("Other"); }, false},
      {"a page reference",
       [](TppOutlineDrawCommand& c) { c.GetTree()->OutlineChild(0)->OutlineChild(0)->SetPageReference(9); }, false},
      {"a node type", [](TppOutlineDrawCommand& c) { c.GetTree()->OutlineChild(0)->SetNodeType(ntSubReport); },
       false},
      {"a child more", [](TppOutlineDrawCommand& c) { AddNode(c.GetTree()->OutlineChild(0), "P", ntPage, 2); },
       false},
      {"no tree", [](TppOutlineDrawCommand& c) { c.SetTree(nullptr); }, false},
      {"Active and Open are not compared",
       [](TppOutlineDrawCommand& c) {
         // The trees are compared node by node as they stand, not by what a cleaned copy would
         // show: with "Main" inactive a cleaned copy would lift "Page 1", yet the commands still
         // count as equal.
         c.GetTree()->OutlineChild(0)->SetActive(false);
         c.GetTree()->OutlineChild(0)->SetOpen(true);
       },
       true},
  };
  // Builds a fresh command with its own tree at each call, so a change made for one case cannot
  // leak into the next.
  auto make = [] {
    CommandPtr c(new TppOutlineDrawCommand(nullptr));
    NodePtr root = NewRoot();
    AddNode(AddNode(root.get(), "Main", ntReport, 1), "Page 1", ntPage, 1);
    c->SetTree(root.release());
    return c;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CommandPtr a = make(), b = make();
    k.change(*b);
    // Asked in both directions, because the answer must not depend on which command holds the
    // changed or absent tree.
    EXPECT_EQ(a->IsEqual(b.get()), k.equal);
    EXPECT_EQ(b->IsEqual(a.get()), k.equal);
  }
  CommandPtr a(new TppOutlineDrawCommand(nullptr)), b(new TppOutlineDrawCommand(nullptr));
  EXPECT_TRUE(a->IsEqual(b.get())) << "two commands without trees";
  // A plain command of the base class has no outline to compare, so the difference in class alone
  // must make the answer false, even against an outline command without a tree.
  TComponentPtr<TppDrawCommand> plain(new TppDrawCommand(nullptr));
  EXPECT_FALSE(a->IsEqual(plain.get()));
}

TEST(OutlineDrawCommand, AssignCopiesCompletedAndACleanedTree) {
  CommandPtr source(new TppOutlineDrawCommand(nullptr));
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  AddNode(report, "Page 1", ntPage, 1);
  // A duplicate placed in the source on purpose: it is missing from the copy's shape below, which
  // shows that Assign cleans the tree and does not clone it node by node.
  AddNode(report, "Page 1", ntPage, 1);
  source->SetTree(root.release());
  source->SetCompleted(true);
  // Position belongs to what draw commands have in common, so this checks that Assign carries the
  // inherited values along with the outline's own.
  source->SetTop(7);

  CommandPtr copy(new TppOutlineDrawCommand(nullptr));
  copy->Assign(source.get());
  EXPECT_TRUE(copy->GetCompleted());
  EXPECT_EQ(copy->GetTop(), 7);
  ASSERT_NE(copy->GetTree(), nullptr);
  EXPECT_NE(copy->GetTree(), source->GetTree());
  EXPECT_EQ(Shape(copy->GetTree()), "(Main(Page 1#1))");

  // A source without a tree leaves the copy without one.
  CommandPtr empty(new TppOutlineDrawCommand(nullptr));
  // The copy still holds a tree and Completed from the first Assign. Both must be replaced by the
  // empty source's state, not merged with it.
  copy->Assign(empty.get());
  EXPECT_EQ(copy->GetTree(), nullptr);
  EXPECT_FALSE(copy->GetCompleted());
}

TEST(OutlineDrawCommand, ATreeFreedElsewhereIsForgotten) {
  CommandPtr command(new TppOutlineDrawCommand(nullptr));
  NodePtr root = NewRoot();
  TppOutlineNode* raw = root.release();
  command->SetTree(raw);
  // Frees the tree past the command that owns it. The command has to drop its pointer at that
  // moment, or GetTree would return a dead node and the command's own destruction would free it a
  // second time.
  raw->Free();
  EXPECT_EQ(command->GetTree(), nullptr);
}

TEST(OutlineDrawCommand, DrawsNothing) {
  TComponentPtr<TOutlineRecordingDevice> device(new TOutlineRecordingDevice(nullptr));
  CommandPtr command(new TppOutlineDrawCommand(nullptr));
  command->Draw(device.get());
  EXPECT_EQ(device->rendered, 0);
}

// The publisher's page cache keeps copies of pages: the copy holds an equal
// outline command with its own tree.
TEST(OutlineDrawCommand, APageCopyKeepsTheOutline) {
  PagePtr page(new TppPage(nullptr));
  auto* command = new TppOutlineDrawCommand(nullptr);
  NodePtr root = NewRoot();
  AddNode(AddNode(root.get(), "Main", ntReport, 1), "Page 1", ntPage, 1);
  command->SetTree(root.release());
  command->SetCompleted(true);
  // Hands the command to the page, which frees it from here on. The raw pointer is good only as
  // long as the page lives.
  command->SetPage(page.get());

  PagePtr copy(new TppPage(nullptr));
  copy->Assign(page.get());
  auto* copied = dynamic_cast<TppOutlineDrawCommand*>(copy->GetOutlineDrawCommand());
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->IsEqual(command));
  EXPECT_NE(copied->GetTree(), command->GetTree());
  // Destroys the source page and its command with it, so the comparisons against that command have
  // to come before this line. What is read afterwards can come only from the copy's own tree.
  page.reset();
  EXPECT_EQ(Shape(copied->GetTree()), "(Main(Page 1#1))") << "the copy outlives its source";
}

TEST(OutlineDrawCommand, StreamsWithItsPage) {
  PagePtr page(new TppPage(nullptr));
  auto* command = new TppOutlineDrawCommand(nullptr);
  command->SetName("Outline1");
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  AddNode(report, "Page 1", ntPage, 1);
  AddNode(report, "Page 2", ntPage, 2);
  command->SetTree(root.release());
  command->SetCompleted(true);
  command->SetPage(page.get());

  // The bytes are kept for two uses: reading the page back, and the comparison at the end with
  // what the page read back writes.
  const std::string binary = BinaryOf(page.get());
  const std::string text = BinaryToText(binary);
  EXPECT_NE(text.find("Completed = True"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption = 'Page 2'"), std::string::npos) << text;

  PagePtr back(new TppPage(nullptr));
  ReadBinary(binary, back.get());
  ASSERT_EQ(back->DrawCommandCount(), 1) << "the tree is no draw command of the page";
  // The cast also checks that the reader created the right class; a null result stops the test
  // before the pointer is used.
  auto* read = dynamic_cast<TppOutlineDrawCommand*>(back->GetOutlineDrawCommand());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetCompleted());
  ASSERT_NE(read->GetTree(), nullptr);
  EXPECT_EQ(Shape(read->GetTree()), "(Main(Page 1#1, Page 2#2))");
  EXPECT_EQ(read->GetTree()->GetNodeType(), ntRoot);
  EXPECT_EQ(read->GetTree()->GetPageReference(), -1);
  EXPECT_TRUE(read->IsEqual(command));
  // Written again, the page reads the same.
  EXPECT_EQ(BinaryOf(back.get()), binary);
}

TEST(OutlineDrawCommand, ANodeStreamedUnderACommandBecomesItsTree) {
  const std::string text =
      "object P: TppPage\n"
      "  object O: TppOutlineDrawCommand\n"
      "    Left = 0\n    Height = 0\n    Top = 0\n    Width = 0\n"
      "    object TppOutlineNode\n"
      "      NodeType = ntRoot\n      PageReference = -1\n"
      "      object TppOutlineNode\n        Caption = 'Main'\n        NodeType = ntReport\n"
      "        PageReference = 1\n      end\n"
      "    end\n"
      "  end\n"
      "end\n";
  PagePtr back(new TppPage(nullptr));
  // The text form is turned into binary first, so the test goes through the same reader as a
  // stored page.
  ReadBinary(TextToBinary(text), back.get());
  auto* read = dynamic_cast<TppOutlineDrawCommand*>(back->GetOutlineDrawCommand());
  ASSERT_NE(read, nullptr);
  // The streamed node is taken over as the command's tree and is not also kept as a child
  // component. Held in both places, it would have two owners.
  EXPECT_EQ(read->GetChildCount(), 0);
  EXPECT_EQ(Shape(read->GetTree()), "(Main)");
  back.reset();  // frees tree and command once
}

// A stream that puts two trees under one command is refused with a clear
// error; the first tree is not freed behind the reader's back.
TEST(OutlineDrawCommand, ASecondTreeStreamedUnderOneCommandIsAnError) {
  const std::string text =
      "object P: TppPage\n"
      "  object O: TppOutlineDrawCommand\n"
      "    Left = 0\n    Height = 0\n    Top = 0\n    Width = 0\n"
      "    object TppOutlineNode\n      NodeType = ntRoot\n      PageReference = -1\n    end\n"
      "    object TppOutlineNode\n      NodeType = ntRoot\n      PageReference = -1\n    end\n"
      "  end\n"
      "end\n";
  PagePtr back(new TppPage(nullptr));
  // The second root is refused at the point where the reader attaches it to the command. The exact
  // text is compared, so rewording the message means changing this line too.
  EXPECT_EQ(MessageOf<EOutlineError>([&] { ReadBinary(TextToBinary(text), back.get()); }),
            "TppOutlineNode.SetParentComponent: An outline draw command holds one tree only.");
  EXPECT_EQ(back->DrawCommandCount(), 0) << "nothing half-read stays";
}

namespace {
// Records whether a watched component is freed.
class TFreeWatcher : public TComponent {
 public:
  TFreeWatcher() : TComponent(nullptr) {}
  // Called on the watcher when a component it registered with through FreeNotification goes away.
  // The pointer is stored only to compare addresses, since the component is being destroyed, and
  // the call is passed on so that the inherited handling still runs.
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    if (aOperation == opRemove) freed.push_back(aComponent);
    TComponent::Notification(aComponent, aOperation);
  }
  std::vector<TComponent*> freed;
};
}  // namespace

// Taking a subtree of the command's own tree as the new tree keeps that
// subtree (the rest of the old tree is freed).
TEST(OutlineDrawCommand, ASubtreeOfTheOldTreeBecomesTheNewTree) {
  CommandPtr command(new TppOutlineDrawCommand(nullptr));
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  AddNode(report, "Page 1", ntPage, 1);
  // Kept as a raw pointer, since release() empties the smart pointer and the old root's address is
  // needed for the comparison after it has been freed.
  TppOutlineNode* oldRoot = root.release();
  command->SetTree(oldRoot);
  TComponentPtr<TFreeWatcher> watcher(new TFreeWatcher);
  report->FreeNotification(watcher.get());
  oldRoot->FreeNotification(watcher.get());

  // The new tree lies inside the tree it replaces. It must be detached before the old root is
  // freed, because freeing the root takes its descendants along and would leave the command with a
  // dead node.
  command->SetTree(report);
  // Exactly one entry: the old root was freed once, and the subtree that was kept was not freed at
  // all.
  EXPECT_EQ(watcher->freed, std::vector<TComponent*>{oldRoot});
  ASSERT_EQ(command->GetTree(), report);
  EXPECT_EQ(report->GetParent(), nullptr);
  // No outer parentheses this time: "Main" is now the top node itself and no longer a child of a
  // root without a caption.
  EXPECT_EQ(Shape(command->GetTree()), "Main(Page 1#1)");
}

// ---- snapshots ------------------------------------------------------------------------------------

namespace {

// Adds the node before its children, so the start node is at index 0 and the list is not empty.
// The pointers hold only until the tree next loses a node, which is why the caller collects them
// anew at each step.
void CollectNodes(TppOutlineNode* aNode, std::vector<TppOutlineNode*>& aNodes) {
  aNodes.push_back(aNode);
  for (Integer i = 0; i < aNode->GetChildCount(); ++i)
    if (TppOutlineNode* child = aNode->OutlineChild(i)) CollectNodes(child, aNodes);
}

}  // namespace

TEST(OutlineSnapshot, IsTheCleanedCopyAndSharesWhatDidNotChange) {
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  TppOutlineNode* a = AddNode(report, "A", ntGroup, 1);
  AddNode(a, "Page 1", ntPage, 1);
  TppOutlineNode* b = AddNode(report, "B", ntGroup, 2);
  AddNode(b, "Page 2", ntPage, 2);

  const TppOutlineSnapshot first = root->TakeSnapshot();
  EXPECT_TRUE(IsCleanedCopyOf(first, root.get()));
  // Compares the snapshots by identity, not by content: an unchanged tree must hand back the very
  // object it gave before.
  EXPECT_EQ(root->TakeSnapshot(), first) << "nothing changed: the same snapshot";

  // Touches only the path "Page 3", "B", "Main", root. The group "A" and the old node "Page 2" lie
  // off that path and can be reused.
  AddNode(b, "Page 3", ntPage, 3);
  const TppOutlineSnapshot second = root->TakeSnapshot();
  EXPECT_TRUE(IsCleanedCopyOf(second, root.get()));
  EXPECT_EQ(SnapshotShape(first), "(Main(A(Page 1#1), B(Page 2#2)))") << "an earlier snapshot stays as it was";
  // Both snapshots are still held here, so equal addresses below mean real sharing and not memory
  // that was freed and used again.
  const auto& firstMain = *first->children[0];
  const auto& secondMain = *second->children[0];
  EXPECT_NE(&firstMain, &secondMain) << "the changed path is built anew";
  EXPECT_EQ(secondMain.children[0], firstMain.children[0]) << "the unchanged group is shared";
  EXPECT_EQ(secondMain.children[1]->children[0], firstMain.children[1]->children[0]) << "so is its old page node";

  NodePtr notRoot(new TppOutlineNode(nullptr));
  notRoot->SetNodeType(ntReport);
  EXPECT_EQ(notRoot->TakeSnapshot(), nullptr) << "only a root tree is copied";
}

// Every way the working tree changes (setters, child lists, moves, frees,
// Assign, nodes leaving and rejoining the tree) shows in the next snapshot
// exactly as in a cleaned copy, and earlier snapshots never change. Small
// page-reference and caption ranges give duplicate page nodes and lifted
// children often.
TEST(OutlineSnapshot, FollowsEveryChangeOfTheWorkingTree) {
  // A fixed seed lets a failure be repeated with the same build. The step number in the trace
  // tells where it happened.
  std::mt19937 random(4711);
  // Gives an index from 0 to aCount - 1. The count must be at least 1, because 0 - 1 would wrap
  // round to the largest size_t.
  auto pick = [&random](size_t aCount) {
    return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, aCount - 1)(random));
  };
  // ntPage stands twice, so a third of the picks are page nodes and duplicates among siblings come
  // up often.
  const TppOutlineNodeType types[] = {ntPage, ntPage, ntGroup, ntReport, ntSubReport, ntOther};
  const char* captions[] = {"A", "B", "Page 1", "Page 2"};

  NodePtr root = NewRoot();
  // Owns the subtrees that are out of the tree at the moment, so those still outside when the test
  // ends are freed with the list.
  std::vector<NodePtr> detached;
  // Pairs each kept snapshot with its shape as text at the time it was taken, for the comparison
  // after the loop.
  std::vector<std::pair<TppOutlineSnapshot, std::string>> taken;
  for (int step = 0; step < 4000; ++step) {
    std::vector<TppOutlineNode*> nodes;
    CollectNodes(root.get(), nodes);
    TppOutlineNode* node = nodes[pick(nodes.size())];
    TppOutlineNode* other = nodes[pick(nodes.size())];
    const bool isRoot = node == root.get();
    switch (pick(12)) {
      case 0:
      case 1:
        // Adding stops at 80 nodes, which keeps the comparison at each snapshot cheap while frees
        // and moves go on.
        if (nodes.size() < 80)
          AddNode(node, captions[pick(4)], types[pick(6)], static_cast<Integer>(pick(4)), pick(5) != 0);
        break;
      case 2:
        if (nodes.size() < 80) {
          auto* inserted = new TppOutlineNode(nullptr);
          inserted->SetNodeType(ntPage);
          inserted->SetPageReference(static_cast<Integer>(pick(4)));
          // The index may equal the child count, which appends: with three children the pick is
          // from 0 to 3. Unlike in AddNode, the values are set before the node joins the tree, so
          // here the insertion alone has to make the change show.
          node->InsertChild(static_cast<Integer>(pick(static_cast<size_t>(node->GetChildCount()) + 1)), inserted);
        }
        break;
      case 3:
        // Takes the whole subtree along, so pointers in nodes may be dead after this. Nothing
        // later in the step uses them, and the next step collects again.
        if (!isRoot) node->Free();
        break;
      case 4:
        // The new parent must be neither the node itself nor one of its descendants, or the tree
        // would close into a loop.
        if (!isRoot && !other->IsSelfOrAncestor(node)) node->SetParent(other);
        break;
      case 5:
        if (!isRoot) node->SetPosition(static_cast<Integer>(pick(4)));
        break;
      case 6:
        node->SetCaption(captions[pick(4)]);
        break;
      case 7:
        // The root keeps its type during the loop. With another type it would have no snapshot,
        // and the steps after it would compare nothing.
        if (!isRoot) node->SetNodeType(types[pick(6)]);
        break;
      case 8:
        node->SetPageReference(static_cast<Integer>(pick(4)));
        break;
      case 9:
        node->SetActive(!node->GetActive());
        break;
      case 10:
        // The source may be the node itself or lie above or below it in the same tree, so Assign
        // is also tried on overlapping subtrees.
        if (!isRoot && other != root.get()) node->Assign(other);
        break;
      case 11:
        if (!isRoot && detached.size() < 4) {
          // Leaves the tree, changes while outside, and comes back later.
          node->SetParent(nullptr);
          // With no parent left, the node belongs to this list. Its changes outside the tree have
          // no parent links to the root to travel along, so rejoining must bring them into the
          // next snapshot.
          detached.emplace_back(node);
          node->SetCaption(captions[pick(4)]);
          if (node->GetChildCount() > 0) node->OutlineChild(0)->SetActive(!node->OutlineChild(0)->GetActive());
        } else if (!detached.empty()) {
          // Reached when the root was picked or four subtrees are already outside. The list gives
          // up ownership and the tree takes it. The new parent was collected from the root, so it
          // cannot lie inside the returning subtree.
          detached.back().release()->SetParent(other);
          detached.pop_back();
        }
        break;
    }
    // Snapshots are taken at steps 0, 3, 6 and so on, so up to three changes pile up and one
    // snapshot has to take in all of them.
    if (step % 3 != 0) continue;  // several changes between some snapshots
    SCOPED_TRACE(step);
    const TppOutlineSnapshot snapshot = root->TakeSnapshot();
    ASSERT_TRUE(IsCleanedCopyOf(snapshot, root.get()));
    // Keeps 134 snapshots, from steps 0, 30, 60 up to 3990, enough to notice a later change
    // writing into a shared part.
    if (step % 30 == 0) taken.emplace_back(snapshot, SnapshotShape(snapshot));
  }
  // Reads the old snapshots again after thousands of further changes. Parts shared with newer
  // snapshots must still give the text recorded at the time.
  for (const auto& [snapshot, shape] : taken) EXPECT_EQ(SnapshotShape(snapshot), shape);

  // A root that stops being one has no snapshot, as it has no cleaned copy.
  root->SetNodeType(ntGroup);
  EXPECT_TRUE(IsCleanedCopyOf(root->TakeSnapshot(), root.get()));
  // Turning the type back must bring the full snapshot back too, not the missing one from the line
  // before.
  root->SetNodeType(ntRoot);
  EXPECT_TRUE(IsCleanedCopyOf(root->TakeSnapshot(), root.get()));
}

// An outline that grows by a group and its page node at every page (a master
// a page, as a subreport's sections make it): the snapshot of the next page
// costs the same whether the outline holds a thousand groups or ten thousand,
// and the snapshots pages keep share what they hold in common.
TEST(OutlineSnapshot, AGrowingOutlineCostsTheSameAtEveryPage) {
  // Builds an outline of aGroups groups with a snapshot after each page, then returns what the
  // snapshot for one further page allocates.
  auto nextPageCost = [](Integer aGroups) {
    NodePtr root = NewRoot();
    TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
    // Holds on to the earlier snapshots as pages would, so their parts stay in use and the
    // measured snapshot can only share them, not take over their memory.
    std::vector<TppOutlineSnapshot> kept;
    for (Integer page = 1; page <= aGroups; ++page) {
      AddNode(AddNode(report, "Group " + std::to_string(page), ntGroup, page), "Page", ntPage, page);
      kept.push_back(root->TakeSnapshot());
    }
    const Integer next = aGroups + 1;
    AddNode(AddNode(report, "Group " + std::to_string(next), ntGroup, next), "Page", ntPage, next);
    TppOutlineSnapshot snapshot;
    // Only TakeSnapshot is measured. The new nodes are added before it, and the comparison, which
    // walks the whole outline, runs after it.
    const testalloc::TCount cost = testalloc::During([&] { snapshot = root->TakeSnapshot(); });
    EXPECT_TRUE(IsCleanedCopyOf(snapshot, root.get()));
    return cost;
  };
  const testalloc::TCount thousand = nextPageCost(1000);
  const testalloc::TCount tenThousand = nextPageCost(10000);
  // Ten times the groups may cost less than twice the memory. Copying the full child list of
  // "Main" for each page would cost about ten times as much and fail, while the limit still leaves
  // room for slow growth such as that of a tree's depth.
  EXPECT_LT(tenThousand.Bytes, 2 * thousand.Bytes) << thousand.Bytes << " bytes at 1,000 groups";
  EXPECT_LT(tenThousand.Blocks, 2 * thousand.Blocks) << thousand.Blocks << " blocks at 1,000 groups";
}

TEST(OutlineSnapshot, AreEqualWhereTheirTreesAre) {
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  AddNode(report, "Page 1", ntPage, 1);
  const TppOutlineSnapshot one = root->TakeSnapshot();
  // Builds a separate tree from the snapshot, owned by the caller. Its own snapshot has equal
  // content but is another object, so the next two checks tell identity from equality.
  NodePtr again(TppOutlineNode::CreateFromSnapshot(*one));
  const TppOutlineSnapshot same = again->TakeSnapshot();
  EXPECT_NE(one, same);
  EXPECT_TRUE(TppOutlineNode::IsSameSnapshot(*one, *same));
  const struct {
    const char* what;
    // The lambdas capture report by reference. The loop frees that node and assigns a new one, and
    // each later case then works on the new node.
    std::function<void()> change;
  } cases[] = {
      {"a caption", [&] { report->SetCaption("Other"); }},
      {"a page reference", [&] { report->SetPageReference(3); }},
      {"a node type", [&] { report->SetNodeType(ntSubReport); }},
      {"a child more", [&] { AddNode(report, "Page 2", ntPage, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_FALSE(TppOutlineNode::IsSameSnapshot(*one, *root->TakeSnapshot()));
    // Undoes the change by building the subtree again. The snapshot must then equal the first one,
    // although it comes from entirely new nodes.
    report->Free();
    report = AddNode(root.get(), "Main", ntReport, 1);
    AddNode(report, "Page 1", ntPage, 1);
    EXPECT_TRUE(TppOutlineNode::IsSameSnapshot(*one, *root->TakeSnapshot()));
  }
}

// A command given a snapshot acts as one given the tree: it makes the tree
// when asked, compares, copies and streams the same. Copies share the
// snapshot until a tree is made.
TEST(OutlineDrawCommand, ASnapshotWorksAsTheTreeItStandsFor) {
  NodePtr root = NewRoot();
  TppOutlineNode* report = AddNode(root.get(), "Main", ntReport, 1);
  AddNode(report, "Page 1", ntPage, 1);
  // The inactive group makes the snapshot differ from the raw tree: "Page 2" is lifted to stand
  // beside "Page 1" under "Main".
  AddNode(AddNode(report, "Hidden", ntGroup, 2, false), "Page 2", ntPage, 2);
  const TppOutlineSnapshot snapshot = root->TakeSnapshot();

  auto withSnapshot = [&snapshot] {
    CommandPtr c(new TppOutlineDrawCommand(nullptr));
    c->SetName("Outline1");
    c->SetSnapshot(snapshot);
    c->SetCompleted(true);
    return c;
  };
  CommandPtr byTree(new TppOutlineDrawCommand(nullptr));
  byTree->SetName("Outline1");
  byTree->SetTree(root->CreateCleanedCopy());
  byTree->SetCompleted(true);

  CommandPtr shared = withSnapshot();
  CommandPtr other = withSnapshot();
  EXPECT_TRUE(shared->IsEqual(other.get()));
  CommandPtr empty(new TppOutlineDrawCommand(nullptr));
  // Completed and the name are set as on the others, so the absent outline is the only reason left
  // for the commands to differ.
  empty->SetCompleted(true);
  empty->SetName("Outline1");
  EXPECT_FALSE(shared->IsEqual(empty.get()));
  EXPECT_FALSE(empty->IsEqual(shared.get()));
  CommandPtr copy(new TppOutlineDrawCommand(nullptr));
  copy->Assign(shared.get());
  EXPECT_TRUE(copy->GetCompleted());
  // The same object, not merely an equal one: Assign between commands that hold snapshots builds
  // no nodes.
  EXPECT_EQ(copy->GetSnapshot(), snapshot) << "the copy shares the snapshot";
  EXPECT_EQ(shared->GetSnapshot(), snapshot) << "comparing and copying made no tree";
  // Against a command holding a tree, the tree is made.
  EXPECT_TRUE(copy->IsEqual(byTree.get()));
  EXPECT_TRUE(byTree->IsEqual(other.get()));
  EXPECT_TRUE(NodePtr(TppOutlineNode::CreateFromSnapshot(*snapshot))->IsSameTree(other->GetTree()));

  // The tree made on first use, once.
  TppOutlineNode* tree = shared->GetTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(shared->GetTree(), tree);
  EXPECT_EQ(shared->GetSnapshot(), nullptr);
  EXPECT_TRUE(tree->IsSameTree(byTree->GetTree()));
  EXPECT_EQ(Shape(tree), "(Main(Page 1#1, Page 2#2))");
  EXPECT_TRUE(shared->IsEqual(copy.get()));
  // A command streams as one holding the tree.
  PagePtr page(new TppPage(nullptr));
  // Release passes the command to the page, which frees it. It carries the same name as the other
  // command, as the byte comparison below needs.
  withSnapshot().release()->SetPage(page.get());
  PagePtr pageByTree(new TppPage(nullptr));
  byTree.release()->SetPage(pageByTree.get());
  EXPECT_EQ(BinaryOf(page.get()), BinaryOf(pageByTree.get()));

  // A tree set later replaces the snapshot; a tree freed elsewhere leaves none.
  CommandPtr replaced = withSnapshot();
  NodePtr lone = NewRoot();
  replaced->SetTree(lone.release());
  EXPECT_EQ(replaced->GetSnapshot(), nullptr);
  // A root without children gives an empty shape, which shows that the new tree is in use and not
  // the one the snapshot stood for.
  EXPECT_EQ(Shape(replaced->GetTree()), "");
  replaced->GetTree()->Free();
  // After the tree is freed the command is empty. It must not fall back to the snapshot that the
  // tree replaced.
  EXPECT_EQ(replaced->GetTree(), nullptr);
  replaced->SetSnapshot(nullptr);
  EXPECT_EQ(replaced->GetTree(), nullptr);
}
