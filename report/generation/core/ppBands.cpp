/*
 * Implements the page, title, summary, column, detail and page-style bands as variations on one
 * generation algorithm, GeneratePasses. ResetGenerationState opens a run by setting the resume
 * point and building the buckets; in a Generate call PrepareGeneration may complete the band
 * early, PlaceBand sets its rectangle, and the start and end hooks raise events and adjust the
 * state. The detail band differs: it hands Generate and its state to a band engine that it
 * recreates on each reset. Page records save the resume point per page, so a page can be generated
 * again from the same state. A static object at the end registers the classes.
 */
#include "report/generation/core/ppBands.h"

#include "report/generation/core/ppClassGroup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBandEngine.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/core/ppHorizontalBandEngine.h"
#include "report/generation/core/ppStrtch.h"
#include "report/model/ppDB.h"
#include "report/model/scripting/ppEnum.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

// Pads on the left to eight characters so that ranks compared as text sort like numbers: unpadded,
// "10" would come before "2". The longest 32-bit value takes 11 characters and still fits the
// buffer.
std::string RankPiece(Integer aValue) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%8d", static_cast<int>(aValue));
  return buffer;
}

}  // namespace

// ---- TppCustomBand ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCustomBand, TppBand, nullptr)

TppCustomBand::TppCustomBand(TComponent* aOwner) : TppBand(aOwner) {
  // The record has to reach past the last offset that WritePageRecord uses, so a subclass that
  // stores more has to see to the size, as TppDetailBand does.
  SetCacheRecordSize(BandRecordSize);
  state_.PartialAdjustment = GetmmHeight();
}

TppCustomBand::~TppCustomBand() = default;

TppCustomEngine* TppCustomBand::GetEngine() const {
  return GetReport() ? GetReport()->GetEngine() : nullptr;
}

// ---- buckets

void TppCustomBand::ObjectRemoved(TppComponent* aObject) { ForgetObject(aObject); }

// The index counts within the current bucket, not within the band's object list, so the two values
// are meaningful only as a pair. Outside printing there is no current component.
TppComponent* TppCustomBand::GetCurrentObject() const {
  if (!IsPrinting()) return nullptr;
  return GetBucketObject(GetCurrentBucket(), GetCurrentObjectIndex());
}

// ---- per run and per page

void TppCustomBand::ResetGenerationState() {
  TppBand::ResetGenerationState();
  // Bucket 0 and index 0 with both flags off make the next Generate start at the first component
  // instead of resuming an unfinished band.
  SetCurrentBucket(0);
  SetCurrentObjectIndex(0);
  SetOverFlow(false);
  SetPartialGeneration(false);
  // Read afresh for each run, because the height may have changed since the constructor took it.
  SetPartialAdjustment(GetmmHeight());
  BuildBuckets();
}

void TppCustomBand::NotifyPageStart() {
  TppBand::NotifyPageStart();
  // Space taken on the previous page must not count on the new one.
  SetSpaceUsed(0);
}

// ---- Generate

bool TppCustomBand::BeginGeneration() {
  // PrepareGeneration may mark the band complete. The answer is still true in that case, since
  // completion is carried by the flag in the state and not by this result.
  PrepareGeneration();
  return true;
}

void TppCustomBand::Generate() { GeneratePasses(); }

// ---- hooks

void TppCustomBand::StartPrint() {
  if (AdvancesRecord())
    if (TppCustomEngine* engine = GetEngine()) engine->AfterTraversal();
  // Components hear of the start before the BeforePrint event fires.
  // TppDetailBandEngine::BeforePrintPhase does it the other way round, callback first, so a
  // handler meets the components in a different state there.
  for (Integer i = 0; i < GetObjectCount(); ++i) GetObject(i)->BandPrintStarting();
  DoBeforePrint();
}

void TppCustomBand::EndPrint() {
  // Components are told in every case, so what they began in BandPrintStarting gets its end even
  // when the band did not fit; just the event depends on the outcome. A band that is out of space
  // but overflowing has printed a part and does raise it.
  for (Integer i = 0; i < GetObjectCount(); ++i) GetObject(i)->BandPrintEnding();
  // A band that did not fit at all has not printed.
  if (!(GetOutOfSpace() && !GetOverFlow())) DoAfterPrint();
}

void TppCustomBand::StartGenerate() { DoBeforeGenerate(); }

void TppCustomBand::EndGenerate() { DoAfterGenerate(); }

// The fixed print position counts on each placement, unlike in the detail band's engine, which
// drops it once an instance has started on the page.
void TppCustomBand::PlaceBand() { PlaceOnPage(true); }

// ---- page state

void TppCustomBand::WritePageRecord(TppCacheRecord& aRecord) {
  // The numbers are byte offsets: integers take four bytes at 0, 4 and 12, flags one byte at 8, 9,
  // 16 and 17. Subclasses continue behind them, TppReportBand at 18 and TppDetailBand at 20. A
  // change here has to be matched in ReadPageRecord.
  aRecord.SetInteger(0, GetCurrentBucket());
  aRecord.SetInteger(4, GetCurrentObjectIndex());
  aRecord.SetBoolean(8, GetOverFlow());
  aRecord.SetBoolean(9, GetPartialGeneration());
  aRecord.SetInteger(12, GetPartialAdjustment());
  aRecord.SetBoolean(16, GetPrintPositionBreak());
  aRecord.SetBoolean(17, GetPrintingSection());
}

