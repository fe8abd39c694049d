// The 2D barcode components: their initial values and size (PDF417 from
// its symbol, MaxiCode from its control), a type change, the caption, the
// settings a symbol refuses (kept out with the symbol's message, silently
// while printing), streaming, the draw command they fill, the data-aware
// barcode, default user names and the palette registration.
//
// Messages are recorded through a user interface installed for the test.
#include "report/barcode/ppBarCode2D.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/barcode/ppBarCodeTexts.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppRegComp.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/TestSupport.h"
#include "tests/report/barcode/BarCodeReportFixture.h"
#include "tests/report/barcode/BarCodeTestSupport.h"
#include "tests/report/generation/DataLayoutSupport.h"
#include "tests/report/generation/GenerationTestSupport.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/printers/ReportPrinterResolution.h"

namespace {

// Screen pixels as thousandths of a millimetre, as the components size.
Integer Microns(Integer aPixels, bool aVertical) {
  return static_cast<Integer>(Round(ppFromScreenPixels(aPixels, utMMThousandths, aVertical, nullptr)));
}

class ppBarCode2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
  }
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  template <class C = Tpp2DBarCode>
  C* Make() {
    return f.AddComponent<C>(band);
  }

  // The message texts shown so far, and forgets them.
  std::vector<std::string> Shown() {
    std::vector<std::string> texts = ui.messages;
    ui.Clear();
    return texts;
  }

  // The PDF417 symbol's columns and rows for aData with the defaults.
  static void SizeOf(const std::string& aData, Integer& aColumns, Integer& aRows) {
    TppQvPDF417Barcode symbol(nullptr);
    symbol.SetCode(aData);
    symbol.GetSize(aColumns, aRows);
  }

  // The height of aText in aBarCode's font on a bitmap.
  static Integer TextHeight(TppCustom2DBarCode* aBarCode, const std::string& aText) {
    TBitmap bitmap;
    bitmap.GetCanvas()->GetFont()->Assign(aBarCode->GetFont());
    return bitmap.GetCanvas()->TextHeight(aText);
  }

  TRecordingUserInterface ui;
  TppUserInterfaceScope scope{ui};
  TGenerationFixture f;
  TppDetailBand* band = f.AddBand<TppDetailBand>();
};

}  // namespace

// ---- initial values and size -------------------------------------------------------------------

