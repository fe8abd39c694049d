// Communicator: notify links, listener lists and event delivery (also while
// receivers change the lists), user names, unique component names, state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "platform/io/Streams.h"
#include "report/model/ppComm.h"
#include "tests/TestSupport.h"

namespace {

// A function-local static that the constructor and destructor of TCommListener keep up to date.
// Looking up an address here never dereferences it, so a test can ask about a pointer whose object
// may already be freed.
std::set<TComponent*>& Alive() {
  static std::set<TComponent*> alive;
  return alive;
}

// A listener that logs what it receives and may act on delivery.
class TCommListener : public TppCommunicator {
  FOLIAN_CLASS(TCommListener, TppCommunicator)

 public:
  explicit TCommListener(TComponent* aOwner) : TppCommunicator(aOwner) {
    // An event outside a listener's set is not delivered, so the id the delivery tests send is
    // added here to whatever set the base class starts with.
    SetEventSet(GetEventSet() + TppEventSet{evReportStart});
    Alive().insert(this);
  }
  ~TCommListener() override { Alive().erase(this); }

  std::string GetEventSortKey() const override { return sortKey; }
  // The name is logged before the base call and before the action, so a delivery is on record even
  // when the action then frees this object.
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) override {
    if (log) log->push_back(GetName());
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    if (onEvent) {
      // Freeing the object destroys its onEvent member too; running a local copy keeps the
      // callable and its captures alive until the call returns. After that call no member may be
      // touched.
      auto action = onEvent;  // the action may free this object
      action(this);
    }
  }
  // Keeps the flags as they were passed to the call, not the resulting state, so a test can tell
  // whether a change was reported and with what argument.
  void StateChanged(TppStateFlags aFlags) override { changed.push_back(aFlags); }

  std::vector<std::string>* log = nullptr;
  std::function<void(TCommListener*)> onEvent;
  std::string sortKey;
  std::vector<TppStateFlags> changed;
};

// Stand-ins for printable classes: they publish UserName, as printables do.
class TppLabel : public TppCommunicator {
  FOLIAN_CLASS(TppLabel, TppCommunicator)

 public:
  explicit TppLabel(TComponent* aOwner) : TppCommunicator(aOwner) {}
};
// Inherits the published UserName from its base, and serves as the descendant class in the
// unique-name test.
class TppDBLabel : public TppLabel {
  FOLIAN_CLASS(TppDBLabel, TppLabel)

 public:
  explicit TppDBLabel(TComponent* aOwner) : TppLabel(aOwner) {}
};
// Sits on a branch of its own beside TppLabel, so tests can check that a name held by an unrelated
// class still counts as taken.
class TppShape : public TppCommunicator {
  FOLIAN_CLASS(TppShape, TppCommunicator)

 public:
  explicit TppShape(TComponent* aOwner) : TppCommunicator(aOwner) {}
};

// A stream root that writes the components it owns.
class TCommRoot : public TComponent {
  FOLIAN_CLASS(TCommRoot, TComponent)

 public:
  explicit TCommRoot(TComponent* aOwner) : TComponent(aOwner) {}
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    for (Integer i = 0; i < ComponentCount(); ++i) proc(Components(i));
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TCommListener, TppCommunicator, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppLabel, TppCommunicator, [](TClassBuilder<TppLabel>& b) {
  // Publishing the property matters for behaviour, not just for streaming: after loading, an
  // object whose class publishes UserName gets a default one, while a plain TppCommunicator keeps
  // it empty.
  b.Property("UserName", &TppLabel::GetUserName, &TppLabel::SetUserName);
})
FOLIAN_IMPLEMENT_CLASS(TppDBLabel, TppLabel, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppShape, TppCommunicator, [](TClassBuilder<TppShape>& b) {
  b.Property("UserName", &TppShape::GetUserName, &TppShape::SetUserName);
})
FOLIAN_IMPLEMENT_CLASS(TCommRoot, TComponent, nullptr)

