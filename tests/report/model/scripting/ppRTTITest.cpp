// The script type bridge: describing, reading and writing published
// properties, parameter lists, the base wrappers, the wrapper registry and
// event parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FormatSettings.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/ppTreeNode.h"
#include "tests/TestSupport.h"

// ---- a component with a published property of every kind ------------------------------------

FOLIAN_ENUM(TRttiSide, rsLeft, rsRight)

class TRttiProbe : public TComponent {
  FOLIAN_CLASS(TRttiProbe, TComponent)

 public:
  explicit TRttiProbe(TComponent* aOwner) : TComponent(aOwner) {}

  // Every value starts at zero, empty or null, so a test can tell from the field whether a refused
  // write touched it.
  Integer IntValue = 0;
  char CharValue = 0;
  bool Flag = false;
  TppUnitType Units = utInches;
  Single SingleValue = 0;
  Double DoubleValue = 0;
  Extended ExtValue = 0;
  Currency Money;
  TDateTime Stamp = 0;
  std::string Text;
  Variant Data;
  TComponent* Buddy = nullptr;
  TSet<TRttiSide> Sides;
  TNotifyEvent OnThing;
  Int64 Big = 0;

  Integer GetIntValue() const { return IntValue; }
  void SetIntValue(Integer v) { IntValue = v; }
  char GetCharValue() const { return CharValue; }
  void SetCharValue(char v) { CharValue = v; }
  bool GetFlag() const { return Flag; }
  void SetFlag(bool v) { Flag = v; }
  TppUnitType GetUnits() const { return Units; }
  void SetUnits(TppUnitType v) { Units = v; }
  Single GetSingleValue() const { return SingleValue; }
  void SetSingleValue(Single v) { SingleValue = v; }
  Double GetDoubleValue() const { return DoubleValue; }
  void SetDoubleValue(Double v) { DoubleValue = v; }
  Extended GetExtValue() const { return ExtValue; }
  void SetExtValue(Extended v) { ExtValue = v; }
  Currency GetMoney() const { return Money; }
  void SetMoney(Currency v) { Money = v; }
  TDateTime GetStamp() const { return Stamp; }
  void SetStamp(TDateTime v) { Stamp = v; }
  std::string GetText() const { return Text; }
  void SetText(const std::string& v) { Text = v; }
  Variant GetData() const { return Data; }
  void SetData(const Variant& v) { Data = v; }
  TComponent* GetBuddy() const { return Buddy; }
  void SetBuddy(TComponent* v) { Buddy = v; }
  // A fixed value with no setter, which gives the probe its one read-only property.
  Integer GetCount() const { return 7; }
  TSet<TRttiSide> GetSides() const { return Sides; }
  void SetSides(TSet<TRttiSide> v) { Sides = v; }
  TNotifyEvent GetOnThing() const { return OnThing; }
  void SetOnThing(TNotifyEvent v) { OnThing = v; }
  Int64 GetBig() const { return Big; }
  void SetBig(Int64 v) { Big = v; }
};

// Each property's kind follows from its accessor's type, except for Stamp, which names its type
// information itself. Count passes null for the setter and so becomes read-only. Sides and Big
// have types the bridge has no kind for, which the tests below rely on.
FOLIAN_IMPLEMENT_CLASS(TRttiProbe, TComponent, [](TClassBuilder<TRttiProbe>& b) {
  b.Property("IntValue", &TRttiProbe::GetIntValue, &TRttiProbe::SetIntValue);
  b.Property("CharValue", &TRttiProbe::GetCharValue, &TRttiProbe::SetCharValue);
  b.Property("Flag", &TRttiProbe::GetFlag, &TRttiProbe::SetFlag);
  b.Property("Units", &TRttiProbe::GetUnits, &TRttiProbe::SetUnits);
  b.Property("SingleValue", &TRttiProbe::GetSingleValue, &TRttiProbe::SetSingleValue);
  b.Property("DoubleValue", &TRttiProbe::GetDoubleValue, &TRttiProbe::SetDoubleValue);
  b.Property("ExtValue", &TRttiProbe::GetExtValue, &TRttiProbe::SetExtValue);
  b.Property("Money", &TRttiProbe::GetMoney, &TRttiProbe::SetMoney);
  b.Property("Stamp", &TRttiProbe::GetStamp, &TRttiProbe::SetStamp).Type(DateTimeTypeInfo());
  b.Property("Text", &TRttiProbe::GetText, &TRttiProbe::SetText);
  b.Property("Data", &TRttiProbe::GetData, &TRttiProbe::SetData);
  b.Property("Buddy", &TRttiProbe::GetBuddy, &TRttiProbe::SetBuddy);
  b.Property("Count", &TRttiProbe::GetCount, nullptr);
  b.Property("Sides", &TRttiProbe::GetSides, &TRttiProbe::SetSides);
  b.Property("OnThing", &TRttiProbe::GetOnThing, &TRttiProbe::SetOnThing);
  b.Property("Big", &TRttiProbe::GetBig, &TRttiProbe::SetBig);
})

namespace {

// The root wrapper adds no members of its own, so what it answers comes from the published
// properties alone. The tests use it to keep those apart from what the derived wrappers add.
const TraRTTI* Base() { return ppRTTIInstance<TraRTTI>(); }

// Copies the lines out in their stored order, so that a whole list can be compared in one check
// and printed when it differs.
std::vector<std::string> Lines(const TStrings& aList) {
  std::vector<std::string> v;
  for (Integer i = 0; i < aList.GetCount(); ++i) v.push_back(aList.Get(i));
  return v;
}

// English number and date formats for the texts, put back afterwards.
class ppRTTIText : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved by value before the change, because SetFormatSettings replaces what FormatSettings()
    // points to.
    saved_ = *FormatSettings();
    SetFormatSettings(TFormatSettings::English());
  }
  // Runs after a failed test as well, so the English formats do not leak into other tests.
  void TearDown() override { SetFormatSettings(saved_); }

 private:
  TFormatSettings saved_;
};

}  // namespace

// ---- listing and describing published properties ------------------------------------------------

TEST(ppRTTI, ListsPublishedPropertiesAlphabeticallyWithoutSetsAndEvents) {
  // The result includes Name and Tag, which come from TComponent. Big is listed although its kind
  // turns out to be rkNone, while the set property Sides is left out and OnThing appears only
  // among the events.
  TStringList names;
  Base()->ListMemberNames(TRttiProbe::StaticClass(), &names);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"Big", "Buddy", "CharValue", "Count", "Data", "DoubleValue",
                                                    "ExtValue", "Flag", "IntValue", "Money", "Name", "SingleValue",
                                                    "Stamp", "Tag", "Text", "Units"}));
  TStringList events;
  Base()->ListEventNames(TRttiProbe::StaticClass(), &events);
  EXPECT_EQ(Lines(events), std::vector<std::string>{"OnThing"});
}

