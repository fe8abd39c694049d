#pragma once
// The fonts of a PDF document. Each distinct PDF font name is one font
// resource: a TrueType face becomes a TrueType font with a descriptor and a
// widths array measured from the face (nothing embedded); any other face is
// mapped to one of the standard Type 1 fonts. Font objects keep their text
// until the document ends (the registry writes them after the images, each
// TrueType font followed by its descriptor and its widths).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/output/pdf/ppPDFObjects.h"

class TCanvas;
class TppPDFXref;

// A font resource. Sizes and colours do not matter: two fonts of the same
// face and style share it, measured from the first one met.
class TppPDFFont : public TppPDFObject {
 public:
  TppPDFFont(const TFont& aFont, const std::string& aName, bool aTrueType, const TTextMetric& aMetrics);
  ~TppPDFFont() override;

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Font; }

  // The PDF font name: for a TrueType face its name without spaces
  // ("TIMESNEWROMAN" -> "TimesNewRoman", "ARIAL" -> "Arial") and a style
  // suffix (",BoldItalic", ",Bold", ",Italic"), written as a PDF name
  // (ppPDFName: "#28" for "(" ...); for any other face the
  // standard font of its family (Courier, ZapfDingbats for Wingdings,
  // Helvetica for Arial, else Times) in its style.
  static std::string GetFontName(const std::string& aFaceName, TFontStyles aStyle, bool aTrueType);
  static std::string GetFontName(const TFont& aFont, bool aTrueType);

  const std::string& GetName() const { return name_; }
  bool IsTrueType() const { return trueType_; }
  const TTextMetric& GetMetrics() const { return metrics_; }
  const TFont& GetFont() const { return *font_; }

 private:
  std::unique_ptr<TFont> font_;
  std::string name_;
  bool trueType_;
  TTextMetric metrics_;
};

// A TrueType font's descriptor. Ascent, descent and the bounding box are in
// thousandths of an em, measured on the face at an em of 1000 pixels; the
// descent is negative (below the baseline).
class TppPDFFontDescriptor : public TppPDFObject {
 public:
  TppPDFFontDescriptor(const TFont& aFont, const std::string& aName, const TTextMetric& aMetrics);

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Font; }

  // The descriptor flags: 1 fixed pitch (the Windows pitch bit clear), 2
  // serif family bit (16), 4 symbolic character set (bit 2 of the charset),
  // 8 script family bit (64), 32 non-symbolic, 64 italic.
  static Integer GetFlags(const TTextMetric& aMetrics, bool aItalic);

 private:
  std::string name_;
  TTextMetric metrics_;
  bool italic_;
  // At an em of 1000 pixels.
  Integer ascent_ = 0;
  Integer descent_ = 0;
  Integer maxWidth_ = 0;
};

// A TrueType font's widths array: the advance of each code from the font's
// first to its last character, per 1000 em.
class TppPDFFontWidths : public TppPDFObject {
 public:
  TppPDFFontWidths(const TFont& aFont, const TTextMetric& aMetrics);

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Font; }

  const std::vector<Integer>& GetWidths() const { return widths_; }
  // The array's lines: items "278.0 " collected until a line is longer than
  // 90 characters, then written with the trailing space; the rest last.
  static std::vector<std::string> WidthLines(const std::vector<Integer>& aWidths);

 private:
  std::vector<Integer> widths_;
};

// A box in glyph space (per 1000 em, y up): lower left and upper right.
struct TppPDFGlyphBox {
  Integer X0 = 0;
  Integer Y0 = 0;
  Integer X1 = 0;
  Integer Y1 = 0;
};

// A glyph a glyph font draws: the character it stands for, its advance per
// 1000 em, and the object number of its drawing.
struct TppPDFGlyph {
  char32_t Char = 0;
  Integer Width = 0;
  Integer ProcNumber = 0;
};

// A font of drawn glyphs (a Type 3 font) for the characters Windows-1252
// lacks: each glyph is the outline of the face the text is measured with
// (or of the face the font system falls back to), drawn in the text's
// colour, with its measured advance as its width, and a ToUnicode map that
// gives viewers, searches and text extraction the real characters. Codes
// run from 33 to 255 (never the space's 32, which word spacing would widen);
// a face that needs more glyphs gets a further glyph font. The font is
// object N and its ToUnicode map N+1; the glyph procedures follow as the
// glyphs are met. All three are written with the fonts at the end.
class TppPDFGlyphFont : public TppPDFObject {
 public:
  static constexpr Integer kFirstCode = 33;
  static constexpr Integer kLastCode = 255;

