// Plain text layout: the parser, wrapping and continuation offsets, lines
// that fit, tab stops, justification and the word functions.
//
// Every measurement uses "Courier New" 10 pt (Liberation Mono) at 96 pixels
// per inch on a bitmap's canvas: 8 pixels a character (checked in SetUp) and
// 15 pixels a line, so that breaks can be worked out by hand. Widths in
// thousandths of a millimetre come from Chars(n) = n characters of 8 pixels.
#include "report/output/text/ppPlainText.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "report/model/types/ppUtilsUnits.h"

namespace {

using Lines = std::vector<std::string>;

// Passages here also count its two bytes: a line "l1" with its break takes four bytes of offset.
const std::string LB = "\r\n";
// "$" followed by U+00B6 in UTF-8, three bytes in all. Only the pair counts: either character
// alone stays ordinary text, as the parser cases check.
const std::string PM = "$\xC2\xB6";  // the paragraph marker

// Needs the screen resolution provider that SetUp installs, so call it from inside a test and not
// to initialise a constant at namespace scope.
Integer Px(Integer aPixels) { return ppToMMThousandths(utScreenPixels, false, nullptr, static_cast<Single>(aPixels)); }
Integer Chars(Integer n) { return Px(8 * n); }
// 15 x 25400 / 96 = 3968.75, rounded up. It is a literal because Px has no resolution to work with
// before SetUp, which then checks the two against each other.
constexpr Integer kLine = 3969;  // 15 pixels
Integer LinesHigh(Integer n) { return n * kLine; }
// One metre, room for about 250 lines, so that the height never ends a run in the tests that look
// only at the width.
constexpr Integer kTall = 1000000;

// Copies the strings into a vector so that one EXPECT_EQ compares, and on failure prints, the
// whole list.
Lines ToVector(const TStrings& aList) {
  Lines out;
  for (Integer i = 0; i < aList.GetCount(); ++i) out.push_back(aList.Get(i));
  return out;
}

// Fixes the resolution at 96 and leaves out any printer, so that the expected breaks do not depend
// on the machine. The providers are global, so whatever a test installs has to be undone in
// TearDown.
class ppPlainTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the first Px call, the check against kLine below.
    ppSetScreenResolutionProvider([] { return 96; });
    ppSetPrinterResolutionProvider(nullptr);
    ppSetPrinterCanvasProvider(nullptr);
    font.SetPixelsPerInch(96);
    font.SetName("Courier New");
    font.SetSize(10);
    TBitmap b;
    b.GetCanvas()->GetFont()->Assign(&font);
    // Every expected break rests on these sizes. If another font is substituted, the fatal failure
    // here skips the test body instead of producing a string of misleading differences.
    ASSERT_EQ(b.GetCanvas()->TextWidth("W"), 8);
    ASSERT_EQ(b.GetCanvas()->TextHeight("W"), 15);
    ASSERT_EQ(Px(15), kLine);
  }
  // Some tests install lambdas that capture their own locals by reference. Those locals are gone
  // once the test body returns, so the providers must be cleared before anything can call them
  // again.
  void TearDown() override {
    ppSetScreenResolutionProvider(nullptr);
    ppSetPrinterResolutionProvider(nullptr);
    ppSetPrinterCanvasProvider(nullptr);
  }

  struct Result {
    Lines lines;
    Integer offset;
  };
  // Runs WrapText once without a printer and returns the lines together with the offset it left
  // behind. aOffset is a byte offset into aText, zero for the start.
  Result Wrap(const std::string& aText, Integer aOffset, Integer aWidth, Integer aHeight, bool aCharWrap = false,
              TppTextAlignment aAlignment = taLeftJustified, bool aAutoSize = false, TStrings* aTabs = nullptr) {
    TStringList lines;
    // WrapText has to clear the list first: as the callers compare whole lists, a leftover entry
    // would show up as an extra line.
    lines.Add("stale");
    Integer offset = aOffset;
    // The box does not start at the origin, so taking its right or bottom edge for the width or
    // height would give different breaks.
    TppPlainText::WrapText(aText, offset, Rect(1000, 2000, 1000 + aWidth, 2000 + aHeight), &font, aTabs, 0,
                           aCharWrap, aAutoSize, aAlignment, nullptr, &lines);
    return Result{ToVector(lines), offset};
  }

  TFont font;
};

