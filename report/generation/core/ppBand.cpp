/*
 * Implements the base of the report bands: a band holds an ordered list of components, whose order
 * runs from back to front, and two further lists that point at the saved texts and calculated
 * variables among them. AddObject and RemoveObject keep the three lists in step, and setters that
 * affect the output reset the report. Measures are held in thousandths of a millimetre and
 * converted to the band's units on access. On loading, DefineProperties reads the lengths,
 * ReadState restores the stored orders and ConvertVersion upgrades old layouts. The closing part
 * exposes the band to scripts.
 */
#include "report/generation/core/ppBand.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/core/ppStrtch.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// Object-state flag that a band copies from its report.
constexpr TppStateFlags kReportStateFlag = 8;

// Designer notices of the band.
constexpr Integer kNoticeBandFreed = 1140;
constexpr Integer kNoticeObjectAdded = 1151;
constexpr Integer kNoticeObjectRemoved = 1152;
constexpr Integer kNoticeObjectOrder = 1153;

[[noreturn]] void RaiseListIndex(Integer aIndex) {
  throw EListError(Format(msg::ListIndexError, {aIndex}));
}

// A length read from a stream: the setters never store a negative one, so a
// negative value is a damaged or forged layout.
Integer CheckStreamedLength(Int64 aValue, const char* aName) {
  if (aValue < 0) throw EReadError(Format(msg::InvalidPropertyValueFor, {static_cast<Integer>(aValue), aName}));
  // The message takes an Integer, so a value beyond 32 bits is shown as INT32_MAX: 3000000000 is
  // reported as 2147483647. After both tests the final cast cannot overflow.
  if (aValue > INT32_MAX) throw EReadError(Format(msg::InvalidPropertyValueFor, {INT32_MAX, aName}));
  return static_cast<Integer>(aValue);
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppBand, TppCacheable, [](TClassBuilder<TppBand>& b) {
  b.Property("AfterGenerate", &TppBand::GetAfterGenerate, &TppBand::SetAfterGenerate);
  b.Property("AfterPrint", &TppBand::GetAfterPrint, &TppBand::SetAfterPrint);
  b.Property("BeforeGenerate", &TppBand::GetBeforeGenerate, &TppBand::SetBeforeGenerate);
  b.Property("BeforePrint", &TppBand::GetBeforePrint, &TppBand::SetBeforePrint);
  // Height is carried as mmHeight (DefineProperties), never by itself.
  b.Property("Height", &TppBand::GetHeight, &TppBand::SetHeight).NotStored();
  b.Property("Save", &TppBand::GetSave, &TppBand::SetSave).Default(0);
  b.Property("Visible", &TppBand::GetVisible, &TppBand::SetVisible).Default(1);
})

// ---- construction ------------------------------------------------------------------------------

TppBand::TppBand(TComponent* aOwner) : TppCacheable(aOwner) {
  // A call made from this constructor cannot reach an override in a derived band kind.
  // ApplyDefaultPrintMode repeats the choice and can be called once the object is complete.
  printMode_ = GetDefaultPrintMode();
}

TppBand::~TppBand() {
  // The pending call of ReplaceCalcs captures this, so it has to be dropped before anything is
  // torn down.
  StopCalcTimer();
  NotifyDesigner(kNoticeBandFreed, nullptr);
  // The kinds leave the report before this; make sure no report keeps a
  // freed band.
  if (report_) report_->RemoveBand(this);
  report_ = nullptr;
  // Components go while variables_ and saves_ still hold their entries, because RemoveObject
  // searches both lists as a component leaves. report_ is already null here, so ResetReport does
  // nothing meanwhile.
  FreeObjects();
  variables_.clear();
  saves_.clear();
}

void TppBand::ApplyDefaultPrintMode() {
  // A non-zero count overrides the default mode: SetPrintCount(3) gives pmCount, and
  // SetPrintCount(0) brings the default back.
  printMode_ = printCount_ != 0 ? pmCount : GetDefaultPrintMode();
}

// ---- events ----------------------------------------------------------------------------------

void TppBand::BroadcastEvent(Integer aEventId, const TNotifyEvent& aHandler) {
  if (aHandler) aHandler(this);
  SendEventNotify(this, aEventId, nullptr);
}

void TppBand::DoAfterGenerate() { BroadcastEvent(evBandAfterGenerate, afterGenerate_); }
void TppBand::DoAfterPrint() { BroadcastEvent(evBandAfterPrint, afterPrint_); }
void TppBand::DoBeforeGenerate() { BroadcastEvent(evBandBeforeGenerate, beforeGenerate_); }
void TppBand::DoBeforePrint() { BroadcastEvent(evBandBeforePrint, beforePrint_); }

