// Graphics objects (fonts, pens, brushes) and laying out text through Qt.
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasQt.h"

// ---- graphics objects ---------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TGraphicsObject, TPersistent, nullptr)

namespace {

// Stores v in a graphics object's field; true when that changed the field.
template <class T>
bool StoreChanged(T& field, const T& v) {
  if (v == field) return false;
  field = v;
  return true;
}

}  // namespace

// An object with no handler set stays silent, so setters and Assign can call this unconditionally.
void TGraphicsObject::Changed() {
  if (onChange_) onChange_(this);
}

FOLIAN_IMPLEMENT_CLASS(TFont, TGraphicsObject, [](TClassBuilder<TFont>& b) {
  b.Property("Charset", &TFont::GetCharset, &TFont::SetCharset)
      .Type(CharsetTypeInfo())
      .Default(DEFAULT_CHARSET);
  b.Property("Color", &TFont::GetColor, &TFont::SetColor).Type(ColorTypeInfo()).Default(clWindowText);
  b.Property("Height", &TFont::GetHeight, &TFont::SetHeight);
  b.Property("Name", &TFont::GetName, &TFont::SetName);
  b.Property("Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault);
  b.Property("Size", &TFont::GetSize, &TFont::SetSize).NotStored();
  b.Property("Style", &TFont::GetStyle, &TFont::SetStyle).Default(0);
})

TFont::TFont() : pixelsPerInch_(ScreenPixelsPerInch()) { height_ = -MulDiv(8, pixelsPerInch_, 72); }

// A source that is not a TFont, nullptr included, is handed to TPersistent::Assign and this font
// keeps its values.
void TFont::Assign(const TPersistent* source) {
  const auto* f = dynamic_cast<const TFont*>(source);
  if (!f) {
    TPersistent::Assign(source);
    return;
  }
  if (f == this) return;
  charset_ = f->charset_;
  color_ = f->color_;
  name_ = f->name_;
  pitch_ = f->pitch_;
  style_ = f->style_;
  // The conversion goes through whole points. Height -11 at 96 pixels per inch reads as size 8,
  // which at 600 becomes -67. The sign survives too: cell height 16 at 96 has size -12, which
  // gives 100 at 600.
  if (f->pixelsPerInch_ == pixelsPerInch_) height_ = f->height_;
  else height_ = -MulDiv(f->GetSize(), pixelsPerInch_, 72);
  // Assign writes the fields directly instead of using the setters, so a handler runs once and
  // sees the finished font. It runs even when the values were already equal.
  Changed();
}

void TFont::SetCharset(TFontCharset v) {
  if (StoreChanged(charset_, v)) Changed();
}
void TFont::SetColor(TColor v) {
  if (StoreChanged(color_, v)) Changed();
}
void TFont::SetHeight(Integer v) {
  if (StoreChanged(height_, v)) Changed();
}
void TFont::SetName(const std::string& v) {
  // An empty name is ignored and the previous face stays.
  if (!v.empty() && StoreChanged(name_, v)) Changed();
}
void TFont::SetPitch(TFontPitch v) {
  if (StoreChanged(pitch_, v)) Changed();
}
Integer TFont::GetSize() const { return -MulDiv(height_, 72, pixelsPerInch_); }
// Going through SetHeight means a change is reported only when the pixel height differs. Size 8 at
// 96 pixels per inch stores -11, and GetSize turns that into 8.25, rounded back to 8.
void TFont::SetSize(Integer v) { SetHeight(-MulDiv(v, pixelsPerInch_, 72)); }
void TFont::SetStyle(TFontStyles v) {
  if (StoreChanged(style_, v)) Changed();
}
void TFont::SetPixelsPerInch(Integer v) {
  // The value divides in GetSize, so zero and negative resolutions are ignored. OnChange is not
  // called here.
  if (v > 0) pixelsPerInch_ = v;
}

FOLIAN_IMPLEMENT_CLASS(TPen, TGraphicsObject, [](TClassBuilder<TPen>& b) {
  b.Property("Color", &TPen::GetColor, &TPen::SetColor).Type(ColorTypeInfo()).Default(clBlack);
  b.Property("Mode", &TPen::GetMode, &TPen::SetMode).Default(pmCopy);
  b.Property("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psSolid);
  b.Property("Width", &TPen::GetWidth, &TPen::SetWidth).Default(1);
})

void TPen::Assign(const TPersistent* source) {
  const auto* p = dynamic_cast<const TPen*>(source);
  if (!p) {
    TPersistent::Assign(source);
    return;
  }
  color_ = p->color_;
  mode_ = p->mode_;
  style_ = p->style_;
  width_ = p->width_;
  Changed();
}
void TPen::SetColor(TColor v) {
  if (StoreChanged(color_, v)) Changed();
}
void TPen::SetMode(TPenMode v) {
  if (StoreChanged(mode_, v)) Changed();
}
void TPen::SetStyle(TPenStyle v) {
  if (StoreChanged(style_, v)) Changed();
}
// The width is stored as given, so GetWidth can return a value below 1.
void TPen::SetWidth(Integer v) {
  if (StoreChanged(width_, v)) Changed();
}

// The pattern bitmap is not among the registered properties; Assign and SetBitmap are what carry
// it.
FOLIAN_IMPLEMENT_CLASS(TBrush, TGraphicsObject, [](TClassBuilder<TBrush>& b) {
  b.Property("Color", &TBrush::GetColor, &TBrush::SetColor).Type(ColorTypeInfo()).Default(clWhite);
  b.Property("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid);
})

TBrush::TBrush() = default;
// Defined here because Graphics.h only forward-declares TBitmap, and destroying the unique_ptr
// needs the complete type.
TBrush::~TBrush() = default;

void TBrush::Assign(const TPersistent* source) {
  const auto* b = dynamic_cast<const TBrush*>(source);
  if (!b) {
    TPersistent::Assign(source);
    return;
  }
  // Without this check, assigning a brush to itself would replace bitmap_ with an empty bitmap and
  // then copy that onto itself, losing the pattern.
  if (b == this) return;
  color_ = b->color_;
  style_ = b->style_;
  if (b->bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->Assign(b->bitmap_.get());
  } else {
    bitmap_.reset();
  }
  Changed();
}
void TBrush::SetColor(TColor v) {
  // A clear brush goes on even when the colour is unchanged: a default brush set to bsClear and
  // then given clWhite must still become solid and report it.
  if (v == color_ && style_ != bsClear) return;
  color_ = v;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
  if (StoreChanged(style_, v)) Changed();
}
void TBrush::SetBitmap(TBitmap* v) {
  if (v) {
    // The copy is completed before the old bitmap is released, so v may be the very bitmap that
    // GetBitmap returned.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(v);
    bitmap_ = std::move(copy);
  } else {
    bitmap_.reset();
  }
  Changed();
}

// ---- fonts and text layout through Qt --------------------------------------------------

namespace {

constexpr int kMaxFontPixels = 16384;

// Sets everything but the size, which ToQFont adds. Kerning and optional shaping are off so that a
// character's advance does not depend on its neighbours.
QFont BaseQFont(const TFont& font) {
  QFont q(QString::fromStdString(font.GetName()));
  q.setStyleStrategy(QFont::PreferNoShaping);
  q.setKerning(false);
  const TFontStyles s = font.GetStyle();
  q.setBold(s.Contains(fsBold));
  q.setItalic(s.Contains(fsItalic));
  q.setUnderline(s.Contains(fsUnderline));
  q.setStrikeOut(s.Contains(fsStrikeOut));
  if (font.GetPitch() == fpFixed) q.setFixedPitch(true);
  return q;
}

}  // namespace

// EnsureGuiSystem comes first because Qt's font classes need the GUI application to exist.
QFont ToQFont(const TFont& font) {
  EnsureGuiSystem();
  QFont q = BaseQFont(font);
  const Integer h = font.GetHeight();
  int px;
  if (h < 0) {
    // Comparing before negating keeps the most negative Integer from overflowing.
    px = h < -kMaxFontPixels ? kMaxFontPixels : -h;
  } else if (h > 0) {
    // A cell height: the em that gives ascent + descent of h pixels.
    const int cell = std::min(h, kMaxFontPixels);
    // Measures the face with the cell height as its em, then scales in proportion. For a cell of
    // 20 whose ascent and descent total 23, the em is 20 * 20 / 23 = 17.39, so 17 pixels. If the
    // face cannot be loaded, the cell height itself is used.
    q.setPixelSize(cell);
    const QRawFont raw = QRawFont::fromFont(q);
    const double span = raw.isValid() ? raw.ascent() + raw.descent() : cell;
    px = span > 0 ? static_cast<int>(std::lround(static_cast<double>(cell) * cell / span)) : cell;
  } else {
    // Height 0 stands for 8 points, which is 11 pixels at 96 per inch.
    px = MulDiv(8, font.GetPixelsPerInch(), 72);
  }
  // Qt rejects pixel sizes below 1, which rounding can produce at very low resolutions.
  q.setPixelSize(std::clamp(px, 1, kMaxFontPixels));
  return q;
}

namespace {

// Advances are rounded one by one, not as a sum: three of 6.4 pixels take 18, not 19.
int RoundAdvance(double a) { return static_cast<int>(std::lround(a)); }

}  // namespace

// Places glyphs on the baseline from x = 0 at whole-pixel advances. Empty text gives no runs and
// the default width.
TTextLine LayoutTextLine(const QFont& font, const QString& text) {
  TTextLine out;
  if (text.isEmpty()) return out;
  // Plain text whose characters the font itself has: one run.
  const QRawFont raw = QRawFont::fromFont(font);
  // The direct path needs one glyph for each UTF-16 unit, so surrogates and control characters
  // rule it out.
  bool simple = raw.isValid();
  for (QChar c : text)
    if (c.isSurrogate() || c.unicode() < 0x20) simple = false;
  if (simple) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    // Glyph index 0 means the face lacks the character; such text goes to the QTextLayout path
    // below, which can use fallback faces.
    if (glyphs.size() == text.size() && std::find(glyphs.begin(), glyphs.end(), 0u) == glyphs.end()) {
      const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
      QList<QPointF> pos;
      pos.reserve(glyphs.size());
      int x = 0;
      for (const QPointF& a : adv) {
        pos.append(QPointF(x, 0));
        x += RoundAdvance(a.x());
      }
      QGlyphRun run;
      run.setRawFont(raw);
      run.setGlyphIndexes(glyphs);
      run.setPositions(pos);
      out.Runs.push_back(run);
      out.Width = x;
      return out;
    }
  }
  // Characters from fallback faces or complex text: let Qt pick the glyphs
  // and faces, then place the glyphs again at whole-pixel advances in the
  // order Qt laid them out.
  QTextLayout layout(text, font);
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(opt);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // A QTextLine takes in text only once its width is set; this one is wide enough to hold the
  // whole text.
  if (line.isValid()) line.setLineWidth(1e7);
  layout.endLayout();
  QList<QGlyphRun> runs = layout.glyphRuns();
  // One glyph of the layout: the x Qt gave it, and where to find it in runs.
  struct Glyph {
    double x;
    int run;
    int index;
  };
  std::vector<Glyph> all;
  std::vector<QList<QPointF>> advances(runs.size());
  for (int r = 0; r < runs.size(); ++r) {
    const QList<QPointF> pos = runs[r].positions();
    advances[r] = runs[r].rawFont().advancesForGlyphIndexes(runs[r].glyphIndexes(), QRawFont::UseDesignMetrics);
    for (int i = 0; i < pos.size(); ++i) all.push_back(Glyph{pos[i].x(), r, i});
  }
  // Runs may differ in face or direction, so their storage order need not be left to right. The
  // stable sort keeps glyphs at the same x in their run order.
  std::stable_sort(all.begin(), all.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
  std::vector<QList<QPointF>> newPos(runs.size());
  // Gives each list its full length, since the loop below assigns by index.
  for (int r = 0; r < runs.size(); ++r) newPos[r] = runs[r].positions();
  int x = 0;
  for (const Glyph& g : all) {
    newPos[g.run][g.index] = QPointF(x, 0);
    // A glyph without a reported advance adds nothing. Advances 6.4 and 7.6 put the glyphs at 0
    // and 6 and end the line at 14.
    if (g.index < advances[g.run].size()) x += RoundAdvance(advances[g.run][g.index].x());
  }
  for (int r = 0; r < runs.size(); ++r) {
    runs[r].setPositions(newPos[r]);
    out.Runs.push_back(runs[r]);
  }
  out.Width = x;
  return out;
}

// Ascent and descent are rounded separately, so 10.6 and 2.6 give 11 and 3, a height of 14 where
// the rounded sum would be 13. QFontMetricsF serves only when the raw font cannot be loaded.
TFontMetricsQt FontMetricsOf(const QFont& font) {
  TFontMetricsQt m;
  // This needs a font sized in pixels, as ToQFont makes it; Qt answers -1 for one sized in points.
  m.EmHeight = font.pixelSize();
  const QRawFont raw = QRawFont::fromFont(font);
  const QFontMetricsF fm(font);
  if (raw.isValid()) {
    m.Ascent = static_cast<Integer>(std::lround(raw.ascent()));
    m.Descent = static_cast<Integer>(std::lround(raw.descent()));
    // A negative line gap counts as 0.
    m.ExternalLeading = static_cast<Integer>(std::lround(std::max<qreal>(0, raw.leading())));
    m.AveCharWidth = static_cast<Integer>(std::lround(raw.averageCharWidth()));
    m.MaxCharWidth = static_cast<Integer>(std::lround(raw.maxCharWidth()));
    m.UnderlinePos = raw.underlinePosition();
    m.LineThickness = raw.lineThickness();
  } else {
    m.Ascent = static_cast<Integer>(std::lround(fm.ascent()));
    m.Descent = static_cast<Integer>(std::lround(fm.descent()));
    m.ExternalLeading = static_cast<Integer>(std::lround(std::max<qreal>(0, fm.leading())));
    m.AveCharWidth = static_cast<Integer>(std::lround(fm.averageCharWidth()));
    m.MaxCharWidth = static_cast<Integer>(std::lround(fm.maxWidth()));
    m.UnderlinePos = fm.underlinePos();
    m.LineThickness = fm.lineWidth();
  }
  return m;
}
