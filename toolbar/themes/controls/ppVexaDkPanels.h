#pragma once
// Themed controls that live on forms rather than in toolbars:
//   - TppVexaPanelObject: a windowed control that knows whether the mouse is
//     over it. All panel objects share one 125 ms timer and one "hover
//     object": the timer runs only while some object is hot and ends the hot
//     state once the pointer has left it (also when the pointer jumped away
//     without a move over the object's window).
//   - TppVexaTextObject: a caption with margins, wrapping or ellipsis, that
//     sizes its height to its text (AutoSize).
//   - TppVexaCustomButton / TppVexaButton: a push button with an image, a
//     drop-down menu (the whole button or a split part at its right end),
//     grouped checking and auto-repeat, painted through the current theme
//     like a toolbar button. Assistive tools read it as a button named by its
//     caption or hint, press it, and see a grouped one as a toggle button
//     (ppVexaDkButtonAcc.cpp).
// Painting goes into an image canvas (a bitmap the size of the client area,
// background first) that is then copied to the window, because the theme
// reads pixels back.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/ImgList.h"
#include "platform/gui/Forms.h"
#include "platform/window/Accessible.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowControl.h"

struct TppVexaItemState;
class TppTBPopupMenu;

// DrawText's path ellipsis flag (the canvas draws such text as one clipped line).
inline constexpr Cardinal ppDT_PATH_ELLIPSIS = 0x4000;
// The message that cancels a control's modal state (capture, auto-repeat).
inline constexpr Cardinal ppWM_CANCELMODE = 0x001F;

FOLIAN_ENUM(TTextWrapping, twNone, twEndEllipsis, twPathEllipsis, twWrap)
FOLIAN_ENUM(TButtonStyle, bsNormal, bsFlat)
FOLIAN_ENUM(TButtonLayout, blGlyphLeft, blGlyphTop, blGlyphRight, blGlyphBottom)
using TImageIndex = Integer;

// DrawText flags of an alignment, of a wrapping mode for drawing and for
// measuring, and of the accelerator setting.
Cardinal ppAlignmentFlags(TAlignment Alignment);
Cardinal ppWrappingDrawFlags(TTextWrapping Wrapping);
Cardinal ppWrappingMeasureFlags(TTextWrapping Wrapping);
Cardinal ppAccelCharFlags(bool ShowAccelChar);
// The focus rectangle: every other pixel of the rectangle's outline inverted.
void ppDrawFocusRect(TDC& DC, const TRect& R);

// ---- margins -----------------------------------------------------------------------------

class TppVexaControlMargins : public TPersistent {
  FOLIAN_CLASS(TppVexaControlMargins, TPersistent)

 public:
  explicit TppVexaControlMargins(std::function<void()> OnChange = nullptr);

  Integer GetLeft() const { return left_; }
  void SetLeft(Integer Value);
  Integer GetTop() const { return top_; }
  void SetTop(Integer Value);
  Integer GetRight() const { return right_; }
  void SetRight(Integer Value);
  Integer GetBottom() const { return bottom_; }
  void SetBottom(Integer Value);
  // Copies the four values and tells the owner once.
  void Assign(const TPersistent* Source) override;
  // R shrunk by the four margins.
  TRect Shrink(const TRect& R) const;

 private:
  void Changed();
  std::function<void()> onChange_;
  Integer left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// ---- panel object ------------------------------------------------------------------------

class TppVexaPanelObject : public TWindowedControl {
  FOLIAN_CLASS(TppVexaPanelObject, TWindowedControl)

 public:
  explicit TppVexaPanelObject(TComponent* AOwner);
  ~TppVexaPanelObject() override;

  // ---- virtual operations, in slot order ----
  virtual void NotifyMouseEnter();
  virtual void NotifyMouseLeave();
  virtual Integer MinimumHeight();
  virtual Integer MinimumWidth();

  // The click of the control (OnClick; descendants add their own behaviour).
  virtual void HandleClick();

  bool MouseOver() const { return mouseOver_; }
  bool Pressed() const { return pressed_; }
  bool SettingFocus() const { return settingFocus_; }
  bool GetSmartFocus() const { return smartFocus_; }
  void SetSmartFocus(bool Value) { smartFocus_ = Value; }
  bool SpaceClicks() const { return spaceClicks_; }
  // Bit 0: the control asks for double buffering (text objects and buttons).
  // Every panel object paints through its image canvas anyway.
  Byte PaintBuffered() const { return paintBuffered_; }
  const TNotifyEvent& GetOnMouseEnter() const { return onMouseEnter_; }
  void SetOnMouseEnter(const TNotifyEvent& Value) { onMouseEnter_ = Value; }
  const TNotifyEvent& GetOnMouseLeave() const { return onMouseLeave_; }
  void SetOnMouseLeave(const TNotifyEvent& Value) { onMouseLeave_ = Value; }