// ---- settings ---------------------------------------------------------------------------------

void TppBand::SetCaption(const std::string& aValue) {
  caption_ = aValue;
  if (GetState() & pstDesigning) SendEventNotify(this, evBandCaptionChange, nullptr);
}

void TppBand::SetPrintHeight(TppPrintHeightType aValue) {
  if (printHeight_ == aValue) return;
  printHeight_ = aValue;
  DesignChanged();
  ResetReport();
}

void TppBand::SetVisible(bool aValue) {
  visible_ = aValue;
  if (ComponentState().Contains(csReading)) return;
  DesignChanged();
  ResetReport();
}

void TppBand::SetSave(bool aValue) {
  save_ = aValue;
  if (ComponentState().Contains(csReading)) return;
  DesignChanged();
  ResetReport();
}

void TppBand::SetPrintCount(Integer aValue) {
  printCount_ = aValue;
  // The mode is derived before the reading check, so a PrintCount that comes from a stream selects
  // pmCount too.
  ApplyDefaultPrintMode();
  if (ComponentState().Contains(csReading)) return;
  DesignChanged();
  ResetReport();
}

Integer TppBand::GetIndex() const { return report_ ? report_->IndexOfBand(this) : -1; }

void TppBand::SetReport(TppCustomReport* aReport) {
  if (report_ == aReport) return;
  // The old report is left while report_ still points at it, and the new pointer is stored before
  // AddBand, so the new report finds the band already linked. With null the band is merely
  // detached and keeps its caption and units.
  if (report_) report_->RemoveBand(this);
  report_ = aReport;
  if (!report_) return;
  SetCaption(GetDescription());
  SetUnits(report_->GetUnits());
  report_->AddBand(this);
  // The band now has the report's width: objects placed from here on
  // anchor against these bounds, not against the width of no report.
  prevRect_ = TRect{0, 0, GetmmWidth(), mmHeight_};
  // Set or cleared either way, so a band moved from one report to another does not keep the flag
  // of the first. AddState and RemoveState pass it on to the components.
  if (report_->GetState() & kReportStateFlag) AddState(kReportStateFlag);
  else RemoveState(kReportStateFlag);
}

TComponent* TppBand::GetParentComponent() const { return report_; }

void TppBand::SetParentComponent(TComponent* aValue) {
  // A null or non-report parent fails the cast and leaves the band where it is, so detaching goes
  // through SetReport(nullptr).
  if (auto* report = dynamic_cast<TppCustomReport*>(aValue)) SetReport(report);
}

void TppBand::DesignChanged() {
  // Lets the setters call this unconditionally: without a report, during printing or outside the
  // designer it has no effect.
  if (!report_ || report_->GetPrinting() || !(GetState() & pstDesigning)) return;
  inherited::DesignChanged();
}

bool TppBand::IsUserNameAvailable(const std::string& aName) const { return IsValidIdent(aName); }

// ---- services -----------------------------------------------------------------------------------

TppPrinter* TppBand::GetPrinter() const { return report_ ? report_->GetPrinter() : ppGetPrinter(); }

bool TppBand::IsPrinting() const {
  if (!report_) return false;
  TppCustomReport* main = report_->GetMainReport();
  return main && main->GetPrinting();
}

Integer TppBand::GetLanguageIndex() const { return report_ ? report_->GetLanguageIndex() : 0; }

void TppBand::ResetReport() {
  if (report_) report_->Reset();
}

bool TppBand::GeneratingNewPage() const {
  if (!report_) return true;
  TppCustomReport* main = report_->GetMainReport();
  return main ? main->IsFirstGeneration() : true;
}

bool TppBand::IsReadingOrLoading() const {
  const TComponentState s = ComponentState();
  if (s.Contains(csReading) || s.Contains(csLoading)) return true;
  // The owner is tested too: the band may be done while its owner is still loading, and until then
  // AddObject has to go on treating components as streamed ones.
  return Owner() && Owner()->ComponentState().Contains(csLoading);
}

TppDataPipeline* TppBand::GetDataPipeline() const { return report_ ? report_->GetDataPipeline() : nullptr; }

// ---- geometry -------------------------------------------------------------------------------------

