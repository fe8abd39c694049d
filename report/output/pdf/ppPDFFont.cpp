/*
 * Builds a PDF document's font objects as text held in memory. The font manager turns each font a
 * text uses into a font resource, adding it to the registry when its name is new, and hands out
 * codes for characters that have to be drawn as glyphs. Plain fonts, descriptors, widths and glyph
 * drawings compose their text in WriteObject, when their content is already known. Glyph fonts and
 * their ToUnicode maps keep growing while pages are laid out, so they compose theirs in
 * CompleteDeferredText. Several objects refer to their neighbours by number, so the order in which
 * the manager adds them to the registry is part of the format.
 */
#include "report/output/pdf/ppPDFFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/TextUtils.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/io/Streams.h"
#include "report/output/pdf/ppPDFUtils.h"

namespace {

// A copy of aFont at an em of 1000 pixels on a fresh bitmap canvas, where
// metrics and widths come out per 1000 em.
class TEmCanvas {
 public:
  explicit TEmCanvas(const TFont& aFont) {
    // Only metrics, widths and outlines are read from this canvas, so one pixel is enough.
    bitmap_.SetSize(1, 1);
    TCanvas* canvas = bitmap_.GetCanvas();
    canvas->GetFont()->Assign(&aFont);
    // A negative height sets the em itself; a positive one would set the cell height, which
    // includes the internal leading, and every measure would come out too small.
    canvas->GetFont()->SetHeight(-1000);
  }
  TCanvas& Canvas() { return *bitmap_.GetCanvas(); }

 private:
  TBitmap bitmap_;
};

std::string StyleSuffix(bool aBold, bool aItalic, const char* aBoldItalic, const char* aBoldOnly,
                        const char* aItalicOnly, const char* aPlain) {
  if (aBold && aItalic) return aBoldItalic;
  if (aBold) return aBoldOnly;
  if (aItalic) return aItalicOnly;
  return aPlain;
}

// aData as a whole stream object, compressed at aLevel.
std::string StreamObject(Integer aObjectNumber, const std::string& aData, TppCompressionLevel aLevel) {
  TMemoryStream data;
  if (!aData.empty()) data.WriteBuffer(aData.data(), static_cast<Int64>(aData.size()));
  // Compression replaces the buffer's content, so the length and the bytes below must both be read
  // after this call.
  TppPDFUtils::CompressStream(data, aLevel);
  std::string text;
  const auto line = [&text](const std::string& aLine) {
    text.append(aLine);
    text.append(ppPDFLineEnd);
  };
  line(TppPDFObject::ObjectLine(aObjectNumber));
  // The length counts the compressed bytes only, not the line end added after them before
  // "endstream".
  line("<< /Length " + std::to_string(data.GetSize()));
  line("/Filter /FlateDecode");
  line(">>");
  line("stream");
  // Appended with an explicit size because compressed data may contain zero bytes.
  text.append(static_cast<const char*>(data.GetMemory()), static_cast<size_t>(data.GetSize()));
  line("");
  line("endstream");
  line("endobj");
  return text;
}

// The glyph name of a character: "uni010D", or "u1F600" beyond U+FFFF.
std::string GlyphName(char32_t aChar) {
  char name[16];
  std::snprintf(name, sizeof name, aChar > 0xFFFF ? "u%05X" : "uni%04X", static_cast<unsigned>(aChar));
  return name;
}

std::string HexCode(Integer aCode) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02X>", static_cast<unsigned>(aCode));
  return hex;
}

// A character as UTF-16BE hex digits: "010D", "D83DDE00".
std::string Utf16Hex(char32_t aChar) {
  char hex[16];
  // Beyond U+FFFF the character is split into surrogates: for U+1F600 the remainder is F600, whose
  // upper bits give D800 + 3D = D83D and whose lower ten bits give DC00 + 200 = DE00.
  if (aChar > 0xFFFF)
    std::snprintf(hex, sizeof hex, "%04X%04X", static_cast<unsigned>(0xD800 + ((aChar - 0x10000) >> 10)),
                  static_cast<unsigned>(0xDC00 + ((aChar - 0x10000) & 0x3FF)));
  else
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(aChar));
  return hex;
}

}  // namespace

