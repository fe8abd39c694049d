// Themed items: font settings, the item's properties, the viewer's sizes
// and its calls into the current theme (a recording theme made current for
// each test), and the shared routines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/ImgList.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/window/DC.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"
#include "platform/window/WindowControl.h"
#include "tests/toolbar/ToolbarTestSupport.h"
#include "tests/toolbar/themes/FakeVisualStyles.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaItems.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"
#include "toolbar/views/ppTBPopup.h"

namespace {

// ---- a theme that records every call ----------------------------------------------------------

struct TCall {
  // Arg holds a different thing per operation: the id for MarginsById, the metric's index for
  // IntegerMetric and BooleanMetric, the image index for DrawImage and the canvas font's colour
  // for DrawCaption. DrawCaption and DrawImage fill this struct by position, so a field moved or
  // inserted here must be moved in their initialisers too.
  std::string Op;
  TppVexaItemState State;
  TRect Rect;
  std::string Text;
  Cardinal Format = 0;
  bool Rotated = false;
  Integer Arg = 0;
};

// Kept outside the theme because a test may switch between two theme instances, and both must
// write into one sequence. The order of entries is the order of calls, which the tests compare
// directly.
std::vector<TCall> gCalls;

// Differs from the colours the tests give to fonts by default, so that finding it in the canvas
// font shows that the theme's answer was used.
constexpr TColor kTextColor = 0x0000FF;  // red
constexpr TPoint kImageOffset{1, 2};

// Fixed metrics; the "wide" variant answers other ones, so that a theme
// switch shows in every size.
class TRecorderTheme : public TppVexaTheme {
 public:
  // One class serves both registered names. The name decides the variant, so "ItemsRecorder" gives
  // the narrow metrics and "ItemsRecorderWide" the wide ones.
  explicit TRecorderTheme(const std::string& name)
      : TppVexaTheme(name), wide_(name == "ItemsRecorderWide") {}

  TPoint ImageOffset(TDC&, const TppVexaItemState& item, TCustomImageList*) override {
    Record("ImageOffset", item);
    return kImageOffset;
  }
  TColor ItemTextColor(const TppVexaItemState& item) override {
    Record("ItemTextColor", item);
    return kTextColor;
  }
  void MarginsById(Integer id, TppVexaInsets& m) override {
    TCall c;
    c.Op = "MarginsById";
    c.Arg = id;
    gCalls.push_back(c);
    // Cleared first, so an id other than the two below answers zero margins instead of leaving the
    // caller's old values. The values run left, right, top, bottom: the narrow menu margins {1, 2,
    // 3, 4} add 3 pixels to a width and 7 to a height.
    m = TppVexaInsets{};
    if (id == mbToolbarButton) m = TppVexaInsets{5, 5, 5, 5};
    if (id == mbMenuItem) m = wide_ ? TppVexaInsets{2, 3, 4, 5} : TppVexaInsets{1, 2, 3, 4};
  }
  void DrawButton(TDC&, const TRect& r, const TppVexaItemState& item) override {
    Record("DrawButton", item, r);
  }
  void DrawCaption(TDC& canvas, const TRect& r, const TppVexaItemState& item,
                   const std::string& caption, Cardinal format, bool rotated) override {
    // The font colour is read at the moment of the call. This is how a test can tell that the
    // viewer put the answer of ItemTextColor into the canvas before it asked for the caption.
    TCall c{"DrawCaption", item, r, caption, format, rotated, canvas.GetFont()->GetColor()};
    gCalls.push_back(c);
  }
  void DrawCheckMark(TDC&, const TRect& r, const TppVexaItemState& item) override {
    Record("DrawCheckMark", item, r);
  }
  void DrawDropDownArrow(TDC&, const TRect& r, const TppVexaItemState& item) override {
    Record("DrawDropDownArrow", item, r);
  }
  void DrawImage(TDC&, const TRect& r, const TppVexaItemState& item, TCustomImageList*,
                 Integer index) override {
    // The image list is not recorded; the index goes into Arg, and the text, format and rotation
    // get neutral values.
    TCall c{"DrawImage", item, r, "", 0, false, index};
    gCalls.push_back(c);
  }
  void DrawMenuItem(TDC&, const TRect& r, const TppVexaItemState& item) override {
    Record("DrawMenuItem", item, r);
  }
  Integer IntegerMetric(Integer index) override {
    // Queries are recorded ahead of the answer, also for an index that falls through to -1.
    // DrawOps filters them out again, so a different number of metric queries does not break the
    // call order tests.
    TCall c;
    c.Op = "IntegerMetric";
    c.Arg = index;
    gCalls.push_back(c);
    switch (index) {
      case imSplitDropDownWidth: return wide_ ? 20 : 13;
      case imDropDownArrowWidth: return wide_ ? 12 : 9;
      case imDropDownArrowMargin: return 2;
      case imEditImageSpace: return wide_ ? 6 : 3;
      case imEditCaptionSpaceBefore: return 4;
      case imEditCaptionSpaceAfter: return 5;
      default: return -1;
    }
  }
  // What popup windows and separators ask; not recorded.
  TColor ItemColor(const TppVexaItemState&) override { return clNone; }
  TColor ItemImageBackground(const TppVexaItemState&) override { return clNone; }
  Integer PopupShadowKind() override { return psNone; }
  void ViewBorderSize(Cardinal, TPoint& size) override { size = TPoint{1, 1}; }
  TColor ViewColor(Cardinal) override { return clWhite; }
  void ViewMargins(Cardinal, TppVexaInsets& m) override { m = TppVexaInsets{}; }
  void DrawBackground(TDC&, const TRect&, const TRect&, const TRect&, TColor, bool,
                      Cardinal) override {}
  void DrawPopupBorder(TDC&, const TRect&, const TppVexaPopupState&) override {}
  void DrawSeparator(TDC&, const TRect&, const TppVexaItemState&, bool, bool) override {}
  bool BooleanMetric(Integer index) override {
    TCall c;
    c.Op = "BooleanMetric";
    c.Arg = index;
    gCalls.push_back(c);
    // True for one metric and only while flush_ is set; every other boolean metric answers false.
    return index == bmPopupFlushWithOpener && flush_;
  }

  // Static because the tests reach the theme through the registry and hold no instance to
  // configure. SetUp puts it back to false, so a test that sets it does not affect the next one.
  static inline bool flush_ = false;

 private:
  // Operations without a rectangle, such as ItemTextColor, leave r at its empty default.
  static void Record(const char* op, const TppVexaItemState& item, TRect r = {}) {
    TCall c;
    c.Op = op;
    c.State = item;
    c.Rect = r;
    gCalls.push_back(c);
  }
  bool wide_;
};

// The recorded operations without the metric queries.
std::vector<std::string> DrawOps() {
  std::vector<std::string> ops;
  // The margin id becomes part of the name, so a query for id 2 reads "MarginsById2". The expected
  // lists can then tell apart two margin queries in one paint.
  for (const TCall& c : gCalls)
    if (c.Op != "IntegerMetric" && c.Op != "BooleanMetric")
      ops.push_back(c.Op == "MarginsById" ? "MarginsById" + std::to_string(c.Arg) : c.Op);
  return ops;
}

// The pointers lead into gCalls itself. They go stale as soon as another call is recorded or the
// vector is cleared, so a test must finish with them, or copy what it needs, before it paints
// again.
std::vector<const TCall*> CallsOf(const std::string& op) {
  std::vector<const TCall*> found;
  for (const TCall& c : gCalls)
    if (c.Op == op) found.push_back(&c);
  return found;
}

// ---- hosts -------------------------------------------------------------------------------------

// A window that answers a fixed view kind.
class TKindWindow : public TWindow {
 public:
  explicit TKindWindow(Cardinal flags) : TWindow(nullptr), flags_(flags) {}
  void WndProc(TMessage& m) override {
    // Answered here without the inherited handler, so the view kind is exactly the flags given to
    // the constructor, whatever the window really hosts.
    if (m.Msg == ppVexaViewFlagsMsg) {
      m.Result = flags_;
      return;
    }
    TWindow::WndProc(m);
  }

 private:
  Cardinal flags_;
};

// A themed item with behaviour bits added.
class TStyledVexaItem : public TppVexaItem {
 public:
  explicit TStyledVexaItem(TppTBItemBehaviour add = {}) : TppVexaItem(nullptr) {
    // Adds to the style the item already has instead of replacing it, so the bits set by
    // TppVexaItem's own constructor stay.
    SetItemStyle(ItemStyle() + add);
  }
};

// Name of the theme that was current before the test. SetUp fills it and TearDown switches back to
// it, unless it is empty.
std::string RestoreName;

// The members depend on each other's lifetime: the view refers to both root and window, and root
// refers to the image list. The view is declared last so that it is destroyed before the window it
// was built on, and images outlives root, which TearDown deletes by hand.
struct VexaItemsTest : ::testing::Test {
  TFixedSystemLook look;
  std::unique_ptr<TImageList> images = std::make_unique<TImageList>(nullptr);  // 16 x 16
  TppTBRootItem* root = new TppTBRootItem(nullptr);
  std::unique_ptr<TKindWindow> window;
  std::unique_ptr<TppTBView> view;

