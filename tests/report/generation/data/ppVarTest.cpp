// System variables and the legacy calc: kinds and data types, the texts
// while printing and at design time, display formats and OnFormat, the page
// sets' two passes, draw commands and their later page-number recalculation,
// the delimited-text save list, streams, the bridge, the calc's custom value
// and its page record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/io/Streams.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppVar.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"

namespace {

// 5 March 2026, 14:30.
TDateTime QuoteDay() { return EncodeDate(2026, 3, 5) + 14.5 / 24.0; }

// Googletest builds a new fixture object for each test, so printing state, page numbers and the
// pass setting left by one test do not reach the next.
class VarFixture : public ::testing::Test {
 protected:
  // The band is added in the body because f, a member, is fully built by then. Components made
  // through the helpers below land in this one band.
  VarFixture() { band = f.AddBand<TppDetailBand>(); }

  // Returns a raw pointer that the tests use but do not free. Components a test builds itself with
  // a null owner are held in a TComponentPtr instead.
  template <class C>
  C* Add() { return f.AddComponent<C>(band); }

  // SetVarType is the ordinary property write, side effects included: asking for vtPageSet or
  // vtPageSetDesc also switches the report to two passes. A test that checks the pass setting must
  // set it after this call.
  TppSystemVariable* Var(TppVarType aType, const std::string& aFormat = {}) {
    auto* v = Add<TppSystemVariable>();
    v->SetVarType(aType);
    v->SetDisplayFormat(aFormat);
    return v;
  }
  // Writing the kind also derives the custom type (ctCustom gives dtString), so a test that wants
  // another type has to call SetCustomType afterwards.
  TppCalc* Calc(TppCalcType aType, const std::string& aFormat = {}) {
    auto* c = Add<TppCalc>();
    c->SetCalcType(aType);
    c->SetDisplayFormat(aFormat);
    return c;
  }

  // The report prints page aPageNo of aPageCount, started at QuoteDay.
  void Printing(Integer aPageNo, Integer aPageCount) {
    // Design-time tests set the engine's page numbers without this helper, because the printing
    // flag decides between live and placeholder texts and whether a custom calc computes.
    f.report->SetPrinting(true);
    f.engine->SetPageNo(aPageNo);
    f.engine->SetPageCount(aPageCount);
    // A fixed moment lets print-time expectations be literals: 14.5 / 24 of a day is 14:30. The
    // vtDate and ctDate kinds ignore it and read the clock, so their expectations call Date().
    f.engine->SetPrintDateTime(QuoteDay());
  }

  // Has to be declared before band: members are built in declaration order, and band points at
  // something f created.
  TGenerationFixture f;
  TppDetailBand* band = nullptr;
};

}  // namespace

// ---- kinds ---------------------------------------------------------------------------------

TEST(ppVar, KindsHaveTheirDataTypesAndCalcKindsMapByName) {
  // One row ties a calc kind to its variable kind and to the single data type that both
  // conversions must agree on.
  struct Case {
    TppCalcType calc;
    TppVarType var;
    TppDataType dataType;
  };
  // A new kind that exists on both sides needs a row here. The two kinds without a partner,
  // vtDocumentName and ctCustom, are checked after the loop.
  const std::vector<Case> cases = {
      {ctDate, vtDate, dtDate},
      {ctDateTime, vtDateTime, dtDateTime},
      {ctPrintDateTime, vtPrintDateTime, dtDateTime},
      {ctPageCount, vtPageCount, dtInteger},
      {ctPageSet, vtPageSet, dtString},
      {ctPageSetDesc, vtPageSetDesc, dtString},
      {ctPageNo, vtPageNo, dtInteger},
      {ctPageNoDesc, vtPageNoDesc, dtString},
      {ctTime, vtTime, dtTime},
  };
  for (const Case& c : cases) {
    // The rows share one set of expectations, so the trace puts the kind's number in the failure
    // message to show which row broke.
    SCOPED_TRACE(static_cast<int>(c.calc));
    EXPECT_EQ(ppConvertCalcTypeToVarType(c.calc), c.var);
    EXPECT_EQ(ppVarTypeToDataType(c.var), c.dataType);
    EXPECT_EQ(ppCalcTypeToDataType(c.calc), c.dataType);
  }
  // A document name has no calc kind and a custom calc has no variable kind. Both count as
  // strings, which for ctCustom is only the starting type that SetCustomType can replace.
  EXPECT_EQ(ppVarTypeToDataType(vtDocumentName), dtString);
  EXPECT_EQ(ppCalcTypeToDataType(ctCustom), dtString);
}

