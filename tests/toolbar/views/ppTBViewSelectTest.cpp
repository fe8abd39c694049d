// Views: selection, keyboard navigation, typed accelerators and the
// menu-loop results the keys record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/SysColors.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using tbtest::TStyledItem;

// Holds one item tree and one view over it. A test fills root through Add and AddSeparator, calls
// MakeView once the entries are in place, and then compares viewers by the item they show, so
// expectations can be written with the pointers Add returned.
struct SelectFixture : ::testing::Test {
  TFixedSystemLook look;
  TppTBRootItem* root = new TppTBRootItem(nullptr);
  std::unique_ptr<TppTBView> view;

  ~SelectFixture() override {
    // The view goes first, so that tearing down the tree sends no change notices to a view that is
    // itself about to disappear.
    view.reset();
    delete root;
  }

  // An ampersand in the caption marks the accelerator character. The tree holds the item
  // afterwards: a test deletes one itself only after taking it out with Remove.
  TppTBCustomItem* Add(const std::string& caption, bool enabled = true, bool visible = true) {
    auto* item = new TppTBCustomItem(nullptr);
    item->SetCaption(caption);
    item->SetEnabled(enabled);
    item->SetVisible(visible);
    root->Add(item);
    return item;
  }
  TppTBCustomItem* AddSeparator() {
    auto* item = new TppTBSeparatorItem(nullptr);
    root->Add(item);
    return item;
  }
  // The flag picks a toolbar view or a popup menu view. A second call replaces the first view,
  // which leaves viewer pointers taken from it dangling.
  TppTBView& MakeView(bool toolbar) {
    view = std::make_unique<TppTBView>(nullptr, nullptr, root, nullptr, toolbar, false, true);
    view->EnsureLayout();
    return *view;
  }
  // Find reports an item without a viewer by throwing, so the case tables check for a null item
  // before they come here.
  TppTBItemViewer* V(TppTBCustomItem* item) { return view->Find(item); }
  TppTBCustomItem* SelectedItem() { return view->Selected() ? view->Selected()->Item() : nullptr; }
};

// The list is A, separator, B disabled, C hidden, D. Going forward from A passes the separator and
// stops at B although B is disabled; from B it passes the hidden C and reaches D; from D it wraps
// to A. A null start means the first entry going forward and the last going backward.
TEST_F(SelectFixture, NeighboursIncludeDisabledEntriesAndWrapAround) {
  auto* a = Add("A");
  AddSeparator();
  auto* b = Add("B", false);
  Add("C", true, false);
  auto* d = Add("D");
  MakeView(false);
  struct Case {
    TppTBCustomItem* from;
    bool forward;
    TppTBCustomItem* next;
  } cases[] = {
      {nullptr, true, a}, {a, true, b}, {b, true, d}, {d, true, a},
      {nullptr, false, d}, {a, false, d}, {d, false, b},
  };
  for (const Case& c : cases) {
    TppTBItemViewer* got = view->NeighbourSelectable(c.from ? V(c.from) : nullptr, c.forward);
    EXPECT_EQ(got ? got->Item() : nullptr, c.next)
        << (c.from ? c.from->GetCaption() : "nil") << (c.forward ? " forward" : " backward");
  }
}

// With nothing to stop at, the wrapping search still has to end after one round and answer null
// instead of circling.
TEST_F(SelectFixture, NoSelectableEntryAnswersNil) {
  AddSeparator();
  Add("hidden", true, false);
  MakeView(false);
  EXPECT_EQ(view->NeighbourSelectable(nullptr, true), nullptr);
  EXPECT_EQ(view->FirstSelectableViewer(), nullptr);
}

TEST_F(SelectFixture, FirstSelectableSkipsEntriesMarkedSoUnlessAllAre) {
  auto* skip = new TStyledItem({ibSkipAsFirst});
  skip->SetCaption("Skip");
  root->Add(skip);
  auto* b = Add("B");
  MakeView(false);
  EXPECT_EQ(view->FirstSelectableViewer()->Item(), b);
  // With B hidden, the marked entry is the only candidate left, so the mark gives way. It is a
  // preference, not an exclusion.
  b->SetVisible(false);
  EXPECT_EQ(view->FirstSelectableViewer()->Item(), skip);
}

