// Data texts and calculations driven record by record: the value text
// (blank when zero, Null dates, formats, the design-time text), repeated
// values (suppressed, printed again on a later page, kept suppressed over a
// regenerated page until the group breaks), the events that compute, clear
// and undo, the calculations and their page records, field errors, the
// look-ahead of a two-pass report, streaming and the bridges.
//
// The tests move a memory pipeline themselves and send the engine's events
// as the engine does at every record.
#include "report/generation/data/ppCtrlsDB.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"

namespace {

// A pipeline whose field reads fail as a broken data set's would.
class TFailingPipeline : public TMemoryPipeline {
 public:
  // Built directly by the test that needs it, since the failing reads need this subclass and not
  // the plain pipeline the fixture holds.
  explicit TFailingPipeline(TComponent* aOwner) : TMemoryPipeline(aOwner) {}
  void GetFieldValue(const std::string&, Variant&) override {
    // Each read throws, and failure picks the kind: 1 gives EDataError, 2 gives EConvertError, and
    // any other number a plain Exception, which the components under test must let through.
    if (failure == 1) throw EDataError("field read failed");
    if (failure == 2) throw EConvertError("not a number");
    throw Exception("unexpected");
  }
  // Public so that the test can change it between reads and take one pipeline through all three
  // kinds of failure.
  Integer failure = 1;
};

// GoogleTest builds this fixture anew for each test. A test normally adds rows, opens the
// pipeline, makes a component with Make, resets its generation state and then alternates Traverse
// with pipeline->Next(), so that it plays the part of the engine's record loop.
class ppDBTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    band = fx.AddBand<TppDetailBand>();
    // The pipeline starts closed and without rows. The column order Name, Amount, Day is also the
    // order of the values in each row given to AddRows, which is why many rows carry a Null in a
    // place the test does not use.
    pipeline = NewDataPipeline(fx.owner, "plRows", {{"Name"}, {"Amount", dtDouble}, {"Day", dtDate}}, {});
  }

  // A data text of class T on aBand bound to aField of the test pipeline.
  template <class T = TppDBText>
  T* Make(const std::string& aField, TppBand* aBand = nullptr) {
    // Without a band the component goes into the detail band. The band matters for calculations:
    // it decides whether they can undo a record and how their look-ahead key is made.
    auto* text = fx.AddComponent<T>(aBand ? aBand : band);
    text->SetDataPipeline(pipeline);
    text->SetDataField(aField);
    text->SetmmHeight(5000);
    return text;
  }

  // Values go in by position. A row may stop early, as in the tests that need a Name and nothing
  // else.
  void AddRows(const std::vector<std::vector<Variant>>& aRows) {
    for (const auto& row : aRows) pipeline->AddRow(row);
  }

  // The engine moved onto a record.
  void Traverse() { fx.engine->SendEventNotify(fx.engine, evRecordTraversed, nullptr); }

  // Places aText as the band would and answers whether it shows.
  bool Place(TppDBText* aText) {
    // MeasureContent turns the flag off for a suppressed value. Setting it first makes the answer
    // depend on the current record and not on a flag left false by the one before.
    aText->SetDrawComponent(true);
    aText->MeasureContent();
    return aText->GetDrawComponent();
  }

  // The pipeline has fx.owner as its owner and the band comes out of fx, so both members below are
  // plain pointers that no test frees.
  TGenerationFixture fx;
  TppDetailBand* band = nullptr;
  TMemoryPipeline* pipeline = nullptr;
};

// ---- value text ----------------------------------------------------------------------------

