// The engine's data: opening the pipelines, walking the records one ahead
// (group breaks and the end of the data are seen on the next record, then the
// data steps back so that footers print with the last record's values), the
// traversal events, group page numbers, and the pipelines' positions in the
// page-state records.
#include <algorithm>

#include "platform/core/Exceptions.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtilsStrings.h"

namespace {

// Whether the page ended stepped back from a record it had reached.
constexpr Integer kSteppedBack = 22;
// Where the master's and the detail's positions lie in the page record: no
// records, last record, first record, has bookmark (a byte each), the
// bookmark's handle, the traversal count and the record index (4 bytes each).
constexpr Integer kMasterPosition = 24;
constexpr Integer kDetailPosition = 46;
constexpr Integer kPositionSize = 22;
// A position's first byte in a record that was not read (real ones are 0 or 1).
constexpr Byte kUnread = 0xFF;

// The line breaks between a failure's summary and its cause.
const char* const kTwoLineBreaks = "\n\n";

}  // namespace

// ---- data and pipelines -------------------------------------------------------------------------

bool TppEngine::HasData() {
  if (GetCancelled()) return false;
  TppDataPipeline* master = GetReport() ? GetReport()->GetDataPipeline() : nullptr;
  if (!master) return true;
  return !(master->GetNoRecords() || (master->GetBOF() && master->GetEOF()));
}

void TppEngine::OpenPipeline(TppDataPipeline* aPipeline) {
  TppCustomReport* report = GetReport();
  if (aPipeline->Active()) return;
  const std::string prefix = aPipeline->GetUserName() + ": " + ppLoadStr(kStrCouldNotOpenDataSet);
  try {
    aPipeline->Open();
  } catch (const Exception& e) {
    // Any failure to open counts, whatever the data access raised.
    report->HandleGenerationError(EPrintError(prefix + kTwoLineBreaks + e.Message()));
  }
  if (!aPipeline->Active()) report->HandleGenerationError(EPrintError(prefix));
}

void TppEngine::UnlinkPipelines() {
  restorePending_ = false;
  ReleaseHeld();
  for (TppDataPipeline* p : {master_, detail_})
    if (p) p->RemoveEventNotify(this);
  for (TppDataPipeline* p : componentPipelines_) RemoveNotify(p);
  componentPipelines_.clear();
  master_ = nullptr;
  detail_ = nullptr;
}

void TppEngine::OpenPipelines() {
  UnlinkPipelines();
  TppCustomReport* report = GetReport();
  if (!report) return;
  master_ = report->GetDataPipeline();
  if (master_) {
    master_->AddEventNotify(this);
    OpenPipeline(master_);
    if (report->GetMainReport() == report) {
      // The start of this run's data; the previous run's goes with the
      // next cut of the page-state cache.
      FreeBookmark(previousStartBookmark_);
      previousStartBookmark_ = startBookmark_;
      startBookmark_ = TakeBookmark(master_);
      master_->SetCurrentBookmark(bookmarks_[startBookmark_].Bookmark);
    }
    master_->First();
    masterMoved_ = true;
  }
  TppDataPipeline* detail = nullptr;
  for (Integer i = 0; i < report->GetBandCount() && !detail; ++i)
    if (auto* band = dynamic_cast<TppDetailBand*>(report->GetBand(i))) detail = band->GetDataPipeline();
  if (detail && detail != master_) {
    detail_ = detail;
    detail_->AddEventNotify(this);
    OpenPipeline(detail_);
    detail_->First();
    detailMoved_ = true;
  }
  if (HasData()) ExcludeEngineState(esNoData);
  else IncludeEngineState(esNoData);
  // The pipelines of single components are opened once each.
  for (Integer b = 0; b < report->GetBandCount(); ++b) {
    TppBand* band = report->GetBand(b);
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      TppComponent* object = band->GetObject(i);
      TppDataPipeline* p = object->IsDataAware() ? object->GetDataPipeline() : nullptr;
      if (!p || p == master_ || p == detail_) continue;
      if (std::find(componentPipelines_.begin(), componentPipelines_.end(), p) != componentPipelines_.end()) continue;
      AddNotify(p);
      componentPipelines_.push_back(p);
      OpenPipeline(p);
    }
  }
}

