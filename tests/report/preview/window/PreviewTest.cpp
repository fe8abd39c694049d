// The preview window over a real three-page report printed to "Screen":
// the standard plug-in's toolbar in step with the pages, the page and zoom
// boxes, the keys, closing (also while pages are generated) and the plug-in
// registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/testkit/InputInjection.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/Window.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/window/ppOutlineViewer.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/TestSupport.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"
#include "tests/report/preview/toolbars/SettingsTestSupport.h"
#include "tests/report/preview/window/PreviewWindowTest.h"
#include "tests/report/preview/window/TextInk.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"
#include "tests/TestData.h"

namespace {

class Preview : public previewtest::PreviewWindowTest {};

TEST_F(Preview, PrintingToScreenOpensThePreviewOnPageOne) {
  Open();
  EXPECT_TRUE(form->GetVisible());
  EXPECT_FALSE(form->IsModal());
  EXPECT_EQ(form->GetViewer(), viewer);
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  EXPECT_EQ(preview->GetPageBox()->GetText(), "1");
  EXPECT_EQ(preview->GetZoomBox()->GetText(), std::to_string(viewer->GetCalculatedZoom()) + "%");
  EXPECT_TRUE(preview->GetWholePageButton()->GetChecked());
  EXPECT_TRUE(preview->GetPrintButton()->GetEnabled());
  // Generation is over: Cancel has turned into Close, the cursor is back.
  EXPECT_TRUE(preview->GetCancelButton()->GetEnabled());
  EXPECT_EQ(preview->GetCancelButton()->GetCaption(), "Close");
  EXPECT_EQ(viewer->GetCursor(), crDefault);
  EXPECT_EQ(form->GetStatusBar()->GetPanels()->Items(0)->GetWidth(), 275);
  form->SetDocumentNameAsCaption(true);
  form->Activate();
  EXPECT_EQ(form->GetCaption(), "Whole engine print");
}

TEST_F(Preview, NavigationButtonsFollowThePage) {
  Open();
  EXPECT_EQ(Navigation(), "0011") << "page 1";
  preview->GetNextButton()->Click();
  EXPECT_EQ(viewer->AbsolutePageNo(), 2);
  EXPECT_EQ(preview->GetPageBox()->GetText(), "2");
  EXPECT_EQ(Navigation(), "1111") << "page 2";
  preview->GetLastButton()->Click();
  EXPECT_EQ(viewer->AbsolutePageNo(), 3);
  EXPECT_EQ(Navigation(), "1100") << "page 3";
  preview->GetFirstButton()->Click();
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  EXPECT_EQ(Navigation(), "0011") << "back on page 1";
}

TEST_F(Preview, PageBoxAcceptRules) {
  Open();
  struct Case {
    Integer from;
    const char* typed;
    Integer shown;
  } cases[] = {{2, "-3", 1}, {2, "0", 2}, {1, "3", 3}, {3, "abc", 3}, {1, " 2 ", 2}, {2, "99", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    viewer->GotoPage(c.from);
    ASSERT_EQ(viewer->AbsolutePageNo(), c.from);
    EXPECT_EQ(Accept(preview->GetPageBox(), c.typed), std::to_string(c.shown));
    EXPECT_EQ(viewer->AbsolutePageNo(), c.shown);
  }
}

TEST_F(Preview, ZoomBoxAcceptRules) {
  Open();
  struct Case {
    const char* typed;
    Integer zoom;  // 0: unchanged
  } cases[] = {{"150%", 150}, {"10", 25}, {"300", 250}, {"abc", 0}, {"0", 0}, {"%80%", 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const Integer before = viewer->GetCalculatedZoom();
    const TppZoomSettingType settingBefore = viewer->GetZoomSetting();
    const std::string shown = Accept(preview->GetZoomBox(), c.typed);
    if (c.zoom) {
      EXPECT_EQ(viewer->GetZoomSetting(), zsPercentage);
      EXPECT_EQ(viewer->GetZoomPercentage(), c.zoom);
    } else {
      EXPECT_EQ(viewer->GetZoomSetting(), settingBefore);
      EXPECT_EQ(viewer->GetCalculatedZoom(), before);
    }
    EXPECT_EQ(shown, std::to_string(viewer->GetCalculatedZoom()) + "%");
  }
  // A percentage unchecks the zoom buttons.
  EXPECT_FALSE(preview->GetWholePageButton()->GetChecked());
  preview->GetPageWidthButton()->Click();
  EXPECT_EQ(viewer->GetZoomSetting(), zsPageWidth);
  EXPECT_TRUE(preview->GetPageWidthButton()->GetChecked());
}

// The checked zoom button is the zoom in force: a click on any of them, the
// one checked already too, leaves that one alone checked; a zoom typed into
// the box leaves none checked.
TEST_F(Preview, TheCheckedZoomButtonIsTheZoomInForce) {
  Open();
  TppVexaItem* whole = preview->GetWholePageButton();
  TppVexaItem* width = preview->GetPageWidthButton();
  TppVexaItem* full = preview->GetZoom100Button();
  struct Step {
    const char* what;
    TppVexaItem* button;  // nullptr: "150" typed into the zoom box
    TppZoomSettingType setting;
    const char* checked;  // Whole Page, Page Width, 100 %
  } steps[] = {
      {"Whole Page, checked from the start", whole, zsWholePage, "100"},
      {"Page Width", width, zsPageWidth, "010"},
      {"Page Width again", width, zsPageWidth, "010"},
      {"100 %", full, zs100Percent, "001"},
      {"100 % again", full, zs100Percent, "001"},
      {"a zoom typed", nullptr, zsPercentage, "000"},
      {"Whole Page", whole, zsWholePage, "100"},
      {"Whole Page again", whole, zsWholePage, "100"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.button) s.button->Click();
    else Accept(preview->GetZoomBox(), "150");
    EXPECT_EQ(viewer->GetZoomSetting(), s.setting);
    std::string checked;
    for (TppVexaItem* b : {whole, width, full}) checked += b->GetChecked() ? '1' : '0';
    EXPECT_EQ(checked, s.checked);
  }
}

// In every theme the zoom box shows every zoom whole: the ink of its text
// on the toolbar is as wide as the same text drawn alone in the box's font.
TEST_F(Preview, TheZoomBoxShowsEveryZoomWholeInEveryTheme) {
  Open();
  const std::string saved = ppGetCurrentThemeName();
  const auto restore = ScopeExit([&] { ppSetCurrentTheme(saved); });
  TppToolbar* toolbar = preview->GetToolbar();
  for (const char* theme : {"Default", "Aluminum", "OfficeXP", "Office2003", "Whidbey"}) {
    ppSetCurrentTheme(theme);
    for (const char* zoom : {"25", "100", "150", "250"}) {
      SCOPED_TRACE(std::string(theme) + " " + zoom + " %");
      EXPECT_EQ(Accept(preview->GetZoomBox(), zoom), std::string(zoom) + "%");
      testkit::Pump();
      TppTBItemViewer* box = toolbar->View()->Find(preview->GetZoomBox());
      ASSERT_NE(box, nullptr);
      auto dc = wm::GetDC(toolbar->Handle());
      // Inside the box, clear of its frame.
      TRect inside = box->BoundsRect();
      InflateRect(inside, -2, -3);
      const auto [first, end] = InkColumns(*dc, inside);
      EXPECT_EQ(end - first, InkWidthAlone(preview->GetZoomBox()->GetText(), toolbar->View()->GetFont()))
          << "ink at " << first << ".." << end << " in the box " << box->BoundsRect().Left << ".."
          << box->BoundsRect().Right;
    }
  }
}

TEST_F(Preview, CtrlPageDownTurnsThePagePageDownScrolls) {
  Open();
  preview->GetZoom100Button()->Click();
  Application()->ProcessMessages();
  TControlScrollBar* bar = viewer->GetScrollBox()->GetVertScrollBar();
  ASSERT_EQ(bar->GetPosition(), 0);
  Word key = VK_NEXT;
  preview->PreviewKeyDown(key, TShiftState{});
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  EXPECT_GT(bar->GetPosition(), 0) << "plain Page Down scrolls";
  EXPECT_EQ(key, VK_NEXT) << "the key is not consumed";
  preview->PreviewKeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(viewer->AbsolutePageNo(), 2);
  key = VK_END;
  preview->PreviewKeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(viewer->AbsolutePageNo(), 3);
  key = VK_HOME;
  preview->PreviewKeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
}

// Real key presses reach the preview through its invisible key edit, which
// takes the focus back after the page box was used.
TEST_F(Preview, KeysReachThePreviewThroughTheKeyEdit) {
  Open();
  Application()->ProcessMessages();
  Accept(preview->GetPageBox(), "2");
  Application()->ProcessMessages();
  ASSERT_TRUE(preview->GetKeyEdit()->Focused());
  struct Case {
    Word key;
    TShiftState shift;
    Integer page;
  } cases[] = {{VK_NEXT, {ssCtrl}, 3}, {VK_HOME, {ssCtrl}, 1}, {VK_END, {ssCtrl}, 3}, {VK_PRIOR, {ssCtrl}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    wm::inject::Key(c.key, c.shift);
    wm::inject::Flush();
    Application()->ProcessMessages();
    EXPECT_EQ(viewer->AbsolutePageNo(), c.page);
  }
  EXPECT_EQ(preview->GetKeyEdit()->GetText(), "") << "the keys type nothing";
  wm::inject::Key(VK_ESCAPE);
  wm::inject::Flush();
  for (int i = 0; i < 10 && report->GetPreviewForm(); ++i) Application()->ProcessMessages();
  EXPECT_EQ(report->GetPreviewForm(), nullptr) << "Esc closed the window";
}

// The report's outline shows the left column with the splitter right after
// it: 2 wide, not bevelled, never snapping the column shut, no narrower
// than the outline tree. (How a splitter follows the mouse is tested with
// the platform's controls.)
TEST_F(Preview, TheSplitterSizesTheOutlineColumn) {
  Open();
  ASSERT_TRUE(preview->GetOutlineVisible());
  TPanel* column = preview->GetLeftColumn();
  TSplitter* splitter = preview->GetSplitter();
  ASSERT_TRUE(column->GetVisible());
  ASSERT_TRUE(splitter->GetVisible());
  EXPECT_EQ(splitter->GetWidth(), 2);
  EXPECT_EQ(splitter->GetAlign(), alLeft);
  EXPECT_EQ(splitter->GetCursor(), crHSplit);
  EXPECT_FALSE(splitter->GetAutoSnap());
  EXPECT_FALSE(splitter->GetBeveled());
  EXPECT_EQ(splitter->ResizedControl(), column);
  EXPECT_EQ(splitter->GetLeft(), column->GetLeft() + column->GetWidth());
  // The tree's width when the window was made (its column has grown since).
  EXPECT_GT(preview->GetSplitterMinSize(), 1);
  EXPECT_LE(preview->GetSplitterMinSize(), preview->GetOutlineViewer()->GetWidth());
}

// A wheel turn while the key edit has the focus scrolls the page by a fifth
// of its delta, and only by that.
TEST_F(Preview, TheWheelScrollsThePage) {
  Open();
  Accept(preview->GetZoomBox(), "250");
  Application()->ProcessMessages();
  TControlScrollBar* bar = viewer->GetScrollBox()->GetVertScrollBar();
  ASSERT_TRUE(preview->GetKeyEdit()->Focused() || preview->GetKeyEdit()->CanFocus());
  preview->GetKeyEdit()->SetFocus();
  const Integer before = bar->GetPosition();
  const TPoint overPage = viewer->ClientToScreen(TPoint{viewer->GetWidth() / 2, viewer->GetHeight() / 2});
  wm::inject::Mouse(wm::inject::maWheel, overPage, mbLeft, {}, -240);
  wm::inject::Flush();
  Application()->ProcessMessages();
  EXPECT_EQ(bar->GetPosition(), before + 48);
  wm::inject::Mouse(wm::inject::maWheel, overPage, mbLeft, {}, 120);
  wm::inject::Flush();
  Application()->ProcessMessages();
  EXPECT_EQ(bar->GetPosition(), before + 24);
}

TEST_F(Preview, EscapeAndCloseButtonCloseTheIdlePreview) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "Esc" : "Close button");
    Open();
    if (way == 0) {
      Word key = VK_ESCAPE;
      preview->PreviewKeyDown(key, TShiftState{});
    } else {
      preview->GetCancelButton()->Click();
    }
    Application()->ProcessMessages();
    EXPECT_EQ(report->GetPreviewForm(), nullptr) << "the window is freed";
  }
}

// Closing while a page is generated: the generation is cancelled, the
// window hides at once and is freed only after the generation returned,
// even when window messages are processed inside the generation meanwhile.
TEST_F(Preview, ClosingWhileGeneratingFreesTheFormAfterTheGeneration) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way == 0 ? "Esc" : way == 1 ? "close box" : "Cancel button");
    Open();
    bool formAliveInside = false;
    bool busyInside = false;
    std::string captionInside;
    TCursor cursorInside = crDefault;
    bool boxesEnabledInside = true;
    report->SetOnStartPage([&](TObject*) {
      if (!form || report->GetPreviewForm() != form) return;
      TppPrintPreview* closing = form;
      form = nullptr;
      busyInside = viewer->GetBusy();
      captionInside = preview->GetCancelButton()->GetCaption();
      cursorInside = viewer->GetCursor();
      boxesEnabledInside = preview->GetPageBox()->GetEnabled() || preview->GetZoomBox()->GetEnabled();
      if (way == 0) {
        Word key = VK_ESCAPE;
        preview->PreviewKeyDown(key, TShiftState{});
      } else if (way == 1) {
        closing->Close();
      } else {
        preview->GetCancelButton()->Click();
      }
      // The engine processes window messages while it works.
      Application()->ProcessMessages();
      formAliveInside = report->GetPreviewForm() == closing;
    });
    viewer->NextPage();
    report->SetOnStartPage(nullptr);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(captionInside, "Cancel");
    EXPECT_EQ(cursorInside, crAppStart) << "busy cursor while generating";
    EXPECT_FALSE(boxesEnabledInside);
    EXPECT_TRUE(formAliveInside) << "not freed under the generation";
    EXPECT_TRUE(TppCustomPreview::GetGenerationCancelled());
    TppCustomPreview* plugIn = dynamic_cast<TppPrintPreview*>(report->GetPreviewForm())
                                   ? static_cast<TppPrintPreview*>(report->GetPreviewForm())->GetPlugIn()
                                   : nullptr;
    if (way < 2) {
      ASSERT_NE(report->GetPreviewForm(), nullptr);
      EXPECT_FALSE(report->GetPreviewForm()->GetVisible()) << "hidden at once";
      EXPECT_EQ(plugIn, preview);
    } else {
      // Cancel stops the generation and leaves the window open on the page
      // it showed, ready for the next request.
      ASSERT_NE(report->GetPreviewForm(), nullptr);
      EXPECT_TRUE(report->GetPreviewForm()->GetVisible());
      EXPECT_EQ(viewer->AbsolutePageNo(), 1);
      EXPECT_TRUE(preview->GetNextButton()->GetEnabled()) << "the toolbar serves the page shown";
      report->GetPreviewForm()->Close();
    }
    testkit::WaitUntil([&] { return report->GetPreviewForm() == nullptr; });
    EXPECT_EQ(report->GetPreviewForm(), nullptr) << "freed once the generation returned";
    TppCustomPreview::SetGenerationCancelled(false);
    // The report previews again.
    report->Reset();
  }
}

