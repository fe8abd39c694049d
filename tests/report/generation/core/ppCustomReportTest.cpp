// The report component and the engine's base: the band list in rank order
// with its events, band look-up by kind, default bands, units, columns and
// column positions, the no-data behaviours, the master pipeline and
// AutoStop, user names and object look-up, resets, older layouts converted,
// the page bottom and print position, the script bridge, and layouts read
// from and written to their text form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// Records the band events it hears as "id class" strings, so a test can compare ids, senders and
// order in one go. It hears only the two event kinds put in its event set, which keeps other
// broadcasts out of the log.
class TBandListener : public TppCommunicator {
 public:
  TBandListener() : TppCommunicator(nullptr) { SetEventSet(TppEventSet{evBandAdd, evBandRemove}); }
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList*) override {
    log.push_back(std::to_string(aEventID) + " " + aSender->ClassName());
  }
  std::vector<std::string> log;
};

// Joins the class names in band index order. Each name is followed by a space, the last one too,
// so expected strings must end in a space; a report without bands gives an empty string.
std::string BandClasses(TppCustomReport* aReport) {
  std::string s;
  for (Integer i = 0; i < aReport->GetBandCount(); ++i) s += aReport->GetBand(i)->ClassName() + " ";
  return s;
}

}  // namespace

// The bands are added in a scrambled order on purpose: the footer goes in first and the title
// last, yet the title is listed first. The position comes from the kind of band, not from the
// moment it was added.
TEST(TppCustomReport, BandsAreKeptInRankOrder) {
  TGenerationFixture f;
  f.AddBand<TppFooterBand>();
  f.AddBand<TppDetailBand>();
  f.AddBand<TppSummaryBand>();
  f.AddBand<TppHeaderBand>();
  f.AddBand<TppTitleBand>();
  EXPECT_EQ(BandClasses(f.report), "TppTitleBand TppHeaderBand TppDetailBand TppFooterBand TppSummaryBand ");
}

TEST(TppCustomReport, AddingAndRemovingBandsBroadcastsAndResets) {
  TGenerationFixture f;
  // With false the band is made but not yet put into the report, so the listener can be attached
  // before the add event is sent.
  auto* band = f.AddBand<TppHeaderBand>(false);
  TBandListener listener;
  band->AddEventNotify(&listener);
  f.engine->SetAbsolutePageNo(5);
  band->SetReport(f.report);
  EXPECT_EQ(f.engine->GetAbsolutePageNo(), 0);  // reset
  // The page number serves as a marker: a reset takes it back to 0. It must be set again here,
  // because the reset on adding has already cleared it and the check after the removal would
  // otherwise pass without a reset.
  f.engine->SetAbsolutePageNo(5);
  band->SetReport(nullptr);
  EXPECT_EQ(f.engine->GetAbsolutePageNo(), 0);
  // The ids are compared as plain numbers, 123 for the add and 124 for the removal, so renumbering
  // the event constants breaks this test.
  EXPECT_EQ(listener.log, (std::vector<std::string>{"123 TppHeaderBand", "124 TppHeaderBand"}));
  EXPECT_EQ(f.report->GetBandCount(), 0);
  // The listener is declared after the fixture and so is destroyed before it. It is taken off
  // while both still exist, so that the band is not left with a pointer to a dead listener.
  band->RemoveEventNotify(&listener);
}

// Ownership moves when a band joins a report: the band starts out owned by another component and
// ends up with the owner of the report, not with the report itself.
TEST(TppCustomReport, BandTakenIntoTheReportsOwner) {
  TGenerationFixture f;
  TComponent other(nullptr);
  auto* band = new TppHeaderBand(&other);
  band->SetReport(f.report);
  EXPECT_EQ(band->Owner(), f.owner);
}

