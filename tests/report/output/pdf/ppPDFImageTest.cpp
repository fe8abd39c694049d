// Pictures in PDF files: where an image is placed, how its pixels are
// encoded, and that one picture drawn on many pages is written once. Whole
// files are checked by qpdf and poppler.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFImage.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"
#include "tests/TestSupport.h"
#include "tests/TestData.h"

namespace {

std::string ReadFile(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A pf24bit bitmap aWidth x aHeight, white but for pixel (0, 0), stored as
// blue, green, red bytes aB, aG, aR.
std::unique_ptr<TBitmap> RgbBitmap(Integer aWidth, Integer aHeight, Byte aB, Byte aG, Byte aR) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(aWidth, aHeight);
  auto* row = static_cast<Byte*>(bitmap->ScanLine(0));
  row[0] = aB;
  row[1] = aG;
  row[2] = aR;
  return bitmap;
}

// A 9 x 2 pixel, 1-bit Windows bitmap file, top-down, with palette entries
// aColor0 and aColor1 (0xRRGGBB): the top row has pixels 0 and 8 of index 1,
// the bottom row all of index 0.
std::unique_ptr<TBitmap> OneBitBitmap(unsigned aColor0, unsigned aColor1) {
  std::string file;
  const auto put32 = [&](unsigned v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto put16 = [&](unsigned v) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>((v >> 8) & 0xFF);
  };
  file += "BM";
  put32(14 + 40 + 8 + 8);
  put32(0);
  put32(14 + 40 + 8);
  put32(40);
  put32(9);
  put32(static_cast<unsigned>(-2));
  put16(1);
  put16(1);
  put32(0);
  put32(8);
  put32(2835);
  put32(2835);
  put32(2);
  put32(0);
  for (unsigned c : {aColor0, aColor1}) put32(c & 0xFFFFFF);
  file += std::string("\x80\x80\x00\x00", 4);
  file += std::string(4, '\0');
  TMemoryStream stream;
  stream.Write(file.data(), static_cast<Int64>(file.size()));
  stream.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}

class PDFImages : public ::testing::Test {
 protected:
  PDFImages() {
    EnsureGuiSystem();
    TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TppPDFRendererImage>());
    device->SetPublisher(publisher.get());
  }
  ~PDFImages() override { device->SetPublisher(nullptr); }

  // Prints aPageCount A4 pages to a file, each with the image commands
  // aOnPage adds; answers the file's path.
  std::string Print(Integer aPageCount, const std::function<void(TppPage*)>& aOnPage) {
    const std::string path = folder.path + "/images.pdf";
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
    return path;
  }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
  TTempFolder folder;
};

// Adds an image command showing aGraphic in the box (microns) to aPage.
TppDrawImage* AddImage(TppPage* aPage, TGraphic* aGraphic, const std::string& aName, Integer aLeft = 25400,
                       Integer aTop = 25400, Integer aWidth = 25400, Integer aHeight = 25400) {
  auto* image = new TppDrawImage(nullptr);
  image->SetLeft(aLeft);
  image->SetTop(aTop);
  image->SetWidth(aWidth);
  image->SetHeight(aHeight);
  image->GetPicture()->SetGraphic(aGraphic);
  image->SetImageName(aName);
  image->SetPage(aPage);
  return image;
}

// The object numbers of the image objects in a file, in file order.
std::vector<int> ImageObjects(const std::string& aFile) {
  std::vector<int> numbers;
  const std::regex head("([0-9]+) 0 obj\r\n<< /Type /XObject\r\n");
  for (auto it = std::sregex_iterator(aFile.begin(), aFile.end(), head); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::stoi((*it)[1].str()));
  return numbers;
}

// The lines of `pdfimages -list` after its two heading lines, as words.
std::vector<std::vector<std::string>> ImageList(const std::string& aPath) {
  std::string out;
  EXPECT_EQ(RunCommand("pdfimages -list '" + aPath + "'", out), 0);
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i < 2) continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The decoded data of stream object aObject.
std::string StreamData(const std::string& aPath, int aObject) {
  std::string out;
  EXPECT_EQ(RunPdfTool("stream '" + aPath + "' " + std::to_string(aObject), out), 0);
  return out;
}

}  // namespace

