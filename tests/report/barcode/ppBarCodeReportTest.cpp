// Barcodes in whole reports printed to PDF files, read back from the pages
// by a decoder we did not write: the file passes qpdf's check, its pages are
// rendered at 300 dpi by poppler, and every symbol on them reads as the data
// it was printed from.
// - A page of fixed barcodes, every symbology the decoders read in the four
//   orientations, one to a cell of a grid (the cell is cut out of the page
//   and read alone), with the report's printer measuring at each resolution
//   of the axis (none, 96, 300, 600 and 1200 dpi): every symbol reads whole
//   and its ink lies inside the box it was measured for. (A picture built at
//   the screen's 96 dpi for a box measured at 600 lost the stop character, the
//   start or the add-on, widened by rounding modules to a screen's pixels.)
//   The PDF carries each symbol as a picture at the resolution it was measured
//   at (at most the PDF's 600 dpi); at the screen's, one pixel to a module of
//   0.01 inch becomes 3.125 pixels at 300 dpi: ZXingReader (1.4) misses a
//   Code 128 symbol at one phase of that grid that zbarimg reads at every
//   resolution, so the grid is read by zbarimg (which keeps Codabar's start
//   and stop).
// - A data-aware barcode in a detail band over 1,000 records: the first, a
//   middle and the last page read as the records' values, in order.
// - A data-aware EAN-13 barcode over values valid and not: the valid ones
//   read with their check digits, the others print only their background,
//   and nothing is shown to the user while the report prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "tests/TestSupport.h"
#include "tests/report/barcode/BarCodeReportFixture.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/printers/ReportPrinterResolution.h"

namespace {

class BarCodeReport : public TBarCodeReportTest {
 protected:
  // The band strips of page aPage of aFile (aBandHeight high from the top
  // margin), aCount of them or, without a count, down to the first without
  // ink; each read alone by ZXingReader told aFormat.
  std::vector<std::vector<TDecoded>> ReadBands(const std::string& aFile, Integer aPage, Integer aBandHeight,
                                               const std::string& aFormat, int aCount = -1) {
    const TPixels page = RenderPage(aFile, aPage);
    std::vector<TDecodeJob> jobs;
    for (Integer top = kMarginTop; top + aBandHeight <= page.height * 25400 / 300 &&
                                   (aCount < 0 || static_cast<int>(jobs.size()) < aCount);
         top += aBandHeight) {
      const TPixels strip = page.Crop(Rect(0, At300(top), page.width, At300(top + aBandHeight)));
      if (aCount < 0 && !strip.HasInk()) break;
      const std::string png = Path("p" + std::to_string(aPage) + "-" + std::to_string(top) + ".png");
      EXPECT_TRUE(WritePng(strip, png));
      jobs.push_back({png, TDecoder::ZXing, {aFormat}});
    }
    return DecodeAll(jobs);
  }

  // Page aPage of aFile at 300 dpi.
  TPixels RenderPage(const std::string& aFile, Integer aPage) {
    const TPixels page = RenderPdfPage(aFile, aPage, Path("page" + std::to_string(aPage)));
    EXPECT_GT(page.width, 0) << "page " << aPage << " of " << aFile << " not rendered";
    return page;
  }

  static constexpr Integer kMarginTop = 10000;

};

// ---- every symbology, four orientations, every printer resolution ------------------------------

class BarCodeReportAtPrinterResolution : public BarCodeReport, public TReportPrinterResolutionParam {
 protected:
  void SetUp() override {
    BarCodeReport::SetUp();
    MeasureAtParam();
  }
};

TEST_P(BarCodeReportAtPrinterResolution, EverySymbologyInFourOrientationsReadsWholeInsideItsBoxInThePDF) {
  report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(BarCodeGridLayout(kReportPrinterOnScreenEntry)), nullptr));
  ASSERT_NE(report, nullptr);
  MeasureRunAtParam(report);
  std::map<std::string, TRect> boxes;
  CollectBarCodeBoxes(report, boxes);
  const std::string file = Path("grid.pdf");
  PrintToPdf(file);
  ASSERT_EQ(PageCount(file), 1);
  const TPixels page = RenderPage(file, 1);
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(boxes.size(), 32u);
  ExpectInkInsideBoxes(page, boxes, 3000);
  ExpectBarCodeGridRead(page, temp);
}