// Checks how each accessor type maps to a kind. Having no kind is not the same as being missing:
// Sides and Big are described, with rkNone, while an unknown name makes DescribeMember answer
// false.
TEST(ppRTTI, DescribesPublishedPropertiesByKind) {
  struct Case {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
    const char* typeName;
    TClass classType;
  };
  // Only Units carries a type name and only Buddy a class, so the other rows also check that these
  // two fields stay empty.
  const Case cases[] = {
      {"IntValue", rkInteger, false, "", nullptr},
      {"charvalue", rkChar, false, "", nullptr},  // names ignore case
      {"Flag", rkBoolean, false, "", nullptr},
      {"Units", rkEnum, false, "TppUnitType", nullptr},
      {"SingleValue", rkSingle, false, "", nullptr},
      {"DoubleValue", rkDouble, false, "", nullptr},
      {"Stamp", rkDouble, false, "", nullptr},  // a date-time property is a double
      {"ExtValue", rkExtended, false, "", nullptr},
      {"Money", rkCurrency, false, "", nullptr},
      {"Text", rkString, false, "", nullptr},
      {"Data", rkVariant, false, "", nullptr},
      {"Buddy", rkObject, false, "", TComponent::StaticClass()},
      {"Count", rkInteger, true, "", nullptr},
      {"Sides", rkNone, false, "", nullptr},
      {"Big", rkNone, false, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor d;
    d.EventId = 5;  // cleared by the description
    ASSERT_TRUE(Base()->DescribeMember(TRttiProbe::StaticClass(), c.name, d));
    EXPECT_EQ(d.DataType, c.kind);
    EXPECT_EQ(d.ReadOnly, c.readOnly);
    EXPECT_EQ(d.TypeName, c.typeName);
    EXPECT_EQ(d.ClassType, c.classType);
    EXPECT_TRUE(d.IsPublished);
    EXPECT_EQ(d.EventId, -1);
  }
  TraMemberDescriptor d;
  EXPECT_FALSE(Base()->DescribeMember(TRttiProbe::StaticClass(), "Missing", d));
}

// ---- reading and writing ------------------------------------------------------------------------

TEST(ppRTTI, WritesAndReadsEveryKind) {
  TComponentPtr<TRttiProbe> probe(new TRttiProbe(nullptr));
  TComponentPtr<TComponent> buddy(new TComponent(nullptr));
  // Each value uses the exact alternative its kind needs, for instance Single{1.5f} and not a
  // Double, since a near match is refused. Units travels as its ordinal and Buddy as a TObject*.
  const std::pair<const char*, TraValue> cases[] = {
      {"IntValue", Integer{-42}},
      {"CharValue", char{'Z'}},
      {"Flag", true},
      {"Units", Integer{utMillimeters}},
      {"SingleValue", Single{1.5f}},
      {"DoubleValue", Double{0.1}},
      {"Stamp", Double{45000.25}},
      {"ExtValue", Extended{1.0L / 3}},
      {"Money", Currency::FromScaled(125000)},
      {"Text", std::string("hello")},
      {"Data", Variant(std::string("v"))},
      {"Buddy", static_cast<TObject*>(buddy.get())},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Base()->WritePropertyValue(probe.get(), name, value));
    TraValue back;
    ASSERT_TRUE(Base()->ReadPropertyValue(probe.get(), name, back));
    // The Variant is compared by its text, all other kinds by the whole value, which also checks
    // that the same alternative comes back.
    if (name == std::string("Data")) EXPECT_EQ(VarToStr(std::get<Variant>(back)), "v");
    else EXPECT_EQ(back, value);
  }
  EXPECT_EQ(probe->Units, utMillimeters);
  EXPECT_EQ(probe->Money, Currency::FromScaled(125000));
  EXPECT_EQ(probe->ExtValue, 1.0L / 3);  // the full extended precision crosses
  EXPECT_EQ(probe->Buddy, buddy.get());
}

// Separates two outcomes: a property that takes no writes, or does not exist, answers false, while
// a writable one given an unfit value raises ERTTIError.
TEST(ppRTTI, RefusesWhatCannotBeWritten) {
  TComponentPtr<TRttiProbe> probe(new TRttiProbe(nullptr));
  // Read-only, missing and unbridged properties answer False and change nothing.
  EXPECT_FALSE(Base()->WritePropertyValue(probe.get(), "Count", Integer{1}));
  EXPECT_FALSE(Base()->WritePropertyValue(probe.get(), "Missing", Integer{1}));
  EXPECT_FALSE(Base()->WritePropertyValue(probe.get(), "Sides", Integer{1}));
  TraValue v;
  EXPECT_FALSE(Base()->ReadPropertyValue(probe.get(), "Missing", v));
  EXPECT_FALSE(Base()->ReadPropertyValue(probe.get(), "Sides", v));
  // A value of another kind, or an ordinal the enumeration lacks, is an error.
  const std::pair<const char*, TraValue> wrong[] = {
      {"IntValue", Double{1}},          {"Flag", Integer{1}},        {"Units", Integer{5}},
      {"Units", Integer{-1}},           {"Text", Integer{1}},        {"Money", Double{1}},
      {"SingleValue", Double{1}},       {"Buddy", Integer{0}},       {"Stamp", Extended{1}},
  };
  // No conversion is tried, not even a harmless one: Integer 1 is no boolean, Double 1 is no
  // Single, and Extended 1 is no Double for Stamp. Units refuses an ordinal below its first value
  // as well as one past its last.
  for (const auto& [name, value] : wrong) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Base()->WritePropertyValue(probe.get(), name, value), ERTTIError);
  }
  // Neither the refused ordinals nor the refused Double may have reached the setters.
  EXPECT_EQ(probe->Units, utInches);
  EXPECT_EQ(probe->IntValue, 0);
}

