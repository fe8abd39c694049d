// How long the screen device takes to draw one A4 page of mixed content
// (labels in two fonts, a memo, a filled ellipse, a line, a JPEG image and a
// rotated text) into its bitmap, at 100 % and at whole-page zoom in a
// 1000 x 700 view. The page is received once; each iteration draws it again,
// as the viewer does on every repaint of the page. RedrawAfterZoomChange
// switches the zoom between 100 % and whole page before each redraw (every
// redraw meets a new zoom, as when the user zooms in and out). Counter
// median_ms: the median time of one redraw (a frame at 60 Hz is 16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/graphics/GuiSystem.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "tests/report/preview/viewer/SamplePage.h"

namespace {

using namespace samplepage;

// aZooms: the zoom of each redraw in turn (one: the same zoom every time).
void RedrawPage(benchmark::State& aState, const std::vector<TppZoomSettingType>& aZooms) {
  ppSetScreenResolutionProvider([] { return 96; });
  TppPrinterSetup setup(nullptr);
  setup.SetUnits(utMMThousandths);
  setup.SetPaperWidth(210000);
  setup.SetPaperHeight(297000);
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  page->SetPrinterSetup(&setup);
  page->SetAbsolutePageNo(1);
  page->SetFirstPage(true);
  page->SetFinal(true);
  TJPEGImage jpeg;
  MakeJpeg(jpeg);
  AddPageContent(page.get(), &jpeg, clRed);

  TComponentPtr<TppScreenDevice> device(new TppScreenDevice(nullptr));
  device->SetViewBox(1000, 700);
  device->SetZoomSetting(aZooms.back());
  device->ReceivePage(page.get());
  if (device->GetPage()->DrawCommandCount() != 7) {
    aState.SkipWithError("the device did not take the page");
    return;
  }
  std::vector<double> milliseconds;
  size_t next = 0;
  for (auto _ : aState) {
    device->SetZoomSetting(aZooms[next]);
    next = (next + 1) % aZooms.size();
    const auto start = std::chrono::steady_clock::now();
    device->RenderPage();
    benchmark::DoNotOptimize(device->GetBitmap());
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(milliseconds.begin(), milliseconds.begin() + milliseconds.size() / 2, milliseconds.end());
  aState.counters["median_ms"] = milliseconds.empty() ? 0 : milliseconds[milliseconds.size() / 2];
  aState.counters["zoom"] = static_cast<double>(device->GetCalculatedZoom());
  aState.counters["bitmap_px"] =
      static_cast<double>(device->GetBitmap()->GetWidth()) * device->GetBitmap()->GetHeight();
  ppSetScreenResolutionProvider(nullptr);
}

void RedrawPageAt100(benchmark::State& aState) { RedrawPage(aState, {zs100Percent}); }
void RedrawWholePage(benchmark::State& aState) { RedrawPage(aState, {zsWholePage}); }
void RedrawAfterZoomChange(benchmark::State& aState) { RedrawPage(aState, {zs100Percent, zsWholePage}); }

BENCHMARK(RedrawPageAt100)->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawAfterZoomChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Off-screen drawing, whatever display the caller has; before the GUI
  // system makes its application object.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EnsureGuiSystem();
  return benchsupport::RunBenchmarks(argc, argv);
}
