#pragma once
// Texts whose value is worked out while the report generates:
// - TppCustomVariable: the common base of the variables; it tells its draw
//   command the data type of its value.
// - TppSystemVariable: a fact of the print run (date, time, print date and
//   time, document name, page number, page count, "Page n of m").
// - TppCalc: the older form of the system variable, kept so that old layouts
//   load; it also holds a custom value that its OnCalc handler fills.
//
// Page numbers and counts are not final while a page is generated: the draw
// commands of these texts (TppDrawVar, TppDrawCalc) recalculate their text
// once the page knows them, so the text worked out here is the text of the
// first generation.
#include <string>

#include "platform/core/Variant.h"
#include "report/generation/core/ppCtrls.h"

// ---- kinds and their data types -----------------------------------------------------

// The data type of a system variable's value.
TppDataType ppVarTypeToDataType(TppVarType aVarType);
// The CustomType a calc kind sets (ctCustom: dtString).
TppDataType ppCalcTypeToDataType(TppCalcType aCalcType);
// True for the kinds whose text is the page-text routine's own and so never
// goes through DisplayFormat: the document name and the page sets.
bool ppVarTypeIgnoresDisplayFormat(TppVarType aVarType);

// ---- TppCustomVariable ---------------------------------------------------------------

class TppCustomVariable : public TppCustomText {
  FOLIAN_CLASS(TppCustomVariable, TppCustomText)

 public:
  explicit TppCustomVariable(TComponent* aOwner);

  // The data type of the value.
  virtual TppDataType GetDataType() const = 0;

  // The text copy, then the command's data type := GetDataType.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
};

// ---- TppSystemVariable ---------------------------------------------------------------

class TppSystemVariable : public TppCustomVariable {
  FOLIAN_CLASS(TppSystemVariable, TppCustomVariable)

 public:
  explicit TppSystemVariable(TComponent* aOwner);

  TppVarType GetVarType() const { return varType_; }
  // Stores; the page sets switch the main report to two passes (not while
  // the layout is read); at design time the caption shows the new text.
  void SetVarType(TppVarType aValue);

  // The value of the kind: while printing from the report (its engine's page
  // number and count, its print time); otherwise page 1 of 1 and now.
  Variant GetValue();

  // ---- overrides ------------------------------------------------------------------------
  TppDataType GetDataType() const override { return ppVarTypeToDataType(varType_); }
  // The document name and the page sets as they are; the other kinds through
  // DisplayFormat (an empty format when OnFormat is set); then OnFormat.
  std::string GetValueText() override;
  void SetDisplayFormat(const std::string& aValue) override;
  // The variable's copy, then the command's VarType.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  // UserName + ": " + the kind's caption.
  std::string GetDescription() const override;

 private:
  bool IsDesignTime() const { return IsDesignState() && !IsPrinting(); }

  TppVarType varType_ = vtDate;
};

// ---- TppCalc ----------------------------------------------------------------------------

class TppCalc : public TppCustomText {
  FOLIAN_CLASS(TppCalc, TppCustomText)

 public:
  explicit TppCalc(TComponent* aOwner);

  TppCalcType GetCalcType() const { return calcType_; }
  // Stores; unless the layout is read, CustomType follows the kind; at design
  // time the caption shows the new text.
  virtual void SetCalcType(TppCalcType aValue);
  TppDataType GetCustomType() const { return customType_; }
  // Taken only while the layout is read or for ctCustom.
  void SetCustomType(TppDataType aValue);

  // OnCalc(Sender): fills the custom value, once per record.
  const TNotifyEvent& GetOnCalc() const { return onCalc_; }
  void SetOnCalc(const TNotifyEvent& aValue) { onCalc_ = aValue; }

  // The custom value's slots (the OnCalc handler fills the one of CustomType).
  bool GetBooleanValue() const { return booleanValue_; }
  void SetBooleanValue(bool aValue) { booleanValue_ = aValue; }
  TDateTime GetDateTimeValue() const { return dateTimeValue_; }
  void SetDateTimeValue(TDateTime aValue) { dateTimeValue_ = aValue; }
  Integer GetIntegerValue() const { return integerValue_; }
  void SetIntegerValue(Integer aValue) { integerValue_ = aValue; }
  Double GetDoubleValue() const { return doubleValue_; }
  void SetDoubleValue(Double aValue) { doubleValue_ = aValue; }
  const std::string& GetStringValue() const { return stringValue_; }
  void SetStringValue(const std::string& aValue) { stringValue_ = aValue; }

  // ---- the legacy calc gives way to a variable -------------------------------------------
  bool IsLegacyCalc() const override { return true; }
  // A custom calc becomes a variable of its custom type with the calc's
  // old-style OnCalc handler, any other a system variable of its kind; the
  // variable takes the calc's place, look and handlers, and its names once
  // the calc is freed.
  void ReplaceLegacyCalc(TppBand* aBand) override;

  // ---- overrides ------------------------------------------------------------------------
  // Page sets and "Page n": the system-variable text; ctCustom: the slot of
  // CustomType; the others: the kind's value; all but the page texts through
  // DisplayFormat with CustomType; then OnFormat.
  std::string GetValueText() override;
  void SetDisplayFormat(const std::string& aValue) override;
  // ctCustom only: the string slot and CustomType dtString, then the text.
  void SetText(const std::string& aValue) override;
  // True: every run starts cleared.
  bool ClearOnReset() const override { return true; }
  // Empties the slots; the date-time slot becomes now.
  void Clear() override;
  // ctCustom while printing: clears first after a reset, then OnCalc.
  void Compute() override;
  // The text copy, then the command's CalcType and data type (CustomType).
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  // Layouts older than 3000 derive CustomType from CalcType.
  void ConvertVersion(Integer aVersion) override;
  std::string GetDefaultPropHint() const override;
  // Name + ": " + the kind's caption ("Custom" for ctCustom).
  std::string GetDescription() const override;
  // The 32-byte page record: DrawComponent, the Boolean, date-time, Integer
  // and Double slots (the string slot is not kept).
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  // Reads the legacy "DataType" field-type identifier into CustomType.
  void DefineProperties(TFiler& aFiler) override;

 private:
  bool IsDesignTime() const { return IsDesignState() && !IsPrinting(); }
  // The custom value as a Variant of CustomType; Empty for other types.
  Variant CustomValue() const;
  // The page record of the current state, and the state a record holds.
  TppCacheRecord PageRecord() const;
  void TakePageRecord(const TppCacheRecord& aRecord);

  TppCalcType calcType_ = ctDate;
  TppDataType customType_ = dtDate;
  TNotifyEvent onCalc_;
  bool booleanValue_ = false;
  TDateTime dateTimeValue_ = 0;
  Integer integerValue_ = 0;
  Double doubleValue_ = 0;
  std::string stringValue_;
};

// ---- script bridge --------------------------------------------------------------------

// TppSystemVariable: VarType (read-write, through SetVarType) and DataType
// (read-only, the kind's data type); other names go to the text's bridge.
class TraTppSystemVariableRTTI
    : public TraTableRTTI<TraTppSystemVariableRTTI, TppSystemVariable, TraTppCustomTextRTTI> {
  FOLIAN_CLASS(TraTppSystemVariableRTTI, TraTppCustomTextRTTI)

 public:
  static const TraMemberTable& Members();
};
