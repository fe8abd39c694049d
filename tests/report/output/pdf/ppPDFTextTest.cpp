// Texts as PDF operators: the operator text of the single-line cases
// (alignment, auto-size, border, decoration, rotation, characters outside the
// fonts' code page), and whole documents checked by qpdf, poppler's fonts
// list and word boxes against where the printer device draws the same words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/TestSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/io/Streams.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFFont.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pdf/ppPDFText.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppRotatedText.h"

namespace {

// 25400 microns (one inch) is 72.00004 points with the writer's inch factor.
constexpr Integer kInch = 25400;

std::string Lines(std::initializer_list<std::string> aLines) {
  std::string text;
  for (const std::string& line : aLines) text += line + "\r\n";
  return text;
}

TComponentPtr<TppDrawText> MakeText(const std::string& aText, Integer aLeft, Integer aTop, Integer aWidth,
                                    Integer aHeight, Integer aSize = 12) {
  TComponentPtr<TppDrawText> text{new TppDrawText(nullptr)};
  text->SetText(aText);
  text->SetLeft(aLeft);
  text->SetTop(aTop);
  text->SetWidth(aWidth);
  text->SetHeight(aHeight);
  text->GetFont()->SetName("Arial");
  text->GetFont()->SetSize(aSize);
  text->GetFont()->SetColor(clBlue);
  text->SetColor(clYellow);
  return text;
}

// Renders texts through the registered text renderer with the "Screen"
// printer measuring at 96 pixels per inch (a 12-point em is 16 pixels).
class PDFText : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 96; });
    printer.SetPrinterName("Screen");
  }
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  std::string Render(TppDrawCommand* aCommand, double aPageHeight = 720) {
    TMemoryStream stream;
    TppPDFRendererManager manager;
    TppPDFRenderer* renderer = manager.GetRenderer(aCommand);
    if (!renderer) return "no renderer";
    renderer->SetXref(&xref);
    renderer->SetPrinter(&printer);
    renderer->SetContentStream(&stream);
    renderer->SetPageHeight(aPageHeight);
    renderer->SetDrawCommand(aCommand);
    renderer->Render();
    return std::string(static_cast<const char*>(stream.GetMemory()), static_cast<size_t>(stream.GetSize()));
  }

  // The canvas width of aText in Arial aSize on the measuring printer.
  Integer CanvasWidth(const std::string& aText, Integer aSize = 12) {
    TCanvas* canvas = printer.GetCanvas();
    TFont font;
    font.SetName("Arial");
    font.SetSize(aSize);
    canvas->GetFont()->Assign(&font);
    return canvas->TextWidth(aText);
  }

  TppPrinter printer;
  TMemoryStream file;
  TppPDFXref xref{&file, &printer};
};

}  // namespace

TEST_F(PDFText, RegisteredForTextsAndTheirSubclasses) {
  for (TClass c : {TppDrawText::StaticClass(), TppDrawVariable::StaticClass(), TppDrawCalc::StaticClass()})
    EXPECT_EQ(TppPDFRendererManager::GetRendererClass(c), ppPDFRendererClass<TppPDFRendererText>()) << c->ClassName();
}

// A label one inch wide and a quarter inch high at (1 in, 1 in) on a page
// 720 points high: background, clip, font, origin at the baseline.
TEST_F(PDFText, OpaqueLabelPaintsClipsAndWritesAtTheBaseline) {
  auto text = MakeText("a(b)\\c", kInch, kInch, kInch, kInch / 4);
  // Arial 12 at 96 pixels per inch: ascent 14 pixels = 10.5 points; the
  // baseline 720 - 72.00004 - 10.5 = 637.49996, to two decimals 637.5.
  EXPECT_EQ(Render(text.get()),
            Lines({"q", "1 w", "1.0 1.0 0.0 rg", "72.0 630.0 72.0 18.0 re", "f",
                   "72.00004 647.99996 m", "143.50008 647.99996 l", "143.50008 629.99995 l",
                   "72.00004 629.99995 l", "72.00004 647.99996 l", "W", "n", "0.0 0.0 1.0 rg", "BT", "/Arial 12 Tf",
                   "72.00004 637.5 Td",
                   "(a\\(b\\)\\\\c) Tj", "ET", "Q"}));
  EXPECT_EQ(xref.GetFontManager().FontCount(), 1);
}

