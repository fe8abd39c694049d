// Member tables: a default indexed property answering the empty name, a
// method described here and called by the parent wrapper, an object
// property's class found when described, and object parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/model/scripting/ppRTTIMembers.h"

namespace {

class TMembersProbe : public TComponent {
  FOLIAN_CLASS(TMembersProbe, TComponent)

 public:
  using TComponent::TComponent;

  Integer Base = 0;
  TMembersProbe* Partner = nullptr;

  void Assign(const TPersistent* aSource) override {
    const auto* probe = dynamic_cast<const TMembersProbe*>(aSource);
    if (!probe) return TComponent::Assign(aSource);
    Base = probe->Base;
  }
};

// Stands for a class the program makes known only after start-up.
TClass gLaterClass = nullptr;
TClass LaterClass() { return gLaterClass; }

class TraTMembersProbeRTTI : public TraTableRTTI<TraTMembersProbeRTTI, TMembersProbe, TraTComponentRTTI> {
  FOLIAN_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI)

 public:
  static const TraMemberTable& Members() {
    using P = TMembersProbe;
    static const TraMemberTable table =
        TraMembersOf<P>()
            .ArrayProperty("Items",
                           [](TraParamList& a) {
                             a.DeclareParam("Index", rkInteger);
                             a.DeclareParam("Result", rkInteger);
                           },
                           [](P& p, TraParamList& a) {
                             a.StoreParamValue("Result", TraValue(p.Base + TraParamValue<Integer>(a, "Index")));
                           })
            .Default()
            .Listed()
            .Method("Assign", nullptr,
                    [](TraParamList& a) { a.DeclareParam("Source", rkObject, TMembersProbe::StaticClass()); })
            .Listed()
            .Method("Frozen", nullptr, [](TraParamList& a) { a.DeclareParam("Result", rkBoolean); })
            .Listed()
            .Method("Attach",
                    [](P& p, TraParamList& a) { p.Partner = TraParamObject<TMembersProbe>(a, "Partner"); },
                    [](TraParamList& a) { a.DeclareParam("Partner", rkObject); })
            .Listed()
            .Property("Later", [](P& p) -> TObject* { return p.Partner; })
            .ClassOf(LaterClass)
            .Listed()
            .Table();
    return table;
  }
};

const TraRTTI* Wrapper() { return ppRTTIInstance<TraTMembersProbeRTTI>(); }

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TMembersProbe, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTMembersProbeRTTI, TraTComponentRTTI, nullptr)

TEST(ppRTTIMembers, DefaultIndexedPropertyAnswersTheEmptyName) {
  TMembersProbe probe(nullptr);
  probe.Base = 40;
  for (const std::string name : {"Items", "items", ""}) {
    SCOPED_TRACE(name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(Wrapper()->DescribeMember(TMembersProbe::StaticClass(), name, desc));
    EXPECT_EQ(desc.Name, "Items");
    EXPECT_TRUE(desc.IsArrayProperty);

    auto params = Wrapper()->CreateParamList(name);
    ASSERT_TRUE(params);
    Integer index = 2;
    Integer result = 0;
    params->BindParam(0, &index);
    params->BindParam(1, &result);
    ASSERT_TRUE(Wrapper()->InvokeMethod(&probe, name, params.get()));
    EXPECT_EQ(result, 42);
  }
  // The empty name is no property to read or write, and no listed name.
  TraValue value;
  EXPECT_FALSE(Wrapper()->ReadPropertyValue(&probe, "", value));
  EXPECT_FALSE(Wrapper()->WritePropertyValue(&probe, "", TraValue(Integer{1})));
  TStringList names;
  Wrapper()->ListMemberNames(TMembersProbe::StaticClass(), &names);
  EXPECT_EQ(names.IndexOf(""), -1);
}

TEST(ppRTTIMembers, MethodWithoutCallIsDescribedHereAndCalledByTheParent) {
  struct Case {
    const char* name;
    const char* firstParam;
    bool invoked;
  };
  const Case cases[] = {{"Assign", "Source", true}, {"Frozen", "Result", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraMemberDescriptor desc;
    ASSERT_TRUE(Wrapper()->DescribeMember(TMembersProbe::StaticClass(), c.name, desc));
    EXPECT_EQ(desc.DataType, rkMethod);
    ASSERT_TRUE(desc.Params);
    EXPECT_EQ(desc.Params->Get(0), c.firstParam);

    TMembersProbe source(nullptr);
    source.Base = 7;
    TMembersProbe target(nullptr);
    auto params = Wrapper()->CreateParamList(c.name);
    ASSERT_TRUE(params);
    TMembersProbe* sourceVar = &source;
    bool flag = false;
    if (params->GetParamDescriptor(0).DataType == rkObject) params->BindParam(0, &sourceVar);
    else params->BindParam(0, &flag);
    EXPECT_EQ(Wrapper()->InvokeMethod(&target, c.name, params.get()), c.invoked);
    EXPECT_EQ(target.Base, c.invoked ? 7 : 0);
  }
}

TEST(ppRTTIMembers, ObjectPropertyClassIsAskedWhenDescribed) {
  gLaterClass = nullptr;
  TraMemberDescriptor desc;
  ASSERT_TRUE(Wrapper()->DescribeMember(TMembersProbe::StaticClass(), "Later", desc));
  EXPECT_EQ(desc.DataType, rkObject);
  EXPECT_EQ(desc.ClassType, nullptr);
  gLaterClass = TMembersProbe::StaticClass();
  ASSERT_TRUE(Wrapper()->DescribeMember(TMembersProbe::StaticClass(), "Later", desc));
  EXPECT_EQ(desc.ClassType, TMembersProbe::StaticClass());
  gLaterClass = nullptr;
}

TEST(ppRTTIMembers, ObjectParameterTakesItsClassOrNothing) {
  TMembersProbe probe(nullptr);
  TMembersProbe partner(nullptr);
  TComponent stranger(nullptr);
  auto params = Wrapper()->CreateParamList("Attach");
  ASSERT_TRUE(params);
  TComponent* partnerVar = &partner;
  params->BindParam(0, &partnerVar);

  ASSERT_TRUE(Wrapper()->InvokeMethod(&probe, "Attach", params.get()));
  EXPECT_EQ(probe.Partner, &partner);

  partnerVar = &stranger;
  EXPECT_THROW(Wrapper()->InvokeMethod(&probe, "Attach", params.get()), ERTTIError);
  EXPECT_EQ(probe.Partner, &partner);

  partnerVar = nullptr;
  ASSERT_TRUE(Wrapper()->InvokeMethod(&probe, "Attach", params.get()));
  EXPECT_EQ(probe.Partner, nullptr);
}
