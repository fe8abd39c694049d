// The themed push button: geometry, painting through the current theme,
// the press / drop-down / repeat state machine and grouped checking.
#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "toolbar/docks/ppTBDockTypes.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"
#include "toolbar/themes/controls/ppVexaPopups.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

// Implements a themed push button that can also be a checkable group member, an auto-repeating
// button or a menu opener. Mouse presses, Enter, accelerators and timer ticks all end in
// HandleClick, which decides between a plain click and opening the menu. MouseDown sets
// dropDownPart_ for the length of a menu press, and suppressClick_ keeps the release from clicking
// again. Painting collects the state with GetItemState and leaves the drawing to the active theme;
// without a theme nothing is painted. Event handlers may free the button, so code that goes on
// after them checks a TppTBFreeWatch first.
FOLIAN_IMPLEMENT_CLASS(TppVexaCustomButton, TppVexaTextObject, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaButton, TppVexaCustomButton, [](TClassBuilder<TppVexaButton>& b) {
  using B = TppVexaButton;
  b.Property("Alignment", &B::GetAlignment, &B::SetAlignment).Default(taCenter);
  // GroupIndex has to be set before Checked, because SetChecked turns its value into false while
  // the group is 0.
  b.Property("GroupIndex", &B::GetGroupIndex, &B::SetGroupIndex).Default(0);
  b.Property("AllowAllUnchecked", &B::GetAllowAllUnchecked, &B::SetAllowAllUnchecked).Default(0);
  b.Property("AutoSize", &B::GetAutoSize, &B::SetAutoSize).Default(1);
  b.Property("BorderSize", &B::GetBorderSize, &B::SetBorderSize).Default(4);
  b.Property("ButtonStyle", &B::GetButtonStyle, &B::SetButtonStyle).Default(bsNormal);
  b.Property("Caption", &B::GetCaption, &B::SetCaption);
  b.Property("Checked", &B::GetChecked, &B::SetChecked).Default(0);
  b.Property("DropDownCombo", &B::GetDropDownCombo, &B::SetDropDownCombo).Default(0);
  b.Property("DropDownMenu", &B::GetDropDownMenu, &B::SetDropDownMenu);
  b.Property("GlyphSpacing", &B::GetGlyphSpacing, &B::SetGlyphSpacing).Default(4);
  b.Property("ImageIndex", &B::GetImageIndex, &B::SetImageIndex).Default(0);
  b.Property("Images", &B::GetImages, &B::SetImages);
  b.Property("Layout", &B::GetLayout, &B::SetLayout).Default(blGlyphLeft);
  b.Property("Margins", &B::GetMargins, &B::SetMargins);
  b.Property("ModalResult", &B::GetModalResult, &B::SetModalResult).Default(0);
  b.Property("Repeating", &B::GetRepeating, &B::SetRepeating).Default(0);
  b.Property("RepeatDelay", &B::GetRepeatDelay, &B::SetRepeatDelay).Default(400);
  b.Property("RepeatInterval", &B::GetRepeatInterval, &B::SetRepeatInterval).Default(100);
  b.Property("ShowAccelChar", &B::GetShowAccelChar, &B::SetShowAccelChar).Default(1);
  b.Property("SmartFocus", &B::GetSmartFocus, &B::SetSmartFocus).Default(1);
  b.Property("TabStop", &B::GetTabStop, &B::SetTabStop).Default(1);
  b.Property("Wrapping", &B::GetWrapping, &B::SetWrapping).Default(twNone);
  b.Property("OnDropDown", &B::GetOnDropDown, &B::SetOnDropDown);
  b.Property("OnMouseEnter", &B::GetOnMouseEnter, &B::SetOnMouseEnter);
  b.Property("OnMouseLeave", &B::GetOnMouseLeave, &B::SetOnMouseLeave);
})