// The font size is written as a whole number; a font of no size is measured
// and printed at the font system's default of 8 points, and written so.
TEST_F(PDFText, FontSizeSelection) {
  for (const auto& [size, written] : {std::pair<Integer, const char*>{12, "/Arial 12 Tf"}, {-10, "/Arial 10 Tf"},
                                      {0, "/Arial 8 Tf"}}) {
    auto text = MakeText("Size", 0, 0, kInch, kInch / 4, size);
    const std::string out = Render(text.get());
    EXPECT_NE(out.find(Lines({"BT", written})), std::string::npos) << size << "\n" << out;
  }
}

// The background and border follow the measured text of a transparent or
// auto-sized label; neither gets a clip.
TEST_F(PDFText, AutoSizeAndTransparentCases) {
  const double textWidth = TppPDFUtils::PixelsToPoints(CanvasWidth("Total"), 96);
  struct Case {
    bool transparent;
    TAlignment alignment;
    bool background;
    double boxLeft;  // points, of the background and border
  };
  const Case cases[] = {
      {true, taLeftJustify, false, 72.00004},
      {false, taLeftJustify, true, 72.00004},
      {true, taRightJustify, false, 216.00012 - textWidth},
      {true, taCenter, false, 144.00008 - textWidth / 2},
  };
  for (const Case& c : cases) {
    auto text = MakeText("Total", kInch, kInch, 2 * kInch, kInch / 4);
    text->SetAutoSize(true);
    text->SetTransparent(c.transparent);
    text->SetAlignment(c.alignment);
    TppBorder border;
    border.SetVisible(true);
    border.SetBorderPositions({bpLeft});
    border.SetWeight(1);
    text->SetBorder(&border);
    const std::string out = Render(text.get());
    SCOPED_TRACE(out);
    EXPECT_EQ(out.find("\r\nW\r\n"), std::string::npos);
    EXPECT_EQ(out.find(" re\r\n") != std::string::npos, c.background);
    // The border's left side runs half its weight inside the text's left.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("Q\r\nq\r\n/GS1 gs\r\n1.0 w\r\n\\[\\] 0 d\r\n0.0 0.0 0.0 RG\r\n"
                                                     "([0-9.]+) [0-9.]+ m\r\n")));
    EXPECT_NEAR(std::stod(m[1].str()), c.boxLeft + 0.5, 0.02);
  }
}

// x of the origin: the box's left, moved right by the slack left of the
// measured width (the canvas width plus a small allowance) for right and
// centred labels, and by a left border's weight for a left one; y drops by a
// top border's weight.
TEST_F(PDFText, OriginFollowsAlignmentAndBorder) {
  // At 96 pixels per inch the allowance is round(96 x 0.07) = 7 pixels.
  const double measured = TppPDFUtils::PixelsToPoints(CanvasWidth("Amount") + 7, 96);
  struct Case {
    TAlignment alignment;
    TppBorderPositionSet sides;
    double x;
    double y;
  };
  const Case cases[] = {
      {taLeftJustify, {}, 72.00004, 637.5},
      {taRightJustify, {}, 72.00004 + 144.00008 - measured, 637.5},
      {taCenter, {}, 72.00004 + (144.00008 - measured) / 2, 637.5},
      {taLeftJustify, {bpLeft, bpTop}, 74.00004, 635.5},
      {taRightJustify, {bpLeft}, 70.00004 + 144.00008 - measured, 637.5},
      {taCenter, {bpLeft}, 72.00004 + (144.00008 - measured) / 2, 637.5},
  };
  for (const Case& c : cases) {
    auto text = MakeText("Amount", kInch, kInch, 2 * kInch, kInch / 4);
    text->SetAlignment(c.alignment);
    TppBorder border;
    border.SetVisible(!c.sides.Empty());
    border.SetBorderPositions(c.sides);
    border.SetWeight(2);
    text->SetBorder(&border);
    const std::string out = Render(text.get());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\n([-0-9.]+) ([-0-9.]+) Td\r\n"))) << out;
    EXPECT_NEAR(std::stod(m[1].str()), c.x, 0.00001) << out;
    EXPECT_NEAR(std::stod(m[2].str()), c.y, 0.00001) << out;
  }
}

