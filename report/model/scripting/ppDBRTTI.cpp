// Script bridge wrappers of the data pipeline and its fields.
#include "platform/core/TextUtils.h"
#include "report/model/ppDB.h"

FOLIAN_IMPLEMENT_CLASS(TraTppDataPipelineRTTI, TraTppRelativeRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppFieldRTTI, TraTppRelativeRTTI, nullptr)

namespace {

struct PropDef {
  const char* name;
  TraRTTIKind kind;
  bool readOnly;
  TClass (*cls)();  // the class of an object property
};

TClass FieldClass() { return TppField::StaticClass(); }
TClass PipelineClass() { return TppDataPipeline::StaticClass(); }
TClass ComponentClass() { return TComponent::StaticClass(); }
TClass PictureClass() { return TPicture::StaticClass(); }

const PropDef kPipelineProps[] = {
    {"Active", rkBoolean, true, nullptr},
    {"BOF", rkBoolean, true, nullptr},
    {"CurrentField", rkObject, true, FieldClass},
    {"DataTraversed", rkBoolean, true, nullptr},
    {"DataView", rkObject, true, ComponentClass},
    {"EOF", rkBoolean, true, nullptr},
    {"FieldCount", rkInteger, true, nullptr},
    {"FirstRecord", rkBoolean, true, nullptr},
    {"LastRecord", rkBoolean, true, nullptr},
    {"LinkCount", rkInteger, true, nullptr},
    {"MasterDataPipeline", rkObject, false, PipelineClass},
    {"NoRecords", rkBoolean, true, nullptr},
    {"SkipWhenNoRecords", rkBoolean, false, nullptr},
    {"TraversalCount", rkInteger, true, nullptr},
    {"Visible", rkBoolean, false, nullptr},
};

// Indexed properties: served through InvokeMethod with their parameters.
const char* const kPipelineArrays[] = {"FieldValues", "FieldObjects", "Fields", "Links"};
// Methods, and whether they take parameters.
struct MethodDef {
  const char* name;
  bool hasParams;
};
const MethodDef kPipelineMethods[] = {
    {"AddLink", true}, {"FreeLinks", false}, {"GetFieldValue", true}, {"IsLinked", true}};

struct EventDef {
  const char* name;
  Integer id;
};
const EventDef kPipelineEvents[] = {
    {"AfterClose", evAfterClose},
    {"AfterOpen", evAfterOpen},
    {"BeforeClose", evBeforeClose},
    {"BeforeOpen", evBeforeOpen},
    {"OnDataChange", evDataChange},
    {"OnFirst", evFirst},
    {"OnGotoBookmark", evGotoBookmark},
    {"OnLast", evLast},
    {"OnMasterRecordPositionChange", evMasterRecordPositionChange},
    {"OnNext", evNext},
    {"OnPrior", evPrior},
    {"OnRecordPositionChange", evRecordPositionChange},
    {"OnTraversal", evTraversal},
};

const PropDef kFieldProps[] = {
    {"AsDouble", rkDouble, true, nullptr},  {"AsPicture", rkObject, true, PictureClass},
    {"AsString", rkString, true, nullptr},  {"DataPipeline", rkObject, true, PipelineClass},
    {"IsNull", rkBoolean, true, nullptr},   {"Value", rkVariant, true, nullptr},
};

template <size_t N>
const PropDef* FindProp(const PropDef (&aTable)[N], const std::string& aName) {
  for (const PropDef& p : aTable)
    if (SameText(aName, p.name)) return &p;
  return nullptr;
}

void Describe(const PropDef& p, TraMemberDescriptor& aDesc) {
  if (p.kind == rkObject) TraRTTI::DescribeClassProperty(p.name, p.cls(), p.readOnly, aDesc);
  else TraRTTI::DescribeProperty(p.name, p.kind, p.readOnly, aDesc);
}

// The default indexed property (an empty name) is FieldValues.
bool IsFieldValues(const std::string& aName) { return aName.empty() || SameText(aName, "FieldValues"); }

TObject* AsObject(const TraValue& aValue) {
  const auto* o = std::get_if<TObject*>(&aValue);
  return o ? *o : nullptr;
}

}  // namespace

// ---- TraTppDataPipelineRTTI ----------------------------------------------------------------

TClass TraTppDataPipelineRTTI::DescribedClass() const { return TppDataPipeline::StaticClass(); }

void TraTppDataPipelineRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppRelativeRTTI::ListMemberNames(aClass, aNames);
  for (const PropDef& p : kPipelineProps) ppAddPropertyName(aNames, p.name);
  for (const char* a : kPipelineArrays) ppAddPropertyName(aNames, a);
  for (const MethodDef& m : kPipelineMethods) ppAddMethodName(aNames, m.name);
}

