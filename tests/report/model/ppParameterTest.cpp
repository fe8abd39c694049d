// Parameters: values typed by DataType and their conversions, the list's
// look-up, insert mode and placeholder adoption, copying, streaming, and the
// list's script bridge.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/rtti/Filer.h"
#include "report/model/ppParameter.h"
#include "tests/TestSupport.h"

namespace {

// A report stand-in: the root of a stream, holding a parameter list as its child.
class TParamOwner : public TppRelative {
  FOLIAN_CLASS(TParamOwner, TppRelative)

 public:
  explicit TParamOwner(TComponent* aOwner) : TppRelative(aOwner) {}
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TParamOwner, TppRelative, nullptr)

namespace {

// The null pointer is passed for its static type alone, so that TypeInfoOf can be chosen by the
// enum; there is no object behind it to read.
const TTypeInfo* DataTypeInfo() { return TypeInfoOf(static_cast<const TppDataType*>(nullptr)); }
std::string DataTypeName(TppDataType t) { return GetEnumName(DataTypeInfo(), t); }

// Reads `binary` into `root`, with the test owner's class known to the reader.
void Read(const std::string& binary, TComponent* root) {
  // Registering on each call lets a test that streams run alone or in any order, with no set-up of
  // its own.
  RegisterClass(TParamOwner::StaticClass());
  ReadBinary(binary, root);
}

// The parameters of a list as "Name:DataType=Value" items.
std::string Describe(const TppParameterList& list) {
  // Items follow the list's index order, so comparing this text checks count, order, names, types
  // and values in one go. A new parameter reads "Customer:dtString=", with nothing after the
  // equals sign. The null state and the pick list do not show here, so tests that care about them
  // check them separately.
  std::string s;
  for (Integer i = 0; i < list.GetCount(); ++i) {
    const TppParameter* p = list.GetItem(i);
    if (!s.empty()) s += " ";
    s += p->GetName() + ":" + DataTypeName(p->GetDataType()) + "=" + VarToStr(p->GetValue());
  }
  return s;
}

// Besides the support check, this table drives the test of storing a type while reading or
// loading. A type added here must therefore also take part in that test without its value being
// converted.
const TppDataType kSupported[] = {dtBoolean, dtDateTime, dtInteger, dtSingle,
                                  dtDouble,  dtCurrency, dtString,  dtLargeInt};
// Each entry must be refused with its own name in the message, so a type that becomes supported
// has to move to the table above, or the refusal test fails.
const TppDataType kUnsupported[] = {dtChar, dtDate,    dtTime, dtExtended, dtBLOB,
                                    dtMemo, dtGraphic, dtLongint, dtGUID, dtNotKnown};

}  // namespace

// ---- a single parameter -------------------------------------------------------------------

TEST(Parameter, StartsAsAnEmptyStringThatIsNotNull) {
  TComponentPtr<TppParameter> p(new TppParameter(nullptr));
  EXPECT_EQ(p->GetDataType(), dtString);
  EXPECT_EQ(VarType(p->GetValue()), varString);
  EXPECT_EQ(VarToStr(p->GetValue()), "");
  // Being null is a flag of its own, apart from the value: an empty string counts as a value.
  EXPECT_FALSE(p->GetIsNull());
  // The order of these checks matters. GetPickList creates the list, so HasPickList has to be
  // asked before it to see the state without one.
  EXPECT_FALSE(p->HasPickList());
  EXPECT_EQ(p->GetPickList()->GetCount(), 0);  // created on first use
  EXPECT_TRUE(p->HasPickList());
}

TEST(Parameter, SupportsExactlyTheEightValueTypes) {
  for (TppDataType t : kSupported) EXPECT_TRUE(TppParameterDataTypeInfo::IsSupported(t)) << DataTypeName(t);
  for (TppDataType t : kUnsupported) EXPECT_FALSE(TppParameterDataTypeInfo::IsSupported(t)) << DataTypeName(t);
}

TEST(Parameter, MapsDataTypesAndVariantTypes) {
  TComponentPtr<TppParameter> p(new TppParameter(nullptr));
  // The unsupported types map to varUnknown rather than raising an error, so a caller of
  // DataTypeToVarType cannot rely on an exception to find out that a type is unsupported.
  const std::pair<TppDataType, TVarType> toVar[] = {
      {dtBoolean, varBoolean}, {dtDateTime, varDate},     {dtInteger, varInteger},
      {dtSingle, varSingle},   {dtDouble, varDouble},     {dtCurrency, varCurrency},
      {dtString, varString},   {dtLargeInt, varInt64},    {dtBLOB, varUnknown},
      {dtChar, varUnknown},    {dtDate, varUnknown},      {dtNotKnown, varUnknown}};
  for (const auto& [dt, vt] : toVar) EXPECT_EQ(p->DataTypeToVarType(dt), vt) << DataTypeName(dt);

  // This is not the inverse of the table above. Six integer kinds fold into dtInteger, so varWord
  // goes to dtInteger, which goes back to varInteger. The choice rests on the kind alone, not on
  // the value: varLongWord gives dtInteger whatever number it holds. Empty, null and unknown all
  // end at dtNotKnown.
  const std::pair<TVarType, TppDataType> toData[] = {
      {varSmallint, dtInteger}, {varInteger, dtInteger}, {varShortInt, dtInteger}, {varByte, dtInteger},
      {varWord, dtInteger},     {varLongWord, dtInteger}, {varSingle, dtSingle},   {varDouble, dtDouble},
      {varCurrency, dtCurrency}, {varDate, dtDateTime},  {varOleStr, dtString},    {varStrArg, dtString},
      {varString, dtString},    {varBoolean, dtBoolean}, {varInt64, dtLargeInt},   {varEmpty, dtNotKnown},
      {varNull, dtNotKnown},    {varUnknown, dtNotKnown}};
  for (const auto& [vt, dt] : toData) EXPECT_EQ(p->VarTypeToDataType(vt), dt) << VarTypeAsText(vt);
}

TEST(Parameter, SetValueConvertsToTheDataTypeOrRefusesAndKeepsTheOldValue) {
  // One conversion through SetValue: the parameter has the given type first, then receives the
  // input. Rows that are refused leave the text empty, since the loop compares them with the value
  // held before instead.
  struct Case {
    TppDataType type;
    Variant input;
    TVarType storedType;  // varEmpty: the conversion is refused
    std::string text;     // the stored value as text
  };
  // The rows pair each kind of success with its limits. 3000000000 is above 2147483647, so
  // dtInteger refuses it while dtLargeInt holds it; 1e30 is beyond 64 bits too, and 1e300 beyond a
  // single. The empty string is refused for dtInteger here, although a change of data type turns a
  // stored empty string into 0.
  const Case cases[] = {
      {dtString, Variant(42), varString, "42"},
      {dtString, Variant(true), varString, "True"},
      {dtInteger, Variant("17"), varInteger, "17"},
      {dtInteger, Variant(2.0), varInteger, "2"},
      {dtInteger, Variant(3000000000LL), varEmpty, ""},   // beyond 32 bits: refused, not wrapped
      {dtInteger, Variant("abc"), varEmpty, ""},
      {dtInteger, Variant(""), varEmpty, ""},
      {dtLargeInt, Variant(3000000000LL), varInt64, "3000000000"},
      {dtLargeInt, Variant("-9000000000"), varInt64, "-9000000000"},
      {dtLargeInt, Variant(1e30), varEmpty, ""},
      {dtSingle, Variant(1.5), varSingle, "1.5"},
      {dtSingle, Variant(1e300), varEmpty, ""},
      {dtDouble, Variant("2.25"), varDouble, "2.25"},
      {dtCurrency, Variant(12.5), varCurrency, "12.5"},
      {dtCurrency, Variant(1e300), varEmpty, ""},
      {dtBoolean, Variant(1), varBoolean, "True"},
      {dtBoolean, Variant("False"), varBoolean, "False"},
      {dtBoolean, Variant("maybe"), varEmpty, ""},
      {dtDateTime, VarFromDateTime(45000.5), varDate, ""},
      {dtDateTime, Variant("not a date"), varEmpty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DataTypeName(c.type) + " <- " + VarToStr(c.input));
    TComponentPtr<TppParameter> p(new TppParameter(nullptr));
    p->SetDataType(c.type);
    // Null sets the flag and leaves the value alone. Starting from that state makes both outcomes
    // visible: an accepted value must clear the flag, a refused one must leave it set.
    p->SetValue(Null());
    // This is what SetDataType made of the initial empty string, for example 0 for dtInteger. A
    // refused value must leave exactly this behind.
    const Variant before = p->GetValue();
    int changes = 0;
    // The handler is attached after the set-up, so the count covers nothing but the SetValue under
    // test.
    p->SetOnChange([&](TObject*) { ++changes; });
    if (c.storedType == varEmpty) {
      // The kind of exception differs from row to row: text that is no number and a number out of
      // range raise different classes. The next test pins those down.
      EXPECT_ANY_THROW(p->SetValue(c.input));
      // The kind is compared as well as the value, because equality of variants does not prove
      // that they are of the same kind.
      EXPECT_EQ(VarType(p->GetValue()), VarType(before));
      EXPECT_TRUE(p->GetValue() == before);
      EXPECT_TRUE(p->GetIsNull()) << "a refused value changes nothing";
      EXPECT_EQ(changes, 0);
      continue;
    }
    p->SetValue(c.input);
    EXPECT_EQ(VarType(p->GetValue()), c.storedType);
    // Dates are compared as numbers, not as text, which is why their row has no text. 45000.5 has
    // an exact binary form, so plain equality is sound.
    if (c.type == dtDateTime) {
      EXPECT_EQ(p->GetValue().AsDateTime(), 45000.5);
    } else {
      EXPECT_EQ(VarToStr(p->GetValue()), c.text);
    }
    EXPECT_FALSE(p->GetIsNull());
    EXPECT_EQ(changes, 1);
  }
}

TEST(Parameter, RefusedConversionsRaiseThePlatformsErrors) {
  TComponentPtr<TppParameter> p(new TppParameter(nullptr));
  p->SetDataType(dtInteger);
  // The two failures are told apart by class: text that cannot be parsed is an EConvertError,
  // while a proper number that does not fit the 32-bit type is an EVariantError. Callers may catch
  // one without the other.
  EXPECT_THROW(p->SetValue(Variant("abc")), EConvertError);
  EXPECT_THROW(p->SetValue(Variant(3000000000LL)), EVariantError);
}

TEST(Parameter, NullAndEmptyOnlyMarkTheParameterAsNull) {
  // Both ways of saying "no value" must behave alike, so the whole sequence runs once for each on
  // a new parameter.
  for (const Variant& nothing : {Null(), Unassigned()}) {
    TComponentPtr<TppParameter> p(new TppParameter(nullptr));
    p->SetDataType(dtInteger);
    p->SetValue(Variant(7));
    int changes = 0;
    p->SetOnChange([&](TObject*) { ++changes; });
    // Null does not go through the conversion and does not fire OnChange. Code that needs to know
    // about a parameter becoming null has to ask GetIsNull, because neither the value nor a
    // notification tells it.
    p->SetValue(nothing);
    EXPECT_TRUE(p->GetIsNull());
    EXPECT_EQ(VarType(p->GetValue()), varInteger);
    EXPECT_EQ(p->GetValue().AsInteger(), 7) << "the previous value stays";
    EXPECT_EQ(changes, 0);
    // A real value clears the flag and fires the handler, bringing the count from 0 to 1. It shows
    // that the handler was in place all along and that the silence above came from the null value.
    p->SetValue(Variant(8));
    EXPECT_FALSE(p->GetIsNull());
    EXPECT_EQ(changes, 1);
  }
}

TEST(Parameter, ChangingTheDataTypeConvertsTheStoredValue) {
  // One change of data type on a parameter that already holds a value of the old type.
  struct Case {
    TppDataType from;
    Variant value;
    TppDataType to;
    TVarType storedType;  // varEmpty: refused, nothing changes
    std::string text;
  };
  // Empty text and zero stand for each other only when one side is a string: integer 0 becomes
  // empty text, but integer 0 to dtDouble stays 0. The refused rows are text that is no number and
  // numbers too large for the target: 1LL << 40 is 1099511627776 and 1e20 is larger still, both
  // above 2147483647, and 1e300 is beyond a single's range.
  const Case cases[] = {
      {dtString, Variant(""), dtInteger, varInteger, "0"},  // "" becomes 0 of the new type
      {dtString, Variant(""), dtBoolean, varBoolean, "False"},
      {dtString, Variant(""), dtCurrency, varCurrency, "0"},
      {dtString, Variant(""), dtDateTime, varDate, ""},
      {dtString, Variant(""), dtLargeInt, varInt64, "0"},
      {dtInteger, Variant(0), dtString, varString, ""},      // 0 becomes ""
      {dtDouble, Variant(0.0), dtString, varString, ""},
      {dtBoolean, Variant(false), dtString, varString, ""},  // False equals 0
      {dtInteger, Variant(5), dtString, varString, "5"},
      {dtBoolean, Variant(true), dtString, varString, "True"},
      {dtString, Variant("12"), dtInteger, varInteger, "12"},
      {dtInteger, Variant(7), dtLargeInt, varInt64, "7"},
      {dtInteger, Variant(7), dtDouble, varDouble, "7"},
      {dtDouble, Variant(2.5), dtCurrency, varCurrency, "2.5"},
      {dtInteger, Variant(0), dtDouble, varDouble, "0"},
      {dtString, Variant("abc"), dtInteger, varEmpty, ""},
      {dtDouble, Variant(1e20), dtInteger, varEmpty, ""},
      {dtLargeInt, Variant(1LL << 40), dtInteger, varEmpty, ""},
      {dtDouble, Variant(1e300), dtSingle, varEmpty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DataTypeName(c.from) + " " + VarToStr(c.value) + " -> " + DataTypeName(c.to));
    TComponentPtr<TppParameter> p(new TppParameter(nullptr));
    p->SetDataType(c.from);
    p->SetValue(c.value);
    // Kind and text are noted after SetValue has converted the input to the first type, so they
    // describe the stored value rather than the table's input.
    const TVarType before = VarType(p->GetValue());
    const std::string beforeText = VarToStr(p->GetValue());
    if (c.storedType == varEmpty) {
      // A refusal must come before anything is stored. If the new type were kept while the old
      // value stayed, the two would disagree, as the type check right after this would show.
      EXPECT_ANY_THROW(p->SetDataType(c.to));
      EXPECT_EQ(p->GetDataType(), c.from);
      EXPECT_EQ(VarType(p->GetValue()), before);
      EXPECT_EQ(VarToStr(p->GetValue()), beforeText);
      continue;
    }
    p->SetDataType(c.to);
    EXPECT_EQ(p->GetDataType(), c.to);
    EXPECT_EQ(VarType(p->GetValue()), c.storedType);
    if (c.to == dtDateTime) {
      // The one row with this target starts from empty text, which becomes the zero date.
      EXPECT_EQ(p->GetValue().AsDateTime(), 0.0);
    } else {
      EXPECT_EQ(VarToStr(p->GetValue()), c.text);
    }
  }
}

TEST(Parameter, UnsupportedDataTypesAreRefusedByName) {
  for (TppDataType t : kUnsupported) {
    TComponentPtr<TppParameter> p(new TppParameter(nullptr));
    // A value that is not empty is needed here: an empty one could not show whether the refused
    // call had cleared it.
    p->SetValue(Variant("kept"));
    EXPECT_EQ(MessageOf<EParameterError>([&] { p->SetDataType(t); }),
              "TppParameter.SetDataType: " + DataTypeName(t) + " data type is not supported");
    EXPECT_EQ(p->GetDataType(), dtString);
    EXPECT_EQ(VarToStr(p->GetValue()), "kept");
  }
  // The loop builds its expected text with DataTypeName, so a wrong name could match itself. This
  // line spells the message out in full.
  TComponentPtr<TppParameter> p(new TppParameter(nullptr));
  EXPECT_EQ(MessageOf<EParameterError>([&] { p->SetDataType(dtBLOB); }),
            "TppParameter.SetDataType: dtBLOB data type is not supported");
  // An ordinal outside the enum has no name, so the message carries the number instead. Script
  // code can reach this case, because the bridge passes the data type as a plain integer.
  EXPECT_EQ(MessageOf<EFolianError>([&] { p->SetDataType(static_cast<TppDataType>(99)); }),
            "TppParameter.SetDataType: 99 data type is not supported");
}

// Reading and loading are two separate states, and either alone must switch the conversion off. A
// stream may deliver the value and its type in any order, so converting in between could refuse a
// layout that is merely half read.
TEST(Parameter, WhileReadingOrLoadingTheDataTypeIsStoredWithoutConversion) {
  for (bool loading : {false, true}) {
    for (TppDataType t : kSupported) {
      // The value is already a string, so dtString could not show whether a conversion had been
      // skipped.
      if (t == dtString) continue;
      TComponentPtr<TppParameter> p(new TppParameter(nullptr));
      p->SetValue(Variant("abc"));
      if (loading) p->SetLoadingState(true);
      else p->SetReadingState(true);
      p->SetDataType(t);
      EXPECT_EQ(p->GetDataType(), t);
      EXPECT_EQ(VarType(p->GetValue()), varString);
      EXPECT_EQ(VarToStr(p->GetValue()), "abc");
      // Only the conversion is skipped in these states. The check for a supported type still runs,
      // which is what makes reading a layout with such a type fail.
      EXPECT_THROW(p->SetDataType(dtBLOB), EParameterError) << "refused while reading too";
    }
  }
}

TEST(Parameter, PickListSetterCopiesTheLines) {
  TComponentPtr<TppParameter> p(new TppParameter(nullptr));
  TStringList lines;
  lines.Add("red");
  lines.Add("green");
  p->SetPickList(&lines);
  // Adding to the source afterwards shows that the parameter keeps its own copy: its count stays
  // 2.
  lines.Add("blue");
  ASSERT_EQ(p->GetPickList()->GetCount(), 2);
  EXPECT_EQ(p->GetPickList()->Get(1), "green");
  // Null is accepted and empties the pick list.
  p->SetPickList(nullptr);
  EXPECT_EQ(p->GetPickList()->GetCount(), 0);
}

TEST(Parameter, AssignCopiesNameTypeNullStateValueAndPickList) {
  struct Case {
    bool sourceNull;
    bool sourcePickList;
  };
  // The rows vary what could be lost or left over: a null source that still holds 12.5, and a
  // source without a pick list copied onto a target that has one.
  for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}}) {
    TComponentPtr<TppParameter> source(new TppParameter(nullptr));
    source->SetName("Amount");
    source->SetDataType(dtCurrency);
    source->SetValue(Variant(12.5));
    if (c.sourceNull) source->SetValue(Null());
    if (c.sourcePickList) source->GetPickList()->Add("10");

    TComponentPtr<TppParameter> target(new TppParameter(nullptr));
    // The old line must vanish in every row, whether new lines replace it or the source has none.
    target->GetPickList()->Add("old");
    int changes = 0;
    target->SetOnChange([&](TObject*) { ++changes; });
    target->Assign(source.get());
    EXPECT_EQ(target->GetName(), "Amount");
    EXPECT_EQ(target->GetDataType(), dtCurrency);
    EXPECT_EQ(VarType(target->GetValue()), varCurrency);
    EXPECT_EQ(VarToStr(target->GetValue()), "12.5");
    // Setting a value clears the null flag, and the value does go through SetValue. For a null
    // source the flag can therefore only survive if Assign copies it after the value; swapping
    // those steps would make the copy look filled.
    EXPECT_EQ(target->GetIsNull(), c.sourceNull);
    EXPECT_EQ(changes, 1) << "the value is set through SetValue";
    if (c.sourcePickList) {
      ASSERT_EQ(target->GetPickList()->GetCount(), 1);
      EXPECT_EQ(target->GetPickList()->Get(0), "10");
    } else {
      EXPECT_EQ(target->GetPickList()->GetCount(), 0) << "emptied when the source has none";
      // Copying must ask HasPickList on the source first. Going straight to GetPickList would
      // create a list there and so alter the object being copied.
      EXPECT_FALSE(source->HasPickList());
    }
  }
}

