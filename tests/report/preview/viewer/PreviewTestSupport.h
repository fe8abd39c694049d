#pragma once
// The preview tests' three-page fake report: what it does with a page
// request (it logs the request, "first", "last", "single N" or "other", and
// answers the page it publishes, the last one for a number beyond the
// report), and the report itself for a viewer to show. Also the layout of a
// real three-page report for the preview, and the bare paper between two
// texts drawn on a page.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestData.h"

// The three-page layout of the generation tests, printed to the screen:
// "quoteheader" and "quotefooter" on every page, "alphapage" on page 1,
// "betapage" on page 2, "gammapage" on page 3.
inline std::string ThreePageScreenLayout() {
  std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/generation/three-page-print.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string layout = text.str();
  const std::string printer = "DeviceType = 'Printer'";
  const auto at = layout.find(printer);
  if (at != std::string::npos) layout.replace(at, printer.size(), "DeviceType = 'Screen'");
  return layout;
}

inline Integer ThreePageReportAnswer(TppPageRequest* aRequest, std::vector<std::string>& aLog) {
  Integer pageNo = 1;
  switch (aRequest->GetPageSetting()) {
    case psFirstPage: aLog.push_back("first"); break;
    case psLastPage: aLog.push_back("last"); pageNo = 3; break;
    case psSinglePage:
      aLog.push_back("single " + std::to_string(aRequest->GetPageRequested()));
      pageNo = std::min<Integer>(3, aRequest->GetPageRequested());
      break;
    default: aLog.push_back("other"); break;
  }
  return pageNo;
}

// A report of three A4 pages behind a publisher that keeps the pages it was
// sent: each request is logged in `requests` and answered with one job on
// `source` (the publisher itself unless the test routes the report through
// another) that publishes the one lent page as the page asked for.
class TThreePageReport {
 protected:
  void SetUpThreePageReport() {
    setup->SetUnits(utMMThousandths);
    setup->SetPaperWidth(210000);
    setup->SetPaperHeight(297000);
    page->SetPrinterSetup(setup.get());
    page->SetFinal(true);
    publisher->SetCachePages(true);
    publisher->SetOnPageRequest([this](TObject*, TppPageRequest* aRequest) {
      const Integer pageNo = ThreePageReportAnswer(aRequest, requests);
      page->SetAbsolutePageNo(pageNo);
      page->SetAbsolutePageCount(3);
      page->SetPageNo(pageNo);
      page->SetPageCount(3);
      page->SetFirstPage(pageNo == 1);
      page->SetLastPage(pageNo == 3);
      source->StartJobs();
      source->PublishPage(page.get());
      source->EndJobs();
    });
  }

  std::unique_ptr<TppPrinterSetup> setup = std::make_unique<TppPrinterSetup>(nullptr);
  TComponentPtr<TppPage> page{new TppPage(nullptr)};
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TppPublisher* source = publisher.get();
  std::vector<std::string> requests;
};

// The columns of white paper between the last column a black text inks and
// the first one a red text inks, in the rectangle aArea of aCanvas: 0 when
// they touch, -1 when they overlap or either has no ink there. Text is
// smoothed in grey levels: black on white keeps the three channels equal,
// red on white keeps red above the others even at its faintest.
inline Integer BarePaperBetweenBlackAndRed(TCanvas* aCanvas, const TRect& aArea) {
  Integer blackEnd = -1, redStart = -1;
  for (Integer x = aArea.Left; x < aArea.Right; ++x)
    for (Integer y = aArea.Top; y < aArea.Bottom; ++y) {
      const TColor p = aCanvas->GetPixels(x, y) & 0xFFFFFF;
      if (p == clWhite) continue;
      const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
      if (r <= std::max(g, b))
        blackEnd = x;
      else if (redStart < 0)
        redStart = x;
    }
  if (blackEnd < 0 || redStart < 0) return -1;
  return std::max<Integer>(-1, redStart - blackEnd - 1);
}
