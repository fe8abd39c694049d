// Stretchable components: following another stretchable (ShiftRelativeTo)
// and its validity, the settings that exclude stretching, where a
// stretchable starts and how far it may grow on a page, followers generated
// and printed through the component they follow, the page record and the
// bridge. Memos serve as the concrete stretchables.
//
// Measuring uses "Courier New" 10 pt at 96 dpi on a bitmap's canvas: a line
// is 15 pixels (3969 thousandths of a millimetre).
#include "report/generation/core/ppStrtch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/io/Streams.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/printables/ppMemo.h"
#include "report/model/ppCache.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// 15 pixels at 96 dpi are 15 / 96 * 25400 = 3968.75 thousandths of a millimetre, rounded to 3969.
// Expected tops and used space are multiples of this, so another font or size in AddMemo would
// need another value here.
constexpr Integer kLine = 3969;
// RunPage starts a page here unless told otherwise, so the tops expected of drawn memos are
// counted from it.
constexpr Integer kTop = 10000;

// Every line, the last one too, ends in CR LF: (1, 3) gives "L01\r\nL02\r\nL03\r\n". The numbers
// show which lines a page took and where the next one resumed.
std::string NumberedLines(Integer aFrom, Integer aTo) {
  std::string text;
  for (Integer i = aFrom; i <= aTo; ++i) text += Format("L%.2d", {i}) + "\r\n";
  return text;
}

// The same lines as NumberedLines gives, without their line ends, to compare with what was drawn.
// Both must keep the same format string, or no drawn line would match.
Lines NumberedList(Integer aFrom, Integer aTo) {
  Lines out;
  for (Integer i = aFrom; i <= aTo; ++i) out.push_back(Format("L%.2d", {i}));
  return out;
}

class ppStrtchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected line height holds for a bitmap's canvas, so no provider of a printer canvas may
    // be left set when the memos are measured.
    ppSetPrinterCanvasProvider(nullptr);
    band = f.AddBand<TPlainTestBand>();
  }

  // The memo is one line high by design, so longer texts show whether it stretches, and 100 mm
  // wide, so the short numbered lines do not wrap. The tag reappears on the draw command and is
  // how a test tells which memo was drawn.
  TppMemo* AddMemo(const std::string& aText, Integer aTop, Integer aTag) {
    auto* memo = f.AddComponent<TppMemo>(band);
    memo->GetFont()->SetName("Courier New");
    memo->GetFont()->SetSize(10);
    memo->SetmmTop(aTop);
    memo->SetmmWidth(100000);
    memo->SetmmHeight(kLine);
    memo->SetText(aText);
    memo->SetTag(aTag);
    return memo;
  }

  // One page from aTop: the memo lines drawn, by tag, in drawing order.
  struct Drawn {
    Integer tag;
    Integer top;
    Lines lines;
  };
  // Generates the band once and collects the text it drew. The band and its components keep their
  // state between calls, so a second call acts as the next page and resumes what overflowed. A
  // test calls ResetGenerationState before the first page only; the engine's pageBottom decides
  // how much fits.
  std::vector<Drawn> RunPage(Integer aTop = kTop) {
    TppPage* page = f.engine->GetPage();
    // The same page object serves each call; without this the commands of the previous page would
    // be counted again.
    page->FreeDrawCommands();
    f.engine->SetPrintPosition(10000, aTop, 200000, aTop);
    f.engine->SetContentPrinted(false);
    f.engine->IncludePrintState(band->GetBandFlags());
    band->NotifyPageStart();
    band->Generate();
    std::vector<Drawn> out;
    for (Integer i = 0; i < page->DrawCommandCount(); ++i) {
      auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(i));
      if (!text) continue;
      Lines lines;
      // The lines are copied out as strings, so a result stays usable after the next call has
      // freed the commands it came from.
      for (Integer k = 0; k < text->GetWrappedText()->GetCount(); ++k) lines.push_back(text->GetWrappedText()->Get(k));
      out.push_back(Drawn{text->GetTag(), text->GetTop(), lines});
    }
    return out;
  }

  TGenerationFixture f;
  TPlainTestBand* band = nullptr;
};