namespace {

// The separator is put before an item once the result is no longer empty, so {"A", "B"} gives "A
// B" and an empty list gives "".
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// The listener has no owner, so the caller must free it. With a null log it still joins lists and
// receives events but leaves no trace.
TCommListener* NewListener(const std::string& name, std::vector<std::string>* log) {
  auto* l = new TCommListener(nullptr);
  l->SetName(name);
  l->log = log;
  return l;
}

// Knows only TCommListener objects, since no other class enters the set; for any other component
// it does nothing. It lets the cleanup walk pointers whose objects a test action may have freed.
void FreeIfAlive(TComponent* c) {
  if (Alive().count(c)) c->Free();
}

// ---- notify links --------------------------------------------------------------------

TEST(Communicator, NotifyLinksAreTwoWayAndHeldOnce) {
  struct Case {
    const char* name;
    std::vector<std::pair<char, char>> adds;  // a -> b: a.AddNotify(b)
    // The side that calls RemoveNotify; the other side becomes its argument. Whichever side calls,
    // both ends must drop the link.
    char removeFrom;
  };
  const Case cases[] = {
      {"added twice", {{'a', 'b'}, {'a', 'b'}}, 'a'},
      {"added from both sides", {{'a', 'b'}, {'b', 'a'}}, 'a'},
      {"removed from the other side", {{'a', 'b'}}, 'b'},
  };
  for (const Case& c : cases) {
    TComponentPtr<TppCommunicator> a(new TppCommunicator(nullptr)), b(new TppCommunicator(nullptr));
    std::map<char, TppCommunicator*> by{{'a', a.get()}, {'b', b.get()}};
    for (auto [from, to] : c.adds) by[from]->AddNotify(by[to]);
    // Counts are asserted before the entries are read, because an index beyond a non-empty list
    // raises an error, as the end of this test shows.
    ASSERT_EQ(a->GetNotifyLinkCount(), 1) << c.name;
    ASSERT_EQ(b->GetNotifyLinkCount(), 1) << c.name;
    EXPECT_EQ(a->GetNotifyLink(0), b.get()) << c.name;
    EXPECT_EQ(b->GetNotifyLink(0), a.get()) << c.name;
    by[c.removeFrom]->RemoveNotify(by[c.removeFrom == 'a' ? 'b' : 'a']);
    EXPECT_EQ(a->GetNotifyLinkCount(), 0) << c.name;
    EXPECT_EQ(b->GetNotifyLinkCount(), 0) << c.name;
    EXPECT_EQ(a->GetNotifyLink(0), nullptr) << c.name << ": no list, no entry";
  }
  // With one link held, index 0 is valid and index 1 raises; once the last link is gone, as in the
  // loop above, index 0 answers null instead of raising.
  TComponentPtr<TppCommunicator> a(new TppCommunicator(nullptr)), b(new TppCommunicator(nullptr));
  a->AddNotify(b.get());
  EXPECT_EQ(MessageOf<EListError>([&] { a->GetNotifyLink(1); }), "List index out of bounds (1)");
  // A null partner is ignored both when adding and when removing, so the one real link is still
  // there afterwards.
  a->AddNotify(nullptr);
  a->RemoveNotify(nullptr);
  EXPECT_EQ(a->GetNotifyLinkCount(), 1);
}

TEST(Communicator, FreedObjectLeavesEveryPartnerAfterTellingThemLastFirst) {
  // x is linked to p, listens to s and sends to l.
  struct Case {
    const char* name;
    // Separates the two relations: the notify link goes, the listener entry stays. x must still
    // leave the listener list of s when it ends, although s is no longer told.
    bool unlinkByHand;  // s drops its link to x but keeps x as a listener
    bool partnersThrow;  // every partner raises on hearing of x's end
  };
  for (const Case& c : {Case{"plain", false, false}, Case{"listener unlinked by hand", true, false},
                        Case{"partners raise", false, true}}) {
    std::vector<std::string> told;
    auto* p = new TppCommunicator(nullptr);
    auto* s = new TppCommunicator(nullptr);
    auto* l = new TCommListener(nullptr);
    auto* x = new TCommListener(nullptr);
    p->SetName("p");
    s->SetName("s");
    l->SetName("l");
    x->SetName("x");
    // The cast gives the braced list a single element type; without it the type could not be
    // deduced from p, s and l.
    for (TppCommunicator* partner : {p, s, static_cast<TppCommunicator*>(l)})
      partner->SetOnNotify([&told, &c](TObject* self, TppCommunicator* who, TppNotifyOperation op) {
        // self is the partner being told and who is x, so an entry reads "l<x:0". The name of x is
        // read while x is being destroyed, so it must still be available then. The entry is stored
        // before the throw, which keeps the raising case comparable with the plain one.
        told.push_back(static_cast<TComponent*>(self)->GetName() + "<" + who->GetName() + ":" +
                       std::to_string(op));
        if (c.partnersThrow) throw EFolianError("partner failed");
      });
    x->AddNotify(p);
    // AddEventNotify also makes a notify link: s and l are told of the end of x although AddNotify
    // is called for p alone. The links therefore arise in the order p, s, l and are told in the
    // order l, s, p.
    s->AddEventNotify(x);
    x->AddEventNotify(l);
    if (c.unlinkByHand) s->RemoveNotify(x);
    ASSERT_EQ(s->GetEventListenerCount(), 1) << c.name;

    x->Free();  // a partner's exception must not leave the destructor
    EXPECT_EQ(Join(told), c.unlinkByHand ? "l<x:0 p<x:0" : "l<x:0 s<x:0 p<x:0") << c.name;
    for (TppCommunicator* partner : {p, s, static_cast<TppCommunicator*>(l)}) {
      EXPECT_EQ(partner->GetNotifyLinkCount(), 0) << c.name << " " << partner->GetName();
      EXPECT_EQ(partner->GetEventListenerCount(), 0) << c.name << " " << partner->GetName();
    }
    // A stale entry for x would be used here, after its memory has gone.
    s->SendEventNotify(s, evReportStart, nullptr);  // must not reach the freed x
    p->Free();
    s->Free();
    l->Free();
  }
}

// ---- event delivery ------------------------------------------------------------------------

TEST(Communicator, DeliveryGoesOnceToEachListenerWhatEverTheyDoMeanwhile) {
  // B acts, so "later" means C, which has not been served yet, and "earlier" means A, which has
  // already received the event.
  enum Action { kNone, kFreeSelf, kRemoveSelf, kFreeLater, kRemoveLater, kRemoveEarlier, kFreeEarlierAndSelf,
                kAddNew, kFreeSender, kResend };
  struct Case {
    const char* name;
    Action action;  // done by B on its first delivery
    const char* first;
    const char* second;  // a second send afterwards
  };
  // A removed listener that was still waiting misses the running send, as C does in "A B D". One
  // that was already served shows its absence only in the second send, and a newcomer waits for
  // the second send as well. In the resend case B starts a full inner round, and then the outer
  // round goes on with C and D, giving "A B", "A B C D", "C D".
  const Case cases[] = {
      {"nothing", kNone, "A B C D", "A B C D"},
      {"listener frees itself", kFreeSelf, "A B C D", "A C D"},
      {"listener removes itself", kRemoveSelf, "A B C D", "A C D"},
      {"listener frees a later one", kFreeLater, "A B D", "A B D"},
      {"listener removes a later one", kRemoveLater, "A B D", "A B D"},
      {"listener removes an earlier one", kRemoveEarlier, "A B C D", "B C D"},
      {"listener frees an earlier one and itself", kFreeEarlierAndSelf, "A B C D", "C D"},
      {"listener adds a new one", kAddNew, "A B C D", "A B C D E"},
      {"listener frees the sender", kFreeSender, "A B", ""},
      {"listener sends again", kResend, "A B A B C D C D", "A B C D"},
  };
  // Silent listeners around the four make the sender's lists long as well.
  for (const int silent : {0, 24}) {
    for (const Case& c : cases) {
      std::vector<std::string> log;
      auto* sender = NewListener("S", nullptr);
      std::map<char, TCommListener*> l;
      std::vector<TCommListener*> others;
      // Called once before A and once after B with half the number each time. For 24 the list is
      // twelve silent listeners, A, B, twelve more, C, D, so the changes made by B happen in the
      // middle of a long list.
      auto addSilent = [&](int aCount) {
        for (int i = 0; i < aCount; ++i) {
          others.push_back(NewListener("Q" + std::to_string(others.size()), nullptr));
          sender->AddEventNotify(others.back());
        }
      };
      addSilent(silent / 2);
      for (char n : {'A', 'B', 'C', 'D'}) {
        l[n] = NewListener(std::string(1, n), &log);
        sender->AddEventNotify(l[n]);
        addSilent(n == 'B' ? silent / 2 : 0);
      }
      TCommListener* added = nullptr;
      bool done = false;
      l['B']->onEvent = [&](TCommListener* self) {
        // Only the first delivery acts. The flag is set before the switch because a resend reaches
        // B again from inside it; otherwise the sends would nest without end.
        if (done) return;
        done = true;
        switch (c.action) {
          case kNone: break;
          case kFreeSelf: self->Free(); break;
          case kRemoveSelf: sender->RemoveEventNotify(self); break;
          case kFreeLater: l['C']->Free(); break;
          case kRemoveLater: sender->RemoveEventNotify(l['C']); break;
          case kRemoveEarlier: sender->RemoveEventNotify(l['A']); break;
          case kFreeEarlierAndSelf: l['A']->Free(); self->Free(); break;
          case kAddNew:
            added = NewListener("E", &log);
            sender->AddEventNotify(added);
            break;
          // The sender is freed while its own SendEventNotify is still on the call stack. Delivery
          // must stop there without touching its lists, hence "A B" without C and D.
          case kFreeSender: sender->Free(); break;
          case kResend: sender->SendEventNotify(sender, evReportStart, nullptr); break;
        }
      };
      sender->SendEventNotify(sender, evReportStart, nullptr);
      EXPECT_EQ(Join(log), c.first) << c.name << ", " << silent << " silent";
      log.clear();
      // A freed sender cannot send again, so the log stays empty, which is what that case expects.
      if (Alive().count(sender)) sender->SendEventNotify(sender, evReportStart, nullptr);
      EXPECT_EQ(Join(log), c.second) << c.name << ", " << silent << " silent";
      for (auto& [n, listener] : l) FreeIfAlive(listener);
      for (TCommListener* other : others) FreeIfAlive(other);
      if (added) FreeIfAlive(added);
      FreeIfAlive(sender);
      // Shows that the cleanup reached every listener of the case. It also needs earlier tests to
      // have left none behind, since the set is shared by the whole program.
      EXPECT_TRUE(Alive().empty()) << c.name;
    }
  }
}

// A sender with many listeners (a report's engine) looks each up once per
// send, and a listener joins and leaves without walking the others.
TEST(Communicator, ListEntriesLookedAtPerListenerDoNotGrowWithTheListeners) {
  using TLists = TPointerList<TppCommunicator>;
  // Averages per listener for each of the three phases, taken from the visit counter of the
  // pointer lists.
  struct Visits {
    double join, send, leave;
  };
  auto perListener = [](int aCount) {
    std::vector<std::string> log;
    TComponentPtr<TCommListener> sender(NewListener("S", nullptr));
    std::vector<TCommListener*> listeners;
    // The counter is a running total for the list type, not for one object, so only differences
    // between two readings mean anything.
    uint64_t mark = TLists::Visits();
    // Returns the visits since the previous call and moves the mark forward. It must therefore be
    // called right after each phase, or one phase is charged to the next.
    auto take = [&mark, aCount] {
      const uint64_t now = TLists::Visits();
      const double per = static_cast<double>(now - mark) / aCount;
      mark = now;
      return per;
    };
    for (int i = 0; i < aCount; ++i) {
      listeners.push_back(NewListener("L" + std::to_string(i), &log));
      sender->AddEventNotify(listeners.back());
    }
    Visits visits{};
    visits.join = take();
    sender->SendEventNotify(sender.get(), evReportStart, nullptr);
    visits.send = take();
    EXPECT_EQ(log.size(), static_cast<size_t>(aCount));
    // The listeners are freed in joining order, so each one has to find and remove its own entry
    // in the sender's list.
    for (TCommListener* listener : listeners) listener->Free();
    visits.leave = take();
    EXPECT_EQ(sender->GetEventListenerCount(), 0);
    return visits;
  };
  // If each step walked the whole list, the average would grow about tenfold from 50 to 500
  // listeners. The factor 1.2 allows for small fixed costs but not for such growth.
  const Visits small = perListener(50), large = perListener(500);
  EXPECT_LT(large.join, 1.2 * small.join) << large.join << " against " << small.join;
  EXPECT_LT(large.send, 1.2 * small.send) << large.send << " against " << small.send;
  EXPECT_LT(large.leave, 1.2 * small.leave) << large.leave << " against " << small.leave;
}

TEST(Communicator, OnlyIdsInTheListenersSetAreDeliveredOrAnswered) {
  struct Case {
    Integer id;
    std::vector<Integer> set;
    bool delivered;
  };
  // Ids from 0 to 255 can be held in a set. 256 is not delivered even after Include(256), and
  // neither 256 nor -1 is mistaken for the ids 255 and 0 at the edges.
  const Case cases[] = {
      {13, {13}, true},   {14, {13}, false}, {0, {0, 255}, true}, {255, {0, 255}, true},
      {256, {256}, false}, {256, {255}, false}, {-1, {0}, false}, {1000, {}, false},
  };
  for (const Case& c : cases) {
    TComponentPtr<TppCommunicator> sender(new TppCommunicator(nullptr));
    TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
    TppEventSet set;
    for (Integer id : c.set) set.Include(id);
    listener->SetEventSet(set);
    std::vector<Integer> got;
    // The sender and the null parameter list must arrive unchanged. These checks run on delivery
    // alone; the size of got tells whether there was one.
    listener->SetOnEventNotify([&](TObject*, TppCommunicator* from, Integer id, TraParamList* params) {
      EXPECT_EQ(from, sender.get());
      EXPECT_EQ(params, nullptr);
      got.push_back(id);
    });
    sender->AddEventNotify(listener.get());
    sender->SendEventNotify(sender.get(), c.id, nullptr);
    EXPECT_EQ(got.size(), c.delivered ? 1u : 0u) << c.id;
    // HasEventListener must give the same answer as a real delivery.
    EXPECT_EQ(sender->HasEventListener(c.id), c.delivered) << c.id;
  }
}

TEST(Communicator, ListenersWithSortKeysAreDeliveredInKeyOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> joins;  // name, key
    const char* order;
  };
  // Keys are compared as text without regard to case, so numbers are padded with blanks to sort by
  // value. A keyed join sorts the whole list, with empty keys first: A "2", B "" and C "1" become
  // B, C, A. A keyless join just goes to the end.
  const Case cases[] = {
      {"no keys: joining order", {{"A", ""}, {"B", ""}, {"C", ""}}, "A B C"},
      {"keys sort the list", {{"A", "       3"}, {"B", "       1"}, {"C", "       2"}}, "B C A"},
      {"a keyed join sorts the keyless in first", {{"A", "       2"}, {"B", ""}, {"C", "       1"}}, "B C A"},
      {"a keyless join is appended", {{"A", "       2"}, {"B", "       1"}, {"C", ""}}, "B A C"},
      {"equal keys keep joining order", {{"A", "  x"}, {"B", "  X"}, {"C", "  a"}}, "C A B"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    TComponentPtr<TppCommunicator> sender(new TppCommunicator(nullptr));
    // Declared after the sender, so the listeners are destroyed first, while the sender they leave
    // still exists.
    std::vector<TComponentPtr<TCommListener>> listeners;
    for (auto [name, key] : c.joins) {
      listeners.emplace_back(NewListener(name, &log));
      // The key must be set before joining, because the list is ordered at the join.
      listeners.back()->sortKey = key;
      sender->AddEventNotify(listeners.back().get());
      sender->AddEventNotify(listeners.back().get());  // a second join changes nothing
    }
    sender->SendEventNotify(sender.get(), evReportStart, nullptr);
    EXPECT_EQ(Join(log), c.order) << c.name;
    EXPECT_EQ(sender->GetEventListenerCount(), 3) << c.name;
  }
}

// ---- user names ------------------------------------------------------------------------------

TEST(Communicator, SetUserNameMakesTakenNamesUnique) {
  struct Case {
    std::vector<const char*> taken;  // user names of the siblings
    const char* value;
    const char* result;
    bool notified;
  };
  // Numbers are tried from 1 and compared without case, so TOTAL2 blocks 2 and the result is
  // Total3. A taken name ending in 0 still gets a number appended. An empty value, a leading digit
  // or a blank is dropped silently, without a notice; setting the present name again does send
  // one.
  const Case cases[] = {
      {{}, "Total", "Total", true},
      {{"Total"}, "Total", "Total1", true},
      {{"Total", "Total1", "TOTAL2"}, "Total", "Total3", true},
      {{"Total1"}, "Total1", "Mine", false},  // ends in 1..9: left unchanged
      {{"Total0"}, "Total0", "Total01", true},
      {{}, "9x", "Mine", false},
      {{}, "", "Mine", false},
      {{}, "a b", "Mine", false},
      {{}, "Mine", "Mine", true},  // its own name is available to it
  };
  for (const Case& c : cases) {
    TComponentPtr<TCommRoot> root(new TCommRoot(nullptr));
    // A form's other components (controls) stand among the report's and
    // are passed over by the search.
    (new TComponent(root.get()))->SetName("Total");
    for (const char* name : c.taken) (new TppLabel(root.get()))->SetUserName(name);
    auto* label = new TppLabel(root.get());
    // Named before the partner is linked, so this first change is not counted as a notice.
    label->SetUserName("Mine");
    TComponentPtr<TppCommunicator> partner(new TppCommunicator(nullptr));
    label->AddNotify(partner.get());
    int notices = 0;
    partner->SetOnNotify([&](TObject*, TppCommunicator* who, TppNotifyOperation op) {
      if (who == label && op == noUserNameChange) ++notices;
    });
    label->SetUserName(c.value);
    EXPECT_EQ(label->GetUserName(), c.result) << c.value;
    EXPECT_EQ(notices, c.notified ? 1 : 0) << c.value;
    // The search must return the label itself, not a sibling and not the plain component whose
    // Name is "Total".
    EXPECT_EQ(ppFindComponentByUserName(c.result, root.get()), label) << c.value;
  }
}

// The result may contain zero bytes, so the string is built from pointer and size rather than up
// to a terminator.
std::string ToBinary(const std::string& text) {
  TStringStream in(text);
  TMemoryStream out;
  ObjectTextToBinary(in, out);
  return std::string(static_cast<const char*>(out.GetMemory()), static_cast<size_t>(out.GetSize()));
}

// Converts the text to the binary form and reads it into a new root. The reader creates the inner
// objects from their class names, so the classes must be registered first; the static makes that
// happen once.
TComponentPtr<TCommRoot> ReadRoot(const std::string& text) {
  static const bool registered = [] {
    RegisterClasses({TCommRoot::StaticClass(), TppLabel::StaticClass(), TppShape::StaticClass()});
    return true;
  }();
  (void)registered;
  const std::string binary = ToBinary(text);
  TMemoryStream s;
  s.WriteBuffer(binary.data(), static_cast<Int64>(binary.size()));
  // Writing leaves the stream at its end, and the reader starts from the current position.
  s.SetPosition(0);
  TComponentPtr<TCommRoot> root(new TCommRoot(nullptr));
  TReader reader(s);
  reader.ReadRootComponent(root.get());
  return root;
}

TEST(Communicator, LoadedObjectsGetTheirDefaultUserName) {
  struct Case {
    const char* objects;  // text form of the objects inside the root
    const char* name;
    const char* userName;
  };
  // The default is the component name without a leading "pp": ppLabel1 becomes Label1, while
  // Label7 is taken as it stands. A user name found in the stream wins over the default.
  const Case cases[] = {
      {"object ppLabel1: TppLabel\nend\n", "ppLabel1", "Label1"},
      {"object Label7: TppLabel\nend\n", "Label7", "Label7"},
      {"object ppShape4: TppShape\nend\n", "ppShape4", "Shape4"},
      {"object ppLabel1: TppLabel\n UserName = 'Total'\nend\n", "ppLabel1", "Total"},
      // The name-derived default is taken by another object: the next free one.
      {"object ppLabel3: TppLabel\n UserName = 'Label1'\nend\n"
       "object ppLabel2: TppLabel\n UserName = 'Label2'\nend\n"
       "object ppLabel1: TppLabel\nend\n",
       "ppLabel1", "Label3"},
  };
  for (const Case& c : cases) {
    auto root = ReadRoot(std::string("object Root: TCommRoot\n") + c.objects + "end\n");
    auto* object = dynamic_cast<TppCommunicator*>(root->FindComponent(c.name));
    ASSERT_TRUE(object) << c.name;
    EXPECT_EQ(object->GetUserName(), c.userName) << c.objects;
  }
  // A class that does not publish UserName keeps it empty.
  TComponentPtr<TppCommunicator> plain(new TppCommunicator(nullptr));
  // Goes through the loading steps by hand: state on, name set, then Loaded, which is where a
  // default would be given.
  plain->SetLoadingState(true);
  plain->SetName("ppComm1");
  plain->Loaded();
  EXPECT_EQ(plain->GetUserName(), "");
}

TEST(Communicator, RenameCarriesAUserNameThatFollowedTheName) {
  struct Case {
    const char* userName;  // before the rename from "ppLabel1"
    const char* newName;
    bool whileLoading;
    TppStateFlags state;
    const char* result;
    bool told;  // evNameChange sent
  };
  // A user name follows the rename if it equals the old name with or without "pp", and the new one
  // is written without it. "Total" stays, but the listener still hears of the new component name.
  // While loading, both the user name and the event are held back unless pstRenameWhileLoading is
  // set.
  const Case cases[] = {
      {"Label1", "ppLabel5", false, 0, "Label5", true},
      {"ppLabel1", "ppLabel5", false, 0, "Label5", true},
      {"Total", "ppLabel5", false, 0, "Total", true},
      {"Label1", "ppLabel5", true, 0, "Label1", false},
      {"Label1", "ppLabel5", true, pstRenameWhileLoading, "Label5", true},
  };
  for (const Case& c : cases) {
    TComponentPtr<TCommRoot> root(new TCommRoot(nullptr));
    auto* label = new TppLabel(root.get());
    label->SetName("ppLabel1");
    label->SetUserName(c.userName);
    label->AddState(c.state);
    TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
    listener->SetEventSet({evNameChange});
    int told = 0;
    listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList*) { ++told; });
    label->AddEventNotify(listener.get());
    // Switched on last, so the names set up above are not treated as part of loading. The
    // component name itself changes in either state.
    if (c.whileLoading) label->SetLoadingState(true);
    label->SetName(c.newName);
    EXPECT_EQ(label->GetName(), c.newName);
    EXPECT_EQ(label->GetUserName(), c.result) << c.userName << " loading " << c.whileLoading;
    EXPECT_EQ(told, c.told ? 1 : 0) << c.userName << " loading " << c.whileLoading;
  }
}