  // Hot state: StartHover turns it on (and OnMouseEnter), EndHover off.
  void StartHover();
  void EndHover();
  void StopHoverTimer();

  void SetEnabled(bool Value) override;
  void WndProc(TMessage& Message) override;
  void DoEnter() override;
  void DoExit() override;
  void Click() override;

  // The panel object the mouse is over (nullptr: none), the number of live
  // panel objects, and whether the shared hover timer exists and runs.
  static TppVexaPanelObject* HoverObject();
  static Integer LiveCount();
  static bool HoverTimerExists();
  static bool HoverTimerRunning();
  // One tick of the shared hover timer (what the timer runs every 125 ms).
  static void HoverTimerTick();

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  // Paints the background into the image canvas, then PaintContent.
  void Paint(TDC& DC) final;
  // Fills the client area: from the parent when Color is clNone, else Color.
  virtual void EraseBackground(TDC& DC);
  // The control's own drawing over its background (image canvas, client
  // coordinates).
  virtual void PaintContent(TDC& DC);
  void SetPressed(bool Value) { pressed_ = Value; }
  void SetSpaceClicks(bool Value) { spaceClicks_ = Value; }
  void SetPaintBuffered(Byte Value) { paintBuffered_ = Value; }

 private:
  bool settingFocus_ = false;
  bool mouseOver_ = false;
  Byte paintBuffered_ = 0;
  bool pressed_ = false;
  bool smartFocus_ = true;
  bool spaceClicks_ = false;
  TNotifyEvent onMouseEnter_, onMouseLeave_;
};

// ---- text object -------------------------------------------------------------------------

class TppVexaTextObject : public TppVexaPanelObject {
  FOLIAN_CLASS(TppVexaTextObject, TppVexaPanelObject)

 public:
  explicit TppVexaTextObject(TComponent* AOwner);
  ~TppVexaTextObject() override;

  // ---- virtual operations, in slot order ----
  virtual void AdjustTextFont(TFont* Font);
  virtual void MeasureHeight(TCanvas& Canvas, Integer& Height);
  virtual Integer RenderText(TCanvas& Canvas, TRect& R, Cardinal Flags);
  virtual void MarginsModified();
  virtual void FocusFrame(const TRect& R, TRect& FocusRect);
  virtual void DisplayText(std::string& Text);
  virtual TAlignment CurrentAlignment();
  virtual void GetPadding(TRect& Padding);

  // Recomputes the height from the text (AutoSize, window present, not
  // while loading or adjusting).
  void FitHeight();
  // With AutoSize the height always follows the text at the new width.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  TAlignment GetLabelAlignment() const { return labelAlignment_; }
  void SetLabelAlignment(TAlignment Value);
  TppVexaControlMargins* GetMargins() const { return margins_.get(); }
  void SetMargins(TppVexaControlMargins* Value) { margins_->Assign(Value); }
  TTextWrapping GetWrapping() const { return wrapping_; }
  void SetWrapping(TTextWrapping Value);
  bool GetShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool Value);
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);

  void Loaded() override;

 protected:
  void FontChanged() override;
  void TextChanged() override;
  void PaintContent(TDC& DC) override;
  // The alignment actually used (CurrentAlignment; no right-to-left reading
  // on this platform, so nothing is mirrored).
  TAlignment EffectiveAlignment();
  bool Adjusting() const { return adjusting_; }

 private:
  TAlignment labelAlignment_ = taLeftJustify;
  std::unique_ptr<TppVexaControlMargins> margins_;
  TTextWrapping wrapping_ = twNone;
  bool showAccelChar_ = true;
  bool adjusting_ = false;
  bool autoSize_ = true;
};

// ---- button ------------------------------------------------------------------------------

class TppVexaCustomButton;
using TDropDownEvent = TEventOf<void(TppVexaCustomButton* Sender, bool& AllowDropDown)>;

class TppVexaCustomButton : public TppVexaTextObject {
  FOLIAN_CLASS(TppVexaCustomButton, TppVexaTextObject)

 public:
  explicit TppVexaCustomButton(TComponent* AOwner);
  ~TppVexaCustomButton() override;
  void Destroying() override;

  // ---- virtual operations, in slot order ----
  virtual bool AskDropDown();
  // Fills the theme's item state; answers whether a drop-down menu is set.
  virtual bool GetItemState(TppVexaItemState& State);
  // The point (client coordinates) lies inside the margins.
  virtual bool HitsButton(TPoint P);

