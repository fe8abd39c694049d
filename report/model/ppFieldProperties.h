/*
 * Stores a set of field settings as plain values and binds them to a component class's published
 * properties through a template. Most setters just store; the exceptions are the field name, which
 * can carry the alias along, and Mandatory and ShowAllValues, which switch each other off. Copying
 * and comparing work on the stored values and bypass those rules. The template resolves accessors
 * on the concrete class, which is how a setter hidden there takes part in streaming. The order of
 * its calls matters where one setter affects another value.
 */
#pragma once
// The properties a data field and an auto-search field describe alike: the
// field's names, type, display and the select, search and sort settings.
// TppFieldProperties holds their values with the streamed defaults; a class
// deriving from it (and from TppRelative, for Position) hides the setters it
// needs to add notices or checks to, and publishes the set with
// ppPublishFieldProperties.
#include <string>

#include "platform/graphics/ControlEnums.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

// Nothing here is virtual, so hiding works by static type alone: a call through a
// TppFieldProperties reference runs the shared setter and skips, for instance, the pipeline check
// in TppField::SetDataType. The protected constructors and destructor keep this class from being
// created or deleted except as the base of another.
class TppFieldProperties {
 public:
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment aValue) { alignment_ = aValue; }
  const std::string& GetFieldAlias() const { return fieldAlias_; }
  void SetFieldAlias(const std::string& aValue) { fieldAlias_ = aValue; }
  const std::string& GetFieldName() const { return fieldName_; }
  // An alias that equals the old name follows the new one.
  void SetFieldName(const std::string& aValue) {
    // The comparison has to come before fieldName_ is overwritten. With name and alias both
    // "City", setting "Town" changes both; an alias "Home town" stays. In a fresh object both are
    // empty and thus equal, so the first name also becomes the alias.
    if (fieldAlias_ == fieldName_) fieldAlias_ = aValue;
    fieldName_ = aValue;
  }
  Integer GetFieldLength() const { return fieldLength_; }
  void SetFieldLength(Integer aValue) { fieldLength_ = aValue; }
  bool GetIsDetail() const { return isDetail_; }
  void SetIsDetail(bool aValue) { isDetail_ = aValue; }
  bool GetLinkable() const { return linkable_; }
  void SetLinkable(bool aValue) { linkable_ = aValue; }
  Integer GetGroupOrder() const { return groupOrder_; }
  void SetGroupOrder(Integer aValue) { groupOrder_ = aValue; }
  TppDataType GetDataType() const { return dataType_; }
  void SetDataType(TppDataType aValue) { dataType_ = aValue; }
  const std::string& GetDisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& aValue) { displayFormat_ = aValue; }
  Integer GetDisplayWidth() const { return displayWidth_; }
  void SetDisplayWidth(Integer aValue) { displayWidth_ = aValue; }
  bool GetMandatory() const { return mandatory_; }
  // True clears ShowAllValues.
  void SetMandatory(bool aValue) {
    mandatory_ = aValue;
    // Cleared directly, not through SetShowAllValues. Setting False leaves the other flag alone,
    // so both may be False, but the two setters never leave both True; the last one set to True
    // wins.
    if (aValue) showAllValues_ = false;
  }
  bool GetSelectable() const { return selectable_; }
  void SetSelectable(bool aValue) { selectable_ = aValue; }
  Integer GetSelectOrder() const { return selectOrder_; }
  void SetSelectOrder(Integer aValue) { selectOrder_ = aValue; }
  bool GetSearchable() const { return searchable_; }
  void SetSearchable(bool aValue) { searchable_ = aValue; }
  bool GetSearch() const { return search_; }
  void SetSearch(bool aValue) { search_ = aValue; }
  const std::string& GetSearchExpression() const { return searchExpression_; }
  void SetSearchExpression(const std::string& aValue) { searchExpression_ = aValue; }
  Integer GetSearchOrder() const { return searchOrder_; }
  void SetSearchOrder(Integer aValue) { searchOrder_ = aValue; }
  bool GetShowAllValues() const { return showAllValues_; }
  // True clears Mandatory.
  void SetShowAllValues(bool aValue) {
    showAllValues_ = aValue;
    if (aValue) mandatory_ = false;
  }
  bool GetSortable() const { return sortable_; }
  void SetSortable(bool aValue) { sortable_ = aValue; }
  bool GetSort() const { return sort_; }
  void SetSort(bool aValue) { sort_ = aValue; }
  Integer GetSortOrder() const { return sortOrder_; }
  void SetSortOrder(Integer aValue) { sortOrder_ = aValue; }
  TppSortOrderType GetSortType() const { return sortType_; }
  void SetSortType(TppSortOrderType aValue) { sortType_ = aValue; }
  const std::string& GetSortExpression() const { return sortExpression_; }
  void SetSortExpression(const std::string& aValue) { sortExpression_ = aValue; }
  const std::string& GetTableAlias() const { return tableAlias_; }
  void SetTableAlias(const std::string& aValue) { tableAlias_ = aValue; }
  const std::string& GetTableName() const { return tableName_; }
  void SetTableName(const std::string& aValue) { tableName_ = aValue; }

  // Every value, as stored (no setter runs).
  bool operator==(const TppFieldProperties&) const = default;

 protected:
  TppFieldProperties() = default;
  TppFieldProperties(const TppFieldProperties&) = default;
  // Copies both values of a coupled pair as they stand and runs no check or notice of a derived
  // class. TppField::Assign therefore calls its own SetDataType before using this.
  TppFieldProperties& operator=(const TppFieldProperties&) = default;
  ~TppFieldProperties() = default;

  // The initialisers from here on are repeated as Default values in ppPublishFieldProperties; a
  // change to one needs the same change to the other, or a new object no longer matches its
  // declared defaults.
  TAlignment alignment_ = taLeftJustify;
  std::string fieldAlias_;
  std::string fieldName_;
  Integer fieldLength_ = 10;
  bool isDetail_ = false;
  bool linkable_ = true;
  Integer groupOrder_ = -1;
  TppDataType dataType_ = dtString;
  std::string displayFormat_;
  Integer displayWidth_ = 10;
  bool mandatory_ = false;
  bool selectable_ = true;
  Integer selectOrder_ = -1;
  bool searchable_ = true;
  bool search_ = false;
  std::string searchExpression_;
  Integer searchOrder_ = -1;
  bool showAllValues_ = false;
  bool sortable_ = true;
  bool sort_ = false;
  Integer sortOrder_ = -1;
  TppSortOrderType sortType_ = soAscending;
  std::string sortExpression_;
  std::string tableAlias_;
  std::string tableName_;
};

