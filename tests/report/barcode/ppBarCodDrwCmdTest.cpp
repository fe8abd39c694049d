// The 1D barcode draw command: the symbol's geometry in device pixels (quiet
// zones, lengths, automatic heights, the text band), bearer bars, the
// automatic font, the human-readable text and the add-on's digits, the four
// orientations, the background-only drawing of an invalid symbol, the
// printer and screen paths (the process-wide printer left alone), symbols
// longer than any fixed buffer, encoding messages, and the command as
// archived pages keep it.
#include "report/barcode/ppBarCodDrwCmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/printing/PrinterDC.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "tests/TestSupport.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/printers/OfficeSpooler.h"

namespace {

const std::string kStartB = "\xD1";

bool Dark(TColor aColor) {
  return (aColor & 0xFF) < 100 && ((aColor >> 8) & 0xFF) < 100 && ((aColor >> 16) & 0xFF) < 100;
}

void Fill(TBitmap& aBitmap, Integer aWidth, Integer aHeight, TColor aColor) {
  aBitmap.SetPixelFormat(pf24bit);
  aBitmap.SetSize(aWidth, aHeight);
  TCanvas* canvas = aBitmap.GetCanvas();
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->GetBrush()->SetColor(aColor);
  canvas->FillRect(Rect(0, 0, aWidth, aHeight));
}

// A command for aData of aType: narrow module aBarWidth microns, black bars
// on white, Courier New 10 points.
TComponentPtr<TppDrawBarCode> Command(TppBarCodeType aType, const std::string& aData, Integer aBarWidth,
                                      Single aRatio = 3) {
  TComponentPtr<TppDrawBarCode> command(new TppDrawBarCode(nullptr));
  command->SetBarCodeType(aType);
  command->SetData(aData);
  command->SetBarWidth(aBarWidth);
  command->SetWideBarRatio(aRatio);
  command->SetColor(clWhite);
  command->SetBarColor(clBlack);
  command->GetFont()->SetName("Courier New");
  command->GetFont()->SetSize(10);
  return command;
}

// Measures as a device at aResolution pixels per inch (both ways) does.
void MeasureAt(TppDrawBarCode* aCommand, Integer aResolution) {
  aCommand->BuildModuleString(aResolution);
  aCommand->BuildAddOnModuleString(aResolution);
  TBitmap scratch;
  Fill(scratch, 1, 1, clWhite);
  aCommand->Measure(scratch.GetCanvas(), TPoint{aResolution, aResolution});
}

// The symbol drawn at aResolution into a bitmap of exactly its extent
// (L x H, or H x L for the vertical orientations) on aBackground.
void RenderAt(TppDrawBarCode* aCommand, Integer aResolution, TBitmap& aBitmap, TColor aBackground = clYellow) {
  MeasureAt(aCommand, aResolution);
  const bool horizontal =
      aCommand->GetOrientation() == orLeftToRight || aCommand->GetOrientation() == orRightToLeft;
  const Integer L = aCommand->GetSymbolLength();
  const Integer H = aCommand->GetSymbolHeight();
  Fill(aBitmap, horizontal ? L : H, horizontal ? H : L, aBackground);
  aCommand->Render(aBitmap.GetCanvas(), 0, 0, TPoint{aResolution, aResolution});
}

// The text height of "0" in aCommand's font at aResolution.
Integer TextHeightAt(TppDrawBarCode* aCommand, Integer aResolution) {
  TBitmap bitmap;
  Fill(bitmap, 1, 1, clWhite);
  TFont* font = bitmap.GetCanvas()->GetFont();
  font->SetPixelsPerInch(aResolution);
  font->Assign(aCommand->GetFont());
  return bitmap.GetCanvas()->TextHeight("0");
}

// Which pixels of a bitmap are dark, row by row.
using TInk = std::vector<std::vector<bool>>;

TInk InkOf(TBitmap& aBitmap) {
  TCanvas* canvas = aBitmap.GetCanvas();
  TInk ink(static_cast<size_t>(aBitmap.GetHeight()), std::vector<bool>(static_cast<size_t>(aBitmap.GetWidth())));
  for (Integer y = 0; y < aBitmap.GetHeight(); ++y)
    for (Integer x = 0; x < aBitmap.GetWidth(); ++x) ink[y][x] = Dark(canvas->GetPixels(x, y));
  return ink;
}

Integer CountInk(const TInk& aInk) {
  Integer count = 0;
  for (const auto& row : aInk)
    for (const bool dark : row) count += dark ? 1 : 0;
  return count;
}

// The dark pixels of aInk within x1..x2-1, y1..y2-1.
Integer InkIn(const TInk& aInk, Integer x1, Integer y1, Integer x2, Integer y2) {
  Integer count = 0;
  for (Integer y = y1; y < y2; ++y)
    for (Integer x = x1; x < x2; ++x) count += aInk[y][x] ? 1 : 0;
  return count;
}

// The smallest box holding the dark pixels of aInk within x1..x2-1,
// y1..y2-1 (last column and row included); empty when there are none.
struct TInkBox {
  Integer left = -1, top = -1, right = -1, bottom = -1;
  bool Empty() const { return left < 0; }
};

TInkBox InkBoxIn(const TInk& aInk, Integer x1, Integer y1, Integer x2, Integer y2) {
  TInkBox box;
  for (Integer y = y1; y < y2; ++y)
    for (Integer x = x1; x < x2; ++x)
      if (aInk[y][x]) {
        if (box.Empty()) box = {x, y, x, y};
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The width of aText in aCommand's font at aSize points and aResolution.
Integer TextWidthAt(TppDrawBarCode* aCommand, Integer aSize, Integer aResolution, const std::string& aText) {
  TBitmap bitmap;
  Fill(bitmap, 1, 1, clWhite);
  TFont* font = bitmap.GetCanvas()->GetFont();
  font->SetPixelsPerInch(aResolution);
  font->Assign(aCommand->GetFont());
  font->SetSize(aSize);
  return bitmap.GetCanvas()->TextWidth(aText);
}

// Where row y of a drawing differs from the module string laid from x0:
// the first column whose ink disagrees with its module, or -1.
Integer FirstRowMismatch(TCanvas* aCanvas, Integer aX0, Integer aY, const std::string& aModules) {
  for (size_t i = 0; i < aModules.size(); ++i)
    if (Dark(aCanvas->GetPixels(aX0 + static_cast<Integer>(i), aY)) != (aModules[i] == '1'))
      return static_cast<Integer>(i);
  return -1;
}

class BarCodeDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
  }
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }
};

}  // namespace

// ---- geometry ---------------------------------------------------------------------------------

