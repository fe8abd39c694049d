#pragma once
// TppDrawBarCode: the page's record of a 1D barcode. It carries a copy of
// its component's barcode settings, measures the symbol for a device and
// draws it: on the printer directly on the page canvas at the printer's
// resolution; on the screen and the PDF writer's rasteriser (any raster
// device with a canvas) through a picture built at the resolution the
// command was measured at (that of a private "Screen" printer when it was
// not measured here) and stretched into the command's rectangle
// (TppPictureDrawCommand). At the resolution the command was measured at the
// symbol fills its picture exactly; a symbol that comes out larger at another
// resolution is drawn whole and shrunk into the picture, never cut off.
// Every measure and draw builds the module strings again for the device's
// resolution (ppBarCodeEncoders.h).
//
// Geometry is worked out in symbol space (x along the symbol from 0 to L,
// y across it from 0 to H, device pixels) and mapped to the device by the
// orientation at the end.
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/ControlEnums.h"
#include "platform/graphics/Graphics.h"
#include "report/barcode/ppBarCodeEncoders.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pictures/ppPictureDrawCommand.h"

class TppDevice;
class TppPrinter;
class TppPrinterDevice;

class TppDrawBarCode : public TppPictureDrawCommand {
  FOLIAN_CLASS(TppDrawBarCode, TppPictureDrawCommand)

 public:
  explicit TppDrawBarCode(TComponent* aOwner);
  ~TppDrawBarCode() override;

