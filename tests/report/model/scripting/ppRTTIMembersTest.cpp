// Wrappers built from a member table: what they list, describe, read, write
// and call, what they pass on to their parent wrapper, rows described apart
// from how they write or beyond their accessor's type, and object classes
// looked up when described.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppTypes.h"

namespace {

// A component with one value of most kinds, an object link, a call and an
// event; it publishes "Color" so that hiding an inherited name shows.
class TTableProbe : public TComponent {
  FOLIAN_CLASS(TTableProbe, TComponent)

 public:
  explicit TTableProbe(TComponent* aOwner) : TComponent(aOwner) {}

  // The fields are public because several rows of the table reach them directly through lambdas
  // instead of accessors: Flag, Stamp, Text and Calls have no getter or setter here.
  Integer Count = 0;
  bool Flag = false;
  TppUnitType Units = utInches;
  Double Stamp = 0;
  std::string Text;
  TComponent* Buddy = nullptr;
  Integer Calls = 0;
  // Published through the class builder below, yet hidden by the table, so the listing test would
  // show "Color" among the sorted names if the hiding stopped working.
  Integer Color = 3;

  Integer GetCount() const { return Count; }
  void SetCount(Integer v) { Count = v; }
  TppUnitType GetUnits() const { return Units; }
  void SetUnits(TppUnitType v) { Units = v; }
  TComponent* GetBuddy() const { return Buddy; }
  void SetBuddy(TComponent* v) { Buddy = v; }
  Integer GetColor() const { return Color; }
  void SetColor(Integer v) { Color = v; }
};

// The wrapper hands itself to its base as the first argument so that the base can reach its static
// Members(). The second argument is the class it describes and the third is the parent wrapper,
// which gets the names and objects this table does not answer for.
class TraTTableProbeRTTI : public TraTableRTTI<TraTTableProbeRTTI, TTableProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTTableProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members();
};

}  // namespace

// Color is the one property published here. Count, Flag, Units and the rest are known through the
// table alone, so the tests that reach them cannot succeed by way of the published properties.
FOLIAN_IMPLEMENT_CLASS(TTableProbe, TComponent, [](TClassBuilder<TTableProbe>& b) {
  b.Property("Color", &TTableProbe::GetColor, &TTableProbe::SetColor);
})
FOLIAN_IMPLEMENT_CLASS(TraTTableProbeRTTI, TraTComponentRTTI, nullptr)

const TraMemberTable& TraTTableProbeRTTI::Members() {
  using P = TTableProbe;
  // Built on the first call and kept for the life of the program. Kind(), Class() and Listed()
  // each act on the row just added, so their place in the chain matters. Units, Stamp, Text and
  // Bump are left without Listed(): they answer when asked for by name but do not appear among the
  // member names.
  static const TraMemberTable table =
      TraMembersOf<P>()
          .Property("Count", &P::GetCount, &P::SetCount).Listed()
          .Property("Flag", [](P& p) { return p.Flag; }, [](P& p, bool v) { p.Flag = v; }).Listed()
          .Property("Units", &P::GetUnits, &P::SetUnits)
          .Property("Stamp", [](P& p) { return p.Stamp; }, [](P& p, Double v) { p.Stamp = v; }).Kind(rkDate)
          .Property("Text", [](P& p) { return p.Text; })
          .Property("Buddy", &P::GetBuddy, &P::SetBuddy).Class(TObject::StaticClass()).Listed()
          .Method("Add", [](P& p, TraParamList& l) { p.Calls += TraParamValue<Integer>(l, "Amount"); },
                  [](TraParamList& l) { l.DeclareParam("Amount", rkInteger); })
          .Listed()
          .Method("Bump", [](P& p) { ++p.Calls; })
          .Event("OnPoke", 77, [](TraParamList& l) { l.DeclareParam("Done", rkBoolean, nullptr, {}, false, true); })
          .Listed()
          .HideMember("Color")
          .Table();
  return table;
}

