// Image effects of the theme utilities: every pixel of the canvas against a
// table of the colours each effect must give, worked out by hand from the
// effect's rule for each image pixel and the canvas colour under it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

constexpr Integer kW = 12, kH = 10;
constexpr TColor kTransparent = 0x00FF00;
constexpr Integer kImgW = 4, kImgH = 3;
// The image (colour values); kTransparent marks its transparent pixels.
constexpr TColor kImage[kImgH][kImgW] = {
    {0xFFFFFF, 0x101010, 0x4080C0, kTransparent},
    {0x203241, 0x0000FF, kTransparent, 0xFF0000},
    {0x000000, 0x808080, 0xEEFFC0, 0x102030},
};
constexpr Integer kLeft = 3, kTop = 2;
// In an expected table: the canvas shows through.
constexpr TColor kScreen = -1;

TColor Rgb(Integer r, Integer g, Integer b) { return r | (g << 8) | (b << 16); }

// What the canvas holds before the effect (red differs from blue everywhere).
TColor ScreenAt(Integer x, Integer y) { return Rgb(10 * x + 5, 20 * y + 3, 100); }

struct TFixture {
  TImageList list{nullptr};
  std::unique_ptr<TDC> dc = TDC::CreateMemoryDC(kW, kH);
  TFixture() {
    list.SetWidth(kImgW);
    list.SetHeight(kImgH);
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(kImgW, kImgH);
    for (Integer y = 0; y < kImgH; ++y)
      for (Integer x = 0; x < kImgW; ++x) bmp.GetCanvas()->SetPixels(x, y, kImage[y][x]);
    list.AddMasked(&bmp, kTransparent);
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW; ++x) dc->FillRect(TRect{x, y, x + 1, y + 1}, ScreenAt(x, y));
  }
  // The image pixel over canvas pixel (x, y) for an image drawn at
  // (kLeft, kTop) cut to `width` columns; nothing where it is transparent.
  static std::optional<TColor> ImageAt(Integer x, Integer y, Integer width = kImgW) {
    const Integer ix = x - kLeft, iy = y - kTop;
    if (ix < 0 || iy < 0 || ix >= width || iy >= kImgH || kImage[iy][ix] == kTransparent) return std::nullopt;
    return kImage[iy][ix];
  }
  // The image's pixels as the table gives them (kScreen: the canvas shows
  // through), the canvas untouched elsewhere.
  void ExpectImage(const TColor (&aTable)[kImgH][kImgW]) {
    Expect([&](Integer x, Integer y) {
      const Integer ix = x - kLeft, iy = y - kTop;
      if (ix < 0 || iy < 0 || ix >= kImgW || iy >= kImgH || aTable[iy][ix] == kScreen) return ScreenAt(x, y);
      return aTable[iy][ix];
    });
  }
  void Expect(const std::function<TColor(Integer, Integer)>& expected) {
    int wrong = 0;
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW; ++x) {
        const TColor got = dc->GetPixels(x, y), want = expected(x, y);
        if (got != want && ++wrong <= 6)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << got << " want 0x" << want;
      }
  }
};

const TRect kRect{kLeft, kTop, kLeft + 8, kTop + 6};

TEST(ppVexaUtilsImage, ContrastTurnsExtremesAndLightens) {
  // White weighs 65025 (over 0xFD00) and turns black, then lightens by 32 to
  // 0x202020; dark pixels (weight under 0x6400) turn white; the key colour
  // and transparent pixels leave the canvas.
  const TColor expected[kImgH][kImgW] = {
      {0x202020, 0xFFFFFF, 0x60A0E0, kScreen},
      {kScreen, 0xFFFFFF, kScreen, 0xFFFFFF},
      {0xFFFFFF, 0xA0A0A0, 0xFFFFE0, 0xFFFFFF},
  };
  TFixture f;
  ppDrawImageContrast(*f.dc, kRect, &f.list, true, 0);
  f.ExpectImage(expected);
}

TEST(ppVexaUtilsImage, ContrastWithoutDarkIsAPlainDraw) {
  TFixture f;
  ppDrawImageContrast(*f.dc, kRect, &f.list, false, 0);
  f.Expect([](Integer x, Integer y) { return TFixture::ImageAt(x, y).value_or(ScreenAt(x, y)); });
}

