/*
 * Keeps a value that is calculated and reset by events of the report, and turns it into text.
 * ListenTo joins the variable to a calculating and a resetting component; their events reach
 * EventNotify, which calls Compute or Clear, and both run their handlers through RunValueEvent.
 * The numbers live in slots_, with copies in before_ and after_ so that a footer's last
 * calculation can be taken back and carried to the next page. Page records keep the slots for each
 * page. With look-ahead on, first-pass texts are kept by key for the draw commands.
 * ResetGenerationState must run before a generation, since it joins the right components.
 */
#include "report/generation/data/ppVarVariable.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/core/TextCodec.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/core/ppLookAheadList.h"
#include "report/model/ppCache.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/output/pages/ppDrwCmd.h"

namespace {

// Offsets of the page record.
constexpr Integer kOffDrawComponent = 0;
// The three flags take bytes 0 to 2 and the character 3 to 6; the widest slots start at 8, 24, 32
// and 40, and the single at 52 ends at 55. StoreSlots and LoadSlots share these offsets, and
// ppVariableRecordSize has to cover the last of them.
constexpr Integer kOffResetOnCompute = 1;
constexpr Integer kOffBoolean = 2;
constexpr Integer kOffChar = 3;  // 4 bytes: the code point (bytes 4 to 7 carry nothing else)
constexpr Integer kOffCurrency = 8;
constexpr Integer kOffInteger = 16;
constexpr Integer kOffDateTime = 24;
constexpr Integer kOffDouble = 32;
constexpr Integer kOffExtended = 40;  // 10 bytes: the 80-bit value
constexpr Integer kOffSingle = 52;
// The size of the value itself, not of the Extended type, which is usually padded to more bytes in
// memory.
constexpr size_t kExtendedBytes = 10;

// Padding to eight places makes text order agree with number order for values from 0 up: "
// 2" sorts before "      10", while the bare "2" would sort after "10". The buffer also holds the
// longest int with its sign.
std::string Format8d(Integer aValue) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%8d", static_cast<int>(aValue));
  return buffer;
}

// A range test, so it depends on the group kinds standing next to each other in the enum. The page
// and column test below depends on its own range in the same way.
bool IsGroupKind(TppVarEventType aType) { return aType >= veGroupStart && aType <= veGroupBeforeFooter; }
bool IsPageOrColumnKind(TppVarEventType aType) { return aType >= vePageStart && aType <= veColumnEnd; }

// A value changed when its variant type or its value differs.
bool VariantChanged(const Variant& aValue, const Variant& aCopy) {
  // The type is compared first, so a handler that turns the integer 5 into the double 5 counts as
  // having changed it, and SetValue converts the result back to the variable's type.
  if (VarType(aValue) != VarType(aCopy)) return true;
  return VarCompareValue(aValue, aCopy) != vrEqual;
}

}  // namespace

// ---- TppVariable -----------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppVariable, TppCustomVariable, [](TClassBuilder<TppVariable>& b) {
  using T = TppVariable;
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("AutoSize", &T::GetAutoSize, [](T* t, const bool& v) { t->SetAutoSize(v); }).Default(1);
  b.Property("Border", &T::GetBorder, [](T* t, TppBorder* v) { t->SetBorder(v); });
  b.Property("BlankWhenZero", &T::GetBlankWhenZero, &T::SetBlankWhenZero).Default(0);
  // The default matches what GetCalcOrder returns for a variable without a band.
  b.Property("CalcOrder", &T::GetCalcOrder, &T::SetCalcOrder).Default(-1);
  // Streams as a reference only for components that are not pipelines; DefineProperties writes a
  // pipeline by its name.
  b.Property("CalcComponent", &T::GetCalcComponent, &T::SetCalcComponent).Stored(&T::IsCalcComponentStored);
  b.Property("CalcType", &T::GetCalcType, &T::SetCalcType).Default(veTraversal);
  b.Property("Color", &T::GetColor, [](T* t, const TColor& v) { t->SetColor(v); })
      .Type(ColorTypeInfo())
      .Default(0xFFFFFF);
  b.Property("DataType", &T::GetDataType, &T::SetDataType).Default(dtString);
  b.Property("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat);
  b.Property("Font", &T::GetFont, [](T* t, TppFont* v) { t->SetFont(v); });
  b.Property("LookAhead", &T::GetLookAhead, &T::SetLookAhead).Default(0);
  b.Property("OldOnCalc", &T::GetOldOnCalc, &T::SetOldOnCalc);
  b.Property("OnCalc", &T::GetOnCalc, &T::SetOnCalc);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("OnFormat", &T::GetOnFormat, &T::SetOnFormat);
  b.Property("OnReset", &T::GetOnReset, &T::SetOnReset);
  b.Property("ResetComponent", &T::GetResetComponent, &T::SetResetComponent).Stored(&T::IsResetComponentStored);
  b.Property("ResetType", &T::GetResetType, &T::SetResetType).Default(veReportEnd);
  b.Property("TextAlignment", &T::GetTextAlignment,
             [](T* t, const TppTextAlignment& v) { t->SetTextAlignment(v); })
      .Default(taLeftJustified);
  b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  b.Property("WordWrap", &T::GetWordWrap, [](T* t, const bool& v) { t->SetWordWrap(v); }).Default(0);
  // The geometry streams as mm values (DefineProperties); these are views.
  ppDescribePrintableViews(b);
})

