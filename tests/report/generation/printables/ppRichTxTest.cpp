// Rich texts generated page by page through a band: character ranges that
// continue across pages with no character repeated or lost (also when not
// one character fits, and when one line is taller than the page), keep-
// together, the page record and regeneration from it; the mail merge of
// tags and elements against the current record, with malformed input; the
// data rich text and its error text; the bridge.
//
// Measuring has no printer canvas: the rich text is laid out at the screen's
// 96 dpi. Line heights are taken from the layout itself (a calibration run)
// rather than assumed.
#include "report/generation/printables/ppRichTx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/TextUtils.h"
#include "platform/richtext/RichText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/model/ppCache.h"
#include "report/model/ppRegComp.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"

namespace {

// Positions and page bottoms share one vertical scale, so the room on a page is its bottom minus
// kTop: a bottom of 280000 leaves 270000.
constexpr Integer kTop = 10000;  // where every page's band starts
// Stops RunAll when a band reports out of space on page after page, so that a text making no
// progress fails on its page count instead of hanging the run.
constexpr Integer kMaxPages = 40;

// "Line 01" .. "Line n", one a paragraph.
std::string NumberedParagraphs(Integer aCount) {
  std::string text;
  for (Integer i = 1; i <= aCount; ++i) text += Format("Line %.2d", {i}) + (i < aCount ? "\r\n" : "");
  return text;
}

// What one page shows of a rich text.
struct PageResult {
  bool drawn = false;
  // Both ends are character positions in the document and the end is inclusive. An end below the
  // start means that a command was drawn but shows no characters.
  Integer start = -1, end = -1;  // the command's range
  std::string rtf;               // the command's document
  TRect box{0, 0, 0, 0};
  bool bandOutOfSpace = false;
  // The text of the command's range.
  std::string Text() const {
    // The drawn flag has to be tested as well: the defaults -1 and -1 would otherwise count as a
    // range of one character.
    if (!drawn || end < start) return {};
    TRichTextDocument doc;
    doc.LoadFromBytes(rtf);
    return doc.GetTextRange(start, end - start + 1);
  }
};

class ppRichTxTest : public ::testing::Test {
 protected:
  // The provider is set through a free function and so outlives a single fixture; clearing it
  // before each test keeps line breaks and heights from depending on what ran earlier.
  void SetUp() override { ppSetPrinterCanvasProvider(nullptr); }

  TPlainTestBand* MakeBand() {
    auto* band = fx->AddBand<TPlainTestBand>();
    band->SetPrintHeight(phDynamic);
    return band;
  }

  // Stretch is on, so the text takes the room it needs and goes on across pages; the height of
  // 5000 matters to a test that turns Stretch off. The width must stay the one FullHeight uses, or
  // lines could wrap differently and the measured heights would not apply.
  template <class R = TppRichText>
  R* MakeRichText(TppBand* aBand, const std::string& aText, Integer aTop = 0) {
    auto* rich = fx->AddComponent<R>(aBand);
    rich->SetmmLeft(0);
    rich->SetmmTop(aTop);
    rich->SetmmWidth(150000);
    rich->SetmmHeight(5000);
    rich->SetRichText(aText);
    rich->SetStretch(true);
    return rich;
  }

  // Generates aBand on a fresh page whose band area starts at kTop and ends
  // at aBottom; collects what the rich text drew.
  PageResult RunPage(TppCustomBand* aBand, Integer aBottom, bool aContentPrinted = false) {
    TppPage* page = fx->engine->GetPage();
    // All runs draw on the same page object, so the commands of the previous page must go first or
    // the loop below would collect them again.
    page->FreeDrawCommands();
    fx->engine->pageBottom = aBottom;
    fx->engine->SetPrintPosition(10000, kTop, 200000, kTop);
    // Tells the engine whether something already stands on this page. With content above it, a
    // text that finds no room may wait for the next page; on an empty page waiting would gain
    // nothing.
    fx->engine->SetContentPrinted(aContentPrinted);
    fx->engine->IncludePrintState(aBand->GetBandFlags());
    // The band hears of the new page before it generates, once the bottom, the position and the
    // print state are in place. Its generation state is not reset here, because a continued text
    // needs what the previous page left.
    aBand->NotifyPageStart();
    aBand->Generate();
    PageResult result;
    // This is the signal to continue: RunAll asks for another page as long as it is true.
    result.bandOutOfSpace = aBand->GetOutOfSpace();
    // A later rich text command overwrites an earlier one, so the result is meaningful for a band
    // with a single rich text. Other commands, such as a label's, are skipped.
    for (Integer i = 0; i < page->DrawCommandCount(); ++i) {
      auto* rich = dynamic_cast<TppDrawRichText*>(page->DrawCommands(i));
      if (!rich) continue;
      result.drawn = true;
      result.start = rich->GetStartCharPos();
      result.end = rich->GetEndCharPos();
      result.rtf = rich->GetRtf();
      result.box = TRect{rich->GetLeft(), rich->GetTop(), rich->GetLeft() + rich->GetWidth(),
                         rich->GetTop() + rich->GetHeight()};
    }
    return result;
  }