  void SetUp() override {
    ppVexaStartup();
    // The registration outlasts a single test, so the second test of a run finds both names
    // present and must not register them again.
    for (const char* name : {"ItemsRecorder", "ItemsRecorderWide"})
      if (!ppIsThemeRegistered(name)) ppRegisterTheme(name, ppVexaThemeClassOf<TRecorderTheme>());
    RestoreName = ppGetCurrentThemeName();
    ppSetCurrentTheme("ItemsRecorder");
    // The later tests read gCalls, which stays empty if another theme is current. Stopping here
    // gives one clear failure instead of many misleading ones.
    ASSERT_NE(dynamic_cast<TRecorderTheme*>(ppActiveTheme()), nullptr);
    TRecorderTheme::flush_ = false;
    TBitmap image;
    image.SetWidth(16);
    image.SetHeight(16);
    // The list gets a single image, so 0 is the only valid index. DrawImageHookRunsAfterTheTheme
    // relies on that when it asks for index 5.
    images->Add(&image, nullptr);
    root->SetSubMenuImages(images.get());
    // Done last, so that nothing recorded while the theme was switched and the root prepared
    // counts for the test.
    gCalls.clear();
  }

  void TearDown() override {
    // The view must go before the root whose items it shows.
    view.reset();
    delete root;
    root = nullptr;
    if (!RestoreName.empty()) ppSetCurrentTheme(RestoreName);
  }

  // A view of the root's children whose window answers `flags`.
  TppTBView& MakeView(bool toolbar, TppTBViewAxis axis = vaHorizontal, Cardinal flags = 0) {
    // The old view is dropped before its window is replaced in the next line; the other order
    // would leave it pointing to a destroyed window for a moment.
    view.reset();
    // Zero means that the caller has no special kind in mind, and the value then follows
    // `toolbar`. These two defaults come back as ViewFlags in StateRecordPerSituation, so a change
    // here must be made there as well.
    window = std::make_unique<TKindWindow>(flags ? flags : (toolbar ? 0x1001u : 0x2001u));
    view = std::make_unique<TppTBView>(nullptr, nullptr, root, window.get(), toolbar, false, true);
    view->SetOrientation(axis);
    return *view;
  }

  // T needs a constructor that takes the behaviour bits. The item is handed to root, so the tests
  // keep a plain pointer and do not delete it. An image of -1 gives an item without one.
  template <class T = TStyledVexaItem>
  T* Add(const std::string& caption, Integer image = -1, TppTBItemBehaviour style = {}) {
    T* item = new T(style);
    item->SetCaption(caption);
    item->SetImageIndex(image);
    root->Add(item);
    return item;
  }

  // Takes the view's font, so the text widths and heights a test computes match those the viewer
  // measures. MakeView must have run before, since the view is used without a check.
  std::unique_ptr<TDC> MeasureDC() {
    auto dc = TDC::CreateMemoryDC(1, 1);
    dc->GetFont()->Assign(view->GetFont());
    return dc;
  }

  TSize Size(TppTBCustomItem* item) {
    auto dc = MeasureDC();
    // Starting from -1 makes a dimension that CalcSize leaves unset show up as a wrong size.
    Integer w = -1, h = -1;
    view->Find(item)->CalcSize(*dc, w, h);
    return TSize{w, h};
  }

  // Paints the item's viewer into an image canvas of its size.
  void Paint(TppTBCustomItem* item, bool selected = false, bool pushed = false,
             TSize size = {60, 24}) {
    auto dc = TDC::CreateMemoryDC(size.cx, size.cy);
    // After Paint, gCalls holds the calls of this one paint and nothing of the measuring before
    // it. Pointers from an earlier CallsOf are stale from here on.
    gCalls.clear();
    view->Find(item)->Paint(*dc, TRect{0, 0, size.cx, size.cy}, selected, pushed, false);
  }
};

// ---- font settings ------------------------------------------------------------------------------

TEST(VexaFontSettings, StreamDefaultsInOrder) {
  const std::vector<const TPropInfo*> props = TFontSettings::StaticClass()->Properties();
  struct Expected {
    const char* name;
    Int64 def;
  } expected[] = {{"Bold", tsDefault}, {"Italic", tsDefault}, {"Underline", tsDefault},
                  {"StrikeOut", tsDefault}, {"Size", 100}, {"Color", clNone}, {"Name", NoDefault}};
  // Must stop the test on a mismatch, because the loop below indexes both sequences with the same
  // counter.
  ASSERT_EQ(props.size(), std::size(expected));
  for (size_t i = 0; i < props.size(); ++i) {
    EXPECT_EQ(props[i]->Name, expected[i].name);
    EXPECT_EQ(props[i]->Default, expected[i].def) << expected[i].name;
  }
  // A fresh object has to agree with the declared defaults above; otherwise a value that equals
  // the declared default would be left out of a stream and come back different.
  TFontSettings s;
  EXPECT_EQ(s.GetSize(), 100);
  EXPECT_EQ(s.GetColor(), clNone);
  EXPECT_EQ(s.GetBold(), tsDefault);
  EXPECT_TRUE(s.GetName().empty());
}

TEST(VexaFontSettings, SettersReportOnlyRealChanges) {
  TFontSettings s;
  int changes = 0;
  s.SetOnChange([&] { ++changes; });
  // Only the first call changes anything. The repeat, and the three setters below that pass the
  // initial values 100, clNone and the empty name, must stay silent, which leaves the count at 1.
  s.SetBold(tsTrue);
  s.SetBold(tsTrue);
  s.SetSize(100);
  s.SetColor(clNone);
  s.SetName("");
  EXPECT_EQ(changes, 1);
  // Six setters with six new values follow, one for each remaining property, so the count goes
  // from 1 to 7.
  s.SetItalic(tsFalse);
  s.SetUnderline(tsTrue);
  s.SetStrikeOut(tsTrue);
  s.SetSize(120);
  s.SetColor(0x123456);
  s.SetName("Arial");
  EXPECT_EQ(changes, 7);
}

TEST(VexaFontSettings, AssignCopiesAllSevenAndReportsOnceOrNever) {
  TFontSettings source;
  // Each of the seven values differs from its initial one, tsFalse included since the start is
  // tsDefault. A property that Assign forgot would therefore show.
  source.SetBold(tsTrue);
  source.SetItalic(tsFalse);
  source.SetUnderline(tsTrue);
  source.SetStrikeOut(tsFalse);
  source.SetSize(150);
  source.SetColor(0x00FF00);
  source.SetName("Arial");

  TFontSettings target;
  int changes = 0;
  target.SetOnChange([&] { ++changes; });
  // Seven properties change but the listener hears once: the changes are gathered into a single
  // report. The second Assign finds equal values and reports nothing.
  target.Assign(&source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.GetBold(), tsTrue);
  EXPECT_EQ(target.GetItalic(), tsFalse);
  EXPECT_EQ(target.GetUnderline(), tsTrue);
  EXPECT_EQ(target.GetStrikeOut(), tsFalse);
  EXPECT_EQ(target.GetSize(), 150);
  EXPECT_EQ(target.GetColor(), 0x00FF00);
  EXPECT_EQ(target.GetName(), "Arial");
  target.Assign(&source);
  EXPECT_EQ(changes, 1);

  // Another class, or none, is refused and changes nothing.
  TFont font;
  // A font is a plausible mistake, since it has a size, a colour and a name too, but it is not a
  // TFontSettings.
  EXPECT_THROW(target.Assign(&font), EConvertError);
  EXPECT_THROW(target.Assign(nullptr), EConvertError);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.GetSize(), 150);
}

TEST(VexaFontSettings, ModifyFontAppliesToTheViewFont) {
  // The size is a percentage of the font's own size, and each style is three-valued: tsTrue adds
  // it, tsFalse removes it and tsDefault leaves the font's own. That is why {fsBold, fsItalic}
  // with bold tsFalse ends as {fsItalic}.
  struct Case {
    const char* name;
    TFontSize size;
    TTriState bold;
    TTriState italic;
    Integer fontSize;
    TFontStyles fontStyle;
    Integer wantSize;
    TFontStyles wantStyle;
  } cases[] = {
      {"150 percent of 8 points", 150, tsDefault, tsDefault, 8, {}, 12, {}},
      {"rounded: 8 * 110 = 8.8", 110, tsDefault, tsDefault, 8, {}, 9, {}},
      {"100 percent untouched", 100, tsDefault, tsDefault, 11, {fsItalic}, 11, {fsItalic}},
      {"bold removed", 100, tsFalse, tsDefault, 8, {fsBold, fsItalic}, 8, {fsItalic}},
      {"bold and italic added", 100, tsTrue, tsTrue, 8, {}, 8, {fsBold, fsItalic}},
  };
  for (const Case& c : cases) {
    // New settings and a new font per case, so no value carries over from the case before.
    TFontSettings s;
    s.SetSize(c.size);
    s.SetBold(c.bold);
    s.SetItalic(c.italic);
    TFont font;
    font.SetSize(c.fontSize);
    font.SetStyle(c.fontStyle);
    font.SetColor(0x0000FF);
    s.ModifyFont(&font);
    EXPECT_EQ(font.GetSize(), c.wantSize) << c.name;
    EXPECT_EQ(font.GetStyle(), c.wantStyle) << c.name;
    EXPECT_EQ(font.GetColor(), 0x0000FF) << c.name;  // clNone keeps the theme's colour
    EXPECT_EQ(font.GetName(), TFont().GetName()) << c.name;
  }
  // The counterpart of the loop: a colour other than clNone and a name that is not empty do
  // replace those of the font.
  TFontSettings s;
  s.SetColor(0xFF0000);
  s.SetName("Arial");
  TFont font;
  s.ModifyFont(&font);
  EXPECT_EQ(font.GetColor(), 0xFF0000);
  EXPECT_EQ(font.GetName(), "Arial");
}

