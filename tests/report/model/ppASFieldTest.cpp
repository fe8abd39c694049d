// Auto-search fields: published properties and their stream, search
// expressions and their values, descriptions, change notices, copying, the
// grouping by data view, and the script bridge.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/model/ppASField.h"
#include "tests/TestSupport.h"
#include "tests/report/model/SearchDataView.h"

namespace {

// The report stand-in: root of a stream and parent of its criteria.
class TASTestReport : public TppRelative {
  FOLIAN_CLASS(TASTestReport, TppRelative)

 public:
  explicit TASTestReport(TComponent* aOwner) : TppRelative(aOwner) {}
};

}  // namespace

// The null builder gives the report no published properties of its own, so the expected stream
// text below holds just its name and its children.
FOLIAN_IMPLEMENT_CLASS(TASTestReport, TppRelative, nullptr)

namespace {

using FieldPtr = TComponentPtr<TppAutoSearchField>;

// Makes a field without an owner; the returned pointer frees it at the end of the test. The
// operator is set here, before a test gives the expression, because SetSearchExpression quotes
// items by the operator in force at that moment.
FieldPtr NewField(TppDataType aType = dtString, TppSearchOperatorType aOperator = soEqual) {
  FieldPtr f(new TppAutoSearchField(nullptr));
  f->SetDataType(aType);
  f->SetSearchOperator(aOperator);
  return f;
}

// Copies the whole buffer whatever the stream's position is. The explicit length keeps zero bytes,
// which would end a plain C string.
std::string Bytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.GetMemory()), static_cast<size_t>(s.GetSize()));
}

std::string WriteAsText(TComponent* root) {
  TMemoryStream binary, text;
  {
    // The inner block destroys the writer before the stream is read, so that whatever it still
    // holds back is written by then.
    TWriter writer(binary);
    writer.WriteRootComponent(root);
  }
  // Writing left the position at the end; without this step the conversion would start there and
  // find nothing to read.
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  std::string s = Bytes(text);
  // Dropping the carriage returns lets the expected texts use plain \n line ends.
  std::erase(s, '\r');
  return s;
}

// The inverse of WriteAsText: turns the text into the binary form, then fills the root that the
// caller made and keeps. The children named in the text are created by the reader, so their
// classes must be registered before the call.
void ReadFromText(const std::string& text, TComponent* root) {
  RegisterClass(TASTestReport::StaticClass());
  TStringStream in(text);
  TMemoryStream binary;
  ObjectTextToBinary(in, binary);
  binary.SetPosition(0);
  TReader reader(binary);
  reader.ReadRootComponent(root);
}

}  // namespace

// ---- the field's properties ------------------------------------------------------------------

TEST(AutoSearchField, PublishesItsPropertiesInStreamOrderWithTheirStartValues) {
  const char* const order[] = {"Alignment",     "FieldAlias",    "FieldName",    "FieldLength",  "IsDetail",
                               "Linkable",      "GroupOrder",    "DataType",     "DisplayFormat", "DisplayWidth",
                               "Mandatory",     "Position",      "Selectable",   "SelectOrder",  "Searchable",
                               "Search",        "SearchExpression", "SearchOrder", "ShowAllValues", "Sortable",
                               "Sort",          "SortOrder",     "SortType",     "SortExpression", "TableAlias",
                               "TableName",     "Delimiter",     "SearchOperator", "WildCard"};
  const std::vector<TPropInfo>& own = TppAutoSearchField::StaticClass()->OwnProperties();
  // Stops the test when the counts differ, because the loop uses one index for both lists and
  // would run past the shorter one. A newly published property has to be added to the array at its
  // place in the stream.
  ASSERT_EQ(own.size(), std::size(order));
  for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i].Name, order[i]);

  FieldPtr f(new TppAutoSearchField(nullptr));
  // The values are compared as text, so enumerations appear by name and Booleans as True or False.
  // Position is -1 here because the field has no parent; it becomes an index among siblings as
  // soon as it gets one.
  const std::pair<const char*, std::string> starts[] = {
      {"Alignment", "taLeftJustify"}, {"FieldLength", "10"},    {"IsDetail", "False"},
      {"Linkable", "True"},           {"GroupOrder", "-1"},     {"DataType", "dtString"},
      {"DisplayWidth", "10"},         {"Mandatory", "False"},   {"Position", "-1"},
      {"Selectable", "True"},         {"SelectOrder", "-1"},    {"Searchable", "True"},
      {"Search", "False"},            {"SearchOrder", "-1"},    {"ShowAllValues", "False"},
      {"Sortable", "True"},           {"Sort", "False"},        {"SortOrder", "-1"},
      {"SortType", "soAscending"},    {"SearchOperator", "soEqual"}, {"FieldAlias", ""},
      {"WildCard", ""}};
  for (const auto& [name, value] : starts) EXPECT_EQ(VarToStr(GetPropValue(f.get(), name)), value) << name;
  EXPECT_TRUE(f->HasParent());
  EXPECT_TRUE(f->GetCriteriaEnabled());
  EXPECT_FALSE(f->GetIsFirstCriterion());
  EXPECT_EQ(f->GetDataView(), nullptr);
}

