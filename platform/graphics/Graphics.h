#pragma once
// Graphics: geometry (TPoint, TSize, TRect), colours with their names and the
// system-colour table, the graphics objects (TFont, TPen, TBrush) and TCanvas,
// which draws with them on a device (a bitmap, a widget being painted, a
// printer page, a recorded metafile) following the GDI conventions the rest
// of the program assumes:
//   - coordinates are device pixels; a rectangle covers Left..Right-1 and
//     Top..Bottom-1 (FillRect, Rectangle, Ellipse bounds);
//   - LineTo draws up to but not including its end point;
//   - a font's negative Height is the em height in device pixels, a positive
//     one the cell height (ascent + descent);
//   - text is measured with whole-pixel advance widths: each character's
//     advance at the font's pixel size rounded to the nearest pixel, no
//     kerning, no ligatures; TextHeight is the rounded ascent plus the
//     rounded descent;
//   - TextOut fills the text cell with the brush colour when the brush is
//     solid (opaque background mode) and leaves it alone for a clear or
//     hatched brush (transparent mode).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/core/Types.h"

class TGraphic;
class TBitmap;
class TCanvasImpl;

// ---- geometry -------------------------------------------------------------------

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return TPoint{Left, Top}; }
  TPoint BottomRight() const { return TPoint{Right, Bottom}; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(Integer x, Integer y) { return TPoint{x, y}; }
inline TRect Rect(Integer left, Integer top, Integer right, Integer bottom) {
  return TRect{left, top, right, bottom};
}
inline TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
  return TRect{left, top, left + width, top + height};
}
// True when the rectangle has no area (Right <= Left or Bottom <= Top).
bool IsRectEmpty(const TRect& r);
void InflateRect(TRect& r, Integer dx, Integer dy);
void OffsetRect(TRect& r, Integer dx, Integer dy);
// The common part of a and b in dst; an empty intersection gives (0,0,0,0)
// and false.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
// True when p lies inside r (right and bottom edges excluded).
bool PtInRect(const TRect& r, const TPoint& p);

// a * b / c with a 64-bit intermediate, rounded to the nearest integer, halves
// away from zero; -1 when c is 0 or the result does not fit (as the Windows
// routine answers).
Integer MulDiv(Integer a, Integer b, Integer c);

// ---- colours ----------------------------------------------------------------------
// A TColor is 0x00BBGGRR, or 0x80000000 | index for a system colour, or one of
// the special values clNone and clDefault.

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

// The number of system colour indexes (0..30).
inline constexpr Integer SysColorCount = 31;

inline constexpr Integer RGB(Byte r, Byte g, Byte b) {
  return static_cast<Integer>(r) | (static_cast<Integer>(g) << 8) | (static_cast<Integer>(b) << 16);
}
inline constexpr Byte GetRValue(Integer rgb) { return static_cast<Byte>(rgb & 0xFF); }
inline constexpr Byte GetGValue(Integer rgb) { return static_cast<Byte>((rgb >> 8) & 0xFF); }
inline constexpr Byte GetBValue(Integer rgb) { return static_cast<Byte>((rgb >> 16) & 0xFF); }

// The RGB value of a system colour index (0..30) from the process's
// system-colour table, which is built from the GUI palette with Windows-like
// fallbacks; an index outside the table gives 0.
Integer GetSysColor(Integer index);
// Replace one entry of the table (tests use it to fix the colours), or put
// the table back as the GUI palette gives it.
void SetSysColor(Integer index, Integer rgb);
void ResetSysColors();
// A colour as RGB: system colours are looked up in the table, any other
// value is answered as it is.
Integer ColorToRGB(TColor color);

// Colour names ("clRed", "clBtnFace"), ignoring case when reading.
bool ColorToIdent(Integer color, std::string& ident);
bool IdentToColor(std::string_view ident, Integer& color);
// The name of the colour, else "$" and eight hexadecimal digits ("$00FF8000").
std::string ColorToString(TColor color);
// A colour name or an integer ("$00FF8000", "255"); anything else raises
// EConvertError "'%s' is not a valid integer value".
TColor StringToColor(std::string_view s);
// The type of TColor properties: an integer type whose Idents are the colour
// names, so streams hold "clBtnFace" rather than a number.
const TTypeInfo* ColorTypeInfo();

// ---- fonts, pens, brushes -------------------------------------------------------------

using TFontCharset = Byte;
inline constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
                              MAC_CHARSET = 77, SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129,
                              JOHAB_CHARSET = 130, GB2312_CHARSET = 134,
                              CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161,
                              TURKISH_CHARSET = 162, VIETNAMESE_CHARSET = 163,
                              HEBREW_CHARSET = 177, ARABIC_CHARSET = 178,
                              BALTIC_CHARSET = 186, RUSSIAN_CHARSET = 204, THAI_CHARSET = 222,
                              EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255;
