/*
 * Draws barcodes into pictures, checks where their ink lies and reads them back with outside
 * decoders. Draw commands, 2D symbols and rendered PDF pages all end up as a TPixels, which can be
 * cropped, searched for ink or written as a PNG. The decoders run as shell commands on such PNG
 * files, and what they print is parsed into TDecoded records. For the box checks,
 * CollectBarCodeBoxes has to run before the report is generated, because its handlers note each
 * box as the draw command is created. The grid layout and its check work from the same table and
 * cell sizes, so the two must stay in step.
 */
#include "tests/report/barcode/BarCodeTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/testkit/PngFiles.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCode2D.h"
#include "tests/report/output/FileDeviceTesting.h"

// ---- symbols -----------------------------------------------------------------------------------

Integer DefaultBarWidth(TppBarCodeType aType) {
  // A type without a case of its own, such as Code 128 or Code 39, takes the default of 254.
  switch (aType) {
    case bcUPC_A:
    case bcUPC_E:
    case bcEAN_13:
    case bcEAN_8:
      return 330;
    case bcInt2of5:
      return 381;
    case bcPostnet:
      return 508;
    case bcFIM:
      return 787;
    default:
      return 254;
  }
}

// The command is created without an owner, so the returned pointer alone decides its lifetime. The
// settings that depend on the type are the bar width, the readable text (off for Postnet and FIM)
// and AutoEncode (on for Code 128 alone).
std::unique_ptr<TppDrawBarCode> NewBarCodeCommand(TppBarCodeType aType, const std::string& aData,
                                                  TppBarCodeOrientation aOrientation) {
  EnsureGuiSystem();
  auto command = std::make_unique<TppDrawBarCode>(nullptr);
  command->SetBarCodeType(aType);
  command->SetData(aData);
  command->SetBarWidth(DefaultBarWidth(aType));
  command->SetWideBarRatio(3);
  command->SetBarColor(clBlack);
  command->SetColor(clWhite);
  command->SetAutoSize(true);
  command->SetAutoSizeFont(true);
  command->SetPrintHumanReadable(aType != bcPostnet && aType != bcFIM);
  command->SetCalcCheckDigit(true);
  command->SetAutoEncode(aType == bcCode128);
  command->SetOrientation(aOrientation);
  command->GetFont()->SetName("Courier New");
  command->GetFont()->SetSize(10);
  return command;
}

// ---- pictures ----------------------------------------------------------------------------------

TPixels TPixels::Crop(const TRect& aRect) const {
  // Clamping right to at least left, and bottom to at least top, keeps the size from going
  // negative. In a picture 100 wide, -5 to 120 becomes 0 to 100, while 130 to 140 becomes 100 to
  // 100, an empty part. The part starts at the clamped corner, so a caller mapping back to the
  // page must add that corner, not the one it asked for.
  const Integer left = std::clamp(aRect.Left, 0, width), right = std::clamp(aRect.Right, left, width);
  const Integer top = std::clamp(aRect.Top, 0, height), bottom = std::clamp(aRect.Bottom, top, height);
  TPixels part;
  part.width = right - left;
  part.height = bottom - top;
  part.pixels.reserve(static_cast<size_t>(part.width * part.height));
  for (Integer y = top; y < bottom; ++y)
    for (Integer x = left; x < right; ++x) part.pixels.push_back(At(x, y));
  return part;
}

// A pixel is ink when its three channels add up to less than 384, an average below 128. Mid grey
// (128, 128, 128) is therefore paper, while pure red, with a sum of 255, is ink. InkBounds uses
// the same threshold, and the two must agree.
bool TPixels::HasInk() const {
  return std::any_of(pixels.begin(), pixels.end(), [](TColor c) {
    return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128;
  });
}