// ---- the list ---------------------------------------------------------------------------------

TEST(ParameterList, AddNameAppendsAParameterNamedForNameAndUserName) {
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  EXPECT_TRUE(list->GetInsertMode());
  EXPECT_EQ(list->GetCount(), 0);
  TppParameter* a = list->AddName("Customer");
  TppParameter* b = list->AddName("Total");
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(0), a);
  EXPECT_EQ(list->GetItem(1), b);
  EXPECT_EQ(a->GetName(), "Customer");
  EXPECT_EQ(a->GetUserName(), "Customer");
  // Belonging to a list is a matter of the parent, not of the owner. This list has no owner, so
  // its parameters have none either, yet their parent is the list.
  EXPECT_EQ(a->GetOwner(), nullptr);
  EXPECT_EQ(a->GetParent(), list.get());

  // The text is converted by the parameter's type, so "1.25" is stored as a double.
  TppParameter* c = list->Add("Rate", dtDouble, Variant("1.25"));
  EXPECT_EQ(c->GetDataType(), dtDouble);
  EXPECT_EQ(VarType(c->GetValue()), varDouble);
  EXPECT_EQ(Describe(*list), "Customer:dtString= Total:dtString= Rate:dtDouble=1.25");
}

TEST(ParameterList, NamesAreLookedUpIgnoringCaseAndMustBeUnique) {
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  TppParameter* total = list->AddName("Total");
  const std::pair<const char*, bool> lookups[] = {{"Total", true}, {"TOTAL", true}, {"total", true}, {"Tota", false}};
  for (const auto& [name, found] : lookups) {
    EXPECT_EQ(list->InList(name), found) << name;
    // A missing name is not fetched here. The list is in insert mode, where GetItemForName would
    // hand out its placeholder instead of failing.
    if (found) {
      EXPECT_EQ(list->GetItemForName(name), total) << name;
    }
  }
  // The message repeats the name as the caller wrote it, so asking for "tOTAL" reports "tOTAL" and
  // not the stored "Total".
  for (const char* name : {"Total", "tOTAL"})
    EXPECT_EQ(MessageOf<EParameterError>([&] { list->AddName(name); }),
              std::string("TppParameterList.Add: a Parameter named, ") + name + ", already exists.");
  EXPECT_EQ(list->GetCount(), 1);
}

