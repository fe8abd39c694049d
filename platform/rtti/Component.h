#pragma once
// The component model: TObject with class objects, TPersistent, TComponent
// (owner, name, free notification, loading state) and collections.
//
// A class joins the model with FOLIAN_CLASS in its declaration and
// FOLIAN_IMPLEMENT_CLASS in one source file; the describe function given there
// publishes its properties, methods and fields:
//
//   class TThing : public TComponent {
//     FOLIAN_CLASS(TThing, TComponent)
//    public:
//     explicit TThing(TComponent* owner) : TComponent(owner) {}
//     Integer GetSize() const; void SetSize(Integer v);
//   };
//   FOLIAN_IMPLEMENT_CLASS(TThing, TComponent, [](TClassBuilder<TThing>& b) {
//     b.Property("Size", &TThing::GetSize, &TThing::SetSize).Default(10);
//   })
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"  // IsValidIdent
#include "platform/rtti/PointerList.h"
#include "platform/rtti/TypeInfo.h"

class TFiler;
class TReader;
class TWriter;

// ---- declaring classes --------------------------------------------------------------

#define FOLIAN_CLASS(Name, Base)                                               \
 public:                                                                       \
  using inherited = Base;                                                      \
  static TClass StaticClass();                                                 \
  TClass ClassType() const override { return StaticClass(); }                  \
                                                                               \
 private:

template <class C>
class TClassBuilder;

template <class C>
TMetaClass::Creator MakeCreator() {
  if constexpr (std::is_abstract_v<C>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<C, TComponent*>) {
    return [](TComponent* owner) -> TPersistent* { return new C(owner); };
  } else if constexpr (std::is_constructible_v<C, TCollection*>) {
    return [](TComponent*) -> TPersistent* { return new C(static_cast<TCollection*>(nullptr)); };
  } else if constexpr (std::is_default_constructible_v<C>) {
    return [](TComponent*) -> TPersistent* { return new C(); };
  } else {
    return nullptr;
  }
}

#define FOLIAN_IMPLEMENT_CLASS(Name, Base, ...)                                \
  TClass Name::StaticClass() {                                                 \
    static TMetaClass meta(#Name, Base::StaticClass(), MakeCreator<Name>(),    \
                           [](TMetaClass& m) {                                 \
                             TClassBuilder<Name> builder(m);                   \
                             std::function<void(TClassBuilder<Name>&)> d{__VA_ARGS__}; \
                             if (d) d(builder);                                \
                           },                                                  \
                           typeid(Name));                                      \
    return &meta;                                                              \
  }

// ---- TObject, TPersistent --------------------------------------------------------------

class TObject {
 public:
  virtual ~TObject() = default;
  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
};

class TPersistent : public TObject {
  FOLIAN_CLASS(TPersistent, TObject)

 public:
  // Copies `source` into this object. The source decides (AssignTo); an
  // object that knows nothing of the other's class raises EConvertError
  // "Cannot assign a <source class> to a <this class>".
  virtual void Assign(const TPersistent* source);
  // The owner of the object as far as naming goes (a component's owner, a
  // collection's owner); nullptr by default.
  virtual TPersistent* GetOwner() const { return nullptr; }
  // The dotted path of the object in its owner, as designers and errors show it.
  virtual std::string GetNamePath() const;
  // Properties that streams carry besides the published ones.
  virtual void DefineProperties(TFiler& filer);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

// ---- components -------------------------------------------------------------------------

FOLIAN_ENUM(TOperation, opInsert, opRemove)
FOLIAN_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning,
            csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateItem>;

// Called by GetChildren for each child a component writes into a stream.
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
  FOLIAN_CLASS(TComponent, TPersistent)

 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Frees the component as the class library does: its partners hear of it
  // and its owned components are freed while the whole object still exists,
  // then it is deleted. Owners free what they own this way. A component
  // that cannot go yet (DeferFree), or whose owned component is still in use
  // (DeferOwnerFree), stays and is freed later.
  void Free();

