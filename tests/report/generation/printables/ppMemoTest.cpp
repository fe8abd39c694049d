// Memos generated page by page through a band: wrapping into the page,
// continuation across pages with no line repeated or lost, regeneration of
// any page from its page record, keep-together (once), the progress rules
// when not one line fits, the fixed box, the draw command, the settings in
// Units, the data memo's repeated values, and the bridge.
//
// Measuring uses "Courier New" 10 pt (Liberation Mono) at 96 dpi on a
// bitmap's canvas (no printer canvas is installed): 8 pixels a character and
// 15 pixels (3969 thousandths of a millimetre) a line.
#include "report/generation/printables/ppMemo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

using Lines = std::vector<std::string>;

constexpr Integer kLine = 3969;  // 15 pixels
constexpr Integer kTop = 10000;  // where every page's band starts
constexpr Integer kMaxPages = 40;

// The detail band with the common band engine.
class TTestDetailBand : public TppDetailBand {
 public:
  explicit TTestDetailBand(TComponent* aOwner) : TppDetailBand(aOwner) {
    SetPrintCount(1);
    SetDrawPage(true);
  }

 protected:
  std::unique_ptr<IppBandEngine> CreateBandEngine(TppColumnTraversalType) override {
    return std::make_unique<TCommonBandEngine>(this);
  }
};

// "L01" .. "Ln", one a line.
std::string NumberedLines(Integer aCount) {
  std::string text;
  for (Integer i = 1; i <= aCount; ++i) text += Format("L%.2d", {i}) + "\r\n";
  return text;
}

Lines NumberedList(Integer aFrom, Integer aTo) {
  Lines out;
  for (Integer i = aFrom; i <= aTo; ++i) out.push_back(Format("L%.2d", {i}));
  return out;
}

Lines ToVector(const TStrings* aList) {
  Lines out;
  for (Integer i = 0; i < aList->GetCount(); ++i) out.push_back(aList->Get(i));
  return out;
}

// What one page shows of a memo.
struct PageResult {
  Lines lines;          // the wrapped lines of the memo's draw command (none: not drawn)
  bool drawn = false;   // a draw command of the memo is on the page
  TRect box{0, 0, 0, 0};
  bool bandOutOfSpace = false;
};

class ppMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetPrinterCanvasProvider(nullptr);
    TBitmap b;
    b.GetCanvas()->GetFont()->SetPixelsPerInch(96);
    b.GetCanvas()->GetFont()->SetName("Courier New");
    b.GetCanvas()->GetFont()->SetSize(10);
    ASSERT_EQ(b.GetCanvas()->TextHeight("W"), 15);
    ASSERT_EQ(ppToMMThousandths(utScreenPixels, true, nullptr, 15), kLine);
  }

  template <class B = TPlainTestBand>
  B* MakeBand() {
    auto* band = fx->AddBand<B>();
    band->SetPrintHeight(phDynamic);
    return band;
  }

  template <class M = TppMemo>
  M* MakeMemo(TppBand* aBand, const std::string& aText, Integer aTop = 0) {
    auto* memo = fx->AddComponent<M>(aBand);
    memo->GetFont()->SetName("Courier New");
    memo->GetFont()->SetSize(10);
    memo->SetmmLeft(0);
    memo->SetmmTop(aTop);
    memo->SetmmWidth(150000);
    memo->SetmmHeight(2 * kLine);
    memo->SetText(aText);
    memo->SetStretch(true);
    return memo;
  }

  // Generates aBand on a fresh page whose band area starts at aTop; collects
  // what aMemo drew.
  PageResult RunPage(TppCustomBand* aBand, TppCustomMemo* aMemo, Integer aTop = kTop, bool aContentPrinted = false) {
    TppPage* page = fx->engine->GetPage();
    page->FreeDrawCommands();
    fx->engine->SetPrintPosition(10000, aTop, 200000, aTop);
    fx->engine->SetContentPrinted(aContentPrinted);
    fx->engine->IncludePrintState(aBand->GetBandFlags());
    aBand->NotifyPageStart();
    aBand->Generate();
    PageResult result;
    result.bandOutOfSpace = aBand->GetOutOfSpace();
    for (Integer i = 0; i < page->DrawCommandCount(); ++i) {
      auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(i));
      if (!text || !text->GetIsMemo() || text->GetTag() != aMemo->GetTag()) continue;
      result.drawn = true;
      result.lines = ToVector(text->GetWrappedText());
      result.box = TRect{text->GetLeft(), text->GetTop(), text->GetLeft() + text->GetWidth(),
                         text->GetTop() + text->GetHeight()};
    }
    return result;
  }

  // Runs pages until the band fits; every page's memo lines in order.
  std::vector<PageResult> RunAll(TppCustomBand* aBand, TppCustomMemo* aMemo) {
    std::vector<PageResult> pages;
    aBand->ResetGenerationState();
    do {
      pages.push_back(RunPage(aBand, aMemo));
    } while (pages.back().bandOutOfSpace && static_cast<Integer>(pages.size()) < kMaxPages);
    return pages;
  }

  static Lines Concat(const std::vector<PageResult>& aPages) {
    Lines all;
    for (const PageResult& p : aPages) all.insert(all.end(), p.lines.begin(), p.lines.end());
    return all;
  }

  // A new fixture (the old one freed first), for tables of separate runs.
  void Fresh() {
    owned_.reset();
    owned_ = std::make_unique<TGenerationFixture>();
    fx = owned_.get();
  }

  std::unique_ptr<TGenerationFixture> owned_ = std::make_unique<TGenerationFixture>();
  TGenerationFixture* fx = owned_.get();
};

