#pragma once
// Forms, the scroll box, the application object and the screen.
//
// A form is a top-level window. Its Left and Top place the window, its
// ClientWidth and ClientHeight size the area inside the frame; Width and
// Height include a frame of the size the border style gives. Forms are read
// from their resources (Application()->CreateForm, or CreateFormFromResource)
// and shown with Show or ShowModal; closing the main form ends Run.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"

FOLIAN_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
FOLIAN_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
FOLIAN_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)

using TCloseEvent = TEventOf<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEventOf<void(TObject* Sender, bool& CanClose)>;

class TScrollingWinControl : public TWinControl {
  FOLIAN_CLASS(TScrollingWinControl, TWinControl)

 public:
  explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
};

class TScrollBox;

// One scroll bar of a scroll box. The range is the scrolled surface's extent
// (which follows the children); the position is clamped to what the range
// and the visible part allow.
class TControlScrollBar {
 public:
  TControlScrollBar(TScrollBox* box, bool horizontal) : box_(box), horizontal_(horizontal) {}
  Integer GetPosition() const;
  void SetPosition(Integer v);
  Integer GetRange() const;
  // A hidden bar never shows; a visible one shows while the range exceeds
  // the visible part.
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v);
  // Scrolling follows the thumb while it is dragged (else on release).
  bool GetTracking() const { return tracking_; }
  void SetTracking(bool v);

 private:
  TScrollBox* box_;
  bool horizontal_;
  bool visible_ = true;
  bool tracking_ = true;
};

// A scrolling area: children are placed on a surface that grows to hold them.
class TScrollBox : public TScrollingWinControl {
  FOLIAN_CLASS(TScrollBox, TScrollingWinControl)

 public:
  explicit TScrollBox(TComponent* owner);
  TBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  Integer GetClientWidth() const override;
  Integer GetClientHeight() const override;
  // Brings a child into view.
  void ScrollInView(TControl* control);
  // Keeps the scrolled surface as large as its children need.
  void UpdateScrollRange();
  TControlScrollBar* GetHorzScrollBar() { return &horzScrollBar_; }
  TControlScrollBar* GetVertScrollBar() { return &vertScrollBar_; }

 private:
  TBorderStyle borderStyle_ = bsSingle;
  TControlScrollBar horzScrollBar_{this, true};
  TControlScrollBar vertScrollBar_{this, false};
};

class TCustomForm : public TScrollingWinControl {
  FOLIAN_CLASS(TCustomForm, TScrollingWinControl)

 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // Frame size of the current border style: total minus client size.
  Integer FrameWidth() const;
  Integer FrameHeight() const;
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;
  Integer GetClientWidth() const override;
  void SetClientWidth(Integer v) override;
  Integer GetClientHeight() const override;
  void SetClientHeight(Integer v) override;
  void SetVisible(bool v) override;

  TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons GetBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TPosition GetPosition() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TWindowState GetWindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  TFormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  bool GetKeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  TWinControl* GetActiveControl() const;
  void SetActiveControl(TWinControl* c);
  bool Active() const;
  // Design-time metrics kept in resources; read and kept, not used for scaling.
  Integer GetPixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(Integer v) { pixelsPerInch_ = v; }
  Integer GetTextHeight() const { return textHeight_; }
  void SetTextHeight(Integer v) { textHeight_ = v; }
  bool GetOldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }

  void Show();
  // Shows the form modally and answers its ModalResult when it closes.
  // Raises EInvalidOperation "Cannot make a visible window modal" when shown.
  virtual TModalResult ShowModal();
  bool IsModal() const { return modal_; }
  // Asks the form to close: OnCloseQuery, then OnClose, then hides or
  // frees it; closing the main form ends the application.
  void Close();
  // Frees the form once the events being handled have run.
  void Release();
  // OnCloseQuery's answer; descendants that must hear every close query
  // override it.
  virtual bool CloseQuery();

  const TNotifyEvent& GetOnCreate() const { return onCreate_; }
  void SetOnCreate(const TNotifyEvent& e) { onCreate_ = e; }
  const TNotifyEvent& GetOnDestroy() const { return onDestroy_; }
  void SetOnDestroy(const TNotifyEvent& e) { onDestroy_ = e; }
  const TNotifyEvent& GetOnShow() const { return onShow_; }
  void SetOnShow(const TNotifyEvent& e) { onShow_ = e; }
  const TNotifyEvent& GetOnHide() const { return onHide_; }
  void SetOnHide(const TNotifyEvent& e) { onHide_ = e; }
  const TNotifyEvent& GetOnActivate() const { return onActivate_; }
  void SetOnActivate(const TNotifyEvent& e) { onActivate_ = e; }
  const TNotifyEvent& GetOnDeactivate() const { return onDeactivate_; }
  void SetOnDeactivate(const TNotifyEvent& e) { onDeactivate_ = e; }
  const TNotifyEvent& GetOnResize() const { return onResize_; }
  void SetOnResize(const TNotifyEvent& e) { onResize_ = e; }
  const TCloseEvent& GetOnClose() const { return onClose_; }
  void SetOnClose(const TCloseEvent& e) { onClose_ = e; }
  const TCloseQueryEvent& GetOnCloseQuery() const { return onCloseQuery_; }
  void SetOnCloseQuery(const TCloseQueryEvent& e) { onCloseQuery_ = e; }

  // Components without a parent first, then the form's controls.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  // Runs after the form was read from its resource: OnCreate.
  virtual void DoCreate();
  // Window-system notices (platform-internal).
  void SyncSizeFromWidget();
  void WindowActivated(bool active);
  void WindowShown();
  void WindowHidden();
  // The user closed the window from its frame: Close. Forms whose frame
  // close means something else override it.
  virtual void CloseFromWindow();

 protected:
  void TextChanged() override;
  virtual void DoClose(TCloseAction& action);
  // The window-system notices as overridable steps: each runs the form's
  // handler (OnActivate, OnDeactivate, OnShow, OnHide).
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoShow();
  virtual void DoHide();

 private:
  void PlaceOnShow();
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  bool keyPreview_ = false;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool shownOnce_ = false;
  Integer pixelsPerInch_ = 96;
  Integer textHeight_ = 13;
  bool oldCreateOrder_ = false;
  TNotifyEvent onCreate_, onDestroy_, onShow_, onHide_, onActivate_, onDeactivate_, onResize_;
  TCloseEvent onClose_;
  TCloseQueryEvent onCloseQuery_;
};

