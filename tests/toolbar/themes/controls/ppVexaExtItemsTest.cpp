// The themed edit item: its size and paint through the current theme, the
// change event while typing, completion and key counting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/SysColors.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBView.h"
#include "toolbar/themes/controls/ppVexaExtItems.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

using namespace tbtest;

// A theme that answers fixed metrics and records the drawing calls.
class TStubTheme : public TppVexaTheme {
 public:
  // A registered theme is made from its class, so the tests never hold an instance. The recorders
  // below are static for that reason, and they keep their values from one test to the next until
  // something resets them.
  explicit TStubTheme(std::string name) : TppVexaTheme(std::move(name)) {}
  static inline std::vector<std::string> Calls;
  static inline bool EvenHeights = false;
  static inline TRect FrameRect;
  static inline TppVexaItemState FrameState;

  // The expected sizes in the size and paint tests are sums of these small values written out as
  // literals, so changing one here means changing those sums as well. An index that is not listed
  // answers -1.
  Integer IntegerMetric(Integer index) override {
    switch (index) {
      case 60: return 2;
      case 61: return 2;
      case 62: return 1;
      case 32: return 1;
      case 33: return 3;
      case 34: return 4;
      case 66: return 5;
      default: return -1;
    }
  }
  // Only index 4 can answer true, and only while EvenHeights is set, so the height test can switch
  // the rounding without a second theme class.
  bool BooleanMetric(Integer index) override { return index == 4 && EvenHeights; }
  void MarginsById(Integer id, TppVexaInsets& m) override { m = id == 2 ? TppVexaInsets{0, 0, 2, 2} : TppVexaInsets{}; }
  TColor ItemTextColor(const TppVexaItemState&) override {
    Calls.push_back("ItemTextColor");
    return clBtnText;
  }
  void DrawMenuItemBackground(TDC&, const TRect&, const TppVexaItemState&) override {
    Calls.push_back("DrawMenuItemBackground");
  }
  void DrawCaption(TDC&, const TRect&, const TppVexaItemState&, const std::string& caption, Cardinal, bool) override {
    Calls.push_back("DrawCaption " + caption);
  }
  // Besides the call name this keeps the last rectangle and state, so a test can check where the
  // frame went. A later frame overwrites both.
  void DrawEditFrame(TDC&, const TRect& r, const TppVexaItemState& s, const TppVexaEditBoxState&) override {
    Calls.push_back("DrawEditFrame");
    FrameRect = r;
    FrameState = s;
  }
  // The enabled state goes into the recorded string, so comparing the list of calls also checks
  // how the image was drawn.
  void DrawImage(TDC&, const TRect&, const TppVexaItemState& s, TCustomImageList*, Integer index) override {
    Calls.push_back("DrawImage " + std::to_string(index) + (s.IsEnabled ? " enabled" : " disabled"));
  }
};

// Records OnChange.
struct TChanges {
  std::vector<std::string> Texts;
  // The handler keeps a pointer to this object, so the recorder must stay where it is while an
  // item can still call it.
  TppVexaEditChange Handler() {
    return [this](TObject*, const std::string& t) { Texts.push_back(t); };
  }
};

// An item that completes typed text with a fixed answer.
class TCompletingItem : public TppVexaEditItem {
 public:
  using TppVexaEditItem::TppVexaEditItem;
  std::string Completion;
  Integer Asked = 0;
  // This accepts every request and never checks that the answer fits the typed text. Any refusal
  // seen in a test therefore comes from the item itself.
  bool CompleteText(std::string& Text) override {
    ++Asked;
    Text = Completion;
    return true;
  }
};

class VexaEditItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = std::make_unique<TMenuTestSettings>();
    ppVexaStartup();
    // Nothing here unregisters the theme, so a second test in the same process would find the name
    // already taken without this check.
    if (!ppIsThemeRegistered("EditStub")) ppRegisterTheme("EditStub", ppVexaThemeClassOf<TStubTheme>());
    TStubTheme::Calls.clear();
    TStubTheme::EvenHeights = false;
  }
  void TearDown() override {
    // The views go first because each was built on a root item that belongs to the owner. Freeing
    // the owner earlier would leave them pointing at dead items.
    views_.clear();
    owner.reset();
    Pump();
    // The current theme is global and SetUp does not choose one, so a test that called UseStub
    // must not leave its theme to the next test.
    if (ppGetCurrentThemeName() != "Default") ppSetCurrentTheme("Default");
    settings_.reset();
  }
  void UseStub() { ppSetCurrentTheme("EditStub"); }

  // The item's viewer in a view of its own (toolbar or menu style).
  TppVexaEditItemViewer* ViewerOf(TppVexaEditItem* item, bool toolbar) {
    // Each call makes a new root for the item. The view is kept in views_, so the returned viewer
    // stays usable until TearDown, and the result is null if the view chose another viewer class.
    auto* root = new TppTBRootItem(owner.get());
    root->Add(item);
    views_.push_back(std::make_unique<TppTBView>(nullptr, nullptr, root, nullptr, toolbar, false, false));
    views_.back()->RebuildViewers();
    return dynamic_cast<TppVexaEditItemViewer*>(views_.back()->Find(item));
  }
  // The text height of the view font.
  Integer ViewTextHeight(TppTBView* view) {
    // One pixel is enough, since the text metrics depend on the selected font and not on the size
    // of the bitmap.
    auto dc = TDC::CreateMemoryDC(1, 1);
    dc->SetFont(view->GetFont());
    TTextMetric tm;
    dc->GetTextMetrics(tm);
    return tm.tmHeight + tm.tmExternalLeading;
  }

  // Declared before views_, so even without TearDown the views would be destroyed before the items
  // they show.
  TComponentPtr<TComponent> owner{new TComponent(nullptr)};
  std::vector<std::unique_ptr<TppTBView>> views_;

 private:
  std::unique_ptr<TMenuTestSettings> settings_;
};

// ---- viewer classes and size -------------------------------------------------------------------

TEST_F(VexaEditItemTest, VerticalToolbarShowsAThemedButtonUnlessAsked) {
  auto* item = new TppVexaEditItem(owner.get());
  auto* root = new TppTBRootItem(owner.get());
  root->Add(item);
  const struct {
    TppTBViewAxis axis;
    bool useEdit;
    bool editViewer;
  } cases[] = {{vaHorizontal, false, true}, {vaVertical, false, false}, {vaVertical, true, true}};
  for (const auto& c : cases) {
    // The options and the axis are both set before RebuildViewers, so the viewer is created under
    // them. The same item gets a new view in each round.
    item->SetEditOptions(c.useEdit ? TppTBEditItemOptions{tboUseEditWhenVertical} : TppTBEditItemOptions{});
    TppTBView view(nullptr, nullptr, root, nullptr, true, false, false);
    view.SetOrientation(c.axis);
    view.RebuildViewers();
    TppTBItemViewer* v = view.Find(item);
    EXPECT_EQ(dynamic_cast<TppVexaEditItemViewer*>(v) != nullptr, c.editViewer);
    if (!c.editViewer) {
      EXPECT_NE(dynamic_cast<TppVexaItemViewer*>(v), nullptr);
    }
    // A viewer just built for the current axis and options has to count as up to date, whichever
    // of the two classes it is.
    EXPECT_FALSE(item->ViewerNeedsRebuild(v));
  }
}

TEST_F(VexaEditItemTest, HeightIsOddUnlessTheThemeAsksForEven) {
  UseStub();
  for (bool even : {false, true}) {
    for (Integer size : {8, 9, 10, 11}) {
      TStubTheme::EvenHeights = even;
      auto* item = new TppVexaEditItem(owner.get());
      item->SetEditWidth(70);
      TppVexaEditItemViewer* v = ViewerOf(item, true);
      // The font changes after the viewer exists and before CalcSize, so the height has to come
      // from the font as it is at the time of the call.
      v->View()->GetFont()->SetSize(size);
      const Integer th = ViewTextHeight(v->View());
      // Text height + 2 x padding (1) + 2 x frame (2) + 1.
      const Integer computed = th + 2 + 4 + 1;
      auto dc = TDC::CreateMemoryDC(1, 1);
      Integer w = 0, h = 0;
      v->CalcSize(*dc, w, h);
      EXPECT_EQ(w, 70);
      // Both roundings go up. A text height of 13 computes to 20, which stays 20 when even and
      // becomes 21 when odd. A text height of 14 computes to 21, which becomes 22 when even and
      // stays 21 when odd.
      EXPECT_EQ(h, even ? (computed + 1) & ~1 : computed | 1) << size << " " << even;
      EXPECT_EQ(h % 2, even ? 0 : 1);
    }
  }
}