// Look-up goes by the number of the band kind, where 4 finds the detail band and 8 the footer.
// With two detail bands the first one is returned. A kind without a band, or a number such as -1,
// gives null rather than an error.
TEST(TppCustomReport, BandOfType) {
  TGenerationFixture f;
  auto* detail1 = f.AddBand<TppDetailBand>();
  f.AddBand<TppDetailBand>();
  auto* footer = f.AddBand<TppFooterBand>();
  struct Case {
    Integer type;
    TppBand* band;
  } cases[] = {{4, detail1}, {8, footer}, {0, nullptr}, {3, nullptr}, {5, nullptr}, {10, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(f.report->GetBandOfType(c.type), c.band) << c.type;
}

// With more than one column the width is the printable width shared out: 190000 / 2 = 95000, and
// 190000 / 3 = 63333 with the fraction dropped. A value of 0 or -3 is stored as one column and
// leaves the width at 0.
TEST(TppCustomReport, ColumnsBelowOneBecomeOneAndSetTheColumnWidth) {
  TGenerationFixture f;  // printable width 190000
  struct Case {
    Integer value;
    Integer columns;
    Integer width;
  } cases[] = {{0, 1, 0}, {-3, 1, 0}, {2, 2, 95000}, {3, 3, 63333}};
  for (const Case& c : cases) {
    // The width left by the round before is wiped first, so the width read below belongs to this
    // case alone.
    f.report->SetmmColumnWidth(0);
    f.report->SetColumns(c.value);
    EXPECT_EQ(f.report->GetColumns(), c.columns) << c.value;
    EXPECT_EQ(f.report->GetmmColumnWidth(), c.width) << c.value;
  }
}

// Reset goes through only when the report is neither loading nor producing; either flag alone
// holds it back, and the page number then stays at 7.
TEST(TppCustomReport, ResetIsHeldBackWhileLoadingOrProducing) {
  TGenerationFixture f;
  struct Case {
    bool loading;
    bool producing;
    bool reset;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    f.engine->SetAbsolutePageNo(7);
    f.report->SetLoadingState(c.loading);
    f.report->SetProducing(c.producing);
    f.report->Reset();
    // Both flags are put back after the call, so a held-back case does not leak into the next
    // round or into the teardown of the fixture.
    f.report->SetLoadingState(false);
    f.report->SetProducing(false);
    EXPECT_EQ(f.engine->GetAbsolutePageNo(), c.reset ? 0 : 7) << c.loading << c.producing;
  }
}

TEST(TppCustomReport, UniqueUserNamesFillTheFirstGap) {
  TGenerationFixture f;
  auto* header = f.AddBand<TppHeaderBand>();
  auto* detail = f.AddBand<TppDetailBand>();
  f.AddComponent<TppLabel>(header)->SetUserName("Label1");
  f.AddComponent<TppLabel>(detail)->SetUserName("Label3");
  // Names are counted per class. The shape called "Label2" does not use up that name for labels,
  // so with Label1 and Label3 taken in two different bands the first free number is 2.
  f.AddComponent<TppShape>(detail)->SetUserName("Label2");  // another class
  auto* label = new TppLabel(f.owner);
  std::string name;
  f.report->MakeUniqueUserName(label, name);
  EXPECT_EQ(name, "Label2");
  // A band keeps its own user name.
  f.report->MakeUniqueUserName(header, name);
  EXPECT_EQ(name, "Header");
  label->Free();
}

TEST(TppCustomReport, FindUserNameAndLocateObject) {
  TGenerationFixture f;
  auto* header = f.AddBand<TppHeaderBand>();
  auto* detail = f.AddBand<TppDetailBand>();
  auto* label = f.AddComponent<TppLabel>(detail);
  label->SetName("ppTotal");
  label->SetUserName("Total");
  // The label shares the owner of the report but sits in no band. The search by user name walks
  // the report and what its bands hold, not the components of the owner, so it is not found.
  auto* loose = new TppLabel(f.owner);  // in no band
  loose->SetUserName("Loose");

  // User names are matched without regard to case, and the report itself can be found by its own
  // user name.
  EXPECT_EQ(f.report->FindUserName("REPORT"), f.report);
  EXPECT_EQ(f.report->FindUserName("header"), header);
  EXPECT_EQ(f.report->FindUserName("total"), label);
  EXPECT_EQ(f.report->FindUserName("Loose"), nullptr);  // a component outside the bands
  EXPECT_EQ(f.report->FindUserName("Nobody"), nullptr);

  Integer bandIndex = -1, objectIndex = -1;
  // LocateObject goes by the component name, not the user name, and returns two indices: the band
  // within the report, here 1 because the header ranks before the detail band, and the object
  // within that band.
  EXPECT_TRUE(f.report->LocateObject("ppTotal", bandIndex, objectIndex));
  EXPECT_EQ(bandIndex, 1);
  EXPECT_EQ(objectIndex, 0);
  // Unlike user names, component names are matched with case. A failed search sets both indices to
  // 0, which is also a valid position, so callers must go by the returned flag and not by the
  // indices.
  EXPECT_FALSE(f.report->LocateObject("pptotal", bandIndex, objectIndex));
  EXPECT_EQ(bandIndex, 0);
  EXPECT_EQ(objectIndex, 0);
}

// The report passes the question on to its engine. Without an engine the answer is true, even
// though the engine asked just before said false.
TEST(TppCustomReport, FirstGenerationIsTheEnginesAnswer) {
  TGenerationFixture f;
  EXPECT_TRUE(f.report->IsFirstGeneration());
  f.engine->firstGeneration = false;
  EXPECT_FALSE(f.report->IsFirstGeneration());
  f.report->SetEngine(nullptr);
  EXPECT_TRUE(f.report->IsFirstGeneration());
}

// The handler cancels the engine and then throws an EPrintError: the fixed heading, a blank line
// and the message of the failure. An EPrintError handed in keeps its text, so a failure that
// passes through several levels gets the heading only once.
TEST(TppCustomReport, GenerationErrorsStopTheEngine) {
  TGenerationFixture f;
  f.engine->SetGenerating(true);
  const std::string message =
      MessageOf<EPrintError>([&] { f.report->HandleGenerationError(Exception("disk full")); });
  EXPECT_TRUE(f.engine->GetCancelled());
  EXPECT_EQ(message, "Cannot generate report.\n\ndisk full");
  // A failure that was wrapped further down passes on as it is.
  const std::string again = MessageOf<EPrintError>([&] { f.report->HandleGenerationError(EPrintError(message)); });
  EXPECT_EQ(again, message);
}

// ---- engine ------------------------------------------------------------------------------------------

TEST(TppCustomEngine, PageBottomLeavesRoomForVisibleFooters) {
  TGenerationFixture f;  // 297000 high, bottom margin 10000
  auto* footer = f.AddBand<TppFooterBand>();
  auto* columnFooter = f.AddBand<TppColumnFooterBand>();
  auto* header = f.AddBand<TppHeaderBand>();
  footer->SetmmHeight(10000);
  columnFooter->SetmmHeight(5000);
  header->SetmmHeight(7000);
  // A separate engine is tied to the report here, so the page bottom is tested on the base class
  // itself and not on the engine of the fixture.
  TppCustomEngine engine(nullptr);
  engine.SetReport(f.report);
  // The header's 7000 is left out because only footers take room from the bottom: 297000 - 10000
  // margin - 10000 footer - 5000 column footer = 272000. With the footer hidden it becomes 282000.
  EXPECT_EQ(engine.GetPageBottom(), 297000 - 10000 - 10000 - 5000);
  footer->SetVisible(false);
  EXPECT_EQ(engine.GetPageBottom(), 297000 - 10000 - 5000);
  // Footers as tall as a stored height goes leave no room (no wrap-around).
  footer->SetVisible(true);
  footer->SetmmHeight(2147483647);
  columnFooter->SetmmHeight(2147483647);
  // The true result, 287000 less twice 2147483647, lies far below the Integer range, so it stops
  // at the lowest Integer. That value is written as a subtraction because 2147483648 does not fit
  // an int literal.
  EXPECT_EQ(engine.GetPageBottom(), -2147483647 - 1);
}

// The page height, the margin and the footers all come from the report, so without one the call
// throws instead of returning a number that could pass for a position.
TEST(TppCustomEngine, PageBottomNeedsAReport) {
  TppCustomEngine engine(nullptr);
  EXPECT_EQ(MessageOf<EPrintError>([&] { engine.GetPageBottom(); }),
            "TppEngine.GetPageBottom: No Report assigned to this engine.");
}

TEST(TppCustomEngine, PrintPositionAndPage) {
  TTestPage page;
  page.marginLeft = 12000;
  TGenerationFixture f(page);
  f.engine->SetPrintPosition(1, 2, 3, 4);
  // Only the left edge moves, from 1 to the left margin of the page; top, right and bottom keep
  // the values set before.
  f.engine->ResetPrintPositionLeft();
  const TRect r = f.engine->GetPrintPosRect();
  EXPECT_EQ(r.Left, 12000);
  EXPECT_EQ(r.Top, 2);
  EXPECT_EQ(r.Right, 3);
  EXPECT_EQ(r.Bottom, 4);
  EXPECT_EQ(f.engine->GetPage()->GetPageDef()->GetmmMarginLeft(), 12000);
  // The same page definition object is expected here, not just equal values: the engine hands out
  // the one held by the printer setup of the report.
  EXPECT_EQ(f.engine->GetPageDef(), f.report->GetPrinterSetup()->GetPageDef());
}

TEST(TppCustomEngine, ResetClearsTheRunUnlessGenerating) {
  TGenerationFixture f;
  // The generating round comes first and must leave all five values alone; the second round sets
  // them again and must find them cleared. A reset in the middle of a run would lose the page
  // count and the pass the engine is in.
  for (bool generating : {true, false}) {
    f.engine->SetGenerating(generating);
    f.engine->SetAbsolutePageNo(3);
    f.engine->SetAbsolutePageCount(9);
    f.engine->IncludeEngineState(esFirstPass);
    f.engine->IncludePrintState(bfDetail);
    f.engine->SetPageCountKnown(true);
    f.engine->Reset();
    const bool cleared = !generating;
    EXPECT_EQ(f.engine->GetAbsolutePageNo(), cleared ? 0 : 3);
    EXPECT_EQ(f.engine->GetAbsolutePageCount(), cleared ? 0 : 9);
    EXPECT_EQ(f.engine->GetEngineState(), cleared ? 0 : esFirstPass);
    EXPECT_EQ(f.engine->GetPrintState(), cleared ? 0 : bfDetail);
    EXPECT_EQ(f.engine->GetPageCountKnown(), !cleared);
  }
}

// ---- stream form --------------------------------------------------------------------------------------

TEST(TppCustomReport, LayoutTextReadsIntoAReportWithBands) {
  TGenerationFixture f;
  // The text is turned into the binary form first, because that is what the reader takes. The
  // reader fills the existing report and creates the bands and the label from the class names in
  // the layout.
  ReadBinary(TextToBinary("object ppReport1: TppCustomReport\n"
                          "  Version = '10.09'\n"
                          "  Columns = 2\n"
                          "  PassSetting = psTwoPass\n"
                          "  Units = utMillimeters\n"
                          "  mmColumnWidth = 80000\n"
                          "  object ppHeaderBand1: TppHeaderBand\n"
                          "    mmHeight = 20000\n"
                          "  end\n"
                          "  object ppDetailBand1: TppDetailBand\n"
                          "    object ppLabel1: TppLabel\n"
                          "      Caption = 'Total'\n"
                          "    end\n"
                          "  end\n"
                          "end\n"),
             f.report);
  EXPECT_EQ(f.report->GetColumns(), 2);
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);
  EXPECT_EQ(f.report->GetUnits(), utMillimeters);
  // The stored width wins over the derived one: two columns on 190000 would give 95000 each, but
  // the 80000 of the layout must stay.
  EXPECT_EQ(f.report->GetmmColumnWidth(), 80000);
  ASSERT_EQ(f.report->GetBandCount(), 2);
  EXPECT_EQ(BandClasses(f.report), "TppHeaderBand TppDetailBand ");
  EXPECT_EQ(f.report->GetBand(0)->GetmmHeight(), 20000);
  EXPECT_EQ(f.report->GetBand(1)->GetObjectCount(), 1);
  // The layout gives no units for the band; it takes them from its report. The bands also end up
  // with the owner of the report, as they do when added in code.
  EXPECT_EQ(f.report->GetBand(1)->GetUnits(), utMillimeters);
  EXPECT_EQ(f.report->GetBand(0)->Owner(), f.owner);

  // And back: the bands are written as the report's children.
  const std::string text = BinaryToText(BinaryOf(f.report));
  EXPECT_NE(text.find("object ppHeaderBand1: TppHeaderBand"), std::string::npos) << text;
  EXPECT_NE(text.find("mmColumnWidth = 80000"), std::string::npos);
  EXPECT_NE(text.find("object ppLabel1: TppLabel"), std::string::npos);
}

TEST(TppCustomReport, StreamRefusesANegativeColumnWidth) {
  // Never stored negative (a negative write stores 0), so never read so.
  TGenerationFixture f;
  // The setter and the reader treat a negative width differently: the setter quietly stores 0,
  // while the reader throws an EReadError that names the property and the value.
  f.report->SetmmColumnWidth(-5);
  EXPECT_EQ(f.report->GetmmColumnWidth(), 0);
  try {
    ReadBinary(TextToBinary("object ppReport1: TppCustomReport\n  mmColumnWidth = -80000\nend\n"), f.report);
    // Reached only when the reader took the value without throwing.
    ADD_FAILURE() << "accepted";
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("Invalid property value -80000 for mmColumnWidth"), std::string::npos)
        << e.Message();
  }
  // The refused value must not have been stored before the error was raised.
  EXPECT_EQ(f.report->GetmmColumnWidth(), 0);
}

