#pragma once
// The 2D symbols the 2D barcode draw command measures and paints with:
// - TppQvCustom2DBarcode: a symbol with its own bitmap, laid out with quiet
//   zone, caption and symbol inside a given size (in pixels), and painted at
//   any resolution (RenderAtResolution, DrawSymbolOnCanvas).
// - TppQvPDF417Barcode: PDF417 - data compaction (numeric, text, byte, with
//   the escapes of ExtendedSyntax data), Reed-Solomon check words over
//   GF(929), the choice of rows and columns, the rows drawn from the
//   codeword patterns.
// - TppQvMaxiCodeBarcode: MaxiCode - code sets A to E, the structured
//   carrier message of modes 2 and 3, Reed-Solomon over GF(64), the
//   hexagons and the finder.
// The symbols are no controls: the draw command makes one for every
// measurement and drawing, off-screen. "Control size" is the size the
// symbol is laid out in (screen pixels unless rendered at a resolution).
// Every refusal is an E2DBarcodeError with one of the texts of
// ppBarCodeTexts.h; a setter that fails puts its old value back.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/ControlEnums.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"

FOLIAN_DECLARE_EXCEPTION(E2DBarcodeError, EFolianError)

FOLIAN_ENUM(TQvPDF417ECCLevels, ecAuto, ecLevel0, ecLevel1, ecLevel2, ecLevel3, ecLevel4, ecLevel5, ecLevel6,
            ecLevel7, ecLevel8)
FOLIAN_ENUM(TQvMaxiCodeMode, cmMode2, cmMode3, cmMode4, cmMode5, cmMode6)

// ---- TppQvCustom2DBarcode -------------------------------------------------------------------

class TppQvCustom2DBarcode : public TComponent {
  FOLIAN_CLASS(TppQvCustom2DBarcode, TComponent)

 public:
  explicit TppQvCustom2DBarcode(TComponent* aOwner);
  ~TppQvCustom2DBarcode() override;

  // ---- virtual operations, in slot order ------------------------------------------------------
  // The symbol's width for an available width, its height for an
  // available height (pixels).
  virtual Integer GetSymbolWidthFor(Integer aAvailableWidth) = 0;
  virtual Integer GetSymbolHeightFor(Integer aAvailableHeight) = 0;
  // Paints the symbol into aRect of aCanvas.
  virtual void PaintSymbol(TCanvas* aCanvas, const TRect& aRect) = 0;
  // Encodes Code.
  virtual void Encode() = 0;
  virtual void SetBarHeight(Integer aValue);
  virtual void SetBarHeightToWidth(Integer aValue);
  virtual void SetBarWidth(Integer aValue);
  virtual void SetRelativeBarHeight(bool aValue);
  // Lays the symbol out scaled from the own resolution to aXRes x aYRes
  // (ScaleMeasures) and gives aBitmap that picture; every setting comes back
  // afterwards (KeepMeasures), and the own picture is laid out again.
  virtual void RenderAtResolution(TBitmap* aBitmap, Integer aXRes, Integer aYRes);

  // ---- layout and painting ---------------------------------------------------------------------
  // Sizes the bitmap to aWidth x aHeight, fills it, places caption and
  // symbol, paints the symbol and writes the caption.
  void Layout(Integer aWidth, Integer aHeight);
  // The symbol at aCanvas's resolution with its top-left corner at aPoint.
  void DrawSymbolOnCanvas(TCanvas* aCanvas, const TPoint& aPoint);
  void DrawSymbolAtResolution(TCanvas* aCanvas, const TPoint& aPoint, Integer aXRes, Integer aYRes);
  // The own resolution (the screen's).
  TPoint GetOwnPixelsPerInch() const;

  // ---- the control's size (pixels) -------------------------------------------------------------
  Integer GetWidth() const { return width_; }
  Integer GetHeight() const { return height_; }
  // Lays out again at the new size.
  void SetBounds(Integer aWidth, Integer aHeight);

