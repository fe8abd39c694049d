#pragma once
// Helpers the toolbar tests share: running the thread's messages, input
// scripted from a timer while a blocking menu loop runs, items with extra
// behaviour bits, a visible window that shows a view, finding popups on the
// screen, measuring an item in a view, fixtures for owned items and for a
// shown form, and the fixed look and settings the menu tests run with.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/rtti/Component.h"
#include "platform/window/Accessible.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace tbtest {

using Clock = std::chrono::steady_clock;

using testkit::Pump;
using testkit::RunWaitingMessages;

// Runs the thread's messages until a timer of `intervalMs` set now has come
// due `ticks` times: a timer of that interval that still ran would have come
// due as often meanwhile. For showing that something does not happen.
inline bool WaitTicks(Cardinal intervalMs, int ticks) {
  TMessageWindow witness;
  int seen = 0;
  wm::SetTimer(witness.Handle(), 1, intervalMs, [&seen](TWndHandle, Cardinal) { ++seen; });
  const bool done = testkit::WaitUntil([&seen, ticks] { return seen >= ticks; });
  wm::KillTimer(witness.Handle(), 1);
  return done;
}

// Steps run one after another from a timer while a blocking loop runs; a
// step answers True when it is done (else it is tried again at the next
// tick). A script that does not finish within the wait limit takes the
// capture away and presses Escape, which ends any menu loop or editing run.
class TScript {
 public:
  explicit TScript(std::vector<std::function<bool()>> steps, int intervalMs = 20)
      : steps_(std::move(steps)) {
    wm::SetTimer(window_.Handle(), 1, intervalMs, [this](TWndHandle, Cardinal) { Tick(); });
  }
  ~TScript() { wm::KillTimer(window_.Handle(), 1); }
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;
  bool Finished() const { return next_ == steps_.size(); }
  bool TimedOut() const { return timedOut_; }

 private:
  void Tick() {
    if (timedOut_) return;
    if (Clock::now() - started_ > std::chrono::milliseconds(testkit::WaitLimitMs())) {
      timedOut_ = true;
      wm::ReleaseCapture();
      wm::inject::Key(VK_ESCAPE);
      return;
    }
    if (next_ < steps_.size() && steps_[next_]()) ++next_;
  }
  TMessageWindow window_;
  std::vector<std::function<bool()>> steps_;
  size_t next_ = 0;
  Clock::time_point started_ = Clock::now();
  bool timedOut_ = false;
};

// A plain item with behaviour bits added (and removed).
class TStyledItem : public TppTBCustomItem {
 public:
  explicit TStyledItem(TppTBItemBehaviour add = {}, TppTBItemBehaviour remove = {},
                       TComponent* owner = nullptr)
      : TppTBCustomItem(owner) {
    SetItemStyle((ItemStyle() + add) - remove);
  }
};

// A visible top-level window at (300, 300), 200 x 40, that paints a view.
class THostWindow : public TWindow {
 public:
  THostWindow() : TWindow(nullptr) {}
  TppTBView* View = nullptr;

 protected:
  void CreateParams(TCreateParams& p) override {
    TWindow::CreateParams(p);
    p.Kind = wkPopup;
    p.X = 300;
    p.Y = 300;
    p.Width = 200;
    p.Height = 40;
    p.Visible = true;
  }
  void Paint(TDC& dc) override {
    if (View) View->DrawViewers(dc);
  }
};

// A toolbar view of an item's children shown and laid out in a host window
// (the host forgets the view before it goes).
struct THostedToolbar {
  explicit THostedToolbar(TppTBCustomItem* parentItem)
      : View(nullptr, nullptr, parentItem, &Host, true, false, true) {
    Host.HandleNeeded();
    Host.View = &View;
    View.EnsureLayout();
  }
  ~THostedToolbar() { Host.View = nullptr; }
  THostedToolbar(const THostedToolbar&) = delete;
  THostedToolbar& operator=(const THostedToolbar&) = delete;
  THostWindow Host;
  TppTBView View;
};

// The popup window under a screen point, or nullptr.
inline TppTBPopupWindow* PopupAt(TPoint p) {
  return dynamic_cast<TppTBPopupWindow*>(TWindow::FromHandle(wm::WindowFromPoint(p)));
}

// The screen point at the centre of an item's viewer in a popup.
inline TPoint CentreOf(TppTBPopupWindow* w, TppTBCustomItem* item) {
  const TRect r = w->View()->Find(item)->BoundsRect();
  return w->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// A DC with the view's font, as the layout measures with.
inline std::unique_ptr<TDC> MeasureDC(TppTBView& view) {
  auto dc = TDC::CreateMemoryDC(1, 1);
  dc->GetFont()->Assign(view.GetFont());
  return dc;
}

// The size an item's viewer asks for in the view.
inline TSize ItemSize(TppTBView& view, TppTBCustomItem* item) {
  auto dc = MeasureDC(view);
  Integer w = -1, h = -1;
  view.Find(item)->CalcSize(*dc, w, h);
  return TSize{w, h};
}

// A test whose items belong to one owner, freed after the test; the
// messages their freeing leaves (queued clicks) run before the next test.
class TOwnedItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    RunWaitingMessages();
  }
  void TearDown() override {
    owner.reset();
    RunWaitingMessages();
  }
  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
};

// The look and settings the menu tests run with: the fixed system look, no
// show animation, one 1024 x 768 monitor (adjust may change more), and the
// pointer parked at (1000, 10), away from every menu.
class TMenuTestSettings {
 public:
  explicit TMenuTestSettings(const std::function<void(TSystemSettings&)>& adjust = {}) {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
    TSystemSettings s = SystemSettings();
    s.MenuAnimation = false;
    s.Monitors = {TMonitorInfo{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true}};
    if (adjust) adjust(s);
    settings_ = std::make_unique<TSystemSettingsOverride>(s);
    wm::inject::Mouse(wm::inject::maMove, TPoint{1000, 10});
    Pump();
  }
  TMenuTestSettings(const TMenuTestSettings&) = delete;
  TMenuTestSettings& operator=(const TMenuTestSettings&) = delete;

 private:
  std::unique_ptr<TFixedSystemLook> look_;
  std::unique_ptr<TSystemSettingsOverride> settings_;
};

// A visible form "MainForm" at (100, 100) with a client area of 400 x 300,
// under the menu test settings; freed (and its messages run) after the test.
class TFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<TMenuTestSettings>();
    form.reset(new TForm(nullptr));
    form->SetName("MainForm");
    form->SetBounds(100, 100, 500, 400);
    form->SetClientWidth(400);
    form->SetClientHeight(300);
    form->SetVisible(true);
    Pump();
  }
  void TearDown() override {
    form.reset();
    Pump();
    settings_.reset();
  }
  std::unique_ptr<TMenuTestSettings> settings_;
  TComponentPtr<TForm> form;
};

// What an accessibility object answers about itself (the call expected to
// succeed).
inline std::int32_t AccRole(IAccessibleObject* o) {
  TAccVariant v;
  EXPECT_EQ(o->get_accRole(TAccVariant::Self(), v), accOk);
  return v.I4;
}
inline std::int32_t AccState(IAccessibleObject* o) {
  TAccVariant v;
  EXPECT_EQ(o->get_accState(TAccVariant::Self(), v), accOk);
  return v.I4;
}
inline std::string AccName(IAccessibleObject* o) {
  std::string s;
  EXPECT_EQ(o->get_accName(TAccVariant::Self(), s), accOk);
  return s;
}

}  // namespace tbtest