// ---- system variable texts ---------------------------------------------------------------

TEST_F(VarFixture, PrintingTextsFollowTheKindAndOnlySomeUseTheDisplayFormat) {
  // The vtDocumentName text is taken from the printer setup, not from the engine, so it is
  // prepared apart from the page numbers.
  f.report->GetPrinterSetup()->SetDocumentName("Quote 12");
  struct Case {
    TppVarType type;
    std::string format;
    std::string text;
  };
  // The string kinds get the numeric format "000" on purpose. Page number 2 becomes "002", while
  // "2 of 7" and "Quote 12" stay as they are, which shows that the format is not applied to them.
  // A vtDate with an empty format falls back to the short date format of the settings.
  const std::vector<Case> cases = {
      {vtPageNo, "", "2"},
      {vtPageNo, "000", "002"},
      {vtPageCount, "", "7"},
      {vtPageCount, "0.00", "7.00"},
      {vtPageSet, "000", "2 of 7"},
      {vtPageSetDesc, "000", "Page 2 of 7"},
      {vtPageNoDesc, "000", "Page 2"},
      {vtDocumentName, "000", "Quote 12"},
      {vtPrintDateTime, "d-mmm-yyyy", "5-Mar-2026"},
      {vtPrintDateTime, "hh:nn", "14:30"},
      {vtDate, "d-mmm-yyyy", FormatDateTime("d-mmm-yyyy", Date())},
      {vtDate, "", FormatDateTime(FormatSettings()->ShortDateFormat, Date())},
  };
  std::vector<TppSystemVariable*> vars;
  // The variables are created before the page numbers are set, so a text fixed at creation would
  // fail. GetText has to work from the state at the time of the call.
  for (const Case& c : cases) vars.push_back(Var(c.type, c.format));
  Printing(2, 7);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::to_string(i));
    EXPECT_EQ(vars[i]->GetText(), cases[i].text);
  }
}

TEST_F(VarFixture, AtDesignTimePageTextsCountOneOfOne) {
  struct Case {
    TppVarType type;
    std::string text;
  };
  const std::vector<Case> cases = {
      {vtPageSetDesc, "Page 1 of 1"},
      {vtPageSet, "1 of 1"},
      {vtPageNoDesc, "Page 1"},
      {vtPageNo, "1"},
      {vtPageCount, "1"},
  };
  // The engine says 2 of 7 while the expected texts say 1 of 1, so a design-time text that used
  // the engine's numbers would be caught.
  f.engine->SetPageNo(2);
  f.engine->SetPageCount(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TppSystemVariable* v = Var(c.type);
    // The designing state is set on the component itself; the report is not printing in this test.
    v->AddState(pstDesigning);
    EXPECT_EQ(v->GetText(), c.text);
  }
  // The print time at design time is now.
  TppSystemVariable* printed = Var(vtPrintDateTime, "yyyy");
  printed->AddState(pstDesigning);
  // Two separate readings of the clock are compared, so only the year is formatted; a finer format
  // could differ between the two calls.
  EXPECT_EQ(printed->GetText(), FormatDateTime("yyyy", Now()));
}

