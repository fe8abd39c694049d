#pragma once
// The members a wrapper answers itself, as one table per wrapper: each row
// names a property, method, array property or event once, with its kind and
// what reads, writes or calls it. A wrapper built on TraTableRTTI lists,
// describes, reads, writes and calls its rows from the table and passes every
// other name to its parent wrapper.
//
//   class TraTppThingRTTI : public TraTableRTTI<TraTppThingRTTI, TppThing, TraTppBaseRTTI> {
//     FOLIAN_CLASS(TraTppThingRTTI, TraTppBaseRTTI)
//    public:
//     static const TraMemberTable& Members();
//   };
//
//   const TraMemberTable& TraTppThingRTTI::Members() {
//     static const TraMemberTable table = TraMembersOf<TppThing>()
//         .Property("Width", &TppThing::GetWidth, &TppThing::SetWidth).Listed()
//         .Event("OnDraw", evDraw)
//         .Table();
//     return table;
//   }
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "report/model/scripting/ppRTTI.h"

// One member of a wrapper's table.
struct TraMember {
  enum TKind { mkProperty, mkMethod, mkArrayProperty, mkEvent };
  std::string Name;
  TKind Kind = mkProperty;
  TraRTTIKind DataType = rkNone;  // properties
  TClass ClassType = nullptr;     // class of an rkObject property
  // Looks the class of an rkObject property up whenever the row is described
  // (a class made known at run time); used instead of ClassType when set.
  TClass (*ClassOf)() = nullptr;
  std::string TypeName;           // enumeration type of an rkEnum property
  // As described. A property that is not read-only but has no Write passes
  // each write, once its kind is checked, to the parent wrapper.
  bool ReadOnly = false;
  bool Listed = false;            // appended to the member list (events: the event list)
  bool Default = false;           // also answers the empty name (a list's default indexed property)
  Integer EventId = -1;
  // Declares the parameters of a method, array property or event; empty when
  // it has none.
  std::function<void(TraParamList&)> Params;
  // Properties: the value (in the kind's storage) and the writer of a value
  // already checked against the kind (none for a property that refuses
  // writes or leaves them to the parent wrapper).
  std::function<TraValue(TObject*)> Read;
  std::function<void(TObject*, const TraValue&)> Write;
  // Methods and array properties: the call, with the bound parameters (an
  // empty list when the member declares none); none for a method described
  // here and called through the parent wrapper.
  std::function<void(TObject*, TraParamList&)> Invoke;
  // The class whose objects the row reads, writes and calls; other objects
  // pass the name on to the parent wrapper.
  TClass ObjectClass = nullptr;
};

// A wrapper's rows, in the order they are listed, with the inherited names
// the wrapper hides from its lists.
class TraMemberTable {
 public:
  // The row named aName (ignoring case; the empty name finds the default
  // row), or nullptr.
  const TraMember* Find(const std::string& aName) const;
  const std::vector<TraMember>& Rows() const { return rows_; }

  void ListMemberNames(TStrings* aNames) const;
  void ListEventNames(TStrings* aNames) const;
  bool DescribeMember(const TraRTTI& aWrapper, const std::string& aName, TraMemberDescriptor& aDesc) const;
  // Nullptr when the table has no row aName (or the row has no parameters).
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName, bool& aFound) const;
  // Each answers False when aObject is not of the table's class or the table
  // has no such member; otherwise the row answers (a read-only property
  // refuses to be written with False).
  bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams, bool& aFound) const;
  bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue, bool& aFound) const;
  bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue, bool& aFound) const;

 private:
  template <class C>
  friend class TraMembersOf;
  std::vector<TraMember> rows_;
  std::vector<std::string> hiddenMembers_;
  std::vector<std::string> hiddenEvents_;
  std::vector<std::string> listedOnly_;       // member names listed, answered elsewhere
  std::vector<std::string> listedOnlyEvents_;  // event names listed, answered elsewhere
};

// The value of the parameter aName, which must hold T's storage (ERTTIError
// otherwise).
template <class T>
T TraParamValue(const TraParamList& aParams, const std::string& aName);
// The object in the parameter aName as a T: nullptr stays nullptr, an object
// of another class (or a value that is no object) raises ERTTIError.
template <class T>
T* TraParamObject(const TraParamList& aParams, const std::string& aName);

