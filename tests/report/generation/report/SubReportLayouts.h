#pragma once
// Layouts in text form for the subreport tests: a report over the customers
// pipeline "plCustomers" whose detail band holds a subreport walking the
// lines pipeline "plLines" (linked by the customer's id), and the data
// itself: customers C1.. with their lines L<customer>.<n>.
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/core/Variant.h"
#include "tests/report/generation/DataLayoutSupport.h"

namespace subreportlayouts {

inline std::string DBText(const std::string& aName, const std::string& aPipeline, const std::string& aField,
                          Integer aTop, Integer aLeft = 2000) {
  return "object pp" + aName + ": TppDBText\n  UserName = '" + aName + "'\n  DataField = '" + aField +
         "'\n  DataPipeline = " + aPipeline +
         "\n  Font.Name = 'Arial'\n  Font.Size = 10\n  Transparent = True\n  mmHeight = 5000\n  mmLeft = " +
         std::to_string(aLeft) + "\n  mmTop = " + std::to_string(aTop) + "\n  mmWidth = 40000\nend\n";
}

// Indents every line of aText by aSpaces.
inline std::string Indent(const std::string& aText, int aSpaces) {
  std::string out;
  const std::string pad(static_cast<size_t>(aSpaces), ' ');
  size_t start = 0;
  while (start < aText.size()) {
    const size_t end = aText.find('\n', start);
    out += pad + aText.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A page of 210 x 100 mm with 10 mm margins: 80 mm of print height.
inline const std::string kPage =
    "PrinterSetup.mmMarginBottom = 10000\nPrinterSetup.mmMarginLeft = 10000\nPrinterSetup.mmMarginRight = 10000\n"
    "PrinterSetup.mmMarginTop = 10000\nPrinterSetup.mmPaperHeight = 100000\nPrinterSetup.mmPaperWidth = 210000\n"
    "Units = utMillimeters\n";

// A subreport of aSettings whose child report (aChildSettings) walks
// aPipeline with a detail band of 5 mm (aChildDetailSettings) holding
// aChildContents (and aChildBands before it).
inline std::string SubReport(const std::string& aName, const std::string& aSettings, const std::string& aPipeline,
                             const std::string& aChildContents, const std::string& aChildBands = "",
                             const std::string& aChildSettings = "", const std::string& aChildDetailSettings = "") {
  return "object pp" + aName + ": TppSubReport\n  UserName = '" + aName + "'\n" + Indent(aSettings, 2) +
         "  object pp" + aName + "Child: TppChildReport\n    AutoStop = False\n    Version = '10.09'\n" +
         Indent(aChildSettings, 4) + "    DataPipeline = " + aPipeline + "\n" + Indent(kPage, 4) +
         Indent(aChildBands, 4) + "    object pp" + aName + "Detail: TppDetailBand\n" +
         Indent(aChildDetailSettings, 6) + "      mmHeight = 5000\n" + Indent(aChildContents, 6) +
         "    end\n  end\nend\n";
}

// A report over plCustomers (aSettings) whose detail band (aDetailSettings)
// holds aContents.
inline std::string Report(const std::string& aDetailSettings, const std::string& aContents,
                          const std::string& aBands = "", const std::string& aSettings = "") {
  return "object ppReport1: TppReport\n  AutoStop = False\n  DataPipeline = plCustomers\n  Version = '10.09'\n" +
         Indent(kPage, 2) + Indent(aSettings, 2) + Indent(aBands, 2) +
         "  object ppDetailBand1: TppDetailBand\n" + Indent(aDetailSettings, 4) + Indent(aContents, 4) +
         "  end\nend\n";
}

// Customers with 3, 25 and 1 lines, each customer's lines a section of
// their own: a header band with "Page N of M" of the section and 15 lines a
// page.
inline std::string SectionsLayout(const std::string& aReportSettings = "PassSetting = psTwoPass\n") {
  const std::string header =
      "object ppSectionHeader: TppHeaderBand\n  mmHeight = 5000\n"
      "  object ppPageSet: TppSystemVariable\n    UserName = 'PageSet'\n    VarType = vtPageSetDesc\n"
      "    Font.Name = 'Arial'\n    Font.Size = 10\n    Transparent = True\n    mmHeight = 5000\n"
      "    mmLeft = 100000\n    mmTop = 0\n    mmWidth = 50000\n  end\nend\n";
  return Report("mmHeight = 5000\n",
                SubReport("Section", "PrintBehavior = pbSection\nmmHeight = 5000\nmmLeft = 0\nmmTop = 0\nmmWidth = 190000\n",
                          "plLines", DBText("Item", "plLines", "Item", 0, 20000), header),
                "", aReportSettings);
}

// Customers whose lines print below them on a click on the customer's name.
inline std::string DrillDownLayout(const std::string& aSubReportSettings, const std::string& aReportSettings) {
  return Report("PrintHeight = phDynamic\nmmHeight = 12000\n",
                DBText("Name", "plCustomers", "Name", 0) +
                    SubReport("Lines",
                              "DrillDownComponent = ppName\nmmHeight = 5000\nmmLeft = 0\nmmTop = 6000\n"
                              "mmWidth = 190000\n" + aSubReportSettings,
                              "plLines", DBText("Item", "plLines", "Item", 0, 20000)),
                "", aReportSettings);
}

// The customers pipeline plCustomers (Id, Name) and the lines pipeline
// plLines (CustId, Item) on aOwner: aCustomers customers C1.. with aLines[c-1]
// lines each, L<c>.<n>; the lines follow their customer.
struct TCustomerData {
  TMemoryPipeline* customers = nullptr;
  TMemoryPipeline* lines = nullptr;
};

inline TCustomerData MakeCustomerData(TComponent* aOwner, int aCustomers, const std::vector<int>& aLines) {
  std::vector<std::vector<Variant>> customers, lines;
  for (int c = 1; c <= aCustomers; ++c) {
    customers.push_back({Variant(c), Variant("C" + std::to_string(c))});
    for (int n = 1; n <= aLines[static_cast<size_t>(c - 1)]; ++n)
      lines.push_back({Variant(c), Variant("L" + std::to_string(c) + "." + std::to_string(n))});
  }
  TCustomerData data;
  data.customers = NewDataPipeline(aOwner, "plCustomers", {{"Id"}, {"Name"}}, customers);
  data.lines = NewDataPipeline(aOwner, "plLines", {{"CustId"}, {"Item"}}, lines);
  data.lines->AddLink(data.customers, "Id", "CustId");
  return data;
}

}  // namespace subreportlayouts