TppVariable::TppVariable(TComponent* aOwner) : TppCustomVariable(aOwner) {
  SetDrawCommandClass(TppDrawVariable::StaticClass());
  SetDefaultPropName("DataType");
  SetCacheRecordSize(ppVariableRecordSize);
  // Works from the initial calc and reset types. There may be no band yet, so the footer test is
  // repeated in ResetGenerationState.
  UpdateEventSet();
}

TppVariable::~TppVariable() {
  // The list's entries are components of this variable and stop listening
  // to it; they go while the variable is still whole.
  lookAheadList_.reset();
}

// ---- listened events and components -----------------------------------------------------

void TppVariable::UpdateEventSet() {
  // The IDs are kept for the comparisons in EventNotify, so each change of calcType_ or resetType_
  // has to be followed by this method.
  calcEventID_ = ppVarEventToEventID(calcType_);
  resetEventID_ = ppVarEventToEventID(resetType_);
  TppEventSet events{calcEventID_, resetEventID_, evSinglePageBelowCurrent};
  // Only a variable in a footer that calculates on each traversal needs this event, because it may
  // have counted a record that then moves on to the next page.
  if (calcType_ == veTraversal && dynamic_cast<TppFooterBand*>(GetBand())) events.Include(evDynamicBandFinish);
  SetEventSet(events);
}

// The slot must be calcComponent_ or resetComponent_ itself, passed by reference, because its
// address decides which one is the other. A null value just stops the listening.
void TppVariable::ListenTo(TppCommunicator*& aSlot, TppCommunicator* aValue) {
  // The other slot may hold the same component: it keeps listening then.
  TppCommunicator* other = &aSlot == &calcComponent_ ? resetComponent_ : calcComponent_;
  if (aSlot && aSlot != other) aSlot->RemoveEventNotify(this);
  aSlot = aValue;
  // Joining again re-sorts the sender's listeners by the current key.
  if (aSlot) {
    aSlot->RemoveEventNotify(this);
    aSlot->AddEventNotify(this);
  }
}

// Traversal and report events come from the engine, page and column events from the report. For
// these kinds a component chosen earlier is replaced, while for pipeline and group kinds the
// choice stands. Without a report the result is null.
TppCommunicator* TppVariable::RunComponent(TppVarEventType aType, TppCommunicator* aCurrent) const {
  TppCustomReport* report = GetReport();
  switch (aType) {
    case veTraversal: case veReportStart: case veReportEnd:
      return report ? report->GetEngine() : nullptr;
    case vePageStart: case vePageEnd: case veColumnStart: case veColumnEnd:
      return report;
    default:
      return aCurrent;  // the chosen pipeline or group
  }
}

// Sorts listeners by the rank of their band and then by their order within it, so that a variable
// can rely on those calculated before it. The key changes with the band or the order, but the
// sender sorts again only when ListenTo joins anew.
std::string TppVariable::GetEventSortKey() const {
  TppBand* band = GetBand();
  return (band ? band->GetRank() : std::string()) + Format8d(GetCalcOrder());
}

void TppVariable::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppCustomVariable::EventNotify(aCommunicator, aEventID, aParams);
  // The reset is tested before the calculation. If one component sends one event for both, the old
  // total is cleared first and the new contribution is kept; the other way round it would be wiped
  // at once.
  if (aCommunicator && aCommunicator == resetComponent_ && aEventID == resetEventID_) Clear();
  if (aCommunicator && aCommunicator == calcComponent_ && aEventID == calcEventID_) Compute();
  TppCustomReport* report = GetReport();
  // Only the engine's own event counts, not the same event ID from another sender.
  if (aEventID == evDynamicBandFinish && calcType_ == veTraversal && report && aCommunicator &&
      aCommunicator == report->GetEngine())
    UndoLastCalc();
}

// Drops the pointer to a component that goes away, so that it is not used later. Both slots are
// checked because the same component may fill both.
void TppVariable::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomVariable::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove || !aCommunicator) return;
  if (aCommunicator == calcComponent_) calcComponent_ = nullptr;
  if (aCommunicator == resetComponent_) resetComponent_ = nullptr;
}

// ---- calculation -------------------------------------------------------------------------

