// Themed items: font settings, the themed item and its properties, the
// unit's shared routines (background colour, parent fill, view kinds, image
// drawing, popup placement).
#include "toolbar/themes/controls/ppVexaItems.h"

#include <algorithm>

#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/window/WindowControl.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaUxThemes.h"
#include "toolbar/views/ppTBPopup.h"

// Turns per-item settings into fonts, popup placement and background painting for themed toolbar
// items. A setter in the font settings or in the item does nothing for an equal value; otherwise
// the change ends in the item's Change(true), which the font settings reach through the callback
// installed by the item's constructor. The free routines ask controls for their colour and view
// kind by message and fall back to fixed rules when the control gives no answer. Popup placement
// depends on order: the adjustment runs before the inherited placement and the size is given back
// after it.
FOLIAN_IMPLEMENT_CLASS(TFontSettings, TPersistent, [](TClassBuilder<TFontSettings>& b) {
  b.Property("Bold", &TFontSettings::GetBold, &TFontSettings::SetBold).Default(tsDefault);
  b.Property("Italic", &TFontSettings::GetItalic, &TFontSettings::SetItalic).Default(tsDefault);
  b.Property("Underline", &TFontSettings::GetUnderline, &TFontSettings::SetUnderline)
      .Default(tsDefault);
  b.Property("StrikeOut", &TFontSettings::GetStrikeOut, &TFontSettings::SetStrikeOut)
      .Default(tsDefault);
  // The defaults registered here repeat the field initialisers of the class (100 percent, clNone,
  // tsDefault), so a change to one has to be made to the other as well.
  b.Property("Size", &TFontSettings::GetSize, &TFontSettings::SetSize).Default(100);
  b.Property("Color", &TFontSettings::GetColor, &TFontSettings::SetColor)
      .Type(ColorTypeInfo())
      .Default(clNone);
  b.Property("Name", &TFontSettings::GetName, &TFontSettings::SetName);
})

FOLIAN_IMPLEMENT_CLASS(TppVexaCustomItem, TppTBCustomItem, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppVexaItem, TppVexaCustomItem, [](TClassBuilder<TppVexaItem>& b) {
  using I = TppVexaItem;
  // The custom item registers no properties of its own, so this list also publishes accessors it
  // inherits from there, such as Layout, MinWidth and FontSettings. AlwaysSelectFirst and
  // ToolBoxPopup are not in the list and are set from code.
  b.Property("Action", &I::GetAction, &I::SetAction);
  b.Property("AutoCheck", &I::GetAutoCheck, &I::SetAutoCheck)
      .Default(0)
      .Stored(&I::IsAutoCheckStored);
  b.Property("Caption", &I::GetCaption, &I::SetCaption).Stored(&I::IsCaptionStored);
  b.Property("Checked", &I::GetChecked, &I::SetChecked).Default(0).Stored(&I::IsCheckedStored);
  b.Property("DisplayMode", &I::GetDisplayMode, &I::SetDisplayMode).Default(nbdmDefault);
  b.Property("Enabled", &I::GetEnabled, &I::SetEnabled).Default(1).Stored(&I::IsEnabledStored);
  b.Property("FontSettings", &I::GetFontSettings, &I::SetFontSettings);
  b.Property("GroupIndex", &I::GetGroupIndex, &I::SetGroupIndex).Default(0);
  b.Property("HelpContext", &I::GetHelpContext, &I::SetHelpContext)
      .Default(0)
      .Stored(&I::IsHelpContextStored);
  b.Property("Hint", &I::GetHint, &I::SetHint).Stored(&I::IsHintStored);
  b.Property("ImageIndex", &I::GetImageIndex, &I::SetImageIndex)
      .Default(-1)
      .Stored(&I::IsImageIndexStored);
  b.Property("Images", &I::GetImages, &I::SetImages);
  b.Property("InheritOptions", &I::GetInheritOptions, &I::SetInheritOptions).Default(1);
  b.Property("Layout", &I::GetLayout, &I::SetLayout).Default(vexalAuto);
  b.Property("MaskOptions", &I::GetMaskOptions, &I::SetMaskOptions).Default(0);
  b.Property("MinHeight", &I::GetMinHeight, &I::SetMinHeight).Default(0);
  b.Property("MinWidth", &I::GetMinWidth, &I::SetMinWidth).Default(0);
  b.Property("Options", &I::GetOptions, &I::SetOptions).Default(0);
  b.Property("ShortCut", &I::GetShortCut, &I::SetShortCut).Default(0).Stored(&I::IsShortCutStored);
  b.Property("Stretch", &I::GetStretch, &I::SetStretch).Default(0);
  b.Property("Visible", &I::GetVisible, &I::SetVisible).Default(1).Stored(&I::IsVisibleStored);
  b.Property("OnAdjustFont", &I::GetOnAdjustFont, &I::SetOnAdjustFont);
  b.Property("OnDrawImage", &I::GetOnDrawImage, &I::SetOnDrawImage);
  b.Property("OnClick", &I::GetOnClick, &I::SetOnClick).Stored(&I::IsOnClickStored);
  b.Property("OnSelect", &I::GetOnSelect, &I::SetOnSelect);
})

