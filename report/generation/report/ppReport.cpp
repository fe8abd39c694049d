/*
 * Runs banded reports: it completes their bands, asks for parameters and search criteria, answers
 * page requests through the engine, and keeps the outline, page cache and parameter list. Print
 * leads through InitializeParameters and PrepareAutoSearch to the base job, whose requests arrive
 * in ProcessPageRequest. The engine calls back into the cache manager through lambdas that the
 * constructor sets and the destructor removes. Child reports hand status, reset and cancel to the
 * reports above them. The engine's initialized bit marks a run under way, and the Printing flag
 * keeps the outline from being freed by Reset.
 */
#include "report/generation/report/ppReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "platform/core/Lists.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppOutline.h"
#include "report/generation/report/ppOutlineNodeCreator.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/ppASField.h"
#include "report/model/ppCache.h"
#include "report/model/ppDB.h"
#include "report/model/ppParameter.h"
#include "report/model/ppUserInterface.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/settings/ppOutlineReportSettings.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/settings/ppPreviewFormSettings.h"
#include "report/model/settings/ppTextSearchSettings.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// The band class of each band type (0 header .. 9 page style).
TClass BandClassOf(Integer aBandType) {
  switch (aBandType) {
    case 0: return TppHeaderBand::StaticClass();
    case 1: return TppTitleBand::StaticClass();
    case 2: return TppColumnHeaderBand::StaticClass();
    case 3: return TppGroupHeaderBand::StaticClass();
    case 4: return TppDetailBand::StaticClass();
    case 5: return TppGroupFooterBand::StaticClass();
    case 6: return TppColumnFooterBand::StaticClass();
    case 7: return TppSummaryBand::StaticClass();
    case 8: return TppFooterBand::StaticClass();
    case 9: return TppPageStyle::StaticClass();
    // An unknown type gives nullptr, which CreateBand answers by creating nothing.
    default: return nullptr;
  }
}

constexpr Integer kGroupHeaderBand = 3;
constexpr Integer kDetailBand = 4;
constexpr Integer kGroupFooterBand = 5;

// Layout versions whose settings the conversion brings up to date.
constexpr Integer kVersionWithPrinterOrientation = 1270;
constexpr Integer kVersionWithOutline = 6100;

}  // namespace

// ---- TppBandedReport ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppBandedReport, TppCustomReport, nullptr)

TppBandedReport::TppBandedReport(TComponent* aOwner) : TppCustomReport(aOwner) {}

TppTitleBand* TppBandedReport::GetTitleBand() const { return dynamic_cast<TppTitleBand*>(GetBandOfType(1)); }
TppHeaderBand* TppBandedReport::GetHeaderBand() const { return dynamic_cast<TppHeaderBand*>(GetBandOfType(0)); }
TppFooterBand* TppBandedReport::GetFooterBand() const { return dynamic_cast<TppFooterBand*>(GetBandOfType(8)); }
TppSummaryBand* TppBandedReport::GetSummaryBand() const {
  return dynamic_cast<TppSummaryBand*>(GetBandOfType(7));
}
TppColumnHeaderBand* TppBandedReport::GetColumnHeaderBand() const {
  return dynamic_cast<TppColumnHeaderBand*>(GetBandOfType(2));
}
TppColumnFooterBand* TppBandedReport::GetColumnFooterBand() const {
  return dynamic_cast<TppColumnFooterBand*>(GetBandOfType(6));
}

TppBand* TppBandedReport::GetGroupHeaderBand(Integer aIndex) const {
  return GetBandOfType(kGroupHeaderBand, aIndex);
}

TppBand* TppBandedReport::GetGroupFooterBand(Integer aIndex) const {
  return GetBandOfType(kGroupFooterBand, aIndex);
}

TppDetailBand* TppBandedReport::GetDetailBand() {
  if (auto* band = dynamic_cast<TppDetailBand*>(GetBandOfType(kDetailBand))) return band;
  // Asking for the detail band can change the report: a missing band is created on the spot, which
  // is why this getter is not const.
  return dynamic_cast<TppDetailBand*>(CreateBand(kDetailBand));
}

TppBand* TppBandedReport::CreateBand(Integer aBandType, Integer aGroupIndex) {
  TClass bandClass = BandClassOf(aBandType);
  // A band that already exists also gives nullptr, so CreateBand cannot serve to look one up;
  // GetBandOfType does that.
  if (!bandClass || GetBandOfType(aBandType, aGroupIndex)) return nullptr;
  // A group band is made for and handed to its group.
  const bool groupBand = aBandType == kGroupHeaderBand || aBandType == kGroupFooterBand;
  if (groupBand && (aGroupIndex < 0 || aGroupIndex >= GetGroupCount())) return nullptr;
  auto* band = dynamic_cast<TppBand*>(ppCreateComponent(this, bandClass));
  if (!band) return nullptr;
  // A group band is attached through its group instead of directly to the report; the index was
  // checked above, so GetGroup has a group to give.
  if (auto* groupBandObject = dynamic_cast<TppGroupBand*>(band)) groupBandObject->SetGroup(GetGroup(aGroupIndex));
  else band->SetReport(this);
  return band;
}

void TppBandedReport::CreateDefaultBands() {
  // The base set is for a report without any bands. The steps below fill single gaps: with two
  // groups of which only group 0 has a header, they add footer 0, header 1 and footer 1.
  if (GetBandCount() == 0) TppCustomReport::CreateDefaultBands();
  if (!GetBandOfType(kDetailBand)) CreateBand(kDetailBand);
  for (Integer i = 0; i < GetGroupCount(); ++i) {
    if (!GetGroupHeaderBand(i)) CreateBand(kGroupHeaderBand, i);
    if (!GetGroupFooterBand(i)) CreateBand(kGroupFooterBand, i);
  }
}

void TppBandedReport::StartJob() {
  // Done before the base starts the job, so generation finds a detail band and both bands of each
  // group in place.
  CreateDefaultBands();
  TppCustomReport::StartJob();
}

