// Reports printed through the printer device on the private CUPS server of
// tests/printing/private_cups.sh: the job the queue receives (its name,
// copies and sides), the pages of the document in their order, and lines
// and images measured on a raster of the printed page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "tests/printing/PrivateCups.h"
#include "tests/report/output/DeviceTestSupport.h"

namespace {

const char* const cVanishing = "Vanishing";

// libcups takes its language once per process, so it is set before the first
// call; the printer list is built once, from the private server, with a queue
// that a test removes while it prints and a raw queue "Raw" (no driver).
class PrivateServerPrinterList : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!PrivateCupsDir()) return;
    ::setenv("LANG", "en_US.UTF-8", 1);
    AddPdfQueue(cVanishing);
    CommandOutput("lpadmin -p Raw -v file:/dev/null -m raw -E 2>/dev/null");
    ppGetPrinterList();
  }
};
::testing::Environment* const privateServerPrinterList =
    ::testing::AddGlobalTestEnvironment(new PrivateServerPrinterList);

// Microns that give exactly aPixels at 300 dpi (the PDF queue's resolution).
Integer Microns300(Integer aPixels) { return static_cast<Integer>(aPixels * 25400 / 300) + 1; }

// A page of a grey-scale raster (PGM, as pdftoppm writes it); dark is below
// half grey.
struct TRaster {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;
  bool Dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height && Pixels[size_t(y) * Width + x] < 128;
  }
  // The length of the dark run starting at (x, y) going by (dx, dy).
  int Run(int x, int y, int dx, int dy) const {
    int n = 0;
    while (Dark(x + n * dx, y + n * dy)) ++n;
    return n;
  }
  // Dark / light pattern of aCount pixels from (x, y) going by (dx, dy).
  std::string Pattern(int x, int y, int dx, int dy, int aCount) const {
    std::string s;
    for (int i = 0; i < aCount; ++i) s += Dark(x + i * dx, y + i * dy) ? 'X' : '.';
    return s;
  }
};

// Page aPage of aPdf rasterised at 300 dpi without smoothing.
TRaster Rasterise(const fs::path& aPdf, int aPage) {
  const fs::path stem = fs::path(PrivateCupsDir()) / ("raster-" + std::to_string(aPage));
  const std::string n = std::to_string(aPage);
  CommandOutput("pdftoppm -r 300 -gray -aa no -aaVector no -singlefile -f " + n + " -l " + n + " " +
                Shell(aPdf.string()) + " " + Shell(stem.string()) + " 2>/dev/null");
  TRaster raster;
  std::ifstream in(stem.string() + ".pgm", std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> raster.Width >> raster.Height >> max;
  in.get();
  if (magic != "P5" || max != 255) return {};
  raster.Pixels.resize(size_t(raster.Width) * raster.Height);
  in.read(reinterpret_cast<char*>(raster.Pixels.data()), std::streamsize(raster.Pixels.size()));
  return in ? raster : TRaster{};
}

class ReportOnCups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    ppSetScreenResolutionProvider([] { return 96; });
    setup->SetPrinterName("PDF");
    SetPaper(9);
    setup->SetDocumentName(UniqueTitle("Quote"));
    device->SetPublisher(publisher.get());
    device->GetPageRequest()->SetPageSetting(psAll);
    producer.onPage = [this](TppPage* aPage) {
      aPage->SetPrinterSetup(setup.get());
      if (onPage) onPage(aPage);
    };
    pdfsBefore = FilesIn(PdfFolder());
  }
  void TearDown() override {
    if (!PrivateCupsDir()) return;
    device->SetPublisher(nullptr);
    ppSetScreenResolutionProvider(nullptr);
    RemoveOurNewPdfs(pdfsBefore);
  }

  // Chooses the printer's paper of code aCode (the queue names its papers as
  // CUPS does, "A4 (Borderless)" ...).
  void SetPaper(Integer aCode) {
    TStrings* names = setup->GetPaperNames();
    for (Integer i = 0; i < names->GetCount(); ++i) {
      setup->SetPaperName(names->Get(i));
      // (An envelope turns the page; the choice turns it back.)
      setup->SetOrientation(poPortrait);
      if (setup->GetPaperSize() == aCode) return;
    }
    ADD_FAILURE() << "the printer has no paper of code " << aCode;
  }

  // Prints aPages pages on the setup's printer; answers the job's number on
  // the queue once it has completed (0 when it did not).
  int Print(Integer aPages) {
    const std::string queue = setup->GetPrinterName();
    const int before = LastCompletedJob(queue);
    producer.pageCount = aPages;
    device->GetPrinter()->SetPrinterSetup(setup.get());
    device->RequestPages();
    EXPECT_FALSE(device->GetBusy());
    int job = before;
    return PollUntil([&] { return (job = LastCompletedJob(queue)) != before; }) ? job : 0;
  }

  // A text command with one word in a printable font.
  static TppDrawText* Word(const std::string& aWord) {
    auto* text = new TppDrawText(nullptr);
    text->SetLeft(20000);
    text->SetTop(30000);
    text->SetWidth(100000);
    text->SetHeight(10000);
    text->SetText(aWord);
    text->GetFont()->SetName("Liberation Sans");
    text->GetFont()->SetSize(14);
    text->GetFont()->SetColor(clBlack);
    return text;
  }

  std::unique_ptr<TppPrinterSetup> setup = std::make_unique<TppPrinterSetup>(nullptr);
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TFakeProducer producer{publisher.get(), 1};
  TComponentPtr<TppPrinterDevice> device{new TppPrinterDevice(nullptr)};
  std::function<void(TppPage*)> onPage;
  std::set<fs::path> pdfsBefore;
};

