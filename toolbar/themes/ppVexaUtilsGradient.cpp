// Stepped gradient fills with their cache, and the brushed-metal texture.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "toolbar/themes/ppVexaUtils.h"

namespace {

Integer Resolved(TColor c) { return c < 0 ? GetSysColor(c & 0xFF) : c; }

// ---- gradient cache: 16 arrays in a ring ----
struct TGradientCache {
  // An empty vector marks an unused slot: ppGetGradient asks for at least one colour, so such a
  // slot never matches.
  std::array<std::vector<TColor>, 16> entries;
  int next = 0;
};

TGradientCache& Gradients() {
  static TGradientCache cache;
  return cache;
}

// ---- noise profiles and textures ----
struct TNoise {
  std::array<std::vector<Integer>, ppNoiseProfileCount> profiles;
  std::vector<Integer> rowProfile;  // ppNoiseRowCount entries
  std::vector<Integer> rowOffset;
};

TNoise& Noise() {
  static TNoise n;
  return n;
}

struct TTextureCache {
  std::array<TppMetalTexture, 16> entries;
  int next = 0;
};

TTextureCache& Textures() {
  static TTextureCache cache;
  return cache;
}

// A uniform generator: Random(n) in 0..n-1 and reals in [0, 1).
class TRandom {
 public:
  explicit TRandom(Cardinal seed) : gen_(seed) {}
  // Scales a 32-bit draw to the range by keeping the top half of the 64-bit product: 0x80000000
  // with n = 101 gives 50. n must be positive.
  Integer Next(Integer n) { return static_cast<Integer>((static_cast<uint64_t>(gen_()) * static_cast<uint64_t>(n)) >> 32); }
  double Real() { return static_cast<double>(gen_()) / 4294967296.0; }

 private:
  std::mt19937 gen_;
};

Integer RoundEven(double x) { return static_cast<Integer>(std::nearbyint(x)); }

// A non-negative remainder.
Integer Mod(Int64 a, Int64 m) {
  // The % operator keeps the sign of a, so -3 over 1024 gives -3 and is lifted to 1021. m must be
  // positive.
  const Int64 r = a % m;
  return static_cast<Integer>(r < 0 ? r + m : r);
}

}  // namespace

// ---- gradients --------------------------------------------------------------------------

const std::vector<TColor>& ppGetGradient(Integer n, TColor c1, TColor c2) {
  TGradientCache& cache = Gradients();
  if (n < 1) n = 1;
  // The length is compared first, so front and back are not called on an empty slot. A hit leaves
  // the ring order alone: the slot filled longest ago is still the next to be reused.
  for (int i = 15; i >= 0; --i) {
    const std::vector<TColor>& e = cache.entries[static_cast<size_t>(i)];
    if (static_cast<Integer>(e.size()) == n && e.front() == c1 && e.back() == c2) return e;
  }
  std::vector<TColor>& e = cache.entries[static_cast<size_t>(cache.next)];
  cache.next = (cache.next + 1) % 16;
  e.assign(static_cast<size_t>(n), 0);
  const Integer dr = (c2 & 0xFF) - (c1 & 0xFF);
  const Integer dg = ((c2 >> 8) & 0xFF) - ((c1 >> 8) & 0xFF);
  const Integer db = ((c2 >> 16) & 0xFF) - ((c1 >> 16) & 0xFF);
  if (n == 1) {
    e[0] = c1 + dr / 2 + (dg / 2) * 256 + (db / 2) * 65536;
    return e;
  }
  // Truncating division, also for falling channels.
  const Integer d = n - 1, h = d / 2;
  // h rounds a rising channel to the nearest step: 0 to 10 over n = 5 has d = 4 and h = 2, and
  // gives 0, 3, 5, 8, 10.
  for (Integer i = 0; i < n; ++i)
    e[static_cast<size_t>(i)] = c1 + (h + i * dr) / d + ((h + i * dg) / d) * 256 + ((h + i * db) / d) * 65536;
  return e;
}

