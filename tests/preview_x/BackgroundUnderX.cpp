// A long data report printed in the background from its preview on a real X
// server, for a script that drives the windows with real pointer and key
// events.
//
//   BackgroundUnderX modal|modeless <rows> <log file>
//
// The report belongs to a module without windows (TRowsModule: the rows
// report over <rows> generated rows, made by the module's constructor, so
// that the worker's copy of the module has the same data). A job holds
// after the second page it prints until the script lets it go by creating
// "<log file>.release" (or the job is cancelled, or the tests' wait limit
// FOLIAN_TEST_WAIT passes): what the script does meanwhile happens while the
// job prints, however fast or slow the machine. It prints to
// "Screen" with the print dialog on and background printing enabled. The
// program's main window has one button, Preview, which prints the report to
// its preview (modal, or modeless so that the main window stays usable).
// When the main window closes, the program shuts background printing down
// (a running job is cancelled and its worker ended) before its windows go,
// as the program proper does, and ends with status 0.
//
// While it runs, a timer writes to the log, one line each and flushed at
// once, what the script needs to aim and to check:
//   "control btnPreview|<dialog control> <left> <top> <right> <bottom>"
//   "item <tag> <hint> <left> <top> <right> <bottom> <enabled> <checked>"
//                                   the preview's buttons (0 Print, 9 Next,
//                                   10 Last, 11 Close)
//   "state page=<n> busy=<0|1> jobs=<n>"   the page shown, and how many
//                                   background jobs printed at that moment
//   "status <text>"                 the preview's status line ("Page 1 of 279")
//   "ready"                         the preview shows page 1 and is idle
//   "dialog shown" / "dialog closed"       the print dialog
//   "value cbxPrinters <index> <entry>|<entry>..."
//   "list cbxPrinters <0|1>"        whether its list is open
//   "value cbxBackgroundPrinting <visible> <checked> <caption>"
//   "jobs <n> requests=<n>"         background jobs printing, requests queued
//   "worker <thread id>"            the worker that made the latest copy of
//                                   the module
//   "held 1" / "held 0"             the job holds after its second page /
//                                   goes on
//   "job pages <n>"                 pages the latest job has printed (its
//                                   second pass)
//   "job ended"                     a worker's end was handled
//   "job took <ms>"                 from when the timer first saw it print
//   "gap <ms>"                      the longest pause between two ticks
//                                   while a job printed and did not hold,
//                                   when the job ends (a figure to read,
//                                   not to check: it depends on the machine)
//   "message <text>" / "message closed"    a real message box and its end
//   "preview closed"                the preview window is gone
//   "main closed"                   the main window closed
//   "shutdown <ms> worker-alive=<0|1>"    how long the shutdown took and
//                                   whether the worker's thread still exists
//   "done"                          the program ends (exit 0)
// A line is written again only when it changes; texts have "_" for blanks.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Threads.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/testkit/WindowTestKit.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppComm.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "report/preview/dialogs/ppPDlg.h"
#include "report/preview/window/ppPreview.h"
#include "report/preview/ppPreviewStartup.h"
#include "report/preview/window/ppPrvDlg.h"
#include "report/preview/viewer/ppViewer.h"
#include "tests/preview_x/UnderXSupport.h"
#include "tests/report/generation/report/BackgroundPrintSupport.h"
#include "toolbar/themes/ppVexaNexus.h"

namespace {

using underx::ItemBox;
using underx::Log;
using underx::ScreenBox;
using underx::Underscored;

using TClock = std::chrono::steady_clock;

long long MsBetween(TClock::time_point aFrom, TClock::time_point aTo) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(aTo - aFrom).count();
}

// The thread id of the worker that made the latest copy of the module;
// empty before any.
std::string LastWorker() {
  std::string worker;
  for (const TModuleEvent& e : TModuleLog::Events())
    if (e.what == "create" && e.thread != MainThreadID()) worker = std::to_string(e.thread);
  return worker;
}

// The job's hold: the page after which the worker's copy of the module
// waits, whether it waits now, and the script's word to go on.
constexpr int kHeldPage = 2;
std::atomic<bool> gHeld{false};
TEvent gLetGo(true, false);
// Pages the latest job has printed in its second pass.
std::atomic<int> gJobPages{0};

