// Layouts asking for unbounded work: sizes and counts beyond any real report
// are refused where the layout is read, naming the property.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/bands/ppBands.h"
#include "report/generation/printables/ppCtrls.h"
#include "report/generation/report/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/text/ppPlainText.h"
#include "tests/TestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

// A4 with quarter-inch margins: 284.3 mm to print on.
const std::string kPaper =
    "  PrinterSetup.mmMarginBottom = 6350\n  PrinterSetup.mmMarginLeft = 6350\n"
    "  PrinterSetup.mmMarginRight = 6350\n  PrinterSetup.mmMarginTop = 6350\n"
    "  PrinterSetup.mmPaperHeight = 297000\n  PrinterSetup.mmPaperWidth = 210000\n";

std::string Report(const std::string& aSettings, const std::string& aBands = "") {
  return "object ppReport1: TppReport\n" + kPaper + aSettings + "  Version = '10.09'\n" + aBands + "end\n";
}

std::string Band(const std::string& aObject, const std::string& aClass, Integer aHeight,
                 const std::string& aContent = "") {
  return "  object " + aObject + ": " + aClass + "\n    mmHeight = " + std::to_string(aHeight) + "\n" + aContent +
         "  end\n";
}

const std::string kLabel =
    "    object ppLabel1: TppLabel\n      UserName = 'Label1'\n      Caption = 'Shown'\n"
    "      mmHeight = 5000\n      mmWidth = 30000\n    end\n";

class BoundedRun : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    ppSetPrinterCanvasProvider(nullptr);
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDetailBand::StaticClass(),
                     TppTitleBand::StaticClass(), TppHeaderBand::StaticClass()})
      (void)c;
  }
  void TearDown() override {
    Clear();
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // The form, with the report, its bands and the pipeline, goes.
  void Clear() {
    if (device) device->Free();
    if (owner) owner->Free();
    device = nullptr;
    owner = nullptr;
    report = nullptr;
  }

  // The layout read into a new form beside a pipeline plRows of aRows rows
  // (used when the layout names it).
  void Read(const std::string& aLayout, Integer aRows = 0) {
    Clear();
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    std::vector<std::vector<Variant>> rows;
    for (Integer i = 0; i < aRows; ++i) rows.push_back({Variant("r" + std::to_string(i + 1))});
    TMemoryPipeline* pipeline = NewDataPipeline(owner, "plRows", {{"Item"}}, rows);
    report = ReadLayoutWithPipelines(aLayout, {pipeline});
  }

  const std::vector<TReceivedPage>& Request() {
    device = new TWholeEngineDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->PrintToDevices();
    return device->pages;
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TWholeEngineDevice* device = nullptr;
};

// A count or size beyond the limit is refused where the layout is read, with
// the reader's error naming the property; the limit itself reads.
TEST_F(BoundedRun, StoredSizesAndCountsBeyondTheirLimitsAreRefused) {
  struct Case {
    const char* property;
    const char* setting;  // as the layout writes it, before its value
    Integer limit;
    Integer beyond;
  };
  const Case cases[] = {
      {"BandsPerRecord", "BandsPerRecord", kMaxStoredBandsPerRecord, 100000000},
      {"Columns", "Columns", kMaxStoredColumns, 2000000000},
      {"Copies", "PrinterSetup.Copies", kMaxStoredCopies, 2147483647},
      {"mmPaperWidth", "PrinterSetup.mmPaperWidth", kMaxStoredPaperLength, 2000000000},
      {"mmPaperHeight", "PrinterSetup.mmPaperHeight", kMaxStoredPaperLength, 2000000000},
      {"mmMarginTop", "PrinterSetup.mmMarginTop", kMaxStoredPaperLength, kMaxStoredPaperLength + 1},
  };
  // The detail band's setting in the band, the others in the report (after
  // the paper, which they override).
  auto layout = [](const Case& c, Integer aValue) {
    const std::string line = std::string(c.setting) + " = " + std::to_string(aValue) + "\n";
    if (std::string(c.property) == "BandsPerRecord")
      return Report("", Band("ppDetailBand1", "TppDetailBand", 10000, "    " + line));
    return Report("  " + line);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    ASSERT_NO_THROW(Read(layout(c, c.limit)));
    const std::string message = MessageOf<EReadError>([&] { Read(layout(c, c.beyond)); });
    EXPECT_TRUE(message.ends_with("Invalid property value " + std::to_string(c.beyond) + " for " + c.property))
        << message;
  }
}

}  // namespace
