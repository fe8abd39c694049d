#pragma once
// The 1D barcode report controls. TppCustomBarCode holds the barcode
// settings, checks the data for the chosen symbology, sizes itself to the
// symbol and puts one TppDrawBarCode on every page it prints on;
// TppBarCode prints the data typed into the layout, TppDBBarCode the value
// of a field of its data pipeline.
//
// The narrow bar width is kept in thousandths of a millimetre and shown in
// the report's Units; the wide-bar ratio is kept as if it were a length in
// inches (3 is 76200) and streams that way ("mmBarWidth", "mmWideBarRatio").
//
// Data is text (UTF-8, as typed and as layouts keep it); the draw command
// gets it as the encoders' bytes, a character of the Windows code page as
// its byte there (Code 128's start, switch and function characters are
// such characters: START C is "\u00D2").
//
// A refused setting or invalid data never raises: the component tells the
// user through the engine's user interface (never while a layout is read and
// never while its report prints) and keeps the value it had; invalid data
// leaves CodeOK False, and the printed symbol shows only its background.
#include <memory>
#include <string>

#include "report/barcode/ppBarCodDrwCmd.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCtrls.h"

// While a communicator's state holds this flag, a barcode ignores font
// changes.
inline constexpr TppStateFlags pstBarCodeFontLocked = 0x0400;

// The encoders' bytes of barcode data: UTF-8 text with one byte per
// character of the Windows code page ('?' for others); a string that is no
// UTF-8 text is taken as bytes already.
std::string ppBarCodeDataBytes(const std::string& aText);

// What a data-aware barcode prints: the value of aComponent's field
// formatted without a display format (empty for Null or a value that
// cannot be read); without a valid field, empty while printing, else
// aDefault.
std::string ppBarCodeFieldData(const TppPrintable& aComponent, const std::string& aDefault);

class TppCustomBarCode : public TppCustomComponent {
  FOLIAN_CLASS(TppCustomBarCode, TppCustomComponent)

 public:
  explicit TppCustomBarCode(TComponent* aOwner);
  ~TppCustomBarCode() override;

  // ---- own operations ---------------------------------------------------------------------
  // The data printed: Data here; a field's value for the data-aware class.
  virtual std::string GetData() const { return data_; }
  // On a change: stored; outside streaming validated (CodeOK), resized.
  virtual void SetData(const std::string& aValue);
  // A sample of the current type (also what an unbound data barcode shows
  // in the designer).
  std::string GetDefaultData() const;
  // Whether aData is valid for BarCodeType; tells the first rule it breaks.
  // Empty data is invalid without a message.
  bool ValidateData(const std::string& aData);
  // Tells aText as an information message, except while a layout is read
  // and while the report prints. Never raises.
  void ShowMessage(const std::string& aText);
  // With AutoSize: the component takes the size of its symbol (length and
  // height exchanged for vertical orientations). Nothing while streaming or
  // while BarCodeType groups its changes.
  void AdjustSize();

