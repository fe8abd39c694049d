// Item viewers: sizes of the plain look (exact where they do not depend on
// the font, from the font's metrics where they do), decisions, hints, hit
// testing and a few painted pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBView.h"
#include "tests/toolbar/ToolbarTestSupport.h"

namespace {

// An item with behaviour bits of the test's choice.
using tbtest::TStyledItem;

// Builds a small item tree under one root, shows it in a view that is either a toolbar or a popup
// menu, and checks what the item viewers measure, answer and paint. A test adds items to the root
// first, then calls MakeView, and looks up viewers in that view. Tests that need bounds or pixels
// call EnsureLayout before reading BoundsRect. Expected sizes are fixed numbers where only images
// count, and are computed from the measured font where text counts. Painting tests draw a single
// viewer into a memory bitmap and compare its pixels with system colours.
struct ViewerFixture : ::testing::Test {
  TFixedSystemLook look;
  // No picture is added to this list, so image index 0 only makes the viewers reserve and report
  // an image. It is declared before the view and therefore outlives both the view and the root.
  std::unique_ptr<TImageList> images = std::make_unique<TImageList>(nullptr);  // 16 x 16
  TppTBRootItem* root = new TppTBRootItem(nullptr);
  std::unique_ptr<TppTBView> view;

  // The view was built on root's items, so it has to go before root is deleted.
  ~ViewerFixture() override {
    view.reset();
    delete root;
  }

  // A view of the root's children: a toolbar or a popup.
  TppTBView& MakeView(bool toolbar, TppTBViewAxis axis = vaHorizontal) {
    // Replaces the previous view, so viewers found in the old one must not be used afterwards;
    // look them up again with Find.
    view = std::make_unique<TppTBView>(nullptr, nullptr, root, nullptr, toolbar, false, true);
    view->SetOrientation(axis);
    return *view;
  }

  // An image index of -1 means no image. Returns the item it was given, so that a test can create,
  // add and keep it in one expression.
  TppTBCustomItem* Add(TppTBCustomItem* item, const std::string& caption = "", Integer image = -1) {
    item->SetCaption(caption);
    item->SetImageIndex(image);
    root->Add(item);
    return item;
  }

