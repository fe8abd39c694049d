#pragma once
// The script type bridge: describes the members (properties, methods,
// events) of report classes by name with a small set of value kinds, so that
// code can list, describe, read, write and call members of any report object
// without knowing its class, and so that events carry named, typed
// parameters.
//
// - A wrapper class (TraRTTI and one descendant per described class, named
//   "Tra" + class name + "RTTI") answers for its described class and its
//   descendants. Wrappers have no state; each is used through its one
//   instance (ppRTTIInstance<W>()), which stands for the class.
// - TraParamList is a list of named, typed parameters bound to the sender's
//   variables; receivers read and write them by value.
// - TraRTTIClassRegistry finds the wrapper of a class: the wrapper registered
//   under the class's own name, else the most derived wrapper of an ancestor.
//
// Values cross the bridge as TraValue cells, one alternative per storage kind
// (object references at full pointer width), never as raw byte buffers.
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/StringLists.h"
#include "report/model/types/ppTypes.h"

// The value kinds of the bridge; the code is stored in descriptors and drives
// every conversion.
FOLIAN_ENUM(TraRTTIKind, rkNone, rkInteger, rkSingle, rkDouble, rkExtended, rkCurrency, rkChar,
            rkString, rkDateTime, rkDate, rkTime, rkBoolean, rkVariant, rkObjectRef, rkObject,
            rkEnum, rkMethod)

// A value of a bridge kind. Storage per kind:
//   rkInteger, rkEnum (the ordinal)            Integer
//   rkSingle                                   Single
//   rkDouble, rkDateTime, rkDate, rkTime        Double
//   rkExtended                                 Extended
//   rkCurrency                                 Currency
//   rkChar                                     char
//   rkString                                   std::string
//   rkBoolean                                  bool
//   rkVariant                                  Variant
//   rkObject, rkObjectRef                      TObject*
//   rkNone, rkMethod                           std::monostate (no value)
using TraValue = std::variant<std::monostate, Integer, Single, Double, Extended, Currency, char,
                              std::string, bool, Variant, TObject*>;

// The empty value of a kind's storage (0, "", False, nullptr, Empty).
TraValue TraDefaultValue(TraRTTIKind aKind);
// True when aValue holds the storage alternative of aKind.
bool TraValueFits(TraRTTIKind aKind, const TraValue& aValue);

// The bridge's misuse errors: a value of the wrong kind, an unbound parameter,
// a parameter index out of range.
FOLIAN_DECLARE_EXCEPTION(ERTTIError, EFolianError)

// ERTTIError unless aValue holds the storage alternative of aKind: the check
// every wrapper makes before it writes a property or reads a parameter.
void TraCheckValue(TraRTTIKind aKind, const TraValue& aValue);

class TraParamList;
class TraMemberTable;

// Describes one member (filled by the describe operations, owned by the
// caller; Params belongs to whoever holds the descriptor).
struct TraMemberDescriptor {
  std::string Name;
  TClass ClassType = nullptr;  // class of an object member or result, or the class a constructor builds
  std::string TypeName;        // enumeration type name of an rkEnum member
  TraRTTIKind DataType = rkNone;
  bool IsPublished = false;    // found in the class's published type information
  bool ReadOnly = false;       // methods always; properties without a write accessor
  bool IsConstructor = false;
  bool IsArrayProperty = false;  // indexed property reached through parameters
  Integer EventId = -1;          // the communicator event id of an event, else -1
  std::unique_ptr<TraParamList> Params;
};

// Describes one parameter of a TraParamList.
struct TraParamDescriptor {
  std::string Name;
  TraRTTIKind DataType = rkNone;
  TClass ClassType = nullptr;  // rkObject
  std::string TypeName;        // rkEnum
  bool IsConst = false;
  bool IsVar = false;          // the receiver may change the value; the sender reads it back
  // The sender's storage the parameter is bound to (the object itself for
  // rkObjectRef); nullptr until bound.
  void* Value = nullptr;
};

// A list of named, typed parameters: one line per parameter (its name) with
// its descriptor, which the list owns. Freeing the list frees the descriptors,
// never the storage they are bound to. Names compare without regard to case.
class TraParamList : public TStringList {
  FOLIAN_CLASS(TraParamList, TStringList)

 public:
  TraParamList();
  ~TraParamList() override;

