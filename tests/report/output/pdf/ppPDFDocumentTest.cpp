// The PDF document writer: numbers, the file's structure byte by byte, the
// cross-reference table, the content streams and the device's job life
// cycle. Whole files are checked by qpdf and poppler through pdf_tools.py.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/TestSupport.h"
#include "platform/core/Conversions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/output/files/ppZLib.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFGeneric.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

namespace {

// ---- test draw commands and renderers ---------------------------------------------------

// A command drawn as a short line from its Left, Top (microns).
class TPdfMarkCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPdfMarkCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;
};

// A kind of mark with no renderer of its own.
class TPdfSubMarkCommand : public TPdfMarkCommand {
  FOLIAN_CLASS(TPdfSubMarkCommand, TPdfMarkCommand)

 public:
  using TPdfMarkCommand::TPdfMarkCommand;
};

// A command shown as the text "Hi" in a font object of its own.
class TPdfFontCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPdfFontCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;
};

// A command no renderer serves by its own class.
class TPdfPlainCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPdfPlainCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;
};

// A command whose rendering fails.
class TPdfFailingCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPdfFailingCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TPdfMarkCommand, TppDrawCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TPdfSubMarkCommand, TPdfMarkCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TPdfFontCommand, TppDrawCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TPdfFailingCommand, TppDrawCommand, nullptr)
FOLIAN_IMPLEMENT_CLASS(TPdfPlainCommand, TppDrawCommand, nullptr)

namespace {

// The operators a mark command becomes.
std::string MarkOperators(const TppDrawCommand* aCommand, double aPageHeight) {
  const double x = TppPDFUtils::MicronsToPoints(aCommand->GetLeft());
  const double y = aPageHeight - TppPDFUtils::MicronsToPoints(aCommand->GetTop());
  return TppPDFUtils::FormatNumber(x) + " " + TppPDFUtils::FormatNumber(y) + " m\r\n" +
         TppPDFUtils::FormatNumber(x + 10) + " " + TppPDFUtils::FormatNumber(y) + " l\r\nS\r\n";
}

class TMarkRenderer : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass() { return TPdfMarkCommand::StaticClass(); }
  void Render() override { WriteText(MarkOperators(GetDrawCommand(), GetPageHeight())); }
};

// Serves the same commands as TMarkRenderer, to show that a later
// registration replaces an earlier one.
class TOtherMarkRenderer : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass() { return TPdfMarkCommand::StaticClass(); }
  void Render() override { WriteLine("% other"); }
};

// A standard font kept in memory until the document ends, like the fonts the
// text renderers create.
class TTestFontObject : public TppPDFObject {
 public:
  TDeferral GetDeferral() const override { return TDeferral::Font; }
  void WriteObject(TStream& aStream, Integer aObjectNumber) override {
    TppPDFObject::WriteObject(aStream, aObjectNumber);
    AddLine(DeferredText(), ObjectLine(aObjectNumber));
    AddLine(DeferredText(), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    AddLine(DeferredText(), "endobj");
  }
};

// Creates its font once per document and names it on every page.
class TFontRenderer : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass() { return TPdfFontCommand::StaticClass(); }
  void Render() override {
    if (GetXref()->GetFonts().empty()) {
      TppPDFObject* font = GetXref()->Add(std::make_unique<TTestFontObject>());
      GetXref()->AddFont("Helvetica", font->GetObjectNumber());
    }
    WriteLine("BT");
    WriteLine("/Helvetica 12 Tf");
    WriteLine("72.0 700.0 Td");
    WriteLine("(Hi) Tj");
    WriteLine("ET");
  }
};

// Serves any draw command: names the command's class.
class TAnyCommandRenderer : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass() { return TppDrawCommand::StaticClass(); }
  void Render() override { WriteLine("% " + GetDrawCommand()->ClassName()); }
};

// Takes the built-in renderer of every draw command off the list while it
// lives, so that a class without a renderer of its own finds none.
class TGenericRendererOff {
 public:
  TGenericRendererOff() { TppPDFRendererManager::UnRegisterRenderer(ppPDFRendererClass<TppPDFRendererGeneric>()); }
  ~TGenericRendererOff() { TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TppPDFRendererGeneric>()); }
  TGenericRendererOff(const TGenericRendererOff&) = delete;
  TGenericRendererOff& operator=(const TGenericRendererOff&) = delete;
};

class TFailingRenderer : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass() { return TPdfFailingCommand::StaticClass(); }
  void Render() override { throw EConvertError("The picture cannot be converted."); }
};

// ---- helpers --------------------------------------------------------------------------------