namespace ppRTTIDetail {
// The TraValue alternative holding a property value of type V (0 for none).
template <class V>
constexpr std::size_t PropertyStorage() {
  if constexpr (std::is_same_v<V, bool>) return 8;
  else if constexpr (std::is_same_v<V, char>) return 6;
  else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) return 1;
  else return StorageIndex<V>();
}
// The bridge kind a property of type V describes as by default.
template <class V>
constexpr TraRTTIKind DefaultKind() {
  if constexpr (std::is_same_v<V, bool>) return rkBoolean;
  else if constexpr (std::is_same_v<V, char>) return rkChar;
  else if constexpr (std::is_enum_v<V>) return rkEnum;
  else if constexpr (std::is_integral_v<V>) return rkInteger;
  else if constexpr (std::is_same_v<V, Single>) return rkSingle;
  else if constexpr (std::is_same_v<V, Double>) return rkDouble;
  else if constexpr (std::is_same_v<V, Extended>) return rkExtended;
  else if constexpr (std::is_same_v<V, Currency>) return rkCurrency;
  else if constexpr (std::is_same_v<V, std::string>) return rkString;
  else if constexpr (std::is_same_v<V, Variant>) return rkVariant;
  else if constexpr (std::is_pointer_v<V>) return rkObject;
  else return rkNone;
}
std::size_t StorageOfKind(TraRTTIKind aKind);
// aObject as a T: nullptr stays nullptr, an object of another class raises
// ERTTIError.
template <class T>
T* ObjectOfClass(TObject* aObject) {
  T* t = aObject ? dynamic_cast<T*>(aObject) : nullptr;
  if (aObject && !t) RaiseWrongValue(rkObject);
  return t;
}
// Raised when a table row's kind cannot hold its accessor's values.
[[noreturn]] void RaiseKindMismatch(const std::string& aName, TraRTTIKind aKind);
}  // namespace ppRTTIDetail

// Builds the table of the members of class C.
template <class C>
class TraMembersOf {
 public:
  // A property read by aGetter (a member function of C, or a callable taking
  // C&) and written by aSetter (a member function, a callable taking C& and
  // the value, or nullptr for a read-only property). The kind follows the
  // getter's type: an enumeration describes with its type name, an object
  // pointer with its class; Kind, Class and TypeName change them.
  template <class G, class S = std::nullptr_t>
  TraMembersOf& Property(const char* aName, G aGetter, S aSetter = nullptr);
  // A method; aCall takes C& and the parameter list, or is a member function
  // of C taking nothing, or is nullptr for a method this wrapper describes
  // (with its own parameters) and the parent wrapper calls. aParams declares
  // its parameters.
  template <class F>
  TraMembersOf& Method(const char* aName, F aCall, std::function<void(TraParamList&)> aParams = {});
  // An indexed property reached through parameters.
  template <class F>
  TraMembersOf& ArrayProperty(const char* aName, std::function<void(TraParamList&)> aParams, F aCall);
  // An event sent with the communicator event id aId.
  TraMembersOf& Event(const char* aName, Integer aId, std::function<void(TraParamList&)> aParams = {}) {
    TraMember m;
    m.Name = aName;
    m.Kind = TraMember::mkEvent;
    m.DataType = rkMethod;
    m.ReadOnly = true;
    m.EventId = aId;
    m.Params = std::move(aParams);
    return Add(std::move(m));
  }

  // Modifiers of the row added last.
  TraMembersOf& Listed() { return Last([](TraMember& m) { m.Listed = true; }); }
  TraMembersOf& ReadOnly() {
    return Last([](TraMember& m) {
      m.ReadOnly = true;
      m.Write = nullptr;
    });
  }
  TraMembersOf& Kind(TraRTTIKind aKind) {
    return Last([aKind](TraMember& m) {
      if (ppRTTIDetail::StorageOfKind(aKind) != ppRTTIDetail::StorageOfKind(m.DataType))
        ppRTTIDetail::RaiseKindMismatch(m.Name, aKind);
      m.DataType = aKind;
      if (aKind != rkEnum) m.TypeName.clear();
      if (aKind != rkObject) m.ClassType = nullptr;
    });
  }
  // The class or type name a property describes with; a row of another kind
  // than rkObject or rkEnum describes with them too when given.
  TraMembersOf& Class(TClass aClass) { return Last([aClass](TraMember& m) { m.ClassType = aClass; }); }
  // The class of an object property, looked up whenever the row is described
  // (a class made known at run time, such as a dialog class).
  TraMembersOf& ClassOf(TClass (*aClassOf)()) { return Last([aClassOf](TraMember& m) { m.ClassOf = aClassOf; }); }
  // Described as read-only, though the property still writes through its
  // setter.
  TraMembersOf& DescribedReadOnly() { return Last([](TraMember& m) { m.ReadOnly = true; }); }
  // Described as writable without a writer of its own: a write, once its
  // kind is checked, goes on to the parent wrapper.
  TraMembersOf& InheritedWrite() {
    return Last([](TraMember& m) {
      m.ReadOnly = false;
      m.Write = nullptr;
    });
  }
  TraMembersOf& TypeName(const char* aName) { return Last([aName](TraMember& m) { m.TypeName = aName; }); }
  // The row also answers the empty name (the default indexed property).
  TraMembersOf& Default() { return Last([](TraMember& m) { m.Default = true; }); }