// ---- parser -----------------------------------------------------------------------------

TEST_F(ppPlainTextTest, ParserTokens) {
  struct Case {
    std::string text;
    Lines tokens;
  };
  // Each blank is a token of its own, while a run of other characters forms one word. CR LF, a
  // lone CR, a lone LF and the paragraph marker all come back as CR LF. The text with a zero byte
  // needs the length constructor, since a plain literal would end at the zero.
  const std::vector<Case> cases = {
      {"ab cd", {"ab", " ", "cd"}},
      {"  a", {" ", " ", "a"}},
      {"a\tb", {"a", "\t", "b"}},
      {"a\r\nb\rc\nd", {"a", LB, "b", LB, "c", LB, "d"}},
      {"a\n\nb", {"a", LB, LB, "b"}},
      {"a" + PM + "b", {"a", LB, "b"}},
      {"a$b\xC2\xB6", {"a$b\xC2\xB6"}},
      {"\xC3\xA4\xC3\xB6 x", {"\xC3\xA4\xC3\xB6", " ", "x"}},
      {std::string("ab\0cd", 5), {"ab"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TppPlainTextParser parser;
    // The length is in bytes, not characters: "\xC3\xA4\xC3\xB6 x" counts as 6.
    parser.SetText(c.text, static_cast<Integer>(c.text.size()));
    Lines tokens;
    // No real token is empty, so an empty one can serve as the end signal.
    for (std::string t = parser.NextToken(); !t.empty(); t = parser.NextToken()) tokens.push_back(t);
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_TRUE(parser.GetEndOfText()) << c.text;
  }
}

TEST_F(ppPlainTextTest, ParserPositionAndEnd) {
  TppPlainTextParser parser;
  parser.SetText("ab cd", 5);
  // Positions are zero-based byte offsets, so 3 is the "c".
  parser.SetPosition(3);
  EXPECT_FALSE(parser.GetEndOfText());
  EXPECT_EQ(parser.NextToken(), "cd");
  EXPECT_EQ(parser.GetTokenStart(), 3);
  EXPECT_EQ(parser.GetPosition(), 5);
  EXPECT_TRUE(parser.GetEndOfText());
  // Moving the position sets the end flag anew. Exactly at the length it is still false, and only
  // the next read finds that nothing is left; one past the length it is true at once.
  parser.SetPosition(5);
  EXPECT_FALSE(parser.GetEndOfText());
  EXPECT_EQ(parser.NextToken(), "");
  EXPECT_TRUE(parser.GetEndOfText());
  parser.SetPosition(6);
  EXPECT_TRUE(parser.GetEndOfText());
  EXPECT_EQ(parser.NextToken(), "");
}

// ---- wrapping ---------------------------------------------------------------------------

TEST_F(ppPlainTextTest, WrapsWordsAndCharacters) {
  struct Case {
    const char* what;
    std::string text;
    Integer widthChars;
    bool charWrap;
    Lines lines;
  };
  // A word too long for a line of its own is split, starting in the room left on the current line:
  // with 4 characters, "ab cdefghij" begins "ab c". For blanks at a wrap, those that fit stay with
  // the old line and are trimmed. Of the three in "aaaa   bb" one fits in 5 characters and the
  // other two are dropped; with four, three are left over, and these are kept as an indent.
  const std::vector<Case> cases = {
      {"first word just fits", "Hello world", 5, false, {"Hello", "world"}},
      {"both fit", "Hello world", 11, false, {"Hello world"}},
      {"char wrap fills the line", "Hello world", 8, true, {"Hello wo", "rld"}},
      {"word wrap moves the word", "Hello world", 8, false, {"Hello", "world"}},
      {"char wrap, nothing fits after", "Hello world", 6, true, {"Hello", "world"}},
      {"long word split", "abcdefghij", 4, false, {"abcd", "efgh", "ij"}},
      {"long word after a word", "ab cdefghij", 4, false, {"ab c", "defg", "hij"}},
      {"multi-byte characters stay whole", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", 2, false,
       {"\xC3\xA4\xC3\xB6", "\xC3\xBC\xC3\xA4", "\xC3\xB6"}},
      {"empty middle line", "a" + LB + LB + "b", 10, false, {"a", "", "b"}},
      {"lone line feeds", "a\n\nb", 10, false, {"a", "", "b"}},
      {"trailing blanks dropped", "ab   " + LB + "c", 10, false, {"ab", "c"}},
      {"leading blanks of the text kept", "  ab", 10, false, {"  ab"}},
      {"two blanks at a wrap dropped", "aaaa   bb", 5, false, {"aaaa", "bb"}},
      {"three blanks at a wrap kept", "aaaa    bb", 5, false, {"aaaa", "   bb"}},
  };
  for (const Case& c : cases) {
    const Result r = Wrap(c.text, 0, Chars(c.widthChars), kTall, c.charWrap);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    // The whole text must be used up, counted in bytes: the five two-byte characters give 10.
    EXPECT_EQ(r.offset, static_cast<Integer>(c.text.size())) << c.what;
  }
}

// 1000 microns are under 4 pixels, less than one character. A line still takes one, since a run
// that placed nothing would never advance.
TEST_F(ppPlainTextTest, BoxNarrowerThanOneCharacterTakesOneAPerLine) {
  EXPECT_EQ(Wrap("abc", 0, 1000, kTall).lines, (Lines{"a", "b", "c"}));
  EXPECT_EQ(Wrap("abc", 0, 0, kTall).lines, (Lines{"a", "b", "c"}));
}

TEST_F(ppPlainTextTest, AutoSizeAllowsAThirdOfABlank) {
  // A third of a blank is 2.4 pixels: 0.3 x 8 px, 635 microns.
  const Integer width = Chars(5) - 500;
  // The box is 500 microns short of five characters, which is within the 635 that auto-sizing
  // allows. Without it the fifth character moves to the next line.
  EXPECT_EQ(Wrap("Hello", 0, width, kTall, false, taLeftJustified, false).lines, (Lines{"Hell", "o"}));
  EXPECT_EQ(Wrap("Hello", 0, width, kTall, false, taLeftJustified, true).lines, (Lines{"Hello"}));
}

// The marker goes on the last line of each paragraph, an empty one and the text's last included. A
// line that ends through wrapping gets none, which is how JustifiesLine tells the two apart.
TEST_F(ppPlainTextTest, FullJustificationMarksParagraphEnds) {
  struct Case {
    std::string text;
    Integer widthChars;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"aa bb" + LB + "cc", 10, {"aa bb" + PM, "cc" + PM}},
      {"aa bb cc", 5, {"aa bb", "cc" + PM}},
      {"aa" + LB + LB + "bb", 10, {"aa" + PM, PM, "bb" + PM}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Wrap(c.text, 0, Chars(c.widthChars), kTall, false, taFullJustified).lines, c.lines) << c.text;

  // A later run reads the marked lines back as paragraphs.
  const std::string marked = "aa bb" + PM + "cc" + PM;
  // The marker acts as a line break and is taken out again. The one at the very end adds no empty
  // line, and the fully justified run below does not double it.
  EXPECT_EQ(Wrap(marked, 0, Chars(10), kTall).lines, (Lines{"aa bb", "cc"}));
  EXPECT_EQ(Wrap(marked, 0, Chars(10), kTall, false, taFullJustified).lines, (Lines{"aa bb" + PM, "cc" + PM}));
}

TEST_F(ppPlainTextTest, FullBoxGivesTheContinuationOffset) {
  struct Case {
    const char* what;
    std::string text;
    Integer startOffset;
    Integer widthChars;
    Integer linesHigh;
    Lines lines;
    Integer offset;
  };
  const std::string five = "l1" + LB + "l2" + LB + "l3" + LB + "l4" + LB + "l5";
  // The offset is where the next run has to start. Each full line of the first text is 4 bytes, so
  // two lines end at 8. In "aa bb cc" 2 characters leave no room for the blank, and the offset
  // stays on it at 2; with 4 the blank fits but "bb" does not, giving 3. Blanks at the start of a
  // continued run follow the wrap rule, up to two dropped and more kept, while at offset 0 they
  // all stay.
  const std::vector<Case> cases = {
      {"five lines, two fit", five, 0, 10, 2, {"l1", "l2"}, 8},
      {"continued", five, 8, 10, 2, {"l3", "l4"}, 16},
      {"last part", five, 16, 10, 2, {"l5"}, 18},
      {"pending blank", "aa bb cc", 0, 2, 1, {"aa"}, 2},
      {"pending word", "aa bb cc", 0, 4, 1, {"aa"}, 3},
      {"pending word at the end", "aa bb", 0, 4, 1, {"aa"}, 3},
      {"split word", "abcdefgh ij", 0, 4, 1, {"abcd"}, 4},
      {"split word at the end", "abcdefgh", 0, 4, 1, {"abcd"}, 4},
      {"two blanks before the next word dropped", "aa  bb", 2, 10, 1, {"bb"}, 6},
      {"three blanks before the next word kept", "aa   bb", 2, 10, 1, {"   bb"}, 7},
      {"blanks at offset 0 kept", "  bb", 0, 10, 1, {"  bb"}, 4},
      {"start at the end", "abc", 3, 10, 1, {}, 3},
  };
  for (const Case& c : cases) {
    const Result r = Wrap(c.text, c.startOffset, Chars(c.widthChars), LinesHigh(c.linesHigh));
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.offset, c.offset) << c.what;
  }
}

// Page by page, continuing at each returned offset, a text comes out as the
// same lines as in one box tall enough for all of it.
TEST_F(ppPlainTextTest, ContinuationGivesTheLinesOfOneRun) {
  struct Case {
    std::string text;
    Integer widthChars;
    bool charWrap;
  };
  // Narrow boxes make pages end on a blank, inside a word or after a tab. With "aa bb cc dd ee"
  // and 2 characters, the first page stops at offset 2 on the blank, which the next run has to
  // drop to match the single run.
  const std::vector<Case> cases = {
      {"aaaa\tbb cc", 8, false},  // a tab before the word that goes on
      {"aa\tbb\tcc dd", 8, false},
      {"aa bb cc dd ee", 2, false},
      {"aa  bb  cc", 4, false},
      {"Hello world, here we go again", 7, false},
      {"Hello world, here we go again", 7, true},
      {"abcdefghijklmnop qr", 5, false},
      {"ab" + LB + "cd" + LB + LB + "ef gh", 3, false},
      {"\xC3\xA4\xC3\xB6\xC3\xBC \xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", 2, false},
  };
  for (const Case& c : cases) {
    const Lines whole = Wrap(c.text, 0, Chars(c.widthChars), kTall, c.charWrap).lines;
    for (Integer pageLines : {1, 2}) {
      Lines pages;
      Integer offset = 0;
      // The limit of 50 pages turns an offset that stops advancing into a failed comparison
      // instead of an endless loop.
      for (int page = 0; page < 50 && offset < static_cast<Integer>(c.text.size()); ++page) {
        const Result r = Wrap(c.text, offset, Chars(c.widthChars), LinesHigh(pageLines), c.charWrap);
        ASSERT_FALSE(r.lines.empty()) << c.text;
        pages.insert(pages.end(), r.lines.begin(), r.lines.end());
        offset = r.offset;
      }
      EXPECT_EQ(pages, whole) << c.text << " in pages of " << pageLines;
    }
  }
}

// The offset has to reach the full length and not stop at the zero byte, or a caller that
// continues while the offset is below the size would keep asking for more.
TEST_F(ppPlainTextTest, TextEndsAtACharacterZero) {
  const std::string text("ab\0cd", 5);
  const Result r = Wrap(text, 0, Chars(10), kTall);
  EXPECT_EQ(r.lines, (Lines{"ab"}));
  // Nothing is left to continue with.
  EXPECT_GE(r.offset, 5);
}

// Unlike a box that is too narrow, one that is too low takes nothing: no lines come back and the
// offset stays put, so the same text can go into the next box.
TEST_F(ppPlainTextTest, BoxLowerThanOneLine) {
  const Result r = Wrap("ab cd", 3, Chars(10), kLine - 1);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.offset, 3);
  EXPECT_EQ(Wrap("ab cd", 0, Chars(10), kLine).lines, (Lines{"ab cd"}));
}