TEST(AutoSearchField, StreamsOnlyChangedPropertiesAndReadsThemBack) {
  TComponentPtr<TASTestReport> report(new TASTestReport(nullptr));
  report->SetName("Report");
  // The report is both owner and parent: the owner frees the field, which is why a raw pointer is
  // enough, while the parent gives it its index and its place inside the report's object in the
  // stream.
  auto* f = new TppAutoSearchField(report.get());
  f->SetName("ppAutoSearchField1");
  f->SetParent(report.get());
  f->SetFieldName("City");
  // Has to come before the expression: under soInList the setter stores New York,Boston as "New
  // York",Boston, whereas under the starting operator soEqual it would keep the text unquoted.
  f->SetSearchOperator(soInList);
  f->SetSearchExpression("New York,Boston");
  f->SetDataType(dtMemo);
  f->SetMandatory(true);
  f->SetSortType(soDescending);
  f->SetLinkable(false);

  const std::string text = WriteAsText(report.get());
  // Two lines stem from no direct call: FieldAlias was filled by SetFieldName, and Position became
  // 0 when the field got its parent, which differs from the start value -1. Properties still at
  // their start value, such as Sortable, are left out. The lines follow the published order, not
  // the order of the calls above.
  const std::string expected =
      "object Report: TASTestReport\n"
      "  object ppAutoSearchField1: TppAutoSearchField\n"
      "    FieldAlias = 'City'\n"
      "    FieldName = 'City'\n"
      "    Linkable = False\n"
      "    DataType = dtMemo\n"
      "    Mandatory = True\n"
      "    Position = 0\n"
      "    SearchExpression = '\"New York\",Boston'\n"
      "    SortType = soDescending\n"
      "    SearchOperator = soInList\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(text, expected);

  // The reader creates the child from the class name in the stream, so the class must be known by
  // that name before reading starts.
  RegisterClass(TppAutoSearchField::StaticClass());
  TComponentPtr<TASTestReport> copy(new TASTestReport(nullptr));
  ReadFromText(text, copy.get());
  ASSERT_EQ(copy->GetChildCount(), 1);
  auto* g = dynamic_cast<TppAutoSearchField*>(copy->GetChild(0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetFieldName(), "City");
  // In the stream SearchExpression comes before SearchOperator, so its setter runs while the
  // operator is still soEqual. That does no harm because the quotes are already part of the
  // written text.
  EXPECT_EQ(g->GetSearchExpression(), "\"New York\",Boston");
  EXPECT_EQ(g->GetSearchOperator(), soInList);
  EXPECT_EQ(g->GetDataType(), dtMemo);
  EXPECT_TRUE(g->GetMandatory());
  EXPECT_FALSE(g->GetLinkable());
  // Writing the copy again compares the properties that have no check of their own above, such as
  // SortType and Position.
  EXPECT_EQ(WriteAsText(copy.get()), expected);
}

// ---- search expressions and values --------------------------------------------------------------

TEST(AutoSearchField, ListOperatorsKeepItemsWithBlanksWhole) {
  // Commas and blanks both separate values unless quotes hold an item together. For New
  // York,Boston the list operators quote the first item and give 2 values, while soEqual stores
  // the text as it came and gives 3: New, York and Boston. The between operators quote like the
  // lists, so "1 " keeps its trailing blank. A text that already holds a quote is stored
  // unchanged, which keeps a second pass from quoting twice.
  struct Case {
    TppSearchOperatorType op;
    const char* input;
    const char* stored;
    Integer count;
    const char* first;  // Values(0) as text
  } cases[] = {
      {soInList, "New York,Boston", "\"New York\",Boston", 2, "New York"},
      {soEqual, "New York,Boston", "New York,Boston", 3, "New"},
      {soNotInList, "New York,Boston", "\"New York\",Boston", 2, "New York"},
      {soBetween, "1 ,5", "\"1 \",5", 2, "1 "},
      {soNotBetween, "a b", "\"a b\"", 1, "a b"},
      {soInList, "Boston,Paris", "Boston,Paris", 2, "Boston"},                          // no blank
      {soInList, "\"New York\",Boston", "\"New York\",Boston", 2, "New York"},          // already quoted
      {soInList, "\"New York\", Rome", "\"New York\", Rome", 2, "New York"},            // a quote: as given
      {soLike, "New York", "New York", 2, "New"},
      {soInList, "", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    FieldPtr f = NewField(dtString, c.op);
    f->SetSearchExpression(c.input);
    EXPECT_EQ(f->GetSearchExpression(), c.stored);
    EXPECT_EQ(f->GetValueCount(), c.count);
    // For the empty expression the count is 0, so index 0 is already outside the list and the
    // result is the empty string.
    EXPECT_EQ(VarToStr(f->GetValues(0)), c.first);
  }
}

TEST(AutoSearchField, ValuesOutsideTheListAreEmptyStrings) {
  FieldPtr f = NewField(dtInteger, soInList);
  f->SetSearchExpression("1,2");
  // With two values the valid indexes are 0 and 1, so 2 is the first one past the end. The result
  // is an empty string even though the field is an integer field; a caller can't take the
  // variant's type for granted without checking the index.
  for (Integer i : {-1, 2, 100}) {
    const Variant v = f->GetValues(i);
    EXPECT_EQ(VarType(v), varString) << i;
    EXPECT_EQ(VarToStr(v), "") << i;
  }
  EXPECT_EQ(f->GetValues(1).AsInteger(), 2);
  // A list operator's Value is its first item.
  EXPECT_EQ(f->GetValue().AsInteger(), 1);
}

TEST(AutoSearchField, ConvertsTheExpressionByDataType) {
  // The wild card is appended to text types only, and only if the text isn't empty and doesn't
  // contain it yet: Smi with % becomes Smi%, while Sm%th stays. It is looked for as a whole, so a
  // with ** becomes a**. An empty integer text gives an empty string instead of a conversion
  // error. Types without a conversion give an empty string too, whatever the expression says.
  struct Case {
    TppDataType type;
    const char* text;
    const char* wildCard;
    TVarType varType;
    const char* value;  // as text
  } cases[] = {
      {dtString, "Smi", "%", varString, "Smi%"},
      {dtString, "Sm%th", "%", varString, "Sm%th"},  // already holds it
      {dtString, "Smi", "", varString, "Smi"},
      {dtMemo, "a", "*", varString, "a*"},
      {dtChar, "a", "**", varString, "a**"},
      {dtChar, "x**y", "**", varString, "x**y"},
      {dtString, "", "%", varString, ""},          // empty: no wild card either
      {dtInteger, "42", "%", varInteger, "42"},   // numbers ignore the wild card
      {dtLongint, "-7", "", varInteger, "-7"},
      {dtInteger, "", "", varString, ""},
      {dtDouble, "1.5", "", varDouble, "1.5"},
      {dtSingle, "2.25", "", varDouble, "2.25"},
      {dtExtended, "1E3", "", varDouble, "1000"},
      {dtCurrency, "12.34", "", varCurrency, "12.34"},
      {dtBoolean, "True", "", varString, ""},     // types without a conversion
      {dtBLOB, "x", "", varString, ""},
      {dtGUID, "x", "", varString, ""},
      {dtLargeInt, "5", "", varString, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.type));
    FieldPtr f = NewField(c.type);
    f->SetWildCard(c.wildCard);
    f->SetSearchExpression(c.text);
    const Variant v = f->GetValue();
    // The variant's type is checked beside its text because the text alone can't tell the integer
    // 42 from the string 42.
    EXPECT_EQ(VarType(v), c.varType);
    EXPECT_EQ(VarToStr(v), c.value);
  }
}

TEST(AutoSearchField, DateAndTimeFieldsParseTheExpression) {
  // The dates are read as month/day/year, so 3/4/1995 is the fourth of March. A TDateTime counts
  // days, with the time as a fraction: 13:30 is 13.5 / 24 = 0.5625, which is simply added to the
  // date, and a time field yields the fraction alone.
  const struct {
    TppDataType type;
    const char* text;
    TDateTime expected;
  } cases[] = {
      {dtDate, "3/4/1995", EncodeDate(1995, 3, 4)},
      {dtDateTime, "3/4/1995 13:30", EncodeDate(1995, 3, 4) + EncodeTime(13, 30, 0, 0)},
      {dtTime, "13:30", EncodeTime(13, 30, 0, 0)},
  };
  for (const auto& c : cases) {
    FieldPtr f = NewField(c.type);
    f->SetSearchExpression(c.text);
    const Variant v = f->GetValue();
    EXPECT_EQ(VarType(v), varDate) << c.text;
    EXPECT_DOUBLE_EQ(v.AsDateTime(), c.expected) << c.text;
  }
}

TEST(AutoSearchField, TextsThatAreNotOfTheTypeRaiseConversionErrors) {
  // 3000000000 is made of digits only but exceeds 2147483647, the largest 32-bit signed integer,
  // so it is reported like a text that is no number.
  const struct {
    TppDataType type;
    const char* text;
    const char* message;
  } cases[] = {
      {dtInteger, "abc", "'abc' is not a valid integer value"},
      {dtLongint, "3000000000", "'3000000000' is not a valid integer value"},
      {dtDouble, "1.2.3", "'1.2.3' is not a valid floating point value"},
      {dtCurrency, "ten", "'ten' is not a valid floating point value"},
      {dtDate, "not a date", "'not a date' is not a valid date and time"},
  };
  for (const auto& c : cases) {
    FieldPtr f = NewField(c.type);
    // The setter accepts the bad text; the error comes from GetValue, where the conversion takes
    // place. Code that reads a value must therefore be ready for EConvertError.
    f->SetSearchExpression(c.text);
    EXPECT_EQ(MessageOf<EConvertError>([&] { f->GetValue(); }), c.message) << c.text;
  }
}

// ---- descriptions ----------------------------------------------------------------------------------

TEST(AutoSearchField, DescribesEveryOperatorDateTypesWithTheShortText) {
  // Only the equality and ordering operators have separate wording for dates; the others use one
  // text for both columns. With soLessThan, a dtDate field reads "and the Amount is before x" and
  // a dtInteger field "and the Amount is less than x".
  const struct {
    TppSearchOperatorType op;
    const char* dateText;
    const char* otherText;
  } cases[] = {
      {soEqual, "is", "is equal to"},
      {soNotEqual, "is not", "is not equal to"},
      {soLessThan, "is before", "is less than"},
      {soLessThanOrEqualTo, "is on or before", "is less than or equal to"},
      {soGreaterThan, "is after", "is greater than"},
      {soGreaterThanOrEqualTo, "is on or after", "is greater than or equal to"},
      {soLike, "begins with", "begins with"},
      {soNotLike, "does not begin with", "does not begin with"},
      {soBetween, "is between", "is between"},
      {soNotBetween, "is not between", "is not between"},
      {soInList, "matches one of the values in this list", "matches one of the values in this list"},
      {soNotInList, "does not match any of the values in this list",
       "does not match any of the values in this list"},
      {soBlank, "is blank", "is blank"},
      {soNotBlank, "is not blank", "is not blank"},
  };
  for (const auto& c : cases) {
    for (TppDataType type : {dtDate, dtTime, dtDateTime, dtString, dtInteger, dtCurrency}) {
      FieldPtr f = NewField(type, c.op);
      f->SetFieldName("Amount");
      // x is neither a date nor a number, yet the description succeeds: it shows the expression as
      // text and doesn't convert it. It is appended for soBlank and soNotBlank as well.
      f->SetSearchExpression("x");
      const bool dateType = type == dtDate || type == dtTime || type == dtDateTime;
      EXPECT_EQ(f->GetDescription(), std::string("and the Amount ") + (dateType ? c.dateText : c.otherText) + " x")
          << c.otherText << " / " << type;
    }
  }
}

TEST(AutoSearchField, DescriptionOpensWithTheFirstCriterionAndShowsAnyValue) {
  FieldPtr f = NewField(dtDate, soLessThan);
  // Name and alias differ on purpose, to show that the sentence uses the alias.
  f->SetFieldName("OrderDate");
  f->SetFieldAlias("Order Date");
  f->SetSearchExpression("1/1/2020");
  f->SetIsFirstCriterion(true);
  EXPECT_EQ(f->GetDescription(), "Show all data where the Order Date is before 1/1/2020");

  // ShowAllValues replaces both the operator's words and the expression, even for soBlank, and
  // closes the sentence with a full stop that the other descriptions don't have.
  for (TppSearchOperatorType op : {soEqual, soInList, soBlank}) {
    FieldPtr g = NewField(dtString, op);
    g->SetFieldAlias("City");
    g->SetSearchExpression("Paris");
    g->SetShowAllValues(true);
    EXPECT_EQ(g->GetDescription(), "and the City has any value.");
    g->SetIsFirstCriterion(true);
    EXPECT_EQ(g->GetDescription(), "Show all data where the City has any value.");
  }
}

// ---- setters and notices ----------------------------------------------------------------------------

TEST(AutoSearchField, SettersSendTheChangeNoticeExceptWhileLoading) {
  FieldPtr f = NewField();
  int notices = 0;
  // Installed after NewField has set the type and operator, so those calls aren't counted.
  f->SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, f.get());
    ++notices;
  });
  // The steps run in order on one field and build on each other. ShowAllValues clears the
  // Mandatory set just before, and FieldName carries the alias along, yet each still sends one
  // notice and not two. The data type and the wild card send none, so a listener doesn't learn of
  // them.
  const struct {
    const char* what;
    std::function<void()> change;
    int notices;
  } steps[] = {
      {"Mandatory", [&] { f->SetMandatory(true); }, 1},
      {"ShowAllValues", [&] { f->SetShowAllValues(true); }, 1},
      {"FieldName", [&] { f->SetFieldName("A"); }, 1},
      {"SearchExpression", [&] { f->SetSearchExpression("x"); }, 1},
      {"SearchOperator", [&] { f->SetSearchOperator(soLike); }, 1},
      {"DataPipelineName", [&] { f->SetDataPipelineName("Orders"); }, 1},
      {"DisableCriteria", [&] { f->DisableCriteria(); }, 1},
      {"DataType", [&] { f->SetDataType(dtInteger); }, 0},
      {"WildCard", [&] { f->SetWildCard("%"); }, 0},
  };
  for (const auto& s : steps) {
    notices = 0;
    s.change();
    EXPECT_EQ(notices, s.notices) << s.what;
  }
  EXPECT_FALSE(f->GetCriteriaEnabled());

  // Loading and reading are separate states, and each one alone silences the notices; hence the
  // two are switched on one after the other.
  f->SetLoadingState(true);
  notices = 0;
  f->SetMandatory(false);
  f->SetSearchExpression("y");
  f->SetFieldName("B");
  EXPECT_EQ(notices, 0);
  f->SetLoadingState(false);
  f->SetReadingState(true);
  f->SetSearchOperator(soEqual);
  EXPECT_EQ(notices, 0);
  f->SetReadingState(false);
  // The operator already is soEqual from the silent call above, and still a notice is sent: the
  // setter doesn't compare the new value with the old one. A listener can't take a notice as proof
  // that something differs.
  f->SetSearchOperator(soEqual);
  EXPECT_EQ(notices, 1);
}

