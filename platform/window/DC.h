#pragma once
// Device contexts of the window layer. A TDC is a TCanvas (font, pen, brush,
// lines, shapes, text and DrawText with the pixel rules of Graphics.h) with
// the device-context services of the window layer on top:
//   - a coordinate mapping: device = logical - WindowOrg + ViewportOrg;
//   - a clip region (device coordinates, as regions are selected) inside the
//     system clip the owner gave (a window's update region or client area);
//   - SaveDC/RestoreDC of the whole state (font, pen, brush, clip, origins,
//     brush origin, colours, text alignment and escapement);
//   - pattern brushes aligned to the brush origin (device coordinates: the
//     pattern's pixel (0,0) lies at the brush origin), monochrome patterns
//     drawn in TextColor (0 bits) and BkColor (1 bits);
//   - ternary raster operations (BitBlt, PatBlt) computed per pixel, so XOR
//     and inversion are exact and applying them twice restores the pixels;
//     a monochrome source maps 0 bits to TextColor and 1 bits to BkColor, a
//     colour source drawn on a monochrome target becomes 1 where it equals
//     the source DC's BkColor;
//   - 3-D edges (DrawEdge) and the frame-control glyphs the toolbar layer
//     uses (DrawFrameControl);
//   - text turned by an escapement (vertical toolbars) and text alignment.
// Text and shapes use the font's and the pen's colours as TCanvas does;
// TextColor and BkColor are only the colours of monochrome conversions.
//
// Where DCs come from: a window layer hands paint handlers a DC over the
// window's surface (its origin at the client or window top-left, clipped to
// the update region); TDC(bitmap) and CreateMemoryDC draw into bitmaps;
// TDC(canvas) draws on any canvas's device.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/window/Region.h"

class TCanvasTarget;

// ---- DrawEdge ---------------------------------------------------------------------------
// Edge kinds (the outer and the inner one-pixel border).
inline constexpr Cardinal BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4,
                          BDR_SUNKENINNER = 0x8;
inline constexpr Cardinal BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER,
                          BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
inline constexpr Cardinal EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
                          EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
                          EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
                          EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
// Sides and options.
inline constexpr Cardinal BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
                          BF_TOPLEFT = BF_TOP | BF_LEFT, BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
                          BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
                          BF_MIDDLE = 0x10,  // fill the inside with the button face colour
                          BF_SOFT = 0x20,    // softer outer colours (light instead of highlight)
                          BF_ADJUST = 0x40,  // shrink the rectangle by the borders drawn
                          BF_FLAT = 0x80,    // one flat border in the shadow colour
                          BF_MONO = 0x100;   // one border in the window-frame colour

// ---- DrawFrameControl ---------------------------------------------------------------------
inline constexpr Cardinal DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4;
// DFC_CAPTION glyphs.
inline constexpr Cardinal DFCS_CAPTIONCLOSE = 0x0, DFCS_CAPTIONMIN = 0x1, DFCS_CAPTIONMAX = 0x2,
                          DFCS_CAPTIONRESTORE = 0x3, DFCS_CAPTIONHELP = 0x4;
// DFC_MENU glyphs (black on white, to be used as masks).
inline constexpr Cardinal DFCS_MENUARROW = 0x0, DFCS_MENUCHECK = 0x1, DFCS_MENUBULLET = 0x2,
                          DFCS_MENUARROWRIGHT = 0x4;
// DFC_SCROLL arrows.
inline constexpr Cardinal DFCS_SCROLLUP = 0x0, DFCS_SCROLLDOWN = 0x1, DFCS_SCROLLLEFT = 0x2,
                          DFCS_SCROLLRIGHT = 0x3;
// DFC_BUTTON kinds.
inline constexpr Cardinal DFCS_BUTTONCHECK = 0x0, DFCS_BUTTONRADIO = 0x4, DFCS_BUTTON3STATE = 0x8;
// State bits of every kind.
inline constexpr Cardinal DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400,
                          DFCS_HOT = 0x1000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000;

// ---- text alignment -------------------------------------------------------------------------
// The reference point of TextOut: the cell's top (default), bottom or the
// baseline, and its left (default), right or centre.
inline constexpr Cardinal TA_TOP = 0x0, TA_LEFT = 0x0, TA_RIGHT = 0x1, TA_CENTER = 0x2,
                          TA_BOTTOM = 0x10, TA_BASELINE = 0x20, TA_UPDATECP = 0x40;

