// The canvas's text: TextOut, TextRect, text metrics and DrawText.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasImpl.h"

// ---- text -------------------------------------------------------------------------------

namespace {

// Prefix processing of DrawText: "&x" marks x, "&&" is "&".
QString StripPrefixes(const QString& s, std::vector<int>& marks) {
  QString out;
  out.reserve(s.size());
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&')) {
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      } else if (i + 1 < s.size()) {
        marks.push_back(static_cast<int>(out.size()));
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

struct LinePiece {
  Integer X = 0;
  TTextLine Line;
};

// One line laid out in pieces at tab stops (when expanding tabs).
struct LaidLine {
  QString Text;
  std::vector<LinePiece> Pieces;
  Integer Width = 0;
};

LaidLine LayLine(const QFont& font, const QString& text, bool expandTabs, Integer tabWidth) {
  LaidLine l;
  l.Text = text;
  if (!expandTabs || !text.contains(QLatin1Char('\t'))) {
    LinePiece p;
    p.Line = LayoutTextLine(font, text);
    l.Width = p.Line.Width;
    l.Pieces.push_back(std::move(p));
    return l;
  }
  Integer x = 0;
  const QStringList parts = text.split(QLatin1Char('\t'));
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0) x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
    LinePiece p;
    p.X = x;
    p.Line = LayoutTextLine(font, parts[i]);
    x += p.Line.Width;
    l.Pieces.push_back(std::move(p));
  }
  l.Width = x;
  return l;
}

// Breaks a paragraph into lines no wider than maxWidth at blanks; a word
// wider than that stands on its own line.
std::vector<QString> WrapParagraph(const QFont& font, const QString& para, Integer maxWidth,
                                   bool expandTabs, Integer tabWidth) {
  std::vector<QString> lines;
  QString current;
  auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  auto dropBlanks = [&](const QString& t) {
    int k = 0;
    while (k < t.size() && isBlank(t[k])) ++k;
    return t.mid(k);
  };
  const int n = static_cast<int>(para.size());
  int i = 0;
  while (i < n) {
    const int start = i;
    while (i < n && isBlank(para[i])) ++i;
    const int wordStart = i;
    while (i < n && !isBlank(para[i])) ++i;
    const QString token = para.mid(start, i - start);  // blanks, then a word
    if (current.isEmpty()) {
      // The paragraph's first line keeps its leading blanks.
      current = lines.empty() ? token : dropBlanks(token);
    } else if (wordStart == i || LayLine(font, current + token, expandTabs, tabWidth).Width <= maxWidth) {
      current += token;  // it fits (trailing blanks always do)
    } else {
      lines.push_back(current);
      current = dropBlanks(token);
    }
  }
  lines.push_back(current);
  return lines;
}

// Cuts the line so that it and "..." fit in maxWidth.
QString EndEllipsis(const QFont& font, const QString& text, Integer maxWidth, bool expandTabs,
                    Integer tabWidth) {
  if (LayLine(font, text, expandTabs, tabWidth).Width <= maxWidth) return text;
  const QString dots = QStringLiteral("...");
  int lo = 0, hi = static_cast<int>(text.size());
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (LayLine(font, text.left(mid) + dots, expandTabs, tabWidth).Width <= maxWidth) lo = mid;
    else hi = mid - 1;
  }
  return text.left(lo) + dots;
}

// One line of text as TextOut and TextRect draw it: glyphs, look and background.
struct OneLine {
  TTextLine line;
  TTextStyle st;
  bool opaque;
  QColor bk;
};

OneLine LayOneLine(TCanvasImpl& impl, const TFont& font, const TBrush& brush, const std::string& text) {
  impl.SelectFont(font);
  return OneLine{LayoutTextLine(impl.qfont, QString::fromStdString(text)), TextStyleOf(font, impl.metrics, impl.qfont),
                 brush.GetStyle() == bsSolid, ToQColor(brush.GetColor())};
}

// ---- the face behind a font, as Windows describes it ----------------------------------

// A big-endian field of an sfnt table; 0 past its end.
unsigned TableField(const QByteArray& table, int offset, int size) {
  if (offset < 0 || offset + size > table.size()) return 0;
  unsigned v = 0;
  for (int k = 0; k < size; ++k) v = (v << 8) | static_cast<unsigned char>(table[offset + k]);
  return v;
}