TEST(AutoSearchField, MandatoryAndShowAllValuesExcludeEachOther) {
  FieldPtr f = NewField();
  f->SetMandatory(true);
  // Switching one on switches the other off, so the last one set to True wins and both are never
  // True together here.
  f->SetShowAllValues(true);
  EXPECT_TRUE(f->GetShowAllValues());
  EXPECT_FALSE(f->GetMandatory());
  f->SetMandatory(true);
  EXPECT_TRUE(f->GetMandatory());
  EXPECT_FALSE(f->GetShowAllValues());
  // Clearing one leaves the other.
  f->SetMandatory(false);
  EXPECT_FALSE(f->GetShowAllValues());
  f->SetShowAllValues(true);
  f->SetShowAllValues(false);
  EXPECT_FALSE(f->GetMandatory());
}

TEST(AutoSearchField, AliasFollowsTheNameOnlyWhileTheyAgree) {
  FieldPtr f = NewField();
  // The alias moves along only if it equals the old name. At the start both are empty, so City
  // fills both; City still matches when the name becomes Town. Once the alias is Place it no
  // longer matches Town, and the name changes alone.
  f->SetFieldName("City");
  EXPECT_EQ(f->GetFieldAlias(), "City");
  f->SetFieldName("Town");
  EXPECT_EQ(f->GetFieldAlias(), "Town");
  f->SetFieldAlias("Place");
  f->SetFieldName("Village");
  EXPECT_EQ(f->GetFieldAlias(), "Place");
  EXPECT_EQ(f->GetFieldName(), "Village");
}