  TComponent* GetOwner() const override { return owner_; }
  TComponent* Owner() const { return owner_; }
  Integer ComponentCount() const { return static_cast<Integer>(components_.size()); }
  // Raises EListError for an index out of bounds.
  TComponent* Components(Integer index) const;
  Integer ComponentIndex() const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // The owned component of that name (ignoring case), or nullptr.
  TComponent* FindComponent(std::string_view name) const;
  void DestroyComponents();

  const std::string& GetName() const { return name_; }
  // Raises EComponentError "'X' is not a valid component name" or "A component
  // named X already exists" (among the owner's components).
  virtual void SetName(const std::string& name);
  Integer GetTag() const { return tag_; }
  void SetTag(Integer v) { tag_ = v; }
  TComponentState ComponentState() const { return state_; }

  // Asks `component` to tell this one when it is freed, and the other way
  // round (unless both have the same owner, which tells them already).
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Told when a component is inserted into or removed from this one's owner,
  // or when a partner of FreeNotification is freed.
  virtual void Notification(TComponent* component, TOperation operation);

  // The stream's tree: the children a component writes after itself, the
  // component it is read into, and whether it has one.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent*) {}
  virtual bool HasParent() const { return false; }
  virtual void SetChildOrder(TComponent*, Integer) {}

  virtual void ReadState(TReader& reader);
  virtual void WriteState(TWriter& writer);
  // After the whole stream is read: clears csLoading.
  virtual void Loaded();
  // Marks the component and everything it owns as being destroyed.
  virtual void Destroying();
  virtual void Updating();
  virtual void Updated();
  void BeginUpdate() { Updating(); }
  void EndUpdate() { Updated(); }

  std::string GetNamePath() const override { return name_; }
  // Where a designer placed a non-visual component: streams carry it as
  // "Left" and "Top" (controls publish their own Left and Top instead).
  Integer GetDesignInfo() const { return designInfo_; }
  void SetDesignInfo(Integer v) { designInfo_ = v; }
  void DefineProperties(TFiler& filer) override;

  // Loading-state changes used by the stream reader.
  void SetLoadingState(bool loading);
  void SetReadingState(bool reading);
  void SetWritingState(bool writing);
  void SetInlineState(bool inlined);
  void SetAncestorState(bool ancestor);

 protected:
  virtual void ValidateRename(TComponent* component, const std::string& curName,
                              const std::string& newName);
  void ChangeName(const std::string& name);
  void AddState(TComponentStateItem s) { state_.Include(s); }
  void RemoveState(TComponentStateItem s) { state_.Exclude(s); }
  // Asked by Free before anything is freed: True keeps the component (it is
  // still in use further up the call stack and frees itself once that ends).
  virtual bool DeferFree() { return false; }
  // Asked by the owner's Free before anything is freed: True keeps the
  // owner whole (this component is still in use further up the call stack
  // and frees its owner once that ends).
  virtual bool DeferOwnerFree() { return false; }

 private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);
  void SetReference(bool enable);
  void NotifyPartnersAndFreeOwned();

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  // Partners of FreeNotification: a band or a source component has every
  // draw command made from it here.
  TPointerList<TComponent> freeNotifies_;
  std::string name_;
  Integer tag_ = 0;
  Integer designInfo_ = 0;  // low word Left, high word Top
  TComponentState state_;
  bool freeing_ = false;
};

// A deleter for std::unique_ptr that frees components the class library's way.
struct TComponentFree {
  void operator()(TComponent* c) const {
    if (c) c->Free();
  }
};
template <class T>
using TComponentPtr = std::unique_ptr<T, TComponentFree>;

// ---- collections ------------------------------------------------------------------------