void TppCustomBand::ReadPageRecord(const TppCacheRecord& aRecord) {
  // Goes through the accessors instead of state_, because the detail band defines its own, which
  // reach the state in its band engine.
  SetCurrentBucket(aRecord.GetInteger(0));
  SetCurrentObjectIndex(aRecord.GetInteger(4));
  SetOverFlow(aRecord.GetBoolean(8));
  SetPartialGeneration(aRecord.GetBoolean(9));
  SetPartialAdjustment(aRecord.GetInteger(12));
  SetPrintPositionBreak(aRecord.GetBoolean(16));
  SetPrintingSection(aRecord.GetBoolean(17));
}

void TppCustomBand::SaveToCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  WritePageRecord(record);
  WriteCacheRecord(aPage, record);
}

void TppCustomBand::RestoreFromCache(Integer aPage) {
  // A page that was never saved leaves the state as it is.
  TppCacheRecord record(GetCacheRecordSize());
  // Filling the record with the present values first is what keeps them when ReadCacheRecord has
  // nothing to put in their place; ReadPageRecord then just writes them back.
  WritePageRecord(record);
  ReadCacheRecord(aPage, record);
  ReadPageRecord(record);
}

// ---- TppBasicBand --------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppBasicBand, TppCustomBand, nullptr)

TppBasicBand::TppBasicBand(TComponent* aOwner) : TppCustomBand(aOwner) {}

TppBasicBand::~TppBasicBand() {
  // The report must not keep a pointer to a band that is being destroyed.
  if (GetReport()) GetReport()->RemoveBand(this);
}

std::string TppBasicBand::GetDescription() const { return ppLoadStr(GetCaptionIndex()); }

// ---- TppPageBand -----------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppPageBand, TppBasicBand, nullptr)

TppPageBand::TppPageBand(TComponent* aOwner) : TppBasicBand(aOwner) {}

void TppPageBand::SetPrintOnFirstPage(bool aValue) {
  // A band outside a report ignores the new value altogether, so it has to be attached before this
  // can be changed. SetPrintOnLastPage and SetNewPage follow the same rule.
  if (!GetReport() || aValue == printOnFirstPage_) return;
  printOnFirstPage_ = aValue;
  ResetReport();
  DesignChanged();
}

void TppPageBand::SetPrintOnLastPage(bool aValue) {
  if (!GetReport() || aValue == printOnLastPage_) return;
  printOnLastPage_ = aValue;
  ResetReport();
  DesignChanged();
}

// Decides whether the band sits out the current page. In the second of two passes the last page is
// known by number, so in a report of 7 pages the band is dropped on page 7. Before that the total
// is not known, and the last page is recognised by the engine having reached it or by the summary
// being generated.
void TppPageBand::PrepareGeneration() {
  TppCustomEngine* engine = GetEngine();
  bool skip = !engine;
  if (!skip) {
    const Integer page = engine->GetAbsolutePageNo();
    // A report with a single pass never learns its page total in advance, so it is tested like a
    // first pass.
    const bool onePass = GetReport()->GetPassSetting() == psOnePass;
    if (!printOnFirstPage_ && page == 1) skip = true;
    else if (!printOnLastPage_ && (engine->GetFirstPass() || onePass) &&
             (engine->GetLastPageReached() || (engine->GetEngineState() & esSummaryGenerating) != 0))
      skip = true;
    else if (!printOnLastPage_ && engine->GetSecondPass() && page == engine->GetAbsolutePageCount())
      skip = true;
  }
  // Completing the band before its first pass is what skips the page. When the page is not
  // skipped, the flag is left as it stands.
  if (skip) SetGenerationComplete(true);
}

// ---- TppHeaderBand ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppHeaderBand, TppPageBand, [](TClassBuilder<TppHeaderBand>& b) {
  using T = TppHeaderBand;
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintOnFirstPage", &T::GetPrintOnFirstPage, &T::SetPrintOnFirstPage).Default(1);
  b.Property("PrintOnLastPage", &T::GetPrintOnLastPage, &T::SetPrintOnLastPage).Default(1);
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
})

TppHeaderBand::TppHeaderBand(TComponent* aOwner) : TppPageBand(aOwner) { SetCaptionIndex(193); }

std::string TppHeaderBand::GetRank() const { return RankPiece(2); }

Word TppHeaderBand::GetBandFlags() const { return bfHeader; }

// ---- TppFooterBand ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppFooterBand, TppPageBand, [](TClassBuilder<TppFooterBand>& b) {
  using T = TppFooterBand;
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintOnFirstPage", &T::GetPrintOnFirstPage, &T::SetPrintOnFirstPage).Default(1);
  b.Property("PrintOnLastPage", &T::GetPrintOnLastPage, &T::SetPrintOnLastPage).Default(1);
})

TppFooterBand::TppFooterBand(TComponent* aOwner) : TppPageBand(aOwner) { SetCaptionIndex(190); }

// Sorts after the column footer (7) and before the summary (9).
std::string TppFooterBand::GetRank() const { return RankPiece(8); }

Word TppFooterBand::GetBandFlags() const { return bfFooter; }

// Hangs the band from the bottom margin, wherever the print position stands, and does not test for
// space. With a page height of 297000, a bottom margin of 6000 and a band height of 13000,
// PageBottom is 291000 and the band starts at 278000. The engine's own page bottom is no use here,
// because it already leaves out the footer's room.
void TppFooterBand::PlaceBand() {
  TppCustomEngine* engine = GetEngine();
  const TRect position = engine->GetPrintPosRect();
  TppPageDef* pageDef = engine->GetPageDef();
  SetPageBottom(pageDef ? pageDef->GetmmHeight() - pageDef->GetmmMarginBottom() : 0);
  SetStartingPosition(ppClampPosition(Int64{GetPageBottom()} - GetmmHeight()));
  SetPrintRect(TRect{position.Left, GetStartingPosition(), position.Right, GetStartingPosition() + GetmmHeight()});
  SetCurrentPosition(GetStartingPosition());
}

