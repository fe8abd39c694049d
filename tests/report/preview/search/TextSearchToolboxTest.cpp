// The text search's toolbox: the matcher (plain and whole-word, with and
// without case), the delimiters, the line height of a text command on the
// screen, replacing, and the registry that chooses the toolbox in use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/preview/search/ppTextSearchErrors.h"
#include "report/preview/search/ppTextSearchToolbox.h"

namespace {

// Runs the toolbox the way the search engines would, through whatever instance the registry
// currently hands out, so a class registered by one test would serve the tests after it unless it
// is unregistered. Find and Hits wrap the matcher: the first compares its two ways of answering,
// the second repeats it along a line. Most behaviour is pinned by tables of cases, each traced by
// name so that a failure tells its row. The measuring tests share a fixture that fixes the screen
// resolution and gives it back, because their expected heights are converted from pixels.
const TppTextSearchToolbox& Toolbox() { return TppTextSearchToolboxRegistry::GetToolbox(); }

// The position starts at -1, a value the matcher does not answer, so the comparison fails if
// FindPosition returns a result without also storing it. That holds for a miss too: both must then
// be 0.
Integer Find(const std::string& aText, const std::string& aSought, bool aCaseSensitive, bool aWholeWord) {
  Integer position = -1;
  const Integer answer = Toolbox().FindPosition(aText, aSought, aCaseSensitive, aWholeWord, position);
  EXPECT_EQ(answer, position);
  return answer;
}

// Every hit of a line as the engines collect them: the line is cut behind
// each match and searched again; 1-based character positions in the line.
std::vector<Integer> Hits(const std::string& aLine, const std::string& aSought, bool aCaseSensitive,
                          bool aWholeWord) {
  // The byte at which each character of the line starts.
  std::vector<size_t> starts;
  // A UTF-8 continuation byte has the form 10xxxxxx, so each byte that is not one starts a
  // character. For "\xC4\x8D" followed by "cat" the starts are 0, 2, 3 and 4: four characters in
  // five bytes.
  for (size_t i = 0; i < aLine.size(); ++i)
    if ((static_cast<unsigned char>(aLine[i]) & 0xC0) != 0x80) starts.push_back(i);
  Integer soughtLength = 0;
  // The sought text is measured in characters as well, because the matcher's positions count
  // characters; a byte length would cut too far behind a match with letters beyond ASCII.
  for (unsigned char c : aSought) soughtLength += (c & 0xC0) != 0x80;

  std::vector<Integer> hits;
  Integer consumed = 0;
  std::string rest = aLine;
  Integer position = 0;
  // The matcher sees each rest as a text of its own, so the start of the rest counts as a word
  // boundary. The loop ends on the answer 0, which an empty search text also gives.
  while (Toolbox().FindPosition(rest, aSought, aCaseSensitive, aWholeWord, position) > 0) {
    hits.push_back(consumed + position);
    // The position is 1-based, hence the minus one. For "aa" in "aaaa" the first match at 1 gives
    // 0 + 1 + 2 - 1 = 2 characters consumed; the next match, at 1 in the rest, is recorded as hit
    // 2 + 1 = 3.
    consumed += position + soughtLength - 1;
    // There is no start recorded for the end of the line, so a match that reaches the end must
    // give an empty rest instead of an index past the last start.
    rest = consumed < static_cast<Integer>(starts.size()) ? aLine.substr(starts[static_cast<size_t>(consumed)]) : "";
  }
  return hits;
}

// ---- matcher ----------------------------------------------------------------------------------

TEST(TextSearchFindPosition, MatchesAsTheOptionsSay) {
  // The position is the 1-based character at which the match starts, 0 for none. In "xa-a-a" the
  // "a-a" at 2 is refused because of the x before it; the one at 4 would pass at both ends but
  // shares a character with the refused one, so the answer is 0. In "concat cat" the match at 4 is
  // refused and the one at 8 is taken.
  struct Case {
    const char* what;
    std::string text, sought;
    bool caseSensitive, wholeWord;
    Integer position;
  };
  const std::string longSought(10000, 'a');
  // String literals are split behind some escapes because \x takes in as many hex digits as
  // follow: written in one piece, the c and a of "cat" would become part of the escape before
  // them.
  const Case cases[] = {
      // A whole word at the start, inside and at the end of the text.
      {"alone", "cat", "cat", false, true, 1},
      {"inner, before a full stop", "a cat.", "cat", false, true, 3},
      {"in parentheses", "(cat)", "cat", false, true, 2},
      {"start, before a hyphen", "cat-like", "cat", false, true, 1},
      {"end", "the cat", "cat", false, true, 5},
      // Part of a longer word.
      {"plural", "cats", "cat", false, true, 0},
      {"word end", "concat", "cat", false, true, 0},
      {"word start", "catalog", "cat", false, true, 0},
      {"doubled", "catcat", "cat", false, true, 0},
      {"doubled after a letter", "xcatcat", "cat", false, true, 0},
      {"first occurrence inside a word", "concat cat", "cat", false, true, 8},
      // The scan goes on behind a refused occurrence, never inside it.
      {"overlapping phrase", "xa-a-a", "a-a", false, true, 0},
      {"plain finds it inside a word", "concat", "cat", false, false, 4},
      // Word characters: letters beyond ASCII, digits, "_" and tab.
      {"letter beyond ASCII before", "\xC4\x8D" "cat", "cat", false, true, 0},
      {"letter beyond ASCII after", "cat\xC5\xA1", "cat", false, true, 0},
      {"digit after", "cat1", "cat", false, true, 0},
      {"digit before", "1cat", "cat", false, true, 0},
      {"underscore after", "cat_x", "cat", false, true, 0},
      {"underscore before", "x_cat", "cat", false, true, 0},
      {"tab before", "a\tcat", "cat", false, true, 0},
      {"tab after", "cat\tb", "cat", false, true, 0},
      // A phrase is tested at its outer ends only.
      {"phrase", "is a cat.", "a cat", false, true, 4},
      {"phrase after a letter", "isa cat", "a cat", false, true, 0},
      {"phrase before a letter", "cat dogs", "cat dog", false, true, 0},
      // A delimiter is searched plainly; a longer text of delimiters only is
      // tested at its outer ends like any phrase.
      {"hyphen", "cat-like", "-", false, true, 4},
      {"hyphen in words", "well-known", "-", true, true, 5},
      {"two hyphens in words", "a--b", "--", false, true, 0},
      {"two hyphens between blanks", "a -- b", "--", false, true, 3},
      {"two hyphens, plain", "a--b", "--", false, false, 2},
      {"ellipsis after a word", "wait...", "...", false, true, 0},
      {"ellipsis alone", "wait ...", "...", false, true, 6},
      {"delimiters not there", "cat-like", "--", false, true, 0},
      {"delimiter not there", "cat like", "?", false, true, 0},
      // Case.
      {"upper finds lower", "cat", "CAT", false, false, 1},
      {"upper finds capital", "a Cat", "CAT", false, true, 3},
      {"case kept: lower", "cat", "CAT", true, false, 0},
      {"case kept: capital", "a Cat", "CAT", true, true, 0},
      {"case kept: equal", "a CAT", "CAT", true, true, 3},
      {"c caron folds", "\xC4\x8D" "a\xC5\xA1" "a", "\xC4\x8C" "A\xC5\xA0" "A", false, true, 1},
      {"c caron kept", "\xC4\x8D" "a\xC5\xA1" "a", "\xC4\x8C" "A\xC5\xA0" "A", true, false, 0},
      {"capital c caron folds", "Ra\xC4\x8C" "un", "ra\xC4\x8D" "un", false, false, 1},
      // Positions count characters, not bytes.
      {"after three two-byte letters", "\xC4\x8D\xC5\xA1\xC5\xBE cat", "cat", false, true, 5},
      {"after three two-byte letters, plain", "\xC4\x8D\xC5\xA1\xC5\xBE cat", "cat", true, false, 5},
      {"a two-byte letter", "a\xC5\xBE" "a", "\xC5\xBE", true, false, 2},
      {"after a three-byte sign", "\xE2\x82\xAC 5", "5", false, true, 3},
      // Nothing to find.
      {"empty search text", "cat", "", false, false, 0},
      {"empty search text, whole word", "cat", "", false, true, 0},
      {"empty text", "", "cat", false, true, 0},
      {"search text longer than the text", "cat", longSought, false, false, 0},
      {"search text longer than the text, whole word", "cat", longSought, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An expectation that does not stop the test, so one wrong row still lets the remaining rows
    // run.
    EXPECT_EQ(Find(c.text, c.sought, c.caseSensitive, c.wholeWord), c.position);
  }
}

// In "cat, cat and concat cat" the hits 1 and 6 consume 8 characters; the rest " and concat cat"
// refuses the word end in "concat" and matches at 13, which gives 8 + 13 = 21. In "aaaaa" the
// fifth letter is left over, as it is too short for another "aa".
TEST(TextSearchFindPosition, HitsOfALineNeverOverlap) {
  struct Case {
    const char* what;
    std::string line, sought;
    bool wholeWord;
    std::vector<Integer> hits;
  };
  const Case cases[] = {
      {"aa in aaaa", "aaaa", "aa", false, {1, 3}},
      {"aa in aaaaa", "aaaaa", "aa", false, {1, 3}},
      {"whole words of a line", "cat, cat and concat cat", "cat", true, {1, 6, 21}},
      {"after letters beyond ASCII", "\xC4\x8D" "cat \xC5\xA1 cat cat", "cat", true, {8, 12}},
      {"hyphens", "a-b-c", "-", true, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Hits(c.line, c.sought, false, c.wholeWord), c.hits);
  }
}

// The delimiters come from the toolbox itself, so one added to the list is tested here without a
// change. The x takes character 1 and the delimiter 2, so the answer 3 needs the delimiter to end
// the word on both sides; if it failed on either, the answer would be 0.
TEST(TextSearchFindPosition, EveryDelimiterEndsAWord) {
  TStringList delimiters;
  Toolbox().FillDelimiters(&delimiters);
  for (Integer i = 0; i < delimiters.GetCount(); ++i) {
    const std::string d = delimiters.Get(i);
    SCOPED_TRACE("delimiter " + d);
    EXPECT_EQ(Find("x" + d + "cat" + d + "y", "cat", false, true), 3);
  }
}

TEST(TextSearchFindPosition, LongTextsEnd) {
  // A search text of 10,000 characters in a text of the same length, and a
  // word at the end of a long text.
  const std::string text(10000, 'a');
  // With both texts equally long there is one place to try, and the ends of the text serve as word
  // boundaries.
  EXPECT_EQ(Find(text, text, false, true), 1);
  std::string longer = text;
  longer += "b";
  // The only occurrence starts at 1 and is followed by a letter, so it is refused and nothing is
  // left to try.
  EXPECT_EQ(Find(longer, text, false, true), 0);
  std::string wordAtEnd(5000, 'x');
  wordAtEnd += " cat";
  // 5000 letters and a blank come first, so the word starts at character 5002.
  EXPECT_EQ(Find(wordAtEnd, "cat", false, true), 5002);
  // The sought text is one character longer than the text, the closest miss by length, and
  // consists of delimiters only.
  EXPECT_EQ(Find(std::string(9999, '-'), std::string(10000, '-'), false, true), 0);
}

TEST(TextSearchDelimiters, ThirtyInTheirOrder) {
  TStringList list;
  // An entry put in beforehand shows that FillDelimiters replaces the content of the list instead
  // of adding to it: the count below would otherwise be 31.
  list.Add("stale");
  Toolbox().FillDelimiters(&list);
  ASSERT_EQ(list.GetCount(), 30);
  std::string joined;
  for (Integer i = 0; i < list.GetCount(); ++i) {
    EXPECT_EQ(list.Get(i).size(), 1u) << i;
    joined += list.Get(i);
  }
  // Joining the entries pins their order as well as their characters.
  EXPECT_EQ(joined, " \".',?;:()!@#$%^&*-+={}[]/~`|\\");
  for (Integer i = 0; i < list.GetCount(); ++i) EXPECT_TRUE(TppTextSearchToolbox::IsDelimiter(list.Get(i)));
  // IsDelimiter must agree with the list and takes single characters only, so "--" is refused
  // although "-" is one. Tab and underscore are refused here just as the matcher treats them as
  // parts of a word.
  for (const char* other : {"", "a", "Z", "0", "9", "_", "\t", "\r", "\n", "<", ">", "--", "\xC2\xB6", "\xC4\x8D"})
    EXPECT_FALSE(TppTextSearchToolbox::IsDelimiter(other)) << other;
}

// ---- replacing ---------------------------------------------------------------------------------

TEST(TextSearchReplaceText, ReplacesAsTheFlagsSay) {
  // Without the all flag only the first match is replaced. Matches are taken from left to right
  // without overlap, so "aaaa" with "aa" for "b" gives "bb". Word boundaries play no part: "cat"
  // is replaced right behind a letter. An empty pattern leaves the text as it is.
  struct Case {
    std::string text, oldPattern, newPattern;
    bool all, ignoreCase;
    std::string result;
  };
  const Case cases[] = {
      {"Cat cat CAT", "cat", "dog", true, true, "dog dog dog"},
      {"Cat cat CAT", "cat", "dog", false, true, "dog cat CAT"},
      {"Cat cat CAT", "cat", "dog", true, false, "Cat dog CAT"},
      {"Cat cat CAT", "cow", "dog", true, true, "Cat cat CAT"},
      {"aaaa", "aa", "b", true, false, "bb"},
      {"\xC4\x8D" "a\xC5\xA1" "a \xC4\x8C" "A\xC5\xA0" "A", "\xC4\x8C" "A\xC5\xA0" "A", "x", true, true, "x x"},
      {"\xC5\xBE" "cat", "CAT", "dog", true, true, "\xC5\xBE" "dog"},
      {"cat", "", "dog", true, true, "cat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.oldPattern);
    // The old content must vanish even when nothing matches, as with "cow", where the result has
    // to become a copy of the text.
    std::string result = "stale";
    Toolbox().ReplaceText(c.text, c.oldPattern, c.newPattern, c.all, c.ignoreCase, result);
    EXPECT_EQ(result, c.result);
  }
}

// ---- measuring ---------------------------------------------------------------------------------

class TextSearchMeasure : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected values depend on pixels per inch; fixing 96 makes them independent of the
    // machine's screen.
    ppSetScreenResolutionProvider([] { return 96; });
    bitmap.SetSize(50, 50);
    text.GetFont()->SetName("MS Sans Serif");  // drawn as Arial
    text.GetFont()->SetSize(12);
  }
  // The provider is set outside the fixture's own objects, so it would stay in force for later
  // tests if it were not taken back here.
  void TearDown() override { ppSetScreenResolutionProvider(nullptr); }

  // The metrics of the command's font at aScale, measured on a canvas of
  // their own.
  TTextMetric Metrics(double aScale) {
    TBitmap probe;
    probe.SetSize(10, 10);
    TFont* font = probe.GetCanvas()->GetFont();
    // Assign comes first, since it would overwrite a name or height set before it. The name is
    // then replaced by the one the screen draws with, or the probe would measure a different font.
    font->Assign(text.GetFont());
    font->SetName("Arial");
    font->SetHeight(static_cast<Integer>(std::nearbyint(text.GetFont()->GetHeight() * aScale)));
    TTextMetric tm;
    probe.GetCanvas()->GetTextMetrics(tm);
    return tm;
  }
  // Line heights are answered in thousandths of a millimetre while metrics come in pixels, so
  // expected values pass through the same conversion. At 96 dpi, 96 pixels are 25400.
  static Integer Microns(Integer aPixels) { return ppToMMThousandths(utScreenPixels, true, nullptr, aPixels); }
  Integer LineHeight(double aScale) {
    return Toolbox().CalculateLineHeight(&text, bitmap.GetCanvas(), aScale);
  }
  // The top edge is not 0, so a calculation that took the bottom edge for the height would be
  // noticed. A height of 0 stands for a command not yet drawn.
  void Drawn(Integer aHeight) { text.SetDrawRect(Rect(10, 20, 110, 20 + aHeight)); }

  TBitmap bitmap;
  TppDrawText text{nullptr};
};

TEST_F(TextSearchMeasure, LineHeightFromTheMetricsUnlessTheDrawnHeightIsClose) {
  for (const double scale : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const TTextMetric tm = Metrics(scale);
    const Integer metric = tm.tmHeight + tm.tmExternalLeading;
    // Integer division rounds down, so this difference stays within the limit and one pixel more
    // exceeds it. With a metric of 23 the tenth is 2: a drawn height of 25 is used, while 26,
    // about 13 % off, falls back to 23.
    const Integer tenth = metric / 10;  // the largest difference within 10 %
    struct Case {
      const char* what;
      Integer drawn, expected;
    };
    const Case cases[] = {
        {"never drawn", 0, metric},
        {"drawn as measured", metric, metric},
        {"drawn a tenth taller", metric + tenth, metric + tenth},
        {"drawn a tenth shorter", metric - tenth, metric - tenth},
        {"drawn beyond a tenth taller", metric + tenth + 1, metric},
        {"drawn beyond a tenth shorter", metric - tenth - 1, metric},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Drawn(c.drawn);
      EXPECT_EQ(LineHeight(scale), Microns(c.expected));
    }
    // The canvas keeps the command's font at screen size, under the name
    // the screen draws it with.
    EXPECT_EQ(bitmap.GetCanvas()->GetFont()->GetName(), "Arial");
    // The command's font is read after the call, which also shows that it was not scaled itself:
    // at 2.0 a font scaled in place would be doubled again in this expectation.
    EXPECT_EQ(bitmap.GetCanvas()->GetFont()->GetHeight(), std::nearbyint(text.GetFont()->GetHeight() * scale));
  }
}

TEST_F(TextSearchMeasure, MemoLinesTakeTheirLeadingAndShareTheDrawnHeight) {
  text.SetIsMemo(true);
  text.SetLeading(2000);  // Round(2 mm at 96 dpi) = 8 pixels, not zoomed
  for (const char* line : {"one", "two", "three"}) text.GetWrappedText()->Add(line);
  const TTextMetric tm = Metrics(2.0);
  // For a memo the command's own leading takes the place of the font's external leading, and it
  // stays at 8 pixels although the font is measured at twice its size.
  const Integer metric = tm.tmHeight + 8;
  struct Case {
    const char* what;
    Integer drawn, expected;
  };
  // The drawn height is divided among the three wrapped lines before it is compared. One spare
  // pixel in total does not change a line's share, one pixel per line does, and half the height is
  // too far off, so the metric is used.
  const Case cases[] = {
      {"never drawn", 0, metric},
      {"three lines as measured, and a pixel", 3 * metric + 1, metric},
      {"three lines a pixel taller each", 3 * (metric + 1), metric + 1},
      {"three lines squeezed into half", 3 * metric / 2, metric},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn(c.drawn);
    EXPECT_EQ(LineHeight(2.0), Microns(c.expected));
  }
  // A memo without wrapped lines compares its whole height.
  text.GetWrappedText()->Clear();
  // With no lines to divide by, the drawn height counts as that of a single line; one pixel more
  // is close enough to be taken.
  Drawn(metric + 1);
  EXPECT_EQ(LineHeight(2.0), Microns(metric + 1));
}

TEST_F(TextSearchMeasure, LineHeightNeedsACanvas) {
  try {
    (void)Toolbox().CalculateLineHeight(&text, nullptr, 1.0);
    FAIL() << "no error";
  } catch (const ESearchError& e) {
    // The handler would also catch a class derived from ESearchError, so the exact class is
    // checked by name.
    EXPECT_STREQ(e.ClassName(), "ESearchError");
    EXPECT_EQ(e.Message(),
              "TppTextMetrics.CalculateLineHeight: Must assign current canvas before calling this routine.");
  }
}

TEST_F(TextSearchMeasure, TextWidthExpandsTabs) {
  TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetFont()->SetName("Liberation Sans");
  canvas->GetFont()->SetSize(10);
  // Text without tabs must measure exactly as the canvas measures it, in the font set on the
  // canvas beforehand.
  EXPECT_EQ(Toolbox().TextWidth("Stove", canvas), canvas->TextWidth("Stove"));
  EXPECT_EQ(Toolbox().TextWidth("", canvas), 0);
  // A tab reaches the next default stop: wider than a blank, and the text
  // behind it starts at the same place whatever short text is in front.
  EXPECT_GT(Toolbox().TextWidth("a\tb", canvas), canvas->TextWidth("a b"));
  EXPECT_EQ(Toolbox().TextWidth("a\tb", canvas), Toolbox().TextWidth("ab\tb", canvas));
}

// ---- registry ----------------------------------------------------------------------------------

// A toolbox that finds everything at the first character.
class TTestToolbox : public TppTextSearchToolbox {
  FOLIAN_CLASS(TTestToolbox, TppTextSearchToolbox)

