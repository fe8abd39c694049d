#pragma once
// The "Office2003" colours and gradients: three fixed colour schemes that
// match the blue, silver and olive flavours of the "LUNA.MSSTYLES" visual
// style, formulas over the system colours for any other style (or none), a
// low-colour set, and the two gradients the theme paints with (a plain
// top-to-bottom one and one with a knee in the middle).
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/window/DC.h"
#include "toolbar/themes/ppVexaOfficeXPTheme.h"
#include "toolbar/themes/ppVexaThemes.h"

// The knee of the knee gradient, in 40ths of the change from the first to
// the second colour reached at the middle line. 0 at start; set by
// ppOffice2003ComputeColors in the normal modes (kept in low-colour mode).
extern Integer ppGradientKnee;

// The colour scheme in use: 0 blue, 1 silver, 2 olive (read from the active
// visual style; names compared without case), 3 system colours (styles not
// in use, the name cannot be read, or any other style or colour name).
Integer ppOffice2003Scheme();

// Rows from c1 (top) to c2 (bottom), each channel stepped linearly so the
// first row is c1 and the last c2; equal colours give one solid fill.
void ppVerticalGradient(TDC& dc, const TRect& r, TColor c1, TColor c2);

// One-pixel lines (columns from left to right when across, else rows from
// top to bottom) from c1 to c2 with the knee colour at the middle line: the
// first half covers ppGradientKnee/40 of the change, the second the rest.
void ppOffice2003Gradient(TDC& dc, const TRect& r, TColor c1, TColor c2, bool across);

// The button states (0 normal, 1 disabled, 2 checked, 3 pressed, 4 hot,
// 5 disabled and hot, 6 checked and hot, 7 popup open) and menu states
// (0 normal, 1 disabled, 2 hot, 3 disabled and hot) index the tables.
struct TppOffice2003Colors {
  TColor DockColor = clNone;
  TColor ToolbarLight = clNone;
  TColor ToolbarDark = clNone;
  TColor ToolbarShadow = clNone;
  TColor ToolbarCorner = clNone;
  TColor SeparatorDark = clNone;
  TColor SeparatorLight = clNone;
  TColor GripDark = clNone;
  TColor GripLight = clNone;
  TColor OpaqueFill = clNone;
  TColor OpaqueFrame = clNone;
  TColor PopupColor = clNone;
  TColor PopupFrameColor = clNone;
  TColor DockPanelColor = clNone;
  TColor FloatingBorderColor = clNone;
  TColor FloatingCaptionColor = clNone;
  TColor FloatingCaptionText = clNone;
  TColor MenuItemColors[4][3] = {};  // fill, text, frame
  TColor ButtonColors[8][2] = {};    // text, frame
  TColor ButtonFills[8][2] = {};     // first (top) and second (bottom) fill
  TColor StatusPaneColor = clNone;
};

// Fills the cache: the low-colour set when ppLowColor; else the scheme's
// table or formulas, sets ppGradientKnee for the scheme and resolves every
// entry but clNone to RGB.
void ppOffice2003ComputeColors(TppOffice2003Colors& c);

// The theme: the flat theme's operations over this cache. The flat theme's
// cache fields hold the entries of the same role, so the operations this
// theme does not change read its colours.
class TppVexaOffice2003Theme : public TppVexaOfficeXPTheme {
 public:
  explicit TppVexaOffice2003Theme(std::string name);

  void RefreshColors() override;
  const TppOffice2003Colors& Colors() const { return colors_; }

  TColor ViewColor(Cardinal viewFlags) override;
  bool BooleanMetric(Integer index) override;
  void DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1, const TRect& area2,
                      TColor color, bool transparent, Cardinal viewFlags) override;
  void DrawButton(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer position) override;
  void DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item, TCustomImageList* imageList,
                 Integer imageIndex) override;
  void DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  // The opening towards the parent item takes the popup colour.
  TColor PopupOpeningColor() override { return colors_.PopupColor; }
  void DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item, bool horizontal,
                     bool endsInset) override;
  void DrawStatusBar(TDC& canvas, const TRect& r, Integer part) override;
  void DrawToolbarBorder(TDC& canvas, const TRect& r, const TppVexaToolbarState& toolbar) override;

 protected:
  TColor ButtonPart(const TppVexaItemState& item, int part) override;
  TColor ItemPart(const TppVexaItemState& item, int part) override;
  // Page-scroll buttons at rest look like items of an opaque toolbar.
  TColor PageScrollFrameColor() override { return colors_.OpaqueFrame; }
  TColor PageScrollFillColor() override { return colors_.OpaqueFill; }
  TColor DockPanelFrameColor() override { return colors_.ToolbarDark; }
  // The caption band takes the toolbar gradient.
  void FillDockPanelCaption(TDC& canvas, const TRect& band, const TppVexaDockPanelState& panel) override;
  TColor FrameControlIdleFrameColor() override { return colors_.OpaqueFrame; }
  bool FrameControlDisabledDithered() override { return true; }

  TppOffice2003Colors colors_;
};

// Registers "Office2003" with this class unless the name is registered.
void ppRegisterOffice2003Theme();
