// The report engine end to end, as a user's layout file drives it: a layout
// in text form (tests/data/generation) is read into the report component it
// names, its pages are asked for through the report's publisher by a device
// that collects them, and every draw command is checked where the layout puts
// it to the thousandth of a millimetre: one page, an exact fit of 25 detail
// bands a page, a stretching memo continued over pages, a static band that
// can never fit, and single pages asked for again after the run coming out as
// they did the first time.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/printables/ppMemo.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/text/ppPlainText.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"


namespace {

std::string LayoutText(const std::string& aFile) { return TestDataText("generation/" + aFile); }

// The body of the page: header from 6.35 mm to 28.35 mm, footer from
// 275.65 mm to 290.65 mm on A4 with 6.35 mm margins.
constexpr Integer kBodyTop = 28350;
constexpr Integer kFooterTop = 275650;

class WholeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    ppSetPrinterCanvasProvider(nullptr);
    // The classes a layout names must be linked into the program: naming
    // them here keeps their units (and registrations) in.
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppMemo::StaticClass(),
                     TppDetailBand::StaticClass()})
      (void)c;
  }
  void TearDown() override {
    if (device) device->Free();
    if (report) report->Free();
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
  }

  // Reads the layout file aFile (tests/data/generation) into the report
  // component the file names.
  TppReport* Read(const std::string& aFile) {
    const std::string text = LayoutText(aFile);
    EXPECT_FALSE(text.empty()) << aFile;
    TComponent* read = ReadBinary(TextToBinary(text), nullptr);
    report = dynamic_cast<TppReport*>(read);
    EXPECT_NE(report, nullptr) << aFile << " holds " << (read ? read->ClassName() : "nothing");
    if (!report && read) read->Free();
    if (report) report->SetOnStartPage([this](TObject*) { ++pagesStarted; });
    return report;
  }

  // Asks the report for aSetting (page aPage) through its publisher; answers
  // the pages the device received.
  const std::vector<TReceivedPage>& Request(TppPageSettingType aSetting = psAll, Integer aPage = 1) {
    if (!device) {
      device = new TWholeEngineDevice(nullptr);
      device->SetPublisher(report->GetPublisher());
    }
    device->pages.clear();
    device->GetPageRequest()->SetPageSetting(aSetting);
    device->GetPageRequest()->SetPageRequested(aPage);
    pagesStarted = 0;
    report->PrintToDevices();
    return device->pages;
  }

  TppReport* report = nullptr;
  TWholeEngineDevice* device = nullptr;
  Integer pagesStarted = 0;
};

// The page of a report read from a layout: what the file says.
TEST_F(WholeEngine, LayoutReadsWithItsPageAndBands) {
  ASSERT_TRUE(Read("one-page.txt"));
  const TppPageDef* def = report->GetPrinterSetup()->GetPageDef();
  EXPECT_EQ(def->GetmmWidth(), 210000);
  EXPECT_EQ(def->GetmmHeight(), 297000);
  EXPECT_EQ(def->GetmmMarginTop(), 6350);
  EXPECT_EQ(def->GetmmMarginBottom(), 6350);
  EXPECT_EQ(report->GetUnits(), utMillimeters);
  ASSERT_EQ(report->GetBandCount(), 3);
  EXPECT_NE(report->GetHeaderBand(), nullptr);
  EXPECT_NE(report->GetFooterBand(), nullptr);
  EXPECT_EQ(report->GetDetailBand()->GetmmHeight(), 50000);
}

// Header 22 mm, detail 50 mm, footer 15 mm: every command where its band and
// its own offsets put it.
TEST_F(WholeEngine, OnePageLaysEveryBandOutToTheThousandth) {
  ASSERT_TRUE(Read("one-page.txt"));
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].lastPage);
  const TCommand expected[] = {
      {"Label1", 6350, 6350, 40000, 5000, "Header"},
      {"Label2", 56350, kBodyTop, 60000, 8000, "Detail"},
      {"Label3", 106350, kFooterTop, 80000, 15000, "Footer"},
  };
  for (const TCommand& e : expected) {
    SCOPED_TRACE(e.name);
    const auto found = pages[0].Of(e.name);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], e);
  }
  for (const TCommand& c : pages[0].commands)
    EXPECT_TRUE(c.name.rfind("Label", 0) == 0 || c.name == "TppOutlineDrawCommand") << c;
}

// 25 detail bands of 9.892 mm fill the 247.3 mm between header and footer
// exactly; the 26th starts page 2; PageLimit (2 in the file) ends the run.
// Full pages in a row are not empty pages: with PageLimit 6 every page
// carries its 25 rows too.
TEST_F(WholeEngine, TwentyFiveDetailBandsFitExactlyAndTheNextStartsANewPage) {
  for (Integer limit : {2, 6}) {
    SCOPED_TRACE(testing::Message() << "PageLimit " << limit);
    if (device) device->Free();
    device = nullptr;
    if (report) report->Free();
    ASSERT_TRUE(Read("exact-fit.txt"));
    EXPECT_FALSE(report->GetAutoStop());
    EXPECT_EQ(report->GetPageLimit(), 2);
    report->SetPageLimit(limit);
    std::vector<TReceivedPage> pages;
    try {
      pages = Request();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    ASSERT_EQ(pages.size(), static_cast<size_t>(limit));
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE(testing::Message() << "page " << p + 1);
      EXPECT_EQ(pages[p].absolutePageNo, static_cast<Integer>(p) + 1);
      EXPECT_EQ(pages[p].lastPage, p + 1 == pages.size());
      EXPECT_EQ(pages[p].Of("Label1"), (std::vector<TCommand>{{"Label1", 6350, 6350, 40000, 5000, "Header"}}));
      EXPECT_EQ(pages[p].Of("Label3"),
                (std::vector<TCommand>{{"Label3", 6350, kFooterTop, 40000, 5000, "Footer"}}));
      const auto rows = pages[p].Of("Label2");
      ASSERT_EQ(rows.size(), 25u);
      for (Integer i = 0; i < 25; ++i)
        EXPECT_EQ(rows[static_cast<size_t>(i)], (TCommand{"Label2", 26350, kBodyTop + i * 9892, 60000, 9892, "Row"}))
            << "row " << i + 1;
      EXPECT_EQ(rows.back().top + rows.back().height, kFooterTop);
    }
  }
}

