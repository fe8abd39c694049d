/*
 * Keeps named, typed parameter values in a list and exposes that list to callers that work by
 * member name. A parameter holds its value as a variant converted to its data type, and reports
 * each stored value through OnChange. The list looks parameters up by name; in insert mode an
 * unknown name yields a spare parameter kept outside the list, and the OnChange of that spare is
 * what moves it into the list. Conversions and names are tested before existing state is given up,
 * so the order of steps in the setters and in both Assign methods matters. The member table at the
 * end maps names and parameter lists onto the same list methods.
 */
#include "report/model/ppParameter.h"

#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"

namespace {

// Filled with the type's name by SetDataType, and with a bare number by AddParameter when the
// ordinal names no type.
constexpr const char* kDataTypeNotSupported = "TppParameter.SetDataType: %s data type is not supported";
constexpr const char* kParameterExists = "TppParameterList.Add: a Parameter named, %s, already exists.";
constexpr const char* kNoParameterNamed = "TppParameterList.GetItemForName: No parameter named, %s, exists";

// Equality of two values; kinds that cannot be compared (a text that is not a
// number against a number) count as different.
bool SameValue(const Variant& a, const Variant& b) {
  // SetDataType asks this merely to choose how to convert, so a comparison that fails must answer
  // "different" and not raise. Exceptions of other kinds still pass through.
  try {
    return VarCompareValue(a, b) == vrEqual;
  } catch (const EConvertError&) {
    return false;
  } catch (const EVariantError&) {
    return false;
  }
}

// Parameter names are component names; the empty name, which a component may
// carry, names no parameter.
void CheckParameterName(const std::string& aName) {
  // The empty name is no valid identifier and so is refused here too.
  if (!IsValidIdent(aName) || aName.size() > 255)
    throw EComponentError(Format(msg::InvalidComponentName, {aName}));
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppParameter, TppRelative, [](TClassBuilder<TppParameter>& b) {
  // DataType stands before Value because SetValue converts to the current type: when a stream is
  // read in this order, the type is in place by the time the value arrives.
  b.Property("DataType", &TppParameter::GetDataType, &TppParameter::SetDataType);
  b.Property("Value", &TppParameter::GetValue, &TppParameter::SetValue);
  b.Property("PickList", &TppParameter::GetPickList, &TppParameter::SetPickList);
})
FOLIAN_IMPLEMENT_CLASS(TppParameterList, TppRelative, nullptr)

// ---- TppParameterDataTypeInfo ----------------------------------------------------------------

bool TppParameterDataTypeInfo::IsSupported(TppDataType aDataType) {
  // These are exactly the types DataTypeToVarType maps. A type added here needs a case there as
  // well, or its values would be converted to varUnknown.
  switch (aDataType) {
    case dtBoolean: case dtDateTime: case dtInteger: case dtSingle: case dtDouble:
    case dtCurrency: case dtString: case dtLargeInt:
      return true;
    default:
      return false;
  }
}

// ---- TppParameter ------------------------------------------------------------------------------

TppParameter::TppParameter(TComponent* aOwner) : TppRelative(aOwner), value_(std::string()) {}

TppParameter::~TppParameter() = default;

void TppParameter::DoChange() {
  // A copy: the handler may replace OnChange while it runs.
  const TNotifyEvent handler = onChange_;
  if (handler) handler(this);
}

// Several variant kinds share one data type, so a round trip need not return the same kind:
// varByte gives dtInteger, which maps back to varInteger. A kind not listed gives dtNotKnown,
// which SetDataType refuses.
TppDataType TppParameter::VarTypeToDataType(TVarType aVarType) const {
  switch (aVarType) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
      return dtInteger;
    case varSingle: return dtSingle;
    case varDouble: return dtDouble;
    case varCurrency: return dtCurrency;
    case varDate: return dtDateTime;
    case varOleStr: case varStrArg: case varString: return dtString;
    case varBoolean: return dtBoolean;
    case varInt64: return dtLargeInt;
    default: return dtNotKnown;
  }
}