  std::unique_ptr<TDC> MeasureDC() { return tbtest::MeasureDC(*view); }
  // Measures in the current view, so MakeView must have run; the same item gives different sizes
  // in a toolbar and in a menu.
  TSize Size(TppTBCustomItem* item) { return tbtest::ItemSize(*view, item); }
};

// The caption is set but not shown, because a toolbar button with an image hides it by default;
// that keeps the font out of the result. The 16 x 16 image gives 23 x 22. A split button adds 11
// to the width (34), a drop-down arrow adds 8 (31), and on a vertical toolbar those 8 go to the
// height instead (30).
TEST_F(ViewerFixture, ToolbarSizesWithoutTextDoNotDependOnTheFont) {
  root->SetSubMenuImages(images.get());
  struct Case {
    const char* name;
    TppTBItemBehaviour style;
    TppTBItemOptions options;
    TppTBViewAxis axis;
    TSize size;
  } cases[] = {
      {"image only", {}, {}, vaHorizontal, {23, 22}},
      {"split button", {ibOpensSubmenu, ibSplitButton}, {}, vaHorizontal, {34, 22}},
      {"drop-down arrow", {ibOpensSubmenu}, {tboDropdownArrow}, vaHorizontal, {31, 22}},
      {"drop-down arrow, vertical", {ibOpensSubmenu}, {tboDropdownArrow}, vaVertical, {23, 30}},
      {"submenu without arrow", {ibOpensSubmenu}, {}, vaHorizontal, {23, 22}},
  };
  // Each case needs a new item and then a new view, since the behaviour bits are given to the
  // item's constructor and the axis to MakeView.
  for (const Case& c : cases) {
    root->Clear();
    auto* item = Add(new TStyledItem(c.style), "&Caption", 0);
    item->SetOptions(c.options);
    MakeView(true, c.axis);
    EXPECT_EQ(Size(item), c.size) << c.name;
  }
}

// In a menu the separator asks for no width, so it cannot widen the popup, and takes two thirds of
// the text height rounded up: a text height of 13 gives (26 + 2) / 3 = 9.
TEST_F(ViewerFixture, SeparatorSizes) {
  auto* sep = Add(new TppTBSeparatorItem(nullptr));
  MakeView(true);
  EXPECT_EQ(Size(sep), (TSize{6, 6}));
  MakeView(false);
  auto dc = MeasureDC();
  const Integer h = ppMeasureTextHeight(*dc);
  EXPECT_EQ(Size(sep), (TSize{0, (2 * h + 2) / 3}));
}

// The ampersand takes no width, and the part after the tab is measured as a separate shortcut
// column. With a row height h of 17, a menu entry is its caption plus 23 for the image column and
// 17 for the arrow column.
TEST_F(ViewerFixture, TextSizesFollowTheFontMetrics) {
  auto* plain = Add(new TppTBCustomItem(nullptr), "&Open");
  auto* withShortcut = Add(new TppTBCustomItem(nullptr), "&Save\tCtrl+S");
  MakeView(false);
  auto dc = MeasureDC();
  TTextMetric tm;
  dc->GetTextMetrics(tm);
  const Integer h = tm.tmHeight + tm.tmExternalLeading + 4;
  const Integer open = dc->TextWidth("Open");
  // Caption, image column (square without images) + 6, arrow column.
  EXPECT_EQ(Size(plain), (TSize{open + (h + 6) + h, h}));
  const Integer save = dc->TextWidth("Save");
  // The shortcut adds its own width and a gap of h - 6, which is 11 for a row of 17.
  EXPECT_EQ(Size(withShortcut), (TSize{save + (h + 6) + dc->TextWidth("Ctrl+S") + h - 6 + h, h}));

  MakeView(true);
  // On a toolbar the caption gets 6 pixels on either side and 6 in height altogether, without
  // image or arrow columns.
  EXPECT_EQ(Size(plain), (TSize{6 + open + 6, 6 + tm.tmHeight}));
}

// The item has no image of its own, yet the column is reserved because the menu has an image list.
// Here ppMulDiv(19, 43, 43) gives 19, so the width is the caption + 19 + 6 + 43 for the arrow
// column.
TEST_F(ViewerFixture, MenuImageColumnScalesWithTheRowHeight) {
  images->SetHeight(40);  // taller than any text row: the row is 43 high
  root->SetSubMenuImages(images.get());
  auto* item = Add(new TppTBCustomItem(nullptr), "X");
  MakeView(false);
  auto dc = MeasureDC();
  const Integer column = ppMulDiv(16 + 3, 43, 40 + 3);
  EXPECT_EQ(Size(item), (TSize{dc->TextWidth("X") + column + 6 + 43, 43}));
}

// A toolbar button shows its image alone by default and falls back to the caption when it has no
// image. Menu entries show the caption in both modes tried here; nbdmTextOnlyInMenus drops the
// image in a menu but not on a toolbar. No image list is set, so the answers follow from the image
// index and the mode alone.
TEST_F(ViewerFixture, CaptionAndImageDecisions) {
  struct Case {
    bool toolbar;
    Integer image;
    TppTBItemDisplayMode mode;
    bool caption, showsImage;
  } cases[] = {
      {true, 0, nbdmDefault, false, true},          {true, -1, nbdmDefault, true, false},
      {true, 0, nbdmTextOnly, true, false},         {true, 0, nbdmImageAndText, true, true},
      {true, 0, nbdmTextOnlyInMenus, false, true},  {false, 0, nbdmTextOnlyInMenus, true, false},
      {false, 0, nbdmDefault, true, true},
  };
  for (const Case& c : cases) {
    root->Clear();
    auto* item = Add(new TppTBCustomItem(nullptr), "Text", c.image);
    item->SetDisplayMode(c.mode);
    MakeView(c.toolbar);
    TppTBItemViewer* v = view->Find(item);
    EXPECT_EQ(v->ShowsCaption(), c.caption) << c.toolbar << " " << c.image << " " << c.mode;
    EXPECT_EQ(v->ShowsImage(), c.showsImage) << c.toolbar << " " << c.image << " " << c.mode;
  }
}

// An explicit hint wins, cut at the bar. Otherwise the caption serves, without its ampersand and
// without a trailing "..." or colon. tboNoAutoHint turns that fallback off, and an item that only
// opens a submenu gets no hint, while a split button does.
TEST_F(ViewerFixture, HintTextFromTheCaption) {
  auto* dots = Add(new TppTBCustomItem(nullptr), "&Open...");
  auto* colon = Add(new TppTBCustomItem(nullptr), "Na&me:");
  auto* hinted = Add(new TppTBCustomItem(nullptr), "Print");
  hinted->SetHint("Print it|Prints the report");
  auto* noAuto = Add(new TppTBCustomItem(nullptr), "Close...");
  noAuto->SetOptions({tboNoAutoHint});
  auto* submenu = Add(new TStyledItem({ibOpensSubmenu}), "&View");
  auto* split = Add(new TStyledItem({ibOpensSubmenu, ibSplitButton}), "&Zoom");
  MakeView(false);
  EXPECT_EQ(view->Find(dots)->GetHintText(), "Open");
  EXPECT_EQ(view->Find(colon)->GetHintText(), "Name");
  EXPECT_EQ(view->Find(hinted)->GetHintText(), "Print it");
  EXPECT_EQ(view->Find(noAuto)->GetHintText(), "");
  EXPECT_EQ(view->Find(submenu)->GetHintText(), "");
  EXPECT_EQ(view->Find(split)->GetHintText(), "Zoom");
}

// The arrow part takes the last 11 of the 34 pixels, so x = 22 is the last column of the main part
// and x = 23 the first of the arrow. A pure submenu item has no main part at all, and a plain item
// is main part from its first pixel.
TEST_F(ViewerFixture, MainPartOfSplitItems) {
  auto* split = Add(new TStyledItem({ibOpensSubmenu, ibSplitButton}), "", 0);
  auto* submenu = Add(new TStyledItem({ibOpensSubmenu}), "", 0);
  auto* plain = Add(new TppTBCustomItem(nullptr), "", 0);
  root->SetSubMenuImages(images.get());
  MakeView(true);
  view->EnsureLayout();
  TppTBItemViewer* v = view->Find(split);
  ASSERT_EQ(v->BoundsRect().Width(), 34);
  EXPECT_TRUE(v->PointOnMainPart(22, 5));
  EXPECT_FALSE(v->PointOnMainPart(23, 5));
  EXPECT_FALSE(view->Find(submenu)->PointOnMainPart(0, 0));
  EXPECT_TRUE(view->Find(plain)->PointOnMainPart(0, 0));
}

// The role depends on the view as well as on the item: the same submenu item is a button on a
// toolbar and a menu item once the style holds vmMenuBar. The style is changed on the existing
// view, so the role has to be worked out at the time of the call.
TEST_F(ViewerFixture, AccessibleRoles) {
  auto* plain = Add(new TppTBCustomItem(nullptr), "A");
  auto* submenu = Add(new TStyledItem({ibOpensSubmenu}), "B");
  auto* sep = Add(new TppTBSeparatorItem(nullptr));
  auto* ctl = Add(new TppTBControlItem(nullptr));
  MakeView(true);
  EXPECT_EQ(view->Find(plain)->AccRole(), ppTBRolePushButton);
  EXPECT_EQ(view->Find(submenu)->AccRole(), ppTBRoleButtonMenu);
  EXPECT_EQ(view->Find(sep)->AccRole(), ppTBRoleSeparator);
  EXPECT_EQ(view->Find(ctl)->AccRole(), ppTBRoleClient);
  view->SetStyle({vmMenuBar});
  EXPECT_EQ(view->Find(submenu)->AccRole(), ppTBRoleMenuItem);
  MakeView(false);
  EXPECT_EQ(view->Find(plain)->AccRole(), ppTBRoleMenuItem);
}

TEST_F(ViewerFixture, SelectEventsAndExecution) {
  auto* item = Add(new TppTBCustomItem(nullptr), "A");
  std::vector<bool> events;
  item->SetOnSelect([&](TppTBCustomItem*, TppTBItemViewer*, bool selecting) { events.push_back(selecting); });
  MakeView(false);
  TppTBItemViewer* v = view->Find(item);
  view->Select(v, false);
  // Selecting nothing deselects the current viewer, which is what sends the second event, with
  // false.
  view->Select(nullptr, false);
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
  // Execute leaves a record of the click in the view's done action, and the checks read it there.
  // ClickFromPopup is true because the view was made as a popup.
  v->Execute(false);
  EXPECT_EQ(view->DoneActionData().DoneAction, lrClick);
  EXPECT_EQ(view->DoneActionData().ClickItem, item);
  EXPECT_TRUE(view->DoneActionData().ClickFromPopup);
}

// Paints one viewer into a bitmap filled with the button face colour.
struct Painted {
  std::unique_ptr<TDC> dc;
  // Converts the pixel to plain RGB so that it can be compared with GetSysColor values.
  Integer Pixel(Integer x, Integer y) { return ColorToRGB(dc->GetPixels(x, y)); }
};

// The bitmap has exactly the viewer's size and the viewer is painted at its origin, so pixel
// coordinates in the tests count from the viewer's own corner. The layout must be done first, or
// the bounds used here are not valid.
Painted PaintViewer(TppTBItemViewer* v, bool selected, bool pushed) {
  Painted p;
  const TRect r = v->BoundsRect();
  p.dc = TDC::CreateMemoryDC(r.Width(), r.Height());
  p.dc->FillRect(Rect(0, 0, r.Width(), r.Height()), clBtnFace);
  // A clear brush keeps text output from filling its background, so pixels that are not drawn on
  // keep the face colour.
  p.dc->GetBrush()->SetStyle(bsClear);
  p.dc->GetFont()->SetColor(clBtnText);
  v->Paint(*p.dc, Rect(0, 0, r.Width(), r.Height()), selected, pushed, false);
  return p;
}

// The button is 23 pixels wide, so columns 0 and 22 are its outer edges. Row 5 is clear of the
// corners, where the light and dark edges meet.
TEST_F(ViewerFixture, ToolbarButtonEdges) {
  root->SetSubMenuImages(images.get());
  auto* item = Add(new TppTBCustomItem(nullptr), "", 0);
  MakeView(true);
  view->EnsureLayout();
  TppTBItemViewer* v = view->Find(item);
  // The mask leaves the system colour index, which is what GetSysColor takes.
  const Integer face = GetSysColor(clBtnFace & 0xFF);
  const Integer highlight = GetSysColor(clBtnHighlight & 0xFF);
  const Integer shadow = GetSysColor(clBtnShadow & 0xFF);
  // Not selected: no frame. Selected: raised (highlight top-left, shadow
  // bottom-right). Pushed: sunken.
  Painted idle = PaintViewer(v, false, false);
  EXPECT_EQ(idle.Pixel(0, 0), face);
  Painted hot = PaintViewer(v, true, false);
  EXPECT_EQ(hot.Pixel(0, 5), highlight);
  EXPECT_EQ(hot.Pixel(22, 5), shadow);
  Painted down = PaintViewer(v, true, true);
  EXPECT_EQ(down.Pixel(0, 5), shadow);
  EXPECT_EQ(down.Pixel(22, 5), highlight);
}

// The checkerboard may start with either colour, so the test accepts both orders. It asks only
// that horizontal neighbours differ and that diagonal neighbours, (2, 1) and (3, 2), are equal.
TEST_F(ViewerFixture, CheckedToolbarButtonIsDithered) {
  root->SetSubMenuImages(images.get());
  auto* item = Add(new TppTBCustomItem(nullptr), "", 0);
  item->SetChecked(true);
  MakeView(true);
  view->EnsureLayout();
  Painted p = PaintViewer(view->Find(item), false, false);
  const Integer face = GetSysColor(clBtnFace & 0xFF);
  const Integer highlight = GetSysColor(clBtnHighlight & 0xFF);
  // Inside the sunken frame: a checkerboard of face and highlight.
  const Integer a = p.Pixel(2, 1), b = p.Pixel(3, 1);
  EXPECT_NE(a, b);
  EXPECT_TRUE((a == face && b == highlight) || (a == highlight && b == face));
  EXPECT_EQ(p.Pixel(2, 1), p.Pixel(3, 2));
}

TEST_F(ViewerFixture, CheckedMenuEntryWithoutImageGetsACheckMark) {
  auto* item = Add(new TppTBCustomItem(nullptr), "Grid");
  item->SetChecked(true);
  MakeView(false);
  view->EnsureLayout();
  TppTBItemViewer* v = view->Find(item);
  Painted p = PaintViewer(v, false, false);
  const Integer h = v->BoundsRect().Height();
  // The image column is h wide; moved by (1, 1) for the checked look.
  const Integer cx = (1 + h + 1) / 2 - 2, cy = (1 + h + 1) / 2 + 1;
  const Integer text = GetSysColor(clBtnText & 0xFF);
  // For a row height of 17 the two points are (7, 10) and (9, 8), both on the rising stroke of the
  // check mark.
  EXPECT_EQ(p.Pixel(cx, cy), text);
  EXPECT_EQ(p.Pixel(cx + 2, cy - 2), text);
}


TEST_F(ViewerFixture, SubmenuArrowIsPaintedOnlyWhereTheGlyphIs) {
  auto* item = Add(new TStyledItem({ibOpensSubmenu}), "More");
  MakeView(false);
  view->EnsureLayout();
  TppTBItemViewer* v = view->Find(item);
  Painted p = PaintViewer(v, false, false);
  const TRect r = v->BoundsRect();
  const Integer cw = GetSystemMetrics(SM_CXMENUCHECK), ch = GetSystemMetrics(SM_CYMENUCHECK);
  // The glyph's box has the system's menu check size, touches the right edge and is centred in the
  // row's height.
  const Integer x0 = r.Width() - cw, y0 = (r.Height() - ch) / 2;
  const Integer face = GetSysColor(clBtnFace & 0xFF);
  const Integer text = GetSysColor(clBtnText & 0xFF);
  Integer glyph = 0, background = 0;
  for (Integer y = y0; y < y0 + ch; ++y)
    for (Integer x = x0; x < x0 + cw; ++x) {
      const Integer c = p.Pixel(x, y);
      if (c == text) ++glyph;
      if (c == face) ++background;
    }
  // A small arrow in the font colour on the untouched background.
  EXPECT_GT(glyph, 3);
  EXPECT_LT(glyph, cw * ch / 2);
  // Every pixel is either text or face colour, so a glyph that brought its own background or a
  // third colour into the box would fail here.
  EXPECT_EQ(glyph + background, cw * ch);
  EXPECT_EQ(p.Pixel(x0, y0), face);
}


// The bounding box (inclusive) of the pixels in area that are not the
// background colour.
TRect InkBox(Painted& p, const TRect& area, Integer background) {
  // Starts inside out, so an area without ink comes back with Right less than Left. Callers test
  // for that before they use the box.
  TRect box{area.Right, area.Bottom, area.Left - 1, area.Top - 1};
  for (Integer y = area.Top; y < area.Bottom; ++y)
    for (Integer x = area.Left; x < area.Right; ++x)
      if (p.Pixel(x, y) != background) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x);
        box.Bottom = std::max(box.Bottom, y);
      }
  return box;
}

