#pragma once
// Themed items and their viewer. TppVexaCustomItem is a toolbar item with
// per-item font settings, a glyph layout, minimum sizes and two drawing
// hooks; TppVexaItem publishes it as the ordinary themed button or menu
// entry. TppVexaItemViewer measures and paints every such item only through
// the current theme (ppActiveTheme): each paint fills one item state record
// and calls the theme's drawing operations in a fixed order, into the item's
// own rectangle (0, 0, width, height) of an image canvas.
//
// The unit also holds the small routines the themed popups, toolbars, docks
// and panels share: a window's background colour, painting the parent's
// background under a control, the view-kind query, image drawing through the
// theme and the one-pixel popup placement adjustment.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/rtti/Component.h"
#include "platform/window/DC.h"
#include "platform/window/Messages.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"

class TControl;
class TWindow;

// ---- messages ----------------------------------------------------------------------------

// A themed window answers its view kind flags (vk... of ppVexaThemes.h) as
// the result (WParam 0, LParam 0).
inline constexpr Cardinal ppVexaViewFlagsMsg = 1261;
// A themed window that knows its background colour writes it into the
// message's WParam and answers non-zero.
inline constexpr Cardinal ppVexaBackColorMsg = 1262;

// ---- font settings ------------------------------------------------------------------------

FOLIAN_ENUM(TTriState, tsDefault, tsTrue, tsFalse)
using TFontSize = uint16_t;
using TFontName = std::string;

// A logical font description, as read from and made into a font.
struct TppLogFont {
  Integer lfHeight = 0;  // negative: character height in pixels; positive: cell height
  Integer lfWeight = 400;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  std::string lfFaceName;  // at most 31 characters
};
// The logical font of a font (height from its pixel height) and the font
// made from a logical font.
TppLogFont ppGetLogFont(const TFont& Font);
std::unique_ptr<TFont> ppCreateFontIndirect(const TppLogFont& LogFont);

// How an item's font differs from the font of its view. Every change of a
// property calls the change callback the owner set; setting a property to
// the value it holds does nothing.
class TFontSettings : public TPersistent {
  FOLIAN_CLASS(TFontSettings, TPersistent)

 public:
  TFontSettings() = default;

  // Copies the seven values of another font settings object and calls the
  // change callback once; nothing when all seven are equal already. Any
  // other source (nullptr included) raises the assignment error.
  void Assign(const TPersistent* Source) override;

  // Applies the settings to a font that already carries the view's
  // settings: size in percent (rounded), colour, face, then the styles.
  void ModifyFont(TFont* Font) const;
  void ModifyLogFont(TppLogFont& LogFont, TColor& Color) const;
  // A new font: the given font with the settings applied; Color receives
  // the colour when the settings carry one.
  std::unique_ptr<TFont> CreateModifiedFont(const TFont& Font, TColor& Color) const;

  TTriState GetBold() const { return bold_; }
  void SetBold(TTriState Value);
  TTriState GetItalic() const { return italic_; }
  void SetItalic(TTriState Value);
  TTriState GetUnderline() const { return underline_; }
  void SetUnderline(TTriState Value);
  TTriState GetStrikeOut() const { return strikeOut_; }
  void SetStrikeOut(TTriState Value);
  TFontSize GetSize() const { return size_; }
  void SetSize(TFontSize Value);
  TColor GetColor() const { return color_; }
  void SetColor(TColor Value);
  const TFontName& GetName() const { return name_; }
  void SetName(const TFontName& Value);

  // The owner's change callback.
  void SetOnChange(std::function<void()> Callback) { onChange_ = std::move(Callback); }

 private:
  void Changed();

  TTriState bold_ = tsDefault;
  TTriState italic_ = tsDefault;
  TTriState underline_ = tsDefault;
  TTriState strikeOut_ = tsDefault;
  TFontSize size_ = 100;
  TColor color_ = clNone;
  TFontName name_;
  std::function<void()> onChange_;
};

// ---- items ----------------------------------------------------------------------------------

FOLIAN_ENUM(TppVexaItemLayout, vexalAuto, vexalGlyphLeft, vexalGlyphTop)

