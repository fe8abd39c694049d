// The 2D barcode draw command: the factory, the size it measures (PDF417
// from its symbol, MaxiCode from its control), the symbols it paints read
// back by a decoder we did not write (PDF417 at every level, compact and
// full; MaxiCode in modes 2 to 6), a symbol that cannot be built (told once
// when measured, never while drawing, drawn as its background), the printer
// and screen paths (the process-wide printer left alone), and the command as
// archived pages keep it.
#include "report/barcode/ppBarCode2DDrawCmd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterList.h"
#include "tests/TestSupport.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/printers/OfficeSpooler.h"

namespace {

// Screen pixels as the command's thousandths of a millimetre.
Integer Microns(Integer aPixels, bool aVertical) {
  return static_cast<Integer>(Round(ppFromScreenPixels(aPixels, utMMThousandths, aVertical, nullptr)));
}

// A PDF417 command for aData without a caption.
TComponentPtr<TppDraw2DBarCode> PDF417(const std::string& aData) {
  TComponentPtr<TppDraw2DBarCode> command(new TppDraw2DBarCode(nullptr));
  command->SetData(aData);
  return command;
}

class Draw2DBarCode : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
  }
  void TearDown() override {
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // aCommand measured and painted at 300 dpi, read by ZXingReader told
  // aFormat.
  std::vector<TDecoded> Read(TppDraw2DBarCode& aCommand, const std::string& aFormat, const std::string& aName) {
    aCommand.CalcSize();
    const TPixels picture = Render2DBarCode(aCommand, 300, 40);
    const std::string png = Path(aName + ".png");
    EXPECT_TRUE(WritePng(picture, png)) << aName;
    return ReadZXing(png, aFormat);
  }
};

}  // namespace

// ---- the factory and the size -------------------------------------------------------------------

TEST_F(Draw2DBarCode, TheFactoryMakesMaxiCodeForItsTypeAndPDF417Otherwise) {
  EXPECT_NE(dynamic_cast<TppQvMaxiCodeBarcode*>(TppQuarvenBarCodeFactory::CreateBarcode(bcMaxicode).get()), nullptr);
  EXPECT_NE(dynamic_cast<TppQvPDF417Barcode*>(TppQuarvenBarCodeFactory::CreateBarcode(bcPDF417).get()), nullptr);
  EXPECT_NE(dynamic_cast<TppQvPDF417Barcode*>(
                TppQuarvenBarCodeFactory::CreateBarcode(static_cast<Tpp2DBarCodeType>(7)).get()),
            nullptr);
}

// PDF417: modules of BarWidth across 17c + 69 (17c + 35 compact), rows of
// BarHeight, the quiet zone all round and the caption's height (the quiet
// zone again without a caption). MaxiCode: its control, 121 x 129.
TEST_F(Draw2DBarCode, ThePDF417SizeIsItsSymbolsAndMaxiCodesItsControls) {
  for (const bool truncated : {false, true}) {
    SCOPED_TRACE(truncated);
    TComponentPtr<TppDraw2DBarCode> command = PDF417("Size");
    command->SetTruncated(truncated);
    command->SetNumColumns(4);
    command->SetNumRows(6);
    command->SetBarWidth(3);
    command->SetBarHeight(5);
    command->SetQuietZone(10);
    command->CalcSize();
    const Integer wide = 3 * (17 * 4 + (truncated ? 35 : 69)) + 20;
    EXPECT_EQ(command->GetWidth(), Microns(wide, false));
    EXPECT_EQ(command->GetHeight(), Microns(10 + 6 * 5 + 20, true));

    command->SetCaption("Size");
    command->CalcSize();
    TBitmap bitmap;
    bitmap.GetCanvas()->GetFont()->Assign(command->GetFont());
    const Integer t = bitmap.GetCanvas()->TextHeight("Size");
    ASSERT_GT(t, 0);
    EXPECT_EQ(command->GetHeight(), Microns(t + 6 * 5 + 20, true));
  }

  TComponentPtr<TppDraw2DBarCode> maxi(new TppDraw2DBarCode(nullptr));
  maxi->SetBarCodeType(bcMaxicode);
  maxi->SetData("MAXI");
  maxi->CalcSize();
  EXPECT_EQ(maxi->GetWidth(), Microns(121, false));
  EXPECT_EQ(maxi->GetHeight(), Microns(129, true));
}

