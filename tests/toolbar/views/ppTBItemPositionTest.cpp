// Placing popups next to their openers on a 1024 x 768 monitor.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "toolbar/items/ppTBItem.h"
#include "toolbar/views/ppTBPopup.h"

namespace {

// Checks the arithmetic that places a popup beside its opener, with no window created. Each table
// row holds an opener, a starting position, a popup size and the expected result. Places copies a
// row into a placement record and an opener description, lets ppTBCalcPopupPosition change the
// record in place, and compares position, animation direction and the returned flip flag.
// Coordinates are screen pixels on one 1024 x 768 monitor with its origin at 0, 0.
struct PlaceCase {
  const char* name;
  bool submenu;
  bool hasParentView;
  bool parentVertical;
  TPopupAlignment alignment;
  // True when the parent menu itself opened to the left; the calculation then tries the left side
  // first, even where the right has room.
  bool opposite;
  // Context menus have no opening button, so their rows use a rectangle of no size at the clicked
  // point.
  TRect opener;
  TPoint start;  // position before placing
  Integer w, h;
  // CountObscured answers `obscuredBelow` for y == opener.Bottom, else 0.
  Integer obscuredBelow;
  TPoint want;
  Integer wantAnim;
  bool wantFlipped;
};

// Limits come from the monitor: a 150 wide popup can start at 1024 - 150 = 874 at most. Submenus
// overlap their opener by the 3 pixel frame: opening left from 800 gives 800 - 150 + 3 = 653, and
// ending level with an opener whose bottom is 720 gives 720 + 3 - 100 = 623. In wantAnim, 1 goes
// with opening left, 2 right, 4 down and 8 up; 5 and 6 are sums.
const PlaceCase kCases[] = {
    {"drop-down fits below", false, true, false, paLeft, false, {100, 50, 123, 72}, {100, 72},
     150, 200, 0, {100, 72}, 4, false},
    {"drop-down near the bottom opens above", false, true, false, paLeft, false,
     {100, 700, 123, 722}, {100, 722}, 150, 200, 0, {100, 500}, 8, false},
    {"drop-down at the right edge moves left", false, true, false, paLeft, false,
     {1000, 50, 1023, 72}, {1000, 72}, 150, 200, 0, {874, 72}, 4, false},
    {"drop-down goes above when that hides fewer buttons", false, true, false, paLeft, false,
     {100, 50, 123, 72}, {100, 72}, 150, 40, 2, {100, 10}, 8, false},
    {"context menu at the right edge opens leftwards", false, false, false, paLeft, false,
     {1000, 100, 1000, 100}, {1000, 100}, 150, 200, 0, {850, 100}, 5, false},
    {"right-aligned context menu left of the monitor moves right", false, false, false,
     paRight, false, {100, 100, 100, 100}, {-50, 100}, 150, 200, 0, {100, 100}, 6, false},
    {"centred context menu at the right edge", false, false, false, paCenter, false,
     {1000, 100, 1000, 100}, {925, 100}, 150, 200, 0, {874, 100}, 4, false},
    {"too tall centred menu leaves its point uncovered", false, false, false, paCenter, false,
     {500, 700, 500, 700}, {425, 700}, 150, 750, 0, {500, 18}, 2, false},
    {"vertical toolbar drop-down opens to the right", false, true, true, paLeft, false,
     {0, 100, 23, 122}, {-150, 100}, 150, 200, 0, {23, 100}, 2, false},
    {"submenu fits to the right", true, true, false, paLeft, false, {200, 100, 400, 120},
     {397, 97}, 150, 100, 0, {397, 97}, 2, false},
    {"submenu opens to the left when it does not fit", true, true, false, paLeft, false,
     {800, 100, 1000, 120}, {997, 97}, 150, 100, 0, {653, 97}, 1, true},
    {"submenu of a flipped menu keeps opening to the left", true, true, false, paLeft, true,
     {300, 100, 500, 120}, {497, 97}, 150, 100, 0, {153, 97}, 1, true},
    {"flipped chain turns right when the left has no room", true, true, false, paLeft, true,
     {100, 100, 300, 120}, {297, 97}, 150, 100, 0, {297, 97}, 2, false},
    {"submenu near the bottom ends level with its opener", true, true, false, paLeft, false,
     {200, 700, 400, 720}, {397, 697}, 150, 100, 0, {397, 623}, 2, false},
    {"submenu taller than the monitor starts at its top", true, true, false, paLeft, false,
     {200, 300, 400, 320}, {397, 297}, 150, 900, 0, {397, 0}, 2, false},
};

class PositionPopupTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PositionPopupTest, Places) {
  const PlaceCase& c = GetParam();
  TppTBPopupPlacement p;
  p.PositionAsSubmenu = c.submenu;
  p.Alignment = c.alignment;
  p.Opposite = c.opposite;
  p.MonitorRect = Rect(0, 0, 1024, 768);
  p.ParentItemRect = c.opener;
  // The frame thickness, from which the 3 pixel overlaps in the submenu rows come.
  p.NCSize = Point(3, 3);
  p.X = c.start.X;
  p.Y = c.start.Y;
  p.W = c.w;
  p.H = c.h;
  TppTBPopupOpener opener;
  opener.HasParentView = c.hasParentView;
  opener.ParentVertical = c.parentVertical;
  // Only the position directly below the opener reports hidden buttons, so a non-zero count makes
  // opening above the better choice.
  opener.CountObscured = [&](Integer, Integer y) {
    return y == c.opener.Bottom ? c.obscuredBelow : 0;
  };
  const bool flipped = ppTBCalcPopupPosition(p, opener);
  EXPECT_EQ(p.X, c.want.X);
  EXPECT_EQ(p.Y, c.want.Y);
  EXPECT_EQ(p.AnimDir, c.wantAnim);
  EXPECT_EQ(flipped, c.wantFlipped);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionPopupTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "drop-down fits below" becomes drop_down_fits_below. Row names must
                           // stay distinct after this replacement.
                           std::string n;
                           for (const char* s = info.param.name; *s; ++s)
                             n += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                           return n;
                         });

}  // namespace
