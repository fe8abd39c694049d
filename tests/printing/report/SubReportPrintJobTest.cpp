// A subreport printing its child as sections with NewPrintJob, printed to
// the PDF queue of the private CUPS server (tests/printing/private_cups.sh):
// every section reaches the spooler as a job of its own holding that
// section's pages, and the main report, which has no pages of its own,
// sends no job.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/types/ppUtilsUnits.h"
#include "tests/printing/PrivateCups.h"
#include "tests/report/generation/report/SubReportLayouts.h"

namespace {

using namespace subreportlayouts;

class SubReportPrintJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    (void)TppSubReport::StaticClass();
    (void)TppDBText::StaticClass();
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    pdfsBefore = FilesIn(PdfFolder());
  }
  void TearDown() override {
    if (!PrivateCupsDir()) return;
    if (report) report->Free();
    Application()->ProcessMessages();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
    RemoveOurNewPdfs(pdfsBefore);
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  std::set<fs::path> pdfsBefore;
};

TEST_F(SubReportPrintJobs, EverySectionIsAJobOfItsOwn) {
  // Customers with 3, 70 and 1 lines: the second section takes more than
  // one page (the queue's paper has room for less than 60 lines).
  const TCustomerData data = MakeCustomerData(owner, 3, {3, 70, 1});
  const std::string title = UniqueTitle("Sections");
  const std::string printer = "PrinterSetup.PrinterName = 'PDF'\nPrinterSetup.DocumentName = '" + title + "'\n";
  report = ReadLayoutWithPipelines(
      Report("mmHeight = 5000\n",
             SubReport("Section",
                       "NewPrintJob = True\nmmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 190000\n",
                       "plLines", DBText("Item", "plLines", "Item", 0, 20000), "", printer),
             "", printer + "DeviceType = 'Printer'\nShowPrintDialog = False\nShowCancelDialog = False\n"),
      {data.customers, data.lines});
  auto* sub = dynamic_cast<TppSubReport*>(owner->FindComponent("ppSection"));
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetPrintBehavior(), pbSection);

  const int lastBefore = LastCompletedJob("PDF");
  const size_t jobsBefore = JobCount("all");
  report->PrintReport();
  EXPECT_FALSE(report->GetProducing());

  std::vector<int> jobs;
  PollUntil([&] {
    jobs = CompletedJobsAfter("PDF", lastBefore);
    return jobs.size() >= 3;
  });
  // No further job shows in a span: a fixed one, as it shows that nothing
  // more comes.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  jobs = CompletedJobsAfter("PDF", lastBefore);
  EXPECT_EQ(JobCount("all"), jobsBefore + 3) << "one job per section and none of the main report";
  ASSERT_EQ(jobs.size(), 3u);

  const std::vector<int> lines = {3, 70, 1};
  for (size_t j = 0; j < jobs.size(); ++j) {
    SCOPED_TRACE(testing::Message() << "section " << j + 1 << ", job " << jobs[j]);
    const auto attributes = JobAttributes("PDF", jobs[j]);
    EXPECT_EQ(attributes.count("job-name") ? attributes.at("job-name") : "", title);
    const fs::path sent = SpooledDocument(jobs[j]);
    ASSERT_TRUE(fs::exists(sent)) << sent;
    const int pages = std::atoi(PdfValue(sent, "Pages:").c_str());
    // The long section runs over pages of its own job.
    EXPECT_EQ(pages > 1, j == 1) << pages << " pages";
    std::string text;
    for (int page = 1; page <= pages; ++page) text += PageText(sent, page);
    const std::string customer = "L" + std::to_string(j + 1) + ".";
    for (int n = 1; n <= lines[j]; ++n)
      EXPECT_NE(text.find(customer + std::to_string(n) + "\n"), std::string::npos) << customer << n;
    for (int other = 1; other <= 3; ++other) {
      if (other != static_cast<int>(j) + 1) {
        EXPECT_EQ(text.find("L" + std::to_string(other) + "."), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