// The old property RulerUnits is still read and mapped to today's units: pixels become screen
// pixels, millimetres stay, and printer pixels turn into inches. A stored UserName is accepted but
// has no effect, so such layouts load without an error.
TEST(TppCustomReport, LegacyRulerUnitsAndUserName) {
  struct Case {
    const char* ruler;
    TppUnitType units;
  } cases[] = {{"utPixels", utScreenPixels}, {"utMillimeters", utMillimeters}, {"utPrinterPixels", utInches}};
  for (const Case& c : cases) {
    TGenerationFixture f;
    ReadBinary(TextToBinary(std::string("object ppReport1: TppCustomReport\n  UserName = 'Old'\n  RulerUnits = ") +
                            c.ruler + "\nend\n"),
               f.report);
    EXPECT_EQ(f.report->GetUnits(), c.units) << c.ruler;
    EXPECT_EQ(f.report->GetUserName(), "Report");
  }
}

// ---- settings of the report component ------------------------------------------------------------------

TEST(TppCustomReport, NoDataBehaviorsKeepExactlyOneBlankKind) {
  using S = TppNoDataBehaviors;
  const struct {
    S old, set, result;
  } cases[] = {
      {S{ndBlankPage}, S{}, S{ndBlankPage}},
      {S{ndBlankPage}, S{ndBlankPage, ndMessageOnPage}, S{ndBlankPage}},
      {S{ndBlankPage}, S{ndBlankReport}, S{ndBlankReport}},
      {S{ndBlankReport}, S{ndBlankPage, ndBlankReport}, S{ndBlankPage}},
      {S{ndBlankPage}, S{ndBlankPage, ndBlankReport, ndMessageOnPage}, S{ndBlankReport, ndMessageOnPage}},
      {S{ndBlankReport}, S{ndMessageDialog}, S{ndBlankPage, ndMessageDialog}},
  };
  for (const auto& c : cases) {
    TGenerationFixture f;
    f.report->SetNoDataBehaviors(c.old);
    // Stops the case if the starting set was itself changed by the rules, since the result depends
    // on which blank kind was held before.
    ASSERT_EQ(f.report->GetNoDataBehaviors().Bits(), c.old.Bits());
    f.engine->SetAbsolutePageNo(4);
    f.report->SetNoDataBehaviors(c.set);
    EXPECT_EQ(f.report->GetNoDataBehaviors().Bits(), c.result.Bits()) << c.old.Bits() << " " << c.set.Bits();
    // The reset comes even when the set ends up as it was, as in the first two cases.
    EXPECT_EQ(f.engine->GetAbsolutePageNo(), 0);  // reset
  }
}