  // ---- barcode settings -------------------------------------------------------------------
  const std::string& GetAddOnCode() const { return addOnCode_; }
  // 2 or 5 digits, UPC/EAN types only; empty removes the add-on.
  void SetAddOnCode(const std::string& aValue);
  bool GetAutoEncode() const { return autoEncode_; }
  // Only Code 128 takes it on.
  void SetAutoEncode(bool aValue);
  bool GetAutoSizeFont() const { return autoSizeFont_; }
  // Always on for the UPC/EAN types.
  void SetAutoSizeFont(bool aValue);
  TppBarCodeType GetBarCodeType() const { return barCodeType_; }
  // Outside streaming: the sample data of the new type, its narrow width
  // and the settings it needs; one size recalculation.
  void SetBarCodeType(TppBarCodeType aValue);
  TColor GetBarColor() const { return barColor_; }
  // The font colour follows.
  void SetBarColor(TColor aValue);
  // The narrow bar width in the report's Units: 0.004 to 0.1 inch.
  Single GetBarWidth() const;
  void SetBarWidth(Single aValue);
  // Thousandths of a millimetre.
  Integer GetmmBarWidth() const { return mmBarWidth_; }
  bool GetBearerBars() const { return bearerBars_; }
  // Interleaved 2 of 5 only.
  void SetBearerBars(bool aValue);
  bool GetCalcCheckDigit() const { return calcCheckDigit_; }
  void SetCalcCheckDigit(bool aValue);
  TppBarCodeOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TppBarCodeOrientation aValue);
  bool GetPrintHumanReadable() const { return printHumanReadable_; }
  void SetPrintHumanReadable(bool aValue);
  Single GetWideBarRatio() const;
  // Values above 0 only.
  void SetWideBarRatio(Single aValue);
  // The ratio as stored (a length in inches, in thousandths of a millimetre).
  Integer GetmmWideBarRatio() const { return mmWideBarRatio_; }
  // The result of the last validation.
  bool GetCodeOK() const { return codeOK_; }
  // The command automatic sizing measures with (nullptr before the first).
  TppDrawBarCode* GetMeasuringCommand() const { return measuring_.get(); }

  // ---- overrides --------------------------------------------------------------------------
  // Postnet and FIM keep AutoSize on.
  void SetAutoSize(bool aValue) override;
  // Ignored while the state holds pstBarCodeFontLocked.
  void SetFont(TFont* aValue) override;
  // BarColor follows the font colour.
  void FontChanged() override;
  void RecalcSize() override { AdjustSize(); }
  std::string GetCaption() const override { return GetData(); }
  void SetCaption(const std::string& aValue) override { SetData(aValue); }
  // The settings, the data and its validity, the print bounds; then the
  // command measures itself on the report's printer.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  // "mmBarWidth" and "mmWideBarRatio".
  void DefineProperties(TFiler& aFiler) override;

 protected:
  // Data as stored (the field's last value for the data-aware class).
  const std::string& StoredData() const { return data_; }

 private:
  // PropertiesToDrawCommand; aTell: the data's messages may be shown.
  void FillDrawCommand(TppDrawCommand* aDrawCommand, bool aTell);
  // The number of the message for aText (0: valid; -2 invalid untold).
  Integer DataError(const std::string& aText) const;
  bool IsUPCEAN() const;
  // Resize and DesignChanged: the common tail of the setters.
  void Resized();
  // Lowers the update counter; at 0 the size recalculation (or a repaint).
  void EndUpdate();

  std::string addOnCode_;
  bool autoEncode_ = false;
  bool autoSizeFont_ = true;
  TppBarCodeType barCodeType_ = bcCode39;
  TColor barColor_ = 0;
  Integer mmBarWidth_ = 254;
  bool bearerBars_ = false;
  bool calcCheckDigit_ = true;
  std::string data_ = "Barcode";
  TppBarCodeOrientation orientation_ = orLeftToRight;
  bool printHumanReadable_ = true;
  Integer mmWideBarRatio_ = 76200;
  bool codeOK_ = true;
  Integer updateCount_ = 1;
  std::unique_ptr<TppDrawBarCode> measuring_;
};

class TppBarCode : public TppCustomBarCode {
  FOLIAN_CLASS(TppBarCode, TppCustomBarCode)

 public:
  explicit TppBarCode(TComponent* aOwner);
  // Localized string 694.
  std::string GetDefaultPropHint() const override;
};

class TppDBBarCode : public TppCustomBarCode {
  FOLIAN_CLASS(TppDBBarCode, TppCustomBarCode)

 public:
  explicit TppDBBarCode(TComponent* aOwner);

  bool IsDataAware() const override { return true; }
  // The field's value formatted without a display format (empty for Null or
  // a value that cannot be read); without a valid field: empty while
  // printing, else the sample of the type.
  std::string GetData() const override;
  // Refreshes Data from the field; the argument is ignored.
  void SetCaption(const std::string& aValue) override;
  void SetDataField(const std::string& aValue) override;
  // Removal and refresh notices refresh Data in the designer.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

 private:
  void RefreshData();
};

// Script bridge of the barcodes: their settings by name; every other name
// goes to the component's bridge.
class TraTppBarCodeRTTI : public TraTableRTTI<TraTppBarCodeRTTI, TppBarCode, TraTppComponentRTTI> {
  FOLIAN_CLASS(TraTppBarCodeRTTI, TraTppComponentRTTI)

 public:
  static const TraMemberTable& Members();
};

// The barcodes register themselves (components, draw command, script
// bridge) when this unit starts, the 2D barcodes with them. A program whose own code names no barcode
// calls this once at start, so that the unit is linked in and layouts that
// hold barcodes load.
void ppBarCodeStartup();
