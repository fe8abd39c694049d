/*
 * Holds a report's layout, meaning its bands, its groups and its page and column settings,
 * together with the engine that generates it. Most changes to the layout, the settings or the data
 * pipeline end in Reset, which goes on to the engine unless the report is loading or producing.
 * Bands are kept sorted by rank, and child reports are reached through the subreports among the
 * bands' objects, so tree-wide work recurses along that path. Lengths are stored in thousandths of
 * a millimetre and converted to Units at the property getters and setters. While a stream is read,
 * setters mostly just store values; Loaded and Convert then resolve pipeline names and bring old
 * layouts up to date.
 */
#include "report/generation/core/ppCustomReport.h"

#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppOutlineSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// Never returns, so GetBand and GetGroup can index their vector straight after the range check.
[[noreturn]] void RaiseListIndex(Integer aIndex) {
  throw EListError(Format(msg::ListIndexError, {aIndex}));
}

// The band kinds by band type (0..9); group bands (3, 5) come with groups.
// New bands are made through the class registry, as streams make them.
TClass (*const kBandClasses[10])() = {&TppHeaderBand::StaticClass,       &TppTitleBand::StaticClass,
                                      &TppColumnHeaderBand::StaticClass, nullptr,
                                      &TppDetailBand::StaticClass,       nullptr,
                                      &TppColumnFooterBand::StaticClass, &TppSummaryBand::StaticClass,
                                      &TppFooterBand::StaticClass,       &TppPageStyle::StaticClass};

// Must not be called with 3, 5 or a type outside 0..9, because the table entry is called without a
// test. CreateDefaultBands skips 3 and 5, and SetColumns passes 2 and 6.
TClass RegisteredBandClass(Integer aBandType) { return GetClass(kBandClasses[aBandType]()->ClassName()); }

// The subreports among the bands' objects, in band and object order.
std::vector<IppSubReport*> SubReportsOf(const std::vector<TppBand*>& aBands) {
  std::vector<IppSubReport*> subReports;
  std::vector<TppComponent*> components;
  // One list is handed to the bands in turn and they append to it, which is what gives the band
  // order. The result is a separate vector, so callers do not hold iterators into bands_.
  for (TppBand* band : aBands) band->GetSubReports(components);
  for (TppComponent* component : components) subReports.push_back(ppAsSubReport(component));
  return subReports;
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppCustomReport, TppProducer, [](TClassBuilder<TppCustomReport>& b) {
  using T = TppCustomReport;
  b.Property("AutoStop", &T::GetAutoStop, &T::SetAutoStop).Default(true);
  b.Property("Columns", &T::GetColumns, &T::SetColumns).Default(1);
  // The getter refills the display copy and so is not const, which is why the const has to be cast
  // away for the property reader.
  b.Property("ColumnPositions", [](const T* t) { return const_cast<T*>(t)->GetColumnPositions(); },
             [](T* t, TStrings* v) { t->SetColumnPositions(v); });
  // Shown in Units and kept as mmColumnWidth; older layouts stored it.
  b.Property("ColumnWidth", [](const T* t) { return const_cast<T*>(t)->GetColumnWidth(); },
             [](T* t, const Single& v) { t->SetColumnWidth(v); })
      .NotStored();
  b.Property("NoDataBehaviors", &T::GetNoDataBehaviors, &T::SetNoDataBehaviors)
      .Default(static_cast<Integer>(TppNoDataBehaviors{ndBlankPage}.Bits()));
  b.Property("OnEndColumn", &T::GetOnEndColumn, &T::SetOnEndColumn);
  b.Property("OnEndFirstPass", &T::GetOnEndFirstPass, &T::SetOnEndFirstPass);
  b.Property("OnEndPage", &T::GetOnEndPage, &T::SetOnEndPage);
  b.Property("OnEndSecondPass", &T::GetOnEndSecondPass, &T::SetOnEndSecondPass);
  b.Property("OnNoData", &T::GetOnNoData, &T::SetOnNoData);
  b.Property("OnPrintingComplete", &T::GetOnPrintingComplete, &T::SetOnPrintingComplete);
  b.Property("OnSaveText", &T::GetOnSaveText, &T::SetOnSaveText);
  b.Property("OnStartColumn", &T::GetOnStartColumn, &T::SetOnStartColumn);
  b.Property("OnStartFirstPass", &T::GetOnStartFirstPass, &T::SetOnStartFirstPass);
  b.Property("OnStartPage", &T::GetOnStartPage, &T::SetOnStartPage);
  b.Property("OnStartSecondPass", &T::GetOnStartSecondPass, &T::SetOnStartSecondPass);
  b.Property("PageLimit", &T::GetPageLimit, &T::SetPageLimit).Default(0);
  b.Property("PassSetting", &T::GetPassSetting, &T::SetPassSetting).Default(psOnePass);
  b.Property("PrinterSetup", &T::GetPrinterSetup, &T::SetPrinterSetup);
  b.Property("SaveAsTemplate", &T::GetSaveAsTemplate, &T::SetSaveAsTemplate).Default(false);
  b.Property("Template", &T::GetTemplate, &T::SetTemplate);
  b.Property("Units", &T::GetUnits, &T::SetUnits).Default(utInches);
})

TppCustomReport::TppCustomReport(TComponent* aOwner)
    : TppProducer(aOwner),
      columnPositions_(std::make_unique<TStringList>()),
      displayColumnPositions_(std::make_unique<TStringList>()),
      template_(std::make_unique<TppReportTemplate>(this)) {
  TppEventSet events = GetEventSet();
  // Without this event in the set, EventNotify would not hear of the pipeline's closing and could
  // not drop the cached pages.
  events.Include(evBeforeClose);
  SetEventSet(events);
  // The getter hands out the display list itself, so a caller may edit single entries. This
  // handler is how such edits reach the stored positions.
  displayColumnPositions_->SetOnChange([this](TStringList&) { ColumnPositionsChanged(); });
  GetPrinterSetup()->SetDocumentName("Report");
  // The engine is the report's own and freed by it, not by the component
  // ownership, so that it outlives the bands leaving the report.
  SetEngine(ppNewReportEngine());
}

// The order matters. ClearPageCaches climbs to the parent report and so has to run before the
// parent link is cut, and the engine goes last because the bands leaving the report may still lead
// to calls on it.
TppCustomReport::~TppCustomReport() {
  ClearPageCaches();
  cacheManagers_.clear();
  if (dataPipeline_) {
    dataPipeline_->RemoveEventNotify(this);
    RemoveNotify(dataPipeline_);
    dataPipeline_ = nullptr;
  }
  SetParentReport(nullptr);
  NotifyDesigner(1126, this);
  if (engine_ && engine_->GetGenerating()) engine_->SetCancelled(true);
  // Groups and bands go with their owner or by hand; none may reach back here.
  std::vector<TppGroup*> groups;
  // The list is emptied before the groups are told, so a group that calls back into RemoveGroup
  // finds nothing to erase and the loop stays valid.
  groups.swap(groups_);
  for (TppGroup* group : groups) group->Notify(this, noRemove);
  // A copy is walked because a band that leaves its report can shrink bands_ during the loop.
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->SetReport(nullptr);
  bands_.clear();
  if (engine_) {
    TppCustomEngine* engine = engine_;
    // Cleared before the engine is freed, so that a call arriving during its destruction sees no
    // engine. The methods here test engine_ for that reason.
    engine_ = nullptr;
    engine->Free();
  }
}

// ---- freeing during generation -----------------------------------------------------------------

void TppCustomReport::GenerationAbandoned() {
  // Code of the engine and of this report is still on the stack: the run
  // stops, and the report goes when the last lock is released.
  if (engine_) engine_->SetCancelled(true);
}

