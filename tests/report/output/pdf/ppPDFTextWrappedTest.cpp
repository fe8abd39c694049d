// Wrapped texts on a PDF page: the operators of left-aligned lines (with tab
// stops), right-aligned, centred and fully justified lines, and a written
// memo read back by a PDF reader.
//
// Measuring runs on the "Screen" printer at 720 pixels per inch with a 10
// point fixed-pitch face: the em is 100 pixels and every character 60 pixels
// wide, 6 points exactly, so the expected moves can be worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/pdf/PdfWordBoxes.h"
#include "tests/TestSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/io/Streams.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFTextWrapped.h"
#include "report/output/pdf/ppPDFUtils.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

namespace {

constexpr double kPageHeight = 800;
// 50800 microns: two inches, 144.00008 points with the writer's inch factor.
constexpr Integer kBoxWidth = 50800;

std::string N(double aValue) { return TppPDFUtils::FormatNumber(aValue); }

// Joins operator lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& aLines) {
  std::string text;
  for (const std::string& line : aLines) text += line + "\r\n";
  return text;
}

const std::string kMarker = TppTextMarkups::ParagraphMarker();

class PDFWrappedText : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 720; });
    printer = std::make_unique<TppPrinter>();
    printer->SetPrinterName("Screen");
    xref = std::make_unique<TppPDFXref>(&file, printer.get());
    text.reset(new TppDrawText(nullptr));
    TFont font;
    font.SetName("Courier New");
    font.SetSize(10);
    text->SetFont(&font);
    text->SetLeft(0);
    text->SetTop(0);
    text->SetWidth(kBoxWidth);
    text->SetHeight(25400);
    text->SetTransparent(true);
    text->SetIsMemo(true);
  }
  void TearDown() override {
    renderer.reset();
    xref.reset();
    printer.reset();
    ppSetScreenResolutionProvider(nullptr);
  }

  void SetLines(const std::vector<std::string>& aLines) {
    text->GetWrappedText()->Clear();
    for (const std::string& line : aLines) text->GetWrappedText()->Add(line);
  }

  // Renders the command with a fresh renderer and answers what it wrote
  // between the font selection and the closing "Q" (the text state, the
  // background and the clip belong to the text base).
  std::string RenderBody() {
    const std::string all = RenderAll();
    const std::string head = Lines({"q", renderer->GetFontColor() + " rg", "BT",
                                    "/" + renderer->GetFontName() + " 10 Tf"});
    EXPECT_EQ(all.substr(0, head.size()), head);
    EXPECT_EQ(all.substr(all.size() - 3), "Q\r\n");
    // The measuring premise of every expected number below.
    EXPECT_EQ(renderer->TextWidth("a"), 6.0);
    return all.substr(head.size(), all.size() - head.size() - 3);
  }

  // Everything the command's rendering writes.
  std::string RenderAll() {
    renderer = std::make_unique<TppPDFRendererWrappedText>();
    TMemoryStream stream;
    renderer->SetXref(xref.get());
    renderer->SetPrinter(printer.get());
    renderer->SetContentStream(&stream);
    renderer->SetPageHeight(kPageHeight);
    renderer->SetDrawCommand(text.get());
    renderer->Render();
    return StreamBytes(stream);
  }

  // The line height and the first baseline for a text at the page's top.
  double LineHeight() const { return renderer->GetFontHeight() + TppPDFUtils::MicronsToPoints(text->GetLeading()); }
  double FirstBaseline() const {
    return TppPDFUtils::RoundTo(kPageHeight - LineHeight() + renderer->GetDescent(), -2);
  }
  std::string Down() const { return N(-LineHeight()); }
  // Operator lines with "$h" for the line height, "$y" for the first
  // baseline and "$d" for a line down.
  std::string Expand(const std::vector<std::string>& aLines) const {
    std::vector<std::string> lines = aLines;
    for (std::string& line : lines) {
      for (const auto& [key, value] :
           {std::pair<std::string, std::string>{"$h", N(LineHeight())}, {"$y", N(FirstBaseline())}, {"$d", Down()}})
        for (size_t at = line.find(key); at != std::string::npos; at = line.find(key)) line.replace(at, 2, value);
    }
    return Lines(lines);
  }

  TMemoryStream file;
  std::unique_ptr<TppPrinter> printer;
  std::unique_ptr<TppPDFXref> xref;
  TComponentPtr<TppDrawText> text;
  std::unique_ptr<TppPDFRendererWrappedText> renderer;
};

}  // namespace