void TppVariable::Compute() {
  if (!IsPrinting()) return;
  // Taken before each calculation, so that UndoLastCalc can return to it. string_ is not part of
  // the copy.
  before_ = slots_;
  DoCalc();
}

// Serves calculation and reset alike. The handler runs first, then the listeners are told with the
// value as a parameter they may change. Either result is written back only if it changed.
void TppVariable::RunValueEvent(const TppVarCalcEvent& aHandler, bool aUseOldOnCalc, Integer aEventID,
                                const char* aEventName, TppVarEventType aType) {
  Variant value = GetValue();
  if (aHandler) {
    const Variant copy = value;
    aHandler(this, value);
    // A handler may leave its parameter alone and write through AsInteger instead. If the value
    // was 3 and the handler set 8 that way, writing the untouched 3 back would lose the 8.
    if (VariantChanged(value, copy)) SetValue(value);
  } else if (aUseOldOnCalc && oldOnCalc_) {
    // Runs only when there is no new-style handler. It has no value parameter, so it writes
    // through the accessors.
    oldOnCalc_(this);
  }
  // Read again because the handler may have changed the slot, or even the data type, behind the
  // local copy.
  value = GetValue();
  const Variant copy = value;
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, aEventName);
  // Binds the address of the local variable, so changes by listeners arrive in it. It is declared
  // before the parameter list and therefore outlives it.
  if (params) params->BindParam(params->IndexOfParam("Value"), &value);
  SendEventNotify(this, aEventID, params.get());
  if (VariantChanged(value, copy)) SetValue(value);
  // A page- or column-end value belongs to the page just finished, whose
  // record was written before the event came.
  if (savedSinceRestore_ && (aType == vePageEnd || aType == veColumnEnd)) {
    savedSinceRestore_ = false;
    // Without this second save, turning back to the page would bring up the value from before its
    // page-end event.
    if (TppCustomReport* main = GetMainReport()) SaveToCache(main->GetAbsolutePageNo());
  }
}

void TppVariable::DoCalc() {
  // Passing true admits the old-style handler, which a reset does not use.
  RunValueEvent(onCalc_, true, evCalc, "OnCalc", calcType_);
  if (lookAheadList_) {
    TppCustomReport* main = GetMainReport();
    // Done after the handlers, so the list gets the text of the new value. Only the first pass
    // collects; from then on PropertiesToDrawCommand reads the texts by the same key.
    if (main && main->GetFirstPass()) lookAheadList_->SetValue(GetLookAheadKey(), GetTraversalCount(), GetText());
  }
}

void TppVariable::DoReset() { RunValueEvent(onReset_, false, evReset, "OnReset", resetType_); }

// The order matters: the slots are emptied, a pending contribution is added for a page-end reset,
// and OnReset runs last, so that it sees the new start value and can replace it. The data type
// stays as it is.
void TppVariable::Clear() {
  TppCustomVariable::Clear();
  slots_ = TSlots{};
  // The calculation taken back at the end of the page belongs to the new
  // page: a page-end period starts with that contribution.
  if (resetType_ == vePageEnd) CarryUndone();
  // The string lives outside the slots and needs its own reset; it takes no part in the carrying
  // over.
  string_.clear();
  DoReset();
}

// If the total was 100 and the last record made it 120, the footer goes back to 100 and the flag
// marks the 20 as still owed to the next page.
void TppVariable::UndoLastCalc() {
  after_ = slots_;
  slots_ = before_;
  carry_ = true;
}

void TppVariable::CarryUndone() {
  if (!carry_) return;
  // Dropped at once, so that a page-end reset and the page start after it do not both add the same
  // contribution.
  carry_ = false;
  // Adds the difference instead of restoring after_, so it works on whatever the slot holds now.
  // With 100 before and 120 after, a cleared slot becomes 20 and a running total of 100 becomes
  // 120. Only numeric slots can take a difference, so the rest are left alone.
  slots_.integer += after_.integer - before_.integer;
  slots_.single += after_.single - before_.single;
  slots_.dbl += after_.dbl - before_.dbl;
  slots_.extended += after_.extended - before_.extended;
  // Works on the scaled integers, which keeps the currency exact.
  slots_.currency = Currency::FromScaled(slots_.currency.Value + after_.currency.Value - before_.currency.Value);
}

void TppVariable::PageStart() {
  TppCustomVariable::PageStart();
  // Any other reset: the record that went on to this page is not traversed
  // again, so its contribution, taken back for the last page's footer,
  // joins the value now (after a page-start reset has cleared it, or on top
  // of a total that runs on).
  CarryUndone();
  // Has to follow CarryUndone, because Compute overwrites before_, which the difference is taken
  // from.
  if (dataType_ == dtString) Compute();
}