// The type of Charset properties: a byte with the charset names as Idents.
const TTypeInfo* CharsetTypeInfo();

FOLIAN_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
FOLIAN_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;

FOLIAN_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
FOLIAN_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot,
            pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask,
            pmXor, pmNotXor)
FOLIAN_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
            bsCross, bsDiagCross)

// Base of fonts, pens and brushes: tells OnChange after each change.
class TGraphicsObject : public TPersistent {
  FOLIAN_CLASS(TGraphicsObject, TPersistent)

 public:
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }

 protected:
  virtual void Changed();

 private:
  TNotifyEvent onChange_;
};

// A font. Height is in pixels at PixelsPerInch (negative: em height,
// positive: cell height); Size is points: Height = -MulDiv(Size,
// PixelsPerInch, 72), Size = -MulDiv(Height, 72, PixelsPerInch). Streams
// hold Height; Size is not stored. Windows face names map to the installed
// metric-compatible faces when drawn (Arial to Liberation Sans, Times New
// Roman to Liberation Serif, Courier New to Liberation Mono; the dialog face
// "MS Sans Serif" to Carlito, the closest that stays within its widths).
class TFont : public TGraphicsObject {
  FOLIAN_CLASS(TFont, TGraphicsObject)

 public:
  // "MS Sans Serif", 8 points at the screen's pixels per inch, clWindowText.
  TFont();

  // Copies every property of a source font. PixelsPerInch stays this font's
  // own: when the two differ the point size is carried over (Height is
  // recomputed for this font's resolution), so a screen font assigned to a
  // printer canvas's font keeps its size on paper.
  void Assign(const TPersistent* source) override;

  TFontCharset GetCharset() const { return charset_; }
  void SetCharset(TFontCharset v);
  TColor GetColor() const { return color_; }
  void SetColor(TColor v);
  Integer GetHeight() const { return height_; }
  void SetHeight(Integer v);
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& v);
  TFontPitch GetPitch() const { return pitch_; }
  void SetPitch(TFontPitch v);
  Integer GetSize() const;
  void SetSize(Integer v);
  TFontStyles GetStyle() const { return style_; }
  void SetStyle(TFontStyles v);
  // Setting it keeps Height (so Size changes); canvases that stand for a
  // device set it with the point size kept (see TCanvas).
  Integer GetPixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(Integer v);

 private:
  TFontCharset charset_ = DEFAULT_CHARSET;
  TColor color_ = clWindowText;
  Integer height_ = 0;
  std::string name_ = "MS Sans Serif";
  TFontPitch pitch_ = fpDefault;
  TFontStyles style_;
  Integer pixelsPerInch_ = 96;
};

class TPen : public TGraphicsObject {
  FOLIAN_CLASS(TPen, TGraphicsObject)

 public:
  void Assign(const TPersistent* source) override;
  TColor GetColor() const { return color_; }
  void SetColor(TColor v);
  TPenMode GetMode() const { return mode_; }
  void SetMode(TPenMode v);
  TPenStyle GetStyle() const { return style_; }
  void SetStyle(TPenStyle v);
  // In device pixels; values below 1 count as 1.
  Integer GetWidth() const { return width_; }
  void SetWidth(Integer v);

 private:
  TColor color_ = clBlack;
  TPenMode mode_ = pmCopy;
  TPenStyle style_ = psSolid;
  Integer width_ = 1;
};

class TBrush : public TGraphicsObject {
  FOLIAN_CLASS(TBrush, TGraphicsObject)

 public:
  TBrush();
  ~TBrush() override;
  void Assign(const TPersistent* source) override;
  TColor GetColor() const { return color_; }
  // Setting a colour makes a clear brush solid (as the class library does).
  void SetColor(TColor v);
  TBrushStyle GetStyle() const { return style_; }
  void SetStyle(TBrushStyle v);
  // A pattern brush: the brush keeps its own copy of the bitmap (nullptr
  // removes it); while set, fills tile the bitmap instead of the colour.
  TBitmap* GetBitmap() const { return bitmap_.get(); }
  void SetBitmap(TBitmap* v);

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  std::unique_ptr<TBitmap> bitmap_;
};

// ---- canvas -----------------------------------------------------------------------------

// Raster operations of CopyRect, Draw and StretchDraw (the GDI codes).
using TCopyMode = Integer;
inline constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009,
                           cmMergeCopy = 0x00C000CA, cmMergePaint = 0x00BB0226,
                           cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                           cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049,
                           cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020,
                           cmSrcErase = 0x00440328, cmSrcInvert = 0x00660046,
                           cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;
