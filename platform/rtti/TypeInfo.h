#pragma once
// Run-time type information of the component model: class objects with
// virtual constructors, the class registry, published properties, methods
// and fields, enumeration and set types, and the routines that read and
// write published properties by name. Component streams and the script
// bridge work only through this table.
#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class TMetaClass;
using TClass = TMetaClass*;

// ---- enumerations and sets -----------------------------------------------------

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass,
  tkMethod, tkVariant, tkInt64
};
enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// Maps an integer type's values to identifiers and back (colours, cursors,
// charsets are written to streams as names where they have one).
struct TIdentMapEntry {
  Integer Value;
  const char* Name;
};

// Describes one type that a published property can have.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::string Name;
  TOrdType OrdType = otSLong;
  TFloatType FloatType = ftDouble;
  // Enumerations: the value names, value 0 first. Sets: see CompType.
  std::vector<std::string> EnumNames;
  // Sets: the element (enumeration) type.
  const TTypeInfo* CompType = nullptr;
  // Classes: the property's declared class.
  TClass ClassType = nullptr;
  // Integers with named values (TColor ...); empty otherwise.
  std::vector<TIdentMapEntry> Idents;
};

// The type information of a Boolean property: an enumeration False, True.
const TTypeInfo* BooleanTypeInfo();
// A double property that holds a TDateTime (streams write it as a date).
const TTypeInfo* DateTimeTypeInfo();

// Builds enumeration type information from the stringified enumerator list of
// FOLIAN_ENUM ("alNone, alTop, ...").
TTypeInfo MakeEnumTypeInfo(const char* name, const char* enumerators);

// Declares an enumeration whose values run from 0 in the order given and
// makes its names known to the type information.
#define FOLIAN_ENUM(Name, ...)                                                  \
  enum Name { __VA_ARGS__ };                                                    \
  inline const TTypeInfo* TypeInfoOf(const Name*) {                             \
    static const TTypeInfo info = MakeEnumTypeInfo(#Name, #__VA_ARGS__);        \
    return &info;                                                               \
  }

// A set of up to 32 values of an enumeration, as published sets are.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  static constexpr TSet FromBits(uint32_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }
  constexpr uint32_t Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  TSet& Include(E e) { bits_ |= Bit(e); return *this; }
  TSet& Exclude(E e) { bits_ &= ~Bit(e); return *this; }
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }

 private:
  static constexpr uint32_t Bit(E e) { return static_cast<int>(e) >= 0 && static_cast<int>(e) < 32 ? 1u << static_cast<int>(e) : 0u; }
  uint32_t bits_ = 0;
};

template <class E>
const TTypeInfo* TypeInfoOf(const TSet<E>*) {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkSet;
    t.CompType = TypeInfoOf(static_cast<const E*>(nullptr));
    t.Name = "set of " + t.CompType->Name;
    return t;
  }();
  return &info;
}

std::string GetEnumName(const TTypeInfo* type, Integer value);
// The value of an enumeration name, ignoring case; -1 when there is none.
Integer GetEnumValue(const TTypeInfo* type, std::string_view name);
// Set values as text "[a,b]" (as the class library writes them) and back;
// an unknown element name raises EPropertyConvertError.
std::string SetToString(const TTypeInfo* setType, uint32_t value, bool brackets = false);
uint32_t StringToSet(const TTypeInfo* setType, std::string_view text);

// Named integer values of an integer type (for example the colour names).
bool IntToIdent(const TTypeInfo* type, Integer value, std::string& ident);
bool IdentToInt(const TTypeInfo* type, std::string_view ident, Integer& value);

FOLIAN_DECLARE_EXCEPTION(EPropertyError, Exception)
FOLIAN_DECLARE_EXCEPTION(EPropertyConvertError, Exception)

// ---- methods and events ----------------------------------------------------------

struct TMethodEntry;

// A bound method: Code names a published method of Data's class, so that
// streams can write the handler's name.
struct TMethod {
  const TMethodEntry* Code = nullptr;
  TObject* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

// One published method of a class.
struct TMethodEntry {
  std::string Name;
  std::type_index Signature;
  // A std::function<R(TObject* self, A...)> for the signature R(A...).
  std::any Invoker;
};

template <class Sig>
class TEventOf;

// Raises EPropertyError: the published method `name` has another signature
// than the event it is bound to.
[[noreturn]] void RaiseMethodSignatureMismatch(const std::string& name);

// An event property value: a callable with its published-method identity
// when it came from a published method (and so can be streamed).
template <class R, class... A>
class TEventOf<R(A...)> {
 public:
  TEventOf() = default;
  TEventOf(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, TEventOf>>>
  TEventOf(F f) : fn_(std::move(f)) {}

  // Binds a published method; a method of another signature raises EPropertyError.
  static TEventOf FromMethod(const TMethod& m) {
    TEventOf e;
    if (!m.Code) return e;
    if (m.Code->Signature != std::type_index(typeid(R(A...))))
      RaiseMethodSignatureMismatch(m.Code->Name);
    auto inv = std::any_cast<std::function<R(TObject*, A...)>>(m.Code->Invoker);
    TObject* self = m.Data;
    e.fn_ = [inv, self](A... a) -> R { return inv(self, std::forward<A>(a)...); };
    e.method_ = m;
    return e;
  }
  const TMethod& Method() const { return method_; }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  R operator()(A... a) const { return fn_(std::forward<A>(a)...); }

 private:
  std::function<R(A...)> fn_;
  TMethod method_;
};

using TNotifyEvent = TEventOf<void(TObject* Sender)>;

// ---- properties -------------------------------------------------------------------------

// Ordinal properties without a default are always written.
inline constexpr Int64 NoDefault = INT64_MIN;

// One published property, with type-erased accessors for its kind.
struct TPropInfo {
  std::string Name;
  const TTypeInfo* PropType = nullptr;
  Int64 Default = NoDefault;
  bool ReadOnly = false;
  std::function<bool(const TObject*)> Stored;  // empty: always stored