// Runs in the fixture because the expected texts depend on the format settings: "$12.50" and the
// decimal points hold for the English ones.
TEST_F(ppRTTIText, PropertyValueToTextFormatsByKind) {
  TComponentPtr<TRttiProbe> probe(new TRttiProbe(nullptr));
  probe->IntValue = -12;
  probe->CharValue = 'A';
  probe->Flag = true;
  probe->Units = utMillimeters;
  probe->SingleValue = 1.0f / 3;
  probe->DoubleValue = 1.0 / 3;
  probe->ExtValue = 1.0L / 3;
  probe->Money = Currency::FromScaled(125000);  // 12.5
  probe->Stamp = 45000.5;
  probe->Text = "text";
  probe->Data = Variant(std::string("var"));
  // A character gives its ordinal, so 'A' is "65", while an enumeration gives the name of its
  // value. The Single text ends in 4 because the Single nearest to one third lies slightly above
  // it. A null object, a property without a kind and an unknown name all give an empty text and
  // raise nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"IntValue", "-12"},
      {"CharValue", "65"},
      {"Flag", "True"},
      {"Units", "utMillimeters"},
      {"SingleValue", "0.33333334"},
      {"DoubleValue", "0.333333333333333"},
      {"ExtValue", "0.333333333333333333"},
      {"Money", "$12.50"},
      {"Stamp", "45000.5"},  // described as a double, so written as one
      {"Text", "text"},
      {"Data", "var"},
      {"Buddy", ""},
      {"Sides", ""},
      {"Missing", ""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(Base()->PropertyValueToText(probe.get(), name), text) << name;
  probe->Flag = false;
  EXPECT_EQ(Base()->PropertyValueToText(probe.get(), "Flag"), "False");
}

// ---- the describe operations --------------------------------------------------------------------

TEST(ppRTTI, DescribeOperationsClearTheDescriptor) {
  // Callers reuse one descriptor for many members, so each describe operation has to reset every
  // field. All of them are filled with leftovers here so that one not cleared would show.
  TraMemberDescriptor d;
  d.ClassType = TComponent::StaticClass();
  d.TypeName = "X";
  d.IsPublished = d.IsConstructor = d.IsArrayProperty = true;
  d.EventId = 3;
  // The old parameter list must go as well: left in place, it would make a plain property look as
  // if it took parameters.
  d.Params = std::make_unique<TraParamList>();
  TraRTTI::DescribeProperty("P", rkString, true, d);
  EXPECT_EQ(d.Name, "P");
  EXPECT_EQ(d.DataType, rkString);
  EXPECT_TRUE(d.ReadOnly);
  EXPECT_EQ(d.ClassType, nullptr);
  EXPECT_EQ(d.TypeName, "");
  EXPECT_FALSE(d.IsPublished || d.IsConstructor || d.IsArrayProperty);
  EXPECT_EQ(d.EventId, -1);
  EXPECT_EQ(d.Params, nullptr);

  // The same descriptor is used again without clearing it by hand, as callers do in a loop.
  TraRTTI::DescribeEnumProperty("E", "TppUnitType", false, d);
  EXPECT_EQ(d.DataType, rkEnum);
  EXPECT_EQ(d.TypeName, "TppUnitType");
  TraRTTI::DescribeClassProperty("C", TComponent::StaticClass(), false, d);
  EXPECT_EQ(d.DataType, rkObject);
  EXPECT_EQ(d.ClassType, TComponent::StaticClass());
}

// The component wrapper declares Owner, and Class and Result are added after it. The string list,
// described by the plain object wrapper, has no Owner and gets just those two.
TEST(ppRTTI, ConstructorDescriptionAppendsClassAndResult) {
  TraMemberDescriptor d;
  ASSERT_TRUE(ppRTTIInstance<TraTComponentRTTI>()->DescribeMember(TRttiProbe::StaticClass(), "create", d));
  EXPECT_TRUE(d.IsConstructor);
  EXPECT_TRUE(d.ReadOnly);
  EXPECT_EQ(d.DataType, rkMethod);
  // The descriptor names the class it was asked about and not the wrapper's own class, so one
  // inherited constructor row can make any descendant.
  EXPECT_EQ(d.ClassType, TRttiProbe::StaticClass());
  ASSERT_NE(d.Params, nullptr);
  EXPECT_EQ(Lines(*d.Params), (std::vector<std::string>{"Owner", "Class", "Result"}));
  EXPECT_EQ(d.Params->GetParamDescriptor(1).ClassType, TRttiProbe::StaticClass());
  EXPECT_EQ(d.Params->GetParamDescriptor(2).DataType, rkObject);

  // A plain object's constructor has only the two.
  ASSERT_TRUE(ppRTTIInstance<TraTObjectRTTI>()->DescribeMember(TStringList::StaticClass(), "Create", d));
  EXPECT_EQ(Lines(*d.Params), (std::vector<std::string>{"Class", "Result"}));
}

// ---- the base wrappers ------------------------------------------------------------------------------

TEST(ppRTTI, BaseWrappersCallTheirMethods) {
  // The component wrapper serves for every step below, including Assign and ClassName, which it
  // reaches through the wrappers it descends from.
  const TraRTTI* w = ppRTTIInstance<TraTComponentRTTI>();
  TComponentPtr<TComponent> owner(new TComponent(nullptr));

  // Create with an owner, through the constructor's own parameter list.
  TraMemberDescriptor create;
  ASSERT_TRUE(w->DescribeMember(TRttiProbe::StaticClass(), "Create", create));
  // The constructor gives its object back through this variable, so it is bound to "Result" before
  // the call and read after it.
  TObject* result = nullptr;
  TComponent* ownerVar = owner.get();
  create.Params->BindParam(create.Params->IndexOfParam("Owner"), &ownerVar);
  create.Params->BindParam(create.Params->IndexOfParam("Result"), &result);
  // There is no object yet, so null is passed in its place. The class to make can then come only
  // from the parameter list, which is why the list has to be the one made by describing
  // TRttiProbe.
  ASSERT_TRUE(w->InvokeMethod(nullptr, "Create", create.Params.get()));
  auto* made = dynamic_cast<TRttiProbe*>(result);
  ASSERT_NE(made, nullptr);
  // The bound owner reached the constructor, so the new component belongs to it, and the count
  // checked at the end depends on that.
  EXPECT_EQ(made->Owner(), owner.get());

  // ClassName.
  TraMemberDescriptor className;
  ASSERT_TRUE(w->DescribeMember(TRttiProbe::StaticClass(), "ClassName", className));
  std::string name;
  className.Params->BindParam(0, &name);
  ASSERT_TRUE(w->InvokeMethod(made, "ClassName", className.Params.get()));
  EXPECT_EQ(name, "TRttiProbe");

  // Assign, from the persistent wrapper.
  TraMemberDescriptor assign;
  // Assign works between persistent objects that are no components, here two string lists.
  ASSERT_TRUE(w->DescribeMember(TStringList::StaticClass(), "Assign", assign));
  TStringList source, target;
  source.Add("a");
  // The parameter is bound to the address of a pointer and not to the object, so the pointer needs
  // a variable of its own.
  TStringList* src = &source;
  assign.Params->BindParam(0, &src);
  ASSERT_TRUE(w->InvokeMethod(&target, "Assign", assign.Params.get()));
  EXPECT_EQ(Lines(target), std::vector<std::string>{"a"});

  // Owner is described as writable but refuses writes; Tag is read and written.
  TraMemberDescriptor d;
  ASSERT_TRUE(w->DescribeMember(TRttiProbe::StaticClass(), "Owner", d));
  EXPECT_FALSE(d.ReadOnly);
  // Even null, which fits the kind, is refused. The owner was set by the constructor and must stay
  // the same.
  EXPECT_FALSE(w->WritePropertyValue(made, "Owner", static_cast<TObject*>(nullptr)));
  EXPECT_EQ(made->Owner(), owner.get());
  ASSERT_TRUE(w->WritePropertyValue(made, "Tag", Integer{9}));
  TraValue tag;
  ASSERT_TRUE(w->ReadPropertyValue(made, "Tag", tag));
  EXPECT_EQ(tag, TraValue(Integer{9}));

  // Free.
  EXPECT_EQ(owner->ComponentCount(), 1);
  // Free takes no parameters, so the list is null. The object is gone afterwards, and the owner's
  // count falling from 1 to 0 shows that it was really destroyed; made must not be used from here
  // on.
  ASSERT_TRUE(w->InvokeMethod(made, "Free", nullptr));
  EXPECT_EQ(owner->ComponentCount(), 0);
}

// Whether a member exists depends on the wrapper that is asked and not only on the object: Owner
// is no published property, so the component wrapper knows it and the root wrapper does not. A
// null wrapper has no members and answers false.
TEST(ppRTTI, HasMemberAsksTheWrapper) {
  TComponentPtr<TRttiProbe> probe(new TRttiProbe(nullptr));
  EXPECT_TRUE(TraRTTI::HasMember(ppRTTIInstance<TraTComponentRTTI>(), probe.get(), "owner"));
  EXPECT_TRUE(TraRTTI::HasMember(ppRTTIInstance<TraTComponentRTTI>(), probe.get(), "Flag"));
  EXPECT_FALSE(TraRTTI::HasMember(Base(), probe.get(), "Owner"));
  EXPECT_FALSE(TraRTTI::HasMember(nullptr, probe.get(), "Flag"));
}

// ---- parameter lists --------------------------------------------------------------------------------

TEST(ppRTTI, ParamListStoresAndFetchesThroughBoundVariables) {
  // Declares one parameter of each kind, binds a variable to each, and then checks that stored
  // values arrive in those variables.
  TraParamList list;
  // DeclareParam answers the position of the new parameter, counted from 0, and the calls below
  // use these positions.
  EXPECT_EQ(list.DeclareParam("I", rkInteger), 0);
  list.DeclareParam("S", rkSingle);
  list.DeclareParam("D", rkDate);
  list.DeclareParam("X", rkExtended, nullptr, {}, true, false);
  list.DeclareParam("C", rkCurrency);
  list.DeclareParam("Ch", rkChar);
  list.DeclareParam("Str", rkString, nullptr, {}, false, true);
  list.DeclareParam("B", rkBoolean);
  list.DeclareParam("V", rkVariant);
  list.DeclareParam("O", rkObject, TComponent::StaticClass());
  list.DeclareParam("E", rkEnum, nullptr, "TppUnitType");

  // The types matter: BindParam accepts only a variable that fits the declared kind, so a Double
  // serves the date and a TppUnitType the enumeration.
  Integer i = 1;
  Single s = 2;
  Double d = 3;
  Extended x = 4;
  Currency c = Currency::FromScaled(50000);
  char ch = 'a';
  std::string str = "in";
  bool b = false;
  Variant v;
  TComponent* o = nullptr;
  TppUnitType e = utInches;
  // Binding keeps the address and copies nothing. The variables have to outlive the last fetch or
  // store through the list.
  list.BindParam(0, &i);
  list.BindParam(1, &s);
  list.BindParam(2, &d);
  list.BindParam(3, &x);
  list.BindParam(4, &c);
  list.BindParam(5, &ch);
  list.BindParam(6, &str);
  list.BindParam(7, &b);
  list.BindParam(8, &v);
  list.BindParam(9, &o);
  list.BindParam(10, &e);

  // Parameter names ignore case, so "str" finds "Str". Fetching reads the variable itself, which
  // still holds "in".
  EXPECT_EQ(list.FetchParamValue("str"), TraValue(std::string("in")));
  EXPECT_EQ(list.FetchParamValue(10), TraValue(Integer{utInches}));
  TraParamDescriptor copy = list.CopyParamDescriptor(6);
  EXPECT_EQ(copy.Name, "Str");
  EXPECT_TRUE(copy.IsVar);
  // The copied descriptor points to the caller's variable and not to a copy of its value, so
  // whoever holds it can reach the same storage.
  EXPECT_EQ(copy.Value, &str);
  EXPECT_TRUE(list.CopyParamDescriptor(3).IsConst);

  TComponentPtr<TComponent> comp(new TComponent(nullptr));
  list.StoreParamValue(0, Integer{7});
  list.StoreParamValue(1, Single{0.5f});
  list.StoreParamValue(2, Double{45000});
  list.StoreParamValue(3, Extended{1.0L / 3});
  list.StoreParamValue(4, Currency::FromScaled(12345));
  list.StoreParamValue(5, char{'q'});
  list.StoreParamValue(6, std::string("out"));
  list.StoreParamValue(7, true);
  list.StoreParamValue(8, Variant(Integer{3}));
  // The value crosses as a TObject* and lands in a TComponent* variable. The class given at the
  // declaration is what lets the list check it first.
  list.StoreParamValue(9, static_cast<TObject*>(comp.get()));
  list.StoreParamValue(10, Integer{utMillimeters});
  EXPECT_EQ(i, 7);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(d, 45000);
  EXPECT_EQ(x, 1.0L / 3);
  EXPECT_EQ(c, Currency::FromScaled(12345));
  EXPECT_EQ(ch, 'q');
  EXPECT_EQ(str, "out");
  EXPECT_TRUE(b);
  EXPECT_EQ(VarToStr(v), "3");
  EXPECT_EQ(o, comp.get());
  EXPECT_EQ(e, utMillimeters);
}

// Every misuse must raise ERTTIError and not write through a pointer of the wrong type. The list
// knows its variables only by address, so these checks are all that keeps the types apart.
TEST(ppRTTI, ParamListMisuseRaises) {
  TraParamList list;
  list.DeclareParam("I", rkInteger);
  list.DeclareParam("E", rkEnum);
  list.DeclareParam("O", rkObject, TComponent::StaticClass());
  list.DeclareParam("Page", rkObjectRef);
  list.DeclareParam("Str", rkString);

  // Variables of the wrong type for the kind.
  Double dbl = 0;
  std::string str;
  TppUnitType unit = utInches;
  Integer integer = 0;
  TComponent* comp = nullptr;
  EXPECT_THROW(list.BindParam(0, &dbl), ERTTIError);
  EXPECT_THROW(list.BindParam(0, &unit), ERTTIError);   // an enumeration is no integer
  EXPECT_THROW(list.BindParam(1, &str), ERTTIError);
  EXPECT_THROW(list.BindParam(2, &integer), ERTTIError);
  EXPECT_THROW(list.BindParam(3, &comp), ERTTIError);   // object references bind the object itself
  // The reverse mistake: an rkObject parameter needs the address of a pointer variable, so binding
  // an object directly is refused, even a null one.
  EXPECT_THROW(list.BindParamObject(2, nullptr), ERTTIError);
  EXPECT_THROW(list.BindParam(4, &integer), ERTTIError);

  // Unbound, out of range, unknown, and values of another kind.
  EXPECT_THROW(list.FetchParamValue(0), ERTTIError);
  EXPECT_THROW(list.StoreParamValue(0, Integer{1}), ERTTIError);
  // Five parameters are declared, so the valid positions are 0 to 4 and 5 is the first one
  // outside.
  EXPECT_THROW(list.FetchParamValue(5), ERTTIError);
  EXPECT_THROW(list.CopyParamDescriptor(-1), ERTTIError);
  EXPECT_THROW(list.FetchParamValue("Nope"), ERTTIError);
  list.BindParam(0, &integer);
  // A good binding does not loosen the check on the value: text is not turned into a number.
  EXPECT_THROW(list.StoreParamValue(0, std::string("1")), ERTTIError);
  // An object of a class the parameter does not take.
  list.BindParam(2, &comp);
  TStringList notAComponent;
  // The class is checked before the store, so the variable still holds null afterwards.
  EXPECT_THROW(list.StoreParamValue(2, static_cast<TObject*>(&notAComponent)), ERTTIError);
  EXPECT_EQ(comp, nullptr);

  // A line added around DeclareParam is not a parameter.
  list.AddObject("Stray", &integer);
  // The added line sits at position 5, within the list's count, but has no descriptor. The
  // attached pointer must not be taken for one, or the list would read an Integer as a descriptor.
  EXPECT_THROW(list.CopyParamDescriptor(5), ERTTIError);
}

TEST(ppRTTI, EnumerationParameterRefusesOrdinalsItsTypeLacks) {
  // A receiver's value must name a value of the sender's enumeration.
  TraParamList list;
  // The type name is what lets the list look up the valid ordinals.
  list.DeclareParam("Units", rkEnum, nullptr, "TppUnitType", false, true);
  TppUnitType units = utInches;
  list.BindParam(0, &units);
  // Taken from the type information, so the test still fits when values are added to the
  // enumeration. The null pointer only selects the type and is never read.
  const Integer count = static_cast<Integer>(TypeInfoOf(static_cast<const TppUnitType*>(nullptr))->EnumNames.size());
  // One below the first ordinal, the first one past the end and one far outside, so an error by
  // one at either edge would show.
  for (Integer bad : {-1, count, 99}) {
    EXPECT_THROW(list.StoreParamValue(0, bad), ERTTIError) << bad;
    EXPECT_EQ(units, utInches) << bad;
  }
  // The last valid ordinal is count - 1 and must pass, which shows that the upper limit is not too
  // strict.
  list.StoreParamValue(0, Integer{count - 1});
  EXPECT_EQ(static_cast<Integer>(units), count - 1);
}

// The list only borrows what is bound to it. Destroying it must free the list and its descriptors
// and leave the four bound objects to their owners.
TEST(ppRTTI, FreedParamListLeavesBoundStorageAlone) {
  // Storage of every lifetime: heap, stack and a component; a list that
  // freed any of it would be caught by the sanitizer or by the checks below.
  auto heapText = std::make_unique<std::string>("heap");
  auto heapNumber = std::make_unique<Integer>(5);
  Variant stackVariant(std::string("stack"));
  TComponentPtr<TComponent> page(new TComponent(nullptr));
  page->SetName("Page1");
  {
    // Held by a pointer inside a block, so the list is gone before the checks that follow, while
    // the bound storage lives on.
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Text", rkString);
    list->DeclareParam("Number", rkInteger);
    list->DeclareParam("V", rkVariant);
    list->DeclareParam("Page", rkObjectRef);
    list->BindParam(0, heapText.get());
    list->BindParam(1, heapNumber.get());
    list->BindParam(2, &stackVariant);
    list->BindParamObject(3, page.get());
    // Writing once through the list shows that it really was bound to the heap string, so the
    // later check is not about storage it never touched.
    list->StoreParamValue(0, std::string("changed"));
  }
  EXPECT_EQ(*heapText, "changed");
  EXPECT_EQ(*heapNumber, 5);
  EXPECT_EQ(VarToStr(stackVariant), "stack");
  EXPECT_EQ(page->GetName(), "Page1");
}

// ---- the wrapper registry ------------------------------------------------------------------------

class TRtA : public TComponent {
  FOLIAN_CLASS(TRtA, TComponent)
 public:
  using TComponent::TComponent;
};
// The four classes form one line of descent, each below the one before. The lookups need this to
// tell a class with its own wrapper from one that must take an ancestor's.
class TRtB : public TRtA {
  FOLIAN_CLASS(TRtB, TRtA)
 public:
  using TRtA::TRtA;
};
class TRtC : public TRtB {
  FOLIAN_CLASS(TRtC, TRtB)
 public:
  using TRtB::TRtB;
};
class TRtD : public TRtC {
  FOLIAN_CLASS(TRtD, TRtC)
 public:
  using TRtC::TRtC;
};
FOLIAN_IMPLEMENT_CLASS(TRtA, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TRtB, TRtA, nullptr)
FOLIAN_IMPLEMENT_CLASS(TRtC, TRtB, nullptr)
FOLIAN_IMPLEMENT_CLASS(TRtD, TRtC, nullptr)

class TraTRtARTTI : public TraTComponentRTTI {
  FOLIAN_CLASS(TraTRtARTTI, TraTComponentRTTI)
 public:
  // The registry files a wrapper under the class this names. Without the override the wrapper
  // would answer for the class its parent describes.
  TClass DescribedClass() const override { return TRtA::StaticClass(); }
};
// Descends from the wrapper of TRtA, so for TRtB and below both apply and this one counts as the
// more derived.
class TraTRtBRTTI : public TraTRtARTTI {
  FOLIAN_CLASS(TraTRtBRTTI, TraTRtARTTI)
 public:
  TClass DescribedClass() const override { return TRtB::StaticClass(); }
};
// A second wrapper of TRtB.
class TraTRtBOtherRTTI : public TraTRtARTTI {
  FOLIAN_CLASS(TraTRtBOtherRTTI, TraTRtARTTI)
 public:
  TClass DescribedClass() const override { return TRtB::StaticClass(); }
};
// Describes TRtC, but is no descendant of TRtB's wrapper.
class TraTRtCRTTI : public TraTComponentRTTI {
  FOLIAN_CLASS(TraTRtCRTTI, TraTComponentRTTI)
 public:
  TClass DescribedClass() const override { return TRtC::StaticClass(); }
};
FOLIAN_IMPLEMENT_CLASS(TraTRtARTTI, TraTComponentRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTRtBRTTI, TraTRtARTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTRtBOtherRTTI, TraTRtARTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTRtCRTTI, TraTComponentRTTI, nullptr)

namespace {

// Short names for the shared instances. ppRTTIInstance hands out the same object each time, so the
// tests can compare wrappers by address.
const TraRTTI* WA() { return ppRTTIInstance<TraTRtARTTI>(); }
const TraRTTI* WB() { return ppRTTIInstance<TraTRtBRTTI>(); }
const TraRTTI* WBOther() { return ppRTTIInstance<TraTRtBOtherRTTI>(); }
const TraRTTI* WC() { return ppRTTIInstance<TraTRtCRTTI>(); }

class ppRTTIRegistry : public ::testing::Test {
 protected:
  // The registry is shared by the whole program, so the wrappers of these tests are removed even
  // after a failure. Some of them were never registered in a given test, and removing those has to
  // do nothing.
  void TearDown() override {
    for (const TraRTTI* w : {WC(), WBOther(), WB(), WA()}) ppUnregisterRTTIClass(w);
  }
};

}  // namespace

TEST_F(ppRTTIRegistry, UnitStartUpRegistersTheBaseWrappers) {
  struct Case {
    TClass cls;
    const TraRTTI* wrapper;
  };
  // TStringList and TRtD have no entry of their own and show the fallback: one gets the plain
  // object wrapper, the other the component wrapper, which is the nearest that applies.
  const Case cases[] = {
      {TObject::StaticClass(), ppRTTIInstance<TraTObjectRTTI>()},
      {TStringList::StaticClass(), ppRTTIInstance<TraTObjectRTTI>()},  // no persistent wrapper entry
      {TComponent::StaticClass(), ppRTTIInstance<TraTComponentRTTI>()},
      {TRtD::StaticClass(), ppRTTIInstance<TraTComponentRTTI>()},
      {TppCommunicator::StaticClass(), ppRTTIInstance<TraTppCommunicatorRTTI>()},
      {TppRelative::StaticClass(), ppRTTIInstance<TraTppRelativeRTTI>()},
      {TppTreeNode::StaticClass(), ppRTTIInstance<TraTppTreeNodeRTTI>()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(c.cls), c.wrapper) << c.cls->ClassName();
  // Registering a wrapper also makes its class known to GetClass by name. The persistent wrapper
  // is used as a parent but not registered, so its name finds nothing.
  EXPECT_EQ(GetClass("TraTObjectRTTI"), TraTObjectRTTI::StaticClass());
  EXPECT_EQ(GetClass("TraTPersistentRTTI"), nullptr);
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(nullptr), nullptr);
}

TEST_F(ppRTTIRegistry, FindsExactEntryElseMostDerivedApplicableWrapper) {
  // The order matters for TRtD below: two unrelated wrappers apply to it and the one registered
  // first wins, so WB() has to come before WC().
  ppRegisterRTTIClass(WA());
  ppRegisterRTTIClass(WB());
  ppRegisterRTTIClass(WC());
  struct Case {
    TClass cls;
    const TraRTTI* wrapper;
  };
  const Case cases[] = {
      {TRtA::StaticClass(), WA()},
      {TRtB::StaticClass(), WB()},
      // Exact name, though TRtB's wrapper derives further from the base wrappers.
      {TRtC::StaticClass(), WC()},
      // No entry of its own: TRtB's and TRtC's wrappers both apply and are
      // unrelated, so the one found first stays.
      {TRtD::StaticClass(), WB()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(c.cls), c.wrapper) << c.cls->ClassName();
  EXPECT_EQ(GetClass("TraTRtBRTTI"), TraTRtBRTTI::StaticClass());

  // Without TRtC's wrapper, TRtC and TRtD get their nearest ancestor's.
  ppUnregisterRTTIClass(WC());
  // With its exact entry gone, TRtC falls back to the wrapper of TRtB, as any class without an
  // entry does, and the name of the removed wrapper class is forgotten too.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtC::StaticClass()), WB());
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtD::StaticClass()), WB());
  EXPECT_EQ(GetClass("TraTRtCRTTI"), nullptr);
}