// Publishes the field properties, with Position (from C's TppRelative base)
// after Mandatory, in stream order. &C::SetX takes C's own setter where C
// hides the shared one.
template <class C>
void ppPublishFieldProperties(TClassBuilder<C>& b) {
  // Where C inherits an accessor, &C::GetX is a pointer to a member of TppFieldProperties and not
  // of C, so Property must accept members of a base class. Each accessor named in this function
  // must exist and be accessible in C.
  b.Property("Alignment", &C::GetAlignment, &C::SetAlignment).Default(taLeftJustify);
  // Comes before FieldName. Read into a fresh object, an alias "Home town" already differs from
  // the still empty name, so SetFieldName leaves it alone; with no alias read, the alias becomes
  // the name.
  b.Property("FieldAlias", &C::GetFieldAlias, &C::SetFieldAlias);
  b.Property("FieldName", &C::GetFieldName, &C::SetFieldName);
  b.Property("FieldLength", &C::GetFieldLength, &C::SetFieldLength).Default(10);
  b.Property("IsDetail", &C::GetIsDetail, &C::SetIsDetail).Default(false);
  b.Property("Linkable", &C::GetLinkable, &C::SetLinkable).Default(true);
  b.Property("GroupOrder", &C::GetGroupOrder, &C::SetGroupOrder).Default(-1);
  // For TppField this is the checking setter, so a type read from a stream is tested against the
  // pipeline if the field already has one as its parent, and is stored untested otherwise.
  b.Property("DataType", &C::GetDataType, &C::SetDataType).Default(dtString);
  b.Property("DisplayFormat", &C::GetDisplayFormat, &C::SetDisplayFormat);
  b.Property("DisplayWidth", &C::GetDisplayWidth, &C::SetDisplayWidth).Default(10);
  b.Property("Mandatory", &C::GetMandatory, &C::SetMandatory).Default(false);
  // Not held in TppFieldProperties: C must supply both accessors, and code that copies or compares
  // the shared values has to treat Position separately, as TppField does.
  b.Property("Position", &C::GetPosition, &C::SetPosition).Default(-1);
  b.Property("Selectable", &C::GetSelectable, &C::SetSelectable).Default(true);
  b.Property("SelectOrder", &C::GetSelectOrder, &C::SetSelectOrder).Default(-1);
  b.Property("Searchable", &C::GetSearchable, &C::SetSearchable).Default(true);
  b.Property("Search", &C::GetSearch, &C::SetSearch).Default(false);
  b.Property("SearchExpression", &C::GetSearchExpression, &C::SetSearchExpression);
  b.Property("SearchOrder", &C::GetSearchOrder, &C::SetSearchOrder).Default(-1);
  // Read after Mandatory, so a stream that holds True for both ends with ShowAllValues True and
  // Mandatory False.
  b.Property("ShowAllValues", &C::GetShowAllValues, &C::SetShowAllValues).Default(false);
  b.Property("Sortable", &C::GetSortable, &C::SetSortable).Default(true);
  b.Property("Sort", &C::GetSort, &C::SetSort).Default(false);
  b.Property("SortOrder", &C::GetSortOrder, &C::SetSortOrder).Default(-1);
  b.Property("SortType", &C::GetSortType, &C::SetSortType).Default(soAscending);
  b.Property("SortExpression", &C::GetSortExpression, &C::SetSortExpression);
  b.Property("TableAlias", &C::GetTableAlias, &C::SetTableAlias);
  b.Property("TableName", &C::GetTableName, &C::SetTableName);
}