// ---- TppReportBand ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppReportBand, TppBasicBand, nullptr)

TppReportBand::TppReportBand(TComponent* aOwner) : TppBasicBand(aOwner) {}

void TppReportBand::SetNewPage(bool aValue) {
  if (!GetReport() || aValue == newPage_) return;
  newPage_ = aValue;
  ResetReport();
  DesignChanged();
}

void TppReportBand::ResetGenerationState() {
  TppBasicBand::ResetGenerationState();
  // Each run takes its page break anew, so the mark of the previous run has to go.
  newPageDone_ = false;
}

void TppReportBand::WritePageRecord(TppCacheRecord& aRecord) {
  TppBasicBand::WritePageRecord(aRecord);
  // Saved with the page because it decides whether the band still has to break: a page generated
  // again with the wrong value would break twice or not at all.
  aRecord.SetBoolean(18, newPageDone_);
}

void TppReportBand::ReadPageRecord(const TppCacheRecord& aRecord) {
  TppBasicBand::ReadPageRecord(aRecord);
  newPageDone_ = aRecord.GetBoolean(18);
}

// ---- TppTitleBand ----------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppTitleBand, TppReportBand, [](TClassBuilder<TppTitleBand>& b) {
  using T = TppTitleBand;
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("NewPage", &T::GetNewPage, &T::SetNewPage).Default(0);
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
})

TppTitleBand::TppTitleBand(TComponent* aOwner) : TppReportBand(aOwner) { SetCaptionIndex(195); }

// Ranks before the page header, which has 2.
std::string TppTitleBand::GetRank() const { return RankPiece(1); }

Word TppTitleBand::GetBandFlags() const { return bfTitle; }

// A visible title with NewPage needs two calls. On its own page the engine state is switched on,
// the title prints and FinishGeneration ends the page; on the following page the break is already
// done, so the band completes here without printing again and the state goes off.
void TppTitleBand::PrepareGeneration() {
  TppCustomEngine* engine = GetEngine();
  if (GetNewPage() && GetVisible() && GetNewPageDone()) {
    SetGenerationComplete(true);
    if (engine) engine->ExcludeEngineState(esTitleGenerating);
  } else if (engine) {
    engine->IncludeEngineState(esTitleGenerating);
  }
}

void TppTitleBand::FinishGeneration() {
  TppCustomEngine* engine = GetEngine();
  if (GetNewPage() && GetVisible()) {
    if (!GetNewPageDone()) {
      // Ends the page right after the title.
      SetNewPageDone(true);
      // The title has not really run out of room; the flag is what makes the engine go on to a new
      // page.
      SetOutOfSpace(true);
    } else if (engine) {
      engine->ExcludeEngineState(esTitleGenerating);
    }
  } else if (engine) {
    // A title that takes no page of its own is over with this call, so the engine leaves the title
    // state at once.
    engine->ExcludeEngineState(esTitleGenerating);
  }
}

// ---- TppSummaryBand --------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppSummaryBand, TppReportBand, [](TClassBuilder<TppSummaryBand>& b) {
  using T = TppSummaryBand;
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("NewPage", &T::GetNewPage, &T::SetNewPage).Default(0);
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
})

TppSummaryBand::TppSummaryBand(TComponent* aOwner) : TppReportBand(aOwner) { SetCaptionIndex(194); }

std::string TppSummaryBand::GetRank() const { return RankPiece(9); }

Word TppSummaryBand::GetBandFlags() const { return bfSummary; }

void TppSummaryBand::PrepareGeneration() {
  TppCustomEngine* engine = GetEngine();
  if (!engine) return;
  // The page bands read this state in their own PrepareGeneration to recognise the last page while
  // the page total is unknown, so it has to be set before the summary prints.
  engine->IncludeEngineState(esSummaryGenerating);
  // The summary belongs to the last run of the keep-together group, whose
  // break has already been counted.
  if (GetNewPage() && GetNewPageDone()) return;
  // A summary that continues on a further page, by overflow or partial generation, had the number
  // lowered when it began; lowering it again would point to an earlier group run.
  if (TppGroup* group = engine->GetKeepTogetherGroup(); group && !GetOverFlow() && !GetPartialGeneration())
    group->SetBreakNo(group->GetBreakNo() - 1);
}

void TppSummaryBand::PlaceBand() {
  if (GetNewPage() && !GetNewPageDone()) {
    // The summary starts on a new page.
    SetNewPageDone(true);
    // A hidden summary marks the break as done without asking for a page.
    if (GetVisible()) SetOutOfSpace(true);
    return;
  }
  TppCustomReport* report = GetReport();
  TppCustomEngine* engine = GetEngine();
  if (report->GetColumns() <= 1) {
    TppBasicBand::PlaceBand();
    return;
  }
  auto* detail = dynamic_cast<TppDetailBand*>(report->GetBandOfType(4));
  if (detail && detail->GetColumnTraversal() == ctLeftToRight) {
    // Left-to-right details may stop in any column, so the print position goes back to the left
    // edge before the summary is placed.
    engine->ResetPrintPositionLeft();
    TppBasicBand::PlaceBand();
    return;
  }
  TppPageDef* pageDef = engine->GetPageDef();
  const Integer leftMargin = pageDef ? pageDef->GetmmMarginLeft() : 0;
  // Columns filled top to bottom accept the summary in the first column alone: with a left margin
  // of 6000 it is placed when the print position's left is 6000, and put off when it is 106000, in
  // a later column. Without a page definition the margin counts as 0.
  if (engine->GetPrintPosRect().Left == leftMargin) TppBasicBand::PlaceBand();
  else SetOutOfSpace(true);  // waits for the first column of a new page
}

