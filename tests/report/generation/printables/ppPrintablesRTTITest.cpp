// The bridges of the printables and data texts: members whose description
// differs from their accessor's type (colours, object references, classes
// named by the bridge), read-only aliases, and writes the bridge refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/data/ppCtrlsDB.h"
#include "report/generation/printables/ppGraphics.h"
#include "report/generation/printables/ppMemo.h"
#include "report/model/scripting/ppRTTI.h"
#include "tests/report/generation/GenerationTestSupport.h"

namespace {

// Checks the bridges that TraRTTIClassRegistry finds for a class, through the three calls they
// offer: DescribeMember, WritePropertyValue and ReadPropertyValue. Descriptions are looked up from
// the class alone, without an instance; reads and writes go to components that the fixture places
// in a detail band. The first two tests run tables of cases, the last follows a single label. A
// refused write returns false, while a value that cannot be used raises ERTTIError, and the tests
// keep these two apart.
class ppPrintablesRTTITest : public ::testing::Test {
 protected:
  TGenerationFixture f;
  // Must stay declared below f: members are initialized in the order of declaration, and this
  // initializer already calls f.
  TppBand* band = f.AddBand<TppDetailBand>();

  template <class C>
  C* Add() {
    return f.AddComponent<C>(band);
  }
};

// Looks up by the object's run-time class, so a caller holding a plain TComponent* still gets the
// bridge of the concrete control.
const TraRTTI* BridgeOf(TObject* aObject) { return TraRTTIClassRegistry::FindRTTIClass(aObject->ClassType()); }

}  // namespace

TEST_F(ppPrintablesRTTITest, MembersDescribeTheirKindClassTypeNameAndReadOnly) {
  struct Case {
    TClass objectClass;
    const char* name;
    TraRTTIKind kind;
    const char* className;  // "" for none
    const char* typeName;
    bool readOnly;
  };
  // The same name may be described differently by class: "Color" is rkEnum for a label but
  // rkInteger for a memo, so each row names its class as well as its member.
  const Case cases[] = {
      {TppLabel::StaticClass(), "Color", rkEnum, "", "TColor", false},
      {TppMemo::StaticClass(), "Color", rkInteger, "", "TColor", false},
      {TppLabel::StaticClass(), "Font", rkObject, "TFont", "", false},
      {TppLabel::StaticClass(), "Parent", rkObject, "TComponent", "", true},
      {TppLabel::StaticClass(), "ResetGroup", rkObject, "TppGroup", "", true},
      {TppLabel::StaticClass(), "BandType", rkEnum, "", "TppBandType", true},
      {TppLabel::StaticClass(), "DefaultPropEditType", rkEnum, "", "TppPropEditType", true},
      {TppLabel::StaticClass(), "Description", rkString, "", "", true},
      {TppLabel::StaticClass(), "AnchorLeftTop", rkBoolean, "", "", false},
      {TppMemo::StaticClass(), "ShiftRelativeTo", rkObject, "TppStretchable", "", false},
      {TppMemo::StaticClass(), "PrintLines", rkObject, "TStrings", "", true},
      {TppDBCalc::StaticClass(), "Value", rkVariant, "", "", true},
      {TppDBCalc::StaticClass(), "DBCalcType", rkEnum, "", "TppDBCalcType", false},
      {TppShape::StaticClass(), "Shape", rkEnum, "", "TShapeType", false},
      {TppLine::StaticClass(), "LinePosition", rkEnum, "", "TppLinePositionType", true},
      {TppDBImage::StaticClass(), "Picture", rkObjectRef, "TPicture", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectClass->ClassName() + "." + c.name);
    const TraRTTI* rtti = TraRTTIClassRegistry::FindRTTIClass(c.objectClass);
    // Stops the whole test, not just this row, since the pointer is dereferenced below.
    ASSERT_NE(rtti, nullptr);
    // Declared inside the loop so that no field filled for one row can satisfy the next.
    TraMemberDescriptor desc;
    ASSERT_TRUE(rtti->DescribeMember(c.objectClass, c.name, desc));
    EXPECT_EQ(desc.Name, c.name);
    EXPECT_EQ(desc.DataType, c.kind);
    // ClassType may be null; that maps to the empty string the table uses.
    EXPECT_EQ(desc.ClassType ? desc.ClassType->ClassName() : std::string(), c.className);
    EXPECT_EQ(desc.TypeName, c.typeName);
    // This is the description only and does not predict a write: "ResetGroup" is true here, yet
    // the next test writes it successfully.
    EXPECT_EQ(desc.ReadOnly, c.readOnly);
  }
}

