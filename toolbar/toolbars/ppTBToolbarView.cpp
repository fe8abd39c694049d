// The toolbar's view, the chevron item and viewer, and the measurement and
// floating-shape routines of a toolbar.
#include "toolbar/toolbars/ppTBToolbarView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gui/Controls.h"
#include "platform/core/ScopeGuard.h"
#include "toolbar/support/ppTBUtils.h"

// Lays out a toolbar's items, paints its chevron and works out the sizes a toolbar can take when
// docked or floating. TppTBToolbarView runs the base layout and trades results with its host: it
// takes a minimum size, font and chevron item from it, and hands the finished size back through
// AutoSize. Without a host, layout and font fall back to the base view. For a floating resize,
// ppTBCollectFloatingSizes builds a list of shapes, one-row shape first, and TppTBFloatingSizer
// needs that order when it is constructed. Track then turns each cursor position into one of those
// shapes and a wrap width.
FOLIAN_IMPLEMENT_CLASS(TppTBToolbarView, TppTBView, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBChevronItem, TppTBCustomItem, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppTBChevronItemViewer, TppTBItemViewer, nullptr)

// ---- the view -------------------------------------------------------------------------

TppTBToolbarView::TppTBToolbarView(TComponent* AOwner, IppTBToolbarViewHost* AHost,
                                   TppTBCustomItem* AParentItem, TWindow* AWindow,
                                   bool AUsePriorityList)
    : TppTBView(AOwner, nullptr, AParentItem, AWindow, true, false, AUsePriorityList), host_(AHost) {
  // The base built its viewers before the host (and so the chevron item)
  // was known.
  if (host_ && host_->ToolbarChevronItem()) RebuildViewers();
}

// The base size goes to the host unclamped; just the width and height are raised to minimum_. With
// a minimum of 23 by 22, content of 10 by 30 is reported as 23 by 30.
void TppTBToolbarView::AutoSize(Integer AWidth, Integer AHeight) {
  if (host_)
    host_->ToolbarContentSized(BaseSize(), std::max(AWidth, minimum_.X), std::max(AHeight, minimum_.Y));
}

void TppTBToolbarView::Relayout(TPoint& ASize) {
  if (!host_) {
    TppTBView::Relayout(ASize);
    return;
  }
  // The granted length belongs to the arrangement that set it; a new
  // layout waits for the dock to grant again.
  host_->ToolbarClearShrinkLimit();
  TPoint minimum{0, 0};
  host_->ToolbarMinimumLayoutSize(minimum);
  // The lock is a counter in the host, so each lock needs its unlock; the scope guard releases it
  // even if the base layout throws. Guards run in reverse order, so minimum_ is restored before
  // the lock is released.
  host_->ToolbarLockLayout(true);
  ScopeExit unlock([&] {
    if (host_) host_->ToolbarLockLayout(false);
  });
  // The base answers the laid-out size to AutoSize; the minimum applies
  // there too.
  const TPoint savedMinimum = minimum_;
  minimum_ = minimum;
  ScopeExit restore([&] { minimum_ = savedMinimum; });
  TppTBView::Relayout(ASize);
  ASize.X = std::max(ASize.X, minimum.X);
  ASize.Y = std::max(ASize.Y, minimum.Y);
}

// Clears the limit before the base marks the layout, so a length granted for the old items cannot
// clip the new ones. With a limit of 0, ppTBChevronLength answers 0, which means no clipping.
void TppTBToolbarView::MarkLayoutStale() {
  if (host_) host_->ToolbarClearShrinkLimit();
  TppTBView::MarkLayoutStale();
}

TppTBCustomItem* TppTBToolbarView::FindChevronItem() {
  return host_ ? host_->ToolbarChevronItem() : nullptr;
}

TFont* TppTBToolbarView::GetFont() {
  if (host_)
    if (TFont* f = host_->ToolbarFont()) return f;
  return TppTBView::GetFont();
}

