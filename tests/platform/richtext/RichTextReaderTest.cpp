// Reading RTF and plain text into a rich-text document: text, code pages,
// character and paragraph formats, pictures, skipped destinations, and
// hostile input refused with a clear error or read as far as it goes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>

#include "platform/io/Streams.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextPictures.h"
#include "tests/platform/AllocationCount.h"
#include "tests/platform/richtext/RichTextTestSupport.h"

namespace {

using richtexttest::Loaded;
using richtexttest::Hex;
using richtexttest::PictureBytes;

// One row of a table test: Input goes through Loaded() and the whole text of the document must
// equal Text, in UTF-8. The RTF table and the plain-text table share it.
struct TTextCase {
  const char* Name;
  std::string Input;
  std::string Text;
};

TEST(RichTextReader, ReadsTheText) {
  const TTextCase cases[] = {
      {"paragraphs", R"({\rtf1 ab\par cd})", "ab\rcd"},
      {"cp1250 bytes", R"({\rtf1\ansi\ansicpg1250 \'9a\'e8\'9e})", "\xC5\xA1\xC4\x8D\xC5\xBE"},
      {"cp1252 by default", R"({\rtf1 caf\'e9 \'80})", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"font charset 238",
       R"({\rtf1\ansi{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset238 Arial CE;}}\f0\'e8\f1\'e8})",
       "\xC3\xA8\xC4\x8D"},
      {"font charset 204", R"({\rtf1{\fonttbl{\f0\fcharset204 Arial Cyr;}}\f0\'c4\'e0})", "\xD0\x94\xD0\xB0"},
      {"\\u skips one", R"({\rtf1 a\u269?b})", "a\xC4\x8D" "b"},
      {"\\u negative", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
      {"\\uc2 skips \\'hh too", R"({\rtf1\uc2\u8364\'80\'80 x})", "\xE2\x82\xAC x"},
      {"\\uc0 skips none", R"({\rtf1\uc0\u8364 x})", "\xE2\x82\xAC" "x"},
      {"\\uc is scoped", R"({\rtf1{\uc3\u8364???}\u8364?y})", "\xE2\x82\xAC\xE2\x82\xAC" "y"},
      {"surrogate pair", R"({\rtf1\u-10179?\u-8704?})", "\xF0\x9F\x98\x80"},
      {"tab and line", R"({\rtf1 a\tab b\line c})", "a\tb\vc"},
      {"control symbols", R"({\rtf1 \{\}\\\~\_x\-y})", "{}\\\xC2\xA0\xE2\x80\x91xy"},
      {"named characters", R"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"},
      {"raw line ends ignored", "{\\rtf1 a\r\nb\nc}", "abc"},
      {"escaped line end is a paragraph", "{\\rtf1 a\\\nb}", "a\rb"},
      {"unknown words and destinations",
       R"({\rtf1\unknown42 a{\*\unknowndest hidden}{\stylesheet{\s0 Normal;}}{\info{\title T}}b{\header h}{\footnote n}c})",
       "abc"},
      {"field keeps its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
      {"object and pntext skipped", R"({\rtf1{\object{\result r}}{\pntext 1.}{\*\listtable{\list}}x})", "x"},
      {"empty document", R"({\rtf1})", ""},
      {"unclosed groups end the document", R"({\rtf1 a{\b b{\i c)", "abc"},
      {"text after the end ignored", R"({\rtf1 a}}} b{\rtf1 c})", "a"},
      {"table cells", R"({\rtf1 a\cell b\cell\row c})", "a\tb\t\rc"},
      {"very long control word", "{\\rtf1 \\" + std::string(5000, 'x') + " a}", "a"},
      {"number overflow", R"({\rtf1\fs99999999999 a\u99999999999?b})", "ab"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Loaded(c.Input).GetText(), c.Text);
  }
}

TEST(RichTextReader, PositionsCountAParagraphBreakAsOneCharacter) {
  const TRichTextDocument document = Loaded(R"({\rtf1 ab\par cd})");
  // ab, the break and cd make 2 + 1 + 2 = 5 positions, so c stands at 3.
  EXPECT_EQ(document.GetTextLength(), 5);
  EXPECT_EQ(document.FindText("cd", 0, -1, {}), 3);
  EXPECT_EQ(document.GetTextRange(3, 2), "cd");
}

TEST(RichTextReader, ReadsCharacterFormatsIntoRuns) {
  // Each capital letter marks one stretch of formatting, and its format is switched off or reset
  // before the next letter, so one that leaks shows up in its neighbour. The RTF gives no size for
  // "plain", so the 20 half-points checked below are the reader's default.
  const TRichTextDocument document = Loaded(
      R"({\rtf1\ansi\deff1{\fonttbl{\f0\fcharset0 Times New Roman;}{\f1\fcharset238 Arial CE;}})"
      R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;}plain)"
      R"(\b B\b0\i I\i0\ul U\ulnone\uldb D\ul0\strike S\strike0\fs36 F\fs20\f0 T\f1)"
      R"(\cf1 R\cf0\cb2 K\cb0\highlight1 H\highlight0\chcbpat2 C\plain P\cf9 O})");
  const auto at = [&](const std::string& aText) {
    return document.GetCharFormat(document.FindText(aText, 0, -1, {false, true}));
  };
  const TRichCharFormat plain = at("plain");
  // \deff1 puts font 1 in effect before any \f is met, hence not the first font of the table.
  EXPECT_EQ(plain.FontName, "Arial CE");
  EXPECT_EQ(plain.Charset, 238);
  EXPECT_EQ(plain.HalfPoints, 20);
  EXPECT_FALSE(plain.Bold || plain.Italic || plain.Underline || plain.StrikeOut);
  EXPECT_EQ(plain.TextColor, RichAutoColor);
  EXPECT_EQ(plain.BackColor, RichAutoColor);
  EXPECT_TRUE(at("B").Bold);
  EXPECT_TRUE(at("I").Italic);
  EXPECT_FALSE(at("I").Bold);
  EXPECT_TRUE(at("U").Underline);
  EXPECT_TRUE(at("D").Underline);
  EXPECT_TRUE(at("S").StrikeOut);
  EXPECT_FALSE(at("S").Underline);
  EXPECT_EQ(at("F").HalfPoints, 36);
  EXPECT_EQ(at("T").FontName, "Times New Roman");
  EXPECT_EQ(at("T").Charset, 0);
  // Colours keep red in the low byte: \red255 gives 0x0000FF and \blue255 gives 0xFF0000. Entry 0
  // is the empty one before the first semicolon and stands for the automatic colour, so \cf1 is
  // red and \cb2 blue.
  EXPECT_EQ(at("R").TextColor, 0x0000FF);
  EXPECT_EQ(at("K").BackColor, 0xFF0000);
  EXPECT_EQ(at("K").TextColor, RichAutoColor);
  EXPECT_EQ(at("H").BackColor, 0x0000FF);
  EXPECT_EQ(at("C").BackColor, 0xFF0000);
  EXPECT_EQ(at("P"), plain);
  EXPECT_EQ(at("O").TextColor, RichAutoColor) << "an index past the colour table";
  // Runs are merged where the format stays the same.
  EXPECT_EQ(Loaded(R"({\rtf1 a\b0 b{c}\i0 d})").Model().Paragraphs[0].Runs.size(), 1u);
}

TEST(RichTextReader, FormatScopesFollowGroups) {
  // The text is abcde, so positions 0 to 4 are its letters. c adds italic to the bold it inherits,
  // and a closing brace brings back the format from before its opening one.
  const TRichTextDocument document = Loaded(R"({\rtf1 a{\b b{\i c}d}e})");
  EXPECT_FALSE(document.GetCharFormat(0).Bold);
  EXPECT_TRUE(document.GetCharFormat(1).Bold);
  EXPECT_TRUE(document.GetCharFormat(2).Italic && document.GetCharFormat(2).Bold);
  EXPECT_FALSE(document.GetCharFormat(3).Italic);
  EXPECT_FALSE(document.GetCharFormat(4).Bold);
}

TEST(RichTextReader, ReadsParagraphFormatsInEffectAtEachBreak) {
  const TRichTextDocument document = Loaded(
      R"({\rtf1\pard\qc\li720\ri360\fi-360\sb120\sa60\tx2880\tx1440\tx2880 one\par )"
      R"(two\qr\par\pard\qj\sl-300 three\par\pard\sl360\slmult1 four{\b\par}\pard five})");
  const std::vector<TRichParagraph>& p = document.Model().Paragraphs;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].Format.Alignment, TRichAlignment::Center);
  EXPECT_EQ(p[0].Format.LeftIndent, 720);
  EXPECT_EQ(p[0].Format.RightIndent, 360);
  EXPECT_EQ(p[0].Format.FirstIndent, -360);
  EXPECT_EQ(p[0].Format.SpaceBefore, 120);
  EXPECT_EQ(p[0].Format.SpaceAfter, 60);
  // The tabs arrive as 2880, 1440, 2880; the model keeps them sorted and without the repeat.
  EXPECT_EQ(p[0].Format.Tabs, (std::vector<Integer>{1440, 2880}));
  // Properties carry over until \pard; the one in effect at the break counts.
  EXPECT_EQ(p[1].Format.Alignment, TRichAlignment::Right);
  EXPECT_EQ(p[1].Format.LeftIndent, 720);
  EXPECT_EQ(p[2].Format.Alignment, TRichAlignment::Justify);
  EXPECT_EQ(p[2].Format.LeftIndent, 0);
  EXPECT_EQ(p[2].Format.LineSpacing, -300);
  EXPECT_FALSE(p[2].Format.LineSpacingMultiple);
  EXPECT_EQ(p[3].Format.LineSpacing, 360);
  EXPECT_TRUE(p[3].Format.LineSpacingMultiple);
  // The \par stands inside the bold group but the text stands before it, so the mark is bold on
  // its own.
  EXPECT_TRUE(p[3].MarkFormat.Bold) << "the mark takes the format at its \\par";
  EXPECT_EQ(p[4].Format, TRichParaFormat{});
  EXPECT_FALSE(p[4].MarkFormat.Bold);
}

