/*
 * Prints pipeline fields as text and keeps running figures over them, such as sums and averages.
 * The engine's record event reaches EventNotify, which calls Compute to update the figure and note
 * whether the text repeats the previous one; a break of the reset group clears that state.
 * MeasureContent then uses the repeat state to show the text or give up its space. The state is
 * saved in a record per page, so that a page can be generated again. With look-ahead, the first
 * pass collects texts under a key per period, and draw commands take their text from that list.
 */
#include "report/generation/data/ppCtrlsDB.h"

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppDrwCmd.h"

// ---- streaming classes ------------------------------------------------------------------

namespace {
// The published properties of the data texts.
template <class T>
void DescribeDBText(TClassBuilder<T>& b) {
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("AutoSize", &T::GetAutoSize, [](T* t, const bool& v) { t->SetAutoSize(v); }).Default(0);
  b.Property("BlankWhenZero", &T::GetBlankWhenZero, &T::SetBlankWhenZero).Default(0);
  b.Property("Border", &T::GetBorder, [](T* t, TppBorder* v) { t->SetBorder(v); });
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("DataField", &T::GetDataField, [](T* t, const std::string& v) { t->SetDataField(v); });
  b.Property("DataPipeline", [](const T* t) { return t->GetDataPipeline(); },
             [](T* t, TppDataPipeline* v) { t->SetDataPipeline(v); });
  b.Property("DisplayFormat", &T::GetDisplayFormat, [](T* t, const std::string& v) { t->SetDisplayFormat(v); });
  b.Property("Font", &T::GetFont, [](T* t, TppFont* v) { t->SetFont(v); });
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("ParentDataPipeline", &T::GetParentDataPipeline,
             [](T* t, const bool& v) { t->SetParentDataPipeline(v); })
      .Default(1);
  b.Property("ReprintOnSubsequent", &T::GetReprintOnSubsequent, &T::SetReprintOnSubsequent).Default(0);
  b.Property("ResetGroup", &T::GetResetGroup, [](T* t, TppCommunicator* v) { t->SetResetGroup(v); });
  b.Property("SuppressRepeatedValues", &T::GetSuppressRepeatedValues, &T::SetSuppressRepeatedValues).Default(0);
  b.Property("TextAlignment", &T::GetTextAlignment,
             [](T* t, const TppTextAlignment& v) { t->SetTextAlignment(v); })
      .Default(taLeftJustified);
  b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
  b.Property("UserName", &T::GetUserName, [](T* t, const std::string& v) { t->SetUserName(v); });
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  b.Property("WordWrap", &T::GetWordWrap, [](T* t, const bool& v) { t->SetWordWrap(v); }).Default(0);
  // The geometry streams as mm values (DefineProperties); these are views.
  ppDescribePrintableViews(b);
  b.Property("OnFormat", &T::GetOnFormat, &T::SetOnFormat);
}
}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppDBText, TppCustomText, [](TClassBuilder<TppDBText>& b) { DescribeDBText(b); })

FOLIAN_IMPLEMENT_CLASS(TppDBCalc, TppDBText, [](TClassBuilder<TppDBCalc>& b) {
  using T = TppDBCalc;
  DescribeDBText(b);
  b.Property("DBCalcType", &T::GetDBCalcType, &T::SetDBCalcType).Default(dcSum);
  b.Property("LookAhead", &T::GetLookAhead, &T::SetLookAhead).Default(0);
  b.Property("OnCalc", &T::GetOnCalc, &T::SetOnCalc);
  b.Property("OnGroupBreak", &T::GetOnGroupBreak, &T::SetOnGroupBreak);
})

