// Editing a rich-text document: finding text, the selected text, replacing
// it, and the selection's colours set and set back.
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/richtext/RichText.h"
#include "tests/platform/richtext/RichTextTestSupport.h"

namespace {

using richtexttest::Loaded;

// One text serves every case, so a position in the table can be checked by counting: "world"
// stands at 6, 19, 25 (in capitals) and 31, the paragraph break is position 30, and the accented
// capital is 37. Positions count characters, not UTF-8 bytes.
TEST(RichTextEditing, FindsTextForwards) {
  // "Hello world, hello_world WORLD\rworld \xC4\x8Cas"
  const TRichTextDocument document =
      Loaded(R"({\rtf1 Hello world, hello_world {\b WORLD}\par world \u268?as})");
  struct TCase {
    const char* Text;
    // A match has to begin at or after Start: from 32 the "world" at 31 is no longer found. A
    // negative Start behaves as 0.
    Integer Start;
    // The end is exclusive and the match must lie wholly before it: "world" at 31 covers 31 to 35,
    // so 35 misses it and 36 finds it. -1, or a value past the text, searches to the text's end.
    Integer End;
    // An underscore counts as part of a word, so the "world" of "hello_world" at 19 is passed over
    // and 25 is the next hit.
    bool WholeWord;
    // Without it, case is folded outside ASCII too: the small c with caron finds the capital at
    // 37.
    bool MatchCase;
    // Position of the match's first character, or -1 for no match, which is also the answer for an
    // empty search text.
    Integer Found;
  };
  const TCase cases[] = {
      {"world", 0, -1, false, false, 6},
      {"world", 7, -1, false, false, 19},
      {"world", 7, -1, true, false, 25},
      {"world", 7, -1, true, true, 31},
      {"WORLD", 0, -1, false, true, 25},
      {"hello", 0, -1, false, true, 13},
      {"hello", 0, -1, true, false, 0},
      {"hello", 1, -1, true, false, -1},
      {"world", 26, 35, false, false, -1},
      {"world", 26, 36, false, false, 31},
      {"world", 32, -1, false, false, -1},
      {"world", 0, 10, false, false, -1},
      {"world", 0, 11, false, false, 6},
      {"world", 0, 9999, false, false, 6},
      {"D\rw", 0, -1, false, true, 29},
      {"\xC4\x8D" "as", 0, -1, true, false, 37},
      {"\xC4\x8D" "as", 0, -1, true, true, -1},
      {"", 0, -1, false, false, -1},
      {"absent", 0, -1, false, false, -1},
      {"Hello", -5, -1, false, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " from " + std::to_string(c.Start) + " to " + std::to_string(c.End));
    EXPECT_EQ(document.FindText(c.Text, c.Start, c.End, {c.WholeWord, c.MatchCase}), c.Found);
  }
}

TEST(RichTextEditing, SelectionColoursSetAndSetBackGiveTheDocumentBack) {
  // The colour table's first entry is empty, the automatic colour, so \cf1 is red and \cb2 green.
  const TRichTextDocument original = Loaded(
      R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green255\blue0;}ab{\b cd}\par {\cf1\cb2 ef}gh})");
  TRichTextDocument document = original;
  document.SetSelection(1, 5);  // "b", "cd", the break, "e"
  EXPECT_EQ(document.GetSelText(), "bcd\re");
  const TColor text = document.GetSelTextColor();
  const TColor back = document.GetSelBackColor();
  EXPECT_EQ(text, RichAutoColor);
  EXPECT_EQ(back, RichAutoColor);
  document.SetSelTextColor(0x00FFFF);
  document.SetSelBackColor(clRed);
  // TColor keeps red in the low byte: 0x00FFFF is yellow, and clRed reads back as 0x0000FF.
  EXPECT_EQ(document.GetSelTextColor(), 0x00FFFF);
  EXPECT_EQ(document.GetSelBackColor(), 0x0000FF);
  // Position 4 is the paragraph break, which carries colours like any character.
  for (Integer pos : {1, 2, 3, 4, 5}) {
    EXPECT_EQ(document.GetCharFormat(pos).TextColor, 0x00FFFF) << pos;
    EXPECT_EQ(document.GetCharFormat(pos).BackColor, 0x0000FF) << pos;
  }
  EXPECT_TRUE(document.GetCharFormat(2).Bold);
  EXPECT_EQ(document.GetCharFormat(0).TextColor, RichAutoColor);
  // "f" lies just past the selection and keeps its red on green, though it shared a run with "e".
  EXPECT_EQ(document.GetCharFormat(6).TextColor, 0x0000FF);
  EXPECT_EQ(document.GetCharFormat(6).BackColor, 0x00FF00);
  // Colours set back on a selection of one colour restore the model.
  document.SetSelection(5, 1);
  document.SetSelTextColor(0x0000FF);
  document.SetSelBackColor(0x00FF00);
  document.SetSelection(1, 4);
  document.SetSelTextColor(text);
  document.SetSelBackColor(back);
  // Equality needs the runs split by the colouring to be joined again, "a" with "b" and "e" with
  // "f".
  EXPECT_EQ(document.Model(), original.Model());
  EXPECT_EQ(document.SaveToBytes(), original.SaveToBytes());
  // The default colour and none are the automatic colour.
  document.SetSelection(6, 1);
  document.SetSelTextColor(clDefault);
  document.SetSelBackColor(clNone);
  EXPECT_EQ(document.GetSelTextColor(), RichAutoColor);
  EXPECT_EQ(document.GetSelBackColor(), RichAutoColor);
}