TEST(AutoSearchField, UpdateFromTakesExpressionAndShowAllValuesWhenEitherDiffers) {
  FieldPtr f = NewField(dtString, soInList);
  FieldPtr other = NewField(dtString, soEqual);
  // Under soEqual this text is stored without quotes, so the quotes found in f afterwards can only
  // come from f's own setter.
  other->SetSearchExpression("a b,c");
  int notices = 0;
  f->SetOnChange([&](TObject*) { ++notices; });
  EXPECT_TRUE(f->UpdateFrom(other.get()));
  // Through the setter: the own (list) operator quotes the item.
  EXPECT_EQ(f->GetSearchExpression(), "\"a b\",c");
  // Both the expression and ShowAllValues go through their setters once either differs, so there
  // are two notices although ShowAllValues was False on both sides.
  EXPECT_EQ(notices, 2);
  // Hands the quoted text back, since comparison is by the stored text: a b,c against "a b",c
  // would count as different on every call.
  other->SetSearchExpression(f->GetSearchExpression());
  EXPECT_FALSE(f->UpdateFrom(other.get()));
  other->SetShowAllValues(true);
  EXPECT_TRUE(f->UpdateFrom(other.get()));
  EXPECT_TRUE(f->GetShowAllValues());
  // A null source is accepted and reported as no change.
  EXPECT_FALSE(f->UpdateFrom(nullptr));
}

