// Script bridges of the banded report and the report component (registered
// with the report classes in ppReport.cpp).
#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/bands/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppASField.h"
#include "report/model/ppCache.h"
#include "report/model/ppUserInterface.h"
#include "report/model/ppParameter.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppOutlineNode.h"

namespace {

// The band properties: each name also answers with the suffix "Band".
struct BandProp {
  const char* name;
  Integer bandType;
  TClass (*bandClass)();
};
const BandProp kBandProps[] = {
    {"ColumnHeader", 2, &TppColumnHeaderBand::StaticClass}, {"ColumnFooter", 6, &TppColumnFooterBand::StaticClass},
    {"Title", 1, &TppTitleBand::StaticClass},               {"Header", 0, &TppHeaderBand::StaticClass},
    {"Detail", 4, &TppDetailBand::StaticClass},             {"Footer", 8, &TppFooterBand::StaticClass},
    {"Summary", 7, &TppSummaryBand::StaticClass},
};

bool HasBandSuffix(const std::string& aName, const std::string& aBase) {
  return SameText(aName, aBase) || SameText(aName, aBase + "Band");
}

const BandProp* FindBandProp(const std::string& aName) {
  for (const BandProp& p : kBandProps)
    if (HasBandSuffix(aName, p.name)) return &p;
  return nullptr;
}

// "GroupHeader" / "GroupHeaderBand" gives 3, the footer 5, anything else -1.
Integer GroupBandType(const std::string& aName) {
  if (HasBandSuffix(aName, "GroupHeader")) return 3;
  if (HasBandSuffix(aName, "GroupFooter")) return 5;
  return -1;
}

const TraPropertyRow kReportProps[] = {
    {"PreviewForm", rkObject, true},
    {"Parameters", rkObject, false},
    {"ActiveReport", rkObject, true},
    {"AutoSearchDialog", rkObject, true},
    {"AutoSearchDescription", rkString, true},
    {"AutoSearchFieldCount", rkInteger, true},
    {"CacheManager", rkObject, true},
    {"CachePages", rkBoolean, false},
    {"GetAutoSearchDescriptionAsString", rkString, true},
};

TClass ReportPropClass(const std::string& aName) {
  if (SameText(aName, "PreviewForm")) return ppDialogClass(ppPreviewerClass);
  if (SameText(aName, "Parameters")) return TppParameterList::StaticClass();
  if (SameText(aName, "ActiveReport")) return TppCustomReport::StaticClass();
  if (SameText(aName, "AutoSearchDialog")) return ppDialogClass(ppAutoSearchDialogClass);
  return TppCacheManager::StaticClass();
}

const char* const kReportMethods[] = {"AutoSearchCriteriaByName", "CreateAutoSearchCriteria",
                                      "GetAutoSearchDescriptionLines", "DisplayAutoSearchDialog"};

struct ReportEvent {
  const char* name;
  Integer id;
  bool hasParams;
};
const ReportEvent kReportEvents[] = {
    {"AfterOpenDataPipelines", evAfterOpenDataPipelines, false},
    {"BeforeOpenDataPipelines", evBeforeOpenDataPipelines, false},
    {"BeforeAutoSearchDialogCreate", evBeforeAutoSearchDialogCreate, false},
    {"AfterAutoSearchDialogCreate", evAfterAutoSearchDialogCreate, false},
    {"OnAutoSearchDialogClose", evAutoSearchDialogClose, false},
    {"OnGetAutoSearchValues", evGetAutoSearchValues, false},
    {"OnInitializeParameters", evInitializeParameters, true},
    {"OnOutlineNodeCreate", evOutlineNodeCreate, true},
};

std::string FetchString(const TraParamList& aParams, const char* aName) {
  const TraValue v = aParams.FetchParamValue(aName);
  TraCheckValue(rkString, v);
  return std::get<std::string>(v);
}

}  // namespace

// ---- TraTppBandedReportRTTI -----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppBandedReportRTTI, TraTppCustomReportRTTI, nullptr)

void TraTppBandedReportRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppCustomReportRTTI::ListMemberNames(aClass, aNames);
  for (const BandProp& p : kBandProps) ppAddPropertyName(aNames, p.name);
  ppAddMethodName(aNames, "GroupHeader");
  ppAddMethodName(aNames, "GroupFooter");
}

TClass TraTppBandedReportRTTI::DescribedClass() const { return TppBandedReport::StaticClass(); }

bool TraTppBandedReportRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                            TraMemberDescriptor& aDesc) const {
  if (const BandProp* p = FindBandProp(aName)) {
    DescribeClassProperty(aName, p->bandClass(), true, aDesc);
    return true;
  }
  if (GroupBandType(aName) >= 0) {
    DescribeMethod(aName, true, aDesc);
    return true;
  }
  return TraTppCustomReportRTTI::DescribeMember(aClass, aName, aDesc);
}

