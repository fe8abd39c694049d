// Panel objects (shared hover tracking, press and focus) and text objects
// (margins, wrapping, automatic height).
#include "toolbar/themes/controls/ppVexaDkPanels.h"

#include "platform/core/ScopeGuard.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/views/ppTBView.h"

// Gives themed controls their hover, press, focus and text behaviour. Panel objects share one
// hover timer: a mouse move over an object makes it the shared hover object, and a timer tick ends
// the hover once the pointer is over something else. Painting goes through a memory image, filled
// from the parent or with a colour, to which PaintContent adds the face. Text objects draw a
// caption there, inside margins and padding. While automatic size is on, changes of text, font,
// margins, wrapping or bounds lead to FitHeight, which measures the text and sets the height.
FOLIAN_IMPLEMENT_CLASS(TppVexaControlMargins, TPersistent, [](TClassBuilder<TppVexaControlMargins>& b) {
  b.Property("Left", &TppVexaControlMargins::GetLeft, &TppVexaControlMargins::SetLeft).Default(0);
  b.Property("Top", &TppVexaControlMargins::GetTop, &TppVexaControlMargins::SetTop).Default(0);
  b.Property("Right", &TppVexaControlMargins::GetRight, &TppVexaControlMargins::SetRight).Default(0);
  b.Property("Bottom", &TppVexaControlMargins::GetBottom, &TppVexaControlMargins::SetBottom).Default(0);
})
FOLIAN_IMPLEMENT_CLASS(TppVexaPanelObject, TWindowedControl, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppVexaTextObject, TppVexaPanelObject, nullptr)

// ---- flag tables ---------------------------------------------------------------------------

Cardinal ppAlignmentFlags(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// Only twWrap may draw several lines; the other modes are held to one with DT_SINGLELINE.
Cardinal ppWrappingDrawFlags(TTextWrapping Wrapping) {
  switch (Wrapping) {
    case twEndEllipsis: return DT_END_ELLIPSIS | DT_SINGLELINE;
    case twPathEllipsis: return ppDT_PATH_ELLIPSIS | DT_SINGLELINE;
    case twWrap: return DT_WORDBREAK;
    default: return DT_SINGLELINE;
  }
}

// The same modes without DT_SINGLELINE, for MeasureHeight. PaintContent measures with the drawing
// flags instead.
Cardinal ppWrappingMeasureFlags(TTextWrapping Wrapping) {
  switch (Wrapping) {
    case twEndEllipsis: return DT_END_ELLIPSIS;
    case twPathEllipsis: return ppDT_PATH_ELLIPSIS;
    case twWrap: return DT_WORDBREAK;
    default: return 0;
  }
}

// With DT_NOPREFIX "&Save" is drawn as it stands; without it the ampersand goes and the S is
// underlined.
Cardinal ppAccelCharFlags(bool ShowAccelChar) { return ShowAccelChar ? 0 : DT_NOPREFIX; }

void ppDrawFocusRect(TDC& DC, const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  // A dotted outline: the pixels where x + y is even are inverted, so a
  // second call restores them.
  auto Invert = [&DC](Integer X, Integer Y) {
    const TColor C = DC.GetPixels(X, Y);
    // A pixel with no colour to read is left alone.
    if (C == clNone) return;
    // The mask keeps the three colour bytes: 0x0000FF becomes 0xFFFF00, and inverting again gives
    // 0x0000FF back.
    DC.SetPixels(X, Y, ~C & 0xFFFFFF);
  };
  // For a rectangle from (0, 0) to (4, 3) this inverts x = 0 and 2 in the top row and in the
  // bottom row, y = 2. In a rectangle one pixel high both rows are the same, and a second pass
  // would undo the first, hence the test on Bottom.
  for (Integer X = R.Left; X < R.Right; ++X) {
    if (((X + R.Top) & 1) == 0) Invert(X, R.Top);
    if (R.Bottom - 1 > R.Top && ((X + R.Bottom - 1) & 1) == 0) Invert(X, R.Bottom - 1);
  }
  // The corners belong to the rows above, so the columns start one pixel in; inverting a corner
  // twice would erase it. In the 4 by 3 example this adds the pixel (3, 1).
  for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
    if (((R.Left + Y) & 1) == 0) Invert(R.Left, Y);
    if (R.Right - 1 > R.Left && ((R.Right - 1 + Y) & 1) == 0) Invert(R.Right - 1, Y);
  }
}