// tmPitchAndFamily of the face that draws the font. TrueType outlines: the
// 'maxp' table of version 1.0 (a CFF-outline face has version 0.5, a Type 1
// face no sfnt tables at all); reading it spares loading the big 'glyf'
// table. Pitch from the 'post' table's isFixedPitch or a monospaced PANOSE
// proportion (fontconfig's spacing for a face without sfnt tables). Family: a fixed-pitch face is FF_MODERN; else the
// OS/2 family class, else the PANOSE classification; a face that says
// nothing (the URW faces leave both empty) is FF_DONTCARE.
Byte PitchAndFamilyOf(const QFont& font, const QRawFont& raw) {
  Byte pf = TMPF_VECTOR;  // every face drawn here is an outline face
  const QByteArray maxp = raw.isValid() ? raw.fontTable("maxp") : QByteArray();
  if (TableField(maxp, 0, 4) == 0x00010000u) pf |= TMPF_TRUETYPE;
  const QByteArray post = raw.isValid() ? raw.fontTable("post") : QByteArray();
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  const unsigned familyClass = TableField(os2, 30, 1);
  const unsigned panoseFamily = TableField(os2, 32, 1);
  const unsigned panoseSerif = TableField(os2, 33, 1);
  const unsigned panoseProportion = TableField(os2, 35, 1);
  const bool fixed = post.size() >= 16 ? TableField(post, 12, 4) != 0 || (panoseFamily == 2 && panoseProportion == 9)
                                       : QFontInfo(font).fixedPitch();
  if (!fixed) pf |= TMPF_FIXED_PITCH;  // Windows' name for variable pitch
  if (fixed) return pf | FF_MODERN;
  switch (familyClass) {
    case 1: case 2: case 3: case 4: case 5: case 7: return pf | FF_ROMAN;  // serifs
    case 8: return pf | FF_SWISS;  // sans serif
    case 10: return pf | FF_SCRIPT;
    case 9: case 12: return pf | FF_DECORATIVE;  // ornamentals, symbols
    default: break;
  }
  switch (panoseFamily) {
    case 2:  // text and display: the sans serif styles (normal to rounded) or serifs
      if (panoseSerif >= 11 && panoseSerif <= 15) return pf | FF_SWISS;
      if (panoseSerif >= 2) return pf | FF_ROMAN;
      return pf;
    case 3: return pf | FF_SCRIPT;
    case 4: case 5: return pf | FF_DECORATIVE;  // decorative, pictorial
    default: return pf;
  }
}

// The character a Windows-1252 code draws, or 0 for a control or an
// unassigned code.
char32_t DrawnChar(int code) {
  const char32_t cp = Cp1252CodeToUnicode(static_cast<unsigned char>(code));
  return cp == kNoCp1252Char || cp < 0x20 || cp == 0x7F ? 0 : cp;
}

bool FaceHas(const QRawFont& raw, int code) {
  const char32_t cp = DrawnChar(code);
  return cp != 0 && raw.isValid() && raw.supportsCharacter(static_cast<uint>(cp));
}

}  // namespace

// ---- the look of a line, shared with the turned text of canvases and device contexts

TTextStyle TextStyleOf(const TFont& font, const TFontMetricsQt& m, const QFont& qf) {
  TTextStyle s;
  s.color = ToQColor(font.GetColor());
  s.underline = font.GetStyle().Contains(fsUnderline);
  s.strikeOut = font.GetStyle().Contains(fsStrikeOut);
  s.ascent = m.Ascent;
  s.height = m.Ascent + m.Descent;
  s.lineThickness = std::max<Integer>(1, static_cast<Integer>(std::lround(m.LineThickness)));
  s.underlineY = std::clamp<Integer>(static_cast<Integer>(std::lround(m.UnderlinePos)), 1,
                                     std::max<Integer>(1, m.Descent - s.lineThickness + 1));
  s.strikeY = static_cast<Integer>(std::lround(QFontMetricsF(qf).strikeOutPos()));
  return s;
}

