// Device context text: TextOut by the text alignment and the font's escapement.
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasImpl.h"
#include "platform/window/DC.h"
#include "platform/internal/DCPrivate.h"

Cardinal TDC::SetTextAlign(Cardinal align) {
  const Cardinal old = textAlign_;
  textAlign_ = align;
  return old;
}

void TDC::SetFontEscapement(Integer tenths) { escapement_ = tenths % 3600; }

void TDC::TextOut(Integer x, Integer y, const std::string& text) {
  const Cardinal placing = textAlign_ & (TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE);
  if (escapement_ == 0 && placing == 0) {
    TCanvas::TextOut(x, y, text);
    return;
  }
  EnsureGuiSystem();
  RequireDeviceForBlit();
  TCanvasImpl& impl = *Impl();
  const TFont& font = *GetFont();
  impl.SelectFont(font);
  const TTextLine line = LayoutTextLine(impl.qfont, QString::fromStdString(text));
  const TFontMetricsQt m = impl.metrics;
  const Integer height = m.Ascent + m.Descent;
  // The text cell's top-left relative to the reference point, before turning.
  const Integer dx = (textAlign_ & TA_CENTER) ? -line.Width / 2 : (textAlign_ & TA_RIGHT) ? -line.Width : 0;
  const Integer dy = (textAlign_ & TA_BASELINE) ? -m.Ascent : (textAlign_ & TA_BOTTOM) ? -height : 0;
  const QColor color = ToQColor(font.GetColor());
  const bool underline = font.GetStyle().Contains(fsUnderline);
  const bool strikeOut = font.GetStyle().Contains(fsStrikeOut);
  const Integer thickness = std::max<Integer>(1, static_cast<Integer>(std::lround(m.LineThickness)));
  const Integer underlineY = std::clamp<Integer>(static_cast<Integer>(std::lround(m.UnderlinePos)), 1,
                                                 std::max<Integer>(1, m.Descent - thickness + 1));
  const Integer strikeY = static_cast<Integer>(std::lround(QFontMetricsF(impl.qfont).strikeOutPos()));
  const bool opaque = GetBrush()->GetStyle() == bsSolid;
  const QColor bk = ToQColor(GetBrush()->GetColor());
  const double degrees = escapement_ / 10.0;
  if (escapement_ == 0) SetPenPos(TPoint{x + dx + line.Width, y});
  CanvasPaint(*this, [=](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.translate(x, y);
    // Device y runs downwards, so a counter-clockwise turn is a negative angle.
    p.rotate(-degrees);
    if (opaque && line.Width > 0) p.fillRect(QRect(dx, dy, line.Width, height), bk);
    p.setPen(color);
    const QPointF origin(dx, dy + m.Ascent);
    for (const QGlyphRun& run : line.Runs) p.drawGlyphRun(origin, run);
    if (line.Width > 0) {
      if (underline) p.fillRect(QRect(dx, dy + m.Ascent + underlineY, line.Width, thickness), color);
      if (strikeOut) p.fillRect(QRect(dx, dy + m.Ascent - strikeY, line.Width, thickness), color);
    }
  });
}
