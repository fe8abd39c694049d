// The find-text pane in the preview window over a real three-page report:
// the controller's rules with the "Full Search" engine, the status texts,
// the buttons, the options menu and both layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Threads.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/gui/StdCtrls.h"
#include "platform/testkit/PngFiles.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "report/preview/search/ppTextSearchCustomEngine.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchPreview.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "tests/report/preview/window/PreviewWindowTest.h"
#include "report/preview/search/ppTextSearchRichTextEngine.h"
#include "report/preview/search/ppTextSearchRichTextHighlighter.h"
#include "tests/report/preview/search/RichTextSample.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBAnimation.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"

namespace {

// "Full Search" with a hook that runs when a page is searched: there the
// user acts while the search lets pending input run, or the page fails.
class TTestSearchEngine : public TppTextSearchRichTextEngine {
  FOLIAN_CLASS(TTestSearchEngine, TppTextSearchRichTextEngine)

 public:
  explicit TTestSearchEngine(TComponent* aOwner) : TppTextSearchRichTextEngine(aOwner) {}
  bool Search(TppPage* aPage, const std::string& aSearchString) override {
    if (aPage && OnPage()) OnPage()(aPage->GetAbsolutePageNo());
    return TppTextSearchRichTextEngine::Search(aPage, aSearchString);
  }
  using TppTextSearchRichTextEngine::Search;
  // The engine lets pending input run at most this often (milliseconds).
  static Cardinal MessageInterval() { return TppMessagePump::cInterval; }
  static std::function<void(Integer)>& OnPage() {
    static std::function<void(Integer)> hook;
    return hook;
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTestSearchEngine, TppTextSearchRichTextEngine, nullptr)

namespace {

class SearchPane : public previewtest::PreviewWindowTest {
 protected:
  void SetUp() override {
    PreviewWindowTest::SetUp();
    ppRegisterTextSearch();
    report->GetTextSearchSettings()->SetEnabled(true);
    report->GetTextSearchSettings()->SetVisible(true);
  }
  void TearDown() override {
    if (form) {
      form->Close();
      Application()->ProcessMessages();
    }
    ppUnRegisterTextSearch();
    PreviewWindowTest::TearDown();
  }

  void OpenPane() {
    Open();
    pane = dynamic_cast<TppTextSearchPreview*>(preview->GetSearchPreview());
    ASSERT_NE(pane, nullptr);
  }
  // Types aText into the text box and presses Enter.
  void Find(const std::string& aText) {
    pane->GetTextBox()->SetText(aText);
    char32_t key = '\r';
    pane->TextBoxKeyPress(pane->GetTextBox(), key);
  }
  std::string Found() const { return form->GetStatusBar()->GetPanels()->Items(1)->GetText(); }
  std::string PageStatus() const { return form->GetStatusBar()->GetPanels()->Items(0)->GetText(); }
  // Enabled state of first, prior, next, last and Done as "11111".
  std::string Buttons() const {
    std::string s;
    for (TControl* c : std::initializer_list<TControl*>{pane->GetFirstButton(), pane->GetPriorButton(),
                                                        pane->GetNextButton(), pane->GetLastButton(),
                                                        pane->GetDoneButton()})
      s += c->GetEnabled() ? '1' : '0';
    return s;
  }

