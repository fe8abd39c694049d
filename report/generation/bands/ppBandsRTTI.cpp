// Script bridges of the band kinds (registered with the band classes in ppBands.cpp).
#include "platform/core/TextUtils.h"
#include "report/generation/bands/ppBands.h"
#include "report/generation/printables/ppClass.h"
#include "report/generation/printables/ppStrtch.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"

// ---- script bridges ----------------------------------------------------------------------------------

namespace {

// One row of the read-only state properties of a custom band: the name as scripts see it and the
// kind handed to DescribeProperty. The two rkObject rows need a class as well, which
// DescribeMember supplies.
struct BandStateProp {
  const char* name;
  TraRTTIKind kind;
};
// The describing, reading and writing methods below use this table to decide whether a name is
// theirs. A new row also needs its own branch in ReadPropertyValue, because the last else there
// answers with MaxStretchable for a table name that matched no earlier branch.
const BandStateProp kCustomBandProps[] = {
    {"AllObjectsPrinted", rkBoolean}, {"Generating", rkBoolean},
    {"GenerationComplete", rkBoolean}, {"OutOfSpace", rkBoolean},
    {"OverFlow", rkBoolean},          {"PartialGeneration", rkBoolean},
    {"PrintingSection", rkBoolean},   {"PrintPositionBreak", rkBoolean},
    {"Count", rkInteger},             {"CurrentPosition", rkInteger},
    {"CumulativeCurrentPosition", rkInteger}, {"PageBottom", rkInteger},
    {"PartialAdjustment", rkInteger}, {"SpaceUsed", rkInteger},
    {"StartingPosition", rkInteger},  {"CurrentObject", rkObject},
    {"MaxStretchable", rkObject},
};

// Returns a row of the static table, so the pointer stays valid, or nullptr for a name that is not
// in it. SameText ignores case: "outofspace" finds the OutOfSpace row.
const BandStateProp* FindCustomBandProp(const std::string& aName) {
  for (const BandStateProp& p : kCustomBandProps)
    if (SameText(aName, p.name)) return &p;
  return nullptr;
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TraTppCustomBandRTTI, TraTppBandRTTI, nullptr)

void TraTppCustomBandRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppBandRTTI::ListMemberNames(aClass, aNames);
  ppAddPropertyName(aNames, "Count");
  ppAddPropertyName(aNames, "OverFlow");
}

TClass TraTppCustomBandRTTI::DescribedClass() const { return TppCustomBand::StaticClass(); }

bool TraTppCustomBandRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  // Table names are settled before the base bridge is asked, so a row here hides a base member of
  // the same name. The row's own spelling is used for the description, not the caller's.
  if (const BandStateProp* p = FindCustomBandProp(aName)) {
    // Object properties take another route because their description needs a class: TppComponent
    // for CurrentObject, TppStretchable for MaxStretchable. The true argument marks them
    // read-only, which WritePropertyValue below enforces.
    if (SameText(p->name, "CurrentObject")) DescribeClassProperty(p->name, TppComponent::StaticClass(), true, aDesc);
    else if (SameText(p->name, "MaxStretchable"))
      DescribeClassProperty(p->name, TppStretchable::StaticClass(), true, aDesc);
    else DescribeProperty(p->name, p->kind, true, aDesc);
    return true;
  }
  return TraTppBandRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppCustomBandRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* band = dynamic_cast<TppCustomBand*>(aObject);
  // Past this guard the object is a custom band and the name is in the table. Anything else, a
  // null object included, goes to the base bridge, whose answer is returned unchanged.
  if (!band || !FindCustomBandProp(aName)) return TraTppBandRTTI::ReadPropertyValue(aObject, aName, aValue);
  // The branches must cover the table completely except for one row, which the closing else takes.
  // The two object values are cast to TObject* because that is the pointer type a TraValue holds.
  if (SameText(aName, "AllObjectsPrinted")) aValue = band->GetAllObjectsPrinted();
  else if (SameText(aName, "Generating")) aValue = band->GetGenerating();
  else if (SameText(aName, "GenerationComplete")) aValue = band->GetGenerationComplete();
  else if (SameText(aName, "OutOfSpace")) aValue = band->GetOutOfSpace();
  else if (SameText(aName, "OverFlow")) aValue = band->GetOverFlow();
  else if (SameText(aName, "PartialGeneration")) aValue = band->GetPartialGeneration();
  else if (SameText(aName, "PrintingSection")) aValue = band->GetPrintingSection();
  else if (SameText(aName, "PrintPositionBreak")) aValue = band->GetPrintPositionBreak();
  else if (SameText(aName, "Count")) aValue = band->GetCount();
  else if (SameText(aName, "CurrentPosition")) aValue = band->GetCurrentPosition();
  else if (SameText(aName, "CumulativeCurrentPosition")) aValue = band->GetCumulativeCurrentPosition();
  else if (SameText(aName, "PageBottom")) aValue = band->GetPageBottom();
  else if (SameText(aName, "PartialAdjustment")) aValue = band->GetPartialAdjustment();
  else if (SameText(aName, "SpaceUsed")) aValue = band->GetSpaceUsed();
  else if (SameText(aName, "StartingPosition")) aValue = band->GetStartingPosition();
  else if (SameText(aName, "CurrentObject")) aValue = static_cast<TObject*>(band->GetCurrentObject());
  else aValue = static_cast<TObject*>(band->GetMaxStretchable());
  return true;
}

