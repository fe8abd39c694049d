// Popup menus and hit tests driven by real pointer and key input of an X
// server (xdotool, through the server's test extension): the outline's menu
// in the modal preview of a three-page report, context menus asked for with
// the menu key and Shift+F10, clicks on windows that let them through to
// what lies beneath (a popup's shadow strip, a button's margin) and right
// clicks in the client area of an own window. Run under its own Xvfb by
// popup_menus_under_x_test.sh; skipped on other platforms.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowControl.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/preview/window/ppOutlineViewer.h"
#include "report/preview/toolbars/ppPopupMenuBase.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchPreview.h"
#include "report/preview/search/ppTextSearchRegistration.h"
#include "tests/TestSupport.h"
#include "tests/preview_x/XInput.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaShadows.h"
#include "toolbar/views/ppTBPopup.h"

namespace {

using underx::Clock;
using underx::TSteps;
using underx::TXInput;

TPoint CentreOf(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

TPoint ScreenCentreOf(TControl* c) { return c->ClientToScreen(TPoint{c->GetWidth() / 2, c->GetHeight() / 2}); }

// No window holds the capture (and with it the pointer).
bool NothingHoldsThePointer() { return wm::GetCapture() == NoWindow; }

class UnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ASSERT_EQ(std::string(platform ? platform : ""), "xcb")
        << "needs a real X server: popup_menus_under_x_test.sh runs these tests under their own Xvfb";
    EnsureGuiSystem();
  }
};

// ---- the outline's menu in the modal preview ------------------------------------------------

class OutlineMenu : public UnderX {
 protected:
  void SetUp() override {
    UnderX::SetUp();
    if (HasFatalFailure()) return;
    static bool started = false;
    if (!started) {
      started = true;
      ppVexaStartup();
      TppThemeManager::SetThemeLoaded(true);
      ppSetCurrentTheme("Office2003");
      ppPreviewStartup();
    }
    for (TClass c : {TppReport::StaticClass()}) (void)c;
    std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/preview/three_pages.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    report.reset(dynamic_cast<TppReport*>(ReadBinary(TextToBinary(text.str()), nullptr)));
    ASSERT_NE(report, nullptr);
  }
  void TearDown() override {
    report.reset();
    testkit::Pump();
  }

  TppPrintPreview* Form() const { return dynamic_cast<TppPrintPreview*>(report->GetPreviewForm()); }
  TppPreview* Preview() const {
    TppPrintPreview* form = Form();
    return form ? dynamic_cast<TppPreview*>(form->GetPlugIn()) : nullptr;
  }
  TppOutlineViewer* Outline() const { return Preview()->GetOutlineViewer(); }
  Integer Page() const { return Preview()->GetViewer()->AbsolutePageNo(); }
  // The preview shows page 1 and is idle, its outline filled.
  bool Ready() const {
    TppPreview* p = Form() && Form()->Showing() ? Preview() : nullptr;
    return p && !p->GetViewer()->GetBusy() && p->GetViewer()->AbsolutePageNo() == 1 && p->GetOutlineViewer() &&
           p->GetOutlineViewer()->Showing() && p->GetOutlineViewer()->GetItems()->Count() > 0;
  }
  TPoint ButtonCentre(TppVexaItem* aItem) const {
    TppToolbar* bar = Preview()->GetToolbar();
    const TRect r = bar->View()->Find(aItem)->BoundsRect();
    return bar->ClientToScreen(CentreOf(r));
  }
  TPoint InOutline() const { return Outline()->ClientToScreen(TPoint{40, Outline()->GetHeight() - 60}); }
  TPoint OnPage() const {
    TControl* box = Preview()->GetViewer()->GetPaintBox();
    return box->ClientToScreen(TPoint{box->GetWidth() / 2, box->GetHeight() / 3});
  }
  // The window of a menu while it is open: it opens at the point of the
  // right click.
  static TppTBPopupWindow* WindowOfOpen(TppPopupMenuBase* aMenu) {
    if (!aMenu || wm::GetCapture() == NoWindow) return nullptr;
    const TPoint at = aMenu->PopupPoint();
    auto* w = dynamic_cast<TppTBPopupWindow*>(TWindow::FromHandle(wm::WindowFromPoint(TPoint{at.X + 8, at.Y + 8})));
    return w && w->Visible() ? w : nullptr;
  }
  TppTBPopupWindow* OpenMenu() const { return WindowOfOpen(Outline()->GetOutlinePopupMenu()); }
  TPoint EntryCentre(Integer aIndex) const {
    TppTBPopupWindow* w = OpenMenu();
    TppTBCustomItem* item = Outline()->GetOutlinePopupMenu()->Items()->GetItem(aIndex);
    return w->ClientToScreen(CentreOf(w->View()->Find(item)->BoundsRect()));
  }