// ---- continuation across pages ------------------------------------------------------------

TEST_F(ppMemoTest, ContinuesAcrossPagesWithNoLineRepeatedOrLost) {
  struct Case {
    Integer lines;         // of the text
    Integer perPage;       // lines the page holds below the band's top
    std::vector<Integer> expected;  // lines on each page
  };
  const Case cases[] = {
      {12, 5, {5, 5, 2}},
      {10, 5, {5, 5}},
      {3, 5, {3}},
      {7, 1, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%d lines, %d a page", {c.lines, c.perPage}));
    Fresh();
    auto* band = MakeBand();
    auto* memo = MakeMemo(band, NumberedLines(c.lines));
    fx->engine->pageBottom = kTop + c.perPage * kLine + 100;

    const std::vector<PageResult> pages = RunAll(band, memo);
    ASSERT_EQ(pages.size(), c.expected.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(static_cast<Integer>(pages[p].lines.size()), c.expected[p]) << "page " << p + 1;
      // Each page's portion starts at the top of the band's area.
      EXPECT_EQ(pages[p].box.Top, kTop);
      EXPECT_EQ(pages[p].box.Bottom - pages[p].box.Top, c.expected[p] * kLine);
    }
    EXPECT_EQ(Concat(pages), NumberedList(1, c.lines));
    EXPECT_FALSE(memo->GetOverFlow());
    EXPECT_EQ(memo->GetContinuationOffset(), 0);
  }
}

TEST_F(ppMemoTest, WrappedWordsContinueWithTheFirstCharacterNotPrinted) {
  auto* band = MakeBand();
  // 10 characters a line: "aaaa bbbb cccc dddd eeee" wraps into five lines.
  auto* memo = MakeMemo(band, "aaaa bbbb cccc dddd eeee ffff");
  memo->SetmmWidth(ppToMMThousandths(utScreenPixels, false, nullptr, 8 * 10));
  fx->engine->pageBottom = kTop + 2 * kLine + 100;
  const std::vector<PageResult> pages = RunAll(band, memo);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines, (Lines{"aaaa bbbb", "cccc dddd"}));
  EXPECT_EQ(pages[1].lines, (Lines{"eeee ffff"}));
}

TEST_F(ppMemoTest, AnyPageRegeneratesFromItsRecordIdentically) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, NumberedLines(14));
  fx->engine->pageBottom = kTop + 4 * kLine + 100;

  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({band, memo});
  band->ResetGenerationState();
  std::vector<PageResult> first;
  do {
    first.push_back(RunPage(band, memo));
    cache.SaveToCache(static_cast<Integer>(first.size()) - 1);
  } while (first.back().bandOutOfSpace && first.size() < 10u);
  ASSERT_EQ(first.size(), 4u);

  // Regenerate each later page from the record of the page before it, in a
  // scrambled order.
  for (Integer p : {2, 1, 3}) {
    SCOPED_TRACE(p);
    cache.RestoreFromCache(p - 1);
    const PageResult again = RunPage(band, memo);
    EXPECT_EQ(again.lines, first[static_cast<size_t>(p)].lines);
    EXPECT_EQ(again.bandOutOfSpace, first[static_cast<size_t>(p)].bandOutOfSpace);
  }
}

