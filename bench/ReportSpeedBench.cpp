// How fast the report engine turns rows of data into a PDF file, measured on
// the same content as bench/qt/QtDocumentPdfBench (Qt's rich-text document
// printed with Qt's PDF writer), so that the two can be run side by side:
//
//   build/bench/ReportSpeedBench --benchmark_filter='ReportToPdf/10000/'
//   build/bench/QtDocumentPdfBench --benchmark_filter='QtDocumentPdf/10000/'
//
// ReportToPdf/<rows>: a report read from its layout text walks a pipeline of
// generated rows (made on the fly, so the data itself takes no memory):
//   - a detail band 5 mm high per row with six data-aware texts (id, name,
//     date, quantity, price, amount) in Arial 9 pt and a line under them;
//   - a group on every 50 rows whose footer sums the amounts;
//   - "Page N of M" in the page footer (the report runs two passes);
//   - A4 with 6.35 mm margins, printed to a PDF file in a private temporary
//     folder, without dialogs; the page cache is off.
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
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/bands/ppBands.h"
#include "report/generation/bands/ppBandsGroup.h"
#include "report/generation/bands/ppClassGroup.h"
#include "report/generation/printables/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/report/ppCustomEngine.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/data/ppVar.h"
#include "report/model/ppDB.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "RowsPipeline.h"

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

// ---- the layout -----------------------------------------------------------------------------

std::string Text(const std::string& aClass, const std::string& aName, const std::string& aExtra, int aLeft,
                 int aWidth, int aHeight, const std::string& aIndent) {
  std::string s = aIndent + "object " + aName + ": " + aClass + "\n";
  s += aExtra;
  s += aIndent + "  Font.Name = 'Arial'\n" + aIndent + "  Font.Size = 9\n" + aIndent + "  Transparent = True\n";
  s += aIndent + "  mmHeight = " + std::to_string(aHeight) + "\n" + aIndent + "  mmLeft = " + std::to_string(aLeft) +
       "\n" + aIndent + "  mmTop = 0\n" + aIndent + "  mmWidth = " + std::to_string(aWidth) + "\n";
  return s + aIndent + "end\n";
}

std::string Field(const std::string& aName, const std::string& aField, int aLeft, bool aRight,
                  const std::string& aFormat) {
  std::string extra = "    DataField = '" + aField + "'\n    DataPipeline = plRows\n";
  if (aRight) extra += "    TextAlignment = taRightJustified\n";
  if (!aFormat.empty()) extra += "    DisplayFormat = '" + aFormat + "'\n";
  return Text("TppDBText", aName, extra, aLeft, 30000, 4000, "    ");
}

// The layout of the report: the same page, rows and totals as the Qt yardstick.
std::string Layout() {
  std::string s =
      "object Form1: TComponent\n"
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n"
      "  DataPipeline = plRows\n"
      "  DeviceType = 'PDF'\n"
      "  PassSetting = psTwoPass\n"
      "  ShowCancelDialog = False\n"
      "  ShowPrintDialog = False\n"
      "  PrinterSetup.DocumentName = 'Rows'\n"
      "  PrinterSetup.mmMarginBottom = 6350\n"
      "  PrinterSetup.mmMarginLeft = 6350\n"
      "  PrinterSetup.mmMarginRight = 6350\n"
      "  PrinterSetup.mmMarginTop = 6350\n"
      "  PrinterSetup.mmPaperHeight = 297000\n"
      "  PrinterSetup.mmPaperWidth = 210000\n"
      "  Units = utMillimeters\n"
      "  Version = '10.09'\n"
      "  object ppDetailBand1: TppDetailBand\n"
      "    mmHeight = 5000\n";
  s += Field("ppId", "Id", 0, false, "");
  s += Field("ppName", "Name", 32000, false, "");
  s += Field("ppDate", "Date", 64000, false, "");
  s += Field("ppQuantity", "Quantity", 96000, true, "");
  s += Field("ppPrice", "Price", 128000, true, "#,0.00");
  s += Field("ppAmount", "Amount", 160000, true, "#,0.00");
  s += "    object ppLine1: TppLine\n      Weight = 0.75\n      mmHeight = 1000\n      mmLeft = 0\n"
       "      mmTop = 4500\n      mmWidth = 197300\n    end\n";
  s += "  end\n"
       "  object ppFooterBand1: TppFooterBand\n"
       "    mmHeight = 8000\n";
  s += Text("TppSystemVariable", "ppPageSet", "    VarType = vtPageSetDesc\n    TextAlignment = taRightJustified\n",
            137300, 60000, 4000, "    ");
  s += "  end\n"
       "  object ppGroup1: TppGroup\n"
       "    BreakName = 'Group'\n"
       "    DataPipeline = plRows\n"
       "    ReprintOnSubsequentPage = False\n"
       "    object ppGroupHeaderBand1: TppGroupHeaderBand\n"
       "      mmHeight = 0\n"
       "    end\n"
       "    object ppGroupFooterBand1: TppGroupFooterBand\n"
       "      mmHeight = 5000\n";
  std::string total = Text("TppLabel", "ppTotal", "        Caption = 'Total'\n        Font.Style = [fsBold]\n", 0,
                           30000, 4000, "      ");
  total += Text("TppDBCalc", "ppGroupSum",
                "        DataField = 'Amount'\n        DataPipeline = plRows\n        DisplayFormat = '#,0.00'\n"
                "        ResetGroup = ppGroup1\n        TextAlignment = taRightJustified\n        Font.Style = [fsBold]\n",
                160000, 30000, 4000, "      ");
  s += total;
  s += "    end\n  end\nend\nend\n";
  return s;
}

void ReportToPdf(benchmark::State& aState) {
  // The classes the layout names are linked in by naming them.
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppDBText::StaticClass(),
                   TppDBCalc::StaticClass(), TppLabel::StaticClass(), TppLine::StaticClass(),
                   TppSystemVariable::StaticClass(), TppGroup::StaticClass(), TppGroupHeaderBand::StaticClass()})
    (void)c;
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
    form.SetName("Form1");
    auto* pipeline = new TRowsPipeline(&form);
    pipeline->SetName("plRows");
    pipeline->SetRowCount(rows);
    pipeline->CreateFields();
    TStringStream text(Layout());
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    ReadComponent(binary, &form);
    auto* report = dynamic_cast<TppReport*>(form.FindComponent("ppReport1"));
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
