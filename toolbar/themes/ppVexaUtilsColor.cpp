// Colour arithmetic of the themed toolbar layer: mixing, blending, shifting,
// luminance, the weighted colour distance with contrast forcing, HSL.
#include <algorithm>
#include <cmath>

#include "platform/window/SysColors.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

// System colours through the table; plain values as they are.
Integer Resolved(TColor c) { return c < 0 ? GetSysColor(c & 0xFF) : c; }

Integer R(Integer c) { return c & 0xFF; }
Integer G(Integer c) { return (c >> 8) & 0xFF; }
Integer B(Integer c) { return (c >> 16) & 0xFF; }

Integer Clamp255(Integer v) { return std::clamp(v, 0, 255); }

// The reference DC is a 32-bit true-colour surface, so every colour is its
// own nearest colour there.
TColor NearestColor(TColor c) { return c; }

// Weights of the perceptual distance (red, green, blue) and the size of the
// weighted colour box.
constexpr Single kWr = 0.764706f, kWg = 1.52941f, kWb = 0.254902f;
constexpr Single kMaxR = 195.0f, kMaxG = 390.0f, kMaxB = 65.0f;

}  // namespace

TColor ppMixColorPair(TColor c1, TColor c2, Integer w) {
  const Cardinal a = static_cast<Cardinal>(Resolved(c1));
  const Cardinal b = static_cast<Cardinal>(Resolved(c2));
  const uint64_t w1 = static_cast<Cardinal>(w);
  const uint64_t w2 = static_cast<Cardinal>(w) ^ 255u;
  // Red and blue together, green alone; truncated.
  const uint64_t rb = (((a & 0xFF00FFu) * w1 + (b & 0xFF00FFu) * w2) >> 8) & 0xFF00FFu;
  const uint64_t g = (((a & 0x00FF00u) * w1 + (b & 0x00FF00u) * w2) >> 8) & 0x00FF00u;
  return static_cast<TColor>(rb | g);
}

TColor ppMixColorsNearest(TColor c1, TColor c2, Integer w) {
  return NearestColor(ppMixColorPair(c1, c2, w));
}

TColor ppShiftColor(TColor c, Integer d) {
  const Integer v = Resolved(c);
  return RGB(static_cast<Byte>(Clamp255(R(v) + d)), static_cast<Byte>(Clamp255(G(v) + d)),
             static_cast<Byte>(Clamp255(B(v) + d)));
}

TColor ppShiftColorNearest(TColor c, Integer d) { return NearestColor(ppShiftColor(c, d)); }

Integer ppLuminance(TColor c) {
  const Integer v = Resolved(c);
  return (76 * R(v) + 150 * G(v) + 30 * B(v)) >> 8;
}

bool ppColorIsDark(TColor c, Integer t) {
  const Integer v = Resolved(c);
  return 76 * R(v) + 150 * G(v) + 30 * B(v) < t * 256;
}

TColor ppBlendColors(TColor c1, TColor c2, Integer w) {
  const Integer a = Resolved(c1);
  const Integer b = Resolved(c2);
  const Integer base = w < 100 ? 100 : 1000;
  // Integer division truncates toward zero, as the weights may exceed the base.
  auto channel = [&](Integer x, Integer y) { return ((x * w + y * (base - w) + base / 2) / base) & 0xFF; };
  return channel(R(a), R(b)) | (channel(G(a), G(b)) << 8) | (channel(B(a), B(b)) << 16);
}

Single ppColorDistance(TColor a, TColor b) {
  // Each channel is taken as its own byte, so values with a high byte (system
  // colours, clNone) cannot blow up the blue difference.
  const Single dr = kWr * static_cast<Single>(R(a) - R(b));
  const Single dg = kWg * static_cast<Single>(G(a) - G(b));
  const Single db = kWb * static_cast<Single>(B(a) - B(b));
  return std::sqrt(dr * dr + dg * dg + db * db);
}

Single ppAdjustContrastThreshold(Single l, Single t) {
  if (l >= 220.0f) return t;
  return t * (2.0f - l / 220.0f);
}

bool ppHasContrast(TColor c, TColor ref, bool adjust, Single t) {
  const TColor rc = Resolved(c);
  const TColor rr = Resolved(ref);
  if (adjust) t = ppAdjustContrastThreshold(ppColorDistance(rr, 0), t);
  return ppColorDistance(rr, rc) > t;
}

void ppEnsureContrast(TColor& c, TColor ref, Single t) {
  c = Resolved(c);
  ref = Resolved(ref);
  if (!ppHasContrast(c, ref, true, t)) ppForceContrast(c, ref, t);
}