TVarType TppParameter::DataTypeToVarType(TppDataType aDataType) const {
  switch (aDataType) {
    case dtBoolean: return varBoolean;
    case dtDateTime: return varDate;
    case dtInteger: return varInteger;
    case dtSingle: return varSingle;
    case dtDouble: return varDouble;
    case dtCurrency: return varCurrency;
    case dtString: return varString;
    case dtLargeInt: return varInt64;
    default: return varUnknown;
  }
}

void TppParameter::SetValue(const Variant& aValue) {
  if (VarIsEmpty(aValue) || VarIsNull(aValue)) {
    // An empty or Null value only sets the flag: value_ keeps what it held, and OnChange does not
    // fire.
    isNull_ = true;
    return;
  }
  // Converted before anything is stored, so a value that does not convert
  // leaves the parameter as it was.
  Variant converted = VarAsType(aValue, DataTypeToVarType(dataType_));
  value_ = std::move(converted);
  isNull_ = false;
  // Fires for every value stored, even one equal to the old. It comes last because the handler may
  // act on the parameter at once, as the list does when it adopts its placeholder, and must find
  // the value complete.
  DoChange();
}

void TppParameter::SetDataType(TppDataType aValue) {
  if (!TppParameterDataTypeInfo::IsSupported(aValue))
    throw EParameterError(Format(kDataTypeNotSupported,
                                 {GetEnumName(TypeInfoOf(static_cast<const TppDataType*>(nullptr)), aValue)}));
  if (aValue == dataType_) return;
  const TComponentState cs = ComponentState();
  // While the component is read or loaded the stored value is left unconverted, so value_ may for
  // a time not match dataType_; Assign allows for such a value.
  if (!cs.Contains(csReading) && !cs.Contains(csLoading)) {
    Variant converted;
    // An empty text does not convert to a number, so empty text and zero are made to stand for
    // each other. A text parameter holding "" becomes 0 as dtInteger, and returns to "" rather
    // than "0" as dtString; "7" simply becomes 7.
    if (dataType_ == dtString && SameValue(value_, Variant(std::string())))
      converted = VarAsType(Variant(0), DataTypeToVarType(aValue));
    else if (aValue == dtString && SameValue(value_, Variant(0)))
      converted = Variant(std::string());
    else
      converted = VarAsType(value_, DataTypeToVarType(aValue));
    // Stored directly and not through SetValue, so a change of type fires no OnChange and leaves
    // the null flag alone. A conversion that fails has raised by now, with value and type both
    // unchanged.
    value_ = std::move(converted);
  }
  dataType_ = aValue;
}

TStrings* TppParameter::GetPickList() const {
  // Created on first use, even from this const getter. The parameter owns the list, so callers
  // must not free it.
  if (!pickList_) pickList_ = std::make_unique<TStringList>();
  return pickList_.get();
}

void TppParameter::SetPickList(TStrings* aValue) {
  TStrings* own = GetPickList();
  // Passing the parameter's own list changes nothing. Any other list is copied and stays the
  // caller's; null empties the own list.
  if (aValue == own) return;
  if (aValue) own->Assign(aValue);
  else own->Clear();
}

void TppParameter::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppParameter*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);
    return;
  }
  if (source == this) return;
  // A value its type cannot hold (a layout may leave one) is refused before
  // anything changes.
  VarAsType(source->value_, DataTypeToVarType(source->dataType_));
  SetName(source->GetName());
  // Set directly, since SetDataType would try to convert the old value, which is about to be
  // replaced. It must precede SetValue, which converts to this type.
  dataType_ = source->dataType_;
  isNull_ = source->isNull_;
  SetValue(source->value_);
  // SetValue of the source's (never empty) value clears IsNull; the copy
  // keeps the source's.
  isNull_ = source->isNull_;
  // Tests the pointers and not GetPickList, so that copying a parameter without a pick list
  // creates none on either side.
  if (source->pickList_) GetPickList()->Assign(source->pickList_.get());
  else if (pickList_) pickList_->Clear();
}

// ---- TppParameterList ------------------------------------------------------------------------

TppParameterList::TppParameterList(TComponent* aOwner) : TppRelative(aOwner) { CreateNullParameter(); }

TppParameterList::~TppParameterList() {
  // The placeholder is not a child of the list, so the list has to free it itself. The pointer is
  // cleared first, so the removal notice this sets off finds nothing to match.
  if (TppParameter* placeholder = nullParameter_) {
    nullParameter_ = nullptr;
    placeholder->Free();
  }
}

