// Wrappers built on member tables: rows described apart from how they write,
// and object classes looked up when a row is described.
#include <gtest/gtest.h>

#include <string>

#include "report/model/scripting/ppRTTIMembers.h"

namespace {

class TMembersProbe : public TComponent {
  FOLIAN_CLASS(TMembersProbe, TComponent)

 public:
  explicit TMembersProbe(TComponent* aOwner) : TComponent(aOwner) {}
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer aValue) { width_ = aValue; }

 private:
  Integer width_ = 0;
};

TClass gBuddyClass = nullptr;

// Width: described read-only, still written. Tag: its write goes on to the
// component wrapper, which stores it. Depth: nothing writes it. Buddy: its
// class is whatever gBuddyClass holds when described.
class TraTMembersProbeRTTI : public TraTableRTTI<TraTMembersProbeRTTI, TMembersProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members() {
    using P = TMembersProbe;
    static const TraMemberTable table =
        TraMembersOf<P>()
            .Property("Width", &P::GetWidth, &P::SetWidth).DescribedReadOnly()
            .Property("Tag", [](P& p) { return p.GetTag(); }).InheritedWrite()
            .Property("Depth", [](P&) { return Integer{3}; }).InheritedWrite()
            .Property("Buddy", [](P&) -> TObject* { return nullptr; }).ClassOf([] { return gBuddyClass; })
            .Table();
    return table;
  }
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TMembersProbe, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI, nullptr)

TEST(TraMemberTable, RowsDescribeTheirWritabilityApartFromHowTheyWrite) {
  const TraTMembersProbeRTTI* wrapper = ppRTTIInstance<TraTMembersProbeRTTI>();
  TMembersProbe probe(nullptr);
  struct Case {
    const char* name;
    bool describedReadOnly;
    bool written;  // what a write of an Integer answers
  };
  for (const Case& c : {Case{"Width", true, true}, Case{"Tag", false, true}, Case{"Depth", false, false}}) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(wrapper->DescribeMember(TMembersProbe::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.ReadOnly, c.describedReadOnly);
    EXPECT_EQ(wrapper->WritePropertyValue(&probe, c.name, TraValue(Integer{42})), c.written);
    // A value of another kind is refused before anything is written.
    EXPECT_THROW(wrapper->WritePropertyValue(&probe, c.name, TraValue(std::string("42"))), ERTTIError);
  }
  EXPECT_EQ(probe.GetWidth(), 42);
  EXPECT_EQ(probe.GetTag(), 42);
}

TEST(TraMemberTable, LooksAnObjectClassUpWhenDescribed) {
  const TraTMembersProbeRTTI* wrapper = ppRTTIInstance<TraTMembersProbeRTTI>();
  TraMemberDescriptor desc;
  for (TClass known : {static_cast<TClass>(nullptr), TComponent::StaticClass(), TMembersProbe::StaticClass()}) {
    gBuddyClass = known;
    ASSERT_TRUE(wrapper->DescribeMember(TMembersProbe::StaticClass(), "Buddy", desc));
    EXPECT_EQ(desc.DataType, rkObject);
    EXPECT_EQ(desc.ClassType, known);
  }
  gBuddyClass = nullptr;
}