TEST(AutoSearchField, AssignCopiesEveryPublishedPropertyIncludingPosition) {
  TComponentPtr<TASTestReport> report(new TASTestReport(nullptr));
  TComponentPtr<TASTestReport> other(new TASTestReport(nullptr));
  auto* a = new TppAutoSearchField(report.get());
  auto* c = new TppAutoSearchField(report.get());
  auto* b = new TppAutoSearchField(report.get());
  // The parents are set in the order a, c, b, which gives them the indexes 0, 1 and 2.
  for (TppAutoSearchField* f : {a, c, b}) f->SetParent(report.get());
  auto* x = new TppAutoSearchField(other.get());
  auto* source = new TppAutoSearchField(other.get());
  // x takes index 0, so the source stands at 1 and not at b's index 2; otherwise copying Position
  // would move nothing.
  x->SetParent(other.get());
  source->SetParent(other.get());
  source->SetAlignment(taCenter);
  source->SetFieldName("Name");
  source->SetFieldAlias("");  // an alias the name's setter would not keep
  source->SetFieldLength(30);
  source->SetIsDetail(true);
  source->SetLinkable(false);
  source->SetGroupOrder(2);
  source->SetDataType(dtInteger);
  source->SetDisplayFormat("#,0");
  source->SetDisplayWidth(12);
  source->SetMandatory(true);
  source->SetSelectable(false);
  source->SetSelectOrder(3);
  source->SetSearchable(false);
  source->SetSearch(true);
  source->SetSearchExpression("5");
  source->SetSearchOrder(4);
  source->SetSortable(false);
  source->SetSort(true);
  source->SetSortOrder(5);
  source->SetSortType(soDescending);
  source->SetSortExpression("Name DESC");
  source->SetTableAlias("c");
  source->SetTableName("customer");
  source->SetDelimiter("'");
  source->SetSearchOperator(soGreaterThan);
  source->SetWildCard("%");

  b->Assign(source);
  // Going through the class's property list compares a newly published property without a change
  // here. It proves copying only if the source was given a value above that differs from the start
  // value.
  for (const TPropInfo* p : TppAutoSearchField::StaticClass()->Properties())
    EXPECT_EQ(VarToStr(GetPropValue(b, p->Name)), VarToStr(GetPropValue(source, p->Name))) << p->Name;
  EXPECT_EQ(b->GetFieldAlias(), "");
  // Position moves b to the source's index among its own siblings.
  EXPECT_EQ(b->GetPosition(), 1);
  // b went from 2 to 1, which pushed c from 1 to 2.
  EXPECT_EQ(report->GetChild(2), c);

  // An object of an unrelated class is refused with an exception rather than skipped in silence.
  EXPECT_THROW(a->Assign(report.get()), EConvertError);
}

