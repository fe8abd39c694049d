/*
 * Lets scripts list, describe, read, write and call the members of engine objects by name. A
 * wrapper handles the names it adds for its described class and passes the rest to its base
 * wrapper, down to TraRTTI, which uses the platform's published properties. Arguments and results
 * travel in a TraParamList: CreateParamList declares them, the sender binds its storage, and
 * InvokeMethod fetches and stores through those bindings. A locked registry finds the wrapper for
 * a class, falling back on the wrapper of an ancestor. Declarations of event parameters are
 * remembered until the registry changes.
 */
#include "report/model/scripting/ppRTTI.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/TextUtils.h"
#include "platform/core/Threads.h"
#include "report/model/scripting/ppEnum.h"
#include "report/model/types/ppUtils.h"

namespace {

// Texts of the ERTTIErrors raised below. The throwing code passes its arguments in the order of
// the placeholders, so a reworded text must keep their order and types.
const char* const kParamIndexOutOfRange = "Parameter index out of range (%d)";
const char* const kNoSuchParam = "No parameter named %s";
const char* const kParamNotDeclared = "Parameter %d was not declared by its list";
const char* const kParamUnbound = "Parameter %s is not bound";
const char* const kWrongValueKind = "Value does not fit a parameter or property of kind %s";
const char* const kWrongObjectClass = "Object of class %s does not fit parameter %s of class %s";
const char* const kNoClassToCreate = "No class to create for %s";
const char* const kNotAnOwner = "Owner must be a component, not a %s";
const char* const kOrdinalOutOfRange = "Value %d is outside the enumeration %s";

// Uses the type information of TraRTTIKind itself, so messages show the enumerator's own name and
// a new kind needs no extra text.
std::string KindName(TraRTTIKind aKind) {
  return GetEnumName(TypeInfoOf(static_cast<const TraRTTIKind*>(nullptr)), aKind);
}

// The TraValue alternative that holds a value of aKind.
std::size_t StorageOf(TraRTTIKind aKind) {
  // The numbers are positions in the TraValue variant and must follow its order; TraDefaultValue
  // and KindAcceptsStorage use them too. Several kinds can share one alternative: rkDate and
  // rkDouble both give 3, so a check by storage cannot tell a date from a plain Double.
  switch (aKind) {
    case rkInteger:
    case rkEnum: return 1;
    case rkSingle: return 2;
    case rkDouble:
    case rkDateTime:
    case rkDate:
    case rkTime: return 3;
    case rkExtended: return 4;
    case rkCurrency: return 5;
    case rkChar: return 6;
    case rkString: return 7;
    case rkBoolean: return 8;
    case rkVariant: return 9;
    case rkObjectRef:
    case rkObject: return 10;
    // Position 0 is what a default-constructed TraValue holds, so kinds without a value of their
    // own, such as rkNone and rkMethod, fit the empty value.
    default: return 0;
  }
}

// The bridge kind of a published property's type.
TraRTTIKind KindOfType(const TTypeInfo* aType) {
  if (!aType) return rkNone;
  switch (aType->Kind) {
    case tkInteger: return rkInteger;
    case tkChar: return rkChar;
    // Boolean arrives as an enumeration and is told apart by its name alone. It must be caught
    // here, because its values travel as bool while those of other enumerations travel as Integer.
    case tkEnumeration: return SameText(aType->Name, "Boolean") ? rkBoolean : rkEnum;
    case tkFloat:
      switch (aType->FloatType) {
        case ftSingle: return rkSingle;
        case ftDouble: return rkDouble;
        case ftExtended:
        // Comp has no alternative of its own and travels as Extended.
        case ftComp: return rkExtended;
        case ftCurr: return rkCurrency;
      }
      return rkNone;
    case tkString: return rkString;
    case tkClass: return rkObject;
    case tkVariant: return rkVariant;
    // Kinds without a counterpart, tkMethod among them, become rkNone, for which reading and
    // writing a property by value return false.
    default: return rkNone;
  }
}

// Sorts names alphabetically, ignoring case, and appends them.
void AppendSorted(std::vector<std::string> aNames, TStrings* aList) {
  // Only the names passed in are sorted, on a copy. Names already in aList stay in front, and one
  // that is present there in any case is not added again.
  std::stable_sort(aNames.begin(), aNames.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  for (const std::string& n : aNames) ppAddPropertyName(aList, n);
}

// Published properties of aClass whose type kind passes aWanted, each name once
// (a redeclared property counts once).
template <class Pred>
std::vector<std::string> PublishedNames(TClass aClass, Pred aWanted) {
  std::vector<std::string> names;
  if (!aClass) return names;
  for (const TPropInfo* p : aClass->Properties()) {
    if (!p->PropType || !aWanted(p->PropType->Kind)) continue;
    // A linear search is used because the names must be compared ignoring case while keeping the
    // order of Properties(). The spelling met first is the one kept.
    const bool seen = std::any_of(names.begin(), names.end(),
                                  [&](const std::string& n) { return SameText(n, p->Name); });
    if (!seen) names.push_back(p->Name);
  }
  return names;
}

const TPropInfo* FindPublished(TObject* aObject, const std::string& aName) {
  // A null object gives nullptr, which the callers treat like an unknown property.
  return aObject ? aObject->ClassType()->FindProperty(aName) : nullptr;
}

[[noreturn]] void RaiseWrongKind(TraRTTIKind aKind) {
  throw ERTTIError(Format(kWrongValueKind, {KindName(aKind)}));
}

}  // namespace

// ---- values ---------------------------------------------------------------------------------

TraValue TraDefaultValue(TraRTTIKind aKind) {
  // Works on the storage, not the kind, so kinds that share an alternative share a default: rkDate
  // starts as Double 0 just like rkDouble. The result therefore passes TraValueFits for the same
  // kind.
  switch (StorageOf(aKind)) {
    case 1: return TraValue(Integer{0});
    case 2: return TraValue(Single{0});
    case 3: return TraValue(Double{0});
    case 4: return TraValue(Extended{0});
    case 5: return TraValue(Currency{});
    case 6: return TraValue(char{0});
    case 7: return TraValue(std::string());
    case 8: return TraValue(false);
    case 9: return TraValue(Variant());
    case 10: return TraValue(static_cast<TObject*>(nullptr));
    default: return TraValue();
  }
}

bool TraValueFits(TraRTTIKind aKind, const TraValue& aValue) {
  // The alternative has to match exactly and nothing is converted: an Integer 5 is at position 1
  // and does not fit rkDouble, which needs position 3.
  return aValue.index() == StorageOf(aKind);
}

void TraCheckValue(TraRTTIKind aKind, const TraValue& aValue) {
  if (!TraValueFits(aKind, aValue)) RaiseWrongKind(aKind);
}

namespace ppRTTIDetail {

bool KindAcceptsStorage(TraRTTIKind aKind, std::size_t aAlternative, bool aIsEnum, bool aIsObjectPointer) {
  // Stricter than a comparison of positions, because it also looks at the C++ type. An enumeration
  // variable is at position 1 but is refused for rkInteger, whereas rkEnum takes both it and a
  // plain Integer. rkObjectRef is refused since BindParamObject keeps the object itself and uses
  // no binding.
  switch (aKind) {
    case rkNone:
    case rkObjectRef:
    case rkMethod: return false;
    case rkEnum: return aAlternative == 1;
    case rkInteger: return aAlternative == 1 && !aIsEnum;
    case rkObject: return aAlternative == 10 && aIsObjectPointer;
    default: return aAlternative == StorageOf(aKind);
  }
}

void RaiseWrongValue(TraRTTIKind aKind) { RaiseWrongKind(aKind); }

std::size_t StorageOfKind(TraRTTIKind aKind) { return StorageOf(aKind); }

void CheckOrdinal(Integer aOrdinal, const TTypeInfo* aType) {
  // Without type information, or with a type that is no enumeration, there is no range to check
  // and the ordinal passes.
  if (!aType || aType->Kind != tkEnumeration) return;
  // Valid ordinals are the positions in EnumNames: with three names 0 to 2 pass, while -1 and 3
  // raise the error.
  if (aOrdinal < 0 || aOrdinal >= static_cast<Integer>(aType->EnumNames.size()))
    throw ERTTIError(Format(kOrdinalOutOfRange, {aOrdinal, aType->Name}));
}

}  // namespace ppRTTIDetail

// ---- parameter lists ------------------------------------------------------------------------

struct TraParamList::ParamRec : TraParamDescriptor {
  // Adds to the public descriptor the object that converts between TraValue and the sender's
  // storage. The record owns the binding, but not the storage behind it.
  std::unique_ptr<Binding> binding;
};

FOLIAN_IMPLEMENT_CLASS(TraParamList, TStringList, nullptr)

TraParamList::TraParamList() = default;

// The records go with the list; the storage they were bound to is the
// sender's and stays untouched.
TraParamList::~TraParamList() = default;

Integer TraParamList::DeclareParam(const std::string& aName, TraRTTIKind aDataType, TClass aClassType,
                                   const std::string& aTypeName, bool aIsConst, bool aIsVar) {
  // The record is owned by records_, while the string list holds a plain pointer to it as the
  // line's object. Both must hold the same records, which is what the steps below take care of.
  auto rec = std::make_unique<ParamRec>();
  rec->Name = aName;
  rec->DataType = aDataType;
  rec->ClassType = aClassType;
  rec->TypeName = aTypeName;
  rec->IsConst = aIsConst;
  rec->IsVar = aIsVar;
  // Taken before the move, which leaves rec empty. It points to the descriptor part because Rec
  // compares addresses of that type.
  TraParamDescriptor* desc = rec.get();
  records_.push_back(std::move(rec));
  try {
    return AddObject(aName, desc);
  } catch (...) {
    // The line was not added, so its record goes as well. Otherwise records_ would hold a record
    // without a line and the counts would differ.
    records_.pop_back();
    throw;
  }
}

TraParamDescriptor& TraParamList::Rec(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount()) throw ERTTIError(Format(kParamIndexOutOfRange, {aIndex}));
  void* object = GetObject(aIndex);
  // The record is found through the line's object, not by position: a sorted or edited string list
  // can have its lines in another order than records_.
  for (const auto& rec : records_)
    if (static_cast<TraParamDescriptor*>(rec.get()) == object) return *rec;
  // Reached for a line that got into the list by another way than DeclareParam, since its object
  // is not one of the records.
  throw ERTTIError(Format(kParamNotDeclared, {aIndex}));
}

