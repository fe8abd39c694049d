// Shortcut texts, actions and their links, and image lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/ImgList.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"

namespace {

TEST(ShortCuts, TextAndBack) {
  struct Case {
    Word key;
    TShiftState shift;
    const char* text;
  };
  // The texts also fix the order of the modifiers: Shift, then Ctrl, then Alt. F-keys have
  // consecutive codes, so VK_F12 - 7 is F5.
  const Case cases[] = {
      {'P', {ssCtrl}, "Ctrl+P"},
      {VK_F12 - 7, {ssShift, ssCtrl}, "Shift+Ctrl+F5"},
      {VK_DELETE, {ssShift}, "Shift+Del"},
      {VK_NEXT, {}, "PgDn"},
      {'7', {ssAlt}, "Alt+7"},
      {VK_RETURN, {ssCtrl, ssAlt}, "Ctrl+Alt+Enter"},
      {0xBA, {ssCtrl}, ""},  // a key without a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TShortCut sc = ShortCut(c.key, c.shift);
    EXPECT_EQ(ShortCutToText(sc), c.text);
    // A key without a name gives an empty text, which cannot lead back to the key, so only named
    // keys make the round trip.
    if (*c.text) {
      EXPECT_EQ(TextToShortCut(c.text), sc);
      Word key = 0;
      TShiftState shift;
      ShortCutToKey(sc, key, shift);
      EXPECT_EQ(key, c.key);
      EXPECT_EQ(shift, c.shift);
    }
  }
  // Reading ignores letter case and takes the modifiers in another order than ShortCutToText
  // writes them.
  EXPECT_EQ(TextToShortCut("ctrl+shift+p"), ShortCut('P', {ssCtrl, ssShift}));
  // A modifier with no key after it is no shortcut, and below, one unknown word voids the whole
  // text, though X alone is a valid key.
  EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut("Hyper+X"), scNone);
}

TEST(ShortCuts, CaptionsReadWithoutTheirAccelerator) {
  // A single ampersand is dropped and a doubled one leaves one. In "&&&Save" the first two give
  // "&" and the third only marks the S, so "&Save" remains.
  const std::pair<const char*, const char*> cases[] = {
      {"Pa&ges", "Pages"}, {"&All", "All"}, {"Fish && Chips", "Fish & Chips"},
      {"&&&Save", "&Save"}, {"Trailing&", "Trailing"}, {"Plain", "Plain"}, {"", ""},
  };
  for (const auto& [caption, read] : cases) EXPECT_EQ(StripHotkey(caption), read) << caption;
}

// A link that records what it is told, and whether the action already held
// the value when it was.
class RecordingLink : public TActionLink {
 public:
  using TActionLink::TActionLink;
  // The cast holds only while the link is attached to a TCustomAction, as the test's TAction is.
  // The caption logged is the one the action has at the moment of the call, which is how the order
  // of telling and storing becomes visible.
  void SetCaption(const std::string& v) override {
    log.push_back("caption " + v + " (action had " +
                  static_cast<TCustomAction*>(GetAction())->GetCaption() + ")");
  }
  void SetChecked(bool v) override { log.push_back(v ? "checked" : "unchecked"); }
  std::vector<std::string> log;
};

TEST(Actions, LinksHearOfEachChangeBeforeTheActionStoresIt) {
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  auto* action = new TAction(owner.get());
  RecordingLink link(nullptr);
  Integer changes = 0;
  link.SetOnChange([&changes](TObject*) { ++changes; });
  link.SetAction(action);
  action->SetCaption("Print");
  action->SetCaption("Print");  // unchanged: nothing
  // One entry after two calls, and the action's caption was still empty when the link heard of the
  // new one. A link that needs the new value must take it from the argument.
  EXPECT_EQ(link.log, std::vector<std::string>{"caption Print (action had )"});
  // Attaching the action did not count as a change, nor did setting the same caption again.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(link.IsCaptionLinked());

  // One checked action per group of the owner.
  auto* other = new TAction(owner.get());
  action->SetGroupIndex(1);
  other->SetGroupIndex(1);
  other->SetChecked(true);
  // Both actions are in group 1 and have the same owner, so checking this one unchecks the other.
  action->SetChecked(true);
  EXPECT_FALSE(other->GetChecked());
  EXPECT_EQ(link.log.back(), "checked");

  // Freed first, the action leaves its links without it.
  delete action;
  // The action clears the link's pointer as it goes, so Execute below finds no action and returns
  // false.
  EXPECT_EQ(link.GetAction(), nullptr);
  EXPECT_FALSE(link.Execute());
}