// A handled message may run code that frees this report. The lock puts that off until the pump has
// returned and the lock is released.
void TppCustomReport::PumpMessages() {
  TppGenerationLock lock(this);
  TppProducer::PumpMessages();
}

// ---- engine ---------------------------------------------------------------------------------------

void TppCustomReport::SetEngine(TppCustomEngine* aEngine) {
  // Setting the same engine again must do nothing, since the code below would otherwise free the
  // engine still in use. The report takes ownership of the engine it is given and frees the former
  // one.
  if (aEngine == engine_) return;
  TppCustomEngine* old = engine_;
  engine_ = aEngine;
  if (engine_) {
    engine_->SetReport(this);
    // Both callbacks capture this, so the engine must not outlive the report. That holds because
    // the report frees its engine in the destructor.
    engine_->Callbacks().ReportEndPage = [this] { EngineEndPage(); };
    engine_->Callbacks().ReportPageReady = [this](TppPage* aPage) { EnginePageReady(aPage); };
  }
  if (old) old->Free();
}

void TppCustomReport::Stop() {
  if (engine_) engine_->Stop();
}

void TppCustomReport::PageLimitReached() {
  if (engine_) engine_->PageLimitReached();
}

// The page-end event goes out before the limit is checked, so the last permitted page still gets
// its event, and a handler may change the limit in time. A limit of 0 means none. With a limit of
// 3, pages 1 and 2 pass, and at the end of page 3 the test 3 >= 3 stops the run.
void TppCustomReport::EngineEndPage() {
  DoOnEndPage();
  if (pageLimit_ > 0 && engine_ && engine_->GetAbsolutePageNo() >= pageLimit_) engine_->PageLimitReached();
}

// The inherited part always runs, but the engine is left alone while the report is read, loaded or
// producing. Setters can therefore call Reset freely without throwing away the state of a run in
// progress.
void TppCustomReport::Reset() {
  inherited::Reset();
  const TComponentState s = ComponentState();
  if (s.Contains(csReading) || s.Contains(csLoading) || GetProducing()) return;
  if (engine_) engine_->Reset();
}

void TppCustomReport::HandleGenerationError(const Exception& E) {
  // The producer's handling cancels the devices and raises the wrapped
  // error; the engine stops first so that nothing generates meanwhile.
  if (engine_ && engine_->GetGenerating()) engine_->SetCancelled(true);
  inherited::HandleGenerationError(E);
}

void TppCustomReport::PrinterSetupChanged() {
  inherited::PrinterSetupChanged();
  // The report's own Units are put back on the setup, which may have come in with others.
  // Subreports sharing the setup then pass it to their child report.
  GetPrinterSetup()->SetUnits(units_);
  for (IppSubReport* subReport : SubReportsOf(bands_))
    if (subReport->GetSharesPrinterSetup() && subReport->GetChildReport())
      subReport->GetChildReport()->SetPrinterSetup(GetPrinterSetup());
}

// Reaches the direct children only. Callers get the whole tree by calling themselves on the child,
// as BroadcastBeforePrint does.
void TppCustomReport::ForEachChildReport(const std::function<void(TppCustomReport*)>& aProc) const {
  for (IppSubReport* subReport : SubReportsOf(bands_))
    if (TppCustomReport* child = subReport->GetChildReport()) aProc(child);
}

void TppCustomReport::BroadcastBeforePrint() {
  inherited::BroadcastBeforePrint();
  ForEachChildReport([](TppCustomReport* aChild) { aChild->BroadcastBeforePrint(); });
}

void TppCustomReport::BroadcastPrintStarting() {
  inherited::BroadcastPrintStarting();
  ForEachChildReport([](TppCustomReport* aChild) { aChild->BroadcastPrintStarting(); });
}

// Children go first and the report last, the reverse of the two print broadcasts above. At each
// level the after-print broadcast comes before the destroying one.
void TppCustomReport::BroadcastDestroying() {
  ForEachChildReport([](TppCustomReport* aChild) {
    aChild->BroadcastAfterPrint();
    aChild->BroadcastDestroying();
  });
  BroadcastAfterPrint();
  inherited::BroadcastDestroying();
}

void TppCustomReport::PageLayoutChanged() {
  inherited::PageLayoutChanged();
  LayoutChanged();
}

void TppCustomReport::ResetLookAhead() {
  for (TppBand* band : bands_) band->ResetLookAhead();
}

void TppCustomReport::InitializeObjects() {
  for (TppBand* band : bands_) band->InitializeObjects();
  // The groups start once the objects of the bands are initialized. A copy is walked so that a
  // change to groups_ cannot break the loop.
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->InitializeKeepTogether();
}

void TppCustomReport::InitializeRun() {
  for (TppBand* band : bands_) {
    band->PrepareObjects();
    band->ResetGenerationState();
  }
}

// Asks the engine of the main report, so a child report gives the same answer as the report it is
// part of. Without a main report or an engine the answer is true.
bool TppCustomReport::IsFirstGeneration() {
  TppCustomReport* main = GetMainReport();
  TppCustomEngine* engine = main ? main->GetEngine() : nullptr;
  return engine ? engine->IsFirstGeneration() : true;
}

// These getters answer 0 or false when there is no engine, as is the case late in the destructor.
Integer TppCustomReport::GetAbsolutePageNo() const { return engine_ ? engine_->GetAbsolutePageNo() : 0; }
Integer TppCustomReport::GetAbsolutePageCount() const { return engine_ ? engine_->GetAbsolutePageCount() : 0; }
Integer TppCustomReport::GetPageNo() const { return engine_ ? engine_->GetPageNo() : 0; }
Integer TppCustomReport::GetPageCount() const { return engine_ ? engine_->GetPageCount() : 0; }
Integer TppCustomReport::GetPageBandCount() const { return engine_ ? engine_->GetPageBandCount() : 0; }
Integer TppCustomReport::GetReportBandCount() const { return engine_ ? engine_->GetReportBandCount() : 0; }
Integer TppCustomReport::GetCurrentColumn() const { return engine_ ? engine_->GetCurrentColumn() : 0; }
bool TppCustomReport::GetDonePrinting() const { return engine_ && engine_->GetDonePrinting(); }
bool TppCustomReport::GetFirstPass() const { return engine_ && engine_->GetFirstPass(); }
bool TppCustomReport::GetSecondPass() const { return engine_ && engine_->GetSecondPass(); }
TDateTime TppCustomReport::GetPrintDateTime() const { return engine_ ? engine_->GetPrintDateTime() : 0; }

// ---- events ----------------------------------------------------------------------------------------------

namespace {
// The report's own handler runs before the event listeners. The report is used again after the
// handler, so it has to survive that call.
void Fire(TppCustomReport* aReport, const TNotifyEvent& aHandler, Integer aEventId) {
  if (aHandler) aHandler(aReport);
  aReport->SendEventNotify(aReport, aEventId, nullptr);
}
}  // namespace

void TppCustomReport::DoOnStartPage() { Fire(this, onStartPage_, evStartPage); }
void TppCustomReport::DoOnEndPage() { Fire(this, onEndPage_, evEndPage); }
void TppCustomReport::DoOnStartColumn() { Fire(this, onStartColumn_, evStartColumn); }
void TppCustomReport::DoOnEndColumn() { Fire(this, onEndColumn_, evEndColumn); }
void TppCustomReport::DoOnStartFirstPass() { Fire(this, onStartFirstPass_, evStartFirstPass); }
void TppCustomReport::DoOnEndFirstPass() { Fire(this, onEndFirstPass_, evEndFirstPass); }
void TppCustomReport::DoOnStartSecondPass() { Fire(this, onStartSecondPass_, evStartSecondPass); }
void TppCustomReport::DoOnEndSecondPass() { Fire(this, onEndSecondPass_, evEndSecondPass); }

