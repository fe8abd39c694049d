// The page-grid text file: where texts land on the character grid, how many
// lines a page gives, the grid chosen from the first text's font, the entries
// a page's commands give, and whole jobs written into a memory stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/io/Streams.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/files/ppFilDevReportText.h"
#include "report/output/pages/ppPage.h"
#include "report/output/text/ppPlainText.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

constexpr Integer kA4Width = 210000;
constexpr Integer kA4Height = 297000;

// A small grid for the layout cases: cells of 1 x 2 mm, 20 x 5 characters.
const TppCharacterGrid kGrid{1000, 2000, 20, 5};

// An entry at a 1-based row and column of kGrid; a width of n cells gives a
// field of n + 1 characters.
TppReportTextEntry At(Integer aRow, Integer aCol, const std::string& aText, Integer aCells = 0,
                      Integer aAlignment = 0, bool aAutoSize = false) {
  TppReportTextEntry e;
  e.Top = (aRow - 1) * kGrid.CellHeight;
  e.Left = (aCol - 1) * kGrid.CellWidth;
  e.Width = aCells * kGrid.CellWidth;
  e.Alignment = aAlignment;
  e.AutoSize = aAutoSize;
  e.Text = aText;
  return e;
}

std::vector<std::string> SplitCrLf(const std::string& aText) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t p; (p = aText.find("\r\n", start)) != std::string::npos; start = p + 2)
    pieces.push_back(aText.substr(start, p - start));
  pieces.push_back(aText.substr(start));
  return pieces;
}

std::string Join(const std::vector<std::string>& aLines, bool aLastPage) {
  std::string text;
  for (size_t i = 0; i < aLines.size(); ++i) {
    text += aLines[i];
    if (i + 1 < aLines.size() || !aLastPage) text += "\r\n";
  }
  return text;
}

std::unique_ptr<TFont> MakeFont(const std::string& aName, Integer aSize, bool aBold = false) {
  auto font = std::make_unique<TFont>();
  font->SetName(aName);
  font->SetSize(aSize);
  if (aBold) font->SetStyle(TFontStyles{fsBold});
  return font;
}

TSize ZeroSize(TFont* aFont) {
  TBitmap bitmap;
  bitmap.GetCanvas()->GetFont()->Assign(aFont);
  return bitmap.GetCanvas()->TextExtent("0");
}

Integer Microns(Integer aPixels, bool aVertical) {
  return static_cast<Integer>(Round(ppFromScreenPixels(aPixels, utMMThousandths, aVertical, nullptr)));
}

}  // namespace

// ---- placing texts on the grid ------------------------------------------------------------------