// A class keeps its first wrapper. A second one for the same class is ignored without an error,
// and its name is not made known either.
TEST_F(ppRTTIRegistry, FirstRegistrationOfAClassStays) {
  ppRegisterRTTIClass(WB());
  ppRegisterRTTIClass(WBOther());
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtB::StaticClass()), WB());
  EXPECT_EQ(GetClass("TraTRtBOtherRTTI"), nullptr);
  // Removing the ignored one leaves the first in place.
  ppUnregisterRTTIClass(WBOther());
  // Removal has to compare the wrapper itself and not just the class it describes; otherwise the
  // ignored wrapper would take out the one in use.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtB::StaticClass()), WB());
  ppUnregisterRTTIClass(WB());
  // The ignored wrapper was not kept in reserve: once the first is gone, the lookup falls back to
  // the component wrapper.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtB::StaticClass()), ppRTTIInstance<TraTComponentRTTI>());
}

TEST_F(ppRTTIRegistry, UnitRegistrationHoldsItsWrappersInOrderForItsLifetime) {
  using Wrappers = TraRegistration<TraTRtARTTI, TraTRtBOtherRTTI, TraTRtBRTTI, TraTRtCRTTI>;
  // The base wrappers are registered already, so the test measures against the state it finds and
  // not against an empty registry.
  const std::vector<const TraRTTI*> before = TraRTTIClassRegistry::RegisteredWrappers();
  std::vector<const TraRTTI*> registered = before;
  // TRtB's wrapper named first is the one that stays.
  registered.insert(registered.end(), {WA(), WBOther(), WC()});
  {
    // The object registers its wrappers when it is made and removes them when the block ends. WB()
    // is in the list of types but is skipped, because WBOther() is named before it and describes
    // the same class.
    const Wrappers registration;
    EXPECT_EQ(TraRTTIClassRegistry::RegisteredWrappers(), registered);
    EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtB::StaticClass()), WBOther());
  }
  // Comparing the whole list, and not just the lookups, shows that nothing was left behind and
  // that the earlier entries kept their order.
  EXPECT_EQ(TraRTTIClassRegistry::RegisteredWrappers(), before);
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtB::StaticClass()), ppRTTIInstance<TraTComponentRTTI>());
  for (const char* name : {"TraTRtARTTI", "TraTRtBOtherRTTI", "TraTRtCRTTI"})
    EXPECT_EQ(GetClass(name), nullptr) << name;

  // The same through the calls a counted unit registration makes.
  Wrappers::Register();
  // The static calls must give the same list as the object did, again without WB().
  EXPECT_EQ(TraRTTIClassRegistry::RegisteredWrappers(), registered);
  Wrappers::Unregister();
  EXPECT_EQ(TraRTTIClassRegistry::RegisteredWrappers(), before);
}