TEST_F(VexaEditItemTest, MenuStyleWidthAndEditRect) {
  UseStub();
  auto* item = new TppVexaEditItem(owner.get());
  item->SetEditWidth(60);
  item->SetEditCaption("&Find");
  TppVexaEditItemViewer* v = ViewerOf(item, false);
  auto dc = TDC::CreateMemoryDC(1, 1);
  dc->SetFont(v->View()->GetFont());
  // Measured without the ampersand, which only marks the access key and takes no width of its own.
  const Integer cw = ppMeasureTextWidth(*dc, "Find", false);
  const Integer gutter = ppMenuGutterWidth(v);
  Integer w = 0, h = 0;
  v->CalcSize(*dc, w, h);
  // Box + image space + gutter + caption with its spaces + right space.
  EXPECT_EQ(w, 60 + 1 + gutter + (cw + 3 + 4 + 1) + 5);
  v->SetBoundsRect(Rect(0, 0, w, 21));
  // The box after the caption, grown by 3 - 2 - 2 (shrunk by 1) across and
  // by 3 - 2 - 1 (not at all) down.
  EXPECT_EQ(v->GetEditRect(), Rect(cw + 3 + 4 + 1 + 1 + gutter + 1, 0, w - 5 - 1, 21));
}

TEST_F(VexaEditItemTest, PublishedPropertiesAndDefaults) {
  TppVexaEditItem item(nullptr);
  EXPECT_EQ(item.GetAlignment(), taLeftJustify);
  EXPECT_EQ(item.GetPasswordChar(), 0);
  EXPECT_FALSE(item.GetReadOnly());
  EXPECT_FALSE(item.GetShowImage());
  // The size is a percentage of the view font, so 100 leaves it unchanged. The editing run below
  // sets 200 and gets twice the size.
  EXPECT_EQ(item.GetFontSettings()->GetSize(), 100);
  EXPECT_EQ(item.GetEditorFontSettings()->GetColor(), clNone);
  const TMetaClass* meta = TppVexaEditItem::StaticClass();
  // The properties are looked up by name in the run-time class data, so one that is renamed or no
  // longer published fails here and not at compile time.
  for (const char* name : {"Action", "Caption", "CharCase", "EditCaption", "EditWidth", "Text", "OnAcceptText",
                           "OnBeginEdit", "OnClick", "Alignment", "EditorFontSettings", "ExtendedAccept",
                           "FontSettings", "ImageIndex", "Images", "PasswordChar", "ReadOnly", "ShowImage",
                           "OnChange", "OnSelect"})
    EXPECT_NE(meta->FindProperty(name), nullptr) << name;
}

// ---- painting ---------------------------------------------------------------------------------------

TEST_F(VexaEditItemTest, PaintCallsTheThemeInOrder) {
  UseStub();
  auto* item = new TppVexaEditItem(owner.get());
  item->SetEditCaption("&Find");
  TppVexaEditItemViewer* menu = ViewerOf(item, false);
  auto dc = TDC::CreateMemoryDC(200, 24);
  menu->Paint(*dc, Rect(0, 0, 200, 24), true, false, false);
  // The background has to come first or it would cover the rest. The caption reaches the theme
  // with its ampersand still in place, and no image is drawn because ShowImage is off by default.
  const std::vector<std::string> want = {"DrawMenuItemBackground", "ItemTextColor", "DrawCaption &Find",
                                         "DrawEditFrame"};
  EXPECT_EQ(TStubTheme::Calls, want);
  auto m = TDC::CreateMemoryDC(1, 1);
  m->SetFont(menu->View()->GetFont());
  const Integer cw = ppMeasureTextWidth(*m, "Find", false);
  // With a gutter of 22 and a caption 20 wide the frame starts at 51 and ends at 195. It takes up
  // the whole space left by the caption and is not shrunk by one as the edit rectangle is.
  EXPECT_EQ(TStubTheme::FrameRect.Left, 1 + ppMenuGutterWidth(menu) + 3 + 4 + cw + 1);
  EXPECT_EQ(TStubTheme::FrameRect.Right, 200 - 5);
  EXPECT_EQ(TStubTheme::FrameState.Highlight, hlHot);
  EXPECT_EQ(TStubTheme::FrameState.GutterWidth, ppMenuGutterWidth(menu));
  EXPECT_EQ(TStubTheme::FrameState.ItemFlags & ifToolbarStyle, 0u);

  // Toolbar style: the frame only; a disabled item with a shown image draws
  // it through the theme.
  TImageList list(nullptr);
  TBitmap bmp;
  bmp.SetSize(16, 16);
  list.Add(&bmp, nullptr);
  auto* tool = new TppVexaEditItem(owner.get());
  tool->SetImages(&list);
  tool->SetImageIndex(0);
  tool->SetShowImage(true);
  tool->SetEnabled(false);
  TppVexaEditItemViewer* v = ViewerOf(tool, true);
  // The list still holds the calls of the menu paint above, which would otherwise be compared
  // along with these.
  TStubTheme::Calls.clear();
  v->Paint(*dc, Rect(0, 0, 100, 22), false, false, false);
  const std::vector<std::string> toolbarWant = {"DrawEditFrame", "DrawImage 0 disabled"};
  EXPECT_EQ(TStubTheme::Calls, toolbarWant);
  EXPECT_EQ(TStubTheme::FrameRect, Rect(0, 0, 100, 22));
  EXPECT_NE(TStubTheme::FrameState.ItemFlags & ifToolbarStyle, 0u);
  // The image is 16 wide, and the button area takes two pixels more.
  EXPECT_EQ(v->GetLeftButtonWidth(), 18);
  // The list is a local and goes away at the end of this test, while the item lives until
  // TearDown, so the link between them is cut first.
  tool->SetImages(nullptr);
}