TEST(RichTextReader, ReadsPngAndJpegPictures) {
  struct TCase {
    const char* Name;
    const char* Format;
    const char* Blip;
    TRichPictureKind Kind;
  };
  for (const TCase& c : {TCase{"png", "PNG", "\\pngblip", TRichPictureKind::Png},
                         TCase{"jpeg", "JPEG", "\\jpegblip", TRichPictureKind::Jpeg}}) {
    SCOPED_TRACE(c.Name);
    const std::string data = PictureBytes(c.Format, 7, 5);
    ASSERT_TRUE(RichPictureSize(c.Kind, data).Valid);
    const TRichTextDocument document =
        Loaded(std::string("{\\rtf1 a{\\pict") + c.Blip + "\\picscalex50 " + Hex(data) + "}b}");
    // The picture takes one position in the text, held by U+FFFC, which is EF BF BC in UTF-8.
    EXPECT_EQ(document.GetText(), "a\xEF\xBF\xBC" "b");
    const std::vector<TRichRun>& runs = document.Model().Paragraphs[0].Runs;
    // All three have the same character format, yet the picture must not merge with the text on
    // either side.
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_TRUE(runs[1].Picture);
    EXPECT_EQ(runs[1].Picture->Kind, c.Kind);
    EXPECT_EQ(runs[1].Picture->Data, data);
    EXPECT_EQ(runs[1].Picture->PixelWidth, 7);
    EXPECT_EQ(runs[1].Picture->PixelHeight, 5);
    // This RTF gives no goal size, so it is worked out at 15 twips a pixel (1440 to the inch at 96
    // pixels): 7 pixels make 105. ScaleY falls back to 100 because only \picscalex is given.
    EXPECT_EQ(runs[1].Picture->GoalWidth, 7 * 15);
    EXPECT_EQ(runs[1].Picture->ScaleX, 50);
    EXPECT_EQ(runs[1].Picture->ScaleY, 100);
    // The same bytes as \bin data.
    const TRichTextDocument binary = Loaded(std::string("{\\rtf1 a{\\pict") + c.Blip + "\\picw7\\pich5\\picwgoal105" +
                                            "\\pichgoal75\\picscalex50\\bin" + std::to_string(data.size()) + " " +
                                            data + "}b}");
    // The sizes written out here equal those derived above, 7 * 15 = 105 and 5 * 15 = 75. \bin
    // counts raw bytes, so picture bytes that look like braces or backslashes must be taken as
    // data.
    EXPECT_EQ(binary.Model(), document.Model());
  }
}

