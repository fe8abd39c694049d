#include "report/generation/report/ppEngine.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Conversions.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextUtils.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppHorizontalBandEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppReport.h"
#include "report/generation/core/ppClass.h"
#include "report/model/ppDB.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// Consecutive pages that may end on a band that used no space while nothing
// else used space either, before the band counts as never fitting (one more
// than the detail band engine allows itself, so its own error comes first).
constexpr Integer kMaxEmptyPages = 4;

TppCustomBand* AsCustomBand(TppBand* aBand) { return dynamic_cast<TppCustomBand*>(aBand); }

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppEngine, TppCustomEngine, nullptr)

TppEngine::TppEngine(TComponent* aOwner)
    : TppCustomEngine(aOwner), request_(std::make_unique<TppPageRequest>()) {
  SetCacheRecordSize(kEngineRecordSize);
  TppEventSet events = GetEventSet();
  events.Include(evBeforeClose);
  SetEventSet(events);
  Reset();
}

TppEngine::~TppEngine() {
  UnlinkPipelines();
  while (!bookmarks_.empty()) FreeBookmark(bookmarks_.begin()->first);
}


// ---- request and page loop ---------------------------------------------------------------------

void TppEngine::RequestPage(const TppPageRequest* aRequest) {
  if (GetGenerating()) return;
  // A handler may free the report (and with it this engine) while pages are
  // generated: the lock defers that until it is released here, last of all.
  TppGenerationLock lock(GetReport());
  if (GetReport() && GetReport()->GetDestroyRequested()) return;
  SetGenerating(true);
  request_->Assign(aRequest);
  // A page range is the devices' business; the engine generates everything.
  if (request_->GetPageSetting() == psPageRange) request_->SetPageSetting(psAll);
  BeginRequestPositions();
  try {
    // A two-pass report learns its page count in a first pass over every page.
    TppCustomReport* report = GetReport();
    const bool firstPassNeeded = report && report->GetPassSetting() == psTwoPass &&
                                 !dynamic_cast<TppChildReport*>(report) &&
                                 !((GetEngineState() & esInitialized) && GetPageCountKnown());
    bool cancelled = false;
    if (firstPassNeeded) {
      const TppPageSettingType setting = request_->GetPageSetting();
      request_->SetPageSetting(psAll);
      RunPageLoop();
      request_->SetPageSetting(setting);
      cancelled = GetCancelled();
    }
    if (!cancelled) RunPageLoop();
  } catch (...) {
    currentBand_ = nullptr;
    // The pipelines go back also after a failure; a second failure there
    // must not hide the first.
    try {
      EndRequestPositions();
    } catch (const Exception&) {
    }
    SetGenerating(false);
    throw;
  }
  EndRequestPositions();
  SetGenerating(false);
}

void TppEngine::RunPageLoop() {
  SetDonePrinting(false);
  SetCancelled(false);
  SetLastPageReached(false);
  // Empty pages are counted within one request: a failed request leaves no
  // count for the next.
  emptyPages_ = 0;
  stuckBand_ = nullptr;
  Initialize();
  if (GetReport()) GetReport()->NotifyGenerationStart();
  RefuseRunThatCannotEnd();
  SelectFirstPage();
  while (!GetDonePrinting() && !GetCancelled()) {
    SetMaxBottom(0);
    SetPassState();
    GeneratePage();
    CheckPassEnd();
    SelectNextPage();
    if (GetReport()) GetReport()->ProcessMessages();
  }
}

TppPassSettingType TppEngine::OwnPassSetting() const {
  // Only the main report runs passes: a report printing inside a subreport
  // generates once, whatever its layout says.
  const TppCustomReport* report = GetReport();
  if (!report || report->GetPrintingAsSubReport() || dynamic_cast<const TppChildReport*>(report)) return psOnePass;
  return report->GetPassSetting();
}

void TppEngine::SetPassState() {
  TppCustomReport* report = GetReport();
  ExcludeEngineState(esFirstPass | esSecondPass);
  const bool twoPass = report && OwnPassSetting() == psTwoPass;
  IncludeEngineState(!twoPass || !GetPageCountKnown() ? esFirstPass : esSecondPass);
  if (GetFirstPass()) {
    if (firstPassStarted_) return;
    firstPassStarted_ = true;
    if (report) report->DoOnStartFirstPass();
  } else if (!secondPassStarted_) {
    secondPassStarted_ = true;
    if (report) report->DoOnStartSecondPass();
  }
}

void TppEngine::CheckPassEnd() {
  if (!GetPageCountKnown() || GetAbsolutePageNo() != GetAbsolutePageCount()) return;
  TppCustomReport* report = GetReport();
  if (GetFirstPass()) {
    if (firstPassEnded_) return;
    firstPassEnded_ = true;
    if (report) report->DoOnEndFirstPass();
    ExcludeEngineState(esFirstPass);
  } else if (GetSecondPass() && !secondPassEnded_) {
    secondPassEnded_ = true;
    if (report) report->DoOnEndSecondPass();
    ExcludeEngineState(esSecondPass);
  }
}

// ---- data and no data -----------------------------------------------------------------------------

IppNoDataDialog* TppEngine::CreateNoDataDialog() {
  TppCustomReport* report = GetReport();
  if (!report) return nullptr;
  auto* dialog = ppCreateDialog<IppNoDataDialog>(ppNoDataDialogClass, TppDialogOwner::Application, false);
  if (!dialog) return nullptr;
  dialog->SetReport(report);
  dialog->SetLanguageIndex(report->GetLanguageIndex());
  return dialog;
}

void TppEngine::ShowNoData(IppNoDataDialog* aDialog, bool& aShowDialog, bool& aAddDrawCommand,
                           TObject* aDrawCommand) {
  // The dialog goes also when a handler raises.
  TComponent* form = aDialog ? aDialog->FormComponent() : nullptr;
  const auto freeForm = ScopeExit([form] {
    if (form) form->Free();
  });
  if (GetReport()) GetReport()->DoOnNoData(form, aShowDialog, aAddDrawCommand, aDrawCommand);
  if (aDialog && aShowDialog) aDialog->ShowModal();
}