// ---- placement ----------------------------------------------------------------------------------

TEST(PDFImagePlacement, NaturalCentredStretchedAndKeptAspectRatio) {
  // Box: left 1 in, top 2 in, 2 in wide, 1 in high (72, 144, 144, 72 points
  // within a thousandth) on a page 800 points high; its bottom is at 584.
  // The picture is 72 x 18 points.
  const struct {
    bool center, stretch, keep;
    double x, y, w, h;
  } cases[] = {
      // Natural size hangs from the box's top-left corner.
      {false, false, false, 72, 638, 72, 18},
      {false, false, true, 72, 638, 72, 18},
      // Centred in the box.
      {true, false, false, 108, 611, 72, 18},
      {true, false, true, 108, 611, 72, 18},
      // Stretched over the box, centred or not.
      {false, true, false, 72, 584, 144, 72},
      {true, true, false, 72, 584, 144, 72},
      // Scaled by min(144 / 72, 72 / 18) = 2, touching the box's top ...
      {false, true, true, 72, 620, 144, 36},
      // ... or in its middle.
      {true, true, true, 72, 602, 144, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center << c.stretch << c.keep);
    const TppPDFImagePlacement p = ppPDFPlaceImage(72, 18, 25400, 50800, 50800, 25400, c.center, c.stretch, c.keep, 800);
    EXPECT_NEAR(p.X, c.x, 0.01);
    EXPECT_NEAR(p.Y, c.y, 0.01);
    EXPECT_NEAR(p.Width, c.w, 0.01);
    EXPECT_NEAR(p.Height, c.h, 0.01);
  }
  // A 200 x 100 point picture in a 100 x 100 point box (top 0) with its
  // aspect ratio kept: 100 x 50, its top at the box's top.
  const Integer hundredPoints = 35278;  // 100.0002 points
  const TppPDFImagePlacement p =
      ppPDFPlaceImage(200, 100, 0, 0, hundredPoints, hundredPoints, false, true, true, 800);
  EXPECT_NEAR(p.Width, 100, 0.01);
  EXPECT_NEAR(p.Height, 50, 0.01);
  EXPECT_NEAR(p.Y + p.Height, 800, 0.01);
  // A picture without size is not scaled at all.
  const TppPDFImagePlacement none = ppPDFPlaceImage(0, 0, 0, 0, 25400, 25400, false, true, true, 800);
  EXPECT_EQ(none.Width, 0);
  EXPECT_EQ(none.Height, 0);
}

// ---- operators ----------------------------------------------------------------------------------

// A damaged picture: every drawing raises.
class TPdfBrokenGraphic : public TGraphic {
  FOLIAN_CLASS(TPdfBrokenGraphic, TGraphic)

 public:
  bool GetEmpty() const override { return false; }
  Integer GetWidth() const override { return 6; }
  void SetWidth(Integer) override {}
  Integer GetHeight() const override { return 4; }
  void SetHeight(Integer) override {}
  void Draw(TCanvas&, const TRect&) override { throw EInvalidGraphic("Damaged image data"); }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
  void Assign(const TPersistent* aSource) override {
    if (!dynamic_cast<const TPdfBrokenGraphic*>(aSource)) TGraphic::Assign(aSource);
  }
};
FOLIAN_IMPLEMENT_CLASS(TPdfBrokenGraphic, TGraphic, nullptr)

namespace {

// Renders one image command on its own (page 800 points high) and answers
// the content written; aXref receives the image objects.
std::string RenderAlone(TppPDFXref& aXref, TppPDFSettings& aSettings, TppDrawImage* aImage,
                        TppPDFRendererImage& aRenderer) {
  TMemoryStream content;
  aRenderer.SetSettings(&aSettings);
  aRenderer.SetXref(&aXref);
  aRenderer.SetContentStream(&content);
  aRenderer.SetPageHeight(800);
  aRenderer.SetDrawCommand(aImage);
  aRenderer.Render();
  return std::string(static_cast<const char*>(content.GetMemory()), static_cast<size_t>(content.GetSize()));
}

}  // namespace

