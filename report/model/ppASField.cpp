/*
 * Keeps the search criteria of a report as fields, groups of fields and a container of groups. A
 * field stores its criterion as text and converts it to the field's data type whenever a value is
 * read, and its setters report changes through one change handler. A group frees the fields that
 * are its children but merely lists fields that have another parent, and relies on removal notices
 * to drop those that disappear. The container sorts report fields into groups by the description
 * of their data views and can flatten the groups into one list again. Assigning a group or the
 * container makes deep copies, so the copy owns its fields even where the source only listed them.
 */
#include "report/model/ppASField.h"

#include <algorithm>
#include <memory>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Messages.h"
#include "report/model/types/ppUtils.h"

namespace {

// The operator texts: the first number for date and time fields, the second
// for all others.
struct OperatorText {
  Integer dateText;
  Integer otherText;
};
// GetOperatorStringId uses the operator's enumerator value as the index, so the rows must stay in
// the enumerator order of TppSearchOperatorType. A new operator needs its row at the matching
// position, or the texts of those after it shift.
const OperatorText kOperatorTexts[] = {
    {92, 93},        // soEqual: "is" / "is equal to"
    {94, 95},        // soNotEqual
    {96, 97},        // soLessThan: "is before" / "is less than"
    {98, 99},        // soLessThanOrEqualTo
    {100, 1000},     // soGreaterThan: "is after" / "is greater than"
    {1001, 1002},    // soGreaterThanOrEqualTo
    {1003, 1003},    // soLike: "begins with"
    {1004, 1004},    // soNotLike
    {1005, 1005},    // soBetween
    {1006, 1006},    // soNotBetween
    {1007, 1007},    // soInList
    {1027, 1027},    // soNotInList
    {1008, 1008},    // soBlank
    {1009, 1009},    // soNotBlank
};

bool IsDateType(TppDataType aDataType) {
  return aDataType == dtDate || aDataType == dtTime || aDataType == dtDateTime;
}

}  // namespace

// ---- TppAutoSearchField ------------------------------------------------------------------

using TASField = TppAutoSearchField;

FOLIAN_IMPLEMENT_CLASS(TppAutoSearchField, TppRelative, [](TClassBuilder<TASField>& b) {
  ppPublishFieldProperties(b);
  b.Property("Delimiter", &TASField::GetDelimiter, &TASField::SetDelimiter);
  b.Property("SearchOperator", &TASField::GetSearchOperator, &TASField::SetSearchOperator).Default(soEqual);
  b.Property("WildCard", &TASField::GetWildCard, &TASField::SetWildCard);
})

TppAutoSearchField::TppAutoSearchField(TComponent* aOwner) : TppRelative(aOwner) {}

TppAutoSearchField::~TppAutoSearchField() = default;

// A source of another class is left to the base class.
void TppAutoSearchField::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppAutoSearchField*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);
    return;
  }
  // Stored as they are: the setters' side effects (an alias that follows the
  // name, splitting of the expression) would change the copy.
  TppFieldProperties::operator=(*source);
  SetPosition(source->GetPosition());
  delimiter_ = source->delimiter_;
  searchOperator_ = source->searchOperator_;
  wildCard_ = source->wildCard_;
}

// Clears the pointer when the pipeline goes away, so that SetDataPipeline does not later call
// RemoveNotify on a dead object. The data view is a plain component and is tracked through
// Notification instead.
void TppAutoSearchField::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppRelative::Notify(aCommunicator, aOperation);
  if (aOperation == noRemove && aCommunicator == dataPipeline_) dataPipeline_ = nullptr;
}

void TppAutoSearchField::Notification(TComponent* aComponent, TOperation aOperation) {
  TppRelative::Notification(aComponent, aOperation);
  if (aOperation == opRemove && aComponent == dataView_) dataView_ = nullptr;
}