void TppEngine::NoDataAtStart() {
  TppCustomReport* report = GetReport();
  if (!report || !report->GetNoDataBehaviors().Contains(ndBlankPage)) return;
  SetDonePrinting(true);
  SetLastPageReached(true);
  pipelinesOpened_ = false;
  IppNoDataDialog* dialog = report->GetNoDataBehaviors().Contains(ndMessageDialog) ? CreateNoDataDialog() : nullptr;
  bool showDialog = !secondPassStarted_;
  bool addDrawCommand = false;
  ShowNoData(dialog, showDialog, addDrawCommand, nullptr);
  if (OwnPassSetting() == psTwoPass) secondPassStarted_ = true;
}

void TppEngine::NoDataAtPageEnd() {
  TppCustomReport* report = GetReport();
  if (!report || !report->GetNoDataBehaviors().Contains(ndBlankReport)) return;
  const TppNoDataBehaviors behaviors = report->GetNoDataBehaviors();
  std::unique_ptr<TppDrawText> text;
  bool addDrawCommand = false;
  if (behaviors.Contains(ndMessageOnPage)) {
    addDrawCommand = true;
    text = std::make_unique<TppDrawText>(nullptr);
    text->SetAutoSize(true);
    text->GetFont()->SetName("Arial");
    text->GetFont()->SetSize(12);
    text->GetFont()->SetColor(clBlack);
    text->SetIsMemo(false);
    text->SetText(ppLoadStr(kStrNoDataFound));
    text->SetTransparent(true);
    text->SetWordWrap(false);
    TppPrinter* printer = report->GetPrinter();
    const Integer height = ppToMMThousandths(utScreenPixels, true, printer, 18);
    const Integer width = ppToMMThousandths(utScreenPixels, false, printer, 110);
    TppPageDef* def = GetPageDef();
    const Integer printable = def ? def->GetmmPrintableWidth() : 0;
    // As laid down: centred in the printable width, not offset by the left margin.
    text->SetLeft((printable - width) / 2);
    text->SetTop((GetMaxBottom() - height) / 2);
    text->SetWidth(width);
    text->SetHeight(height);
  }
  IppNoDataDialog* dialog = behaviors.Contains(ndMessageDialog) ? CreateNoDataDialog() : nullptr;
  bool showDialog = !secondPassStarted_;
  ShowNoData(dialog, showDialog, addDrawCommand, text.get());
  if (addDrawCommand && text) GetPage()->AddDrawCommand(text.release());
}

void TppEngine::Reset() {
  if (GetGenerating()) return;
  TppCustomEngine::Reset();
  firstPassEnded_ = false;
  secondPassStarted_ = false;
  lastGeneratedPage_ = 0;
  cachedPageCount_ = 0;
  emptyPages_ = 0;
  pipelinesOpened_ = false;
  // The run is over: the positions it kept are given back and the next run
  // opens the data again.
  UnlinkPipelines();
  heldForRequest_ = false;
  // A report printing as a subreport starts a run for every record of its
  // parent, while the parent's page records keep the positions of earlier
  // runs (they go when the parent's page cache is cut back).
  TppCustomReport* owner = GetReport();
  const bool keepRecorded = owner && owner->GetPrintingAsSubReport();
  std::vector<Integer> freed;
  if (keepRecorded) {
    freed.assign(unrecorded_.begin(), unrecorded_.end());
  } else {
    for (const auto& entry : bookmarks_) freed.push_back(entry.first);
  }
  bookmarksVisited_ += static_cast<Int64>(freed.size());
  for (Integer handle : freed) FreeBookmark(handle);
  startBookmark_ = 0;
  previousStartBookmark_ = 0;
  keepTogetherGroup_ = nullptr;
  pageNoGroup_ = nullptr;
  // The run is over: a main report sends its pending AfterPrint (not while
  // it is being freed: its listeners hear of that instead).
  TppCustomReport* report = GetReport();
  if (report && report->GetMainReport() == report && !report->GetPrintingAsSubReport() &&
      !report->ComponentState().Contains(csDestroying))
    report->BroadcastAfterPrint();
}

void TppEngine::BandRemoved(TppBand* aBand) {
  for (auto& list : sections_) list.erase(std::remove(list.begin(), list.end(), aBand), list.end());
  if (lastBand_ == aBand) lastBand_ = nullptr;
  if (currentBand_ == aBand) currentBand_ = nullptr;
  if (stuckBand_ == aBand) stuckBand_ = nullptr;
}

bool TppEngine::IsFirstGeneration() {
  if (!GetReport() || !GetGenerating()) return false;
  RefreshCachedPageCount();
  TppCustomReport* main = GetReport()->GetMainReport();
  return !(main && main->GetCachePages()) || GetAbsolutePageNo() == cachedPageCount_ + 1;
}

bool TppEngine::PageMustBeGenerated() {
  RefreshCachedPageCount();
  return !(GetAbsolutePageNo() != 0 && GetAbsolutePageNo() <= cachedPageCount_);
}

void TppEngine::Stop() {
  dataEnded_ = true;
  IncludePrintState(bfSummary | bfGroupFooter);
}

void TppEngine::SetPageCount(Integer aValue) {
  if (aValue > 0) {
    SetAbsolutePageCount(aValue);
  } else {
    SetAbsolutePageNo(0);
    SetAbsolutePageCount(0);
    ExcludeEngineState(0xFFFF);
    ExcludePrintState(0xFFFF);
  }
  GetPage()->Clear();
  SetPageCountKnown(false);
  firstPassEnded_ = false;
  secondPassStarted_ = false;
}

void TppEngine::PageLimitReached() {
  Stop();
  SetLastPageReached(true);
}

// Without a page-state cache the live state stands at the end of the last
// page generated, which is then the page the run can continue from.
void TppEngine::RefreshCachedPageCount() {
  const auto& callback = Callbacks().CachedPageCount;
  cachedPageCount_ = callback ? callback() : lastGeneratedPage_;
}

bool TppEngine::IsValidListPage(Integer aPage) const {
  return aPage > 0 && !(GetPageCountKnown() && aPage > GetAbsolutePageCount());
}

Integer TppEngine::ListEntry(Integer aIndex) const {
  Integer value = 0;
  if (!TryStrToInt(request_->GetPageList()->Get(aIndex), value)) return 0;
  return value;
}

bool TppEngine::SelectListPage() {
  TStringList* list = request_->GetPageList();
  while (listPosition_ < list->GetCount()) {
    const Integer page = ListEntry(listPosition_);
    if (!IsValidListPage(page)) {
      ++listPosition_;
      continue;
    }
    request_->SetPageRequested(page);
    // An entry beyond the next page to generate stays current while the
    // pages before it are generated.
    if (page <= GetAbsolutePageCount() + 1) ++listPosition_;
    return true;
  }
  return false;
}

