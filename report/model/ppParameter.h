#pragma once
// Report parameters: named, typed values that code fills before printing and
// that report objects read while generating.
//
// TppParameter holds one value as a Variant of its DataType's Variant type;
// TppParameterList is the relative that owns them as its children, finds them
// by name (ignoring case) and, in insert mode, hands out a placeholder for a
// missing name that becomes a real parameter of that name as soon as it is
// given a value. Parameters stream as the children of their list.
#include <memory>
#include <string>

#include "platform/core/Variant.h"
#include "platform/rtti/StringLists.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/ppRelatv.h"

// The misuse errors of parameters and parameter lists.
FOLIAN_DECLARE_EXCEPTION(EParameterError, EFolianError)

// The data types a parameter can hold.
class TppParameterDataTypeInfo {
 public:
  // dtBoolean, dtDateTime, dtInteger, dtSingle, dtDouble, dtCurrency,
  // dtString and dtLargeInt.
  static bool IsSupported(TppDataType aDataType);
};

class TppParameter : public TppRelative {
  FOLIAN_CLASS(TppParameter, TppRelative)

 public:
  // A dtString parameter holding the empty string.
  explicit TppParameter(TComponent* aOwner);
  ~TppParameter() override;

  // ---- virtual operations -------------------------------------------------------------
  // Calls OnChange when assigned.
  virtual void DoChange();
  // The data type of a Variant type (dtNotKnown for kinds without one).
  virtual TppDataType VarTypeToDataType(TVarType aVarType) const;
  // The Variant type a data type's values are held as (varUnknown for an
  // unsupported type).
  virtual TVarType DataTypeToVarType(TppDataType aDataType) const;
  // An empty or Null value only sets IsNull; the stored value stays. Any
  // other value is converted to the DataType's Variant type (the Variant's
  // conversion errors pass on, and leave the parameter unchanged), stored,
  // and DoChange runs.
  virtual void SetValue(const Variant& aValue);

  // ---- properties -----------------------------------------------------------------------
  TppDataType GetDataType() const { return dataType_; }
  // Raises EParameterError for an unsupported type. A real change converts the
  // stored value to the new type first ("" of a string becomes 0 of the new
  // type, 0 becomes "" of a string, anything else is converted), except while
  // the parameter is read from a stream or loading, where the type is only
  // stored.
  void SetDataType(TppDataType aValue);
  const Variant& GetValue() const { return value_; }
  // The last value assigned was empty or Null.
  bool GetIsNull() const { return isNull_; }
  // Created empty on first use; owned by the parameter.
  TStrings* GetPickList() const;
  // Copies the lines (nullptr empties the list).
  void SetPickList(TStrings* aValue);
  bool HasPickList() const { return pickList_ != nullptr; }
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& aValue) { onChange_ = aValue; }

  // From another parameter: Name, DataType (stored as it is), IsNull, the
  // value through SetValue, then the pick list (copied, or the own one
  // emptied when the source has none). Other sources as inherited.
  void Assign(const TPersistent* aSource) override;

 private:
  TppDataType dataType_ = dtString;
  Variant value_;
  bool isNull_ = false;
  mutable std::unique_ptr<TStringList> pickList_;
  TNotifyEvent onChange_;
};

class TppParameterList : public TppRelative {
  FOLIAN_CLASS(TppParameterList, TppRelative)

 public:
  // Insert mode on, with a fresh placeholder parameter.
  explicit TppParameterList(TComponent* aOwner);
  // Frees the placeholder; the parameters go as the relative's children.
  ~TppParameterList() override;

  // A new parameter without owner, appended, with aName as its Name and
  // UserName. Raises EParameterError when a parameter of that name (ignoring
  // case) exists, EComponentError when aName is not a valid component name.
  TppParameter* AddName(const std::string& aName);
  // AddName, then the data type, then the value.
  TppParameter* Add(const std::string& aName, TppDataType aDataType, const Variant& aValue);
  // The first parameter named aName (ignoring case). When there is none: in
  // insert mode the placeholder, renamed to aName; otherwise EParameterError.
  TppParameter* GetItemForName(const std::string& aName);
  // The value of GetItemForName(aName).
  Variant GetValue(const std::string& aName);
  bool InList(const std::string& aName) const;
  // Frees the parameter named aName; nothing when there is none.
  void Remove(const std::string& aName);
  // Frees every parameter.
  void Clear();
  // From another list: the own parameters are replaced by copies of the
  // source's, in order, owned by this list's owner. A name that another of the
  // owner's components already uses raises EComponentError before anything
  // changes. From nullptr: Clear. Other sources as inherited.
  void Assign(const TPersistent* aSource) override;

  Integer GetCount() const { return GetChildCount(); }
  // The parameter at aIndex (nullptr for a child that is not a parameter);
  // EListError for an index out of bounds.
  TppParameter* GetItem(Integer aIndex) const;
  bool GetInsertMode() const { return insertMode_; }
  void SetInsertMode(bool aValue) { insertMode_ = aValue; }
  // The placeholder GetItemForName answers for a missing name in insert mode:
  // no owner, no parent. When a value is set on it, it joins the list as its
  // last parameter and a fresh placeholder takes its place.
  TppParameter* GetNullParameter();

  // Forgets a placeholder freed from outside.
  void Notification(TComponent* aComponent, TOperation aOperation) override;

 private:
  TppParameter* Find(const std::string& aName) const;
  void CreateNullParameter();
  // OnChange of the placeholder: adopts it.
  void NullParameterChanged(TObject* aSender);

  bool insertMode_ = true;
  TppParameter* nullParameter_ = nullptr;
};

// Script bridge of TppParameterList: "Count" (read-only), "InsertMode", the
// indexed properties "Items" (by name), "ItemsByIndex" and "Values" (also the
// default, empty name), and the methods "Add", "AddName", "Assign", "Clear",
// "EqualTo" (described only: invoking it answers False), "InList" and
// "Remove".
class TraTppParameterListRTTI
    : public TraTableRTTI<TraTppParameterListRTTI, TppParameterList, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppParameterListRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