TEST_F(ppMemoTest, PageRecordLayout) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, NumberedLines(9));
  EXPECT_EQ(memo->GetCacheRecordSize(), 16);
  fx->engine->pageBottom = kTop + 4 * kLine + 100;
  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({memo});
  band->ResetGenerationState();
  RunPage(band, memo);
  cache.SaveToCache(0);

  TppCacheRecord record(16);
  memo->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetByte(0), 1);   // DrawComponent
  EXPECT_EQ(record.GetByte(2), 0);   // KeptTogether
  EXPECT_EQ(record.GetByte(8), 1);   // OverFlow
  EXPECT_EQ(record.GetByte(9), 0);   // PartialGeneration
  // The rest starts with "L05": four lines of five bytes were placed.
  EXPECT_EQ(record.GetInteger(12), 20);
  EXPECT_EQ(memo->GetContinuationOffset(), 20);
}

// ---- keep-together (the quote's memo: Stretch and KeepTogether in a detail band) -----

TEST_F(ppMemoTest, KeepTogetherBelowPrintedContentMovesWholeOnce) {
  struct Case {
    Integer lines;
    std::vector<Integer> expected;  // memo lines on each page
  };
  // The page holds a label line and then 4 memo lines; an empty page 5.
  const Case cases[] = {
      {5, {0, 5}},        // moves once and fits
      {8, {0, 5, 3}},     // moves once, then overflows normally
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Fresh();

    auto* band = MakeBand<TTestDetailBand>();
    auto* label = fx->AddComponent<TppLabel>(band);
    label->GetFont()->SetName("Courier New");
    label->GetFont()->SetSize(10);
    label->SetCaption("Seller");
    label->SetmmTop(0);
    auto* memo = MakeMemo(band, NumberedLines(c.lines), kLine);
    memo->SetKeepTogether(true);
    memo->SetTag(7);
    EXPECT_EQ(memo->GetBandType(), btDetail);
    fx->engine->pageBottom = kTop + 5 * kLine + 100;

    const std::vector<PageResult> pages = RunAll(band, memo);
    ASSERT_EQ(pages.size(), c.expected.size());
    for (size_t p = 0; p < pages.size(); ++p)
      EXPECT_EQ(static_cast<Integer>(pages[p].lines.size()), c.expected[p]) << "page " << p + 1;
    EXPECT_FALSE(pages[0].drawn);  // nothing of the memo on the first page
    EXPECT_EQ(pages[1].box.Top, kTop);  // whole, from the top of the next page
    EXPECT_EQ(Concat(pages), NumberedList(1, c.lines));
    EXPECT_FALSE(memo->GetKeptTogether());  // cleared once the text is complete
  }
}

TEST_F(ppMemoTest, KeptTogetherPagesRegenerateFromTheirRecords) {
  auto* band = MakeBand<TTestDetailBand>();
  auto* label = fx->AddComponent<TppLabel>(band);
  label->GetFont()->SetName("Courier New");
  label->GetFont()->SetSize(10);
  label->SetCaption("Seller");
  auto* memo = MakeMemo(band, NumberedLines(8), kLine);
  memo->SetKeepTogether(true);
  fx->engine->pageBottom = kTop + 5 * kLine + 100;

  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({band, label, memo});
  band->ResetGenerationState();
  std::vector<PageResult> first;
  do {
    first.push_back(RunPage(band, memo));
    cache.SaveToCache(static_cast<Integer>(first.size()) - 1);
  } while (first.back().bandOutOfSpace && first.size() < 10u);
  ASSERT_EQ(first.size(), 3u);
  for (Integer p : {2, 1}) {
    SCOPED_TRACE(p);
    cache.RestoreFromCache(p - 1);
    const PageResult again = RunPage(band, memo);
    EXPECT_EQ(again.lines, first[static_cast<size_t>(p)].lines);
    EXPECT_EQ(again.box.Top, first[static_cast<size_t>(p)].box.Top);
  }
}

TEST_F(ppMemoTest, KeepTogetherOnAnEmptyPageSplitsAtOnce) {
  // Nothing printed before it: keeping together gains nothing.
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, NumberedLines(6));
  memo->SetKeepTogether(true);
  fx->engine->pageBottom = kTop + 4 * kLine + 100;
  const std::vector<PageResult> pages = RunAll(band, memo);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines, NumberedList(1, 4));
  EXPECT_EQ(pages[1].lines, NumberedList(5, 6));
}