// The right and bottom edges are exclusive: a single ink pixel at (5, 7) gives (5, 7, 6, 8). A
// picture without ink gives the empty rectangle at 0, so callers ask HasInk first.
TRect TPixels::InkBounds() const {
  TRect bounds{0, 0, 0, 0};
  bool any = false;
  for (Integer y = 0; y < height; ++y)
    for (Integer x = 0; x < width; ++x) {
      const TColor c = At(x, y);
      if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) >= 3 * 128) continue;
      // The first ink pixel replaces the starting rectangle; otherwise its zeros would win every
      // minimum and pin the bounds to the top left corner.
      if (!any) bounds = Rect(x, y, x + 1, y + 1);
      bounds = Rect(std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                    std::max(bounds.Bottom, y + 1));
      any = true;
    }
  return bounds;
}

TPixels RenderBarCode(TppDrawBarCode& aCommand, Integer aResolution, Integer aMargin) {
  EnsureGuiSystem();
  const TPoint resolution(aResolution, aResolution);
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  // The symbol's size is unknown until it is measured, and measuring needs a canvas, so a
  // one-pixel bitmap supplies one first.
  bitmap.SetSize(1, 1);
  TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetFont()->SetPixelsPerInch(aResolution);
  aCommand.BuildModuleString(aResolution);
  aCommand.BuildAddOnModuleString(aResolution);
  aCommand.Measure(canvas, resolution);
  const Integer length = aCommand.GetSymbolLength(), height = aCommand.GetSymbolHeight();
  // A symbol without extent gives an empty picture, which WritePng refuses and HasInk reports as
  // blank.
  if (length <= 0 || height <= 0) return {};
  // Length runs along the bars' sequence, so the turned orientations swap the sides. With length
  // 300, height 100 and margin 10, a horizontal symbol gets 320 x 120 pixels and a vertical one
  // 120 x 320.
  const bool vertical = aCommand.GetOrientation() == orTopToBottom || aCommand.GetOrientation() == orBottomToTop;
  TPixels picture;
  picture.width = (vertical ? height : length) + 2 * aMargin;
  picture.height = (vertical ? length : height) + 2 * aMargin;
  bitmap.SetSize(picture.width, picture.height);
  // The canvas is fetched again after the resize, and its brush and font resolution are set on it
  // anew, so nothing depends on the state of the measuring canvas.
  canvas = bitmap.GetCanvas();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(clWhite);
  // The white ground covers the margin too, giving decoders a quiet zone and keeping the ink tests
  // from counting unpainted pixels.
  canvas->FillRect(Rect(0, 0, picture.width, picture.height));
  canvas->GetFont()->SetPixelsPerInch(aResolution);
  aCommand.BuildModuleString(aResolution);
  aCommand.BuildAddOnModuleString(aResolution);
  aCommand.Render(canvas, aMargin, aMargin, resolution);
  return PixelsOf(bitmap);
}

TPixels PixelsOf(TBitmap& aBitmap) {
  TPixels picture;
  picture.width = aBitmap.GetWidth();
  picture.height = aBitmap.GetHeight();
  const TPixelFormat format = aBitmap.GetPixelFormat();
  // Any other format is converted in place, so the caller's bitmap itself changes. Past this point
  // a pixel takes either 3 or 4 bytes, and pfDevice is read as 4.
  if (format != pf24bit && format != pf32bit && format != pfDevice) aBitmap.SetPixelFormat(pf24bit);
  const Integer bytes = aBitmap.GetPixelFormat() == pf24bit ? 3 : 4;
  picture.pixels.reserve(static_cast<size_t>(picture.width * picture.height));
  for (Integer y = 0; y < picture.height; ++y) {
    // Each row's address is asked for separately, so neither padding between rows nor their order
    // in memory matters.
    const auto* row = static_cast<const unsigned char*>(aBitmap.ScanLine(y));
    for (Integer x = 0; x < picture.width; ++x) {
      const unsigned char* p = row + bytes * x;  // blue, green, red
      // TColor keeps red in its lowest byte, the reverse of the bitmap's order: the bytes 10 20 30
      // (hex) become 0x102030, with red 0x30.
      picture.pixels.push_back(static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16)));
    }
  }
  return picture;
}

// No size is set on the bitmap here; PixelsOf takes whatever size it has after RenderAtResolution.
TPixels RenderSymbol(TppQvCustom2DBarcode& aSymbol, Integer aResolution) {
  EnsureGuiSystem();
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.GetCanvas()->GetFont()->SetPixelsPerInch(aResolution);
  aSymbol.RenderAtResolution(&bitmap, aResolution, aResolution);
  return PixelsOf(bitmap);
}