// ---- raster operations ------------------------------------------------------------------------
// Ternary raster operations: the operation's index (bits 16..23) gives, for
// each combination of pattern P, source S and destination D bits (bit number
// P*4 + S*2 + D), the result bit. SRCCOPY, PATINVERT and the other TCopyMode
// values of Graphics.h are such codes; a few more the toolbar layer uses:
inline constexpr Cardinal DSTCOPY = 0x00AA0029;
// The destination where the source is 1, the pattern where it is 0.
inline constexpr Cardinal ROP_PSDPxax = 0x00B8074A;
// The pattern where the source is 1, the destination where it is 0. To paint
// the brush through a black-on-white glyph of DrawFrameControl copied from a
// monochrome DC: SetTextColor(clWhite), SetBkColor(clBlack) (so the glyph's
// 0 bits become 1), then BitBlt with this operation.
inline constexpr Cardinal ROP_DSPDxax = 0x00E20746;

// An 8 x 8 checkerboard for pattern brushes: `even` where x + y is even,
// `odd` elsewhere (the dither of checked buttons; black and white make the
// monochrome pattern of drag outlines).
std::unique_ptr<TBitmap> CreateCheckerboardBitmap(TColor even, TColor odd, bool monochrome = false);

// ---- the device context -----------------------------------------------------------------------

class TDC : public TCanvas {
  FOLIAN_CLASS(TDC, TCanvas)

 public:
  // A DC drawing on the canvas's device (which must outlive the DC); it
  // starts with copies of the canvas's font, pen and brush and its clip
  // rectangle as the system clip.
  explicit TDC(TCanvas& canvas);
  // A DC with the bitmap selected (the bitmap must outlive the DC).
  explicit TDC(TBitmap& bitmap);
  // A DC over a device target (platform-internal: see platform/internal/DCQt.h).
  // Device pixel (0,0) of the DC lies at `origin` on the target; drawing
  // stays inside `systemClip` (DC device coordinates) when one is given.
  TDC(std::shared_ptr<TCanvasTarget> target, TPoint origin, const TRegion* systemClip);
  ~TDC() override;

  // A memory DC owning a new bitmap of w x h pixels (32-bit white, or
  // monochrome white).
  static std::unique_ptr<TDC> CreateMemoryDC(Integer width, Integer height, bool monochrome = false);

  // The bitmap a bitmap or memory DC draws into; nullptr for other DCs.
  TBitmap* GetBitmap() const { return bitmap_; }
  bool IsMonochrome() const;
  // The size of the drawing surface in device pixels.
  TSize GetDeviceSize();

  // ---- state ----
  // Saves the state on a stack and answers its level (1, 2 ...).
  Integer SaveDC();
  // Back to the state of a level (> 0), or that many levels back (< 0);
  // false when there is no such level.
  bool RestoreDC(Integer level = -1);

  // ---- coordinates ----
  TPoint GetWindowOrg() const { return windowOrg_; }
  // Answers the old origin.
  TPoint SetWindowOrg(TPoint p);
  TPoint OffsetWindowOrg(Integer dx, Integer dy);
  TPoint GetViewportOrg() const { return viewportOrg_; }
  TPoint SetViewportOrg(TPoint p);
  TPoint OffsetViewportOrg(Integer dx, Integer dy);
  TPoint LPtoDP(TPoint p) const;
  TPoint DPtoLP(TPoint p) const;
  TRect LPtoDP(const TRect& r) const;
  TRect DPtoLP(const TRect& r) const;
  // Device coordinates; answers the old origin.
  TPoint GetBrushOrg() const { return brushOrg_; }
  TPoint SetBrushOrg(TPoint p);

  // ---- clipping ----
  // Rectangles in logical coordinates.
  TRegionKind IntersectClipRect(const TRect& r);
  TRegionKind ExcludeClipRect(const TRect& r);
  // Regions in device coordinates; nullptr removes the clip region (the
  // system clip stays).
  TRegionKind SelectClipRgn(const TRegion* rgn);
  TRegionKind ExtSelectClipRgn(const TRegion* rgn, TRegionCombine op);
  TRegionKind OffsetClipRgn(Integer dx, Integer dy);
  // The clip region (device coordinates) when one is selected.
  bool GetClipRgn(TRegion& rgn) const;
  // Where drawing can reach (clip region and system clip), in logical
  // coordinates; rkNull when nothing.
  TRegionKind GetClipBox(TRect& r);
  bool PtVisible(Integer x, Integer y);
  bool RectVisible(const TRect& r);
  // The TCanvas clip rectangle calls act on the clip region (logical).
  TRect GetClipRect();
  void SetClipRect(const TRect& r);
  void ResetClipRect();

