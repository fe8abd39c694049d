// Calculated variables: calculation and reset by the events of the engine,
// the report, a pipeline or a group; listener order by band and CalcOrder;
// the page-footer undo and its carry into the next page; value conversions
// and accessors; the text (BlankWhenZero, OnFormat); page records; the
// look-ahead texts of a two-pass report; streaming and the script bridge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppLookAheadList.h"
#include "report/generation/data/ppVarVariable.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

class VariableFixture : public ::testing::Test {
 protected:
  VariableFixture() { detail = f.AddBand<TppDetailBand>(); }

  // A variable of aDataType in aBand (the detail band by default).
  TppVariable* Variable(TppDataType aDataType, TppBand* aBand = nullptr) {
    auto* v = f.AddComponent<TppVariable>(aBand ? aBand : detail);
    v->SetDataType(aDataType);
    return v;
  }
  // The report prints: every band starts its run.
  void StartRun() {
    f.report->SetPrinting(true);
    f.StartRun();
  }
  // The engine moves to the next record.
  void Record() { f.engine->SendEventNotify(f.engine, evRecordTraversed, nullptr); }
  // The draw command aVariable puts on the engine's page.
  TppDrawVariable* Print(TppVariable* aVariable) {
    TppPage* page = f.engine->GetPage();
    aVariable->SetDrawComponent(true);
    aVariable->PrintToPage(page);
    return dynamic_cast<TppDrawVariable*>(page->DrawCommands(page->DrawCommandCount() - 1));
  }
  // Its text.
  std::string Printed(TppVariable* aVariable) {
    TppDrawVariable* command = Print(aVariable);
    return command ? command->GetText() : "<no draw command>";
  }
  // OnCalc adds *aAmount to an integer value.
  static void AddOnCalc(TppVariable* aVariable, const Integer* aAmount) {
    aVariable->SetOnCalc([aAmount](TObject*, Variant& aValue) { aValue = Variant(aValue.AsInteger() + *aAmount); });
  }

  TGenerationFixture f;
  TppDetailBand* detail = nullptr;
};

}  // namespace

// ---- calculation and reset -----------------------------------------------------------------

// A running total per group: calculated at every record, cleared at each
// break of its group (event 27 from the group); OnReset comes at the run
// start and once per break.
TEST_F(VariableFixture, RunningTotalStartsAgainAfterEachGroupBreak) {
  TppVariable* total = Variable(dtInteger);
  Integer amount = 0;
  AddOnCalc(total, &amount);
  Integer resets = 0;
  total->SetOnReset([&resets](TObject*, Variant&) { ++resets; });
  auto* group = new TppCommunicator(f.owner);
  total->SetResetType(veGroupEnd);
  total->SetResetComponent(group);
  StartRun();
  EXPECT_EQ(total->GetCalcComponent(), f.engine);
  EXPECT_EQ(total->GetResetComponent(), group);
  const Integer atStart = resets;  // the run start resets (the detail band engine resets its objects too)
  EXPECT_GE(atStart, 1);

  std::vector<std::string> printed;
  const std::vector<std::pair<Integer, bool>> records = {{10, false}, {20, false}, {5, true}, {7, false}};
  for (const auto& [value, breakBefore] : records) {
    if (breakBefore) group->SendEventNotify(group, evAfterGroupBreak, nullptr);
    amount = value;
    Record();
    printed.push_back(Printed(total));
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"10", "30", "5", "12"}));
  EXPECT_EQ(resets, atStart + 1);
  // Another component's event of the same id does nothing.
  f.report->SendEventNotify(f.report, evAfterGroupBreak, nullptr);
  f.report->SendEventNotify(f.report, evRecordTraversed, nullptr);
  EXPECT_EQ(total->GetAsInteger(), 12);
}