TEST(PDFImageRenderer, ALargerPictureIsClippedToItsBoxUnlessStretched) {
  EnsureGuiSystem();
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  TMemoryStream file;
  TppPDFXref xref(&file, nullptr);
  TppPDFSettings settings;
  TppPDFRendererImage renderer;
  // 192 x 48 pixels (144 x 36 points) in a box 96 pixels (1 inch) square at
  // the page's top-left corner.
  auto bitmap = RgbBitmap(192, 48, 0, 0, 255);
  TComponentPtr<TppDrawImage> image{new TppDrawImage(nullptr)};
  image->SetWidth(25400);
  image->SetHeight(25400);
  image->GetPicture()->SetGraphic(bitmap.get());
  image->SetImageName("Wide");
  EXPECT_EQ(RenderAlone(xref, settings, image.get(), renderer),
            "q\r\n"
            "0.0 800.0 m\r\n72.00004 800.0 l\r\n72.00004 727.99996 l\r\n0.0 727.99996 l\r\n0.0 800.0 l\r\nW\r\nn\r\n"
            "144.0 0 0 36.0 0.0 764.0 cm\r\n/Wide Do\r\nQ\r\n");
  EXPECT_EQ(xref.ObjectCount(), 1);
  ASSERT_EQ(xref.GetImageManager().ImageCount(), 1);
  EXPECT_TRUE(xref.GetImageManager().Images(0).New);

  // Stretched: no clip, the box filled; the same name re-uses object 1.
  image->SetStretch(true);
  EXPECT_EQ(RenderAlone(xref, settings, image.get(), renderer),
            "q\r\n72.00004 0 0 72.00004 0.0 728.0 cm\r\n/Wide Do\r\nQ\r\n");
  EXPECT_EQ(xref.ObjectCount(), 1);
  ASSERT_EQ(xref.GetImageManager().ImageCount(), 2);
  EXPECT_FALSE(xref.GetImageManager().Images(1).New);
  EXPECT_EQ(xref.GetImageManager().Images(1).ObjectNumber, 1);

  // A visible border follows the image, outside its saved state.
  image->GetBorder()->SetBorderPositions(TppBorderPositionSet{bpLeft, bpTop, bpRight, bpBottom});
  image->GetBorder()->SetVisible(true);
  const std::string bordered = RenderAlone(xref, settings, image.get(), renderer);
  EXPECT_EQ(bordered.rfind("q\r\n72.00004 0 0 72.00004 0.0 728.0 cm\r\n/Wide Do\r\nQ\r\nq\r\n/GS1 gs\r\n", 0), 0u)
      << bordered;
  EXPECT_EQ(bordered.substr(bordered.size() - 6), "S\r\nQ\r\n");
  image->GetBorder()->SetVisible(false);

  // An empty picture draws nothing and records nothing.
  image->GetPicture()->SetGraphic(nullptr);
  EXPECT_EQ(RenderAlone(xref, settings, image.get(), renderer), "");
  EXPECT_EQ(xref.GetImageManager().ImageCount(), 3);
}

TEST(PDFImageRenderer, APictureThatCannotBecomeABitmapRaisesBeforeAnythingIsWritten) {
  EnsureGuiSystem();
  TMemoryStream file;
  TppPDFXref xref(&file, nullptr);
  TppPDFSettings settings;
  TppPDFRendererImage renderer;
  TPdfBrokenGraphic broken;
  TComponentPtr<TppDrawImage> image{new TppDrawImage(nullptr)};
  image->SetWidth(25400);
  image->SetHeight(25400);
  image->GetPicture()->SetGraphic(&broken);
  TMemoryStream content;
  renderer.SetSettings(&settings);
  renderer.SetXref(&xref);
  renderer.SetContentStream(&content);
  renderer.SetPageHeight(800);
  renderer.SetDrawCommand(image.get());
  EXPECT_THROW(renderer.Render(), EInvalidGraphic);
  EXPECT_EQ(content.GetSize(), 0);
  EXPECT_EQ(xref.ObjectCount(), 0);
  EXPECT_EQ(xref.GetImageManager().ImageCount(), 0);
}