// State flags handed to the font and image hooks.
inline constexpr Integer ppVexaStateDisabled = 0x1, ppVexaStateHot = 0x2,
                         ppVexaStatePressed = 0x4, ppVexaStateChecked = 0x8;

using TAdjustFontEvent = TEventOf<void(TppTBCustomItem* Item, TppTBItemViewer* Viewer,
                                       TFont* Font, Integer StateFlags)>;
using TDrawImageEvent =
    TEventOf<void(TppTBCustomItem* Item, TppTBItemViewer* Viewer, TDC* Canvas, TRect ImageRect,
                  TPoint ImageOffset, Integer StateFlags)>;

class TppVexaCustomItem : public TppTBCustomItem {
  FOLIAN_CLASS(TppVexaCustomItem, TppTBCustomItem)

 public:
  explicit TppVexaCustomItem(TComponent* AOwner);
  ~TppVexaCustomItem() override;

  // ---- overrides ----
  TppTBPopupWindow* CreatePopup(TppTBView* ParentView, TppTBItemViewer* ParentViewer,
                                bool PositionAsSubmenu, bool SelectFirstItem, bool Customizing,
                                const TPoint& APopupPoint, TPopupAlignment Alignment) override;
  TppTBItemViewerClass ViewerClassFor(TppTBView* AView) override;
  TppTBPopupWindowClass PopupWindowClassFor() override;
  // With the theme's BooleanMetric(1) the popup sits flush against the
  // opener (one pixel of adjustment around the inherited placement).
  void PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                     TppTBPopupPlacement& Placement) override;

  // ---- properties ----
  bool GetAlwaysSelectFirst() const { return alwaysSelectFirst_; }
  void SetAlwaysSelectFirst(bool Value) { alwaysSelectFirst_ = Value; }
  TFontSettings* GetFontSettings() const { return fontSettings_.get(); }
  // Assigns the values (the object stays the item's own).
  void SetFontSettings(TFontSettings* Value);
  TppVexaItemLayout GetLayout() const { return layout_; }
  void SetLayout(TppVexaItemLayout Value);
  Integer GetMinHeight() const { return minHeight_; }
  void SetMinHeight(Integer Value);
  Integer GetMinWidth() const { return minWidth_; }
  void SetMinWidth(Integer Value);
  bool GetToolBoxPopup() const { return toolBoxPopup_; }
  void SetToolBoxPopup(bool Value) { toolBoxPopup_ = Value; }
  // The full-thickness style bit.
  bool GetStretch() const;
  void SetStretch(bool Value);
  const TAdjustFontEvent& GetOnAdjustFont() const { return onAdjustFont_; }
  void SetOnAdjustFont(const TAdjustFontEvent& Value) { onAdjustFont_ = Value; }
  const TDrawImageEvent& GetOnDrawImage() const { return onDrawImage_; }
  void SetOnDrawImage(const TDrawImageEvent& Value) { onDrawImage_ = Value; }

 private:
  bool alwaysSelectFirst_ = false;
  std::unique_ptr<TFontSettings> fontSettings_;
  TppVexaItemLayout layout_ = vexalAuto;
  Integer minHeight_ = 0;
  Integer minWidth_ = 0;
  bool toolBoxPopup_ = false;
  TAdjustFontEvent onAdjustFont_;
  TDrawImageEvent onDrawImage_;
};

// The ordinary themed button or menu entry.
class TppVexaItem : public TppVexaCustomItem {
  FOLIAN_CLASS(TppVexaItem, TppVexaCustomItem)

 public:
  explicit TppVexaItem(TComponent* AOwner) : TppVexaCustomItem(AOwner) {}
};

// ---- the viewer -----------------------------------------------------------------------------

// Accessibility role of a tool-box drop-down item.
inline constexpr Integer ppVexaRoleButtonDropDownGrid = 58;

class TppVexaItemViewer : public TppTBItemViewer {
  FOLIAN_CLASS(TppVexaItemViewer, TppTBItemViewer)