// Each kind listens to its event from its sender once a run starts.
TEST_F(VariableFixture, KindsListenToTheirEventsFromTheirSenders) {
  auto* pipeline = new TMemoryPipeline(f.owner);
  struct Case {
    TppVarEventType type;
    Integer eventId;
    TppCommunicator* sender;
  };
  const std::vector<Case> cases = {
      {veTraversal, evRecordTraversed, f.engine},   {veDataPipelineTraversal, evTraversal, pipeline},
      {vePageStart, evStartPage, f.report},          {vePageEnd, evEndPage, f.report},
      {veColumnStart, evStartColumn, f.report},      {veColumnEnd, evEndColumn, f.report},
      {veReportStart, evReportStart, f.engine},      {veReportEnd, evReportEnd, f.engine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TppVariable* count = Variable(dtInteger);
    Integer one = 1;
    AddOnCalc(count, &one);
    count->SetCalcType(c.type);
    count->SetResetType(veGroupEnd);  // no reset during the case
    if (c.type == veDataPipelineTraversal) count->SetCalcComponent(pipeline);
    EXPECT_EQ(count->GetCalcEventID(), c.eventId);
    StartRun();
    c.sender->SendEventNotify(c.sender, c.eventId, nullptr);
    c.sender->SendEventNotify(c.sender, c.eventId + 100, nullptr);
    EXPECT_EQ(count->GetAsInteger(), 1);
    EXPECT_TRUE(count->GetEventSet().Contains(evSinglePageBelowCurrent));
    count->Free();
  }
}

// Listeners of one event calculate band by band in print order and within a
// band by CalcOrder.
TEST_F(VariableFixture, CalculationFollowsBandOrderThenCalcOrder) {
  auto* header = f.AddBand<TppHeaderBand>();
  std::vector<std::string> calls;
  auto named = [&calls](TppVariable* v, const std::string& aName) {
    v->SetOnCalc([&calls, aName](TObject*, Variant&) { calls.push_back(aName); });
  };
  TppVariable* a = Variable(dtInteger);
  TppVariable* b = Variable(dtInteger);
  TppVariable* h = Variable(dtInteger, header);
  named(a, "a");
  named(b, "b");
  named(h, "h");
  EXPECT_EQ(a->GetCalcOrder(), 0);
  b->SetCalcOrder(-5);  // clamped to the first position
  EXPECT_EQ(b->GetCalcOrder(), 0);
  EXPECT_EQ(a->GetCalcOrder(), 1);
  EXPECT_EQ(h->GetCalcOrder(), 0);
  StartRun();
  Record();
  EXPECT_EQ(calls, (std::vector<std::string>{"h", "b", "a"}));

  a->SetCalcOrder(99);  // beyond the end: the last position
  EXPECT_EQ(a->GetCalcOrder(), 1);
  b->SetCalcOrder(5);
  EXPECT_EQ(b->GetCalcOrder(), 1);
  calls.clear();
  StartRun();
  Record();
  EXPECT_EQ(calls, (std::vector<std::string>{"h", "a", "b"}));
}

// A page-footer total over dynamic details: the record whose band moved to
// the next page (event 139 from the engine) leaves the page's total, and the
// page-end reset starts the next page with it. A detail variable ignores 139.
TEST_F(VariableFixture, PageFooterTotalGivesAnUndoneRecordToTheNextPage) {
  auto* footer = f.AddBand<TppFooterBand>();
  TppVariable* pageTotal = Variable(dtInteger, footer);
  TppVariable* runningTotal = Variable(dtInteger);
  Integer amount = 0;
  AddOnCalc(pageTotal, &amount);
  AddOnCalc(runningTotal, &amount);
  pageTotal->SetResetType(vePageEnd);
  StartRun();
  EXPECT_TRUE(pageTotal->GetEventSet().Contains(evDynamicBandFinish));
  EXPECT_FALSE(runningTotal->GetEventSet().Contains(evDynamicBandFinish));

  for (Integer value : {10, 20, 30}) {
    amount = value;
    Record();
  }
  f.engine->SendEventNotify(f.engine, evDynamicBandFinish, nullptr);  // 30 did not fit
  EXPECT_EQ(Printed(pageTotal), "30");
  EXPECT_EQ(runningTotal->GetAsInteger(), 60);
  f.report->SendEventNotify(f.report, evEndPage, nullptr);
  EXPECT_EQ(pageTotal->GetAsInteger(), 30);
  amount = 5;
  Record();
  EXPECT_EQ(Printed(pageTotal), "35");
  // Without an undo the next page starts from zero.
  f.report->SendEventNotify(f.report, evEndPage, nullptr);
  EXPECT_EQ(pageTotal->GetAsInteger(), 0);
  // An undo left over from the last page of a run is not carried into the
  // next run.
  Record();
  f.engine->SendEventNotify(f.engine, evDynamicBandFinish, nullptr);
  StartRun();
  EXPECT_EQ(pageTotal->GetAsInteger(), 0);
  f.report->SendEventNotify(f.report, evEndPage, nullptr);
  EXPECT_EQ(pageTotal->GetAsInteger(), 0);
}

// Calc and reset may share a sender: moving the calculation elsewhere keeps
// the reset listening to it.
TEST_F(VariableFixture, ChangingOneSenderKeepsTheOtherListening) {
  TppVariable* v = Variable(dtInteger);
  StartRun();
  ASSERT_EQ(v->GetCalcComponent(), f.engine);
  ASSERT_EQ(v->GetResetComponent(), f.engine);
  auto* pipeline = new TMemoryPipeline(f.owner);
  v->SetCalcType(veDataPipelineTraversal);
  v->SetCalcComponent(pipeline);
  v->SetAsInteger(5);
  f.engine->SendEventNotify(f.engine, evReportEnd, nullptr);
  EXPECT_EQ(v->GetAsInteger(), 0);
}

// ---- values -----------------------------------------------------------------------------------

TEST_F(VariableFixture, SetValueConvertsIntoTheSlotOfTheDataType) {
  struct Case {
    TppDataType type;
    Variant value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {dtInteger, Variant(std::string("42")), "42"},
      {dtCurrency, Variant(1.23456), "1.2346"},
      {dtChar, Variant(std::string("xyz")), "x"},
      {dtBoolean, Variant(true), "True"},
      {dtString, Variant(12), "12"},
      {dtDouble, Variant(2.5), "2.5"},
  };
  StartRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(VarToStr(c.value));
    TppVariable* v = Variable(c.type);
    v->SetValue(c.value);
    EXPECT_EQ(VarToStr(v->GetValue()), c.text);
    // Null, Empty and (for a character) an empty text change nothing.
    for (const Variant& nothing : {Null(), Variant(), Variant(std::string())}) {
      if (c.type != dtChar && VarIsStr(nothing)) continue;
      v->SetValue(nothing);
      EXPECT_EQ(VarToStr(v->GetValue()), c.text);
    }
    v->Free();
  }
}