// Four readers look classes up while one writer registers and removes wrappers. A reader may see
// any stage of the change, but never an answer that was wrong at every moment.
TEST_F(ppRTTIRegistry, LooksUpWhileOtherThreadsRegister) {
  // Stays registered for the whole test, so a lookup of TRtD can never fall through to the
  // component wrapper, whatever the writer is doing.
  ppRegisterRTTIClass(WA());
  std::atomic<bool> stop{false};
  // The readers count wrong answers here and the test checks the sum after joining them, so they
  // need no test macros of their own.
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop) {
        const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TRtD::StaticClass());
        // Three answers are right, depending on the moment: WB() or WC() while registered, else
        // WA().
        if (w != WA() && w != WB() && w != WC()) ++wrong;
        // TRtA has an exact entry that the writer never touches, so here only one answer will do.
        if (TraRTTIClassRegistry::FindRTTIClass(TRtA::StaticClass()) != WA()) ++wrong;
      }
    });
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      ppRegisterRTTIClass(WB());
      ppRegisterRTTIClass(WC());
      ppUnregisterRTTIClass(WB());
      ppUnregisterRTTIClass(WC());
    }
  });
  // The writer is joined before stop is set, so the readers go on looking up until its last round
  // is done.
  writer.join();
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(wrong, 0);
  // Every round removes what it added, so in the end WA() is again the nearest wrapper for TRtD.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TRtD::StaticClass()), WA());
}

// ---- the communicator, relative and tree node wrappers -----------------------------------------------

