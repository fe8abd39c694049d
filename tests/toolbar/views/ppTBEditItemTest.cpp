// The edit-box item: its properties, its viewer's geometry and the editing
// run inside a popup menu, driven by injected input.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/views/ppTBEditItem.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using namespace tbtest;

// Null when there is no popup, when its view has no viewer for the item, or when the item is shown
// by another kind of viewer, so the polling steps can test the one result.
TppTBEditItemViewer* EditViewerIn(TppTBPopupWindow* w, TppTBCustomItem* item) {
  return w ? dynamic_cast<TppTBEditItemViewer*>(w->View()->Find(item)) : nullptr;
}

// Each character is sent as a virtual key code, which equals the character only for digits and
// capital letters. The strings passed are therefore in capitals, but with no Shift held the box
// receives small ones: Type("NEW") enters "new".
void Type(const std::string& keys) {
  for (char c : keys) wm::inject::Key(static_cast<Word>(c));
}

// Records the changes reported to an item's parent.
struct TChangeLog {
  std::vector<TppTBItemChangeKind> Kinds;
  // Listens on the parent, so a change is logged only if the item passes it up. The callback keeps
  // a pointer to this log, which must stay in place for as long as the parent can report.
  void Attach(TppTBCustomItem* parent) {
    parent->AddChangeListener(TppTBItemListener::Make(this, 1, [this](TppTBCustomItem*, bool, TppTBItemChangeKind k,
                                                                     Integer, TppTBCustomItem*) { Kinds.push_back(k); }));
  }
};

// A menu of three entries, Before, the edit box and After, whose clicks are collected in events.
// The click handler on the edit box is there to show that an editing session never counts as a
// click on the item.
class EditItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<TMenuTestSettings>();
    menu = new TppTBPopupMenu(owner.get());
    before = new TppTBCustomItem(owner.get());
    before->SetCaption("Before");
    menu->Items()->Add(before);
    edit = new TppTBEditItem(owner.get());
    edit->SetText("old");
    menu->Items()->Add(edit);
    after = new TppTBCustomItem(owner.get());
    after->SetCaption("After");
    after->SetOnClick([this](TObject*) { events.push_back("click After"); });
    menu->Items()->Add(after);
    edit->SetOnClick([this](TObject*) { events.push_back("click edit"); });
  }
  void TearDown() override {
    // The owner takes the menu and its items with it. What that leaves in the message queue is
    // handled next, while the test settings are still in force.
    owner.reset();
    Pump();
    settings_.reset();
  }
  // A step that clicks the edit box and waits until its session runs.
  std::function<bool()> StartEditing() {
    // The script calls a step again until it returns true, so this one looks afresh at the popup
    // each time and keeps no pointers between calls.
    return [this] {
      // The tests open the menu at 100,100, so a point ten pixels further in lies inside its
      // window.
      TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
      if (!w) return false;
      TppTBEditItemViewer* v = EditViewerIn(w, edit);
      // An existing edit control is not enough: it must also hold the focus, or the keys typed by
      // the next step would go elsewhere.
      if (v && v->EditControl() && wm::GetFocus() == wm::HandleOfControl(v->EditControl())) return true;
      // Clicked once only, since the step is polled and a further click would land in the session
      // that the first one is starting.
      if (!clicked_) wm::inject::Click(CentreOf(w, edit));
      clicked_ = true;
      return false;
    };
  }

  std::unique_ptr<TMenuTestSettings> settings_;
  // Owns the menu and items below, which are plain pointers and must not be used after TearDown
  // has reset it.
  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  TppTBPopupMenu* menu = nullptr;
  TppTBCustomItem* before = nullptr;
  TppTBEditItem* edit = nullptr;
  TppTBCustomItem* after = nullptr;
  std::vector<std::string> events;
  // Stays set for the rest of the test, so a test that opens the menu a second time has to clear
  // it first.
  bool clicked_ = false;
};

}  // namespace

// ---- properties -----------------------------------------------------------------------------

