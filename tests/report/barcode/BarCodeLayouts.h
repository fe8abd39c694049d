#pragma once
// Report layouts with barcodes, as text, for the barcode tests and the
// benchmark that prints a barcode per row (no test framework needed).
#include <string>

#include "platform/core/Types.h"

// The opening of a report layout on A4 paper with 10 mm margins, in
// millimetres, with aLines among its properties; its bands follow.
inline std::string A4Report(const std::string& aLines) {
  return "object ppReport1: TppReport\n" + aLines +
         "  PrinterSetup.mmMarginBottom = 10000\n"
         "  PrinterSetup.mmMarginLeft = 10000\n"
         "  PrinterSetup.mmMarginRight = 10000\n"
         "  PrinterSetup.mmMarginTop = 10000\n"
         "  PrinterSetup.mmPaperHeight = 297000\n"
         "  PrinterSetup.mmPaperWidth = 210000\n"
         "  Units = utMillimeters\n"
         "  Version = '10.09'\n";
}

// The layout of a report over pipeline aPipeline with a data-aware barcode
// of aType on field aField in a detail band of aBandHeight.
inline std::string BarCodeDataLayout(const std::string& aPipeline, const std::string& aType, Integer aBandHeight,
                                     const std::string& aField = "Code") {
  return A4Report("  AutoStop = False\n"
                  "  DataPipeline = " + aPipeline + "\n") +
         "  object ppDetailBand1: TppDetailBand\n"
         "    mmHeight = " + std::to_string(aBandHeight) + "\n"
         "    object ppDBBarCode1: TppDBBarCode\n"
         "      BarCodeType = " + aType + "\n" +
         (aType == "bcCode128" ? "      AutoEncode = True\n" : "") +
         "      DataField = '" + aField + "'\n"
         "      DataPipeline = " + aPipeline + "\n"
         "      mmLeft = 10000\n"
         "      mmTop = 1000\n"
         "    end\n"
         "  end\n"
         "end\n";
}
