#pragma once
// Helpers the barcode tests share: reading symbols back with decoders we did
// not write (ZXingReader and zbarimg, test-only tools). A draw command is
// rendered onto a white bitmap at a resolution with a quiet margin around
// it, or a module string drawn as a picture, written as a PNG file, and read
// by a decoder.
//
//   TTempFolder temp;
//   auto command = NewBarCodeCommand(bcEAN_13, "001234567890");
//   const std::string png = temp.Path("ean.png");
//   ASSERT_TRUE(WritePng(RenderBarCode(*command), png));
//   std::vector<TDecoded> read = ReadZXing(png, "EAN-13");
//
// The decoders' habits, which the expectations have to allow for:
// - ZXingReader reports an EAN-13 symbol with a leading 0 as UPC-A unless
//   told the format; it reads UPC-E as eight digits (number system 0, the
//   six digits, the check digit); it drops Codabar's start and stop
//   characters and Code 39's asterisks; it reads a 2- or 5-digit add-on by
//   itself, as the main text, a blank and the add-on, and may report the
//   same symbol without it from rows the add-on does not reach. It runs
//   without its pass over downscaled copies, in which version 1.4 aborts
//   on some EAN-13 pictures.
// - zbarimg keeps Codabar's start and stop characters; it reports UPC-A and
//   UPC-E as EAN-13 unless enabled ("upca.enable", "upce.enable"), and an
//   add-on as a symbol of its own ("EAN-2", "EAN-5") only when enabled
//   ("ean2.enable", "ean5.enable").
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/testkit/PngFiles.h"
#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/barcode/ppBarCode2DDrawCmd.h"
#include "report/barcode/ppQv2DBarC.h"
#include "report/model/types/ppTypes.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/barcode/BarCodeLayouts.h"
#include "tests/Oracles.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/FileDeviceTesting.h"

// ---- symbols -----------------------------------------------------------------------------------

// The narrow width a barcode component gives a symbology, in thousandths of
// a millimetre (0.013 inch for the UPC/EAN family, 0.015 for Interleaved 2
// of 5, 0.02 for Postnet, 0.031 for FIM, 0.01 for the others).
Integer DefaultBarWidth(TppBarCodeType aType);

// A draw command set up as a barcode component of aType with its defaults
// would set it: the type's narrow width, a wide-bar ratio of 3, black bars
// on white, automatic size and font, the human-readable line, the check
// digit computed, automatic encoding for Code 128; aData as given.
std::unique_ptr<TppDrawBarCode> NewBarCodeCommand(TppBarCodeType aType, const std::string& aData,
                                                  TppBarCodeOrientation aOrientation = orLeftToRight);

// ---- pictures ----------------------------------------------------------------------------------

// Pixels row by row, each a colour value (0x00BBGGRR).
struct TPixels {
  Integer width = 0;
  Integer height = 0;
  std::vector<TColor> pixels;

  TColor At(Integer aX, Integer aY) const { return pixels[static_cast<size_t>(aY * width + aX)]; }
  // The part aRect (clipped to the picture).
  TPixels Crop(const TRect& aRect) const;
  // Whether any pixel is darker than mid grey.
  bool HasInk() const;
  // The smallest rectangle holding every pixel darker than mid grey (empty,
  // all zero, when there is none).
  TRect InkBounds() const;
};

// The command measured and drawn at aResolution pixels per inch on a white
// bitmap that leaves aMargin pixels around the symbol (the quiet zone the
// symbologies without one of their own need). The command's module strings
// and measurement are those of that resolution afterwards. An empty picture
// when the symbol measures nothing.
TPixels RenderBarCode(TppDrawBarCode& aCommand, Integer aResolution = 300, Integer aMargin = 60);

// A 2D symbol rendered at aResolution pixels per inch the way it is printed
// (RenderAtResolution into a 24-bit bitmap whose font has that resolution).
TPixels RenderSymbol(TppQvCustom2DBarcode& aSymbol, Integer aResolution = 300);

// The pixels of a bitmap (24 or 32 bits a pixel; any other format is
// turned into 24 bits first).
TPixels PixelsOf(TBitmap& aBitmap);

// A 2D barcode command painted as a device at aResolution pixels per inch
// paints it (PaintSymbol on a picture recorded at that resolution, played
// back one to one), on a white picture that leaves aMargin pixels around
// the command's rectangle. Raises what PaintSymbol raises.
TPixels Render2DBarCode(TppDraw2DBarCode& aCommand, Integer aResolution = 300, Integer aMargin = 40);

// PNG files (8-bit RGB); false when the file cannot be written or read.
bool WritePng(const TPixels& aPixels, const std::string& aFileName);
bool ReadPng(const std::string& aFileName, TPixels& aPixels);

// Page aPage (from 1) of the PDF file aPdf rendered at 300 dpi by poppler's
// pdftoppm, its PNG file written as aPrefix.png; an empty picture when it
// cannot be rendered.
TPixels RenderPdfPage(const std::string& aPdf, Integer aPage, const std::string& aPrefix);

// Thousandths of a millimetre as pixels at 300 dpi, or at aResolution.
inline Integer At300(Integer aMicrons) { return static_cast<Integer>(aMicrons * 300LL / 25400); }
inline Integer AtResolution(Integer aMicrons, Integer aResolution) {
  return static_cast<Integer>(aMicrons * static_cast<Int64>(aResolution) / 25400);
}

// ---- boxes -------------------------------------------------------------------------------------

