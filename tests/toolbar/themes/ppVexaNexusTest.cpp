// The current-theme holder: start-up order and fallback, switching by name
// (unknown names ignored, the same name recreated, a failing theme falling
// back to "Default"), the relay of switches and system changes to the
// registered controls in registration order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/gui/Forms.h"
#include "platform/window/WindowControl.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/themes/ppVexaDefaultTheme.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"

using namespace tbtest;

namespace {

// Counts its live instances.
class TCountedTheme : public TppVexaTheme {
 public:
  // The body runs only after the base constructor has succeeded, so Live never counts a theme
  // whose base failed. Live is static and carries over between tests, which is why each test has
  // to end with no counted theme held.
  explicit TCountedTheme(const std::string& name) : TppVexaTheme(name) { ++Live; }
  ~TCountedTheme() override { --Live; }
  static inline int Live = 0;
};

// Its constructor throws, so no instance ever exists and the creator gets an Exception instead of
// a theme.
class TBrokenTheme : public TppVexaTheme {
 public:
  explicit TBrokenTheme(const std::string& name) : TppVexaTheme(name) {
    throw Exception("theme cannot be made");
  }
};

// One relayed message as a control saw it. The defaulted equality lets a whole log be compared
// with an expected list, order included.
struct TRelay {
  std::string Control;
  TWParam WParam;
  TLParam LParam;
  std::string ThemeName;  // the current theme when the message arrived
  friend bool operator==(const TRelay&, const TRelay&) = default;
};

// Points at the running test's log. WndProc uses it without a null check, so a recording control
// may only receive relays between the end of SetUp and the reset in TearDown.
std::vector<TRelay>* relays = nullptr;

// Registers itself on construction and unregisters on destruction, so the order in which a test
// builds its controls is their registration order.
class TRecordingControl : public TWindowedControl {
 public:
  TRecordingControl(TComponent* owner, std::string name, bool freeOtherOnRelay = false)
      : TWindowedControl(owner), name_(std::move(name)), freeOther_(freeOtherOnRelay) {
    ppAddThemedControl(this);
  }
  ~TRecordingControl() override { ppRemoveThemedControl(this); }
  TRecordingControl* Other = nullptr;
  void WndProc(TMessage& message) override {
    if (message.Msg == ppVexaThemeRelayMsg) {
      relays->push_back({name_, message.WParam, message.LParam, ppGetCurrentThemeName()});
      if (freeOther_ && Other) {
        // Runs while the relay is still going round the controls. Clearing the pointer keeps the
        // later messages of the same switch from deleting the control twice.
        delete Other;
        Other = nullptr;
      }
      return;
    }
    TWindowedControl::WndProc(message);
  }

 private:
  std::string name_;
  bool freeOther_;
};

// SetUp runs before every test, so an earlier test in the same process may already have registered
// the name.
void RegisterOnce(const std::string& name, TppVexaThemeClass cls) {
  if (!ppIsThemeRegistered(name)) ppRegisterTheme(name, std::move(cls));
}

class NexusTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    ppVexaStartup();
    RegisterOnce("Counted", ppVexaThemeClassOf<TCountedTheme>());
    RegisterOnce("Broken", ppVexaThemeClassOf<TBrokenTheme>());
    ppSetCurrentTheme("Default");  // every test starts from the same theme
    relays = &log;
  }
  void TearDown() override {
    // Drops any counted theme a test left current, so Live is back to 0 for the next one. Controls
    // local to a test body are already destroyed here.
    ppSetCurrentTheme("Default");
    relays = nullptr;
    TFormTest::TearDown();
  }
  std::vector<TRelay> log;
};

TEST_F(NexusTest, TheHolderStartsWithThePreferredThemeAndStartsOnce) {
  ppVexaNexusShutdown();
  EXPECT_EQ(ppActiveTheme(), nullptr);
  EXPECT_EQ(ppVexaNexusInstance(), nullptr);
  // SetUp made "Default" current, so a count of 0 shows that the shutdown released the holder's
  // reference.
  EXPECT_EQ(ppThemeRefCount("Default"), 0);
  ppVexaStartup();
  ASSERT_NE(ppActiveTheme(), nullptr);
  EXPECT_EQ(ppGetCurrentThemeName(), "Office2003");
  EXPECT_EQ(ppThemeRefCount("Office2003"), 1);
  TppVexaTheme* first = ppActiveTheme();
  ppVexaNexusStartup();
  ppVexaStartup();
  EXPECT_EQ(ppActiveTheme(), first);
  EXPECT_EQ(ppThemeRefCount("Office2003"), 1);
}

TEST_F(NexusTest, TheHolderStartsWithDefaultWhileThePreferredThemeIsMissing) {
  // A registry afresh that knows "Default" alone.
  ppVexaNexusShutdown();
  // The holder goes first, so it gives up its theme while the registry still exists. The parts are
  // then started one by one because ppVexaStartup would also register "Office2003".
  ppVexaThemesShutdown();
  ppVexaThemesStartup();
  ppRegisterTheme("Default", ppVexaThemeClassOf<TppVexaDefaultTheme>());
  ppVexaNexusStartup();
  ASSERT_NE(ppActiveTheme(), nullptr);
  EXPECT_EQ(ppGetCurrentThemeName(), "Default");
  EXPECT_EQ(ppThemeRefCount("Default"), 1);
  // The other themes registered later do not change the started holder.
  TppVexaTheme* first = ppActiveTheme();
  ppVexaStartup();
  EXPECT_EQ(ppActiveTheme(), first);
  EXPECT_TRUE(ppIsThemeRegistered("Office2003"));
}