TEST(ParameterList, NamesThatAreNotComponentNamesAreRefused) {
  // Both ways of bringing in a new name must apply the rule. In insert mode GetItemForName gives
  // the missing name to the placeholder, so it refuses a bad one at the look-up, before any value
  // is set.
  for (bool insertThroughItems : {false, true}) {
    for (const char* name : {"", "1st", "two words", "a-b", "x.y"}) {
      TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
      list->AddName("Kept");
      if (insertThroughItems) {
        EXPECT_THROW(list->GetItemForName(name), EComponentError) << name;
      } else {
        EXPECT_THROW(list->AddName(name), EComponentError) << name;
      }
      EXPECT_EQ(Describe(*list), "Kept:dtString=") << name;
    }
  }
}

TEST(ParameterList, AddWithARefusedTypeOrValueAddsNothing) {
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  // The two calls fail at different steps: the first on the type, the second on the value after
  // the type was accepted. Neither may leave a half-built parameter in the list.
  EXPECT_THROW(list->Add("A", dtBLOB, Variant(1)), EParameterError);
  EXPECT_THROW(list->Add("B", dtInteger, Variant("x")), EConvertError);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(list->InList("A"));
  // Had a refused parameter survived anywhere under its name, this call would fail as a duplicate.
  list->Add("A", dtInteger, Variant(1));  // the name is free again
  EXPECT_EQ(Describe(*list), "A:dtInteger=1");
}

