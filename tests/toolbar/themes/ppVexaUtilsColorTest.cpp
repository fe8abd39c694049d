// Colour arithmetic of the theme utilities: exact values (worked out by hand
// or with an independent 32-bit float computation), asymmetric colours so
// that swapped red and blue show.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

struct TMixCase {
  TColor c1, c2;
  Integer w;
  TColor expected;
};

TEST(ppVexaUtilsColor, MixColorPairTruncatesWithXorWeight) {
  TFixedSystemLook look;
  const TMixCase cases[] = {
      {0xFFFFFF, 0xFFFFFF, 128, 0xFEFEFE},    // no rounding: 254
      {0x0000FF, 0xFF0000, 255, 0x0000FE},    // all of c1, still truncated
      {0x102030, 0x405060, 64, 0x334353},     // per channel, red in the low byte
      {clBtnFace, 0x0000FF, 100, 0x4E51ED},   // system colour resolved (212, 208, 200)
  };
  for (const TMixCase& c : cases) {
    EXPECT_EQ(ppMixColorPair(c.c1, c.c2, c.w), c.expected) << std::hex << c.c1 << " " << c.c2 << " " << c.w;
    EXPECT_EQ(ppMixColorsNearest(c.c1, c.c2, c.w), c.expected);
  }
}

TEST(ppVexaUtilsColor, BlendColorsPercentAndPerMille) {
  TFixedSystemLook look;
  const TMixCase cases[] = {
      {0x0000FF, 0x000000, 50, 0x000080},     // an even mix, rounded
      {0x0000FF, 0x000000, 100, 0x00001A},    // 100 is per mille: 10 %
      {0x0000FF, 0xFF0000, 400, 0x990066},    // 40 % of c1
      {0x336699, 0x996633, 99, 0x346698},
      {clWindow, clBtnFace, 165, 0xD1D8DB},   // 16.5 % window over button face
      {0x000010, 0x0000FF, 1200, 0x0000E1},   // negative sum truncates toward zero (-31, not -32)
  };
  for (const TMixCase& c : cases)
    EXPECT_EQ(ppBlendColors(c.c1, c.c2, c.w), c.expected) << std::hex << c.c1 << " " << c.c2 << " " << std::dec << c.w;
}

TEST(ppVexaUtilsColor, ShiftLuminanceAndDarkness) {
  TFixedSystemLook look;
  EXPECT_EQ(ppShiftColor(0x2080F0, 32), 0x40A0FF);
  EXPECT_EQ(ppShiftColor(0x2080F0, -48), 0x0050C0);
  EXPECT_EQ(ppShiftColorNearest(clBtnShadow, 16), 0x909090);
  EXPECT_EQ(ppLuminance(0x0000FF), 75);  // red weighs 76
  EXPECT_EQ(ppLuminance(0xFF0000), 29);  // blue weighs 30
  EXPECT_EQ(ppLuminance(clBtnFace), 208);
  EXPECT_FALSE(ppColorIsDark(0x0000FF, 75));  // 19380 < 19200 is false
  EXPECT_TRUE(ppColorIsDark(0x0000FF, 76));   // 19380 < 19456
  EXPECT_EQ(ppSwapRB(0x00112233u), 0x00332211u);
  EXPECT_EQ(ppSwapRB(0xAA112233u), 0xAA332211u);
}

TEST(ppVexaUtilsColor, DistanceIsWeightedAndPerChannel) {
  EXPECT_FLOAT_EQ(ppColorDistance(0x3366CC, 0x102030), 160.53738403320312f);
  EXPECT_FLOAT_EQ(ppColorDistance(0xFFFFFF, 0x000000), 440.85107421875f);
  EXPECT_FLOAT_EQ(ppColorDistance(0x0000FF, 0xFF0000), 205.54808044433594f);
  // Values with a high byte count by their colour bytes only.
  EXPECT_FLOAT_EQ(ppColorDistance(clNone, 0x000000), 440.85107421875f);
  EXPECT_FLOAT_EQ(ppAdjustContrastThreshold(230.0f, 100.0f), 100.0f);
  EXPECT_FLOAT_EQ(ppAdjustContrastThreshold(110.0f, 100.0f), 150.0f);
}

TEST(ppVexaUtilsColor, HasContrastResolvesSystemColours) {
  TFixedSystemLook look;
  // clWindow is white: no distance from white at all.
  EXPECT_FALSE(ppHasContrast(clWindow, 0xFFFFFF, false, 10.0f));
  EXPECT_FALSE(ppHasContrast(0xFFFFFF, clWindow, true, 10.0f));
  EXPECT_TRUE(ppHasContrast(clWindowText, clWindow, true, 100.0f));
  // Threshold adjusted by the reference's distance from black: 172.13 for
  // 0x102030, so 160.5 is not enough.
  EXPECT_FALSE(ppHasContrast(0x3366CC, 0x102030, true, 100.0f));
  EXPECT_TRUE(ppHasContrast(0x3366CC, 0x102030, false, 100.0f));
}

struct TForceCase {
  TColor c, ref;
  Single t;
  TColor expected;
};

