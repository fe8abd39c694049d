// Keyboard access to toolbars from real key presses: Alt+letter, a lone Alt
// and F10 reach a menu bar through the form's keyboard-menu command and the
// application's hook; Alt+letter reaches an ordinary toolbar as a mnemonic.
// Also: a toolbar whose handlers free it survives a press on its empty part.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/WindowControl.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/toolbars/ppTBToolbar.h"

using namespace tbtest;

namespace {

class ToolbarKeysTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    form->Show();
    Pump();
  }
  // A toolbar with the entries "&Aitem", "&Bitem" ... whose clicks are logged.
  TppTBCustomToolbar* NewToolbar(Integer buttons) {
    auto* tb = new TppTBCustomToolbar(form.get());
    tb->SetHideWhenInactive(false);
    for (Integer i = 0; i < buttons; ++i) {
      auto* item = new TppTBCustomItem(form.get());
      const std::string letter(1, static_cast<char>('A' + i));
      item->SetCaption("&" + letter + "item");
      item->SetOnClick([this, letter](TObject*) { clicks.push_back(letter); });
      tb->Items()->Add(item);
      items.push_back(item);
    }
    return tb;
  }
  TppTBCustomToolbar* NewMenuBar() {
    auto* dock = new TppTBDock(form.get());
    dock->SetPosition(dpTop);
    dock->SetParent(form.get());
    TppTBCustomToolbar* tb = NewToolbar(2);
    tb->SetCurrentDock(dock);
    tb->SetMenuBar(true);
    Pump();
    return tb;
  }
  std::vector<TppTBCustomItem*> items;
  std::vector<std::string> clicks;
};

// Runs events the way the application's own loop does (which also turns
// Alt+key for an own window into WM_SYSCHAR) until `done` holds or the wait
// limit has passed; answers whether `done` came true.
bool AppPumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (!done()) {
    if (Clock::now() >= end) return false;
    Application()->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Application()->ProcessMessages();  // and what the effect left waiting
  return true;
}

void AltLetter(Word letter, char32_t ch) {
  wm::inject::KeyDown(VK_MENU, {ssAlt});
  wm::inject::Key(letter, {ssAlt}, ch);
  wm::inject::KeyUp(VK_MENU);
}

// The key goes to the form itself, or to a windowed control on it that has
// the focus (its window's default handling).
TEST_F(ToolbarKeysTest, AltLetterClicksTheMenuBarEntry) {
  NewMenuBar();
  auto* focusable = new TWindowedControl(form.get());
  focusable->SetBounds(10, 100, 50, 20);
  focusable->SetParent(form.get());
  Pump();
  for (const bool windowedFocus : {false, true}) {
  if (windowedFocus) {
    focusable->SetFocus();
    testkit::WaitUntil([&] { return focusable->Focused(); });
    ASSERT_TRUE(focusable->Focused());
  }
  struct Case {
    Word key;
    char32_t ch;
    Integer beeps;
    std::vector<std::string> clicks;
  } cases[] = {
      {'B', U'b', 0, {"B"}},
      {'A', U'a', 0, {"A"}},
      {'Z', U'z', 1, {}},  // no such entry: the menu bar beeps
  };
  for (const Case& c : cases) {
    clicks.clear();
    const Integer beeps = wm::BeepCount();
    AltLetter(c.key, c.ch);
    EXPECT_TRUE(AppPumpUntil([&] { return !clicks.empty() || wm::BeepCount() != beeps; }))
        << "neither a click nor a beep came";
    EXPECT_EQ(clicks, c.clicks) << static_cast<char>(c.key) << " windowed focus " << windowedFocus;
    EXPECT_EQ(wm::BeepCount() - beeps, c.beeps) << static_cast<char>(c.key) << " windowed focus " << windowedFocus;
  }
  }
}