void PrepareText(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawTextLine(QPainter& p, Integer x, Integer y, const TTextLine& line, const TTextStyle& st) {
  p.setPen(st.color);
  const QPointF origin(x, y + st.ascent);
  for (const QGlyphRun& run : line.Runs) p.drawGlyphRun(origin, run);
  if (line.Width > 0) {
    if (st.underline) p.fillRect(QRect(x, y + st.ascent + st.underlineY, line.Width, st.lineThickness), st.color);
    if (st.strikeOut) p.fillRect(QRect(x, y + st.ascent - st.strikeY, line.Width, st.lineThickness), st.color);
  }
}

void TCanvas::TextOut(Integer x, Integer y, const std::string& text) {
  RequireDevice();
  const OneLine t = LayOneLine(*impl_, *font_, *brush_, text);
  penPos_ = TPoint{x + t.line.Width, y};
  CanvasPaint(*this, [t, x, y](QPainter& p) {
    PrepareText(p);
    if (t.opaque && t.line.Width > 0) p.fillRect(QRect(x, y, t.line.Width, t.st.height), t.bk);
    DrawTextLine(p, x, y, t.line, t.st);
  });
}

namespace {

void PaintTextRect(TCanvas& canvas, const TRect& r, Integer x, Integer y, const OneLine& t) {
  const QRect box = Normalized(r);
  CanvasPaint(canvas, [t, box, x, y](QPainter& p) {
    PrepareText(p);
    if (box.isEmpty()) return;
    p.setClipRect(box, Qt::IntersectClip);
    if (t.opaque) p.fillRect(box, t.bk);
    DrawTextLine(p, x, y, t.line, t.st);
  });
}

// How far the glyphs of a line wider than aWidth move toward its start:
// each glyph's place is multiplied by the factor, so that the last one ends
// at aWidth (or starts at 0, when it alone is wider). 1 for a line that
// fits, or of one glyph.
qreal NarrowFactor(const TTextLine& line, Integer aWidth) {
  if (line.Width <= aWidth) return 1;
  qreal lastStart = 0;
  for (const QGlyphRun& run : line.Runs)
    for (const QPointF& at : run.positions()) lastStart = std::max(lastStart, at.x());
  if (lastStart <= 0) return 1;
  return std::max<qreal>(0, (aWidth - (line.Width - lastStart)) / lastStart);
}

Integer Narrowed(Integer x, qreal factor) { return static_cast<Integer>(std::round(x * factor)); }

void Narrow(TTextLine& line, Integer aWidth) {
  const qreal factor = NarrowFactor(line, aWidth);
  if (factor == 1) return;
  qreal lastStart = 0;
  for (QGlyphRun& run : line.Runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& at : positions) {
      lastStart = std::max(lastStart, at.x());
      at.setX(Narrowed(static_cast<Integer>(at.x()), factor));
    }
    run.setPositions(positions);
  }
  line.Width = Narrowed(static_cast<Integer>(lastStart), factor) + line.Width - static_cast<Integer>(lastStart);
}

}  // namespace

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const std::string& text) {
  RequireDevice();
  PaintTextRect(*this, r, x, y, LayOneLine(*impl_, *font_, *brush_, text));
}

void TCanvas::TextRectWithin(const TRect& r, Integer x, Integer y, const std::string& text, Integer aWidth) {
  RequireDevice();
  OneLine t = LayOneLine(*impl_, *font_, *brush_, text);
  Narrow(t.line, aWidth);
  PaintTextRect(*this, r, x, y, t);
}

Integer TCanvas::TextOffsetWithin(const std::string& text, Integer aWidth, size_t aIndex) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  TTextLine line = LayoutTextLine(impl_->qfont, QString::fromStdString(text));
  if (aIndex >= text.size()) {
    Narrow(line, aWidth);
    return line.Width;
  }
  // Glyphs advance by whole pixels: the text before the character ends
  // where the character starts.
  const Integer before = LayoutTextLine(impl_->qfont, QString::fromStdString(text.substr(0, aIndex))).Width;
  return Narrowed(before, NarrowFactor(line, aWidth));
}

TSize TCanvas::TextExtent(const std::string& text) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const TTextLine line = LayoutTextLine(impl_->qfont, QString::fromStdString(text));
  return TSize{line.Width, impl_->metrics.Ascent + impl_->metrics.Descent};
}