// ---- following another stretchable --------------------------------------------------------

TEST_F(ppStrtchTest, ShiftRelativeToRefusesCyclesAndItself) {
  auto* a = AddMemo("a", 0, 1);
  auto* b = AddMemo("b", 0, 2);
  auto* c = AddMemo("c", 0, 3);
  b->SetShiftRelativeTo(a);
  // The chain is now c -> b -> a, which the cases below try to close into a ring.
  c->SetShiftRelativeTo(b);
  // Only direct followers count: c follows b, so a has one follower and not two.
  EXPECT_EQ(a->GetShifterCount(), 1);
  EXPECT_TRUE(a->GetStretch());  // a target stretches

  struct Case {
    TppStretchable* component;
    TppStretchable* target;
    bool valid;
  };
  // Clearing the target is valid. a -> c is refused although c does not follow a directly, because
  // c leads back to a through b. c -> a is valid: it merely shortens the chain and closes no ring.
  const Case cases[] = {
      {a, nullptr, true}, {a, a, false}, {a, b, false}, {a, c, false}, {c, a, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.component->GetUserName() + " -> " + (k.target ? k.target->GetUserName() : "nil"));
    EXPECT_EQ(ppValidShiftRelativeTo(k.component, k.target), k.valid);
  }
  // The setter itself keeps the rule that ppValidShiftRelativeTo reports, for the component itself
  // and for an indirect cycle alike, and raises instead of ignoring the value.
  for (TppStretchable* target : {static_cast<TppStretchable*>(a), static_cast<TppStretchable*>(c)}) {
    try {
      a->SetShiftRelativeTo(target);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidPropertyError& e) {
      // The language has no text of its own for it: a fixed one stands in.
      EXPECT_FALSE(e.Message().empty());
    }
  }
  // A refused assignment leaves the previous target, here none, in place.
  EXPECT_EQ(a->GetShiftRelativeTo(), nullptr);
}

TEST_F(ppStrtchTest, FollowersAndTargetsForgetFreedPartners) {
  auto* a = AddMemo("a", 0, 1);
  auto* b = AddMemo("b", 0, 2);
  auto* c = AddMemo("c", 0, 3);
  b->SetShiftRelativeTo(a);
  c->SetShiftRelativeTo(a);
  ASSERT_EQ(a->GetShifterCount(), 2);
  b->Free();
  EXPECT_EQ(a->GetShifterCount(), 1);
  // The freed follower leaves no gap in the list: c moves from index 1 to index 0.
  EXPECT_EQ(a->GetShifter(0), c);
  a->Free();
  // The link is cleared from the other side too; otherwise c would keep a pointer to a freed
  // component.
  EXPECT_EQ(c->GetShiftRelativeTo(), nullptr);
}

TEST_F(ppStrtchTest, TargetThatLeftTheBandIsForgotten) {
  auto* a = AddMemo("a", 0, 1);
  auto* b = AddMemo("b", 0, 2);
  b->SetShiftRelativeTo(a);
  auto* other = f.AddBand<TPlainTestBand>();
  // Following works only within one band, so moving the target away undoes the link at both ends,
  // the follower's reference and the target's list.
  a->SetBand(other);
  EXPECT_EQ(b->GetShiftRelativeTo(), nullptr);
  EXPECT_EQ(a->GetShifterCount(), 0);
}

// ---- settings that exclude stretching -------------------------------------------------------

TEST_F(ppStrtchTest, StretchSettings) {
  auto* a = AddMemo("a", 0, 1);
  // The band has to start out static, or the change to phDynamic below would prove nothing.
  ASSERT_EQ(band->GetPrintHeight(), phStatic);
  // This comes before SetStretch on purpose: a component that does not stretch yet accepts the
  // bottom anchor, which stretching then has to replace.
  a->SetAnchors(TppAnchors{atLeft, atBottom});
  a->SetStretch(true);
  // The band becomes dynamic, the anchor moves to the top.
  EXPECT_EQ(band->GetPrintHeight(), phDynamic);
  EXPECT_EQ(a->GetAnchors(), (TppAnchors{atLeft, atTop}));
  // Bottom anchors are refused while stretching.
  a->SetAnchors(TppAnchors{atLeft, atBottom});
  EXPECT_EQ(a->GetAnchors(), (TppAnchors{atLeft, atTop}));

  // A component others follow keeps stretching.
  auto* b = AddMemo("b", 0, 2);
  b->SetShiftRelativeTo(a);
  // The setter raises nothing here; the request has no effect as long as b follows.
  a->SetStretch(false);
  EXPECT_TRUE(a->GetStretch());
}