// Settings a symbol takes only together are handed over whatever their
// order: a fixed low level lets data in that the automatic level would
// refuse, and sizes given in pixels per millimetre let the automatic scale
// go.
TEST_F(Draw2DBarCode, SettingsThatHoldOnlyTogetherAreTakenTogether) {
  // 880 codewords with the length descriptor: with the automatic level's
  // 64 check words they are more than the 928 a symbol holds, with level
  // 2's 8 they are not.
  TComponentPtr<TppDraw2DBarCode> command = PDF417(std::string(1758, 'A'));
  EXPECT_THROW(command->CalcSize(), E2DBarcodeError);
  command->SetECCLevel(ecLevel2);
  EXPECT_NO_THROW(command->CalcSize());

  TComponentPtr<TppDraw2DBarCode> maxi(new TppDraw2DBarCode(nullptr));
  maxi->SetBarCodeType(bcMaxicode);
  maxi->SetBarWidth(0);
  maxi->SetBarHeight(0);
  maxi->SetAutoScale(false);
  EXPECT_THROW(maxi->CalcSize(), E2DBarcodeError);
  maxi->SetHorPixelsPerMM(4);
  maxi->SetVerPixelsPerMM(4);
  EXPECT_NO_THROW(maxi->CalcSize());
}

// ---- read back ----------------------------------------------------------------------------------

TEST_F(Draw2DBarCode, PDF417AtEveryLevelCompactAndFullReadsAsItsData) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  struct Case {
    TQvPDF417ECCLevels level;
    bool truncated;
    std::string data;
  };
  const Case cases[] = {
      {ecAuto, false, "PDF417 at 300 dpi"},
      {ecLevel0, true, "level 0, compact"},
      {ecLevel2, false, "12345678901234567890 digits then text"},
      {ecLevel4, true, "Mixed: abc/DEF-123 ;:"},
      {ecLevel6, false, "bytes \xE9\xE8 and text"},
      {ecLevel8, false, "the highest level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.data));
    TComponentPtr<TppDraw2DBarCode> command = PDF417(c.data);
    command->SetECCLevel(c.level);
    command->SetTruncated(c.truncated);
    const std::vector<TDecoded> read = Read(*command, "PDF417", "pdf" + std::to_string(c.level));
    ASSERT_EQ(read.size(), 1u) << Describe(read);
    EXPECT_EQ(read[0].text, c.data);
  }
  KeepPictures(temp);
}

TEST_F(Draw2DBarCode, MaxiCodeInModesTwoToSixReadsAsItsData) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  struct Case {
    TQvMaxiCodeMode mode;
    std::string postalCode;
    std::string data;
  };
  const Case cases[] = {
      {cmMode2, "123456789", "MODE TWO"},
      {cmMode3, "AB12CD", "MODE THREE"},
      {cmMode4, "", "Mode four, standard"},
      {cmMode5, "", "Mode five, enhanced"},
      {cmMode6, "", "MODE SIX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TComponentPtr<TppDraw2DBarCode> command(new TppDraw2DBarCode(nullptr));
    command->SetBarCodeType(bcMaxicode);
    command->SetMode(c.mode);
    command->SetCarrierPostalCode(c.postalCode);
    command->SetCarrierCountryCode(840);
    command->SetCarrierServiceClass(1);
    command->SetData(c.data);
    const std::vector<TDecoded> read = Read(*command, "MaxiCode", "maxi" + std::to_string(c.mode));
    ASSERT_EQ(read.size(), 1u) << Describe(read);
    // The carrier's fields come before the data in modes 2 and 3.
    const std::string& text = read[0].text;
    ASSERT_GE(text.size(), c.data.size()) << Printable(text);
    EXPECT_EQ(text.substr(text.size() - c.data.size()), c.data) << Printable(text);
    if (!c.postalCode.empty()) {
      EXPECT_NE(text.find(c.postalCode), std::string::npos) << Printable(text);
    }
  }
  KeepPictures(temp);
}

// ---- symbols that cannot be built ------------------------------------------------------------