TPixels Render2DBarCode(TppDraw2DBarCode& aCommand, Integer aResolution, Integer aMargin) {
  EnsureGuiSystem();
  // Rounds to the nearest pixel by adding half of the 25400 microns in an inch. At 300 dpi, 300
  // microns give (90000 + 12700) / 25400 = 4, where plain division would give 3. The product is
  // formed in Int64 to leave room for large sizes.
  const auto pixels = [aResolution](Integer aMicrons) {
    return static_cast<Integer>((static_cast<Int64>(aMicrons) * aResolution + 12700) / 25400);
  };
  const Integer width = pixels(aCommand.GetWidth());
  const Integer height = pixels(aCommand.GetHeight());
  if (width <= 0 || height <= 0) return {};
  TMetafile metafile;
  metafile.SetFrame(width, height, aResolution);
  {
    // The recording canvas lives in a block of its own because, as in the VCL, a metafile is
    // complete only once its canvas is destroyed. StretchDraw below must come after that.
    TMetafileCanvas canvas(&metafile, aResolution, aResolution);
    aCommand.PaintSymbol(&canvas, 0, 0);
  }
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width + 2 * aMargin, height + 2 * aMargin);
  TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
  // The target has the size of the metafile's frame, so the symbol is moved by the margin but not
  // scaled.
  canvas->StretchDraw(Rect(aMargin, aMargin, aMargin + width, aMargin + height), &metafile);
  return PixelsOf(bitmap);
}

bool WritePng(const TPixels& aPixels, const std::string& aFileName) {
  if (aPixels.width <= 0 || aPixels.height <= 0) return false;
  return testkit::WritePng(aFileName, aPixels.width, aPixels.height, aPixels.pixels);
}

bool ReadPng(const std::string& aFileName, TPixels& aPixels) {
  return testkit::ReadPng(aFileName, aPixels.width, aPixels.height, aPixels.pixels);
}

// The page counts from 1 and is rendered at 300 dpi, so boxes compared with it must be converted
// at 300 as well. With -singlefile pdftoppm adds no page number, which makes the file name exactly
// aPrefix plus ".png". If the command or the reading fails, the result is an empty picture.
TPixels RenderPdfPage(const std::string& aPdf, Integer aPage, const std::string& aPrefix) {
  const std::string number = std::to_string(aPage);
  std::string out;
  TPixels page;
  if (RunCommand("pdftoppm -r 300 -png -singlefile -f " + number + " -l " + number + " " + Quoted(aPdf) + " " +
                     Quoted(aPrefix),
                 out) != 0 ||
      !ReadPng(aPrefix + ".png", page))
    return {};
  return page;
}

// Installs handlers that run later, while the report generates, so aBoxes and aCopies must outlive
// that run. Boxes are keyed by component name: a barcode drawn several times keeps only its last
// box, whereas aCopies receives a copy of every command.
void CollectBarCodeBoxes(TComponent* aOwner, std::map<std::string, TRect>& aBoxes, TppPage* aCopies) {
  for (Integer i = 0; i < aOwner->ComponentCount(); ++i) {
    auto* component = dynamic_cast<TppPrintable*>(aOwner->Components(i));
    // A component that is not printable is null after the cast above, and casting null gives null
    // again, so it is skipped here too.
    if (!dynamic_cast<TppCustomBarCode*>(component) && !dynamic_cast<Tpp2DBarCode*>(component)) continue;
    component->SetOnDrawCommandCreate([&aBoxes, aCopies, name = component->GetName()](TObject*, TObject* aCommand) {
      const auto* command = dynamic_cast<const TppDrawCommand*>(aCommand);
      if (!command) return;
      aBoxes[name] = Rect(command->GetLeft(), command->GetTop(), command->GetLeft() + command->GetWidth(),
                          command->GetTop() + command->GetHeight());
      if (!aCopies) return;
      // Creating the copy through the command's own class lets Assign work on the same derived
      // type, without this code knowing which barcode it is.
      auto* copy = dynamic_cast<TppDrawCommand*>(command->ClassType()->Create(nullptr));
      copy->Assign(command);
      aCopies->AddDrawCommand(copy);
    });
  }
}