  // Appends a parameter with a new, unbound descriptor; answers its index.
  Integer DeclareParam(const std::string& aName, TraRTTIKind aDataType, TClass aClassType = nullptr,
                       const std::string& aTypeName = {}, bool aIsConst = false, bool aIsVar = false);
  // A copy of parameter aIndex's descriptor. ERTTIError for a bad index.
  TraParamDescriptor CopyParamDescriptor(Integer aIndex) const;
  const TraParamDescriptor& GetParamDescriptor(Integer aIndex) const;

  // Binds parameter aIndex to the sender's variable *aAddress. T must be the
  // storage of the parameter's kind (see TraValue; an rkEnum parameter takes
  // any enumeration or integer type, an rkObject parameter a pointer to any
  // TObject class); otherwise ERTTIError.
  template <class T>
  void BindParam(Integer aIndex, T* aAddress);
  // Binds an rkObjectRef parameter (such as "Page") to the object itself.
  void BindParamObject(Integer aIndex, TObject* aObject);

  // Copies aValue into the storage parameter aIndex is bound to. ERTTIError
  // when the parameter is unbound or aValue does not hold the kind's storage.
  // Nothing happens for rkNone, rkObjectRef and rkMethod.
  void StoreParamValue(Integer aIndex, const TraValue& aValue);
  // The value in the storage parameter aIndex is bound to (the object for
  // rkObjectRef). ERTTIError when unbound.
  TraValue FetchParamValue(Integer aIndex) const;

  // By name (case-insensitive); ERTTIError when there is no such parameter.
  Integer IndexOfParam(const std::string& aName) const;
  void StoreParamValue(const std::string& aName, const TraValue& aValue) {
    StoreParamValue(IndexOfParam(aName), aValue);
  }
  TraValue FetchParamValue(const std::string& aName) const { return FetchParamValue(IndexOfParam(aName)); }

  // True when the list is exactly its own declarations, none of them bound,
  // with the settings of a new list (no other lines, not sorted, default
  // separators, no change handlers, no update open): declaring the same
  // parameters on a new list gives a list just like it.
  bool IsDeclarationsOnly() const;

 private:
  struct Binding;
  TraParamDescriptor& Rec(Integer aIndex) const;
  void Bind(Integer aIndex, void* aAddress, std::unique_ptr<Binding> aBinding);

  // Copies between a bound variable and a value cell, typed by the variable.
  struct Binding {
    virtual ~Binding() = default;
    virtual void Store(const TraValue& aValue) = 0;
    virtual TraValue Fetch() const = 0;
  };
  template <class T>
  struct TypedBinding;
  // One declared parameter: its descriptor (what the lines' objects point
  // at) and the copier of the variable it is bound to.
  struct ParamRec;
  // Owns every descriptor this list declared. A line's object is used only
  // when it is one of these, so that lines added or copied by other means
  // are never taken for (or freed as) descriptors.
  std::vector<std::unique_ptr<ParamRec>> records_;
};

// ---- wrappers ----------------------------------------------------------------------

// The base wrapper. Its operations are the fallback of every wrapper: they
// work on the published type information of the class. Descendants answer
// their own member names (most from a member table, ppRTTIMembers.h) and
// pass the rest to the inherited operation.
class TraRTTI : public TPersistent {
  FOLIAN_CLASS(TraRTTI, TPersistent)

 public:
  // Appends the names of the class's properties and methods.
  virtual void ListMemberNames(TClass aClass, TStrings* aNames) const;
  // Appends the names of the class's events.
  virtual void ListEventNames(TClass aClass, TStrings* aNames) const;
  // The class this wrapper describes (TObject for TraRTTI).
  virtual TClass DescribedClass() const;
  // Fills aDesc for the member aName of aClass; False when there is none.
  virtual bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const;
  // Calls method aName of aObject with aParams; False when not handled.
  virtual bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const;
  // The parameter list of method or event aName, or nullptr.
  virtual std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const;
  // Reads property aName of aObject into aValue (the kind's storage).
  virtual bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const;
  // The property's value as text by its kind; empty when it cannot be
  // described or read.
  virtual std::string PropertyValueToText(TObject* aObject, const std::string& aName) const;
  // Writes aValue (the kind's storage) into property aName of aObject.
  virtual bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const;

