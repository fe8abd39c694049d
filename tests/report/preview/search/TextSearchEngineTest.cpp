// The search engines: page walks through a real three-page report shown in
// a viewer (the cache, requested pages, walking forward, cancelling, an
// error inside a page's search), the hits of a text command, "Standard
// Search" beside "Full Search", and the engine registry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchHighlighter.h"
#include "report/preview/search/ppTextSearchOccurrence.h"
#include "report/preview/search/ppTextSearchPage.h"
#include "report/preview/search/ppTextSearchPageList.h"
#include "report/preview/search/ppTextSearchRichTextEngine.h"
#include "report/preview/search/ppTextSearchRichTextHighlighter.h"
#include "report/preview/search/ppTextSearchToolbox.h"
#include "tests/TestSupport.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"
#include "tests/report/preview/search/RichTextSample.h"
#include "tests/report/preview/search/SearchTestSupport.h"

namespace {

// Counts the engine's (and the report's) yields to pending input and runs
// what the test asks at each.
class TYieldRecorder : public TppUserInterface {
 public:
  // The count goes up before the callback runs, so a callback reading it sees 1 at the first
  // yield.
  void ProcessMessages() override {
    ++yields;
    if (onYield) onYield();
  }
  Integer yields = 0;
  std::function<void()> onYield;
};

using searchtest::RaisesMessage;
using searchtest::THighlighterPair;

// The result pages' numbers, in list order.
std::vector<Integer> ResultPages(const TppTextSearchEngine& aEngine) {
  std::vector<Integer> pages;
  for (Integer i = 0; i < aEngine.GetResults()->PageCount(); ++i)
    pages.push_back(aEngine.GetResults()->GetPage(i)->GetPageNo());
  return pages;
}

// ---- page walks through a generated report ----------------------------------------------------

class EngineWalk : public ::testing::Test {
 protected:
  // The order matters. The viewer gets its report before the report prints, so that page 1 has a
  // viewer to appear in. The engine gets the viewer last, because SetViewer refuses a viewer
  // without a publisher, and a viewer that was never given a report has none.
  void SetUp() override {
    EnsureGuiSystem();
    // A fixed resolution keeps the screen layout from depending on the machine the test runs on.
    // The provider is global, so TearDown takes it off again.
    ppSetScreenResolutionProvider([] { return 96; });
    report.reset(dynamic_cast<TppReport*>(ReadBinary(TextToBinary(ThreePageScreenLayout()), nullptr)));
    ASSERT_NE(report, nullptr);
    report->SetCachePages(true);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(800);
    form->SetClientHeight(600);
    viewer = new TppViewer(form.get());
    viewer->SetParent(form.get());
    viewer->SetAlign(alClient);
    viewer->SetReport(report.get());
    form->Show();
    // Printing stops once the first page is shown: just one page is cached here, and the tests
    // that need more send the viewer further.
    report->PrintToDevices();
    ASSERT_EQ(viewer->AbsolutePageNo(), 1);
    engine->SetViewer(viewer);
    engine->SetTextSearchSettings(&settings);
    engine->SetStartPageNo(1);
  }
  // What refers to something goes before the thing it refers to: the engine holds the viewer, the
  // form owns the viewer, and the viewer shows the report.
  void TearDown() override {
    engine.reset();
    form.reset();
    report.reset();
    ppSetScreenResolutionProvider(nullptr);
  }

  TppPublisher* Publisher() const { return report->GetPublisher(); }
  // The viewer's device is back on the publisher and the off-screen one off.
  ::testing::AssertionResult ViewerHasItsDevice() const {
    // One is the resting value of the count. A walk has to come back to it whether it ends
    // normally, is cancelled or throws, otherwise the viewer stays cut off from the publisher.
    if (engine->GetActivationCount() != 1)
      return ::testing::AssertionFailure() << "activation count " << engine->GetActivationCount();
    if (viewer->GetScreenDevice()->GetPublisher() != Publisher())
      return ::testing::AssertionFailure() << "the viewer's device is off the publisher";
    if (engine->GetOffScreenDevice()->GetPublisher())
      return ::testing::AssertionFailure() << "the off-screen device is on the publisher";
    if (viewer->GetReport() != report.get()) return ::testing::AssertionFailure() << "the viewer lost its report";
    return ::testing::AssertionSuccess();
  }