void TppEngine::DetachPipelines() {
  std::vector<TppDataPipeline*> pipelines = componentPipelines_;
  if (detail_) pipelines.insert(pipelines.begin(), detail_);
  if (master_) pipelines.insert(pipelines.begin(), master_);
  for (TppDataPipeline* p : pipelines) ReleasePipelineBookmarks(p);
  UnlinkPipelines();
  for (TppDataPipeline* p : pipelines) p->Close();
}

void TppEngine::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCustomEngine::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove || !aCommunicator) return;
  if (aCommunicator == master_ || aCommunicator == detail_) {
    // Every bookmark on either pipeline goes while the freed one still answers.
    if (master_) ReleasePipelineBookmarks(master_);
    if (detail_) ReleasePipelineBookmarks(detail_);
    if (aCommunicator == master_) master_ = nullptr;
    if (aCommunicator == detail_) detail_ = nullptr;
  }
  auto it = std::find(componentPipelines_.begin(), componentPipelines_.end(), aCommunicator);
  if (it != componentPipelines_.end()) componentPipelines_.erase(it);
  if (aCommunicator == requestMasterPipeline_ || aCommunicator == requestDetailPipeline_) {
    ReleasePipelineBookmarks(static_cast<TppDataPipeline*>(aCommunicator));
    if (aCommunicator == requestMasterPipeline_) requestMasterPipeline_ = nullptr;
    if (aCommunicator == requestDetailPipeline_) requestDetailPipeline_ = nullptr;
  }
  if (aCommunicator == keepTogetherGroup_) keepTogetherGroup_ = nullptr;
  if (aCommunicator == pageNoGroup_) pageNoGroup_ = nullptr;
}

void TppEngine::EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) {
  TppCustomEngine::EventNotify(aSender, aEventID, aParams);
  // A pipeline about to close: its bookmarks would point nowhere after.
  if (aEventID == evBeforeClose && aSender && (aSender == master_ || aSender == detail_)) {
    if (master_) ReleasePipelineBookmarks(master_);
    if (detail_) ReleasePipelineBookmarks(detail_);
  }
}

// ---- traversal ---------------------------------------------------------------------------------

void TppEngine::NextRecord() {
  recordAdvanced_ = true;
  ExcludePrintState(bfGroupHeader | bfColumnHeader | bfHeader);
  IncludePrintState(bfDetail);
  if (dataEnded_) return;
  if (master_) CountRecordRead();
  Advance();
  if (master_ && master_->GetEOF()) {
    dataEnded_ = true;
    IncludePrintState(bfSummary | bfGroupFooter);
    StepBackPipeline(master_);
  } else if (GetPrintState() & bfGroupFooter) {
    StepBack();
  } else {
    traversalPending_ = true;
  }
}

void TppEngine::Advance() {
  TppCustomReport* report = GetReport();
  const Integer groupCount = report ? report->GetGroupCount() : 0;
  breakIndex_ = groupCount;
  if (master_ && detail_) {
    bool moveMaster = true;
    if (!detail_->GetLastRecord() && !detail_->GetNoRecords()) {
      detail_->Next();
      detailMoved_ = true;
      masterMoved_ = false;
      TestGroups(detail_);
      if (detail_->GetEOF()) detailMoved_ = false;
      else moveMaster = false;
    }
    if (moveMaster && !((detail_->GetLastRecord() || detail_->GetNoRecords()) &&
                        (master_->GetLastRecord() || master_->GetNoRecords()))) {
      master_->Next();
      masterMoved_ = true;
      detailMoved_ = true;
      detail_->First();
      TestGroups(master_);
    }
  } else if (master_) {
    master_->Next();
    masterMoved_ = true;
    detailMoved_ = detail_ != nullptr;
    TestGroups(master_);
  }
  if (breakIndex_ != groupCount) {
    MarkBreaks();
    IncludePrintState(bfGroupHeader | bfGroupFooter);
  }
}

