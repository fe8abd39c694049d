// How long a report printed in the background holds the main thread, beside
// the same report printed in the foreground, which holds it for the whole
// job:
//
//   build/bench/BackgroundPrintBench --benchmark_filter='BackgroundVersusForeground/500/'
//
// BackgroundVersusForeground/<pages>: the rows module of the background
// printing tests (tests/report/generation/report/BackgroundPrintSupport.h),
// 55 rows a page, printed to a PDF file in a private temporary folder
//   (a) in the foreground: Print returns when the file is written;
//   (b) in the background: Print queues the job and returns; the main
//       thread then turns its event loop (its messages and the calls the
//       worker synchronizes) until the worker has ended.
// Counters: foreground_ms, the wall time of (a); click_ms, how long Print
// took in (b); max_gap_ms, the longest turn of the main thread's loop
// during (b); background_ms, the wall time of (b); ratio, the longest hold
// of the main thread in (b) (click_ms or max_gap_ms) over foreground_ms (the
// target: the hold under 100 ms, a small fraction of the job); turns of the
// loop; page_ends, the pages the report of (b) ended (in all its passes).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/core/Threads.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/report/ppReport.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/output/producer/ppBackgroundPrint.h"
#include "tests/report/generation/report/BackgroundPrintSupport.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kRowsPerPage = 55;

double Milliseconds(TClock::duration aDuration) { return std::chrono::duration<double, std::milli>(aDuration).count(); }

bool Busy(TppBackgroundPrintManager* aManager) {
  return aManager->RequestCount() > 0 || aManager->GetQueue()->GetCurrentThread() != nullptr;
}

void BackgroundVersusForeground(benchmark::State& aState) {
  const int pages = static_cast<int>(aState.range(0));
  benchsupport::TScratchFolder folder("background-print-bench-");
  if (folder.path.empty()) {
    aState.SkipWithError("no temporary folder");
    return;
  }
  TppBackgroundPrintManager* manager = ppBackgroundPrintManagerInstance();
  std::string error;
  manager->OnException = [&error](TObject*, const Exception& E) { error = E.Message(); };
  TRowsModule::Rows = pages * kRowsPerPage;
  double foregroundMs = 0, clickMs = 0, gapMs = 0, backgroundMs = 0;
  long turns = 0;
  int made = 0;
  for (auto _ : aState) {
    {
      TRowsModule module(nullptr);
      module.Report()->SetTextFileName(folder.path + "/foreground.pdf");
      const TClock::time_point start = TClock::now();
      module.Report()->Print();
      foregroundMs = Milliseconds(TClock::now() - start);
    }
    {
      auto module = std::make_unique<TRowsModule>(nullptr);
      TppReport* report = module->Report();
      report->SetTextFileName(folder.path + "/background.pdf");
      report->GetBackgroundPrintSettings()->SetEnabled(true);
      report->GetBackgroundPrintSettings()->SetActive(true);
      TRowsModule::PagesEnded = 0;
      const TClock::time_point start = TClock::now();
      report->Print();
      TClock::time_point last = TClock::now();
      clickMs = Milliseconds(last - start);
      TClock::duration longest{};
      turns = 0;
      while (Busy(manager)) {
        Application()->ProcessMessages();
        CheckSynchronize(5);
        const TClock::time_point now = TClock::now();
        longest = std::max(longest, now - last);
        last = now;
        ++turns;
      }
      backgroundMs = Milliseconds(TClock::now() - start);
      gapMs = Milliseconds(longest);
      made = TRowsModule::PagesEnded;
    }
    if (!error.empty()) {
      aState.SkipWithError(("the background job failed: " + error).c_str());
      break;
    }
    if (made < pages) {
      aState.SkipWithError("the background job made fewer pages than asked for");
      break;
    }
  }
  manager->OnException = nullptr;
  aState.counters["foreground_ms"] = foregroundMs;
  aState.counters["click_ms"] = clickMs;
  aState.counters["max_gap_ms"] = gapMs;
  aState.counters["background_ms"] = backgroundMs;
  aState.counters["ratio"] = foregroundMs > 0 ? std::max(clickMs, gapMs) / foregroundMs : 0;
  aState.counters["turns"] = static_cast<double>(turns);
  aState.counters["page_ends"] = made;
}

BENCHMARK(BackgroundVersusForeground)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the GUI system makes
  // its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  const int status = benchsupport::RunBenchmarks(argc, argv);
  // As the program does before it closes: no worker outlives the run.
  ppBackgroundPrintShutdown();
  return status;
}