TEST(VexaFontSettings, ModifyLogFontTruncatesTowardZero) {
  TFontSettings s;
  s.SetSize(120);
  s.SetBold(tsTrue);
  s.SetUnderline(tsFalse);
  s.SetColor(0x00FF00);
  // Longer than a log font's face name can hold. It has room for 32 characters with the
  // terminator, so 31 are expected to remain.
  s.SetName(std::string(40, 'F'));
  TppLogFont lf;
  lf.lfHeight = -11;
  lf.lfWeight = 400;
  lf.lfUnderline = 1;
  lf.lfItalic = 1;
  TColor color = 0x0000FF;
  s.ModifyLogFont(lf, color);
  // -1320 + 50 is -1270, and the division drops the fraction of -12.7. Since negative heights are
  // cut toward zero, the added 50 does not round them as it does positive sizes.
  EXPECT_EQ(lf.lfHeight, -12);  // (120 * -11 + 50) div 100
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfUnderline, 0);
  // Italic was left at tsDefault, so the value already in the record stays, while tsFalse cleared
  // the underline above.
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(color, 0x00FF00);
  EXPECT_EQ(lf.lfFaceName, std::string(31, 'F'));

  TFont font;
  font.SetHeight(-20);
  TColor kept = 0x0000FF;
  // These settings have no colour of their own, so the colour passed by reference must come back
  // as it was.
  TFontSettings plain;
  plain.SetSize(50);
  auto made = plain.CreateModifiedFont(font, kept);
  // -1000 + 50 is -950, and -9.5 is cut to -9. CreateModifiedFont thus follows the same arithmetic
  // as ModifyLogFont.
  EXPECT_EQ(made->GetHeight(), -9);  // (50 * -20 + 50) div 100
  EXPECT_EQ(kept, 0x0000FF);
}

// ---- items --------------------------------------------------------------------------------------

TEST_F(VexaItemsTest, SizeChangesReportARelayout) {
  auto* item = Add("A");
  std::vector<TppTBItemChangeKind> kinds;
  const TppTBItemListener listener = TppTBItemListener::Make(
      this, 1, [&](TppTBCustomItem*, bool, TppTBItemChangeKind k, Integer, TppTBCustomItem*) {
        kinds.push_back(k);
      });
  root->AddChangeListener(listener);
  // The root outlives this test's locals: the listener goes with them.
  ScopeExit unlisten([&] { root->RemoveChangeListener(listener); });
  // Six real changes follow: layout, minimum width, minimum height, the bold setting, stretch and
  // the assigned font settings. The repeated calls must not add a report, which is why exactly six
  // entries are expected further down.
  item->SetLayout(vexalGlyphTop);
  item->SetLayout(vexalGlyphTop);
  item->SetMinWidth(10);
  item->SetMinWidth(10);
  item->SetMinHeight(12);
  // The change is made on the settings object, not on the item, so the relayout has to travel from
  // the font settings to the item and on to the root's listeners.
  item->GetFontSettings()->SetBold(tsTrue);
  item->SetStretch(true);
  item->SetStretch(true);
  EXPECT_TRUE(item->ItemStyle().Contains(ibFullThickness));
  TFontSettings other;
  other.SetSize(130);
  // The item copies the values into its own object. `other` is a local, so keeping a pointer to it
  // would leave the item with a dangling one after the test.
  item->SetFontSettings(&other);
  EXPECT_EQ(item->GetFontSettings()->GetSize(), 130);
  EXPECT_NE(item->GetFontSettings(), &other);
  EXPECT_EQ(kinds, std::vector<TppTBItemChangeKind>(6, icRelayout));
  // Comes after the comparison of kinds because this is one more change and would add a seventh
  // entry.
  item->SetStretch(false);
  EXPECT_FALSE(item->ItemStyle().Contains(ibFullThickness));
}

TEST_F(VexaItemsTest, ItemPublishesItsPropertiesInOrder) {
  std::vector<std::string> names;
  // OwnProperties lists what the class itself publishes. The comparison covers the order as well
  // as the names, so a property added in the middle must be added to the list at the same place.
  for (const TPropInfo& p : TppVexaItem::StaticClass()->OwnProperties()) names.push_back(p.Name);
  const std::vector<std::string> expected = {
      "Action",      "AutoCheck", "Caption",     "Checked",      "DisplayMode", "Enabled",
      "FontSettings", "GroupIndex", "HelpContext", "Hint",        "ImageIndex",  "Images",
      "InheritOptions", "Layout", "MaskOptions", "MinHeight",    "MinWidth",    "Options",
      "ShortCut",    "Stretch",   "Visible",     "OnAdjustFont", "OnDrawImage", "OnClick",
      "OnSelect"};
  EXPECT_EQ(names, expected);
  TppVexaItem item(nullptr);
  EXPECT_EQ(item.GetLayout(), vexalAuto);
  EXPECT_EQ(item.GetMinWidth(), 0);
  EXPECT_FALSE(item.GetStretch());
  EXPECT_FALSE(item.GetAlwaysSelectFirst());
}

// ---- sizes --------------------------------------------------------------------------------------

TEST_F(VexaItemsTest, ToolbarSizesWithoutText) {
  // The sizes add up from the narrow metrics. An image alone takes 6 + 16 + 1 by 6 + 16, that is
  // 23 x 22. A split part adds 13 to the width (36), and an arrow adds 9 (32), or on a vertical
  // toolbar 9 to the height (31). Beside an image above the caption the arrow also brings its
  // margin of 2: 23 + 9 + 2 = 34.
  struct Case {
    const char* name;
    TppTBItemBehaviour style;
    TppTBItemOptions options;
    TppVexaItemLayout layout;
    TppTBViewAxis axis;
    TSize size;
  } cases[] = {
      {"image only", {}, {}, vexalAuto, vaHorizontal, {23, 22}},
      {"image above", {}, {}, vexalGlyphTop, vaHorizontal, {23, 22}},
      {"split button", {ibOpensSubmenu, ibSplitButton}, {}, vexalAuto, vaHorizontal, {36, 22}},
      {"drop-down arrow", {ibOpensSubmenu}, {tboDropdownArrow}, vexalAuto, vaHorizontal, {32, 22}},
      {"arrow, vertical", {ibOpensSubmenu}, {tboDropdownArrow}, vexalAuto, vaVertical, {23, 31}},
      {"arrow beside the image", {ibOpensSubmenu}, {tboDropdownArrow}, vexalGlyphTop, vaHorizontal,
       {34, 22}},
      {"arrow beside, vertical", {ibOpensSubmenu}, {tboDropdownArrow}, vexalGlyphTop, vaVertical,
       {23, 34}},
      {"submenu without arrow", {ibOpensSubmenu}, {}, vexalAuto, vaHorizontal, {23, 22}},
  };
  for (const Case& c : cases) {
    root->Clear();
    auto* item = Add("", 0, c.style);
    item->SetOptions(c.options);
    item->SetLayout(c.layout);
    // The view is made after the options and the layout are set, so the viewer is measured with
    // the case's values from the start.
    MakeView(true, c.axis);
    EXPECT_EQ(Size(item), c.size) << c.name;
  }
}