// The pixels of a toolbar-style edit item painted with the Default theme.
std::vector<TColor> PaintedPixels(TppVexaEditItemViewer* v, Integer w, Integer h) {
  auto dc = TDC::CreateMemoryDC(w, h);
  v->Paint(*dc, Rect(0, 0, w, h), false, false, false);
  std::vector<TColor> px;
  // Stored row by row, so pixel (x, y) is at y * w + x. The alignment test below indexes the
  // result that way with a width of 80.
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) px.push_back(dc->GetPixels(x, y));
  return px;
}

TEST_F(VexaEditItemTest, PasswordCharacterOncePerCharacter) {
  auto* plain = new TppVexaEditItem(owner.get());
  plain->SetText("***");
  const auto want = PaintedPixels(ViewerOf(plain, true), 80, 21);
  // Each text has three characters but a different length in UTF-8: 3, 6 and 5 bytes. The emoji
  // also takes two UTF-16 units, so counting bytes or units would paint too many stars.
  const char* texts[] = {"abc", "a\xF0\x9F\x98\x80z", "\xC3\xA9\xC3\xA8x"};
  for (const char* text : texts) {
    auto* masked = new TppVexaEditItem(owner.get());
    masked->SetText(text);
    masked->SetPasswordChar('*');
    EXPECT_EQ(PaintedPixels(ViewerOf(masked, true), 80, 21), want) << text;
  }
  // The text itself differs from the mask.
  auto* shown = new TppVexaEditItem(owner.get());
  shown->SetText("abc");
  // Without this check the loop above would also pass if no text were painted at all.
  EXPECT_NE(PaintedPixels(ViewerOf(shown, true), 80, 21), want);
}

TEST_F(VexaEditItemTest, AlignmentPlacesTheText) {
  auto inkLeft = [&](TAlignment a) {
    auto* item = new TppVexaEditItem(owner.get());
    item->SetText("ab");
    item->SetAlignment(a);
    const auto px = PaintedPixels(ViewerOf(item, true), 80, 21);
    // The leftmost pixel of the field (inside the frame) that is not its fill.
    Integer left = 80;
    // The scan stays four pixels away from each edge to keep the frame out. If no text is found
    // the result stays 80, which fails the check for left alignment.
    for (Integer y = 4; y < 17; ++y)
      for (Integer x = 4; x < 76; ++x)
        if (px[y * 80 + x] != ColorToRGB(clWindow)) left = std::min(left, x);
    return left;
  };
  const Integer l = inkLeft(taLeftJustify), c = inkLeft(taCenter), r = inkLeft(taRightJustify);
  EXPECT_LT(l, 10);
  EXPECT_GT(c, l + 10);
  EXPECT_GT(r, c + 10);
}

// ---- change events, completion, key counting ----------------------------------------------------

TEST_F(VexaEditItemTest, ProgramTextChangesFireOnce) {
  auto* item = new TppVexaEditItem(owner.get());
  TChanges changes;
  item->SetOnChange(changes.Handler());
  item->SetText("one");
  item->SetText("one");
  item->SetText("two");
  // The second "one" changes nothing, so it is not reported.
  EXPECT_EQ(changes.Texts, (std::vector<std::string>{"one", "two"}));
  // A change from the edit control equal to the text reported last is silent.
  TppVexaEdit edit(nullptr);
  // A free-standing edit plays the part of the editor here, so the change path runs without a
  // window or a menu.
  edit.SetText("typed");
  item->EditTextChanged(&edit);
  item->SetTextWithReason("typed", tcrEditControl);
  item->SetTextWithReason("other", tcrEditControl);
  EXPECT_EQ(changes.Texts, (std::vector<std::string>{"one", "two", "typed", "other"}));
}