namespace {

// A parent that records the child type of each child as it joins.
class TFilingParent : public TppRelative {
 public:
  using TppRelative::TppRelative;
  // The type is noted before the inherited call, so it shows what the child said at the moment it
  // joined. Null is passed on without a note.
  void AddChild(TppRelative* aChild) override {
    if (aChild) filed.push_back(aChild->GetChildType());
    TppRelative::AddChild(aChild);
  }
  std::vector<Integer> filed;
};

}  // namespace

TEST(ppRTTI, CommunicatorAndRelativeMembers) {
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppRelative::StaticClass());
  TComponentPtr<TFilingParent> parent(new TFilingParent(nullptr));
  // Declared after the parent, so it is destroyed before it when the test ends.
  TComponentPtr<TppRelative> first(new TppRelative(nullptr));
  // A plain pointer, because the test takes this child away from its parent later and then frees
  // it by hand.
  TppRelative* child = new TppRelative(nullptr);
  first->SetParent(parent.get());
  child->SetParent(parent.get());

  ASSERT_TRUE(w->WritePropertyValue(child, "UserName", std::string("Detail")));
  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(child, "username", v));
  EXPECT_EQ(v, TraValue(std::string("Detail")));

  struct Read {
    TObject* object;
    const char* name;
    TraValue value;
  };
  // child joined second, so both its Index and its Position are 1. The parent has no parent of its
  // own and so answers -1 for Index.
  const Read reads[] = {
      {parent.get(), "ChildCount", Integer{2}},       {parent.get(), "AllChildCount", Integer{2}},
      {child, "Index", Integer{1}},                   {parent.get(), "Index", Integer{-1}},
      {child, "Parent", static_cast<TObject*>(parent.get())}, {child, "FreeingChildren", false},
      {child, "OrderedChildren", false},              {child, "Position", Integer{1}},
  };
  for (const Read& r : reads) {
    TraValue got;
    ASSERT_TRUE(w->ReadPropertyValue(r.object, r.name, got)) << r.name;
    EXPECT_EQ(got, r.value) << r.name;
  }
  TraMemberDescriptor d;
  ASSERT_TRUE(w->DescribeMember(TppRelative::StaticClass(), "Parent", d));
  EXPECT_EQ(d.ClassType, TppRelative::StaticClass());
  for (const char* ro : {"ChildCount", "AllChildCount", "Index", "FreeingChildren", "OrderedChildren"}) {
    ASSERT_TRUE(w->DescribeMember(TppRelative::StaticClass(), ro, d));
    EXPECT_TRUE(d.ReadOnly) << ro;
    // The value has to be of the property's own kind, a boolean for two of them and an Integer for
    // the others. A value of another kind would not test the read-only answer.
    EXPECT_FALSE(w->WritePropertyValue(child, ro, ro == std::string("FreeingChildren") ||
                                                          ro == std::string("OrderedChildren")
                                                      ? TraValue(true)
                                                      : TraValue(Integer{0})))
        << ro;
  }

  // Writing ChildType refiles the child under its parent with the new type.
  parent->filed.clear();
  ASSERT_TRUE(w->WritePropertyValue(child, "ChildType", Integer{4}));
  // One entry means the child joined once more, and the 4 shows that its new type was already set
  // when AddChild ran. A parent that sorts its children by type relies on this order.
  EXPECT_EQ(parent->filed, std::vector<Integer>{4});
  EXPECT_EQ(child->GetParent(), parent.get());

  ASSERT_TRUE(w->WritePropertyValue(child, "Position", Integer{0}));
  EXPECT_EQ(parent->GetChild(0), child);
  // Null takes the child out of its parent. Only first is left there, which gives the count of 1.
  ASSERT_TRUE(w->WritePropertyValue(child, "Parent", static_cast<TObject*>(nullptr)));
  EXPECT_EQ(parent->GetChildCount(), 1);
  // No parent holds the child any more and it was made without an owner, so the test has to free
  // it.
  child->Free();
}

TEST(ppRTTI, TreeNodeMembers) {
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppTreeNode::StaticClass());
  TComponentPtr<TppTreeNode> root(new TppTreeNode(nullptr));
  // Both nodes are made by root and live under it, so only root needs a TComponentPtr.
  TppTreeNode* a = root->Add();
  TppTreeNode* b = root->Add();

  TraMemberDescriptor d;
  ASSERT_TRUE(w->DescribeMember(TppTreeNode::StaticClass(), "childnodes", d));
  // An indexed property has no plain value to read. It is described with parameters and called
  // through InvokeMethod, with the index and the result as bound variables.
  EXPECT_TRUE(d.IsArrayProperty);
  EXPECT_EQ(d.Name, "ChildNodes");
  EXPECT_EQ(d.ClassType, TppTreeNode::StaticClass());
  Integer index = 1;
  TppTreeNode* result = nullptr;
  // Found by name and not by number, so the test does not depend on the order in which the wrapper
  // declares them.
  d.Params->BindParam(d.Params->IndexOfParam("Index"), &index);
  d.Params->BindParam(d.Params->IndexOfParam("Result"), &result);
  ASSERT_TRUE(w->InvokeMethod(root.get(), "ChildNodes", d.Params.get()));
  EXPECT_EQ(result, b);

  ASSERT_TRUE(w->DescribeMember(TppTreeNode::StaticClass(), "GetNext", d));
  // Describing GetNext replaced the parameter list in d, and the earlier bindings went with the
  // old list, so result has to be bound again.
  d.Params->BindParam(0, &result);
  ASSERT_TRUE(w->InvokeMethod(a, "GetNext", d.Params.get()));
  EXPECT_EQ(result, b);

  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(root.get(), "AbsoluteChildNodeCount", v));
  EXPECT_EQ(v, TraValue(Integer{2}));
  ASSERT_TRUE(w->WritePropertyValue(b, "ParentNode", static_cast<TObject*>(a)));
  EXPECT_EQ(b->GetParentNode(), a);
  ASSERT_TRUE(w->ReadPropertyValue(b, "Level", v));
  // Levels count from the root at 0: a is at 1, and b, just moved under a, is at 2. The level
  // follows from the place in the tree, so writing it is refused.
  EXPECT_EQ(v, TraValue(Integer{2}));
  EXPECT_FALSE(w->WritePropertyValue(b, "Level", Integer{0}));

  TStringList names;
  w->ListMemberNames(TppTreeNode::StaticClass(), &names);
  // The names come from different layers, from ChildNodes of the node wrapper down to ClassName of
  // the object wrapper, so a layer that forgot to call its parent's listing would leave a gap.
  for (const char* n : {"ChildNodes", "CloneNode", "ParentNode", "UserName", "Parent", "Owner", "ClassName"})
    EXPECT_GE(names.IndexOf(n), 0) << n;
}

// ---- events carry their parameters -------------------------------------------------------------

inline constexpr Integer evTestPageEvent = 200;

// A sender whose event passes the page it is about and lets listeners veto.
class TTestPageSender : public TppCommunicator {
  FOLIAN_CLASS(TTestPageSender, TppCommunicator)

 public:
  using TppCommunicator::TppCommunicator;

  // Sends the event about aPage; answers what the listeners left in "Accept".
  bool SendPage(TComponent* aPage) {
    // The list is made from the declarations of the wrapper registered for this sender's class.
    // That wrapper has to be registered first, as there is no list for an event nobody declares,
    // and the next lines use it at once.
    std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnPageEvent");
    // Starts as false, so the answer is a refusal unless a listener stores true.
    bool accept = false;
    // The two bindings differ: Page is an object reference and takes the object itself, while
    // Accept takes the address of a variable that listeners can change.
    params->BindParamObject(params->IndexOfParam("Page"), aPage);
    params->BindParam(params->IndexOfParam("Accept"), &accept);
    SendEventNotify(this, evTestPageEvent, params.get());
    return accept;
  }
};
FOLIAN_IMPLEMENT_CLASS(TTestPageSender, TppCommunicator, nullptr)

class TraTTestPageSenderRTTI : public TraTppCommunicatorRTTI {
  FOLIAN_CLASS(TraTTestPageSenderRTTI, TraTppCommunicatorRTTI)