  // The button's click: checking, drop-down menu or OnClick (see the source).
  void HandleClick() override;
  void Click() override;
  bool HasDropDown() const { return dropDownMenu_ != nullptr; }

  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  bool GetAllowAllUnchecked() const { return allowAllUnchecked_; }
  void SetAllowAllUnchecked(bool Value);
  Integer GetBorderSize() const { return borderSize_; }
  void SetBorderSize(Integer Value);
  TButtonStyle GetButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TButtonStyle Value);
  bool GetChecked() const { return checked_; }
  void SetChecked(bool Value);
  bool GetDropDownCombo() const { return dropDownCombo_; }
  void SetDropDownCombo(bool Value);
  TppTBPopupMenu* GetDropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TppTBPopupMenu* Value);
  Integer GetGlyphSpacing() const { return glyphSpacing_; }
  void SetGlyphSpacing(Integer Value);
  Integer GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Integer Value);
  TImageIndex GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(TImageIndex Value);
  TCustomImageList* GetImages() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  bool GetRepeating() const { return repeating_; }
  void SetRepeating(bool Value) { repeating_ = Value; }
  Integer GetRepeatDelay() const { return repeatDelay_; }
  void SetRepeatDelay(Integer Value) { repeatDelay_ = Value; }
  Integer GetRepeatInterval() const { return repeatInterval_; }
  void SetRepeatInterval(Integer Value) { repeatInterval_ = Value; }
  const TDropDownEvent& GetOnDropDown() const { return onDropDown_; }
  void SetOnDropDown(const TDropDownEvent& Value) { onDropDown_ = Value; }

  bool ClickRunning() const { return clickRunning_; }
  bool DropDownPart() const { return dropDownPart_; }
  // The auto-repeat timer exists (from a repeating press to its end) and
  // runs (not paused).
  bool AutoRepeatActive() const { return repeatTimerAlive_; }
  bool AutoRepeatRunning() const { return repeatTimerAlive_ && repeatTimerEnabled_; }

  // The accelerator typed with Alt (or alone in a dialog): clicks an
  // enabled, visible button that shows the character as its accelerator.
  bool DialogChar(char32_t Ch);
  // Return on the focused button without modifiers clicks it.
  bool DialogKey(Word Key, TShiftState Shift);

  void MeasureHeight(TCanvas& Canvas, Integer& Height) override;
  Integer RenderText(TCanvas& Canvas, TRect& R, Cardinal Flags) override;
  void FocusFrame(const TRect& R, TRect& FocusRect) override;
  TAlignment CurrentAlignment() override;
  void GetPadding(TRect& Padding) override;
  void NotifyMouseEnter() override;
  void NotifyMouseLeave() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The button's accessibility object (created on first request while
  // accessibility is available; else an empty reference). Its default
  // action does what a click does, after the call.
  TAccPtr AccObject();

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void PaintContent(TDC& DC) override;
  void UncheckOtherButtons();
  void ImagesModified(TObject* Sender);

 private:
  friend class TppVexaButtonAccObject;
  // Posted by the accessibility object's default action.
  static constexpr Cardinal AccClickMsg = WM_USER + 1408;
  // WM_GETOBJECT: the object for the client area.
  bool AnswerGetObject(TMessage& Message);
  // The object's default action, queued by it: the click, when the button
  // still takes one.
  void RunAccClick();
  // The object is cut off from the button (the button goes, or every
  // object is disconnected).
  void DetachAccObject();
  TAccPtr accObject_;
  void RepeatTick();
  void StartRepeatTimer();
  void FreeRepeatTimer();
  void OpenDropDown();
  void AfterDropDown();
  void SwallowQueuedPresses();
  void EndSwallow();
  // The current theme's integer metric (0 without a theme).
  static Integer Metric(Integer Index);

  TAlignment alignment_ = taCenter;
  bool allowAllUnchecked_ = false;
  Integer borderSize_ = 4;
  bool checked_ = false;
  bool dropDownCombo_ = false;
  TppTBPopupMenu* dropDownMenu_ = nullptr;
  TButtonStyle buttonStyle_ = bsNormal;
  Integer glyphSpacing_ = 4;
  Integer groupIndex_ = 0;
  std::unique_ptr<TChangeLink> imageChangeLink_;
  TImageIndex imageIndex_ = 0;
  TCustomImageList* images_ = nullptr;
  bool clickRunning_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  bool dropDownPart_ = false;
  TModalResult modalResult_ = 0;
  bool repeating_ = false;
  Integer repeatDelay_ = 400;
  Integer repeatInterval_ = 100;
  bool repeatTimerAlive_ = false;
  bool repeatTimerEnabled_ = false;
  Integer repeatTimerInterval_ = 0;
  // The press was handled on the way down: its release clicks no more.
  bool suppressClick_ = false;
  TDropDownEvent onDropDown_;
  Integer swallowObserver_ = 0;
};

class TppVexaButton : public TppVexaCustomButton {
  FOLIAN_CLASS(TppVexaButton, TppVexaCustomButton)

 public:
  explicit TppVexaButton(TComponent* AOwner) : TppVexaCustomButton(AOwner) {}
};