inline constexpr TCopyMode SRCCOPY = cmSrcCopy, SRCPAINT = cmSrcPaint, SRCAND = cmSrcAnd,
                           SRCINVERT = cmSrcInvert, SRCERASE = cmSrcErase,
                           NOTSRCCOPY = cmNotSrcCopy, NOTSRCERASE = cmNotSrcErase,
                           MERGECOPY = cmMergeCopy, MERGEPAINT = cmMergePaint,
                           PATCOPY = cmPatCopy, PATINVERT = cmPatInvert,
                           DSTINVERT = cmDstInvert, BLACKNESS = cmBlackness,
                           WHITENESS = cmWhiteness;

// DrawText flags.
inline constexpr Cardinal DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2,
                          DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10,
                          DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
                          DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400,
                          DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000,
                          DT_HIDEPREFIX = 0x100000;

// GetDeviceCaps indexes and RASTERCAPS bits.
inline constexpr Integer TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
                         BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38,
                         LOGPIXELSX = 88, LOGPIXELSY = 90, PHYSICALWIDTH = 110,
                         PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
inline constexpr Integer DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
inline constexpr Integer RC_BITBLT = 0x0001, RC_DI_BITMAP = 0x0080, RC_STRETCHBLT = 0x0800,
                         RC_STRETCHDIB = 0x2000;

// tmPitchAndFamily: the low bits as Windows sets them (TMPF_FIXED_PITCH means
// a VARIABLE-pitch font; TMPF_VECTOR and TMPF_TRUETYPE an outline font with
// TrueType outlines), the high bits one of the FF_* families.
inline constexpr Byte TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04,
                      TMPF_DEVICE = 0x08;
inline constexpr Byte FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30,
                      FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50;

// The text metrics of the canvas's font, in device pixels. Character codes
// are Windows-1252 codes.
struct TTextMetric {
  Integer tmHeight = 0;  // ascent + descent
  Integer tmAscent = 0;
  Integer tmDescent = 0;
  Integer tmInternalLeading = 0;  // tmHeight minus the em height
  Integer tmExternalLeading = 0;  // the font's line gap
  Integer tmAveCharWidth = 0;
  Integer tmMaxCharWidth = 0;
  Integer tmWeight = 400;
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  Byte tmCharSet = DEFAULT_CHARSET;
  Byte tmPitchAndFamily = 0;
  Byte tmFirstChar = 0;  // the first and last code (from 0x20) the face has a glyph for
  Byte tmLastChar = 0;
  Byte tmDefaultChar = 0;  // stands for characters the code page lacks ('?')
  Byte tmBreakChar = 0;  // the space
  Integer tmOverhang = 0;  // outline faces are never widened by a synthetic style
  Integer tmDigitizedAspectX = 0;  // the device's resolution
  Integer tmDigitizedAspectY = 0;
};

// One element of a glyph's outline, in device pixels from the glyph's origin
// on the baseline, y downwards: a move to or a line to (X[0], Y[0]), or a
// cubic curve through the control points 0 and 1 to the point 2.
struct TGlyphPathElement {
  enum TKind { gpMove, gpLine, gpCurve };
  TKind Kind = gpMove;
  double X[3] = {0, 0, 0};
  double Y[3] = {0, 0, 0};
};

// The glyph that draws one character in a font, as TextOut draws it: from
// the font's face, or from the face the font system falls back to for a
// character the font's face lacks; when no face has it, the face's
// missing-glyph shape.
struct TGlyphOutline {
  // What TextWidth measures for the character.
  Integer Advance = 0;
  // Empty for a blank character (a space, a zero-width mark).
  std::vector<TGlyphPathElement> Path;
};

// Draws on a device. A canvas without a device (and that cannot make one
// through CreateHandle) raises EInvalidOperation "Canvas does not allow
// drawing" when asked to draw. Bitmaps, controls being painted, printers and
// metafiles give canvases their devices (platform/qt/CanvasQt.h).
class TCanvas : public TPersistent {
  FOLIAN_CLASS(TCanvas, TPersistent)