// ---- logical fonts ----------------------------------------------------------------------------

TppLogFont ppGetLogFont(const TFont& Font) {
  TppLogFont lf;
  lf.lfHeight = Font.GetHeight();
  const TFontStyles style = Font.GetStyle();
  lf.lfWeight = style.Contains(fsBold) ? 700 : 400;
  lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
  // A Windows logical font has room for 32 characters including the terminator, hence the cut at
  // 31.
  lf.lfFaceName = Font.GetName().substr(0, 31);
  return lf;
}

// The caller owns the new font. A font has only bold or not bold, so weights from 600 up count as
// bold: 700 from ppGetLogFont comes back bold and 400 does not.
std::unique_ptr<TFont> ppCreateFontIndirect(const TppLogFont& LogFont) {
  auto font = std::make_unique<TFont>();
  font->SetHeight(LogFont.lfHeight);
  font->SetName(LogFont.lfFaceName);
  TFontStyles style;
  if (LogFont.lfWeight >= 600) style.Include(fsBold);
  if (LogFont.lfItalic) style.Include(fsItalic);
  if (LogFont.lfUnderline) style.Include(fsUnderline);
  if (LogFont.lfStrikeOut) style.Include(fsStrikeOut);
  font->SetStyle(style);
  return font;
}

// ---- TFontSettings ----------------------------------------------------------------------------

void TFontSettings::Changed() {
  // An empty std::function throws when called, and settings without an owner have no callback.
  if (onChange_) onChange_();
}

void TFontSettings::Assign(const TPersistent* Source) {
  // The cast also yields null for a null source, so both cases take the error path below.
  const auto* src = dynamic_cast<const TFontSettings*>(Source);
  if (!src) {
    TPersistent::Assign(Source);  // raises the assignment error
    return;
  }
  if (bold_ == src->bold_ && italic_ == src->italic_ && underline_ == src->underline_ &&
      strikeOut_ == src->strikeOut_ && size_ == src->size_ && color_ == src->color_ &&
      name_ == src->name_)
    return;
  // The fields are written directly and not through the setters, so seven differences still cause
  // one notification. The callback is not copied: each object keeps reporting to its own owner.
  bold_ = src->bold_;
  italic_ = src->italic_;
  underline_ = src->underline_;
  strikeOut_ = src->strikeOut_;
  size_ = src->size_;
  color_ = src->color_;
  name_ = src->name_;
  Changed();
}

void TFontSettings::SetBold(TTriState Value) {
  if (bold_ == Value) return;
  bold_ = Value;
  Changed();
}

void TFontSettings::SetItalic(TTriState Value) {
  if (italic_ == Value) return;
  italic_ = Value;
  Changed();
}

void TFontSettings::SetUnderline(TTriState Value) {
  if (underline_ == Value) return;
  underline_ = Value;
  Changed();
}

void TFontSettings::SetStrikeOut(TTriState Value) {
  if (strikeOut_ == Value) return;
  strikeOut_ = Value;
  Changed();
}

void TFontSettings::SetSize(TFontSize Value) {
  if (size_ == Value) return;
  size_ = Value;
  Changed();
}

void TFontSettings::SetColor(TColor Value) {
  if (color_ == Value) return;
  color_ = Value;
  Changed();
}

void TFontSettings::SetName(const TFontName& Value) {
  if (name_ == Value) return;
  name_ = Value;
  Changed();
}

