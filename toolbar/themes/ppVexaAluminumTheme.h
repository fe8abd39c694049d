#pragma once
// The "Aluminum" theme: a light grey metal look. Toolbars, docks and the
// status bar sit on a brushed-metal texture; buttons are rounded rectangles
// with anti-aliased corners in colours derived from the system highlight
// colour. It ignores the visual styles in its own operations; everything it
// does not override keeps the Default theme's behaviour.
#include <string>

#include "toolbar/themes/ppVexaDefaultTheme.h"

// Fill, text and frame colour of one item state (clNone: nothing drawn).
struct TppVexaStateColors {
  TColor Fill = clNone;
  TColor Text = clNone;
  TColor Frame = clNone;
};

class TppVexaAluminumTheme : public TppVexaDefaultTheme {
 public:
  // Button states: normal, disabled, checked, pressed, hot, disabled and
  // highlighted, checked and hot, popup open.
  static constexpr int ButtonStateCount = 8;
  // Menu states: normal, disabled, hot, disabled and highlighted.
  static constexpr int MenuStateCount = 4;

  explicit TppVexaAluminumTheme(std::string name);
  ~TppVexaAluminumTheme() override;

  void RefreshColors() override;

  TColor MetalColor() const { return metalColor_; }
  TColor MenuBarColor() const { return menuBarColor_; }
  TColor ToolbarFaceColor() const { return toolbarFaceColor_; }
  TColor StatusColor() const { return statusColor_; }
  TColor PopupColor() const { return popupColor_; }
  TColor DockPanelFaceColor() const { return dockPanelFaceColor_; }
  TColor PopupFrameColor() const { return popupFrameColor_; }
  TColor SeparatorColor() const { return separatorColor_; }
  Integer MetalAmplitude() const { return 12; }
  const TppVexaStateColors& ButtonColors(int state) const { return buttonColors_[state]; }
  const TppVexaStateColors& MenuColors(int state) const { return menuColors_[state]; }
  // The glyph list of the MDI buttons, shared by every instance; nullptr
  // while no instance exists.
  static TCustomImageList* GlyphList();

  // The state an item's colours are taken from.
  static int ButtonState(const TppVexaItemState& item);
  static int MenuState(const TppVexaItemState& item);

  TPoint ImageOffset(TDC& canvas, const TppVexaItemState& item, TCustomImageList* imageList) override;
  TColor ItemColor(const TppVexaItemState& item) override;
  TColor ItemTextColor(const TppVexaItemState& item) override;
  TColor ItemImageBackground(const TppVexaItemState& item) override;
  Integer PopupShadowKind() override;
  void ViewBorderSize(Cardinal viewFlags, TPoint& size) override;
  TColor ViewColor(Cardinal viewFlags) override;
  void DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1, const TRect& area2,
                      TColor color, bool transparent, Cardinal viewFlags) override;
  void DrawButton(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item, const std::string& caption,
                   Cardinal format, bool rotated) override;
  void DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item, TCustomImageList* imageList,
                 Integer imageIndex) override;
  void DrawToolbarBorder(TDC& canvas, const TRect& r, const TppVexaToolbarState& toolbar) override;
  void DrawCheckMark(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer position) override;
  void DrawDropDownArrow(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawFloatingBorder(TDC& canvas, const TRect& r, const TppVexaFloatingInfo& info) override;
  void DrawDockPanelFrame(TDC& canvas, const TRect& r, const TppVexaDockPanelState& panel) override;
  void DrawEditButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                      const TppVexaEditButtonInfo& button) override;
  void DrawFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawEditFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                     const TppVexaEditBoxState& edit) override;
  void DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item, Integer buttonKind) override;
  void DrawMenuItem(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawPageScrollButton(TDC& canvas, const TRect& r, Integer buttonKind, bool pushed) override;
  void DrawFrameControl(TDC& canvas, const TRect& r, Integer kind, Cardinal state, Integer reserved) override;
  void DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawPopupBorder(TDC& canvas, const TRect& r, const TppVexaPopupState& popup) override;
  void DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item, bool horizontal,
                     bool endsInset) override;
  void DrawStatusBar(TDC& canvas, const TRect& r, Integer part) override;
  Integer IntegerMetric(Integer index) override;
  bool BooleanMetric(Integer index) override;

 protected:
  // Dock panel captions: a rounded, embossed close button one pixel inside
  // its square, the text centred in black in the small-caption font.
  void DrawDockPanelCloseButton(TDC& canvas, const TRect& b, bool hot, bool pressed) override;
  TFont* DockPanelCaptionFont() override;
  TColor DockPanelCaptionTextColor() override { return clBlack; }
  bool DockPanelCaptionCentred() override { return true; }

  // Colour k (0 fill, 1 text, 2 frame) of an item: menu lines from the menu
  // table, others from the button table; on opaque toolbars a missing fill
  // is the face colour and a missing frame grey.
  TColor StateColor(const TppVexaItemState& item, int k) const;
  // As StateColor, but always from the button table, and checked items on
  // opaque toolbars are framed in the window-frame colour.
  TColor ButtonStateColor(const TppVexaItemState& item, int k) const;

  TColor metalColor_ = clNone;
  TColor menuBarColor_ = clNone;
  TColor toolbarFaceColor_ = clNone;
  TColor statusColor_ = clNone;
  TColor popupColor_ = clNone;
  TColor dockPanelFaceColor_ = clNone;
  TColor popupFrameColor_ = clNone;
  TColor separatorColor_ = clNone;
  TppVexaStateColors buttonColors_[ButtonStateCount];
  TppVexaStateColors menuColors_[MenuStateCount];
};

// Corner sizes of a rounded shape: top-left, top-right, bottom-right,
// bottom-left (0 = square).
struct TppRoundCorners {
  Integer TL = 0, TR = 0, BR = 0, BL = 0;
};
// An octagon with its corners cut, filled and outlined in one colour, on r
// less one pixel at right and bottom. Nothing for clNone.
void ppAluminumRoundedFill(TDC& dc, const TRect& r, const TppRoundCorners& corners, TColor c);
// The edges between the corner cuts, and anti-aliased corner pixels blended
// over what is there. Nothing for clNone.
void ppAluminumRoundedFrame(TDC& dc, const TRect& r, const TppRoundCorners& corners, TColor c);

// Registers "Aluminum" unless a theme of that name is registered.
void ppRegisterAluminumTheme();
