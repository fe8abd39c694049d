// Drop shadows: the strips' alpha patterns, where the strips go around a
// popup and its opener, the shadow style chosen, and a blended strip shown
// over a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/window/DC.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/Window.h"
#include "toolbar/themes/ppVexaShadows.h"
#include "toolbar/themes/ppVexaUtils.h"

namespace {

// Restores the service flags a test changes.
struct TServiceFlags {
  // Both globals are captured when the guard is constructed and put back when it goes out of
  // scope, also after a failed ASSERT returns early. It must therefore be declared before a test
  // assigns either flag.
  bool layered = ppLayeredWindowProc, alpha = ppAlphaBlendProc;
  ~TServiceFlags() {
    ppLayeredWindowProc = layered;
    ppAlphaBlendProc = alpha;
  }
};

// The buffer is read row by row without padding, one 32-bit value per pixel, with alpha in the top
// byte.
Integer AlphaOf(const TShadow& s, Integer x, Integer y) {
  return static_cast<Integer>(s.Buffer()[static_cast<size_t>(y * s.BufferWidth() + x)] >> 24);
}

// The corner value for distances a and b in an area whose longer side is n.
Integer Corner(Integer a, Integer b, Integer n) {
  // The larger distance counts twice. With n = 4, distances (0, 0) give 255, (1, 0) give 255 - 2 *
  // 128 / 4 = 191, and (1, 1) give 255 - 3 * 128 / 4 = 159.
  const Integer e = ((std::max(a, b) + a + b) * 128) / n;
  // Far pixels would go negative: (3, 3) with n = 4 gives e = 288, so the value is held at 0.
  return e > 254 ? 0 : 255 - e;
}

struct TStripCase {
  bool horizontal;
  Integer w, h, edges;
  Integer startLen, endLen;  // corner lengths the strip must use
};

TEST(ppVexaUtilsShadow, StripPatternsFadeAwayFromThePopup) {
  const TStripCase cases[] = {
      {true, 20, 4, ppShadowStart | ppShadowEnd, 4, 4},
      {true, 20, 4, ppShadowStart, 4, 0},
      {true, 6, 4, ppShadowStart | ppShadowEnd, 3, 3},  // narrower than two corners: halves, no body
      {true, 3, 4, ppShadowEnd, 0, 3},
      {true, 9, 4, 0, 0, 0},
      {false, 4, 15, ppShadowStart, 4, 0},
      {false, 4, 15, ppShadowStart | ppShadowEnd, 4, 4},
      {false, 4, 7, ppShadowStart | ppShadowEnd, 3, 3},
  };
  for (const TStripCase& c : cases) {
    std::unique_ptr<TShadow> s;
    // The rectangle starts at (10, 20), not the origin, so a buffer sized from the right and
    // bottom edges instead of the width and height would fail the size checks.
    if (c.horizontal)
      s = std::make_unique<THorzShadow>(TRect{10, 20, 10 + c.w, 20 + c.h}, 61, false, c.edges);
    else
      s = std::make_unique<TVertShadow>(TRect{10, 20, 10 + c.w, 20 + c.h}, 61, false, c.edges);
    s->FillBuffer();
    ASSERT_EQ(s->BufferWidth(), c.w);
    ASSERT_EQ(s->BufferHeight(), c.h);
    int wrong = 0;
    for (Integer y = 0; y < c.h; ++y)
      for (Integer x = 0; x < c.w; ++x) {
        Integer want = 0;
        // Position along the strip and across it.
        const Integer along = c.horizontal ? x : y, length = c.horizontal ? c.w : c.h;
        // The start corner is darkest at the end that joins the body, next to the popup. A corner
        // cut to 3 by 4 still uses n = 4, so its peak falls one column outside it and its darkest
        // pixel is 191 instead of 255.
        if (along < c.startLen) {
          const Integer cw = c.horizontal ? c.startLen : c.w, ch = c.horizontal ? c.h : c.startLen;
          const Integer n = std::max(cw, ch);
          want = c.horizontal ? Corner(std::abs(x - n + 1), std::abs(y + n - ch), n)
                              : Corner(std::abs(y - n + 1), std::abs(x + n - cw), n);
        } else if (along >= length - c.endLen) {
          const Integer cw = c.horizontal ? c.endLen : c.w, ch = c.horizontal ? c.h : c.endLen;
          // The end corner is measured from its own first pixel, which makes it the mirror image
          // of the start corner: darkest where it meets the body, fading outwards.
          const Integer lx = c.horizontal ? x - (c.w - c.endLen) : x;
          const Integer ly = c.horizontal ? y : y - (c.h - c.endLen);
          const Integer n = std::max(cw, ch);
          want = Corner(std::abs(lx + n - cw), std::abs(ly + n - ch), n);
        } else {
          // The body fades only across the strip: a height of 4 gives 255, 191, 127 and 63. The
          // corner formula gives the same values when one distance is 0, so no seam shows between
          // corner and body.
          want = c.horizontal ? 255 - y * 256 / c.h : 255 - x * 256 / c.w;
        }
        // The count rises only on a mismatch, because && stops early, and it limits the report to
        // four pixels per case.
        if (AlphaOf(*s, x, y) != want && ++wrong <= 4)
          ADD_FAILURE() << (c.horizontal ? "horz " : "vert ") << c.w << "x" << c.h << " edges " << c.edges
                        << " at (" << x << ", " << y << "): " << AlphaOf(*s, x, y) << " want " << want;
        // Black pixels: only the alpha byte is set.
        EXPECT_EQ(s->Buffer()[static_cast<size_t>(y * c.w + x)] & 0xFFFFFFu, 0u);
      }
  }
}

TEST(ppVexaUtilsShadow, StyleFollowsColourDepthAndServices) {
  TServiceFlags keep;
  struct TCase {
    bool loColor, layered, alpha;
    Integer style;
  };
  // Low colour overrides both services. Otherwise style 1 needs both of them, alpha blending alone
  // gives 2, and layering without alpha falls back to 0.
  const TCase cases[] = {
      {true, true, true, 0}, {false, true, true, 1}, {false, false, true, 2}, {false, true, false, 0}, {false, false, false, 0},
  };
  for (const TCase& c : cases) {
    ppLayeredWindowProc = c.layered;
    ppAlphaBlendProc = c.alpha;
    THorzShadow s(TRect{0, 0, 10, 4}, 61, c.loColor, ppShadowStart);
    EXPECT_EQ(s.Style(), c.style) << c.loColor << c.layered << c.alpha;
  }
  THorzShadow s(TRect{0, 0, 10, 4}, 61, false, 0);
  // Answering the hit test with HTTRANSPARENT keeps the strip from taking mouse input meant for
  // what lies under it.
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

struct TStrip {
  const char* name;
  bool vertical;
  TRect bounds;
  Integer edges;
};

// Checks all six slots, not just the listed ones: a strip missing from the list must be null, so
// an empty list demands that no strip exists. Callers may pass a temporary set, since it lives
// until the call ends.
void ExpectStrips(const TShadows& set, std::initializer_list<TStrip> want, const char* label) {
  const std::pair<const char*, TShadow*> all[] = {{"VertA", set.VertA()}, {"HorzA", set.HorzA()},
                                                  {"VertB", set.VertB()}, {"HorzB", set.HorzB()},
                                                  {"VertC", set.VertC()}, {"HorzC", set.HorzC()}};
  for (const auto& [name, strip] : all) {
    const TStrip* w = nullptr;
    for (const TStrip& s : want)
      if (std::string(s.name) == name) w = &s;
    if (!w) {
      EXPECT_EQ(strip, nullptr) << label << ": " << name;
      continue;
    }
    // A failed ASSERT leaves only this helper, before the null strip is dereferenced; the calling
    // test carries on with its next set.
    ASSERT_NE(strip, nullptr) << label << ": " << name;
    EXPECT_EQ(strip->BoundsRect(), w->bounds) << label << ": " << name;
    EXPECT_EQ(strip->Edges(), w->edges) << label << ": " << name;
    EXPECT_EQ(dynamic_cast<TVertShadow*>(strip) != nullptr, w->vertical) << label << ": " << name;
    EXPECT_TRUE(strip->SaveBits()) << label << ": " << name;
  }
  // Also checked for a set without strips.
  EXPECT_TRUE(set.SaveBits());
}

constexpr Integer kBoth = ppShadowStart | ppShadowEnd;

TEST(ppVexaUtilsShadow, StripsAroundAPopupAlone) {
  TServiceFlags keep;
  ppAlphaBlendProc = true;
  const TRect popup{100, 50, 180, 150};
  // The strips start one shadow size in from the popup's top and left: 50 + 4 = 54 and 100 + 4 =
  // 104. The bottom right corner square belongs to HorzA, which runs on to 184, so VertA stops at
  // 150 and fades only at its start.
  ExpectStrips(TShadows(TRect{}, popup, 4, 61, false),
               {{"VertA", true, {180, 54, 184, 150}, ppShadowStart}, {"HorzA", false, {104, 150, 184, 154}, kBoth}},
               "no opener");
  // Low colour halves the size.
  ExpectStrips(TShadows(TRect{}, popup, 4, 61, true),
               {{"VertA", true, {180, 52, 182, 150}, ppShadowStart}, {"HorzA", false, {102, 150, 182, 152}, kBoth}},
               "low colour");
  ExpectStrips(TShadows(TRect{}, TRect{}, 4, 61, false), {}, "nothing");
}

TEST(ppVexaUtilsShadow, StripsAroundAnOpenerAndItsPopup) {
  TServiceFlags keep;
  ppAlphaBlendProc = true;
  // A menu-bar item above its drop-down, the popup wider to the right.
  const TRect item{100, 20, 140, 40}, popup{100, 40, 220, 140};
  // VertA ends at 40, where the item meets the popup, and VertB takes over along the popup's own
  // right side. HorzB owns the bottom right corner.
  ExpectStrips(TShadows(item, popup, 4, 61, false),
               {{"HorzB", false, {104, 140, 224, 144}, kBoth},
                {"VertA", true, {140, 24, 144, 40}, ppShadowStart},
                {"VertB", true, {220, 44, 224, 140}, ppShadowStart}},
               "stacked");
  // The item wider than its popup: the popup's right strip has no faded
  // corner and a strip runs under the item's overhang.
  ExpectStrips(TShadows(TRect{100, 20, 200, 40}, TRect{100, 40, 180, 140}, 4, 61, false),
               {{"HorzB", false, {104, 140, 184, 144}, kBoth},
                {"VertA", true, {200, 24, 204, 40}, ppShadowStart},
                {"HorzC", false, {180, 40, 204, 44}, kBoth},
                {"VertB", true, {180, 41, 184, 140}, 0}},
               "wide item");
  // A submenu item beside its popup (the popup to the right, lower down).
  const TRect sub{10, 60, 100, 80}, side{100, 70, 200, 170};
  // Here VertB owns the bottom right corner: it runs to 170 + 4 = 174 and fades at both ends,
  // while HorzB stops at 200. HorzA ends at 100, where it meets the popup.
  ExpectStrips(TShadows(sub, side, 4, 61, false),
               {{"VertA", true, {100, 64, 104, 70}, ppShadowStart},
                {"VertB", true, {200, 74, 204, 174}, kBoth},
                {"HorzA", false, {14, 80, 100, 84}, ppShadowStart},
                {"HorzB", false, {104, 170, 200, 174}, ppShadowStart}},
               "side by side");
  // Overlapping both ways: no strips.
  ExpectStrips(TShadows(TRect{100, 100, 150, 150}, TRect{120, 120, 200, 200}, 4, 61, false), {}, "overlap");
}

// Starting 4 below the top puts a strip's start past its end: 54 against 53 for the flat popup, 41
// against 40 for the low opener.
TEST(ppVexaUtilsShadow, StripsWithoutAreaAreLeftOut) {
  TServiceFlags keep;
  ppAlphaBlendProc = true;
  // A popup only 3 pixels high: the right-hand strip would be 1 pixel high
  // upside down.
  ExpectStrips(TShadows(TRect{}, TRect{100, 50, 180, 53}, 4, 61, false),
               {{"HorzA", false, {104, 53, 184, 57}, kBoth}}, "flat popup");
  // An opener lower than the shadow, stacked above its popup: no strip at
  // its right.
  ExpectStrips(TShadows(TRect{100, 37, 140, 40}, TRect{100, 40, 220, 140}, 4, 61, false),
               {{"HorzB", false, {104, 140, 224, 144}, kBoth},
                {"VertB", true, {220, 44, 224, 140}, ppShadowStart}},
               "low opener");
}

// A popup window filled with one colour.
class TPlainPopup : public TWindow {
 public:
  TPlainPopup(const TRect& r, TColor c) : TWindow(nullptr), rect_(r) { SetColor(c); }
  // The window is destroyed here, while the object is still a TPlainPopup; in the base destructor
  // virtual calls would no longer reach this class.
  ~TPlainPopup() override { DestroyHandle(); }

 protected:
  void CreateParams(TCreateParams& p) override {
    // The base fills the parameters first, so the kind and position set below are not overwritten.
    TWindow::CreateParams(p);
    p.Kind = wkPopup;
    p.X = rect_.Left;
    p.Y = rect_.Top;
    p.Width = rect_.Width();
    p.Height = rect_.Height();
  }

 private:
  TRect rect_;
};

void PumpFor(int ms) {
  // Each round empties the queue and then waits, so 100 gives 20 rounds and the total time is
  // approximate. A value under 5 pumps nothing.
  for (int i = 0; i < ms / 5; ++i) {
    TMsg m;
    while (wm::Peek(m, NoWindow, 0, 0, wm::PM_REMOVE)) wm::Dispatch(m);
    wm::WaitFor(5);
  }
}

TEST(ppVexaUtilsShadow, BlendedStripDarkensWhatLiesBelow) {
  TServiceFlags keep;
  // Layering off with alpha on selects style 2, the one this test measures.
  ppLayeredWindowProc = false;
  ppAlphaBlendProc = true;
  const TColor under = 0x3080F0;  // red 0xF0, blue 0x30
  // This window must be painted before the strips appear, and it has to reach beyond the popup on
  // the right and below, so that every strip pixel lies over the one known colour.
  TPlainPopup below(TRect{200, 150, 400, 300}, under);
  below.Show();
  PumpFor(100);
  TPlainPopup popup(TRect{220, 160, 300, 220}, 0xFFFFFF);
  popup.Show();
  PumpFor(50);
  TShadows shadows(TRect{}, TRect{220, 160, 300, 220}, 4, 61, false);
  ASSERT_NE(shadows.VertA(), nullptr);
  EXPECT_EQ(shadows.VertA()->Style(), 2);
  shadows.Show(popup.Handle());
  PumpFor(100);
  for (TShadow* strip : {shadows.VertA(), shadows.HorzA()}) {
    ASSERT_TRUE(strip->Visible());
    // The strip's pattern, worked out again into a fresh buffer.
    strip->FillBuffer();
    const std::vector<Cardinal> pattern = strip->Buffer();
    auto dc = wm::GetDC(strip->Handle());
    ASSERT_NE(dc, nullptr);
    int wrong = 0;
    for (Integer y = 0; y < strip->Height(); ++y)
      for (Integer x = 0; x < strip->Width(); ++x) {
        const Integer a = static_cast<Integer>(pattern[static_cast<size_t>(y * strip->Width() + x)] >> 24);
        // The pattern's alpha is scaled by the shadow's strength of 61, and adding 127 rounds to
        // nearest: 255 gives 61, 191 gives 46.
        const Integer ea = (a * 61 + 127) / 255;
        // Blending with black only scales the channel down. At full pattern alpha red 240 becomes
        // (240 * 194 + 127) / 255 = 183 and blue 48 becomes 37.
        auto dark = [&](Integer ch) { return (ch * (255 - ea) + 127) / 255; };
        const TColor want = dark(under & 0xFF) | (dark((under >> 8) & 0xFF) << 8) | (dark((under >> 16) & 0xFF) << 16);
        const TColor got = dc->GetPixels(x, y);
        if (got != want && ++wrong <= 4)
          ADD_FAILURE() << "(" << x << ", " << y << "): 0x" << std::hex << got << " want 0x" << want;
      }
  }
}

}  // namespace