class TCollectionItem : public TPersistent {
  FOLIAN_CLASS(TCollectionItem, TPersistent)

 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollection* GetCollection() const { return collection_; }
  // Moves the item into another collection (nullptr removes it).
  virtual void SetCollection(TCollection* collection);
  Integer GetIndex() const;
  virtual void SetIndex(Integer index);
  Integer GetID() const { return id_; }
  virtual std::string GetDisplayName() const;
  TPersistent* GetOwner() const override;
  std::string GetNamePath() const override;

 protected:
  // Tells the collection that this item changed (all items when `all`).
  void Changed(bool all);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  Integer id_ = 0;
};

class TCollection : public TPersistent {
  FOLIAN_CLASS(TCollection, TPersistent)

 public:
  explicit TCollection(TClass itemClass);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  TClass ItemClass() const { return itemClass_; }
  Integer Count() const { return static_cast<Integer>(items_.size()); }
  // Raises EListError for an index out of bounds.
  TCollectionItem* GetItem(Integer index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(Integer index);
  void Delete(Integer index);
  void Clear();
  TCollectionItem* FindItemID(Integer id) const;
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  Integer UpdateCount() const { return updateCount_; }
  void Assign(const TPersistent* source) override;
  std::string GetNamePath() const override;

 protected:
  // Told after an item changed (nullptr: the whole collection) while no
  // update is open.
  virtual void Update(TCollectionItem*) {}
  virtual void Notify(TCollectionItem*, bool /*added*/) {}

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void Changed();

  TClass itemClass_;
  std::vector<TCollectionItem*> items_;
  Integer nextId_ = 0;
  Integer updateCount_ = 0;
};

// A collection that names its owner (for name paths and streams).
class TOwnedCollection : public TCollection {
  FOLIAN_CLASS(TOwnedCollection, TCollection)

 public:
  TOwnedCollection(TPersistent* owner, TClass itemClass) : TCollection(itemClass), owner_(owner) {}
  TPersistent* GetOwner() const override { return owner_; }

 private:
  TPersistent* owner_;
};

// ---- the builder that describe functions use ---------------------------------------------

namespace typeinfo_detail {

template <class T>
struct IsTSet : std::false_type {};
template <class E>
struct IsTSet<TSet<E>> : std::true_type {};
template <class T>
struct IsEvent : std::false_type {};
template <class S>
struct IsEvent<TEventOf<S>> : std::true_type {};

const TTypeInfo* OrdinalType(const char* name, TOrdType ot);
const TTypeInfo* Int64Type();
const TTypeInfo* CharType();
const TTypeInfo* FloatType(const char* name, TFloatType ft);
const TTypeInfo* StringType();
const TTypeInfo* VariantType();
const TTypeInfo* MethodType(const char* name);

template <class V>
const TTypeInfo* TypeFor() {
  if constexpr (std::is_same_v<V, bool>) return BooleanTypeInfo();
  else if constexpr (std::is_same_v<V, char>) return CharType();
  else if constexpr (std::is_enum_v<V>) return TypeInfoOf(static_cast<const V*>(nullptr));
  else if constexpr (IsTSet<V>::value) return TypeInfoOf(static_cast<const V*>(nullptr));
  else if constexpr (std::is_integral_v<V> && sizeof(V) == 8) return Int64Type();
  else if constexpr (std::is_integral_v<V>) {
    constexpr bool s = std::is_signed_v<V>;
    constexpr TOrdType ot = sizeof(V) == 1 ? (s ? otSByte : otUByte)
                            : sizeof(V) == 2 ? (s ? otSWord : otUWord)
                                             : (s ? otSLong : otULong);
    return OrdinalType(s ? "Integer" : "Cardinal", ot);
  } else if constexpr (std::is_same_v<V, float>) return FloatType("Single", ftSingle);
  else if constexpr (std::is_same_v<V, double>) return FloatType("Double", ftDouble);
  else if constexpr (std::is_same_v<V, long double>) return FloatType("Extended", ftExtended);
  else if constexpr (std::is_same_v<V, Currency>) return FloatType("Currency", ftCurr);
  else if constexpr (std::is_same_v<V, std::string>) return StringType();
  else if constexpr (std::is_same_v<V, Variant>) return VariantType();
  else if constexpr (IsEvent<V>::value) return MethodType("TMethod");
  else if constexpr (std::is_pointer_v<V>) return std::remove_cv_t<std::remove_pointer_t<V>>::StaticClass()->ClassTypeInfo();
  else static_assert(sizeof(V) == 0, "type cannot be published");
}

}  // namespace typeinfo_detail

// Refines the property just added.
class TPropBuilder {
 public:
  TPropBuilder(TMetaClass& m, size_t index) : m_(m), index_(index) {}
  TPropBuilder& Default(Int64 v) { Info().Default = v; return *this; }
  TPropBuilder& NoDefault() { Info().Default = ::NoDefault; return *this; }
  TPropBuilder& NotStored() { Info().Stored = [](const TObject*) { return false; }; return *this; }
  template <class C>
  TPropBuilder& Stored(bool (C::*pred)() const) {
    Info().Stored = [pred](const TObject* o) { return (static_cast<const C*>(o)->*pred)(); };
    return *this;
  }
  // Gives the property a named type (TColor with its colour names, TDateTime ...).
  TPropBuilder& Type(const TTypeInfo* t) { Info().PropType = t; return *this; }