// A handler that frees the report while the open window works for it: on a
// page the window asks for (Next), or in AfterPrint when the window closes.
// The report stays until the window's call into it is over, the window's own
// code is never left running on freed objects, and both go.
TEST_F(Preview, ReportFreedByAHandlerWhileThePreviewUsesItGoesWithTheWindow) {
  struct Case {
    const char* name;
    bool inAfterPrint;
  };
  for (const Case& c : {Case{"while a page is made", false}, Case{"in AfterPrint on closing", true}}) {
    SCOPED_TRACE(c.name);
    if (!report) report.reset(dynamic_cast<TppReport*>(ReadBinary(TextToBinary(ThreePageScreenLayout()), nullptr)));
    report->SetModalPreview(false);
    Open();
    TppReport* freeing = report.release();
    TppTBFreeWatch reportWatch(freeing);
    TppTBFreeWatch formWatch(form);
    std::vector<std::string> heard;
    bool goneInHandler = true;
    auto freeIt = [&] {
      freeing->Free();
      goneInHandler = reportWatch.Gone();
    };
    if (c.inAfterPrint) {
      freeing->SetAfterPrint([&](TObject*) {
        heard.push_back("after print");
        freeIt();
      });
      freeing->SetOnPreviewFormClose([&](TObject*) { heard.push_back("preview closed"); });
      preview->GetCancelButton()->Click();
    } else {
      freeing->SetOnStartPage([&](TObject*) {
        if (freeing->GetAbsolutePageNo() == 2) freeIt();
      });
      preview->GetNextButton()->Click();
    }
    EXPECT_FALSE(goneInHandler);
    EXPECT_TRUE(reportWatch.Gone());
    if (c.inAfterPrint) {
      EXPECT_EQ(heard, (std::vector<std::string>{"after print", "preview closed"}));
    }
    testkit::WaitUntil([&] { return formWatch.Gone(); });
    EXPECT_TRUE(formWatch.Gone());
  }
}