TEST(PDFImageManager, FindsNamesExactlyAndAnswersTheLastObjectOfAName) {
  TppPDFImageManager manager;
  EXPECT_FALSE(manager.ImageExists("Logo"));
  EXPECT_EQ(manager.GetObjectNumber("Logo"), 0);
  manager.AddImage({true, "Logo", 1, 7});
  manager.AddImage({true, "Photo", 1, 8});
  manager.AddImage({true, "Logo", 2, 12});
  EXPECT_TRUE(manager.ImageExists("Logo"));
  EXPECT_FALSE(manager.ImageExists("logo"));
  EXPECT_EQ(manager.GetObjectNumber("Logo"), 12);
  EXPECT_EQ(manager.GetObjectNumber("Photo"), 8);
  EXPECT_EQ(manager.ImageCount(), 3);
}

// The manager keeps the drawings of the latest page only, and still knows
// every name drawn before: each of 1,000 pictures, over 40 pages, finds its
// own object while it is drawn and after the last page.
TEST(PDFImageManager, EveryNameDrawnFindsItsObjectAfterItsPageIsGone) {
  TppPDFImageManager manager;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "ppGeneric" + std::to_string(i);
    EXPECT_FALSE(manager.ImageExists(name));
    manager.AddImage({true, name, i / 25, i + 1});
    EXPECT_EQ(manager.GetObjectNumber(name), i + 1);
  }
  EXPECT_EQ(manager.ImageCount(), 1000);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(manager.GetObjectNumber("ppGeneric" + std::to_string(i)), i + 1);
}

// ---- documents ----------------------------------------------------------------------------------

TEST_F(PDFImages, OnePictureOnTenPagesIsOneObjectThatEveryPageNames) {
  auto bitmap = RgbBitmap(30, 20, 0, 0, 255);
  const std::string path = Print(10, [&](TppPage* aPage) { AddImage(aPage, bitmap.get(), "Logo"); });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const std::string file = ReadFile(path);
  // Page 1: content 6, image 7, page 8; later pages: content, page.
  EXPECT_EQ(ImageObjects(file), std::vector<int>{7});
  const auto rows = ImageList(path);
  ASSERT_EQ(rows.size(), 10u);
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_GE(rows[i].size(), 12u);
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));  // page
    EXPECT_EQ(rows[i][3], "30");                   // width
    EXPECT_EQ(rows[i][4], "20");                   // height
    EXPECT_EQ(rows[i][5], "rgb");
    EXPECT_EQ(rows[i][10], "7");                   // object
  }
  const std::regex resources("/XObject <<\r\n/Logo 7 0 R\r\n>>");
  EXPECT_EQ(std::distance(std::sregex_iterator(file.begin(), file.end(), resources), std::sregex_iterator()), 10);
}

TEST_F(PDFImages, WithoutReuseEveryDrawingIsItsOwnObjectNamedByItsNumber) {
  device->GetPDFSettings()->SetReuseImages(false);
  auto bitmap = RgbBitmap(30, 20, 0, 0, 255);
  const std::string path = Print(10, [&](TppPage* aPage) { AddImage(aPage, bitmap.get(), "Logo"); });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const std::string file = ReadFile(path);
  // Each page: content, image, page.
  std::vector<int> expected;
  for (int page = 0; page < 10; ++page) expected.push_back(7 + 3 * page);
  EXPECT_EQ(ImageObjects(file), expected);
  for (int number : expected) {
    const std::string entry = "/Logo" + std::to_string(number) + " " + std::to_string(number) + " 0 R\r\n";
    EXPECT_NE(file.find("/XObject <<\r\n" + entry + ">>"), std::string::npos) << entry;
  }
  EXPECT_EQ(ImageList(path).size(), 10u);
}