TEST(ParameterList, MissingNamesInAndOutOfInsertMode) {
  struct Case {
    bool insertMode;
    bool throughValues;  // read Values, else set the value through Items
  };
  // The four rows cross insert mode with the way of asking. Only one combination adds a parameter:
  // insert mode on, with a value set through the item.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::string(c.insertMode ? "insert" : "no insert") + (c.throughValues ? " Values" : " Items"));
    TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
    list->AddName("First");
    list->SetInsertMode(c.insertMode);
    if (!c.insertMode) {
      EXPECT_EQ(MessageOf<EParameterError>([&] {
                  if (c.throughValues) list->GetValue("Missing");
                  else list->GetItemForName("Missing")->SetValue(Variant(3));
                }),
                "TppParameterList.GetItemForName: No parameter named, Missing, exists");
      EXPECT_EQ(list->GetCount(), 1);
      continue;
    }
    // The placeholder is one parameter kept outside the list. It is noted here to tell later
    // whether the list handed it out, kept it or replaced it.
    TppParameter* placeholder = list->GetNullParameter();
    if (c.throughValues) {
      const Variant v = list->GetValue("Missing");
      EXPECT_EQ(VarType(v), varString);
      EXPECT_EQ(VarToStr(v), "");
      EXPECT_EQ(list->GetCount(), 1) << "reading adds nothing";
      EXPECT_EQ(list->GetNullParameter(), placeholder);
      continue;
    }
    // Asking for the item does not add it. The caller holds the placeholder, now named "Missing",
    // and the count stays 1 until a value is set.
    TppParameter* item = list->GetItemForName("Missing");
    EXPECT_EQ(item, placeholder);
    EXPECT_EQ(list->GetCount(), 1);
    // Setting the value is what makes the list adopt the placeholder. The pointer stays valid: the
    // same object moves into the list, so a caller can go on using it.
    item->SetValue(Variant(3));
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItem(1), item) << "adopted as the last parameter";
    EXPECT_EQ(item->GetName(), "Missing");
    EXPECT_EQ(item->GetParent(), list.get());
    // Once adopted, the parameter carries no change handler, so later values cannot trigger a
    // second adoption and a caller is free to set a handler of its own.
    EXPECT_FALSE(item->GetOnChange());
    // The list needs a new placeholder after giving the old one away. Otherwise the next missing
    // name would rename a parameter that is already in the list.
    TppParameter* fresh = list->GetNullParameter();
    EXPECT_NE(fresh, item);
    EXPECT_EQ(fresh->GetParent(), nullptr);
    EXPECT_EQ(fresh->GetOwner(), nullptr);
    EXPECT_EQ(VarToStr(fresh->GetValue()), "");
    item->SetValue(Variant("again"));
    EXPECT_EQ(list->GetCount(), 2) << "an adopted parameter is adopted once";
    // The fresh placeholder adopts a second name the same way.
    list->GetItemForName("Other")->SetValue(Variant(true));
    // Both adopted parameters kept the placeholder's string type, so 3 was stored as text before
    // "again" replaced it, and true became "True".
    EXPECT_EQ(Describe(*list), "First:dtString= Missing:dtString=again Other:dtString=True");
  }
}