TEST_F(BarCodeDrawing, LengthQuietZoneAndAutomaticHeightAreWhatTheRulesGiveByHand) {
  struct Case {
    const char* name;
    TppBarCodeType type;
    std::string data;
    Integer barWidth;
    Integer resolution;
    Integer n, q, L, H;
  };
  // m = Round(w x r); UPC/EAN quiet zones nine narrow widths, Interleaved 2
  // of 5 Round(0.03 n), none for the others.
  const std::vector<Case> cases = {
      // 0.013 in: m 4 (3.9), q Round(35.1), H inches(Round(330 x 73.85) = 24370) = 0.9594 in.
      {"UPC-A 300", bcUPC_A, "01234567890", 330, 300, 380, 35, 450, 288},
      {"UPC-A 600", bcUPC_A, "01234567890", 330, 600, 760, 70, 900, 576},
      // 67 modules; H Round(0.85 n).
      {"EAN-8 300", bcEAN_8, "2012345", 330, 300, 268, 35, 338, 228},
      {"EAN-8 600", bcEAN_8, "2012345", 330, 600, 536, 70, 676, 456},
      // "*ABC*": 3 wide and 6 narrow elements and a two-module gap a character;
      // H Round(0.25 L), 127.5 to the even 128.
      {"Code 39 300", bcCode39, "ABC", 254, 300, 255, 0, 255, 64},
      {"Code 39 600", bcCode39, "ABC", 254, 600, 510, 0, 510, 128},
      // Start B, A, B, check, stop: 57 modules; H at least a quarter inch.
      {"Code 128 300", bcCode128, kStartB + "AB", 254, 300, 171, 0, 171, 75},
      {"Code 128 600", bcCode128, kStartB + "AB", 254, 600, 342, 0, 342, 150},
      // Start, two digit pairs, stop; H Round(0.6 L).
      {"Interleaved 2 of 5 300", bcInt2of5, "1234", 254, 300, 135, 4, 143, 86},
      {"Interleaved 2 of 5 600", bcInt2of5, "1234", 254, 600, 270, 8, 286, 172},
      // 32 bars of b = Round(w x r) and 31 spaces of Round(1.375 b); H an
      // eighth of an inch (37.5 to the even 38).
      {"Postnet 300", bcPostnet, "12345", 508, 300, 440, 0, 440, 38},
      {"Postnet 600", bcPostnet, "12345", 508, 600, 880, 0, 880, 75},
      // Nine bars on a pitch of two modules; H 20 modules.
      {"FIM 300", bcFIM, "A", 787, 300, 162, 0, 162, 180},
      {"FIM 600", bcFIM, "A", 787, 600, 342, 0, 342, 380},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawBarCode> command = Command(c.type, c.data, c.barWidth);
    command->SetPrintHumanReadable(false);
    MeasureAt(command.get(), c.resolution);
    EXPECT_EQ(static_cast<Integer>(command->GetModuleString().size()), c.n);
    EXPECT_EQ(command->GetQuietZone(), c.q);
    EXPECT_EQ(command->GetSymbolLength(), c.L);
    EXPECT_EQ(command->GetSymbolHeight(), c.H);
  }
}

TEST_F(BarCodeDrawing, TheTextBandLiesWithinAGivenHeightAndIsAddedBelowAnAutomaticOne) {
  for (const bool autoSize : {false, true}) {
    SCOPED_TRACE(autoSize ? "AutoSize" : "given height");
    TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
    command->SetAutoSize(autoSize);
    command->SetAutoSizeFont(false);
    command->SetHeight(25400);  // one inch: 300 pixels
    TBitmap bitmap;
    RenderAt(command.get(), 300, bitmap);
    const Integer t = TextHeightAt(command.get(), 300);
    ASSERT_GT(t, 10);
    // Bars end at b: one text height above the bottom of the given height,
    // or at the automatic height (64) with the text band (and a quarter of
    // it) below.
    const Integer b = autoSize ? 64 : 300 - t;
    EXPECT_EQ(command->GetSymbolHeight(), autoSize ? 64 + t + t / 4 : 300);
    // A bar well to the right of the text "ABC".
    const std::string& modules = command->GetModuleString();
    Integer column = 150;
    while (column < static_cast<Integer>(modules.size()) && modules[column] != '1') ++column;
    ASSERT_LT(column, static_cast<Integer>(modules.size()));
    TCanvas* canvas = bitmap.GetCanvas();
    EXPECT_TRUE(Dark(canvas->GetPixels(column, 0)));
    EXPECT_TRUE(Dark(canvas->GetPixels(column, b - 1)));
    for (Integer y = b; y < command->GetSymbolHeight(); ++y)
      EXPECT_EQ(canvas->GetPixels(column, y) & 0xFFFFFF, clWhite) << y;
    // The text stands in the band.
    bool text = false;
    for (Integer y = b; y < command->GetSymbolHeight(); ++y)
      for (Integer x = 0; x < 60; ++x) text = text || Dark(canvas->GetPixels(x, y));
    EXPECT_TRUE(text);
  }
}

// A negative height read from a damaged archive gives an empty symbol, not
// one drawn upwards from its origin over whatever lies there.
TEST_F(BarCodeDrawing, ANegativeGivenHeightDrawsNothing) {
  TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
  command->SetAutoSize(false);
  command->SetPrintHumanReadable(false);
  command->SetHeight(-12700);
  TBitmap bitmap;
  Fill(bitmap, 120, 100, clYellow);
  command->BuildModuleString(96);
  command->Render(bitmap.GetCanvas(), 10, 80, TPoint{96, 96});
  EXPECT_EQ(command->GetSymbolHeight(), 0);
  Integer changed = 0;
  for (Integer y = 0; y < 100; ++y)
    for (Integer x = 0; x < 120; ++x) changed += (bitmap.GetCanvas()->GetPixels(x, y) & 0xFFFFFF) != clYellow;
  EXPECT_EQ(changed, 0);
}