TEST(TppCustomReport, DefaultBandsOnlyForAnEmptyReport) {
  const struct {
    const char* what;
    Integer columns;
    bool hasBand;
    const char* bands;
  } cases[] = {
      {"one column", 1, false, "TppHeaderBand TppDetailBand TppFooterBand "},
      {"two columns", 2, false,
       "TppHeaderBand TppColumnHeaderBand TppDetailBand TppColumnFooterBand TppFooterBand "},
      {"a band already there", 1, true, "TppSummaryBand "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGenerationFixture f;
    // The columns are set while the report is still empty, so this step adds no column bands
    // itself and those listed come from CreateDefaultBands.
    f.report->SetColumns(c.columns);
    if (c.hasBand) f.AddBand<TppSummaryBand>();
    f.report->CreateDefaultBands();
    EXPECT_EQ(BandClasses(f.report), c.bands);
    if (!c.hasBand) {
      EXPECT_TRUE(f.report->GetModified());
      EXPECT_EQ(f.report->GetBand(0)->Owner(), f.owner);
    }
  }
}

// Two or more columns on a report with bands bring the column bands; a
// report without bands gets none until its default bands are made.
TEST(TppCustomReport, ColumnsBringTheirColumnBands) {
  TGenerationFixture f;
  f.report->SetColumns(2);
  EXPECT_EQ(f.report->GetBandCount(), 0);
  // Going back to one column matters: the column bands come only on the step from one column to
  // several, so a later change from 2 to 3 would add nothing.
  f.report->SetColumns(1);
  f.AddBand<TppDetailBand>();
  f.report->SetColumns(3);
  EXPECT_EQ(BandClasses(f.report), "TppColumnHeaderBand TppDetailBand TppColumnFooterBand ");
  f.report->SetColumns(4);  // from more than one: nothing new
  EXPECT_EQ(f.report->GetBandCount(), 3);
}

TEST(TppCustomReport, ColumnWidthFitsTheColumnsIntoThePage) {
  // Printable width 190000; widths in millimetres.
  const struct {
    Integer columns;
    Single width;
    Integer mmWidth, columnsAfter;
  } cases[] = {
      {3, 50, 50000, 3},     // three fit
      {4, 60, 60000, 3},     // only three fit
      {2, 250, 190000, 1},   // capped at the page
      {3, 0, 0, 1},          // no width: one column
  };
  for (const auto& c : cases) {
    TGenerationFixture f;
    // The width is given in the units of the report, so these are set first: 50 then means 50000
    // thousandths of a millimetre.
    f.report->SetUnits(utMillimeters);
    // The columns go before the width, because SetColumns works out a width of its own and
    // SetColumnWidth then has the last word. It lowers the number of columns to what fits: 4
    // columns of 60000 need 240000, and 190000 / 60000 leaves 3.
    f.report->SetColumns(c.columns);
    f.report->SetColumnWidth(c.width);
    EXPECT_EQ(f.report->GetmmColumnWidth(), c.mmWidth) << c.width;
    EXPECT_EQ(f.report->GetColumns(), c.columnsAfter) << c.width;
  }
}

TEST(TppCustomReport, ColumnPositionsShowInUnitsAndStoreThousandths) {
  TGenerationFixture f;
  f.report->SetUnits(utMillimeters);
  TStringList shown;
  shown.Add("10");
  shown.Add("105.5");
  f.report->SetColumnPositions(&shown);
  EXPECT_EQ(f.report->GetStoredColumnPositions()->GetCommaText(), "10000,105500");
  f.report->SetUnits(utInches);
  // The shown list is converted on reading: 10000 thousandths of a millimetre / 25400 = 0.3937
  // inches. The stored list stays in thousandths, so switching units back and forth does not pile
  // up rounding errors.
  EXPECT_EQ(f.report->GetColumnPositions()->Get(0), "0.3937");
  EXPECT_EQ(f.report->GetStoredColumnPositions()->Get(0), "10000");  // reading does not write back
}

TEST(TppCustomReport, SettingsThatMarkTheLayoutModified) {
  TGenerationFixture f;
  EXPECT_FALSE(f.report->GetModified());
  f.report->SetPassSetting(psTwoPass);
  EXPECT_TRUE(f.report->GetModified());
  f.report->SetModified(false);
  f.report->SetUnits(utMillimeters);
  EXPECT_TRUE(f.report->GetModified());
  // While loading the flag stays.
  f.report->SetModified(false);
  f.report->SetLoadingState(true);
  // Setting the flag while loading is ignored, so merely reading a layout does not mark it as
  // modified.
  f.report->SetModified(true);
  f.report->SetLoadingState(false);
  EXPECT_FALSE(f.report->GetModified());
  f.engine->SetAbsolutePageNo(3);
  // A new page limit also resets the engine, since pages made under the old limit no longer count.
  f.report->SetPageLimit(3);
  EXPECT_EQ(f.report->GetPageLimit(), 3);
  EXPECT_EQ(f.engine->GetAbsolutePageNo(), 0);
}

// ---- the master pipeline ------------------------------------------------------------------------------

TEST(TppCustomReport, PipelineDecidesAutoStopAndIsDroppedWhenFreed) {
  TGenerationFixture f;
  EXPECT_TRUE(f.report->GetAutoStop());
  auto* pipeline = new TMemoryPipeline(f.owner);
  pipeline->SetName("plQuote");
  auto* detail = f.AddBand<TppDetailBand>();
  auto* memo = f.AddComponent<TppDBMemo>(detail);
  f.report->SetDataPipeline(pipeline);
  EXPECT_FALSE(f.report->GetAutoStop());
  EXPECT_EQ(memo->GetDataPipeline(), pipeline);  // no DataField: it follows
  std::vector<TppDataPipeline*> pipelines;
  f.report->GetDataPipelines(pipelines);
  // The report and the memo both use the pipeline, yet it is listed once.
  EXPECT_EQ(pipelines, std::vector<TppDataPipeline*>{pipeline});

  f.engine->SetAbsolutePageNo(2);
  // Freeing the pipeline must clear the pointer in the report, or the report would go on using a
  // dead object. The loss also resets the engine.
  pipeline->Free();
  EXPECT_EQ(f.report->GetDataPipeline(), nullptr);
  EXPECT_TRUE(f.report->GetAutoStop());
  EXPECT_EQ(f.engine->GetAbsolutePageNo(), 0);
}

TEST(TppCustomReport, PipelineNameIsStreamedAndResolvedAfterLoading) {
  TGenerationFixture f;
  auto* pipeline = new TMemoryPipeline(f.owner);
  pipeline->SetName("plQuote");
  f.report->SetDataPipeline(pipeline);
  const std::string text = BinaryToText(BinaryOf(f.report));
  EXPECT_NE(text.find("DataPipelineName = 'plQuote'"), std::string::npos) << text;

  TGenerationFixture g;
  // This pipeline has the same name as the one above but another owner. The name must be resolved
  // among the components of the report being read, so the link goes to this one.
  auto* other = new TMemoryPipeline(g.owner);
  other->SetName("plQuote");
  ReadBinary(TextToBinary("object ppReport1: TppCustomReport\n  Version = '10.09'\n  DataPipeline = plQuote\nend\n"),
             g.report);
  EXPECT_EQ(g.report->GetDataPipeline(), other);
  // AutoStop is a stored setting of its own: linking after loading keeps it.
  EXPECT_TRUE(g.report->GetAutoStop());
}

// Older layouts: below 4100 the report no longer stops by itself; below
// 3000 also column positions and width turn into thousandths of a
// millimetre and the report runs two passes.
TEST(TppCustomReport, OlderLayoutsAreConverted) {
  const struct {
    const char* version;
    bool autoStop;
    TppPassSettingType pass;
    const char* positions;
  } cases[] = {
      {"10.09", true, psOnePass, "1.5,x,"},
      {"4.0", false, psOnePass, "1.5,x,"},
      {"2.0", false, psTwoPass, "38100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    TGenerationFixture f;
    ReadBinary(TextToBinary(std::string("object ppReport1: TppCustomReport\n  Version = '") + c.version +
                            "'\n  ColumnPositions.Strings = (\n    '1.5'\n    'x'\n    '')\n  Columns = 2\n"
                            "  ColumnWidth = 1\nend\n"),
               f.report);
    EXPECT_EQ(f.report->GetAutoStop(), c.autoStop);
    EXPECT_EQ(f.report->GetPassSetting(), c.pass);
    EXPECT_EQ(f.report->GetStoredColumnPositions()->GetCommaText(), c.positions);
    if (c.pass == psTwoPass) {
      // One inch, 25400 thousandths of a millimetre. The width is checked only for the layout
      // whose measures are converted.
      EXPECT_EQ(f.report->GetmmColumnWidth(), 25400);
    }
  }
}

TEST(TppCustomReport, UserNameIsReportWhateverTheName) {
  TGenerationFixture f;
  f.report->SetName("rptQuote");
  EXPECT_EQ(f.report->GetUserName(), "Report");
  EXPECT_EQ(f.report->GetPrinterSetup()->GetDocumentName(), "Report");
}

// A script listener of OnNoData may change both flags; the caller sees them.
TEST(TppCustomReport, NoDataFlagsComeBackFromListeners) {
  TGenerationFixture f;
  struct TListener : TppCommunicator {
    TListener() : TppCommunicator(nullptr) { SetEventSet(TppEventSet{evNoData}); }
    void EventNotify(TppCommunicator*, Integer, TraParamList* aParams) override {
      // The listener answers by parameter name, so these two names are part of the contract with
      // scripts and cannot be changed freely.
      aParams->StoreParamValue("aShowDialog", TraValue(false));
      aParams->StoreParamValue("aAddDrawCommand", TraValue(true));
    }
  } listener;
  int handled = 0;
  f.report->SetOnNoData(TppNoDataEvent([&](TObject*, TObject*, bool& aShow, TObject*, bool&) {
    ++handled;
    // The handler still sees the true that was passed in, so the listener's false has not reached
    // it; the listener's values show only in the caller's variables after the call.
    EXPECT_TRUE(aShow);
  }));
  f.report->AddEventNotify(&listener);
  bool show = true, add = false;
  f.report->DoOnNoData(nullptr, show, add, nullptr);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(show);
  EXPECT_TRUE(add);
  f.report->RemoveEventNotify(&listener);
}

// The script bridge reads and writes the report's settings, lists the band
// array and calls the report's methods; run-time readers cannot be written.
TEST(TppCustomReport, ScriptBridgeReachesSettingsAndMethods) {
  TGenerationFixture f;
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TppCustomReport::StaticClass());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->DescribedClass(), TppCustomReport::StaticClass());
  EXPECT_TRUE(rtti->WritePropertyValue(f.report, "PageLimit", TraValue(Integer{4})));
  EXPECT_EQ(f.report->GetPageLimit(), 4);
  EXPECT_TRUE(rtti->WritePropertyValue(f.report, "Units", TraValue(Integer{utMillimeters})));
  EXPECT_EQ(f.report->GetUnits(), utMillimeters);
  // A read-only property answers a write with false, while a bad value for a writable one throws,
  // so a caller can tell the two apart.
  EXPECT_FALSE(rtti->WritePropertyValue(f.report, "PageNo", TraValue(Integer{2})));
  // An ordinal outside the enumeration is refused and changes nothing.
  EXPECT_TRUE(rtti->WritePropertyValue(f.report, "PassSetting", TraValue(Integer{psTwoPass})));
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);
  for (const char* name : {"PassSetting", "Units"})
    for (Integer wrong : {-1, 7}) {
      EXPECT_ANY_THROW(rtti->WritePropertyValue(f.report, name, TraValue(wrong))) << name << " " << wrong;
    }
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);
  EXPECT_EQ(f.report->GetUnits(), utMillimeters);
  TraValue value;
  ASSERT_TRUE(rtti->ReadPropertyValue(f.report, "AutoStop", value));
  EXPECT_EQ(value, TraValue(true));
  EXPECT_TRUE(rtti->InvokeMethod(f.report, "CreateDefaultBands", nullptr));
  // Three bands, as the report has one column: header, detail and footer.
  EXPECT_EQ(f.report->GetBandCount(), 3);
  auto params = rtti->CreateParamList("Bands");
  ASSERT_NE(params, nullptr);
  Integer index = 1;
  TObject* result = nullptr;
  // Parameters are bound by address: slot 0 passes the index in and slot 1 receives the band
  // found. Both variables must live until the call has returned.
  params->BindParam(0, &index);
  params->BindParam(1, &result);
  EXPECT_TRUE(rtti->InvokeMethod(f.report, "Bands", params.get()));
  EXPECT_EQ(result, f.report->GetBand(1));
  auto noData = ppCreateEventParamList(f.report, "OnNoData");
  ASSERT_NE(noData, nullptr);
  EXPECT_EQ(noData->GetCount(), 4);
}