Integer TppBand::GetmmWidth() const {
  if (!report_) return 0;
  // A column band in a report of several columns is as wide as one column; with a single column,
  // or for other bands, the printable page width counts. A missing report, setup or page
  // definition gives 0.
  if (report_->GetColumns() > 1 && IsColumnBand()) return report_->GetmmColumnWidth();
  TppPrinterSetup* setup = report_->GetPrinterSetup();
  TppPageDef* pageDef = setup ? setup->GetPageDef() : nullptr;
  return pageDef ? pageDef->GetmmPrintableWidth() : 0;
}

void TppBand::SetmmHeight(Integer aValue) {
  // Listeners may clear IsValid to refuse the height, since the bound parameter points at this
  // variable. NewHeight merely informs them: what is stored comes from aValue.
  bool isValid = true;
  Integer newHeight = aValue;
  {
    TraParamList params;
    params.DeclareParam("NewHeight", rkInteger);
    params.DeclareParam("IsValid", rkBoolean, nullptr, {}, false, true);
    params.BindParam(0, &newHeight);
    params.BindParam(1, &isValid);
    SendEventNotify(this, evBeforeBandHeightChange, &params);
  }
  if (isValid) {
    NotifyDesignerProperty("Height");
    Integer oldHeight = mmHeight_;
    // A negative height is stored as 0, though the event before has reported it as given: for -500
    // NewHeight is -500 and mmHeight_ becomes 0.
    mmHeight_ = aValue < 0 ? 0 : aValue;
    TraParamList params;
    params.DeclareParam("OldHeight", rkInteger);
    params.BindParam(0, &oldHeight);
    SendEventNotify(this, evAfterBandHeightChange, &params);
  }
  PageLayoutChanged();
  ResetReport();
  DesignChanged();
}

// Lengths are never negative (streams refuse such a value): a negative
// write stores 0, as for the height.
void TppBand::SetmmBottomOffset(Integer aValue) {
  mmBottomOffset_ = aValue < 0 ? 0 : aValue;
  DesignChanged();
  ResetReport();
}

void TppBand::SetmmPrintPosition(Integer aValue) {
  mmPrintPosition_ = aValue < 0 ? 0 : aValue;
  DesignChanged();
  ResetReport();
}

TObject* TppBand::UnitPrinter() const { return units_ == utPrinterPixels ? GetPrinter() : nullptr; }

Single TppBand::GetHeight() const { return ppFromMMThousandths(mmHeight_, units_, true, UnitPrinter()); }

void TppBand::SetHeight(Single aValue) {
  if (ComponentState().Contains(csReading)) {
    // Streams carry mmHeight; a Height read here is an old layout's raw
    // value, kept unconverted (a negative one or one beyond 32 bits is refused).
    if (!(aValue > -2147483649.0 && aValue < 2147483648.0)) {
      // The range is tested in negated form so that NaN, which fails both comparisons, is refused
      // as well; it is not below 0 and so is shown as INT32_MAX. Trunc is thus reached just with
      // values that fit 32 bits.
      const Integer shown = aValue < 0 ? INT32_MIN : INT32_MAX;
      throw EReadError(Format(msg::InvalidPropertyValueFor, {shown, "Height"}));
    }
    // Truncation comes before the sign test: 1250.9 is kept as 1250 and -0.5 as 0, while -3 is
    // refused with EReadError.
    mmHeight_ = CheckStreamedLength(Trunc(aValue), "Height");
    return;
  }
  SetmmHeight(ppToMMThousandths(units_, true, UnitPrinter(), aValue));
}

Single TppBand::GetBottomOffset() const {
  return ppFromMMThousandths(mmBottomOffset_, units_, true, UnitPrinter());
}

void TppBand::SetBottomOffset(Single aValue) {
  SetmmBottomOffset(ppToMMThousandths(units_, true, UnitPrinter(), aValue));
}

Single TppBand::GetPrintPosition() const {
  return ppFromMMThousandths(mmPrintPosition_, units_, true, UnitPrinter());
}

void TppBand::SetPrintPosition(Single aValue) {
  SetmmPrintPosition(ppToMMThousandths(units_, true, UnitPrinter(), aValue));
}

Integer TppBand::GetmmTop() const {
  if (!(GetState() & pstDesigning)) return 0;
  return ppToMMThousandths(utScreenPixels, true, nullptr, static_cast<Single>(GetspTop()));
}

Integer TppBand::GetspTop() const {
  Integer value = 0;
  if (!(GetState() & pstDesigning)) return value;
  TraParamList params;
  params.DeclareParam("Value", rkInteger, nullptr, {}, false, true);
  // The screen position is not computed here; a listener fills in the bound variable during the
  // notification. If none answers, the result stays 0, as it does outside the designer.
  params.BindParam(0, &value);
  const_cast<TppBand*>(this)->SendEventNotify(const_cast<TppBand*>(this), evBandValueRead, &params);
  return value;
}