  // Runs pages until the band fits; the bottom of page n is aBottoms[n] (the
  // last one for all further pages).
  std::vector<PageResult> RunAll(TppCustomBand* aBand, const std::vector<Integer>& aBottoms,
                                 const std::vector<bool>& aContentPrinted = {}) {
    std::vector<PageResult> pages;
    // Reset once for the whole run. A reset per page would lose the position reached and start the
    // text over on each page.
    aBand->ResetGenerationState();
    do {
      const size_t n = pages.size();
      // The index is held at the last entry, so {a, b} gives a, b, b and so on. aBottoms needs at
      // least one entry, since size() - 1 wraps round for an empty vector.
      pages.push_back(RunPage(aBand, aBottoms[std::min(n, aBottoms.size() - 1)],
                              n < aContentPrinted.size() && aContentPrinted[n]));
    } while (pages.back().bandOutOfSpace && static_cast<Integer>(pages.size()) < kMaxPages);
    return pages;
  }

  // The height the whole of aText takes in a stretching rich text.
  Integer FullHeight(const std::string& aText) {
    // A separate fixture does the measuring, so the band, page and engine of the running test keep
    // their state.
    TGenerationFixture calibration;
    auto* band = calibration.AddBand<TPlainTestBand>();
    band->SetPrintHeight(phDynamic);
    auto* rich = calibration.AddComponent<TppRichText>(band);
    rich->SetmmWidth(150000);
    rich->SetRichText(aText);
    rich->SetStretch(true);
    calibration.engine->pageBottom = 280000;
    calibration.engine->SetPrintPosition(10000, kTop, 200000, kTop);
    calibration.engine->IncludePrintState(band->GetBandFlags());
    band->ResetGenerationState();
    band->NotifyPageStart();
    band->Generate();
    // The space used is the full height only if everything fitted on this one page; an overflow
    // would make it the height of a part.
    EXPECT_FALSE(rich->GetOverFlow());
    return rich->GetSpaceUsed();
  }

  // The pages' ranges are consecutive and cover aText's characters once.
  static void ExpectCoveredOnce(const std::vector<PageResult>& aPages, const std::string& aText) {
    TRichTextDocument whole;
    whole.LoadFromBytes(aText);
    std::string joined;
    Integer next = 0;
    for (size_t p = 0; p < aPages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      if (!aPages[p].drawn || aPages[p].end < aPages[p].start) continue;
      // A repeated character makes the start smaller than next, a lost one makes it larger. With a
      // first page of 0 to 9, the second has to start at 10.
      EXPECT_EQ(aPages[p].start, next);
      next = aPages[p].end + 1;
      joined += aPages[p].Text();
    }
    // Consecutive ranges alone would not notice a missing tail; comparing the joined text with the
    // whole document does.
    EXPECT_EQ(joined, whole.GetText());
  }

  void Fresh() {
    // Resetting first destroys the old fixture before the new one is built, where a plain
    // assignment would build the new one first. Afterwards fx must be set again, and bands and
    // components must be made anew rather than reused from an earlier case.
    owned_.reset();
    owned_ = std::make_unique<TGenerationFixture>();
    fx = owned_.get();
  }

