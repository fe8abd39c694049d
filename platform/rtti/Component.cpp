/*
 * Keeps the object tree that owns components, tells its members about each other's arrival and
 * departure, and holds ordered collections of items. A component enters a tree through
 * InsertComponent, which checks its name, links it to the owner, sets the owner's matching field
 * and sends opInsert; RemoveComponent undoes this in reverse. Freeing marks the subtree as
 * destroying, tells the free-notification partners, frees the owned components and only then
 * leaves the owner. Collections route changes through InsertItem and RemoveItem, and an update
 * count holds back Update until a batch ends. Name paths, method lookup and the global name space
 * lock complete the support for streaming.
 */
#include "platform/rtti/Component.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/core/Messages.h"
#include "platform/core/ScopeGuard.h"

TClass TObject::StaticClass() {
  static TMetaClass meta("TObject", nullptr, nullptr, nullptr, typeid(TObject));
  return &meta;
}

FOLIAN_IMPLEMENT_CLASS(TPersistent, TObject, nullptr)
FOLIAN_IMPLEMENT_CLASS(TComponent, TPersistent, [](TClassBuilder<TComponent>& b) {
  b.Property("Name", &TComponent::GetName, &TComponent::SetName).NotStored();
  b.Property("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0);
})
FOLIAN_IMPLEMENT_CLASS(TCollectionItem, TPersistent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TCollection, TPersistent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TOwnedCollection, TCollection, nullptr)

// ---- TPersistent -------------------------------------------------------------------------

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    // Copying is settled by either side: a target that doesn't know the source's class ends up
    // here, and the source's AssignTo gets its turn. If that isn't overridden either, the base
    // AssignTo throws EConvertError naming both classes.
    source->AssignTo(this);
    return;
  }
  throw EConvertError(Format(msg::AssignError, {"nil", ClassName()}));
}

void TPersistent::AssignTo(TPersistent* dest) const {
  throw EConvertError(Format(msg::AssignError, {ClassName(), dest ? dest->ClassName() : std::string("nil")}));
}

// Builds the path from the outermost owner inwards: an owner path of "Form1" and a class TFont
// give "Form1.TFont". An owner with an empty path adds nothing, not even the dot.
std::string TPersistent::GetNamePath() const {
  std::string result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const std::string path = owner->GetNamePath();
    if (!path.empty()) result = path + "." + result;
  }
  return result;
}

void TPersistent::DefineProperties(TFiler&) {}

// ---- TComponent --------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// A plain delete does the whole teardown here. After Free, freeing_ is already set and the
// teardown is not run a second time.
TComponent::~TComponent() {
  if (!freeing_) {
    freeing_ = true;
    Destroying();
    NotifyPartnersAndFreeOwned();
    if (owner_) owner_->RemoveComponent(this);
  }
}

// Does the teardown before delete, while the derived parts of the object still exist. A deferral
// by this component or by one it owns must be found before freeing_ is set, since from then on
// further calls return at once.
void TComponent::Free() {
  if (freeing_ || DeferFree()) return;
  for (TComponent* c : components_)
    if (c->DeferOwnerFree()) return;
  freeing_ = true;
  Destroying();
  NotifyPartnersAndFreeOwned();
  if (owner_) owner_->RemoveComponent(this);
  delete this;
}

void TComponent::NotifyPartnersAndFreeOwned() {
  // Both ends of the link are cut before the partner is told, so the loop ends even if the partner
  // frees itself or drops other links in its Notification. The list is read afresh on each pass
  // for the same reason.
  while (TComponent* partner = freeNotifies_.Back()) {
    freeNotifies_.Remove(partner);
    partner->freeNotifies_.Remove(this);
    partner->Notification(this, opRemove);
  }
  DestroyComponents();
}

TComponent* TComponent::Components(Integer index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format(msg::ListIndexError, {index}));
  return components_[static_cast<size_t>(index)];
}

Integer TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