// The OnNoData handler answers first, and its answers are the starting values the event listeners
// see. The handler takes the draw command ahead of its flag, while this method's own parameters
// have the flag first.
void TppCustomReport::DoOnNoData(TObject* aDialog, bool& aShowDialog, bool& aAddDrawCommand, TObject* aDrawCommand) {
  if (onNoData_) onNoData_(this, aDialog, aShowDialog, aDrawCommand, aAddDrawCommand);
  TraParamList params;
  TObject* dialog = aDialog;
  TObject* drawCommand = aDrawCommand;
  bool showDialog = aShowDialog;
  bool addDrawCommand = aAddDrawCommand;
  params.DeclareParam("aDialog", rkObject, TObject::StaticClass());
  params.DeclareParam("aShowDialog", rkBoolean, nullptr, {}, false, true);
  params.DeclareParam("aDrawCommand", rkObject, TObject::StaticClass());
  params.DeclareParam("aAddDrawCommand", rkBoolean, nullptr, {}, false, true);
  // Binding goes by position, so the indexes have to follow the order of the declarations above.
  // The locals are bound by address and must stay in scope until SendEventNotify has returned.
  params.BindParam(0, &dialog);
  params.BindParam(1, &showDialog);
  params.BindParam(2, &drawCommand);
  params.BindParam(3, &addDrawCommand);
  SendEventNotify(this, evNoData, &params);
  // Only the two flags travel back to the caller. A different dialog or draw command put in by a
  // listener is not taken over.
  aShowDialog = std::get<bool>(params.FetchParamValue(1));
  aAddDrawCommand = std::get<bool>(params.FetchParamValue(3));
}

void TppCustomReport::NotifyGenerationStart() { SendEventNotify(this, evGenerationStart, nullptr); }

void TppCustomReport::NotifyBandsEndPage() {
  // Works on a copy, so that a band added or removed while a page end is handled does not
  // invalidate the loop.
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->PageEnded();
}

// ---- bands --------------------------------------------------------------------------------------------

void TppCustomReport::AddBand(TppBand* aBand) {
  // Null and a band already in the list are ignored, so a repeated call is harmless. The band's
  // own link to the report is not set here; elsewhere in this file bands are attached through
  // SetReport.
  if (!aBand || IndexOfBand(aBand) >= 0) return;
  bands_.push_back(aBand);
  // An ownerless report (one read as a stream's root) leaves the band with
  // its owner rather than orphaning it.
  if (Owner() && aBand->Owner() != Owner()) aBand->ChangeOwner(Owner());
  // Sorted before the event goes out, so listeners find the band at its final index.
  SortBands();
  aBand->SendEventNotify(aBand, evBandAdd, nullptr);
  Reset();
}

void TppCustomReport::RemoveBand(TppBand* aBand) {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  if (it == bands_.end()) return;
  // The band leaves the list before the engine and the listeners hear of it, so code they run no
  // longer finds it in this report.
  bands_.erase(it);
  if (engine_) engine_->BandRemoved(aBand);
  SortBands();
  aBand->SendEventNotify(aBand, evBandRemove, nullptr);
  Reset();
}

TppBand* TppCustomReport::GetBand(Integer aIndex) const {
  // Raises EListError for an index outside the list, unlike IndexOfBand, which reports a missing
  // band as -1.
  if (aIndex < 0 || aIndex >= GetBandCount()) RaiseListIndex(aIndex);
  return bands_[static_cast<size_t>(aIndex)];
}

Integer TppCustomReport::IndexOfBand(const TppBand* aBand) const {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  return it == bands_.end() ? -1 : static_cast<Integer>(it - bands_.begin());
}

TppBand* TppCustomReport::GetBandOfType(Integer aBandType, Integer aGroupIndex) const {
  // Group header and footer bands (3, 5) are those of group aGroupIndex.
  if (aBandType == btGroupHeader || aBandType == btGroupFooter) {
    // An unknown group gives nullptr and not an error, so callers can probe for a band without
    // checking the group count first.
    if (aGroupIndex < 0 || aGroupIndex >= GetGroupCount()) return nullptr;
    TppGroup* group = groups_[static_cast<size_t>(aGroupIndex)];
    return aBandType == btGroupHeader ? static_cast<TppBand*>(group->GetHeaderBand()) : group->GetFooterBand();
  }
  // Types outside 0..9 end here before they can index the table.
  if (aBandType < 0 || aBandType > 9 || !kBandClasses[aBandType]) return nullptr;
  // The class has to match exactly, so a band of a derived class is not found. Among several of
  // one class the first in rank order is returned.
  for (TppBand* band : bands_)
    if (band->ClassType() == kBandClasses[aBandType]()) return band;
  return nullptr;
}

void TppCustomReport::SortBands() {
  // Stable, so that bands of equal rank keep the order they joined in.
  std::vector<std::pair<std::string, TppBand*>> keyed;
  keyed.reserve(bands_.size());
  // Each rank is fetched once up front, so the sort compares stable keys. Ranks are text and
  // compare character by character: "10" would come before "9", so numbers in a rank need a fixed
  // width.
  for (TppBand* band : bands_) keyed.emplace_back(band->GetRank(), band);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) bands_[i] = keyed[i].second;
}

// ---- groups -------------------------------------------------------------------------------------------

TppGroup* TppCustomReport::GetGroup(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetGroupCount()) RaiseListIndex(aIndex);
  return groups_[static_cast<size_t>(aIndex)];
}

Integer TppCustomReport::IndexOfGroup(const TppGroup* aGroup) const {
  auto it = std::find(groups_.begin(), groups_.end(), aGroup);
  return it == groups_.end() ? -1 : static_cast<Integer>(it - groups_.begin());
}

void TppCustomReport::AddGroup(TppGroup* aGroup) {
  if (!aGroup || IndexOfGroup(aGroup) >= 0) return;
  // Added to the list before SetReport is called, so if that call leads back here the check above
  // ends the recursion.
  groups_.push_back(aGroup);
  if (Owner() && aGroup->Owner() != Owner()) aGroup->ChangeOwner(Owner());
  if (aGroup->GetReport() != this) aGroup->SetReport(this);
  Reset();
}

void TppCustomReport::RemoveGroup(TppGroup* aGroup) {
  auto it = std::find(groups_.begin(), groups_.end(), aGroup);
  if (it == groups_.end()) return;
  // Erased before the group's report link is cut, so a nested call finds nothing left to remove.
  groups_.erase(it);
  if (aGroup->GetReport() == this) aGroup->SetReport(nullptr);
  // Removing a group shifts the ones after it: with three groups, taking out index 0 turns 1 and 2
  // into 0 and 1. Captions and band order are therefore refreshed, and the groups are told of the
  // move after the sort is done.
  for (TppGroup* group : groups_) group->RefreshBandCaptions();
  SortBands();
  for (TppGroup* group : groups_) group->NotifyBandsMoved();
  Reset();
}

// ---- settings -------------------------------------------------------------------------------------------

void TppCustomReport::SetUnits(TppUnitType aValue) {
  // Changes how lengths are shown, not the lengths. The stored column width and positions stay as
  // they are, and printer setup, groups and bands get the new unit in turn.
  units_ = aValue;
  GetPrinterSetup()->SetUnits(aValue);
  for (TppGroup* group : groups_) group->SetUnits(aValue);
  for (TppBand* band : bands_) band->SetUnits(aValue);
  if (!IsReadingOrLoading()) NotifyDesigner(1129, this);
  SetModified(true);
}