// ---- when not one line fits -----------------------------------------------------------------

// A continuation page that has less than a line left below content printed
// before the memo places nothing, and the page after it goes on exactly
// where the text stopped (not from the beginning).
TEST_F(ppMemoTest, NoLineFitsKeepsTheResumeOffset) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, NumberedLines(6));
  fx->engine->pageBottom = kTop + 3 * kLine + 100;
  band->ResetGenerationState();

  PageResult p1 = RunPage(band, memo);
  EXPECT_EQ(p1.lines, NumberedList(1, 3));
  const Integer resume = memo->GetContinuationOffset();
  ASSERT_GT(resume, 0);

  // Page 2: other content took the page down to half a line above the bottom.
  PageResult p2 = RunPage(band, memo, kTop + 3 * kLine + 100 - kLine / 2, true);
  EXPECT_FALSE(p2.drawn);
  EXPECT_TRUE(memo->GetOverFlow());
  EXPECT_EQ(memo->GetSpaceUsed(), 0);
  EXPECT_EQ(memo->GetContinuationOffset(), resume);
  EXPECT_TRUE(p2.bandOutOfSpace);

  PageResult p3 = RunPage(band, memo);
  EXPECT_EQ(p3.lines, NumberedList(4, 6));
  EXPECT_FALSE(p3.bandOutOfSpace);
}

// A memo on a page lower than one line, with nothing printed before it,
// still places a line on each page, so generation ends with all text shown.
TEST_F(ppMemoTest, PageLowerThanOneLineStillPlacesALine) {
  struct Case {
    bool keepTogether;
    Integer leading;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 0}, Case{false, 2000}}) {
    SCOPED_TRACE(Format("keep %d leading %d", {Integer{c.keepTogether}, c.leading}));
    Fresh();

    auto* band = MakeBand();
    auto* memo = MakeMemo(band, NumberedLines(3));
    memo->SetKeepTogether(c.keepTogether);
    memo->SetLeading(ppFromMMThousandths(c.leading, utInches, true, nullptr));
    fx->engine->pageBottom = kTop + kLine / 2;
    const std::vector<PageResult> pages = RunAll(band, memo);
    EXPECT_EQ(pages.size(), 3u);
    EXPECT_EQ(Concat(pages), NumberedList(1, 3));
    EXPECT_FALSE(pages.back().bandOutOfSpace);
  }
}

// ---- other generation cases -------------------------------------------------------------------

TEST_F(ppMemoTest, EmptyStretchingMemoUsesNoSpace) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, "");
  fx->engine->pageBottom = 200000;
  const std::vector<PageResult> pages = RunAll(band, memo);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(pages[0].drawn);
  EXPECT_FALSE(memo->GetOverFlow());
  EXPECT_EQ(memo->GetSpaceUsed(), 0);
}

TEST_F(ppMemoTest, FixedMemoIsAlwaysItsHeightAndCutsSurplusLines) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, NumberedLines(6));
  memo->SetStretch(false);
  memo->SetmmHeight(2 * kLine + 500);
  fx->engine->pageBottom = 200000;
  const std::vector<PageResult> pages = RunAll(band, memo);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lines, NumberedList(1, 2));
  EXPECT_EQ(pages[0].box.Bottom - pages[0].box.Top, 2 * kLine + 500);
  EXPECT_FALSE(memo->GetOverFlow());
  EXPECT_EQ(memo->GetContinuationOffset(), 0);
}

