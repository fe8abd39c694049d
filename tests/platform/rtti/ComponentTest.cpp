/*
 * Streams trees of test components out and in, and checks the owner, partner, name, registry and
 * collection rules that go with them. A typical stream test takes the form from MakeFullTestForm
 * through BinaryOf, often on to text where a phrase is swapped, and back through TextToBinary into
 * a new form; it then compares the tree, the bytes or the message raised. The fixture counts live
 * test components around each test, so a failed read must also free what it made. TTestThing's
 * static switches outlive a test, so whoever sets one puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/rtti/Component.h"
#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/rtti/Filer.h"
#include "tests/TestSupport.h"
#include "tests/platform/TestComponents.h"

namespace {

// Makes each test a leak check as well. The count is compared with the one taken in SetUp, not
// with zero, so components left by one test are not blamed on the next. TearDown runs after the
// test body has returned, when its local TComponentPtrs have let go of their forms.
class ComponentModel : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestComponents();
    baseline_ = LiveTestComponents();
  }
  void TearDown() override { EXPECT_EQ(LiveTestComponents(), baseline_) << "components leaked"; }
  int baseline_ = 0;
};


// A new test form read from `bytes`.
TComponentPtr<TTestForm> Read(const std::string& bytes) {
  // The pointer holds the form before the read starts, so a read that raises frees it on the way
  // out.
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  ReadBinary(bytes, form.get());
  return form;
}

TEST_F(ComponentModel, EveryPropertyKindRoundTripsThroughBothForms) {
  // The temporary form lives until the end of this statement, just long enough to be written;
  // after that only the bytes remain to rebuild it from.
  const std::string b1 = BinaryOf(MakeFullTestForm().get());
  std::vector<std::string> order;
  // loadOrder points at a local vector, so it is taken back right after the read and nothing logs
  // through it once the vector is gone.
  TTestThing::loadOrder = &order;
  auto form = Read(b1);
  TTestThing::loadOrder = nullptr;

  auto* t1 = dynamic_cast<TTestThing*>(form->FindComponent("Thing1"));
  auto* t2 = dynamic_cast<TTestThing*>(form->FindComponent("thing2"));
  auto* t3 = dynamic_cast<TTestThing*>(form->FindComponent("Thing3"));
  ASSERT_TRUE(t1 && t2 && t3);
  EXPECT_EQ(form->GetName(), "Form1");
  EXPECT_EQ(form->Thing1, t1) << "published field bound by name";
  // The numbers test the width a property is stored in: -70000 needs more than 16 bits, 200 more
  // than a signed byte and -9000000000 more than 32 bits.
  EXPECT_EQ(t1->GetCount(), -70000);
  EXPECT_EQ(t1->GetSmall(), 200);
  EXPECT_EQ(t1->GetLetter(), '\xE9') << "a character above 0x7F reads back as the same byte";
  EXPECT_EQ(t1->GetMode(), tmStriped);
  EXPECT_TRUE(t1->GetModes() == TTestModes({tmNone, tmStriped}));
  EXPECT_FALSE(t1->GetEnabled());
  EXPECT_EQ(t1->GetBig(), -9000000000LL);
  EXPECT_EQ(t1->GetRatio(), 0.25f);
  // 0.1 and one third have no exact binary form, so these checks hold only if no precision is lost
  // on the way.
  EXPECT_EQ(t1->GetScale(), 0.1);
  EXPECT_EQ(t1->GetPrecise(), 1.0L / 3.0L);
  EXPECT_EQ(t1->GetPrice().Value, 123456);
  EXPECT_EQ(t1->GetWhen(), EncodeDate(2026, 3, 5) + 0.5);
  EXPECT_EQ(t1->GetCaption(), "Ra\xC4\x8D" "un 'A' " + std::string(80, 'x'));
  EXPECT_EQ(t1->GetValue().AsInteger(), 42);
  EXPECT_EQ(t1->GetShade(), 0xFFFFFF);
  EXPECT_EQ(t1->GetFont()->GetName(), "Courier New");
  EXPECT_EQ(t1->GetFont()->GetSize(), 10);
  EXPECT_TRUE(t1->GetFont()->GetStyle() == TTestModes({tmSolid}));
  ASSERT_EQ(t1->GetItems()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(t1->GetItems()->GetItem(0))->GetCaption(), "first");
  EXPECT_EQ(static_cast<TTestItem*>(t1->GetItems()->GetItem(1))->GetWidth(), 75);
  EXPECT_EQ(t1->legacy, 1234);
  EXPECT_EQ(t1->blob, std::string("\x00\x01\xFF", 3));
  EXPECT_EQ(t1->GetBuddy(), t3);
  // Thing2 is a child of Thing1 and is read before Thing3 exists, so the name can be resolved only
  // later in the read.
  EXPECT_EQ(t2->GetBuddy(), t3) << "forward reference";
  EXPECT_EQ(t3->GetBuddy(), t1) << "backward reference";
  EXPECT_EQ(t2->parent, t1);
  EXPECT_EQ(t2->GetShade(), 5);
  EXPECT_TRUE(VarIsNull(t2->GetValue()));
  t1->Ping();
  ASSERT_EQ(form->pinged.size(), 1u) << "handler name bound to the form's method";
  EXPECT_EQ(form->pinged[0], t1);
  EXPECT_EQ(order, (std::vector<std::string>{"Thing1", "Thing2", "Thing3"}));
  EXPECT_FALSE(t1->ComponentState().Contains(csLoading));
  EXPECT_FALSE(t1->ComponentState().Contains(csReading));

  // Written again, binary to text to binary, and text to binary to text: the same.
  EXPECT_EQ(BinaryOf(form.get()), b1);
  const std::string text = BinaryToCrLfText(b1);
  EXPECT_EQ(text.rfind("object Form1: TTestForm", 0), 0u) << text;
  EXPECT_NE(text.find("OnPing = PingHandler"), std::string::npos) << text;
  EXPECT_NE(text.find("Buddy = Thing3"), std::string::npos) << text;
  EXPECT_EQ(TextToBinary(text), b1);
  EXPECT_EQ(BinaryToCrLfText(TextToBinary(text)), text);
}

TEST_F(ComponentModel, DefaultValuesAreNotWritten) {
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  form->SetName("F");
  (new TTestThing(form.get()))->SetName("Plain");
  const std::string text = BinaryToCrLfText(BinaryOf(form.get()));
  // Font.Name appears although the test never set it; the other properties of the thing are still
  // at their defaults and left out.
  EXPECT_EQ(text,
            "object F: TTestForm\r\n"
            "  object Plain: TTestThing\r\n"
            "    Font.Name = 'Arial'\r\n"
            "  end\r\n"
            "end\r\n");
}

TEST_F(ComponentModel, HandlerAndClassErrorsNameWhatIsMissing) {
  const std::string good = BinaryToCrLfText(BinaryOf(MakeFullTestForm().get()));
  // from is replaced by to in a fresh copy of the good text, so a case has just one fault, and
  // message is what Read must raise for it. TextToBinary runs outside MessageOf: the faulty text
  // has to convert, and it is the reader that finds the fault.
  struct Case { std::string from, to, message; };
  const Case cases[] = {
      {"OnPing = PingHandler", "OnPing = NoSuchHandler",
       "Error reading Thing1.OnPing: Method 'NoSuchHandler' not found"},
      {"OnPing = PingHandler", "OnPing = WrongHandler",
       "Error reading Thing1.OnPing: Method 'WrongHandler' does not have the event's parameters"},
      {"Thing2: TTestThing", "Thing2: TNoSuchThing", "Class TNoSuchThing not found"},
      {"Mode = tmStriped", "Mode = tmPlaid", "Error reading Thing1.Mode: Invalid property value"},
      {"Count = -70000", "Kount = -70000", "Error reading Thing1.Kount: Property Kount does not exist"},
      {"Small = 200", "Small = 300", "Error reading Thing1.Small: Invalid property value"},
      {"Thing2: TTestThing", "Thing1: TTestThing", "A component named Thing1 already exists"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    const std::string bin = TextToBinary(text);
    EXPECT_EQ(MessageOf<Exception>([&] { Read(bin); }), c.message) << c.to;
  }
}

// Reads `bin` into `form`; the reader's error event records each message in
// `errors` and answers `handle`.
void ReadAnsweringErrors(const std::string& bin, TTestForm* form, bool handle, std::vector<std::string>& errors) {
  TMemoryStream s;
  s.WriteBuffer(bin.data(), static_cast<Int64>(bin.size()));
  // Writing left the position at the end, where the reader would find nothing.
  s.SetPosition(0);
  TReader reader(s);
  reader.OnError = [&](TReader&, const std::string& m, bool& handled) {
    errors.push_back(m);
    handled = handle;
  };
  reader.ReadRootComponent(form);
}

TEST_F(ComponentModel, ReaderErrorEventCanSkipABadProperty) {
  std::string text = BinaryToCrLfText(BinaryOf(MakeFullTestForm().get()));
  text.replace(text.find("OnPing = PingHandler"), 20, "OnPing = NoSuchHandler");
  text.replace(text.find("Mode = tmStriped"), 16, "Mode = tmPlaid");
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  std::vector<std::string> errors;
  ReadAnsweringErrors(TextToBinary(text), form.get(), true, errors);
  ASSERT_EQ(errors.size(), 2u);
  auto* t1 = dynamic_cast<TTestThing*>(form->FindComponent("Thing1"));
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->GetMode(), tmNone) << "skipped";
  EXPECT_FALSE(t1->GetEnabled()) << "properties after the bad one were read";
  EXPECT_EQ(t1->GetBuddy(), form->FindComponent("Thing3"));
}

// An object that cannot be read goes to the error event too: handled, the
// object is skipped with its children, what reading it created is freed and
// references to it stay unset; declined, it fails the read after one question.
TEST_F(ComponentModel, ReaderErrorEventCanSkipABadObject) {
  const std::string good = BinaryToCrLfText(BinaryOf(MakeFullTestForm().get()));
  // from and to edit the good text, or leave it alone when empty. failing names the thing whose
  // reading is made to raise, and kept lists what the form must own afterwards when the error is
  // handled.
  struct Case {
    const char* what;
    std::string from, to, failing;
    std::string message;
    std::vector<std::string> kept;
  };
  // A skipped object takes its children with it: Thing2 is a child of Thing1, so the failure of
  // Thing1 leaves only Thing3, while losing Thing2 leaves its parent in place.
  const Case cases[] = {
      {"unknown class", "Thing3: TTestThing", "Thing3: TNoSuchThing", "", "Class TNoSuchThing not found",
       {"Thing1", "Thing2"}},
      {"unknown class of a child", "Thing2: TTestThing", "Thing2: TNoSuchThing", "",
       "Class TNoSuchThing not found", {"Thing1", "Thing3"}},
      {"name in use", "Thing3: TTestThing", "Thing2: TTestThing", "", "A component named Thing2 already exists",
       {"Thing1", "Thing2"}},
      {"failure after the children were read", "", "", "Thing1", "Reading Thing1 failed", {"Thing3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    const std::string bin = TextToBinary(text);
    TTestThing::failReadState = c.failing;
    for (const bool handle : {true, false}) {
      TComponentPtr<TTestForm> form(new TTestForm(nullptr));
      std::vector<std::string> errors;
      const std::string raised =
          MessageOf<Exception>([&] { ReadAnsweringErrors(bin, form.get(), handle, errors); });
      EXPECT_EQ(errors, std::vector<std::string>{c.message});
      if (!handle) {
        EXPECT_EQ(raised, c.message);
        // A declined error undoes the whole read: components made before the bad object are gone
        // too, not just the one that failed.
        EXPECT_EQ(form->ComponentCount(), 0);
        continue;
      }
      EXPECT_EQ(raised, "<nothing raised>");
      std::vector<std::string> kept;
      std::vector<TComponent*> alive;
      // All are collected before any is checked, since a buddy may stand later in the list than
      // the component that refers to it, as Thing3 does for Thing1.
      for (Integer i = 0; i < form->ComponentCount(); ++i) alive.push_back(form->Components(i));
      for (TComponent* component : alive) {
        auto* t = dynamic_cast<TTestThing*>(component);
        ASSERT_TRUE(t);
        kept.push_back(t->GetName());
        EXPECT_EQ(t->loadedCalls, 1) << t->GetName();
        EXPECT_FALSE(t->ComponentState().Contains(csLoading));
        // References to the skipped object are unset, the others resolved.
        TComponent* buddy = t->GetBuddy();
        // Only addresses are compared, so a buddy that had been freed is caught as missing from
        // the list without being touched.
        EXPECT_TRUE(!buddy || std::find(alive.begin(), alive.end(), buddy) != alive.end()) << t->GetName();
      }
      EXPECT_EQ(kept, c.kept);
      // The published field must follow the tree: where Thing1 was skipped, both sides are null.
      EXPECT_EQ(form->Thing1, form->FindComponent("Thing1"));
    }
  }
  // The switch is static and would make reads fail in later tests.
  TTestThing::failReadState.clear();
}

// An inline component owns what it holds; references into it are written
// as "Frame1.Inner" and must find their component again.
TEST_F(ComponentModel, InlineComponentsKeepTheirOwnComponentsAndReferences) {
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  form->SetName("Form1");
  auto* frame = new TTestThing(form.get());
  frame->SetName("Frame1");
  frame->SetInlineState(true);
  auto* inner = new TTestThing(frame);
  inner->SetName("Inner");
  inner->SetParentComponent(frame);
  auto* outer = new TTestThing(form.get());
  outer->SetName("Outer");
  // One reference leads into the frame and the other out of it, so names must resolve across its
  // border both ways.
  outer->SetBuddy(inner);
  inner->SetBuddy(outer);
  const std::string b1 = BinaryOf(form.get());
  const std::string text = BinaryToCrLfText(b1);
  EXPECT_NE(text.find("  inline Frame1: TTestThing\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Buddy = Frame1.Inner"), std::string::npos) << text;

  auto back = Read(TextToBinary(text));
  TComponent* frame2 = back->FindComponent("Frame1");
  ASSERT_TRUE(frame2);
  EXPECT_TRUE(frame2->ComponentState().Contains(csInline));
  auto* inner2 = dynamic_cast<TTestThing*>(frame2->FindComponent("Inner"));
  auto* outer2 = dynamic_cast<TTestThing*>(back->FindComponent("Outer"));
  ASSERT_TRUE(inner2 && outer2);
  EXPECT_EQ(back->FindComponent("Inner"), nullptr);
  EXPECT_EQ(outer2->GetBuddy(), inner2);
  EXPECT_EQ(inner2->GetBuddy(), outer2);
  EXPECT_EQ(BinaryOf(back.get()), b1);
}

// Layout templates write components of a root one by one ("TPF0", object,
// and a closing list end) and read them back into another root, which may
// have another name.
TEST_F(ComponentModel, ComponentsOfARootReadIntoAnotherRoot) {
  auto source = MakeFullTestForm();
  TMemoryStream s;
  {
    TWriter writer(s);
    writer.Root = source.get();
    for (const char* name : {"Thing1", "Thing3"}) {
      // The signature is repeated before each component, while a single list end closes them all
      // and tells the reader where to stop.
      writer.WriteSignature();
      writer.WriteComponent(source->FindComponent(name));
    }
    writer.WriteListEnd();
  }
  s.SetPosition(0);
  TComponentPtr<TTestForm> target(new TTestForm(nullptr));
  target->SetName("Other");
  std::vector<std::string> read;
  TReader reader(s);
  reader.ReadComponents(target.get(), nullptr, [&](TComponent* c) { read.push_back(c->GetName()); });
  // The callback hears of the two components that were written one by one. Thing2 came along as a
  // child of Thing1 and is found below, but it is not reported.
  EXPECT_EQ(read, (std::vector<std::string>{"Thing1", "Thing3"}));
  auto* t1 = dynamic_cast<TTestThing*>(target->FindComponent("Thing1"));
  auto* t2 = dynamic_cast<TTestThing*>(target->FindComponent("Thing2"));
  auto* t3 = dynamic_cast<TTestThing*>(target->FindComponent("Thing3"));
  ASSERT_TRUE(t1 && t2 && t3);
  // Thing3 had not been read when Thing1 and Thing2 named it, and it comes behind a signature of
  // its own, so references must stay open from one piece of the stream to the next.
  EXPECT_EQ(t1->GetBuddy(), t3);
  EXPECT_EQ(t2->GetBuddy(), t3);
  EXPECT_EQ(t3->GetBuddy(), t1);
  EXPECT_EQ(t2->parent, t1);
  t1->Ping();
  EXPECT_EQ(target->pinged.size(), 1u) << "handler bound to the new root's method";
}

TEST_F(ComponentModel, DamagedStreamsRaiseAndFreeWhatWasCreated) {
  const std::string good = BinaryOf(MakeFullTestForm().get());
  // Every proper prefix of a valid stream is damaged.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::string cut = good.substr(0, n);
    EXPECT_NE(MessageOf<EReadError>([&] { Read(cut); }), "<nothing raised>") << n;
  }
  // Corrupt single bytes: either a clean read or an EReadError, never more.
  for (size_t i = 4; i < good.size(); ++i) {
    for (unsigned char v : {0x00, 0x05, 0x14, 0x7F, 0xFF}) {
      std::string bad = good;
      bad[i] = static_cast<char>(v);
      try {
        Read(bad);
      } catch (const EReadError&) {
      } catch (const EComponentError&) {
        // a corrupted name can clash with another component's name
      }
    }
  }
}

TEST_F(ComponentModel, OwnerFreesOwnedLastToFirstAfterTellingPartners) {
  std::vector<std::string> freed;
  // Logs its name from its own destructor, while the TComponent part that holds the name is still
  // alive. The log belongs to the test and outlives the probes.
  struct Probe : TComponent {
    std::vector<std::string>* log;
    Probe(TComponent* o, std::vector<std::string>* l, const char* n) : TComponent(o), log(l) { SetName(n); }
    ~Probe() override { log->push_back(GetName()); }
  };
  auto* owner = new TComponent(nullptr);
  new Probe(owner, &freed, "A");
  new Probe(owner, &freed, "B");
  auto* c = new Probe(owner, &freed, "C");
  // An outside component that watches C hears of its going.
  struct Watcher : TComponent {
    TComponent* seen = nullptr;
    Watcher() : TComponent(nullptr) {}
    void Notification(TComponent* comp, TOperation op) override {
      TComponent::Notification(comp, op);
      if (op == opRemove) seen = comp;
    }
  } watcher;
  // watcher has no owner, so owner->Free() does not free it; this link alone makes C report its
  // going to it. Afterwards the address of C is only compared, as C no longer exists.
  c->FreeNotification(&watcher);
  owner->Free();
  EXPECT_EQ(freed, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(watcher.seen, c);
}

// A band or a source component is the partner of every draw command made
// from it: its list grows with the page cache.
TEST_F(ComponentModel, ManyPartnersHearLastFirstAndLinksCostTheSameAtAnyCount) {
  struct Partner : TComponent {
    std::vector<const Partner*>* told;
    explicit Partner(std::vector<const Partner*>* t) : TComponent(nullptr), told(t) {}
    void Notification(TComponent* comp, TOperation op) override {
      TComponent::Notification(comp, op);
      if (op == opRemove) told->push_back(this);
    }
  };
  // Every third partner unlinks before the source goes; the others hear of
  // it, the last linked first.
  for (int count : {5, 60}) {
    std::vector<const Partner*> told, expected;
    std::vector<TComponentPtr<Partner>> partners;
    auto* source = new TComponent(nullptr);
    for (int i = 0; i < count; ++i) {
      partners.emplace_back(new Partner(&told));
      source->FreeNotification(partners.back().get());
      partners.back()->FreeNotification(source);  // already linked: once only
    }
    for (int i = count - 1; i >= 0; --i) {
      // Leaves out the partners that the next loop unlinks: 1, 4, 7 and so on. With 5 partners, 1
      // and 4 are out and the rest must hear in the order 3, 2, 0.
      if (i % 3 == 1) continue;
      expected.push_back(partners[static_cast<size_t>(i)].get());
    }
    for (int i = 1; i < count; i += 3) partners[static_cast<size_t>(i)]->RemoveFreeNotification(source);
    source->Free();
    EXPECT_EQ(told, expected) << count;
    told.clear();
    partners.clear();  // none of them may still hold the freed source
    EXPECT_TRUE(told.empty()) << count;
  }
  // Entries of the partner lists looked at per partner linked to a source
  // and freed again, in the order linked.
  auto perPartner = [](int aCount) {
    std::vector<const Partner*> told;
    TComponentPtr<TComponent> source(new TComponent(nullptr));
    // The counter runs on across all lists of this type, so the cost is its difference from the
    // value before.
    const uint64_t before = TPointerList<TComponent>::Visits();
    std::vector<TComponentPtr<Partner>> partners;
    for (int i = 0; i < aCount; ++i) {
      partners.emplace_back(new Partner(&told));
      partners.back()->FreeNotification(source.get());
    }
    partners.clear();
    return static_cast<double>(TPointerList<TComponent>::Visits() - before) / aCount;
  };
  const double small = perPartner(100), large = perPartner(1000);
  // At a constant cost per partner the two figures are nearly the same. If unlinking searched the
  // list, each of a thousand partners would cost about ten times as much as each of a hundred, far
  // above the 1.2 allowed.
  EXPECT_LT(large, 1.2 * small) << large << " entries a partner against " << small;
}

TEST_F(ComponentModel, SiblingsHearOfEachOtherWhenTheirOwnerFreesThem) {
  // A component whose destructor looks at its partner, as an up-down looks at
  // the edit it is associated with.
  struct Partnered : TComponent {
    // A plain pointer that Notification has to clear when the partner goes. The destructor reads
    // the partner's name, so a link left standing would lead it to a freed object.
    Partnered* partner = nullptr;
    std::vector<std::string>* log;
    Partnered(TComponent* o, std::vector<std::string>* l, const char* n) : TComponent(o), log(l) { SetName(n); }
    ~Partnered() override {
      if (partner) log->push_back("still linked to " + partner->GetName());
    }
    void Notification(TComponent* c, TOperation op) override {
      TComponent::Notification(c, op);
      if (op == opRemove && c == partner) partner = nullptr;
    }
  };
  std::vector<std::string> log;
  auto* owner = new TComponent(nullptr);
  auto* a = new Partnered(owner, &log, "A");
  auto* b = new Partnered(owner, &log, "B");
  a->partner = b;
  // This link makes B tell A of its going. A is still alive then, since the owner frees last to
  // first, and it drops its pointer before its own destructor looks at it.
  b->FreeNotification(a);
  owner->Free();  // frees B first, then A
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(ComponentModel, ALoadedThatRaisesFailsTheReadAndFreesWhatItCreated) {
  const std::string good = BinaryOf(MakeFullTestForm().get());
  TTestThing::failLoaded = true;
  // Loaded is called once the components have been read, so this failure comes late. Its message
  // must pass through unchanged, and the form with all its components must still be freed.
  EXPECT_EQ(MessageOf<Exception>([&] { Read(good); }), "Loaded failed");
  TTestThing::failLoaded = false;
}

TEST_F(ComponentModel, NamesAreCheckedAmongSiblings) {
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  auto* a = new TComponent(owner.get());
  a->SetName("Edit1");
  auto* b = new TComponent(owner.get());
  struct Case { const char* name; const char* message; };
  // Tried on b in this order, beside a sibling named Edit1. The clash is found whatever the case,
  // and the message gives the name as it was asked for, edit1. The empty name is allowed and takes
  // b's name away.
  const Case cases[] = {
      {"edit1", "A component named edit1 already exists"},
      {"1Edit", "'1Edit' is not a valid component name"},
      {"Ed it", "'Ed it' is not a valid component name"},
      {"Edit2", "<nothing raised>"},
      {"", "<nothing raised>"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf<EComponentError>([&] { b->SetName(c.name); }), c.message);
  // A name too long for a stream's short string is refused; 255 letters pass.
  const std::string longest(255, 'N'), tooLong(256, 'N');
  EXPECT_EQ(MessageOf<EComponentError>([&] { b->SetName(longest); }), "<nothing raised>");
  EXPECT_EQ(MessageOf<EComponentError>([&] { b->SetName(tooLong); }), "'" + tooLong + "' is not a valid component name");
  // Moving a component into an owner that has its name is refused and
  // leaves it where it was.
  TComponentPtr<TComponent> other(new TComponent(nullptr));
  auto* stray = new TComponent(other.get());
  stray->SetName("Edit1");
  EXPECT_EQ(MessageOf<EComponentError>([&] { owner->InsertComponent(stray); }),
            "A component named Edit1 already exists");
  EXPECT_EQ(stray->Owner(), other.get());
  a->SetName("EDIT1");  // renaming itself in another case is allowed
  EXPECT_EQ(owner->FindComponent("edit1"), a);
  EXPECT_EQ(MessageOf<EListError>([&] { owner->Components(5); }), "List index out of bounds (5)");
}

TEST_F(ComponentModel, ClassRegistryAndPropertiesByName) {
  // GetClass finds a class whatever the case of its name and answers null when there is none,
  // where FindClass raises.
  EXPECT_EQ(GetClass("ttestthing"), TTestThing::StaticClass());
  EXPECT_EQ(MessageOf<EClassNotFound>([] { FindClass("TMissing"); }), "Class TMissing not found");
  EXPECT_TRUE(TTestThing::StaticClass()->InheritsFrom(TComponent::StaticClass()));
  UnRegisterClass(TTestItem::StaticClass());
  EXPECT_EQ(GetClass("TTestItem"), nullptr);
  RegisterClass(TTestItem::StaticClass());

  TComponentPtr<TTestThing> t(static_cast<TTestThing*>(FindClass("TTestThing")->Create(nullptr)));
  // Property and element names are matched whatever their case, but the element reads back in the
  // spelling it was declared with.
  SetEnumProp(t.get(), "mode", "TMSOLID");
  EXPECT_EQ(t->GetMode(), tmSolid);
  EXPECT_EQ(GetEnumProp(t.get(), "Mode"), "tmSolid");
  SetSetProp(t.get(), "Modes", "[tmNone, tmStriped]");
  EXPECT_EQ(GetSetProp(t.get(), "Modes", true), "[tmNone,tmStriped]");
  SetOrdProp(t.get(), "Count", 7);
  EXPECT_EQ(GetOrdProp(t.get(), "Count"), 7);
  SetFloatProp(t.get(), "Scale", 2.5L);
  EXPECT_EQ(GetFloatProp(t.get(), "Scale"), 2.5L);
  SetStrProp(t.get(), "Caption", "x");
  EXPECT_EQ(GetPropValue(t.get(), "Caption").AsString(), "x");
  SetPropValue(t.get(), "Enabled", Variant(false));
  EXPECT_FALSE(t->GetEnabled());
  EXPECT_EQ(GetObjectProp(t.get(), "Font"), t->GetFont());
  EXPECT_EQ(MessageOf<EPropertyError>([&] { GetOrdProp(t.get(), "Nope"); }), "Property Nope does not exist");
  // Values outside the property's type are refused, not stored.
  EXPECT_EQ(MessageOf<EPropertyConvertError>([&] { SetOrdProp(t.get(), "Small", 300); }),
            "Invalid property value 300 for Small");
  EXPECT_EQ(MessageOf<EPropertyConvertError>([&] { SetPropValue(t.get(), "Mode", Variant(1000)); }),
            "Invalid property value 1000 for Mode");
  // The refused 1000 must leave the value set earlier in place.
  EXPECT_EQ(t->GetMode(), tmSolid);
  EXPECT_EQ(MessageOf<EPropertyError>([&] { GetStrProp(t.get(), "Count"); }), "Invalid property type: Integer");
  EXPECT_EQ(MessageOf<EPropertyConvertError>([&] { SetSetProp(t.get(), "Modes", "[tmNope]"); }),
            "Invalid property element: tmNope");
  TComponentPtr<TTestForm> form(new TTestForm(nullptr));
  SetMethodProp(t.get(), "OnPing", MethodByName(form.get(), "OtherHandler"));
  EXPECT_EQ(MethodName(GetMethodProp(t.get(), "OnPing")), "OtherHandler");
  t->Ping();
  EXPECT_EQ(form->other.size(), 1u);

  // Assign: a font copies a font; anything else is refused with both names.
  TTestFont f;
  f.SetSize(12);
  t->SetFont(&f);
  EXPECT_EQ(t->GetFont()->GetSize(), 12);
  EXPECT_EQ(MessageOf<EConvertError>([&] { t->GetFont()->Assign(t->GetItems()); }),
            "Cannot assign a TOwnedCollection to a TTestFont");
  EXPECT_EQ(MessageOf<EConvertError>([&] { t->GetFont()->Assign(nullptr); }), "Cannot assign a nil to a TTestFont");
}

TEST_F(ComponentModel, CollectionsKeepOrderAndIds) {
  TComponentPtr<TTestThing> t(new TTestThing(nullptr));
  t->SetName("T");
  TCollection* items = t->GetItems();
  auto* a = static_cast<TTestItem*>(items->Add());
  auto* b = static_cast<TTestItem*>(items->Add());
  // Inserting at 0 moves the others up: c is at 0, a at 1 and b at 2, which is the index in the
  // name path T.Items[2].
  auto* c = static_cast<TTestItem*>(items->Insert(0));
  EXPECT_EQ(c->GetIndex(), 0);
  EXPECT_EQ(a->GetIndex(), 1);
  EXPECT_EQ(items->FindItemID(b->GetID()), b);
  EXPECT_EQ(b->GetNamePath(), "T.Items[2]");
  items->Delete(0);
  // c is gone, and a and b have moved down to 0 and 1, so 2 is now the first index out of range.
  EXPECT_EQ(items->Count(), 2);
  EXPECT_EQ(items->GetItem(0), a);
  EXPECT_EQ(MessageOf<EListError>([&] { items->GetItem(2); }), "List index out of bounds (2)");
}

}  // namespace

