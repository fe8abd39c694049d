// The toolbar framework's readings of the system settings table and its
// monitor lookups.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"

namespace {

// Checks how the toolbar helpers turn system settings, monitor layouts and queued messages into
// answers. The settings and monitor cases fill a fresh TSystemSettings and hand it to a
// TSystemSettingsOverride, which has to be alive while the helper under test runs. The queue tests
// work on a real TMessageWindow instead: they post or request messages, then peek to see what is
// left. Tests that need windows or monitors call EnsureGuiSystem first.
TEST(ppTBUtilsSettings, ReadMenuShowDelayFromTheStoredSetting) {
  struct Case {
    // A missing key or value gives the default of 400, while a value that is there but can't be
    // used gives 0.
    bool keyExists, valueExists, isText;
    const char* text;
    Integer delay;
  } const cases[] = {
      {false, false, true, "", 400},                                // no place for it
      {true, false, true, "", 400},                                 // no value
      {true, true, false, "250", 0},                                // not a text
      {true, true, true, "250", 250},
      {true, true, true, " 100", 100},
      {true, true, true, "-20", -20},                               // clamped by ppMenuShowDelay only
      {true, true, true, "fast", 0},                                // not a number
      {true, true, true, "", 0},
      {true, true, true, "12x", 0},
      {true, true, true, "0000000000000000000000000000250", 250},   // 31 characters fit
      {true, true, true, "00000000000000000000000000000250", 0},    // 32 do not
  };
  for (const auto& c : cases) {
    TSystemSettings s;
    // With no system answer available, ppMenuShowDelay has to fall back on the stored text, so one
    // row can check both functions.
    s.MenuShowDelayAvailable = false;
    s.StoredMenuShowDelayKeyExists = c.keyExists;
    s.StoredMenuShowDelayValueExists = c.valueExists;
    s.StoredMenuShowDelayIsText = c.isText;
    s.StoredMenuShowDelayText = c.text;
    TSystemSettingsOverride fix(s);
    EXPECT_EQ(ppReadMenuShowDelay(), c.delay) << c.text;
    // The same number as the raw reading, except that a negative one becomes 0: "-20" reads as -20
    // above and gives 0 here.
    EXPECT_EQ(ppMenuShowDelay(), c.delay < 0 ? 0 : c.delay) << c.text;
  }
}

TEST(ppTBUtilsSettings, MenuShowDelayPrefersTheSystemAnswer) {
  struct Case {
    Integer answer;
    Integer delay;
  } const cases[] = {{250, 250}, {0, 0}, {-1, 0}, {-400, 0}, {1000, 1000}};
  for (const auto& c : cases) {
    TSystemSettings s;
    s.MenuShowDelayAvailable = true;
    s.MenuShowDelay = c.answer;
    s.StoredMenuShowDelayKeyExists = true;
    s.StoredMenuShowDelayValueExists = true;
    // No row expects 77, so a result of 77 would show that the stored text had been used although
    // the system answered. The clamp holds for the system's answer too: -400 gives 0.
    s.StoredMenuShowDelayText = "77";
    TSystemSettingsOverride fix(s);
    EXPECT_EQ(ppMenuShowDelay(), c.delay) << c.answer;
  }
}

TEST(ppTBUtilsSettings, FlatMenusKeyboardCuesAndSounds) {
  struct Case {
    // The third row stores FlatMenus as true but makes its query fail, and false is expected: a
    // failed query counts for more than the value beside it.
    bool flatAvailable, flat, cuesAvailable, cues;
    bool flatEnabled, underlines;
  } const cases[] = {
      {true, true, true, true, true, true},
      {true, false, true, false, false, false},
      {false, true, false, false, false, true},  // a failed cue query shows underlines
      {true, true, false, true, true, true},
  };
  for (const auto& c : cases) {
    TSystemSettings s;
    s.FlatMenusAvailable = c.flatAvailable;
    s.FlatMenus = c.flat;
    s.KeyboardCuesAvailable = c.cuesAvailable;
    s.KeyboardCues = c.cues;
    TSystemSettingsOverride fix(s);
    EXPECT_EQ(ppFlatMenusEnabled(), c.flatEnabled);
    EXPECT_EQ(ppAccelUnderlinesShown(), c.underlines);
  }
  EXPECT_TRUE(ppIsNT51OrLater());
  {
    TSystemSettings s;  // no sound query: no sounds
    TSystemSettingsOverride fix(s);
    EXPECT_FALSE(ppSoundEventActive("MenuPopup"));
    EXPECT_FALSE(ppSoundEventActive("MenuCommand"));
  }
  {
    TSystemSettings s;
    // The predicate is given the event's name, so one event can be silent while another sounds.
    s.SoundEventActive = [](const std::string& name) { return name == "MenuCommand"; };
    TSystemSettingsOverride fix(s);
    EXPECT_FALSE(ppSoundEventActive("MenuPopup"));
    EXPECT_TRUE(ppSoundEventActive("MenuCommand"));
  }
}

TEST(ppTBUtilsSettings, KeyboardCodePage) {
  struct Case {
    const char* text;
    // 0 stands for no usable code page. Being a number isn't enough: "12345" and the long
    // zero-padded 1252 both give 0.
    Integer cp;
  } const cases[] = {{"1252", 1252}, {"1250", 1250}, {"932", 932}, {"", 0},
                     {"abc", 0},     {"12345", 0},   {"0", 0},     {"000000000000001252", 0}};
  for (const auto& c : cases) {
    TSystemSettings s;
    s.KeyboardCodePageText = c.text;
    TSystemSettingsOverride fix(s);
    EXPECT_EQ(ppKeyboardCodePage(), c.cp) << c.text;
  }
}

TEST(ppTBUtilsMonitors, NearestMonitorOrPrimaryAlone) {
  EnsureGuiSystem();
  TMonitorInfo left{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), true};
  // Each work area is cut on a different edge, 28 rows at the bottom of the left monitor and 30 at
  // the top of the right one, so mixing up bounds, work areas or monitors changes the result.
  TMonitorInfo right{Rect(1024, 0, 2304, 1024), Rect(1024, 30, 2304, 1024), false};
  {
    TSystemSettings s;
    s.Monitors = {left, right};
    TSystemSettingsOverride fix(s);
    EXPECT_TRUE(ppHasSeveralMonitors());
    EXPECT_TRUE(ppBindMonitorFunctions());
    EXPECT_EQ(ppGetPrimaryMonitorRect(false), left.Bounds);
    EXPECT_EQ(ppGetPrimaryMonitorRect(true), left.WorkArea);
    struct PointCase {
      TPoint p;
      bool work;
      TRect r;
    } const points[] = {
        {{10, 10}, false, left.Bounds},        {{10, 10}, true, left.WorkArea},
        {{1500, 900}, false, right.Bounds},    {{1500, 900}, true, right.WorkArea},
        {{5000, 100}, false, right.Bounds},    // off every monitor: the nearest
        {{-300, 100}, true, left.WorkArea},
    };
    for (const auto& c : points) EXPECT_EQ(ppMonitorRectForPoint(c.p, c.work), c.r) << c.p.X;
    // The larger overlap decides. From 900 to 1300, 124 columns lie on the left monitor and 276 on
    // the right; from 900 to 1100 it is 124 against 76, so the left one wins.
    struct RectCase {
      TRect in;
      bool work;
      TRect r;
    } const rects[] = {
        {Rect(900, 10, 1300, 100), false, right.Bounds},  // mostly on the right one
        {Rect(900, 10, 1100, 100), true, left.WorkArea},  // mostly on the left one
        {Rect(3000, 3000, 3100, 3100), false, right.Bounds},
    };
    for (const auto& c : rects) EXPECT_EQ(ppMonitorRectForRect(c.in, c.work), c.r) << c.in.Left;
  }
  {
    TSystemSettings s;
    s.Monitors = {right};  // alone, it is the primary monitor whatever its flag says
    TSystemSettingsOverride fix(s);
    EXPECT_FALSE(ppHasSeveralMonitors());
    // The point (10, 10) lies outside the only monitor, which starts at x = 1024, and still gets
    // its work area.
    EXPECT_EQ(ppMonitorRectForPoint(TPoint{10, 10}, true), ppGetPrimaryMonitorRect(true));
    EXPECT_EQ(ppMonitorRectForRect(Rect(0, 0, 5, 5), false), ppGetPrimaryMonitorRect(false));
  }
}