// Data beyond capacity: CalcSize raises; Measure keeps the size and tells
// the error once (not while printing); drawing shows the background only
// and tells nothing.
TEST_F(Draw2DBarCode, ASymbolThatCannotBeBuiltIsToldOnceAndDrawnAsItsBackground) {
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope(ui);
  TComponentPtr<TppDraw2DBarCode> command = PDF417(std::string(2000, 'x'));
  command->SetBackgroundColor(clYellow);
  command->SetWidth(25400);
  command->SetHeight(12700);
  EXPECT_THROW(command->CalcSize(), E2DBarcodeError);
  EXPECT_FALSE(command->Measure());
  EXPECT_FALSE(command->Measure());
  EXPECT_EQ(command->GetWidth(), 25400);
  EXPECT_EQ(command->GetHeight(), 12700);
  EXPECT_EQ(ui.messages, std::vector<std::string>{ppBarCode2DText::CodeTooLarge});
  ui.Clear();

  command->SetPrinting(true);
  command->SetData(std::string(2001, 'x'));
  EXPECT_FALSE(command->Measure());
  EXPECT_TRUE(ui.messages.empty());
  command->SetPrinting(false);

  TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
  surface->NewPage(101600, 101600, clWhite);
  EXPECT_NO_THROW(command->Draw(surface.get()));
  const TPixels inside = PixelsOf(*surface->GetBitmap()).Crop(surface->CalcDrawCommandBounds(command.get()));
  ASSERT_GT(inside.width, 10);
  EXPECT_FALSE(inside.HasInk());
  EXPECT_EQ(inside.At(inside.width / 2, inside.height / 2), clYellow);
  EXPECT_EQ(inside.At(inside.width - 1, inside.height - 1), clYellow);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(command->GetPrinting());
}

// ---- devices ------------------------------------------------------------------------------------

// The screen builds the symbol at the resolution of a "Screen" printer of
// its own; the printer everyone measures with keeps its name.
TEST_F(Draw2DBarCode, TheScreenShowsTheSymbolAndLeavesTheSharedPrinterAsItWas) {
  SetSpooler(std::make_unique<TOfficeSpooler>());
  ppGetPrinterList()->Refresh();
  const auto restore = ScopeExit([] {
    ppGetPrinter()->SetPrinterName("Default");
    SetSpooler(nullptr);
    ppGetPrinterList()->Refresh();
  });
  TppPrinter* shared = ppGetPrinter();
  shared->SetPrinterName("Office");
  ASSERT_EQ(shared->GetPrinterName(), "Office");
  const TPoint ppi = shared->GetPixelsPerInch();

  TComponentPtr<TppDraw2DBarCode> command = PDF417("screen");
  command->SetLeft(25400);
  command->SetTop(12700);
  command->CalcSize();
  TComponentPtr<TppRasterSurface> surface(new TppRasterSurface(nullptr));
  surface->NewPage(101600, 101600, clYellow);
  command->Draw(surface.get());
  EXPECT_EQ(shared->GetPrinterName(), "Office");
  EXPECT_EQ(shared->GetPixelsPerInch(), ppi);
  const TRect rect = surface->CalcDrawCommandBounds(command.get());
  EXPECT_EQ(command->GetDrawRect(), rect);
  // The symbol's white background fills the rectangle, its bars lie inside.
  TBitmap* page = surface->GetBitmap();
  TPixels pixels = PixelsOf(*page);
  const TPixels inside = pixels.Crop(rect);
  EXPECT_TRUE(inside.HasInk());
  EXPECT_EQ(inside.At(1, 1), clWhite);
  EXPECT_EQ(pixels.At(rect.Left - 1, rect.Top + 5), clYellow);
}

// ---- copies and archives ------------------------------------------------------------------------