// Rectangles and aAround are in page pixels. aAround must exceed the tolerance of 2, or ink
// outside the box could never be seen and the bounds would hold for any picture. It must also stay
// small enough not to take in neighbouring ink.
void ExpectInkInsideRects(const TPixels& aPage, const std::map<std::string, TRect>& aRects, Integer aAround) {
  for (const auto& [name, rect] : aRects) {
    SCOPED_TRACE(name);
    const TRect around = Rect(rect.Left - aAround, rect.Top - aAround, rect.Right + aAround, rect.Bottom + aAround);
    const TPixels region = aPage.Crop(around);
    // This leaves the function at the first blank box, so the names after it go unchecked.
    ASSERT_TRUE(region.HasInk()) << "no ink about the box";
    const TRect ink = region.InkBounds();
    // Crop starts at 0 when the surrounding area begins off the page, so the offset is clamped the
    // same way. For a box at 20 with 5 around, ink at 6 in the region is 6 + 15 = 21 on the page;
    // with 30 around, the region starts at 0 and 21 stays 21.
    const Integer left = std::max(0, around.Left), top = std::max(0, around.Top);
    // Two pixels either way: the boxes' rounding to the page's pixels, and
    // a renderer smoothing a picture's edge over the next pixel.
    EXPECT_GE(ink.Left + left, rect.Left - 2);
    EXPECT_GE(ink.Top + top, rect.Top - 2);
    EXPECT_LE(ink.Right + left, rect.Right + 2);
    EXPECT_LE(ink.Bottom + top, rect.Bottom + 2);
  }
}

// Here boxes and aAround are in microns, while aOrigin is already in pixels and is added after the
// conversion.
void ExpectInkInsideBoxes(const TPixels& aPage, const std::map<std::string, TRect>& aBoxes, Integer aAround,
                          Integer aResolution, const TPoint& aOrigin) {
  const auto at = [aResolution](Integer aMicrons) { return AtResolution(aMicrons, aResolution); };
  std::map<std::string, TRect> rects;
  for (const auto& [name, box] : aBoxes)
    rects[name] = Rect(aOrigin.X + at(box.Left), aOrigin.Y + at(box.Top), aOrigin.X + at(box.Right),
                       aOrigin.Y + at(box.Bottom));
  ExpectInkInsideRects(aPage, rects, at(aAround));
}

void KeepPictures(const TTempFolder& aFolder) {
  // The variable names the folder that receives the pictures; when it is unset nothing is copied.
  // The result of the copy is ignored, so a failed copy does not fail a test.
  const char* keep = std::getenv("FOLIAN_KEEP_BARCODE_PICTURES");
  if (!keep) return;
  std::string out;
  RunCommand("cp '" + aFolder.path + "'/*.png '" + keep + "'", out);
}

// ---- a page of every symbology ---------------------------------------------------------------

namespace {

// One row of the grid. The data and the expected text differ where a check digit is added:
// 400638133393 weighs 20 + 3 * 23 = 69, so the digit 1 completes it to 4006381333931.
struct TGridSymbol {
  std::string type;  // as the layout names it
  std::string data;  // as the layout holds it
  // Empty for a symbol without an add-on: the layout then gets no AddOnCode line, and the check
  // expects none to be read.
  std::string addOn;
  std::string expected;  // as zbarimg reads it
  std::string format;    // zbarimg's name
};

const std::vector<TGridSymbol> kGridSymbols = {
    {"bcUPC_A", "01234567890", "", "012345678905", "UPC-A"},
    {"bcUPC_E", "012345", "", "00123457", "UPC-E"},
    {"bcEAN_13", "400638133393", "12", "4006381333931", "EAN-13"},
    {"bcEAN_8", "2012345", "54321", "20123451", "EAN-8"},
    {"bcInt2of5", "0123456789", "", "0123456789", "I2/5"},
    {"bcCode128", "Ab 123456", "", "Ab 123456", "CODE-128"},
    {"bcCode39", "CODE-39", "", "CODE-39", "CODE-39"},
    {"bcCodabar", "A40156B", "", "A40156B", "Codabar"},
};

// Indexed by the grid column; the loops and the j / 4 and j % 4 arithmetic below count on exactly
// four entries.
const char* const kGridOrientations[] = {"orLeftToRight", "orRightToLeft", "orTopToBottom", "orBottomToTop"};

// In thousandths of a millimetre. Four columns take 256 mm of the 277 mm between the margins, and
// eight rows take 384 mm of the 395 mm band, so a ninth row would not fit. The inset keeps white
// space before each symbol, and kGridMargin must equal the layout's margins.
constexpr Integer kCellWidth = 64000, kCellHeight = 48000, kInset = 6000, kGridMargin = 10000;

}  // namespace