TEST_F(ppDBTextTest, ValueTextFormatsTheFieldAndBlanksZerosAndNullDates) {
  // One row of the table: the field and value to read, the two settings that shape the text, and
  // the text that must come out.
  struct Case {
    const char* name;
    const char* field;
    Variant value;
    bool blankWhenZero;
    std::string format;
    std::string expected;
  };
  // The rows work in contrast. A zero is blank with blankWhenZero on and "0" with it off. The Null
  // date runs with the setting off, so its empty text comes from the Null itself. The text "0"
  // runs with it on and still prints, because a string is not taken as a number.
  const Case cases[] = {
      {"integer zero blank", "Amount", Variant(0), true, "", ""},
      {"double zero blank", "Amount", Variant(0.0), true, "", ""},
      {"zero shown without blank", "Amount", Variant(0.0), false, "", "0"},
      {"formatted number", "Amount", Variant(1234.5), true, "#,0.00", "1,234.50"},
      {"zero date blank", "Day", VarFromDateTime(0), true, "", ""},
      {"null date", "Day", Null(), false, "", ""},
      {"empty text", "Name", Variant(std::string()), false, "", ""},
      {"text", "Name", Variant(std::string("Ann")), true, "", "Ann"},
      {"text zero is no number", "Name", Variant(std::string("0")), true, "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fillers are not zero, so a component that read the wrong column would show a text and
    // fail the cases that expect a blank.
    std::vector<Variant> row = {Variant(std::string("x")), Variant(1), VarFromDateTime(1)};
    const std::string field = c.field;
    // The index must follow the column list passed to NewDataPipeline below: Name is 0, Amount is
    // 1, Day is 2.
    row[field == "Name" ? 0 : (field == "Amount" ? 1 : 2)] = c.value;
    // Each case has a pipeline of its own with a single row, so opening it puts the tested value
    // on the current record.
    auto* p = NewDataPipeline(fx.owner, "", {{"Name"}, {"Amount", dtDouble}, {"Day", dtDate}}, {row});
    p->Open();
    auto* text = fx.AddComponent<TppDBText>(band);
    text->SetDataPipeline(p);
    text->SetDataField(field);
    text->SetBlankWhenZero(c.blankWhenZero);
    text->SetDisplayFormat(c.format);
    // The report is not printing here. An open pipeline with a current record is enough for the
    // real value to take the place of the design-time text.
    EXPECT_EQ(text->GetText(), c.expected);
  }
}

TEST_F(ppDBTextTest, OnFormatMakesTheTextFromTheUnformattedValue) {
  AddRows({{Variant(std::string("a")), Variant(2.5), Null()}});
  pipeline->Open();
  auto* text = Make("Amount");
  text->SetDisplayFormat("0.000");
  std::string seenFormat;
  std::string seenText;
  // Starts as a type the field does not have, so dtDouble can only have come from the handler's
  // call.
  TppDataType seenType = dtString;
  // aText goes in and out: it arrives holding the default text, and what the handler leaves in it
  // is the result. The display format is passed along but not yet applied, so 2.5 arrives as "2.5"
  // and not as "2.500". The captures are references to locals, so the text must be read before
  // this test returns.
  text->SetOnFormat(TppFormatEvent([&](TObject*, const std::string& aFormat, TppDataType aType, const Variant& aValue,
                                       std::string& aText) {
    seenFormat = aFormat;
    seenType = aType;
    seenText = aText;
    aText = "<" + VarToStr(aValue) + ">";
  }));
  EXPECT_EQ(text->GetText(), "<2.5>");
  EXPECT_EQ(seenFormat, "0.000");
  EXPECT_EQ(seenType, dtDouble);
  EXPECT_EQ(seenText, "2.5");  // formatted without the display format
}

TEST_F(ppDBTextTest, WithoutValidDataTheTextShowsTheFieldOrTheName) {
  auto* field = pipeline->GetFieldForAlias("Amount");
  ASSERT_NE(field, nullptr);
  // The alias must differ from the field name, or the checks below could not tell which of the two
  // the text took.
  field->SetFieldAlias("Total amount");
  auto* text = Make("Amount");  // the pipeline is closed
  text->SetUserName("Total");
  EXPECT_EQ(text->GetText(), "Total amount");
  // Without a pipeline there is no field to ask for an alias, so the text falls back to the plain
  // DataField name, and with that empty too, to the user name.
  text->SetDataPipeline(nullptr);
  EXPECT_EQ(text->GetText(), "Amount");
  text->SetDataField("");
  EXPECT_EQ(text->GetText(), "Total");
  EXPECT_EQ(text->GetDescription(), "Total");
  text->SetDataField("Amount");
  EXPECT_EQ(text->GetDescription(), "Total: Amount");
  // The design-time fallback ends when the report prints. Missing data must give an empty text
  // then, or field names would appear in the output as if they were data.
  fx.report->SetPrinting(true);
  EXPECT_EQ(text->GetText(), "");
  fx.report->SetPrinting(false);
}

TEST_F(ppDBTextTest, FieldErrorsGiveAnEmptyTextAndBecomeTheGenerationErrorOnlyWhileGenerating) {
  auto* failing = new TFailingPipeline(fx.owner);
  failing->AddColumn("Amount", dtDouble);
  failing->AddRow({Variant(3)});
  // The order is columns, row, fields, then Open. Setting up does not run into the exceptions,
  // because they come from GetFieldValue and from nowhere else in this subclass.
  failing->CreateFields();
  failing->Open();
  auto* calc = fx.AddComponent<TppDBCalc>(band);
  calc->SetDataPipeline(failing);
  calc->SetDataField("Amount");
  auto* text = fx.AddComponent<TppDBText>(band);
  text->SetDataPipeline(failing);
  text->SetDataField("Amount");

  // Failed reads and failed conversions are treated alike, so the same checks run for both.
  for (Integer failure : {1, 2}) {
    SCOPED_TRACE(failure);
    failing->failure = failure;
    EXPECT_EQ(text->GetText(), "");
    // Clears the count of the pass before. Without it the second pass would find the Divisor above
    // 1.
    calc->ResetGenerationState();
    EXPECT_EQ(VarType(calc->ReadFieldValue()), varInteger);
    calc->Compute();  // not generating: ignored, the record still counts
    EXPECT_EQ(calc->GetValue(), 0);
    EXPECT_EQ(calc->GetDivisor(), 1);
    fx.engine->SetGenerating(true);
    // While the engine generates, the same failure is no longer swallowed: it comes out as
    // EPrintError and the engine is left cancelled.
    EXPECT_THROW(calc->Compute(), EPrintError);
    EXPECT_TRUE(fx.engine->GetCancelled());
    fx.engine->SetGenerating(false);
    // The flag must be cleared by hand, or the next pass would find it set whether or not its own
    // failure had cancelled the engine.
    fx.engine->SetCancelled(false);
  }
  // Other failures are not the data's: they pass.
  failing->failure = 3;
  EXPECT_THROW(text->GetText(), Exception);
  EXPECT_THROW(calc->ReadFieldValue(), Exception);
}

// ---- repeated values ----------------------------------------------------------------------------

TEST_F(ppDBTextTest, RepeatedValuesAreSuppressedAndPrintAgainOnASubsequentPage) {
  // One record with its page and the two expected answers, one for each setting of
  // ReprintOnSubsequent.
  struct Step {
    const char* value;
    Integer page;  // a new page starts before the record when it changes
    bool shows;
    bool showsWithReprint;
  };
  // The fourth and fifth records carry the point. The fourth is a B that continues onto page 2 and
  // shows only with the reprint setting. The fifth is a B again on that page and is suppressed in
  // both runs, since the value already stands there. C shows in both runs because the value
  // changes.
  const Step steps[] = {
      {"A", 1, true, true}, {"A", 1, false, false}, {"B", 1, true, true},
      {"B", 2, false, true},  // continues onto page 2
      {"B", 2, false, false}, {"C", 2, true, true},
  };
  for (bool reprint : {false, true}) {
    SCOPED_TRACE(reprint ? "ReprintOnSubsequent" : "suppressed");
    pipeline->Close();
    // A new pipeline for each run starts again at the first record.
    auto* p = NewDataPipeline(fx.owner, "", {{"Name"}}, {});
    for (const Step& s : steps) p->AddRow({Variant(std::string(s.value))});
    p->Open();
    auto* text = fx.AddComponent<TppDBText>(band);
    text->SetDataPipeline(p);
    text->SetDataField("Name");
    text->SetSuppressRepeatedValues(true);
    text->SetReprintOnSubsequent(reprint);
    fx.report->SetPrinting(true);
    fx.engine->SetAbsolutePageNo(1);
    text->ResetGenerationState();
    Integer page = 1;
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& s = steps[i];
      SCOPED_TRACE(i);
      // Open has already put the pipeline on the first record, so the move starts with the second.
      if (i > 0) p->Next();
      if (s.page != page) {
        page = s.page;
        fx.engine->SetAbsolutePageNo(page);
        // No engine loop runs here, so the page change is reported by hand. It has to come before
        // the record's event, because the text then judges the record as the first one of the new
        // page.
        text->PageStart();
      }
      Traverse();
      EXPECT_EQ(Place(text), reprint ? s.showsWithReprint : s.shows);
      // A suppressed value takes no room as well as not being drawn: the space used is 0 instead
      // of the full height.
      EXPECT_EQ(text->GetSpaceUsed(), (reprint ? s.showsWithReprint : s.shows) ? text->GetmmHeight() : 0);
    }
    fx.report->SetPrinting(false);
    // Freed so that the next run's events go to the text of that run alone.
    text->Free();
  }
}

TEST_F(ppDBTextTest, WithoutSuppressionARepeatedValuePrints) {
  AddRows({{Variant(std::string("A"))}, {Variant(std::string("A"))}});
  pipeline->Open();
  auto* text = Make("Name");
  fx.report->SetPrinting(true);
  text->ResetGenerationState();
  Traverse();
  EXPECT_TRUE(Place(text));
  pipeline->Next();
  Traverse();
  // The repeat is noted even when suppression is off. PriorValueSame by itself does not hide
  // anything; it takes SuppressRepeatedValues as well.
  EXPECT_TRUE(text->GetPriorValueSame());
  EXPECT_TRUE(Place(text));
  fx.report->SetPrinting(false);
}