// A memo taller than a page continues at the top of the next page's body
// with the lines that did not fit, each line once, in order.
TEST_F(WholeEngine, StretchingMemoContinuesWithTheRemainingLines) {
  ASSERT_TRUE(Read("stretching-memo.txt"));
  const auto& pages = Request();
  ASSERT_GE(pages.size(), 2u);
  std::string all;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    EXPECT_EQ(pages[p].lastPage, p + 1 == pages.size());
    const auto memo = pages[p].Of("Memo1");
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0].left, 16350);
    EXPECT_EQ(memo[0].top, kBodyTop);
    EXPECT_EQ(memo[0].width, 150000);
    EXPECT_LE(memo[0].top + memo[0].height, kFooterTop);
    EXPECT_FALSE(memo[0].text.empty());
    all += memo[0].text;
    EXPECT_EQ(pages[p].Of("Label3").size(), 1u);
  }
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += (i < 10 ? "Memo line 0" : "Memo line ") + std::to_string(i) + "\n";
  EXPECT_EQ(all, lines);
}

// A static detail band taller than the printable height fails with the
// engine's error while page 5 is generated, and the same way when the report
// is printed again.
TEST_F(WholeEngine, StaticBandTallerThanThePageEndsWithTheEnginesError) {
  ASSERT_TRUE(Read("static-too-tall.txt"));
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_EQ(MessageOf<EPrintError>([&] { Request(); }), "Cannot generate report.\n\nStatic height detail band cannot fit on page");
    // Pages 1 to 4 carry their header and footer but no detail; page 5 fails.
    EXPECT_EQ(pagesStarted, 5);
    ASSERT_EQ(device->pages.size(), 4u);
    for (const TReceivedPage& page : device->pages) {
      EXPECT_EQ(page.Of("Label1").size(), 1u);
      EXPECT_TRUE(page.Of("Label2").empty());
      EXPECT_EQ(page.Of("Label3").size(), 1u);
    }
    EXPECT_FALSE(report->GetEngine()->GetGenerating());
    EXPECT_FALSE(report->GetPrinting());
  }
}

// After the run, every page asked for on its own, backwards and then
// forwards, is generated alone from the page-state cache and shows the same
// draw commands as the first time, with the page count now known.
TEST_F(WholeEngine, PagesAskedForAgainComeOutAsTheFirstTime) {
  for (const char* file : {"one-page.txt", "exact-fit.txt", "stretching-memo.txt", "three-page-print.txt"}) {
    SCOPED_TRACE(file);
    if (device) device->Free();
    device = nullptr;
    if (report) report->Free();
    ASSERT_TRUE(Read(file));
    const std::vector<TReceivedPage> first = Request();
    ASSERT_FALSE(first.empty());
    const Integer count = static_cast<Integer>(first.size());
    std::vector<Integer> order;
    for (Integer n = count; n >= 1; --n) order.push_back(n);
    for (Integer n = 1; n <= count; ++n) order.push_back(n);
    for (Integer n : order) {
      SCOPED_TRACE(testing::Message() << "page " << n);
      std::vector<TReceivedPage> again;
      try {
        again = Request(psSinglePage, n);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
      }
      ASSERT_EQ(again.size(), 1u);
      EXPECT_EQ(pagesStarted, 1) << "generated from the page-state cache alone";
      EXPECT_EQ(again[0].absolutePageNo, n);
      EXPECT_EQ(again[0].absolutePageCount, count) << "the known page count";
      EXPECT_EQ(again[0].lastPage, n == count);
      EXPECT_EQ(again[0].commands, first[static_cast<size_t>(n - 1)].commands);
    }
  }
}

// The print layout's captions fall on its three pages in order.
TEST_F(WholeEngine, PrintLayoutPutsItsCaptionsOnTheirPages) {
  ASSERT_TRUE(Read("three-page-print.txt"));
  const auto& pages = Request();
  ASSERT_EQ(pages.size(), 3u);
  const char* const detail[] = {"Label2", "Label3", "Label4"};
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(testing::Message() << "page " << p + 1);
    EXPECT_EQ(pages[p].Of("Label1").size(), 1u);
    EXPECT_EQ(pages[p].Of("Label5").size(), 1u);
    for (size_t d = 0; d < 3; ++d) EXPECT_EQ(pages[p].Of(detail[d]).size(), d == p ? 1u : 0u) << detail[d];
  }
}

}  // namespace