void TppParameterList::CreateNullParameter() {
  // Has neither owner nor parent, so Find and the child count do not see it. The smart pointer
  // frees it if one of the next steps raises.
  TComponentPtr<TppParameter> placeholder(new TppParameter(nullptr));
  placeholder->SetOnChange([this](TObject* aSender) { NullParameterChanged(aSender); });
  // Told when someone frees the placeholder, so that a fresh one replaces it.
  placeholder->FreeNotification(this);
  nullParameter_ = placeholder.release();
}

TppParameter* TppParameterList::GetNullParameter() {
  if (!nullParameter_) CreateNullParameter();
  return nullParameter_;
}

// Turns the placeholder into a real parameter on its first stored value. In insert mode
// GetItemForName("City") returns the placeholder named City; SetValue on it fires OnChange, which
// arrives here and makes it a child of the list.
void TppParameterList::NullParameterChanged(TObject* aSender) {
  TppParameter* adopted = nullParameter_;
  if (!adopted || aSender != adopted) return;
  // The successor comes first: nullParameter_ then no longer points to the adopted parameter, and
  // if creation raises, nothing has changed. Clearing OnChange from inside its own call works
  // because DoChange runs a copy of the handler.
  CreateNullParameter();
  adopted->SetOnChange(nullptr);
  adopted->RemoveFreeNotification(this);
  adopted->SetParent(this);
}

void TppParameterList::Notification(TComponent* aComponent, TOperation aOperation) {
  TppRelative::Notification(aComponent, aOperation);
  // Forgets a placeholder that is freed elsewhere; the next GetNullParameter call makes another.
  if (aOperation == opRemove && aComponent && aComponent == nullParameter_) nullParameter_ = nullptr;
}

// Ignores case and skips children of other classes; the first match wins.
TppParameter* TppParameterList::Find(const std::string& aName) const {
  for (Integer i = 0; i < GetChildCount(); ++i) {
    auto* parameter = dynamic_cast<TppParameter*>(GetChild(i));
    if (parameter && SameText(parameter->GetName(), aName)) return parameter;
  }
  return nullptr;
}

TppParameter* TppParameterList::GetItem(Integer aIndex) const {
  // aIndex counts children of any class, so the result is null where the child is not a parameter.
  return dynamic_cast<TppParameter*>(GetChild(aIndex));
}

TppParameter* TppParameterList::AddName(const std::string& aName) {
  if (Find(aName)) throw EParameterError(Format(kParameterExists, {aName}));
  CheckParameterName(aName);
  TComponentPtr<TppParameter> parameter(new TppParameter(nullptr));
  parameter->SetParent(this);
  TppParameter* added = parameter.release();  // the list frees it from here on
  try {
    // The parameter is already in the list when it is named, so a name that a setter refuses is
    // undone by freeing it.
    added->SetName(aName);
    added->SetUserName(aName);
  } catch (...) {
    added->Free();
    throw;
  }
  return added;
}

TppParameter* TppParameterList::Add(const std::string& aName, TppDataType aDataType, const Variant& aValue) {
  TppParameter* parameter = AddName(aName);
  try {
    // The type goes first because SetValue converts to it: Add("Count", dtInteger, "40") stores
    // the number 40. A Null value still adds the parameter, marked as null.
    parameter->SetDataType(aDataType);
    parameter->SetValue(aValue);
  } catch (...) {
    // A type or value that is refused adds nothing.
    parameter->Free();
    throw;
  }
  return parameter;
}

TppParameter* TppParameterList::GetItemForName(const std::string& aName) {
  if (TppParameter* parameter = Find(aName)) return parameter;
  if (!insertMode_) throw EParameterError(Format(kNoParameterNamed, {aName}));
  // Checked before the placeholder is touched, so a bad name leaves it as it was.
  CheckParameterName(aName);
  // There is one placeholder at a time. Asking for unknown names "A" and then "B" with no value
  // stored in between returns the same object, now named B, so store a value before asking for the
  // next name.
  TppParameter* placeholder = GetNullParameter();
  placeholder->SetName(aName);
  return placeholder;
}