TEST(EditItemProperties, CharCaseConvertsTextSetNowAndBefore) {
  // Each row is checked in both orders: case set before the text, then text set before the case.
  // The stored text itself must be converted, not just its display.
  struct Case {
    TEditCharCase charCase;
    const char* text;
    const char* stored;
  } cases[] = {
      {ecNormal, "MiXed 1", "MiXed 1"},
      {ecUpperCase, "lower case", "LOWER CASE"},
      {ecLowerCase, "UPPER Case", "upper case"},
  };
  for (const Case& c : cases) {
    TppTBEditItem item(nullptr);
    item.SetCharCase(c.charCase);
    item.SetText(c.text);
    EXPECT_EQ(item.GetText(), c.stored);
    TppTBEditItem late(nullptr);
    late.SetText(c.text);
    late.SetCharCase(c.charCase);
    EXPECT_EQ(late.GetText(), c.stored);
  }
}

TEST(EditItemProperties, SettersReportTheirChangeKind) {
  TChangeLog log;  // outlives the root, whose children leave it on destruction
  TppTBRootItem root(nullptr);
  auto* item = new TppTBEditItem(&root);
  root.Add(item);
  log.Attach(&root);
  // The rows run in order on one item and build on each other: "same EditWidth" expects no report
  // only because the row before has already set 100.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<TppTBItemChangeKind> kinds;
  } cases[] = {
      {"EditWidth", [&] { item->SetEditWidth(100); }, {icRelayout}},
      {"same EditWidth", [&] { item->SetEditWidth(100); }, {}},
      {"EditCaption", [&] { item->SetEditCaption("Find"); }, {icRelayout}},
      {"EditOptions", [&] { item->SetEditOptions(TppTBEditItemOptions{tboUseEditWhenVertical}); }, {icRelayout}},
      {"MaxLength", [&] { item->SetMaxLength(5); }, {icRepaint}},
      {"Text", [&] { item->SetText("abc"); }, {icRepaint}},
      {"same Text", [&] { item->SetText("abc"); }, {}},
  };
  for (Case& c : cases) {
    // Drops what earlier rows reported, so the comparison sees this setter alone.
    log.Kinds.clear();
    c.set();
    EXPECT_EQ(log.Kinds, c.kinds) << c.what;
  }
}

TEST(EditItemProperties, AcceptTextHandlerMayChangeOrRefuse) {
  TppTBEditItem item(nullptr);
  // With no handler assigned, any text is accepted.
  EXPECT_TRUE([&] {
    std::string t = "x";
    return item.DoAcceptText(t);
  }());
  item.SetOnAcceptText([](TObject*, std::string& text, bool& accept) {
    // The handler sets the flag only to refuse. That "yes" passes below shows that it arrives as
    // true.
    if (text == "no") accept = false;
    text = "[" + text + "]";
  });
  std::string t = "yes";
  EXPECT_TRUE(item.DoAcceptText(t));
  EXPECT_EQ(t, "[yes]");
  t = "no";
  EXPECT_FALSE(item.DoAcceptText(t));
}

TEST_F(EditItemTest, VerticalToolbarShowsTheItemAsAButtonUnlessAsked) {
  struct Case {
    TppTBViewAxis axis;
    bool useEditWhenVertical;
    bool editViewer;
  } cases[] = {
      {vaHorizontal, false, true},
      {vaFloating, false, true},
      {vaVertical, false, false},
      {vaVertical, true, true},
  };
  for (const Case& c : cases) {
    edit->SetEditOptions(c.useEditWhenVertical ? TppTBEditItemOptions{tboUseEditWhenVertical}
                                               : TppTBEditItemOptions{});
    TppTBView view(nullptr, nullptr, menu->Items(), nullptr, true, false, false);
    view.SetOrientation(c.axis);
    view.RebuildViewers();
    TppTBItemViewer* v = view.Find(edit);
    EXPECT_EQ(dynamic_cast<TppTBEditItemViewer*>(v) != nullptr, c.editViewer) << static_cast<int>(c.axis);
    // The test for a needed rebuild has to agree with the choice just made for this orientation,
    // whichever viewer that was.
    EXPECT_FALSE(edit->ViewerNeedsRebuild(v));
  }
}

