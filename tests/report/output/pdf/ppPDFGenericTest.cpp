// Draw commands without a PDF renderer of their own: rasterised on a white
// page in screen pixels, cut out and written as images "ppGeneric<n>".
// Pixels are read back from the written file through qpdf's decoding.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "report/output/pdf/ppPDFImage.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pdf/ppPDFShapes.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"
#include "tests/TestSupport.h"

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

// A command that draws itself on a raster surface, as rich text and barcodes
// do: the left half of its rectangle red, the right half blue, and a green
// frame just outside the rectangle (which the cut-out must leave out).
class TPaintCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPaintCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;

  void Draw(IppDrawTarget* aDevice) override {
    TppDrawCommand::Draw(aDevice);
    auto* surface = dynamic_cast<TppRasterSurface*>(aDevice);
    if (!surface) return;
    TCanvas* canvas = surface->GetCanvas();
    const TRect r = GetDrawRect();
    const Integer middle = (r.Left + r.Right) / 2;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(kGreen);
    canvas->FillRect(Rect(r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3));
    canvas->GetBrush()->SetColor(kRed);
    canvas->FillRect(Rect(r.Left, r.Top, middle, r.Bottom));
    canvas->GetBrush()->SetColor(kBlue);
    canvas->FillRect(Rect(middle, r.Top, r.Right, r.Bottom));
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TPaintCommand, TppDrawCommand, nullptr)

namespace {

// Screen pixels of aMicrons at the screen's resolution (whole inches and
// halves in the tests).
Integer Px(Integer aMicrons) { return aMicrons * ScreenPixelsPerInch() / 25400; }

template <class C>
C* AddCommand(TppPage* aPage, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight) {
  auto* command = new C(nullptr);
  command->SetLeft(aLeft);
  command->SetTop(aTop);
  command->SetWidth(aWidth);
  command->SetHeight(aHeight);
  if (aPage) command->SetPage(aPage);
  return command;
}

std::string ReadFile(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One image object of a written file, decoded.
struct TWrittenImage {
  Integer width = 0;
  Integer height = 0;
  std::string rgb;
  TColor Pixel(Integer aX, Integer aY) const {
    const size_t i = (static_cast<size_t>(aY) * static_cast<size_t>(width) + static_cast<size_t>(aX)) * 3;
    if (i + 2 >= rgb.size()) return -1;
    return static_cast<Byte>(rgb[i]) | static_cast<Byte>(rgb[i + 1]) << 8 | static_cast<Byte>(rgb[i + 2]) << 16;
  }
};

// The image the file's pages name aName.
TWrittenImage ReadImage(const std::string& aPath, const std::string& aName) {
  TWrittenImage image;
  const std::string file = ReadFile(aPath);
  std::smatch match;
  if (!std::regex_search(file, match, std::regex("/" + aName + " ([0-9]+) 0 R\r\n"))) {
    ADD_FAILURE() << "no page names " << aName;
    return image;
  }
  const std::string number = match[1].str();
  const std::regex head(number + " 0 obj\r\n<< /Type /XObject\r\n/Subtype /Image\r\n/Width ([0-9]+)\r\n/Height ([0-9]+)\r\n");
  if (!std::regex_search(file, match, head)) {
    ADD_FAILURE() << "object " << number << " is no image";
    return image;
  }
  image.width = std::stoi(match[1].str());
  image.height = std::stoi(match[2].str());
  EXPECT_EQ(RunPdfTool("stream '" + aPath + "' " + number, image.rgb), 0);
  EXPECT_EQ(image.rgb.size(), static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  return image;
}

// The decoded content stream of the file's page aPageNo (1-based).
std::string PageContent(const std::string& aPath, Integer aPageNo) {
  const std::string file = ReadFile(aPath);
  const std::regex contents("/Contents ([0-9]+) 0 R");
  Integer n = 0;
  for (auto it = std::sregex_iterator(file.begin(), file.end(), contents); it != std::sregex_iterator(); ++it) {
    if (++n == aPageNo) {
      std::string out;
      EXPECT_EQ(RunPdfTool("stream '" + aPath + "' " + (*it)[1].str(), out), 0);
      return out;
    }
  }
  ADD_FAILURE() << "no page " << aPageNo;
  return {};
}

class PDFGeneric : public ::testing::Test {
 protected:
  PDFGeneric() {
    EnsureGuiSystem();
    device->SetPublisher(publisher.get());
  }
  ~PDFGeneric() override { device->SetPublisher(nullptr); }

  // Prints aPageCount A4 pages filled by aOnPage to aName in the folder.
  std::string Print(const std::string& aName, Integer aPageCount, const std::function<void(TppPage*)>& aOnPage) {
    const std::string path = folder.path + "/" + aName;
    device->SetFileName(path);
    TFakeProducer producer(publisher.get(), aPageCount);
    producer.onPage = [&](TppPage* aPage) {
      TppPrinterSetup* setup = aPage->GetPrinterSetup();
      setup->SetUnits(utMillimeters);
      setup->SetOrientation(poPortrait);
      setup->SetPaperWidth(210);
      setup->SetPaperHeight(297);
      aOnPage(aPage);
    };
    device->RequestPages();
    std::string out;
    EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
    return path;
  }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
  TTempFolder folder;
};

}  // namespace

TEST(PDFGenericRegistry, ServesCommandsWithoutARendererOfTheirOwnOnly) {
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPaintCommand::StaticClass()),
            ppPDFRendererClass<TppPDFRendererGeneric>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TppDrawCommand::StaticClass()),
            ppPDFRendererClass<TppPDFRendererGeneric>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TppDrawLine::StaticClass()),
            ppPDFRendererClass<TppPDFRendererLine>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TppDrawImage::StaticClass()),
            ppPDFRendererClass<TppPDFRendererImage>());
}