namespace {
// Offsets of the page records.
constexpr Integer kOffDrawComponent = 0;
// The integer at 4 and the doubles at 16 and 24 start on multiples of their own size.
// WriteTextRecord fills the fields up to ResetOnCompute; the divisor and the value are added by
// the calc alone, whose record is therefore created with its own size.
constexpr Integer kOffAlreadyPrinted = 1;
constexpr Integer kOffFirstPage = 4;
constexpr Integer kOffPriorValueSame = 8;
constexpr Integer kOffResetOnCompute = 9;
constexpr Integer kOffDivisor = 16;
constexpr Integer kOffValue = 24;

// The Variant kinds that hold a number (a date counts for BlankWhenZero).
bool IsNumberKind(TVarType aType) {
  // varDate is left out on purpose: callers that accept dates test for it themselves. Null,
  // strings and Booleans fall to the default and count as no number.
  switch (aType) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsDateKind(TppDataType aType) { return aType == dtDate || aType == dtTime || aType == dtDateTime; }
}  // namespace

// ---- TppFormattedValue ------------------------------------------------------------------

std::string TppFormattedValue::Format(const std::string& aDisplayFormat, TppDataType aDataType,
                                      const Variant& aValue) {
  TFormatSettingsSnapshot settings = FormatSettings();
  // A one-entry memo: the kept text is returned when the format, the data type, the value and the
  // global format settings are all unchanged. The settings belong to the key because the same
  // value and format can give another text after, say, the decimal separator changes.
  if (kept_ && settings == settings_ && aDataType == dataType_ && aDisplayFormat == displayFormat_ &&
      VarIsIdentical(aValue, value_))
    return text_;
  // Dropped before the new text is made, so that an exception from the formatting or from a copy
  // below cannot leave a text that is taken for the result of other inputs.
  kept_ = false;
  text_ = ppFormatValue(aDisplayFormat, aDataType, aValue);
  displayFormat_ = aDisplayFormat;
  dataType_ = aDataType;
  value_ = aValue;
  settings_ = std::move(settings);
  kept_ = true;
  return text_;
}

// ---- TppDBText --------------------------------------------------------------------------

TppDBText::TppDBText(TComponent* aOwner) : TppCustomText(aOwner) {
  // AutoSize starts off without re-measuring: the value is stored as a
  // stream would store it.
  TComponent::AddState(csReading);
  SetAutoSize(false);
  TComponent::RemoveState(csReading);
  SetCacheRecordSize(DBTextRecordSize);
  // EventNotify relies on this event to call Compute for each record; the listening itself is set
  // up with the engine in ResetGenerationState.
  SetEventSet(TppEventSet(GetEventSet()).Include(evRecordTraversed));
  SetDefaultPropName("DataField");
  SetDefaultPropEditType(peDataField);
}

// ---- settings

void TppDBText::SetBlankWhenZero(bool aValue) {
  if (aValue == blankWhenZero_) return;
  blankWhenZero_ = aValue;
  DesignChanged();
}

void TppDBText::SetReprintOnSubsequent(bool aValue) {
  if (aValue == reprintOnSubsequent_) return;
  reprintOnSubsequent_ = aValue;
  LayoutChanged();
  DesignChanged();
}

void TppDBText::SetSuppressRepeatedValues(bool aValue) {
  if (aValue == suppressRepeatedValues_) return;
  suppressRepeatedValues_ = aValue;
  LayoutChanged();
  DesignChanged();
}

void TppDBText::SetDisplayFormat(const std::string& aValue) {
  TppCustomText::SetDisplayFormat(aValue);
  SetCaption(GetText());
}

void TppDBText::SetUserName(const std::string& aValue) {
  TppCustomText::SetUserName(aValue);
  // The text falls back to the user name while no field is set, so a rename has to refresh the
  // caption.
  if (!IsStreamingUnlessRenaming()) SetCaption(GetText());
}

void TppDBText::SetDataField(const std::string& aValue) {
  TppCustomText::SetDataField(aValue);
  // Sends itself a data change, so that the caption is refreshed under the same design-time
  // conditions as for a change reported by the pipeline.
  Notify(GetDataPipeline(), noDataChange);
  DesignChanged();
}

void TppDBText::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomText::Notify(aCommunicator, aOperation);
  if (ComponentState().Contains(csDestroying)) return;
  if (aOperation != noRemove && aOperation != noDataChange) return;
  // The caption mirrors the field at design time. During printing the text comes from the records,
  // so a data change must not rewrite the caption.
  if (!IsDesignState() || IsPrinting()) return;
  // The listeners of waiting draw commands are no partners of the layout.
  if (aCommunicator && dynamic_cast<TppDrawVariable*>(aCommunicator->Owner())) return;
  SetCaption(GetText());
}

void TppDBText::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppCustomText::EventNotify(aCommunicator, aEventID, aParams);
  if (!aCommunicator) return;
  // The group break is tested first because it comes from the reset group. The events below count
  // only when they come from this report's own engine.
  if (aEventID == evAfterGroupBreak && aCommunicator == GetResetGroup()) {
    Clear();
    return;
  }
  TppCustomReport* report = GetReport();
  if (!report || aCommunicator != report->GetEngine()) return;
  if (aEventID == evRecordTraversed) Compute();
  else if (aEventID == evDynamicBandFinish) UndoCompute();
}

