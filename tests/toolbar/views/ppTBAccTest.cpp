// Accessibility objects of views and viewers: roles, names, states, default
// actions, children and their ids, navigation, hit tests and locations, the
// answers of detached objects, WM_GETOBJECT, and the live-object list under
// releases from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/StdCtrls.h"
#include "platform/window/Accessible.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/views/ppTBAcc.h"
#include "toolbar/views/ppTBEditItem.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using namespace tbtest;

// Child id that names the object itself, so a call made with it asks about the element and not
// about one of its children.
const TAccVariant Self = TAccVariant::Self();

// A window at (300, 300) that answers WM_GETOBJECT through its view.
class TAccHost : public THostWindow {
 public:
  // Answers through the view only while one is attached and AnswerGetObject accepts the message.
  // In every other case the message takes the normal path of the window, so a refused object id
  // gets the default answer. The null check matters because the fixture clears View before it
  // destroys or replaces the view.
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_GETOBJECT && View && View->AnswerGetObject(m)) return;
    THostWindow::WndProc(m);
  }
};

// Ties one item tree, one host window and one view together. The items outlive the view, so a test
// can call MakeView several times over the same tree and compare toolbar and menu behaviour. The
// tree is held by a plain pointer and deleted by hand after the view.
struct AccFixture : ::testing::Test {
  TMenuTestSettings settings;
  TppTBRootItem* root = new TppTBRootItem(nullptr);
  TAccHost host;
  std::unique_ptr<TppTBView> view;

  AccFixture() {
    // Accessibility is forced on here, so the tests do not depend on the machine they run on. The
    // destructor passes nullopt to take this setting back for later tests.
    ppTBAccSetAvailableForTesting(true);
    host.HandleNeeded();
  }
  ~AccFixture() override {
    // The host still shows the view: it must not paint it once it is gone.
    host.View = nullptr;
    // The view goes before the items it shows. Pump then delivers what is still queued, such as
    // default actions, while the item tree still exists, and the tree is deleted last.
    view.reset();
    Pump();
    delete root;
    ppTBAccSetAvailableForTesting(std::nullopt);
  }

  // Adds a new entry to the given parent, or to the root when parent is null. The returned pointer
  // is for the test's use and normally needs no delete; a test that deletes an entry early does so
  // to see how its viewer's object reacts.
  TppTBCustomItem* Add(const std::string& caption, TppTBItemBehaviour style = {},
                       TppTBCustomItem* parent = nullptr) {
    auto* item = new TStyledItem(style);
    item->SetCaption(caption);
    (parent ? parent : root)->Add(item);
    return item;
  }
  // Replaces the view. The host must let go of the old one first, because the assignment destroys
  // it. Viewers found through the old view are gone afterwards and its accessibility objects are
  // detached, so look both up again after each call. The final EnsureLayout gives the viewers
  // valid bounds before a test reads them.
  TppTBView& MakeView(bool toolbar, TppTBViewMode style = {}) {
    host.View = nullptr;
    view = std::make_unique<TppTBView>(nullptr, nullptr, root, &host, toolbar, false, true);
    view->SetStyle(style);
    host.View = view.get();
    view->EnsureLayout();
    return *view;
  }
  // Both helpers return a counted reference, and a viewer or view does not keep its object alive
  // by itself. A raw pointer taken with get() therefore stays valid past the statement only if
  // something else still holds the object.
  TAccPtr ViewObject() { return ppTBViewAccObject(view.get()); }
  TAccPtr Obj(TppTBCustomItem* item) { return ppTBViewerAccObject(view->Find(item)); }

};

// A viewer with a value; the value "boom" raises instead.
class TValueViewer : public TppTBItemViewer {
 public:
  using TppTBItemViewer::TppTBItemViewer;
  // Gives one viewer class both outcomes: a normal value, or an exception thrown in the middle of
  // an accessibility call. The caption of the item selects which.
  bool AccValue(std::string& value) override {
    if (Item()->GetCaption() == "boom") throw Exception("no value");
    value = "42";
    return true;
  }
};

class TValueItem : public TppTBCustomItem {
 public:
  explicit TValueItem(const std::string& caption) : TppTBCustomItem(nullptr) { SetCaption(caption); }
  // Returns a factory instead of a viewer, so the view creates a TValueViewer for this item with
  // its own arguments when it builds its viewers.
  TppTBItemViewerClass ViewerClassFor(TppTBView*) override {
    return [](TppTBView* v, TppTBCustomItem* i, Integer level) -> TppTBItemViewer* {
      return new TValueViewer(v, i, level);
    };
  }
};

// Three answers of get_accValue: accFalse for a viewer without a value, accOk with the value, and
// accUnexpected when the viewer throws. The exception must not leave the call, since the caller is
// a client that expects a result code.
TEST_F(AccFixture, ValuesAndErrorsInsideACall) {
  auto* plain = Add("Plain");
  auto* valued = new TValueItem("Valued");
  root->Add(valued);
  auto* boom = new TValueItem("boom");
  root->Add(boom);
  MakeView(true);
  // Starts with text so that the first call is seen to empty the output. Before the call on boom
  // it holds "42" from the previous one, so the failing path is checked for leftovers in the same
  // way.
  std::string value = "junk";
  EXPECT_EQ(Obj(plain)->get_accValue(Self, value), accFalse);
  EXPECT_EQ(value, "");
  EXPECT_EQ(Obj(valued)->get_accValue(Self, value), accOk);
  EXPECT_EQ(value, "42");
  EXPECT_EQ(Obj(boom)->get_accValue(Self, value), accUnexpected);
  EXPECT_EQ(value, "");
}

