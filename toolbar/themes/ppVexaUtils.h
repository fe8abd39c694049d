#pragma once
// Colour, image and shadow utilities of the themed toolbar layer: colour
// mixing, blending, shifting, luminance, a perceptual colour distance with
// contrast forcing, HSL conversion; lines, frames and fills in colours that
// may be system colours (resolved when drawn) or clNone (nothing drawn);
// six image effects on image-list images; stepped gradients with their
// cache; and a brushed-metal texture. The drop shadows of popups, drawn with
// these, are in ppVexaShadows.h.
//
// Colour values are TColor (0x00BBGGRR; the sign bit marks a system colour
// whose low byte is the index; clNone 0x1FFFFFFF draws nothing). Pixel values
// of 32-bit buffers are 0xAARRGGBB, the reverse byte order (ppSwapRB).
// Rectangles exclude their right and bottom edges.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/window/DC.h"

// ---- start-up and shared scratch objects ------------------------------------------

// Creates the scratch objects, makes the noise profiles and clears the
// texture cache; idempotent. ppVexaUtilsShutdown frees everything again.
void ppVexaUtilsStartup();
void ppVexaUtilsShutdown();

// Scratch bitmaps shared by the image effects (created on first use):
// two 32-bit bitmaps resized by each effect, a monochrome bitmap, and an
// 8 x 8 reference DC in the screen's format.
TBitmap* ppScratch32a();
TBitmap* ppScratch32b();
TBitmap* ppScratchMono();
TDC* ppScratchRef();
// The system's small-caption font.
TFont* ppSmallCaptionFont();
void ppCreateScratch();
void ppFreeScratch();
// Frees and recreates the scratch objects (after a system change).
void ppResetScratch();

// Which system services exist. Layered (per-pixel alpha) windows are absent
// on this platform; alpha blending is done here on 32-bit buffers, so it is
// always there; the system gradient fill is absent, so gradients are drawn
// in steps. Tests may change the first two to reach the shadow styles.
extern bool ppLayeredWindowProc;
extern bool ppAlphaBlendProc;
inline constexpr bool ppGradientFillProc = false;

// ---- colour arithmetic --------------------------------------------------------------

// Per channel (c1*W + c2*(W xor 255)) shr 8, W 0..255, no rounding.
TColor ppMixColorPair(TColor c1, TColor c2, Integer w);
// The nearest colour of the reference DC (a 32-bit true-colour surface, so
// the colour itself) to ppMixColorPair / ppShiftColor.
TColor ppMixColorsNearest(TColor c1, TColor c2, Integer w);
// d added to each channel, clamped to 0..255.
TColor ppShiftColor(TColor c, Integer d);
TColor ppShiftColorNearest(TColor c, Integer d);
// (76*R + 150*G + 30*B) shr 8.
Integer ppLuminance(TColor c);
// 76*R + 150*G + 30*B < t*256.
bool ppColorIsDark(TColor c, Integer t);
// W < 100: percent of c1; W >= 100: per mille of c1; rounded.
TColor ppBlendColors(TColor c1, TColor c2, Integer w);
// The weighted distance of two RGB values (32-bit float).
Single ppColorDistance(TColor a, TColor b);
// t when l >= 220, else t*(2 - l/220).
Single ppAdjustContrastThreshold(Single l, Single t);
bool ppHasContrast(TColor c, TColor ref, bool adjust, Single t);
// Moves c (when it lacks contrast against ref) so that it has.
void ppEnsureContrast(TColor& c, TColor ref, Single t);
void ppForceContrast(TColor& c, TColor ref, Single t);
// Hue, saturation and lightness, each 0..1 (hue 1 excluded).
void ppRGBToHSL(TColor c, Single& h, Single& s, Single& l);
TColor ppHSLToRGB(Single h, Single s, Single l);
// Exchanges the low and high bytes (colour value <-> pixel value).
Cardinal ppSwapRB(Cardinal c);
// Blends colour c with alpha a onto the pixel at (x, y): a <= 0 leaves it,
// a >= 255 sets c, else (c*a' + old*(256 - a') + 127) shr 8 per channel with
// a' = a + 1 from 128 up. Nothing where the pixel cannot be read.
void ppBlendPixel(TDC& dc, Integer x, Integer y, Integer a, TColor c);

// ---- drawing primitives ---------------------------------------------------------------