TEST_F(ppMemoTest, DrawCommandCarriesTheMemoSettings) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, "one\r\ntwo");
  memo->SetmmLeft(5000);
  memo->SetAlignment(taCenter);
  memo->SetColor(0x00FF00);
  memo->SetTransparent(true);
  memo->SetForceJustifyLastLine(true);
  TStringList tabs;
  tabs.Add("1");
  fx->report->SetUnits(utInches);
  memo->SetTabStopPositions(&tabs);
  memo->SetLeading(ppFromMMThousandths(1000, utInches, true, nullptr));
  fx->engine->pageBottom = 200000;
  band->ResetGenerationState();
  RunPage(band, memo);
  TppPage* page = fx->engine->GetPage();
  ASSERT_EQ(page->DrawCommandCount(), 1);
  auto* text = dynamic_cast<TppDrawText*>(page->DrawCommands(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetLeft(), 10000 + 5000);
  EXPECT_EQ(text->GetTop(), kTop);
  EXPECT_EQ(text->GetWidth(), 150000);
  // Two lines of the font's cell height plus the leading.
  Integer lineHeight = 0;
  TppPlainText::CalcLinesThatFit(memo->GetFont(), memo->GetmmLeading(), 100000, nullptr, lineHeight);
  EXPECT_GT(lineHeight, kLine);
  EXPECT_EQ(text->GetHeight(), 2 * lineHeight);
  EXPECT_EQ(text->GetAlignment(), taCenter);
  EXPECT_EQ(text->GetTextAlignment(), taCentered);
  EXPECT_EQ(text->GetColor(), 0x00FF00);
  EXPECT_EQ(text->GetDataType(), dtMemo);
  EXPECT_TRUE(text->GetIsMemo());
  EXPECT_TRUE(text->GetWordWrap());
  EXPECT_TRUE(text->GetTransparent());
  EXPECT_TRUE(text->GetForceJustifyLastLine());
  EXPECT_EQ(text->GetLeading(), memo->GetmmLeading());
  EXPECT_EQ(ToVector(text->GetTabStopPositions()), (Lines{"25400"}));
  EXPECT_EQ(ToVector(text->GetWrappedText()), (Lines{"one", "two"}));
  EXPECT_EQ(text->GetFont()->GetName(), "Courier New");
}

// ---- settings ----------------------------------------------------------------------------------

TEST_F(ppMemoTest, LeadingAndTabStopsInUnits) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, "x");
  fx->report->SetUnits(utInches);
  memo->SetLeading(0.1f);
  EXPECT_EQ(memo->GetmmLeading(), 2540);
  EXPECT_NEAR(memo->GetLeading(), 0.1f, 0.0001f);

  TStringList tabs;
  tabs.Add("1");
  tabs.Add("0.5");
  memo->SetTabStopPositions(&tabs);
  EXPECT_EQ(ToVector(memo->GetmmTabStopPositions()), (Lines{"25400", "12700"}));
  EXPECT_EQ(ToVector(memo->GetTabStopPositions()), (Lines{"1", "0.5"}));

  fx->report->SetUnits(utMillimeters);
  EXPECT_EQ(ToVector(memo->GetTabStopPositions()), (Lines{"25.4", "12.7"}));
  EXPECT_FLOAT_EQ(memo->GetLeading(), 2.54f);
}

TEST_F(ppMemoTest, OldLayoutLeadingInScreenPixelsIsConverted) {
  auto* memo = fx->AddComponent<TppMemo>(nullptr);
  struct Case {
    Integer version;
    Integer expected;
  };
  for (const Case& c : {Case{2999, ppToMMThousandths(utScreenPixels, true, nullptr, 2)}, Case{3000, 2}}) {
    SCOPED_TRACE(c.version);
    // What a stream read stores for "mmLeading" (no conversion while reading).
    memo->SetReadingState(true);
    memo->SetLeading(2.0f);
    memo->SetReadingState(false);
    ASSERT_EQ(memo->GetmmLeading(), 2);
    memo->ConvertVersion(c.version);
    EXPECT_EQ(memo->GetmmLeading(), c.expected);
  }
}

TEST_F(ppMemoTest, TextIsTheLinesJoinedAndRefreshesTheMemoStream) {
  auto* memo = fx->AddComponent<TppMemo>(nullptr);
  memo->SetText("a\nb\r\nc");
  EXPECT_EQ(ToVector(memo->GetLines()), (Lines{"a", "b", "c"}));
  EXPECT_EQ(memo->GetText(), "a\r\nb\r\nc\r\n");
  memo->GetLines()->Add("d");
  std::unique_ptr<char[]> buffer = memo->GetMemoBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_STREQ(buffer.get(), "a\r\nb\r\nc\r\nd\r\n");
  memo->SetText("");
  EXPECT_EQ(memo->GetMemoBuffer(), nullptr);
}

// ---- streams --------------------------------------------------------------------------------------

std::string ComponentToText(TComponent* aComponent) {
  TMemoryStream binary;
  WriteComponent(binary, aComponent);
  binary.SetPosition(0);
  TStringStream text;
  ObjectBinaryToText(binary, text);
  return text.GetDataString();
}

void ReadFromText(const std::string& aText, TComponent* aComponent) {
  TStringStream text(aText);
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  ReadComponent(binary, aComponent);
}