std::string TppDBText::GetDescription() const {
  if (GetDataField().empty()) return GetUserName();
  return GetUserName() + ": " + GetDataField();
}

// ---- value and text

Variant TppDBText::ReadFieldValue() const {
  TppDataPipeline* pipeline = GetDataPipeline();
  // Without a pipeline or a field the result is the number 0, not null, so a calc that reads it
  // simply adds nothing to its sum.
  if (!pipeline || GetDataField().empty()) return Variant(0);
  Variant value;
  try {
    pipeline->GetFieldValue(GetDataField(), value);
  } catch (const Exception& E) {
    // Data and conversion errors become the value 0, and they are reported only while the engine
    // is generating. Any other exception passes on to the caller.
    if (!dynamic_cast<const EDataError*>(&E) && !dynamic_cast<const EConvertError*>(&E)) throw;
    TppCustomReport* report = GetReport();
    if (report && report->GetEngineGenerating()) report->HandleGenerationError(E);
    return Variant(0);
  }
  return value;
}

std::string TppDBText::GetValueText() {
  if (!IsDataValid()) {
    // What a layout shows at design time.
    if (IsPrinting()) return {};
    if (GetDataField().empty()) return GetUserName();
    return DataFieldDisplayName();
  }
  TppDataPipeline* pipeline = GetDataPipeline();
  const std::string& field = GetDataField();
  TppDataType dataType = dtString;
  try {
    dataType = pipeline->GetFieldDataType(field);
  } catch (const Exception&) {
    dataType = dtString;
  }
  const TppFormatEvent& onFormat = GetOnFormat();
  // With an OnFormat handler the value is first formatted with an empty format. The handler then
  // gets the real DisplayFormat together with that plain text and does the formatting itself.
  const std::string format = onFormat ? std::string() : GetDisplayFormat();
  Variant value;
  try {
    pipeline->GetFieldValue(field, value);
  } catch (const Exception& E) {
    // Unlike ReadFieldValue, this read also absorbs Variant errors and reports nothing: the text
    // is just empty.
    if (dynamic_cast<const EDataError*>(&E) || dynamic_cast<const EConvertError*>(&E) ||
        dynamic_cast<const EVariantError*>(&E))
      return {};
    throw;
  }
  const TVarType kind = VarType(value);
  // Null is excluded and the kind is checked before AsDouble, so a string such as "0" is never
  // blanked here. This return and the two below come before OnFormat, so the handler does not run
  // for a blanked zero, an empty string or a null date.
  if (blankWhenZero_ && !VarIsNull(value) && (IsNumberKind(kind) || kind == varDate) && value.AsDouble() == 0)
    return {};
  if (VarIsStr(value) && value.AsString().empty()) return {};
  if (VarIsNull(value) && (dataType == dtDate || dataType == dtDateTime)) return {};
  std::string text;
  try {
    text = FormatValue(format, dataType, value);
  } catch (const EVariantError&) {
    text.clear();
  }
  if (onFormat) onFormat(this, GetDisplayFormat(), dataType, value, text);
  return text;
}

// ---- repeated values

bool TppDBText::SuppressedUntilBreak() const {
  // True when a repeated value may appear again only after its group breaks. Without a reset
  // group, or with reprinting on later pages, suppression depends on comparing texts and pages
  // instead.
  return suppressRepeatedValues_ && !reprintOnSubsequent_ && GetResetGroup() != nullptr;
}

// Compares the current text with the remembered one and sets priorValueSame_ for MeasureContent.
// For the texts A, A, B after a reset, the first A is new and its page is kept in firstPage_, the
// second A is a repeat, and B is new again. An empty text right after a reset equals the empty
// prior value, so it counts as a repeat unless ResetOnCompute is set.
void TppDBText::RememberValue() {
  currentText_ = GetText();
  bool ignoring = SuppressedUntilBreak();
  if (ignoring) {
    auto* group = dynamic_cast<TppGroup*>(GetResetGroup());
    // In a group kept together the restored marker is not honoured: the next branch then sees
    // priorIgnored_ and takes the text as new.
    ignoring = !(group && group->GetKeptTogether());
  }
  if (ignoring && priorIgnored_) {
    priorValueSame_ = true;
  } else if (GetResetOnCompute() || priorIgnored_ || currentText_ != priorValue_) {
    priorValue_ = currentText_;
    priorIgnored_ = false;
    priorValueSame_ = false;
    TppCustomReport* report = GetReport();
    firstPage_ = report ? report->GetAbsolutePageNo() : 0;
  } else {
    priorValueSame_ = true;
  }
}