// Keeps exactly one of ndBlankPage and ndBlankReport in the set. If the new value holds both, the
// one that was not set before wins: from {ndBlankPage}, the value {ndBlankPage, ndBlankReport} is
// stored as {ndBlankReport}.
void TppCustomReport::SetNoDataBehaviors(TppNoDataBehaviors aValue) {
  const TppNoDataBehaviors old = noDataBehaviors_;
  if (old.Contains(ndBlankPage) && aValue.Contains(ndBlankReport)) aValue.Exclude(ndBlankPage);
  if (old.Contains(ndBlankReport) && aValue.Contains(ndBlankPage)) aValue.Exclude(ndBlankReport);
  // With neither given, ndBlankPage is the fallback, and it rules out ndMessageOnPage. A value of
  // {ndMessageOnPage} alone therefore ends up as {ndBlankPage}.
  if (!aValue.Contains(ndBlankPage) && !aValue.Contains(ndBlankReport)) aValue.Include(ndBlankPage);
  if (aValue.Contains(ndBlankPage)) aValue.Exclude(ndMessageOnPage);
  noDataBehaviors_ = aValue;
  Reset();
}

void TppCustomReport::SetPageLimit(Integer aValue) {
  // Stored unchecked, because EngineEndPage treats 0 and negative numbers alike as no limit.
  pageLimit_ = aValue;
  Reset();
}

void TppCustomReport::SetModified(bool aValue) {
  // Ignored during loading and inside an update, so neither marks the report as changed by the
  // user or wakes the designer.
  if (IsReadingOrLoading() || updateDepth_ > 0) return;
  modified_ = aValue;
  if (FindDesigner()) NotifyDesignerModified();
}

bool TppCustomReport::CheckObjectsFit(Integer /*aWidth*/, const std::string& /*aMessage*/) {
  // Only a designer can ask to drop objects that fall outside; none exists.
  return true;
}

void TppCustomReport::CreateDefaultBands() {
  // Works on an empty report only; a report with at least one band is left as it is.
  if (!bands_.empty()) return;
  // The depth counter allows nesting, and the state flag is set and removed at the outermost
  // level. While the depth is above 0, SetModified does nothing.
  if (updateDepth_++ == 0) AddState(0x0200);
  try {
    auto inSet = [this](Integer aType) {
      return std::find(defaultBands_.begin(), defaultBands_.end(), aType) != defaultBands_.end();
    };
    // Types 2 and 6 are the column header and column footer. They are added to the default set
    // from two columns on and taken out for a single column, so the set follows the current column
    // count.
    for (Integer columnBand : {2, 6}) {
      if (columns_ >= 2 && !inSet(columnBand)) defaultBands_.push_back(columnBand);
      if (columns_ < 2)
        defaultBands_.erase(std::remove(defaultBands_.begin(), defaultBands_.end(), columnBand), defaultBands_.end());
    }
    for (Integer type = 0; type <= 9; ++type) {
      // Group bands are skipped because they come with their groups, and the last test avoids a
      // second band of a type that is present already.
      if (type == 3 || type == 5 || !inSet(type) || GetBandOfType(type)) continue;
      TClass bandClass = RegisteredBandClass(type);
      auto* band = dynamic_cast<TppBand*>(ppCreateComponent(this, bandClass));
      if (band) band->SetReport(this);
    }
  } catch (...) {
    // The counter has to come down on failure too, or SetModified would stay without effect for
    // the rest of the report's life.
    if (--updateDepth_ == 0) RemoveState(0x0200);
    SetModified(true);
    throw;
  }
  if (--updateDepth_ == 0) RemoveState(0x0200);
  // Has to follow the decrement, since SetModified returns at once while the depth is above 0.
  SetModified(true);
}

Integer TppCustomReport::PrintableWidth() const {
  TppPageDef* pageDef = GetPrinterSetup()->GetPageDef();
  // Without a page definition the width is 0, and the column code has to cope with that.
  return pageDef ? pageDef->GetmmPrintableWidth() : 0;
}

void TppCustomReport::SetColumns(Integer aValue) {
  // The upper limit is checked for values out of a stream. A value set by code is only raised to
  // at least 1 below.
  if (IsReadingOrLoading()) ppCheckStoredLimit(aValue, kMaxStoredColumns, "Columns");
  const Integer oldColumns = columns_;
  const Integer oldWidth = mmColumnWidth_;
  columns_ = aValue < 1 ? 1 : aValue;
  // During loading the count is just stored: column width and bands come from the stream, and
  // computing them here would overwrite or duplicate them.
  if (IsReadingOrLoading()) return;
  bool approved = true;
  if (columns_ >= 2) {
    // Integer division drops the remainder. A printable width of 200000 with 3 columns gives
    // 66666, so the columns together never exceed the page.
    mmColumnWidth_ = PrintableWidth() / columns_;
    approved = CheckObjectsFit(PrintableWidth(), ppLoadStr(kStrObjectsDoNotFit));
    // Two or more columns get their column bands (the designer makes its own).
    if (approved && (GetState() & pstDesigning) == 0 && oldColumns == 1 && !bands_.empty()) {
      // Happens on the step from one column to several, outside a designer and in a report that
      // has bands. An empty report gets its column bands from CreateDefaultBands instead. Bands
      // already present are kept.
      for (Integer type : {2, 6}) {
        if (GetBandOfType(type)) continue;
        auto* band = dynamic_cast<TppBand*>(ppCreateComponent(this, RegisteredBandClass(type)));
        if (band) band->SetReport(this);
      }
    }
  } else if (FindDesigner()) {
    // Back to one column, the width becomes the full printable width only when a designer is
    // attached. Otherwise the former width stays.
    mmColumnWidth_ = PrintableWidth();
  }
  if (approved) {
    LayoutChanged();
  } else {
    // Count and width are put back together, as the width was derived from the new count.
    columns_ = oldColumns;
    mmColumnWidth_ = oldWidth;
  }
}

Single TppCustomReport::GetColumnWidth() {
  return ppFromMMThousandths(mmColumnWidth_, units_, false, GetPrinter());
}

Integer TppCustomReport::GetspColumnWidth() const {
  // The cast cuts off any fraction of a pixel.
  return static_cast<Integer>(ppFromMMThousandths(mmColumnWidth_, utScreenPixels, false, nullptr));
}

void TppCustomReport::SetColumnWidth(Single aValue) {
  // The number in the stream is in the report's Units, which may not have been read yet. It is
  // parked here, and Convert turns it into mmColumnWidth_ for layouts older than 3000.
  if (ComponentState().Contains(csReading)) {
    pendingColumnWidth_ = aValue;
    return;
  }
  const Integer oldWidth = mmColumnWidth_;
  mmColumnWidth_ = ppToMMThousandths(units_, false, GetPrinter(), aValue);
  bool approved = true;
  if (!ComponentState().Contains(csLoading)) {
    const Integer printable = PrintableWidth();
    // A column can be no wider than the printable area.
    if (mmColumnWidth_ > printable) mmColumnWidth_ = printable;
    // A width of 0 or less cannot hold several columns, so the report falls back to one.
    // SetColumns is used so that its own handling of a single column takes place.
    if (mmColumnWidth_ <= 0 && columns_ >= 2) {
      mmColumnWidth_ = 0;
      SetColumns(1);
      approved = columns_ == 1;
    } else if (columns_ > 1) {
      approved = CheckObjectsFit(printable, ppLoadStr(kStrObjectsDoNotFit));
      // The count is cut to what fits. With 200000 printable, a width of 70000 and 3 columns,
      // 200000 / 70000 gives 2, so two columns remain.
      if (approved && mmColumnWidth_ > 0 && printable / mmColumnWidth_ < columns_)
        columns_ = printable / mmColumnWidth_;
    }
  }
  if (approved) LayoutChanged();
  else mmColumnWidth_ = oldWidth;
}