TEST_F(ppPlainTextTest, WrapMeasuresTabsAtTheTabStops) {
  // Stops at 20 and 40 pixels: 5292 and 10583 microns.
  TStringList tabs;
  // Tab stops are passed as strings in thousandths of a millimetre.
  tabs.Add("5292");
  tabs.Add("10583");
  // "a<tab>b<tab>c" is 40 + 8 pixels wide.
  EXPECT_EQ(Wrap("a\tb\tc", 0, Px(48), kTall, false, taLeftJustified, false, &tabs).lines, (Lines{"a\tb\tc"}));
  // "a" ends at 8 and the tab leads to 20, "b" ends at 28 and the tab leads to 40, so "c" needs
  // 48. One pixel less moves it down, and the tab stays at the end of the first line.
  EXPECT_EQ(Wrap("a\tb\tc", 0, Px(47), kTall, false, taLeftJustified, false, &tabs).lines, (Lines{"a\tb\t", "c"}));
}

// ---- lines that fit ---------------------------------------------------------------------

TEST_F(ppPlainTextTest, CalcLinesThatFit) {
  struct Case {
    Integer leading;
    Integer height;
    Integer lines;
    Integer lineHeight;
  };
  // The leading is added to every line: 15 + 10 = 25 pixels or 6615 microns, which goes only once
  // into the 7938 of two plain lines. The line height is reported even when no line fits.
  const std::vector<Case> cases = {
      {0, LinesHigh(2), 2, kLine},
      {0, LinesHigh(2) - 300, 1, kLine},
      {Px(10), LinesHigh(2), 1, Px(25)},
      {0, 0, 0, kLine},
  };
  for (const Case& c : cases) {
    Integer lineHeight = 0;
    EXPECT_EQ(TppPlainText::CalcLinesThatFit(&font, c.leading, c.height, nullptr, lineHeight), c.lines);
    EXPECT_EQ(lineHeight, c.lineHeight);
  }
}