void TppVariable::ResetGenerationState() {
  TppCustomVariable::ResetGenerationState();
  // Done again for each generation, since the variable may have moved into or out of a footer
  // since the last type change.
  UpdateEventSet();
  ListenTo(calcComponent_, RunComponent(calcType_, calcComponent_));
  ListenTo(resetComponent_, RunComponent(resetType_, resetComponent_));
  // Dropped before Clear. Otherwise a contribution left over from an earlier run would be added to
  // the new one when the reset type is page end.
  carry_ = false;
  Clear();
  // Taken after OnReset may have set a start value, so an undo before the first calculation
  // changes nothing.
  before_ = slots_;
}

void TppVariable::Initialize() {
  TppCustomVariable::Initialize();
  lookAheadList_.reset();
  // Without look-ahead the pointer stays null, and that null is what DoCalc and
  // PropertiesToDrawCommand test.
  if (!IsLookAheadActive()) return;
  lookAheadList_ = std::make_unique<TppLookAheadList>(this);
  TppCustomReport* report = GetReport();
  // The calc and reset components may both be something other than the engine, so it is joined
  // here explicitly.
  if (report && report->GetEngine()) report->GetEngine()->AddEventNotify(this);
}

void TppVariable::ResetLookAhead() {
  // The list only stops listening and is not destroyed; Initialize or the destructor does that.
  if (lookAheadList_) lookAheadList_->Unlisten();
}

// ---- values ---------------------------------------------------------------------------------

Variant TppVariable::GetValue() const {
  // Only the slot of the current type is read. Changing the type does not convert a value: after a
  // change from dtInteger to dtDouble the double slot answers with what it last held.
  switch (dataType_) {
    case dtBoolean: return Variant(slots_.boolean);
    case dtDate: case dtTime: case dtDateTime: return VarFromDateTime(slots_.dateTime);
    case dtInteger: return Variant(slots_.integer);
    case dtSingle: return Variant(slots_.single);
    case dtDouble: return Variant(slots_.dbl);
    case dtExtended: return Variant(slots_.extended);
    case dtCurrency: return Variant(slots_.currency);
    case dtChar: {
      std::string text;
      // Code point 0 means no character and gives an empty string instead of a text with a zero in
      // it.
      if (slots_.character) AppendUtf8(text, slots_.character);
      return Variant(text);
    }
    case dtString: return Variant(string_);
    default: return Variant();
  }
}

// Converts the value to the variable's current type and never changes that type, unlike the As...
// writers below, which switch it.
void TppVariable::SetValue(const Variant& aValue) {
  // Empty and Null leave the old value standing; they do not set it to zero.
  if (VarIsEmpty(aValue) || VarIsNull(aValue)) return;
  switch (dataType_) {
    case dtBoolean: slots_.boolean = aValue.AsBoolean(); break;
    case dtDate: case dtTime: case dtDateTime: slots_.dateTime = aValue.AsDateTime(); break;
    case dtInteger: slots_.integer = aValue.AsInteger(); break;
    case dtSingle: slots_.single = aValue.AsSingle(); break;
    case dtDouble: slots_.dbl = aValue.AsDouble(); break;
    case dtExtended: slots_.extended = aValue.AsExtended(); break;
    case dtCurrency: slots_.currency = Currency::FromExtended(aValue.AsExtended()); break;
    case dtChar: {
      const std::string text = VarToStr(aValue);
      // An empty text has no character to take, so the old one stays and no change is announced.
      if (text.empty()) return;
      size_t at = 0;
      // Takes the first code point only: "Abc" stores A, and a character of several UTF-8 bytes is
      // read whole.
      slots_.character = NextCodePoint(text, at);
      break;
    }
    case dtString: string_ = VarToStr(aValue); break;
    default: return;
  }
  DesignChanged();
  LayoutChanged();
}

// Tests the stored value, not its formatted text, so 0.004 shown with two decimals is not blanked.
// Types that are not numeric are never zero here, and BlankWhenZero has no effect on them.
bool TppVariable::IsZero() const {
  switch (dataType_) {
    case dtInteger: return slots_.integer == 0;
    case dtSingle: return slots_.single == 0;
    case dtDouble: return slots_.dbl == 0;
    case dtExtended: return slots_.extended == 0;
    case dtCurrency: return slots_.currency.Value == 0;
    default: return false;
  }
}

std::string TppVariable::GetValueText() {
  // There is no calculated value in the designer, so the user name marks the place.
  if (IsDesignTime()) return GetUserName();
  const Variant value = GetValue();
  const TppFormatEvent& onFormat = GetOnFormat();
  std::string text;
  // Blanking only skips the formatting. OnFormat still runs and receives an empty text that it may
  // fill.
  if (!(blankWhenZero_ && IsZero()))
    text = ppFormatValue(onFormat ? std::string() : GetDisplayFormat(), dataType_, value);
  if (onFormat) onFormat(this, GetDisplayFormat(), dataType_, value, text);
  return text;
}