void TppEngine::TestGroups(TppDataPipeline* aPipeline) {
  TppCustomReport* report = GetReport();
  if (!recordAdvanced_ || !report) return;
  for (Integer i = report->GetGroupCount() - 1; i >= 0; --i) {
    TppGroup* group = report->GetGroup(i);
    const bool breaking = (group->GetDataPipeline() == aPipeline && aPipeline->GetEOF()) || group->CheckBreak();
    if (breaking) breakIndex_ = std::min(breakIndex_, i);
  }
}

void TppEngine::MarkBreaks() {
  TppCustomReport* report = GetReport();
  bool newPageMet = false;
  for (Integer i = breakIndex_; i < report->GetGroupCount(); ++i) {
    TppGroup* group = report->GetGroup(i);
    group->BeginBreak();
    // Only the outermost new-page request of nested breaks is served.
    if (newPageMet && i != breakIndex_)
      if (TppGroupHeaderBand* header = group->GetHeaderBand()) header->SetAlreadyPageBreak(true);
    if (group->GetNewPage()) newPageMet = true;
  }
}

void TppEngine::StepBackPipeline(TppDataPipeline* aPipeline) {
  if (aPipeline->GetEOF()) aPipeline->Last();
  else aPipeline->Prior();
}

void TppEngine::StepBack() {
  if (master_ && detail_) {
    if (!detail_->GetFirstRecord() && !detail_->GetNoRecords()) {
      StepBackPipeline(detail_);
    } else if (!master_->GetFirstRecord() && !master_->GetNoRecords()) {
      StepBackPipeline(master_);
      detail_->Last();
    }
  } else if (master_) {
    StepBackPipeline(master_);
  }
}

void TppEngine::AfterTraversal() {
  if (!advanceAfterColumn_ && !traversalPending_) return;
  recordAdvanced_ = false;
  if (advanceAfterColumn_) {
    advanceAfterColumn_ = false;
    traversalPending_ = false;
    Advance();
    TraversalEvents();
    if ((GetPrintState() & bfSummary) == 0) ExcludePrintState(bfGroupFooter);
    IncludePrintState(bfDetail | bfGroupHeader);
  } else {
    traversalPending_ = false;
    TraversalEvents();
  }
  ResetGroupBreakValues();
}

void TppEngine::TraversalEvents() {
  if (masterMoved_ && master_) master_->DoOnTraversal();
  if (detailMoved_ && detail_) detail_->DoOnTraversal();
  SendEventNotify(this, evRecordTraversed, nullptr);
}

void TppEngine::ResetGroupBreakValues() {
  TppCustomReport* report = GetReport();
  if (!report) return;
  for (Integer i = 0; i < report->GetGroupCount(); ++i) report->GetGroup(i)->ResetBreakValue();
}

void TppEngine::ChooseGroups() {
  TppCustomReport* report = GetReport();
  pageNoGroup_ = nullptr;
  keepTogetherGroup_ = nullptr;
  if (!report) return;
  for (Integer i = 0; i < report->GetGroupCount(); ++i) {
    TppGroup* group = report->GetGroup(i);
    if (!pageNoGroup_ && group->GetNewPage() && group->GetResetPageNo()) pageNoGroup_ = group;
    if (group->GetKeepTogether() && !group->GetNewPage()) keepTogetherGroup_ = group;
    // A run inside a keep-together run that starts on a new page of its own
    // cannot be kept on the page before.
    if (group->GetNewPage() && keepTogetherGroup_) keepTogetherGroup_ = nullptr;
  }
  // A chosen group freed during the run is forgotten.
  for (TppGroup* group : {pageNoGroup_, keepTogetherGroup_})
    if (group) AddNotify(group);
  for (Integer i = 0; i < report->GetGroupCount(); ++i) report->GetGroup(i)->InitializeBreak();
}

