#pragma once
// The 2D barcode report controls. TppCustom2DBarCode holds the settings of
// a PDF417 or MaxiCode symbol, sizes itself to the symbol and puts one
// TppDraw2DBarCode on every page it prints on; Tpp2DBarCode prints the data
// typed into the layout, TppDB2DBarCode the value of a field of its data
// pipeline.
//
// Sizes follow the symbol whatever AutoSize says: a PDF417 component takes
// its symbol's size with quiet zone and caption, a MaxiCode component the
// size of the MaxiCode control (121 x 129 screen pixels).
//
// A setting or data the symbol refuses (data beyond capacity, columns or
// rows out of range, a postal code mode 2 cannot carry ...) never raises:
// the component keeps the value it had and tells the symbol's error through
// the engine's user interface (never while a layout is read or the report
// prints). While the report prints, a value the symbol refuses prints the
// symbol's background only.
#include <string>

#include "report/barcode/ppBarCode2DDrawCmd.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCtrls.h"

class TppCustom2DBarCode : public TppCustomComponent {
  FOLIAN_CLASS(TppCustom2DBarCode, TppCustomComponent)

 public:
  explicit TppCustom2DBarCode(TComponent* aOwner);
  ~TppCustom2DBarCode() override;

  // ---- own operations ---------------------------------------------------------------------
  // The data printed: Data here; a field's value for the data-aware class.
  virtual std::string GetData() const { return data_; }
  // "DB2DBarCode" for the data-aware class, else "2DBarCode".
  std::string GetDefaultData() const;
  // The component takes the size of a draw command filled from it and
  // measured. Nothing while a layout is read; a symbol that cannot be built
  // leaves the size and tells why.
  void AdjustSize();