// Stays silent while the component is being read or loaded, so property values arriving from a
// stream do not run the handler on a half-filled field.
void TppAutoSearchField::Changed() {
  const TComponentState state = ComponentState();
  if (state.Contains(csReading) || state.Contains(csLoading)) return;
  if (onChange_) onChange_(this);
}

void TppAutoSearchField::SetMandatory(bool aValue) {
  TppFieldProperties::SetMandatory(aValue);
  Changed();
}

void TppAutoSearchField::SetShowAllValues(bool aValue) {
  TppFieldProperties::SetShowAllValues(aValue);
  Changed();
}

void TppAutoSearchField::SetFieldName(const std::string& aValue) {
  TppFieldProperties::SetFieldName(aValue);
  DesignChanged();
  Changed();
}

// The operator in force at the call decides whether the text is treated as a list, and
// SetSearchOperator does not requote it later. With soInList, the text New York,Paris is stored as
// "New York",Paris. Text that already holds a double quote is kept as given, since quoting it
// again would change its items.
void TppAutoSearchField::SetSearchExpression(const std::string& aValue) {
  searchExpression_ = aValue;
  if (IsListOperator(searchOperator_) && aValue.find(' ') != std::string::npos &&
      aValue.find('"') == std::string::npos) {
    // Items holding blanks come out quoted, so that reading the comma text
    // keeps them whole.
    TStringList items;
    ppParseCommaText(aValue, &items);
    searchExpression_ = items.GetCommaText();
  }
  DesignChanged();
  Changed();
}

void TppAutoSearchField::SetSearchOperator(TppSearchOperatorType aValue) {
  searchOperator_ = aValue;
  Changed();
}

void TppAutoSearchField::SetDataPipelineName(const std::string& aValue) {
  dataPipelineName_ = aValue;
  Changed();
}

// The free notification moves from the old view to the new one, so Notification can clear
// dataView_ when the current view is freed.
void TppAutoSearchField::SetDataView(TComponent* aValue) {
  if (aValue == dataView_) return;
  if (dataView_) RemoveFreeNotification(dataView_);
  dataView_ = aValue;
  if (dataView_) FreeNotification(dataView_);
}

void TppAutoSearchField::SetDataPipeline(TppCommunicator* aValue) {
  if (aValue == dataPipeline_) return;
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = aValue;
  if (dataPipeline_) AddNotify(dataPipeline_);
}

void TppAutoSearchField::DisableCriteria() {
  criteriaEnabled_ = false;
  Changed();
}

// Returns false, without running the change handler, when there is no source or both values
// already match. This lets two fields whose handlers update each other come to rest.
bool TppAutoSearchField::UpdateFrom(const TppAutoSearchField* aField) {
  if (!aField) return false;
  if (searchExpression_ == aField->searchExpression_ && showAllValues_ == aField->showAllValues_) return false;
  // Both values are read before the first setter, because its change handler may alter aField. The
  // handler runs for each setter, so its first call sees the new expression with the old show-all
  // flag.
  const std::string expression = aField->searchExpression_;
  const bool showAll = aField->showAllValues_;
  SetSearchExpression(expression);
  SetShowAllValues(showAll);
  return true;
}

// A range test: it relies on the between and in-list operators, with their negations, being
// neighbours in the enumeration, from soBetween to soNotInList.
bool TppAutoSearchField::IsListOperator(TppSearchOperatorType aOperator) {
  return aOperator >= soBetween && aOperator <= soNotInList;
}

Integer TppAutoSearchField::GetValueCount() const {
  TStringList items;
  items.SetCommaText(searchExpression_);
  return items.GetCount();
}

// Parses the expression anew on each call. An index outside the list gives an empty string rather
// than an exception, so an empty expression is harmless to read.
Variant TppAutoSearchField::GetValues(Integer aIndex) const {
  TStringList items;
  items.SetCommaText(searchExpression_);
  if (aIndex < 0 || aIndex >= items.GetCount()) return Variant(std::string());
  return ConvertText(items.Get(aIndex));
}

