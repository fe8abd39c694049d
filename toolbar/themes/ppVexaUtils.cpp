// Start-up of the utilities and the shared scratch objects.
#include "toolbar/themes/ppVexaUtils.h"

#include "platform/window/SysColors.h"

// Owns one lazily built set of drawing objects, and pairs start-up with shutdown for them and the
// texture cache. Each accessor first makes sure the set exists, so it works before start-up and
// rebuilds the set after a free. The returned pointers stay owned here and dangle once the set is
// freed or reset.
bool ppLayeredWindowProc = false;
bool ppAlphaBlendProc = true;

namespace {

struct TScratch {
  std::unique_ptr<TBitmap> a, b, mono, refBitmap;
  // Declared after refBitmap, which it draws on, so that it is destroyed first at program exit
  // too.
  std::unique_ptr<TDC> ref;
  std::unique_ptr<TFont> smallCaption;
};

TScratch& Scratch() {
  static TScratch s;
  return s;
}

bool gStarted = false;

}  // namespace

void ppCreateScratch() {
  TScratch& s = Scratch();
  // The first bitmap stands for the whole set, as all members are created and freed together.
  if (s.a) return;
  s.a = std::make_unique<TBitmap>();
  s.a->SetPixelFormat(pf32bit);
  s.b = std::make_unique<TBitmap>();
  s.b->SetPixelFormat(pf32bit);
  s.mono = std::make_unique<TBitmap>();
  s.mono->SetMonochrome(true);
  s.refBitmap = std::make_unique<TBitmap>();
  s.refBitmap->SetPixelFormat(pf32bit);
  s.refBitmap->SetSize(8, 8);
  s.ref = std::make_unique<TDC>(*s.refBitmap);
  s.smallCaption = std::make_unique<TFont>();
  GetSystemFont(sfSmallCaption, *s.smallCaption);
}

void ppFreeScratch() {
  TScratch& s = Scratch();
  // The DC goes before the bitmap it was built on.
  s.ref.reset();
  s.refBitmap.reset();
  s.a.reset();
  s.b.reset();
  s.mono.reset();
  s.smallCaption.reset();
}

void ppResetScratch() {
  ppFreeScratch();
  ppCreateScratch();
}

TBitmap* ppScratch32a() {
  ppCreateScratch();
  return Scratch().a.get();
}
TBitmap* ppScratch32b() {
  ppCreateScratch();
  return Scratch().b.get();
}
TBitmap* ppScratchMono() {
  ppCreateScratch();
  return Scratch().mono.get();
}
TDC* ppScratchRef() {
  ppCreateScratch();
  return Scratch().ref.get();
}
TFont* ppSmallCaptionFont() {
  ppCreateScratch();
  return Scratch().smallCaption.get();
}

void ppVexaUtilsStartup() {
  if (gStarted) return;
  gStarted = true;
  // Blending is done here on 32-bit buffers; there is no per-pixel-alpha
  // window on this platform.
  ppAlphaBlendProc = true;
  // Overwrites a value set before the first start-up; repeated calls return earlier and keep it.
  ppLayeredWindowProc = false;
  ppCreateScratch();
  ppMakeNoiseProfiles();
  ppClearTextures();
}

void ppVexaUtilsShutdown() {
  if (!gStarted) return;
  gStarted = false;
  ppClearTextures();
  ppFreeScratch();
}