  // Step helpers: each acts once, then waits for its effect.
  using TStep = std::pair<std::string, std::function<bool()>>;
  TStep Act(const std::string& aName, std::function<void()> aAction, std::function<bool()> aEffect) {
    auto done = std::make_shared<bool>(false);
    return {aName, [this, done, aAction, aEffect] {
              if (!*done) {
                aAction();
                *done = true;
              }
              return input.Sent() && aEffect();
            }};
  }
  TStep WaitReady() {
    return {"the preview shows page 1", [this] { return Ready(); }};
  }
  TStep OpenTheMenu() {
    return Act("a right click in the outline opens its menu", [this] { input.Click(InOutline(), 3); },
               [this] { return OpenMenu() != nullptr; });
  }
  // A key that opens a context menu, as xdotool names it: the menu key opens
  // it when released, Shift+F10 when pressed.
  struct TMenuKey {
    const char* Name;
    bool OpensOnPress;
  };
  static constexpr TMenuKey kMenuKeys[] = {{"Menu", false}, {"shift+F10", true}};
  // Appends the steps that press and release the key: the menu (aOpen
  // answers whether it shows) shows after the press only when the key opens
  // it there, and after the release in any case.
  void PressAndRelease(std::vector<TStep>& aSteps, const TMenuKey& aKey, const std::function<bool()>& aOpen) {
    const std::string name = aKey.Name;
    const bool onPress = aKey.OpensOnPress;
    aSteps.push_back(Act(name + (onPress ? " pressed opens the menu" : " pressed opens nothing yet"),
                         [this, name] { input.KeyDown(name); }, [onPress, aOpen] { return aOpen() == onPress; }));
    aSteps.push_back(Act(name + " released: the menu is open", [this, name] { input.KeyUp(name); }, aOpen));
  }
  TStep CloseThePreview() {
    return Act("the Close button closes the preview", [this] { input.Click(ButtonCentre(Preview()->GetCancelButton())); },
               [this] { return Form() == nullptr || !Form()->Showing(); });
  }

  // Prints the report to the modal preview and runs the steps while it is
  // open; answers the step that did not come true (empty: all did).
  std::string Run(std::vector<TStep> aSteps) {
    TSteps steps(std::move(aSteps), [this] {
      if (TppPrintPreview* form = Form()) form->Close();
    });
    report->PrintReport();
    testkit::WaitUntil([&] { return Form() == nullptr && steps.Settle(); });
    return steps.Stuck();
  }

  TComponentPtr<TppReport> report;
  TXInput input;
};

TEST_F(OutlineMenu, AClickOnAnEntryRunsItAndClosesTheMenu) {
  bool heldAfter = true;
  const std::string stuck = Run({
      WaitReady(),
      OpenTheMenu(),
      Act("a click on Hide Outline hides the outline and closes the menu", [this] { input.Click(EntryCentre(0)); },
          [this] { return !Outline()->GetOutlineVisible() && OpenMenu() == nullptr; }),
      {"nothing holds the pointer", [&] { heldAfter = !NothingHoldsThePointer(); return true; }},
      CloseThePreview(),
  });
  EXPECT_EQ(stuck, "");
  EXPECT_FALSE(heldAfter);
}