// The toolbar flag decides between toolbar and popup menu, and vmMenuBar turns a toolbar into a
// menu bar. Only the menu bar reports a shortcut, the bare "Alt"; the other kinds return accFalse
// and must clear the preset "x".
TEST_F(AccFixture, ViewRolesFollowTheKindOfView) {
  Add("A");
  struct Case {
    bool toolbar;
    TppTBViewMode style;
    std::int32_t role;
  } cases[] = {
      {true, {}, accRoleToolBar},
      {true, {vmMenuBar}, accRoleMenuBar},
      {false, {}, accRoleMenuPopup},
  };
  for (const Case& c : cases) {
    MakeView(c.toolbar, c.style);
    EXPECT_EQ(AccRole(ViewObject().get()), c.role);
    EXPECT_EQ(AccState(ViewObject().get()), 0);
    std::string shortcut = "x";
    EXPECT_EQ(ViewObject()->get_accKeyboardShortcut(Self, shortcut),
              c.style.Contains(vmMenuBar) ? accOk : accFalse);
    EXPECT_EQ(shortcut, c.style.Contains(vmMenuBar) ? "Alt" : "");
  }
}

// Child ids count from 1 over the visible entries. Hidden lies between A and B but takes no id, so
// A is 1, B is 2 and 3 is already out of range. Id 0 is the view itself.
TEST_F(AccFixture, ChildIdsOutsideTheChildrenAreInvalidArguments) {
  auto* a = Add("A");
  auto* hidden = Add("Hidden");
  hidden->SetVisible(false);
  auto* b = Add("B");
  MakeView(true);
  TAccPtr v = ViewObject();
  // These two references also keep the objects alive for the table below, which stores raw
  // pointers. Without them each get_accChild could return a newly made object at another address.
  TAccPtr oa = Obj(a), ob = Obj(b);  // viewers hold their objects by a plain reference
  std::int32_t count = -1;
  EXPECT_EQ(v->get_accChildCount(count), accOk);
  EXPECT_EQ(count, 2);
  struct Case {
    TAccVariant id;
    TAccResult result;
    IAccessibleObject* object;
  } cases[] = {
      {TAccVariant::Child(0), accOk, v.get()},
      {TAccVariant::Child(1), accOk, oa.get()},
      {TAccVariant::Child(2), accOk, ob.get()},
      {TAccVariant::Child(3), accInvalidArg, nullptr},
      {TAccVariant::Child(-1), accInvalidArg, nullptr},
      {TAccVariant::Child(-2), accInvalidArg, nullptr},
      {TAccVariant::Child(INT32_MIN), accInvalidArg, nullptr},
      {TAccVariant(), accInvalidArg, nullptr},
      {TAccVariant::Text("1"), accInvalidArg, nullptr},
      {TAccVariant::Of(v), accInvalidArg, nullptr},
  };
  for (const Case& c : cases) {
    // Preset with a live object, so a refused id is seen to clear the output as well as to return
    // an error.
    TAccPtr out(v.get());
    EXPECT_EQ(v->get_accChild(c.id, out), c.result) << c.id.Type << " " << c.id.I4;
    EXPECT_EQ(out.get(), c.object) << c.id.Type << " " << c.id.I4;
  }
  // Every call that takes a child id refuses anything but the element itself.
  TAccPtr viewer = Obj(a);
  // Even Child(1), a valid child for get_accChild on the view, is refused here: the children are
  // objects of their own and must be asked directly. The four location integers stay unset because
  // a refused call is checked by its result alone.
  for (IAccessibleObject* o : {v.get(), viewer.get()}) {
    for (const TAccVariant& bad : {TAccVariant::Child(1), TAccVariant::Child(-1), TAccVariant()}) {
      std::string s;
      TAccVariant out;
      std::int32_t l, t, w, h;
      EXPECT_EQ(o->get_accName(bad, s), accInvalidArg);
      EXPECT_EQ(o->get_accRole(bad, out), accInvalidArg);
      EXPECT_EQ(o->get_accState(bad, out), accInvalidArg);
      EXPECT_EQ(o->get_accValue(bad, s), accInvalidArg);
      EXPECT_EQ(o->get_accDefaultAction(bad, s), accInvalidArg);
      EXPECT_EQ(o->accLocation(l, t, w, h, bad), accInvalidArg);
      EXPECT_EQ(o->accNavigate(accNavNext, bad, out), accInvalidArg);
      EXPECT_EQ(o->accDoDefaultAction(bad), accInvalidArg);
    }
  }
  // A viewer has at most one child (its open popup): 1 without one is invalid.
  TAccPtr out;
  EXPECT_EQ(viewer->get_accChild(TAccVariant::Child(1), out), accInvalidArg);
  EXPECT_EQ(viewer->get_accChild(TAccVariant::Child(-1), out), accInvalidArg);
  EXPECT_EQ(viewer->get_accChild(TAccVariant::Child(2), out), accInvalidArg);
  EXPECT_EQ(viewer->get_accChild(Self, out), accOk);
  EXPECT_EQ(out.get(), viewer.get());
}

