#pragma once
// TppVariable: a text whose value is calculated while the report generates.
// It holds one typed value, recalculates it when its calc event arrives
// (each record, each page start, a group break ...), clears it at its reset
// event, and prints the value through its display format.
//
// The value lives in one slot per data type; the string slot is the only one
// not kept in the page record, so a string variable recalculates at every
// page and column start instead. Two snapshots of the slots let a page
// footer total take back the calculation of a record whose band moved to the
// next page, and give that record to the next page after a page-end reset.
//
// With look-ahead on (and two passes), a variable printed before its value is
// final (a total in a header) leaves waiting draw commands that receive the
// final text when the first pass computes it.
#include <memory>
#include <string>

#include "platform/core/Variant.h"
#include "report/generation/data/ppVar.h"
#include "report/model/scripting/ppRTTIMembers.h"

class TppCacheRecord;
class TppLookAheadList;

// OnCalc / OnReset(Sender, var Value)
using TppVarCalcEvent = TEventOf<void(TObject* Sender, Variant& Value)>;

// Size of a variable's page record.
inline constexpr Integer ppVariableRecordSize = 56;

class TppVariable : public TppCustomVariable {
  FOLIAN_CLASS(TppVariable, TppCustomVariable)

 public:
  explicit TppVariable(TComponent* aOwner);
  // Frees the look-ahead list.
  ~TppVariable() override;

  // ---- virtual operations, in slot order ----------------------------------------------
  // Takes back the last calculation: after-snapshot := the slots, the slots
  // := the before-snapshot, and the difference is carried into the next page
  // (see CarryUndone).
  virtual void UndoLastCalc();
  // The slots into / from a record of the page-record layout (the string
  // slot is not part of it; bytes 0 and 1 are left alone).
  virtual void StoreSlots(TppCacheRecord& aRecord) const;
  virtual void LoadSlots(const TppCacheRecord& aRecord);

  // ---- calculation ----------------------------------------------------------------------
  // OnCalc (or OldOnCalc), event evCalc, the page-end re-save and the
  // look-ahead value.
  void DoCalc();
  // OnReset, event evReset and the page-end re-save.
  void DoReset();
  // Sets the slot of DataType from aValue (Empty and Null change nothing, nor
  // an empty text for dtChar).
  void SetValue(const Variant& aValue);
  // The slot of DataType.
  Variant GetValue() const;

  // ---- settings ------------------------------------------------------------------------
  TppVarEventType GetCalcType() const { return calcType_; }
  void SetCalcType(TppVarEventType aValue);
  TppVarEventType GetResetType() const { return resetType_; }
  void SetResetType(TppVarEventType aValue);
  TppCommunicator* GetCalcComponent() const { return calcComponent_; }
  void SetCalcComponent(TppCommunicator* aValue);
  TppCommunicator* GetResetComponent() const { return resetComponent_; }
  void SetResetComponent(TppCommunicator* aValue);
  // Position in the band's variable list; -1 without a band.
  Integer GetCalcOrder() const;
  // While the layout is read the value is only kept (GetStreamedCalcOrder);
  // otherwise ChangeCalcOrder, then the change notices.
  void SetCalcOrder(Integer aValue);
  // Moves the variable to position aValue of its band's variable list
  // (negative: 0; at or beyond the count: the last position).
  void ChangeCalcOrder(Integer aValue) override;
  Integer GetStreamedCalcOrder() const override { return streamedCalcOrder_; }
  bool IsBandVariable() const override { return true; }
  // Ignored when unchanged or not dtString..dtCurrency; the slots are not
  // converted.
  void SetDataType(TppDataType aValue);
  bool GetBlankWhenZero() const { return blankWhenZero_; }
  void SetBlankWhenZero(bool aValue);
  bool GetLookAhead() const { return lookAhead_; }
  // Ignored while printing; switching it on makes the main report two-pass.
  void SetLookAhead(bool aValue);

  const TNotifyEvent& GetOldOnCalc() const { return oldOnCalc_; }
  void SetOldOnCalc(const TNotifyEvent& aValue) { oldOnCalc_ = aValue; }
  const TppVarCalcEvent& GetOnCalc() const { return onCalc_; }
  void SetOnCalc(const TppVarCalcEvent& aValue) { onCalc_ = aValue; }
  const TppVarCalcEvent& GetOnReset() const { return onReset_; }
  void SetOnReset(const TppVarCalcEvent& aValue) { onReset_ = aValue; }

  // The event ids the calc and reset types stand for.
  Integer GetCalcEventID() const { return calcEventID_; }
  Integer GetResetEventID() const { return resetEventID_; }
  // The names "CalcDataPipelineName" / "ResetDataPipelineName" read from a stream.
  const std::string& GetCalcDataPipelineName() const { return calcDataPipelineName_; }
  const std::string& GetResetDataPipelineName() const { return resetDataPipelineName_; }

  // ---- look-ahead ------------------------------------------------------------------------
  // LookAhead on and the main report two-pass.
  bool IsLookAheadActive() const;
  // nullptr unless look-ahead was active at Initialize.
  TppLookAheadList* GetLookAheadList() const { return lookAheadList_.get(); }
  // Prefix + scope "%8d" + "|" + column "%8d".
  std::string GetLookAheadKey() const;
  // The traversal count the look-ahead values are stored with.
  Integer GetTraversalCount() const;