// ---- TppPDFFont -----------------------------------------------------------------------------

TppPDFFont::TppPDFFont(const TFont& aFont, const std::string& aName, bool aTrueType,
                       const TTextMetric& aMetrics)
    : font_(std::make_unique<TFont>()), name_(aName), trueType_(aTrueType), metrics_(aMetrics) {
  // The resource keeps its own copy, since GetGlyphCode measures outlines from it long after the
  // caller's font may have changed.
  font_->Assign(&aFont);
}

TppPDFFont::~TppPDFFont() = default;

std::string TppPDFFont::GetFontName(const std::string& aFaceName, TFontStyles aStyle, bool aTrueType) {
  const bool bold = aStyle.Contains(fsBold);
  const bool italic = aStyle.Contains(fsItalic);
  if (aTrueType) {
    std::string name;
    // Spaces go first, so that "TIMES NEW ROMAN" matches the spelling tested below.
    std::copy_if(aFaceName.begin(), aFaceName.end(), std::back_inserter(name), [](char c) { return c != ' '; });
    if (name == "TIMESNEWROMAN") name = "TimesNewRoman";
    if (name == "ARIAL") name = "Arial";
    // The style suffix is added after the name has been escaped, so its comma is written as it
    // stands.
    return ppPDFName(name) + StyleSuffix(bold, italic, ",BoldItalic", ",Bold", ",Italic", "");
  }
  // Upper case makes the family tests below independent of how the face is spelled.
  const std::string face = UpperCase(aFaceName);
  std::string name = "Times-Roman";
  if (face.find("COURIER") != std::string::npos)
    name = StyleSuffix(bold, italic, "Courier-BoldOblique", "Courier-Bold", "Courier-Oblique", "Courier");
  else if (face.find("WINGDINGS") != std::string::npos)
    name = "ZapfDingbats";
  else if (face.find("ARIAL") != std::string::npos)
    name = StyleSuffix(bold, italic, "Helvetica-BoldOblique", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica");
  // A name still at its default means that no family matched, so an unknown bold face ends as
  // "Times-Bold". The test on the face comes last and therefore wins over the families above.
  if (face.find("TIMES") != std::string::npos || name == "Times-Roman")
    name = StyleSuffix(bold, italic, "Times-BoldItalic", "Times-Bold", "Times-Italic", "Times-Roman");
  return name;
}

std::string TppPDFFont::GetFontName(const TFont& aFont, bool aTrueType) {
  return GetFontName(aFont.GetName(), aFont.GetStyle(), aTrueType);
}

void TppPDFFont::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  // The text goes into the deferred buffer and not into aStream.
  std::string& text = DeferredText();
  AddLine(text, ObjectLine(aObjectNumber));
  AddLine(text, "<< /Type /Font");
  AddLine(text, trueType_ ? "/Subtype /TrueType" : "/Subtype /Type1");
  AddLine(text, "/Name /" + name_);
  AddLine(text, "/BaseFont /" + name_);
  if (trueType_) {
    AddLine(text, "/FirstChar " + std::to_string(metrics_.tmFirstChar));
    AddLine(text, "/LastChar " + std::to_string(metrics_.tmLastChar));
    // The descriptor and the widths are found by position: GetFont must add them directly after
    // the font, in this order, or these references point at other objects.
    AddLine(text, "/FontDescriptor " + Reference(aObjectNumber + 1));
    AddLine(text, "/Widths " + Reference(aObjectNumber + 2));
  }
  AddLine(text, "/Encoding /WinAnsiEncoding");
  AddLine(text, ">>");
  AddLine(text, "endobj");
}

// ---- TppPDFFontDescriptor -------------------------------------------------------------------

TppPDFFontDescriptor::TppPDFFontDescriptor(const TFont& aFont, const std::string& aName,
                                           const TTextMetric& aMetrics)
    : name_(aName), metrics_(aMetrics), italic_(aFont.GetStyle().Contains(fsItalic)) {
  // The metrics passed in belong to the measuring canvas at the text's size and serve only for the
  // flags; the dimensions are measured again here at the 1000 pixel em.
  TEmCanvas em(aFont);
  TTextMetric tm;
  em.Canvas().GetTextMetrics(tm);
  ascent_ = tm.tmAscent;
  descent_ = tm.tmDescent;
  maxWidth_ = tm.tmMaxCharWidth;
}

