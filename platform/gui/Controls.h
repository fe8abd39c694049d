#pragma once
// Controls: the visual components of forms. Every control is a component
// (owned by its form, streamed with it) with a parent control that places it,
// and is backed by a Qt widget whose object name is the component's Name, so
// that it shows, takes input and is seen by assistive technology as Qt
// widgets are. Event handlers run from Qt's event loop; an exception that
// escapes one goes to Application's error box and the loop goes on.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/graphics/ControlEnums.h"
#include "platform/graphics/Graphics.h"

class TWinControl;
class TControlImpl;

FOLIAN_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
FOLIAN_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
FOLIAN_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
FOLIAN_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateItem>;
FOLIAN_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
FOLIAN_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
// Controls' own borders use bsNone and bsSingle of the form's border styles.
using TBorderStyle = TFormBorderStyle;

using TCursor = Integer;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                         crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                         crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17,
                         crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                         crSizeAll = -22;
// The cursor names streams use ("crHourGlass").
const TTypeInfo* CursorTypeInfo();

// Virtual key codes as the class library numbers them.
inline constexpr Word VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
                      VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                      VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                      VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F10 = 121,
                      VK_F12 = 123;

using TKeyPressEvent = TEventOf<void(TObject* Sender, char32_t& Key)>;
using TKeyEvent = TEventOf<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TMouseEvent = TEventOf<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = TEventOf<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
// The user asks for a context menu over a control: MousePos in client
// coordinates, (-1, -1) from the keyboard. A handler that sets Handled
// keeps the request from going on to the parent control.
using TContextPopupEvent = TEventOf<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
// The mouse wheel turned: WheelDelta is 120 per notch, positive away from
// the user; MousePos is the pointer in screen coordinates. The turn is
// offered to the focused control of the window, then to each parent control
// until a handler sets Handled; a turn nobody handles scrolls what lies
// under the pointer, as it would without handlers.
using TMouseWheelEvent =
    TEventOf<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;

class TControl : public TComponent {
  FOLIAN_CLASS(TControl, TComponent)

 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ---- geometry (pixels, relative to the parent's client area) ----
  Integer GetLeft() const { return left_; }
  void SetLeft(Integer v) { SetBounds(v, top_, width_, height_); }
  Integer GetTop() const { return top_; }
  void SetTop(Integer v) { SetBounds(left_, v, width_, height_); }
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer v) { SetBounds(left_, top_, v, height_); }
  Integer GetHeight() const { return height_; }
  void SetHeight(Integer v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(Integer left, Integer top, Integer width, Integer height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  // The client area; a form's excludes its frame and caption.
  virtual Integer GetClientWidth() const { return width_; }
  virtual void SetClientWidth(Integer v) { SetWidth(v); }
  virtual Integer GetClientHeight() const { return height_; }
  virtual void SetClientHeight(Integer v) { SetHeight(v); }
  TRect ClientRect() const { return Rect(0, 0, GetClientWidth(), GetClientHeight()); }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TWinControl* GetParent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible.
  bool Showing() const;
  bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  // Caption and Text are one value, as in the class library.
  virtual std::string GetText() const { return text_; }
  virtual void SetText(const std::string& v);
  std::string GetCaption() const { return GetText(); }
  void SetCaption(const std::string& v) { SetText(v); }
  TColor GetColor() const { return color_; }
  virtual void SetColor(TColor v);
  TFont* GetFont() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }
  bool GetParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  bool GetParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  std::string GetHint() const { return hint_; }
  void SetHint(const std::string& v);
  // The name assistive technology gives the control, for one that no label
  // beside it names (a label with it as FocusControl names it when this is
  // empty, and a text box without a label takes its short hint).
  std::string GetAccessibleName() const { return accessibleName_; }
  void SetAccessibleName(const std::string& v);
  bool GetShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TAlign GetAlign() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors GetAnchors() const { return anchors_; }
  void SetAnchors(TAnchors v) { anchors_ = v; }
  // Font is streamed only when it is the control's own.
  bool IsFontStored() const;

  const TNotifyEvent& GetOnClick() const { return onClick_; }
  void SetOnClick(const TNotifyEvent& e) { onClick_ = e; }
  const TNotifyEvent& GetOnDblClick() const { return onDblClick_; }
  void SetOnDblClick(const TNotifyEvent& e) { onDblClick_ = e; }
  const TMouseEvent& GetOnMouseDown() const { return onMouseDown_; }
  void SetOnMouseDown(const TMouseEvent& e) { onMouseDown_ = e; }
  const TMouseEvent& GetOnMouseUp() const { return onMouseUp_; }
  void SetOnMouseUp(const TMouseEvent& e) { onMouseUp_ = e; }
  const TMouseMoveEvent& GetOnMouseMove() const { return onMouseMove_; }
  void SetOnMouseMove(const TMouseMoveEvent& e) { onMouseMove_ = e; }
  const TContextPopupEvent& GetOnContextPopup() const { return onContextPopup_; }
  void SetOnContextPopup(const TContextPopupEvent& e) { onContextPopup_ = e; }
  const TMouseWheelEvent& GetOnMouseWheel() const { return onMouseWheel_; }
  void SetOnMouseWheel(const TMouseWheelEvent& e) { onMouseWheel_ = e; }

  // Runs OnClick (as a user's click does).
  virtual void Click();
  virtual void DblClick();
  void Invalidate();
  void Repaint();
  void Update();
  void BringToFront();
  void SendToBack();

  // Component streaming: a control's parent is the control it is read in.
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* value) override;
  void ReadState(TReader& reader) override;
  void SetName(const std::string& name) override;
  void Loaded() override;