// A character variable keeps the first whole character of the text it is
// given, however many bytes its UTF-8 takes; the page record keeps it whole.
TEST_F(VariableFixture, CharacterIsOneWholeCharacter) {
  struct Case {
    const char* value;
    const char* character;
  } cases[] = {{"xyz", "x"}, {"\u010Daj", "\u010D"}, {"\u20ACuro", "\u20AC"}, {"\U0001F525!", "\U0001F525"}};
  TppVariable* v = Variable(dtChar);
  TMemoryStream cache;
  v->SetCacheStream(&cache);
  v->SetCacheCount(1);
  StartRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    v->SetValue(Variant(std::string(c.value)));
    EXPECT_EQ(Printed(v), c.character);
    v->SaveToCache(1);
    v->SetValue(Variant(std::string("-")));
    v->RestoreFromCache(1);
    EXPECT_EQ(VarToStr(v->GetValue()), c.character);
  }
  v->SetCacheStream(nullptr);
}

TEST_F(VariableFixture, AccessorsSetTheirDataTypeAndUnsupportedTypesAreIgnored) {
  TppVariable* v = Variable(dtString);
  v->SetAsDate(EncodeDate(2026, 3, 5));
  EXPECT_EQ(v->GetDataType(), dtDateTime);
  EXPECT_EQ(v->GetAsDateTime(), EncodeDate(2026, 3, 5));
  v->SetAsTime(0.5);
  EXPECT_EQ(v->GetDataType(), dtDateTime);
  v->SetAsCurrency(Currency::FromScaled(12345));
  EXPECT_EQ(v->GetDataType(), dtCurrency);
  // The slots are not converted when the type changes.
  v->SetDataType(dtInteger);
  EXPECT_EQ(v->GetAsCurrency().Value, 12345);
  EXPECT_EQ(v->GetAsInteger(), 0);
  for (TppDataType unsupported : {dtBLOB, dtMemo, dtGraphic, dtNotKnown}) {
    v->SetDataType(unsupported);
    EXPECT_EQ(v->GetDataType(), dtInteger);
  }
  v->SetText("typed");
  EXPECT_EQ(v->GetDataType(), dtString);
  EXPECT_EQ(v->GetAsString(), "typed");
}

