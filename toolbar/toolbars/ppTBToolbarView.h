#pragma once
// The toolbar's view, its chevron item and viewer, and the measurement
// routines of a toolbar: how long it may grow before clipping behind the
// chevron or wrapping, its shortest docked length, the set of wrapped shapes
// a floating toolbar snaps to, and the snapping while a floating toolbar is
// sized by one of its edges.
//
// The view reaches its toolbar through IppTBToolbarViewHost, so the view and
// the measurement can be used (and checked) without a dock.
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "toolbar/docks/ppTBDockTypes.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"

// Length of the chevron button along the row.
inline constexpr Integer ppTBChevronSize = 12;
// The resource text of the chevron's hint (short part before the bar).
inline constexpr const char* ppTBChevronHintText = "More Buttons|";

// 8 x 8 monochrome chevron glyphs, rows top to bottom, high bit left.
inline constexpr Byte ppTBChevronGlyphHorz[8] = {0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00, 0x00};
inline constexpr Byte ppTBChevronGlyphVert[8] = {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20};

// What a toolbar view needs of its toolbar.
class IppTBToolbarViewHost {
 public:
  virtual ~IppTBToolbarViewHost() = default;
  // The chevron item shown after the items (nullptr: none).
  virtual TppTBCustomItem* ToolbarChevronItem() = 0;
  // The font of the toolbar's items (nullptr: the shared menu font).
  virtual TFont* ToolbarFont() = 0;
  // A layout starts: the toolbar forgets the length its dock granted.
  virtual void ToolbarClearShrinkLimit() = 0;
  // The smallest size of a layout before it runs (across: the row's other
  // windows; along: a full-size toolbar's row).
  virtual void ToolbarMinimumLayoutSize(TPoint& Size) = 0;
  // The layout lock, held while the view lays out.
  virtual void ToolbarLockLayout(bool Lock) = 0;
  // The view laid out: its base size and its size.
  virtual void ToolbarContentSized(TPoint BaseSize, Integer Width, Integer Height) = 0;
};

// The view of a toolbar: one level of items in the toolbar's window.
class TppTBToolbarView : public TppTBView {
  FOLIAN_CLASS(TppTBToolbarView, TppTBView)

 public:
  TppTBToolbarView(TComponent* AOwner, IppTBToolbarViewHost* AHost, TppTBCustomItem* AParentItem,
                   TWindow* AWindow, bool AUsePriorityList);
  IppTBToolbarViewHost* Host() const { return host_; }
  // Forgets the host (the toolbar is going away).
  void DetachHost() { host_ = nullptr; }

  void AutoSize(Integer AWidth, Integer AHeight) override;
  void Relayout(TPoint& ASize) override;
  void MarkLayoutStale() override;
  TppTBCustomItem* FindChevronItem() override;
  TFont* GetFont() override;
  // The number of rows of the last layout run through LayOutRows.
  Integer LastRowCount() const { return lastRows_; }
  // LayOutViewers without updating the viewers, answering the size and
  // counting the rows of the layout.
  TPoint LayOutRows(TppTBViewAxis AOrientation, Integer AWrapOffset, Integer AChevronOffset,
                    Integer AChevronSize);

 private:
  IppTBToolbarViewHost* host_;
  Integer lastRows_ = 1;
  TPoint minimum_;  // the smallest size of the layout under way
};

// The button at the end of a squeezed toolbar; its popup lists the items
// clipped from the toolbar's view.
class TppTBChevronItem : public TppTBCustomItem {
  FOLIAN_CLASS(TppTBChevronItem, TppTBCustomItem)

 public:
  explicit TppTBChevronItem(TComponent* AOwner);
  // The view whose clipped items the popup shows.
  void SetClippedView(TppTBView* AView) { clippedView_ = AView; }
  TppTBView* ClippedItemsView() override { return clippedView_; }
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;
  // Hint and caption (the short part of the hint, ampersands doubled).
  void SetChevronHint(const std::string& Value);

 private:
  TppTBView* clippedView_ = nullptr;
};

class TppTBChevronItemViewer : public TppTBItemViewer {
  FOLIAN_CLASS(TppTBChevronItemViewer, TppTBItemViewer)

 public:
  using TppTBItemViewer::TppTBItemViewer;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
};

// The text before the first '|' of a hint.
std::string ppTBShortHint(const std::string& Hint);

// ---- measurement ----------------------------------------------------------------------

// The view orientation for a dock type code (ppDockType...).
TppTBViewAxis ppTBOrientationForDockType(Integer DockType);
// The wrap length: with a dock and tbsmWrap the dock's client length along
// it minus the toolbar's docked frame length along it; with a dock
// otherwise 0; without a dock the floating wrap width.
Integer ppTBWrapLength(TppTBShrinkMode Mode, bool HasDock, Integer DockClientLength,
                       Integer FrameLength, Integer FloatWrapWidth);
// The chevron length: for tbsmChevron in the current dock, the granted
// length (ShrinkLimit) minus the frame length, not below 0; else 0.
Integer ppTBChevronLength(TppTBShrinkMode Mode, bool InCurrentDock, Integer ShrinkLimit,
                          Integer FrameLength);
// The shortest docked length: the top-priority viewer's length (0 without
// one) plus the frame length plus the chevron.
Integer ppTBMinimumLength(Integer TopPriorityLength, Integer FrameLength);

// One measured floating shape: the client size and the number of rows.
struct TppTBFloatingShape {
  TPoint Size;
  Integer Rows = 1;
};
// Measures the toolbar floating with a wrap width (0: one row).
using TppTBFloatingMeasure = std::function<TppTBFloatingShape(Integer FloatWrapWidth)>;
// The floating shapes: the one-row shape first, then for each row count the
// narrowest width that gives it, down to MinWidth.
std::vector<TPoint> ppTBCollectFloatingSizes(Integer MinWidth, const TppTBFloatingMeasure& Measure);

// The snapping of a floating toolbar sized by one of its edges.
class TppTBFloatingSizer {
 public:
  // Handle: ppSizeLeft, ppSizeRight, ppSizeTop or ppSizeBottom. Shapes: the
  // floating parent's outer sizes of the shapes, the one-row shape first.
  // Start: the floating parent's bounds at the start. LeftFrameOffset:
  // client origin minus the parent's left.
  TppTBFloatingSizer(Integer Handle, std::vector<TPoint> Shapes, const TRect& Start,
                     Integer LeftFrameOffset);
  // Cursor: relative to the parent's starting top-left. Answers whether the
  // rectangle differs from the starting one.
  bool Track(TRect& NewRect, const TRect& StartRect, TPoint Cursor);
  Integer CandidateWrapWidth() const { return wrapWidth_; }
  Integer SnapThreshold() const { return threshold_; }
  // The shapes in the order they are walked (widest or tallest first).
  const std::vector<TPoint>& Shapes() const { return shapes_; }

 private:
  bool Sides() const;
  Integer LengthOf(const TPoint& p) const { return Sides() ? p.X : p.Y; }
  Integer handle_;
  std::vector<TPoint> shapes_;
  TPoint oneRow_;
  TRect start_;
  Integer leftFrameOffset_;
  Integer threshold_ = 12;
  Integer wrapWidth_ = 0;
  bool changed_ = false;
  bool shrinking_ = false;
  bool tracked_ = false;
};