TStrings* TppCustomReport::GetColumnPositions() {
  const TComponentState s = ComponentState();
  // Streams work on the stored thousandths of a millimetre directly. Other callers get the display
  // list, which is refilled on each call, so a pointer kept from an earlier call shows changed
  // contents after the next one.
  if (s.Contains(csWriting) || s.Contains(csReading) || s.Contains(csLoading)) return columnPositions_.get();
  // The shown copy in Units; refilling it must not write back.
  syncingColumnPositions_ = true;
  displayColumnPositions_->Assign(columnPositions_.get());
  ppStringsFromMMThousandths(displayColumnPositions_.get(), units_, false, GetPrinter());
  syncingColumnPositions_ = false;
  return displayColumnPositions_.get();
}

void TppCustomReport::SetColumnPositions(TStrings* aValue) {
  // Values from a stream are taken over as they stand. Those of layouts older than 3000 are
  // converted later, in Convert.
  if (IsReadingOrLoading()) {
    if (aValue) columnPositions_->Assign(aValue);
    else columnPositions_->Clear();
    return;
  }
  // Assigning to the display list is enough, because its change handler runs
  // ColumnPositionsChanged, which stores the converted values and resets the report.
  if (aValue) displayColumnPositions_->Assign(aValue);
  else displayColumnPositions_->Clear();
}

void TppCustomReport::ColumnPositionsChanged() {
  if (syncingColumnPositions_) return;
  // The entries are copied in Units first and then converted in place, so the display list keeps
  // what the caller entered.
  columnPositions_->Assign(displayColumnPositions_.get());
  if (!IsReadingOrLoading()) ppStringsToMMThousandths(columnPositions_.get(), units_, false, GetPrinter());
  Reset();
}

void TppCustomReport::LayoutChanged() {
  // The bands adapt to the new layout before the designer is told, so it does not draw the old
  // one. Reset comes last, when the layout is complete.
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->PageLayoutChanged();
  NotifyDesigner(1127, this);
  SetModified(true);
  Reset();
}

// A width is never negative (streams refuse such a value): a negative write stores 0.
void TppCustomReport::SetmmColumnWidth(Integer aValue) { mmColumnWidth_ = aValue < 0 ? 0 : aValue; }

void TppCustomReport::SetTemplate(TppReportTemplate* aValue) {
  // Copies the contents into the report's own template object, which is never exchanged. Null is
  // ignored.
  if (aValue) template_->Assign(aValue);
}

void TppCustomReport::SetDataPipeline(TppDataPipeline* aValue) {
  // The same pipeline again is no change, which also keeps AutoStop from being overwritten below.
  if (dataPipeline_ == aValue) return;
  TppDataPipeline* old = dataPipeline_;
  // Both directions of the old link are cut before the new one is set, so the former pipeline no
  // longer reports to this one.
  if (old) {
    old->RemoveEventNotify(this);
    RemoveNotify(old);
  }
  dataPipeline_ = aValue;
  // Linked both ways, and listening for the pipeline's closing.
  if (dataPipeline_) dataPipeline_->AddEventNotify(this);
  // A child report's subreport shows its child's pipeline.
  if (IppSubReport* subReport = ppAsSubReport(GetParent())) subReport->GetSubReportComponent()->SetDataPipeline(aValue);
  Notify(this, noDataChange);
  if (FindDesigner()) SendNotify(this, noDataChange);
  // A layout being read or taken from a template keeps its objects'
  // pipelines as stored.
  if (IsReadingOrLoading() || (GetState() & pstLoadingTemplate)) return;
  // Needs dataPipeline_ to hold the new value already, since bands are compared with it to find
  // those that follow the report.
  RepointDataAwareObjects(old, aValue);
  // AutoStop follows the pipeline: on without one, off with one. This overwrites an earlier
  // setting, so code that wants its own value has to set it after this call, as Transfer does.
  autoStop_ = dataPipeline_ == nullptr;
  Reset();
  NotifyDesigner(1145, this);
}

void TppCustomReport::RepointDataAwareObjects(TppDataPipeline* aOld, TppDataPipeline* aNew) {
  for (TppBand* band : bands_) {
    // A detail band with a pipeline of its own keeps its objects on it.
    if (band->GetDataPipeline() != dataPipeline_) continue;
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* c = band->GetObject(i);
      // Objects without data and objects whose parent has no pipeline are passed over.
      if (!c->IsDataAware() || !c->GetParentDataPipeline()) continue;
      TppDataPipeline* own = c->GetDataPipeline();
      if (own) {
        // An object on the old pipeline moves along, while one bound to a third pipeline keeps it.
        if (own == aOld) c->SetDataPipeline(aNew);
      } else {
        const std::string& field = c->GetDataField();
        // An object with no pipeline of its own is bound only if that makes sense: it names no
        // field, or the new pipeline has that field. One bound to "Total" stays unbound when the
        // new pipeline has no "Total".
        if (field.empty() || (aNew && aNew->IndexOfFieldName(field) >= 0)) c->SetDataPipeline(aNew);
      }
    }
  }
  // Groups breaking on a field follow as well.
  for (TppGroup* group : groups_) {
    if (group->GetBreakType() != btDataField) continue;
    TppDataPipeline* own = group->GetDataPipeline();
    // Looser than the rule for objects: a group on some other pipeline moves as well if the new
    // one has its break field.
    if (own == aOld ||
        (aNew && (group->GetBreakName().empty() || aNew->IndexOfFieldName(group->GetBreakName()) >= 0)))
      group->SetDataPipeline(aNew);
  }
}

void TppCustomReport::SetPassSetting(TppPassSettingType aValue) {
  passSetting_ = aValue;
  SetModified(true);
  Reset();
}

// Pointers held here to the pipeline, the parent report and the cache managers are cleared when
// their target announces its removal, so none is left dangling.
void TppCustomReport::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (!aCommunicator) return;
  if (aCommunicator == dataPipeline_) {
    if (aOperation == noRemove) {
      ClearPageCaches();
      // The pipeline is going away, so it is just forgotten and not unlinked. AutoStop goes on,
      // the same result as SetDataPipeline(nullptr) gives.
      dataPipeline_ = nullptr;
      autoStop_ = true;
      Reset();
      NotifyDesigner(1145, this);
    } else if (aOperation == noDataChange) {
      Reset();
    } else if (aOperation == noUserNameChange) {
      NotifyDesigner(1145, this);
    }
  } else if (aCommunicator == parentReport_ && aOperation == noRemove) {
    parentReport_ = nullptr;
  } else if (aOperation == noRemove) {
    // Only the pointer is compared, so any communicator that is removed can be passed through
    // here. One that is not a manager of this report changes nothing.
    cacheManagers_.erase(std::remove(cacheManagers_.begin(), cacheManagers_.end(), aCommunicator),
                         cacheManagers_.end());
  }
}

void TppCustomReport::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aCommunicator, aEventID, aParams);
  // Cached pages are dropped when the pipeline is about to close, except while the main report
  // prints, when they are still in use.
  if (aEventID == evBeforeClose && aCommunicator && aCommunicator == dataPipeline_ &&
      !(GetMainReport() && GetMainReport()->GetPrinting()))
    ClearPageCaches();
}

void TppCustomReport::SetParentReport(TppCustomReport* aValue) {
  if (aValue == parentReport_) return;
  if (parentReport_) {
    // The designer is told while the old parent is still linked, and below once more after the new
    // one is set, so in both calls parentReport_ is the parent in question.
    NotifyDesigner(1143, this);
    RemoveNotify(parentReport_);
  }
  parentReport_ = aValue;
  if (parentReport_) {
    NotifyDesigner(1142, this);
    // Asks for the parent's removal notice, on which Notify clears parentReport_.
    AddNotify(parentReport_);
  }
}

TppSubReport* TppCustomReport::GetParentSubReport() const {
  IppSubReport* subReport = ppAsSubReport(GetParent());
  // Null for a report that does not sit in a subreport.
  return subReport ? subReport->GetSubReport() : nullptr;
}