TEST(PDFWrappedTextUnits, WordsOrTheCharactersOfASingleWord) {
  const struct {
    std::string line;
    std::vector<std::string> units;
  } cases[] = {
      {"aa bb  cc", {"aa", "bb", "cc"}},
      {" abc ", {"a", "b", "c"}},
      // Characters, not bytes: the e with an accent is two bytes, the Czech c
      // with caron two, the euro sign three.
      {"a\xC3\xA9\xC4\x8D\xE2\x82\xAC", {"a", "\xC3\xA9", "\xC4\x8D", "\xE2\x82\xAC"}},
      {"x", {"x"}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TppPDFRendererWrappedText::JustifyUnits(c.line), c.units) << c.line;
}

// A three-line memo, left aligned: one leading line, one move, each line
// written and followed by a move to the next; then the text closes.
TEST_F(PDFWrappedText, LeftAlignedMemoWritesEachLineAndMovesDownByTheLeading) {
  text->SetLeading(25400);  // one inch between lines
  SetLines({"one", "two (2)", "three \\ \xC4\x8D"});
  const std::string body = RenderBody();
  EXPECT_NEAR(LineHeight(), renderer->GetFontHeight() + 72.00004, 1e-5);
  EXPECT_EQ(body, Lines({N(LineHeight()) + " TL", "0.0 " + N(FirstBaseline()) + " Td", "(one) Tj T*",
                         "(two \\(2\\)) Tj T*",
                         "(three \\\\ ) Tj /CourierNew_G1 10 Tf <21> Tj /CourierNew 10 Tf T*", "ET"}));
}

// The border moves a left-aligned text's first line by its weight: down for
// the top side, right for the left side; other alignments ignore it.
TEST_F(PDFWrappedText, BorderSidesShiftLeftAlignedLinesOnly) {
  TppBorder border;
  border.SetVisible(true);
  border.SetWeight(2);
  const struct {
    TppBorderPositionSet sides;
    TppTextAlignment alignment;
    double dx, dy;
  } cases[] = {
      {{bpTop}, taLeftJustified, 0, -2},
      {{bpLeft}, taLeftJustified, 2, 0},
      {{bpLeft, bpTop, bpRight, bpBottom}, taLeftJustified, 2, -2},
      {{bpRight, bpBottom}, taLeftJustified, 0, 0},
      {{bpLeft, bpTop}, taRightJustified, 0, 0},
  };
  SetLines({"ab"});
  for (const auto& c : cases) {
    border.SetBorderPositions(c.sides);
    text->SetBorder(&border);
    text->SetTextAlignment(c.alignment);
    std::string body = RenderBody();
    // The border itself follows the text's "Q".
    const double x = c.alignment == taRightJustified ? TppPDFUtils::MicronsToPoints(kBoxWidth) - 12 : 0;
    const std::string move = N(x + c.dx) + " " + N(FirstBaseline() + c.dy) + " Td\r\n";
    EXPECT_NE(body.find(move), std::string::npos) << c.sides.Bits() << "\n" << body;
  }
}

// Tab segments: each at the smallest tab stop beyond the end of the one
// before (stops in microns, unsorted and with a line that is no number),
// past the last stop at the next multiple of the default tab width;
// every later line returns to the line's start first.
TEST_F(PDFWrappedText, TabbedLinesAreWrittenInSegmentsAtTheTabStops) {
  text->GetTabStopPositions()->Add("50800");  // 144.00008 points
  text->GetTabStopPositions()->Add("tab");
  text->GetTabStopPositions()->Add("25400");  // 72.00004 points
  SetLines({"a\tbb\tc", "\td", "abcdefghijklmnopqrstuvwxyz\te", "plain"});
  const std::string body = RenderBody();
  // The canvas gives a tab no extent, so tabs past the last stop go to the
  // printer's default stops, every eight average characters: 48 points.
  ASSERT_EQ(renderer->TextWidth("\t"), 0.0);
  ASSERT_EQ(renderer->GetTextMetrics().tmAveCharWidth, 60);
  // Line 3 ends at 156 points, beyond the last stop: on to 192.
  EXPECT_EQ(body, Lines({N(LineHeight()) + " TL", "0.0 " + N(FirstBaseline()) + " Td",
                         // a (0 .. 6) -> 72.00004, bb (.. 84.00004) -> 144.00008
                         "(a) Tj", "72.00004 0.0 Td", "(bb) Tj", "72.00004 0.0 Td", "(c) Tj",
                         // back from 144.00008; an empty first segment ends at 0
                         "-144.00008 " + Down() + " Td", "() Tj", "72.00004 0.0 Td", "(d) Tj",
                         "-72.00004 " + Down() + " Td", "(abcdefghijklmnopqrstuvwxyz) Tj",
                         "192.0 0.0 Td", "(e) Tj", "-192.0 " + Down() + " Td", "(plain) Tj", "ET"}));
}

TEST_F(PDFWrappedText, RightAndCentredLinesMoveByTheChangeOfTheirOffset) {
  SetLines({"ab", "abcd", "a"});
  const double width = TppPDFUtils::MicronsToPoints(kBoxWidth);
  const struct {
    TppTextAlignment alignment;
    std::vector<std::string> body;
  } cases[] = {
      // offsets W - 12, W - 24, W - 6
      {taRightJustified,
       {N(width - 12) + " $y Td", "(ab) Tj", "-12.0 $d Td", "(abcd) Tj", "18.0 $d Td", "(a) Tj", "ET"}},
      // offsets (W - 12) / 2, (W - 24) / 2, (W - 6) / 2
      {taCentered,
       {N((width - 12) / 2) + " $y Td", "(ab) Tj", "-6.0 $d Td", "(abcd) Tj", "9.0 $d Td", "(a) Tj", "ET"}},
  };
  for (const auto& c : cases) {
    text->SetTextAlignment(c.alignment);
    const std::string body = RenderBody();
    EXPECT_EQ(body, Expand(c.body)) << static_cast<int>(c.alignment);
  }
}

// A tab in a right-aligned or centred line goes to its tab stop, counted
// from the line's start, as on a left-aligned line: the line's offset takes
// the tabbed width and its segments are written one by one; no tab reaches
// the page.
TEST_F(PDFWrappedText, RightAndCentredLinesExpandTheirTabs) {
  text->GetTabStopPositions()->Add("25400");
  SetLines({"a\tb", "ab"});
  const double width = TppPDFUtils::MicronsToPoints(kBoxWidth);
  const double stop = TppPDFUtils::MicronsToPoints(25400);
  for (const bool right : {true, false}) {
    // "a" at 0, "b" at the stop: the first line is stop + 6 wide.
    const double first = right ? width - (stop + 6) : (width - (stop + 6)) / 2;
    const double second = right ? width - 12 : (width - 12) / 2;
    text->SetTextAlignment(right ? taRightJustified : taCentered);
    const std::string body = RenderBody();
    EXPECT_EQ(body.find('\t'), std::string::npos) << body;
    EXPECT_EQ(body, Expand({N(first) + " $y Td", "(a) Tj", N(TppPDFUtils::RoundTo(stop, -5)) + " 0.0 Td", "(b) Tj",
                            N(second - (first + stop)) + " $d Td", "(ab) Tj", "ET"}))
        << right;
  }
}

// An auto-sized wrapped text's background is as wide as its widest line as
// written (tabs expanded), placed by its alignment, not as wide as its whole
// text on one line.
TEST_F(PDFWrappedText, AutoSizedBackgroundTakesTheWidestLine) {
  const struct {
    bool memo;
    TppTextAlignment alignment;
    std::vector<std::string> lines;
    const char* background;  // left and width of the "re" line, points
  } cases[] = {
      {false, taLeftJustified, {"ab", "abcd"}, "0.0 * 24.0"},
      // 50800 - 8467 microns (24 points): 120 points.
      {false, taRightJustified, {"ab", "abcd"}, "120.0 * 24.0"},
      // 25400 - round(8467 / 2) microns: 60 points.
      {false, taCentered, {"ab", "abcd"}, "60.0 * 24.0"},
      // The tab goes to the stop at one inch: 72 + 6 points.
      {true, taLeftJustified, {"a\tb", "abcd"}, "0.0 * 78.0"},
      // A paragraph's marker takes no room.
      {true, taFullJustified, {"ab", "abcd" + kMarker}, "0.0 * 24.0"},
  };
  for (const auto& c : cases) {
    text->SetIsMemo(c.memo);
    text->SetWordWrap(true);
    text->SetAutoSize(true);
    text->SetTransparent(false);
    text->SetTextAlignment(c.alignment);
    text->SetText("ab abcd abcdef");
    text->GetTabStopPositions()->Clear();
    if (c.memo) text->GetTabStopPositions()->Add("25400");
    SetLines(c.lines);
    const std::string all = RenderAll();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(all, m, std::regex("\n([-0-9.]+) [-0-9.]+ ([-0-9.]+) [-0-9.]+ re\r\n"))) << all;
    EXPECT_EQ(m[1].str() + " * " + m[2].str(), c.background) << c.lines.back() << "\n" << all;
  }
}

