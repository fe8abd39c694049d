/*
 * Prints a whole child report at the place of one component in a parent report's band.
 * GenerateContents picks the way: in the band's space and on over further parent pages, in a frame
 * of fixed height, or as section pages that replace the parent's page. Each way drives the child
 * engine one page at a time through RequestChildPage; CreateDrawCommand or PlaceSectionPage then
 * hands the output to the parent. A run can span pages, so its position is saved in a record per
 * parent page and restored before a page is generated again. Between requests the child engine
 * stays marked as generating, and ResetChildEngine releases it.
 */
#include "report/generation/report/ppSubRpt.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppOutlineNodeCreator.h"
#include "report/generation/report/ppReport.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStringIds.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/devices/ppPrnDev.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// One record holds the stretch fields of the base class and the fields at these offsets, so a new
// or moved field must stay clear of both and end below 48. The integers are spaced four apart, as
// the page number at 32 and the page count at 36 show. WriteRecord, ReadRecord and ApplyRunRecords
// must agree on them.
constexpr Integer kSubReportRecordSize = 48;
constexpr Integer kOffKeptTogether = 2;
constexpr Integer kOffSectionStarted = 10;
constexpr Integer kOffExpansionCount = 12;
constexpr Integer kOffInProgress = 16;
constexpr Integer kOffOverflowPage = 24;
constexpr Integer kOffComplete = 28;
constexpr Integer kOffPageNo = 32;
constexpr Integer kOffPageCount = 36;
constexpr Integer kOffPageCountKnown = 40;

// Band kinds (TppBandType numbering) of a child's default band set.
const std::vector<Integer> kChildBands{1, 4, 7};     // title, detail, summary
const std::vector<Integer> kSectionBands{0, 4, 8};   // header, detail, footer

// Answers nullptr for a missing report, a missing engine and an engine that is no TppEngine alike,
// so callers need a single test before they use the members TppEngine adds.
TppEngine* EngineOf(const TppCustomReport* aReport) {
  return aReport ? dynamic_cast<TppEngine*>(aReport->GetEngine()) : nullptr;
}

// Between two page requests the child engine stands guarded as generating,
// so that nothing else runs it: a reset clears the guard first.
void ResetChildEngine(TppCustomReport* aReport) {
  TppCustomEngine* engine = aReport ? aReport->GetEngine() : nullptr;
  if (!engine) return;
  engine->SetGenerating(false);
  engine->Reset();
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppSubReport, TppStretchable, [](TClassBuilder<TppSubReport>& b) {
  using T = TppSubReport;
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("DataPipeline", &T::GetDataPipeline, [](T* t, TppDataPipeline* v) { t->SetDataPipeline(v); })
      .NotStored();
  b.Property("DrillDownComponent", &T::GetDrillDownComponent, &T::SetDrillDownComponent);
  b.Property("ExpandAll", &T::GetExpandAll, &T::SetExpandAll).Default(0);
  b.Property("KeepTogether", &T::GetKeepTogether, &T::SetKeepTogether).Default(0);
  b.Property("NewPrintJob", &T::GetNewPrintJob, &T::SetNewPrintJob).Default(0);
  b.Property("OutlineSettings", &T::GetOutlineSettings, &T::SetOutlineSettings);
  b.Property("ParentPrinterSetup", &T::GetParentPrinterSetup, &T::SetParentPrinterSetup).Default(1);
  b.Property("ParentWidth", &T::GetParentWidth, [](T* t, const bool& v) { t->SetParentWidth(v); }).Default(1);
  b.Property("PrintBehavior", &T::GetPrintBehavior, &T::SetPrintBehavior).Default(pbChild);
  b.Property("ResetPageNo", &T::GetResetPageNo, &T::SetResetPageNo).Default(1);
  b.Property("ShiftRelativeTo", &T::GetShiftRelativeTo, [](T* t, TppStretchable* v) { t->SetShiftRelativeTo(v); });
  b.Property("TraverseAllData", &T::GetTraverseAllData, &T::SetTraverseAllData).Default(0);
  b.Property("UserName", &T::GetUserName, [](T* t, const std::string& v) { t->SetUserName(v); });
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  ppDescribeStretchableViews(b, true);
})

TppSubReport::TppSubReport(TComponent* aOwner)
    : TppStretchable(aOwner),
      expansions_(std::make_unique<TStringList>()),
      outlineSettings_(std::make_unique<TppOutlineSettings>(this)) {
  SetCacheRecordSize(kSubReportRecordSize);
  TppPrintable::SetParentWidth(true);
  SetmmHeight(ppToMMThousandths(utScreenPixels, true, nullptr, 19));
  SetStretch(true);
  // Without this event in the set EventNotify would not get the end of a parent page, and
  // PageEnded could not close a section's print job or give the page back to the parent.
  TppEventSet events = GetEventSet();
  events.Include(evEnginePageFinished);
  SetEventSet(events);
}

TppSubReport::~TppSubReport() {
  // The handlers sit on another component that may outlive this one, so they come off first, while
  // drillDownComponent_ is still valid.
  InstallDrillDownHandlers(false);
  expansions_->Clear();
  if (printerDevice_) {
    TppPrinterDevice* device = printerDevice_;
    printerDevice_ = nullptr;
    device->Free();
  }
  if (report_) {
    TppChildReport* child = report_;
    // The field is cleared and the notification removed before the child is freed, so that its
    // destruction does not come back through Notify and mark the layout of a dying subreport as
    // changed.
    report_ = nullptr;
    RemoveNotify(child);
    child->Free();
  }
}

TppCustomReport* TppSubReport::GetReportAsCustom() const { return report_; }

bool TppSubReport::Reading() const { return IsReadingOrLoading(); }

TppCustomReport* TppSubReport::GetParentReport() const { return TppComponent::GetReport(); }

TppCustomReport* TppSubReport::GetMainReport() const { return TppComponent::GetMainReport(); }

// ---- the child report ------------------------------------------------------------------------

void TppSubReport::CreateReport(TppCustomReport* aMasterReport) {
  // A subreport keeps the child it has; a second call does nothing. The master report owns the new
  // child, while this subreport becomes its parent, and it is SetParent that brings the child into
  // report_. ChooseDefaultBands works on report_ and so has to come after it.
  if (!aMasterReport || report_) return;
  auto* child = dynamic_cast<TppChildReport*>(ppCreateComponent(aMasterReport, TppChildReport::StaticClass()));
  if (!child) return;
  child->SetParent(this);
  if (aMasterReport->GetPrinterSetup() && child->GetPrinterSetup())
    child->GetPrinterSetup()->Assign(aMasterReport->GetPrinterSetup());
  child->SetUnits(GetUnits());
  child->SetDataPipeline(GetDataPipeline());
  ChooseDefaultBands();
}

void TppSubReport::SetReport(TppChildReport* aReport) {
  if (aReport == report_) return;
  // The old child is let go, not freed. report_ is cleared first, so that calls coming back during
  // the release find no child. Its engine may still be guarded as generating from an unfinished
  // run, which is why it is reset before it stands alone.
  if (TppChildReport* old = report_) {
    report_ = nullptr;
    ResetChildEngine(old);
    RemoveNotify(old);
    old->SetParentReport(nullptr);
    old->SetPrintingAsSubReport(false);
  }
  report_ = aReport;
  if (!report_) return;
  AddNotify(report_);
  report_->SetParentReport(GetParentReport());
  if (!Reading()) LanguageChanged();
}