void TppEngine::UpdatePageNoGroups() {
  TppCustomReport* report = GetReport();
  if (!pageNoGroup_ || !report) return;
  if (printSection_ != psecGroupFooter && printSection_ != psecSummary) {
    const bool titleDue = (GetPrintState() & bfTitle) != 0;
    for (Integer i = 0; i < report->GetGroupCount(); ++i) {
      TppGroup* group = report->GetGroup(i);
      if (!group->GetResetPageNo()) continue;
      TppGroupHeaderBand* header = group->GetHeaderBand();
      if (titleDue || (header && header->GetGeneration() && !header->GetOverFlow()))
        group->SetFirstPageNo(GetAbsolutePageNo());
    }
  }
  if (printSection_ == psecSummary) return;
  // A section subreport that goes on over this page leaves the groups'
  // last pages alone, unless it numbers its pages on from theirs.
  if (GetEngineState() & (esSectionProducing | esSectionWaiting)) {
    TppComponent* resume = nullptr;
    if (printSection_ >= 0 && printSection_ < kSectionCount && bandIndex_ >= 0 &&
        bandIndex_ < static_cast<Integer>(sections_[printSection_].size()))
      if (auto* band = dynamic_cast<TppCustomBand*>(sections_[printSection_][bandIndex_]))
        resume = band->GetCurrentObject();
    const auto* subReport = dynamic_cast<TppSubReport*>(resume);
    const bool numberedOn = subReport && !subReport->GetResetPageNo();
    if (!numberedOn) return;
  }
  for (Integer i = 0; i < report->GetGroupCount(); ++i)
    if (report->GetGroup(i)->GetResetPageNo()) report->GetGroup(i)->UpdateLastPageNo();
}

Integer TppEngine::GetPageNo() {
  TppGroup* group = PageNumberingGroup();
  return group ? group->GetPageNo() : GetAbsolutePageNo();
}

Integer TppEngine::GetPageCount() {
  if (TppGroup* group = PageNumberingGroup()) return group->GetPageCount();
  // A first page the title has to itself counts as a page of its own.
  if (GetGenerating() && pageNoGroup_) return GetAbsolutePageNo();
  return GetAbsolutePageCount();
}

TppGroup* TppEngine::PageNumberingGroup() const {
  if (!GetGenerating() || !pageNoGroup_) return nullptr;
  // Page 1 that the title has to itself is numbered on its own.
  if (GetAbsolutePageNo() == 1)
    for (TppBand* band : sections_[psecTitle])
      if (auto* title = dynamic_cast<TppTitleBand*>(band); title && title->GetNewPage()) return nullptr;
  return pageNoGroup_;
}

// ---- positions and bookmarks --------------------------------------------------------------------

Integer TppEngine::TakeBookmark(TppDataPipeline* aPipeline) {
  const Integer handle = nextBookmark_++;
  if (nextBookmark_ <= 0) nextBookmark_ = 1;
  HeldBookmark held;
  held.Pipeline = aPipeline;
  held.Bookmark = aPipeline->GetBookmark();
  bookmarks_[handle] = held;
  unrecorded_.insert(handle);
  return handle;
}

void TppEngine::RecordBookmark(Integer aHandle, const void* aStream, Integer aPage) {
  auto it = bookmarks_.find(aHandle);
  if (it == bookmarks_.end()) return;
  HeldBookmark& held = it->second;
  if (held.Stream) {
    auto record = recorded_.find({reinterpret_cast<std::uintptr_t>(held.Stream), held.Page});
    if (record != recorded_.end()) {
      std::erase(record->second, aHandle);
      if (record->second.empty()) recorded_.erase(record);
    }
  } else {
    unrecorded_.erase(aHandle);
  }
  held.Stream = aStream;
  held.Page = aPage;
  if (aStream)
    recorded_[{reinterpret_cast<std::uintptr_t>(aStream), aPage}].push_back(aHandle);
  else
    unrecorded_.insert(aHandle);
}

void TppEngine::FreeBookmark(Integer aHandle) {
  auto it = bookmarks_.find(aHandle);
  if (it == bookmarks_.end()) return;
  const HeldBookmark held = it->second;
  RecordBookmark(aHandle, nullptr, -1);
  unrecorded_.erase(aHandle);
  bookmarks_.erase(it);
  // A bookmark the data set no longer knows is skipped; the pipeline no
  // longer starts its range at a freed one.
  if (held.Pipeline && held.Pipeline->GetCurrentBookmark() == held.Bookmark) held.Pipeline->SetCurrentBookmark(0);
  try {
    if (held.Pipeline) held.Pipeline->FreeBookmark(held.Bookmark);
  } catch (const Exception&) {
  }
}