// Two lines fully justified: the first spread over the box with gaps
// rounded to two decimals, the last (its paragraph marker removed) back at
// the left edge.
TEST_F(PDFWrappedText, FullyJustifiedParagraphSpreadsAllButItsLastLine) {
  text->SetTextAlignment(taFullJustified);
  SetLines({"aa bb cc", "dd  ee" + kMarker});
  const std::string body = RenderBody();
  // W = 144.00008, the words without blanks 36: gap (W - 36) / 2 rounded.
  EXPECT_EQ(body, Lines({"0.0 " + N(FirstBaseline()) + " Td", "(aa) Tj", "66.0 0.0 Td", "(bb) Tj", "66.0 0.0 Td",
                         "(cc) Tj", "-132.00008 " + Down() + " Td", "(dd  ee) Tj", "ET"}));
}

// A line of one word inside a paragraph has its characters spread; a
// paragraph's last line of one word stays as written, forced or not, as on
// paper.
TEST_F(PDFWrappedText, OneWordLineSpreadsItsCharactersInsideAParagraphOnly) {
  text->SetTextAlignment(taFullJustified);
  // Four characters, five bytes: the accented e is one unit, written as its
  // single Windows-1252 byte.
  const std::string word = "ab\xC3\xA9" "d";
  // (144.00008 - 24) / 3 = 40.00003 -> 40.0; each move 6 + 40.
  const std::vector<std::string> spread = {"0.0 $y Td", "(a) Tj", "46.0 0.0 Td", "(b) Tj", "46.0 0.0 Td",
                                           "(\xE9) Tj", "46.0 0.0 Td", "(d) Tj", "ET"};
  const std::vector<std::string> written = {"$h TL", "0.0 $y Td", "(ab\xE9" "d) Tj T*", "ET"};
  const struct {
    std::string line;
    bool force;
    std::vector<std::string> body;
  } cases[] = {
      {word, false, spread},
      {word, true, spread},
      {word + kMarker, true, written},
      {word + kMarker, false, written},
  };
  for (const auto& c : cases) {
    text->SetForceJustifyLastLine(c.force);
    SetLines({c.line});
    const std::string body = RenderBody();
    EXPECT_EQ(body, Expand(c.body)) << c.line << " " << c.force;
  }
}