// ---- margins -------------------------------------------------------------------------------

TppVexaControlMargins::TppVexaControlMargins(std::function<void()> OnChange) : onChange_(std::move(OnChange)) {}

void TppVexaControlMargins::Changed() {
  // The callback may be empty, for margins used without an owner to tell.
  if (onChange_) onChange_();
}

void TppVexaControlMargins::SetLeft(Integer Value) {
  if (Value == left_) return;
  left_ = Value;
  Changed();
}

void TppVexaControlMargins::SetTop(Integer Value) {
  if (Value == top_) return;
  top_ = Value;
  Changed();
}

void TppVexaControlMargins::SetRight(Integer Value) {
  if (Value == right_) return;
  right_ = Value;
  Changed();
}

void TppVexaControlMargins::SetBottom(Integer Value) {
  if (Value == bottom_) return;
  bottom_ = Value;
  Changed();
}

void TppVexaControlMargins::Assign(const TPersistent* Source) {
  auto* Other = dynamic_cast<const TppVexaControlMargins*>(Source);
  // A source of another type, or null, is left to the base class.
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // The fields are set directly, not through the setters, so the owner is told once and not up to
  // four times.
  left_ = Other->left_;
  top_ = Other->top_;
  right_ = Other->right_;
  bottom_ = Other->bottom_;
  Changed();
}

TRect TppVexaControlMargins::Shrink(const TRect& R) const {
  // Margins 2, 3, 4, 5 turn (0, 0, 100, 20) into (2, 3, 96, 15). Nothing is clamped: margins
  // larger than the rectangle give one with its edges crossed.
  return Rect(R.Left + left_, R.Top + top_, R.Right - right_, R.Bottom - bottom_);
}

// ---- shared hover state --------------------------------------------------------------------

namespace {

constexpr Cardinal HoverTimerId = 1;
constexpr Cardinal HoverInterval = 125;

// One timer for all panel objects, carried by a hidden window that lives
// while at least one panel object does.
struct THoverShared {
  std::unique_ptr<TMessageWindow> TimerWindow;
  bool Running = false;
  // The object the hover tracking follows, not owned; null when there is none.
  TppVexaPanelObject* Object = nullptr;
  // Live panel objects. The first one creates TimerWindow and the last one frees it.
  Integer Count = 0;
};

THoverShared& Hover() {
  static THoverShared Shared;
  return Shared;
}

void EnableHoverTimer() {
  THoverShared& H = Hover();
  if (!H.TimerWindow) return;
  wm::SetTimer(H.TimerWindow->Handle(), HoverTimerId, HoverInterval,
               [](TWndHandle, Cardinal) { TppVexaPanelObject::HoverTimerTick(); });
  H.Running = true;
}

void DisableHoverTimer() {
  THoverShared& H = Hover();
  // Running guards against killing a timer that was not set, so this can be called at any time.
  if (H.TimerWindow && H.Running) wm::KillTimer(H.TimerWindow->Handle(), HoverTimerId);
  H.Running = false;
}

// The control under a screen point, disabled controls included.
TControl* ControlAtScreen(TPoint P) {
  const TWndHandle Wnd = wm::WindowFromPoint(P, true);
  return Wnd == NoWindow ? nullptr : wm::ControlOfHandle(Wnd);
}

// Whether Parent holds the control that has the keyboard focus now.
bool HoldsActiveControl(TWinControl* Parent) {
  if (!Parent) return false;
  // The walk starts at the focused control itself, so Parent also counts when it has the focus
  // directly. With no focused control the loop does not run.
  for (TControl* C = wm::ControlOfHandle(wm::GetFocus()); C; C = C->GetParent())
    if (C == Parent) return true;
  return false;
}

}  // namespace

