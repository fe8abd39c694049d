// The theme registry, the abstract theme, the theme manager and the
// visual-styles service.
#include "toolbar/themes/ppVexaThemes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemNotices.h"
#include "platform/window/SystemSettings.h"
#include "tests/toolbar/themes/FakeVisualStyles.h"
#include "tests/toolbar/themes/ThemeTestSupport.h"

using namespace themetest;

namespace {

// The message of the exception f raises (Exception class exactly), or "".
std::string RaisedMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const EAbstractError&) {
    // Caught ahead of the general handler, so that an abstract call yields this marker and cannot
    // be mistaken for an ordinary exception that happens to carry a similar message.
    return "<abstract>";
  } catch (const Exception& e) {
    return e.Message();
  }
  // An empty string stands for "nothing was raised", so comparing the result with a non-empty
  // message also fails when the call quietly succeeds.
  return "";
}

// Counts live instances so tests see when the registry frees one.
struct TCountedTheme : TStubTheme {
  // One counter for the whole test program. Tests take its value as a baseline first and compare
  // against baseline + 1, so they do not depend on what earlier tests did.
  static inline int Live = 0;
  explicit TCountedTheme(const std::string& n) : TStubTheme(n) { ++Live; }
  ~TCountedTheme() override { --Live; }
};

// The base constructor has finished when the body throws, so the failure arrives with the base
// part already built. C++ then runs the base destructor, but not one for this class, and no
// pointer reaches the caller.
struct TFailingTheme : TppVexaTheme {
  explicit TFailingTheme(const std::string& n) : TppVexaTheme(n) { throw Exception("no resources"); }
};

// A theme that overrides nothing.
struct TBareTheme : TppVexaTheme {
  using TppVexaTheme::TppVexaTheme;
};

using VexaRegistryTest = ThemeUnitTest;

}  // namespace

// ---- the registry -------------------------------------------------------------------------

TEST_F(VexaRegistryTest, RegistrationErrorsLeaveTheRegistryUnchanged) {
  // Registered before the snapshot is taken, so that the list holds a name for the duplicate cases
  // to collide with and any later change shows as a difference.
  ppRegisterTheme("Reg Plain", ppVexaThemeClassOf<TStubTheme>());
  const auto before = ppRegisteredThemeNames();
  // Covers an empty name, a null class and two duplicates. Duplicates are found without regard to
  // letter case, and a different class does not make the name free. The message quotes the
  // caller's spelling: "reg plain" is reported as "reg plain", although "Reg Plain" is what the
  // registry holds.
  struct Case {
    std::string name;
    TppVexaThemeClass cls;
    std::string message;
  } cases[] = {
      {"", ppVexaThemeClassOf<TStubTheme>(), "Cannot register theme"},
      {"Reg Other", nullptr, "Cannot register theme"},
      {"reg plain", ppVexaThemeClassOf<TStubTheme>(), "Theme reg plain is already registered"},
      {"REG PLAIN", ppVexaThemeClassOf<TCountedTheme>(), "Theme REG PLAIN is already registered"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedMessage([&] { ppRegisterTheme(c.name, c.cls); }), c.message) << c.name;
    EXPECT_EQ(ppRegisteredThemeNames(), before) << c.name;
  }
  EXPECT_TRUE(ppIsThemeRegistered("REG plain"));
  EXPECT_FALSE(ppIsThemeRegistered("Reg Other"));
}

TEST_F(VexaRegistryTest, NamesStayInRegistrationOrder) {
  // Deliberately not alphabetical, so a registry that sorted its names would fail.
  const std::vector<std::string> mine = {"Order C", "Order A", "Order B"};
  for (const auto& n : mine) ppRegisterTheme(n, ppVexaThemeClassOf<TStubTheme>());
  auto names = ppRegisteredThemeNames();
  ASSERT_GE(names.size(), 3u);
  // Only the tail is compared, because other themes may have been registered before this test ran.
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()), mine);
}

TEST_F(VexaRegistryTest, UnknownNameRaises) {
  EXPECT_EQ(RaisedMessage([] { ppGetTheme("Nothing"); }), "Unknown theme Nothing");
}

