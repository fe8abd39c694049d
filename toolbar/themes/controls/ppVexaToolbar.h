#pragma once
// The themed toolbar with its view and floating window, and the themed dock.
// Both paint only through the current theme (ppActiveTheme), answer the
// view-kind and background-colour queries (ppVexaViewFlagsMsg,
// ppVexaBackColorMsg), and register with the current-theme holder: after a
// theme change they re-measure and repaint.
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBFloating.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/toolbars/ppTBToolbar.h"
#include "toolbar/toolbars/ppTBToolbarView.h"

// Whether the items of a toolbar paint their own background: itAuto only on
// a toolbar that is neither docked nor floating.
FOLIAN_ENUM(TppVexaItemTransparency, itAuto, itEnable, itDisable)

class TppVexaToolbarView : public TppTBToolbarView {
  FOLIAN_CLASS(TppVexaToolbarView, TppTBToolbarView)

 public:
  using TppTBToolbarView::TppTBToolbarView;
  // The theme's margins for the toolbar's kind, floating for vaFloating.
  TppTBLayoutMargins LayoutMargins(TppTBViewAxis AOrientation) override;
};

class TppVexaToolbar : public TppTBCustomToolbar {
  FOLIAN_CLASS(TppVexaToolbar, TppTBCustomToolbar)

 public:
  explicit TppVexaToolbar(TComponent* AOwner);
  ~TppVexaToolbar() override;
  void Destroying() override;

  // The colour the toolbar paints with: Color, or for clNone the parent's
  // background (embedded) or the theme's colour for its kind.
  TColor PaintColor() const { return paintColor_; }
  void UpdatePaintColor();
  // The view-kind answer.
  Cardinal ViewKind() const;
  virtual void FillToolbarInfo(TppVexaToolbarState& Info);

  TppVexaItemTransparency GetItemTransparency() const { return itemTransparency_; }
  void SetItemTransparency(TppVexaItemTransparency Value);
  // Distance from the work area's edges within which a floating toolbar
  // snaps to them (0: none; negative values become 0).
  Integer GetSnapDistance() const { return snapDistance_; }
  void SetSnapDistance(Integer Value);

  // After a size change over a dock background: the items repaint at once,
  // then only the background between them is left to paint.
  void RepaintBackground();

  void PaintFrame(TDC& DC) override;
  void MeasureFloatingBorder(TPoint& Size) override;
  TppTBFloatingParentClass FloatingParentClass() override;
  void SetParent(TWinControl* AParent) override;
  void WndProc(TMessage& Message) override;

 protected:
  void ColorChanged() override;

 private:
  void EraseBackground(TDC& DC);
  void RefreshInheritedColor();
  void ThemeChanged(TWParam Stage);

  TColor paintColor_ = clNone;
  bool themeUpdateHeld_ = false;
  TppVexaItemTransparency itemTransparency_ = itAuto;
  Integer snapDistance_ = 0;
};

class TppVexaFloatingWindowParent : public TppTBFloatingWindowParent {
  FOLIAN_CLASS(TppVexaFloatingWindowParent, TppTBFloatingWindowParent)

 public:
  explicit TppVexaFloatingWindowParent(TComponent* AOwner) : TppTBFloatingWindowParent(AOwner) {}
  bool CloseButtonHot() const { return closeButtonHot_; }
  Integer GetSnapDistance() const { return snapDistance_; }
  void SetSnapDistance(Integer Value) { snapDistance_ = Value; }

  void PaintFloatingFrame(TDC& DC, Integer Parts) override;
  // A move that keeps the size snaps to the work area's edges.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void WndProc(TMessage& Message) override;

 private:
  void SetCloseButtonHot(bool Value);
  bool closeButtonHot_ = false;
  Integer snapDistance_ = 0;
};

// The position a floating window of the given size takes near the work
// area's edges: right, bottom, left, top in that order, each when nearer
// than Distance (nothing for Distance <= 0).
TPoint ppVexaSnapPosition(TPoint Pos, TSize Size, const TRect& WorkArea, Integer Distance);

class TppVexaDock : public TppTBDock {
  FOLIAN_CLASS(TppVexaDock, TppTBDock)

 public:
  explicit TppVexaDock(TComponent* AOwner);
  ~TppVexaDock() override;
  void Destroying() override;

  // No Background, Color clNone and the theme paints docks.
  virtual bool UsesThemeBackground();
  bool HasBackground() override;
  // The dock's answer to the background-colour query.
  TColor BackColor();
  void DrawBackground(TDC& DC, const TRect& DrawRect) override;

  bool GetUseParentBackground() const { return useParentBackground_; }
  void SetUseParentBackground(bool Value);
  bool InMove() const { return inMove_; }
  bool InResize() const { return inResize_; }

  void WndProc(TMessage& Message) override;

 protected:
  void Resize() override;
  void ColorChanged() override;

 private:
  bool useParentBackground_ = false;
  bool inMove_ = false;
  bool inResize_ = false;
};