// Reading adds nothing: in insert mode an unknown name gives the placeholder's value, and the
// placeholder stays outside the list. Otherwise an unknown name raises.
Variant TppParameterList::GetValue(const std::string& aName) { return GetItemForName(aName)->GetValue(); }

bool TppParameterList::InList(const std::string& aName) const { return Find(aName) != nullptr; }

void TppParameterList::Remove(const std::string& aName) {
  // An unknown name is ignored. A known parameter is destroyed, so pointers to it become invalid.
  if (TppParameter* parameter = Find(aName)) parameter->Free();
}

// The placeholder is not a child and survives this.
void TppParameterList::Clear() { FreeChildren(); }

void TppParameterList::Assign(const TPersistent* aSource) {
  if (!aSource) {
    Clear();
    return;
  }
  const auto* source = dynamic_cast<const TppParameterList*>(aSource);
  if (!source) {
    TppRelative::Assign(aSource);
    return;
  }
  if (source == this) return;

  std::vector<TppParameter*> sources;
  for (Integer i = 0; i < source->GetChildCount(); ++i)
    if (TppParameter* parameter = source->GetItem(i)) sources.push_back(parameter);

  // The copies' names must be free among the owner's components (the own
  // parameters make way): checked before anything changes, so that a refused
  // copy loses none of the own parameters.
  std::vector<std::string> names;
  for (TppParameter* parameter : sources) {
    const std::string& name = parameter->GetName();
    // Without an owner, or with an empty name, there is nothing to clash with.
    if (!Owner() || name.empty()) continue;
    TComponent* other = Owner()->FindComponent(name);
    const auto* relative = dynamic_cast<TppRelative*>(other);
    const bool ownParameter = relative && relative->GetParent() == this;  // freed before the copies come
    bool repeated = false;
    // Catches clashes within the source itself: after "City" has been accepted, "CITY" is refused.
    for (const std::string& n : names) repeated = repeated || SameText(n, name);
    if ((other && !ownParameter) || repeated)
      throw EComponentError(Format(msg::DuplicateComponentName, {name}));
    names.push_back(name);
  }
  // Likewise every value must convert to its parameter's type.
  for (TppParameter* parameter : sources)
    VarAsType(parameter->GetValue(), parameter->DataTypeToVarType(parameter->GetDataType()));

  // The own parameters are gone from here on, which is why the tests above come first.
  Clear();
  for (TppParameter* parameter : sources) {
    TComponentPtr<TppParameter> copy(new TppParameter(Owner()));
    // Assign and SetParent may raise; until release the smart pointer frees the copy, and
    // afterwards it belongs to the list.
    copy->Assign(parameter);
    copy->SetParent(this);
    copy.release();
  }
}

// ---- TraTppParameterListRTTI ------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppParameterListRTTI, TraTppRelativeRTTI, nullptr)

namespace {

std::string NameParam(const TraParamList& aParams) { return TraParamValue<std::string>(aParams, "Name"); }

// The name "Result" must match the one used in the member declarations.
void StoreResult(TraParamList& aParams, TObject* aObject) { aParams.StoreParamValue("Result", TraValue(aObject)); }

// "Name", then "Result" of the kind given.
void DeclareNameParams(TraParamList& aList, TraRTTIKind aResult, TClass aResultClass = nullptr) {
  aList.DeclareParam("Name", rkString);
  aList.DeclareParam("Result", aResult, aResultClass);
}

void DeclareNameToParameter(TraParamList& aList) {
  DeclareNameParams(aList, rkObject, TppParameter::StaticClass());
}

// A parameter list passed by reference.
void DeclareSource(TraParamList& aList) {
  aList.DeclareParam("Source", rkObject, TppParameterList::StaticClass(), {}, false, true);
}

void AddParameter(TppParameterList& aList, TraParamList& aParams) {
  const std::string name = NameParam(aParams);
  const TraValue dataType = aParams.FetchParamValue("DataType");
  const TraValue value = aParams.FetchParamValue("Value");
  // The kinds are checked before std::get, which would otherwise raise std::bad_variant_access on
  // another kind.
  TraCheckValue(rkEnum, dataType);
  TraCheckValue(rkVariant, value);
  // An ordinal that names no data type is refused before it becomes one.
  const Integer ordinal = std::get<Integer>(dataType);
  // Only tests that the number names some type. A real type that parameters do not support passes
  // and is refused later by SetDataType, inside Add.
  if (ordinal < 0 ||
      ordinal >= static_cast<Integer>(TypeInfoOf(static_cast<const TppDataType*>(nullptr))->EnumNames.size()))
    throw EParameterError(Format(kDataTypeNotSupported, {IntToStr(ordinal)}));
  StoreResult(aParams, aList.Add(name, static_cast<TppDataType>(ordinal), std::get<Variant>(value)));
}

}  // namespace