TEST_F(VexaEditItemTest, CompletionOnlyWhileACharacterKeyIsDownAndOnlyAnExtension) {
  auto* item = new TCompletingItem(owner.get());
  TChanges changes;
  item->SetOnChange(changes.Handler());
  TppVexaEditItemViewer* v = ViewerOf(item, true);
  auto key = [&](Cardinal msg, Word k) {
    TMessage m{msg, k, 0, 0};
    // Keys are counted but not consumed. A true result would mean that the message is kept from
    // the edit control.
    EXPECT_FALSE(v->FilterEditMessage(m));
  };
  TppVexaEdit edit(nullptr);
  item->Completion = "abcd";
  // No key down (pasted text): no completion asked.
  edit.SetText("ab");
  item->EditTextChanged(&edit);
  EXPECT_EQ(item->Asked, 0);
  // A key already down when editing began: its release does not count
  // below zero, so the next key down still asks for completion.
  key(WM_KEYUP, 'A');
  EXPECT_EQ(item->KeyCount(), 0);
  key(WM_KEYDOWN, 'C');
  key(WM_KEYDOWN, VK_SHIFT);  // not a character key
  EXPECT_EQ(item->KeyCount(), 1);
  edit.SetText("abc");
  item->EditTextChanged(&edit);
  EXPECT_EQ(item->Asked, 1);
  // The text grows from "abc" to "abcd" and the added "d" is left selected, from 3 with length 1,
  // so the next typed character replaces it.
  EXPECT_EQ(edit.GetText(), "abcd");
  EXPECT_EQ(edit.GetSelStart(), 3);
  EXPECT_EQ(edit.GetSelLength(), 1);
  // A completion that does not extend the typed text is refused.
  item->Completion = "x";
  // C has not been released, so a character key still counts as down, and "x" is turned down
  // because it does not begin with "abz".
  edit.SetText("abz");
  item->EditTextChanged(&edit);
  EXPECT_EQ(edit.GetText(), "abz");
  // The handler sees the completed "abcd" once and never the bare "abc". After the refusal it gets
  // the text as typed.
  EXPECT_EQ(changes.Texts, (std::vector<std::string>{"ab", "abcd", "abz"}));
}

TEST_F(VexaEditItemTest, AFailingChangeHandlerDoesNotBlockLaterChanges) {
  auto* item = new TppVexaEditItem(owner.get());
  std::vector<std::string> seen;
  item->SetOnChange([&](TObject*, const std::string& t) {
    seen.push_back(t);
    if (t == "bad") throw Exception("refused");
  });
  TppVexaEdit edit(nullptr);
  edit.SetText("bad");
  // The exception reaches the caller, and whatever the item holds during the call must be released
  // on the way out, or the "good" that follows would go unreported.
  EXPECT_THROW(item->EditTextChanged(&edit), Exception);
  edit.SetText("good");
  item->EditTextChanged(&edit);
  EXPECT_EQ(seen, (std::vector<std::string>{"bad", "good"}));
}

TEST(VexaEditItemKeys, CharacterKeys) {
  // Several values sit at the edge of a range: 0x6F, the divide key of the number pad, counts
  // while 0x70, F1, does not, and 0xF5 counts while 0xF6 does not. Shift, Escape and the left
  // arrow are refused as well.
  const std::pair<Word, bool> cases[] = {{0x20, true},  {'0', true},   {'Z', true},   {0x60, true},
                                         {0x6F, true},  {0xBA, true},  {0xF5, true},  {0x10, false},
                                         {0x1B, false}, {0x25, false}, {0x70, false}, {0xF6, false}};
  for (auto [k, want] : cases) EXPECT_EQ(ppVexaIsCharacterKey(k), want) << k;
}

// ---- an editing run in a popup menu ---------------------------------------------------------------