TEST_F(ppPlainTextTest, MeasuresOnThePrintersCanvasAndGivesItsFontBack) {
  // The providers below only compare the address, so an empty object is enough to stand for a
  // printer.
  class TPrinterStandIn : public TObject {};
  TPrinterStandIn printer;
  TBitmap printerBitmap;
  TCanvas* printerCanvas = printerBitmap.GetCanvas();
  // A font unlike the one measured with, in name, size and resolution, so that the checks at the
  // end notice if any of it was not restored.
  printerCanvas->GetFont()->SetPixelsPerInch(120);
  printerCanvas->GetFont()->SetName("Arial");
  printerCanvas->GetFont()->SetSize(7);
  int asked = 0;
  ppSetPrinterCanvasProvider([&](TObject* p) -> TCanvas* {
    ++asked;
    return p == &printer ? printerCanvas : nullptr;
  });
  ppSetPrinterResolutionProvider([&](TObject* p, Integer& h, Integer& v) {
    h = v = 120;
    return p == &printer;
  });

  // Courier New 10 pt at 120 pixels per inch.
  TBitmap probe;
  probe.GetCanvas()->GetFont()->SetPixelsPerInch(120);
  probe.GetCanvas()->GetFont()->Assign(&font);
  const Integer printerLine = ppToMMThousandths(utPrinterPixels, true, &printer,
                                                static_cast<Single>(probe.GetCanvas()->TextHeight("W")));
  // With equal line heights the rest of the test could not tell measuring on the printer from
  // measuring on the screen.
  ASSERT_NE(printerLine, kLine);

  Integer lineHeight = 0;
  EXPECT_EQ(TppPlainText::CalcLinesThatFit(&font, 0, 3 * printerLine, &printer, lineHeight), 3);
  EXPECT_EQ(lineHeight, printerLine);

  TStringList lines;
  Integer offset = 0;
  // Two of the printer's lines fit, where three of the screen's would.
  const Integer height = 3 * printerLine - 1;
  // Confirms that this height separates the two: it is one micron short of three printer lines but
  // still holds three screen lines.
  ASSERT_GE(height, 3 * kLine);
  TppPlainText::WrapText("a\r\nb\r\nc", offset, Rect(0, 0, 100000, height), &font, nullptr, 0, false, false,
                         taLeftJustified, &printer, &lines);
  EXPECT_EQ(ToVector(lines), (Lines{"a", "b"}));
  // "a" and "b" with their line breaks take 3 bytes each.
  EXPECT_EQ(offset, 6);
  // One request for each of the two calls above, so the canvas is not fetched again for every line
  // or word.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(printerCanvas->GetFont()->GetName(), "Arial");
  EXPECT_EQ(printerCanvas->GetFont()->GetSize(), 7);
  EXPECT_EQ(printerCanvas->GetFont()->GetPixelsPerInch(), 120);
}