// aReportLines goes in as it is among the report's properties, so it must consist of whole lines,
// each with its line break.
std::string BarCodeGridLayout(const std::string& aReportLines) {
  std::string layout = "object ppReport1: TppReport\n" + aReportLines +
                       "  PrinterSetup.mmMarginBottom = 10000\n"
                       "  PrinterSetup.mmMarginLeft = 10000\n"
                       "  PrinterSetup.mmMarginRight = 10000\n"
                       "  PrinterSetup.mmMarginTop = 10000\n"
                       "  PrinterSetup.mmPaperHeight = 420000\n"
                       "  PrinterSetup.mmPaperWidth = 297000\n"
                       "  Units = utMillimeters\n"
                       "  Version = '10.09'\n"
                       "  object ppDetailBand1: TppDetailBand\n"
                       "    mmHeight = 395000\n";
  for (size_t row = 0; row < kGridSymbols.size(); ++row)
    for (size_t column = 0; column < 4; ++column) {
      // Rows are symbologies and columns are orientations. Row 2, column 3 is the EAN-13 running
      // bottom to top, named ppBarCode2x3, at left 3 * 64000 + 6000 = 198000 and top 2 * 48000 +
      // 6000 = 102000.
      const TGridSymbol& s = kGridSymbols[row];
      layout += "    object ppBarCode" + std::to_string(row) + "x" + std::to_string(column) + ": TppBarCode\n" +
                "      BarCodeType = " + s.type + "\n" + "      Data = '" + s.data + "'\n" +
                (s.addOn.empty() ? "" : "      AddOnCode = '" + s.addOn + "'\n") +
                (s.type == "bcCode128" ? "      AutoEncode = True\n" : "") + "      Orientation = " +
                kGridOrientations[column] + "\n" + "      mmLeft = " +
                std::to_string(static_cast<Integer>(column) * kCellWidth + kInset) + "\n" + "      mmTop = " +
                std::to_string(static_cast<Integer>(row) * kCellHeight + kInset) + "\n" + "    end\n";
    }
  return layout + "  end\nend\n";
}