// A modal preview starts its generation from the activation timer, inside
// its own loop; Esc ends the loop and the window goes.
TEST_F(Preview, ModalPreviewGeneratesAfterActivationAndClosesOnEscape) {
  report->SetModalPreview(true);
  Integer pageSeen = 0;
  bool modalSeen = false;
  TComponentPtr<TTimer> timer(new TTimer(nullptr));
  timer->SetInterval(50);
  timer->SetOnTimer([&](TObject*) {
    auto* open = dynamic_cast<TppPrintPreview*>(report->GetPreviewForm());
    if (!open || open->GetPlugIn()->GetViewer()->AbsolutePageNo() != 1) return;
    timer->SetEnabled(false);
    pageSeen = open->GetPlugIn()->GetViewer()->AbsolutePageNo();
    modalSeen = open->IsModal();
    Word key = VK_ESCAPE;
    open->GetPlugIn()->PreviewKeyDown(key, TShiftState{});
  });
  timer->SetEnabled(true);
  report->Print();  // returns when the modal loop ends
  EXPECT_TRUE(modalSeen);
  EXPECT_EQ(pageSeen, 1);
  // A generation still running when Esc came is cancelled first: the window
  // goes at the next tick of its close watch.
  testkit::WaitUntil([&] { return report->GetPreviewForm() == nullptr; });
  EXPECT_EQ(report->GetPreviewForm(), nullptr);
}