TEST(AutoSearchField, ForgetsAFreedDataViewAndPipeline) {
  FieldPtr f = NewField();
  auto* view = new TSearchDataView(nullptr);
  auto* pipeline = new TppCommunicator(nullptr);
  f->SetDataView(view);
  f->SetDataPipeline(pipeline);
  EXPECT_EQ(f->GetDataView(), view);
  EXPECT_EQ(f->GetDataPipeline(), pipeline);
  // Both objects are freed while the field still refers to them. The field has to be told and
  // clear its pointers, or the getters below would return dangling ones.
  view->Free();
  pipeline->Free();
  EXPECT_EQ(f->GetDataView(), nullptr);
  EXPECT_EQ(f->GetDataPipeline(), nullptr);

  // And a freed field leaves its data view alone.
  TComponentPtr<TSearchDataView> other(new TSearchDataView(nullptr));
  FieldPtr g = NewField();
  g->SetDataView(other.get());
  g.reset();
  // Uses the view after the field is gone; had the field freed it, this call would touch released
  // memory.
  other->SetName("StillHere");
}

// ---- groups ---------------------------------------------------------------------------------------

namespace {

// The views and fields are owned by the report, so the raw pointers in both vectors stay valid
// while it lives, unless a test frees one itself. Two descriptions differ only in case, and the
// tab orders 2, 1, 3 don't follow the order of creation, so that neither loose matching nor
// sorting could go unnoticed.
struct AutoSearchGroups : ::testing::Test {
  void SetUp() override {
    report.reset(new TASTestReport(nullptr));
    for (const char* d : {"Orders", "Customers", "orders"}) {
      // The view gets the report as owner but not as parent, so the report's child count covers
      // the fields alone.
      auto* view = new TSearchDataView(report.get());
      view->description = d;
      views.push_back(view);
    }
    views[0]->tabOrder = 2;
    views[1]->tabOrder = 1;
    views[2]->tabOrder = 3;
  }
  // A field's index in the vector is also its child index in the report, as both grow by one with
  // each call. A null view is allowed.
  TppAutoSearchField* AddField(const char* aName, TSearchDataView* aView) {
    auto* f = new TppAutoSearchField(report.get());
    f->SetParent(report.get());
    f->SetFieldName(aName);
    f->SetDataView(aView);
    fields.push_back(f);
    return f;
  }
  // Puts the groups into one line, such as [Orders:2 A C][Customers:1 B]: description, tab order,
  // then field names. One comparison so covers the order of groups and fields as well as their
  // contents.
  static std::string Describe(const TppAutoSearchGroups& groups) {
    std::string s;
    for (Integer i = 0; i < groups.GetGroupCount(); ++i) {
      const TppAutoSearchGroup* g = groups.GetGroups(i);
      s += "[" + g->GetDescription() + ":" + std::to_string(g->GetTabOrder());
      for (Integer j = 0; j < g->GetFieldCount(); ++j) s += " " + g->GetField(j)->GetFieldName();
      s += "]";
    }
    return s;
  }

  TComponentPtr<TASTestReport> report;
  std::vector<TSearchDataView*> views;
  std::vector<TppAutoSearchField*> fields;
};

}  // namespace