// Makes the variable a string whatever its type was, then goes straight to the TppPrintable setter
// and not through the inherited classes in between.
void TppVariable::SetText(const std::string& aValue) {
  string_ = aValue;
  dataType_ = dtString;
  TppPrintable::SetText(aValue);
}

void TppVariable::AccessorChanged() {
  DesignChanged();
  LayoutChanged();
}

// Like the other writers in this group, it makes the written slot the current one by changing the
// data type. Writing AsInteger to a dtDouble variable leaves the double slot untouched, but
// GetValue then answers with the integer.
void TppVariable::SetAsBoolean(bool aValue) {
  slots_.boolean = aValue;
  dataType_ = dtBoolean;
  AccessorChanged();
}
void TppVariable::SetAsChar(char32_t aValue) {
  slots_.character = aValue;
  dataType_ = dtChar;
  AccessorChanged();
}
void TppVariable::SetAsCurrency(Currency aValue) {
  slots_.currency = aValue;
  dataType_ = dtCurrency;
  AccessorChanged();
}
// The three date-time writers share the slot and all make a date-time.
void TppVariable::SetAsDate(TDateTime aValue) { SetAsDateTime(aValue); }
void TppVariable::SetAsTime(TDateTime aValue) { SetAsDateTime(aValue); }
void TppVariable::SetAsDateTime(TDateTime aValue) {
  slots_.dateTime = aValue;
  dataType_ = dtDateTime;
  AccessorChanged();
}
void TppVariable::SetAsDouble(Double aValue) {
  slots_.dbl = aValue;
  dataType_ = dtDouble;
  AccessorChanged();
}
void TppVariable::SetAsExtended(Extended aValue) {
  slots_.extended = aValue;
  dataType_ = dtExtended;
  AccessorChanged();
}
void TppVariable::SetAsInteger(Integer aValue) {
  slots_.integer = aValue;
  dataType_ = dtInteger;
  // A handler that counts records writes here again and again; while printing this writer leaves
  // out the design and layout calls.
  if (!IsPrinting()) AccessorChanged();
}
void TppVariable::SetAsSingle(Single aValue) {
  slots_.single = aValue;
  dataType_ = dtSingle;
  AccessorChanged();
}
void TppVariable::SetAsString(const std::string& aValue) {
  string_ = aValue;
  dataType_ = dtString;
  AccessorChanged();
}

// ---- settings -----------------------------------------------------------------------------

void TppVariable::SetCalcType(TppVarEventType aValue) {
  calcType_ = aValue;
  // Refreshes the events only. The component that belongs to the new type is looked up when
  // ResetGenerationState next runs.
  UpdateEventSet();
  DesignChanged();
  LayoutChanged();
}

void TppVariable::SetResetType(TppVarEventType aValue) {
  resetType_ = aValue;
  UpdateEventSet();
  DesignChanged();
  LayoutChanged();
}

void TppVariable::SetCalcComponent(TppCommunicator* aValue) {
  // For traversal, report, page and column types the choice lasts only until ResetGenerationState
  // puts the engine or report in its place.
  ListenTo(calcComponent_, aValue);
  DesignChanged();
  LayoutChanged();
}

void TppVariable::SetResetComponent(TppCommunicator* aValue) {
  ListenTo(resetComponent_, aValue);
  DesignChanged();
  LayoutChanged();
}

// The order is not stored in the variable: it is the position in the band's list, so moving one
// variable shifts the others.
Integer TppVariable::GetCalcOrder() const {
  TppBand* band = GetBand();
  return band ? band->IndexOfVariable(this) : -1;
}

void TppVariable::SetCalcOrder(Integer aValue) {
  if (IsReadingOrLoading()) {
    // During reading the number is only kept aside and the band's list is not touched.
    streamedCalcOrder_ = aValue;
    return;
  }
  ChangeCalcOrder(aValue);
  DesignChanged();
  LayoutChanged();
}

void TppVariable::ChangeCalcOrder(Integer aValue) {
  TppBand* band = GetBand();
  // A variable that is not in the band's list is not added to it by a change of order.
  if (!band || band->IndexOfVariable(this) < 0) return;
  band->RemoveVariable(this);
  const Integer count = band->GetVariableCount();  // without this variable
  // The limits are taken after the removal. Among four variables, order 9 is cut to 3, which is
  // the last place, and a negative order becomes 0.
  band->InsertVariable(aValue < 0 ? 0 : (aValue > count ? count : aValue), this);
}

void TppVariable::SetDataType(TppDataType aValue) {
  // Relies on dtCurrency being the last type a variable can hold; types beyond it are ignored.
  if (aValue == dataType_ || aValue > dtCurrency) return;
  NotifyDesignerProperty("DataType");
  dataType_ = aValue;
  DesignChanged();
  LayoutChanged();
}