TEST_F(VexaRegistryTest, OneSharedInstancePerNameFreedWithTheLastHolder) {
  ppRegisterTheme("Shared", ppVexaThemeClassOf<TCountedTheme>());
  // The baseline is read after registration. The count must still rise by one at the first get,
  // which shows that registering a class does not build an instance.
  const int live = TCountedTheme::Live;
  TppVexaTheme* a = ppGetTheme("Shared");
  TppVexaTheme* b = ppGetTheme("sHARED");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Name(), "Shared");  // the registered spelling
  EXPECT_EQ(TCountedTheme::Live, live + 1);
  EXPECT_EQ(ppThemeRefCount("Shared"), 2);

  // Keeps the address for the last check below. Releasing takes the variable by reference and
  // clears it only when the last holder goes: the count runs 2, 1, 0, so the first release leaves
  // a as it was and the second sets b to null. By the time stale is released the object is
  // destroyed, so it has to be refused by its address alone, without being read.
  TppVexaTheme* stale = a;
  ppReleaseTheme(a);
  EXPECT_EQ(a, stale) << "a release that leaves holders keeps the variable";
  EXPECT_EQ(TCountedTheme::Live, live + 1);
  ppReleaseTheme(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(TCountedTheme::Live, live);
  EXPECT_EQ(ppThemeRefCount("Shared"), 0);
  // The freed object once more.
  EXPECT_EQ(RaisedMessage([&] { ppReleaseTheme(stale); }), "Cannot release theme");

  // Made afresh on the next get.
  TppVexaTheme* c = ppGetTheme("Shared");
  EXPECT_EQ(TCountedTheme::Live, live + 1);
  ppReleaseTheme(c);
}

TEST_F(VexaRegistryTest, ReleasingNothingFindsNoUnusedTheme) {
  // Registered names without an instance must not match a null theme.
  ppRegisterTheme("Unused One", ppVexaThemeClassOf<TStubTheme>());
  // Two unused entries, so that a search by instance pointer has more than one null slot it could
  // wrongly match. The counts checked below must stay at 0 and not drop under it.
  ppRegisterTheme("Unused Two", ppVexaThemeClassOf<TStubTheme>());
  TppVexaTheme* none = nullptr;
  EXPECT_EQ(RaisedMessage([&] { ppReleaseTheme(none); }), "Cannot release theme");
  EXPECT_EQ(ppThemeRefCount("Unused One"), 0);
  EXPECT_EQ(ppThemeRefCount("Unused Two"), 0);
  // Nor a theme that is no registered instance.
  TStubTheme outsider("Outsider");
  TppVexaTheme* p = &outsider;
  EXPECT_EQ(RaisedMessage([&] { ppReleaseTheme(p); }), "Cannot release theme");
  // A refused release leaves the caller's variable alone; it is cleared only on a successful last
  // release.
  EXPECT_EQ(p, &outsider);
}

TEST_F(VexaRegistryTest, NewInstanceHearsTheActivationNoticeOnce) {
  ppRegisterTheme("Noticed", ppVexaThemeClassOf<TStubTheme>());
  TppVexaTheme* t = ppGetTheme("Noticed");
  auto* stub = dynamic_cast<TStubTheme*>(t);
  ASSERT_NE(stub, nullptr);
  // The value depends on whether this thread has an active window when the theme is made, which
  // differs between machines, so it is computed here and not written as a constant.
  const TWParam expected = wm::ThreadHasActiveWindow() ? 1 : 0;
  EXPECT_EQ(stub->Notices, std::vector<TWParam>{expected});
  EXPECT_EQ(stub->Refreshes, 1);  // the constructor's only
  // The second get returns the same instance and adds a holder, which is why two releases follow.
  // The notice list must still have one entry.
  TppVexaTheme* again = ppGetTheme("Noticed");
  EXPECT_EQ(stub->Notices.size(), 1u) << "only a new instance hears it";
  ppReleaseTheme(again);
  ppReleaseTheme(t);
}

TEST_F(VexaRegistryTest, FailingConstructionLeavesTheEntryUnused) {
  ppRegisterTheme("Failing", ppVexaThemeClassOf<TFailingTheme>());
  EXPECT_EQ(RaisedMessage([] { ppGetTheme("Failing"); }), "no resources");
  EXPECT_EQ(ppThemeRefCount("Failing"), 0);
  // Asking again must run the constructor again and fail the same way. Had the first attempt left
  // a half-made instance or a raised count behind, this call would return something instead of
  // raising.
  EXPECT_EQ(RaisedMessage([] { ppGetTheme("Failing"); }), "no resources");
  EXPECT_EQ(ppThemeRefCount("Failing"), 0);
}