// A click outside the menu closes it and does nothing else: the page does
// not hear of it, a toolbar button does not run.
TEST_F(OutlineMenu, AClickOutsideClosesTheMenuAndIsNotPassedOn) {
  struct Case {
    const char* where;
    std::function<TPoint()> point;
  } cases[] = {
      {"on the page", [this] { return OnPage(); }},
      {"on the Next Page button", [this] { return ButtonCentre(Preview()->GetNextButton()); }},
  };
  for (const Case& c : cases) {
    int pagePresses = 0;
    Integer pageAfter = 0;
    bool heldAfter = true;
    const std::string stuck = Run({
        WaitReady(),
        {"the page counts its presses",
         [&] {
           Preview()->GetViewer()->GetPaintBox()->SetOnMouseUp(
               [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++pagePresses; });
           return true;
         }},
        OpenTheMenu(),
        Act(std::string("a click ") + c.where + " closes the menu", [&] { input.Click(c.point()); },
            [this] { return OpenMenu() == nullptr && wm::GetCapture() == NoWindow; }),
        {"the click went no further",
         [&] {
           pageAfter = Page();
           heldAfter = !NothingHoldsThePointer();
           return true;
         }},
        CloseThePreview(),
    });
    EXPECT_EQ(stuck, "") << c.where;
    EXPECT_EQ(pagePresses, 0) << c.where;
    EXPECT_EQ(pageAfter, 1) << c.where;
    EXPECT_FALSE(heldAfter) << c.where;
  }
}

// With the menu closed by a click on the toolbar, the toolbar takes the next
// click as ever.
TEST_F(OutlineMenu, AToolbarClickWhileTheMenuIsOpenClosesItAndTheToolbarStillWorks) {
  const std::string stuck = Run({
      WaitReady(),
      OpenTheMenu(),
      Act("a click on Next Page closes the menu", [this] { input.Click(ButtonCentre(Preview()->GetNextButton())); },
          [this] { return OpenMenu() == nullptr && NothingHoldsThePointer(); }),
      Act("the next click on Next Page shows page 2", [this] { input.Click(ButtonCentre(Preview()->GetNextButton())); },
          [this] { return Page() == 2; }),
      CloseThePreview(),
  });
  EXPECT_EQ(stuck, "");
}

// The user's sequence: an entry, the page, the toolbar, Escape. The preview
// takes each of them, the last one closing it as ever.
TEST_F(OutlineMenu, AfterEntryPageToolbarAndEscapeThePreviewStillTakesInput) {
  const std::string stuck = Run({
      WaitReady(),
      OpenTheMenu(),
      Act("a click on Collapse Outline closes the menu", [this] { input.Click(EntryCentre(2)); },
          [this] { return OpenMenu() == nullptr && NothingHoldsThePointer(); }),
      Act("a click on the page", [this] { input.Click(OnPage()); }, [] { return NothingHoldsThePointer(); }),
      Act("a click on Next Page shows page 2", [this] { input.Click(ButtonCentre(Preview()->GetNextButton())); },
          [this] { return Page() == 2; }),
      Act("Escape closes the preview", [this] { input.Key("Escape"); },
          [this] { return Form() == nullptr || !Form()->Showing(); }),
  });
  EXPECT_EQ(stuck, "");
}

// ---- context menus from the keyboard ---------------------------------------------------------

// The menu key (when released) and Shift+F10 (when pressed) on the focused
// outline open its menu once, at the outline's client origin.
TEST_F(OutlineMenu, TheMenuKeyAndShiftF10OpenTheMenuAtTheOutlinesOrigin) {
  for (const TMenuKey& key : kMenuKeys) {
    TPoint at{-1, -1}, origin;
    int opened = 0;
    std::vector<TStep> steps{
        WaitReady(),
        {"the menu counts its openings",
         [&] {
           Outline()->GetOutlinePopupMenu()->SetOnPopup([&](TObject*) { ++opened; });
           return true;
         }},
        Act("a click in the outline gives it the focus", [this] { input.Click(InOutline()); },
            [this] { return Outline()->Focused(); }),
    };
    PressAndRelease(steps, key, [this] { return OpenMenu() != nullptr; });
    steps.push_back({"where it opened", [&] {
                       at = Outline()->GetOutlinePopupMenu()->PopupPoint();
                       origin = Outline()->ClientToScreen(TPoint{0, 0});
                       return true;
                     }});
    steps.push_back(Act("Escape closes the menu", [this] { input.Key("Escape"); },
                        [this] { return OpenMenu() == nullptr && NothingHoldsThePointer(); }));
    steps.push_back(CloseThePreview());
    EXPECT_EQ(Run(std::move(steps)), "") << key.Name;
    EXPECT_EQ(opened, 1) << key.Name;
    EXPECT_EQ(at, origin) << key.Name;
  }
}

