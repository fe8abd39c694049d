/*
 * Run-time type information: it turns enumerations and sets into text and back, keeps a registry
 * of classes by name, and reads and writes an object's properties by name. A class object fills
 * its property, method and field tables at the first lookup, and searches run from the class up
 * through its ancestors. The property functions find the record through the instance's class,
 * check that it has the accessor or kind they need, and call the getter or setter stored in it.
 * The type records built at the end are shared and keep their address, so types can be compared by
 * pointer. The class registry and the store of type records each have their own lock.
 */
#include "platform/rtti/TypeInfo.h"

#include <algorithm>
#include <map>

#include "platform/rtti/Component.h"
#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/Threads.h"

namespace {

// Every access to byName must hold the lock. The map keeps plain class pointers and never deletes
// the classes.
struct ClassRegistry {
  TCriticalSection lock;
  std::map<std::string, TClass> byName;  // upper-cased name
};

// The registry is built on the first call, so classes can be registered from static initialisers
// of other source files whatever order those run in.
ClassRegistry& Registry() {
  static ClassRegistry r;
  return r;
}

}  // namespace

// ---- enumerations and sets --------------------------------------------------------

const TTypeInfo* BooleanTypeInfo() {
  // GetPropValue and SetPropValue recognise a Boolean property by the address of this one record,
  // so a copy of it would be treated as an ordinary enumeration. The order of the names gives
  // False the value 0 and True the value 1.
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkEnumeration;
    t.Name = "Boolean";
    t.EnumNames = {"False", "True"};
    return t;
  }();
  return &info;
}

// Splits the comma-separated list; a name's position is its value, starting at 0. Blanks, tabs and
// line feeds are dropped wherever they stand, and empty items are skipped without using up a
// value: "a, b,,c" gives a=0, b=1, c=2.
TTypeInfo MakeEnumTypeInfo(const char* name, const char* enumerators) {
  TTypeInfo t;
  t.Kind = tkEnumeration;
  t.Name = name;
  std::string cur;
  for (const char* p = enumerators;; ++p) {
    // The terminating zero takes the same branch as a comma, so the last name is stored before the
    // loop ends.
    if (*p == ',' || *p == '\0') {
      if (!cur.empty()) t.EnumNames.push_back(cur);
      cur.clear();
      if (*p == '\0') break;
    } else if (*p != ' ' && *p != '\t' && *p != '\n') {
      cur += *p;
    }
  }
  return t;
}

// A value without a name comes back as its decimal digits, as does any value of a type that is not
// an enumeration; a null type gives an empty string.
std::string GetEnumName(const TTypeInfo* type, Integer value) {
  if (type == nullptr) return {};
  if (type->Kind == tkEnumeration && value >= 0 && value < static_cast<Integer>(type->EnumNames.size()))
    return type->EnumNames[static_cast<size_t>(value)];
  return IntToStr(value);
}

// Answers -1 for an unknown name and for a type that is null or not an enumeration; callers test
// for a negative result.
Integer GetEnumValue(const TTypeInfo* type, std::string_view name) {
  if (type == nullptr || type->Kind != tkEnumeration) return -1;
  for (size_t i = 0; i < type->EnumNames.size(); ++i)
    if (SameText(type->EnumNames[i], name)) return static_cast<Integer>(i);
  return -1;
}

// Bit i stands for element i, and elements are written in ascending order. With the names a, b, c
// the value 5 (bits 0 and 2) gives "[a,c]"; without an element type it gives "[0,2]".
std::string SetToString(const TTypeInfo* setType, uint32_t value, bool brackets) {
  std::string out;
  const TTypeInfo* comp = setType ? setType->CompType : nullptr;
  for (int i = 0; i < 32; ++i) {
    if (!(value & (1u << i))) continue;
    if (!out.empty()) out += ',';
    out += comp ? GetEnumName(comp, i) : IntToStr(i);
  }
  return brackets ? "[" + out + "]" : out;
}