// For a list operator the value is the first item; otherwise the whole expression is converted, so
// a comma in it does not split it.
Variant TppAutoSearchField::GetValue() const {
  if (IsListOperator(searchOperator_)) return GetValues(0);
  return ConvertText(searchExpression_);
}

// Empty text gives an empty string for every data type, so callers must not expect a number or
// date from an unfilled criterion. Data types without a case also give an empty string.
Variant TppAutoSearchField::ConvertText(const std::string& aText) const {
  if (aText.empty()) return Variant(std::string());
  switch (dataType_) {
    case dtDate: case dtTime: case dtDateTime:
      return VarFromDateTime(StrToDateTime(aText));
    case dtInteger: case dtLongint:
      return Variant(StrToInt(aText));
    case dtSingle: case dtDouble: case dtExtended:
      return Variant(StrToFloat(aText));
    case dtCurrency:
      return Variant(StrToCurr(aText));
    case dtChar: case dtString: case dtMemo:
      // The wildcard is appended only if the text has none anywhere. With % as the wildcard, Smi
      // becomes Smi% while S%i stays as it is.
      if (!wildCard_.empty() && aText.find(wildCard_) == std::string::npos) return Variant(aText + wildCard_);
      return Variant(aText);
    default:
      return Variant(std::string());
  }
}

// Builds one sentence part: a lead-in that differs for the first criterion, the alias, then the
// operator text and the expression. With show-all set, the operator and expression are left out,
// as they have no effect on the wording.
std::string TppAutoSearchField::GetDescription() const {
  std::string text = ppLoadStr(isFirstCriterion_ ? kStrShowAllDataWhere : kStrAndThe);
  text += " " + fieldAlias_ + " ";
  if (showAllValues_) return text + ppLoadStr(kStrHasAnyValue);
  if (const Integer id = GetOperatorStringId()) text += ppLoadStr(id);
  return text + " " + searchExpression_;
}

// Returns 0 when the operator has no row, which GetDescription takes as no text. For example,
// soLessThan gives 96 on a date field and 97 on an integer field. The cast to size_t turns a
// negative value into a huge one, so a single comparison covers both ends.
Integer TppAutoSearchField::GetOperatorStringId() const {
  const auto op = static_cast<size_t>(searchOperator_);
  if (op >= std::size(kOperatorTexts)) return 0;
  const OperatorText& t = kOperatorTexts[op];
  return IsDateType(dataType_) ? t.dateText : t.otherText;
}

// ---- TppAutoSearchGroup --------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppAutoSearchGroup, TppRelative, [](TClassBuilder<TppAutoSearchGroup>& b) {
  b.Property("Description", &TppAutoSearchGroup::GetDescription, &TppAutoSearchGroup::SetDescription);
  b.Property("TabOrder", &TppAutoSearchGroup::GetTabOrder, &TppAutoSearchGroup::SetTabOrder).Default(0);
})

TppAutoSearchGroup::TppAutoSearchGroup(TComponent* aOwner) : TppRelative(aOwner) {}

TppAutoSearchGroup::~TppAutoSearchGroup() {
  // Marks the group as being destroyed first, so that Notify leaves fields_ alone from here on.
  Destroying();
  // Nothing may leave a destructor: a failing data view or field is passed by.
  for (TppAutoSearchField* field : fields_) {
    // The tab order goes back to the first data view found among the fields, and the loop stops
    // there even if the write failed. It must run before ReleaseFields empties the list.
    if (TComponent* view = field->GetDataView()) {
      try {
        ppSetOrdPropValue(view, "AutoSearchTabOrder", tabOrder_);
      } catch (...) {
      }
      break;
    }
  }
  ReleaseFields();
}

// Each field leaves the list before it is freed, so calls back into RemoveChild or Notify no
// longer find it and cannot disturb the loop. Only children of this group are freed; for other
// fields just the notification is withdrawn.
void TppAutoSearchGroup::ReleaseFields() {
  while (!fields_.empty()) {
    TppAutoSearchField* field = fields_.back();
    fields_.pop_back();
    try {
      if (field->GetParent() == this) field->Free();
      else RemoveNotify(field);
    } catch (...) {
    }
  }
}

