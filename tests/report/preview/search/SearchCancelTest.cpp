// A Cancel while the text search makes pages ends the search and leaves the
// preview alive on the page it showed: its status, its toolbar, Close, and
// the next page request.
#include <gtest/gtest.h>

#include <string>

#include "platform/testkit/WindowTestKit.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/preview/search/ppTextSearchPreview.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "tests/report/preview/window/PreviewWindowTest.h"

namespace {

// Cancels a text search from inside page making and checks that the preview comes out of it idle
// and usable. The fixture registers the text search and switches it on before the test opens the
// window, and afterwards closes a preview still open before the search is unregistered. The test
// types a word, presses Enter, and lets the report's start-page event click Cancel, so the click
// arrives in the middle of the search rather than after it.
class SearchCancel : public previewtest::PreviewWindowTest {
 protected:
  void SetUp() override {
    PreviewWindowTest::SetUp();
    ppRegisterTextSearch();
    report->GetTextSearchSettings()->SetEnabled(true);
  }
  void TearDown() override {
    if (report && report->GetPreviewForm()) {
      report->GetPreviewForm()->Close();
      Application()->ProcessMessages();
    }
    ppUnRegisterTextSearch();
    PreviewWindowTest::TearDown();
  }
};

TEST_F(SearchCancel, ACancelWhileTheSearchMakesPagesLeavesThePreviewAlive) {
  Open();
  auto* pane = dynamic_cast<TppTextSearchPreview*>(preview->GetSearchPreview());
  ASSERT_NE(pane, nullptr);
  int made = 0;
  report->SetOnStartPage([&](TObject*) {
    // The count rises only while the search runs, so pages made for the window itself do not bring
    // the click forward.
    if (pane->IsSearching() && ++made == 2) preview->GetCancelButton()->Click();
  });
  pane->GetTextBox()->SetText("gammapage");
  char32_t enter = '\r';
  pane->TextBoxKeyPress(pane->GetTextBox(), enter);
  // The handler refers to locals of this test, so it is taken off as soon as the search has
  // returned.
  report->SetOnStartPage(nullptr);
  Application()->ProcessMessages();
  EXPECT_EQ(made, 2) << "the Cancel landed while the search made pages";
  EXPECT_FALSE(pane->IsSearching());
  EXPECT_EQ(report->GetPreviewForm(), form) << "the window stays";
  EXPECT_FALSE(viewer->GetBusy());
  EXPECT_EQ(viewer->AbsolutePageNo(), 1);
  EXPECT_EQ(form->GetStatusBar()->GetPanels()->Items(0)->GetText(), "Page 1");
  EXPECT_EQ(preview->GetPageBox()->GetText(), "1");
  EXPECT_EQ(Navigation(), "0011");
  EXPECT_TRUE(preview->GetPrintButton()->GetEnabled());
  EXPECT_TRUE(preview->GetCancelButton()->GetEnabled());
  EXPECT_EQ(preview->GetCancelButton()->GetCaption(), "Close");

  viewer->NextPage();
  EXPECT_EQ(viewer->AbsolutePageNo(), 2);
  EXPECT_EQ(form->GetStatusBar()->GetPanels()->Items(0)->GetText().rfind("Page 2", 0), 0u);
  // The button that cancelled the search reads Close by now, so this second click closes the
  // window.
  preview->GetCancelButton()->Click();
  testkit::WaitUntil([&] { return report->GetPreviewForm() == nullptr; });
  EXPECT_EQ(report->GetPreviewForm(), nullptr);
}

}  // namespace