// The box (Left, Top, Right, Bottom; page microns) of every draw command the
// barcode components (1D and 2D) owned by aOwner create while its report
// prints, by component name: collected through each component's
// OnDrawCommandCreate, which this sets (the last command's box when a
// component prints more than once). With aCopies, a copy of each command
// goes onto that page too. aBoxes and aCopies have to outlive the print.
void CollectBarCodeBoxes(TComponent* aOwner, std::map<std::string, TRect>& aBoxes, TppPage* aCopies = nullptr);
// Each rectangle's symbol on aPage (pixels of aPage): the ink within
// aAround pixels of the rectangle lies inside it (to two pixels), and there
// is ink.
void ExpectInkInsideRects(const TPixels& aPage, const std::map<std::string, TRect>& aRects, Integer aAround);
// The same for boxes in page microns on a page at aResolution dpi whose
// top-left corner lies at aOrigin, aAround in microns.
void ExpectInkInsideBoxes(const TPixels& aPage, const std::map<std::string, TRect>& aBoxes, Integer aAround,
                          Integer aResolution = 300, const TPoint& aOrigin = TPoint{0, 0});

// For a look at the pictures a test read: with FOLIAN_KEEP_BARCODE_PICTURES
// set to a folder, the PNG files of aFolder are copied there.
void KeepPictures(const TTempFolder& aFolder);

// ---- a page of every symbology ---------------------------------------------------------------

// The layout of a report on an A3 page with 10 mm margins whose detail band
// prints once: a grid of fixed barcodes, a row per symbology the decoders
// read (add-ons on EAN-13 and EAN-8 among them) and a column per
// orientation, each symbol 6 mm in from the corner of its cell of 64 x 48 mm
// so that it keeps a quiet zone within its cell. aReportLines: more lines
// of the report's own properties ("  DeviceType = 'Printer'\n" ...).
std::string BarCodeGridLayout(const std::string& aReportLines);
// Reads every cell of the grid, cut out of aPage (the page at aResolution
// dpi, its top-left corner at aOrigin), with zbarimg: each reads as the data
// it was printed from, with its add-on. The cells' pictures are written to
// aFolder. (In a PDF a symbol measured at the screen's resolution is a
// picture at that resolution, a module of 0.01 inch one pixel at 96 dpi and
// 3.125 pixels at 300: ZXingReader 1.4 misses a Code 128 symbol at one phase
// of that grid, which zbarimg reads at every resolution.)
void ExpectBarCodeGridRead(const TPixels& aPage, const TTempFolder& aFolder, Integer aResolution = 300,
                           const TPoint& aOrigin = TPoint{0, 0});

// ---- decoders ----------------------------------------------------------------------------------

// One symbol a decoder read: its format as the decoder names it, the data
// it carries (bytes as read, control characters included) and, for the
// UPC/EAN family, the add-on read with it (empty when none).
struct TDecoded {
  std::string format;
  std::string text;
  std::string addOn;
  bool operator==(const TDecoded&) const = default;
};

// A decoder that fails (it cannot read the file, or aborts) gives a symbol
// of its own, whose format names the decoder and its exit status, so that a
// failure is never taken for a picture in which nothing can be read.

// ZXingReader on aFileName, told the format when aFormat is not empty
// ("EAN-13", "UPC-E" ...). Every symbol it reports.
std::vector<TDecoded> ReadZXing(const std::string& aFileName, const std::string& aFormat = "");

// zbarimg on aFileName with the decoder settings aSettings ("upca.enable",
// "ean5.enable" ...). Every symbol it reports; an add-on comes as a symbol of
// its own ("EAN-2", "EAN-5"). zbarimg's text form is a line per symbol, so
// data with line breaks cannot be told apart.
std::vector<TDecoded> ReadZbar(const std::string& aFileName, const std::vector<std::string>& aSettings = {});

// A picture to read and the decoder to read it with: for ZXingReader the
// format it is told (or none), for zbarimg its settings. A job without a
// file reads as nothing.
enum class TDecoder { ZXing, Zbar };
struct TDecodeJob {
  std::string fileName;
  TDecoder decoder = TDecoder::ZXing;
  std::vector<std::string> options;
};
std::vector<TDecoded> Decode(const TDecodeJob& aJob);
// Every job's symbols, in the jobs' order; the decoders run aThreads at a
// time.
std::vector<std::vector<TDecoded>> DecodeAll(const std::vector<TDecodeJob>& aJobs, unsigned aThreads = 4);

// aText in single quotes for the shell, its own quotes escaped.
std::string Quoted(const std::string& aText);
// aText with bytes outside 20h-7Eh written as <hh>, for messages.
std::string Printable(const std::string& aText);
// The symbols, one a line, for messages.
std::string Describe(const std::vector<TDecoded>& aSymbols);

// ---- module strings ----------------------------------------------------------------------------

// A picture of a module string: every module character aScale pixels wide
// and aHeight rows high ('0' white, any other black), with aQuiet white
// pixels on either side.
inline bool WriteModulePng(const std::string& aPath, const std::string& aModules, Integer aScale, Integer aHeight,
                           Integer aQuiet) {
  const Integer width = static_cast<Integer>(aModules.size()) * aScale + 2 * aQuiet;
  std::vector<TColor> row(static_cast<size_t>(width), 0xFFFFFF);
  for (size_t i = 0; i < aModules.size(); ++i)
    if (aModules[i] != '0')
      for (Integer k = 0; k < aScale; ++k) row[static_cast<size_t>(aQuiet + static_cast<Integer>(i) * aScale + k)] = 0;
  std::vector<TColor> pixels;
  for (Integer y = 0; y < aHeight; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
  return testkit::WritePng(aPath, width, aHeight, pixels);
}

