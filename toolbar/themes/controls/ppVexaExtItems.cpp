/*
 * Puts an edit box into toolbars and menus as an item with its own caption, image, fonts and text
 * completion. The item holds the text and settings, while its viewer sizes and paints the resting
 * box and watches the live edit control during a run. In a run, typing goes from the control
 * through EditChanged to the item's EditTextChanged, which may complete the text and reports it;
 * DoExecute then unhooks and reports the final text if it differs. The shared state is lastText_,
 * the text last reported, and keyCount_, which gates completion. CalcSize, GetEditRect and Paint
 * add up the same metrics separately, so a layout change must be made in all three.
 */
#include "toolbar/themes/controls/ppVexaExtItems.h"

#include <algorithm>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/controls/ppVexaPopups.h"

FOLIAN_IMPLEMENT_CLASS(TppVexaEdit, TEdit, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppVexaEditItem, TppTBEditItem, [](TClassBuilder<TppVexaEditItem>& b) {
  using I = TppVexaEditItem;
  b.Property("Action", &I::GetAction, &I::SetAction);
  b.Property("OnAcceptText", &I::GetOnAcceptText, &I::SetOnAcceptText);
  b.Property("OnBeginEdit", &I::GetOnBeginEdit, &I::SetOnBeginEdit);
  b.Property("OnClick", &I::GetOnClick, &I::SetOnClick).Stored(&I::IsOnClickStored);
  b.Property("Alignment", &I::GetAlignment, &I::SetAlignment).Default(taLeftJustify);
  b.Property("EditorFontSettings", &I::GetEditorFontSettings, &I::SetEditorFontSettings);
  b.Property("ExtendedAccept", &I::GetExtendedAccept, &I::SetExtendedAccept).Default(0);
  b.Property("FontSettings", &I::GetFontSettings, &I::SetFontSettings);
  b.Property("ImageIndex", &I::GetImageIndex, &I::SetImageIndex).Default(-1).Stored(&I::IsImageIndexStored);
  b.Property("Images", &I::GetImages, &I::SetImages);
  b.Property("PasswordChar", &I::GetPasswordChar, &I::SetPasswordChar).Default(0);
  b.Property("ReadOnly", &I::GetReadOnly, &I::SetReadOnly).Default(0);
  b.Property("ShowImage", &I::GetShowImage, &I::SetShowImage).Default(0);
  b.Property("OnChange", &I::GetOnChange, &I::SetOnChange);
  b.Property("OnSelect", &I::GetOnSelect, &I::SetOnSelect);
})
FOLIAN_IMPLEMENT_CLASS(TppVexaEditItemViewer, TppTBEditItemViewer, nullptr)