// With a handler set, the display format is handed over but not applied: for page 2 and "000" the
// handler receives "2", not "002". Whatever it leaves in aText becomes the result, here "<2>".
TEST_F(VarFixture, OnFormatGetsTheUnformattedTextAndDecides) {
  // The defaults differ from the expected values, so a handler that is never called fails the
  // comparisons.
  struct Seen {
    std::string format;
    TppDataType dataType = dtNotKnown;
    std::string value;
    std::string text;
  };
  struct Case {
    TppVarType type;
    Seen seen;
  };
  const std::vector<Case> cases = {
      {vtPageNo, {"000", dtInteger, "2", "2"}},
      {vtPageSet, {"000", dtString, "2 of 7", "2 of 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen.text);
    TppSystemVariable* v = Var(c.type, "000");
    Seen seen;
    // The handler holds a reference to the seen of this loop pass, so the text of v may only be
    // read before the pass ends.
    v->SetOnFormat([&seen](TObject*, const std::string& aFormat, TppDataType aDataType, const Variant& aValue,
                           std::string& aText) {
      // The arguments are recorded before aText is changed; afterwards the recorded text would
      // already contain the brackets.
      seen = {aFormat, aDataType, VarToStr(aValue), aText};
      aText = "<" + aText + ">";
    });
    Printing(2, 7);
    EXPECT_EQ(v->GetText(), "<" + c.seen.text + ">");
    EXPECT_EQ(seen.format, c.seen.format);
    EXPECT_EQ(seen.dataType, c.seen.dataType);
    EXPECT_EQ(seen.value, c.seen.value);
    EXPECT_EQ(seen.text, c.seen.text);
  }
}

// ---- VarType writes -------------------------------------------------------------------------

TEST_F(VarFixture, PageSetsSwitchTheReportToTwoPassesAndPageCountsDoNot) {
  struct Case {
    TppVarType type;
    TppPassSettingType pass;
  };
  // Only the texts that name the total beside the page number force a second pass. A bare page
  // count leaves the setting alone, although it shows the same total.
  const std::vector<Case> cases = {
      {vtPageSet, psTwoPass},   {vtPageSetDesc, psTwoPass}, {vtPageCount, psOnePass},
      {vtPageNo, psOnePass},    {vtPageNoDesc, psOnePass},  {vtDate, psOnePass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Set back for each row, because the page-set rows leave the report at two passes and would
    // spoil the one-pass rows after them.
    f.report->SetPassSetting(psOnePass);
    auto* v = Add<TppSystemVariable>();
    // Starting from vtTime makes the tested write a real change for each row, including vtDate,
    // which is the kind a new variable already has.
    v->SetVarType(vtTime);
    v->SetVarType(c.type);
    EXPECT_EQ(f.report->GetPassSetting(), c.pass);
  }
}

// Choosing the kind a variable already has is still a choice: a page set
// chosen again after the report went back to one pass needs two again.
TEST_F(VarFixture, ChoosingAPageSetAgainSwitchesToTwoPassesAgain) {
  auto* v = Add<TppSystemVariable>();
  v->SetVarType(vtPageSet);
  // With the setting put back between two equal writes, a setter that returned early on an
  // unchanged value would leave one pass and fail here.
  f.report->SetPassSetting(psOnePass);
  v->SetVarType(vtPageSet);
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);
}

TEST_F(VarFixture, ReadingAPageSetFromAStreamLeavesThePassesAlone) {
  TComponentPtr<TppSystemVariable> source(new TppSystemVariable(nullptr));
  source->SetVarType(vtPageSetDesc);
  f.report->SetPassSetting(psOnePass);  // the source had no report
  const std::string binary = BinaryOf(source.get());
  auto* v = Add<TppSystemVariable>();
  // Reading sets the kind without the side effect of SetVarType. A layout can store a PassSetting
  // of its own, and loading a variable must not override it.
  ReadBinary(binary, v);
  EXPECT_EQ(v->GetVarType(), vtPageSetDesc);
  EXPECT_EQ(f.report->GetPassSetting(), psOnePass);
}

// ---- draw commands ------------------------------------------------------------------------

TEST_F(VarFixture, DrawCommandsCarryTheKindAndThePageRecalculatesPageTexts) {
  struct Case {
    TppVarType type;
    std::string format;
    TppDataType dataType;
    std::string firstText;  // page 2 of 7, printed on QuoteDay
    std::string laterText;  // once the page says 3 of 4
  };
  // The command has to keep the kind and the format, not just the finished text: "002" can only
  // turn into "003" if "000" is applied again. The print time does not depend on the page, so
  // recalculating leaves it as it was.
  const std::vector<Case> cases = {
      {vtPageSetDesc, "", dtString, "Page 2 of 7", "Page 3 of 4"},
      {vtPageNo, "000", dtInteger, "002", "003"},
      {vtPageCount, "000", dtInteger, "007", "004"},
      {vtPageNoDesc, "", dtString, "Page 2", "Page 3"},
      {vtPrintDateTime, "d-mmm-yyyy", dtDateTime, "5-Mar-2026", "5-Mar-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstText);
    TppSystemVariable* v = Var(c.type, c.format);
    Printing(2, 7);
    TComponentPtr<TppPage> page(new TppPage(nullptr));
    v->CreateDrawCommand(page.get());
    ASSERT_EQ(page->DrawCommandCount(), 1);
    auto* command = dynamic_cast<TppDrawVar*>(page->DrawCommands(0));
    // Stops the test when the command has another class, since the cast then gives null and the
    // next lines would dereference it.
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetVarType(), c.type);
    EXPECT_EQ(command->GetDataType(), c.dataType);
    EXPECT_EQ(command->GetText(), c.firstText);
    // Only the page changes here; the engine still says 2 of 7. The new text "Page 3 of 4"
    // therefore proves that Recalculate reads the command's page.
    page->SetPageNo(3);
    page->SetPageCount(4);
    command->Recalculate();
    EXPECT_EQ(command->GetText(), c.laterText);
  }
}

TEST_F(VarFixture, TheQuoteDateJoinsTheBandsSaveListAtPositionZero) {
  auto* label = Add<TppLabel>();
  label->SetSave(true);
  TppSystemVariable* date = Var(vtDate, "d-mmm-yyyy");
  date->SetSave(true);
  // The label joined the save list first and held position 0. Moving the date there pushes the
  // label to 1, so the order follows SaveOrder and not the order of creation.
  date->SetSaveOrder(0);
  ASSERT_EQ(band->GetSaveCount(), 2);
  EXPECT_EQ(band->GetSaveText(0), date);
  EXPECT_EQ(band->GetSaveText(1), label);
  Printing(1, 1);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  date->CreateDrawCommand(page.get());
  auto* command = dynamic_cast<TppDrawVar*>(page->DrawCommands(0));
  ASSERT_NE(command, nullptr);
  // The saving flag and the position travel with the draw command, so whoever handles the page can
  // order the texts without going back to the band.
  EXPECT_TRUE(command->GetComponentSave());
  EXPECT_EQ(command->GetComponentSaveNo(), 0);
  EXPECT_EQ(command->GetText(), FormatDateTime("d-mmm-yyyy", Date()));
}

TEST(ppVar, TheQuoteDateAsTheLayoutStoresItPrintsTheDayAndIsSavedFirst) {
  TGenerationFixture f;
  auto* band = f.AddBand<TppDetailBand>();
  // The label comes first in the text but has SaveOrder 1, and the date comes second with
  // SaveOrder 0, so the list has to be ordered by the stored numbers and not by reading order. The
  // date has no VarType entry, which makes this a check of the default kind too.
  ReadBinary(TextToBinary("object ppDetailBand1: TppDetailBand\n"
                          "  object ppLabel1: TppLabel\n    Caption = 'Racun od:'\n"
                          "    Save = True\n    SaveOrder = 1\n  end\n"
                          "  object ppSystemVariable1: TppSystemVariable\n"
                          "    UserName = 'SystemVariable1'\n    DisplayFormat = 'd-mmm-yyyy'\n"
                          "    Font.Charset = DEFAULT_CHARSET\n    Font.Color = clBlack\n"
                          "    Font.Name = 'Arial'\n    Font.Size = 10\n    Font.Style = [fsBold]\n"
                          "    Save = True\n    SaveOrder = 0\n    Transparent = True\n"
                          "    mmHeight = 4128\n    mmLeft = 27000\n    mmTop = 55000\n    mmWidth = 20659\n"
                          "  end\n"
                          "end\n"),
             band);
  ASSERT_EQ(band->GetSaveCount(), 2);
  auto* date = dynamic_cast<TppSystemVariable*>(band->GetSaveText(0));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->GetName(), "ppSystemVariable1");
  EXPECT_EQ(date->GetVarType(), vtDate);
  EXPECT_EQ(date->GetSaveOrder(), 0);
  EXPECT_EQ(band->GetSaveText(1)->GetName(), "ppLabel1");

  // Printing is switched on without page numbers or a print time, because a vtDate text needs
  // neither.
  f.report->SetPrinting(true);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  date->CreateDrawCommand(page.get());
  auto* command = dynamic_cast<TppDrawVar*>(page->DrawCommands(0));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetText(), FormatDateTime("d-mmm-yyyy", Date()));
  EXPECT_EQ(command->GetVarType(), vtDate);
  EXPECT_EQ(command->GetDataType(), dtDate);
  EXPECT_TRUE(command->GetComponentSave());
  EXPECT_EQ(command->GetComponentSaveNo(), 0);
  EXPECT_TRUE(command->GetTransparent());
  EXPECT_TRUE(command->GetFont()->GetStyle().Contains(fsBold));
  EXPECT_FALSE(command->IsDependent());  // a date is final when printed
}