TEST(ReportTextPage, PlacesTextsByRowAndColumn) {
  const std::string blanks20(20, ' ');
  struct Case {
    const char* name;
    std::vector<TppReportTextEntry> entries;
    bool lastPage;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty rows are empty lines", {At(2, 1, "A")}, false, {"", "A", "", "", ""}},
      {"no line break after the last page's last line", {At(2, 1, "A")}, true, {"", "A", "", "", ""}},
      {"a text on the last row", {At(5, 3, "E")}, true, {"", "", "", "", "  E"}},
      {"a column beyond the margin is appended", {At(1, 25, "xyz", 2)}, false, {blanks20 + "xyz", "", "", "", ""}},
      {"the later overlapping text overwrites", {At(1, 1, "abcdef", 5), At(1, 3, "XY", 1)}, false,
       {"abXYef", "", "", "", ""}},
      {"right aligned in 10 cells", {At(1, 1, "abc", 10, 1)}, false, {"        abc", "", "", "", ""}},
      {"centred", {At(1, 1, "ab", 4, 2), At(1, 6, "|")}, false, {" ab  |", "", "", "", ""}},
      {"an AutoSize text is not cut", {At(1, 1, "abcdef", 2, 0, true), At(1, 10, "|")}, false,
       {"abcdef   |", "", "", "", ""}},
      {"a fixed-size text is cut", {At(1, 1, "abcdef", 2), At(1, 10, "|")}, false, {"abc      |", "", "", "", ""}},
      {"UTF-8 is placed by characters", {At(1, 1, "\xC4\x8C" "a\xC4\x8D" "ak", 0, 0, true), At(1, 10, "|")}, false,
       {"\xC4\x8C" "a\xC4\x8D" "ak    |", "", "", "", ""}},
      {"UTF-8 is padded by characters", {At(1, 1, "\xC4\x8C" "a\xC4\x8D" "ak", 10, 1)}, false,
       {"      \xC4\x8C" "a\xC4\x8D" "ak", "", "", "", ""}},
      {"UTF-8 is cut by characters", {At(1, 1, "\xC4\x8C" "a\xC4\x8D" "ak", 2), At(1, 5, "|")}, false,
       {"\xC4\x8C" "a\xC4\x8D" " |", "", "", "", ""}},
      {"control characters take a blank cell each", {At(1, 1, "a\r\nb\tc", 6), At(1, 8, "|")}, false,
       {"a  b c |", "", "", "", ""}},
      {"rows below the page are not written", {At(1, 1, "A"), At(7, 1, "B")}, false, {"A", "", "", "", ""}},
      {"a text below the page alone", {At(9, 1, "B")}, true, {"", "", "", "", ""}},
      {"texts above the page are not written, columns start at 1",
       {At(-2, 1, "N"), At(2, -3, "L")}, false, {"", "L", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = TppReportTextFileDevice::FormatPage(c.entries, kGrid, c.lastPage);
    EXPECT_EQ(text, Join(c.lines, c.lastPage));
    // Exactly LinesPerPage lines: one piece more when the page ends with a break.
    EXPECT_EQ(SplitCrLf(text).size(), size_t(kGrid.LinesPerPage + (c.lastPage ? 0 : 1)));
  }
}

TEST(ReportTextPage, AnEmptyPageWritesNothing) {
  EXPECT_EQ(TppReportTextFileDevice::FormatPage({}, kGrid, false), "");
  EXPECT_EQ(TppReportTextFileDevice::FormatPage({}, kGrid, true), "");
}

// A grid without cell size, or one larger than a page may have (each of its
// lines is built and written), is refused before any line is; a grid at the
// limits is written.
TEST(ReportTextPage, AGridItCannotWriteIsAnError) {
  const Integer maxChars = kMaxReportTextCharsPerLine;
  const Integer maxLines = kMaxReportTextLinesPerPage;
  struct Case {
    TppCharacterGrid grid;
    const char* error;  // nullptr: written
  };
  const Case cases[] = {
      {{0, 2000, 0, 5}, "measures no size"},
      {{1000, 0, 20, 0}, "measures no size"},
      {{1000, 2000, maxChars + 1, 5}, "more than the 10000 x 10000"},
      {{1000, 2000, 20, maxLines + 1}, "more than the 10000 x 10000"},
      {{1000, 2000, 945000, 472000}, "a character grid of 945000 x 472000 characters"},
      {{1000, 2000, maxChars, 5}, nullptr},
      {{1000, 2000, 20, maxLines}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grid.CharsPerLine << " x " << c.grid.LinesPerPage);
    try {
      const std::string text = TppReportTextFileDevice::FormatPage({At(1, 1, "A")}, c.grid, true);
      EXPECT_EQ(c.error, nullptr) << "no error";
      EXPECT_EQ(SplitCrLf(text).size(), size_t(c.grid.LinesPerPage));
    } catch (const EPrintError& e) {
      ASSERT_NE(c.error, nullptr) << e.Message();
      EXPECT_NE(std::string(e.Message()).find("Cannot lay out the report text"), std::string::npos) << e.Message();
      EXPECT_NE(std::string(e.Message()).find(c.error), std::string::npos) << e.Message();
    }
  }
}

// ---- the grid -----------------------------------------------------------------------------------

TEST(ReportTextGrid, ChoosesTheSmallestCourierAtLeastAsWideAsTheFont) {
  auto courier8 = MakeFont("Courier New", 8);
  auto courier10 = MakeFont("Courier New", 10);
  const Integer w8 = ZeroSize(courier8.get()).cx;
  const Integer w10 = ZeroSize(courier10.get()).cx;
  ASSERT_LT(w8, w10);
  struct Case {
    const char* name;
    Integer size;
    bool bold;
    Integer gridSize;
  };
  const Case cases[] = {{"Arial", 8, false, 8},
                        {"Courier New", 8, false, 8},
                        {"Courier New", 10, false, 10},
                        {"Arial", 16, true, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    auto font = MakeFont(c.name, c.size, c.bold);
    // The case stands for the rule only if the font measures as it should here.
    const Integer w = ZeroSize(font.get()).cx;
    const Integer atLeast = c.gridSize == 8 ? 0 : c.gridSize == 10 ? w8 + 1 : w10 + 1;
    const Integer atMost = c.gridSize == 8 ? w8 : c.gridSize == 10 ? w10 : 1000;
    ASSERT_GE(w, atLeast);
    ASSERT_LE(w, atMost);

    auto courier = MakeFont("Courier New", c.gridSize);
    const TSize cell = ZeroSize(courier.get());
    const TppCharacterGrid grid = TppReportTextFileDevice::CalcCharacterGrid(font.get(), kA4Width, kA4Height);
    EXPECT_EQ(grid.CellWidth, Microns(cell.cx, false));
    EXPECT_EQ(grid.CellHeight, Microns(cell.cy, true));
    ASSERT_GT(grid.CellWidth, 0);
    ASSERT_GT(grid.CellHeight, 0);
    EXPECT_EQ(grid.CharsPerLine, kA4Width / grid.CellWidth);
    EXPECT_EQ(grid.LinesPerPage, kA4Height / grid.CellHeight);
  }
}

// ---- the entries of a page ----------------------------------------------------------------------

TEST(ReportTextEntries, OneEntryPerTextOrWrappedLineTopToBottomThenLeftToRight) {
  TppPage page(nullptr);
  auto add = [&](const std::string& aText, Integer aLeft, Integer aTop) {
    auto* text = new TppDrawText(nullptr);
    text->SetLeft(aLeft);
    text->SetTop(aTop);
    text->SetWidth(5000);
    text->SetText(aText);
    text->SetPage(&page);
    return text;
  };
  auto* line = new TppDrawLine(nullptr);
  line->SetTop(0);
  line->SetPage(&page);
  add("B", 3000, 5000)->SetTextAlignment(taFullJustified);
  add("A", 1000, 5000)->SetTextAlignment(taRightJustified);
  TppDrawText* memo = add("whole memo", 0, 1000);
  memo->GetFont()->SetName("Arial");
  memo->GetFont()->SetSize(10);
  for (const char* l : {"one", "two", "three"}) memo->GetWrappedText()->Add(l);
  // Its lines are fitted to the width even when the text sizes itself.
  memo->SetAutoSize(true);
  TppDrawText* autoSized = add("A2", 1000, 5000);
  autoSized->SetAutoSize(true);
  // A fully justified text's lines carry paragraph markers, which are not printed.
  TppDrawText* justified = add("whole paragraph", 9000, 20000);
  justified->SetTextAlignment(taFullJustified);
  justified->GetWrappedText()->Add("last" + TppTextMarkups::ParagraphMarker());

  const Integer lineHeight = Microns(ZeroSize(memo->GetFont()).cy, true);
  ASSERT_GT(lineHeight, 0);
  ASSERT_LT(1000 + lineHeight, 5000);
  ASSERT_GT(1000 + 2 * lineHeight, 5000);

  const std::vector<TppReportTextEntry> entries = TppReportTextFileDevice::CollectTexts(&page);
  struct Expected {
    std::string text;
    Integer left, top, alignment;
    bool autoSize;
  };
  // Wrapped lines one line height apart; texts at the same place keep their
  // draw order; full justification is written like left alignment.
  const std::vector<Expected> expected = {{"one", 0, 1000, 0, false},
                                          {"two", 0, 1000 + lineHeight, 0, false},
                                          {"A", 1000, 5000, 1, false},
                                          {"A2", 1000, 5000, 0, true},
                                          {"B", 3000, 5000, 0, false},
                                          {"three", 0, 1000 + 2 * lineHeight, 0, false},
                                          {"last", 9000, 20000, 0, false}};
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(entries[i].Text, expected[i].text);
    EXPECT_EQ(entries[i].Left, expected[i].left);
    EXPECT_EQ(entries[i].Top, expected[i].top);
    EXPECT_EQ(entries[i].Width, 5000);
    EXPECT_EQ(entries[i].Alignment, expected[i].alignment);
    EXPECT_EQ(entries[i].AutoSize, expected[i].autoSize);
  }
}

TEST(ReportTextEntries, SortsPositionsAsNumbersAndKeepsDrawOrderAtOnePlace) {
  TppPage page(nullptr);
  auto add = [&](const std::string& aText, Integer aTop) {
    auto* text = new TppDrawText(nullptr);
    text->SetTop(aTop);
    text->SetText(aText);
    text->SetPage(&page);
  };
  // Many texts at one place (the later overwrites the earlier when written),
  // then one slightly above the page's top edge.
  std::vector<std::string> expected = {"above"};
  for (Integer i = 0; i < 40; ++i) {
    add("t" + std::to_string(i), 3);
    expected.push_back("t" + std::to_string(i));
  }
  add("above", -100);
  std::vector<std::string> texts;
  for (const TppReportTextEntry& e : TppReportTextFileDevice::CollectTexts(&page)) texts.push_back(e.Text);
  EXPECT_EQ(texts, expected);
}

// ---- whole jobs ---------------------------------------------------------------------------------

namespace {

class ReportTextJob : public ::testing::Test {
 protected:
  void SetUp() override {
    device.SetCreateFile(false);
    device.SetStream(&stream);
    device.StartJob();
  }
  void TearDown() override { device.SetStream(nullptr); }

  // A final A4 page; each text is (font size, bold, row, column) on the grid
  // the first text's font selects.
  std::unique_ptr<TppPage> MakePage(Integer aPageNo, bool aLast) {
    auto page = std::make_unique<TppPage>(nullptr);
    page->SetAbsolutePageNo(aPageNo);
    page->SetPageNo(aPageNo);
    page->SetFinal(true);
    page->SetLastPage(aLast);
    page->GetPageDef()->SetmmWidth(kA4Width);
    page->GetPageDef()->SetmmHeight(kA4Height);
    return page;
  }
  static TppDrawText* AddText(TppPage* aPage, const std::string& aText, TFont* aFont, Integer aLeft, Integer aTop) {
    auto* text = new TppDrawText(nullptr);
    text->SetFont(aFont);
    text->SetLeft(aLeft);
    text->SetTop(aTop);
    text->SetWidth(10000);
    text->SetText(aText);
    text->SetPage(aPage);
    return text;
  }
  std::string Written() {
    return std::string(static_cast<const char*>(stream.GetMemory()), static_cast<size_t>(stream.GetSize()));
  }

  TMemoryStream stream;
  TppReportTextFileDevice device{nullptr};
};

}  // namespace

// The cells are chosen from the first text of the job's first page and kept:
// a later page whose first text is larger has as many lines, its texts on
// the same columns. The next job chooses again.
TEST_F(ReportTextJob, EveryPageKeepsTheJobsGridAndOnlyTextsAreWritten) {
  auto small = MakeFont("Arial", 8);
  auto large = MakeFont("Arial", 16, true);
  const TppCharacterGrid grid1 = TppReportTextFileDevice::CalcCharacterGrid(small.get(), kA4Width, kA4Height);
  const TppCharacterGrid grid3 = TppReportTextFileDevice::CalcCharacterGrid(large.get(), kA4Width, kA4Height);
  ASSERT_NE(grid1.LinesPerPage, grid3.LinesPerPage);

  auto page1 = MakePage(1, false);
  AddText(page1.get(), "first", small.get(), 2 * grid1.CellWidth, 3 * grid1.CellHeight);
  auto* rule = new TppDrawLine(nullptr);
  rule->SetTop(0);
  rule->SetPage(page1.get());
  auto page2 = MakePage(2, false);  // no texts: adds nothing
  auto* shape = new TppDrawShape(nullptr);
  shape->SetPage(page2.get());
  auto page3 = MakePage(3, true);
  AddText(page3.get(), "large", large.get(), 2 * grid1.CellWidth, 0);
  AddText(page3.get(), "last", large.get(), 0, (grid1.LinesPerPage - 1) * grid1.CellHeight);

  for (TppPage* page : {page1.get(), page2.get(), page3.get()}) device.ReceivePage(page);
  device.EndJob();

  const std::vector<std::string> lines = SplitCrLf(Written());
  ASSERT_EQ(lines.size(), size_t(2 * grid1.LinesPerPage));
  EXPECT_EQ(lines[3], "  first");
  EXPECT_EQ(lines[grid1.LinesPerPage], "  large");
  EXPECT_EQ(lines.back(), "last");  // and no line break after it
  Integer nonEmpty = 0;
  for (const std::string& l : lines) nonEmpty += !l.empty();
  EXPECT_EQ(nonEmpty, 3);

  stream.Clear();
  device.StartJob();
  device.ReceivePage(page3.get());
  device.EndJob();
  EXPECT_EQ(SplitCrLf(Written()).size(), size_t(grid3.LinesPerPage));
}

// A paper of 2 km square would need a grid of hundreds of thousands of
// lines and columns: the job fails on its page and writes none of it.
TEST_F(ReportTextJob, APageTooLargeForTheGridFailsAndWritesNothing) {
  auto font = MakeFont("Arial", 10);
  auto page = MakePage(1, true);
  page->GetPageDef()->SetmmWidth(2000000000);
  page->GetPageDef()->SetmmHeight(2000000000);
  AddText(page.get(), "text", font.get(), 0, 0);
  try {
    device.ReceivePage(page.get());
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_NE(std::string(e.Message()).find("more than the 10000 x 10000 a page may have"), std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST_F(ReportTextJob, APageCancelledWhileItArrivesIsNotWritten) {
  device.SetOnPageReceive([this](TObject*, TppPage*) { device.CancelJob(); });
  auto font = MakeFont("Arial", 10);
  auto page = MakePage(1, true);
  AddText(page.get(), "text", font.get(), 0, 0);
  device.ReceivePage(page.get());
  EXPECT_EQ(stream.GetSize(), 0);
}

TEST(ReportTextDevice, DescribesItsFiles) {
  TppReportTextFileDevice device(nullptr);
  EXPECT_EQ(TppReportTextFileDevice::DeviceName(), "ReportTextFile");
  EXPECT_EQ(device.DefaultExt(), "txt");
  EXPECT_EQ(device.FileFilter(), "Text files|*.TXT|All files|*.*");
  EXPECT_EQ(device.Description(), "Report Emulation Text File");
}