TEST_F(ppBarCode2DTest, ANewBarcodeHoldsItsDefaultsAndSizesToItsPDF417Symbol) {
  Tpp2DBarCode* bar = Make();
  EXPECT_EQ(bar->GetData(), "2DBarCode");
  EXPECT_EQ(bar->GetBarCodeType(), bcPDF417);
  EXPECT_TRUE(bar->GetAutoScale());
  EXPECT_EQ(bar->GetBackgroundColor(), clWhite);
  EXPECT_EQ(bar->GetColor(), clBlack);
  EXPECT_EQ(bar->GetBarHeight(), 8);
  EXPECT_EQ(bar->GetBarWidth(), 2);
  EXPECT_EQ(bar->GetCaptionLayout(), tlBottom);
  EXPECT_EQ(bar->GetCarrierCountryCode(), 0);
  EXPECT_EQ(bar->GetCarrierServiceClass(), 0);
  EXPECT_EQ(bar->GetCarrierPostalCode(), "");
  EXPECT_EQ(bar->GetECCLevel(), ecAuto);
  EXPECT_TRUE(bar->GetExtendedSyntax());
  EXPECT_EQ(bar->GetHorPixelsPerMM(), 0);
  EXPECT_EQ(bar->GetVerPixelsPerMM(), 0);
  EXPECT_EQ(bar->GetMode(), cmMode4);
  EXPECT_EQ(bar->GetNumColumns(), 0);
  EXPECT_EQ(bar->GetNumRows(), 0);
  EXPECT_TRUE(bar->GetPrintHumanReadable());
  EXPECT_EQ(bar->GetQuietZone(), 8);
  EXPECT_FALSE(bar->GetRelativeBarHeight());
  EXPECT_FALSE(bar->GetTruncated());
  EXPECT_EQ(bar->GetDrawCommandClass(), TppDraw2DBarCode::StaticClass());
  EXPECT_EQ(bar->GetDefaultPropName(), "Data");
  EXPECT_EQ(bar->GetCaption(), "2DBarCode");

  // Module 2, row height 8, quiet zone 8 all round, the caption below.
  Integer columns = 0, rows = 0;
  SizeOf("2DBarCode", columns, rows);
  ASSERT_GT(columns, 0);
  EXPECT_EQ(bar->GetmmWidth(), Microns(2 * (17 * columns + 69) + 16, false));
  EXPECT_EQ(bar->GetmmHeight(), Microns(TextHeight(bar, "2DBarCode") + 8 * rows + 16, true));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ppBarCode2DTest, MaxiCodeTakesTheDefaultDataAndItsControlsSize) {
  Tpp2DBarCode* bar = Make();
  bar->SetData("other");
  bar->SetBarCodeType(bcMaxicode);
  EXPECT_EQ(bar->GetData(), "2DBarCode");
  EXPECT_EQ(bar->GetmmWidth(), Microns(121, false));
  EXPECT_EQ(bar->GetmmHeight(), Microns(129, true));
  // Back to PDF417: the symbol's size again.
  bar->SetBarCodeType(bcPDF417);
  Integer columns = 0, rows = 0;
  SizeOf("2DBarCode", columns, rows);
  EXPECT_EQ(bar->GetmmWidth(), Microns(2 * (17 * columns + 69) + 16, false));
  auto* db = Make<TppDB2DBarCode>();
  db->SetBarCodeType(bcMaxicode);
  EXPECT_EQ(db->GetData(), "DB2DBarCode");
  EXPECT_TRUE(Shown().empty());
}

// Without the human-readable line there is no caption: the height counts
// the quiet zone where the caption's height was.
TEST_F(ppBarCode2DTest, WithoutHumanReadableTheQuietZoneTakesTheCaptionsPlace) {
  Tpp2DBarCode* bar = Make();
  bar->SetData("12345");
  bar->SetPrintHumanReadable(false);
  EXPECT_EQ(bar->GetCaption(), "");
  Integer columns = 0, rows = 0;
  SizeOf("12345", columns, rows);
  EXPECT_EQ(bar->GetmmHeight(), Microns(8 + 8 * rows + 16, true));
  TppDraw2DBarCode command(nullptr);
  bar->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.GetCaption(), "");
  EXPECT_EQ(command.GetData(), "12345");
}

// ---- refusals ----------------------------------------------------------------------------------

// A value the symbol refuses leaves the component as it was and is told as
// the symbol's error; never while printing.
TEST_F(ppBarCode2DTest, SettingsTheSymbolRefusesAreKeptOutWithItsMessage) {
  Tpp2DBarCode* bar = Make();
  const Integer width = bar->GetmmWidth();
  const Integer height = bar->GetmmHeight();
  bar->SetNumColumns(31);
  EXPECT_EQ(bar->GetNumColumns(), 0);
  bar->SetNumRows(91);
  EXPECT_EQ(bar->GetNumRows(), 0);
  bar->SetBarWidth(0);
  EXPECT_EQ(bar->GetBarWidth(), 2);
  bar->SetQuietZone(-1);
  EXPECT_EQ(bar->GetQuietZone(), 8);
  bar->SetData(std::string(3000, 'x'));
  EXPECT_EQ(bar->GetData(), "2DBarCode");
  EXPECT_EQ(bar->GetmmWidth(), width);
  EXPECT_EQ(bar->GetmmHeight(), height);
  // Sizes no page can hold are refused the same way, not thrown.
  EXPECT_NO_THROW(bar->SetBarWidth(100000));
  EXPECT_EQ(bar->GetBarWidth(), 2);
  EXPECT_NO_THROW(bar->SetQuietZone(1500000000));
  EXPECT_EQ(bar->GetQuietZone(), 8);
  EXPECT_EQ(Shown(), (std::vector<std::string>{ppBarCode2DText::InvalidColumns, ppBarCode2DText::InvalidRows,
                                               ppBarCode2DText::BarWidthBelowOne, ppBarCode2DText::InvalidQuietZone,
                                               ppBarCode2DText::CodeTooLarge, ppBarCode2DText::CodeTooLarge,
                                               ppBarCode2DText::CodeTooLarge}));
  EXPECT_EQ(ui.kinds, std::vector<TMsgDlgType>{});

  // Mode 2 needs a postal code, of nine digits at most.
  bar->SetBarCodeType(bcMaxicode);
  bar->SetMode(cmMode2);
  EXPECT_EQ(bar->GetMode(), cmMode4);
  bar->SetCarrierPostalCode("123456789");
  bar->SetMode(cmMode2);
  EXPECT_EQ(bar->GetMode(), cmMode2);
  bar->SetCarrierPostalCode("123456789012");
  EXPECT_EQ(bar->GetCarrierPostalCode(), "123456789");
  EXPECT_EQ(Shown(), (std::vector<std::string>{ppBarCode2DText::InvalidPostalCode, ppBarCode2DText::InvalidPostalCode}));

  f.report->SetPrinting(true);
  bar->SetQuietZone(-5);
  f.report->SetPrinting(false);
  EXPECT_EQ(bar->GetQuietZone(), 8);
  EXPECT_TRUE(Shown().empty());
}