void TppEngine::ReleasePipelineBookmarks(TppDataPipeline* aPipeline) {
  std::vector<Integer> handles;
  for (const auto& [handle, held] : bookmarks_)
    if (held.Pipeline == aPipeline) handles.push_back(handle);
  for (Integer handle : handles) FreeBookmark(handle);
  if (std::find(handles.begin(), handles.end(), startBookmark_) != handles.end()) startBookmark_ = 0;
  if (std::find(handles.begin(), handles.end(), previousStartBookmark_) != handles.end()) previousStartBookmark_ = 0;
}

TppEngine::Position TppEngine::TakePosition(TppDataPipeline* aPipeline) {
  Position position;
  if (!aPipeline) return position;
  position.NoRecords = aPipeline->GetNoRecords();
  position.LastRecord = aPipeline->GetLastRecord();
  position.FirstRecord = aPipeline->GetFirstRecord();
  if (aPipeline->Active()) {
    position.HasBookmark = true;
    position.Bookmark = TakeBookmark(aPipeline);
  }
  position.TraversalCount = aPipeline->GetTraversalCount();
  if (position.LastRecord || position.HasBookmark) position.RecordIndex = aPipeline->GetRecordIndex();
  return position;
}

void TppEngine::ApplyPosition(TppDataPipeline* aPipeline, const Position& aPosition, bool aFree) {
  if (!aPipeline) return;
  TppPipelineFlags flags;
  if (aPosition.NoRecords) flags.Include(TppPipelineFlag::NoRecords);
  if (aPosition.LastRecord) flags.Include(TppPipelineFlag::LastRecord);
  if (aPosition.FirstRecord) flags.Include(TppPipelineFlag::FirstRecord);
  aPipeline->SetFlags(flags);
  aPipeline->SetTraversalCount(aPosition.TraversalCount);
  auto it = bookmarks_.find(aPosition.Bookmark);
  if (aPosition.FirstRecord) {
    aPipeline->First();
  } else if (aPosition.LastRecord) {
    aPipeline->SetRecordIndex(aPosition.RecordIndex);
    aPipeline->Last();
  } else if (!aPosition.NoRecords && aPosition.HasBookmark && it != bookmarks_.end() &&
             it->second.Pipeline == aPipeline && aPipeline->Active()) {
    // (A pipeline that had no records stood on none: there is no record to
    // go back to.)
    aPipeline->SetRecordIndex(aPosition.RecordIndex);
    aPipeline->GotoBookmark(it->second.Bookmark);
  }
  if (aFree) FreeBookmark(aPosition.Bookmark);
}

void TppEngine::ReleasePosition(Position& aPosition) {
  FreeBookmark(aPosition.Bookmark);
  aPosition = Position();
}

void TppEngine::ReleaseHeld() {
  ReleasePosition(heldMaster_);
  ReleasePosition(heldDetail_);
  heldValid_ = false;
}

void TppEngine::SavePageState() {
  TppCustomReport* report = GetReport();
  TppCustomReport* main = report ? report->GetMainReport() : nullptr;
  if (report && main == report && GetPageCountKnown()) return;
  if (main && main != report && main->GetEngine() && main->GetEngine()->GetPageCountKnown()) return;
  ReleaseHeld();
  heldMaster_ = TakePosition(master_);
  heldDetail_ = TakePosition(detail_);
  heldValid_ = true;
  if (PageMustBeGenerated() && Callbacks().SavePage) Callbacks().SavePage();
}

void TppEngine::RestoreBookmarks() {
  if (!restorePending_) return;
  restorePending_ = false;
  ApplyPosition(master_, pendingMaster_, false);
  ApplyPosition(detail_, pendingDetail_, false);
}