// ---- stream and bridge ----------------------------------------------------------------------

TEST(ppVar, SystemVariablesStreamOnlyWhatDiffersFromTheDefaults) {
  TComponentPtr<TppSystemVariable> plain(new TppSystemVariable(nullptr));
  plain->SetName("ppSystemVariable1");
  const std::string plainText = BinaryToCrLfText(BinaryOf(plain.get()));
  // The search pattern holds the line break, the two-space indent and the equals sign. It
  // therefore matches a whole property name of the object itself: "Left" does not match inside
  // "mmLeft".
  for (const char* name : {"VarType", "AutoSize", "Color", "Transparent", "Visible", "Left", "Width"})
    EXPECT_EQ(plainText.find("\n  " + std::string(name) + " ="), std::string::npos) << name;

  // Three properties are moved away from their defaults and must survive the round trip. AutoSize
  // is not touched, so its value in the copy shows that an omitted property keeps its default.
  TComponentPtr<TppSystemVariable> quote(new TppSystemVariable(nullptr));
  quote->SetVarType(vtPageNoDesc);
  quote->SetDisplayFormat("d-mmm-yyyy");
  quote->SetTransparent(true);
  TComponentPtr<TppSystemVariable> copy(new TppSystemVariable(nullptr));
  ReadBinary(BinaryOf(quote.get()), copy.get());
  EXPECT_EQ(copy->GetVarType(), vtPageNoDesc);
  EXPECT_EQ(copy->GetDisplayFormat(), "d-mmm-yyyy");
  EXPECT_TRUE(copy->GetTransparent());
  EXPECT_TRUE(copy->GetAutoSize());
}

