#pragma once
// TppDraw2DBarCode: the page's record of a 2D barcode (PDF417 or MaxiCode).
// It carries a copy of its component's settings and, for every measurement
// and every drawing, makes a fresh symbol (TppQuarvenBarCodeFactory), hands
// it the settings and lets it paint at the device's own resolution: on the
// printer directly on the page canvas; on the screen and the PDF writer's
// rasteriser (any raster device with a canvas) through a picture built at a
// private "Screen" printer's resolution and stretched into the command's
// rectangle (TppPictureDrawCommand).
//
// Sizes: the symbol's own measures (module width, row height, quiet zone,
// the MaxiCode control) are screen pixels; Width and Height are thousandths
// of a millimetre.
//
// A symbol that cannot be built (data beyond capacity, a setting out of
// range) never ends a print run: measuring keeps the size the command has
// and tells the symbol's error once through the user interface (never while
// the report prints); drawing shows only the background.
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/ControlEnums.h"
#include "platform/graphics/Graphics.h"
#include "report/barcode/ppQv2DBarC.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pictures/ppPictureDrawCommand.h"

class TppDevice;
class TppPrinter;
class TppPrinterDevice;

// Makes the symbols of the 2D barcode types.
class TppQuarvenBarCodeFactory {
 public:
  TppQuarvenBarCodeFactory() = delete;
  // A MaxiCode symbol for bcMaxicode, a PDF417 symbol for any other type;
  // no owner (the caller frees it).
  static std::unique_ptr<TppQvCustom2DBarcode> CreateBarcode(Tpp2DBarCodeType aType);
};

class TppDraw2DBarCode : public TppPictureDrawCommand {
  FOLIAN_CLASS(TppDraw2DBarCode, TppPictureDrawCommand)

 public:
  explicit TppDraw2DBarCode(TComponent* aOwner);
  ~TppDraw2DBarCode() override;

  // Every published property but BarHeightToWidth (the font by value),
  // after the draw command's own fields.
  void Assign(const TPersistent* aSource) override;
  // Draws as every picture command does, the printing flag set meanwhile.
  void Draw(IppDrawTarget* aDevice) override;

  // Hands every setting to aSymbol, in the order the symbol takes them;
  // raises the symbol's E2DBarcodeError for settings it refuses together.
  // A setting refused only because a later one is not yet set is handed
  // over again after the others.
  void ApplyTo(TppQvCustom2DBarcode* aSymbol) const;
  // Width and Height (thousandths of a millimetre) become the symbol's size:
  // PDF417 its symbol with quiet zone and caption, MaxiCode its control
  // (121 x 129 screen pixels unless changed). Raises E2DBarcodeError when
  // the symbol cannot be built.
  void CalcSize();
  // CalcSize, except that a symbol which cannot be built leaves the size as
  // it is and its error is told (unless printing) instead: False then.
  bool Measure();
  // A symbol of Width x Height painted at aCanvas's resolution with its top
  // left corner at (aX, aY). Raises E2DBarcodeError.
  void PaintSymbol(TCanvas* aCanvas, Integer aX, Integer aY);

  // Set while the report prints (silences the errors' messages).
  bool GetPrinting() const { return printing_; }
  void SetPrinting(bool aValue) { printing_ = aValue; }

