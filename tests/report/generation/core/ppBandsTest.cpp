// Band generation and the band kinds: placement, fitting, continuation on
// the next page, fixed print positions, print modes, the kinds' own rules,
// the page-state record and the registrations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/io/Streams.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppStrtch.h"
#include "report/generation/printables/ppMemo.h"
#include "report/model/scripting/ppEnum.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

// A component whose generation is scripted like a fixed-height text: in a
// static band it always prints; in a dynamic band it prints when its bottom
// fits above the band's PageBottom and otherwise waits for the next page.
// Its draw command carries the top it printed at.
class TTestPiece : public TppComponent {
 public:
  // Every piece draws through a TppDrawText command, so what it printed lands on the engine's
  // page, where the fixture's helpers can count the commands and read their tops.
  explicit TTestPiece(TComponent* aOwner) : TppComponent(aOwner) {
    SetDrawCommandClass(TppDrawText::StaticClass());
  }

  // Counts every time the band asks, including the times the piece does not fit, so a test can
  // tell a component that was asked again from one that was left alone. The band must be a
  // TppCustomBand, because the cast result is used at once.
  void GenerateOnPage() override {
    ++generateCount;
    auto* band = dynamic_cast<TppCustomBand*>(GetBand());
    Integer top = band->GetPrintRect().Top + GetmmTop();
    // On a continuation page the band starts at the top again while GetmmTop still counts from the
    // band's original top, so the part already printed has to come off. With the band at 10000, a
    // piece at 90000 and an adjustment of 50000, the piece prints at 50000. The adjustment counts
    // only while the band is in partial generation, since it can keep a value after the band is
    // done.
    if (band->GetPartialGeneration()) top -= band->GetPartialAdjustment();
    // A piece whose bottom lands exactly on PageBottom still fits. In a static band the page
    // bottom is not looked at, so there the band itself has to make sure of the room before it
    // asks its components.
    const bool fits = band->GetPrintHeight() == phStatic || top + GetmmHeight() <= band->GetPageBottom();
    SetGenerationComplete(fits);
    SetSpaceUsed(fits ? GetmmHeight() : 0);
    // A piece that has to wait leaves a rectangle of no height at its would-be top and reports no
    // space used, so it adds nothing to what the band counts as used on this page.
    SetPrintRect(TRect{0, top, 0, top + (fits ? GetmmHeight() : 0)});
  }

  // The base class fills the command first, then the top is replaced by the one worked out in
  // GenerateOnPage. Tests that compare CommandTops rely on this order, as the stored position
  // knows nothing of the page or of a continuation.
  void PropertiesToDrawCommand(TppDrawCommand* aCommand) override {
    TppComponent::PropertiesToDrawCommand(aCommand);
    aCommand->SetTop(GetPrintRect().Top);
    aCommand->SetTag(GetTag());
  }

  Integer generateCount = 0;
};

// A static piece that does not reprint on an overflow page.
class TTestStatic : public TTestPiece {
 public:
  using TTestPiece::TTestPiece;
  // On an overflow page the piece answers complete with no space used instead of printing. This
  // path never reaches the base method, so it counts the call itself and generateCount means the
  // same for both classes.
  void GenerateOnPage() override {
    auto* band = dynamic_cast<TppCustomBand*>(GetBand());
    if (band->GetOverFlow() && !GetReprintOnOverFlow()) {
      ++generateCount;
      SetGenerationComplete(true);
      SetSpaceUsed(0);
      return;
    }
    TTestPiece::GenerateOnPage();
  }
};

// A band kind that prints while its kind is due, like a detail band driven
// by this algorithm.
class TWhileDueBand : public TppBasicBand {
 public:
  // The default mode is applied in this constructor because a virtual call made while the base
  // class is being constructed would not yet reach the GetDefaultPrintMode override below.
  explicit TWhileDueBand(TComponent* aOwner) : TppBasicBand(aOwner) { ApplyDefaultPrintMode(); }
  // Ranks are text padded on the left to eight characters, so comparing them as strings gives the
  // numeric order: "       5" sorts before "      10", which it would not do without the padding.
  std::string GetRank() const override { return "       5"; }
  Word GetBandFlags() const override { return bfDetail; }
  TppBandPrintMode GetDefaultPrintMode() const override { return pmWhileDue; }
};

// Counts the band events.
struct TEventCounter {
  int beforePrint = 0, afterPrint = 0, beforeGenerate = 0, afterGenerate = 0;
  // The handlers hold a pointer to this counter, so it must stay in place and alive for as long as
  // the band can fire an event.
  void Attach(TppBand* aBand) {
    aBand->SetBeforePrint(TNotifyEvent([this](TObject*) { ++beforePrint; }));
    aBand->SetAfterPrint(TNotifyEvent([this](TObject*) { ++afterPrint; }));
    aBand->SetBeforeGenerate(TNotifyEvent([this](TObject*) { ++beforeGenerate; }));
    aBand->SetAfterGenerate(TNotifyEvent([this](TObject*) { ++afterGenerate; }));
  }
};

// Tests share one pattern: build bands and pieces, call StartRun, mark the kinds that are due with
// IncludePrintState, then call NewPage before each Generate. Unless a test overrides it, the page
// runs from 10000 down to 287000, which leaves 277000 for the bands.
class BandsTest : public ::testing::Test {
 protected:
  template <class B>
  B* Band() {
    return f.AddBand<B>();
  }
  // The piece is added to the band first and placed afterwards. Tests that check buckets or resume
  // points depend on the order of these calls, as pieces alike in kind keep the order they were
  // added in.
  template <class C = TTestPiece>
  C* Piece(TppBand* aBand, Integer aTop, Integer aHeight) {
    C* c = f.AddComponent<C>(aBand);
    c->SetmmTop(aTop);
    c->SetmmHeight(aHeight);
    return c;
  }
  void StartRun() { f.StartRun(); }
  void NewPage(Integer aPageNo, Integer aTop = 10000) { f.NewPage(aPageNo, aTop); }
  // Looks at the engine's current page only. After NewPage the count starts again at zero, so a
  // test has to read a page's commands before it goes on to the next page.
  Integer Commands() const { return f.engine->GetPage()->DrawCommandCount(); }
  std::vector<Integer> CommandTops() const {
    std::vector<Integer> tops;
    for (Integer i = 0; i < Commands(); ++i) tops.push_back(f.engine->GetPage()->DrawCommands(i)->GetTop());
    return tops;
  }
  // The top of the engine's print position is where the next band would start, so it shows how far
  // a band moved the page on.
  Integer PrintTop() const { return f.engine->GetPrintPosRect().Top; }

  TGenerationFixture f;
};

// ---- fitting and continuation ----------------------------------------------------------------------

TEST_F(BandsTest, StaticBandWithoutRoomFiresBeforePrintOnlyAndPrintsWholeOnTheNextPage) {
  auto* band = Band<TppTitleBand>();
  band->SetmmHeight(20000);
  Piece(band, 0, 5000);
  TEventCounter events;
  events.Attach(band);
  StartRun();

  // A static band needs its whole height: 100000 + 20000 = 120000 lies below the bottom of 115000,
  // so nothing is placed and the print position stays at 100000. BeforePrint comes ahead of the
  // fit test and BeforeGenerate after it, which is why only the first has fired by now.
  NewPage(1, 100000);
  f.engine->pageBottom = 115000;  // 15000 left
  f.engine->IncludePrintState(bfTitle);
  band->Generate();
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_EQ(band->GetCount(), 0);
  EXPECT_EQ(Commands(), 0);
  EXPECT_EQ(PrintTop(), 100000);
  EXPECT_EQ(events.beforePrint, 1);
  EXPECT_EQ(events.afterPrint, 0);
  EXPECT_EQ(events.beforeGenerate, 0);

  // The same band object is generated again without a reset, as a page loop would do. From 10000
  // it now ends at 30000, and AfterPrint fires only with this finished pass.
  NewPage(2);
  f.engine->pageBottom = 287000;
  band->Generate();
  EXPECT_FALSE(band->GetOutOfSpace());
  EXPECT_EQ(band->GetSpaceUsed(), 20000);
  EXPECT_EQ(PrintTop(), 30000);
  EXPECT_EQ(Commands(), 1);
  EXPECT_EQ(events.afterPrint, 1);
  EXPECT_EQ(events.beforeGenerate, 1);
  EXPECT_EQ(events.afterGenerate, 1);
}