// Keeps just the size of the pass; base size and change flag are dropped. The row count lands in
// lastRows_, which the next call overwrites, so read it before measuring again.
TPoint TppTBToolbarView::LayOutRows(TppTBViewAxis AOrientation, Integer AWrapOffset,
                                    Integer AChevronOffset, Integer AChevronSize) {
  TPoint size, base;
  bool changed = false;
  LayOutViewers(false, AOrientation, AWrapOffset, AChevronOffset, AChevronSize, size, base, changed);
  lastRows_ = LastLayoutRowCount();
  return size;
}

// ---- the chevron ----------------------------------------------------------------------

std::string ppTBShortHint(const std::string& Hint) { return GetShortHint(Hint); }

TppTBChevronItem::TppTBChevronItem(TComponent* AOwner) : TppTBCustomItem(AOwner) {
  SetItemStyle(ItemStyle() + TppTBItemBehaviour{ibOpensSubmenu, ibManualOpen});
  SetChevronHint(ppTBChevronHintText);
}

// The caption follows the hint. Ampersands are doubled so that they show as text instead of
// marking an accelerator: "Fonts & Colors" becomes "Fonts && Colors".
void TppTBChevronItem::SetChevronHint(const std::string& Value) {
  SetHint(Value);
  SetCaption(ppDoubleAmpersands(ppTBShortHint(Value)));
}

TppTBItemViewerClass TppTBChevronItem::ViewerClassFor(TppTBView*) {
  return &ppTBNewViewer<TppTBChevronItemViewer>;
}

namespace {

// Paints the set bits of an 8-row glyph (rows high bit left) in a colour:
// the bits become 1s of a monochrome source, and DSPDxax puts the brush
// where the source is 1 (text colour black, background white).
void DrawGlyph(TDC& Canvas, const Byte* Rows, const TRect& R, TColor Color) {
  // The glyph is copied unscaled from the top left of an 8 by 8 mask, so a smaller rectangle crops
  // it: one 5 wide and 8 high uses the left five columns. R must not exceed 8 in either direction.
  const Integer w = R.Width(), h = R.Height();
  if (w <= 0 || h <= 0) return;
  auto mask = TDC::CreateMemoryDC(8, 8, true);
  mask->FillRect(Rect(0, 0, 8, 8), clBlack);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x)
      if (Rows[y] & (0x80 >> x)) mask->SetPixels(x, y, clWhite);
  TBrush saved;
  saved.Assign(Canvas.GetBrush());
  // These colours decide how the monochrome mask converts: 0 bits must turn black and 1 bits
  // white, or the raster operation would blend instead of leaving the background untouched. Brush
  // and both colours are put back afterwards because the canvas belongs to the caller.
  const TColor savedText = Canvas.SetTextColor(clBlack);
  const TColor savedBk = Canvas.SetBkColor(clWhite);
  Canvas.GetBrush()->SetColor(Color);
  Canvas.GetBrush()->SetStyle(bsSolid);
  Canvas.BitBlt(R.Left, R.Top, w, h, mask.get(), 0, 0, ROP_DSPDxax);
  Canvas.GetBrush()->Assign(&saved);
  Canvas.SetTextColor(savedText);
  Canvas.SetBkColor(savedBk);
}

}  // namespace

void TppTBChevronItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected,
                                   bool IsPushed, bool) {
  const TRect& R = ClientAreaRect;
  const bool enabled = item_->GetEnabled();
  const bool designing = view_->ComponentState().Contains(csDesigning);
  if (enabled) {
    if (IsPushed)
      Canvas.DrawEdge(R, BDR_SUNKENOUTER, BF_RECT);
    else if (IsSelected && !designing)
      Canvas.DrawEdge(R, BDR_RAISEDINNER, BF_RECT);
  }
  const bool vertical = view_->GetOrientation() == vaVertical;
  // The glyph is 5 by 8 when vertical and 8 by 5 otherwise. A vertical area from 0,0 to 22,12 puts
  // it at 13,2 to 18,10.
  TRect g = vertical ? Rect(R.Right - 9, R.Top + 2, R.Right - 4, R.Top + 10)
                     : Rect(R.Left + 2, 4, R.Left + 10, 9);
  if (IsPushed) OffsetRect(g, 1, 1);
  const Byte* glyph = vertical ? ppTBChevronGlyphVert : ppTBChevronGlyphHorz;
  if (enabled) {
    DrawGlyph(Canvas, glyph, g, clBtnText);
  } else {
    // The highlight copy is drawn first, one pixel lower, so the shadow copy wins where they
    // overlap and the glyph looks etched.
    TRect low = g;
    OffsetRect(low, 0, 1);
    DrawGlyph(Canvas, glyph, low, clBtnHighlight);
    DrawGlyph(Canvas, glyph, g, clBtnShadow);
  }
}