void TppDBText::PageStart() {
  TppCustomText::PageStart();
  // A firstPage_ of -1 means that no value has been remembered since the last reset, so there is
  // nothing to reprint. Otherwise the new page reopens printing only with ReprintOnSubsequent;
  // without it the value counts as printed already.
  if (firstPage_ != -1) alreadyPrinted_ = !reprintOnSubsequent_;
}

void TppDBText::ResetGenerationState() {
  TppCustomText::ResetGenerationState();
  alreadyPrinted_ = false;
  firstPage_ = -1;
  priorValue_.clear();
  priorIgnored_ = false;
  priorValueSame_ = false;
  TppCustomReport* report = GetReport();
  // The registration is renewed with each reset, since the engine's record events are what drive
  // Compute.
  if (report && report->GetEngine()) report->GetEngine()->AddEventNotify(this);
}

void TppDBText::Clear() {
  TppCustomText::Clear();
  // Forgets the prior text as well as the flags, so that a value equal to the last one of the
  // previous group is compared with an empty text and prints again.
  alreadyPrinted_ = false;
  firstPage_ = -1;
  priorValue_.clear();
  priorIgnored_ = false;
  priorValueSame_ = false;
}

void TppDBText::Compute() {
  // RememberValue reads ResetOnCompute to treat the first record of a period as new, so the flag
  // may be cleared only afterwards.
  RememberValue();
  SetResetOnCompute(false);
}

void TppDBText::MeasureContent() {
  TppCustomText::MeasureContent();
  TppDataPipeline* pipeline = GetDataPipeline();
  bool show;
  // A new value shows at once, and so does the first record's value while it has not been printed.
  // A suppressed repeat shows once on a later page if reprinting is on: a value first seen on page
  // 3 shows on page 4 because PageStart cleared alreadyPrinted_, and setting that flag below stops
  // it from showing a second time there. Without suppression the base class's decision stands.
  if (!priorValueSame_ || (pipeline && pipeline->GetFirstRecord() && !alreadyPrinted_)) {
    show = true;
  } else if (suppressRepeatedValues_) {
    TppCustomReport* report = GetReport();
    const Integer page = report ? report->GetAbsolutePageNo() : 0;
    show = reprintOnSubsequent_ && page > firstPage_ && !alreadyPrinted_;
  } else {
    show = GetDrawComponent();
  }
  if (show) {
    alreadyPrinted_ = true;
  } else {
    // Hiding is not enough: the measured space must be given back too, or the suppressed text
    // would leave a gap.
    SetSpaceUsed(0);
    SetDrawComponent(false);
  }
  // The same value placed again without a new record is a repeat.
  RememberValue();
}

// ---- page record

void TppDBText::WriteTextRecord(TppCacheRecord& aRecord) const {
  aRecord.SetBoolean(kOffDrawComponent, GetDrawComponent());
  aRecord.SetBoolean(kOffAlreadyPrinted, alreadyPrinted_);
  aRecord.SetInteger(kOffFirstPage, firstPage_);
  aRecord.SetBoolean(kOffPriorValueSame, priorValueSame_);
  aRecord.SetBoolean(kOffResetOnCompute, GetResetOnCompute());
}

void TppDBText::ReadTextRecord(const TppCacheRecord& aRecord) {
  SetDrawComponent(aRecord.GetBoolean(kOffDrawComponent));
  alreadyPrinted_ = aRecord.GetBoolean(kOffAlreadyPrinted);
  firstPage_ = aRecord.GetInteger(kOffFirstPage);
  priorValueSame_ = aRecord.GetBoolean(kOffPriorValueSame);
  SetResetOnCompute(aRecord.GetBoolean(kOffResetOnCompute));
  // The prior text is not part of the record: a value suppressed until its
  // group breaks stays suppressed on the regenerated page.
  if (SuppressedUntilBreak()) {
    // priorIgnored_ tells RememberValue that the prior text is unknown, so that it reports a
    // repeat without comparing. Clear lifts the mark when the group breaks.
    priorValue_ = IgnoreMarker;
    priorIgnored_ = true;
  }
}

void TppDBText::SaveToCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  WriteTextRecord(record);
  WriteCacheRecord(aPage, record);
}

void TppDBText::RestoreFromCache(Integer aPage) {
  // A page never saved leaves the state as it is.
  TppCacheRecord record(GetCacheRecordSize());
  // The record is filled with the current state first, so that the fields read back below keep
  // their values when nothing was stored for the page.
  WriteTextRecord(record);
  ReadCacheRecord(aPage, record);
  ReadTextRecord(record);
}