TEST_F(AccFixture, AClippedButtonIsInvisibleButStillAChild) {
  auto* a = Add("A");
  auto* b = Add("B");
  MakeView(true);
  // Sets by hand the two marks of a clipped entry, not shown and clipped, so the case needs no
  // chevron or narrow window. An entry hidden through SetVisible would drop out of the count
  // instead.
  view->Find(b)->SetShow(false);
  view->Find(b)->SetClipped(true);
  std::int32_t count = 0;
  ViewObject()->get_accChildCount(count);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(AccState(Obj(b).get()) & accStateInvisible);
  EXPECT_FALSE(AccState(Obj(a).get()) & accStateInvisible);
}

// The states are compared as whole values, not by single bits, so an additional state fails the
// case too. That is why the window is disabled for the idle table: otherwise focusability could
// add its own bit to each expected value.
TEST_F(AccFixture, ViewerStates) {
  auto* plain = Add("Plain");
  auto* sub = Add("Sub", {ibOpensSubmenu});
  auto* off = Add("Off");
  off->SetEnabled(false);
  auto* checked = Add("Checked");
  checked->SetChecked(true);
  // This entry is enabled, yet reports unavailable like a disabled one, because it cannot be
  // selected.
  auto* noSelect = new TStyledItem({}, {ibCanSelect});
  noSelect->SetCaption("NoSelect");
  root->Add(noSelect);
  // Buttons that stay checked are toggle buttons, checked or not.
  auto* autoCheck = Add("AutoCheck");
  // Auto-check or a non-zero group index makes a button checkable. The entry named Checked has
  // neither, so it reports checked without checkable, while GroupedOn reports both.
  autoCheck->SetAutoCheck(true);
  auto* grouped = Add("Grouped");
  grouped->SetGroupIndex(1);
  auto* groupedOn = Add("GroupedOn");
  groupedOn->SetGroupIndex(1);
  groupedOn->SetChecked(true);
  MakeView(true);
  // A disabled window is not focusable.
  host.SetEnabled(false);
  struct Case {
    TppTBCustomItem* item;
    std::int32_t state;
  } idle[] = {
      {plain, 0},
      {sub, accStateHasPopup},
      {off, accStateUnavailable},
      {checked, accStateChecked},
      {noSelect, accStateUnavailable},
      {autoCheck, accStateCheckable},
      {grouped, accStateCheckable},
      {groupedOn, accStateCheckable | accStateChecked},
  };
  for (const Case& c : idle) EXPECT_EQ(AccState(Obj(c.item).get()), c.state) << c.item->GetCaption();
  host.SetEnabled(true);
  // In a loop the window is focusable; the selection is hot, focused, and
  // pressed while it holds the mouse with the mouse over it.
  view->SetViewState({vfInLoop});
  // The selected entry gets all three bits at once. Off is not selected but still gains focusable
  // from the loop, next to its unavailable state.
  view->Select(view->Find(plain), false);
  EXPECT_EQ(AccState(Obj(plain).get()), accStateHotTracked | accStateFocused | accStateFocusable);
  EXPECT_EQ(AccState(Obj(off).get()), accStateFocusable | accStateUnavailable);
  view->SetViewState({});
  host.SetEnabled(false);
  // The selection survives the end of the loop, so the entry stays hot. Focused and focusable go,
  // as they depend on the window being able to take the focus.
  EXPECT_EQ(AccState(Obj(plain).get()), accStateHotTracked);
}

// The caption is cut at its tab, so "&Save\tignored" gives "Save" on a toolbar. A menu appends its
// own tab and the formatted shortcut. A doubled ampersand stands for a literal one: "Fish &&
// &Chips" is read as "Fish & Chips".
TEST_F(AccFixture, NamesDropAmpersandsAndMenusAddTheShortcut) {
  auto* save = Add("&Save\tignored");
  save->SetShortCut(ShortCut('S', {ssCtrl}));
  auto* amp = Add("Fish && &Chips");
  for (bool toolbar : {true, false}) {
    MakeView(toolbar);
    const std::string shortcut = save->FormatShortCut();
    ASSERT_FALSE(shortcut.empty());
    EXPECT_EQ(AccName(Obj(save).get()), toolbar ? "Save" : "Save\t" + shortcut);
    EXPECT_EQ(AccName(Obj(amp).get()), "Fish & Chips");
  }
}

