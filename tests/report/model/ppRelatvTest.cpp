// Relative: the owned, ordered child tree, positions, streaming of ordered
// children, Transfer and ChangeOwner.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "report/model/ppRelatv.h"
#include "tests/TestSupport.h"

namespace {

// Null turns logging off. A test points it at a local vector and must reset it before that vector
// is destroyed, since nodes freed later would otherwise write into a dead object.
std::vector<std::string>* freedLog = nullptr;

class TRelNode : public TppRelative {
  FOLIAN_CLASS(TRelNode, TppRelative)

 public:
  explicit TRelNode(TComponent* aOwner) : TppRelative(aOwner) {}
  // This body runs before the TppRelative destructor, so the name is still readable, and a parent
  // logs itself before the children that its base destructor frees.
  ~TRelNode() override {
    if (freedLog) freedLog->push_back(GetName());
  }
  // Counts and then forwards; without the base call the notice would not climb, and the parent's
  // counter would stay at zero.
  void DesignChanged() override {
    ++designNotices;
    TppRelative::DesignChanged();
  }
  // With failRemove set it throws before the base call, which imitates a parent that cannot let go
  // of a child.
  Integer RemoveChild(TppRelative* aChild) override {
    if (failRemove) throw EFolianError("remove failed");
    return TppRelative::RemoveChild(aChild);
  }
  int designNotices = 0;
  bool failRemove = false;
};

// The flag is set in the constructor so that a node created by class name, as the stream reader
// does it, is already ordered when its children arrive.
class TRelOrdered : public TRelNode {
  FOLIAN_CLASS(TRelOrdered, TRelNode)

 public:
  explicit TRelOrdered(TComponent* aOwner) : TRelNode(aOwner) { SetOrderedChildren(true); }
};

// Stands outside the tree.
class TRelPlain : public TComponent {
  FOLIAN_CLASS(TRelPlain, TComponent)

 public:
  explicit TRelPlain(TComponent* aOwner) : TComponent(aOwner) {}
};

}  // namespace

// Position has to be a published property to be written to the stream and read back. TRelOrdered
// adds none of its own and takes it from here.
FOLIAN_IMPLEMENT_CLASS(TRelNode, TppRelative, [](TClassBuilder<TRelNode>& b) {
  b.Property("Position", &TRelNode::GetPosition, &TRelNode::SetPosition);
})
FOLIAN_IMPLEMENT_CLASS(TRelOrdered, TRelNode, nullptr)
FOLIAN_IMPLEMENT_CLASS(TRelPlain, TComponent, nullptr)