const TraMemberTable& TraTppParameterListRTTI::Members() {
  using L = TppParameterList;
  // Built once, on the first call, and shared afterwards, so the returned reference stays valid.
  // The names declared for a member must match those its handler fetches.
  static const TraMemberTable table =
      TraMembersOf<L>()
          .Method("Add", AddParameter,
                  [](TraParamList& a) {
                    a.DeclareParam("Name", rkString);
                    a.DeclareParam("DataType", rkEnum, nullptr, "TppDataType");
                    a.DeclareParam("Value", rkVariant);
                    a.DeclareParam("Result", rkObject, TppParameter::StaticClass());
                  })
          .Listed()
          .Method("AddName", [](L& l, TraParamList& a) { StoreResult(a, l.AddName(NameParam(a))); },
                  DeclareNameToParameter)
          .Listed()
          // Assigning is the persistent wrapper's call, with this list's parameter.
          .Method("Assign", nullptr, DeclareSource).Listed()
          .Method("Clear", &L::Clear).Listed()
          // Described only: invoking it answers False.
          .Method("EqualTo", nullptr,
                  [](TraParamList& a) {
                    DeclareSource(a);
                    a.DeclareParam("Result", rkBoolean);
                  })
          .Listed()
          .Method("InList",
                  [](L& l, TraParamList& a) {
                    a.StoreParamValue("Result", TraValue(l.InList(NameParam(a))));
                  },
                  [](TraParamList& a) { DeclareNameParams(a, rkBoolean); })
          .Listed()
          .Method("Remove", [](L& l, TraParamList& a) { l.Remove(NameParam(a)); },
                  [](TraParamList& a) { a.DeclareParam("Name", rkString); })
          .Listed()
          .Property("Count", &L::GetCount).Listed()
          .Property("InsertMode", &L::GetInsertMode, &L::SetInsertMode).Listed()
          .ArrayProperty("Items", DeclareNameToParameter,
                         [](L& l, TraParamList& a) { StoreResult(a, l.GetItemForName(NameParam(a))); })
          .Listed()
          .ArrayProperty("ItemsByIndex",
                         [](TraParamList& a) {
                           a.DeclareParam("Index", rkInteger);
                           // The result may be a null object, as GetItem gives null for a child
                           // that is not a parameter.
                           a.DeclareParam("Result", rkObject, TppParameter::StaticClass());
                         },
                         [](L& l, TraParamList& a) { StoreResult(a, l.GetItem(TraParamValue<Integer>(a, "Index"))); })
          .Listed()
          .ArrayProperty("Values", [](TraParamList& a) { DeclareNameParams(a, rkVariant); },
                         [](L& l, TraParamList& a) {
                           // Goes through GetItemForName, so outside insert mode an unknown name
                           // raises instead of giving an empty value. The table supplies no setter
                           // here; values are written through the parameter objects.
                           a.StoreParamValue("Result", TraValue(l.GetValue(NameParam(a))));
                         })
          .Default()
          .Listed()
          .Table();
  return table;
}

namespace {
// Makes the parameter classes nameable in component streams and their bridge
// known for the life of the program.
struct TppParameterRegistration {
  TppParameterRegistration() { RegisterClasses({TppParameter::StaticClass(), TppParameterList::StaticClass()}); }
  // Unregisters in the reverse order of registration.
  ~TppParameterRegistration() {
    UnRegisterClass(TppParameterList::StaticClass());
    UnRegisterClass(TppParameter::StaticClass());
  }
} parameterRegistration;
// Defined after parameterRegistration, so it is destroyed first, while the parameter classes are
// still registered.
const TraRegistration<TraTppParameterListRTTI> parameterRTTIRegistration;
}  // namespace