namespace {

const TraRTTI* Wrapper() { return ppRTTIInstance<TraTTableProbeRTTI>(); }

// Collects either the event names or the member names in the order the wrapper adds them; nothing
// is sorted here, so the callers can check the order as well as the content.
std::vector<std::string> Names(bool aEvents) {
  TStringList names;
  if (aEvents) Wrapper()->ListEventNames(TTableProbe::StaticClass(), &names);
  else Wrapper()->ListMemberNames(TTableProbe::StaticClass(), &names);
  std::vector<std::string> out;
  for (Integer i = 0; i < names.GetCount(); ++i) out.push_back(names.Get(i));
  return out;
}

}  // namespace

TEST(ppRTTIMembers, ListsInheritedNamesThenListedRowsInOrderWithoutHiddenOnes) {
  const std::vector<std::string> members = Names(false);
  // The published names sorted, the base wrappers' own, then this table's.
  const std::vector<std::string> expected = {"Name",  "Tag",   "ClassName", "Create", "Free", "Assign",
                                             "Owner", "Count", "Flag",      "Buddy",  "Add"};
  // Comparing whole vectors checks order and absence together: "Color" must be missing because it
  // is hidden, and "Units", "Stamp", "Text" and "Bump" because their rows are not listed.
  EXPECT_EQ(members, expected);
  EXPECT_EQ(Names(true), std::vector<std::string>{"OnPoke"});
}

// Asks for one row of each kind and compares the whole descriptor, so a field left over or filled
// in wrongly for one kind shows up. The last case, "Tag", has no row and must come back from the
// parent wrapper.
TEST(ppRTTIMembers, DescribesEachRowByItsKind) {
  struct Case {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
    TClass classType;
    const char* typeName;
    Integer eventId;
  };
  // Expected descriptors. Text is read-only because its row has no setter, methods and events
  // count as read-only too, and -1 stands for "no event". Buddy reports TObject, which Class()
  // names, and not the TComponent its accessor returns.
  const Case cases[] = {
      {"count", rkInteger, false, nullptr, "", -1},
      {"Flag", rkBoolean, false, nullptr, "", -1},
      {"Units", rkEnum, false, nullptr, "TppUnitType", -1},
      {"Stamp", rkDate, false, nullptr, "", -1},
      {"Text", rkString, true, nullptr, "", -1},
      {"Buddy", rkObject, false, TObject::StaticClass(), "", -1},
      {"Add", rkMethod, true, nullptr, "", -1},
      {"OnPoke", rkMethod, true, nullptr, "", 77},
      {"Tag", rkInteger, false, nullptr, "", -1},  // the parent wrapper's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor d;
    ASSERT_TRUE(Wrapper()->DescribeMember(TTableProbe::StaticClass(), c.name, d));
    // Compared without regard to case because the first case asks for "count" while the row is
    // named "Count".
    EXPECT_TRUE(SameText(d.Name, c.name));
    EXPECT_EQ(d.DataType, c.kind);
    EXPECT_EQ(d.ReadOnly, c.readOnly);
    EXPECT_EQ(d.ClassType, c.classType);
    EXPECT_EQ(d.TypeName, c.typeName);
    EXPECT_EQ(d.EventId, c.eventId);
  }
  TraMemberDescriptor d;
  ASSERT_TRUE(Wrapper()->DescribeMember(TTableProbe::StaticClass(), "Add", d));
  ASSERT_TRUE(d.Params);
  EXPECT_EQ(d.Params->IndexOfParam("Amount"), 0);
  // Neither the table nor the parent chain knows this name, so the answer is false and not an
  // exception.
  EXPECT_FALSE(Wrapper()->DescribeMember(TTableProbe::StaticClass(), "Nothing", d));
  auto poke = Wrapper()->CreateParamList("OnPoke");
  ASSERT_TRUE(poke);
  // The last argument of the row's DeclareParam call sets IsVar, which marks a parameter the
  // receiver may write back to.
  EXPECT_TRUE(poke->GetParamDescriptor(0).IsVar);
  // Bump declares no parameters, so there is no list at all: callers must expect null here and not
  // an empty list.
  EXPECT_EQ(Wrapper()->CreateParamList("Bump"), nullptr);
}