// ---- the draw command --------------------------------------------------------------------------

TEST_F(ppBarCode2DTest, TheDrawCommandCarriesEverySetting) {
  Tpp2DBarCode* bar = Make();
  bar->SetData("caf\xC3\xA9");  // UTF-8 text; the encoder gets code-page bytes
  bar->SetBackgroundColor(clYellow);
  bar->SetBarHeight(4);
  bar->SetBarWidth(3);
  bar->SetCaptionLayout(tlTop);
  bar->SetECCLevel(ecLevel3);
  bar->SetExtendedSyntax(false);
  bar->SetNumColumns(5);
  bar->SetNumRows(0);
  bar->SetQuietZone(4);
  bar->SetTruncated(true);
  bar->SetColor(clNavy);
  bar->SetAlignment(taCenter);
  bar->SetTransparent(true);
  bar->SetCarrierCountryCode(276);
  bar->SetCarrierServiceClass(5);
  bar->SetCarrierPostalCode("80331");
  bar->SetMode(cmMode6);
  bar->SetHorPixelsPerMM(4);
  bar->SetVerPixelsPerMM(5);
  bar->SetAutoScale(false);
  ASSERT_TRUE(Shown().empty());

  TppDraw2DBarCode command(nullptr);
  bar->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.GetData(), "caf\xE9");
  EXPECT_EQ(command.GetCaption(), "caf\xC3\xA9");
  EXPECT_EQ(command.GetBarCodeType(), bcPDF417);
  EXPECT_EQ(command.GetBackgroundColor(), clYellow);
  EXPECT_EQ(command.GetBarHeight(), 4);
  EXPECT_EQ(command.GetBarWidth(), 3);
  EXPECT_EQ(command.GetCaptionLayout(), tlTop);
  EXPECT_EQ(command.GetECCLevel(), ecLevel3);
  EXPECT_FALSE(command.GetExtendedSyntax());
  EXPECT_EQ(command.GetNumColumns(), 5);
  EXPECT_EQ(command.GetQuietZone(), 4);
  EXPECT_TRUE(command.GetTruncated());
  EXPECT_EQ(command.GetColor(), clNavy);
  EXPECT_EQ(command.GetAlignment(), taCenter);
  EXPECT_TRUE(command.GetTransparent());
  EXPECT_EQ(command.GetCarrierCountryCode(), 276);
  EXPECT_EQ(command.GetCarrierServiceClass(), 5);
  EXPECT_EQ(command.GetCarrierPostalCode(), "80331");
  EXPECT_EQ(command.GetMode(), cmMode6);
  EXPECT_EQ(command.GetHorPixelsPerMM(), 4);
  EXPECT_EQ(command.GetVerPixelsPerMM(), 5);
  EXPECT_FALSE(command.GetAutoScale());
  EXPECT_EQ(command.GetFont()->GetName(), bar->GetFont()->GetName());
  // Measured: the component's size.
  EXPECT_EQ(command.GetWidth(), bar->GetmmWidth());
  EXPECT_EQ(command.GetHeight(), bar->GetmmHeight());
}