namespace {

constexpr Cardinal RepeatTimerId = 1;
// Posted behind the queued input when a drop-down menu has closed: presses
// on the button fetched before it are swallowed.
constexpr Cardinal SwallowEndMsg = WM_USER + 1407;

bool IsPressMessage(Cardinal Msg) {
  return Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONDBLCLK ||
         Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONDBLCLK;
}

TCustomForm* ParentFormOf(TControl* Control) {
  // The search starts at the parent and stops at the nearest form; a control outside any form
  // gives null.
  for (TControl* C = Control->GetParent(); C; C = C->GetParent())
    if (auto* Form = dynamic_cast<TCustomForm*>(C)) return Form;
  return nullptr;
}

// Left edge of a rectangle of width W placed in R by an alignment.
Integer AlignedLeft(const TRect& R, Integer W, TAlignment Al) {
  switch (Al) {
    case taLeftJustify: return R.Left;
    case taRightJustify: return R.Right - W;
    default: return (R.Left + R.Right - W) / 2;
  }
}

}  // namespace

TppVexaCustomButton::TppVexaCustomButton(TComponent* AOwner)
    : TppVexaTextObject(AOwner), imageChangeLink_(std::make_unique<TChangeLink>()) {
  SetSmartFocus(true);
  SetSpaceClicks(true);
  SetTabStop(true);
  // A change in the image list reaches the button through this link, which repaints it and fits
  // its height again.
  imageChangeLink_->SetOnChange(TNotifyEvent([this](TObject* Sender) { ImagesModified(Sender); }));
}

TppVexaCustomButton::~TppVexaCustomButton() {
  DetachAccObject();
  // The fetch observer and the image list both hold on to parts of this object, so they are
  // released before it goes.
  EndSwallow();
  if (images_) images_->UnRegisterChanges(imageChangeLink_.get());
}

void TppVexaCustomButton::Destroying() {
  // The timer is stopped at the start of destruction, so no tick can click a button that is being
  // taken down. The destructor's second EndSwallow then finds nothing to do.
  FreeRepeatTimer();
  EndSwallow();
  TppVexaTextObject::Destroying();
}

Integer TppVexaCustomButton::Metric(Integer Index) {
  TppVexaTheme* Theme = ppActiveTheme();
  return Theme ? Theme->IntegerMetric(Index) : 0;
}

// ---- queries ---------------------------------------------------------------------------------

bool TppVexaCustomButton::AskDropDown() {
  // The answer starts as "yes" when there is a menu, and the OnDropDown handler may turn it into
  // "no". Without a menu the handler is not asked.
  bool Allow = HasDropDown();
  if (onDropDown_ && HasDropDown()) onDropDown_(this, Allow);
  return Allow;
}

bool TppVexaCustomButton::GetItemState(TppVexaItemState& S) {
  S = TppVexaItemState();
  S.ViewFlags = buttonStyle_ == bsFlat ? vkToolbar : vkToolbar | vkOpaqueItems;
  S.ItemFlags = ifToolbarStyle | ifAppActive;
  S.IsEnabled = GetEnabled();
  // A held button looks pressed only while the mouse is over it or its menu is open. With a combo,
  // an open menu leaves the main part unpressed.
  S.IsPressed = Pressed() && (MouseOver() || dropDownPart_) && !(dropDownPart_ && dropDownCombo_);
  S.PopupOpen = dropDownPart_;
  S.IsChecked = checked_;
  if (HasDropDown() && dropDownCombo_) S.SplitPart = spDropDownButton;
  if (MouseOver() || dropDownPart_) S.Highlight = hlHot;
  return HasDropDown();
}

// The margins do not count as button: hit testing, repeating and resuming the repeat all go
// through this test.
bool TppVexaCustomButton::HitsButton(TPoint P) { return PtInRect(GetMargins()->Shrink(ClientRect()), P); }

TAlignment TppVexaCustomButton::CurrentAlignment() { return alignment_; }

void TppVexaCustomButton::FocusFrame(const TRect& R, TRect& FocusRect) {
  FocusRect = R;
  InflateRect(FocusRect, -2, -2);
}