// ---- TppDBCalc --------------------------------------------------------------------------

TppDBCalc::TppDBCalc(TComponent* aOwner) : TppDBText(aOwner) {
  SetCacheRecordSize(DBCalcRecordSize);
  // PropertiesToDrawCommand needs this command class: only a TppDrawVariable can carry the
  // look-ahead key.
  SetDrawCommandClass(TppDrawVariable::StaticClass());
}

// The list's entries are components of the calc: the list goes first.
TppDBCalc::~TppDBCalc() { lookAheadList_.reset(); }

void TppDBCalc::SetDBCalcType(TppDBCalcType aValue) {
  dbCalcType_ = aValue;
  if (IsDesignState() && !IsPrinting()) {
    // The design caption contains the type name, as in "Sum(Amount)", so it must be rebuilt when
    // the type changes.
    Notify(GetDataPipeline(), noDataChange);
    DesignChanged();
  }
  LayoutChanged();
}

void TppDBCalc::SetLookAhead(bool aValue) {
  if (IsPrinting()) return;
  lookAhead_ = aValue;
  // While a layout is loading, just the flag is stored and the pass setting is left to the stream.
  // Otherwise switching look-ahead on also requests two passes from the main report, which
  // LookAheadActive requires; switching it off leaves the pass setting alone.
  if (IsReadingOrLoading()) return;
  if (aValue) {
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(psTwoPass);
  }
  DesignChanged();
  LayoutChanged();
}

std::string TppDBCalc::TypeName() const {
  switch (dbCalcType_) {
    case dcCount: return ppLoadStrOr(kStrCount, "Count");
    case dcSum: return ppLoadStrOr(kStrSum, "Sum");
    case dcMinimum: return ppLoadStrOr(kStrMinimum, "Minimum");
    case dcMaximum: return ppLoadStrOr(kStrMaximum, "Maximum");
    case dcAverage: return ppLoadStrOr(kStrAverage, "Average");
  }
  return {};
}

std::string TppDBCalc::GetDescription() const {
  std::string text = GetUserName() + ": " + TypeName() + "(";
  if (!GetDataField().empty()) return text + GetDataField() + ")";
  // A count needs no field, so it shows "*" like a count of rows; any other type shows "?" until a
  // field is chosen.
  return text + (dbCalcType_ == dcCount ? "*)" : "?)");
}

bool TppDBCalc::IsFooter() const {
  TppBand* band = GetBand();
  return dynamic_cast<TppFooterBand*>(band) || dynamic_cast<TppColumnFooterBand*>(band);
}

// ---- calculation

Double TppDBCalc::CurrentValue() {
  // ResetOnCompute marks the first record of a period. The break handlers run here, before the
  // field is read and before Compute changes the divisor or the value.
  if (GetResetOnCompute()) {
    if (onGroupBreak_) onGroupBreak_(this);
    SendEventNotify(this, evDBCalcGroupBreak, nullptr);
  }
  const Variant value = ReadFieldValue();
  const TVarType kind = VarType(value);
  // A null, a text or any other kind without a number contributes 0, yet Compute still counts the
  // record in the divisor.
  if (IsNumberKind(kind) || kind == varDate) return value.AsDouble();
  return 0;
}

Double TppDBCalc::Accumulate(Double aValue) const {
  // Compute raises divisor_ before this call, so a count is just the divisor. Sum and average both
  // keep the plain total. Minimum and maximum take the first value of a period as it is: for 5, 3,
  // 8 the minimum runs 5, 3, 3, whereas a comparison with the cleared value 0 would stay at 0.
  switch (dbCalcType_) {
    case dcCount: return divisor_;
    case dcSum: case dcAverage: return value_ + aValue;
    case dcMinimum:
      if (GetResetOnCompute()) return aValue;
      return aValue < value_ ? aValue : value_;
    case dcMaximum:
      if (GetResetOnCompute()) return aValue;
      return aValue > value_ ? aValue : value_;
  }
  return 0;
}