void ExpectBarCodeGridRead(const TPixels& aPage, const TTempFolder& aFolder, Integer aResolution,
                           const TPoint& aOrigin) {
  const auto at = [aResolution](Integer aMicrons) { return AtResolution(aMicrons, aResolution); };
  std::vector<TDecodeJob> jobs;
  for (size_t row = 0; row < kGridSymbols.size(); ++row)
    for (size_t column = 0; column < 4; ++column) {
      // Positions in the layout count from the margins but the page picture starts at the paper's
      // edge, hence the added margin. The cell of row 2, column 3 starts at 202000, 106000.
      const Integer left = kGridMargin + static_cast<Integer>(column) * kCellWidth;
      const Integer top = kGridMargin + static_cast<Integer>(row) * kCellHeight;
      const TPixels cell = aPage.Crop(Rect(aOrigin.X + at(left), aOrigin.Y + at(top),
                                           aOrigin.X + at(left + kCellWidth), aOrigin.Y + at(top + kCellHeight)));
      const std::string png = aFolder.Path("cell" + std::to_string(row) + "x" + std::to_string(column) + ".png");
      EXPECT_TRUE(WritePng(cell, png)) << png;
      // zbar leaves these symbologies off by default, and without them a UPC-A would come back as
      // an EAN-13 and the add-ons would be missed.
      jobs.push_back({png, TDecoder::Zbar, {"upca.enable", "upce.enable", "ean2.enable", "ean5.enable"}});
    }
  const std::vector<std::vector<TDecoded>> read = DecodeAll(jobs);
  // Done before the checks, so the pictures are kept whatever the decoders read.
  KeepPictures(aFolder);
  for (size_t j = 0; j < jobs.size(); ++j) {
    // Jobs were added row by row, and DecodeAll keeps their order: job 11 is row 2, column 3.
    const TGridSymbol& s = kGridSymbols[j / 4];
    SCOPED_TRACE(s.type + " " + kGridOrientations[j % 4]);
    EXPECT_FALSE(read[j].empty()) << "nothing read";
    // Starts true when no add-on is expected. Otherwise one of the symbols read must carry it; an
    // add-on that was read but differs fails in the loop.
    bool addOnRead = s.addOn.empty();
    for (const TDecoded& symbol : read[j]) {
      EXPECT_EQ(symbol.format, s.format);
      EXPECT_EQ(Printable(symbol.text), s.expected);
      if (!symbol.addOn.empty()) {
        EXPECT_EQ(symbol.addOn, s.addOn);
      }
      addOnRead = addOnRead || symbol.addOn == s.addOn;
    }
    EXPECT_TRUE(addOnRead) << Describe(read[j]);
  }
}

// ---- decoders ----------------------------------------------------------------------------------

std::string Quoted(const std::string& aText) {
  // Within single quotes the shell takes everything literally except the quote itself, so each one
  // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : aText) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {

// The value of a "Name:   value" line of ZXingReader's report.
bool Field(const std::string& aLine, const std::string& aName, std::string& aValue) {
  // Matches only at the start of the line and with the colon, so a name that merely begins alike
  // is not taken. A line with nothing but blanks after the colon still counts, with an empty
  // value.
  if (aLine.rfind(aName + ":", 0) != 0) return false;
  const size_t from = aLine.find_first_not_of(' ', aName.size() + 1);
  aValue = from == std::string::npos ? std::string() : aLine.substr(from);
  return true;
}

// "41 62 0D" as its bytes.
std::string FromHex(const std::string& aHex) {
  std::string bytes;
  std::istringstream in(aHex);
  for (std::string pair; in >> pair;) bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  return bytes;
}

// A decoder that did not run to its end, as a symbol no test expects.
TDecoded Failure(const std::string& aDecoder, int aStatus) {
  // The text in parentheses makes a comparison with the expected data fail, and the message then
  // tells which decoder stopped and with what status.
  return {"(" + aDecoder + " failed, status " + std::to_string(aStatus) + ")", "", ""};
}

}  // namespace

std::vector<TDecoded> ReadZXing(const std::string& aFileName, const std::string& aFormat) {
  // Without its pass over downscaled copies of the picture, which only
  // helps with blurred photographs: in it, version 1.4 aborts on some EAN-13
  // pictures (a failed assertion when it merges what it read).
  std::string out;
  const int status = RunCommand(
      "ZXingReader -noscale" + (aFormat.empty() ? std::string() : " -format " + Quoted(aFormat)) + " " +
          Quoted(aFileName),
      out);
  // A block of "Name: value" lines per symbol, blocks apart by empty lines.
  std::vector<TDecoded> symbols;
  std::istringstream lines(out);
  TDecoded symbol;
  bool any = false;
  // Ends a block. Only a Bytes line marks a block as a symbol; others are dropped. For the text
  // "4006381333931 12" with add-on "12", the tail from position 13 is " 12", so the text is cut to
  // its 13 digits.
  const auto flush = [&] {
    if (any) {
      // The text ends in a blank and the add-on when one was read.
      if (!symbol.addOn.empty() && symbol.text.size() > symbol.addOn.size() &&
          symbol.text.compare(symbol.text.size() - symbol.addOn.size() - 1, std::string::npos, " " + symbol.addOn) == 0)
        symbol.text.resize(symbol.text.size() - symbol.addOn.size() - 1);
      symbols.push_back(symbol);
    }
    symbol = TDecoded();
    any = false;
  };
  for (std::string line; std::getline(lines, line);) {
    std::string value;
    if (line.empty()) {
      flush();
    } else if (Field(line, "Bytes", value)) {
      // The hex bytes are used because they give the content exactly, control characters included.
      symbol.text = FromHex(value);
      any = true;
    } else if (Field(line, "Format", value)) {
      symbol.format = value;
    } else if (Field(line, "Add-On", value)) {
      symbol.addOn = value;
    }
  }
  // The last block need not be followed by an empty line; if it was, this call finds nothing
  // pending.
  flush();
  // Added after whatever was read, so a decoder that stops midway cannot pass on the strength of
  // its first symbols.
  if (status != 0) symbols.push_back(Failure("ZXingReader", status));
  return symbols;
}