// clNone: an invisible pen; else a solid one-pixel pen.
std::unique_ptr<TPen> ppCreatePenEx(TColor c);
// clNone: a clear brush; else a solid brush (system colours resolved when drawn).
std::unique_ptr<TBrush> ppCreateBrushEx(TColor c);
// Fills r unless c is clNone; answers whether it filled.
bool ppFillRectColor(TDC& dc, const TRect& r, TColor c);
// Frames r unless c is clNone; with shrink, r moves in by 1 on all sides
// even when nothing was drawn. Answers whether it drew.
bool ppFrameRectColor(TDC& dc, TRect& r, TColor c, bool shrink);
// A one-pixel line; the end point is not drawn.
void ppLineColor(TDC& dc, Integer x1, Integer y1, Integer x2, Integer y2, TColor c);
// A polyline through points[0..lastIndex]; its last point is not drawn.
void ppPolylineColor(TDC& dc, const TPoint* points, Integer lastIndex, TColor c);
// A polygon through points[0..lastIndex], filled and outlined (every
// vertex drawn); nothing when both colours are clNone.
void ppPolygonColor(TDC& dc, const TPoint* points, Integer lastIndex, TColor fill, TColor outline);
// An arrow: the triangle through the three points, filled and outlined in c
// (every vertex drawn), moved by `offset` (an embossed arrow is drawn twice).
void ppDrawArrow(TDC& dc, const TPoint (&points)[3], TColor c, TPoint offset = TPoint{0, 0});
// A monochrome glyph for ppDrawPattern: its size and its rows (the low byte
// of each holds the pixels, leftmost in bit 7). The themes share the
// chevrons (across and upright), the dock panel's cross of the Default family
// and the close cross of the flat family.
struct TppVexaGlyph {
  Integer Width, Height;
  Word Rows[8];
};
inline constexpr TppVexaGlyph ppChevronHorzGlyph{8, 5, {0xCC, 0x66, 0x33, 0x66, 0xCC}};
inline constexpr TppVexaGlyph ppChevronVertGlyph{5, 8, {0x88, 0xD8, 0x70, 0x20, 0x88, 0xD8, 0x70, 0x20}};
inline constexpr TppVexaGlyph ppPanelCrossGlyph{7, 6, {0xC6, 0x6C, 0x38, 0x38, 0x6C, 0xC6}};
inline constexpr TppVexaGlyph ppFlatCrossGlyph{8, 7, {0xC3, 0x66, 0x3C, 0x18, 0x3C, 0x66, 0xC3}};
// A brush of the 8 x 8 two-colour checkerboard.
std::unique_ptr<TBrush> ppCreateDitherBrush(TColor c1, TColor c2);
void ppFillDithered(TDC& dc, const TRect& r, TColor c1, TColor c2);
// A one-pixel 3-D frame (see the implementation for how r moves).
void ppFrame3D(TDC& dc, TRect& r, TColor topLeft, TColor bottomRight, bool shrinkTopLeft);
// Paints image `index` of the list as a mask in colour c at (x, y): the
// image's dark pixels (black when read as monochrome) take c.
void ppPaintGlyphBits(TDC& dc, Integer x, Integer y, TColor c, Integer index, TCustomImageList* list);
void ppPaintGlyphBitsCentered(TDC& dc, const TRect& r, TCustomImageList* list, TColor c, Integer index);
// An 8 x 8 pattern, one 16-bit word a row (the low byte holds the pixels,
// leftmost in bit 7); its top-left width x height set bits are painted in c,
// centred in r.
void ppDrawPattern(TDC& dc, const TRect& r, Integer width, TColor c, const Word* bits, Integer height);

// ---- image effects -----------------------------------------------------------------------
// Each draws image `index` of the list at r's top-left, cut to r. Pixels of
// the key colour 0x203241 count as uncovered (transparent).
inline constexpr TColor ppImageKeyColor = 0x203241;
void ppDrawImageContrast(TCanvas& canvas, const TRect& r, TCustomImageList* list, bool dark, Integer index);
void ppDrawImageTranslucent(TCanvas& canvas, const TRect& r, TCustomImageList* list, Integer a,
                            Integer index);
void ppDrawImageTinted(TCanvas& canvas, const TRect& r, TCustomImageList* list, Integer a, TColor c,
                       Integer index);
void ppDrawImageShadow(TCanvas& canvas, const TRect& r, TCustomImageList* list, Integer kind,
                       Integer index);
void ppDrawImageThreshold(TCanvas& canvas, const TRect& r, TCustomImageList* list, TColor c,
                          Integer index);
void ppDrawImageSilhouette(TCanvas& canvas, const TRect& r, TCustomImageList* list, TColor c,
                           Integer index);

// The themes' small button glyphs (cell 0 close, 2 minimise, 3 restore): a
// list of 16-pixel images cut from the bitmap resource "PPVEXAGLYPHS", white
// transparent. A program without that resource gets an empty list.
inline constexpr const char* ppVexaGlyphsResource = "PPVEXAGLYPHS";
std::unique_ptr<TImageList> ppCreateGlyphList(const char* resourceName = ppVexaGlyphsResource);

// The glyph list one theme class shares among its instances: loaded when the
// first instance acquires it, freed when the last one releases it.
class TppVexaSharedGlyphList {
 public:
  void Acquire() {
    if (count_++ == 0) list_ = ppCreateGlyphList();
  }
  void Release() {
    if (count_ > 0 && --count_ == 0) list_.reset();
  }
  TCustomImageList* List() const { return list_.get(); }

 private:
  int count_ = 0;
  std::unique_ptr<TImageList> list_;
};

// ---- gradients -----------------------------------------------------------------------------
// Direction 0: left to right; 1: top to bottom. Nothing for an empty r.
void ppGradientFill(TDC& dc, const TRect& r, TColor c1, TColor c2, Integer direction);
// n colours from c1 to c2 (both included), from a 16-entry cache; n >= 1.
const std::vector<TColor>& ppGetGradient(Integer n, TColor c1, TColor c2);

// ---- brushed metal -------------------------------------------------------------------------
inline constexpr int ppNoiseProfileCount = 8;
inline constexpr int ppNoiseRowCount = 1024;
// Makes the 8 noise profiles and the row tables from a pseudo-random
// sequence started at `seed` (a fixed seed gives the same texture every run).
void ppMakeNoiseProfiles(Cardinal seed = 0x5EED5EEDu);
const std::vector<Integer>& ppNoiseProfile(int profile);
Integer ppNoiseRowProfile(int row);
Integer ppNoiseRowOffset(int row);

// One cached texture: a one-row bitmap per profile.
struct TppMetalTexture {
  TColor Color = -1;
  Integer Amplitude = -1;
  std::unique_ptr<TBitmap> Rows[ppNoiseProfileCount];
};
const TppMetalTexture& ppGetTexture(TColor c, Integer amplitude);
// origin nullptr: (0, 0).
void ppDrawBrushedMetal(TDC& dc, const TPoint* origin, const TRect& r, Integer amplitude, TColor c);
void ppClearTextures();