void TppVexaCustomButton::GetPadding(TRect& P) {
  P = Rect(borderSize_, borderSize_, borderSize_, borderSize_);
  const bool HasCaption = !GetCaption().empty();
  // The spacing separates glyph and caption, so it is dropped when either is missing. Border 4,
  // spacing 4 and a 16 wide glyph on the left give a left padding of 24 with a caption.
  const Integer G = images_ && HasCaption ? glyphSpacing_ : 0;
  if (images_) {
    switch (layout_) {
      case blGlyphLeft: P.Left += G + images_->GetWidth(); break;
      case blGlyphTop: P.Top += G + images_->GetHeight(); break;
      case blGlyphRight: P.Right += G + images_->GetWidth(); break;
      case blGlyphBottom: P.Bottom += G + images_->GetHeight(); break;
    }
  }
  if (HasDropDown()) {
    if (dropDownCombo_)
      P.Right += Metric(imSplitDropDownWidth);
    else if (!(HasCaption && images_ && (layout_ == blGlyphTop || layout_ == blGlyphBottom)))
      P.Right += Metric(imDropDownArrowWidth);
  }
}

void TppVexaCustomButton::MeasureHeight(TCanvas& Canvas, Integer& Height) {
  if (!GetCaption().empty()) {
    // A glyph beside the caption can be taller than the text, so the larger of the two heights
    // counts: a 16 high glyph with border 4 needs at least 24.
    TppVexaTextObject::MeasureHeight(Canvas, Height);
    if (images_ && (layout_ == blGlyphLeft || layout_ == blGlyphRight))
      Height = std::max(Height, images_->GetHeight() + 2 * borderSize_);
  } else if (images_) {
    Height = images_->GetHeight() + 2 * borderSize_;
  } else {
    Height = std::max(2 * borderSize_, 16);
  }
}

Integer TppVexaCustomButton::RenderText(TCanvas& Canvas, TRect& R, Cardinal Flags) {
  // Pure measuring is left to the base class; only real drawing goes through the theme.
  if (Flags & DT_CALCRECT) return TppVexaTextObject::RenderText(Canvas, R, Flags);
  std::string Text;
  DisplayText(Text);
  Canvas.GetFont()->Assign(GetFont());
  AdjustTextFont(Canvas.GetFont());
  // The height is measured on a copy, since DT_CALCRECT rewrites the rectangle and R is still
  // needed for drawing.
  TRect M = R;
  const Integer H = Canvas.DrawText(Text, M, (Flags | DT_CALCRECT) & ~DT_VCENTER);
  // The theme chooses the text colour for the state.
  Canvas.GetFont()->SetColor(clNone);
  TppVexaItemState S;
  GetItemState(S);
  TppVexaTheme* Theme = ppActiveTheme();
  if (!Theme) return H;
  // The theme draws on a TDC, so any other canvas is wrapped in one for the call.
  if (auto* DC = dynamic_cast<TDC*>(&Canvas)) {
    Theme->DrawCaption(*DC, R, S, Text, Flags, false);
  } else {
    TDC Wrapped(Canvas);
    Theme->DrawCaption(Wrapped, R, S, Text, Flags, false);
  }
  return H;
}

// ---- painting ----------------------------------------------------------------------------------