std::string ReadFile(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Checks the table against the file: "startxref" names the "xref" line, the
// table has one 20-byte entry per object and each entry's offset points at
// that object's "n 0 obj" line. Answers the object count.
int CheckXref(const std::string& aFile) {
  const std::regex tail("startxref\r\n([0-9]+)\r\n%%EOF\r\n$");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(aFile, match, tail));
  if (match.empty()) return -1;
  const size_t xref = std::stoul(match[1].str());
  EXPECT_EQ(aFile.compare(xref, 6, "xref\r\n"), 0);
  const size_t countEnd = aFile.find("\r\n", xref + 6);
  const std::string countLine = aFile.substr(xref + 6, countEnd - xref - 6);
  EXPECT_EQ(countLine.rfind("0 ", 0), 0u) << countLine;
  const int size = std::stoi(countLine.substr(2));
  size_t entry = countEnd + 2;
  EXPECT_EQ(aFile.substr(entry, 20), "0000000000 65535 f\r\n");
  for (int n = 1; n < size; ++n) {
    entry += 20;
    const std::string line = aFile.substr(entry, 20);
    EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]{10} 00000 n\r\n"))) << line;
    const size_t offset = std::stoul(line.substr(0, 10));
    const std::string head = std::to_string(n) + " 0 obj\r\n";
    EXPECT_EQ(aFile.compare(offset, head.size(), head), 0) << "object " << n;
  }
  EXPECT_EQ(aFile.compare(entry + 20, 9, "trailer\r\n"), 0);
  EXPECT_NE(aFile.find("<< /Size " + std::to_string(size) + "\r\n", entry), std::string::npos);
  return size - 1;
}

// Makes aPage an A4 portrait page.
void MakeA4(TppPage* aPage) {
  TppPrinterSetup* setup = aPage->GetPrinterSetup();
  setup->SetUnits(utMillimeters);
  setup->SetOrientation(poPortrait);
  setup->SetPaperWidth(210);
  setup->SetPaperHeight(297);
}

// Keeps the process-wide format settings of the test and puts them back.
class TFormatSettingsKeeper {
 public:
  TFormatSettingsKeeper() : saved_(*FormatSettings()) {}
  ~TFormatSettingsKeeper() { SetFormatSettings(saved_); }

 private:
  TFormatSettings saved_;
};

void UseDecimalSeparator(const std::string& aSeparator) {
  ChangeFormatSettings([&](TFormatSettings& fs) {
    fs.DecimalSeparator = aSeparator;
    fs.ThousandSeparator = aSeparator == "," ? "." : ",";
  });
}

// Adds a command of class C at aLeft, aTop (microns) to aPage.
template <class C>
void AddCommand(TppPage* aPage, Integer aLeft, Integer aTop) {
  auto* command = new C(nullptr);
  command->SetLeft(aLeft);
  command->SetTop(aTop);
  command->SetPage(aPage);
}

// The threads of the process.
size_t ThreadCount() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator()));
}

// The document with its creation time (to the second) blanked, so that two
// runs compare byte for byte.
std::string WithoutCreationDate(std::string aFile) {
  const size_t at = aFile.find("/CreationDate (D:");
  if (at != std::string::npos) aFile.replace(at + 17, 14, 14, '0');
  return aFile;
}

// Pages of many sizes: page 1 a few marks, page 2 nothing, page 3 more than
// one output block of operators, the others a growing number of marks and
// on every third page a font made on first use.
void FillVariedPage(TppPage* aPage) {
  const Integer pageNo = aPage->GetAbsolutePageNo();
  Integer marks = pageNo * 23;
  if (pageNo == 2) marks = 0;
  if (pageNo == 3) marks = 2500;
  for (Integer i = 0; i < marks; ++i) AddCommand<TPdfMarkCommand>(aPage, 1000 + i * 37 % 190000, 1000 + i * 53 % 280000);
  if (pageNo % 3 == 0) AddCommand<TPdfFontCommand>(aPage, 0, 0);
}


// ---- fixture ----------------------------------------------------------------------------------