// ---- TppReport: class ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppReport, TppBandedReport, [](TClassBuilder<TppReport>& b) {
  using R = TppReport;
  // The report's own properties.
  b.Property("AfterAutoSearchDialogCreate", &R::GetAfterAutoSearchDialogCreate, &R::SetAfterAutoSearchDialogCreate);
  b.Property("AfterOpenDataPipelines", &R::GetAfterOpenDataPipelines, &R::SetAfterOpenDataPipelines);
  b.Property("BeforeAutoSearchDialogCreate", &R::GetBeforeAutoSearchDialogCreate,
             &R::SetBeforeAutoSearchDialogCreate);
  b.Property("BeforeOpenDataPipelines", &R::GetBeforeOpenDataPipelines, &R::SetBeforeOpenDataPipelines);
  b.Property("CachePages", &R::GetCachePages, &R::SetCachePages).Default(false);
  b.Property("OnAutoSearchDialogClose", &R::GetOnAutoSearchDialogClose, &R::SetOnAutoSearchDialogClose);
  b.Property("OnGetAutoSearchValues", &R::GetOnGetAutoSearchValues, &R::SetOnGetAutoSearchValues);
  b.Property("OnInitializeParameters", &R::GetOnInitializeParameters, &R::SetOnInitializeParameters);
  b.Property("OnOutlineNodeCreate", &R::GetOnOutlineNodeCreate, &R::SetOnOutlineNodeCreate);
  b.Property("OutlineSettings", &R::GetOutlineSettings, &R::SetOutlineSettings);
  b.Property("ParametersEditor", &R::GetParametersEditor, &R::SetParametersEditor).NotStored();
  b.Property("ShowAutoSearchDialog", &R::GetShowAutoSearchDialog, &R::SetShowAutoSearchDialog).Default(false);
  // The producer's print settings, which the report component publishes.
  b.Property("AfterPrint", &R::GetAfterPrint, &R::SetAfterPrint);
  b.Property("AllowPrintToArchive", &R::GetAllowPrintToArchive, &R::SetAllowPrintToArchive).Default(false);
  b.Property("AllowPrintToFile", &R::GetAllowPrintToFile, &R::SetAllowPrintToFile).Default(false);
  b.Property("ArchiveFileName", &R::GetArchiveFileName, &R::SetArchiveFileName);
  b.Property("BackgroundPrintSettings", &R::GetBackgroundPrintSettings, &R::SetBackgroundPrintSettings);
  b.Property("BeforePrint", &R::GetBeforePrint, &R::SetBeforePrint);
  b.Property("DeviceType", &R::GetDeviceType, &R::SetDeviceType);
  b.Property("EmailSettings", &R::GetEmailSettings, &R::SetEmailSettings);
  b.Property("Icon", &R::GetIcon, &R::SetIcon);
  b.Property("Language", &R::GetLanguage, &R::SetLanguage).Default(lgDefault);
  b.Property("ModalCancelDialog", &R::GetModalCancelDialog, &R::SetModalCancelDialog).Default(true);
  b.Property("ModalPreview", &R::GetModalPreview, &R::SetModalPreview).Default(true);
  b.Property("OnCancel", &R::GetOnCancel, &R::SetOnCancel);
  b.Property("OnCancelDialogClose", &R::GetOnCancelDialogClose, &R::SetOnCancelDialogClose);
  b.Property("OnCancelDialogCreate", &R::GetOnCancelDialogCreate, &R::SetOnCancelDialogCreate);
  b.Property("OnPageRequest", &R::GetOnPageRequest, &R::SetOnPageRequest);
  b.Property("OnAssignPreviewFormSettings", &R::GetOnAssignPreviewFormSettings, &R::SetOnAssignPreviewFormSettings);
  b.Property("OnPreviewFormClose", &R::GetOnPreviewFormClose, &R::SetOnPreviewFormClose);
  b.Property("OnPreviewFormCreate", &R::GetOnPreviewFormCreate, &R::SetOnPreviewFormCreate);
  b.Property("OnPrintDialogClose", &R::GetOnPrintDialogClose, &R::SetOnPrintDialogClose);
  b.Property("OnPrintDialogCreate", &R::GetOnPrintDialogCreate, &R::SetOnPrintDialogCreate);
  b.Property("PDFSettings", &R::GetPDFSettings, &R::SetPDFSettings);
  b.Property("PreviewFormSettings", &R::GetPreviewFormSettings, &R::SetPreviewFormSettings);
  b.Property("SavePrinterSetup", &R::GetSavePrinterSetup, &R::SetSavePrinterSetup).Default(false);
  b.Property("ShowCancelDialog", &R::GetShowCancelDialog, &R::SetShowCancelDialog).Default(true);
  b.Property("ShowPrintDialog", &R::GetShowPrintDialog, &R::SetShowPrintDialog).Default(true);
  b.Property("TextFileName", &R::GetTextFileName, &R::SetTextFileName);
  b.Property("TextFileType", &R::GetTextFileType, &R::SetTextFileType).Default(ftComma);
  b.Property("TextSearchSettings", &R::GetTextSearchSettings, &R::SetTextSearchSettings);
})

// ---- TppReport: construction ----------------------------------------------------------------------

TppReport::TppReport(TComponent* aOwner)
    : TppBandedReport(aOwner), outlineSettings_(std::make_unique<TppOutlineReportSettings>(this)) {
  // Created without an owner, so the destructor has to free it.
  cacheManager_ = new TppCacheManager(nullptr, this);
  // The engine restarts at any page from the page-state cache: page N
  // starts from the state saved at the end of page N - 1.
  TppEngineCallbacks& callbacks = GetEngine()->Callbacks();
  callbacks.CachedPageCount = [this] { return cacheManager_->GetCachePageCount(); };
  callbacks.CacheReset = [this] { cacheManager_->Reset(); };
  callbacks.RestorePage = [this] { cacheManager_->RestoreFromCache(GetEngine()->GetAbsolutePageNo() - 1); };
  callbacks.SavePage = [this] { cacheManager_->SaveToCache(GetEngine()->GetAbsolutePageNo()); };
  // The report listens to its own engine; EventNotify turns the two pipeline events named below
  // into the report's handlers and passes them on to its listeners.
  GetEngine()->AddEventNotify(this);
  SetEventSet(GetEventSet() + TppEventSet{evBeforeOpenDataPipelines, evAfterOpenDataPipelines});
}