TEST(RichTextReader, DropsPicturesItCannotKeep) {
  const std::string png = PictureBytes("PNG", 4, 4);
  std::string huge = png;  // IHDR claims 100000 x 4 pixels
  // A PNG holds its width big-endian at offset 16, behind the 8-byte signature and the length and
  // type of the IHDR chunk: 00 01 86 A0 is 65536 + 34464 = 100000.
  huge[16] = 0;
  huge[17] = 1;
  huge[18] = static_cast<char>(0x86);
  huge[19] = static_cast<char>(0xA0);
  // Each case is what follows \pict. The IEND chunk is 12 bytes long, so cutting 6 leaves it
  // incomplete, and 40 bytes of a JPEG end well before its image data.
  const std::string cases[] = {
      "\\pngblip " + Hex(png.substr(0, png.size() - 6)),  // cut short: no IEND
      "\\pngblip " + Hex(huge),
      "\\jpegblip " + Hex(png),  // a PNG is no JPEG
      "\\jpegblip " + Hex(PictureBytes("JPEG", 4, 4).substr(0, 40)),
      "\\wmetafile8\\picw4\\pich4 0100090000",
      "\\emfblip 01000000",
      "\\picw4 " + Hex(png),  // no kind given
  };
  for (const std::string& pict : cases) {
    SCOPED_TRACE(pict.substr(0, 40));
    // A dropped picture leaves no placeholder, and the text behind its group is still read.
    EXPECT_EQ(Loaded("{\\rtf1 a{\\pict" + pict + "}b}").GetText(), "ab");
  }
}