  // Must be declared before fx, whose initializer reads it; members are initialized in the order
  // of their declaration.
  std::unique_ptr<TGenerationFixture> owned_ = std::make_unique<TGenerationFixture>();
  TGenerationFixture* fx = owned_.get();
};

// ---- continuation across pages ------------------------------------------------------------

TEST_F(ppRichTxTest, ThreePagesCarryTheWholeDocumentAndConsecutiveRanges) {
  const std::string text = NumberedParagraphs(30);
  const Integer full = FullHeight(text);
  ASSERT_GT(full, 0);
  auto* band = MakeBand();
  auto* rich = MakeRichText(band, text);
  // A third of the text a page (and a little).
  const std::vector<PageResult> pages = RunAll(band, {kTop + full / 3 + full / 60});
  // Thirty lines at full / 3 make ten a page, and full / 60 adds half a line. That slack absorbs
  // the rounding of the integer divisions but is too small for an eleventh line, so the count is
  // exactly three.
  ASSERT_EQ(pages.size(), 3u);
  for (const PageResult& p : pages) {
    EXPECT_TRUE(p.drawn);
    EXPECT_EQ(p.rtf, pages[0].rtf);  // the whole document every time
    EXPECT_EQ(p.box.Top, kTop);
  }
  ExpectCoveredOnce(pages, text);
  // The end is inclusive, so the last character of a text of length n is n - 1.
  EXPECT_EQ(pages.back().end, rich->GetRichEdit()->GetTextLength() - 1);
  EXPECT_FALSE(rich->GetOverFlow());
}

TEST_F(ppRichTxTest, NotOneCharacterFittingContinuesOnTheNextPageWithNothingLost) {
  const std::string text = NumberedParagraphs(12);
  const Integer full = FullHeight(text);
  const Integer line = full / 12;
  // A room of 5 is half a line, 45 is four and a half lines and 200 is twenty. In the second case
  // four lines go on page one, none on page two and the other eight on page three.
  struct Case {
    const char* what;
    std::vector<Integer> rooms;  // per page, in lines (tenths)
    std::vector<bool> contentPrinted;
  };
  const Case cases[] = {
      {"at the start, below other content", {5, 200}, {true}},
      {"in the middle, below other content", {45, 5, 200}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new engine, page and band, since the previous one has left its generation
    // state and components behind.
    Fresh();
    auto* band = MakeBand();
    MakeRichText(band, text);
    std::vector<Integer> bottoms;
    for (Integer room : c.rooms) bottoms.push_back(kTop + line * room / 10);
    const std::vector<PageResult> pages = RunAll(band, bottoms, c.contentPrinted);
    ASSERT_EQ(pages.size(), c.rooms.size());
    // The page without room shows nothing of the text.
    const size_t empty = c.rooms.size() - 2;
    // Either outcome is accepted, no command at all or a command with an empty range, because both
    // show no text.
    EXPECT_TRUE(!pages[empty].drawn || pages[empty].end < pages[empty].start);
    ExpectCoveredOnce(pages, text);
  }
}

TEST_F(ppRichTxTest, ALineTallerThanThePageIsPlacedSoThatGenerationEnds) {
  // A 72-point line between two small ones; the page holds less than it.
  const std::string text = "{\\rtf1 {\\fs20 small one}\\par {\\fs144 Huge}\\par {\\fs20 small two}}";
  // Measured from a document holding just the small line, so the page can be sized at three small
  // lines: enough for either neighbour, too little for the tall line.
  const Integer smallLine = FullHeight("{\\rtf1 {\\fs20 small one}}");
  auto* band = MakeBand();
  MakeRichText(band, text);
  // No page is marked as having content, so the tall line stands first on its page and must be
  // placed although it does not fit. Deferring it again would find the same room on the next page,
  // without end.
  const std::vector<PageResult> pages = RunAll(band, {kTop + 3 * smallLine});
  ASSERT_LT(pages.size(), static_cast<size_t>(kMaxPages));
  ASSERT_EQ(pages.size(), 3u);
  // The paragraph break belongs to the line it ends and counts as one character, "\r".
  EXPECT_EQ(pages[1].Text(), "Huge\r");
  ExpectCoveredOnce(pages, text);
}

TEST_F(ppRichTxTest, KeepTogetherBelowContentRestartsFromTheFirstCharacterOnTheNextPage) {
  const std::string text = NumberedParagraphs(8);
  const Integer line = FullHeight(text) / 8;
  struct Case {
    Integer paragraphs;
    size_t pages;
  };
  // Page one has room for five lines below the label, so both texts move on whole. Eight lines
  // then fit on page two; twenty exceed even a full page and are split into ten and ten, which
  // makes three pages.
  for (const Case& c : {Case{8, 2}, Case{20, 3}}) {
    SCOPED_TRACE(c.paragraphs);
    Fresh();
    auto* band = MakeBand();
    auto* label = fx->AddComponent<TppLabel>(band);
    label->SetCaption("Seller");
    label->SetmmTop(0);
    label->SetmmHeight(line);
    auto* rich = MakeRichText(band, NumberedParagraphs(c.paragraphs), line);
    rich->SetKeepTogether(true);
    // Five lines below the label on the first page, ten on the others.
    const std::vector<PageResult> pages = RunAll(band, {kTop + 6 * line + line / 2, kTop + 10 * line + line / 2});
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_TRUE(!pages[0].drawn || pages[0].end < pages[0].start);
    // Nothing of the five lines that would have fitted may be counted as printed, so the second
    // page begins at character 0.
    EXPECT_EQ(pages[1].start, 0);
    ExpectCoveredOnce(pages, NumberedParagraphs(c.paragraphs));
    // The flag must be clear again at the end. If it stayed set, a later text would be treated as
    // one that had already been moved.
    EXPECT_FALSE(rich->GetKeptTogether());
  }
}

// ---- page state -------------------------------------------------------------------------------

TEST_F(ppRichTxTest, PageRecordLayoutAndRegenerationFromIt) {
  const std::string text = NumberedParagraphs(20);
  const Integer line = FullHeight(text) / 20;
  auto* band = MakeBand();
  auto* rich = MakeRichText(band, text);
  EXPECT_EQ(rich->GetCacheRecordSize(), 20);
  // Six and a half lines of room print six a page, so twenty paragraphs take 6, 6, 6 and 2 lines
  // on four pages.
  const Integer bottom = kTop + 6 * line + line / 2;

  TppCacheManager cache(nullptr);
  cache.ResetForCacheables({band, rich});
  band->ResetGenerationState();
  std::vector<PageResult> first;
  do {
    first.push_back(RunPage(band, bottom));
    // Saved after the page is generated, so record n holds the state at the end of page n, counted
    // from 0. That is the state from which page n + 1 continues.
    cache.SaveToCache(static_cast<Integer>(first.size()) - 1);
  } while (first.back().bandOutOfSpace && first.size() < 10u);
  ASSERT_EQ(first.size(), 4u);

  TppCacheRecord record(20);
  // The flags are single bytes at fixed offsets and the two positions are integers at 12 and 16,
  // the last of which ends the 20-byte record. Moving a field changes what these reads find.
  rich->ReadCacheRecord(0, record);
  EXPECT_EQ(record.GetByte(0), 1);  // DrawComponent
  EXPECT_EQ(record.GetByte(2), 0);  // KeptTogether
  EXPECT_EQ(record.GetByte(3), 1);  // OverFlow
  EXPECT_EQ(record.GetByte(8), 0);  // PartialGeneration
  EXPECT_EQ(record.GetInteger(12), first[0].start);
  EXPECT_EQ(record.GetInteger(16), first[0].end);

  // Going back and then skipping ahead shows that a page depends on the restored record and not on
  // the page generated last. Page 0 is left out because no record precedes it.
  for (Integer p : {2, 1, 3}) {
    SCOPED_TRACE(p);
    cache.RestoreFromCache(p - 1);
    const PageResult again = RunPage(band, bottom);
    EXPECT_EQ(again.start, first[static_cast<size_t>(p)].start);
    EXPECT_EQ(again.end, first[static_cast<size_t>(p)].end);
    EXPECT_EQ(again.bandOutOfSpace, first[static_cast<size_t>(p)].bandOutOfSpace);
  }
}

TEST_F(ppRichTxTest, AFixedBoxShowsTheWholeDocumentInItsHeight) {
  auto* band = MakeBand();
  auto* rich = MakeRichText(band, NumberedParagraphs(30));
  rich->SetStretch(false);
  const std::vector<PageResult> pages = RunAll(band, {280000});
  ASSERT_EQ(pages.size(), 1u);
  const PageResult& page = pages[0];
  EXPECT_EQ(page.start, 0);
  // Without Stretch the range ends at the text length itself, not at length - 1 as it does for the
  // last page of a stretching text.
  EXPECT_EQ(page.end, rich->GetRichEdit()->GetTextLength());
  EXPECT_EQ(page.box.Bottom - page.box.Top, 5000);
}

// ---- mail merge -------------------------------------------------------------------------------

class ppRichTxMergeTest : public ppRichTxTest {
 protected:
  void SetUp() override {
    ppRichTxTest::SetUp();
    // The first record carries the hard values: a null Note, an Evil field holding a complete
    // element for the other pipeline and an Echo field holding a tag. Both would be merged a
    // second time if inserted data were scanned again.
    customers = NewDataPipeline(fx->owner, "plCustomer",
                                {{"FirstName"}, {"Total", dtDouble}, {"Note"}, {"Evil"}, {"Echo"}},
                                {{Variant("Ana"), Variant(1234.5), Null(),
                                  Variant("<DBTEXT DATAPIPELINE='plOther'>City</DBTEXT>"), Variant("<FirstName>")},
                                 {Variant("Bo"), Variant(7.0), Variant("n"), Variant(""), Variant("")}});
    // Gives the field an alias that differs from its name, so that a tag can be tested with either
    // one.
    for (Integer i = 0; i < customers->GetFieldCount(); ++i)
      if (customers->GetField(i)->GetFieldName() == "FirstName") customers->GetField(i)->SetFieldAlias("Nick");
    other = NewDataPipeline(fx->owner, "plOther", {{"City"}}, {{Variant("Split")}});
    customers->Open();
    other->Open();
    // Tags and elements that name no pipeline take their fields from the report's pipeline.
    fx->report->SetDataPipeline(customers);
    band = MakeBand();
  }
  // TearDown runs before the fixture's members are destroyed, so the pipelines still exist here.
  // Tests of this class must not call Fresh(), which would leave customers, other and band
  // pointing at the old fixture.
  void TearDown() override {
    customers->Close();
    other->Close();
  }

  // aText merged into the current record.
  std::string Merge(const std::string& aText, bool aMailMerge = true) {
    auto* rich = MakeRichText(band, aText);
    rich->SetMailMerge(aMailMerge);
    // Merges directly, without generating the band, so the result is the text itself and not what
    // fits on a page.
    rich->MergeFieldTags();
    return rich->GetPlainText();
  }

  TMemoryPipeline* customers = nullptr;
  TMemoryPipeline* other = nullptr;
  TPlainTestBand* band = nullptr;
};

TEST_F(ppRichTxMergeTest, TagsAndElementsTakeTheCurrentRecord) {
  struct Case {
    const char* text;
    const char* merged;
  };
  // An unknown name is handled in two ways: a plain tag stays as written, while a well-formed
  // element gives empty text, as a null field does. In the nested case the inner element is merged
  // and the outer one stays, because the merged text is not scanned again.
  const Case cases[] = {
      {"Dear <FirstName>, total <DBTEXT DISPLAYFORMAT='#,##0.00'>Total</DBTEXT>", "Dear Ana, total 1,234.50"},
      {"<Nick> by alias", "Ana by alias"},
      {"<firstname> in any case", "Ana in any case"},
      {"<Nobody> stays", "<Nobody> stays"},
      {"<a> b >", "<a> b >"},
      {"> x <FirstName", "> x <FirstName"},
      {"<DBTEXT DATAPIPELINE='plOther'>City</DBTEXT> city", "Split city"},
      {"<dbtext datapipeline='plOther'>City</dbtext>", "Split"},
      {"[<DBTEXT>Note</DBTEXT>]", "[]"},
      {"[<DBTEXT>Nothing</DBTEXT>]", "[]"},
      // Malformed elements stay as written, and what follows still merges.
      {"<DBTEXT DISPLAYFORMAT='#,##0.00>Total</DBTEXT>", "<DBTEXT DISPLAYFORMAT='#,##0.00>Total</DBTEXT>"},
      {"<DBTEXT>Total and no end", "<DBTEXT>Total and no end"},
      {"</DBTEXT> first, <DBTEXT>FirstName</DBTEXT>", "</DBTEXT> first, Ana"},
      {"<DBTEXT><DBTEXT>FirstName</DBTEXT></DBTEXT>", "<DBTEXT>Ana</DBTEXT>"},
      {"<DBTEXTX>FirstName</DBTEXT>", "<DBTEXTX>FirstName</DBTEXT>"},
      // What data brings in is never read as a tag.
      {"<Evil>!", "<DBTEXT DATAPIPELINE='plOther'>City</DBTEXT>!"},
      {"<Echo>", "<FirstName>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Merge(c.text), c.merged);
  }
  // With MailMerge off, MergeFieldTags leaves even a valid tag alone.
  EXPECT_EQ(Merge("<FirstName>", false), "<FirstName>");
}

TEST_F(ppRichTxMergeTest, EachRecordMergesIntoTheTagsAsStored) {
  const std::string text = "Dear <FirstName>";
  auto* rich = MakeRichText(band, text);
  rich->SetMailMerge(true);
  Integer merges = 0;
  rich->SetOnMailMerge(TNotifyEvent([&](TObject*) { ++merges; }));
  band->InitializeObjects();
  band->ResetGenerationState();
  for (const char* name : {"Ana", "Bo"}) {
    SCOPED_TRACE(name);
    // Generation merges for the record current at that moment, so the pipeline has to stand on the
    // right record before the page is run.
    const PageResult page = RunPage(band, 280000);
    EXPECT_EQ(page.Text(), std::string("Dear ") + name);
    // Puts the stored tags back. Without this step the second record would find "Dear Ana" with no
    // tag left to merge, and Bo's page would show Ana.
    band->DoAfterPrint();
    EXPECT_EQ(rich->GetPlainText(), text);  // the tags are back
    customers->Next();
  }
  // The event fires once for a record: two records, two merges.
  EXPECT_EQ(merges, 2);
}

// ---- data rich text ----------------------------------------------------------------------------

// A pipeline whose field cannot be read.
class TFailingPipeline : public TMemoryPipeline {
 public:
  using TMemoryPipeline::TMemoryPipeline;
  // Throws on reading the value, after the pipeline has been opened normally, so the failure
  // arises while the rich text loads its field. The exception has to end as error text and not
  // leave GetRichTextStream.
  std::string GetFieldAsString(const std::string&) override { throw Exception("the database went away"); }
};

TEST_F(ppRichTxTest, ADataRichTextLoadsItsFieldOrShowsTheErrorText) {
  // Ten groups beyond the reader's depth limit, on top of the outer one, so the case keeps
  // exceeding the limit if the constant changes.
  const std::string tooDeep = "{\\rtf1" + std::string(TRichTextLimits::MaxGroupDepth + 10, '{') + "x}";
  struct Case {
    const char* what;
    bool failingPipeline;
    std::string value;
    std::string shown;
  };
  const Case cases[] = {
      {"RTF", false, "{\\rtf1 Hello {\\b bold}}", "Hello bold"},
      {"plain text", false, "just text", "just text"},
      {"RTF beyond the reader's bounds", false, tooDeep, "Error loading rich text."},
      {"a field that cannot be read", true, "x", "Error loading rich text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    TMemoryPipeline* pipeline =
        c.failingPipeline ? new TFailingPipeline(fx->owner) : new TMemoryPipeline(fx->owner);
    pipeline->SetName("plDocs");
    pipeline->AddColumn("Doc");
    pipeline->AddRow({Variant(c.value)});
    // The fields are created from the columns, so this comes after AddColumn and before Open.
    pipeline->CreateFields();
    pipeline->Open();
    auto* rich = fx->AddComponent<TppDBRichText>(MakeBand());
    rich->SetDataPipeline(pipeline);
    rich->SetDataField("Doc");
    // Called for its effect: asking for the stream makes the rich text load its field. No page is
    // generated.
    rich->GetRichTextStream();
    EXPECT_EQ(rich->GetPlainText(), c.shown);
    pipeline->Close();
  }
}

TEST_F(ppRichTxTest, ADataRichTextTakesTheHandlersText) {
  // No pipeline or field is set, so the handler is the sole source of the text. What it puts into
  // aText is read as RTF, like a field's value.
  auto* rich = fx->AddComponent<TppDBRichText>(MakeBand());
  rich->SetOnGetRichText(TppGetTextEvent([](TObject*, std::string& aText) { aText = "{\\rtf1 from handler}"; }));
  rich->GetRichTextStream();
  EXPECT_EQ(rich->GetPlainText(), "from handler");
}

// ---- document operations --------------------------------------------------------------------

TEST_F(ppRichTxTest, RichTextStopsAtTheFirstNulAndSearchesAndSelects) {
  // The explicit length of 16 keeps the NUL and "gamma" in the string; without it the constructor
  // would stop at the NUL and the cut would go untested.
  auto* rich = MakeRichText(fx->AddBand<TPlainTestBand>(), std::string("alpha beta\0gamma", 16));
  EXPECT_EQ(rich->GetPlainText(), "alpha beta");
  // The two flags are whole word and match case. "beta" begins at 6, after the six characters of
  // "alpha "; matching case rejects "BETA", and whole word rejects "alp" because it is just part
  // of "alpha".
  EXPECT_EQ(rich->FindText("BETA", 0, 10, false, false), 6);
  EXPECT_EQ(rich->FindText("BETA", 0, 10, false, true), -1);
  EXPECT_EQ(rich->FindText("alp", 0, 10, true, false), -1);
  rich->SetSelStart(6);
  rich->SetSelLength(4);
  EXPECT_EQ(rich->GetSelText(), "beta");
  // Replaces the selected characters 6 to 9, so the new word takes the place of "beta" instead of
  // being inserted beside it.
  rich->SetSelText("gamma");
  EXPECT_EQ(rich->GetPlainText(), "alpha gamma");
  // The RichText property answers the document as RTF, which loads back;
  // so does a file.
  auto* copy = MakeRichText(fx->AddBand<TPlainTestBand>(), rich->GetRichText());
  EXPECT_EQ(copy->GetPlainText(), "alpha gamma");
  // The process id keeps test runs going on at the same time from writing to the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("pprichtx-" + std::to_string(::getpid()) + ".rtf")).string();
  rich->SaveToFile(file);
  auto* loaded = MakeRichText(fx->AddBand<TPlainTestBand>(), "");
  loaded->LoadFromFile(file);
  std::filesystem::remove(file);
  EXPECT_EQ(loaded->GetPlainText(), "alpha gamma");
  EXPECT_EQ(loaded->GetRichText(), rich->GetRichText());
}

// ---- bridge ---------------------------------------------------------------------------------------

TEST_F(ppRichTxTest, BridgeMembersDescribeAndAnswer) {
  struct Case {
    TClass objectClass;
    const char* name;
    TraRTTIKind kind;
    const char* className;
    bool readOnly;
  };
  const Case cases[] = {
      {TppRichText::StaticClass(), "EndCharPos", rkInteger, "", true},
      {TppRichText::StaticClass(), "StartCharPos", rkInteger, "", true},
      {TppRichText::StaticClass(), "RichText", rkString, "", false},
      {TppRichText::StaticClass(), "RichTextStream", rkObject, "TMemoryStream", true},
      {TppRichText::StaticClass(), "RichTextStrings", rkObject, "TStrings", true},
      {TppRichText::StaticClass(), "Paragraph", rkObject, "TParaAttributes", true},
      {TppRichText::StaticClass(), "SelAttributes", rkObject, "TTextAttributes", true},
      {TppRichText::StaticClass(), "PlainText", rkString, "", true},
      {TppRichText::StaticClass(), "SelLength", rkInteger, "", false},
      {TppRichText::StaticClass(), "SelStart", rkInteger, "", false},
      {TppRichText::StaticClass(), "SelText", rkString, "", false},
      {TppDBRichText::StaticClass(), "AutoDisplay", rkBoolean, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectClass->ClassName() + "." + c.name);
    const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(c.objectClass);
    ASSERT_NE(rtti, nullptr);
    TraMemberDescriptor desc;
    ASSERT_TRUE(rtti->DescribeMember(c.objectClass, c.name, desc));
    EXPECT_EQ(desc.DataType, c.kind);
    // Members that are not objects have no class, so a null ClassType is mapped to the empty name
    // used in the table.
    EXPECT_EQ(desc.ClassType ? desc.ClassType->ClassName() : std::string(), c.className);
    EXPECT_EQ(desc.ReadOnly, c.readOnly);
  }

  auto* rich = MakeRichText(fx->AddBand<TPlainTestBand>(), "find the word here");
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(rich->ClassType());
  TStringList members;
  rtti->ListMemberNames(rich->ClassType(), &members);
  for (const char* name : {"PlainText", "FindText", "LoadFromFile", "LoadFromRTFStream", "SaveToFile",
                           "SaveToRTFStream", "RichText", "RichTextStream", "SelText"})
    EXPECT_GE(members.IndexOf(name), 0) << name;
  TStringList events;
  rtti->ListEventNames(rich->ClassType(), &events);
  EXPECT_GE(events.IndexOf("OnGetRichText"), 0);
  EXPECT_GE(events.IndexOf("OnMailMerge"), 0);
  std::unique_ptr<TraParamList> params = rtti->CreateParamList("FindText");
  ASSERT_NE(params, nullptr);
  std::string search = "word";
  // The length covers all 18 characters of the text. The result starts at -2, which is neither a
  // position nor the -1 of a failed search, so a call that never writes it is noticed.
  Integer start = 0, length = 18, result = -2;
  bool wholeWord = true, matchCase = true;
  // Parameters are bound by address, in the order of FindText's arguments with the result last, so
  // these variables must live until InvokeMethod has returned.
  params->BindParam(0, &search);
  params->BindParam(1, &start);
  params->BindParam(2, &length);
  params->BindParam(3, &wholeWord);
  params->BindParam(4, &matchCase);
  params->BindParam(5, &result);
  ASSERT_TRUE(rtti->InvokeMethod(rich, "FindText", params.get()));
  // "find the " has nine characters, so the word starts at 9.
  EXPECT_EQ(result, 9);
}

// Code moves a document from one rich text to another through the bridge
// alone: SaveToRTFStream into a stream object, LoadFromRTFStream from it,
// and RichTextStream holds the document each text shows.
TEST_F(ppRichTxTest, BridgeStreamsADocumentFromOneRichTextToAnother) {
  TPlainTestBand* band = fx->AddBand<TPlainTestBand>();
  auto* source = MakeRichText(band, "alpha beta gamma");
  auto* target = MakeRichText(band, "old words");
  const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(source->ClassType());
  auto call = [&](TppRichText* aText, const char* aMethod, TObject* aStream) {
    std::unique_ptr<TraParamList> params = rtti->CreateParamList(aMethod);
    EXPECT_NE(params, nullptr);
    // EXPECT does not leave the function, and ASSERT cannot be used in a lambda that returns a
    // value, so the null pointer is guarded by hand.
    if (!params) return false;
    EXPECT_EQ(params->IndexOfParam("aStream"), 0);
    // Binds the address of the local pointer, not the stream itself, which is how a nil stream can
    // be passed too.
    params->BindParam(0, &aStream);
    return rtti->InvokeMethod(aText, aMethod, params.get());
  };
  auto streamRead = [&](TppRichText* aText) {
    TraValue v;
    EXPECT_TRUE(rtti->ReadPropertyValue(aText, "RichTextStream", v));
    auto* stream = dynamic_cast<TMemoryStreamObject*>(std::get<TObject*>(v));
    EXPECT_NE(stream, nullptr);
    return stream ? std::string(static_cast<const char*>(stream->GetMemory()), static_cast<size_t>(stream->GetSize()))
                  : std::string();
  };

  TMemoryStreamObject carried;
  ASSERT_TRUE(call(source, "SaveToRTFStream", &carried));
  ASSERT_GT(carried.GetSize(), 0);
  // Saving and loading use the same stream object, so it is rewound for the load to begin at the
  // first byte written.
  carried.SetPosition(0);
  ASSERT_TRUE(call(target, "LoadFromRTFStream", &carried));
  EXPECT_EQ(target->GetPlainText(), "alpha beta gamma");
  EXPECT_EQ(streamRead(target), streamRead(source));
  EXPECT_NE(streamRead(target).find("alpha beta gamma"), std::string::npos);

  // A nil stream loads and saves nothing; an object that is no stream is
  // refused before the text changes.
  EXPECT_TRUE(call(target, "LoadFromRTFStream", nullptr));
  EXPECT_TRUE(call(target, "SaveToRTFStream", nullptr));
  // source is an object but a rich text and no stream, so the bridge must check the type of the
  // argument before the method runs.
  EXPECT_THROW(call(target, "LoadFromRTFStream", source), ERTTIError);
  // Checked after all three calls, so it also shows that the nil load did not clear the text.
  EXPECT_EQ(target->GetPlainText(), "alpha beta gamma");
}

// The rich texts are on the palette (and so known to layout streams).
TEST(ppRichTxRegistration, TheRichTextsAreOnThePalette) {
  struct Case {
    const char* className;
    const char* page;
    Integer position;
    Integer hint;
  };
  const Case cases[] = {
      {"TppRichText", "Standard Components", 2, 351},
      {"TppDBRichText", "Data Components", 2, 352},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    const TppRegComponent* entry = ppFindRegisteredComponent(c.className);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetToolbarName(), c.page);
    EXPECT_EQ(entry->GetToolbarPosition(), c.position);
    EXPECT_EQ(entry->GetHintIndex(), c.hint);
    // The class registry and the palette entry must lead to the same class, or a component read
    // from a stream by name would differ from the one placed from the palette.
    EXPECT_EQ(GetClass(c.className), entry->GetComponentClass());
  }
}

}  // namespace