// The shared measuring printer serves the main thread and a background run
// at once: each wraps with its own font on the printer's one canvas, and
// each must get the lines of its own font, however the two meet.
class ppPlainTextThreads : public ppPlainTextTest {};

TEST_F(ppPlainTextThreads, TwoThreadsMeasuringOnOnePrintersCanvasEachGetTheirOwnFont) {
  class TPrinterStandIn : public TObject {};
  TPrinterStandIn printer;
  TBitmap printerBitmap;
  TCanvas* printerCanvas = printerBitmap.GetCanvas();
  printerCanvas->GetFont()->SetPixelsPerInch(96);
  ppSetPrinterCanvasProvider([&](TObject* p) -> TCanvas* { return p == &printer ? printerCanvas : nullptr; });
  ppSetPrinterResolutionProvider([&](TObject* p, Integer& h, Integer& v) {
    h = v = 96;
    return p == &printer;
  });
  // Ten characters of Courier New 10 pt fit a line; of 20 pt, five.
  TFont small, large;
  for (TFont* f : {&small, &large}) {
    f->SetPixelsPerInch(96);
    f->SetName("Courier New");
  }
  small.SetSize(10);
  large.SetSize(20);
  // Eight words of four letters. At 8 pixels a character two words and their blank take 9 of the
  // 10 places, giving 4 lines; at 20 pt only one word fits, giving 8. A measurement made with the
  // other thread's font therefore shows in the count.
  const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh";
  // List and offset are local to each call, so what the threads share is the constant text, the
  // providers and the printer's canvas.
  auto wrap = [&](TFont* aFont) {
    TStringList lines;
    Integer offset = 0;
    TppPlainText::WrapText(text, offset, Rect(0, 0, Chars(10), kTall), aFont, nullptr, 0, false, false,
                           taLeftJustified, &printer, &lines);
    return lines.GetCount();
  };
  // Taken before the second thread exists, as the undisturbed results to compare with.
  const Integer smallLines = wrap(&small), largeLines = wrap(&large);
  // Fatal checks belong before the thread starts. They return from the test, and destroying a
  // thread that has not been joined terminates the program.
  ASSERT_EQ(smallLines, 4);
  ASSERT_EQ(largeLines, 8);

  constexpr int kRounds = 200;
  // Holds both threads until each is ready, so that the loops overlap instead of one finishing
  // first.
  std::latch start(2);
  // Each counter is written by one thread only and read after the join, so neither needs to be
  // atomic.
  int smallWrong = 0, largeWrong = 0;
  std::thread other([&] {
    start.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i)
      if (wrap(&large) != largeLines) ++largeWrong;
  });
  start.arrive_and_wait();
  for (int i = 0; i < kRounds; ++i)
    if (wrap(&small) != smallLines) ++smallWrong;
  other.join();
  EXPECT_EQ(smallWrong, 0);
  EXPECT_EQ(largeWrong, 0);
  EXPECT_EQ(printerCanvas->GetFont()->GetPixelsPerInch(), 96);
  // Each lock taken on the canvas must have been released again.
  EXPECT_EQ(printerCanvas->GetLockCount(), 0);
}

