// A print target that fails in the middle of a job ends the job there, for
// every target (the printer on the private CUPS server of
// tests/printing/private_cups.sh, and every file device) and each way it
// fails (its queue removed, its disk full): no page is started once the
// target's device has failed, so the report stops far short of its last
// page; the user hears of it once, by one error that names the printer or
// the file and the cause; the job unwinds (nothing is producing, the job's
// devices are gone, the queue has no job of it) and no file is left half
// written: a file that was at the path keeps its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/files/ppFilDev.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "tests/TestSupport.h"
#include "tests/printing/TargetFailures.h"
#include "tests/report/generation/RowsReport.h"
#include "tests/report/model/RecordingUserInterface.h"

namespace {

// About 55 rows fit on a page: a report of some 55 pages.
constexpr int kRows = 3000;
// The target fails as the report starts this page.
constexpr int kFailingPage = 3;
// Pages a full disk may still take: what the last pages wrote may fit in the
// room its files already have.
constexpr int kSlackPages = 5;

const std::string kOld = "older bytes";

// Whether the job's device (its file device, else its printer device) has
// failed; false without a job.
bool JobDeviceFailed(const TppReport& aReport) {
  if (TppDevice* device = aReport.GetFileDevice()) {
    const auto* file = dynamic_cast<const TppFileDevice*>(device);
    return file && file->GetJobFailed();
  }
  const TppPrinterDevice* printer = aReport.GetPrinterDevice();
  return printer && printer->GetJobFailed();
}

// The names in aFolder (hidden ones included), sorted.
std::set<std::string> NamesIn(const std::string& aFolder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder)) names.insert(entry.path().filename());
  return names;
}

class TargetFails : public TTempFolderTest, public ::testing::WithParamInterface<TTargetFailureCase> {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
  }
  void TearDown() override {
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }
};

TEST_P(TargetFails, TheFirstFailedWriteEndsTheJob) {
  const TTargetFailureCase& c = GetParam();
  if (c.Target.IsPrinter()) {
    ASSERT_TRUE(UnderPrivateCups());
  }
  const char* disks = PrivateMountFolder();
  if (c.NeedsMounts() && !disks) {
    std::string why;
    if (!RunTestWithPrivateMounts(why)) GTEST_SKIP() << why;
    return;
  }
  TFailingTarget target(c, disks);
  ASSERT_TRUE(target.Ready());
  if (!c.Target.IsPrinter()) WriteFileBytes(target.Name(), kOld);

  TComponent form(nullptr);
  TppReport* report = ReadRowsReport(form, kRows, c.Target.DeviceType);
  ASSERT_NE(report, nullptr);
  // Every page is final as it is made.
  report->SetPassSetting(psOnePass);
  if (c.Target.IsPrinter()) {
    report->GetPrinterSetup()->SetPrinterName(target.Name());
    ASSERT_EQ(report->GetPrinterSetup()->GetPrinterName(), target.Name());
    report->GetPrinterSetup()->SetDocumentName(UniqueTitle("Failing"));
  } else {
    report->SetTextFileName(target.Name());
    report->SetArchiveFileName(target.Name());
  }
  // The delimited text file holds the saved texts.
  for (Integer i = 0; i < form.ComponentCount(); ++i) {
    if (auto* text = dynamic_cast<TppCustomText*>(form.Components(i))) text->SetSave(true);
    if (auto* band = dynamic_cast<TppBand*>(form.Components(i))) band->SetSave(true);
  }
  Integer started = 0, startedAfterFailure = 0;
  report->SetOnStartPage([&](TObject*) {
    if (JobDeviceFailed(*report)) ++startedAfterFailure;
    if (++started == kFailingPage) target.Fail();
  });

  const size_t jobs = c.Target.IsPrinter() ? JobCount("all") : 0;
  TRecordingUserInterface ui;
  std::string message;
  {
    TppUserInterfaceScope scope(ui);
    message = MessageOf<Exception>([&] { report->Print(); });
  }
  std::printf("%s: %d pages started: %s\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(),
              started, message.c_str());

  EXPECT_EQ(startedAfterFailure, 0) << "pages made after the target failed";
  EXPECT_GE(started, kFailingPage);
  EXPECT_LE(started, kFailingPage + kSlackPages) << "the report went on after the target failed";
  // One error, naming the target and the cause; nothing else shown.
  EXPECT_NE(message.find(target.Name()), std::string::npos) << message;
  EXPECT_NE(message.find(target.Cause()), std::string::npos) << message;
  EXPECT_EQ(ui.messages, std::vector<std::string>{});
  // The job is over.
  EXPECT_FALSE(report->GetProducing());
  EXPECT_EQ(report->GetPrinterDevice(), nullptr);
  EXPECT_EQ(report->GetFileDevice(), nullptr);
  if (c.Target.IsPrinter()) {
    EXPECT_EQ(JobCount("all"), jobs) << "a job of the failed print reached the queue";
  }
  // Nothing half written: the older file keeps its bytes, and nothing else
  // is left on the disk (the job's temporary files included).
  if (const TSmallDisk* disk = target.Disk()) {
    std::set<std::string> expected = {"filler"};
    if (!c.Target.IsPrinter()) expected.insert(std::filesystem::path(target.Name()).filename());
    EXPECT_EQ(NamesIn(disk->path), expected);
  }
  if (!c.Target.IsPrinter()) {
    EXPECT_EQ(ReadFileBytes(target.Name()), kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetFails, ::testing::ValuesIn(TargetFailureCases()), TargetFailureName);

}  // namespace