TppReport::~TppReport() {
  BroadcastDestroying();
  FreeAutoSearchDialog();
  std::vector<TppAutoSearchField*> fields;
  // The fields are moved to a local list because freeing one can lead back to RemoveChild or
  // Notify, which would erase from the vector while it is walked.
  fields.swap(autoSearchFields_);
  for (TppAutoSearchField* field : fields) {
    RemoveNotify(field);
    field->Free();
  }
  FreeOutline();
  // The engine outlives this part of the report: it must not reach the
  // cache manager any more.
  if (TppCustomEngine* engine = GetEngine()) {
    TppEngineCallbacks& callbacks = engine->Callbacks();
    callbacks.CachedPageCount = nullptr;
    callbacks.CacheReset = nullptr;
    callbacks.RestorePage = nullptr;
    callbacks.SavePage = nullptr;
  }
  if (TppCacheManager* manager = cacheManager_) {
    cacheManager_ = nullptr;
    manager->Free();
  }
  if (TppParameterList* parameters = parameters_) {
    // Cleared before the list is freed, so that callbacks during its destruction no longer find it
    // in this report.
    parameters_ = nullptr;
    RemoveNotify(parameters);
    parameters->Free();
  }
}

// ---- TppReport: events ---------------------------------------------------------------------------

void TppReport::DoOnAutoSearchDialogCloseNotice(TObject*) { DoOnAutoSearchDialogClose(); }

void TppReport::DoAfterOpenDataPipelines() {
  // The handler runs before the listeners, as in the other simple events here;
  // DoOnOutlineNodeCreate does it the other way round.
  if (afterOpenDataPipelines_) afterOpenDataPipelines_(this);
  SendEventNotify(this, evAfterOpenDataPipelines, nullptr);
}

void TppReport::DoBeforeOpenDataPipelines() {
  if (beforeOpenDataPipelines_) beforeOpenDataPipelines_(this);
  SendEventNotify(this, evBeforeOpenDataPipelines, nullptr);
}

void TppReport::DoAfterAutoSearchDialogCreate() {
  if (afterAutoSearchDialogCreate_) afterAutoSearchDialogCreate_(this);
  SendEventNotify(this, evAfterAutoSearchDialogCreate, nullptr);
}

void TppReport::DoBeforeAutoSearchDialogCreate() {
  if (beforeAutoSearchDialogCreate_) beforeAutoSearchDialogCreate_(this);
  SendEventNotify(this, evBeforeAutoSearchDialogCreate, nullptr);
}

void TppReport::DoOnAutoSearchDialogClose() {
  if (onAutoSearchDialogClose_) onAutoSearchDialogClose_(this);
  SendEventNotify(this, evAutoSearchDialogClose, nullptr);
}

void TppReport::DoOnGetAutoSearchValues() {
  if (onGetAutoSearchValues_) onGetAutoSearchValues_(this);
  SendEventNotify(this, evGetAutoSearchValues, nullptr);
}

bool TppReport::InitializeParameters() {
  BroadcastPrintStarting();
  bool cancel = false;
  if (onInitializeParameters_) onInitializeParameters_(this, cancel);
  TraParamList params;
  params.DeclareParam("aCancel", rkBoolean, nullptr, {}, false, true);
  // Bound by address: a listener sees what the handler decided and can change it either way, so
  // the last one to write decides whether the report goes on.
  params.BindParam(0, &cancel);
  SendEventNotify(this, evInitializeParameters, &params);
  return !cancel;
}

// ---- TppReport: printing --------------------------------------------------------------------------

void TppReport::PrintReport() { Print(); }

void TppReport::Print() {
  // The preview, the dialogs and the job run inside Print: a report freed by
  // a handler meanwhile goes once Print is over.
  TppGenerationLock lock(this);
  // A report freed by a handler of these steps prints nothing.
  if (!InitializeParameters() || GetDestroyRequested()) return;
  // Closing the search dialog with anything but OK ends printing here, before a job is started.
  if (!PrepareAutoSearch() || GetDestroyRequested()) return;
  TppBandedReport::Print();
}

bool TppReport::PrepareAutoSearch() {
  // Tells DisplayAutoSearchDialog to leave both the values event and the freeing of a dialog with
  // criteria to this method; without it the event would come twice.
  printingFromPrint_ = true;
  // Runs on an exception too, so the flag cannot stay set and mislead a later call of
  // DisplayAutoSearchDialog from outside Print.
  const auto cleanUp = ScopeExit([this] {
    FreeAutoSearchDialog();
    printingFromPrint_ = false;
  });
  const bool result = DisplayAutoSearchDialog();
  // The event also comes when no dialog is shown, so a handler can supply values by code. A run
  // already initialized is not asked again.
  if (result && (GetEngine()->GetEngineState() & esInitialized) == 0 && !autoSearchFields_.empty())
    DoOnGetAutoSearchValues();
  return result;
}

bool TppReport::DisplayAutoSearchDialog() {
  // Sent before the setting is read, so a handler can still switch the dialog on or off for this
  // call.
  DoBeforeAutoSearchDialogCreate();
  if (!GetShowAutoSearchDialog()) return true;
  FreeAutoSearchDialog();
  // Without criteria there is nothing to ask; a missing dialog form only
  // matters when there is something to ask.
  autoSearchDialog_ =
      ppCreateDialog<IppAutoSearchDialog>(ppAutoSearchDialogClass, TppDialogOwner::Application, !autoSearchFields_.empty());
  if (autoSearchDialog_) {
    autoSearchDialog_->SetReport(this);
    autoSearchDialog_->SetLanguageIndex(GetLanguageIndex());
    DoAfterAutoSearchDialogCreate();
  }
  // Stays true when there are no criteria or no dialog was made: the report then prints without
  // asking.
  bool result = true;
  if (!autoSearchFields_.empty() && autoSearchDialog_) {
    // The dialog gets a bare pointer to this list, so the list must live as long as the dialog;
    // FreeAutoSearchDialog frees the dialog first and the list after it.
    autoSearchFieldList_ = std::make_unique<TList>();
    for (TppAutoSearchField* field : autoSearchFields_) autoSearchFieldList_->Add(field);
    autoSearchDialog_->SetAutoSearchFields(autoSearchFieldList_.get());
    autoSearchDialog_->SetOnDialogClose([this](TObject* aSender) { DoOnAutoSearchDialogCloseNotice(aSender); });
    autoSearchDialog_->Init();
    result = autoSearchDialog_->ShowModal() == mrOk;
    if (result) {
      // New criteria select other data, so what was generated with the old ones is dropped and the
      // next job starts afresh.
      Reset();
      GetEngine()->Reset();
      if (!printingFromPrint_) DoOnGetAutoSearchValues();
    }
  }
  // From Print with criteria the dialog stays for PrepareAutoSearch to free.
  if (!(printingFromPrint_ && !autoSearchFields_.empty())) FreeAutoSearchDialog();
  return result;
}