void TppSummaryBand::PageEnded() {
  // A summary that goes on to another page sets the state again in its next PrepareGeneration.
  if (TppCustomEngine* engine = GetEngine()) engine->ExcludeEngineState(esSummaryGenerating);
}

// ---- TppColumnHeaderBand ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppColumnHeaderBand, TppBasicBand, [](TClassBuilder<TppColumnHeaderBand>& b) {
  using T = TppColumnHeaderBand;
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
})

TppColumnHeaderBand::TppColumnHeaderBand(TComponent* aOwner) : TppBasicBand(aOwner) {
  SetCaptionIndex(188);
  SetmmHeight(0);
  // The inherited constructor took the adjustment from the height before it was set to 0 here, so
  // it has to be corrected as well.
  SetPartialAdjustment(0);
}

std::string TppColumnHeaderBand::GetRank() const { return RankPiece(3); }

Word TppColumnHeaderBand::GetBandFlags() const { return bfColumnHeader; }

// ---- TppColumnFooterBand ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppColumnFooterBand, TppBasicBand, [](TClassBuilder<TppColumnFooterBand>& b) {
  using T = TppColumnFooterBand;
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
})

TppColumnFooterBand::TppColumnFooterBand(TComponent* aOwner) : TppBasicBand(aOwner) {
  SetCaptionIndex(187);
  SetmmHeight(0);
  SetPartialAdjustment(0);
}

std::string TppColumnFooterBand::GetRank() const { return RankPiece(7); }

Word TppColumnFooterBand::GetBandFlags() const { return bfColumnFooter; }

// Places the band between the column's content and the page footer. With a page height of 297000,
// a bottom margin of 6000, a footer of 13000 and a column footer of 5000, the engine's page bottom
// is 273000, so the band runs from 273000 to 278000, where the footer begins. PageBottom is set to
// the margin line, 291000, not to the engine's value.
void TppColumnFooterBand::PlaceBand() {
  TppCustomEngine* engine = GetEngine();
  const TRect position = engine->GetPrintPosRect();
  TppPageDef* pageDef = engine->GetPageDef();
  SetPageBottom(pageDef ? pageDef->GetmmHeight() - pageDef->GetmmMarginBottom() : 0);
  // The engine's page bottom already leaves room for the column footer and the footer.
  SetStartingPosition(engine->GetPageBottom());
  SetPrintRect(TRect{position.Left, GetStartingPosition(), position.Right,
                     ppClampPosition(Int64{GetStartingPosition()} + GetmmHeight())});
  SetCurrentPosition(GetStartingPosition());
}

void TppColumnFooterBand::EndGenerate() {
  TppCustomReport* report = GetReport();
  TppCustomEngine* engine = GetEngine();
  // An empty column footer of a subreport stays where the print position
  // stands: the subreport does not reach down to the page's foot.
  if (GetSpaceUsed() == 0 && report && engine &&
      (report->IsChildReport() || report->GetPrintingAsSubReport())) {
    SetPrintRect(engine->GetPrintPosRect());
    // Has to move together with the rectangle: a print position advanced to StartingPosition plus
    // a SpaceUsed of 0 then stays where it is, instead of jumping to the foot of the page.
    SetStartingPosition(GetPrintRect().Top);
  }
}

// ---- TppDetailBand ---------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppDetailBand, TppBasicBand, [](TClassBuilder<TppDetailBand>& b) {
  using T = TppDetailBand;
  b.Property("BandsPerRecord", &T::GetBandsPerRecord, &T::SetBandsPerRecord).Default(1);
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("ColumnTraversal", &T::GetColumnTraversal, &T::SetColumnTraversal).Default(ctTopToBottom);
  b.Property("PrintCount", &T::GetPrintCount, &T::SetPrintCount).Default(0);
  b.Property("PrintHeight", &T::GetPrintHeight, &T::SetPrintHeight).Default(phStatic);
  b.Property("PrintPosition", &T::GetPrintPosition, &T::SetPrintPosition).NotStored();
})

TppDetailBand::TppDetailBand(TComponent* aOwner) : TppBasicBand(aOwner) {
  SetCaptionIndex(189);
  // Needs more room than the inherited record, for the copy counter at offset 20.
  SetCacheRecordSize(DetailRecordSize);
  ApplyDefaultPrintMode();
}

TppDetailBand::~TppDetailBand() {
  // The band engine points back to this band and its callbacks capture it, so it goes first, while
  // the band is still whole.
  bandEngine_.reset();
  if (dataPipeline_) {
    ClearReportPageCaches();
    TppDataPipeline* pipeline = dataPipeline_;
    // Cleared before the unsubscription, so a notification arriving during it no longer matches in
    // Notify.
    dataPipeline_ = nullptr;
    RemoveNotify(pipeline);
  }
}

std::string TppDetailBand::GetRank() const { return RankPiece(5); }

Word TppDetailBand::GetBandFlags() const { return bfDetail; }

void TppDetailBand::ClearReportPageCaches() {
  if (GetReport()) GetReport()->ClearPageCaches();
}