TEST_F(VarFixture, TheBridgeReadsAndWritesVarTypeAndReadsTheDataType) {
  TppSystemVariable* v = Var(vtPageNo);
  // The lookup must find a bridge registered for exactly this class; the DescribedClass check
  // rules out one that belongs to an ancestor.
  const TraRTTI* bridge = TraRTTIClassRegistry::FindRTTIClass(TppSystemVariable::StaticClass());
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->DescribedClass(), TppSystemVariable::StaticClass());

  TStringList names;
  bridge->ListMemberNames(TppSystemVariable::StaticClass(), &names);
  EXPECT_GE(names.IndexOf("DataType"), 0);
  TraMemberDescriptor desc;
  ASSERT_TRUE(bridge->DescribeMember(TppSystemVariable::StaticClass(), "DataType", desc));
  // The data type follows from VarType, so the bridge offers it for reading only, and the write
  // tried below must answer false.
  EXPECT_TRUE(desc.ReadOnly);
  EXPECT_EQ(desc.TypeName, "TppDataType");

  TraValue value;
  ASSERT_TRUE(bridge->ReadPropertyValue(v, "DataType", value));
  // Enumerations cross the bridge as Integer. std::get throws when the value holds another type,
  // so the line checks the kind of value as well as the number.
  EXPECT_EQ(std::get<Integer>(value), static_cast<Integer>(dtInteger));
  EXPECT_FALSE(bridge->WritePropertyValue(v, "DataType", TraValue(Integer(dtString))));

  // One pass is set first so that the two-pass result below can only come from the write through
  // the bridge.
  f.report->SetPassSetting(psOnePass);
  ASSERT_TRUE(bridge->WritePropertyValue(v, "VarType", TraValue(Integer(vtPageSet))));
  EXPECT_EQ(v->GetVarType(), vtPageSet);
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);  // through the writer
  ASSERT_TRUE(bridge->ReadPropertyValue(v, "DataType", value));
  EXPECT_EQ(std::get<Integer>(value), static_cast<Integer>(dtString));
  // Other names reach the text's bridge.
  v->SetDisplayFormat("000");
  ASSERT_TRUE(bridge->ReadPropertyValue(v, "DisplayFormat", value));
  EXPECT_EQ(std::get<std::string>(value), "000");
}