bool TraTppCustomBandRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                              const TraValue& aValue) const {
  // A state name is refused here instead of being passed on, so the base bridge is not reached
  // with it for a custom band. For another kind of object the base bridge decides.
  if (dynamic_cast<TppCustomBand*>(aObject) && FindCustomBandProp(aName)) return false;  // read-only
  return TraTppBandRTTI::WritePropertyValue(aObject, aName, aValue);
}

// Page bands: PrintHeight read-only.
FOLIAN_IMPLEMENT_CLASS(TraTppPageBandRTTI, TraTppCustomBandRTTI, nullptr)

TClass TraTppPageBandRTTI::DescribedClass() const { return TppPageBand::StaticClass(); }

bool TraTppPageBandRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  // The base band bridge offers PrintHeight as writable, so page bands answer for the name first
  // and describe it as read-only. Reading needs no override: the inherited bridge still returns
  // the value.
  if (SameText(aName, "PrintHeight")) {
    DescribeEnumProperty("PrintHeight", "TppPrintHeightType", true, aDesc);
    return true;
  }
  return TraTppCustomBandRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppPageBandRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                            const TraValue& aValue) const {
  // Without this refusal the write would travel up to the band bridge, whose member table has
  // SetPrintHeight as the writer. The test does not look at the object, so it holds even for null.
  if (SameText(aName, "PrintHeight")) return false;
  return TraTppCustomBandRTTI::WritePropertyValue(aObject, aName, aValue);
}

// Report bands: NewPage.
FOLIAN_IMPLEMENT_CLASS(TraTppReportBandRTTI, TraTppCustomBandRTTI, nullptr)

TClass TraTppReportBandRTTI::DescribedClass() const { return TppReportBand::StaticClass(); }

bool TraTppReportBandRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                          TraMemberDescriptor& aDesc) const {
  if (SameText(aName, "NewPage")) {
    DescribeProperty("NewPage", rkBoolean, false, aDesc);
    return true;
  }
  return TraTppCustomBandRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppReportBandRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* band = dynamic_cast<TppReportBand*>(aObject);
  if (band && SameText(aName, "NewPage")) {
    aValue = band->GetNewPage();
    return true;
  }
  return TraTppCustomBandRTTI::ReadPropertyValue(aObject, aName, aValue);
}

bool TraTppReportBandRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                              const TraValue& aValue) const {
  auto* band = dynamic_cast<TppReportBand*>(aObject);
  if (band && SameText(aName, "NewPage")) {
    // The kind is checked before std::get, which would throw std::bad_variant_access if the value
    // held another type.
    TraCheckValue(rkBoolean, aValue);
    band->SetNewPage(std::get<bool>(aValue));
    return true;
  }
  return TraTppCustomBandRTTI::WritePropertyValue(aObject, aName, aValue);
}

FOLIAN_IMPLEMENT_CLASS(TraTppFooterBandRTTI, TraTppPageBandRTTI, nullptr)

TClass TraTppFooterBandRTTI::DescribedClass() const { return TppFooterBand::StaticClass(); }

// Detail band.
FOLIAN_IMPLEMENT_CLASS(TraTppDetailBandRTTI, TraTppCustomBandRTTI, nullptr)

void TraTppDetailBandRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTppCustomBandRTTI::ListMemberNames(aClass, aNames);
  ppAddPropertyName(aNames, "BandsPerRecordCount");
}

TClass TraTppDetailBandRTTI::DescribedClass() const { return TppDetailBand::StaticClass(); }

bool TraTppDetailBandRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                          TraMemberDescriptor& aDesc) const {
  // Of the four names answered here BandsPerRecordCount alone is read-only, and WritePropertyValue
  // keeps to the same split. Other names leave through the final else, so the shared return true
  // is reached just for names described here.
  if (SameText(aName, "BandsPerRecord")) DescribeProperty("BandsPerRecord", rkInteger, false, aDesc);
  else if (SameText(aName, "BandsPerRecordCount")) DescribeProperty("BandsPerRecordCount", rkInteger, true, aDesc);
  else if (SameText(aName, "DataPipeline"))
    DescribeClassProperty("DataPipeline", TppDataPipeline::StaticClass(), false, aDesc);
  else if (SameText(aName, "PrintCount")) DescribeProperty("PrintCount", rkInteger, false, aDesc);
  else return TraTppCustomBandRTTI::DescribeMember(aClass, aName, aDesc);
  return true;
}

bool TraTppDetailBandRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  auto* band = dynamic_cast<TppDetailBand*>(aObject);
  if (!band) return TraTppCustomBandRTTI::ReadPropertyValue(aObject, aName, aValue);
  if (SameText(aName, "BandsPerRecord")) aValue = band->GetBandsPerRecord();
  else if (SameText(aName, "BandsPerRecordCount")) aValue = band->GetBandsPerRecordCount();
  else if (SameText(aName, "DataPipeline")) aValue = static_cast<TObject*>(band->GetDataPipeline());
  else if (SameText(aName, "PrintCount")) aValue = band->GetPrintCount();
  else return TraTppCustomBandRTTI::ReadPropertyValue(aObject, aName, aValue);
  return true;
}

bool TraTppDetailBandRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                              const TraValue& aValue) const {
  auto* band = dynamic_cast<TppDetailBand*>(aObject);
  if (!band) return TraTppCustomBandRTTI::WritePropertyValue(aObject, aName, aValue);
  if (SameText(aName, "BandsPerRecord")) {
    TraCheckValue(rkInteger, aValue);
    band->SetBandsPerRecord(std::get<Integer>(aValue));
  } else if (SameText(aName, "BandsPerRecordCount")) {
    // Returns false rather than falling through, since reaching the end of the chain would report
    // a write that did not happen.
    return false;
  } else if (SameText(aName, "DataPipeline")) {
    TraCheckValue(rkObject, aValue);
    // The pointer is fetched as TObject* and then narrowed. Null is passed on to SetDataPipeline;
    // a non-null object of another class leaves pipeline null while o is set, and that combination
    // raises the wrong-value error instead of being taken for null.
    TObject* o = std::get<TObject*>(aValue);
    auto* pipeline = dynamic_cast<TppDataPipeline*>(o);
    if (o && !pipeline) ppRTTIDetail::RaiseWrongValue(rkObject);
    band->SetDataPipeline(pipeline);
  } else if (SameText(aName, "PrintCount")) {
    TraCheckValue(rkInteger, aValue);
    band->SetPrintCount(std::get<Integer>(aValue));
  } else {
    return TraTppCustomBandRTTI::WritePropertyValue(aObject, aName, aValue);
  }
  return true;
}

// Column footer: PrintHeight read-only.
FOLIAN_IMPLEMENT_CLASS(TraTppColumnFooterBandRTTI, TraTppCustomBandRTTI, nullptr)

TClass TraTppColumnFooterBandRTTI::DescribedClass() const { return TppColumnFooterBand::StaticClass(); }

bool TraTppColumnFooterBandRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                                TraMemberDescriptor& aDesc) const {
  // This bridge derives from the custom band bridge, not from the page band one, so the read-only
  // rule for PrintHeight has to be repeated here and in WritePropertyValue.
  if (SameText(aName, "PrintHeight")) {
    DescribeEnumProperty("PrintHeight", "TppPrintHeightType", true, aDesc);
    return true;
  }
  return TraTppCustomBandRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTppColumnFooterBandRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                                    const TraValue& aValue) const {
  if (SameText(aName, "PrintHeight")) return false;
  return TraTppCustomBandRTTI::WritePropertyValue(aObject, aName, aValue);
}