// ---- the data-aware barcode --------------------------------------------------------------------

TEST_F(ppBarCode2DTest, ADataBarcodeShowsItsFieldAndWithoutDataPrintsAnEmptyCode) {
  TMemoryPipeline* rows = NewDataPipeline(f.owner, "plRows", {{"Text"}, {"Number", dtInteger}},
                                          {{Variant("label text"), Variant(Integer{4711})}});
  rows->Open();
  for (const auto& [field, data] : {std::pair<const char*, std::string>{"Text", "label text"}, {"Number", "4711"}}) {
    SCOPED_TRACE(field);
    auto* db = Make<TppDB2DBarCode>();
    db->SetDataPipeline(rows);
    db->SetDataField(field);
    EXPECT_EQ(db->GetData(), data);
    EXPECT_EQ(db->GetCaption(), data);
  }
  rows->Close();

  auto* db = Make<TppDB2DBarCode>();
  db->AddState(pstDesigning);
  db->SetDataField("Code");
  EXPECT_EQ(db->GetData(), "DB2DBarCode");
  f.report->SetPrinting(true);
  TppDraw2DBarCode command(nullptr);
  db->PropertiesToDrawCommand(&command);
  f.report->SetPrinting(false);
  EXPECT_EQ(command.GetData(), "");
  // The symbol holds its length descriptor only.
  TppQvPDF417Barcode symbol(nullptr);
  command.ApplyTo(&symbol);
  EXPECT_EQ(symbol.GetCodewordCount(), 1);
  EXPECT_TRUE(Shown().empty());
}

// ---- streams -----------------------------------------------------------------------------------