// The close box of a modal preview only ends its loop, which runs again
// after the generation: the window's watch cancels the generation first.
TEST_F(Preview, ModalCloseBoxWhileGeneratingCancelsTheGeneration) {
  report->SetModalPreview(true);
  bool closedInside = false;
  report->SetOnStartPage([&](TObject*) {
    auto* open = dynamic_cast<TppPrintPreview*>(report->GetPreviewForm());
    if (!open || closedInside) return;
    closedInside = true;
    open->Close();
    // The engine processes window messages while it works; the watch
    // needs a few of its ticks.
    testkit::WaitUntil([] { return TppCustomPreview::GetGenerationCancelled(); });
  });
  report->Print();
  report->SetOnStartPage(nullptr);
  EXPECT_TRUE(closedInside);
  EXPECT_TRUE(TppCustomPreview::GetGenerationCancelled());
  for (int i = 0; i < 10 && report->GetPreviewForm(); ++i) Application()->ProcessMessages();
  EXPECT_EQ(report->GetPreviewForm(), nullptr);
}

// ---- the plug-in registry -----------------------------------------------------------------

class TTestPreviewA : public TppCustomPreview {
  FOLIAN_CLASS(TTestPreviewA, TppCustomPreview)

 public:
  explicit TTestPreviewA(TComponent* aParent) : TppCustomPreview(aParent) {}
};
class TTestPreviewB : public TppCustomPreview {
  FOLIAN_CLASS(TTestPreviewB, TppCustomPreview)

