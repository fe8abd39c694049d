// Reading RTF into a TRichModel, and plain text.
//
// One pass over the bytes with an explicit stack of group states (no
// recursion per group), so the work and the stack stay linear in the input
// and bounded by TRichTextLimits. Text is appended to the last run while the
// character format stays the same, so runs are built merged.
//
// Pictures: a PNG or JPEG picture whose data is not a whole picture of its
// kind (header, size, end marker) or whose pixel size is out of bounds is
// dropped, as other picture kinds are; the rest of the document loads.
#include "platform/richtext/RichTextReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/io/Streams.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextCodePages.h"
#include "platform/richtext/RichTextPictures.h"

namespace {

// Lengths and scales that reach the layout are kept to what a page can show
// (22 inches either way; a picture at most ten times its size), so that
// hostile values cannot overflow the layout's arithmetic or make every line
// taller than any page.
constexpr Integer kMaxLayoutTwips = 31680;
constexpr Integer kMaxPictureScale = 1000;
Integer LayoutTwips(Integer aValue) { return std::clamp(aValue, -kMaxLayoutTwips, kMaxLayoutTwips); }

// Font names longer than this are cut: no face has such a name, and a
// bounded name keeps copying formats cheap.
constexpr size_t kMaxFontName = 255;
// Tab stops a paragraph keeps.
constexpr size_t kMaxTabs = 32;
// Control words are at most this many letters; longer ones are unknown.
constexpr size_t kMaxWord = 32;

// What the bytes and words of the current group mean. A nested group inherits it with the copied
// state, so everything inside a skipped group is skipped too.
enum class TDest : std::uint8_t { Text, Skip, FontTable, ColorTable, Picture };

// What an opening brace saves and a closing one restores. The tables, the picture being read and
// the skip count live in the reader instead and are shared by all groups.
struct TState {
  TDest Dest = TDest::Text;
  TRichCharFormat Char;
  TRichParaFormat Para;
  Integer Uc = 1;
};

struct TFontDef {
  std::string Name;
  Integer Charset = 0;
};

// The picture being read: its kind (-1 for kinds not kept) and data.
struct TPictureBuild {
  // -1 until a word names the kind, -2 once a refused kind is named. Bytes are collected under -1,
  // since the kind may still follow, but dropped under -2; FinishPicture keeps neither.
  int Kind = -1;
  TRichPicture Picture;
  bool HalfByte = false;
  unsigned char High = 0;
};

[[noreturn]] void Fail(const std::string& aMessage) { throw ERichTextError(aMessage); }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Destinations skipped whole, with or without "\*" before them.
bool IsSkippedDestination(std::string_view aWord) {
  // Of a field only the instruction (fldinst) is listed, so its result still loads as text.
  // nonshppict is listed because the same picture is read from shppict, and would otherwise appear
  // twice.
  static constexpr std::array<std::string_view, 44> kWords = {
      "annotation", "atnauthor", "atndate",   "atnicn",      "atnid",     "atnparent", "atnref",
      "atntime",    "atrfend",   "atrfstart", "author",      "bkmkend",   "bkmkstart", "buptim",
      "comment",    "creatim",   "doccomm",   "fldinst",     "footer",    "footerf",   "footerl",
      "footerr",    "footnote",  "ftncn",     "ftnsep",      "ftnsepc",   "header",    "headerf",
      "headerl",    "headerr",   "info",      "keywords",    "listtable", "listoverridetable",
      "nonshppict", "object",    "operator",  "pntext",      "pntxta",    "pntxtb",    "printim",
      "revtim",     "stylesheet", "title"};
  return std::find(kWords.begin(), kWords.end(), aWord) != kWords.end();
}

// Special characters written as control words.
char16_t NamedCharacter(std::string_view aWord) {
  struct TNamed {
    std::string_view Word;
    char16_t Char;
  };
  static constexpr std::array<TNamed, 14> kNamed = {{{"bullet", u'\x2022'},
                                                     {"emdash", u'\x2014'},
                                                     {"endash", u'\x2013'},
                                                     {"emspace", u'\x2003'},
                                                     {"enspace", u'\x2002'},
                                                     {"qmspace", u'\x2005'},
                                                     {"lquote", u'\x2018'},
                                                     {"rquote", u'\x2019'},
                                                     {"ldblquote", u'\x201C'},
                                                     {"rdblquote", u'\x201D'},
                                                     {"zwj", u'\x200D'},
                                                     {"zwnj", u'\x200C'},
                                                     {"ltrmark", u'\x200E'},
                                                     {"rtlmark", u'\x200F'}}};
  for (const TNamed& n : kNamed)
    if (n.Word == aWord) return n.Char;
  // 0 means that the word is no character; Word tests for it before adding anything.
  return 0;
}

Integer ClampTo(Integer aValue, Integer aLow, Integer aHigh) { return std::clamp(aValue, aLow, aHigh); }

class TRtfReader {
 public:
  TRtfReader(std::string_view aBytes, const TRichCharFormat& aPlain, Integer aCodePage)
      : in_(aBytes), plain_(aPlain) {
    model_.CodePage = aCodePage;
    // Stays the caller's format: the font table later changes plain_, not this copy.
    model_.DefaultFormat = aPlain;
    state_.Char = aPlain;
  }

