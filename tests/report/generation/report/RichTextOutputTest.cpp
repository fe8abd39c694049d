// A stretching, mail-merged rich text of three pages a record (the mixed
// formatting of tests/data/generation/rich-text-three-pages.rtf), printed for
// two records, must keep every byte of its PDF and archive: how the engine
// fits and shares a long document across pages changes how pages are made,
// never what they hold (tests/report/output/KeptOutput.h). A deliberate
// change of the output renews the kept files:
//   FOLIAN_RENEW_GOLDEN=1 build/tests/test_report_generation --gtest_filter='RichTextOutput.*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/printables/ppRichTx.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/KeptOutput.h"

namespace {

class RichTextOutput : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppPDFStartup();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppRichText::StaticClass(),
                     TppDetailBand::StaticClass(), TppPDFDevice::StaticClass()})
      (void)c;
  }
  void TearDown() override {
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // The report for the customer Ana (and Bert after her, with aTwo)
  // printed to aDeviceType; its file's bytes.
  std::string Print(const std::string& aDeviceType, const std::string& aFile, bool aTwo) {
    TComponent* owner = new TComponent(nullptr);
    owner->SetName("Form1");
    std::vector<std::vector<Variant>> customers = {{Variant("Ana")}};
    if (aTwo) customers.push_back({Variant("Bert")});
    TMemoryPipeline* rows = NewDataPipeline(owner, "plRows", {{"Customer"}}, customers);
    TppReport* report = ReadLayoutWithPipelines(TestDataText("generation/stretching-rich-text.txt"), {rows});
    auto* rich = dynamic_cast<TppRichText*>(owner->FindComponent("ppRichText1"));
    std::string bytes;
    if (report && rich) {
      report->SetAutoStop(false);
      rich->LoadFromFile(std::string(FOLIAN_TEST_DATA) + "/generation/rich-text-three-pages.rtf");
      const std::string file = Path(aFile);
      report->SetDeviceType(aDeviceType);
      report->SetShowPrintDialog(false);
      report->SetShowCancelDialog(false);
      report->SetTextFileName(file);
      report->SetArchiveFileName(file);
      report->PrintReport();
      bytes = ReadFileBytes(file);
    }
    EXPECT_TRUE(report && rich) << "the layout holds no report or no rich text";
    if (report) report->Free();
    Application()->ProcessMessages();
    owner->Free();
    return bytes;
  }

  void ExpectKept(const std::string& aName, const std::string& aBytes) {
    ::ExpectKept(aName, aBytes, Path("written-" + aName));
  }
};

// The PDF shows the rich text as a picture a page (one customer: the
// pictures are large).
TEST_F(RichTextOutput, PdfKeepsEveryByte) {
  ExpectKept("rich-text-merged.pdf", WithoutCreationDate(Print("PDF", "rich.pdf", false)));
}

// The archive holds every page's rich-text command: its range and its RTF,
// the document merged for each customer.
TEST_F(RichTextOutput, ArchiveKeepsEveryByte) {
  ExpectKept("rich-text-merged.raf", WithoutPrintTime(Print("ArchiveFile", "rich.raf", true)));
}

}  // namespace
