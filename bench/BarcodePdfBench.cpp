// A Code 128 barcode in every row of a report printed to a PDF file: the
// labels and delivery notes users print with a symbol per row.
//
//   build/bench/BarcodePdfBench --benchmark_filter='^BarcodeRowsPdf/10000(/|$)'
//
// BarcodeRowsPdf/<rows>: a report over generated rows (tests/report/
// generation/RowsReport.h: the data takes no memory), a detail band 10 mm
// high per row with a data-aware Code 128 barcode of the row's number (every
// symbol different), printed to a PDF file in a private temporary folder.
// One size per process (bench/feature_speed.sh): the whole job is timed,
// from the first page request to the closed file. Counters (bench/
// ScalingSupport.h): units (rows), per_unit_us, VmHWM_MiB; also pages and the
// file's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/ScalingSupport.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/barcode/BarCodeLayouts.h"
#include "tests/report/generation/RowsReport.h"

namespace {

using benchsupport::TScratchFolder;

// The report over aRows generated rows, read into aForm; nullptr when the
// layout holds no report.
TppReport* ReadBarcodeRows(TComponent& aForm, int aRows) {
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppDBBarCode::StaticClass(),
                   TppDrawBarCode::StaticClass()})
    (void)c;
  std::string text = "object Form1: TComponent\n";
  std::istringstream lines(BarCodeDataLayout("plRows", "bcCode128", 10000, "Id"));
  for (std::string line; std::getline(lines, line);) text += "  " + line + "\n";
  text += "end\n";
  return ReadRowsLayout(aForm, aRows, text);
}

void BarcodeRowsPdf(benchmark::State& aState) {
  const int rows = static_cast<int>(aState.range(0));
  EnsureGuiSystem();
  ppPDFStartup();
  TScratchFolder folder("barcode-pdf-");
  if (folder.path.empty()) {
    aState.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = folder.path + "/rows.pdf";
  double seconds = 0;
  int pages = 0;
  for (auto _ : aState) {
    TComponent form(nullptr);
    TppReport* report = ReadBarcodeRows(form, rows);
    if (!report) {
      aState.SkipWithError("the layout holds no report");
      break;
    }
    report->SetDeviceType("PDF");
    report->SetTextFileName(path);
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->SetOnEndPage([&](TObject*) { pages = std::max(pages, report->GetEngine()->GetAbsolutePageNo()); });
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    try {
      report->PrintReport();
    } catch (const Exception& e) {
      error = e.Message();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report->Free();
    if (!error.empty()) {
      aState.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size == 0) {
    aState.SkipWithError("no PDF file written");
    return;
  }
  aState.counters["pages"] = pages;
  aState.counters["file_MiB"] = static_cast<double>(size) / (1024 * 1024);
  benchsupport::ReportOneSize(aState, rows, seconds);
}

BENCHMARK(BarcodeRowsPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv); }
