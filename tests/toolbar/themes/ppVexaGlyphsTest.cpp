// The themes' small button glyphs: the strip the program carries, its load
// into the shared glyph lists, and the glyphs the MDI buttons and the
// floating window's close button paint from it in each theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "toolbar/themes/ppVexaAluminumTheme.h"
#include "toolbar/themes/ppVexaOffice2003Theme.h"
#include "toolbar/themes/ppVexaOfficeXPTheme.h"
#include "toolbar/themes/ppVexaUtils.h"
#include "toolbar/themes/ppVexaWhidbeyTheme.h"
#include "tests/toolbar/themes/ThemeTestSupport.h"

namespace {

using namespace themetest;
using TPixels = std::set<std::pair<Integer, Integer>>;

// The pixels image `cell` of the list covers, moved by (dx, dy).
TPixels CellPixels(TCustomImageList* list, Integer cell, Integer dx = 0, Integer dy = 0) {
  TBitmap mask;
  list->GetMask(cell, &mask);
  TPixels out;
  for (Integer y = 0; y < mask.GetHeight(); ++y)
    for (Integer x = 0; x < mask.GetWidth(); ++x)
      if ((mask.GetCanvas()->GetPixels(x, y) & 0xFFFFFF) == 0) out.insert({x + dx, y + dy});
  return out;
}

TRect Bounds(const TPixels& p) {
  TRect r = Rect(1 << 20, 1 << 20, -(1 << 20), -(1 << 20));
  for (const auto& [x, y] : p) {
    r.Left = std::min(r.Left, x);
    r.Top = std::min(r.Top, y);
    r.Right = std::max(r.Right, x + 1);
    r.Bottom = std::max(r.Bottom, y + 1);
  }
  return r;
}

TPixels Inside(const TPixels& p, const TRect& r) {
  TPixels out;
  for (const auto& q : p)
    if (q.first >= r.Left && q.first < r.Right && q.second >= r.Top && q.second < r.Bottom) out.insert(q);
  return out;
}

struct ThemeKind {
  const char* Name;
  std::function<std::unique_ptr<TppVexaTheme>()> Make;
  std::function<TCustomImageList*()> Glyphs;
  bool Embossed;  // Aluminum: embossed, black when hot; the others one colour, the item's text colour
};

const ThemeKind kThemes[] = {
    {"OfficeXP", [] { return std::make_unique<TppVexaOfficeXPTheme>("OfficeXP"); },
     [] { return TppVexaOfficeXPTheme::GlyphList(); }, false},
    {"Office2003", [] { return std::make_unique<TppVexaOffice2003Theme>("Office2003"); },
     [] { return TppVexaOfficeXPTheme::GlyphList(); }, false},
    {"Whidbey", [] { return std::make_unique<TppVexaWhidbeyTheme>("Whidbey"); },
     [] { return TppVexaOfficeXPTheme::GlyphList(); }, false},
    {"Aluminum", [] { return std::make_unique<TppVexaAluminumTheme>("Aluminum"); },
     [] { return TppVexaAluminumTheme::GlyphList(); }, true},
};

class VexaGlyphsTest : public ThemeCanvasTest {
 protected:
  // A hot toolbar button.
  static TppVexaItemState HotItem() {
    TppVexaItemState s = ToolbarItem();
    s.Highlight = hlHot;
    return s;
  }

  // The colour the theme paints an MDI glyph in on a hot button.
  static TColor MDIGlyphColor(const ThemeKind& k, TppVexaTheme& theme) {
    return k.Embossed ? clBlack : theme.ItemTextColor(HotItem());
  }

