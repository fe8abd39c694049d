// Drop shadows of popups.
#include "toolbar/themes/ppVexaShadows.h"

#include <algorithm>
#include <cstdlib>

#include "platform/window/ScreenGrab.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/ppVexaUtils.h"

// Draws popup drop shadows from thin strip windows laid along the right and bottom edges of two
// rectangles. TShadows works out which strips the layout needs, creates them and passes Show and
// SetSaveBits on to them. Each strip picks a drawing style once, when constructed. In style 2 it
// grabs the screen just before it appears and, when erased, darkens that picture through an alpha
// pattern built by DoFillBuffer of the horizontal or vertical class. The pattern buffer is filled
// for one use and freed afterwards, while the grabbed picture stays with the strip.
FOLIAN_IMPLEMENT_CLASS(TShadow, TWindow, nullptr)
FOLIAN_IMPLEMENT_CLASS(THorzShadow, TShadow, nullptr)
FOLIAN_IMPLEMENT_CLASS(TVertShadow, TShadow, nullptr)

namespace {

// The colour bits stay zero, so a pixel is black and only its top byte carries the shadow's
// strength.
Cardinal AlphaPixel(Integer alpha) { return static_cast<Cardinal>(std::clamp(alpha, 0, 255)) << 24; }

// The faded corner's alpha at (x, y) of a w x h corner area, given the two
// distances a and b from the corner's fading point.
Integer CornerAlpha(Integer a, Integer b, Integer s) {
  // With a = 0 this is 256 * b / s, the same falloff as the straight part of a strip, so corner
  // and strip join without a step. For s = 4, a = 0, b = 1 gives e = 64 and alpha 191; a = b = 3
  // gives 288 and so alpha 0. The caller must keep s above zero.
  const Integer e = ((std::max(a, b) + a + b) * 128) / s;
  return e > 254 ? 0 : 255 - e;
}

// One End kind serves both directions because CornerAlpha treats a and b alike; the start corners
// fade towards different sides and need their own kinds.
enum class TCorner { HorzStart, VertStart, End };

// Fills the w x h corner area at (left, top) of the buffer.
void FillCorner(std::vector<Cardinal>& buf, Integer stride, Integer left, Integer top, Integer w, Integer h,
                TCorner kind) {
  // The longer side sets the scale, so a corner shortened by CornerLengths keeps the slope of a
  // full one.
  const Integer s = std::max(w, h);
  if (s <= 0) return;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      Integer a = 0, b = 0;
      switch (kind) {
        case TCorner::HorzStart:
          a = std::abs(x - s + 1);
          b = std::abs(y + s - h);
          break;
        case TCorner::VertStart:
          a = std::abs(y - s + 1);
          b = std::abs(x + s - w);
          break;
        case TCorner::End:
          a = std::abs(x + s - w);
          b = std::abs(y + s - h);
          break;
      }
      buf[static_cast<size_t>((top + y) * stride + left + x)] = AlphaPixel(CornerAlpha(a, b, s));
    }
}

// The lengths of the start and end corners along a strip of length `along`
// and thickness `across`.
void CornerLengths(Integer edges, Integer along, Integer across, Integer& start, Integer& end) {
  start = (edges & ppShadowStart) ? across : 0;
  end = (edges & ppShadowEnd) ? across : 0;
  // Corners must not overlap or run past a short strip. With along = 5 and across = 4, both
  // corners shrink to 2 and one plain line is left between them; a single corner takes the whole
  // length.
  if (along < start + end) {
    if (start > 0 && end > 0) {
      start = along / 2;
      end = along / 2;
    } else if (start > 0) {
      start = along;
    } else {
      end = along;
    }
  }
}

}  // namespace

// ---- TShadow ----------------------------------------------------------------------------------