TEST_F(VexaItemsTest, ToolbarSizesWithTextFollowTheLayout) {
  auto* item = Add("&Open", 0);
  item->SetDisplayMode(nbdmImageAndText);
  MakeView(true);
  auto dc = MeasureDC();
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  // Measured without the ampersand, which only marks the accelerator and takes no room in the
  // caption.
  const Integer tw = dc->TextWidth("Open"), th = tm.tmHeight;
  // Glyph at the left, one pixel wider for the image.
  EXPECT_EQ(Size(item), (TSize{6 + tw + 4 + 16 + 1, std::max(6 + th, 22)}));
  auto* viewer = dynamic_cast<TppVexaItemViewer*>(view->Find(item));
  ASSERT_NE(viewer, nullptr);
  // Takes back the extra pixel for the image, the + 1 in the size above.
  viewer->WideImage = false;
  EXPECT_EQ(Size(item), (TSize{6 + tw + 4 + 16, std::max(6 + th, 22)}));

  // Glyph above the caption.
  item->SetLayout(vexalGlyphTop);
  MakeView(true);
  // Stacked, the two heights add up while the wider of caption and glyph decides the width. The
  // lower limit of 23 is the width of a button with only an image.
  EXPECT_EQ(Size(item), (TSize{std::max(6 + tw + 4, 23), 6 + th + 16}));

  // A vertical toolbar turns the caption; the glyph goes on top.
  item->SetLayout(vexalAuto);
  MakeView(true, vaVertical);
  {
    // The metrics and the text length have to be taken with the turned font selected, as they can
    // differ from the upright ones. Width and height swap roles: the font's height goes into the
    // button's width and the caption's length into its height.
    TppSelectVerticalFont vertical(*dc);
    TTextMetric vtm;
    dc->GetTextMetrics(vtm);
    const Integer vw = ppMeasureTextWidth(*dc, "&Open", true);
    EXPECT_EQ(Size(item), (TSize{std::max(6 + vtm.tmHeight, 23), 6 + vw + 4 + 16}));
  }

  // A fixed layout keeps the caption upright on a vertical toolbar.
  item->SetLayout(vexalGlyphLeft);
  MakeView(true, vaVertical);
  // The same size as on the horizontal toolbar at the top of the test, with the orientation having
  // no effect.
  EXPECT_EQ(Size(item), (TSize{6 + tw + 4 + 16 + 1, std::max(6 + th, 22)}));

  // Both minimums exceed the natural size, so they decide it. The view is not rebuilt: the viewer
  // reads the minimums when it is asked for its size.
  item->SetMinWidth(200);
  item->SetMinHeight(50);
  EXPECT_EQ(Size(item), (TSize{200, 50}));
}

TEST_F(VexaItemsTest, MenuSizesUseMarginsGutterAndShortcut) {
  auto* plain = Add("&Open");
  auto* shortcut = Add("&Save\tCtrl+S");
  MakeView(false);
  auto dc = MeasureDC();
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  // Menu lines count the external leading as well, unlike the toolbar sizes, which use the font's
  // height alone.
  const Integer t = tm.tmHeight + tm.tmExternalLeading;
  const Integer v = 3 + 4;  // top and bottom menu margins
  // Without images the gutter counts a 16 x 16 image.
  const Integer gutter = (16 + v) * std::max(t + v, 16 + v) / (16 + v);
  // The formula scales an image cell of 16 + 7 = 23 up to the height of the text line. With a text
  // height of 13 it gives 23 * 23 / 23 = 23, and with a height of 20 it gives 23 * 27 / 23 = 27.
  EXPECT_EQ(ppMenuGutterWidth(view->Find(plain)), gutter);
  const Integer h = std::max(t, 16) + v;
  // The side margins 1 and 2, the space of 3 after the image, the gutter, and the spaces of 4 and
  // 5 around the caption. With a gutter of 23 this makes 38.
  const Integer fixed = 1 + 2 + 3 + gutter + 4 + 5;
  // The last h is the square column at the right end that is kept free for a submenu arrow, also
  // on a line that has no submenu.
  EXPECT_EQ(Size(plain), (TSize{dc->TextWidth("Open") + fixed + h, h}));
  // The shortcut adds its own text width and a gap that depends on the row height, h - 6. With a
  // height of 23 the gap is 17.
  EXPECT_EQ(Size(shortcut),
            (TSize{dc->TextWidth("Save") + fixed + dc->TextWidth("Ctrl+S") + h - 6 + h, h}));
}

TEST_F(VexaItemsTest, SizesFollowATheThemeSwitch) {
  auto* split = Add("", 0, {ibOpensSubmenu, ibSplitButton});
  auto* menu = Add("&Open");
  MakeView(true);
  EXPECT_EQ(Size(split), (TSize{36, 22}));
  // The view and its viewers stay the same across the switch, so a metric remembered by a viewer
  // would show as the old size. The split part grows from 13 to 20, and 36 becomes 43.
  ppSetCurrentTheme("ItemsRecorderWide");
  EXPECT_EQ(Size(split), (TSize{43, 22}));

  MakeView(false);
  auto dc = MeasureDC();
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  const Integer t = tm.tmHeight + tm.tmExternalLeading;
  // Top and bottom margins of the wide variant. With a text height of 13, the gutter and the line
  // height both become 16 + 9 = 25.
  const Integer v = 4 + 5;
  const Integer gutter = (16 + v) * std::max(t + v, 16 + v) / (16 + v);
  const Integer h = std::max(t, 16) + v;
  EXPECT_EQ(Size(menu), (TSize{dc->TextWidth("Open") + 2 + 3 + 6 + gutter + 4 + 5 + h, h}));
}

// ---- painting -------------------------------------------------------------------------------------

