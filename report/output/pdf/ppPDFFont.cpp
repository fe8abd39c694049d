#include "report/output/pdf/ppPDFFont.h"

#include <algorithm>

#include "platform/core/TextUtils.h"
#include "platform/graphics/Bitmaps.h"
#include "report/output/pdf/ppPDFUtils.h"

namespace {

// A copy of aFont at an em of 1000 pixels on a fresh bitmap canvas, where
// metrics and widths come out per 1000 em.
class TEmCanvas {
 public:
  explicit TEmCanvas(const TFont& aFont) {
    bitmap_.SetSize(1, 1);
    TCanvas* canvas = bitmap_.GetCanvas();
    canvas->GetFont()->Assign(&aFont);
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

}  // namespace

// ---- TppPDFFont -----------------------------------------------------------------------------

TppPDFFont::TppPDFFont(const TFont& aFont, const std::string& aName, bool aTrueType,
                       const TTextMetric& aMetrics)
    : font_(std::make_unique<TFont>()), name_(aName), trueType_(aTrueType), metrics_(aMetrics) {
  font_->Assign(&aFont);
}

TppPDFFont::~TppPDFFont() = default;

std::string TppPDFFont::GetFontName(const std::string& aFaceName, TFontStyles aStyle, bool aTrueType) {
  const bool bold = aStyle.Contains(fsBold);
  const bool italic = aStyle.Contains(fsItalic);
  if (aTrueType) {
    std::string name;
    std::copy_if(aFaceName.begin(), aFaceName.end(), std::back_inserter(name), [](char c) { return c != ' '; });
    if (name == "TIMESNEWROMAN") name = "TimesNewRoman";
    if (name == "ARIAL") name = "Arial";
    return ppPDFName(name) + StyleSuffix(bold, italic, ",BoldItalic", ",Bold", ",Italic", "");
  }
  const std::string face = UpperCase(aFaceName);
  std::string name = "Times-Roman";
  if (face.find("COURIER") != std::string::npos)
    name = StyleSuffix(bold, italic, "Courier-BoldOblique", "Courier-Bold", "Courier-Oblique", "Courier");
  else if (face.find("WINGDINGS") != std::string::npos)
    name = "ZapfDingbats";
  else if (face.find("ARIAL") != std::string::npos)
    name = StyleSuffix(bold, italic, "Helvetica-BoldOblique", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica");
  if (face.find("TIMES") != std::string::npos || name == "Times-Roman")
    name = StyleSuffix(bold, italic, "Times-BoldItalic", "Times-Bold", "Times-Italic", "Times-Roman");
  return name;
}

std::string TppPDFFont::GetFontName(const TFont& aFont, bool aTrueType) {
  return GetFontName(aFont.GetName(), aFont.GetStyle(), aTrueType);
}

void TppPDFFont::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  std::string& text = DeferredText();
  AddLine(text, ObjectLine(aObjectNumber));
  AddLine(text, "<< /Type /Font");
  AddLine(text, trueType_ ? "/Subtype /TrueType" : "/Subtype /Type1");
  AddLine(text, "/Name /" + name_);
  AddLine(text, "/BaseFont /" + name_);
  if (trueType_) {
    AddLine(text, "/FirstChar " + std::to_string(metrics_.tmFirstChar));
    AddLine(text, "/LastChar " + std::to_string(metrics_.tmLastChar));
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
  TEmCanvas em(aFont);
  TTextMetric tm;
  em.Canvas().GetTextMetrics(tm);
  ascent_ = tm.tmAscent;
  descent_ = tm.tmDescent;
  maxWidth_ = tm.tmMaxCharWidth;
}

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
  em.Canvas().GetCharWidths(aMetrics.tmFirstChar, aMetrics.tmLastChar, widths_);
}

std::vector<std::string> TppPDFFontWidths::WidthLines(const std::vector<Integer>& aWidths) {
  std::vector<std::string> lines;
  std::string line;
  for (const Integer width : aWidths) {
    line += FormatNumber(width) + " ";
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

// ---- TppPDFFontManager ----------------------------------------------------------------------

TppPDFFont* TppPDFFontManager::FindFont(const std::string& aName) const {
  const auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](TppPDFFont* f) { return f->GetName() == aName; });
  return found == fonts_.end() ? nullptr : *found;
}

bool TppPDFFontManager::FontExists(const std::string& aName) const { return FindFont(aName) != nullptr; }

TppPDFFont* TppPDFFontManager::GetFont(TppPDFXref& aXref, const TFont& aFont, TCanvas& aCanvas) {
  TTextMetric metrics;
  aCanvas.GetFont()->Assign(&aFont);
  aCanvas.GetTextMetrics(metrics);
  const bool trueType = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  const std::string name = TppPDFFont::GetFontName(aFont, trueType);
  if (TppPDFFont* existing = FindFont(name)) return existing;

  TppPDFFont* font = aXref.Add(std::make_unique<TppPDFFont>(aFont, name, trueType, metrics));
  fonts_.push_back(font);
  if (trueType) {
    descriptors_.push_back(aXref.Add(std::make_unique<TppPDFFontDescriptor>(aFont, name, metrics)));
    widths_.push_back(aXref.Add(std::make_unique<TppPDFFontWidths>(aFont, metrics)));
  }
  aXref.AddFont(name, font->GetObjectNumber());
  return font;
}
