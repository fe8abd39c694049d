// How the preview's text search keeps up with the preview itself, on a
// report of generated rows (bench/PreviewReport.h) that nothing has cached
// yet: 50 rows a page in a detail band, and a page footer whose label holds
// the word searched for, once per page.
//
//   build/bench/TextSearchBench --benchmark_filter='SearchVersusGeneration/1000/'
//
// SearchVersusGeneration/<pages>, each part on a fresh report shown in a
// viewer at page 1, with the page cache on (as in the preview):
//   (a) generation alone: every page is made into the cache, none drawn,
//       as the search pane asks for them all;
//   (b) searching: "Full Search" searches the word from page 1 and then
//       walks forward to the end, as the search pane's Last does (each page
//       made and searched; the search's own device draws nothing).
// Counters: generation_ms and search_ms, the wall times of (a) and (b);
// ratio, search_ms / generation_ms (what searching costs beyond making the
// pages; the target is at most 1.5); max_gap_ms, the longest time during (b)
// in which pending input could not run (between two yields through the
// engine's user interface, generation's yields included; the target is at
// most 50 ms), and generation_max_gap_ms, the same during (a) (the gaps of
// generation alone); yields during (b); hits found and pages made.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/PreviewReport.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/output/devices/ppPublisher.h"
#include "report/preview/search/ppTextSearchRichTextEngine.h"

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration aDuration) {
  return std::chrono::duration<double, std::milli>(aDuration).count();
}

// The longest time between two yields to pending input.
class TYieldClock : public TppUserInterface {
 public:
  void ProcessMessages() override {
    const TClock::time_point now = TClock::now();
    maxGap = std::max(maxGap, now - last);
    last = now;
    ++yields;
  }
  void Start() {
    last = TClock::now();
    maxGap = {};
    yields = 0;
  }
  // The gap up to the end of the timed part counts too.
  void Stop() { ProcessMessages(); }

  TClock::time_point last;
  TClock::duration maxGap{};
  long yields = 0;
};

void SearchVersusGeneration(benchmark::State& aState) {
  using benchpreview::TShownReport;
  const benchpreview::TPreviewClasses classes;
  const int pages = static_cast<int>(aState.range(0));
  TYieldClock clock;
  const TppUserInterfaceScope scope(clock);
  double generationMs = 0, searchMs = 0, generationGapMs = 0;
  Integer hits = 0, made = 0;
  for (auto _ : aState) {
    {
      TShownReport shown(pages);
      TppTextSearchSettings settings;
      TComponentPtr<TppTextSearchRichTextEngine> engine(new TppTextSearchRichTextEngine(nullptr));
      engine->SetViewer(shown.viewer);
      engine->SetTextSearchSettings(&settings);
      clock.Start();
      const TClock::time_point start = TClock::now();
      engine->RequestAllPages();
      clock.Stop();
      generationMs = Milliseconds(TClock::now() - start);
      generationGapMs = Milliseconds(clock.maxGap);
      if (shown.report->GetPublisher()->GetCachedPageCount() != pages) {
        aState.SkipWithError("not every page came into the cache");
        break;
      }
    }
    {
      TShownReport shown(pages);
      TppTextSearchSettings settings;
      TComponentPtr<TppTextSearchRichTextEngine> engine(new TppTextSearchRichTextEngine(nullptr));
      engine->SetViewer(shown.viewer);
      engine->SetTextSearchSettings(&settings);
      engine->SetStartPageNo(1);
      clock.Start();
      const TClock::time_point start = TClock::now();
      engine->Search(benchpreview::kWord);
      engine->NavigateForward(benchpreview::kWord, false);
      clock.Stop();
      searchMs = Milliseconds(TClock::now() - start);
      hits = engine->FoundCount();
      made = shown.report->GetPublisher()->GetCachedPageCount();
      if (hits != pages) {
        aState.SkipWithError("the search did not find the word once per page");
        break;
      }
    }
  }
  aState.counters["generation_ms"] = generationMs;
  aState.counters["search_ms"] = searchMs;
  aState.counters["ratio"] = generationMs > 0 ? searchMs / generationMs : 0;
  aState.counters["max_gap_ms"] = Milliseconds(clock.maxGap);
  aState.counters["generation_max_gap_ms"] = generationGapMs;
  aState.counters["yields"] = static_cast<double>(clock.yields);
  aState.counters["hits"] = hits;
  aState.counters["pages"] = made;
}

BENCHMARK(SearchVersusGeneration)->Arg(50)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen, whatever display the caller has; before the GUI system makes
  // its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  return benchsupport::RunBenchmarks(argc, argv);
}