TEST_F(AutoSearchGroups, FieldsGroupByTheExactDataViewDescription) {
  AddField("OrderNo", views[0]);
  AddField("Name", views[1]);
  AddField("Free1", nullptr);
  AddField("OrderDate", views[0]);
  AddField("Lower", views[2]);
  AddField("Free2", nullptr);
  TComponentPtr<TppAutoSearchGroups> groups(new TppAutoSearchGroups(nullptr));
  groups->BuildFromFields(fields);
  // Groups appear in the order in which their description is first met, not by tab order.
  // OrderDate joins OrderNo although other fields lie between them. Fields without a view share a
  // group with an empty description and tab order 0.
  EXPECT_EQ(Describe(*groups), "[Orders:2 OrderNo OrderDate][Customers:1 Name][:0 Free1 Free2][orders:3 Lower]");
  EXPECT_EQ(groups->IndexOfGroup("Customers"), 1);
  EXPECT_EQ(groups->IndexOfGroup("customers"), -1);
  EXPECT_EQ(groups->IndexOfGroup(""), 2);

  // The fields stay the report's children; the groups list and link them.
  for (TppAutoSearchField* f : fields) EXPECT_EQ(f->GetParent(), report.get());
  EXPECT_EQ(report->GetChildCount(), 6);
  const TppAutoSearchGroup* orders = groups->GetGroups(0);
  EXPECT_EQ(orders->GetOwner(), groups.get());
  EXPECT_EQ(orders->GetParent(), groups.get());
  // The group's fields are linked, not parented, so they count in GetAllChildCount but not in
  // GetChildCount.
  EXPECT_EQ(orders->GetChildCount(), 0);
  EXPECT_EQ(orders->GetAllChildCount(), 2);

  // The list starts with an entry in it to show that GetFields replaces the contents instead of
  // appending.
  std::vector<TppAutoSearchField*> listed{fields[0]};
  groups->GetFields(listed);
  // The result follows the groups, not the order of adding: 0 and 3 for Orders, 1 for Customers, 2
  // and 5 without a view, 4 for orders.
  const std::vector<TppAutoSearchField*> expected{fields[0], fields[3], fields[1], fields[2], fields[5], fields[4]};
  EXPECT_EQ(listed, expected);

  // Building again starts afresh.
  groups->BuildFromFields({fields[1]});
  EXPECT_EQ(Describe(*groups), "[Customers:1 Name]");
  EXPECT_EQ(report->GetChildCount(), 6);
}

TEST_F(AutoSearchGroups, AFreedFieldLeavesItsGroup) {
  AddField("A", views[0]);
  TppAutoSearchField* b = AddField("B", views[0]);
  TComponentPtr<TppAutoSearchGroups> groups(new TppAutoSearchGroups(nullptr));
  groups->BuildFromFields(fields);
  // The group drops the field through the notice of its destruction. The fields vector still holds
  // the old pointer, so it must not be used after this line.
  b->Free();
  EXPECT_EQ(Describe(*groups), "[Orders:2 A]");
}

TEST_F(AutoSearchGroups, FreeingAGroupWritesItsTabOrderBackAndKeepsTheReportsFields) {
  AddField("A", nullptr);
  AddField("B", views[1]);
  TComponentPtr<TppAutoSearchGroups> groups(new TppAutoSearchGroups(nullptr));
  groups->BuildFromFields(fields);
  // This number has no view to go back to, so freeing the group must cope with that.
  groups->GetGroups(0)->SetTabOrder(7);  // the group of the field without a data view
  ASSERT_EQ(groups->GetGroupCount(), 2);
  EXPECT_EQ(groups->GetGroups(0)->GetDescription(), "");
  EXPECT_EQ(groups->GetGroups(1)->GetDescription(), "Customers");
  groups->GetGroups(1)->SetTabOrder(9);
  // Each group's tab order goes to its data view as the group is freed: 9 reaches Customers. The
  // Orders view had no field in a group and keeps its 2.
  groups->FreeGroups();
  EXPECT_EQ(groups->GetGroupCount(), 0);
  EXPECT_EQ(views[1]->tabOrder, 9);
  EXPECT_EQ(views[0]->tabOrder, 2);
  EXPECT_EQ(report->GetChildCount(), 2);
  // No links remaining means that the freed groups won't be called when the fields are destroyed
  // later.
  EXPECT_EQ(fields[0]->GetNotifyLinkCount(), 0);
  EXPECT_EQ(fields[1]->GetNotifyLinkCount(), 0);
}

TEST_F(AutoSearchGroups, AssignCopiesGroupsWithFieldsOfTheirOwn) {
  AddField("A", views[0]);
  AddField("B", views[1]);
  AddField("C", views[0]);
  fields[1]->SetSearchExpression("x");
  TComponentPtr<TppAutoSearchGroups> groups(new TppAutoSearchGroups(nullptr));
  groups->BuildFromFields(fields);
  TComponentPtr<TppAutoSearchGroups> copy(new TppAutoSearchGroups(nullptr));
  // The target starts with a group of its own, so Assign has to discard existing contents and not
  // merely fill an empty list.
  copy->BuildFromFields({fields[2]});
  copy->Assign(groups.get());
  EXPECT_EQ(Describe(*copy), Describe(*groups));
  const TppAutoSearchGroup* g = copy->GetGroups(1);
  // Unlike the groups made by BuildFromFields, which the container owns, copied groups and fields
  // have no owner and depend on their parent to be freed.
  EXPECT_EQ(g->GetOwner(), nullptr);
  EXPECT_EQ(g->GetParent(), copy.get());
  ASSERT_EQ(g->GetFieldCount(), 1);
  TppAutoSearchField* copied = g->GetField(0);
  EXPECT_NE(copied, fields[1]);
  EXPECT_EQ(copied->GetParent(), g);
  EXPECT_EQ(copied->GetOwner(), nullptr);
  EXPECT_EQ(copied->GetSearchExpression(), "x");
  EXPECT_EQ(g->GetChildCount(), 1);

  // Assigning a group again replaces its own copies, not report fields.
  TppAutoSearchGroup* target = copy->GetGroups(0);
  // The target now mixes its own copies of A and C with a linked report field. The next Assign has
  // to free the former but only unlink the latter.
  target->AddField(fields[1]);
  target->Assign(groups->GetGroups(1));
  EXPECT_EQ(target->GetDescription(), "Customers");
  ASSERT_EQ(target->GetFieldCount(), 1);
  EXPECT_EQ(target->GetField(0)->GetParent(), target);
  EXPECT_EQ(fields[1]->GetParent(), report.get());

  // Assigning an object to itself changes nothing.
  const std::string before = Describe(*copy);
  copy->Assign(copy.get());
  target->Assign(target);
  EXPECT_EQ(Describe(*copy), before);

  copy.reset();  // frees the copies only
  EXPECT_EQ(report->GetChildCount(), 3);
  EXPECT_EQ(Describe(*groups), "[Orders:2 A C][Customers:1 B]");
  EXPECT_THROW(groups->Assign(report.get()), EConvertError);
}