// The cut-out is the command's rectangle of the page at 100 %: the command's
// own drawing at the right place and nothing it drew outside.
TEST(PDFGenericRaster, TheCutOutIsTheCommandsRectangleOnTheScreenAt100Percent) {
  EnsureGuiSystem();
  TComponentPtr<TPaintCommand> command{AddCommand<TPaintCommand>(nullptr, 25400, 12700, 25400, 12700)};
  command->SetDrawRect(Rect(1, 2, 3, 4));
  const std::unique_ptr<TBitmap> bitmap = ppRasterizeDrawCommand(command.get(), clWhite);
  ASSERT_EQ(bitmap->GetWidth(), Px(25400));
  ASSERT_EQ(bitmap->GetHeight(), Px(12700));
  TCanvas* canvas = bitmap->GetCanvas();
  const Integer w = bitmap->GetWidth();
  const Integer h = bitmap->GetHeight();
  for (Integer y : {0, h / 2, h - 1}) {
    EXPECT_EQ(canvas->GetPixels(0, y), kRed) << y;
    EXPECT_EQ(canvas->GetPixels(w / 2 - 1, y), kRed) << y;
    EXPECT_EQ(canvas->GetPixels(w / 2, y), kBlue) << y;
    EXPECT_EQ(canvas->GetPixels(w - 1, y), kBlue) << y;
  }
  // The command keeps the device rectangle it had.
  EXPECT_EQ(command->GetDrawRect(), Rect(1, 2, 3, 4));

  // A command reaching past the page's top-left corner is drawn whole.
  command->SetLeft(-12700);
  command->SetTop(-25400);
  const std::unique_ptr<TBitmap> outside = ppRasterizeDrawCommand(command.get(), clWhite);
  ASSERT_EQ(outside->GetWidth(), w);
  ASSERT_EQ(outside->GetHeight(), h);
  EXPECT_EQ(outside->GetCanvas()->GetPixels(0, 0), kRed);
  EXPECT_EQ(outside->GetCanvas()->GetPixels(w - 1, h - 1), kBlue);
}

// Commands of the standard kinds drawn on the surface look as on the screen;
// a command of no size (or a negative one) gives an empty bitmap.
TEST(PDFGenericRaster, StandardKindsAreDrawnByTheSurfaceAndEmptyBoxesGiveNothing) {
  EnsureGuiSystem();
  TComponentPtr<TppDrawShape> shape{AddCommand<TppDrawShape>(nullptr, 0, 0, 25400, 25400)};
  shape->GetBrush()->SetColor(kGreen);
  shape->GetPen()->SetColor(kBlue);
  std::unique_ptr<TBitmap> bitmap = ppRasterizeDrawCommand(shape.get(), clWhite);
  ASSERT_EQ(bitmap->GetWidth(), Px(25400));
  EXPECT_EQ(bitmap->GetCanvas()->GetPixels(0, Px(12700)), kBlue);
  EXPECT_EQ(bitmap->GetCanvas()->GetPixels(Px(12700), Px(12700)), kGreen);

  // Boxes as left, top, width, height.
  for (const TRect& box : {Rect(25400, 25400, 0, 12700), Rect(25400, 25400, 12700, 0),
                           Rect(25400, 25400, -50800, 12700), Rect(25400, 25400, 12700, -50800)}) {
    TComponentPtr<TPaintCommand> command{AddCommand<TPaintCommand>(nullptr, box.Left, box.Top, box.Right, box.Bottom)};
    bitmap = ppRasterizeDrawCommand(command.get(), clWhite);
    EXPECT_TRUE(bitmap->GetEmpty()) << box.Right << " x " << box.Bottom;
  }
}

