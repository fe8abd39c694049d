// Script bridges of the banded report and the report component (registered
// with the report classes in ppReport.cpp).
#include "platform/core/Conversions.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppASField.h"
#include "report/model/ppCache.h"
#include "report/model/ppUserInterface.h"
#include "report/model/ppParameter.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/output/pages/ppOutlineNode.h"

namespace {

// The band properties and group band methods answer by name and with the
// suffix "Band" ("Detail", "DetailBand"); the list names them without it.
void AddBandProperty(TraMembersOf<TppBandedReport>& aRows, const char* aName, TClass aClass,
                     TppBand* (*aBand)(TppBandedReport&)) {
  // Both rows share one getter and are given no setter, so a band property is read through the
  // bridge, not assigned. A rename has to touch the two rows together.
  aRows.Property(aName, aBand).Class(aClass).Listed();
  aRows.Property((std::string(aName) + "Band").c_str(), aBand).Class(aClass);
}

void AddGroupBandMethod(TraMembersOf<TppBandedReport>& aRows, const char* aName,
                        TppBand* (TppBandedReport::*aBand)(Integer) const) {
  // The member pointer is captured by value because the table keeps the callable long after this
  // function has returned. An index outside the group list gives a null Result, not an error,
  // since the two getters passed here answer nullptr for it.
  const auto call = [aBand](TppBandedReport& r, TraParamList& p) {
    TppBand* band = (r.*aBand)(TraParamValue<Integer>(p, "Index"));
    p.StoreParamValue("Result", TraValue(static_cast<TObject*>(band)));
  };
  const auto params = [](TraParamList& p) {
    p.DeclareParam("Index", rkInteger);
    p.DeclareParam("Result", rkObject, TppBand::StaticClass());
  };
  aRows.Method(aName, call, params).Listed();
  aRows.Method((std::string(aName) + "Band").c_str(), call, params);
}

// The band kind is a template argument, not a parameter, so that each instance is a plain function
// and its address fits the function pointer AddBandProperty takes. A lambda that captured the kind
// would not convert to that pointer.
template <Integer BandType>
TppBand* BandOfType(TppBandedReport& aReport) {
  return aReport.GetBandOfType(BandType);
}

// Parameters "aDataPipelineName" and "aFieldName" and the field as "Result",
// with aMiddle declared between them.
std::function<void(TraParamList&)> CriteriaParams(std::function<void(TraParamList&)> aMiddle = {}) {
  // The returned function owns its copy of aMiddle, as it runs later than this call. An empty
  // aMiddle must be tested because calling an empty std::function throws. AutoSearchCriteriaByName
  // passes none and declares three parameters; CreateAutoSearchCriteria adds three between the
  // field name and Result and so declares six.
  return [aMiddle](TraParamList& p) {
    p.DeclareParam("aDataPipelineName", rkString);
    p.DeclareParam("aFieldName", rkString);
    if (aMiddle) aMiddle(p);
    p.DeclareParam("Result", rkObject, TppAutoSearchField::StaticClass());
  };
}

}  // namespace

// ---- TraTppBandedReportRTTI -----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppBandedReportRTTI, TraTppCustomReportRTTI, nullptr)

const TraMemberTable& TraTppBandedReportRTTI::Members() {
  using R = TppBandedReport;
  // The table is built once, in the first call, and lives until the program ends, so the reference
  // handed out stays valid. Initialising a local static is thread-safe in C++.
  static const TraMemberTable table = [] {
    TraMembersOf<R> rows;
    // The template arguments are band kinds in the numbering CreateBand takes: 0 header, 1 title,
    // 2 column header, 6 column footer, 7 summary, 8 footer. These getters answer what
    // GetBandOfType finds. Group bands need an index and are therefore methods.
    AddBandProperty(rows, "ColumnHeader", TppColumnHeaderBand::StaticClass(), &BandOfType<2>);
    AddBandProperty(rows, "ColumnFooter", TppColumnFooterBand::StaticClass(), &BandOfType<6>);
    AddBandProperty(rows, "Title", TppTitleBand::StaticClass(), &BandOfType<1>);
    AddBandProperty(rows, "Header", TppHeaderBand::StaticClass(), &BandOfType<0>);
    // The detail band is made when missing.
    AddBandProperty(rows, "Detail", TppDetailBand::StaticClass(), [](R& r) -> TppBand* { return r.GetDetailBand(); });
    AddBandProperty(rows, "Footer", TppFooterBand::StaticClass(), &BandOfType<8>);
    AddBandProperty(rows, "Summary", TppSummaryBand::StaticClass(), &BandOfType<7>);
    AddGroupBandMethod(rows, "GroupHeader", &R::GetGroupHeaderBand);
    AddGroupBandMethod(rows, "GroupFooter", &R::GetGroupFooterBand);
    return rows.Table();
  }();
  return table;
}