namespace {

// tsDefault matches neither test and leaves the style as the view's font had it.
void ApplyTriState(TFontStyles& style, TFontStyle which, TTriState value) {
  if (value == tsTrue) style.Include(which);
  if (value == tsFalse) style.Exclude(which);
}

Byte TriStateByte(TTriState value, Byte current) {
  if (value == tsTrue) return 1;
  if (value == tsFalse) return 0;
  return current;
}

}  // namespace

// Neutral values (100, clNone, an empty name, tsDefault) leave the matching part of the font
// alone, and a null font is ignored. Adding 50 before the division rounds a positive size to the
// nearest: size 9 at 150 percent gives (1350 + 50) / 100 = 14.
void TFontSettings::ModifyFont(TFont* Font) const {
  if (!Font) return;
  // Integer division truncates toward zero, as the rounding rule expects.
  if (size_ != 100) Font->SetSize((Font->GetSize() * size_ + 50) / 100);
  if (color_ != clNone) Font->SetColor(color_);
  if (!name_.empty()) Font->SetName(name_);
  TFontStyles style = Font->GetStyle();
  ApplyTriState(style, fsBold, bold_);
  ApplyTriState(style, fsItalic, italic_);
  ApplyTriState(style, fsUnderline, underline_);
  ApplyTriState(style, fsStrikeOut, strikeOut_);
  Font->SetStyle(style);
}

// The counterpart of ModifyFont for a logical font. The record has no colour, so the colour goes
// out through the Color parameter, which keeps the caller's value when the settings hold clNone.
// Negative heights stay negative when scaled: -11 at 150 percent gives (-1650 + 50) / 100 = -16.
void TFontSettings::ModifyLogFont(TppLogFont& LogFont, TColor& Color) const {
  if (size_ != 100) LogFont.lfHeight = (size_ * LogFont.lfHeight + 50) / 100;
  if (color_ != clNone) Color = color_;
  if (!name_.empty()) LogFont.lfFaceName = name_.substr(0, 31);
  if (bold_ == tsTrue) LogFont.lfWeight = 700;
  if (bold_ == tsFalse) LogFont.lfWeight = 400;
  LogFont.lfItalic = TriStateByte(italic_, LogFont.lfItalic);
  LogFont.lfUnderline = TriStateByte(underline_, LogFont.lfUnderline);
  LogFont.lfStrikeOut = TriStateByte(strikeOut_, LogFont.lfStrikeOut);
}

// The settings are applied to a logical copy, so the source font is not changed. The returned font
// carries the source font's colour; the colour from the settings reaches the caller only through
// Color, which must be used when drawing text.
std::unique_ptr<TFont> TFontSettings::CreateModifiedFont(const TFont& Font, TColor& Color) const {
  TppLogFont lf = ppGetLogFont(Font);
  ModifyLogFont(lf, Color);
  auto font = ppCreateFontIndirect(lf);
  font->SetPixelsPerInch(Font.GetPixelsPerInch());
  // The height is set again after the pixel density, so the scaled pixel height is what finally
  // holds, whatever the density change does to it.
  font->SetHeight(lf.lfHeight);
  font->SetCharset(Font.GetCharset());
  font->SetPitch(Font.GetPitch());
  font->SetColor(Font.GetColor());
  return font;
}

// ---- TppVexaCustomItem ------------------------------------------------------------------------

TppVexaCustomItem::TppVexaCustomItem(TComponent* AOwner)
    : TppTBCustomItem(AOwner), fontSettings_(std::make_unique<TFontSettings>()) {
  // Capturing this is sound because the item owns the settings object and the callback goes away
  // with it.
  fontSettings_->SetOnChange([this] { Change(true); });
}

TppVexaCustomItem::~TppVexaCustomItem() = default;

TppTBPopupWindow* TppVexaCustomItem::CreatePopup(TppTBView* ParentView,
                                                 TppTBItemViewer* ParentViewer,
                                                 bool PositionAsSubmenu, bool SelectFirstItem,
                                                 bool Customizing, const TPoint& APopupPoint,
                                                 TPopupAlignment Alignment) {
  // The item's own switch can only add the selection of the first entry; it does not cancel a
  // request from the caller.
  return TppTBCustomItem::CreatePopup(ParentView, ParentViewer, PositionAsSubmenu,
                                      SelectFirstItem || alwaysSelectFirst_, Customizing,
                                      APopupPoint, Alignment);
}

TppTBItemViewerClass TppVexaCustomItem::ViewerClassFor(TppTBView*) {
  return &ppTBNewViewer<TppVexaItemViewer>;
}

