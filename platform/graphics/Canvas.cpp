// The canvas: its targets, shapes, pixels, clipping and device capabilities.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Messages.h"
#include "platform/core/Threads.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasImpl.h"

// ---- canvas targets --------------------------------------------------------------------

TDeviceCaps DeviceCapsOf(const QPaintDevice* device) {
  TDeviceCaps c;
  // With no device the caps keep the defaults of TDeviceCaps.
  if (!device) return c;
  c.DpiX = device->logicalDpiX();
  c.DpiY = device->logicalDpiY();
  c.Width = device->width();
  c.Height = device->height();
  c.BitsPixel = device->depth();
  // A device that reports no resolution counts as 96 dpi, which also keeps the HORZSIZE and
  // VERTSIZE divisions in GetDeviceCaps from a zero divisor.
  if (c.DpiX <= 0) c.DpiX = 96;
  if (c.DpiY <= 0) c.DpiY = 96;
  return c;
}

namespace {

// Windows and pixmaps may be painted in the main thread only; images,
// pictures and printers in any thread (see GuiSystem.h).
void AssertDeviceThread(const QPaintDevice* device) {
  if (device && (device->devType() == QInternal::Widget || device->devType() == QInternal::Pixmap))
    AssertMainThread("Drawing on a window or pixmap");
}

// Opens a new QPainter for each operation, so no painter settings carry over from one to the next.
// The device is only pointed to, not owned, and must outlive the target.
class DeviceTarget : public TCanvasTarget {
 public:
  explicit DeviceTarget(QPaintDevice* d) : device_(d) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    AssertDeviceThread(device_);
    QPainter p(device_);
    // When the painter could not be started on the device, the operation is skipped without an
    // error.
    if (p.isActive()) op(p);
  }
  TDeviceCaps Caps() const override { return DeviceCapsOf(device_); }
  QImage Pixels() const override {
    // Only an image can be read back. Any other device gives a null QImage, which GetPixels turns
    // into clNone and CopyRect into drawing nothing.
    if (device_->devType() == QInternal::Image) return *static_cast<QImage*>(device_);
    return QImage();
  }

 private:
  QPaintDevice* device_;
};

// Draws through a painter that someone else opened and will close; once it is no longer active,
// operations are skipped. The painter outlives each operation, so what an operation sets on it
// must be put back, which CanvasPaint does with save and restore.
class PainterTarget : public TCanvasTarget {
 public:
  PainterTarget(QPainter* p, const std::optional<TDeviceCaps>& caps) : painter_(p), caps_(caps) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    AssertDeviceThread(painter_->device());
    if (painter_->isActive()) op(*painter_);
  }
  // Caps handed in at construction win over those of the painter's device.
  TDeviceCaps Caps() const override { return caps_ ? *caps_ : DeviceCapsOf(painter_->device()); }
  QImage Pixels() const override {
    QPaintDevice* d = painter_->device();
    if (d && d->devType() == QInternal::Image) return *static_cast<QImage*>(d);
    return QImage();
  }

 private:
  QPainter* painter_;
  std::optional<TDeviceCaps> caps_;
};

}  // namespace

std::shared_ptr<TCanvasTarget> MakeDeviceTarget(QPaintDevice* device) {
  AssertDeviceThread(device);
  return std::make_shared<DeviceTarget>(device);
}

std::shared_ptr<TCanvasTarget> MakePainterTarget(QPainter* painter, const std::optional<TDeviceCaps>& caps) {
  AssertDeviceThread(painter ? painter->device() : nullptr);
  return std::make_shared<PainterTarget>(painter, caps);
}

// Connects the canvas to a target, or disconnects it with an empty pointer. The clip rectangle and
// the cached font belonged to the previous target, so both are dropped.
void SetCanvasTarget(TCanvas& canvas, std::shared_ptr<TCanvasTarget> target) {
  TCanvasImpl* impl = canvas.Impl();
  impl->target = std::move(target);
  impl->clip.reset();
  impl->fontValid = false;
  if (impl->target) {
    const Integer dpi = impl->target->Caps().DpiY;
    TFont* f = canvas.GetFont();
    if (dpi > 0 && dpi != f->GetPixelsPerInch()) {
      // The size is read before the resolution changes and set again afterwards, so the font keeps
      // its nominal size on the new device. Swapping these steps would lose the old size.
      const Integer size = f->GetSize();
      f->SetPixelsPerInch(dpi);
      f->SetSize(size);
    }
  }
}