TraParamDescriptor TraParamList::CopyParamDescriptor(Integer aIndex) const { return Rec(aIndex); }

bool TraParamList::IsDeclarationsOnly() const {
  // A new list supplies the default settings for the comparison. The answer tells
  // ppCreateEventParamList whether a list can be rebuilt from its descriptors alone, so a setting
  // that such a rebuild would lose has to be compared here.
  static const TraParamList fresh;
  if (GetSorted() || GetCaseSensitive() || GetDuplicates() != fresh.GetDuplicates() ||
      GetDelimiter() != fresh.GetDelimiter() || GetQuoteChar() != fresh.GetQuoteChar() ||
      GetNameValueSeparator() != fresh.GetNameValueSeparator() || GetUpdateCount() != 0 || GetOnChange() ||
      GetOnChanging() || GetCount() != static_cast<Integer>(records_.size()))
    return false;
  for (Integer i = 0; i < GetCount(); ++i) {
    // The counts were found equal above, so the position is valid in both. Here line and record
    // must agree by position: a moved or renamed line, or a parameter already bound, means the
    // list is more than its declarations.
    const ParamRec& rec = *records_[static_cast<size_t>(i)];
    if (GetObject(i) != static_cast<const TraParamDescriptor*>(&rec) || Get(i) != rec.Name || rec.binding ||
        rec.Value)
      return false;
  }
  return true;
}

