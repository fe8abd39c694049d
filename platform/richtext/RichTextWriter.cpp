// Writing a TRichModel as RTF.
//
// The output is 7-bit: text outside printable ASCII is written as \uN with
// a '?' for readers without Unicode. Every change of character format
// writes the whole format after \plain, so the text reads the same whatever
// the reading document's default format; every paragraph starts with \pard
// and the paragraph formats that differ from the defaults. Reading the
// output gives the model back, and writing that again the same bytes.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/TextCodec.h"
#include "platform/io/Streams.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichTextCodePages.h"

namespace {

class TRtfWriter {
 public:
  explicit TRtfWriter(const TRichModel& aModel) : model_(aModel) {}

  std::string Write() {
    CollectTables();
    out_.push_back('{');
    Word("\\rtf1");
    Word("\\ansi");
    Word("\\ansicpg", model_.CodePage);
    Word("\\deff0");
    Word("\\uc1");
    out_ += "{\\fonttbl";
    for (size_t i = 0; i < fonts_.size(); ++i) {
      out_ += "{";
      Word("\\f", static_cast<Integer>(i));
      Word("\\fcharset", fonts_[i].Charset);
      FontName(fonts_[i].FontName);
      out_ += ";}";
      delimit_ = false;
    }
    out_ += "}\r\n{\\colortbl;";
    for (TColor c : colors_) {
      Word("\\red", c & 0xFF);
      Word("\\green", (c >> 8) & 0xFF);
      Word("\\blue", (c >> 16) & 0xFF);
      out_ += ";";
      delimit_ = false;
    }
    out_ += "}\r\n";
    for (size_t i = 0; i < model_.Paragraphs.size(); ++i) {
      const TRichParagraph& paragraph = model_.Paragraphs[i];
      ParaFormat(paragraph.Format);
      for (const TRichRun& run : paragraph.Runs) {
        CharFormat(run.Format);
        if (run.Picture) {
          Picture(*run.Picture);
        } else {
          Text(run.Text);
        }
      }
      CharFormat(paragraph.MarkFormat);
      if (i + 1 < model_.Paragraphs.size()) {
        Word("\\par");
        out_ += "\r\n";
        delimit_ = false;
      }
    }
    out_ += "}\r\n";
    return std::move(out_);
  }

 private:
  struct TFontKey {
    std::string FontName;
    Integer Charset;
    bool operator<(const TFontKey& aOther) const {
      return Charset != aOther.Charset ? Charset < aOther.Charset : FontName < aOther.FontName;
    }
  };

  // The fonts and colours in the order of their first use, each with its
  // index in the tables.
  void CollectTables() {
    const auto use = [this](const TRichCharFormat& f) {
      if (fontIndex_.emplace(TFontKey{f.FontName, f.Charset}, static_cast<Integer>(fonts_.size())).second)
        fonts_.push_back({f.FontName, f.Charset});
      for (TColor c : {f.TextColor, f.BackColor})
        if (c != RichAutoColor && colorIndex_.emplace(c, static_cast<Integer>(colors_.size()) + 1).second)
          colors_.push_back(c);
    };
    // Each run's format is looked up only when it differs from the one
    // before.
    const TRichCharFormat* last = nullptr;
    for (const TRichParagraph& p : model_.Paragraphs) {
      for (const TRichRun& r : p.Runs) {
        if (!last || !(*last == r.Format)) use(r.Format);
        last = &r.Format;
      }
      if (!last || !(*last == p.MarkFormat)) use(p.MarkFormat);
      last = &p.MarkFormat;
    }
  }

  Integer FontIndex(const TRichCharFormat& f) const { return fontIndex_.at(TFontKey{f.FontName, f.Charset}); }

  Integer ColorIndex(TColor aColor) const { return aColor == RichAutoColor ? 0 : colorIndex_.at(aColor); }

  void Word(const char* aWord) {
    out_ += aWord;
    delimit_ = true;
  }

  void Word(const char* aWord, Integer aValue) {
    out_ += aWord;
    out_ += std::to_string(aValue);
    delimit_ = true;
  }

  void Flag(const char* aOn, const char* aOff, bool aValue) { Word(aValue ? aOn : aOff); }

  void CharFormat(const TRichCharFormat& f) {
    if (current_ && *current_ == f) return;
    current_ = &f;
    Word("\\plain");
    Word("\\f", FontIndex(f));
    Word("\\fs", f.HalfPoints);
    Flag("\\b", "\\b0", f.Bold);
    Flag("\\i", "\\i0", f.Italic);
    Flag("\\ul", "\\ulnone", f.Underline);
    Flag("\\strike", "\\strike0", f.StrikeOut);
    Word("\\cf", ColorIndex(f.TextColor));
    Word("\\highlight", ColorIndex(f.BackColor));
  }