// ---- the search pane's options menu -------------------------------------------------------

// The preview with its find-text pane showing.
class SearchOptionsMenu : public OutlineMenu {
 protected:
  void SetUp() override {
    OutlineMenu::SetUp();
    if (HasFatalFailure()) return;
    static bool registered = false;
    if (!registered) {
      registered = true;
      ppRegisterTextSearch();
    }
    report->GetTextSearchSettings()->SetEnabled(true);
    report->GetTextSearchSettings()->SetVisible(true);
  }
  void TearDown() override {
    OutlineMenu::TearDown();
    ppSetCurrentTheme("Office2003");
  }
  TppTextSearchPreview* Pane() const {
    TppPreview* preview = Form() ? Preview() : nullptr;
    return preview ? dynamic_cast<TppTextSearchPreview*>(preview->GetSearchPreview()) : nullptr;
  }
  TppTBPopupWindow* OptionsMenuWindow() const { return WindowOfOpen(Pane() ? Pane()->GetOptionsMenu() : nullptr); }
  // On the pane beside its text box, where no control lies.
  TPoint OnPane() const {
    TEdit* box = Pane()->GetTextBox();
    return box->ClientToScreen(TPoint{box->GetWidth() + 3, 3});
  }
};

// A menu entry does not show its own caption again as a tooltip over the
// entries below it, in any theme: the pointer resting on "Case Sensitive"
// shows no tooltip for three times as long as a toolbar button takes to
// show its own (a second at least).
TEST_F(SearchOptionsMenu, AnEntryShowsNoTooltipOfItsCaption) {
  for (const char* theme : {"Office2003", "Default", "Aluminum", "OfficeXP", "Whidbey"}) {
    ppSetCurrentTheme(theme);
    Clock::time_point movedAt, watchFrom;
    Clock::duration buttonTooltip{};
    std::string seen;
    TppTBCustomItem* entry = nullptr;
    const std::string stuck = Run({
        WaitReady(),
        {"the find-text pane shows",
         [this] { return Pane() && Pane()->GetToolbarVisible() && Pane()->GetTextBox()->Showing(); }},
        Act("the pointer resting on Next Page shows its tooltip",
            [&] {
              movedAt = Clock::now();
              input.Move(ButtonCentre(Preview()->GetNextButton()));
            },
            [&] {
              if (testkit::ToolTipShown() != "Next Page") return false;
              buttonTooltip = Clock::now() - movedAt;
              return true;
            }),
        Act("a right click on the pane opens its options menu", [this] { input.Click(OnPane(), 3); },
            [this] { return OptionsMenuWindow() != nullptr; }),
        Act("the pointer on Case Sensitive selects it",
            [&] {
              entry = Pane()->GetCaseSensitiveItem();
              TppTBPopupWindow* w = OptionsMenuWindow();
              input.Move(w->ClientToScreen(CentreOf(w->View()->Find(entry)->BoundsRect())));
            },
            [&] {
              TppTBPopupWindow* w = OptionsMenuWindow();
              if (!w || !w->View()->Selected() || w->View()->Selected()->Item() != entry) return false;
              watchFrom = Clock::now();
              return true;
            }),
        {"the pointer rests on the entry",
         [&] {
           const std::string shown = testkit::ToolTipShown();
           if (!shown.empty() && seen.empty()) seen = shown;
           return Clock::now() - watchFrom > std::max<Clock::duration>(3 * buttonTooltip, std::chrono::seconds(1));
         }},
        Act("Escape closes the menu", [this] { input.Key("Escape"); },
            [this] { return OptionsMenuWindow() == nullptr && NothingHoldsThePointer(); }),
        CloseThePreview(),
    });
    EXPECT_EQ(stuck, "") << theme;
    EXPECT_EQ(seen, "") << theme << ": the entry showed a tooltip";
  }
}