TEST(ppVexaUtilsImage, TranslucentMixesImageOverScreen) {
  // 90 parts image to 165 parts canvas: white over the canvas's (35, 43, 100)
  // at (3, 2) gives red (255*90 + 35*165) / 256 = 112 = 0x70, green 0x75,
  // blue 0x9A.
  const TColor expected[kImgH][kImgW] = {
      {0x9A7570, 0x462122, 0x564866, kScreen},
      {0x4B3A2D, 0x402876, kScreen, 0x9A2829},
      {0x403516, 0x6D624A, 0x948F66, 0x46403A},
  };
  TFixture f;
  ppDrawImageTranslucent(*f.dc, kRect, &f.list, 90, 0);
  f.ExpectImage(expected);
}

TEST(ppVexaUtilsImage, TintedMixesWithTheResolvedColour) {
  // 200 parts image to 55 parts of the highlight (10, 36, 106): white gives
  // red (255*200 + 10*55) / 256 = 201 = 0xC9, green 0xCE, blue 0xDD.
  const TColor expected[kImgH][kImgW] = {
      {0xDDCEC9, 0x23140E, 0x486B98, kScreen},
      {kScreen, 0x1607C9, kScreen, 0xDD0702},
      {0x160702, 0x7A6B66, 0xD0CE98, 0x232027},
  };
  TFixedSystemLook look;  // clHighlight = (10, 36, 106)
  TFixture f;
  ppDrawImageTinted(*f.dc, kRect, &f.list, 200, clHighlight, 0);
  f.ExpectImage(expected);
}

TEST(ppVexaUtilsImage, ShadowDarkensWithReversedWeights) {
  // The canvas darkens by a factor from the image pixel's weight (blue
  // weighing most), divided and raised by the shadow's kind: white under
  // kind 0 weighs 254, 254 / 3 + 170 = 254, so the canvas's (35, 43, 100)
  // becomes (34, 42, 99) = 0x632A22.
  struct TKind {
    Integer kind;
    TColor expected[kImgH][kImgW];
  };
  const TKind kinds[] = {
      {0,
       {{0x632A22, 0x441D1E, 0x51222C, kScreen},
        {0x482D19, 0x452C1F, kScreen, 0x4C2F31},
        {0x423717, 0x524425, 0x615135, 0x453A2D}}},
      {1,
       {{0x632A22, 0x572527, 0x5C2733, kScreen},
        {0x59381F, 0x583727, kScreen, 0x5B393B},
        {0x57481E, 0x5D4D2A, 0x635236, 0x584939}}},
      {2,
       {{0x632A22, 0x5E282A, 0x602935, kScreen},
        {0x5F3C21, 0x5F3C2A, kScreen, 0x603C3E},
        {0x5E4E21, 0x61502B, 0x635236, 0x5F4F3D}}},
  };
  for (const TKind& k : kinds) {
    SCOPED_TRACE(k.kind);
    TFixture f;
    ppDrawImageShadow(*f.dc, kRect, &f.list, k.kind, 0);
    f.ExpectImage(k.expected);
  }
}

TEST(ppVexaUtilsImage, ThresholdPaintsDarkPixels) {
  // Pixels weighing under 46081 (and black) take the colour: (0xC0, 0x80,
  // 0x40) weighs 76*192 + 150*128 + 29*64 = 35648 and is dark; white, the
  // light (0xC0, 0xFF, 0xEE) and the transparent pixels leave the canvas.
  const TColor expected[kImgH][kImgW] = {
      {kScreen, 0xC00000, 0xC00000, kScreen},
      {0xC00000, 0xC00000, kScreen, 0xC00000},
      {0xC00000, 0xC00000, kScreen, 0xC00000},
  };
  TFixture f;
  ppDrawImageThreshold(*f.dc, kRect, &f.list, 0xC00000, 0);
  f.ExpectImage(expected);
}

TEST(ppVexaUtilsImage, SilhouettePaintsTheWholeShapeCutToTheRect) {
  TFixture f;
  const TRect narrow{kLeft, kTop, kLeft + 3, kTop + 6};
  ppDrawImageSilhouette(*f.dc, narrow, &f.list, 0x0000C0, 0);
  f.Expect([](Integer x, Integer y) {
    const auto p = TFixture::ImageAt(x, y, 3);
    return p && *p != ppImageKeyColor ? 0x0000C0 : ScreenAt(x, y);
  });
}

TEST(ppVexaUtilsImage, BadIndexOrEmptyRectDrawsNothing) {
  TFixture f;
  ppDrawImageSilhouette(*f.dc, kRect, &f.list, 0x0000C0, 5);
  ppDrawImageShadow(*f.dc, TRect{kLeft, kTop, kLeft, kTop + 3}, &f.list, 0, 0);
  ppDrawImageTinted(*f.dc, kRect, nullptr, 100, 0x0000C0, 0);
  f.Expect([](Integer x, Integer y) { return ScreenAt(x, y); });
}

}  // namespace
