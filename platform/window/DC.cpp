// Device contexts: construction, the target that maps and clips every
// drawing, saved states, coordinates and clipping.
#include "platform/window/DC.h"

#include <QPainter>
#include <QRegion>

#include "platform/graphics/GuiSystem.h"
#include "platform/internal/CanvasImpl.h"
#include "platform/internal/DCQt.h"
#include "platform/internal/DCPrivate.h"

// Gives a canvas a coordinate mapping, a clip and a stack of saved states on top of some device
// target. The constructors end in Init, which stores the device and then attaches a Target as the
// canvas's own target. Each drawing reaches Target::Paint, which reads the origins and the clip
// from the DC at that moment and passes the operation on to the device, so the setters only change
// fields. The clip is kept in device coordinates; rectangles arrive in logical ones and go through
// LPtoDP first.
FOLIAN_IMPLEMENT_CLASS(TDC, TCanvas, nullptr)

namespace {

// Forwards to another canvas's current device.
class TCanvasForwarder : public TCanvasTarget {
 public:
  explicit TCanvasForwarder(TCanvas* c) : canvas_(c) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    if (TCanvasTarget* t = Target()) t->Paint(op);
  }
  TDeviceCaps Caps() const override {
    TCanvasTarget* t = Target();
    return t ? t->Caps() : TDeviceCaps{};
  }
  QImage Pixels() const override {
    TCanvasTarget* t = Target();
    return t ? t->Pixels() : QImage();
  }

 private:
  // Looks the target up on each call instead of keeping it, so a canvas that changes its device is
  // followed. The second lookup can still give null, which is why the callers test the result.
  TCanvasTarget* Target() const {
    if (TCanvasTarget* t = GetCanvasTarget(*canvas_)) return t;
    canvas_->GetDeviceCaps(LOGPIXELSY);  // makes the device or raises
    return GetCanvasTarget(*canvas_);
  }
  TCanvas* canvas_;
};

}  // namespace

// The DC's face towards its canvas part: every drawing of the canvas goes
// through the DC's mapping and clip to the device.
class TDC::Target : public TCanvasTarget {
 public:
  explicit Target(TDC* dc) : dc_(dc) {}
  // The order of the steps matters: the clip is in DC device coordinates, so it is set after the
  // move to the origin but before the logical shift. With device origin (10,20), window origin
  // (5,0) and viewport origin (0,0), logical (7,3) becomes device (2,3) and lands on target pixel
  // (12,23).
  void Paint(const std::function<void(QPainter&)>& op) override {
    TDC* dc = dc_;
    const QRegion clip = ToQRegion(dc->EffectiveClip());
    if (clip.isEmpty()) return;
    const QPoint origin(dc->deviceOrigin_.X, dc->deviceOrigin_.Y);
    const QPoint shift(dc->viewportOrg_.X - dc->windowOrg_.X, dc->viewportOrg_.Y - dc->windowOrg_.Y);
    const QPoint brushOrg(dc->brushOrg_.X, dc->brushOrg_.Y);
    dc->device_->Paint([&](QPainter& p) {
      p.save();
      p.translate(origin);
      // Intersecting keeps a clip the painter already has; replacing it would let drawing escape
      // the device's own limits.
      p.setClipRegion(clip, Qt::IntersectClip);
      p.translate(shift);
      // Qt takes the brush origin in the shifted coordinates, so the shift is subtracted to keep
      // it fixed in device pixels: brush origin (3,3) with shift (-5,0) is set as (8,3).
      p.setBrushOrigin(brushOrg - shift);
      op(p);
      p.restore();
    });
  }
  TDeviceCaps Caps() const override { return dc_->device_->Caps(); }
  // The DC's surface: device pixel (0,0) at the image's top-left.
  QImage Pixels() const override {
    const QImage all = dc_->device_->Pixels();
    if (all.isNull()) return all;
    const QPoint o(dc_->deviceOrigin_.X, dc_->deviceOrigin_.Y);
    if (o.isNull()) return all;
    // Cuts off what lies before the origin: a 100 pixel wide image with the origin at x = 30
    // leaves 70 columns.
    return all.copy(QRect(o, QSize(std::max(0, all.width() - o.x()), std::max(0, all.height() - o.y()))));
  }

 private:
  TDC* dc_;
};