 private:
  TPropInfo& Info() { return m_.MutableProperties()[index_]; }
  TMetaClass& m_;
  size_t index_;
};

template <class C>
class TClassBuilder {
 public:
  explicit TClassBuilder(TMetaClass& m) : m_(m) {}

  // A property read by a const member function (or a data member) and written
  // by a member function taking the value; setter nullptr makes it read-only.
  template <class G, class S>
  TPropBuilder Property(const char* name, G getter, S setter) {
    using V = std::decay_t<std::invoke_result_t<G, const C*>>;
    TPropInfo p;
    p.Name = name;
    p.PropType = typeinfo_detail::TypeFor<V>();
    p.ReadOnly = std::is_null_pointer_v<S>;
    auto get = [getter](const TObject* o) -> V { return std::invoke(getter, static_cast<const C*>(o)); };
    [[maybe_unused]] auto set = [setter](TObject* o, const V& v) {
      if constexpr (!std::is_null_pointer_v<S>) std::invoke(setter, static_cast<C*>(o), v);
    };
    using namespace typeinfo_detail;
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, char> || std::is_enum_v<V> ||
                  std::is_integral_v<V>) {
      p.GetOrd = [get](const TObject* o) { return static_cast<Int64>(get(o)); };
      if (!p.ReadOnly) p.SetOrd = [set](TObject* o, Int64 v) { set(o, static_cast<V>(v)); };
    } else if constexpr (IsTSet<V>::value) {
      p.GetOrd = [get](const TObject* o) { return static_cast<Int64>(get(o).Bits()); };
      if (!p.ReadOnly) p.SetOrd = [set](TObject* o, Int64 v) { set(o, V::FromBits(static_cast<uint32_t>(v))); };
    } else if constexpr (std::is_floating_point_v<V>) {
      p.GetFloat = [get](const TObject* o) { return static_cast<Extended>(get(o)); };
      if (!p.ReadOnly) p.SetFloat = [set](TObject* o, Extended v) { set(o, static_cast<V>(v)); };
    } else if constexpr (std::is_same_v<V, Currency>) {
      p.GetFloat = [get](const TObject* o) { return get(o).ToExtended(); };
      if (!p.ReadOnly) p.SetFloat = [set](TObject* o, Extended v) { set(o, Currency::FromExtended(v)); };
    } else if constexpr (std::is_same_v<V, std::string>) {
      p.GetStr = get;
      if (!p.ReadOnly) p.SetStr = [set](TObject* o, const std::string& v) { set(o, v); };
    } else if constexpr (std::is_same_v<V, Variant>) {
      p.GetVar = get;
      if (!p.ReadOnly) p.SetVar = [set](TObject* o, const Variant& v) { set(o, v); };
    } else if constexpr (IsEvent<V>::value) {
      p.GetMethod = [get](const TObject* o) { return get(o).Method(); };
      p.IsAssigned = [get](const TObject* o) { return static_cast<bool>(get(o)); };
      if (!p.ReadOnly) p.SetMethod = [set](TObject* o, const TMethod& m) { set(o, V::FromMethod(m)); };
    } else if constexpr (std::is_pointer_v<V>) {
      using T = std::remove_cv_t<std::remove_pointer_t<V>>;
      p.GetObj = [get](const TObject* o) -> TObject* { return const_cast<T*>(get(o)); };
      if (!p.ReadOnly)
        p.SetObj = [set](TObject* o, TObject* v) {
          T* t = dynamic_cast<T*>(v);
          if (v && !t) throw EPropertyError(msg::InvalidPropertyValue);
          set(o, t);
        };
    }
    m_.MutableProperties().push_back(std::move(p));
    return TPropBuilder(m_, m_.MutableProperties().size() - 1);
  }