TEST_F(BandsTest, StaticBandOfTheLargestStoredHeightNeverFits) {
  // The fit tests must not wrap around however tall a stored band is.
  auto* band = Band<TppTitleBand>();
  Piece(band, 0, 5000);
  // Adding this height to a start of 10000 goes past the largest 32-bit value. A sum that wrapped
  // around would turn negative and look as if it ended above the page bottom, so the band would
  // seem to fit.
  band->SetmmHeight(2147483647);
  StartRun();
  f.engine->IncludePrintState(bfTitle);
  NewPage(1);
  band->Generate();
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_EQ(band->GetCount(), 0);
  EXPECT_EQ(Commands(), 0);
  EXPECT_EQ(PrintTop(), 10000);
  // A footer never runs out of space: it takes the page, and the page's
  // positions stop at the largest value instead of wrapping around.
  auto* footer = Band<TppFooterBand>();
  footer->SetmmHeight(2147483647);
  footer->SetmmBottomOffset(2147483647);
  // The footer joins after StartRun, so its generation state has to be prepared here before it can
  // generate.
  footer->ResetGenerationState();
  f.engine->IncludePrintState(bfFooter);
  NewPage(2);
  footer->Generate();
  EXPECT_FALSE(footer->GetOutOfSpace());
  EXPECT_EQ(footer->GetSpaceUsed(), 2147483647);
  EXPECT_EQ(f.engine->GetMaxBottom(), 2147483647);
  // Written out as the footer's start plus its height. Evaluated from left to right it goes to
  // -2147196647 and back to 287000, so the expected value itself never leaves the Integer range.
  EXPECT_EQ(PrintTop(), 287000 - 2147483647 + 2147483647);
  // At a fixed print position it is sent on to the next page, not placed there.
  band->SetmmPrintPosition(50000);
  // CheckPrintPosition is called directly, outside Generate, so everything it reads is set by hand
  // first. The position of 50000 is reachable from 10000, and only the huge height keeps the band
  // from being placed there, hence the unchanged start.
  band->SetPageBottom(287000);
  band->SetStartingPosition(10000);
  band->SetOutOfSpace(false);
  band->SetPrintPositionBreak(false);
  band->CheckPrintPosition();
  EXPECT_EQ(band->GetStartingPosition(), 10000);
  EXPECT_TRUE(band->GetOutOfSpace());
}

TEST_F(BandsTest, PartialBandContinuesWithPendingComponentsMovedUpByTheFirstPendingTop) {
  auto* band = Band<TppTitleBand>();
  band->SetPrintHeight(phDynamic);
  band->SetmmHeight(100000);
  auto* a = Piece(band, 0, 30000);
  auto* b = Piece(band, 50000, 30000);
  auto* c = Piece(band, 90000, 10000);
  StartRun();
  f.engine->IncludePrintState(bfTitle);

  // With the bottom at 95000, a prints from 20000 to 50000. The second piece would end at 100000
  // and the third at 120000, so both wait. The adjustment becomes the second piece's top, 50000,
  // and the resume point its index in the bucket, 1.
  NewPage(1, 20000);
  f.engine->pageBottom = 95000;
  band->Generate();
  EXPECT_TRUE(band->GetPartialGeneration());
  EXPECT_FALSE(band->GetOverFlow());
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_EQ(band->GetPartialAdjustment(), 50000);
  EXPECT_EQ(band->GetCurrentBucket(), 0);
  EXPECT_EQ(band->GetCurrentObjectIndex(), 1);
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{20000}));
  EXPECT_EQ(band->GetSpaceUsed(), 30000);
  EXPECT_EQ(PrintTop(), 50000);

  // The pending pieces print at 10000 + 50000 - 50000 = 10000 and 10000 + 90000 - 50000 = 50000.
  // The last one ends at 60000, which is where the print position stops.
  NewPage(2);
  f.engine->pageBottom = 287000;
  band->Generate();
  EXPECT_FALSE(band->GetPartialGeneration());
  EXPECT_FALSE(band->GetOutOfSpace());
  // Finishing the band does not clear the adjustment. Whether it applies is told by
  // GetPartialGeneration alone, so code that reads the adjustment has to check that flag first.
  EXPECT_EQ(band->GetPartialAdjustment(), 100000);
  // b and c keep their distance, moved up by b's top; a is not generated again.
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{10000, 50000}));
  EXPECT_EQ(a->generateCount, 1);
  EXPECT_EQ(b->generateCount, 2);
  // The last piece was asked on page 1 too, although the one before it had already failed to fit:
  // the band goes on through the bucket and only remembers the first pending component as its
  // resume point.
  EXPECT_EQ(c->generateCount, 2);
  EXPECT_EQ(PrintTop(), 60000);
}

TEST_F(BandsTest, DynamicBandTallerThanThePageContinuesUntilEveryComponentPrintedOnce) {
  // The quote layout's detail band: 504297 high on an A4 page.
  auto* band = Band<TppTitleBand>();
  band->SetPrintHeight(phDynamic);
  band->SetmmHeight(504297);
  std::vector<TTestPiece*> pieces;
  // The pieces stand 50000 apart and are 40000 high. The fifth ends at 10000 + 200000 + 40000 =
  // 250000 and fits, while the sixth would end at 300000, so five go on each page.
  for (Integer i = 0; i < 10; ++i) pieces.push_back(Piece(band, i * 50000, 40000));
  StartRun();
  f.engine->IncludePrintState(bfTitle);

  std::vector<std::vector<Integer>> pages;
  // The limit of five pages keeps the test finite should the band never complete. The page count
  // asserted below then fails instead of the test hanging.
  for (Integer page = 1; page <= 5; ++page) {
    NewPage(page);
    band->Generate();
    pages.push_back(CommandTops());
    if (!band->GetOutOfSpace()) break;
  }
  // Page 1 from 10000 down to 287000: tops 0..200000 fit. Page 2 moves the
  // rest up by 250000.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<Integer>{10000, 60000, 110000, 160000, 210000}));
  EXPECT_EQ(pages[1], (std::vector<Integer>{10000, 60000, 110000, 160000, 210000}));
  // A printed component has its DrawComponent flag taken off, which is how the band knows on the
  // next page what is left. With nothing pending, the resume index is back at the start of the
  // bucket.
  for (TTestPiece* p : pieces) EXPECT_EQ(p->GetDrawComponent(), false);
  EXPECT_EQ(band->GetCurrentObjectIndex(), 0);
}

// Overflow and partial generation are two separate ways to continue. Overflow means that a
// stretchable component started printing and has more to come; partial generation means that
// components found no room and wait as a whole. Here only the first happens, so no adjustment is
// involved.
TEST_F(BandsTest, OverflowingStretchableContinuesAndStaticComponentsAreAskedAgain) {
  auto* band = Band<TppTitleBand>();
  band->SetmmHeight(50000);
  auto* label = Piece<TTestStatic>(band, 0, 10000);
  auto* memo = f.AddComponent<TStretchingPiece>(band);
  memo->SetmmTop(10000);
  memo->SetStretch(true);  // makes the band dynamic
  memo->remaining = 400000;
  ASSERT_EQ(band->GetPrintHeight(), phDynamic);
  StartRun();
  // Plain components go into bucket "1" and stretching ones into bucket "2", so the label is
  // placed before the memo. The index counts from zero: a current bucket of 1 below means the one
  // with key "2".
  ASSERT_EQ(band->GetBucketCount(), 2);
  EXPECT_EQ(band->GetBucketKey(0), "1");
  EXPECT_EQ(band->GetBucketKey(1), "2");
  f.engine->IncludePrintState(bfTitle);

  // The memo begins at 10000 + 10000 = 20000 and takes the 267000 left down to the page bottom. It
  // becomes the band's MaxStretchable, the component that the continuation hangs on.
  NewPage(1);
  band->Generate();
  EXPECT_TRUE(band->GetOverFlow());
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_FALSE(band->GetPartialGeneration());
  EXPECT_EQ(band->GetMaxStretchable(), memo);
  EXPECT_EQ(band->GetCurrentBucket(), 1);
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{10000, 20000}));

  // The rest of the memo starts at the band's top, 10000, and not at 20000, so its own offset in
  // the band counts on the first page only. The label answers complete without printing and leaves
  // no gap above it.
  NewPage(2);
  band->Generate();
  EXPECT_EQ(label->generateCount, 2);  // bucket "1" is asked again on the overflow page
  EXPECT_FALSE(band->GetOverFlow());
  EXPECT_FALSE(band->GetOutOfSpace());
  // Only the memo's rest is drawn: 400000 - 267000 = 133000 from the top.
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{10000}));
  EXPECT_EQ(band->GetSpaceUsed(), 133000);
}

// The piece needs 400000 and an empty page offers 277000. Its top is 0, so the adjustment stays 0
// and each page starts from exactly the state the one before it did. Generate must still return
// every time, with the band out of space, so that its caller gets the chance to stop.
TEST_F(BandsTest, GenerateEndsOnEveryPageForComponentsThatFitNowhere) {
  // A component taller than any page in a dynamic band: each Generate ends
  // (the page loop has to notice that nothing was printed).
  auto* band = Band<TppTitleBand>();
  band->SetPrintHeight(phDynamic);
  Piece(band, 0, 400000);
  StartRun();
  f.engine->IncludePrintState(bfTitle);
  for (Integer page = 1; page <= 3; ++page) {
    NewPage(page);
    band->Generate();
    EXPECT_TRUE(band->GetOutOfSpace());
    EXPECT_TRUE(band->GetPartialGeneration());
    EXPECT_EQ(band->GetPartialAdjustment(), 0);
    EXPECT_EQ(band->GetSpaceUsed(), 0);
    EXPECT_EQ(Commands(), 0);
  }
}