// One level of SaveDC. State added to the DC needs a field here and a line in both SaveDC and
// RestoreDC, or it leaks past a restore.
struct TDC::State {
  TFont font;
  TPen pen;
  TBrush brush;
  TPoint penPos;
  bool hasClip = false;
  TRegion clip;
  TPoint windowOrg, viewportOrg, brushOrg;
  TColor textColor = clBlack, bkColor = clWhite;
  Cardinal textAlign = 0;
  Integer escapement = 0;
};

TDC::TDC(TCanvas& canvas) {
  GetFont()->Assign(canvas.GetFont());
  GetPen()->Assign(canvas.GetPen());
  GetBrush()->Assign(canvas.GetBrush());
  std::optional<TRegion> sys;
  // The right edge is computed as left plus width because QRect::right() is the last pixel inside:
  // left 10 and width 5 give right() 14, while the region needs 15.
  if (const std::optional<QRect>& c = canvas.Impl()->clip)
    sys = TRegion(Rect(c->left(), c->top(), c->left() + c->width(), c->top() + c->height()));
  // The pointer to the local region is enough, since Init copies the region before it returns.
  Init(std::make_shared<TCanvasForwarder>(&canvas), TPoint{}, sys ? &*sys : nullptr);
}

TDC::TDC(TBitmap& bitmap) {
  bitmap_ = &bitmap;
  Init(std::make_shared<TCanvasForwarder>(bitmap.GetCanvas()), TPoint{}, nullptr);
}

TDC::TDC(std::shared_ptr<TCanvasTarget> target, TPoint origin, const TRegion* systemClip) {
  Init(std::move(target), origin, systemClip);
}

TDC::~TDC() {
  // Detach first: the canvas part must not reach the target while the DC goes.
  SetCanvasTarget(*this, nullptr);
}

// Retarget comes last because the new Target reads the device, origin and system clip from this
// object as soon as something is drawn.
void TDC::Init(std::shared_ptr<TCanvasTarget> device, TPoint origin, const TRegion* systemClip) {
  EnsureGuiSystem();
  device_ = std::move(device);
  deviceOrigin_ = origin;
  hasSystemClip_ = systemClip != nullptr;
  if (systemClip) systemClip_ = *systemClip;
  Retarget();
}

void TDC::Retarget() { SetCanvasTarget(*this, std::make_shared<Target>(this)); }

// Attaches a new Target when the canvas has lost its handle; the device, mapping and clip are kept
// in the DC and so survive this.
void TDC::CreateHandle() {
  if (device_ && !HandleAllocated()) Retarget();
}

std::unique_ptr<TDC> TDC::CreateMemoryDC(Integer width, Integer height, bool monochrome) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(monochrome ? pf1bit : pf32bit);
  bmp->SetSize(std::max<Integer>(0, width), std::max<Integer>(0, height));
  auto dc = std::make_unique<TDC>(*bmp);
  // Moving the pointer leaves the bitmap at its address, so bitmap_ and the forwarder stay valid.
  // ownBitmap_ is declared before the DC's other members and is therefore destroyed after them.
  dc->ownBitmap_ = std::move(bmp);
  return dc;
}

// A bitmap answers by its own flag; other devices count as monochrome when they report one bit per
// pixel.
bool TDC::IsMonochrome() const {
  if (bitmap_) return bitmap_->GetMonochrome();
  return device_ && device_->Caps().BitsPixel == 1;
}

// The part of the surface right of and below the DC's origin; an origin beyond the surface gives
// 0, not a negative size.
TSize TDC::GetDeviceSize() {
  const TDeviceCaps c = device_->Caps();
  return TSize{std::max<Integer>(0, c.Width - deviceOrigin_.X), std::max<Integer>(0, c.Height - deviceOrigin_.Y)};
}

// ---- state -------------------------------------------------------------------------------

Integer TDC::SaveDC() {
  auto s = std::make_unique<State>();
  // Same resolution first, so the copy keeps Height exactly.
  s->font.SetPixelsPerInch(GetFont()->GetPixelsPerInch());
  s->font.Assign(GetFont());
  s->pen.Assign(GetPen());
  s->brush.Assign(GetBrush());
  s->penPos = GetPenPos();
  s->hasClip = hasClip_;
  s->clip = clip_;
  s->windowOrg = windowOrg_;
  s->viewportOrg = viewportOrg_;
  s->brushOrg = brushOrg_;
  s->textColor = textColor_;
  s->bkColor = bkColor_;
  s->textAlign = textAlign_;
  s->escapement = escapement_;
  saved_.push_back(std::move(s));
  // The level is the new stack depth, so the first save answers 1 and the entry of level n sits at
  // index n - 1.
  return static_cast<Integer>(saved_.size());
}