// ---- message queue and mouse tracking ---------------------------------------------

TEST(ppTBUtilsQueue, DiscardRemovesTheRangeAndKeepsQuit) {
  EnsureGuiSystem();
  TMessageWindow w;
  const TWndHandle h = w.Handle();
  TMsg msg;
  // Empties the queue first, as a message left from earlier could satisfy one of the peeks below.
  while (wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE)) {
  }
  wm::Post(h, WM_USER + 1);
  wm::Post(h, WM_USER + 40);
  wm::Post(h, WM_USER + 2);
  wm::PostQuit(3);
  // Posted after the quit, so the discard must clear its range on both sides of it.
  wm::Post(h, WM_USER + 3);
  ppDiscardMessages(WM_USER, WM_USER + 10);
  // Without PM_REMOVE this peek only looks; the ones below take their message out.
  EXPECT_FALSE(wm::Peek(msg, h, WM_USER, WM_USER + 10));
  ASSERT_TRUE(wm::Peek(msg, h, WM_USER + 40, WM_USER + 40, wm::PM_REMOVE));
  // Asked for with NoWindow because a quit message belongs to no window. The assertion stops the
  // test here on failure, since msg would then still hold the previous message.
  ASSERT_TRUE(wm::Peek(msg, NoWindow, WM_QUIT, WM_QUIT, wm::PM_REMOVE));
  EXPECT_EQ(msg.WParam, 3u);
  // A WM_QUIT inside the range is kept too.
  wm::PostQuit(4);
  ppDiscardMessages(0, 0xFFFF);
  ASSERT_TRUE(wm::Peek(msg, NoWindow, WM_QUIT, WM_QUIT, wm::PM_REMOVE));
  // The exit code 4 tells this quit from the earlier one, which carried 3.
  EXPECT_EQ(msg.WParam, 4u);
}

TEST(ppTBUtilsQueue, MouseTrackingAsksForTheLeaveMessage) {
  EnsureGuiSystem();
  EXPECT_TRUE(ppBindTrackMouseEvent());
  TMessageWindow w;
  const TWndHandle h = w.Handle();
  TMsg msg;
  while (wm::Peek(msg, NoWindow, 0, 0, wm::PM_REMOVE)) {
  }
  // The pointer is not over a message window: the leave message comes at once.
  EXPECT_TRUE(ppBeginMouseTracking(h, wm::TME_LEAVE));
  // Peek doesn't wait, so the leave message has to be available by this call.
  EXPECT_TRUE(wm::Peek(msg, h, WM_MOUSELEAVE, WM_MOUSELEAVE, wm::PM_REMOVE));
  EXPECT_FALSE(ppBeginMouseTracking(NoWindow, wm::TME_LEAVE));
}

}  // namespace