// ---- measurement ----------------------------------------------------------------------

TppTBViewAxis ppTBOrientationForDockType(Integer DockType) {
  if (DockType == ppDockTypeFloating) return vaFloating;
  if (DockType == ppDockTypeVertical) return vaVertical;
  return vaHorizontal;
}

// A floating toolbar uses its own wrap width whatever the mode. In a dock, 0 means no wrapping; in
// wrap mode a dock length of 400 with a frame of 12 leaves 388 for items.
Integer ppTBWrapLength(TppTBShrinkMode Mode, bool HasDock, Integer DockClientLength,
                       Integer FrameLength, Integer FloatWrapWidth) {
  if (!HasDock) return FloatWrapWidth;
  if (Mode != tbsmWrap) return 0;
  return DockClientLength - FrameLength;
}

// A limit of 200 with a frame of 12 leaves 188. A limit no larger than the frame gives 0, the same
// answer as no clipping.
Integer ppTBChevronLength(TppTBShrinkMode Mode, bool InCurrentDock, Integer ShrinkLimit,
                          Integer FrameLength) {
  if (Mode != tbsmChevron || !InCurrentDock) return 0;
  return std::max(0, ShrinkLimit - FrameLength);
}

// Reserves room for the top-priority length, the frame and the chevron together.
Integer ppTBMinimumLength(Integer TopPriorityLength, Integer FrameLength) {
  return TopPriorityLength + FrameLength + ppTBChevronSize;
}

std::vector<TPoint> ppTBCollectFloatingSizes(Integer MinWidth, const TppTBFloatingMeasure& Measure) {
  std::vector<TPoint> sizes;
  // The one-row shape is always measured without a wrap width, whatever
  // the toolbar's current one.
  const TppTBFloatingShape one = Measure(0);
  sizes.push_back(one.Size);
  Integer lastRows = 1;
  // Searches downwards from just under the one-row width. A result narrower than w moves w
  // straight to that width, which is then measured again before it is recorded; a result wider
  // than w means the content cannot shrink further. Either way w falls or the loop ends.
  Integer w = one.Size.X - 1;
  while (w >= MinWidth) {
    const TppTBFloatingShape s = Measure(w);
    if (s.Size.X > w) break;
    if (s.Size.X == w) {
      // An equal row count replaces the last entry, leaving the narrowest width for that count.
      // From a one-row width of 100, two rows at 70 and again at 65 leave 100 and 65.
      if (s.Rows == lastRows)
        sizes.back() = s.Size;
      else
        sizes.push_back(s.Size);
      lastRows = s.Rows;
      --w;
    } else {
      w = s.Size.X;
    }
  }
  return sizes;
}

// ---- floating resize ------------------------------------------------------------------

namespace {
// Size handles of the sizing loop (the hit code minus HTLEFT).
constexpr Integer HandleLeft = 0, HandleRight = 1, HandleTop = 2, HandleBottom = 5;
}  // namespace

bool TppTBFloatingSizer::Sides() const { return handle_ == HandleLeft || handle_ == HandleRight; }