void TppVexaCustomButton::PaintContent(TDC& DC) {
  TppVexaTheme* Theme = ppActiveTheme();
  if (!Theme) return;
  TRect R = GetMargins()->Shrink(ClientRect());
  TppVexaItemState S;
  GetItemState(S);
  if (HasDropDown() && dropDownCombo_) {
    // The drop-down part first, then the main part.
    TRect A = R;
    // The strip on the right belongs to the drop-down, and R shrinks to the main part. From here
    // on the focus frame, glyph and caption stay within that part.
    A.Left = R.Right - Theme->IntegerMetric(imSplitDropDownWidth);
    R.Right = A.Left;
    S.SplitPart = spSplitDropDown;
    S.IsPressed = dropDownPart_;
    Theme->DrawButton(DC, A, S);
    // S keeps the main part's values after this, and the glyph and caption below are drawn with
    // them.
    S.SplitPart = spSplitMain;
    S.IsPressed = Pressed() && !dropDownPart_;
    Theme->DrawButton(DC, R, S);
  } else {
    Theme->DrawButton(DC, R, S);
  }
  if (Focused()) {
    TRect F;
    FocusFrame(R, F);
    ppDrawFocusRect(DC, F);
  }
  InflateRect(R, -borderSize_, -borderSize_);
  if (HasDropDown() && !dropDownCombo_) {
    TRect A = R;
    A.Left = R.Right - Theme->IntegerMetric(imDropDownArrowWidth);
    Theme->DrawDropDownArrow(DC, A, S);
    // The arrow and its margin are taken off R, so glyph and caption are aligned in what is left.
    R.Right = A.Left - Theme->IntegerMetric(imDropDownArrowMargin);
  }

  std::string Text;
  DisplayText(Text);
  if (Text.empty() && !images_) return;
  const TAlignment Al = EffectiveAlignment();
  const Integer W = images_ ? images_->GetWidth() : 0;
  const Integer Hi = images_ ? images_->GetHeight() : 0;
  const Integer Gs = glyphSpacing_;
  TRect IR;
  TRect T;
  Cardinal Flags = 0;
  if (!Text.empty()) {
    T = R;
    Flags = ppWrappingDrawFlags(GetWrapping()) | ppAlignmentFlags(Al) | DT_EXPANDTABS |
            ppAccelCharFlags(GetShowAccelChar());
    if (images_ && (layout_ == blGlyphLeft || layout_ == blGlyphRight)) {
      if (layout_ == blGlyphRight)
        T.Right = R.Right - W - Gs;
      else
        T.Left = R.Left + W + Gs;
      IR.Top = (R.Top + R.Bottom - Hi) / 2;
      IR.Bottom = IR.Top + Hi;
      // Measuring shrinks T to the size of the text, which the placement below relies on.
      const Integer H = RenderText(DC, T, Flags | DT_CALCRECT);
      T.Top = (R.Top + R.Bottom - H) / 2;
      T.Bottom = T.Top + H;
      Integer X = R.Left;
      if (Al != taLeftJustify) {
        // Glyph, spacing and text are aligned as one block. In R from 0 to 100, a 16 wide glyph,
        // spacing 4 and text 40 wide make 60, so centred X is 20: glyph 20 to 36, text 40 to 80.
        const Integer Tw = W + Gs + (T.Right - T.Left);
        X = Al == taRightJustify ? R.Right - Tw : (R.Left + R.Right - Tw) / 2;
      }
      if (layout_ == blGlyphLeft) {
        // A block wider than R starts at its left edge, so the glyph stays visible and the text is
        // cut at the right.
        X = std::max(X, R.Left);
        IR.Left = X;
        IR.Right = X + W;
        OffsetRect(T, X + W + Gs - T.Left, 0);
        T.Right = std::min(T.Right, R.Right);
        // T is already in its final place, so the text is drawn from its left edge, next to the
        // glyph.
        Flags &= ~(DT_RIGHT | DT_CENTER);
      } else {
        OffsetRect(T, X - T.Left, 0);
        IR.Left = T.Right + Gs;
        IR.Right = IR.Left + W;
        // Right alignment holds the text against the glyph that follows it.
        Flags = (Flags & ~DT_CENTER) | DT_RIGHT;
      }
    } else {
      const Integer H = RenderText(DC, T, Flags | DT_CALCRECT);
      // Back to the full width after measuring, so that the alignment flags place the text
      // horizontally.
      T = R;
      if (images_) {
        // Glyph, spacing and text are centred as a stack. With R 60 high, glyph 16, spacing 4 and
        // text 14, the stack starts at 13; a glyph on top takes 13 to 29 and the text 33 to 47.
        T.Top = (R.Top + R.Bottom - Hi - Gs - H) / 2;
        IR.Top = T.Top;
        if (layout_ == blGlyphTop)
          T.Top += Hi + Gs;
        else
          IR.Top += H + Gs;
        T.Bottom = T.Top + H;
        IR.Bottom = IR.Top + Hi;
        IR.Left = AlignedLeft(R, W, Al);
        IR.Right = IR.Left + W;
      } else {
        T.Top = (R.Top + R.Bottom - H) / 2;
      }
    }
  } else {
    IR.Top = (R.Top + R.Bottom - Hi) / 2;
    IR.Bottom = IR.Top + Hi;
    IR.Left = AlignedLeft(R, W, Al);
    IR.Right = IR.Left + W;
  }
  if (images_) Theme->DrawImage(DC, IR, S, images_, imageIndex_);
  if (!Text.empty()) {
    // A clear brush keeps the text background from covering the face the theme has drawn.
    DC.GetBrush()->SetStyle(bsClear);
    RenderText(DC, T, Flags);
    DC.GetBrush()->SetStyle(bsSolid);
  }
}