void TppReport::FreeAutoSearchDialog() {
  if (IppAutoSearchDialog* dialog = autoSearchDialog_) {
    // The member is cleared first, so a call that comes back here while the form is freed finds no
    // dialog and does not free it again.
    autoSearchDialog_ = nullptr;
    dialog->FormComponent()->Free();
  }
  autoSearchFieldList_.reset();
}

void TppReport::PrintToDevices() {
  // A handler may free the report while the job runs: it goes once the job
  // is over.
  TppGenerationLock lock(this);
  TppCustomEngine* engine = GetEngine();
  // True for a job that is about to begin and not for one in progress or cancelled, so neither the
  // publisher's page caching nor the child engines are changed in the middle of a run.
  if ((engine->GetEngineState() & esInitialized) == 0 && !engine->GetCancelled()) {
    GetPublisher()->SetCachePages(GetCachePages());
    ResetChildEngines();
  }
  TppBandedReport::PrintToDevices();
}

namespace {

// Every child report's engine, and those of their child reports. Between
// two page requests a subreport keeps its child's engine guarded as
// generating (nothing else may run it): no run is under way before a job,
// so the guard goes first.
void ResetChildEnginesOf(const TppCustomReport& aReport) {
  aReport.ForEachChildReport([](TppCustomReport* aChild) {
    aChild->GetEngine()->SetGenerating(false);
    aChild->GetEngine()->Reset();
    ResetChildEnginesOf(*aChild);
  });
}

// Between two page requests of the report nothing runs the child engines:
// their guards go, so that a layout change resets them as it resets the
// report's own engine.
void ReleaseChildEnginesOf(const TppCustomReport& aReport) {
  aReport.ForEachChildReport([](TppCustomReport* aChild) {
    aChild->GetEngine()->SetGenerating(false);
    ReleaseChildEnginesOf(*aChild);
  });
}

}  // namespace

void TppReport::ResetChildEngines() { ResetChildEnginesOf(*this); }

void TppReport::ProcessPageRequest(TObject* aPublisher, TppPageRequest* aPageRequest) {
  // A handler may free the report while pages are generated: it goes once
  // this request is over.
  TppGenerationLock lock(this);
  TppBandedReport::ProcessPageRequest(aPublisher, aPageRequest);
  auto* engine = dynamic_cast<TppEngine*>(GetEngine());
  // A request that arrives while pages are generated (window messages are
  // processed meanwhile) is answered by the run under way; it must not
  // touch the run's state, least of all clear its Printing flag.
  if (!engine || engine->GetGenerating()) return;
  // The outline is rebuilt for a run that starts now; a request that
  // continues a started run keeps the nodes made so far (its pages up to
  // the highest one outlined add nothing twice).
  if ((engine->GetEngineState() & esInitialized) == 0) ResetOutline();
  // While this is set, Reset keeps the outline rebuilt above and SetCachePages ignores changes.
  SetPrinting(true);
  try {
    TppPage* page = engine->GetPage();
    // Compared before the page takes over the report's setup; afterwards the two would match and a
    // change of paper would go unnoticed.
    const bool samePaper = page->GetPrinterSetup()->IsSamePaper(GetPrinterSetup());
    page->SetPrinterSetup(GetPrinterSetup());
    page->SetReport(this);
    if (!samePaper) {
      // Pages made for the old paper no longer fit, so both the published pages and the engine's
      // run are dropped before the request is served.
      GetPublisher()->ResetCache();
      engine->Reset();
    }
    engine->RequestPage(aPageRequest);
    // The report goes when the lock is released on return, so the closing steps below are left
    // out.
    if (GetDestroyRequested()) return;
  } catch (const EAbort&) {
    // EAbort derives from Exception and so has to be caught ahead of it. It passes on unchanged
    // and does not become a generation error.
    AbandonRun(*engine);
    throw;
  } catch (const Exception& e) {
    AbandonRun(*engine);
    // Turned into the report's generation error exactly once: a failure
    // that was wrapped further down passes on as it is.
    HandleGenerationError(e);
  } catch (...) {
    AbandonRun(*engine);
    throw;
  }
  ReleaseChildEnginesOf(*this);
  SetPrinting(false);
  // A cancelled run cannot be continued; after the reset the next request starts a new one.
  if (engine->GetCancelled()) engine->Reset();
  // A report without data that asks for a blank page ends its job here.
  if (engine->GetDonePrinting() && engine->GetAbsolutePageCount() == 0 &&
      GetNoDataBehaviors().Contains(ndBlankPage))
    Cancel();
}

void TppReport::AbandonRun(TppCustomEngine& aEngine) {
  // The guard goes before the reset, because an engine that counts as generating would not be
  // reset. The child engines follow in the same order.
  aEngine.SetGenerating(false);
  aEngine.Reset();
  ResetChildEngines();
  SetPrinting(false);
}

void TppReport::Cancel() {
  TppBandedReport::Cancel();
  // The active report can be this one; the test keeps Cancel from calling itself without end.
  if (activeReport_ && activeReport_ != this) activeReport_->Cancel();
  GetEngine()->SetCancelled(true);
}

void TppReport::Reset() {
  TppBandedReport::Reset();
  // A reset during a run keeps the nodes made so far. At other times the outline goes, and
  // GetOutline makes a new one when it is next needed.
  if (!GetPrinting()) FreeOutline();
}

void TppReport::TruncatePageCache(Integer aPageCount) {
  // The cache and the engine are cut to the same count; otherwise the engine would count pages
  // whose saved state is gone.
  cacheManager_->Truncate(aPageCount);
  GetEngine()->SetPageCount(aPageCount);
}

// ---- TppReport: engine partner -------------------------------------------------------------------

void TppReport::EnginePageReady(TppPage* aPage) {
  if (aPage) GetPublisher()->PublishPage(aPage);
}

void TppReport::IncludeEngineState(Word aBits) { GetEngine()->IncludeEngineState(aBits); }

void TppReport::ExcludeEngineState(Word aBits) { GetEngine()->ExcludeEngineState(aBits); }

void TppReport::GetJobStatus(std::string& aText) const {
  aText = GetPublisher() ? GetPublisher()->GetStatus() : std::string();
}

void TppReport::SetJobStatus(const std::string& aValue) {
  if (GetPublisher()) GetPublisher()->SetStatus(aValue);
}

void TppReport::GetDescription(std::string& aText) const {
  if (TppDataPipeline* pipeline = GetDataPipeline())
    aText = ppLoadStr(kStrDataPipeline) + ": " + pipeline->GetUserName();
  else aText = ppLoadStr(kStrNoDataPipeline);
}