void TppDBCalc::Compute() {
  // Kept for UndoCompute, which can take back exactly one record.
  beforeValue_ = value_;
  beforeDivisor_ = divisor_;
  beforeResetOnCompute_ = GetResetOnCompute();
  TppDataPipeline* pipeline = GetDataPipeline();
  // An empty pipeline adds neither a value nor a count. The value is set to 0 only if the report's
  // own pipeline is empty too; otherwise the figure reached so far stays.
  if (pipeline && pipeline->GetNoRecords()) {
    TppCustomReport* report = GetReport();
    TppDataPipeline* reportPipeline = report ? report->GetDataPipeline() : nullptr;
    if (reportPipeline && reportPipeline->GetNoRecords()) value_ = 0;
  } else {
    const Double x = CurrentValue();
    divisor_ += 1;
    value_ = Accumulate(x);
  }
  // Must follow the accumulation: it remembers the text of the new value, and it clears
  // ResetOnCompute, which CurrentValue and Accumulate still had to see.
  TppDBText::Compute();
  if (onCalc_) onCalc_(this);
  SendEventNotify(this, evCalc, nullptr);
  if (lookAheadList_) {
    TppCustomReport* main = GetMainReport();
    // The texts are collected in the first pass alone. This comes after the OnCalc handlers, so a
    // value they set is included; the same holds for the after-values below, which go into the
    // page record.
    if (main && main->GetFirstPass()) lookAheadList_->SetValue(GetLookAheadKey(), GetTraversalCount(), GetText());
  }
  afterValue_ = value_;
  afterDivisor_ = divisor_;
}

void TppDBCalc::UndoCompute() {
  // The after-values are left as they are, so SaveToCache still writes the computed result. With a
  // total of 100 and a record of 20, the live value goes back to 100 while the page record holds
  // 120.
  value_ = beforeValue_;
  divisor_ = beforeDivisor_;
  // Taking back the first record of a period leaves the period unstarted:
  // the next record sets the minimum or maximum instead of meeting the 0
  // of the cleared value.
  SetResetOnCompute(beforeResetOnCompute_);
}

void TppDBCalc::Clear() {
  TppDBText::Clear();
  value_ = 0;
  divisor_ = 0;
  afterValue_ = afterDivisor_ = 0;
  beforeValue_ = beforeDivisor_ = 0;
  // An undo right after a clear must find the period unstarted.
  beforeResetOnCompute_ = true;
  // A footer calc cleared after its page was saved: the page keeps the
  // cleared state, so that it regenerates from it.
  if (savedSinceRestore_ && IsFooter()) {
    savedSinceRestore_ = false;
    TppCustomReport* main = GetMainReport();
    SaveToCache(main ? main->GetAbsolutePageNo() : 0);
  }
}

void TppDBCalc::ResetGenerationState() {
  TppDBText::ResetGenerationState();
  TppEventSet events = GetEventSet();
  // Only a calc in a footer band listens for the finished dynamic band, the event that triggers
  // UndoCompute. The set is built anew here because the band may have changed since the last
  // generation.
  if (dynamic_cast<TppFooterBand*>(GetBand())) events.Include(evDynamicBandFinish);
  else events.Exclude(evDynamicBandFinish);
  SetEventSet(events);
  value_ = 0;
  divisor_ = 0;
  afterValue_ = afterDivisor_ = 0;
  beforeValue_ = beforeDivisor_ = 0;
}

std::string TppDBCalc::GetValueText() {
  if (IsDesignState() && !IsPrinting()) {
    std::string text = TypeName() + "(";
    if (GetDataField().empty()) return text + (dbCalcType_ == dcCount ? "*)" : "?)");
    return text + DataFieldDisplayName() + ")";
  }
  Double v = value_;
  // The total is divided here and not in value_, so that accumulation can go on. Nulls count as 0:
  // for 10, null, 20 the result is 30 / 3 = 10. A divisor of 0 gives 0.
  if (dbCalcType_ == dcAverage) v = divisor_ != 0 ? value_ / divisor_ : 0;
  if (GetBlankWhenZero() && v == 0) return {};
  TppDataType dataType = dtDouble;
  if (dbCalcType_ == dcCount) {
    dataType = dtInteger;
  } else if (TppDataPipeline* pipeline = GetDataPipeline()) {
    try {
      // Figures are accumulated as doubles, so the field's type is needed to show the minimum or
      // maximum of a date field as a date. Dates, times and date-times are all formatted as
      // date-times.
      if (IsDateKind(pipeline->GetFieldDataType(GetDataField()))) dataType = dtDateTime;
    } catch (const Exception&) {
      // A field whose type cannot be told is taken for a number.
    }
  }
  const Variant value(v);
  std::string text;
  // A date figure of 0 gives an empty text instead of the calendar's base date. OnFormat still
  // runs in this case, unlike for a zero blanked above, and it receives text that already has
  // DisplayFormat applied, unlike in TppDBText.
  if (!(dataType == dtDateTime && v == 0)) text = FormatValue(GetDisplayFormat(), dataType, value);
  if (const TppFormatEvent& onFormat = GetOnFormat()) onFormat(this, GetDisplayFormat(), dataType, value, text);
  return text;
}