// An image-only button is named by its hint (the text its tooltip shows);
// a caption, where there is one, wins over the hint.
TEST_F(AccFixture, AButtonWithoutCaptionIsNamedByItsHint) {
  auto* print = Add("");
  // Only the part before the bar is the short hint, so the name becomes "Print"; the longer text
  // after it is left out.
  print->SetHint("Print|Prints the report");
  auto* close = Add("&Close");
  close->SetHint("Closes the window");
  auto* blank = Add("");
  for (bool toolbar : {true, false}) {
    MakeView(toolbar);
    EXPECT_EQ(AccName(Obj(print).get()), "Print");
    EXPECT_EQ(AccName(Obj(close).get()), "Close");
    EXPECT_EQ(AccName(Obj(blank).get()), "");
  }
}

// A disabled button without caption, hint or image (a toolbar's spacer) is
// no child: nothing to read or press. Any of them makes a button a child.
TEST_F(AccFixture, ASpacerIsNoChild) {
  // Makes a bare spacer. The entries captioned, hinted and imaged start as one and then receive a
  // single property each, which shows that each property is enough by itself.
  auto spacer = [&] {
    auto* item = Add("");
    item->SetEnabled(false);
    return item;
  };
  auto* a = Add("A");
  spacer();
  auto* blankEnabled = Add("");
  auto* captioned = spacer();
  captioned->SetCaption("Off");
  auto* hinted = spacer();
  hinted->SetHint("Hint");
  auto* imaged = spacer();
  imaged->SetImageIndex(0);
  spacer();
  auto* b = Add("B");
  MakeView(true);
  std::vector<TppTBCustomItem*> children;
  std::int32_t count = 0;
  ASSERT_EQ(ViewObject()->get_accChildCount(count), accOk);
  // Ids run from 1 to count inclusive. Each child is matched against the six expected entries; a
  // spacer reported as a child would match none of them, so the vector would come out different
  // from the expected one only if an expected entry were displaced.
  for (std::int32_t i = 1; i <= count; ++i) {
    TAccPtr child;
    ASSERT_EQ(ViewObject()->get_accChild(TAccVariant::Child(i), child), accOk);
    for (TppTBCustomItem* item : {a, blankEnabled, captioned, hinted, imaged, b})
      if (child == Obj(item)) children.push_back(item);
  }
  EXPECT_EQ(children, (std::vector<TppTBCustomItem*>{a, blankEnabled, captioned, hinted, imaged, b}));
  TAccVariant end;
  // Imaged is followed by a bare spacer and then B, so a single step must land on B.
  EXPECT_EQ(Obj(imaged)->accNavigate(accNavNext, Self, end), accOk);
  EXPECT_EQ(end.Object.get(), Obj(b).get()) << "navigation passes the spacer";
}

// An edit box is a text object whose value is its text; a value set
// through accessibility is offered as typed text and taken when accepted.
TEST_F(AccFixture, AnEditBoxReadsAndTakesItsText) {
  auto* box = new TppTBEditItem(nullptr);
  box->SetText("100%");
  std::vector<std::string> offered;
  // The handler may both refuse and rewrite the text. An offered "150" is recorded as it came and
  // then stored as "150%", so the recorded list and the text of the box differ on purpose.
  box->SetOnAcceptText([&](TObject*, std::string& text, bool& accept) {
    offered.push_back(text);
    accept = text != "refused";
    if (accept) text += "%";
  });
  root->Add(box);
  auto* plain = Add("Plain");
  MakeView(true);
  TAccPtr o = Obj(box);
  EXPECT_EQ(AccRole(o.get()), accRoleText);
  std::string value;
  EXPECT_EQ(o->get_accValue(Self, value), accOk);
  EXPECT_EQ(value, "100%");
  struct Case {
    bool enabled;
    const char* set;
    TAccResult result;
    const char* text;
  } cases[] = {{true, "150", accOk, "150%"}, {true, "refused", accOk, "150%"}, {false, "80", accFalse, "150%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    box->SetEnabled(c.enabled);
    EXPECT_EQ(o->put_accValue(Self, c.set), c.result);
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(o->get_accValue(Self, value), accOk);
    EXPECT_EQ(value, c.text);
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"150", "refused"})) << "a disabled box is offered nothing";
  EXPECT_EQ(Obj(plain)->put_accValue(Self, "x"), accFalse) << "a button takes no value";
}

// The shortcut is the letter after the ampersand in lower case, so "E&Xit" gives x. A menu bar
// puts "Alt+" before it, while a popup menu gives the letter alone. Without an ampersand the
// answer is accFalse and empty text.
TEST_F(AccFixture, KeyboardShortcuts) {
  auto* file = Add("&File");
  auto* upper = Add("E&Xit");
  auto* none = Add("Plain");
  struct Case {
    bool toolbar;
    TppTBViewMode style;
    TppTBCustomItem* item;
    TAccResult result;
    std::string text;
  } cases[] = {
      {true, {vmMenuBar}, file, accOk, "Alt+f"},
      {true, {vmMenuBar}, upper, accOk, "Alt+x"},
      {true, {vmMenuBar}, none, accFalse, ""},
      {false, {}, file, accOk, "f"},
      {false, {}, upper, accOk, "x"},
      {false, {}, none, accFalse, ""},
  };
  for (const Case& c : cases) {
    MakeView(c.toolbar, c.style);
    std::string text = "junk";
    EXPECT_EQ(Obj(c.item)->get_accKeyboardShortcut(Self, text), c.result) << c.item->GetCaption();
    EXPECT_EQ(text, c.text) << c.item->GetCaption();
  }
}