class PDFDocument : public ::testing::Test {
 protected:
  PDFDocument() {
    TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TMarkRenderer>());
    TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TFontRenderer>());
    TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TFailingRenderer>());
    device->SetPublisher(publisher.get());
  }
  ~PDFDocument() override {
    device->SetPublisher(nullptr);
    for (TppPDFRendererClass c : {ppPDFRendererClass<TMarkRenderer>(), ppPDFRendererClass<TFontRenderer>(),
                                  ppPDFRendererClass<TFailingRenderer>(), ppPDFRendererClass<TOtherMarkRenderer>()})
      TppPDFRendererManager::UnRegisterRenderer(c);
  }

  // Prints pageCount A4 pages, each filled by onPage, to the file or stream
  // the device is set to.
  void Print(Integer aPageCount, const std::function<void(TppPage*)>& aOnPage = nullptr) {
    TFakeProducer producer(publisher.get(), aPageCount);
    producer.onPage = [&](TppPage* aPage) {
      MakeA4(aPage);
      if (aOnPage) aOnPage(aPage);
    };
    device->RequestPages();
  }

  // The whole file written into a memory stream.
  std::string PrintToMemory(Integer aPageCount, const std::function<void(TppPage*)>& aOnPage = nullptr) {
    TMemoryStream stream;
    device->SetCreateFile(false);
    device->SetStream(&stream);
    Print(aPageCount, aOnPage);
    device->SetStream(nullptr);
    return std::string(static_cast<const char*>(stream.GetMemory()), static_cast<size_t>(stream.GetSize()));
  }

  // The whole file of aPageCount varied pages in memory, the page contents
  // deflated at aLevel beside the engine or at once.
  std::string PrintVaried(Integer aPageCount, TppCompressionLevel aLevel, bool aBackground) {
    device->GetPDFSettings()->SetCompressionLevel(aLevel);
    device->SetBackgroundCompression(aBackground);
    return WithoutCreationDate(PrintToMemory(aPageCount, FillVariedPage));
  }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
  TTempFolder folder;
};

}  // namespace

// ---- numbers, colours, text -------------------------------------------------------------------

TEST(PDFUtils, NumbersHaveOneToFiveDecimalsAndAPointWhateverTheLocale) {
  const TFormatSettingsKeeper keep;
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0.0"},           {595.5, "595.5"},         {841.8902184, "841.89022"}, {-250, "-250.0"},
      {278, "278.0"},       {1234567.25, "1234567.25"}, {0.000004, "0.0"},        {-0.000004, "0.0"},
      {-0.5, "-0.5"},       {0.000015, "0.00002"},
  };
  for (const char* separator : {".", ","}) {
    UseDecimalSeparator(separator);
    for (const auto& c : cases) {
      EXPECT_EQ(TppPDFUtils::FormatNumber(c.value), c.text) << c.value << " with " << separator;
    }
  }
  // The A4 page in points.
  EXPECT_EQ(TppPDFUtils::FormatNumber(TppPDFUtils::MicronsToPoints(297000)), "841.89022");
  EXPECT_EQ(TppPDFUtils::FormatNumber(TppPDFUtils::MicronsToPoints(210000)), "595.27591");
  // An inch on the screen and in points.
  EXPECT_EQ(TppPDFUtils::MicronsToScreenPixels(25400), ScreenPixelsPerInch());
  EXPECT_EQ(TppPDFUtils::MicronsToScreenPixels(12700), ScreenPixelsPerInch() / 2);
  EXPECT_DOUBLE_EQ(TppPDFUtils::PixelsToPoints(150, 300), 36);
}

TEST(PDFUtils, NumbersRoundHalfUpLikeTheGeneralFormatterEverywhere) {
  // Exact ties at the sixth decimal round away from zero.
  EXPECT_EQ(TppPDFUtils::FormatNumber(0.015625), "0.01563");
  EXPECT_EQ(TppPDFUtils::FormatNumber(-0.015625), "-0.01563");
  EXPECT_EQ(TppPDFUtils::FormatNumber(12.984375), "12.98438");
  EXPECT_EQ(TppPDFUtils::FormatNumber(-0.0000005), "0.0");
  // Every kind of value the pages produce agrees with "0.0####" itself:
  // sixty-fourths (ties and exact values), micron conversions, fractions,
  // and values large enough to leave the direct path.
  const TFormatSettings english = TFormatSettings::English();
  std::vector<double> values;
  for (int k = -2000; k <= 2000; ++k) values.push_back(k / 64.0);
  for (int m = 0; m < 300000; m += 7) values.push_back(TppPDFUtils::MicronsToPoints(m));
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    const double magnitude = std::pow(10.0, static_cast<int>(state % 16) - 6);
    values.push_back((static_cast<double>(state >> 8) / (1u << 24) - 0.5) * magnitude);
  }
  values.insert(values.end(), {1e12, -1e12, 123456789012345.678, 999999999999.999995, 0.999995, 0.0000049999});
  for (double v : values) {
    std::string expected = FormatFloat("0.0####", v, english);
    if (expected == "-0.0") expected = "0.0";
    ASSERT_EQ(TppPDFUtils::FormatNumber(v), expected) << std::setprecision(20) << v;
  }
}

