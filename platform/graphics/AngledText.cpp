// Text written at an angle (see AngledText.h).
#include "platform/graphics/AngledText.h"

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasImpl.h"

void TextRectAngled(TCanvas& canvas, const TRect& r, Integer x, Integer y, const std::string& text,
                    Integer aTenths) {
  EnsureGuiSystem();
  TCanvasImpl& impl = *canvas.Impl();
  const TFont& font = *canvas.GetFont();
  impl.SelectFont(font);
  const TTextLine line = LayoutTextLine(impl.qfont, QString::fromStdString(text));
  const TTextStyle st = TextStyleOf(font, impl.metrics, impl.qfont);
  const bool opaque = canvas.GetBrush()->GetStyle() == bsSolid;
  const QColor bk = ToQColor(canvas.GetBrush()->GetColor());
  const QRect box = Normalized(r);
  // 450 tenths become 45 degrees.
  const double degrees = aTenths / 10.0;
  // Captures by value, so the drawing step uses the text, brush colour and box as they were at the
  // call.
  CanvasPaint(canvas, [=](QPainter& p) {
    if (box.isEmpty()) return;
    PrepareText(p);
    // Clip and background come before translate and rotate, so both apply to the unturned
    // rectangle; after them the text's top left corner lies at the origin, hence 0, 0.
    p.setClipRect(box, Qt::IntersectClip);
    if (opaque) p.fillRect(box, bk);
    p.translate(x, y);
    // Device y runs downwards, so a counter-clockwise turn is a negative angle.
    p.rotate(-degrees);
    DrawTextLine(p, 0, 0, line, st);
  });
}