// A word-wrapped text that is no memo is written line by line, clipped to
// its box, with the font's own line spacing: the command's Leading belongs
// to memos only.
TEST_F(PDFText, WordWrappedTextUsesTheFontsLineSpacing) {
  auto text = MakeText("", kInch, kInch, kInch, kInch);
  text->SetWordWrap(true);
  text->SetLeading(kInch);
  text->GetWrappedText()->Add("first");
  text->GetWrappedText()->Add("second");
  CanvasWidth("");  // selects Arial 12 on the measuring canvas
  TTextMetric tm;
  printer.GetCanvas()->GetTextMetrics(tm);
  const std::string out = Render(text.get());
  EXPECT_NE(out.find("\r\nW\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(Lines({TppPDFUtils::FormatNumber(TppPDFUtils::PixelsToPoints(
                                tm.tmHeight + tm.tmExternalLeading, 96)) + " TL"})),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(Lines({"(first) Tj T*", "(second) Tj T*", "ET"})), std::string::npos) << out;
}

// At 600 pixels per inch the allowance is round(600 x 0.01) = 6 pixels: a
// right-aligned label ends 6 pixels (0.72 points) short of its box.
TEST_F(PDFText, RightAlignedLabelKeepsSixPrinterPixelsAt600Dpi) {
  ppSetScreenResolutionProvider([] { return 600; });
  auto text = MakeText("Sum", 0, 0, 100 * kInch / 72, kInch / 4);
  text->SetAlignment(taRightJustify);
  const std::string out = Render(text.get());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("\n([-0-9.]+) [-0-9.]+ Td\r\n"))) << out;
  const double width = TppPDFUtils::PixelsToPoints(CanvasWidth("Sum"), 600);
  EXPECT_NEAR(std::stod(m[1].str()) + width, TppPDFUtils::MicronsToPoints(100 * kInch / 72) - 0.72, 0.00001);
}

// Underline 2 points below the baseline, strike-out a quarter of the text
// height above it, both the measured width long and in the font colour,
// after the text object and inside the saved state.
TEST_F(PDFText, UnderlineAndStrikeOutFollowTheText) {
  auto text = MakeText("Line", kInch, kInch, kInch, kInch / 4);
  text->SetTransparent(true);
  text->GetFont()->SetStyle(TFontStyles{fsUnderline, fsStrikeOut});
  const double width = TppPDFUtils::PixelsToPoints(CanvasWidth("Line") + 7, 96);
  const std::string right = TppPDFUtils::FormatNumber(72.00004 + width);
  // Text height 17 pixels = 12.75 points; a quarter 3.1875.
  const std::string out = Render(text.get());
  EXPECT_NE(out.find(Lines({"(Line) Tj", "ET", "1 w", "0.0 0.0 1.0 RG", "72.00004 635.5 m", right + " 635.5 l", "S",
                            "1 w", "0.0 0.0 1.0 RG", "72.00004 640.6875 m", right + " 640.6875 l", "S", "Q"})),
            std::string::npos)
      << out;
  // An empty text gets neither rule, as on the printer.
  text->SetText("");
  EXPECT_NE(Render(text.get()).find(Lines({"() Tj", "ET", "Q"})), std::string::npos);
}

// The code page's characters are written as its single bytes in the
// command's font; every other character is shown from a glyph font of the
// same face (codes from 33 in the order the characters are first met), and
// the command's font is selected again after it. An invalid byte stays '?'.
TEST_F(PDFText, TextIsWrittenInTheFontsCodePageAndGlyphFonts) {
  struct Case {
    const char* text;
    std::string written;
  };
  const Case cases[] = {
      {"Račun", "(Ra) Tj /Arial_G1 12 Tf <21> Tj /Arial 12 Tf (un) Tj"},
      {"5 \xE2\x82\xAC", "(5 \x80) Tj"},           // the euro sign is 0x80
      {"Gr\xC3\xBC\xC3\x9F" "e", "(Gr\xFC\xDF" "e) Tj"},  // ü and ß, nothing inserted
      // CJK and an emoji; č keeps its code.
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80č)", "/Arial_G1 12 Tf <222321> Tj /Arial 12 Tf (\\)) Tj"},
      {"đ\xFF" "đ", "/Arial_G1 12 Tf <24> Tj /Arial 12 Tf (?) Tj /Arial_G1 12 Tf <24> Tj /Arial 12 Tf"},
      // Line breaks keep their bytes and the operator on its line.
      {"a\r\nb\rc\nd", "(a\\r\\nb\\rc\\nd) Tj"},
  };
  for (const Case& c : cases) {
    auto text = MakeText(c.text, 0, 0, kInch, kInch / 4);
    const std::string out = Render(text.get());
    EXPECT_NE(out.find("\r\n" + c.written + "\r\n"), std::string::npos) << out;
  }
  std::vector<std::string> fonts;
  for (const TppPDFResource& font : xref.GetFonts()) fonts.push_back(font.Name);
  EXPECT_EQ(fonts, (std::vector<std::string>{"Arial", "Arial_G1"}));
}