TEST(RichTextReader, ReadsPlainText) {
  // \r\n is one break, and a break at the very end adds no empty paragraph, while breaks at the
  // start do. E9 followed by a space is not valid UTF-8, so that input is read through the code
  // page, where 80 is the euro sign.
  const TTextCase cases[] = {
      {"lines", "one\r\ntwo\nthree\rfour", "one\rtwo\rthree\rfour"},
      {"last line end", "one\r\n", "one"},
      {"empty lines", "\n\nx", "\r\rx"},
      {"utf-8", "\xC4\x8D\xC5\xA1", "\xC4\x8D\xC5\xA1"},
      {"utf-8 mark dropped", "\xEF\xBB\xBFx", "x"},
      {"not utf-8: the code page", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"almost rtf", "{\\rt", "{\\rt"},
      {"empty", "", ""},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRichTextDocument document = Loaded(c.Input);
    EXPECT_EQ(document.GetText(), c.Text);
    for (const TRichParagraph& p : document.Model().Paragraphs) {
      EXPECT_EQ(p.Format, TRichParaFormat{});
      EXPECT_EQ(p.MarkFormat, TRichCharFormat{});
    }
  }
  TRichTextDocument document;
  TRichCharFormat bold;
  bold.Bold = true;
  // Set before the text, which takes this format as it is put in. Position 2 is the b, after a and
  // the break, so the second paragraph has it too.
  document.SetDefaultFormat(bold);
  document.SetPlainText("a\r\nb");
  EXPECT_EQ(document.GetText(), "a\rb");
  EXPECT_TRUE(document.GetCharFormat(2).Bold);
}

