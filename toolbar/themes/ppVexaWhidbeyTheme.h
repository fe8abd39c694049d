#pragma once
// The "Whidbey" theme: the flat item look of the OfficeXP theme with every
// toolbar, dock and menu image column on a two-colour gradient between the
// button-face and window colours, a rounded, shaded toolbar edge and a drag
// handle of small shaded dots. The same formulas apply on every screen depth.
#include <string>

#include "toolbar/themes/ppVexaOfficeXPTheme.h"

// The gradient ends and the colours derived from them, set by RefreshColors
// (the button face and the window colour, pushed apart when too close).
extern TColor ppWhidbeyDark;
extern TColor ppWhidbeyLight;
extern TColor ppWhidbeyGripBase;  // the colour the drag-handle dots are shaded from
extern TColor ppWhidbeyEdge;      // the edge of a docked toolbar

class TppVexaWhidbeyTheme : public TppVexaOfficeXPTheme {
 public:
  explicit TppVexaWhidbeyTheme(std::string name);

  void RefreshColors() override;

  void MarginsById(Integer id, TppVexaInsets& margins) override;
  Integer IntegerMetric(Integer index) override;
  bool BooleanMetric(Integer index) override;
  void DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1, const TRect& area2,
                      TColor color, bool transparent, Cardinal viewFlags) override;
  void DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer position) override;
  void DrawButton(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawEditFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                     const TppVexaEditBoxState& edit) override;
  void DrawEditButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                      const TppVexaEditButtonInfo& button) override;
  void DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item, TCustomImageList* imageList,
                 Integer imageIndex) override;
  void DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item, Integer buttonKind) override;
  void DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  // The opening towards the parent item takes the popup's own colour.
  TColor PopupOpeningColor() override { return popupColor_; }
  void DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item, bool horizontal,
                     bool endsInset) override;
  void DrawToolbarBorder(TDC& canvas, const TRect& r, const TppVexaToolbarState& toolbar) override;
  void DrawStatusBar(TDC& canvas, const TRect& r, Integer part) override;

 protected:
  // The box of the OfficeXP theme with the cross at a fixed place.
  void DrawCloseButton(TDC& canvas, const TRect& r, int state) override;
  // Captions hide their '&' prefixes.
  Cardinal CaptionPrefixFlag() override { return DT_HIDEPREFIX; }
  // The dock panel: the ring in the canvas's colour, the same look on every
  // screen, a caption band of the full small-caption height on the gradient
  // with no rule, its text in the button-text colour.
  TColor DockPanelRingColor(TDC& canvas, const TppVexaDockPanelState& panel) override;
  bool DockPanelPlainLook() override { return false; }
  bool DockPanelCaptionRuled() override { return false; }
  void FillDockPanelCaption(TDC& canvas, const TRect& band, const TppVexaDockPanelState& panel) override;
  TColor DockPanelCaptionTextColor() override { return clBtnText; }
};

// Registers "Whidbey" with this class unless the name is registered.
void ppRegisterWhidbeyTheme();