 public:
  explicit TTestPreviewB(TComponent* aParent) : TppCustomPreview(aParent) {}
};

// A search pane that records what the plug-in asks of it.
class TTestSearchPane : public TppSearchPreviewBase {
  FOLIAN_CLASS(TTestSearchPane, TppSearchPreviewBase)

 public:
  explicit TTestSearchPane(TComponent* aOwner) : TppSearchPreviewBase(aOwner) {}
  ~TTestSearchPane() override {
    if (freed) *freed = true;
  }

  void BeforeAction(Integer aAction) override { log += "before " + std::to_string(aAction) + ";"; }
  void AfterAction(Integer aAction) override { log += "after " + std::to_string(aAction) + ";"; }
  void BeforePreview() override { log += "preview;"; }
  void ToggleToolbar() override {
    toolbarVisible = !toolbarVisible;
    log += "toggle;";
  }
  bool IsSearching() const override { return searching; }
  bool GetToolbarVisible() const override { return toolbarVisible; }
  void CreateControls(TWinControl* aParent) override { controlsParent = aParent; }
  Integer GetToolbarWidth() const override { return 160; }
  void SetViewer(TppViewer* aViewer) override { viewer = aViewer; }
  void AssignStatusBar(TStatusBar* aStatusBar) override { statusBar = aStatusBar; }
  void AssignSettings(TppTextSearchSettings* aSettings) override { settings = aSettings; }

