// Device context text: TextOut by the text alignment and the font's escapement.
#include <QPainter>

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
  const TTextStyle st = TextStyleOf(font, impl.metrics, impl.qfont);
  const Integer height = st.height;
  // The text cell's top-left relative to the reference point, before turning.
  const Integer dx = (textAlign_ & TA_CENTER) ? -line.Width / 2 : (textAlign_ & TA_RIGHT) ? -line.Width : 0;
  const Integer dy = (textAlign_ & TA_BASELINE) ? -st.ascent : (textAlign_ & TA_BOTTOM) ? -height : 0;
  const bool opaque = GetBrush()->GetStyle() == bsSolid;
  const QColor bk = ToQColor(GetBrush()->GetColor());
  const double degrees = escapement_ / 10.0;
  if (escapement_ == 0) SetPenPos(TPoint{x + dx + line.Width, y});
  CanvasPaint(*this, [=](QPainter& p) {
    PrepareText(p);
    p.translate(x, y);
    // Device y runs downwards, so a counter-clockwise turn is a negative angle.
    p.rotate(-degrees);
    if (opaque && line.Width > 0) p.fillRect(QRect(dx, dy, line.Width, height), bk);
    DrawTextLine(p, dx, dy, line, st);
  });
}