  TppTextSearchPreview* pane = nullptr;
};

// The hits counted as the search goes: one page at a time while pages are
// left ("...more..."), the arrows as far as the hits reach, Done while a
// search is active.
TEST_F(SearchPane, StatusAndButtonsFollowTheHits) {
  OpenPane();
  EXPECT_EQ(Found(), "");
  EXPECT_EQ(Buttons(), "00000");
  Find("quoteheader");
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  EXPECT_EQ(pane->GetEngine()->GetHighlightCount(), 1) << "the hit on the page is highlighted";
  struct Step {
    Integer action;
    const char* found;
    const char* buttons;
    Integer page;
  } steps[] = {{saNext, "Found 2 of 2...more...", "11111", 2},
               {saNext, "Found 3 of 3", "11001", 3},
               {saPrior, "Found 2 of 3", "11111", 2},
               {saFirst, "Found 1 of 3", "00111", 1},
               {saLast, "Found 3 of 3", "11001", 3}};
  EXPECT_EQ(Found(), "Found 1 of 1...more...");
  EXPECT_EQ(Buttons(), "00111");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.found);
    pane->DoSearchAction(s.action);
    EXPECT_EQ(Found(), s.found);
    EXPECT_EQ(Buttons(), s.buttons);
    EXPECT_EQ(viewer->AbsolutePageNo(), s.page);
  }
  EXPECT_EQ(pane->GetDoneButton()->GetCaption(), "Done");
  pane->GetDoneButton()->Click();
  EXPECT_FALSE(pane->HasResults());
  EXPECT_EQ(Found(), "");
  EXPECT_EQ(Buttons(), "00000");
  EXPECT_EQ(pane->GetEngine()->GetHighlightCount(), 0);
}

// The options in force follow the hits, ten blanks before each; with Show
// All the count is the hits found and the arrows stay off.
TEST_F(SearchPane, OptionsAppearInTheStatusAndShowAllDisablesTheArrows) {
  OpenPane();
  pane->OptionClick(pane->GetCaseSensitiveItem());
  pane->OptionClick(pane->GetWholeWordItem());
  Find("quoteheader");
  EXPECT_EQ(Found(), "Found 1 of 1...more...          Case Sensitive          Whole Word");
  pane->OptionClick(pane->GetCaseSensitiveItem());
  pane->OptionClick(pane->GetWholeWordItem());
  pane->OptionClick(pane->GetShowAllItem());
  Find("quoteheader");
  EXPECT_EQ(Found(), "Found 1...more...          Show All");
  EXPECT_EQ(Buttons(), "00001");
  // Every page shown gets its hits: the count grows as pages are shown.
  preview->PerformAction(paLastPage);
  EXPECT_EQ(viewer->AbsolutePageNo(), 3);
  EXPECT_EQ(pane->GetEngine()->FoundCount(), 2);
  EXPECT_EQ(pane->GetEngine()->GetHighlightCount(), 1) << "the hit on page 3";
}

// With Show All a page drawn anew gets its hits again, here after a zoom
// typed into the toolbar's box. The drawing runs inside the toolbar's own
// input loop (the editing of the box), so it lets no pending input run: a
// message posted before it is handled only afterwards, as the loop's
// release of the click on the box would be.
TEST_F(SearchPane, APageDrawnWithShowAllLetsNoPendingInputRun) {
  OpenPane();
  pane->OptionClick(pane->GetShowAllItem());
  Find("quoteheader");
  ASSERT_EQ(Found(), "Found 1...more...          Show All");
  constexpr Cardinal kPosted = WM_USER + 0x167;
  bool ran = false;
  TMessageWindow window;
  window.OnMessage = [&ran](TMessage& aMessage, bool& aHandled) {
    if (aMessage.Msg == kPosted) ran = aHandled = true;
  };
  for (const char* zoom : {"150%", "75%"}) {
    SCOPED_TRACE(zoom);
    ran = false;
    // Past the engine's interval a search lets input run at its next hit.
    const Cardinal since = GetTickCount();
    ASSERT_TRUE(testkit::WaitUntil([since] { return GetTickCount() - since > TTestSearchEngine::MessageInterval(); }));
    ASSERT_TRUE(wm::Post(window.Handle(), kPosted));
    EXPECT_EQ(Accept(preview->GetZoomBox(), zoom), zoom);
    EXPECT_FALSE(ran) << "the redrawn page's highlighting ran the input waiting";
    EXPECT_EQ(pane->GetEngine()->GetHighlightCount(), 1) << "the hit is highlighted at the new zoom";
    Application()->ProcessMessages();
    EXPECT_TRUE(ran);
  }
}

// The highlight lies where the screen drew the hit's letters, in the same
// font height, at each zoom the page is shown at again (the page drawn anew
// takes the highlight measured anew).
TEST_F(SearchPane, TheHighlightLiesOnTheLettersAtEveryZoom) {
  OpenPane();
  Find("quoteheader");
  for (const Integer zoom : {70, 140, 250}) {
    SCOPED_TRACE(std::to_string(zoom) + " %");
    viewer->SetZoomPercentage(zoom);
    Application()->ProcessMessages();
    ASSERT_EQ(pane->GetEngine()->GetHighlightCount(), 1);
    const auto* highlight = dynamic_cast<const TppDrawText*>(pane->GetEngine()->GetHighlight(0));
    ASSERT_NE(highlight, nullptr);
    const TppPage* page = viewer->GetScreenDevice()->GetPage();
    const TppDrawText* hit = nullptr;
    for (Integer i = 0; i < page->DrawCommandCount() && !hit; ++i)
      if (const auto* text = dynamic_cast<const TppDrawText*>(page->DrawCommands(i));
          text && text != highlight && text->GetText() == "quoteheader")
        hit = text;
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(highlight->GetDrawRect().TopLeft(), hit->GetDrawRect().TopLeft());
    EXPECT_EQ(highlight->GetScreenFontHeight(), hit->GetScreenFontHeight());
    EXPECT_EQ(highlight->GetText(), "quoteheader");
  }
}

// Enter again with the same text goes back to the first hit without a new
// search; a changed text, option or page navigation makes the next find a
// new one (which starts from page 1 and knows one hit again).
TEST_F(SearchPane, WhatMakesANewSearch) {
  OpenPane();
  Find("quoteheader");
  pane->DoSearchAction(saNext);
  pane->DoSearchAction(saNext);
  ASSERT_EQ(Found(), "Found 3 of 3");
  Find("quoteheader");
  EXPECT_EQ(Found(), "Found 1 of 3") << "the same search, back at its first hit";
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  pane->GetFindButton()->Click();
  EXPECT_EQ(Found(), "Found 1 of 3") << "Find Text with the same text too";

  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"another text", [this] { pane->GetTextBox()->SetText("quoteheade"); }},
      {"an option", [this] { pane->OptionClick(pane->GetCaseSensitiveItem()); }},
      {"page navigation", [this] { preview->PerformAction(paNextPage); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    pane->DoSearchAction(saLast);
    ASSERT_EQ(pane->GetEngine()->FoundCount(), 3);
    c.make();
    pane->GetFindButton()->Click();
    EXPECT_EQ(Found().substr(0, 22), "Found 1 of 1...more...");
    EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  }
}

TEST_F(SearchPane, PageNavigationMakesASearchDue) {
  OpenPane();
  Find("quoteheader");
  for (Integer action : {paNextPage, paPriorPage, paLastPage, paFirstPage}) {
    SCOPED_TRACE(action);
    pane->GetFindButton()->Click();
    EXPECT_FALSE(pane->GetReSearchDue());
    preview->PerformAction(action);
    EXPECT_TRUE(pane->GetReSearchDue());
    EXPECT_TRUE(pane->ActionsAllowed()) << "the action's hold is released";
  }
}

// A page typed beyond the pages searched: the pages in between are searched
// once each, the new page when it is shown.
TEST_F(SearchPane, ATypedPageSearchesThePagesInBetweenOnce) {
  OpenPane();
  std::vector<Integer> searched;
  TTestSearchEngine::OnPage() = [&searched](Integer aPageNo) { searched.push_back(aPageNo); };
  const auto unhook = ScopeExit([] { TTestSearchEngine::OnPage() = nullptr; });
  TppTextSearchEngineRegistry::Register(TTestSearchEngine::StaticClass());
  const auto unregister = ScopeExit([] { TppTextSearchEngineRegistry::UnRegister(TTestSearchEngine::StaticClass()); });
  form->Close();
  Application()->ProcessMessages();
  report->Reset();
  OpenPane();
  ASSERT_NE(dynamic_cast<TTestSearchEngine*>(pane->GetEngine()), nullptr);
  Find("quoteheader");
  ASSERT_EQ(searched, std::vector<Integer>{1});
  preview->GotoPage(3);
  EXPECT_EQ(viewer->AbsolutePageNo(), 3);
  EXPECT_EQ(searched, (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(pane->GetEngine()->FoundCount(), 3);
  EXPECT_EQ(pane->GetEngine()->GetHighestPageNoSearched(), 3);
}

// While the search asks for pages, panel 0 names the page it is given.
TEST_F(SearchPane, TheStatusNamesThePageBeingSearched) {
  TppTextSearchEngineRegistry::Register(TTestSearchEngine::StaticClass());
  const auto unregister = ScopeExit([] {
    TppTextSearchEngineRegistry::UnRegister(TTestSearchEngine::StaticClass());
    TTestSearchEngine::OnPage() = nullptr;
  });
  OpenPane();
  std::vector<std::string> seen;
  TTestSearchEngine::OnPage() = [&](Integer) { seen.push_back(PageStatus()); };
  Find("gammapage");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], "Calculating page 2 for report Whole engine print");
  EXPECT_EQ(seen[2], "Calculating page 3 for report Whole engine print");
  EXPECT_EQ(PageStatus(), "Page 3 of 3") << "the page shown, in a report now complete";
}

// While a search runs (the user acts while it lets input run), "Done" reads
// "Cancel"; hiding the pane or pressing it cancels the search; the viewer's
// device is back on the publisher and the preview works on.
TEST_F(SearchPane, ASearchIsCancelledByHidingThePaneOrByDone) {
  TppTextSearchEngineRegistry::Register(TTestSearchEngine::StaticClass());
  const auto unregister = ScopeExit([] {
    TppTextSearchEngineRegistry::UnRegister(TTestSearchEngine::StaticClass());
    TTestSearchEngine::OnPage() = nullptr;
  });
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "pane hidden" : "Done pressed");
    OpenPane();
    std::string doneWhileBusy;
    TTestSearchEngine::OnPage() = [&](Integer aPageNo) {
      if (aPageNo != 2) return;
      doneWhileBusy = pane->GetDoneButton()->GetCaption() + (pane->GetDoneButton()->GetEnabled() ? " on" : " off");
      EXPECT_TRUE(pane->GetBusy());
      pane->DoSearchAction(saNext);  // ignored: an action runs
      if (hide) preview->PerformAction(paTextSearch);
      else pane->GetDoneButton()->Click();
    };
    Find("betapage");
    EXPECT_EQ(doneWhileBusy, "Cancel on");
    EXPECT_TRUE(pane->IsCancelled());
    EXPECT_FALSE(pane->GetBusy());
    EXPECT_EQ(pane->GetDoneButton()->GetCaption(), "Done");
    EXPECT_EQ(pane->GetToolbarVisible(), !hide);
    if (!hide) {
      EXPECT_EQ(Found(), "Text Search Cancelled");
    }
    EXPECT_TRUE(pane->ActionsAllowed());
    TppScreenDevice* device = viewer->GetScreenDevice();
    ASSERT_NE(device->GetPublisher(), nullptr);
    EXPECT_EQ(device->GetPublisher()->GetDeviceCount(), 1);
    EXPECT_EQ(device->GetPublisher()->GetDevice(0), device);
    TTestSearchEngine::OnPage() = nullptr;
    form->Close();
    Application()->ProcessMessages();
    form = nullptr;
    report->Reset();
  }
}