// Links the two sides only; names, fields and notices are the business of InsertComponent.
void TComponent::Insert(TComponent* c) {
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::Remove(TComponent* c) {
  components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
  c->owner_ = nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component) return;
  // The name must be free among this owner's components before the
  // component leaves its old owner, so a refused insertion changes nothing.
  if (!component->name_.empty()) {
    // The match can be the component itself when it is inserted again into the owner it already
    // has, which is allowed.
    TComponent* other = FindComponent(component->name_);
    if (other && other != component)
      throw EComponentError(Format(msg::DuplicateComponentName, {component->name_}));
  }
  if (component->owner_) component->owner_->RemoveComponent(component);
  ValidateRename(component, "", component->name_);
  Insert(component);
  // SetReference looks at owner_, so this must follow Insert. The notice goes last and therefore
  // also reaches the new component, already in the list.
  component->SetReference(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  ValidateRename(component, component->name_, "");
  // The notice and the clearing of the field need the component still linked: Remove sets owner_
  // to null, after which SetReference would do nothing.
  Notification(component, opRemove);
  component->SetReference(false);
  Remove(component);
}

// Names match without regard to case. Unnamed components can't be found, so several of them may
// share an owner.
TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::DestroyComponents() {
  // Frees the last inserted first. Unlinking before Free leaves owner_ null, so the component
  // doesn't call back into RemoveComponent, and the loop advances whatever Free does to the list.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    Remove(c);
    c->Free();
  }
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  // A stream stores a component's name as a short string, so a longer name
  // could be read or set but never written again.
  if (!name.empty() && (!IsValidIdent(name) || name.size() > 255))
    throw EComponentError(Format(msg::InvalidComponentName, {name}));
  // Validation comes before any change, so a refused name leaves both the old name and the owner's
  // field as they were.
  if (owner_) owner_->ValidateRename(this, name_, name);
  else ValidateRename(nullptr, name_, name);
  // The field is found by name: the one for the old name must be cleared before ChangeName, and
  // the one for the new name set after it.
  SetReference(false);
  ChangeName(name);
  SetReference(true);
}

void TComponent::ChangeName(const std::string& name) { name_ = name; }

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
  if (!component || component->owner_ != this || newName.empty()) return;
  // A change of case only, such as "Button1" to "BUTTON1", can't collide with another component
  // and passes.
  if (SameText(curName, newName)) return;
  TComponent* other = FindComponent(newName);
  if (other && other != component)
    throw EComponentError(Format(msg::DuplicateComponentName, {newName}));
}