TEST_F(VariableFixture, BlankWhenZeroBlanksOnlyNumericZeros) {
  struct Case {
    TppDataType type;
    Variant value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {dtCurrency, Variant(0), ""},  {dtInteger, Variant(0), ""},       {dtDouble, Variant(0.0), ""},
      {dtInteger, Variant(5), "5"},  {dtString, Variant(std::string("0")), "0"},
  };
  StartRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TppVariable* v = Variable(c.type);
    v->SetBlankWhenZero(true);
    v->SetValue(c.value);
    EXPECT_EQ(Printed(v), c.text);
    v->Free();
  }
}

TEST_F(VariableFixture, TextUsesDisplayFormatOrOnFormat) {
  TppVariable* v = Variable(dtDouble);
  v->SetUserName("Total");
  v->AddState(pstDesigning);
  EXPECT_EQ(v->GetText(), "Total");  // design view
  v->RemoveState(pstDesigning);
  StartRun();
  v->SetDisplayFormat("#,0.00");
  v->SetAsDouble(1234.5);
  EXPECT_EQ(v->GetText(), "1,234.50");
  std::string formatSeen = "<none>";
  v->SetOnFormat([&formatSeen](TObject*, const std::string& aFormat, TppDataType, const Variant& aValue,
                               std::string& aText) {
    formatSeen = aFormat;
    aText = "[" + aText + "|" + VarToStr(aValue) + "]";
  });
  EXPECT_EQ(v->GetText(), "[1234.5|1234.5]");
  EXPECT_EQ(formatSeen, "#,0.00");
}

// ---- page records ---------------------------------------------------------------------------

TEST_F(VariableFixture, PageRecordKeepsEverySlotButTheString) {
  TppVariable* v = Variable(dtExtended);
  EXPECT_EQ(v->GetCacheRecordSize(), 56);
  TMemoryStream cache;
  v->SetCacheStream(&cache);
  v->SetCacheCount(1);
  const Extended third = 1.0L / 3.0L;  // needs the 80 bits
  v->SetAsBoolean(true);
  v->SetAsChar('q');
  v->SetAsCurrency(Currency::FromScaled(-98765));
  v->SetAsInteger(-7);
  v->SetAsDateTime(46000.25);
  v->SetAsDouble(2.5);
  v->SetAsSingle(1.5f);
  v->SetAsString("not kept");
  v->SetAsExtended(third);
  v->SetDrawComponent(true);
  v->SaveToCache(1);

  TppCacheRecord record(56);
  v->ReadCacheRecord(1, record);
  EXPECT_TRUE(record.GetBoolean(0));
  EXPECT_TRUE(record.GetBoolean(2));
  EXPECT_EQ(record.GetByte(3), 'q');
  EXPECT_EQ(record.GetInt64(8), -98765);
  EXPECT_EQ(record.GetInteger(16), -7);
  EXPECT_EQ(record.GetDouble(24), 46000.25);
  EXPECT_EQ(record.GetDouble(32), 2.5);
  EXPECT_EQ(record.GetSingle(52), 1.5f);

  v->SetAsExtended(0);
  v->SetAsInteger(0);
  v->SetAsString("");
  v->SetDrawComponent(false);
  v->RestoreFromCache(1);
  EXPECT_TRUE(v->GetDrawComponent());
  EXPECT_EQ(v->GetAsExtended(), third);
  EXPECT_EQ(v->GetAsInteger(), -7);
  EXPECT_EQ(v->GetAsCurrency().Value, -98765);
  EXPECT_EQ(v->GetAsString(), "");
  v->SetCacheStream(nullptr);
}