void TppDetailBand::SetPrintHeight(TppPrintHeightType aValue) {
  // Left-to-right columns and a dynamic height exclude each other. A dynamic value is dropped
  // silently here, and SetColumnTraversal enforces the same rule from its side. The stored
  // traversal decides, even if the report has a single column.
  if (aValue == phDynamic && columnTraversal_ == ctLeftToRight) return;
  TppBasicBand::SetPrintHeight(aValue);
}

TppDataPipeline* TppDetailBand::GetDataPipeline() const {
  return dataPipeline_ ? dataPipeline_ : TppBasicBand::GetDataPipeline();
}

void TppDetailBand::SetBandsPerRecord(Integer aValue) {
  if (ComponentState().Contains(csReading)) ppCheckStoredLimit(aValue, kMaxStoredBandsPerRecord, "BandsPerRecord");
  // Anything below 1 becomes 1, so each record prints at least once. The upper limit is tested
  // just for values read from a layout.
  bandsPerRecord_ = aValue < 1 ? 1 : aValue;
  ResetReport();
}

void TppDetailBand::SetColumnTraversal(TppColumnTraversalType aValue) {
  columnTraversal_ = aValue;
  ResetReport();
  // Switching back to top-to-bottom later does not bring the dynamic height back.
  if (aValue == ctLeftToRight && GetPrintHeight() == phDynamic) TppBasicBand::SetPrintHeight(phStatic);
}

// With fewer than two columns there is nothing to fill sideways, so the band is generated top to
// bottom. The stored property keeps its value and takes effect again when the report gets more
// columns.
TppColumnTraversalType TppDetailBand::GetEffectiveColumnTraversal() const {
  if (columnTraversal_ == ctLeftToRight && (!GetReport() || GetReport()->GetColumns() < 2)) return ctTopToBottom;
  return columnTraversal_;
}

// Moves the subscription from the old pipeline to the new one, tells the listeners, and then
// carries the change over to the band's components.
void TppDetailBand::SetDataPipeline(TppDataPipeline* aValue) {
  if (GetReport() && aValue == GetReport()->GetDataPipeline()) return;
  if (!GetReport() && aValue == dataPipeline_) return;
  TppDataPipeline* old = dataPipeline_;
  if (old) RemoveNotify(old);
  dataPipeline_ = aValue;
  if (aValue) AddNotify(aValue);
  SendNotify(this, noDataChange);
  // While a layout loads, dataPipelineName_ holds the name read from it, which
  // ResolveDataPipelines still needs, so it must not be overwritten here. The components keep what
  // they loaded too.
  if (IsReadingOrLoading() || (GetState() & pstNoDesignNotice80) != 0) return;
  dataPipelineName_ = aValue ? aValue->GetName() : std::string();
  ResetReport();
  // Components that follow the band's pipeline follow the change.
  for (Integer i = 0; i < GetObjectCount(); ++i) {
    TppComponent* c = GetObject(i);
    if (!c->IsDataAware() || !c->GetParentDataPipeline()) continue;
    TppDataPipeline* own = c->GetDataPipeline();
    // A component on the old pipeline follows even to nullptr. One without a pipeline joins if it
    // names no field or if the new pipeline has that field. One that uses a different pipeline is
    // left alone.
    if (old && own == old) {
      c->SetDataPipeline(aValue);
    } else if (!own) {
      const std::string& field = c->GetDataField();
      if (field.empty() || (aValue && aValue->IndexOfFieldName(field) >= 0)) c->SetDataPipeline(aValue);
    }
  }
}

void TppDetailBand::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppBasicBand::Notify(aCommunicator, aOperation);
  if (!aCommunicator || aCommunicator != dataPipeline_) return;
  if (aOperation == noRemove) {
    ClearReportPageCaches();
    // The pipeline is going away, so the pointer must not survive. The stored name stays, which
    // lets ResolveDataPipelines link a pipeline of the same name later.
    dataPipeline_ = nullptr;
    ResetReport();
  } else if (aOperation == noDataChange) {
    ResetReport();
  }
}

// Keeps just the name, since the pipeline itself may not exist yet at this point of loading;
// ResolveDataPipelines turns it into a link.
void TppDetailBand::ReadDataPipelineName(TReader& aReader) { dataPipelineName_ = aReader.ReadIdent(); }

void TppDetailBand::WriteDataPipelineName(TWriter& aWriter) {
  aWriter.WriteIdent(dataPipeline_ ? dataPipeline_->GetName() : std::string());
}

// The value is read to move the reader past it; otherwise the next property would be read from the
// wrong place.
void TppDetailBand::ReadLegacyIdent(TReader& aReader) { aReader.ReadIdent(); }

void TppDetailBand::ReadLegacyBoolean(TReader& aReader) { aReader.ReadBoolean(); }

void TppDetailBand::DefineProperties(TFiler& aFiler) {
  TppBasicBand::DefineProperties(aFiler);
  bool hasData = dataPipeline_ != nullptr;
  const auto* ancestor = dynamic_cast<const TppDetailBand*>(aFiler.Ancestor);
  // In an inherited layout the name is stored when it differs from the ancestor's: if both use a
  // pipeline named Orders, nothing is written.
  if (hasData && ancestor && ancestor->dataPipeline_)
    hasData = ancestor->dataPipeline_->GetName() != dataPipeline_->GetName();
  aFiler.DefineProperty(
      "DataPipeline", [this](TReader& r) { ReadDataPipelineName(r); },
      [this](TWriter& w) { WriteDataPipelineName(w); }, hasData);
  // Values of older layouts, read and dropped.
  aFiler.DefineProperty("DataSource", [this](TReader& r) { ReadLegacyIdent(r); }, nullptr, false);
  aFiler.DefineProperty("NoRecordsAction", [this](TReader& r) { ReadLegacyIdent(r); }, nullptr, false);
  aFiler.DefineProperty("SkipWhenNoRecords", [this](TReader& r) { ReadLegacyBoolean(r); }, nullptr, false);
}