// ---- tab stops --------------------------------------------------------------------------

TEST_F(ppPlainTextTest, ConvertTabStops) {
  struct Case {
    TppUnitType units;
    Lines entries;
    std::vector<Integer> positions;
  };
  // 25400 microns are one inch, 96 pixels, and 12700 are 48. Entries that are not whole numbers
  // are skipped without leaving a gap.
  const std::vector<Case> cases = {
      {utScreenPixels, {"25400", "abc", "12700", "1.5", ""}, {96, 48}},
      {utPrinterPixels, {"25400"}, {96}},  // no printer: the screen's resolution
      {utScreenPixels, {}, {}},
      {utMillimeters, {"25400"}, {7}},  // left as it was
      {utInches, {"25400"}, {7}},
  };
  for (const Case& c : cases) {
    TStringList list;
    for (const std::string& e : c.entries) list.Add(e);
    // The 7 tells a list that was replaced from one left alone: pixel units clear it even when
    // there are no entries, while millimetres and inches do not touch it.
    std::vector<Integer> positions{7};
    TppPlainText::ConvertTabStops(c.units, &list, nullptr, positions);
    EXPECT_EQ(positions, c.positions);
  }

  TStringList many;
  for (int i = 1; i <= 120; ++i) many.Add(std::to_string(i * 1000));
  std::vector<Integer> positions;
  TppPlainText::ConvertTabStops(utScreenPixels, &many, nullptr, positions);
  // Of the 120 entries only 100 are taken.
  EXPECT_EQ(positions.size(), 100u);
}