TEST_F(ppStrtchTest, ReprintStretchWithParentAndShiftWithParentExcludeStretching) {
  struct Case {
    const char* name;
    bool stretching;  // (a stretching component refuses bottom anchors, so
                      // shifting with the parent applies only to one that does not)
    void (*apply)(TppStretchable*);
  };
  const Case cases[] = {
      {"ReprintOnOverFlow", true, [](TppStretchable* s) { s->SetReprintOnOverFlow(true); }},
      {"StretchWithParent", true, [](TppStretchable* s) { s->SetStretchWithParent(true); }},
      {"ShiftWithParent", false, [](TppStretchable* s) { s->SetShiftWithParent(true); }},
  };
  Integer tag = 1;
  // Each round makes a new pair of memos, since the setting applied to the last one would still
  // exclude stretching. The tags run on, two per round.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* target = AddMemo("t", 0, tag++);
    auto* s = AddMemo("s", 0, tag++);
    s->SetShiftRelativeTo(target);
    // Following does not require the follower itself to stretch, so the link made above also
    // exists in the case that passes false.
    s->SetStretch(c.stretching);
    c.apply(s);
    // Applying the setting must undo both things at once, the link to the target and the
    // stretching.
    EXPECT_EQ(s->GetShiftRelativeTo(), nullptr);
    EXPECT_FALSE(s->GetStretch());
    EXPECT_EQ(target->GetShifterCount(), 0);
  }
}

// ---- where a stretchable starts and how far it may grow -----------------------------------

TEST_F(ppStrtchTest, PrintTopAndPageBottom) {
  // The design top of 3000 below the band's print rectangle at 50000 gives the 53000 seen in the
  // cases that start at the design position.
  auto* s = AddMemo("x", 3000, 1);
  s->SetStretch(true);
  struct Case {
    const char* name;
    bool partial;
    Integer adjustment;
    bool overFlow;
    Integer overFlowOffset;
    Integer stop;
    Integer bottomOffset;
    Integer expectedTop;
    Integer expectedBottom;
  };
  // Band: print rectangle from 50000, current position 70000, bottom 280000.
  const Case cases[] = {
      {"design position", false, 0, false, 0, 0, 0, 53000, 280000},
      {"partial continuation", true, 2000, false, 0, 0, 0, 51000, 280000},
      {"partial never above the band", true, 9000, false, 0, 0, 0, 50000, 280000},
      {"overflow continuation", false, 0, true, 0, 0, 0, 70000, 280000},
      {"overflow offset", false, 0, true, 5000, 0, 0, 75000, 280000},
      {"stop position and bottom offset", false, 0, false, 0, 150000, 2000, 53000, 148000},
      {"stop below the page bottom", false, 0, false, 0, 290000, 0, 53000, 280000},
      {"overflow with a stop position", false, 0, true, 5000, 150000, 0, 53000, 150000},
  };
  band->SetPrintRect(TRect{10000, 50000, 200000, 280000});
  band->SetCurrentPosition(70000);
  band->SetPageBottom(280000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One memo and one band serve all the cases, so every setting is written each round and none
    // is inherited from the case before.
    band->SetPartialGeneration(c.partial);
    band->SetPartialAdjustment(c.adjustment);
    s->SetOverFlow(c.overFlow);
    s->SetmmOverFlowOffset(c.overFlowOffset);
    s->SetmmStopPosition(c.stop);
    s->SetmmBottomOffset(c.bottomOffset);
    EXPECT_EQ(s->CalcPrintTop(), c.expectedTop);
    // CalcPrintTop has to run first: the top it returns is also what the current position must
    // hold afterwards, from where generation goes on.
    EXPECT_EQ(s->GetCurrentPosition(), c.expectedTop);
    EXPECT_EQ(s->GetPageBottom(), c.expectedBottom);
  }
}