TEST_F(ppBarCode2DTest, ALayoutKeepsEverySettingAndWritesOnlyWhatDiffers) {
  auto* report = new TppReport(f.owner);
  report->SetName("rpCodes");
  auto* detail = new TppDetailBand(f.owner);
  detail->SetName("ppDetail");
  detail->SetReport(report);
  auto* plain = new Tpp2DBarCode(f.owner);
  plain->SetName("bcPlain");
  plain->SetBand(detail);
  auto* full = new Tpp2DBarCode(f.owner);
  full->SetName("bcFull");
  full->SetBand(detail);
  full->SetData("full \\X41");
  full->SetBarHeight(5);
  full->SetBarWidth(3);
  full->SetECCLevel(ecLevel4);
  full->SetNumColumns(6);
  full->SetQuietZone(2);
  full->SetTruncated(true);
  full->SetCaptionLayout(tlCenter);
  full->SetPrintHumanReadable(false);
  full->SetBackgroundColor(clAqua);
  full->SetColor(clMaroon);
  auto* empty = new Tpp2DBarCode(f.owner);
  empty->SetName("bcEmpty");
  empty->SetBand(detail);
  empty->SetData("");
  auto* maxi = new Tpp2DBarCode(f.owner);
  maxi->SetName("bcMaxi");
  maxi->SetBand(detail);
  maxi->SetBarCodeType(bcMaxicode);
  maxi->SetCarrierPostalCode("AB12CD");
  maxi->SetMode(cmMode3);
  maxi->SetCarrierCountryCode(826);
  maxi->SetCarrierServiceClass(1);
  ASSERT_EQ(Shown(), std::vector<std::string>{});

  const std::string text = BinaryToText(BinaryOf(report));
  const auto part = [&text](const std::string& aName) {
    const size_t at = text.find("object " + aName + ": Tpp2DBarCode");
    const size_t end = text.find("object ", at + 1);
    return at == std::string::npos ? std::string() : text.substr(at, end == std::string::npos ? end : end - at);
  };
  const std::string plainText = part("bcPlain");
  for (const char* stored : {"BarCodeType = bcPDF417", "Data = '2DBarCode'"})
    EXPECT_NE(plainText.find(stored), std::string::npos) << stored << "\n" << plainText;
  for (const char* absent : {"AutoScale", "BarHeight", "BarWidth", "ECCLevel", "Mode", "NumColumns", "QuietZone",
                             "Truncated", "PrintHumanReadable", "Color", "ExtendedSyntax"})
    EXPECT_EQ(plainText.find(std::string("      ") + absent + " = "), std::string::npos) << absent << "\n" << plainText;
  EXPECT_NE(part("bcEmpty").find("Data = ''"), std::string::npos) << part("bcEmpty");

  // Read back silently, as written.
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  ui.Clear();
  auto* back = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(text), nullptr));
  ASSERT_NE(back, nullptr);
  TComponentPtr<TComponent> holder(back);
  const auto find = [back](const std::string& aName) {
    return dynamic_cast<Tpp2DBarCode*>(back->GetOwner() ? back->GetOwner()->FindComponent(aName)
                                                        : back->FindComponent(aName));
  };
  Tpp2DBarCode* fullBack = find("bcFull");
  ASSERT_NE(fullBack, nullptr);
  EXPECT_EQ(fullBack->GetData(), "full \\X41");
  EXPECT_EQ(fullBack->GetBarHeight(), 5);
  EXPECT_EQ(fullBack->GetBarWidth(), 3);
  EXPECT_EQ(fullBack->GetECCLevel(), ecLevel4);
  EXPECT_EQ(fullBack->GetNumColumns(), 6);
  EXPECT_EQ(fullBack->GetQuietZone(), 2);
  EXPECT_TRUE(fullBack->GetTruncated());
  EXPECT_EQ(fullBack->GetCaptionLayout(), tlCenter);
  EXPECT_FALSE(fullBack->GetPrintHumanReadable());
  EXPECT_EQ(fullBack->GetBackgroundColor(), clAqua);
  EXPECT_EQ(fullBack->GetColor(), clMaroon);
  EXPECT_EQ(fullBack->GetmmWidth(), full->GetmmWidth());
  EXPECT_EQ(fullBack->GetmmHeight(), full->GetmmHeight());
  ASSERT_NE(find("bcEmpty"), nullptr);
  EXPECT_EQ(find("bcEmpty")->GetData(), "");
  Tpp2DBarCode* maxiBack = find("bcMaxi");
  ASSERT_NE(maxiBack, nullptr);
  EXPECT_EQ(maxiBack->GetBarCodeType(), bcMaxicode);
  EXPECT_EQ(maxiBack->GetMode(), cmMode3);
  EXPECT_EQ(maxiBack->GetCarrierPostalCode(), "AB12CD");
  EXPECT_EQ(maxiBack->GetCarrierCountryCode(), 826);
  EXPECT_EQ(maxiBack->GetCarrierServiceClass(), 1);
  // The data a type change would have replaced is read as written.
  EXPECT_EQ(maxiBack->GetData(), "2DBarCode");
  EXPECT_EQ(BinaryToText(BinaryOf(back)), text);
  EXPECT_TRUE(Shown().empty());
}

// ---- names and registration --------------------------------------------------------------------

TEST_F(ppBarCode2DTest, TheDefaultUserNameIsTwoAndTheNameWithoutItsFirstThreeLetters) {
  Tpp2DBarCode* first = Make();
  first->SetName("pp2DBarCode1");
  EXPECT_EQ(first->GetDefaultUserName(), "TwoDBarCode1");
  first->SetUserName(first->GetDefaultUserName());
  // A second whose name gives the same user name gets one of its own.
  Tpp2DBarCode* second = Make();
  second->SetName("xx2DBarCode1");
  const std::string name = second->GetDefaultUserName();
  EXPECT_NE(name, "TwoDBarCode1");
  EXPECT_EQ(name.rfind("TwoDBarCode", 0), 0u) << name << " " << second->GetName();
}