// A bar width or height no symbol can have (a damaged layout or archive)
// makes the symbol invalid and empty, at any resolution: nothing overflows,
// nothing raises, and nothing is drawn but the page.
TEST_F(BarCodeDrawing, SizesNoSymbolCanHaveGiveAnInvalidEmptySymbol) {
  struct TCase {
    TppBarCodeType type;
    const char* data;
    Integer barWidth;
    bool autoSize;
    Integer height;
  };
  const TCase cases[] = {
      {bcUPC_A, "01234567890", 200000000, true, 0},       // the quiet zone alone past any length
      {bcUPC_A, "01234567890", 2000000000, true, 0},      // the automatic height's width past Integer
      {bcCode39, "ABC", -254, true, 0},                   // a negative bar width
      {bcCode39, "ABC", 254, false, 2000000000},          // a given height past any length at 2400 dpi
  };
  for (const TCase& c : cases) {
    for (const Integer dpi : {96, 2400}) {
      // At the screen's resolution no height an archive can hold is too long.
      if (!c.autoSize && dpi == 96) continue;
      SCOPED_TRACE(std::to_string(c.barWidth) + " at " + std::to_string(dpi));
      TComponentPtr<TppDrawBarCode> command = Command(c.type, c.data, c.barWidth);
      command->SetAutoSize(c.autoSize);
      if (!c.autoSize) command->SetHeight(c.height);
      TBitmap bitmap;
      Fill(bitmap, 60, 40, clYellow);
      command->BuildModuleString(dpi);
      command->BuildAddOnModuleString(dpi);
      EXPECT_NO_THROW(command->Render(bitmap.GetCanvas(), 0, 0, TPoint{dpi, dpi}));
      EXPECT_FALSE(command->GetCodeOK());
      EXPECT_EQ(command->GetSymbolLength(), 0);
      EXPECT_EQ(command->GetSymbolHeight(), 0);
      Integer changed = 0;
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 60; ++x) changed += (bitmap.GetCanvas()->GetPixels(x, y) & 0xFFFFFF) != clYellow;
      EXPECT_EQ(changed, 0);
    }
  }
}

// Postnet's short bars are 0.4 of the bar height, also when the height is
// given; full bars run from the top.
TEST_F(BarCodeDrawing, PostnetShortBarsAreTwoFifthsOfTheBarHeight) {
  TComponentPtr<TppDrawBarCode> command = Command(bcPostnet, "12345", 508);
  command->SetAutoSize(false);
  command->SetPrintHumanReadable(false);
  command->SetHeight(25400);
  TBitmap bitmap;
  RenderAt(command.get(), 300, bitmap);
  ASSERT_EQ(command->GetSymbolHeight(), 300);
  const std::string& modules = command->GetModuleString();
  TCanvas* canvas = bitmap.GetCanvas();
  const Integer full = static_cast<Integer>(modules.find('2'));
  const Integer half = static_cast<Integer>(modules.find('1'));
  ASSERT_GE(full, 0);
  ASSERT_GE(half, 0);
  EXPECT_TRUE(Dark(canvas->GetPixels(full, 0)));
  EXPECT_TRUE(Dark(canvas->GetPixels(full, 299)));
  EXPECT_FALSE(Dark(canvas->GetPixels(half, 179)));
  EXPECT_TRUE(Dark(canvas->GetPixels(half, 180)));
  EXPECT_TRUE(Dark(canvas->GetPixels(half, 299)));
}

// ---- bearer bars, font and human-readable text ---------------------------------------------------

// Two bars 3m thick over the whole length 0..L: one along the top, one ending
// at the bar bottom b, the text band below them left as it is.
TEST_F(BarCodeDrawing, BearerBarsRunOverTheWholeLengthAtTheTopAndAtTheBarBottom) {
  for (const bool bearerBars : {false, true}) {
    SCOPED_TRACE(bearerBars ? "bearer bars" : "none");
    TComponentPtr<TppDrawBarCode> command = Command(bcInt2of5, "1234", 254);
    command->SetAutoSizeFont(false);
    command->SetBearerBars(bearerBars);
    TBitmap bitmap;
    RenderAt(command.get(), 300, bitmap, clWhite);
    // m 3, q 4, L 143; the automatic height 86 is the bar bottom.
    const Integer L = command->GetSymbolLength(), H = command->GetSymbolHeight(), m = 3, b = 86;
    ASSERT_EQ(L, 143);
    ASSERT_GT(H, b);
    const TInk ink = InkOf(bitmap);
    if (bearerBars) {
      // Across the whole length, quiet zones included.
      EXPECT_EQ(InkIn(ink, 0, 0, L, 3 * m), L * 3 * m);
      EXPECT_EQ(InkIn(ink, 0, b - 3 * m, L, b), L * 3 * m);
    }
    // The columns of the quiet zones, above the text band (and at the right
    // end, which the text "1234" does not reach, in it too): dark only where
    // bearer bars cross them.
    for (Integer y = 0; y < H; ++y) {
      const bool crossed = bearerBars && (y < 3 * m || (y >= b - 3 * m && y < b));
      EXPECT_EQ(ink[y][L - 1], crossed) << "row " << y;
      if (y < b) {
        EXPECT_EQ(ink[y][0], crossed) << "row " << y;
      }
    }
  }
}