// ---- page record

void TppDBCalc::SaveToCache(Integer aPage) {
  TppCacheRecord record(DBCalcRecordSize);
  WriteTextRecord(record);
  // The after-values are saved instead of the live ones, which UndoCompute may have set back.
  record.SetDouble(kOffDivisor, afterDivisor_);
  record.SetDouble(kOffValue, afterValue_);
  WriteCacheRecord(aPage, record);
  savedSinceRestore_ = true;
}

void TppDBCalc::RestoreFromCache(Integer aPage) {
  // A page never saved leaves the state as it is.
  TppCacheRecord record(DBCalcRecordSize);
  WriteTextRecord(record);
  record.SetDouble(kOffDivisor, afterDivisor_);
  record.SetDouble(kOffValue, afterValue_);
  ReadCacheRecord(aPage, record);
  ReadTextRecord(record);
  // The live and the after-values are brought to the same state, so that accumulation continues
  // from the saved figure and saving again without a new record writes the same figure.
  divisor_ = afterDivisor_ = record.GetDouble(kOffDivisor);
  value_ = afterValue_ = record.GetDouble(kOffValue);
  savedSinceRestore_ = false;
}

// ---- look-ahead

bool TppDBCalc::LookAheadActive() const {
  if (!lookAhead_) return false;
  TppCustomReport* main = GetMainReport();
  return main && main->GetPassSetting() == psTwoPass;
}

void TppDBCalc::Initialize() {
  // The list is dropped even if look-ahead is no longer active, so texts of an earlier generation
  // cannot be used.
  lookAheadList_.reset();
  if (LookAheadActive()) lookAheadList_ = std::make_unique<TppLookAheadList>(this);
}

std::string TppDBCalc::GetLookAheadKey() const {
  TppCustomReport* report = GetReport();
  std::string prefix;
  if (report && report != report->GetMainReport() && LookAheadActive()) report->GetExpansionKey(prefix);
  const TppBandType bandType = GetBandType();
  Integer scope = 0;
  Integer column = 0;
  // Names the period a figure belongs to. A reset group is identified by its break number: break 3
  // gives "3|0", each number padded to eight characters. Without a group, header and footer bands
  // use the page number, and column bands the column as well; other bands share the key of 0 and
  // 0, one period for the whole report. Compute and PropertiesToDrawCommand must arrive at the
  // same key in both passes, so a change here affects storing and finding alike.
  if (auto* group = dynamic_cast<TppGroup*>(GetResetGroup())) {
    scope = group->GetBreakNo();
  } else if (report) {
    if (bandType == btHeader || bandType == btColumnHeader || bandType == btColumnFooter || bandType == btFooter)
      scope = report->GetAbsolutePageNo();
    if (bandType == btColumnHeader || bandType == btColumnFooter) column = report->GetCurrentColumn();
  }
  return prefix + Format("%8d", {scope}) + "|" + Format("%8d", {column});
}

Integer TppDBCalc::GetTraversalCount() const {
  // Takes the count from the nearest pipeline: the calc's own, then that of the reset group, the
  // detail band and the report. Compute stores it with each look-ahead text.
  if (TppDataPipeline* pipeline = GetDataPipeline()) return pipeline->GetTraversalCount();
  auto* group = dynamic_cast<TppGroup*>(GetResetGroup());
  if (group && group->GetDataPipeline()) return group->GetDataPipeline()->GetTraversalCount();
  if (auto* detail = dynamic_cast<TppDetailBand*>(GetBand()))
    if (TppDataPipeline* pipeline = detail->GetDataPipeline()) return pipeline->GetTraversalCount();
  TppCustomReport* report = GetReport();
  if (report && report->GetDataPipeline()) return report->GetDataPipeline()->GetTraversalCount();
  return 0;
}

std::string TppDBCalc::GetLookAheadValue(const std::string& aKey) {
  return lookAheadList_ ? lookAheadList_->GetText(aKey, "0") : std::string("0");
}

void TppDBCalc::ResetLookAhead() {
  if (lookAheadList_) lookAheadList_->Unlisten();
}