  // Declared first, so the pair is registered before the other members are built and unregistered
  // after they are destroyed.
  THighlighterPair textPair{TppDrawText::StaticClass(), TppTextSearchSelectionHighlighter::StaticClass()};
  TComponentPtr<TppReport> report;
  TComponentPtr<TForm> form{new TForm(nullptr)};
  TppViewer* viewer = nullptr;
  // The engine keeps being used with this object's address, so the settings are declared before
  // the engine and outlive it.
  TppTextSearchSettings settings;
  TComponentPtr<TppTextSearchRichTextEngine> engine{new TppTextSearchRichTextEngine(nullptr)};
};

TEST_F(EngineWalk, AFullyCachedReportIsSearchedToItsEndInOneCall) {
  // Going to the last page makes and caches all three pages; going back puts the viewer on page 1,
  // where the search starts.
  viewer->LastPage();
  viewer->FirstPage();
  ASSERT_EQ(Publisher()->GetCachedPageCount(), 3);
  EXPECT_TRUE(engine->Search("quote"));
  EXPECT_EQ(ResultPages(*engine), (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(engine->FoundCount(), 6);
  EXPECT_TRUE(engine->GetAllPagesSearched());
  EXPECT_EQ(engine->GetGotoPageNo(), 1);
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  EXPECT_TRUE(ViewerHasItsDevice());
}

// With pages 1 and 2 cached, "quote" ends at page 1, and page 2 stays out of the results although
// it holds the word too. "gammapage" has no hit in the cache, so page 3 is made and the cached
// count goes from 2 to 3. "nowhere" also makes page 3, finds nothing and answers -1.
TEST_F(EngineWalk, APartlyCachedReportStopsAtTheFirstPageWithHits) {
  struct Case {
    std::string word;
    std::vector<Integer> resultPages;
    Integer gotoPageNo;
    Integer cachedAfter;  // pages made: page 3 only when the cache had no hit
  };
  const std::vector<Case> cases = {
      {"quote", {1}, 1, 2},
      {"betapage", {2}, 2, 2},
      {"gammapage", {3}, 3, 3},
      {"nowhere", {}, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Regenerating drops the pages the previous case had made. Visiting page 2 and returning then
    // leaves exactly two cached pages, which the assertion confirms before the search relies on
    // it.
    viewer->RegenerateReport();
    viewer->GotoPage(2);
    viewer->FirstPage();
    ASSERT_EQ(Publisher()->GetCachedPageCount(), 2);
    engine->Reset();
    engine->SetStartPageNo(1);
    EXPECT_EQ(engine->Search(c.word), c.gotoPageNo != -1);
    EXPECT_EQ(ResultPages(*engine), c.resultPages);
    EXPECT_EQ(engine->GetGotoPageNo(), c.gotoPageNo);
    EXPECT_EQ(Publisher()->GetCachedPageCount(), c.cachedAfter);
    // The viewer shows the page of the first hit.
    EXPECT_EQ(viewer->AbsolutePageNo(), c.gotoPageNo == -1 ? 1 : c.gotoPageNo);
    // The report counts as searched to its end just in the cases that had to make page 3; a stop
    // at an earlier hit leaves the flag false.
    EXPECT_EQ(engine->GetAllPagesSearched(), c.cachedAfter == 3);
    EXPECT_TRUE(ViewerHasItsDevice());
  }
}

// With one page cached, a start at page 2 finds nothing to search in the cache and has to ask for
// the page. Page 1 holds "quote" as well but lies before the start, and page 3 is not made because
// page 2 already has a hit, so the cached count ends at 2.
TEST_F(EngineWalk, AStartBeyondTheCacheGoesToRequestedPages) {
  ASSERT_EQ(Publisher()->GetCachedPageCount(), 1);
  engine->SetStartPageNo(2);
  EXPECT_TRUE(engine->Search("quote"));
  EXPECT_EQ(ResultPages(*engine), (std::vector<Integer>{2}));
  EXPECT_EQ(engine->GetGotoPageNo(), 2);
  EXPECT_EQ(Publisher()->GetCachedPageCount(), 2);
  EXPECT_TRUE(ViewerHasItsDevice());
}

TEST_F(EngineWalk, RequestedPagesReachTheOffScreenDeviceNeverTheViewer) {
  Integer pageChanges = 0;
  // The handler refers to a local counter while the viewer lives on until TearDown. The guard
  // takes the handler off even when a failed assertion leaves the test early.
  const auto forget = ScopeExit([this] { viewer->SetOnPageChange(nullptr); });
  for (bool cachePages : {true, false}) {
    SCOPED_TRACE(cachePages ? "publisher caches pages" : "no page cache");
    viewer->SetOnPageChange(nullptr);
    Publisher()->SetCachePages(cachePages);
    viewer->RegenerateReport();
    pageChanges = 0;
    // Attached only after the report is regenerated, so that the counter sees the page changes
    // caused by the requests and not those of the regeneration.
    viewer->SetOnPageChange([&pageChanges](TObject*) { ++pageChanges; });
    // Page 3 comes before page 2 so that the second request goes backwards. Without a cache, page
    // 2 then has to be generated again instead of being looked up.
    for (Integer pageNo : {3, 2}) {
      SCOPED_TRACE(pageNo);
      engine->RequestPage(pageNo);
      ASSERT_NE(engine->GetCurrentPage(), nullptr);
      EXPECT_EQ(engine->GetCurrentPage()->GetAbsolutePageNo(), pageNo);
      // The publisher's cached copy, else the off-screen device's own.
      EXPECT_EQ(engine->GetCurrentPage(), cachePages ? Publisher()->GetCachedPage(pageNo - 1)
                                                     : engine->GetOffScreenDevice()->GetPage());
      EXPECT_EQ(viewer->AbsolutePageNo(), 1);
      EXPECT_TRUE(ViewerHasItsDevice());
    }
    EXPECT_EQ(pageChanges, 0);
    // The page the viewer shows still holds its own text.
    bool alpha = false;
    // Page 1 is the one with "alphapage". If a requested page had been written into the viewer's
    // own page, this text would be gone even though the page number still read 1.
    for (Integer i = 0; i < viewer->CurrentPage()->DrawCommandCount(); ++i)
      if (auto* text = dynamic_cast<TppDrawText*>(viewer->CurrentPage()->DrawCommands(i)))
        alpha = alpha || text->GetText() == "alphapage";
    EXPECT_TRUE(alpha);
    // And a search without the cache finds what it finds with it.
    engine->Reset();
    engine->SetStartPageNo(1);
    EXPECT_TRUE(engine->Search("gammapage"));
    EXPECT_EQ(ResultPages(*engine), (std::vector<Integer>{3}));
    // A search with a hit moves the viewer to that hit's page, here page 3, so the viewer is sent
    // back for the next round.
    viewer->FirstPage();
  }
}

// The answer is a page number, or 0 when no later page has a hit. From page 1, "quote" walked to
// the end answers 3 while the results hold both 2 and 3; stopping at the first hit answers 2. The
// page shown is not searched itself: from page 3 the answer is 0 although that page contains
// "quote". Unlike Search, the walk leaves the viewer where it is.
TEST_F(EngineWalk, NavigateForwardWalksThePagesAfterThePageShown) {
  struct Case {
    const char* what;
    Integer fromPage;
    std::string word;
    bool stopAtFirstHit;
    Integer answer;
    std::vector<Integer> resultPages;
  };
  const std::vector<Case> cases = {
      {"to the end: the last page with a hit", 1, "quote", false, 3, {2, 3}},
      {"to the first hit", 1, "quote", true, 2, {2}},
      {"no hit after the page shown", 2, "alphapage", false, 0, {}},
      {"from the last page", 3, "quote", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    viewer->GotoPage(c.fromPage);
    ASSERT_EQ(viewer->AbsolutePageNo(), c.fromPage);
    // Results of the previous case would otherwise still be in the list compared below.
    engine->Reset();
    EXPECT_EQ(engine->NavigateForward(c.word, c.stopAtFirstHit), c.answer);
    EXPECT_EQ(ResultPages(*engine), c.resultPages);
    EXPECT_EQ(viewer->AbsolutePageNo(), c.fromPage);
    // A walk to the end asks for the page shown again at its end.
    if (!c.stopAtFirstHit) {
      ASSERT_NE(engine->GetCurrentPage(), nullptr);
      EXPECT_EQ(engine->GetCurrentPage()->GetAbsolutePageNo(), c.fromPage);
    }
    EXPECT_TRUE(ViewerHasItsDevice());
  }
}

TEST_F(EngineWalk, ACancelOrAResetFromInsideAYieldStopsTheWalk) {
  struct Case {
    const char* what;
    std::function<void()> inYield;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"cancel", [this] { engine->CancelSearch(); }, true},
      // The search pane resets the engine when the viewer is reset.
      {"reset", [this] { engine->Reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    viewer->RegenerateReport();
    viewer->GotoPage(2);
    // A new engine: its first chance to let input run is taken at once (the
    // later ones at most every few milliseconds).
    engine.reset(new TppTextSearchRichTextEngine(nullptr));
    engine->SetViewer(viewer);
    engine->SetTextSearchSettings(&settings);
    TYieldRecorder recorder;
    // Puts the recorder in place of the user interface for this round, so that the engine's yields
    // arrive at it instead of pumping real messages.
    const TppUserInterfaceScope scope(recorder);
    // Acts at the first yield alone: one cancel or one reset has to be enough to end the walk,
    // without being repeated at later yields.
    recorder.onYield = [&c, &recorder] {
      if (recorder.yields == 1) c.inYield();
    };
    // Searched from page 3 on, which is not made yet.
    engine->SetStartPageNo(3);
    // "gammapage" stands on page 3, where this search starts, so an undisturbed search would
    // return true. The false shows that the walk was stopped.
    EXPECT_FALSE(engine->Search("gammapage"));
    EXPECT_GE(recorder.yields, 1);
    // Both ways end the walk, but only CancelSearch leaves the cancelled flag set.
    EXPECT_EQ(engine->GetCancelled(), c.cancelled);
    // A stopped search answers with the page the viewer was showing, not with the -1 of a search
    // that ran to its end without a hit.
    EXPECT_EQ(engine->GetGotoPageNo(), 2);
    EXPECT_EQ(engine->FoundCount(), 0);
    EXPECT_EQ(viewer->AbsolutePageNo(), 2);
    EXPECT_TRUE(ViewerHasItsDevice());
    // The next search is a whole one again.
    recorder.onYield = nullptr;
    engine->Reset();
    engine->SetStartPageNo(1);
    EXPECT_TRUE(engine->Search("gammapage"));
    EXPECT_EQ(ResultPages(*engine), (std::vector<Integer>{3}));
    viewer->FirstPage();
  }
}

// An engine whose page search fails on page 2.
class TFailingEngine : public TppTextSearchRichTextEngine {
 public:
  using TppTextSearchRichTextEngine::TppTextSearchRichTextEngine;
  // Page 1 goes through to the base class, so the error comes in the middle of a walk, when the
  // devices have already been switched for making pages. Declaring this overload hides the base's
  // other Search overloads in this class; the using declaration below brings them back into view.
  bool Search(TppPage* aPage, const std::string& aSearchString) override {
    if (aPage && aPage->GetAbsolutePageNo() == 2) throw EFolianError("page 2 failed");
    return TppTextSearchRichTextEngine::Search(aPage, aSearchString);
  }
  using TppTextSearchRichTextEngine::Search;
};

TEST_F(EngineWalk, AnErrorInsideAPageSearchLeavesThePreviewUsable) {
  // The replacement starts empty, so it needs the viewer and the settings that SetUp gave to the
  // first engine.
  engine.reset(new TFailingEngine(nullptr));
  engine->SetViewer(viewer);
  engine->SetTextSearchSettings(&settings);
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  // The word has to be one that page 1 lacks: a search for "quote" could stop at its hit there and
  // never reach the failing page 2. The walk forward starts at page 2 anyway, because page 1 is
  // the page shown.
  const std::vector<Case> cases = {
      {"a search", [this] { engine->Search("gammapage"); }},
      {"a walk forward", [this] { engine->NavigateForward("gammapage", false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine->Reset();
    engine->SetStartPageNo(1);
    EXPECT_THROW(c.call(), EFolianError);
    EXPECT_TRUE(ViewerHasItsDevice());
    // The viewer still goes where it is sent.
    viewer->GotoPage(3);
    EXPECT_EQ(viewer->AbsolutePageNo(), 3);
    viewer->FirstPage();
  }
}

TEST_F(EngineWalk, BadSearchTextsFindNothingAndEnd) {
  viewer->LastPage();
  viewer->FirstPage();
  // An empty text, one far longer than any text on the pages, and one made only of separators.
  // With all pages cached, each search still has to run to its end and report so, rather than loop
  // or raise.
  for (const std::string& text : {std::string(), std::string(10000, 'q'), std::string(" .,;-")}) {
    // The trace shows the length, because printing ten thousand characters would bury the failure
    // message.
    SCOPED_TRACE(text.size());
    engine->Reset();
    engine->SetStartPageNo(1);
    EXPECT_FALSE(engine->Search(text));
    EXPECT_EQ(engine->FoundCount(), 0);
    EXPECT_TRUE(engine->GetAllPagesSearched());
  }
}

// The engine outlives the viewer here and has to let go of both the viewer and its publisher.
// Later calls then raise ESearchEngineError, each with a message naming the method, instead of
// reaching through a dangling pointer.
TEST_F(EngineWalk, TheViewerGoingTakesTheEngineOffIt) {
  delete viewer;
  // The fixture's own pointer dangles after the delete, so it is cleared too.
  viewer = nullptr;
  EXPECT_EQ(engine->GetViewer(), nullptr);
  EXPECT_EQ(engine->GetPublisher(), nullptr);
  EXPECT_TRUE(RaisesMessage<ESearchEngineError>(
      [this] { engine->Search("quote"); },
      "TppTextSearchCustomEngine.Search: Must assign a non-nil viewer from the device in order to search."));
  EXPECT_TRUE(RaisesMessage<ESearchEngineError>(
      [this] { engine->NavigateForward("quote", true); },
      "TppTextSearchCustomEngine.NavigateForward: Cannot request pages when the viewer is nil."));
  EXPECT_TRUE(RaisesMessage<ESearchEngineError>(
      [this] { engine->CancelSearch(); },
      "TppTextSearchCustomEngine.CancelSearch: Publisher is nil and cannot cancel the search cleanly."));
}

// A new viewer without a report has no publisher. SetViewer raises before it keeps the viewer, so
// GetViewer still answers null and the engine remains as it was.
TEST(TextSearchEngineViewer, AViewerWithoutPublisherIsRefused) {
  EnsureGuiSystem();
  TComponentPtr<TForm> form{new TForm(nullptr)};
  auto* viewer = new TppViewer(form.get());
  TComponentPtr<TppTextSearchEngine> engine{new TppTextSearchEngine(nullptr)};
  EXPECT_TRUE(RaisesMessage<ESearchEngineError>([&] { engine->SetViewer(viewer); },
                                                "TppTextSearchCustomEngine.SetViewer: Publisher cannot be nil"));
  EXPECT_EQ(engine->GetViewer(), nullptr);
  EXPECT_TRUE(RaisesMessage<ESearchEngineError>(
      [&] { engine->StopInternalReportPrinting(nullptr); },
      "TppTextSearchCustomEngine.StopInternalReportPrinting: Report cannot be nil on the viewer."));
}

// ---- the hits of a page -----------------------------------------------------------------------

// A toolbox whose text lines are all 100 thousandths of a millimetre high.
class TFixedLineToolbox : public TppTextSearchToolbox {
  FOLIAN_CLASS(TFixedLineToolbox, TppTextSearchToolbox)

 public:
  Integer CalculateLineHeight(const TppDrawText*, TCanvas*, double) const override { return 100; }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TFixedLineToolbox, TppTextSearchToolbox, nullptr)

namespace {

class PageHits : public ::testing::Test {
 protected:
  // The registry is shared by the whole process, so TearDown takes the fixed-height toolbox off
  // again before other tests measure text.
  void SetUp() override { TppTextSearchToolboxRegistry::Register(TFixedLineToolbox::StaticClass()); }
  void TearDown() override { TppTextSearchToolboxRegistry::UnRegister(); }

  // A text command on the page; a memo when given more than one line.
  TppDrawText* AddText(const std::vector<std::string>& aLines, Integer aTop, Integer aLeft) {
    auto* text = new TppDrawText(nullptr);
    text->SetTop(aTop);
    text->SetLeft(aLeft);
    if (aLines.size() == 1) {
      text->SetText(aLines[0]);
    } else {
      TStringList lines;
      for (const std::string& line : aLines) lines.Add(line);
      text->SetIsMemo(true);
      text->SetWrappedText(&lines);
    }
    // Joining the page gives the command its index. Indexes count from 0 in the order commands are
    // added, so the order of the AddText calls decides the drawCommandIndex expected in the hits.
    text->SetPage(page.get());
    return text;
  }

  // The parts of an occurrence the tests compare, in the order the expected tables list them. The
  // defaulted comparison lets whole vectors of hits be compared at once.
  struct THit {
    Integer drawCommandIndex, lineNo, lineOccurrenceNo, textPosition, sortTop, sortLeft;
    bool operator==(const THit&) const = default;
  };
  static std::vector<THit> Hits(const TppTextSearchPage* aPage) {
    std::vector<THit> hits;
    // A null page, which is what a page without usable hits gives, yields an empty list here.
    for (Integer i = 0; aPage && i < aPage->DrawCommandCount(); ++i) {
      const TppTextSearchOccurrence* o = aPage->GetDrawCommandForIndex(i);
      hits.push_back({o->GetDrawCommandIndex(), o->GetLineNo(), o->GetLineOccurrenceNo(), o->GetTextPosition(),
                      o->GetSortTop(), o->GetSortLeft()});
    }
    return hits;
  }

  THighlighterPair textPair{TppDrawText::StaticClass(), TppTextSearchSelectionHighlighter::StaticClass()};
  TComponentPtr<TppPage> page{new TppPage(nullptr)};
};

TEST_F(PageHits, TextCommandsGiveHitsByLineAndCharacter) {
  // A label, then a memo whose third line holds the word twice.
  AddText({"čaj and čaj"}, 9000, 3000);
  // The first two lines have 10 and 8 characters, so the third starts after 18. Its words are its
  // 6th and 11th characters, which gives the positions 18 + 6 = 24 and 18 + 11 = 29. Counting
  // bytes would push the later ones further, since "č" takes two.
  AddText({"first line", "čaj here", "then čaj, čaj"}, 5000, 1000);
  page->SetAbsolutePageNo(4);
  TComponentPtr<TppTextSearchEngine> engine{new TppTextSearchEngine(nullptr)};
  std::unique_ptr<TppTextSearchPage> found = engine->CollectPageOccurrences(page.get(), "čaj");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetPageNo(), 4);
  // Sorted top to bottom, then left to right; positions count characters
  // ("č" is one) over the memo's lines joined without separators.
  const std::vector<THit> expected = {
      {1, 2, 1, 11, 5100, 1001},  // "first line" has 10 characters
      {1, 3, 1, 24, 5200, 1001},  // line 3 of a command at 5000, 100 high
      {1, 3, 2, 29, 5200, 1002},
      {0, 1, 1, 1, 9000, 3001},
      {0, 1, 2, 9, 9000, 3002},
  };
  // The sort left is the command's left plus the hit's number on its line, 1000 + 1 and 1000 + 2
  // for the memo's third line. Hits on one line share a sort top, so this keeps them in reading
  // order.
  EXPECT_EQ(Hits(found.get()), expected);
  // Shows that the height came from the registered toolbox and not from measuring a font.
  EXPECT_EQ(engine->GetLineHeight(), 100);
}

// A highlighter for shapes, which are no text.
class TShapeHighlighter : public TppTextSearchDrawCommandHighlighter {
  // Overrides nothing. It exists so that shapes can have an entry in the highlighter registry
  // although there is no text to read in them.
  FOLIAN_CLASS(TShapeHighlighter, TppTextSearchDrawCommandHighlighter)
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TShapeHighlighter, TppTextSearchDrawCommandHighlighter, nullptr)

namespace {

// The shape stands between two texts that both match. Standard Search gives up the page, including
// the hit in the text before the shape, while Full Search passes over the shape and returns both
// hits.
TEST_F(PageHits, StandardSearchDropsAPageWithACommandItCannotReadFullSearchKeepsItsText) {
  AddText({"cat"}, 1000, 1000);
  (new TppDrawShape(nullptr))->SetPage(page.get());
  AddText({"a cat"}, 2000, 1000);
  const THighlighterPair shapes(TppDrawShape::StaticClass(), TShapeHighlighter::StaticClass());
  struct Case {
    TppTextSearchEngine* engine;
    std::string description;
    Integer hits;
  };
  TComponentPtr<TppTextSearchEngine> standard{new TppTextSearchEngine(nullptr)};
  TComponentPtr<TppTextSearchEngine> full{new TppTextSearchRichTextEngine(nullptr)};
  // Both engines are called through the base class, so the difference in hits comes from their
  // overrides alone.
  for (const Case& c : {Case{standard.get(), "Standard Search", 0}, Case{full.get(), "Full Search", 2}}) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(c.engine->Description(), c.description);
    std::unique_ptr<TppTextSearchPage> found = c.engine->CollectPageOccurrences(page.get(), "cat");
    // A dropped page comes back as null, which counts as no hits here.
    EXPECT_EQ(found ? found->DrawCommandCount() : 0, c.hits);
  }
}

// ---- rich text ---------------------------------------------------------------------------------

class RichTextHits : public PageHits {
 protected:
  TppDrawRichText* AddRichText(const std::string& aRtf, Integer aStart, Integer aEnd, Integer aTop = 1000,
                               Integer aLeft = 2000, Integer aHeight = 3000) {
    TppDrawRichText* command = searchtest::RichTextCommand(aRtf, aStart, aEnd, aTop, aLeft, aHeight);
    command->SetPage(page.get());
    return command;
  }

  // Comes in addition to the text pair of PageHits, so text and rich text can be searched on the
  // same page.
  THighlighterPair richPair{TppDrawRichText::StaticClass(), TppTextSearchRichTextHighlighter::StaticClass()};
  TppTextSearchSettings settings;
  TComponentPtr<TppTextSearchRichTextEngine> engine{new TppTextSearchRichTextEngine(nullptr)};
};

// The hits lie wholly inside the slice the command shows, found by the rich
// edit's own search: numbered from 0 within the command, at their 0-based
// position in the rich text (the emoji counts two), on "line" 0.
TEST_F(RichTextHits, LieInTheCommandsSliceAndFollowTheOptions) {
  const std::string rtf = searchtest::SampleRichText();
  struct Case {
    const char* text;
    bool wholeWord, caseSensitive;
    Integer start, end;
    std::vector<Integer> positions;
  };
  const Integer all = searchtest::SampleLength;
  // The end of a slice is exclusive: the first "stove" fills 4 to 8, so 0..9 contains it and 0..8
  // cuts off its last letter. A slice from 5 loses it because the hit begins earlier. Matching
  // case drops 35 and 59, which start with a capital. Negative or reversed bounds and an empty
  // text give no hits and no error.
  const std::vector<Case> cases = {
      {"stove", false, false, 0, all, {4, 28, 35, 46, 59, 68}},
      {"stove", false, true, 0, all, {4, 28, 46, 68}},
      {"stove", true, false, 0, all, {4, 28, 46, 59, 68}},  // "Stoves" is no whole word, "stove-" is
      {"stove", true, true, 0, all, {4, 28, 46, 68}},
      {"STOVE", false, true, 0, all, {}},
      {"stove", false, false, 26, 58, {28, 35, 46}},  // the second paragraph
      {"stove", false, false, 0, 9, {4}},             // ends with the slice
      {"stove", false, false, 0, 8, {}},              // runs out of it
      {"stove", false, false, 5, all, {28, 35, 46, 59, 68}},
      {"s", false, false, 4, 6, {4}},
      {"s", false, false, 4, 5, {}},  // a slice of one character is not searched
      {"stove", false, false, -1, -1, {}},
      {"stove", false, false, 40, 30, {}},
      {"", false, false, 0, all, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + ".." + std::to_string(c.end) +
                 (c.wholeWord ? " whole word" : "") + (c.caseSensitive ? " case" : ""));
    // Without this the commands of earlier cases would stay on the page, and the rich text would
    // no longer be the command at index 1.
    page->FreeDrawCommands();
    // Holds the word as well and takes index 0, so a hit from the wrong command or a wrongly
    // recorded index would show.
    AddText({"a stove here"}, 500, 500);
    AddRichText(rtf, c.start, c.end);
    settings.SetWholeWord(c.wholeWord);
    settings.SetCaseSensitive(c.caseSensitive);
    engine->SetTextSearchSettings(&settings);
    TppTextSearchOccurrenceList hits;
    // Asks about a single command, bypassing the page's collecting and sorting, so the hits stand
    // in the order the search found them.
    engine->BuildSearchOccurrenceList(page->DrawCommands(1), 1, hits, c.text);
    std::vector<Integer> positions;
    for (size_t i = 0; i < hits.size(); ++i) {
      const TppTextSearchOccurrence* hit = hits[i].get();
      positions.push_back(hit->GetTextPosition());
      EXPECT_EQ(hit->GetDrawCommandIndex(), 1);
      EXPECT_EQ(hit->GetLineNo(), 0);
      EXPECT_EQ(hit->GetLineOccurrenceNo(), static_cast<Integer>(i));
      // The running number starts at 0 here, so one is added to match the 1-based offsets of text
      // commands: the third hit has i = 2 and sorts at 2003.
      EXPECT_EQ(hit->GetSortLeft(), 2000 + static_cast<Integer>(i) + 1);
      // This holds for the word at 46 too, which stands on yellow: finding a hit does not record
      // its background colour.
      EXPECT_EQ(hit->GetSavedBackColor(), -1);
    }
    EXPECT_EQ(positions, c.positions);
  }
}

// Rich-text hits are spread over the command's height in text order, so a
// text command between them sorts in between; "Standard Search" cannot read
// rich text and drops the whole page.
TEST_F(RichTextHits, SpreadOverTheCommandsHeightAndSortWithText) {
  TRichTextDocument cats;
  cats.SetPlainText("cat cat cat");
  // Three hits share a height of 3000, so they lie 3000 / 3 = 1000 apart, at 1000, 2000 and 3000.
  // The text command at 2500 therefore sorts between the second and the third.
  AddRichText(cats.SaveToBytes(), 0, 11, 1000, 2000, 3000);
  AddText({"a cat"}, 2500, 500);
  TRichTextDocument one;
  one.SetPlainText("one cat");
  AddRichText(one.SaveToBytes(), 0, 7, 9000, 700, 3000);
  page->SetAbsolutePageNo(2);
  engine->SetTextSearchSettings(&settings);
  std::unique_ptr<TppTextSearchPage> found = engine->CollectPageOccurrences(page.get(), "cat");
  ASSERT_NE(found, nullptr);
  const std::vector<THit> expected = {
      {0, 0, 0, 0, 1000, 2001},
      {0, 0, 1, 4, 2000, 2002},
      {1, 1, 1, 3, 2500, 501},
      {0, 0, 2, 8, 3000, 2003},
      {2, 0, 0, 4, 9000, 701},  // a single hit stays at the command's top
  };
  EXPECT_EQ(Hits(found.get()), expected);

  TComponentPtr<TppTextSearchEngine> standard{new TppTextSearchEngine(nullptr)};
  EXPECT_EQ(standard->CollectPageOccurrences(page.get(), "cat"), nullptr);
}

// Rich text that cannot be read stops the search with an error the search
// pane shows, instead of the page's hits going silently.
TEST_F(RichTextHits, UnreadableRichTextStopsTheSearch) {
  // The groups are nested ten deeper than the reader's limit but are all closed again, so the
  // depth is the one thing wrong with this text.
  const std::string deep = "{\\rtf1 " + std::string(TRichTextLimits::MaxGroupDepth + 10, '{') + "stove" +
                           std::string(TRichTextLimits::MaxGroupDepth + 10, '}') + "}";
  // Has a hit of its own, so returning the page with just this hit would hide that the rich text
  // was never searched.
  AddText({"stove"}, 500, 500);
  AddRichText(deep, 0, 5);
  engine->SetTextSearchSettings(&settings);
  const std::string prefix = "TppTextSearchRichTextEngine.BuildRichTextSearchOccurrenceList \r\n";
  // The message has a fixed start and an ending that belongs to the reader, so it is checked in
  // two parts rather than compared whole. An error of another class is not caught here and fails
  // the test.
  try {
    engine->CollectPageOccurrences(page.get(), "stove");
    ADD_FAILURE() << "no error";
  } catch (const ERichTextHighlightError& e) {
    EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
    EXPECT_GT(e.Message().size(), prefix.size()) << "the reader's own message follows";
  }
}

// ---- registry ------------------------------------------------------------------------------------

// Another engine that calls itself "Full Search".
class TOtherFullEngine : public TppTextSearchRichTextEngine {
  FOLIAN_CLASS(TOtherFullEngine, TppTextSearchRichTextEngine)

 public:
  using TppTextSearchRichTextEngine::TppTextSearchRichTextEngine;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TOtherFullEngine, TppTextSearchRichTextEngine, nullptr)

namespace {

TEST(TextSearchEngineRegistry, FindsTheLastRegisteredClassOfADescription) {
  EnsureGuiSystem();
  const TClass full = TppTextSearchRichTextEngine::StaticClass();
  const TClass standard = TppTextSearchEngine::StaticClass();
  const TClass other = TOtherFullEngine::StaticClass();
  // The registry is shared by the process and may already hold an engine of this description. It
  // is remembered here and registered again at the end, for the tests that run afterwards.
  const TClass before = TppTextSearchEngineRegistry::GetEngineClass("Full Search");
  // Taken off first so that the registrations below happen in a known order, with this class ahead
  // of the other one.
  TppTextSearchEngineRegistry::UnRegister(full);
  TppTextSearchEngineRegistry::Register<TppTextSearchRichTextEngine>();
  TppTextSearchEngineRegistry::Register<TppTextSearchEngine>();
  // Described by an instance on the first look-up.
  TppTextSearchEngineRegistry::Register(other);
  // If registering again moved the class to the end, the next look-up would answer with it instead
  // of the other engine.
  TppTextSearchEngineRegistry::Register<TppTextSearchRichTextEngine>();  // present: stays where it is
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("Full Search"), other);
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("Standard Search"), standard);
  // Descriptions are compared with case, and an unknown one gives null rather than an error.
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("full search"), nullptr);
  TppTextSearchEngineRegistry::UnRegister(other);
  // The earlier registration was only covered by the later one and is found again once that is
  // gone.
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("Full Search"), full);
  TppTextSearchEngineRegistry::UnRegister(standard);
  TppTextSearchEngineRegistry::UnRegister(full);
  EXPECT_EQ(TppTextSearchEngineRegistry::GetEngineClass("Full Search"), nullptr);
  if (before) TppTextSearchEngineRegistry::Register(before);

  // A null class is refused on both ways, with a message naming the method that was called.
  EXPECT_TRUE(RaisesMessage<ESearchError>([] { TppTextSearchEngineRegistry::Register(nullptr); },
                                          "TppTextSearchEngineRegistry.Register: Cannot register a nil class"));
  EXPECT_TRUE(RaisesMessage<ESearchError>([] { TppTextSearchEngineRegistry::UnRegister(nullptr); },
                                          "TppTextSearchEngineRegistry.UnRegister: Cannot unregister a nil class"));
}

}  // namespace