// The automatic font starts at a share of the symbol's height in screen
// pixels (96 dpi here) and shrinks a point at a time until the text fits;
// the canvas font that results is stored back into the command's Font.
TEST_F(BarCodeDrawing, TheAutomaticFontStartsFromTheHeightAndShrinksUntilTheTextFits) {
  struct Case {
    const char* name;
    TppBarCodeType type;
    std::string data;
    Integer barWidth;
    double share;                                             // of the height in screen pixels
    std::function<bool(TppDrawBarCode*, Integer, Integer)> fits;  // command, size, m
    bool shrinks;                                             // the start size does not fit
    Integer height = 0;  // given, in thousandths of a millimetre; 0: automatic
  };
  const auto digitWidth = [](TppDrawBarCode* c, Integer aSize) { return TextWidthAt(c, aSize, 300, "0"); };
  // UPC-A: five digits in 36 modules; a line of text: a digit's width for
  // every character within L.
  const auto upcFits = [&](TppDrawBarCode* c, Integer aSize, Integer m) { return 5 * digitWidth(c, aSize) <= 36 * m; };
  const auto lineFits = [&](TppDrawBarCode* c, Integer aSize, Integer) {
    return digitWidth(c, aSize) * static_cast<Integer>(c->GetData().size()) <= c->GetSymbolLength();
  };
  const std::vector<Case> cases = {
      // H 288: 92 screen pixels, a start of 18 points.
      {"UPC-A", bcUPC_A, "01234567890", 330, 0.2, upcFits, true},
      // Half an inch given: 150 pixels, 48 screen pixels, a start of 10 points
      // that fits.
      {"UPC-A half an inch high", bcUPC_A, "01234567890", 330, 0.2, upcFits, false, 12700},
      // H 64: 20 screen pixels, a start of 5 points that fits.
      {"Code 39 short", bcCode39, "ABC", 254, 0.25, lineFits, false},
      // 32 characters: a start too large for the length.
      {"Code 39 long", bcCode39, "0123456789ABCDEFGHIJKLMNOPQRSTUV", 254, 0.25, lineFits, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawBarCode> command = Command(c.type, c.data, c.barWidth);
    command->SetPrintHumanReadable(false);  // H is the automatic height alone
    command->GetFont()->SetSize(30);
    if (c.height > 0) {
      command->SetAutoSize(false);
      command->SetHeight(c.height);
    }
    TBitmap bitmap;
    RenderAt(command.get(), 300, bitmap);
    const Integer H = command->GetSymbolHeight();
    const Integer m = static_cast<Integer>(std::nearbyint(c.barWidth / 25400.0 * 300));
    const Integer start = static_cast<Integer>(std::nearbyint(c.share * std::nearbyint(96.0 / 300 * H)));
    Integer expected = start;
    while (expected > 1 && !c.fits(command.get(), expected, m)) --expected;
    EXPECT_EQ(expected < start, c.shrinks) << "start " << start << ", fitted " << expected;
    EXPECT_EQ(command->GetFont()->GetSize(), expected) << "start " << start;
    EXPECT_EQ(command->GetFont()->GetName(), "Courier New");
  }
}

// UPC-A's text: the boxes under the data digits cut the data bars back to b,
// the guard bars reach half-way into the text band less a module, and the
// outer digits stand outside the bars, two points smaller. EAN-13's first
// digit stands in the left quiet zone.
TEST_F(BarCodeDrawing, UpcAndEanTextLeavesTheGuardBarsLongAndPutsOuterDigitsInTheQuietZones) {
  TComponentPtr<TppDrawBarCode> upc = Command(bcUPC_A, "01234567890", 330);
  upc->SetAutoSizeFont(false);
  TBitmap bitmap;
  RenderAt(upc.get(), 300, bitmap, clWhite);
  // m 4, q 35, L 450; the automatic height 288 is b.
  const Integer m = 4, q = 35, L = upc->GetSymbolLength(), H = upc->GetSymbolHeight(), b = 288;
  ASSERT_EQ(L, 450);
  const Integer guardBottom = b - m + (H - b) / 2;
  ASSERT_GT(guardBottom, b + m);
  const TInk ink = InkOf(bitmap);
  const std::string& modules = upc->GetModuleString();
  // Guard bars (left, centre, right) down to guardBottom.
  for (const Integer module : {0, 2, 46, 48, 92, 94}) {
    SCOPED_TRACE("guard module " + std::to_string(module));
    const Integer x = q + module * m + 1;
    ASSERT_EQ(modules[x - q], '1');
    EXPECT_TRUE(ink[guardBottom - 1][x]);
    EXPECT_FALSE(ink[guardBottom][x]);
  }
  // Every data bar ends at b: the rows b .. b + m - 1 above the digits are
  // clear under both boxes.
  Integer dataBars = 0;
  for (Integer x = q + 10 * m; x < q + 85 * m; ++x) {
    if (x >= q + 45 * m && x < q + 50 * m) continue;  // the centre guard
    if (modules[x - q] != '1') continue;
    ++dataBars;
    EXPECT_TRUE(ink[b - 1][x]) << "column " << x;
    EXPECT_EQ(InkIn(ink, x, b, x + 1, b + m), 0) << "column " << x;
  }
  EXPECT_GT(dataBars, 100);
  // The outer digits, "0" and the check digit "5", in the quiet zones; the
  // last inner digit "0" (of "67890") set in the full size for comparison.
  const TInkBox first = InkBoxIn(ink, 0, b, q, H);
  const TInkBox last = InkBoxIn(ink, q + 95 * m, b, L, H);
  const Integer digit = TextWidthAt(upc.get(), 10, 300, "0");
  const TInkBox inner = InkBoxIn(ink, q + 50 * m + 4 * digit, b, q + 50 * m + 5 * digit, H);
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(last.Empty());
  ASSERT_FALSE(inner.Empty());
  EXPECT_LT(first.bottom - first.top, inner.bottom - inner.top);
  EXPECT_LT(first.right - first.left, inner.right - inner.left);
  EXPECT_LT(last.bottom - last.top, inner.bottom - inner.top);
  // Written from b + |height| div 2 of the smaller font: lower than the
  // inner digits, written from b + m.
  EXPECT_GT(first.top, inner.top);
  EXPECT_EQ(first.top, last.top);
  // Nothing but bars above b in the quiet zones.
  EXPECT_EQ(InkIn(ink, 0, 0, q, b), 0);
  EXPECT_EQ(InkIn(ink, q + 95 * m, 0, L, b), 0);

  // EAN-13: the first digit in the left quiet zone, in the text band.
  TComponentPtr<TppDrawBarCode> ean = Command(bcEAN_13, "400638133393", 330);
  ean->SetAutoSizeFont(false);
  TBitmap eanBitmap;
  RenderAt(ean.get(), 300, eanBitmap, clWhite);
  const TInk eanInk = InkOf(eanBitmap);
  const Integer eanB = static_cast<Integer>(std::nearbyint(0.85 * 380));
  ASSERT_EQ(ean->GetQuietZone(), q);
  const TInkBox firstDigit = InkBoxIn(eanInk, 0, 0, q, ean->GetSymbolHeight());
  ASSERT_FALSE(firstDigit.Empty());
  EXPECT_GE(firstDigit.left, 1);
  EXPECT_GE(firstDigit.top, eanB);
  EXPECT_EQ(ean->GetData(), "4006381333931");
}

// The one line of text under the other symbologies starts at 0, is centred
// on L or ends at L, by the command's Alignment.
TEST_F(BarCodeDrawing, TheTextLineIsAlignedOnTheSymbolsLength) {
  struct Case {
    TAlignment alignment;
    const char* name;
  };
  for (const Case& c : {Case{taLeftJustify, "left"}, Case{taCenter, "centre"}, Case{taRightJustify, "right"}}) {
    SCOPED_TRACE(c.name);
    TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
    command->SetAutoSizeFont(false);
    command->SetAlignment(c.alignment);
    TBitmap bitmap;
    RenderAt(command.get(), 300, bitmap, clWhite);
    const Integer L = command->GetSymbolLength(), H = command->GetSymbolHeight(), b = 64;
    ASSERT_EQ(L, 255);
    const Integer width = TextWidthAt(command.get(), 10, 300, "ABC");
    ASSERT_GT(width, 30);
    ASSERT_LT(width, L / 2);
    const TInkBox text = InkBoxIn(InkOf(bitmap), 0, b, L, H);
    ASSERT_FALSE(text.Empty());
    // The glyphs' side bearings: a few pixels inside the text's cell.
    const Integer slack = width / 6;
    const Integer cellLeft = c.alignment == taLeftJustify ? 0 : c.alignment == taCenter ? (L - width) / 2 : L - width;
    EXPECT_GE(text.left, cellLeft);
    EXPECT_LE(text.left, cellLeft + slack);
    EXPECT_LE(text.right, cellLeft + width - 1);
    EXPECT_GE(text.right, cellLeft + width - 1 - slack);
  }
}

// The add-on's digits stand above its bars, right-aligned to its end; its
// bars start one text height below the top and end at b.
TEST_F(BarCodeDrawing, TheAddOnsDigitsStandAboveItsBars) {
  TComponentPtr<TppDrawBarCode> command = Command(bcUPC_A, "01234567890", 330);
  command->SetAutoSizeFont(false);
  command->SetAddOnCode("12");
  TBitmap bitmap;
  RenderAt(command.get(), 300, bitmap, clWhite);
  // m 4, q 35, n 380: the add-on from 35 + 380 + 36, 20 modules long.
  const Integer m = 4, xa = 451, end = xa + 20 * m, b = 288;
  ASSERT_EQ(command->GetAddOnModuleString().size(), 80u);
  const Integer t = TextHeightAt(command.get(), 300);
  ASSERT_GT(t, 10);
  const TInk ink = InkOf(bitmap);
  // The add-on's first bar ("1011"): from t down to b, clear above.
  for (Integer x = xa; x < xa + m; ++x) {
    EXPECT_EQ(InkIn(ink, x, 0, x + 1, t), 0) << "column " << x;
    EXPECT_EQ(InkIn(ink, x, t, x + 1, b), b - t) << "column " << x;
    EXPECT_FALSE(ink[b][x]) << "column " << x;
  }
  // "12" in the rows above the bars, ending at the add-on's end.
  const Integer width = TextWidthAt(command.get(), 10, 300, "12");
  const TInkBox digits = InkBoxIn(ink, xa, 0, command->GetSymbolLength(), t);
  ASSERT_FALSE(digits.Empty());
  EXPECT_GE(digits.left, end - width);
  EXPECT_LE(digits.right, end - 1);
  EXPECT_GE(digits.right, end - 1 - width / 4);
  EXPECT_GT(digits.bottom - digits.top, t / 3);
}

// ---- orientations -----------------------------------------------------------------------------

TEST_F(BarCodeDrawing, TheOrientationsTurnTheSamePixels) {
  struct Case {
    const char* name;
    TppBarCodeType type;
    std::string data;
    std::string addOn;
    Integer barWidth;
  };
  // The add-on's bars are one-pixel lines, the others rectangles.
  for (const Case& c :
       {Case{"Code 39", bcCode39, "ABC", "", 254}, Case{"UPC-A with add-on", bcUPC_A, "01234567890", "12", 330}}) {
    SCOPED_TRACE(c.name);
    const auto draw = [&](TppBarCodeOrientation aOrientation, TBitmap& aBitmap) {
      TComponentPtr<TppDrawBarCode> command = Command(c.type, c.data, c.barWidth);
      command->SetAddOnCode(c.addOn);
      command->SetPrintHumanReadable(false);
      command->SetOrientation(aOrientation);
      RenderAt(command.get(), 300, aBitmap, clWhite);
      return std::pair{command->GetSymbolLength(), command->GetSymbolHeight()};
    };
    TBitmap ltr, rtl, ttb, btt;
    const auto [L, H] = draw(orLeftToRight, ltr);
    EXPECT_EQ(draw(orRightToLeft, rtl), std::pair(L, H));
    EXPECT_EQ(draw(orTopToBottom, ttb), std::pair(L, H));
    EXPECT_EQ(draw(orBottomToTop, btt), std::pair(L, H));
    ASSERT_EQ(ttb.GetWidth(), H);
    ASSERT_EQ(ttb.GetHeight(), L);
    const TInk a = InkOf(ltr), r = InkOf(rtl), t = InkOf(ttb), u = InkOf(btt);
    ASSERT_GT(CountInk(a), L);
    Integer wrong = 0;
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < L; ++x) {
        const bool ink = a[y][x];
        wrong += r[H - 1 - y][L - 1 - x] != ink;  // 180 degrees
        wrong += t[x][H - 1 - y] != ink;          // 90 clockwise
        wrong += u[L - 1 - x][y] != ink;          // 90 anticlockwise
      }
    EXPECT_EQ(wrong, 0);
  }
}