void TppDetailBand::ResolveDataPipelines(const std::vector<TppDataPipeline*>& aList) {
  TppBasicBand::ResolveDataPipelines(aList);
  // An existing link wins over the stored name. Below, names are compared without regard to case
  // and the first match is taken.
  if (dataPipeline_ || dataPipelineName_.empty()) return;
  for (TppDataPipeline* pipeline : aList) {
    if (pipeline && SameText(pipeline->GetName(), dataPipelineName_)) {
      SetDataPipeline(pipeline);
      return;
    }
  }
}

void TppDetailBand::ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) {
  TppBasicBand::ReplaceDataPipeline(aPipeline, aUserName);
  // Matches by user name, whereas ResolveDataPipelines matches by component name.
  if (dataPipeline_ && SameText(dataPipeline_->GetUserName(), aUserName)) SetDataPipeline(aPipeline);
}

void TppDetailBand::ConvertVersion(Integer aVersion) {
  TppBasicBand::ConvertVersion(aVersion);
  // Older layouts kept the space between detail rows on the report.
  if (aVersion < 3000 && GetReport() && GetReport()->GetLegacyRowSpacing() != 0)
    SetBottomOffset(GetReport()->GetLegacyRowSpacing());
}

void TppDetailBand::Generate() {
  // The band engine is created by ResetGenerationState, so a call before the first reset generates
  // nothing.
  if (bandEngine_) bandEngine_->Generate();
}

void TppDetailBand::PageEnded() {
  if (bandEngine_) bandEngine_->PageEnded();
}

std::unique_ptr<IppBandEngine> TppDetailBand::CreateBandEngine(TppColumnTraversalType aTraversal) {
  if (aTraversal == ctLeftToRight) return std::make_unique<TppHorizontalBandEngine>(this);
  return std::make_unique<TppVerticalBandEngine>(this);
}

void TppDetailBand::ObjectRemoved(TppComponent* aObject) {
  // The band and its engine each have buckets of their own, and both have to let go of the
  // component.
  TppBasicBand::ObjectRemoved(aObject);
  if (bandEngine_) bandEngine_->ObjectRemoved(aObject);
}

void TppDetailBand::ResetGenerationState() {
  // Replaces the inherited reset: the new band engine's Initialize resets
  // the objects (once) and holds the buckets and the resume point.
  bandEngine_.reset();
  // A new engine for each run picks up changes of traversal or column count and starts with a
  // fresh state.
  bandEngine_ = CreateBandEngine(GetEffectiveColumnTraversal());
  if (!bandEngine_) return;
  IppBandEngine::Callbacks callbacks;
  // Capturing the band is sound because it owns the engine: the callbacks go away with the engine,
  // which the destructor releases first.
  callbacks.BeforePrint = [this] { DoBeforePrint(); };
  callbacks.AfterPrint = [this] { DoAfterPrint(); };
  callbacks.BeforeGenerate = [this] { DoBeforeGenerate(); };
  callbacks.AfterGenerate = [this] { DoAfterGenerate(); };
  bandEngine_->SetCallbacks(callbacks);
  bandEngine_->Initialize();
}

Integer TppDetailBand::GetBandsPerRecordCount() const {
  return bandEngine_ ? bandEngine_->GetBandsPerRecordCount() : 0;
}

// Without a band engine the getters answer fixed defaults and the setters do nothing.
#define FOLIAN_DETAIL_STATE(Type, Name, Default)                                                   \
  Type TppDetailBand::Get##Name() const { return bandEngine_ ? bandEngine_->State().Name : Default; } \
  void TppDetailBand::Set##Name(Type aValue) {                                                     \
    if (bandEngine_) bandEngine_->State().Name = aValue;                                          \
  }
// The defaults are chosen values, not just zeros: without a band engine GenerationComplete answers
// true, so a caller waiting for the band to complete is not kept waiting, and the resume point
// answers -1, which is no bucket or index.
FOLIAN_DETAIL_STATE(bool, AllObjectsPrinted, false)
FOLIAN_DETAIL_STATE(Integer, Count, 0)
FOLIAN_DETAIL_STATE(Integer, CurrentPosition, 0)
FOLIAN_DETAIL_STATE(Integer, CumulativeCurrentPosition, 0)
FOLIAN_DETAIL_STATE(bool, Generating, false)
FOLIAN_DETAIL_STATE(bool, GenerationComplete, true)
FOLIAN_DETAIL_STATE(TppStretchable*, MaxStretchable, nullptr)
FOLIAN_DETAIL_STATE(Integer, CurrentBucket, -1)
FOLIAN_DETAIL_STATE(Integer, CurrentObjectIndex, -1)
FOLIAN_DETAIL_STATE(bool, OutOfSpace, false)
FOLIAN_DETAIL_STATE(bool, OverFlow, false)
FOLIAN_DETAIL_STATE(Integer, PageBottom, 0)
FOLIAN_DETAIL_STATE(bool, PartialGeneration, false)
FOLIAN_DETAIL_STATE(Integer, PartialAdjustment, 0)
FOLIAN_DETAIL_STATE(bool, PrintingSection, false)
FOLIAN_DETAIL_STATE(bool, PrintPositionBreak, false)
FOLIAN_DETAIL_STATE(Integer, SpaceUsed, 0)
FOLIAN_DETAIL_STATE(Integer, StartingPosition, 0)
#undef FOLIAN_DETAIL_STATE

