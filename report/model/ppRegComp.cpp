/*
 * Keeps a list of component classes, keyed by class name, behind a pair of replaceable function
 * pointers. ppRegisterComponent and ppUnRegisterComponent fetch the current hook and call it; by
 * default the hooks lead back to ppRegisterComponentClass and ppUnRegisterComponentClass, which
 * update the list and the platform's class registry together. Hooks and list share one
 * TRegistryState, which State() builds on its first call and no longer hands out once it is
 * destroyed, so code that uses the result checks it for nullptr first.
 */
#include "report/model/ppRegComp.h"

#include <memory>

#include "platform/core/Exceptions.h"

namespace {

const char* const kUnableToRegister = "Unable to register component classes.";
const char* const kUnableToUnregister = "Unable to unregister component classes.";

// Set once the registry has been finalised; it is not created again then.
bool registryFinalised = false;

// The hooks and the list. Created at start-up by the registration below, or
// earlier by the first registration of another unit's start-up, so that it
// outlives every unit that registers classes.
struct TRegistryState {
  TppRegisterComponentProc registerHook = &ppRegisterComponentClass;
  TppUnRegisterComponentProc unRegisterHook = &ppUnRegisterComponentClass;
  std::unique_ptr<TppRegList> list;

  // The flag goes up first, so that anything calling State() during the teardown gets nullptr. The
  // entries are deleted by hand because the list holds them as plain object pointers; the list
  // member itself is still alive here, since members are destroyed after this body.
  ~TRegistryState() {
    registryFinalised = true;
    registerHook = nullptr;
    unRegisterHook = nullptr;
    if (list)
      for (Integer i = 0; i < list->GetCount(); ++i) delete static_cast<TppRegComponent*>(list->GetObject(i));
  }
};

// The flag must be tested before the static is reached: after its destructor has run, the static
// is not built again and its address would point to a dead object.
TRegistryState* State() {
  if (registryFinalised) return nullptr;
  static TRegistryState state;
  return &state;
}

struct TppRegCompRegistration {
  TppRegCompRegistration() { State(); }
} regCompRegistration;

// Frees the entry of line aIndex and deletes the line.
void DropLine(TppRegList& aList, Integer aIndex) {
  auto* entry = static_cast<TppRegComponent*>(aList.GetObject(aIndex));
  // The slot is cleared before the entry is deleted, so the line does not hold a dangling pointer
  // while it is still in the list.
  aList.PutObject(aIndex, nullptr);
  delete entry;
  aList.Delete(aIndex);
}

}  // namespace

TppRegComponent::TppRegComponent(TClass aComponentClass, const std::string& aToolbarName,
                                 Integer aToolbarPosition, Integer aHintIndex, const std::string& aHint,
                                 uintptr_t aResourceInstance)
    : componentClass_(aComponentClass),
      toolbarName_(aToolbarName),
      toolbarPosition_(aToolbarPosition),
      hintIndex_(aHintIndex),
      hint_(aHint),
      resourceInstance_(aResourceInstance) {}

// ---- hooks ---------------------------------------------------------------------------------

void ppSetComponentRegistrationHooks(TppRegisterComponentProc aRegister,
                                     TppUnRegisterComponentProc aUnRegister) {
  if (TRegistryState* s = State()) {
    s->registerHook = aRegister;
    s->unRegisterHook = aUnRegister;
  }
}

TppRegisterComponentProc ppGetRegisterComponentHook() {
  TRegistryState* s = State();
  return s ? s->registerHook : nullptr;
}

TppUnRegisterComponentProc ppGetUnRegisterComponentHook() {
  TRegistryState* s = State();
  return s ? s->unRegisterHook : nullptr;
}

void ppRegisterComponent(TClass aComponentClass, const std::string& aToolbarName, Integer aToolbarPosition,
                         Integer aHintIndex, const std::string& aHint, uintptr_t aResourceInstance) {
  TppRegisterComponentProc hook = ppGetRegisterComponentHook();
  if (!hook) throw EComponentError(kUnableToRegister);
  hook(aComponentClass, aToolbarName, aToolbarPosition, aHintIndex, aHint, aResourceInstance);
}

void ppUnRegisterComponent(TClass aComponentClass) {
  TppUnRegisterComponentProc hook = ppGetUnRegisterComponentHook();
  if (!hook) throw EComponentError(kUnableToUnregister);
  hook(aComponentClass);
}

// ---- the registry ------------------------------------------------------------------------

TppRegList* ppGetRegisteredComponents() {
  TRegistryState* s = State();
  if (!s) return nullptr;
  if (!s->list) s->list = std::make_unique<TppRegList>();
  return s->list.get();
}

TppRegComponent* ppFindRegisteredComponent(const std::string& aClassName) {
  TRegistryState* s = State();
  // A lookup does not create the list; with nothing registered yet the answer is nullptr.
  if (!s || !s->list) return nullptr;
  const Integer index = s->list->IndexOf(aClassName);
  return index < 0 ? nullptr : static_cast<TppRegComponent*>(s->list->GetObject(index));
}

void ppRegisterComponentClass(TClass aComponentClass, const std::string& aToolbarName,
                              Integer aToolbarPosition, Integer aHintIndex, const std::string& aHint,
                              uintptr_t aResourceInstance) {
  if (!aComponentClass) return;
  TppRegList* list = ppGetRegisteredComponents();
  if (!list) throw EComponentError(kUnableToRegister);
  const Integer index = list->IndexOf(aComponentClass->ClassName());
  if (index >= 0) {
    // The old class is read out first, because DropLine frees the entry that holds it. With five
    // lines and a match at index 2, the list shrinks to four and the new line below makes it five
    // again.
    TClass previous = static_cast<TppRegComponent*>(list->GetObject(index))->GetComponentClass();
    DropLine(*list, index);
    UnRegisterClass(previous);
  }
  auto entry = std::make_unique<TppRegComponent>(aComponentClass, aToolbarName, aToolbarPosition, aHintIndex,
                                                 aHint, aResourceInstance);
  // Runs after the unregistering above, so registering the same class twice leaves it registered.
  RegisterClass(aComponentClass);
  TppRegComponent* raw = entry.release();
  try {
    list->AddObject(aComponentClass->ClassName(), raw);
  } catch (...) {
    // An observer may fail after the line went in; the list then owns the entry.
    if (list->IndexOfObject(raw) < 0) delete raw;
    throw;
  }
}

void ppUnRegisterComponentClass(TClass aComponentClass) {
  if (!aComponentClass) return;
  // Comes before the registry checks, so the platform registration is withdrawn even when the
  // class has no entry or the state is already gone.
  UnRegisterClass(aComponentClass);
  TRegistryState* s = State();
  if (!s || !s->list) return;
  const Integer index = s->list->IndexOf(aComponentClass->ClassName());
  if (index >= 0) DropLine(*s->list, index);
}