// Reads the form SetToString writes, with or without brackets. With the names a, b, c the text
// "[a, c]" sets bits 0 and 2 and answers 5. Empty items are skipped and repeated ones set the same
// bit again; an item that is not an element name raises EPropertyConvertError, which without an
// element type means any non-empty item.
uint32_t StringToSet(const TTypeInfo* setType, std::string_view text) {
  const TTypeInfo* comp = setType ? setType->CompType : nullptr;
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b < e && text[b] == '[') ++b;
  if (e > b && text[e - 1] == ']') --e;
  uint32_t bits = 0;
  size_t i = b;
  while (i < e) {
    size_t j = i;
    while (j < e && text[j] != ',') ++j;
    std::string_view item = text.substr(i, j - i);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) {
      const Integer v = GetEnumValue(comp, item);
      // The upper limit keeps the shift below within the 32 bits of the result.
      if (v < 0 || v >= 32)
        throw EPropertyConvertError(Format(msg::InvalidPropertyElement, {std::string(item)}));
      bits |= 1u << v;
    }
    // Steps over the comma. After the last item j equals e, so i becomes e + 1 and the loop ends.
    i = j + 1;
  }
  return bits;
}

// The first entry with the value wins. When nothing matches, ident is left as it was, so callers
// must check the result.
bool IntToIdent(const TTypeInfo* type, Integer value, std::string& ident) {
  if (!type) return false;
  for (const auto& e : type->Idents)
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  return false;
}