const TraParamDescriptor& TraParamList::GetParamDescriptor(Integer aIndex) const { return Rec(aIndex); }

Integer TraParamList::IndexOfParam(const std::string& aName) const {
  // Returns the first line matching in any case. An unknown name raises an error instead of giving
  // -1, so callers can use the result as an index straight away.
  for (Integer i = 0; i < GetCount(); ++i)
    if (SameText(Get(i), aName)) return i;
  throw ERTTIError(Format(kNoSuchParam, {aName}));
}

void TraParamList::Bind(Integer aIndex, void* aAddress, std::unique_ptr<Binding> aBinding) {
  // The cast down holds because Rec returns elements of records_, and these are created as
  // ParamRec.
  auto& rec = static_cast<ParamRec&>(Rec(aIndex));
  rec.Value = aAddress;
  // A repeated call replaces the earlier binding, which is destroyed here; the storage it wrote to
  // is left alone.
  rec.binding = std::move(aBinding);
}

void TraParamList::BindParamObject(Integer aIndex, TObject* aObject) {
  auto& rec = static_cast<ParamRec&>(Rec(aIndex));
  if (rec.DataType != rkObjectRef) RaiseWrongKind(rec.DataType);
  // For this kind Value is the object itself and not the address of a variable. FetchParamValue
  // relies on that when it casts Value back to TObject*.
  rec.Value = aObject;
  rec.binding.reset();
}

void TraParamList::StoreParamValue(Integer aIndex, const TraValue& aValue) {
  auto& rec = static_cast<ParamRec&>(Rec(aIndex));
  // These kinds have nothing that can be stored, so the call is ignored without an error, even
  // when the parameter is unbound.
  if (rec.DataType == rkNone || rec.DataType == rkObjectRef || rec.DataType == rkMethod) return;
  // The kind is checked first: a value of the wrong kind for an unbound parameter reports the
  // kind, not the missing binding. It also makes the std::get below valid.
  TraCheckValue(rec.DataType, aValue);
  if (!rec.binding) throw ERTTIError(Format(kParamUnbound, {rec.Name}));
  if (rec.DataType == rkObject && rec.ClassType) {
    // A null object fits a parameter of whatever class; only an existing object is compared with
    // the declared class.
    TObject* o = std::get<TObject*>(aValue);
    if (o && !o->InheritsFrom(rec.ClassType))
      throw ERTTIError(Format(kWrongObjectClass, {o->ClassName(), rec.Name, rec.ClassType->ClassName()}));
  }
  // Reached after the checks have passed, so a refused value leaves the sender's storage as it
  // was.
  rec.binding->Store(aValue);
}

TraValue TraParamList::FetchParamValue(Integer aIndex) const {
  auto& rec = static_cast<ParamRec&>(Rec(aIndex));
  if (rec.DataType == rkNone || rec.DataType == rkMethod) return TraValue();
  if (rec.DataType == rkObjectRef) {
    // A null reference counts as unbound, so binding a null object makes a later fetch raise this
    // error.
    if (!rec.Value) throw ERTTIError(Format(kParamUnbound, {rec.Name}));
    return TraValue(static_cast<TObject*>(rec.Value));
  }
  // Unlike a store to a kind without a value, a fetch from an unbound parameter raises an error,
  // since there is no value to give back.
  if (!rec.binding) throw ERTTIError(Format(kParamUnbound, {rec.Name}));
  return rec.binding->Fetch();
}

// ---- name list helpers ------------------------------------------------------------------------

namespace {
void AddMemberName(TStrings* aNames, const std::string& aName) {
  if (!aNames) return;
  // Names count as equal regardless of case, and the spelling added first stays. A derived wrapper
  // can therefore add a name its base has already listed.
  for (Integer i = 0; i < aNames->GetCount(); ++i)
    if (SameText(aNames->Get(i), aName)) return;
  aNames->Add(aName);
}
}  // namespace

void ppAddMethodName(TStrings* aNames, const std::string& aName) { AddMemberName(aNames, aName); }

void ppAddPropertyName(TStrings* aNames, const std::string& aName) { AddMemberName(aNames, aName); }

void ppRemoveMemberName(TStrings* aNames, const std::string& aName) {
  if (!aNames) return;
  // Goes backwards because Delete moves the later lines up; going forwards would skip the line
  // after a deleted one.
  for (Integer i = aNames->GetCount() - 1; i >= 0; --i)
    if (SameText(aNames->Get(i), aName)) aNames->Delete(i);
}

// ---- TraRTTI ---------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraRTTI, TPersistent, nullptr)

void TraRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  // Takes the published properties that hold a value. Those of kind tkMethod are events and are
  // listed by ListEventNames instead.
  AppendSorted(PublishedNames(aClass,
                              [](TTypeKind k) {
                                return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkFloat ||
                                       k == tkString || k == tkClass || k == tkVariant || k == tkInt64;
                              }),
               aNames);
}

void TraRTTI::ListEventNames(TClass aClass, TStrings* aNames) const {
  AppendSorted(PublishedNames(aClass, [](TTypeKind k) { return k == tkMethod; }), aNames);
}

// The root answer. A derived wrapper returns its own class, under whose name the registry files
// it.
TClass TraRTTI::DescribedClass() const { return TObject::StaticClass(); }

