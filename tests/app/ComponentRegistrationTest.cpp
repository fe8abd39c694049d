// What the program knows of its report components once it has started: the
// palette with every placeable component on its page and place, the classes
// old layouts name, the concrete template dialogs, the script bridges.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/rtti/TypeInfo.h"
#include "report/barcode/ppBarCod.h"
#include "report/forms/ppForms.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppRegComp.h"
#include "report/model/scripting/ppRTTI.h"

namespace {

struct PaletteRow {
  const char* className;
  const char* page;
  Integer position;
  Integer hintIndex;
  const char* hint;
};

constexpr const char* kStandard = "Standard Components";
constexpr const char* kData = "Data Components";
constexpr const char* kAdvanced = "Advanced Components";

const PaletteRow kPalette[] = {
    {"TppLabel", kStandard, 0, 172, ""},
    {"TppMemo", kStandard, 1, 175, ""},
    {"TppRichText", kStandard, 2, 351, ""},
    {"TppSystemVariable", kStandard, 3, 491, ""},
    {"TppVariable", kStandard, 4, 492, ""},
    {"TppImage", kStandard, 5, 170, ""},
    {"TppShape", kStandard, 6, 178, ""},
    {"TppLine", kStandard, 7, 174, ""},
    {"TppBarCode", kStandard, 8, 460, ""},
    {"Tpp2DBarCode", kStandard, 10, 0, "2DBarCode"},
    {"TppDBText", kData, 0, 167, ""},
    {"TppDBMemo", kData, 1, 166, ""},
    {"TppDBRichText", kData, 2, 352, ""},
    {"TppDBCalc", kData, 3, 164, ""},
    {"TppDBImage", kData, 4, 165, ""},
    {"TppDBBarCode", kData, 5, 461, ""},
    {"TppDB2DBarCode", kData, 10, 0, "DB2DBarCode"},
    {"TppRegion", kAdvanced, 0, 368, ""},
    {"TppSubReport", kAdvanced, 1, 369, ""},
    {"TppPageBreak", kAdvanced, 2, 1151, ""},
};

TEST(ComponentRegistration, EveryPlaceableComponentIsOnItsPalettePlace) {
  // The program keeps the barcodes' units at start-up; they register their
  // places as they load.
  ppBarCodeStartup();
  for (const PaletteRow& row : kPalette) {
    SCOPED_TRACE(row.className);
    const TppRegComponent* entry = ppFindRegisteredComponent(row.className);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetComponentClass()->ClassName(), row.className);
    EXPECT_EQ(entry->GetToolbarName(), row.page);
    EXPECT_EQ(entry->GetToolbarPosition(), row.position);
    EXPECT_EQ(entry->GetHintIndex(), row.hintIndex);
    EXPECT_EQ(entry->GetHint(), row.hint);
    EXPECT_EQ(entry->GetResourceInstance(), 0u);
    // Layouts naming the class can be read.
    EXPECT_EQ(GetClass(row.className), entry->GetComponentClass());
  }
  // Nothing else is on the palette.
  EXPECT_EQ(ppGetRegisteredComponents()->GetCount(), static_cast<Integer>(std::size(kPalette)));
}

TEST(ComponentRegistration, GroupsCalculationsDialogsAndBridgesAreKnown) {
  // Layouts stream groups, and old ones the calculation component, which is
  // on no palette page.
  ASSERT_NE(GetClass("TppGroup"), nullptr);
  EXPECT_EQ(GetClass("TppGroup")->ClassName(), "TppGroup");
  ASSERT_NE(GetClass("TppCalc"), nullptr);
  EXPECT_EQ(GetClass("TppCalc")->ClassName(), "TppCalc");
  EXPECT_EQ(ppFindRegisteredComponent("TppCalc"), nullptr);

  // The engine's template dialogs are the preview's forms.
  ASSERT_NE(ppGetFormClass("TppCustomTemplateDialog"), nullptr);
  EXPECT_EQ(ppGetFormClass("TppCustomTemplateDialog")->ClassName(), "TppTemplateDialog");
  ASSERT_NE(ppGetFormClass("TppCustomTemplateErrorDialog"), nullptr);
  EXPECT_EQ(ppGetFormClass("TppCustomTemplateErrorDialog")->ClassName(), "TppTemplateErrorDialog");

  // Each bridge answers for its own class, not an ancestor's bridge.
  const struct {
    TClass described;
    const char* bridge;
  } bridges[] = {{TppCustomReport::StaticClass(), "TraTppCustomReportRTTI"},
                 {TppBand::StaticClass(), "TraTppBandRTTI"},
                 {TppGroup::StaticClass(), "TraTppGroupRTTI"},
                 {TppComponent::StaticClass(), "TraTppComponentRTTI"}};
  for (const auto& b : bridges) {
    SCOPED_TRACE(b.bridge);
    const TraRTTI* wrapper = TraRTTIClassRegistry::FindRTTIClass(b.described);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->ClassType()->ClassName(), b.bridge);
  }
}

}  // namespace