class TForm : public TCustomForm {
  FOLIAN_CLASS(TForm, TCustomForm)

 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The form that holds a control, or nullptr.
TCustomForm* GetParentForm(const TControl* control);

// Creates a form of class F (owner `owner`) and reads its resource, named
// after the class (TForm1 -> "TFORM1"); then runs OnCreate.
TCustomForm* CreateFormFromResource(TClass formClass, TComponent* owner);
template <class F>
F* CreateFormFromResource(TComponent* owner) {
  return static_cast<F*>(CreateFormFromResource(F::StaticClass(), owner));
}

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
  FOLIAN_CLASS(TApplication, TComponent)

 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Prepares the GUI system and the main thread's synchronize queue.
  void Initialize();
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  // The hint of what the mouse points at or the menu selects (status bars
  // show it through OnHint, which runs on every change).
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& v) {
    if (v == hint_) return;
    hint_ = v;
    if (onHint_) onHint_(this);
  }
  const TNotifyEvent& GetOnHint() const { return onHint_; }
  void SetOnHint(const TNotifyEvent& v) { onHint_ = v; }
  // Whether hints of commands with a shortcut name the shortcut after the
  // text, as "Print (Ctrl+P)"; on by default.
  bool GetHintShortCuts() const { return hintShortCuts_; }
  void SetHintShortCuts(bool v) { hintShortCuts_ = v; }
  // The program file and its folder.
  std::string ExeName() const;

  // Creates a form of the class through its resource; the first form
  // created becomes the main form.
  TCustomForm* CreateForm(TClass formClass);
  template <class F>
  void CreateForm(F*& reference) {
    reference = static_cast<F*>(CreateForm(F::StaticClass()));
  }
  TCustomForm* GetMainForm() const { return mainForm_; }
  bool GetShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }

  // Shows the main form and dispatches events until it closes or Terminate.
  void Run();
  void ProcessMessages();
  // Waits for the next event and handles it (and any that follow at once).
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Shows the exception's message in an error box captioned with the
  // title (a full stop is added unless the message ends with "." or a
  // character before it), unless OnException handles it; EAbort is silent.
  void HandleException(const Exception& e);
  void ShowException(const Exception& e);
  TExceptionEvent OnException;

  // Platform-internal: the main form closed.
  void MainFormClosed();
  void FormDestroyed(TCustomForm* form);

 private:
  std::string title_;
  std::string hint_;
  TNotifyEvent onHint_;
  bool hintShortCuts_ = true;
  TCustomForm* mainForm_ = nullptr;
  bool showMainForm_ = true;
  bool terminated_ = false;
  bool running_ = false;
};

class TScreen : public TComponent {
  FOLIAN_CLASS(TScreen, TComponent)

 public:
  explicit TScreen(TComponent* owner);
  Integer PixelsPerInch() const;
  Integer Width() const;
  Integer Height() const;
  TCustomForm* ActiveForm() const;
  Integer FormCount() const { return static_cast<Integer>(forms_.size()); }
  TCustomForm* Forms(Integer index) const;
  // The cursor shown over the whole application (crDefault: each control's own).
  TCursor GetCursor() const { return cursor_; }
  void SetCursor(TCursor v);
  // The mouse pointer's position on the screen; moving it makes the window
  // under it see a mouse move.
  TPoint GetCursorPos() const;
  void SetCursorPos(const TPoint& p);

  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);

 private:
  std::vector<TCustomForm*> forms_;
  TCursor cursor_ = crDefault;
};

// Registers every control and form class for streaming (once; forms call
// it before they read their resources).
void RegisterGuiClasses();

// The process's application and screen objects.
TApplication* Application();
TScreen* Screen();