  // ---- published ---------------------------------------------------------------------------
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment aValue);
  TColor GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor aValue);
  Integer GetBarHeight() const { return barHeight_; }
  Integer GetBarHeightToWidth() const { return barHeightToWidth_; }
  Integer GetBarWidth() const { return barWidth_; }
  // The symbol's size for the control's size.
  Integer GetBarCodeWidth();
  Integer GetBarCodeHeight();
  TBitmap* GetBitmap() const { return bitmap_.get(); }
  void SetBitmap(TBitmap* aValue);
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& aValue);
  TTextLayout GetCaptionLayout() const { return captionLayout_; }
  void SetCaptionLayout(TTextLayout aValue);
  const std::string& GetCode() const { return code_; }
  void SetCode(const std::string& aValue);
  // Bars and caption.
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue);
  bool GetExtendedSyntax() const { return extendedSyntax_; }
  void SetExtendedSyntax(bool aValue);
  TFont* GetFont() const { return font_.get(); }
  void SetFont(TFont* aValue);
  Integer GetQuietZone() const { return quietZone_; }
  void SetQuietZone(Integer aValue);
  bool GetRelativeBarHeight() const { return relativeBarHeight_; }
  std::string GetVersion() const { return "4.03"; }
  // The symbol rectangle of the last layout (bitmap pixels).
  const TRect& GetSymbolRect() const { return symbolRect_; }

 protected:
  // What a rendering at another resolution scales: ScaleMeasures scales the
  // symbol's own measures by aScaleX across and aScaleY down for aXRes x
  // aYRes (here BarWidth and BarHeight); KeepMeasures answers what puts the
  // present ones back.
  virtual std::function<void()> KeepMeasures();
  virtual void ScaleMeasures(Extended aScaleX, Extended aScaleY, Integer aXRes, Integer aYRes);
  // Stores a value with the rollback every setter has: aApply stores,
  // re-encodes (when aEncode) and lays out; when that raises
  // E2DBarcodeError, aRestore puts the old value back, encoding and layout
  // are redone (their errors swallowed) and the error is raised again.
  void Change(const std::function<void()>& aApply, const std::function<void()>& aRestore, bool aEncode);
  // Encodes (when aEncode) and lays out at the control size.
  void Refresh(bool aEncode);

  Integer width_ = 0;
  Integer height_ = 0;
  Integer barWidth_ = 2;
  Integer barHeight_ = 8;
  Integer barHeightToWidth_ = 0;
  bool relativeBarHeight_ = false;

 private:
  // The symbol's rectangle in a picture of aWidth x aHeight whose caption
  // takes aTopBand above it and aBottomBand below: centred in the room the
  // quiet zone leaves, aligned across it.
  TRect SymbolRectFor(Integer aWidth, Integer aHeight, Integer aTopBand, Integer aBottomBand);

  std::string code_;
  std::string caption_;
  TTextLayout captionLayout_ = tlBottom;
  TAlignment alignment_ = taCenter;
  Integer quietZone_ = 8;
  TColor backgroundColor_ = clWhite;
  TColor color_ = clBlack;
  bool extendedSyntax_ = true;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TBitmap> bitmap_;
  TRect symbolRect_;
};

// ---- TppQvPDF417Barcode ---------------------------------------------------------------------

class TppQvPDF417Barcode : public TppQvCustom2DBarcode {
  FOLIAN_CLASS(TppQvPDF417Barcode, TppQvCustom2DBarcode)

 public:
  // The most codewords a symbol holds (length descriptor, data and check
  // words).
  static constexpr Integer MaxCodewords = 928;

  // Control size 273 x 81; encodes and lays out at once.
  explicit TppQvPDF417Barcode(TComponent* aOwner);

  Integer GetSymbolWidthFor(Integer aAvailableWidth) override;
  Integer GetSymbolHeightFor(Integer aAvailableHeight) override;
  void PaintSymbol(TCanvas* aCanvas, const TRect& aRect) override;
  // Refuses data that needs more codewords than a symbol holds with "Code
  // too large for barcode", before any is stored past the end.
  void Encode() override;
  void SetBarHeight(Integer aValue) override;
  void SetBarHeightToWidth(Integer aValue) override;
  void SetBarWidth(Integer aValue) override;
  void SetRelativeBarHeight(bool aValue) override;

  TQvPDF417ECCLevels GetECCLevel() const;
  void SetECCLevel(TQvPDF417ECCLevels aValue);
  Integer GetNumColumns() const { return numColumns_; }
  void SetNumColumns(Integer aValue);
  Integer GetNumRows() const { return numRows_; }
  void SetNumRows(Integer aValue);
  bool GetTruncated() const { return truncated_; }
  void SetTruncated(bool aValue);

  // ---- the encoding, for the draw command and the tests -------------------------------------
  // The codewords of the last encoding: [0] the length descriptor (set by
  // Encode to c x r - e), then data and pads (900), then the check words.
  const std::vector<Integer>& GetCodewords() const { return codewords_; }
  // The codewords before error correction (length descriptor included).
  Integer GetCodewordCount() const { return count_; }
  // The level in use (fixed, or chosen from the count) and its check-word
  // count e = 2^(level + 1).
  Integer GetUsedLevel() const;
  // Columns and rows for the current count and level.
  void GetSize(Integer& aColumns, Integer& aRows) const;