  // ---- describe operations: each clears aDesc first -----------------------------------
  static void DescribeProperty(const std::string& aName, TraRTTIKind aDataType, bool aReadOnly,
                               TraMemberDescriptor& aDesc);
  static void DescribeClassProperty(const std::string& aName, TClass aClass, bool aReadOnly,
                                    TraMemberDescriptor& aDesc);
  static void DescribeEnumProperty(const std::string& aName, const std::string& aTypeName, bool aReadOnly,
                                   TraMemberDescriptor& aDesc);
  // With parameters, Params = this wrapper's CreateParamList(aName); a last
  // parameter "Result" of kind rkObject gives ClassType.
  void DescribeMethod(const std::string& aName, bool aHasParams, TraMemberDescriptor& aDesc) const;
  void DescribeConstructor(const std::string& aName, TClass aClass, TraMemberDescriptor& aDesc) const;
  void DescribeArrayProperty(const std::string& aName, TraMemberDescriptor& aDesc) const;
  void DescribeEvent(const std::string& aName, Integer aEventId, bool aHasParams,
                     TraMemberDescriptor& aDesc) const;
  // True when aWrapper describes a member aName for aObject's class.
  static bool HasMember(const TraRTTI* aWrapper, TObject* aObject, const std::string& aName);

  // The table of the members this wrapper answers itself (not its parents'),
  // or nullptr for a wrapper written out by hand.
  virtual const TraMemberTable* OwnMembers() const { return nullptr; }
};

// The one instance of wrapper class W.
template <class W>
const W* ppRTTIInstance() {
  static const W instance;
  return &instance;
}

// List helpers for ListMemberNames and ListEventNames overrides.
void ppAddMethodName(TStrings* aNames, const std::string& aName);
void ppAddPropertyName(TStrings* aNames, const std::string& aName);
void ppRemoveMemberName(TStrings* aNames, const std::string& aName);

// Wrapper of TObject: "ClassName", constructor "Create", "Free".
class TraTObjectRTTI : public TraRTTI {
  FOLIAN_CLASS(TraTObjectRTTI, TraRTTI)

 public:
  void ListMemberNames(TClass aClass, TStrings* aNames) const override;
  TClass DescribedClass() const override;
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
  bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const override;
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override;
};

// Wrapper of TPersistent: "Assign".
class TraTPersistentRTTI : public TraTObjectRTTI {
  FOLIAN_CLASS(TraTPersistentRTTI, TraTObjectRTTI)

 public:
  void ListMemberNames(TClass aClass, TStrings* aNames) const override;
  TClass DescribedClass() const override;
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
  bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const override;
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override;
};

// Wrapper of TComponent: "Owner", "Tag", constructor "Create" with an owner.
class TraTComponentRTTI : public TraTPersistentRTTI {
  FOLIAN_CLASS(TraTComponentRTTI, TraTPersistentRTTI)

 public:
  void ListMemberNames(TClass aClass, TStrings* aNames) const override;
  TClass DescribedClass() const override;
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override;
  bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const override;
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override;
  bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const override;
  bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const override;
};

// ---- the wrapper registry -------------------------------------------------------------

// Process-wide and guarded by one lock: safe from any thread.
class TraRTTIClassRegistry {
 public:
  // Registers aWrapper under its described class's name (also with the
  // platform's class registry); a second wrapper for the same class is
  // ignored.
  static void Register(const TraRTTI* aWrapper);
  // Removes aWrapper's entry; a wrapper that was ignored at registration
  // leaves the first one's entry in place.
  static void Unregister(const TraRTTI* aWrapper);
  // The wrapper registered under aClass's name (ignoring case); else the most
  // derived wrapper whose described class is aClass or an ancestor; nullptr
  // when none applies.
  static const TraRTTI* FindRTTIClass(TClass aClass);
  // Every registered wrapper, in the order of registration.
  static std::vector<const TraRTTI*> RegisteredWrappers();
};

void ppRegisterRTTIClass(const TraRTTI* aWrapper);
void ppUnregisterRTTIClass(const TraRTTI* aWrapper);

// A unit's wrappers W... for the life of the object: registered in the order
// given, unregistered in reverse. A unit that registers its classes too
// defines this after that registration: a file's objects are made in order
// and destroyed in reverse, so the wrappers come after the classes and go
// before them. Register and Unregister serve a registration that decides
// itself when the wrappers come and go.
template <class... W>
class TraRegistration {
  static_assert(sizeof...(W) > 0, "a registration names at least one wrapper");

 public:
  TraRegistration() { Register(); }
  ~TraRegistration() { Unregister(); }
  TraRegistration(const TraRegistration&) = delete;
  TraRegistration& operator=(const TraRegistration&) = delete;