TEST_F(ppPlainTextTest, TabbedTextWidth) {
  struct Case {
    std::string text;
    std::vector<Integer> stops;
    Integer width;
  };
  // A tab leads to the first stop beyond the current position. With {20, 50}, "a" goes to 20, "b"
  // ends at 28 and goes to 50, "c" ends at 58; a further tab finds no stop left and takes the
  // default at 64, so "d" ends at 72. With the single entry 30 the stops are 30 and 60, and "c"
  // ends at 68.
  const std::vector<Case> cases = {
      {"abc", {}, 24},
      {"a\tb", {}, 72},             // default stops every 8 average characters (64 px)
      {"aaaaaaaa\tb", {}, 136},     // a stop exactly reached goes on to the next
      {"a\tb\tc", {20, 50}, 58},
      {"a\tb\tc\td", {20, 50}, 72},  // past the last stop: the default ones
      {"a\tb\tc", {30}, 68},        // one entry: a stop every 30 px
      {"\t", {}, 64},
  };
  TBitmap b;
  b.GetCanvas()->GetFont()->Assign(&font);
  for (const Case& c : cases) EXPECT_EQ(TppPlainText::GetTabbedTextWidth(b.GetCanvas(), c.text, c.stops), c.width) << c.text;
}

// ---- justification ----------------------------------------------------------------------

TEST_F(ppPlainTextTest, JustifyLine) {
  struct Case {
    std::string line;
    std::string out;
    TppTextJustification justification;
  };
  // The result holds the pixels left over in the 100 wide box and the number of blanks to share
  // them. A single word gets a blank between its characters, not its bytes: "abc" becomes five
  // characters or 40 pixels, leaving 60 for 2 blanks. Outer blanks are trimmed first. "a" has no
  // gap to spread, and a line of blanks alone is left as it is with both values zero.
  const std::vector<Case> cases = {
      {"abc", "a b c", {100 - 40, 2}},
      {"  aa bb  ", "aa bb", {100 - 40, 1}},
      {"aa  bb", "aa  bb", {100 - 48, 2}},
      {"a", "a", {100 - 8, 0}},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4 \xC3\xB6 \xC3\xBC", {100 - 40, 2}},
      {"   ", "   ", {0, 0}},
      {"", "", {0, 0}},
  };
  TBitmap b;
  b.GetCanvas()->GetFont()->Assign(&font);
  for (const Case& c : cases) {
    std::string line = c.line;
    // Starts with values that no case expects, so that a result left unset is noticed.
    TppTextJustification j{5, 5};
    TppPlainText::JustifyLine(b.GetCanvas(), Rect(10, 0, 110, 20), {}, line, j);
    EXPECT_EQ(line, c.out) << c.line;
    EXPECT_EQ(j, c.justification) << c.line;
  }
}

// Which lines of a fully justified text are spread: all but a paragraph's
// last, which with forcing is spread too unless it holds a single word.
TEST_F(ppPlainTextTest, JustifiesLine) {
  struct Case {
    std::string line;
    bool plain, forced;
  };
  // Without a marker even a single word is spread, which fits JustifyLine putting blanks between
  // its letters. In a marked line the blanks around the word do not count, so "  aa  " is still
  // one word.
  const std::vector<Case> cases = {
      {"aa bb", true, true},
      {"aa", true, true},
      {"", true, true},
      {"aa bb" + PM, false, true},
      {"  aa  " + PM, false, false},
      {"aa " + PM, false, false},
      {PM, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TppPlainText::JustifiesLine(c.line, false), c.plain) << c.line;
    EXPECT_EQ(TppPlainText::JustifiesLine(c.line, true), c.forced) << c.line;
  }
}