// A page that fails in the middle of a search: the error is shown, the
// search ends, and the preview goes on working with the viewer's device on
// the publisher.
TEST_F(SearchPane, AFailingPageEndsTheSearchAndLeavesThePreviewUsable) {
  TppTextSearchEngineRegistry::Register(TTestSearchEngine::StaticClass());
  const auto unregister = ScopeExit([] {
    TppTextSearchEngineRegistry::UnRegister(TTestSearchEngine::StaticClass());
    TTestSearchEngine::OnPage() = nullptr;
  });
  std::vector<std::string> shown;
  Application()->OnException = [&shown](TObject*, const Exception& e) { shown.push_back(e.Message()); };
  const auto restore = ScopeExit([] { Application()->OnException = nullptr; });
  for (bool searchError : {false, true}) {
    SCOPED_TRACE(searchError ? "search error" : "the report's error");
    shown.clear();
    OpenPane();
    TTestSearchEngine::OnPage() = [searchError](Integer aPageNo) {
      if (aPageNo != 2) return;
      if (searchError) throw ESearchEngineError("page 2 cannot be searched");
      throw EFolianError("Cannot generate page 2.");
    };
    Find("gammapage");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], searchError ? "page 2 cannot be searched" : "Cannot generate page 2.");
    EXPECT_FALSE(pane->GetBusy());
    EXPECT_FALSE(pane->IsSearching());
    EXPECT_TRUE(pane->IsCancelled());
    EXPECT_TRUE(pane->ActionsAllowed());
    EXPECT_EQ(pane->GetTextBox()->GetText(), "gammapage");
    TppScreenDevice* device = viewer->GetScreenDevice();
    ASSERT_NE(device->GetPublisher(), nullptr);
    EXPECT_EQ(device->GetPublisher()->GetDevice(device->GetPublisher()->GetDeviceCount() - 1), device);
    TTestSearchEngine::OnPage() = nullptr;
    // A new find works again.
    Find("quoteheader");
    EXPECT_EQ(Found(), "Found 1 of 1...more...");
    form->Close();
    Application()->ProcessMessages();
    form = nullptr;
    report->Reset();
  }
}