// Exactly one of 4 and 32 is set. For example, a pitch byte of 0x27 with character set 0 has the
// variable pitch bit and neither family bit, giving 32, or 96 when italic.
Integer TppPDFFontDescriptor::GetFlags(const TTextMetric& aMetrics, bool aItalic) {
  const Byte pf = aMetrics.tmPitchAndFamily;
  const bool symbolic = (aMetrics.tmCharSet & 2) != 0;
  Integer flags = 0;
  if (!(pf & TMPF_FIXED_PITCH)) flags += 1;
  if (pf & 16) flags += 2;
  if (symbolic) flags += 4;
  if (pf & 64) flags += 8;
  if (!symbolic) flags += 32;
  if (aItalic) flags += 64;
  return flags;
}

void TppPDFFontDescriptor::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  const std::string a = FormatNumber(ascent_);
  // The measured descent is a positive distance below the baseline, so the sign is turned for the
  // descriptor and the box's lower edge.
  const std::string d = FormatNumber(-descent_);
  std::string& text = DeferredText();
  AddLine(text, ObjectLine(aObjectNumber));
  AddLine(text, "<< /Type /FontDescriptor");
  AddLine(text, "/FontName /" + name_);
  AddLine(text, "/Ascent " + a);
  AddLine(text, "/CapHeight " + a);
  AddLine(text, "/Descent " + d);
  AddLine(text, "/Flags " + std::to_string(GetFlags(metrics_, italic_)));
  AddLine(text, "/FontBBox [ " + FormatNumber(-250) + " " + d + " " + FormatNumber(maxWidth_) + " " + a + " ]");
  AddLine(text, "/ItalicAngle 0");
  AddLine(text, "/StemV 0");
  AddLine(text, ">>");
  AddLine(text, "endobj");
}

// ---- TppPDFFontWidths -----------------------------------------------------------------------

TppPDFFontWidths::TppPDFFontWidths(const TFont& aFont, const TTextMetric& aMetrics) {
  TEmCanvas em(aFont);
  // The range comes from the same metrics as the font object's /FirstChar and /LastChar; the array
  // must have one entry for each code between them.
  em.Canvas().GetCharWidths(aMetrics.tmFirstChar, aMetrics.tmLastChar, widths_);
}

