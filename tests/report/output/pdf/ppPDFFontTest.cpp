// PDF fonts: names, the objects of standard and TrueType fonts, their
// numbering, descriptor values per 1000 em, widths lines, and what a PDF
// reader lists for the fonts of a written file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/io/Streams.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFFont.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

namespace {

// Neither flag gives the empty set, which the tests use for a regular face.
TFontStyles Style(bool aBold, bool aItalic) {
  TFontStyles style;
  if (aBold) style.Include(fsBold);
  if (aItalic) style.Include(fsItalic);
  return style;
}

// The caller owns the font and keeps it alive for as long as it passes references to it; leaving
// out the style gives a regular face.
std::unique_ptr<TFont> MakeFont(const std::string& aName, Integer aSize, TFontStyles aStyle = {}) {
  auto font = std::make_unique<TFont>();
  font->SetName(aName);
  font->SetSize(aSize);
  font->SetStyle(aStyle);
  return font;
}

// What one object wrote (its deferred text reaches the file at the end).
std::string WrittenText(TppPDFXref& aXref, TMemoryStream& aFile) {
  // The objects' deferred text is missing from the stream until this call, so it has to come
  // before the memory is read. Object numbers, by contrast, can be checked earlier, because they
  // are given out when an object is added.
  aXref.WriteDeferredObjects();
  return std::string(static_cast<const char*>(aFile.GetMemory()), static_cast<size_t>(aFile.GetSize()));
}

// A measuring canvas: a small bitmap's.
struct TMeasure {
  // Members are constructed before the constructor's body runs, so the bitmap can be sized here
  // although it is declared last. The canvas belongs to that bitmap, so a reference from Canvas()
  // must not outlive this object.
  TMeasure() { bitmap.SetSize(10, 10); }
  TCanvas& Canvas() { return *bitmap.GetCanvas(); }
  TBitmap bitmap;
};

// Runs a shell command and returns its standard output and error as one text, so a failed check
// can show the tool's own message. If the pipe cannot be opened, aCode is left as it was; callers
// therefore start it at -1.
std::string RunCommand(const std::string& aCommand, int& aCode) {
  FILE* pipe = popen((aCommand + " 2>&1").c_str(), "r");
  std::string out;
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // pclose waits for the command to end. A command stopped by a signal has no exit code and is
  // reported as -1, which cannot be mistaken for success.
  const int status = pclose(pipe);
  aCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

}  // namespace

TEST(PDFFont, NamesFollowTheFaceAndStyle) {
  struct Case {
    const char* face;
    bool bold, italic, trueType;
    const char* name;
  };
  // With the TrueType flag the face keeps its own name: spaces go, the style follows a comma, and
  // capitals are evened out for known faces. Without it the face is mapped to a standard PDF font,
  // and an unknown face falls back to the Times family. Wingdings becomes ZapfDingbats, which has
  // no bold or italic variant, so its style is dropped.
  const Case cases[] = {
      {"Times New Roman", true, false, true, "TimesNewRoman,Bold"},
      {"TIMES NEW ROMAN", false, false, true, "TimesNewRoman"},
      {"ARIAL", true, true, true, "Arial,BoldItalic"},
      {"Courier New", false, true, true, "CourierNew,Italic"},
      {"MS Sans Serif", false, false, false, "Times-Roman"},
      {"MS Sans Serif", true, false, false, "Times-Bold"},
      {"MS Sans Serif", true, true, false, "Times-BoldItalic"},
      {"Courier", true, false, false, "Courier-Bold"},
      {"Courier New", true, true, false, "Courier-BoldOblique"},
      {"Wingdings", true, true, false, "ZapfDingbats"},
      {"Arial Narrow", false, true, false, "Helvetica-Oblique"},
      {"Arial", false, false, false, "Helvetica"},
      {"Times", false, true, false, "Times-Italic"},
      // A face name with characters a PDF name cannot hold as they are.
      {"Sans (Condensed) #2", true, false, true, "Sans#28Condensed#29#232,Bold"},
      {"Caf\xC3\xA9/Noir%", false, false, true, "Caf#C3#A9#2FNoir#25"},
      {"Caf\xC3\xA9 (Noir)", false, false, false, "Times-Roman"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TppPDFFont::GetFontName(c.face, Style(c.bold, c.italic), c.trueType), c.name) << c.face;
}

TEST(PDFFont, WidthLinesBreakOnceLongerThanNinetyCharacters) {
  struct Case {
    Integer width;
    size_t count;
    std::vector<size_t> itemsPerLine;
  };
  // "278.0 " is 6 characters: 16 of them make 96 > 90; "1000.0 " is 7: 13
  // make 91; 15 x 6 = 90 is not longer, so a 15-item array is one line.
  const Case cases[] = {{278, 20, {16, 4}}, {278, 32, {16, 16}}, {1000, 14, {13, 1}}, {278, 15, {15}}, {278, 0, {}}};
  // The case of 32 items ends exactly on a break (16 + 16) and must not leave an empty third line;
  // no widths at all give no lines.
  for (const Case& c : cases) {
    const auto lines = TppPDFFontWidths::WidthLines(std::vector<Integer>(c.count, c.width));
    // A wrong line count has to stop the test here, since the loop below indexes both lists by the
    // same i.
    ASSERT_EQ(lines.size(), c.itemsPerLine.size()) << c.count;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string item = std::to_string(c.width) + ".0 ";
      EXPECT_EQ(lines[i].size(), c.itemsPerLine[i] * item.size());
      // The last item keeps its trailing space, also at the end of a line, which is why the length
      // is a plain multiple of the item's size.
      EXPECT_EQ(lines[i].substr(lines[i].size() - item.size()), item);
    }
  }
}

TEST(PDFFont, FlagsMarkOnlyFixedPitchFacesFixed) {
  struct Case {
    Byte pitchAndFamily;
    Byte charset;
    bool italic;
    Integer flags;
  };
  // TMPF_FIXED_PITCH works against its name: when set, the face has variable pitch. The sums are
  // PDF descriptor flags: 1 fixed pitch, 2 serif, 4 symbolic, 8 script, 32 nonsymbolic, 64 italic.
  // A character set other than ANSI gives 4 in place of 32, so the East European script face
  // yields 4 + 8.
  const Case cases[] = {
      {TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH | FF_SWISS, ANSI_CHARSET, false, 32},  // variable pitch
      {TMPF_TRUETYPE | TMPF_VECTOR | FF_MODERN, ANSI_CHARSET, false, 1 + 2 + 32},            // fixed pitch
      {TMPF_TRUETYPE | TMPF_FIXED_PITCH | FF_ROMAN, ANSI_CHARSET, true, 2 + 32 + 64},
      {TMPF_TRUETYPE | TMPF_FIXED_PITCH | FF_DECORATIVE, SYMBOL_CHARSET, false, 2 + 4 + 8},
      {TMPF_TRUETYPE | TMPF_FIXED_PITCH | FF_SCRIPT, EASTEUROPE_CHARSET, false, 4 + 8},
  };
  for (const Case& c : cases) {
    TTextMetric tm;
    tm.tmPitchAndFamily = c.pitchAndFamily;
    tm.tmCharSet = c.charset;
    // The byte is cast to int so that a failure prints a number instead of a character.
    EXPECT_EQ(TppPDFFontDescriptor::GetFlags(tm, c.italic), c.flags) << int(c.pitchAndFamily);
  }
}

TEST(PDFFont, StandardFontIsOneObjectAndTheNextTakesTheNextNumber) {
  TMemoryStream file;
  TppPDFXref xref(&file, nullptr);
  auto font = MakeFont("MS Sans Serif", 10, Style(true, false));
  TTextMetric tm;
  // The xref takes ownership and hands back a plain pointer, which is good only while the xref
  // lives. Numbers follow the order of the Add calls, starting at 1.
  TppPDFFont* pdfFont = xref.Add(std::make_unique<TppPDFFont>(*font, "Times-Bold", false, tm));
  TppPDFFont* next = xref.Add(std::make_unique<TppPDFFont>(*font, "Courier", false, tm));
  EXPECT_EQ(pdfFont->GetObjectNumber(), 1);
  EXPECT_EQ(next->GetObjectNumber(), 2);
  const std::string text = WrittenText(xref, file);
  // Cutting at the second object's header leaves just the first object, so the comparison also
  // proves that nothing else is written between the two.
  EXPECT_EQ(text.substr(0, text.find("2 0 obj")),
            "1 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /Times-Bold\r\n/BaseFont /Times-Bold\r\n"
            "/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n");
}

TEST(PDFFont, TrueTypeFontHasItsDescriptorAndWidthsNextAndIsMadeOncePerName) {
  TMemoryStream file;
  TppPDFXref xref(&file, nullptr);
  TppPDFFontManager manager;
  TMeasure measure;
  auto arial10 = MakeFont("Arial", 10, Style(true, true));
  auto arial14 = MakeFont("Arial", 14, Style(true, true));
  auto courier = MakeFont("Courier New", 10);

  TppPDFFont* font = manager.GetFont(xref, *arial10, measure.Canvas());
  ASSERT_TRUE(font->IsTrueType());
  EXPECT_EQ(font->GetName(), "Arial,BoldItalic");
  // The resource name holds face and style but no size, so 14 point finds the font made for 10
  // point and adds no objects.
  EXPECT_EQ(manager.GetFont(xref, *arial14, measure.Canvas()), font);
  TppPDFFont* second = manager.GetFont(xref, *courier, measure.Canvas());
  EXPECT_EQ(manager.FontCount(), 2);
  EXPECT_TRUE(manager.FontExists("CourierNew"));
  // The lookup is by the exact resource name, capitals included.
  EXPECT_FALSE(manager.FontExists("couriernew"));
  EXPECT_EQ(font->GetObjectNumber(), 1);
  EXPECT_EQ(manager.Descriptors(0)->GetObjectNumber(), 2);
  EXPECT_EQ(manager.Widths(0)->GetObjectNumber(), 3);
  EXPECT_EQ(second->GetObjectNumber(), 4);
  // Only fonts are listed as page resources; their descriptors and widths take object numbers but
  // no entry here.
  ASSERT_EQ(xref.GetFonts().size(), 2u);
  EXPECT_EQ(xref.GetFonts()[0].Name, "Arial,BoldItalic");
  EXPECT_EQ(xref.GetFonts()[0].ObjectNumber, 1);

  const TTextMetric& tm = font->GetMetrics();
  // Both ends of the character range count, hence the + 1: a range of 32 to 255 would need 224
  // widths.
  EXPECT_EQ(manager.Widths(0)->GetWidths().size(), size_t(tm.tmLastChar - tm.tmFirstChar + 1));
  const std::string text = WrittenText(xref, file);
  EXPECT_NE(text.find("1 0 obj\r\n<< /Type /Font\r\n/Subtype /TrueType\r\n/Name /Arial,BoldItalic\r\n"
                      "/BaseFont /Arial,BoldItalic\r\n/FirstChar " +
                      std::to_string(tm.tmFirstChar) + "\r\n/LastChar " + std::to_string(tm.tmLastChar) +
                      "\r\n/FontDescriptor 2 0 R\r\n/Widths 3 0 R\r\n/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n"),
            std::string::npos)
      << text;
  // The descriptor's sizes are per 1000 em whatever the font's size, the
  // descent below the baseline; bold italic variable pitch: flags 32 + 64.
  const std::regex descriptor(
      "2 0 obj\r\n<< /Type /FontDescriptor\r\n/FontName /Arial,BoldItalic\r\n/Ascent ([0-9]+)\\.0\r\n"
      "/CapHeight \\1\\.0\r\n/Descent (-[0-9]+)\\.0\r\n/Flags 96\r\n/FontBBox \\[ -250\\.0 \\2\\.0 ([0-9]+)\\.0 \\1\\.0 \\]\r\n"
      "/ItalicAngle 0\r\n/StemV 0\r\n>>\r\nendobj\r\n3 0 obj\r\n\\[\r\n");
  // The matches point into text, which must therefore stay alive and unchanged while m is read.
  // The back references in the pattern also tie the values together: CapHeight and the top of the
  // box equal the ascent, and the bottom of the box equals the descent.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, descriptor)) << text;
  // The tolerance leaves room for the metrics of whichever face the system supplies for Arial.
  EXPECT_NEAR(std::stoi(m[1].str()), 905, 30);
  EXPECT_NEAR(std::stoi(m[2].str()), -212, 30);
  EXPECT_GT(std::stoi(m[3].str()), 900);
  // Object order at the end: each font, then its descriptor and widths.
  EXPECT_LT(text.find("3 0 obj"), text.find("4 0 obj"));
}

// Characters the code page lacks take codes 33..255 of a font resource's
// glyph fonts in the order they are met, each character once; a face's
// 224th such character opens its second glyph font. Each glyph font is
// followed by its ToUnicode map, then by the drawing of each glyph as met;
// the font names its glyphs, their measured widths and the map.
TEST(PDFFont, GlyphFontsHoldTheCharactersTheCodePageLacks) {
  TMemoryStream file;
  TppPDFXref xref(&file, nullptr);
  TppPDFFontManager manager;
  TMeasure measure;
  auto arial = MakeFont("Arial", 10);
  auto bold = MakeFont("Arial", 10, Style(true, false));
  TppPDFFont* font = manager.GetFont(xref, *arial, measure.Canvas());  // objects 1 to 3
  const auto code = [&](const TppPDFFont& aFont, char32_t aChar) {
    // Asking for a code is what creates glyph fonts and glyph drawings, so the order of the calls
    // below decides both codes and object numbers.
    const TppPDFGlyphCode glyph = manager.GetGlyphCode(xref, aFont, aChar, TppCompressionLevel::clDefault);
    return glyph.FontName + " " + std::to_string(glyph.Code);
  };
  EXPECT_EQ(code(*font, 0x010D), "Arial_G1 33");  // font 4, map 5, drawing 6
  EXPECT_EQ(code(*font, 0x1F600), "Arial_G1 34");
  // Repeating a character returns its first code and uses up none, so the next new one in this
  // font gets 35.
  EXPECT_EQ(code(*font, 0x010D), "Arial_G1 33");
  TppPDFFont* boldFont = manager.GetFont(xref, *bold, measure.Canvas());
  // Codes are counted per font resource: the bold face starts again at 33 in a glyph font of its
  // own.
  EXPECT_EQ(code(*boldFont, 0x0107), "Arial,Bold_G1 33");
  // Cyrillic and beyond: 221 more characters fill Arial_G1 up to 255.
  for (char32_t c = 0x0400; c < 0x0400 + 221; ++c) EXPECT_EQ(code(*font, c), "Arial_G1 " + std::to_string(35 + (c - 0x0400)));
  // Codes 33 to 255 are 223 places, filled by the first 2 characters and the 221 of the loop. The
  // loop ends at U+04DC and never meets U+03A9, so this is the 224th character.
  EXPECT_EQ(code(*font, 0x03A9), "Arial_G2 33");
  std::vector<std::string> names;
  for (const TppPDFResource& resource : xref.GetFonts()) names.push_back(resource.Name);
  // Resources stand in the order they were made, so the second glyph font of Arial comes after the
  // bold fonts.
  EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Arial_G1", "Arial,Bold", "Arial,Bold_G1", "Arial_G2"}));

  // č's width as the canvas measures it at an em of 1000 pixels.
  TCanvas& canvas = measure.Canvas();
  canvas.GetFont()->Assign(arial.get());
  // A negative height sets the em itself rather than the line height, so the measured pixels equal
  // units per 1000 em. Only the canvas's copy of the font is changed.
  canvas.GetFont()->SetHeight(-1000);
  const Integer width = canvas.TextWidth("č");
  const std::string text = WrittenText(xref, file);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("4 0 obj\r\n<< /Type /Font\r\n/Subtype /Type3\r\n/Name /Arial_G1\r\n"
                                                    "/FontBBox \\[(-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)\\]\r\n"
                                                    "/FontMatrix \\[0.001 0 0 0.001 0 0\\]\r\n")))
      << text;
  EXPECT_LT(std::stoi(m[2].str()), -150);  // Cyrillic descenders
  EXPECT_GT(std::stoi(m[4].str()), 800);   // č's caron
  // Glyph names use "uni" with four hex digits up to U+FFFF and "u" with more digits beyond.
  EXPECT_NE(text.find("/CharProcs <<\r\n/uni010D 6 0 R\r\n/u1F600 7 0 R\r\n/uni0400 "), std::string::npos);
  // A Differences array gives its first code once, and the names after it take the codes that
  // follow: 33, 34, 35.
  EXPECT_NE(text.find("/Encoding << /Type /Encoding /Differences [33\r\n/uni010D\r\n/u1F600\r\n/uni0400\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("/FirstChar 33\r\n/LastChar 255\r\n/Widths [\r\n" + std::to_string(width) + ".0 "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("/ToUnicode 5 0 R\r\n"), std::string::npos);
}

namespace {

// A command shown as "Fonts" in each of a few fonts.
class TPdfFontListCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPdfFontListCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;
};

// Writes the same word in four fonts, of which two differ only in size, so the file should hold
// three font resources. Fonts come from the document's own manager, which is shared by its pages.
class TFontListRenderer : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass() { return TPdfFontListCommand::StaticClass(); }
  void Render() override {
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    double y = 700;
    // An initializer list's elements are constant and a unique_ptr cannot be copied, so the loop
    // has to take them by reference.
    for (const auto& font : {MakeFont("Arial", 12, Style(true, true)), MakeFont("Times New Roman", 10),
                             MakeFont("Arial", 20, Style(true, true)), MakeFont("Sans (Odd)", 10)}) {
      TppPDFFont* pdfFont = GetXref()->GetFontManager().GetFont(*GetXref(), *font, *bitmap.GetCanvas());
      WriteLine("BT");
      WriteLine("/" + pdfFont->GetName() + " 12 Tf");
      WriteLine("72.0 " + FormatNumber(y) + " Td");
      WriteLine("(Fonts) Tj");
      WriteLine("ET");
      // The baselines are 700, 680, 660 and 640 points, so the lines do not overlap.
      y -= 20;
    }
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TPdfFontListCommand, TppDrawCommand, nullptr)

TEST(PDFFont, AReaderListsEachFontOnceAsTrueTypeWinAnsiNotEmbedded) {
  // The renderer must be registered before the pages are requested and is removed afterwards, as
  // the registry is shared with other tests.
  TppPDFRendererManager::RegisterRenderer(ppPDFRendererClass<TFontListRenderer>());
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
  device->SetPublisher(publisher.get());
  // The process number keeps test processes running at the same time from writing to one file.
  const std::string path = (std::filesystem::temp_directory_path() / ("pdffont" + std::to_string(getpid()) + ".pdf")).string();
  device->SetFileName(path);
  {
    // Two pages use the same fonts, so a font made once per page would show up as extra lines in
    // the reader's list.
    TFakeProducer producer(publisher.get(), 2);
    producer.onPage = [&](TppPage* aPage) {
      TppPrinterSetup* setup = aPage->GetPrinterSetup();
      setup->SetUnits(utMillimeters);
      setup->SetPaperWidth(210);
      setup->SetPaperHeight(297);
      auto* command = new TPdfFontListCommand(nullptr);
      command->SetPage(aPage);
    };
    device->RequestPages();
  }
  device->SetPublisher(nullptr);
  TppPDFRendererManager::UnRegisterRenderer(ppPDFRendererClass<TFontListRenderer>());

  int code = -1;
  const std::string check = RunCommand("qpdf --check '" + path + "'", code);
  EXPECT_EQ(code, 0) << check;
  const std::string fonts = RunCommand("pdffonts '" + path + "'", code);
  ASSERT_EQ(code, 0) << fonts;
  std::filesystem::remove(path);
  // The three "no" columns are embedded, subset and ToUnicode; the last two numbers are the object
  // number and generation. Each font takes three objects with its descriptor and widths, which
  // puts the fonts at 7, 10 and 13.
  EXPECT_TRUE(std::regex_search(fonts, std::regex("\nArial,BoldItalic +TrueType +WinAnsi +no +no +no +7 +0\n")))
      << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("\nTimesNewRoman +TrueType +WinAnsi +no +no +no +10 +0\n")))
      << fonts;
  // A face name with "(" and ")" is still one name.
  EXPECT_TRUE(std::regex_search(fonts, std::regex("\nSans\\(Odd\\) +TrueType +WinAnsi +no +no +no +13 +0\n")))
      << fonts;
  // Five lines are the two heading lines of pdffonts and one for each of the three fonts.
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 5) << fonts;
}