TEST(ppRTTIMembers, ReadsAndWritesThroughTheRowsAccessors) {
  TTableProbe probe(nullptr);
  TComponent buddy(nullptr);
  // Row names ignore case on writes as well, so "COUNT" reaches SetCount.
  EXPECT_TRUE(Wrapper()->WritePropertyValue(&probe, "COUNT", TraValue(Integer{12})));
  // Enumeration values cross as their Integer ordinal in both directions; the row turns the
  // ordinal back into TppUnitType before it calls SetUnits.
  EXPECT_TRUE(Wrapper()->WritePropertyValue(&probe, "Units", TraValue(Integer{utMillimeters})));
  EXPECT_TRUE(Wrapper()->WritePropertyValue(&probe, "Stamp", TraValue(Double{45000.5})));
  // A TraValue holds object links as TObject*, so the component pointer is cast first. The row
  // casts it back down to the TComponent* that SetBuddy takes.
  EXPECT_TRUE(Wrapper()->WritePropertyValue(&probe, "Buddy", TraValue(static_cast<TObject*>(&buddy))));
  EXPECT_EQ(probe.Count, 12);
  EXPECT_EQ(probe.Units, utMillimeters);
  EXPECT_EQ(probe.Stamp, 45000.5);
  EXPECT_EQ(probe.Buddy, &buddy);

  TraValue v;
  ASSERT_TRUE(Wrapper()->ReadPropertyValue(&probe, "Units", v));
  EXPECT_EQ(std::get<Integer>(v), Integer{utMillimeters});
  ASSERT_TRUE(Wrapper()->ReadPropertyValue(&probe, "Buddy", v));
  EXPECT_EQ(std::get<TObject*>(v), &buddy);
  probe.Text = "abc";
  ASSERT_TRUE(Wrapper()->ReadPropertyValue(&probe, "Text", v));
  EXPECT_EQ(std::get<std::string>(v), "abc");
  // Flag was never written, so this shows the text of its initial value, false.
  EXPECT_EQ(Wrapper()->PropertyValueToText(&probe, "Flag"), "False");
}

TEST(ppRTTIMembers, RefusesWhatTheRowsCannotTake) {
  TTableProbe probe(nullptr);
  // A read-only row is refused; a value of another kind, an ordinal outside
  // the enumeration and an object of another class raise.
  EXPECT_FALSE(Wrapper()->WritePropertyValue(&probe, "Text", TraValue(std::string("x"))));
  // The two kinds of refusal differ: a row that cannot be written answers false, while a writable
  // row given a value it cannot hold raises ERTTIError.
  EXPECT_THROW(Wrapper()->WritePropertyValue(&probe, "Count", TraValue(std::string("x"))), ERTTIError);
  EXPECT_THROW(Wrapper()->WritePropertyValue(&probe, "Units", TraValue(Integer{99})), ERTTIError);
  // A string list is a TObject, which is the class the Buddy row describes, but it is not the
  // TComponent that SetBuddy takes. The write must be checked against the accessor's type and not
  // against the described class.
  TStringList notAComponent;
  EXPECT_THROW(Wrapper()->WritePropertyValue(&probe, "Buddy", TraValue(static_cast<TObject*>(&notAComponent))),
               ERTTIError);
  // The refused writes must stop before the setter runs, so both fields still hold their initial
  // values.
  EXPECT_EQ(probe.Units, utInches);
  EXPECT_EQ(probe.Buddy, nullptr);
  // Objects of another class fall through to the parent wrapper, which does
  // not know the name.
  TComponent other(nullptr);
  TraValue v;
  // Count belongs to the table of TTableProbe, and a plain TComponent is no such object. Calling
  // the row's accessor on it would read a field it does not have, so the wrapper has to check the
  // object's class before it uses the row.
  EXPECT_FALSE(Wrapper()->ReadPropertyValue(&other, "Count", v));
  EXPECT_FALSE(Wrapper()->WritePropertyValue(&other, "Count", TraValue(Integer{1})));
  // A row whose kind cannot hold its accessor's values is refused when the
  // table is built.
  EXPECT_THROW(TraMembersOf<TTableProbe>().Property("Count", &TTableProbe::GetCount).Kind(rkString), ERTTIError);
}