TEST(PDFUtils, RoundToRoundsHalfToEven) {
  const struct {
    double value;
    Integer digit;
    double expected;
  } cases[] = {
      {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {150, 2, 200}, {250, 2, 200}, {1234.5678, -2, 1234.57},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(TppPDFUtils::RoundTo(c.value, c.digit), c.expected) << c.value << " " << c.digit;
  }
}

TEST(PDFUtils, ColoursAreComponentsOfOneRoundedToThreeDecimals) {
  const struct {
    TColor color;
    const char* text;
  } cases[] = {
      {clWhite, "1.0 1.0 1.0"},
      {clBlack, "0.0 0.0 0.0"},
      {0x000080, "0.502 0.0 0.0"},
      {0x804000, "0.0 0.251 0.502"},
  };
  for (const auto& c : cases) EXPECT_EQ(TppPDFUtils::ColorToPDF(c.color), c.text) << c.color;
  // A system colour is resolved to its RGB value first.
  const Integer face = ColorToRGB(clBtnFace);
  EXPECT_EQ(TppPDFUtils::ColorToPDF(clBtnFace), TppPDFUtils::ColorToPDF(face));
  EXPECT_NE(TppPDFUtils::ColorToPDF(clBtnFace), TppPDFUtils::ColorToPDF(clBtnFace & 0xFFFFFF));
}

TEST(PDFUtils, LiteralStringsEscapeParenthesesAndBackslashes) {
  EXPECT_EQ(TppPDFUtils::EscapeText("a(b)c\\d"), "a\\(b\\)c\\\\d");
  EXPECT_EQ(TppPDFUtils::EscapeText(""), "");
  // Line ends are escaped, in an ASCII information string too.
  EXPECT_EQ(TppPDFUtils::EscapeText("a\r\nb\nc"), "a\\r\\nb\\nc");
  EXPECT_EQ(TppPDFUtils::TextString("Quote\nMay"), "Quote\\nMay");
}

// ---- renderer registry ------------------------------------------------------------------------

TEST(PDFRendererManager, FindsTheRendererOfTheClassOrItsNearestParent) {
  const TGenericRendererOff noGeneric;
  const auto unregister = ScopeExit([] {
    TppPDFRendererManager::UnRegisterRenderer(ppPDFRendererClass<TMarkRenderer>());
    TppPDFRendererManager::UnRegisterRenderer(ppPDFRendererClass<TOtherMarkRenderer>());
  });
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPdfSubMarkCommand::StaticClass()), nullptr);
  TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TMarkRenderer>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPdfMarkCommand::StaticClass()),
            ppPDFRendererClass<TMarkRenderer>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPdfSubMarkCommand::StaticClass()),
            ppPDFRendererClass<TMarkRenderer>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPdfFontCommand::StaticClass()), nullptr);

  // One instance per renderer class and manager, for a command of the class
  // and of its subclass alike.
  TppPDFRendererManager manager;
  TComponentPtr<TPdfMarkCommand> mark{new TPdfMarkCommand(nullptr)};
  TComponentPtr<TPdfSubMarkCommand> subMark{new TPdfSubMarkCommand(nullptr)};
  TppPDFRenderer* renderer = manager.GetRenderer(mark.get());
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(dynamic_cast<TMarkRenderer*>(renderer), nullptr);
  EXPECT_EQ(manager.GetRenderer(subMark.get()), renderer);
  TppPDFRendererManager other;
  EXPECT_NE(other.GetRenderer(mark.get()), renderer);

  // A later class for the same commands replaces the earlier one.
  TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TOtherMarkRenderer>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPdfMarkCommand::StaticClass()),
            ppPDFRendererClass<TOtherMarkRenderer>());
  TppPDFRendererManager::UnRegisterRenderer(ppPDFRendererClass<TOtherMarkRenderer>());
  EXPECT_EQ(TppPDFRendererManager::GetRendererClass(TPdfMarkCommand::StaticClass()), nullptr);
}

// ---- the document -----------------------------------------------------------------------------