TEST(ParameterList, AnEmptyOrNullValueDoesNotAdoptThePlaceholder) {
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  // Null and empty values fire no change, so they leave the placeholder where it is.
  for (const Variant& nothing : {Null(), Unassigned()}) list->GetItemForName("X")->SetValue(nothing);
  // A new data type alone does not adopt it either, even though it turns the stored empty text
  // into 0. Code that wants the parameter in the list has to set a value.
  list->GetItemForName("X")->SetDataType(dtInteger);
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(ParameterList, APlaceholderFreedFromOutsideIsReplaced) {
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  // The caller holds a plain pointer and may free it. The list must notice and forget it, or the
  // next look-up would use a destroyed object.
  list->GetItemForName("Gone")->Free();
  TppParameter* fresh = list->GetItemForName("Back");
  ASSERT_NE(fresh, nullptr);
  fresh->SetValue(Variant("yes"));
  EXPECT_EQ(Describe(*list), "Back:dtString=yes");
}

TEST(ParameterList, RemoveAndClearFreeParameters) {
  // Declared before the list and so destroyed after it, this owner outlives the list that holds
  // its parameter.
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  list->AddName("A");
  list->AddName("B");
  // This parameter enters the list through SetParent and has an owner outside it. Removing it must
  // still free it and release it from that owner.
  TppParameter* owned = new TppParameter(owner.get());
  owned->SetName("C");
  owned->SetParent(list.get());
  // Removal ignores case like the look-ups, and a name that is not there is passed over without an
  // error.
  list->Remove("b");
  list->Remove("NotThere");
  EXPECT_EQ(Describe(*list), "A:dtString= C:dtString=");
  list->Remove("C");
  EXPECT_EQ(owner->ComponentCount(), 0) << "freed, and so gone from its owner";
  list->AddName("D");
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(ParameterList, AssignCopiesParametersInOrderUnderTheTargetsOwner) {
  TComponentPtr<TComponent> formA(new TComponent(nullptr));
  TComponentPtr<TComponent> formB(new TComponent(nullptr));
  // Both lists belong to a form and are freed with it, so plain pointers are enough here.
  TppParameterList* source = new TppParameterList(formA.get());
  // The names are out of alphabetical order on purpose of the check: a copy that sorted them would
  // give Alpha, Mid, Zeta and fail.
  source->Add("Zeta", dtInteger, Variant(3));
  source->Add("Alpha", dtString, Variant("x"))->GetPickList()->Add("x");
  source->Add("Mid", dtBoolean, Variant(true));

  TppParameterList* target = new TppParameterList(formB.get());
  target->Add("Old", dtDouble, Variant(1.0));
  target->Assign(source);
  EXPECT_EQ(Describe(*target), "Zeta:dtInteger=3 Alpha:dtString=x Mid:dtBoolean=True");
  for (Integer i = 0; i < target->GetCount(); ++i) {
    // The copies belong to the target's owner, not the source's. Otherwise they would be freed
    // along with formA while formB's list still showed them.
    EXPECT_EQ(target->GetItem(i)->GetOwner(), formB.get());
    EXPECT_NE(target->GetItem(i), source->GetItem(i));
  }
  EXPECT_EQ(target->GetItem(1)->GetPickList()->GetCount(), 1);
  EXPECT_EQ(Describe(*source), "Zeta:dtInteger=3 Alpha:dtString=x Mid:dtBoolean=True");

  // Again: the previous copies (owned by formB, same names) make way.
  target->Assign(source);
  EXPECT_EQ(Describe(*target), "Zeta:dtInteger=3 Alpha:dtString=x Mid:dtBoolean=True");
  // Four is one list plus three copies. A higher count would mean that "Old" or the first round of
  // copies had stayed behind under formB.
  EXPECT_EQ(formB->ComponentCount(), 4);  // the list and three parameters

  // Assign replaces the target's contents, so it has to handle this case specially: clearing first
  // would empty the very list it is about to copy.
  target->Assign(target);
  EXPECT_EQ(target->GetCount(), 3) << "assigning a list to itself keeps it";
  target->Assign(nullptr);
  EXPECT_EQ(target->GetCount(), 0);
  // A source of another class is refused with an EConvertError, even when it is a parameter and
  // not a list.
  EXPECT_THROW(target->Assign(source->GetItem(0)), EConvertError);
}

TEST(ParameterList, AssignThatCannotCopyAParameterChangesNothing) {
  TComponentPtr<TComponent> form(new TComponent(nullptr));
  TppParameterList* source = new TppParameterList(form.get());
  // The copy would belong to the same form, where the name "Shared" is already taken by this
  // parameter. Names held by the target's own old parameters are no such obstacle, since those
  // make way.
  TppParameter* owned = new TppParameter(form.get());  // a parameter of the same owner
  owned->SetName("Shared");
  owned->SetParent(source);
  TppParameterList* target = new TppParameterList(form.get());
  target->Add("Mine", dtInteger, Variant(1));
  EXPECT_EQ(MessageOf<EComponentError>([&] { target->Assign(source); }),
            "A component named Shared already exists");
  // The clash has to surface while the old parameters are still there or can be put back; a list
  // cleared beforehand would come out empty.
  EXPECT_EQ(Describe(*target), "Mine:dtInteger=1");
}

// ---- streaming ----------------------------------------------------------------------------

TEST(ParameterList, StreamsItsParametersAsChildren) {
  TComponentPtr<TParamOwner> root(new TParamOwner(nullptr));
  root->SetName("Report1");
  TppParameterList* list = new TppParameterList(root.get());
  list->SetName("ppParameterList1");
  list->SetParent(root.get());
  // The list passes its own owner on to the parameters, so root owns them while the list is their
  // parent. The stream nests them by parent.
  list->Add("Count", dtInteger, Variant(42));
  TppParameter* city = list->Add("City", dtString, Variant("Graz"));
  city->GetPickList()->Add("Graz");
  city->GetPickList()->Add("Wien");

  const std::string binary = BinaryOf(root.get());
  const std::string text = BinaryToText(binary);
  // Each parameter writes its type before its value. "Count" has no pick list and writes none, and
  // the list's insert mode, still at its initial setting, does not appear.
  const std::string expected =
      "object Report1: TParamOwner\n"
      "  object ppParameterList1: TppParameterList\n"
      "    object Count: TppParameter\n"
      "      DataType = dtInteger\n"
      "      Value = 42\n"
      "    end\n"
      "    object City: TppParameter\n"
      "      DataType = dtString\n"
      "      Value = 'Graz'\n"
      "      PickList.Strings = (\n"
      "        'Graz'\n"
      "        'Wien')\n"
      "    end\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(text, expected);

  TComponentPtr<TParamOwner> copy(new TParamOwner(nullptr));
  Read(binary, copy.get());
  // The list is found through the root because components that are read belong to it, however
  // deeply they are nested.
  auto* readList = dynamic_cast<TppParameterList*>(copy->FindComponent("ppParameterList1"));
  ASSERT_NE(readList, nullptr);
  EXPECT_EQ(readList->GetParent(), copy.get());
  EXPECT_EQ(Describe(*readList), "Count:dtInteger=42 City:dtString=Graz");
  // The text form cannot tell the integer 42 from the string "42", so the kind is checked
  // separately.
  EXPECT_EQ(VarType(readList->GetItem(0)->GetValue()), varInteger);
  EXPECT_EQ(readList->GetItem(1)->GetPickList()->Get(1), "Wien");
  // Writing the copy must give the same text again, which catches anything that reading dropped or
  // changed.
  EXPECT_EQ(BinaryToText(BinaryOf(copy.get())), expected);
}

TEST(ParameterList, AStringDefaultIsStillWritten) {
  TComponentPtr<TParamOwner> root(new TParamOwner(nullptr));
  root->SetName("R");
  TppParameterList* list = new TppParameterList(root.get());
  list->SetName("L");
  list->SetParent(root.get());
  list->AddName("Empty");
  // The type and the empty value appear although they equal those of a new parameter. The six
  // spaces are the indent of a property three levels deep.
  EXPECT_NE(BinaryToText(BinaryOf(root.get())).find("DataType = dtString\n      Value = ''\n"), std::string::npos);
}

TEST(ParameterList, ReadingStoresTheDataTypeWithoutConvertingTheValue) {
  // Value before DataType: converting would refuse 'abc' as an integer.
  const std::string text =
      "object R: TParamOwner\n"
      "  object L: TppParameterList\n"
      "    object P: TppParameter\n"
      "      Value = 'abc'\n"
      "      DataType = dtInteger\n"
      "    end\n"
      "  end\n"
      "end\n";
  TComponentPtr<TParamOwner> root(new TParamOwner(nullptr));
  Read(TextToBinary(text), root.get());
  // The look-up goes to the root: a parameter that was read is owned by it, not by the list.
  auto* p = dynamic_cast<TppParameter*>(root->FindComponent("P"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetDataType(), dtInteger);
  // Type and value now disagree, and that state outlasts the reading. Code that takes a value from
  // a read parameter must look at the value's own kind rather than trust the data type.
  EXPECT_EQ(VarType(p->GetValue()), varString);
  EXPECT_EQ(VarToStr(p->GetValue()), "abc");
}

TEST(ParameterList, ValuesReadAgainstTheirTypeStillConvertLater) {
  // Types stored while reading may disagree with the value's kind; a later
  // change of type converts what is there instead of failing to compare it.
  const std::string text =
      "object R: TParamOwner\n"
      "  object L: TppParameterList\n"
      "    object P: TppParameter\n"
      "      Value = 'abc'\n"
      "      DataType = dtInteger\n"
      "    end\n"
      "    object Q: TppParameter\n"
      "      DataType = dtInteger\n"
      "      Value = 5\n"
      "      DataType = dtString\n"
      "    end\n"
      "  end\n"
      "end\n";
  TComponentPtr<TParamOwner> root(new TParamOwner(nullptr));
  Read(TextToBinary(text), root.get());
  auto* p = dynamic_cast<TppParameter*>(root->FindComponent("P"));
  auto* q = dynamic_cast<TppParameter*>(root->FindComponent("Q"));
  ASSERT_TRUE(p && q);
  // Q was read as the integer 5 and then marked dtString without conversion, the reverse of P,
  // which holds text under dtInteger. Checking this first makes sure the conversions below start
  // from the mismatch.
  ASSERT_EQ(VarType(q->GetValue()), varInteger);
  ASSERT_EQ(q->GetDataType(), dtString);
  // The conversion must go by the value's kind. Going by the old type would compare 'abc' with
  // zero as a number, which cannot be done.
  p->SetDataType(dtString);
  EXPECT_EQ(VarType(p->GetValue()), varString);
  EXPECT_EQ(VarToStr(p->GetValue()), "abc");
  // Here the old type says string but the value is an integer, so 5 becomes 5.0.
  q->SetDataType(dtDouble);
  EXPECT_EQ(VarType(q->GetValue()), varDouble);
  EXPECT_EQ(q->GetValue().AsDouble(), 5.0);
}

TEST(ParameterList, AssignOfAValueThatDoesNotFitItsTypeChangesNothing) {
  // A layout may leave a value its type cannot hold; copying it is refused
  // before the target gives up anything.
  const std::string text =
      "object R: TParamOwner\n"
      "  object L: TppParameterList\n"
      "    object Good: TppParameter\n"
      "      DataType = dtInteger\n"
      "      Value = 1\n"
      "    end\n"
      "    object P: TppParameter\n"
      "      Value = 'abc'\n"
      "      DataType = dtInteger\n"
      "    end\n"
      "  end\n"
      "end\n";
  TComponentPtr<TParamOwner> root(new TParamOwner(nullptr));
  Read(TextToBinary(text), root.get());
  auto* source = dynamic_cast<TppParameterList*>(root->FindComponent("L"));
  auto* odd = dynamic_cast<TppParameter*>(root->FindComponent("P"));
  ASSERT_TRUE(source && odd);

  TComponentPtr<TppParameterList> target(new TppParameterList(nullptr));
  target->Add("Mine", dtDouble, Variant(2.5));
  // "Good" comes before the parameter that fails, so a copy that changed the target as it went
  // along would leave "Good" in it. The refusal comes from SetValue, which cannot turn 'abc' into
  // an integer.
  EXPECT_THROW(target->Assign(source), EConvertError);
  EXPECT_EQ(Describe(*target), "Mine:dtDouble=2.5");

  TppParameter* mine = target->GetItem(0);
  // A single parameter keeps the same rule: its name, type and value must all stay when the
  // source's value cannot be converted.
  EXPECT_THROW(mine->Assign(odd), EConvertError);
  EXPECT_EQ(Describe(*target), "Mine:dtDouble=2.5");
}

TEST(ParameterList, ReadingAnUnsupportedDataTypeFails) {
  const std::string text =
      "object R: TParamOwner\n"
      "  object L: TppParameterList\n"
      "    object P: TppParameter\n"
      "      DataType = dtBLOB\n"
      "    end\n"
      "  end\n"
      "end\n";
  TComponentPtr<TParamOwner> root(new TParamOwner(nullptr));
  // The message is searched rather than compared whole, and the general Exception is caught, so
  // the reader may add its own context around the parameter's error.
  try {
    Read(TextToBinary(text), root.get());
    ADD_FAILURE() << "read an unsupported type";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message()).find("dtBLOB data type is not supported"), std::string::npos) << e.Message();
  }
  // Whatever had been created before the failure, the list included, must be gone from the root
  // again.
  EXPECT_EQ(root->ComponentCount(), 0);
}

// ---- script bridge ---------------------------------------------------------------------------

namespace {

const TraRTTI* ListWrapper() { return TraRTTIClassRegistry::FindRTTIClass(TppParameterList::StaticClass()); }

// One row of what the bridge should say about a member. The result counts as the last parameter,
// and resultClass is null unless the member returns an object.
struct Described {
  const char* name;
  TraRTTIKind kind;
  bool readOnly;
  bool isArray;
  std::vector<std::string> params;  // "Name:kind"
  TClass resultClass;
};

std::vector<std::string> ParamNames(const TraParamList* params) {
  std::vector<std::string> names;
  // Members that take nothing may have no parameter list at all; they then compare equal to an
  // empty row.
  if (!params) return names;
  for (Integer i = 0; i < params->GetCount(); ++i) {
    const TraParamDescriptor& d = params->GetParamDescriptor(i);
    names.push_back(d.Name + ":" + GetEnumName(TypeInfoOf(static_cast<const TraRTTIKind*>(nullptr)), d.DataType));
  }
  return names;
}

}  // namespace

TEST(ParameterListBridge, IsTheRegisteredWrapperOfTheList) {
  const TraRTTI* w = ListWrapper();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClassName(), "TraTppParameterListRTTI");
  EXPECT_EQ(w->DescribedClass(), TppParameterList::StaticClass());
  TStringList names;
  // The names asked for below include inherited ones such as UserName and ChildCount, so the
  // list's wrapper must add to its ancestor's names, not replace them.
  w->ListMemberNames(TppParameterList::StaticClass(), &names);
  for (const char* n : {"Add", "AddName", "Assign", "Clear", "Count", "EqualTo", "InList", "InsertMode", "Items",
                        "ItemsByIndex", "Remove", "Values", "UserName", "ChildCount"})
    EXPECT_GE(names.IndexOf(n), 0) << n;
}