namespace {

// Clears a flag when it goes, an exception included.
class TFlagGuard {
 public:
  // The destructor sets false rather than the former value, so guards on one flag must not nest;
  // EditTextChanged tests the flag before building one.
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagGuard() { flag_ = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
};

// Characters (code points) of a UTF-8 text.
Integer CodePointCount(const std::string& s) {
  Integer n = 0;
  // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so the bytes 61 C3 A9 ("aé")
  // count as 2.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Both helpers ask for the active theme on each call, so a theme change shows at the next
// measuring or painting. They dereference it directly: a theme has to be active by then.
Integer IM(Integer index) { return ppActiveTheme()->IntegerMetric(index); }
bool BM(Integer index) { return ppActiveTheme()->BooleanMetric(index); }

// The view's font (a default font when the view has none).
const TFont& ViewFont(TppTBView* view) {
  static TFont fallback;
  TFont* f = view ? view->GetFont() : nullptr;
  return f ? *f : fallback;
}

// A DC with the font made from the view's font by the settings, for
// measuring.
std::unique_ptr<TDC> MeasureDC(TppTBView* view, const TFontSettings& settings) {
  // One pixel is enough because nothing is drawn on this DC, only text measured. The colour the
  // settings hand back is dropped for the same reason.
  auto dc = TDC::CreateMemoryDC(1, 1);
  TColor color = clNone;
  auto font = settings.CreateModifiedFont(ViewFont(view), color);
  dc->SetFont(font.get());
  return dc;
}

// Keeps a copy of a canvas's font and brush style and puts them back.
class TCanvasFontKeeper {
 public:
  explicit TCanvasFontKeeper(TDC& dc) : dc_(dc), brushStyle_(dc.GetBrush()->GetStyle()) {
    // A copy is needed because Paint sets other fonts, colours and a clear brush on a canvas that
    // belongs to its caller.
    font_.Assign(dc.GetFont());
  }
  ~TCanvasFontKeeper() {
    dc_.SetFont(&font_);
    dc_.GetBrush()->SetStyle(brushStyle_);
  }
  TCanvasFontKeeper(const TCanvasFontKeeper&) = delete;
  TCanvasFontKeeper& operator=(const TCanvasFontKeeper&) = delete;

 private:
  TDC& dc_;
  TFont font_;
  TBrushStyle brushStyle_;
};

}  // namespace

// Takes virtual key codes, not characters, with both ends of each range included. Backspace (0x08)
// and Delete (0x2E) fall outside, so pressing them does not raise keyCount_ and a deletion is not
// itself a reason to complete the text again.
bool ppVexaIsCharacterKey(Word Key) {
  return Key == 0x20 || (Key >= 0x30 && Key <= 0x5A) || (Key >= 0x60 && Key <= 0x6F) ||
         (Key >= 0xBA && Key <= 0xF5);
}

// ---- TppVexaEditItem ----------------------------------------------------------------------------

TppVexaEditItem::TppVexaEditItem(TComponent* AOwner)
    : TppTBEditItem(AOwner),
      editorFontSettings_(std::make_unique<TFontSettings>()),
      fontSettings_(std::make_unique<TFontSettings>()) {
  // The settings are edited in place through their getters, so these callbacks are how the item
  // learns of a font change. They capture the item and must not outlive it.
  editorFontSettings_->SetOnChange([this] { Change(true); });
  fontSettings_->SetOnChange([this] { Change(true); });
}

TppVexaEditItem::~TppVexaEditItem() {
  // Released here, while the item's other fields and its base are still whole, because the
  // settings hold callbacks into the item.
  fontSettings_.reset();
  editorFontSettings_.reset();
}

void TppVexaEditItem::SetAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  Change(true);
}

void TppVexaEditItem::SetPasswordChar(char Value) {
  if (passwordChar_ == Value) return;
  passwordChar_ = Value;
  Change(true);
}

void TppVexaEditItem::SetShowImage(bool Value) {
  // Unlike the setters around it, this one has no equality test: setting the same value again
  // still calls Change.
  showImage_ = Value;
  Change(true);
}

void TppVexaEditItem::SetWidestText(const std::string& Value) {
  if (widestText_ == Value) return;
  widestText_ = Value;
  Change(true);
}

// A vertical view gets the plain item viewer, without an edit box, unless tboUseEditWhenVertical
// is set. With no view at all the edit viewer is the answer.
TppTBItemViewerClass TppVexaEditItem::ViewerClassFor(TppTBView* AView) {
  if (GetEditOptions().Contains(tboUseEditWhenVertical) || !AView || AView->GetOrientation() != vaVertical)
    return &ppTBNewViewer<TppVexaEditItemViewer>;
  return &ppTBNewViewer<TppVexaItemViewer>;
}

TppTBPopupWindowClass TppVexaEditItem::PopupWindowClassFor() {
  return &ppTBNewPopupWindow<TppVexaPopupWindow>;
}

void TppVexaEditItem::PositionPopup(TppTBView* ParentView, TppTBPopupWindow* PopupWindow,
                                    TppTBPopupPlacement& Placement) {
  TppTBEditItem::PositionPopup(ParentView, PopupWindow, Placement);
  // Set after the base call so that this value stands. The sound is off only when both flags are
  // set: vkPopup alone leaves the masked value different from the pair, so it plays.
  Placement.PlaySound = (ppWindowViewFlags(PopupWindow) & (vkPopup | vkListPopup)) != (vkPopup | vkListPopup);
}

void TppVexaEditItem::DoBeginEdit(TppTBEditItemViewer* Viewer) {
  if (auto* edit = dynamic_cast<TppVexaEdit*>(Viewer->EditControl())) {
    edit->SetAlignment(alignment_);
    edit->SetPasswordChar(passwordChar_);
    edit->SelectAll();
    edit->SetReadOnly(readOnly_);
    // The settings modify a copy of the control's current font, which is then set back in one
    // step.
    TFont font;
    font.Assign(edit->GetFont());
    editorFontSettings_->ModifyFont(&font);
    edit->SetFont(&font);
  }
  keyCount_ = 0;
  TppTBEditItem::DoBeginEdit(Viewer);
  // Hooking comes last, so the set-up above does not pass through the OnChange handler that
  // HookEditControl installs.
  if (auto* viewer = dynamic_cast<TppVexaEditItemViewer*>(Viewer))
    if (TEdit* edit = viewer->EditControl()) viewer->HookEditControl(edit);
}

void TppVexaEditItem::TextChangedHook(Integer Reason) {
  // EditTextChanged has already reported this text: once "ab" was reported while typing, accepting
  // "ab" from the edit control stays silent. Changes for another reason are reported even when the
  // text equals lastText_.
  if (Reason == tcrEditControl && GetText() == lastText_) return;
  FireChange(GetText());
}

bool TppVexaEditItem::CompleteText(std::string&) { return false; }

void TppVexaEditItem::FireChange(const std::string& Text) {
  if (onChange_) onChange_(this, Text);
}

Integer TppVexaEditItem::EffectiveImageIndex() { return GetImageIndex(); }

void TppVexaEditItem::EditTextChanged(TEdit* Edit) {
  // SetText below changes the control from within its own change handler; the flag turns the
  // nested call away, so a completion is neither completed again nor reported twice.
  if (changing_) return;
  TFlagGuard guard(changing_);
  std::string s = Edit->GetText();
  std::string t = s;
  // Only a completion that extends the typed text is taken, so the
  // selection of the completed tail is always inside the text.
  if (!s.empty() && keyCount_ > 0 && CompleteText(t) && t.size() > s.size() && t.compare(0, s.size(), s) == 0) {
    // With "ca" typed and "café" as the completion, the selection starts at 2 and is 4 - 2 = 2
    // characters long, covering "fé", so the next key typed replaces the tail. Counting bytes
    // would give 5 - 2 = 3.
    Edit->SetText(t);
    const Integer typed = CodePointCount(s);
    Edit->SetSelStart(typed);
    Edit->SetSelLength(CodePointCount(t) - typed);
    // From here on the completed text is the one reported and remembered, not just the typed part.
    s = t;
  }
  if (s != lastText_) {
    FireChange(s);
    // Stored after the handler returns: if the handler throws, the text still counts as unreported
    // and the next change notification can report it again.
    lastText_ = s;
  }
}

// ---- TppVexaEditItemViewer --------------------------------------------------------------------------

TppVexaEditItemViewer::TppVexaEditItemViewer(TppTBView* AView, TppTBCustomItem* AItem, Integer AGroupLevel)
    : TppTBEditItemViewer(AView, AItem, AGroupLevel) {}

TppVexaEditItemViewer::~TppVexaEditItemViewer() {
  // Expires the weak reference held by a DoExecute still on the stack, which then leaves this
  // viewer and its item alone.
  life_.reset();
  UnhookEditControl();
}

// Null when the viewer serves another kind of item; the sizing, painting and run methods then fall
// back to the base class.
TppVexaEditItem* TppVexaEditItemViewer::VexaItem() const { return dynamic_cast<TppVexaEditItem*>(item_); }

void TppVexaEditItemViewer::HookEditControl(TEdit* Edit) {
  // Drops an earlier hook first, so that hooking twice does not leave a second observer counting
  // each key again.
  UnhookEditControl();
  Edit->SetOnChange([this](TObject* Sender) { EditChanged(Sender); });
  hookedWnd_ = wm::HandleOfControl(Edit);
  observerId_ = wm::AddWndProcObserver([this](const wm::TWndProcCall& call) {
    if (call.Wnd != hookedWnd_ || hookedWnd_ == NoWindow) return;
    // The filter gets a copy and its answer is ignored, so it can watch the keys but not change or
    // stop a message.
    TMessage m{call.Message, call.WParam, call.LParam, 0};
    FilterEditMessage(m);
  });
}

void TppVexaEditItemViewer::UnhookEditControl() {
  // An id of 0 means no observer, which lets this run repeatedly: before hooking, after a run and
  // in the destructor.
  if (observerId_ != 0) wm::RemoveObserver(observerId_);
  observerId_ = 0;
  hookedWnd_ = NoWindow;
  if (TEdit* edit = EditControl()) edit->SetOnChange(nullptr);
}

void TppVexaEditItemViewer::EditChanged(TObject* Sender) {
  // The handler runs inside the edit control's notification: an error is
  // reported here and goes no further.
  try {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    // Thrown inside the try block on purpose, so a wrong sender is reported the same way as an
    // error from a handler.
    if (!edit) throw EInvalidCast(msg::InvalidCast);
    if (TppVexaEditItem* item = VexaItem()) item->EditTextChanged(edit);
  } catch (const Exception& e) {
    if (TApplication* app = Application())
      app->HandleException(e);
  }
}

bool TppVexaEditItemViewer::FilterEditMessage(TMessage& Message) {
  TppVexaEditItem* item = VexaItem();
  if (!item) return false;
  const auto key = static_cast<Word>(Message.WParam);
  if (Message.Msg == WM_KEYDOWN && ppVexaIsCharacterKey(key)) {
    ++item->keyCount_;
  } else if (Message.Msg == WM_KEYUP && ppVexaIsCharacterKey(key)) {
    // A key already down when editing began is not counted below zero.
    if (item->keyCount_ > 0) --item->keyCount_;
  }
  return false;
}

bool TppVexaEditItemViewer::DoExecute() {
  TppVexaEditItem* item = VexaItem();
  if (!item) return TppTBEditItemViewer::DoExecute();
  // The run's handlers may free the item and this viewer with it.
  const std::weak_ptr<int> alive = life_;
  item->lastText_.clear();
  const bool result = TppTBEditItemViewer::DoExecute();
  // The item went with the viewer, so neither may be touched; only the local result is still
  // usable.
  if (alive.expired()) return result;
  UnhookEditControl();
  // Catches a final text that differs from the last one reported: if "abc" was reported while
  // typing but the item ends up holding "ab", the handler hears "ab". Compared before lastText_ is
  // cleared.
  const bool differs = item->lastText_ != item->GetText();
  item->lastText_.clear();
  if (differs) item->FireChange(item->GetText());
  return result;
}

bool TppVexaEditItemViewer::UsesToolbarSize() {
  return TppTBEditItemViewer::UsesToolbarSize() ||
         (ppGetViewFlags(view_) & (vkPopup | vkToolBoxPopup)) == (vkPopup | vkToolBoxPopup);
}

// A popup counts as a toolbar only with both flags set. The answer decides whether caption, gutter
// and menu spacing are part of the layout.
bool TppVexaEditItemViewer::UsesToolbarStyle() {
  return TppTBEditItemViewer::UsesToolbarStyle() ||
         (ppGetViewFlags(view_) & (vkPopup | vkToolBoxPopup)) == (vkPopup | vkToolBoxPopup);
}

TppTBEditControlClass TppVexaEditItemViewer::EditControlClass() {
  // DoBeginEdit applies alignment, password character, read-only state and font only to a
  // TppVexaEdit, so another class here would lose them.
  return [](TComponent* owner) -> TEdit* { return new TppVexaEdit(owner); };
}

Integer TppVexaEditItemViewer::CaptionWidth() {
  TppVexaEditItem* item = VexaItem();
  if (!item || item->GetEditCaption().empty()) return 0;
  auto dc = MeasureDC(view_, *item->GetFontSettings());
  return ppMeasureTextWidth(*dc, item->GetEditCaption(), true);
}

// Needs a TppVexaEditItem; CalcSize checks for one before calling.
Integer TppVexaEditItemViewer::BoxWidth() {
  TppVexaEditItem* item = VexaItem();
  const std::string& widest = item->GetWidestText();
  if (widest.empty()) return item->GetEditWidth();
  // Paint's text area lies inside the frame and the margins, right of the
  // left button and one pixel left of the right one.
  const Integer around = 2 * (IM(imEditFrameWidth) + IM(imEditTextMarginHorz)) + GetLeftButtonWidth() +
                         GetRightButtonWidth() + 1;
  auto dc = MeasureDC(view_, *item->GetEditorFontSettings());
  // The edit width is a minimum here. With a frame of 1, a margin of 2 and no buttons, around is 2
  // * 3 + 1 = 7, so a 50 pixel text needs 57, and an edit width of 64 would still win.
  return std::max(item->GetEditWidth(), dc->TextExtent(widest).cx + around);
}

void TppVexaEditItemViewer::CalcSize(TDC& Canvas, Integer& AWidth, Integer& AHeight) {
  TppVexaEditItem* item = VexaItem();
  if (!item) {
    TppTBEditItemViewer::CalcSize(Canvas, AWidth, AHeight);
    return;
  }
  const Integer fw = IM(imEditFrameWidth);
  AWidth = BoxWidth();
  Integer ch = 0;
  if (!UsesToolbarStyle()) {
    Integer cw = 0;
    if (!item->GetEditCaption().empty()) {
      auto dc = MeasureDC(view_, *item->GetFontSettings());
      const TSize size = dc->TextExtent(ppRemoveAmpersands(item->GetEditCaption()));
      TTextMetric tm;
      dc->GetTextMetrics(tm);
      cw = size.cx;
      ch = size.cy + tm.tmExternalLeading;
    }
    // The caption's spacing counts only when there is a caption. imEditImageSpace then occurs
    // twice in the total, before the caption and between caption and box, as in Paint.
    if (cw > 0) cw += IM(imEditCaptionSpaceBefore) + IM(imEditCaptionSpaceAfter) + IM(imEditImageSpace);
    AWidth += IM(imEditImageSpace) + ppMenuGutterWidth(this) + cw + IM(imEditMenuRightSpace);
  }
  Integer textHeight;
  {
    auto dc = MeasureDC(view_, *item->GetEditorFontSettings());
    TTextMetric tm;
    dc->GetTextMetrics(tm);
    textHeight = tm.tmHeight + tm.tmExternalLeading;
  }
  AHeight = std::max(textHeight + 2 * IM(imEditTextMarginVert) + 2 * fw + 1, ch);
  // Forces the parity the theme wants by rounding up: 21 becomes 22 for an even height, 20 becomes
  // 21 for an odd one, and a height that already fits stays.
  if (BM(bmEditEvenHeight))
    AHeight = (AHeight + 1) & ~1;
  else
    AHeight |= 1;
}

TRect TppVexaEditItemViewer::GetEditRect() {
  TppVexaEditItem* item = VexaItem();
  if (!item) return TppTBEditItemViewer::GetEditRect();
  TRect r = BoundsRect();
  const Integer fw = IM(imEditFrameWidth);
  if (!UsesToolbarStyle()) {
    const Integer cw = CaptionWidth();
    r.Left += (cw > 0 ? cw + IM(imEditCaptionSpaceBefore) + IM(imEditCaptionSpaceAfter) + IM(imEditImageSpace) : 0) +
              IM(imEditImageSpace) + ppMenuGutterWidth(this);
    r.Right -= IM(imEditMenuRightSpace);
  }
  // The inset is 3 pixels less on each side than the one Paint uses for its text. A frame of 1 and
  // a margin of 2 leave the rectangle as it is; a smaller sum enlarges it.
  InflateRect(r, 3 - fw - IM(imEditTextMarginHorz), 3 - fw - IM(imEditTextMarginVert));
  r.Left += GetLeftButtonWidth();
  r.Right -= GetRightButtonWidth();
  return r;
}

void TppVexaEditItemViewer::GetItemState(TppVexaItemState& State, bool IsSelected, bool IsPushed, bool) {
  State = TppVexaItemState{};
  const bool toolbarStyle = UsesToolbarStyle();
  State.ViewFlags = ppGetViewFlags(view_);
  if (toolbarStyle) State.ItemFlags |= ifToolbarStyle;
  if (item_->ComponentState().Contains(csDesigning)) State.ItemFlags |= ifDesigning;
  State.IsEnabled = IsEnabledForPaint();
  State.IsPressed = IsPushed;
  State.IsChecked = item_->GetChecked();
  // A disabled item selected by the mouse shows no highlight; selected in another way it gets
  // hlDisabledSelected, so the selection stays visible.
  if (IsSelected)
    State.Highlight = State.IsEnabled ? hlHot : (view_->MouseOverSelected() ? hlNone : hlDisabledSelected);
  if (!toolbarStyle) State.GutterWidth = ppMenuGutterWidth(this);
}

void TppVexaEditItemViewer::GetEditFrameInfo(TppVexaEditBoxState& Info, const TppVexaItemState&) {
  Info = TppVexaEditBoxState{};
  // Paint takes the button widths from this record, while BoxWidth and GetEditRect call the width
  // methods directly. Change the methods, not just the record, or the text and the editor drift
  // apart.
  Info.LeftButtonWidth = GetLeftButtonWidth();
  Info.RightButtonWidth = GetRightButtonWidth();
}

Integer TppVexaEditItemViewer::GetLeftButtonWidth() {
  TCustomImageList* list = GetImageList();
  // Paint draws the image under the same condition, so space is reserved exactly when there is
  // one: a 16 pixel image takes 18.
  return ShowImage() && list ? list->GetWidth() + 2 : 0;
}

Integer TppVexaEditItemViewer::GetRightButtonWidth() { return 0; }

bool TppVexaEditItemViewer::ShowImage() {
  TppVexaEditItem* item = VexaItem();
  return item && item->GetShowImage();
}

void TppVexaEditItemViewer::Paint(TDC& Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                                  bool UseDisabledShadow) {
  TppVexaEditItem* item = VexaItem();
  if (!item) {
    TppTBEditItemViewer::Paint(Canvas, ClientAreaRect, IsSelected, IsPushed, UseDisabledShadow);
    return;
  }
  TppVexaTheme* theme = ppActiveTheme();
  TCanvasFontKeeper keep(Canvas);
  TppVexaItemState s;
  GetItemState(s, IsSelected, IsPushed, UseDisabledShadow);
  TppVexaEditBoxState frame;
  GetEditFrameInfo(frame, s);
  TRect r = ClientAreaRect;

  if (!UsesToolbarStyle()) {
    const std::string& caption = item->GetEditCaption();
    TColor unused = clNone;
    std::unique_ptr<TFont> captionFont;
    Integer textWidth = 0, cw = 0;
    if (!caption.empty()) {
      captionFont = item->GetFontSettings()->CreateModifiedFont(ViewFont(view_), unused);
      textWidth = CaptionWidth();
      cw = textWidth + IM(imEditImageSpace) + IM(imEditCaptionSpaceBefore) + IM(imEditCaptionSpaceAfter);
    }
    const Integer pm = ppMenuGutterWidth(this);
    // The menu background covers either the whole line up to the right space or only the gutter
    // and caption, leaving the box outside the highlight.
    if (BM(bmEditFullLineInMenu))
      r.Right -= IM(imEditMenuRightSpace);
    else
      r.Right = pm + cw;
    theme->DrawMenuItemBackground(Canvas, r, s);
    r.Left += IM(imEditImageSpace) + pm;
    // The right edge was moved for the background and is put back here, since the box reaches to
    // the right space in both cases.
    r.Right = ClientAreaRect.Right - IM(imEditMenuRightSpace);
    if (!caption.empty()) {
      r.Left += IM(imEditCaptionSpaceBefore);
      Canvas.SetFont(captionFont.get());
      Canvas.GetFont()->SetColor(ColorToRGB(theme->ItemTextColor(s)));
      theme->DrawCaption(Canvas, r, s, caption, DT_SINGLELINE | DT_VCENTER, false);
      r.Left += IM(imEditCaptionSpaceAfter) + textWidth + IM(imEditImageSpace);
    }
  }

  // By now r is the box alone. The frame goes first because the image and text are drawn on top of
  // it.
  theme->DrawEditFrame(Canvas, r, s, frame);
  const Integer fw = IM(imEditFrameWidth);
  InflateRect(r, -(fw + IM(imEditTextMarginHorz)), -(fw + IM(imEditTextMarginVert)));

  TCustomImageList* list = GetImageList();
  if (ShowImage() && list) {
    const Integer w = list->GetWidth(), h = list->GetHeight();
    // Centres the image, rounding an odd remainder down the box: from 0 to 21 with a height of 16
    // gives (21 + 1 - 16) / 2 = 3.
    const Integer t = (r.Top + r.Bottom + 1 - h) / 2;
    const Integer index = item->EffectiveImageIndex();
    if (s.IsEnabled)
      list->Draw(&Canvas, r.Left, t, index, true);
    else
      ppDrawThemedImage(Canvas, Rect(r.Left, t, r.Left + w, t + h), list, index, ppVexaStateDisabled);
  }
  r.Left += frame.LeftButtonWidth;
  r.Right -= frame.RightButtonWidth + 1;

  const std::string& text = item->GetText();
  if (!text.empty()) {
    // One mask character for each code point, not each byte, so "aé" shows two marks although it
    // takes three bytes.
    const std::string shown =
        item->GetPasswordChar() != 0 ? std::string(static_cast<size_t>(CodePointCount(text)), item->GetPasswordChar())
                                     : text;
    TColor unused = clNone;
    auto font = item->GetEditorFontSettings()->CreateModifiedFont(ViewFont(view_), unused);
    Canvas.SetFont(font.get());
    // Keeps the text from filling its background over the frame's interior.
    Canvas.GetBrush()->SetStyle(bsClear);
    // The text colour follows the state, never the editor font's colour.
    Canvas.GetFont()->SetColor(ColorToRGB(s.IsEnabled ? clWindowText : clGrayText));
    const Cardinal align = item->GetAlignment() == taRightJustify ? DT_RIGHT
                           : item->GetAlignment() == taCenter     ? DT_CENTER
                                                                  : DT_LEFT;
    // DT_NOPREFIX shows an ampersand in the user's text as typed, so "R&D" stays "R&D". Without a
    // vertical flag the text starts at the top of r, placed by the vertical margin.
    Canvas.DrawText(shown, r, align | DT_SINGLELINE | DT_NOPREFIX);
  }
}