// The button is 31 x 22, so the arrow spans columns 22 to 26 and rows 10 to 12, with its tip at
// (24, 12).
TEST_F(ViewerFixture, DropDownArrowSitsAtTheRightEdgeAndMovesWithThePush) {
  root->SetSubMenuImages(images.get());
  auto* item = Add(new TStyledItem({ibOpensSubmenu}), "", 0);
  item->SetOptions({tboDropdownArrow});
  MakeView(true);
  view->EnsureLayout();
  TppTBItemViewer* v = view->Find(item);
  const TRect r = v->BoundsRect();
  ASSERT_EQ(r.Width(), 23 + ppTBDropdownArrowWidth);
  const Integer face = GetSysColor(clBtnFace & 0xFF);
  // The arrow's column lies right of the image, inside the frame.
  const TRect column = Rect(r.Width() - ppTBDropdownArrowWidth - 3, 1, r.Width() - 1, r.Height() - 1);
  Painted idle = PaintViewer(v, false, false);
  const TRect arrow = InkBox(idle, column, face);
  ASSERT_GE(arrow.Right, arrow.Left);
  // A small triangle, centred across the button, its point down.
  EXPECT_EQ(arrow.Right - arrow.Left, 4);
  EXPECT_EQ(arrow.Bottom - arrow.Top, 2);
  EXPECT_EQ(arrow.Top, r.Height() / 2 - 1);
  EXPECT_EQ(arrow.Left, r.Width() - 7 - 2);
  EXPECT_EQ(idle.Pixel(arrow.Left + 2, arrow.Bottom), GetSysColor(clBtnText & 0xFF));
  // Pushed, it moves one pixel right and down with the face.
  Painted down = PaintViewer(v, true, true);
  const TRect pushed = InkBox(down, column, face);
  EXPECT_EQ(pushed.Left, arrow.Left + 1);
  EXPECT_EQ(pushed.Top, arrow.Top + 1);
}

