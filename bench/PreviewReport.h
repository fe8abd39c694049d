#pragma once
// The report the preview benchmarks page through and search: generated rows
// (tests/report/generation/RowsReport.h), 50 a page in a detail band, and a
// page footer whose label holds the word searched for, once per page; the
// page cache is on, as in the preview. The report is shown in a viewer at
// page 1 when made.
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/report/ppReport.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/preview/viewer/ppScreenDevice.h"
#include "report/preview/viewer/ppViewer.h"
#include "report/preview/search/ppTextSearchDrawCommandHighlighter.h"
#include "report/preview/search/ppTextSearchHighlighter.h"
#include "tests/report/generation/RowsReport.h"

namespace benchpreview {

inline constexpr int kRowsPerPage = 50;
inline const char* const kWord = "zephyr";

// The layout; with aPageOfPages the footer also shows "Page N of M" in a
// report of one pass, so that every page's count is completed in the cache
// as later pages come.
inline std::string Layout(bool aPageOfPages) {
  // 6.35 mm margins leave 276.3 mm of an A4 page above an 8 mm footer: 50
  // rows of 5.5 mm.
  std::string s =
      "object Form1: TComponent\n"
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n"
      "  CachePages = True\n"
      "  DataPipeline = plRows\n"
      "  DeviceType = 'Screen'\n"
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
      "    mmHeight = 5500\n"
      "    object ppId: TppDBText\n"
      "      DataField = 'Id'\n      DataPipeline = plRows\n"
      "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
      "      mmHeight = 4000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 30000\n"
      "    end\n"
      "    object ppName: TppDBText\n"
      "      DataField = 'Name'\n      DataPipeline = plRows\n"
      "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
      "      mmHeight = 4000\n      mmLeft = 32000\n      mmTop = 0\n      mmWidth = 60000\n"
      "    end\n"
      "    object ppDate: TppDBText\n"
      "      DataField = 'Date'\n      DataPipeline = plRows\n"
      "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
      "      mmHeight = 4000\n      mmLeft = 96000\n      mmTop = 0\n      mmWidth = 30000\n"
      "    end\n"
      "  end\n"
      "  object ppFooterBand1: TppFooterBand\n"
      "    mmHeight = 8000\n"
      "    object ppMarker: TppLabel\n"
      "      Caption = 'Printed by zephyr'\n"
      "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
      "      mmHeight = 4000\n      mmLeft = 0\n      mmTop = 0\n      mmWidth = 60000\n"
      "    end\n";
  if (aPageOfPages)
    s += "    object ppPageSet: TppSystemVariable\n"
         "      VarType = vtPageSetDesc\n"
         "      Font.Name = 'Arial'\n      Font.Size = 9\n      Transparent = True\n"
         "      mmHeight = 4000\n      mmLeft = 137300\n      mmTop = 0\n      mmWidth = 60000\n"
         "    end\n";
  s += "  end\n"
       "end\n"
       "end\n";
  return s;
}

// What the benchmarks register before they read a layout or search: the
// layout's classes and the search's highlighter of texts (undone by the
// destructor).
class TPreviewClasses {
 public:
  TPreviewClasses() {
    for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppFooterBand::StaticClass(),
                     TppDBText::StaticClass(), TppLabel::StaticClass(), TppSystemVariable::StaticClass()})
      (void)c;
    ppSetScreenResolutionProvider([] { return 96; });
    TppTextSearchDrawCommandHighlightRegistry::Register(TppDrawText::StaticClass(),
                                                        TppTextSearchSelectionHighlighter::StaticClass());
  }
  ~TPreviewClasses() {
    TppTextSearchDrawCommandHighlightRegistry::UnRegister(TppDrawText::StaticClass(),
                                                          TppTextSearchSelectionHighlighter::StaticClass());
    ppSetScreenResolutionProvider(nullptr);
  }
  TPreviewClasses(const TPreviewClasses&) = delete;
  TPreviewClasses& operator=(const TPreviewClasses&) = delete;
};

// A report of aPages pages shown in a viewer at page 1.
class TShownReport {
 public:
  explicit TShownReport(int aPages, bool aPageOfPages = false) {
    report = ReadRowsLayout(*owner_, aPages * kRowsPerPage, Layout(aPageOfPages));
    form_->SetBorderStyle(bsNone);
    form_->SetClientWidth(1000);
    form_->SetClientHeight(700);
    viewer = new TppViewer(form_.get());
    viewer->SetParent(form_.get());
    viewer->SetAlign(alClient);
    viewer->SetReport(report);
    form_->Show();
    report->PrintToDevices();
  }
  ~TShownReport() {
    form_.reset();
    owner_.reset();
  }
  TShownReport(const TShownReport&) = delete;
  TShownReport& operator=(const TShownReport&) = delete;

  TppReport* report = nullptr;
  TppViewer* viewer = nullptr;

 private:
  TComponentPtr<TComponent> owner_{new TComponent(nullptr)};
  TComponentPtr<TForm> form_{new TForm(nullptr)};
};

}  // namespace benchpreview