bool IdentToInt(const TTypeInfo* type, std::string_view ident, Integer& value) {
  if (!type) return false;
  for (const auto& e : type->Idents)
    if (SameText(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  return false;
}

// ---- class objects -------------------------------------------------------------------------

TMetaClass::TMetaClass(const char* name, TClass parent, Creator create, Describer describe,
                       std::type_index cxxType)
    : name_(name), parent_(parent), create_(std::move(create)), describe_(describe), cxxType_(cxxType) {
  // The class's own type record points back to the class object, so code holding only the record
  // can reach the class. The describer is not run here but at the first lookup.
  classInfo_.Kind = tkClass;
  classInfo_.Name = name_;
  classInfo_.ClassType = this;
}

// A class counts as inheriting from itself. A null argument answers false, because the walk stops
// before comparing a null pointer.
bool TMetaClass::InheritsFrom(const TMetaClass* other) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

TPersistent* TMetaClass::Create(TComponent* owner) const {
  if (!create_) throw EAbstractError(Format(msg::AbstractClassInstance, {name_}));
  return create_(owner);
}

void TMetaClass::EnsureDescribed() const {
  // Runs the describer once, even when several threads make the first lookup together; the others
  // wait until the tables are filled. If it throws, the next lookup runs it again. A describer
  // must not look up members of its own class, since entering the same once flag again would
  // deadlock. The const_cast is needed because lookups are const yet the first one fills the
  // tables.
  std::call_once(described_, [this] {
    if (describe_) describe_(const_cast<TMetaClass&>(*this));
  });
}

const std::vector<TPropInfo>& TMetaClass::OwnProperties() const {
  EnsureDescribed();
  return props_;
}

// Lists the properties of the furthest ancestor first. If a base publishes A and B and a
// descendant publishes A again and adds C, the result is A, B, C, with A taken from the descendant
// but kept in the base's position. The pointers refer to entries inside the classes' own tables.
std::vector<const TPropInfo*> TMetaClass::Properties() const {
  std::vector<const TMetaClass*> chain;
  for (const TMetaClass* c = this; c; c = c->parent_) chain.push_back(c);
  std::vector<const TPropInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->OwnProperties()) {
      // A descendant that publishes a property again replaces the base's entry.
      auto same = std::find_if(out.begin(), out.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
      if (same != out.end()) *same = &p;
      else out.push_back(&p);
    }
  return out;
}

// Starts at the class itself, so a property published again by a descendant hides the base's
// entry, in agreement with Properties.
const TPropInfo* TMetaClass::FindProperty(std::string_view name) const {
  for (const TMetaClass* c = this; c; c = c->parent_)
    for (const TPropInfo& p : c->OwnProperties())
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const TMethodEntry* TMetaClass::FindMethod(std::string_view name) const {
  for (const TMetaClass* c = this; c; c = c->parent_) {
    // methods_ is read directly here, not through an accessor that describes the class first, so
    // each class on the way up must be described before its table is searched.
    c->EnsureDescribed();
    for (const auto& m : c->methods_)
      if (SameText(m->Name, name)) return m.get();
  }
  return nullptr;
}

const TFieldInfo* TMetaClass::FindField(std::string_view name) const {
  for (const TMetaClass* c = this; c; c = c->parent_) {
    c->EnsureDescribed();
    for (const auto& f : c->fields_)
      if (SameText(f.Name, name)) return &f;
  }
  return nullptr;
}

void RegisterClass(TClass c) {
  if (!c) return;
  auto& r = Registry();
  TCriticalSectionGuard g(r.lock);
  // A later class with the same name, ignoring letter case, replaces the earlier one.
  r.byName[UpperCase(c->ClassName())] = c;
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass c) {
  if (!c) return;
  auto& r = Registry();
  TCriticalSectionGuard g(r.lock);
  auto it = r.byName.find(UpperCase(c->ClassName()));
  // The entry is removed only if it still refers to this class; another class may have been
  // registered under the name since, and that one must stay.
  if (it != r.byName.end() && it->second == c) r.byName.erase(it);
}

TClass GetClass(std::string_view name) {
  auto& r = Registry();
  TCriticalSectionGuard g(r.lock);
  auto it = r.byName.find(UpperCase(name));
  return it == r.byName.end() ? nullptr : it->second;
}

// The raising form of GetClass, for callers that cannot go on without the class.
TClass FindClass(std::string_view name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound(Format(msg::ClassNotFound, {std::string(name)}));
  return c;
}

// ---- property access by name -----------------------------------------------------------------

void RaiseMethodSignatureMismatch(const std::string& name) {
  throw EPropertyError(Format(msg::MethodSignatureMismatch, {name}));
}

namespace {

// A null instance and an unknown name raise the same EPropertyError, so callers can use the
// returned record without a test.
const TPropInfo& Need(const TObject* instance, std::string_view name) {
  const TPropInfo* p = instance ? instance->ClassType()->FindProperty(name) : nullptr;
  if (!p) throw EPropertyError(Format(msg::UnknownProperty, {std::string(name)}));
  return *p;
}

[[noreturn]] void WrongKind(const TPropInfo& p) {
  throw EPropertyError(Format(msg::InvalidPropertyType, {p.PropType ? p.PropType->Name : p.Name}));
}

[[noreturn]] void ReadOnlyProp(const TPropInfo& p) {
  throw EPropertyError(Format(msg::PropertyReadOnly, {p.Name}));
}

// Stores an ordinal value after checking it fits the property's type, so no
// value outside an enumeration, a set or an integer type reaches the setter.
void StoreOrd(TObject* instance, const TPropInfo& p, Int64 v) {
  if (!p.SetOrd) ReadOnlyProp(p);
  const TTypeInfo* t = p.PropType;
  bool ok = true;
  switch (t->Kind) {
    case tkEnumeration: ok = v >= 0 && v < static_cast<Int64>(t->EnumNames.size()); break;
    case tkSet: {
      // A set may hold any combination of its n elements, so the limit is 2 to the power n: three
      // names allow 0 to 7. From 32 elements on, or without an element type, the limit is the full
      // 32-bit range.
      const size_t n = t->CompType ? t->CompType->EnumNames.size() : 32;
      ok = v >= 0 && (n >= 32 ? v <= 0xFFFFFFFFLL : v < (Int64{1} << n));
      break;
    }
    case tkChar: ok = v >= 0 && v <= 255; break;
    case tkInteger: {
      // Both tables are indexed by OrdType, so their entries must stay in the order of the
      // TOrdType enumerators. They hold the signed and unsigned limits for 8, 16 and 32 bits.
      static const Int64 lo[] = {-128, 0, -32768, 0, INT32_MIN, 0};
      static const Int64 hi[] = {127, 255, 32767, 65535, INT32_MAX, UINT32_MAX};
      ok = v >= lo[t->OrdType] && v <= hi[t->OrdType];
      break;
    }
    // Other kinds pass unchecked; for tkInt64 every value of v fits.
    default: break;
  }
  if (!ok) throw EPropertyConvertError(Format(msg::InvalidPropertyValueFor, {v, p.Name}));
  p.SetOrd(instance, v);
}

}  // namespace

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name) {
  return instance ? instance->ClassType()->FindProperty(name) : nullptr;
}

bool IsPublishedProp(const TObject* instance, std::string_view name) { return GetPropInfo(instance, name) != nullptr; }

TTypeKind PropType(const TObject* instance, std::string_view name) { return Need(instance, name).PropType->Kind; }

Int64 GetOrdProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetOrd) WrongKind(p);
  return p.GetOrd(instance);
}

void SetOrdProp(TObject* instance, std::string_view name, Int64 value) {
  const TPropInfo& p = Need(instance, name);
  // The getter tells whether the property is ordinal at all; a missing setter is reported by
  // StoreOrd as read-only. Testing in this order keeps the two errors apart.
  if (!p.GetOrd) WrongKind(p);
  StoreOrd(instance, p, value);
}