bool TraRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  const TPropInfo* p = aClass ? aClass->FindProperty(aName) : nullptr;
  if (!p) return false;
  const TraRTTIKind kind = KindOfType(p->PropType);
  // Clears the descriptor, so the class, type name and published flag have to be set after it. The
  // name recorded is the declared spelling, not the one asked for.
  DescribeProperty(p->Name, kind, p->ReadOnly, aDesc);
  if (kind == rkObject) aDesc.ClassType = p->PropType->ClassType;
  if (kind == rkEnum) aDesc.TypeName = p->PropType->Name;
  aDesc.IsPublished = true;
  return true;
}

// End of the chain of wrappers: false tells the caller that no wrapper on the way knew the method.
bool TraRTTI::InvokeMethod(TObject*, const std::string&, TraParamList*) const { return false; }

// A null pointer means that no parameters are declared for the name, which differs from an empty
// list.
std::unique_ptr<TraParamList> TraRTTI::CreateParamList(const std::string&) const { return nullptr; }

bool TraRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  // Returns false for an unknown property or one without a getter, and aValue keeps its earlier
  // content then. The switch picks the accessor by kind and casts to the exact alternative that
  // TraCheckValue expects for that kind.
  const TPropInfo* p = FindPublished(aObject, aName);
  if (!p) return false;
  switch (KindOfType(p->PropType)) {
    case rkInteger:
      if (!p->GetOrd) return false;
      aValue = static_cast<Integer>(p->GetOrd(aObject));
      return true;
    case rkEnum:
      if (!p->GetOrd) return false;
      aValue = static_cast<Integer>(p->GetOrd(aObject));
      return true;
    case rkChar:
      if (!p->GetOrd) return false;
      aValue = static_cast<char>(p->GetOrd(aObject));
      return true;
    case rkBoolean:
      if (!p->GetOrd) return false;
      // The accessor gives an ordinal, so any nonzero one counts as true.
      aValue = p->GetOrd(aObject) != 0;
      return true;
    case rkObject:
      if (!p->GetObj) return false;
      aValue = p->GetObj(aObject);
      return true;
    case rkSingle:
      if (!p->GetFloat) return false;
      // The float accessor serves the four float kinds with one type, and the cast brings the
      // result back to the property's own precision.
      aValue = static_cast<Single>(p->GetFloat(aObject));
      return true;
    case rkDouble:
      if (!p->GetFloat) return false;
      aValue = static_cast<Double>(p->GetFloat(aObject));
      return true;
    case rkExtended:
      if (!p->GetFloat) return false;
      aValue = p->GetFloat(aObject);
      return true;
    case rkCurrency:
      if (!p->GetFloat) return false;
      // Converted explicitly, because the value has to be held as Currency and not as a
      // floating-point number.
      aValue = Currency::FromExtended(p->GetFloat(aObject));
      return true;
    case rkString:
      if (!p->GetStr) return false;
      aValue = p->GetStr(aObject);
      return true;
    case rkVariant:
      if (!p->GetVar) return false;
      aValue = p->GetVar(aObject);
      return true;
    default: return false;
  }
}

bool TraRTTI::WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const {
  // An unknown or read-only property gives false, whereas a value of the wrong kind raises
  // ERTTIError. The setter is looked for first, so a wrong value for a read-only property also
  // gives just false.
  const TPropInfo* p = FindPublished(aObject, aName);
  if (!p) return false;
  const TraRTTIKind kind = KindOfType(p->PropType);
  switch (kind) {
    case rkInteger:
    case rkEnum:
    case rkChar:
    case rkBoolean: {
      if (!p->SetOrd) return false;
      TraCheckValue(kind, aValue);
      Int64 v = 0;
      // Goes through unsigned char so that codes from 128 up stay positive: where char is signed,
      // the byte 0xE9 would otherwise be passed as -23 instead of 233.
      if (kind == rkChar) v = static_cast<unsigned char>(std::get<char>(aValue));
      else if (kind == rkBoolean) v = std::get<bool>(aValue) ? 1 : 0;
      else v = std::get<Integer>(aValue);
      // An ordinal that names no value of the enumeration would leave the
      // property holding something its type cannot express.
      if (kind == rkEnum && (v < 0 || v >= static_cast<Int64>(p->PropType->EnumNames.size())))
        throw ERTTIError(Format(kOrdinalOutOfRange, {static_cast<Integer>(v), p->PropType->Name}));
      p->SetOrd(aObject, v);
      return true;
    }
    case rkObject:
      if (!p->SetObj) return false;
      TraCheckValue(kind, aValue);
      p->SetObj(aObject, std::get<TObject*>(aValue));
      return true;
    case rkSingle:
    case rkDouble:
    case rkExtended:
    case rkCurrency: {
      if (!p->SetFloat) return false;
      TraCheckValue(kind, aValue);
      // The setter takes one type for the four float kinds, so the value is first taken out of its
      // own alternative; asking std::get for another one would throw.
      Extended v = 0;
      if (kind == rkSingle) v = std::get<Single>(aValue);
      else if (kind == rkDouble) v = std::get<Double>(aValue);
      else if (kind == rkExtended) v = std::get<Extended>(aValue);
      else v = std::get<Currency>(aValue).ToExtended();
      p->SetFloat(aObject, v);
      return true;
    }
    case rkString:
      if (!p->SetStr) return false;
      TraCheckValue(kind, aValue);
      p->SetStr(aObject, std::get<std::string>(aValue));
      return true;
    case rkVariant:
      if (!p->SetVar) return false;
      TraCheckValue(kind, aValue);
      p->SetVar(aObject, std::get<Variant>(aValue));
      return true;
    default: return false;
  }
}

