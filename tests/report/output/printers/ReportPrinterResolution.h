#pragma once
// The report's printer resolution as an axis of a test. A report lays out
// every size (a barcode's box, a memo's lines) in the pixels of the printer
// it measures on: its printer device's printer while it runs, the shared
// measuring printer at design time. What it draws into a PDF file or on the
// screen has to come out the same whatever that resolution is. The axis: no
// printer (the "Screen" entry at the screen's resolution), and a printer
// measuring at 96, 300, 600 and 1200 dpi (the "Screen" entry's stand-in
// resolution, which the report's layout selects with
// kReportPrinterOnScreenEntry so that no spooler's printer takes its place).
//
//   class MyPdfTest : public TTempFolderTest, public TReportPrinterResolutionParam {};
//   TEST_P(MyPdfTest, ...) {
//     MeasureAtParam();                 // before the layout is read
//     report = ...;                     // PrinterSetup.PrinterName = 'Screen'
//     MeasureRunAtParam(report);        // the run's printer too
//     ...
//   }
//   INSTANTIATE_TEST_SUITE_P(ReportPrinter, MyPdfTest, ReportPrinterResolutions(),
//                            ReportPrinterResolutionName);
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Types.h"
#include "report/output/producer/ppProd.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/devices/ppPrnDev.h"

// A report line ("  PrinterSetup.PrinterName = 'Screen'") that keeps the
// report on the "Screen" entry whatever printers the machine has.
inline constexpr const char* kReportPrinterOnScreenEntry = "  PrinterSetup.PrinterName = 'Screen'\n";

// The axis: 0 for no printer (the screen's resolution), then dots per inch.
inline auto ReportPrinterResolutions() {
  return ::testing::Values(Integer{0}, Integer{96}, Integer{300}, Integer{600}, Integer{1200});
}

// "NoPrinter", "Dpi96" ...: the parameter's name in test names.
inline std::string ReportPrinterResolutionName(const ::testing::TestParamInfo<Integer>& aInfo) {
  return aInfo.param > 0 ? "Dpi" + std::to_string(aInfo.param) : std::string("NoPrinter");
}

// While it lives, the shared measuring printer measures at aPixelsPerInch
// (0: the screen's) when it has no printer of its own; the resolution it had
// comes back afterwards.
class TReportPrinterResolution {
 public:
  explicit TReportPrinterResolution(Integer aPixelsPerInch)
      : printer_(ppGetPrinter()), previous_(printer_->GetStandInPixelsPerInch()) {
    printer_->SetStandInPixelsPerInch(aPixelsPerInch);
  }
  ~TReportPrinterResolution() { printer_->SetStandInPixelsPerInch(previous_); }
  TReportPrinterResolution(const TReportPrinterResolution&) = delete;
  TReportPrinterResolution& operator=(const TReportPrinterResolution&) = delete;

 private:
  TppPrinter* printer_;
  Integer previous_;
};

// The printer of aReport's runs (its printer device's) measures at
// aPixelsPerInch (0: the screen's) when it has no printer of its own: set as
// each run's print dialog is made (whether shown or not), through the
// report's OnPrintDialogCreate, which this takes.
inline void MeasureRunsAt(TppProducer* aReport, Integer aPixelsPerInch) {
  aReport->SetOnPrintDialogCreate([aReport, aPixelsPerInch](TObject*) {
    if (TppPrinterDevice* device = aReport->GetPrinterDevice())
      device->GetPrinter()->SetStandInPixelsPerInch(aPixelsPerInch);
  });
}

// The mix-in of a test parameterised by the report printer's resolution.
// MeasureAtParam (from SetUp, once the GUI system is up, before a layout is
// read): the shared printer measures at GetParam() until the fixture ends.
// MeasureRunAtParam(report): so does the printer of the report's runs.
class TReportPrinterResolutionParam : public ::testing::WithParamInterface<Integer> {
 protected:
  void MeasureAtParam() { resolution_.emplace(GetParam()); }
  void MeasureRunAtParam(TppProducer* aReport) { MeasureRunsAt(aReport, GetParam()); }

 private:
  std::optional<TReportPrinterResolution> resolution_;
};