void TppEngine::SelectFirstPage() {
  RefreshCachedPageCount();
  if (request_->GetPageRequested() < GetAbsolutePageNo()) SendEventNotify(this, evSinglePageBelowCurrent, nullptr);
  Integer page = 1;
  switch (request_->GetPageSetting()) {
    case psPageList:
      listPosition_ = 0;
      if (!SelectListPage()) {
        SetDonePrinting(true);
        return;
      }
      page = request_->GetPageRequested();
      break;
    case psSinglePage:
      if (GetPageCountKnown() && request_->GetPageRequested() > GetAbsolutePageCount())
        request_->SetPageRequested(GetAbsolutePageCount());
      if (request_->GetPageRequested() <= 0) request_->SetPageRequested(1);
      page = request_->GetPageRequested();
      break;
    case psLastPage:
      page = GetPageCountKnown() ? GetAbsolutePageCount() : cachedPageCount_ + 1;
      break;
    default:
      page = 1;
      break;
  }
  SetAbsolutePageNo(std::min(page, cachedPageCount_ + 1));
}

void TppEngine::SelectNextPage() {
  if (GetDonePrinting()) return;
  if (request_->GetPageSetting() == psSinglePage && request_->GetPageRequested() < GetAbsolutePageNo())
    SendEventNotify(this, evSinglePageBelowCurrent, nullptr);
  Integer page = GetAbsolutePageNo();
  switch (request_->GetPageSetting()) {
    case psPageList:
      if (!SelectListPage()) {
        SetDonePrinting(true);
        return;
      }
      page = request_->GetPageRequested();
      break;
    case psSinglePage:
      if (GetAbsolutePageNo() >= request_->GetPageRequested()) {
        SetDonePrinting(GetDrawPage());
      } else {
        if (GetPageCountKnown() && request_->GetPageRequested() > GetAbsolutePageCount())
          request_->SetPageRequested(GetAbsolutePageCount());
        if (request_->GetPageRequested() <= 0) request_->SetPageRequested(1);
        page = request_->GetPageRequested();
      }
      break;
    case psFirstPage:
      SetDonePrinting(true);
      return;
    case psLastPage:
      if (GetLastPageReached()) SetDonePrinting(GetDrawPage());
      else ++page;
      break;
    default:
      if (GetLastPageReached()) {
        SetDonePrinting(true);
        return;
      }
      ++page;
      break;
  }
  if (GetDonePrinting()) return;
  RefreshCachedPageCount();
  // Without a page-state cache the live state is always the place to go on
  // from.
  if (cachedPageCount_ + 1 < page)
    page = GetPageCountKnown() && Callbacks().CachedPageCount ? cachedPageCount_ : cachedPageCount_ + 1;
  SetAbsolutePageNo(page);
}

void TppEngine::CheckDone() {
  const Integer page = GetAbsolutePageNo();
  switch (request_->GetPageSetting()) {
    case psPageList: {
      TStringList* list = request_->GetPageList();
      if (listPosition_ >= list->GetCount() || !IsValidListPage(ListEntry(listPosition_))) SetDonePrinting(true);
      break;
    }
    case psSinglePage:
      if (page >= request_->GetPageRequested() && GetDrawPage()) SetDonePrinting(true);
      break;
    case psFirstPage:
      if (page > 0 && GetDrawPage()) SetDonePrinting(true);
      break;
    default:
      if (GetLastPageReached() && GetDrawPage() && page == GetAbsolutePageCount()) SetDonePrinting(true);
      break;
  }
}

void TppEngine::DecideDrawPage() {
  TppCustomReport* report = GetReport();
  // (A child report without a parent has no main report.)
  TppCustomReport* main = report ? report->GetMainReport() : nullptr;
  const TppPassSettingType pass = main ? main->GetPassSetting() : psOnePass;
  const Integer page = GetAbsolutePageNo();
  bool draw = false;
  if ((pass == psOnePass && GetFirstPass()) || (pass == psTwoPass && GetSecondPass()))
    draw = true;
  else if (pass == psTwoPass && GetFirstPass())
    draw = page == request_->GetPageRequested();
  // Kept pages are all drawn; otherwise the request wants only some.
  if (!(draw && main && main->GetCachePages())) {
    switch (request_->GetPageSetting()) {
      case psPageList:
      case psSinglePage:
        draw = page == request_->GetPageRequested();
        break;
      case psFirstPage:
        draw = page == 1;
        break;
      case psLastPage:
        draw = GetPageCountKnown() && page == GetAbsolutePageCount();
        break;
      default:
        break;
    }
  }
  SetDrawPage(draw);
}

void TppEngine::WritePageFacts() {
  TppPage* page = GetPage();
  TppCustomReport* report = GetReport();
  const Integer no = GetAbsolutePageNo();
  page->SetAbsolutePageNo(no);
  page->SetAbsolutePageCount(GetAbsolutePageCount());
  if (report && report->GetPrinterSetup()) page->SetDocumentName(report->GetPrinterSetup()->GetDocumentName());
  page->SetFirstPage(no == 1);
  if (report) page->SetLanguageIndex(report->GetLanguageIndex());
  page->SetLastPage(GetLastPageReached() && no == GetAbsolutePageCount());
  const TppPassSettingType pass = OwnPassSetting();
  page->SetPassSetting(pass);
  if ((GetEngineState() & (esSectionWaiting | esSectionProducing | esSectionFinished)) == 0) {
    page->SetPageNo(GetPageNo());
    page->SetPageCount(GetPageCount());
  }
  if (pageNoGroup_) page->SetControlGroupBreakNo(pageNoGroup_->GetBreakNo());
  page->SetPrintDateTime(GetPrintDateTime());
  page->SetFinal((pass == psOnePass && GetFirstPass()) || (pass == psTwoPass && GetSecondPass() && GetDrawPage()));
  page->SetCalculation(!GetDrawPage());
  if (Callbacks().ReportPageReady) Callbacks().ReportPageReady(page);
}

// ---- run ---------------------------------------------------------------------------------------------