  // Draws an MDI button of 22 x 20: every theme centres the 16 x 16 cell at (3, 2).
  TPixels DrawMDI(TppVexaTheme& theme, const ThemeKind& k, Integer kind) {
    Canvas(22, 20);
    theme.DrawMDIButton(*dc_, Rect(0, 0, 22, 20), HotItem(), kind);
    return PixelsOf(MDIGlyphColor(k, theme));
  }
};

TEST_F(VexaGlyphsTest, TheStripGivesFourCellsWithCloseMinimiseAndRestore) {
  auto list = ppCreateGlyphList();
  ASSERT_EQ(list->GetCount(), 4);
  EXPECT_EQ(list->GetWidth(), 16);
  EXPECT_EQ(list->GetHeight(), 16);
  // The close cross is 8 x 7 in the middle of its cell; cell 1 is blank.
  EXPECT_EQ(Bounds(CellPixels(list.get(), 0)), Rect(4, 4, 12, 11));
  EXPECT_TRUE(CellPixels(list.get(), 1).empty());
  for (Integer cell : {2, 3}) {
    const TRect b = Bounds(CellPixels(list.get(), cell));
    EXPECT_GE(b.Left, 2) << cell;
    EXPECT_LE(b.Right, 14) << cell;
    EXPECT_GE(b.Top, 2) << cell;
    EXPECT_LE(b.Bottom, 14) << cell;
  }
  // The minimise bar is a wide, flat glyph; the restore glyph is taller.
  const TRect bar = Bounds(CellPixels(list.get(), 2));
  EXPECT_GT(bar.Right - bar.Left, 2 * (bar.Bottom - bar.Top));
  const TRect restore = Bounds(CellPixels(list.get(), 3));
  EXPECT_GE(restore.Bottom - restore.Top, 6);
}

TEST_F(VexaGlyphsTest, AMissingBitmapLeavesTheListEmpty) {
  std::unique_ptr<TImageList> list;
  EXPECT_NO_THROW(list = ppCreateGlyphList("NOSUCHGLYPHSTRIP"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetWidth(), 16);
}

TEST_F(VexaGlyphsTest, EveryThemeLoadsTheFourGlyphs) {
  for (const ThemeKind& k : kThemes) {
    auto theme = k.Make();
    TCustomImageList* list = k.Glyphs();
    ASSERT_NE(list, nullptr) << k.Name;
    EXPECT_EQ(list->GetCount(), 4) << k.Name;
    EXPECT_EQ(list->GetWidth(), 16) << k.Name;
  }
}

TEST_F(VexaGlyphsTest, MDIButtonsPaintTheirGlyphInTheThemesColour) {
  const struct {
    Integer Kind;
    Integer Cell;  // -1: no glyph
  } kinds[] = {{mdiClose, 0}, {mdiMinimize, 2}, {mdiRestore, 3}, {2, -1}};
  for (const ThemeKind& k : kThemes) {
    auto theme = k.Make();
    TCustomImageList* list = k.Glyphs();
    ASSERT_NE(list, nullptr) << k.Name;
    for (const auto& c : kinds) {
      const TPixels painted = DrawMDI(*theme, k, c.Kind);
      const TPixels expected = c.Cell < 0 ? TPixels{} : CellPixels(list, c.Cell, 3, 2);
      EXPECT_EQ(painted, expected) << k.Name << " kind " << c.Kind;
      if (c.Cell >= 0) {
        EXPECT_FALSE(expected.empty()) << k.Name << " kind " << c.Kind;
      }
    }
  }
}

TEST_F(VexaGlyphsTest, AluminumEmbossesTheMDIGlyph) {
  TppVexaAluminumTheme theme("Aluminum");
  TppVexaItemState idle = ToolbarItem();
  Canvas(22, 20);
  theme.DrawMDIButton(*dc_, Rect(0, 0, 22, 20), idle, mdiClose);
  const TPixels cross = CellPixels(TppVexaAluminumTheme::GlyphList(), 0, 3, 2);
  // Not hot: the glyph itself in dark grey; the light copy shows below right
  // of the cross's bottom-right pixel, the dark copy above left of its top-left one.
  EXPECT_EQ(PixelsOf(0x3F3F3F), cross);
  const TRect b = Bounds(cross);
  const TColor fill = theme.ButtonColors(TppVexaAluminumTheme::ButtonState(idle)).Fill;
  const TColor base = fill != clNone ? fill : theme.ToolbarFaceColor();
  EXPECT_EQ(Px(b.Right, b.Bottom), C(ppShiftColor(base, 24)));
  EXPECT_EQ(Px(b.Left - 1, b.Top - 1), C(ppShiftColor(base, -32)));
}

TEST_F(VexaGlyphsTest, TheFloatingWindowsCloseButtonShowsItsCross) {
  TppVexaFloatingInfo info;
  info.ViewFlags = vkToolbar | vkFloating;
  info.ClientWidth = 80;
  info.ClientHeight = 30;
  info.BorderSize = TPoint{3, 3};
  info.ShowCaption = true;
  info.CaptionActive = true;
  info.CloseButtonState = cbsPresent | cbsHot;
  info.RedrawPart = rpBorder | rpCaption | rpCloseButton;
  info.Caption = "Tools";
  TRect close;
  ppFloatingCloseButtonRect(info, true, close);
  for (const ThemeKind& k : kThemes) {
    auto theme = k.Make();
    Canvas(86, 60);
    dc_->GetBrush()->SetColor(0x00A0B0C0);
    theme->DrawFloatingBorder(*dc_, Rect(0, 0, 86, 60), info);
    TColor glyph = clBlack;  // Aluminum's embossed cross on a hot button
    if (!k.Embossed) {
      auto* xp = static_cast<TppVexaOfficeXPTheme*>(theme.get());
      glyph = xp->ButtonColor(4, TppVexaOfficeXPTheme::ipFill) == clNone
                  ? xp->ToolbarWindowActive(TppVexaOfficeXPTheme::wrCaptionText)
                  : xp->ButtonColor(4, TppVexaOfficeXPTheme::ipText);
    }
    const TPixels cross = Inside(PixelsOf(glyph), close);
    ASSERT_FALSE(cross.empty()) << k.Name;
    const TRect b = Bounds(cross);
    if (k.Embossed) {
      // Aluminum draws its own 7 x 6 panel cross on a narrower button.
      EXPECT_EQ(b.Right - b.Left, 7);
      EXPECT_EQ(b.Bottom - b.Top, 6);
      continue;
    }
    // The whole cross of cell 0, centred in the button to a pixel.
    EXPECT_EQ(cross, CellPixels(k.Glyphs(), 0, b.Left - 4, b.Top - 4)) << k.Name;
    EXPECT_LE(std::abs((b.Left + b.Right) - (close.Left + close.Right)), 2) << k.Name;
    EXPECT_LE(std::abs((b.Top + b.Bottom) - (close.Top + close.Bottom)), 2) << k.Name;
  }
}

TEST_F(VexaGlyphsTest, TheListLivesFromTheFirstInstanceToTheLast) {
  for (const ThemeKind& k : {kThemes[0], kThemes[3]}) {
    auto first = k.Make();
    auto second = k.Make();
    first.reset();
    ASSERT_NE(k.Glyphs(), nullptr) << k.Name;
    EXPECT_EQ(k.Glyphs()->GetCount(), 4) << k.Name;
    EXPECT_EQ(DrawMDI(*second, k, mdiClose), CellPixels(k.Glyphs(), 0, 3, 2)) << k.Name;
  }
}

}  // namespace