  static void Register() { (ppRegisterRTTIClass(ppRTTIInstance<W>()), ...); }
  static void Unregister() {
    const TraRTTI* const wrappers[] = {ppRTTIInstance<W>()...};
    for (std::size_t i = sizeof...(W); i-- > 0;) ppUnregisterRTTIClass(wrappers[i]);
  }
};

// The parameter list of event aEventName of aSender's class (through its
// wrapper), or nullptr when the event has no parameters. Each call answers a
// list of its own; the declarations are taken from the wrapper once per class
// and event name and again after any wrapper is registered or unregistered.
std::unique_ptr<TraParamList> ppCreateEventParamList(const TObject* aSender, const std::string& aEventName);

// ---- template definitions ----------------------------------------------------------------

template <class T>
struct TraParamList::TypedBinding : TraParamList::Binding {
  explicit TypedBinding(T* p) : ptr(p) {}
  void Store(const TraValue& aValue) override;
  TraValue Fetch() const override;
  T* ptr;
};

namespace ppRTTIDetail {
// The storage type of a bound variable of type T as a TraValue alternative,
// and whether a variable of type T may be bound to a parameter of aKind.
bool KindAcceptsStorage(TraRTTIKind aKind, std::size_t aAlternative, bool aIsEnum, bool aIsObjectPointer);
[[noreturn]] void RaiseWrongValue(TraRTTIKind aKind);
// ERTTIError unless aOrdinal names a value of the enumeration aType.
void CheckOrdinal(Integer aOrdinal, const TTypeInfo* aType);

template <class T>
constexpr std::size_t StorageIndex() {
  if constexpr (std::is_same_v<T, Integer>) return 1;
  else if constexpr (std::is_same_v<T, Single>) return 2;
  else if constexpr (std::is_same_v<T, Double>) return 3;
  else if constexpr (std::is_same_v<T, Extended>) return 4;
  else if constexpr (std::is_same_v<T, Currency>) return 5;
  else if constexpr (std::is_same_v<T, char>) return 6;
  else if constexpr (std::is_same_v<T, std::string>) return 7;
  else if constexpr (std::is_same_v<T, bool>) return 8;
  else if constexpr (std::is_same_v<T, Variant>) return 9;
  else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>) return 10;
  else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) return 1;  // ordinal cell
  else return 0;
}
}  // namespace ppRTTIDetail

template <class T>
void TraParamList::TypedBinding<T>::Store(const TraValue& aValue) {
  constexpr std::size_t idx = ppRTTIDetail::StorageIndex<T>();
  if constexpr (idx == 10) {
    TObject* o = std::get<TObject*>(aValue);
    using C = std::remove_pointer_t<T>;
    C* c = o ? dynamic_cast<C*>(o) : nullptr;
    if (o && !c) ppRTTIDetail::RaiseWrongValue(rkObject);
    *ptr = c;
  } else if constexpr (idx == 1 && !std::is_same_v<T, Integer>) {
    const Integer ordinal = std::get<Integer>(aValue);
    // An enumeration variable takes only the ordinals of its values.
    if constexpr (requires { TypeInfoOf(static_cast<const T*>(nullptr)); })
      ppRTTIDetail::CheckOrdinal(ordinal, TypeInfoOf(static_cast<const T*>(nullptr)));
    *ptr = static_cast<T>(ordinal);
  } else {
    *ptr = std::get<idx>(aValue);
  }
}

template <class T>
TraValue TraParamList::TypedBinding<T>::Fetch() const {
  constexpr std::size_t idx = ppRTTIDetail::StorageIndex<T>();
  if constexpr (idx == 10) {
    return TraValue(static_cast<TObject*>(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(*ptr)));
  } else if constexpr (idx == 1 && !std::is_same_v<T, Integer>) {
    return TraValue(static_cast<Integer>(*ptr));
  } else {
    return TraValue(std::in_place_index<idx>, *ptr);
  }
}

template <class T>
void TraParamList::BindParam(Integer aIndex, T* aAddress) {
  constexpr std::size_t idx = ppRTTIDetail::StorageIndex<T>();
  static_assert(idx != 0, "no bridge storage for this type");
  const bool isEnum = std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, Integer> &&
                                            !std::is_same_v<T, bool> && !std::is_same_v<T, char>);
  if (!ppRTTIDetail::KindAcceptsStorage(Rec(aIndex).DataType, idx, isEnum, idx == 10))
    ppRTTIDetail::RaiseWrongValue(Rec(aIndex).DataType);
  Bind(aIndex, const_cast<void*>(static_cast<const void*>(aAddress)), std::make_unique<TypedBinding<T>>(aAddress));
}