// A value suppressed until its group breaks stays suppressed on a page
// regenerated from its record, and shows again after the break.
TEST_F(ppDBTextTest, RegeneratedPageKeepsAGroupValueSuppressedUntilTheBreak) {
  // All three names are equal, so no change of value can explain the third one printing. Only the
  // group break can.
  AddRows({{Variant(std::string("A"))}, {Variant(std::string("A"))}, {Variant(std::string("A"))}});
  pipeline->Open();
  auto* group = new TppGroup(fx.owner);
  auto* text = Make("Name");
  text->SetSuppressRepeatedValues(true);
  // The reset group has two effects: its break clears the text, and a text that has one gets the
  // ignore marker when a page record is restored.
  text->SetResetGroup(group);
  fx.report->SetPrinting(true);
  fx.engine->SetAbsolutePageNo(1);
  TppCacheManager cache(nullptr);
  // Enters the text as a component whose state the cache saves. This has to come before the first
  // SaveToCache.
  cache.ResetForCacheables({text});
  text->ResetGenerationState();
  Traverse();
  EXPECT_TRUE(Place(text));
  // Saved after the first A was placed, so the record says that the value has already been
  // printed.
  cache.SaveToCache(0);

  // Page 1 again from its record: the prior text is unknown there.
  text->Clear();
  // Clear has just removed the remembered "A", so what the text knows from here on comes from the
  // page record alone.
  cache.RestoreFromCache(0);
  // The page record has no room for the prior text itself. The marker stands in for it and makes
  // the next record count as a repeat, whatever its value.
  EXPECT_EQ(text->GetPriorValue(), TppDBText::IgnoreMarker);
  pipeline->Next();
  Traverse();
  EXPECT_TRUE(text->GetPriorValueSame());
  EXPECT_FALSE(Place(text));

  // The group must be the sender as well as the communicator, as when the engine breaks it. The
  // clear swaps the marker for an empty prior value, so the next record counts as new.
  group->SendEventNotify(group, evAfterGroupBreak, nullptr);
  EXPECT_EQ(text->GetPriorValue(), "");
  pipeline->Next();
  Traverse();
  EXPECT_TRUE(Place(text));
  fx.report->SetPrinting(false);
}

// A field whose text reads like the marker of a regenerated page is a value
// like any other: the next value still prints.
TEST_F(ppDBTextTest, ValueReadingLikeTheIgnoreMarkerDoesNotSuppressTheNextValue) {
  // The first row's text is exactly the marker, so after that record the prior value reads like
  // one restored from a page record. The two situations must be told apart by something other than
  // the text, or "Other" would be taken as a repeat and hidden.
  AddRows({{Variant(std::string(TppDBText::IgnoreMarker))}, {Variant(std::string("Other"))}});
  pipeline->Open();
  auto* group = new TppGroup(fx.owner);
  auto* text = Make("Name");
  text->SetSuppressRepeatedValues(true);
  // Needed for the case to mean anything, because the marker is used only for texts that have a
  // reset group.
  text->SetResetGroup(group);
  fx.report->SetPrinting(true);
  text->ResetGenerationState();
  Traverse();
  EXPECT_TRUE(Place(text));
  pipeline->Next();
  Traverse();
  EXPECT_FALSE(text->GetPriorValueSame());
  EXPECT_TRUE(Place(text));
  fx.report->SetPrinting(false);
}

TEST_F(ppDBTextTest, PageRecordHoldsTheRepeatState) {
  AddRows({{Variant(std::string("A"))}});
  pipeline->Open();
  auto* text = Make("Name");
  // The layout checked below is two flags at 0 and 1, the first page as an integer at 4, and two
  // more flags at 8 and 9. The prior text is not part of it.
  EXPECT_EQ(text->GetCacheRecordSize(), 12);
  EXPECT_FALSE(text->GetAutoSize());
  fx.report->SetPrinting(true);
  // A page number other than 0 or 1 cannot be mistaken for a default value or for one of the
  // flags.
  fx.engine->SetAbsolutePageNo(7);
  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({text});
  text->ResetGenerationState();
  Traverse();
  Place(text);
  Traverse();  // the same value again
  // Set directly so that each flag in the record is 1. A field that was not written would then
  // show up as 0.
  text->SetResetOnCompute(true);
  cache.SaveToCache(0);
  // The size must match GetCacheRecordSize, as the offsets read below depend on it.
  TppCacheRecord record(12);
  text->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetByte(0), 1);       // DrawComponent
  EXPECT_EQ(record.GetByte(1), 1);       // AlreadyPrinted
  EXPECT_EQ(record.GetInteger(4), 7);    // FirstPage
  EXPECT_EQ(record.GetByte(8), 1);       // PriorValueSame
  EXPECT_EQ(record.GetByte(9), 1);       // ResetOnCompute

  // Wipes the live state first. The values checked after RestoreFromCache can then only have come
  // from the record.
  text->ResetGenerationState();
  text->SetResetOnCompute(false);
  cache.RestoreFromCache(0);
  EXPECT_TRUE(text->GetDrawComponent());
  EXPECT_TRUE(text->GetAlreadyPrinted());
  EXPECT_EQ(text->GetFirstPage(), 7);
  EXPECT_TRUE(text->GetPriorValueSame());
  EXPECT_TRUE(text->GetResetOnCompute());
  EXPECT_EQ(text->GetPriorValue(), "");  // no group: no ignore marker
  fx.report->SetPrinting(false);
}

// ---- events ------------------------------------------------------------------------------------------

TEST_F(ppDBTextTest, EventsComputeOnlyFromTheEngineAndClearFromTheResetGroup) {
  AddRows({{Variant(std::string("a")), Variant(2.0), Null()}, {Variant(std::string("b")), Variant(3.0), Null()}});
  pipeline->Open();
  auto* group = new TppGroup(fx.owner);
  auto* calc = Make<TppDBCalc>("Amount");
  calc->SetResetGroup(group);
  calc->ResetGenerationState();
  Traverse();
  // The calculation type was not set, so this is a sum: the first Amount of 2.
  EXPECT_EQ(calc->GetValue(), 2);
  // The same event from another sender is not a record traversed.
  TppCommunicator other(nullptr);
  // The calc now hears two senders with the same event number. If it looked at the number alone,
  // the 2 would be added again and the value would be 4.
  other.AddEventNotify(calc);
  other.SendEventNotify(&other, evRecordTraversed, nullptr);
  EXPECT_EQ(calc->GetValue(), 2);
  // Ends the link to a sender that lives no longer than this test.
  other.RemoveEventNotify(calc);

  pipeline->Next();
  Traverse();
  EXPECT_EQ(calc->GetValue(), 5);
  // A dynamic band finishing takes back the last record only in a page
  // footer; elsewhere the calc does not listen.
  fx.engine->SendEventNotify(fx.engine, evDynamicBandFinish, nullptr);
  EXPECT_EQ(calc->GetValue(), 5);

  // The break clears value and Divisor at once and leaves ResetOnCompute set, which tells the next
  // record that it starts a new period.
  group->SendEventNotify(group, evAfterGroupBreak, nullptr);
  EXPECT_EQ(calc->GetValue(), 0);
  EXPECT_EQ(calc->GetDivisor(), 0);
  EXPECT_TRUE(calc->GetResetOnCompute());
}