// The record of a finished page is written before the page-end event: a
// page-end calculation writes it again, so a regenerated page shows the
// value it had at its end.
TEST_F(VariableFixture, PageEndCalculationRewritesTheFinishedPagesRecord) {
  TppVariable* pages = Variable(dtInteger);
  Integer one = 1;
  AddOnCalc(pages, &one);
  pages->SetCalcType(vePageEnd);
  TMemoryStream cache;
  pages->SetCacheStream(&cache);
  pages->SetCacheCount(1);
  StartRun();
  for (Integer page = 1; page <= 2; ++page) {
    f.engine->SetAbsolutePageNo(page);
    pages->SaveToCache(page);
    f.report->SendEventNotify(f.report, evEndPage, nullptr);
  }
  EXPECT_EQ(pages->GetAsInteger(), 2);
  pages->RestoreFromCache(1);
  EXPECT_EQ(pages->GetAsInteger(), 1);
  pages->RestoreFromCache(2);
  EXPECT_EQ(pages->GetAsInteger(), 2);
  pages->SetCacheStream(nullptr);
}

// ---- look-ahead ----------------------------------------------------------------------------------

// A header total with look-ahead turns the report two-pass; in the first
// pass its draw command waits and takes the final text as the records are
// calculated; in the second pass the command gets the final text at once.
TEST_F(VariableFixture, LookAheadHeaderTotalShowsTheFinalValue) {
  auto* header = f.AddBand<TppHeaderBand>();
  auto* rows = new TMemoryPipeline(f.owner);
  f.report->SetDataPipeline(rows);
  TppVariable* total = Variable(dtInteger, header);
  Integer amount = 0;
  AddOnCalc(total, &amount);
  EXPECT_EQ(f.report->GetPassSetting(), psOnePass);
  total->SetLookAhead(true);
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);

  StartRun();
  total->Initialize();
  ASSERT_NE(total->GetLookAheadList(), nullptr);
  EXPECT_EQ(total->GetLookAheadKey(), "       0|       0");
  f.engine->IncludeEngineState(esFirstPass);
  TppDrawVariable* waiting = Print(total);
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->GetLookAhead());
  EXPECT_EQ(waiting->GetText(), "0");
  Integer count = 0;
  for (Integer value : {5, 7, 30}) {
    rows->SetTraversalCount(++count);
    amount = value;
    Record();
  }
  EXPECT_EQ(waiting->GetText(), "42");

  f.engine->ExcludeEngineState(esFirstPass);
  total->ResetGenerationState();
  TppDrawVariable* second = Print(total);
  EXPECT_FALSE(second->GetLookAhead());
  EXPECT_EQ(second->GetText(), "42");
  // No look-ahead while printing can be switched.
  total->SetLookAhead(false);
  EXPECT_TRUE(total->GetLookAhead());
}

// The look-ahead key: the scope of the reset kind and, for column kinds, the
// column.
TEST_F(VariableFixture, LookAheadKeyFollowsTheResetScope) {
  auto* rows = new TMemoryPipeline(f.owner);
  rows->SetTraversalCount(4);
  f.report->SetDataPipeline(rows);
  auto* group = new TppGroup(f.owner);
  group->SetBreakNo(3);
  f.engine->SetGenerating(true);  // the setters' report resets leave the engine alone
  f.engine->SetAbsolutePageNo(7);
  f.engine->SetCurrentColumn(2);
  struct Case {
    TppVarEventType resetType;
    TppCommunicator* resetComponent;
    std::string key;
  };
  const std::vector<Case> cases = {
      {veTraversal, nullptr, "       4|       0"},         {veDataPipelineTraversal, rows, "       4|       0"},
      {veDataPipelineTraversal, group, "       0|       0"}, {vePageStart, nullptr, "       7|       0"},
      {veColumnEnd, nullptr, "       7|       2"},         {veReportEnd, nullptr, "       0|       0"},
      {veGroupEnd, group, "       3|       0"},           {veGroupBeforeHeader, nullptr, "       0|       0"},
  };
  TppVariable* v = Variable(dtInteger);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.resetType));
    v->SetResetType(c.resetType);
    v->SetResetComponent(c.resetComponent);
    EXPECT_EQ(v->GetLookAheadKey(), c.key);
  }
}

// ---- streaming and bridge ----------------------------------------------------------------------------