std::string GetEnumProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetOrd) WrongKind(p);
  // An ordinal property that is not an enumeration is accepted too and gives its number as text.
  return GetEnumName(p.PropType, static_cast<Integer>(p.GetOrd(instance)));
}

void SetEnumProp(TObject* instance, std::string_view name, std::string_view value) {
  const TPropInfo& p = Need(instance, name);
  const Integer v = GetEnumValue(p.PropType, value);
  if (v < 0) throw EPropertyConvertError(Format(msg::InvalidEnumName, {std::string(value)}));
  // SetOrdProp looks the property up again and makes the ordinal, read-only and range checks, so
  // only the name has to be resolved here.
  SetOrdProp(instance, name, v);
}

std::string GetSetProp(const TObject* instance, std::string_view name, bool brackets) {
  const TPropInfo& p = Need(instance, name);
  // The kind is tested instead of the getter because integers and enumerations have GetOrd as
  // well.
  if (p.PropType->Kind != tkSet) WrongKind(p);
  return SetToString(p.PropType, static_cast<uint32_t>(p.GetOrd(instance)), brackets);
}

void SetSetProp(TObject* instance, std::string_view name, std::string_view value) {
  const TPropInfo& p = Need(instance, name);
  if (p.PropType->Kind != tkSet) WrongKind(p);
  SetOrdProp(instance, name, StringToSet(p.PropType, value));
}

Extended GetFloatProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetFloat) WrongKind(p);
  return p.GetFloat(instance);
}

void SetFloatProp(TObject* instance, std::string_view name, Extended value) {
  const TPropInfo& p = Need(instance, name);
  // A property of another kind is reported as a wrong type, and only one of the right kind without
  // a setter as read-only. The string, variant, object and method setters below use the same
  // order.
  if (!p.GetFloat) WrongKind(p);
  if (!p.SetFloat) ReadOnlyProp(p);
  p.SetFloat(instance, value);
}

std::string GetStrProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetStr) WrongKind(p);
  return p.GetStr(instance);
}

void SetStrProp(TObject* instance, std::string_view name, const std::string& value) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetStr) WrongKind(p);
  if (!p.SetStr) ReadOnlyProp(p);
  p.SetStr(instance, value);
}

Variant GetVariantProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetVar) WrongKind(p);
  return p.GetVar(instance);
}

void SetVariantProp(TObject* instance, std::string_view name, const Variant& value) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetVar) WrongKind(p);
  if (!p.SetVar) ReadOnlyProp(p);
  p.SetVar(instance, value);
}

TObject* GetObjectProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetObj) WrongKind(p);
  return p.GetObj(instance);
}

void SetObjectProp(TObject* instance, std::string_view name, TObject* value) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetObj) WrongKind(p);
  if (!p.SetObj) ReadOnlyProp(p);
  p.SetObj(instance, value);
}

TMethod GetMethodProp(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetMethod) WrongKind(p);
  return p.GetMethod(instance);
}

void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value) {
  const TPropInfo& p = Need(instance, name);
  if (!p.GetMethod) WrongKind(p);
  if (!p.SetMethod) ReadOnlyProp(p);
  p.SetMethod(instance, value);
}

// Integers and characters come back as numbers, Booleans as Boolean variants, other enumerations
// and sets as text. Kinds without a case here, such as objects and methods, raise EPropertyError.
Variant GetPropValue(const TObject* instance, std::string_view name) {
  const TPropInfo& p = Need(instance, name);
  switch (p.PropType->Kind) {
    case tkInteger: case tkChar: return Variant(static_cast<Integer>(p.GetOrd(instance)));
    case tkInt64: return Variant(static_cast<Int64>(p.GetOrd(instance)));
    case tkEnumeration:
      if (p.PropType == BooleanTypeInfo()) return Variant(p.GetOrd(instance) != 0);
      return Variant(GetEnumName(p.PropType, static_cast<Integer>(p.GetOrd(instance))));
    case tkSet: return Variant(SetToString(p.PropType, static_cast<uint32_t>(p.GetOrd(instance))));
    case tkFloat:
      // Currency is told by its storage type, but a date only by its type name, since
      // DateTimeTypeInfo stores it as an ordinary double. Other floats are narrowed from Extended
      // to double.
      if (p.PropType->FloatType == ftCurr) return Variant(Currency::FromExtended(p.GetFloat(instance)));
      if (p.PropType->Name == "TDateTime") return VarFromDateTime(static_cast<double>(p.GetFloat(instance)));
      return Variant(static_cast<double>(p.GetFloat(instance)));
    case tkString: return Variant(p.GetStr(instance));
    case tkVariant: return p.GetVar(instance);
    default: WrongKind(p);
  }
}