// A line on the box's bottom or right edge is drawn one pixel inside, as on
// the screen, so that the cut-out holds it; lines on the other edges lie on
// the first row or column.
TEST(PDFGenericRaster, LinesOnEveryEdgeOfTheBoxAreInsideTheCutOut) {
  EnsureGuiSystem();
  struct TCase {
    TppLinePositionType position;
    bool vertical;  // the line runs down a column
    bool far;       // on the last row or column
  };
  for (const TCase& c : {TCase{lpTop, false, false}, TCase{lpBottom, false, true}, TCase{lpLeft, true, false},
                         TCase{lpRight, true, true}}) {
    TComponentPtr<TppDrawLine> line{AddCommand<TppDrawLine>(nullptr, 25400, 12700, 25400, 12700)};
    line->SetLinePosition(c.position);
    line->GetPen()->SetColor(kBlue);
    line->SetWeight(1);
    const std::unique_ptr<TBitmap> bitmap = ppRasterizeDrawCommand(line.get(), clWhite);
    ASSERT_EQ(bitmap->GetWidth(), Px(25400));
    ASSERT_EQ(bitmap->GetHeight(), Px(12700));
    const Integer w = bitmap->GetWidth();
    const Integer h = bitmap->GetHeight();
    const Integer edge = c.far ? (c.vertical ? w - 1 : h - 1) : 0;
    TCanvas* canvas = bitmap->GetCanvas();
    EXPECT_EQ(c.vertical ? canvas->GetPixels(edge, h / 2) : canvas->GetPixels(w / 2, edge), kBlue) << c.position;
    EXPECT_EQ(canvas->GetPixels(w / 2, h / 2), clWhite) << c.position;
  }
}

// A box too large for a bitmap, however large its numbers, raises the
// bitmap's error instead of drawing something else.
TEST(PDFGenericRaster, BoxesTooLargeForABitmapRaiseInvalidGraphic) {
  EnsureGuiSystem();
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  // Boxes as left, top, width, height.
  for (const TRect& box : {Rect(0, 0, 2000000000, 12700), Rect(0, 0, kMax, 12700), Rect(0, 0, 12700, kMax), Rect(25400, 0, kMax - 10000, 12700),
                           Rect(0, 25400, 12700, kMax - 10000), Rect(kMax - 10000, 0, 12700, 12700),
                           Rect(0, kMax - 10000, 12700, 12700), Rect(kMax, kMax, kMax, kMax)}) {
    TComponentPtr<TPaintCommand> command{AddCommand<TPaintCommand>(nullptr, box.Left, box.Top, box.Right, box.Bottom)};
    EXPECT_THROW(ppRasterizeDrawCommand(command.get(), clWhite), EInvalidGraphic)
        << box.Left << ", " << box.Top << ", " << box.Right << " x " << box.Bottom;
  }
}

// Each rasterised command becomes an image placed over its box, numbered
// from 0 across the document; the next document starts again at 0.
TEST_F(PDFGeneric, EachCommandBecomesAnImageNamedByItsNumberInTheDocument) {
  const auto fill = [](TppPage* aPage) {
    // One inch by half an inch, an inch from the left, half an inch down.
    AddCommand<TPaintCommand>(aPage, 25400, 12700, 25400, 12700);
    if (aPage->GetAbsolutePageNo() == 2) AddCommand<TPaintCommand>(aPage, 50800, 50800, 12700, 25400);
    // A standard kind keeps its own renderer.
    AddCommand<TppDrawLine>(aPage, 0, 0, 25400, 25400);
  };
  const std::string path = Print("generic.pdf", 2, fill);
  const std::string page1 = PageContent(path, 1);
  const std::string page2 = PageContent(path, 2);
  // Natural size at the screen's resolution, hanging from the box's top-left
  // (an inch is 72.00004 points by the document's micron conversion).
  EXPECT_NE(page1.find("q\r\n72.0 0 0 36.0 72.00004 769.89 cm\r\n/ppGeneric0 Do\r\nQ\r\n"), std::string::npos) << page1;
  // The second page's first command has the first page's pixels: with
  // images re-used (the default) it draws that picture; the numbers still
  // count every command.
  EXPECT_NE(page2.find("q\r\n72.0 0 0 36.0 72.00004 769.89 cm\r\n/ppGeneric0 Do\r\nQ\r\n"), std::string::npos) << page2;
  EXPECT_NE(page2.find("q\r\n36.0 0 0 72.0 144.00008 625.89 cm\r\n/ppGeneric2 Do\r\nQ\r\n"), std::string::npos) << page2;
  EXPECT_EQ(page1.find("ppGeneric1"), std::string::npos);
  EXPECT_EQ(page2.find("ppGeneric1"), std::string::npos);
  for (const std::string& page : {page1, page2}) EXPECT_NE(page.find(" l\r\nS\r\n"), std::string::npos) << page;

  const TWrittenImage first = ReadImage(path, "ppGeneric0");
  ASSERT_EQ(first.width, Px(25400));
  ASSERT_EQ(first.height, Px(12700));
  for (Integer y : {0, first.height - 1}) {
    EXPECT_EQ(first.Pixel(0, y), kRed);
    EXPECT_EQ(first.Pixel(first.width / 2 - 1, y), kRed);
    EXPECT_EQ(first.Pixel(first.width / 2, y), kBlue);
    EXPECT_EQ(first.Pixel(first.width - 1, y), kBlue);
  }
  const TWrittenImage third = ReadImage(path, "ppGeneric2");
  EXPECT_EQ(third.width, Px(12700));
  EXPECT_EQ(third.height, Px(25400));

  const std::string again = Print("again.pdf", 1, fill);
  EXPECT_NE(PageContent(again, 1).find("/ppGeneric0 Do"), std::string::npos);
}