// A pipeline is stored by name and bound again after loading; a group-like
// component is stored as a reference; the band restores CalcOrder.
TEST(ppVariableStream, PipelineNamesAndCalcOrderSurviveALayout) {
  TGenerationFixture f;
  auto* band = f.AddBand<TppDetailBand>();
  auto* rows = new TMemoryPipeline(f.owner);
  rows->SetName("plRows");
  auto* first = f.AddComponent<TppVariable>(band);
  first->SetName("ppVariable1");
  auto* second = f.AddComponent<TppVariable>(band);
  second->SetName("ppVariable2");
  second->SetCalcOrder(0);
  first->SetCalcType(veDataPipelineTraversal);
  first->SetCalcComponent(rows);
  first->SetResetType(veGroupEnd);
  first->SetResetComponent(rows);  // a pipeline: never a reference
  const std::string text = BinaryToText(BinaryOf(band));
  EXPECT_NE(text.find("CalcDataPipelineName = 'plRows'"), std::string::npos) << text;
  EXPECT_EQ(text.find("ResetDataPipelineName"), std::string::npos) << text;
  EXPECT_EQ(text.find("CalcComponent"), std::string::npos) << text;
  EXPECT_EQ(text.find("ResetComponent"), std::string::npos) << text;

  auto* copy = f.AddBand<TppDetailBand>(false);
  std::string renamed = text;
  for (std::string::size_type at = 0; (at = renamed.find("object ppVariable", at)) != std::string::npos;)
    renamed.replace(at, 17, "object ppVarCopy");
  ReadBinary(TextToBinary(renamed), copy);
  ASSERT_EQ(copy->GetVariableCount(), 2);
  auto* readFirst = dynamic_cast<TppVariable*>(f.owner->FindComponent("ppVarCopy1"));
  auto* readSecond = dynamic_cast<TppVariable*>(f.owner->FindComponent("ppVarCopy2"));
  ASSERT_NE(readFirst, nullptr);
  ASSERT_NE(readSecond, nullptr);
  EXPECT_EQ(readSecond->GetCalcOrder(), 0);
  EXPECT_EQ(readFirst->GetCalcOrder(), 1);
  EXPECT_EQ(readFirst->GetCalcDataPipelineName(), "plRows");
  EXPECT_EQ(readFirst->GetCalcComponent(), nullptr);
  copy->ResolveDataPipelines({rows});
  EXPECT_EQ(readFirst->GetCalcComponent(), rows);
  EXPECT_EQ(readFirst->GetCalcType(), veDataPipelineTraversal);

  // A freed calc component is forgotten.
  rows->Free();
  EXPECT_EQ(readFirst->GetCalcComponent(), nullptr);
  EXPECT_EQ(first->GetCalcComponent(), nullptr);
}

TEST(ppVariableBridge, MembersEventsAndWrites) {
  TGenerationFixture f;
  auto* v = f.AddComponent<TppVariable>(f.AddBand<TppDetailBand>());
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TppVariable::StaticClass());
  ASSERT_NE(rtti, nullptr);
  TStringList members, events;
  rtti->ListMemberNames(TppVariable::StaticClass(), &members);
  rtti->ListEventNames(TppVariable::StaticClass(), &events);
  for (const char* name : {"SaveToCache", "AsDate", "AsExtended", "Value", "CalcOrder", "CalcType"})
    EXPECT_GE(members.IndexOf(name), 0) << name;
  EXPECT_GE(events.IndexOf("OnCalc"), 0);
  EXPECT_LT(events.IndexOf("OldOnCalc"), 0);

  TraMemberDescriptor desc;
  ASSERT_TRUE(rtti->DescribeMember(TppVariable::StaticClass(), "OnReset", desc));
  EXPECT_EQ(desc.EventId, evReset);
  ASSERT_NE(desc.Params, nullptr);
  EXPECT_EQ(desc.Params->GetParamDescriptor(0).Name, "Value");
  EXPECT_TRUE(desc.Params->GetParamDescriptor(0).IsVar);
  ASSERT_TRUE(rtti->DescribeMember(TppVariable::StaticClass(), "CalcComponent", desc));
  EXPECT_EQ(desc.ClassType, TppCommunicator::StaticClass());

  EXPECT_TRUE(rtti->WritePropertyValue(v, "AsDate", TraValue(Double(46000))));
  EXPECT_EQ(v->GetDataType(), dtDateTime);
  EXPECT_TRUE(rtti->WritePropertyValue(v, "CalcType", TraValue(Integer(vePageEnd))));
  EXPECT_EQ(v->GetCalcType(), vePageEnd);
  EXPECT_THROW(rtti->WritePropertyValue(v, "ResetType", TraValue(Integer(12))), ERTTIError);
  EXPECT_TRUE(rtti->WritePropertyValue(v, "Value", TraValue(Variant(46001))));
  TraValue read;
  ASSERT_TRUE(rtti->ReadPropertyValue(v, "AsDateTime", read));
  EXPECT_EQ(std::get<Double>(read), 46001);

  // OnCalc heard through the bridge's event: the listener may change Value.
  auto* listener = new TppCommunicator(f.owner);
  listener->SetEventSet({evCalc});
  listener->SetOnEventNotify([](TObject*, TppCommunicator*, Integer, TraParamList* aParams) {
    aParams->StoreParamValue("Value", TraValue(Variant(std::string("7"))));
  });
  v->AddEventNotify(listener);
  v->SetDataType(dtInteger);
  f.report->SetPrinting(true);
  v->Compute();
  EXPECT_EQ(v->GetAsInteger(), 7);
}