// The action text depends on the kind of view and on the entry: "Press" for a toolbar button,
// "Execute" in menu bars and popups, "Open" for an entry with a submenu and "Close" while that
// submenu is open.
TEST_F(AccFixture, DefaultActions) {
  auto* button = Add("Button");
  auto* sub = Add("Sub", {ibOpensSubmenu});
  Add("Entry", {}, sub);
  auto* off = Add("Off");
  off->SetEnabled(false);
  struct Case {
    bool toolbar;
    TppTBViewMode style;
    TppTBCustomItem* item;
    TAccResult result;
    std::string text;
  } cases[] = {
      {true, {}, button, accOk, "Press"},
      {true, {}, sub, accOk, "Open"},
      {true, {vmMenuBar}, button, accOk, "Execute"},
      {false, {}, button, accOk, "Execute"},
      {true, {}, off, accFalse, ""},
  };
  for (const Case& c : cases) {
    MakeView(c.toolbar, c.style);
    // The loop state makes the window focusable, which a default action requires. It is taken off
    // again at the end of the case, before MakeView destroys this view.
    view->SetViewState({vfInLoop});
    std::string text = "junk";
    EXPECT_EQ(Obj(c.item)->get_accDefaultAction(Self, text), c.result) << c.item->GetCaption();
    EXPECT_EQ(text, c.text) << c.item->GetCaption();
    view->SetViewState({});
  }
  // Not focusable (a disabled window): no default action.
  MakeView(true);
  host.SetEnabled(false);
  std::string text;
  EXPECT_EQ(Obj(button)->get_accDefaultAction(Self, text), accFalse);
  // Asking for the text answers accFalse, meaning there is none, but trying to run the action is
  // an error.
  EXPECT_EQ(Obj(button)->accDoDefaultAction(Self), accFail);
  host.SetEnabled(true);
  // With its submenu open: "Close", and the open popup is its one child.
  view->SetViewState({vfInLoop});
  view->Select(view->Find(sub), false);
  // An assertion that stops the test, since the lines below use OpenView() and need a popup to be
  // there.
  ASSERT_TRUE(view->OpenSelectedPopup(false));
  EXPECT_EQ(Obj(sub)->get_accDefaultAction(Self, text), accOk);
  EXPECT_EQ(text, "Close");
  std::int32_t count = 0;
  EXPECT_EQ(Obj(sub)->get_accChildCount(count), accOk);
  EXPECT_EQ(count, 1);
  TAccPtr popup;
  EXPECT_EQ(Obj(sub)->get_accChild(TAccVariant::Child(1), popup), accOk);
  EXPECT_EQ(popup.get(), ppTBViewAccObject(view->OpenView()).get());
  EXPECT_EQ(AccRole(popup.get()), accRoleMenuPopup);
  EXPECT_EQ(AccName(popup.get()), "Sub");  // named after its opener
  TAccPtr parent;
  EXPECT_EQ(popup->get_accParent(parent), accOk);
  // The link works in both directions: the popup is child 1 of the viewer that opened it, and that
  // viewer, not the view around it, is the popup's parent.
  EXPECT_EQ(parent.get(), Obj(sub).get());
  TAccVariant first;
  EXPECT_EQ(Obj(sub)->accNavigate(accNavFirstChild, Self, first), accOk);
  EXPECT_EQ(first.Object.get(), popup.get());
  // Its default action closes the submenu.
  EXPECT_EQ(Obj(sub)->accDoDefaultAction(Self), accOk);
  // Checked without pumping messages: closing has already happened when the call returns, unlike
  // the queued execution of a button.
  EXPECT_EQ(view->OpenViewer(), nullptr);
}

// The call must return to its client before the entry runs, so it selects the entry, queues the
// rest and leaves DoneAction at lrContinue. Pump delivers the queued action, which then records
// lrClick and the clicked item.
TEST_F(AccFixture, TheDefaultActionRunsAfterTheCall) {
  auto* button = Add("Go");
  auto* other = Add("Other");
  MakeView(true);
  view->SetViewState({vfInLoop});  // a loop runs: the window is focusable
  TAccPtr o = Obj(button);
  EXPECT_EQ(o->accDoDefaultAction(Self), accOk);
  // Selected at once, executed only when the queued action arrives.
  EXPECT_EQ(view->Selected(), view->Find(button));
  EXPECT_EQ(view->DoneActionData().DoneAction, lrContinue);
  Pump();
  EXPECT_EQ(view->DoneActionData().DoneAction, lrClick);
  EXPECT_EQ(view->DoneActionData().ClickItem, button);
  // A queued action whose window stopped being focusable does nothing.
  view->DoneActionData() = TppTBDoneActionData{};
  EXPECT_EQ(Obj(other)->accDoDefaultAction(Self), accOk);
  // Disabled between the call and the delivery: accOk was already returned, so focusability has to
  // be tested again when the action arrives.
  host.SetEnabled(false);
  Pump();
  host.SetEnabled(true);
  EXPECT_EQ(view->DoneActionData().DoneAction, lrContinue);
  // A queued action of a viewer that went away is dropped with it.
  view->SetViewState({vfInLoop});
  EXPECT_EQ(Obj(other)->accDoDefaultAction(Self), accOk);
  // Deletes the item while its action is still queued. The message must not reach the viewer that
  // went with it, so DoneAction stays at lrContinue after the pump.
  delete other;
  Pump();
  EXPECT_EQ(view->DoneActionData().DoneAction, lrContinue);
  view->SetViewState({});
}