std::string TraRTTI::PropertyValueToText(TObject* aObject, const std::string& aName) const {
  // Yields an empty text when the object is null, or the member is unknown, unreadable or of a
  // kind without a text. An empty string property looks the same to the caller. The describe and
  // read calls are virtual, so members added by derived wrappers are converted too.
  if (!aObject) return {};
  TraMemberDescriptor desc;
  if (!DescribeMember(aObject->ClassType(), aName, desc)) return {};
  TraValue value;
  if (!ReadPropertyValue(aObject, aName, value)) return {};
  // The description and the value can come from different code in a derived wrapper. This test
  // keeps a mismatch from making one of the std::get calls below throw.
  if (!TraValueFits(desc.DataType, value)) return {};
  switch (desc.DataType) {
    case rkInteger: return IntToStr(std::get<Integer>(value));
    // A character is given as its code, so 'A' becomes "65".
    case rkChar: return IntToStr(static_cast<unsigned char>(std::get<char>(value)));
    case rkSingle: return FloatToStrF(std::get<Single>(value), ffGeneral, 8, 0);
    case rkDouble: return FloatToStrF(std::get<Double>(value), ffGeneral, 15, 0);
    case rkExtended: return FloatToStrF(std::get<Extended>(value), ffGeneral, 18, 0);
    case rkCurrency: return FloatToStrF(std::get<Currency>(value).ToExtended(), ffCurrency, 15, 2);
    case rkString: return std::get<std::string>(value);
    // The date and time kinds share Double storage, so it is the described kind that decides how
    // the number is shown. A published float property is never described as one of them by
    // KindOfType.
    case rkDateTime: return DateTimeToStr(std::get<Double>(value));
    case rkDate: return DateToStr(std::get<Double>(value));
    case rkTime: return TimeToStr(std::get<Double>(value));
    case rkBoolean: return std::get<bool>(value) ? "True" : "False";
    case rkVariant: return VarToStr(std::get<Variant>(value));
    case rkEnum: {
      // The published property's own type, else the type registered under
      // the descriptor's type name.
      const TPropInfo* p = FindPublished(aObject, aName);
      // The property's own type is used only if its name is the described one. A wrapper may
      // describe a member under another type name, and then the registry of enumerations has to
      // supply the value names.
      const TTypeInfo* type = p && p->PropType && p->PropType->Kind == tkEnumeration &&
                                      SameText(p->PropType->Name, desc.TypeName)
                                  ? p->PropType
                                  : ppFindEnumType(desc.TypeName);
      return ppGetEnumName(type, std::get<Integer>(value));
    }
    default: return {};
  }
}

// ---- describe operations ------------------------------------------------------------------------

void TraRTTI::DescribeProperty(const std::string& aName, TraRTTIKind aDataType, bool aReadOnly,
                               TraMemberDescriptor& aDesc) {
  // Replaces the whole descriptor, so parameters, class or event id from an earlier use do not
  // linger. The other describe operations start from here and must set their own fields
  // afterwards.
  aDesc = TraMemberDescriptor();
  aDesc.Name = aName;
  aDesc.DataType = aDataType;
  aDesc.ReadOnly = aReadOnly;
}

void TraRTTI::DescribeClassProperty(const std::string& aName, TClass aClass, bool aReadOnly,
                                    TraMemberDescriptor& aDesc) {
  // The class is filled in after this call, which would otherwise wipe it.
  DescribeProperty(aName, rkObject, aReadOnly, aDesc);
  aDesc.ClassType = aClass;
}

void TraRTTI::DescribeEnumProperty(const std::string& aName, const std::string& aTypeName, bool aReadOnly,
                                   TraMemberDescriptor& aDesc) {
  DescribeProperty(aName, rkEnum, aReadOnly, aDesc);
  aDesc.TypeName = aTypeName;
}

void TraRTTI::DescribeMethod(const std::string& aName, bool aHasParams, TraMemberDescriptor& aDesc) const {
  // Methods are marked read-only, and so are array properties, events and constructors, which are
  // described through this operation.
  DescribeProperty(aName, rkMethod, true, aDesc);
  if (!aHasParams) return;
  // A virtual call, so the most derived wrapper that knows the name supplies the parameters, even
  // when a base wrapper is doing the describing.
  aDesc.Params = CreateParamList(aName);
  if (aDesc.Params && aDesc.Params->GetCount() > 0) {
    const TraParamDescriptor& last = aDesc.Params->GetParamDescriptor(aDesc.Params->GetCount() - 1);
    // Only a last parameter called "Result" that holds an object gives the member its class.
    // Declared earlier in the list, it would go unnoticed and the script would not learn the
    // class.
    if (SameText(last.Name, "Result") && last.DataType == rkObject) aDesc.ClassType = last.ClassType;
  }
}

void TraRTTI::DescribeConstructor(const std::string& aName, TClass aClass, TraMemberDescriptor& aDesc) const {
  DescribeMethod(aName, true, aDesc);
  // Set after DescribeMethod, which resets the descriptor and may have taken a class from the
  // parameters.
  aDesc.ClassType = aClass;
  // A wrapper that declares nothing for its constructor returns no list, as TraTObjectRTTI does
  // for "Create", but the two parameters below are needed in either case.
  if (!aDesc.Params) aDesc.Params = std::make_unique<TraParamList>();
  // The class to build travels in this parameter's ClassType and not in a bound value.
  // ClassToCreate reads it from there. For a component the finished list is Owner, Class, Result.
  aDesc.Params->DeclareParam("Class", rkObject, aClass);
  // Declared without a class, so StoreParamValue accepts the new object whatever its class is.
  aDesc.Params->DeclareParam("Result", rkObject);
  aDesc.IsConstructor = true;
}

void TraRTTI::DescribeArrayProperty(const std::string& aName, TraMemberDescriptor& aDesc) const {
  // An array property is a method with a flag: its index or name and its "Result" are declared as
  // parameters.
  DescribeMethod(aName, true, aDesc);
  aDesc.IsArrayProperty = true;
}

void TraRTTI::DescribeEvent(const std::string& aName, Integer aEventId, bool aHasParams,
                            TraMemberDescriptor& aDesc) const {
  DescribeMethod(aName, aHasParams, aDesc);
  // Has to follow DescribeMethod, which would reset the id.
  aDesc.EventId = aEventId;
}