// With the text on, the bars still turn exactly; the text lies in the band,
// turned with the symbol.
TEST_F(BarCodeDrawing, WithTextTheBarsTurnExactlyAndTheTextGoesWithThem) {
  const auto draw = [](TppBarCodeOrientation aOrientation, TBitmap& aBitmap, Integer& aBarBottom) {
    TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
    command->SetOrientation(aOrientation);
    RenderAt(command.get(), 300, aBitmap, clWhite);
    const Integer t = TextHeightAt(command.get(), 300);
    aBarBottom = command->GetSymbolHeight() - t - t / 4;
    return std::pair{command->GetSymbolLength(), command->GetSymbolHeight()};
  };
  TBitmap ltr, rtl, ttb, btt;
  Integer b = 0, other = 0;
  const auto [L, H] = draw(orLeftToRight, ltr, b);
  draw(orRightToLeft, rtl, other);
  draw(orTopToBottom, ttb, other);
  draw(orBottomToTop, btt, other);
  ASSERT_EQ(b, 64);
  const TInk a = InkOf(ltr), r = InkOf(rtl), t = InkOf(ttb), u = InkOf(btt);
  Integer wrong = 0;
  for (Integer y = 0; y < b; ++y)
    for (Integer x = 0; x < L; ++x) {
      const bool ink = a[y][x];
      wrong += r[H - 1 - y][L - 1 - x] != ink;
      wrong += t[x][H - 1 - y] != ink;
      wrong += u[L - 1 - x][y] != ink;
    }
  EXPECT_EQ(wrong, 0);
  // The text (left-aligned: at the symbol's start) in each turned band.
  EXPECT_GT(InkIn(a, 0, b, 60, H), 20);
  EXPECT_GT(InkIn(r, L - 60, 0, L, H - b), 20);
  EXPECT_GT(InkIn(t, 0, 0, H - b, 60), 20);
  EXPECT_GT(InkIn(u, b, L - 60, H, L), 20);
}

// ---- invalid symbols ----------------------------------------------------------------------------

