/*
 * Maps the names of enumerations to their type information in one program-wide string list, with
 * the type pointer in the object slot of each line. Registration creates the list when needed,
 * while lookup and removal treat a missing list as an empty one. A static object at the end
 * registers the engine's own types at start-up and drops the whole list at shut-down. Lookups take
 * no lock, which rests on the list being written only while units start and stop.
 */
#include "report/model/scripting/ppEnum.h"

#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ControlEnums.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtils.h"

namespace {

// The registered names, each with its type information as the line's object.
// Created on first use; written only while units start and stop.
std::unique_ptr<TStringList>& EnumList() {
  // Being local to the function, the pointer is ready even when another unit registers a type
  // before this unit's own statics have been set up.
  static std::unique_ptr<TStringList> list;
  return list;
}

TStringList& EnsureEnumList() {
  auto& list = EnumList();
  // Reserved for registration: calling this from a lookup or a removal would bring the list back
  // after shut-down has dropped it.
  if (!list) list = std::make_unique<TStringList>();
  return *list;
}

}  // namespace

void ppRegisterEnumType(const std::string& aName, const TTypeInfo* aTypeInfo) {
  TStringList& list = EnsureEnumList();
  // The object slot takes an untyped, non-const pointer. ppFindEnumType restores the const type
  // when it hands the pointer out.
  void* info = const_cast<TTypeInfo*>(aTypeInfo);
  const Integer i = list.IndexOf(aName);
  // A repeated name keeps its line and gets the new pointer, so the registration order stays as it
  // was.
  if (i >= 0) list.PutObject(i, info);
  else list.AddObject(aName, info);
}

void ppUnregisterEnumType(const std::string& aName) {
  auto& list = EnumList();
  // The list may already be gone when a unit that stops later removes its types.
  if (!list) return;
  const Integer i = list->IndexOf(aName);
  if (i >= 0) list->Delete(i);
}

const TTypeInfo* ppFindEnumType(const std::string& aName) {
  auto& list = EnumList();
  if (!list) return nullptr;
  const Integer i = list->IndexOf(aName);
  return i >= 0 ? static_cast<const TTypeInfo*>(list->GetObject(i)) : nullptr;
}

void ppGetEnumTypeNames(TStrings* aNames) {
  if (!aNames) return;
  aNames->Clear();
  if (auto& list = EnumList()) aNames->AddStrings(*list);
}

namespace {

template <class T>
const TTypeInfo* EnumInfo() {
  // The null pointer serves to select the TypeInfoOf overload by its static type; no value of T is
  // needed.
  return TypeInfoOf(static_cast<const T*>(nullptr));
}

struct TppEnumEntry {
  const char* name;
  // A function rather than a pointer to the information, so the type information is fetched when
  // the registration runs and not when the table is set up.
  const TTypeInfo* (*info)();
};

// The engine's own enumerations, registered at start-up.
const TppEnumEntry kEngineEnums[] = {
    {"Boolean", &BooleanTypeInfo},
    {"TBrushStyle", &EnumInfo<TBrushStyle>},
    {"TPenStyle", &EnumInfo<TPenStyle>},
    {"TAlignment", &EnumInfo<TAlignment>},
    {"TppBarCodeType", &EnumInfo<TppBarCodeType>},
    {"TppBarCodeOrientation", &EnumInfo<TppBarCodeOrientation>},
    {"Tpp2DBarCodeType", &EnumInfo<Tpp2DBarCodeType>},
    {"TppBreakType", &EnumInfo<TppBreakType>},
    {"TppCalcType", &EnumInfo<TppCalcType>},
    {"TppDataType", &EnumInfo<TppDataType>},
    {"TppDatabaseType", &EnumInfo<TppDatabaseType>},
    {"TppDBCalcType", &EnumInfo<TppDBCalcType>},
    {"TppDuplexType", &EnumInfo<TppDuplexType>},
    {"TppFileType", &EnumInfo<TppFileType>},
    {"TppFormatType", &EnumInfo<TppFormatType>},
    {"TppLanguageType", &EnumInfo<TppLanguageType>},
    {"TppLinePositionType", &EnumInfo<TppLinePositionType>},
    {"TppLineStyleType", &EnumInfo<TppLineStyleType>},
    {"TppOutlineNodeType", &EnumInfo<TppOutlineNodeType>},
    {"TppPassSettingType", &EnumInfo<TppPassSettingType>},
    {"TppPrintBehaviorType", &EnumInfo<TppPrintBehaviorType>},
    {"TppPrintHeightType", &EnumInfo<TppPrintHeightType>},
    {"TppRangeBeginType", &EnumInfo<TppRangeBeginType>},
    {"TppRangeEndType", &EnumInfo<TppRangeEndType>},
    {"TppSaveToType", &EnumInfo<TppSaveToType>},
    {"TppSearchOperatorType", &EnumInfo<TppSearchOperatorType>},
    {"TShapeType", &EnumInfo<TShapeType>},
    {"TppSortOrderType", &EnumInfo<TppSortOrderType>},
    {"TppTextAlignment", &EnumInfo<TppTextAlignment>},
    {"TppUnitType", &EnumInfo<TppUnitType>},
    {"TppVarEventType", &EnumInfo<TppVarEventType>},
    {"TppVarType", &EnumInfo<TppVarType>},
    {"TPrinterOrientation", &EnumInfo<TPrinterOrientation>},
};

struct TppEnumRegistration {
  TppEnumRegistration() {
    for (const TppEnumEntry& e : kEngineEnums) ppRegisterEnumType(e.name, e.info());
  }
  ~TppEnumRegistration() {
    for (const TppEnumEntry& e : kEngineEnums)
      if (std::string(e.name) != "TppOutlineNodeType") ppUnregisterEnumType(e.name);
    // Drops what is still listed, including the name skipped above and names other units have not
    // removed yet.
    EnumList().reset();
  }
} enumRegistration;

}  // namespace