TEST_F(BandsTest, RepeatingBandThatUsesNoSpaceEndsTheCall) {
  // A pass that moved nothing would repeat itself unchanged: one is enough,
  // whether the band prints while due or a (stored, huge) count of times.
  auto* whileDue = Band<TWhileDueBand>();
  auto* counted = Band<TppTitleBand>();
  counted->SetPrintCount(2147483647);
  // The casts give both bands one element type, which the braced list needs. StartRun is called
  // for each of them, so neither inherits a page or a count from the other.
  for (TppCustomBand* band : {static_cast<TppCustomBand*>(whileDue), static_cast<TppCustomBand*>(counted)}) {
    band->SetmmHeight(0);
    StartRun();
    NewPage(1);
    f.engine->IncludePrintState(band->GetBandFlags());  // stays due: nothing here takes it off
    band->Generate();
    // With no height and no components, a pass leaves the print position where it was, so the
    // repetition has to end on the lack of movement. Neither the print state nor the count of
    // 2147483647 would end it within a reasonable time.
    EXPECT_EQ(band->GetCount(), 1) << band->ClassName();
    EXPECT_FALSE(band->GetGenerating());
  }
}

TEST_F(BandsTest, WhileDueBandPrintsUntilThePageIsFull) {
  auto* band = Band<TWhileDueBand>();
  band->SetmmHeight(100000);
  StartRun();
  NewPage(1);
  // The kind stays due throughout, so the room on the page alone ends the passes. The band then
  // reports that it is out of space and not that it is complete.
  f.engine->IncludePrintState(bfDetail);
  band->Generate();
  EXPECT_EQ(band->GetCount(), 2);  // 10000..210000; a third would end at 310000
  EXPECT_TRUE(band->GetOutOfSpace());
}

// The two cases differ in the height counted. Started at 50000, the dynamic band uses 287000 -
// 50000 = 237000 and ends at the page bottom; the static band uses its own 20000 and ends at
// 70000.
TEST_F(BandsTest, BandPrintingASectionTakesTheRestOfThePage) {
  // What the band used is measured from where it started (50000), not from
  // its rectangle, which the section moved to the page bottom: a dynamic band
  // counts the whole rest of the page, a static one its height, and neither
  // sends the print position below the page bottom (287000).
  const struct {
    TppPrintHeightType height;
    Integer spaceUsed, printTop;
  } cases[] = {
      {phDynamic, 237000, 287000},
      {phStatic, 20000, 70000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height == phDynamic ? "dynamic" : "static");
    auto* band = Band<TppTitleBand>();
    band->SetPrintHeight(c.height);
    band->SetmmHeight(20000);
    Piece(band, 0, 10000);
    StartRun();
    f.engine->IncludePrintState(bfTitle);
    NewPage(1, 50000);
    // The flag is raised before Generate and the band has to take it down again, or the next page
    // would be treated as ending in a section as well.
    band->SetPrintingSection(true);  // as a section subreport of the band leaves it
    band->Generate();
    EXPECT_FALSE(band->GetPrintingSection());
    EXPECT_FALSE(band->GetPartialGeneration());
    EXPECT_FALSE(band->GetOutOfSpace());
    EXPECT_EQ(band->GetPrintRect().Top, 287000);
    EXPECT_EQ(band->GetSpaceUsed(), c.spaceUsed);
    EXPECT_EQ(f.engine->GetMaxBottom(), 50000 + c.spaceUsed);
    EXPECT_EQ(PrintTop(), c.printTop);
    // Each case builds its own band, so the old one has to go before the next run starts with
    // another title band.
    delete band;
  }
}

TEST_F(BandsTest, LabelsPrintAtTheirPlaceInTheBand) {
  auto* band = Band<TppTitleBand>();
  auto* first = f.AddComponent<TppLabel>(band);
  auto* second = f.AddComponent<TppLabel>(band);
  first->SetCaption("Quote");
  second->SetCaption("Total");
  first->SetmmTop(2000);
  second->SetmmTop(6000);
  StartRun();
  f.engine->IncludePrintState(bfTitle);
  NewPage(1, 30000);
  // The labels land at 30000 plus their own tops. The print position moves by the band's stored
  // default height of 13229 and not by what the labels occupy, as the band is static.
  band->Generate();
  ASSERT_EQ(Commands(), 2);
  auto* text = dynamic_cast<TppDrawText*>(f.engine->GetPage()->DrawCommands(1));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "Total");
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{32000, 36000}));
  EXPECT_EQ(PrintTop(), 30000 + 13229);
}

// ---- fixed print position --------------------------------------------------------------------------

TEST_F(BandsTest, CheckPrintPositionCases) {
  // Each row gives the inputs of CheckPrintPosition and the three values it may change. A start
  // above the position moves down to it, and a start below it costs one page. The break flag
  // remembers that the page was already spent, so that a band is not sent on for ever. In the
  // fifth row 270000 + 20000 = 290000 crosses the bottom of 287000, so the static band moves on,
  // while the dynamic one in the last row may start there.
  struct Case {
    Integer position, start;
    bool dynamic, breakBefore;
    Integer startAfter;
    bool outOfSpace, breakAfter;
  } cases[] = {
      {50000, 60000, false, false, 60000, true, true},    // passed: next page once
      {50000, 60000, false, true, 60000, false, false},   // already moved: prints here
      {50000, 10000, false, true, 50000, false, false},   // reachable: moves down
      {50000, 50000, false, false, 50000, false, false},  // exactly there
      {270000, 10000, false, false, 10000, true, true},   // static band would cross the bottom
      {270000, 10000, true, false, 270000, false, false}, // a dynamic band needs no height
  };
  auto* band = Band<TppTitleBand>();
  band->SetmmHeight(20000);
  // One band serves all the rows, so each input is written again every time. A flag left over from
  // the row before would change the outcome.
  for (const Case& c : cases) {
    band->SetPrintHeight(c.dynamic ? phDynamic : phStatic);
    band->SetmmPrintPosition(c.position);
    band->SetPageBottom(287000);
    band->SetStartingPosition(c.start);
    band->SetOutOfSpace(false);
    band->SetPrintPositionBreak(c.breakBefore);
    band->CheckPrintPosition();
    EXPECT_EQ(band->GetStartingPosition(), c.startAfter) << c.position << "/" << c.start;
    EXPECT_EQ(band->GetOutOfSpace(), c.outOfSpace) << c.position << "/" << c.start;
    EXPECT_EQ(band->GetPrintPositionBreak(), c.breakAfter) << c.position << "/" << c.start;
  }
}

TEST_F(BandsTest, PassedPrintPositionSendsTheBandToTheNextPageOnceThenPrintsThere) {
  auto* band = Band<TppSummaryBand>();
  band->SetmmHeight(20000);
  band->SetmmPrintPosition(50000);
  Piece(band, 0, 5000);
  StartRun();
  f.engine->IncludePrintState(bfSummary);

  // The page stands at 60000, below the wanted 50000, so the band prints nothing and sets the
  // break flag.
  NewPage(1, 60000);
  band->Generate();
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_TRUE(band->GetPrintPositionBreak());
  EXPECT_EQ(Commands(), 0);

  // Starting from 10000 the position can be reached: the band moves down to 50000, prints 20000
  // and ends at 70000. The flag is cleared, so a later pass may again be sent on once.
  NewPage(2);
  band->Generate();
  EXPECT_FALSE(band->GetOutOfSpace());
  EXPECT_FALSE(band->GetPrintPositionBreak());
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{50000}));
  EXPECT_EQ(PrintTop(), 70000);
}

// The position exactly at the bottom counts as unreachable too. Waiting for another page with the
// same bottom would change nothing, so the band raises an error instead of reporting that it is
// out of space.
TEST_F(BandsTest, PrintPositionAtOrBelowThePageBottomEndsGeneration) {
  for (Integer position : {287000, 300000}) {
    auto* band = Band<TppTitleBand>();
    band->SetmmPrintPosition(position);
    StartRun();
    NewPage(1);
    f.engine->IncludePrintState(bfTitle);
    // The error of the first round leaves the engine cancelled. Clearing the flag makes the check
    // after the catch prove that this round's error set it.
    f.engine->SetCancelled(false);
    try {
      band->Generate();
      FAIL() << "no error for " << position;
    } catch (const EPrintError& e) {
      const std::string message = e.Message();
      const std::string cause = "The band's print position is at or below the bottom of the page.";
      // Only the end of the message is compared, so text in front of the cause may differ. The
      // size check comes first because the subtraction below is unsigned and would wrap around for
      // a shorter message.
      ASSERT_GE(message.size(), cause.size());
      EXPECT_EQ(message.substr(message.size() - cause.size()), cause);
    }
    EXPECT_TRUE(f.engine->GetCancelled());
    EXPECT_FALSE(band->GetGenerating()) << "the error ends the band's generation";
    band->Free();
  }
}

// ---- print modes and drawing ---------------------------------------------------------------------------