void TppEngine::Initialize() {
  TppCustomReport* report = GetReport();
  if (GetEngineState() & esInitialized) {
    if (!HasData()) {
      if (TppDataPipeline* master = report ? report->GetDataPipeline() : nullptr) master->UpdateFlags();
      NoDataAtStart();
    }
    return;
  }
  OpenRunData(report);
  ClearRunState();
  if (report && report->GetBandCount() == 0) report->CreateDefaultBands();
  SortBandsIntoSections(report);
  StartFirstPass(report);
}

void TppEngine::OpenRunData(TppCustomReport* aReport) {
  // A main report hears of the opening the first time.
  const bool firstOpening = !pipelinesOpened_;
  const bool mainReport = aReport && aReport->GetMainReport() == aReport;
  if (firstOpening && mainReport) {
    SendEventNotify(this, evBeforeOpenDataPipelines, nullptr);
    aReport->BroadcastBeforePrint();
  }
  OpenPipelines();
  if (GetCancelled() && master_) {
    TppPipelineFlags flags;
    flags.Include(TppPipelineFlag::NoRecords);
    master_->SetFlags(flags);
  }
  if (!aReport) return;
  if (firstOpening && mainReport) aReport->InitializeObjects();
  if (firstOpening && mainReport) {
    pipelinesOpened_ = true;
    SendEventNotify(this, evAfterOpenDataPipelines, nullptr);
  }
  aReport->InitializeRun();
}

void TppEngine::ClearRunState() {
  ExcludePrintState(0xFFFF);
  ExcludeEngineState(0xFFFF);
  if (Callbacks().CacheReset) Callbacks().CacheReset();
  firstPassStarted_ = false;
  firstPassEnded_ = false;
  secondPassStarted_ = false;
  secondPassEnded_ = false;
  SetPageCountKnown(false);
  SetMaxBottom(0);
  lastColumn_ = false;
  if (!HasData()) {
    IncludeEngineState(esNoData);
    NoDataAtStart();
  }
  SetContentPrinted(false);
  ChooseGroups();
}

Integer TppEngine::SectionOf(TppBand* aBand, const TppCustomReport* aReport) {
  const Word flags = aBand->GetBandFlags();
  Integer section = -1;
  if (flags & bfTitle) section = psecTitle;
  else if (flags & bfGroupHeader) section = psecGroupHeader;
  else if (flags & bfHeader) section = dynamic_cast<TppPageStyle*>(aBand) ? psecPageStyle : psecHeader;
  else if (flags & bfColumnHeader) section = psecColumnHeader;
  else if (flags & bfDetail) section = psecDetail;
  else if (flags & bfGroupFooter) section = psecGroupFooter;
  else if (flags & bfColumnFooter) section = psecColumnFooter;
  else if (flags & bfFooter) section = psecFooter;
  else if (flags & bfSummary) section = psecSummary;
  // A report printing as rows of a subreport has no page of its own: its
  // header and footer bands stay out.
  if ((section == psecHeader || section == psecFooter) && aReport->GetPageBandsHidden()) section = -1;
  return section;
}

void TppEngine::SortBandsIntoSections(TppCustomReport* aReport) {
  // Bands into the section lists, in the report's rank order.
  for (auto& list : sections_) list.clear();
  lastBand_ = nullptr;
  if (!aReport) return;
  for (Integer i = 0; i < aReport->GetBandCount(); ++i) {
    TppBand* band = aReport->GetBand(i);
    const Integer section = SectionOf(band, aReport);
    if (section >= 0) sections_[section].push_back(band);
  }
  for (Integer section : {psecSummary, psecGroupFooter, psecDetail})
    if (!sections_[section].empty()) {
      lastBand_ = sections_[section].back();
      break;
    }
}

void TppEngine::StartFirstPass(TppCustomReport* aReport) {
  // A child report takes its main report's moment (when it has one).
  TppCustomReport* main = aReport ? aReport->GetMainReport() : nullptr;
  SetPrintDateTime(main && main != aReport && main->GetEngine() ? main->GetEngine()->GetPrintDateTime() : Now());
  IncludeEngineState(esInitialized | esFirstPass);
  auto* detailBand = sections_[psecDetail].empty() ? nullptr : dynamic_cast<TppDetailBand*>(sections_[psecDetail].front());
  columnMode_ = aReport && aReport->GetColumns() >= 2 && detailBand &&
                detailBand->GetColumnTraversal() == ctTopToBottom;
  RestartRun();
  SetAbsolutePageCount(0);
  SavePageState();
  SetPassState();
  const Integer columns = aReport ? std::max<Integer>(aReport->GetColumns(), 0) : 0;
  columnHeaderDone_.assign(static_cast<size_t>(columns), false);
  columnFooterDone_.assign(static_cast<size_t>(columns), false);
}

void TppEngine::RestartRun() {
  // The group headers' first new-page request depends on it.
  SetContentPrinted(false);
  for (const auto& list : sections_)
    for (TppBand* band : list) band->ResetGenerationState();
  ExcludePrintState(0xFFFF);
  IncludePrintState(bfGroupHeader | bfTitle);
  ExcludeEngineState(esTitleGenerating | esSummaryGenerating);
  dataEnded_ = false;
  advanceAfterColumn_ = false;
  recordAdvanced_ = false;
  traversalPending_ = true;
  masterMoved_ = master_ != nullptr;
  detailMoved_ = detail_ != nullptr;
  breakIndex_ = GetReport() ? GetReport()->GetGroupCount() : 0;
  steppedBackAtPageEnd_ = false;
  SetContentPrinted(false);
  SetReportBandCount(0);
  SetPageBandCount(0);
  SetAbsolutePageNo(0);
  // A known page count stays known: it is what a regenerated page shows.
  if (!GetPageCountKnown()) SetAbsolutePageCount(0);
  printSection_ = psecTitle;
  bandIndex_ = 0;
  lastGeneratedPage_ = 0;
  emptyPages_ = 0;
}

// ---- one page --------------------------------------------------------------------------------------