TppCustomReport* TppReport::GetMainReport() {
  // Climbs from parent to parent until a report without one is reached, so a main report gives
  // itself.
  if (TppCustomReport* parent = GetParentReport()) return parent->GetMainReport();
  return this;
}

void TppReport::GetExpansionKey(std::string& aKey) { AppendExpansionKey(aKey); }

void TppReport::InitializeObjects() {
  std::vector<TppDataPipeline*> pipelines;
  GetDataPipelines(pipelines);
  // Each pipeline is prepared with the full list before the base initializes the report's objects.
  // The report's own pipeline goes to its first record last, so that nothing done in between
  // decides where the run starts.
  for (TppDataPipeline* pipeline : pipelines) pipeline->InitializeTraversal(pipelines);
  TppBandedReport::InitializeObjects();
  if (TppDataPipeline* pipeline = GetDataPipeline(); pipeline && pipeline->Active()) {
    pipeline->SetFlags({});
    pipeline->First();
  }
}

void TppReport::AddOutlinePage() {
  // The setting is tested first because GetOutline would create an outline just by being asked.
  if (outlineSettings_->GetEnabled()) GetOutline()->AddOutlineToPage();
}

void TppReport::NotifyChildTemplateLoaded() {
  if (templateNotification_) templateNotification_(this);
}

// ---- TppReport: page cache ------------------------------------------------------------------------

void TppReport::SetCachePages(bool aValue) {
  // A change during printing is ignored without an error, so all pages of a job are handled alike.
  // An accepted change resets the report.
  if (GetPrinting() || aValue == cachePages_) return;
  cachePages_ = aValue;
  SetModified(true);
  Reset();
}

// ---- TppReport: outline --------------------------------------------------------------------------

TppOutline* TppReport::GetOutline() {
  // Made on first use and kept until FreeOutline. The report and the handler are set before
  // Initialize, so nodes made from then on can reach the handler.
  if (!outline_) {
    outline_ = new TppOutline(nullptr);
    outline_->SetReport(this);
    outline_->SetOnNodeCreate([this](TComponent* aParticipant, TppOutlineNode* aNode, bool& aAccept) {
      DoOnOutlineNodeCreate(aParticipant, aNode, aAccept);
    });
    outline_->Initialize();
  }
  return outline_;
}

void TppReport::ResetOutline() {
  // GetOutline initializes a new outline itself, so each branch ends with exactly one Initialize.
  if (outline_) outline_->Initialize();
  else GetOutline();
}

void TppReport::FreeOutline() {
  if (TppOutline* outline = outline_) {
    // Cleared before Free, so a call of GetOutline during the destruction cannot hand out the
    // dying object.
    outline_ = nullptr;
    outline->Free();
  }
}

void TppReport::DoOnOutlineNodeCreate(TObject* aNodeCreator, TppOutlineNode* aNode, bool& aAccept) {
  // Script listeners hear of the node before the handler does.
  TObject* nodeCreator = aNodeCreator;
  TObject* node = aNode;
  TraParamList params;
  params.DeclareParam("NodeCreator", rkObject, TObject::StaticClass());
  params.DeclareParam("Node", rkObject, TObject::StaticClass());
  params.DeclareParam("Accept", rkBoolean, nullptr, {}, false, true);
  params.BindParam(0, &nodeCreator);
  params.BindParam(1, &node);
  // Bound to the caller's own flag, so the handler called last sees what the listeners answered
  // and has the final word.
  params.BindParam(2, &aAccept);
  SendEventNotify(this, evOutlineNodeCreate, &params);
  if (onOutlineNodeCreate_) onOutlineNodeCreate_(aNodeCreator, aNode, aAccept);
}

void TppReport::SetOutlineSettings(TppOutlineReportSettings* aValue) {
  // The values are copied and the caller keeps its object; nullptr changes nothing.
  if (aValue) outlineSettings_->Assign(aValue);
}

void TppReport::GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const {
  TppBandedReport::GetOutlineChildren(aList);
}

TClass TppReport::GetNodeCreatorClass() const { return TppOutlineReportNodeCreator::StaticClass(); }

void TppReport::OutlineSettingsChanged() {
  SetModified(true);
  Reset();
}

// ---- TppReport: auto-search criteria -------------------------------------------------------------

TppAutoSearchField* TppReport::GetAutoSearchField(Integer aIndex) const {
  // An index out of range gives nullptr here, whereas InsertChild throws for one.
  if (aIndex < 0 || aIndex >= GetAutoSearchFieldCount()) return nullptr;
  return autoSearchFields_[static_cast<size_t>(aIndex)];
}

TppAutoSearchField* TppReport::AutoSearchCriteriaByName(const std::string& aDataPipelineName,
                                                        const std::string& aFieldName) const {
  // Names are compared without regard to case, and the first match in list order wins when one
  // field has several criteria.
  for (TppAutoSearchField* field : autoSearchFields_)
    if (SameText(field->GetDataPipelineName(), aDataPipelineName) && SameText(field->GetFieldName(), aFieldName))
      return field;
  return nullptr;
}

TppAutoSearchField* TppReport::NewAutoSearchField() {
  // The smart pointer frees the field if naming it fails. The field is not yet among the criteria;
  // the callers set its parent for that.
  TComponentPtr<TppAutoSearchField> field(new TppAutoSearchField(this));
  field->SetName(ppMakeUniqueName(this, "ppAutoSearchField", field.get()));
  return field.release();
}

TppAutoSearchField* TppReport::CreateAutoSearchCriteria(const std::string& aDataPipelineName,
                                                        const std::string& aFieldName,
                                                        TppSearchOperatorType aOperator,
                                                        const std::string& aExpression, bool aMandatory) {
  TppAutoSearchField* field = NewAutoSearchField();
  field->SetDataPipelineName(aDataPipelineName);
  field->SetFieldName(aFieldName);
  field->SetSearchOperator(aOperator);
  field->SetSearchExpression(aExpression);
  field->SetMandatory(aMandatory);
  // Comes after the settings because it leads to AddChild, which lists the field and resets the
  // report: both then happen with a complete criterion.
  field->SetParent(this);
  TObject* created = field;
  TraParamList params;
  params.DeclareParam("aAutoSearchField", rkObject, TppAutoSearchField::StaticClass());
  params.BindParam(0, &created);
  // Listeners get the field once it is complete and listed. The overload by table name sends no
  // such event.
  SendEventNotify(this, evAutoSearchFieldCreate, &params);
  return field;
}