void TppBand::SetspTop(Integer aValue) {
  if (!(GetState() & pstDesigning)) return;
  TraParamList params;
  params.DeclareParam("Value", rkInteger, nullptr, {}, false, true);
  params.BindParam(0, &aValue);
  SendEventNotify(this, evBandValueWrite, &params);
}

Integer TppBand::GetspHeight() const {
  return ppToScreenPixels(utMMThousandths, true, nullptr, static_cast<Single>(mmHeight_));
}

void TppBand::SetspHeight(Integer aValue) {
  SetmmHeight(ppToMMThousandths(utScreenPixels, true, nullptr, static_cast<Single>(aValue)));
}

Integer TppBand::GetspWidth() const {
  return ppToScreenPixels(utMMThousandths, false, nullptr, static_cast<Single>(GetmmWidth()));
}

// ---- object list ------------------------------------------------------------------------------------

void TppBand::FreeObjects() {
  while (!objects_.empty()) {
    TppComponent* object = objects_.back();
    // Free normally makes the component take itself out of the list, which is why the loop reads
    // back() afresh instead of iterating. Afterwards the pointer is compared but not followed, and
    // the pop guarantees that the loop advances.
    object->Free();
    // A component leaves the band as it goes; make sure of it all the same.
    if (!objects_.empty() && objects_.back() == object) objects_.pop_back();
  }
}

void TppBand::AddObject(TComponent* aComponent) {
  auto* object = dynamic_cast<TppComponent*>(aComponent);
  // Null, objects of another class and components already in the band are ignored, so adding twice
  // leaves one entry.
  if (!object || IndexOfObject(object) >= 0) return;
  objects_.push_back(object);
  if (Owner() && object->Owner() != Owner()) object->ChangeOwner(Owner());
  auto* text = dynamic_cast<TppCustomText*>(object);
  if (text && text->GetSave() && IndexOfSave(text) < 0) AddSave(text);
  // Calculated variables.
  if (object->IsBandVariable() && IndexOfVariable(object) < 0) AddVariable(object);
  // A component being loaded is in the lists by now and needs no more. The steps below would give
  // it a generated name or change the band's PrintHeight while the stored values may still be on
  // their way.
  if (IsReadingOrLoading()) return;
  auto* stretchable = dynamic_cast<TppStretchable*>(object);
  // A static band has a fixed height and a stretching component needs room to grow, so the band
  // turns dynamic. SetPrintHeight marks the design and resets the report itself.
  if (stretchable && stretchable->GetStretch() && printHeight_ == phStatic) SetPrintHeight(phDynamic);
  if (object->GetUserName().empty()) {
    std::string name;
    MakeUniqueUserName(object, name);
    object->SetUserName(name);
  }
  ResetReport();
  SendEventNotify(object, evComponentAdd, nullptr);
  NotifyDesigner(kNoticeObjectAdded, report_);
}

void TppBand::RemoveObject(TComponent* aComponent) {
  auto* object = dynamic_cast<TppComponent*>(aComponent);
  if (!object) return;
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it == objects_.end()) return;
  // The entry goes first, so ObjectRemoved and the listeners below see a list without the
  // component. A component that is not in the band returns before this and triggers no notice.
  objects_.erase(it);
  if (auto* text = dynamic_cast<TppCustomText*>(object)) RemoveSave(text);
  RemoveVariable(object);
  ObjectRemoved(object);
  ResetReport();
  SendEventNotify(object, evComponentRemove, nullptr);
  NotifyDesigner(kNoticeObjectRemoved, report_);
}

void TppBand::BringObjectToFront(TComponent* aComponent) {
  auto* object = dynamic_cast<TppComponent*>(aComponent);
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (!object || it == objects_.end()) return;
  objects_.erase(it);
  // The end of the list is the front; SendObjectToBack inserts at the beginning instead.
  objects_.push_back(object);
  object->SendEventNotify(object, evBringToFront, nullptr);
  NotifyDesigner(kNoticeObjectOrder, object);
  ResetReport();
}

void TppBand::SendObjectToBack(TComponent* aComponent) {
  auto* object = dynamic_cast<TppComponent*>(aComponent);
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (!object || it == objects_.end()) return;
  objects_.erase(it);
  objects_.insert(objects_.begin(), object);
  object->SendEventNotify(object, evSendToBack, nullptr);
  NotifyDesigner(kNoticeObjectOrder, object);
  ResetReport();
}