  TRichModel Read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          skip_ = 0;
          Push();
          break;
        case '}':
          skip_ = 0;
          // Whatever follows the closing brace of the document is not read.
          if (Pop()) return Finish();
          break;
        case '\\':
          ControlSequence();
          break;
        case '\r':
        case '\n':
          // Bare line ends only wrap the source. They are no text and do not use up a skip either.
          break;
        default:
          if (skip_ > 0) {
            --skip_;
          } else {
            Byte(static_cast<unsigned char>(c));
          }
      }
    }
    // A document whose groups are not all closed ends with its input.
    return Finish();
  }

 private:
  // ---- groups

  void Push() {
    if (stack_.size() >= static_cast<size_t>(TRichTextLimits::MaxGroupDepth))
      Fail("RTF nesting is deeper than " + std::to_string(TRichTextLimits::MaxGroupDepth) + " groups");
    // The new group goes on with a copy of the outer formats. A pending \* is forgotten, as it
    // applies to a word of its own group only.
    stack_.push_back(state_);
    ignorable_ = false;
  }

  // Closes a group; true when it was the document's own.
  bool Pop() {
    // A closing brace before any group was opened is ignored.
    if (stack_.empty()) return false;
    if (stack_.size() == 1) {
      finalState_ = state_;
      stack_.clear();
      ended_ = true;
      return true;
    }
    // Taken before the outer state overwrites them: a picture run gets the character format of its
    // own group, and the destination tells what has just ended.
    const TDest closed = state_.Dest;
    const TRichCharFormat closedChar = state_.Char;
    state_ = std::move(stack_.back());
    stack_.pop_back();
    // The restored format may differ from that of the last run, so the next character has to
    // compare them.
    charChanged_ = true;
    ignorable_ = false;
    // Groups nested in a picture inherit its destination, so only the step out to another
    // destination finishes it.
    if (closed == TDest::Picture && state_.Dest != TDest::Picture) FinishPicture(closedChar);
    if (closed == TDest::FontTable) {
      // Commits an entry whose group closes without a semicolon. In {\rtf1{\fonttbl{\f0 Arial}}}
      // the stack holds 3 states when \f0 is read and 2 after its brace, so Arial is stored here.
      if (fontOpen_ && stack_.size() < fontDepth_) CommitFont();
      if (state_.Dest != TDest::FontTable) FontTableRead();
    }
    // A last colour with no semicolon still counts, but only if a component was given; otherwise
    // the closing brace would add an extra automatic entry.
    if (closed == TDest::ColorTable && state_.Dest != TDest::ColorTable && colorSet_) CommitColor();
    return false;
  }

  // ---- control words and symbols

  void ControlSequence() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (IsLetter(c)) {
      const size_t start = pos_;
      while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
      const size_t length = pos_ - start;
      // "?" holds no letter and so matches no known word, while the number and blank after the
      // long word are still consumed with it.
      const std::string_view word = length <= kMaxWord ? in_.substr(start, length) : std::string_view("?");
      bool hasParam = false;
      Int64 param = 0;
      bool negative = false;
      // A minus sign belongs to the word only before a digit; otherwise it stays in the input as
      // text.
      if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
      }
      while (pos_ < in_.size() && IsDigit(in_[pos_])) {
        hasParam = true;
        // Saturates: an overlong number reads as the largest one.
        param = std::min<Int64>(param * 10 + (in_[pos_] - '0'), Int64{1} << 31);
        ++pos_;
      }
      if (negative) param = -param;
      // One blank ends the word and is part of it; a second one is text.
      if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
      // The cap of 2147483648 becomes 2147483647 here, while its negative fits as the smallest
      // Integer.
      const Integer value = static_cast<Integer>(std::clamp<Int64>(param, INT32_MIN, INT32_MAX));
      Word(word, hasParam, value);
      return;
    }
    ++pos_;
    if (c == '\'') {
      // Without two hex digits only the \' itself is dropped, and what follows is read as usual.
      if (pos_ + 1 < in_.size() && HexValue(in_[pos_]) >= 0 && HexValue(in_[pos_ + 1]) >= 0) {
        const unsigned char byte = static_cast<unsigned char>(HexValue(in_[pos_]) * 16 + HexValue(in_[pos_ + 1]));
        pos_ += 2;
        if (skip_ > 0) {
          --skip_;
        } else {
          Byte(byte, true);
        }
      }
      return;
    }
    if (c == '*') {
      ignorable_ = true;
      return;
    }
    // A control symbol also counts as one fallback character, and then has no effect of its own.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Char(static_cast<char16_t>(c));
        break;
      case '~':
        Char(u'\xA0');
        break;
      case '_':
        Char(u'\x2011');
        break;
      case '\r':
      case '\n':
        // A backslash before a line end means \par. With CR LF the CR makes the break and Read
        // passes over the LF, so there is one paragraph and not two.
        if (state_.Dest == TDest::Text) NewParagraph();
        break;
      default:
        break;  // \- (optional hyphen), \| and \: show nothing
    }
  }

  void Word(std::string_view aWord, bool aHasParam, Integer aParam) {
    const bool ignorable = ignorable_;
    ignorable_ = false;
    // Comes before the skip and destination tests, because the raw bytes must be passed over
    // everywhere; braces among them would otherwise open and close groups.
    if (aWord == "bin") {
      Binary(aHasParam ? aParam : 0);
      return;
    }
    // A whole control word, number included, uses up one fallback character and is not carried
    // out.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (state_.Dest == TDest::Skip) return;
    // Destinations.
    if (aWord == "fonttbl") {
      SetDest(TDest::FontTable);
      return;
    }
    if (aWord == "colortbl") {
      // A new table starts empty, so that \cf numbers count from its own first entry.
      colors_.clear();
      colorSet_ = false;
      red_ = green_ = blue_ = 0;
      SetDest(TDest::ColorTable);
      return;
    }
    if (aWord == "pict") {
      if (state_.Dest == TDest::Text) {
        // A fresh build, so that no size, scale, kind or half byte of an earlier picture carries
        // over.
        picture_ = TPictureBuild{};
        state_.Dest = TDest::Picture;
      } else {
        state_.Dest = TDest::Skip;
      }
      return;
    }
    // Must stay ahead of the test of ignorable: such pictures are written {\*\shppict{\pict ...}},
    // and the \* would skip them.
    if (aWord == "shppict") return;  // holds the picture itself
    if (ignorable || IsSkippedDestination(aWord)) {
      state_.Dest = TDest::Skip;
      return;
    }
    if (aWord == "u") {
      if (aParam >= -32768 && aParam <= 65535) Char(static_cast<char16_t>(aParam < 0 ? aParam + 65536 : aParam));
      skip_ = state_.Uc;
      return;
    }
    if (aWord == "uc") {
      state_.Uc = ClampTo(aParam, 0, 16);
      return;
    }
    switch (state_.Dest) {
      case TDest::FontTable:
        FontTableWord(aWord, aHasParam, aParam);
        return;
      case TDest::ColorTable:
        ColorTableWord(aWord, aParam);
        return;
      case TDest::Picture:
        PictureWord(aWord, aHasParam, aParam);
        return;
      default:
        break;
    }
    // The first of the three that knows the word ends the search; a word that none of them knows
    // and that names no character is ignored.
    if (DocumentWord(aWord, aHasParam, aParam) || CharWord(aWord, aHasParam, aParam) || ParaWord(aWord, aParam)) return;
    if (const char16_t named = NamedCharacter(aWord)) Char(named);
  }

  // Tables are read only straight from document text. One met inside another destination is
  // skipped, so that it cannot mix with the entry being read there.
  void SetDest(TDest aDest) { state_.Dest = state_.Dest == TDest::Text ? aDest : TDest::Skip; }

  bool DocumentWord(std::string_view aWord, bool aHasParam, Integer aParam) {
    if (aWord == "par") {
      NewParagraph();
    } else if (aWord == "line") {
      Char(RichLineBreak);
    } else if (aWord == "tab" || aWord == "cell") {
      // Tables are flattened: a row with the cells A and B loads as "A", tab, "B", tab and a
      // paragraph break.
      Char(RichTab);
    } else if (aWord == "row") {
      NewParagraph();
    } else if (aWord == "ansicpg") {
      if (aParam > 0) model_.CodePage = aParam;
    } else if (aWord == "deff") {
      // Only noted here, as the font it names is defined later; FontTableRead looks it up when the
      // table closes.
      if (aHasParam) deff_ = aParam;
    } else {
      return false;
    }
    return true;
  }

  bool CharWord(std::string_view aWord, bool aHasParam, Integer aParam) {
    TRichCharFormat& f = state_.Char;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !aHasParam || aParam != 0;
    if (aWord == "plain") {
      f = plain_;
    } else if (aWord == "b") {
      f.Bold = on;
    } else if (aWord == "i") {
      f.Italic = on;
    } else if (aWord == "strike") {
      f.StrikeOut = on;
    } else if (aWord == "ulnone") {
      f.Underline = false;
    } else if (aWord == "ul") {
      f.Underline = on;
    } else if (aWord.size() > 2 && aWord.substr(0, 2) == "ul" && aWord != "ulc") {
      f.Underline = on;  // the dotted, double, word and other underlines
    } else if (aWord == "fs") {
      // From 1 to 1638 points, so a size is never zero or negative.
      if (aHasParam) f.HalfPoints = ClampTo(aParam, 2, 3276);
    } else if (aWord == "f") {
      const auto font = fonts_.find(aParam);
      // A number missing from the table leaves the current font as it is.
      if (font != fonts_.end()) {
        f.FontName = font->second.Name;
        f.Charset = font->second.Charset;
      }
    } else if (aWord == "cf") {
      f.TextColor = ColorAt(aParam);
    } else if (aWord == "cb" || aWord == "highlight" || aWord == "chcbpat") {
      f.BackColor = ColorAt(aParam);
    } else {
      return false;
    }
    // Set even if the value stayed the same. Char compares the formats, so \b\b0 with no text
    // between does not split a run.
    charChanged_ = true;
    return true;
  }

  bool ParaWord(std::string_view aWord, Integer aParam) {
    TRichParaFormat& p = state_.Para;
    if (aWord == "pard") {
      p = TRichParaFormat{};
    } else if (aWord == "ql") {
      p.Alignment = TRichAlignment::Left;
    } else if (aWord == "qr") {
      p.Alignment = TRichAlignment::Right;
    } else if (aWord == "qc") {
      p.Alignment = TRichAlignment::Center;
    } else if (aWord == "qj" || aWord == "qd") {
      p.Alignment = TRichAlignment::Justify;
    } else if (aWord == "li") {
      p.LeftIndent = LayoutTwips(aParam);
    } else if (aWord == "ri") {
      p.RightIndent = LayoutTwips(aParam);
    } else if (aWord == "fi") {
      p.FirstIndent = LayoutTwips(aParam);
    } else if (aWord == "sb") {
      p.SpaceBefore = LayoutTwips(aParam);
    } else if (aWord == "sa") {
      p.SpaceAfter = LayoutTwips(aParam);
    } else if (aWord == "sl") {
      p.LineSpacing = LayoutTwips(aParam);
    } else if (aWord == "slmult") {
      p.LineSpacingMultiple = aParam != 0;
    } else if (aWord == "tx") {
      aParam = std::clamp(aParam, 0, kMaxLayoutTwips);
      // Keeps the stops ascending and without duplicates, as TRichParaFormat requires, whatever
      // order they come in. Further stops past kMaxTabs are dropped.
      const auto at = std::lower_bound(p.Tabs.begin(), p.Tabs.end(), aParam);
      if ((at == p.Tabs.end() || *at != aParam) && p.Tabs.size() < kMaxTabs) p.Tabs.insert(at, aParam);
    } else {
      return false;
    }
    return true;
  }

  // ---- font and colour tables

  void FontTableWord(std::string_view aWord, bool aHasParam, Integer aParam) {
    if (aWord == "f" && aHasParam) {
      // A new \f also ends an entry that had no semicolon.
      if (fontOpen_) CommitFont();
      fontOpen_ = true;
      fontDepth_ = stack_.size();
      fontNumber_ = aParam;
      fontName_.clear();
      fontCharset_ = 0;
    } else if (aWord == "fcharset" && fontOpen_) {
      // Has to come before the name, whose bytes Byte decodes with this character set as they
      // arrive.
      fontCharset_ = aParam;
    }
  }

  void CommitFont() {
    fontOpen_ = false;
    // emplace keeps the first definition when a font number is defined twice.
    fonts_.emplace(fontNumber_, TFontDef{Trimmed(Utf16ToUtf8(fontName_), " "), fontCharset_});
  }

  // The font table is in: text without a font of its own takes the
  // document's default font.
  void FontTableRead() {
    const auto font = fonts_.find(deff_);
    if (font == fonts_.end()) return;
    // Changes what \plain returns to and the format of the group around the table; size and style
    // stay.
    plain_.FontName = font->second.Name;
    plain_.Charset = font->second.Charset;
    state_.Char.FontName = plain_.FontName;
    state_.Char.Charset = plain_.Charset;
    charChanged_ = true;
  }

  void ColorTableWord(std::string_view aWord, Integer aParam) {
    // Held to 8 bits, so that the shifts in CommitColor cannot spill into the next component.
    const Integer value = ClampTo(aParam, 0, 255);
    if (aWord == "red") {
      red_ = value;
    } else if (aWord == "green") {
      green_ = value;
    } else if (aWord == "blue") {
      blue_ = value;
    } else {
      return;
    }
    colorSet_ = true;
  }

  void CommitColor() {
    // An entry with no component is the automatic colour: {\colortbl;\red255\green128\blue0;}
    // gives entry 0 automatic and entry 1 $000080FF.
    colors_.push_back(colorSet_ ? static_cast<TColor>(red_ | (green_ << 8) | (blue_ << 16)) : RichAutoColor);
    colorSet_ = false;
    red_ = green_ = blue_ = 0;
  }

  TColor ColorAt(Integer aIndex) const {
    // An index outside the table, or one used before any table was read, gives the automatic
    // colour.
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= colors_.size()) return RichAutoColor;
    return colors_[static_cast<size_t>(aIndex)];
  }

  // ---- pictures

  void PictureWord(std::string_view aWord, bool aHasParam, Integer aParam) {
    TRichPicture& p = picture_.Picture;
    if (aWord == "pngblip") {
      picture_.Kind = static_cast<int>(TRichPictureKind::Png);
    } else if (aWord == "jpegblip") {
      picture_.Kind = static_cast<int>(TRichPictureKind::Jpeg);
    } else if (aWord == "wmetafile" || aWord == "emfblip" || aWord == "dibitmap" || aWord == "wbitmap" ||
               aWord == "macpict" || aWord == "pmmetafile") {
      picture_.Kind = -2;  // a kind not kept
      p.Data.clear();
    } else if (!aHasParam) {
      return;
    } else if (aWord == "picw") {
      p.PixelWidth = aParam;
    } else if (aWord == "pich") {
      p.PixelHeight = aParam;
    } else if (aWord == "picwgoal") {
      p.GoalWidth = std::clamp(aParam, 0, kMaxLayoutTwips);
    } else if (aWord == "pichgoal") {
      p.GoalHeight = std::clamp(aParam, 0, kMaxLayoutTwips);
    } else if (aWord == "picscalex") {
      p.ScaleX = std::clamp(aParam, 1, kMaxPictureScale);
    } else if (aWord == "picscaley") {
      p.ScaleY = std::clamp(aParam, 1, kMaxPictureScale);
    }
  }

  void PictureBytes(std::string_view aBytes) {
    if (picture_.Kind == -2) return;
    // Tested before the bytes are added, so the stored data never passes the limit. Passing it
    // ends the whole load, unlike a damaged picture, which is only dropped.
    if (picture_.Picture.Data.size() + aBytes.size() > static_cast<size_t>(TRichTextLimits::MaxPictureBytes))
      Fail("RTF picture is larger than " + std::to_string(TRichTextLimits::MaxPictureBytes) + " bytes");
    picture_.Picture.Data.append(aBytes);
  }

  void PictureHex(unsigned char aChar) {
    const int v = HexValue(static_cast<char>(aChar));
    // Blanks and line ends between digits are passed over without losing a pending half: "8", line
    // end, "9" still gives 8 * 16 + 9 = 137 (0x89).
    if (v < 0) return;
    if (!picture_.HalfByte) {
      picture_.High = static_cast<unsigned char>(v);
      picture_.HalfByte = true;
      return;
    }
    picture_.HalfByte = false;
    const char byte = static_cast<char>(picture_.High * 16 + v);
    PictureBytes(std::string_view(&byte, 1));
  }

  void FinishPicture(const TRichCharFormat& aFormat) {
    if (picture_.Kind < 0) return;
    TRichPicture& p = picture_.Picture;
    p.Kind = static_cast<TRichPictureKind>(picture_.Kind);
    const TRichPictureSize size = RichPictureSize(p.Kind, p.Data);
    if (!size.Valid) return;
    if (p.PixelWidth <= 0) p.PixelWidth = size.Width;
    if (p.PixelHeight <= 0) p.PixelHeight = size.Height;
    // Without a size to show it at, a picture shows at 96 pixels an inch.
    // Within the bound on lengths, as a stated size would be.
    if (p.GoalWidth <= 0) p.GoalWidth = std::min(ClampTo(p.PixelWidth, 0, INT32_MAX / 15) * 15, kMaxLayoutTwips);
    // 1440 / 96 is 15 twips a pixel: 200 pixels show 3000 twips high, and from 2112 pixels on the
    // bound of 31680 applies. The inner clamp keeps the multiplication within Integer.
    if (p.GoalHeight <= 0) p.GoalHeight = std::min(ClampTo(p.PixelHeight, 0, INT32_MAX / 15) * 15, kMaxLayoutTwips);
    if (p.ScaleX <= 0) p.ScaleX = 100;
    if (p.ScaleY <= 0) p.ScaleY = 100;
    CountCharacter();
    TRichRun run;
    run.Text = std::u16string(1, RichObjectCharacter);
    run.Format = aFormat;
    run.Picture = std::make_shared<const TRichPicture>(std::move(p));
    model_.Paragraphs.back().Runs.push_back(std::move(run));
    // Makes the next character take the slow path in Char, which never adds text to a picture run;
    // the fast path would.
    charChanged_ = true;
  }

  void Binary(Integer aCount) {
    if (aCount < 0) aCount = 0;
    if (aCount > TRichTextLimits::MaxBinaryBytes)
      Fail("RTF \\bin data of " + std::to_string(aCount) + " bytes is larger than the limit of " +
           std::to_string(TRichTextLimits::MaxBinaryBytes) + " bytes");
    // Compared with what is left rather than by adding to pos_. Data cut short ends the load, as
    // there is no telling where the words go on.
    if (static_cast<size_t>(aCount) > in_.size() - pos_)
      Fail("RTF \\bin data of " + std::to_string(aCount) + " bytes runs past the end of the input");
    const std::string_view data = in_.substr(pos_, static_cast<size_t>(aCount));
    pos_ += static_cast<size_t>(aCount);
    // The whole block counts as one fallback character, after its bytes have been passed over.
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (state_.Dest == TDest::Picture) PictureBytes(data);
  }

  // ---- text

  // A byte of text, in the code page of the current font. An escaped byte
  // (\'hh) is text even where its character separates table entries.
  void Byte(unsigned char aByte, bool aEscaped = false) {
    switch (state_.Dest) {
      case TDest::Text:
        // Each byte becomes one character on its own, by the character set in force when it is
        // read.
        Char(RichCodePageChar(RichCharsetCodePage(state_.Char.Charset, model_.CodePage), aByte));
        break;
      case TDest::Picture:
        if (!aEscaped) PictureHex(aByte);
        break;
      case TDest::FontTable:
        if (aByte == ';' && !aEscaped) {
          if (fontOpen_) CommitFont();
        } else {
          Char(RichCodePageChar(RichCharsetCodePage(fontCharset_, model_.CodePage), aByte));
        }
        break;
      case TDest::ColorTable:
        if (aByte == ';' && !aEscaped) CommitColor();
        break;
      case TDest::Skip:
        break;
    }
  }

  void Char(char16_t aChar) {
    if (state_.Dest == TDest::FontTable) {
      // Characters between entries belong to no font and are dropped, as are those beyond the
      // longest name kept.
      if (fontOpen_ && fontName_.size() < kMaxFontName) fontName_ += aChar;
      return;
    }
    if (state_.Dest != TDest::Text) return;
    // Breaks come only from \par; a NUL is no character of a document.
    if (aChar == 0 || aChar == u'\r' || aChar == u'\n') return;
    CountCharacter();
    std::vector<TRichRun>& runs = model_.Paragraphs.back().Runs;
    // The fast path for plain stretches of text: with no format change since the last character,
    // the formats need no comparing.
    if (!charChanged_ && !runs.empty()) {
      runs.back().Text += aChar;
      return;
    }
    // The format may have changed and changed back, so equal ones still join the last run.
    if (!runs.empty() && !runs.back().Picture && runs.back().Format == state_.Char) {
      runs.back().Text += aChar;
    } else {
      runs.push_back(TRichRun{std::u16string(1, aChar), state_.Char, nullptr});
    }
    charChanged_ = false;
  }

  void NewParagraph() {
    TRichParagraph& last = model_.Paragraphs.back();
    // A paragraph takes the formats in force at its end, so a \qc after its text still centres it.
    last.Format = state_.Para;
    last.MarkFormat = state_.Char;
    CountCharacter();
    model_.Paragraphs.emplace_back();
    charChanged_ = true;
  }

  void CountCharacter() {
    // Counts paragraph breaks and pictures too, as positions in the document do. Callers count
    // before they append, so text over the limit is never stored.
    if (++length_ > TRichTextLimits::MaxTextLength)
      Fail("RTF text is longer than " + std::to_string(TRichTextLimits::MaxTextLength) + " characters");
  }

  TRichModel Finish() {
    const TState& last = ended_ ? finalState_ : state_;
    // The last paragraph has no break to give it formats, so it gets them here. Input that ends in
    // \par leaves an empty last paragraph.
    model_.Paragraphs.back().Format = last.Para;
    model_.Paragraphs.back().MarkFormat = last.Char;
    // Moves the model out, so a reader serves for one Read only.
    return std::move(model_);
  }

  std::string_view in_;
  size_t pos_ = 0;
  TRichModel model_;
  TRichCharFormat plain_;
  TState state_;
  TState finalState_;
  std::vector<TState> stack_;
  bool ended_ = false;
  bool ignorable_ = false;
  // Characters still to skip after \u (the \uc count).
  Integer skip_ = 0;
  // Whether the character format may differ from the last run's.
  bool charChanged_ = true;
  Int64 length_ = 0;

  std::map<Integer, TFontDef> fonts_;
  Integer deff_ = 0;
  bool fontOpen_ = false;
  // Size of stack_ when the open entry's \f was read; Pop compares with it to see that the entry's
  // group has closed.
  size_t fontDepth_ = 0;
  Integer fontNumber_ = 0;
  Integer fontCharset_ = 0;
  std::u16string fontName_;

  std::vector<TColor> colors_;
  bool colorSet_ = false;
  Integer red_ = 0, green_ = 0, blue_ = 0;

  TPictureBuild picture_;
};

}  // namespace