// The menu key (when released) and Shift+F10 (when pressed) in the pane's
// text box open the options menu once, at the client origin of the pane,
// whose menu it is.
TEST_F(SearchOptionsMenu, TheMenuKeyAndShiftF10OpenItAtThePanesOrigin) {
  for (const TMenuKey& key : kMenuKeys) {
    TPoint at{-1, -1}, origin;
    int opened = 0;
    std::vector<TStep> steps{
        WaitReady(),
        {"the find-text pane shows",
         [this] { return Pane() && Pane()->GetToolbarVisible() && Pane()->GetTextBox()->Showing(); }},
        {"the menu counts its openings",
         [&] {
           Pane()->GetOptionsMenu()->SetOnPopup([&](TObject*) { ++opened; });
           return true;
         }},
        Act("a click in the text box gives it the focus", [this] { input.Click(ScreenCentreOf(Pane()->GetTextBox())); },
            [this] { return Pane()->GetTextBox()->Focused(); }),
    };
    PressAndRelease(steps, key, [this] { return OptionsMenuWindow() != nullptr; });
    steps.push_back({"where it opened", [&] {
                       at = Pane()->GetOptionsMenu()->PopupPoint();
                       origin = Preview()->GetSearchPanel()->ClientToScreen(TPoint{0, 0});
                       return true;
                     }});
    steps.push_back(Act("Escape closes the menu", [this] { input.Key("Escape"); },
                        [this] { return OptionsMenuWindow() == nullptr && NothingHoldsThePointer(); }));
    steps.push_back(CloseThePreview());
    EXPECT_EQ(Run(std::move(steps)), "") << key.Name;
    EXPECT_EQ(opened, 1) << key.Name;
    EXPECT_EQ(at, origin) << key.Name;
  }
}

// ---- windows that let a click through -----------------------------------------------------

// A windowed panel that counts its presses, with a button inside.
class TPressedPanel : public TWindowedControl {
 public:
  explicit TPressedPanel(TComponent* aOwner) : TWindowedControl(aOwner) {}
  int Presses = 0;

 protected:
  void MouseDown(TMouseButton aButton, TShiftState aShift, Integer aX, Integer aY) override {
    if (aButton == mbLeft) ++Presses;
    TWindowedControl::MouseDown(aButton, aShift, aX, aY);
  }
};

// A popup's shadow strip lying over a form's button: the button takes the
// click.
TEST_F(UnderX, AClickOnAShadowStripReachesTheWindowBeneath) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  form->SetBounds(100, 100, 300, 200);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(20, 20, 160, 40);
  int clicks = 0;
  button->SetOnClick([&](TObject*) { ++clicks; });
  form->Show();
  ASSERT_TRUE(testkit::WaitUntil([&] { return button->Showing() && testkit::ShownOnScreen(form.get()); }));

  const TPoint overButton = ScreenCentreOf(button);
  THorzShadow strip(Bounds(overButton.X - 40, overButton.Y - 3, 80, 6), 128, true, ppShadowStart);
  strip.ShowBehind(HWND_TOP);
  testkit::WaitUntil([&] { return wm::WindowFromPoint(overButton) == strip.Handle(); });
  ASSERT_EQ(wm::WindowFromPoint(overButton), strip.Handle());

  TXInput input;
  input.Click(overButton);
  EXPECT_TRUE(testkit::WaitUntil([&] { return input.Sent() && clicks > 0; }));
  EXPECT_EQ(clicks, 1);
}

