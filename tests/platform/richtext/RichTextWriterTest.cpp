// Writing a rich-text document as RTF: the form written, and models of
// every kind read back equal (the kept fuzz inputs check the same for
// documents read from RTF and plain text).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/io/Streams.h"
#include "platform/richtext/RichText.h"
#include "tests/platform/richtext/RichTextTestSupport.h"

namespace {

using richtexttest::Loaded;

TEST(RichTextWriter, WritesHeaderTablesParagraphsAndFormats) {
  // The second paragraph has the character format of the first, so it gets its \pard but no new
  // \plain and format words.
  EXPECT_EQ(Loaded(R"({\rtf1 ab\par cd})").SaveToBytes(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fcharset0 Arial;}}\r\n"
            "{\\colortbl;}\r\n"
            "\\pard\\plain\\f0\\fs20\\b0\\i0\\ulnone\\strike0\\cf0\\highlight0 ab\\par\r\n"
            "\\pard cd}\r\n");
  EXPECT_EQ(Loaded(R"({\rtf1{\colortbl;\red255\green0\blue0;}\qc\b\cf1 a\u269?\tab{\b0  b;\}}\line})").SaveToBytes(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fcharset0 Arial;}}\r\n"
            "{\\colortbl;\\red255\\green0\\blue0;}\r\n"
            "\\pard\\qc\\plain\\f0\\fs20\\b\\i0\\ulnone\\strike0\\cf1\\highlight0 a\\u269?\\tab"
            "\\plain\\f0\\fs20\\b0\\i0\\ulnone\\strike0\\cf1\\highlight0  b;\\}"
            "\\plain\\f0\\fs20\\b\\i0\\ulnone\\strike0\\cf1\\highlight0\\line}\r\n");
}

// A model with every kind of content the reader makes.
TRichModel EveryKindOfModel() {
  TRichModel model;
  model.CodePage = 1250;
  TRichCharFormat a;
  a.FontName = "Times New Roman";
  a.HalfPoints = 36;
  a.Bold = a.Italic = a.Underline = a.StrikeOut = true;
  a.TextColor = 0x123456;
  a.BackColor = 0x00FFFF;
  TRichCharFormat b;
  // The name holds characters that are syntax in a font table, and one outside ASCII, so it
  // survives only if they are escaped. The literal is split because the a would count as a hex
  // digit after \xA0.
  b.FontName = "\xC5\xA0" "ans; {odd} \\ name";
  b.Charset = 238;
  b.BackColor = 0x123456;
  TRichPicture picture;
  picture.Kind = TRichPictureKind::Png;
  picture.Data = richtexttest::PictureBytes("PNG", 3, 2);
  picture.PixelWidth = 3;
  picture.PixelHeight = 2;
  // Not what the pixels would give, 3 * 15 = 45 and 2 * 15 = 30, so the goal sizes must really be
  // written and read.
  picture.GoalWidth = 450;
  picture.GoalHeight = 300;
  picture.ScaleX = 50;
  picture.ScaleY = 200;

  TRichParagraph first;
  first.Format.Alignment = TRichAlignment::Justify;
  first.Format.LeftIndent = 720;
  first.Format.RightIndent = -10;
  first.Format.FirstIndent = -360;
  first.Format.SpaceBefore = 1;
  first.Format.SpaceAfter = 2;
  first.Format.LineSpacing = -300;
  first.Format.LineSpacingMultiple = true;
  first.Format.Tabs = {100, 2000};
  first.Runs.push_back({u" lead\t{x}\\ \v 9 -", a, nullptr});
  first.Runs.push_back({std::u16string(1, RichObjectCharacter), a, std::make_shared<const TRichPicture>(picture)});
  // The same picture again in the same format: the two runs must stay apart. Reading makes new
  // picture objects, so the models can only be equal by content.
  first.Runs.push_back({std::u16string(1, RichObjectCharacter), a, std::make_shared<const TRichPicture>(picture)});
  // U+FFFC without a picture is ordinary text and must not turn into a picture.
  first.Runs.push_back({u"\x010D\xD83D\xDE00\xFFFC\x0001\x00A0", b, nullptr});
  first.MarkFormat = b;
  TRichParagraph empty;
  empty.Format.Alignment = TRichAlignment::Center;
  empty.MarkFormat = a;
  TRichParagraph last;
  last.Format.Alignment = TRichAlignment::Right;
  last.Runs.push_back({u"end", TRichCharFormat{}, nullptr});
  // Differs from the format of the last run, so it has to be written although no \par follows the
  // last paragraph.
  last.MarkFormat = a;
  model.Paragraphs = {first, empty, last};
  return model;
}

TEST(RichTextWriter, ModelsReadBackEqual) {
  std::vector<std::pair<const char*, TRichModel>> models;
  models.emplace_back("every kind", EveryKindOfModel());
  models.emplace_back("empty", TRichModel{});
  TRichTextDocument plain;
  plain.SetPlainText("one\r\ntwo\t{three}");
  models.emplace_back("plain text", plain.Model());
  for (const auto& [name, model] : models) {
    SCOPED_TRACE(name);
    TRichTextDocument document;
    document.SetModel(model);
    const std::string written = document.SaveToBytes();
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned they fail the second.
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) { return c > 0 && c < 0x7F; }))
        << "the output is 7-bit text";
    const TRichTextDocument again = Loaded(written);
    EXPECT_EQ(again.Model(), model);
    EXPECT_EQ(again.SaveToBytes(), written);
  }
}

TEST(RichTextWriter, SavesToAStreamAtItsPosition) {
  const TRichTextDocument document = Loaded(R"({\rtf1 ab})");
  TMemoryStream stream;
  stream.WriteBuffer("xy", 2);
  document.SaveToStream(stream);
  const std::string written = document.SaveToBytes();
  ASSERT_EQ(stream.GetSize(), static_cast<Int64>(written.size()) + 2);
  std::string bytes(written.size(), '\0');
  stream.SetPosition(2);
  stream.ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  EXPECT_EQ(bytes, written);
}

}  // namespace