std::vector<std::string> TppPDFFontWidths::WidthLines(const std::vector<Integer>& aWidths) {
  std::vector<std::string> lines;
  std::string line;
  for (const Integer width : aWidths) {
    line += FormatNumber(width) + " ";
    // The length is tested after an item is added. With items of six characters, fifteen make 90
    // and the line goes on; the sixteenth makes 96 and ends it. An empty input gives no lines.
    if (line.size() > 90) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void TppPDFFontWidths::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  std::string& text = DeferredText();
  AddLine(text, ObjectLine(aObjectNumber));
  AddLine(text, "[");
  for (const std::string& line : WidthLines(widths_)) AddLine(text, line);
  AddLine(text, "]");
  AddLine(text, "endobj");
}

// ---- TppPDFGlyphFont ------------------------------------------------------------------------

TppPDFGlyphFont::TppPDFGlyphFont(const std::string& aName) : name_(aName) {}

void TppPDFGlyphFont::WriteObject(TStream& aStream, Integer aObjectNumber) {
  // No text is made yet, because glyphs are still added after the object has its number.
  TppPDFObject::WriteObject(aStream, aObjectNumber);
}

Integer TppPDFGlyphFont::AddGlyph(const TppPDFGlyph& aGlyph, const TppPDFGlyphBox& aBox) {
  glyphs_.push_back(aGlyph);
  // The box starts at zero on all sides, so it covers the origin as well as every glyph added.
  box_.X0 = std::min(box_.X0, aBox.X0);
  box_.Y0 = std::min(box_.Y0, aBox.Y0);
  box_.X1 = std::max(box_.X1, aBox.X1);
  box_.Y1 = std::max(box_.Y1, aBox.Y1);
  // The first glyph gets 33 and the 223rd gets 255, after which IsFull is true. The limit is not
  // checked here, so the caller must ask first.
  return kFirstCode + static_cast<Integer>(glyphs_.size()) - 1;
}

void TppPDFGlyphFont::CompleteDeferredText() {
  const Integer number = GetObjectNumber();
  std::string& text = DeferredText();
  // Starting from an empty buffer keeps a repeated call from writing the object twice.
  text.clear();
  AddLine(text, ObjectLine(number));
  AddLine(text, "<< /Type /Font");
  AddLine(text, "/Subtype /Type3");
  AddLine(text, "/Name /" + name_);
  AddLine(text, "/FontBBox [" + std::to_string(box_.X0) + " " + std::to_string(box_.Y0) + " " +
                    std::to_string(box_.X1) + " " + std::to_string(box_.Y1) + "]");
  // Scales glyph space to text space: an advance of 500 becomes half an em.
  AddLine(text, "/FontMatrix [0.001 0 0 0.001 0 0]");
  AddLine(text, "/CharProcs <<");
  // The glyph names tie a code to its drawing: the encoding below gives the code a name, and this
  // dictionary leads from the name to the procedure. Both must therefore use GlyphName.
  for (const TppPDFGlyph& glyph : glyphs_) AddLine(text, "/" + GlyphName(glyph.Char) + " " + Reference(glyph.ProcNumber));
  AddLine(text, ">>");
  // Only the first code is stated; the names that follow take consecutive codes. The order of
  // glyphs_ must stay the order in which AddGlyph gave out codes.
  AddLine(text, "/Encoding << /Type /Encoding /Differences [" + std::to_string(kFirstCode));
  for (const TppPDFGlyph& glyph : glyphs_) AddLine(text, "/" + GlyphName(glyph.Char));
  AddLine(text, "] >>");
  AddLine(text, "/FirstChar " + std::to_string(kFirstCode));
  // With three glyphs the last code is 35, which matches the three widths written below.
  AddLine(text, "/LastChar " + std::to_string(kFirstCode + static_cast<Integer>(glyphs_.size()) - 1));
  std::vector<Integer> widths;
  for (const TppPDFGlyph& glyph : glyphs_) widths.push_back(glyph.Width);
  AddLine(text, "/Widths [");
  for (const std::string& line : TppPDFFontWidths::WidthLines(widths)) AddLine(text, line);
  AddLine(text, "]");
  // Relies on GetGlyphCode adding the map to the registry immediately after its font.
  AddLine(text, "/ToUnicode " + Reference(number + 1));
  AddLine(text, "/Resources << /ProcSet [/PDF] >>");
  AddLine(text, ">>");
  AddLine(text, "endobj");
}

// ---- TppPDFToUnicode ------------------------------------------------------------------------

TppPDFToUnicode::TppPDFToUnicode(const TppPDFGlyphFont& aFont, TppCompressionLevel aLevel)
    : font_(aFont), level_(aLevel) {}

void TppPDFToUnicode::WriteObject(TStream& aStream, Integer aObjectNumber) {
  // The map depends on the font's complete glyph list, so its text waits for CompleteDeferredText.
  TppPDFObject::WriteObject(aStream, aObjectNumber);
}

std::string TppPDFToUnicode::CMap(const std::vector<TppPDFGlyph>& aGlyphs) {
  std::string text;
  AddLine(text, "/CIDInit /ProcSet findresource begin");
  AddLine(text, "12 dict begin");
  AddLine(text, "begincmap");
  AddLine(text, "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def");
  AddLine(text, "/CMapName /Adobe-Identity-UCS def");
  AddLine(text, "/CMapType 2 def");
  AddLine(text, "1 begincodespacerange");
  // Codes are single bytes, which is why the entries below have two hex digits.
  AddLine(text, "<00> <FF>");
  AddLine(text, "endcodespacerange");
  // At most 100 entries a block.
  for (size_t first = 0; first < aGlyphs.size(); first += 100) {
    // A full font of 223 glyphs gives blocks of 100, 100 and 23.
    const size_t last = std::min(aGlyphs.size(), first + 100);
    AddLine(text, std::to_string(last - first) + " beginbfchar");
    // The position in the list determines the code just as in AddGlyph: if the first glyph is
    // U+010D, its entry is "<21> <010D>".
    for (size_t i = first; i < last; ++i)
      AddLine(text, HexCode(TppPDFGlyphFont::kFirstCode + static_cast<Integer>(i)) + " <" +
                        Utf16Hex(aGlyphs[i].Char) + ">");
    AddLine(text, "endbfchar");
  }
  AddLine(text, "endcmap");
  AddLine(text, "CMapName currentdict /CMap defineresource pop");
  AddLine(text, "end");
  AddLine(text, "end");
  return text;
}

void TppPDFToUnicode::CompleteDeferredText() {
  // font_ is read only now, so the map holds the glyphs added since this object was created; the
  // font must still exist at this point.
  DeferredText() = StreamObject(GetObjectNumber(), CMap(font_.GetGlyphs()), level_);
}

// ---- TppPDFGlyphProc ------------------------------------------------------------------------

TppPDFGlyphProc::TppPDFGlyphProc(const TGlyphOutline& aOutline, TppCompressionLevel aLevel)
    : level_(aLevel) {
  // This call also fills box_, which GetGlyphCode passes on to the glyph font.
  drawing_ = Drawing(aOutline, box_);
}

std::string TppPDFGlyphProc::Drawing(const TGlyphOutline& aOutline, TppPDFGlyphBox& aBox) {
  // Discards whatever the caller's box held and starts it at the origin.
  aBox = TppPDFGlyphBox{};
  // Formats a point and widens the box as a side effect. The y sign is turned because glyph space
  // runs upwards. The box takes the rounded coordinates outwards to whole units, so x = 12.3
  // extends it to at least 13 on the right, and it holds the points as written.
  const auto point = [&aBox](double aX, double aY) {
    const double x = TppPDFUtils::RoundTo(aX, -1);
    const double y = TppPDFUtils::RoundTo(-aY, -1);
    aBox.X0 = std::min<Integer>(aBox.X0, static_cast<Integer>(std::floor(x)));
    aBox.Y0 = std::min<Integer>(aBox.Y0, static_cast<Integer>(std::floor(y)));
    aBox.X1 = std::max<Integer>(aBox.X1, static_cast<Integer>(std::ceil(x)));
    aBox.Y1 = std::max<Integer>(aBox.Y1, static_cast<Integer>(std::ceil(y)));
    return FormatNumber(x) + " " + FormatNumber(y);
  };
  std::string text;
  // The width operator has to precede the path; its second operand is the vertical advance.
  AddLine(text, std::to_string(aOutline.Advance) + " 0 d0");
  for (const TGlyphPathElement& e : aOutline.Path) {
    switch (e.Kind) {
      case TGlyphPathElement::gpMove:
        AddLine(text, point(e.X[0], e.Y[0]) + " m");
        break;
      case TGlyphPathElement::gpLine:
        AddLine(text, point(e.X[0], e.Y[0]) + " l");
        break;
      case TGlyphPathElement::gpCurve:
        // The three calls may be evaluated in any order, which does no harm since each only widens
        // the box. Control points count too, so the box may exceed the curve but still contains
        // it.
        AddLine(text, point(e.X[0], e.Y[0]) + " " + point(e.X[1], e.Y[1]) + " " + point(e.X[2], e.Y[2]) + " c");
        break;
    }
  }
  // One fill covers all contours together, so that inner contours running the other way leave
  // holes. A character without an outline paints nothing but keeps its advance.
  if (!aOutline.Path.empty()) AddLine(text, "f");
  return text;
}

void TppPDFGlyphProc::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  // Unlike the glyph font, a drawing is complete from its construction, so its stream can be made
  // as soon as the number is known.
  DeferredText() = StreamObject(aObjectNumber, drawing_, level_);
  // The operators now live in the deferred text; a second call would produce an empty drawing.
  drawing_.clear();
}