TEST_F(EditItemTest, ViewerSizeFollowsTheFontAndCaption) {
  edit->SetEditWidth(80);
  auto dc = TDC::CreateMemoryDC(10, 10);
  // The expected sizes are measured with the same font and context that CalcSize is given; a tiny
  // bitmap will do, as nothing is drawn.
  GetSystemFont(sfMenu, *dc->GetFont());
  const Integer th = ppMeasureTextHeight(*dc);
  // Toolbar style: the box width, the text height plus 7.
  {
    TppTBView view(nullptr, nullptr, menu->Items(), nullptr, true, false, false);
    view.RebuildViewers();
    Integer w = 0, h = 0;
    view.Find(edit)->CalcSize(*dc, w, h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, th + 7);
  }
  // Menu style with a caption: the caption and a gap of 10 before the box,
  // the height grown by a quarter (rounded up), at least text height + 7.
  edit->SetEditCaption("&Find");
  {
    TppTBView view(nullptr, nullptr, menu->Items(), nullptr, false, false, false);
    view.RebuildViewers();
    Integer w = 0, h = 0;
    view.Find(edit)->CalcSize(*dc, w, h);
    // The ampersand only marks the access key and takes no width, so the caption is measured as
    // "Find".
    EXPECT_EQ(w, 80 + ppMeasureTextWidth(*dc, "Find", false) + 10);
    // A text height of 13 gives max(13 + 4, 20) = 20, so the minimum decides; a height of 40 gives
    // max(40 + 10, 47) = 50, so the quarter does.
    EXPECT_EQ(h, std::max(th + (th + 3) / 4, th + 7));
  }
}

// ---- editing in a popup menu ------------------------------------------------------------------