TEST_F(VexaItemsTest, CallOrderPerPaint) {
  struct Case {
    const char* name;
    bool toolbar;
    const char* caption;
    Integer image;
    TppTBItemBehaviour style;
    TppTBItemOptions options;
    bool checked;
    std::vector<std::string> ops;
  } cases[] = {
      {"toolbar button", true, "Open", 0, {}, {}, false,
       {"MarginsById2", "ItemTextColor", "MarginsById1", "DrawButton", "DrawCaption", "DrawImage"}},
      {"drop-down button", true, "Open", 0, {ibOpensSubmenu}, {tboDropdownArrow}, false,
       {"MarginsById2", "ItemTextColor", "MarginsById1", "DrawButton", "DrawDropDownArrow",
        "DrawCaption", "DrawImage"}},
      {"split button", true, "Open", 0, {ibOpensSubmenu, ibSplitButton}, {}, false,
       {"MarginsById2", "ItemTextColor", "MarginsById1", "DrawButton", "DrawButton", "DrawCaption",
        "DrawImage"}},
      {"menu line with shortcut", false, "Open\tCtrl+O", 0, {}, {}, false,
       {"MarginsById2", "ItemTextColor", "MarginsById2", "DrawMenuItem", "DrawCaption",
        "DrawCaption", "DrawImage"}},
      {"checked menu line", false, "Open", -1, {}, {}, true,
       {"MarginsById2", "ItemTextColor", "MarginsById2", "DrawMenuItem", "DrawCaption",
        "DrawCheckMark"}},
      {"plain menu line", false, "Open", -1, {}, {}, false,
       {"MarginsById2", "ItemTextColor", "MarginsById2", "DrawMenuItem", "DrawCaption"}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty root, so its item is the only one in the view.
    root->Clear();
    auto* item = Add(c.caption, c.image, c.style);
    item->SetOptions(c.options);
    item->SetChecked(c.checked);
    // Shows the caption next to the image on the toolbar as well, so that both DrawCaption and
    // DrawImage can be expected there.
    item->SetDisplayMode(nbdmImageAndText);
    MakeView(c.toolbar);
    Paint(item);
    // A missing, added or moved call fails here. The order matters for the result: the text colour
    // is fetched before the caption and the background is drawn before what lies on it.
    EXPECT_EQ(DrawOps(), c.ops) << c.name;
    // The line with a shortcut draws two captions, and both need the colour.
    for (const TCall* call : CallsOf("DrawCaption"))
      EXPECT_EQ(call->Arg, kTextColor) << c.name << ": the theme's text colour is set";
  }
}

TEST_F(VexaItemsTest, StateRecordPerSituation) {
  // Depends on whether this test run owns the active window, so it is asked at run time and merged
  // into each expected record instead of being fixed.
  const Cardinal appActive = ppThreadHasActiveWindow() ? ifAppActive : 0;
  struct Case {
    const char* name;
    bool toolbar;
    TppTBViewAxis axis;
    TppTBItemBehaviour style;
    TppTBItemOptions options;
    bool enabled, checked, selected, pushed;
    TppVexaItemState want;  // of the first DrawButton / DrawMenuItem
  };
  // Builds the expected record. The image fields are constant because every case uses image 0 of
  // the 16 x 16 list; the gutter width is filled in later, when a view exists to ask.
  auto state = [&](Cardinal view, Cardinal item, bool en, bool pr, Byte hl, bool ch, bool vert,
                   Byte part, bool open) {
    TppVexaItemState s;
    s.ViewFlags = view;
    s.ItemFlags = item | appActive;
    s.IsEnabled = en;
    s.IsPressed = pr;
    s.Highlight = hl;
    s.IsChecked = ch;
    s.HasImage = true;
    s.GlyphWidth = s.GlyphHeight = 16;
    s.Vertical = vert;
    s.SplitPart = part;
    s.PopupOpen = open;
    return s;
  };
  const Cardinal tb = ifToolbarStyle;
  Case cases[] = {
      {"normal", true, vaHorizontal, {}, {}, true, false, false, false,
       state(0x1001, tb, true, false, hlNone, false, false, spPlain, false)},
      {"hot", true, vaHorizontal, {}, {}, true, false, true, false,
       state(0x1001, tb, true, false, hlHot, false, false, spPlain, false)},
      {"pressed", true, vaHorizontal, {}, {}, true, false, true, true,
       state(0x1001, tb, true, true, hlHot, false, false, spPlain, false)},
      {"checked", true, vaHorizontal, {}, {}, true, true, false, false,
       state(0x1001, tb, true, false, hlNone, true, false, spPlain, false)},
      {"disabled, keyboard selection", true, vaHorizontal, {}, {}, false, false, true, false,
       state(0x1001, tb, false, false, hlDisabledSelected, false, false, spPlain, false)},
      {"vertical", true, vaVertical, {}, {}, true, false, false, false,
       state(0x1001, tb, true, false, hlNone, false, true, spPlain, false)},
      {"drop-down pressed", true, vaHorizontal, {ibOpensSubmenu}, {tboDropdownArrow}, true, false,
       true, true, state(0x1001, tb | ifSubmenu, true, true, hlHot, false, false, spDropDownButton, true)},
      {"split, vertical", true, vaVertical, {ibOpensSubmenu, ibSplitButton}, {}, true, true, false,
       false, state(0x1001, tb | ifSubmenu | ifSplit, true, false, hlNone, true, false, spSplitMain, false)},
      {"menu submenu", false, vaHorizontal, {ibOpensSubmenu}, {}, true, false, true, false,
       state(0x2001, ifSubmenu, true, false, hlHot, false, false, spPlain, false)},
  };
  for (Case& c : cases) {
    root->Clear();
    auto* item = Add("Open", 0, c.style);
    item->SetOptions(c.options);
    item->SetEnabled(c.enabled);
    item->SetChecked(c.checked);
    MakeView(c.toolbar, c.axis);
    // The gutter depends on the height of the view's font, so it cannot stand in the table. It is
    // part of the record for toolbar buttons too.
    c.want.GutterWidth = ppMenuGutterWidth(view->Find(item));
    Paint(item, c.selected, c.pushed);
    auto draws = CallsOf(c.toolbar ? "DrawButton" : "DrawMenuItem");
    ASSERT_FALSE(draws.empty()) << c.name;
    // A split button calls DrawButton twice. The first call is the main part, which is what the
    // table describes with spSplitMain.
    const TppVexaItemState& got = draws[0]->State;
    // The fields are compared one by one, so a failure names the field along with the case.
    EXPECT_EQ(got.ViewFlags, c.want.ViewFlags) << c.name;
    EXPECT_EQ(got.ItemFlags, c.want.ItemFlags) << c.name;
    EXPECT_EQ(got.IsEnabled, c.want.IsEnabled) << c.name;
    EXPECT_EQ(got.IsPressed, c.want.IsPressed) << c.name;
    // A selected item that is enabled counts as hot. A disabled one gets hlDisabledSelected here
    // because no mouse is over it; DisabledItemUnderTheMouseIsNotHighlighted covers the other
    // situation.
    EXPECT_EQ(got.Highlight, c.want.Highlight) << c.name;
    EXPECT_EQ(got.IsChecked, c.want.IsChecked) << c.name;
    EXPECT_EQ(got.HasImage, c.want.HasImage) << c.name;
    EXPECT_EQ(got.GlyphWidth, c.want.GlyphWidth) << c.name;
    EXPECT_EQ(got.GlyphHeight, c.want.GlyphHeight) << c.name;
    // Set for the plain button on a vertical toolbar, but expected to be false for the split
    // button there.
    EXPECT_EQ(got.Vertical, c.want.Vertical) << c.name;
    EXPECT_EQ(got.SplitPart, c.want.SplitPart) << c.name;
    EXPECT_EQ(got.PopupOpen, c.want.PopupOpen) << c.name;
    EXPECT_EQ(got.GutterWidth, c.want.GutterWidth) << c.name;
  }
}

TEST_F(VexaItemsTest, SplitButtonPushedOnItsDropDownPart) {
  auto* item = Add("", 0, {ibOpensSubmenu, ibSplitButton});
  item->SetChecked(true);
  MakeView(true);
  // The expectations below are for a view without mouse capture, so that condition is checked
  // before painting.
  ASSERT_FALSE(view->IsCapturing());
  // The button's natural size, which puts the border between the parts at 36 - 13 = 23.
  Paint(item, true, true, TSize{36, 22});
  auto buttons = CallsOf("DrawButton");
  ASSERT_EQ(buttons.size(), 2u);
  // Main part: unpressed, checked; drop-down part: pressed, never checked.
  EXPECT_EQ(buttons[0]->Rect, (TRect{0, 0, 23, 22}));
  EXPECT_EQ(buttons[0]->State.SplitPart, spSplitMain);
  EXPECT_FALSE(buttons[0]->State.IsPressed);
  EXPECT_TRUE(buttons[0]->State.IsChecked);
  EXPECT_TRUE(buttons[0]->State.PopupOpen);
  EXPECT_EQ(buttons[1]->Rect, (TRect{23, 0, 36, 22}));
  EXPECT_EQ(buttons[1]->State.SplitPart, spSplitDropDown);
  EXPECT_TRUE(buttons[1]->State.IsPressed);
  EXPECT_FALSE(buttons[1]->State.IsChecked);
  // The theme draws the arrow of a split button as part of the spSplitDropDown button, so no
  // separate arrow call may follow.
  EXPECT_TRUE(CallsOf("DrawDropDownArrow").empty());
  // The image after both parts, with the main part's state back.
  auto image = CallsOf("DrawImage");
  ASSERT_EQ(image.size(), 1u);
  EXPECT_EQ(image[0]->State.SplitPart, spSplitMain);
  EXPECT_FALSE(image[0]->State.IsPressed);
  EXPECT_TRUE(image[0]->State.IsChecked);
}

TEST_F(VexaItemsTest, DisabledItemUnderTheMouseIsNotHighlighted) {
  auto* item = Add("", 0);
  item->SetEnabled(false);
  tbtest::THostedToolbar hosted(root);
  TppTBItemViewer* viewer = hosted.View.Find(item);
  const TRect b = viewer->BoundsRect();
  // The position is in screen coordinates: the hosted toolbar's view starts at 300, 300, and 5
  // pixels more puts the pointer inside the item.
  wm::inject::Mouse(wm::inject::maMove, TPoint{300 + b.Left + 5, 300 + b.Top + 5});
  // Lets the injected move be processed; the view learns of the mouse through its messages.
  tbtest::Pump();
  hosted.View.Select(viewer, true);
  // Without this condition the test would see the keyboard case, where a disabled item does get a
  // highlight.
  ASSERT_TRUE(hosted.View.MouseOverSelected());
  auto dc = TDC::CreateMemoryDC(b.Width(), b.Height());
  // Cleared by hand because the item is painted through the hosted view and not through the
  // fixture's Paint. What the toolbar drew while pumping must not count.
  gCalls.clear();
  viewer->Paint(*dc, TRect{0, 0, b.Width(), b.Height()}, true, false, false);
  auto buttons = CallsOf("DrawButton");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->State.Highlight, hlNone);
  EXPECT_FALSE(buttons[0]->State.IsEnabled);
  // Removes the selection while the viewer and the hosted toolbar still exist.
  hosted.View.Select(nullptr, false);
}

TEST_F(VexaItemsTest, ToolbarRectanglesAreItemLocal) {
  // A 60 x 24 button with a 9-pixel arrow 2 pixels from the right edge.
  auto* item = Add("", 0, {ibOpensSubmenu});
  item->SetOptions({tboDropdownArrow});
  MakeView(true);
  Paint(item);
  ASSERT_EQ(CallsOf("DrawButton").size(), 1u);
  EXPECT_EQ(CallsOf("DrawButton")[0]->Rect, (TRect{0, 0, 60, 24}));
  // The arrow ends at 60 - 2 = 58 and starts 9 pixels earlier, at 49. It spans the full height,
  // while the button above keeps the full width, arrow included.
  EXPECT_EQ(CallsOf("DrawDropDownArrow")[0]->Rect, (TRect{49, 0, 58, 24}));
  // The image is centred in the column left of the arrow, inside the
  // 2-pixel border: (2, 2, 20, 22) -> 16 x 16 at (3, 4).
  EXPECT_EQ(CallsOf("DrawImage")[0]->Rect, (TRect{3, 4, 19, 20}));
}

TEST_F(VexaItemsTest, ArrowBesideAnImageAboveTheCaption) {
  auto* item = Add("Open", 0, {ibOpensSubmenu});
  item->SetOptions({tboDropdownArrow});
  item->SetLayout(vexalGlyphTop);
  item->SetDisplayMode(nbdmImageAndText);
  MakeView(true);
  const Integer w = 60, h = 40;
  Paint(item, false, false, TSize{w, h});
  // The arrow does not take a column of its own: the button keeps its
  // whole face.
  ASSERT_EQ(CallsOf("DrawButton").size(), 1u);
  EXPECT_EQ(CallsOf("DrawButton")[0]->Rect, (TRect{0, 0, w, h}));
  ASSERT_EQ(CallsOf("DrawDropDownArrow").size(), 1u);
  ASSERT_EQ(CallsOf("DrawImage").size(), 1u);
  ASSERT_EQ(CallsOf("DrawCaption").size(), 1u);
  const TRect arrow = CallsOf("DrawDropDownArrow")[0]->Rect;
  const TRect image = CallsOf("DrawImage")[0]->Rect;
  const TRect caption = CallsOf("DrawCaption")[0]->Rect;
  // Image and arrow side by side, level with each other, centred together
  // over the caption, which is centred below them.
  EXPECT_EQ(image.Width(), 16);
  // One pixel separates the image from the arrow.
  EXPECT_EQ(arrow.Left, image.Right + 1);
  EXPECT_EQ(arrow.Top, image.Top);
  EXPECT_EQ(arrow.Bottom, image.Bottom);
  // For something centred, left and right edge add up to the full width. If the arrow is 9 wide,
  // the pair takes 16 + 1 + 9 = 26 pixels and would run from 17 to 43, which adds up to 60. The
  // tolerance leaves room for rounding.
  EXPECT_NEAR(image.Left + arrow.Right, w, 2);
  EXPECT_GE(caption.Top, image.Bottom);
  EXPECT_NEAR(caption.Left + caption.Right, w, 1);
  // Compares the free space above the image with that below the caption, both counted from the
  // 2-pixel border, so image and caption are centred as one block.
  EXPECT_NEAR(image.Top - 2, h - 2 - caption.Bottom, 2);
}