TEST_F(ppDBTextTest, FooterCalcUndoesTheLastRecordWhenADynamicBandFinished) {
  AddRows({{Variant(std::string("a")), Variant(2.0), Null()}, {Variant(std::string("b")), Variant(3.0), Null()}});
  pipeline->Open();
  auto* footer = fx.AddBand<TppFooterBand>();
  // Being in a page footer is what makes this calc listen to evDynamicBandFinish; the detail calc
  // of the test above ignores the same event.
  auto* calc = Make<TppDBCalc>("Amount", footer);
  calc->ResetGenerationState();
  Traverse();
  pipeline->Next();
  Traverse();
  EXPECT_EQ(calc->GetValue(), 5);
  // The undo takes back one record: the sum of 2 and 3 returns from 5 to 2, and the Divisor from 2
  // to 1.
  fx.engine->SendEventNotify(fx.engine, evDynamicBandFinish, nullptr);
  EXPECT_EQ(calc->GetValue(), 2);
  EXPECT_EQ(calc->GetDivisor(), 1);
}

// Taking back the first record of a period leaves the period unstarted: the
// next record is the minimum, not the 0 of the cleared calc.
TEST_F(ppDBTextTest, MinimumAfterTheFirstRecordWasTakenBackStartsAgain) {
  // The first value is the largest, so the results show which records took part: 5 is taken back,
  // then 3 becomes the minimum and 4 leaves it alone.
  AddRows({{Null(), Variant(5.0), Null()}, {Null(), Variant(3.0), Null()}, {Null(), Variant(4.0), Null()}});
  pipeline->Open();
  auto* footer = fx.AddBand<TppFooterBand>();
  auto* calc = Make<TppDBCalc>("Amount", footer);
  calc->SetDBCalcType(dcMinimum);
  calc->ResetGenerationState();
  Traverse();
  // With its one record gone, the period must count as not started. Otherwise the cleared 0 would
  // be compared with 3 and would stay as a false minimum.
  fx.engine->SendEventNotify(fx.engine, evDynamicBandFinish, nullptr);
  EXPECT_TRUE(calc->GetResetOnCompute());
  EXPECT_EQ(calc->GetDivisor(), 0);
  pipeline->Next();
  Traverse();
  EXPECT_EQ(calc->GetValue(), 3);
  pipeline->Next();
  Traverse();
  EXPECT_EQ(calc->GetValue(), 3);
  // A later record taken back keeps the period started.
  fx.engine->SendEventNotify(fx.engine, evDynamicBandFinish, nullptr);
  // Two records, 3 and 4, had been counted. One remains after the undo, so the next record must be
  // compared with it and must not start afresh.
  EXPECT_FALSE(calc->GetResetOnCompute());
  EXPECT_EQ(calc->GetDivisor(), 1);
}

TEST_F(ppDBTextTest, CalcInAGroupBandAtDesignTimeResetsWithThatGroup) {
  auto* group = new TppGroup(fx.owner);
  auto* header = fx.AddBand<TppGroupHeaderBand>(false);
  // The calc finds its group through the band, so the header has to be linked to the group before
  // the calc is put in it.
  header->SetGroup(group);
  auto* calc = Make<TppDBCalc>("Amount");
  calc->SetBand(header);
  EXPECT_EQ(calc->GetResetGroup(), nullptr);  // not designing: left alone
  calc->AddState(pstDesigning);
  // The same band is assigned again on purpose. The reset group is worked out when the band is
  // set, so merely entering the design state would not change it.
  calc->SetBand(header);
  EXPECT_EQ(calc->GetResetGroup(), group);
  // Moving to a band without a group takes the reset group away again.
  calc->SetBand(band);
  EXPECT_EQ(calc->GetResetGroup(), nullptr);
  calc->RemoveState(pstDesigning);
}

// ---- calculations --------------------------------------------------------------------------------------