TppBandGenerationState& TppDetailBand::GenerationState() {
  return bandEngine_ ? bandEngine_->State() : TppBasicBand::GenerationState();
}

// Without a band engine the print rectangle stays the band's own.
TRect TppDetailBand::GetPrintRect() const {
  return bandEngine_ ? bandEngine_->State().PrintRect : TppBasicBand::GetPrintRect();
}

void TppDetailBand::SetPrintRect(const TRect& aValue) {
  if (bandEngine_) bandEngine_->State().PrintRect = aValue;
  else TppBasicBand::SetPrintRect(aValue);
}

void TppDetailBand::WritePageRecord(TppCacheRecord& aRecord) {
  if (!bandEngine_) return;
  TppBasicBand::WritePageRecord(aRecord);
  // Lets a page that is generated again resume among a record's copies: with BandsPerRecord 3 and
  // a saved counter of 2, two more instances print before the data moves on.
  aRecord.SetInteger(20, bandEngine_->GetBandsPerRecordCount());
}

void TppDetailBand::ReadPageRecord(const TppCacheRecord& aRecord) {
  if (!bandEngine_) return;
  TppBasicBand::ReadPageRecord(aRecord);
  bandEngine_->SetBandsPerRecordCount(aRecord.GetInteger(20));
}

void TppDetailBand::SaveToCache(Integer aPage) {
  // Without this test a record that WritePageRecord left unfilled would be stored for the page.
  if (bandEngine_) TppBasicBand::SaveToCache(aPage);
}

void TppDetailBand::RestoreFromCache(Integer aPage) {
  if (bandEngine_) TppBasicBand::RestoreFromCache(aPage);
}

// ---- TppPageStyle ----------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppPageStyle, TppBasicBand, [](TClassBuilder<TppPageStyle>& b) {
  using T = TppPageStyle;
  b.Property("EndPage", &T::GetEndPage, &T::SetEndPage).Default(0);
  b.Property("PageList", &T::GetPageList, &T::SetPageList);
  b.Property("PageSetting", &T::GetPageSetting, &T::SetPageSetting).Default(psAll);
  b.Property("SinglePage", &T::GetSinglePage, &T::SetSinglePage).Default(0);
  b.Property("StartPage", &T::GetStartPage, &T::SetStartPage).Default(0);
  b.Property("ValidPages", &T::GetValidPages, &T::SetValidPages);
})

TppPageStyle::TppPageStyle(TComponent* aOwner) : TppBasicBand(aOwner) { SetCaptionIndex(691); }

TppPageStyle::~TppPageStyle() = default;

std::string TppPageStyle::GetRank() const {
  // First in print order while printing, last in the layout otherwise.
  return RankPiece(GetReport() && GetReport()->GetPrinting() ? 0 : 10);
}

// The same flag as the page header's, so the flag alone does not tell the two bands apart.
Word TppPageStyle::GetBandFlags() const { return bfHeader; }

// Settings are frozen while the report prints, so that IsValidPage works by the same rules from
// the first page to the last.
bool TppPageStyle::SettingsLocked() const { return GetReport() && GetReport()->GetPrinting(); }

void TppPageStyle::SettingChanged() {
  DesignChanged();
  ResetReport();
}

void TppPageStyle::SetEndPage(Integer aValue) {
  if (SettingsLocked() || aValue == endPage_) return;
  endPage_ = aValue;
  SettingChanged();
}

void TppPageStyle::SetStartPage(Integer aValue) {
  if (SettingsLocked() || aValue == startPage_) return;
  startPage_ = aValue;
  SettingChanged();
}

void TppPageStyle::SetSinglePage(Integer aValue) {
  if (SettingsLocked() || aValue == singlePage_) return;
  singlePage_ = aValue;
  SettingChanged();
}

// Choosing psLastPage changes the whole report to two passes; choosing another setting later does
// not change it back.
void TppPageStyle::SetPageSetting(TppPageSettingType aValue) {
  if (SettingsLocked() || aValue == pageSetting_) return;
  pageSetting_ = aValue;
  // Knowing the last page needs the page count: two passes.
  if (aValue == psLastPage && GetReport()) GetReport()->SetPassSetting(psTwoPass);
  SettingChanged();
}

void TppPageStyle::SetValidPages(const std::string& aValue) {
  if (SettingsLocked() || aValue == validPages_) return;
  // Parsed first, so that a text that is not a page list changes nothing.
  TStringList pages;
  ppTextToPageList(aValue, &pages, true);
  validPages_ = aValue;
  GetPageList()->Assign(&pages);
  SetPageSetting(psPageList);
  // SetPageSetting reports a change only if the setting was a different one, so a new list under
  // an unchanged psPageList has to be reported here.
  SettingChanged();
}

// Creates the list on first use, so callers never get nullptr.
TStrings* TppPageStyle::GetPageList() const {
  if (!pageList_) pageList_ = std::make_unique<TStringList>();
  return pageList_.get();
}

void TppPageStyle::SetPageList(TStrings* aValue) {
  if (SettingsLocked()) return;
  // Copies the entries, so the caller keeps its own list. The page setting and the ValidPages text
  // are not touched.
  if (aValue) GetPageList()->Assign(aValue);
  else GetPageList()->Clear();
  SettingChanged();
}

