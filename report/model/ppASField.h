#pragma once
// Auto-search fields: the search criteria a report asks the user for before
// it prints. TppAutoSearchField is one criterion (a field, an operator and a
// search expression, with flags for mandatory entry or "show all values");
// TppAutoSearchGroups and TppAutoSearchGroup sort the criteria of a report
// by data view into the pages of the auto-search dialog.
#include <string>
#include <vector>

#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/ppFieldProperties.h"
#include "report/model/ppRelatv.h"

class TppAutoSearchField : public TppRelative, public TppFieldProperties {
  FOLIAN_CLASS(TppAutoSearchField, TppRelative)

 public:
  explicit TppAutoSearchField(TComponent* aOwner);
  ~TppAutoSearchField() override;

  // From another field: every published property (Position included), as
  // stored; other sources go to the inherited assignment.
  void Assign(const TPersistent* aSource) override;
  // Drops the pipeline reference when the pipeline goes.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // Drops the data view when it is freed.
  void Notification(TComponent* aComponent, TOperation aOperation) override;

  // ---- criteria ------------------------------------------------------------------------
  // The sentence part describing this criterion: "Show all data where the"
  // (first criterion) or "and the", the alias, then "has any value." or the
  // operator's text and the search expression.
  std::string GetDescription() const;
  // Turns the criterion off (CriteriaEnabled) and sends the change notice.
  void DisableCriteria();
  // Takes the other field's SearchExpression and ShowAllValues (through the
  // setters) when either differs; answers whether it did.
  bool UpdateFrom(const TppAutoSearchField* aField);
  // The items of SearchExpression read as comma text.
  Integer GetValueCount() const;
  // Item aIndex converted by DataType; the empty string for an index outside
  // 0..ValueCount-1.
  Variant GetValues(Integer aIndex) const;
  // Values(0) for a list operator, else the whole SearchExpression converted.
  // Conversion by DataType: empty text gives the empty string; date and time
  // types parse a date-time; integers, floats and currency parse a number
  // (a bad text raises EConvertError); text types take the text with
  // WildCard appended unless it is already in it; other types give the
  // empty string.
  Variant GetValue() const;
  // soBetween .. soNotInList: the expression is a comma-separated list.
  static bool IsListOperator(TppSearchOperatorType aOperator);

  // ---- published properties (stream order) --------------------------------------------------
  // The field properties (TppFieldProperties) come first. The setters below
  // add the change notice to the shared ones; SetFieldName also sends the
  // design notice.
  void SetFieldName(const std::string& aValue);
  void SetMandatory(bool aValue);
  // With a list operator, a text holding a blank but no double quote is
  // stored as comma text, so that items with blanks stay whole; then the
  // design and change notices.
  void SetSearchExpression(const std::string& aValue);
  void SetShowAllValues(bool aValue);

  const std::string& GetDelimiter() const { return delimiter_; }
  void SetDelimiter(const std::string& aValue) { delimiter_ = aValue; }
  TppSearchOperatorType GetSearchOperator() const { return searchOperator_; }
  void SetSearchOperator(TppSearchOperatorType aValue);
  const std::string& GetWildCard() const { return wildCard_; }
  void SetWildCard(const std::string& aValue) { wildCard_ = aValue; }

  // ---- unpublished ----------------------------------------------------------------------------
  const std::string& GetDataPipelineName() const { return dataPipelineName_; }
  void SetDataPipelineName(const std::string& aValue);
  // The data view that groups the criterion (not owned).
  TComponent* GetDataView() const { return dataView_; }
  void SetDataView(TComponent* aValue);
  // The pipeline the criterion searches (not owned, notify-linked).
  TppCommunicator* GetDataPipeline() const { return dataPipeline_; }
  void SetDataPipeline(TppCommunicator* aValue);
  bool GetIsFirstCriterion() const { return isFirstCriterion_; }
  void SetIsFirstCriterion(bool aValue) { isFirstCriterion_ = aValue; }
  bool GetCriteriaEnabled() const { return criteriaEnabled_; }
  void SetCriteriaEnabled(bool aValue) { criteriaEnabled_ = aValue; }
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& aValue) { onChange_ = aValue; }
  // The string number of the operator's phrase ("is equal to", "is before"
  // ...): date and time fields have phrases of their own; 0 for an
  // operator outside the list.
  Integer GetOperatorStringId() const;

  // ---- run-time links of the search dialog (not streamed, not owned) ---------------------------
  // The panel that edits the criterion and the control that panel sits in,
  // while the dialog exists; the dialog clears them when it goes.
  TComponent* GetAutoSearchPanel() const { return autoSearchPanel_; }
  void SetAutoSearchPanel(TComponent* aValue) { autoSearchPanel_ = aValue; }
  TComponent* GetPanelContainer() const { return panelContainer_; }
  void SetPanelContainer(TComponent* aValue) { panelContainer_ = aValue; }

 private:
  // Calls OnChange unless the field is being read or loaded.
  void Changed();
  Variant ConvertText(const std::string& aText) const;

  std::string delimiter_;
  TppSearchOperatorType searchOperator_ = soEqual;
  std::string wildCard_;

  std::string dataPipelineName_;
  TComponent* dataView_ = nullptr;
  TppCommunicator* dataPipeline_ = nullptr;
  bool isFirstCriterion_ = false;
  bool criteriaEnabled_ = true;
  TNotifyEvent onChange_;
  TComponent* autoSearchPanel_ = nullptr;
  TComponent* panelContainer_ = nullptr;
};