// ---- a whole report ------------------------------------------------------------------------------

// Reads a report of a header band and a detail band over plRows (Amount 10,
// 20, 30) with a variable "Total" in the band aTotalBand, adding Amount at
// every record; answers the texts of Total's commands over all pages.
std::vector<std::string> TotalTexts(const std::string& aTotalBand, bool aLookAhead) {
  EnsureGuiSystem();
  ppSetScreenResolutionProvider([] { return 96; });
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  TMemoryPipeline* rows = NewDataPipeline(owner.get(), "plRows", {{"Amount", dtInteger}},
                                          {{Variant(10)}, {Variant(20)}, {Variant(30)}});
  const std::string variable =
      "    object ppVariable1: TppVariable\n      UserName = 'Total'\n      DataType = dtInteger\n" +
      std::string(aLookAhead ? "      LookAhead = True\n" : "") +
      "      mmHeight = 5000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 30000\n    end\n";
  TppReport* report = ReadLayoutWithPipelines(
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n  DataPipeline = plRows\n  Units = utMillimeters\n  Version = '10.09'\n" +
          std::string(aLookAhead ? "  PassSetting = psTwoPass\n" : "") +
          "  object ppHeaderBand1: TppHeaderBand\n    mmHeight = 10000\n" +
          (aTotalBand == "header" ? variable : "") +
          "  end\n"
          "  object ppDetailBand1: TppDetailBand\n    DataPipeline = plRows\n    mmHeight = 10000\n" +
          (aTotalBand == "detail" ? variable : "") +
          "  end\n"
          "end\n",
      {rows});
  auto* total = dynamic_cast<TppVariable*>(owner->FindComponent("ppVariable1"));
  std::vector<std::string> texts;
  if (total) {
    total->SetOnCalc([rows](TObject*, Variant& aValue) {
      aValue = Variant(aValue.AsInteger() + rows->GetFieldValues("Amount").AsInteger());
    });
    auto* device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    report->PrintToDevices();
    for (const TReceivedPage& page : device->pages)
      for (const TCommand& c : page.Of("Total")) texts.push_back(c.text);
    device->Free();
  }
  report->Free();
  Application()->ProcessMessages();
  ppSetScreenResolutionProvider(nullptr);
  return texts;
}

// A detail total: the engine's record steps calculate it, so each detail
// band shows the total up to its record.
TEST(ppVariableReport, DetailRunningTotalFollowsTheRecords) {
  EXPECT_EQ(TotalTexts("detail", false), (std::vector<std::string>{"10", "30", "60"}));
}

// A header total printed before its records: without look-ahead it shows
// the value of its time (not the final total); with look-ahead (two passes)
// the final total.
TEST(ppVariableReport, LookAheadHeaderTotalShowsTheFinalTotal) {
  const std::vector<std::string> oneTime = TotalTexts("header", false);
  ASSERT_EQ(oneTime.size(), 1u);
  EXPECT_NE(oneTime[0], "60");
  EXPECT_EQ(TotalTexts("header", true), (std::vector<std::string>{"60"}));
}