void TraTppDataPipelineRTTI::ListEventNames(TClass aClass, TStrings* aNames) const {
  TraTppRelativeRTTI::ListEventNames(aClass, aNames);
  for (const EventDef& e : kPipelineEvents) ppAddPropertyName(aNames, e.name);
}

bool TraTppDataPipelineRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                            TraMemberDescriptor& aDesc) const {
  if (const PropDef* p = FindProp(kPipelineProps, aName)) {
    Describe(*p, aDesc);
    return true;
  }
  if (IsFieldValues(aName)) {
    DescribeArrayProperty("FieldValues", aDesc);
    return true;
  }
  for (const char* a : kPipelineArrays) {
    if (!SameText(aName, a)) continue;
    DescribeArrayProperty(a, aDesc);
    return true;
  }
  for (const MethodDef& m : kPipelineMethods) {
    if (!SameText(aName, m.name)) continue;
    DescribeMethod(m.name, m.hasParams, aDesc);
    return true;
  }
  for (const EventDef& e : kPipelineEvents) {
    if (!SameText(aName, e.name)) continue;
    DescribeEvent(e.name, e.id, false, aDesc);
    return true;
  }
  return TraTppRelativeRTTI::DescribeMember(aClass, aName, aDesc);
}

std::unique_ptr<TraParamList> TraTppDataPipelineRTTI::CreateParamList(const std::string& aName) const {
  auto list = std::make_unique<TraParamList>();
  if (IsFieldValues(aName) || SameText(aName, "GetFieldValue")) {
    list->DeclareParam("FieldName", rkString);
    list->DeclareParam("Result", rkVariant);
  } else if (SameText(aName, "FieldObjects")) {
    list->DeclareParam("FieldName", rkString);
    list->DeclareParam("Result", rkObject, TppField::StaticClass());
  } else if (SameText(aName, "Fields")) {
    list->DeclareParam("Index", rkInteger);
    list->DeclareParam("Result", rkObject, TppField::StaticClass());
  } else if (SameText(aName, "Links")) {
    list->DeclareParam("Index", rkInteger);
    list->DeclareParam("Result", rkObject, TppMasterFieldLink::StaticClass());
  } else if (SameText(aName, "AddLink")) {
    list->DeclareParam("MasterPipeline", rkObject, TppDataPipeline::StaticClass());
    list->DeclareParam("MasterFieldAlias", rkString);
    list->DeclareParam("DetailFieldAlias", rkString);
    list->DeclareParam("Result", rkObject, TppMasterFieldLink::StaticClass());
  } else if (SameText(aName, "IsLinked")) {
    list->DeclareParam("Result", rkBoolean);
  } else {
    return TraTppRelativeRTTI::CreateParamList(aName);
  }
  return list;
}

bool TraTppDataPipelineRTTI::InvokeMethod(TObject* aObject, const std::string& aName,
                                          TraParamList* aParams) const {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(aObject);
  if (!pipeline) return TraTppRelativeRTTI::InvokeMethod(aObject, aName, aParams);
  if (SameText(aName, "FreeLinks")) {
    pipeline->FreeLinks();
    return true;
  }
  const bool ours = IsFieldValues(aName) || SameText(aName, "GetFieldValue") || SameText(aName, "FieldObjects") ||
                    SameText(aName, "Fields") || SameText(aName, "Links") || SameText(aName, "AddLink") ||
                    SameText(aName, "IsLinked");
  if (!ours) return TraTppRelativeRTTI::InvokeMethod(aObject, aName, aParams);
  if (!aParams) return false;
  if (IsFieldValues(aName)) {
    const std::string alias = std::get<std::string>(aParams->FetchParamValue("FieldName"));
    aParams->StoreParamValue("Result", TraValue(pipeline->GetFieldValues(alias)));
  } else if (SameText(aName, "GetFieldValue")) {
    const std::string name = std::get<std::string>(aParams->FetchParamValue("FieldName"));
    Variant value;
    pipeline->GetFieldValue(name, value);
    aParams->StoreParamValue("Result", TraValue(value));
  } else if (SameText(aName, "FieldObjects")) {
    const std::string alias = std::get<std::string>(aParams->FetchParamValue("FieldName"));
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(pipeline->GetFieldObjects(alias))));
  } else if (SameText(aName, "Fields")) {
    const Integer index = std::get<Integer>(aParams->FetchParamValue("Index"));
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(pipeline->GetField(index))));
  } else if (SameText(aName, "Links")) {
    const Integer index = std::get<Integer>(aParams->FetchParamValue("Index"));
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(pipeline->GetLink(index))));
  } else if (SameText(aName, "AddLink")) {
    TObject* masterObject = AsObject(aParams->FetchParamValue("MasterPipeline"));
    auto* master = dynamic_cast<TppDataPipeline*>(masterObject);
    if (masterObject && !master) ppRTTIDetail::RaiseWrongValue(rkObject);
    const std::string masterAlias = std::get<std::string>(aParams->FetchParamValue("MasterFieldAlias"));
    const std::string detailAlias = std::get<std::string>(aParams->FetchParamValue("DetailFieldAlias"));
    TppMasterFieldLink* link = pipeline->AddLink(master, masterAlias, detailAlias);
    aParams->StoreParamValue("Result", TraValue(static_cast<TObject*>(link)));
  } else {  // IsLinked
    aParams->StoreParamValue("Result", TraValue(pipeline->IsLinked()));
  }
  return true;
}