TEST(RichTextEditing, ReplacesTheSelectionWithLinesInItsFormat) {
  struct TCase {
    const char* Name;
    Integer Start;
    Integer Length;
    const char* Text;
    const char* Result;
    // Start plus the inserted length after line ends become single breaks: "1\r\n2\n3\r4" counts
    // 7, so from 2 the caret lands at 9.
    Integer Caret;
  };
  const TCase cases[] = {
      {"within a run", 1, 1, "XY", "aXYcd\ref", 3},
      {"lines split paragraphs", 2, 1, "1\r\n2\n3\r4", "ab1\r2\r3\r4d\ref", 9},
      {"across a break", 3, 2, "-", "abc-ef", 4},
      {"insert at the end", 7, 0, "!", "abcd\ref!", 8},
      {"delete", 0, 7, "", "", 0},
      {"all", 0, 7, "x\ry", "x\ry", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRichTextDocument document = Loaded(R"({\rtf1\qc a{\b bc}d\par\pard\qr ef})");
    document.SetSelection(c.Start, c.Length);
    document.ReplaceSelection(c.Text);
    EXPECT_EQ(document.GetText(), c.Result);
    EXPECT_EQ(document.GetSelStart(), c.Caret);
    EXPECT_EQ(document.GetSelLength(), 0);
    const TRichTextDocument reread = Loaded(document.SaveToBytes());
    EXPECT_EQ(reread.Model(), document.Model()) << "the model stays canonical";
  }
  TRichTextDocument document = Loaded(R"({\rtf1\qc a{\b bc}d\par\pard\qr ef})");
  document.SetSelection(2, 1);
  document.ReplaceSelection("1\r\n2");
  // The inserted text takes the first selected character's format, the new
  // paragraphs the paragraph's.
  EXPECT_TRUE(document.GetCharFormat(2).Bold);
  EXPECT_TRUE(document.GetCharFormat(4).Bold);
  EXPECT_FALSE(document.GetCharFormat(5).Bold);
  // Stops the test here on a wrong count, since the lines below index up to paragraph 2.
  ASSERT_EQ(document.Model().Paragraphs.size(), 3u);
  EXPECT_EQ(document.Model().Paragraphs[0].Format.Alignment, TRichAlignment::Center);
  EXPECT_EQ(document.Model().Paragraphs[1].Format.Alignment, TRichAlignment::Center);
  EXPECT_EQ(document.Model().Paragraphs[2].Format.Alignment, TRichAlignment::Right);
  // Typing at a caret takes the format of the character before it.
  document.SetSelection(3, 0);
  document.ReplaceSelection("z");
  EXPECT_TRUE(document.GetCharFormat(3).Bold);
  EXPECT_EQ(document.GetText(), "ab1z\r2d\ref");
}

}  // namespace