// ---- panel object --------------------------------------------------------------------------

TppVexaPanelObject::TppVexaPanelObject(TComponent* AOwner) : TWindowedControl(AOwner) {
  THoverShared& H = Hover();
  if (H.Count++ == 0) H.TimerWindow = std::make_unique<TMessageWindow>();
  SetParentColor(false);
  // clNone makes EraseBackground fill from the parent instead of with a colour.
  SetColor(clNone);
  ppAddThemedControl(this);
}

TppVexaPanelObject::~TppVexaPanelObject() {
  ppRemoveThemedControl(this);
  StopHoverTimer();
  THoverShared& H = Hover();
  // The shared state must not keep a pointer to a dead object, or the next tick would call
  // EndHover on it.
  if (H.Object == this) H.Object = nullptr;
  if (--H.Count == 0) {
    // The timer is killed first because that needs the window's handle.
    DisableHoverTimer();
    H.TimerWindow.reset();
  }
}

TppVexaPanelObject* TppVexaPanelObject::HoverObject() { return Hover().Object; }
Integer TppVexaPanelObject::LiveCount() { return Hover().Count; }
bool TppVexaPanelObject::HoverTimerExists() { return Hover().TimerWindow != nullptr; }
bool TppVexaPanelObject::HoverTimerRunning() { return Hover().Running; }

void TppVexaPanelObject::HoverTimerTick() {
  TppVexaPanelObject* O = Hover().Object;
  if (!O) return;
  // A fast pointer can leave without a further mouse move reaching the object, so the tick looks
  // where the pointer is now.
  if (ControlAtScreen(wm::GetCursorPos()) != O) O->EndHover();
}

void TppVexaPanelObject::NotifyMouseEnter() {
  if (onMouseEnter_) onMouseEnter_(this);
}

void TppVexaPanelObject::NotifyMouseLeave() {
  if (onMouseLeave_) onMouseLeave_(this);
}

Integer TppVexaPanelObject::MinimumHeight() { return GetHeight(); }
Integer TppVexaPanelObject::MinimumWidth() { return GetWidth(); }

void TppVexaPanelObject::HandleClick() { TWindowedControl::Click(); }

void TppVexaPanelObject::Click() { HandleClick(); }

void TppVexaPanelObject::StartHover() {
  // The mouseOver_ test lets both MouseMove and MouseDown call this, with one enter notice per
  // hover.
  if (!GetEnabled() || mouseOver_) return;
  mouseOver_ = true;
  NotifyMouseEnter();
}

void TppVexaPanelObject::EndHover() {
  // A disabled object is turned away here, which is why SetEnabled ends the hover by its own
  // steps.
  if (!GetEnabled() || !mouseOver_) return;
  mouseOver_ = false;
  StopHoverTimer();
  // The leave handler may free the object.
  TppTBFreeWatch Watch(this);
  NotifyMouseLeave();
  if (!Watch.Gone()) Invalidate();
}

void TppVexaPanelObject::StopHoverTimer() {
  THoverShared& H = Hover();
  // Another object may have taken over the shared timer, and then it is not this one's to stop.
  if (H.Object != this) return;
  DisableHoverTimer();
  H.Object = nullptr;
}

void TppVexaPanelObject::SetEnabled(bool Value) {
  const bool changed = Value != GetEnabled();
  TWindowedControl::SetEnabled(Value);
  // The face shows the state: the window paints only what is invalid.
  if (changed) Invalidate();
  // The object is already disabled at this point, so EndHover would return at once; its steps are
  // repeated here.
  if (!Value && mouseOver_) {
    mouseOver_ = false;
    StopHoverTimer();
    TppTBFreeWatch Watch(this);
    NotifyMouseLeave();
    if (Watch.Gone()) return;
    Invalidate();
    Perform(ppWM_CANCELMODE);
  }
}

