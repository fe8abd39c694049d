#pragma once
// Drop shadows of popups: strips of black with a fading alpha along the
// popup's right and bottom edges (and, for a popup opened from an item,
// around the item). Each strip is a tool window of its own that takes no
// input.
//
// Styles: 0 a plain strip in the shadow colour (low colour, or no blending
// available); 1 a per-pixel-alpha window (only where the platform has
// layered windows); 2 the strip blends its alpha pattern over a picture of
// what lies below it when it is erased: the picture is taken just before
// the strip first shows (after the waiting paints ran); where the screen
// cannot be read the strip is erased plain, as in style 0.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/window/Window.h"

// Edges of a strip that get a faded corner.
inline constexpr Integer ppShadowStart = 1, ppShadowEnd = 2;

class TShadow : public TWindow {
  FOLIAN_CLASS(TShadow, TWindow)

 public:
  TShadow(const TRect& bounds, Byte opacity, bool loColor, Integer edges);
  ~TShadow() override;

  Byte Opacity() const { return opacity_; }
  Integer Edges() const { return edges_; }
  Integer Style() const { return style_; }
  // Recorded only: the window layer keeps every window's pixels, so there
  // is nothing to save under a strip.
  bool SaveBits() const { return saveBits_; }
  void SetSaveBits(bool v) { saveBits_ = v; }

  // The strip's alpha pattern, black pixels 0xAA000000, row by row; only
  // alive while rendering or erasing (or after FillBuffer).
  Integer BufferWidth() const { return bufferWidth_; }
  Integer BufferHeight() const { return bufferHeight_; }
  const std::vector<Cardinal>& Buffer() const { return buffer_; }
  // Makes a buffer of the window's size and fills it with the pattern.
  void FillBuffer();

  // Style 1: shows the pattern as the window's per-pixel alpha.
  void Render();
  // Shows the strip below `after` without activating it.
  void ShowBehind(TWndHandle after);

  void WndProc(TMessage& message) override;

 protected:
  // Fills buffer_ (bufferWidth_ x bufferHeight_, all zero) with the pattern.
  virtual void DoFillBuffer() = 0;
  void CreateParams(TCreateParams& params) override;
  void FreeBuffer();

  Integer bufferWidth_ = 0;
  Integer bufferHeight_ = 0;
  std::vector<Cardinal> buffer_;

 private:
  void EraseBlended(TDC& dc);
  // Style 2: what the screen showed under the strip just before it appeared.
  std::unique_ptr<TBitmap> background_;
  Byte opacity_;
  Integer edges_;
  Integer style_ = 0;
  bool saveBits_ = false;
};

// A strip below a popup: fades downwards, corners at its left (start) and
// right (end).
class THorzShadow : public TShadow {
  FOLIAN_CLASS(THorzShadow, TShadow)

 public:
  using TShadow::TShadow;

 protected:
  void DoFillBuffer() override;
};

// A strip right of a popup: fades to the right, corners at its top (start)
// and bottom (end).
class TVertShadow : public TShadow {
  FOLIAN_CLASS(TVertShadow, TShadow)

 public:
  using TShadow::TShadow;

 protected:
  void DoFillBuffer() override;
};

// The strips of one popup.
class TShadows {
 public:
  // r1: the rectangle of the item that opened the popup (may be empty); r2:
  // the popup's bounds; size: the shadow's width.
  TShadows(const TRect& r1, const TRect& r2, Integer size, Byte opacity, bool loColor);
  ~TShadows();
  TShadows(const TShadows&) = delete;
  TShadows& operator=(const TShadows&) = delete;

  // Shows every strip below `after`.
  void Show(TWndHandle after);
  bool SaveBits() const { return saveBits_; }
  void SetSaveBits(bool v);

  TShadow* VertA() const { return vertA_.get(); }
  TShadow* HorzA() const { return horzA_.get(); }
  TShadow* VertB() const { return vertB_.get(); }
  TShadow* HorzB() const { return horzB_.get(); }
  TShadow* VertC() const { return vertC_.get(); }
  TShadow* HorzC() const { return horzC_.get(); }

 private:
  bool saveBits_ = false;
  std::unique_ptr<TShadow> vertA_, horzA_, vertB_, horzB_, vertC_, horzC_;
};