  // Every published property (the font by value) and the resolution it was
  // measured at after the draw command's own fields.
  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppDrawCommand* aCommand) const override;
  // Draws as every picture command does, the printing flag set meanwhile.
  void Draw(IppDrawTarget* aDevice) override;

  // Width and Height (thousandths of a millimetre) become the symbol's size
  // on aPrinter (the shared measuring printer when nullptr); vertical
  // orientations exchange them. The printer's resolution is kept for the
  // picture (GetPicturePixelsPerInch).
  void CalcSize(TppPrinter* aPrinter);
  // The resolution CalcSize measured at (the larger of the printer's two),
  // which the command's picture is built at; 0 before CalcSize, and for a
  // command read from a stream.
  Integer GetPicturePixelsPerInch() const override { return measuredPixelsPerInch_; }
  // Measures at the canvas's resolution (LOGPIXELSX, LOGPIXELSY), drawing
  // nothing: L and H afterwards.
  void MeasureOnCanvas(TCanvas* aCanvas);
  // Measuring and drawing go through the same stages: the symbol laid out
  // (quiet zone, length, height), then its text measured (the automatic
  // font, the text band); Render goes on to draw it with its top left
  // corner at (aX0, aY0). aResolution: pixels per inch across (X) and down
  // (Y) the device. Nothing without a canvas; the canvas's font, pen and
  // brush come back.
  void Measure(TCanvas* aCanvas, const TPoint& aResolution);
  void Render(TCanvas* aCanvas, Integer aX0, Integer aY0, const TPoint& aResolution);

  // The module strings for aResolution pixels per inch along the symbol.
  void BuildModuleString(Integer aResolution);
  void BuildAddOnModuleString(Integer aResolution);
  // An encoding error's text: shown through the user interface (an
  // information message) unless the printing flag is set, once for the
  // symbol it was built from (type, AutoEncode and Data as given); never
  // raises.
  void ReportEncodeError(const std::string& aMessage);

  // ---- the last measurement -------------------------------------------------------------
  Integer GetSymbolLength() const { return length_; }    // L, device pixels
  Integer GetSymbolHeight() const { return height_; }    // H, device pixels
  Integer GetQuietZone() const { return quietZone_; }    // q, device pixels
  const std::string& GetModuleString() const { return modules_; }
  const std::string& GetAddOnModuleString() const { return addOnModules_; }
  // Set while drawing (silences encoding messages); the component sets it
  // while its report prints.
  bool GetPrinting() const { return printing_; }
  void SetPrinting(bool aValue) { printing_ = aValue; }

  // ---- published ------------------------------------------------------------------------
  TAlignment GetAlignment() const { return alignment_; }
  void SetAlignment(TAlignment aValue) { alignment_ = aValue; }
  const std::string& GetAddOnCode() const { return symbol_.AddOnCode; }
  void SetAddOnCode(const std::string& aValue) { symbol_.AddOnCode = aValue; }
  bool GetAutoEncode() const { return symbol_.AutoEncode; }
  void SetAutoEncode(bool aValue) { symbol_.AutoEncode = aValue; }
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool aValue) { autoSize_ = aValue; }
  bool GetAutoSizeFont() const { return autoSizeFont_; }
  void SetAutoSizeFont(bool aValue) { autoSizeFont_ = aValue; }
  TppBarCodeType GetBarCodeType() const { return symbol_.BarCodeType; }
  void SetBarCodeType(TppBarCodeType aValue) { symbol_.BarCodeType = aValue; }
  TColor GetBarColor() const { return barColor_; }
  void SetBarColor(TColor aValue) { barColor_ = aValue; }
  // Thousandths of a millimetre.
  Integer GetBarWidth() const { return symbol_.BarWidth; }
  void SetBarWidth(Integer aValue) { symbol_.BarWidth = aValue; }
  bool GetBearerBars() const { return bearerBars_; }
  void SetBearerBars(bool aValue) { bearerBars_ = aValue; }
  bool GetCalcCheckDigit() const { return symbol_.CalcCheckDigit; }
  void SetCalcCheckDigit(bool aValue) { symbol_.CalcCheckDigit = aValue; }
  bool GetCodeOK() const { return symbol_.CodeOK; }
  void SetCodeOK(bool aValue) { symbol_.CodeOK = aValue; }
  TColor GetColor() const { return color_; }
  void SetColor(TColor aValue) { color_ = aValue; }
  const std::string& GetData() const { return symbol_.Data; }
  void SetData(const std::string& aValue) { symbol_.Data = aValue; }
  TppFont* GetFont() const { return font_.get(); }
  // Copies aFont (nothing for nullptr).
  void SetFont(TFont* aFont);
  TppBarCodeOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TppBarCodeOrientation aValue) { orientation_ = aValue; }
  bool GetPrintHumanReadable() const { return printHumanReadable_; }
  void SetPrintHumanReadable(bool aValue) { printHumanReadable_ = aValue; }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool aValue) { transparent_ = aValue; }
  Single GetWideBarRatio() const { return symbol_.WideBarRatio; }
  void SetWideBarRatio(Single aValue) { symbol_.WideBarRatio = aValue; }

 protected:
  // The printing flag is set while the symbol is drawn on the page or into
  // its picture (and given back on every exit).
  void PaintOnPage(TppPrinterDevice* aDevice, TCanvas* aCanvas, const TRect& aRect) override;
  TppPictureScope BeginPicture() override;
  // At least the command's size; larger where the whole symbol needs it.
  TppPictureFrame PictureFrame(TppPrinter* aPrinter, TCanvas* aReference) override;
  void PaintPicture(TMetafile* aPicture, TCanvas* aReference, TppPrinter* aPrinter,
                    const TppPictureFrame& aFrame) override;

 private:
  // Both module strings for aResolution along the symbol.
  void BuildModuleStrings(const TPoint& aResolution);

  struct TLayout;
  struct TPainter;
  // The stages of a measurement. False (and the symbol invalid and empty)
  // for one that no device could hold.
  bool LayOutSymbol(const TPoint& aResolution, TLayout& aLayout);
  Int64 SymbolHeight(TLayout& aLayout, Int64 m64, Int64 n64, Int64 L64) const;
  // Selects the command's font on aCanvas (sized to the symbol with
  // AutoSizeFont), adds the text band and keeps L, H and q.
  void MeasureText(TCanvas* aCanvas, TLayout& aLayout);
  void FitFont(TCanvas* aCanvas, const TLayout& aLayout);
  // The stages of a drawing, after a measurement.
  void DrawBackground(const TPainter& aPainter) const;
  void DrawBars(const TPainter& aPainter, const TLayout& aLayout) const;
  void DrawBearerBars(const TPainter& aPainter, const TLayout& aLayout) const;
  void DrawHumanReadable(const TPainter& aPainter, const TLayout& aLayout) const;
  void DrawAddOn(const TPainter& aPainter, const TLayout& aLayout) const;

  TppBarCodeSymbol symbol_;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  bool autoSizeFont_ = true;
  TColor barColor_ = 0;
  bool bearerBars_ = false;
  TColor color_ = 0;
  std::unique_ptr<TppFont> font_;
  TppBarCodeOrientation orientation_ = orLeftToRight;
  bool printHumanReadable_ = true;
  bool transparent_ = false;

  Integer length_ = 0;
  Integer height_ = 0;
  Integer quietZone_ = 0;
  Integer measuredPixelsPerInch_ = 0;
  bool printing_ = false;
  bool errorReported_ = false;
  std::string encoding_;      // the symbol being built: type, AutoEncode, Data as given
  std::string errorReportedFor_;
  std::string modules_;
  std::string addOnModules_;
};