TEST_F(BarCodeDrawing, AnInvalidSymbolShowsItsBackgroundOnlyAndTransparentNothing) {
  // Every pixel of aBitmap is aInside within aRect and yellow outside it.
  const auto expectOnly = [](TBitmap& aBitmap, const TRect& aRect, TColor aInside) {
    TCanvas* canvas = aBitmap.GetCanvas();
    Integer wrong = 0;
    for (Integer y = 0; y < aBitmap.GetHeight(); ++y)
      for (Integer x = 0; x < aBitmap.GetWidth(); ++x) {
        const bool in = x >= aRect.Left && x < aRect.Right && y >= aRect.Top && y < aRect.Bottom;
        wrong += (canvas->GetPixels(x, y) & 0xFFFFFF) != (in ? aInside : clYellow);
      }
    EXPECT_EQ(wrong, 0);
  };
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    const TColor inside = transparent ? clYellow : clRed;
    TComponentPtr<TppDrawBarCode> command = Command(bcUPC_A, "01234567890", 330);
    command->SetCodeOK(false);
    command->SetTransparent(transparent);
    command->SetColor(clRed);
    command->SetAutoSize(false);
    command->SetLeft(2540);
    command->SetTop(2540);
    command->SetWidth(25400);
    command->SetHeight(12700);

    // No modules: the symbol is its two quiet zones (11 pixels each at 96
    // dpi) by the given height (48).
    TBitmap bitmap;
    Fill(bitmap, 100, 100, clYellow);
    command->BuildModuleString(96);
    command->BuildAddOnModuleString(96);
    command->Render(bitmap.GetCanvas(), 10, 10, TPoint{96, 96});
    EXPECT_TRUE(command->GetModuleString().empty());
    EXPECT_EQ(command->GetSymbolLength(), 22);
    EXPECT_EQ(command->GetSymbolHeight(), 48);
    expectOnly(bitmap, Rect(10, 10, 32, 58), inside);

    // On a page drawn as the screen shows it: the command's rectangle.
    TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
    surface->NewPage(50800, 50800, clYellow);
    command->Draw(surface.get());
    expectOnly(*surface->GetBitmap(), surface->CalcDrawCommandBounds(command.get()), inside);
  }
}

// ---- devices ----------------------------------------------------------------------------------

// The printer draws the symbol at the printer's resolution, its origin moved
// off the border's left and top sides.
TEST_F(BarCodeDrawing, ThePrinterDrawsTheModulesAtItsResolutionInsideTheBorder) {
  TComponentPtr<TppDrawBarCode> source = Command(bcCode39, "ABC", 254);
  source->SetPrintHumanReadable(false);
  source->SetLeft(25400);
  source->SetTop(12700);
  source->GetBorder()->SetBorderPositions({bpLeft, bpTop});
  source->GetBorder()->SetWeight(3);
  source->GetBorder()->SetColor(clRed);
  source->GetBorder()->SetVisible(true);
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  std::vector<std::string> log;
  TComponentPtr<TLoggingPrinterDevice> device(new TLoggingPrinterDevice(nullptr, &log));
  Fill(device->bitmap, 400, 200, clWhite);
  device->SetPublisher(publisher.get());
  device->GetPageRequest()->SetPageSetting(psAll);
  const TPoint ppi = device->GetPrinter()->GetPixelsPerInch();
  source->CalcSize(device->GetPrinter());
  std::string modules;
  {
    TFakeProducer producer(publisher.get(), 1);
    producer.onPage = [&](TppPage* aPage) {
      auto* copy = new TppDrawBarCode(nullptr);
      copy->Assign(source.get());
      copy->SetPage(aPage);
    };
    device->RequestPages();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"doc", "print 1", "enddoc"}));
  const TRect rect = device->CalcDrawRect(source.get());
  device->SetPublisher(nullptr);
  // Built again at the printer's resolution (the copy on the page is gone).
  source->BuildModuleString(ppi.X);
  const Integer border = static_cast<Integer>(Round(ppi.X * 3.0L / 72));
  ASSERT_GT(border, 0);
  TCanvas* canvas = device->bitmap.GetCanvas();
  EXPECT_EQ(FirstRowMismatch(canvas, rect.Left + border, rect.Top + border + 5, source->GetModuleString()), -1);
  const TColor edge = canvas->GetPixels(rect.Left, rect.Top + border + 5) & 0xFFFFFF;
  EXPECT_EQ(edge, clRed);
}

// The screen builds the symbol at the resolution of a "Screen" printer of
// its own; the printer everyone measures with keeps its name and
// resolution, so measuring after a screen draw gives the same size.
TEST_F(BarCodeDrawing, TheScreenLeavesTheSharedPrinterAsItWas) {
  SetSpooler(std::make_unique<TOfficeSpooler>());
  ppGetPrinterList()->Refresh();
  const auto restore = ScopeExit([] {
    ppGetPrinter()->SetPrinterName("Default");
    SetSpooler(nullptr);
    ppGetPrinterList()->Refresh();
  });
  ASSERT_NE(ppGetPrinterList()->GetPrinterNames()->IndexOf("Office"), -1);
  TppPrinter* shared = ppGetPrinter();
  shared->SetPrinterName("Office");
  ASSERT_EQ(shared->GetPrinterName(), "Office");
  const TPoint ppi = shared->GetPixelsPerInch();
  ASSERT_EQ(ppi, (TPoint{kDefaultPrinterPixelsPerInch, kDefaultPrinterPixelsPerInch}));

  for (const TppBarCodeOrientation orientation : {orLeftToRight, orTopToBottom}) {
    SCOPED_TRACE(orientation);
    TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
    command->SetPrintHumanReadable(false);
    command->SetOrientation(orientation);
    command->SetLeft(2540);
    command->SetTop(2540);
    command->CalcSize(nullptr);
    // 510 x 128 pixels at 600 dpi; the vertical symbol stands upright.
    const Integer length = ppToMMThousandths(utPrinterPixels, false, shared, 510);
    const Integer height = ppToMMThousandths(utPrinterPixels, true, shared, 128);
    EXPECT_EQ(command->GetWidth(), orientation == orLeftToRight ? length : height);
    EXPECT_EQ(command->GetHeight(), orientation == orLeftToRight ? height : length);
    EXPECT_EQ(command->GetModuleString().size(), 510u);
    const Integer width = command->GetWidth();
    const Integer tall = command->GetHeight();

    TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
    surface->NewPage(101600, 101600, clWhite);
    command->Draw(surface.get());
    // The picture is built at the resolution the box was measured at (at the
    // screen's 96 dpi the symbol, a pixel a module, would no longer match
    // its box).
    EXPECT_EQ(command->GetModuleString().size(), 510u);
    EXPECT_EQ(shared->GetPrinterName(), "Office");
    EXPECT_EQ(shared->GetPixelsPerInch(), ppi);
    command->CalcSize(nullptr);
    EXPECT_EQ(command->GetWidth(), width);
    EXPECT_EQ(command->GetHeight(), tall);
  }
}