void TppVariable::SetBlankWhenZero(bool aValue) {
  if (aValue == blankWhenZero_) return;
  NotifyDesignerProperty("BlankWhenZero");
  blankWhenZero_ = aValue;
  DesignChanged();
}

void TppVariable::SetLookAhead(bool aValue) {
  // The list is created in Initialize, so a change in the middle of a run would not match it.
  if (IsPrinting()) return;
  lookAhead_ = aValue;
  // Look-ahead needs a first pass to collect its texts. Turning it off leaves the main report at
  // two passes.
  if (!IsReadingOrLoading() && aValue)
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(psTwoPass);
  DesignChanged();
  LayoutChanged();
}

void TppVariable::SetDisplayFormat(const std::string& aValue) {
  TppCustomVariable::SetDisplayFormat(aValue);
  if (IsDesignTime()) SetCaption(GetText());
}

void TppVariable::SetUserName(const std::string& aValue) {
  TppCustomVariable::SetUserName(aValue);
  // Reads the name back instead of using aValue, so the caption shows what the inherited setter
  // really stored.
  SetCaption(GetUserName());
}

// ---- look-ahead -----------------------------------------------------------------------------

bool TppVariable::IsLookAheadActive() const {
  // Both settings count: if the main report is put back to one pass, look-ahead stays off although
  // the property is still true.
  TppCustomReport* main = GetMainReport();
  return lookAhead_ && main && main->GetPassSetting() == psTwoPass;
}

Integer TppVariable::GetTraversalCount() const {
  // The nearest source wins: a pipeline that drives the calculation, then the pipeline of the
  // detail band, then that of the report. With none of them the count is 0.
  if (auto* pipeline = dynamic_cast<TppDataPipeline*>(calcComponent_)) return pipeline->GetTraversalCount();
  if (auto* detail = dynamic_cast<TppDetailBand*>(GetBand()))
    if (TppDataPipeline* pipeline = detail->GetDataPipeline()) return pipeline->GetTraversalCount();
  TppCustomReport* report = GetReport();
  if (report && report->GetDataPipeline()) return report->GetDataPipeline()->GetTraversalCount();
  return 0;
}

// Names the period between two resets, so that both passes arrive at the same key for the same
// total. A group reset at break 3 gives "       3|       0", and a column reset on page 4 in
// column 1 gives "       4|       1".
std::string TppVariable::GetLookAheadKey() const {
  TppCustomReport* report = GetReport();
  std::string key;
  // The expansion key goes in front for a report other than the main one, which keeps its periods
  // apart from those of the main report.
  if (report && report != GetMainReport()) report->GetExpansionKey(key);
  // Stays 0 for resets at the start or end of the report, so the whole run shares one key.
  Integer scope = 0;
  if (resetType_ == veTraversal) {
    scope = GetTraversalCount();
  } else if (resetType_ == veDataPipelineTraversal) {
    auto* pipeline = dynamic_cast<TppDataPipeline*>(resetComponent_);
    scope = pipeline ? pipeline->GetTraversalCount() : 0;
  } else if (IsPageOrColumnKind(resetType_)) {
    scope = report ? report->GetAbsolutePageNo() : 0;
  } else if (IsGroupKind(resetType_)) {
    auto* group = dynamic_cast<TppGroup*>(resetComponent_);
    scope = group ? group->GetBreakNo() : 0;
  }
  const Integer column =
      (resetType_ == veColumnStart || resetType_ == veColumnEnd) && report ? report->GetCurrentColumn() : 0;
  return key + Format8d(scope) + "|" + Format8d(column);
}

void TppVariable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppCustomVariable::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawVariable*>(aDrawCommand);
  // Without a list the command keeps the text that the inherited copy gave it.
  if (!command || !lookAheadList_) return;
  const std::string key = GetLookAheadKey();
  command->SetText(lookAheadList_->GetText(key, command->GetText()));
  TppCustomReport* main = GetMainReport();
  // In the first pass the period may still be running, so the command is marked, given its key and
  // added to this variable's listeners. In the second pass the text set above is enough.
  if (!main || !main->GetFirstPass()) return;
  command->SetLookAhead(true);
  command->SetLookAheadKey(key);
  if (TppCommunicator* listener = command->GetCommunicator()) AddEventNotify(listener);
}

// ---- page records ----------------------------------------------------------------------------