// Closing the window while a search runs under it: the search is
// cancelled and the window goes once the search has returned.
TEST_F(SearchPane, ClosingTheWindowDuringASearchWaitsForIt) {
  TppTextSearchEngineRegistry::Register(TTestSearchEngine::StaticClass());
  const auto unregister = ScopeExit([] {
    TppTextSearchEngineRegistry::UnRegister(TTestSearchEngine::StaticClass());
    TTestSearchEngine::OnPage() = nullptr;
  });
  OpenPane();
  TTestSearchEngine::OnPage() = [this](Integer aPageNo) {
    if (aPageNo != 2) return;
    preview->PerformAction(paClose);
    Application()->ProcessMessages();
  };
  Find("gammapage");
  ASSERT_EQ(report->GetPreviewForm(), form) << "still there while the search unwinds";
  EXPECT_TRUE(pane->IsCancelled());
  EXPECT_FALSE(form->GetVisible());
  EXPECT_TRUE(testkit::WaitUntil([&] { return report->GetPreviewForm() == nullptr; }))
      << "the closed preview was never freed";
  form = nullptr;
}

// An empty text box finds nothing, and the status bar asks for a text.
TEST_F(SearchPane, AnEmptyTextFindsNothing) {
  OpenPane();
  Find("quoteheader");
  Find("");
  EXPECT_EQ(Found(), "Enter the text to find");
  EXPECT_FALSE(pane->HasResults());
  EXPECT_EQ(Buttons(), "00000");
  EXPECT_EQ(pane->GetEngine()->GetHighlightCount(), 0);
  Find("quoteheader");
  EXPECT_EQ(Found(), "Found 1 of 1...more...");
}