 public:
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont* GetFont() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }
  TPen* GetPen() const { return pen_.get(); }
  void SetPen(TPen* v) { pen_->Assign(v); }
  TBrush* GetBrush() const { return brush_.get(); }
  void SetBrush(TBrush* v) { brush_->Assign(v); }
  TPoint GetPenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }
  TCopyMode GetCopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode v) { copyMode_ = v; }

  // Lines and shapes: outlines with Pen, interiors with Brush.
  void MoveTo(Integer x, Integer y);
  void LineTo(Integer x, Integer y);
  void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3);
  void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  // Elliptic arcs in the bounding box (x1,y1)-(x2,y2), counter-clockwise
  // from the ray towards (x3,y3) to the ray towards (x4,y4).
  void Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  void Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  void Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  // The brush over the rectangle, right and bottom edges excluded.
  void FillRect(const TRect& r);
  // A one-pixel frame just inside the rectangle in the brush's colour.
  void FrameRect(const TRect& r);

  // Text with its cell's top left at (x, y); the pen position moves to the
  // end of the text.
  void TextOut(Integer x, Integer y, const std::string& text);
  // TextOut clipped to r (the background is filled over r when opaque).
  void TextRect(const TRect& r, Integer x, Integer y, const std::string& text);
  // TextRect with a text wider than aWidth pixels drawn closer together:
  // each glyph keeps its shape and moves toward x in proportion to its
  // place, the last one ending aWidth pixels after x. A text no wider, or
  // of one glyph, is drawn as TextRect draws it.
  void TextRectWithin(const TRect& r, Integer x, Integer y, const std::string& text, Integer aWidth);
  // Where TextRectWithin(r, x, y, text, aWidth) puts the character at byte
  // aIndex of text (its length: where the text ends), in pixels after x.
  Integer TextOffsetWithin(const std::string& text, Integer aWidth, size_t aIndex);
  TSize TextExtent(const std::string& text);
  Integer TextWidth(const std::string& text) { return TextExtent(text).cx; }
  Integer TextHeight(const std::string& text) { return TextExtent(text).cy; }
  void GetTextMetrics(TTextMetric& tm);
  // The advance widths of the Windows-1252 codes first..last (0..255,
  // first <= last, else ERangeError) in the font, in whole device pixels as
  // TextWidth measures them; a code the face has no glyph for (and an
  // unassigned one) takes the width of tmDefaultChar.
  void GetCharWidths(Integer first, Integer last, std::vector<Integer>& widths);
  // The glyph (or, for a character the font system composes, the glyphs)
  // that TextOut draws for ch in the font, with its advance and outline.
  void GetGlyphOutline(char32_t ch, TGlyphOutline& outline);
  // Formatted text in a rectangle (DT_* flags); answers the height of the
  // text. DT_CALCRECT only measures: the rectangle's right and bottom are
  // set to fit the text and nothing is drawn.
  Integer DrawText(const std::string& text, TRect& rect, Cardinal flags);

  // Graphics and pixels. Draw and StretchDraw use CopyMode for bitmaps.
  void Draw(Integer x, Integer y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies sourceRect of source to dest (stretching when the sizes differ)
  // with CopyMode. The source must hold pixels (a bitmap's canvas, or a
  // canvas over an image); otherwise nothing is copied.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  // clNone where the device keeps no pixels or outside it.
  TColor GetPixels(Integer x, Integer y);
  void SetPixels(Integer x, Integer y, TColor color);

  // Clipping: ClipRect is the clip rectangle or, without one, the whole device.
  TRect GetClipRect();
  void SetClipRect(const TRect& r);
  void IntersectClipRect(const TRect& r);
  void ResetClipRect();

  // Forgets cached state (fonts, layouts) so the next drawing starts afresh.
  void Refresh();
  // A lock per canvas, re-entrant, for canvases used by more than one thread.
  void Lock();
  void Unlock();
  bool TryLock();
  Integer GetLockCount() const { return lockCount_; }

  // LOGPIXELSX/Y, HORZRES, VERTRES, BITSPIXEL, PLANES, RASTERCAPS, TECHNOLOGY,
  // HORZSIZE/VERTSIZE (mm), NUMCOLORS and PHYSICAL* (0 unless a printer).
  Integer GetDeviceCaps(Integer index);
  bool HandleAllocated() const;

  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& e) { onChange_ = e; }
  const TNotifyEvent& GetOnChanging() const { return onChanging_; }
  void SetOnChanging(const TNotifyEvent& e) { onChanging_ = e; }

  // Platform-internal state (platform/qt/CanvasQt.h).
  TCanvasImpl* Impl() const { return impl_.get(); }

 protected:
  // Called when a drawing operation finds no device, so that a canvas that
  // makes its device on demand can do so.
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();

 private:
  friend struct TCanvasAccess;
  void RequireDevice();

  std::unique_ptr<TCanvasImpl> impl_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  TPoint penPos_;
  TCopyMode copyMode_ = cmSrcCopy;
  std::recursive_mutex lock_;
  std::atomic<Integer> lockCount_{0};  // read by GetLockCount without the lock
  TNotifyEvent onChange_, onChanging_;
};