// ---- state machine -----------------------------------------------------------------------------

void TppVexaCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Each new left press starts fresh, so a suppression left over from an earlier press cannot eat
  // its click.
  if (Button == mbLeft) suppressClick_ = false;
  // Handlers run from here on may free the button.
  TppTBFreeWatch Watch(this);
  TppVexaTextObject::MouseDown(Button, Shift, X, Y);
  if (Watch.Gone() || !GetEnabled() || Button != mbLeft) return;
  const TRect R = GetMargins()->Shrink(ClientRect());
  // Without a combo the whole button opens the menu, with one only the strip on the right: for a
  // right edge of 100 and a strip of 16, X from 84 on. While a click is still running, a press
  // does not open the menu again.
  dropDownPart_ = !clickRunning_ && HasDropDown() && (!dropDownCombo_ || X >= R.Right - Metric(imSplitDropDownWidth));
  const ScopeExit ClearPart([this, &Watch] {
    if (!Watch.Gone()) dropDownPart_ = false;
  });
  if (dropDownPart_) {
    // The menu opens on the press; the release clicks no more.
    suppressClick_ = true;
    HandleClick();
  } else if (repeating_) {
    // The first click comes with the press itself, and the timer supplies the later ones. The
    // release must then not add another.
    HandleClick();
    if (Watch.Gone()) return;
    suppressClick_ = true;
    StartRepeatTimer();
  }
}

void TppVexaCustomButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TppVexaTextObject::MouseMove(Shift, X, Y);
  // Resumes a repeat that RepeatTick paused when the mouse left the button. It goes on with the
  // interval in force, not with the longer first delay.
  if (repeatTimerAlive_ && !repeatTimerEnabled_ && HitsButton(Point(X, Y))) {
    wm::SetTimer(Handle(), RepeatTimerId, static_cast<Cardinal>(repeatTimerInterval_));
    repeatTimerEnabled_ = true;
  }
}

void TppVexaCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The timer goes before the base class handles the release, because that may run handlers that
  // free the button.
  if (Button == mbLeft) FreeRepeatTimer();
  TppVexaTextObject::MouseUp(Button, Shift, X, Y);
}

void TppVexaCustomButton::Click() {
  // The suppression holds for one click only and is used up here.
  if (suppressClick_) {
    suppressClick_ = false;
    return;
  }
  HandleClick();
}

void TppVexaCustomButton::HandleClick() {
  // Repeated clicks only raise the click event: they leave the checked state, the hover and the
  // modal result alone.
  if (repeating_ && !dropDownPart_) {
    TWindowedControl::Click();
    return;
  }
  // The handlers run from here may free the button: nothing of it is
  // touched once it has gone.
  TppTBFreeWatch Watch(this);
  // Clicks can nest while a handler or menu runs, so the earlier value is restored rather than
  // plain false.
  const bool WasRunning = clickRunning_;
  const ScopeExit Restore([this, &Watch, WasRunning] {
    if (!Watch.Gone()) clickRunning_ = WasRunning;
  });
  clickRunning_ = true;
  if (groupIndex_ != 0 && !dropDownPart_) SetChecked(!checked_);
  EndHover();
  if (Watch.Gone()) return;
  // A combo opens its menu only from the drop-down strip, so Enter or the accelerator clicks its
  // main part. A button with a menu but no combo opens it from the keyboard too.
  if (!HasDropDown() || (dropDownCombo_ && !dropDownPart_)) {
    // The modal result is set before the click event, so a handler can still change it.
    if (modalResult_ != 0)
      if (TCustomForm* Form = ParentFormOf(this)) Form->SetModalResult(modalResult_);
    TWindowedControl::Click();
    return;
  }
  // The press that opens the menu holds the mouse capture, which is given up before the menu
  // appears.
  if (wm::GetCapture() == Handle()) wm::ReleaseCapture();
  const bool Allowed = AskDropDown();
  if (Watch.Gone()) return;
  if (!Allowed) {
    TWindowedControl::Click();
    return;
  }
  try {
    OpenDropDown();
  } catch (...) {
    // The pressed look and the queued presses are dealt with even if opening the menu throws, and
    // the exception then goes on to the caller.
    if (!Watch.Gone()) AfterDropDown();
    throw;
  }
  if (!Watch.Gone()) AfterDropDown();
}