TEST_F(PDFDocument, EmptyDocumentIsExactlyTheFixedObjectsAnEmptyTreeAndSixXrefEntries) {
  device->GetPDFSettings()->SetTitle("a(b)c\\d");
  device->GetPDFSettings()->SetAuthor("Ana");
  // A job that ends without a page.
  TMemoryStream stream;
  device->SetCreateFile(false);
  device->SetStream(&stream);
  device->StartJob();
  device->EndJob();
  device->SetStream(nullptr);
  std::string file(static_cast<const char*>(stream.GetMemory()), static_cast<size_t>(stream.GetSize()));
  const std::regex date("/CreationDate \\(D:[0-9]{14}\\)");
  ASSERT_TRUE(std::regex_search(file, date)) << file;
  file = std::regex_replace(file, date, "/CreationDate (D:yyyymmddhhnnss)");
  const std::string expected =
      "%PDF-1.3\r\n"
      "1 0 obj\r\n[/PDF /Text /ImageB /ImageC]\r\nendobj\r\n"
      "2 0 obj\r\n<< /Type /ExtGState\r\n/SA true\r\n>>\r\nendobj\r\n"
      "3 0 obj\r\n<< /Creator (Folian)\r\n/CreationDate (D:yyyymmddhhnnss)\r\n/Title (a\\(b\\)c\\\\d)\r\n"
      "/Author (Ana)\r\n/Producer (Folian)\r\n/Keywords ()\r\n/Subject () >>\r\nendobj\r\n"
      "4 0 obj\r\n<< /Type /Catalog\r\n/Pages 5 0 R\r\n>>\r\nendobj\r\n"
      "5 0 obj\r\n<< /Type /Pages\r\n/Kids[\r\n]\r\n/Count 0\r\n>>\r\nendobj\r\n"
      "xref\r\n0 6\r\n0000000000 65535 f\r\n"
      "0000000010 00000 n\r\n0000000057 00000 n\r\n0000000109 00000 n\r\n0000000268 00000 n\r\n"
      "0000000322 00000 n\r\n"
      "trailer\r\n<< /Size 6\r\n/Info 3 0 R\r\n/Root 4 0 R\r\n>>\r\nstartxref\r\n381\r\n%%EOF\r\n";
  EXPECT_EQ(file, expected);
  EXPECT_EQ(CheckXref(file), 5);
}

TEST_F(PDFDocument, ThreePagesPassQpdfAndShowTheirSizeAndInformation) {
  device->SetFileName(folder.path + "/three.pdf");
  // The settings arrive as the producer hands them over: through the
  // published property, copied into the device's own.
  TppPDFSettings settings;
  settings.SetTitle("Quote (draft) 1\\2");
  settings.SetAuthor("Stove shop");
  // Characters beyond ASCII, some of whose UTF-16 bytes are "(", ")", "\\"
  // or line ends.
  settings.SetSubject("Pe\u0107 \u0128\u0129\u010A\u010D\u015C \u20AC \U0001F600");
  SetObjectProp(device.get(), "PDFSettings", &settings);
  EXPECT_NE(device->GetPDFSettings(), &settings);
  Print(3);
  const std::string path = folder.path + "/three.pdf";
  const std::string file = ReadFile(path);
  EXPECT_EQ(CheckXref(file), 5 + 3 * 2);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::count(file.begin(), file.end(), '\r'))
      << "every line ends with CR LF";
  EXPECT_NE(file.find("/Kids[\r\n7 0 R\r\n9 0 R\r\n11 0 R\r\n]\r\n/Count 3\r\n"), std::string::npos);

  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunPdfTool("info '" + path + "'", out), 0) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Pages: +3\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Page size: +595 x 841.89 pts"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Title: +Quote \\(draft\\) 1\\\\2\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Author: +Stove shop\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Subject: +" + settings.GetSubject() + "\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Creator: +Folian\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Producer: +Folian\n"))) << out;
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"three.pdf"});
}

TEST_F(PDFDocument, PageObjectsAndNumbersAreWrittenWithAPointUnderAnyLocale) {
  const TFormatSettingsKeeper keep;
  for (const char* separator : {".", ","}) {
    UseDecimalSeparator(separator);
    const std::string file = PrintToMemory(1, [](TppPage* aPage) { AddCommand<TPdfMarkCommand>(aPage, 25400, 0); });
    const std::string page =
        "7 0 obj\r\n<< /Type /Page\r\n/Parent 5 0 R\r\n/MediaBox [0 0 595 841.89022]\r\n/Resources <<\r\n"
        "/XObject <<\r\n>>\r\n/Font <<\r\n>>\r\n/ProcSet 1 0 R\r\n/ExtGState << /GS1 2 0 R >>\r\n>>\r\n"
        "/Contents 6 0 R\r\n>>\r\nendobj\r\n";
    EXPECT_NE(file.find(page), std::string::npos) << separator << "\n" << file;
    EXPECT_EQ(CheckXref(file), 7) << separator;
  }
}