TEST_F(BandsTest, CountedBandPrintsPrintCountPassesWhenSpaceAllows) {
  // Passes follow each other on the same page, each starting where the last one ended: three
  // passes of 10000 go from 10000 to 40000. A negative count means no pass at all, and the band is
  // then not out of space, since nothing is left to print.
  struct Case {
    Integer printCount, pageBottom, passes;
    bool outOfSpace;
  } cases[] = {
      {3, 287000, 3, false},
      {3, 35000, 2, true},  // 10000..30000 fit, the third would end at 40000
      {-1, 287000, 0, false},
  };
  for (const Case& c : cases) {
    auto* band = Band<TppTitleBand>();
    band->SetmmHeight(10000);
    band->SetPrintCount(c.printCount);
    ASSERT_EQ(band->GetPrintMode(), pmCount);
    Piece(band, 0, 5000);
    StartRun();
    NewPage(1);
    f.engine->pageBottom = c.pageBottom;
    f.engine->IncludePrintState(bfTitle);
    band->Generate();
    EXPECT_EQ(band->GetCount(), c.passes) << c.printCount << "/" << c.pageBottom;
    EXPECT_EQ(band->GetOutOfSpace(), c.outOfSpace) << c.printCount << "/" << c.pageBottom;
    // The piece prints once in every pass, so its drawn state must be made fresh between passes.
    // Otherwise the page would hold one command however often the band ran.
    EXPECT_EQ(Commands(), c.passes);
    EXPECT_EQ(PrintTop(), 10000 + 10000 * c.passes);
    band->Free();
    // The override has to go before the next case, because NewPage runs there before the case sets
    // its own bottom.
    f.engine->pageBottom.reset();
  }
}

// The height of a dynamic band is the lowest bottom of its pieces, 20000 + 10000 = 30000, with the
// gap between them included, and the bottom offset of 2000 is added to that. Both runs must give
// the same 42000, or the pages counted in a measuring pass would not match the ones delivered.
TEST_F(BandsTest, MeasuredPageAdvancesLikeADeliveredPageWithoutDrawCommands) {
  auto* band = Band<TppTitleBand>();
  band->SetPrintHeight(phDynamic);
  band->SetmmBottomOffset(2000);
  Piece(band, 0, 15000);
  Piece(band, 20000, 10000);
  StartRun();
  f.engine->IncludePrintState(bfTitle);
  Integer tops[2], maxBottoms[2], commands[2];
  for (int run = 0; run < 2; ++run) {
    // The first run leaves the band complete with its pieces printed, so it needs a reset before
    // it can print the same page again.
    band->ResetGenerationState();
    band->SetDrawPage(run == 0);
    NewPage(1);
    band->Generate();
    tops[run] = PrintTop();
    maxBottoms[run] = f.engine->GetMaxBottom();
    commands[run] = Commands();
  }
  EXPECT_EQ(tops[0], 10000 + 30000 + 2000);
  EXPECT_EQ(tops[1], tops[0]);
  EXPECT_EQ(maxBottoms[1], maxBottoms[0]);
  EXPECT_EQ(commands[0], 2);
  EXPECT_EQ(commands[1], 0);
}

TEST_F(BandsTest, BandNotDueOrInvisiblePrintsNothing) {
  auto* band = Band<TppTitleBand>();
  Piece(band, 0, 5000);
  StartRun();
  NewPage(1);
  band->Generate();  // its kind is not due
  EXPECT_EQ(band->GetCount(), 0);
  f.engine->IncludePrintState(bfTitle);
  band->SetVisible(false);
  band->Generate();
  EXPECT_EQ(band->GetCount(), 0);
  // An invisible band answers complete although it printed nothing. A caller waiting for the band
  // to finish would otherwise never get past it.
  EXPECT_TRUE(band->GetGenerationComplete());
  EXPECT_EQ(PrintTop(), 10000);
  EXPECT_EQ(Commands(), 0);
}

// ---- kinds ---------------------------------------------------------------------------------------------

TEST_F(BandsTest, FooterSitsAtTheFootOfThePageWhateverTheOtherBandsUsed) {
  // The starting position comes from the page bottom: 287000 - 20000 = 267000. The last print top
  // of 280000 lies below that, and the footer still prints in its place without reporting that it
  // is out of space, because room for it is not a question it asks.
  auto* footer = Band<TppFooterBand>();
  footer->SetmmHeight(20000);
  footer->SetmmPrintPosition(50000);  // ignored
  footer->SetPrintHeight(phDynamic);  // ignored
  EXPECT_EQ(footer->GetPrintHeight(), phStatic);
  Piece(footer, 0, 5000);
  StartRun();
  f.engine->IncludePrintState(bfFooter);
  for (Integer printTop : {10000, 150000, 280000}) {
    NewPage(2, printTop);
    footer->Generate();
    EXPECT_FALSE(footer->GetOutOfSpace());
    EXPECT_EQ(footer->GetStartingPosition(), 267000);
    EXPECT_EQ(footer->GetPrintRect(), (TRect{10000, 267000, 200000, 287000}));
    EXPECT_EQ(CommandTops(), (std::vector<Integer>{267000}));
  }
}

TEST_F(BandsTest, ColumnFooterSitsDirectlyAboveTheFooter) {
  // The footer is never generated here, and its height is still kept free: the column footer
  // starts at 287000 - 20000 - 5000 = 262000. Its own PageBottom stays at 287000, so the footer's
  // room is taken off the start and not off the page.
  auto* footer = Band<TppFooterBand>();
  footer->SetmmHeight(20000);
  auto* columnFooter = Band<TppColumnFooterBand>();
  EXPECT_EQ(columnFooter->GetmmHeight(), 0);
  columnFooter->SetmmHeight(5000);
  StartRun();
  NewPage(1, 40000);
  f.engine->IncludePrintState(bfColumnFooter);
  columnFooter->Generate();
  EXPECT_EQ(columnFooter->GetStartingPosition(), 262000);
  EXPECT_EQ(columnFooter->GetPageBottom(), 287000);
  EXPECT_EQ(PrintTop(), 267000);
}

TEST_F(BandsTest, EmptyColumnFooterOfASubreportTakesNoRoom) {
  auto* columnFooter = Band<TppColumnFooterBand>();
  StartRun();
  f.engine->IncludePrintState(bfColumnFooter);
  for (bool subReport : {false, true}) {
    // A column footer without height still moves the print position to the foot of the column,
    // 287000. In a subreport that would use up the rest of the page for nothing, so there the
    // position stays at 40000.
    f.report->SetPrintingAsSubReport(subReport);
    NewPage(1, 40000);
    columnFooter->Generate();
    EXPECT_EQ(PrintTop(), subReport ? 40000 : 287000) << subReport;
  }
}

TEST_F(BandsTest, HeaderAndFooterSkipFirstOrLastPage) {
  // The first page is known by its number. The last page is known in the second pass by comparing
  // the page number with the page count, and in a single pass by the engine's last-page mark, as
  // no count exists yet. That is why page 4 with a count of 0 gives both answers, depending on the
  // mark.
  struct Case {
    bool header, printOnFirst, printOnLast, twoPass, secondPass, lastPageReached;
    Integer page, pageCount;
    bool prints;
  } cases[] = {
      {true, false, true, false, false, false, 1, 0, false},
      {true, false, true, false, false, false, 2, 0, true},
      {true, false, true, false, false, false, 3, 0, true},
      {false, true, false, true, true, false, 3, 3, false},  // two-pass: the last page
      {false, true, false, true, true, false, 2, 3, true},
      {false, true, false, false, false, true, 4, 0, false},  // one pass: last page reached
      {false, true, false, false, false, false, 4, 0, true},
      {false, true, true, true, true, false, 3, 3, true},
  };
  for (const Case& c : cases) {
    TppPageBand* band = c.header ? static_cast<TppPageBand*>(Band<TppHeaderBand>())
                                 : static_cast<TppPageBand*>(Band<TppFooterBand>());
    band->SetPrintOnFirstPage(c.printOnFirst);
    band->SetPrintOnLastPage(c.printOnLast);
    f.report->SetPassSetting(c.twoPass ? psTwoPass : psOnePass);
    Piece(band, 0, 1000);
    StartRun();
    NewPage(c.page);
    // The engine is shared by all the cases, so both pass flags are cleared before one is set.
    // Otherwise a case could run as first and second pass at once.
    f.engine->ExcludeEngineState(esFirstPass | esSecondPass);
    f.engine->IncludeEngineState(c.secondPass ? esSecondPass : esFirstPass);
    f.engine->SetAbsolutePageCount(c.pageCount);
    f.engine->SetLastPageReached(c.lastPageReached);
    f.engine->IncludePrintState(bfHeader | bfFooter);
    band->Generate();
    EXPECT_EQ(Commands() == 1, c.prints) << "header " << c.header << " page " << c.page;
    band->Free();
  }
}

// Without a report the setters leave the value alone: PrintOnFirstPage stays true and NewPage
// stays false. Code that sets these on a new band has to give it a report first.
TEST_F(BandsTest, PageBandSettingsNeedAReport) {
  auto* loose = f.AddBand<TppHeaderBand>(false);
  loose->SetPrintOnFirstPage(false);
  EXPECT_TRUE(loose->GetPrintOnFirstPage());
  auto* title = f.AddBand<TppTitleBand>(false);
  title->SetNewPage(true);
  EXPECT_FALSE(title->GetNewPage());
}