TEST_F(NexusTest, StartUpAgainAfterTheThemeRegistryWasShutDownGivesAWorkingHolder) {
  ppSetCurrentTheme("Counted");
  ppVexaThemesShutdown();  // the registry goes, with the holder's theme still held
  ppVexaStartup();
  EXPECT_EQ(TCountedTheme::Live, 0);
  EXPECT_EQ(ppGetCurrentThemeName(), "Office2003");
  EXPECT_EQ(ppThemeRefCount("Office2003"), 1);
  // The restarted registry does not know the test's own themes, so they are registered again
  // before the switch.
  RegisterOnce("Counted", ppVexaThemeClassOf<TCountedTheme>());
  RegisterOnce("Broken", ppVexaThemeClassOf<TBrokenTheme>());
  EXPECT_NO_THROW(ppSetCurrentTheme("Counted"));
  EXPECT_EQ(ppGetCurrentThemeName(), "Counted");
}

TEST_F(NexusTest, ASwitchTellsEveryControlBeforeDuringAndAfterInRegistrationOrder) {
  TRecordingControl a(form.get(), "a"), b(form.get(), "b");
  ppAddThemedControl(&a);  // a second registration changes nothing
  ppSetCurrentTheme("counted");  // names compare without case
  EXPECT_EQ(ppGetCurrentThemeName(), "Counted");
  // WParam counts three rounds, and each round reaches both controls before the next begins. Even
  // round 1 already sees the new theme. LParam is 1 for a switch and 0 for a system change.
  const std::vector<TRelay> expected = {
      {"a", 1, 1, "Counted"}, {"b", 1, 1, "Counted"}, {"a", 2, 1, "Counted"},
      {"b", 2, 1, "Counted"}, {"a", 3, 1, "Counted"}, {"b", 3, 1, "Counted"}};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(ppThemeRefCount("Default"), 0);  // the old instance went with its last holder
}

TEST_F(NexusTest, AnUnknownNameChangesNothingAndTellsNobody) {
  TRecordingControl a(form.get(), "a");
  // Comparing the pointer as well as the name would reveal a "Default" that had been recreated.
  TppVexaTheme* before = ppActiveTheme();
  ppSetCurrentTheme("Nothing");
  EXPECT_EQ(ppActiveTheme(), before);
  EXPECT_EQ(ppGetCurrentThemeName(), "Default");
  EXPECT_TRUE(log.empty());
}

TEST_F(NexusTest, TheSameNameMakesAFreshInstance) {
  TRecordingControl a(form.get(), "a");
  ppSetCurrentTheme("Counted");
  EXPECT_EQ(TCountedTheme::Live, 1);
  log.clear();
  ppSetCurrentTheme("Counted");
  EXPECT_EQ(TCountedTheme::Live, 1);  // the old one was freed before the new one was made
  EXPECT_EQ(ppThemeRefCount("Counted"), 1);
  // One control times three rounds: a switch to the same name is relayed like any other.
  EXPECT_EQ(log.size(), 3u);
  ppSetCurrentTheme("Default");
  EXPECT_EQ(TCountedTheme::Live, 0);
}

TEST_F(NexusTest, AThemeThatCannotBeMadeLeavesDefaultCurrentAndStillTellsTheControls) {
  TRecordingControl a(form.get(), "a");
  ppSetCurrentTheme("Counted");
  log.clear();
  // The exception reaches the caller, but only after the fallback and its relays are done, as the
  // log below shows.
  EXPECT_THROW(ppSetCurrentTheme("Broken"), Exception);
  ASSERT_NE(ppActiveTheme(), nullptr);
  EXPECT_EQ(ppGetCurrentThemeName(), "Default");
  EXPECT_EQ(TCountedTheme::Live, 0);
  const std::vector<TRelay> expected = {{"a", 1, 1, "Default"}, {"a", 2, 1, "Default"}, {"a", 3, 1, "Default"}};
  EXPECT_EQ(log, expected);
}

TEST_F(NexusTest, SystemChangesAreRelayedWithTheirWParamAndLParamZero) {
  TRecordingControl a(form.get(), "a");
  ppThemeManager()->BroadcastThemeChange();
  ppThemeManager()->Broadcast(WM_VEXATHEMENOTICE, tnAppDeactivated, 0);
  // The theme change gives the three rounds 1, 2 and 3, while the deactivation notice arrives
  // once, with WParam 5.
  const std::vector<TRelay> expected = {
      {"a", 1, 0, "Default"}, {"a", 2, 0, "Default"}, {"a", 3, 0, "Default"}, {"a", 5, 0, "Default"}};
  EXPECT_EQ(log, expected);
}

TEST_F(NexusTest, AControlFreedByAnEarlierHandlerIsSkippedAndUnregisteredControlsHearNothing) {
  TRecordingControl first(form.get(), "first", true);
  // Made with new because the first control deletes it; a local variable would be destroyed a
  // second time at the end of the scope.
  auto* second = new TRecordingControl(form.get(), "second");
  first.Other = second;
  TRecordingControl gone(form.get(), "gone");
  // The destructor removes this control again later, so removing one that is not registered must
  // do no harm.
  ppRemoveThemedControl(&gone);
  ppSetCurrentTheme("Counted");
  // The second control is deleted in round 1 before its turn, so it logs nothing and only the
  // first control's three entries remain.
  const std::vector<TRelay> expected = {
      {"first", 1, 1, "Counted"}, {"first", 2, 1, "Counted"}, {"first", 3, 1, "Counted"}};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(ppVexaNexusInstance()->Controls().size(), 1u);
}

}  // namespace