TEST(ParameterListBridge, DescribesItsMembers) {
  const TClass param = TppParameter::StaticClass();
  // Array properties are described as methods with the array flag set, taking the index and
  // returning the result. The row with no name is the default property and matches "Values".
  // "remove" is in lower case to show that members are found whatever their case.
  const Described table[] = {
      {"Count", rkInteger, true, false, {}, nullptr},
      {"InsertMode", rkBoolean, false, false, {}, nullptr},
      {"Items", rkMethod, true, true, {"Name:rkString", "Result:rkObject"}, param},
      {"ItemsByIndex", rkMethod, true, true, {"Index:rkInteger", "Result:rkObject"}, param},
      {"Values", rkMethod, true, true, {"Name:rkString", "Result:rkVariant"}, nullptr},
      {"", rkMethod, true, true, {"Name:rkString", "Result:rkVariant"}, nullptr},
      {"Assign", rkMethod, true, false, {"Source:rkObject"}, nullptr},
      {"EqualTo", rkMethod, true, false, {"Source:rkObject", "Result:rkBoolean"}, nullptr},
      {"AddName", rkMethod, true, false, {"Name:rkString", "Result:rkObject"}, param},
      {"Add", rkMethod, true, false, {"Name:rkString", "DataType:rkEnum", "Value:rkVariant", "Result:rkObject"}, param},
      {"Clear", rkMethod, true, false, {}, nullptr},
      {"InList", rkMethod, true, false, {"Name:rkString", "Result:rkBoolean"}, nullptr},
      {"remove", rkMethod, true, false, {"Name:rkString"}, nullptr},
  };
  const TraRTTI* w = ListWrapper();
  ASSERT_NE(w, nullptr);
  for (const Described& d : table) {
    SCOPED_TRACE(d.name);
    // A new descriptor for each row keeps one member's parameters or class from showing up in the
    // next.
    TraMemberDescriptor desc;
    ASSERT_TRUE(w->DescribeMember(TppParameterList::StaticClass(), d.name, desc));
    EXPECT_EQ(desc.DataType, d.kind);
    EXPECT_EQ(desc.ReadOnly, d.readOnly);
    EXPECT_EQ(desc.IsArrayProperty, d.isArray);
    EXPECT_EQ(ParamNames(desc.Params.get()), d.params);
    EXPECT_EQ(desc.ClassType, d.resultClass);
  }
  TraMemberDescriptor desc;
  ASSERT_TRUE(w->DescribeMember(TppParameterList::StaticClass(), "Add", desc));
  EXPECT_EQ(desc.Params->GetParamDescriptor(1).TypeName, "TppDataType");
  ASSERT_TRUE(w->DescribeMember(TppParameterList::StaticClass(), "Assign", desc));
  EXPECT_EQ(desc.Params->GetParamDescriptor(0).ClassType, TppParameterList::StaticClass());
  // Source is marked as a var parameter, in line with InvokesTheListsMethods, which binds the
  // address of a pointer to the list.
  EXPECT_TRUE(desc.Params->GetParamDescriptor(0).IsVar);
  EXPECT_TRUE(w->DescribeMember(TppParameterList::StaticClass(), "UserName", desc)) << "inherited members remain";
  EXPECT_FALSE(w->DescribeMember(TppParameterList::StaticClass(), "NoSuchMember", desc));
}