TEST_F(ppStrtchTest, OffsetsInUnits) {
  auto* s = AddMemo("x", 0, 1);
  // The setters without "mm" take values in the report's units, so the units are fixed first: 5.0
  // millimetres are stored as 5000 thousandths.
  f.report->SetUnits(utMillimeters);
  s->SetOverFlowOffset(5.0f);
  s->SetBottomOffset(2.5f);
  s->SetStopPosition(150.0f);
  EXPECT_EQ(s->GetmmOverFlowOffset(), 5000);
  EXPECT_EQ(s->GetmmBottomOffset(), 2500);
  EXPECT_EQ(s->GetmmStopPosition(), 150000);
  EXPECT_FLOAT_EQ(s->GetStopPosition(), 150.0f);
}

// A negative offset or leading is stored as 0, so whatever the setters
// took, the layout written afterwards reads back.
TEST_F(ppStrtchTest, NegativeOffsetsAndLeadingAreStoredAsZero) {
  auto* s = AddMemo("x", 0, 1);
  f.report->SetUnits(utMillimeters);
  s->SetOverFlowOffset(-5.0f);
  s->SetBottomOffset(-2.5f);
  s->SetStopPosition(-1.0f);
  s->SetLeading(-1.0f);
  EXPECT_EQ(s->GetmmOverFlowOffset(), 0);
  EXPECT_EQ(s->GetmmBottomOffset(), 0);
  EXPECT_EQ(s->GetmmStopPosition(), 0);
  EXPECT_EQ(s->GetmmLeading(), 0);
  // The setters that take thousandths of a millimetre apply the same limit as those in report
  // units, so neither way lets a negative length in.
  s->SetmmOverFlowOffset(-5000);
  s->SetmmBottomOffset(-1);
  s->SetmmStopPosition(-150000);
  EXPECT_EQ(s->GetmmOverFlowOffset(), 0);
  EXPECT_EQ(s->GetmmBottomOffset(), 0);
  EXPECT_EQ(s->GetmmStopPosition(), 0);

  TMemoryStream binary;
  WriteComponent(binary, s);
  // Writing leaves the stream at its end, so it is rewound before it is read.
  binary.SetPosition(0);
  auto* copy = new TppMemo(f.owner);
  // The reader raises an error on a negative length, so reading back would fail here if a setter
  // had let one through.
  EXPECT_NO_THROW(ReadComponent(binary, copy));
  copy->Free();
}

// ---- followers through band generation ------------------------------------------------------

TEST_F(ppStrtchTest, FollowerStartsBelowTargetAndPrintsThroughIt) {
  band->SetPrintHeight(phDynamic);
  auto* a = AddMemo(NumberedLines(1, 3), 0, 1);
  a->SetStretch(true);
  // Both memos have the design top 0, so they overlap in the layout; only the link moves this one
  // down.
  auto* b = AddMemo(NumberedLines(4, 5), 0, 2);
  b->SetShiftRelativeTo(a);
  b->SetStretch(true);
  // Far more room than five lines need, so nothing overflows and the positions depend on the
  // following alone.
  f.engine->pageBottom = 200000;
  band->ResetGenerationState();

  const std::vector<Drawn> drawn = RunPage();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].tag, 1);
  EXPECT_EQ(drawn[0].top, kTop);
  EXPECT_EQ(drawn[0].lines, NumberedList(1, 3));
  EXPECT_EQ(drawn[1].tag, 2);
  // 10000 + 3 * 3969 = 21907: the target's three printed lines count, not its design height of one
  // line.
  EXPECT_EQ(drawn[1].top, kTop + 3 * kLine);  // just below A's lowest point
  EXPECT_EQ(drawn[1].lines, NumberedList(4, 5));
  // A's used space covers its follower.
  EXPECT_EQ(a->GetSpaceUsed(), 5 * kLine);
  EXPECT_EQ(band->GetSpaceUsed(), 5 * kLine);
  EXPECT_FALSE(band->GetOutOfSpace());
}