TppTBPopupWindowClass TppVexaCustomItem::PopupWindowClassFor() {
  return &ppTBNewPopupWindow<TppVexaPopupWindow>;
}

void TppVexaCustomItem::PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                                      TppTBPopupPlacement& Placement) {
  // Without the flush metric the inherited placement runs alone, and PlaySound is left as that
  // placement has it.
  if (!ppActiveTheme()->BooleanMetric(bmPopupFlushWithOpener)) {
    TppTBCustomItem::PositionPopup(ParentView, PopupWindow, Placement);
    return;
  }
  // The inherited placement must see the shifted position and the reduced size, and the popup
  // needs its full size back afterwards, so these three calls have to stay in this order.
  ppAdjustPopupPosition(Placement);
  TppTBCustomItem::PositionPopup(ParentView, PopupWindow, Placement);
  ppRestorePopupSize(Placement);
  const Cardinal listPopup = vkPopup | vkListPopup;
  // The sound is switched off only for a window that reports both vkPopup and vkListPopup; a
  // window with just one of the two flags keeps it.
  Placement.PlaySound = (ppWindowViewFlags(PopupWindow) &
                         listPopup) != listPopup;
}

// Copying values keeps the settings object, and with it the callback that reports changes to this
// item.
void TppVexaCustomItem::SetFontSettings(TFontSettings* Value) { fontSettings_->Assign(Value); }

void TppVexaCustomItem::SetLayout(TppVexaItemLayout Value) {
  if (layout_ == Value) return;
  layout_ = Value;
  Change(true);
}

void TppVexaCustomItem::SetMinHeight(Integer Value) {
  if (minHeight_ == Value) return;
  minHeight_ = Value;
  Change(true);
}

void TppVexaCustomItem::SetMinWidth(Integer Value) {
  if (minWidth_ == Value) return;
  minWidth_ = Value;
  Change(true);
}

// Stretch has no field of its own. The style bit is the single source, so code that changes the
// item style directly also changes this property.
bool TppVexaCustomItem::GetStretch() const { return ItemStyle().Contains(ibFullThickness); }

void TppVexaCustomItem::SetStretch(bool Value) {
  if (GetStretch() == Value) return;
  TppTBItemBehaviour style = ItemStyle();
  if (Value)
    style.Include(ibFullThickness);
  else
    style.Exclude(ibFullThickness);
  SetItemStyle(style);
  Change(true);
}

// ---- shared routines ----------------------------------------------------------------------------

namespace {

// Hands a message to a control that is a window of the window layer;
// answers whether it could.
bool DispatchToControl(TControl* Control, TMessage& Message) {
  if (auto* wc = dynamic_cast<TWindowedControl*>(Control)) {
    wc->WndProc(Message);
    return true;
  }
  if (auto* wf = dynamic_cast<TWindowedForm*>(Control)) {
    wf->WndProc(Message);
    return true;
  }
  return false;
}

// Windowed controls and forms convert through their own class's method, and other controls through
// TControl's. The control must not be null.
TPoint ControlClientToScreen(TControl* Control, TPoint P) {
  if (auto* wc = dynamic_cast<TWindowedControl*>(Control)) return wc->ClientToScreen(P);
  if (auto* wf = dynamic_cast<TWindowedForm*>(Control)) return wf->ClientToScreen(P);
  return Control->ClientToScreen(P);
}

TPoint ControlScreenToClient(TControl* Control, TPoint P) {
  if (auto* wc = dynamic_cast<TWindowedControl*>(Control)) return wc->ScreenToClient(P);
  if (auto* wf = dynamic_cast<TWindowedForm*>(Control)) return wf->ScreenToClient(P);
  return Control->ScreenToClient(P);
}

TWndHandle ControlHandle(TControl* Control) {
  if (auto* wc = dynamic_cast<TWindowedControl*>(Control)) return wc->Handle();
  if (auto* wf = dynamic_cast<TWindowedForm*>(Control)) return wf->Handle();
  return NoWindow;
}

}  // namespace

TColor ppWindowBackColor(TControl* Control) {
  if (!Control) return clBtnFace;
  TMessage m{ppVexaBackColorMsg, 0, 0, 0};
  // The answer is recognised by Result and not by the colour, so a control can report colour 0 and
  // have it accepted.
  if (DispatchToControl(Control, m) && m.Result != 0) return static_cast<TColor>(m.WParam);
  if (auto* form = dynamic_cast<TCustomForm*>(Control); form && form->GetFormStyle() == fsMDIForm)
    return clBtnFace;
  return Control->GetColor();
}