void TppVariable::StoreSlots(TppCacheRecord& aRecord) const {
  aRecord.SetBoolean(kOffBoolean, slots_.boolean);
  aRecord.SetInteger(kOffChar, static_cast<Integer>(slots_.character));
  // Stores the scaled integer, so no rounding happens on the way through the record.
  aRecord.SetInt64(kOffCurrency, slots_.currency.Value);
  aRecord.SetInteger(kOffInteger, slots_.integer);
  aRecord.SetDouble(kOffDateTime, slots_.dateTime);
  aRecord.SetDouble(kOffDouble, slots_.dbl);
  // Stops the build where Extended is an ordinary 64-bit double or a 128-bit format, since ten
  // copied bytes would not be the whole value there.
  static_assert(sizeof(Extended) >= kExtendedBytes && std::numeric_limits<Extended>::digits == 64,
                "Extended is the 80-bit extended format, whose 10 bytes the record holds");
  // A byte copy avoids reading or writing an Extended at offset 40, which need not be aligned for
  // it.
  std::memcpy(aRecord.Data() + kOffExtended, &slots_.extended, kExtendedBytes);
  aRecord.SetSingle(kOffSingle, slots_.single);
}

// Mirrors StoreSlots and must be changed together with it. string_ is not in the record and keeps
// its current value.
void TppVariable::LoadSlots(const TppCacheRecord& aRecord) {
  slots_.boolean = aRecord.GetBoolean(kOffBoolean);
  slots_.character = static_cast<char32_t>(aRecord.GetInteger(kOffChar));
  slots_.currency = Currency::FromScaled(aRecord.GetInt64(kOffCurrency));
  slots_.integer = aRecord.GetInteger(kOffInteger);
  slots_.dateTime = aRecord.GetDouble(kOffDateTime);
  slots_.dbl = aRecord.GetDouble(kOffDouble);
  Extended extended = 0;  // the padding beyond the 80 bits stays zero
  std::memcpy(&extended, aRecord.Data() + kOffExtended, kExtendedBytes);
  slots_.extended = extended;
  slots_.single = aRecord.GetSingle(kOffSingle);
}

void TppVariable::SaveToCache(Integer aPage) {
  TppCacheRecord record(ppVariableRecordSize);
  record.SetBoolean(kOffDrawComponent, GetDrawComponent());
  record.SetBoolean(kOffResetOnCompute, GetResetOnCompute());
  StoreSlots(record);
  WriteCacheRecord(aPage, record);
  // Tells RunValueEvent that the record of the current page exists and may need writing again
  // after a page-end event.
  savedSinceRestore_ = true;
}

void TppVariable::RestoreFromCache(Integer aPage) {
  // A page that was never saved leaves the state as it is.
  TppCacheRecord record(ppVariableRecordSize);
  // The record is filled with the present state first, so the loading below is harmless when
  // nothing is read.
  record.SetBoolean(kOffDrawComponent, GetDrawComponent());
  record.SetBoolean(kOffResetOnCompute, GetResetOnCompute());
  StoreSlots(record);
  ReadCacheRecord(aPage, record);
  SetDrawComponent(record.GetBoolean(kOffDrawComponent));
  SetResetOnCompute(record.GetBoolean(kOffResetOnCompute));
  LoadSlots(record);
  // The state now belongs to the restored page, so a page-end event must not write it out under
  // the current page number.
  savedSinceRestore_ = false;
}

// ---- streaming --------------------------------------------------------------------------------

bool TppVariable::IsCalcComponentStored() const {
  // The engine and the report are never written, because RunComponent finds them again from the
  // calc type. That leaves groups, and other components chosen for a pipeline traversal.
  return calcComponent_ && !dynamic_cast<TppDataPipeline*>(calcComponent_) &&
         (calcType_ == veDataPipelineTraversal || IsGroupKind(calcType_));
}

bool TppVariable::IsResetComponentStored() const {
  return resetComponent_ && !dynamic_cast<TppDataPipeline*>(resetComponent_) &&
         (resetType_ == veDataPipelineTraversal || IsGroupKind(resetType_));
}

void TppVariable::DefineProperties(TFiler& aFiler) {
  TppCustomVariable::DefineProperties(aFiler);
  // Null when the layout does not inherit from another one, or when the ancestor is not a
  // variable.
  const auto* ancestor = dynamic_cast<const TppVariable*>(aFiler.Ancestor);
  // A pipeline is named rather than referenced: pipelines live outside the
  // layout's form and are bound again after loading.
  auto pipelineStored = [ancestor](TppVarEventType aType, TppCommunicator* aComponent,
                                   TppCommunicator* aAncestorComponent) {
    if (aType != veDataPipelineTraversal || !aComponent) return false;
    // With an ancestor only a difference is written, so an inherited layout keeps following a
    // pipeline it did not change.
    return ancestor ? aComponent != aAncestorComponent : true;
  };
  // Reading only remembers the name; ResolveDataPipeline looks for the pipeline once a list is
  // available.
  aFiler.DefineProperty(
      "CalcDataPipelineName", [this](TReader& r) { calcDataPipelineName_ = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(calcComponent_ ? calcComponent_->GetName() : std::string()); },
      pipelineStored(calcType_, calcComponent_, ancestor ? ancestor->calcComponent_ : nullptr));
  aFiler.DefineProperty(
      "ResetDataPipelineName", [this](TReader& r) { resetDataPipelineName_ = r.ReadString(); },
      [this](TWriter& w) { w.WriteString(resetComponent_ ? resetComponent_->GetName() : std::string()); },
      pipelineStored(resetType_, resetComponent_, ancestor ? ancestor->resetComponent_ : nullptr));
}