TEST_F(ppStrtchTest, FollowersPrintInZOrderWhateverTheirFollowingOrder) {
  band->SetPrintHeight(phDynamic);
  auto* a = AddMemo(NumberedLines(1, 1), 0, 1);
  auto* b = AddMemo(NumberedLines(2, 2), 0, 2);
  auto* c = AddMemo(NumberedLines(3, 3), 0, 3);
  a->SetStretch(true);
  c->SetShiftRelativeTo(a);  // c follows first ...
  b->SetShiftRelativeTo(a);  // ... but b lies behind it
  // Makes sure that the list order really differs from the z-order, without which the drawing
  // order below would show nothing.
  ASSERT_EQ(a->GetShifter(0), c);
  f.engine->pageBottom = 200000;
  band->ResetGenerationState();
  const std::vector<Drawn> drawn = RunPage();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].tag, 1);
  EXPECT_EQ(drawn[1].tag, 2);
  EXPECT_EQ(drawn[2].tag, 3);
  // Both start below the target.
  EXPECT_EQ(drawn[1].top, kTop + kLine);
  // Followers of one target do not push each other down: c starts at 13969 just as b does,
  // although b was printed before it.
  EXPECT_EQ(drawn[2].top, kTop + kLine);
}

TEST_F(ppStrtchTest, CaptionFollowsTheUserName) {
  auto* s = AddMemo("x", 0, 1);
  const std::string old = s->GetUserName();
  // A caption equal to the user name counts as not set by hand, so the renaming below carries it
  // along. Once the two differ, a renaming leaves the caption alone.
  s->SetCaption(old);
  s->SetUserName("Seller");
  EXPECT_EQ(s->GetCaption(), "Seller");
  s->SetCaption("Own caption");
  s->SetUserName("Buyer");
  EXPECT_EQ(s->GetCaption(), "Own caption");
}

TEST_F(ppStrtchTest, FollowerContinuesOnTheNextPage) {
  band->SetPrintHeight(phDynamic);
  auto* a = AddMemo(NumberedLines(1, 2), 0, 1);
  a->SetStretch(true);
  auto* b = AddMemo(NumberedLines(3, 7), 0, 2);
  b->SetShiftRelativeTo(a);
  b->SetStretch(true);
  // Room for four lines; the 100 left over is less than a line. The target takes two of them,
  // which leaves two of the follower's five lines on the first page.
  f.engine->pageBottom = kTop + 4 * kLine + 100;
  band->ResetGenerationState();

  std::vector<Drawn> page1 = RunPage();
  ASSERT_EQ(page1.size(), 2u);
  EXPECT_EQ(page1[0].lines, NumberedList(1, 2));
  EXPECT_EQ(page1[1].lines, NumberedList(3, 4));
  EXPECT_TRUE(band->GetOutOfSpace());
  EXPECT_TRUE(b->GetOverFlow());

  // No reset in between: the overflow state left by the first page makes this call print the
  // remaining three lines.
  std::vector<Drawn> page2 = RunPage();
  ASSERT_EQ(page2.size(), 1u);  // A is complete and not drawn again
  EXPECT_EQ(page2[0].tag, 2);
  // The continuation starts at the top of the page, not two lines down, because its target takes
  // no space on this page.
  EXPECT_EQ(page2[0].top, kTop);
  EXPECT_EQ(page2[0].lines, NumberedList(5, 7));
  EXPECT_FALSE(band->GetOutOfSpace());
}

