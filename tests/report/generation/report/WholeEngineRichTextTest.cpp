// A stretching rich text of three pages of mixed formatting (bold, italic,
// four sizes, colours, two fonts, four alignments) merged with the record of
// an in-memory pipeline, end to end: the published pages' commands show
// every word of the document exactly once, the stored template keeps its
// tag, and the report printed to a PDF file passes qpdf's check and renders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/richtext/RichText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/printables/ppRichTx.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/WholeEngineSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

std::vector<std::string> Words(const std::string& aText) {
  std::vector<std::string> words;
  std::istringstream in(aText);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class WholeEngineRichText : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppRichText::StaticClass(),
                     TppDetailBand::StaticClass(), TppPDFDevice::StaticClass()})
      (void)c;
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
    TMemoryPipeline* rows = NewDataPipeline(owner, "plRows", {{"Customer"}}, {{Variant("Ana")}});
    report = ReadLayoutWithPipelines(TestDataText("generation/stretching-rich-text.txt"), {rows});
    rich = dynamic_cast<TppRichText*>(owner->FindComponent("ppRichText1"));
  }
  void TearDown() override {
    if (device) device->Free();
    if (report) report->Free();
    Application()->ProcessMessages();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  static std::string SourceFile() { return std::string(FOLIAN_TEST_DATA) + "/generation/rich-text-three-pages.rtf"; }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
  TppRichText* rich = nullptr;
  TWholeEngineDevice* device = nullptr;
};

TEST_F(WholeEngineRichText, EveryWordPrintsOnceAcrossThreePagesAndThePDFRenders) {
  ASSERT_NE(rich, nullptr);
  rich->LoadFromFile(SourceFile());
  TRichTextDocument source;
  source.LoadFromBytes(TestDataText("generation/rich-text-three-pages.rtf"));
  std::string expected = source.GetText();
  ASSERT_NE(expected.find("<Customer>"), std::string::npos);
  expected.replace(expected.find("<Customer>"), 10, "Ana");

  device = new TWholeEngineDevice(nullptr);
  device->SetPublisher(report->GetPublisher());
  device->GetPageRequest()->SetPageSetting(psAll);
  report->PrintToDevices();
  const std::vector<TReceivedPage>& pages = device->pages;
  ASSERT_EQ(pages.size(), 3u);

  std::map<std::string, int> printed;
  std::string joined;
  for (const TReceivedPage& page : pages) {
    const std::vector<TCommand> commands = page.Of("RichText1");
    ASSERT_EQ(commands.size(), 1u);
    joined += commands[0].text;
    for (const std::string& w : Words(commands[0].text)) ++printed[w];
  }
  EXPECT_EQ(joined, expected);
  for (const std::string& w : Words(expected)) EXPECT_EQ(printed[w], 1) << w;
  // The template keeps its tag for the next run.
  EXPECT_NE(rich->GetPlainText().find("<Customer>"), std::string::npos);

  const std::string file = Path("rich.pdf");
  report->SetDeviceType("PDF");
  report->SetTextFileName(file);
  report->SetShowPrintDialog(false);
  report->SetShowCancelDialog(false);
  report->PrintReport();
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + file + "'", out), 0) << out;
  ASSERT_EQ(RunCommand("pdftoppm -r 50 -png '" + file + "' '" + Path("page") + "'", out), 0) << out;
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"page-1.png", "page-2.png", "page-3.png", "rich.pdf"}));
  // For a look at the pages: FOLIAN_KEEP_RICH_TEXT_PAGES=<folder>.
  if (const char* keep = std::getenv("FOLIAN_KEEP_RICH_TEXT_PAGES"))
    RunCommand(std::string("cp '") + Path("") + "'/*.png '" + keep + "'", out);
}

}  // namespace
