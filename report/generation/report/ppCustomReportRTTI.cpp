// Script bridge of TppCustomReport (registered with the report class).
#include "platform/core/TextUtils.h"
#include "report/generation/bands/ppBand.h"
#include "report/generation/report/ppCustomEngine.h"
#include "report/generation/report/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"

// Lets scripts see and use a report by name. The listing methods tell which names to show,
// DescribeMember turns one name into a descriptor, and CreateParamList, InvokeMethod,
// ReadPropertyValue and WritePropertyValue then act on it. The constant tables below are the
// shared state: description, reading and writing all look names up in the same property rows, so
// their kinds and access flags agree. Names that are not handled here go on to TraTppProducerRTTI.
// A static object at the end registers the bridge at program start and takes it out again at exit.
FOLIAN_IMPLEMENT_CLASS(TraTppCustomReportRTTI, TraTppProducerRTTI, nullptr)

namespace {

// Pairs the script name of an event with the engine's event number, so that one loop in
// DescribeMember serves all the plain report events.
struct ReportEvent {
  const char* name;
  Integer id;
};
const ReportEvent kReportEvents[] = {
    {"OnEndColumn", evEndColumn},       {"OnEndFirstPass", evEndFirstPass},
    {"OnEndPage", evEndPage},           {"OnEndSecondPass", evEndSecondPass},
    {"OnStartColumn", evStartColumn},   {"OnStartFirstPass", evStartFirstPass},
    {"OnStartPage", evStartPage},       {"OnStartSecondPass", evStartSecondPass},
    {"OnNoData", evNoData},
};

// Run-time readers (read-only) and the settings scripts may write.
const TraPropertyRow kReportProps[] = {
    {"AbsolutePage", rkInteger, true},       {"AbsolutePageNo", rkInteger, true},
    {"AbsolutePageCount", rkInteger, true},  {"BandCount", rkInteger, true},
    {"CurrentColumn", rkInteger, true},      {"DonePrinting", rkBoolean, true},
    {"Engine", rkObject, true},              {"FirstPass", rkBoolean, true},
    {"GroupCount", rkInteger, true},         {"MainReport", rkObject, true},
    {"mmColumnWidth", rkInteger, true},      {"Modified", rkBoolean, false},
    {"Page", rkInteger, true},               {"PageNo", rkInteger, true},
    {"PageBandCount", rkInteger, true},      {"PageCount", rkInteger, true},
    {"ParentReport", rkObject, true},        {"PrintDateTime", rkDateTime, true},
    {"PrintingAsSubReport", rkBoolean, true}, {"ReportBandCount", rkInteger, true},
    {"ReportDesigner", rkObject, true},      {"SecondPass", rkBoolean, true},
    {"spColumnWidth", rkInteger, true},      {"AutoStop", rkBoolean, false},
    {"Columns", rkInteger, false},           {"ColumnPositions", rkObject, false},
    {"ColumnWidth", rkSingle, false},        {"DataPipeline", rkObject, false},
    {"PageLimit", rkInteger, false},         {"PassSetting", rkEnum, false},
    {"SaveAsTemplate", rkBoolean, false},    {"Units", rkEnum, false},
};

// Names added to the listing only. The list is shorter than kReportProps on purpose of lookup:
// Engine or Columns can be described, read and used by name without appearing here, and a name
// added here still needs a row or an array entry to be described.
const char* const kListedProps[] = {"AbsolutePageNo", "AbsolutePageCount", "Bands", "BandCount", "CurrentColumn",
                                    "FirstPass", "Groups", "GroupCount", "MainReport", "PageNo", "PageBandCount",
                                    "PageCount", "PrintDateTime", "ReportBandCount", "SecondPass"};
// Methods that take no parameters. GetBand is kept out because it needs a parameter list, so
// DescribeMember and InvokeMethod handle it in branches of their own and this class does not list
// it.
const char* const kMethods[] = {"CreateDefaultBands", "Stop", "PageLimitReached"};
// Indexed properties. They have no row in kReportProps, so ReadPropertyValue leaves them to the
// base class; an element is fetched through InvokeMethod with an Index parameter.
const char* const kArrays[] = {"Bands", "Groups"};

// Gives the class for an rkObject row. MainReport and ParentReport reach the last line, and so
// would a new object row without a test of its own, which would then be described as a report.
TClass ObjectPropertyClass(const std::string& aName) {
  if (SameText(aName, "Engine")) return TppCustomEngine::StaticClass();
  if (SameText(aName, "ColumnPositions")) return TStrings::StaticClass();
  if (SameText(aName, "DataPipeline")) return TppDataPipeline::StaticClass();
  if (SameText(aName, "ReportDesigner")) return TObject::StaticClass();
  return TppCustomReport::StaticClass();
}

}  // namespace

void TraTppCustomReportRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppProducerRTTI::ListMemberNames(aClass, aNames);
  for (const char* name : kListedProps) ppAddPropertyName(aNames, name);
  for (const char* name : kMethods) ppAddMethodName(aNames, name);
}

void TraTppCustomReportRTTI::ListEventNames(TClass aClass, TStrings* aNames) const {
  TraTppProducerRTTI::ListEventNames(aClass, aNames);
  // The base listing may already hold this name, so it is added only when IndexOf finds nothing;
  // otherwise it would show twice.
  if (aNames->IndexOf("OnPrintingComplete") < 0) aNames->Add("OnPrintingComplete");
}

TClass TraTppCustomReportRTTI::DescribedClass() const { return TppCustomReport::StaticClass(); }

bool TraTppCustomReportRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                            TraMemberDescriptor& aDesc) const {
  // The tables are searched in turn and the first match fills the descriptor. It gets the spelling
  // of the table, not the one the script used.
  for (const ReportEvent& e : kReportEvents) {
    if (!SameText(aName, e.name)) continue;
    // The flag is true for OnNoData alone, the one event of this table for which CreateParamList
    // builds a list here.
    DescribeEvent(e.name, e.id, e.id == evNoData, aDesc);
    return true;
  }
  for (const char* name : kArrays) {
    if (!SameText(aName, name)) continue;
    DescribeArrayProperty(name, aDesc);
    return true;
  }
  for (const char* name : kMethods) {
    if (!SameText(aName, name)) continue;
    DescribeMethod(name, false, aDesc);
    return true;
  }
  if (SameText(aName, "GetBand")) {
    DescribeMethod("GetBand", true, aDesc);
    return true;
  }
  // Object rows also need a class and enum rows a type name, so the kind picks the call. The table
  // has two enum rows, Units and PassSetting; a third would be described as TppPassSettingType
  // unless the choice is extended.
  if (const TraPropertyRow* p = TraFindPropertyRow(kReportProps, aName)) {
    if (p->kind == rkObject) DescribeClassProperty(p->name, ObjectPropertyClass(p->name), p->readOnly, aDesc);
    else if (p->kind == rkEnum)
      DescribeEnumProperty(p->name, SameText(aName, "Units") ? "TppUnitType" : "TppPassSettingType", p->readOnly,
                           aDesc);
    else DescribeProperty(p->name, p->kind, p->readOnly, aDesc);
    return true;
  }
  return TraTppProducerRTTI::DescribeMember(aClass, aName, aDesc);
}

// Builds a new list that the caller owns. The names declared for GetBand and the arrays are the
// keys InvokeMethod fetches and stores by, so a name changed here must change there too.
std::unique_ptr<TraParamList> TraTppCustomReportRTTI::CreateParamList(const std::string& aName) const {
  if (SameText(aName, "OnNoData")) {
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("aDialog", rkObject, TObject::StaticClass());
    // A handler may change this flag and aAddDrawCommand: the engine passes both to DoOnNoData by
    // reference and acts on them afterwards.
    list->DeclareParam("aShowDialog", rkBoolean, nullptr, {}, false, true);
    list->DeclareParam("aDrawCommand", rkObject, TObject::StaticClass());
    list->DeclareParam("aAddDrawCommand", rkBoolean, nullptr, {}, false, true);
    return list;
  }
  if (SameText(aName, "GetBand")) {
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("BandType", rkInteger);
    list->DeclareParam("GroupIndex", rkInteger);
    list->DeclareParam("Result", rkObject, TppBand::StaticClass());
    return list;
  }
  for (const char* name : kArrays) {
    if (!SameText(aName, name)) continue;
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Index", rkInteger);
    // Only Bands promises a band as its element; Groups is declared with the general TObject.
    list->DeclareParam("Result", rkObject, SameText(name, "Bands") ? TppBand::StaticClass() : TObject::StaticClass());
    return list;
  }
  return TraTppProducerRTTI::CreateParamList(aName);
}