// Calls works as a running total: Bump adds 1 and Add adds the bound 5, which gives 6. The later
// call without a list must leave it at 6.
TEST(ppRTTIMembers, CallsMethodsWithTheirParameters) {
  TTableProbe probe(nullptr);
  // Bump declares no parameters, so null is a valid list for it.
  EXPECT_TRUE(Wrapper()->InvokeMethod(&probe, "Bump", nullptr));
  auto params = Wrapper()->CreateParamList("Add");
  // The list keeps the address of this variable and the value is read when the method runs, so the
  // variable has to outlive the call.
  Integer amount = 5;
  params->BindParam(0, &amount);
  EXPECT_TRUE(Wrapper()->InvokeMethod(&probe, "add", params.get()));
  EXPECT_EQ(probe.Calls, 6);
  // A method with parameters is not called without them.
  EXPECT_FALSE(Wrapper()->InvokeMethod(&probe, "Add", nullptr));
  EXPECT_EQ(probe.Calls, 6);
  // The inherited members still answer.
  auto name = Wrapper()->CreateParamList("ClassName");
  // The result comes back through a bound variable too: the method writes into the string bound to
  // "Result", and InvokeMethod itself only answers whether the call was made.
  std::string result;
  name->BindParam(name->IndexOfParam("Result"), &result);
  EXPECT_TRUE(Wrapper()->InvokeMethod(&probe, "ClassName", name.get()));
  EXPECT_EQ(result, "TTableProbe");
}

// ---- rows described apart from how they write; classes looked up when described ----

namespace {

// Publishes nothing of its own, so Width can be read and written only through the wrapper's row.
class TMembersProbe : public TComponent {
  FOLIAN_CLASS(TMembersProbe, TComponent)

 public:
  explicit TMembersProbe(TComponent* aOwner) : TComponent(aOwner) {}
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer aValue) { width_ = aValue; }

 private:
  Integer width_ = 0;
};

// Changed by a test while the program runs. The Buddy row reads it through a lambda on each
// description, so a new value shows without building the table again.
TClass gBuddyClass = nullptr;

// Width: described read-only, still written. Tag: its write goes on to the
// component wrapper, which stores it. Depth: nothing writes it. Buddy: its
// class is whatever gBuddyClass holds when described.
class TraTMembersProbeRTTI : public TraTableRTTI<TraTMembersProbeRTTI, TMembersProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members() {
    using P = TMembersProbe;
    // Tag and Depth both hand their writes to the parent wrapper. The component wrapper knows Tag
    // and stores it; it has no Depth, so that write comes back false although the row gives no
    // sign of it when described.
    static const TraMemberTable table =
        TraMembersOf<P>()
            .Property("Width", &P::GetWidth, &P::SetWidth).DescribedReadOnly()
            .Property("Tag", [](P& p) { return p.GetTag(); }).InheritedWrite()
            .Property("Depth", [](P&) { return Integer{3}; }).InheritedWrite()
            .Property("Buddy", [](P&) -> TObject* { return nullptr; }).ClassOf([] { return gBuddyClass; })
            .Table();
    return table;
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TMembersProbe, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI, nullptr)

TEST(ppRTTIMembers, RowsDescribeTheirWritabilityApartFromHowTheyWrite) {
  const TraTMembersProbeRTTI* wrapper = ppRTTIInstance<TraTMembersProbeRTTI>();
  TMembersProbe probe(nullptr);
  // Keeps what a row says apart from what it does. Width says read-only and is still written, and
  // Depth says writable and refuses.
  struct Case {
    const char* name;
    bool describedReadOnly;
    bool written;  // what a write of an Integer answers
  };
  for (const Case& c : {Case{"Width", true, true}, Case{"Tag", false, true}, Case{"Depth", false, false}}) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(wrapper->DescribeMember(TMembersProbe::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.ReadOnly, c.describedReadOnly);
    // For Depth an Integer answers false, yet the string that follows raises: the kind is checked
    // before the row finds out whether anything takes the write.
    EXPECT_EQ(wrapper->WritePropertyValue(&probe, c.name, TraValue(Integer{42})), c.written);
    // A value of another kind is refused before anything is written.
    EXPECT_THROW(wrapper->WritePropertyValue(&probe, c.name, TraValue(std::string("42"))), ERTTIError);
  }
  // Both hold the 42 from the loop, so the string "42" that followed changed nothing.
  EXPECT_EQ(probe.GetWidth(), 42);
  EXPECT_EQ(probe.GetTag(), 42);
}