// The length line keeps its nine-character field: the number written over
// the placeholder's start, spaces after it; the number is the size of the
// data between "stream" and the line end before "endstream", which inflates
// to the page's operators at every level.
TEST_F(PDFDocument, ContentLengthIsPatchedIntoThePlaceholder) {
  for (const TppCompressionLevel level : {TppCompressionLevel::clNone, TppCompressionLevel::clDefault}) {
    device->GetPDFSettings()->SetCompressionLevel(level);
    const std::string path = folder.path + "/length.pdf";
    device->SetFileName(path);
    std::string operators;
    Print(1, [&](TppPage* aPage) {
      for (Integer i = 0; i < 40; ++i) AddCommand<TPdfMarkCommand>(aPage, 10000 + i * 1000, 20000 + i * 5000);
      AddCommand<TPdfSubMarkCommand>(aPage, 100000, 250000);
      for (Integer i = 0; i < aPage->DrawCommandCount(); ++i)
        operators += MarkOperators(aPage->DrawCommands(i), TppPDFUtils::MicronsToPoints(297000));
    });
    const std::string file = ReadFile(path);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(file, match, std::regex("6 0 obj\r\n<< /Length ([0-9]+)( *)\r\n")));
    EXPECT_EQ(match[1].length() + match[2].length(), 9);
    const size_t start = file.find(">>\r\nstream\r\n") + 12;
    const size_t end = file.find("\r\nendstream\r\nendobj\r\n", start);
    EXPECT_EQ(std::stoul(match[1].str()), end - start);
    std::string out;
    EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
    ASSERT_EQ(RunPdfTool("stream '" + path + "' 6", out), 0);
    EXPECT_EQ(out, operators);
  }
}

// Objects a renderer creates take the numbers after the content; fonts are
// written after the page tree and named on every page from the one they
// first appear on.
TEST_F(PDFDocument, ObjectsCreatedWhileRenderingFollowTheContentAndFontsComeLast) {
  const std::string path = folder.path + "/fonts.pdf";
  device->SetFileName(path);
  Print(2, [](TppPage* aPage) {
    if (aPage->GetAbsolutePageNo() == 1) AddCommand<TPdfMarkCommand>(aPage, 0, 0);
    AddCommand<TPdfFontCommand>(aPage, 0, 0);
  });
  const std::string file = ReadFile(path);
  EXPECT_EQ(CheckXref(file), 10);
  // Page 1: content 6, font 7, page 8; page 2: content 9, page 10.
  EXPECT_NE(file.find("/Font <<\r\n/Helvetica 7 0 R\r\n>>\r\n/ProcSet 1 0 R\r\n/ExtGState << /GS1 2 0 R >>\r\n>>\r\n"
                      "/Contents 6 0 R"),
            std::string::npos);
  EXPECT_NE(file.find("/Font <<\r\n/Helvetica 7 0 R\r\n>>\r\n/ProcSet 1 0 R\r\n/ExtGState << /GS1 2 0 R >>\r\n>>\r\n"
                      "/Contents 9 0 R"),
            std::string::npos);
  EXPECT_NE(file.find("/Kids[\r\n8 0 R\r\n10 0 R\r\n]"), std::string::npos);
  EXPECT_LT(file.find("5 0 obj"), file.find("7 0 obj"));
  EXPECT_LT(file.find("7 0 obj"), file.find("xref\r\n"));
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunPdfTool("text '" + path + "'", out), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), 'H'), 2) << out;
}

// A renderer for every draw command serves the commands without one of
// their own, but never the page's outline command.
TEST_F(PDFDocument, OutlineCommandsAreSkippedAndOthersFallBackToTheirParentsRenderer) {
  const std::string path = folder.path + "/outline.pdf";
  device->SetFileName(path);
  // Replaces the built-in renderer of every draw command, which comes back afterwards.
  const TGenericRendererOff noGeneric;
  TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TAnyCommandRenderer>());
  const auto unregister =
      ScopeExit([] { TppPDFRendererManager::UnRegisterRenderer(ppPDFRendererClass<TAnyCommandRenderer>()); });
  Print(1, [](TppPage* aPage) {
    auto* outline = new TppOutlineDrawCommand(nullptr);
    outline->SetPage(aPage);
    AddCommand<TPdfPlainCommand>(aPage, 0, 0);
    AddCommand<TPdfMarkCommand>(aPage, 0, 0);
  });
  std::string out;
  ASSERT_EQ(RunPdfTool("stream '" + path + "' 6", out), 0);
  EXPECT_EQ(out, "% TPdfPlainCommand\r\n0.0 841.89022 m\r\n10.0 841.89022 l\r\nS\r\n");
}

// ---- failures ---------------------------------------------------------------------------------