TCanvasTarget* GetCanvasTarget(const TCanvas& canvas) { return canvas.Impl()->target.get(); }

// ---- drawing helpers --------------------------------------------------------------------

namespace {

// Composition modes of the pen modes on devices with raster operations.
bool ApplyPenMode(QPainter& p, TPenMode mode, QColor& color) {
  // Sets up the painter for a pen mode and may replace `color`. The result is false when nothing
  // is to be drawn at all. The composition mode stays changed, so callers put save and restore
  // around this.
  const bool raster = p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  switch (mode) {
    case pmNop: return false;
    case pmBlack: color = Qt::black; return true;
    case pmWhite: color = Qt::white; return true;
    case pmCopy: return true;
    default: break;
  }
  // Without raster operations the remaining modes draw like pmCopy, in the pen's own colour.
  if (!raster) return true;
  QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
  switch (mode) {
    // The source is the pen colour and the destination what is already on the device. With a white
    // pen, pmXor turns a channel of 0x0F into 0xF0, while pmNotXor leaves it at 0x0F.
    case pmNot: m = QPainter::RasterOp_NotDestination; break;
    case pmNotCopy: m = QPainter::RasterOp_NotSource; break;
    case pmMergePenNot: m = QPainter::RasterOp_SourceOrNotDestination; break;
    case pmMaskPenNot: m = QPainter::RasterOp_SourceAndNotDestination; break;
    case pmMergeNotPen: m = QPainter::RasterOp_NotSourceOrDestination; break;
    case pmMaskNotPen: m = QPainter::RasterOp_NotSourceAndDestination; break;
    case pmMerge: m = QPainter::RasterOp_SourceOrDestination; break;
    case pmNotMerge: m = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case pmMask: m = QPainter::RasterOp_SourceAndDestination; break;
    case pmNotMask: m = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case pmXor: m = QPainter::RasterOp_SourceXorDestination; break;
    case pmNotXor: m = QPainter::RasterOp_NotSourceXorDestination; break;
    default: break;
  }
  p.setCompositionMode(m);
  return true;
}

// What an operation needs of the pen, captured by value.
struct PenSpec {
  QColor color;
  TPenStyle style = psSolid;
  TPenMode mode = pmCopy;
  int width = 1;
  bool Visible() const { return style != psClear; }
  // Widths up to 1 are cosmetic: one device pixel wide whatever the painter's scaling.
  bool Cosmetic() const { return width <= 1; }
  // The offset that puts a path through pixel centres: Qt's cosmetic
  // (one-pixel) stroker already draws integer coordinates as pixels.
  double Offset() const { return Cosmetic() ? 0.0 : 0.5; }
  QPen ToQPen(const QColor& c, Qt::PenCapStyle cap, Qt::PenJoinStyle join) const {
    QPen pen(c, Cosmetic() ? 1 : width, Qt::SolidLine, cap, join);
    pen.setCosmetic(Cosmetic());
    // The GDI dash patterns, in pixels.
    QList<qreal> dashes;
    // psSolid and psInsideFrame leave the list empty and give an unbroken line.
    switch (style) {
      case psDash: dashes = {18, 6}; break;
      case psDot: dashes = {3, 3}; break;
      case psDashDot: dashes = {9, 6, 3, 6}; break;
      case psDashDotDot: dashes = {9, 3, 3, 3, 3, 3}; break;
      default: break;
    }
    if (!dashes.isEmpty()) {
      const qreal w = Cosmetic() ? 1 : width;
      // Qt measures dash patterns in pen widths, so the pixel lengths are divided by the width.
      // For psDash at width 3, 18 and 6 become 6 and 2, which Qt multiplies back to 18 and 6
      // pixels.
      for (qreal& d : dashes) d /= w;
      pen.setDashPattern(dashes);
    }
    return pen;
  }
};

PenSpec SpecOf(const TPen& pen) {
  PenSpec s;
  s.color = ToQColor(pen.GetColor());
  s.style = pen.GetStyle();
  s.mode = pen.GetMode();
  // A width of zero or less becomes 1 and so a cosmetic pen.
  s.width = std::clamp(pen.GetWidth(), 1, 32767);
  return s;
}

// What an operation needs of the brush, captured by value like PenSpec, so the painting lambdas do
// not depend on the TBrush. When `clear` is set, nothing is filled.
struct BrushSpec {
  QBrush brush;
  bool clear = false;
  bool solid = true;
  QColor color;
};

BrushSpec SpecOf(const TBrush& b) {
  BrushSpec s;
  s.color = ToQColor(b.GetColor());
  s.clear = b.GetStyle() == bsClear;
  s.solid = b.GetStyle() == bsSolid;
  // A non-empty bitmap takes precedence over the style: it fills as a texture even when the style
  // is bsClear, which is why `clear` is reset.
  if (b.GetBitmap() && !b.GetBitmap()->GetEmpty()) {
    s.brush = QBrush(BitmapImage(*b.GetBitmap()));
    s.clear = false;
    return s;
  }
  Qt::BrushStyle qs = Qt::SolidPattern;
  switch (b.GetStyle()) {
    case bsClear: qs = Qt::NoBrush; break;
    case bsHorizontal: qs = Qt::HorPattern; break;
    case bsVertical: qs = Qt::VerPattern; break;
    case bsFDiagonal: qs = Qt::FDiagPattern; break;
    case bsBDiagonal: qs = Qt::BDiagPattern; break;
    case bsCross: qs = Qt::CrossPattern; break;
    case bsDiagCross: qs = Qt::DiagCrossPattern; break;
    default: break;
  }
  s.brush = QBrush(s.color, qs);
  return s;
}

// The rectangle a shape's outline runs along for a pen, as Qt paths go: the
// one-pixel outline of (x1,y1)-(x2,y2) covers x1..x2-1 and y1..y2-1.
QRectF OutlinePath(const QRect& r, const PenSpec& pen, bool insideFrame) {
  // For a box from 10 with width 20, a cosmetic pen runs from 10 to 29. A pen of width 3 runs from
  // 10.5 to 29.5; with insideFrame it is moved in by (3 - 1) / 2 = 1 to 11.5 and 28.5, so the
  // stroke, 1.5 to either side, stays within pixels 10 to 29.
  const double o = pen.Offset();
  QRectF path(r.left() + o, r.top() + o, r.width() - 1, r.height() - 1);
  if (insideFrame && !pen.Cosmetic()) {
    const double in = (pen.width - 1) / 2.0;
    path.adjust(in, in, -in, -in);
  }
  return path;
}

// Fills a path without outline in a pen mode (which may recolour a pattern brush).
void FillPath(QPainter& p, const QPainterPath& path, QBrush b, TPenMode mode) {
  // ApplyPenMode may turn this copy black or white. A texture brush is not given the result and
  // keeps the colours of its bitmap.
  QColor c = b.color();
  p.save();
  if (ApplyPenMode(p, mode, c)) {
    if (b.style() != Qt::TexturePattern) b.setColor(c);
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawPath(path);
  }
  p.restore();
}

void FillShape(QPainter& p, const QPainterPath& path, const BrushSpec& brush, TPenMode mode) {
  if (!brush.clear) FillPath(p, path, brush.brush, mode);
}

void StrokeShape(QPainter& p, const QPainterPath& path, const PenSpec& pen, Qt::PenCapStyle cap,
                 Qt::PenJoinStyle join) {
  // psClear draws no outline, whatever the pen mode.
  if (!pen.Visible()) return;
  QColor c = pen.color;
  p.save();
  if (ApplyPenMode(p, pen.mode, c)) {
    p.setPen(pen.ToQPen(c, cap, join));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.restore();
}

// A painter handed in from outside may carry other settings, so each shape starts from known ones.
// Without antialiasing, edges fall on whole pixels, which the offsets and bands used here count
// on.
void PrepareShapes(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

// ---- TCanvas -----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCanvas, TPersistent, nullptr)

TCanvas::TCanvas()
    : impl_(std::make_unique<TCanvasImpl>()),
      font_(std::make_unique<TFont>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()) {}

TCanvas::~TCanvas() = default;

// Lets the Qt side of the canvas reach its protected members.
struct TCanvasAccess {
  static void RequireDevice(TCanvas& c) { c.RequireDevice(); }
  static void Changing(TCanvas& c) { c.Changing(); }
  static void Changed(TCanvas& c) { c.Changed(); }
};

// A canvas without a target gets one chance to supply it through CreateHandle. If there is still
// none afterwards, drawing raises EInvalidOperation.
void TCanvas::RequireDevice() {
  if (!impl_->target) CreateHandle();
  if (!impl_->target) throw EInvalidOperation(msg::CanvasNoDrawing);
}

bool TCanvas::HandleAllocated() const { return impl_->target != nullptr; }

void TCanvas::Changing() {
  if (onChanging_) onChanging_(this);
}

void TCanvas::Changed() {
  if (onChange_) onChange_(this);
}

// The common way to the target for the drawing methods: make sure there is a target, call
// OnChanging, paint under the clip, call OnChange. OnChange also comes when `op` decided to draw
// nothing, for instance for an empty rectangle.
void CanvasPaint(TCanvas& canvas, std::function<void(QPainter&)> op) {
  TCanvasAccess::RequireDevice(canvas);
  TCanvasImpl* impl = canvas.Impl();
  TCanvasAccess::Changing(canvas);
  // Read after OnChanging, so a clip set by that handler already applies to this operation.
  const std::optional<QRect> clip = impl->clip;
  impl->target->Paint([op = std::move(op), clip](QPainter& p) {
    p.save();
    // Intersecting can only narrow a clip the painter already has; replacing it would let the
    // canvas draw outside the area its owner allowed.
    if (clip) p.setClipRect(*clip, Qt::IntersectClip);
    op(p);
    p.restore();
  });
  TCanvasAccess::Changed(canvas);
}

// Reads without calling OnChanging or OnChange. The image is null when the target's pixels cannot
// be read.
QImage CanvasPixels(TCanvas& canvas) {
  TCanvasAccess::RequireDevice(canvas);
  return canvas.Impl()->target->Pixels();
}

void TCanvas::MoveTo(Integer x, Integer y) { penPos_ = TPoint{x, y}; }

void TCanvas::LineTo(Integer x, Integer y) {
  const PenSpec pen = SpecOf(*pen_);
  // The start point must be saved before the pen position moves to the end point. The position
  // moves even when the pen is invisible.
  const TPoint from = penPos_;
  penPos_ = TPoint{x, y};
  // Nothing is drawn and no change events are sent, but a canvas that cannot draw still raises its
  // exception, as it would for a visible line.
  if (!pen.Visible()) {
    RequireDevice();
    return;
  }
  CanvasPaint(*this, [pen, from, x, y](QPainter& p) {
    PrepareShapes(p);
    const double o = pen.Offset();
    QPainterPath path(QPointF(from.X + o, from.Y + o));
    path.lineTo(QPointF(x + o, y + o));
    // A one-pixel line leaves out its last pixel with flat caps; wide lines
    // get the round ends of geometric pens.
    StrokeShape(p, path, pen, pen.Cosmetic() ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
  });
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  const PenSpec pen = SpecOf(*pen_);
  const BrushSpec brush = SpecOf(*brush_);
  // The corners may come in any order.
  const QRect r = Normalized(x1, y1, x2, y2);
  CanvasPaint(*this, [pen, brush, r](QPainter& p) {
    PrepareShapes(p);
    if (r.isEmpty()) return;
    if (!pen.Visible()) {
      // Without a pen the filled area is one pixel smaller each way.
      QPainterPath path;
      // Rectangle(0, 0, 10, 10) without a pen fills pixels 0 to 8. The pen mode does not apply
      // here; the brush is drawn as pmCopy.
      path.addRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1));
      FillShape(p, path, brush, pmCopy);
      return;
    }
    // The frame is split into `out` pixels outside the box and `in` pixels inside it, together the
    // pen width. For Rectangle(10, 10, 30, 30) with width 5, out is 2 and in is 3: the frame's
    // outer edge covers pixels 8 to 31 and the interior is 13 to 26. With width 4 they are 1 and
    // 3, so the odd pixel goes inside. psInsideFrame and one-pixel pens put everything inside.
    const int w = pen.width;
    const bool inside = pen.Cosmetic() || pen.style == psInsideFrame;
    const int out = inside ? 0 : (w - 1) / 2;
    const QRect outer = r.adjusted(-out, -out, out, out);
    const int in = w - out;
    const QRect inner = r.adjusted(in, in, -in, -in);
    // A pen thick enough to meet itself leaves no interior, so there is nothing to fill and the
    // band below becomes one solid rectangle.
    if (inner.width() > 0 && inner.height() > 0) {
      QPainterPath interior;
      interior.addRect(QRectF(inner));
      FillShape(p, interior, brush, pen.mode);
    }
    // Dash styles therefore show only with one-pixel pens; a wider dashed pen gets a solid frame.
    if (pen.style == psSolid || pen.style == psInsideFrame || !pen.Cosmetic()) {
      // The frame as filled bands: exact pixels on every device.
      QPainterPath band;
      // With the odd-even rule the inner rectangle, lying inside the outer one, is cut out as a
      // hole.
      band.setFillRule(Qt::OddEvenFill);
      band.addRect(QRectF(outer));
      if (inner.width() > 0 && inner.height() > 0) band.addRect(QRectF(inner));
      FillPath(p, band, QBrush(pen.color), pen.mode);
    } else {
      QPainterPath path;
      path.addRect(OutlinePath(r, pen, false));
      StrokeShape(p, path, pen, Qt::FlatCap, Qt::MiterJoin);
    }
  });
}

namespace {

// A closed shape in a normalised box: filled with the brush, then outlined with the pen.
void BoxShape(TCanvas& canvas, const PenSpec& pen, const BrushSpec& brush, const QRect& r,
              std::function<void(QPainterPath&, const QRectF&)> addShape) {
  // The caller's `addShape` only adds geometry to the path; the box it receives is already
  // adjusted for the pen. The fill comes first so that the outline lies on top of it.
  CanvasPaint(canvas, [pen, brush, r, addShape = std::move(addShape)](QPainter& p) {
    PrepareShapes(p);
    if (r.isEmpty()) return;
    QPainterPath path;
    addShape(path, OutlinePath(r, pen, pen.style == psInsideFrame));
    FillShape(p, path, brush, pen.mode);
    StrokeShape(p, path, pen, Qt::FlatCap, Qt::RoundJoin);
  });
}

}  // namespace

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  BoxShape(*this, SpecOf(*pen_), SpecOf(*brush_), Normalized(x1, y1, x2, y2),
           [x3, y3](QPainterPath& path, const QRectF& box) {
             // x3 and y3 are the full width and height of the corner ellipse, while Qt takes
             // radii: 10 gives a radius of 5. Negative values count as positive.
             path.addRoundedRect(box, std::abs(x3) / 2.0, std::abs(y3) / 2.0);
           });
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  BoxShape(*this, SpecOf(*pen_), SpecOf(*brush_), Normalized(x1, y1, x2, y2),
           [](QPainterPath& path, const QRectF& box) { path.addEllipse(box); });
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  const PenSpec pen = SpecOf(*pen_);
  const BrushSpec brush = SpecOf(*brush_);
  // The points are converted before painting, shifted to pixel centres for wide pens.
  QPolygonF poly;
  for (const TPoint& pt : points) poly << QPointF(pt.X + pen.Offset(), pt.Y + pen.Offset());
  CanvasPaint(*this, [pen, brush, poly](QPainter& p) {
    PrepareShapes(p);
    // Fewer than two points draw nothing, though the change events are still sent.
    if (poly.size() < 2) return;
    QPainterPath path;
    // Where the outline crosses itself, areas enclosed twice stay unfilled, such as the middle of
    // a five-pointed star drawn in one stroke. The last point need not repeat the first, since the
    // path is closed below.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    FillShape(p, path, brush, pen.mode);
    StrokeShape(p, path, pen, Qt::FlatCap, Qt::RoundJoin);
  });
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  const PenSpec pen = SpecOf(*pen_);
  QPolygonF poly;
  for (const TPoint& pt : points) poly << QPointF(pt.X + pen.Offset(), pt.Y + pen.Offset());
  // The pen position ends at the last point, even for a single point that draws nothing. An empty
  // list leaves it where it was.
  if (!points.empty()) penPos_ = points.back();
  CanvasPaint(*this, [pen, poly](QPainter& p) {
    PrepareShapes(p);
    if (poly.size() < 2) return;
    QPainterPath path;
    path.addPolygon(poly);
    StrokeShape(p, path, pen, pen.Cosmetic() ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
  });
}

namespace {

enum class ArcKind { Arc, Pie, Chord };

// Shared by Arc, Pie and Chord. The box gives the ellipse; (x3, y3) and (x4, y4) serve only for
// their angles seen from its centre, so they need not lie on the curve.
void ArcShape(TCanvas& canvas, ArcKind kind, const PenSpec& pen, const BrushSpec& brush, Integer x1,
              Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  const QRect r = Normalized(x1, y1, x2, y2);
  CanvasPaint(canvas, [=](QPainter& p) {
    PrepareShapes(p);
    if (r.isEmpty()) return;
    const QRectF box = OutlinePath(r, pen, pen.style == psInsideFrame);
    const QPointF c = box.center();
    // Angles counter-clockwise on the screen (y grows downwards).
    const double a1 = std::atan2(-(y3 - c.y()), x3 - c.x()) * 180.0 / std::numbers::pi;
    const double a2 = std::atan2(-(y4 - c.y()), x4 - c.x()) * 180.0 / std::numbers::pi;
    // The arc always runs counter-clockwise from the first angle to the second. From 0 to 90
    // degrees the span is 90; from 90 to 0 it is -90, made 270. Equal angles give 0, made 360: the
    // whole ellipse.
    double span = a2 - a1;
    if (span <= 0) span += 360;
    QPainterPath path;
    // Starting a pie at the centre makes arcTo add the line out to the arc, and closing the path
    // adds the line back. A chord starts on the arc itself, so closing it draws the straight line
    // between its ends.
    if (kind == ArcKind::Pie) path.moveTo(c);
    else path.arcMoveTo(box, a1);
    path.arcTo(box, a1, span);
    // An arc stays open and is never filled.
    if (kind != ArcKind::Arc) {
      path.closeSubpath();
      FillShape(p, path, brush, pen.mode);
    }
    StrokeShape(p, path, pen, Qt::FlatCap, Qt::RoundJoin);
  });
}

}  // namespace

void TCanvas::Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  ArcShape(*this, ArcKind::Arc, SpecOf(*pen_), SpecOf(*brush_), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  ArcShape(*this, ArcKind::Pie, SpecOf(*pen_), SpecOf(*brush_), x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) {
  ArcShape(*this, ArcKind::Chord, SpecOf(*pen_), SpecOf(*brush_), x1, y1, x2, y2, x3, y3, x4, y4);
}

// Uses the brush alone; neither the pen nor its mode has any effect.
void TCanvas::FillRect(const TRect& r) {
  const BrushSpec brush = SpecOf(*brush_);
  const QRect q = Normalized(r);
  CanvasPaint(*this, [brush, q](QPainter& p) {
    PrepareShapes(p);
    if (q.isEmpty() || brush.clear) return;
    p.fillRect(q, brush.brush);
  });
}

// A one-pixel frame in the brush's colour or pattern, not the pen's.
void TCanvas::FrameRect(const TRect& r) {
  const BrushSpec brush = SpecOf(*brush_);
  const QRect q = Normalized(r);
  CanvasPaint(*this, [brush, q](QPainter& p) {
    PrepareShapes(p);
    if (q.isEmpty() || brush.clear) return;
    QPainterPath band;
    band.setFillRule(Qt::OddEvenFill);
    band.addRect(QRectF(q));
    // A 10 x 10 rectangle gets an 8 x 8 hole. One that is 2 pixels or less on a side has no inside
    // left, so it is filled entirely.
    if (q.width() > 2 && q.height() > 2) band.addRect(QRectF(q.adjusted(1, 1, -1, -1)));
    p.setPen(Qt::NoPen);
    p.setBrush(brush.brush);
    p.drawPath(band);
  });
}

// ---- graphics and pixels -----------------------------------------------------------------

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  // A missing or empty graphic returns before any device is asked for, so a canvas without a
  // target raises nothing here.
  if (!graphic || graphic->GetEmpty()) return;
  graphic->Draw(*this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  graphic->Draw(*this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (!source) return;
  // The source is read in full before anything is painted, so a canvas can be copied onto itself
  // with overlapping rectangles.
  QImage src = CanvasPixels(*source);
  RequireDevice();
  if (src.isNull()) return;
  const QRect sr = Normalized(sourceRect);
  if (sr.isEmpty() || dest.Right == dest.Left || dest.Bottom == dest.Top) return;
  QImage part = src.copy(sr);  // outside the source reads as black
  // A rectangle with swapped edges asks for a mirrored copy, and swapping both cancels out. A
  // destination from 10 to 0 with a source from 0 to 10 is mirrored; with a source from 10 to 0 it
  // is not.
  const bool mirrorX = (dest.Right < dest.Left) != (sourceRect.Right < sourceRect.Left);
  const bool mirrorY = (dest.Bottom < dest.Top) != (sourceRect.Bottom < sourceRect.Top);
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  const QRect dr = Normalized(dest);
  const TCopyMode rop = copyMode_;
  const QColor brush = ToQColor(brush_->GetColor());
  CanvasPaint(*this, [part, dr, rop, brush](QPainter& p) { DrawImageRop(p, dr, part, rop, brush); });
}

TColor TCanvas::GetPixels(Integer x, Integer y) {
  const QImage img = CanvasPixels(*this);
  // clNone stands both for a point outside the image and for a target that cannot be read. The
  // clip rectangle plays no part in reading.
  if (img.isNull() || x < 0 || y < 0 || x >= img.width() || y >= img.height()) return clNone;
  return FromQRgb(img.pixel(x, y));
}

void TCanvas::SetPixels(Integer x, Integer y, TColor color) {
  const QColor c = ToQColor(color);
  CanvasPaint(*this, [c, x, y](QPainter& p) {
    // Source mode replaces the pixel instead of blending with it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(x, y, 1, 1), c);
  });
}

// Draws the image stretched into `target`, combined by the copy mode with the destination and, for
// some modes, the brush colour. It leaves the painter's composition mode and render hint changed;
// CanvasPaint restores them for CopyRect, and other callers must do so themselves.
void DrawImageRop(QPainter& p, const QRect& target, const QImage& image, TCopyMode rop, const QColor& brushColor) {
  if (target.isEmpty()) return;
  // Without smoothing, stretching creates no mixed colours, which the bitwise modes would turn
  // into false ones.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const bool raster = p.paintEngine() && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  auto fill = [&](const QColor& c, QPainter::CompositionMode m) {
    p.setCompositionMode(m);
    p.fillRect(target, c);
  };
  auto draw = [&](const QImage& img, QPainter::CompositionMode m) {
    p.setCompositionMode(m);
    p.drawImage(target, img);
  };
  // The image with one colour left out (for devices without raster operations).
  auto without = [&](QRgb colour) {
    // Matching pixels become fully transparent, so the destination shows through them. Alpha is
    // ignored in the comparison.
    QImage a = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
      for (int x = 0; x < a.width(); ++x)
        if ((row[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) row[x] = 0;
    }
    return a;
  };
  // On raster devices an image with alpha replaces the destination, transparency included;
  // otherwise it is blended over it.
  const auto copyMode = image.hasAlphaChannel() && raster ? QPainter::CompositionMode_Source
                                                          : QPainter::CompositionMode_SourceOver;
  switch (rop) {
    case cmBlackness: fill(Qt::black, QPainter::CompositionMode_Source); return;
    case cmWhiteness: fill(Qt::white, QPainter::CompositionMode_Source); return;
    case cmPatCopy: fill(brushColor, QPainter::CompositionMode_Source); return;
    case cmDstInvert:
      // Inverting needs the pixels already there, so a device without raster operations is left
      // unchanged.
      if (raster) fill(Qt::black, QPainter::RasterOp_NotDestination);
      return;
    case cmPatInvert:
      if (raster) fill(brushColor, QPainter::RasterOp_SourceXorDestination);
      return;
    case cmSrcAnd:
      // White AND destination is the destination, so leaving out white gives the same result for
      // black and white masks. Other colours cover the destination instead of being combined with
      // it.
      if (raster) draw(image, QPainter::RasterOp_SourceAndDestination);
      else draw(without(qRgb(255, 255, 255)), QPainter::CompositionMode_SourceOver);
      return;
    case cmSrcPaint:
      // The counterpart for OR: black leaves the destination as it is, so black is left out.
      if (raster) draw(image, QPainter::RasterOp_SourceOrDestination);
      else draw(without(qRgb(0, 0, 0)), QPainter::CompositionMode_SourceOver);
      return;
    case cmSrcInvert:
      // This mode and the others that fall back to copyMode have no substitute without raster
      // operations; the image is simply copied.
      draw(image, raster ? QPainter::RasterOp_SourceXorDestination : copyMode);
      return;
    case cmSrcErase:
      draw(image, raster ? QPainter::RasterOp_SourceAndNotDestination : copyMode);
      return;
    case cmNotSrcCopy: {
      if (raster) {
        draw(image, QPainter::RasterOp_NotSource);
      } else {
        // The inversion does not depend on the destination, so it can be done on the image itself:
        // 0x102030 becomes 0xEFDFCF.
        QImage inv = image.convertToFormat(QImage::Format_RGB32);
        inv.invertPixels();
        draw(inv, QPainter::CompositionMode_SourceOver);
      }
      return;
    }
    case cmNotSrcErase:
      draw(image, raster ? QPainter::RasterOp_NotSourceAndNotDestination : copyMode);
      return;
    case cmMergePaint:
      draw(image, raster ? QPainter::RasterOp_NotSourceOrDestination : copyMode);
      return;
    case cmMergeCopy: {
      // Source AND brush colour needs no destination either and is computed here for all devices.
      // With a brush of 0xFF0000 a pixel of 0x80C040 becomes 0x800000. The mask's top byte is 0xFF
      // so that the pixels stay opaque.
      QImage merged = image.convertToFormat(QImage::Format_RGB32);
      const QRgb mask = brushColor.rgb() | 0xFF000000u;
      for (int y = 0; y < merged.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(merged.scanLine(y));
        for (int x = 0; x < merged.width(); ++x) row[x] &= mask;
      }
      draw(merged, QPainter::CompositionMode_SourceOver);
      return;
    }
    default:
      // A plain copy, also for any mode without a case of its own.
      draw(image, copyMode);
      return;
  }
}

// ---- clipping, locking, device capabilities ---------------------------------------------

TRect TCanvas::GetClipRect() {
  RequireDevice();
  if (impl_->clip) {
    const QRect& c = *impl_->clip;
    // Built from the width because QRect's right() is the last pixel inside: left 10 and width 20
    // give right() 29, while TRect wants 30.
    return Rect(c.left(), c.top(), c.left() + c.width(), c.top() + c.height());
  }
  const TDeviceCaps caps = impl_->target->Caps();
  return Rect(0, 0, caps.Width, caps.Height);
}

void TCanvas::SetClipRect(const TRect& r) {
  // Replaces the previous clip and needs no target; it takes effect with the next CanvasPaint.
  impl_->clip = Normalized(r);
}

void TCanvas::IntersectClipRect(const TRect& r) {
  const QRect q = Normalized(r);
  // Rectangles that do not overlap leave an empty clip, which is still a clip and not the same as
  // none.
  impl_->clip = impl_->clip ? impl_->clip->intersected(q) : q;
}

void TCanvas::ResetClipRect() { impl_->clip.reset(); }

// Marks the cached font as out of date, as SetCanvasTarget does.
void TCanvas::Refresh() { impl_->fontValid = false; }

void TCanvas::Lock() {
  // The count changes only while the lock is held, here and in Unlock, so the lock protects it
  // too. Drawing does not take the lock by itself; threads sharing a canvas must put Lock and
  // Unlock around their work.
  lock_.lock();
  ++lockCount_;
}

void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

bool TCanvas::TryLock() {
  // On failure nothing has changed and Unlock must not be called.
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

Integer TCanvas::GetDeviceCaps(Integer index) {
  RequireDevice();
  const TDeviceCaps c = impl_->target->Caps();
  switch (index) {
    case LOGPIXELSX: return c.DpiX;
    case LOGPIXELSY: return c.DpiY;
    case HORZRES: return c.Width;
    case VERTRES: return c.Height;
    case BITSPIXEL: return c.BitsPixel;
    case PLANES: return 1;
    // 8 bits give 256 colours; deeper devices report -1.
    case NUMCOLORS: return c.BitsPixel <= 8 ? (1 << c.BitsPixel) : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case TECHNOLOGY: return c.Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // The size in whole millimetres, from 25.4 mm to the inch scaled by ten to stay in integers:
    // 960 pixels at 96 dpi give 960 * 254 / 960 = 254.
    case HORZSIZE: return MulDiv(c.Width, 254, c.DpiX * 10);
    case VERTSIZE: return MulDiv(c.Height, 254, c.DpiY * 10);
    // The page measures exist only for printers; other devices report 0, as does an unknown index.
    case PHYSICALWIDTH: return c.Printer ? c.PhysicalWidth : 0;
    case PHYSICALHEIGHT: return c.Printer ? c.PhysicalHeight : 0;
    case PHYSICALOFFSETX: return c.Printer ? c.PhysicalOffsetX : 0;
    case PHYSICALOFFSETY: return c.Printer ? c.PhysicalOffsetY : 0;
    default: return 0;
  }
}
