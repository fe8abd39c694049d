// A report of one pass with "Page N of M" in its footer and the page cache on,
// as the preview shows it: the count of pages is known only at the last page,
// and every page the cache kept shows it when it is read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/report/ppReport.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/RowsReport.h"
#include "tests/report/generation/WholeEngineSupport.h"

namespace {

// The "Page N of M" texts of a page.
std::vector<std::string> PageTexts(TppPage* aPage) {
  std::vector<std::string> texts;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(aPage->DrawCommands(i)); text && text->GetText().rfind("Page ", 0) == 0)
      texts.push_back(text->GetText());
  return texts;
}

TEST(CachedPageCount, EveryCachedPageOfAOnePassReportShowsTheFinalCount) {
  EnsureGuiSystem();
  ppSetScreenResolutionProvider([] { return 96; });
  TComponentPtr<TComponent> form(new TComponent(nullptr));
  TppReport* report = ReadRowsReport(*form, 260);
  ASSERT_NE(report, nullptr);
  report->SetPassSetting(psOnePass);
  report->SetCachePages(true);
  TComponentPtr<TWholeEngineDevice> device(new TWholeEngineDevice(nullptr));
  device->SetPublisher(report->GetPublisher());
  device->GetPageRequest()->SetPageSetting(psAll);
  report->PrintToDevices();

  TppPublisher* publisher = report->GetPublisher();
  const Integer count = publisher->GetCachedPageCount();
  ASSERT_GE(count, 5);
  ASSERT_EQ(device->pages.size(), static_cast<size_t>(count));
  EXPECT_EQ(device->pages.front().absolutePageCount, 1) << "page 1 went out before the count was known";
  const std::string of = " of " + std::to_string(count);
  for (Integer pageNo = 1; pageNo <= count; ++pageNo) {
    TppPage* page = publisher->GetCachedPage(pageNo - 1);
    EXPECT_EQ(page->GetAbsolutePageCount(), count) << pageNo;
    EXPECT_EQ(PageTexts(page), std::vector<std::string>{"Page " + std::to_string(pageNo) + of}) << pageNo;
  }
  // Asked for again, a page comes from the cache with the count.
  device->pages.clear();
  device->GetPageRequest()->SetPageSetting(psSinglePage);
  device->GetPageRequest()->SetPageRequested(2);
  report->PrintToDevices();
  ASSERT_EQ(device->pages.size(), 1u);
  EXPECT_EQ(device->pages[0].absolutePageCount, count);
  device.reset();
  form.reset();
  ppSetScreenResolutionProvider(nullptr);
}

}  // namespace