// Negative levels count back from the top: with three saved states, -1 means level 3 and -3 means
// level 1, while -4 gives 0 and fails. A failed call changes nothing.
bool TDC::RestoreDC(Integer level) {
  const Integer count = static_cast<Integer>(saved_.size());
  const Integer target = level < 0 ? count + level + 1 : level;
  if (level == 0 || target < 1 || target > count) return false;
  // Taken out before the resize, which destroys this entry and the later ones. Restoring level 1
  // of 3 therefore leaves an empty stack.
  std::unique_ptr<State> s = std::move(saved_[static_cast<size_t>(target - 1)]);
  saved_.resize(static_cast<size_t>(target - 1));
  GetFont()->Assign(&s->font);
  GetPen()->Assign(&s->pen);
  GetBrush()->Assign(&s->brush);
  SetPenPos(s->penPos);
  hasClip_ = s->hasClip;
  clip_ = s->clip;
  windowOrg_ = s->windowOrg;
  viewportOrg_ = s->viewportOrg;
  brushOrg_ = s->brushOrg;
  textColor_ = s->textColor;
  bkColor_ = s->bkColor;
  textAlign_ = s->textAlign;
  escapement_ = s->escapement;
  return true;
}

// ---- coordinates ------------------------------------------------------------------------

TPoint TDC::SetWindowOrg(TPoint p) {
  const TPoint old = windowOrg_;
  windowOrg_ = p;
  return old;
}

TPoint TDC::OffsetWindowOrg(Integer dx, Integer dy) {
  return SetWindowOrg(TPoint{windowOrg_.X + dx, windowOrg_.Y + dy});
}

TPoint TDC::SetViewportOrg(TPoint p) {
  const TPoint old = viewportOrg_;
  viewportOrg_ = p;
  return old;
}

TPoint TDC::OffsetViewportOrg(Integer dx, Integer dy) {
  return SetViewportOrg(TPoint{viewportOrg_.X + dx, viewportOrg_.Y + dy});
}

// Only a shift, with no scaling: window origin 5 and viewport origin 20 take logical x = 7 to
// device x = 22, and DPtoLP takes it back.
TPoint TDC::LPtoDP(TPoint p) const {
  return TPoint{p.X - windowOrg_.X + viewportOrg_.X, p.Y - windowOrg_.Y + viewportOrg_.Y};
}

TPoint TDC::DPtoLP(TPoint p) const {
  return TPoint{p.X + windowOrg_.X - viewportOrg_.X, p.Y + windowOrg_.Y - viewportOrg_.Y};
}

// Maps the two corners separately and keeps their order, so a reversed rectangle stays reversed.
// Code that builds a region from the result passes it through NormalRect first.
TRect TDC::LPtoDP(const TRect& r) const {
  const TPoint a = LPtoDP(r.TopLeft()), b = LPtoDP(r.BottomRight());
  return Rect(a.X, a.Y, b.X, b.Y);
}

TRect TDC::DPtoLP(const TRect& r) const {
  const TPoint a = DPtoLP(r.TopLeft()), b = DPtoLP(r.BottomRight());
  return Rect(a.X, a.Y, b.X, b.Y);
}

TPoint TDC::SetBrushOrg(TPoint p) {
  const TPoint old = brushOrg_;
  brushOrg_ = p;
  return old;
}

// ---- clipping ----------------------------------------------------------------------------

namespace {

// Stands for "everything" where a region must be combined with no region.
const TRect kEverything = Rect(-(1 << 24), -(1 << 24), 1 << 24, 1 << 24);

// Swaps reversed edges: (10,0,4,5) becomes (4,0,10,5).
TRect NormalRect(const TRect& r) {
  return Rect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
              std::max(r.Top, r.Bottom));
}

}  // namespace

// Recomputed on each call, so a change of the device's size is seen at once. The surface is
// expressed relative to the DC's origin: origin x = 30 on a 100 pixel wide device gives -30 to 70,
// so without a system clip drawing may also reach left of the origin.
TRegion TDC::EffectiveClip() {
  const TDeviceCaps c = device_->Caps();
  TRegion r(Rect(-deviceOrigin_.X, -deviceOrigin_.Y, c.Width - deviceOrigin_.X, c.Height - deviceOrigin_.Y));
  if (hasSystemClip_) r = r.Intersected(systemClip_);
  if (hasClip_) r = r.Intersected(clip_);
  return r;
}