void ppGradientFill(TDC& dc, const TRect& r, TColor c1, TColor c2, Integer direction) {
  // An empty or inverted rectangle has no lines to fill.
  if (r.Width() < 1 || r.Height() < 1) return;
  if (!dc.RectVisible(r)) return;
  // The channel arithmetic and the cache keys need plain RGB, so system colours are resolved
  // before the lookup.
  const TColor a = Resolved(c1), b = Resolved(c2);
  TRect clip;
  if (dc.GetClipBox(clip) == rkNull) return;
  if (direction == 0) {
    const std::vector<TColor> colors = ppGetGradient(r.Width(), a, b);
    // Only visible columns are drawn, but the colour index counts from r.Left, so a partial
    // repaint matches a full one: with r.Left = 10 and clip.Left = 50 the first colour is
    // colors[40].
    const Integer x0 = std::max(r.Left, clip.Left), x1 = std::min(r.Right, clip.Right);
    for (Integer x = x0; x < x1; ++x)
      dc.FillRect(TRect{x, r.Top, x + 1, r.Bottom}, colors[static_cast<size_t>(x - r.Left)]);
  } else {
    const std::vector<TColor> colors = ppGetGradient(r.Height(), a, b);
    const Integer y0 = std::max(r.Top, clip.Top), y1 = std::min(r.Bottom, clip.Bottom);
    for (Integer y = y0; y < y1; ++y)
      dc.FillRect(TRect{r.Left, y, r.Right, y + 1}, colors[static_cast<size_t>(y - r.Top)]);
  }
}

// ---- brushed metal --------------------------------------------------------------------------

void ppMakeNoiseProfiles(Cardinal seed) {
  TNoise& noise = Noise();
  TRandom rnd(seed);
  const double twoPi = 2.0 * std::numbers::pi;
  for (auto& profile : noise.profiles) {
    const Integer n = (rnd.Next(101) + 100) / 2;
    double p[7];
    for (double& v : p) v = rnd.Real();
    profile.assign(static_cast<size_t>(2 * n), 0);
    for (Integer j = 0; j < n; ++j) {
      // g makes one full turn over the n steps and the waves below use whole multiples of it, so
      // the end of a profile runs smoothly into its start when tiled.
      const double g = j * twoPi / n;
      Integer v = RoundEven(150 * std::sin(g) + 100 * std::sin(twoPi * p[0] + 2 * g) +
                            50 * std::sin(twoPi * p[1] + 3 * g) + 20 * std::sin(twoPi * p[2] + 4 * g));
      Integer w = RoundEven(150 * std::sin(twoPi * p[3] + g) + 100 * std::sin(twoPi * p[4] + 2 * g) +
                            50 * std::sin(twoPi * p[5] + 3 * g) + 20 * std::sin(twoPi * p[6] + 4 * g));
      v = std::clamp(v, -255, 255);
      w = std::clamp(w, -255, 255);
      // The pair may lie at most 300 apart: -255 and 255 have the middle 0 and become -150 and
      // 150.
      if (std::abs(w - v) > 300) {
        const Integer m = (v + w) / 2;
        v = m - 150;
        w = m + 150;
      }
      // Neighbouring pixels alternate between the lower and the higher value; the row offsets
      // below rely on this order.
      profile[static_cast<size_t>(2 * j)] = std::min(v, w);
      profile[static_cast<size_t>(2 * j + 1)] = std::max(v, w);
    }
  }
  noise.rowProfile.assign(ppNoiseRowCount, 0);
  noise.rowOffset.assign(ppNoiseRowCount, 0);
  for (Integer i = 0; i < ppNoiseRowCount; ++i) {
    const Integer k = rnd.Next(ppNoiseProfileCount);
    const Integer len = static_cast<Integer>(noise.profiles[static_cast<size_t>(k)].size());
    Integer offset = rnd.Next(len);
    // The length is even, so setting the low bit cannot leave the profile: 118 of 120 becomes 119.
    // Adjacent rows thus start on opposite halves of a pair, which staggers dark and light pixels.
    offset = (offset & ~1) | (i & 1);  // even rows even, odd rows odd
    noise.rowProfile[static_cast<size_t>(i)] = k;
    noise.rowOffset[static_cast<size_t>(i)] = offset;
  }
}

const std::vector<Integer>& ppNoiseProfile(int profile) {
  // An empty row table means nothing is built yet. An index outside the table makes at() throw.
  if (Noise().rowProfile.empty()) ppMakeNoiseProfiles();
  return Noise().profiles.at(static_cast<size_t>(profile));
}

Integer ppNoiseRowProfile(int row) {
  if (Noise().rowProfile.empty()) ppMakeNoiseProfiles();
  return Noise().rowProfile.at(static_cast<size_t>(row));
}

Integer ppNoiseRowOffset(int row) {
  if (Noise().rowProfile.empty()) ppMakeNoiseProfiles();
  return Noise().rowOffset.at(static_cast<size_t>(row));
}