TEST_F(PDFImages, PixelsAreWrittenAsRowsOfRedGreenBlue) {
  // Stored blue 0, green 0, red 255 at the top-left of a 3 x 2 picture.
  auto bitmap = RgbBitmap(3, 2, 0, 0, 255);
  static_cast<Byte*>(bitmap->ScanLine(1))[6] = 0x12;  // bottom right: blue 0x12
  const std::string path = Print(1, [&](TppPage* aPage) { AddImage(aPage, bitmap.get(), "Dot"); });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const std::string file = ReadFile(path);
  EXPECT_NE(file.find("7 0 obj\r\n<< /Type /XObject\r\n/Subtype /Image\r\n/Width 3\r\n/Height 2\r\n"
                      "/Filter /FlateDecode\r\n/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n/Length "),
            std::string::npos);
  const std::string data = StreamData(path, 7);
  EXPECT_EQ(data, std::string("\xFF\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"
                              "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x12",
                              18));
  // The page shows it: red at the box's top-left, one inch from each edge.
  ASSERT_EQ(RunCommand("pdftoppm -r 96 -singlefile '" + path + "' '" + folder.path + "/page'", out), 0);
  const std::string ppm = ReadFile(folder.path + "/page.ppm");
  std::istringstream header(ppm);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  header >> magic >> width >> height >> maxValue;
  ASSERT_EQ(magic, "P6");
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  const auto pixel = [&](int x, int y) { return ppm.substr(start + (static_cast<size_t>(y) * width + x) * 3, 3); };
  EXPECT_EQ(pixel(96, 96), std::string("\xFF\x00\x00", 3));
  EXPECT_EQ(pixel(101, 96), std::string("\xFF\xFF\xFF", 3));
  EXPECT_EQ(pixel(96, 101), std::string("\xFF\xFF\xFF", 3));
}

TEST_F(PDFImages, OneBitBlackAndWhiteStaysOneBitGrayAndOtherPalettesBecomeRgb) {
  const struct {
    unsigned color0, color1;
    const char* colorSpace;
    std::string data;  // decoded rows; padding bits of 1-bit rows masked off
  } cases[] = {
      // Black and white in either order: 1-bit gray, 0 black, two bytes a row.
      {0x000000, 0xFFFFFF, "/DeviceGray\r\n/BitsPerComponent 1", std::string("\x80\x80\x00\x00", 4)},
      {0xFFFFFF, 0x000000, "/DeviceGray\r\n/BitsPerComponent 1", std::string("\x7F\x00\xFF\x80", 4)},
      // Red and blue: 8-bit RGB, the top row's first pixel blue.
      {0xFF0000, 0x0000FF, "/DeviceRGB\r\n/BitsPerComponent 8", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colorSpace);
    auto bitmap = OneBitBitmap(c.color0, c.color1);
    ASSERT_EQ(bitmap->GetPixelFormat(), pf1bit);
    ASSERT_EQ(bitmap->GetWidth(), 9);
    const std::string path = Print(1, [&](TppPage* aPage) { AddImage(aPage, bitmap.get(), "Mono"); });
    std::string out;
    EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
    const std::string file = ReadFile(path);
    EXPECT_NE(file.find(std::string("/Width 9\r\n/Height 2\r\n/Filter /FlateDecode\r\n/ColorSpace ") + c.colorSpace),
              std::string::npos);
    std::string data = StreamData(path, 7);
    if (c.data.empty()) {
      ASSERT_EQ(data.size(), 54u);
      EXPECT_EQ(data.substr(0, 6), std::string("\x00\x00\xFF\xFF\x00\x00", 6));
      EXPECT_EQ(data.substr(24, 3), std::string("\x00\x00\xFF", 3));
    } else {
      ASSERT_EQ(data.size(), 4u);
      data[1] = static_cast<char>(data[1] & 0x80);
      data[3] = static_cast<char>(data[3] & 0x80);
      std::string expected = c.data;
      expected[1] = static_cast<char>(expected[1] & 0x80);
      expected[3] = static_cast<char>(expected[3] & 0x80);
      EXPECT_EQ(data, expected);
    }
  }
}

TEST_F(PDFImages, AStretchedPictureLargerThanItsBoxIsReducedToTheBoxOnTheScreen) {
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  auto bitmap = RgbBitmap(400, 300, 0, 0, 255);
  const auto print = [&](bool aScale) {
    device->GetPDFSettings()->SetScaleImages(aScale);
    return Print(1, [&](TppPage* aPage) {
      // One inch by half an inch: 96 x 48 screen pixels.
      AddImage(aPage, bitmap.get(), "Big", 25400, 25400, 25400, 12700)->SetStretch(true);
    });
  };
  std::string out;
  std::string path = print(true);
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  EXPECT_NE(ReadFile(path).find("/Width 96\r\n/Height 48\r\n"), std::string::npos);
  path = print(false);
  EXPECT_NE(ReadFile(path).find("/Width 400\r\n/Height 300\r\n"), std::string::npos);
}