TRegionKind TDC::IntersectClipRect(const TRect& r) {
  const TRegion add(NormalRect(LPtoDP(r)));
  // Without a clip region the rectangle itself becomes the clip; the default clip_ must not be
  // intersected, as hasClip_ says it does not count.
  clip_ = hasClip_ ? clip_.Intersected(add) : add;
  hasClip_ = true;
  // The answer describes what is left after the surface and the system clip too, not clip_ alone.
  return EffectiveClip().Kind();
}

TRegionKind TDC::ExcludeClipRect(const TRect& r) {
  const TRegion cut(NormalRect(LPtoDP(r)));
  // Nothing can be cut out of a missing region, so the cut is made from the huge rectangle;
  // EffectiveClip limits the result to the surface later.
  clip_ = (hasClip_ ? clip_ : TRegion(kEverything)).Subtracted(cut);
  hasClip_ = true;
  return EffectiveClip().Kind();
}

TRegionKind TDC::SelectClipRgn(const TRegion* rgn) {
  hasClip_ = rgn != nullptr;
  clip_ = rgn ? *rgn : TRegion();
  return EffectiveClip().Kind();
}

TRegionKind TDC::ExtSelectClipRgn(const TRegion* rgn, TRegionCombine op) {
  if (!rgn) {
    // Only a copy has a meaning without a region, namely removing the clip; with other operations
    // the current clip stays as it was.
    if (op != rcCopy) return rkError;
    return SelectClipRgn(nullptr);
  }
  if (op == rcCopy) return SelectClipRgn(rgn);
  clip_ = TRegion::Combine(hasClip_ ? clip_ : TRegion(kEverything), *rgn, op);
  hasClip_ = true;
  return EffectiveClip().Kind();
}

TRegionKind TDC::OffsetClipRgn(Integer dx, Integer dy) {
  // Moves the selected region only; the system clip belongs to the surface and stays in place.
  if (hasClip_) clip_.Offset(dx, dy);
  return EffectiveClip().Kind();
}

bool TDC::GetClipRgn(TRegion& rgn) const {
  // Without a selected region the caller's object is left untouched, even when a system clip is in
  // force.
  if (!hasClip_) return false;
  rgn = clip_;
  return true;
}

TRegionKind TDC::GetClipBox(TRect& r) {
  const TRegion eff = EffectiveClip();
  // Answers the bounding box, which for a clip of several parts also covers points that cannot be
  // drawn on; PtVisible tests the exact region.
  r = eff.IsEmpty() ? TRect{} : DPtoLP(eff.GetBox());
  return eff.Kind();
}

bool TDC::PtVisible(Integer x, Integer y) { return EffectiveClip().Contains(LPtoDP(TPoint{x, y})); }

bool TDC::RectVisible(const TRect& r) { return EffectiveClip().Intersects(NormalRect(LPtoDP(r))); }

TRect TDC::GetClipRect() {
  TRect r;
  GetClipBox(r);
  return r;
}

// Replaces the clip region, whereas IntersectClipRect can only narrow it.
void TDC::SetClipRect(const TRect& r) {
  const TRegion rgn(NormalRect(LPtoDP(r)));
  SelectClipRgn(&rgn);
}

void TDC::ResetClipRect() { SelectClipRgn(nullptr); }

// ---- colours -----------------------------------------------------------------------------

TColor TDC::SetTextColor(TColor c) {
  const TColor old = textColor_;
  textColor_ = c;
  return old;
}

TColor TDC::SetBkColor(TColor c) {
  const TColor old = bkColor_;
  bkColor_ = c;
  return old;
}

// ---- Qt-side construction ---------------------------------------------------------------

std::unique_ptr<TDC> CreateImageDC(QImage* image, QPoint origin, const QRegion* systemClip) {
  const TRegion sys = systemClip ? FromQRegion(*systemClip) : TRegion();
  // A null clip and an empty one differ: null means no limit beyond the surface, while an empty
  // region stops all drawing.
  return std::make_unique<TDC>(MakeDeviceTarget(image), TPoint{origin.x(), origin.y()},
                               systemClip ? &sys : nullptr);
}

std::unique_ptr<TDC> CreatePainterDC(QPainter* painter, QPoint origin, const QRegion* systemClip) {
  const TRegion sys = systemClip ? FromQRegion(*systemClip) : TRegion();
  return std::make_unique<TDC>(MakePainterTarget(painter), TPoint{origin.x(), origin.y()},
                               systemClip ? &sys : nullptr);
}
