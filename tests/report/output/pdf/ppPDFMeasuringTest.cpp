// Where the PDF device measures its texts: on the default printer, and where
// none is set up as a printer whose queue states no resolution, never at the
// screen's. A written page then reads the same with or without a printer,
// and right-aligned labels end at their box's right edge, their underline
// with them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/printing/PrinterDC.h"
#include "platform/printing/Spooler.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "tests/TestSupport.h"
#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/pdf/PdfWordBoxes.h"
#include "tests/report/output/printers/OfficeSpooler.h"

namespace {

// Every label's box runs from 10 to 90 mm across a page 100 x 80 mm.
constexpr Integer kBoxLeft = 10000;
constexpr Integer kBoxWidth = 80000;

struct TLabel {
  const char* text;
  const char* face;
  Integer size;
  TFontStyles style;
  TAlignment alignment;
  Integer top;
};

const TLabel kLabels[] = {
    {"Total amount due", "Arial", 12, {}, taRightJustify, 5000},
    {"Delivery within fourteen days", "Times New Roman", 9, {}, taRightJustify, 15000},
    {"Payable 1234.50", "Courier New", 10, {fsBold}, taRightJustify, 25000},
    {"Signed for the seller", "Arial", 10, {fsUnderline}, taRightJustify, 35000},
    {"Quote for stove installation", "Arial", 11, {}, taLeftJustify, 45000},
    {"Centred heading line", "Times New Roman", 14, {fsBold}, taCenter, 55000},
};

void AddLabels(TppPage* aPage) {
  TppPrinterSetup* setup = aPage->GetPrinterSetup();
  setup->SetUnits(utMillimeters);
  setup->SetOrientation(poPortrait);
  setup->SetPaperWidth(100);
  setup->SetPaperHeight(80);
  for (const TLabel& l : kLabels) {
    auto* text = new TppDrawText(nullptr);
    text->SetText(l.text);
    text->SetLeft(kBoxLeft);
    text->SetTop(l.top);
    text->SetWidth(kBoxWidth);
    text->SetHeight(8000);
    text->SetTransparent(true);
    text->SetAlignment(l.alignment);
    text->GetFont()->SetName(l.face);
    text->GetFont()->SetSize(l.size);
    text->GetFont()->SetStyle(l.style);
    text->SetPage(aPage);
  }
}

// The screen at 96 pixels per inch; the spooler knows one printer, "Office",
// and names no default, so "Default" is no printer.
class PDFMeasuring : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 96; });
    SetSpooler(std::make_unique<TOfficeSpooler>());
    ASSERT_NE(ppGetPrinterList()->GetPrinterNames()->IndexOf("Office"), -1);
  }
  void TearDown() override {
    SetSpooler(nullptr);
    ppSetScreenResolutionProvider(nullptr);
  }

  // The labels' page written by a PDF device measuring on aPrinter; answers
  // the file's path.
  std::string Write(const std::string& aName, const std::string& aPrinter, const std::string& aMeasuredOn) {
    const std::string path = folder.Path(aName);
    TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
    TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
    device->GetPrinter()->SetPrinterName(aPrinter);
    EXPECT_EQ(device->GetPrinter()->GetPrinterName(), aMeasuredOn);
    EXPECT_EQ(device->GetPrinter()->GetPixelsPerInch(),
              (TPoint{kDefaultPrinterPixelsPerInch, kDefaultPrinterPixelsPerInch}));
    device->SetFileName(path);
    device->SetPublisher(publisher.get());
    {
      TFakeProducer producer(publisher.get(), 1);
      producer.onPage = AddLabels;
      device->RequestPages();
    }
    device->SetPublisher(nullptr);
    std::string out;
    EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
    return path;
  }

  TTempFolder folder;
};

}  // namespace

TEST_F(PDFMeasuring, WordsLandAlikeWithOrWithoutAPrinter) {
  const std::vector<TWordBox> none = ReadWordBoxes(Write("none.pdf", "Default", "Screen"));
  const std::vector<TWordBox> office = ReadWordBoxes(Write("office.pdf", "Office", "Office"));
  ASSERT_EQ(none.size(), 20u);
  ASSERT_EQ(office.size(), none.size());
  for (size_t i = 0; i < none.size(); ++i) {
    SCOPED_TRACE(none[i].word);
    EXPECT_EQ(office[i].word, none[i].word);
    EXPECT_NEAR(office[i].xMin, none[i].xMin, 0.01);
    EXPECT_NEAR(office[i].xMax, none[i].xMax, 0.01);
    EXPECT_NEAR(office[i].yMin, none[i].yMin, 0.01);
  }
}

// Without a printer a right-aligned label ends at its box's right edge but
// for the printer's small allowance (6 pixels at 600 dpi, 0.72 points); an
// underline runs under the text, not beyond it.
TEST_F(PDFMeasuring, RightAlignedLabelsEndAtTheirBoxWithoutAPrinter) {
  const std::string path = Write("none.pdf", "Default", "Screen");
  const std::vector<TWordBox> words = ReadWordBoxes(path);
  const double left = TppPDFUtils::MicronsToPoints(kBoxLeft);
  const double right = TppPDFUtils::MicronsToPoints(kBoxLeft + kBoxWidth);
  for (const char* last : {"due", "days", "1234.50", "seller"}) {
    const TWordBox* box = FindWord(words, last);
    ASSERT_NE(box, nullptr) << last;
    // The reader takes the faces' own widths, the printer whole pixels: a
    // few pixels more or less over a line.
    EXPECT_NEAR(box->xMax, right - 0.72, 0.8) << last;
  }
  EXPECT_NEAR(FindWord(words, "Quote")->xMin, left, 0.01);

  // The underline: a rule in the font colour after the text object.
  std::string content;
  ASSERT_EQ(RunPdfTool("stream '" + path + "' 6", content), 0) << content;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(content, m, std::regex("ET\r\n1 w\r\n[0-9. ]+RG\r\n([0-9.]+) ([0-9.]+) m\r\n"
                                                       "([0-9.]+) \\2 l\r\nS\r\n")))
      << content;
  EXPECT_NEAR(std::stod(m[1].str()), FindWord(words, "Signed")->xMin, 0.3);
  EXPECT_NEAR(std::stod(m[3].str()), FindWord(words, "seller")->xMax, 1.0);
}