const TppMetalTexture& ppGetTexture(TColor c, Integer amplitude) {
  TTextureCache& cache = Textures();
  // The key is c as passed, not its RGB, so a texture for a system colour outlives a change of
  // that colour until ppClearTextures runs or its slot is refilled.
  for (const TppMetalTexture& t : cache.entries)
    if (t.Color == c && t.Amplitude == amplitude && t.Rows[0]) return t;
  TppMetalTexture& t = cache.entries[static_cast<size_t>(cache.next)];
  cache.next = (cache.next + 1) % 16;
  t.Color = c;
  t.Amplitude = amplitude;
  const Integer rgb = Resolved(c);
  const Integer ch[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  // Noise times amplitude counts in 1/256 of a channel step, and the result is held to 0..239.
  // Channel 200 with noise 100 and amplitude 20 is 53200 / 256, so 207.
  auto level = [&](Integer channel, Integer noise) {
    const Integer sum = channel * 256 + noise * amplitude;
    if (sum < 0) return 0;
    if (sum >= 61185) return 239;
    return sum >> 8;
  };
  for (int p = 0; p < ppNoiseProfileCount; ++p) {
    // This call also builds the row tables on first use, which ppDrawBrushedMetal then reads
    // directly.
    const std::vector<Integer>& profile = ppNoiseProfile(p);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(static_cast<Integer>(profile.size()), 1);
    auto* row = static_cast<Cardinal*>(bmp->ScanLine(0));
    for (size_t i = 0; i < profile.size(); ++i) {
      const Cardinal r = static_cast<Cardinal>(level(ch[0], profile[i]));
      const Cardinal g = static_cast<Cardinal>(level(ch[1], profile[i]));
      const Cardinal b = static_cast<Cardinal>(level(ch[2], profile[i]));
      row[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    bmp->NotifyChanged();
    t.Rows[p] = std::move(bmp);
  }
  return t;
}

void ppClearTextures() {
  TTextureCache& cache = Textures();
  for (TppMetalTexture& t : cache.entries) {
    t.Color = -1;
    t.Amplitude = -1;
    // Without rows an entry cannot match, so the next ppGetTexture builds from the current noise
    // and system colours.
    for (auto& row : t.Rows) row.reset();
  }
  cache.next = 0;
}

void ppDrawBrushedMetal(TDC& dc, const TPoint* origin, const TRect& r, Integer amplitude, TColor c) {
  if (c == clNone || IsRectEmpty(r) || !dc.RectVisible(r)) return;
  const TPoint o = origin ? *origin : TPoint{0, 0};
  const TppMetalTexture& tex = ppGetTexture(c, amplitude);
  std::array<std::unique_ptr<TDC>, ppNoiseProfileCount> rowDC;
  const Integer saved = dc.SaveDC();
  // Tiles may stick out of r on both sides; the clip cuts them, and RestoreDC lifts it again even
  // when nothing is visible.
  dc.IntersectClipRect(r);
  TRect clip;
  if (dc.GetClipBox(clip) != rkNull) {
    const Integer y0 = std::max(r.Top, clip.Top), y1 = std::min(r.Bottom, clip.Bottom);
    const Integer xEnd = std::min(r.Right, clip.Right);
    const Integer xBegin = std::max(r.Left, clip.Left);
    for (Integer y = y0; y < y1; ++y) {
      // The row index wraps over the 1024-row table for any distance from the origin.
      const Integer k = Mod(static_cast<Int64>(y) - o.Y, ppNoiseRowCount);
      const size_t p = static_cast<size_t>(Noise().rowProfile.at(static_cast<size_t>(k)));
      TBitmap& bmp = *tex.Rows[p];
      const Integer len = bmp.GetWidth();
      if (!rowDC[p]) rowDC[p] = std::make_unique<TDC>(bmp);
      // The first tile that reaches into the visible part.
      const Int64 start = static_cast<Int64>(o.X) - Noise().rowOffset.at(static_cast<size_t>(k));
      // With origin 10 and offset 30 a tile starts at -20; for xBegin = 50 and len = 100 the first
      // one drawn is at 50 - 70 = -20.
      Integer x = xBegin - Mod(static_cast<Int64>(xBegin) - start, len);
      for (; x < xEnd; x += len) dc.BitBlt(x, y, len, 1, rowDC[p].get(), 0, 0, SRCCOPY);
    }
  }
  dc.RestoreDC(saved);
}