TEST(ppVexaUtilsColor, ForceContrastMovesAlongTheRay) {
  const TForceCase cases[] = {
      {0x808080, 0x7F7F7F, 50, 0x9C9C9C},  // inverted space (reference is light enough)
      {0x102030, 0x203010, 80, 0x69737D},
      {0xC0C0C0, 0xD0E0F0, 60, 0xC1C1C1},
      {0x3366CC, 0x224488, 100, 0x6B90DA},
      {0x000000, 0x000000, 40, 0x2E2E2E},  // a zero-length ray
      {0xFFFFFF, 0xF8F0FF, 50, 0xD7D7D7},
      // The reference lies farther from the ray than the threshold: the
      // nearest point of the ray, not NaN.
      {0xF1CA20, 0xC25CED, 100, 0xF6DD72},
      {0x300E5D, 0xF9C859, 50, 0x671EC8},
      {0x7756D8, 0xB0FFA5, 100, 0xC08BFF},
  };
  for (const TForceCase& c : cases) {
    TColor v = c.c;
    ppForceContrast(v, c.ref, c.t);
    EXPECT_EQ(v, c.expected) << std::hex << c.c << " vs " << c.ref;
  }
}

TEST(ppVexaUtilsColor, EnsureContrastLeavesEnoughContrastAlone) {
  TFixedSystemLook look;
  TColor c = 0x0000FF;  // far from white
  ppEnsureContrast(c, 0xFFFFFF, 50.0f);
  EXPECT_EQ(c, 0x0000FF);
  c = 0x3366CC;  // 160.5 from 0x102030, threshold adjusted to 172.1
  ppEnsureContrast(c, 0x102030, 100.0f);
  EXPECT_NE(c, 0x3366CC);
  TColor forced = 0x3366CC;
  ppForceContrast(forced, 0x102030, 100.0f);
  EXPECT_EQ(c, forced);
  // A system colour comes back resolved.
  c = clWindowText;
  ppEnsureContrast(c, clWindow, 50.0f);
  EXPECT_EQ(c, 0x000000);
}

struct THSLCase {
  TColor c;
  Single h, s, l;
};

TEST(ppVexaUtilsColor, RGBToHSLAndBack) {
  const THSLCase cases[] = {
      {0x0000FF, 0.0f, 1.0f, 0.5f},
      {0x00FF00, 0.3333333432674408f, 1.0f, 0.5f},
      {0xFF0000, 0.6666666865348816f, 1.0f, 0.5f},
      {0x336699, 0.0833333283662796f, 0.5000000596046448f, 0.4000000059604645f},
      {0xC08040, 0.5833333134651184f, 0.5039369463920593f, 0.501960813999176f},
      {0x808080, 0.0f, 0.0f, 0.501960813999176f},
      {0x7F00FF, 0.9169934391975403f, 1.0f, 0.5f},
  };
  for (const THSLCase& c : cases) {
    Single h = -1, s = -1, l = -1;
    ppRGBToHSL(c.c, h, s, l);
    EXPECT_FLOAT_EQ(h, c.h) << std::hex << c.c;
    EXPECT_FLOAT_EQ(s, c.s) << std::hex << c.c;
    EXPECT_FLOAT_EQ(l, c.l) << std::hex << c.c;
    EXPECT_EQ(ppHSLToRGB(h, s, l), c.c) << std::hex << c.c;
  }
}

TEST(ppVexaUtilsColor, HSLToRGBRoundsHalfToEven) {
  struct TCase {
    Single h, s, l;
    TColor expected;
  };
  const TCase cases[] = {
      {0.5f, 0.5f, 0.25f, 0x606020},
      {0.25f, 1.0f, 0.75f, 0x80FFBF},
      {0.9f, 0.3f, 0.6f, 0x9F7AB8},
      {0.1f, 0.8f, 0.3f, 0x0F598A},
      {0.0f, 0.0f, 0.4960784316062927f, 0x7E7E7E},  // 126.5 -> 126
      {0.0f, 0.0f, 0.39411765336990356f, 0x646464},  // 100.5 -> 100
      {0.0f, 0.0f, 0.5f, 0x808080},                  // 127.5 -> 128
  };
  for (const TCase& c : cases) EXPECT_EQ(ppHSLToRGB(c.h, c.s, c.l), c.expected) << c.h << " " << c.s << " " << c.l;
}

TEST(ppVexaUtilsColor, BlendPixelRoundsAndBumpsHighAlpha) {
  TFixedSystemLook look;
  auto dc = TDC::CreateMemoryDC(8, 2);
  struct TCase {
    Integer a;
    TColor expected;
  };
  const TCase cases[] = {
      {0, 0x204060},    // nothing
      {100, 0x71726C},  // (c*100 + old*156 + 127) shr 8
      {127, 0x877F70},
      {128, 0x898070},  // 128 counts as 129
      {200, 0xC3A479},
      {255, 0xF0C080},  // the colour itself
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Integer x = static_cast<Integer>(i);
    dc->FillRect(TRect{x, 0, x + 1, 1}, 0x204060);
    ppBlendPixel(*dc, x, 0, cases[i].a, 0xF0C080);
    EXPECT_EQ(dc->GetPixels(x, 0), cases[i].expected) << cases[i].a;
  }
  // A system colour is resolved; a point outside the surface is left alone.
  dc->FillRect(TRect{0, 1, 1, 2}, 0x000000);
  ppBlendPixel(*dc, 0, 1, 255, clBtnFace);
  EXPECT_EQ(dc->GetPixels(0, 1), 0xC8D0D4);
  ppBlendPixel(*dc, 50, 50, 100, 0xF0C080);
}

}  // namespace