TEST_F(ppBarCode2DTest, TheBarcodesAreOnThePaletteAndKnownToStreams) {
  struct Case {
    const char* name;
    TClass cls;
    const char* page;
  };
  const Case cases[] = {{"Tpp2DBarCode", Tpp2DBarCode::StaticClass(), "Standard Components"},
                        {"TppDB2DBarCode", TppDB2DBarCode::StaticClass(), "Data Components"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetClass(c.name), c.cls);
    TppRegComponent* entry = ppFindRegisteredComponent(c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetToolbarName(), c.page);
    EXPECT_EQ(entry->GetToolbarPosition(), 10);
  }
  EXPECT_EQ(GetClass("TppDraw2DBarCode"), TppDraw2DBarCode::StaticClass());
}

// ---- a report printed to PDF -------------------------------------------------------------------

namespace {

class Report2DBarCode : public TBarCodeReportTest {
 protected:
  // Prints the report to aFile (PrintToPdf); its page 1 at 300 dpi.
  TPixels PrintedPageOne(const std::string& aFile) {
    PrintToPdf(aFile);
    return RenderPdfPage(aFile, 1, Path("page"));
  }

  // Strips of aHeight from the top margin of aPage, read alone by
  // ZXingReader as PDF417.
  std::vector<std::vector<TDecoded>> ReadStrips(const TPixels& aPage, Integer aHeight, size_t aCount) {
    std::vector<TDecodeJob> jobs;
    for (size_t i = 0; i < aCount; ++i) {
      const Integer top = 10000 + static_cast<Integer>(i) * aHeight;
      const std::string png = Path("strip" + std::to_string(i) + ".png");
      EXPECT_TRUE(WritePng(aPage.Crop(Rect(0, At300(top), aPage.width, At300(top + aHeight))), png));
      jobs.push_back({png, TDecoder::ZXing, {"PDF417"}});
    }
    return DecodeAll(jobs);
  }

};

// A PDF417 barcode of the layout: aLines are its own settings.
std::string BarCode2D(const std::string& aName, Integer aTop, const std::string& aData, const std::string& aLines) {
  return "    object " + aName + ": Tpp2DBarCode\n"
         "      BarCodeType = bcPDF417\n"
         "      Data = '" + aData + "'\n" + aLines +
         "      mmLeft = 5000\n"
         "      mmTop = " + std::to_string(aTop) + "\n"
         "    end\n";
}

}  // namespace

// PDF417 symbols at several levels, compact and full, numeric, text and
// bytes, printed to a PDF file: each reads back from the page rendered at
// 300 dpi as the data it was printed from.
TEST_F(Report2DBarCode, PDF417AtSeveralLevelsReadsFromThePDF) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  struct Case {
    std::string data;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"2DBarCode", ""},
      {"Level 0, compact", "      ECCLevel = ecLevel0\n      Truncated = True\n"},
      {"12345678901234567890123456789012345", "      ECCLevel = ecLevel3\n"},
      {"Level 5 with four columns", "      ECCLevel = ecLevel5\n      NumColumns = 4\n"},
      {"no caption, compact", "      PrintHumanReadable = False\n      Truncated = True\n"},
  };
  constexpr Integer kStrip = 50000;
  std::string layout =
      A4Report("") +
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 260000\n";
  for (size_t i = 0; i < cases.size(); ++i)
    layout += BarCode2D("bc" + std::to_string(i), static_cast<Integer>(i) * kStrip + 3000, cases[i].data,
                        cases[i].lines);
  layout += "  end\nend\n";
  report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(layout), nullptr));
  ASSERT_NE(report, nullptr);
  const TPixels page = PrintedPageOne(Path("pdf417.pdf"));
  ASSERT_GT(page.width, 0);
  const std::vector<std::vector<TDecoded>> read = ReadStrips(page, kStrip, cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].data);
    ASSERT_EQ(read[i].size(), 1u) << Describe(read[i]);
    EXPECT_EQ(read[i][0].text, cases[i].data);
  }
  KeepPictures(temp);
}

