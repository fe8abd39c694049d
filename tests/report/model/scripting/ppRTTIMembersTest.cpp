// A wrapper's member table: what rows describe beyond their accessor's type
// (a type name or class on a plain kind, a row described read-only that is
// still written) and how read-only rows refuse writes.
#include <gtest/gtest.h>

#include <string>

#include "report/model/scripting/ppRTTIMembers.h"

namespace {

class TMembersProbe : public TComponent {
  FOLIAN_CLASS(TMembersProbe, TComponent)

 public:
  explicit TMembersProbe(TComponent* aOwner) : TComponent(aOwner) {}

  TColor GetShade() const { return shade_; }
  void SetShade(TColor aValue) { shade_ = aValue; }
  bool GetLocked() const { return locked_; }
  void SetLocked(bool aValue) { locked_ = aValue; }
  TComponent* GetBuddy() const { return buddy_; }
  void SetBuddy(TComponent* aValue) { buddy_ = aValue; }

 private:
  TColor shade_ = 0;
  bool locked_ = false;
  TComponent* buddy_ = nullptr;
};

class TraTMembersProbeRTTI : public TraTableRTTI<TraTMembersProbeRTTI, TMembersProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members() {
    using P = TMembersProbe;
    static const TraMemberTable table =
        TraMembersOf<P>()
            .Property("Shade", &P::GetShade, &P::SetShade).TypeName("TColor")
            .Property("ShadeKind", &P::GetShade).Kind(rkEnum).TypeName("TColor")
            .Property("Buddy", &P::GetBuddy, &P::SetBuddy)
            .Property("BuddyRef", &P::GetBuddy).Kind(rkObjectRef)
            .Property("BuddyRefOfClass", &P::GetBuddy).Kind(rkObjectRef).Class(TMembersProbe::StaticClass())
            .Property("Locked", &P::GetLocked, &P::SetLocked).DescribedReadOnly()
            .Property("LockedView", &P::GetLocked)
            .Table();
    return table;
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TMembersProbe, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI, nullptr)

TEST(ppRTTIMembers, RowsDescribeTheirKindClassTypeNameAndReadOnly) {
  struct Case {
    const char* name;
    TraRTTIKind kind;
    TClass classType;
    const char* typeName;
    bool readOnly;
  };
  const Case cases[] = {
      {"Shade", rkInteger, nullptr, "TColor", false},
      {"ShadeKind", rkEnum, nullptr, "TColor", true},
      {"Buddy", rkObject, TComponent::StaticClass(), "", false},
      {"BuddyRef", rkObjectRef, nullptr, "", true},
      {"BuddyRefOfClass", rkObjectRef, TMembersProbe::StaticClass(), "", true},
      {"Locked", rkBoolean, nullptr, "", true},
      {"LockedView", rkBoolean, nullptr, "", true},
  };
  const TraRTTI* rtti = ppRTTIInstance<TraTMembersProbeRTTI>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(rtti->DescribeMember(TMembersProbe::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.Name, c.name);
    EXPECT_EQ(desc.DataType, c.kind);
    EXPECT_EQ(desc.ClassType, c.classType);
    EXPECT_EQ(desc.TypeName, c.typeName);
    EXPECT_EQ(desc.ReadOnly, c.readOnly);
  }
}

TEST(ppRTTIMembers, ARowDescribedReadOnlyIsStillWrittenWhileAReadOnlyRowRefuses) {
  const TraRTTI* rtti = ppRTTIInstance<TraTMembersProbeRTTI>();
  TMembersProbe probe(nullptr);
  EXPECT_TRUE(rtti->WritePropertyValue(&probe, "Locked", TraValue(true)));
  EXPECT_TRUE(probe.GetLocked());
  EXPECT_THROW(rtti->WritePropertyValue(&probe, "Locked", TraValue(Integer{1})), ERTTIError);
  EXPECT_FALSE(rtti->WritePropertyValue(&probe, "LockedView", TraValue(false)));
  EXPECT_TRUE(probe.GetLocked());
  TraValue value;
  ASSERT_TRUE(rtti->ReadPropertyValue(&probe, "LockedView", value));
  EXPECT_EQ(value, TraValue(true));
}
