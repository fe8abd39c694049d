/*
 * Serves the engine's requests for messages, waits, dialogs and the busy cursor through the
 * platform's application and screen objects. One static object answers them all. Waiting and
 * delayed calls both rest on a timer, so they move on only while the message loop runs. Dialogs
 * are made from whatever class the form registry holds at that moment.
 */
#include "report/forms/ppWindowUserInterface.h"

#include <utility>

#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "report/forms/ppForms.h"

namespace {

// A one-shot window timer.
class TppTimerCall : public TppDelayedCall {
 public:
  TppTimerCall(Cardinal aMilliseconds, std::function<void()> aCall)
      : timer_(new TTimer(nullptr)), call_(std::move(aCall)) {
    timer_->SetInterval(aMilliseconds);
    timer_->SetOnTimer([this](TObject*) {
      // Stopped before the call, because the call may run the message loop and a timer still
      // enabled would tick again inside it.
      timer_->SetEnabled(false);
      // The call may free this object: it runs last, from a copy.
      std::function<void()> call = call_;
      call();
    });
    timer_->SetEnabled(true);
  }
  Cardinal GetInterval() const override { return timer_->GetInterval(); }

 private:
  TComponentPtr<TTimer> timer_;
  std::function<void()> call_;
};

class TppWindowUserInterface : public TppUserInterface {
 public:
  void ProcessMessages() override {
    if (TApplication* application = Application()) application->ProcessMessages();
  }

  void Pause(Cardinal aMilliseconds) override {
    TApplication* application = Application();
    if (!application) return;
    bool fired = false;
    // Messages are handled throughout the wait, so other handlers can run before Pause returns;
    // callers must expect state to change meanwhile.
    const TppTimerCall wake(aMilliseconds, [&fired] { fired = true; });
    while (!fired) application->HandleMessage();
  }

  void ShowMessage(const std::string& aText, TMsgDlgType aKind) override {
    MessageDlg(aText, aKind, TMsgDlgButtons{mbOK});
  }

  std::unique_ptr<TppDelayedCall> CallLater(Cardinal aMilliseconds, std::function<void()> aCall) override {
    return std::make_unique<TppTimerCall>(aMilliseconds, std::move(aCall));
  }

  void SetBusy(bool aBusy) override {
    TScreen* screen = Screen();
    // Busy calls nest. With two calls of true and two of false, the first true saves the cursor
    // and the second false restores it; a surplus false is ignored.
    if (aBusy) {
      if (busyLevel_++ == 0) {
        savedCursor_ = screen->GetCursor();
        screen->SetCursor(crHourGlass);
      }
    } else if (busyLevel_ > 0 && --busyLevel_ == 0) {
      screen->SetCursor(savedCursor_);
    }
  }

  std::vector<TComponent*> ScreenForms() override {
    std::vector<TComponent*> forms;
    TScreen* screen = Screen();
    for (Integer i = 0; i < screen->FormCount(); ++i) forms.push_back(screen->Forms(i));
    return forms;
  }

  bool ChooseSettings(const std::string& aTitle, std::vector<TChoiceSetting>& aSettings) override {
    return ChoiceDialog(aTitle, aSettings);
  }

  TComponent* CreateDialog(const std::string& aAbstractClass, TppDialogOwner aOwner, bool aRequired) override {
    // An unregistered dialog raises when aRequired is set and otherwise yields nullptr, which the
    // caller has to check.
    TClass formClass = aRequired ? ppGetFormClassOrRaise(aAbstractClass) : ppGetFormClass(aAbstractClass);
    if (!formClass) return nullptr;
    return ppCreateAs<TComponent>(formClass, aOwner == TppDialogOwner::Application ? Application() : nullptr);
  }

 private:
  Integer busyLevel_ = 0;
  TCursor savedCursor_ = crDefault;
};

}  // namespace

TppUserInterface& ppWindowUserInterface() {
  // Made on the first call, so it exists even when a static object of another unit asks for it
  // during start-up.
  static TppWindowUserInterface windowUserInterface;
  return windowUserInterface;
}

void ppInstallWindowUserInterface() { ppSetUserInterface(&ppWindowUserInterface()); }
