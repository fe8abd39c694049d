// Every shipped theme keeps an item's caption readable: in every palette of
// system colours (the classic look, black on white, white on black, and the
// classic colours on a low-colour screen), for every item state on a toolbar
// and in a popup menu, the caption's colour differs clearly from the colour
// the theme fills the item with. The palette changes arrive as the system's
// notices, so each theme rebuilds its colours the way it does at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemNotices.h"
#include "toolbar/themes/ppVexaNexus.h"
#include "toolbar/themes/ppVexaThemes.h"

namespace {

struct TPalette {
  const char* Name;
  bool Set;  // sets every text colour on every background colour
  Integer Back, Text;
  Integer Bits;  // screen depth; 0 the real screen
};

const TPalette kPalettes[] = {
    {"classic", false, 0, 0, 0},
    {"black-on-white", true, RGB(255, 255, 255), RGB(0, 0, 0), 0},
    {"white-on-black", true, RGB(0, 0, 0), RGB(255, 255, 255), 0},
    {"low-colour", false, 0, 0, 8},
};

struct TStateCase {
  const char* Name;
  bool Popup;  // a line of a popup menu, else a toolbar button
  bool Enabled, Pressed, Checked, PopupOpen;
  Byte Highlight;
};

const TStateCase kStates[] = {
    {"toolbar normal", false, true, false, false, false, hlNone},
    {"toolbar hot", false, true, false, false, false, hlHot},
    {"toolbar pressed", false, true, true, false, false, hlHot},
    {"toolbar checked", false, true, false, true, false, hlNone},
    {"toolbar checked hot", false, true, false, true, false, hlHot},
    {"toolbar disabled", false, false, false, false, false, hlNone},
    {"toolbar disabled selected", false, false, false, false, false, hlDisabledSelected},
    {"toolbar popup open", false, true, true, false, true, hlHot},
    {"popup normal", true, true, false, false, false, hlNone},
    {"popup selected", true, true, false, false, false, hlHot},
    {"popup checked", true, true, false, true, false, hlNone},
    {"popup disabled", true, false, false, false, false, hlNone},
    {"popup disabled selected", true, false, false, false, false, hlDisabledSelected},
};

const char* const kThemes[] = {"Default", "OfficeXP", "Office2003", "Whidbey", "Aluminum"};

TppVexaItemState ItemState(const TStateCase& s) {
  TppVexaItemState item;
  item.ViewFlags = s.Popup ? (vkPopup | vkPopupMenu) : (vkToolbar | vkPlainToolbar);
  item.ItemFlags = s.Popup ? 0 : ifToolbarStyle;
  item.IsEnabled = s.Enabled;
  item.IsPressed = s.Pressed;
  item.IsChecked = s.Checked;
  item.PopupOpen = s.PopupOpen;
  item.Highlight = s.Highlight;
  item.GutterWidth = s.Popup ? 20 : 0;
  return item;
}

// The largest difference of one channel.
int ChannelDistance(Integer a, Integer b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

class VexaReadabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_.emplace();
    ppVexaStartup();
    restore_ = ppGetCurrentThemeName();
  }
  void TearDown() override {
    look_.reset();  // the palette as the style gives it
    wm::SetScreenColorBits(0);
    wm::SendSystemNotice(WM_DISPLAYCHANGE);
    ppSetCurrentTheme(restore_);
  }
  void Apply(const TPalette& p) {
    look_.reset();
    look_.emplace();
    if (p.Set) {
      for (TColor c : {clWindow, clBtnFace, clMenu, clMenuBar, clHighlight, clInfoBk, clActiveCaption,
                       clInactiveCaption, cl3DLight, clBtnHighlight, clMenuHighlight})
        SetSysColor(c & 0xFF, p.Back);
      for (TColor c : {clWindowText, clBtnText, clMenuText, clHighlightText, clInfoText, clCaptionText,
                       clInactiveCaptionText, clWindowFrame})
        SetSysColor(c & 0xFF, p.Text);
    }
    wm::SetScreenColorBits(p.Bits);
    wm::SendSystemNotice(WM_DISPLAYCHANGE);
    wm::SendSystemNotice(WM_SYSCOLORCHANGE);
  }

  std::optional<TFixedSystemLook> look_;
  std::string restore_;
};

// A caption is at least this far (in one channel) from its fill; the
// dimmest readable pairs the themes make on purpose, disabled grey on a
// light face, are well above it.
constexpr int kClearlyDifferent = 40;

TEST_F(VexaReadabilityTest, EveryCaptionDiffersFromItsFillInEveryThemeAndPalette) {
  for (const char* theme : kThemes) {
    ppSetCurrentTheme(theme);
    ASSERT_EQ(ppGetCurrentThemeName(), theme);
    for (const TPalette& palette : kPalettes) {
      Apply(palette);
      ASSERT_EQ(ppLowColor, palette.Bits == 8) << palette.Name;
      TppVexaTheme* t = ppActiveTheme();
      ASSERT_NE(t, nullptr);
      for (const TStateCase& s : kStates) {
        const TppVexaItemState item = ItemState(s);
        Integer text = 0, fill = 0;
        const bool hasText = ResolveColor(t->ItemTextColor(item), text);
        const bool hasFill = ResolveColor(t->ItemColor(item), fill);
        SCOPED_TRACE(std::string(theme) + ", " + palette.Name + ", " + s.Name);
        ASSERT_TRUE(hasText) << "no caption colour";
        ASSERT_TRUE(hasFill) << "no fill colour";
        EXPECT_GE(ChannelDistance(text, fill), kClearlyDifferent)
            << std::hex << "text 0x" << text << " on fill 0x" << fill;
      }
    }
  }
}

// The low-colour screen gives the themes with a low-colour column system
// colours only: the captions take the plain text colours of their states.
TEST_F(VexaReadabilityTest, LowColourCaptionsAreSystemColours) {
  struct Case {
    const char* Theme;
    const char* State;
    TColor Text;
  } cases[] = {
      {"OfficeXP", "toolbar normal", clBtnText},        {"OfficeXP", "toolbar pressed", clHighlightText},
      {"OfficeXP", "toolbar hot", clWindowText},        {"OfficeXP", "popup disabled", clGrayText},
      {"Office2003", "toolbar disabled", clBtnShadow},  {"Office2003", "toolbar checked hot", clHighlightText},
      {"Office2003", "popup selected", clWindowText},   {"Office2003", "popup normal", clWindowText},
  };
  for (const Case& c : cases) {
    ppSetCurrentTheme(c.Theme);
    Apply(kPalettes[3]);
    const TStateCase* s = std::find_if(std::begin(kStates), std::end(kStates),
                                       [&](const TStateCase& k) { return std::string(k.Name) == c.State; });
    ASSERT_NE(s, std::end(kStates));
    EXPECT_EQ(ppActiveTheme()->ItemTextColor(ItemState(*s)), c.Text) << c.Theme << ", " << c.State;
  }
}

}  // namespace