// ---- TppPDFFontManager ----------------------------------------------------------------------

TppPDFFont* TppPDFFontManager::FindFont(const std::string& aName) const {
  const auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](TppPDFFont* f) { return f->GetName() == aName; });
  return found == fonts_.end() ? nullptr : *found;
}

bool TppPDFFontManager::FontExists(const std::string& aName) const { return FindFont(aName) != nullptr; }

TppPDFFont* TppPDFFontManager::GetFont(TppPDFXref& aXref, const TFont& aFont, TCanvas& aCanvas,
                                       TTextMetric* aMetrics) {
  TTextMetric metrics;
  // The canvas keeps this font after the call.
  aCanvas.GetFont()->Assign(&aFont);
  aCanvas.GetTextMetrics(metrics);
  if (aMetrics) *aMetrics = metrics;
  // Depends on the face the canvas really selected, so it is part of the lookup below along with
  // the requested face and style.
  const bool trueType = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  // The name depends on the face, bold, italic and the kind of face only.
  const bool bold = aFont.GetStyle().Contains(fsBold);
  const bool italic = aFont.GetStyle().Contains(fsItalic);
  for (const TFontUse& use : uses_) {
    if (use.Bold == bold && use.Italic == italic && use.TrueType == trueType && use.Face == aFont.GetName())
      return use.Font;
  }
  const std::string name = TppPDFFont::GetFontName(aFont, trueType);
  // Different faces can lead to one name, such as "Arial" and "ARIAL". The new spelling is
  // remembered with the existing resource, so the next text finds it in the loop above.
  if (TppPDFFont* existing = FindFont(name)) {
    uses_.push_back({aFont.GetName(), bold, italic, trueType, existing});
    return existing;
  }

  // The font, its descriptor and its widths must be added without anything in between, because the
  // font refers to the other two as N+1 and N+2.
  TppPDFFont* font = aXref.Add(std::make_unique<TppPDFFont>(aFont, name, trueType, metrics));
  fonts_.push_back(font);
  if (trueType) {
    descriptors_.push_back(aXref.Add(std::make_unique<TppPDFFontDescriptor>(aFont, name, metrics)));
    widths_.push_back(aXref.Add(std::make_unique<TppPDFFontWidths>(aFont, metrics)));
  }
  aXref.AddFont(name, font->GetObjectNumber());
  uses_.push_back({aFont.GetName(), bold, italic, trueType, font});
  return font;
}