void TppSubReport::ChooseDefaultBands() {
  // A fixed frame gets the same set as a section, with header and footer, because its child is
  // laid out as a page. A child in the band flows between the parent's rows and gets title and
  // summary instead.
  if (report_) report_->SetDefaultBands(printBehavior_ == pbChild ? kChildBands : kSectionBands);
}

void TppSubReport::DefineProperties(TFiler& aFiler) {
  TppStretchable::DefineProperties(aFiler);
  // An old layout's caption: read and dropped.
  aFiler.DefineProperty("Caption", [](TReader& r) { r.ReadString(); }, nullptr, false);
}

void TppSubReport::Loaded() {
  TppStretchable::Loaded();
  // The child streamed inside the subreport knows its parent report now.
  if (report_ && GetParentReport() && report_->GetParentReport() != GetParentReport())
    report_->SetParentReport(GetParentReport());
}

void TppSubReport::SetBand(TppBand* aBand) {
  TppStretchable::SetBand(aBand);
  // The parent report is found through the band, so a new band can mean a new parent report. When
  // the subreport leaves its band and there is no report, the child keeps the parent it had.
  TppCustomReport* report = GetParentReport();
  if (report_ && report && report_->GetParentReport() != report) report_->SetParentReport(report);
}

void TppSubReport::ChangeOwner(TComponent* aNewOwner) {
  // The old owner is read before the inherited call replaces it. The child moves along when both
  // had the same owner; a child owned by something else stays there.
  const TComponent* oldOwner = Owner();
  TppStretchable::ChangeOwner(aNewOwner);
  if (report_ && report_->Owner() == oldOwner) report_->ChangeOwner(aNewOwner);
}

void TppSubReport::SetDataPipeline(TppDataPipeline* aValue) {
  if (aValue == GetDataPipeline()) return;
  TppStretchable::SetDataPipeline(aValue);
  DesignRepaint();
  if (report_) report_->SetDataPipeline(aValue);
}

std::string TppSubReport::GetCaption() const {
  if (TppDataPipeline* pipeline = GetDataPipeline()) return GetUserName() + ": " + pipeline->GetUserName();
  return GetUserName() + ": " + ppLoadStr(kStrNoDataPipeline);
}

std::string TppSubReport::GetDescription() const { return GetCaption(); }

void TppSubReport::SetUnits(TppUnitType aValue) {
  // Only a change of unit reaches the child: joining a band of the same unit
  // (a template's bands moving into their report) leaves the child's own
  // unit, and with it its paper size, as stored.
  const bool changed = aValue != GetUnits();
  TppStretchable::SetUnits(aValue);
  if (changed && report_ && !Reading()) report_->SetUnits(aValue);
}

void TppSubReport::LanguageChanged() {
  if (!report_) return;
  // The language is set first, so that LanguageChanged then works with the parent's language.
  if (TppCustomReport* report = GetParentReport()) report_->SetLanguage(report->GetLanguage());
  report_->LanguageChanged();
}

void TppSubReport::ReplaceDataFieldName(TppDataPipeline* aPipeline, const std::string& aOldName,
                                        const std::string& aNewName) {
  TppStretchable::ReplaceDataFieldName(aPipeline, aOldName, aNewName);
  if (report_) report_->RenameDataField(aPipeline, aOldName, aNewName);
}

void TppSubReport::ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) {
  TppStretchable::ReplaceDataPipeline(aPipeline, aUserName);
  if (report_) report_->ReplaceDataPipeline(aPipeline, aUserName);
}

void TppSubReport::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppStretchable::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove || !aCommunicator) return;
  if (aCommunicator == drillDownComponent_) drillDownComponent_ = nullptr;
  // The child report freed on its own: the parent's pages made with it are
  // generated again without it.
  if (aCommunicator == report_) {
    report_ = nullptr;
    if (!ComponentState().Contains(csDestroying)) LayoutChanged();
  }
}

void TppSubReport::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppStretchable::EventNotify(aCommunicator, aEventID, aParams);
  // The event comes from the parent engine, to which ProduceSectionPage adds this subreport when
  // it has produced a page.
  if (aEventID == evEnginePageFinished) PageEnded();
}

// ---- settings --------------------------------------------------------------------------------

void TppSubReport::SetPrintBehavior(TppPrintBehaviorType aValue) {
  if (aValue == pbSection && GetRegion())
    throw EInvalidPropertyError("A subreport inside a region cannot print as sections.");
  NotifyDesignerProperty("PrintBehavior");
  printBehavior_ = aValue;
  // A child in the band grows with its data, while a fixed frame keeps its height and cannot be
  // kept together. The settings below are left alone during reading, so that stored values are not
  // replaced by those of the mode.
  SetStretch(aValue == pbChild);
  if (aValue == pbFixed) SetKeepTogether(false);
  if (Reading()) return;
  if (aValue == pbFixed) SetmmStopPosition(0);
  if (aValue == pbSection) {
    SetDrillDownComponent(nullptr);
    TppPrintable::SetParentWidth(true);
    TppStretchable::SetShiftRelativeTo(nullptr);
  }
  ChooseDefaultBands();
  DesignChanged();
  LayoutChanged();
}

void TppSubReport::SetNewPrintJob(bool aValue) {
  // Switching this off does not bring the former print behavior back: the subreport stays a
  // section until PrintBehavior is set.
  newPrintJob_ = aValue;
  // Straight to sections, without the writer's other effects; a subreport
  // inside a region stays as it is (sections are not printed there).
  if (aValue && !GetRegion()) {
    printBehavior_ = pbSection;
    SetStretchOnly(false);
  }
  DesignChanged();
  LayoutChanged();
}

void TppSubReport::SetResetPageNo(bool aValue) {
  // Page numbering can be chosen for sections alone. While a stream is read the value is accepted
  // in any mode.
  if (printBehavior_ != pbSection && !Reading()) return;
  resetPageNo_ = aValue;
}

void TppSubReport::SetShiftRelativeTo(TppStretchable* aValue) {
  // A section prints whole pages and cannot shift with another component or have a width of its
  // own. Just the conflicting values are refused, here and in SetParentWidth: nullptr and True
  // still pass, and so do stored values during reading.
  if (aValue && printBehavior_ == pbSection && !Reading()) return;
  TppStretchable::SetShiftRelativeTo(aValue);
}

void TppSubReport::SetParentWidth(bool aValue) {
  if (!aValue && printBehavior_ == pbSection && !Reading()) return;
  TppStretchable::SetParentWidth(aValue);
}

void TppSubReport::SetRegion(TppComponent* aRegion) {
  TppStretchable::SetRegion(aRegion);
  // Sections are not printed inside a region, so a section that joins one turns into a fixed
  // frame. SetPrintBehavior refuses the opposite order, a region's subreport becoming a section,
  // with an exception.
  if (aRegion && printBehavior_ == pbSection) SetPrintBehavior(pbFixed);
}