TEST_F(VexaItemsTest, MenuRectanglesLeaveGutterAndArrowColumn) {
  auto* item = Add("Open\tCtrl+O", 0);
  MakeView(false);
  auto dc = MeasureDC();
  const Integer w = 200, h = 24;
  Paint(item, false, false, TSize{w, h});
  const Integer gutter = ppMenuGutterWidth(view->Find(item));
  auto captions = CallsOf("DrawCaption");
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0]->Text, "Open");
  // Left margin 1, space of 3 after the image, the gutter, and 4 before the caption: the same
  // parts that MenuSizesUseMarginsGutterAndShortcut adds up for the width.
  EXPECT_EQ(captions[0]->Rect.Left, 1 + 3 + gutter + 4);
  EXPECT_EQ(captions[0]->Rect.Width(), dc->TextWidth("Open"));
  EXPECT_TRUE(captions[0]->Format & DT_VCENTER);
  EXPECT_EQ(captions[1]->Text, "Ctrl+O");
  // The shortcut ends one row height (inside the margins) before the right edge.
  const Integer inner = h - 3 - 4;
  // With a height of 24 the inner height is 17, so the shortcut ends at 200 - 2 - 17 = 181 and
  // starts its own text width before that.
  EXPECT_EQ(captions[1]->Rect.Left, w - 2 - inner - dc->TextWidth("Ctrl+O"));
  EXPECT_FALSE(captions[1]->Rotated);
  // The image sits in a square cell of the line's height.
  const TRect image = CallsOf("DrawImage")[0]->Rect;
  // The cell begins at the left margin of 1 and is 24 pixels wide, so an image of 16 starts 4
  // pixels into it, at 5.
  EXPECT_EQ(image.Left, 1 + (h - 16) / 2);
  EXPECT_EQ(image.Width(), 16);
}

TEST_F(VexaItemsTest, HiddenKeyboardCuesHidePrefixes) {
  auto* item = Add("&Open");
  MakeView(false);
  // The settings are global to the process, so the copy is put back later in the test.
  const TSystemSettings saved = SystemSettings();
  TSystemSettings hidden = saved;
  hidden.KeyboardCuesAvailable = true;
  hidden.KeyboardCues = false;
  SetSystemSettings(hidden);
  struct Case {
    const char* name;
    bool hiddenAccels, accelsVisible, hide;
  } cases[] = {
      {"view hides accelerators", true, false, true},
      {"accelerators made visible", true, true, false},
      {"view shows accelerators", false, false, false},
  };
  for (const Case& c : cases) {
    // Prefixes are hidden when three things meet: the system does not show cues, the view has
    // vmHiddenAccels, and vfAccelsVisible is not set. Each case changes the view's share of this.
    view->SetStyle(c.hiddenAccels ? TppTBViewMode{vmHiddenAccels} : TppTBViewMode{});
    view->SetViewState(c.accelsVisible ? TppTBViewFlags{vfAccelsVisible} : TppTBViewFlags{});
    Paint(item);
    ASSERT_EQ(CallsOf("DrawCaption").size(), 1u) << c.name;
    EXPECT_EQ((CallsOf("DrawCaption")[0]->Format & DT_HIDEPREFIX) != 0, c.hide) << c.name;
  }
  SetSystemSettings(saved);
  // Repeats the first case's view setup after the system settings are restored, so the system's
  // setting alone makes the difference.
  view->SetStyle(TppTBViewMode{vmHiddenAccels});
  view->SetViewState({});
  Paint(item);
  EXPECT_EQ(CallsOf("DrawCaption")[0]->Format & DT_HIDEPREFIX, 0u) << "cues shown by the system";
}

TEST_F(VexaItemsTest, DrawImageHookRunsAfterTheTheme) {
  auto* item = Add("", 0);
  MakeView(true);
  TRect hookRect;
  TPoint hookOffset;
  Integer hookFlags = -1;
  item->SetOnDrawImage([&](TppTBCustomItem* i, TppTBItemViewer* v, TDC*, TRect r, TPoint o,
                           Integer flags) {
    EXPECT_EQ(i, item);
    EXPECT_EQ(v, view->Find(item));
    // The hook writes its own entry into the shared record, which makes its place among the
    // theme's calls visible.
    TCall c;
    c.Op = "OnDrawImage";
    gCalls.push_back(c);
    hookRect = r;
    hookOffset = o;
    hookFlags = flags;
  });
  item->SetChecked(true);
  // Selected, pushed and checked together, so that three separate bits must arrive in the hook's
  // flags.
  Paint(item, true, true);
  const std::vector<std::string> tail = {"DrawImage", "ImageOffset", "OnDrawImage"};
  auto ops = DrawOps();
  ASSERT_GE(ops.size(), 3u);
  // Only the end of the sequence matters here; CallOrderPerPaint covers what comes before.
  // ImageOffset is asked between the drawing and the hook, because its answer is passed to the
  // hook.
  EXPECT_EQ(std::vector<std::string>(ops.end() - 3, ops.end()), tail);
  EXPECT_EQ(hookRect, CallsOf("DrawImage")[0]->Rect);
  EXPECT_EQ(hookOffset, kImageOffset);
  EXPECT_EQ(hookFlags, ppVexaStateHot | ppVexaStatePressed | ppVexaStateChecked);

  // An index beyond the list draws nothing and calls no hook.
  item->SetImageIndex(5);
  Paint(item);
  EXPECT_TRUE(CallsOf("DrawImage").empty());
  EXPECT_TRUE(CallsOf("OnDrawImage").empty());
}

TEST_F(VexaItemsTest, AdjustFontHookSeesTheItemFont) {
  auto* item = Add("Open");
  // Bold comes from this option and italic from the font settings. Finding both in the hook shows
  // that it runs after the item has applied its own changes, so the hook has the last word.
  item->SetOptions({tboDefault});
  item->GetFontSettings()->SetItalic(tsTrue);
  MakeView(true);
  TFontStyles seen;
  Integer seenFlags = -1;
  item->SetOnAdjustFont([&](TppTBCustomItem*, TppTBItemViewer*, TFont* f, Integer flags) {
    seen = f->GetStyle();
    seenFlags = flags;
  });
  // Set after the view was made, and the item is neither selected nor checked, so the disabled bit
  // must arrive alone.
  item->SetEnabled(false);
  Paint(item);
  EXPECT_TRUE(seen.Contains(fsBold));
  EXPECT_TRUE(seen.Contains(fsItalic));
  EXPECT_EQ(seenFlags, ppVexaStateDisabled);
}

// A font hook that switches the theme: the rest of the measuring and
// painting goes to the new current theme, not to the one current when it
// began. (The test keeps the old instance alive, so a stale use shows as
// the old theme's sizes instead of touching freed memory.)
TEST_F(VexaItemsTest, ThemeSwitchedByTheFontHookTakesEffectAtOnce) {
  auto* item = Add("Open", -1, {ibOpensSubmenu, ibSplitButton});
  MakeView(true);
  TppVexaTheme* old = ppGetTheme("ItemsRecorder");
  ScopeExit release([&] { ppReleaseTheme(old); });
  // The hook runs again whenever the font is prepared. The flag limits the switch to the first run
  // and lets the test verify that it happened at all.
  bool armed = true;
  item->SetOnAdjustFont([&](TppTBCustomItem*, TppTBItemViewer*, TFont*, Integer) {
    if (!armed) return;
    armed = false;
    ppSetCurrentTheme("ItemsRecorderWide");
  });
  const TSize switching = Size(item);
  ASSERT_FALSE(armed);
  // The reference held on the old instance also makes this comparison reliable, since a freed
  // theme's address could be reused by the new one.
  ASSERT_NE(ppActiveTheme(), old);
  // The second measurement takes place entirely under the wide theme, so the two agree only if the
  // first one took its metrics after the switch.
  EXPECT_EQ(switching, Size(item));  // the wide theme's split part (20, not 13)

  // Back to the narrow theme, so that painting also begins under one theme and ends under the
  // other.
  ppSetCurrentTheme("ItemsRecorder");
  armed = true;
  Paint(item, false, false, TSize{60, 22});
  ASSERT_FALSE(armed);
  auto buttons = CallsOf("DrawButton");
  ASSERT_EQ(buttons.size(), 2u);
  // 60 - 20 = 40. With the narrow part of 13 the drop-down would start at 47.
  EXPECT_EQ(buttons[1]->Rect, (TRect{40, 0, 60, 22}));
}