void TppBand::MoveObject(Integer aFromIndex, Integer aToIndex) {
  // GetObject raises EListError for a bad source index before anything is changed. The target is
  // treated differently: one beyond the end is cut to the last index, and a negative one raises.
  TppComponent* object = GetObject(aFromIndex);
  if (aToIndex >= GetObjectCount()) aToIndex = GetObjectCount() - 1;
  if (aToIndex < 0) RaiseListIndex(aToIndex);
  // aToIndex is the position after the move. With A, B, C, D, MoveObject(0, 2) leaves B, C, D
  // after the erase and B, C, A, D after the insert.
  objects_.erase(objects_.begin() + aFromIndex);
  objects_.insert(objects_.begin() + aToIndex, object);
  if (!(GetState() & pstDesigning) || (report_ && report_->GetPrinting())) return;
  // Replays the new order from the lowest affected index: bringing these components to the front
  // one after another, up to the last, reproduces the list order for the listeners.
  for (Integer i = std::min(aFromIndex, aToIndex); i < GetObjectCount(); ++i) {
    TppComponent* moved = objects_[static_cast<size_t>(i)];
    moved->SendEventNotify(moved, evBringToFront, nullptr);
  }
  NotifyDesigner(kNoticeObjectOrder, object);
}

TppComponent* TppBand::GetObject(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetObjectCount()) RaiseListIndex(aIndex);
  return objects_[static_cast<size_t>(aIndex)];
}

TppCommunicator* TppBand::GetObjectCommunicator(Integer aIndex) const { return GetObject(aIndex); }

Integer TppBand::IndexOfObject(const TComponent* aComponent) const {
  auto it = std::find_if(objects_.begin(), objects_.end(),
                         [aComponent](const TppComponent* o) { return o == aComponent; });
  return it == objects_.end() ? -1 : static_cast<Integer>(it - objects_.begin());
}

bool TppBand::FindObjectByName(const std::string& aName, Integer& aIndex) const {
  for (Integer i = 0; i < GetObjectCount(); ++i) {
    if (objects_[static_cast<size_t>(i)]->GetName() == aName) {
      aIndex = i;
      return true;
    }
  }
  aIndex = -1;
  return false;
}

void TppBand::GetSubReports(std::vector<TppComponent*>& aList) const {
  for (TppComponent* object : objects_)
    if (ppAsSubReport(object)) aList.push_back(object);
}

void TppBand::RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName,
                              const std::string& aNewName) {
  for (TppComponent* object : objects_) object->ReplaceDataFieldName(aPipeline, aOldName, aNewName);
}

// ---- variables and saves ------------------------------------------------------------------------------

TppComponent* TppBand::GetVariable(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetVariableCount()) RaiseListIndex(aIndex);
  return variables_[static_cast<size_t>(aIndex)];
}

Integer TppBand::IndexOfVariable(const TComponent* aVariable) const {
  auto it = std::find_if(variables_.begin(), variables_.end(),
                         [aVariable](const TppComponent* v) { return v == aVariable; });
  return it == variables_.end() ? -1 : static_cast<Integer>(it - variables_.begin());
}
void TppBand::AddVariable(TppComponent* aVariable) { variables_.push_back(aVariable); }
void TppBand::InsertVariable(Integer aIndex, TppComponent* aVariable) {
  if (aIndex < 0 || aIndex > GetVariableCount()) RaiseListIndex(aIndex);
  variables_.insert(variables_.begin() + aIndex, aVariable);
}
void TppBand::RemoveVariable(TppComponent* aVariable) {
  // A variable that is not listed is no error: RemoveObject calls this for each component it
  // removes, calculated or not.
  auto it = std::find(variables_.begin(), variables_.end(), aVariable);
  if (it != variables_.end()) variables_.erase(it);
}

TppCustomText* TppBand::GetSaveText(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetSaveCount()) RaiseListIndex(aIndex);
  return saves_[static_cast<size_t>(aIndex)];
}

Integer TppBand::IndexOfSave(const TppCustomText* aText) const {
  auto it = std::find(saves_.begin(), saves_.end(), aText);
  return it == saves_.end() ? -1 : static_cast<Integer>(it - saves_.begin());
}
void TppBand::AddSave(TppCustomText* aText) { saves_.push_back(aText); }
void TppBand::InsertSave(Integer aIndex, TppCustomText* aText) {
  if (aIndex < 0 || aIndex > GetSaveCount()) RaiseListIndex(aIndex);
  saves_.insert(saves_.begin() + aIndex, aText);
}
void TppBand::RemoveSave(TppCustomText* aText) {
  auto it = std::find(saves_.begin(), saves_.end(), aText);
  if (it != saves_.end()) saves_.erase(it);
}

