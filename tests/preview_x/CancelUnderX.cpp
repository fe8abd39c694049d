// A Cancel while the preview makes pages, clicked with real pointer input of
// an X server (xdotool, through the server's test extension): a click on
// Last Page starts making the pages of a long report, a click on Cancel
// while they are made stops it, and the preview stays open on the page it
// showed, ready for the next request. Run under its own Xvfb by
// cancel_under_x_test.sh, which names the folder for the screenshot.
//
//   CancelUnderX <folder> [gtest options]
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/testkit/WindowTestKit.h"
#include "platform/window/MessageQueue.h"
#include "report/generation/report/ppReport.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/toolbars/ppToolbarVexa.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/window/ppPrvDlg.h"
#include "tests/TestSupport.h"
#include "tests/preview_x/XInput.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/views/ppTBView.h"

namespace {

using underx::Clock;
using underx::Spawn;
using underx::TSteps;
using underx::TXInput;

// Where the screenshot goes (the program's first argument).
std::string& ShotFolder() {
  static std::string folder;
  return folder;
}

TPoint CentreOf(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The three-page layout repeated until the page limit: making all its pages
// takes seconds, long enough for a click during it.
constexpr Integer kPageLimit = 20000;

class CancelUnderX : public ::testing::Test {
 protected:
  using TStep = std::pair<std::string, std::function<bool()>>;

  void SetUp() override {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ASSERT_EQ(std::string(platform ? platform : ""), "xcb")
        << "needs a real X server: cancel_under_x_test.sh runs this test under its own Xvfb";
    ASSERT_FALSE(ShotFolder().empty()) << "no folder for the screenshot";
    EnsureGuiSystem();
    ppVexaStartup();
    TppThemeManager::SetThemeLoaded(true);
    ppSetCurrentTheme("Office2003");
    ppPreviewStartup();
    std::ifstream in(std::string(FOLIAN_TEST_DATA) + "/preview/three_pages.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    report.reset(dynamic_cast<TppReport*>(ReadBinary(TextToBinary(text.str()), nullptr)));
    ASSERT_NE(report, nullptr);
    report->SetAutoStop(false);
    report->SetPageLimit(kPageLimit);
    // Pages begun while the viewer makes them.
    report->SetOnStartPage([this](TObject*) {
      if (Form() && Preview()->GetViewer()->GetBusy()) ++pagesMade;
    });
  }
  void TearDown() override {
    report.reset();
    testkit::Pump();
  }

  TppPrintPreview* Form() const { return dynamic_cast<TppPrintPreview*>(report->GetPreviewForm()); }
  TppPreview* Preview() const { return dynamic_cast<TppPreview*>(Form()->GetPlugIn()); }
  TppViewer* Viewer() const { return Preview()->GetViewer(); }
  // The preview is open and its viewer idle (or busy).
  bool Open() const { return Form() && Form()->Showing(); }
  bool Idle() const { return Open() && !Viewer()->GetBusy(); }
  bool Busy() const { return Open() && Viewer()->GetBusy(); }
  TPoint ButtonCentre(TppVexaItem* aItem) const {
    TppToolbar* bar = Preview()->GetToolbar();
    return bar->ClientToScreen(CentreOf(bar->View()->Find(aItem)->BoundsRect()));
  }

  // What the preview shows and offers, in one line: the page, the status
  // bar's first panel, the page box, First/Prior/Next/Last enabled, the
  // Cancel button's caption and whether it is enabled.
  std::string State() const {
    TppPreview* p = Preview();
    std::string nav;
    for (TppVexaItem* b : {p->GetFirstButton(), p->GetPriorButton(), p->GetNextButton(), p->GetLastButton()})
      nav += b->GetEnabled() ? '1' : '0';
    TppVexaItem* cancel = p->GetCancelButton();
    return "page " + std::to_string(Viewer()->AbsolutePageNo()) + ", status '" +
           Form()->GetStatusBar()->GetPanels()->Items(0)->GetText() + "', box " + p->GetPageBox()->GetText() +
           ", navigation " + nav + ", " + cancel->GetCaption() + (cancel->GetEnabled() ? " enabled" : " disabled");
  }

  // Acts once on the open preview, then waits for the effect.
  TStep Act(const std::string& aName, std::function<void()> aAction, std::function<bool()> aEffect) {
    auto done = std::make_shared<bool>(false);
    return {aName, [this, done, aAction, aEffect] {
              if (!*done) {
                if (!Open()) return false;
                aAction();
                *done = true;
              }
              return input.Sent() && aEffect();
            }};
  }
  // Takes a screenshot of the X screen into aFile of the shot folder.
  TStep Screenshot(const std::string& aFile) {
    auto pid = std::make_shared<pid_t>(0);
    auto status = std::make_shared<int>(-1);
    return {"import takes " + aFile, [this, pid, status, aFile] {
              if (*pid == 0) {
                if (!Open()) return false;
                // What was painted last is on the screen before the shot.
                Form()->Repaint();
                *pid = Spawn({"import", "-window", "root", ShotFolder() + "/" + aFile});
                EXPECT_NE(*pid, 0) << "import is missing";
                return *pid == 0;
              }
              if (waitpid(*pid, status.get(), WNOHANG) == 0) return false;
              EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "import failed";
              return true;
            }};
  }

  // Prints the report to the modal preview and runs the steps while it is
  // open; answers the step that did not come true (empty: all did).
  std::string Run(std::vector<TStep> aSteps) {
    TSteps steps(std::move(aSteps), [this] {
      if (TppPrintPreview* form = Form()) {
        Viewer()->Cancel();
        form->Close();
      }
    });
    report->PrintReport();
    testkit::WaitUntil([&] { return Form() == nullptr && steps.Settle(); });
    return steps.Stuck();
  }

  TComponentPtr<TppReport> report;
  TXInput input;
  int pagesMade = 0;
};

TEST_F(CancelUnderX, ACancelWhileThePreviewMakesPagesLeavesThePreviewOnItsPage) {
  std::string shownFirst, whileBusy, afterCancel, afterNext;
  int madeAtCancel = 0;
  const std::string stuck = Run({
      {"the preview shows page 1",
       [&] {
         if (!Idle() || !testkit::ShownOnScreen(Form()) || Viewer()->AbsolutePageNo() != 1) return false;
         shownFirst = State();
         return true;
       }},
      // Cancel is clicked as soon as the making is under way: a slow click
      // would come after the last page.
      {"a click on Last Page starts making the pages",
       [&, clicked = false]() mutable {
         if (!clicked && Open()) {
           input.Click(ButtonCentre(Preview()->GetLastButton()));
           clicked = true;
         }
         return Busy() && pagesMade >= 5;
       }},
      Act("a click on Cancel while they are made stops the making",
          [&] {
            whileBusy = Preview()->GetCancelButton()->GetCaption() +
                        (Preview()->GetCancelButton()->GetEnabled() ? " enabled" : " disabled");
            input.Click(ButtonCentre(Preview()->GetCancelButton()));
          },
          [&] { return Idle() && TppCustomPreview::GetGenerationCancelled(); }),
      {"the preview settles after the Cancel",
       [&] {
         if (!Open()) return false;
         madeAtCancel = pagesMade;
         afterCancel = State();
         return true;
       }},
      Screenshot("preview-cancelled.png"),
      Act("a click on Next Page shows page 2", [&] { input.Click(ButtonCentre(Preview()->GetNextButton())); },
          [&] {
            if (!Idle() || Viewer()->AbsolutePageNo() != 2) return false;
            afterNext = State();
            return true;
          }),
      Act("a click on Close closes the preview", [&] { input.Click(ButtonCentre(Preview()->GetCancelButton())); },
          [&] { return Form() == nullptr || !Form()->Showing(); }),
  });
  EXPECT_EQ(stuck, "");
  EXPECT_EQ(shownFirst, "page 1, status 'Page 1', box 1, navigation 0011, Close enabled");
  EXPECT_EQ(whileBusy, "Cancel enabled");
  EXPECT_LT(madeAtCancel, kPageLimit) << "the making ended before the Cancel";
  std::printf("the Cancel stopped the making after %d of %d pages\n", madeAtCancel, kPageLimit);
  EXPECT_EQ(afterCancel, "page 1, status 'Page 1', box 1, navigation 0011, Close enabled");
  EXPECT_EQ(afterNext, "page 2, status 'Page 2', box 2, navigation 1111, Close enabled");
  EXPECT_EQ(Form(), nullptr) << "Close left the preview";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: CancelUnderX <folder> [gtest options]\n");
    return 2;
  }
  ShotFolder() = argv[1];
  return RUN_ALL_TESTS();
}