TppAutoSearchField* TppReport::CreateAutoSearchCriteria(const std::string& aTableName, const std::string& aFieldName,
                                                        bool aMandatory, const std::string& aExpression,
                                                        TppSearchOperatorType aOperator, TppDataType aDataType,
                                                        const std::string& aFieldAlias) {
  TppAutoSearchField* field = NewAutoSearchField();
  field->SetTableName(aTableName);
  field->SetFieldName(aFieldName);
  field->SetMandatory(aMandatory);
  field->SetSearchOperator(aOperator);
  field->SetSearchExpression(aExpression);
  field->SetDataType(aDataType);
  field->SetFieldAlias(aFieldAlias);
  field->SetParent(this);
  return field;
}

std::string TppReport::GetAutoSearchDescription() const {
  std::string text;
  for (size_t i = 0; i < autoSearchFields_.size(); ++i) {
    TppAutoSearchField* field = autoSearchFields_[i];
    // Set just before the text is asked for, since a field describes itself according to its
    // place. Of three criteria, the flags are true, false and false.
    field->SetIsFirstCriterion(i == 0);
    if (i > 0) text += " ";
    text += field->GetDescription();
  }
  return text;
}

void TppReport::GetAutoSearchDescriptionLines(TStrings* aLines) const {
  if (!aLines) return;
  aLines->Clear();
  for (TppAutoSearchField* field : autoSearchFields_) {
    if (field->GetSearchExpression().empty()) continue;
    // Fields without an expression are skipped, so being first depends on the lines written so
    // far: if field 0 is empty and fields 1 and 2 are filled, field 1 counts as the first.
    field->SetIsFirstCriterion(aLines->GetCount() == 0);
    aLines->Add(field->GetDescription());
  }
}

// ---- TppReport: parameters -----------------------------------------------------------------------

TppParameterList* TppReport::GetParameters() {
  if (!parameters_) {
    TComponent* owner = Owner() ? Owner() : this;
    TComponentPtr<TppParameterList> list(new TppParameterList(owner));
    list->SetName(ppMakeUniqueName(owner, "ppParameterList", list.get()));
    // Setting the parent leads to AddChild, which stores the list in parameters_; only after that
    // may the smart pointer let go of it.
    list->SetParent(this);
    list.release();
  }
  return parameters_;
}

void TppReport::SetParameters(TppParameterList* aValue) { GetParameters()->Assign(aValue); }

// ---- TppReport: relatives and streaming -----------------------------------------------------------

void TppReport::AddChild(TppRelative* aChild) {
  if (auto* field = dynamic_cast<TppAutoSearchField*>(aChild)) {
    // AddChild and SetParent call each other. The field is listed before SetParent is called, so
    // the second entry finds it here and stops.
    if (std::find(autoSearchFields_.begin(), autoSearchFields_.end(), field) != autoSearchFields_.end()) return;
    autoSearchFields_.push_back(field);
    AddNotify(field);
    if (field->GetParent() != this) field->SetParent(this);
    Reset();
    return;
  }
  if (auto* list = dynamic_cast<TppParameterList*>(aChild)) {
    if (list == parameters_) return;
    TppParameterList* old = parameters_;
    // The new list is stored before the old one is freed, so that RemoveChild or Notify called for
    // the old list no longer matches parameters_ and cannot clear the new one.
    parameters_ = list;
    AddNotify(list);
    if (old) {
      RemoveNotify(old);
      old->Free();
    }
    if (list->GetParent() != this) list->SetParent(this);
    return;
  }
  TppBandedReport::AddChild(aChild);
}

void TppReport::InsertChild(Integer aIndex, TppRelative* aChild) {
  if (auto* field = dynamic_cast<TppAutoSearchField*>(aChild)) {
    if (std::find(autoSearchFields_.begin(), autoSearchFields_.end(), field) != autoSearchFields_.end()) return;
    // An index equal to the count appends: with three fields, 0 to 3 are accepted.
    if (aIndex < 0 || aIndex > GetAutoSearchFieldCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
    autoSearchFields_.insert(autoSearchFields_.begin() + aIndex, field);
    AddNotify(field);
    if (field->GetParent() != this) field->SetParent(this);
    Reset();
    return;
  }
  if (dynamic_cast<TppParameterList*>(aChild)) {
    AddChild(aChild);
    return;
  }
  TppBandedReport::InsertChild(aIndex, aChild);
}

Integer TppReport::IndexOfChild(const TppRelative* aChild) const {
  // Search fields have their own numbering beside that of the base children, so an index means
  // something only together with the kind of child.
  const auto it = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aChild);
  if (it != autoSearchFields_.end()) return static_cast<Integer>(it - autoSearchFields_.begin());
  return TppBandedReport::IndexOfChild(aChild);
}

Integer TppReport::RemoveChild(TppRelative* aChild) {
  const auto it = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aChild);
  if (it != autoSearchFields_.end()) {
    const auto index = static_cast<Integer>(it - autoSearchFields_.begin());
    autoSearchFields_.erase(it);
    return index;
  }
  if (aChild && aChild == parameters_) {
    parameters_ = nullptr;
    return 0;
  }
  return TppBandedReport::RemoveChild(aChild);
}

void TppReport::GetExtraChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  TppBandedReport::GetExtraChildren(aProc, aRoot);
  for (TppAutoSearchField* field : autoSearchFields_) aProc(field);
}

void TppReport::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  TppBandedReport::GetChildren(aProc, aRoot);
  // Reads the member and not GetParameters, which would create an empty list and add it to each
  // layout that has none.
  if (parameters_) aProc(parameters_);
}

void TppReport::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  TppBandedReport::ChangeOwner(aNewOwner);
  // GetParameters gives the list the report's own owner, so it has to move along when that owner
  // changes.
  if (parameters_) parameters_->ChangeOwner(aNewOwner);
}

void TppReport::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppBandedReport::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove) return;
  // A field freed from elsewhere leaves the list here, so the destructor does not free it a second
  // time.
  const auto it = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aCommunicator);
  if (it != autoSearchFields_.end()) autoSearchFields_.erase(it);
  if (aCommunicator && aCommunicator == parameters_) parameters_ = nullptr;
}