// ---- script bridge ---------------------------------------------------------------------------------

TEST(AutoSearchFieldBridge, DescribesReadsAndCallsItsMembers) {
  const TraRTTI* w = TraRTTIClassRegistry::FindRTTIClass(TppAutoSearchField::StaticClass());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClassName(), "TraTppAutoSearchFieldRTTI");
  EXPECT_EQ(GetClass("TppAutoSearchField"), TppAutoSearchField::StaticClass());
  EXPECT_EQ(GetClass("TppAutoSearchGroups"), TppAutoSearchGroups::StaticClass());
  EXPECT_EQ(GetClass("TppAutoSearchGroup"), TppAutoSearchGroup::StaticClass());

  TStringList names;
  w->ListMemberNames(TppAutoSearchField::StaticClass(), &names);
  // None of these names is among the field's own published properties listed in the first test, so
  // a list taken from those alone would miss them.
  for (const char* n : {"DataView", "Value", "Values", "ValueCount", "DisableCriteria", "Parent", "UserName"})
    EXPECT_GE(names.IndexOf(n), 0) << n;

  // The lower-case value shows that members are found regardless of case. rkNone in this table
  // means that the kind isn't compared, not that the bridge reports it.
  const struct {
    const char* name;
    TraRTTIKind kind;
    bool readOnly;
    bool isArray;
  } members[] = {
      {"DataView", rkObject, true, false},
      {"value", rkVariant, true, false},
      {"ValueCount", rkInteger, true, false},
      {"Values", rkNone, true, true},
      {"DisableCriteria", rkNone, true, false},
  };
  for (const auto& m : members) {
    TraMemberDescriptor d;
    ASSERT_TRUE(w->DescribeMember(TppAutoSearchField::StaticClass(), m.name, d)) << m.name;
    if (!m.isArray && m.kind != rkNone) {
      EXPECT_EQ(d.DataType, m.kind) << m.name;
    }
    EXPECT_EQ(d.ReadOnly, m.readOnly) << m.name;
    EXPECT_EQ(d.IsArrayProperty, m.isArray) << m.name;
  }

  FieldPtr f = NewField(dtInteger, soInList);
  f->SetSearchExpression("4,5");
  TSearchDataView view(nullptr);
  f->SetDataView(&view);
  TraValue v;
  ASSERT_TRUE(w->ReadPropertyValue(f.get(), "ValueCount", v));
  EXPECT_EQ(std::get<Integer>(v), 2);
  ASSERT_TRUE(w->ReadPropertyValue(f.get(), "Value", v));
  EXPECT_EQ(std::get<Variant>(v).AsInteger(), 4);
  ASSERT_TRUE(w->ReadPropertyValue(f.get(), "DataView", v));
  EXPECT_EQ(std::get<TObject*>(v), &view);
  // Writing a read-only member returns False instead of raising. Naming the Variant alternative
  // keeps the value from being stored as another type.
  EXPECT_FALSE(w->WritePropertyValue(f.get(), "Value", TraValue(std::in_place_type<Variant>, Variant(1))));

  auto params = w->CreateParamList("Values");
  ASSERT_NE(params, nullptr);
  // An array property is called like a method: the first parameter is the index and the second
  // receives the result.
  ASSERT_EQ(params->GetCount(), 2);
  Integer index = 1;
  Variant result;
  // The list holds addresses, so changing index before the second call is enough, and both
  // variables must exist for as long as calls are made.
  params->BindParam(0, &index);
  params->BindParam(1, &result);
  ASSERT_TRUE(w->InvokeMethod(f.get(), "Values", params.get()));
  EXPECT_EQ(result.AsInteger(), 5);
  index = 5;
  // An index past the end still counts as a successful call; only the empty result shows it.
  ASSERT_TRUE(w->InvokeMethod(f.get(), "Values", params.get()));
  EXPECT_EQ(VarToStr(result), "");

  ASSERT_TRUE(w->InvokeMethod(f.get(), "DisableCriteria", nullptr));
  EXPECT_FALSE(f->GetCriteriaEnabled());
  // The view is a local declared after f and so is destroyed before it; the link is removed while
  // both still exist.
  f->SetDataView(nullptr);
}