void TppSubReport::SetParentPrinterSetup(bool aValue) {
  parentPrinterSetup_ = aValue;
  DesignChanged();
  TppCustomReport* report = GetParentReport();
  // The child receives a copy, not a shared setup, and an equal one is not assigned again.
  // Switching the flag off leaves the child with the values it last had.
  if (aValue && report_ && report && report->GetPrinterSetup() && report_->GetPrinterSetup() &&
      !report_->GetPrinterSetup()->IsEqual(report->GetPrinterSetup()))
    report_->GetPrinterSetup()->Assign(report->GetPrinterSetup());
}

void TppSubReport::SetTraverseAllData(bool aValue) {
  traverseAllData_ = aValue;
  LayoutChanged();
}

void TppSubReport::SetExpandAll(bool aValue) {
  expandAll_ = aValue;
  // With expandAll_ set, DrillDownExpanded no longer looks at the list, so the keys are dropped
  // and the click handlers come off. Switched off again, it starts with every run collapsed.
  if (!Reading()) {
    expansions_->Clear();
    InstallDrillDownHandlers(!aValue);
  }
  DesignChanged();
  LayoutChanged();
}

TppComponent* TppSubReport::GetDrillDownComponent() const {
  // A component that left the band is no drill-down of this subreport.
  if (drillDownComponent_ && !ComponentState().Contains(csWriting) && drillDownComponent_->GetBand() != GetBand() &&
      !Reading())
    const_cast<TppSubReport*>(this)->SetDrillDownComponent(nullptr);
  return drillDownComponent_;
}

void TppSubReport::SetDrillDownComponent(TppComponent* aValue) {
  if (aValue == drillDownComponent_) return;
  if (aValue && printBehavior_ != pbChild && !Reading())
    throw EInvalidPropertyError("Only a subreport printing as a child can be a drill-down.");
  // The handlers are taken off while the field still names the old component, since
  // InstallDrillDownHandlers works on the field. The new component gets none here: Initialize
  // installs them. That also covers the loop below, where another subreport giving up the same
  // component clears that component's handlers.
  if (drillDownComponent_) {
    InstallDrillDownHandlers(false);
    RemoveNotify(drillDownComponent_);
  }
  drillDownComponent_ = aValue;
  if (!aValue) {
    DesignChanged();
    LayoutChanged();
    return;
  }
  AddNotify(aValue);
  // One drill-down component serves one subreport of the band.
  if (TppBand* band = GetBand())
    for (Integer i = 0; i < band->GetObjectCount(); ++i)
      if (auto* other = dynamic_cast<TppSubReport*>(band->GetObject(i)))
        if (other != this && other->drillDownComponent_ == aValue) other->SetDrillDownComponent(nullptr);
  DesignChanged();
  LayoutChanged();
}

void TppSubReport::SetOutlineSettings(TppOutlineSettings* aValue) {
  if (aValue) outlineSettings_->Assign(aValue);
}

// ---- drill-down --------------------------------------------------------------------------------

std::string TppSubReport::CurrentReportKey() const {
  // Empty for a subreport directly in the main report. Deeper down the key of the holding report
  // is the prefix, so that run 0 inside one parent run is not taken for run 0 inside another.
  TppCustomReport* report = GetParentReport();
  std::string key;
  if (report && report->GetMainReport() != report) report->GetExpansionKey(key);
  return key;
}

std::string TppSubReport::CurrentExpansionKey() const {
  // The key identifies one run by its number. Under the main report with expansionCount_ 2 it is
  // seven spaces and "2". It is correct while that run is generated, which is why the count
  // belongs to the page record.
  return CurrentReportKey() + Format("%8d", {expansionCount_});
}

bool TppSubReport::DrillDownExpanded() const {
  // False also when there is no drill-down component at all. Callers that want to know whether the
  // child is collapsed must therefore ask IsDrillDown first, as GenerateChildInBand and
  // CreateDrawCommand do.
  if (!IsDrillDown()) return false;
  return expandAll_ || expansions_->IndexOf(CurrentExpansionKey()) >= 0;
}

Integer TppSubReport::GetExpansionCount() const { return expansions_->GetCount(); }

std::string TppSubReport::GetExpansion(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= expansions_->GetCount()) return {};
  return expansions_->GetStrings(aIndex);
}

void TppSubReport::InstallDrillDownHandlers(bool aInstall) {
  TppComponent* component = drillDownComponent_;
  if (!component) return;
  if (!aInstall) {
    // The component has one slot for each of the two events: installing replaces the handler
    // there, and removing leaves both empty.
    component->SetOnDrawCommandCreate(nullptr);
    component->SetOnDrawCommandClick(nullptr);
    return;
  }
  // The handlers reach the subreport only while it lives.
  std::shared_ptr<TppPrintable*> self = GetSelfReference();
  component->SetOnDrawCommandCreate(TppDrawCommandEvent([self](TObject* aSender, TObject* aCommand) {
    if (*self) static_cast<TppSubReport*>(*self)->DrillDownCommandCreate(aSender, aCommand);
  }));
  component->SetOnDrawCommandClick(TppDrawCommandEvent([self](TObject* aSender, TObject* aCommand) {
    if (*self) static_cast<TppSubReport*>(*self)->DrillDownCommandClick(aSender, aCommand);
  }));
}

void TppSubReport::DrillDownCommandCreate(TObject*, TObject* aDrawCommand) {
  // The key is stored in the command now because by the time of a click expansionCount_ has moved
  // on to other runs.
  if (auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand)) command->SetExpansionKey(CurrentExpansionKey());
}

void TppSubReport::DrillDownCommandClick(TObject*, TObject* aDrawCommand) {
  auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand);
  // A click toggles the run: a key not in the list is added and the run expands, a key already
  // there is removed and it collapses. Clicks during printing change nothing, as the pages being
  // made depend on this list.
  if (!command || IsPrinting()) return;
  const Integer index = expansions_->IndexOf(command->GetExpansionKey());
  if (index < 0)
    expansions_->Add(command->GetExpansionKey());
  else
    expansions_->Delete(index);
  command->SetRedrawPage(true);
  // The pages from the clicked one on are generated again.
  auto* main = dynamic_cast<TppReport*>(GetMainReport());
  if (main) {
    // With two passes the caches are cleared completely and the engine is reset, because a run
    // that opens or closes changes what the first pass found out about the whole report.
    if (main->GetPassSetting() == psTwoPass) {
      main->ClearPageCaches();
      if (main->GetEngine()) main->GetEngine()->Reset();
    } else {
      // A click on page 5 keeps pages 1 to 4. Page 1, or a command that has no page, gives 0, and
      // nothing is kept; std::max stops the count from going below that.
      Integer page = 0;
      if (TppPage* clicked = command->GetPage()) page = clicked->GetAbsolutePageNo();
      main->TruncatePageCache(std::max<Integer>(page - 1, 0));
    }
  }
  expansionsChanged_ = true;
}

// ---- generation ------------------------------------------------------------------------------