// The return value is the width advanced from the starting x. In the tab case "a" ends at 18, the
// stop at 30 counts from origin 0, and "b" ends at 38, which is 28 from the start at 10.
TEST_F(ppPlainTextTest, TabbedTextOutSpreadsTheJustification) {
  TBitmap b;
  b.SetSize(200, 20);
  TCanvas* canvas = b.GetCanvas();
  canvas->GetFont()->Assign(&font);
  canvas->GetBrush()->SetStyle(bsClear);
  // 7 pixels over two blanks: 4 to the first, 3 to the second.
  EXPECT_EQ(TppPlainText::TabbedTextOut(canvas, 10, 0, "a b c", {}, 10, {7, 2}), 40 + 7);
  // The amount may be negative too: the blanks are then narrowed, by 2 pixels in all.
  EXPECT_EQ(TppPlainText::TabbedTextOut(canvas, 10, 0, "a b c", {}, 10, {-2, 2}), 40 - 2);
  EXPECT_EQ(TppPlainText::TabbedTextOut(canvas, 10, 0, "a b c", {}, 10), 40);
  // Tabs count from the tab origin.
  EXPECT_EQ(TppPlainText::TabbedTextOut(canvas, 10, 0, "a\tb", {30}, 0), 30 + 8 - 10);

  // The third character starts at 10 + 16 + 4 + 16 + 3 = 49.
  TBitmap ref;
  // The reference has the "c" drawn directly at its expected place, which checks the drawing
  // itself and not just the returned width.
  ref.SetSize(200, 20);
  ref.GetCanvas()->GetFont()->Assign(&font);
  ref.GetCanvas()->GetBrush()->SetStyle(bsClear);
  ref.GetCanvas()->TextOut(49, 0, "c");
  TBitmap drawn;
  drawn.SetSize(200, 20);
  drawn.GetCanvas()->GetFont()->Assign(&font);
  drawn.GetCanvas()->GetBrush()->SetStyle(bsClear);
  TppPlainText::TabbedTextOut(drawn.GetCanvas(), 10, 0, "a b c", {}, 10, {7, 2});
  // Compares the 8 pixel wide cell of the "c" over the full height and stops at the first
  // difference.
  for (Integer x = 49; x < 57; ++x)
    for (Integer y = 0; y < 20; ++y)
      ASSERT_EQ(drawn.GetCanvas()->GetPixels(x, y), ref.GetCanvas()->GetPixels(x, y)) << x << "," << y;
}

// ---- text functions ---------------------------------------------------------------------

TEST_F(ppPlainTextTest, RemoveAll) {
  struct Case {
    std::string text, sub, out;
  };
  // In the first case, taking out the middle marker joins the "$" before it to the character after
  // it, which makes a new marker that has to go too. An empty search string returns the text
  // unchanged.
  const std::vector<Case> cases = {
      {"x$" + PM + "\xC2\xB6y", PM, "xy"},  // a removal brings another one together
      {"aXbXc", "X", "abc"},
      {"abab", "ab", ""},
      {"abc", "", "abc"},
      {"", "a", ""},
      {"aa" + PM, PM, "aa"},
  };
  for (const Case& c : cases) EXPECT_EQ(TppPlainText::RemoveAll(c.text, c.sub), c.out) << c.text;
}

TEST_F(ppPlainTextTest, WordFunctions) {
  struct Case {
    std::string text;
    Integer count;
    Integer index;
    Integer position;
    std::string word;
  };
  // Only blanks separate words, so a tab is part of one. Both index and position count from 1:
  // "cd" is the second word and starts at the seventh character. An index of 0 or beyond the last
  // word gives position 0 and an empty word.
  const std::vector<Case> cases = {
      {"  ab  cd e ", 3, 2, 7, "cd"},
      {"  ab  cd e ", 3, 3, 10, "e"},
      {"  ab  cd e ", 3, 4, 0, ""},
      {"  ab  cd e ", 3, 0, 0, ""},
      {"a\tb c", 2, 1, 1, "a\tb"},
      {"", 0, 1, 0, ""},
      {"   ", 0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TppPlainText::WordCount(c.text), c.count) << c.text;
    EXPECT_EQ(TppPlainText::WordPosition(c.index, c.text), c.position) << c.text << " " << c.index;
    EXPECT_EQ(TppPlainText::ExtractWord(c.index, c.text), c.word) << c.text << " " << c.index;
  }
}

}  // namespace