// Holds the job on the worker after the kHeldPage-th page it prints (the
// second pass of the report) until gLetGo, a cancel, or the wait limit.
class THoldAtPage : public TppCommunicator {
 public:
  THoldAtPage(TComponent* aOwner, TppCustomReport* aReport) : TppCommunicator(aOwner), report_(aReport) {
    SetEventSet(TppEventSet{evEndPage});
  }
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) override {
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    if (aEventID != evEndPage || IsMainThread() || !report_->GetEngine()->GetSecondPass()) return;
    gJobPages = ++printed_;
    if (printed_ != kHeldPage) return;
    gHeld = true;
    const TClock::time_point end = TClock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
    while (gLetGo.WaitFor(50) != wrSignaled && !ppUserInterface().CancelRequested() && TClock::now() < end) {
    }
    gHeld = false;
  }

 private:
  TppCustomReport* report_;
  int printed_ = 0;
};

}  // namespace

// The rows module whose copies (the worker makes one for each job) hold
// their job after its second page.
class THeldRowsModule : public TRowsModule {
  FOLIAN_CLASS(THeldRowsModule, TRowsModule)

 public:
  explicit THeldRowsModule(TComponent* aOwner) : TRowsModule(aOwner) {
    hold_ = new THoldAtPage(nullptr, Report());
    Report()->AddEventNotify(hold_);
  }
  ~THeldRowsModule() override { hold_->Free(); }

 private:
  THoldAtPage* hold_ = nullptr;
};

FOLIAN_IMPLEMENT_CLASS(THeldRowsModule, TRowsModule, nullptr)

// The program's main window, read from its form resource.
class TBackgroundMain : public TForm {
  FOLIAN_CLASS(TBackgroundMain, TForm)

 public:
  explicit TBackgroundMain(TComponent* aOwner) : TForm(aOwner) {}

  TButton* btnPreview = nullptr;
  void btnPreviewClick(TObject* Sender);

  // The module whose report the button previews (set before the window shows).
  TRowsModule* Module = nullptr;
};

FOLIAN_IMPLEMENT_CLASS(TBackgroundMain, TForm, [](TClassBuilder<TBackgroundMain>& b) {
  b.Field("btnPreview", &TBackgroundMain::btnPreview);
  b.Method("btnPreviewClick", &TBackgroundMain::btnPreviewClick);
})

void TBackgroundMain::btnPreviewClick(TObject*) {
  // A modal preview returns when it closes, a modeless one at once.
  Module->Report()->PrintReport();
}

namespace {

TBackgroundMain* MainForm = nullptr;

// Writes what the script aims at and checks, each line again only when it
// changed since it was last written (keyed by the line's subject).
class TWatch {
 public:
  TWatch(TppReport* aReport, std::string aReleaseFile) : report_(aReport), releaseFile_(std::move(aReleaseFile)) {}

  void Tick() {
    const TClock::time_point now = TClock::now();
    Put("held", std::string("held ") + (gHeld ? "1" : "0"));
    Put("job.pages", "job pages " + std::to_string(gJobPages));
    if (gHeld && std::filesystem::exists(releaseFile_)) gLetGo.SetEvent();
    WatchJobs(now);
    if (MainForm && MainForm->Showing())
      Put("main.button", "control btnPreview " + ScreenBox(MainForm->btnPreview));
    WatchPreview();
    WatchDialog();
    lastTick_ = now;
  }

  // A worker's end was handled.
  void JobEnded() {
    Log("job ended");
    if (jobStart_ != TClock::time_point{}) Log("job took " + std::to_string(MsBetween(jobStart_, TClock::now())));
    jobStart_ = {};
    Log("gap " + std::to_string(longestGap_));
    longestGap_ = 0;
  }

 private:
  void Put(const std::string& aKey, const std::string& aLine) { lines_.Put(aKey, aLine); }

  void WatchJobs(TClock::time_point aNow) {
    const Integer jobs = ppGetBackgroundPrintCount();
    TppBackgroundPrintManager* manager = ppBackgroundPrintManagerInstance();
    Put("jobs", "jobs " + std::to_string(jobs) + " requests=" + std::to_string(manager->RequestCount()));
    if (jobs > 0 && jobStart_ == TClock::time_point{}) jobStart_ = aNow;
    if (jobs > 0 && !gHeld && lastTick_ != TClock::time_point{})
      longestGap_ = std::max(longestGap_, MsBetween(lastTick_, aNow));
    const std::string worker = LastWorker();
    if (!worker.empty()) Put("worker", "worker " + worker);
  }