// Runs methods and also fetches array elements. GetBand and the arrays need aParams; with a null
// list they fall through to the base class, as does an object that is not a report.
bool TraTppCustomReportRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  auto* report = dynamic_cast<TppCustomReport*>(aObject);
  if (!report) return TraTppProducerRTTI::InvokeMethod(aObject, aName, aParams);
  if (SameText(aName, "CreateDefaultBands")) {
    report->CreateDefaultBands();
  } else if (SameText(aName, "Stop")) {
    report->Stop();
  } else if (SameText(aName, "PageLimitReached")) {
    report->PageLimitReached();
  } else if (aParams && SameText(aName, "GetBand")) {
    // The script method GetBand looks a band up by type and group through GetBandOfType, whereas
    // the report's own GetBand, which takes a position, serves the Bands array below.
    const TraValue type = aParams->FetchParamValue("BandType");
    const TraValue group = aParams->FetchParamValue("GroupIndex");
    // Both values are checked before std::get unpacks them, because std::get throws
    // std::bad_variant_access when the value holds another type.
    TraCheckValue(rkInteger, type);
    TraCheckValue(rkInteger, group);
    aParams->StoreParamValue(
        "Result", TraValue(static_cast<TObject*>(report->GetBandOfType(std::get<Integer>(type), std::get<Integer>(group)))));
  } else if (aParams && (SameText(aName, "Bands") || SameText(aName, "Groups"))) {
    const TraValue index = aParams->FetchParamValue("Index");
    TraCheckValue(rkInteger, index);
    const Integer i = std::get<Integer>(index);
    TObject* result = nullptr;
    if (SameText(aName, "Bands")) result = report->GetBand(i);
    else report->GetGroup(i);  // the list error; groups come with the group classes
    aParams->StoreParamValue("Result", TraValue(result));
  } else {
    return TraTppProducerRTTI::InvokeMethod(aObject, aName, aParams);
  }
  return true;
}

bool TraTppCustomReportRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* r = dynamic_cast<TppCustomReport*>(aObject);
  // The row lookup guards the chain below. Its last branch takes whatever is left as Units, so a
  // new row without a branch of its own would read as the unit setting.
  if (!r || !TraFindPropertyRow(kReportProps, aName))
    return TraTppProducerRTTI::ReadPropertyValue(aObject, aName, aValue);
  // AbsolutePage and AbsolutePageNo are two names for one value, as are Page and PageNo further
  // down.
  if (SameText(aName, "AbsolutePage") || SameText(aName, "AbsolutePageNo")) aValue = r->GetAbsolutePageNo();
  else if (SameText(aName, "AbsolutePageCount")) aValue = r->GetAbsolutePageCount();
  else if (SameText(aName, "BandCount")) aValue = r->GetBandCount();
  else if (SameText(aName, "CurrentColumn")) aValue = r->GetCurrentColumn();
  else if (SameText(aName, "DonePrinting")) aValue = r->GetDonePrinting();
  else if (SameText(aName, "Engine")) aValue = static_cast<TObject*>(r->GetEngine());
  else if (SameText(aName, "FirstPass")) aValue = r->GetFirstPass();
  else if (SameText(aName, "GroupCount")) aValue = r->GetGroupCount();
  else if (SameText(aName, "MainReport")) aValue = static_cast<TObject*>(r->GetMainReport());
  else if (SameText(aName, "mmColumnWidth")) aValue = r->GetmmColumnWidth();
  else if (SameText(aName, "Modified")) aValue = r->GetModified();
  else if (SameText(aName, "Page") || SameText(aName, "PageNo")) aValue = r->GetPageNo();
  else if (SameText(aName, "PageBandCount")) aValue = r->GetPageBandCount();
  else if (SameText(aName, "PageCount")) aValue = r->GetPageCount();
  else if (SameText(aName, "ParentReport")) aValue = static_cast<TObject*>(r->GetParentReport());
  else if (SameText(aName, "PrintDateTime")) aValue = static_cast<Double>(r->GetPrintDateTime());
  else if (SameText(aName, "PrintingAsSubReport")) aValue = r->GetPrintingAsSubReport();
  else if (SameText(aName, "ReportBandCount")) aValue = r->GetReportBandCount();
  else if (SameText(aName, "ReportDesigner")) aValue = static_cast<TObject*>(nullptr);  // no designer exists
  else if (SameText(aName, "SecondPass")) aValue = r->GetSecondPass();
  else if (SameText(aName, "spColumnWidth")) aValue = r->GetspColumnWidth();
  else if (SameText(aName, "AutoStop")) aValue = r->GetAutoStop();
  else if (SameText(aName, "Columns")) aValue = r->GetColumns();
  else if (SameText(aName, "ColumnPositions")) aValue = static_cast<TObject*>(r->GetColumnPositions());
  else if (SameText(aName, "ColumnWidth")) aValue = r->GetColumnWidth();
  else if (SameText(aName, "DataPipeline")) aValue = static_cast<TObject*>(r->GetDataPipeline());
  else if (SameText(aName, "PageLimit")) aValue = r->GetPageLimit();
  else if (SameText(aName, "PassSetting")) aValue = static_cast<Integer>(r->GetPassSetting());
  else if (SameText(aName, "SaveAsTemplate")) aValue = r->GetSaveAsTemplate();
  else aValue = static_cast<Integer>(r->GetUnits());
  // A value has been set on every path to here. Enums were stored as their Integer ordinals, the
  // form WritePropertyValue takes back, and objects as TObject pointers.
  return true;
}