// The mark must be the very first bytes: after a blank or a byte order mark the input counts as
// plain text.
bool RichIsRtf(std::string_view aBytes) { return aBytes.substr(0, 5) == "{\\rtf"; }

TRichModel ReadRichText(std::string_view aBytes, const TRichCharFormat& aPlain, Integer aCodePage) {
  return TRtfReader(aBytes, aPlain, aCodePage).Read();
}

TRichModel ReadPlainText(std::u16string_view aText, const TRichCharFormat& aFormat, Integer aCodePage) {
  TRichModel model;
  model.CodePage = aCodePage;
  model.DefaultFormat = aFormat;
  // Drops the empty paragraph a new model starts with, since endLine adds one for each line.
  model.Paragraphs.clear();
  Int64 length = 0;
  TRichParagraph paragraph;
  paragraph.MarkFormat = aFormat;
  std::u16string line;
  const auto endLine = [&] {
    TRichParagraph p = paragraph;
    // An empty line gives a paragraph without runs, whose height comes from MarkFormat.
    if (!line.empty()) p.Runs.push_back(TRichRun{std::move(line), aFormat, nullptr});
    line.clear();
    model.Paragraphs.push_back(std::move(p));
  };
  for (size_t i = 0; i < aText.size(); ++i) {
    const char16_t c = aText[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') ++i;
      // One line end at the very end opens no further paragraph: "a\n" is one paragraph, "a\n\n"
      // is "a" and an empty one.
      if (i + 1 == aText.size()) break;  // the last line's end
      endLine();
    } else if (c != 0) {
      line += c;
    } else {
      continue;
    }
    if (++length > TRichTextLimits::MaxTextLength)
      Fail("The text is longer than " + std::to_string(TRichTextLimits::MaxTextLength) + " characters");
  }
  // Adds the line still open. For empty text this is the one paragraph a model must have.
  endLine();
  return model;
}