void TppEngine::GeneratePage() {
  if (Callbacks().RestorePage) {
    Callbacks().RestorePage();
    RestoreBookmarks();
  } else if (GetAbsolutePageNo() <= lastGeneratedPage_) {
    // Without a page-state cache an earlier page is reached from page 1;
    // the last page is reached again on the way (a last-page request would
    // otherwise stop advancing at page 1 for ever).
    RestartRun();
    for (TppDataPipeline* p : {master_, detail_})
      if (p) p->First();
    ChooseGroups();
    SetLastPageReached(false);
    SetAbsolutePageNo(1);
  } else if (steppedBackAtPageEnd_) {
    // The record the last page stepped back from is where this page goes on.
    recordAdvanced_ = false;
    Advance();
  }
  steppedBackAtPageEnd_ = false;
  if (GetEngineState() & (esSectionProducing | esSectionWaiting)) {
    // A section subreport's child goes on producing pages: the page is its,
    // without page-top bands, and the walk goes on where it stands.
    StartPage();
    SetContentPrinted(false);
    WalkSections(printSection_, bandIndex_);
    return;
  }
  GeneratePageTopBands();
  if (printSection_ != psecGroupFooter) {
    AfterTraversal();
    ResetGroupBreakValues();
  }
  if ((printSection_ >= psecHeader && printSection_ <= psecColumnHeader) || printSection_ == psecDetail ||
      printSection_ == psecGroupHeader) {
    printSection_ = psecGroupHeader;
    bandIndex_ = 0;
  } else if (printSection_ == psecGroupFooter && !pageFull_ && !columnMode_) {
    // (In columns the walk continues the footers once the column starts.)
    ContinueGroupFooters();
  }
  WalkSections(printSection_, bandIndex_);
}

void TppEngine::StartPage() {
  for (TppBand* band : sections_[psecDetail])
    if (TppCustomBand* custom = AsCustomBand(band)) custom->SetCount(0);
  if (GetAbsolutePageNo() == 1) SendEventNotify(this, evReportStart, nullptr);
  if (GetReport()) GetReport()->DoOnStartPage();
  if (GetAbsolutePageNo() == 1) IncludePrintState(bfDetail);
  TppPageDef* def = GetPageDef();
  const Integer left = def ? def->GetmmMarginLeft() : 0;
  const Integer top = def ? def->GetmmMarginTop() : 0;
  const Integer width = def ? def->GetmmWidth() - def->GetmmMarginLeft() - def->GetmmMarginRight() : 0;
  SetPrintPosition(left, top, width, top);
  SetCurrentColumn(0);
  columnTop_ = 0;
  columnEndPending_ = false;
  lastColumn_ = false;
  pageEndPrepared_ = false;
  pageFull_ = false;
  SetPageBandCount(1);
  bodySpaceUsed_ = false;
  stuckBand_ = nullptr;
  pageStartRecords_ = recordsRead_;
  pageStartObjects_ = GetObjectsPlaced();
  bodyObjectsPlaced_ = 0;
  ForgetUnplacedComponent();
  if (!GetPageCountKnown() && GetAbsolutePageNo() > GetAbsolutePageCount()) {
    SetAbsolutePageCount(GetAbsolutePageNo());
    UpdatePageNoGroups();
  }
  TppPage* page = GetPage();
  page->Clear();
  if (GetReport() && GetReport()->GetPrinterSetup()) page->SetPrinterSetup(GetReport()->GetPrinterSetup());
  SetDrawPage(false);
  WritePageFacts();
  DecideDrawPage();
  for (const auto& list : sections_)
    for (TppBand* band : list) band->SetDrawPage(GetDrawPage());
  for (const auto& list : sections_)
    for (TppBand* band : list) band->NotifyPageStart();
}

void TppEngine::GeneratePageTopBands() {
  SetContentPrinted(false);
  const Integer savedSection = printSection_;
  const Integer savedIndex = bandIndex_;
  StartPage();
  if (!pageFull_) {
    IncludePrintState(bfHeader);
    GenerateSection(psecPageStyle, 0, false);
    ExcludePrintState(bfHeader);
  }
  if (GetPrintState() & bfTitle) {
    const Integer from = savedSection == psecTitle ? savedIndex : 0;
    printSection_ = psecTitle;
    GenerateSection(psecTitle, from, true);
    if (!pageFull_) ExcludePrintState(bfTitle);
  }
  if (!pageFull_) {
    IncludePrintState(bfHeader);
    printSection_ = psecHeader;
    GenerateSection(psecHeader, 0, true);
    if (!pageFull_) {
      printSection_ = savedSection;
      bandIndex_ = savedIndex;
    }
  }
  // Left-to-right columns print their headers and footers again on every page.
  std::fill(columnHeaderDone_.begin(), columnHeaderDone_.end(), false);
  std::fill(columnFooterDone_.begin(), columnFooterDone_.end(), false);
}

void TppEngine::WalkSections(Integer aSection, Integer aIndex) {
  printSection_ = aSection;
  bandIndex_ = aIndex;
  TppCustomReport* report = GetReport();
  // A pass through group headers, detail and group footers that generates
  // no band at all would repeat unchanged: the report has nothing further.
  Integer bandsAtCycleStart = GetReportBandCount();
  // A section subreport waiting for a fresh page ends the walk after the
  // section it was set in; on its continuation page it is still set when
  // the walk begins, so the first pass does not test it.
  bool firstPass = true;
  while (printSection_ <= psecGroupFooter && !pageFull_ && !GetCancelled() &&
         (firstPass || (GetEngineState() & esSectionWaiting) == 0)) {
    firstPass = false;
    if (columnMode_ && (columnEndPending_ || GetCurrentColumn() == 0)) {
      columnEndPending_ = false;
      StartColumn();
      if (pageFull_ || GetCancelled()) break;
      if (printSection_ == psecGroupFooter) {
        ContinueGroupFooters();
        continue;
      }
      if (printSection_ == psecGroupHeader || printSection_ == psecDetail) {
        GenerateSection(psecGroupHeader, 0, false);
        if (pageFull_ || columnEndPending_) continue;
        printSection_ = psecDetail;
        bandIndex_ = 0;
      }
    }
    const Integer section = printSection_;
    const Integer pageBands = GetPageBandCount();
    GenerateSection(section, bandIndex_, true);
    if (!pageFull_ && !(columnMode_ && columnEndPending_)) {
      if (section == psecGroupFooter) {
        printSection_ = dataEnded_ ? psecSummary : psecGroupHeader;
        // Without data nothing else ends a walk whose bands all stay invisible.
        if (!master_ && !dataEnded_ && GetReportBandCount() == bandsAtCycleStart && GetPageBandCount() == pageBands)
          Stop();
        bandsAtCycleStart = GetReportBandCount();
      } else {
        printSection_ = section + 1;
      }
      bandIndex_ = 0;
    }
    if (report) report->ProcessMessages();
  }
  if (!pageFull_ && dataEnded_ && !GetCancelled()) {
    if (printSection_ < psecSummary) {
      printSection_ = psecSummary;
      bandIndex_ = 0;
    }
    if (printSection_ == psecSummary) GenerateSection(psecSummary, bandIndex_, true);
    // Without summary, group footer or detail bands nothing else marks the
    // end of the report.
    if (!lastBand_) SetLastPageReached(true);
  }
  if (pageFull_ || GetCancelled()) return;
  if (!columnMode_) {
    EndPage();
  } else if (!columnEndPending_) {
    EndColumn(false);
  } else {
    // A column end waits but the walk is over: the page ends here.
    EndPage();
  }
}