  std::string log;
  bool searching = false;
  bool toolbarVisible = false;
  bool* freed = nullptr;
  TWinControl* controlsParent = nullptr;
  TppViewer* viewer = nullptr;
  TStatusBar* statusBar = nullptr;
  TppTextSearchSettings* settings = nullptr;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TTestPreviewA, TppCustomPreview, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTestPreviewB, TppCustomPreview, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTestSearchPane, TppSearchPreviewBase, nullptr)

namespace {

TEST(PreviewPlugIn, LastRegistrationWinsAndUnregisterFallsBackToTheStandardPlugIn) {
  EnsureGuiSystem();
  ppVexaStartup();
  TComponentPtr<TForm> parent(new TForm(nullptr));
  const TClass saved = TppPreviewPlugIn::GetPreviewClass();
  const auto restore = ScopeExit([saved] { TppPreviewPlugIn::Register(saved); });
  struct Step {
    TClass registered;  // nullptr: unregister
    TClass made;
  } steps[] = {{TTestPreviewA::StaticClass(), TTestPreviewA::StaticClass()},
               {TTestPreviewB::StaticClass(), TTestPreviewB::StaticClass()},
               {nullptr, TppPreview::StaticClass()}};
  for (const Step& s : steps) {
    if (s.registered) TppPreviewPlugIn::Register(s.registered);
    else TppPreviewPlugIn::UnRegister();
    TppCustomPreview* made = TppPreviewPlugIn::CreatePreview(parent.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), s.made);
    EXPECT_EQ(made->GetOwner(), parent.get());
    EXPECT_EQ(made->GetViewer()->GetParent() != nullptr, true);
    made->Free();
  }
  EXPECT_EQ(TppPreviewPlugIn::GetPreviewClass(), TppPreview::StaticClass()) << "registered by the fallback";
  // Without a search-pane class there is no pane.
  EXPECT_EQ(TppPreviewPlugIn::GetSearchPreviewClass(), nullptr);
}

// The controls the standard plug-in builds belong to its window and can
// outlive it (the window frees the plug-in first): from then on they no
// longer call into it.
TEST(PreviewPlugIn, TheWindowsControlsNoLongerCallAFreedPlugIn) {
  EnsureGuiSystem();
  ppVexaStartup();
  TComponentPtr<TForm> parent(new TForm(nullptr));
  parent->SetBounds(0, 0, 400, 300);
  auto* preview = new TppPreview(parent.get());
  TppEdit* keyEdit = preview->GetKeyEdit();
  TPanel* frame = preview->GetViewerFrame();
  TSplitter* splitter = preview->GetSplitter();
  TppVexaItem* next = preview->GetNextButton();
  TppVexaEditItem* pageBox = preview->GetPageBox();
  TppViewer* viewer = preview->GetViewer();
  preview->Free();
  parent->SetBounds(0, 0, 640, 480);  // the viewer's frame is laid out again
  Application()->ProcessMessages();
  next->Click();
  EXPECT_NE(viewer->GetParent(), nullptr) << "the viewer stays with the window";
  EXPECT_FALSE(keyEdit->GetOnKeyDown());
  EXPECT_FALSE(keyEdit->GetOnKeyPress());
  EXPECT_FALSE(keyEdit->GetOnMouseWheel());
  EXPECT_FALSE(frame->GetOnResize());
  EXPECT_FALSE(splitter->GetOnMoved());
  EXPECT_FALSE(next->GetOnClick());
  EXPECT_FALSE(pageBox->GetOnAcceptText());
  // The same when the window goes without freeing the plug-in first.
  TComponentPtr<TForm> other(new TForm(nullptr));
  new TppPreview(other.get());
  other.reset();
}