void TCanvas::GetTextMetrics(TTextMetric& tm) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const TFontMetricsQt& m = impl_->metrics;
  tm = TTextMetric{};
  tm.tmAscent = m.Ascent;
  tm.tmDescent = m.Descent;
  tm.tmHeight = m.Ascent + m.Descent;
  tm.tmInternalLeading = std::max<Integer>(0, tm.tmHeight - m.EmHeight);
  tm.tmExternalLeading = m.ExternalLeading;
  tm.tmAveCharWidth = m.AveCharWidth;
  tm.tmMaxCharWidth = m.MaxCharWidth;
  tm.tmWeight = font_->GetStyle().Contains(fsBold) ? 700 : 400;
  tm.tmItalic = font_->GetStyle().Contains(fsItalic) ? 1 : 0;
  tm.tmUnderlined = font_->GetStyle().Contains(fsUnderline) ? 1 : 0;
  tm.tmStruckOut = font_->GetStyle().Contains(fsStrikeOut) ? 1 : 0;
  tm.tmCharSet = font_->GetCharset();
  if (!impl_->faceFactsValid) {
    const QRawFont raw = QRawFont::fromFont(impl_->qfont);
    impl_->pitchAndFamily = PitchAndFamilyOf(impl_->qfont, raw);
    int first = 0x20, last = 0xFF;
    while (first < 0xFF && !FaceHas(raw, first)) ++first;
    while (last > first && !FaceHas(raw, last)) --last;
    if (!FaceHas(raw, first)) {  // a face without any of the codes
      first = 0x20;
      last = 0xFF;
    }
    impl_->firstChar = first;
    impl_->lastChar = last;
    impl_->faceFactsValid = true;
  }
  tm.tmPitchAndFamily = static_cast<decltype(tm.tmPitchAndFamily)>(impl_->pitchAndFamily);
  tm.tmFirstChar = static_cast<Byte>(impl_->firstChar);
  tm.tmLastChar = static_cast<Byte>(impl_->lastChar);
  tm.tmDefaultChar = '?';  // what Utf8ToCp1252 puts for a character the code page lacks
  tm.tmBreakChar = ' ';
  tm.tmOverhang = 0;
  // The device's resolution; without a device, the one the font is sized for.
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = font_->GetPixelsPerInch();
  if (impl_->target) {
    const TDeviceCaps caps = impl_->target->Caps();
    tm.tmDigitizedAspectX = caps.DpiX;
    tm.tmDigitizedAspectY = caps.DpiY;
  }
}

void TCanvas::GetCharWidths(Integer first, Integer last, std::vector<Integer>& widths) {
  if (first < 0 || last > 0xFF || first > last)
    throw ERangeError("Character codes " + std::to_string(first) + ".." + std::to_string(last) +
                      " are not a range within 0..255");
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const QRawFont raw = QRawFont::fromFont(impl_->qfont);
  widths.clear();
  // The advances TextWidth adds up: design advances rounded to whole pixels.
  auto advance = [&](char32_t cp) -> Integer {
    if (!raw.isValid()) {
      std::string one;
      AppendUtf8(one, cp);
      return TextWidth(one);
    }
    const QList<quint32> glyph = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
    const quint32 index = glyph.isEmpty() ? 0 : glyph.first();
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(QList<quint32>{index}, QRawFont::UseDesignMetrics);
    return adv.isEmpty() ? 0 : static_cast<Integer>(std::lround(adv.first().x()));
  };
  const Integer defaultWidth = advance(U'?');
  for (Integer code = first; code <= last; ++code)
    widths.push_back(FaceHas(raw, code) ? advance(DrawnChar(code)) : defaultWidth);
}

void TCanvas::GetGlyphOutline(char32_t ch, TGlyphOutline& outline) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  outline = TGlyphOutline{};
  const TTextLine line = LayoutTextLine(impl_->qfont, QString::fromUcs4(&ch, 1));
  outline.Advance = line.Width;
  for (const QGlyphRun& run : line.Runs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (int g = 0; g < glyphs.size(); ++g) {
      QPainterPath path = raw.pathForGlyph(glyphs[g]);
      if (g < positions.size()) path.translate(positions[g]);
      for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        TGlyphPathElement element;
        if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
          element.Kind = TGlyphPathElement::gpCurve;
          for (int k = 0; k < 3; ++k) {
            element.X[k] = path.elementAt(i + k).x;
            element.Y[k] = path.elementAt(i + k).y;
          }
          i += 2;
        } else {
          element.Kind = e.type == QPainterPath::MoveToElement ? TGlyphPathElement::gpMove : TGlyphPathElement::gpLine;
          element.X[0] = e.x;
          element.Y[0] = e.y;
        }
        outline.Path.push_back(element);
      }
    }
  }
}