// The same grid drawn as the screen draws it (a raster device: the preview's
// screen device is one), at 100 % and at 240 dpi, the preview's largest zoom:
// every symbol's ink lies inside its box at both, and at 240 dpi (a module
// of 0.01 inch 2.4 pixels) every symbol reads whole. (At 100 % a box
// measured at 600 dpi gives a module 0.96 of a screen pixel: the symbol
// fits, but no picture of whole pixels can carry it.)
TEST_P(BarCodeReportAtPrinterResolution, EverySymbologyInFourOrientationsReadsWholeInsideItsBoxOnTheScreen) {
  report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(BarCodeGridLayout(kReportPrinterOnScreenEntry)), nullptr));
  ASSERT_NE(report, nullptr);
  MeasureRunAtParam(report);
  std::map<std::string, TRect> boxes;
  TComponentPtr<TppPage> shown{new TppPage(nullptr)};
  CollectBarCodeBoxes(report, boxes, shown.get());
  PrintToPdf(Path("grid.pdf"));
  ASSERT_EQ(shown->DrawCommandCount(), 32);
  for (const Integer resolution : {0, 240}) {
    SCOPED_TRACE("screen at " + std::to_string(resolution) + " dpi");
    TComponentPtr<TppRasterSurface> screen{new TppRasterSurface(nullptr)};
    screen->SetPixelsPerInch(resolution);
    screen->NewPage(297000, 420000, clWhite);
    std::map<std::string, TRect> rects;
    for (Integer i = 0; i < shown->DrawCommandCount(); ++i) {
      shown->DrawCommands(i)->Draw(screen.get());
      rects["symbol " + std::to_string(i)] = shown->DrawCommands(i)->GetDrawRect();
    }
    const TPixels pixels = PixelsOf(*screen->GetBitmap());
    ExpectInkInsideRects(pixels, rects, 10);
    if (resolution > 0) ExpectBarCodeGridRead(pixels, temp, resolution);
  }
}

INSTANTIATE_TEST_SUITE_P(ReportPrinter, BarCodeReportAtPrinterResolution, ReportPrinterResolutions(),
                         ReportPrinterResolutionName);

// ---- a data-aware barcode over 1,000 records -----------------------------------------------------

// Record aNo's code: letters, a run of digits (a switch to pairs of digits)
// and lower case.
std::string RecordCode(int aNo) {
  char text[32];
  std::snprintf(text, sizeof text, "Inv %06d-%c%c", aNo, 'a' + aNo % 26, 'a' + (aNo / 26) % 26);
  return text;
}

constexpr Integer kBandHeight = 15000;
constexpr int kRecords = 1000;