// A rotated label turns the coordinate system before the text object opens
// and writes the text at the new origin.
TEST_F(PDFText, RotatedLabelTurnsTheCoordinateSystem) {
  struct Case {
    Integer angle;
    std::string rotation;
  };
  const Case cases[] = {
      {90, "0.0 1.0 -1.0 0.0 0 0 cm"},
      {180, "-1.0 0.0 0.0 -1.0 0 0 cm"},
      {45, "0.71 0.71 -0.71 0.71 0 0 cm"},
  };
  for (const Case& c : cases) {
    auto text = MakeText("Up", kInch, kInch, kInch / 4, kInch);
    text->SetAngle(c.angle);
    text->SetTransparent(true);
    const std::string out = Render(text.get());
    SCOPED_TRACE(out);
    const size_t rotation = out.find("\r\n" + c.rotation + "\r\n");
    ASSERT_NE(rotation, std::string::npos);
    EXPECT_LT(out.find(" cm\r\n"), rotation);
    EXPECT_LT(rotation, out.find("BT\r\n"));
    EXPECT_NE(out.find(Lines({"/Arial 12 Tf", "0.0 0.0 Td", "(Up) Tj", "ET", "Q"})), std::string::npos);
  }
}

// A border moves a turned text's origin off the sides that meet its start:
// by the weight along the baseline, and across it when only one of the two
// sides is there.
TEST_F(PDFText, BorderMovesTheTurnedOrigin) {
  struct Case {
    Integer angle;
    TppBorderPositionSet sides;
    const char* move;
  };
  const Case cases[] = {
      {90, {bpLeft}, "2.0 -2.0 Td"},    {90, {bpBottom}, "2.0 2.0 Td"},   {90, {bpLeft, bpBottom}, "2.0 0.0 Td"},
      {90, {bpTop, bpRight}, "0.0 0.0 Td"},
      {180, {bpRight}, "2.0 2.0 Td"},   {180, {bpBottom}, "2.0 -2.0 Td"}, {180, {bpRight, bpBottom}, "2.0 0.0 Td"},
      {270, {bpRight}, "2.0 -2.0 Td"},  {270, {bpTop}, "2.0 2.0 Td"},     {270, {bpRight, bpTop}, "2.0 0.0 Td"},
      {300, {bpLeft}, "2.0 2.0 Td"},    {300, {bpTop}, "2.0 -2.0 Td"},    {300, {bpLeft, bpTop}, "2.0 0.0 Td"},
  };
  for (const Case& c : cases) {
    auto text = MakeText("Side", kInch, kInch, kInch / 4, kInch);
    text->SetAngle(c.angle);
    TppBorder border;
    border.SetVisible(true);
    border.SetBorderPositions(c.sides);
    border.SetWeight(2);
    text->SetBorder(&border);
    const std::string out = Render(text.get());
    EXPECT_NE(out.find(Lines({"/Arial 12 Tf", c.move, "(Side) Tj"})), std::string::npos)
        << c.angle << " " << c.sides.Bits() << "\n" << out;
  }
}

namespace {

// A printer device that draws on the measuring printer's own canvas and
// notes, for each word of each text it draws, where the word starts and
// where its baseline lies (printer pixels).
class TWordPrinterDevice : public TppPrinterDevice {
 public:
  TWordPrinterDevice() : TppPrinterDevice(nullptr) {}

  // For a text turned a quarter left: x is the word's start measured down
  // the page and baseline runs across it.
  struct TWord {
    double x = 0;
    double baseline = 0;
  };
  std::map<std::string, TWord> words;
  // Each command's device rectangle once drawn (auto-sized texts take the
  // rectangle of their measured text).
  std::vector<TRect> rects;

