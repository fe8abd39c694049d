// A master/detail report through a subreport (rows below each master, and a
// section of pages for each master), with its outline, written to each file
// device must keep every byte: the engine's speed work changes how pages are
// made, never what they hold (tests/report/output/KeptOutput.h). The archive
// carries the last page's outline, the PDF its bookmarks. A deliberate change
// of the output renews the kept files:
//   FOLIAN_RENEW_GOLDEN=1 build/tests/test_report_generation --gtest_filter='*SubReportOutput*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/report/MasterDetailTest.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/KeptOutput.h"

namespace {

// 30 masters with 0 to 12 rows each, in an order that puts masters without
// rows beside others, short runs beside runs longer than a page.
std::vector<int> ThirtyMasters() {
  std::vector<int> rows;
  for (int m = 0; m < 30; ++m) rows.push_back(m * 5 % 13);
  return rows;
}

struct TKeptSetup {
  TDetailPrint print;
  bool twoPass;
};

std::string KeptSetupName(const ::testing::TestParamInfo<TKeptSetup>& aInfo) {
  return std::string(aInfo.param.print == TDetailPrint::Child ? "Child" : "Section") +
         (aInfo.param.twoPass ? "TwoPass" : "OnePass");
}

class SubReportOutput : public TTempFolderTest, public ::testing::WithParamInterface<TKeptSetup> {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppPDFStartup();
    (void)TppSubReport::StaticClass();
    (void)TppDBText::StaticClass();
  }

  // The report of this setup printed to aDeviceType; its file's bytes.
  std::string Print(const std::string& aDeviceType, const std::string& aFile) {
    TComponent form(nullptr);
    form.SetName("Form1");
    const TMasterDetailSetup setup{GetParam().print, GetParam().twoPass, ThirtyMasters()};
    const subreportlayouts::TCustomerData data =
        subreportlayouts::MakeCustomerData(&form, static_cast<int>(setup.details.size()), setup.details);
    const std::string settings =
        "DeviceType = '" + aDeviceType +
        "'\nShowCancelDialog = False\nShowPrintDialog = False\nPrinterSetup.DocumentName = 'Customers'\n"
        "OutlineSettings.CreateNode = True\nOutlineSettings.CreatePageNodes = True\nOutlineSettings.Enabled = True\n";
    TppReport* report = ReadLayoutWithPipelines(MasterDetailLayout(setup, settings), {data.customers, data.lines});
    const std::string file = Path(aFile);
    report->SetTextFileName(file);
    report->SetArchiveFileName(file);
    report->PrintReport();
    report->Free();
    EXPECT_TRUE(NoBookmarkLeft({data.customers, data.lines}));
    return ReadFileBytes(file);
  }
};

TEST_P(SubReportOutput, EveryFileKeepsEveryByte) {
  const std::string name = "subreport-" + KeptSetupName({GetParam(), 0});
  const struct {
    const char* device;
    const char* extension;
  } files[] = {{"PDF", ".pdf"}, {"ArchiveFile", ".raf"}, {"ReportTextFile", ".txt"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.device);
    std::string bytes = Print(f.device, std::string("report") + f.extension);
    ASSERT_FALSE(bytes.empty());
    if (std::string(f.device) == "PDF") bytes = WithoutCreationDate(bytes);
    if (std::string(f.device) == "ArchiveFile") bytes = WithoutPrintTime(bytes);
    ExpectKept(name + f.extension, bytes, Path("written-" + name + f.extension));
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, SubReportOutput,
                         ::testing::Values(TKeptSetup{TDetailPrint::Child, false}, TKeptSetup{TDetailPrint::Child, true},
                                           TKeptSetup{TDetailPrint::Section, false},
                                           TKeptSetup{TDetailPrint::Section, true}),
                         KeptSetupName);

}  // namespace