// Each paragraph's last line stays as written, the lines of the next
// paragraph are spread again.
TEST_F(PDFWrappedText, EveryParagraphsLastLineIsLeftUnspread) {
  text->SetTextAlignment(taFullJustified);
  SetLines({"aa bb cc", "dd ee" + kMarker, "ff gg hh", "ii" + kMarker});
  // W = 144.00008; three words of 12: gaps of 54.
  std::string body = RenderBody();
  EXPECT_EQ(body, Expand({"0.0 $y Td", "(aa) Tj", "66.0 0.0 Td", "(bb) Tj", "66.0 0.0 Td", "(cc) Tj",
                                  "-132.00008 $d Td", "(dd ee) Tj",
                                  "0.0 $d Td", "(ff) Tj", "66.0 0.0 Td", "(gg) Tj", "66.0 0.0 Td", "(hh) Tj",
                                  "-132.00008 $d Td", "(ii) Tj", "ET"}));
  // Forced, a last line with a blank between its words is spread; one word
  // stays as it is.
  text->SetForceJustifyLastLine(true);
  body = RenderBody();
  EXPECT_EQ(body, Expand({"0.0 $y Td", "(aa) Tj", "66.0 0.0 Td", "(bb) Tj", "66.0 0.0 Td", "(cc) Tj",
                                  "-132.00008 $d Td", "(dd) Tj", "132.0 0.0 Td", "(ee) Tj",
                                  "-132.00008 $d Td", "(ff) Tj", "66.0 0.0 Td", "(gg) Tj", "66.0 0.0 Td", "(hh) Tj",
                                  "-132.00008 $d Td", "(ii) Tj", "ET"}));
}