// ---- the legacy calc ------------------------------------------------------------------------

TEST_F(VarFixture, CalcTextsFollowTheKind) {
  struct Case {
    TppCalcType type;
    std::string format;
    std::string text;  // page 3 of 4, printed on QuoteDay
  };
  // As with the system variables, "000" shapes the bare page number ("003") and is ignored by "3
  // of 4" and "Page 3".
  const std::vector<Case> cases = {
      {ctPageSet, "000", "3 of 4"},
      {ctPageSetDesc, "", "Page 3 of 4"},
      {ctPageNoDesc, "000", "Page 3"},
      {ctPageNo, "000", "003"},
      {ctPageCount, "", "4"},
      {ctPrintDateTime, "d-mmm-yyyy", "5-Mar-2026"},
      {ctDate, "d-mmm-yyyy", FormatDateTime("d-mmm-yyyy", Date())},
  };
  std::vector<TppCalc*> calcs;
  for (const Case& c : cases) calcs.push_back(Calc(c.type, c.format));
  Printing(3, 4);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(calcs[i]->GetText(), cases[i].text);
  }
}

TEST_F(VarFixture, CalcCustomTypeFollowsTheKindAndIsFixedOtherwise) {
  TppCalc* calc = Add<TppCalc>();
  // A new calc starts as a date, so its custom type is dtDate before any kind is chosen.
  EXPECT_EQ(calc->GetCustomType(), dtDate);
  struct Case {
    TppCalcType type;
    TppDataType customType;
  };
  const std::vector<Case> cases = {
      {ctPageNo, dtInteger}, {ctTime, dtTime}, {ctPageSet, dtString}, {ctPrintDateTime, dtDateTime},
      {ctCustom, dtString},
  };
  // One calc is reused for the rows: each write of the kind must replace the type that the
  // previous kind left behind.
  for (const Case& c : cases) {
    calc->SetCalcType(c.type);
    EXPECT_EQ(calc->GetCustomType(), c.customType);
  }
  calc->SetCustomType(dtInteger);  // custom: taken
  EXPECT_EQ(calc->GetCustomType(), dtInteger);
  calc->SetCalcType(ctCustom);  // choosing the kind again derives the type again
  EXPECT_EQ(calc->GetCustomType(), dtString);
  calc->SetCalcType(ctPageNoDesc);
  calc->SetCustomType(dtDouble);  // not custom: ignored
  EXPECT_EQ(calc->GetCustomType(), dtString);
}

TEST(ppVar, LegacyCalcDataTypesLoadAsCustomTypes) {
  struct Case {
    const char* ident;
    TppDataType customType;
  };
  const std::vector<Case> cases = {
      {"ftCurrency", dtDouble}, {"ftFloat", dtDouble},   {"ftSmallint", dtInteger}, {"ftWord", dtInteger},
      {"ftBytes", dtInteger},   {"ftInteger", dtInteger}, {"ftBoolean", dtBoolean}, {"ftDate", dtDate},
      {"ftTime", dtTime},       {"ftDateTime", dtDateTime}, {"ftString", dtString},
      {"ftBlob", dtInteger},  // unknown: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    // CustomType is stored ahead of DataType, so a known legacy name overwrites dtInteger, as
    // ftDate does with dtDate. With the unknown ftBlob the dtInteger read just before stays.
    const std::string text = std::string("object ppCalc1: TppCalc\n  CalcType = ctCustom\n  CustomType = dtInteger\n"
                                         "  DataType = ") + c.ident + "\nend\n";
    TStringStream in(text);
    TMemoryStream binary;
    ObjectTextToBinary(in, binary);
    // Writing the binary form leaves the position at the end of the stream; without the rewind the
    // reader would find nothing.
    binary.SetPosition(0);
    TComponentPtr<TppCalc> calc(new TppCalc(nullptr));
    ReadComponent(binary, calc.get());
    EXPECT_EQ(calc->GetCalcType(), ctCustom);
    EXPECT_EQ(calc->GetCustomType(), c.customType);
  }
}