  // ---- colours of monochrome conversions ----
  TColor GetTextColor() const { return textColor_; }
  TColor SetTextColor(TColor c);
  TColor GetBkColor() const { return bkColor_; }
  TColor SetBkColor(TColor c);

  // ---- text ----
  Cardinal GetTextAlign() const { return textAlign_; }
  Cardinal SetTextAlign(Cardinal align);
  // The selected font's escapement in tenths of a degree, counter-clockwise
  // (2700: the text runs downwards, glyph tops to the right).
  Integer GetFontEscapement() const { return escapement_; }
  void SetFontEscapement(Integer tenths);
  // Text at (x, y) by the text alignment and the escapement; the pen
  // position moves to the end of the text (unturned, left aligned text).
  void TextOut(Integer x, Integer y, const std::string& text);
  using TCanvas::TextExtent;

  // ---- fills and raster operations ----
  // The brush over the rectangle; a monochrome pattern brush draws in
  // TextColor and BkColor (as PatBlt with PATCOPY).
  void FillRect(const TRect& r);
  // Fills with a solid colour (the brush stays as it is); clNone draws nothing.
  void FillRect(const TRect& r, TColor color);
  void FillRgn(const TRegion& rgn, TColor color);  // device coordinates
  // Inverts the pixels (every bit) of the rectangle.
  void InvertRect(const TRect& r);
  // The brush over the rectangle with a raster operation that uses no
  // source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS ...).
  void PatBlt(Integer x, Integer y, Integer width, Integer height, Cardinal rop);
  // Copies w x h pixels from (sx, sy) of the source DC to (x, y) with a
  // ternary raster operation (the brush of this DC is the pattern). Source
  // pixels outside the source's surface read as black. False when a
  // source is needed and the source has no pixels.
  bool BitBlt(Integer x, Integer y, Integer width, Integer height, TDC* source, Integer sx, Integer sy,
              Cardinal rop);
  // Copies a source rectangle onto a destination rectangle of another size.
  bool StretchBlt(const TRect& dest, TDC* source, const TRect& sourceRect, Cardinal rop);
  // The pixel at a logical point; clNone outside the surface or when the
  // device keeps no pixels.
  TColor GetPixels(Integer x, Integer y);
  using TCanvas::SetPixels;

  // ---- 3-D look ----
  // Draws the edge kinds on the sides asked for; with BF_ADJUST the
  // rectangle shrinks by what was drawn. Colours (outer top-left /
  // bottom-right): raised outer cl3DLight / cl3DDkShadow, sunken outer
  // clBtnShadow / clBtnHighlight; raised inner clBtnHighlight /
  // clBtnShadow, sunken inner cl3DDkShadow / cl3DLight. The bottom-right
  // colour owns the top-right and bottom-left corner pixels.
  bool DrawEdge(TRect& r, Cardinal edge, Cardinal flags);
  bool DrawEdge(const TRect& r, Cardinal edge, Cardinal flags) {
    TRect copy = r;
    return DrawEdge(copy, edge, flags & ~BF_ADJUST);
  }
  // The frame-control glyphs: DFC_MENU arrow, check and bullet (black on
  // white over the rectangle, for use as masks); DFC_CAPTION buttons (raised
  // button with the glyph, sunken with DFCS_PUSHED); DFC_SCROLL arrows;
  // DFC_BUTTON check boxes (three-state with DFCS_BUTTON3STATE) and radio
  // buttons. False for an unknown kind.
  bool DrawFrameControl(const TRect& r, Cardinal kind, Cardinal state);

 protected:
  void CreateHandle() override;

 private:
  class Target;
  struct State;
  void Init(std::shared_ptr<TCanvasTarget> device, TPoint origin, const TRegion* systemClip);
  // Where drawing reaches, in device coordinates: the surface, within the
  // system clip and the clip region.
  TRegion EffectiveClip();
  void Retarget();
  void RequireDeviceForBlit();
  friend class TDCAccess;  // the Qt side of the DC (platform/internal/DCPrivate.h)

  std::unique_ptr<TBitmap> ownBitmap_;
  TBitmap* bitmap_ = nullptr;
  std::shared_ptr<TCanvasTarget> device_;
  TPoint deviceOrigin_;
  bool hasSystemClip_ = false;
  TRegion systemClip_;
  bool hasClip_ = false;
  TRegion clip_;
  TPoint windowOrg_;
  TPoint viewportOrg_;
  TPoint brushOrg_;
  TColor textColor_ = clBlack;
  TColor bkColor_ = clWhite;
  Cardinal textAlign_ = TA_TOP | TA_LEFT;
  Integer escapement_ = 0;
  std::vector<std::unique_ptr<State>> saved_;
};
