#pragma once
// The "OfficeXP" theme: a flat look drawn without the visual styles.
// Toolbars sit on a colour mixed from the window and button-face colours,
// menus are lighter still, hot items are framed boxes tinted with the
// highlight colour. Every colour is derived from the system colours when the
// colour cache is built (construction and the change notice); on low-colour
// screens the cache holds plain system colours. Themes that differ from this
// one in colours or in single operations derive from it.
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "toolbar/themes/ppVexaThemes.h"

class TppVexaOfficeXPTheme : public TppVexaTheme {
 public:
  // Listens to the theme manager, shares the glyph list and builds the cache.
  explicit TppVexaOfficeXPTheme(std::string name);
  ~TppVexaOfficeXPTheme() override;

  // Rebuilds the colour cache on the change notice (WParam 2).
  void ThemeMessage(TMessage& message) override;
  // Builds the colour cache from the system colours.
  virtual void RefreshColors();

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

  // Parts of a colour triple (the index into one row of a table).
  static constexpr int ipFill = 0, ipText = 1, ipFrame = 2;
  // Rows of the window tables.
  static constexpr int wrBorder = 0, wrCaption = 1, wrCaptionText = 2;

  // Read access to the cache (for tests and derived themes).
  TColor MenuBarColor() const { return menuBarColor_; }
  TColor ToolbarColor() const { return toolbarColor_; }
  TColor PopupColor() const { return popupColor_; }
  TColor DockPanelColor() const { return dockPanelColor_; }
  TColor PopupFrameColor() const { return popupFrameColor_; }
  TColor ButtonColor(int state, int part) const { return buttonColors_[state][part]; }
  TColor MenuItemColor(int state, int part) const { return menuItemColors_[state][part]; }
  TColor GripColor() const { return gripColor_; }
  TColor MenuSeparatorColor() const { return menuSeparatorColor_; }
  TColor ToolbarSeparatorColor() const { return toolbarSeparatorColor_; }
  TColor ImageShadowColor() const { return imageShadowColor_; }
  TColor StatusPaneColor() const { return statusPaneColor_; }
  TColor ToolbarWindowActive(int row) const { return toolbarWindowActive_[row]; }
  TColor ToolbarWindowInactive(int row) const { return toolbarWindowInactive_[row]; }
  TColor PanelWindowActive(int row) const { return panelWindowActive_[row]; }
  TColor PanelWindowInactive(int row) const { return panelWindowInactive_[row]; }

  // The state of an item in ButtonColors (0..7) and in MenuItemColors (0..3).
  static int GetButtonState(const TppVexaItemState& item);
  static int GetMenuState(const TppVexaItemState& item);
  // Whether the item is a line of a popup menu (MenuItemColors applies).
  static bool UsesMenuColors(const TppVexaItemState& item);

  // The glyph list shared by every instance (empty when the program holds
  // no glyph bitmap); nullptr while no instance exists.
  static TCustomImageList* GlyphList();

 protected:
  // ButtonColors by the button state, with the opaque-toolbar rules.
  virtual TColor ButtonPart(const TppVexaItemState& item, int part);
  // MenuItemColors for menu lines, else ButtonColors with the reduced
  // opaque-toolbar rule.
  virtual TColor ItemPart(const TppVexaItemState& item, int part);
  // Half 0 (upper) or 1 (lower) of a spin button's rectangle, and the
  // five-pixel arrow of that half, pointing up or down.
  static TRect SpinHalf(const TRect& b, int half);
  static void DrawSpinArrow(TDC& canvas, const TRect& h, int half, TColor c);
  // The close button of a toolbar or dock panel (box and cross) in the
  // given ButtonColors state.
  virtual void DrawCloseButton(TDC& canvas, const TRect& r, int state);
  // How the captions of floating windows and dock panels treat '&' (DrawText flag).
  virtual Cardinal CaptionPrefixFlag() { return DT_NOPREFIX; }
  // The colour of the popup border's opening towards the item that opened it.
  virtual TColor PopupOpeningColor() { return toolbarColor_; }
  // The frame and fill of a page-scroll button that is not pushed.
  virtual TColor PageScrollFrameColor() { return clBtnShadow; }
  virtual TColor PageScrollFillColor() { return clBtnFace; }
  // The dock panel's outer frame and corner pixels in the normal look.
  virtual TColor DockPanelFrameColor() { return clBtnFace; }
  // The ring inside that frame: the panel's colour.
  virtual TColor DockPanelRingColor(TDC& canvas, const TppVexaDockPanelState& panel);
  // Whether the dock panel takes the plain look (dithered frame, face-coloured
  // caption): on low-colour screens and very dark or light button faces.
  virtual bool DockPanelPlainLook();
  // Whether a one-pixel rule in the ring's colour ends the caption band
  // (the band is one pixel less than the small caption's height then).
  virtual bool DockPanelCaptionRuled() { return true; }
  // Paints the dock panel's caption band in the normal look.
  virtual void FillDockPanelCaption(TDC& canvas, const TRect& band, const TppVexaDockPanelState& panel);
  // The colour of the dock panel's caption text: the small-caption font's own.
  virtual TColor DockPanelCaptionTextColor();
  // The frame of an idle (enabled, neither hot nor pressed) check box or
  // radio button.
  virtual TColor FrameControlIdleFrameColor() { return clBtnShadow; }
  // Whether a disabled check box or radio button gets the dithered fill.
  virtual bool FrameControlDisabledDithered() { return false; }

  // The colour cache.
  TColor menuBarColor_ = clBtnFace;
  TColor toolbarColor_ = clBtnFace;
  TColor popupColor_ = clWindow;
  TColor dockPanelColor_ = clWindow;
  TColor popupFrameColor_ = clBtnText;
  TColor toolbarWindowActive_[3] = {clBtnShadow, clBtnShadow, clBtnHighlight};
  TColor toolbarWindowInactive_[3] = {clBtnShadow, clBtnShadow, clBtnHighlight};
  TColor panelWindowActive_[3] = {clBtnShadow, clBtnFace, clBtnText};
  TColor panelWindowInactive_[3] = {clBtnShadow, clBtnFace, clBtnText};
  TColor menuItemColors_[4][3] = {};
  TColor buttonColors_[8][3] = {};
  TColor gripColor_ = clBtnText;
  TColor menuSeparatorColor_ = clBtnShadow;
  TColor toolbarSeparatorColor_ = clBtnShadow;
  TColor imageShadowColor_ = clBtnFace;
  TColor statusPaneColor_ = clBtnShadow;
};

// Registers "OfficeXP" with this class unless the name is registered.
void ppRegisterOfficeXPTheme();