std::vector<TDecoded> ReadZbar(const std::string& aFileName, const std::vector<std::string>& aSettings) {
  std::string command = "zbarimg --nodbus -q";
  for (const std::string& s : aSettings) command += " -S" + Quoted(s);
  std::string out;
  // 4: nothing found.
  const int status = RunCommand(command + " " + Quoted(aFileName), out);
  std::vector<TDecoded> symbols;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Only the first colon separates the format from the text, so colons within the data survive.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    symbols.push_back({line.substr(0, colon), line.substr(colon + 1), ""});
  }
  // An add-on joins the UPC/EAN symbol read with it.
  const auto addOn = std::find_if(symbols.begin(), symbols.end(),
                                  [](const TDecoded& s) { return s.format == "EAN-2" || s.format == "EAN-5"; });
  if (addOn != symbols.end()) {
    // Copied out because the add-on's entry is erased once its code is attached. Without a main
    // symbol to join, the add-on stays in the list as a symbol of its own.
    const std::string code = addOn->text;
    const auto main = std::find_if(symbols.begin(), symbols.end(), [](const TDecoded& s) {
      return s.format == "EAN-13" || s.format == "EAN-8" || s.format == "UPC-A" || s.format == "UPC-E";
    });
    if (main != symbols.end()) {
      main->addOn = code;
      symbols.erase(addOn);
    }
  }
  if (status != 0 && status != 4) symbols.push_back(Failure("zbarimg", status));
  return symbols;
}

// The options mean different things to the two decoders: zbar takes them all as settings, ZXing
// takes the first as the format to look for. A job without a file yields no symbols but still
// keeps its place in DecodeAll's results.
std::vector<TDecoded> Decode(const TDecodeJob& aJob) {
  if (aJob.fileName.empty()) return {};
  if (aJob.decoder == TDecoder::Zbar) return ReadZbar(aJob.fileName, aJob.options);
  return ReadZXing(aJob.fileName, aJob.options.empty() ? std::string() : aJob.options.front());
}

// Results come in the order of the jobs, whichever worker finishes first. At least one worker
// runs, even for aThreads 0.
std::vector<std::vector<TDecoded>> DecodeAll(const std::vector<TDecodeJob>& aJobs, unsigned aThreads) {
  std::vector<std::vector<TDecoded>> results(aJobs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::max(1u, aThreads); ++i)
    workers.emplace_back([&] {
      // The atomic counter hands each index to a single worker, and the results already have their
      // full size, so the workers write to separate elements without a lock.
      for (size_t job = next++; job < aJobs.size(); job = next++) results[job] = Decode(aJobs[job]);
    });
  // The workers use the locals of this function by reference, so they must all end before it
  // returns.
  for (std::thread& w : workers) w.join();
  return results;
}

std::string Printable(const std::string& aText) {
  std::string shown;
  // The unsigned type matters: a negative char would be widened to an int and print as more than
  // two hex digits. A carriage return shows as <0D>.
  for (unsigned char c : aText) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      shown += hex;
    }
  }
  return shown;
}

std::string Describe(const std::vector<TDecoded>& aSymbols) {
  if (aSymbols.empty()) return "(nothing read)";
  std::string text;
  for (const TDecoded& s : aSymbols)
    text += s.format + " \"" + Printable(s.text) + "\"" + (s.addOn.empty() ? "" : " + " + s.addOn) + "\n";
  return text;
}