// Fewer than two lines: without ForceJustifyLastLine the line is written as
// a left-aligned one (its marker removed); forced, it is justified; no line
// leaves only the font selection in the text object.
TEST_F(PDFWrappedText, FullyJustifiedSingleOrNoLine) {
  text->SetTextAlignment(taFullJustified);
  const struct {
    std::vector<std::string> lines;
    bool force;
    std::vector<std::string> body;
  } cases[] = {
      {{"ab cd" + kMarker}, false, {"$h TL", "0.0 $y Td", "(ab cd) Tj T*", "ET"}},
      // (144.00008 - 24) / 1 = 120.00008 -> 120.0
      {{"ab cd" + kMarker}, true, {"0.0 $y Td", "(ab) Tj", "132.0 0.0 Td", "(cd) Tj", "ET"}},
      {{}, false, {"ET"}},
      {{}, true, {"ET"}},
  };
  for (const auto& c : cases) {
    SetLines(c.lines);
    text->SetForceJustifyLastLine(c.force);
    const std::string body = RenderBody();
    EXPECT_EQ(body, Expand(c.body)) << c.lines.size() << " " << c.force;
    // The command keeps its lines (and markers) for whatever draws it next.
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(text->GetWrappedText()->Get(Integer(i)), c.lines[i]);
  }
}

// A justified line of one unit (or none) stays at the line's start, so the
// next line starts straight below it, not a box width to its left.
TEST_F(PDFWrappedText, LineAfterAOneUnitJustifiedLineStartsAtTheLeftEdge) {
  text->SetTextAlignment(taFullJustified);
  SetLines({"aa bb", "c", "", "dd ee" + kMarker});
  const std::string body = RenderBody();
  // Line 1: (144.00008 - 24) / 1 -> 120.0 after aa (12): bb at 132.0.
  EXPECT_EQ(body, Expand({"0.0 $y Td", "(aa) Tj", "132.0 0.0 Td", "(bb) Tj", "-132.00008 $d Td", "(c) Tj",
                          "0.0 $d Td", "() Tj", "0.0 $d Td", "(dd ee) Tj", "ET"}));
}