bool TraRTTI::HasMember(const TraRTTI* aWrapper, TObject* aObject, const std::string& aName) {
  if (!aWrapper || !aObject) return false;
  // Needed just for the call; the answer is whether the wrapper can describe the member for the
  // object's actual class.
  TraMemberDescriptor scratch;
  return aWrapper->DescribeMember(aObject->ClassType(), aName, scratch);
}

// ---- TraTObjectRTTI ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTObjectRTTI, TraRTTI, nullptr)

void TraTObjectRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  // The sorted published names come first, then the fixed ones in the order given here. Derived
  // wrappers add theirs behind these in the same way.
  TraRTTI::ListMemberNames(aClass, aNames);
  ppAddMethodName(aNames, "ClassName");
  ppAddMethodName(aNames, "Create");
  ppAddMethodName(aNames, "Free");
}

TClass TraTObjectRTTI::DescribedClass() const { return TObject::StaticClass(); }

bool TraTObjectRTTI::DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const {
  // These names are tested before the published properties, so a published property with one of
  // them is hidden. "Create" passes on aClass, so the constructor described builds the class asked
  // about, not the one this wrapper stands for.
  if (SameText(aName, "ClassName")) DescribeMethod("ClassName", true, aDesc);
  else if (SameText(aName, "Create")) DescribeConstructor("Create", aClass, aDesc);
  else if (SameText(aName, "Free")) DescribeMethod("Free", false, aDesc);
  else return TraRTTI::DescribeMember(aClass, aName, aDesc);
  return true;
}

namespace {
// The class a constructor call builds: the one its "Class" parameter names.
TClass ClassToCreate(const TraParamList& aParams, const std::string& aName) {
  // Reads the declaration, so "Class" need not be bound. A list without that parameter makes
  // IndexOfParam raise an error.
  TClass c = aParams.GetParamDescriptor(aParams.IndexOfParam("Class")).ClassType;
  if (!c) throw ERTTIError(Format(kNoClassToCreate, {aName}));
  return c;
}

// Stores a new object in "Result"; frees it when it cannot be stored.
void StoreCreated(TraParamList& aParams, TPersistent* aCreated) {
  // The store can fail, for example when "Result" was not bound. Nobody else holds the new object
  // at that point, so it has to be freed here before the error goes on.
  try {
    aParams.StoreParamValue("Result", TraValue(static_cast<TObject*>(aCreated)));
  } catch (...) {
    if (auto* c = dynamic_cast<TComponent*>(aCreated)) c->Free();
    else delete aCreated;
    throw;
  }
}
}  // namespace

bool TraTObjectRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  if (SameText(aName, "ClassName")) {
    // False also covers a known method that lacks its object or its parameter list, so it does not
    // prove that the name is unknown.
    if (!aObject || !aParams) return false;
    aParams->StoreParamValue("Result", TraValue(aObject->ClassName()));
    return true;
  }
  if (SameText(aName, "Create")) {
    if (!aParams) return false;
    // No object is needed for this call, and the new one gets no owner, so whoever receives
    // "Result" is responsible for freeing it.
    StoreCreated(*aParams, ClassToCreate(*aParams, aName)->Create(nullptr));
    return true;
  }
  if (SameText(aName, "Free")) {
    if (!aObject) return false;
    // Components go through their own Free, other objects are deleted directly. The object must
    // not be used after either, so a caller has to drop its pointer.
    if (auto* c = dynamic_cast<TComponent*>(aObject)) c->Free();
    else delete aObject;
    return true;
  }
  return TraRTTI::InvokeMethod(aObject, aName, aParams);
}

std::unique_ptr<TraParamList> TraTObjectRTTI::CreateParamList(const std::string& aName) const {
  // "Create" gets no list here, because DescribeConstructor makes one and adds what the call
  // needs. "Free" takes no parameters.
  if (SameText(aName, "ClassName")) {
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Result", rkString);
    return list;
  }
  return TraRTTI::CreateParamList(aName);
}

// ---- TraTPersistentRTTI --------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTPersistentRTTI, TraTObjectRTTI, nullptr)

void TraTPersistentRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTObjectRTTI::ListMemberNames(aClass, aNames);
  // Added after the base names, so it follows "Free" in the list unless a published property of
  // that name is already there.
  ppAddMethodName(aNames, "Assign");
}

TClass TraTPersistentRTTI::DescribedClass() const { return TPersistent::StaticClass(); }

bool TraTPersistentRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                        TraMemberDescriptor& aDesc) const {
  if (SameText(aName, "Assign")) {
    DescribeMethod("Assign", true, aDesc);
    return true;
  }
  return TraTObjectRTTI::DescribeMember(aClass, aName, aDesc);
}

bool TraTPersistentRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  if (SameText(aName, "Assign")) {
    // An object that is not persistent cannot be assigned to and gives false, as does a missing
    // parameter list.
    auto* target = dynamic_cast<TPersistent*>(aObject);
    if (!target || !aParams) return false;
    TObject* source = std::get<TObject*>(aParams->FetchParamValue("Source"));
    // A source that is null or not persistent reaches Assign as a null pointer, so the answer to
    // it is left to the target.
    target->Assign(dynamic_cast<TPersistent*>(source));
    return true;
  }
  return TraTObjectRTTI::InvokeMethod(aObject, aName, aParams);
}

std::unique_ptr<TraParamList> TraTPersistentRTTI::CreateParamList(const std::string& aName) const {
  if (SameText(aName, "Assign")) {
    auto list = std::make_unique<TraParamList>();
    list->DeclareParam("Source", rkObject, TPersistent::StaticClass());
    return list;
  }
  return TraTObjectRTTI::CreateParamList(aName);
}

// ---- TraTComponentRTTI ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTComponentRTTI, TraTPersistentRTTI, nullptr)