// A page footer over a dynamic detail band on pages that hold a few records
// each: what each page shows of the records (their amounts) and its footer
// total, for a total reset as aResetType.
struct TFooterPage {
  std::vector<Integer> amounts;
  std::string total;
};

std::vector<TFooterPage> FooterTotals(TppVarEventType aResetType, Integer aRecords) {
  EnsureGuiSystem();
  ppSetScreenResolutionProvider([] { return 96; });
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  std::vector<std::vector<Variant>> rows;
  for (Integer i = 1; i <= aRecords; ++i) rows.push_back({Variant(i)});
  TMemoryPipeline* pipeline = NewDataPipeline(owner.get(), "plRows", {{"Amount", dtInteger}}, rows);
  TppReport* report = ReadLayoutWithPipelines(
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n  DataPipeline = plRows\n  Units = utMillimeters\n  Version = '10.09'\n"
      "  PrinterSetup.mmMarginBottom = 6350\n  PrinterSetup.mmMarginLeft = 6350\n"
      "  PrinterSetup.mmMarginRight = 6350\n  PrinterSetup.mmMarginTop = 6350\n"
      "  PrinterSetup.mmPaperHeight = 100000\n  PrinterSetup.mmPaperWidth = 100000\n"
      "  object ppDetailBand1: TppDetailBand\n    DataPipeline = plRows\n    PrintHeight = phDynamic\n"
      "    mmHeight = 20000\n"
      "    object ppDBText1: TppDBText\n      UserName = 'Amount'\n      DataField = 'Amount'\n"
      "      DataPipeline = plRows\n      mmHeight = 5000\n      mmLeft = 0\n      mmTop = 0\n"
      "      mmWidth = 30000\n    end\n"
      "  end\n"
      "  object ppFooterBand1: TppFooterBand\n    mmHeight = 10000\n"
      "    object ppVariable1: TppVariable\n      UserName = 'Total'\n      DataType = dtInteger\n"
      "      mmHeight = 5000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 30000\n    end\n"
      "  end\n"
      "end\n",
      {pipeline});
  std::vector<TFooterPage> pages;
  if (auto* total = dynamic_cast<TppVariable*>(owner->FindComponent("ppVariable1"))) {
    total->SetResetType(aResetType);
    total->SetOnCalc([pipeline](TObject*, Variant& aValue) {
      aValue = Variant(aValue.AsInteger() + pipeline->GetFieldValues("Amount").AsInteger());
    });
    auto* device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    report->PrintToDevices();
    for (const TReceivedPage& received : device->pages) {
      TFooterPage page;
      for (const TCommand& c : received.Of("Amount")) page.amounts.push_back(std::stoi(c.text));
      for (const TCommand& c : received.Of("Total")) page.total += c.text;
      pages.push_back(page);
    }
    device->Free();
  }
  report->Free();
  Application()->ProcessMessages();
  ppSetScreenResolutionProvider(nullptr);
  return pages;
}

// Each record whose detail band no longer fits is taken back from the
// footer total of its page and counts on the next page, where it prints:
// a page total (reset at the page's end or start) is the sum of the page's
// records, a running total the sum of the records up to the page's last.
TEST(ppVariableReport, PageFooterTotalCountsEveryRecordOnce) {
  struct Case {
    TppVarEventType reset;
    bool running;
  } cases[] = {{vePageEnd, false}, {vePageStart, false}, {veReportEnd, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reset));
    const std::vector<TFooterPage> pages = FooterTotals(c.reset, 40);
    ASSERT_GE(pages.size(), 3u);
    Integer printed = 0;
    Integer running = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE(p + 1);
      Integer sum = 0;
      for (Integer amount : pages[p].amounts) {
        EXPECT_EQ(amount, ++printed) << "each record once, in order";
        sum += amount;
      }
      running += sum;
      EXPECT_EQ(pages[p].total, std::to_string(c.running ? running : sum));
    }
    EXPECT_EQ(printed, 40);
  }
}
