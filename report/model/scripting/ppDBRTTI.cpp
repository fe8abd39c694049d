// Script bridge wrappers of the data pipeline and its fields.
#include "report/model/ppDB.h"

FOLIAN_IMPLEMENT_CLASS(TraTppDataPipelineRTTI, TraTppRelativeRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppFieldRTTI, TraTppRelativeRTTI, nullptr)

namespace {

// A TraValue built from a TObject* fits a "Result" declared as rkObject. The store also checks the
// declared class: a null object passes, an object of another class raises ERTTIError.
void StoreResult(TraParamList& aParams, TObject* aObject) { aParams.StoreParamValue("Result", TraValue(aObject)); }

// The parameters of the members looking a field up by name.
void DeclareFieldNameParams(TraParamList& aList, TraRTTIKind aResult, TClass aResultClass = nullptr) {
  // "Result" is declared last because TraRTTI::DescribeMethod looks at the last parameter to learn
  // the class of the object a member returns.
  aList.DeclareParam("FieldName", rkString);
  aList.DeclareParam("Result", aResult, aResultClass);
}

// The result kind is rkVariant, so the handlers using this declaration must store a Variant; a
// value of another kind, a plain string for instance, would be refused by the kind check.
void DeclareFieldValueParams(TraParamList& aList) { DeclareFieldNameParams(aList, rkVariant); }

void DeclareIndexParams(TraParamList& aList, TClass aResultClass) {
  // The index reaches the pipeline as the script gave it. These helpers do no range check, so what
  // an index outside the range gives is up to GetField and GetLink.
  aList.DeclareParam("Index", rkInteger);
  aList.DeclareParam("Result", rkObject, aResultClass);
}

void AddLink(TppDataPipeline& aPipeline, TraParamList& aParams) {
  // The parameter names used here must match those declared at the "AddLink" entry of the table
  // below, as the two are tied together by nothing but these strings.
  auto* master = TraParamObject<TppDataPipeline>(aParams, "MasterPipeline");
  const auto masterAlias = TraParamValue<std::string>(aParams, "MasterFieldAlias");
  const auto detailAlias = TraParamValue<std::string>(aParams, "DetailFieldAlias");
  // The new link is handed to the script as an object of class TppMasterFieldLink, the class
  // declared for "Result".
  StoreResult(aParams, aPipeline.AddLink(master, masterAlias, detailAlias));
}

}  // namespace

// ---- TraTppDataPipelineRTTI ----------------------------------------------------------------