TEST_F(PDFDocument, AnUnwritableFileRaisesTheOpenErrorAndLeavesNothing) {
  const std::string path = folder.path + "/missing/out.pdf";
  device->SetFileName(path);
  EXPECT_EQ(MessageOf<EPrintError>([&] { Print(1); }), "Unable to open file: " + path + ". No such file or directory");
  EXPECT_FALSE(device->GetBusy());
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(PDFDocument, ACancelledJobLeavesNoFileAndAnOldFileUntouched) {
  const std::string path = folder.path + "/cancel.pdf";
  {
    std::ofstream old(path, std::ios::binary);
    old << "old bytes";
  }
  device->SetFileName(path);
  // The user cancels once the first page is written.
  device->SetOnPageReceive([this](TObject*, TppPage*) {
    if (device->GetXref() && device->GetXref()->GetPageCount() == 1) device->CancelJob();
  });
  Print(3);
  EXPECT_FALSE(device->GetBusy());
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"cancel.pdf"});
  EXPECT_EQ(ReadFile(path), "old bytes");
}

TEST_F(PDFDocument, ARendererErrorReachesTheCallerAndLeavesNoFile) {
  const std::string path = folder.path + "/failed.pdf";
  device->SetFileName(path);
  EXPECT_EQ(MessageOf<EConvertError>([&] {
              Print(2, [](TppPage* aPage) {
                AddCommand<TPdfMarkCommand>(aPage, 0, 0);
                if (aPage->GetAbsolutePageNo() == 2) AddCommand<TPdfFailingCommand>(aPage, 0, 0);
              });
            }),
            "The picture cannot be converted.");
  EXPECT_FALSE(device->GetBusy());
  EXPECT_TRUE(folder.Entries().empty());
}

// A stream that stops taking bytes in the header, in a page or in the
// document's end: the write error reaches the caller and the device is idle.
TEST_F(PDFDocument, AWriteErrorAnywhereReachesTheCallerAndEndsTheJob) {
  const Int64 whole = static_cast<Int64>(PrintToMemory(1, [](TppPage* aPage) {
                                           AddCommand<TPdfMarkCommand>(aPage, 0, 0);
                                         }).size());
  for (const Int64 limit : {Int64{100}, Int64{500}, whole - 100, whole - 1}) {
    TShortWriteStream stream(limit);
    device->SetCreateFile(false);
    device->SetStream(&stream);
    const auto print = [&] { Print(1, [](TppPage* aPage) { AddCommand<TPdfMarkCommand>(aPage, 0, 0); }); };
    EXPECT_EQ(MessageOf<EWriteError>(print), "Stream write error")
        << limit;
    EXPECT_FALSE(device->GetBusy()) << limit;
    device->SetStream(nullptr);
  }
  // The document's end fails when the job is ended directly.
  TShortWriteStream stream(400);
  device->SetStream(&stream);
  device->StartJob();
  EXPECT_EQ(MessageOf<EWriteError>([&] { device->EndJob(); }), "Stream write error");
  EXPECT_FALSE(device->GetBusy());
  device->SetStream(nullptr);
}

// ---- page contents deflated beside the engine ---------------------------------------------------

// The worker deflates each page's content with the calls deflating at once
// makes: the documents are the same byte for byte at every level, with an
// empty page, a page of several output blocks and objects made between
// pages, and more pages than the worker may hold.
TEST_F(PDFDocument, ContentsDeflatedBesideTheEngineAreTheBytesOfDeflatingAtOnce) {
  constexpr Integer pages = 3 * static_cast<Integer>(TppPDFXref::kMaxPendingContents) + 2;
  for (const TppCompressionLevel level : {TppCompressionLevel::clNone, TppCompressionLevel::clFastest,
                                          TppCompressionLevel::clDefault, TppCompressionLevel::clMax}) {
    const std::string atOnce = PrintVaried(pages, level, false);
    const std::string beside = PrintVaried(pages, level, true);
    // The fixed objects, a content and a page object per page, one font.
    EXPECT_EQ(CheckXref(beside), 5 + 2 * pages + 1) << static_cast<int>(level);
    EXPECT_TRUE(beside == atOnce) << "level " << static_cast<int>(level) << ": " << beside.size() << " bytes beside, "
                                  << atOnce.size() << " at once";
  }
  // The file is whole for the checkers too.
  const std::string path = folder.path + "/beside.pdf";
  device->SetFileName(path);
  device->SetCreateFile(true);
  device->SetBackgroundCompression(true);
  std::string operators;
  Print(pages, [&operators](TppPage* aPage) {
    FillVariedPage(aPage);
    for (Integer i = 0; aPage->GetAbsolutePageNo() == 1 && i < aPage->DrawCommandCount(); ++i)
      operators += MarkOperators(aPage->DrawCommands(i), TppPDFUtils::MicronsToPoints(297000));
  });
  std::string out;
  EXPECT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunPdfTool("stream '" + path + "' 6", out), 0);
  EXPECT_EQ(out, operators);
}

