// Text written at an angle (see AngledText.h).
#include "platform/graphics/AngledText.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasImpl.h"

void TextRectAngled(TCanvas& canvas, const TRect& r, Integer x, Integer y, const std::string& text,
                    Integer aTenths) {
  EnsureGuiSystem();
  TCanvasImpl& impl = *canvas.Impl();
  const TFont& font = *canvas.GetFont();
  impl.SelectFont(font);
  const TTextLine line = LayoutTextLine(impl.qfont, QString::fromStdString(text));
  const TFontMetricsQt m = impl.metrics;
  const QColor color = ToQColor(font.GetColor());
  const bool underline = font.GetStyle().Contains(fsUnderline);
  const bool strikeOut = font.GetStyle().Contains(fsStrikeOut);
  const Integer thickness = std::max<Integer>(1, static_cast<Integer>(std::lround(m.LineThickness)));
  const Integer underlineY = std::clamp<Integer>(static_cast<Integer>(std::lround(m.UnderlinePos)), 1,
                                                 std::max<Integer>(1, m.Descent - thickness + 1));
  const Integer strikeY = static_cast<Integer>(std::lround(QFontMetricsF(impl.qfont).strikeOutPos()));
  const bool opaque = canvas.GetBrush()->GetStyle() == bsSolid;
  const QColor bk = ToQColor(canvas.GetBrush()->GetColor());
  const QRect box = Normalized(r);
  const double degrees = aTenths / 10.0;
  CanvasPaint(canvas, [=](QPainter& p) {
    if (box.isEmpty()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(box, Qt::IntersectClip);
    if (opaque) p.fillRect(box, bk);
    p.translate(x, y);
    // Device y runs downwards, so a counter-clockwise turn is a negative angle.
    p.rotate(-degrees);
    p.setPen(color);
    const QPointF origin(0, m.Ascent);
    for (const QGlyphRun& run : line.Runs) p.drawGlyphRun(origin, run);
    if (line.Width > 0) {
      if (underline) p.fillRect(QRect(0, m.Ascent + underlineY, line.Width, thickness), color);
      if (strikeOut) p.fillRect(QRect(0, m.Ascent - strikeY, line.Width, thickness), color);
    }
  });
}