// A field may arrive both through AddField and as a child, so it is looked up first and listed
// once. The notification lets Notify drop it when it is destroyed elsewhere.
void TppAutoSearchGroup::ListField(TppAutoSearchField* aField) {
  if (std::find(fields_.begin(), fields_.end(), aField) == fields_.end()) fields_.push_back(aField);
  AddNotify(aField);
}

void TppAutoSearchGroup::AddField(TppAutoSearchField* aField) {
  if (aField) ListField(aField);
}

TppAutoSearchField* TppAutoSearchGroup::GetField(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetFieldCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return fields_[static_cast<size_t>(aIndex)];
}

void TppAutoSearchGroup::AddChild(TppRelative* aChild) {
  TppRelative::AddChild(aChild);
  auto* field = dynamic_cast<TppAutoSearchField*>(aChild);
  // Listed only if the base class has really made this group the parent, since ReleaseFields uses
  // the parent to decide what to free.
  if (field && field->GetParent() == this) ListField(field);
}

void TppAutoSearchGroup::InsertChild(Integer aIndex, TppRelative* aChild) {
  TppRelative::InsertChild(aIndex, aChild);
  auto* field = dynamic_cast<TppAutoSearchField*>(aChild);
  if (field && field->GetParent() == this) ListField(field);
}

// The index is the base class's result for the child list, which can differ from the field's
// position in fields_.
Integer TppAutoSearchGroup::RemoveChild(TppRelative* aChild) {
  const Integer index = TppRelative::RemoveChild(aChild);
  auto it = std::find(fields_.begin(), fields_.end(), aChild);
  if (it != fields_.end()) {
    fields_.erase(it);
    RemoveNotify(aChild);
  }
  return index;
}

void TppAutoSearchGroup::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppRelative::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove || ComponentState().Contains(csDestroying)) return;
  // Compares addresses only, because the field is already on its way out and should not be used as
  // an object.
  fields_.erase(std::remove(fields_.begin(), fields_.end(), aCommunicator), fields_.end());
}

void TppAutoSearchGroup::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppAutoSearchGroup*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);
    return;
  }
  if (source == this) return;
  description_ = source->description_;
  tabOrder_ = source->tabOrder_;
  // Fields this group made are freed; report fields it only listed stay.
  ReleaseFields();
  for (TppAutoSearchField* field : source->fields_) {
    // The copy has no owner, so the smart pointer frees it if Assign throws; once it has its
    // parent, the group is responsible for it. AddField is not called, as children are listed when
    // AddChild or InsertChild takes them.
    TComponentPtr<TppAutoSearchField> copy(new TppAutoSearchField(nullptr));
    copy->Assign(field);
    copy->SetParent(this);
    copy.release();
  }
}

// ---- TppAutoSearchGroups ----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppAutoSearchGroups, TppRelative, nullptr)

TppAutoSearchGroups::TppAutoSearchGroups(TComponent* aOwner) : TppRelative(aOwner) {}

TppAutoSearchGroup* TppAutoSearchGroups::GetGroups(Integer aIndex) const {
  return dynamic_cast<TppAutoSearchGroup*>(GetChild(aIndex));
}

// Takes the first group whose description matches exactly, including case, and returns -1 if there
// is none.
Integer TppAutoSearchGroups::IndexOfGroup(const std::string& aDescription) const {
  for (Integer i = 0; i < GetChildCount(); ++i) {
    const TppAutoSearchGroup* group = GetGroups(i);
    if (group && group->GetDescription() == aDescription) return i;
  }
  return -1;
}