void TppVexaPanelObject::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  THoverShared& H = Hover();
  TControl* Under = ControlAtScreen(ClientToScreen(Point(X, Y)));
  if (H.Object != this && Under == this) {
    // The old object's hover ends before the new one is entered. EndHover also stops the shared
    // timer, so it must run before EnableHoverTimer or the new hover would go unwatched.
    if (H.Object) H.Object->EndHover();
    H.Object = this;
    EnableHoverTimer();
    StartHover();
  } else if (Under != this) {
    // With the mouse captured, moves arrive from outside too. Dragging off ends the hover, which
    // clears the shared object, so dragging back in starts it again through the branch above.
    if (wm::GetCapture() == Handle() && mouseOver_) EndHover();
  }
  TWindowedControl::MouseMove(Shift, X, Y);
}

void TppVexaPanelObject::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A left press keeps the mouse until its release, as for any control.
  if (Button == mbLeft) wm::SetCapture(Handle());
  if (Button == mbLeft && !pressed_) {
    pressed_ = true;
    Invalidate();
  }
  // A press can come with no move before it; the hover then starts here.
  if (GetEnabled()) StartHover();
  // With smartFocus_ a press takes the focus only if it is already somewhere in the same parent,
  // so it does not pull the focus out of another part of the program.
  if (!smartFocus_) {
    if (CanFocus()) SetFocus();
  } else if (CanFocus() && HoldsActiveControl(GetParent())) {
    const auto Restore = RestoreOnExit(settingFocus_);
    // DoEnter reads this while SetFocus runs; the guard puts the old value back even if SetFocus
    // throws.
    settingFocus_ = true;
    SetFocus();
  }
  TWindowedControl::MouseDown(Button, Shift, X, Y);
}

void TppVexaPanelObject::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The capture may have passed to another window in the meantime, and is then left alone.
  if (Button == mbLeft && wm::GetCapture() == Handle()) wm::ReleaseCapture();
  pressed_ = false;
  Invalidate();
  TWindowedControl::MouseUp(Button, Shift, X, Y);
}

void TppVexaPanelObject::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE && spaceClicks_) {
    pressed_ = true;
    Invalidate();
  }
  TWindowedControl::KeyDown(Key, Shift);
}

void TppVexaPanelObject::KeyUp(Word& Key, TShiftState Shift) {
  // The click needs a press seen by this control: if the space bar went down elsewhere, or DoExit
  // has cleared pressed_, its release does nothing.
  if (Key == VK_SPACE && spaceClicks_ && pressed_) {
    pressed_ = false;
    // The click's handler may free the control.
    TppTBFreeWatch Watch(this);
    HandleClick();
    if (Watch.Gone()) return;
    Invalidate();
  }
  TWindowedControl::KeyUp(Key, Shift);
}

void TppVexaPanelObject::DoEnter() {
  TWindowedControl::DoEnter();
  // A smart-focus press must not scroll the box, as the control would move from under the pointer.
  if (!settingFocus_)
    if (auto* Box = dynamic_cast<TScrollBox*>(GetParent())) Box->ScrollInView(this);
  Invalidate();
}

void TppVexaPanelObject::DoExit() {
  // The release may go to another control once the focus is gone, so the press is dropped here.
  pressed_ = false;
  Invalidate();
  TWindowedControl::DoExit();
}

void TppVexaPanelObject::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case ppVexaThemeRelayMsg:
      Invalidate();
      return;
    case WM_ERASEBKGND:
      // The background is painted into the image canvas by Paint.
      Message.Result = 1;
      return;
    default:
      TWindowedControl::WndProc(Message);
  }
}

void TppVexaPanelObject::Paint(TDC& DC) {
  const TRect R = ClientRect();
  // An empty control has nothing to paint, and no image of zero size is asked for.
  if (R.Right <= 0 || R.Bottom <= 0) return;
  std::unique_ptr<TDC> Image = TDC::CreateMemoryDC(R.Right, R.Bottom);
  Image->GetFont()->Assign(GetFont());
  EraseBackground(*Image);
  PaintContent(*Image);
  // Background and content reach the screen in one copy, so the half-painted state is not seen.
  DC.BitBlt(0, 0, R.Right, R.Bottom, Image.get(), 0, 0, SRCCOPY);
}

