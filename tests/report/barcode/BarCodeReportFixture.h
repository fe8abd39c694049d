#pragma once
// The fixture of the barcode tests that print a report: a temporary folder,
// the screen at 96 dpi, a form named "Form1" owning what the layout reads,
// and the report printed to a PDF file that must pass qpdf's check.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/barcode/ppBarCod.h"
#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/barcode/ppBarCode2D.h"
#include "report/barcode/ppBarCode2DDrawCmd.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/TestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

class TBarCodeReportTest : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    // The classes the layouts name.
    for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppBarCode::StaticClass(),
                     TppDBBarCode::StaticClass(), TppDrawBarCode::StaticClass(), Tpp2DBarCode::StaticClass(),
                     TppDB2DBarCode::StaticClass(), TppDraw2DBarCode::StaticClass(), TppPDFDevice::StaticClass()})
      (void)c;
    owner = new TComponent(nullptr);
    owner->SetName("Form1");
  }
  void TearDown() override {
    if (report) report->Free();
    Application()->ProcessMessages();
    owner->Free();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }

  // Prints the report to aFile without dialogs; the file passes qpdf's check.
  void PrintToPdf(const std::string& aFile) {
    report->SetDeviceType("PDF");
    report->SetTextFileName(aFile);
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->PrintReport();
    std::string out;
    EXPECT_EQ(RunPdfTool("check '" + aFile + "'", out), 0) << out;
  }

  // The pages of aFile (0 when it cannot be read).
  Integer PageCount(const std::string& aFile) {
    std::string out;
    if (RunPdfTool("info '" + aFile + "'", out) != 0) return 0;
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 6));
  }

  TComponent* owner = nullptr;
  TppReport* report = nullptr;
};