TppPDFGlyphCode TppPDFFontManager::GetGlyphCode(TppPDFXref& aXref, const TppPDFFont& aFont, char32_t aChar,
                                                TppCompressionLevel aLevel) {
  // The first request for a font creates its empty set here. Sets are kept by resource name, so
  // faces sharing a resource share their glyphs too.
  TGlyphSet& set = glyphSets_[aFont.GetName()];
  if (const auto found = set.Codes.find(aChar); found != set.Codes.end()) return found->second;
  // Only the newest glyph font can have free codes. The 224th character of a face opens "_G2" and
  // starts again at code 33.
  if (set.Fonts.empty() || set.Fonts.back()->IsFull()) {
    const std::string name = aFont.GetName() + "_G" + std::to_string(set.Fonts.size() + 1);
    TppPDFGlyphFont* font = aXref.Add(std::make_unique<TppPDFGlyphFont>(name));
    // Must directly follow its font, which refers to it as N+1.
    aXref.Add(std::make_unique<TppPDFToUnicode>(*font, aLevel));
    aXref.AddFont(name, font->GetObjectNumber());
    set.Fonts.push_back(font);
  }
  // Measured from the resource's own font at the 1000 pixel em, so one drawing serves text of any
  // size.
  TEmCanvas em(aFont.GetFont());
  TGlyphOutline outline;
  em.Canvas().GetGlyphOutline(aChar, outline);
  // The drawing is registered before the glyph is added, because the glyph records its object
  // number.
  const TppPDFGlyphProc* proc = aXref.Add(std::make_unique<TppPDFGlyphProc>(outline, aLevel));
  TppPDFGlyphFont* font = set.Fonts.back();
  const Integer code = font->AddGlyph(TppPDFGlyph{aChar, outline.Advance, proc->GetObjectNumber()}, proc->GetBox());
  // Remembering the result keeps a character from being drawn twice, which would also repeat its
  // glyph name within a font.
  return set.Codes[aChar] = TppPDFGlyphCode{font->GetName(), code};
}
