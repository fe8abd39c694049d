#pragma once
// The "Default" theme: the reference implementation of every theme
// operation. It has two looks, chosen at every call: the classic look
// (3-D edges, frame controls and system colours) and, while
// ppVisualStylesInUse, the parts of the system's visual styles. The theme is
// registered under its name by the themed layer's start-up, not here.
#include <string>

#include "platform/graphics/Graphics.h"
#include "toolbar/themes/ppVexaThemes.h"

// The font of floating and dock panel captions: the system's small-caption
// font, made on first use.
TFont* ppDefaultCaptionFont();
// Frees it (a later use makes it afresh).
void ppFreeDefaultCaptionFont();

class TppVexaDefaultTheme : public TppVexaTheme {
 public:
  // Listens to the theme manager and computes the colours.
  explicit TppVexaDefaultTheme(std::string name);
  ~TppVexaDefaultTheme() override;

  // Rebuilds the colours on the change notice (WParam 2).
  void ThemeMessage(TMessage& message) override;
  // Recomputes the colours taken from the style (or the system).
  virtual void RefreshColors();

  TColor ToolbarColor() const { return toolbarColor_; }
  TColor StatusBarColor() const { return statusBarColor_; }
  TColor DockPanelColor() const { return dockPanelColor_; }

  TPoint ImageOffset(TDC& canvas, const TppVexaItemState& item, TCustomImageList* imageList) override;
  TColor ItemColor(const TppVexaItemState& item) override;
  TColor ItemTextColor(const TppVexaItemState& item) override;
  TColor ItemImageBackground(const TppVexaItemState& item) override;
  void MarginsById(Integer id, TppVexaInsets& margins) override;
  Integer PopupShadowKind() override;
  void ViewBorderSize(Cardinal viewFlags, TPoint& size) override;
  TColor ViewColor(Cardinal viewFlags) override;
  void ViewMargins(Cardinal viewFlags, TppVexaInsets& margins) override;
  void DrawBackground(TDC& canvas, const TRect& dockArea, const TRect& area1, const TRect& area2,
                      TColor color, bool transparent, Cardinal viewFlags) override;
  void DrawButton(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item, const std::string& caption,
                   Cardinal format, bool rotated) override;
  void DrawCheckMark(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawChevron(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawEditFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                     const TppVexaEditBoxState& edit) override;
  void DrawEditButton(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                      const TppVexaEditButtonInfo& button) override;
  void DrawDock(TDC& canvas, const TRect& clientRect, const TRect& dockRect, Integer position) override;
  void DrawDockPanelFrame(TDC& canvas, const TRect& r, const TppVexaDockPanelState& panel) override;
  void DrawDropDownArrow(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawFloatingBorder(TDC& canvas, const TRect& r, const TppVexaFloatingInfo& info) override;
  void DrawFrame(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawImage(TDC& canvas, const TRect& r, const TppVexaItemState& item, TCustomImageList* imageList,
                 Integer imageIndex) override;
  void DrawMDIButton(TDC& canvas, const TRect& r, const TppVexaItemState& item, Integer buttonKind) override;
  void DrawMenuItem(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawMenuItemBackground(TDC& canvas, const TRect& r, const TppVexaItemState& item) override;
  void DrawPageScrollButton(TDC& canvas, const TRect& r, Integer buttonKind, bool pushed) override;
  void DrawPopupBorder(TDC& canvas, const TRect& r, const TppVexaPopupState& popup) override;
  void DrawSeparator(TDC& canvas, const TRect& r, const TppVexaItemState& item, bool horizontal,
                     bool endsInset) override;
  void DrawToolbarBorder(TDC& canvas, const TRect& r, const TppVexaToolbarState& toolbar) override;
  void DrawFrameControl(TDC& canvas, const TRect& r, Integer kind, Cardinal state, Integer reserved) override;
  void DrawStatusBar(TDC& canvas, const TRect& r, Integer part) override;
  Integer IntegerMetric(Integer index) override;
  bool BooleanMetric(Integer index) override;

 protected:
  // The arrow of a page-scroll button: a triangle centred in r, three
  // quarters of r's smaller half wide, pointing the button's way.
  static void DrawPageScrollArrow(TDC& canvas, const TRect& r, Integer buttonKind, TColor c);
  // The dock panel's caption strip once painted: the close button in a
  // square at its end and the panel control's text in the rest.
  void DrawDockPanelCaption(TDC& canvas, const TRect& caption, const TppVexaDockPanelState& panel);
  // The dock panel's close button in the square b.
  virtual void DrawDockPanelCloseButton(TDC& canvas, const TRect& b, bool hot, bool pressed);
  // The font and colour of the dock panel's caption text, and whether it is
  // centred across the strip (else it starts two pixels in).
  virtual TFont* DockPanelCaptionFont();
  virtual TColor DockPanelCaptionTextColor() { return clBtnText; }
  virtual bool DockPanelCaptionCentred() { return false; }

  TColor toolbarColor_ = clBtnFace;
  TColor statusBarColor_ = clBtnFace;
  TColor dockPanelColor_ = clBtnFace;
};