  // ---- settings ---------------------------------------------------------------------------
  bool GetAutoScale() const { return autoScale_; }
  void SetAutoScale(bool aValue);
  TColor GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor aValue);
  Tpp2DBarCodeType GetBarCodeType() const { return barCodeType_; }
  // Data becomes the default data again.
  void SetBarCodeType(Tpp2DBarCodeType aValue);
  // Screen pixels.
  Integer GetBarHeight() const { return barHeight_; }
  void SetBarHeight(Integer aValue);
  Integer GetBarWidth() const { return barWidth_; }
  void SetBarWidth(Integer aValue);
  TTextLayout GetCaptionLayout() const { return captionLayout_; }
  void SetCaptionLayout(TTextLayout aValue);
  Integer GetCarrierCountryCode() const { return carrierCountryCode_; }
  void SetCarrierCountryCode(Integer aValue);
  const std::string& GetCarrierPostalCode() const { return carrierPostalCode_; }
  void SetCarrierPostalCode(const std::string& aValue);
  Integer GetCarrierServiceClass() const { return carrierServiceClass_; }
  void SetCarrierServiceClass(Integer aValue);
  TQvPDF417ECCLevels GetECCLevel() const { return eccLevel_; }
  void SetECCLevel(TQvPDF417ECCLevels aValue);
  bool GetExtendedSyntax() const { return extendedSyntax_; }
  void SetExtendedSyntax(bool aValue);
  Extended GetHorPixelsPerMM() const { return horPixelsPerMM_; }
  void SetHorPixelsPerMM(Extended aValue);
  TQvMaxiCodeMode GetMode() const { return mode_; }
  void SetMode(TQvMaxiCodeMode aValue);
  Integer GetNumColumns() const { return numColumns_; }
  void SetNumColumns(Integer aValue);
  Integer GetNumRows() const { return numRows_; }
  void SetNumRows(Integer aValue);
  bool GetPrintHumanReadable() const { return printHumanReadable_; }
  void SetPrintHumanReadable(bool aValue);
  Integer GetQuietZone() const { return quietZone_; }
  void SetQuietZone(Integer aValue);
  bool GetRelativeBarHeight() const { return relativeBarHeight_; }
  void SetRelativeBarHeight(bool aValue);
  bool GetTruncated() const { return truncated_; }
  void SetTruncated(bool aValue);
  Extended GetVerPixelsPerMM() const { return verPixelsPerMM_; }
  void SetVerPixelsPerMM(Extended aValue);

  // ---- overrides --------------------------------------------------------------------------
  void RecalcSize() override { AdjustSize(); }
  // The data when PrintHumanReadable, else empty.
  std::string GetCaption() const override;
  // The settings, the caption and the data, the print bounds; then the
  // command measures itself (a symbol that cannot be built keeps the print
  // bounds and draws its background only).
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  // An empty Data is written as such.
  void DefineProperties(TFiler& aFiler) override;

 protected:
  // Data as stored.
  const std::string& StoredData() const { return data_; }
  // Stores aValue in aField; outside streaming with the designer notice
  // aName, the new size and DesignChanged (when aDesignChanged). A value the
  // symbol refuses is put back and its error told.
  template <class V>
  void Change(const char* aName, V& aField, const V& aValue, bool aDesignChanged = true);
  // Data as the setters store it (aValue checked like any setting).
  void StoreData(const std::string& aValue);
  // Tells aText as an information message, except while a layout is read
  // and while the report prints. Never raises.
  void ShowMessage(const std::string& aText);

 private:
  // Fills aCommand from the settings (without measuring it).
  void FillDrawCommand(TppDraw2DBarCode* aCommand);
  // Measures a draw command filled from the settings: its size, or false
  // with the symbol's error in aError.
  bool MeasureSymbol(Integer& aWidth, Integer& aHeight, std::string& aError);

  bool autoScale_ = true;
  TColor backgroundColor_ = clWhite;
  Tpp2DBarCodeType barCodeType_ = bcPDF417;
  Integer barHeight_ = 8;
  Integer barWidth_ = 2;
  TTextLayout captionLayout_ = tlBottom;
  Integer carrierCountryCode_ = 0;
  std::string carrierPostalCode_;
  Integer carrierServiceClass_ = 0;
  std::string data_ = "2DBarCode";
  TQvPDF417ECCLevels eccLevel_ = ecAuto;
  bool extendedSyntax_ = true;
  Extended horPixelsPerMM_ = 0;
  TQvMaxiCodeMode mode_ = cmMode4;
  Integer numColumns_ = 0;
  Integer numRows_ = 0;
  bool printHumanReadable_ = true;
  Integer quietZone_ = 8;
  bool relativeBarHeight_ = false;
  bool truncated_ = false;
  Extended verPixelsPerMM_ = 0;
};

class Tpp2DBarCode : public TppCustom2DBarCode {
  FOLIAN_CLASS(Tpp2DBarCode, TppCustom2DBarCode)

 public:
  explicit Tpp2DBarCode(TComponent* aOwner);

  void SetData(const std::string& aValue);
  // "Two" and the component name without its first three characters, made
  // unique.
  std::string GetDefaultUserName() const override;
};

class TppDB2DBarCode : public TppCustom2DBarCode {
  FOLIAN_CLASS(TppDB2DBarCode, TppCustom2DBarCode)

 public:
  explicit TppDB2DBarCode(TComponent* aOwner);

  bool IsDataAware() const override { return true; }
  // The field's value formatted without a display format (empty for Null or
  // a value that cannot be read); without a valid field: empty while
  // printing, else the default data.
  std::string GetData() const override;
  // Refreshes Data from the field; the argument is ignored.
  void SetCaption(const std::string& aValue) override;
  void SetDataField(const std::string& aValue) override;
  // Removal and refresh notices refresh Data in the designer.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

 private:
  void RefreshData();
};

// Names the 2D barcodes' registrations (components and draw command), so
// that a program that links the barcodes keeps them; ppBarCodeStartup calls
// it.
void ppBarCode2DStartup();