  bool RenderCommand(TppDrawCommand* aCommand) override {
    const bool drawn = TppPrinterDevice::RenderCommand(aCommand);
    rects.push_back(aCommand->GetDrawRect());
    if (auto* text = dynamic_cast<TppDrawText*>(aCommand)) {
      TCanvas* canvas = Canvas();
      TTextMetric tm;
      canvas->GetTextMetrics(tm);
      const TRect rect = text->GetDrawRect();
      const std::string& line = text->GetText();
      if (text->GetAngle() == 90) {
        // Turned a quarter left the text runs upwards from the start point;
        // its baseline lies the ascent to the right of the start point.
        const TPoint start = TppRotatedText::CalcOrigin(nullptr, line, text->GetBorder(), 0, false, 90,
                                                        text->GetHeight(), text->GetWidth(), text->GetFont());
        const auto px = [this](Integer aMicrons, bool aVertical) {
          return static_cast<double>(
              static_cast<Integer>(ppFromMMThousandths(aMicrons, utPrinterPixels, aVertical, GetPrinter())));
        };
        const double x = rect.Left + px(start.X, false);
        const double y = rect.Top + px(start.Y, true);
        std::istringstream in(line);
        std::string word;
        size_t from = 0;
        while (in >> word) {
          const size_t at = line.find(word, from);
          from = at + word.size();
          words[word] = {y - canvas->TextWidth(line.substr(0, at)), x + tm.tmAscent};
        }
        return drawn;
      }
      std::istringstream in(line);
      std::string word;
      size_t from = 0;
      while (in >> word) {
        const size_t at = line.find(word, from);
        from = at + word.size();
        words[word] = {static_cast<double>(rect.Left + canvas->TextWidth(line.substr(0, at))),
                       static_cast<double>(rect.Top + tm.tmAscent)};
      }
    }
    return drawn;
  }

 protected:
  void PrinterStartDoc() override {}
  void PrinterEndDoc() override {}
  void PrinterAbortDoc() override {}
  void PrinterStartPage() override {}
  void PrinterEndPage() override {}
  TCanvas* PrinterCanvas() override { return GetPrinter()->GetCanvas(); }
  TRect PrinterPageOffset() override { return Rect(0, 0, 0, 0); }
};

// Labels on a page 100 x 80 mm in three faces, sizes and styles.
void AddLabels(TppPage* aPage) {
  TppPrinterSetup* setup = aPage->GetPrinterSetup();
  setup->SetUnits(utMillimeters);
  setup->SetOrientation(poPortrait);
  setup->SetPaperWidth(100);
  setup->SetPaperHeight(80);
  struct Label {
    const char* text;
    const char* face;
    Integer size;
    bool bold;
    Integer left;
    Integer top;
  };
  const Label labels[] = {
      {"Quote for wood stove installation", "Arial", 12, false, 5000, 5000},
      {"Delivery within fourteen working days", "Times New Roman", 9, false, 5000, 20000},
      {"Amount payable 1234.50", "Courier New", 10, true, 12345, 35000},
      {"Račun čćđČĆĐ Überweisung", "Arial", 15, true, 5000, 50000},
  };
  for (const Label& l : labels) {
    auto* text = new TppDrawText(nullptr);
    text->SetText(l.text);
    text->SetLeft(l.left);
    text->SetTop(l.top);
    text->SetWidth(90000);
    text->SetHeight(10000);
    text->SetTransparent(true);
    text->GetFont()->SetName(l.face);
    text->GetFont()->SetSize(l.size);
    if (l.bold) text->GetFont()->SetStyle(TFontStyles{fsBold});
    text->SetPage(aPage);
  }
}

// One page, filled by aOnPage, through aDevice.
void Publish(TppDevice* aDevice, const std::function<void(TppPage*)>& aOnPage) {
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  aDevice->SetPublisher(publisher.get());
  {
    TFakeProducer producer(publisher.get(), 1);
    producer.onPage = aOnPage;
    aDevice->RequestPages();
  }
  aDevice->SetPublisher(nullptr);
}

// The page aOnPage fills, written to aPath by the PDF device and drawn by a
// word-noting printer device, both measuring on the "Screen" printer at the
// screen's resolution; answers the printer device.
TComponentPtr<TWordPrinterDevice> PublishToPDFAndPrinter(const std::string& aPath,
                                                         const std::function<void(TppPage*)>& aOnPage) {
  {
    TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
    device->GetPrinter()->SetPrinterName("Screen");
    device->GetPrinter()->SetStandInPixelsPerInch(0);
    device->SetFileName(aPath);
    Publish(device.get(), aOnPage);
  }
  TComponentPtr<TWordPrinterDevice> printer{new TWordPrinterDevice()};
  printer->GetPrinter()->SetPrinterName("Screen");
  printer->GetPageRequest()->SetPageSetting(psAll);
  Publish(printer.get(), aOnPage);
  return printer;
}

}  // namespace