TShadow::TShadow(const TRect& bounds, Byte opacity, bool loColor, Integer edges)
    : TWindow(nullptr), opacity_(opacity), edges_(edges) {
  SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  SetColor(clBtnShadow);
  // Low colour wins over the blending styles. Style 0 keeps no background picture, so erasing is
  // left to TWindow with the colour set above.
  if (loColor)
    style_ = 0;
  else if (ppLayeredWindowProc && ppAlphaBlendProc)
    style_ = 1;
  else if (ppAlphaBlendProc)
    style_ = 2;
  else
    style_ = 0;
}

// Destroys the window while buffer_ and background_ still exist, since WndProc uses them.
TShadow::~TShadow() { DestroyHandle(); }

void TShadow::CreateParams(TCreateParams& params) {
  TWindow::CreateParams(params);
  const TRect b = BoundsRect();
  params.Kind = wkPopup;
  params.ToolWindow = true;
  params.NoActivate = true;
  // Created hidden so that ShowBehind can grab the screen before the strip covers it.
  params.Visible = false;
  params.X = b.Left;
  params.Y = b.Top;
  params.Width = b.Width();
  params.Height = b.Height();
}

void TShadow::FillBuffer() {
  bufferWidth_ = std::max<Integer>(Width(), 0);
  bufferHeight_ = std::max<Integer>(Height(), 0);
  buffer_.assign(static_cast<size_t>(bufferWidth_) * static_cast<size_t>(bufferHeight_), 0);
  // DoFillBuffer divides by the width or height, so it must not run for an empty strip.
  if (bufferWidth_ > 0 && bufferHeight_ > 0) DoFillBuffer();
}

void TShadow::FreeBuffer() {
  buffer_.clear();
  // clear() alone keeps the capacity; this asks for the memory back too.
  buffer_.shrink_to_fit();
  bufferWidth_ = bufferHeight_ = 0;
}

void TShadow::Render() {
  // Per-pixel-alpha windows exist only where ppLayeredWindowProc is bound; no
  // such window exists on this platform, so there is nothing to hand the
  // pattern to and the buffer is dropped again.
  if (style_ != 1) return;
  FillBuffer();
  FreeBuffer();
}