// However a job ends (complete, cancelled, failing in a renderer, in
// deflating or in writing the file, or with its device freed), the thread
// deflating its pages is gone with it, no file is left but a complete one,
// and the caller sees the error deflating at once raises.
TEST_F(PDFDocument, TheDeflatingThreadEndsWithTheJobHoweverItEnds) {
  const std::string path = folder.path + "/thread.pdf";
  device->SetFileName(path);
  // Whatever the first job starts for good (the font system's threads).
  Print(2, FillVariedPage);
  std::filesystem::remove(path);

  size_t busiest = 0;
  const auto fill = [&busiest](TppPage* aPage) {
    FillVariedPage(aPage);
    busiest = std::max(busiest, ThreadCount());
  };
  const auto failWith = [](TppPage* aPage) {
    if (aPage->GetAbsolutePageNo() == 6) AddCommand<TPdfFailingCommand>(aPage, 0, 0);
  };
  // Each ending answers the error message ("" for none).
  const struct {
    const char* name;
    bool complete;
    bool fails;
    std::function<std::string()> run;
  } endings[] = {
      {"complete", true, false,
       [&] {
         Print(8, fill);
         return std::string();
       }},
      {"cancelled", false, false,
       [&] {
         device->SetOnPageReceive([this](TObject*, TppPage*) {
           if (device->GetXref() && device->GetXref()->GetPageCount() == 6) device->CancelJob();
         });
         Print(8, fill);
         device->SetOnPageReceive(nullptr);
         return std::string();
       }},
      {"renderer error", false, true,
       [&] {
         return MessageOf<EConvertError>([&] {
           Print(8, [&](TppPage* aPage) {
             fill(aPage);
             failWith(aPage);
           });
         });
       }},
      {"deflating error", false, true,
       [&] {
         // A level zlib is not given: deflating fails.
         const TppCompressionLevel level = device->GetPDFSettings()->GetCompressionLevel();
         device->GetPDFSettings()->SetCompressionLevel(static_cast<TppCompressionLevel>(7));
         const std::string message = MessageOf<ECompressionError>([&] { Print(8, fill); });
         device->GetPDFSettings()->SetCompressionLevel(level);
         return message;
       }},
      {"file write error", false, true,
       [&] {
         // The file may not grow past a few pages, as on a full disk.
         rlimit saved{};
         getrlimit(RLIMIT_FSIZE, &saved);
         const auto previous = std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = saved;
         small.rlim_cur = 6000;
         setrlimit(RLIMIT_FSIZE, &small);
         const std::string message = MessageOf<Exception>([&] { Print(8, fill); });
         setrlimit(RLIMIT_FSIZE, &saved);
         std::signal(SIGXFSZ, previous);
         return message;
       }},
      {"device freed", false, false,
       [&] {
         TComponentPtr<TppPDFDevice> freed(new TppPDFDevice(nullptr));
         freed->SetFileName(path);
         freed->SetBackgroundCompression(device->GetBackgroundCompression());
         TComponentPtr<TppPage> page(new TppPage(nullptr));
         MakeA4(page.get());
         freed->StartJob();
         for (Integer pageNo = 1; pageNo <= 6; ++pageNo) {
           page->Clear();
           SetPageFacts(page.get(), pageNo, 8);
           fill(page.get());
           freed->ReceivePage(page.get());
         }
         EXPECT_EQ(freed->GetXref()->GetPageCount(), 6);
         freed.reset();
         return std::string();
       }},
  };
  for (const auto& ending : endings) {
    std::string messages[2];
    for (const bool beside : {false, true}) {
      device->SetBackgroundCompression(beside);
      const size_t idle = ThreadCount();
      busiest = 0;
      messages[beside] = ending.run();
      EXPECT_EQ(ThreadCount(), idle) << ending.name << (beside ? " beside" : " at once");
      // A worker ran beside the engine, and only then.
      EXPECT_EQ(busiest > idle, beside) << ending.name;
      EXPECT_EQ(folder.Entries(), ending.complete ? std::vector<std::string>{"thread.pdf"} : std::vector<std::string>{})
          << ending.name << (beside ? " beside" : " at once");
      std::filesystem::remove(path);
      // A page failing before the last leaves the job to be ended.
      if (device->GetBusy()) device->EndJob();
    }
    EXPECT_EQ(messages[1], messages[0]) << ending.name;
    const bool raised = !messages[0].empty() && messages[0] != "<nothing raised>";
    EXPECT_EQ(raised, ending.fails) << ending.name << ": " << messages[0];
  }
}