namespace {

void SetEveryProperty(TppDraw2DBarCode* aCommand) {
  aCommand->SetAlignment(taCenter);
  aCommand->SetAutoScale(false);
  aCommand->SetAutoSize(false);
  aCommand->SetBackgroundColor(clYellow);
  aCommand->SetBarCodeType(bcMaxicode);
  aCommand->SetBarHeight(5);
  aCommand->SetBarHeightToWidth(3);
  aCommand->SetBarWidth(4);
  aCommand->SetCaption("caption");
  aCommand->SetCaptionLayout(tlTop);
  aCommand->SetCarrierCountryCode(840);
  aCommand->SetCarrierPostalCode("AB12");
  aCommand->SetCarrierServiceClass(7);
  aCommand->SetColor(clNavy);
  aCommand->SetData("bytes \xE9\x01");
  aCommand->SetECCLevel(ecLevel5);
  aCommand->SetExtendedSyntax(false);
  aCommand->GetFont()->SetName("Courier New");
  aCommand->GetFont()->SetSize(14);
  aCommand->SetHorPixelsPerMM(3.5L);
  aCommand->SetMode(cmMode5);
  aCommand->SetNumColumns(7);
  aCommand->SetNumRows(12);
  aCommand->SetQuietZone(3);
  aCommand->SetRelativeBarHeight(true);
  aCommand->SetTransparent(true);
  aCommand->SetTruncated(true);
  aCommand->SetVerPixelsPerMM(2.25L);
  aCommand->SetLeft(1000);
  aCommand->SetWidth(30000);
}

// Every published property but BarHeightToWidth, which copies leave out.
void ExpectEveryProperty(const TppDraw2DBarCode* aCommand, Integer aBarHeightToWidth) {
  EXPECT_EQ(aCommand->GetAlignment(), taCenter);
  EXPECT_FALSE(aCommand->GetAutoScale());
  EXPECT_FALSE(aCommand->GetAutoSize());
  EXPECT_EQ(aCommand->GetBackgroundColor(), clYellow);
  EXPECT_EQ(aCommand->GetBarCodeType(), bcMaxicode);
  EXPECT_EQ(aCommand->GetBarHeight(), 5);
  EXPECT_EQ(aCommand->GetBarHeightToWidth(), aBarHeightToWidth);
  EXPECT_EQ(aCommand->GetBarWidth(), 4);
  EXPECT_EQ(aCommand->GetCaption(), "caption");
  EXPECT_EQ(aCommand->GetCaptionLayout(), tlTop);
  EXPECT_EQ(aCommand->GetCarrierCountryCode(), 840);
  EXPECT_EQ(aCommand->GetCarrierPostalCode(), "AB12");
  EXPECT_EQ(aCommand->GetCarrierServiceClass(), 7);
  EXPECT_EQ(aCommand->GetColor(), clNavy);
  EXPECT_EQ(aCommand->GetData(), "bytes \xE9\x01");
  EXPECT_EQ(aCommand->GetECCLevel(), ecLevel5);
  EXPECT_FALSE(aCommand->GetExtendedSyntax());
  EXPECT_EQ(aCommand->GetFont()->GetName(), "Courier New");
  EXPECT_EQ(aCommand->GetFont()->GetSize(), 14);
  EXPECT_EQ(aCommand->GetHorPixelsPerMM(), 3.5L);
  EXPECT_EQ(aCommand->GetMode(), cmMode5);
  EXPECT_EQ(aCommand->GetNumColumns(), 7);
  EXPECT_EQ(aCommand->GetNumRows(), 12);
  EXPECT_EQ(aCommand->GetQuietZone(), 3);
  EXPECT_TRUE(aCommand->GetRelativeBarHeight());
  EXPECT_TRUE(aCommand->GetTransparent());
  EXPECT_TRUE(aCommand->GetTruncated());
  EXPECT_EQ(aCommand->GetVerPixelsPerMM(), 2.25L);
  EXPECT_EQ(aCommand->GetLeft(), 1000);
  EXPECT_EQ(aCommand->GetWidth(), 30000);
}

TppDraw2DBarCode* BarCodeOf(TppPage* aPage) {
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
    if (auto* command = dynamic_cast<TppDraw2DBarCode*>(aPage->DrawCommands(i))) return command;
  return nullptr;
}

}  // namespace

TEST_F(Draw2DBarCode, AssignCopiesEveryPropertyButBarHeightToWidth) {
  TComponentPtr<TppDraw2DBarCode> source(new TppDraw2DBarCode(nullptr));
  SetEveryProperty(source.get());
  TComponentPtr<TppDraw2DBarCode> copy(new TppDraw2DBarCode(nullptr));
  copy->Assign(source.get());
  ExpectEveryProperty(copy.get(), 0);
}

TEST_F(Draw2DBarCode, ArchivedPagesKeepEveryProperty) {
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  auto* original = new TppDraw2DBarCode(nullptr);
  SetEveryProperty(original);
  original->SetPage(page.get());
  const std::string binary = BinaryOf(page.get());
  for (const std::string& form : {binary, TextToBinary(BinaryToCrLfText(binary))}) {
    TComponentPtr<TppPage> back(new TppPage(nullptr));
    ReadBinary(form, back.get());
    TppDraw2DBarCode* copy = BarCodeOf(back.get());
    ASSERT_NE(copy, nullptr);
    ExpectEveryProperty(copy, 3);
    EXPECT_EQ(BinaryOf(back.get()), binary);
  }

  // A fresh command writes none of its defaults.
  TComponentPtr<TppDraw2DBarCode> fresh(new TppDraw2DBarCode(nullptr));
  const std::string text = BinaryToText(BinaryOf(fresh.get()));
  for (const char* absent : {"Alignment", "AutoScale", "BarCodeType", "BarHeight", "BarWidth", "ECCLevel", "Mode",
                             "QuietZone", "Truncated", "Data"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  EXPECT_EQ(GetClass("TppDraw2DBarCode"), TppDraw2DBarCode::StaticClass());
}