  // Names the wrapper lists though a parent wrapper (or the published
  // information) answers for them.
  TraMembersOf& ListMember(const char* aName) { return Keep(table_.listedOnly_, aName); }
  TraMembersOf& ListEvent(const char* aName) { return Keep(table_.listedOnlyEvents_, aName); }
  // Inherited names the wrapper hides from its lists.
  TraMembersOf& HideMember(const char* aName) { return Keep(table_.hiddenMembers_, aName); }
  TraMembersOf& HideEvent(const char* aName) { return Keep(table_.hiddenEvents_, aName); }

  TraMemberTable Table() { return std::move(table_); }

 private:
  TraMembersOf& Add(TraMember aMember) {
    aMember.ObjectClass = C::StaticClass();
    table_.rows_.push_back(std::move(aMember));
    return *this;
  }
  template <class F>
  TraMembersOf& Last(F aChange) {
    aChange(table_.rows_.back());
    return *this;
  }
  TraMembersOf& Keep(std::vector<std::string>& aList, const char* aName) {
    aList.emplace_back(aName);
    return *this;
  }
  TraMemberTable table_;
};

// A wrapper whose own members are the table Self::Members() and which
// describes class Described; every name the table lacks goes to Base.
template <class Self, class Described, class Base>
class TraTableRTTI : public Base {
 public:
  TClass DescribedClass() const override { return Described::StaticClass(); }
  const TraMemberTable* OwnMembers() const override { return &Self::Members(); }

  void ListMemberNames(TClass aClass, TStrings* aNames) const override {
    Base::ListMemberNames(aClass, aNames);
    Self::Members().ListMemberNames(aNames);
  }
  void ListEventNames(TClass aClass, TStrings* aNames) const override {
    Base::ListEventNames(aClass, aNames);
    Self::Members().ListEventNames(aNames);
  }
  bool DescribeMember(TClass aClass, const std::string& aName, TraMemberDescriptor& aDesc) const override {
    return Self::Members().DescribeMember(*this, aName, aDesc) || Base::DescribeMember(aClass, aName, aDesc);
  }
  std::unique_ptr<TraParamList> CreateParamList(const std::string& aName) const override {
    bool found = false;
    auto list = Self::Members().CreateParamList(aName, found);
    return found ? std::move(list) : Base::CreateParamList(aName);
  }
  bool InvokeMethod(TObject* aObject, const std::string& aName, TraParamList* aParams) const override {
    bool found = false;
    const bool done = Self::Members().InvokeMethod(aObject, aName, aParams, found);
    return found ? done : Base::InvokeMethod(aObject, aName, aParams);
  }
  bool ReadPropertyValue(TObject* aObject, const std::string& aName, TraValue& aValue) const override {
    bool found = false;
    const bool done = Self::Members().ReadPropertyValue(aObject, aName, aValue, found);
    return found ? done : Base::ReadPropertyValue(aObject, aName, aValue);
  }
  bool WritePropertyValue(TObject* aObject, const std::string& aName, const TraValue& aValue) const override {
    bool found = false;
    const bool done = Self::Members().WritePropertyValue(aObject, aName, aValue, found);
    return found ? done : Base::WritePropertyValue(aObject, aName, aValue);
  }
};

// ---- template definitions ----------------------------------------------------------------