  // The Qt side (platform-internal).
  TControlImpl* Impl() const { return impl_.get(); }

 protected:
  // Mouse input as the class library dispatches it.
  virtual void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y);
  virtual void MouseMove(TShiftState shift, Integer x, Integer y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y);
  // A context-menu request (right button or menu key): OnContextPopup.
  virtual void DoContextPopup(TPoint mousePos, bool& handled);
  // A wheel turn offered to this control: OnMouseWheel.
  virtual void DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos, bool& handled);
  // After Align was set.
  virtual void AlignChanged() {}
  // Font or colour changes that come from the parent.
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void TextChanged() {}
  // After the control's cursor was set.
  virtual void CursorChanged() {}
  // Called when the control's widget exists, so properties stored before
  // can be applied.
  virtual void WidgetCreated() {}

 private:
  friend class TControlImpl;
  friend class TWinControl;
  friend class TMouseWheelRouter;
  void ApplyFont();
  void ApplyColor();

  std::unique_ptr<TControlImpl> impl_;
  TWinControl* parent_ = nullptr;
  Integer left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::string text_;
  TColor color_;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool parentColor_ = false;
  bool fontFromParent_ = false;
  std::string hint_;
  std::string accessibleName_;
  bool showHint_ = false;
  TCursor cursor_ = crDefault;
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  TNotifyEvent onClick_, onDblClick_;
  TMouseEvent onMouseDown_, onMouseUp_;
  TMouseMoveEvent onMouseMove_;
  TContextPopupEvent onContextPopup_;
  TMouseWheelEvent onMouseWheel_;
};

// A control that holds other controls and takes the keyboard.
class TWinControl : public TControl {
  FOLIAN_CLASS(TWinControl, TControl)

 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  Integer ControlCount() const { return static_cast<Integer>(controls_.size()); }
  TControl* Controls(Integer index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  Integer GetTabOrder() const;
  void SetTabOrder(Integer v);
  void ReadState(TReader& reader) override;
  bool GetTabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // Stops the window (and its children) from repainting until the matching
  // UnlockUpdates, so a change of several children shows at once. Nested
  // locks count.
  void LockUpdates();
  void UnlockUpdates();
  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();

  const TNotifyEvent& GetOnEnter() const { return onEnter_; }
  void SetOnEnter(const TNotifyEvent& e) { onEnter_ = e; }
  const TNotifyEvent& GetOnExit() const { return onExit_; }
  void SetOnExit(const TNotifyEvent& e) { onExit_ = e; }
  const TKeyEvent& GetOnKeyDown() const { return onKeyDown_; }
  void SetOnKeyDown(const TKeyEvent& e) { onKeyDown_ = e; }
  const TKeyEvent& GetOnKeyUp() const { return onKeyUp_; }
  void SetOnKeyUp(const TKeyEvent& e) { onKeyUp_ = e; }
  const TKeyPressEvent& GetOnKeyPress() const { return onKeyPress_; }
  void SetOnKeyPress(const TKeyPressEvent& e) { onKeyPress_ = e; }

  // Keyboard input as the class library dispatches it: KeyDown for every
  // key, then KeyPress for each character the key types, whole as its code
  // point (control keys arrive as control characters: Enter 13, Escape 27,
  // Backspace 8, Ctrl+C 3 ...). A handler that sets the key or character to 0 swallows
  // it; one that changes the character makes the control take the new one.
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  virtual void DoEnter();
  virtual void DoExit();

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, Integer order) override;
  // Places the children that have an Align other than alNone.
  void AlignControls();

 protected:
  void FontChanged() override;
  void ColorChanged() override;

 private:
  friend class TControl;
  friend class TControlImpl;
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  Integer loadedTabOrder_ = -1;  // the tab order read from a stream
  bool tabStop_ = false;
  Integer updateLocks_ = 0;
  TNotifyEvent onEnter_, onExit_;
  TKeyEvent onKeyDown_, onKeyUp_;
  TKeyPressEvent onKeyPress_;
};

// A control that paints itself on its Canvas (OnPaint where published).
class TCustomControl : public TWinControl {
  FOLIAN_CLASS(TCustomControl, TWinControl)

 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  // Valid while Paint runs.
  TCanvas* GetCanvas() const { return canvas_.get(); }

 protected:
  friend class TControlImpl;
  virtual void Paint();

 private:
  std::unique_ptr<TCanvas> canvas_;
};

// A control without children or focus that paints itself.
class TGraphicControl : public TControl {
  FOLIAN_CLASS(TGraphicControl, TControl)

 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() const { return canvas_.get(); }

 protected:
  friend class TControlImpl;
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> canvas_;
};

// Calls `fn`, showing any exception that escapes it in Application's error
// box (EAbort silently). Every event that Qt delivers runs through it.
void RunHandler(const std::function<void()>& fn);

// The short part of a hint: what comes before its first "|" (the long part,
// after it, is for the status bar), or the whole hint.
std::string GetShortHint(const std::string& hint);
