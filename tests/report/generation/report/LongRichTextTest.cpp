// A stretching rich text of many pages costs the same for every page, and
// its pages share the one document rather than each holding a copy of it:
// what generating ten times the pages allocates (blocks and bytes, counted by
// tests/platform/AllocationCount.h) is about ten times as much, with the
// page cache off (pages dropped as they are made) and on (every page kept, as
// a preview keeps them); and the cached pages' commands all hold the one
// shared document.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/printables/ppRichTx.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppPage.h"
#include "report/output/richtext/ppRichTxDrwCmd.h"
#include "tests/platform/AllocationCount.h"
#include "tests/report/generation/DataLayoutSupport.h"

namespace {

// aCount paragraphs of about three lines each in the component's 150 mm
// (about 19 a page).
std::string LongDocument(int aCount) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 ";
  for (int n = 0; n < aCount; ++n) {
    rtf += "Paragraph " + std::to_string(n) + ": ";
    for (int w = 0; w < 40; ++w) rtf += w == 5 ? "{\\b tile} " : "stove ";
    rtf += n + 1 < aCount ? "\\par\n" : "}";
  }
  return rtf;
}

class LongRichText : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppRichText::StaticClass(),
                     TppDetailBand::StaticClass()})
      (void)c;
  }
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  struct TRun {
    testalloc::TCount allocated;
    Integer pages = 0;
    Integer cached = 0;
    // The distinct documents the cached pages' rich-text commands hold.
    size_t documents = 0;
  };

  // Generates a report whose rich text holds aParagraphs paragraphs, with
  // the page cache as the test's parameter says; what generation allocated.
  TRun Generate(int aParagraphs) {
    TRun run;
    TComponent* owner = new TComponent(nullptr);
    owner->SetName("Form1");
    TMemoryPipeline* rows = NewDataPipeline(owner, "plRows", {{"Customer"}}, {{Variant("Ana")}});
    TppReport* report = ReadLayoutWithPipelines(TestDataText("generation/stretching-rich-text.txt"), {rows});
    auto* rich = dynamic_cast<TppRichText*>(owner->FindComponent("ppRichText1"));
    if (report && rich) {
      rich->SetMailMerge(false);
      rich->SetRichText(LongDocument(aParagraphs));
      report->SetCachePages(GetParam());
      TComponentPtr<TppDevice> device(new TppDevice(nullptr));
      device->SetPublisher(report->GetPublisher());
      device->GetPageRequest()->SetPageSetting(psAll);
      run.allocated = testalloc::During([&] { report->PrintToDevices(); });
      run.pages = report->GetAbsolutePageCount();
      run.cached = report->GetPublisher()->GetCachedPageCount();
      std::set<const TppRichTextContent*> documents;
      for (Integer i = 0; i < run.cached; ++i) {
        TppPage* page = report->GetPublisher()->GetCachedPage(i);
        for (Integer c = 0; c < page->DrawCommandCount(); ++c)
          if (auto* text = dynamic_cast<TppDrawRichText*>(page->DrawCommands(c))) documents.insert(text->GetContent().get());
      }
      run.documents = documents.size();
      device->SetPublisher(nullptr);
    }
    EXPECT_TRUE(report && rich) << "the layout holds no report or no rich text";
    if (report) report->Free();
    Application()->ProcessMessages();
    owner->Free();
    return run;
  }
};

TEST_P(LongRichText, TenTimesThePagesAllocateAboutTenTimesAsMuch) {
  const TRun small = Generate(560);
  const TRun large = Generate(5600);
  // About 30 and 300 pages.
  EXPECT_GE(small.pages, 20);
  EXPECT_GE(large.pages, 9 * small.pages);
  EXPECT_LE(large.pages, 11 * small.pages);
  if (GetParam()) {
    EXPECT_EQ(large.cached, large.pages);
    EXPECT_EQ(large.documents, 1u);
  }
  EXPECT_TRUE(testalloc::TenfoldIsLinear(small.allocated, large.allocated))
      << small.pages << " and " << large.pages << " pages";
}

INSTANTIATE_TEST_SUITE_P(PageCache, LongRichText, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& aInfo) { return aInfo.param ? "On" : "Off"; });

}  // namespace
