#pragma once
// What the scaling benchmarks share: the same work timed at one, ten and a
// hundred times a size, ours beside a peer's, reported as ratios.
//
// Counters: ours_1x_ms and qt_1x_ms, the best of three runs at the smallest
// size; ours_10x, ours_100x, qt_10x and qt_100x, the best times at ten and a
// hundred times the size as multiples of the time at 1x. Linear work shows
// as about 10 and 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

#include "bench/BenchSupport.h"

namespace benchsupport {

// The best of three runs of `aWork` in milliseconds; `aPrepare` runs before
// each, untimed.
inline double BestOfThreeMs(const std::function<void()>& aPrepare, const std::function<void()>& aWork) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    aPrepare();
    const auto start = std::chrono::steady_clock::now();
    aWork();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = run == 0 ? ms : std::min(best, ms);
  }
  return best;
}

// Times ours and the peer's (aTimeAt(size, peer), in milliseconds) at the
// benchmark's argument times 1, 10 and 100 and reports the counters above.
inline void ReportScaling(benchmark::State& aState, const std::function<double(int64_t, bool)>& aTimeAt) {
  const int64_t size = aState.range(0);
  double ours[3] = {}, peer[3] = {};
  for (auto _ : aState) {
    int64_t scale = 1;
    for (int k = 0; k < 3; ++k, scale *= 10) {
      ours[k] = aTimeAt(size * scale, false);
      peer[k] = aTimeAt(size * scale, true);
    }
  }
  aState.counters["ours_1x_ms"] = ours[0];
  aState.counters["ours_10x"] = ours[0] > 0 ? ours[1] / ours[0] : 0;
  aState.counters["ours_100x"] = ours[0] > 0 ? ours[2] / ours[0] : 0;
  aState.counters["qt_1x_ms"] = peer[0];
  aState.counters["qt_10x"] = peer[0] > 0 ? peer[1] / peer[0] : 0;
  aState.counters["qt_100x"] = peer[0] > 0 ? peer[2] / peer[0] : 0;
}

// One size of a feature per process (bench/feature_speed.sh runs each size
// in a process of its own, so that the peak memory is that size's): the
// benchmark registers its sizes with Iterations(1), times its work itself and
// reports it here. Counters: units (pages, rows, masters: what the feature
// makes), per_unit_us (the time per unit), VmHWM_MiB (the process's peak
// resident memory so far) and, when given, work (what the feature counts of
// its own work, for example entries visited).
inline void ReportOneSize(benchmark::State& aState, double aUnits, double aSeconds, double aWork = -1) {
  aState.counters["units"] = aUnits;
  aState.counters["per_unit_us"] = aUnits > 0 ? aSeconds * 1e6 / aUnits : 0;
  aState.counters["VmHWM_MiB"] = ProcStatusKiB("VmHWM") / 1024;
  if (aWork >= 0) aState.counters["work"] = aWork;
}

}  // namespace benchsupport