// The space right of the shortcut is one row height, the column kept for submenu arrows, even
// though this entry has no submenu.
TEST_F(ViewerFixture, MenuShortcutEndsOneRowBeforeTheRightEdge) {
  auto* item = Add(new TppTBCustomItem(nullptr), "O");
  item->SetShortCut(0x4000 | 'O');
  const std::string shortcut = item->FormatShortCut();
  ASSERT_FALSE(shortcut.empty());
  MakeView(false);
  view->EnsureLayout();
  TppTBItemViewer* v = view->Find(item);
  const TRect r = v->BoundsRect();
  Painted p = PaintViewer(v, false, false);
  // Measured in the DC that was just painted on, so the width belongs to the font the shortcut was
  // drawn with.
  const Integer width = p.dc->TextWidth(shortcut);
  const Integer face = GetSysColor(clBtnFace & 0xFF);
  // Right of the caption only the shortcut is drawn.
  const Integer start = r.Width() - r.Height() - width;
  // The area begins 4 pixels early so that ink left of the expected start is caught. The checks
  // below allow 2 or 3 pixels at the ends, since letters need not fill their full advance width.
  const TRect ink = InkBox(p, Rect(start - 4, 0, r.Width(), r.Height()), face);
  ASSERT_GE(ink.Right, ink.Left);
  EXPECT_GE(ink.Left, start);
  EXPECT_LE(ink.Left, start + 2);
  EXPECT_LT(ink.Right, r.Width() - r.Height());
  EXPECT_GE(ink.Right, r.Width() - r.Height() - 3);
}