TEST_F(PDFImages, AMetafileIsDrawnOntoABitmapOfItsSize) {
  TMetafile metafile;
  metafile.SetWidth(4);
  metafile.SetHeight(3);
  {
    TMetafileCanvas canvas(&metafile, 96, 96);
    canvas.GetBrush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 2, 3));
  }
  const std::string path = Print(1, [&](TppPage* aPage) {
    auto* image = new TppDrawImage(nullptr);
    image->SetWidth(25400);
    image->SetHeight(25400);
    image->GetPicture()->SetGraphic(&metafile);
    image->SetImageName("Drawing");
    image->SetPage(aPage);
  });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  EXPECT_NE(ReadFile(path).find("/Width 4\r\n/Height 3\r\n/Filter /FlateDecode\r\n/ColorSpace /DeviceRGB"),
            std::string::npos);
  const std::string data = StreamData(path, 7);
  ASSERT_EQ(data.size(), 36u);
  EXPECT_EQ(data.substr(0, 3), std::string("\xFF\x00\x00", 3));
  EXPECT_EQ(data.substr(9, 3), std::string("\xFF\xFF\xFF", 3));
}

TEST_F(PDFImages, TheQuoteLogoIsStretchedOverItsBoxAndKeptAtTheScreensResolution) {
  ASSERT_EQ(ScreenPixelsPerInch(), 96);
  TPicture logo;
  logo.LoadFromFile(std::string(FOLIAN_TEST_DATA) + "/../../resources/quote/logo.jpg");
  ASSERT_EQ(logo.GetWidth(), 914);
  ASSERT_EQ(logo.GetHeight(), 888);
  const std::string path = Print(1, [&](TppPage* aPage) {
    AddImage(aPage, logo.GetGraphic(), "Logo", 7938, 7938, 55563, 51594)->SetStretch(true);
  });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  EXPECT_NE(ReadFile(path).find("/Width 210\r\n/Height 195\r\n/Filter /FlateDecode\r\n/ColorSpace /DeviceRGB"),
            std::string::npos);
  const std::string content = StreamData(path, 6);
  EXPECT_NE(content.find("q\r\n157.5015 0 0 146.25079 22.50"), std::string::npos) << content;
  EXPECT_EQ(content.find("W\r\n"), std::string::npos) << content;
}

// A drawing too large for a bitmap of its size (more pixels than a bitmap
// may have) is drawn stretched onto one of a quarter of its size.
TEST_F(PDFImages, ADrawingTooLargeForAFullSizeBitmapIsWrittenAtAQuarterOfItsSize) {
  TMetafile metafile;
  metafile.SetWidth(12000);
  metafile.SetHeight(12000);
  {
    TMetafileCanvas canvas(&metafile, 96, 96);
    canvas.GetBrush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 6000, 12000));
  }
  const std::string path = Print(1, [&](TppPage* aPage) {
    auto* image = new TppDrawImage(nullptr);
    image->SetWidth(25400);
    image->SetHeight(25400);
    image->GetPicture()->SetGraphic(&metafile);
    image->SetImageName("Poster");
    image->SetPage(aPage);
  });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const auto rows = ImageList(path);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_GE(rows[0].size(), 6u);
  EXPECT_EQ(rows[0][3], "3000");
  EXPECT_EQ(rows[0][4], "3000");
  EXPECT_EQ(rows[0][5], "rgb");
  // Still the drawing: red on the left half, white on the right.
  ASSERT_EQ(RunCommand("pdfimages -f 1 -l 1 '" + path + "' '" + folder.path + "/poster'", out), 0) << out;
  const std::string ppm = ReadFile(folder.path + "/poster-000.ppm");
  const size_t start = ppm.size() - 3000u * 3000u * 3u;
  EXPECT_EQ(ppm.substr(start + 100 * 3, 3), std::string("\xFF\x00\x00", 3));
  EXPECT_EQ(ppm.substr(start + 2900 * 3, 3), std::string("\xFF\xFF\xFF", 3));
}