 private:
  Integer eccLevel_ = -1;  // -1 automatic, else 0..8
  Integer numColumns_ = 0;
  Integer numRows_ = 0;
  bool truncated_ = false;
  std::vector<Integer> codewords_;
  Integer count_ = 1;
};

// The PDF417 codeword patterns: 17 modules as the low 17 bits, the leftmost
// module highest, of codeword aCodeword (0..928) in cluster aCluster (0, 3
// or 6).
Integer ppPDF417Pattern(Integer aCluster, Integer aCodeword);
// The Reed-Solomon check words of aData over GF(929) for aCount (2..512)
// check words, complemented and highest order first, as the symbol stores
// them after its data.
std::vector<Integer> ppPDF417CheckWords(const std::vector<Integer>& aData, Integer aCount);

// ---- TppQvMaxiCodeBarcode -------------------------------------------------------------------

class TppQvMaxiCodeBarcode : public TppQvCustom2DBarcode {
  FOLIAN_CLASS(TppQvMaxiCodeBarcode, TppQvCustom2DBarcode)

 public:
  static constexpr Integer SymbolCodewords = 144;

  // Control size 121 x 129; BarWidth and BarHeight 0 (automatic).
  explicit TppQvMaxiCodeBarcode(TComponent* aOwner);

  Integer GetSymbolWidthFor(Integer aAvailableWidth) override;
  Integer GetSymbolHeightFor(Integer aAvailableHeight) override;
  void PaintSymbol(TCanvas* aCanvas, const TRect& aRect) override;
  void Encode() override;
  void SetBarHeight(Integer aValue) override;
  void SetBarWidth(Integer aValue) override;

  TQvMaxiCodeMode GetMode() const { return mode_; }
  void SetMode(TQvMaxiCodeMode aValue);
  const std::string& GetCarrierPostalCode() const { return carrierPostalCode_; }
  void SetCarrierPostalCode(const std::string& aValue);
  Integer GetCarrierCountryCode() const { return carrierCountryCode_; }
  void SetCarrierCountryCode(Integer aValue);
  Integer GetCarrierServiceClass() const { return carrierServiceClass_; }
  void SetCarrierServiceClass(Integer aValue);
  bool GetAutoScale() const { return autoScale_; }
  void SetAutoScale(bool aValue);
  Extended GetHorPixelsPerMM() const { return horPixelsPerMM_; }
  void SetHorPixelsPerMM(Extended aValue);
  Extended GetVerPixelsPerMM() const { return verPixelsPerMM_; }
  void SetVerPixelsPerMM(Extended aValue);

  // Hexagon pitch W and row pitch H for a resolution.
  void ApplyScale(Integer aXRes, Integer aYRes);
  Extended GetHexWidth() const { return hexWidth_; }
  Extended GetRowHeight() const { return rowHeight_; }

  // ---- the encoding, for the tests ----------------------------------------------------------
  // The 144 six-bit codewords of the last encoding.
  const std::array<Byte, SymbolCodewords>& GetSymbolCodewords() const { return codewords_; }
  // The message codewords read (may count past the 145 stored).
  Integer GetMessageCount() const { return messageCount_; }

 protected:
  // Also the pitches: the densities scale, and the pitches follow the
  // target's resolution; putting back rescales to the own one.
  std::function<void()> KeepMeasures() override;
  void ScaleMeasures(Extended aScaleX, Extended aScaleY, Integer aXRes, Integer aYRes) override;

 private:
  TQvMaxiCodeMode mode_ = cmMode4;
  std::string carrierPostalCode_ = "000000000";
  Integer carrierCountryCode_ = 0;
  Integer carrierServiceClass_ = 0;
  bool autoScale_ = true;
  Extended horPixelsPerMM_ = 0;
  Extended verPixelsPerMM_ = 0;
  Extended hexWidth_ = 0;
  Extended rowHeight_ = 0;
  std::array<Byte, SymbolCodewords> codewords_{};
  std::array<Byte, 145> message_{};
  Integer messageCount_ = 0;
};

// The MaxiCode module grid: 33 rows of 30 places; a positive number p is
// bit 5 - (p - 1) mod 6 of codeword (p - 1) div 6, -1 a fixed dark place, 0
// a place never dark.
Integer ppMaxiCodeGrid(Integer aRow, Integer aColumn);
// The Reed-Solomon check words over GF(64) (x^6 + x + 1, roots alpha^1 ..
// alpha^aCount) of aData, highest order first.
std::vector<Byte> ppMaxiCodeCheckWords(const std::vector<Byte>& aData, Integer aCount);