TEST_F(BarCodeDrawing, TheScreenShowsTheSymbolInTheCommandsRectangle) {
  TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
  command->SetPrintHumanReadable(false);
  command->SetLeft(25400);
  command->SetTop(12700);
  // Measured at the screen's resolution, the picture is the symbol pixel for
  // pixel.
  TppPrinter screen;
  screen.SetPrinterName("Screen");
  command->CalcSize(&screen);
  TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
  surface->NewPage(101600, 101600, clYellow);
  command->Draw(surface.get());
  const TRect rect = surface->CalcDrawCommandBounds(command.get());
  EXPECT_EQ(command->GetDrawRect(), rect);
  EXPECT_EQ(rect.Left, 96);
  EXPECT_EQ(rect.Width(), command->GetSymbolLength());
  TCanvas* canvas = surface->GetBitmap()->GetCanvas();
  EXPECT_EQ(FirstRowMismatch(canvas, rect.Left, rect.Top + 5, command->GetModuleString()), -1);
  EXPECT_EQ(canvas->GetPixels(rect.Left - 1, rect.Top + 5) & 0xFFFFFF, clYellow);
  EXPECT_EQ(canvas->GetPixels(rect.Right, rect.Top + 5) & 0xFFFFFF, clYellow);
}

TEST_F(BarCodeDrawing, OtherDevicesDrawNothingAndThePrintingFlagComesBack) {
  TComponentPtr<TppDrawBarCode> command = Command(bcCode39, "ABC", 254);
  command->SetWidth(25400);
  command->SetHeight(12700);
  // A device that neither prints nor lends a canvas.
  TComponentPtr<TppDevice> device(new TppDevice(nullptr));
  command->Draw(device.get());
  EXPECT_EQ(command->GetDrawRect(), Rect(0, 0, 0, 0));
  for (const bool printing : {false, true}) {
    SCOPED_TRACE(printing);
    command->SetPrinting(printing);
    command->Draw(device.get());
    EXPECT_EQ(command->GetPrinting(), printing);
    TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
    surface->NewPage(50800, 50800, clWhite);
    command->Draw(surface.get());
    EXPECT_EQ(command->GetPrinting(), printing);
  }
}

// ---- long symbols -----------------------------------------------------------------------------

// 60 characters of Code 128 are 695 modules: 16,680 pixels at 2400 dpi; a
// five-digit add-on at 0.013 inch is 1,457. Both are measured and drawn whole.
TEST_F(BarCodeDrawing, LongSymbolsAtHighResolutionsAreMeasuredAndDrawnWhole) {
  std::string data = kStartB;
  for (Integer i = 0; i < 60; ++i) data += static_cast<char>('A' + i % 26);
  TComponentPtr<TppDrawBarCode> command = Command(bcCode128, data, 254);
  command->SetPrintHumanReadable(false);
  command->SetAutoSize(false);
  command->SetHeight(254);  // 0.01 inch: 24 pixels
  TBitmap bitmap;
  RenderAt(command.get(), 2400, bitmap, clWhite);
  ASSERT_TRUE(command->GetCodeOK());
  EXPECT_EQ(command->GetModuleString().size(), 695u * 24);
  EXPECT_EQ(command->GetSymbolLength(), 695 * 24);
  ASSERT_EQ(bitmap.GetWidth(), 695 * 24);
  EXPECT_EQ(FirstRowMismatch(bitmap.GetCanvas(), 0, 12, command->GetModuleString()), -1);
  // The stop pattern's last bar reaches the symbol's end.
  EXPECT_TRUE(Dark(bitmap.GetCanvas()->GetPixels(695 * 24 - 1, 12)));

  TComponentPtr<TppDrawBarCode> upc = Command(bcUPC_A, "01234567890", 330);
  upc->SetAddOnCode("12345");
  upc->SetPrintHumanReadable(false);
  upc->SetAutoSize(false);
  upc->SetHeight(2540);
  TBitmap withAddOn;
  RenderAt(upc.get(), 2400, withAddOn, clWhite);
  // m = Round(31.2), q = Round(280.8).
  ASSERT_EQ(upc->GetAddOnModuleString().size(), 47u * 31);
  EXPECT_EQ(upc->GetSymbolLength(), 95 * 31 + 2 * 281 + 47 * 31 + 9 * 31);
  const Integer xa = 281 + 95 * 31 + 9 * 31;
  EXPECT_EQ(FirstRowMismatch(withAddOn.GetCanvas(), xa, 200, upc->GetAddOnModuleString()), -1);
}

// ---- encoding messages --------------------------------------------------------------------------

TEST_F(BarCodeDrawing, AnEncodingErrorIsToldOnceWhenMeasuredAndNeverWhileDrawing) {
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope(ui);
  // Code 128 data without its start character.
  const auto invalid = [] {
    TComponentPtr<TppDrawBarCode> command = Command(bcCode128, "ABC", 254);
    command->SetAutoEncode(false);
    command->SetLeft(2540);
    command->SetTop(2540);
    command->SetWidth(25400);
    command->SetHeight(12700);
    return command;
  };

  // Drawing: on the screen and on a page the PDF writer rasterises.
  TComponentPtr<TppDrawBarCode> drawn = invalid();
  TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
  surface->NewPage(50800, 50800, clWhite);
  drawn->Draw(surface.get());
  EXPECT_FALSE(drawn->GetCodeOK());
  const std::unique_ptr<TBitmap> raster = ppRasterizeDrawCommand(invalid().get(), clWhite);
  EXPECT_TRUE(ui.messages.empty());

  // The component sets the flag while its report prints.
  TComponentPtr<TppDrawBarCode> printing = invalid();
  printing->SetPrinting(true);
  printing->CalcSize(nullptr);
  EXPECT_TRUE(ui.messages.empty());

  // Measured: told once, however often it is measured again.
  TComponentPtr<TppDrawBarCode> measured = invalid();
  measured->CalcSize(nullptr);
  EXPECT_EQ(ui.messages, std::vector<std::string>{ppBarCodeText(kStrCode128NoStart)});
  EXPECT_EQ(ui.kinds, std::vector<TMsgDlgType>{mtInformation});
  EXPECT_FALSE(measured->GetCodeOK());
  EXPECT_TRUE(measured->GetModuleString().empty());
  measured->SetCodeOK(true);
  measured->CalcSize(nullptr);
  TBitmap bitmap;
  Fill(bitmap, 1, 1, clWhite);
  measured->SetCodeOK(true);
  measured->MeasureOnCanvas(bitmap.GetCanvas());
  EXPECT_EQ(ui.messages.size(), 1u);

  // Another symbol on the same command (a component measures with one
  // command all its life) has its own error to tell, once.
  measured->SetData("\xD0" "lower");
  measured->SetCodeOK(true);
  measured->CalcSize(nullptr);
  measured->SetCodeOK(true);
  measured->CalcSize(nullptr);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1], ppBarCodeTextFormat(kStrCode128NotInSet, {"l"}));
  measured->SetData("ABC");
  measured->SetCodeOK(true);
  measured->CalcSize(nullptr);
  EXPECT_EQ(ui.messages.size(), 3u);
}

// ---- archives, copies, registration ---------------------------------------------------------

