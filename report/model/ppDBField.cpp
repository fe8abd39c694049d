// The companions of the data pipeline: fields, master field links, the link
// range index and the pipeline list.
#include <algorithm>

#include "platform/core/Threads.h"
#include "report/model/ppUserInterface.h"
#include "platform/rtti/Filer.h"
#include "report/model/ppDB.h"

namespace {
// SetDataType appends the pipeline's class name straight after this text, so the trailing space
// has to stay.
constexpr const char* kDataTypeNotSupported = "DataType not supported by ";
}  // namespace

// ---- TppLinkRangeIndex ------------------------------------------------------------------

void TppLinkRangeIndex::Clear() {
  // ranges_ and masters_ are parallel: entry i of one belongs to entry i of the other. They are
  // therefore emptied, and grown in SetRange, together.
  ranges_.clear();
  masters_.clear();
}

// A linear search whose result also serves as the index into ranges_; -1 stands for a master
// record without a range.
Integer TppLinkRangeIndex::IndexOfMaster(Integer aMasterRecord) const {
  auto it = std::find(masters_.begin(), masters_.end(), aMasterRecord);
  return it == masters_.end() ? -1 : static_cast<Integer>(it - masters_.begin());
}

// A master record already known has its range replaced, so it occurs in the index at most once:
// SetRange(4, 0, 2) followed by SetRange(4, 3, 5) leaves a single entry, 3 to 5.
void TppLinkRangeIndex::SetRange(Integer aMasterRecord, Integer aFirst, Integer aLast) {
  const Integer i = IndexOfMaster(aMasterRecord);
  if (i >= 0) {
    ranges_[static_cast<size_t>(i)] = Range{aFirst, aLast};
    return;
  }
  ranges_.push_back(Range{aFirst, aLast});
  masters_.push_back(aMasterRecord);
}

// On false aIndex keeps the caller's value. A negative First counts as no range even though the
// master has an entry; RangeEnd tests Last the same way, so the two can answer differently for one
// master.
bool TppLinkRangeIndex::RangeBegin(Integer aMasterRecord, Integer& aIndex) const {
  const Integer i = IndexOfMaster(aMasterRecord);
  if (i < 0 || ranges_[static_cast<size_t>(i)].First < 0) return false;
  aIndex = ranges_[static_cast<size_t>(i)].First;
  return true;
}

bool TppLinkRangeIndex::RangeEnd(Integer aMasterRecord, Integer& aIndex) const {
  const Integer i = IndexOfMaster(aMasterRecord);
  if (i < 0 || ranges_[static_cast<size_t>(i)].Last < 0) return false;
  aIndex = ranges_[static_cast<size_t>(i)].Last;
  return true;
}

// ---- TppField ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppField, TppRelative,
                       [](TClassBuilder<TppField>& b) { ppPublishFieldProperties(b); })

TppField::TppField(TComponent* aOwner) : TppRelative(aOwner) {}

void TppField::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppField*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);
    return;
  }
  SetDataType(source->dataType_);  // refused before anything changes
  // Copies the stored values without running setters, so the alias does not follow the name and
  // DesignChanged is not called by this step. Position lies outside TppFieldProperties and needs
  // its own call.
  TppFieldProperties::operator=(*source);
  SetPosition(source->GetPosition());
}

// A null field is unequal. Position is compared separately because the shared comparison does not
// cover it.
bool TppField::IsEqual(const TppField* aField) const {
  return aField && TppFieldProperties::operator==(*aField) && GetPosition() == aField->GetPosition();
}

// The pipeline is the field's parent. The result is null for a field without a parent or under a
// parent of another class, and the value getters below each have an answer for that case.
TppDataPipeline* TppField::GetDataPipeline() const { return dynamic_cast<TppDataPipeline*>(GetParent()); }

// Hides the shared setter to add the notice. The shared one runs first, so the name and an alias
// that follows it are both in place when DesignChanged is called.
void TppField::SetFieldName(const std::string& aValue) {
  TppFieldProperties::SetFieldName(aValue);
  DesignChanged();
}

void TppField::SetSearchExpression(const std::string& aValue) {
  TppFieldProperties::SetSearchExpression(aValue);
  DesignChanged();
}

// Without a pipeline there is nothing to ask and any type is stored; with one, a refused type
// raises before dataType_ changes.
void TppField::SetDataType(TppDataType aValue) {
  if (TppDataPipeline* pipeline = GetDataPipeline())
    if (!pipeline->IsDataTypeSupported(aValue))
      throw EInvalidPropertyError(std::string(kDataTypeNotSupported) + pipeline->ClassName());
  dataType_ = aValue;
}

// The field holds no data of its own: the value is looked up in the pipeline by field name at each
// call, and is 0 without a pipeline.
Double TppField::GetAsDouble() const {
  TppDataPipeline* pipeline = GetDataPipeline();
  return pipeline ? pipeline->GetFieldAsDouble(fieldName_) : 0;
}

TPicture* TppField::GetAsPicture() const {
  TppDataPipeline* pipeline = GetDataPipeline();
  return pipeline ? pipeline->GetFieldAsPicture(fieldName_) : nullptr;
}