class VexaEditRunTest : public VexaEditItemTest {
 protected:
  void SetUp() override {
    VexaEditItemTest::SetUp();
    menu = new TppTBPopupMenu(owner.get());
    // This entry puts the edit item second in the menu, which is why StartEditing presses Down
    // twice.
    auto* before = new TppTBCustomItem(owner.get());
    before->SetCaption("Before");
    menu->Items()->Add(before);
    item = new TppVexaEditItem(owner.get());
    // The text is set before the handler is attached, so "old" does not appear among the recorded
    // changes.
    item->SetText("old");
    item->SetOnChange(changes.Handler());
    changes.Texts.clear();
    menu->Items()->Add(item);
  }
  // Selects the box with the arrow keys and starts editing with Enter (one
  // editing run; a click would run a first one that ends at the button's
  // release).
  std::function<bool()> StartEditing() {
    return [this] {
      // The point lies just inside a menu opened at 100, 100, the position both tests use.
      TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
      if (!w) return false;
      auto* v = dynamic_cast<TppTBEditItemViewer*>(w->View()->Find(item));
      // The step is done only once the edit control has the focus, so keys typed by the next step
      // go to it and not to the menu.
      if (v && v->EditControl() && wm::GetFocus() == wm::HandleOfControl(v->EditControl())) return true;
      // The step is called again until it returns true, and the flag keeps these keys from being
      // sent a second time.
      if (!started_) {
        wm::inject::Key(VK_DOWN);
        wm::inject::Key(VK_DOWN);
        wm::inject::Key(VK_RETURN);
      }
      started_ = true;
      return false;
    };
  }
  static void Type(const std::string& keys) {
    // Each character is used as a virtual key code, which matches only for upper-case letters,
    // digits and the space. No Shift is sent, so "AB" arrives as "ab".
    for (char c : keys) wm::inject::Key(static_cast<Word>(c));
  }

  TppTBPopupMenu* menu = nullptr;
  TppVexaEditItem* item = nullptr;
  TChanges changes;
  bool started_ = false;
};

TEST_F(VexaEditRunTest, EveryKeystrokeFiresOnChangeAndEnterAddsNothing) {
  // The alignment and read-only flag start out different from what is expected, so a handler that
  // never ran would be noticed.
  TAlignment alignment = taLeftJustify;
  bool readOnly = true;
  char password = 0;
  Integer fontSize = 0, viewFontSize = 0;
  item->SetAlignment(taRightJustify);
  item->GetEditorFontSettings()->SetSize(200);
  item->SetOnBeginEdit([&](TppTBEditItem*, TppTBEditItemViewer* v, TEdit* e) {
    alignment = e->GetAlignment();
    readOnly = e->GetReadOnly();
    password = e->GetPasswordChar();
    fontSize = e->GetFont()->GetSize();
    viewFontSize = v->View()->GetFont()->GetSize();
  });
  TScript script({
      StartEditing(),
      [&] {
        Type("AB");
        return true;
      },
      [&] {
        // Enter waits until both characters have been reported, so it cannot end the run before
        // the second one arrives.
        if (changes.Texts.size() < 2) return false;
        wm::inject::Key(VK_RETURN);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(alignment, taRightJustify);
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(password, 0);
  // Both sizes start at 0, and 0 equals twice 0, so the comparison below means something only
  // after this check.
  EXPECT_GT(viewFontSize, 0);
  EXPECT_EQ(fontSize, viewFontSize * 2);
  EXPECT_EQ(item->GetText(), "ab");
  // Accepting with Enter hands over the text reported last, so there is no third entry.
  EXPECT_EQ(changes.Texts, (std::vector<std::string>{"a", "ab"}));
  // The count is back at zero after the run, so no key is carried over as held into the next one.
  EXPECT_EQ(item->KeyCount(), 0);
}

TEST_F(VexaEditRunTest, EscapeReportsTheKeptText) {
  TScript script({
      StartEditing(),
      [&] {
        Type("N");
        return true;
      },
      [&] {
        if (changes.Texts.empty()) return false;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
      [&] {
        TppTBPopupWindow* w = PopupAt(TPoint{110, 110});
        auto* v = w ? dynamic_cast<TppTBEditItemViewer*>(w->View()->Find(item)) : nullptr;
        // The first Escape only ends the editing. The second, which closes the menu, waits until
        // the viewer has no edit control while the popup is still open.
        if (!v || v->EditControl()) return false;
        wm::inject::Key(VK_ESCAPE);
        return true;
      },
  });
  menu->Popup(100, 100);
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(item->GetText(), "old");
  // The "n" shows that the first character replaced the whole old text. Cancelling reports "old"
  // again, so a listener that followed the typing ends up with the text the item kept.
  EXPECT_EQ(changes.Texts, (std::vector<std::string>{"n", "old"}));
}

}  // namespace