const char* const cWords[] = {"", "alphapage", "bravopage", "charliepage"};

TEST_F(ReportOnCups, CollatedDuplexCopiesArriveAsOneJobInTheirOrder) {
  setup->SetCopies(2);
  setup->SetCollation(true);
  setup->SetDuplex(dpVertical);
  onPage = [](TppPage* aPage) { aPage->AddDrawCommand(Word(cWords[aPage->GetAbsolutePageNo()])); };
  const size_t jobs = JobCount("all");
  const int job = Print(3);
  ASSERT_NE(job, 0) << "the job did not complete";
  EXPECT_EQ(JobCount("all"), jobs + 1) << "one job for both copies";
  const auto attributes = JobAttributes("PDF", job);
  EXPECT_EQ(attributes.count("job-name") ? attributes.at("job-name") : "", setup->GetDocumentName());
  EXPECT_EQ(attributes.count("copies") ? attributes.at("copies") : "", "1") << "the device makes the copies";
  EXPECT_EQ(attributes.count("sides") ? attributes.at("sides") : "", "two-sided-long-edge");
  EXPECT_EQ(attributes.count("media") ? attributes.at("media") : "", "iso_a4_210x297mm");

  // Three pages, a blank back closing the first copy, three pages again.
  const fs::path sent = SpooledDocument(job);
  ASSERT_TRUE(fs::exists(sent)) << sent;
  ASSERT_EQ(PdfValue(sent, "Pages:"), "7");
  const std::vector<std::string> order = {"alphapage", "bravopage", "charliepage", "",
                                          "alphapage", "bravopage", "charliepage"};
  for (int page = 1; page <= 7; ++page) {
    const std::string text = PageText(sent, page);
    const std::string& want = order[size_t(page) - 1];
    for (int w = 1; w <= 3; ++w)
      EXPECT_EQ(text.find(cWords[w]) != std::string::npos, want == cWords[w])
          << "page " << page << " reads \"" << text << "\"";
    double width = 0, height = 0;
    const std::string range = "-f " + std::to_string(page) + " -l " + std::to_string(page);
    SizeOf(PdfValue(sent, "Page    " + std::to_string(page) + " size:", range), width, height);
    EXPECT_NEAR(width, 595, 1) << "page " << page;
    EXPECT_NEAR(height, 842, 1) << "page " << page;
  }
  // The queue printed them all.
  const fs::path pdf = WaitForPrintedPdf(pdfsBefore, 0);
  ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << PdfFolder();
  EXPECT_EQ(PdfValue(pdf, "Pages:"), "7");
}

TEST_F(ReportOnCups, DelegatedCopiesAreTheQueuesToMake) {
  setup->SetCopies(3);
  setup->SetCollation(false);
  setup->SetDelegateCopies(true);
  SetPaper(1);
  onPage = [](TppPage* aPage) { aPage->AddDrawCommand(Word(cWords[aPage->GetAbsolutePageNo()])); };
  const int job = Print(2);
  ASSERT_NE(job, 0) << "the job did not complete";
  const auto attributes = JobAttributes("PDF", job);
  EXPECT_EQ(attributes.count("copies") ? attributes.at("copies") : "", "3");
  EXPECT_EQ(attributes.count("sides") ? attributes.at("sides") : "", "one-sided");
  EXPECT_EQ(attributes.count("media") ? attributes.at("media") : "", "na_letter_8.5x11in");
  const fs::path sent = SpooledDocument(job);
  EXPECT_EQ(PdfValue(sent, "Pages:"), "2");
  double width = 0, height = 0;
  SizeOf(PdfValue(sent, "Page    1 size:", "-f 1 -l 1"), width, height);
  EXPECT_NEAR(width, 612, 1);
  EXPECT_NEAR(height, 792, 1);
}

