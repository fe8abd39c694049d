// The component-class registry: registration with palette data, replacement
// of an earlier registration, removal, the streaming class registry kept in
// step, and the hooks the report class unit calls.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "report/model/ppRegComp.h"
#include "tests/TestSupport.h"

namespace {

// The tests pass just the StaticClass() objects of these two classes and create no instance. The
// TRegTest prefix is what Lines() filters on, so a further test class needs the same prefix to be
// visible there and an entry in TearDown to be removed again.
class TRegTestLabel : public TComponent {
  FOLIAN_CLASS(TRegTestLabel, TComponent)

 public:
  explicit TRegTestLabel(TComponent* aOwner) : TComponent(aOwner) {}
};

class TRegTestMemo : public TComponent {
  FOLIAN_CLASS(TRegTestMemo, TComponent)

 public:
  explicit TRegTestMemo(TComponent* aOwner) : TComponent(aOwner) {}
};

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TRegTestLabel, TComponent, nullptr)
FOLIAN_IMPLEMENT_CLASS(TRegTestMemo, TComponent, nullptr)

namespace {

// Takes the test classes out of both registries afterwards.
struct ComponentRegistry : ::testing::Test {
  // The order matters: ppUnRegisterComponent works through the installed hook and raises when
  // there is none, so the real hooks go back first. Two tests leave null or recording hooks
  // behind, and with those still in place the loop would raise or remove nothing.
  void TearDown() override {
    ppSetComponentRegistrationHooks(&ppRegisterComponentClass, &ppUnRegisterComponentClass);
    for (TClass c : {TRegTestLabel::StaticClass(), TRegTestMemo::StaticClass()}) ppUnRegisterComponent(c);
  }

  // Renders the test entries in list order, one bracket each, as name, class name, toolbar name,
  // position, hint index, hint and resource instance. The list is shared by the whole process, so
  // entries from elsewhere are skipped to keep the expected strings independent of what else is
  // registered.
  static std::string Lines() {
    std::string s;
    const TppRegList* list = ppGetRegisteredComponents();
    for (Integer i = 0; i < list->GetCount(); ++i) {
      const std::string name = list->Get(i);
      // rfind with position 0 can match at the start alone, which makes it a prefix test. The
      // upper-case spelling is needed for the shadow class, whose name is TREGTESTLABEL.
      if (name.rfind("TRegTest", 0) != 0 && name.rfind("TREGTEST", 0) != 0) continue;
      // Each name in the list has its TppRegComponent attached as the object at the same index;
      // the cast relies on that.
      const auto* e = static_cast<const TppRegComponent*>(list->GetObject(i));
      s += "[" + name + " " + e->GetComponentClass()->ClassName() + " " + e->GetToolbarName() + " " +
           std::to_string(e->GetToolbarPosition()) + " " + std::to_string(e->GetHintIndex()) + " " +
           e->GetHint() + " " + std::to_string(e->GetResourceInstance()) + "]";
    }
    return s;
  }
};

TEST_F(ComponentRegistry, RegistersClassesWithTheirPaletteData) {
  // An empty hint still gets its separators, so the expected text has two spaces between 172 and
  // the instance 0.
  ppRegisterComponent(TRegTestLabel::StaticClass(), "Standard Components", 0, 172, "", 0);
  ppRegisterComponent(TRegTestMemo::StaticClass(), "Standard Components", 1, 175, "Memo", 7);
  EXPECT_EQ(Lines(),
            "[TRegTestLabel TRegTestLabel Standard Components 0 172  0]"
            "[TRegTestMemo TRegTestMemo Standard Components 1 175 Memo 7]");
  EXPECT_EQ(GetClass("TRegTestLabel"), TRegTestLabel::StaticClass());
  // Lookup ignores letter case in both registries: GetClass here and ppFindRegisteredComponent
  // below.
  EXPECT_EQ(GetClass("tregtestmemo"), TRegTestMemo::StaticClass());
  const TppRegComponent* memo = ppFindRegisteredComponent("TREGTESTMEMO");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetHint(), "Memo");
  EXPECT_EQ(ppFindRegisteredComponent("TRegTestNothing"), nullptr);
}

TEST_F(ComponentRegistry, RegisteringAgainLeavesOneLineWithTheNewData) {
  ppRegisterComponent(TRegTestLabel::StaticClass(), "Standard Components", 0, 172, "", 0);
  ppRegisterComponent(TRegTestMemo::StaticClass(), "Standard Components", 1, 175, "", 0);
  // The second registration drops the old entry and appends a new one, so the label moves behind
  // the memo instead of keeping its first place.
  ppRegisterComponent(TRegTestLabel::StaticClass(), "Data Components", 4, 180, "Label", 0);
  EXPECT_EQ(Lines(),
            "[TRegTestMemo TRegTestMemo Standard Components 1 175  0]"
            "[TRegTestLabel TRegTestLabel Data Components 4 180 Label 0]");
  EXPECT_EQ(GetClass("TRegTestLabel"), TRegTestLabel::StaticClass());
}