// ---- the document's loads ---------------------------------------------------------------

void TRichTextDocument::LoadFromBytes(std::string_view aBytes) {
  if (!RichIsRtf(aBytes)) {
    std::string_view text = aBytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // UTF-8 is tried first; text that is not valid UTF-8 is read in the code page of the model
    // held so far.
    const std::u16string decoded =
        RichIsValidUtf8(text) ? Utf8ToUtf16(text) : RichDecodeCodePage(text, model_.CodePage);
    TRichModel model = ReadPlainText(decoded, model_.DefaultFormat, model_.CodePage);
    selStart_ = selLength_ = 0;
    SetModel(std::move(model));
    return;
  }
  // Read in full before the document is touched: if the reader throws, the text and selection stay
  // as they were.
  TRichModel model = ReadRichText(aBytes, model_.DefaultFormat, model_.CodePage);
  selStart_ = selLength_ = 0;
  SetModel(std::move(model));
}

void TRichTextDocument::LoadFromStream(TStream& aStream) {
  // Loads from the current position on, not from the stream's start. With nothing left the
  // document becomes one empty paragraph.
  const Int64 left = aStream.GetSize() - aStream.GetPosition();
  std::string bytes;
  if (left > 0) {
    bytes.resize(static_cast<size_t>(left));
    aStream.ReadBuffer(bytes.data(), left);
  }
  LoadFromBytes(bytes);
}

void TRichTextDocument::SetPlainText(const std::string& aText) {
  // The text is taken literally, even if it starts with the RTF mark.
  TRichModel model = ReadPlainText(Utf8ToUtf16(aText), model_.DefaultFormat, model_.CodePage);
  selStart_ = selLength_ = 0;
  SetModel(std::move(model));
}
