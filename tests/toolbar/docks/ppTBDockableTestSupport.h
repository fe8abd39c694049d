#pragma once
// Shared by the dockable window and floating parent tests: a dockable window
// of a fixed content size, a form to hold it, and the fixed look (sizing
// frame 4, fixed frame 3, small caption 15) on one 1024 x 768 monitor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBFloating.h"

namespace tbtest {

// A dockable window whose content is Content pixels for every placement.
class TFixedDockable : public TppTBCustomDockableWindow {
 public:
  explicit TFixedDockable(TComponent* owner) : TppTBCustomDockableWindow(owner) {}
  TPoint Content{60, 24};
  std::vector<std::string>* Log = nullptr;

  void MeasureForPlacement(bool, Integer, bool, TppTBDock*, TPoint& size) override { size = Content; }
  void MeasureNaturalSize(TPoint& size) override { size = Content; }
};

class DockableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<TMenuTestSettings>();
    form.reset(new TForm(nullptr));
    form->SetName("MainForm");
    form->SetBounds(100, 100, 400, 300);
    form->SetVisible(true);
    window = new TFixedDockable(form.get());
    window->SetName("Bar");
    window->SetHideWhenInactive(false);
    window->SetParent(form.get());
    Pump();
  }
  void TearDown() override {
    form.reset();
    Pump();
    settings_.reset();
  }
  // Records the placement events of the window in `events`.
  void RecordEvents() {
    window->SetOnDockChanging([this](TObject*, bool floating, TppTBDock*) {
      events.push_back(std::string("changing ") + (floating ? "floating" : "not floating"));
    });
    window->SetOnRecreating([this](TObject*) { events.push_back("recreating"); });
    window->SetOnRecreated([this](TObject*) { events.push_back("recreated"); });
    window->SetOnDockChanged([this](TObject*) { events.push_back("changed"); });
  }

  std::unique_ptr<TMenuTestSettings> settings_;
  TComponentPtr<TForm> form;
  TFixedDockable* window = nullptr;
  std::vector<std::string> events;
};

}  // namespace tbtest
