// The enumeration registry: the engine's types registered at start-up, and
// registering, replacing and removing types by name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/TextUtils.h"
#include "report/model/scripting/ppEnum.h"
#include "report/model/types/ppTypes.h"

namespace {

// Every name here must be registered, in exactly this spelling. The second list is merely allowed:
// those types may be present or absent without a failure.
const char* const kEngineTypes[] = {
    "Boolean", "TBrushStyle", "TPenStyle", "TAlignment", "TppBarCodeType", "TppBarCodeOrientation",
    "Tpp2DBarCodeType", "TppBreakType", "TppCalcType", "TppDataType", "TppDatabaseType", "TppDBCalcType",
    "TppDuplexType", "TppFileType", "TppFormatType", "TppLanguageType", "TppLinePositionType",
    "TppLineStyleType", "TppOutlineNodeType", "TppPassSettingType", "TppPrintBehaviorType",
    "TppPrintHeightType", "TppRangeBeginType", "TppRangeEndType", "TppSaveToType", "TppSearchOperatorType",
    "TShapeType", "TppSortOrderType", "TppTextAlignment", "TppUnitType", "TppVarEventType", "TppVarType",
    "TPrinterOrientation"};

// Types that other units of the model add at their own start-up.
const char* const kOtherUnitsTypes[] = {"TppZoomSettingType", "TWindowState", "TppColumnTraversalType"};

}  // namespace

TEST(ppEnum, StartUpRegistersTheEngineTypesWithTheirTypeInformation) {
  // Guards the table itself, so a name lost in an edit does not quietly shrink the test.
  ASSERT_EQ(std::size(kEngineTypes), 33u);
  TStringList names;
  ppGetEnumTypeNames(&names);
  std::set<std::string> known(std::begin(kEngineTypes), std::end(kEngineTypes));
  known.insert(std::begin(kOtherUnitsTypes), std::end(kOtherUnitsTypes));
  // The registry is checked in both directions. Here each registered name must be a known one; the
  // loop below then requires each engine name to be registered.
  for (Integer i = 0; i < names.GetCount(); ++i) EXPECT_TRUE(known.count(names.Get(i))) << names.Get(i);

  for (const char* name : kEngineTypes) {
    SCOPED_TRACE(name);
    const TTypeInfo* info = ppFindEnumType(name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind, tkEnumeration);
    // The lookup ignores case, so this comparison is what fixes the spelling of the name.
    EXPECT_EQ(info->Name, name);
    EXPECT_FALSE(info->EnumNames.empty());
    EXPECT_EQ(names.IndexOf(name) >= 0, true);
  }
}

TEST(ppEnum, EngineTypesHaveTheirValuesInOrder) {
  struct Case {
    const char* type;
    size_t count;
    Integer ordinal;
    const char* value;
  };
  // Ordinals count from 0, so the last value of a type has count - 1: TppBarCodeType has 11 values
  // and bcMSI is number 10. Together with the count this catches a value added, dropped or moved
  // ahead of the tested one. The order matters because a value is addressed by its ordinal.
  const Case cases[] = {
      {"TppBarCodeType", 11, 5, "bcCode128"},       {"TppBarCodeType", 11, 10, "bcMSI"},
      {"Tpp2DBarCodeType", 2, 1, "bcMaxicode"},     {"TppBarCodeOrientation", 4, 3, "orBottomToTop"},
      {"TppBreakType", 2, 1, "btCustomField"},      {"TppDBCalcType", 5, 4, "dcAverage"},
      {"TppDuplexType", 3, 2, "dpHorizontal"},      {"TppFileType", 4, 2, "ftFixedLength"},
      {"TppFormatType", 2, 0, "ftBinary"},          {"TppSaveToType", 2, 0, "stFile"},
      {"TppLinePositionType", 4, 3, "lpRight"},     {"TppLineStyleType", 2, 1, "lsDouble"},
      {"TppOutlineNodeType", 7, 6, "ntOther"},      {"TppPassSettingType", 2, 1, "psTwoPass"},
      {"TppPrintBehaviorType", 3, 2, "pbFixed"},    {"TppPrintHeightType", 2, 1, "phDynamic"},
      {"TppTextAlignment", 4, 3, "taFullJustified"}, {"TPrinterOrientation", 2, 1, "poLandscape"},
      {"TppVarEventType", 12, 11, "veGroupBeforeFooter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TTypeInfo* info = ppFindEnumType(c.type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->EnumNames.size(), c.count);
    EXPECT_EQ(GetEnumName(info, c.ordinal), c.value);
  }
}

TEST(ppEnum, RegistersReplacesAndRemovesByNameIgnoringCase) {
  // The null pointer just carries the type that selects the type information; nothing is read
  // through it.
  EXPECT_EQ(ppFindEnumType("tppunittype"), TypeInfoOf(static_cast<const TppUnitType*>(nullptr)));
  EXPECT_EQ(ppFindEnumType("NoSuchType"), nullptr);

  ppRegisterEnumType("TTestEnumType", BooleanTypeInfo());
  EXPECT_EQ(ppFindEnumType("TTestEnumType"), BooleanTypeInfo());
  // A second registration replaces the type information; the name stays once.
  const TTypeInfo* units = TypeInfoOf(static_cast<const TppUnitType*>(nullptr));
  // Registers under another letter case and with different type information, so that a replacement
  // can be told from a call that was ignored.
  ppRegisterEnumType("ttestenumtype", units);
  EXPECT_EQ(ppFindEnumType("TTestEnumType"), units);
  TStringList names;
  ppGetEnumTypeNames(&names);
  Integer count = 0;
  // Compares without case, so a second entry under the other spelling would raise the count to 2.
  for (Integer i = 0; i < names.GetCount(); ++i) count += SameText(names.Get(i), "TTestEnumType") ? 1 : 0;
  EXPECT_EQ(count, 1);

  // Besides testing removal in a third spelling, this clears the name away; the start-up test
  // fails on any name it does not know if it runs later in the same process.
  ppUnregisterEnumType("TTESTENUMTYPE");
  EXPECT_EQ(ppFindEnumType("TTestEnumType"), nullptr);
  ppUnregisterEnumType("TTestEnumType");  // absent: nothing happens
  // Removing an absent name must not take another entry with it.
  EXPECT_NE(ppFindEnumType("Boolean"), nullptr);
}