// Underline and strike-out lines follow "ET": one a line that is not empty,
// under the line where it stands: each line's width when left aligned,
// right aligned or centred, the box width when spread by justification.
TEST_F(PDFWrappedText, DecorationsUnderEveryLine) {
  TFontStyles style;
  style.Include(fsUnderline);
  text->GetFont()->SetStyle(style);
  const struct {
    TppTextAlignment alignment;
    std::vector<std::string> lines;
    // Start and end of the first and the last line's rule.
    const char *x0, *end0, *x1, *end1;
  } cases[] = {
      {taLeftJustified, {"ab", "", "cde"}, "0.0", "12.0", "0.0", "18.0"},
      // A paragraph's last line is not spread: its rule is its own width.
      {taFullJustified, {"ab", "", "cde" + kMarker}, "0.0", "144.00008", "0.0", "18.0"},
      // W = 144.00008: offsets W - 12 and W - 18, or half of them.
      {taRightJustified, {"ab", "", "cde"}, "132.00008", "144.00008", "126.00008", "144.00008"},
      {taCentered, {"ab", "", "cde"}, "66.00004", "78.00004", "63.00004", "81.00004"},
  };
  for (const auto& c : cases) {
    SetLines(c.lines);
    text->SetTextAlignment(c.alignment);
    const std::string body = RenderBody();
    const std::string color = renderer->GetFontColor();
    const std::string y0 = N(FirstBaseline() - 2);
    // The empty second line gets no rule.
    const std::string y1 = N(FirstBaseline() - 2 * LineHeight() - 2);
    const std::string rules =
        Lines({"1 w", color + " RG", std::string(c.x0) + " " + y0 + " m", std::string(c.end0) + " " + y0 + " l", "S",
               "1 w", color + " RG", std::string(c.x1) + " " + y1 + " m", std::string(c.end1) + " " + y1 + " l", "S"});
    ASSERT_GE(body.size(), rules.size());
    EXPECT_EQ(body.substr(body.size() - rules.size()), rules) << static_cast<int>(c.alignment) << "\n" << body;
    EXPECT_EQ(body.find("ET\r\n") + 4, body.size() - rules.size());
  }
}

// ---- a written document -----------------------------------------------------------------------

namespace {

class PDFWrappedTextDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ppSetScreenResolutionProvider([] { return 720; });
    device.reset(new TppPDFDevice(nullptr));
    device->GetPrinter()->SetPrinterName("Screen");
    device->GetPrinter()->SetStandInPixelsPerInch(0);  // the screen's 720
    device->SetPublisher(publisher.get());
  }
  void TearDown() override {
    device->SetPublisher(nullptr);
    device.reset();
    ppSetScreenResolutionProvider(nullptr);
  }

  // A transparent memo of aLines in 10 point Courier New at aLeft, aTop,
  // aWidth (microns).
  static TppDrawText* AddMemo(TppPage* aPage, const std::vector<std::string>& aLines, Integer aLeft, Integer aTop,
                              Integer aWidth, TppTextAlignment aAlignment) {
    TppDrawText* memo = AddDrawText(aPage, "", aLeft, aTop);
    memo->SetWidth(aWidth);
    memo->SetHeight(50800);
    memo->SetIsMemo(true);
    memo->SetTransparent(true);
    memo->SetTextAlignment(aAlignment);
    TFont font;
    font.SetName("Courier New");
    font.SetSize(10);
    memo->SetFont(&font);
    for (const std::string& line : aLines) memo->GetWrappedText()->Add(line);
    return memo;
  }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device;
  TTempFolder folder;
};

}  // namespace

// A left-aligned memo and a justified paragraph, read back by a PDF reader:
// the words in their lines and the lines in their order, every line starting
// at the box's left edge, the justified lines ending at its right edge.
TEST_F(PDFWrappedTextDocument, AReaderFindsTheLinesInOrderAndJustifiedLinesFillTheBox) {
  const std::string path = folder.Path("memo.pdf");
  device->SetFileName(path);
  TFakeProducer producer(publisher.get(), 1);
  producer.onPage = [](TppPage* aPage) {
    TppPrinterSetup* setup = aPage->GetPrinterSetup();
    setup->SetUnits(utMillimeters);
    setup->SetPaperWidth(210);
    setup->SetPaperHeight(297);
    // One inch in, one inch down; the paragraph two inches lower, four
    // inches wide.
    AddMemo(aPage, {"First line of the memo", "second (line) \\ here", "third line \xC4\x8D" "a"}, 25400, 25400,
            101600, taLeftJustified);
    AddMemo(aPage, {"alpha beta gamma", "delta epsilon", "zeta eta" + kMarker}, 25400, 76200, 101600,
            taFullJustified);
  };
  device->RequestPages();

  std::string out;
  ASSERT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  ASSERT_EQ(RunPdfTool("text '" + path + "'", out), 0);
  const std::regex lines(
      "First line of the memo\\s*\n\\s*second \\(line\\) \\\\ here\\s*\n\\s*third line \xC4\x8D" "a\\s*\n[\\s\\S]*"
      "alpha +beta +gamma\\s*\n\\s*delta +epsilon\\s*\n\\s*zeta eta\\s*\n");
  EXPECT_TRUE(std::regex_search(out, lines)) << out;

  const std::vector<TWordBox> words = ReadWordBoxes(path);
  const double left = TppPDFUtils::MicronsToPoints(25400);
  const double right = left + TppPDFUtils::MicronsToPoints(101600);
  for (const char* first : {"First", "second", "third", "alpha", "delta", "zeta"}) {
    const TWordBox* box = FindWord(words, first);
    ASSERT_NE(box, nullptr) << first;
    EXPECT_NEAR(box->xMin, left, 0.01) << first;
  }
  for (const char* last : {"gamma", "epsilon"}) {
    const TWordBox* box = FindWord(words, last);
    ASSERT_NE(box, nullptr) << last;
    EXPECT_NEAR(box->xMax, right, 0.01) << last;
  }
  // The last line is not spread: "eta" follows "zeta" after one blank.
  EXPECT_NEAR(FindWord(words, "eta")->xMin, left + 30, 0.01);
  // Lines one below the other, in their order.
  const char* order[] = {"First", "second", "third", "alpha", "delta", "zeta"};
  for (size_t i = 1; i < std::size(order); ++i)
    EXPECT_GT(FindWord(words, order[i])->yMin, FindWord(words, order[i - 1])->yMin + 5) << order[i];
}

