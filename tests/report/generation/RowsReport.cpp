/*
 * Builds a report layout as object text, then turns that text into live components on a form. Text
 * and Field write single objects, and RowsReportLayout nests them in bands, a group, a report and
 * the form. ReadRowsReport passes the result to ReadRowsLayout, which first puts the pipeline on
 * the form, so that the layout's references to plRows have a target, and then converts and reads
 * the text. Form, pipeline and report are tied together by name, so Form1, plRows and ppReport1
 * must stay the same in the layout and the reading code.
 */
#include "RowsReport.h"

#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/ObjectText.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/data/ppVar.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/report/ppReport.h"

// The null last argument supplies no property builder; the row count and the fields are set by
// calls in ReadRowsLayout.
FOLIAN_IMPLEMENT_CLASS(TRowsPipeline, TppDataPipeline, nullptr)

namespace {

// Sizes are in thousandths of a millimetre, and the top is fixed at 0. aExtra goes in unchanged,
// so it must bring its own indentation and end each property with a newline.
std::string Text(const std::string& aClass, const std::string& aName, const std::string& aExtra, int aLeft,
                 int aWidth, int aHeight, const std::string& aIndent) {
  std::string s = aIndent + "object " + aName + ": " + aClass + "\n";
  s += aExtra;
  s += aIndent + "  Font.Name = 'Arial'\n" + aIndent + "  Font.Size = 9\n" + aIndent + "  Transparent = True\n";
  s += aIndent + "  mmHeight = " + std::to_string(aHeight) + "\n" + aIndent + "  mmLeft = " + std::to_string(aLeft) +
       "\n" + aIndent + "  mmTop = 0\n" + aIndent + "  mmWidth = " + std::to_string(aWidth) + "\n";
  return s + aIndent + "end\n";
}

// aField and aFormat are put between quotes unescaped, so neither may contain an apostrophe. An
// empty aFormat leaves DisplayFormat out.
std::string Field(const std::string& aName, const std::string& aField, int aLeft, bool aRight,
                  const std::string& aFormat) {
  std::string extra = "    DataField = '" + aField + "'\n    DataPipeline = plRows\n";
  if (aRight) extra += "    TextAlignment = taRightJustified\n";
  if (!aFormat.empty()) extra += "    DisplayFormat = '" + aFormat + "'\n";
  return Text("TppDBText", aName, extra, aLeft, 30000, 4000, "    ");
}

}  // namespace

std::string RowsReportLayout(const std::string& aDeviceType) {
  std::string s =
      "object Form1: TComponent\n"
      "object ppReport1: TppReport\n"
      "  AutoStop = False\n"
      "  DataPipeline = plRows\n"
      "  DeviceType = '" + aDeviceType + "'\n"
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
  // Columns start 32000 apart and are 30000 wide, which leaves 2 mm between them. The last ends at
  // 190000, inside the printable width of 210000 - 2 * 6350 = 197300.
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
  // 137300 + 60000 = 197300, so the right-justified text ends at the right margin.
  s += Text("TppSystemVariable", "ppPageSet", "    VarType = vtPageSetDesc\n    TextAlignment = taRightJustified\n",
            137300, 60000, 4000, "    ");
  // The break field is the row index divided by kGroupRows: index 49 gives 0 and index 50 gives 1,
  // so 120 rows form groups of 50, 50 and 20.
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
  // Left and width equal those of ppAmount, which puts the sum under the amounts it adds up.
  total += Text("TppDBCalc", "ppGroupSum",
                "        DataField = 'Amount'\n        DataPipeline = plRows\n        DisplayFormat = '#,0.00'\n"
                "        ResetGroup = ppGroup1\n        TextAlignment = taRightJustified\n        Font.Style = [fsBold]\n",
                160000, 30000, 4000, "      ");
  s += total;
  // Closes the footer band, the group, the report and the form, in that order.
  s += "    end\n  end\nend\nend\n";
  return s;
}


TppReport* ReadRowsReport(TComponent& aForm, int aRows, const std::string& aDeviceType) {
  // The classes the layout names are linked in by naming them.
  for (TClass c : {TppReport::StaticClass(), TppDetailBand::StaticClass(), TppDBText::StaticClass(),
                   TppDBCalc::StaticClass(), TppLabel::StaticClass(), TppLine::StaticClass(),
                   TppSystemVariable::StaticClass(), TppGroup::StaticClass(), TppGroupHeaderBand::StaticClass()})
    (void)c;
  return ReadRowsLayout(aForm, aRows, RowsReportLayout(aDeviceType));
}

// Each call creates another plRows, so pass a form that has none yet. The form owns the pipeline.
TppReport* ReadRowsLayout(TComponent& aForm, int aRows, const std::string& aLayoutText) {
  aForm.SetName("Form1");
  auto* pipeline = new TRowsPipeline(&aForm);
  pipeline->SetName("plRows");
  pipeline->SetRowCount(aRows);
  // CreateFields appends without checking for existing fields, so a second call would double them.
  pipeline->CreateFields();
  TStringStream text(aLayoutText);
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  // Writing left the stream at its end; reading has to start from the beginning.
  binary.SetPosition(0);
  ReadComponent(binary, &aForm);
  return dynamic_cast<TppReport*>(aForm.FindComponent("ppReport1"));
}
