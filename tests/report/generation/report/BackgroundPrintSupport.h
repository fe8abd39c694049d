#pragma once
// Support for the background printing tests: report owners without windows
// (as a data module is) that the worker re-creates by their class, a log of
// where and when they were made and freed, and waiting on the main thread
// for the worker's end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/rtti/Component.h"
#include "report/output/producer/ppBackgroundPrint.h"

class TppReport;

// One construction or freeing of a module: which thread, what and when.
struct TModuleEvent {
  TThreadID thread = 0;
  std::string what;  // "create", "free", or "print: " + the criteria when the report starts to print
  std::chrono::steady_clock::time_point at;
};

// What modules did, in order; safe from any thread.
class TModuleLog {
 public:
  static void Add(const std::string& aWhat);
  static std::vector<TModuleEvent> Events();
  static void Clear();
};

// The rows report of tests/report/generation/RowsReport.h with its data, made
// by the module's constructor: the worker's copy has the same data.
class TRowsModule : public TComponent {
  FOLIAN_CLASS(TRowsModule, TComponent)

 public:
  explicit TRowsModule(TComponent* aOwner);
  ~TRowsModule() override;
  TppReport* Report() const;

  // Read by every construction (set them on the main thread before a job).
  static std::atomic<int> Rows;
  // The constructor waits this long first (a slow data source).
  static std::atomic<int> DelayMs;
  // While held, constructions wait until Release (at most the suite's wait
  // limit).
  static void Hold();
  static void Release();
  // The constructor fails with EFolianError "The module cannot open its data.".
  static std::atomic<bool> Fail;
  // The constructor gives the report this many criteria of its own.
  static std::atomic<int> OwnCriteria;
  // The pages the modules' reports have ended, in any thread (a test sets
  // it to 0 before a job).
  static std::atomic<int> PagesEnded;
  // After HoldAfterPage(n), a report printing off the main thread that ends
  // page PagesEnded == n waits there, PageHeld set, until ReleasePage (at
  // most the suite's wait limit); ReleasePage also ends the hold.
  static void HoldAfterPage(int aPage);
  static void ReleasePage();
  static std::atomic<bool> PageHeld;

 private:
  // Hears the report start to print.
  TComponent* listener_ = nullptr;
};

// Waits on the main thread, serving the worker's calls, until the manager
// holds no request and no worker runs; false when the suite's wait limit
// (testkit::WaitLimitMs) passed first.
bool WaitForBackgroundIdle(TppBackgroundPrintManager* aManager);

// Collects what a manager reports while it lives and puts the manager's
// handlers back afterwards.
class TReportedErrors {
 public:
  explicit TReportedErrors(TppBackgroundPrintManager* aManager);
  ~TReportedErrors();
  std::vector<std::string> messages;

 private:
  TppBackgroundPrintManager* manager_;
};