// A button's margin (inside its window, outside the button) lets the click
// through to the panel beneath; the button itself takes its own.
TEST_F(UnderX, AClickOnAButtonMarginReachesTheWindowBeneath) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  form->SetBounds(100, 100, 300, 200);
  auto* panel = new TPressedPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 10, 260, 140);
  auto* button = new TppVexaButton(form.get());
  button->SetParent(panel);
  button->SetBounds(40, 30, 120, 60);
  button->SetCaption("Button");
  button->GetMargins()->SetLeft(20);
  int clicks = 0;
  button->SetOnClick([&](TObject*) { ++clicks; });
  form->Show();
  ASSERT_TRUE(testkit::WaitUntil([&] { return button->Showing() && testkit::ShownOnScreen(form.get()); }));

  TXInput input;
  // The margin: inside the button's window, outside the button.
  input.Click(button->ClientToScreen(TPoint{8, button->GetHeight() / 2}));
  EXPECT_TRUE(testkit::WaitUntil([&] { return input.Sent() && panel->Presses > 0; }));
  EXPECT_EQ(clicks, 0);
  // The button itself still takes its clicks.
  input.Click(button->ClientToScreen(TPoint{70, button->GetHeight() / 2}));
  EXPECT_TRUE(testkit::WaitUntil([&] { return input.Sent() && clicks > 0; }));
  EXPECT_EQ(panel->Presses, 1);
  EXPECT_EQ(clicks, 1);
}

// ---- right clicks in a client area ----------------------------------------------------------

class TBarItem : public TppTBCustomItem {
 public:
  explicit TBarItem(const std::string& aCaption) : TppTBCustomItem(nullptr) { SetCaption(aCaption); }
};

// A right click in the client area of an own window asks for its context
// menu once, at the point of the click (client coordinates of the one that
// answers): a windowed control's OnContextPopup; a toolbar's request, which
// the framework hands to its dock; unanswered, the form's.
TEST_F(UnderX, ARightClickInAClientAreaAsksForTheContextMenu) {
  TComponentPtr<TForm> form(new TForm(nullptr));
  form->SetBounds(100, 100, 400, 300);
  auto* dock = new TppTBDock(form.get());
  dock->SetParent(form.get());
  auto* bar = new TppTBCustomToolbar(form.get());
  for (const char* caption : {"One", "Two"}) bar->Items()->Add(new TBarItem(caption));
  bar->SetCurrentDock(dock);
  auto* panel = new TWindowedControl(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(20, 80, 160, 100);
  auto* quiet = new TWindowedControl(form.get());
  quiet->SetParent(form.get());
  quiet->SetBounds(220, 80, 160, 100);
  std::vector<std::string> asked;
  auto record = [&asked](const std::string& who) {
    return [&asked, who](TObject*, TPoint p, bool& handled) {
      asked.push_back(who + " " + std::to_string(p.X) + "," + std::to_string(p.Y));
      handled = true;
    };
  };
  panel->SetOnContextPopup(record("panel"));
  dock->SetOnContextPopup(record("dock"));
  form->SetOnContextPopup(record("form"));
  form->Show();
  ASSERT_TRUE(
      testkit::WaitUntil([&] { return quiet->Showing() && bar->Showing() && testkit::ShownOnScreen(form.get()); }));

  struct Case {
    const char* who;
    TPoint screen;
    TControl* answering;
  } cases[] = {
      {"panel", panel->ClientToScreen(TPoint{30, 40}), panel},
      {"dock", bar->ClientToScreen(TPoint{bar->GetClientWidth() - 4, bar->GetClientHeight() / 2}), dock},
      {"form", quiet->ClientToScreen(TPoint{50, 50}), form.get()},
  };
  TXInput input;
  for (const Case& c : cases) {
    asked.clear();
    const TWindowedControl* windowed = dynamic_cast<TWindowedControl*>(c.answering);
    const TPoint client = windowed ? windowed->ScreenToClient(c.screen) : c.answering->ScreenToClient(c.screen);
    const std::string expected = std::string(c.who) + " " + std::to_string(client.X) + "," + std::to_string(client.Y);
    input.Click(c.screen, 3);
    EXPECT_TRUE(testkit::WaitUntil([&] { return input.Sent() && !asked.empty(); })) << expected;
    EXPECT_EQ(asked, std::vector<std::string>{expected});
  }
}

}  // namespace