namespace {

using R = TppReport;

// The preview form, the parameters.
void AddReportObjectRows(TraMembersOf<R>& aRows) {
  // Reading Parameters can change the report: GetParameters creates the list on first use. Code
  // that wants to look without creating one has GetParameterList instead.
  aRows
    .Property("PreviewForm", [](R& r) { return ppFormObject(r.GetPreviewForm()); })
    .ClassOf([] { return ppDialogClass(ppPreviewerClass); })
    .Listed()
    .Property("Parameters", [](R& r) -> TObject* { return r.GetParameters(); },
              [](R& r, TObject* aValue) {
                // The cast gives null for a null value and for an object of another class alike,
                // so the second test separates the two. Null goes on to SetParameters, while a
                // wrong object throws before the report is touched.
                auto* list = dynamic_cast<TppParameterList*>(aValue);
                if (!list && aValue) throw ERTTIError("Parameters: the value is no parameter list.");
                r.SetParameters(list);
              })
    .Class(TppParameterList::StaticClass())
    .Listed();
}

// The active report, the auto-search dialog and its description, the page cache.
void AddReportStateRows(TraMembersOf<R>& aRows) {
  // CachePages is the one row here with a setter, and writing it has effects: a changed value
  // resets the report, and the write is ignored while pages are generated. AutoSearchDescription
  // and GetAutoSearchDescriptionAsString share one getter, so both names give the same text.
  aRows
    .Property("ActiveReport", &R::GetActiveReport).Listed()
    .Property("AutoSearchDialog", [](R& r) { return ppFormObject(r.GetAutoSearchDialog()); })
    .ClassOf([] { return ppDialogClass(ppAutoSearchDialogClass); })
    .Listed()
    .Property("AutoSearchDescription", &R::GetAutoSearchDescription).Listed()
    .Property("AutoSearchFieldCount", &R::GetAutoSearchFieldCount).Listed()
    .Property("CacheManager", &R::GetCacheManager).Listed()
    .Property("CachePages", &R::GetCachePages, &R::SetCachePages).Listed()
    .Property("GetAutoSearchDescriptionAsString", &R::GetAutoSearchDescription).Listed();
}

// The auto-search fields and the operations on them.
void AddAutoSearchRows(TraMembersOf<R>& aRows) {
  aRows
    .ArrayProperty("AutoSearchFields",
                   [](TraParamList& p) {
                     p.DeclareParam("Index", rkInteger);
                     p.DeclareParam("Result", rkObject, TppAutoSearchField::StaticClass());
                   },
                   [](R& r, TraParamList& p) {
                     // An index outside the criteria list is no error here: GetAutoSearchField
                     // answers nullptr and the script receives a null object.
                     TppAutoSearchField* field = r.GetAutoSearchField(TraParamValue<Integer>(p, "Index"));
                     p.StoreParamValue("Result", TraValue(static_cast<TObject*>(field)));
                   })
    .Listed()
    .Method("AutoSearchCriteriaByName",
            [](R& r, TraParamList& p) {
              TppAutoSearchField* field =
                  r.AutoSearchCriteriaByName(TraParamValue<std::string>(p, "aDataPipelineName"),
                                             TraParamValue<std::string>(p, "aFieldName"));
              p.StoreParamValue("Result", TraValue(static_cast<TObject*>(field)));
            },
            CriteriaParams())
    .Listed()
    .Method("CreateAutoSearchCriteria",
            [](R& r, TraParamList& p) {
              // These two values are fetched raw and their kinds checked first, because std::get
              // throws std::bad_variant_access when the value holds another type.
              const TraValue op = p.FetchParamValue("aOperator");
              const TraValue mandatory = p.FetchParamValue("aMandatory");
              TraCheckValue(rkEnum, op);
              TraCheckValue(rkBoolean, mandatory);
              const Integer ordinal = std::get<Integer>(op);
              // The null pointer is never followed; its type alone selects the type information of
              // the enumeration.
              const auto& names = TypeInfoOf(static_cast<const TppSearchOperatorType*>(nullptr))->EnumNames;
              // A cast to an enumeration accepts any integer, so the ordinal is checked against
              // the list of names first. With ten names, 0 to 9 pass, and -1 and 10 throw before a
              // criterion is created.
              if (ordinal < 0 || ordinal >= static_cast<Integer>(names.size()))
                throw ERTTIError("CreateAutoSearchCriteria: " + IntToStr(ordinal) + " is no search operator.");
              // The five-argument overload is meant, the one that raises evAutoSearchFieldCreate.
              // The seven-argument one takes a table and field description, orders its arguments
              // differently and raises no event.
              TppAutoSearchField* field = r.CreateAutoSearchCriteria(
                  TraParamValue<std::string>(p, "aDataPipelineName"), TraParamValue<std::string>(p, "aFieldName"),
                  static_cast<TppSearchOperatorType>(ordinal), TraParamValue<std::string>(p, "aExpression"),
                  std::get<bool>(mandatory));
              p.StoreParamValue("Result", TraValue(static_cast<TObject*>(field)));
            },
            CriteriaParams([](TraParamList& p) {
              p.DeclareParam("aOperator", rkEnum, nullptr, "TppSearchOperatorType");
              p.DeclareParam("aExpression", rkString);
              p.DeclareParam("aMandatory", rkBoolean);
            }))
    .Listed()
    .Method("GetAutoSearchDescriptionLines",
            [](R& r, TraParamList& p) {
              // The result comes back through the caller's own string list, so this method stores
              // no Result.
              const TraValue lines = p.FetchParamValue("aLines");
              TraCheckValue(rkObject, lines);
              r.GetAutoSearchDescriptionLines(dynamic_cast<TStrings*>(std::get<TObject*>(lines)));
            },
            [](TraParamList& p) { p.DeclareParam("aLines", rkObject, TStrings::StaticClass()); })
    .Listed()
    .Method("DisplayAutoSearchDialog",
            [](R& r, TraParamList& p) { p.StoreParamValue("Result", TraValue(r.DisplayAutoSearchDialog())); },
            [](TraParamList& p) { p.DeclareParam("Result", rkBoolean); })
    .Listed();
}

// The report's events.
void AddReportEventRows(TraMembersOf<R>& aRows) {
  // Just aCancel and Accept are declared with the last argument true. They are the parameters a
  // handler may change, bool& in the C++ handler types; NodeCreator and Node are handed in for
  // reading.
  aRows
    .Event("AfterOpenDataPipelines", evAfterOpenDataPipelines).Listed()
    .Event("BeforeOpenDataPipelines", evBeforeOpenDataPipelines).Listed()
    .Event("BeforeAutoSearchDialogCreate", evBeforeAutoSearchDialogCreate).Listed()
    .Event("AfterAutoSearchDialogCreate", evAfterAutoSearchDialogCreate).Listed()
    .Event("OnAutoSearchDialogClose", evAutoSearchDialogClose).Listed()
    .Event("OnGetAutoSearchValues", evGetAutoSearchValues).Listed()
    .Event("OnInitializeParameters", evInitializeParameters,
           [](TraParamList& p) { p.DeclareParam("aCancel", rkBoolean, nullptr, {}, false, true); })
    .Listed()
    .Event("OnOutlineNodeCreate", evOutlineNodeCreate,
           [](TraParamList& p) {
             p.DeclareParam("NodeCreator", rkObject, TObject::StaticClass());
             p.DeclareParam("Node", rkObject, TppOutlineNode::StaticClass());
             p.DeclareParam("Accept", rkBoolean, nullptr, {}, false, true);
           })
    .Listed();
}

}  // namespace

// ---- TraTppReportRTTI ------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppReportRTTI, TraTppBandedReportRTTI, nullptr)

const TraMemberTable& TraTppReportRTTI::Members() {
  // Built once on first use, like the banded report's table. The band members are not added again
  // here, as they belong to the parent bridge.
  static const TraMemberTable table = [] {
    TraMembersOf<TppReport> rows;
    AddReportObjectRows(rows);
    AddReportStateRows(rows);
    AddAutoSearchRows(rows);
    AddReportEventRows(rows);
    return rows.Table();
  }();
  return table;
}