TEST(TppCustomReport, SettingsStreamWithTheLayoutAndDefaultsStayOut) {
  TGenerationFixture f;
  const std::string plain = BinaryToText(BinaryOf(f.report));
  // The leading space in " ColumnWidth" keeps the search from matching the end of "mmColumnWidth",
  // which is another property.
  for (const char* name : {"AutoStop", "NoDataBehaviors", "PageLimit", "SaveAsTemplate", " ColumnWidth"})
    EXPECT_EQ(plain.find(name), std::string::npos) << name << "\n" << plain;
  f.report->SetAutoStop(false);
  f.report->SetNoDataBehaviors(TppNoDataBehaviors{ndBlankReport, ndMessageOnPage});
  f.report->SetPageLimit(3);
  f.report->SetSaveAsTemplate(true);
  // A report kept in its template loads it once read: the same layout here.
  TTempFolder folder;
  f.report->GetTemplate()->SetFileName(folder.Path("kept.rtm"));
  f.report->GetTemplate()->SaveToFile();
  const std::string text = BinaryToText(BinaryOf(f.report));
  // The set is written in a fixed order, not in the order in which the flags were given above.
  EXPECT_NE(text.find("NoDataBehaviors = [ndMessageOnPage, ndBlankReport]"), std::string::npos) << text;
  TGenerationFixture g;
  ReadBinary(TextToBinary(text), g.report);
  EXPECT_FALSE(g.report->GetAutoStop());
  EXPECT_EQ(g.report->GetNoDataBehaviors().Bits(), (TppNoDataBehaviors{ndBlankReport, ndMessageOnPage}.Bits()));
  EXPECT_EQ(g.report->GetPageLimit(), 3);
  EXPECT_TRUE(g.report->GetSaveAsTemplate());
}
