#pragma once
// The data-aware texts:
// - TppDBText: the value of one field of a data pipeline, formatted by
//   DisplayFormat, optionally blank when zero and optionally suppressed while
//   the value repeats (printed again on a later page with
//   ReprintOnSubsequent).
// - TppDBCalc: a running count, sum, minimum, maximum or average of a field
//   over the records traversed, reset by a group. With LookAhead in a
//   two-pass report its draw commands wait for the final value of their
//   period and take it through the calc's look-ahead list.
//
// Both listen to their report's engine: every record traversed computes,
// and a dynamic footer band that finished undoes the last calculation.
#include <memory>
#include <string>

#include "platform/core/FormatSettings.h"
#include "platform/core/Variant.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppLookAheadList.h"

// ---- TppFormattedValue ------------------------------------------------------------------

// The last value a data text formatted and the text it gave. Formatting reads
// nothing but the display format, the data type, the value and the global
// format settings; a published settings record never changes, and the kept
// text holds on to the record it was made with. So the same inputs give the
// kept text without formatting again: a field's text is asked for several
// times per record (its calculation, its placing, its draw command), and a
// handler that changes the format, the record or the settings in between is
// seen by the next call.
class TppFormattedValue {
 public:
  // ppFormatValue(aDisplayFormat, aDataType, aValue); raises what it raises
  // (and keeps nothing then).
  std::string Format(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue);

 private:
  bool kept_ = false;
  std::string displayFormat_;
  TppDataType dataType_ = dtString;
  Variant value_;
  TFormatSettingsSnapshot settings_;
  std::string text_;
};

// ---- TppDBText --------------------------------------------------------------------------

class TppDBText : public TppCustomText {
  FOLIAN_CLASS(TppDBText, TppCustomText)

 public:
  // Size of the text's page record.
  static constexpr Integer DBTextRecordSize = 12;
  // What PriorValue shows after a page was regenerated from its record
  // while the value is suppressed until its group breaks.
  static constexpr const char* IgnoreMarker = "Ignore";

  explicit TppDBText(TComponent* aOwner);

  // ---- virtual operations -------------------------------------------------------------
  // Takes back the last calculation; nothing here.
  virtual void UndoCompute() {}

  // ---- settings -------------------------------------------------------------------------
  bool GetBlankWhenZero() const { return blankWhenZero_; }
  void SetBlankWhenZero(bool aValue);
  bool GetReprintOnSubsequent() const { return reprintOnSubsequent_; }
  void SetReprintOnSubsequent(bool aValue);
  bool GetSuppressRepeatedValues() const { return suppressRepeatedValues_; }
  void SetSuppressRepeatedValues(bool aValue);

  // ---- repeat state ---------------------------------------------------------------------
  bool GetAlreadyPrinted() const { return alreadyPrinted_; }
  // Absolute page on which the current value first appeared; -1 for none.
  Integer GetFirstPage() const { return firstPage_; }
  const std::string& GetPriorValue() const { return priorValue_; }
  bool GetPriorValueSame() const { return priorValueSame_; }
  // The text taken at the last calculation.
  const std::string& GetCurrentText() const { return currentText_; }

  // The field's raw value: 0 without pipeline or field; a data or
  // conversion error becomes the report's generation error while its engine
  // generates and leaves 0 otherwise.
  Variant ReadFieldValue() const;

  // ---- overrides ------------------------------------------------------------------------
  bool IsDataAware() const override { return true; }
  bool ClearOnReset() const override { return true; }
  // The formatted field value (see the .cpp); at design time what the
  // layout shows for the field.
  std::string GetValueText() override;
  void SetDisplayFormat(const std::string& aValue) override;
  void SetUserName(const std::string& aValue) override;
  void SetDataField(const std::string& aValue) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // evAfterGroupBreak from the ResetGroup clears; from the report's engine
  // evRecordTraversed computes and evDynamicBandFinish undoes.
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // UserName + ": " + DataField (UserName alone without a field).
  std::string GetDescription() const override;
  void PageStart() override;
  // Also joins the report's engine as a listener.
  void ResetGenerationState() override;
  void Clear() override;
  void Compute() override;
  // The text's height, then whether the value shows on this page.
  void MeasureContent() override;
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;

 protected:
  // Compares the current text with the prior value.
  void RememberValue();
  // SuppressRepeatedValues on, ReprintOnSubsequent off and a ResetGroup set.
  bool SuppressedUntilBreak() const;
  void WriteTextRecord(TppCacheRecord& aRecord) const;
  void ReadTextRecord(const TppCacheRecord& aRecord);
  // ppFormatValue through the text's last formatted value.
  std::string FormatValue(const std::string& aDisplayFormat, TppDataType aDataType, const Variant& aValue) {
    return formatted_.Format(aDisplayFormat, aDataType, aValue);
  }