// Turning a caption swaps the roles of its measures: the upright one is 6 + width + 6 wide and 6 +
// text height high, the turned one 6 + text height wide and 6 + width + 6 high.
TEST_F(ViewerFixture, VerticalToolbarsTurnCaptionsUnlessAsked) {
  auto* turned = Add(new TppTBCustomItem(nullptr), "&Text");
  auto* upright = Add(new TppTBCustomItem(nullptr), "&Text");
  upright->SetOptions({tboNoRotation});
  MakeView(true, vaVertical);
  EXPECT_TRUE(view->Find(turned)->DrawsVertically());
  EXPECT_FALSE(view->Find(upright)->DrawsVertically());
  auto dc = MeasureDC();
  const Integer uprightWidth = ppMeasureTextWidth(*dc, "&Text", true);
  const Integer uprightHeight = ppMeasureTextHeight(*dc);
  EXPECT_EQ(Size(upright), (TSize{6 + uprightWidth + 6, 6 + uprightHeight}));
  Integer w = 0, h = 0;
  {
    // Selected only for this block, and after the upright measurements, which need the normal font
    // in the same DC.
    TppSelectVerticalFont vertical(*dc);
    w = ppMeasureTextHeight(*dc);
    h = ppMeasureTextWidth(*dc, "&Text", true);
  }
  EXPECT_EQ(Size(turned), (TSize{6 + w, 6 + h + 6}));
}

}  // namespace
