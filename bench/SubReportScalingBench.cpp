// Master/detail reports through a subreport at three sizes ten times apart,
// one size per process (bench/feature_speed.sh runs them so):
//
//   build/bench/SubReportScalingBench --benchmark_filter='^ChildMasters/1000$'
//
// ChildMasters/<n>: n masters, each with 10 rows printed below it by a
// subreport that runs over page ends (pbChild).
// SectionMasters/<n>: n masters, each with 10 rows printed as a section of
// its own (pbSection): a page a master, with the master's name in the
// section's header band.
// Both print one pass with the report's outline (its default) to a device
// that takes the pages and keeps none: the time is the engine's generation
// alone. The masters and the rows are made on the fly by the rows pipeline of
// the engine's speed benchmark (tests/report/generation/RowsReport.h), so the
// data takes neither memory nor a search: the subreport walks its 10 rows
// from the first for every master. Counters as ReportOneSize
// (bench/ScalingSupport.h) says: units are masters; work is the pages made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/ScalingSupport.h"
#include "platform/graphics/GuiSystem.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppPage.h"
#include "tests/report/generation/RowsReport.h"
#include "tests/report/generation/report/SubReportLayouts.h"

namespace {

constexpr int kRowsPerMaster = 10;

std::string ChildLayout() {
  using namespace subreportlayouts;
  return Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
                DBText("Name", "plCustomers", "Name", 0) +
                    SubReport("Lines", "mmHeight = 5000\nmmLeft = 0\nmmTop = 6000\nmmWidth = 190000\n", "plLines",
                              DBText("Item", "plLines", "Name", 0, 20000)));
}

std::string SectionLayout() {
  using namespace subreportlayouts;
  const std::string header =
      "object ppSectionHeader: TppHeaderBand\n  mmHeight = 6000\n" + Indent(DBText("Name", "plCustomers", "Name", 0), 2) +
      "end\n";
  return Report("mmHeight = 5000\n",
                SubReport("Lines", "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 190000\n",
                          "plLines", DBText("Item", "plLines", "Name", 0, 20000), header));
}

// A pipeline aName of aRows generated rows on aOwner.
TRowsPipeline* Rows(TComponent* aOwner, const std::string& aName, int aRows) {
  auto* pipeline = new TRowsPipeline(aOwner);
  pipeline->SetName(aName);
  pipeline->SetRowCount(aRows);
  pipeline->CreateFields();
  return pipeline;
}

// The layout over aMasters masters of kRowsPerMaster rows generated to a
// device that keeps no page; reports the time, the masters and the pages.
void Generate(benchmark::State& aState, const std::string& aLayout) {
  EnsureGuiSystem();
  (void)TppSubReport::StaticClass();
  (void)TppDBText::StaticClass();
  const int masters = static_cast<int>(aState.range(0));
  double seconds = 0;
  int pages = 0;
  for (auto _ : aState) {
    TComponent form(nullptr);
    form.SetName("Form1");
    TppReport* report =
        ReadLayoutWithPipelines(aLayout, {Rows(&form, "plCustomers", masters), Rows(&form, "plLines", kRowsPerMaster)});
    auto* device = new TppDevice(nullptr);
    device->SetPublisher(report->GetPublisher());
    device->GetPageRequest()->SetPageSetting(psAll);
    report->SetOnEndPage([&](TObject*) { pages = std::max(pages, report->GetEngine()->GetAbsolutePageNo()); });
    const auto start = std::chrono::steady_clock::now();
    report->PrintToDevices();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    device->Free();
    report->Free();
  }
  benchsupport::ReportOneSize(aState, masters, seconds, pages);
}

void ChildMasters(benchmark::State& aState) { Generate(aState, ChildLayout()); }
void SectionMasters(benchmark::State& aState) { Generate(aState, SectionLayout()); }

BENCHMARK(ChildMasters)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SectionMasters)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