// With a search-pane class registered and text search enabled, previewing
// makes the pane, builds it into the search panel in the left column and
// tells it before and after every action; the Cancel/Close button cancels
// instead of closing while the pane searches; the pane goes with the window.
TEST_F(Preview, TheSearchPaneTakesPartInThePreview) {
  TppPreviewPlugIn::RegisterSearchPreview(TTestSearchPane::StaticClass());
  const auto restore = ScopeExit([] { TppPreviewPlugIn::UnRegisterSearchPreview(); });
  report->GetTextSearchSettings()->SetEnabled(true);
  Open();
  auto* pane = dynamic_cast<TTestSearchPane*>(preview->GetSearchPreview());
  ASSERT_NE(pane, nullptr);
  bool paneFreed = false;
  pane->freed = &paneFreed;
  EXPECT_EQ(pane->GetOwner(), preview);
  EXPECT_EQ(pane->controlsParent, preview->GetSearchPanel());
  EXPECT_EQ(pane->viewer, viewer);
  EXPECT_EQ(pane->statusBar, form->GetStatusBar());
  EXPECT_EQ(pane->settings, report->GetTextSearchSettings());
  EXPECT_NE(pane->log.find("preview;"), std::string::npos);
  EXPECT_EQ(preview->GetSearchPanel()->GetParent(), preview->GetLeftColumn());
  EXPECT_EQ(preview->GetSearchPanel()->GetHeight(), 80);
  EXPECT_EQ(preview->GetLeftColumn()->GetWidth(), 160) << "the pane's preferred width";
  EXPECT_EQ(preview->GetSplitterMinSize(), 160);

  TppVexaItem* textSearch = preview->GetTextSearchButton();
  EXPECT_TRUE(textSearch->GetVisible());
  EXPECT_TRUE(textSearch->GetEnabled());
  EXPECT_EQ(textSearch->GetHint(), "Show the Find Text Toolbar");
  pane->log.clear();
  textSearch->Click();
  EXPECT_EQ(pane->log, "before 3;toggle;after 3;");
  EXPECT_TRUE(pane->toolbarVisible);
  EXPECT_EQ(textSearch->GetHint(), "Hide the Find Text Toolbar");

  pane->searching = true;
  pane->log.clear();
  preview->GetCancelButton()->Click();
  Application()->ProcessMessages();
  EXPECT_EQ(report->GetPreviewForm(), form) << "a searching pane is cancelled, the window stays";
  EXPECT_EQ(pane->log.substr(0, 10), "before 11;");
  pane->searching = false;
  form->Close();
  Application()->ProcessMessages();
  EXPECT_EQ(report->GetPreviewForm(), nullptr);
  EXPECT_TRUE(paneFreed);
}

// Without a search-pane class, or with text search off, there is no pane
// and the text-search button shows only when text search is on; the status
// bar gets its second panel; the hints are the preview's texts.
TEST_F(Preview, WithoutTextSearchThereIsNoPane) {
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "pane class, text search off" : "no pane class, text search on");
    if (registered) TppPreviewPlugIn::RegisterSearchPreview(TTestSearchPane::StaticClass());
    const auto restore = ScopeExit([] { TppPreviewPlugIn::UnRegisterSearchPreview(); });
    report->GetTextSearchSettings()->SetEnabled(!registered);
    // The e-mail and auto-search buttons follow the report's switches too.
    report->GetEmailSettings()->SetEnabled(registered);
    report->SetShowAutoSearchDialog(registered);
    Open();
    EXPECT_EQ(preview->GetSearchPreview(), nullptr);
    EXPECT_EQ(preview->GetEmailButton()->GetVisible(), registered);
    EXPECT_EQ(preview->GetAutoSearchButton()->GetVisible(), registered);
    EXPECT_EQ(preview->GetTextSearchButton()->GetVisible(), !registered);
    preview->PerformAction(paTextSearch);  // nothing to toggle
    EXPECT_EQ(form->GetStatusBar()->GetPanels()->Count(), 2);
    EXPECT_EQ(form->GetStatusBar()->GetPanels()->Items(0)->GetWidth(), 275);
    struct Hint {
      TppVexaItem* item;
      const char* text;
    } hints[] = {{preview->GetPrintButton(), "Print"},          {preview->GetWholePageButton(), "Whole Page"},
                 {preview->GetPageWidthButton(), "Page Width"}, {preview->GetZoom100Button(), "100 %"},
                 {preview->GetFirstButton(), "First Page"},     {preview->GetPriorButton(), "Prior Page"},
                 {preview->GetNextButton(), "Next Page"},       {preview->GetLastButton(), "Last Page"}};
    for (const Hint& h : hints) EXPECT_EQ(h.item->GetHint(), h.text);
    form->Close();
    Application()->ProcessMessages();
    ASSERT_EQ(report->GetPreviewForm(), nullptr);
    report->Reset();
  }
}

}  // namespace