bool TppEngine::GenerateSection(Integer aSection, Integer aIndex, bool aKeepIndex) {
  // A handler may take bands out of the report meanwhile: the list is read
  // as it stands at each step.
  const std::vector<TppBand*>& list = sections_[aSection];
  bool outOfSpace = false;
  Integer i = std::max(aIndex, 0);
  for (; i < static_cast<Integer>(list.size()) && !GetCancelled(); ++i) {
    TppBand* band = list[i];
    outOfSpace = GenerateBand(band, aSection);
    if (GetCancelled() || currentBand_ != band || outOfSpace) break;
  }
  if (aSection == psecGroupHeader && !outOfSpace) ExcludePrintState(bfTitle | bfHeader | bfColumnHeader);
  if (aKeepIndex) bandIndex_ = std::max(0, std::min(i, static_cast<Integer>(list.size()) - 1));
  if (outOfSpace && (GetPrintState() & bfFooter) == 0 && !GetCancelled()) {
    if (columnMode_ && aSection != psecColumnHeader && aSection != psecColumnFooter) EndColumn(false);
    else EndPage();
  }
  currentBand_ = nullptr;
  return outOfSpace;
}

bool TppEngine::GenerateBand(TppBand* aBand, Integer aSection) {
  TppCustomReport* report = GetReport();
  currentBand_ = aBand;
  currentSection_ = aSection;
  const TRect before = GetPrintPosRect();
  // A detail band in a later column starts again at the column top: the
  // lowest position of the page is that of the earlier columns.
  const bool laterColumn = columnMode_ && GetCurrentColumn() > 1 && (aBand->GetBandFlags() & bfDetail) != 0;
  const Integer maxBefore = GetMaxBottom();
  const Int64 placedBefore = GetObjectsPlaced();
  if (laterColumn) SetMaxBottom(0);
  // Without data the detail prints once, as with an empty record, and the
  // data has ended.
  if (aSection == psecDetail && (GetEngineState() & esNoData) != 0 && !dataEnded_) Stop();
  aBand->Generate();
  if (GetCancelled() || currentBand_ != aBand) return false;
  TppCustomBand* custom = AsCustomBand(aBand);
  const Integer spaceUsed = custom ? custom->GetSpaceUsed() : 0;
  // A band that prints several instances in one call reports the space of
  // its last one only: the print position tells whether it used any.
  const bool moved = GetPrintPosRect().Top != before.Top || GetPrintPosRect().Bottom != before.Bottom;
  const bool outOfSpace = custom && custom->GetOutOfSpace();
  // Page-top bands and group headers that reprint on every page are not
  // content of their own.
  auto* groupHeader = dynamic_cast<TppGroupHeaderBand*>(aBand);
  const bool reprinting = groupHeader && groupHeader->GetGroup() && groupHeader->GetGroup()->GetReprintOnSubsequentPage();
  const bool content = spaceUsed > 0 && !reprinting && !(aSection >= psecHeader && aSection <= psecColumnHeader);
  if (GetContentPrinted() || content) SetContentPrinted(true);
  if (aSection >= psecGroupHeader && aSection <= psecSummary) {
    if (spaceUsed > 0 || moved) bodySpaceUsed_ = true;
    bodyObjectsPlaced_ += GetObjectsPlaced() - placedBefore;
  }
  if (laterColumn) SetMaxBottom(std::max(maxBefore, GetPrintPosRect().Bottom));
  else SetMaxBottom(std::max(GetMaxBottom(), GetPrintPosRect().Bottom));
  if (outOfSpace) {
    // A keep-together run that does not fit starts again on the next page.
    if (keepTogetherGroup_ && IsKeepTogetherBand(aBand)) keepTogetherGroup_->RestoreKeepTogether();
    if (aSection != psecFooter) stuckBand_ = spaceUsed > 0 || moved ? nullptr : aBand;
  }
  if (dataEnded_ && aBand == lastBand_ && !outOfSpace) SetLastPageReached(true);
  if (report) report->ProcessMessages();
  return outOfSpace;
}

bool TppEngine::IsKeepTogetherBand(TppBand* aBand) const {
  if (aBand->GetBandFlags() & bfDetail) return true;
  auto* groupBand = dynamic_cast<TppGroupBand*>(aBand);
  TppGroup* group = groupBand ? groupBand->GetGroup() : nullptr;
  // The keep-together group's own bands and those of the groups inside it.
  return group && keepTogetherGroup_ && group->GetGroupNo() >= keepTogetherGroup_->GetGroupNo();
}