// The wrapper's table is built at the latest by the first pass, with gBuddyClass null. The later
// passes still see TComponent and then TMembersProbe, so the class cannot have been fixed when the
// table was built.
TEST(ppRTTIMembers, LooksAnObjectClassUpWhenDescribed) {
  const TraTMembersProbeRTTI* wrapper = ppRTTIInstance<TraTMembersProbeRTTI>();
  TraMemberDescriptor desc;
  for (TClass known : {static_cast<TClass>(nullptr), TComponent::StaticClass(), TMembersProbe::StaticClass()}) {
    gBuddyClass = known;
    ASSERT_TRUE(wrapper->DescribeMember(TMembersProbe::StaticClass(), "Buddy", desc));
    EXPECT_EQ(desc.DataType, rkObject);
    // An unknown class is no failure: with null the member is still described as rkObject, only
    // without a class.
    EXPECT_EQ(desc.ClassType, known);
  }
  // Put back so that the global does not carry a class into tests that run later.
  gBuddyClass = nullptr;
}

// ---- what rows describe beyond their accessor's type ----

namespace {

class TKindsProbe : public TComponent {
  FOLIAN_CLASS(TKindsProbe, TComponent)

 public:
  explicit TKindsProbe(TComponent* aOwner) : TComponent(aOwner) {}

  TColor GetShade() const { return shade_; }
  void SetShade(TColor aValue) { shade_ = aValue; }
  bool GetLocked() const { return locked_; }
  void SetLocked(bool aValue) { locked_ = aValue; }
  TComponent* GetBuddy() const { return buddy_; }
  void SetBuddy(TComponent* aValue) { buddy_ = aValue; }

 private:
  TColor shade_ = 0;
  bool locked_ = false;
  TComponent* buddy_ = nullptr;
};

class TraTKindsProbeRTTI : public TraTableRTTI<TraTKindsProbeRTTI, TKindsProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTKindsProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members() {
    using P = TKindsProbe;
    // Pairs of rows share one getter and differ in their modifiers, so a difference between two
    // descriptions can come only from the modifier. GetBuddy, for example, serves as a plain
    // object, as an object reference and as a reference with a class.
    static const TraMemberTable table =
        TraMembersOf<P>()
            .Property("Shade", &P::GetShade, &P::SetShade).TypeName("TColor")
            .Property("ShadeKind", &P::GetShade).Kind(rkEnum).TypeName("TColor")
            .Property("Buddy", &P::GetBuddy, &P::SetBuddy)
            .Property("BuddyRef", &P::GetBuddy).Kind(rkObjectRef)
            .Property("BuddyRefOfClass", &P::GetBuddy).Kind(rkObjectRef).Class(TKindsProbe::StaticClass())
            .Property("Locked", &P::GetLocked, &P::SetLocked).DescribedReadOnly()
            .Property("LockedView", &P::GetLocked)
            .Table();
    return table;
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TKindsProbe, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTKindsProbeRTTI, TraTComponentRTTI, nullptr)

TEST(ppRTTIMembers, RowsDescribeTheirKindClassTypeNameAndReadOnly) {
  struct Case {
    const char* name;
    TraRTTIKind kind;
    TClass classType;
    const char* typeName;
    bool readOnly;
  };
  // Without Class() an rkObject row takes its class from the accessor, here TComponent, but an
  // rkObjectRef row has none until Class() gives it one. Locked is read-only because the row says
  // so despite its setter, LockedView because it has no setter.
  const Case cases[] = {
      {"Shade", rkInteger, nullptr, "TColor", false},
      {"ShadeKind", rkEnum, nullptr, "TColor", true},
      {"Buddy", rkObject, TComponent::StaticClass(), "", false},
      {"BuddyRef", rkObjectRef, nullptr, "", true},
      {"BuddyRefOfClass", rkObjectRef, TKindsProbe::StaticClass(), "", true},
      {"Locked", rkBoolean, nullptr, "", true},
      {"LockedView", rkBoolean, nullptr, "", true},
  };
  const TraRTTI* rtti = ppRTTIInstance<TraTKindsProbeRTTI>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(rtti->DescribeMember(TKindsProbe::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.Name, c.name);
    EXPECT_EQ(desc.DataType, c.kind);
    EXPECT_EQ(desc.ClassType, c.classType);
    EXPECT_EQ(desc.TypeName, c.typeName);
    EXPECT_EQ(desc.ReadOnly, c.readOnly);
  }
}


// ---- default indexed properties, methods called by the parent, object parameters ----

namespace {

class TDefaultsProbe : public TComponent {
  FOLIAN_CLASS(TDefaultsProbe, TComponent)