// The 2D symbols with the report's printer measuring at each resolution of
// the axis: a PDF417 symbol reads back from the PDF, and its ink and a
// MaxiCode symbol's lie inside the boxes they were measured for. (Both are
// sized in screen pixels whatever the printer; ZXingReader reads MaxiCode
// only from a clean picture of the symbol alone, which a PDF rendered by
// poppler is not.)
class Report2DBarCodeAtPrinterResolution : public Report2DBarCode, public TReportPrinterResolutionParam {
 protected:
  void SetUp() override {
    Report2DBarCode::SetUp();
    MeasureAtParam();
  }
};

TEST_P(Report2DBarCodeAtPrinterResolution, PDF417ReadsAndBothSymbolsLieInsideTheirBoxesInThePDF) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  constexpr Integer kStrip = 50000;
  const std::string layout =
      A4Report(kReportPrinterOnScreenEntry) +
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 260000\n" +
      BarCode2D("bcPDF417", 3000, "Printer axis 417", "") +
      BarCode2D("bcMaxi", kStrip + 3000, "Printer axis maxi", "      BarCodeType = bcMaxicode\n") + "  end\nend\n";
  report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(layout), nullptr));
  ASSERT_NE(report, nullptr);
  MeasureRunAtParam(report);
  std::map<std::string, TRect> boxes;
  CollectBarCodeBoxes(report, boxes);
  const TPixels page = PrintedPageOne(Path("axis.pdf"));
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(boxes.size(), 2u);
  ExpectInkInsideBoxes(page, boxes, 3000);
  const std::vector<std::vector<TDecoded>> read = ReadStrips(page, kStrip, 1);
  KeepPictures(temp);
  ASSERT_EQ(read[0].size(), 1u) << Describe(read[0]);
  EXPECT_EQ(read[0][0].text, "Printer axis 417");
}

INSTANTIATE_TEST_SUITE_P(ReportPrinter, Report2DBarCodeAtPrinterResolution, ReportPrinterResolutions(),
                         ReportPrinterResolutionName);

// A value beyond what a symbol holds does not end the print run: its band
// shows the symbol's background only, the others print and read, and
// nothing is shown while the report prints.
TEST_F(Report2DBarCode, AValueBeyondCapacityPrintsTheBackgroundAndTheRunGoesOn) {
  ASSERT_TRUE(OracleInstalled("ZXingReader"));
  TMemoryPipeline* pipeline = NewDataPipeline(
      owner, "plCodes", {{"Code"}}, {{Variant("first row")}, {Variant(std::string(3000, 'x'))}, {Variant("third row")}});
  constexpr Integer kBand = 40000;
  const std::string layout =
      A4Report("  AutoStop = False\n"
               "  DataPipeline = plCodes\n") +
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = " + std::to_string(kBand) + "\n"
      "    object ppDB2DBarCode1: TppDB2DBarCode\n"
      "      BarCodeType = bcPDF417\n"
      "      DataField = 'Code'\n"
      "      DataPipeline = plCodes\n"
      "      mmLeft = 5000\n"
      "      mmTop = 3000\n"
      "    end\n"
      "  end\n"
      "end\n";
  report = ReadLayoutWithPipelines(layout, {pipeline});
  ASSERT_NE(report, nullptr);
  TRecordingUserInterface ui;
  TPixels page;
  {
    TppUserInterfaceScope scope(ui);
    page = PrintedPageOne(Path("capacity.pdf"));
  }
  EXPECT_EQ(ui.messages, std::vector<std::string>{});
  ASSERT_GT(page.width, 0);
  const std::vector<std::vector<TDecoded>> read = ReadStrips(page, kBand, 3);
  ASSERT_EQ(read[0].size(), 1u) << Describe(read[0]);
  EXPECT_EQ(read[0][0].text, "first row");
  EXPECT_TRUE(read[1].empty()) << Describe(read[1]);
  ASSERT_EQ(read[2].size(), 1u) << Describe(read[2]);
  EXPECT_EQ(read[2][0].text, "third row");
  KeepPictures(temp);
  report->Free();
  report = nullptr;
}