std::unique_ptr<TraParamList> TraTppBandedReportRTTI::CreateParamList(const std::string& aName) const {
  if (GroupBandType(aName) < 0) return TraTppCustomReportRTTI::CreateParamList(aName);
  auto list = std::make_unique<TraParamList>();
  list->DeclareParam("Index", rkInteger);
  list->DeclareParam("Result", rkObject, TppBand::StaticClass());
  return list;
}

bool TraTppBandedReportRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  auto* report = dynamic_cast<TppBandedReport*>(aObject);
  const Integer bandType = GroupBandType(aName);
  if (!report || bandType < 0 || !aParams) return TraTppCustomReportRTTI::InvokeMethod(aObject, aName, aParams);
  const TraValue index = aParams->FetchParamValue("Index");
  TraCheckValue(rkInteger, index);
  const Integer i = std::get<Integer>(index);
  TppBand* band = bandType == 3 ? report->GetGroupHeaderBand(i) : report->GetGroupFooterBand(i);
  aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(band)));
  return true;
}

bool TraTppBandedReportRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* report = dynamic_cast<TppBandedReport*>(aObject);
  const BandProp* p = FindBandProp(aName);
  if (!report || !p) return TraTppCustomReportRTTI::ReadPropertyValue(aObject, aName, aValue);
  TppBand* band = p->bandType == 4 ? report->GetDetailBand() : report->GetBandOfType(p->bandType);
  aValue = static_cast<TObject*>(band);
  return true;
}

bool TraTppBandedReportRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                                const TraValue& aValue) const {
  if (dynamic_cast<TppBandedReport*>(aObject) && FindBandProp(aName)) return false;
  return TraTppCustomReportRTTI::WritePropertyValue(aObject, aName, aValue);
}

// ---- TraTppReportRTTI ------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppReportRTTI, TraTppBandedReportRTTI, nullptr)

void TraTppReportRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppBandedReportRTTI::ListMemberNames(aClass, aNames);
  TraAddPropertyNames(kReportProps, aNames);
  ppAddPropertyName(aNames, "AutoSearchFields");
  for (const char* name : kReportMethods) ppAddMethodName(aNames, name);
}

void TraTppReportRTTI::ListEventNames(TClass aClass, TStrings* aNames) const {
  TraTppBandedReportRTTI::ListEventNames(aClass, aNames);
  for (const ReportEvent& e : kReportEvents)
    if (aNames->IndexOf(e.name) < 0) aNames->Add(e.name);
}

TClass TraTppReportRTTI::DescribedClass() const { return TppReport::StaticClass(); }

bool TraTppReportRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  for (const ReportEvent& e : kReportEvents) {
    if (!SameText(aName, e.name)) continue;
    DescribeEvent(e.name, e.id, e.hasParams, aDesc);
    return true;
  }
  for (const char* name : kReportMethods) {
    if (!SameText(aName, name)) continue;
    DescribeMethod(name, true, aDesc);
    return true;
  }
  if (SameText(aName, "AutoSearchFields")) {
    DescribeArrayProperty("AutoSearchFields", aDesc);
    return true;
  }
  if (const TraPropertyRow* p = TraFindPropertyRow(kReportProps, aName)) {
    if (p->kind == rkObject) DescribeClassProperty(p->name, ReportPropClass(p->name), p->readOnly, aDesc);
    else DescribeProperty(p->name, p->kind, p->readOnly, aDesc);
    return true;
  }
  return TraTppBandedReportRTTI::DescribeMember(aClass, aName, aDesc);
}

std::unique_ptr<TraParamList> TraTppReportRTTI::CreateParamList(const std::string& aName) const {
  auto list = std::make_unique<TraParamList>();
  const TClass fieldClass = TppAutoSearchField::StaticClass();
  if (SameText(aName, "AutoSearchFields")) {
    list->DeclareParam("Index", rkInteger);
    list->DeclareParam("Result", rkObject, fieldClass);
  } else if (SameText(aName, "AutoSearchCriteriaByName")) {
    list->DeclareParam("aDataPipelineName", rkString);
    list->DeclareParam("aFieldName", rkString);
    list->DeclareParam("Result", rkObject, fieldClass);
  } else if (SameText(aName, "CreateAutoSearchCriteria")) {
    list->DeclareParam("aDataPipelineName", rkString);
    list->DeclareParam("aFieldName", rkString);
    list->DeclareParam("aOperator", rkEnum, nullptr, "TppSearchOperatorType");
    list->DeclareParam("aExpression", rkString);
    list->DeclareParam("aMandatory", rkBoolean);
    list->DeclareParam("Result", rkObject, fieldClass);
  } else if (SameText(aName, "GetAutoSearchDescriptionLines")) {
    list->DeclareParam("aLines", rkObject, TStrings::StaticClass());
  } else if (SameText(aName, "DisplayAutoSearchDialog")) {
    list->DeclareParam("Result", rkBoolean);
  } else if (SameText(aName, "OnInitializeParameters")) {
    list->DeclareParam("aCancel", rkBoolean, nullptr, {}, false, true);
  } else if (SameText(aName, "OnOutlineNodeCreate")) {
    list->DeclareParam("NodeCreator", rkObject, TObject::StaticClass());
    list->DeclareParam("Node", rkObject, TppOutlineNode::StaticClass());
    list->DeclareParam("Accept", rkBoolean, nullptr, {}, false, true);
  } else {
    return TraTppBandedReportRTTI::CreateParamList(aName);
  }
  return list;
}