TEST_F(SearchPane, TheTwoStartItemsAreExclusive) {
  OpenPane();
  TppTBCustomItem* first = pane->GetFirstPageItem();
  TppTBCustomItem* current = pane->GetCurrentPageItem();
  EXPECT_TRUE(first->GetChecked());
  EXPECT_FALSE(current->GetChecked());
  for (TppTBCustomItem* item : {current, current, first, first}) {
    pane->OptionClick(item);
    EXPECT_NE(first->GetChecked(), current->GetChecked());
  }
  EXPECT_TRUE(pane->GetOptionsChanged());
  pane->OptionClick(current);
  preview->PerformAction(paNextPage);
  Find("quoteheader");
  EXPECT_EQ(pane->GetStartPageNo(), 2) << "from the page shown";
  EXPECT_EQ(viewer->AbsolutePageNo(), 2);
  EXPECT_TRUE(pane->GetSettings()->GetSearchFromCurrentPage());
}

// The options menu slides in from the top when the system animates menus:
// opened from the keyboard in the text box, its window shows through the
// top-to-bottom animation to the end, then Escape closes it.
TEST_F(SearchPane, TheOptionsMenuSlidesInFromTheTop) {
  OpenPane();
  TSystemSettings s = SystemSettings();
  s.MenuAnimation = true;
  s.MenuFade = false;
  TSystemSettingsOverride animated(s);
  // The direction of the animation at each step the options menu's window
  // takes, and whether its animation came to an end.
  std::vector<Integer> directions;
  bool finished = false;
  auto ofTheMenu = [this](TWndHandle h) {
    auto* w = dynamic_cast<TppTBPopupWindow*>(TWindow::FromHandle(h));
    return w && w->ParentItem() == pane->GetOptionsMenu()->Items();
  };
  const Integer observer = wm::AddWndProcObserver([&](const wm::TWndProcCall& c) {
    if (!ofTheMenu(c.Wnd)) return;
    if (c.Message == WM_TB_ANIMATIONSTEP) directions.push_back(ppPopupAnimationDirection(c.Wnd));
    if (c.Message == WM_TB_POPUPANIMATION && c.WParam == ppTBAnimFinished) finished = true;
  });
  ScopeExit unobserve([observer] { wm::RemoveObserver(observer); });

  pane->GetTextBox()->SetFocus();
  ASSERT_TRUE(testkit::WaitUntil([&] { return pane->GetTextBox()->Focused(); }));
  tbtest::TScript closeWhenShown({[&] {
    if (!finished) return false;
    wm::inject::Key(VK_ESCAPE);
    return true;
  }});
  wm::inject::Key(VK_APPS);
  ASSERT_TRUE(testkit::WaitUntil([&] { return closeWhenShown.Finished() && wm::GetCapture() == NoWindow; }));
  EXPECT_FALSE(closeWhenShown.TimedOut());
  ASSERT_FALSE(directions.empty()) << "the menu showed without animation";
  for (Integer d : directions) EXPECT_EQ(d, ppTBAnimDown);
}