// Fields whose views share a description share a group: descriptions A, B, A give group A with the
// first and third fields and group B with the second. The groups only list these fields and do not
// become their parent. A field without a view counts as having an empty description and tab order
// 0.
void TppAutoSearchGroups::BuildFromFields(const std::vector<TppAutoSearchField*>& aFields) {
  FreeGroups();
  for (TppAutoSearchField* field : aFields) {
    if (!field) continue;
    TComponent* view = field->GetDataView();
    const std::string description = view ? ppGetStrPropValue(view, "Description") : std::string();
    const auto tabOrder = static_cast<Integer>(view ? ppGetOrdPropValue(view, "AutoSearchTabOrder") : 0);
    const Integer index = IndexOfGroup(description);
    TppAutoSearchGroup* group = index >= 0 ? GetGroups(index) : nullptr;
    if (!group) {
      group = new TppAutoSearchGroup(this);
      group->SetParent(this);
      group->SetDescription(description);
    }
    // Set for each field, so the last field put into a group decides its tab order.
    group->SetTabOrder(tabOrder);
    group->AddField(field);
  }
}

// Replaces the contents of aFields and goes group by group, so the order can differ from the one
// given to BuildFromFields: A, B, A comes back as A, A, B.
void TppAutoSearchGroups::GetFields(std::vector<TppAutoSearchField*>& aFields) const {
  aFields.clear();
  for (Integer i = 0; i < GetChildCount(); ++i)
    if (const TppAutoSearchGroup* group = GetGroups(i))
      for (Integer j = 0; j < group->GetFieldCount(); ++j) aFields.push_back(group->GetField(j));
}

void TppAutoSearchGroups::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppAutoSearchGroups*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);
    return;
  }
  if (source == this) return;
  FreeGroups();
  for (Integer i = 0; i < source->GetChildCount(); ++i) {
    const TppAutoSearchGroup* group = source->GetGroups(i);
    if (!group) continue;
    TComponentPtr<TppAutoSearchGroup> copy(new TppAutoSearchGroup(nullptr));
    // The group is filled before it gets its parent, so a copy that fails midway never joins this
    // container.
    copy->Assign(group);
    copy->SetParent(this);
    copy.release();
  }
}

// ---- TraTppAutoSearchFieldRTTI ----------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppAutoSearchFieldRTTI, TraTppRelativeRTTI, nullptr)

const TraMemberTable& TraTppAutoSearchFieldRTTI::Members() {
  using F = TppAutoSearchField;
  // Built once, on the first call, and shared by all later ones.
  static const TraMemberTable table =
      TraMembersOf<F>()
          .Property("DataView", &F::GetDataView).Listed()
          .Property("Value", &F::GetValue).Listed()
          .ArrayProperty("Values",
                         [](TraParamList& a) {
                           a.DeclareParam("Index", rkInteger);
                           a.DeclareParam("Result", rkVariant);
                         },
                         [](F& f, TraParamList& a) {
                           // Goes through GetValues, so a script asking for an index out of range
                           // receives an empty string.
                           a.StoreParamValue("Result", TraValue(std::in_place_type<Variant>,
                                                                f.GetValues(TraParamValue<Integer>(a, "Index"))));
                         })
          .Listed()
          .Property("ValueCount", &F::GetValueCount).Listed()
          .Method("DisableCriteria", &F::DisableCriteria).Listed()
          .Table();
  return table;
}

// ---- registration ------------------------------------------------------------------------------

namespace {
// A static object of this type registers the classes at program start, so they can be found by
// name when a report is loaded, and withdraws them at exit in reverse order.
struct TppASFieldRegistration {
  TppASFieldRegistration() {
    RegisterClasses({TppAutoSearchField::StaticClass(), TppAutoSearchGroups::StaticClass(),
                     TppAutoSearchGroup::StaticClass()});
  }
  ~TppASFieldRegistration() {
    UnRegisterClass(TppAutoSearchGroup::StaticClass());
    UnRegisterClass(TppAutoSearchGroups::StaticClass());
    UnRegisterClass(TppAutoSearchField::StaticClass());
  }
} asFieldRegistration;
const TraRegistration<TraTppAutoSearchFieldRTTI> asFieldRTTIRegistration;
}  // namespace