void TppVariable::ResolveDataPipeline(const std::vector<TppDataPipeline*>& aPipelineList) {
  TppCustomVariable::ResolveDataPipeline(aPipelineList);
  auto find = [&aPipelineList](const std::string& aName) -> TppDataPipeline* {
    // An empty name means that none was streamed, so it must not match a pipeline without a name.
    if (aName.empty()) return nullptr;
    for (TppDataPipeline* p : aPipelineList)
      if (p && SameText(p->GetName(), aName)) return p;
    return nullptr;
  };
  // A component that is already set is not replaced. If the name is not found, the slot stays null
  // and a later call with another list can still bind it.
  if (!calcComponent_)
    if (TppDataPipeline* p = find(calcDataPipelineName_)) SetCalcComponent(p);
  if (!resetComponent_)
    if (TppDataPipeline* p = find(resetDataPipelineName_)) SetResetComponent(p);
}

// ---- script bridge ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppVariableRTTI, TraTppCustomTextRTTI, nullptr)

namespace {
// RunValueEvent looks the parameter up by this name, so the two must stay the same. Both events
// share the declaration because both pass the current value.
void DeclareCalcParams(TraParamList& aList) { aList.DeclareParam("Value", rkVariant, nullptr, {}, false, true); }
}  // namespace

const TraMemberTable& TraTppVariableRTTI::Members() {
  using V = TppVariable;
  // Built on the first call and reused. The value properties go through the same setters as native
  // code, so a script that writes AsInteger also changes the data type, while one that writes
  // Value does not.
  static const TraMemberTable table =
      TraMembersOf<V>()
          .Method("SaveToCache", [](V& v, TraParamList& p) { v.SaveToCache(TraParamValue<Integer>(p, "aCachePageNo")); },
                  [](TraParamList& p) { p.DeclareParam("aCachePageNo", rkInteger); })
          .Listed()
          .Property("AsBoolean", &V::GetAsBoolean, &V::SetAsBoolean).Listed()
          // A script's Char is one byte: a character beyond ASCII reads as
          // "?", and a byte that is no character on its own writes U+FFFD.
          .Property("AsChar", [](const V& v) { return v.GetAsChar() < 0x80 ? static_cast<char>(v.GetAsChar()) : '?'; },
                    [](V& v, char aValue) {
                      size_t at = 0;
                      v.SetAsChar(NextCodePoint(std::string_view(&aValue, 1), at));
                    })
          .Listed()
          .Property("AsCurrency", &V::GetAsCurrency, &V::SetAsCurrency).Listed()
          .Property("AsDateTime", &V::GetAsDateTime, &V::SetAsDateTime).Kind(rkDateTime).Listed()
          .Property("AsDate", &V::GetAsDate, &V::SetAsDate).Kind(rkDate).Listed()
          .Property("AsDouble", &V::GetAsDouble, &V::SetAsDouble).Listed()
          .Property("AsExtended", &V::GetAsExtended, &V::SetAsExtended).Listed()
          .Property("AsInteger", &V::GetAsInteger, &V::SetAsInteger).Listed()
          .Property("AsSingle", &V::GetAsSingle, &V::SetAsSingle).Listed()
          .Property("AsString", &V::GetAsString, &V::SetAsString).Listed()
          .Property("AsTime", &V::GetAsTime, &V::SetAsTime).Kind(rkTime).Listed()
          .Property("Value", &V::GetValue, &V::SetValue).Listed()
          .Property("CalcOrder", &V::GetCalcOrder, &V::SetCalcOrder)
          .Property("CalcComponent", &V::GetCalcComponent, &V::SetCalcComponent)
          .Property("ResetComponent", &V::GetResetComponent, &V::SetResetComponent)
          .Property("CalcType", &V::GetCalcType, &V::SetCalcType)
          .Property("ResetType", &V::GetResetType, &V::SetResetType)
          .Property("DataType", &V::GetDataType, &V::SetDataType)
          .Event("OnCalc", evCalc, DeclareCalcParams)
          .Event("OnReset", evReset, DeclareCalcParams)
          .HideEvent("OldOnCalc")
          .Table();
  return table;
}

// ---- unit registration ----------------------------------------------------------------------------

namespace {
// The bridge answers for the class (layouts name it through its palette
// registration, ppPalette).
const TraRegistration<TraTppVariableRTTI> variableRegistration;
}  // namespace