void TppVexaCustomButton::OpenDropDown() {
  // A themed menu opens below the button face, any other at the bottom-left
  // corner.
  dropDownMenu_->SetPopupComponent(this);
  if (auto* Themed = dynamic_cast<TppVexaPopupMenu*>(dropDownMenu_)) {
    const TRect R = GetMargins()->Shrink(ClientRect());
    const TPoint TopLeft = ClientToScreen(Point(R.Left, R.Top));
    ppPopupMenuAtRect(Themed, Bounds(TopLeft.X, TopLeft.Y, R.Width(), R.Height()));
    return;
  }
  const TPoint P = ClientToScreen(Point(0, GetHeight()));
  dropDownMenu_->Popup(P.X, P.Y);
}

void TppVexaCustomButton::AfterDropDown() {
  SetPressed(false);
  Invalidate();
  SwallowQueuedPresses();
}

void TppVexaCustomButton::SwallowQueuedPresses() {
  // Ends a swallow still in progress, so at most one observer is registered for the button.
  EndSwallow();
  if (!HandleAllocated()) return;
  // Take the window system's pending input into the queue, then mark its
  // end: presses on the button fetched before the mark are dropped, so the
  // click that closed the menu does not open it again. Everything else
  // keeps its place in the queue.
  TMsg Peeked;
  wm::Peek(Peeked, NoWindow, 0, 0, wm::PM_NOREMOVE);
  const TWndHandle Self = Handle();
  swallowObserver_ = wm::AddFetchObserver([this, Self](bool Removed, TMsg& Msg) {
    if (Msg.Wnd == Self && Msg.Message == SwallowEndMsg) {
      // The observer also sees messages that are only peeked at; the swallowing ends when the mark
      // is really taken out.
      if (Removed) EndSwallow();
      return;
    }
    // A press cannot be removed from inside the observer, so it is turned into a message that does
    // nothing.
    if (IsPressMessage(Msg.Message) && wm::WindowFromPoint(Msg.Pt, true) == Self) Msg.Message = WM_NULL;
  });
  // Posted after the observer is in place, so the mark cannot pass unseen.
  wm::Post(Self, SwallowEndMsg);
}

void TppVexaCustomButton::EndSwallow() {
  if (swallowObserver_ == 0) return;
  wm::RemoveObserver(swallowObserver_);
  swallowObserver_ = 0;
}

void TppVexaCustomButton::StartRepeatTimer() {
  repeatTimerAlive_ = true;
  repeatTimerEnabled_ = true;
  // The first wait is the delay, and RepeatTick then switches to the interval. With the defaults
  // 400 and 100, ticks come about 400, 500 and 600 ms after the start.
  repeatTimerInterval_ = repeatDelay_;
  wm::SetTimer(Handle(), RepeatTimerId, static_cast<Cardinal>(repeatTimerInterval_));
}

void TppVexaCustomButton::FreeRepeatTimer() {
  // The window's timer goes; a tick already fetched finds it gone and does
  // nothing, so this is safe from inside the tick too.
  if (repeatTimerAlive_ && HandleAllocated()) wm::KillTimer(Handle(), RepeatTimerId);
  // "Alive" means the press is still repeating, "enabled" that the timer is running; alive without
  // enabled is a pause.
  repeatTimerAlive_ = false;
  repeatTimerEnabled_ = false;
}