  // ---- published ----------------------------------------------------------------------
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment aValue) { alignment_ = aValue; }
  bool GetAutoScale() const { return autoScale_; }
  void SetAutoScale(bool aValue) { autoScale_ = aValue; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool aValue) { autoSize_ = aValue; }
  TColor GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor aValue) { backgroundColor_ = aValue; }
  Tpp2DBarCodeType GetBarCodeType() const { return barCodeType_; }
  void SetBarCodeType(Tpp2DBarCodeType aValue) { barCodeType_ = aValue; }
  // Screen pixels.
  Integer GetBarHeight() const { return barHeight_; }
  void SetBarHeight(Integer aValue) { barHeight_ = aValue; }
  // Carried without effect.
  Integer GetBarHeightToWidth() const { return barHeightToWidth_; }
  void SetBarHeightToWidth(Integer aValue) { barHeightToWidth_ = aValue; }
  Integer GetBarWidth() const { return barWidth_; }
  void SetBarWidth(Integer aValue) { barWidth_ = aValue; }
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& aValue) { caption_ = aValue; }
  TTextLayout GetCaptionLayout() const { return captionLayout_; }
  void SetCaptionLayout(TTextLayout aValue) { captionLayout_ = aValue; }
  Integer GetCarrierCountryCode() const { return carrierCountryCode_; }
  void SetCarrierCountryCode(Integer aValue) { carrierCountryCode_ = aValue; }
  const std::string& GetCarrierPostalCode() const { return carrierPostalCode_; }
  void SetCarrierPostalCode(const std::string& aValue) { carrierPostalCode_ = aValue; }
  Integer GetCarrierServiceClass() const { return carrierServiceClass_; }
  void SetCarrierServiceClass(Integer aValue) { carrierServiceClass_ = aValue; }
  // The bars' and the caption's colour.
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  const std::string& GetData() const { return data_; }
  void SetData(const std::string& aValue) { data_ = aValue; }
  TQvPDF417ECCLevels GetECCLevel() const { return eccLevel_; }
  void SetECCLevel(TQvPDF417ECCLevels aValue) { eccLevel_ = aValue; }
  bool GetExtendedSyntax() const { return extendedSyntax_; }
  void SetExtendedSyntax(bool aValue) { extendedSyntax_ = aValue; }
  TppFont* GetFont() const { return font_.get(); }
  // Copies aFont (nothing for nullptr).
  void SetFont(TFont* aFont);
  Extended GetHorPixelsPerMM() const { return horPixelsPerMM_; }
  void SetHorPixelsPerMM(Extended aValue) { horPixelsPerMM_ = aValue; }
  TQvMaxiCodeMode GetMode() const { return mode_; }
  void SetMode(TQvMaxiCodeMode aValue) { mode_ = aValue; }
  Integer GetNumColumns() const { return numColumns_; }
  void SetNumColumns(Integer aValue) { numColumns_ = aValue; }
  Integer GetNumRows() const { return numRows_; }
  void SetNumRows(Integer aValue) { numRows_ = aValue; }
  Integer GetQuietZone() const { return quietZone_; }
  void SetQuietZone(Integer aValue) { quietZone_ = aValue; }
  bool GetRelativeBarHeight() const { return relativeBarHeight_; }
  void SetRelativeBarHeight(bool aValue) { relativeBarHeight_ = aValue; }
  // Carried without effect: the symbol brings its own background.
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool aValue) { transparent_ = aValue; }
  bool GetTruncated() const { return truncated_; }
  void SetTruncated(bool aValue) { truncated_ = aValue; }
  Extended GetVerPixelsPerMM() const { return verPixelsPerMM_; }
  void SetVerPixelsPerMM(Extended aValue) { verPixelsPerMM_ = aValue; }

 protected:
  // On the printer's page at its resolution; into the picture at the
  // private printer's, with no background of its own (the symbol brings
  // it) and the border drawn in it.
  void PaintOnPage(TppPrinterDevice* aDevice, TCanvas* aCanvas, const TRect& aRect) override;
  void PaintPicture(TMetafile* aPicture, TCanvas* aReference, TppPrinter* aPrinter,
                    const TppPictureFrame& aFrame) override;

 private:
  // PaintSymbol; a symbol that cannot be built shows its background only.
  void PaintOrBackground(TCanvas* aCanvas, Integer aX, Integer aY);
  // Tells aMessage through the user interface unless printing, once for
  // the settings it came from; never raises.
  void ReportError(const std::string& aMessage);
  // The settings a symbol is built from, as text (to tell an error once).
  std::string Fingerprint() const;

  TAlignment alignment_ = taLeftJustify;
  bool autoScale_ = true;
  bool autoSize_ = true;
  TColor backgroundColor_ = clWhite;
  Tpp2DBarCodeType barCodeType_ = bcPDF417;
  Integer barHeight_ = 8;
  Integer barHeightToWidth_ = 0;
  Integer barWidth_ = 2;
  std::string caption_;
  TTextLayout captionLayout_ = tlBottom;
  Integer carrierCountryCode_ = 0;
  std::string carrierPostalCode_;
  Integer carrierServiceClass_ = 0;
  TColor color_ = clBlack;
  std::string data_;
  TQvPDF417ECCLevels eccLevel_ = ecAuto;
  bool extendedSyntax_ = true;
  std::unique_ptr<TppFont> font_;
  Extended horPixelsPerMM_ = 0;
  TQvMaxiCodeMode mode_ = cmMode4;
  Integer numColumns_ = 0;
  Integer numRows_ = 0;
  Integer quietZone_ = 8;
  bool relativeBarHeight_ = false;
  bool transparent_ = false;
  bool truncated_ = false;
  Extended verPixelsPerMM_ = 0;

  bool printing_ = false;
  std::string errorReportedFor_;
};
