// A Cancel while the preview makes pages leaves the preview alive, wherever
// the pages are made: on opening and when paging (during a text search:
// tests/report/preview/search; in the regeneration after a print job:
// tests/app/PrintStepTest.cpp). The
// preview then shows a page that exists with its status, offers the toolbar
// for that page, closes on Close, and makes what the next request needs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/testkit/WindowTestKit.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "tests/report/preview/window/PreviewWindowTest.h"

namespace {

class PreviewCancel : public previewtest::PreviewWindowTest {
 protected:
  // Clicks Cancel at the start of the preview's page aNth (1-based) from now.
  void CancelAtPreviewPage(int aNth) {
    int started = 0;
    report->SetOnStartPage([this, aNth, started](TObject*) mutable {
      auto* open = dynamic_cast<TppPrintPreview*>(report->GetPreviewForm());
      auto* plugIn = open ? dynamic_cast<TppPreview*>(open->GetPlugIn()) : nullptr;
      if (!plugIn || !plugIn->GetViewer()->GetBusy()) return;  // a print job's page
      if (++started == aNth) plugIn->GetCancelButton()->Click();
    });
  }

  std::string Status() const { return form->GetStatusBar()->GetPanels()->Items(0)->GetText(); }
};

TEST_F(PreviewCancel, ACancelledGenerationLeavesThePreviewAlive) {
  enum TWhere { wOpening, wPaging, wToLastPage };
  struct Case {
    const char* name;
    TWhere where;       // where the pages are made when Cancel is clicked
    Integer pageShown;  // after the Cancel
    const char* status;
    const char* navigation;  // First, Prior, Next, Last enabled
  };
  const Case cases[] = {
      // Nothing was shown yet: no page, every button asks for one.
      {"on opening", wOpening, 0, "", "1111"},
      {"paging", wPaging, 1, "Page 1", "0011"},
      {"to the last page", wToLastPage, 1, "Page 1", "0011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.where) {
      case wOpening:
        CancelAtPreviewPage(1);
        Open();
        break;
      case wPaging:
        Open();
        CancelAtPreviewPage(1);
        viewer->NextPage();
        break;
      case wToLastPage:
        Open();
        CancelAtPreviewPage(2);
        viewer->LastPage();
        break;
    }
    report->SetOnStartPage(nullptr);
    ASSERT_NE(form, nullptr);
    Application()->ProcessMessages();
    EXPECT_TRUE(TppCustomPreview::GetGenerationCancelled());
    EXPECT_FALSE(viewer->GetBusy());
    EXPECT_EQ(viewer->AbsolutePageNo(), c.pageShown);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(preview->GetPageBox()->GetText(), std::to_string(c.pageShown));
    EXPECT_EQ(Navigation(), c.navigation);
    EXPECT_TRUE(preview->GetPrintButton()->GetEnabled());
    EXPECT_TRUE(preview->GetPageBox()->GetEnabled());
    EXPECT_TRUE(preview->GetZoomBox()->GetEnabled());
    EXPECT_TRUE(preview->GetCancelButton()->GetEnabled());
    EXPECT_EQ(preview->GetCancelButton()->GetCaption(), "Close");

    // The next request makes what it needs: the page after the one shown
    // (the first when none is), with its status.
    const Integer next = c.pageShown + 1;
    viewer->NextPage();
    EXPECT_EQ(viewer->AbsolutePageNo(), next);
    EXPECT_EQ(Status().rfind("Page " + std::to_string(next), 0), 0u) << Status();
    EXPECT_EQ(preview->GetPageBox()->GetText(), std::to_string(next));
    viewer->LastPage();
    EXPECT_EQ(viewer->AbsolutePageNo(), 3);
    EXPECT_EQ(Status(), "Page 3 of 3");
    EXPECT_EQ(Navigation(), "1100");

    // Close closes.
    preview->GetCancelButton()->Click();
    testkit::WaitUntil([&] { return report->GetPreviewForm() == nullptr; });
    EXPECT_EQ(report->GetPreviewForm(), nullptr);
    form = nullptr;
    TppCustomPreview::SetGenerationCancelled(false);
    report->Reset();
  }
}

}  // namespace