TEST_F(ppMemoTest, StreamCarriesTheMemoInThousandths) {
  auto* band = MakeBand();
  fx->report->SetUnits(utInches);
  auto* memo = MakeMemo(band, "first\r\nsecond");
  memo->SetKeepTogether(true);
  memo->SetmmBottomOffset(1500);
  memo->SetLeading(0.1f);
  TStringList tabs;
  tabs.Add("1");
  memo->SetTabStopPositions(&tabs);

  memo->SetUserName("SellerBlock");
  const std::string text = ComponentToText(memo);
  for (const char* expected : {"UserName = 'SellerBlock'", "Stretch = True", "KeepTogether = True", "CharWrap = False", "mmLeading = 2540",
                               "mmBottomOffset = 1500", "mmOverFlowOffset = 0", "'25400'", "'first'", "'second'"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  for (const char* absent : {"Leading = ", "BottomOffset = 0.", "Position"})
    EXPECT_EQ(text.find(std::string("\n  ") + absent), std::string::npos) << absent << "\n" << text;

  memo->Free();  // its UserName is free again
  auto* copy = new TppMemo(fx->owner);
  ReadFromText(text, copy);
  EXPECT_EQ(copy->GetUserName(), "SellerBlock");
  EXPECT_EQ(ToVector(copy->GetLines()), (Lines{"first", "second"}));
  EXPECT_TRUE(copy->GetStretch());
  EXPECT_TRUE(copy->GetKeepTogether());
  EXPECT_EQ(copy->GetmmLeading(), 2540);
  EXPECT_EQ(copy->GetmmBottomOffset(), 1500);
  EXPECT_EQ(ToVector(copy->GetmmTabStopPositions()), (Lines{"25400"}));
}

TEST_F(ppMemoTest, StreamReadsLegacyAndFloatingValues) {
  auto* memo = new TppMemo(fx->owner);
  ReadFromText(
      "object ppMemo9: TppMemo\r\n"
      "  mmLeading = 1234.9\r\n"
      "  mmStopPosition = 150000\r\n"
      "  Position = 3\r\n"
      "end\r\n",
      memo);
  EXPECT_EQ(memo->GetmmLeading(), 1234);
  EXPECT_EQ(memo->GetmmStopPosition(), 150000);
  EXPECT_EQ(ComponentToText(memo).find("\n  Position ="), std::string::npos);
}

// A negative leading, or one beyond the integer range (an old layout's
// Leading), is the reader's error, not a stored or wrapped value.
TEST_F(ppMemoTest, StreamRefusesALeadingOutOfRange) {
  for (const char* line : {"Leading = 1e30", "Leading = -3e9", "Leading = -2", "mmLeading = -1"}) {
    SCOPED_TRACE(line);
    auto* memo = new TppMemo(fx->owner);
    EXPECT_ANY_THROW(ReadFromText(std::string("object ppMemo9: TppMemo\r\n  ") + line + "\r\nend\r\n", memo));
    EXPECT_GE(memo->GetmmLeading(), 0);
    memo->Free();
  }
}

// ---- data memo -----------------------------------------------------------------------------------

TEST_F(ppMemoTest, DataMemoSuppressesRepeatedValuesUntilTheResetGroupBreaks) {
  auto* band = MakeBand();
  auto* memo = MakeMemo<TppDBMemo>(band, "");
  memo->SetTag(3);
  std::string current;
  memo->SetOnGetMemo(TppMemoEvent([&current](TObject*, TStrings* aLines) { aLines->SetText(current); }));
  memo->SetSuppressRepeatedValues(true);
  TppCommunicator group(nullptr);
  memo->SetResetGroup(&group);
  fx->report->SetPrinting(true);
  fx->engine->pageBottom = 200000;
  band->ResetGenerationState();

  struct Step {
    const char* text;
    bool groupBreak;  // the reset group breaks before this record
    bool prints;
  };
  const Step steps[] = {{"A", false, true}, {"A", false, false}, {"B", false, true},
                        {"B", true, true},  {"B", false, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    current = s.text;
    if (s.groupBreak) group.SendEventNotify(&group, evAfterGroupBreak, nullptr);
    fx->engine->SendEventNotify(fx->engine, evRecordTraversed, nullptr);
    const PageResult page = RunPage(band, memo);
    EXPECT_EQ(page.drawn, s.prints);
    if (s.prints) {
      EXPECT_EQ(page.lines, (Lines{s.text}));
    }
  }
  fx->report->SetPrinting(false);
}

// A record whose text overflows prints its continuation on the next page:
// the continuation is the same record, not a repeated value.
TEST_F(ppMemoTest, DataMemoSuppressingRepeatsStillContinuesAnOverflow) {
  auto* band = MakeBand();
  auto* memo = MakeMemo<TppDBMemo>(band, "");
  memo->SetTag(3);
  const std::string text = NumberedLines(6);
  memo->SetOnGetMemo(TppMemoEvent([&text](TObject*, TStrings* aLines) { aLines->SetText(text); }));
  memo->SetSuppressRepeatedValues(true);
  fx->report->SetPrinting(true);
  fx->engine->pageBottom = kTop + 3 * kLine + 100;
  band->ResetGenerationState();
  fx->engine->SendEventNotify(fx->engine, evRecordTraversed, nullptr);

  std::vector<PageResult> pages;
  do {
    pages.push_back(RunPage(band, memo));
  } while (pages.back().bandOutOfSpace && static_cast<Integer>(pages.size()) < kMaxPages);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_EQ(Concat(pages), NumberedList(1, 6));
  EXPECT_FALSE(memo->GetOverFlow());
  fx->report->SetPrinting(false);
}

TEST_F(ppMemoTest, DataMemoLoadsTheFieldOfTheCurrentRecord) {
  auto* pipeline = new TMemoryPipeline(fx->owner);
  pipeline->AddColumn("Notes");
  pipeline->AddRow({Variant(std::string("first line\r\nsecond"))});
  pipeline->AddRow({Variant(std::string("third"))});
  auto* field = new TppField(fx->owner);
  field->SetFieldName("Notes");
  field->SetFieldAlias("Remarks");
  field->SetParent(pipeline);
  pipeline->Open();
  auto* memo = fx->AddComponent<TppDBMemo>(nullptr);
  memo->SetDataPipeline(pipeline);
  memo->SetDataField("Notes");

  EXPECT_EQ(ToVector(memo->GetLines()), (Lines{"first line", "second"}));
  EXPECT_EQ(memo->GetCaption(), "Remarks");
  pipeline->Next();
  // Every read of the lines reloads them from the current record.
  EXPECT_EQ(ToVector(memo->GetLines()), (Lines{"third"}));
  EXPECT_EQ(memo->GetText(), "third\r\n");

  memo->SetAutoDisplay(false);
  pipeline->First();
  EXPECT_EQ(ToVector(memo->GetLines()), (Lines{"third"}));
}

TEST_F(ppMemoTest, DataMemoTakesItsLinesFromAListenerOnlyWhilePrinting) {
  auto* band = MakeBand();
  auto* memo = MakeMemo<TppDBMemo>(band, "");
  TppCommunicator listener(nullptr);
  listener.SetEventSet(TppEventSet{evGetMemo});
  listener.SetOnEventNotify(TppEventNotifyEvent([](TObject*, TppCommunicator*, Integer aEventID, TraParamList* aParams) {
    if (aEventID != evGetMemo || !aParams) return;
    auto* lines = dynamic_cast<TStrings*>(std::get<TObject*>(aParams->FetchParamValue("Lines")));
    if (lines) lines->Add("from listener");
  }));
  memo->AddEventNotify(&listener);
  EXPECT_EQ(memo->GetLines()->GetCount(), 0);
  fx->report->SetPrinting(true);
  EXPECT_EQ(ToVector(memo->GetLines()), (Lines{"from listener"}));
  fx->report->SetPrinting(false);
  memo->RemoveEventNotify(&listener);
}

TEST_F(ppMemoTest, DataMemoRecordExtendsTheMemoRecord) {
  auto* band = MakeBand();
  auto* memo = MakeMemo<TppDBMemo>(band, "");
  EXPECT_EQ(memo->GetCacheRecordSize(), 18);
  EXPECT_TRUE(memo->IsDataAware());
  memo->SetOnGetMemo(TppMemoEvent([](TObject*, TStrings* aLines) { aLines->SetText("A"); }));
  memo->SetSuppressRepeatedValues(true);
  fx->report->SetPrinting(true);
  fx->engine->pageBottom = 200000;
  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({memo});
  band->ResetGenerationState();
  RunPage(band, memo);  // prints "A": printed once
  fx->engine->SendEventNotify(fx->engine, evRecordTraversed, nullptr);  // "A" again: repeated
  memo->SetResetOnCompute(true);
  cache.SaveToCache(0);
  TppCacheRecord record(18);
  memo->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetByte(10), 1);  // printed once
  EXPECT_EQ(record.GetByte(16), 1);  // repeated
  EXPECT_EQ(record.GetByte(17), 1);  // ResetOnCompute

  memo->Clear();
  memo->SetResetOnCompute(false);
  cache.RestoreFromCache(0);
  EXPECT_TRUE(memo->GetPrintedOnce());
  EXPECT_TRUE(memo->GetRepeated());
  EXPECT_TRUE(memo->GetResetOnCompute());
  fx->report->SetPrinting(false);
}

// ---- bridge ----------------------------------------------------------------------------------------

TEST_F(ppMemoTest, BridgeReadsAndWritesMemoProperties) {
  auto* band = MakeBand();
  auto* memo = MakeMemo(band, "x");
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(memo->ClassType());
  ASSERT_NE(rtti, nullptr);
  EXPECT_TRUE(rtti->WritePropertyValue(memo, "CharWrap", TraValue(true)));
  EXPECT_TRUE(memo->GetCharWrap());
  TraValue v;
  ASSERT_TRUE(rtti->ReadPropertyValue(memo, "Stretch", v));
  EXPECT_EQ(std::get<bool>(v), true);
  ASSERT_TRUE(rtti->ReadPropertyValue(memo, "PrintLines", v));
  EXPECT_EQ(std::get<TObject*>(v), memo->GetPrintLines());
  // Read-only members refuse writes.
  EXPECT_FALSE(rtti->WritePropertyValue(memo, "mmLeading", TraValue(Integer{5})));
  EXPECT_EQ(memo->GetmmLeading(), 0);
  TStringList names;
  rtti->ListMemberNames(memo->ClassType(), &names);
  for (const char* name : {"Text", "Lines", "TabStopPositions", "KeepTogether", "ShiftRelativeTo", "Band"})
    EXPECT_GE(names.IndexOf(name), 0) << name;

  auto* dbMemo = fx->AddComponent<TppDBMemo>(nullptr);
  const TraRTTI* dbRtti = TraRTTIClassRegistry::FindRTTIClass(dbMemo->ClassType());
  TStringList events;
  dbRtti->ListEventNames(dbMemo->ClassType(), &events);
  EXPECT_GE(events.IndexOf("OnGetMemo"), 0);
  std::unique_ptr<TraParamList> params = dbRtti->CreateParamList("OnGetMemo");
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->IndexOfParam("Lines"), 0);
}

// Code reading the memo stream through the bridge gets a memory stream that
// holds the lines as they are now, also after the lines changed.
TEST_F(ppMemoTest, BridgeMemoStreamHoldsTheLinesAsTheyAreNow) {
  auto* memo = MakeMemo(MakeBand(), "first");
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(memo->ClassType());
  TraMemberDescriptor desc;
  ASSERT_TRUE(rtti->DescribeMember(memo->ClassType(), "MemoStream", desc));
  EXPECT_EQ(desc.DataType, rkObject);
  ASSERT_NE(desc.ClassType, nullptr);
  EXPECT_EQ(desc.ClassType->ClassName(), "TMemoryStream");
  EXPECT_TRUE(desc.ReadOnly);
  TStringList names;
  rtti->ListMemberNames(memo->ClassType(), &names);
  EXPECT_GE(names.IndexOf("MemoStream"), 0);

  auto bytesRead = [&] {
    TraValue v;
    EXPECT_TRUE(rtti->ReadPropertyValue(memo, "MemoStream", v));
    auto* stream = dynamic_cast<TStreamObject*>(std::get<TObject*>(v));
    EXPECT_NE(stream, nullptr);
    if (!stream) return std::string("<no stream>");
    EXPECT_TRUE(stream->InheritsFrom(TStreamObject::StaticClass()));
    TStream& bytes = stream->Stream();
    std::string text(static_cast<size_t>(bytes.GetSize()), '\0');
    bytes.SetPosition(0);
    bytes.ReadBuffer(text.data(), bytes.GetSize());
    return text;
  };
  EXPECT_EQ(bytesRead(), "first\r\n");
  memo->GetLines()->Add("second");
  EXPECT_EQ(bytesRead(), "first\r\nsecond\r\n");
  memo->GetLines()->Clear();
  EXPECT_EQ(bytesRead(), "");
  EXPECT_FALSE(rtti->WritePropertyValue(memo, "MemoStream", TraValue(static_cast<TObject*>(nullptr))));
}

}  // namespace