  // ---- value accessors (each write sets DataType to its kind) ----------------------------
  bool GetAsBoolean() const { return slots_.boolean; }
  void SetAsBoolean(bool aValue);
  // A whole character (a code point; 0 for none).
  char32_t GetAsChar() const { return slots_.character; }
  void SetAsChar(char32_t aValue);
  Currency GetAsCurrency() const { return slots_.currency; }
  void SetAsCurrency(Currency aValue);
  TDateTime GetAsDate() const { return slots_.dateTime; }
  void SetAsDate(TDateTime aValue);
  TDateTime GetAsDateTime() const { return slots_.dateTime; }
  void SetAsDateTime(TDateTime aValue);
  TDateTime GetAsTime() const { return slots_.dateTime; }
  void SetAsTime(TDateTime aValue);
  Double GetAsDouble() const { return slots_.dbl; }
  void SetAsDouble(Double aValue);
  Extended GetAsExtended() const { return slots_.extended; }
  void SetAsExtended(Extended aValue);
  Integer GetAsInteger() const { return slots_.integer; }
  // Skips the change notices while printing.
  void SetAsInteger(Integer aValue);
  Single GetAsSingle() const { return slots_.single; }
  void SetAsSingle(Single aValue);
  const std::string& GetAsString() const { return string_; }
  void SetAsString(const std::string& aValue);

  // ---- overrides ---------------------------------------------------------------------------
  TppDataType GetDataType() const override { return dataType_; }
  // The band's rank followed by CalcOrder "%8d".
  std::string GetEventSortKey() const override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // While printing: before-snapshot, DoCalc.
  void Compute() override;
  // Clears the slots (a page-end reset then starts the new period with an
  // undone calculation), then DoReset.
  void Clear() override;
  // An undone calculation not yet carried counts from the new page on; a
  // string variable recalculates (its slot is not in the page record).
  void PageStart() override;
  void ResetGenerationState() override;
  void Initialize() override;
  void ResetLookAhead() override;
  std::string GetValueText() override;
  void SetText(const std::string& aValue) override;
  void SetDisplayFormat(const std::string& aValue) override;
  std::string GetDescription() const override { return GetUserName(); }
  void SetUserName(const std::string& aValue) override;
  // The variable's copy; with a look-ahead list the text for the key, and in
  // the first pass the command waits for the final text.
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  void DefineProperties(TFiler& aFiler) override;
  // Binds the pipelines named by the stream when no component is set.
  void ResolveDataPipeline(const std::vector<TppDataPipeline*>& aPipelineList) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // Whether the streamed component references are written (only a chosen
  // component that is not a data pipeline: a group).
  bool IsCalcComponentStored() const;
  bool IsResetComponentStored() const;

 private:
  // The value slots (the page record holds all but the string).
  struct TSlots {
    bool boolean = false;
    char32_t character = 0;  // one whole character, not one byte of its UTF-8
    Currency currency{};
    Integer integer = 0;
    TDateTime dateTime = 0;
    Double dbl = 0;
    Extended extended = 0;
    Single single = 0;
  };

  bool IsDesignTime() const { return IsDesignState() && !IsPrinting(); }
  // The event set {calc id, reset id, 141} (+139 for a page-footer traversal total).
  void UpdateEventSet();
  // Switches the listened component without change notices.
  void ListenTo(TppCommunicator*& aSlot, TppCommunicator* aValue);
  // The component a kind listens to at run time (unchanged: aCurrent).
  TppCommunicator* RunComponent(TppVarEventType aType, TppCommunicator* aCurrent) const;
  // Calls aHandler and broadcasts aEventID with "Value"; stores changes;
  // re-saves the page record after a page- or column-end calculation.
  void RunValueEvent(const TppVarCalcEvent& aHandler, bool aUseOldOnCalc, Integer aEventID,
                     const char* aEventName, TppVarEventType aType);
  void AccessorChanged();
  bool IsZero() const;
  // Adds the calculation taken back at the end of the last page (its record
  // prints on the new page) to the numeric slots, once.
  void CarryUndone();

  TSlots slots_;
  std::string string_;
  TSlots before_;
  TSlots after_;
  bool carry_ = false;
  bool savedSinceRestore_ = false;
  TppVarEventType calcType_ = veTraversal;
  TppVarEventType resetType_ = veReportEnd;
  TppCommunicator* calcComponent_ = nullptr;
  TppCommunicator* resetComponent_ = nullptr;
  Integer calcEventID_ = evRecordTraversed;
  Integer resetEventID_ = evReportEnd;
  Integer streamedCalcOrder_ = -1;
  std::string calcDataPipelineName_;
  std::string resetDataPipelineName_;
  TppDataType dataType_ = dtString;
  bool blankWhenZero_ = false;
  bool lookAhead_ = false;
  TNotifyEvent oldOnCalc_;
  TppVarCalcEvent onCalc_;
  TppVarCalcEvent onReset_;
  std::unique_ptr<TppLookAheadList> lookAheadList_;
};

// ---- script bridge --------------------------------------------------------------------

// TppVariable: the value accessors, Value, CalcOrder, the calc and reset
// settings, DataType, the method SaveToCache and the events OnCalc (33) and
// OnReset (34) with "Value" by reference; OldOnCalc is hidden.
class TraTppVariableRTTI : public TraTableRTTI<TraTppVariableRTTI, TppVariable, TraTppCustomTextRTTI> {
  FOLIAN_CLASS(TraTppVariableRTTI, TraTppCustomTextRTTI)

 public:
  static const TraMemberTable& Members();
};