TEST_F(VexaItemsTest, ViewerDecisions) {
  auto* split = Add("", 0, {ibOpensSubmenu, ibSplitButton});
  auto* sub = Add("", 0, {ibOpensSubmenu});
  auto* plain = Add("", 0);
  MakeView(true);
  TppTBItemViewer* sv = view->Find(split);
  // Nothing has laid out this view, so the bounds needed for the hit test are set by hand.
  sv->SetBoundsRect(TRect{0, 0, 36, 22});
  EXPECT_TRUE(sv->PointOnMainPart(22, 5));   // 36 - 13 = 23
  EXPECT_FALSE(sv->PointOnMainPart(23, 5));
  // An item that just opens a submenu has no main part at any point, while one without a submenu
  // is main part throughout.
  EXPECT_FALSE(view->Find(sub)->PointOnMainPart(1, 1));
  EXPECT_TRUE(view->Find(plain)->PointOnMainPart(1, 1));
  auto* vexaViewer = dynamic_cast<TppVexaItemViewer*>(sv);
  ASSERT_NE(vexaViewer, nullptr);
  // 1 is the kind answered in toolbar style; the popup menu further down expects 2.
  EXPECT_EQ(vexaViewer->GetItemKind(), 1);

  // A tool-box popup lays items out in toolbar style.
  MakeView(false, vaHorizontal, vkPopup | vkToolBoxPopup);
  EXPECT_TRUE(view->Find(plain)->UsesToolbarStyle());
  EXPECT_TRUE(view->Find(plain)->UsesToolbarSize());
  MakeView(false, vaHorizontal, vkPopup | vkPopupMenu);
  EXPECT_FALSE(view->Find(plain)->UsesToolbarStyle());
  EXPECT_EQ(dynamic_cast<TppVexaItemViewer*>(view->Find(plain))->GetItemKind(), 2);

  sub->SetToolBoxPopup(true);
  // A new view after the change, so the viewer sees the tool-box setting when it is asked for its
  // role.
  MakeView(true);
  EXPECT_EQ(view->Find(sub)->AccRole(), ppVexaRoleButtonDropDownGrid);
  EXPECT_EQ(view->Find(plain)->AccRole(), ppTBRolePushButton);
}

TEST_F(VexaItemsTest, AlwaysSelectFirstSelectsTheFirstEntry) {
  auto* parent = Add("File", -1, {ibOpensSubmenu});
  auto* alpha = new TppVexaItem(nullptr);
  alpha->SetCaption("Alpha");
  // The order of the two additions decides the result: alpha is the first entry, the one expected
  // to be selected.
  parent->Add(alpha);
  auto* beta = new TppVexaItem(nullptr);
  beta->SetCaption("Beta");
  parent->Add(beta);
  for (bool always : {false, true}) {
    parent->SetAlwaysSelectFirst(always);
    // Opened as by the mouse: no first-entry selection asked for.
    TComponentPtr<TppTBPopupWindow> win(
        parent->CreatePopup(nullptr, nullptr, false, false, false, TPoint{100, 100}, paLeft));
    ASSERT_TRUE(win);
    // The selection is read straight after creation, before any input could move it. The window
    // belongs to this round of the loop and is gone before the next one opens.
    TppTBItemViewer* selected = win->View()->Selected();
    if (always) {
      ASSERT_NE(selected, nullptr);
      EXPECT_EQ(selected->Item(), alpha);
    } else {
      EXPECT_EQ(selected, nullptr);
    }
  }
}

// ---- shared routines ------------------------------------------------------------------------------

TEST(VexaItemsRoutines, ItemStateFlags) {
  TppVexaItemState s;
  // A new record is not enabled, so the disabled bit is set without any further change.
  EXPECT_EQ(ppItemStateFlags(s), ppVexaStateDisabled);
  s.IsEnabled = true;
  // This highlight must not count as hot, which leaves an enabled record with no bit at all.
  s.Highlight = hlDisabledSelected;
  EXPECT_EQ(ppItemStateFlags(s), 0);
  s.Highlight = hlHot;
  s.IsPressed = true;
  s.IsChecked = true;
  // Hot, pressed and checked give 2 + 4 + 8 = 14, and the disabled bit 1 is absent.
  EXPECT_EQ(ppItemStateFlags(s), 0xE);
}

TEST(VexaItemsRoutines, AdjustPopupPosition) {
  struct Case {
    const char* name;
    bool submenu;
    TRect parent;
    Integer x, y, w, h;
    TRect wantParent;
    Integer wx, wy, ww, wh;
  } cases[] = {
      // Below a toolbar button: the popup moves up onto the button's edge.
      {"below", false, {10, 10, 50, 30}, 10, 30, 100, 80, {10, 10, 49, 29}, 10, 29, 99, 79},
      // To the right: one pixel left onto the opener.
      {"right", false, {10, 10, 50, 30}, 50, 10, 100, 80, {10, 10, 49, 29}, 49, 10, 99, 79},
      // Above: the opener's top at the popup's bottom moves it down.
      {"above", false, {10, 100, 50, 120}, 10, 20, 100, 80, {10, 100, 49, 119}, 10, 21, 99, 79},
      // To the left.
      {"left", false, {200, 10, 240, 30}, 100, 10, 100, 80, {200, 10, 239, 29}, 101, 10, 99, 79},
  };
  for (const Case& c : cases) {
    // In these cases the opener's rectangle and the popup both lose one pixel in width and height,
    // and the popup moves one pixel toward the opener. "Below" goes from Y 30 to 29 and from 100 x
    // 80 to 99 x 79, while the opener's right and bottom edges go from 50 and 30 to 49 and 29.
    TppTBPopupPlacement p;
    p.PositionAsSubmenu = c.submenu;
    p.ParentItemRect = c.parent;
    p.NCSize = TPoint{3, 4};
    p.X = c.x;
    p.Y = c.y;
    p.W = c.w;
    p.H = c.h;
    ppAdjustPopupPosition(p);
    EXPECT_EQ(p.ParentItemRect, c.wantParent) << c.name;
    EXPECT_EQ((TPoint{p.X, p.Y}), (TPoint{c.wx, c.wy})) << c.name;
    EXPECT_EQ((TSize{p.W, p.H}), (TSize{c.ww, c.wh})) << c.name;
    EXPECT_EQ(p.NCSize, (TPoint{0, 0})) << c.name;
    // Must give back the pixel that the adjustment took: 99 x 79 becomes 100 x 80 again. The two
    // routines work as a pair around the positioning.
    ppRestorePopupSize(p);
    EXPECT_EQ((TSize{p.W, p.H}), (TSize{c.w, c.h})) << c.name;
  }
  // A submenu is moved by the non-client size instead, 100 + 3 and 50 + 4, and keeps its own size.
  // The restore therefore has nothing to add, and the width stays 80.
  TppTBPopupPlacement sub;
  sub.PositionAsSubmenu = true;
  sub.NCSize = TPoint{3, 4};
  sub.X = 100;
  sub.Y = 50;
  sub.W = 80;
  ppAdjustPopupPosition(sub);
  EXPECT_EQ((TPoint{sub.X, sub.Y}), (TPoint{103, 54}));
  EXPECT_EQ(sub.NCSize, (TPoint{0, 0}));
  ppRestorePopupSize(sub);
  EXPECT_EQ(sub.W, 80);
}

TEST_F(VexaItemsTest, DrawThemedImageState) {
  // The low bits 1, 2, 4 and 8 ask for disabled, hot, pressed and checked. The higher bits choose
  // the view kind: none of them means a toolbar, 0x100 a dock panel, 0x200 the status bar, and
  // 0x300 leaves the view flags at 0. Only the toolbar case sets ifToolbarStyle.
  struct Case {
    Integer flags;
    Cardinal view, item;
    bool enabled, pressed, checked;
    Byte highlight;
  } cases[] = {
      {0, vkToolbar, ifToolbarStyle, true, false, false, hlNone},
      {0x1 | 0x100, vkDockPanel, 0, false, false, false, hlNone},
      {0x2 | 0x4 | 0x200, vkStatusBar, 0, true, true, false, hlHot},
      {0x8 | 0x300, 0, 0, true, false, true, hlNone},
  };
  auto dc = TDC::CreateMemoryDC(20, 20);
  for (const Case& c : cases) {
    // Each round must see its own single call, as the fixture's Paint is not used here.
    gCalls.clear();
    ppDrawThemedImage(*dc, TRect{1, 2, 17, 18}, images.get(), 0, c.flags);
    auto calls = CallsOf("DrawImage");
    ASSERT_EQ(calls.size(), 1u) << c.flags;
    const TppVexaItemState& s = calls[0]->State;
    EXPECT_EQ(s.ViewFlags, c.view) << c.flags;
    EXPECT_EQ(s.ItemFlags, c.item) << c.flags;
    EXPECT_EQ(s.IsEnabled, c.enabled) << c.flags;
    EXPECT_EQ(s.IsPressed, c.pressed) << c.flags;
    EXPECT_EQ(s.IsChecked, c.checked) << c.flags;
    EXPECT_EQ(s.Highlight, c.highlight) << c.flags;
    EXPECT_EQ(calls[0]->Rect, (TRect{1, 2, 17, 18}));
  }
}