  // A published method a stream can name as an event handler.
  template <class R, class... A>
  void Method(const char* name, R (C::*pm)(A...)) {
    auto entry = std::make_unique<TMethodEntry>(TMethodEntry{
        name, std::type_index(typeid(R(A...))),
        std::function<R(TObject*, A...)>([pm](TObject* self, A... a) -> R {
          return (static_cast<C*>(self)->*pm)(std::forward<A>(a)...);
        })});
    m_.MutableMethods().push_back(std::move(entry));
  }

  // A published field that the reader sets to the component of its name.
  template <class T>
  void Field(const char* name, T* C::*member) {
    TFieldInfo f;
    f.Name = name;
    f.FieldClass = T::StaticClass();
    f.Set = [member](TObject* self, TComponent* value) {
      static_cast<C*>(self)->*member = dynamic_cast<T*>(value);
    };
    m_.MutableFields().push_back(std::move(f));
  }

  // A published field held as element `index` of an array member, for a
  // numbered family of components ("ppLabel1", "ppLabel2", ...).
  template <class T, std::size_t N>
  void Field(std::string name, T* (C::*member)[N], std::size_t index) {
    if (index >= N) throw std::out_of_range("Field: index outside the array");
    TFieldInfo f;
    f.Name = std::move(name);
    f.FieldClass = T::StaticClass();
    f.Set = [member, index](TObject* self, TComponent* value) {
      (static_cast<C*>(self)->*member)[index] = dynamic_cast<T*>(value);
    };
    m_.MutableFields().push_back(std::move(f));
  }

 private:
  TMetaClass& m_;
};

// Binds a published method of `object` by name into a TMethod, or an empty one.
TMethod MethodByName(TObject* object, std::string_view name);
// The name of a bound published method, empty when it has none.
std::string MethodName(const TMethod& m);

// ---- the global name space ---------------------------------------------------------------

// Guards the process-wide name space while components are read (fix-ups of
// references between roots). Re-entrant.
class TGlobalNameSpace {
 public:
  void BeginWrite();
  void EndWrite();
  void BeginRead() { BeginWrite(); }
  void EndRead() { EndWrite(); }
};
TGlobalNameSpace& GlobalNameSpace();

// Holds the global name space for writing while it lives.
class TNameSpaceWriteLock {
 public:
  TNameSpaceWriteLock() { GlobalNameSpace().BeginWrite(); }
  ~TNameSpaceWriteLock() { GlobalNameSpace().EndWrite(); }
  TNameSpaceWriteLock(const TNameSpaceWriteLock&) = delete;
  TNameSpaceWriteLock& operator=(const TNameSpaceWriteLock&) = delete;
};