// ---- report-wide passes ---------------------------------------------------------------------------------
// Each pass visits the objects in list order on a snapshot, so that an
// object may leave the band meanwhile.

void TppBand::ResetLookAhead() {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ResetLookAhead();
}

void TppBand::ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) {
  for (TppComponent* object : std::vector<TppComponent*>(objects_))
    object->ReplaceDataPipeline(aPipeline, aUserName);
}

void TppBand::ResetGenerationState() {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ResetGenerationState();
}

void TppBand::LanguageChanged() { SetCaption(GetDescription()); }

void TppBand::NotifyPageStart() {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->PageStart();
}

void TppBand::PageLayoutChanged() {
  SendEventNotify(this, evBandLayoutChange, nullptr);
  // prevRect_ still holds the former bounds while the components apply their anchors, and takes
  // the new ones afterwards. Updated earlier, it would hide the change in size from them.
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ApplyAnchors();
  prevRect_ = TRect{0, 0, GetmmWidth(), mmHeight_};
}

void TppBand::ResolveDataPipelines(const std::vector<TppDataPipeline*>& aList) {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ResolveDataPipeline(aList);
}

void TppBand::InitializeObjects() {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->Initialize();
}

void TppBand::PrepareObjects() {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->Prepare();
}

void TppBand::SetUnits(TppUnitType aValue) {
  units_ = aValue;
  for (TppComponent* object : objects_) object->SetUnits(aValue);
}

// ---- layout conversion ----------------------------------------------------------------------------------

void TppBand::ConvertVersion(Integer aVersion) {
  // 1. Very old layouts name the BeforePrint handler among the form's methods.
  if (aVersion < 1270 && report_ && report_->Owner() && !legacyOnPrint_.empty()) {
    // The steps are cumulative: a layout of version 2500 skips this one and the pixel conversion
    // but still goes through the later ones. A handler name that no method matches leaves
    // beforePrint_ alone.
    TMethod method = MethodByName(report_->Owner(), legacyOnPrint_);
    if (method.Code) beforePrint_ = TNotifyEvent::FromMethod(method);
  }
  // 2. The height was kept in screen pixels.
  if (aVersion < 2097 && report_)
    mmHeight_ = ppToMMThousandths(utScreenPixels, true, nullptr, static_cast<Single>(mmHeight_));
  // 3. The objects convert themselves.
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ConvertVersion(aVersion);
  // 4. A dynamic band keeps the space below its lowest object.
  if (aVersion < 3000 && report_ && printHeight_ == phDynamic) {
    // Runs after steps 2 and 3, so it works with the converted height and converted components.
    // With a height of 20000 and components ending at 12000 and 15000 the offset becomes 5000; one
    // ending at 23000 gives 0. If lowest stays 0, the stored offset is kept.
    Integer lowest = 0;
    for (TppComponent* object : objects_)
      lowest = std::max(lowest, object->GetmmTop() + object->GetmmHeight());
    // (An object reaching below the band leaves no space: 0, never negative.)
    if (lowest > 0) mmBottomOffset_ = std::max(0, mmHeight_ - lowest);
  }
  // 5. Legacy calculation components are replaced once loading has finished.
  if (aVersion < 3999 && !calcTimer_) {
    // The timer pointer also serves as the mark that a call is pending, so converting twice before
    // it fires schedules one replacement.
    calcTimer_ = ppUserInterface().CallLater(1000, [this] { ReplaceCalcs(); });
  }
}

void TppBand::ReplaceCalcs() {
  StopCalcTimer();
  // Collected first, because ReplaceLegacyCalc gets the band and may change objects_ while the
  // second loop runs.
  std::vector<TppComponent*> calcs;
  for (TppComponent* object : objects_)
    if (object->IsLegacyCalc()) calcs.push_back(object);
  for (TppComponent* calc : calcs) calc->ReplaceLegacyCalc(this);
}

void TppBand::StopCalcTimer() {
  // (Also from the call itself: a timer may be freed from its own handler.)
  calcTimer_.reset();
}

// ---- streaming ---------------------------------------------------------------------------------------------