// A lone Alt (press and release) and F10 select the first entry and run the
// toolbar loop; Escape ends it. Alt with a letter between does not.
TEST_F(ToolbarKeysTest, ALoneAltOrF10EntersTheMenuBar) {
  TppTBCustomToolbar* tb = NewMenuBar();
  struct Case {
    const char* name;
    void (*press)();
  } cases[] = {
      {"Alt", [] {
         wm::inject::KeyDown(VK_MENU, {ssAlt});
         wm::inject::KeyUp(VK_MENU);
       }},
      {"F10", [] { wm::inject::Key(VK_F10); }},
  };
  for (const Case& c : cases) {
    TppTBItemViewer* selected = nullptr;
    bool inLoop = false;
    TScript script({[&] {
      selected = tb->View()->Selected();
      inLoop = tb->View()->GetState().Contains(vfInLoop);
      if (!inLoop) return false;
      wm::inject::Key(VK_ESCAPE);
      return true;
    }});
    c.press();
    testkit::WaitUntil([&] { return script.Finished() || script.TimedOut(); });
    Pump();
    EXPECT_FALSE(script.TimedOut()) << c.name;
    EXPECT_TRUE(inLoop) << c.name;
    EXPECT_EQ(selected, tb->View()->Find(items[0])) << c.name;
    EXPECT_TRUE(clicks.empty()) << c.name;
  }
}

// Alt+letter on an ordinary toolbar: the entry whose mnemonic it is.
TEST_F(ToolbarKeysTest, AltLetterIsAMnemonicOfAnOrdinaryToolbar) {
  TppTBCustomToolbar* tb = NewToolbar(2);
  tb->SetParent(form.get());
  Pump();
  AltLetter('B', U'b');
  Pump();
  EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
}

// The application's hooks are asked in turn until one takes the message.
TEST(ApplicationHookTest, HooksAreAskedUntilOneTakesTheMessage) {
  std::vector<std::string> log;
  const Integer first = wm::HookApplication([&](TMessage& m) {
    log.push_back("first " + std::to_string(m.LParam));
    return false;
  });
  const Integer second = wm::HookApplication([&](TMessage& m) {
    log.push_back("second");
    m.Result = 7;
    return m.LParam == 2;
  });
  EXPECT_EQ(wm::SendApplicationMessage(wm::CM_APPSYSCOMMAND, 0, 1), 0);
  EXPECT_EQ(wm::SendApplicationMessage(wm::CM_APPSYSCOMMAND, 0, 2), 7);
  wm::UnhookApplication(first);
  EXPECT_EQ(wm::SendApplicationMessage(wm::CM_APPSYSCOMMAND, 0, 2), 7);
  wm::UnhookApplication(second);
  EXPECT_EQ(wm::SendApplicationMessage(wm::CM_APPSYSCOMMAND, 0, 2), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second", "first 2", "second", "second"}));
}

}  // namespace

namespace {

// A toolbar whose OnDockChanged frees it: a double-click on its empty part
// docks or floats it, the handler frees it, and nothing touches it
// afterwards (run under the sanitizer build to see a stale read).
class ToolbarFreedByHandlerTest : public TFormTest {
 protected:
  void DoubleClickFrees(bool startFloating) {
    auto* dock = new TppTBDock(form.get());
    dock->SetPosition(dpTop);
    dock->SetParent(form.get());
    auto* tb = new TppTBCustomToolbar(form.get());
    tb->SetHideWhenInactive(false);
    auto* item = new TppTBCustomItem(form.get());
    item->SetCaption("Item");
    tb->Items()->Add(item);
    tb->SetStretch(true);
    tb->SetCurrentDock(dock);
    if (startFloating) tb->SetFloating(true);
    Pump();
    ASSERT_EQ(tb->Floating(), startFloating);
    // A client point outside every entry.
    TPoint empty{-1, -1};
    const Integer w = tb->GetClientWidth(), h = tb->GetClientHeight();
    for (const TPoint p : {TPoint{w - 1, h - 1}, TPoint{w - 1, 0}, TPoint{0, 0}, TPoint{0, h - 1}})
      if (!tb->View()->ViewerAt(p)) empty = p;
    ASSERT_GE(empty.X, 0) << w << " x " << h;
    tb->SetOnDockChanged([](TObject* sender) { static_cast<TComponent*>(sender)->Free(); });
    TppTBFreeWatch watch(tb);
    tb->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(empty.X, empty.Y));
    Pump();
    EXPECT_TRUE(watch.Gone());
  }
};

TEST_F(ToolbarFreedByHandlerTest, WhenADoubleClickDocksIt) { DoubleClickFrees(true); }
TEST_F(ToolbarFreedByHandlerTest, WhenADoubleClickFloatsIt) { DoubleClickFrees(false); }

}  // namespace