// At 300 dpi a line of 6 points is Round(300 x 6 / 72) = 25 pixels thick; a
// double line of 1.5 points is 6 pixels, a gap of 6 and 6 pixels again; an
// image of 96 x 48 screen pixels prints 300 x 150 printer pixels.
TEST_F(ReportOnCups, LinesAndImagesHaveTheirWidthsOnPaper) {
  TBitmap black;
  black.SetSize(96, 48);
  black.GetCanvas()->GetBrush()->SetColor(clBlack);
  black.GetCanvas()->FillRect(Rect(0, 0, 96, 48));
  onPage = [&black](TppPage* aPage) {
    auto* top = new TppDrawLine(nullptr);
    top->SetLeft(Microns300(300));
    top->SetTop(Microns300(300));
    top->SetWidth(Microns300(600));
    top->SetHeight(Microns300(200));
    top->SetLinePosition(lpTop);
    top->SetWeight(6);
    top->GetPen()->SetColor(clBlack);
    aPage->AddDrawCommand(top);
    auto* left = new TppDrawLine(nullptr);
    left->SetLeft(Microns300(300));
    left->SetTop(Microns300(1000));
    left->SetWidth(Microns300(200));
    left->SetHeight(Microns300(600));
    left->SetLinePosition(lpLeft);
    left->SetLineStyle(lsDouble);
    left->SetWeight(1.5);
    left->GetPen()->SetColor(clBlack);
    aPage->AddDrawCommand(left);
    auto* image = new TppDrawImage(nullptr);
    image->SetLeft(Microns300(1200));
    image->SetTop(Microns300(300));
    image->SetWidth(Microns300(800));
    image->SetHeight(Microns300(800));
    image->GetPicture()->Assign(&black);
    aPage->AddDrawCommand(image);
  };
  const int job = Print(1);
  ASSERT_NE(job, 0) << "the job did not complete";
  const TRaster raster = Rasterise(SpooledDocument(job), 1);
  ASSERT_NEAR(raster.Width, 2480, 1) << "an A4 page at 300 dpi";
  ASSERT_NEAR(raster.Height, 3508, 1);
  EXPECT_NEAR(raster.Run(600, 300, 0, 1), 25, 1) << "the top line's thickness";
  EXPECT_FALSE(raster.Dark(600, 299));
  EXPECT_NEAR(raster.Run(300, 300, 1, 0), 600, 2) << "the top line's length";
  // The double line, across it from its left edge.
  const std::string across = raster.Pattern(298, 1300, 1, 0, 22);
  EXPECT_EQ(across, "..XXXXXX......XXXXXX..") << "the double line's passes";
  // The image at its natural size from the frame's corner.
  EXPECT_TRUE(raster.Dark(1200, 300));
  EXPECT_NEAR(raster.Run(1200, 350, 1, 0), 300, 1) << "the image's width";
  EXPECT_NEAR(raster.Run(1250, 300, 0, 1), 150, 1) << "the image's height";
}

TEST_F(ReportOnCups, PrinterRemovedDuringTheJobIsReportedByName) {
  setup->SetPrinterName(cVanishing);
  ASSERT_EQ(setup->GetPrinterName(), cVanishing) << "the printer list was built without the queue";
  onPage = [](TppPage* aPage) {
    aPage->AddDrawCommand(Word(cWords[aPage->GetAbsolutePageNo()]));
    if (aPage->GetAbsolutePageNo() == 2) RemoveQueue(cVanishing);
  };
  const size_t jobs = JobCount("all");
  producer.pageCount = 3;
  device->GetPrinter()->SetPrinterSetup(setup.get());
  try {
    device->RequestPages();
    ADD_FAILURE() << "the job went to a printer that is gone";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(cVanishing), std::string::npos) << e.what();
  }
  EXPECT_FALSE(device->GetBusy()) << "the device is ready for the next job";
  EXPECT_EQ(JobCount("all"), jobs);
  // The next job on a printer that is there prints.
  setup->SetPrinterName("PDF");
  device->Reset();
  device->GetPageRequest()->SetPageSetting(psAll);
  EXPECT_NE(Print(1), 0);
}

}  // namespace