void TppVexaCustomButton::RepeatTick() {
  if (!repeatTimerAlive_ || !repeatTimerEnabled_) return;
  repeatTimerInterval_ = repeatInterval_;
  // Setting a timer with the same id replaces it. This is done before HandleClick, after which the
  // button may be gone.
  wm::SetTimer(Handle(), RepeatTimerId, static_cast<Cardinal>(repeatTimerInterval_));
  const TPoint P = ScreenToClient(wm::GetCursorPos());
  // Without the capture the press is over, so the repeat ends for good instead of pausing.
  if (wm::GetCapture() != Handle()) {
    FreeRepeatTimer();
  } else if (repeating_ && Pressed() && HitsButton(P)) {
    HandleClick();
  } else {
    // The mouse has left the button: the timer stops, but the repeat stays alive for MouseMove to
    // resume.
    wm::KillTimer(Handle(), RepeatTimerId);
    repeatTimerEnabled_ = false;
  }
}

void TppVexaCustomButton::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && DialogKey(Key, Shift)) {
    Key = 0;
    return;
  }
  TppVexaTextObject::KeyDown(Key, Shift);
}

bool TppVexaCustomButton::DialogKey(Word Key, TShiftState Shift) {
  if (Key != VK_RETURN || !Focused()) return false;
  if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return false;
  // Nothing of the button is touched after this, since the click may have freed it.
  HandleClick();
  return true;
}

bool TppVexaCustomButton::DialogChar(char32_t Ch) {
  if (!GetEnabled() || !GetShowAccelChar() || !CanFocus() || !GetVisible()) return false;
  const char32_t Accel = ppAccelCharOf(GetCaption());
  // Both characters are folded before comparing, and a caption without an accelerator matches
  // nothing.
  if (Accel == 0 || ppFoldAccelChar(Accel) != ppFoldAccelChar(Ch)) return false;
  HandleClick();
  return true;
}

void TppVexaCustomButton::NotifyMouseEnter() {
  TppVexaTextObject::NotifyMouseEnter();
  Invalidate();
}

void TppVexaCustomButton::NotifyMouseLeave() {
  TppTBFreeWatch Watch(this);
  TppVexaTextObject::NotifyMouseLeave();
  if (!Watch.Gone()) Invalidate();
}

void TppVexaCustomButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
      // A double click is a second press.
      Message.Msg = WM_LBUTTONDOWN;
      break;
    case WM_NCHITTEST:
      if (HandleAllocated() && !ComponentState().Contains(csDesigning)) {
        const TPoint P = ScreenToClient(PointFromLParam(Message.LParam));
        if (!HitsButton(P)) {
          // Points in the margins are passed on to the window beneath. At design time the whole
          // control stays hittable.
          Message.Result = HTTRANSPARENT;
          return;
        }
      }
      break;
    case ppWM_CANCELMODE: {
      FreeRepeatTimer();
      TppTBFreeWatch Watch(this);
      EndHover();
      if (Watch.Gone()) return;
      break;
    }
    case WM_TIMER:
      if (Message.WParam == RepeatTimerId) {
        RepeatTick();
        return;
      }
      break;
    case SwallowEndMsg:
      EndSwallow();
      return;
    case WM_GETOBJECT:
      if (AnswerGetObject(Message)) return;
      break;
    case AccClickMsg:
      RunAccClick();
      return;
    case CM_DIALOGCHAR:
      if (DialogChar(static_cast<char32_t>(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY: {
      // Keeps only the three modifier keys, so a held mouse button does not get into the shift
      // state.
      const TShiftState Keys = wm::GetMessageShift() * TShiftState{ssShift, ssCtrl, ssAlt};
      if (DialogKey(static_cast<Word>(Message.WParam), Keys)) {
        Message.Result = 1;
        return;
      }
      break;
    }
    default:
      break;
  }
  TppVexaTextObject::WndProc(Message);
}

void TppVexaCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TppVexaTextObject::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == images_) {
    // The link is taken off while the image list still exists; afterwards the pointer is cleared
    // so that painting and measuring do without it.
    images_->UnRegisterChanges(imageChangeLink_.get());
    images_ = nullptr;
    Invalidate();
    FitHeight();
  }
  if (AComponent == dropDownMenu_) {
    dropDownMenu_ = nullptr;
    Invalidate();
  }
}