template <class T>
T TraParamValue(const TraParamList& aParams, const std::string& aName) {
  const TraValue value = aParams.FetchParamValue(aName);
  constexpr std::size_t idx = ppRTTIDetail::StorageIndex<T>();
  static_assert(idx != 0 && idx != 10 && (!std::is_enum_v<T>), "a parameter of a storage type");
  if (value.index() != idx) ppRTTIDetail::RaiseWrongValue(ppRTTIDetail::DefaultKind<T>());
  return std::get<idx>(value);
}

template <class T>
T* TraParamObject(const TraParamList& aParams, const std::string& aName) {
  const TraValue value = aParams.FetchParamValue(aName);
  TObject* const* object = std::get_if<TObject*>(&value);
  if (!object) ppRTTIDetail::RaiseWrongValue(rkObject);
  return ppRTTIDetail::ObjectOfClass<T>(*object);
}

template <class C>
template <class G, class S>
TraMembersOf<C>& TraMembersOf<C>::Property(const char* aName, G aGetter, S aSetter) {
  using V = std::decay_t<std::invoke_result_t<G, C&>>;
  constexpr std::size_t storage = ppRTTIDetail::PropertyStorage<V>();
  static_assert(storage != 0, "no bridge kind for this property type");
  TraMember m;
  m.Name = aName;
  m.DataType = ppRTTIDetail::DefaultKind<V>();
  if constexpr (std::is_enum_v<V>) {
    if constexpr (requires { TypeInfoOf(static_cast<const V*>(nullptr)); })
      m.TypeName = TypeInfoOf(static_cast<const V*>(nullptr))->Name;
  }
  if constexpr (std::is_pointer_v<V>) m.ClassType = std::remove_cv_t<std::remove_pointer_t<V>>::StaticClass();
  m.Read = [aGetter](TObject* aObject) -> TraValue {
    V v = std::invoke(aGetter, *static_cast<C*>(aObject));
    if constexpr (storage == 10) return TraValue(static_cast<TObject*>(const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(v)));
    else if constexpr (storage == 1) return TraValue(static_cast<Integer>(v));
    else return TraValue(std::in_place_index<storage>, std::move(v));
  };
  m.ReadOnly = std::is_null_pointer_v<S>;
  if constexpr (!std::is_null_pointer_v<S>) {
    m.Write = [aSetter](TObject* aObject, const TraValue& aValue) {
      C& object = *static_cast<C*>(aObject);
      if constexpr (storage == 10) {
        using T = std::remove_cv_t<std::remove_pointer_t<V>>;
        std::invoke(aSetter, object, ppRTTIDetail::ObjectOfClass<T>(std::get<TObject*>(aValue)));
      } else if constexpr (std::is_enum_v<V>) {
        const Integer ordinal = std::get<Integer>(aValue);
        if constexpr (requires { TypeInfoOf(static_cast<const V*>(nullptr)); })
          ppRTTIDetail::CheckOrdinal(ordinal, TypeInfoOf(static_cast<const V*>(nullptr)));
        std::invoke(aSetter, object, static_cast<V>(ordinal));
      } else if constexpr (storage == 1) {
        std::invoke(aSetter, object, static_cast<V>(std::get<Integer>(aValue)));
      } else {
        std::invoke(aSetter, object, std::get<storage>(aValue));
      }
    };
  }
  return Add(std::move(m));
}

template <class C>
template <class F>
TraMembersOf<C>& TraMembersOf<C>::Method(const char* aName, F aCall, std::function<void(TraParamList&)> aParams) {
  TraMember m;
  m.Name = aName;
  m.Kind = TraMember::mkMethod;
  m.DataType = rkMethod;
  m.ReadOnly = true;
  m.Params = std::move(aParams);
  if constexpr (!std::is_null_pointer_v<F>) {
    m.Invoke = [aCall](TObject* aObject, TraParamList& aList) {
      C& object = *static_cast<C*>(aObject);
      if constexpr (std::is_invocable_v<F, C&, TraParamList&>) std::invoke(aCall, object, aList);
      else std::invoke(aCall, object);
    };
  }
  return Add(std::move(m));
}

template <class C>
template <class F>
TraMembersOf<C>& TraMembersOf<C>::ArrayProperty(const char* aName, std::function<void(TraParamList&)> aParams,
                                               F aCall) {
  Method(aName, std::move(aCall), std::move(aParams));
  return Last([](TraMember& m) { m.Kind = TraMember::mkArrayProperty; });
}