TEST_F(EditItemTest, EscapeKeepsTheTextAndTheMenuOpen) {
  bool menuOpen = false;
  TScript script({
      StartEditing(),
      [&] {
        Type("NEW");
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
      [&] {
        TppTBEditItemViewer* v = EditViewerIn(PopupAt(TPoint{110, 110}), edit);
        // The viewer is still there but its edit control is gone: the first Escape ended the
        // session and left the menu open. Until then the step is tried again.
        if (!v || v->EditControl()) return false;
        menuOpen = true;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  // Returns only when the menu has closed. The script therefore has to exist beforehand, and its
  // steps run while this call is waiting.
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(menuOpen);
  EXPECT_EQ(edit->GetText(), "old");
  // Clicks may still be waiting in the queue when Popup returns, so an empty list proves something
  // only after pumping.
  Pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(EditItemTest, EnterTakesTheTextAndClosesTheMenuWithoutAClick) {
  TScript script({
      StartEditing(),
      [&] {
        Type("NEW");
        wm::inject::Key(VK_RETURN);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  // The typed text has replaced the old one completely, not been added to it.
  EXPECT_EQ(edit->GetText(), "new");
  EXPECT_EQ(PopupAt(TPoint{110, 110}), nullptr);
  Pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(EditItemTest, TabTakesTheTextAndSelectsTheNextEntry) {
  TppTBCustomItem* selectedAfterTab = nullptr;
  TScript script({
      StartEditing(),
      [&] {
        Type("AB");
        wm::inject::Key(VK_TAB);
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        TppTBEditItemViewer* v = EditViewerIn(w, edit);
        // The selection is read only once the session is over, when Tab has done its work.
        if (!v || v->EditControl()) return false;
        TppTBItemViewer* sel = w->View()->Selected();
        selectedAfterTab = sel ? sel->Item() : nullptr;
        // Tab leaves the menu open, so it has to be closed here for Popup to return.
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(edit->GetText(), "ab");
  EXPECT_EQ(selectedAfterTab, after);
  Pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(EditItemTest, AltClosesTheMenuWithoutTakingTheText) {
  TScript script({
      StartEditing(),
      [&] {
        Type("ZZ");
        wm::inject::KeyDown(VK_MENU, TShiftState{ssAlt});
        wm::inject::KeyUp(VK_MENU);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(edit->GetText(), "old");
  EXPECT_EQ(PopupAt(TPoint{110, 110}), nullptr);
}

TEST_F(EditItemTest, AcceptHandlerChangesTheStoredText) {
  edit->SetOnAcceptText([](TObject*, std::string& text, bool&) { text += "!"; });
  TScript script({
      StartEditing(),
      [&] {
        Type("HI");
        wm::inject::Key(VK_RETURN);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  // What the handler leaves in its string is stored: "hi" was typed and the handler added the
  // mark.
  EXPECT_EQ(edit->GetText(), "hi!");
}

TEST_F(EditItemTest, AcceptHandlerThatFreesTheItemEndsTheSessionSafely) {
  // Freed from inside the edit control's own key handling.
  edit->SetOnAcceptText([this](TObject*, std::string&, bool&) {
    // The handler itself goes with the item: nothing of it is used after.
    TppTBEditItem* gone = edit;
    // Cleared before the delete, because the captured pointer to the fixture lives in the handler
    // and dies with the item. The null also tells the next script step that the handler has run.
    edit = nullptr;
    delete gone;
  });
  TScript script({
      StartEditing(),
      [&] {
        Type("HI");
        wm::inject::Key(VK_RETURN);
        return true;
      },
      [&] {
        if (edit) return false;
        // The menu may or may not have outlived the item; Escape is sent only if a popup is still
        // there to take it.
        if (PopupAt(TPoint{110, 110})) wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(edit, nullptr);
  // A session cut short by the loss of its item must not leave the mouse captured.
  EXPECT_EQ(wm::GetCapture(), NoWindow);
  Pump();
  EXPECT_TRUE(events.empty());
}

TEST_F(EditItemTest, ClickElsewhereTakesTheTextOnlyWithExtendedAccept) {
  for (bool extended : {false, true}) {
    // Both rounds share one fixture, so the click flag, the text and the option are set anew here,
    // and the events are emptied at the end.
    clicked_ = false;
    edit->SetText("old");
    edit->SetExtendedAccept(extended);
    TScript script({
        StartEditing(),
        [&] {
          Type("XY");
          return true;
        },
        [&] {
          TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
          wm::inject::Click(CentreOf(w, after));
          return true;
        },
    });
    menu->Popup(100, 100);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(edit->GetText(), extended ? "xy" : "old") << extended;
    Pump();
    // The click went on to the entry it was aimed at.
    EXPECT_EQ(events, (std::vector<std::string>{"click After"})) << extended;
    events.clear();
  }
}

TEST_F(EditItemTest, ItemFreedDuringTheSessionEndsItSafely) {
  bool gone = false;
  TScript script({
      StartEditing(),
      [&] {
        // Here the item is freed from a script step in the middle of the session, not from its own
        // accept handler as in the test above.
        delete edit;
        edit = nullptr;
        gone = true;
        return true;
      },
      [&] {
        // The menu must survive the loss of one of its entries; it is closed by Escape only after
        // it has been found open.
        if (!PopupAt(TPoint{110, 110})) return false;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(gone);
  EXPECT_EQ(wm::GetCapture(), NoWindow);
}

TEST_F(EditItemTest, BoxIsFramedAndFilledByItsState) {
  // Three pixels sample the box from the outside in: 0,0 on its outer edge, 1,5 on the frame
  // inside that, and 10,10 in the interior. Disabling the item swaps the frame and fill colours.
  struct Case {
    bool enabled, selected;
    TColor corner, frame, fill;
  } cases[] = {
      {true, false, clWhite, clBtnFace, clWindow},
      {true, true, clBtnShadow, clBtnFace, clWindow},
      {false, false, clWhite, clWindow, clBtnFace},
      {false, true, clWhite, clWindow, clBtnFace},  // no sunken edge when disabled
  };
  // System colours are resolved to real ones first and cut to their 24 colour bits, so that a
  // symbolic colour can be compared with a pixel.
  auto rgb = [](TColor c) { return ColorToRGB(c) & 0xFFFFFF; };
  for (const Case& c : cases) {
    edit->SetEnabled(c.enabled);
    edit->SetText("");
    TppTBView view(nullptr, nullptr, menu->Items(), nullptr, false, false, false);
    view.RebuildViewers();
    auto dc = TDC::CreateMemoryDC(80, 22);
    // A white ground makes an outer edge that was not drawn readable as clWhite at the corner.
    dc->FillRect(Rect(0, 0, 80, 22), clWhite);
    view.Find(edit)->Paint(*dc, Rect(0, 0, 80, 22), c.selected, false, false);
    EXPECT_EQ(rgb(dc->GetPixels(0, 0)), rgb(c.corner)) << c.enabled << c.selected;
    EXPECT_EQ(rgb(dc->GetPixels(1, 5)), rgb(c.frame)) << c.enabled << c.selected;
    EXPECT_EQ(rgb(dc->GetPixels(10, 10)), rgb(c.fill)) << c.enabled << c.selected;
  }
}