TEST_F(BarCodeReport, ADataAwareBarcodeOverAThousandRecordsReadsInOrder) {
  std::vector<std::vector<Variant>> rows;
  for (int i = 1; i <= kRecords; ++i) rows.push_back({Variant(RecordCode(i))});
  TMemoryPipeline* pipeline = NewDataPipeline(owner, "plCodes", {{"Code"}}, rows);
  report = ReadLayoutWithPipelines(BarCodeDataLayout("plCodes", "bcCode128", kBandHeight), {pipeline});
  ASSERT_NE(report, nullptr);
  const std::string file = Path("records.pdf");
  PrintToPdf(file);
  const Integer pages = PageCount(file);
  ASSERT_GT(pages, 2);

  // Each band's strip of the page read alone, top to bottom.
  const auto pageCodes = [&](Integer aPage) {
    std::vector<std::string> codes;
    for (const std::vector<TDecoded>& read : ReadBands(file, aPage, kBandHeight, "Code128")) {
      EXPECT_EQ(read.size(), 1u) << Describe(read);
      codes.push_back(read.empty() ? std::string("(nothing read)") : read.front().text);
    }
    return codes;
  };
  const std::vector<std::string> first = pageCodes(1);
  ASSERT_FALSE(first.empty());
  const int perPage = static_cast<int>(first.size());
  EXPECT_EQ(pages, (kRecords + perPage - 1) / perPage);
  const auto expectRecords = [&](Integer aPage, const std::vector<std::string>& aCodes) {
    SCOPED_TRACE("page " + std::to_string(aPage));
    const int from = (aPage - 1) * perPage + 1;
    const int count = std::min(perPage, kRecords - from + 1);
    ASSERT_EQ(static_cast<int>(aCodes.size()), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(aCodes[static_cast<size_t>(i)], RecordCode(from + i));
  };
  expectRecords(1, first);
  expectRecords(pages / 2, pageCodes(pages / 2));
  expectRecords(pages, pageCodes(pages));
  KeepPictures(temp);
  report->Free();
  report = nullptr;
  EXPECT_TRUE(NoBookmarkLeft({pipeline}));
}

// The image objects of aFile that its pages draw, each once (pdfimages
// lists every drawing with the object it draws).
std::set<std::string> DrawnImageObjects(const std::string& aFile) {
  std::string out;
  EXPECT_EQ(RunCommand("pdfimages -list '" + aFile + "'", out), 0) << out;
  std::set<std::string> objects;
  std::istringstream lines(out);
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    std::istringstream words(line);
    std::vector<std::string> word{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (i >= 2 && word.size() > 10) objects.insert(word[10]);
  }
  return objects;
}

// Rows repeating five values: with images re-used (the default) each value's
// symbol is one image object that every row of it draws; the pages look
// exactly as with an object for every row, and read as the rows' values.
TEST_F(BarCodeReport, RowsOfEqualValuesDrawOnePictureForEachValue) {
  constexpr int kRows = 40;
  const std::vector<std::string> values = {"Inv 1", "Inv 22", "Inv 333", "Inv 4444", "Inv 55555"};
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < kRows; ++i) rows.push_back({Variant(values[static_cast<size_t>(i % 5)])});
  TMemoryPipeline* pipeline = NewDataPipeline(owner, "plCodes", {{"Code"}}, rows);
  report = ReadLayoutWithPipelines(BarCodeDataLayout("plCodes", "bcCode128", kBandHeight), {pipeline});
  ASSERT_NE(report, nullptr);
  const std::string shared = Path("shared.pdf");
  PrintToPdf(shared);
  report->GetPDFSettings()->SetReuseImages(false);
  const std::string own = Path("own.pdf");
  PrintToPdf(own);

  EXPECT_EQ(DrawnImageObjects(shared).size(), values.size());
  EXPECT_EQ(DrawnImageObjects(own).size(), static_cast<size_t>(kRows));
  const Integer pages = PageCount(shared);
  ASSERT_EQ(pages, 3);
  ASSERT_EQ(PageCount(own), pages);
  for (Integer page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const TPixels a = RenderPage(shared, page);
    const TPixels b = RenderPage(own, page);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.pixels == b.pixels);
  }
  const std::vector<std::vector<TDecoded>> read = ReadBands(shared, 1, kBandHeight, "Code128");
  ASSERT_EQ(read.size(), 18u);
  for (size_t i = 0; i < read.size(); ++i) {
    ASSERT_EQ(read[i].size(), 1u) << Describe(read[i]);
    EXPECT_EQ(read[i].front().text, values[i % 5]);
  }
}

TEST_F(BarCodeReport, ADataAwareBarcodePrintsOnlyTheBackgroundOfValuesItsSymbologyCannotCarry) {
  const Variant valid1("400638133393"), notDigits("12AB"), valid2("9780201379620"), empty(""), valid3("001234567890");
  TMemoryPipeline* pipeline =
      NewDataPipeline(owner, "plCodes", {{"Code"}}, {{valid1}, {notDigits}, {Null()}, {valid2}, {empty}, {valid3}});
  constexpr Integer kBand = 40000;
  report = ReadLayoutWithPipelines(BarCodeDataLayout("plCodes", "bcEAN_13", kBand), {pipeline});
  ASSERT_NE(report, nullptr);
  const std::string file = Path("mixed.pdf");
  TRecordingUserInterface ui;
  {
    TppUserInterfaceScope scope(ui);
    PrintToPdf(file);
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{});
  ASSERT_EQ(PageCount(file), 1);
  const std::vector<std::vector<TDecoded>> read = ReadBands(file, 1, kBand, "EAN-13", 6);
  const std::vector<std::string> expected = {"4006381333931", "", "", "9780201379624", "", "0012345678905"};
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    if (expected[i].empty()) {
      EXPECT_TRUE(read[i].empty()) << Describe(read[i]);
      continue;
    }
    ASSERT_FALSE(read[i].empty());
    for (const TDecoded& symbol : read[i]) EXPECT_EQ(symbol.text, expected[i]);
  }
  report->Free();
  report = nullptr;
  EXPECT_TRUE(NoBookmarkLeft({pipeline}));
}

}  // namespace
