// The themed push button as assistive tools read it (through WM_GETOBJECT,
// as the window system's bridge asks): its name, role and states, its
// default action that clicks after the call, and the answers once the
// button has gone.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/Accessible.h"
#include "platform/window/MessageQueue.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBPopup.h"

namespace {

using namespace tbtest;

const TAccVariant Self = TAccVariant::Self();

class DkButtonAccTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    ppVexaStartup();
    ppTBAccSetAvailableForTesting(true);
  }
  void TearDown() override {
    TFormTest::TearDown();
    ppTBAccSetAvailableForTesting(std::nullopt);
  }

  TppVexaButton* Make(const std::string& caption, const std::string& hint = "") {
    auto* b = new TppVexaButton(form.get());
    b->SetParent(form.get());
    b->SetBounds(10, 10, 60, 30);
    b->SetCaption(caption);
    b->SetHint(hint);
    Pump();
    return b;
  }
  // What a client gets for the button's client area.
  static TAccPtr ObjectOf(TppVexaButton* b) {
    TAccPtr object;
    const TLResult answer = wm::Send(b->Handle(), WM_GETOBJECT, 0, OBJID_CLIENT);
    EXPECT_TRUE(answer != 0 && wm::ObjectFromLresult(answer, object)) << "no object for " << b->GetCaption();
    return object;
  }
  static std::string DefaultAction(IAccessibleObject* o) {
    std::string s = "junk";
    o->get_accDefaultAction(Self, s);
    return s;
  }
};

// Named by its caption without the accelerator mark, or, with an image
// only, by the short part of its hint; a button that opens a menu is a
// button menu whose action opens it. Only the whole client area answers.
TEST_F(DkButtonAccTest, AButtonIsNamedByItsCaptionElseByItsHint) {
  auto* menu = new TppTBPopupMenu(form.get());
  struct Case {
    const char* caption;
    const char* hint;
    bool dropDown;
    const char* name;
    std::int32_t role;
    const char* action;
  } cases[] = {
      {"&Find Text", "Find text in the report", false, "Find Text", accRolePushButton, "Press"},
      {"", "Find Next|Goes to the next hit", false, "Find Next", accRolePushButton, "Press"},
      {"", "", false, "", accRolePushButton, "Press"},
      {"Options", "", true, "Options", accRoleButtonMenu, "Open"},
  };
  for (const Case& c : cases) {
    TppVexaButton* b = Make(c.caption, c.hint);
    if (c.dropDown) b->SetDropDownMenu(menu);
    TAccPtr o = ObjectOf(b);
    ASSERT_TRUE(o);
    EXPECT_EQ(AccName(o.get()), c.name);
    EXPECT_EQ(AccRole(o.get()), c.role) << c.name;
    EXPECT_EQ(DefaultAction(o.get()), c.action) << c.name;
    EXPECT_EQ(o->AccClientWindow(), b->Handle());
    std::string text;
    EXPECT_EQ(o->get_accName(TAccVariant::Child(1), text), accInvalidArg);
    b->Free();
  }
  // The object outside a call: none for the window as a whole.
  TppVexaButton* b = Make("B");
  EXPECT_EQ(wm::Send(b->Handle(), WM_GETOBJECT, 0, OBJID_WINDOW), 0);
}

// A grouped button is a toggle button (checkable), checked while it is; a
// disabled one is unavailable and has no action, a hidden one is invisible.
TEST_F(DkButtonAccTest, GroupedButtonsAreToggleButtons) {
  TppVexaButton* plain = Make("Plain");
  TppVexaButton* grouped = Make("Grouped");
  grouped->SetGroupIndex(1);
  TppVexaButton* checked = Make("Checked");
  checked->SetGroupIndex(2);
  checked->SetChecked(true);
  TppVexaButton* off = Make("Off");
  off->SetEnabled(false);
  TppVexaButton* hidden = Make("Hidden");
  hidden->SetVisible(false);
  const std::int32_t mask = accStateCheckable | accStateChecked | accStateUnavailable | accStateInvisible;
  struct Case {
    TppVexaButton* button;
    std::int32_t state;
    const char* action;
  } cases[] = {
      {plain, 0, "Press"},
      {grouped, accStateCheckable, "Press"},
      {checked, accStateCheckable | accStateChecked, "Press"},
      {off, accStateUnavailable, ""},
      {hidden, accStateInvisible, ""},
  };
  for (const Case& c : cases) {
    TAccPtr o = ObjectOf(c.button);
    ASSERT_TRUE(o);
    EXPECT_EQ(AccState(o.get()) & mask, c.state) << c.button->GetCaption();
    EXPECT_EQ(DefaultAction(o.get()), c.action) << c.button->GetCaption();
  }
}

// The default action does what a click does, once the call has returned;
// a button that stopped taking clicks meanwhile is not clicked, and one
// that does not take them refuses the action.
TEST_F(DkButtonAccTest, TheDefaultActionClicksAfterTheCall) {
  TppVexaButton* b = Make("", "Find Next");
  b->SetGroupIndex(1);
  int clicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  TAccPtr o = ObjectOf(b);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->accDoDefaultAction(Self), accOk);
  EXPECT_EQ(clicks, 0);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b->GetChecked());
  EXPECT_EQ(AccState(o.get()) & accStateChecked, accStateChecked);

  EXPECT_EQ(o->accDoDefaultAction(Self), accOk);
  b->SetEnabled(false);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(o->accDoDefaultAction(Self), accFail);
  form->SetEnabled(false);
  b->SetEnabled(true);
  EXPECT_EQ(o->accDoDefaultAction(Self), accFail);
  form->SetEnabled(true);
  EXPECT_EQ(o->accDoDefaultAction(TAccVariant::Child(1)), accInvalidArg);
  EXPECT_EQ(clicks, 1);
}

// An object held past its button answers accFail; a queued action goes
// with the button.
TEST_F(DkButtonAccTest, TheObjectOfAFreedButtonAnswersFail) {
  TppVexaButton* b = Make("Gone");
  int clicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  TAccPtr o = ObjectOf(b);
  ASSERT_TRUE(o);
  const std::int32_t live = TppTBCustomAccObject::LiveCount();
  EXPECT_EQ(o->accDoDefaultAction(Self), accOk);
  b->Free();
  Pump();
  EXPECT_EQ(clicks, 0);
  std::string name;
  TAccVariant role;
  EXPECT_EQ(o->get_accName(Self, name), accFail);
  EXPECT_EQ(o->get_accRole(Self, role), accFail);
  EXPECT_EQ(o->accDoDefaultAction(Self), accFail);
  EXPECT_EQ(o->AccClientWindow(), NoWindow);
  o.reset();
  EXPECT_EQ(TppTBCustomAccObject::LiveCount(), live - 1);
}

}  // namespace
