#pragma once
// Item viewers: the per-view object that stands for one item in one view. It
// measures the item, paints it in the plain look, tells which part of it lies
// under a point, reacts to the mouse and executes the item. Views create
// viewers with the class the item asks for (TppTBCustomItem::ViewerClassFor);
// themed layers and special items supply their own viewer classes.
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/window/DC.h"
#include "toolbar/items/ppTBItem.h"

class TppTBView;
class TCustomImageList;

// Accessibility roles a viewer answers.
inline constexpr Integer ppTBRoleClient = 10, ppTBRoleMenuItem = 12, ppTBRoleSeparator = 21,
                         ppTBRoleText = 42, ppTBRolePushButton = 43, ppTBRoleButtonMenu = 57;

// Width of the arrow part of a split toolbar button and of a drop-down arrow.
inline constexpr Integer ppTBSplitArrowWidth = 11, ppTBDropdownArrowWidth = 8;

class TppTBItemViewer : public TObject {
  FOLIAN_CLASS(TppTBItemViewer, TObject)

 public:
  // State bits.
  static constexpr Integer vsInvalidatedNoErase = 1;  // draw with its background
  static constexpr Integer vsLineSep = 2;             // separator across a row break

  TppTBItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel);
  ~TppTBItemViewer() override;
  TppTBItemViewer(const TppTBItemViewer&) = delete;
  TppTBItemViewer& operator=(const TppTBItemViewer&) = delete;

  TppTBView* View() const { return view_; }
  TppTBCustomItem* Item() const { return item_; }
  Integer GroupLevel() const { return groupLevel_; }
  // In the view window's client coordinates.
  const TRect& BoundsRect() const { return boundsRect_; }
  void SetBoundsRect(const TRect& r) { boundsRect_ = r; }
  bool GetShow() const { return show_; }
  void SetShow(bool v) { show_ = v; }
  bool GetClipped() const { return clipped_; }
  void SetClipped(bool v) { clipped_ = v; }
  bool GetOffEdge() const { return offEdge_; }
  void SetOffEdge(bool v) { offEdge_ = v; }
  Integer State() const { return state_; }
  void SetState(Integer v) { state_ = v; }
  bool IsLineSep() const { return (state_ & vsLineSep) != 0; }

  // ---- virtual operations ----
  // Measures the item; the canvas carries the view's font.
  virtual void CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight);
  // Runs when the item is executed; answers whether it was done.
  virtual bool DoExecute();
  virtual void DrawCaptionText(TDC& Canvas, TRect ARect, const std::string& ACaption,
                               bool UseDisabledShadow, Cardinal AFormat);
  // The item became the selected one of its view (OnSelect with True).
  virtual void SelectionGained(TppTBItemViewer* Previous);
  virtual Integer AccRole();
  virtual bool AccValue(std::string& Value);
  // Takes a value set through accessibility; answers whether it did.
  virtual bool AccSetValue(const std::string& Value);
  // Whether the viewer is one of its view's accessible children: shown,
  // clipped behind the chevron or scrolled off the edge, and not a disabled
  // button without caption, hint or image (a spacer, nothing to read or
  // press).
  bool IsAccChild();
  // The caption shown: the item's caption up to its first tab character.
  virtual std::string CaptionUpToTab();
  virtual void GetCursor(const TPoint& Pt, TCursor& ACursor);
  virtual bool UsesToolbarSize();
  // Whether (X, Y) in the viewer's own coordinates lies on the button part
  // (not on a submenu arrow).
  virtual bool PointOnMainPart(Integer X, Integer Y);
  virtual void KeyDown(Word& Key, TShiftState Shift);
  // The item stopped being the selected one (OnSelect with False).
  virtual void SelectionLost();
  virtual void CaptureLost();
  // Mouse input in the viewer's own coordinates (the menu loop calls these).
  virtual void MouseDown(TShiftState Shift, Integer X, Integer Y, bool& MouseDownOnMenu);
  virtual void MouseMove(Integer X, Integer Y);
  virtual void MouseUp(Integer X, Integer Y, bool MouseWasDownOnMenu);
  virtual void MouseWheel(Integer WheelDelta, Integer X, Integer Y);
  // Paints the plain look into ClientAreaRect (top-left at 0, 0).
  virtual void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                     bool UseDisabledShadow);
  virtual bool SharesColumnWidth();
  virtual bool UsesToolbarStyle();
  virtual bool ShowsCaption();

  // ---- further operations ----
  bool ShowsImage();
  // The item's own image list, else the submenu images of the views above.
  TCustomImageList* GetImageList();
  bool DrawsVertically();
  std::string GetHintText();
  // A screen point in the viewer's own coordinates.
  TPoint ScreenToClient(const TPoint& Pt);
  // The viewer's place in its view.
  Integer GetIndex();
  // DoExecute; when it answers True and PromoteViewer, the view gives this
  // viewer priority.
  void Execute(bool PromoteViewer);
  // Whether the item counts as enabled for painting (enabled, or the view
  // customizes).
  bool IsEnabledForPaint();
  // Whether the view is a toolbar at the top of the chain (no parent view,
  // not a popup).
  bool IsTopToolbar();

 protected:
  TppTBView* view_;
  TppTBCustomItem* item_;
  Integer groupLevel_;
  TRect boundsRect_;
  bool show_ = false;
  bool clipped_ = false;
  bool offEdge_ = false;
  Integer state_ = 0;

 private:
  // The steps of the plain look's Paint.
  struct PlainPaint;
  PlainPaint PlainPaintFor(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                           bool UseDisabledShadow);
  void PaintToolbarFrame(TDC& Canvas, PlainPaint& S);
  void PaintDropdownArrow(TDC& Canvas, const PlainPaint& S, const TRect& ArrowRect);
  void PaintCaption(TDC& Canvas, const PlainPaint& S);
  void PaintShortcut(TDC& Canvas, const PlainPaint& S);
  void PaintSubmenuArrow(TDC& Canvas, const PlainPaint& S);
  TRect PaintImageCell(TDC& Canvas, const PlainPaint& S);
};

// The viewer of a separator item: a 6 x 6 gap in toolbars, an etched line in
// menus and across row breaks.
class TppTBSeparatorItemViewer : public TppTBItemViewer {
  FOLIAN_CLASS(TppTBSeparatorItemViewer, TppTBItemViewer)

 public:
  using TppTBItemViewer::TppTBItemViewer;
  void CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) override;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool SharesColumnWidth() override { return false; }
};
