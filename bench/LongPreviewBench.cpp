// A long preview: a report of generated rows with "Page N of M" in its
// footer (one pass, so every cached page's count is completed as later pages
// come), shown at page 1 with the page cache on, then every page made into
// the cache, none drawn, and searched for a word found once per page.
//
//   build/bench/LongPreviewBench --benchmark_filter='PreviewPages/300$'
//
// PreviewPages/<pages>, one size per process (bench/feature_speed.sh):
// units, the pages; per_unit_us, the time per page of making them all into
// the cache; search_per_page_us, the time per page of the search through
// the cached pages that follows; VmHWM_MiB, the process's peak memory.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <memory>

#include "bench/PreviewReport.h"
#include "bench/ScalingSupport.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/search/ppTextSearchRichTextEngine.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::duration aDuration) { return std::chrono::duration<double>(aDuration).count(); }

void PreviewPages(benchmark::State& aState) {
  const benchpreview::TPreviewClasses classes;
  const int pages = static_cast<int>(aState.range(0));
  double generation = 0, search = 0;
  for (auto _ : aState) {
    benchpreview::TShownReport shown(pages, true);
    TppTextSearchSettings settings;
    TComponentPtr<TppTextSearchRichTextEngine> engine(new TppTextSearchRichTextEngine(nullptr));
    engine->SetViewer(shown.viewer);
    engine->SetTextSearchSettings(&settings);
    engine->SetStartPageNo(1);
    TClock::time_point start = TClock::now();
    engine->RequestAllPages();
    generation = Seconds(TClock::now() - start);
    TppPublisher* publisher = shown.report->GetPublisher();
    if (publisher->GetCachedPageCount() != pages || !publisher->GetReportCompleted()) {
      aState.SkipWithError("not every page came into the cache");
      return;
    }
    start = TClock::now();
    engine->Search(benchpreview::kWord);
    search = Seconds(TClock::now() - start);
    if (engine->FoundCount() != pages) {
      aState.SkipWithError("the search did not find the word once per page");
      return;
    }
  }
  benchsupport::ReportOneSize(aState, pages, generation);
  aState.counters["search_per_page_us"] = search * 1e6 / pages;
}

BENCHMARK(PreviewPages)->Arg(30)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the GUI system makes
  // its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  return benchsupport::RunBenchmarks(argc, argv);
}
