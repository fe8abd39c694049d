// How fast the report engine turns rows of data into a PDF file, measured on
// the same content as bench/qt/QtDocumentPdfBench (Qt's rich-text document
// printed with Qt's PDF writer), so that the two can be run side by side:
//
//   build/bench/ReportSpeedBench --benchmark_filter='ReportToPdf/10000/'
//   build/bench/QtDocumentPdfBench --benchmark_filter='QtDocumentPdf/10000/'
//
// ReportToPdf/<rows>: the rows report (tests/report/generation/RowsReport.h)
// printed to a PDF file in a private temporary folder.
// One iteration is the whole job, from the first page request to the closed
// file. Counters: pages, pages per second, the wall time of one job, the
// file size and the process's peak resident memory (VmHWM). VmHWM is the
// high-water mark of the whole process: measure each row count in its own
// process, e.g. --benchmark_filter='ReportToPdf/100000/'.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "report/generation/report/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/generation/RowsReport.h"

namespace {

// A "Vm...:" line of /proc/self/status in KiB (0 when missing).
double ProcStatusKiB(const std::string& aKey) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(aKey + ":", 0) == 0) return std::atof(line.c_str() + aKey.size() + 1);
  }
  return 0;
}

void ReportToPdf(benchmark::State& aState) {
  EnsureGuiSystem();
  ppPDFStartup();
  const int rows = static_cast<int>(aState.range(0));
  char pattern[] = "/tmp/report-speed-XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (!folder) {
    aState.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/rows.pdf";
  int pages = 0;
  double seconds = 0;
  for (auto _ : aState) {
    TComponent form(nullptr);
    TppReport* report = ReadRowsReport(form, rows);
    if (!report) {
      aState.SkipWithError("the layout holds no report");
      break;
    }
    report->SetTextFileName(path);
    int lastPage = 0;
    report->SetOnEndPage([&](TObject*) { lastPage = std::max(lastPage, report->GetEngine()->GetAbsolutePageNo()); });
    const auto start = std::chrono::steady_clock::now();
    try {
      report->PrintReport();
    } catch (const Exception& e) {
      aState.SkipWithError(e.Message().c_str());
      report->Free();
      break;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pages = lastPage;
    report->Free();
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::filesystem::remove_all(folder, error);
  aState.counters["pages"] = pages;
  aState.counters["pages_per_s"] = seconds > 0 ? pages / seconds : 0;
  aState.counters["job_s"] = seconds;
  aState.counters["file_KiB"] = static_cast<double>(size) / 1024;
  aState.counters["VmHWM_MiB"] = ProcStatusKiB("VmHWM") / 1024;
}

BENCHMARK(ReportToPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