TEST(RichTextReader, LoadsFromAStreamFromItsPosition) {
  TMemoryStream stream;
  const std::string bytes = "xx{\\rtf1 ab}";
  stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  stream.SetPosition(2);
  TRichTextDocument document;
  document.LoadFromStream(stream);
  EXPECT_EQ(document.GetText(), "ab");
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(RichTextReader, RefusesWhatExceedsItsBoundsAndKeepsTheDocument) {
  struct TCase {
    const char* Name;
    std::string Input;
    const char* Message;
  };
  const std::string deep = "{\\rtf1" + std::string(1000000, '{') + "x";
  // {\rtf1 opens a group itself: 512 more braces make 513 and are refused, 511 more make 512 and
  // are read below. The \bin limit is 64 * 1024 * 1024 bytes. A number too big for 32 bits is held
  // at 2147483647, so it meets that limit instead of wrapping round to a small or negative length.
  const TCase cases[] = {
      {"a million groups deep", deep, "RTF nesting is deeper than 512 groups"},
      {"513 groups deep", "{\\rtf1" + std::string(512, '{') + "x", "RTF nesting is deeper than 512 groups"},
      {"\\bin past the end", "{\\rtf1{\\pict\\pngblip\\bin100 abc}}", "RTF \\bin data of 100 bytes runs past the end of the input"},
      {"huge \\bin", "{\\rtf1 \\bin2000000000 x}", "RTF \\bin data of 2000000000 bytes is larger than the limit of 67108864 bytes"},
      {"overflowing \\bin", "{\\rtf1 \\bin99999999999999 x}", "RTF \\bin data of 2147483647 bytes is larger than the limit of 67108864 bytes"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a loaded document with a selection, because a refused load must leave
    // both as they were.
    TRichTextDocument document = Loaded(R"({\rtf1 kept})");
    document.SetSelection(1, 2);
    try {
      document.LoadFromBytes(c.Input);
      ADD_FAILURE() << "no error";
    } catch (const ERichTextError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(document.GetText(), "kept");
    EXPECT_EQ(document.GetSelStart(), 1);
    EXPECT_EQ(document.GetSelLength(), 2);
  }
  // 512 groups are within the bound; skipped \bin data may hold braces.
  EXPECT_EQ(Loaded("{\\rtf1" + std::string(511, '{') + "x").GetText(), "x");
  // The space only ends the word \bin3; the three data bytes are }}{ and the brace after them
  // closes the group.
  EXPECT_EQ(Loaded("{\\rtf1 a{\\*\\blob\\bin3 }}{}b}").GetText(), "ab");
  EXPECT_EQ(Loaded("{\\rtf1 a\\bin-5 b}").GetText(), "ab");
  // The refusal comes at the bound: a million groups cost what a thousand do
  // (counted as what is allocated, which a read to the end would multiply).
  auto refusing = [](const std::string& aInput) {
    // The document and the input exist before counting starts, so only the load and its refusal
    // are counted.
    TRichTextDocument document;
    return testalloc::During([&] {
      try {
        document.LoadFromBytes(aInput);
      } catch (const ERichTextError&) {
      }
    });
  };
  const testalloc::TCount thousand = refusing("{\\rtf1" + std::string(1000, '{') + "x");
  const testalloc::TCount million = refusing(deep);
  // The slack is a fixed amount: with a thousand times the braces, even one byte kept for each
  // would go far past 4096.
  EXPECT_LE(million.Blocks, thousand.Blocks + 2) << "blocks allocated refusing 1,000 groups: " << thousand.Blocks;
  EXPECT_LE(million.Bytes, thousand.Bytes + 4096) << "bytes allocated refusing 1,000 groups: " << thousand.Bytes;
}

// Many colours, fonts, formats and paragraphs: each looked up, never
// searched for, so that ten times as many take about ten times the work
// (counted as what they allocate). bench/RichTextScalingBench compares the
// time with Qt's document reading the same text as HTML.
TEST(RichTextReader, LargeDocumentsReadAndWriteInLinearWork) {
  // Makes count formats, number i with its own font and colour. Red, green and blue are the low,
  // middle and high bytes of i, so the colour reads back as i itself: 99999 is 0x01869F, written
  // \red159\green134\blue1. Entry 0 of the table is the automatic colour, hence \cf with i + 1.
  auto manyFormats = [](int count) {
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < count; ++i) rtf += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
    rtf += "}{\\colortbl;";
    for (int i = 0; i < count; ++i)
      rtf += "\\red" + std::to_string(i & 255) + "\\green" + std::to_string((i >> 8) & 255) + "\\blue" + std::to_string(i >> 16) + ";";
    rtf += "}";
    for (int i = 0; i < count; ++i)
      rtf += "\\f" + std::to_string(i) + "\\cf" + std::to_string(i + 1) + (i % 2 ? "\\b" : "\\b0") + " x\\par\\tab";
    return rtf + "}";
  };
  testalloc::TCount work[2];
  for (const int count : {10000, 100000}) {
    SCOPED_TRACE(count);
    const std::string rtf = manyFormats(count);
    TRichTextDocument document;
    std::string written;
    // The comparison serves as the index: 10,000 goes to work[0] and 100,000 to work[1]. Building
    // the RTF and checking the result stay outside, so they are not counted.
    work[count == 100000] = testalloc::During([&] {
      document.LoadFromBytes(rtf);
      written = document.SaveToBytes();
    });
    EXPECT_EQ(Loaded(written).Model(), document.Model());
    // A format adds an x, a break and a tab, so its break is at 3 * i + 1; the next check looks at
    // the last one's.
    EXPECT_EQ(document.GetTextLength(), count * 3);
    EXPECT_EQ(document.GetCharFormat(3 * (count - 1) + 1).TextColor, count - 1);
  }
  EXPECT_TRUE(testalloc::TenfoldIsLinear(work[0], work[1])) << "reading and writing 10,000 and 100,000 formats";
}

}  // namespace