bool TraTppReportRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  auto* report = dynamic_cast<TppReport*>(aObject);
  bool ours = SameText(aName, "AutoSearchFields");
  for (const char* name : kReportMethods) ours = ours || SameText(aName, name);
  if (!report || !ours) return TraTppBandedReportRTTI::InvokeMethod(aObject, aName, aParams);
  if (!aParams) return false;
  if (SameText(aName, "AutoSearchFields")) {
    const TraValue index = aParams->FetchParamValue("Index");
    TraCheckValue(rkInteger, index);
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(report->GetAutoSearchField(std::get<Integer>(index)))));
  } else if (SameText(aName, "AutoSearchCriteriaByName")) {
    TppAutoSearchField* field =
        report->AutoSearchCriteriaByName(FetchString(*aParams, "aDataPipelineName"), FetchString(*aParams, "aFieldName"));
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(field)));
  } else if (SameText(aName, "CreateAutoSearchCriteria")) {
    const TraValue op = aParams->FetchParamValue("aOperator");
    const TraValue mandatory = aParams->FetchParamValue("aMandatory");
    TraCheckValue(rkEnum, op);
    TraCheckValue(rkBoolean, mandatory);
    const Integer ordinal = std::get<Integer>(op);
    const auto& names = TypeInfoOf(static_cast<const TppSearchOperatorType*>(nullptr))->EnumNames;
    if (ordinal < 0 || ordinal >= static_cast<Integer>(names.size()))
      throw ERTTIError("CreateAutoSearchCriteria: " + IntToStr(ordinal) + " is no search operator.");
    TppAutoSearchField* field = report->CreateAutoSearchCriteria(
        FetchString(*aParams, "aDataPipelineName"), FetchString(*aParams, "aFieldName"),
        static_cast<TppSearchOperatorType>(ordinal), FetchString(*aParams, "aExpression"), std::get<bool>(mandatory));
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(field)));
  } else if (SameText(aName, "GetAutoSearchDescriptionLines")) {
    const TraValue lines = aParams->FetchParamValue("aLines");
    TraCheckValue(rkObject, lines);
    report->GetAutoSearchDescriptionLines(dynamic_cast<TStrings*>(std::get<TObject*>(lines)));
  } else {
    aParams->StoreParamValue("Result", TraValue(report->DisplayAutoSearchDialog()));
  }
  return true;
}

bool TraTppReportRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* report = dynamic_cast<TppReport*>(aObject);
  if (!report || !TraFindPropertyRow(kReportProps, aName))
    return TraTppBandedReportRTTI::ReadPropertyValue(aObject, aName, aValue);
  if (SameText(aName, "PreviewForm")) aValue = ppFormObject(report->GetPreviewForm());
  else if (SameText(aName, "Parameters")) aValue = static_cast<TObject*>(report->GetParameters());
  else if (SameText(aName, "ActiveReport")) aValue = static_cast<TObject*>(report->GetActiveReport());
  else if (SameText(aName, "AutoSearchDialog")) aValue = ppFormObject(report->GetAutoSearchDialog());
  else if (SameText(aName, "AutoSearchFieldCount")) aValue = report->GetAutoSearchFieldCount();
  else if (SameText(aName, "CacheManager")) aValue = static_cast<TObject*>(report->GetCacheManager());
  else if (SameText(aName, "CachePages")) aValue = report->GetCachePages();
  else aValue = report->GetAutoSearchDescription();
  return true;
}

bool TraTppReportRTTI::WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const {
  auto* report = dynamic_cast<TppReport*>(aObject);
  const TraPropertyRow* p = report ? TraFindPropertyRow(kReportProps, aName) : nullptr;
  if (!p) return TraTppBandedReportRTTI::WritePropertyValue(aObject, aName, aValue);
  if (p->readOnly) return false;
  TraCheckValue(p->kind, aValue);
  if (SameText(aName, "CachePages")) {
    report->SetCachePages(std::get<bool>(aValue));
  } else {
    auto* list = dynamic_cast<TppParameterList*>(std::get<TObject*>(aValue));
    if (!list && std::get<TObject*>(aValue)) throw ERTTIError("Parameters: the value is no parameter list.");
    report->SetParameters(list);
  }
  return true;
}