TppTBFloatingSizer::TppTBFloatingSizer(Integer Handle, std::vector<TPoint> Shapes, const TRect& Start,
                                       Integer LeftFrameOffset)
    : handle_(Handle), shapes_(std::move(Shapes)), start_(Start), leftFrameOffset_(LeftFrameOffset) {
  // Must be read before the sort, which can move the one-row shape away from the front.
  if (!shapes_.empty()) oneRow_ = shapes_.front();
  // Widest first (tallest first for the top and bottom handles); equal
  // lengths keep their measured order.
  std::stable_sort(shapes_.begin(), shapes_.end(),
                   [&](const TPoint& a, const TPoint& b) { return LengthOf(a) > LengthOf(b); });
  const TPoint current{Start.Width(), Start.Height()};
  for (size_t i = 0; i < shapes_.size(); ++i) {
    if (shapes_[i] != current) continue;
    const Integer len = LengthOf(shapes_[i]);
    // Keeps the dead zone short of the neighbouring shapes. With widths 200, 150 and 120 and a
    // current width of 150, the limits are 49 and then 29. Neighbours of equal length would give
    // -1, hence the clamp to 0 below.
    if (i > 0) threshold_ = std::min(threshold_, std::abs(LengthOf(shapes_[i - 1]) - len) - 1);
    if (i + 1 < shapes_.size())
      threshold_ = std::min(threshold_, std::abs(len - LengthOf(shapes_[i + 1])) - 1);
    threshold_ = std::max(threshold_, 0);
    break;
  }
}

// Cursor is relative to the top left of the start rectangle: dragging the left edge of a 150 wide
// window to X 20 asks for 130. Handles other than left, right and top act as the bottom one.
bool TppTBFloatingSizer::Track(TRect& NewRect, const TRect& StartRect, TPoint Cursor) {
  const Integer startLen = Sides() ? start_.Width() : start_.Height();
  Integer wanted = 0;
  switch (handle_) {
    case HandleLeft: wanted = start_.Width() - Cursor.X; break;
    case HandleRight: wanted = Cursor.X; break;
    case HandleTop: wanted = start_.Height() - Cursor.Y; break;
    default: wanted = Cursor.Y; break;
  }
  const bool shrinking = wanted < startLen;
  // The dead zone applies on the first call, while the shape is still the starting one, and when
  // the drag crosses to the other side of the start length. With a start of 150 and a threshold of
  // 10, lengths 140 to 159 count as 150.
  if (!tracked_ || !changed_ || shrinking != shrinking_) {
    shrinking_ = shrinking;
    if (wanted >= startLen - threshold_ && wanted < startLen + threshold_) wanted = startLen;
  }
  tracked_ = true;

  NewRect = StartRect;
  if (shapes_.empty()) {
    changed_ = false;
    return false;
  }
  const TPoint* taken = nullptr;
  // Growing takes the shortest shape longer than the wanted length, shrinking the longest one that
  // fits; past either end the extreme shape stays. With 200, 150 and 120 from a start of 150, 170
  // gives 200 and 130 gives 120.
  if (wanted > startLen) {
    for (const TPoint& s : shapes_) {
      if (!taken || LengthOf(s) > wanted)
        taken = &s;
      else
        break;
    }
  } else {
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
      if (!taken || LengthOf(*it) <= wanted)
        taken = &*it;
      else
        break;
    }
  }
  const TPoint s = *taken;
  // The one-row shape is stored as 0, meaning no wrapping. Others lose the frame on both sides:
  // 126 wide with an offset of 3 gives 120.
  wrapWidth_ = s == oneRow_ ? 0 : s.X - 2 * leftFrameOffset_;
  // The edge opposite the handle stays put, and the other dimension follows the shape, growing or
  // shrinking from the top left.
  switch (handle_) {
    case HandleLeft: NewRect.Left = NewRect.Right - s.X; NewRect.Bottom = NewRect.Top + s.Y; break;
    case HandleRight: NewRect.Right = NewRect.Left + s.X; NewRect.Bottom = NewRect.Top + s.Y; break;
    case HandleTop: NewRect.Top = NewRect.Bottom - s.Y; NewRect.Right = NewRect.Left + s.X; break;
    default: NewRect.Bottom = NewRect.Top + s.Y; NewRect.Right = NewRect.Left + s.X; break;
  }
  changed_ = NewRect != StartRect;
  return changed_;
}