void TppVexaPanelObject::EraseBackground(TDC& DC) {
  if (GetColor() == clNone)
    ppFillFromParent(this, DC, ClientRect());
  else
    DC.FillRect(ClientRect(), GetColor());
}

void TppVexaPanelObject::PaintContent(TDC&) {}

// ---- text object ---------------------------------------------------------------------------

TppVexaTextObject::TppVexaTextObject(TComponent* AOwner)
    : TppVexaPanelObject(AOwner), margins_(std::make_unique<TppVexaControlMargins>([this] { MarginsModified(); })) {
  // No double clicks: a quick second press is a press of its own.
  SetDoubleClicks(false);
  SetPaintBuffered(1);
  SetWidth(100);
}

TppVexaTextObject::~TppVexaTextObject() = default;

// Empty here: the text keeps the font copied from the control. RenderText passes the canvas's
// font, so changes made to it leave the control's own font alone.
void TppVexaTextObject::AdjustTextFont(TFont*) {}

void TppVexaTextObject::MeasureHeight(TCanvas& Canvas, Integer& Height) {
  TRect R = ClientRect();
  TRect P;
  GetPadding(P);
  P.Left += margins_->GetLeft();
  P.Top += margins_->GetTop();
  P.Right += margins_->GetRight();
  P.Bottom += margins_->GetBottom();
  // The narrowed width decides where wrapped text breaks, so margins and padding come off before
  // measuring.
  R = Rect(R.Left + P.Left, R.Top + P.Top, R.Right - P.Right, R.Bottom - P.Bottom);
  const Cardinal Flags = ppWrappingMeasureFlags(wrapping_) | DT_CALCRECT | DT_EXPANDTABS;
  // With padding 1 and margin 2 above and below, and text 13 high, the height is 3 + 3 + 13 = 19.
  Height = P.Top + P.Bottom + RenderText(Canvas, R, Flags);
}

Integer TppVexaTextObject::RenderText(TCanvas& Canvas, TRect& R, Cardinal Flags) {
  std::string Text;
  DisplayText(Text);
  // An empty caption still measures one line.
  if ((Flags & DT_CALCRECT) && (Text.empty() || Text == "&")) Text += ' ';
  Canvas.GetFont()->Assign(GetFont());
  AdjustTextFont(Canvas.GetFont());
  // DT_CALCRECT draws nothing: it fits R to the text and returns the height, so callers that still
  // need their rectangle pass a copy.
  if (Flags & DT_CALCRECT) return Canvas.DrawText(Text, R, Flags & ~DT_VCENTER);
  if (GetEnabled()) return Canvas.DrawText(Text, R, Flags);
  // Disabled: embossed, the highlight one pixel down and right under the shadow.
  OffsetRect(R, 1, 1);
  Canvas.GetFont()->SetColor(clBtnHighlight);
  Canvas.DrawText(Text, R, Flags);
  OffsetRect(R, -1, -1);
  Canvas.GetFont()->SetColor(clBtnShadow);
  return Canvas.DrawText(Text, R, Flags);
}

void TppVexaTextObject::MarginsModified() {
  Invalidate();
  FitHeight();
}

// An empty rectangle, for which ppDrawFocusRect draws nothing.
void TppVexaTextObject::FocusFrame(const TRect&, TRect& FocusRect) { FocusRect = TRect(); }

void TppVexaTextObject::DisplayText(std::string& Text) { Text = GetCaption(); }

TAlignment TppVexaTextObject::CurrentAlignment() { return labelAlignment_; }

void TppVexaTextObject::GetPadding(TRect& Padding) { Padding = TRect(); }

TAlignment TppVexaTextObject::EffectiveAlignment() { return CurrentAlignment(); }