void TppEngine::BeginRequestPositions() {
  // The report's pipelines as they stand now (the engine may not have
  // opened them yet in this run).
  TppCustomReport* report = GetReport();
  TppDataPipeline* master = report ? report->GetDataPipeline() : nullptr;
  TppDataPipeline* detail = nullptr;
  for (Integer i = 0; report && i < report->GetBandCount() && !detail; ++i)
    if (auto* band = dynamic_cast<TppDetailBand*>(report->GetBand(i))) detail = band->GetDataPipeline();
  if (detail == master) detail = nullptr;
  for (TppDataPipeline* p : {master, detail})
    if (p) AddNotify(p);
  requestMaster_ = TakePosition(master);
  requestDetail_ = TakePosition(detail);
  requestMasterPipeline_ = master;
  requestDetailPipeline_ = detail;
  // A report printing as a subreport goes on from where its previous
  // request left its data (a new run opens the data afresh anyway).
  if (heldForRequest_ && heldValid_ && (GetEngineState() & esInitialized)) {
    ApplyPosition(master_, heldMaster_, false);
    ApplyPosition(detail_, heldDetail_, false);
  } else if (report && report->GetPrintingAsSubReport() && (GetEngineState() & esInitialized)) {
    // The parent's page was saved meanwhile (the held positions went into
    // its page record) and restored for its next page: the data goes on
    // from the restored positions.
    RestoreBookmarks();
  }
  heldForRequest_ = false;
}

void TppEngine::EndRequestPositions() {
  TppCustomReport* report = GetReport();
  if (report && report->GetPrintingAsSubReport() && (GetEngineState() & esInitialized)) {
    ReleaseHeld();
    heldMaster_ = TakePosition(master_);
    heldDetail_ = TakePosition(detail_);
    heldValid_ = true;
    heldForRequest_ = true;
  }
  // The pipelines go back to where the request found them (one freed
  // meanwhile has been forgotten).
  ApplyPosition(requestMasterPipeline_, requestMaster_, false);
  ApplyPosition(requestDetailPipeline_, requestDetail_, false);
  ReleasePosition(requestMaster_);
  ReleasePosition(requestDetail_);
  requestMasterPipeline_ = nullptr;
  requestDetailPipeline_ = nullptr;
}

void TppEngine::WritePosition(TppCacheRecord& aRecord, Integer aOffset, const Position& aPosition) const {
  aRecord.SetBoolean(aOffset, aPosition.NoRecords);
  aRecord.SetBoolean(aOffset + 1, aPosition.LastRecord);
  aRecord.SetBoolean(aOffset + 2, aPosition.FirstRecord);
  aRecord.SetBoolean(aOffset + 3, aPosition.HasBookmark);
  aRecord.SetInteger(aOffset + 4, aPosition.Bookmark);
  aRecord.SetInteger(aOffset + 8, aPosition.TraversalCount);
  aRecord.SetInteger(aOffset + 12, aPosition.RecordIndex);
}

TppEngine::Position TppEngine::ReadPosition(const TppCacheRecord& aRecord, Integer aOffset) const {
  Position position;
  position.NoRecords = aRecord.GetBoolean(aOffset);
  position.LastRecord = aRecord.GetBoolean(aOffset + 1);
  position.FirstRecord = aRecord.GetBoolean(aOffset + 2);
  position.HasBookmark = aRecord.GetBoolean(aOffset + 3);
  position.Bookmark = aRecord.GetInteger(aOffset + 4);
  position.TraversalCount = aRecord.GetInteger(aOffset + 8);
  position.RecordIndex = aRecord.GetInteger(aOffset + 12);
  return position;
}

void TppEngine::WritePageRecord(TppCacheRecord& aRecord) const {
  aRecord.SetBoolean(0, advanceAfterColumn_);
  aRecord.SetBoolean(1, lastColumn_);
  aRecord.SetBoolean(2, dataEnded_);
  aRecord.SetBoolean(3, traversalPending_);
  aRecord.SetInteger(4, printSection_);
  aRecord.SetInteger(8, bandIndex_);
  aRecord.SetInteger(12, GetReportBandCount());
  aRecord.SetBoolean(16, masterMoved_);
  aRecord.SetBoolean(17, detailMoved_);
  aRecord.SetWord(18, static_cast<Word>(GetEngineState() & kSavedEngineState));
  aRecord.SetWord(20, static_cast<Word>(GetPrintState() & kSavedPrintState));
  // A report printing as a subreport has no page-state cache of its own: its
  // page ends stepped back from the record it reached, and its next page
  // makes that advance again. The positions saved here are the stepped-back
  // ones, so the flag goes with them: a page generated again after any other
  // goes on from the record after them.
  aRecord.SetBoolean(kSteppedBack, steppedBackAtPageEnd_);
}