void TppEngine::ContinueGroupFooters() {
  TppCustomReport* report = GetReport();
  const std::vector<TppBand*>& footers = sections_[psecGroupFooter];
  if (!report || footers.empty()) return;
  bandIndex_ = std::min<Integer>(bandIndex_, static_cast<Integer>(footers.size()) - 1);
  // The headers reprint as on any later page of their runs, not as breaks.
  std::vector<std::pair<TppGroupBand*, bool>> saved;
  for (TppBand* band : sections_[psecGroupHeader])
    if (auto* header = dynamic_cast<TppGroupBand*>(band)) {
      saved.emplace_back(header, header->GetGeneration());
      header->SetGeneration(false);
    }
  auto* footer = dynamic_cast<TppGroupBand*>(footers[static_cast<size_t>(bandIndex_)]);
  TppGroup* group = footer ? footer->GetGroup() : nullptr;
  const Integer last = group ? group->GetGroupNo() : -1;
  for (Integer g = 0; g <= last && !pageFull_ && !GetCancelled(); ++g) {
    TppGroup* enclosing = report->GetGroup(g);
    if (g == last && !enclosing->GetHeaderForOrphanedFooter()) continue;
    TppBand* header = enclosing->GetHeaderBand();
    if (!header) continue;
    if (GenerateBand(header, psecGroupHeader)) {
      if ((GetPrintState() & bfFooter) == 0 && !GetCancelled()) {
        if (columnMode_) EndColumn(false);
        else EndPage();
      }
      break;
    }
  }
  currentBand_ = nullptr;
  ExcludePrintState(bfTitle | bfHeader | bfColumnHeader);
  // (A handler may have taken header bands out meanwhile.)
  const std::vector<TppBand*>& headers = sections_[psecGroupHeader];
  for (auto& [header, generation] : saved)
    if (std::find(headers.begin(), headers.end(), header) != headers.end()) header->SetGeneration(generation);
  if (pageFull_ || GetCancelled() || columnEndPending_) return;
  printSection_ = psecGroupFooter;
  const bool footerOutOfSpace = GenerateSection(psecGroupFooter, bandIndex_, true);
  if (footers.empty()) return;
  TppBand* examined = footers[static_cast<size_t>(std::min<Integer>(bandIndex_, static_cast<Integer>(footers.size()) - 1))];
  if (!footerOutOfSpace) {
    printSection_ = dataEnded_ ? psecSummary : psecGroupHeader;
    bandIndex_ = 0;
  }
  ResetGroupBreakValues();
  auto* examinedBand = dynamic_cast<TppGroupBand*>(examined);
  TppGroup* examinedGroup = examinedBand ? examinedBand->GetGroup() : nullptr;
  if (!(examinedGroup && examinedGroup->GetNewPage())) AfterTraversal();
}

// ---- columns --------------------------------------------------------------------------------------

namespace {
bool FlagAt(const std::vector<bool>& aList, Integer aIndex) {
  return aIndex >= 0 && aIndex < static_cast<Integer>(aList.size()) && aList[static_cast<size_t>(aIndex)];
}
void SetFlagAt(std::vector<bool>& aList, Integer aIndex, bool aValue) {
  if (aIndex >= 0 && aIndex < static_cast<Integer>(aList.size())) aList[static_cast<size_t>(aIndex)] = aValue;
}
}  // namespace

bool TppEngine::GetColumnHeaderDone(Integer aIndex) const { return FlagAt(columnHeaderDone_, aIndex); }
void TppEngine::SetColumnHeaderDone(Integer aIndex, bool aValue) { SetFlagAt(columnHeaderDone_, aIndex, aValue); }
bool TppEngine::GetColumnFooterDone(Integer aIndex) const { return FlagAt(columnFooterDone_, aIndex); }
void TppEngine::SetColumnFooterDone(Integer aIndex, bool aValue) { SetFlagAt(columnFooterDone_, aIndex, aValue); }

bool TppEngine::ColumnPosition(Integer aColumn, Integer& aLeft) {
  TppCustomReport* report = GetReport();
  TppPageDef* def = GetPageDef();
  if (!report || !def) return false;
  aLeft = ppColumnLeft(report, aColumn - 1);
  const Integer right = def->GetmmWidth() - def->GetmmMarginRight();
  TStrings* positions = report->GetColumnPositions();
  const bool noPositions = !positions || positions->GetCount() == 0;
  return noPositions ? Int64{aLeft} + report->GetmmColumnWidth() <= right : aLeft <= right;
}

void TppEngine::StartColumn() {
  TppCustomReport* report = GetReport();
  if (!report || (GetEngineState() & (esTitleGenerating | esSummaryGenerating)) != 0) return;
  if (GetCurrentColumn() == 0) columnTop_ = GetPrintPosRect().Top;
  const Integer columns = report->GetColumns();
  if (GetCurrentColumn() >= columns) return;
  SetCurrentColumn(GetCurrentColumn() + 1);
  Integer left = 0;
  if (ColumnPosition(GetCurrentColumn(), left) && !lastColumn_) {
    TppPageDef* def = GetPageDef();
    SetPrintPosition(left, columnTop_, def->GetmmWidth() - def->GetmmMarginRight(), columnTop_);
    const Integer section = printSection_;
    const Integer index = bandIndex_;
    report->DoOnStartColumn();
    IncludePrintState(bfColumnHeader);
    SetContentPrinted(false);
    GenerateSection(psecColumnHeader, 0, true);
    printSection_ = section;
    bandIndex_ = index;
  }
  if (GetCurrentColumn() == columns) lastColumn_ = true;
}

void TppEngine::EndColumn(bool aForcePageEnd) {
  TppCustomReport* report = GetReport();
  columnEndPending_ = true;
  auto* detail = sections_[psecDetail].empty() ? nullptr : AsCustomBand(sections_[psecDetail].front());
  const bool titleOrSummaryAlone = (GetEngineState() & (esTitleGenerating | esSummaryGenerating)) != 0 &&
                                   (!detail || detail->GetCount() == 0);
  bool force = aForcePageEnd || titleOrSummaryAlone;
  if (auto* header = dynamic_cast<TppGroupHeaderBand*>(currentBand_); header && header->GetGroup()) {
    TppGroup* group = header->GetGroup();
    if (group->GetNewPage() && !group->GetNewColumn()) force = true;
    if (header->GetOutOfSpace() && group->GetmmNewPageThreshold() != 0 && group->GetmmNewColumnThreshold() == 0)
      force = true;
  }
  // Whether one more column fits; the print position stays where it is.
  bool another = false;
  TStrings* positions = report ? report->GetColumnPositions() : nullptr;
  if (!(positions && positions->GetCount() > 0 && GetCurrentColumn() >= positions->GetCount())) {
    const TRect saved = GetPrintPosRect();
    Integer left = 0;
    another = ColumnPosition(GetCurrentColumn() + 1, left);
    SetPrintPosition(saved.Left, saved.Top, saved.Right, saved.Bottom);
  }
  const bool pageEnds = (report && GetCurrentColumn() >= report->GetColumns()) ||
                        (dataEnded_ && printSection_ > psecGroupFooter) || !another || force ||
                        (GetEngineState() & esSectionWaiting) != 0;
  if (pageEnds) {
    SavePageState();
    pageEndPrepared_ = true;
  }
  if (traversalPending_) {
    StepBack();
    steppedBackAtPageEnd_ = pageEnds && !Callbacks().RestorePage;
    // Without a page-state cache the next page makes the step itself.
    advanceAfterColumn_ = another && !steppedBackAtPageEnd_;
  }
  if (!titleOrSummaryAlone) {
    IncludePrintState(bfColumnFooter);
    GenerateSection(psecColumnFooter, 0, false);
    if (report) report->DoOnEndColumn();
    ExcludePrintState(bfColumnFooter);
  }
  if (pageEnds && !pageFull_) {
    TppPageDef* def = GetPageDef();
    const TRect at = GetPrintPosRect();
    if (def) SetPrintPosition(def->GetmmMarginLeft(), at.Top, def->GetmmPrintableWidth(), at.Bottom);
    EndPage();
  }
}

