#pragma once
// The content of a rich-text document: paragraphs of runs, each run one
// character format over a stretch of text. The reader (RichTextReader.cpp)
// builds it, the writer (RichTextWriter.cpp) writes it back, the document
// (RichText.h) edits it, and the layout (RichTextLayout.cpp) lays it out at a
// device resolution. No Qt in here: the layers above may read it.
//
// Text is UTF-16 (std::u16string), so that a position is one unit of it, as
// the rich-text components count characters. Inside a paragraph a line
// break is u'\v', a tab u'\t' and a picture the object character u'\xFFFC'
// (a run of its own that holds the picture). The paragraph break is not
// stored: every paragraph but the last is followed by one, which counts as
// one character (u'\r' in the document's text).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"

inline constexpr char16_t RichParagraphBreak = u'\r';
inline constexpr char16_t RichLineBreak = u'\v';
inline constexpr char16_t RichTab = u'\t';
inline constexpr char16_t RichObjectCharacter = u'\xFFFC';

// Colours are TColor values ($00BBGGRR). RichAutoColor is the automatic
// colour: the default text colour, or no background at all.
inline constexpr TColor RichAutoColor = 0x20000000;  // clDefault

struct TRichCharFormat {
  std::string FontName = "Arial";
  // The font's character set (\fcharset), which decides the code page of
  // \'hh bytes in its text; 0 is ANSI.
  Integer Charset = 0;
  // The size in half points (\fs): 20 is 10 points.
  Integer HalfPoints = 20;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TColor TextColor = RichAutoColor;
  TColor BackColor = RichAutoColor;

  bool operator==(const TRichCharFormat&) const = default;
};

enum class TRichAlignment : std::uint8_t { Left, Right, Center, Justify };

struct TRichParaFormat {
  TRichAlignment Alignment = TRichAlignment::Left;
  // Twips (1/1440 inch). FirstIndent is relative to LeftIndent and may be
  // negative (a hanging indent).
  Integer LeftIndent = 0;
  Integer RightIndent = 0;
  Integer FirstIndent = 0;
  Integer SpaceBefore = 0;
  Integer SpaceAfter = 0;
  // \slN: 0 is single spacing; N > 0 at least N twips, N < 0 exactly -N
  // twips; with LineSpacingMultiple, N / 240 lines.
  Integer LineSpacing = 0;
  bool LineSpacingMultiple = false;
  // Tab stops in twips from the left indent's margin, ascending.
  std::vector<Integer> Tabs;

  bool operator==(const TRichParaFormat&) const = default;
};

enum class TRichPictureKind : std::uint8_t { Png, Jpeg };

// A picture as stored: its bytes in their own format, and the size the
// document shows it at.
struct TRichPicture {
  TRichPictureKind Kind = TRichPictureKind::Png;
  std::string Data;
  // The picture's own size in pixels (\picw, \pich) and the size shown in
  // twips (\picwgoal, \pichgoal, after \picscalex and \picscaley in percent).
  Integer PixelWidth = 0;
  Integer PixelHeight = 0;
  Integer GoalWidth = 0;
  Integer GoalHeight = 0;
  Integer ScaleX = 100;
  Integer ScaleY = 100;

  bool operator==(const TRichPicture&) const = default;
};

struct TRichRun {
  std::u16string Text;
  TRichCharFormat Format;
  // Set for a picture run, whose text is the one object character.
  std::shared_ptr<const TRichPicture> Picture;

  bool operator==(const TRichRun& aOther) const {
    return Text == aOther.Text && Format == aOther.Format &&
           (Picture == aOther.Picture || (Picture && aOther.Picture && *Picture == *aOther.Picture));
  }
};

struct TRichParagraph {
  TRichParaFormat Format;
  std::vector<TRichRun> Runs;
  // The format of the paragraph mark itself (and of an empty paragraph's
  // height).
  TRichCharFormat MarkFormat;

  bool operator==(const TRichParagraph&) const = default;
};

// The whole document: at least one paragraph (an empty document is one empty
// paragraph).
struct TRichModel {
  std::vector<TRichParagraph> Paragraphs{1};
  // The code page of the document (\ansicpg), for \'hh bytes in fonts of
  // charset 0 and for plain text that is not UTF-8.
  Integer CodePage = 1252;
  // The format text starts with (\plain, and the text of a plain-text load).
  TRichCharFormat DefaultFormat;

  bool operator==(const TRichModel&) const = default;
};