bool TraTppCustomReportRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                                const TraValue& aValue) const {
  auto* r = dynamic_cast<TppCustomReport*>(aObject);
  // The row is null both for an object that is not a report and for an unknown name, so one test
  // sends either case to the base class.
  const TraPropertyRow* row = r ? TraFindPropertyRow(kReportProps, aName) : nullptr;
  if (!row) return TraTppProducerRTTI::WritePropertyValue(aObject, aName, aValue);
  // A read-only name such as PageCount ends here with false; the base class is not asked.
  if (row->readOnly) return false;
  // The kind in the row decides what is accepted, and each std::get below must ask for the type
  // that belongs to that kind.
  TraCheckValue(row->kind, aValue);
  if (SameText(aName, "Modified")) {
    r->SetModified(std::get<bool>(aValue));
  } else if (SameText(aName, "AutoStop")) {
    r->SetAutoStop(std::get<bool>(aValue));
  } else if (SameText(aName, "Columns")) {
    r->SetColumns(std::get<Integer>(aValue));
  } else if (SameText(aName, "ColumnPositions")) {
    TObject* o = std::get<TObject*>(aValue);
    auto* strings = dynamic_cast<TStrings*>(o);
    // A null object passes and hands SetColumnPositions a null pointer. Only a non-null object of
    // another class is refused, which the failed cast alone could not tell apart from null.
    if (o && !strings) ppRTTIDetail::RaiseWrongValue(rkObject);
    r->SetColumnPositions(strings);
  } else if (SameText(aName, "ColumnWidth")) {
    r->SetColumnWidth(std::get<Single>(aValue));
  } else if (SameText(aName, "DataPipeline")) {
    TObject* o = std::get<TObject*>(aValue);
    auto* pipeline = dynamic_cast<TppDataPipeline*>(o);
    // The same rule as for ColumnPositions: null goes through to SetDataPipeline, while an object
    // that is not a pipeline raises.
    if (o && !pipeline) ppRTTIDetail::RaiseWrongValue(rkObject);
    r->SetDataPipeline(pipeline);
  } else if (SameText(aName, "PageLimit")) {
    r->SetPageLimit(std::get<Integer>(aValue));
  } else if (SameText(aName, "PassSetting")) {
    const Integer pass = std::get<Integer>(aValue);
    // The kind check does not limit the number, so the range is tested before the cast. Both ends
    // are allowed: psOnePass and psTwoPass pass, psTwoPass + 1 raises and leaves the report
    // unchanged.
    if (pass < psOnePass || pass > psTwoPass) ppRTTIDetail::RaiseWrongValue(rkEnum);
    r->SetPassSetting(static_cast<TppPassSettingType>(pass));
  } else if (SameText(aName, "SaveAsTemplate")) {
    r->SetSaveAsTemplate(std::get<bool>(aValue));
  } else {
    // Units, the only writable row left. A new writable row needs its own branch above, or its
    // value would be taken as a unit.
    const Integer unit = std::get<Integer>(aValue);
    if (unit < utScreenPixels || unit > utMMThousandths) ppRTTIDetail::RaiseWrongValue(rkEnum);
    r->SetUnits(static_cast<TppUnitType>(unit));
  }
  return true;
}

// ---- registration ----------------------------------------------------------------------------------------

namespace {
// The constructor runs during static initialization and the destructor at program exit, so the one
// object below keeps the bridge registered in between. Both ask ppRTTIInstance for the same bridge
// type.
struct TppCustomReportRTTIRegistration {
  TppCustomReportRTTIRegistration() { ppRegisterRTTIClass(ppRTTIInstance<TraTppCustomReportRTTI>()); }
  ~TppCustomReportRTTIRegistration() { ppUnregisterRTTIClass(ppRTTIInstance<TraTppCustomReportRTTI>()); }
} customReportRTTIRegistration;
}  // namespace