// A justified memo of two paragraphs and a right-aligned memo with a tab,
// read back by a PDF reader: each paragraph's last line keeps one blank
// between its words while the lines before it fill the box; the tabbed words
// stand at their stop and the line ends at the box's right edge.
TEST_F(PDFWrappedTextDocument, ParagraphEndsStayUnspreadAndTabsGoToTheirStops) {
  const std::string path = folder.Path("paragraphs.pdf");
  device->SetFileName(path);
  TFakeProducer producer(publisher.get(), 1);
  producer.onPage = [](TppPage* aPage) {
    TppPrinterSetup* setup = aPage->GetPrinterSetup();
    setup->SetUnits(utMillimeters);
    setup->SetPaperWidth(210);
    setup->SetPaperHeight(297);
    AddMemo(aPage, {"alpha beta gamma", "delta epsilon" + kMarker, "zeta eta theta", "iota kappa" + kMarker}, 25400,
            25400, 101600, taFullJustified);
    TppDrawText* prices = AddMemo(aPage, {"Stove\t1250.00", "Pipe\t80.00"}, 25400, 101600, 101600, taRightJustified);
    prices->GetTabStopPositions()->Add("50800");
  };
  device->RequestPages();

  std::string out;
  ASSERT_EQ(RunPdfTool("check '" + path + "'", out), 0) << out;
  const std::vector<TWordBox> words = ReadWordBoxes(path);
  const double left = TppPDFUtils::MicronsToPoints(25400);
  const double right = left + TppPDFUtils::MicronsToPoints(101600);
  for (const char* word : {"alpha", "gamma", "delta", "epsilon", "zeta", "theta", "iota", "kappa", "Stove",
                           "1250.00", "Pipe", "80.00"})
    ASSERT_NE(FindWord(words, word), nullptr) << word;
  for (const char* last : {"gamma", "theta"}) EXPECT_NEAR(FindWord(words, last)->xMax, right, 0.01) << last;
  // "delta " and "iota " are six and five characters of 6 points.
  EXPECT_NEAR(FindWord(words, "epsilon")->xMin, left + 36, 0.01);
  EXPECT_NEAR(FindWord(words, "kappa")->xMin, left + 30, 0.01);
  // The lines end at the right edge; the tab stop is two inches from where
  // each line starts.
  for (const auto& [first, last] : {std::pair<const char*, const char*>{"Stove", "1250.00"}, {"Pipe", "80.00"}}) {
    EXPECT_NEAR(FindWord(words, last)->xMax, right, 0.01) << last;
    EXPECT_NEAR(FindWord(words, last)->xMin - FindWord(words, first)->xMin, TppPDFUtils::MicronsToPoints(50800), 0.01)
        << first;
  }
}