// The page record keeps where the followers resume: a page regenerated
// from the record of the page before it shows the same lines again.
TEST_F(ppStrtchTest, PendingFollowerIsInThePageRecord) {
  band->SetPrintHeight(phDynamic);
  auto* a = AddMemo(NumberedLines(1, 1), 0, 1);
  a->SetStretch(true);
  auto* b = AddMemo(NumberedLines(2, 2), 0, 2);
  b->SetShiftRelativeTo(a);
  auto* c = AddMemo(NumberedLines(3, 7), 0, 3);
  c->SetShiftRelativeTo(a);
  c->SetStretch(true);
  // c must not be first in the list, so that the index kept in the record differs from 0 and shows
  // that the completed b is skipped.
  ASSERT_EQ(a->GetShifter(1), c);
  f.engine->pageBottom = kTop + 4 * kLine + 100;
  TppCacheManager cache(nullptr);
  // The whole chain is registered, because the place to resume is spread over it: the target knows
  // which follower comes next, and c has its own text position.
  cache.ResetForCacheables({band, a, b, c});
  band->ResetGenerationState();

  RunPage();
  // Saved after the first page and before the second, so the record holds the state from which the
  // second page starts. c has printed three of its five lines, L03 to L05, below the single line
  // of a.
  cache.SaveToCache(0);
  TppCacheRecord record(16);
  a->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetByte(1), 1);     // its followers are being generated
  EXPECT_EQ(record.GetInteger(4), 1);  // from c on
  EXPECT_EQ(record.GetByte(8), 1);     // c, a stretching follower, overflows

  const std::vector<Drawn> page2 = RunPage();
  ASSERT_EQ(page2.size(), 1u);
  EXPECT_EQ(page2[0].tag, 3);
  EXPECT_EQ(page2[0].lines, NumberedList(6, 7));
  // By now everything has been printed; going back to the record makes the next run repeat the
  // second page.
  cache.RestoreFromCache(0);
  const std::vector<Drawn> again = RunPage();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].lines, page2[0].lines);
}

// ---- page record and bridge ---------------------------------------------------------------------

TEST_F(ppStrtchTest, PageRecordRoundTrip) {
  // A plain TppStretchable and not a memo, so the size and offsets checked are those of the base
  // record. The memo in the test above is read with a record of 16 bytes, which holds the same
  // fields at the same offsets.
  auto* s = f.AddComponent<TppStretchable>(band);
  EXPECT_EQ(s->GetCacheRecordSize(), 12);
  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({s});
  s->SetDrawComponent(true);
  s->SetOverFlow(true);
  s->SetPartialGeneration(false);
  cache.SaveToCache(0);
  TppCacheRecord record(12);
  s->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetByte(0), 1);
  EXPECT_EQ(record.GetByte(8), 1);
  EXPECT_EQ(record.GetByte(9), 0);

  // Each value is turned round before restoring, so the checks below cannot pass on values that
  // were simply left as they were.
  s->SetDrawComponent(false);
  s->SetOverFlow(false);
  s->SetPartialGeneration(true);
  cache.RestoreFromCache(0);
  EXPECT_TRUE(s->GetDrawComponent());
  EXPECT_TRUE(s->GetOverFlow());
  EXPECT_FALSE(s->GetPartialGeneration());
}