 private:
  TppFormattedValue formatted_;
  bool alreadyPrinted_ = false;
  bool blankWhenZero_ = false;
  std::string currentText_;
  Integer firstPage_ = -1;
  std::string priorValue_;
  bool priorValueSame_ = false;
  // The prior text is unknown (a regenerated page): the value counts as
  // repeated until the group breaks. A flag of its own, so that a field
  // whose text happens to read like the marker is compared as any other.
  bool priorIgnored_ = false;
  bool reprintOnSubsequent_ = false;
  bool suppressRepeatedValues_ = false;
};

// ---- TppDBCalc --------------------------------------------------------------------------

class TppDBCalc : public TppDBText {
  FOLIAN_CLASS(TppDBCalc, TppDBText)

 public:
  static constexpr Integer DBCalcRecordSize = 32;

  explicit TppDBCalc(TComponent* aOwner);
  ~TppDBCalc() override;

  // ---- settings -------------------------------------------------------------------------
  TppDBCalcType GetDBCalcType() const { return dbCalcType_; }
  void SetDBCalcType(TppDBCalcType aValue);
  bool GetLookAhead() const { return lookAhead_; }
  // Ignored while printing; True switches the main report to two passes.
  void SetLookAhead(bool aValue);
  const TNotifyEvent& GetOnCalc() const { return onCalc_; }
  void SetOnCalc(const TNotifyEvent& aValue) { onCalc_ = aValue; }
  const TNotifyEvent& GetOnGroupBreak() const { return onGroupBreak_; }
  void SetOnGroupBreak(const TNotifyEvent& aValue) { onGroupBreak_ = aValue; }

  // ---- value ----------------------------------------------------------------------------
  // The running sum, minimum, maximum or count.
  Double GetValue() const { return value_; }
  void SetValue(Double aValue) { value_ = aValue; }
  // The number of records counted.
  Double GetDivisor() const { return divisor_; }
  void SetDivisor(Double aValue) { divisor_ = aValue; }

  // ---- look-ahead -----------------------------------------------------------------------
  // LookAhead on and the main report runs two passes.
  bool LookAheadActive() const;
  // The period the current value belongs to: expansion key of a child
  // report + "%8d" scope + "|" + "%8d" column.
  std::string GetLookAheadKey() const;
  // The final text of aKey's period; "0" when none is known.
  std::string GetLookAheadValue(const std::string& aKey);
  // The traversal count of the pipeline the calc follows.
  Integer GetTraversalCount() const;
  // nullptr unless look-ahead was active at Initialize.
  TppLookAheadList* GetLookAheadList() const { return lookAheadList_.get(); }

  // ---- overrides ------------------------------------------------------------------------
  // Type name, "(", field, ")" after the UserName.
  std::string GetDescription() const override;
  std::string GetValueText() override;
  void Clear() override;
  void Compute() override;
  void UndoCompute() override;
  void ResetLookAhead() override;
  void ResetGenerationState() override;
  // A new look-ahead list when look-ahead is active.
  void Initialize() override;
  // At design time a calc in a group band resets with that band's group.
  void SetBand(TppBand* aBand) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;

 private:
  // The field's value as a number (0 for Null and non-numeric kinds); the
  // first record after a reset announces the group break first.
  Double CurrentValue();
  Double Accumulate(Double aValue) const;
  std::string TypeName() const;
  bool IsFooter() const;

  TppDBCalcType dbCalcType_ = dcSum;
  Double divisor_ = 0;
  bool savedSinceRestore_ = false;
  bool lookAhead_ = false;
  std::unique_ptr<TppLookAheadList> lookAheadList_;
  TNotifyEvent onCalc_;
  TNotifyEvent onGroupBreak_;
  Double value_ = 0;
  Double afterDivisor_ = 0;
  Double afterValue_ = 0;
  Double beforeDivisor_ = 0;
  Double beforeValue_ = 0;
  // Whether the calculation taken back was the first after a reset.
  bool beforeResetOnCompute_ = false;
};

// ---- script bridges ------------------------------------------------------------------

// TppDBText: AlreadyPrinted, FieldValue, FirstPage, PriorValue,
// PriorValueSame (read-only); BlankWhenZero, ReprintOnSubsequent,
// SuppressRepeatedValues.
class TraTppDBTextRTTI : public TraTableRTTI<TraTppDBTextRTTI, TppDBText, TraTppCustomTextRTTI> {
  FOLIAN_CLASS(TraTppDBTextRTTI, TraTppCustomTextRTTI)

 public:
  static const TraMemberTable& Members();
};

// TppDBCalc: Divisor, Value, DBCalcType, the events OnCalc and OnGroupBreak,
// the methods Clear, GetLookAheadKey and GetLookAheadValue.
class TraTppDBCalcRTTI : public TraTableRTTI<TraTppDBCalcRTTI, TppDBCalc, TraTppDBTextRTTI> {
  FOLIAN_CLASS(TraTppDBCalcRTTI, TraTppDBTextRTTI)

 public:
  static const TraMemberTable& Members();
};