const TraMemberTable& TraTppDataPipelineRTTI::Members() {
  using P = TppDataPipeline;
  // The static is initialised once, on the first call, and C++ makes concurrent first callers wait
  // for it. Default and Listed follow the entry they apply to, so a new entry must not be put
  // between an existing one and its modifiers.
  static const TraMemberTable table =
      TraMembersOf<P>()
          .Property("Active", &P::Active).Listed()
          .Property("BOF", &P::GetBOF).Listed()
          .Property("CurrentField", &P::GetCurrentField).Listed()
          .Property("DataTraversed", &P::GetDataTraversed).Listed()
          .Property("DataView", &P::GetDataView).Listed()
          .Property("EOF", &P::GetEOF).Listed()
          .Property("FieldCount", &P::GetFieldCount).Listed()
          .Property("FirstRecord", &P::GetFirstRecord).Listed()
          .Property("LastRecord", &P::GetLastRecord).Listed()
          .Property("LinkCount", &P::GetLinkCount).Listed()
          .Property("MasterDataPipeline", &P::GetMasterDataPipeline, &P::SetMasterDataPipeline).Listed()
          .Property("NoRecords", &P::GetNoRecords).Listed()
          .Property("SkipWhenNoRecords", &P::GetSkipWhenNoRecords, &P::SetSkipWhenNoRecords).Listed()
          .Property("TraversalCount", &P::GetTraversalCount).Listed()
          .Property("Visible", &P::GetVisible, &P::SetVisible).Listed()
          .ArrayProperty("FieldValues", DeclareFieldValueParams,
                         [](P& p, TraParamList& a) {
                           // The handler reads and stores under the names declared by
                           // DeclareFieldValueParams. Both sides have to change together.
                           const auto alias = TraParamValue<std::string>(a, "FieldName");
                           a.StoreParamValue("Result", TraValue(p.GetFieldValues(alias)));
                         })
          .Default()
          .Listed()
          .ArrayProperty("FieldObjects",
                         [](TraParamList& a) { DeclareFieldNameParams(a, rkObject, TppField::StaticClass()); },
                         [](P& p, TraParamList& a) {
                           // "Result" is declared for this entry with the class TppField, so a
                           // script can go on to the members of the field it gets; a null result
                           // is accepted too.
                           StoreResult(a, p.GetFieldObjects(TraParamValue<std::string>(a, "FieldName")));
                         })
          .Listed()
          .ArrayProperty("Fields", [](TraParamList& a) { DeclareIndexParams(a, TppField::StaticClass()); },
                         [](P& p, TraParamList& a) { StoreResult(a, p.GetField(TraParamValue<Integer>(a, "Index"))); })
          .Listed()
          .ArrayProperty("Links", [](TraParamList& a) { DeclareIndexParams(a, TppMasterFieldLink::StaticClass()); },
                         [](P& p, TraParamList& a) { StoreResult(a, p.GetLink(TraParamValue<Integer>(a, "Index"))); })
          .Listed()
          .Method("AddLink", AddLink,
                  [](TraParamList& a) {
                    // Declaration order gives the parameters their indexes: 0 for the master
                    // pipeline, 1 and 2 for the two aliases, 3 for the result. The handler works
                    // by name, but a sender binding by index depends on this order.
                    a.DeclareParam("MasterPipeline", rkObject, TppDataPipeline::StaticClass());
                    a.DeclareParam("MasterFieldAlias", rkString);
                    a.DeclareParam("DetailFieldAlias", rkString);
                    a.DeclareParam("Result", rkObject, TppMasterFieldLink::StaticClass());
                  })
          .Listed()
          .Method("FreeLinks", &P::FreeLinks).Listed()
          .Method("GetFieldValue",
                  [](P& p, TraParamList& a) {
                    // The pipeline delivers the value through an out-parameter, so a local Variant
                    // receives it first. If the call leaves it alone, the script gets a default
                    // Variant.
                    Variant value;
                    p.GetFieldValue(TraParamValue<std::string>(a, "FieldName"), value);
                    a.StoreParamValue("Result", TraValue(value));
                  },
                  DeclareFieldValueParams)
          .Listed()
          .Method("IsLinked", [](P& p, TraParamList& a) { a.StoreParamValue("Result", TraValue(p.IsLinked())); },
                  [](TraParamList& a) { a.DeclareParam("Result", rkBoolean); })
          .Listed()
          .Event("AfterClose", evAfterClose).Listed()
          .Event("AfterOpen", evAfterOpen).Listed()
          .Event("BeforeClose", evBeforeClose).Listed()
          .Event("BeforeOpen", evBeforeOpen).Listed()
          .Event("OnDataChange", evDataChange).Listed()
          .Event("OnFirst", evFirst).Listed()
          .Event("OnGotoBookmark", evGotoBookmark).Listed()
          .Event("OnLast", evLast).Listed()
          .Event("OnMasterRecordPositionChange", evMasterRecordPositionChange).Listed()
          .Event("OnNext", evNext).Listed()
          .Event("OnPrior", evPrior).Listed()
          .Event("OnRecordPositionChange", evRecordPositionChange).Listed()
          .Event("OnTraversal", evTraversal).Listed()
          .Table();
  return table;
}

// ---- TraTppFieldRTTI ------------------------------------------------------------------------------

const TraMemberTable& TraTppFieldRTTI::Members() {
  using F = TppField;
  // The entries here carry a getter and no setter, "Value" included, so through this table a
  // script can read a field but not change it.
  static const TraMemberTable table = TraMembersOf<F>()
                                          .Property("AsDouble", &F::GetAsDouble).Listed()
                                          .Property("AsPicture", &F::GetAsPicture).Listed()
                                          .Property("AsString", &F::GetAsString).Listed()
                                          .Property("DataPipeline", &F::GetDataPipeline).Listed()
                                          .Property("IsNull", &F::GetIsNull).Listed()
                                          .Property("Value", &F::GetValue).Listed()
                                          .Table();
  return table;
}