TEST(Communicator, GetUniqueNameTakesTheFirstFreeNumber) {
  struct Case {
    std::vector<std::pair<const char*, char>> siblings;  // name, class: L label, D DB label, S shape
    const char* result;
  };
  // Names are compared without case, and a gap is used first: 1, 2 and 4 taken gives 3. Suffixes
  // such as 0, X or 1x do not occupy number 1, and neither does a number too long for a 32-bit
  // integer.
  const Case cases[] = {
      {{}, "ppLabel1"},
      {{{"ppLabel1", 'L'}, {"ppLabel2", 'L'}, {"ppLabel4", 'L'}}, "ppLabel3"},
      {{{"ppLabel1", 'L'}, {"ppLabel2", 'L'}}, "ppLabel3"},
      {{{"ppLabel2", 'L'}}, "ppLabel1"},
      {{{"ppLabel1", 'L'}, {"ppLabel01", 'L'}}, "ppLabel2"},
      {{{"PPLABEL1", 'L'}}, "ppLabel2"},
      {{{"ppLabel1", 'D'}}, "ppLabel2"},  // a descendant class counts
      {{{"ppLabel1", 'S'}}, "ppLabel2"},  // so does any other: names are unique among siblings
      {{{"ppLabel0", 'L'}, {"ppLabelX", 'L'}, {"ppLabel1x", 'L'}, {"ppLabel99999999999", 'L'}}, "ppLabel1"},
  };
  for (const Case& c : cases) {
    TComponentPtr<TCommRoot> root(new TCommRoot(nullptr));
    for (auto [name, cls] : c.siblings) {
      // The casts give both branches of the conditional one type, since the three classes share no
      // pointer type the compiler would pick by itself.
      TComponent* s = cls == 'L' ? static_cast<TComponent*>(new TppLabel(root.get()))
                      : cls == 'D' ? static_cast<TComponent*>(new TppDBLabel(root.get()))
                                   : static_cast<TComponent*>(new TppShape(root.get()));
      s->SetName(name);
    }
    // The maker supplies the owner whose components are searched, while the class of the argument
    // supplies the base name: a shape asks here and gets a label name.
    auto* maker = new TppShape(root.get());
    TComponentPtr<TppLabel> fresh(new TppLabel(nullptr));
    EXPECT_EQ(maker->GetUniqueName(fresh.get()), c.result);
    // The name is free: the new component can take it.
    root->InsertComponent(fresh.get());
    // fresh is now one of the siblings but has no name yet, so the same number is found again. A
    // duplicate name would raise an error here.
    fresh->SetName(maker->GetUniqueName(fresh.get()));
  }
  // Without an owner there are no siblings to search, so GetUniqueName answers number 1, whereas
  // ppMakeUniqueName with a null owner returns the base name without a number.
  TComponentPtr<TppShape> alone(new TppShape(nullptr));
  EXPECT_EQ(alone->GetUniqueName(alone.get()), "ppShape1");
  EXPECT_EQ(ppMakeUniqueName(nullptr, "ppShape", alone.get()), "ppShape");
}