TEST_F(ppDBTextTest, CalculationsOverTheRecordsTraversed) {
  struct Case {
    TppDBCalcType type;
    std::vector<Variant> values;
    std::string expected;
  };
  // The results can be checked by hand: 2 + 4.5 + 9 is 15.5, and the average of 2, 4 and 9 is 15 /
  // 3 = 5. In the mixed sum the Null and the text "12" both add 0 and leave 4. Two Nulls still
  // count as 2, because a count goes by records and not by values.
  const Case cases[] = {
      {dcCount, {Variant(2), Variant(4), Variant(9)}, "3"},
      {dcSum, {Variant(2), Variant(4.5), Variant(9)}, "15.5"},
      {dcAverage, {Variant(2), Variant(4), Variant(9)}, "5"},
      {dcMinimum, {Variant(5), Variant(3), Variant(7)}, "3"},
      {dcMaximum, {Variant(5), Variant(3), Variant(7)}, "7"},
      {dcMaximum, {Variant(-5), Variant(-3), Variant(-7)}, "-3"},  // the first value is no 0
      {dcSum, {Null(), Variant(std::string("12")), Variant(4)}, "4"},  // Null and texts count 0
      {dcCount, {Null(), Null()}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto* p = NewDataPipeline(fx.owner, "", {{"Amount", dtDouble}}, {});
    for (const Variant& v : c.values) p->AddRow({v});
    p->Open();
    // A fresh calc for each case; it is freed at the end of the loop so that the events of the
    // next case do not reach it.
    auto* calc = fx.AddComponent<TppDBCalc>(band);
    calc->SetDataPipeline(p);
    calc->SetDataField("Amount");
    calc->SetDBCalcType(c.type);
    fx.report->SetPrinting(true);
    calc->ResetGenerationState();
    for (size_t i = 0; i < c.values.size(); ++i) {
      // The first record is current after Open, so n values need n events but only n - 1 moves.
      if (i > 0) p->Next();
      Traverse();
    }
    EXPECT_EQ(calc->GetText(), c.expected);
    fx.report->SetPrinting(false);
    calc->Free();
  }
}

TEST_F(ppDBTextTest, MinimumRestartsWithTheFirstValueAfterAReset) {
  // The 1 stands alone before the break and is smaller than what follows. If it leaked into the
  // next period, the minimum of 5, 3 and 7 would come out as 1 instead of 3.
  AddRows({{Null(), Variant(1), Null()}, {Null(), Variant(5), Null()}, {Null(), Variant(3), Null()},
           {Null(), Variant(7), Null()}});
  pipeline->Open();
  auto* group = new TppGroup(fx.owner);
  auto* calc = Make<TppDBCalc>("Amount");
  calc->SetDBCalcType(dcMinimum);
  calc->SetResetGroup(group);
  Integer breaks = 0;
  // Counts how often a period starts. It must go up once for each period and not once for each
  // record, so four records in two periods give 2.
  calc->SetOnGroupBreak(TNotifyEvent([&breaks](TObject*) { ++breaks; }));
  calc->ResetGenerationState();
  Traverse();
  EXPECT_EQ(calc->GetValue(), 1);
  EXPECT_EQ(breaks, 1);  // the first record after the run's reset
  group->SendEventNotify(group, evAfterGroupBreak, nullptr);
  for (int i = 0; i < 3; ++i) {
    pipeline->Next();
    Traverse();
  }
  EXPECT_EQ(calc->GetValue(), 3);
  EXPECT_EQ(breaks, 2);
}

TEST_F(ppDBTextTest, AverageWithoutRecordsIsZeroOrBlank) {
  pipeline->Open();  // no rows
  auto* calc = Make<TppDBCalc>("Amount");
  calc->SetDBCalcType(dcAverage);
  // The report gets the same empty pipeline, so both the calc's data and the report itself are
  // without records.
  fx.report->SetDataPipeline(pipeline);
  fx.report->SetPrinting(true);
  calc->ResetGenerationState();
  // Set after the reset, which would clear it. The event below must replace this leftover value,
  // although there is no record to count.
  calc->SetValue(4);  // what an earlier record left
  Traverse();
  // A Divisor of 0 is a normal state for an average and must lead to 0, not to a division by zero.
  EXPECT_EQ(calc->GetDivisor(), 0);
  EXPECT_EQ(calc->GetValue(), 0);  // the report has no records either
  EXPECT_EQ(calc->GetText(), "0");
  calc->SetBlankWhenZero(true);
  EXPECT_EQ(calc->GetText(), "");
  fx.report->SetPrinting(false);
  fx.report->SetDataPipeline(nullptr);
}

TEST_F(ppDBTextTest, CalcTextFollowsTheFieldKindAndTheDesignView) {
  // 45000 days counted from 30 December 1899 is 15 March 2023, and the .25 is six in the morning,
  // which the display format leaves out.
  AddRows({{Null(), Null(), VarFromDateTime(45000.25)}});
  pipeline->Open();
  auto* calc = Make<TppDBCalc>("Day");
  calc->SetDBCalcType(dcMaximum);
  calc->SetDisplayFormat("yyyy-mm-dd");
  calc->SetUserName("ppDBCalc1");
  fx.report->SetPrinting(true);
  calc->ResetGenerationState();
  // No record has been computed yet, so the value is still the cleared 0. For a date field that is
  // a blank and not the date at day 0.
  EXPECT_EQ(calc->GetText(), "");  // a date-time of 0 prints nothing
  Traverse();
  EXPECT_EQ(calc->GetText(), "2023-03-15");
  // A count is a whole number whatever the field.
  calc->SetDBCalcType(dcCount);
  // The date format belongs to the Day values and has no meaning for the count that follows.
  calc->SetDisplayFormat("");
  calc->ResetGenerationState();
  Traverse();
  EXPECT_EQ(calc->GetText(), "1");
  fx.report->SetPrinting(false);

  // The alias differs from the field name so that the table below can show which is used where:
  // the text and the caption take the alias, the description takes the field name.
  pipeline->GetFieldForAlias("Amount")->SetFieldAlias("Sum of amounts");
  calc->SetDataField("Amount");
  calc->AddState(pstDesigning);
  struct Case {
    TppDBCalcType type;
    const char* field;
    const char* text;
    const char* description;
  };
  // An empty field reads "?" for a calculation that needs one. Count does without a field and
  // shows "*" instead.
  const Case cases[] = {
      {dcSum, "Amount", "Sum(Sum of amounts)", "ppDBCalc1: Sum(Amount)"},
      {dcSum, "", "Sum(?)", "ppDBCalc1: Sum(?)"},
      {dcCount, "", "Count(*)", "ppDBCalc1: Count(*)"},
      {dcAverage, "Amount", "Average(Sum of amounts)", "ppDBCalc1: Average(Amount)"},
  };
  for (const Case& c : cases) {
    calc->SetDBCalcType(c.type);
    calc->SetDataField(c.field);
    EXPECT_EQ(calc->GetText(), c.text);
    EXPECT_EQ(calc->GetCaption(), c.text);
    EXPECT_EQ(calc->GetDescription(), c.description);
  }
  calc->RemoveState(pstDesigning);
}

TEST_F(ppDBTextTest, CalcPageRecordCarriesTheValueAfterTheRecord) {
  AddRows({{Null(), Variant(2.5), Null()}, {Null(), Variant(4.0), Null()}});
  pipeline->Open();
  auto* footer = fx.AddBand<TppFooterBand>();
  auto* calc = Make<TppDBCalc>("Amount", footer);
  // The calc's record keeps the text's state in front and adds two doubles, the Divisor at 16 and
  // the value at 24.
  EXPECT_EQ(calc->GetCacheRecordSize(), 32);
  EXPECT_EQ(calc->GetDrawCommandClass(), TppDrawVariable::StaticClass());
  fx.engine->SetAbsolutePageNo(0);
  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({calc});
  calc->ResetGenerationState();
  Traverse();
  // Saved after the first record, so the page record holds the total including that record: 2.5
  // with a Divisor of 1.
  cache.SaveToCache(0);
  TppCacheRecord record(32);
  calc->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetDouble(16), 1.0);  // Divisor
  EXPECT_EQ(record.GetDouble(24), 2.5);  // value

  pipeline->Next();
  Traverse();
  // The live total has moved on to 2.5 + 4.0 = 6.5 while the saved record still holds 2.5. The
  // restore must bring back the saved one.
  EXPECT_EQ(calc->GetValue(), 6.5);
  cache.RestoreFromCache(0);
  EXPECT_EQ(calc->GetValue(), 2.5);
  EXPECT_EQ(calc->GetDivisor(), 1);

  // A footer calc cleared after its page was saved writes the cleared
  // state for the page.
  Traverse();
  // The pipeline is still on the second record, so the event before this added 4.0 to the restored
  // 2.5, and the record now holds 6.5.
  cache.SaveToCache(0);
  calc->Clear();
  // There is no second SaveToCache between the Clear and this read. The zeros can only be here
  // because Clear itself rewrote the saved record.
  calc->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetDouble(16), 0.0);
  EXPECT_EQ(record.GetDouble(24), 0.0);
  EXPECT_EQ(record.GetByte(9), 1);  // ResetOnCompute
}

// ---- look-ahead --------------------------------------------------------------------------------------