 public:
  using TComponent::TComponent;

  Integer Base = 0;
  TDefaultsProbe* Partner = nullptr;

  // Copies Base alone and leaves Partner as it was. A source of another class, or null, makes the
  // cast yield null and goes on to the inherited Assign.
  void Assign(const TPersistent* aSource) override {
    const auto* probe = dynamic_cast<const TDefaultsProbe*>(aSource);
    if (!probe) return TComponent::Assign(aSource);
    Base = probe->Base;
  }
};

// Stands for a class the program makes known only after start-up.
TClass gLaterClass = nullptr;
// ClassOf takes this function and not the class itself, so the table can be built while
// gLaterClass is still null.
TClass LaterClass() { return gLaterClass; }

class TraTDefaultsProbeRTTI : public TraTableRTTI<TraTDefaultsProbeRTTI, TDefaultsProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTDefaultsProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members() {
    using P = TDefaultsProbe;
    // Assign and Frozen have no call of their own: they are described here and run by the parent
    // wrapper if it knows them. Default() makes Items the row that answers the empty name.
    static const TraMemberTable table =
        TraMembersOf<P>()
            .ArrayProperty("Items",
                           [](TraParamList& a) {
                             // The order of declaration fixes the positions, Index at 0 and Result
                             // at 1, and the test binds its variables by these numbers.
                             a.DeclareParam("Index", rkInteger);
                             a.DeclareParam("Result", rkInteger);
                           },
                           [](P& p, TraParamList& a) {
                             // The answer is Base plus Index, so it depends on both the object and
                             // the argument: with Base 40 and Index 2 it stores 42.
                             a.StoreParamValue("Result", TraValue(p.Base + TraParamValue<Integer>(a, "Index")));
                           })
            .Default()
            .Listed()
            .Method("Assign", nullptr,
                    [](TraParamList& a) { a.DeclareParam("Source", rkObject, TDefaultsProbe::StaticClass()); })
            .Listed()
            .Method("Frozen", nullptr, [](TraParamList& a) { a.DeclareParam("Result", rkBoolean); })
            .Listed()
            .Method("Attach",
                    [](P& p, TraParamList& a) { p.Partner = TraParamObject<TDefaultsProbe>(a, "Partner"); },
                    [](TraParamList& a) { a.DeclareParam("Partner", rkObject); })
            .Listed()
            .Property("Later", [](P& p) -> TObject* { return p.Partner; })
            .ClassOf(LaterClass)
            .Listed()
            .Table();
    return table;
  }
};

const TraRTTI* DefaultsWrapper() { return ppRTTIInstance<TraTDefaultsProbeRTTI>(); }

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TDefaultsProbe, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTDefaultsProbeRTTI, TraTComponentRTTI, nullptr)

