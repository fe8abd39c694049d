// The quote printed in the background: the wizard's form is not made again
// on the worker, a container holds a fresh copy of its report, and the PDF
// has every word at the place a foreground print puts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Threads.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "tests/TestSupport.h"
#include "tests/app/WizardTesting.h"
#include "tests/report/output/pdf/PdfWordBoxes.h"

namespace {

class QuoteBackground : public wiz::Wizard {
 protected:
  // Sets each option on every call, so a second print on the same report carries nothing over from
  // the first. With aBackground true, the caller has to wait for the job before it reads aFile.
  static void PrintToPdf(TppReport* aReport, const std::string& aFile, bool aBackground) {
    aReport->SetDeviceType("PDF");
    aReport->SetShowPrintDialog(false);
    aReport->SetShowCancelDialog(false);
    aReport->SetTextFileName(aFile);
    aReport->GetBackgroundPrintSettings()->SetEnabled(aBackground);
    aReport->GetBackgroundPrintSettings()->SetActive(aBackground);
    aReport->Print();
  }

  TTempFolder temp;
};

TEST_F(QuoteBackground, PrintsTheSamePdfAsTheForeground) {
  TppBackgroundPrintManager* manager = ppBackgroundPrintManagerInstance();
  std::vector<std::string> reported;
  manager->OnException = [&](TObject*, const Exception& E) { reported.push_back(E.Message()); };
  // Runs on an early return from a failed ASSERT too. The handler holds a reference to reported,
  // so it must be unhooked while that vector still exists.
  const auto unhook = ScopeExit([&] {
    manager->Shutdown();
    manager->OnException = nullptr;
  });
  const std::string foreground = temp.Path("foreground.pdf"), background = temp.Path("background.pdf");
  PrintToPdf(F().ppReport1, foreground, false);
  PrintToPdf(F().ppReport1, background, true);
  const Cardinal start = GetTickCount();
  while (manager->RequestCount() > 0 || manager->GetQueue()->GetCurrentThread()) {
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: a start of
    // 4294967290 and a reading of 10 give 16.
    ASSERT_LT(GetTickCount() - start, static_cast<Cardinal>(testkit::WaitLimitMs()))
        << "the background job never ended; " << manager->RequestCount() << " requests left";
    // Runs calls the worker has queued for the main thread; a worker blocked on such a call would
    // otherwise never finish.
    CheckSynchronize(20);
  }
  EXPECT_EQ(reported, std::vector<std::string>{});
  const std::vector<TWordBox> expected = ReadWordBoxes(foreground);
  // Keeps two empty word lists from passing as equal.
  ASSERT_GT(expected.size(), 50u);
  const std::vector<TWordBox> words = ReadWordBoxes(background);
  // Must stop the test on a mismatch, since the loop indexes both lists by one count.
  ASSERT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(words[i].word, expected[i].word);
    EXPECT_NEAR(words[i].xMin, expected[i].xMin, 0.01);
    EXPECT_NEAR(words[i].yMin, expected[i].yMin, 0.01);
  }
}

}  // namespace