void SetPropValue(TObject* instance, std::string_view name, const Variant& value) {
  const TPropInfo& p = Need(instance, name);
  // Tested up front because several cases below call the setter directly, without the read-only
  // check in StoreOrd.
  if (p.ReadOnly) ReadOnlyProp(p);
  switch (p.PropType->Kind) {
    case tkInteger: case tkChar: StoreOrd(instance, p, value.AsInt64()); break;
    case tkInt64: p.SetOrd(instance, value.AsInt64()); break;
    case tkEnumeration:
      // AsBoolean is reduced to 1 or 0, so this needs no range check. Other enumerations take a
      // name when the variant holds text, and otherwise a number that StoreOrd checks.
      if (p.PropType == BooleanTypeInfo()) p.SetOrd(instance, value.AsBoolean() ? 1 : 0);
      else if (VarIsStr(value)) SetEnumProp(instance, name, value.AsString());
      else StoreOrd(instance, p, value.AsInt64());
      break;
    case tkSet:
      // StringToSet sets only the bits of known elements and raises for others, so its result can
      // go straight to the setter; a number must pass the range check first.
      if (VarIsStr(value)) p.SetOrd(instance, StringToSet(p.PropType, value.AsString()));
      else StoreOrd(instance, p, value.AsInt64());
      break;
    case tkFloat: p.SetFloat(instance, value.AsExtended()); break;
    case tkString: p.SetStr(instance, value.AsString()); break;
    case tkVariant: p.SetVar(instance, value); break;
    default: WrongKind(p);
  }
}

// ---- builder type information ----------------------------------------------------------------

namespace typeinfo_detail {

namespace {
// Only the kind, name, ordinal type and float type are compared. A type that also differs in other
// fields, such as its enumerators or element type, must not be interned here, or it would get the
// record of another type.
const TTypeInfo* Intern(TTypeInfo t) {
  // Type records live for the whole run; the same description is made once.
  static std::mutex m;
  // The records are held by pointer so that their addresses stay valid when the vector grows.
  static std::vector<std::unique_ptr<TTypeInfo>> store;
  // Held over both the search and the insertion, so two threads cannot add the same description
  // twice.
  std::lock_guard<std::mutex> g(m);
  for (const auto& s : store)
    if (s->Kind == t.Kind && s->Name == t.Name && s->OrdType == t.OrdType && s->FloatType == t.FloatType)
      return s.get();
  store.push_back(std::make_unique<TTypeInfo>(std::move(t)));
  return store.back().get();
}

// The record of a type described by its kind, name and (for ordinals and floats) storage size.
const TTypeInfo* BasicType(TTypeKind kind, const char* name, TOrdType ot = otSLong, TFloatType ft = ftDouble) {
  TTypeInfo t;
  t.Kind = kind;
  t.Name = name;
  t.OrdType = ot;
  t.FloatType = ft;
  return Intern(std::move(t));
}
}  // namespace

// The name is part of the key, so two integer types of the same size but with different names get
// separate records.
const TTypeInfo* OrdinalType(const char* name, TOrdType ot) { return BasicType(tkInteger, name, ot); }
const TTypeInfo* Int64Type() { return BasicType(tkInt64, "Int64"); }
const TTypeInfo* CharType() { return BasicType(tkChar, "Char", otUByte); }
const TTypeInfo* FloatType(const char* name, TFloatType ft) { return BasicType(tkFloat, name, otSLong, ft); }
const TTypeInfo* StringType() { return BasicType(tkString, "string"); }
const TTypeInfo* VariantType() { return BasicType(tkVariant, "Variant"); }
const TTypeInfo* MethodType(const char* name) { return BasicType(tkMethod, name); }

}  // namespace typeinfo_detail

// The name matters beyond display: GetPropValue tests for it to return a date variant instead of a
// plain number.
const TTypeInfo* DateTimeTypeInfo() { return typeinfo_detail::FloatType("TDateTime", ftDouble); }