void ppFillFromParent(TControl* Control, TDC& DC, const TRect& R) {
  TWinControl* parent = Control ? Control->GetParent() : nullptr;
  if (!parent) {
    ppFillRectColor(DC, R, clBtnFace);
    return;
  }
  // The control's client origin in the parent's client coordinates, found by way of the screen.
  // For a control whose client area starts at (10, 20) in its parent, p is (10, 20).
  const TPoint p = ControlScreenToClient(parent, ControlClientToScreen(Control, TPoint{0, 0}));
  {
    const Integer saved = DC.SaveDC();
    // With p as the window origin, what the parent paints at p lands on the control's (0, 0), so
    // the parent can erase in its own coordinates. The origin must be restored before the
    // fallbacks below, which set their own or use the control's coordinates.
    DC.SetWindowOrg(p);
    TMessage m{WM_ERASEBKGND, reinterpret_cast<TWParam>(&DC), 0, 0};
    const bool dispatched = DispatchToControl(parent, m);
    DC.RestoreDC(saved);
    // A non-zero result means the parent has painted the background. Zero, or a parent that takes
    // no messages, moves on to the next way of painting.
    if (dispatched && m.Result != 0) return;
  }
  if (auto* dock = dynamic_cast<TppTBDock*>(parent)) {
    const Integer saved = DC.SaveDC();
    DC.SetWindowOrg(TPoint{Control->GetLeft(), Control->GetTop()});
    dock->DrawBackground(DC, R);
    DC.RestoreDC(saved);
    return;
  }
  if (ppVisualStylesInUse && !Control->ComponentState().Contains(csDesigning) &&
      dynamic_cast<TTabSheet*>(parent)) {
    TppVisualStylesService& styles = ppVisualStyles();
    if (TppThemeData tab = styles.OpenThemeData(ControlHandle(parent), "TAB")) {
      TRect body = parent->ClientRect();
      // The parent's client origin as seen from the control, normally negative. With the control
      // at (8, 8), a 200 by 100 body moves to (-8, -8, 192, 92), so the part drawn under the
      // control lines up with the rest of the sheet. R limits the drawing to the requested area.
      const TPoint origin =
          ControlScreenToClient(Control, ControlClientToScreen(parent, TPoint{0, 0}));
      OffsetRect(body, origin.X, origin.Y);
      styles.DrawThemeBackground(tab, DC, 10, 0, body, &R);
      styles.CloseThemeData(tab);
    }
    return;
  }
  ppFillRectColor(DC, R, ppWindowBackColor(parent));
}

Cardinal ppWindowViewFlags(TWindow* Window) {
  if (!Window) return 0;
  return static_cast<Cardinal>(Window->Perform(ppVexaViewFlagsMsg, 0, 0));
}

Cardinal ppGetViewFlags(TppTBView* View) {
  if (!View) return 0;
  return ppWindowViewFlags(View->Window());
}

Cardinal ppControlViewFlags(TControl* Control) {
  if (!Control) return 0;
  TMessage m{ppVexaViewFlagsMsg, 0, 0, 0};
  // The answer of the dispatch can be ignored: for a control that takes no messages Result stays
  // 0, which means no flags.
  DispatchToControl(Control, m);
  return static_cast<Cardinal>(m.Result);
}

// A disabled, checked item gives 0x1 | 0x8 = 0x9. Only hlHot sets the hot bit, so other highlight
// values are not told apart in the flags. ppDrawThemedImage turns the same bits back into a state.
Integer ppItemStateFlags(const TppVexaItemState& State) {
  Integer flags = 0;
  if (!State.IsEnabled) flags |= ppVexaStateDisabled;
  if (State.Highlight == hlHot) flags |= ppVexaStateHot;
  if (State.IsPressed) flags |= ppVexaStatePressed;
  if (State.IsChecked) flags |= ppVexaStateChecked;
  return flags;
}