void TraTComponentRTTI::ListMemberNames(TClass aClass, TStrings* aNames) const {
  TraTPersistentRTTI::ListMemberNames(aClass, aNames);
  // Neither name depends on being published: this wrapper describes and reads both itself.
  ppAddPropertyName(aNames, "Owner");
  ppAddPropertyName(aNames, "Tag");
}

TClass TraTComponentRTTI::DescribedClass() const { return TComponent::StaticClass(); }

bool TraTComponentRTTI::DescribeMember(TClass aClass, const std::string& aName,
                                       TraMemberDescriptor& aDesc) const {
  // "Owner" is described as writable, though writing it is refused.
  if (SameText(aName, "Owner")) DescribeClassProperty("Owner", TComponent::StaticClass(), false, aDesc);
  else if (SameText(aName, "Tag")) DescribeProperty("Tag", rkInteger, false, aDesc);
  else if (SameText(aName, "Create")) DescribeConstructor("Create", aClass, aDesc);
  else return TraTPersistentRTTI::DescribeMember(aClass, aName, aDesc);
  return true;
}

bool TraTComponentRTTI::InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const {
  if (SameText(aName, "Create")) {
    if (!aParams) return false;
    // An unbound "Owner" raises an error here, so a sender that wants no owner has to bind a null
    // object rather than leave the parameter out.
    TObject* ownerObject = std::get<TObject*>(aParams->FetchParamValue("Owner"));
    auto* owner = dynamic_cast<TComponent*>(ownerObject);
    // The cast gives null both for no owner and for an object that is no component. Looking at the
    // original pointer separates the two: the first is allowed, the second refused.
    if (ownerObject && !owner) throw ERTTIError(Format(kNotAnOwner, {ownerObject->ClassName()}));
    StoreCreated(*aParams, ClassToCreate(*aParams, aName)->Create(owner));
    return true;
  }
  return TraTPersistentRTTI::InvokeMethod(aObject, aName, aParams);
}

std::unique_ptr<TraParamList> TraTComponentRTTI::CreateParamList(const std::string& aName) const {
  if (SameText(aName, "Create")) {
    auto list = std::make_unique<TraParamList>();
    // Only the owner is declared here. "Class" and "Result" are added by DescribeConstructor, so a
    // list for calling "Create" has to come from describing the member; the bare one makes
    // ClassToCreate raise an error.
    list->DeclareParam("Owner", rkObject, TComponent::StaticClass());
    return list;
  }
  return TraTPersistentRTTI::CreateParamList(aName);
}

bool TraTComponentRTTI::ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const {
  // For a null object or one that is no component the cast gives null, and the base wrapper then
  // decides.
  auto* c = dynamic_cast<TComponent*>(aObject);
  if (c && SameText(aName, "Owner")) {
    aValue = static_cast<TObject*>(c->Owner());
    return true;
  }
  if (c && SameText(aName, "Tag")) {
    aValue = c->GetTag();
    return true;
  }
  return TraTPersistentRTTI::ReadPropertyValue(aObject, aName, aValue);
}

bool TraTComponentRTTI::WritePropertyValue(TObject* aObject, const std::string& aName,
                                           const TraValue& aValue) const {
  auto* c = dynamic_cast<TComponent*>(aObject);
  // Returns before the base wrapper is asked, so a published property called "Owner" could not be
  // written by that way either.
  if (c && SameText(aName, "Owner")) return false;
  if (c && SameText(aName, "Tag")) {
    // The type check comes before std::get, so a wrong value raises ERTTIError naming the expected
    // kind.
    TraCheckValue(rkInteger, aValue);
    c->SetTag(std::get<Integer>(aValue));
    return true;
  }
  return TraTPersistentRTTI::WritePropertyValue(aObject, aName, aValue);
}

// ---- the wrapper registry ------------------------------------------------------------------------------

namespace {

struct TraRegistryEntry {
  std::string key;  // the described class's name
  // A plain pointer that the registry does not own: a wrapper must stay alive until it has been
  // unregistered.
  const TraRTTI* wrapper;
};

struct TraRegistry {
  TCriticalSection lock;  // re-entrant
  std::vector<TraRegistryEntry> entries;
  // Advances with every change of the entries: what was looked up under an
  // older generation may have a different wrapper now.
  std::atomic<uint64_t> generation{0};
};

// The parameter declarations of events as their wrappers made them, by
// sender class and event name, taken under one registry generation.
struct TraEventDeclarations {
  // Remembers a negative answer as well. With hasList false the wrapper gave no list, while true
  // with empty params stands for a list without parameters.
  struct Entry {
    std::string eventName;
    bool hasList = false;
    std::vector<TraParamDescriptor> params;  // unbound
  };
  TCriticalSection lock;
  uint64_t generation = 0;
  std::unordered_map<TClass, std::vector<Entry>> byClass;
};

TraEventDeclarations& EventDeclarations() {
  // Kept for the whole run of the program, so events raised while units stop can still look up
  // their parameters.
  static TraEventDeclarations* declarations = new TraEventDeclarations;
  return *declarations;
}

// Created on first use and never destroyed: other units register and look up
// wrappers while they start and stop, in whatever order the program runs
// their start-up and shut-down code.
TraRegistry& Registry() {
  static TraRegistry* registry = new TraRegistry;
  return *registry;
}

}  // namespace

void TraRTTIClassRegistry::Register(const TraRTTI* aWrapper) {
  if (!aWrapper) return;
  TraRegistry& r = Registry();
  TCriticalSectionGuard guard(r.lock);
  // The key is the name of the described class, not of the wrapper, so two different wrappers for
  // one class compete for a single entry.
  const std::string key = aWrapper->DescribedClass()->ClassName();
  for (const TraRegistryEntry& e : r.entries)
    if (SameText(e.key, key)) return;  // the first wrapper of a class stays
  // Done after the search for an existing entry, so a wrapper that is ignored does not have its
  // class registered either.
  RegisterClass(aWrapper->ClassType());
  r.entries.push_back({key, aWrapper});
  // Advanced after the entry is in place and still under the lock. Remembered event declarations
  // from before this step are no longer used.
  r.generation.fetch_add(1, std::memory_order_acq_rel);
}