  explicit TppPDFGlyphFont(const std::string& aName);

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Font; }

  const std::string& GetName() const { return name_; }
  bool IsFull() const { return kFirstCode + static_cast<Integer>(glyphs_.size()) > kLastCode; }
  const std::vector<TppPDFGlyph>& GetGlyphs() const { return glyphs_; }
  // Takes the next code for aGlyph (the font must not be full) and widens
  // the font's box by the glyph's; answers the code.
  Integer AddGlyph(const TppPDFGlyph& aGlyph, const TppPDFGlyphBox& aBox);

 protected:
  void CompleteDeferredText() override;

 private:
  std::string name_;
  std::vector<TppPDFGlyph> glyphs_;
  TppPDFGlyphBox box_;
};

// A glyph font's ToUnicode map: each code to its character (UTF-16BE, a
// pair of surrogates outside the Basic Multilingual Plane), compressed.
class TppPDFToUnicode : public TppPDFObject {
 public:
  TppPDFToUnicode(const TppPDFGlyphFont& aFont, TppCompressionLevel aLevel);

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Font; }
  // The map's text.
  static std::string CMap(const std::vector<TppPDFGlyph>& aGlyphs);

 protected:
  void CompleteDeferredText() override;

 private:
  const TppPDFGlyphFont& font_;
  TppCompressionLevel level_;
};

// A glyph's drawing: "w 0 d0", then its outline filled (nonzero winding)
// in glyph space (per 1000 em, y up), compressed.
class TppPDFGlyphProc : public TppPDFObject {
 public:
  TppPDFGlyphProc(const TGlyphOutline& aOutline, TppCompressionLevel aLevel);

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Font; }
  // The drawing's operators for an outline measured at an em of 1000
  // pixels; the box of its points (the origin included) goes to aBox.
  static std::string Drawing(const TGlyphOutline& aOutline, TppPDFGlyphBox& aBox);
  const TppPDFGlyphBox& GetBox() const { return box_; }

 private:
  std::string drawing_;
  TppCompressionLevel level_;
  TppPDFGlyphBox box_;
};

// Where a character Windows-1252 lacks is drawn: the glyph font's name and
// the code.
struct TppPDFGlyphCode {
  std::string FontName;
  Integer Code = 0;
};

// The document's fonts in creation order (the registry owns the objects).
class TppPDFFontManager {
 public:
  bool FontExists(const std::string& aName) const;
  TppPDFFont* FindFont(const std::string& aName) const;
  Integer FontCount() const { return static_cast<Integer>(fonts_.size()); }
  TppPDFFont* Fonts(Integer aIndex) const { return fonts_.at(aIndex); }
  Integer DescriptorCount() const { return static_cast<Integer>(descriptors_.size()); }
  TppPDFFontDescriptor* Descriptors(Integer aIndex) const { return descriptors_.at(aIndex); }
  TppPDFFontWidths* Widths(Integer aIndex) const { return widths_.at(aIndex); }

  // The font resource for aFont, measured on aCanvas (the measuring
  // printer's; its font becomes aFont): made on first use of its name
  // (font N; a TrueType font adds its descriptor N+1 and widths N+2 to
  // aXref) and named in aXref's font list; else the existing one. The
  // canvas's metrics of aFont go to aMetrics when given.
  TppPDFFont* GetFont(TppPDFXref& aXref, const TFont& aFont, TCanvas& aCanvas, TTextMetric* aMetrics = nullptr);

  // The glyph font and code that draw aChar, a character Windows-1252 lacks,
  // in aFont's face. Each font resource has its own glyph fonts (named after
  // it: "Arial,Bold_G1", "Arial,Bold_G2" ...), made when the first of their
  // glyphs is met and named in aXref's font list; a character keeps its code
  // for the whole document.
  TppPDFGlyphCode GetGlyphCode(TppPDFXref& aXref, const TppPDFFont& aFont, char32_t aChar,
                               TppCompressionLevel aLevel);

 private:
  struct TGlyphSet {
    std::vector<TppPDFGlyphFont*> Fonts;
    std::map<char32_t, TppPDFGlyphCode> Codes;
  };
  // A face and style met before and the font resource its name found, so
  // that the name is not made again for every text.
  struct TFontUse {
    std::string Face;
    bool Bold = false;
    bool Italic = false;
    bool TrueType = false;
    TppPDFFont* Font = nullptr;
  };
  std::vector<TFontUse> uses_;
  std::map<std::string, TGlyphSet> glyphSets_;
  std::vector<TppPDFFont*> fonts_;
  std::vector<TppPDFFontDescriptor*> descriptors_;
  std::vector<TppPDFFontWidths*> widths_;
};