TEST_F(BandsTest, NewPageTitlePrintsAloneOnTheFirstPage) {
  auto* title = Band<TppTitleBand>();
  title->SetNewPage(true);
  Piece(title, 0, 5000);
  auto* header = Band<TppHeaderBand>();
  Piece(header, 0, 5000);
  StartRun();
  f.engine->IncludePrintState(bfTitle | bfHeader);

  // The title prints and then reports that it is out of space, although plenty is left. That is
  // how it ends the page. The engine state keeps esTitleGenerating until the second call.
  NewPage(1);
  title->Generate();
  EXPECT_TRUE(title->GetOutOfSpace());  // ends page 1 after the title
  EXPECT_EQ(Commands(), 1);
  EXPECT_TRUE(f.engine->GetEngineState() & esTitleGenerating);

  // The title's second Generate comes after the header's, prints nothing and leaves the print
  // position at the header's end, 10000 + 13229. Its only work is to report that it is complete
  // and to clear the engine state.
  NewPage(2);
  header->Generate();
  title->Generate();
  EXPECT_TRUE(title->GetGenerationComplete());
  EXPECT_FALSE(f.engine->GetEngineState() & esTitleGenerating);
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{10000}));  // the header only
  EXPECT_EQ(PrintTop(), 10000 + 13229);
}

TEST_F(BandsTest, NewPageSummaryStartsOnANewPage) {
  auto* summary = Band<TppSummaryBand>();
  summary->SetNewPage(true);
  Piece(summary, 0, 5000);
  StartRun();
  f.engine->IncludePrintState(bfSummary);

  // The summary has room at 50000 and still refuses the page, because it has to begin on a new
  // one. PageEnded then clears esSummaryGenerating, and the band remembers that its page break is
  // done, so that it prints on page 4 instead of asking for yet another page.
  NewPage(3, 50000);
  summary->Generate();
  EXPECT_TRUE(summary->GetOutOfSpace());
  EXPECT_EQ(Commands(), 0);
  EXPECT_TRUE(f.engine->GetEngineState() & esSummaryGenerating);
  summary->PageEnded();
  EXPECT_FALSE(f.engine->GetEngineState() & esSummaryGenerating);

  NewPage(4);
  summary->Generate();
  EXPECT_FALSE(summary->GetOutOfSpace());
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{10000}));
}

TEST_F(BandsTest, SummaryInTopToBottomColumnsWaitsForTheFirstColumn) {
  auto* summary = Band<TppSummaryBand>();
  // The detail band is needed although it prints nothing: the direction of the columns is a
  // setting of the detail band and not of the report.
  Band<TppDetailBand>();
  f.report->SetColumns(2);
  StartRun();
  f.engine->IncludePrintState(bfSummary);
  NewPage(1, 100000);
  // With two columns on a page from 10000 to 200000, the second begins at 10000 + 95000 = 105000.
  // Height is not the obstacle here: from 100000 there is room for 13229, and the summary still
  // waits until it is back in the first column.
  f.engine->SetPrintPosition(105000, 100000, 200000, 100000);  // column 2
  summary->Generate();
  EXPECT_TRUE(summary->GetOutOfSpace());
  NewPage(2);  // column 1
  summary->Generate();
  EXPECT_FALSE(summary->GetOutOfSpace());
  EXPECT_EQ(PrintTop(), 10000 + 13229);
}

TEST_F(BandsTest, KindTable) {
  struct Case {
    TppBand* band;
    const char* userName;
    Integer captionIndex;
    const char* rank;
    Word flags;
    bool columnBand, advances;
    Integer height;
    TppBandPrintMode mode;
    Integer recordSize;
  };
  auto* header = Band<TppHeaderBand>();
  auto* footer = Band<TppFooterBand>();
  auto* title = Band<TppTitleBand>();
  auto* summary = Band<TppSummaryBand>();
  auto* columnHeader = Band<TppColumnHeaderBand>();
  auto* columnFooter = Band<TppColumnFooterBand>();
  auto* detail = Band<TppDetailBand>();
  auto* style = Band<TppPageStyle>();
  const Case cases[] = {
      {header, "Header", 193, "       2", bfHeader, false, true, 13229, pmOnce, 20},
      {footer, "Footer", 190, "       8", bfFooter, false, false, 13229, pmOnce, 20},
      {title, "Title", 195, "       1", bfTitle, false, true, 13229, pmOnce, 20},
      {summary, "Summary", 194, "       9", bfSummary, false, false, 13229, pmOnce, 20},
      {columnHeader, "ColumnHeader", 188, "       3", bfColumnHeader, true, true, 0, pmOnce, 20},
      {columnFooter, "ColumnFooter", 187, "       7", bfColumnFooter, true, false, 0, pmOnce, 20},
      {detail, "Detail", 189, "       5", bfDetail, true, false, 13229, pmWhileDue, 24},
      {style, "PageStyle", 691, "      10", bfHeader, false, true, 13229, pmOnce, 20},
  };
  for (const Case& c : cases) {
    auto* band = dynamic_cast<TppCustomBand*>(c.band);
    // The user name of these bands is fixed by their kind, so a new name has no effect.
    band->SetUserName("Renamed");
    EXPECT_EQ(band->GetUserName(), c.userName);
    EXPECT_EQ(band->GetCaptionIndex(), c.captionIndex) << c.userName;
    EXPECT_EQ(band->GetRank(), c.rank) << c.userName;
    EXPECT_EQ(band->GetBandFlags(), c.flags) << c.userName;
    EXPECT_EQ(band->IsColumnBand(), c.columnBand) << c.userName;
    EXPECT_EQ(band->AdvancesRecord(), c.advances) << c.userName;
    EXPECT_EQ(band->GetmmHeight(), c.height) << c.userName;
    EXPECT_EQ(band->GetPrintMode(), c.mode) << c.userName;
    // The page record of the detail band is one integer longer than the others, 24 bytes instead
    // of 20, because it also holds the count of bands printed for the current record.
    EXPECT_EQ(band->GetCacheRecordSize(), c.recordSize) << c.userName;
  }
  // While the report prints, the page style ranks before the title with 0, so that it is drawn
  // first and lies under the other bands. In the layout it ranks last with 10. The flag is taken
  // off again before the list order is checked.
  f.report->SetPrinting(true);
  EXPECT_EQ(style->GetRank(), "       0");
  f.report->SetPrinting(false);
  // The report's band list is in rank order, the page style last.
  EXPECT_EQ(f.report->GetBand(0), title);
  EXPECT_EQ(f.report->GetBand(f.report->GetBandCount() - 1), style);
}

TEST_F(BandsTest, FreedBandLeavesTheReport) {
  auto* band = Band<TppSummaryBand>();
  ASSERT_EQ(f.report->IndexOfBand(band), 0);
  band->Free();
  EXPECT_EQ(f.report->GetBandCount(), 0);
}

// ---- detail band -------------------------------------------------------------------------------------------

TEST_F(BandsTest, BandsPerRecordBelowOneIsStoredAsOne) {
  auto* detail = Band<TppDetailBand>();
  // The value is corrected when it is stored, so code that reads it may rely on at least one band
  // for each record.
  for (auto [value, stored] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {3, 3}}) {
    detail->SetBandsPerRecord(value);
    EXPECT_EQ(detail->GetBandsPerRecord(), stored) << value;
  }
}

// The rule works in both orders: choosing left to right turns a dynamic band static, and a later
// attempt to make it dynamic is ignored. The chosen traversal itself stays stored while there is
// one column, so it takes effect as soon as the report gets two.
TEST_F(BandsTest, LeftToRightDetailCannotBeDynamicAndCountsAsTopToBottomInOneColumn) {
  auto* detail = Band<TppDetailBand>();
  detail->SetPrintHeight(phDynamic);
  detail->SetColumnTraversal(ctLeftToRight);
  EXPECT_EQ(detail->GetPrintHeight(), phStatic);
  detail->SetPrintHeight(phDynamic);
  EXPECT_EQ(detail->GetPrintHeight(), phStatic);
  EXPECT_EQ(detail->GetEffectiveColumnTraversal(), ctTopToBottom);
  f.report->SetColumns(2);
  EXPECT_EQ(detail->GetEffectiveColumnTraversal(), ctLeftToRight);
}

// Left to right in two columns: that band engine is not built, so the band has none.
// A detail band that is given no band engine.
class TEngineLessDetailBand : public TppDetailBand {
 public:
  using TppDetailBand::TppDetailBand;

 protected:
  // No engine is an answer the detail band has to cope with: its getters then return fixed
  // defaults and Generate does nothing.
  std::unique_ptr<IppBandEngine> CreateBandEngine(TppColumnTraversalType) override { return nullptr; }
};