TEST(ppVar, CalcVersionConversionDerivesTheCustomTypeOfOldLayouts) {
  struct Case {
    Integer version;
    TppDataType customType;
  };
  // A stream of an old layout: kind ctPageCount with CustomType dtBoolean.
  const std::string text =
      "object ppCalc1: TppCalc\n  CalcType = ctPageCount\n  CustomType = dtBoolean\nend\n";
  // The two rows sit on either side of the limit. For 2999 the type is derived from ctPageCount
  // and becomes dtInteger; for 3000 the stored dtBoolean is kept.
  for (const Case& c : std::vector<Case>{{2999, dtInteger}, {3000, dtBoolean}}) {
    SCOPED_TRACE(c.version);
    TStringStream in(text);
    TMemoryStream binary;
    ObjectTextToBinary(in, binary);
    binary.SetPosition(0);
    TComponentPtr<TppCalc> calc(new TppCalc(nullptr));
    ReadComponent(binary, calc.get());
    // Loading keeps the stored type even for a kind that is not custom, where SetCustomType would
    // ignore the write. Only the conversion below may change it.
    EXPECT_EQ(calc->GetCustomType(), dtBoolean);
    calc->ConvertVersion(c.version);
    EXPECT_EQ(calc->GetCustomType(), c.customType);
  }
}

TEST_F(VarFixture, CustomCalcAccumulatesFromTheFirstRecordAfterAReset) {
  TppCalc* calc = Calc(ctCustom, "#,0");
  // GetText shows the slot of the custom type. Left at dtString, the calc would show the string
  // slot and not the total kept in the integer slot.
  calc->SetCustomType(dtInteger);
  calc->SetOnCalc([calc](TObject*) { calc->SetIntegerValue(calc->GetIntegerValue() + 1000); });
  Printing(1, 1);
  calc->ResetGenerationState();  // clears: the next record starts the total
  // Each Compute calls OnCalc once, which adds 1000 to the integer slot: 1000, 2000, 3000, shown
  // through "#,0" as "3,000".
  for (int record = 0; record < 3; ++record) calc->Compute();
  EXPECT_EQ(calc->GetText(), "3,000");
  calc->Clear();  // the reset of the next period
  calc->Compute();
  EXPECT_EQ(calc->GetText(), "1,000");

  // Not printing, or not custom: OnCalc is not called.
  f.report->SetPrinting(false);
  calc->Compute();
  // The total is still 1000 from the period before; a call of OnCalc would have made it 2000.
  EXPECT_EQ(calc->GetIntegerValue(), 1000);
}

TEST_F(VarFixture, CustomCalcTextsComeFromTheSlotOfTheCustomType) {
  TppCalc* calc = Calc(ctCustom, "0.0");
  // The slots are filled side by side before any type is chosen, so the loop shows that they do
  // not overwrite each other and that the custom type only selects which one is read.
  calc->SetBooleanValue(true);
  calc->SetIntegerValue(42);
  calc->SetDoubleValue(2.25);
  calc->SetDateTimeValue(QuoteDay());
  calc->SetStringValue("abc");
  struct Case {
    TppDataType type;
    std::string format;
    std::string text;
  };
  // 2.25 is exact in binary, so with "0.0" it is a true tie, and the expected "2.3" pins rounding
  // away from zero. For a Boolean the format lists the text for true first and the text for false
  // second.
  const std::vector<Case> cases = {
      {dtInteger, "0.0", "42.0"}, {dtDouble, "0.0", "2.3"},          {dtDouble, "", "2.25"},
      {dtDate, "d-mmm-yyyy", "5-Mar-2026"}, {dtString, "", "abc"},  {dtBoolean, "yes;no", "yes"},
      {dtCurrency, "0.0", ""},  // no slot of its own
  };
  Printing(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    calc->SetCustomType(c.type);
    calc->SetDisplayFormat(c.format);
    EXPECT_EQ(calc->GetText(), c.text);
  }
  // At design time a custom calc shows what it is.
  f.report->SetPrinting(false);
  calc->AddState(pstDesigning);
  EXPECT_EQ(calc->GetText(), "Custom");
}