// Here no loop state is set by hand. The window has the focus, which makes it focusable, and the
// queued action has to start a loop itself, click, and leave the loop again.
TEST_F(AccFixture, OnAnActiveToolbarTheDefaultActionRunsALoopThatClicks) {
  auto* button = Add("Go");
  std::vector<std::string> events;
  bool inCall = false;
  // The flag is set only around accDoDefaultAction, so a click fired inside the call would be
  // recorded under another text and fail the comparison below.
  button->SetOnClick([&](TObject*) { events.push_back(inCall ? "click in call" : "click"); });
  MakeView(true);
  host.SetAcceptsFocus(true);
  wm::SetFocus(host.Handle());
  ASSERT_EQ(wm::GetActiveWindow(), host.Handle());
  inCall = true;
  EXPECT_EQ(Obj(button)->accDoDefaultAction(Self), accOk);
  inCall = false;
  EXPECT_TRUE(events.empty());
  // The click arrives through the message queue, so the test waits for it rather than expecting it
  // straight after the call.
  testkit::WaitUntil([&] { return !events.empty(); });
  EXPECT_EQ(events, (std::vector<std::string>{"click"}));
  EXPECT_FALSE(view->GetState().Contains(vfInLoop));
}

// The flags must be exactly accSelTakeFocus; combining it with another flag is refused as an
// invalid argument. A correct request on a window that cannot take the focus gives accFail, and
// the view's own object does not support the call at all.
TEST_F(AccFixture, SelectTakesFocusOnly) {
  auto* a = Add("A");
  MakeView(true);
  TAccPtr o = Obj(a);
  EXPECT_EQ(o->accSelect(accSelTakeSelection, Self), accInvalidArg);
  EXPECT_EQ(o->accSelect(accSelTakeFocus | accSelTakeSelection, Self), accInvalidArg);
  host.SetEnabled(false);
  EXPECT_EQ(o->accSelect(accSelTakeFocus, Self), accFail);  // not focusable
  host.SetEnabled(true);
  view->SetViewState({vfInLoop});
  EXPECT_EQ(o->accSelect(accSelTakeFocus, Self), accOk);
  EXPECT_EQ(view->Selected(), view->Find(a));
  EXPECT_EQ(ViewObject()->accSelect(accSelTakeFocus, Self), accMemberNotFound);
  TAccVariant focus;
  // The focused viewer names itself by the self id rather than by an object. Once the loop state
  // is gone nothing is focused, and the output is emptied.
  EXPECT_EQ(o->get_accFocus(focus), accOk);
  EXPECT_EQ(focus.Type, avtI4);
  EXPECT_EQ(focus.I4, accChildSelf);
  view->SetViewState({});
  EXPECT_EQ(o->get_accFocus(focus), accFalse);
  EXPECT_EQ(focus.Type, avtEmpty);
}

// Next, right and down are the same step, as are previous, left and up. From A the step goes past
// Hidden to B. At either end, for a first child without an open popup, and for an unknown
// direction such as 99, the answer is accFalse with no object.
TEST_F(AccFixture, NavigationSkipsEntriesThatAreNoChildren) {
  auto* a = Add("A");
  auto* hidden = Add("Hidden");
  hidden->SetVisible(false);
  auto* b = Add("B");
  auto* c = Add("C");
  MakeView(true);
  struct Case {
    TppTBCustomItem* from;
    std::int32_t dir;
    TppTBCustomItem* to;
  } cases[] = {
      {a, accNavNext, b},     {a, accNavRight, b},   {a, accNavDown, b},  {b, accNavPrevious, a},
      {b, accNavLeft, a},     {b, accNavUp, a},      {c, accNavNext, nullptr},
      {a, accNavPrevious, nullptr}, {a, accNavFirstChild, nullptr}, {a, 99, nullptr},
  };
  for (const Case& k : cases) {
    TAccVariant end;
    EXPECT_EQ(Obj(k.from)->accNavigate(k.dir, Self, end), k.to ? accOk : accFalse)
        << k.from->GetCaption() << " " << k.dir;
    EXPECT_EQ(end.Object.get(), k.to ? Obj(k.to).get() : nullptr) << k.from->GetCaption() << " " << k.dir;
  }
  TAccVariant end;
  // The view steps into its children, again by visible entries: A is first and C is last. It has
  // no siblings, so next gives accFalse.
  EXPECT_EQ(ViewObject()->accNavigate(accNavFirstChild, Self, end), accOk);
  EXPECT_EQ(end.Object.get(), Obj(a).get());
  EXPECT_EQ(ViewObject()->accNavigate(accNavLastChild, Self, end), accOk);
  EXPECT_EQ(end.Object.get(), Obj(c).get());
  EXPECT_EQ(ViewObject()->accNavigate(accNavNext, Self, end), accFalse);
}