  void ParaFormat(const TRichParaFormat& p) {
    const TRichParaFormat plain;
    Word("\\pard");
    switch (p.Alignment) {
      case TRichAlignment::Right: Word("\\qr"); break;
      case TRichAlignment::Center: Word("\\qc"); break;
      case TRichAlignment::Justify: Word("\\qj"); break;
      case TRichAlignment::Left: break;
    }
    if (p.LeftIndent != plain.LeftIndent) Word("\\li", p.LeftIndent);
    if (p.RightIndent != plain.RightIndent) Word("\\ri", p.RightIndent);
    if (p.FirstIndent != plain.FirstIndent) Word("\\fi", p.FirstIndent);
    if (p.SpaceBefore != plain.SpaceBefore) Word("\\sb", p.SpaceBefore);
    if (p.SpaceAfter != plain.SpaceAfter) Word("\\sa", p.SpaceAfter);
    if (p.LineSpacing != plain.LineSpacing) Word("\\sl", p.LineSpacing);
    if (p.LineSpacingMultiple) Word("\\slmult1");
    for (Integer tab : p.Tabs) Word("\\tx", tab);
  }

  // A character of text; control words for tabs, line breaks and whatever
  // is not printable ASCII.
  void Char(char16_t c, bool aInFontName = false) {
    if (c == RichTab && !aInFontName) {
      Word("\\tab");
    } else if (c == RichLineBreak && !aInFontName) {
      Word("\\line");
    } else if (c == u'\\' || c == u'{' || c == u'}') {
      out_ += '\\';
      out_ += static_cast<char>(c);
      delimit_ = false;
    } else if (c == u';' && aInFontName) {
      out_ += "\\'3b";
      delimit_ = false;
    } else if (c >= 0x20 && c < 0x7F) {
      if (delimit_) out_ += ' ';
      out_ += static_cast<char>(c);
      delimit_ = false;
    } else {
      out_ += "\\u";
      out_ += std::to_string(c > 32767 ? static_cast<Integer>(c) - 65536 : static_cast<Integer>(c));
      out_ += '?';
      delimit_ = false;
    }
  }

  void Text(const std::u16string& aText) {
    for (char16_t c : aText) Char(c);
  }

  void FontName(const std::string& aName) {
    for (char16_t c : Utf8ToUtf16(aName)) Char(c, true);
  }

  void Picture(const TRichPicture& aPicture) {
    out_ += "{";
    Word("\\pict");
    Word(aPicture.Kind == TRichPictureKind::Png ? "\\pngblip" : "\\jpegblip");
    Word("\\picw", aPicture.PixelWidth);
    Word("\\pich", aPicture.PixelHeight);
    Word("\\picwgoal", aPicture.GoalWidth);
    Word("\\pichgoal", aPicture.GoalHeight);
    Word("\\picscalex", aPicture.ScaleX);
    Word("\\picscaley", aPicture.ScaleY);
    out_ += "\r\n";
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < aPicture.Data.size(); ++i) {
      const auto b = static_cast<unsigned char>(aPicture.Data[i]);
      out_ += kHex[b >> 4];
      out_ += kHex[b & 15];
      if (i % 64 == 63) out_ += "\r\n";
    }
    out_ += "}";
    delimit_ = false;
  }

  const TRichModel& model_;
  std::vector<TFontKey> fonts_;
  std::map<TFontKey, Integer> fontIndex_;
  std::vector<TColor> colors_;
  std::map<TColor, Integer> colorIndex_;
  std::string out_;
  // Whether the last thing written was a control word, which a following
  // letter, digit, space or hyphen would run into.
  bool delimit_ = false;
  const TRichCharFormat* current_ = nullptr;
};

}  // namespace

const std::string& TRichTextDocument::Rtf() const {
  if (!rtf_) rtf_ = std::make_shared<const std::string>(TRtfWriter(model_).Write());
  return *rtf_;
}

std::string TRichTextDocument::SaveToBytes() const { return Rtf(); }

std::shared_ptr<const std::string> TRichTextDocument::SharedBytes() const {
  Rtf();
  return rtf_;
}

void TRichTextDocument::SaveToStream(TStream& aStream) const {
  const std::string& bytes = Rtf();
  aStream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}