TEST_F(ppPrintablesRTTITest, WritesTheBridgeTakesOrRefuses) {
  auto* group = new TppGroup(f.owner);
  group->SetReport(f.report);
  // The rows below hold the addresses of font and strings, so both must outlive the table.
  TFont font;
  TStringList strings;
  enum TOutcome { oWritten, oRefused, oRaises };
  struct Case {
    const char* what;
    // A function rather than an object, so that the target is created when its row runs and no row
    // sees what another has written.
    std::function<TComponent*()> make;
    const char* name;
    TraValue value;
    TOutcome outcome;
  };
  const auto label = [this] { return Add<TppLabel>(); };
  const Case cases[] = {
      {"a font not of the report's own class", label, "Font", TraValue(static_cast<TObject*>(&font)), oWritten},
      {"a group, though described read-only", label, "ResetGroup", TraValue(static_cast<TObject*>(group)),
       oWritten},
      {"a reset group that is no group", label, "ResetGroup", TraValue(static_cast<TObject*>(Add<TppLabel>())),
       oRaises},
      {"a read-only member", label, "RotatedOriginTop", TraValue(Integer{1}), oRefused},
      {"an anchor of the wrong kind", label, "AnchorRight", TraValue(Integer{1}), oRaises},
      {"the line's read-only alias", [this] { return Add<TppLine>(); }, "LinePosition", TraValue(Integer{1}),
       oRefused},
      {"a shape outside the enumeration", [this] { return Add<TppShape>(); }, "Shape", TraValue(Integer{99}),
       oRaises},
      {"no brush", [this] { return Add<TppShape>(); }, "Brush", TraValue(static_cast<TObject*>(nullptr)), oRaises},
      {"no picture", [this] { return Add<TppDBImage>(); }, "Picture", TraValue(static_cast<TObject*>(nullptr)),
       oRaises},
      {"a picture that is a string list", [this] { return Add<TppDBImage>(); }, "Picture",
       TraValue(static_cast<TObject*>(&strings)), oRaises},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TComponent* object = c.make();
    const TraRTTI* rtti = BridgeOf(object);
    switch (c.outcome) {
      case oWritten: {
        EXPECT_TRUE(rtti->WritePropertyValue(object, c.name, c.value));
        // Reading back shows that the write reached the object, beyond the bridge merely returning
        // true.
        TraValue back;
        ASSERT_TRUE(rtti->ReadPropertyValue(object, c.name, back));
        // A font is copied into the text's own; other objects are kept.
        if (std::string(c.name) != "Font") {
          EXPECT_EQ(back, c.value);
        }
        break;
      }
      // An exception here would fail the test too: refusing means returning false quietly.
      case oRefused: EXPECT_FALSE(rtti->WritePropertyValue(object, c.name, c.value)); break;
      case oRaises: EXPECT_THROW(rtti->WritePropertyValue(object, c.name, c.value), ERTTIError); break;
    }
  }
}

TEST_F(ppPrintablesRTTITest, AnAnchorMemberSelectsItsSetAndReadsWhetherItIsThatSet) {
  TppLabel* label = Add<TppLabel>();
  const TraRTTI* rtti = BridgeOf(label);
  // Any Boolean written selects the member's set.
  ASSERT_TRUE(rtti->WritePropertyValue(label, "AnchorRightBottom", TraValue(false)));
  // The value written was false, and still the anchors become right and bottom.
  EXPECT_EQ(label->GetAnchors(), (TppAnchors{atRight, atBottom}));
  for (const char* name : {"AnchorRightBottom", "AnchorRight", "AnchorBottom", "AnchorLeftTop"}) {
    SCOPED_TRACE(name);
    TraValue value;
    ASSERT_TRUE(rtti->ReadPropertyValue(label, name, value));
    // The match is exact, not by containment: with right and bottom set, "AnchorRight" and
    // "AnchorBottom" both read false although each edge is in the set.
    EXPECT_EQ(std::get<bool>(value), std::string(name) == "AnchorRightBottom");
  }
}