// Viewer bounds are relative to the client area, so the expected position adds the client origin
// on the screen. The view's own object reports the rectangle of the whole window instead.
TEST_F(AccFixture, LocationsAndHitTestsInScreenCoordinates) {
  auto* a = Add("A");
  auto* b = Add("B");
  MakeView(true);
  const TRect rb = view->Find(b)->BoundsRect();
  const TPoint origin = host.ClientToScreen(TPoint{0, 0});
  std::int32_t l, t, w, h;
  ASSERT_EQ(Obj(b)->accLocation(l, t, w, h, Self), accOk);
  EXPECT_EQ(l, origin.X + rb.Left);
  EXPECT_EQ(t, origin.Y + rb.Top);
  EXPECT_EQ(w, rb.Width());
  EXPECT_EQ(h, rb.Height());
  ASSERT_EQ(ViewObject()->accLocation(l, t, w, h, Self), accOk);
  const TRect wr = wm::GetWindowRect(host.Handle());
  EXPECT_EQ((std::vector<std::int32_t>{l, t, w, h}),
            (std::vector<std::int32_t>{wr.Left, wr.Top, wr.Width(), wr.Height()}));

  // Two pixels inside the top left corner of B, so the point belongs to B and not to A.
  const TPoint inB{origin.X + rb.Left + 2, origin.Y + rb.Top + 2};
  TAccVariant hit;
  EXPECT_EQ(ViewObject()->accHitTest(inB.X, inB.Y, hit), accOk);
  EXPECT_EQ(hit.Object.get(), Obj(b).get());
  // Right and bottom are exclusive, so one less is the last pixel inside the window. No entry lies
  // there and the view answers with itself, while a point left of the window is no hit.
  EXPECT_EQ(ViewObject()->accHitTest(wr.Right - 1, wr.Bottom - 1, hit), accOk);  // past the entries
  EXPECT_EQ(hit.Type, avtI4);
  EXPECT_EQ(hit.I4, accChildSelf);
  EXPECT_EQ(ViewObject()->accHitTest(wr.Left - 5, wr.Top, hit), accFalse);
  EXPECT_EQ(Obj(b)->accHitTest(inB.X, inB.Y, hit), accOk);
  EXPECT_EQ(hit.I4, accChildSelf);
  EXPECT_EQ(Obj(a)->accHitTest(inB.X, inB.Y, hit), accFalse);
  EXPECT_EQ(hit.Type, avtEmpty);
}

// An accessibility object can outlive what it describes, because clients hold references. It must
// then answer accFail to each call instead of reaching into the destroyed view or viewer.
TEST_F(AccFixture, ObjectsOfDestroyedViewsAndViewersAnswerFail) {
  auto* a = Add("A");
  auto* b = Add("B");
  MakeView(true);
  // Taken before any object is requested, so the checks below compare differences and do not
  // depend on objects left by other tests.
  const std::int32_t views = ppTBAccViewObjectCount(), viewers = ppTBAccViewerObjectCount();
  TAccPtr v = ViewObject();
  TAccPtr oa = Obj(a);
  TAccPtr ob = Obj(b);
  EXPECT_EQ(ppTBAccViewObjectCount(), views + 1);
  EXPECT_EQ(ppTBAccViewerObjectCount(), viewers + 2);
  // The same objects on the next request.
  EXPECT_EQ(ViewObject().get(), v.get());
  EXPECT_EQ(Obj(a).get(), oa.get());
  // A viewer removed with its item: its object is detached.
  delete b;
  std::string s;
  EXPECT_EQ(ob->get_accName(Self, s), accFail);
  // Deleting B detaches only its own object; that of A keeps working until the view is destroyed.
  EXPECT_EQ(AccName(oa.get()), "A");
  host.View = nullptr;
  view.reset();
  for (IAccessibleObject* o : {v.get(), oa.get()}) {
    TAccPtr p;
    TAccVariant out;
    std::int32_t n, l, t, w, h;
    EXPECT_EQ(o->get_accParent(p), accFail);
    EXPECT_EQ(o->get_accChildCount(n), accFail);
    EXPECT_EQ(o->get_accChild(TAccVariant::Child(1), p), accFail);
    EXPECT_EQ(o->get_accChild(TAccVariant::Child(0), p), accFail);  // itself, too
    EXPECT_EQ(o->get_accName(Self, s), accFail);
    EXPECT_EQ(o->get_accRole(Self, out), accFail);
    EXPECT_EQ(o->get_accState(Self, out), accFail);
    EXPECT_EQ(o->accLocation(l, t, w, h, Self), accFail);
    EXPECT_EQ(o->accHitTest(0, 0, out), accFail);
    EXPECT_EQ(o->accNavigate(accNavNext, Self, out), accFail);
    EXPECT_EQ(o->accDoDefaultAction(Self), accFail);
  }
  // Still alive while the client holds them; gone with the last reference.
  EXPECT_EQ(ppTBAccViewObjectCount(), views + 1);
  v.reset();
  oa.reset();
  ob.reset();
  EXPECT_EQ(ppTBAccViewObjectCount(), views);
  EXPECT_EQ(ppTBAccViewerObjectCount(), viewers);
}