void TShadow::ShowBehind(TWndHandle after) {
  // Only a hidden strip takes a new picture; a visible one would capture its own shadow and darken
  // it again.
  if (style_ == 2 && !Visible()) {
    // Bring the windows below up to date and keep a picture of them to blend
    // over when the strip is erased.
    ppFlushPaintMessages();
    background_ = std::make_unique<TBitmap>();
    // Without a picture, WM_ERASEBKGND falls through to the inherited handling.
    if (!wm::GrabScreen(BoundsRect(), *background_)) background_.reset();
  }
  wm::SetWindowPos(Handle(), after, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

// Needs background_ to be present and of the window's size, which WndProc checks first, because
// its rows are read as 32-bit pixels across the full strip width.
void TShadow::EraseBlended(TDC& dc) {
  FillBuffer();
  const Integer w = bufferWidth_, h = bufferHeight_;
  TBitmap out;
  out.SetPixelFormat(pf32bit);
  out.SetSize(w, h);
  const Cardinal opacity = opacity_;
  for (Integer y = 0; y < h; ++y) {
    const auto* under = static_cast<const Cardinal*>(background_->ScanLine(y));
    auto* line = static_cast<Cardinal*>(out.ScanLine(y));
    for (Integer x = 0; x < w; ++x) {
      // Black source with per-pixel alpha, scaled by the constant opacity.
      const Cardinal a = buffer_[static_cast<size_t>(y * w + x)] >> 24;
      // Adding 127 rounds the division to the nearest value. Alpha 255 at opacity 128 gives ea =
      // 128, and a channel of 200 then becomes (200 * 127 + 127) / 255 = 100.
      const Cardinal ea = (a * opacity + 127) / 255;
      const Cardinal p = under[x];
      auto darken = [ea](Cardinal ch) { return (ch * (255 - ea) + 127) / 255; };
      line[x] = 0xFF000000u | (darken((p >> 16) & 0xFF) << 16) | (darken((p >> 8) & 0xFF) << 8) | darken(p & 0xFF);
    }
  }
  out.NotifyChanged();
  FreeBuffer();
  TDC src(out);
  dc.BitBlt(0, 0, w, h, &src, 0, 0, SRCCOPY);
}

void TShadow::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCHITTEST:
      // Keeps the strip out of hit testing, so the mouse acts on what lies beneath the shadow.
      message.Result = HTTRANSPARENT;
      return;
    case WM_ERASEBKGND:
      // A strip resized since the grab no longer matches its picture and is erased the inherited
      // way.
      if (style_ == 2 && background_ && background_->GetWidth() == Width() &&
          background_->GetHeight() == Height()) {
        EraseBlended(*reinterpret_cast<TDC*>(message.WParam));
        message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TWindow::WndProc(message);
}

void THorzShadow::DoFillBuffer() {
  const Integer w = bufferWidth_, h = bufferHeight_;
  Integer start = 0, end = 0;
  CornerLengths(Edges(), w, h, start, end);
  FillCorner(buffer_, w, 0, 0, start, h, TCorner::HorzStart);
  for (Integer y = 0; y < h; ++y) {
    // Fades downwards from the popup's edge: a height of 4 gives alphas 255, 191, 127 and 63.
    const Cardinal p = AlphaPixel(255 - y * 256 / h);
    for (Integer x = start; x < w - end; ++x) buffer_[static_cast<size_t>(y * w + x)] = p;
  }
  FillCorner(buffer_, w, w - end, 0, end, h, TCorner::End);
}

// The horizontal fill with its axes swapped: the corners lie along the height and the alpha falls
// from left to right.
void TVertShadow::DoFillBuffer() {
  const Integer w = bufferWidth_, h = bufferHeight_;
  Integer start = 0, end = 0;
  CornerLengths(Edges(), h, w, start, end);
  FillCorner(buffer_, w, 0, 0, w, start, TCorner::VertStart);
  for (Integer y = start; y < h - end; ++y)
    for (Integer x = 0; x < w; ++x) buffer_[static_cast<size_t>(y * w + x)] = AlphaPixel(255 - x * 256 / w);
  FillCorner(buffer_, w, 0, h - end, w, end, TCorner::End);
}

// ---- TShadows ---------------------------------------------------------------------------------

TShadows::TShadows(const TRect& r1, const TRect& r2, Integer size, Byte opacity, bool loColor) {
  Integer s = size;
  // Unblended shadows are half as wide. A size of 1 becomes 0, which leaves every strip empty and
  // so none is created.
  if (loColor || (!ppLayeredWindowProc && !ppAlphaBlendProc)) s /= 2;
  // A strip whose rectangle has no area (an opener or popup smaller than the
  // shadow) is left out.
  auto horz = [&](std::unique_ptr<TShadow>& strip, const TRect& r, Integer edges) {
    if (!IsRectEmpty(r)) strip = std::make_unique<THorzShadow>(r, opacity, loColor, edges);
  };
  auto vert = [&](std::unique_ptr<TShadow>& strip, const TRect& r, Integer edges) {
    if (!IsRectEmpty(r)) strip = std::make_unique<TVertShadow>(r, opacity, loColor, edges);
  };
  const bool e1 = IsRectEmpty(r1), e2 = IsRectEmpty(r2);
  constexpr Integer both = ppShadowStart | ppShadowEnd;
  if (e1 && e2) {
    // no strips
  } else if (e1 || e2) {
    // With one usable rectangle, the right strip stops at its bottom edge and the bottom strip
    // runs on by s, covering the outer corner once.
    const TRect& r = e1 ? r2 : r1;
    vert(vertA_, TRect{r.Right, r.Top + s, r.Right + s, r.Bottom}, ppShadowStart);
    horz(horzA_, TRect{r.Left + s, r.Bottom, r.Right + s, r.Bottom + s}, both);
  } else if (r2.Top + 2 < r1.Bottom && r1.Top < r2.Bottom - 2) {
    // Rectangles that also share more than two columns get no strips.
    const bool overlapH = r2.Left + 2 < r1.Right && r1.Left < r2.Right - 2;
    if (!overlapH) {
      // a is the right-hand rectangle and b the left-hand one. The right edge of b casts a shadow
      // only above and below a.
      const TRect& a = r1.Left > r2.Left ? r1 : r2;
      const TRect& b = r1.Left > r2.Left ? r2 : r1;
      if (b.Top + s < a.Top) vert(vertA_, TRect{b.Right, b.Top + s, b.Right + s, a.Top}, ppShadowStart);
      vert(vertB_, TRect{a.Right, a.Top + s, a.Right + s, a.Bottom + s}, both);
      horz(horzA_, TRect{b.Left + s, b.Bottom, b.Right, b.Bottom + s}, ppShadowStart);
      if (a.Bottom < b.Bottom) vert(vertC_, TRect{b.Right, a.Bottom, b.Right + s, b.Bottom + s}, both);
      // If a reaches more than s below b, its bottom shadow begins with a faded corner; otherwise
      // it starts flush and unfaded, next to the shadow under b.
      if (b.Bottom + s < a.Bottom)
        horz(horzB_, TRect{a.Left + s, a.Bottom, a.Right, a.Bottom + s}, ppShadowStart);
      else
        horz(horzB_, TRect{a.Left, a.Bottom, a.Right, a.Bottom + s}, 0);
    }
  } else {
    // a is the lower rectangle and b the upper one; the side-by-side rules apply with the axes
    // exchanged.
    const TRect& a = r1.Top > r2.Top ? r1 : r2;
    const TRect& b = r1.Top > r2.Top ? r2 : r1;
    if (b.Left + s < a.Left) horz(horzA_, TRect{b.Left + s, b.Bottom, a.Left, b.Bottom + s}, ppShadowStart);
    horz(horzB_, TRect{a.Left + s, a.Bottom, a.Right + s, a.Bottom + s}, both);
    vert(vertA_, TRect{b.Right, b.Top + s, b.Right + s, b.Bottom}, ppShadowStart);
    if (a.Right < b.Right) horz(horzC_, TRect{a.Right, b.Bottom, b.Right + s, b.Bottom + s}, both);
    if (b.Right + s < a.Right)
      vert(vertB_, TRect{a.Right, a.Top + s, a.Right + s, a.Bottom}, ppShadowStart);
    else
      vert(vertB_, TRect{a.Right, a.Top + 1, a.Right + s, a.Bottom}, 0);
  }
  for (TShadow* strip : {vertA_.get(), horzA_.get(), vertB_.get(), horzB_.get(), vertC_.get(), horzC_.get()})
    if (strip) strip->Render();
  // Must follow the creation of the strips, as the flag is handed to those that exist.
  SetSaveBits(true);
}

TShadows::~TShadows() {
  // Releases the strips in the reverse of the order in which Show displays them.
  horzC_.reset();
  vertC_.reset();
  horzB_.reset();
  vertB_.reset();
  horzA_.reset();
  vertA_.reset();
}

void TShadows::Show(TWndHandle after) {
  // Layouts leave some strips null, hence the test. In style 2 each strip grabs the screen after
  // the earlier ones were shown.
  for (TShadow* strip : {vertA_.get(), horzA_.get(), vertB_.get(), horzB_.get(), vertC_.get(), horzC_.get()})
    if (strip) strip->ShowBehind(after);
}

void TShadows::SetSaveBits(bool v) {
  saveBits_ = v;
  for (TShadow* strip : {vertA_.get(), horzA_.get(), vertB_.get(), horzB_.get(), vertC_.get(), horzC_.get()})
    if (strip) strip->SetSaveBits(v);
}