  void WatchPreview() {
    auto* form = dynamic_cast<TppPrintPreview*>(report_->GetPreviewForm());
    auto* preview = form ? dynamic_cast<TppPreview*>(form->GetPlugIn()) : nullptr;
    if (!preview || !form->Showing()) {
      lines_.Forget("preview.");
      return;
    }
    TppViewer* viewer = preview->GetViewer();
    TppToolbar* toolbar = preview->GetToolbar();
    for (TppVexaItem* item :
         {preview->GetPrintButton(), preview->GetNextButton(), preview->GetLastButton(), preview->GetCancelButton()}) {
      const std::string where = item && item->GetVisible() ? ItemBox(toolbar, item) : "";
      if (where.empty()) continue;
      const std::string tag = std::to_string(item->GetTag());
      const std::string name = Underscored(item->GetHint().empty() ? item->GetCaption() : item->GetHint());
      Put("preview.item" + tag, "item " + tag + " " + name + " " + where + " " + std::to_string(item->GetEnabled()) +
                                    " " + std::to_string(item->GetChecked()));
    }
    TStatusBar* status = preview->GetStatusBar();
    if (status && status->GetPanels()->Count() > 0)
      Put("preview.status", "status " + Underscored(status->GetPanels()->Items(0)->GetText()));
    const bool busy = viewer->GetBusy();
    Put("preview.state", "state page=" + std::to_string(viewer->AbsolutePageNo()) +
                             " busy=" + std::to_string(busy) + " jobs=" + std::to_string(ppGetBackgroundPrintCount()));
    if (!busy && viewer->AbsolutePageNo() == 1) Put("preview.ready", "ready");
  }

  void WatchDialog() {
    TppPrintDialog* dialog = dialogWatch_.Find(report_);
    if (!dialog) return;
    TCheckBox* background = dialog->GetBackgroundPrintingBox();
    dialogWatch_.PutControls(*dialog, {{"cbxPrinters", dialog->GetPrinterCombo()},
                                       {"cbxBackgroundPrinting", background},
                                       {"btnOK", dialog->GetOKButton()}});
    Put("dialog.background", "value cbxBackgroundPrinting " + std::to_string(background->Showing()) + " " +
                                 std::to_string(background->GetChecked()) + " " +
                                 Underscored(background->GetCaption()));
    dialogWatch_.Opened();
  }

  TppReport* report_;
  std::string releaseFile_;
  underx::TChangedLines lines_;
  underx::TPrintDialogWatch dialogWatch_{lines_};
  TClock::time_point lastTick_{};
  TClock::time_point jobStart_{};
  long long longestGap_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  const int rows = argc == 4 ? std::atoi(argv[2]) : 0;
  if ((mode != "modal" && mode != "modeless") || rows <= 0) {
    std::fprintf(stderr, "usage: BackgroundUnderX modal|modeless <rows> <log file>\n");
    return 2;
  }
  underx::LogFile().open(argv[3]);
  int exitCode = 0;
  try {
    EnsureGuiSystem();
    RegisterGuiClasses();
    ppVexaStartup();
    ppPreviewStartup();
    Application()->Initialize();

    // The module on the main thread; the worker makes its own copy.
    TRowsModule::Rows = rows;
    TComponentPtr<THeldRowsModule> module(new THeldRowsModule(nullptr));
    TppReport* report = module->Report();
    report->SetDeviceType("Screen");
    report->SetShowPrintDialog(true);
    report->SetModalPreview(mode == "modal");
    report->GetBackgroundPrintSettings()->SetEnabled(true);

    TWatch watch(report, std::string(argv[3]) + ".release");
    report->SetOnPreviewFormClose([](TObject*) { Log("preview closed"); });
    TppBackgroundPrintManager* manager = ppBackgroundPrintManagerInstance();
    manager->OnThreadTerminated = [&watch](TObject*) { watch.JobEnded(); };
    SetMessageBoxHook(underx::LoggedMessageBox);

    Application()->CreateForm(MainForm);
    MainForm->Module = module.get();

    TComponentPtr<TTimer> timer(new TTimer(nullptr));
    timer->SetInterval(100);
    timer->SetOnTimer([&watch](TObject*) { watch.Tick(); });
    timer->SetEnabled(true);

    Application()->Run();
    timer->SetEnabled(false);
    Log("main closed");

    // A job still printing is cancelled and its worker has ended before the
    // windows go.
    const std::string worker = LastWorker();
    const TClock::time_point start = TClock::now();
    ppBackgroundPrintShutdown();
    const bool alive = !worker.empty() && std::filesystem::exists("/proc/self/task/" + worker);
    Log("shutdown " + std::to_string(MsBetween(start, TClock::now())) + " worker-alive=" + (alive ? "1" : "0"));
  } catch (const Exception& e) {
    std::fprintf(stderr, "BackgroundUnderX: %s\n", e.Message().c_str());
    Log("error " + Underscored(e.Message()));
    exitCode = 1;
  }
  // (Done already unless something failed.)
  ppBackgroundPrintShutdown();
  if (MainForm) {
    MainForm->Free();
    MainForm = nullptr;
  }
  Log("done");
  return exitCode;
}
