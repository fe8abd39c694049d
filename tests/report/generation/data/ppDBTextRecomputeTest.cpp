// A data text's text is asked for several times per record: when the record
// is traversed (its calculation), when it is placed and when its draw command
// is made. Handlers run between those moments and may change whatever the
// text depends on; every page must show what working the text out afresh at
// the draw command gives, and the kept formatted value must equal formatting
// anew for any value, format and settings.
#include "report/generation/data/ppCtrlsDB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtils.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"

namespace {

// ---- the kept formatted value ---------------------------------------------------------------

// What formatting gives, or the class of error it raises.
std::string Outcome(const std::function<std::string()>& aFormat) {
  try {
    return "text:" + aFormat();
  } catch (const EVariantError&) {
    return "EVariantError";
  } catch (const EConvertError&) {
    return "EConvertError";
  } catch (const Exception&) {
    return "Exception";
  }
}

// Puts the global format settings back as they were.
class TFormatSettingsRestorer {
 public:
  TFormatSettingsRestorer() : saved_(*FormatSettings()) {}
  ~TFormatSettingsRestorer() { SetFormatSettings(saved_); }

 private:
  TFormatSettings saved_;
};

TEST(ppFormattedValueTest, EqualsFormattingAnewForEveryValueFormatAndSettings) {
  TFormatSettingsRestorer restorer;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Variant> values = {
      Variant(0.0), Variant(-0.0), Variant(0), Variant(0.5), Variant(-0.5), Variant(1.5), Variant(2.5),
      Variant(0.125), Variant(2.675), Variant(-1234.5), Variant(1234.5), Variant(1e15 + 0.5), Variant(1e300),
      Variant(-1e-300), Variant(5e-324), Variant(inf), Variant(-inf), Variant(nan), Variant(42), Variant(-7),
      Variant(static_cast<long long>(9007199254740993LL)), Variant(Currency::FromScaled(125000)), Variant(true),
      Variant(false), VarFromDateTime(45000.75), VarFromDateTime(0), Null(), Unassigned(), Variant("12.5"),
      Variant("abc"), Variant(""), Variant("5551234567"), Variant(0.1f)};
  const std::vector<TppDataType> types = {dtString, dtDouble, dtInteger, dtCurrency, dtBoolean,
                                          dtDate,   dtTime,   dtDateTime, dtExtended, dtLargeInt};
  const std::vector<std::string> formats = {"",          "0.00",      "#,0.00",   "$#,0.00", "0.0;(0.0);zero",
                                            "#,##0.###", "0.00E+00",  "dd.mm.yyyy", "hh:nn",  "Yes;No",
                                            "!\\(999\\)\\ 000\\-0000;0; ",  "$0"};
  // Settings that change between the calls: each is a new published record.
  const std::vector<std::function<void(TFormatSettings&)>> settings = {
      [](TFormatSettings&) {},
      [](TFormatSettings& s) {
        s.DecimalSeparator = ",";
        s.ThousandSeparator = ".";
      },
      [](TFormatSettings& s) {
        s.DecimalSeparator = ".";
        s.ThousandSeparator = "'";
        s.CurrencyString = "EUR";
        s.CurrencyFormat = 3;
      },
  };
  TppFormattedValue kept;
  Integer compared = 0;
  for (const auto& change : settings) {
    ChangeFormatSettings(change);
    for (TppDataType type : types)
      for (const std::string& format : formats)
        for (size_t i = 0; i < values.size(); ++i) {
          // Each value is asked for twice in a row (the kept text answers the
          // second time), then the next value, so every pair of neighbours is
          // told apart too.
          for (int repeat = 0; repeat < 2; ++repeat) {
            SCOPED_TRACE("type " + std::to_string(type) + " format '" + format + "' value #" + std::to_string(i));
            EXPECT_EQ(Outcome([&] { return kept.Format(format, type, values[i]); }),
                      Outcome([&] { return ppFormatValue(format, type, values[i]); }));
            ++compared;
          }
        }
  }
  EXPECT_GT(compared, 20000);
}

TEST(ppFormattedValueTest, ValuesThatCompareEqualButFormatApartAreToldApart) {
  TFormatSettingsRestorer restorer;
  struct Case {
    const char* name;
    Variant first;
    Variant second;
    TppDataType type;
    std::string format;
  };
  const Case cases[] = {
      {"zero and minus zero", Variant(0.0), Variant(-0.0), dtDouble, "0.0"},
      {"integer and double", Variant(1), Variant(1.0), dtString, ""},
      {"number and its text", Variant(12.5), Variant("12.50"), dtString, ""},
      {"true and minus one", Variant(true), Variant(-1), dtString, ""},
      {"date and double", VarFromDateTime(1.5), Variant(1.5), dtString, ""},
      {"single and double", Variant(0.1f), Variant(0.1), dtDouble, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TppFormattedValue kept;
    for (const Variant* v : {&c.first, &c.second, &c.first})
      EXPECT_EQ(kept.Format(c.format, c.type, *v), ppFormatValue(c.format, c.type, *v));
  }
  // The same value under new settings.
  TppFormattedValue kept;
  EXPECT_EQ(kept.Format("0.00", dtDouble, Variant(1.5)), "1.50");
  ChangeFormatSettings([](TFormatSettings& s) { s.DecimalSeparator = ","; });
  EXPECT_EQ(kept.Format("0.00", dtDouble, Variant(1.5)), "1,50");
}

TEST(ppFormattedValueTest, AFailedFormattingRaisesAgainAndKeepsNothing) {
  TppFormattedValue kept;
  EXPECT_EQ(kept.Format("0.00", dtDouble, Variant(1.5)), "1.50");
  EXPECT_THROW(kept.Format("0.00", dtDouble, Variant("no number")), EConvertError);
  EXPECT_THROW(kept.Format("0.00", dtDouble, Variant("no number")), EConvertError);
  EXPECT_EQ(kept.Format("0.00", dtDouble, Variant(1.5)), "1.50");
}

// ---- whole reports ------------------------------------------------------------------------------

// A memory pipeline whose current row a handler can edit, as a data set edited
// while the report runs.
class TEditablePipeline : public TMemoryPipeline {
 public:
  explicit TEditablePipeline(TComponent* aOwner) : TMemoryPipeline(aOwner) {}
  void GetFieldValue(const std::string& aFieldName, Variant& aValue) override {
    const auto edit = edits.find(aFieldName);
    if (edit != edits.end()) aValue = edit->second;
    else TMemoryPipeline::GetFieldValue(aFieldName, aValue);
  }
  std::map<std::string, Variant> edits;
};

// Six records; the detail band prints the amount ("Amount", formatted "0.00"),
// then the name ("Name", whose OnPrint runs after the amount was placed and
// before its draw command is made) and the amount of a second pipeline that
// the report does not traverse ("Lookup").
class ppDBTextRecomputeTest : public ::testing::Test {
 public:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 96; });
    owner.SetName("Form1");
    rows = new TEditablePipeline(&owner);
    rows->SetName("plRows");
    rows->AddColumn("Name");
    rows->AddColumn("Amount", dtDouble);
    const double amounts[] = {1.5, 1.5, -2.25, 0.0, 0.0, 1234.5};
    for (int i = 0; i < 6; ++i) rows->AddRow({Variant(std::string(1, static_cast<char>('a' + i))), Variant(amounts[i])});
    rows->CreateFields();
    lookup = NewDataPipeline(&owner, "plLookup", {{"Amount", dtDouble}},
                             {{Variant(10.0)}, {Variant(20.0)}, {Variant(30.0)}, {Variant(40.0)}, {Variant(50.0)},
                              {Variant(60.0)}, {Variant(70.0)}, {Variant(80.0)}});
    report = ReadLayoutWithPipelines(
        "object ppReport1: TppReport\n"
        "  AutoStop = False\n  DataPipeline = plRows\n  Units = utMillimeters\n  Version = '10.09'\n"
        "  object ppDetailBand1: TppDetailBand\n    mmHeight = 6000\n"
        "    object ppDBText1: TppDBText\n      UserName = 'Amount'\n      DataField = 'Amount'\n"
        "      DataPipeline = plRows\n      DisplayFormat = '0.00'\n"
        "      mmHeight = 5000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 40000\n    end\n"
        "    object ppDBText2: TppDBText\n      UserName = 'Name'\n      DataField = 'Name'\n"
        "      DataPipeline = plRows\n"
        "      mmHeight = 5000\n      mmLeft = 50000\n      mmTop = 0\n      mmWidth = 40000\n    end\n"
        "    object ppDBText3: TppDBText\n      UserName = 'Lookup'\n      DataField = 'Amount'\n"
        "      DataPipeline = plLookup\n      DisplayFormat = '0.0'\n"
        "      mmHeight = 5000\n      mmLeft = 100000\n      mmTop = 0\n      mmWidth = 40000\n    end\n"
        "  end\n"
        "end\n",
        {rows, lookup});
    amount = dynamic_cast<TppDBText*>(owner.FindComponent("ppDBText1"));
    name = dynamic_cast<TppDBText*>(owner.FindComponent("ppDBText2"));
    lookupText = dynamic_cast<TppDBText*>(owner.FindComponent("ppDBText3"));
    band = dynamic_cast<TppDetailBand*>(owner.FindComponent("ppDetailBand1"));
    ASSERT_TRUE(amount && name && lookupText && band);
  }

  void TearDown() override {
    report->Free();
    EXPECT_TRUE(NoBookmarkLeft({rows, lookup}));
    ppSetScreenResolutionProvider(nullptr);
  }

  // The texts the pages show for the component of user name aName.
  std::vector<std::string> Print(const std::string& aName) {
    auto* device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    report->PrintToDevices();
    std::vector<std::string> texts;
    for (const TReceivedPage& page : device->pages)
      for (const TCommand& c : page.Of(aName)) texts.push_back(c.text);
    device->Free();
    return texts;
  }

  // The record the band is about to print, counted from 0.
  Integer record = -1;

  TComponent owner{nullptr};
  TEditablePipeline* rows = nullptr;
  TMemoryPipeline* lookup = nullptr;
  TppReport* report = nullptr;
  TppDBText* amount = nullptr;
  TppDBText* name = nullptr;
  TppDBText* lookupText = nullptr;
  TppDetailBand* band = nullptr;
};