void TppReport::EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) {
  TppBandedReport::EventNotify(aCommunicator, aEventID, aParams);
  // The two auto-search events are passed on from any sender the report listens to, the pipeline
  // events only from its own engine, so another engine's data does not set off this report's
  // handlers.
  if (aEventID == evGetAutoSearchValues) {
    DoOnGetAutoSearchValues();
  } else if (aEventID == evBeforeAutoSearchDialogCreate) {
    DoBeforeAutoSearchDialogCreate();
  } else if (aCommunicator && aCommunicator == GetEngine()) {
    if (aEventID == evBeforeOpenDataPipelines) DoBeforeOpenDataPipelines();
    else if (aEventID == evAfterOpenDataPipelines) DoAfterOpenDataPipelines();
  }
}

void TppReport::DefineProperties(TFiler& aFiler) {
  TppBandedReport::DefineProperties(aFiler);
  // Properties of old layouts: read, kept where they still mean something,
  // never written.
  const auto skipBoolean = [](TReader& r) { r.ReadBoolean(); };
  aFiler.DefineProperty("AllowPrintCancel", skipBoolean, nullptr, false);
  aFiler.DefineProperty("SuppressFormFeed", skipBoolean, nullptr, false);
  aFiler.DefineProperty("PreviewPages", [](TReader& r) { r.ReadInteger(); }, nullptr, false);
  aFiler.DefineProperty("Viewer", [](TReader& r) { r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("DataSource", [this](TReader& r) { legacyDataSourceName_ = r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty(
      "OnPrintingComplete", [this](TReader& r) { legacyPrintingCompleteName_ = r.ReadIdent(); }, nullptr, false);
  // Kept as 1 for landscape and 0 for anything else, until Convert applies it to the printer
  // setup.
  aFiler.DefineProperty(
      "Orientation", [this](TReader& r) { legacyOrientation_ = SameText(r.ReadIdent(), "poLandscape") ? 1 : 0; },
      nullptr, false);
  aFiler.DefineProperty("RowSpacing", [this](TReader& r) { ReadRowSpacing(r); }, nullptr, false);
  aFiler.DefineProperty("NoDataPages", [this](TReader& r) { SetPageLimit(r.ReadInteger()); }, nullptr, false);
  aFiler.DefineProperty(
      "OnAutoSearchDialogCreate", [this](TReader& r) { ReadAutoSearchDialogCreate(r); }, nullptr, false);
}

void TppReport::ReadRowSpacing(TReader& aReader) {
  // An old layout's detail band takes the row spacing as its bottom offset:
  // a value that is no length in the report's units is refused here, with
  // the property named, rather than failing the conversion later.
  const Extended value = aReader.ReadFloat();
  // A value such as 1e39 is finite as read but exceeds the range of a Single, so it is refused
  // before the cast below.
  bool fits = std::isfinite(value) && std::fabs(value) <= std::numeric_limits<Single>::max();
  if (fits && GetUnits() != utPrinterPixels) {
    try {
      // A trial run whose result is dropped: what counts is whether the conversion throws. Printer
      // pixels are left out of the trial.
      ppToMMThousandths(GetUnits(), true, nullptr, static_cast<Single>(value));
    } catch (const Exception&) {
      fits = false;
    }
  }
  if (!fits) throw EReadError(msg::InvalidPropertyValue);
  SetLegacyRowSpacing(static_cast<Single>(value));
}

void TppReport::ReadAutoSearchDialogCreate(TReader& aReader) {
  const std::string name = aReader.ReadIdent();
  // The old event is connected to BeforeAutoSearchDialogCreate. The name is looked up on the root
  // first, and OnFindMethod may then supply or replace the method; if none is found, the handler
  // stays as it was.
  TMethod method = aReader.Root ? MethodByName(aReader.Root, name) : TMethod{};
  bool error = !method.Code;
  if (aReader.OnFindMethod) aReader.OnFindMethod(aReader, name, method, error);
  if (method.Code) beforeAutoSearchDialogCreate_ = TNotifyEvent::FromMethod(method);
}

void TppReport::Convert(Integer aVersionNo) {
  TppBandedReport::Convert(aVersionNo);
  // A layout of version 1200 goes through both steps, one of version 5000 only has its outline
  // switched off, and one of version 6100 is left alone.
  if (aVersionNo < kVersionWithPrinterOrientation)
    GetPrinterSetup()->SetOrientation(legacyOrientation_ == 1 ? poLandscape : poPortrait);
  if (aVersionNo < kVersionWithOutline) outlineSettings_->SetEnabled(false);
}

void TppReport::Loaded() {
  TppBandedReport::Loaded();
  // SetLanguage holds this call back while a layout is read, so it is made once here, when
  // everything is loaded.
  LanguageChanged();
}

void TppReport::SetLanguage(TppLanguageType aValue) {
  const TppLanguageType old = GetLanguage();
  TppBandedReport::SetLanguage(aValue);
  // The value is read back instead of being compared with aValue, so a change the base did not
  // take over has no effect.
  if (GetLanguage() != old && !IsReadingOrLoading()) LanguageChanged();
}

void TppReport::Transfer(TComponent* aSource) {
  TppBandedReport::Transfer(aSource);
  auto* source = dynamic_cast<TppReport*>(aSource);
  if (!source) return;
  // The saved page states belong to the layout that is being replaced.
  cacheManager_->Reset();
  cachePages_ = source->cachePages_;
  SetShowAutoSearchDialog(source->GetShowAutoSearchDialog());
  templateNotification_ = source->templateNotification_;
  legacyDataSourceName_ = source->legacyDataSourceName_;
  outlineSettings_->Assign(source->outlineSettings_.get());
  if (TppParameterList* parameters = source->parameters_) {
    // The parameter list is moved and not copied. The source forgets it first, so that it neither
    // reacts to the change of parent nor frees the list in its destructor; AddChild then frees the
    // list this report had before.
    source->RemoveNotify(parameters);
    source->parameters_ = nullptr;
    parameters->SetParent(this);
    if (Owner() && parameters->Owner() != Owner()) parameters->ChangeOwner(Owner());
  }
}

// ---- TppChildReport -------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppChildReport, TppBandedReport, nullptr)

TppChildReport::TppChildReport(TComponent* aOwner) : TppBandedReport(aOwner) {}

TppCustomReport* TppChildReport::GetMainReport() {
  // The report holding the subreport's band; a child report linked to its
  // parent report by hand has that one.
  if (TppSubReport* subReport = GetParentSubReport()) {
    // Without a band the subreport is not placed in a report yet and the answer is nullptr, so
    // callers have to test for it.
    TppBand* band = subReport->GetBand();
    TppCustomReport* holder = band ? band->GetReport() : nullptr;
    return holder ? holder->GetMainReport() : nullptr;
  }
  TppCustomReport* parent = GetParentReport();
  return parent ? parent->GetMainReport() : nullptr;
}

void TppChildReport::GetJobStatus(std::string& aText) const {
  if (TppCustomReport* main = const_cast<TppChildReport*>(this)->GetMainReport()) main->GetJobStatus(aText);
  else aText.clear();
}

void TppChildReport::SetJobStatus(const std::string& aValue) {
  if (TppCustomReport* main = GetMainReport()) main->SetJobStatus(aValue);
}

void TppChildReport::Reset() {
  // The base Reset is not called: a child report is printed as part of the main report's job, so
  // the reset is left to that report.
  if (TppCustomReport* main = GetMainReport()) main->Reset();
}

void TppChildReport::Cancel() {
  // Calls the producer's Cancel directly and passes over what the report classes in between add.
  TppProducer::Cancel();
  GetEngine()->SetCancelled(true);
  TppCustomReport* parent = GetParentReport();
  // The cancel climbs through nested child reports but stops below a TppReport. That one hands its
  // own Cancel down to its active report, so going up to it as well could set the two calling each
  // other.
  if (parent && !dynamic_cast<TppReport*>(parent)) parent->Cancel();
}

void TppChildReport::IncludeEngineState(Word aBits) {
  GetEngine()->IncludeEngineState(aBits);
  // The bits climb through all parents, so the engines above show the same state as the child's.
  // ExcludeEngineState takes them away along the same path.
  if (TppCustomReport* parent = GetParentReport()) parent->IncludeEngineState(aBits);
}

void TppChildReport::ExcludeEngineState(Word aBits) {
  GetEngine()->ExcludeEngineState(aBits);
  if (TppCustomReport* parent = GetParentReport()) parent->ExcludeEngineState(aBits);
}

void TppChildReport::SetModified(bool aValue) {
  TppBandedReport::SetModified(aValue);
  // A child report saved as a template of its own keeps the change to itself; otherwise the
  // parent's layout contains it and counts as modified too.
  if (GetSaveAsTemplate()) return;
  if (TppCustomReport* parent = GetParentReport()) parent->SetModified(aValue);
}

void TppChildReport::GetDescription(std::string& aText) const {
  if (TppSubReport* subReport = GetParentSubReport()) aText = subReport->GetDescription();
  else aText.clear();
}

void TppChildReport::GetExpansionKey(std::string& aKey) { AppendExpansionKey(aKey); }

void TppChildReport::MakeUniqueUserName(TComponent* aComponent, std::string& aName) const {
  // Subreports are named across the whole report tree.
  TppCustomReport* main = const_cast<TppChildReport*>(this)->GetMainReport();
  if (main && main != this && dynamic_cast<TppSubReport*>(aComponent)) main->MakeUniqueUserName(aComponent, aName);
  else TppBandedReport::MakeUniqueUserName(aComponent, aName);
}

void TppChildReport::SetParent(TppRelative* aParent) {
  // A subreport inside this report (however deep) cannot hold it: the
  // report would contain itself and print itself for ever.
  if (auto* subReport = dynamic_cast<TppSubReport*>(aParent)) {
    // Remembers the reports already passed, so the walk ends even if the links form a ring that
    // does not include this report.
    std::unordered_set<const TppCustomReport*> seen;
    for (TppCustomReport* r = subReport->GetBand() ? subReport->GetBand()->GetReport() : nullptr;
         r && seen.insert(r).second;) {
      // Say report A holds a subreport with report B, and B holds subreport S. Giving A to S walks
      // from B up to A and is refused before any link is changed.
      if (r == this) throw EInvalidPropertyError("A report cannot be the report of a subreport inside it.");
      TppSubReport* holder = dynamic_cast<TppSubReport*>(r->GetParent());
      r = holder && holder->GetBand() ? holder->GetBand()->GetReport() : nullptr;
    }
  }
  // Read before the base call replaces the parent. The former subreport is then released and the
  // new one linked back, so both ends of the link agree.
  auto* old = dynamic_cast<TppSubReport*>(GetParent());
  TppBandedReport::SetParent(aParent);
  if (old && old != aParent) old->SetReport(nullptr);
  if (auto* subReport = dynamic_cast<TppSubReport*>(aParent)) subReport->SetReport(this);
}

void TppChildReport::PrinterSetupChanged() {
  TppBandedReport::PrinterSetupChanged();
  // Runs on each change of the setup, but only a real difference ends the link: setting the values
  // the parent already has leaves it in place.
  CheckParentPrinterSetup();
}

void TppChildReport::CheckParentPrinterSetup() {
  // A setup of its own no longer follows the parent report's. (Not while a
  // layout is read: the parent's setup may not have been read yet.)
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) return;
  TppSubReport* subReport = GetParentSubReport();
  TppCustomReport* parent = GetParentReport();
  if (subReport && parent && subReport->GetParentPrinterSetup() &&
      !GetPrinterSetup()->IsEqual(parent->GetPrinterSetup()))
    subReport->SetParentPrinterSetup(false);
}

void TppChildReport::Transfer(TComponent* aSource) {
  TppBandedReport::Transfer(aSource);
  // The layout taken over now belongs to its parent report, and with this flag off SetModified
  // passes changes up to it again.
  SetSaveAsTemplate(false);
  if (dynamic_cast<TppChildReport*>(aSource)) CheckParentPrinterSetup();
}

// ---- registration ---------------------------------------------------------------------------------

namespace {

struct TppReportRegistration {
  // Runs as the program starts, so both classes can be found by name before the first layout is
  // read; the destructor takes them back in reverse order.
  TppReportRegistration() {
    RegisterClass(TppChildReport::StaticClass());
    RegisterClass(TppReport::StaticClass());
  }
  ~TppReportRegistration() {
    UnRegisterClass(TppReport::StaticClass());
    UnRegisterClass(TppChildReport::StaticClass());
  }
} reportRegistration;
const TraRegistration<TraTppBandedReportRTTI, TraTppReportRTTI> reportRTTIRegistration;

}  // namespace

void TppReport::FreeTemplateParameters() {
  // Asks for the list without creating one, as GetParameters would. Freeing it leads to Notify,
  // which clears the member.
  if (TppParameterList* parameters = GetParameterList()) parameters->Free();
}

void TppReport::TakeTemplateNotification(TppCustomReport* aFrom) {
  if (auto* from = dynamic_cast<TppReport*>(aFrom)) SetTemplateNotification(from->GetTemplateNotification());
}