// The captions overlap on purpose. "Clo&se all" begins with C, yet typing c from the first Close
// passes over it to Copy, and s finds it through its accelerator. " Spaced" begins with a blank,
// so it competes for neither s nor the space key.
TEST_F(SelectFixture, TypedCharacters) {
  auto* open = Add("&Open");
  auto* close1 = Add("&Close");
  auto* close2 = Add("Clo&se all");  // accelerator s
  auto* copy = Add("&Copy");
  auto* print = Add("Print");
  auto* exit = Add("E&xit", false);
  auto* amp = Add("&&Amp");  // no accelerator: first character '&'
  auto* space = Add(" Spaced");
  auto* file = Add("&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");  // Cyrillic "File", accelerator capital Ef
  // Captions are UTF-8 bytes while keys are code points, so matching has to decode first: C3 AA is
  // U+00EA, which the key U+00CA must find regardless of case. The hex escape ends at the t only
  // because t is no hex digit; a letter from a to f there would be swallowed.
  auto* etre = Add("\xC3\xAAtre");                  // Latin-1 small e-circumflex first
  MakeView(false);
  struct Case {
    TppTBCustomItem* from;
    char32_t key;
    bool requirePrimary;
    TppTBCustomItem* match;
    bool isOnly;
  } cases[] = {
      {nullptr, U'o', false, open, true},
      {nullptr, U'O', false, open, true},
      {nullptr, U'c', false, close1, false},   // &Close and &Copy share c
      {close1, U'c', false, copy, false},      // searching on from the last match
      {copy, U'c', false, close1, false},      // and around
      {nullptr, U's', false, close2, true},
      {nullptr, U'p', false, print, true},     // first character, no accelerator
      {nullptr, U'p', true, nullptr, false},   // only accelerators asked
      {nullptr, U'x', false, exit, true},      // a disabled match is the only one
      {nullptr, U'&', false, amp, true},
      {nullptr, U' ', false, nullptr, false},  // space never matches a first character
      {nullptr, U'z', false, nullptr, false},
      {nullptr, U'\u0444', false, file, true},  // small ef finds the capital accelerator
      {nullptr, U'\u00CA', false, etre, true},  // capital e-circumflex finds the small first letter
  };
  (void)space;
  for (const Case& c : cases) {
    // Seeded with the opposite of the expected answer, so a call that never writes the flag fails
    // the comparison below.
    bool isOnly = !c.isOnly;
    TppTBItemViewer* got = view->ViewerForTypedChar(c.from ? V(c.from) : nullptr, c.key, isOnly,
                                                    c.requirePrimary);
    // The cast keeps only the low byte, so the key U+0444 shows up as "key D" in a failure
    // message.
    const std::string what = std::string("key ") + static_cast<char>(c.key);
    EXPECT_EQ(got ? got->Item() : nullptr, c.match) << what;
    // The flag is compared only when a match is expected; its value in the rows without a match is
    // not checked.
    if (c.match) {
      EXPECT_EQ(isOnly, c.isOnly) << what;
    }
  }
}

TEST_F(SelectFixture, EnabledEntriesMatchBeforeDisabledOnes) {
  // The disabled entry comes first in the list, so plain list order would pick it. The enabled one
  // wins, and isOnly is true because the disabled match is not counted against it.
  auto* disabled = Add("&Tab", false);
  auto* enabled = Add("&Text");
  MakeView(false);
  bool isOnly = false;
  EXPECT_EQ(view->ViewerForTypedChar(nullptr, U't', isOnly, false)->Item(), enabled);
  EXPECT_TRUE(isOnly);
  (void)disabled;
}

TEST_F(SelectFixture, SelectionFiresLeavingBeforeEntering) {
  auto* a = Add("A");
  auto* b = Add("B");
  std::vector<std::string> events;
  // Writes the caption with + for entering and - for leaving, which puts both items' events into
  // one ordered list.
  auto record = [&](TppTBCustomItem* sender, TppTBItemViewer*, bool selecting) {
    events.push_back(sender->GetCaption() + (selecting ? "+" : "-"));
  };
  a->SetOnSelect(record);
  b->SetOnSelect(record);
  MakeView(false);
  view->Select(V(a), false);
  view->Select(V(a), false);  // same viewer: nothing
  // Moving from A to B yields two events, "A-" and then "B+". The true argument marks the
  // selection as made by mouse, which SelectedViaMouse reports afterwards.
  view->Select(V(b), true);
  EXPECT_EQ(events, (std::vector<std::string>{"A+", "A-", "B+"}));
  EXPECT_TRUE(view->SelectedViaMouse());
}

TEST_F(SelectFixture, RemovingTheSelectedEntryClearsTheSelectionQuietly) {
  auto* a = Add("A");
  std::vector<bool> events;
  a->SetOnSelect([&](TppTBCustomItem*, TppTBItemViewer*, bool s) { events.push_back(s); });
  MakeView(false);
  view->Select(V(a), false);
  root->Remove(a);
  EXPECT_EQ(view->Selected(), nullptr);
  // Only the entering event is there: removal drops the selection without a leaving event for the
  // item being taken out.
  EXPECT_EQ(events, (std::vector<bool>{true}));
  delete a;
}