 public:
  // Files this wrapper under the sender's class, which is how ppCreateEventParamList gets to it.
  TClass DescribedClass() const override { return TTestPageSender::StaticClass(); }
  void ListEventNames(TClass aClass, TStrings* aNames) const override {
    // The parent's events go in first and the new one follows. Leaving out this call would hide
    // the inherited events.
    TraTppCommunicatorRTTI::ListEventNames(aClass, aNames);
    ppAddMethodName(aNames, "OnPageEvent");
  }
  // Answers for its own event, in any case of letters, and passes every other name to the parent
  // wrapper. CreateParamList has to follow the same rule, or the two would disagree about which
  // events exist.
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override {
    if (SameText(aName, "OnPageEvent")) {
      DescribeEvent("OnPageEvent", evTestPageEvent, true, aDesc);
      return true;
    }
    return TraTppCommunicatorRTTI::DescribeMember(aClass, aName, aDesc);
  }
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override {
    if (!SameText(aName, "OnPageEvent")) return TraTppCommunicatorRTTI::CreateParamList(aName);
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Page", rkObjectRef);
    // The last argument marks Accept as a parameter that listeners may write to.
    list->DeclareParam("Accept", rkBoolean, nullptr, {}, false, true);
    return list;
  }
};
FOLIAN_IMPLEMENT_CLASS(TraTTestPageSenderRTTI, TraTppCommunicatorRTTI, nullptr)

TEST(ppRTTI, EventParametersReachListenersAndComeBack) {
  // Has to come before the first send, since SendPage gets its parameters through the registered
  // wrapper.
  ppRegisterRTTIClass(ppRTTIInstance<TraTTestPageSenderRTTI>());
  TComponentPtr<TTestPageSender> sender(new TTestPageSender(nullptr));
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  TComponentPtr<TComponent> page(new TComponent(nullptr));
  listener->SetEventSet({evTestPageEvent});
  TObject* seenPage = nullptr;
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer aEventID, TraParamList* aParams) {
    ASSERT_EQ(aEventID, evTestPageEvent);
    ASSERT_NE(aParams, nullptr);
    seenPage = std::get<TObject*>(aParams->FetchParamValue("Page"));
    // The listener sees the sender's starting value before it changes it.
    EXPECT_EQ(aParams->FetchParamValue("Accept"), TraValue(false));
    aParams->StoreParamValue("Accept", true);
  });
  sender->AddEventNotify(listener.get());

  // The true stored by the listener went straight into the local variable of SendPage, which
  // returns it.
  EXPECT_TRUE(sender->SendPage(page.get()));
  EXPECT_EQ(seenPage, page.get());

  TraMemberDescriptor d;
  ASSERT_TRUE(ppRTTIInstance<TraTTestPageSenderRTTI>()->DescribeMember(TTestPageSender::StaticClass(),
                                                                         "OnPageEvent", d));
  EXPECT_EQ(d.EventId, evTestPageEvent);
  // The registry outlives this test and this test has no fixture to clean up after it, so the
  // wrapper is removed here.
  ppUnregisterRTTIClass(ppRTTIInstance<TraTTestPageSenderRTTI>());
}

// ---- event parameter lists: declarations taken once, every list its own ----------------------

// A sender whose wrapper counts how often it is asked for its events'
// declarations. "OnCount" declares one parameter of each sort, "OnQuiet" has
// no list, "OnOdd" makes a list with a line that is no declaration.
class TTestCountedSender : public TppCommunicator {
  FOLIAN_CLASS(TTestCountedSender, TppCommunicator)

 public:
  using TppCommunicator::TppCommunicator;
};
FOLIAN_IMPLEMENT_CLASS(TTestCountedSender, TppCommunicator, nullptr)

// A class of its own that takes its parent's wrapper.
class TTestCountedSenderChild : public TTestCountedSender {
  FOLIAN_CLASS(TTestCountedSenderChild, TTestCountedSender)

 public:
  using TTestCountedSender::TTestCountedSender;
};
FOLIAN_IMPLEMENT_CLASS(TTestCountedSenderChild, TTestCountedSender, nullptr)

std::atomic<int> gDeclarationsAsked{0};

class TraTTestCountedSenderRTTI : public TraTppCommunicatorRTTI {
  FOLIAN_CLASS(TraTTestCountedSenderRTTI, TraTppCommunicatorRTTI)

 public:
  TClass DescribedClass() const override { return TTestCountedSender::StaticClass(); }
  // The counter goes up just for the three events declared here; names passed on to the parent
  // wrapper are not counted. The tests read from it whether a list came from the wrapper or from
  // declarations kept earlier.
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override {
    if (SameText(aName, "OnCount")) {
      ++gDeclarationsAsked;
      auto list = std::make_unique<TraParamList>();
      list->DeclareParam("Page", rkObjectRef);
      list->DeclareParam("Accept", rkBoolean, nullptr, {}, false, true);
      list->DeclareParam("Text", rkString, nullptr, {}, true, false);
      list->DeclareParam("Units", rkEnum, nullptr, "TppUnitType");
      list->DeclareParam("Owner", rkObject, TComponent::StaticClass());
      return list;
    }
    if (SameText(aName, "OnQuiet")) {
      ++gDeclarationsAsked;
      // Null says that the event has no parameters. This answer has to be remembered as well, or
      // each send of a quiet event would ask again.
      return nullptr;
    }
    if (SameText(aName, "OnOdd")) {
      ++gDeclarationsAsked;
      auto list = std::make_unique<TraParamList>();
      list->DeclareParam("Value", rkInteger);
      // A plain line without a descriptor. Such a list cannot be rebuilt from its declarations, so
      // it may not be kept and reused.
      list->Add("a line of its own");
      return list;
    }
    return TraTppCommunicatorRTTI::CreateParamList(aName);
  }
};
FOLIAN_IMPLEMENT_CLASS(TraTTestCountedSenderRTTI, TraTppCommunicatorRTTI, nullptr)

// Another wrapper for the same class, declaring "OnCount" differently.
class TraTTestCountedSenderOtherRTTI : public TraTppCommunicatorRTTI {
  FOLIAN_CLASS(TraTTestCountedSenderOtherRTTI, TraTppCommunicatorRTTI)

 public:
  TClass DescribedClass() const override { return TTestCountedSender::StaticClass(); }
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override {
    if (!SameText(aName, "OnCount")) return TraTppCommunicatorRTTI::CreateParamList(aName);
    // Counts in the same variable as the first wrapper, so the tests see the sum of both.
    ++gDeclarationsAsked;
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Other", rkDouble);
    return list;
  }
};
FOLIAN_IMPLEMENT_CLASS(TraTTestCountedSenderOtherRTTI, TraTppCommunicatorRTTI, nullptr)

namespace {

// A comparable copy of a declaration. It leaves out the bound variable on purpose to compare what
// was declared and not what is bound at the moment.
struct DeclaredParam {
  std::string Name;
  TraRTTIKind DataType;
  TClass ClassType;
  std::string TypeName;
  bool IsConst, IsVar;
  bool operator==(const DeclaredParam&) const = default;
};

std::vector<DeclaredParam> Declarations(const TraParamList& aList) {
  std::vector<DeclaredParam> out;
  for (Integer i = 0; i < aList.GetCount(); ++i) {
    // Raises for a line that is no declared parameter, so this helper serves only for lists made
    // purely of declarations.
    const TraParamDescriptor& d = aList.GetParamDescriptor(i);
    // The line's text and the descriptor's name are kept in two places and have to agree.
    EXPECT_EQ(aList.Get(i), d.Name);
    out.push_back({d.Name, d.DataType, d.ClassType, d.TypeName, d.IsConst, d.IsVar});
  }
  return out;
}

const std::vector<DeclaredParam> kCountDeclarations = {
    {"Page", rkObjectRef, nullptr, "", false, false},
    {"Accept", rkBoolean, nullptr, "", false, true},
    {"Text", rkString, nullptr, "", true, false},
    {"Units", rkEnum, nullptr, "TppUnitType", false, false},
    {"Owner", rkObject, TComponent::StaticClass(), "", false, false},
};

// Registers the counting wrapper and sets the counter to zero before each test, so every expected
// count starts from nothing.
class EventParamListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppRegisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderRTTI>());
    gDeclarationsAsked = 0;
  }
  void TearDown() override {
    // Only one test registers this second wrapper. It is removed in every case, in the event that
    // the test stopped halfway.
    ppUnregisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderOtherRTTI>());
    ppUnregisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderRTTI>());
  }
  TComponentPtr<TTestCountedSender> sender{new TTestCountedSender(nullptr)};
};

}  // namespace