void TppSubReport::Initialize() {
  TppStretchable::Initialize();
  overflowPageNo_ = 0;
  // A job that failed or was cancelled may have left a section's job open.
  DropPrinterDevice(true);
  if (!report_) return;
  // Only the main report runs passes, and rows in the band have no page of
  // their own: both hold for this run only (the engine reads them), the
  // child's layout stays as stored.
  report_->SetPrintingAsSubReport(true);
  report_->SetPageBandsHidden(printBehavior_ == pbChild);
  if (printBehavior_ != pbSection) {
    if (IsDrillDown()) {
      // The handlers go on at the start of a run, not when the component is assigned. With
      // expandAll_ there is nothing to toggle, so none are installed.
      expansionsChanged_ = false;
      if (!expandAll_) InstallDrillDownHandlers(true);
    }
  }
  // A fixed frame over all its data stretches from page to page, its band
  // keeping its height.
  if (printBehavior_ == pbFixed && traverseAllData_) SetStretchOnly(true);
  if (printBehavior_ == pbSection) {
    // PageEnded uses this to decide whether the page it gives back belongs directly to the main
    // report.
    TppCustomReport* report = GetParentReport();
    parentIsMainReport_ = report && report->GetMainReport() == report;
  }
  if (TppEngine* engine = EngineOf(report_)) {
    // The mask covers all sixteen bits, so no section state of an earlier run survives into this
    // one. The engine is initialised before the child's objects.
    engine->ExcludeEngineState(0xFFFF);
    engine->Initialize();
  }
  report_->InitializeObjects();
}

void TppSubReport::DropPrinterDevice(bool aCancel) {
  TppPrinterDevice* device = printerDevice_;
  if (!device) return;
  // The field is cleared first, so a call coming back in finds no device and cannot free it twice.
  // The scope guard frees the device even when CancelJob or EndJob throws.
  printerDevice_ = nullptr;
  const auto freeDevice = ScopeExit([device] { device->Free(); });
  if (aCancel)
    device->CancelJob();
  else
    device->EndJob();
}

void TppSubReport::GenerateOnPage() {
  // Hidden meanwhile: a pending child run or section is dropped, so that
  // the band and the parent's pages go on without it.
  if (!GetVisible() && (GetOverFlow() || sectionStarted_)) {
    // AbandonSection does nothing for a run in the band, where no section was started, so the
    // progress and overflow flags are cleared here as well.
    AbandonSection();
    childInProgress_ = false;
    SetOverFlow(false);
  }
  TppStretchable::GenerateOnPage();
}

void TppSubReport::AbandonSection() {
  // Without a started section or a produced page there is no state to give back. pageProduced_ is
  // left as it is: PageEnded still needs it to restore the parent's page and clears it there.
  if (!sectionStarted_ && !pageProduced_) return;
  sectionStarted_ = false;
  childInProgress_ = false;
  ExcludeSectionState(esSectionWaiting | esSectionProducing | esSectionFinished);
  if (auto* band = dynamic_cast<TppCustomBand*>(GetBand())) band->SetPrintingSection(false);
}

// Runs are numbered from 0 again, so that the keys in expansions_ match the same runs when the
// report is generated once more.
void TppSubReport::Prepare() { expansionCount_ = 0; }

void TppSubReport::ResetGenerationState() {
  TppStretchable::ResetGenerationState();
  DropPrinterDevice(true);
  sectionStarted_ = false;
  childInProgress_ = false;
  childComplete_ = false;
  pageProduced_ = false;
  sectionEndsOnPage_ = false;
  childPageNo_ = 1;
  childPageCount_ = 0;
  childPageCountKnown_ = false;
  if (printBehavior_ == pbSection) {
    // Stays True when every object of the band is a section subreport. A single label beside it
    // makes it False, and StartSection then lets the section wait for the next page instead of
    // replacing the page the label is on.
    allSections_ = true;
    if (TppBand* band = GetBand())
      for (Integer i = 0; i < band->GetObjectCount(); ++i) {
        auto* other = dynamic_cast<TppSubReport*>(band->GetObject(i));
        if (!other || other->GetPrintBehavior() != pbSection) allSections_ = false;
      }
  }
  if (TppEngine* engine = EngineOf(report_)) engine->Initialize();
}

void TppSubReport::BandPrintStarting() {
  TppStretchable::BandPrintStarting();
  // GenerateContents sets this again if the subreport really generates in this band;
  // BandPrintEnding reads it to tell a generated run from a skipped one.
  generating_ = false;
}

void TppSubReport::BandPrintEnding() {
  TppStretchable::BandPrintEnding();
  // Undoes the temporary stop position of CalcPrintTop. The flag keeps a band that never changed
  // it from receiving an old saved value.
  if (restoreStopPosition_) {
    SetmmStopPosition(savedStopPosition_);
    restoreStopPosition_ = false;
  }
  // A run is counted when it ends, not on each page: a child spread over three parent pages counts
  // once, on the third. Sections are counted in EndSectionRun.
  if (printBehavior_ != pbSection && generating_ && childComplete_) ++expansionCount_;
  // A section that waits or produces but was not generated in this band
  // (hidden meanwhile, say) gives the page back to its parent.
  if (printBehavior_ == pbSection && !generating_ && sectionStarted_) AbandonSection();
}

Integer TppSubReport::CalcPrintTop() {
  if (!(printBehavior_ == pbFixed && traverseAllData_)) return TppStretchable::CalcPrintTop();
  SetOverFlow(false);
  const Integer top = TppStretchable::CalcPrintTop();
  // The frame is limited to its own height by a temporary stop position. With a top of 20000 and a
  // height of 50000 the stop is 70000; a page bottom of 200000 is brought up to 70000 less the
  // bottom offset, while one of 60000 stays and gives the child less room. The real stop position
  // is kept for BandPrintEnding.
  savedStopPosition_ = GetmmStopPosition();
  restoreStopPosition_ = true;
  SetmmStopPosition(GetmmHeight() + top);
  if (GetmmStopPosition() < GetPageBottom()) SetPageBottom(GetmmStopPosition() - GetmmBottomOffset());
  return top;
}

void TppSubReport::GenerateContents() {
  generating_ = true;
  auto* main = dynamic_cast<TppReport*>(GetMainReport());
  TppCustomReport* previous = main ? main->GetActiveReport() : nullptr;
  // The main report names the child as active while it generates. The previous value, not nullptr,
  // is put back on both ways out, because with nested subreports an outer child is still
  // generating.
  if (main) main->SetActiveReport(report_);
  try {
    if (!report_) {
      // The child went (freed meanwhile): nothing prints, and no section
      // state of its stays behind to hold the parent's pages.
      AbandonSection();
      SetSpaceUsed(0);
      SetOverFlow(false);
    } else if (printBehavior_ == pbChild || (printBehavior_ == pbFixed && traverseAllData_)) {
      GenerateChildInBand();
    } else if (printBehavior_ == pbFixed) {
      GenerateFixedChild();
    } else {
      GenerateSection();
    }
  } catch (...) {
    if (main) main->SetActiveReport(previous);
    throw;
  }
  if (main) main->SetActiveReport(previous);
}