std::string TppField::GetAsString() const {
  TppDataPipeline* pipeline = GetDataPipeline();
  return pipeline ? pipeline->GetFieldAsString(fieldName_) : std::string();
}

// Without a pipeline the field counts as null, in step with GetValue, which then returns an
// unassigned variant.
bool TppField::GetIsNull() const {
  TppDataPipeline* pipeline = GetDataPipeline();
  return pipeline ? pipeline->IsFieldNull(fieldName_) : true;
}

Variant TppField::GetValue() const {
  Variant value = Unassigned();
  if (TppDataPipeline* pipeline = GetDataPipeline()) pipeline->GetFieldValue(fieldName_, value);
  return value;
}

void TppField::DefineProperties(TFiler& aFiler) {
  TppRelative::DefineProperties(aFiler);
  // Accepts a "Visible" value found in a stream and drops it. The reader still has to consume the
  // Boolean, or the properties after it would be read from the wrong place. There is no writer, so
  // it is not written back.
  aFiler.DefineProperty("Visible", [](TReader& r) { r.ReadBoolean(); }, nullptr, false);
}

// ---- TppMasterFieldLink ------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppMasterFieldLink, TppRelative, [](TClassBuilder<TppMasterFieldLink>& b) {
  b.Property("MasterFieldName", &TppMasterFieldLink::GetMasterFieldName, &TppMasterFieldLink::SetMasterFieldName);
  b.Property("CollationType", &TppMasterFieldLink::GetCollationType, &TppMasterFieldLink::SetCollationType)
      .Default(ctANSI);
  b.Property("GuidCollationType", &TppMasterFieldLink::GetGuidCollationType,
             &TppMasterFieldLink::SetGuidCollationType);
  b.Property("DetailFieldName", &TppMasterFieldLink::GetDetailFieldName, &TppMasterFieldLink::SetDetailFieldName);
  b.Property("DetailSortOrder", &TppMasterFieldLink::GetDetailSortOrder, &TppMasterFieldLink::SetDetailSortOrder);
  b.Property("IsCaseSensitive", &TppMasterFieldLink::GetIsCaseSensitive, &TppMasterFieldLink::SetIsCaseSensitive)
      .Default(false);
})

// ---- TppDataPipelineList -------------------------------------------------------------------------

TppDataPipelineList::TppDataPipelineList(TComponent* aReport) : report_(aReport) { Refresh(); }

// Looks at the direct components of aOwner only, not at components those own in turn. aOwner must
// not be null.
void TppDataPipelineList::AddOwnedBy(TComponent* aOwner) {
  for (Integer i = 0; i < aOwner->ComponentCount(); ++i)
    if (auto* pipeline = dynamic_cast<TppDataPipeline*>(aOwner->Components(i))) Add(pipeline);
}

void TppDataPipelineList::Refresh() {
  // The list is rebuilt from nothing, so a missing report leaves it empty.
  Clear();
  if (!report_) return;
  // Without a layout designer there is no designer's list to take; the
  // pipelines of a report's data modules come with the report class.
  TComponent* owner = report_->Owner();
  if (owner) AddOwnedBy(owner);
  // Forms belong to the main thread: a background run sees only the
  // pipelines of the report's owner.
  if (!IsMainThread()) return;
  // The report's owner may itself be one of the screen forms; it has been walked already.
  for (TComponent* form : ppUserInterface().ScreenForms())
    if (form != owner) AddOwnedBy(form);
}

void TppDataPipelineList::Add(TppDataPipeline* aPipeline) {
  // Duplicates are recognised by the pipeline object, not by its user name.
  if (!aPipeline || !aPipeline->GetVisible() || IndexOfObject(aPipeline) >= 0) return;
  AddObject(aPipeline->GetUserName(), aPipeline);
}

// Compares the component name, ignoring case, although the list's own strings are user names. The
// first match wins, and null means none.
TppDataPipeline* TppDataPipelineList::FindByName(const std::string& aName) const {
  for (Integer i = 0; i < GetCount(); ++i) {
    TppDataPipeline* pipeline = GetItems(i);
    if (pipeline && SameText(pipeline->GetName(), aName)) return pipeline;
  }
  return nullptr;
}

TppDataPipeline* TppDataPipelineList::GetItems(Integer aIndex) const {
  // The unchecked cast relies on entries coming in through Add, which takes nothing but pipelines.
  return static_cast<TppDataPipeline*>(GetObject(aIndex));
}

// ---- registration -------------------------------------------------------------------------------

namespace {
struct TppDBRegistration {
  TppDBRegistration() { RegisterClasses({TppField::StaticClass(), TppMasterFieldLink::StaticClass()}); }
  // Unregisters in the reverse order of registration.
  ~TppDBRegistration() {
    UnRegisterClass(TppMasterFieldLink::StaticClass());
    UnRegisterClass(TppField::StaticClass());
  }
} dbRegistration;
// Being defined after dbRegistration in the same file, this object is constructed after it and
// destroyed before it, so the bridges exist only while the classes are registered.
const TraRegistration<TraTppDataPipelineRTTI, TraTppFieldRTTI> dbRTTIRegistration;
}  // namespace
