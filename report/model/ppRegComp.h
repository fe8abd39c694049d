#pragma once
// The component-class registry: every report component class with the
// palette page and position under which a layout designer offers it. A
// registered class is also registered with the platform's streaming class
// registry, so that layouts naming it can be read.
//
// The report class unit fills the registry at start-up through
// ppRegisterComponent and ppUnRegisterComponent, which pass each call to the
// registration hooks; this unit installs its own operations as the hooks
// when the program starts (or when they are first used, whichever comes
// first) and removes them, with every entry, when the program ends.
#include <cstdint>
#include <string>

#include "platform/rtti/Component.h"
#include "report/model/types/ppUtils.h"

// One registered component class.
class TppRegComponent : public TObject {
 public:
  TppRegComponent(TClass aComponentClass, const std::string& aToolbarName, Integer aToolbarPosition,
                  Integer aHintIndex, const std::string& aHint, uintptr_t aResourceInstance);

  TClass GetComponentClass() const { return componentClass_; }
  // The palette page, for example "Standard Components".
  const std::string& GetToolbarName() const { return toolbarName_; }
  Integer GetToolbarPosition() const { return toolbarPosition_; }
  // The number of the localized hint string.
  Integer GetHintIndex() const { return hintIndex_; }
  const std::string& GetHint() const { return hint_; }
  // The module holding the class's palette bitmap; 0 is the program.
  uintptr_t GetResourceInstance() const { return resourceInstance_; }

 private:
  TClass componentClass_;
  std::string toolbarName_;
  Integer toolbarPosition_;
  Integer hintIndex_;
  std::string hint_;
  uintptr_t resourceInstance_;
};

// The registration hooks.
using TppRegisterComponentProc = void (*)(TClass aComponentClass, const std::string& aToolbarName,
                                          Integer aToolbarPosition, Integer aHintIndex,
                                          const std::string& aHint, uintptr_t aResourceInstance);
using TppUnRegisterComponentProc = void (*)(TClass aComponentClass);

// Replaces the hooks (nullptr removes them).
void ppSetComponentRegistrationHooks(TppRegisterComponentProc aRegister,
                                     TppUnRegisterComponentProc aUnRegister);
TppRegisterComponentProc ppGetRegisterComponentHook();
TppUnRegisterComponentProc ppGetUnRegisterComponentHook();

// Pass the call to the hooks; without a hook they raise EComponentError
// "Unable to register component classes." and "Unable to unregister
// component classes.".
void ppRegisterComponent(TClass aComponentClass, const std::string& aToolbarName, Integer aToolbarPosition,
                         Integer aHintIndex, const std::string& aHint, uintptr_t aResourceInstance);
void ppUnRegisterComponent(TClass aComponentClass);

// The registry's own operations (what the hooks point to).
// Registers aComponentClass (nullptr is ignored): an earlier registration of
// a class of the same name (ignoring case) is freed, its line deleted and
// that class unregistered from the platform's class registry; then the class
// is registered there and appended with a new entry.
void ppRegisterComponentClass(TClass aComponentClass, const std::string& aToolbarName,
                              Integer aToolbarPosition, Integer aHintIndex, const std::string& aHint,
                              uintptr_t aResourceInstance);
// Unregisters aComponentClass from the platform's class registry and drops
// its entry when it has one; nothing for nullptr.
void ppUnRegisterComponentClass(TClass aComponentClass);

// The registry: one line per class (the class name) with its
// TppRegComponent as the object, which the registry owns. Created on first
// use; nullptr once the program is shutting down. Read it on the thread that
// registers (the main thread).
TppRegList* ppGetRegisteredComponents();
// The entry of the class named aClassName (ignoring case), or nullptr.
TppRegComponent* ppFindRegisteredComponent(const std::string& aClassName);
