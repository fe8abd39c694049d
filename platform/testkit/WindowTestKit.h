#pragma once
// Driving forms the way a user does, for tests: create a form from a text
// resource, click controls, type characters and keys, answer message boxes,
// save a picture of a form, and run the messages until an effect shows.
// Works on Qt's offscreen platform and under X.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

namespace testkit {

// Reads a form of class `formClass` from the text form `dfmText`.
TCustomForm* CreateFormFromText(TClass formClass, const std::string& dfmText, TComponent* owner = nullptr);

// A left click in the middle of the control (press and release).
void Click(TControl* control);
// Types each character of `text` into the control as key presses (the
// control gets the focus first).
void TypeText(TWinControl* control, const std::string& text);
// Presses one key (a virtual key code: VK_RETURN, 'C' ...) with modifiers.
void PressKey(TWinControl* control, Word key, TShiftState shift = {});
// Lets pending events run for about `ms` milliseconds.
void ProcessEvents(int ms = 0);
// Runs what waits in the thread's queue (injected input first).
void RunWaitingMessages();
// Runs the thread's messages (injected input first, then the queue's
// messages, the window system's events while it waits) for about `ms`
// milliseconds (0: what is waiting).
void Pump(int ms = 0);
// How long a test waits for any one effect before it fails, in
// milliseconds: the environment's FOLIAN_TEST_WAIT seconds (scripts/test
// sets it; a slow machine raises it), 120 s without it.
int WaitLimitMs();
// Runs the thread's messages, the window system's events and the calls
// other threads synchronize until `done` answers true or `ms` milliseconds
// have passed (by default the wait limit above); answers whether `done`
// came true. A test waits for an effect with this, never for a fixed time;
// a shorter `ms` is for showing that something does not happen in a span.
bool WaitUntil(const std::function<bool()>& done, int ms = -1);
// Whether the window system shows the window the control lies in (mapped
// and exposed): input sent to its place on the screen reaches it.
bool ShownOnScreen(TControl* control);
// Saves what the form shows (its client area) as a PNG.
bool SaveScreenshot(TCustomForm* form, const std::string& pngPath);
// Whether a pop-up (a combo box's drop-down list, a menu) is open and takes
// the input.
bool PopupOpen();
// The text of the tooltip on the screen now; empty when none shows.
std::string ToolTipShown();

// Answers every message box while it lives, recording what each showed.
class MessageBoxRecorder {
 public:
  // `answer` picks the result; by default the first button.
  explicit MessageBoxRecorder(std::function<TModalResult(const TMessageBoxRequest&)> answer = nullptr);
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  const std::vector<TMessageBoxRequest>& Shown() const { return shown_; }
  void Clear() { shown_.clear(); }

 private:
  std::vector<TMessageBoxRequest> shown_;
  std::function<TModalResult(const TMessageBoxRequest&)> answer_;
  TMessageBoxHook previous_;
};

}  // namespace testkit