void ppForceContrast(TColor& c, TColor ref, Single t) {
  c = Resolved(c);
  ref = Resolved(ref);
  const Single dc = ppColorDistance(c, 0);
  const Single dr = ppColorDistance(ref, 0);
  t = ppAdjustContrastThreshold(dr, t);
  const bool invert = dc > dr ? (dr < 442.0f - t) : (dr < t);

  Single cv[3] = {kWr * static_cast<Single>(R(c)), kWg * static_cast<Single>(G(c)),
                  kWb * static_cast<Single>(B(c))};
  Single rv[3] = {kWr * static_cast<Single>(R(ref)), kWg * static_cast<Single>(G(ref)),
                  kWb * static_cast<Single>(B(ref))};
  const Single box[3] = {kMaxR, kMaxG, kMaxB};
  if (invert) {
    for (int i = 0; i < 3; ++i) {
      cv[i] = box[i] - cv[i];
      rv[i] = box[i] - rv[i];
    }
  }
  Single len = std::sqrt(cv[0] * cv[0] + cv[1] * cv[1] + cv[2] * cv[2]);
  if (len < 0.01f) len = 0.01f;
  const Single p = (cv[0] * rv[0] + cv[1] * rv[1] + cv[2] * rv[2]) / len;
  Single perp2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const Single d = (p / len) * cv[i] - rv[i];
    perp2 += d * d;
  }
  // A reference farther from the ray than t (or rounding just at t) leaves
  // no real solution: take the nearest point of the ray instead of NaN.
  const Single q = std::sqrt(std::max(0.0f, t * t - perp2));
  const Single weight[3] = {kWr, kWg, kWb};
  Integer ch[3];
  for (int i = 0; i < 3; ++i) {
    Single v = (p - q) * cv[i] / len;
    if (invert) v = box[i] - v;
    v = std::clamp(v, 0.0f, box[i]);
    ch[i] = Clamp255(static_cast<Integer>(std::trunc(v / weight[i] + 0.5f)));
  }
  c = ch[0] + ch[1] * 256 + ch[2] * 65536;
}

void ppRGBToHSL(TColor c, Single& h, Single& s, Single& l) {
  const Integer v = Resolved(c);
  const Single r = static_cast<Single>(R(v)) / 255.0f;
  const Single g = static_cast<Single>(G(v)) / 255.0f;
  const Single b = static_cast<Single>(B(v)) / 255.0f;
  const Single mx = std::max({r, g, b});
  const Single mn = std::min({r, g, b});
  l = (mx + mn) / 2.0f;
  if (mx == mn) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  const Single d = mx - mn;
  s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = (b - r) / d + 2.0f;
  else
    h = (r - g) / d + 4.0f;
  h /= 6.0f;
  if (h < 0.0f) h += 1.0f;
}

TColor ppHSLToRGB(Single h, Single s, Single l) {
  // Round half to even (the default floating-point rounding mode).
  auto round = [](Single x) { return Clamp255(static_cast<Integer>(std::nearbyint(x))); };
  if (s == 0.0f) {
    const Integer grey = round(l * 255.0f);
    return RGB(static_cast<Byte>(grey), static_cast<Byte>(grey), static_cast<Byte>(grey));
  }
  const Single m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const Single m1 = 2.0f * l - m2;
  auto channel = [&](Single hue) {
    hue -= std::floor(hue);
    if (6.0f * hue < 1.0f) return m1 + (m2 - m1) * 6.0f * hue;
    if (2.0f * hue < 1.0f) return m2;
    if (3.0f * hue < 2.0f) return m1 + (m2 - m1) * (2.0f / 3.0f - hue) * 6.0f;
    return m1;
  };
  const Integer r = round(255.0f * channel(h + 1.0f / 3.0f));
  const Integer g = round(255.0f * channel(h));
  const Integer b = round(255.0f * channel(h - 1.0f / 3.0f));
  return RGB(static_cast<Byte>(r), static_cast<Byte>(g), static_cast<Byte>(b));
}

Cardinal ppSwapRB(Cardinal c) {
  return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

void ppBlendPixel(TDC& dc, Integer x, Integer y, Integer a, TColor c) {
  if (a <= 0) return;
  const Cardinal col = static_cast<Cardinal>(Resolved(c)) & 0xFFFFFFu;
  if (a >= 255) {
    dc.SetPixels(x, y, static_cast<TColor>(col));
    return;
  }
  const TColor old = dc.GetPixels(x, y);
  if (old == clNone) return;
  if (a >= 128) ++a;
  const Cardinal o = static_cast<Cardinal>(old) & 0xFFFFFFu;
  const Cardinal wa = static_cast<Cardinal>(a), wo = 256u - static_cast<Cardinal>(a);
  const Cardinal rb = (((col & 0xFF00FFu) * wa + (o & 0xFF00FFu) * wo + 0x7F007Fu) >> 8) & 0xFF00FFu;
  const Cardinal g = (((col & 0x00FF00u) * wa + (o & 0x00FF00u) * wo + 0x007F00u) >> 8) & 0x00FF00u;
  dc.SetPixels(x, y, static_cast<TColor>(rb | g));
}