void ppDrawThemedImage(TDC& Canvas, const TRect& R, TCustomImageList* ImageList,
                       Integer ImageIndex, Integer Flags) {
  TppVexaItemState s;
  // The view kind is compared as a whole value and not bit by bit, so a value such as 0x300
  // selects no kind and leaves the view flags at their initial value. Flags of 0x105 mean a dock
  // panel image that is disabled and pressed.
  switch (Flags & 0xF00) {
    case 0:
      s.ViewFlags = vkToolbar;
      s.ItemFlags = ifToolbarStyle;
      break;
    case 0x100:
      s.ViewFlags = vkDockPanel;
      break;
    case 0x200:
      s.ViewFlags = vkStatusBar;
      break;
    default:
      break;
  }
  s.IsEnabled = (Flags & ppVexaStateDisabled) == 0;
  s.IsPressed = (Flags & ppVexaStatePressed) != 0;
  s.Highlight = (Flags & ppVexaStateHot) != 0 ? hlHot : hlNone;
  s.IsChecked = (Flags & ppVexaStateChecked) != 0;
  ppActiveTheme()->DrawImage(Canvas, R, s, ImageList, ImageIndex);
}

// Takes the glyph with its margins and scales its width by the line height over the glyph height,
// so the column widens when the text is taller than the image. The viewer must not be null and
// must have a view.
Integer ppMenuGutterWidth(TppTBItemViewer* Viewer) {
  Integer w = 0, h = 0;
  if (auto* vexa = dynamic_cast<TppVexaItemViewer*>(Viewer)) {
    const TSize g = vexa->GlyphSize();
    w = g.cx;
    h = g.cy;
  }
  // A size with either side 0 is dropped as a whole, first for the image list's size and then for
  // 16 by 16. This also keeps h above 0 for the division at the end.
  if (w == 0 || h == 0) {
    TCustomImageList* list = Viewer->GetImageList();
    w = list ? list->GetWidth() : 0;
    h = list ? list->GetHeight() : 0;
    if (w == 0 || h == 0) w = h = 16;
  }
  TDC& scratch = *ppScratchRef();
  const Integer saved = scratch.SaveDC();
  // The text is measured in the view's font, without the item's own font settings. The save and
  // restore keep this font from staying selected in the shared scratch canvas.
  scratch.GetFont()->Assign(Viewer->View()->GetFont());
  TTextMetric tm;
  scratch.GetTextMetrics(tm);
  scratch.RestoreDC(saved);
  const Integer t = tm.tmHeight + tm.tmExternalLeading;
  TppVexaInsets m;
  ppActiveTheme()->MarginsById(mbMenuItem, m);
  const Integer v = m.TopHeight + m.BottomHeight;
  // Multiplying first keeps the precision of the integer division. With a 16 by 16 image, margins
  // of 6 in total and a text height of 19, this gives 22 * 25 / 22 = 25; with a text height of 13
  // the image decides and the result is 22.
  return (w + v) * std::max(t + v, h + v) / (h + v);
}

void ppAdjustPopupPosition(TppTBPopupPlacement& R) {
  // A submenu takes the non-client offset into its position and clears it so that it is not
  // applied again. Its size is untouched, which is why ppRestorePopupSize skips submenus.
  if (R.PositionAsSubmenu) {
    R.X += R.NCSize.X;
    R.Y += R.NCSize.Y;
    R.NCSize = TPoint{0, 0};
    return;
  }
  R.NCSize = TPoint{0, 0};
  const Integer oldRight = R.ParentItemRect.Right;
  R.ParentItemRect.Right -= 1;
  // A popup that starts at the opener's right edge moves left by one. One that ends at or before
  // the opener's left edge moves right: with X = -90, W = 100 and Left = 10 it goes to -89. The
  // test needs the full width, so W is reduced only at the end.
  if (R.X == oldRight) R.X -= 1;
  if (R.ParentItemRect.Left >= R.X + R.W) R.X += 1;
  const Integer oldBottom = R.ParentItemRect.Bottom;
  R.ParentItemRect.Bottom -= 1;
  // The same rule vertically. Below an opener with Bottom 22, a popup at Y = 22 moves to 21 and
  // shares one pixel row with it; a popup above the opener moves down by one.
  if (R.Y == oldBottom) R.Y -= 1;
  if (R.ParentItemRect.Top >= R.Y + R.H) R.Y += 1;
  R.W -= 1;
  R.H -= 1;
}

// Gives back only the size. The opener rectangle and the cleared non-client size keep their
// adjusted values in the placement record.
void ppRestorePopupSize(TppTBPopupPlacement& R) {
  if (R.PositionAsSubmenu) return;
  R.W += 1;
  R.H += 1;
}