// A picture drawn twice on a page is one entry of the page's resources (a
// dictionary holds each key once), and both drawings refer to it.
TEST_F(PDFImages, APictureDrawnTwiceOnAPageIsListedOnce) {
  auto bitmap = RgbBitmap(4, 4, 0, 0, 255);
  const std::string path = Print(2, [&](TppPage* aPage) {
    AddImage(aPage, bitmap.get(), "Logo", 25400, 25400);
    AddImage(aPage, bitmap.get(), "Logo", 25400, 76200);
  });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const std::string file = ReadFile(path);
  EXPECT_EQ(ImageObjects(file), std::vector<int>{7});
  const std::regex resources("/XObject <<\r\n/Logo 7 0 R\r\n>>");
  EXPECT_EQ(std::distance(std::sregex_iterator(file.begin(), file.end(), resources), std::sregex_iterator()), 2);
  EXPECT_EQ(ImageList(path).size(), 4u);
}

// A picture without a name claims no identity: it is never taken for
// another picture without a name.
TEST_F(PDFImages, UnnamedPicturesAreNeverShared) {
  auto red = RgbBitmap(4, 4, 0, 0, 255);
  auto green = RgbBitmap(4, 4, 0, 255, 0);
  const std::string path = Print(1, [&](TppPage* aPage) {
    AddImage(aPage, red.get(), "", 25400, 25400);
    AddImage(aPage, green.get(), "", 76200, 25400);
  });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  EXPECT_EQ(ImageObjects(ReadFile(path)), (std::vector<int>{7, 8}));
  // The green picture shows where it was drawn (3 inches from the left).
  ASSERT_EQ(RunCommand("pdftoppm -r 96 -singlefile '" + path + "' '" + folder.path + "/unnamed'", out), 0);
  const std::string ppm = ReadFile(folder.path + "/unnamed.ppm");
  std::istringstream header(ppm);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  header >> magic >> width >> height >> maxValue;
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  EXPECT_EQ(ppm.substr(start + (96 * static_cast<size_t>(width) + 288) * 3, 3), std::string("\x00\xFF\x00", 3));
}

// Image names become PDF names: characters a name cannot hold as they are
// are written as #hh, in the page's resources and in its operators alike.
TEST_F(PDFImages, ImageNamesAreWrittenAsValidPdfNames) {
  auto bitmap = RgbBitmap(4, 4, 0, 0, 255);
  const std::string path = Print(1, [&](TppPage* aPage) { AddImage(aPage, bitmap.get(), "Logo (1)/#\xC3\xA9"); });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const std::string file = ReadFile(path);
  EXPECT_NE(file.find("/XObject <<\r\n/Logo#20#281#29#2F#23#C3#A9 7 0 R\r\n>>"), std::string::npos) << file;
  EXPECT_NE(StreamData(path, 6).find("/Logo#20#281#29#2F#23#C3#A9 Do\r\n"), std::string::npos);
  EXPECT_EQ(ImageList(path).size(), 1u);
}

// Bitmaps of every other pixel format (palettes of 16 and 256 colours, 15,
// 16 and 32 bits) are written as 8-bit RGB with their colours.
TEST_F(PDFImages, OtherPixelFormatsAreWrittenAsRgb) {
  for (const TPixelFormat format : {pf4bit, pf8bit, pf15bit, pf16bit, pf32bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    auto bitmap = RgbBitmap(3, 2, 0, 0, 255);
    bitmap->SetPixelFormat(format);
    ASSERT_EQ(bitmap->GetPixelFormat(), format);
    const std::string path = Print(1, [&](TppPage* aPage) { AddImage(aPage, bitmap.get(), "Dot"); });
    std::string out;
    EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
    EXPECT_NE(ReadFile(path).find("/Width 3\r\n/Height 2\r\n/Filter /FlateDecode\r\n/ColorSpace /DeviceRGB\r\n"
                                  "/BitsPerComponent 8\r\n"),
              std::string::npos);
    EXPECT_EQ(StreamData(path, 7), std::string("\xFF\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"
                                               "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                                               18));
  }
}