void TppSubReport::StartChildRun(Integer aPageCount) {
  // Puts the run at its first page. overflowPageNo_ at 0 tells the child engine that no page is
  // cached yet, and the reset removes the position a former run left in it.
  childInProgress_ = true;
  childPageCountKnown_ = false;
  childComplete_ = false;
  childPageNo_ = 1;
  childPageCount_ = aPageCount;
  overflowPageNo_ = 0;
  ResetChildEngine(report_);
}

void TppSubReport::RequestChildPage(Integer aWidth, Integer aHeight) {
  TppEngine* engine = EngineOf(report_);
  if (!engine) return;
  // Inside the band the child lays out on the subreport's own space, without
  // margins. The child's printer setup is its stored layout: it gets its
  // page back after the request.
  TppPageDef* def = aWidth > 0 ? engine->GetPageDef() : nullptr;
  TppPageDef stored;
  // A width above 0 means printing inside the band. Without one, def is nullptr and the child
  // keeps its own paper and margins, as a section needs. The stored copy is taken before the first
  // change, so that putBack can return the exact layout.
  if (def) {
    stored.Assign(def);
    def->SetmmHeight(aHeight);
    def->SetmmWidth(aWidth);
    def->SetmmMarginLeft(0);
    def->SetmmMarginRight(0);
    def->SetmmMarginTop(0);
    def->SetmmMarginBottom(0);
  }
  TppEngineCallbacks& callbacks = engine->Callbacks();
  // The child's states live in the main report's page cache, saved with
  // the parent's pages: the child engine must not use that cache itself.
  auto restore = std::move(callbacks.RestorePage);
  auto reset = std::move(callbacks.CacheReset);
  auto save = std::move(callbacks.SavePage);
  auto cached = std::move(callbacks.CachedPageCount);
  callbacks.RestorePage = nullptr;
  callbacks.CacheReset = nullptr;
  callbacks.SavePage = nullptr;
  // Follows the run: for the first page the answer is 0; when page 1 has overflowed, page 2 is
  // requested with 1 page reported as cached.
  callbacks.CachedPageCount = [this] { return overflowPageNo_; };
  // Has to run on success and on failure alike. Otherwise the child engine would lose its
  // callbacks and the child's printer setup would keep the subreport's size with zero margins. It
  // runs once, since the callbacks are moved back and not copied.
  const auto putBack = [&] {
    if (def) def->Assign(&stored);
    callbacks.RestorePage = std::move(restore);
    callbacks.CacheReset = std::move(reset);
    callbacks.SavePage = std::move(save);
    callbacks.CachedPageCount = std::move(cached);
  };
  auto request = std::make_unique<TppPageRequest>();
  request->SetPageSetting(psSinglePage);
  request->SetPageRequested(childPageNo_);
  try {
    // The guard is lifted for this one request and set again afterwards. After a cancel it stays
    // off, as ResetChildEngine clears it.
    engine->SetGenerating(false);
    engine->RequestPage(request.get());
    if (engine->GetCancelled())
      ResetChildEngine(report_);
    else
      engine->SetGenerating(true);
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

void TppSubReport::GenerateChildInBand() {
  // An overflow with no child run in progress leaves nothing to continue here. A child moved over
  // to be kept together is the exception: its run was dropped on the former page and starts afresh
  // now.
  if (!childInProgress_ && GetOverFlow() && !GetKeptTogether()) return;
  TppCustomEngine* engine = report_->GetEngine();
  if (!engine) return;
  if (IsDrillDown() && !DrillDownExpanded()) {
    // A collapsed run takes no space but counts as complete, so BandPrintEnding still numbers it.
    // The keys of later runs therefore stay the same whether this one is open or closed.
    ResetChildEngine(report_);
    childComplete_ = true;
    SetOverFlow(false);
    SetSpaceUsed(0);
    return;
  }
  // The child's page is the parent's paper (the child's own setup, which
  // ParentPrinterSetup keeps equal to it, stays as stored).
  TppCustomReport* parent = GetParentReport();
  if (parent && parent->GetPrinterSetup()) engine->GetPage()->SetPrinterSetup(parent->GetPrinterSetup());
  const TRect& rect = GetPrintRect();
  if (childInProgress_) {
    // A run that goes on may follow a restored page record, so the counts are given to the engine
    // again from the fields.
    engine->SetPageCountKnown(childPageCountKnown_);
    engine->SetAbsolutePageCount(childPageCount_);
  } else {
    StartChildRun(1);
  }
  const bool keep = ShouldKeepTogether() && printBehavior_ != pbFixed;
  RequestChildPage(rect.Right - rect.Left, rect.Bottom - rect.Top);
  // A subreport that stretches goes on over pages until the child reaches its last one. One that
  // does not stretch is finished after a single child page, however much data is left.
  if (CanStretch()) {
    childComplete_ = engine->GetLastPageReached();
    SetOverFlow(!childComplete_);
    SetSpaceUsed(engine->GetMaxBottom());
  } else {
    childComplete_ = true;
    SetOverFlow(false);
    SetSpaceUsed(GetmmHeight());
  }
  // When nothing was placed, childPageNo_ is not raised, so an overflow requests the same child
  // page again on the next parent page, with more room perhaps.
  if (GetSpaceUsed() <= 0) {
    overflowPageNo_ = 0;
  } else if (GetOverFlow()) {
    if (keep) {
      // The whole child moves to the next page: no space is used here, and clearing
      // childInProgress_ makes the next call start the run from its first page instead of its
      // second.
      SetKeptTogether(true);
      SetSpaceUsed(0);
      childInProgress_ = false;
      return;
    }
    // After the first child page overflows, page 2 is requested next and overflowPageNo_ holds 1,
    // the engine's absolute number of the page just made.
    ++childPageNo_;
    overflowPageNo_ = engine->GetAbsolutePageNo();
  }
  childPageCount_ = engine->GetAbsolutePageCount();
  childDataTraversed_ = engine->GetDataEnded() && engine->GetLastPageReached();
  if (childComplete_) childInProgress_ = false;
  if (!GetOverFlow()) SetKeptTogether(false);
}

void TppSubReport::GenerateFixedChild() {
  TppCustomEngine* engine = report_->GetEngine();
  if (!engine) return;
  TppCustomReport* parent = GetParentReport();
  if (parent && parent->GetPrinterSetup()) engine->GetPage()->SetPrinterSetup(parent->GetPrinterSetup());
  const TRect& rect = GetPrintRect();
  Integer height = GetmmHeight();
  // With a page bottom of 200000, a top of 180000 and a height of 50000 there is room for 20000,
  // so the frame waits. If the next page has its top at 170000, the room is 30000, and the frame
  // prints 30000 high.
  if (GetPageBottom() - rect.Top < height) {
    // Not room enough: the frame waits for the next page, once (the flag
    // goes into the page record). Taller than what that page leaves, it
    // prints what fits there instead of waiting for ever.
    if (!GetKeptTogether()) {
      SetKeptTogether(true);
      SetOverFlow(true);
      return;
    }
    height = std::max<Integer>(GetPageBottom() - rect.Top, 0);
  }
  SetKeptTogether(false);
  // A fixed frame starts a fresh run each time and asks for the first child page alone; what does
  // not fit on that page is not carried over. The width is the subreport's own, not that of the
  // print rectangle.
  StartChildRun(1);
  RequestChildPage(GetmmWidth(), height);
  childComplete_ = true;
  SetOverFlow(false);
  SetSpaceUsed(height);
  childPageCountKnown_ = engine->GetDataEnded() && engine->GetLastPageReached();
}

void TppSubReport::IncludeSectionState(Word aBits) {
  TppCustomReport* report = GetParentReport();
  if (!report) return;
  // Waiting goes through the report, and a child report passes it up, so the reports above learn
  // that a page must end first. The other bits of a nested section are set on the engine of the
  // report that holds it and go no further.
  if (aBits == esSectionWaiting || report->GetMainReport() == report)
    report->IncludeEngineState(aBits);
  else if (report->GetEngine())
    report->GetEngine()->IncludeEngineState(aBits);
}

void TppSubReport::ExcludeSectionState(Word aBits) {
  TppCustomReport* report = GetParentReport();
  if (!report) return;
  if (report->GetMainReport() == report)
    report->ExcludeEngineState(aBits);
  else if (report->GetEngine())
    report->GetEngine()->ExcludeEngineState(aBits);
}

void TppSubReport::GenerateSection() {
  SetSpaceUsed(0);
  TppEngine* parentEngine = EngineOf(GetParentReport());
  TppEngine* mainEngine = EngineOf(GetMainReport());
  TppEngine* engine = EngineOf(report_);
  auto* band = dynamic_cast<TppCustomBand*>(GetBand());
  if (!engine || !parentEngine || !mainEngine) return;
  // The first call may just announce the section: when StartSection answers False, the parent
  // finishes its page and the next call, with sectionStarted_ set, goes straight on to produce.
  // PlaceSectionPage must come before EndSectionRun, because the latter resets the engine whose
  // page is copied.
  if (!sectionStarted_ && !StartSection(band, parentEngine, mainEngine)) return;
  PrepareSectionRun(engine);
  EnterSectionProducing(band, parentEngine, engine);
  ProduceSectionPage(parentEngine, engine);
  if (pageProduced_) PlaceSectionPage(parentEngine, mainEngine, engine);
  if (childComplete_) EndSectionRun(engine);
}

bool TppSubReport::StartSection(TppCustomBand* aBand, TppEngine* aParentEngine, TppEngine* aMainEngine) {
  sectionStarted_ = true;
  SetOverFlow(true);
  for (Integer i = 0; i < report_->GetGroupCount(); ++i) {
    TppGroup* group = report_->GetGroup(i);
    // The section opens on a page of its own, so a group that wants a new page has its break
    // already. Without the mark its header would ask for another.
    if (group->GetNewPage())
      if (auto* header = group->GetHeaderBand()) header->SetAlreadyPageBreak(true);
  }
  const Integer pageNo = aMainEngine->GetAbsolutePageNo();
  // For a section this flag means that a new run has to be set up. With 7 as the highest page
  // generated, page 8 starts a new run, while page 5 is being made again and keeps the counts it
  // had.
  childInProgress_ = pageNo == 0 || pageNo > aMainEngine->GetHighestPageGenerated();
  childComplete_ = false;
  IncludeSectionState(esSectionWaiting);
  if (aBand) aBand->SetPrintingSection(true);
  const bool bandUsedSpace = aBand && aBand->GetSpaceUsed() > 0;
  // The section may take over the current page when nothing is on it yet and nothing else in the
  // band could still print there. Otherwise it stays in the waiting state set above.
  if (bandUsedSpace || aParentEngine->GetContentPrinted() || !allSections_) return false;
  // Page 1 while the count already stands at, say, 6 is the first page made again, not a new run.
  if (aMainEngine->GetAbsolutePageNo() == 1 && aMainEngine->GetAbsolutePageCount() > 1) childInProgress_ = false;
  return true;
}

void TppSubReport::PrepareSectionRun(TppEngine* aEngine) {
  // The flag is used up here, so the section's following pages take the lower branch and continue
  // the run instead of starting it over.
  if (childInProgress_) {
    childInProgress_ = false;
    childPageNo_ = 1;
    childPageCount_ = 0;
    overflowPageNo_ = 0;
    childPageCountKnown_ = false;
    childComplete_ = false;
    ResetChildEngine(report_);
    return;
  }
  if (childPageNo_ == 1) {
    // The run's first page generated again (the second pass, a page shown
    // again): the child's data opens afresh on the master it is for. The
    // positions the restored page record holds were taken when the previous
    // run ended, on the previous master.
    ResetChildEngine(report_);
    aEngine->Initialize();
  }
  aEngine->SetPageCountKnown(childPageCountKnown_);
  aEngine->SetAbsolutePageCount(childPageCount_);
}

void TppSubReport::EnterSectionProducing(TppCustomBand* aBand, TppEngine* aParentEngine, TppEngine* aEngine) {
  // Waiting gives way to producing. The tests on the parent engine keep the bits from being
  // changed again on the section's later pages.
  if (aParentEngine->GetEngineState() & esSectionWaiting) ExcludeSectionState(esSectionWaiting);
  if ((aParentEngine->GetEngineState() & esSectionProducing) == 0) IncludeSectionState(esSectionProducing);
  if (aBand) aBand->SetPrintingSection(true);
  // A section prints on the child's own paper. A run inside the band may have put the parent's
  // setup on this page, so it is compared and replaced.
  if (report_->GetPrinterSetup() && !aEngine->GetPage()->GetPrinterSetup()->IsEqual(report_->GetPrinterSetup()))
    aEngine->GetPage()->SetPrinterSetup(report_->GetPrinterSetup());
  aEngine->GetPage()->SetReport(report_);
}

void TppSubReport::ProduceSectionPage(TppEngine* aParentEngine, TppEngine* aEngine) {
  try {
    RequestChildPage();
  } catch (...) {
    // The section's own job goes with the failed run.
    DropPrinterDevice(true);
    AbandonSection();
    throw;
  }
  // A child page without draw commands is not placed, and PageEnded has no page to give back for
  // it.
  pageProduced_ = aEngine->GetPage()->DrawCommandCount() > 0;
  SetOverFlow(!aEngine->GetLastPageReached());
  SetSpaceUsed(aEngine->GetMaxBottom());
  childComplete_ = !GetOverFlow();
  if (childComplete_) {
    // Remembers until PageEnded that the section ended on this page. It covers just the current
    // page and is not part of the page record.
    sectionEndsOnPage_ = true;
    ExcludeSectionState(esSectionProducing);
    IncludeSectionState(esSectionFinished);
  }
  // A page that used no space leaves childPageNo_ unchanged, as in GenerateChildInBand; an
  // overflowing page raises it from 1 to 2 and keeps the number of the page just made.
  if (GetSpaceUsed() < 1) {
    overflowPageNo_ = 0;
  } else if (GetOverFlow()) {
    ++childPageNo_;
    overflowPageNo_ = aEngine->GetAbsolutePageNo();
  }
  childPageCount_ = aEngine->GetAbsolutePageCount();
  childPageCountKnown_ = aEngine->GetDataEnded() && aEngine->GetLastPageReached();
  if (generating_) UpdateEarlierRecords();
  // Asks the parent engine for its events, so that PageEnded runs when this page is finished.
  aParentEngine->AddEventNotify(this);
}

void TppSubReport::PlaceSectionPage(TppEngine* aParentEngine, TppEngine* aMainEngine, TppEngine* aEngine) {
  TppPage* page = aMainEngine->GetPage();
  // The page goes to the main engine even from a nested subreport, since that is the page being
  // published.
  page->Assign(aEngine->GetPage());
  // A section with a print job of its own starts it with its first page.
  if (newPrintJob_ && !printerDevice_)
    if (TppCustomReport* main = GetMainReport()) main->StartSectionPrintJob(report_->GetPrinterSetup(), printerDevice_);
  // The section goes on with the parent's numbers: its page 1 of 3 becomes 7 of 20 when the parent
  // stands there. Commands that depend on these numbers were made with the child's and must be
  // calculated again.
  if (!resetPageNo_) {
    page->SetPageNo(aParentEngine->GetPageNo());
    page->SetPageCount(aParentEngine->GetPageCount());
    page->RecalcDependentCommands(nullptr);
  }
}

void TppSubReport::EndSectionRun(TppEngine* aEngine) {
  // Counting has to wait until UpdateEarlierRecords has matched the saved records with the old
  // number. childComplete_ is left set, because PageEnded still reads it to close the section.
  ++expansionCount_;
  sectionStarted_ = false;
  childPageNo_ = 1;
  childPageCount_ = 0;
  overflowPageNo_ = 0;
  childPageCountKnown_ = false;
  ResetChildEngine(report_);
  aEngine->Initialize();
}

void TppSubReport::UpdateEarlierRecords() {
  TppCustomReport* main = GetMainReport();
  TppCustomEngine* mainEngine = main ? main->GetEngine() : nullptr;
  // Earlier records are updated while the report grows at its last page. When an older page is
  // made again, the saved values are already final and stay.
  if (!mainEngine || mainEngine->GetAbsolutePageNo() != mainEngine->GetAbsolutePageCount()) return;
  // The records this run's pages saved, backwards from the last saved page
  // while they belong to this run: those already known are not read again,
  // and none is written before the run ends (a page restored meanwhile
  // reads the values from here).
  const Integer last = GetCachePageCount();
  // Pending values are extended when they belong to the same run and the cache has not been cut
  // below them; otherwise the search goes back through the saved pages from the last one.
  const bool extends = runRecords_.Pending && runRecords_.ExpansionCount == expansionCount_ &&
                       runRecords_.LastPage <= last;
  const Integer known = extends ? runRecords_.LastPage : 0;
  TppCacheRecord record(GetCacheRecordSize());
  // Suppose pages 4 to 5 are pending and the last saved page is 7. Records 7 and 6 are read; if
  // both carry this run's number, first reaches 6, joins the known range, and 4 to 7 become
  // pending. If record 6 belongs to another run, the old range is written out and the new one is 7
  // alone.
  Integer first = last + 1;
  while (first > known + 1) {
    record.Clear();
    ReadCacheRecord(first - 1, record);
    if (record.GetInteger(kOffExpansionCount) != expansionCount_) break;
    --first;
  }
  if (extends && first == known + 1) {
    first = runRecords_.FirstPage;
  } else {
    WriteRunRecords(-1);
  }
  runRecords_.Pending = first <= last;
  runRecords_.ExpansionCount = expansionCount_;
  runRecords_.FirstPage = first;
  runRecords_.LastPage = last;
  runRecords_.InProgress = childInProgress_;
  runRecords_.PageCountKnown = childPageCountKnown_;
  runRecords_.OverflowPage = overflowPageNo_;
  runRecords_.PageCount = report_->GetAbsolutePageCount();
  // A run that ended gets no further values.
  if (childComplete_) WriteRunRecords(-1);
}

void TppSubReport::ApplyRunRecords(Integer aPage, TppCacheRecord& aRecord) const {
  // The number of the run is checked as well as the page range, so a record of another run is left
  // alone. Just the four values that are settled later are replaced; each page keeps its own child
  // page number and section flag.
  if (!runRecords_.Pending || aPage < runRecords_.FirstPage || aPage > runRecords_.LastPage ||
      aRecord.GetInteger(kOffExpansionCount) != runRecords_.ExpansionCount)
    return;
  aRecord.SetBoolean(kOffInProgress, runRecords_.InProgress);
  aRecord.SetBoolean(kOffPageCountKnown, runRecords_.PageCountKnown);
  aRecord.SetInteger(kOffOverflowPage, runRecords_.OverflowPage);
  aRecord.SetInteger(kOffPageCount, runRecords_.PageCount);
}

void TppSubReport::WriteRunRecords(Integer aPageCount) {
  if (!runRecords_.Pending) return;
  // A negative count writes the whole range. With pages 4 to 7 pending and a count of 6, pages 4
  // and 5 are written and the rest is dropped.
  const Integer last = aPageCount < 0 ? runRecords_.LastPage : std::min(runRecords_.LastPage, aPageCount - 1);
  TppCacheRecord record(GetCacheRecordSize());
  for (Integer page = runRecords_.FirstPage; page <= last; ++page) {
    record.Clear();
    ReadCacheRecord(page, record);
    ApplyRunRecords(page, record);
    WriteCacheRecord(page, record);
    ++recordsRewritten_;
  }
  // Cleared after the loop, because ApplyRunRecords does nothing once Pending is False.
  runRecords_.Pending = false;
}

void TppSubReport::PageEnded() {
  TppEngine* parentEngine = EngineOf(GetParentReport());
  // childComplete_ alone would not do, as a restored record can replace it; the finished state
  // goes even when the last child page was empty and was not placed.
  const bool sectionEnded = childComplete_ || sectionEndsOnPage_;
  sectionEndsOnPage_ = false;
  if (sectionEnded) ExcludeSectionState(esSectionFinished);
  if (!pageProduced_) return;
  pageProduced_ = false;
  TppCustomReport* main = GetMainReport();
  TppCustomEngine* mainEngine = main ? main->GetEngine() : nullptr;
  const bool done = mainEngine && mainEngine->GetDonePrinting();
  // A cancelled run cancels the section's own print job. The job ends normally with the section or
  // with the whole report, and otherwise stays open for the section's next page.
  if (mainEngine && mainEngine->GetCancelled())
    DropPrinterDevice(true);
  else if (sectionEnded || done)
    DropPrinterDevice(false);
  if (parentIsMainReport_ && parentEngine) {
    TppCustomReport* parent = GetParentReport();
    // PlaceSectionPage put the child's page over the main engine's, setup and report included. The
    // parent's own come back here, before its next page is laid out.
    if (parent->GetPrinterSetup()) parentEngine->GetPage()->SetPrinterSetup(parent->GetPrinterSetup());
    parentEngine->GetPage()->SetReport(parent);
  }
}

void TppSubReport::CreateDrawCommand(TppPage* aPage) {
  if (!report_ || !aPage) return;
  if (IsDrillDown() && !DrillDownExpanded()) return;
  // A section's commands reached the page in PlaceSectionPage and must not be moved a second time.
  if (printBehavior_ == pbSection) return;
  TppCustomEngine* engine = report_->GetEngine();
  if (!engine) return;
  TppPage* childPage = engine->GetPage();
  // The child laid out without margins: its commands are clipped to the
  // subreport's print rectangle, for a fixed frame too (its size alone would
  // place the clip at the page's corner).
  const TRect& rect = GetPrintRect();
  const TRect area = rect;
  // The child's commands move onto the parent's page.
  while (childPage->DrawCommandCount() > 0) {
    // SetPage takes the command off the child page, so index 0 is the next one each time and the
    // loop ends. A command at left 1000 in a rectangle that starts at 15000 lands at 16000.
    TppDrawCommand* command = childPage->DrawCommands(0);
    command->SetLeft(command->GetLeft() + rect.Left);
    command->SetTop(command->GetTop() + rect.Top);
    command->SetPagePrintableArea(area);
    command->SetPage(aPage);
  }
}

// ---- page state --------------------------------------------------------------------------------

void TppSubReport::WriteRecord(TppCacheRecord& aRecord) const {
  // Fields and offsets must mirror ReadRecord. generating_, pageProduced_ and sectionEndsOnPage_
  // are left out, as they matter within a single band or page.
  WriteStretchRecord(aRecord);
  aRecord.SetBoolean(kOffKeptTogether, GetKeptTogether());
  aRecord.SetBoolean(kOffSectionStarted, sectionStarted_);
  aRecord.SetInteger(kOffExpansionCount, expansionCount_);
  aRecord.SetBoolean(kOffInProgress, childInProgress_);
  aRecord.SetInteger(kOffOverflowPage, overflowPageNo_);
  aRecord.SetBoolean(kOffComplete, childComplete_);
  aRecord.SetInteger(kOffPageNo, childPageNo_);
  aRecord.SetInteger(kOffPageCount, childPageCount_);
  aRecord.SetBoolean(kOffPageCountKnown, childPageCountKnown_);
}

void TppSubReport::ReadRecord(const TppCacheRecord& aRecord) {
  ReadStretchRecord(aRecord);
  SetKeptTogether(aRecord.GetBoolean(kOffKeptTogether));
  sectionStarted_ = aRecord.GetBoolean(kOffSectionStarted);
  expansionCount_ = aRecord.GetInteger(kOffExpansionCount);
  childInProgress_ = aRecord.GetBoolean(kOffInProgress);
  overflowPageNo_ = aRecord.GetInteger(kOffOverflowPage);
  childComplete_ = aRecord.GetBoolean(kOffComplete);
  childPageNo_ = aRecord.GetInteger(kOffPageNo);
  childPageCount_ = aRecord.GetInteger(kOffPageCount);
  childPageCountKnown_ = aRecord.GetBoolean(kOffPageCountKnown);
}

void TppSubReport::SaveToCache(Integer aPage) {
  // A record saved again over one the run's values are pending for: the
  // values go into the records first, the new record replaces its own.
  if (runRecords_.Pending && aPage >= runRecords_.FirstPage && aPage <= runRecords_.LastPage) WriteRunRecords(-1);
  TppCacheRecord record(GetCacheRecordSize());
  WriteRecord(record);
  WriteCacheRecord(aPage, record);
}

void TppSubReport::RestoreFromCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  ReadCacheRecord(aPage, record);
  // The pending values go into the copy read here; the stored record is not changed until
  // WriteRunRecords. A restored page thus sees the run's later values at once.
  ApplyRunRecords(aPage, record);
  ReadRecord(record);
}

void TppSubReport::ClearCache(Integer aPageCount) {
  TppStretchable::ClearCache(aPageCount);
  // The pages kept get the values pending for them; the rest go.
  WriteRunRecords(aPageCount);
}

// ---- outline ---------------------------------------------------------------------------------

void TppSubReport::GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const {
  aList.clear();
  if (report_) report_->GetOutlineChildren(aList);
}

IppOutlineParticipant* TppSubReport::GetOutlineParent() const {
  TppCustomReport* main = GetMainReport();
  if (!main) return nullptr;
  auto* participant = dynamic_cast<IppOutlineParticipant*>(main);
  return participant ? TppCustomReport::FindOutlineParent(participant, this) : nullptr;
}

TClass TppSubReport::GetNodeCreatorClass() const { return TppOutlineReportNodeCreator::StaticClass(); }

void TppSubReport::OutlineSettingsChanged() {
  // A child report hands its reset on to the main report, so the whole report is reset, not just
  // this part.
  if (report_) report_->Reset();
}

// ---- script bridge ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppSubReportRTTI, TraTppStretchableRTTI, nullptr)

const TraMemberTable& TraTppSubReportRTTI::Members() {
  using S = TppSubReport;
  static const TraMemberTable table =
      TraMembersOf<S>()
          .Property("Count", &S::GetCount).Listed()
          .Property("CurrentExpansionKey", &S::CurrentExpansionKey).Listed()
          .Property("CurrentReportKey", &S::CurrentReportKey).Listed()
          .Property("DrillDownExpanded", &S::DrillDownExpanded).Listed()
          .Property("ExpansionCount", &S::GetExpansionCount).Listed()
          .Property("Report", &S::GetReportAsCustom).Class(TppCustomReport::StaticClass()).Listed()
          .Property("DrillDownComponent", &S::GetDrillDownComponent, &S::SetDrillDownComponent).Listed()
          .Property("ExpandAll", &S::GetExpandAll, &S::SetExpandAll).Listed()
          .Property("NewPrintJob", &S::GetNewPrintJob, &S::SetNewPrintJob).Listed()
          .Property("ParentPrinterSetup", &S::GetParentPrinterSetup, &S::SetParentPrinterSetup).Listed()
          .Property("ResetPageNo", &S::GetResetPageNo, &S::SetResetPageNo).Listed()
          .Property("TraverseAllData", &S::GetTraverseAllData, &S::SetTraverseAllData).Listed()
          .Property("PrintBehavior", &S::GetPrintBehavior, &S::SetPrintBehavior).Listed()
          .ArrayProperty("Expansions",
                         [](TraParamList& p) {
                           p.DeclareParam("Index", rkInteger);
                           p.DeclareParam("Result", rkString);
                         },
                         [](S& s, TraParamList& p) {
                           p.StoreParamValue("Result", TraValue(s.GetExpansion(TraParamValue<Integer>(p, "Index"))));
                         })
          .Method("CreateReport",
                  [](S& s, TraParamList& p) {
                    // A script has to pass a TppReport, which is narrower than CreateReport
                    // itself: in C++ any TppCustomReport can be the master.
                    s.CreateReport(TraParamObject<TppReport>(p, "MasterReport"));
                  },
                  [](TraParamList& p) { p.DeclareParam("MasterReport", rkObject, TppReport::StaticClass()); })
          .Listed()
          .Table();
  return table;
}

namespace {
// The subreport streams by name through its palette registration (ppPalette).
const TraRegistration<TraTppSubReportRTTI> gSubReportRegistration;
}  // namespace