// Points the owner's field of the same name at this component, or clears it. Nothing happens when
// the owner's class has no such field or the component's class doesn't descend from the field's
// class, which would put a wrongly typed pointer there.
void TComponent::SetReference(bool enable) {
  if (!owner_ || name_.empty()) return;
  const TFieldInfo* field = owner_->ClassType()->FindField(name_);
  if (!field || !InheritsFrom(field->FieldClass)) return;
  field->Set(owner_, enable ? this : nullptr);
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Linked both ways even between components of one owner: when the owner
  // frees its components it tells none of them, so each must hear of its
  // partners directly.
  freeNotifies_.Add(component);
  component->freeNotifies_.Add(this);
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  freeNotifies_.Remove(component);
  component->freeNotifies_.Remove(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // Drops the link in both directions, so neither side keeps a pointer to a component that is
  // going away.
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Owned components hear of every insertion and removal in their owner; the
  // list may shrink while they are told.
  Integer i = ComponentCount() - 1;
  while (i >= 0) {
    components_[static_cast<size_t>(i)]->Notification(component, operation);
    --i;
    // If five components were listed and the call for index 4 leaves two, i is 3 after the
    // decrement and is pulled back to 1, the last one left.
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // designInfo_ packs two signed 16-bit values, Left in the low half and Top in the high half.
  // Left -1 with Top 2 is 0x0002FFFF, and the cast to int16_t turns 0xFFFF back into -1. Values
  // outside -32768 to 32767 wrap: 40000 reads back as -25536.
  auto word = [this](int shift) { return static_cast<int16_t>((static_cast<uint32_t>(designInfo_) >> shift) & 0xFFFF); };
  auto setWord = [this](int shift, Integer v) {
    const uint32_t mask = 0xFFFFu << shift;
    designInfo_ = static_cast<Integer>((static_cast<uint32_t>(designInfo_) & ~mask) |
                                       ((static_cast<uint32_t>(v) & 0xFFFFu) << shift));
  };
  filer.DefineProperty(
      "Left", [setWord](TReader& r) { setWord(0, r.ReadInteger()); },
      [word](TWriter& w) { w.WriteInteger(word(0)); }, word(0) != 0);
  filer.DefineProperty(
      "Top", [setWord](TReader& r) { setWord(16, r.ReadInteger()); },
      [word](TWriter& w) { w.WriteInteger(word(16)); }, word(16) != 0);
}

void TComponent::ReadState(TReader& reader) { reader.ReadData(this); }

void TComponent::WriteState(TWriter& writer) { writer.WriteData(this); }

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::Destroying() {
  // The flag is set before the walk down, so a subtree already marked is not walked again.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::Updating() { state_.Include(csUpdating); }

void TComponent::Updated() { state_.Exclude(csUpdating); }

void TComponent::SetLoadingState(bool on) { on ? state_.Include(csLoading) : state_.Exclude(csLoading); }
void TComponent::SetReadingState(bool on) { on ? state_.Include(csReading) : state_.Exclude(csReading); }
void TComponent::SetWritingState(bool on) { on ? state_.Include(csWriting) : state_.Exclude(csWriting); }
void TComponent::SetInlineState(bool on) { on ? state_.Include(csInline) : state_.Exclude(csInline); }
void TComponent::SetAncestorState(bool on) { on ? state_.Include(csAncestor) : state_.Exclude(csAncestor); }

// ---- collections ---------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// Deleting an item takes it out of its collection; Delete and Clear rely on this and never touch
// the list themselves.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  // RemoveItem and InsertItem set collection_, so it isn't assigned here. Moving to another
  // collection also gives the item a new id.
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<Integer>(it - items.begin());
}

void TCollectionItem::SetIndex(Integer index) {
  const Integer cur = GetIndex();
  if (cur < 0 || index < 0 || cur == index) return;
  auto& items = collection_->items_;
  // An index past the end means the last place, while a negative one was ignored above. The index
  // is the final position: in A B C D, moving A to 2 erases it and inserts it into B C D, giving B
  // C A D.
  if (index >= static_cast<Integer>(items.size())) index = static_cast<Integer>(items.size()) - 1;
  items.erase(items.begin() + cur);
  items.insert(items.begin() + index, this);
  Changed(true);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

std::string TCollectionItem::GetNamePath() const {
  if (!collection_) return ClassName();
  return collection_->GetNamePath() + "[" + IntToStr(GetIndex()) + "]";
}

void TCollectionItem::Changed(bool all) {
  // A null argument tells Update that the collection as a whole changed, not one item.
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(all ? nullptr : this);
}

TCollection::TCollection(TClass itemClass) : itemClass_(itemClass) {}

// Clear raises the count to 2 and its EndUpdate brings it back to 1, not 0, so Update isn't called
// on a collection being destroyed.
TCollection::~TCollection() {
  updateCount_ = 1;  // no change notices while the items go
  Clear();
}

TCollectionItem* TCollection::GetItem(Integer index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(msg::ListIndexError, {index}));
  return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
  TPersistent* p = itemClass_ ? itemClass_->Create(nullptr) : nullptr;
  auto* item = dynamic_cast<TCollectionItem*>(p);
  if (!item) {
    // The class made an object that is not a collection item, or none at all; deleting null does
    // nothing.
    delete p;
    throw EListError(msg::NotCollectionItemClass);
  }
  item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(Integer index) {
  TCollectionItem* item = Add();
  // Add has put the item at the end, so a negative index leaves it there. Outside BeginUpdate and
  // EndUpdate, an actual move causes a second Update.
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(Integer index) { delete GetItem(index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  // Ends the update even if an exception leaves the loop; otherwise the count would stay raised
  // and later changes would go unreported.
  const ScopeExit endUpdate([this] { EndUpdate(); });
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::FindItemID(Integer id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  // With nested updates only the outermost EndUpdate reaches Update, since Changed does nothing
  // while the count is above zero.
  Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  // The id comes from a rising counter and stays with the item when SetIndex moves it, unlike its
  // index.
  item->id_ = nextId_++;
  item->collection_ = this;
  items_.push_back(item);
  Notify(item, true);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // Notify runs before the erase here and after the push in InsertItem, so in both cases it finds
  // the item in the list.
  Notify(item, false);
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  item->collection_ = nullptr;
  Changed();
}

void TCollection::Assign(const TPersistent* source) {
  if (auto* other = dynamic_cast<const TCollection*>(source)) {
    // Clear would otherwise empty the very list that is to be copied.
    if (other == this) return;
    BeginUpdate();
    const ScopeExit endUpdate([this] { EndUpdate(); });
    Clear();
    // The new items are of this collection's own item class, so each must be able to take over the
    // source's item through Assign. If one throws, the items copied so far remain.
    for (TCollectionItem* item : other->items_) Add()->Assign(item);
    return;
  }
  TPersistent::Assign(source);
}

std::string TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const std::string ownerPath = owner->GetNamePath();
  if (ownerPath.empty()) return ClassName();
  // A collection doesn't know its own property name, so it looks for the owner's object property
  // that returns it: found as Columns under "Grid1", it gives "Grid1.Columns". Without a match the
  // class name stands in.
  for (const TPropInfo* p : owner->ClassType()->Properties())
    if (p->GetObj && p->GetObj(owner) == this) return ownerPath + "." + p->Name;
  return ClassName();
}

// ---- methods ---------------------------------------------------------------------------------

TMethod MethodByName(TObject* object, std::string_view name) {
  TMethod m;
  if (!object || name.empty()) return m;
  m.Code = object->ClassType()->FindMethod(name);
  // Data is set only together with Code, so a failed lookup doesn't carry the object.
  if (m.Code) m.Data = object;
  return m;
}

std::string MethodName(const TMethod& m) { return m.Code ? m.Code->Name : std::string(); }

// ---- global name space --------------------------------------------------------------------------

namespace {
// Recursive, so a thread that already holds the name space may enter it again; each BeginWrite
// then needs its own EndWrite on the same thread.
std::recursive_mutex& NameSpaceMutex() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void TGlobalNameSpace::BeginWrite() { NameSpaceMutex().lock(); }
void TGlobalNameSpace::EndWrite() { NameSpaceMutex().unlock(); }

TGlobalNameSpace& GlobalNameSpace() {
  static TGlobalNameSpace ns;
  return ns;
}