void TppCustomReport::GetSubReports(std::vector<TppSubReport*>& aList) const {
  for (IppSubReport* subReport : SubReportsOf(bands_)) aList.push_back(subReport->GetSubReport());
}

void TppCustomReport::AddChildReports(TStrings* aList, bool aRecursive) const {
  for (IppSubReport* subReport : SubReportsOf(bands_)) {
    TppCustomReport* child = subReport->GetChildReport();
    if (!child) continue;
    // A child is listed directly ahead of its own children, under its subreport's caption. The
    // list holds plain pointers to the reports and does not own them.
    aList->AddObject(subReport->GetSubReportComponent()->GetCaption(), child);
    if (aRecursive) child->AddChildReports(aList, true);
  }
}

void TppCustomReport::GetChildReports(TStrings* aList) const { AddChildReports(aList, false); }

void TppCustomReport::GetAllChildReports(TStrings* aList) const { AddChildReports(aList, true); }

void TppCustomReport::AppendExpansionKey(std::string& aKey) {
  // The key grows from the innermost report outwards.
  IppSubReport* subReport = ppAsSubReport(GetParent());
  if (!subReport) return;
  // The count is padded to eight places, so keys compare as text in number order. A count of 3
  // adds seven spaces, the 3 and a bar, nine characters in all.
  aKey += Format("%8d", {subReport->GetTimesExpanded()}) + "|";
  TppBand* band = subReport->GetSubReportComponent()->GetBand();
  // Goes on with the report that holds the subreport, and stops where the band or its report is
  // missing.
  if (TppCustomReport* holder = band ? band->GetReport() : nullptr)
    holder->GetExpansionKey(aKey);
}

void TppCustomReport::AddState(TppStateFlags aFlags) {
  inherited::AddState(aFlags);
  // The flags go to the present bands, groups and engine. A band or group that joins later does
  // not get them from here.
  for (TppBand* band : bands_) band->AddState(aFlags);
  for (TppGroup* group : groups_) group->AddState(aFlags);
  if (engine_) engine_->AddState(aFlags);
}

void TppCustomReport::RemoveState(TppStateFlags aFlags) {
  inherited::RemoveState(aFlags);
  for (TppBand* band : bands_) band->RemoveState(aFlags);
  for (TppGroup* group : groups_) group->RemoveState(aFlags);
  if (engine_) engine_->RemoveState(aFlags);
}

void TppCustomReport::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  // The bands and groups follow the report to its new owner, which keeps the rule AddBand and
  // AddGroup set up. Copies are walked, as the lists may change meanwhile.
  inherited::ChangeOwner(aNewOwner);
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->ChangeOwner(aNewOwner);
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->ChangeOwner(aNewOwner);
}

void TppCustomReport::LanguageChanged() {
  inherited::LanguageChanged();
  template_->SetLanguageIndex(GetLanguageIndex());
}

// ---- data pipelines --------------------------------------------------------------------------------------

void TppCustomReport::GetDataPipelines(std::vector<TppDataPipeline*>& aList) const {
  auto add = [&aList](TppDataPipeline* aPipeline) {
    // Nulls and repeats are dropped by a linear search, which keeps the order of discovery: the
    // report's pipeline, the detail band's, then those of the objects band by band.
    if (aPipeline && std::find(aList.begin(), aList.end(), aPipeline) == aList.end()) aList.push_back(aPipeline);
  };
  add(dataPipeline_);
  if (TppBand* detail = GetBandOfType(4)) add(detail->GetDataPipeline());
  for (TppBand* band : bands_)
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* c = band->GetObject(i);
      if (c->IsDataAware()) add(c->GetDataPipeline());
    }
}

void TppCustomReport::ResolveDataPipelines() {
  // Stays empty for a report without an owner, and then no name can be resolved.
  std::vector<TppDataPipeline*> list;
  // The pipelines a report can reach: its owner's components.
  if (TComponent* owner = Owner())
    for (Integer i = 0; i < owner->ComponentCount(); ++i)
      if (auto* pipeline = dynamic_cast<TppDataPipeline*>(owner->Components(i))) list.push_back(pipeline);
  // A pipeline that is already set wins over the stored name. Names are compared without regard to
  // case, and the first match is taken.
  if (!dataPipeline_ && !pendingPipelineName_.empty()) {
    for (TppDataPipeline* pipeline : list)
      if (SameText(pipeline->GetName(), pendingPipelineName_)) {
        SetDataPipeline(pipeline);
        break;
      }
  }
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->ResolveDataPipelines(list);
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->ResolveDataPipelines(list);
}

void TppCustomReport::ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aOldUserName) {
  // The match goes by the old user name, as the pipeline to be replaced may no longer be the same
  // object. Bands and groups are asked as well, since they can have pipelines of their own.
  if (dataPipeline_ && SameText(dataPipeline_->GetUserName(), aOldUserName)) SetDataPipeline(aPipeline);
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->ReplaceDataPipeline(aPipeline, aOldUserName);
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->ReplaceDataPipeline(aPipeline, aOldUserName);
}

void TppCustomReport::RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName,
                                      const std::string& aNewName) {
  for (TppBand* band : bands_) band->RenameDataField(aPipeline, aOldName, aNewName);
  // Bands get the pipeline and can judge for themselves, but the groups are passed only the names,
  // so they are told just when the report's own pipeline is concerned.
  if (aPipeline && aPipeline == dataPipeline_)
    for (TppGroup* group : groups_) group->RenameDataField(aOldName, aNewName);
}

void TppCustomReport::NotifyClearing() { SendNotify(this, noReportClear); }

// ---- outline ---------------------------------------------------------------------------------------------

IppOutlineParticipant* TppCustomReport::FindOutlineParent(IppOutlineParticipant* aReport,
                                                         const IppOutlineParticipant* aItem) {
  // Searches depth first, looking at the direct children before descending. The answer is nullptr
  // when the item is nowhere below aReport.
  if (!aReport || !aItem) return nullptr;
  std::vector<IppOutlineParticipant*> children;
  aReport->GetOutlineChildren(children);
  if (std::find(children.begin(), children.end(), aItem) != children.end()) return aReport;
  for (IppOutlineParticipant* child : children)
    if (IppOutlineParticipant* found = FindOutlineParent(child, aItem)) return found;
  return nullptr;
}

void TppCustomReport::GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const {
  // A band's participants are its subreports.
  auto addBand = [&aList](TppBand* aBand) {
    std::vector<TppComponent*> subReports;
    aBand->GetSubReports(subReports);
    for (TppComponent* subReport : subReports)
      if (auto* participant = dynamic_cast<IppOutlineParticipant*>(subReport)) aList.push_back(participant);
  };
  TppBand* detail = GetBandOfType(4);
  // Without a detail band the index equals the band count, so the first loop covers all bands and
  // the last one none. With four bands and no detail band the last loop would start at 5.
  const Integer detailIndex = detail ? IndexOfBand(detail) : GetBandCount();
  for (Integer i = 0; i < detailIndex; ++i) addBand(bands_[static_cast<size_t>(i)]);
  // The first group (its innermost group lists the detail band's
  // participants); without groups the detail band's participants.
  if (!groups_.empty()) aList.push_back(groups_.front());
  else if (detail) addBand(detail);
  for (Integer i = detailIndex + 1; i < GetBandCount(); ++i) addBand(bands_[static_cast<size_t>(i)]);
}

// ---- page caches -----------------------------------------------------------------------------------------

void TppCustomReport::AddCacheManager(TppCacheManager* aManager) {
  if (!aManager || std::find(cacheManagers_.begin(), cacheManagers_.end(), aManager) != cacheManagers_.end()) return;
  cacheManagers_.push_back(aManager);
  // Asks for the manager's removal notice, on which Notify takes it off the list. Without it
  // ClearPageCaches could call a manager that is gone.
  AddNotify(aManager);
}