TEST_F(EventParamListTest, DeclarationsAreTakenOnceAndEveryCallGetsAListOfItsOwn) {
  std::unique_ptr<TraParamList> first = ppCreateEventParamList(sender.get(), "OnCount");
  std::unique_ptr<TraParamList> second = ppCreateEventParamList(sender.get(), "OnCount");
  // This class has no wrapper of its own and takes its parent's. The declarations are still kept
  // apart for each sender class, which accounts for the second request.
  TComponentPtr<TTestCountedSenderChild> child(new TTestCountedSenderChild(nullptr));
  std::unique_ptr<TraParamList> ofChild = ppCreateEventParamList(child.get(), "OnCount");
  ASSERT_TRUE(first && second && ofChild);
  // Sharing one list would mix the bindings of two sends, so each call has to get a new one.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(Declarations(*first), kCountDeclarations);
  EXPECT_EQ(Declarations(*second), kCountDeclarations);
  EXPECT_EQ(Declarations(*ofChild), kCountDeclarations);
  EXPECT_EQ(gDeclarationsAsked, 2);  // once for each sender class

  // Events without a list stay without one, and are asked for once too.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ppCreateEventParamList(sender.get(), "OnQuiet"), nullptr);
  // Two requests came from OnCount and one from OnQuiet: the three calls in the loop cost a single
  // request because the null answer is kept.
  EXPECT_EQ(gDeclarationsAsked, 3);
  // An unknown event and a null sender both give null and raise nothing.
  EXPECT_EQ(ppCreateEventParamList(sender.get(), "OnNoSuchEvent"), nullptr);
  EXPECT_EQ(ppCreateEventParamList(nullptr, "OnCount"), nullptr);

  // The wrapper answers names without regard to case; so do the lists.
  std::unique_ptr<TraParamList> lower = ppCreateEventParamList(sender.get(), "oncount");
  ASSERT_TRUE(lower);
  EXPECT_EQ(Declarations(*lower), kCountDeclarations);
}

// The handler binds, stores, adds, deletes and sorts on its own list. If the kept declarations
// were handed out themselves, the second send would already start with the Page line missing and
// an Extra line added.
TEST_F(EventParamListTest, WhatAHandlerDoesToItsListNeverReachesTheNextSend) {
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  listener->SetEventSet({evTestPageEvent});
  std::vector<std::vector<DeclaredParam>> seen;
  std::vector<TraValue> acceptSeen;
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer, TraParamList* aParams) {
    ASSERT_NE(aParams, nullptr);
    // Taken before the changes below, so each entry shows the list as it arrived and not as the
    // handler left it.
    seen.push_back(Declarations(*aParams));
    acceptSeen.push_back(aParams->FetchParamValue("Accept"));
    // The handler changes everything it can reach.
    aParams->StoreParamValue("Accept", true);
    aParams->StoreParamValue("Text", std::string("changed"));
    aParams->DeclareParam("Extra", rkInteger);
    aParams->Delete(0);
    aParams->SetSorted(true);
  });
  sender->AddEventNotify(listener.get());

  for (int send = 0; send < 3; ++send) {
    std::unique_ptr<TraParamList> params = ppCreateEventParamList(sender.get(), "OnCount");
    ASSERT_TRUE(params);
    // Nothing is bound yet: a value from an earlier send would show here.
    EXPECT_THROW(params->FetchParamValue("Accept"), ERTTIError);
    // A new variable for each send, starting as false. Seeing true on arrival would mean that a
    // binding or value was left over from the send before.
    bool accept = false;
    std::string text = "mine";
    params->BindParamObject(params->IndexOfParam("Page"), listener.get());
    params->BindParam(params->IndexOfParam("Accept"), &accept);
    params->BindParam(params->IndexOfParam("Text"), &text);
    sender->SendEventNotify(sender.get(), evTestPageEvent, params.get());
    // The handler's stores reach the sender although it deleted a line and sorted the list
    // afterwards, because they went into the bound variables at once.
    EXPECT_TRUE(accept);
    EXPECT_EQ(text, "changed");
  }
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], kCountDeclarations) << "send " << i;
    EXPECT_EQ(acceptSeen[i], TraValue(false)) << "send " << i;
  }
  // All three lists came from one request to the wrapper, so they are separate copies of the same
  // kept declarations.
  EXPECT_EQ(gDeclarationsAsked, 1);
}

TEST_F(EventParamListTest, ListsThatAreMoreThanTheirDeclarationsComeFromTheWrapperEachTime) {
  for (int i = 1; i <= 3; ++i) {
    std::unique_ptr<TraParamList> odd = ppCreateEventParamList(sender.get(), "OnOdd");
    ASSERT_TRUE(odd);
    // One declared parameter and the added plain line: a list rebuilt from declarations alone
    // would have only the first.
    ASSERT_EQ(odd->GetCount(), 2);
    EXPECT_EQ(odd->Get(1), "a line of its own");
    // The count rises with each call, so the wrapper is asked every time for a list of this sort.
    EXPECT_EQ(gDeclarationsAsked, i);
  }
}

TEST_F(EventParamListTest, AnotherWrapperForTheClassIsSeenAtOnce) {
  // Has the declarations of the first wrapper kept, so that the following steps can show them
  // being given up.
  ASSERT_TRUE(ppCreateEventParamList(sender.get(), "OnCount"));
  // The first wrapper has to be removed before the other is registered, since a second
  // registration for the same class would be ignored.
  ppUnregisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderRTTI>());
  ppRegisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderOtherRTTI>());
  std::unique_ptr<TraParamList> other = ppCreateEventParamList(sender.get(), "OnCount");
  ASSERT_TRUE(other);
  // Still getting the five old parameters here would mean that the kept declarations had outlived
  // the wrapper they came from.
  EXPECT_EQ(Declarations(*other), (std::vector<DeclaredParam>{{"Other", rkDouble, nullptr, "", false, false}}));

  ppUnregisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderOtherRTTI>());
  ppRegisterRTTIClass(ppRTTIInstance<TraTTestCountedSenderRTTI>());
  std::unique_ptr<TraParamList> again = ppCreateEventParamList(sender.get(), "OnCount");
  ASSERT_TRUE(again);
  EXPECT_EQ(Declarations(*again), kCountDeclarations);
  // One request for each change of wrapper: the first, the other, and the first again after its
  // return.
  EXPECT_EQ(gDeclarationsAsked, 3);
}

// IsDeclarationsOnly tells whether a list could be rebuilt from its declarations without loss.
// Each case changes one thing that a rebuilt list would lack: a binding, a line, its order, a
// setting, a handler or an open update.
TEST(ppRTTI, OnlyAListAsDeclaredIsDeclarationsOnly) {
  struct Case {
    const char* what;
    std::function<void(TraParamList&)> change;
    bool declarationsOnly;
  };
  // Captured by reference in the table, so the flag and the page have to be declared before it and
  // live as long as the loop.
  bool flag = false;
  TComponentPtr<TComponent> page(new TComponent(nullptr));
  const Case cases[] = {
      {"as declared", [](TraParamList&) {}, true},
      {"a parameter bound", [&](TraParamList& l) { l.BindParam(1, &flag); }, false},
      {"an object bound", [&](TraParamList& l) { l.BindParamObject(0, page.get()); }, false},
      {"an extra line", [](TraParamList& l) { l.Add("x"); }, false},
      {"a line renamed", [](TraParamList& l) { l.Put(0, "Renamed"); }, false},
      {"lines exchanged", [](TraParamList& l) { l.Exchange(0, 1); }, false},
      {"a line deleted", [](TraParamList& l) { l.Delete(0); }, false},
      {"sorted", [](TraParamList& l) { l.SetSorted(true); }, false},
      {"case-sensitive", [](TraParamList& l) { l.SetCaseSensitive(true); }, false},
      {"duplicates refused", [](TraParamList& l) { l.SetDuplicates(dupError); }, false},
      {"another delimiter", [](TraParamList& l) { l.SetDelimiter(';'); }, false},
      {"another quote", [](TraParamList& l) { l.SetQuoteChar('\''); }, false},
      {"another separator", [](TraParamList& l) { l.SetNameValueSeparator(':'); }, false},
      {"a change handler", [](TraParamList& l) { l.SetOnChange([](TStringList&) {}); }, false},
      {"a changing handler", [](TraParamList& l) { l.SetOnChanging([](TStringList&) {}); }, false},
      {"an update open", [](TraParamList& l) { l.BeginUpdate(); }, false},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that a change is judged alone and nothing carries over from the
    // case before.
    TraParamList list;
    list.DeclareParam("Page", rkObjectRef);
    list.DeclareParam("Accept", rkBoolean, nullptr, {}, false, true);
    c.change(list);
    EXPECT_EQ(list.IsDeclarationsOnly(), c.declarationsOnly) << c.what;
  }
}