TEST_F(ppDBTextRecomputeTest, UnchangedInputsPrintTheFormattedValues) {
  EXPECT_EQ(Print("Amount"), (std::vector<std::string>{"1.50", "1.50", "-2.25", "0.00", "0.00", "1234.50"}));
}

TEST_F(ppDBTextRecomputeTest, OnGetTextRunsForEveryAskAndTheLastAnswerIsDrawn) {
  Integer calls = 0;
  std::string lastAnswer;
  amount->SetOnGetText(TppGetTextEvent([&](TObject*, std::string& aText) {
    aText += "#" + std::to_string(++calls);
    lastAnswer = aText;
  }));
  std::vector<std::string> answeredAtDraw;
  amount->SetOnDrawCommandCreate(
      TppDrawCommandEvent([&](TObject*, TObject*) { answeredAtDraw.push_back(lastAnswer); }));
  const std::vector<std::string> drawn = Print("Amount");
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn, answeredAtDraw);
  // The calculation, the placing and the draw command each asked.
  EXPECT_GE(calls, 18);
  for (size_t i = 1; i < drawn.size(); ++i) EXPECT_NE(drawn[i], drawn[i - 1]);
}

TEST_F(ppDBTextRecomputeTest, EveryChangeBetweenTheAsksReachesThePage) {
  struct Case {
    const char* name;
    // Runs in the band's BeforePrint (after the record's calculation, before
    // placing) with the record number.
    std::function<void(ppDBTextRecomputeTest&, Integer)> beforePrint;
    // Runs in the name's OnPrint (after the amount was placed, before its
    // draw command).
    std::function<void(ppDBTextRecomputeTest&, Integer)> afterPlacing;
    const char* component;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"display format changed before placing",
       [](ppDBTextRecomputeTest& t, Integer r) { t.amount->SetDisplayFormat(r % 2 ? "0.0" : "#,0.000"); },
       nullptr, "Amount", {"1.500", "1.5", "-2.250", "0.0", "0.000", "1234.5"}},
      {"display format changed after placing", nullptr,
       [](ppDBTextRecomputeTest& t, Integer r) { t.amount->SetDisplayFormat(r % 3 ? "0" : "0.000"); },
       "Amount", {"1.500", "2", "-2", "0.000", "0", "1235"}},
      {"blank when zero switched after placing", nullptr,
       [](ppDBTextRecomputeTest& t, Integer r) { t.amount->SetBlankWhenZero(r == 4); }, "Amount",
       {"1.50", "1.50", "-2.25", "0.00", "", "1234.50"}},
      {"row edited after placing",
       [](ppDBTextRecomputeTest& t, Integer) { t.rows->edits.clear(); },
       [](ppDBTextRecomputeTest& t, Integer r) {
         if (r % 2) t.rows->edits["Amount"] = Variant(r * 100.0);
       },
       "Amount", {"1.50", "100.00", "-2.25", "300.00", "0.00", "500.00"}},
      {"zero edited to minus zero after placing",
       [](ppDBTextRecomputeTest& t, Integer) { t.rows->edits.clear(); },
       [](ppDBTextRecomputeTest& t, Integer r) {
         if (r == 3) t.rows->edits["Amount"] = Variant(-0.0);
       },
       "Amount", {"1.50", "1.50", "-2.25", ppFormatValue("0.00", dtDouble, Variant(-0.0)), "0.00", "1234.50"}},
      {"decimal separator changed after placing", nullptr,
       [](ppDBTextRecomputeTest&, Integer r) {
         ChangeFormatSettings([r](TFormatSettings& s) { s.DecimalSeparator = r % 2 ? "," : "."; });
       },
       "Amount", {"1.50", "1,50", "-2.25", "0,00", "0.00", "1234,50"}},
      {"other pipeline moved before placing",
       [](ppDBTextRecomputeTest& t, Integer r) {
         t.lookup->First();
         t.lookup->MoveBy(r);
       },
       nullptr, "Lookup", {"10.0", "20.0", "30.0", "40.0", "50.0", "60.0"}},
      {"other pipeline moved after placing",
       [](ppDBTextRecomputeTest& t, Integer r) {
         t.lookup->First();
         t.lookup->MoveBy(r);
       },
       [](ppDBTextRecomputeTest& t, Integer r) { t.lookup->MoveBy(r % 2 ? 2 : 0); },
       "Lookup", {"10.0", "40.0", "30.0", "60.0", "50.0", "80.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettingsRestorer restorer;
    amount->SetDisplayFormat("0.00");
    amount->SetBlankWhenZero(false);
    rows->edits.clear();
    lookup->Open();
    lookup->First();
    record = -1;
    band->SetBeforePrint(TNotifyEvent([&](TObject*) {
      ++record;
      if (c.beforePrint) c.beforePrint(*this, record);
    }));
    name->SetOnPrint(TNotifyEvent([&](TObject*) {
      if (c.afterPlacing) c.afterPlacing(*this, record);
    }));
    EXPECT_EQ(Print(c.component), c.expected);
    lookup->Close();
  }
  band->SetBeforePrint(TNotifyEvent());
  name->SetOnPrint(TNotifyEvent());
}

}  // namespace