TEST_F(VexaRegistryTest, LongNamesAreCutTo255Characters) {
  // 300 characters, the first of them two bytes long in UTF-8.
  const std::string head = "\xC3\xA9";  // e acute
  // This is 300 characters but 301 bytes. The cut form keeps 1 + 254 = 255 characters, which is
  // 256 bytes, so a limit counted in bytes would give a different name and fail the test.
  const std::string longName = head + std::string(299, 'x');
  const std::string cut = head + std::string(254, 'x');
  ppRegisterTheme(longName, ppVexaThemeClassOf<TStubTheme>());
  EXPECT_EQ(ppRegisteredThemeNames().back(), cut);
  EXPECT_TRUE(ppIsThemeRegistered(cut));
  // A name that differs only after the cut is the same name.
  EXPECT_EQ(RaisedMessage([&] { ppRegisterTheme(cut + "yyy", ppVexaThemeClassOf<TStubTheme>()); }),
            "Theme " + cut + " is already registered");
  // Lookup has to cut the name in the same way as registration does; otherwise a theme could not
  // be found by the very name it was registered with.
  TppVexaTheme* t = ppGetTheme(longName);
  EXPECT_EQ(t->Name(), cut);
  ppReleaseTheme(t);
}

// ---- the abstract theme -------------------------------------------------------------------

TEST(VexaThemeAbstract, EveryOperationNotOverriddenRaisesTheAbstractError) {
  EnsureGuiSystem();
  TBareTheme t("Bare");
  EXPECT_EQ(t.Name(), "Bare");
  auto dc = TDC::CreateMemoryDC(8, 8);
  TDC& c = *dc;
  TppVexaItemState i;
  TppVexaInsets m;
  TPoint p;
  const TRect r = Rect(0, 0, 4, 4);
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"ImageOffset", [&] { t.ImageOffset(c, i, nullptr); }},
      {"ItemColor", [&] { t.ItemColor(i); }},
      {"ItemTextColor", [&] { t.ItemTextColor(i); }},
      {"ItemImageBackground", [&] { t.ItemImageBackground(i); }},
      {"MarginsById", [&] { t.MarginsById(1, m); }},
      {"PopupShadowKind", [&] { t.PopupShadowKind(); }},
      {"ViewBorderSize", [&] { t.ViewBorderSize(vkToolbar, p); }},
      {"ViewColor", [&] { t.ViewColor(vkToolbar); }},
      {"ViewMargins", [&] { t.ViewMargins(vkToolbar, m); }},
      {"DrawBackground", [&] { t.DrawBackground(c, r, r, r, clRed, false, 0); }},
      {"DrawButton", [&] { t.DrawButton(c, r, i); }},
      {"DrawCaption", [&] { t.DrawCaption(c, r, i, "A", 0, false); }},
      {"DrawCheckMark", [&] { t.DrawCheckMark(c, r, i); }},
      {"DrawChevron", [&] { t.DrawChevron(c, r, i); }},
      {"DrawEditFrame", [&] { t.DrawEditFrame(c, r, i, TppVexaEditBoxState{}); }},
      {"DrawEditButton", [&] { t.DrawEditButton(c, r, i, TppVexaEditButtonInfo{}); }},
      {"DrawDock", [&] { t.DrawDock(c, r, r, ddpTop); }},
      {"DrawDockPanelFrame", [&] { t.DrawDockPanelFrame(c, r, TppVexaDockPanelState{}); }},
      {"DrawDropDownArrow", [&] { t.DrawDropDownArrow(c, r, i); }},
      {"DrawFloatingBorder", [&] { t.DrawFloatingBorder(c, r, TppVexaFloatingInfo{}); }},
      {"DrawFrame", [&] { t.DrawFrame(c, r, i); }},
      {"DrawImage", [&] { t.DrawImage(c, r, i, nullptr, 0); }},
      {"DrawMDIButton", [&] { t.DrawMDIButton(c, r, i, mdiClose); }},
      {"DrawMenuItem", [&] { t.DrawMenuItem(c, r, i); }},
      {"DrawMenuItemBackground", [&] { t.DrawMenuItemBackground(c, r, i); }},
      {"DrawPageScrollButton", [&] { t.DrawPageScrollButton(c, r, psbUp, false); }},
      {"DrawPopupBorder", [&] { t.DrawPopupBorder(c, r, TppVexaPopupState{}); }},
      {"DrawSeparator", [&] { t.DrawSeparator(c, r, i, true, false); }},
      {"DrawToolbarBorder", [&] { t.DrawToolbarBorder(c, r, TppVexaToolbarState{}); }},
      {"DrawFrameControl", [&] { t.DrawFrameControl(c, r, fcCheckBox, 0, 0); }},
      {"DrawStatusBar", [&] { t.DrawStatusBar(c, r, sbBackground); }},
      {"IntegerMetric", [&] { t.IntegerMetric(10); }},
      {"BooleanMetric", [&] { t.BooleanMetric(1); }},
  };
  // Guards the table itself: an entry dropped by accident would otherwise just go untested. When
  // the theme interface gains or loses an operation, change the table and this number together.
  EXPECT_EQ(ops.size(), 33u);  // with the constructor, the 34 slots
  for (const auto& [name, call] : ops) {
    try {
      call();
      // Reached only if the call returned normally. It sits inside the try block, right after the
      // call, so a raised error skips it.
      ADD_FAILURE() << name << " did not raise";
    } catch (const EAbstractError& e) {
      EXPECT_EQ(e.Message(), "Abstract Error") << name;
      EXPECT_STREQ(e.ClassName(), "EAbstractError");
    }
  }
  // Nothing is painted by a failed call.
  EXPECT_EQ(c.GetPixels(1, 1), clWhite);
}