// A windowed control that may answer the background colour query.
class TAnsweringControl : public TWindowedControl {
 public:
  explicit TAnsweringControl(TComponent* owner) : TWindowedControl(owner) {}
  // Off at first, so one control can be tested both with its own Color and with an answered one.
  bool answer = false;
  void WndProc(TMessage& m) override {
    if (m.Msg == ppVexaBackColorMsg && answer) {
      // The colour travels back in WParam, and the result of 1 tells the caller that it is there.
      m.WParam = 0x00FF00;
      m.Result = 1;
      return;
    }
    if (m.Msg == ppVexaViewFlagsMsg) {
      m.Result = vkPopup | vkListPopup;
      return;
    }
    TWindowedControl::WndProc(m);
  }
};

TEST_F(VexaItemsTest, WindowBackColorAndParentFill) {
  EXPECT_EQ(ppWindowBackColor(nullptr), clBtnFace);
  TForm form(nullptr);
  form.SetColor(0x0000FF);
  EXPECT_EQ(ppWindowBackColor(&form), 0x0000FF);
  // An MDI form answers button face even though its Color is still red. The style is put back
  // below, because the fill at the end needs the form's own colour.
  form.SetFormStyle(fsMDIForm);
  EXPECT_EQ(ppWindowBackColor(&form), clBtnFace);
  form.SetFormStyle(fsNormal);

  auto* control = new TAnsweringControl(&form);
  control->SetColor(0xFF0000);
  EXPECT_EQ(ppWindowBackColor(control), 0xFF0000);
  // The answer to the message takes precedence over the control's Color, which stays set to
  // 0xFF0000.
  control->answer = true;
  EXPECT_EQ(ppWindowBackColor(control), 0x00FF00);
  EXPECT_EQ(ppControlViewFlags(control), vkPopup | vkListPopup);
  EXPECT_EQ(ppControlViewFlags(nullptr), 0u);

  // Without a parent: button face; under a plain form: the form's colour.
  auto dc = TDC::CreateMemoryDC(4, 4);
  ppFillFromParent(control, *dc, TRect{0, 0, 4, 4});
  EXPECT_EQ(dc->GetPixels(1, 1), ColorToRGB(clBtnFace));
  control->SetParent(&form);
  // Narrower than the canvas on purpose: column 3 keeps the button face from the fill before and
  // shows that nothing is painted outside the rectangle.
  ppFillFromParent(control, *dc, TRect{0, 0, 2, 4});
  EXPECT_EQ(dc->GetPixels(0, 0), 0x0000FF);
  EXPECT_EQ(dc->GetPixels(3, 0), ColorToRGB(clBtnFace));  // outside R
}

// A windowed parent that marks one point of its client area when asked to
// erase, and answers that it did.
class TMarkingParent : public TWindowedControl {
 public:
  explicit TMarkingParent(TComponent* owner) : TWindowedControl(owner) {}
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_ERASEBKGND) {
      // The message carries the canvas itself as a TDC pointer in WParam. The point is given in
      // the parent's client coordinates, so where it lands shows how the caller shifted the
      // origin.
      reinterpret_cast<TDC*>(m.WParam)->SetPixels(11, 22, 0x0000FF);
      m.Result = 1;
      return;
    }
    TWindowedControl::WndProc(m);
  }
};

// A dock that leaves erasing to others and records its background calls.
class TRecordingDock : public TppTBDock {
 public:
  explicit TRecordingDock(TComponent* owner) : TppTBDock(owner) {}
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_ERASEBKGND) {
      // Zero says that nothing was erased, which sends the caller on to its next way of filling,
      // the dock's DrawBackground.
      m.Result = 0;
      return;
    }
    TppTBDock::WndProc(m);
  }
  void DrawBackground(TDC& dc, const TRect& r) override {
    ++calls;
    // Taken during the call, because the caller moves the origin back afterwards.
    origin = dc.GetWindowOrg();
    area = r;
  }
  int calls = 0;
  TPoint origin;
  TRect area;
};

TEST_F(VexaItemsTest, ParentFillAsksTheParentFirstAtTheControlsOrigin) {
  TForm form(nullptr);
  // A colour the canvas does not start with, so a fill from the form after the parent's answer
  // would be seen at (0, 0).
  form.SetColor(0x00FF00);
  auto* parent = new TMarkingParent(&form);
  parent->SetParent(&form);
  parent->SetBounds(0, 0, 100, 100);
  auto* control = new TAnsweringControl(&form);
  control->SetParent(parent);
  // Placed at 10, 20, so the parent's point (11, 22) falls on (1, 2) of the control's canvas.
  control->SetBounds(10, 20, 8, 8);
  auto dc = TDC::CreateMemoryDC(8, 8);
  ppFillFromParent(control, *dc, TRect{0, 0, 8, 8});
  EXPECT_EQ(dc->GetPixels(1, 2), 0x0000FF);  // the parent's (11, 22)
  EXPECT_EQ(dc->GetPixels(0, 0), clWhite);   // nothing else painted
  // The shift of the origin is temporary; the canvas must come back as it was handed in.
  EXPECT_EQ(dc->GetWindowOrg(), (TPoint{0, 0}));
}

TEST_F(VexaItemsTest, ParentFillUnderADockDrawsTheDockBackground) {
  TForm form(nullptr);
  auto* dock = new TRecordingDock(&form);
  dock->SetParent(&form);
  auto* control = new TAnsweringControl(&form);
  control->SetParent(dock);
  control->SetBounds(4, 3, 8, 8);
  auto dc = TDC::CreateMemoryDC(8, 8);
  ppFillFromParent(control, *dc, TRect{1, 1, 6, 6});
  EXPECT_EQ(dock->calls, 1);
  // The origin is the control's position in the dock, so the dock can draw its background in its
  // own alignment, while the area stays in the control's coordinates.
  EXPECT_EQ(dock->origin, (TPoint{4, 3}));
  EXPECT_EQ(dock->area, (TRect{1, 1, 6, 6}));
  EXPECT_EQ(dc->GetWindowOrg(), (TPoint{0, 0}));
}

TEST_F(VexaItemsTest, ParentFillOnATabSheetDrawsTheStyledBody) {
  TForm form(nullptr);
  form.SetColor(0x00FF00);
  auto* sheet = new TTabSheet(&form);
  sheet->SetParent(&form);
  sheet->SetBounds(0, 0, 120, 90);
  sheet->SetColor(0x00FF00);
  auto* control = new TAnsweringControl(&form);
  control->SetParent(sheet);
  control->SetBounds(5, 7, 8, 8);
  auto dc = TDC::CreateMemoryDC(8, 8);
  {
    // The simulated visual styles last as long as this block, which lets the second fill below run
    // without them.
    themetest::TFakeVisualStylesScope styles;
    ASSERT_TRUE(ppVisualStylesInUse);
    styles->DrawColor = 0xFF0000;
    ppFillFromParent(control, *dc, TRect{0, 0, 8, 8});
    auto tab = styles->DrawnOf("TAB");
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0].Part, 10);
    EXPECT_EQ(tab[0].State, 0);
    // The whole client area of the sheet, shifted by the control's position of 5, 7. The body is
    // drawn as one piece with the control showing its part of it, instead of being squeezed into
    // the control.
    EXPECT_EQ(tab[0].Rect, (TRect{-5, -7, sheet->GetClientWidth() - 5, sheet->GetClientHeight() - 7}));
  }
  // Without visual styles: the sheet's colour.
  ppFillFromParent(control, *dc, TRect{0, 0, 8, 8});
  EXPECT_EQ(dc->GetPixels(3, 3), 0x00FF00);
}

TEST_F(VexaItemsTest, FlushPopupsAdjustTheInheritedPlacement) {
  auto* item = Add("File", -1, {ibOpensSubmenu});
  TAnsweringControl* none = nullptr;
  (void)none;
  MakeView(true);
  TppTBPopupPlacement p;
  p.ParentItemRect = TRect{10, 10, 50, 30};
  // Large enough that a popup of 100 x 80 at this place fits and need not be moved to stay on the
  // screen.
  p.MonitorRect = TRect{0, 0, 1024, 768};
  p.X = 10;
  p.Y = 30;
  p.W = 100;
  p.H = 80;
  p.NCSize = TPoint{3, 3};
  // Both runs start from equal copies of p, since PositionPopup changes the placement it is given.
  // The plain run gives the values to compare with, so the test does not fix the inherited result
  // itself.
  TppTBPopupPlacement plain = p;
  item->PositionPopup(nullptr, nullptr, plain);
  // Set between the two calls, so the metric is the only difference between them.
  TRecorderTheme::flush_ = true;
  TppTBPopupPlacement flush = p;
  item->PositionPopup(nullptr, nullptr, flush);
  // The popup's own size comes back; it starts one pixel higher, on the
  // opener's bottom edge.
  EXPECT_EQ(flush.W, plain.W);
  EXPECT_EQ(flush.H, plain.H);
  EXPECT_EQ(flush.Y, plain.Y - 1);
  EXPECT_TRUE(flush.PlaySound);
}

}  // namespace