void TppDBCalc::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppDBText::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawVariable*>(aDrawCommand);
  if (!command || !lookAheadList_) return;
  const std::string key = GetLookAheadKey();
  // The command's own text is passed as the fallback. In the second pass the list already holds
  // the first pass's texts, so a calc in a group header can show the total of the details that
  // follow it.
  command->SetText(lookAheadList_->GetText(key, command->GetText()));
  TppCustomReport* main = GetMainReport();
  if (main && main->GetFirstPass()) {
    // The command waits for the final value of its period.
    command->SetLookAhead(true);
    command->SetLookAheadKey(key);
    // Makes the waiting command a listener of this calc, so that it can be notified later; the key
    // set above tells it which period it waits for.
    AddEventNotify(command->GetCommunicator());
  }
}

void TppDBCalc::SetBand(TppBand* aBand) {
  TppDBText::SetBand(aBand);
  // While loading, the stream supplies the reset group, and outside design it must stay as it is.
  // A calc moved by hand takes the group of its new band, or none if that is not a group band.
  if (IsReadingOrLoading() || !IsDesignState()) return;
  auto* groupBand = dynamic_cast<TppGroupBand*>(aBand);
  SetResetGroup(groupBand ? groupBand->GetGroup() : nullptr);
}

// ---- script bridges ---------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppDBTextRTTI, TraTppCustomTextRTTI, nullptr)
FOLIAN_IMPLEMENT_CLASS(TraTppDBCalcRTTI, TraTppDBTextRTTI, nullptr)

const TraMemberTable& TraTppDBTextRTTI::Members() {
  using T = TppDBText;
  // Built once, on the first call, and shared afterwards. FieldValue goes through ReadFieldValue,
  // so a script that reads it gets 0 for a field that cannot be read.
  static const TraMemberTable table =
      TraMembersOf<T>()
          .Property("AlreadyPrinted", &T::GetAlreadyPrinted)
          .Property("BlankWhenZero", &T::GetBlankWhenZero, &T::SetBlankWhenZero)
          .Property("FieldValue", &T::ReadFieldValue).Listed()
          .Property("FirstPage", &T::GetFirstPage)
          .Property("PriorValue", &T::GetPriorValue)
          .Property("PriorValueSame", &T::GetPriorValueSame)
          .Property("ReprintOnSubsequent", &T::GetReprintOnSubsequent, &T::SetReprintOnSubsequent)
          .Property("SuppressRepeatedValues", &T::GetSuppressRepeatedValues, &T::SetSuppressRepeatedValues)
          .Table();
  return table;
}

const TraMemberTable& TraTppDBCalcRTTI::Members() {
  using C = TppDBCalc;
  // The two events use the ids that Compute and CurrentValue send through SendEventNotify, right
  // after they call the matching handler.
  static const TraMemberTable table =
      TraMembersOf<C>()
          .Property("Divisor", &C::GetDivisor, &C::SetDivisor)
          // Described read-only, but a script may set the value.
          .Property("Value", [](C& c) { return Variant(c.GetValue()); },
                    [](C& c, const Variant& aValue) { c.SetValue(aValue.AsDouble()); })
          .DescribedReadOnly()
          .Listed()
          .Property("DBCalcType", &C::GetDBCalcType, &C::SetDBCalcType)
          .Method("Clear", &C::Clear).Listed()
          .Method("GetLookAheadKey",
                  [](C& c, TraParamList& p) { p.StoreParamValue("Result", TraValue(c.GetLookAheadKey())); },
                  [](TraParamList& p) { p.DeclareParam("Result", rkString); })
          .Listed()
          .Method("GetLookAheadValue",
                  [](C& c, TraParamList& p) {
                    // The name must match the one declared below, since the parameter is looked up
                    // by it.
                    const std::string key = TraParamValue<std::string>(p, "aLookAheadKey");
                    p.StoreParamValue("Result", TraValue(c.GetLookAheadValue(key)));
                  },
                  [](TraParamList& p) {
                    p.DeclareParam("aLookAheadKey", rkString);
                    p.DeclareParam("Result", rkString);
                  })
          .Listed()
          .Event("OnCalc", evCalc).Listed()
          .Event("OnGroupBreak", evDBCalcGroupBreak).Listed()
          .Table();
  return table;
}

// ---- registrations ----------------------------------------------------------------------

namespace {
// Scripts reach these classes through their bridges (layouts name them
// through their palette registration, ppPalette).
const TraRegistration<TraTppDBTextRTTI, TraTppDBCalcRTTI> ctrlsDBRegistration;
}  // namespace