// ---- the manager: broadcasts --------------------------------------------------------------

TEST(VexaThemeManagerBroadcast, ListenersHearEachNoticeInListOrder) {
  EnsureGuiSystem();
  TppVexaThemeManager manager;
  std::vector<TNotice> log;
  // With no listeners there is nobody to set a result, so the answer is 0.
  EXPECT_EQ(manager.Broadcast(WM_VEXATHEMENOTICE, 7, 0), 0);
  manager.BroadcastThemeChange();  // nobody: nothing happens
  TRecordingListener holder("holder", &log), other("other", &log);
  TStubTheme theme("Stub");  // no manager running: joins nobody's list by itself
  theme.Log = &log;
  manager.AddListener(&holder);
  manager.AddListener(&theme);
  manager.AddListener(&other);
  // The theme's constructor has already refreshed once, so only the difference from this point is
  // meaningful.
  const int refreshes = theme.Refreshes;
  manager.BroadcastThemeChange();
  const Cardinal N = WM_VEXATHEMENOTICE;
  // The three notices go out as full rounds: every listener hears 1 before any hears 2. The theme
  // refreshes once for the three of them, as the count below shows.
  const std::vector<TNotice> expected = {
      {"holder", N, 1}, {"Stub", N, 1}, {"other", N, 1}, {"holder", N, 2}, {"Stub", N, 2},
      {"other", N, 2},  {"holder", N, 3}, {"Stub", N, 3}, {"other", N, 3}};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(theme.Refreshes, refreshes + 1);
  // The listeners are declared after the manager and so are destroyed before it. Taking them out
  // first keeps its list from holding pointers to dead objects.
  manager.RemoveListener(&theme);
  manager.RemoveListener(&holder);
  manager.RemoveListener(&other);
}

TEST(VexaThemeManagerBroadcast, BroadcastAnswersTheRecordsResult) {
  EnsureGuiSystem();
  TppVexaThemeManager manager;
  struct TAnswering : TppVexaThemeListener {
    TLResult add;
    explicit TAnswering(TLResult a) : add(a) {}
    // Builds on the result left by the listener before, which makes both the order and the sharing
    // of one record visible: 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12. The reverse order would give
    // 21, and a fresh record for each listener would give 2.
    void ThemeMessage(TMessage& m) override { m.Result = m.Result * 10 + add; }
  } a(1), b(2);
  manager.AddListener(&a);
  manager.AddListener(&b);
  EXPECT_EQ(manager.Broadcast(1261, 0, 0), 12);
}