void TppBand::DefineProperties(TFiler& aFiler) {
  inherited::DefineProperties(aFiler);
  const auto* ancestor = dynamic_cast<const TppBand*>(aFiler.Ancestor);
  struct TStreamedLength {
    const char* Name;
    Integer TppBand::*Field;
  };
  // Static because the reader callback keeps a reference to its row, which must outlive this call
  // if the callback runs later.
  static const TStreamedLength lengths[] = {
      {"mmBottomOffset", &TppBand::mmBottomOffset_},
      {"mmHeight", &TppBand::mmHeight_},
      {"mmPrintPosition", &TppBand::mmPrintPosition_},
  };
  for (const TStreamedLength& length : lengths) {
    // The value is copied for the writer, while the reader stores through this. It is written when
    // there is no ancestor or the ancestor differs: 5000 against an inherited 5000 is left out of
    // the stream.
    const Integer mine = this->*length.Field;
    aFiler.DefineProperty(
        length.Name,
        [this, &length](TReader& aReader) {
          this->*length.Field = CheckStreamedLength(ppReadIntegerValue(aReader), length.Name);
        },
        [mine](TWriter& aWriter) { aWriter.WriteInteger(mine); },
        !ancestor || mine != ancestor->*length.Field);
  }
  // Legacy values: read, never written.
  aFiler.DefineProperty("OnPrint", [this](TReader& aReader) { legacyOnPrint_ = aReader.ReadIdent(); }, nullptr,
                        false);
  // The old handler names are read and dropped, so that the reader gets past them; the null writer
  // and the false flag keep them out of new streams. Left and Top below follow the same pattern
  // with integers.
  for (const char* name : {"OnSaveLineEnd", "OnSaveLineStart"})
    aFiler.DefineProperty(name, [](TReader& aReader) { aReader.ReadIdent(); }, nullptr, false);
  for (const char* name : {"Left", "Top"})
    aFiler.DefineProperty(name, [](TReader& aReader) { aReader.ReadInteger(); }, nullptr, false);
}

void TppBand::Loaded() {
  // Loaded components already have the positions that belong to this size, so it becomes the
  // starting point for later anchoring.
  prevRect_ = TRect{0, 0, GetmmWidth(), mmHeight_};
  inherited::Loaded();
}

void TppBand::ReadState(TReader& aReader) {
  inherited::ReadState(aReader);
  // Saved texts take the save order they were stored with. An order outside
  // the object list is ignored, but the text stays in the save list (after
  // the others), so that it is still exported.
  const size_t count = objects_.size();
  // One slot per possible position, indexed by the stored order. For texts A, B and C stored with
  // 2, 0 and 1 the slots read B, C, A, and the loop below applies them from the lowest position
  // up.
  std::vector<TppCustomText*> slots(count, nullptr);
  for (TppComponent* object : objects_) {
    auto* text = dynamic_cast<TppCustomText*>(object);
    if (!text || !text->GetSave()) continue;
    // AddObject looked at the save flag when the component joined; a flag that was set after that
    // is caught here.
    if (IndexOfSave(text) < 0) AddSave(text);
    const Integer order = text->GetStreamedSaveOrder();
    // Two texts with the same order share a slot and the later one wins; the other stays in saves_
    // without being given a position.
    if (order >= 0 && static_cast<size_t>(order) < count) slots[static_cast<size_t>(order)] = text;
  }
  for (size_t i = 0; i < count; ++i)
    if (slots[i] && IndexOfSave(slots[i]) >= 0) slots[i]->ChangeSaveOrder(static_cast<Integer>(i));
  // Variables take the calculation order they were stored with; an order
  // outside the variable list is ignored.
  const size_t variableCount = variables_.size();
  // The orders are gathered first because ChangeCalcOrder may rearrange variables_, which the loop
  // below is still walking.
  std::vector<TppComponent*> calcSlots(variableCount, nullptr);
  for (TppComponent* variable : variables_) {
    const Integer order = variable->GetStreamedCalcOrder();
    if (order >= 0 && static_cast<size_t>(order) < variableCount) calcSlots[static_cast<size_t>(order)] = variable;
  }
  for (size_t i = 0; i < variableCount; ++i)
    if (calcSlots[i]) calcSlots[i]->ChangeCalcOrder(static_cast<Integer>(i));
}

void TppBand::GetChildren(const TGetChildProc& aProc, TComponent* /*aRoot*/) {
  // A component that is in the band's list but has another parent is left out here, so it is not
  // handed over as the band's own child.
  for (TppComponent* object : std::vector<TppComponent*>(objects_))
    if (object->GetParent() == this) aProc(object);
}

void TppBand::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  inherited::ChangeOwner(aNewOwner);
  for (TppComponent* object : std::vector<TppComponent*>(objects_))
    if (object->Owner() != aNewOwner) object->ChangeOwner(aNewOwner);
}

