#pragma once
// Regions: sets of pixels made of rectangles, for clipping device contexts,
// window shapes and the update areas of windows. A region is a value; its
// rectangles never overlap and follow the pixel rule of TRect (a rectangle
// covers Left..Right-1 and Top..Bottom-1).
#include <vector>

#include "platform/graphics/Graphics.h"

// What a region operation leaves: an error, nothing, one rectangle or more.
enum TRegionKind { rkError = 0, rkNull = 1, rkSimple = 2, rkComplex = 3 };

// How two regions combine.
enum TRegionCombine { rcAnd, rcOr, rcXor, rcDiff, rcCopy };

class TRegion {
 public:
  TRegion() = default;
  // The rectangle's pixels (nothing for an empty rectangle).
  explicit TRegion(const TRect& r);
  // The union of the rectangles.
  static TRegion FromRects(const std::vector<TRect>& rects);

  bool IsEmpty() const { return rects_.empty(); }
  TRegionKind Kind() const;
  // The smallest rectangle holding the region ((0,0,0,0) when empty).
  TRect GetBox() const;
  // Non-overlapping rectangles, sorted by rows (top to bottom, then left to right).
  const std::vector<TRect>& Rects() const { return rects_; }
  bool Contains(const TPoint& p) const;
  // True when some pixel of r lies in the region.
  bool Intersects(const TRect& r) const;

  // a op b (rcCopy: a).
  static TRegion Combine(const TRegion& a, const TRegion& b, TRegionCombine op);
  TRegion Intersected(const TRegion& other) const { return Combine(*this, other, rcAnd); }
  TRegion United(const TRegion& other) const { return Combine(*this, other, rcOr); }
  TRegion Subtracted(const TRegion& other) const { return Combine(*this, other, rcDiff); }
  TRegion Xored(const TRegion& other) const { return Combine(*this, other, rcXor); }
  void Offset(Integer dx, Integer dy);

  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  std::vector<TRect> rects_;
};