 public:
  TppVexaItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel);

  // A toolbar item with its glyph at the left is one pixel wider.
  bool WideImage = false;

  // ---- overrides ----
  void CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) override;
  Integer AccRole() override;
  bool UsesToolbarSize() override;
  bool PointOnMainPart(Integer X, Integer Y) override;
  void MouseUp(Integer X, Integer Y, bool MouseWasDownOnMenu) override;
  void Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool UsesToolbarStyle() override;

  // ---- new virtual operations ----
  // Runs before every caption and shortcut text; clearing PaintDefault keeps
  // the theme from drawing it. Does nothing here.
  virtual void CustomPaintCaption(TDC& Canvas, const TRect& ClientAreaRect, TRect& CaptionRect,
                                  bool IsTextRotated, bool& PaintDefault);
  // 1 in toolbar style, 2 otherwise.
  virtual Integer GetItemKind();
  // The item's image through the theme, then the item's OnDrawImage.
  virtual void PaintItemGlyph(TDC& Canvas, const TRect& ImageRect, TppVexaItemState& State);
  // Default items get bold, then the item's font settings and OnAdjustFont.
  virtual void AdjustItemFont(TFont* Font, Integer StateFlags);
  virtual bool ShowsGlyph();
  // The image list's image size, 0 x 0 without a list.
  virtual TSize GlyphSize();
  // DT_HIDEPREFIX while keyboard cues are hidden in the view, else 0.
  virtual Cardinal GetTextFormat();
  virtual TSize MeasureCaption(TDC& Canvas, const std::string& Text, Integer StateFlags,
                               bool Rotated, Cardinal Format);

 protected:
  // The item's layout with vexalAuto resolved.
  TppVexaItemLayout ResolvedLayout();
  // Whether the caption is drawn turned (toolbar style in a vertical view,
  // not with a fixed layout or an image above the caption).
  bool RotatedText();

 private:
  // The steps of the themed Paint.
  struct ThemedPaint;
  void MeasureThemedGlyph(ThemedPaint& P);
  void FillItemState(ThemedPaint& P, bool IsSelected);
  void SetUpThemedText(TDC& Canvas, ThemedPaint& P);
  void PaintThemedButton(TDC& Canvas, ThemedPaint& P);
  TRect ThemedDropDownRect(ThemedPaint& P, Integer& ArrowWidth);
  void PaintThemedMenuLine(TDC& Canvas, ThemedPaint& P);
  void DrawThemedText(TDC& Canvas, const ThemedPaint& P, TRect T, const std::string& Value,
                      Cardinal TextFormat, bool Turned);
  void PaintThemedCaption(TDC& Canvas, ThemedPaint& P);
  void PaintThemedShortcut(TDC& Canvas, const ThemedPaint& P);
  void PaintThemedImage(TDC& Canvas, ThemedPaint& P);
};

// ---- shared routines ------------------------------------------------------------------------

// The background colour of a control: its answer to ppVexaBackColorMsg,
// else clBtnFace for an MDI main form, else its Color; clBtnFace for none.
TColor ppWindowBackColor(TControl* Control);
// Paints into the control's DC what its parent shows under R (control
// client coordinates): the parent's own erase, a dock's background, the
// tab-sheet body of the visual style, else the parent's background colour.
void ppFillFromParent(TControl* Control, TDC& DC, const TRect& R);
// View kind flags: 0 for no view or a view without a window.
Cardinal ppGetViewFlags(TppTBView* View);
// View kind flags a control or window answers (0 for none).
Cardinal ppControlViewFlags(TControl* Control);
Cardinal ppWindowViewFlags(TWindow* Window);
// ppVexaState... flags of an item state.
Integer ppItemStateFlags(const TppVexaItemState& State);
// Draws an image through the current theme with a state made from Flags
// (ppVexaState... bits; Flags and 0xF00: 0 toolbar, 0x100 dock panel,
// 0x200 status bar).
void ppDrawThemedImage(TDC& Canvas, const TRect& R, TCustomImageList* ImageList,
                       Integer ImageIndex, Integer Flags);
// The width of the image column of a menu line.
Integer ppMenuGutterWidth(TppTBItemViewer* Viewer);
// The placement adjustment around the inherited popup placement: moves the
// popup one pixel onto its opener, and gives the pixel back after.
void ppAdjustPopupPosition(TppTBPopupPlacement& R);
void ppRestorePopupSize(TppTBPopupPlacement& R);