TEST_F(ComponentRegistry, AClassOfTheSameNameInOtherCaseReplacesTheEarlierOne) {
  // Another class object whose name differs only in letter case.
  static TMetaClass shadow("TREGTESTLABEL", TComponent::StaticClass(), nullptr, nullptr, typeid(int));
  ppRegisterComponent(TRegTestLabel::StaticClass(), "Standard Components", 0, 172, "", 0);
  // The two class objects are distinct, yet their names match when case is ignored, so the later
  // one takes the place of the earlier in the list and in the streaming registry. shadow is
  // static, so its address stays valid after the test body ends.
  ppRegisterComponent(&shadow, "Standard Components", 2, 173, "", 0);
  EXPECT_EQ(Lines(), "[TREGTESTLABEL TREGTESTLABEL Standard Components 2 173  0]");
  EXPECT_EQ(GetClass("TRegTestLabel"), &shadow);
  // shadow is taken out here because TearDown names just the two declared classes.
  ppUnRegisterComponent(&shadow);
  EXPECT_EQ(Lines(), "");
  EXPECT_EQ(GetClass("TRegTestLabel"), nullptr);
}

TEST_F(ComponentRegistry, UnregisteringRemovesTheLineAndTheStreamingRegistration) {
  ppRegisterComponent(TRegTestLabel::StaticClass(), "Standard Components", 0, 172, "", 0);
  ppRegisterComponent(TRegTestMemo::StaticClass(), "Standard Components", 1, 175, "", 0);
  ppUnRegisterComponent(TRegTestLabel::StaticClass());
  EXPECT_EQ(Lines(), "[TRegTestMemo TRegTestMemo Standard Components 1 175  0]");
  EXPECT_EQ(GetClass("TRegTestLabel"), nullptr);
  EXPECT_EQ(GetClass("TRegTestMemo"), TRegTestMemo::StaticClass());
  // A null class is accepted and changes nothing.
  ppUnRegisterComponent(nullptr);
  EXPECT_EQ(Lines(), "[TRegTestMemo TRegTestMemo Standard Components 1 175  0]");
}

TEST_F(ComponentRegistry, UnregisteringAnUnlistedClassOnlyLeavesTheStreamingRegistry) {
  ppRegisterComponent(TRegTestMemo::StaticClass(), "Standard Components", 1, 175, "", 0);
  // Registers for streaming directly, which bypasses the component list and gives a class known to
  // one registry and not to the other.
  RegisterClass(TRegTestLabel::StaticClass());
  // The count covers the whole list, so it would also show the loss of an entry that Lines()
  // filters out.
  const Integer count = ppGetRegisteredComponents()->GetCount();
  ppUnRegisterComponent(TRegTestLabel::StaticClass());
  EXPECT_EQ(GetClass("TRegTestLabel"), nullptr);
  EXPECT_EQ(ppGetRegisteredComponents()->GetCount(), count);
  EXPECT_EQ(Lines(), "[TRegTestMemo TRegTestMemo Standard Components 1 175  0]");
}

TEST_F(ComponentRegistry, TheRegistryInstallsItsHooksAtStartUp) {
  // TearDown puts back these same two functions, so the expectation holds whether this test runs
  // first or after one that swapped the hooks.
  EXPECT_EQ(ppGetRegisterComponentHook(), &ppRegisterComponentClass);
  EXPECT_EQ(ppGetUnRegisterComponentHook(), &ppUnRegisterComponentClass);
}

TEST_F(ComponentRegistry, WithoutHooksRegistrationRaises) {
  // With both hooks null each call raises its own message, and the checks at the end show that
  // neither registry was touched before the raise.
  ppSetComponentRegistrationHooks(nullptr, nullptr);
  EXPECT_EQ(MessageOf<EComponentError>([] {
              ppRegisterComponent(TRegTestLabel::StaticClass(), "Standard Components", 0, 172, "", 0);
            }),
            "Unable to register component classes.");
  EXPECT_EQ(MessageOf<EComponentError>([] { ppUnRegisterComponent(TRegTestLabel::StaticClass()); }),
            "Unable to unregister component classes.");
  EXPECT_EQ(Lines(), "");
  EXPECT_EQ(GetClass("TRegTestLabel"), nullptr);
}

// Lives at namespace scope because the hooks are plain function pointers: the lambdas converted to
// them cannot capture a local vector.
std::vector<std::string> hookCalls;

TEST_F(ComponentRegistry, RegistrationGoesThroughTheInstalledHooks) {
  // The vector outlives the test, so calls from an earlier run in the same process must be
  // dropped.
  hookCalls.clear();
  ppSetComponentRegistrationHooks(
      [](TClass c, const std::string& page, Integer pos, Integer, const std::string&, uintptr_t) {
        hookCalls.push_back("register " + c->ClassName() + " " + page + " " + std::to_string(pos));
      },
      [](TClass c) { hookCalls.push_back("unregister " + c->ClassName()); });
  ppRegisterComponent(TRegTestMemo::StaticClass(), "Standard Components", 1, 175, "", 0);
  ppUnRegisterComponent(TRegTestMemo::StaticClass());
  EXPECT_EQ(hookCalls, (std::vector<std::string>{"register TRegTestMemo Standard Components 1",
                                                 "unregister TRegTestMemo"}));
  // The recording hooks do not forward to the real ones, so an empty result shows that the list is
  // filled by the hook and not by ppRegisterComponent itself.
  EXPECT_EQ(Lines(), "");
}

}  // namespace