void TppBand::AddState(TppStateFlags aFlags) {
  inherited::AddState(aFlags);
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->AddState(aFlags);
}

void TppBand::RemoveState(TppStateFlags aFlags) {
  // Components lose the flag before the band does, the reverse of AddState, so during the pass the
  // band carries it as long as they do.
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->RemoveState(aFlags);
  inherited::RemoveState(aFlags);
}

// ---- TraTppBandRTTI ---------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppBandRTTI, TraTppRelativeRTTI, nullptr)

namespace {
// The band's lists by "Index", the item as "Result".
void DeclareBandListParams(TraParamList& aList) {
  aList.DeclareParam("Index", rkInteger);
  aList.DeclareParam("Result", rkObject, TppComponent::StaticClass());
}

// The getter is a template argument, so each instance is a plain function that fits the member
// table. An index out of range raises EListError in the getter, before Result is stored.
template <class Item, Item* (TppBand::*Get)(Integer) const>
void StoreBandListItem(TppBand& aBand, TraParamList& aParams) {
  Item* item = (aBand.*Get)(TraParamValue<Integer>(aParams, "Index"));
  aParams.StoreParamValue("Result", TraValue(static_cast<TObject*>(item)));
}
}  // namespace

// CaptionIndex and DrawPage describe as read-only yet take writes; the
// measures without a writer here (mm..., spWidth, Units) leave writes to the
// inherited wrappers.
const TraMemberTable& TraTppBandRTTI::Members() {
  using B = TppBand;
  // Built on the first call and shared afterwards. A property given a setter here is writable for
  // the derived bridges too; one that wants it read-only, as the page bands do with PrintHeight,
  // has to refuse the name before passing it up.
  static const TraMemberTable table =
      TraMembersOf<B>()
          .Event("AfterPrint", evBandAfterPrint).Listed()
          .Event("BeforePrint", evBandBeforePrint).Listed()
          .Event("AfterGenerate", evBandAfterGenerate).Listed()
          .Event("BeforeGenerate", evBandBeforeGenerate).Listed()
          .ArrayProperty("Objects", DeclareBandListParams, &StoreBandListItem<TppComponent, &B::GetObject>).Listed()
          .Property("ObjectCount", &B::GetObjectCount).Listed()
          .Property("Report", &B::GetReport, &B::SetReport).Listed()
          .ArrayProperty("Variables", DeclareBandListParams, &StoreBandListItem<TppComponent, &B::GetVariable>)
          .Listed()
          .Property("VariableCount", &B::GetVariableCount).Listed()
          .ArrayProperty("Saves", DeclareBandListParams, &StoreBandListItem<TppCustomText, &B::GetSaveText>)
          .Property("Caption", &B::GetCaption, &B::SetCaption)
          .Property("CaptionIndex", &B::GetCaptionIndex, &B::SetCaptionIndex).DescribedReadOnly()
          .Property("DrawPage", &B::GetDrawPage, &B::SetDrawPage).DescribedReadOnly()
          .Property("Height", &B::GetHeight, &B::SetHeight)
          .Property("Index", &B::GetIndex)
          .Property("LastBand", &B::GetLastBand)
          .Property("mmBottomOffset", &B::GetmmBottomOffset).InheritedWrite()
          .Property("mmHeight", &B::GetmmHeight).InheritedWrite()
          .Property("mmPrintPosition", &B::GetmmPrintPosition).InheritedWrite()
          .Property("mmTop", &B::GetmmTop).InheritedWrite()
          .Property("mmWidth", &B::GetmmWidth).InheritedWrite()
          .Property("PrintHeight", &B::GetPrintHeight, &B::SetPrintHeight)
          .Property("Save", &B::GetSave, &B::SetSave)
          .Property("SaveCount", &B::GetSaveCount)
          .Property("spHeight", &B::GetspHeight, &B::SetspHeight)
          .Property("spTop", &B::GetspTop, &B::SetspTop)
          .Property("spWidth", &B::GetspWidth).InheritedWrite()
          .Property("Rank", &B::GetRank)
          .Property("Units", &B::GetUnits).InheritedWrite()
          .Property("Visible", &B::GetVisible, &B::SetVisible)
          .Table();
  return table;
}

// ---- unit registration ------------------------------------------------------------------------------------

namespace {
// Nothing refers to this constant by name: its construction during static initialisation is what
// registers the bridge, so it must not be removed as unused.
const TraRegistration<TraTppBandRTTI> bandRegistration;
}  // namespace
