// The engine's user interface: which one answers on which thread, and the
// dialogs made through it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "report/model/ppUserInterface.h"
#include "tests/TestSupport.h"

namespace {

// Remembers what the engine asked of it.
struct TRecordingInterface : TppUserInterface {
  std::vector<std::string> asked;
  // What CreateDialog hands out; null unless a test sets it. The interface does not free it, so
  // the receiver has to.
  TComponent* dialog = nullptr;
  void ProcessMessages() override { asked.push_back("input"); }
  TComponent* CreateDialog(const std::string& aAbstractClass, TppDialogOwner, bool) override {
    asked.push_back("dialog " + aAbstractClass);
    return dialog;
  }
};

TEST(ppUserInterface, TheProgramsOneAnswersOnTheMainThreadOnly) {
  TRecordingInterface program;
  // The setter returns the interface it replaces. program is a local object, so the old one must
  // go back before the test ends; the last line does this and checks that program was still
  // installed.
  TppUserInterface* before = ppSetUserInterface(&program);
  EXPECT_EQ(&ppUserInterface(), &program);
  TppUserInterface* onWorker = nullptr;
  // join waits for the thread, so reading onWorker afterwards is no race.
  std::thread([&] { onWorker = &ppUserInterface(); }).join();
  EXPECT_EQ(onWorker, &ppWindowlessUserInterface()) << "a worker thread never touches the windows";
  EXPECT_EQ(ppSetUserInterface(before), &program);
}

TEST(ppUserInterface, AScopeInstallsOneForItsThreadAlone) {
  TRecordingInterface outer;
  TRecordingInterface inner;
  {
    TppUserInterfaceScope a(outer);
    EXPECT_EQ(&ppUserInterface(), &outer);
    {
      // The inner scope hides the outer one until its block ends. The call after the block must
      // reach outer again, which is why each recorder ends with exactly one "input".
      TppUserInterfaceScope b(inner);
      ppUserInterface().ProcessMessages();
    }
    ppUserInterface().ProcessMessages();
    TppUserInterface* onWorker = nullptr;
    std::thread([&] { onWorker = &ppUserInterface(); }).join();
    EXPECT_NE(onWorker, &outer);
  }
  EXPECT_EQ(inner.asked, std::vector<std::string>{"input"});
  EXPECT_EQ(outer.asked, std::vector<std::string>{"input"});
}

TEST(ppUserInterface, WithoutWindowsNothingIsShownAndNoDialogMade) {
  TppUserInterface& none = ppWindowlessUserInterface();
  TppUserInterfaceScope scope(none);
  none.ProcessMessages();
  none.ShowMessage("nobody reads this", mtWarning);
  none.Pause(60000);  // returns at once: nobody to wait for
  EXPECT_TRUE(none.ScreenForms().empty());
  EXPECT_EQ(ppCreateDialog<IppPrintDialog>(ppPrintDialogClass, TppDialogOwner::Application, true), nullptr);
  bool called = false;
  // A call object with its interval comes back even without windows, so callers need no null check
  // here, and the function is not run inside CallLater itself.
  std::unique_ptr<TppDelayedCall> later = none.CallLater(1000, [&] { called = true; });
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->GetInterval(), 1000u);
  EXPECT_FALSE(called);
}

// A form of the wrong kind is freed again instead of being handed on.
TEST(ppUserInterface, ADialogOfTheWrongKindIsFreed) {
  TRecordingInterface ui;
  TppUserInterfaceScope scope(ui);
  bool freed = false;
  // The flag lives outside the object because it is read after the object is gone.
  struct TNotAForm : TComponent {
    bool* freed;
    explicit TNotAForm(bool* aFreed) : TComponent(nullptr), freed(aFreed) {}
    ~TNotAForm() override { *freed = true; }
  };
  ui.dialog = new TNotAForm(&freed);
  // TNotAForm does not implement IppCancelDialog, so the result is null. No caller then holds the
  // form, and ppCreateDialog has to free it itself.
  EXPECT_EQ(ppCreateDialog<IppCancelDialog>(ppCancelDialogClass, TppDialogOwner::None, true), nullptr);
  EXPECT_TRUE(freed);
  EXPECT_EQ(ui.asked, std::vector<std::string>{"dialog TppCustomCancelDialog"});
}

}  // namespace
