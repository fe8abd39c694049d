// Script bridge of TppCustomReport (registered with the report class).
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTIMembers.h"

// Publishes a report's members to scripts as a table of names bound to getters, setters, methods
// and events. Members() builds the table on its first call and hands out the same one afterwards.
// The indexed properties and GetBand pair two functions: one declares the parameters in a
// TraParamList, the other reads the arguments from such a list by name and stores its answer under
// "Result". The registration object at the end does its work during static initialisation, without
// a call from here.
FOLIAN_IMPLEMENT_CLASS(TraTppCustomReportRTTI, TraTppProducerRTTI, nullptr)

namespace {

// Attached to OnNoData alone; the other events are entered without a parameter declaration. Both
// objects are declared as plain TObject, so the declaration says nothing about the concrete dialog
// or draw command class.
void DeclareNoDataParams(TraParamList& aList) {
  aList.DeclareParam("aDialog", rkObject, TObject::StaticClass());
  aList.DeclareParam("aShowDialog", rkBoolean, nullptr, {}, false, true);
  aList.DeclareParam("aDrawCommand", rkObject, TObject::StaticClass());
  aList.DeclareParam("aAddDrawCommand", rkBoolean, nullptr, {}, false, true);
}

// An indexed list: "Index" in, the item as "Result".
std::function<void(TraParamList&)> IndexedParams(TClass aResultClass) {
  // The class is captured by value because the returned function outlives this call; a reference
  // to the parameter would dangle by the time the function runs.
  return [aResultClass](TraParamList& aList) {
    // The readers of Bands and Groups fetch this parameter by its name as a string, so a rename
    // here must be made there too; the compiler will not notice a mismatch.
    aList.DeclareParam("Index", rkInteger);
    aList.DeclareParam("Result", rkObject, aResultClass);
  };
}

}  // namespace

const TraMemberTable& TraTppCustomReportRTTI::Members() {
  using R = TppCustomReport;
  // A function-local static is initialised once, even with concurrent first calls, and lasts until
  // program exit, so callers may keep the returned reference. Listed() and Kind() apply to the
  // entry just before them in the chain. Two names can share a getter: Page and PageNo both read
  // GetPageNo, but only PageNo is Listed. An entry with a getter alone has no setter for a script
  // to write through.
  static const TraMemberTable table =
      TraMembersOf<R>()
          // Run-time readers.
          .Property("AbsolutePage", &R::GetAbsolutePageNo)
          .Property("AbsolutePageNo", &R::GetAbsolutePageNo).Listed()
          .Property("AbsolutePageCount", &R::GetAbsolutePageCount).Listed()
          .ArrayProperty("Bands", IndexedParams(TppBand::StaticClass()),
                         [](R& r, TraParamList& p) {
                           TppBand* band = r.GetBand(TraParamValue<Integer>(p, "Index"));
                           // The upcast hands TraValue a TObject pointer, in line with the
                           // rkObject kind declared for the result.
                           p.StoreParamValue("Result", TraValue(static_cast<TObject*>(band)));
                         })
          .Listed()
          .Property("BandCount", &R::GetBandCount).Listed()
          .Property("CurrentColumn", &R::GetCurrentColumn).Listed()
          .Property("DonePrinting", &R::GetDonePrinting)
          .Property("Engine", &R::GetEngine)
          .Property("FirstPass", &R::GetFirstPass).Listed()
          .ArrayProperty("Groups", IndexedParams(TObject::StaticClass()),
                         [](R& r, TraParamList& p) {
                           // The list error; groups come with the group classes.
                           r.GetGroup(TraParamValue<Integer>(p, "Index"));
                           p.StoreParamValue("Result", TraValue(static_cast<TObject*>(nullptr)));
                         })
          .Listed()
          .Property("GroupCount", &R::GetGroupCount).Listed()
          .Property("MainReport", &R::GetMainReport).Listed()
          .Property("mmColumnWidth", &R::GetmmColumnWidth)
          .Property("Page", &R::GetPageNo)
          .Property("PageNo", &R::GetPageNo).Listed()
          .Property("PageBandCount", &R::GetPageBandCount).Listed()
          .Property("PageCount", &R::GetPageCount).Listed()
          .Property("ParentReport", &R::GetParentReport)
          .Property("PrintDateTime", &R::GetPrintDateTime).Kind(rkDateTime).Listed()
          .Property("PrintingAsSubReport", &R::GetPrintingAsSubReport)
          .Property("ReportBandCount", &R::GetReportBandCount).Listed()
          .Property("ReportDesigner", [](R&) -> TObject* { return nullptr; })  // no designer exists
          .Property("SecondPass", &R::GetSecondPass).Listed()
          .Property("spColumnWidth", &R::GetspColumnWidth)
          // Settings scripts may write.
          .Property("Modified", &R::GetModified, &R::SetModified)
          .Property("AutoStop", &R::GetAutoStop, &R::SetAutoStop)
          .Property("Columns", &R::GetColumns, &R::SetColumns)
          .Property("ColumnPositions", &R::GetColumnPositions, &R::SetColumnPositions)
          .Property("ColumnWidth", &R::GetColumnWidth, &R::SetColumnWidth)
          .Property("DataPipeline", &R::GetDataPipeline, &R::SetDataPipeline)
          .Property("PageLimit", &R::GetPageLimit, &R::SetPageLimit)
          .Property("PassSetting", &R::GetPassSetting, &R::SetPassSetting)
          .Property("SaveAsTemplate", &R::GetSaveAsTemplate, &R::SetSaveAsTemplate)
          .Property("Units", &R::GetUnits, &R::SetUnits)
          // Methods.
          .Method("CreateDefaultBands", &R::CreateDefaultBands).Listed()
          .Method("Stop", &R::Stop).Listed()
          .Method("PageLimitReached", &R::PageLimitReached).Listed()
          .Method("GetBand",
                  [](R& r, TraParamList& p) {
                    // Bands takes a position in the report's band list; this finds a band by its
                    // type and group index instead.
                    TppBand* band = r.GetBandOfType(TraParamValue<Integer>(p, "BandType"),
                                                    TraParamValue<Integer>(p, "GroupIndex"));
                    p.StoreParamValue("Result", TraValue(static_cast<TObject*>(band)));
                  },
                  [](TraParamList& p) {
                    // The names and kinds must agree with what the function above reads and
                    // stores. The result travels in the same list as the inputs, so it needs a
                    // declaration as well.
                    p.DeclareParam("BandType", rkInteger);
                    p.DeclareParam("GroupIndex", rkInteger);
                    p.DeclareParam("Result", rkObject, TppBand::StaticClass());
                  })
          // Events (the published list names them).
          .Event("OnEndColumn", evEndColumn)
          .Event("OnEndFirstPass", evEndFirstPass)
          .Event("OnEndPage", evEndPage)
          .Event("OnEndSecondPass", evEndSecondPass)
          .Event("OnStartColumn", evStartColumn)
          .Event("OnStartFirstPass", evStartFirstPass)
          .Event("OnStartPage", evStartPage)
          .Event("OnStartSecondPass", evStartSecondPass)
          .Event("OnNoData", evNoData, DeclareNoDataParams)
          .ListEvent("OnPrintingComplete")
          .Table();
  return table;
}

// ---- registration ----------------------------------------------------------------------------------------

namespace {
// Nothing else here names this object: its constructor is what counts. The order of static
// initialisation between translation units is unspecified, so the registration must not depend on
// statics defined elsewhere being ready.
const TraRegistration<TraTppCustomReportRTTI> customReportRTTIRegistration;
}  // namespace