void TppEngine::SaveToCache(Integer aPage) {
  TppCacheRecord record(kEngineRecordSize);
  WritePageRecord(record);
  Position master = heldValid_ ? heldMaster_ : TakePosition(master_);
  Position detail = heldValid_ ? heldDetail_ : TakePosition(detail_);
  heldMaster_ = Position();
  heldDetail_ = Position();
  heldValid_ = false;
  const void* stream = GetCacheStream();
  // The record written before for this page (if any) is replaced, and its
  // bookmarks with it; the new record owns the positions' bookmarks.
  std::vector<Integer> replaced;
  if (auto record = recorded_.find({reinterpret_cast<std::uintptr_t>(stream), aPage}); stream && record != recorded_.end())
    replaced = record->second;
  std::sort(replaced.begin(), replaced.end());
  bookmarksVisited_ += static_cast<Int64>(replaced.size());
  for (Integer handle : replaced) FreeBookmark(handle);
  if (!stream) {
    ReleasePosition(master);
    ReleasePosition(detail);
  }
  for (const Position* p : {&master, &detail}) RecordBookmark(p->Bookmark, stream, aPage);
  WritePosition(record, kMasterPosition, master);
  WritePosition(record, kDetailPosition, detail);
  WriteCacheRecord(aPage, record);
}

void TppEngine::RestoreFromCache(Integer aPage) {
  // A page that was never saved leaves the state as it is.
  TppCacheRecord record(kEngineRecordSize);
  WritePageRecord(record);
  for (Integer offset : {kMasterPosition, kDetailPosition})
    for (Integer i = 0; i < kPositionSize; ++i) record.SetByte(offset + i, kUnread);
  ReadCacheRecord(aPage, record);
  advanceAfterColumn_ = record.GetBoolean(0);
  lastColumn_ = record.GetBoolean(1);
  dataEnded_ = record.GetBoolean(2);
  traversalPending_ = record.GetBoolean(3);
  printSection_ = std::clamp<Integer>(record.GetInteger(4), psecPageStyle, psecFooter);
  bandIndex_ = std::max<Integer>(record.GetInteger(8), 0);
  SetReportBandCount(record.GetInteger(12));
  masterMoved_ = record.GetBoolean(16);
  detailMoved_ = record.GetBoolean(17);
  steppedBackAtPageEnd_ = record.GetBoolean(kSteppedBack);
  ExcludeEngineState(kSavedEngineState);
  IncludeEngineState(static_cast<Word>(record.GetWord(18) & kSavedEngineState));
  ExcludePrintState(kSavedPrintState);
  IncludePrintState(static_cast<Word>(record.GetWord(20) & kSavedPrintState));
  ReleaseHeld();
  if (record.GetByte(kMasterPosition) != kUnread) {
    pendingMaster_ = ReadPosition(record, kMasterPosition);
    pendingDetail_ = ReadPosition(record, kDetailPosition);
    restorePending_ = true;
    // A report printing as a subreport goes on from the restored record, not
    // from its first page: whatever it generated since, that page comes next.
    if (GetReport() && GetReport()->GetPrintingAsSubReport()) lastGeneratedPage_ = 0;
  }
}

void TppEngine::ClearCache(Integer aPageCount) {
  ReleaseHeld();
  FreeBookmark(previousStartBookmark_);
  previousStartBookmark_ = 0;
  const void* stream = GetCacheStream();
  std::vector<Integer> dropped;
  if (stream) {
    const auto key = reinterpret_cast<std::uintptr_t>(stream);
    for (auto record = recorded_.lower_bound({key, aPageCount}); record != recorded_.end() && record->first.first == key;
         ++record)
      dropped.insert(dropped.end(), record->second.begin(), record->second.end());
  }
  std::sort(dropped.begin(), dropped.end());
  bookmarksVisited_ += static_cast<Int64>(dropped.size());
  for (Integer handle : dropped) FreeBookmark(handle);
}