TEST(Communicator, ChangeOwnerKeepsUserNamesUniqueInTheNewOwner) {
  struct Case {
    const char* userName;
    std::vector<const char*> inNewOwner;
    const char* result;
  };
  // A taken user name moves on to the next free number of the class: Label1 with Label1 and Label2
  // in the new owner becomes Label3. SetUserName would have refused a taken name that ends in 1.
  const Case cases[] = {
      {"Total", {}, "Total"},
      {"Total", {"Other"}, "Total"},
      {"Label1", {"Label1"}, "Label2"},
      {"Label1", {"Label1", "Label2"}, "Label3"},
  };
  for (const Case& c : cases) {
    TComponentPtr<TCommRoot> oldOwner(new TCommRoot(nullptr)), newOwner(new TCommRoot(nullptr));
    // These labels get no component name, so the move can clash with them on user names alone.
    for (const char* u : c.inNewOwner) (new TppLabel(newOwner.get()))->SetUserName(u);
    auto* label = new TppLabel(oldOwner.get());
    label->SetName("ppLabel1");
    label->SetUserName(c.userName);
    label->ChangeOwner(newOwner.get());
    EXPECT_EQ(label->Owner(), newOwner.get());
    EXPECT_EQ(oldOwner->ComponentCount(), 0);
    EXPECT_EQ(label->GetUserName(), c.result) << c.userName;
  }
  // A component name the new owner already uses: the object stays put.
  TComponentPtr<TCommRoot> a(new TCommRoot(nullptr)), b(new TCommRoot(nullptr));
  (new TppLabel(b.get()))->SetName("ppLabel1");
  auto* label = new TppLabel(a.get());
  label->SetName("ppLabel1");
  EXPECT_EQ(MessageOf<EComponentError>([&] { label->ChangeOwner(b.get()); }),
            "A component named ppLabel1 already exists");
  // The clash is found before the object leaves its old owner, so a failed move changes nothing.
  EXPECT_EQ(label->Owner(), a.get());
  label->ChangeOwner(nullptr);
  EXPECT_EQ(label->Owner(), nullptr);
  EXPECT_EQ(a->ComponentCount(), 0);
  // With a null owner nobody else frees the label.
  label->Free();
}