void TppEngine::EndPage() {
  pageFull_ = true;
  // (A column end that ends the page has saved it and stepped back.)
  const bool prepared = pageEndPrepared_;
  pageEndPrepared_ = false;
  if (!prepared) SavePageState();
  lastGeneratedPage_ = GetAbsolutePageNo();
  // A record reached but not printed yet: the footers show the last one
  // printed; the next page starts from the saved state at the new record.
  if (!prepared && traversalPending_) {
    StepBack();
    steppedBackAtPageEnd_ = !Callbacks().RestorePage;
  }
  TppCustomReport* report = GetReport();
  if (report) report->NotifyBandsEndPage();
  if ((GetPrintState() & bfFooter) == 0 && (GetEngineState() & (esSectionProducing | esSectionFinished)) == 0) {
    IncludePrintState(bfFooter);
    GenerateSection(psecFooter, 0, false);
  }
  if (Callbacks().ReportEndPage) Callbacks().ReportEndPage();
  EndFirstPageWithNothingPlaced();
  if (report && report->GetMainReport() == report && !report->GetPrintingAsSubReport()) report->AddOutlinePage();
  if (GetFirstPass() && dataEnded_ && GetLastPageReached()) {
    SetPageCountKnown(true);
    SendEventNotify(this, evReportEnd, nullptr);
    if (report && report->GetMainReport() == report && pipelinesOpened_) report->ResetLookAhead();
  }
  if (GetPageCountKnown() && GetAbsolutePageNo() == GetAbsolutePageCount() && GetDrawPage()) RemoveLastPageBands();
  // (A run cancelled from OnEndPage is not a report without data.)
  if (GetMaxBottom() > 0 && !GetCancelled() && !HasData()) NoDataAtPageEnd();
  if (Callbacks().PageEnd) Callbacks().PageEnd();
  WritePageFacts();
  CheckDone();
  if (Callbacks().PageComplete) Callbacks().PageComplete();
  SendEventNotify(this, evEnginePageFinished, nullptr);
  ExcludePrintState(bfFooter);
  CheckEmptyPage();
}

void TppEngine::RemoveLastPageBands() {
  TppPage* page = GetPage();
  std::vector<TppDrawCommand*> commands;
  for (Integer i = 0; i < page->DrawCommandCount(); ++i) commands.push_back(page->DrawCommands(i));
  auto bandOf = [](TppDrawCommand* aCommand) -> TppBand* {
    auto* component = dynamic_cast<TppComponent*>(aCommand->GetClickComponent());
    return component ? component->GetBand() : nullptr;
  };
  auto hasFlags = [&](TppDrawCommand* aCommand, Word aFlags) {
    TppBand* band = bandOf(aCommand);
    return band && (band->GetBandFlags() & aFlags) != 0;
  };
  std::vector<TppDrawCommand*> removed;
  auto isRemoved = [&](TppDrawCommand* aCommand) {
    return std::find(removed.begin(), removed.end(), aCommand) != removed.end();
  };
  // Headers kept off the page: the rest of the page moves up by the
  // largest header height so far.
  Integer up = 0;
  for (TppBand* band : sections_[psecHeader]) {
    TppCustomBand* custom = AsCustomBand(band);
    up = std::max(up, custom ? custom->GetSpaceUsed() : 0);
    auto* pageBand = dynamic_cast<TppPageBand*>(band);
    if (!pageBand || pageBand->GetPrintOnLastPage()) continue;
    for (TppDrawCommand* command : commands) {
      if (isRemoved(command)) continue;
      if (bandOf(command) == band) removed.push_back(command);
      else if (!hasFlags(command, bfTitle | bfFooter | bfColumnFooter)) command->SetTop(command->GetTop() - up);
    }
  }
  // Footers kept off the page: column footers move down.
  Integer down = 0;
  for (TppBand* band : sections_[psecFooter]) {
    TppCustomBand* custom = AsCustomBand(band);
    const Integer used = custom ? custom->GetSpaceUsed() : 0;
    down = used > down ? used : band->GetmmHeight();
    auto* pageBand = dynamic_cast<TppPageBand*>(band);
    if (!pageBand || pageBand->GetPrintOnLastPage()) continue;
    for (TppDrawCommand* command : commands) {
      if (isRemoved(command)) continue;
      if (bandOf(command) == band) removed.push_back(command);
      else if (hasFlags(command, bfColumnFooter)) command->SetTop(command->GetTop() + down);
    }
  }
  for (TppDrawCommand* command : removed) {
    page->RemoveDrawCommand(command);
    command->Free();
  }
}

void TppEngine::CheckEmptyPage() {
  // A band that ended the page using no space while the body used none, or
  // a component that placed nothing while nothing else of the body was
  // placed and no record was read: the page did not move the run on.
  const bool bandStuck = stuckBand_ && !bodySpaceUsed_;
  const bool componentStuck =
      !GetUnplacedComponent().empty() && bodyObjectsPlaced_ == 0 && recordsRead_ == pageStartRecords_;
  if (!bandStuck && !componentStuck) {
    emptyPages_ = 0;
    return;
  }
  if (++emptyPages_ <= kMaxEmptyPages) return;
  const std::string name =
      !bandStuck ? GetUnplacedComponent()
                 : (stuckBand_->GetUserName().empty() ? stuckBand_->ClassName() : stuckBand_->GetUserName());
  const EPrintError error(name + " cannot fit on page");
  emptyPages_ = 0;
  if (GetReport()) GetReport()->HandleGenerationError(error);
  throw error;
}

TppCustomEngine* ppNewReportEngine() { return new TppEngine(nullptr); }