TEST_F(SelectFixture, KeysMoveTheSelection) {
  auto* a = Add("A");
  auto* b = Add("B");
  auto* c = Add("C");
  MakeView(false);
  // The steps form one chain, each starting from the selection the previous one left. With nothing
  // selected, Tab picks A; Down from C wraps to A, Up from A wraps to C, and Shift+Tab then steps
  // back to B.
  struct Step {
    Word key;
    TShiftState shift;
    TppTBCustomItem* selected;
  } steps[] = {
      {VK_TAB, {}, a},      {VK_TAB, {}, b},     {VK_DOWN, {}, c}, {VK_DOWN, {}, a},
      {VK_UP, {}, c},       {VK_TAB, {ssShift}, b}, {VK_HOME, {}, a}, {VK_END, {}, c},
  };
  for (const Step& s : steps) {
    // KeyDown takes the key by reference and sets it to 0 once handled, so each step passes a copy
    // and keeps s.key for the messages.
    Word key = s.key;
    view->KeyDown(key, s.shift);
    EXPECT_EQ(key, 0) << s.key;
    EXPECT_EQ(SelectedItem(), s.selected) << s.key;
  }
  // A key the view has no use for must come back unchanged, so that the caller can tell it was not
  // handled.
  Word other = 'Q';
  view->KeyDown(other, {});
  EXPECT_EQ(other, 'Q');
}

TEST_F(SelectFixture, KeysThatEndTheLoop) {
  auto* enabled = Add("Run");
  auto* disabled = Add("Off", false);
  auto* help = Add("Help");
  help->SetHelpContext(42);
  MakeView(false);
  // Return clicks only an enabled selection; on a disabled entry, or with none selected, it
  // cancels the loop.
  struct Case {
    TppTBCustomItem* selected;
    Word key;
    TppTBLoopResult result;
  } cases[] = {
      {enabled, VK_RETURN, lrClick},  {disabled, VK_RETURN, lrCancel}, {nullptr, VK_RETURN, lrCancel},
      {enabled, VK_ESCAPE, lrCancel}, {enabled, VK_F10, lrCancel},     {enabled, VK_MENU, lrCancel},
      {help, VK_F1, lrHelp},
  };
  for (const Case& c : cases) {
    // The result data stays in the view between keys. Without this reset a case could pass on the
    // lrCancel left by the one before.
    view->DoneActionData() = TppTBDoneActionData{};
    view->Select(c.selected ? V(c.selected) : nullptr, false);
    Word key = c.key;
    view->KeyDown(key, {});
    EXPECT_EQ(view->DoneActionData().DoneAction, c.result) << c.key;
    EXPECT_EQ(key, 0);
  }
  view->Select(V(help), false);
  Word key = VK_F1;
  view->KeyDown(key, {});
  EXPECT_EQ(view->DoneActionData().ContextID, 42);
  view->Select(V(enabled), false);
  key = VK_RETURN;
  view->KeyDown(key, {});
  EXPECT_EQ(view->DoneActionData().ClickItem, enabled);
}

TEST_F(SelectFixture, EscapeInASubviewGoesBackToTheParent) {
  Add("A");
  auto* child = new TppTBRootItem(nullptr);
  child->Add(new TppTBCustomItem(nullptr));
  MakeView(true);
  {
    // The second argument makes the toolbar view the parent. The inner block ends the subview's
    // life before child is deleted and while its parent still exists.
    TppTBView sub(nullptr, view.get(), child, nullptr, false, false, false);
    Word key = VK_ESCAPE;
    sub.KeyDown(key, {});
    EXPECT_EQ(key, 0);
    // Handled by the parent (which has no popup open): no loop result.
    EXPECT_EQ(view->DoneActionData().DoneAction, lrContinue);
    EXPECT_EQ(sub.RootView(), view.get());
    EXPECT_EQ(sub.ParentToolbarView(), view.get());
  }
  delete child;
}

TEST_F(SelectFixture, AMouseSelectionInAChevronPopupFollowsWithMenus) {
  auto* a = Add("A");
  MakeView(true);
  auto* child = new TppTBRootItem(nullptr);
  auto* inner = new TppTBCustomItem(nullptr);
  child->Add(inner);
  {
    // Unlike the subview in the Escape test, this one has the toolbar flag set along with a parent
    // view, which is the chevron popup arrangement.
    TppTBView sub(nullptr, view.get(), child, nullptr, true, false, false);
    sub.EnsureLayout();
    sub.SetViewState({vfInLoop});
    sub.Select(sub.Find(inner), false);
    EXPECT_FALSE(sub.GetState().Contains(vfMenusFollowSelection));
    // Selecting the same viewer again does nothing, so the selection is cleared first to make the
    // mouse selection a real change.
    sub.Select(nullptr, false);
    sub.Select(sub.Find(inner), true);
    EXPECT_TRUE(sub.GetState().Contains(vfMenusFollowSelection));
  }
  delete child;
  (void)a;
}

}  // namespace