TEST_F(ppDBTextTest, LookAheadSwitchesTheReportToTwoPassesAndKeysThePeriod) {
  auto* calc = Make<TppDBCalc>("Amount");
  // The switch to two passes can only be seen if the report starts with one.
  ASSERT_EQ(fx.report->GetPassSetting(), psOnePass);
  calc->SetLookAhead(true);
  EXPECT_EQ(fx.report->GetPassSetting(), psTwoPass);
  // The list of totals is set up here, once look-ahead is on and the report has two passes.
  calc->Initialize();
  EXPECT_NE(calc->GetLookAheadList(), nullptr);

  // Without a reset group a detail calc has one period; page bands key the page,
  // column bands also the column.
  struct Case {
    TppBand* band;
    const char* key;
  };
  // A key is two numbers, each set right in eight places, with a bar between them. The first is
  // the page for page bands and 0 for the detail band; the second is the column, and only column
  // bands fill it. Page 3 with column 2 therefore gives different keys in a header and in a column
  // header.
  const Case cases[] = {
      {band, "       0|       0"},
      {fx.AddBand<TppHeaderBand>(), "       3|       0"},
      {fx.AddBand<TppFooterBand>(), "       3|       0"},
      {fx.AddBand<TppColumnHeaderBand>(), "       3|       2"},
      {fx.AddBand<TppColumnFooterBand>(), "       3|       2"},
  };
  for (const Case& c : cases) {
    calc->SetBand(c.band);  // resets the report: the page is set after
    // The column is set together with the page for every band, so a 0 in the second place means
    // the band leaves the column out.
    fx.engine->SetAbsolutePageNo(3);
    fx.engine->SetCurrentColumn(2);
    EXPECT_EQ(calc->GetLookAheadKey(), c.key) << c.band->ClassName();
  }
  auto* group = new TppGroup(fx.owner);
  // The calc is still in the column footer from the last case. The reset group overrides the band:
  // its break number 12 takes the place of page 3, and the column falls back to 0.
  group->SetBreakNo(12);
  calc->SetResetGroup(group);
  EXPECT_EQ(calc->GetLookAheadKey(), "      12|       0");

  // Not while printing.
  fx.report->SetPrinting(true);
  calc->SetLookAhead(false);
  EXPECT_TRUE(calc->GetLookAhead());
  fx.report->SetPrinting(false);

  // LookAhead is still on at this point. With one pass there is no earlier pass to collect totals,
  // so Initialize must leave the calc without a list.
  fx.report->SetPassSetting(psOnePass);
  calc->Initialize();
  EXPECT_EQ(calc->GetLookAheadList(), nullptr);
}

// A look-ahead total drawn at the start of its period takes the period's
// final value once the first pass has computed it.
TEST_F(ppDBTextTest, WaitingDrawCommandTakesTheFinalValueOfItsPeriod) {
  AddRows({{Null(), Variant(2), Null()}, {Null(), Variant(4), Null()}, {Null(), Variant(9), Null()}});
  pipeline->Open();
  auto* group = new TppGroup(fx.owner);
  auto* calc = Make<TppDBCalc>("Amount");
  calc->SetResetGroup(group);
  calc->SetLookAhead(true);
  // Comes after the reset group and the look-ahead setting, because the list is made only for a
  // look-ahead calc in a two-pass report.
  calc->Initialize();
  fx.report->SetPrinting(true);
  // The first pass is the one that collects. Only then does a draw command stay behind and wait
  // for its total.
  fx.engine->IncludeEngineState(esFirstPass);
  calc->ResetGenerationState();

  Traverse();
  TComponentPtr<TppDrawVariable> command(new TppDrawVariable(nullptr));
  // Handed over after one record, so it starts with the running total of 2. It also takes the
  // period's key, under which the final value will find it.
  calc->PropertiesToDrawCommand(command.get());
  EXPECT_EQ(command->GetText(), "2");
  EXPECT_TRUE(command->GetLookAhead());
  EXPECT_EQ(command->GetLookAheadKey(), "       0|       0");
  for (int i = 0; i < 2; ++i) {
    pipeline->Next();
    Traverse();
  }
  // Nothing has touched the command since it was filled. Computing the other two records brought
  // it from 2 to 2 + 4 + 9 = 15.
  EXPECT_EQ(command->GetText(), "15");
  EXPECT_EQ(calc->GetLookAheadValue("       0|       0"), "15");
  // A period for which no total was collected gives "0" and no error.
  EXPECT_EQ(calc->GetLookAheadValue("       1|       0"), "0");

  // The second pass prints the final value at once.
  fx.engine->ExcludeEngineState(esFirstPass);
  // Called between the passes, as a second pass begins. The totals of the first pass survive it,
  // as the 15 below shows.
  calc->ResetLookAhead();
  TComponentPtr<TppDrawVariable> second(new TppDrawVariable(nullptr));
  calc->ResetGenerationState();
  pipeline->First();
  Traverse();
  calc->PropertiesToDrawCommand(second.get());
  // The calc has seen one record in this pass and stands at 2 itself, yet the command prints 15
  // from the list, so it has nothing left to wait for.
  EXPECT_EQ(second->GetText(), "15");
  EXPECT_FALSE(second->GetLookAhead());
  fx.report->SetPrinting(false);
}

// ---- streaming and bridges -----------------------------------------------------------------------

std::string ComponentToText(TComponent* aComponent) {
  TMemoryStream binary;
  WriteComponent(binary, aComponent);
  // The converter reads from the current position, which is the end of the stream after writing.
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  return text.GetDataString();
}