TEST(VexaThemeManagerBroadcast, ListenersChangedDuringABroadcast) {
  EnsureGuiSystem();
  // The rules for changing the list in mid-broadcast: a listener that removes itself must not make
  // its neighbour be skipped, one removed before its turn is not called any more, and one added
  // during the round does not hear the current notice.
  struct Case {
    const char* what;
    // What the first listener does on the first notice (a, b, c and d
    // are the listeners; d is not in the list at first).
    std::function<void(TppVexaThemeManager&, TppVexaThemeListener*, TppVexaThemeListener*,
                       TppVexaThemeListener*, TppVexaThemeListener*)>
        act;
    std::vector<std::string> heard;  // who heard the notice
  } cases[] = {
      {"removes itself", [](auto& m, auto a, auto, auto, auto) { m.RemoveListener(a); }, {"a", "b", "c"}},
      {"removes the next", [](auto& m, auto, auto b, auto, auto) { m.RemoveListener(b); }, {"a", "c"}},
      {"removes the last", [](auto& m, auto, auto, auto c, auto) { m.RemoveListener(c); }, {"a", "b"}},
      {"adds one", [](auto& m, auto, auto, auto, auto d) { m.AddListener(d); }, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    TppVexaThemeManager manager;
    std::vector<TNotice> log;
    bool done = false;
    struct TActing : TRecordingListener {
      std::function<void()> act;
      bool* done;
      TActing(std::vector<TNotice>* log, bool* d) : TRecordingListener("a", log), done(d) {}
      void ThemeMessage(TMessage& m) override {
        // Recorded before acting, so "a" is in the log even when its action takes it out of the
        // list.
        TRecordingListener::ThemeMessage(m);
        if (!*done) {
          *done = true;
          act();
        }
      }
    } a(&log, &done);
    TRecordingListener b("b", &log), cc("c", &log), d("d", &log);
    // Set only now because the action refers to all four listeners, which have to exist first. The
    // second parameter of each case is this acting listener itself.
    a.act = [&] { c.act(manager, &a, &b, &cc, &d); };
    manager.AddListener(&a);
    manager.AddListener(&b);
    manager.AddListener(&cc);
    manager.Broadcast(WM_VEXATHEMENOTICE, tnChange, 0);
    std::vector<std::string> heard;
    for (const TNotice& n : log) heard.push_back(n.Who);
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

// ---- the manager: system notices and variables ----------------------------------------------

namespace {

// Fixture for tests that read the manager's global variables. The fixed system look is installed
// before the base set-up and before the variables are read, so the starting values do not come
// from the machine's own colours.
class VexaThemeManagerTest : public ThemeUnitTest {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_.emplace();
    ThemeUnitTest::SetUp();
    ppThemeManager()->UpdateVariables();
  }
  // Undoes the screen depth and the style switch that single tests change, then reads the
  // variables again. The update has to come last, or the globals would keep values computed from a
  // test's settings.
  void TearDown() override {
    wm::SetScreenColorBits(0);
    ppThemeManager()->UseVisualStyles = true;
    ppThemeManager()->UpdateVariables();
  }
  std::optional<TFixedSystemLook> look_;
};

}  // namespace

TEST_F(VexaThemeManagerTest, SystemChangesReachEveryThemeAfterTheVariablesAreRead) {
  const Cardinal notices[] = {WM_SYSCOLORCHANGE, WM_DISPLAYCHANGE, WM_THEMECHANGED};
  for (Cardinal msg : notices) {
    // Names cannot be registered twice, so each pass of the loop uses its own, made from the
    // message number.
    ppRegisterTheme("Sys " + std::to_string(msg), ppVexaThemeClassOf<TStubTheme>());
    std::vector<TNotice> log;
    // The current-theme holder joins before the theme exists (and so hears
    // each notice before it).
    TRecordingListener holder("holder", &log);
    ppAddThemeNotification(&holder);
    TppVexaTheme* t = ppGetTheme("Sys " + std::to_string(msg));
    auto* stub = static_cast<TStubTheme*>(t);
    stub->Log = &log;
    // What the theme sees while it rebuilds its colours.
    bool whiteFaceSeen = false;
    struct TWatch : TppVexaThemeListener {
      bool* seen;
      explicit TWatch(bool* s) : seen(s) {}
      void ThemeMessage(TMessage& m) override {
        // Copies the flag at the moment the change notice arrives. Checking it only after the
        // broadcast could not tell whether the variables were read before or after the themes
        // rebuilt their colours.
        if (m.WParam == tnChange) *seen = ppWhiteButtonFace;
      }
    } watch(&whiteFaceSeen);
    ppAddThemeNotification(&watch);

    // The mask takes the system colour index from the TColor constant. The flag must still be
    // false at this point and turn true only through the notice sent below.
    SetSysColor(clBtnFace & 0xFF, 0xFFFFFF);
    const int refreshes = stub->Refreshes;
    wm::SendSystemNotice(msg);
    const Cardinal N = WM_VEXATHEMENOTICE;
    const std::vector<TNotice> expected = {{"holder", N, 1}, {"Sys " + std::to_string(msg), N, 1},
                                           {"holder", N, 2}, {"Sys " + std::to_string(msg), N, 2},
                                           {"holder", N, 3}, {"Sys " + std::to_string(msg), N, 3}};
    EXPECT_EQ(log, expected) << msg;
    EXPECT_EQ(stub->Refreshes, refreshes + 1) << msg;
    EXPECT_TRUE(whiteFaceSeen) << msg;
    EXPECT_TRUE(ppWhiteButtonFace);
    EXPECT_TRUE(ppPlainLook);
    // Back to the grey face, so that the flag is seen to go false again and the next pass starts
    // from a face that is not white.
    SetSysColor(clBtnFace & 0xFF, RGB(212, 208, 200));
    wm::SendSystemNotice(msg);
    EXPECT_FALSE(ppWhiteButtonFace);

    // Both listeners are locals of this pass and must leave the shared list before they go out of
    // scope. The theme is released here too, while the log it writes to still exists.
    ppRemoveThemeNotification(&watch);
    ppRemoveThemeNotification(&holder);
    ppReleaseTheme(t);
  }
}

TEST_F(VexaThemeManagerTest, ApplicationActivationIsPassedOn) {
  std::vector<TNotice> log;
  TRecordingListener l("l", &log);
  ppAddThemeNotification(&l);
  // A non-zero first parameter is passed on as activation, zero as deactivation.
  wm::SendSystemNotice(WM_ACTIVATEAPP, 1, 0);
  wm::SendSystemNotice(WM_ACTIVATEAPP, 0, 0);
  ppRemoveThemeNotification(&l);
  const std::vector<TNotice> expected = {{"l", WM_VEXATHEMENOTICE, tnAppActivated},
                                         {"l", WM_VEXATHEMENOTICE, tnAppDeactivated}};
  EXPECT_EQ(log, expected);
}

TEST_F(VexaThemeManagerTest, ScreenDepthDecidesLowColor) {
  // The limit lies between 11 and 12 bits: 11 still counts as low colour, 12 does not. With the
  // fixed look's grey button face, the plain look follows low colour alone here.
  struct Case {
    Integer bits;
    bool low;
  } cases[] = {{8, true}, {11, true}, {12, false}, {16, false}, {32, false}};
  for (const Case& c : cases) {
    wm::SetScreenColorBits(c.bits);
    wm::SendSystemNotice(WM_DISPLAYCHANGE);
    EXPECT_EQ(ppLowColor, c.low) << c.bits;
    EXPECT_EQ(ppPlainLook, c.low) << c.bits;
  }
}

TEST_F(VexaThemeManagerTest, FlatMenusFollowTheSystemSetting) {
  for (bool flat : {true, false}) {
    // Starts from the current settings and changes only the two flat-menu fields. The override has
    // to be in place before UpdateVariables, which is what carries the setting into ppFlatMenus.
    // The menu colours are the same in both cases.
    TSystemSettings s = SystemSettings();
    s.FlatMenusAvailable = true;
    s.FlatMenus = flat;
    TSystemSettingsOverride o(s);
    ppThemeManager()->UpdateVariables();
    EXPECT_EQ(ppFlatMenus, flat);
    EXPECT_EQ(ppMenuColor, clMenu);
    EXPECT_EQ(ppMenuTextColor, clMenuText);
  }
  EXPECT_EQ(ppHotLightColor, clHotLight);
}

// ---- the manager: visual styles ------------------------------------------------------------

TEST_F(VexaThemeManagerTest, WithoutAStyleLibraryTheClassicLookIsUsed) {
  ppThemeManager()->UpdateVariables();
  EXPECT_FALSE(ppLoadVisualStyles());
  EXPECT_FALSE(ppVisualStylesActive());
  EXPECT_FALSE(ppVisualStylesInUse);
  // A handle of 0 means "not open"; without a library each style class must report it.
  for (int i = 0; i < ppVexaStyleClassCount; ++i) EXPECT_EQ(ppStyleHandle(TppVexaStyleClass(i)), 0u);
}

TEST_F(VexaThemeManagerTest, AnActiveStyleOpensTheNineClassesInOrder) {
  TFakeVisualStylesScope styles;
  EXPECT_TRUE(ppVisualStylesInUse);
  // The order matters twice: it is the order of opening, and position i must match the
  // TppVexaStyleClass value i, which the loop below uses to look up each handle.
  const std::vector<std::string> order = {"BUTTON", "SCROLLBAR", "REBAR",  "TOOLBAR", "WINDOW",
                                          "COMBOBOX", "EXPLORERBAR", "STATUS", "SPIN"};
  EXPECT_EQ(styles->Opened, order);
  for (int i = 0; i < ppVexaStyleClassCount; ++i)
    EXPECT_EQ(styles->ClassOf(ppStyleHandle(TppVexaStyleClass(i))), order[i]);
  // Every update closes them all, frees the library and loads it afresh.
  styles.Update();
  EXPECT_EQ(styles->Closed, order);
  // One load came from setting up the scope and one from the explicit update; the single free
  // belongs to the update, which lets go of the first load before making the second.
  EXPECT_EQ(styles->Loads, 2);
  EXPECT_EQ(styles->Frees, 1);
  EXPECT_EQ(styles->ClassOf(ppStyleHandle(vscToolbar)), "TOOLBAR");
}

TEST_F(VexaThemeManagerTest, StyleStateDecidesWhetherStylesAreInUse) {
  // Opened handles and styles in use are separate results. Handles are opened whenever the manager
  // wants styles and the library loads, so the second and third cases open all nine and still
  // count as not in use. Being in use also needs both the themed application and the active theme.
  struct Case {
    const char* what;
    bool useVisualStyles, loadFails, appThemed, themeActive, inUse;
    size_t opened;
  } cases[] = {
      {"active", true, false, true, true, true, 9},
      {"styles switched off", true, false, true, false, false, 9},
      {"application not themed", true, false, false, true, false, 9},
      {"no library", true, true, true, true, false, 0},
      {"manager does not use styles", false, false, true, true, false, 0},
  };
  for (const Case& c : cases) {
    TFakeVisualStylesScope styles;
    styles->LoadFails = c.loadFails;
    styles->AppThemed = c.appThemed;
    styles->ThemeActive = c.themeActive;
    ppThemeManager()->UseVisualStyles = c.useVisualStyles;
    // Creating the scope has already opened the classes with the fake's default state, so the list
    // is emptied to count only what the update under test opens.
    styles->Opened.clear();
    styles.Update();
    EXPECT_EQ(ppVisualStylesInUse, c.inUse) << c.what;
    EXPECT_EQ(styles->Opened.size(), c.opened) << c.what;
    // Open handles never outlive the library, in use or not.
    const size_t closedBefore = styles->Closed.size();
    ppThemeManager()->CloseThemeHandles();
    // A difference is needed because the update itself closed the handles from the scope's
    // creation. In the "active" case nine were closed before this call and nine more are closed by
    // it.
    EXPECT_EQ(styles->Closed.size() - closedBefore, c.opened) << c.what;
    EXPECT_FALSE(styles->Loaded()) << c.what;
    for (int i = 0; i < ppVexaStyleClassCount; ++i) EXPECT_EQ(ppStyleHandle(TppVexaStyleClass(i)), 0u);
    // Switched back on before the next case, whose scope should again start from a manager that
    // uses styles.
    ppThemeManager()->UseVisualStyles = true;
  }
}

TEST_F(VexaThemeManagerTest, StylesSwitchedOffMakeThemesRebuildTheirColours) {
  ppRegisterTheme("Styled", ppVexaThemeClassOf<TStubTheme>());
  TFakeVisualStylesScope styles;
  TppVexaTheme* t = ppGetTheme("Styled");
  auto* stub = static_cast<TStubTheme*>(t);
  // Starts as true, so the test also fails if the watcher is never called.
  bool inUseSeen = true;
  struct TWatch : TppVexaThemeListener {
    bool* seen;
    explicit TWatch(bool* s) : seen(s) {}
    void ThemeMessage(TMessage& m) override {
      if (m.WParam == tnChange) *seen = ppVisualStylesInUse;
    }
  } watch(&inUseSeen);
  ppAddThemeNotification(&watch);
  ASSERT_TRUE(ppVisualStylesInUse);
  const int refreshes = stub->Refreshes;
  // Only the active flag changes; the library can still be loaded. The themes therefore have to
  // react to the style state and not to a missing library.
  styles->ThemeActive = false;
  wm::SendSystemNotice(WM_THEMECHANGED);
  EXPECT_FALSE(ppVisualStylesInUse);
  EXPECT_FALSE(inUseSeen) << "the themes rebuild after the flag changed";
  EXPECT_EQ(stub->Refreshes, refreshes + 1);
  ppRemoveThemeNotification(&watch);
  ppReleaseTheme(t);
}

TEST_F(VexaThemeManagerTest, AFailureWhileOpeningClosesEveryHandle) {
  struct TBrokenStyles : TFakeVisualStyles {
    TppThemeData OpenThemeData(TWndHandle w, const std::string& cls) override {
      // Fails at the fifth class, after four handles are open. The update must not let the
      // exception out, and it must close those four, reset every handle to 0 and free the library.
      if (cls == "WINDOW") throw Exception("broken style file");
      return TFakeVisualStyles::OpenThemeData(w, cls);
    }
  } broken;
  TppVisualStylesService* previous = ppSetVisualStylesService(&broken);
  EXPECT_NO_THROW(ppThemeManager()->UpdateVariables());
  for (int i = 0; i < ppVexaStyleClassCount; ++i) EXPECT_EQ(ppStyleHandle(TppVexaStyleClass(i)), 0u);
  const std::vector<std::string> four = {"BUTTON", "SCROLLBAR", "REBAR", "TOOLBAR"};
  EXPECT_EQ(broken.Closed, four);
  EXPECT_FALSE(broken.Loaded());
  // The broken service is a local object, so the former one has to be back in place before the
  // test ends. The update after it makes the manager's variables agree with that service again.
  ppSetVisualStylesService(previous);
  ppThemeManager()->UpdateVariables();
}

TEST(VexaVisualStyles, TheServiceCanBeSwappedAndRestored) {
  EXPECT_FALSE(ppLoadVisualStyles());  // production: no library
  TFakeVisualStyles a, b;
  // Each swap answers the service that was set before, with null standing for the default one;
  // passing null at the end restores that default.
  EXPECT_EQ(ppSetVisualStylesService(&a), nullptr);
  EXPECT_EQ(&ppVisualStyles(), &a);
  EXPECT_FALSE(ppVisualStylesActive()) << "not loaded yet";
  EXPECT_TRUE(ppLoadVisualStyles());
  EXPECT_TRUE(ppLoadVisualStyles());
  EXPECT_EQ(a.Loads, 1) << "loaded once";
  EXPECT_TRUE(ppVisualStylesActive());
  EXPECT_EQ(ppSetVisualStylesService(&b), &a);
  // Loading belongs to the single service: the first one was loaded, but the second has not been,
  // so styles are not active after the swap.
  EXPECT_FALSE(ppVisualStylesActive());
  ppFreeVisualStyles();
  EXPECT_EQ(ppSetVisualStylesService(nullptr), &b);
  EXPECT_FALSE(ppLoadVisualStyles());
  EXPECT_FALSE(ppVisualStylesActive());
}

// ---- shared geometry -----------------------------------------------------------------------

TEST(VexaThemeGeometry, DragHandleSizes) {
  // The handle is 0, 6 or 9 wide for none, single and double. A close button makes it 14 whatever
  // the style, instead of adding to it. Only the cbsPresent bit counts, so hot without present
  // still gives 6, and a toolbar that cannot be dragged has no handle at all.
  struct Case {
    bool allowDrag;
    Integer style;
    Cardinal close;
    Integer size;
  } cases[] = {
      {false, dhDouble, cbsPresent, 0}, {true, dhDouble, 0, 9}, {true, dhNone, 0, 0},
      {true, dhSingle, 0, 6},           {true, dhDouble, cbsPresent, 14}, {true, dhNone, cbsPresent | cbsHot, 14},
      {true, dhSingle, cbsHot, 6},
  };
  for (const Case& c : cases) {
    TppVexaToolbarState s;
    s.AllowDrag = c.allowDrag;
    s.DragHandleStyle = c.style;
    s.CloseButtonState = c.close;
    EXPECT_EQ(ppDragHandleSize(s), c.size) << c.allowDrag << " " << c.style << " " << c.close;
  }
}

TEST(VexaThemeGeometry, ToolbarCloseButtonSitsAtTheHandlesStart) {
  TppVexaToolbarState s;
  s.AllowDrag = true;
  s.CloseButtonState = cbsPresent;
  s.BorderSize = TPoint{2, 3};
  s.ClientWidth = 100;
  s.ClientHeight = 40;
  TRect r;
  ppToolbarCloseButtonRect(s, r);
  // The button is 13 by 13 and starts at the border: 2 + 13 = 15 and 3 + 13 = 16. On a vertical
  // toolbar it moves to the far end of the top edge, where the right side is border plus client
  // width, 2 + 100 = 102.
  EXPECT_EQ(r, Rect(2, 3, 15, 16));
  s.Vertical = true;
  ppToolbarCloseButtonRect(s, r);
  EXPECT_EQ(r, Rect(102 - 13, 3, 102, 16));
}

TEST(VexaThemeGeometry, FloatingCaptionAndCloseButton) {
  EnsureGuiSystem();
  TFixedSystemLook look;  // small caption 15
  TppVexaFloatingInfo info;
  info.ClientWidth = 120;
  info.BorderSize = TPoint{4, 3};
  // The caption is one less than the small caption height, 15 - 1 = 14. Leaving room for the close
  // button takes a square of that size off the right, 120 - 14 = 106. Adding the border shifts the
  // whole rectangle by (4, 3), so 106 becomes 110 and the bottom 14 becomes 17.
  struct Case {
    bool addBorder, leaveClose;
    TRect caption;
  } cases[] = {
      {false, false, Rect(0, 0, 120, 14)},
      {false, true, Rect(0, 0, 106, 14)},
      {true, false, Rect(4, 3, 124, 17)},
      {true, true, Rect(4, 3, 110, 17)},
  };
  for (const Case& c : cases) {
    TRect r;
    ppFloatingCaptionRect(info, c.addBorder, c.leaveClose, r);
    EXPECT_EQ(r, c.caption) << c.addBorder << c.leaveClose;
  }
  TRect close;
  ppFloatingCloseButtonRect(info, true, close);
  // Fills exactly the gap the last case leaves: the caption ends at 110 and the button runs from
  // there to 124, with the same top and bottom.
  EXPECT_EQ(close, Rect(110, 3, 124, 17));
}