TEST_F(BandsTest, DetailBandWithoutBandEngineAnswersDefaultsAndGeneratesNothing) {
  auto* detail = Band<TEngineLessDetailBand>();
  Piece(detail, 0, 5000);
  StartRun();
  ASSERT_EQ(detail->GetBandEngine(), nullptr);
  NewPage(1);
  f.engine->IncludePrintState(bfDetail);
  // The space used belongs to the engine's state, so without an engine there is nowhere to keep it
  // and it reads back as 0. The print rectangle is held by the band as well and survives.
  detail->SetSpaceUsed(500);  // dropped
  detail->SetPrintRect(TRect{1, 2, 3, 4});
  detail->Generate();
  EXPECT_EQ(Commands(), 0);
  EXPECT_EQ(PrintTop(), 10000);
  EXPECT_FALSE(detail->GetAllObjectsPrinted());
  EXPECT_EQ(detail->GetCount(), 0);
  EXPECT_EQ(detail->GetCurrentPosition(), 0);
  EXPECT_EQ(detail->GetCumulativeCurrentPosition(), 0);
  EXPECT_FALSE(detail->GetGenerating());
  // The band answers complete although its objects were not printed, so a caller does not wait for
  // it. The bucket and object index answer -1, since 0 would name the first one.
  EXPECT_TRUE(detail->GetGenerationComplete());
  EXPECT_EQ(detail->GetMaxStretchable(), nullptr);
  EXPECT_EQ(detail->GetCurrentBucket(), -1);
  EXPECT_EQ(detail->GetCurrentObjectIndex(), -1);
  EXPECT_FALSE(detail->GetOutOfSpace());
  EXPECT_FALSE(detail->GetOverFlow());
  EXPECT_EQ(detail->GetPageBottom(), 0);
  EXPECT_FALSE(detail->GetPartialGeneration());
  EXPECT_EQ(detail->GetPartialAdjustment(), 0);
  EXPECT_FALSE(detail->GetPrintingSection());
  EXPECT_FALSE(detail->GetPrintPositionBreak());
  EXPECT_EQ(detail->GetPrintRect(), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(detail->GetSpaceUsed(), 0);
  EXPECT_EQ(detail->GetStartingPosition(), 0);
  EXPECT_EQ(detail->GetBandsPerRecordCount(), 0);
}

TEST_F(BandsTest, DetailBandPipelineRepointsTheDataComponentsThatFollowIt) {
  auto* detail = Band<TppDetailBand>();
  auto* named = f.AddComponent<TppDBMemo>(detail);
  auto* missing = f.AddComponent<TppDBMemo>(detail);
  auto* unbound = f.AddComponent<TppDBMemo>(detail);
  named->SetDataField("Name");
  missing->SetDataField("Missing");
  for (TppDBMemo* m : {named, missing, unbound}) {
    ASSERT_TRUE(m->GetParentDataPipeline());
    ASSERT_EQ(m->GetDataPipeline(), nullptr);
  }

  auto* lines = new TMemoryPipeline(f.owner);
  lines->SetName("plLines");
  lines->AddColumn("Name");
  // The band hands its pipeline to the data components that follow their parent, but a component
  // bound to a field takes it only when the pipeline has that field. One without a field has
  // nothing to check and takes it as it comes.
  detail->SetDataPipeline(lines);
  EXPECT_EQ(detail->GetDataPipeline(), lines);
  EXPECT_EQ(detail->GetDataPipelineName(), "plLines");
  EXPECT_EQ(named->GetDataPipeline(), lines);
  EXPECT_EQ(missing->GetDataPipeline(), nullptr);  // lines has no such field
  EXPECT_EQ(unbound->GetDataPipeline(), lines);

  auto* other = new TMemoryPipeline(f.owner);
  other->SetName("plOther");
  // The new pipeline has no columns at all, and the component bound to "Name" still goes along:
  // having followed the old pipeline is enough, and the field is not checked again.
  detail->SetDataPipeline(other);
  EXPECT_EQ(named->GetDataPipeline(), other);  // followed the band's old pipeline
  EXPECT_EQ(unbound->GetDataPipeline(), other);

  other->Free();  // the band forgets a pipeline that goes away
  EXPECT_EQ(detail->GetOwnDataPipeline(), nullptr);

  auto* master = new TMemoryPipeline(f.owner);
  // GetOwnDataPipeline gives what was set on the band itself, and GetDataPipeline falls back to
  // the report's. Setting the report's own pipeline stores nothing, so the band keeps following
  // the report if that one is changed later.
  f.report->SetDataPipeline(master);
  detail->SetDataPipeline(master);  // the report's own: ignored
  EXPECT_EQ(detail->GetOwnDataPipeline(), nullptr);
  EXPECT_EQ(detail->GetDataPipeline(), master);
}

TEST_F(BandsTest, DetailBandStreamNamesItsPipelineAndDropsLegacyValues) {
  auto* lines = new TMemoryPipeline(f.owner);
  lines->SetName("plLines");
  auto* detail = Band<TppDetailBand>();
  detail->SetDataPipeline(lines);
  detail->SetBandsPerRecord(2);
  detail->SetColumnTraversal(ctLeftToRight);
  const std::string text = BinaryToText(BinaryOf(detail));
  EXPECT_NE(text.find("DataPipeline = plLines"), std::string::npos) << text;
  EXPECT_NE(text.find("BandsPerRecord = 2"), std::string::npos) << text;
  EXPECT_NE(text.find("ColumnTraversal = ctLeftToRight"), std::string::npos) << text;
  // The detail band does not write a print count, so the stored layout has to be read without
  // expecting one.
  EXPECT_EQ(text.find("PrintCount"), std::string::npos) << text;

  auto* read = f.AddBand<TppDetailBand>(false);
  // The three older property names must be read past without an error and without any effect, or
  // layouts that still hold them could not be loaded. The properties after them are still read, as
  // BandsPerRecord shows.
  ReadBinary(TextToBinary("object ppDetailBand2: TppDetailBand\n"
                          "  DataSource = dsOld\n  NoRecordsAction = naNone\n  SkipWhenNoRecords = True\n"
                          "  DataPipeline = plLines\n  BandsPerRecord = 3\nend\n"),
             read);
  EXPECT_EQ(read->GetBandsPerRecord(), 3);
  EXPECT_EQ(read->GetDataPipelineName(), "plLines");
  // The stream holds only the pipeline's name, so right after reading the band knows the name and
  // has no pipeline. ResolveDataPipelines makes the link once the pipelines themselves exist, by
  // finding the one with that name.
  EXPECT_EQ(read->GetOwnDataPipeline(), nullptr);
  read->ResolveDataPipelines({lines});
  EXPECT_EQ(read->GetOwnDataPipeline(), lines);
}

TEST_F(BandsTest, PageStyleStreamKeepsItsPages) {
  auto* style = Band<TppPageStyle>();
  style->SetValidPages("2-3");
  const std::string text = BinaryToText(BinaryOf(style));
  EXPECT_NE(text.find("ValidPages = '2-3'"), std::string::npos) << text;
  auto* read = f.AddBand<TppPageStyle>();
  ReadBinary(BinaryOf(style), read);
  // The page setting is restored together with the list. Without it the pages would be there but
  // not used to choose where the style prints.
  EXPECT_EQ(read->GetPageSetting(), psPageList);
  EXPECT_TRUE(read->IsValidPage(3));
  EXPECT_FALSE(read->IsValidPage(4));
}

// A stand-in band engine: records the calls and keeps the state.
class TFakeBandEngine : public IppBandEngine {
 public:
  // Handed out by reference, so the band's getters and setters work directly on this state and a
  // test can see or change it from the engine's side.
  TppBandGenerationState& State() override { return state; }
  Integer GetBandsPerRecordCount() const override { return bandsPerRecordCount; }
  void SetBandsPerRecordCount(Integer aValue) override { bandsPerRecordCount = aValue; }
  void SetCallbacks(const Callbacks& aCallbacks) override { callbacks = aCallbacks; }
  void Initialize() override { ++initialized; }
  // Fires BeforePrint alone of the callbacks, which is enough to show that the band connected its
  // events to the engine. The callback is tested first because it is empty until SetCallbacks has
  // been called.
  void Generate() override {
    ++generated;
    if (callbacks.BeforePrint) callbacks.BeforePrint();
  }
  void PageEnded() override { ++pageEnded; }

  TppBandGenerationState state;
  Integer bandsPerRecordCount = 0;
  Callbacks callbacks;
  int initialized = 0, generated = 0, pageEnded = 0;
};

class TEngineDetailBand : public TppDetailBand {
 public:
  using TppDetailBand::TppDetailBand;
  std::vector<TppColumnTraversalType> requested;
  // Points to the engine without owning it. The band holds the engine, and a reset may replace it,
  // so this has to be read again after each ResetGenerationState.
  TFakeBandEngine* last = nullptr;

 protected:
  std::unique_ptr<IppBandEngine> CreateBandEngine(TppColumnTraversalType aTraversal) override {
    requested.push_back(aTraversal);
    auto engine = std::make_unique<TFakeBandEngine>();
    last = engine.get();
    return engine;
  }
};

TEST_F(BandsTest, DetailBandForwardsToItsBandEngine) {
  auto* detail = Band<TEngineDetailBand>();
  detail->SetColumnTraversal(ctLeftToRight);
  TEventCounter events;
  events.Attach(detail);
  // The reset asks for an engine, connects it and initializes it once. Left to right is stored,
  // but the engine requested is the top-to-bottom one, because the effective traversal counts
  // while the report has one column.
  detail->ResetGenerationState();
  ASSERT_NE(detail->last, nullptr);
  EXPECT_EQ(detail->requested, (std::vector<TppColumnTraversalType>{ctTopToBottom}));  // one column
  EXPECT_EQ(detail->last->initialized, 1);

  detail->SetSpaceUsed(1234);
  detail->SetCurrentBucket(2);
  detail->SetPrintRect(TRect{1, 2, 3, 4});
  EXPECT_EQ(detail->last->state.SpaceUsed, 1234);
  EXPECT_EQ(detail->GetCurrentBucket(), 2);
  EXPECT_EQ(detail->GetPrintRect(), (TRect{1, 2, 3, 4}));

  detail->Generate();
  detail->PageEnded();
  EXPECT_EQ(detail->last->generated, 1);
  EXPECT_EQ(detail->last->pageEnded, 1);
  EXPECT_EQ(events.beforePrint, 1);

  f.report->SetColumns(3);
  // The number of columns can change the effective traversal, so the reset asks for an engine
  // again instead of keeping the one made for a single column.
  detail->ResetGenerationState();
  EXPECT_EQ(detail->requested.back(), ctLeftToRight);
}

TEST_F(BandsTest, DetailPageRecordComesFromTheBandEngine) {
  auto* detail = Band<TEngineDetailBand>();
  TMemoryStream stream;
  detail->SetCacheStream(&stream);
  detail->SetCacheCount(1);
  detail->SetCachePosition(0);
  // The record is made from the engine's state, so with no engine nothing is written, not even an
  // empty record.
  detail->SaveToCache(0);  // no band engine yet: nothing written
  EXPECT_EQ(stream.GetSize(), 0);

  detail->ResetGenerationState();
  // A reference into the engine's state. It stays valid through the rest of the test because no
  // reset replaces the engine after this.
  TppBandGenerationState& s = detail->last->state;
  s.CurrentBucket = 1;
  s.CurrentObjectIndex = 3;
  s.OverFlow = true;
  s.PartialAdjustment = 4567;
  s.PrintingSection = true;
  detail->last->bandsPerRecordCount = 2;
  detail->SaveToCache(0);
  ASSERT_EQ(stream.GetSize(), 24);
  TppCacheRecord record(24);
  detail->ReadCacheRecord(0, record);
  // Integers lie on multiples of four: the bucket at 0 and the object index at 4, overflow and
  // partial generation as single bytes at 8 and 9, the adjustment at 12, more flags from 16 on,
  // and the count of bands for the record at 20. Moving a field would make records already written
  // unreadable.
  EXPECT_EQ(record.GetInteger(0), 1);
  EXPECT_EQ(record.GetInteger(4), 3);
  EXPECT_TRUE(record.GetBoolean(8));
  EXPECT_FALSE(record.GetBoolean(9));
  EXPECT_EQ(record.GetInteger(12), 4567);
  EXPECT_FALSE(record.GetBoolean(16));
  EXPECT_TRUE(record.GetBoolean(17));
  EXPECT_EQ(record.GetInteger(20), 2);

  // Assigning through the reference empties the engine's own state, so the values found after the
  // restore can only have come from the stream.
  s = TppBandGenerationState{};
  detail->last->bandsPerRecordCount = 0;
  detail->RestoreFromCache(0);
  EXPECT_EQ(s.CurrentObjectIndex, 3);
  EXPECT_EQ(s.PartialAdjustment, 4567);
  EXPECT_EQ(detail->GetBandsPerRecordCount(), 2);
  // The stream is a local object and is gone before the fixture releases the band, so the band has
  // to let go of it first.
  detail->SetCacheStream(nullptr);
}

// ---- page-state record --------------------------------------------------------------------------------------

TEST_F(BandsTest, PageRecordLayoutAndNewPageFlag) {
  auto* summary = Band<TppSummaryBand>();
  TMemoryStream stream;
  summary->SetCacheStream(&stream);
  summary->SetCacheCount(1);
  summary->SetCachePosition(0);
  summary->SetCurrentBucket(2);
  summary->SetCurrentObjectIndex(5);
  summary->SetPartialGeneration(true);
  // All four bytes of -1 are 0xFF, so the expected array shows the full width of this field and
  // that the sign is kept.
  summary->SetPartialAdjustment(-1);
  summary->SetPrintPositionBreak(true);
  summary->SetNewPageDone(true);
  summary->SaveToCache(1);
  // Record 1 is the second one and starts at byte 20. Writing it alone brings the stream to 40
  // bytes, since a record's place follows from its index and not from what was written before it.
  ASSERT_EQ(stream.GetSize(), 40);
  TppCacheRecord record(20);
  summary->ReadCacheRecord(1, record);
  // The bucket 2 and the object index 5 have their low byte first. The 1 at byte 9 is partial
  // generation, the one at 16 the print position break and the one at 18 the finished page break,
  // a flag that the other tests of the record leave out.
  const Byte expected[20] = {2, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 1, 0};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(record.GetByte(i), expected[i]) << "byte " << i;
  summary->SetCacheStream(nullptr);
}

TEST_F(BandsTest, RestoredPageRecordRegeneratesTheSamePage) {
  auto* band = Band<TppTitleBand>();
  band->SetPrintHeight(phDynamic);
  band->SetmmHeight(600000);
  // Twelve pieces fill three pages with five, five and two, so two continuation pages start from
  // different states, with adjustments of 250000 and 500000.
  for (Integer i = 0; i < 12; ++i) Piece(band, i * 50000, 40000);
  TMemoryStream stream;
  band->SetCacheStream(&stream);
  band->SetCacheCount(1);
  band->SetCachePosition(0);
  StartRun();
  f.engine->IncludePrintState(bfTitle);

  // The components keep DrawComponent in their own page records; the test
  // pieces have none, so their flags are kept here.
  std::vector<std::vector<bool>> drawFlags;
  auto saveDrawFlags = [&] {
    drawFlags.emplace_back();
    for (Integer i = 0; i < band->GetObjectCount(); ++i) drawFlags.back().push_back(band->GetObject(i)->GetDrawComponent());
  };
  std::vector<std::vector<Integer>> first;
  for (Integer page = 0; page < 3; ++page) {
    // The record is saved before Generate because it describes how the page begins. Saved
    // afterwards it would hold the start of the following page, and a restored page would print
    // the wrong pieces.
    band->SaveToCache(page);  // the state the page starts from
    saveDrawFlags();
    NewPage(page + 1);
    band->Generate();
    first.push_back(CommandTops());
  }
  // If the two pages looked alike, restoring the wrong record would go unnoticed below. Five
  // commands against two keep them apart.
  ASSERT_NE(first[1], first[2]);
  // The pages are taken backwards, which cannot work by simply going on from the current state.
  // For page 2 the flags of pieces already printed have to be put back as well, or they would be
  // taken as done.
  for (Integer page : {2, 1}) {
    band->RestoreFromCache(page);
    for (Integer i = 0; i < band->GetObjectCount(); ++i) band->GetObject(i)->SetDrawComponent(drawFlags[page][i]);
    NewPage(page + 1);
    band->Generate();
    EXPECT_EQ(CommandTops(), first[page]) << "page " << page + 1;
  }
  band->SetCacheStream(nullptr);
}

// ---- page style --------------------------------------------------------------------------------------------

TEST_F(BandsTest, PageStylePrintsOnItsValidPagesUnderTheOtherBands) {
  auto* style = Band<TppPageStyle>();
  // The list comes out trimmed, in ascending order and with the range 5-7 written out, and 7
  // appears once although it was given twice.
  style->SetValidPages(" 7, 1,3,5-7");
  EXPECT_EQ(style->GetPageList()->GetText(), "1\r\n3\r\n5\r\n6\r\n7\r\n");
  style->SetValidPages("2-3");
  EXPECT_EQ(style->GetPageSetting(), psPageList);
  EXPECT_EQ(style->GetPageList()->GetCount(), 2);
  Piece(style, 0, 5000);
  StartRun();
  // The page style has no flag of its own and is due together with the headers.
  f.engine->IncludePrintState(bfHeader);
  std::vector<Integer> printedOn;
  for (Integer page = 1; page <= 4; ++page) {
    // The page stands at 40000 when the style is generated. It draws from the top margin at 10000
    // and leaves the print position alone, as it lies behind the other bands and takes no room
    // from them.
    NewPage(page, 40000);
    style->Generate();
    EXPECT_EQ(PrintTop(), 40000);  // the other bands start where they would
    if (Commands() == 1) {
      printedOn.push_back(page);
      EXPECT_EQ(CommandTops()[0], 10000);  // from the top margin
    }
  }
  EXPECT_EQ(printedOn, (std::vector<Integer>{2, 3}));
}

TEST_F(BandsTest, PageStyleChoosesItsPagesWithoutTouchingTheStoredVisible) {
  auto* style = Band<TppPageStyle>();
  Piece(style, 0, 5000);
  // Settings change between runs (a change resets the engine).
  auto run = [&] {
    StartRun();
    f.engine->IncludePrintState(bfHeader);
  };
  auto change = [&](auto aChange) {
    f.engine->SetGenerating(false);
    aChange();
    run();
  };
  auto printsOn = [&](Integer aPage) {
    NewPage(aPage, 40000);
    style->Generate();
    return Commands() == 1;
  };
  style->SetValidPages("2");
  run();
  EXPECT_FALSE(printsOn(1));
  EXPECT_TRUE(printsOn(2));
  EXPECT_FALSE(printsOn(3));
  EXPECT_TRUE(style->GetVisible());  // the layout keeps its setting
  change([&] { style->SetPageSetting(psAll); });
  EXPECT_TRUE(printsOn(3));
  // With psAll it is the stored Visible that decides, so hiding the style keeps it off every page.
  // With a page list the list decides alone, as the last change below shows.
  change([&] { style->SetVisible(false); });
  EXPECT_FALSE(printsOn(2));
  // A hidden page style with a page list still prints on its pages.
  change([&] { style->SetPageSetting(psPageList); });
  EXPECT_TRUE(printsOn(2));
  EXPECT_FALSE(style->GetVisible());
}

TEST_F(BandsTest, PageStyleSettings) {
  auto* style = Band<TppPageStyle>();
  EXPECT_EQ(style->GetDataPipeline(), nullptr);
  // The last page can only be recognized when the page count is known beforehand, so choosing this
  // setting also switches the report to two passes.
  style->SetPageSetting(psLastPage);
  EXPECT_EQ(f.report->GetPassSetting(), psTwoPass);
  // A list too long to hold: an error, and nothing changes.
  style->SetValidPages("2-3");
  // Setting the valid pages has just switched to the page list. Going back to the last page here
  // lets the checks below see that the failing call leaves the setting alone too.
  style->SetPageSetting(psLastPage);
  EXPECT_THROW(style->SetValidPages("1-2000000"), EConvertError);
  EXPECT_EQ(style->GetValidPages(), "2-3");
  EXPECT_EQ(style->GetPageSetting(), psLastPage);
  EXPECT_EQ(style->GetPageList()->GetCount(), 2);
  // Ignored while printing.
  f.report->SetPrinting(true);
  style->SetPageSetting(psFirstPage);
  style->SetSinglePage(4);
  EXPECT_EQ(style->GetPageSetting(), psLastPage);
  EXPECT_EQ(style->GetSinglePage(), 0);
  f.report->SetPrinting(false);

  struct Case {
    TppPageSettingType setting;
    Integer page;
    bool valid;
  } cases[] = {
      {psAll, 7, true},        {psFirstPage, 1, true},  {psFirstPage, 2, false}, {psSinglePage, 4, true},
      {psSinglePage, 3, false}, {psLastPage, 5, true},  {psLastPage, 4, false},  {psPageRange, 2, false},
      {psPageRange, 3, true},  {psPageRange, 6, true},   {psPageRange, 7, false},
  };
  style->SetSinglePage(4);
  style->SetStartPage(3);
  // The range includes both ends, so 3 and 6 are valid and 2 and 7 are not. Page 6 counts although
  // the page count is set to 5, since a range is not compared with the count.
  style->SetEndPage(6);
  for (const Case& c : cases) {
    style->SetPageSetting(c.setting);
    f.engine->SetPageCountKnown(true);  // after the setter's report reset
    f.engine->SetAbsolutePageCount(5);
    EXPECT_EQ(style->IsValidPage(c.page), c.valid) << c.setting << "/" << c.page;
  }
  // Without a known count no page can be told to be the last, so even page 5 is refused.
  f.engine->SetPageCountKnown(false);
  style->SetPageSetting(psLastPage);
  EXPECT_FALSE(style->IsValidPage(5));
}

// ---- buckets and registrations ---------------------------------------------------------------------------

TEST_F(BandsTest, ComponentThatLeavesTheBandLeavesItsBucket) {
  // Freed between the run's start and the band's generation (or by a
  // handler meanwhile): the band generates the others and never the freed one.
  auto* band = Band<TppTitleBand>();
  auto* first = Piece(band, 0, 2000);
  auto* gone = Piece(band, 2000, 2000);
  auto* last = Piece(band, 4000, 2000);
  StartRun();
  f.engine->IncludePrintState(bfTitle);
  // The resume point is the third component, the one at index 2 of bucket "1".
  band->SetCurrentBucket(0);
  // The freed component sits at index 1, before the resume point, so removing it has to lower the
  // index to 1. Left at 2 it would point past the two that remain, and the last piece would be
  // skipped.
  band->SetCurrentObjectIndex(2);
  gone->Free();
  ASSERT_EQ(band->GetBucketObjectCount(0), 2);
  EXPECT_EQ(band->GetBucketObject(0, 0), first);
  EXPECT_EQ(band->GetBucketObject(0, 1), last);
  EXPECT_EQ(band->GetCurrentObjectIndex(), 1);  // still the same component
  // Going back to the first component makes Generate print the whole band. The last piece keeps
  // its place at 10000 + 4000, so the gap left by the freed one is not closed.
  band->SetCurrentObjectIndex(0);
  NewPage(1);
  band->Generate();
  EXPECT_EQ(CommandTops(), (std::vector<Integer>{10000, 14000}));
}

TEST_F(BandsTest, ComponentsSortIntoBuckets) {
  auto* band = Band<TppTitleBand>();
  // The components are added out of bucket order on purpose: anchored to the bottom, stretching,
  // following, stretching with the parent, plain. The result can therefore not come from the order
  // in which they were added.
  auto* bottom = Piece(band, 0, 1000);
  bottom->SetAnchors(TppAnchors{atLeft, atBottom});
  auto* memo = f.AddComponent<TStretchingPiece>(band);
  memo->SetStretch(true);
  auto* follower = f.AddComponent<TStretchingPiece>(band);
  // A component that shifts relative to another goes into no bucket. Five components are added and
  // the four buckets hold one each.
  follower->SetShiftRelativeTo(memo);
  auto* withParent = Piece(band, 0, 1000);
  withParent->SetStretchWithParent(true);
  auto* plain = Piece(band, 0, 1000);
  band->ResetGenerationState();
  ASSERT_EQ(band->GetBucketCount(), 4);
  const std::pair<const char*, TppComponent*> expected[] = {
      {"1", plain}, {"2", memo}, {"3", withParent}, {"4", bottom}};
  for (Integer b = 0; b < 4; ++b) {
    EXPECT_EQ(band->GetBucketKey(b), expected[b].first);
    ASSERT_EQ(band->GetBucketObjectCount(b), 1);
    EXPECT_EQ(band->GetBucketObject(b, 0), expected[b].second);
  }
  // Sorting into buckets leaves the z-order alone: the plain piece is printed from the first
  // bucket and still is the fifth in the band.
  EXPECT_EQ(plain->GetZOrder(), 4);
}

TEST_F(BandsTest, Registrations) {
  for (const char* name : {"TppHeaderBand", "TppTitleBand", "TppDetailBand", "TppSummaryBand", "TppFooterBand",
                           "TppColumnHeaderBand", "TppColumnFooterBand", "TppPageStyle"})
    EXPECT_NE(FindClass(name), nullptr) << name;
  EXPECT_NE(ppFindEnumType("TppColumnTraversalType"), nullptr);
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppDetailBand::StaticClass())->DescribedClass(),
            TppDetailBand::StaticClass());
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppFooterBand::StaticClass())->DescribedClass(),
            TppFooterBand::StaticClass());
  // The header and title bands are described through their base classes, so the lookup goes up to
  // an ancestor when a class has no description of its own. The detail and footer bands have one,
  // because their members differ.
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppHeaderBand::StaticClass())->DescribedClass(),
            TppPageBand::StaticClass());
  EXPECT_EQ(TraRTTIClassRegistry::FindRTTIClass(TppTitleBand::StaticClass())->DescribedClass(),
            TppReportBand::StaticClass());
}