TEST(ParameterListBridge, InvokesTheListsMethods) {
  const TraRTTI* w = ListWrapper();
  ASSERT_NE(w, nullptr);
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));

  {  // Add
    auto params = w->CreateParamList("Add");
    std::string name = "Qty";
    // The enum travels as a plain Integer, so the bridge has to deal with ordinals that name no
    // data type.
    Integer type = dtInteger;
    Variant value("12");
    TppParameter* result = nullptr;
    // Parameters are bound by address and in the order described, with the result in the last
    // slot. The variables must outlive the call, since the result is written straight into them.
    params->BindParam(0, &name);
    params->BindParam(1, &type);
    params->BindParam(2, &value);
    params->BindParam(3, &result);
    ASSERT_TRUE(w->InvokeMethod(list.get(), "Add", params.get()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, list->GetItem(0));
    EXPECT_EQ(VarType(result->GetValue()), varInteger);
  }
  // Covers the members that take one name and give one result. The result is a generic reference
  // because its type differs by member: a bool, a parameter pointer or a Variant.
  auto byName = [&](const char* member, const std::string& name, auto& result) {
    auto params = w->CreateParamList(member);
    std::string n = name;
    params->BindParam(0, &n);
    params->BindParam(1, &result);
    return w->InvokeMethod(list.get(), member, params.get());
  };
  bool inList = false;
  ASSERT_TRUE(byName("InList", "qty", inList));
  EXPECT_TRUE(inList);
  TppParameter* item = nullptr;
  ASSERT_TRUE(byName("Items", "QTY", item));
  EXPECT_EQ(item, list->GetItem(0));
  Variant value;
  ASSERT_TRUE(byName("Values", "Qty", value));
  EXPECT_EQ(value.AsInteger(), 12);
  // Cleared so that the 12 left by "Values" cannot make the next check pass by itself.
  value = Variant();
  ASSERT_TRUE(byName("", "Qty", value)) << "the default property";
  EXPECT_EQ(value.AsInteger(), 12);
  ASSERT_TRUE(byName("AddName", "Other", item));
  EXPECT_EQ(item, list->GetItem(1));
  {
    auto params = w->CreateParamList("ItemsByIndex");
    Integer index = 1;
    TppParameter* result = nullptr;
    params->BindParam(0, &index);
    params->BindParam(1, &result);
    ASSERT_TRUE(w->InvokeMethod(list.get(), "ItemsByIndex", params.get()));
    EXPECT_EQ(result, list->GetItem(1));
    // The slot holds the variable's address, so a new number is enough and nothing has to be bound
    // again. Index 5 is out of range with two parameters, and the list's own error comes through
    // the bridge.
    index = 5;
    EXPECT_THROW(w->InvokeMethod(list.get(), "ItemsByIndex", params.get()), EListError);
  }
  {
    auto params = w->CreateParamList("EqualTo");
    TppParameterList* source = list.get();
    bool result = true;
    params->BindParam(0, &source);
    params->BindParam(1, &result);
    // A member that is described need not be callable: InvokeMethod then answers false instead of
    // raising an error, so callers must check its result.
    EXPECT_FALSE(w->InvokeMethod(list.get(), "EqualTo", params.get())) << "described only";
  }
  {
    auto params = w->CreateParamList("Remove");
    std::string name = "qty";
    params->BindParam(0, &name);
    ASSERT_TRUE(w->InvokeMethod(list.get(), "Remove", params.get()));
    EXPECT_FALSE(list->InList("Qty"));
  }
  {  // Assign through the inherited member, with the list's own parameter description
    TComponentPtr<TppParameterList> other(new TppParameterList(nullptr));
    other->Add("From", dtBoolean, Variant(true));
    auto params = w->CreateParamList("Assign");
    TppParameterList* source = other.get();
    params->BindParam(0, &source);
    ASSERT_TRUE(w->InvokeMethod(list.get(), "Assign", params.get()));
    EXPECT_EQ(Describe(*list), "From:dtBoolean=True");
  }
  list->SetInsertMode(false);
  // Errors raised by the list pass through the bridge with their message unchanged.
  EXPECT_EQ(MessageOf<EParameterError>([&] { byName("Items", "Missing", item); }),
            "TppParameterList.GetItemForName: No parameter named, Missing, exists");
  // A member without parameters accepts null in place of a parameter list.
  ASSERT_TRUE(w->InvokeMethod(list.get(), "Clear", nullptr));
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(ParameterListBridge, AddRefusesADataTypeOrdinalThatNamesNoType) {
  const TraRTTI* w = ListWrapper();
  ASSERT_NE(w, nullptr);
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  // One ordinal lies below the enum and one above it. The number must reach the message as it was
  // given, and the refused call must leave the list empty.
  for (Integer type : {-1, 99}) {
    auto params = w->CreateParamList("Add");
    std::string name = "Qty";
    Variant value("12");
    TppParameter* result = nullptr;
    params->BindParam(0, &name);
    params->BindParam(1, &type);
    params->BindParam(2, &value);
    params->BindParam(3, &result);
    EXPECT_EQ(MessageOf<EParameterError>([&] { w->InvokeMethod(list.get(), "Add", params.get()); }),
              "TppParameter.SetDataType: " + std::to_string(type) + " data type is not supported");
    EXPECT_EQ(list->GetCount(), 0);
  }
}

TEST(ParameterListBridge, ReadsAndWritesCountAndInsertMode) {
  const TraRTTI* w = ListWrapper();
  ASSERT_NE(w, nullptr);
  TComponentPtr<TppParameterList> list(new TppParameterList(nullptr));
  list->AddName("A");
  list->AddName("B");
  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(list.get(), "Count", v));
  EXPECT_EQ(std::get<Integer>(v), 2);
  // Writing a read-only property answers false and raises nothing, unlike the value of the wrong
  // type further down.
  EXPECT_FALSE(w->WritePropertyValue(list.get(), "Count", TraValue(Integer{5})));
  ASSERT_TRUE(w->WritePropertyValue(list.get(), "InsertMode", TraValue(false)));
  EXPECT_FALSE(list->GetInsertMode());
  ASSERT_TRUE(w->ReadPropertyValue(list.get(), "insertmode", v));
  EXPECT_FALSE(std::get<bool>(v));
  // Values are not converted on the way in: an Integer 1 is not taken as true for a boolean
  // property but raises an error.
  EXPECT_THROW(w->WritePropertyValue(list.get(), "InsertMode", TraValue(Integer{1})), ERTTIError);
  EXPECT_EQ(w->PropertyValueToText(list.get(), "Count"), "2");
}