TEST_F(VarFixture, CalcSetTextOnlyFillsACustomCalc) {
  TppCalc* dated = Calc(ctDate);
  // A date calc draws its text from its kind, so typed text is dropped and neither the string slot
  // nor the type changes.
  dated->SetText("typed");
  EXPECT_EQ(dated->GetStringValue(), "");
  EXPECT_EQ(dated->GetCustomType(), dtDate);

  TppCalc* custom = Calc(ctCustom);
  custom->SetCustomType(dtInteger);
  // Typing into a custom calc also turns its type from dtInteger to dtString; otherwise the text
  // would go on showing the integer slot.
  custom->SetText("typed");
  EXPECT_EQ(custom->GetStringValue(), "typed");
  EXPECT_EQ(custom->GetCustomType(), dtString);
  Printing(1, 1);
  EXPECT_EQ(custom->GetText(), "typed");
}

TEST_F(VarFixture, CalcDrawCommandsCarryKindAndCustomType) {
  TppCalc* calc = Calc(ctPageNo, "000");
  Printing(5, 9);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  calc->CreateDrawCommand(page.get());
  auto* command = dynamic_cast<TppDrawCalc*>(page->DrawCommands(0));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetCalcType(), ctPageNo);
  // The command's data type is the calc's custom type, which choosing ctPageNo has set to
  // dtInteger.
  EXPECT_EQ(command->GetDataType(), dtInteger);
  EXPECT_EQ(command->GetText(), "005");
}

TEST_F(VarFixture, CalcPageRecordHoldsTheSlotsAtFixedOffsets) {
  TppCalc* calc = Calc(ctCustom);
  // The 32 bytes hold the drawing flag and the Boolean slot at 0 and 1, the date and time at 8,
  // the integer at 16 and the double at 24, which ends the record at 24 + 8 = 32. Moving a field
  // breaks the reads below.
  EXPECT_EQ(calc->GetCacheRecordSize(), 32);
  TMemoryStream cache;
  calc->SetCacheStream(&cache);
  calc->SetCacheCount(1);
  calc->SetDrawComponent(true);
  calc->SetBooleanValue(true);
  calc->SetDateTimeValue(QuoteDay());
  calc->SetIntegerValue(-7);
  calc->SetDoubleValue(2.5);
  calc->SetStringValue("not kept");
  calc->SaveToCache(1);

  // The record is read back field by field, because a save and a restore that shared the same
  // wrong offset would still agree with each other.
  TppCacheRecord record(32);
  calc->ReadCacheRecord(1, record);
  EXPECT_TRUE(record.GetBoolean(0));
  EXPECT_TRUE(record.GetBoolean(1));
  EXPECT_EQ(record.GetDouble(8), QuoteDay());
  EXPECT_EQ(record.GetInteger(16), -7);
  EXPECT_EQ(record.GetDouble(24), 2.5);

  // The slots and the drawing flag are wiped first, so the values found afterwards must come from
  // the record. The string has no place in it and stays empty.
  calc->Clear();
  calc->SetDrawComponent(false);
  calc->RestoreFromCache(1);
  EXPECT_TRUE(calc->GetDrawComponent());
  EXPECT_TRUE(calc->GetBooleanValue());
  EXPECT_EQ(calc->GetDateTimeValue(), QuoteDay());
  EXPECT_EQ(calc->GetIntegerValue(), -7);
  EXPECT_EQ(calc->GetDoubleValue(), 2.5);
  EXPECT_EQ(calc->GetStringValue(), "");
  // The calc must let go of the stream, a local that is destroyed before the fixture and its
  // components.
  calc->SetCacheStream(nullptr);
}

TEST_F(VarFixture, DescriptionsNameTheKind) {
  TppCalc* calc = Calc(ctCustom);
  calc->SetName("ppCalc7");
  EXPECT_EQ(calc->GetDescription(), "ppCalc7: Custom");
  EXPECT_EQ(calc->GetDefaultPropHint(), "Calc Types");
  TppSystemVariable* v = Var(vtPageNo);
  // The description joins the component's name and a readable name of the kind, so the expected
  // text is built from the user name the variable was given on creation.
  EXPECT_EQ(v->GetDescription(), v->GetUserName() + ": Page Number");
  EXPECT_EQ(v->GetDefaultPropName(), "VarType");
}