// An embedded control has a window with accessibility of its own, so the view hands out that
// window's object, recognisable by its handle and window role, instead of an object for the
// viewer.
TEST_F(AccFixture, AControlItemsWindowStandsForItself) {
  auto* edit = new TEdit(nullptr);
  auto* item = new TppTBControlItem(nullptr, edit);
  root->Add(item);
  MakeView(true);
  // A control item shows when its control is visible and a child window of
  // the view's window.
  edit->SetParent(nullptr);
  edit->SetVisible(true);
  wm::EmbedControl(edit, host.Handle(), TRect{0, 0, 40, 20});
  ASSERT_TRUE(host.HandleAllocated());
  ASSERT_EQ(wm::GetParent(wm::HandleOfControl(edit)), host.Handle());
  // The layout made by MakeView ran before the control was embedded, when the item did not show.
  // It must be marked stale, or EnsureLayout would have no reason to arrange the entries again.
  view->MarkLayoutStale();
  view->EnsureLayout();
  std::int32_t n = 0;
  ViewObject()->get_accChildCount(n);
  ASSERT_EQ(n, 1);
  TAccPtr child;
  EXPECT_EQ(ViewObject()->get_accChild(TAccVariant::Child(1), child), accOk);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->AccWindow(), wm::HandleOfControl(edit));
  EXPECT_EQ(AccRole(child.get()), accRoleWindow);
}

// The message result is a ticket that can be turned into the object once. The client id leads to
// the view's object, while the id of the window itself is not answered by the view and gives 0.
// The parent of the view's object is the object of the host window.
TEST_F(AccFixture, GetObjectHandsOutTheViewsObjectForTheClientOnly) {
  Add("A");
  MakeView(true);
  const TLResult client = wm::Send(host.Handle(), WM_GETOBJECT, 0, OBJID_CLIENT);
  TAccPtr o;
  ASSERT_TRUE(wm::ObjectFromLresult(client, o));
  EXPECT_EQ(o.get(), ViewObject().get());
  EXPECT_FALSE(wm::ObjectFromLresult(client, o));  // taken once
  EXPECT_EQ(wm::Send(host.Handle(), WM_GETOBJECT, 0, OBJID_WINDOW), 0);
  TAccPtr parent;
  EXPECT_EQ(ViewObject()->get_accParent(parent), accOk);
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->AccWindow(), host.Handle());
  // Without accessibility no object is made and the message is left alone.
  ppTBAccSetAvailableForTesting(false);
  TMessage m{WM_GETOBJECT, 0, OBJID_CLIENT, 0};
  EXPECT_FALSE(view->AnswerGetObject(m));
  EXPECT_FALSE(ppTBViewerAccObject(view->Viewers(0)));
}

// Each round takes an object for every viewer and gives the references to a new thread to release.
// The main thread meanwhile asks the same viewers again, so the last release of an object can
// coincide with a new request for it or with other changes to the live list.
TEST_F(AccFixture, ObjectsReleasedOnOtherThreadsLeaveTheListConsistent) {
  for (int i = 0; i < 8; ++i) Add("E" + std::to_string(i));
  MakeView(true);
  const std::int32_t before = TppTBCustomAccObject::LiveCount();
  std::vector<TAccPtr> batch;
  std::vector<std::thread> threads;
  for (int round = 0; round < 200; ++round) {
    batch.clear();
    for (Integer i = 0; i < view->ViewerCount(); ++i) batch.push_back(ppTBViewerAccObject(view->Viewers(i)));
    // The references are moved, not copied, so the thread holds them alone and the release happens
    // there. The lambda is mutable because clear() changes its captured vector.
    threads.emplace_back([held = std::move(batch)]() mutable { held.clear(); });
    // Gives the moved-from vector a known empty state before the next round.
    batch = {};
  }
  // The count is settled only after every thread has released its batch, so all are joined before
  // it is compared.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(TppTBCustomAccObject::LiveCount(), before);
  // The viewers still hand out working objects.
  EXPECT_EQ(AccName(ppTBViewerAccObject(view->Viewers(3)).get()), "E3");
  // The object made for the name check was a temporary and is already released, so the count is
  // back at its starting value.
  EXPECT_EQ(TppTBCustomAccObject::LiveCount(), before);
}

// DisconnectAll detaches objects that clients still hold, so they answer accFail although the view
// and the item exist. The viewer must also forget its old object, or the last request would get
// the detached one back, as o is still held here.
TEST_F(AccFixture, DisconnectingCutsEveryObjectOff) {
  auto* a = Add("A");
  MakeView(true);
  TAccPtr v = ViewObject();
  TAccPtr o = Obj(a);
  TppTBCustomAccObject::DisconnectAll();
  std::string s;
  EXPECT_EQ(v->get_accName(Self, s), accFail);
  EXPECT_EQ(o->get_accName(Self, s), accFail);
  // The view makes a new object when asked again.
  EXPECT_EQ(AccName(Obj(a).get()), "A");
}

}  // namespace
