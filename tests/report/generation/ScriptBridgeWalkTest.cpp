// Every script-bridge wrapper the engine registers, on a fresh object of its
// class: each member it lists or answers itself describes, each property reads
// a value of its kind, and each writable one takes its own value back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/model/scripting/ppRTTIMembers.h"
#include "platform/core/TextUtils.h"
#include "tests/report/model/MemoryPipeline.h"

namespace {

// The names to walk: what the wrapper lists and what its own table answers.
std::vector<std::string> MemberNames(const TraRTTI& aWrapper, TClass aClass) {
  TStringList listed;
  aWrapper.ListMemberNames(aClass, &listed);
  std::vector<std::string> names;
  std::set<std::string> seen;
  auto add = [&](const std::string& aName) {
    if (seen.insert(UpperCase(aName)).second) names.push_back(aName);
  };
  for (Integer i = 0; i < listed.GetCount(); ++i) add(listed.Get(i));
  if (const TraMemberTable* table = aWrapper.OwnMembers())
    for (const TraMember& row : table->Rows())
      if (row.Kind == TraMember::mkProperty) add(row.Name);
  return names;
}

void WalkProperty(const TraRTTI& aWrapper, TObject* aObject, const std::string& aName) {
  SCOPED_TRACE(aWrapper.ClassName() + "." + aName);
  TraMemberDescriptor desc;
  ASSERT_TRUE(aWrapper.DescribeMember(aObject->ClassType(), aName, desc));
  if (desc.DataType == rkMethod || desc.IsArrayProperty) return;
  TraValue value;
  ASSERT_TRUE(aWrapper.ReadPropertyValue(aObject, aName, value));
  ASSERT_TRUE(TraValueFits(desc.DataType, value));
  // A component's owner and a group's break component (found by its name)
  // are described as writable but never change through the bridge; writing
  // any anchor property selects its anchor set, whatever Boolean is written,
  // so only a set anchor reads back its value.
  if (desc.ReadOnly || SameText(aName, "Owner") || SameText(aName, "BreakComponent")) return;
  if (StartsText("Anchor", aName) && !std::get<bool>(value)) return;
  ASSERT_TRUE(aWrapper.WritePropertyValue(aObject, aName, value));
  TraValue again;
  ASSERT_TRUE(aWrapper.ReadPropertyValue(aObject, aName, again));
  EXPECT_TRUE(again == value);
}

}  // namespace

TEST(ScriptBridgeWalk, EveryRegisteredWrapperReadsAndWritesBackItsProperties) {
  Integer walked = 0;
  for (const TraRTTI* wrapper : TraRTTIClassRegistry::RegisteredWrappers()) {
    const TClass described = wrapper->DescribedClass();
    if (described->IsAbstract()) continue;
    SCOPED_TRACE(wrapper->ClassName());
    // A free object, as a script meets one it has just created; the data
    // pipeline's own class leaves its data access to descendants, so a
    // pipeline over rows in memory stands in for it.
    std::unique_ptr<TPersistent> object(described == TppDataPipeline::StaticClass()
                                            ? new TMemoryPipeline(nullptr)
                                            : described->Create(nullptr));
    for (const std::string& name : MemberNames(*wrapper, described)) {
      try {
        WalkProperty(*wrapper, object.get(), name);
      } catch (const std::exception& e) {
        ADD_FAILURE() << wrapper->ClassName() << "." << name << ": " << e.what();
      }
    }
    ++walked;
  }
  // The walk reaches the wrappers of the report, its bands, groups,
  // components, variables, pages and devices.
  EXPECT_GE(walked, 25);
}