TEST(Communicator, StateChangesAreReportedOnlyWhenSomethingChanges) {
  struct Step {
    bool add;
    TppStateFlags flags;
    TppStateFlags state;  // afterwards
    bool reported;
  };
  // The steps build on each other, so their order matters. Adding 0x0003 to 0x0021 sets just the
  // new bit 0x0002, yet the report carries 0x0003 as passed. Removing 0x0102 likewise reports both
  // bits although 0x0100 was never set.
  const Step steps[] = {
      {true, 0x0021, 0x0021, true},  {true, 0x0001, 0x0021, false}, {true, 0x0003, 0x0023, true},
      {false, 0x0100, 0x0023, false}, {false, 0x0102, 0x0021, true}, {false, 0xFFFF, 0x0000, true},
      {false, 0x0001, 0x0000, false},
  };
  TComponentPtr<TCommListener> c(new TCommListener(nullptr));
  for (const Step& s : steps) {
    // Reports of the previous step are dropped, so an empty list means that this step reported
    // nothing.
    c->changed.clear();
    s.add ? c->AddState(s.flags) : c->RemoveState(s.flags);
    EXPECT_EQ(c->GetState(), s.state) << std::hex << s.flags;
    EXPECT_EQ(c->changed, s.reported ? std::vector<TppStateFlags>{s.flags} : std::vector<TppStateFlags>{});
  }
}

}  // namespace