namespace {

// Every published property away from the constructor's value.
void SetEveryProperty(TppDrawBarCode* aCommand) {
  aCommand->SetLeft(1000);
  aCommand->SetTop(2000);
  aCommand->SetWidth(30000);
  aCommand->SetHeight(12000);
  aCommand->SetAlignment(taCenter);
  aCommand->SetAddOnCode("12");
  aCommand->SetAutoEncode(true);
  aCommand->SetAutoSize(false);
  aCommand->SetAutoSizeFont(false);
  aCommand->SetBarCodeType(bcCode128);
  aCommand->SetBarColor(clNavy);
  aCommand->SetBarWidth(254);
  aCommand->SetBearerBars(true);
  aCommand->SetCalcCheckDigit(false);
  aCommand->SetCodeOK(false);
  aCommand->SetColor(clYellow);
  // Code 128's start and switch bytes travel as they are.
  aCommand->SetData("\xD2" "1234" "\xCD" " abcd");
  aCommand->GetFont()->SetName("Courier New");
  aCommand->GetFont()->SetSize(14);
  aCommand->GetFont()->SetStyle({fsBold});
  aCommand->SetOrientation(orBottomToTop);
  aCommand->SetPrintHumanReadable(false);
  aCommand->SetTransparent(true);
  aCommand->SetWideBarRatio(2.5f);
}

TppDrawBarCode* BarCodeOf(TppPage* aPage) {
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
    if (auto* command = dynamic_cast<TppDrawBarCode*>(aPage->DrawCommands(i))) return command;
  return nullptr;
}

}  // namespace

TEST_F(BarCodeDrawing, ArchivedPagesKeepEveryProperty) {
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  auto* original = new TppDrawBarCode(nullptr);
  SetEveryProperty(original);
  original->SetPage(page.get());
  const std::string binary = BinaryOf(page.get());
  for (const std::string& form : {binary, TextToBinary(BinaryToCrLfText(binary))}) {
    TComponentPtr<TppPage> back(new TppPage(nullptr));
    ReadBinary(form, back.get());
    TppDrawBarCode* copy = BarCodeOf(back.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(original));
    EXPECT_EQ(copy->GetData(), "\xD2" "1234" "\xCD" " abcd");
    EXPECT_EQ(copy->GetAddOnCode(), "12");
    EXPECT_EQ(copy->GetAlignment(), taCenter);
    EXPECT_EQ(copy->GetBarCodeType(), bcCode128);
    EXPECT_EQ(copy->GetOrientation(), orBottomToTop);
    EXPECT_EQ(copy->GetWideBarRatio(), 2.5f);
    EXPECT_EQ(copy->GetBarWidth(), 254);
    EXPECT_FALSE(copy->GetCodeOK());
    EXPECT_FALSE(copy->GetAutoSize());
    EXPECT_TRUE(copy->GetTransparent());
    EXPECT_EQ(copy->GetFont()->GetSize(), 14);
    EXPECT_EQ(copy->GetFont()->GetStyle(), TFontStyles({fsBold}));
    EXPECT_EQ(BinaryOf(back.get()), binary);
  }

  // A fresh command writes none of its defaults, and reads back equal.
  TComponentPtr<TppDrawBarCode> fresh(new TppDrawBarCode(nullptr));
  const std::string text = BinaryToText(BinaryOf(fresh.get()));
  for (const char* absent : {"Alignment", "AutoSize ", "BarCodeType", "CodeOK", "Orientation", "Data", "WideBarRatio"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  TComponentPtr<TppDrawBarCode> read(new TppDrawBarCode(nullptr));
  ReadBinary(BinaryOf(fresh.get()), read.get());
  EXPECT_TRUE(read->IsEqual(fresh.get()));
  EXPECT_TRUE(read->GetAutoSize());
  EXPECT_TRUE(read->GetCalcCheckDigit());
  EXPECT_TRUE(read->GetPrintHumanReadable());
  EXPECT_EQ(GetClass("TppDrawBarCode"), TppDrawBarCode::StaticClass());
}

TEST_F(BarCodeDrawing, AssignCopiesAndIsEqualComparesEveryProperty) {
  TComponentPtr<TppDrawBarCode> original(new TppDrawBarCode(nullptr));
  SetEveryProperty(original.get());
  TComponentPtr<TppDrawBarCode> copy(new TppDrawBarCode(nullptr));
  copy->Assign(original.get());
  EXPECT_TRUE(copy->IsEqual(original.get()));
  EXPECT_TRUE(original->IsEqual(copy.get()));
  EXPECT_NE(copy->GetFont(), original->GetFont());

  using TChange = std::function<void(TppDrawBarCode*)>;
  const std::vector<std::pair<const char*, TChange>> changes = {
      {"Alignment", [](TppDrawBarCode* c) { c->SetAlignment(taLeftJustify); }},
      {"AddOnCode", [](TppDrawBarCode* c) { c->SetAddOnCode("12345"); }},
      {"AutoEncode", [](TppDrawBarCode* c) { c->SetAutoEncode(false); }},
      {"AutoSize", [](TppDrawBarCode* c) { c->SetAutoSize(true); }},
      {"AutoSizeFont", [](TppDrawBarCode* c) { c->SetAutoSizeFont(true); }},
      {"BarCodeType", [](TppDrawBarCode* c) { c->SetBarCodeType(bcCode39); }},
      {"BarColor", [](TppDrawBarCode* c) { c->SetBarColor(clBlack); }},
      {"BarWidth", [](TppDrawBarCode* c) { c->SetBarWidth(330); }},
      {"BearerBars", [](TppDrawBarCode* c) { c->SetBearerBars(false); }},
      {"CalcCheckDigit", [](TppDrawBarCode* c) { c->SetCalcCheckDigit(true); }},
      {"CodeOK", [](TppDrawBarCode* c) { c->SetCodeOK(true); }},
      {"Color", [](TppDrawBarCode* c) { c->SetColor(clWhite); }},
      {"Data", [](TppDrawBarCode* c) { c->SetData("\xD2" "1234"); }},
      {"Font", [](TppDrawBarCode* c) { c->GetFont()->SetSize(9); }},
      {"Orientation", [](TppDrawBarCode* c) { c->SetOrientation(orLeftToRight); }},
      {"PrintHumanReadable", [](TppDrawBarCode* c) { c->SetPrintHumanReadable(true); }},
      {"Transparent", [](TppDrawBarCode* c) { c->SetTransparent(false); }},
      {"WideBarRatio", [](TppDrawBarCode* c) { c->SetWideBarRatio(3); }},
      {"Width", [](TppDrawBarCode* c) { c->SetWidth(1); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TComponentPtr<TppDrawBarCode> changed(new TppDrawBarCode(nullptr));
    changed->Assign(original.get());
    change(changed.get());
    EXPECT_FALSE(changed->IsEqual(original.get()));
  }
}