  std::function<Int64(const TObject*)> GetOrd;
  std::function<void(TObject*, Int64)> SetOrd;
  std::function<Extended(const TObject*)> GetFloat;
  std::function<void(TObject*, Extended)> SetFloat;
  std::function<std::string(const TObject*)> GetStr;
  std::function<void(TObject*, const std::string&)> SetStr;
  std::function<Variant(const TObject*)> GetVar;
  std::function<void(TObject*, const Variant&)> SetVar;
  std::function<TObject*(const TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<TMethod(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;
  // An event's: whether a handler is assigned, a published method or one set
  // in code (which GetMethod does not show).
  std::function<bool(const TObject*)> IsAssigned;

  bool IsStored(const TObject* instance) const { return !Stored || Stored(instance); }
};

// A published field: a pointer member of a form that the reader assigns when
// a component of the same name is created in the form.
struct TFieldInfo {
  std::string Name;
  TClass FieldClass = nullptr;
  std::function<void(TObject*, TComponent*)> Set;
};

// ---- class objects ------------------------------------------------------------------------

class TMetaClass {
 public:
  using Creator = std::function<TPersistent*(TComponent* owner)>;
  using Describer = void (*)(TMetaClass&);

  TMetaClass(const char* name, TClass parent, Creator create, Describer describe, std::type_index cxxType);

  const std::string& ClassName() const { return name_; }
  TClass ClassParent() const { return parent_; }
  bool InheritsFrom(const TMetaClass* other) const;
  // The virtual constructor; raises EAbstractError for abstract classes.
  TPersistent* Create(TComponent* owner) const;
  bool IsAbstract() const { return !create_; }
  const std::type_index& CxxType() const { return cxxType_; }

  // Published members, this class's own first-declared first; the look-ups
  // walk up to the parent classes and ignore letter case.
  const std::vector<TPropInfo>& OwnProperties() const;
  // All properties: the base class's first, then each descendant's own.
  std::vector<const TPropInfo*> Properties() const;
  const TPropInfo* FindProperty(std::string_view name) const;
  const TMethodEntry* FindMethod(std::string_view name) const;
  const TFieldInfo* FindField(std::string_view name) const;

  // Filled once by the class's describe function.
  std::vector<TPropInfo>& MutableProperties() { return props_; }
  std::vector<std::unique_ptr<TMethodEntry>>& MutableMethods() { return methods_; }
  std::vector<TFieldInfo>& MutableFields() { return fields_; }
  // Type information of a property whose type is this class.
  const TTypeInfo* ClassTypeInfo() const { return &classInfo_; }

 private:
  void EnsureDescribed() const;

  std::string name_;
  TClass parent_;
  Creator create_;
  Describer describe_;
  std::type_index cxxType_;
  mutable std::once_flag described_;
  std::vector<TPropInfo> props_;
  std::vector<std::unique_ptr<TMethodEntry>> methods_;
  std::vector<TFieldInfo> fields_;
  TTypeInfo classInfo_;
};

// The process-wide registry of classes that streams may name.
void RegisterClass(TClass c);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass c);
// nullptr when no class of that name is registered (ignoring case).
TClass GetClass(std::string_view name);
// Raises EClassNotFound "Class %s not found" when none is registered.
TClass FindClass(std::string_view name);

// ---- property access by name -----------------------------------------------------------

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name);
bool IsPublishedProp(const TObject* instance, std::string_view name);
TTypeKind PropType(const TObject* instance, std::string_view name);
// Each raises EPropertyError "Property %s does not exist" for an unknown name
// and EPropertyError for a property of another kind.
Int64 GetOrdProp(const TObject* instance, std::string_view name);
void SetOrdProp(TObject* instance, std::string_view name, Int64 value);
std::string GetEnumProp(const TObject* instance, std::string_view name);
void SetEnumProp(TObject* instance, std::string_view name, std::string_view value);
std::string GetSetProp(const TObject* instance, std::string_view name, bool brackets = false);
void SetSetProp(TObject* instance, std::string_view name, std::string_view value);
Extended GetFloatProp(const TObject* instance, std::string_view name);
void SetFloatProp(TObject* instance, std::string_view name, Extended value);
std::string GetStrProp(const TObject* instance, std::string_view name);
void SetStrProp(TObject* instance, std::string_view name, const std::string& value);
Variant GetVariantProp(const TObject* instance, std::string_view name);
void SetVariantProp(TObject* instance, std::string_view name, const Variant& value);
TObject* GetObjectProp(const TObject* instance, std::string_view name);
void SetObjectProp(TObject* instance, std::string_view name, TObject* value);
TMethod GetMethodProp(const TObject* instance, std::string_view name);
void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value);
// Any property as a Variant / from a Variant, converting by the property's kind
// (enumerations and sets by their names).
Variant GetPropValue(const TObject* instance, std::string_view name);
void SetPropValue(TObject* instance, std::string_view name, const Variant& value);
