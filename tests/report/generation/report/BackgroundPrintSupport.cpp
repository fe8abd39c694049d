/*
 * Lets tests steer and watch a report that a background worker builds and prints. The TRowsModule
 * constructor waits at one event, reads the rows report and attaches a listener, which logs the
 * start of printing and can hold a worker at a second event once a page ends. Settings, events and
 * log are shared by the whole process, so what one test changes stays for the next. Waits are
 * bounded by testkit::WaitLimitMs, so a missing release delays a run instead of hanging it.
 */
#include "tests/report/generation/report/BackgroundPrintSupport.h"

#include "platform/testkit/WindowTestKit.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppTypes.h"
#include "tests/report/generation/RowsReport.h"

namespace {
std::mutex gLogLock;
// Manual reset, open at start: constructions run freely until a test holds them.
TEvent gReleased(true, true);
// Manual reset: a held page waits until a test opens it.
TEvent gPageReleased(true, true);
std::atomic<int> gHoldAfterPage{0};
std::vector<TModuleEvent> gLog;
}  // namespace

void TModuleLog::Add(const std::string& aWhat) {
  std::lock_guard guard(gLogLock);
  gLog.push_back({GetCurrentThreadId(), aWhat, std::chrono::steady_clock::now()});
}

// Returns a copy made under the lock, so a test can walk it while a worker still adds events.
std::vector<TModuleEvent> TModuleLog::Events() {
  std::lock_guard guard(gLogLock);
  return gLog;
}

void TModuleLog::Clear() {
  std::lock_guard guard(gLogLock);
  gLog.clear();
}

std::atomic<int> TRowsModule::Rows{120};
std::atomic<int> TRowsModule::DelayMs{0};
std::atomic<bool> TRowsModule::Fail{false};
std::atomic<int> TRowsModule::OwnCriteria{0};
std::atomic<int> TRowsModule::PagesEnded{0};
std::atomic<bool> TRowsModule::PageHeld{false};

namespace {
// Logs the report's criteria when it starts to print, counts its pages and
// holds a worker's report at the page a test asks for.
class TPrintListener : public TppCommunicator {
 public:
  explicit TPrintListener(TComponent* aOwner) : TppCommunicator(aOwner) {
    SetEventSet(TppEventSet{evBeforePrint, evEndPage});
  }
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) override {
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    if (aEventID == evEndPage) {
      const int page = ++TRowsModule::PagesEnded;
      // The main thread passes even on a matching page, since it is the one that calls
      // ReleasePage. The count is raised first, so after a reset to 0 the first page is 1 and a
      // hold value of 0 matches none.
      if (page == gHoldAfterPage.load() && GetCurrentThreadId() != MainThreadID()) {
        TRowsModule::PageHeld = true;
        gPageReleased.WaitFor(static_cast<Cardinal>(testkit::WaitLimitMs()));
        TRowsModule::PageHeld = false;
      }
      return;
    }
    if (auto* report = dynamic_cast<TppReport*>(aSender))
      TModuleLog::Add("print: " + std::to_string(report->GetAutoSearchFieldCount()) + " " +
                      report->GetAutoSearchDescription());
  }
};
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TRowsModule, TComponent, nullptr)

void TRowsModule::Hold() { gReleased.ResetEvent(); }
void TRowsModule::Release() { gReleased.SetEvent(); }
void TRowsModule::HoldAfterPage(int aPage) {
  // Closed before the page number is set; otherwise a worker could match the page and run through
  // the still open event.
  gPageReleased.ResetEvent();
  gHoldAfterPage = aPage;
}

void TRowsModule::ReleasePage() {
  gHoldAfterPage = 0;
  gPageReleased.SetEvent();
}

TRowsModule::TRowsModule(TComponent* aOwner) : TComponent(aOwner) {
  // What this construction does is settled when it starts.
  const bool fail = Fail.load();
  const int delay = DelayMs.load();
  gReleased.WaitFor(static_cast<Cardinal>(testkit::WaitLimitMs()));
  if (delay > 0) Sleep(static_cast<Cardinal>(delay));
  // Thrown before anything is logged, and the destructor does not run for a failed construction,
  // so the log gets neither "create" nor "free".
  if (fail) throw EFolianError("The module cannot open its data.");
  TppReport* report = ReadRowsReport(*this, Rows.load(), "PDF");
  for (int i = 0; i < OwnCriteria.load(); ++i)
    report->CreateAutoSearchCriteria("plRows", "Name", soEqual, "Item " + std::to_string(i + 1), false);
  // Made without an owner, so the destructor has to free it.
  auto* listener = new TPrintListener(nullptr);
  listener_ = listener;
  report->AddEventNotify(listener);
  TModuleLog::Add("create");
}

TRowsModule::~TRowsModule() {
  listener_->Free();
  TModuleLog::Add("free");
}

TppReport* TRowsModule::Report() const { return dynamic_cast<TppReport*>(FindComponent("ppReport1")); }

bool WaitForBackgroundIdle(TppBackgroundPrintManager* aManager) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (aManager->RequestCount() > 0 || aManager->GetQueue()->GetCurrentThread()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // Runs calls the worker has queued for the main thread; a worker waiting for such a call could
    // not finish if this loop only slept.
    CheckSynchronize(20);
  }
  return true;
}

TReportedErrors::TReportedErrors(TppBackgroundPrintManager* aManager) : manager_(aManager) {
  // The handler captures this object, so the destructor must detach it, and the manager must
  // outlive it.
  manager_->OnException = [this](TObject*, const Exception& E) { messages.push_back(E.Message()); };
}

TReportedErrors::~TReportedErrors() { manager_->OnException = nullptr; }

namespace {
// As the program does before it closes: no worker outlives the tests.
class TBackgroundShutdown : public ::testing::Environment {
 public:
  void TearDown() override { ppBackgroundPrintShutdown(); }
};
::testing::Environment* const backgroundShutdown = ::testing::AddGlobalTestEnvironment(new TBackgroundShutdown);
}  // namespace
