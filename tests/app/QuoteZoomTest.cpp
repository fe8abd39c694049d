// The quote's summary amounts and their "dinara" in the preview at the
// zooms a user picks: between an amount's last digit and its unit there is
// a column of bare paper at every zoom, as there is a blank on paper.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "tests/app/QuoteTesting.h"
#include "tests/report/preview/viewer/PreviewTestSupport.h"

namespace {

using quotetest::QuoteWizard;

constexpr Integer kZooms[] = {50, 75, 90, 100, 125, 150, 200, 250};

class QuoteZoom : public QuoteWizard {
 protected:
  // An amount label and the unit label after it.
  struct TPair {
    int amount, unit;
  };

  // The device page's text drawn from aLabel, or nullptr.
  static const TppDrawText* DrawnFrom(const TppPage& aPage, const TppLabel* aLabel) {
    for (Integer i = 0; i < aPage.DrawCommandCount(); ++i)
      if (auto* t = dynamic_cast<const TppDrawText*>(aPage.DrawCommands(i)))
        if (t->GetSourceComponent() == aLabel) return t;
    return nullptr;
  }

  // Prints the quote entered and, in its preview, shows the page at every
  // zoom; each amount of aPairs must keep bare paper before its unit.
  void ExpectGapsAtEveryZoom(const std::vector<TPair>& aPairs) {
    for (const TPair& p : aPairs) {
      // The unit red, to tell its ink from the amount's black; neither text
      // may paint over the other's ink.
      F().ppLabel[p.unit]->GetFont()->SetColor(clRed);
      F().ppLabel[p.amount]->SetTransparent(true);
      F().ppLabel[p.unit]->SetTransparent(true);
    }
    const quotetest::TPrintRun run = Print([&](TppPrintPreview& aPreview) {
      TppViewer* viewer = aPreview.GetPlugIn()->GetViewer();
      TppScreenDevice* device = viewer->GetScreenDevice();
      for (Integer zoom : kZooms) {
        SCOPED_TRACE(std::to_string(zoom) + " %");
        viewer->SetZoomPercentage(zoom);
        ASSERT_EQ(device->GetCalculatedZoom(), zoom);
        for (const TPair& p : aPairs) {
          SCOPED_TRACE("ppLabel" + std::to_string(p.amount));
          const TppDrawText* amount = DrawnFrom(*device->GetPage(), F().ppLabel[p.amount]);
          const TppDrawText* unit = DrawnFrom(*device->GetPage(), F().ppLabel[p.unit]);
          ASSERT_TRUE(amount && unit);
          ASSERT_EQ(unit->GetText(), "dinara");
          const TRect a = amount->GetDrawRect();
          const TRect u = unit->GetDrawRect();
          const TRect line = Rect(a.Left, std::min(a.Top, u.Top), u.Right, std::max(a.Bottom, u.Bottom));
          EXPECT_GE(BarePaperBetweenBlackAndRed(device->GetCanvas(), line), 1) << amount->GetText();
        }
      }
    });
    ASSERT_TRUE(run.previewOpened);
  }
};

// The example quote: the VAT share has 15 digits and pushes its unit to a
// blank after it; the grand total fits its box.
TEST_F(QuoteZoom, ExampleQuoteKeepsBarePaperBeforeEachUnit) {
  EnterExampleQuote();
  ExpectGapsAtEveryZoom({{250, 251}, {253, 254}});
}

// Ten billion tiles: both amounts outgrow their boxes and push their units.
TEST_F(QuoteZoom, LongAmountsKeepBarePaperBeforeEachUnit) {
  ASSERT_NO_FATAL_FAILURE(EnterCatalogueQuote({"10000000000"}));
  ExpectGapsAtEveryZoom({{250, 251}, {253, 254}});
}

}  // namespace