TEST(Actions, ExecuteThroughALink) {
  TComponentPtr<TComponent> owner(new TComponent(nullptr));
  auto* action = new TAction(owner.get());
  action->SetAutoCheck(true);
  std::vector<TComponent*> runBy;
  // The component passed to Execute is known to the action only while it runs, so the handler has
  // to note it here; after the call it is null again.
  action->SetOnExecute([&](TObject* s) { runBy.push_back(static_cast<TBasicAction*>(s)->GetActionComponent()); });
  auto link = std::make_unique<TActionLink>(nullptr);
  link->SetAction(action);
  EXPECT_TRUE(link->Execute(owner.get()));
  EXPECT_EQ(runBy, std::vector<TComponent*>{owner.get()});
  EXPECT_EQ(action->GetActionComponent(), nullptr);
  // Nothing in the test checks the action directly: with auto-check on, executing it does so.
  EXPECT_TRUE(action->GetChecked());
  action->SetEnabled(false);
  EXPECT_FALSE(link->Execute(owner.get()));
  // The count is still one, so the disabled action did not reach its handler.
  EXPECT_EQ(runBy.size(), 1u);
  // A handler that frees its action.
  action->SetEnabled(true);
  // The pointer is captured by value, and the handler touches nothing after the delete, which
  // destroys the action that holds this very handler. Execute must still return true without using
  // the action again.
  action->SetOnExecute([action](TObject*) { delete action; });
  EXPECT_TRUE(link->Execute(owner.get()));
  EXPECT_EQ(link->GetAction(), nullptr);
  // A link freed first leaves the action.
  auto* kept = new TAction(owner.get());
  // The same link takes a new action after its former one was freed.
  link->SetAction(kept);
  link.reset();
  EXPECT_EQ(kept->ClientCount(), 0);
}

// Keeps the three colour bytes and drops the high byte, so expected colours are masked in the same
// way before comparing.
TColor PixelAt(TBitmap& b, Integer x, Integer y) { return b.GetCanvas()->GetPixels(x, y) & 0xFFFFFF; }

TEST(ImageLists, TransparentPartsDisabledImagesAndChangeLinks) {
  TComponentPtr<TImageList> list(new TImageList(nullptr));
  list->SetWidth(4);
  list->SetHeight(4);
  // A strip of two 4 x 4 images: red with a fuchsia (transparent) left
  // column, and blue.
  TBitmap strip;
  strip.SetSize(8, 4);
  strip.GetCanvas()->GetBrush()->SetColor(clRed);
  strip.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
  strip.GetCanvas()->GetBrush()->SetColor(clFuchsia);
  // Painted over the red, so the order matters: image 0 keeps red in columns 1 to 3 only.
  strip.GetCanvas()->FillRect(Rect(0, 0, 1, 4));
  strip.GetCanvas()->GetBrush()->SetColor(clBlue);
  strip.GetCanvas()->FillRect(Rect(4, 0, 8, 4));

  Integer changes = 0;
  auto link = std::make_unique<TChangeLink>();
  link->SetOnChange([&changes](TObject*) { ++changes; });
  list->RegisterChanges(link.get());
  // Returns the index of the first image added. The strip is 8 wide and the list's images 4, so it
  // gives two images but one change notice.
  EXPECT_EQ(list->AddStripMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(changes, 1);

  TBitmap target;
  target.SetSize(10, 4);
  target.GetCanvas()->GetBrush()->SetColor(clLime);
  target.GetCanvas()->FillRect(Rect(0, 0, 10, 4));
  list->Draw(target.GetCanvas(), 0, 0, 0);
  // Image 1 is drawn disabled and covers x = 5 to 8. The target is lime beforehand, so whatever a
  // draw leaves alone stays lime.
  list->Draw(target.GetCanvas(), 5, 0, 1, false);
  list->Draw(target.GetCanvas(), 9, 0, 7);  // no such image: nothing
  EXPECT_EQ(PixelAt(target, 0, 1), clLime & 0xFFFFFF);  // transparent column
  EXPECT_EQ(PixelAt(target, 2, 1), clRed & 0xFFFFFF);
  const TColor grey = PixelAt(target, 6, 1);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);  // grey, lighter than the blue's grey
  EXPECT_GT(grey & 0xFF, 0x80);
  EXPECT_EQ(PixelAt(target, 9, 1), clLime & 0xFFFFFF);

  TBitmap mask;
  list->GetMask(0, &mask);
  // The mask is white where the image is transparent and black where it is drawn, so columns 0 and
  // 1 differ.
  EXPECT_EQ(PixelAt(mask, 0, 0), 0xFFFFFFu & 0xFFFFFF);
  EXPECT_EQ(PixelAt(mask, 1, 0), 0u);

  // Either side may go first.
  link.reset();
  list->Clear();
  // Clearing the list told nobody: the freed link had taken itself off, so its handler did not run
  // again.
  EXPECT_EQ(changes, 1);
  TChangeLink late;
  list->RegisterChanges(&late);
  list.reset();
  // This link outlives the list, which must clear the link's sender when destroyed, or the link's
  // own end would reach into a freed list.
  EXPECT_EQ(late.GetSender(), nullptr);
}

}  // namespace
