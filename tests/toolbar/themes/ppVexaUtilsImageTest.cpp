// Image effects of the theme utilities: every pixel of the canvas against
// the effect's formula, worked out here from the canvas and image colours.
#include <gtest/gtest.h>

#include <algorithm>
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

Integer R(TColor c) { return c & 0xFF; }
Integer G(TColor c) { return (c >> 8) & 0xFF; }
Integer B(TColor c) { return (c >> 16) & 0xFF; }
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
  TFixture f;
  ppDrawImageContrast(*f.dc, kRect, &f.list, true, 0);
  f.Expect([](Integer x, Integer y) {
    const auto p = TFixture::ImageAt(x, y);
    if (!p || *p == ppImageKeyColor) return ScreenAt(x, y);
    const Integer weight = 76 * R(*p) + 150 * G(*p) + 29 * B(*p);
    TColor q = *p;
    if (weight > 0xFD00) q = 0x000000;
    if (weight < 0x6400) q = 0xFFFFFF;
    return Rgb(std::min(R(q) + 32, 255), std::min(G(q) + 32, 255), std::min(B(q) + 32, 255));
  });
}

TEST(ppVexaUtilsImage, ContrastWithoutDarkIsAPlainDraw) {
  TFixture f;
  ppDrawImageContrast(*f.dc, kRect, &f.list, false, 0);
  f.Expect([](Integer x, Integer y) { return TFixture::ImageAt(x, y).value_or(ScreenAt(x, y)); });
}

TEST(ppVexaUtilsImage, TranslucentMixesImageOverScreen) {
  TFixture f;
  ppDrawImageTranslucent(*f.dc, kRect, &f.list, 90, 0);
  f.Expect([](Integer x, Integer y) {
    const auto p = TFixture::ImageAt(x, y);
    const TColor s = ScreenAt(x, y);
    if (!p) return s;
    auto mix = [](Integer i, Integer b) { return (i * 90 + b * 165) >> 8; };
    return Rgb(mix(R(*p), R(s)), mix(G(*p), G(s)), mix(B(*p), B(s)));
  });
}

TEST(ppVexaUtilsImage, TintedMixesWithTheResolvedColour) {
  TFixedSystemLook look;  // clHighlight = (10, 36, 106)
  TFixture f;
  ppDrawImageTinted(*f.dc, kRect, &f.list, 200, clHighlight, 0);
  const TColor tint = Rgb(10, 36, 106);
  f.Expect([&](Integer x, Integer y) {
    const auto p = TFixture::ImageAt(x, y);
    if (!p || *p == ppImageKeyColor) return ScreenAt(x, y);
    auto mix = [](Integer i, Integer t) { return (i * 200 + t * 55) >> 8; };
    return Rgb(mix(R(*p), R(tint)), mix(G(*p), G(tint)), mix(B(*p), B(tint)));
  });
}

TEST(ppVexaUtilsImage, ShadowDarkensWithReversedWeights) {
  struct TKind {
    Integer kind, d, o;
  };
  for (const TKind k : {TKind{0, 3, 170}, TKind{1, 8, 224}, TKind{2, 20, 243}}) {
    TFixture f;
    ppDrawImageShadow(*f.dc, kRect, &f.list, k.kind, 0);
    f.Expect([&](Integer x, Integer y) {
      const auto p = TFixture::ImageAt(x, y);
      const TColor s = ScreenAt(x, y);
      if (!p) return s;
      const Integer fac = ((29 * R(*p) + 150 * G(*p) + 76 * B(*p)) >> 8) / k.d + k.o;
      return Rgb((R(s) * fac) >> 8, (G(s) * fac) >> 8, (B(s) * fac) >> 8);
    });
  }
}

TEST(ppVexaUtilsImage, ThresholdPaintsDarkPixels) {
  TFixture f;
  ppDrawImageThreshold(*f.dc, kRect, &f.list, 0xC00000, 0);
  f.Expect([](Integer x, Integer y) {
    const auto p = TFixture::ImageAt(x, y);
    if (!p) return ScreenAt(x, y);  // white under the image: light
    const bool dark = *p == 0 || 76 * R(*p) + 150 * G(*p) + 29 * B(*p) < 46081;
    return dark ? 0xC00000 : ScreenAt(x, y);
  });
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
