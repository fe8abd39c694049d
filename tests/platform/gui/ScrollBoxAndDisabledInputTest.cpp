// A scroll box whose children are aligned fits them to its visible part, so
// that a stack of panels scrolls only where it is taller; and a disabled
// control hands its button presses to the control it sits in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/testkit/InputInjection.h"

namespace {

TEST(AlignedScrollBox, PanelsStackedOnTopScrollOnlyWhenTaller) {
  EnsureGuiSystem();
  struct TCase {
    Integer panels;
    bool scrolls;
  };
  for (const TCase& c : {TCase{2, false}, TCase{6, true}}) {
    SCOPED_TRACE(c.panels);
    TComponentPtr<TForm> form(new TForm(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(400);
    form->SetClientHeight(200);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBorderStyle(bsNone);
    box->SetAlign(alClient);
    std::vector<TPanel*> panels;
    for (Integer i = 0; i < c.panels; ++i) {
      auto* panel = new TPanel(form.get());
      panel->SetParent(box);
      panel->SetBounds(0, i * 50, 600, 50);  // wider than the box until aligned
      panel->SetAlign(alTop);
      panels.push_back(panel);
    }
    form->Show();
    Application()->ProcessMessages();
    // The panels take the visible width, with or without a vertical bar;
    // nothing scrolls sideways.
    EXPECT_EQ(box->GetHorzScrollBar()->GetRange(), box->GetClientWidth());
    for (TPanel* panel : panels) EXPECT_EQ(panel->GetWidth(), box->GetClientWidth());
    EXPECT_EQ(box->GetClientHeight(), 200);
    EXPECT_EQ(box->GetClientWidth() < 400, c.scrolls);
    EXPECT_EQ(box->GetVertScrollBar()->GetRange(), c.scrolls ? c.panels * 50 : 200);
    form->Hide();
  }
}

// Logs the mouse buttons it is told of.
class TLoggingPanel : public TPanel {
 public:
  explicit TLoggingPanel(TComponent* aOwner) : TPanel(aOwner) {}
  std::vector<std::string> log;

 protected:
  void MouseDown(TMouseButton, TShiftState, Integer aX, Integer aY) override {
    log.push_back("down " + std::to_string(aX) + "," + std::to_string(aY));
  }
  void MouseUp(TMouseButton, TShiftState, Integer aX, Integer aY) override {
    log.push_back("up " + std::to_string(aX) + "," + std::to_string(aY));
  }
};

TEST(DisabledInput, ADisabledControlHandsItsClicksToItsParent) {
  EnsureGuiSystem();
  TComponentPtr<TForm> form(new TForm(nullptr));
  form->SetBorderStyle(bsNone);
  form->SetClientWidth(300);
  form->SetClientHeight(100);
  auto* panel = new TLoggingPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 10, 280, 80);
  auto* edit = new TEdit(form.get());
  edit->SetParent(panel);
  edit->SetBounds(20, 30, 100, 21);
  form->Show();
  Application()->ProcessMessages();
  auto click = [&] {
    wm::inject::Click(edit->ClientToScreen(TPoint{5, 6}));
    wm::inject::Flush();
    Application()->ProcessMessages();
  };
  click();
  EXPECT_TRUE(panel->log.empty());  // the enabled edit takes its click
  edit->SetEnabled(false);
  click();
  EXPECT_EQ(panel->log, (std::vector<std::string>{"down 25,36", "up 25,36"}));
  EXPECT_FALSE(edit->GetEnabled());
  form->Hide();
}

}  // namespace