TEST_F(BandsTest, BridgeMembers) {
  auto* title = Band<TppTitleBand>();
  auto* footer = Band<TppFooterBand>();
  auto* detail = Band<TppDetailBand>();
  const TraRTTI* titleBridge = TraRTTIClassRegistry::FindRTTIClass(title->ClassType());
  TraValue value;
  ASSERT_TRUE(titleBridge->WritePropertyValue(title, "NewPage", TraValue{true}));
  EXPECT_TRUE(title->GetNewPage());
  title->SetSpaceUsed(777);
  ASSERT_TRUE(titleBridge->ReadPropertyValue(title, "SpaceUsed", value));
  EXPECT_EQ(std::get<Integer>(value), 777);
  // Writing to a read-only member is answered with false and not with an exception, so a caller
  // has to look at the result.
  EXPECT_FALSE(titleBridge->WritePropertyValue(title, "SpaceUsed", TraValue{Integer{1}}));
  TraMemberDescriptor desc;
  ASSERT_TRUE(titleBridge->DescribeMember(title->ClassType(), "MaxStretchable", desc));
  EXPECT_EQ(desc.ClassType, TppStretchable::StaticClass());
  EXPECT_TRUE(desc.ReadOnly);

  const TraRTTI* footerBridge = TraRTTIClassRegistry::FindRTTIClass(footer->ClassType());
  // A footer cannot be made dynamic, so its own description marks PrintHeight as read-only.
  ASSERT_TRUE(footerBridge->DescribeMember(footer->ClassType(), "PrintHeight", desc));
  EXPECT_TRUE(desc.ReadOnly);

  const TraRTTI* detailBridge = TraRTTIClassRegistry::FindRTTIClass(detail->ClassType());
  // The write goes through the ordinary setter, so the lower limit of one holds here too and -2 is
  // stored as 1.
  ASSERT_TRUE(detailBridge->WritePropertyValue(detail, "BandsPerRecord", TraValue{Integer{-2}}));
  EXPECT_EQ(detail->GetBandsPerRecord(), 1);
  TStringList names;
  // The names asked for include members that the detail band shares with the other bands, such as
  // OverFlow and Count, so the list is not limited to what the detail band adds.
  detailBridge->ListMemberNames(detail->ClassType(), &names);
  EXPECT_GE(names.IndexOf("BandsPerRecordCount"), 0);
  EXPECT_GE(names.IndexOf("OverFlow"), 0);
  EXPECT_GE(names.IndexOf("Count"), 0);
}

}  // namespace