bool TraTppDataPipelineRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName,
                                               TraValue& aValue) const {
  auto* p = dynamic_cast<TppDataPipeline*>(aObject);
  if (!p || !FindProp(kPipelineProps, aName)) return TraTppRelativeRTTI::ReadPropertyValue(aObject, aName, aValue);
  if (SameText(aName, "Active")) aValue = p->Active();
  else if (SameText(aName, "BOF")) aValue = p->GetBOF();
  else if (SameText(aName, "CurrentField")) aValue = static_cast<TObject*>(p->GetCurrentField());
  else if (SameText(aName, "DataTraversed")) aValue = p->GetDataTraversed();
  else if (SameText(aName, "DataView")) aValue = static_cast<TObject*>(p->GetDataView());
  else if (SameText(aName, "EOF")) aValue = p->GetEOF();
  else if (SameText(aName, "FieldCount")) aValue = p->GetFieldCount();
  else if (SameText(aName, "FirstRecord")) aValue = p->GetFirstRecord();
  else if (SameText(aName, "LastRecord")) aValue = p->GetLastRecord();
  else if (SameText(aName, "LinkCount")) aValue = p->GetLinkCount();
  else if (SameText(aName, "MasterDataPipeline")) aValue = static_cast<TObject*>(p->GetMasterDataPipeline());
  else if (SameText(aName, "NoRecords")) aValue = p->GetNoRecords();
  else if (SameText(aName, "SkipWhenNoRecords")) aValue = p->GetSkipWhenNoRecords();
  else if (SameText(aName, "TraversalCount")) aValue = p->GetTraversalCount();
  else aValue = p->GetVisible();  // Visible
  return true;
}

bool TraTppDataPipelineRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                                const TraValue& aValue) const {
  auto* p = dynamic_cast<TppDataPipeline*>(aObject);
  const PropDef* def = FindProp(kPipelineProps, aName);
  if (!p || !def) return TraTppRelativeRTTI::WritePropertyValue(aObject, aName, aValue);
  if (def->readOnly) return false;
  TraCheckValue(def->kind, aValue);
  if (SameText(aName, "MasterDataPipeline")) {
    TObject* o = AsObject(aValue);
    auto* master = dynamic_cast<TppDataPipeline*>(o);
    if (o && !master) ppRTTIDetail::RaiseWrongValue(rkObject);
    p->SetMasterDataPipeline(master);
  } else if (SameText(aName, "SkipWhenNoRecords")) {
    p->SetSkipWhenNoRecords(std::get<bool>(aValue));
  } else {  // Visible
    p->SetVisible(std::get<bool>(aValue));
  }
  return true;
}

// ---- TraTppFieldRTTI ------------------------------------------------------------------------------

TClass TraTppFieldRTTI::DescribedClass() const { return TppField::StaticClass(); }

void TraTppFieldRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppRelativeRTTI::ListMemberNames(aClass, aNames);
  for (const PropDef& p : kFieldProps) ppAddPropertyName(aNames, p.name);
}

bool TraTppFieldRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  if (const PropDef* p = FindProp(kFieldProps, aName)) {
    Describe(*p, aDesc);
    return true;
  }
  return TraTppRelativeRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppFieldRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* f = dynamic_cast<TppField*>(aObject);
  if (!f || !FindProp(kFieldProps, aName)) return TraTppRelativeRTTI::ReadPropertyValue(aObject, aName, aValue);
  if (SameText(aName, "AsDouble")) aValue = f->GetAsDouble();
  else if (SameText(aName, "AsPicture")) aValue = static_cast<TObject*>(f->GetAsPicture());
  else if (SameText(aName, "AsString")) aValue = f->GetAsString();
  else if (SameText(aName, "DataPipeline")) aValue = static_cast<TObject*>(f->GetDataPipeline());
  else if (SameText(aName, "IsNull")) aValue = f->GetIsNull();
  else aValue = f->GetValue();  // Value
  return true;
}

bool TraTppFieldRTTI::WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const {
  if (dynamic_cast<TppField*>(aObject) && FindProp(kFieldProps, aName)) return false;
  return TraTppRelativeRTTI::WritePropertyValue(aObject, aName, aValue);
}