void TppCustomReport::RemoveCacheManager(TppCacheManager* aManager) {
  auto it = std::find(cacheManagers_.begin(), cacheManagers_.end(), aManager);
  if (it == cacheManagers_.end()) return;
  cacheManagers_.erase(it);
  RemoveNotify(aManager);
}

void TppCustomReport::GetCacheables(std::vector<TppCacheable*>& aList) {
  ForEachCacheable([&aList](TppCacheManager*, TppCacheable* aObject) { aList.push_back(aObject); }, nullptr);
}

bool TppCustomReport::GetEngineGenerating() const { return engine_ && engine_->GetGenerating(); }

void TppCustomReport::CancelEngine() {
  if (engine_) engine_->SetCancelled(true);
}

void TppCustomReport::ClearPageCaches() {
  // The parent comes first, so the call climbs to the outermost report: a page cached there may
  // show content of this child.
  if (parentReport_) parentReport_->ClearPageCaches();
  for (TppCacheManager* manager : std::vector<TppCacheManager*>(cacheManagers_)) {
    manager->Truncate(0);
  }
}

void TppCustomReport::ForEachCacheable(const std::function<void(TppCacheManager*, TppCacheable*)>& aProc,
                                       TppCacheManager* aManager) {
  // Visits the engine, the groups, then each band followed by its objects, with a child report's
  // items right after its subreport. The lists are walked directly, so aProc must not add or
  // remove groups or bands.
  if (engine_) aProc(aManager, engine_);
  for (TppGroup* group : groups_) aProc(aManager, group);
  for (TppBand* band : bands_) {
    aProc(aManager, band);
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* object = band->GetObject(i);
      aProc(aManager, object);
      IppSubReport* subReport = ppAsSubReport(object);
      if (!subReport) continue;
      if (TppCustomReport* child = subReport->GetChildReport())
        child->ForEachCacheable(aProc, aManager);
    }
  }
}

// ---- naming ----------------------------------------------------------------------------------------------

void TppCustomReport::MakeUniqueUserName(TComponent* aComponent, std::string& aName) const {
  // Bands are not numbered; they keep the user name they already have.
  if (auto* band = dynamic_cast<TppBand*>(aComponent)) {
    aName = band->GetUserName();
    return;
  }
  if (!aComponent) return;
  const std::string& className = aComponent->ClassName();
  // The first three characters of the class name are dropped, so "TppLabel" gives names that begin
  // with "Label". A class name of three characters or fewer gives an empty prefix.
  const std::string prefix = className.size() > 3 ? className.substr(3) : std::string();
  // The objects that may use a name: the report's band objects; for a
  // subreport every subreport of the report tree, whose child reports'
  // subreports are named out of the same range.
  std::vector<TppCommunicator*> candidates;
  for (TppBand* band : bands_)
    for (Integer i = 0; i < band->GetObjectCount(); ++i) candidates.push_back(band->GetObjectCommunicator(i));
  if (ppAsSubReport(aComponent)) {
    TStringList children;
    GetAllChildReports(&children);
    for (Integer c = 0; c < children.GetCount(); ++c) {
      // The cast holds because AddChildReports puts nothing but TppCustomReport objects into the
      // list.
      auto* child = static_cast<TppCustomReport*>(children.GetObject(c));
      for (IppSubReport* subReport : SubReportsOf(child->bands_))
        candidates.push_back(subReport->GetSubReportComponent());
    }
  }
  TStringList numbers;
  for (TppCommunicator* c : candidates) {
    // The component itself is left out, so its present name does not count as taken. Only objects
    // of exactly the same class compete for a number.
    if (!c || c == aComponent || c->ClassType() != aComponent->ClassType()) continue;
    const std::string name = c->GetUserName();
    if (name.size() <= prefix.size() || !SameText(name.substr(0, prefix.size()), prefix)) continue;
    const std::string digits = name.substr(prefix.size());
    if (!AllDigits(digits)) continue;
    // Nine digits are at most 999999999, which fits an Integer. Longer numbers would overflow the
    // conversion and are treated as not numbered.
    if (digits.size() > 9) continue;
    const Integer n = static_cast<Integer>(std::stol(digits));
    // Padding to eight places makes text order agree with number order, where a bare "10" would
    // sort before "2". With Label1 and Label3 taken, the list holds 1 and 3.
    if (n > 0) numbers.Add(Format("%8d", {n}));
  }
  aName = prefix + std::to_string(ppFirstUnusedNumber(numbers));
}

TppCommunicator* TppCustomReport::FindUserName(const std::string& aName) const {
  if (SameText(GetUserName(), aName)) return const_cast<TppCustomReport*>(this);
  for (TppBand* band : bands_) {
    if (SameText(band->GetUserName(), aName)) return band;
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppCommunicator* c = band->GetObjectCommunicator(i);
      if (c && SameText(c->GetUserName(), aName)) return c;
    }
  }
  for (TppGroup* group : groups_)
    if (SameText(group->GetUserName(), aName)) return group;
  TppCommunicator* found = inherited::FindUserName(aName);
  if (!found) return nullptr;
  // The report's own bands, objects and groups were searched above, so one that turns up only here
  // is not in this report's lists. It counts as not found.
  if (dynamic_cast<TppBand*>(found) || dynamic_cast<TppComponent*>(found) || dynamic_cast<TppGroup*>(found))
    return nullptr;
  return found;
}

bool TppCustomReport::LocateObject(const std::string& aName, Integer& aBandIndex, Integer& aObjectIndex) const {
  for (Integer b = 0; b < GetBandCount(); ++b) {
    Integer index = -1;
    if (bands_[static_cast<size_t>(b)]->FindObjectByName(aName, index)) {
      aBandIndex = b;
      aObjectIndex = index;
      return true;
    }
  }
  // The indexes are set to 0 on failure, which is also a valid position, so callers have to test
  // the result.
  aBandIndex = 0;
  aObjectIndex = 0;
  return false;
}

// ---- streaming --------------------------------------------------------------------------------------------

void TppCustomReport::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  inherited::GetChildren(aProc, aRoot);
  // Group bands travel with their groups.
  for (TppBand* band : bands_)
    if (!dynamic_cast<TppGroupBand*>(band)) aProc(band);
  for (TppGroup* group : groups_) aProc(group);
}

void TppCustomReport::Loaded() {
  // Resolved ahead of the inherited Loaded, while the loading state is still on. SetDataPipeline
  // then takes its loading path and leaves AutoStop and the objects' pipelines as they were
  // stored.
  ResolveDataPipelines();
  // Stored column positions keep "." whatever the locale; they are parsed
  // with it as well, so nothing is rewritten here.
  inherited::Loaded();
  // A layout kept in its template is reloaded from there (not while a
  // template load reads this very report).
  if (saveAsTemplate_ && !(GetState() & pstLoadingTemplate)) {
    if (TppCustomReport* main = GetMainReport(); main && main != this) main->NotifyChildTemplateLoaded();
    // A child report is reloaded in any case, a main report only outside design mode.
    if (GetMainReport() != this || !ComponentState().Contains(csDesigning)) template_->Load();
  }
}