// At 720 pixels per inch every whole point size is a whole pixel em, so the
// printer's glyph advances and the PDF's widths per 1000 em agree; every word
// a reader finds then starts within a point of where the printer draws it,
// on the same baseline.
TEST(PDFTextDocument, WordsLandWhereThePrinterDrawsThem) {
  ppSetScreenResolutionProvider([] { return 720; });
  TTempFolder folder;
  const std::string path = folder.Path("labels.pdf");
  const auto printer = PublishToPDFAndPrinter(path, AddLabels);
  ppSetScreenResolutionProvider(nullptr);
  ASSERT_EQ(printer->words.size(), 16u);

  std::string out;
  ASSERT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  // A reader draws a face it is not given by the standard face of its
  // family and takes that face's descent (per 1000 em) for the bottom of
  // the word's box: Helvetica's for Arial, Times' and Courier's.
  const std::map<std::string, double> descents{
      {"Arial", 0.207}, {"TimesNewRoman", 0.217}, {"CourierNew,Bold", 0.157}, {"Arial,Bold", 0.207}};

  ASSERT_EQ(RunCommand("pdftotext -bbox '" + path + "' -", out), 0);
  const std::regex wordBox("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  // The reader's words; a word drawn in two fonts (the code page's and a
  // glyph font) comes in pieces that touch, joined here into the word.
  struct TBox {
    double xMin, xMax, yMax;
    std::string word;
  };
  std::vector<TBox> boxes;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), wordBox); it != std::sregex_iterator(); ++it) {
    const TBox box{std::stod((*it)[1].str()), std::stod((*it)[2].str()), std::stod((*it)[3].str()), (*it)[4].str()};
    if (!boxes.empty() && std::fabs(box.xMin - boxes.back().xMax) < 0.01 && std::fabs(box.yMax - boxes.back().yMax) < 5) {
      boxes.back().xMax = box.xMax;
      boxes.back().word += box.word;
    } else {
      boxes.push_back(box);
    }
  }
  // Each word's face and size, by the label it belongs to.
  std::map<std::string, std::pair<std::string, double>> labelFace;
  for (const auto& [words, face] : std::vector<std::pair<std::string, std::pair<std::string, double>>>{
           {"Quote for wood stove installation", {"Arial", 12}},
           {"Delivery within fourteen working days", {"TimesNewRoman", 9}},
           {"Amount payable 1234.50", {"CourierNew,Bold", 10}},
           {"Račun čćđČĆĐ Überweisung", {"Arial,Bold", 15}}}) {
    std::istringstream in(words);
    std::string word;
    while (in >> word) labelFace[word] = face;
  }
  size_t found = 0;
  for (const TBox& box : boxes) {
    SCOPED_TRACE(box.word);
    const auto printed = printer->words.find(box.word);
    ASSERT_NE(printed, printer->words.end());
    ++found;
    const auto& [face, size] = labelFace.at(box.word);
    EXPECT_NEAR(box.xMin, printed->second.x / 10, 1.0);
    // A word that starts in a glyph font has a box of the reader's own
    // making, not the face's descent below the baseline; the word after it
    // shows that its glyphs took their measured widths.
    if (box.word.rfind("č", 0) == 0) continue;
    EXPECT_NEAR(box.yMax - descents.at(face) * size, printed->second.baseline / 10, 1.0);
  }
  EXPECT_EQ(found, 16u) << out;

  // The faces are named and not embedded, as TrueType with the code page's
  // encoding.
  ASSERT_EQ(RunCommand("pdffonts '" + path + "'", out), 0);
  for (const char* name : {"Arial", "TimesNewRoman", "CourierNew,Bold", "Arial,Bold"})
    EXPECT_TRUE(std::regex_search(out, std::regex("\n" + std::string(name) + " +TrueType +WinAnsi +no +no +no ")))
        << name << "\n" << out;
}