namespace {

// "P(A B(B1))": names with their children in list order.
std::string Tree(const TppRelative* r) {
  std::string s = r->GetName();
  // A node without children is just its name, with no empty parentheses.
  if (r->GetChildCount() == 0) return s;
  s += "(";
  for (Integer i = 0; i < r->GetChildCount(); ++i) s += (i ? " " : "") + Tree(r->GetChild(i));
  return s + ")";
}

// Owner and parent are independent, and either may be null. The node is appended behind the
// parent's present children, so the order of calls is the list order. The raw pointer is for
// access; a node with neither parent nor owner must be freed by the caller.
TRelNode* Node(const std::string& name, TComponent* owner, TppRelative* parent, bool ordered = false) {
  TRelNode* n = ordered ? new TRelOrdered(owner) : new TRelNode(owner);
  n->SetName(name);
  if (parent) n->SetParent(parent);
  return n;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

void RegisterNodes() {
  // A static local is initialised once, so repeated calls register the classes a single time.
  static const bool done = [] {
    RegisterClasses({TRelNode::StaticClass(), TRelOrdered::StaticClass()});
    return true;
  }();
  (void)done;
}

// Reads `binary` into `root`, with the node classes known to the reader.
void Read(const std::string& binary, TComponent* root) {
  RegisterNodes();
  ReadBinary(binary, root);
}

// ---- ownership of children -------------------------------------------------------------------

TEST(Relative, FreeingAParentFreesItsChildrenLastToFirst) {
  enum Owner { kNoOwner, kOtherOwner, kParentOwns };
  // The children must be freed with their parent whoever owns them: nobody, a component outside
  // the tree, or the parent itself. In the last case the parent reaches them both as components
  // and as children, and each must still be freed once.
  for (Owner o : {kNoOwner, kOtherOwner, kParentOwns}) {
    std::vector<std::string> log;
    freedLog = &log;
    TComponentPtr<TRelPlain> other(new TRelPlain(nullptr));
    auto* parent = Node("P", nullptr, nullptr);
    TComponent* owner = o == kNoOwner ? nullptr : o == kOtherOwner ? static_cast<TComponent*>(other.get()) : parent;
    Node("C1", owner, parent);
    auto* c2 = Node("C2", owner, parent);
    Node("C3", owner, parent);
    Node("G1", owner, c2);
    Node("G2", owner, c2);
    ASSERT_EQ(Tree(parent), "P(C1 C2(G1 G2) C3)");
    parent->Free();
    std::vector<std::string> children;
    // The order is checked for the direct children alone; the grandchildren count just in the
    // total below.
    for (const auto& n : log)
      if (n[0] == 'C') children.push_back(n);
    EXPECT_EQ(Join(children), "C3 C2 C1") << o;
    // Six entries are P, three C nodes and two G nodes. A node missed or freed twice would change
    // the number.
    EXPECT_EQ(log.size(), 6u) << o << ": " << Join(log);
    // The outside owner survives the tree, so it must not keep pointers to the freed children.
    EXPECT_EQ(other->ComponentCount(), 0) << o;
    freedLog = nullptr;
  }
  // A child freed on its own leaves its parent's list.
  TComponentPtr<TRelNode> parent(Node("P", nullptr, nullptr));
  auto* a = Node("A", nullptr, parent.get());
  Node("B", nullptr, parent.get());
  // The child has to take itself out of the list, or the parent would later free it a second time.
  a->Free();
  EXPECT_EQ(Tree(parent.get()), "P(B)");
  EXPECT_FALSE(parent->GetFreeingChildren());
}

TEST(Relative, FreeingGoesOnWhenPartnersOrTheParentRaise) {
  enum Failure { kPartner, kRemoveChild };
  for (Failure f : {kPartner, kRemoveChild}) {
    std::vector<std::string> log;
    freedLog = &log;
    auto* parent = static_cast<TRelNode*>(Node("P", nullptr, nullptr));
    Node("C1", nullptr, parent);
    auto* c2 = Node("C2", nullptr, parent);
    auto* c3 = Node("C3", nullptr, parent);
    TComponentPtr<TppCommunicator> partner(new TppCommunicator(nullptr));
    if (f == kPartner) {
      c2->AddNotify(partner.get());
      c3->AddNotify(partner.get());
      // Raises on noRemove alone, so linking the partner and other notices still work during the
      // setup.
      partner->SetOnNotify([](TObject*, TppCommunicator*, TppNotifyOperation op) {
        if (op == noRemove) throw EFolianError("partner failed");
      });
    } else {
      parent->failRemove = true;
    }
    // Nothing may leave the destructors: the child alone, then the parent
    // with the rest.
    c2->Free();
    EXPECT_EQ(Tree(parent), "P(C1 C3)") << f;
    parent->Free();
    // P stands before C3 and C1 because it logs in its own destructor body, while its children are
    // freed afterwards by the base class, last to first.
    EXPECT_EQ(Join(log), "C2 P C3 C1") << f;
    EXPECT_EQ(partner->GetNotifyLinkCount(), 0) << f;
    freedLog = nullptr;
  }
}

TEST(Relative, SetPositionClampsAndMovesOnlyWhenThePositionChanges) {
  struct Case {
    Integer value;
    const char* order;
    int notices;
  };
  // B starts at index 1 of A B C. 99 is clamped to 2 and gives A C B, -5 is clamped to 0 and gives
  // B A C, and 1 is where B already stands, so nothing moves and no notice is sent.
  const Case cases[] = {
      {99, "P(A C B)", 1}, {-5, "P(B A C)", 1}, {1, "P(A B C)", 0}, {2, "P(A C B)", 1}, {0, "P(B A C)", 1},
  };
  for (const Case& c : cases) {
    TComponentPtr<TRelNode> parent(Node("P", nullptr, nullptr));
    Node("A", nullptr, parent.get());
    auto* b = Node("B", nullptr, parent.get());
    Node("C", nullptr, parent.get());
    b->designNotices = parent->designNotices = 0;  // naming them sent notices
    b->SetPosition(c.value);
    EXPECT_EQ(Tree(parent.get()), c.order) << c.value;
    EXPECT_EQ(b->designNotices, c.notices) << c.value;
    EXPECT_EQ(parent->designNotices, c.notices) << c.value << ": the notice climbs to the parent";
    EXPECT_EQ(b->GetPosition(), parent->IndexOfChild(b));
  }
  // Without a parent there is no list to stand in: the position reads -1, and setting it is
  // ignored without a notice.
  TComponentPtr<TRelNode> alone(Node("X", nullptr, nullptr));
  alone->designNotices = 0;
  alone->SetPosition(3);
  EXPECT_EQ(alone->GetPosition(), -1);
  EXPECT_EQ(alone->designNotices, 0);
}

TEST(Relative, TreeChangesThatWouldMakeALoopAreRefused) {
  struct Case {
    const char* name;
    void (*act)(std::map<std::string, TRelNode*>&);
  };
  // Each row tries to close a loop through a different entry point: SetParent, AddChild,
  // InsertChild and SetParentComponent. All of them must end in the same refusal.
  const Case cases[] = {
      {"parent of itself", [](auto& n) { n["P"]->SetParent(n["P"]); }},
      {"parent is its child", [](auto& n) { n["P"]->SetParent(n["C"]); }},
      {"parent is its grandchild", [](auto& n) { n["P"]->SetParent(n["G"]); }},
      {"child adds its parent", [](auto& n) { n["C"]->AddChild(n["P"]); }},
      {"grandchild inserts its grandparent", [](auto& n) { n["G"]->InsertChild(0, n["P"]); }},
      {"parent component is a descendant", [](auto& n) { n["P"]->SetParentComponent(n["G"]); }},
  };
  for (const Case& c : cases) {
    // P hangs below R so that a refusal which had already detached P would show up as a bare R in
    // the tree afterwards.
    TComponentPtr<TRelNode> root(Node("R", nullptr, nullptr));
    std::map<std::string, TRelNode*> n;
    n["P"] = Node("P", nullptr, root.get());
    n["C"] = Node("C", nullptr, n["P"]);
    n["G"] = Node("G", nullptr, n["C"]);
    EXPECT_EQ(MessageOf<EFolianError>([&] { c.act(n); }),
              "TppRelative.SetParent: An object cannot be placed under itself or one of its children.")
        << c.name;
    EXPECT_EQ(Tree(root.get()), "R(P(C(G)))") << c.name;
  }
}

TEST(Relative, ChildListOperationsKeepEveryChildUnderOneParent) {
  TComponentPtr<TRelNode> p(Node("P", nullptr, nullptr)), q(Node("Q", nullptr, nullptr));
  auto* a = Node("A", nullptr, p.get());
  auto* b = Node("B", nullptr, p.get());
  // q is still empty, so index 1 lies past its end.
  EXPECT_EQ(MessageOf<EListError>([&] { q->InsertChild(1, a); }), "List index out of bounds (1)");
  EXPECT_EQ(MessageOf<EListError>([&] { q->InsertChild(-1, a); }), "List index out of bounds (-1)");
  EXPECT_EQ(MessageOf<EListError>([&] { p->GetChild(2); }), "List index out of bounds (2)");
  q->AddChild(a);  // taken from p
  EXPECT_EQ(Tree(p.get()), "P(B)");
  EXPECT_EQ(Tree(q.get()), "Q(A)");
  EXPECT_EQ(a->GetParent(), q.get());
  // Inserting takes b away from p just as AddChild did with a, and index 0 puts it in front.
  q->InsertChild(0, b);
  q->AddChild(b);  // already there: nothing
  EXPECT_EQ(Tree(q.get()), "Q(B A)");
  // The result is the index the child had, here 1 behind B, or -1 when it is not in the list, as
  // on the second call.
  EXPECT_EQ(q->RemoveChild(a), 1);
  EXPECT_EQ(q->RemoveChild(a), -1);
  EXPECT_EQ(a->GetParent(), nullptr);
  // After its removal a has neither parent nor owner, so nothing else would free it.
  a->Free();
  TComponentPtr<TRelPlain> plain(new TRelPlain(nullptr));
  b->SetParentComponent(plain.get());  // not a relative: ignored
  EXPECT_EQ(b->GetParent(), q.get());
  b->SetParentComponent(p.get());
  EXPECT_EQ(Tree(p.get()), "P(B)");
  EXPECT_EQ(b->GetParentComponent(), p.get());
  EXPECT_EQ(b->GetParentCommunicator(), p.get());
}

// ---- streaming ------------------------------------------------------------------------------

TEST(Relative, TreeRoundTripsThroughAStreamInOrder) {
  TComponentPtr<TRelOrdered> root(static_cast<TRelOrdered*>(Node("Root", nullptr, nullptr, true)));
  // C and its two children are added in an order that is not alphabetical, so a reader that sorted
  // by name could not produce the expected tree. The nodes all belong to root, while their parents
  // differ.
  auto* c = Node("C", root.get(), root.get(), true);
  auto* a = Node("A", root.get(), root.get());
  Node("B", root.get(), root.get());
  Node("C2", root.get(), c);
  Node("C1", root.get(), c);
  // The tag shows that ordinary properties travel along with the tree structure.
  Node("A1", root.get(), a)->SetTag(7);
  const std::string binary = BinaryOf(root.get());
  const std::string text = BinaryToText(binary);
  // C2 was added first under C, hence position 0. The text is matched with its indentation, which
  // ties the line to the nested object.
  EXPECT_NE(text.find("object C2: TRelNode\n      Position = 0"), std::string::npos) << text;
  EXPECT_EQ(text.find("ChildType"), std::string::npos) << "never written";

  TComponentPtr<TRelOrdered> copy(new TRelOrdered(nullptr));
  Read(binary, copy.get());
  EXPECT_EQ(Tree(copy.get()), "Root(C(C2 C1) A(A1) B)");
  EXPECT_EQ(copy->FindComponent("A1")->GetTag(), 7);
  // The copy owns C, A, B, C2, C1 and A1, the nested nodes included.
  EXPECT_EQ(copy->ComponentCount(), 6);
  // Writing the copy again must give the same text, which would reveal anything lost or reordered
  // that the checks above do not look at.
  EXPECT_EQ(BinaryToText(BinaryOf(copy.get())), text);
}

TEST(Relative, StoredPositionsOrderTheChildrenOfAnOrderedParent) {
  struct Case {
    const char* parentClass;
    std::vector<Integer> positions;  // of A, B, C in stream order
    const char* order;
  };
  // An ordered parent puts each child at its stored position and fills the free places with the
  // rest in stream order. With 2, 0, 1 that is B C A. With 2, 2, 0, C takes 0, B wins 2 from A,
  // and A falls into the gap at 1. With 1, 1, 1, C wins 1 while A and B fill 0 and 2. The plain
  // TRelNode ignores the values and keeps stream order.
  const Case cases[] = {
      {"TRelOrdered", {2, 0, 1}, "R(B C A)"},
      {"TRelNode", {2, 0, 1}, "R(A B C)"},
      {"TRelOrdered", {0, 1, 2}, "R(A B C)"},
      {"TRelOrdered", {2, 2, 0}, "R(C A B)"},   // a later child wins a position
      {"TRelOrdered", {5, -1, 0}, "R(C A B)"},  // positions outside the list are left out
      {"TRelOrdered", {1, 1, 1}, "R(A C B)"},
  };
  for (const Case& c : cases) {
    std::string text = std::string("object R: ") + c.parentClass + "\n";
    // ChildType becomes 4, 5 and 6 for A, B and C, values that differ from every valid position,
    // so the two properties cannot be mistaken for each other.
    for (size_t i = 0; i < 3; ++i)
      text += std::string("  object ") + char('A' + i) + ": TRelNode\n    ChildType = " + std::to_string(i + 4) +
              "\n    Position = " + std::to_string(c.positions[i]) + "\n  end\n";
    text += "end\n";
    // Needed before GetClass below, which looks the class up by name; the call inside Read would
    // come too late.
    RegisterNodes();
    TComponentPtr<TppRelative> root(static_cast<TppRelative*>(GetClass(c.parentClass)->Create(nullptr)));
    Read(TextToBinary(text), root.get());
    EXPECT_EQ(Tree(root.get()), c.order) << c.parentClass;
    for (Integer i = 0; i < root->GetChildCount(); ++i) {
      TppRelative* child = root->GetChild(i);
      // Whatever was stored, the position afterwards is the real index in the list.
      EXPECT_EQ(child->GetPosition(), i);
      // The expected value is worked out from the name, so B must have 5 wherever the ordering has
      // put it.
      EXPECT_EQ(child->GetChildType(), child->GetName()[0] - 'A' + 4) << "legacy ChildType is read";
    }
  }
}

// ---- transfer and owners --------------------------------------------------------------------

TEST(Relative, TransferTakesOverTheSourceChildrenInOrder) {
  // Source and target start with opposite ordering flags, so the check after the transfer can tell
  // a copied flag from one that was left alone.
  for (bool orderedSource : {true, false}) {
    std::vector<std::string> log;
    freedLog = &log;
    TComponentPtr<TRelPlain> sourceOwner(new TRelPlain(nullptr)), targetOwner(new TRelPlain(nullptr)),
        elsewhere(new TRelPlain(nullptr));
    TComponentPtr<TRelNode> sourceParent(Node("SP", nullptr, nullptr));
    auto* source = Node("S", sourceOwner.get(), sourceParent.get(), orderedSource);
    auto* target = Node("T", targetOwner.get(), nullptr, !orderedSource);
    Node("X", targetOwner.get(), target);
    Node("Y", targetOwner.get(), target);
    Node("A", sourceOwner.get(), source);
    Node("B", sourceOwner.get(), source);
    // C sits under the source but belongs to a third component, which makes it the child whose
    // owner must stay.
    Node("C", elsewhere.get(), source);

    target->Transfer(source);
    EXPECT_EQ(Join(log), "Y X") << "the target's own children are freed";
    EXPECT_EQ(Tree(target), "T(A B C)");
    EXPECT_EQ(source->GetChildCount(), 0);
    // The target also takes the source's place in the tree: it had no parent before and is now
    // under SP.
    EXPECT_EQ(target->GetParent(), sourceParent.get());
    EXPECT_EQ(target->GetOrderedChildren(), orderedSource);
    EXPECT_EQ(target->GetChild(0)->Owner(), targetOwner.get());
    EXPECT_EQ(target->GetChild(1)->Owner(), targetOwner.get());
    EXPECT_EQ(target->GetChild(2)->Owner(), elsewhere.get()) << "only children of the source's owner move";
    // Logging ends here because the smart pointers free the remaining nodes when the iteration
    // ends.
    freedLog = nullptr;
  }
  TComponentPtr<TRelNode> target(Node("T", nullptr, nullptr));
  Node("X", nullptr, target.get());
  TComponentPtr<TppCommunicator> notRelative(new TppCommunicator(nullptr));
  // A communicator that is no relative, and the target itself, are both ignored. Without the
  // second guard the target would free its own children before taking them over.
  target->Transfer(notRelative.get());
  target->Transfer(target.get());
  EXPECT_EQ(Tree(target.get()), "T(X)");
}

TEST(Relative, ChangeOwnerMovesTheChildrenThatSharedTheOldOwner) {
  TComponentPtr<TRelPlain> o1(new TRelPlain(nullptr)), o2(new TRelPlain(nullptr)), o3(new TRelPlain(nullptr));
  auto* p = Node("P", o1.get(), nullptr);
  // A, C and D share P's owner, while B and E belong to o2. E sits under C, which does move, so
  // the owner is compared at every level and not just for direct children.
  auto* a = Node("A", o1.get(), p);
  auto* b = Node("B", o2.get(), p);
  auto* c = Node("C", o1.get(), p);
  auto* d = Node("D", o1.get(), c);
  auto* e = Node("E", o2.get(), c);
  p->ChangeOwner(o3.get());
  for (TComponent* moved : {static_cast<TComponent*>(p), static_cast<TComponent*>(a), static_cast<TComponent*>(c),
                            static_cast<TComponent*>(d)})
    EXPECT_EQ(moved->Owner(), o3.get()) << moved->GetName();
  EXPECT_EQ(b->Owner(), o2.get());
  EXPECT_EQ(e->Owner(), o2.get());
  EXPECT_EQ(o1->ComponentCount(), 0);
  // Owners change, but parents and order do not.
  EXPECT_EQ(Tree(p), "P(A B C(D E))");
  p->ChangeOwner(o3.get());  // the same owner: nothing
  // P, A, C and D.
  EXPECT_EQ(o3->ComponentCount(), 4);
}

}  // namespace