TEST_F(SearchPane, BothLayouts) {
  OpenPane();
  TEdit* box = pane->GetTextBox();
  TControl* arrows[] = {pane->GetFirstButton(), pane->GetPriorButton(), pane->GetNextButton(), pane->GetLastButton()};
  TButton* find = pane->GetFindButton();
  TButton* done = pane->GetDoneButton();
  auto right = [](const TControl* c) { return c->GetLeft() + c->GetWidth(); };

  // Laid out in one row the pane gives its panel the width it needs.
  preview->GetSearchPanel()->SetAlign(alNone);
  pane->LayoutHorizontal();
  EXPECT_EQ(box->GetLeft(), 2);
  EXPECT_EQ(box->GetTop(), 2);
  EXPECT_EQ(box->GetWidth(), 115);
  const TControl* previous = box;
  for (const TControl* c : {arrows[0], arrows[1], arrows[2], arrows[3], static_cast<TControl*>(find),
                            static_cast<TControl*>(done)}) {
    EXPECT_EQ(c->GetLeft(), right(previous) + 5);
    EXPECT_EQ(c->GetTop(), 2);
    previous = c;
  }
  EXPECT_EQ(arrows[0]->GetWidth(), 23);
  EXPECT_EQ(arrows[0]->GetHeight(), 22);
  EXPECT_EQ(pane->GetToolbarWidth(), right(done));
  EXPECT_EQ(preview->GetSearchPanel()->GetWidth(), right(done));

  pane->LayoutVertical();
  EXPECT_EQ(box->GetLeft(), 5);
  EXPECT_EQ(box->GetTop(), 5);
  Integer left = 11;
  for (const TControl* arrow : arrows) {
    EXPECT_EQ(arrow->GetLeft(), left);
    EXPECT_EQ(arrow->GetTop(), box->GetTop() + box->GetHeight() + 2);
    left = right(arrow) + 2;
  }
  EXPECT_EQ(find->GetLeft(), 5);
  EXPECT_EQ(find->GetTop(), arrows[3]->GetTop() + arrows[3]->GetHeight() + 2);
  EXPECT_GE(find->GetWidth(), 55);
  EXPECT_GE(done->GetWidth(), find->GetWidth());
  EXPECT_EQ(done->GetTop(), find->GetTop());
  EXPECT_EQ(done->GetLeft(), right(find) + 6);
  EXPECT_EQ(pane->GetToolbarWidth(), right(done) + 5);
}

// ---- rich text on the pages --------------------------------------------------------------------

// Every page of the report carries the sample rich text under its bands.
class RichTextSearchPane : public SearchPane {
 protected:
  void SetUp() override {
    SearchPane::SetUp();
    report->SetOnEndPage([this](TObject*) {
      TppDrawRichText* command =
          searchtest::RichTextCommand(rtf, 0, searchtest::SampleLength, 150000, 20000, 25000);
      command->SetWidth(150000);
      report->GetEngine()->GetPage()->AddDrawCommand(command);
    });
  }