namespace {

// The canvas text is measured on: the shared scratch DC, else a small
// memory DC of our own.
template <class F>
void WithMeasureCanvas(F&& Fn) {
  if (TDC* Scratch = ppScratchRef()) {
    Fn(static_cast<TCanvas&>(*Scratch));
    return;
  }
  std::unique_ptr<TDC> Own = TDC::CreateMemoryDC(8, 8);
  Fn(static_cast<TCanvas&>(*Own));
}

}  // namespace

void TppVexaTextObject::FitHeight() {
  // Without a window, while loading, or with automatic size off, the height stays as it is.
  // adjusting_ stops the loop in which SetBounds below calls this method again.
  if (!HandleAllocated() || adjusting_ || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csReading) || !autoSize_)
    return;
  const auto Restore = RestoreOnExit(adjusting_);
  adjusting_ = true;
  Integer H = 0;
  WithMeasureCanvas([&](TCanvas& Canvas) { MeasureHeight(Canvas, H); });
  // Position and width are passed on unchanged. If the text needs 23 pixels and a caller sets a
  // height of 50, the control ends at 23.
  SetBounds(GetLeft(), GetTop(), GetWidth(), H);
}

void TppVexaTextObject::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TppVexaPanelObject::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A new width can change the wrapped text's height; any other height is
  // taken back to the text's.
  FitHeight();
}

void TppVexaTextObject::SetLabelAlignment(TAlignment Value) {
  if (Value == labelAlignment_) return;
  labelAlignment_ = Value;
  Invalidate();
}

void TppVexaTextObject::SetWrapping(TTextWrapping Value) {
  wrapping_ = Value;
  Invalidate();
  FitHeight();
}

void TppVexaTextObject::SetShowAccelChar(bool Value) {
  if (Value == showAccelChar_) return;
  showAccelChar_ = Value;
  FitHeight();
  Invalidate();
}

void TppVexaTextObject::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  // Switching it off keeps the last fitted height, since FitHeight then returns at once.
  autoSize_ = Value;
  FitHeight();
}

void TppVexaTextObject::Loaded() {
  TppVexaPanelObject::Loaded();
  // FitHeight does nothing while properties are being read, so the height is settled here, once
  // they are in.
  FitHeight();
}

void TppVexaTextObject::FontChanged() {
  TppVexaPanelObject::FontChanged();
  Invalidate();
  FitHeight();
}

void TppVexaTextObject::TextChanged() {
  TppVexaPanelObject::TextChanged();
  Invalidate();
  FitHeight();
}

void TppVexaTextObject::PaintContent(TDC& DC) {
  TRect R = margins_->Shrink(ClientRect());
  if (Focused()) {
    TRect F;
    // The frame is worked out from the area inside the margins, before the padding comes off.
    FocusFrame(R, F);
    ppDrawFocusRect(DC, F);
  }
  const Cardinal Flags = ppAlignmentFlags(EffectiveAlignment()) | ppWrappingDrawFlags(wrapping_) | DT_EXPANDTABS |
                         ppAccelCharFlags(showAccelChar_);
  // A clear brush keeps the text from painting a box over the background; it is set back to solid
  // at the end.
  DC.GetBrush()->SetStyle(bsClear);
  TRect P;
  GetPadding(P);
  R = Rect(R.Left + P.Left, R.Top + P.Top, R.Right - P.Right, R.Bottom - P.Bottom);
  // Measuring changes the rectangle it gets, so it works on a copy and R keeps the full area for
  // the centring.
  TRect M = R;
  const Integer H = RenderText(DC, M, Flags | DT_CALCRECT);
  // Centres the text: between 10 and 50 with height 20 it gets (60 - 20) / 2 = 20 as top and 40 as
  // bottom. Text taller than the area sticks out equally above and below.
  R.Top = (R.Top + R.Bottom - H) / 2;
  R.Bottom = R.Top + H;
  RenderText(DC, R, Flags);
  DC.GetBrush()->SetStyle(bsSolid);
}