void TraRTTIClassRegistry::Unregister(const TraRTTI* aWrapper) {
  if (!aWrapper) return;
  TraRegistry& r = Registry();
  TCriticalSectionGuard guard(r.lock);
  const std::string key = aWrapper->DescribedClass()->ClassName();
  for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
    // Only the entry this wrapper holds: a wrapper that was ignored at
    // registration must not take the first one's entry away.
    if (SameText(it->key, key) && it->wrapper->ClassType() == aWrapper->ClassType()) {
      // The entry was matched by wrapper class, not by address, so another instance of the same
      // wrapper can take it out. The class is read through the iterator, which is why this
      // precedes the erase.
      UnRegisterClass(it->wrapper->ClassType());
      r.entries.erase(it);
      r.generation.fetch_add(1, std::memory_order_acq_rel);
      return;
    }
  }
}

const TraRTTI* TraRTTIClassRegistry::FindRTTIClass(TClass aClass) {
  if (!aClass) return nullptr;
  TraRegistry& r = Registry();
  TCriticalSectionGuard guard(r.lock);
  // An entry for exactly this class wins outright, wherever it is in the list.
  for (const TraRegistryEntry& e : r.entries)
    if (SameText(e.key, aClass->ClassName())) return e.wrapper;
  const TraRTTI* kept = nullptr;
  for (const TraRegistryEntry& e : r.entries) {
    if (!aClass->InheritsFrom(e.wrapper->DescribedClass())) continue;
    // Among the wrappers of ancestors the most derived wrapper is kept, whatever the order of
    // registration. For a component class without an entry both TraTObjectRTTI and
    // TraTComponentRTTI fit, and the second replaces the first because it inherits from it. Of two
    // unrelated wrappers the earlier one stays.
    if (!kept || e.wrapper->ClassType()->InheritsFrom(kept->ClassType())) kept = e.wrapper;
  }
  return kept;
}

std::vector<const TraRTTI*> TraRTTIClassRegistry::RegisteredWrappers() {
  TraRegistry& r = Registry();
  TCriticalSectionGuard guard(r.lock);
  // A copy made under the lock, so the caller can walk through it while other units register. The
  // wrappers themselves are not copied.
  std::vector<const TraRTTI*> wrappers;
  for (const TraRegistryEntry& e : r.entries) wrappers.push_back(e.wrapper);
  return wrappers;
}

void ppRegisterRTTIClass(const TraRTTI* aWrapper) { TraRTTIClassRegistry::Register(aWrapper); }

void ppUnregisterRTTIClass(const TraRTTI* aWrapper) { TraRTTIClassRegistry::Unregister(aWrapper); }

std::unique_ptr<TraParamList> ppCreateEventParamList(const TObject* aSender, const std::string& aEventName) {
  if (!aSender) return nullptr;
  const TClass senderClass = aSender->ClassType();
  TraEventDeclarations& known = EventDeclarations();
  // Read before the wrapper is looked up: a registration meanwhile leaves
  // what is taken below unkept.
  const uint64_t generation = Registry().generation.load(std::memory_order_acquire);
  {
    TCriticalSectionGuard guard(known.lock);
    // After a change of the registry a class may be served by another wrapper, so everything
    // remembered is dropped, not just the entries of this sender's class.
    if (known.generation != generation) {
      known.byClass.clear();
      known.generation = generation;
    } else if (auto it = known.byClass.find(senderClass); it != known.byClass.end()) {
      for (const TraEventDeclarations::Entry& e : it->second) {
        // Compared exactly, unlike other names here. Another spelling of the same event is merely
        // remembered as an entry of its own.
        if (e.eventName != aEventName) continue;
        if (!e.hasList) return nullptr;
        // Each call gets a new list, because the sender binds its own storage to it; a shared one
        // would mix up the bindings of two senders.
        auto list = std::make_unique<TraParamList>();
        for (const TraParamDescriptor& d : e.params)
          list->DeclareParam(d.Name, d.DataType, d.ClassType, d.TypeName, d.IsConst, d.IsVar);
        return list;
      }
    }
  }
  // The lock on the declarations is not held here, so wrapper code runs without it. Two threads
  // may then ask for the same event at once and both add an entry; the search uses the first.
  const TraRTTI* wrapper = TraRTTIClassRegistry::FindRTTIClass(senderClass);
  std::unique_ptr<TraParamList> list = wrapper ? wrapper->CreateParamList(aEventName) : nullptr;
  // A list that is more than its declarations is made by the wrapper each time.
  if (list && !list->IsDeclarationsOnly()) return list;
  TraEventDeclarations::Entry entry{aEventName, list != nullptr, {}};
  // The descriptors are copied, so the entry does not depend on the list that goes to the caller.
  if (list)
    for (Integer i = 0; i < list->GetCount(); ++i) entry.params.push_back(list->CopyParamDescriptor(i));
  TCriticalSectionGuard guard(known.lock);
  // Kept only if neither side has moved on. If generation 4 was read above and a wrapper was
  // registered meanwhile, the registry stands at 5: the list is still returned, but the next call
  // asks the wrapper again.
  if (known.generation == generation && Registry().generation.load(std::memory_order_acquire) == generation)
    known.byClass[senderClass].push_back(std::move(entry));
  return list;
}

namespace {
// The base wrappers of objects and components (the persistent wrapper is
// reached through them and needs no entry of its own).
const TraRegistration<TraTObjectRTTI, TraTComponentRTTI> rttiRegistration;
}  // namespace