TEST(ppRTTIMembers, DefaultIndexedPropertyAnswersTheEmptyName) {
  TDefaultsProbe probe(nullptr);
  probe.Base = 40;
  // The three spellings must lead to the same row: the exact name, another case, and the empty
  // name that stands for the default indexed property.
  for (const std::string name : {"Items", "items", ""}) {
    SCOPED_TRACE(name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(DefaultsWrapper()->DescribeMember(TDefaultsProbe::StaticClass(), name, desc));
    // The descriptor carries the row's own spelling and not the name that was asked for, even when
    // that was empty.
    EXPECT_EQ(desc.Name, "Items");
    EXPECT_TRUE(desc.IsArrayProperty);

    auto params = DefaultsWrapper()->CreateParamList(name);
    ASSERT_TRUE(params);
    Integer index = 2;
    Integer result = 0;
    params->BindParam(0, &index);
    params->BindParam(1, &result);
    ASSERT_TRUE(DefaultsWrapper()->InvokeMethod(&probe, name, params.get()));
    EXPECT_EQ(result, 42);
  }
  // The empty name is no property to read or write, and no listed name.
  TraValue value;
  // The empty name works for describing and calling only. Reads and writes of plain properties
  // have no place for an index, so they answer false.
  EXPECT_FALSE(DefaultsWrapper()->ReadPropertyValue(&probe, "", value));
  EXPECT_FALSE(DefaultsWrapper()->WritePropertyValue(&probe, "", TraValue(Integer{1})));
  TStringList names;
  DefaultsWrapper()->ListMemberNames(TDefaultsProbe::StaticClass(), &names);
  EXPECT_EQ(names.IndexOf(""), -1);
}

TEST(ppRTTIMembers, MethodWithoutCallIsDescribedHereAndCalledByTheParent) {
  struct Case {
    const char* name;
    const char* firstParam;
    bool invoked;
  };
  // Assign is known to the parent chain and gets called; Frozen is known to this table alone, so
  // its call answers false although it is described in full.
  const Case cases[] = {{"Assign", "Source", true}, {"Frozen", "Result", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(DefaultsWrapper()->DescribeMember(TDefaultsProbe::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.DataType, rkMethod);
    ASSERT_TRUE(desc.Params);
    EXPECT_EQ(desc.Params->Get(0), c.firstParam);

    TDefaultsProbe source(nullptr);
    source.Base = 7;
    TDefaultsProbe target(nullptr);
    auto params = DefaultsWrapper()->CreateParamList(c.name);
    ASSERT_TRUE(params);
    TDefaultsProbe* sourceVar = &source;
    bool flag = false;
    // BindParam checks the variable's type against the declared kind, so each case needs a
    // variable of its own: an object pointer for Source and a bool for Result.
    if (params->GetParamDescriptor(0).DataType == rkObject) params->BindParam(0, &sourceVar);
    else params->BindParam(0, &flag);
    EXPECT_EQ(DefaultsWrapper()->InvokeMethod(&target, c.name, params.get()), c.invoked);
    // The parent's call reaches the virtual Assign of TDefaultsProbe, which copies 7. For Frozen
    // nothing runs and Base stays 0.
    EXPECT_EQ(target.Base, c.invoked ? 7 : 0);
  }
}

TEST(ppRTTIMembers, ObjectParameterTakesItsClassOrNothing) {
  TDefaultsProbe probe(nullptr);
  TDefaultsProbe partner(nullptr);
  TComponent stranger(nullptr);
  auto params = DefaultsWrapper()->CreateParamList("Attach");
  ASSERT_TRUE(params);
  // Bound once by address and then pointed at other objects, so each call sees what the variable
  // holds at that moment. Its type is the wider TComponent*, which lets it hold an object the
  // method must refuse.
  TComponent* partnerVar = &partner;
  params->BindParam(0, &partnerVar);

  ASSERT_TRUE(DefaultsWrapper()->InvokeMethod(&probe, "Attach", params.get()));
  EXPECT_EQ(probe.Partner, &partner);

  // The parameter is declared without a class, so binding lets any component through. The check
  // comes when TraParamObject asks for a TDefaultsProbe, and it raises before Partner is assigned.
  partnerVar = &stranger;
  EXPECT_THROW(DefaultsWrapper()->InvokeMethod(&probe, "Attach", params.get()), ERTTIError);
  EXPECT_EQ(probe.Partner, &partner);

  // Null counts as "no object" and not as one of the wrong class, so the call goes through and
  // clears Partner.
  partnerVar = nullptr;
  ASSERT_TRUE(DefaultsWrapper()->InvokeMethod(&probe, "Attach", params.get()));
  EXPECT_EQ(probe.Partner, nullptr);
}