TEST_F(ppDBTextTest, CalcStreamsItsSettingsByClassName) {
  auto* calc = Make<TppDBCalc>("Amount");
  calc->SetUserName("Total");
  calc->SetDBCalcType(dcAverage);
  calc->SetBlankWhenZero(true);
  calc->SetSuppressRepeatedValues(true);
  calc->SetDisplayFormat("#,0.00");
  // Taken before the calc is freed; everything after that works from this text alone.
  const std::string text = ComponentToText(calc);
  for (const char* expected : {"DBCalcType = dcAverage", "BlankWhenZero = True", "SuppressRepeatedValues = True",
                               "DataField = 'Amount'", "DisplayFormat = '#,0.00'", "UserName = 'Total'"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // These settings were left as they were created, and such values are not written.
  for (const char* absent : {"LookAhead", "AutoSize", "ReprintOnSubsequent"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  // A layout names its components by class name, so both names must lead back to their classes.
  EXPECT_EQ(FindClass("TppDBText"), TppDBText::StaticClass());
  EXPECT_EQ(FindClass("TppDBCalc"), TppDBCalc::StaticClass());

  calc->Free();
  auto* copy = new TppDBCalc(fx.owner);
  TStringStream source(text);
  TMemoryStream binary;
  // The way back runs in reverse: text to binary, rewind, and then into a calc that already
  // exists, whose settings are overwritten.
  ObjectTextToBinary(source, binary);
  binary.SetPosition(0);
  ReadComponent(binary, copy);
  EXPECT_EQ(copy->GetDBCalcType(), dcAverage);
  EXPECT_TRUE(copy->GetBlankWhenZero());
  EXPECT_EQ(copy->GetDisplayFormat(), "#,0.00");
  EXPECT_EQ(copy->GetDataField(), "Amount");
}

TEST_F(ppDBTextTest, BridgesReadTheFieldAndReachTheCalc) {
  AddRows({{Null(), Variant(7.5), Null()}});
  pipeline->Open();
  auto* text = Make("Amount");
  const TraRTTI* textRtti = TraRTTIClassRegistry::FindRTTIClass(text->ClassType());
  ASSERT_NE(textRtti, nullptr);
  TraValue v;
  ASSERT_TRUE(textRtti->ReadPropertyValue(text, "FieldValue", v));
  // The property arrives as a Variant wrapped in a TraValue. std::get throws if the bridge hands
  // over another type.
  EXPECT_EQ(std::get<Variant>(v).AsDouble(), 7.5);
  // The state a text keeps for itself is not open to scripts, so the write is refused with false
  // and not with an exception.
  EXPECT_FALSE(textRtti->WritePropertyValue(text, "FirstPage", TraValue(3)));
  EXPECT_TRUE(textRtti->WritePropertyValue(text, "SuppressRepeatedValues", TraValue(true)));
  EXPECT_TRUE(text->GetSuppressRepeatedValues());
  TStringList members;
  // The list given for the class must name the same members that can be read by name.
  textRtti->ListMemberNames(text->ClassType(), &members);
  EXPECT_GE(members.IndexOf("FieldValue"), 0);

  auto* calc = Make<TppDBCalc>("Amount");
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(calc->ClassType());
  ASSERT_NE(rtti, nullptr);
  TraMemberDescriptor desc;
  ASSERT_TRUE(rtti->DescribeMember(calc->ClassType(), "OnGroupBreak", desc));
  // Scripts connect to events by number, so the descriptor must carry the one the calc fires.
  EXPECT_EQ(desc.EventId, evDBCalcGroupBreak);
  ASSERT_TRUE(rtti->DescribeMember(calc->ClassType(), "OnCalc", desc));
  EXPECT_EQ(desc.EventId, evCalc);
  ASSERT_TRUE(rtti->DescribeMember(calc->ClassType(), "Value", desc));
  EXPECT_TRUE(desc.ReadOnly);
  // The descriptor marks Value as read-only, but a write by name is still accepted and reaches the
  // calc.
  EXPECT_TRUE(rtti->WritePropertyValue(calc, "Value", TraValue(Variant(12))));
  EXPECT_EQ(calc->GetValue(), 12);
  EXPECT_TRUE(rtti->WritePropertyValue(calc, "Divisor", TraValue(Double(4))));
  // Value, Divisor and type are written one by one with no record computed in between. The average
  // is worked out when the text is asked for: 12 / 4 gives "3".
  EXPECT_TRUE(rtti->WritePropertyValue(calc, "DBCalcType", TraValue(Integer(dcAverage))));
  fx.report->SetPrinting(true);
  EXPECT_EQ(calc->GetText(), "3");
  fx.report->SetPrinting(false);

  std::unique_ptr<TraParamList> params = rtti->CreateParamList("GetLookAheadValue");
  ASSERT_NE(params, nullptr);
  std::string key = "x";
  std::string result;
  // Parameters are bound by address, the key first and the result second, so both strings must
  // outlive the InvokeMethod call.
  params->BindParam(0, &key);
  params->BindParam(1, &result);
  EXPECT_TRUE(rtti->InvokeMethod(calc, "GetLookAheadValue", params.get()));
  // No look-ahead total exists for this key, so the method answers "0".
  EXPECT_EQ(result, "0");
  EXPECT_TRUE(rtti->InvokeMethod(calc, "Clear", nullptr));
  EXPECT_EQ(calc->GetValue(), 0);
  EXPECT_EQ(calc->GetDivisor(), 0);
}

// ---- whole report --------------------------------------------------------------------------------------

// A report of four orders: the customer's name is printed once per run of
// equal names, and the summary prints the sum of all amounts.
TEST(ppDBTextReportTest, NamesOncePerRunAndTheTotalInTheSummary) {
  // Sets the resolution to a fixed 96 so that the run does not depend on a screen. The provider is
  // not tied to this test's objects, so it is taken out again at the end.
  ppSetScreenResolutionProvider([] { return 96; });
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppSummaryBand::StaticClass(),
                   TppDBText::StaticClass(), TppDBCalc::StaticClass()})
    (void)c;
  TComponent owner(nullptr);
  owner.SetName("Form1");
  // The two equal names stand next to each other, because suppression compares a value with the
  // one directly before it. A later "Ann" would print again.
  auto* orders = NewDataPipeline(&owner, "plOrders", {{"Name"}, {"Amount", dtDouble}},
                                 {{Variant(std::string("Ann")), Variant(10.0)},
                                  {Variant(std::string("Ann")), Variant(2.5)},
                                  {Variant(std::string("Bob")), Variant(7.0)},
                                  {Variant(std::string("Cid")), Variant(0.5)}});
  // The layout refers to its data by the name plOrders, so it has to match the name given to the
  // pipeline above.
  const std::string layout =
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n"
      "  DataPipeline = plOrders\n"
      "  Units = utMillimeters\n"
      "  Version = '10.09'\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 6000\n"
      "    object ppDBText1: TppDBText\n"
      "      UserName = 'Name'\n"
      "      DataField = 'Name'\n"
      "      DataPipeline = plOrders\n"
      "      SuppressRepeatedValues = True\n"
      "      mmHeight = 5000\n"
      "      mmLeft = 0\n"
      "      mmTop = 0\n"
      "      mmWidth = 40000\n"
      "    end\n"
      "  end\n"
      "  object ppSummaryBand1: TppSummaryBand\n"
      "    mmHeight = 6000\n"
      "    object ppDBCalc1: TppDBCalc\n"
      "      UserName = 'Total'\n"
      "      DataField = 'Amount'\n"
      "      DataPipeline = plOrders\n"
      "      mmHeight = 5000\n"
      "      mmLeft = 0\n"
      "      mmTop = 0\n"
      "      mmWidth = 40000\n"
      "    end\n"
      "  end\n"
      "end\n";
  TppReport* report = ReadLayoutWithPipelines(layout, {orders});
  auto* device = new TWholeEngineDevice(nullptr);
  // The device gets its pages through the report's publisher, so it must be connected before
  // printing starts.
  device->SetPublisher(report->GetPublisher());
  report->PrintToDevices();
  ASSERT_EQ(device->pages.size(), 1u);
  std::vector<std::string> names;
  // Collects the draw commands of one component, found by its UserName in the layout.
  for (const TCommand& c : device->pages[0].Of("Name")) names.push_back(c.text);
  // Four records give three commands: the second Ann is not drawn as an empty text, it is left
  // out.
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cid"}));
  const auto total = device->pages[0].Of("Total");
  ASSERT_EQ(total.size(), 1u);
  // 10 + 2.5 + 7 + 0.5 is 20.
  EXPECT_EQ(total[0].text, "20");
  device->Free();
  report->Free();
  // Looked at once the report is gone but while the pipeline still lives, so a bookmark left
  // behind by the run would show.
  EXPECT_TRUE(NoBookmarkLeft({orders}));
  ppSetScreenResolutionProvider(nullptr);
}

// Phone numbers through an edit mask: those that fit it print masked, one
// with more digits than the mask has places or with a letter prints as it
// is, and the report goes on to its last record.
TEST(ppDBTextReportTest, AValueThatDoesNotFitItsEditMaskPrintsUnmasked) {
  ppSetScreenResolutionProvider([] { return 96; });
  TComponent owner(nullptr);
  owner.SetName("Form1");
  auto* phones = NewDataPipeline(&owner, "plPhones", {{"Phone"}},
                                 {{Variant(std::string("5551234567"))},
                                  {Variant(std::string("00381111234567"))},
                                  {Variant(std::string("555CALLNOW"))},
                                  {Variant(std::string("1234567"))}});
  // The doubled backslashes are C++ escapes. The mask has three optional digits in brackets
  // followed by seven required ones, ten places in all, and its leading exclamation mark fills it
  // from the right.
  TppReport* report = ReadLayoutWithPipelines(
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n  DataPipeline = plPhones\n  Units = utMillimeters\n  Version = '10.09'\n"
      "  object ppDetailBand1: TppDetailBand\n    mmHeight = 6000\n"
      "    object ppDBText1: TppDBText\n      UserName = 'Phone'\n      DataField = 'Phone'\n"
      "      DataPipeline = plPhones\n      DisplayFormat = '!\\(999\\)\\ 000\\-0000;0; '\n"
      "      mmHeight = 5000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 60000\n    end\n"
      "  end\n"
      "end\n",
      {phones});
  auto* device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  report->PrintToDevices();
  std::vector<std::string> texts;
  // Goes over all pages, so the check covers each printed value wherever the page breaks fall.
  for (const TReceivedPage& page : device->pages)
    for (const TCommand& c : page.Of("Phone")) texts.push_back(c.text);
  // Ten digits fill the mask. Twelve are too many and ten characters with letters do not fit, so
  // both print as they are. Seven digits take the required places from the right and leave the
  // area code blank.
  EXPECT_EQ(texts, (std::vector<std::string>{"(555) 123-4567", "00381111234567", "555CALLNOW", "(   ) 123-4567"}));
  device->Free();
  report->Free();
  EXPECT_TRUE(NoBookmarkLeft({phones}));
  ppSetScreenResolutionProvider(nullptr);
}

// Orders grouped by customer: the header of each group prints the group's
// total before its records (look-ahead in a two-pass report); the footer
// prints the running total it reached.
TEST(ppDBTextReportTest, LookAheadTotalInTheGroupHeaderIsTheGroupsFinalTotal) {
  ppSetScreenResolutionProvider([] { return 96; });
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppGroup::StaticClass(),
                   TppGroupHeaderBand::StaticClass(), TppGroupFooterBand::StaticClass(),
                   TppDBText::StaticClass(), TppDBCalc::StaticClass()})
    (void)c;
  TComponent owner(nullptr);
  owner.SetName("Form1");
  auto* orders = NewDataPipeline(&owner, "plOrders", {{"Name"}, {"Amount", dtDouble}},
                                 {{Variant(std::string("Ann")), Variant(10.0)},
                                  {Variant(std::string("Ann")), Variant(2.5)},
                                  {Variant(std::string("Bob")), Variant(7.0)},
                                  {Variant(std::string("Cid")), Variant(0.5)},
                                  {Variant(std::string("Cid")), Variant(1.0)}});
  // Builds the layout text of one calc. The two calcs differ in name, user name and the LookAhead
  // line alone, so a difference in their output can only come from these or from the band they
  // stand in.
  auto calc = [](const char* aName, const char* aUserName, bool aLookAhead) {
    return std::string("      object ") + aName + ": TppDBCalc\n" + "        UserName = '" + aUserName + "'\n" +
           "        DataField = 'Amount'\n        DataPipeline = plOrders\n" +
           (aLookAhead ? "        LookAhead = True\n" : "") +
           "        mmHeight = 5000\n        mmLeft = 0\n        mmTop = 0\n"
           "        mmWidth = 40000\n      end\n";
  };
  // The detail band is empty: it is there for the records to be traversed, and what prints comes
  // from the group's header and footer.
  const std::string layout =
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n"
      "  DataPipeline = plOrders\n"
      "  PassSetting = psTwoPass\n"
      "  Units = utMillimeters\n"
      "  Version = '10.09'\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 6000\n"
      "  end\n"
      "  object ppGroup1: TppGroup\n"
      "    BreakName = 'Name'\n"
      "    DataPipelineName = 'plOrders'\n"
      "    object ppGroupHeaderBand1: TppGroupHeaderBand\n"
      "      mmHeight = 6000\n" +
      calc("ppDBCalc1", "Ahead", true) +
      "    end\n"
      "    object ppGroupFooterBand1: TppGroupFooterBand\n"
      "      mmHeight = 6000\n" +
      calc("ppDBCalc2", "Running", false) +
      "    end\n"
      "  end\n"
      "end\n";
  TppReport* report = ReadLayoutWithPipelines(layout, {orders});
  auto* ahead = dynamic_cast<TppDBCalc*>(owner.FindComponent("ppDBCalc1"));
  auto* running = dynamic_cast<TppDBCalc*>(owner.FindComponent("ppDBCalc2"));
  // The calcs are used through these pointers below, so a failed lookup has to end the test here.
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(running, nullptr);
  ASSERT_EQ(report->GetGroupCount(), 1);
  EXPECT_TRUE(ahead->GetLookAhead());
  // A layout read with the report as its root does not resolve references
  // to the form's other components: the calcs join their group here.
  ahead->SetResetGroup(report->GetGroup(0));
  running->SetResetGroup(report->GetGroup(0));
  auto* device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  // This one call runs both passes. The totals are collected in the first, and the pages the
  // device receives carry them.
  report->PrintToDevices();
  ASSERT_EQ(device->pages.size(), 1u);
  // Ann has 10 + 2.5, Bob has 7 alone, and Cid has 0.5 + 1.0. The header must already show these
  // before its group's records, and the footer reaches the same numbers by adding them up, so one
  // list serves for both.
  const std::vector<std::string> totals = {"12.5", "7", "1.5"};
  for (const char* name : {"Ahead", "Running"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> texts;
    for (const TCommand& c : device->pages[0].Of(name)) texts.push_back(c.text);
    EXPECT_EQ(texts, totals);
  }
  device->Free();
  report->Free();
  EXPECT_TRUE(NoBookmarkLeft({orders}));
  ppSetScreenResolutionProvider(nullptr);
}

}  // namespace