bool TppPageStyle::IsValidPage(Integer aPage) const {
  switch (pageSetting_) {
    case psAll:
      return true;
    case psPageList:
      // Pages are matched as text: page 7 is looked up as "7", so an entry written "07" does not
      // match it.
      return GetPageList()->IndexOf(std::to_string(aPage)) >= 0;
    case psSinglePage:
      return aPage == singlePage_;
    case psFirstPage:
      return aPage == 1;
    case psLastPage: {
      TppCustomReport* main = GetReport() ? GetReport()->GetMainReport() : nullptr;
      TppCustomEngine* engine = main ? main->GetEngine() : nullptr;
      // As long as the page count is not known, no page counts as the last one.
      return engine && engine->GetPageCountKnown() && aPage == engine->GetAbsolutePageCount();
    }
    // With StartPage 3 and EndPage 0, page 3 and all later ones match; with 0 and 5, pages 1 to 5
    // do.
    case psPageRange:
      // StartPage to EndPage inclusive; a bound of 0 leaves that side open.
      return (startPage_ <= 0 || aPage >= startPage_) && (endPage_ <= 0 || aPage <= endPage_);
  }
  return false;
}

// Settles once per pass whether the page is a valid one, for IsVisibleOnPage to read afterwards.
// The page number comes from the main report's engine, so a style inside a subreport goes by the
// pages of the whole report.
void TppPageStyle::StartPrint() {
  if (pageSetting_ != psAll) {
    TppCustomReport* main = GetReport() ? GetReport()->GetMainReport() : nullptr;
    TppCustomEngine* engine = main ? main->GetEngine() : nullptr;
    pageValid_ = engine && IsValidPage(engine->GetAbsolutePageNo());
  }
  TppBasicBand::StartPrint();
}

// The Visible property counts under psAll; under the other settings the page alone decides.
bool TppPageStyle::IsVisibleOnPage() const { return pageSetting_ == psAll ? GetVisible() : pageValid_; }

void TppPageStyle::PlaceBand() {
  TppCustomEngine* engine = GetEngine();
  // Taken before the style is placed, because EndPrint needs it to put the print position back.
  savedPrintPosition_ = engine->GetPrintPosRect();
  TppPageDef* pageDef = engine->GetPageDef();
  const Integer top = pageDef ? pageDef->GetmmMarginTop() : 0;
  SetPageBottom(pageDef ? pageDef->GetmmHeight() - pageDef->GetmmMarginBottom() : 0);
  // Starts at the top margin wherever the print position stands, so the style lies behind or
  // around the other bands instead of pushing them down.
  SetStartingPosition(top);
  SetPrintRect(
      TRect{savedPrintPosition_.Left, top, savedPrintPosition_.Right, ppClampPosition(Int64{top} + GetmmHeight())});
  SetCurrentPosition(top);
}

void TppPageStyle::EndPrint() {
  TppBasicBand::EndPrint();
  // One instance per page is enough; an overflowing style stays open for its continuation.
  if (!GetOverFlow()) SetGenerationComplete(true);
  if (TppCustomEngine* engine = GetEngine()) {
    // The other bands of the page start where they would have without it.
    engine->SetMaxBottom(GetPrintRect().Bottom);
    // The top is passed for the bottom as well, which gives a rectangle without height at the
    // saved line.
    engine->SetPrintPosition(savedPrintPosition_.Left, savedPrintPosition_.Top, savedPrintPosition_.Right,
                             savedPrintPosition_.Top);
  }
}

// ---- unit registration --------------------------------------------------------------------------------

namespace {

constexpr const char* kColumnTraversalTypeName = "TppColumnTraversalType";

// The band classes for streaming, the bridges and the traversal enumeration,
// once however many registrars run; the last one out removes them in
// reverse. (The group bands register with groups.)
int bandsUnitCount = 0;

// Has to stay above bandsRegistration: statics of one source file are initialised in the order of
// their definition, and the registration's constructor reads this table.
TClass const kBandClasses[] = {
    TppHeaderBand::StaticClass(),       TppTitleBand::StaticClass(),        TppDetailBand::StaticClass(),
    TppSummaryBand::StaticClass(),      TppFooterBand::StaticClass(),       TppColumnHeaderBand::StaticClass(),
    TppColumnFooterBand::StaticClass(), TppPageStyle::StaticClass(),
};

using TppBandBridges = TraRegistration<TraTppCustomBandRTTI, TraTppPageBandRTTI, TraTppReportBandRTTI,
                                       TraTppFooterBandRTTI, TraTppDetailBandRTTI, TraTppColumnFooterBandRTTI>;

struct TppBandsRegistration {
  TppBandsRegistration() {
    // The old value is tested, so the first registrar, which finds 0, does the work and later ones
    // just raise the count.
    if (bandsUnitCount++ != 0) return;
    for (TClass c : kBandClasses) RegisterClass(c);
    TppBandBridges::Register();
    ppRegisterEnumType(kColumnTraversalTypeName, TypeInfoOf(static_cast<const TppColumnTraversalType*>(nullptr)));
  }
  ~TppBandsRegistration() {
    if (--bandsUnitCount != 0) return;
    ppUnregisterEnumType(kColumnTraversalTypeName);
    TppBandBridges::Unregister();
    // Runs backwards, so the class registered last is removed first.
    for (auto it = std::rbegin(kBandClasses); it != std::rend(kBandClasses); ++it) UnRegisterClass(*it);
  }
} bandsRegistration;

}  // namespace