void TppCustomReport::Convert(Integer aVersionNo) {
  inherited::Convert(aVersionNo);
  if (aVersionNo < 4100) autoStop_ = false;
  // Layouts this old stored widths and positions in the report's Units, so they are turned into
  // thousandths of a millimetre. Converted values look no different from raw ones, so a second run
  // would scale them again.
  if (aVersionNo < 3000) {
    GetPrinterSetup()->SetUnits(units_);
    // Stored numbers use "." whatever the locale.
    static const TFormatSettings kStored;
    TStringList converted;
    for (Integer i = 0; i < columnPositions_->GetCount(); ++i) {
      const std::string entry = columnPositions_->Get(i);
      // Blank entries, and those that do not parse below, are dropped, so the converted list can
      // be shorter than the stored one.
      if (entry.find_first_not_of(' ') == std::string::npos) continue;
      Extended value = 0;
      if (!TryStrToFloat(entry, value, kStored)) continue;
      converted.Add(std::to_string(ppToMMThousandths(units_, false, GetPrinter(), static_cast<Single>(value))));
    }
    columnPositions_->Assign(&converted);
    mmColumnWidth_ = ppToMMThousandths(units_, false, GetPrinter(), pendingColumnWidth_);
    const Integer printable = PrintableWidth();
    // The product is formed in 64 bits, since a stored width times the column count could overflow
    // an Integer. With 200000 printable, 3 columns and a width of 80000, the sum of 240000 is too
    // wide and the width becomes 66666. Explicit positions leave the width alone.
    if (columnPositions_->GetCount() == 0 && columns_ > 1 && Int64{printable} < Int64{mmColumnWidth_} * columns_)
      mmColumnWidth_ = printable / columns_;
    passSetting_ = psTwoPass;
  }
  for (TppBand* band : std::vector<TppBand*>(bands_)) band->ConvertVersion(aVersionNo);
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->ConvertVersion(aVersionNo);
  modified_ = true;
}

void TppCustomReport::Transfer(TComponent* aSource) {
  inherited::Transfer(aSource);
  auto* source = dynamic_cast<TppCustomReport*>(aSource);
  if (!source || source == this) return;
  // Fields are mostly written directly, because the setters would create column bands or lay out
  // content that is about to be replaced.
  columns_ = source->columns_;
  columnPositions_->Assign(source->columnPositions_.get());
  mmColumnWidth_ = source->mmColumnWidth_;
  SetDataPipeline(source->dataPipeline_);
  // Has to come after SetDataPipeline, which sets AutoStop by itself.
  autoStop_ = source->autoStop_;
  modified_ = source->modified_;
  noDataBehaviors_ = source->noDataBehaviors_;
  pageLimit_ = source->pageLimit_;
  passSetting_ = source->passSetting_;
  saveAsTemplate_ = source->saveAsTemplate_;
  template_->Assign(source->template_.get());
  SetUnits(source->units_);
  onEndColumn_ = source->onEndColumn_;
  onEndFirstPass_ = source->onEndFirstPass_;
  onEndPage_ = source->onEndPage_;
  onEndSecondPass_ = source->onEndSecondPass_;
  onStartColumn_ = source->onStartColumn_;
  onStartFirstPass_ = source->onStartFirstPass_;
  onStartPage_ = source->onStartPage_;
  onStartSecondPass_ = source->onStartSecondPass_;
  onNoData_ = source->onNoData_;
  // Own bands go (group bands with their groups); the source's move over
  // from the last to the first, group bands following their groups.
  for (TppBand* band : std::vector<TppBand*>(bands_.rbegin(), bands_.rend()))
    if (!dynamic_cast<TppGroupBand*>(band)) band->Free();
  // Walked over a copy, as a freed group can take itself off the list. The clear calls below make
  // sure nothing stays behind.
  for (TppGroup* group : std::vector<TppGroup*>(groups_)) group->Free();
  bands_.clear();
  groups_.clear();
  // The bands are moved, not copied, and the source ends up without them. Its list is copied first
  // because attaching a band here takes it out of there.
  for (TppBand* band : std::vector<TppBand*>(source->bands_.rbegin(), source->bands_.rend())) {
    if (dynamic_cast<TppGroupBand*>(band)) continue;
    band->SetReport(this);
    if (band->Owner() != Owner()) band->ChangeOwner(Owner());
    // The child reports of its subreports are this report's children now.
    std::vector<TppComponent*> subReports;
    band->GetSubReports(subReports);
    for (TppComponent* subReport : subReports)
      if (TppCustomReport* child = ppAsSubReport(subReport)->GetChildReport()) child->SetParentReport(this);
  }
  for (TppGroup* group : std::vector<TppGroup*>(source->groups_)) {
    // Brings the group's header and footer bands along, which is why they were skipped in the loop
    // above.
    group->SetReport(this);
    if (group->Owner() != Owner()) group->ChangeOwner(Owner());
  }
  Reset();
}

void TppCustomReport::DefineProperties(TFiler& aFiler) {
  inherited::DefineProperties(aFiler);
  // When there is an ancestor layout, a value is written only where it differs from the one
  // inherited.
  const auto* ancestor = dynamic_cast<const TppCustomReport*>(aFiler.Ancestor);
  const Integer width = mmColumnWidth_;
  aFiler.DefineProperty(
      "mmColumnWidth",
      [this](TReader& aReader) {
        const Integer value = ppReadIntegerValue(aReader);
        // A negative width in a stream is refused with an error, whereas SetmmColumnWidth turns it
        // into 0.
        if (value < 0) throw EReadError(Format(msg::InvalidPropertyValueFor, {value, "mmColumnWidth"}));
        mmColumnWidth_ = value;
      },
      [width](TWriter& aWriter) { aWriter.WriteInteger(width); },
      !ancestor || ancestor->mmColumnWidth_ != width);
  // Legacy values, read and never written: an old UserName (the report's is
  // fixed) and the old ruler unit, which becomes Units when it names one.
  // The master pipeline by name: resolved after loading, whichever order
  // the pipeline and the report are read in.
  bool writePipeline = dataPipeline_ != nullptr;
  if (ancestor) {
    const std::string mine = dataPipeline_ ? dataPipeline_->GetName() : std::string();
    const std::string theirs = ancestor->dataPipeline_ ? ancestor->dataPipeline_->GetName() : std::string();
    writePipeline = mine != theirs;
  }
  const std::string pipelineName = dataPipeline_ ? dataPipeline_->GetName() : std::string();
  // An identifier cannot be empty, so this form is written only for a named pipeline. Both forms
  // are read into the same pending name.
  aFiler.DefineProperty(
      "DataPipeline", [this](TReader& aReader) { pendingPipelineName_ = aReader.ReadIdent(); },
      [pipelineName](TWriter& aWriter) { aWriter.WriteIdent(pipelineName); }, writePipeline && !pipelineName.empty());
  // This form can also carry an empty name. If the ancestor has a pipeline and this report has
  // none, the names differ and an empty string is written, which records that the pipeline was
  // removed.
  aFiler.DefineProperty(
      "DataPipelineName", [this](TReader& aReader) { pendingPipelineName_ = aReader.ReadString(); },
      [pipelineName](TWriter& aWriter) { aWriter.WriteString(pipelineName); }, writePipeline);
  // The value is read and thrown away, so that the reader moves on to the next property.
  aFiler.DefineProperty("UserName", [](TReader& aReader) { aReader.ReadString(); }, nullptr, false);
  aFiler.DefineProperty(
      "RulerUnits",
      [this](TReader& aReader) {
        const std::string unit = aReader.ReadIdent();
        // Unit names other than these three are ignored, and Units stays as it was.
        if (SameText(unit, "utPixels")) SetUnits(utScreenPixels);
        else if (SameText(unit, "utInches")) SetUnits(utInches);
        else if (SameText(unit, "utMillimeters")) SetUnits(utMillimeters);
      },
      nullptr, false);
}

// ---- unit registration ----------------------------------------------------------------------------------

namespace {
// A static object, so the class is registered before main starts and taken out again at program
// exit. Streams and GetClass find classes by name and depend on this.
struct TppCustomReportRegistration {
  TppCustomReportRegistration() { RegisterClasses({TppCustomReport::StaticClass()}); }
  ~TppCustomReportRegistration() { UnRegisterClass(TppCustomReport::StaticClass()); }
} customReportRegistration;
}  // namespace