Integer TCanvas::DrawText(const std::string& text, TRect& rect, Cardinal flags) {
  EnsureGuiSystem();
  impl_->SelectFont(*font_);
  const QFont qf = impl_->qfont;
  const TFontMetricsQt m = impl_->metrics;
  const bool expandTabs = flags & DT_EXPANDTABS;
  const Integer tabWidth = 8 * std::max<Integer>(1, m.AveCharWidth);
  const Integer lineHeight = m.Ascent + m.Descent + ((flags & DT_EXTERNALLEADING) ? m.ExternalLeading : 0);

  // Mnemonic marks are kept per line as character indexes.
  QString all = QString::fromStdString(text);
  std::vector<int> marks;
  if (!(flags & DT_NOPREFIX)) all = StripPrefixes(all, marks);

  struct Line {
    QString text;
    int start;  // index of its first character in `all`
  };
  std::vector<Line> lines;
  if (all.isEmpty()) {
    // nothing: no lines
  } else if (flags & DT_SINGLELINE) {
    lines.push_back(Line{all, 0});
  } else {
    int start = 0;
    const int n = static_cast<int>(all.size());
    std::vector<Line> paras;
    for (int i = 0; i <= n; ++i) {
      if (i == n || all[i] == QLatin1Char('\r') || all[i] == QLatin1Char('\n')) {
        paras.push_back(Line{all.mid(start, i - start), start});
        if (i < n && all[i] == QLatin1Char('\r') && i + 1 < n && all[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
      }
    }
    for (const Line& para : paras) {
      if (!(flags & DT_WORDBREAK)) {
        lines.push_back(para);
        continue;
      }
      int pos = para.start;
      for (const QString& l : WrapParagraph(qf, para.text, rect.Width(), expandTabs, tabWidth)) {
        const int at = static_cast<int>(all.indexOf(l, pos));
        lines.push_back(Line{l, at < 0 ? pos : at});
        if (at >= 0) pos = at + static_cast<int>(l.size());
      }
    }
  }

  std::vector<LaidLine> laid;
  Integer maxWidth = 0;
  for (Line& l : lines) {
    if ((flags & DT_END_ELLIPSIS) && !(flags & DT_CALCRECT))
      l.text = EndEllipsis(qf, l.text, rect.Width(), expandTabs, tabWidth);
    laid.push_back(LayLine(qf, l.text, expandTabs, tabWidth));
    maxWidth = std::max(maxWidth, laid.back().Width);
  }
  const Integer textHeight = static_cast<Integer>(laid.size()) * lineHeight;

  if (flags & DT_CALCRECT) {
    rect.Right = rect.Left + maxWidth;
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }

  Integer top = rect.Top;
  if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER)) top = rect.Top + (rect.Height() - lineHeight) / 2;
  else if ((flags & DT_SINGLELINE) && (flags & DT_BOTTOM)) top = rect.Bottom - lineHeight;

  struct Placed {
    Integer x, y;
    LaidLine line;
    std::vector<QRect> underlines;
  };
  std::vector<Placed> placed;
  const bool showMarks = !(flags & DT_HIDEPREFIX);
  for (size_t i = 0; i < laid.size(); ++i) {
    Placed pl;
    pl.line = laid[i];
    if (flags & DT_CENTER) pl.x = rect.Left + (rect.Width() - pl.line.Width) / 2;
    else if (flags & DT_RIGHT) pl.x = rect.Right - pl.line.Width;
    else pl.x = rect.Left;
    pl.y = top + static_cast<Integer>(i) * lineHeight;
    if (showMarks) {
      for (int mk : marks) {
        const int k = mk - lines[i].start;
        if (k < 0 || k >= lines[i].text.size()) continue;
        if (lines[i].text.size() != laid[i].Text.size()) continue;  // cut by the ellipsis
        const Integer x0 = LayLine(qf, lines[i].text.left(k), expandTabs, tabWidth).Width;
        const Integer x1 = LayLine(qf, lines[i].text.left(k + 1), expandTabs, tabWidth).Width;
        pl.underlines.push_back(QRect(pl.x + x0, pl.y, x1 - x0, 0));
      }
    }
    placed.push_back(std::move(pl));
  }

  const TTextStyle st = TextStyleOf(*font_, m, qf);
  const bool opaque = brush_->GetStyle() == bsSolid;
  const QColor bk = ToQColor(brush_->GetColor());
  const bool clip = !(flags & DT_NOCLIP);
  const QRect box = Normalized(rect);
  CanvasPaint(*this, [placed, st, opaque, bk, clip, box](QPainter& p) {
    PrepareText(p);
    if (clip) p.setClipRect(box, Qt::IntersectClip);
    for (const Placed& pl : placed) {
      if (opaque && pl.line.Width > 0) p.fillRect(QRect(pl.x, pl.y, pl.line.Width, st.height), bk);
      for (const LinePiece& piece : pl.line.Pieces) DrawTextLine(p, pl.x + piece.X, pl.y, piece.Line, st);
      for (const QRect& u : pl.underlines)
        p.fillRect(QRect(u.x(), u.y() + st.ascent + st.underlineY, u.width(), st.lineThickness), st.color);
    }
  });
  if ((flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM))) return top - rect.Top + lineHeight;
  return textHeight;
}