  // The rich text of the page on screen.
  TppDrawRichText* Shown() const {
    TppPage* page = viewer->CurrentPage();
    for (Integer i = 0; page && i < page->DrawCommandCount(); ++i)
      if (auto* command = dynamic_cast<TppDrawRichText*>(page->DrawCommands(i))) return command;
    return nullptr;
  }
  TRichTextDocument ShownDocument() const { return searchtest::ReadRichText(searchtest::RichTextBytes(Shown())); }
  // Where the highlighted runs of that rich text begin.
  std::vector<Integer> Lit() const {
    const TRichTextDocument document = ShownDocument();
    std::vector<Integer> starts;
    bool before = false;
    for (Integer p = 0; p < document.GetTextLength(); ++p) {
      const bool lit = document.GetCharFormat(p).BackColor == TppTextSearchRichTextHighlighter::RichBackColor;
      if (lit && !before) starts.push_back(p);
      before = lit;
    }
    return starts;
  }
  // The pixels of the screen's page picture in the highlight's back colour.
  Integer LitPixels() const {
    TBitmap* bitmap = viewer->GetScreenDevice()->GetBitmap();
    Integer count = 0;
    for (Integer y = 0; y < bitmap->GetHeight(); ++y)
      for (Integer x = 0; x < bitmap->GetWidth(); ++x)
        if (ColorToRGB(bitmap->GetCanvas()->GetPixels(x, y)) == TppTextSearchRichTextHighlighter::RichBackColor)
          ++count;
    return count;
  }
  // The page picture as a PNG in the temporary folder.
  static void SavePicture(TBitmap* aBitmap, const std::string& aName) {
    std::vector<TColor> pixels;
    for (Integer y = 0; y < aBitmap->GetHeight(); ++y)
      for (Integer x = 0; x < aBitmap->GetWidth(); ++x) pixels.push_back(aBitmap->GetCanvas()->GetPixels(x, y));
    const std::string path = (std::filesystem::temp_directory_path() / aName).string();
    EXPECT_TRUE(testkit::WritePng(path, aBitmap->GetWidth(), aBitmap->GetHeight(), pixels)) << path;
    ::testing::Test::RecordProperty("picture", path);
  }

  const std::string rtf = searchtest::SampleRichText();
};

// With Show All every hit in the page's rich text is recoloured and the
// screen shows it; a new search takes the old hits' colours out before it
// colours its own, and Done leaves the page's rich text as it was.
TEST_F(RichTextSearchPane, ShowAllColoursEveryHitAndANewSearchOrDonePutsTheTextBack) {
  OpenPane();
  ASSERT_NE(Shown(), nullptr);
  const TRichTextDocument before = ShownDocument();
  EXPECT_EQ(LitPixels(), 0);
  pane->OptionClick(pane->GetShowAllItem());
  Find("stove");
  EXPECT_EQ(Found(), "Found 6...more...          Show All");
  EXPECT_EQ(Lit(), (std::vector<Integer>{4, 28, 35, 46, 59, 68}));
  // Drawn again larger: the highlights come off before and go on after.
  viewer->SetZoomPercentage(200);
  EXPECT_EQ(Lit(), (std::vector<Integer>{4, 28, 35, 46, 59, 68}));
  EXPECT_GT(LitPixels(), 4000) << "the page on screen is drawn with the coloured rich text";
  SavePicture(viewer->GetScreenDevice()->GetBitmap(), "search-rich-text-show-all.png");

  Find("heats");
  EXPECT_EQ(Lit(), (std::vector<Integer>{10}));
  TRichTextDocument heats = ShownDocument();
  heats.SetSelection(10, 5);
  heats.SetSelTextColor(before.GetCharFormat(10).TextColor);
  heats.SetSelBackColor(RichAutoColor);
  EXPECT_EQ(heats.Model(), before.Model()) << "nothing but the new hit is coloured";

  pane->GetDoneButton()->Click();
  EXPECT_EQ(ShownDocument().Model(), before.Model());
  EXPECT_EQ(LitPixels(), 0);
}

// One hit at a time: moving on takes the colours off the hit left behind,
// and hiding the pane takes them off the last one.
TEST_F(RichTextSearchPane, OneHitAtATimeAndHidingThePanePutsTheTextBack) {
  OpenPane();
  const TRichTextDocument before = ShownDocument();
  Find("stove");
  EXPECT_EQ(Found(), "Found 1 of 6...more...");
  EXPECT_EQ(Lit(), (std::vector<Integer>{4}));
  SavePicture(viewer->GetScreenDevice()->GetBitmap(), "search-rich-text-first-hit.png");
  pane->DoSearchAction(saNext);
  EXPECT_EQ(Lit(), (std::vector<Integer>{28}));
  pane->DoSearchAction(saNext);
  pane->DoSearchAction(saNext);
  EXPECT_EQ(Lit(), (std::vector<Integer>{46}));
  pane->DoSearchAction(saFirst);
  EXPECT_EQ(Lit(), (std::vector<Integer>{4}));
  EXPECT_GT(LitPixels(), 0);
  pane->ToggleToolbar();
  EXPECT_EQ(ShownDocument().Model(), before.Model());
  EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