namespace {

// The grey pixels (one byte each) of a part of a PDF page as poppler draws
// it at 72 pixels per inch; empty when drawing fails.
std::string PagePixels(const std::string& aPath, Integer aX, Integer aY, Integer aWidth, Integer aHeight) {
  std::string pgm;
  if (RunCommand("pdftoppm -r 72 -gray -x " + std::to_string(aX) + " -y " + std::to_string(aY) + " -W " +
                     std::to_string(aWidth) + " -H " + std::to_string(aHeight) + " '" + aPath + "'",
                 pgm) != 0)
    return "";
  const size_t size = static_cast<size_t>(aWidth * aHeight);
  return pgm.size() < size ? "" : pgm.substr(pgm.size() - size);
}

}  // namespace

// Characters outside Windows-1252 (Serbian Latin, Cyrillic, Greek, and a
// Georgian letter and an emoji the font system takes from another face)
// reach the file whole: a reader extracts them, the file is sound, and each
// is drawn as a glyph of its own, never blank and never a '?'. A CJK
// character no face here has is drawn as the face's missing-glyph box, as
// the printer draws it, and still extracted as itself.
TEST(PDFTextDocument, CharactersBeyondTheCodePageAreDrawnAndExtracted) {
  const std::vector<std::string> glyphs{"č", "ć", "đ", "Č", "Ć", "Đ", "Ж", "Ω", "ბ", "中", "\xF0\x9F\x98\x80", "?"};
  const std::string sentence = "Račun za peć: đak Čačak ĆĐ Жар Ωμέγα ბ 中 \xF0\x9F\x98\x80 €";
  const auto fill = [&](TppPage* aPage) {
    TppPrinterSetup* setup = aPage->GetPrinterSetup();
    setup->SetUnits(utMillimeters);
    setup->SetPaperWidth(120);
    setup->SetPaperHeight(60);
    const auto add = [&](const std::string& aText, Integer aLeft, Integer aTop, Integer aWidth, Integer aSize) {
      auto* text = new TppDrawText(nullptr);
      text->SetText(aText);
      text->SetLeft(aLeft);
      text->SetTop(aTop);
      text->SetWidth(aWidth);
      text->SetHeight(10000);
      text->SetTransparent(true);
      text->GetFont()->SetName("Arial");
      text->GetFont()->SetSize(aSize);
      text->SetPage(aPage);
    };
    // Cells 25 points apart from 14 points in: whole pixels at 72 dpi, so
    // that equal glyphs draw alike in every cell.
    for (size_t i = 0; i < glyphs.size(); ++i) add(glyphs[i], 4939 + static_cast<Integer>(i) * 8819, 5000, 8819, 20);
    add(sentence, 5000, 30000, 110000, 10);
  };
  TTempFolder folder;
  const std::string path = folder.Path("scripts.pdf");
  {
    TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
    device->GetPrinter()->SetPrinterName("Screen");
    device->SetFileName(path);
    Publish(device.get(), fill);
  }
  std::string out;
  ASSERT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunCommand("pdftotext '" + path + "' -", out), 0);
  for (const std::string& glyph : glyphs) EXPECT_NE(out.find(glyph), std::string::npos) << glyph << "\n" << out;
  EXPECT_NE(out.find(sentence), std::string::npos) << out;

  const auto cell = [&](size_t aIndex) { return PagePixels(path, 14 + static_cast<Integer>(aIndex) * 25, 14, 25, 28); };
  const auto inked = [](const std::string& aPixels) {
    return std::count_if(aPixels.begin(), aPixels.end(), [](char p) { return static_cast<unsigned char>(p) < 128; });
  };
  // The pixels that are dark in one cell and light in the other.
  const auto differing = [](const std::string& a, const std::string& b) {
    size_t n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      n += (static_cast<unsigned char>(a[i]) < 128) != (static_cast<unsigned char>(b[i]) < 128);
    return n;
  };
  const std::string question = cell(glyphs.size() - 1);
  ASSERT_GT(inked(question), 10);
  for (size_t i = 0; i + 1 < glyphs.size(); ++i) {
    SCOPED_TRACE(glyphs[i]);
    const std::string pixels = cell(i);
    EXPECT_GT(inked(pixels), 10);
    EXPECT_GT(differing(pixels, question), 15u);
  }
}