// The lengths a layout stream carries: read as integers (a floating-point
// value truncated); a negative one is the reader's error naming the property.
TEST_F(ppStrtchTest, StreamLengthsRefuseNegativeValues) {
  struct Case {
    const char* line;
    Integer bottom, overFlow, stop;
    const char* refused;  // the property named by the error, or nullptr
  };
  // 5000.7 is cut to 5000, not rounded to 5001. Zero is accepted, as only values below it are
  // refused, and lengths the text does not mention stay 0.
  const Case cases[] = {
      {"mmBottomOffset = 1500", 1500, 0, 0, nullptr},
      {"mmOverFlowOffset = 5000.7", 0, 5000, 0, nullptr},
      {"mmStopPosition = 0", 0, 0, 0, nullptr},
      {"mmBottomOffset = -1", 0, 0, 0, "mmBottomOffset"},
      {"mmOverFlowOffset = -5000", 0, 0, 0, "mmOverFlowOffset"},
      {"mmStopPosition = -2.5", 0, 0, 0, "mmStopPosition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto* memo = new TppMemo(f.owner);
    TStringStream text(std::string("object ppMemo9: TppMemo\r\n  ") + c.line + "\r\nend\r\n");
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    try {
      ReadComponent(binary, memo);
      // Reached only if reading raised nothing, which is right just for the cases that name no
      // refused property.
      EXPECT_EQ(c.refused, nullptr);
      EXPECT_EQ(memo->GetmmBottomOffset(), c.bottom);
      EXPECT_EQ(memo->GetmmOverFlowOffset(), c.overFlow);
      EXPECT_EQ(memo->GetmmStopPosition(), c.stop);
    } catch (const EReadError& e) {
      ASSERT_NE(c.refused, nullptr) << e.Message();
      EXPECT_NE(e.Message().find(c.refused), std::string::npos) << e.Message();
    }
    memo->Free();
  }
}

// A layout whose ShiftRelativeTo references form a cycle, or point at the
// component itself, is the reader's error; a chain loads.
TEST_F(ppStrtchTest, StreamRefusesShiftRelativeToCycles) {
  struct Case {
    std::vector<std::pair<int, int>> refs;  // memo i follows memo j
    bool refused;
  };
  // In the chain, memo 1 refers to memo 2 and memo 2 to memo 3, each of which comes later in the
  // layout, so the references must also work before their target has been read. The other cases
  // are a ring of two and a memo that follows itself.
  const Case cases[] = {{{{1, 2}, {2, 3}}, false}, {{{1, 2}, {2, 1}}, true}, {{{3, 3}}, true}};
  for (const Case& c : cases) {
    std::string layout = "object Root: TComponent\n";
    for (int i = 1; i <= 3; ++i) {
      layout += Format("  object ppMemo%d: TppMemo\n", {i});
      for (const auto& [from, to] : c.refs)
        if (from == i) layout += Format("    ShiftRelativeTo = ppMemo%d\n", {to});
      layout += "  end\n";
    }
    layout += "end\n";
    SCOPED_TRACE(layout);
    TComponent root(nullptr);
    try {
      ReadBinary(TextToBinary(layout), &root);
      EXPECT_FALSE(c.refused);
      auto* first = dynamic_cast<TppStretchable*>(root.FindComponent("ppMemo1"));
      ASSERT_NE(first, nullptr);
      // Only the chain gets this far, and it must have been linked, not merely read without an
      // error.
      EXPECT_EQ(first->GetShiftRelativeTo(), root.FindComponent("ppMemo2"));
    } catch (const EReadError& e) {
      EXPECT_TRUE(c.refused) << e.Message();
      EXPECT_NE(e.Message().find("ShiftRelativeTo"), std::string::npos) << e.Message();
    }
  }
}

TEST_F(ppStrtchTest, BridgeMembers) {
  auto* a = AddMemo("a", 0, 1);
  auto* b = AddMemo("b", 0, 2);
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(TppStretchable::StaticClass());
  ASSERT_NE(rtti, nullptr);
  // The value has to carry the target as a TObject pointer, hence the cast.
  EXPECT_TRUE(rtti->WritePropertyValue(b, "ShiftRelativeTo", TraValue(static_cast<TObject*>(a))));
  EXPECT_EQ(b->GetShiftRelativeTo(), a);
  TraValue v;
  ASSERT_TRUE(rtti->ReadPropertyValue(a, "ShifterCount", v));
  // The count on the target shows that writing through the bridge links both sides, just as the
  // setter does.
  EXPECT_EQ(std::get<Integer>(v), 1);
  EXPECT_TRUE(rtti->WritePropertyValue(a, "KeepTogether", TraValue(true)));
  EXPECT_TRUE(a->GetKeepTogether());
  // Writing a property that can only be read is answered with false and not with an exception.
  EXPECT_FALSE(rtti->WritePropertyValue(a, "PageBottom", TraValue(Integer{5})));
  TraMemberDescriptor desc;
  ASSERT_TRUE(rtti->DescribeMember(TppStretchable::StaticClass(), "ShiftRelativeTo", desc));
  EXPECT_EQ(desc.ClassType, TppStretchable::StaticClass());
  // KeptTogether is a different member from the KeepTogether written above: that one can be set,
  // this one can only be read.
  ASSERT_TRUE(rtti->DescribeMember(TppStretchable::StaticClass(), "KeptTogether", desc));
  EXPECT_TRUE(desc.ReadOnly);
}

}  // namespace
