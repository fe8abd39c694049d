#pragma once
// The registry of enumeration types by name: the table through which a
// script layer turns a member descriptor's TypeName into the type's value
// names. Filled at start-up (the engine's own types, plus the types that
// other units register); written only while units start and stop.
#include <string>

#include "platform/rtti/StringLists.h"
#include "platform/rtti/TypeInfo.h"

// Adds aName, or replaces the type information of a name already present.
void ppRegisterEnumType(const std::string& aName, const TTypeInfo* aTypeInfo);
// Deletes aName when present.
void ppUnregisterEnumType(const std::string& aName);
// The type information registered under aName (ignoring case), or nullptr.
const TTypeInfo* ppFindEnumType(const std::string& aName);
// Copies the registered names, in registration order, into aNames (emptied first).
void ppGetEnumTypeNames(TStrings* aNames);