// A text turned a quarter left: each word starts (from the bottom up) within
// a point of where the printer starts it, and its baseline runs within a
// point of the printer's, the font's ascent from the start point.
TEST(PDFTextDocument, TurnedWordsLandWhereThePrinterDrawsThem) {
  ppSetScreenResolutionProvider([] { return 720; });
  const auto addLabel = [](TppPage* aPage) {
    TppPrinterSetup* setup = aPage->GetPrinterSetup();
    setup->SetUnits(utMillimeters);
    setup->SetPaperWidth(100);
    setup->SetPaperHeight(80);
    auto* text = new TppDrawText(nullptr);
    text->SetText("Turned stove label");
    text->SetLeft(20000);
    text->SetTop(5000);
    text->SetWidth(10000);
    text->SetHeight(70000);
    text->SetAngle(90);
    text->SetTransparent(true);
    text->GetFont()->SetName("Arial");
    text->GetFont()->SetSize(12);
    text->SetPage(aPage);
  };
  TTempFolder folder;
  const std::string path = folder.Path("turned.pdf");
  const auto printer = PublishToPDFAndPrinter(path, addLabel);
  ppSetScreenResolutionProvider(nullptr);
  ASSERT_EQ(printer->words.size(), 3u);

  std::string out;
  ASSERT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunCommand("pdftotext -bbox '" + path + "' -", out), 0);
  // Turned a quarter left, a word's box runs from its start at yMax upwards,
  // and from its baseline the reader's descent (Helvetica's, 0.207 em) to
  // the right, to xMax.
  const std::regex wordBox("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  size_t found = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), wordBox); it != std::sregex_iterator(); ++it) {
    const std::string word = (*it)[3].str();
    SCOPED_TRACE(word);
    const auto printed = printer->words.find(word);
    ASSERT_NE(printed, printer->words.end());
    ++found;
    EXPECT_NEAR(std::stod((*it)[2].str()), printed->second.x / 10, 1.0);
    EXPECT_NEAR(std::stod((*it)[1].str()) - 0.207 * 12, printed->second.baseline / 10, 1.0);
  }
  EXPECT_EQ(found, 3u) << out;
}

// An auto-sized turned text's background covers the box the printer gives
// the measured text, kept at the corner its angle and alignment hold.
TEST(PDFTextDocument, AutoSizedTurnedTextBoxIsThePrintersBox) {
  // At the screen resolution: the turned text is measured in screen pixels.
  ppSetScreenResolutionProvider([] { return 96; });
  struct Case {
    Integer angle;
    TppTextAlignment alignment;
  };
  for (const Case c : {Case{90, taRightJustified}, Case{90, taLeftJustified}, Case{270, taCentered},
                       Case{45, taRightJustified}}) {
    SCOPED_TRACE(c.angle);
    const auto addLabel = [&c](TppPage* aPage) {
      TppPrinterSetup* setup = aPage->GetPrinterSetup();
      setup->SetUnits(utMillimeters);
      setup->SetPaperWidth(100);
      setup->SetPaperHeight(80);
      auto* text = new TppDrawText(nullptr);
      text->SetText("Grown");
      text->SetLeft(20000);
      text->SetTop(20000);
      text->SetWidth(30000);
      text->SetHeight(30000);
      text->SetAngle(c.angle);
      text->SetTextAlignment(c.alignment);
      text->SetAutoSize(true);
      text->SetColor(clYellow);
      text->GetFont()->SetName("Arial");
      text->GetFont()->SetSize(12);
      text->SetPage(aPage);
    };
    TTempFolder folder;
    const std::string path = folder.Path("grown.pdf");
    const auto printer = PublishToPDFAndPrinter(path, addLabel);
    ASSERT_EQ(printer->rects.size(), 1u);
    const TRect printed = printer->rects[0];

    std::string content;
    ASSERT_EQ(RunPdfTool("stream '" + path + "' 6", content), 0) << content;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(content, m, std::regex("\n([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) re\r\n")))
        << content;
    const double pageHeight = TppPDFUtils::MicronsToPoints(80000);
    const double left = std::stod(m[1].str());
    const double top = pageHeight - std::stod(m[2].str()) - std::stod(m[4].str());
    EXPECT_NEAR(left, printed.Left * 0.75, 1.0) << content;
    EXPECT_NEAR(top, printed.Top * 0.75, 1.0) << content;
    EXPECT_NEAR(std::stod(m[3].str()), printed.Width() * 0.75, 1.0) << content;
    EXPECT_NEAR(std::stod(m[4].str()), printed.Height() * 0.75, 1.0) << content;
    std::string check;
    EXPECT_EQ(RunPdfTool("check '" + path + "'", check), 0) << check;
  }
  ppSetScreenResolutionProvider(nullptr);
}