 public:
  // The result is both stored and returned, because Find insists that the two agree.
  Integer FindPosition(const std::string&, const std::string&, bool, bool, Integer& aPosition) const override {
    return aPosition = 1;
  }
};
FOLIAN_IMPLEMENT_CLASS(TTestToolbox, TppTextSearchToolbox, nullptr)

TEST(TextSearchToolboxRegistry, TheRegisteredClassReplacesTheToolbox) {
  EXPECT_EQ(TppTextSearchToolboxRegistry::GetToolboxClass(), TppTextSearchToolbox::StaticClass());
  // The address serves only to show that two calls give the same instance; it is not used again
  // once another class has been registered.
  const TppTextSearchToolbox* standard = &Toolbox();
  EXPECT_EQ(standard, &Toolbox());  // one shared instance
  EXPECT_EQ(Find("dog", "cat", false, false), 0);

  TppTextSearchToolboxRegistry::Register(TTestToolbox::StaticClass());
  EXPECT_EQ(TppTextSearchToolboxRegistry::GetToolboxClass(), TTestToolbox::StaticClass());
  EXPECT_EQ(Toolbox().ClassType(), TTestToolbox::StaticClass());
  // The standard matcher cannot find "cat" in "dog", so the answer 1 proves that the call reached
  // the registered class.
  EXPECT_EQ(Find("dog", "cat", false, false), 1);

  // Needed beyond this test: the registry is shared, and tests running later would otherwise
  // search with the class that matches everything.
  TppTextSearchToolboxRegistry::UnRegister();
  EXPECT_EQ(TppTextSearchToolboxRegistry::GetToolboxClass(), TppTextSearchToolbox::StaticClass());
  EXPECT_EQ(Toolbox().ClassType(), TppTextSearchToolbox::StaticClass());
  EXPECT_EQ(Find("dog", "cat", false, false), 0);
}

TEST(TextSearchToolboxRegistry, RefusesOtherClasses) {
  // One value is no class at all, the other a real class that does not descend from the toolbox.
  for (TClass other : {static_cast<TClass>(nullptr), TStringList::StaticClass()}) {
    try {
      TppTextSearchToolboxRegistry::Register(other);
      FAIL() << "registered";
    } catch (const ESearchError& e) {
      // Searching backwards from position 0 can match only at the very start, so this tests the
      // prefix and leaves the rest of the message open.
      EXPECT_EQ(e.Message().rfind("TppTextSearchToolboxRegistry.Register: ", 0), 0u) << e.Message();
    }
    // A refused registration must not disturb the class in use.
    EXPECT_EQ(TppTextSearchToolboxRegistry::GetToolboxClass(), TppTextSearchToolbox::StaticClass());
  }
}

}  // namespace