// ---- checking ----------------------------------------------------------------------------------

void TppVexaCustomButton::SetChecked(bool Value) {
  // A button outside any group cannot be checked.
  if (groupIndex_ == 0) Value = false;
  if (Value == checked_) return;
  // A checked grouped button is unchecked by checking another one.
  if (checked_ && !allowAllUnchecked_) return;
  checked_ = Value;
  Invalidate();
  if (Value) UncheckOtherButtons();
}

void TppVexaCustomButton::UncheckOtherButtons() {
  TWinControl* Parent = GetParent();
  if (groupIndex_ == 0 || !Parent) return;
  for (Integer I = 0; I < Parent->ControlCount(); ++I) {
    auto* Other = dynamic_cast<TppVexaCustomButton*>(Parent->Controls(I));
    if (!Other || Other == this || Other->groupIndex_ != groupIndex_) continue;
    if (checked_ && Other->checked_) {
      // The field is written directly, since SetChecked would refuse to uncheck a button whose
      // group must keep one checked.
      Other->checked_ = false;
      Other->Invalidate();
    }
    // The setting belongs to the whole group, so every sibling in it takes over this button's
    // value.
    Other->allowAllUnchecked_ = allowAllUnchecked_;
  }
}

void TppVexaCustomButton::SetGroupIndex(Integer Value) {
  if (Value == groupIndex_) return;
  groupIndex_ = Value;
  // If this button is checked, it wins in the group it joins and the others there are unchecked.
  UncheckOtherButtons();
}

void TppVexaCustomButton::SetAllowAllUnchecked(bool Value) {
  if (Value == allowAllUnchecked_) return;
  allowAllUnchecked_ = Value;
  UncheckOtherButtons();
}

// ---- other properties --------------------------------------------------------------------------

void TppVexaCustomButton::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

void TppVexaCustomButton::SetButtonStyle(TButtonStyle Value) {
  buttonStyle_ = Value;
  Invalidate();
}

void TppVexaCustomButton::SetDropDownCombo(bool Value) {
  dropDownCombo_ = Value;
  Invalidate();
}

void TppVexaCustomButton::SetBorderSize(Integer Value) {
  borderSize_ = Value;
  Invalidate();
  FitHeight();
}

void TppVexaCustomButton::SetGlyphSpacing(Integer Value) {
  glyphSpacing_ = Value;
  Invalidate();
  FitHeight();
}

void TppVexaCustomButton::SetLayout(TButtonLayout Value) {
  layout_ = Value;
  Invalidate();
  FitHeight();
}

void TppVexaCustomButton::SetImageIndex(TImageIndex Value) {
  if (Value == imageIndex_) return;
  imageIndex_ = Value;
  if (images_) Invalidate();
}

void TppVexaCustomButton::SetImages(TCustomImageList* Value) {
  // The old list is let go before the new one is registered, so only the current list can trigger
  // ImagesModified.
  if (images_) images_->UnRegisterChanges(imageChangeLink_.get());
  images_ = Value;
  if (images_) {
    images_->RegisterChanges(imageChangeLink_.get());
    images_->FreeNotification(this);
  }
  Invalidate();
  FitHeight();
}

void TppVexaCustomButton::SetDropDownMenu(TppTBPopupMenu* Value) {
  if (Value == dropDownMenu_) return;
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = Value;
  // Asks to be told when the menu is freed, so that Notification can clear the pointer.
  if (dropDownMenu_) dropDownMenu_->FreeNotification(this);
  Invalidate();
}

void TppVexaCustomButton::ImagesModified(TObject*) {
  Invalidate();
  // The new images may have another size, so a repaint alone is not enough.
  FitHeight();
}