// The criteria of one data view: a page of the auto-search dialog. Its
// fields usually stay children of their report (AddField); fields it creates
// itself (Assign) are its children and are freed with it.
class TppAutoSearchGroup : public TppRelative {
  FOLIAN_CLASS(TppAutoSearchGroup, TppRelative)

 public:
  explicit TppAutoSearchGroup(TComponent* aOwner);
  // Writes TabOrder back into the data view of the first field that has one
  // ("AutoSearchTabOrder"), then, last field first, frees the fields that are
  // its children and lets the others go.
  ~TppAutoSearchGroup() override;

  // Lists aField (once) and links the two; the field's parent stays as it is.
  void AddField(TppAutoSearchField* aField);
  Integer GetFieldCount() const { return static_cast<Integer>(fields_.size()); }
  // Raises EListError for an index out of bounds.
  TppAutoSearchField* GetField(Integer aIndex) const;

  // From another group: Description, TabOrder, and a copy of each of its
  // fields (made a child of this group) in place of the current fields.
  void Assign(const TPersistent* aSource) override;
  // A field that is freed leaves the list.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // Fields made children of the group are listed as its fields too.
  void AddChild(TppRelative* aChild) override;
  void InsertChild(Integer aIndex, TppRelative* aChild) override;
  Integer RemoveChild(TppRelative* aChild) override;
  // The fields, whatever their parent.
  Integer GetAllChildCount() const override { return GetFieldCount(); }
  TppRelative* GetAllChild(Integer aIndex) const override { return GetField(aIndex); }

  const std::string& GetDescription() const { return description_; }
  void SetDescription(const std::string& aValue) { description_ = aValue; }
  Integer GetTabOrder() const { return tabOrder_; }
  void SetTabOrder(Integer aValue) { tabOrder_ = aValue; }

 private:
  // Frees the fields that are children of the group and lets the others go,
  // last first.
  void ReleaseFields();
  void ListField(TppAutoSearchField* aField);

  std::string description_;
  Integer tabOrder_ = 0;
  std::vector<TppAutoSearchField*> fields_;
};

// The groups of a report's criteria, one per data-view description.
class TppAutoSearchGroups : public TppRelative {
  FOLIAN_CLASS(TppAutoSearchGroups, TppRelative)

 public:
  explicit TppAutoSearchGroups(TComponent* aOwner);

  // Frees the groups, then files each field (in order) into the group whose
  // Description equals its data view's "Description" (exact match; a new
  // group when there is none) and sets that group's TabOrder from the data
  // view's "AutoSearchTabOrder". Fields without a data view share the group
  // with the empty description.
  void BuildFromFields(const std::vector<TppAutoSearchField*>& aFields);
  // The index of the group with that description (exact match), or -1.
  Integer IndexOfGroup(const std::string& aDescription) const;
  Integer GetGroupCount() const { return GetChildCount(); }
  // Raises EListError for an index out of bounds.
  TppAutoSearchGroup* GetGroups(Integer aIndex) const;
  void FreeGroups() { FreeChildren(); }
  // Every group's fields, group by group (aFields is emptied first).
  void GetFields(std::vector<TppAutoSearchField*>& aFields) const;

  // From other groups: frees the own groups and appends a copy of each.
  void Assign(const TPersistent* aSource) override;
};

// What a report offers of its criteria to code that does not know the
// report's class (the background printer copies them into the report it
// re-creates on its worker).
class IppAutoSearchReport {
 public:
  virtual ~IppAutoSearchReport() = default;
  virtual Integer GetAutoSearchFieldCount() const = 0;
  // nullptr for an index outside the list.
  virtual TppAutoSearchField* GetAutoSearchField(Integer aIndex) const = 0;
  // A new criterion of the report from a table and field description.
  virtual TppAutoSearchField* CreateAutoSearchCriteria(const std::string& aTableName, const std::string& aFieldName,
                                                       bool aMandatory, const std::string& aExpression,
                                                       TppSearchOperatorType aOperator, TppDataType aDataType,
                                                       const std::string& aFieldAlias) = 0;
};

// Script bridge of TppAutoSearchField: DataView (read-only object), Value
// (read-only Variant), Values (indexed: "Index" -> "Result" Variant),
// ValueCount (read-only integer) and the method DisableCriteria.
class TraTppAutoSearchFieldRTTI
    : public TraTableRTTI<TraTppAutoSearchFieldRTTI, TppAutoSearchField, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppAutoSearchFieldRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
