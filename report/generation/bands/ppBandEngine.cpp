/*
 * Prints a band instance after instance on the current page and carries an unfinished instance
 * over to a later one. Each pass of Generate places the instance, lets its objects generate bucket
 * by bucket, advances the engine's print position and draws the objects that used space. The state
 * outlives the call: the resume bucket and index, with OverFlow and PartialGeneration, tell the
 * next Generate where to go on, so Initialize must run before the first. The detail band plugs
 * into the phase hooks and moves the data on once a record's copies are printed.
 */
#include "report/generation/bands/ppBandEngine.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/ScopeGuard.h"

#include "report/generation/bands/ppBand.h"
#include "report/generation/printables/ppClass.h"
#include "report/generation/report/ppCustomEngine.h"
#include "report/generation/report/ppCustomReport.h"
#include "report/generation/printables/ppStrtch.h"
#include "report/model/types/ppTypes.h"
#include "report/model/types/ppUtilsStrings.h"

namespace {

// Sent by the report's engine when a dynamic-height band ran out of space without using any.
constexpr Integer kDynamicBandFinishedEvent = 139;
// Pages without an instance after which a static band is given up.
constexpr Integer kStaticHeightPageLimit = 3;

// Whether the generation engine treats the data as ended.
bool EngineDataEnded(TppCustomEngine* aEngine) { return aEngine && aEngine->GetDataEnded(); }

}  // namespace

// ---- TppBandEngine -------------------------------------------------------------------------------

TppBandEngine::TppBandEngine() = default;

TppBandEngine::~TppBandEngine() = default;

void TppBandEngine::SetBand(TppBand* aBand) {
  band_ = aBand;
  report_ = aBand ? aBand->GetReport() : nullptr;
}

TppCustomEngine* TppBandEngine::Engine() const { return report_ ? report_->GetEngine() : nullptr; }

void TppBandEngine::ProcessMessages() {
  if (report_) report_->ProcessMessages();
}

bool TppBandEngine::Visible() const { return band_ && band_->GetVisible(); }

// CheckSpace applies the band's print position only while this is false, so the position governs
// the first instance on a page and later ones follow below it. A detailPage_ of 0 means that no
// instance has started yet.
bool TppBandEngine::DetailStarted() const {
  TppCustomEngine* engine = Engine();
  if (!engine) return false;
  // The page on which this band last started an instance.
  return detailPage_ != 0 && detailPage_ == engine->GetAbsolutePageNo();
}

void TppBandEngine::MarkDetailStarted() {
  TppCustomEngine* engine = Engine();
  if (!engine) return;
  detailPage_ = engine->GetAbsolutePageNo();
}

// ---- buckets

void TppBandEngine::BuildBuckets() { ppBuildPrintBuckets(band_, buckets_); }

// Takes a component leaving the band out of everything here that points at it, so that no later
// step touches it. With the resume index at 3, removing entry 1 makes it 2; removing entry 3
// itself leaves 3, which then names the entry that followed.
void TppBandEngine::ObjectRemoved(TppComponent* aObject) {
  Integer bucket, index;
  ppRemoveFromPrintBuckets(buckets_, aObject, bucket, index);
  // The resume point keeps pointing at the same component.
  if (bucket >= 0 && bucket == state_.CurrentBucket && index < state_.CurrentObjectIndex) --state_.CurrentObjectIndex;
  for (auto it = drawList_.begin(); it != drawList_.end();)
    it = it->second == aObject ? drawList_.erase(it) : std::next(it);
  if (state_.MaxStretchable == aObject) state_.MaxStretchable = nullptr;
}

std::string TppBandEngine::GetBucketKey(Integer aBucket) const {
  if (aBucket < 0 || aBucket >= GetBucketCount()) return {};
  return buckets_[aBucket].Key;
}

Integer TppBandEngine::GetBucketObjectCount(Integer aBucket) const {
  if (aBucket < 0 || aBucket >= GetBucketCount()) return 0;
  return static_cast<Integer>(buckets_[aBucket].Entries.size());
}

TppComponent* TppBandEngine::GetBucketObject(Integer aBucket, Integer aIndex) const {
  // A bad bucket number has a count of 0, so this one test rejects it along with a bad index.
  if (aIndex < 0 || aIndex >= GetBucketObjectCount(aBucket)) return nullptr;
  return buckets_[aBucket].Entries[aIndex].Component;
}

// ---- per run

void TppBandEngine::Initialize() {
  report_ = band_ ? band_->GetReport() : nullptr;
  if (band_)
    for (Integer i = 0; i < band_->GetObjectCount(); ++i) band_->GetObject(i)->ResetGenerationState();
  // A new run has nothing to continue. A resume point or flag left from an earlier run would make
  // the first Generate start in the middle of the band.
  state_.CurrentBucket = 0;
  state_.CurrentObjectIndex = 0;
  state_.OverFlow = false;
  state_.PartialGeneration = false;
  state_.PartialAdjustment = band_ ? band_->GetmmHeight() : 0;
  // 0 stands for no page noted; the first Generate replaces it with its own page, from which
  // CheckStaticHeight then measures.
  lastPagePrinted_ = 0;
  BuildBuckets();
}

// ---- Generate
//
// Termination: every instance either ends the loop (the band is invisible,
// out of space, complete, or the engine is cancelled) or counts one started
// instance. A pmOnce band stops after one, a pmCount band after PrintCount.
// A band printing while its kind is due stops when the kind is no longer due
// or the page is full; an instance that moved the print position down by
// nothing would repeat itself unchanged, so such an instance ends the call
// as well.

bool TppBandEngine::Done() const {
  if (state_.GenerationComplete || state_.OutOfSpace) return true;
  TppCustomEngine* engine = Engine();
  if (!band_ || !engine || engine->GetCancelled()) return true;
  if (band_->GetPrintMode() == pmOnce && state_.Count >= 1) return true;
  if (band_->GetPrintMode() == pmCount && state_.Count >= band_->GetPrintCount()) return true;
  // Both values are bit masks: the band stays due while they share at least one bit.
  return (engine->GetPrintState() & band_->GetBandFlags()) == 0;
}

void TppBandEngine::Generate() {
  TppBandGenerationState& s = state_;
  s.Generating = true;
  s.GenerationComplete = false;
  s.OutOfSpace = false;
  // Counts the instances of this call only, so the pmOnce and pmCount limits start afresh with
  // each Generate.
  s.Count = 0;
  TppCustomEngine* engine = Engine();
  if (!band_ || !engine) {
    s.Generating = false;
    return;
  }
  // Generating is cleared however the call ends.
  const auto generating = ScopeExit([&s] { s.Generating = false; });

  if (lastPagePrinted_ == 0) lastPagePrinted_ = engine->GetAbsolutePageNo();
  SavePrintPosition();
  s.SpaceUsed = 0;

  while (!Done()) {
    // The results of the previous instance are cleared, but the resume point, OverFlow and
    // PartialGeneration are not: they may come from an earlier page and steer this instance.
    s.AllObjectsPrinted = true;
    s.MaxStretchable = nullptr;
    firstUnfinishedFound_ = false;
    firstUnfinishedStretches_ = false;
    resumeBucketRecorded_ = false;
    drawList_.clear();
    s.SpaceUsed = 0;

    // A carried-over instance is still the same one, so its objects are not enabled again and the
    // report's band count does not rise. A band begun in one call and finished in the next adds 1
    // to the report's count but 1 to the page's count in each call.
    const bool continuing = s.OverFlow || s.PartialGeneration;
    if (!continuing)
      for (Integer i = 0; i < band_->GetObjectCount(); ++i) band_->GetObject(i)->EnableDrawing();

    BeforePrintPhase();
    CheckSpace();

    bool started = false;
    if (Visible() && !s.OutOfSpace) {
      if (!continuing) engine->SetReportBandCount(engine->GetReportBandCount() + 1);
      engine->SetPageBandCount(engine->GetPageBandCount() + 1);
      ++s.Count;
      BeforeGeneratePhase();
      GenerateObjects(s.CurrentBucket, s.CurrentObjectIndex);
      AfterGeneratePhase();
      AdvancePrintPosition();
      started = true;
    }
    if (Visible() && band_->GetDrawPage()) Draw();

    // This overwrites a completion set while the objects generated. From here on a visible band
    // becomes complete only if AfterPrintPhase says so.
    s.GenerationComplete = !Visible();
    AfterPrintPhase();
    ProcessMessages();

    if (started && band_->GetPrintMode() != pmOnce && !s.OutOfSpace && !InstanceMovedOn()) break;
  }

  if (band_->GetPrintHeight() == phStatic) CheckStaticHeight();
  RestorePrintPosition();
}

// Gives up a visible static band that keeps finding no room. If page 5 was the last one noted,
// pages 6, 7 and 8 pass without an instance, and page 9 raises because 9 - 5 exceeds 3. A hidden
// band notes the page as if it had printed, so hidden pages do not count as waiting. The main
// report is told of the error before it is thrown.
void TppBandEngine::CheckStaticHeight() {
  TppCustomEngine* engine = Engine();
  const Integer page = engine->GetAbsolutePageNo();
  if (state_.Count == 0 && Visible()) {
    if (Int64{page} - lastPagePrinted_ > kStaticHeightPageLimit) {
      EPrintError error(StaticHeightError);
      if (TppCustomReport* main = report_ ? report_->GetMainReport() : nullptr) main->HandleGenerationError(error);
      throw error;
    }
  } else {
    lastPagePrinted_ = page;
  }
}

// Only objects that used space are in drawList_, which GenerateBucket fills under their index in
// the band; an instance that found no room therefore draws nothing.
void TppBandEngine::Draw() {
  TppCustomEngine* engine = Engine();
  BeforeDraw();
  for (const auto& [index, component] : drawList_) {
    component->PrintToPage(engine->GetPage());
    ProcessMessages();
  }
}

// ---- placement

void TppBandEngine::CheckSpace() {
  TppBandGenerationState& s = state_;
  TppCustomEngine* engine = Engine();
  const TRect position = engine->GetPrintPosRect();
  // The bottom offset is taken off the page here because AdvancePrintPosition adds it below the
  // instance; otherwise the last band could push the print position past the page's bottom.
  s.PageBottom = ppClampPosition(Int64{engine->GetPageBottom()} - band_->GetmmBottomOffset());
  s.StartingPosition = position.Top;

  if (!DetailStarted()) CheckPrintPosition();
  if (s.OutOfSpace) return;

  const bool dynamic = band_->GetPrintHeight() == phDynamic;
  // A dynamic band may start wherever the page has not ended, since it can break across pages. A
  // static band needs its whole height: with the bottom at 1000 and a height of 50 it fits at 950,
  // but at 960 it would reach 1010 and has to wait.
  const Integer needed = dynamic ? 0 : band_->GetmmHeight();
  const Integer start = s.StartingPosition;
  // In 64 bits: a stored height may be as large as an Integer goes.
  if (Visible() && Int64{s.PageBottom} < Int64{start} + needed) {
    s.OutOfSpace = true;
    return;
  }
  PlaceInstance(TRect{position.Left, start, position.Right,
                      dynamic ? s.PageBottom : ppClampPosition(Int64{start} + band_->GetmmHeight())});
}

// Starts the running positions at the top of the instance. The reserve comes from
// PartialAdjustment as the previous instance left it; 0 makes GenerateBucket fall back to the
// band's height.
void TppBandEngine::PlaceInstance(const TRect& aRect) {
  state_.PrintRect = aRect;
  state_.CurrentPosition = aRect.Top;
  lowestStretchBottom_ = 0;
  reservedHeight_ = state_.PartialAdjustment;
}

// Moves the instance down to the band's fixed position, where 0 means none. Take position 100,
// height 50 and bottom 270: starting at 40, the band moves to 100. Starting at 120 it is too late,
// so the band reports no space and sets PrintPositionBreak. If the next page also starts below
// 100, the flag lets it print there, which keeps it from waiting forever. A position at or beyond
// the page's bottom is an error, as it could not be reached.
void TppBandEngine::CheckPrintPosition() {
  TppBandGenerationState& s = state_;
  const Integer position = band_->GetmmPrintPosition();
  if (position == 0) return;
  if (position >= s.PageBottom) ppRaisePrintPositionError(report_);
  const bool dynamic = band_->GetPrintHeight() == phDynamic;
  if (position >= s.StartingPosition && (dynamic || Int64{position} + band_->GetmmHeight() <= s.PageBottom)) {
    s.PrintPositionBreak = false;
    s.StartingPosition = position;
  } else if (s.PrintPositionBreak) {
    // The band waited one page already: it prints where it stands.
    s.PrintPositionBreak = false;
  } else {
    s.OutOfSpace = true;
    s.PrintPositionBreak = true;
  }
}

// A static band takes its full height whatever its objects used, a dynamic one the space its
// buckets reported. Started at 100 with a static height of 50 and an offset of 5, it uses 55 and
// leaves the print position at 155.
void TppBandEngine::AdvancePrintPosition() {
  TppBandGenerationState& s = state_;
  TppCustomEngine* engine = Engine();
  if (band_->GetPrintHeight() != phDynamic) s.SpaceUsed = band_->GetmmHeight();
  s.SpaceUsed = ppClampPosition(Int64{s.SpaceUsed} + band_->GetmmBottomOffset());
  const Integer top = ppClampPosition(Int64{s.StartingPosition} + s.SpaceUsed);
  engine->SetPrintPosition(s.PrintRect.Left, top, s.PrintRect.Right, top);
  engine->SetMaxBottom(ppClampPosition(Int64{engine->GetMaxBottom()} + s.SpaceUsed));
}

// ---- the instance's objects

void TppBandEngine::GenerateObjects(Integer aStartBucket, Integer aStartIndex) {
  TppBandGenerationState& s = state_;
  const Integer bucketCount = GetBucketCount();
  // An overflow continuation repeats the static components first.
  if (s.OverFlow && aStartBucket > 0 && bucketCount > 0 && buckets_[0].Key == "1" && !s.PrintingSection &&
      !s.PartialGeneration)
    GenerateBucket(0, 0);

  // The start index belongs to the first bucket alone; each later bucket begins at 0.
  Integer index = aStartIndex;
  for (Integer b = std::max<Integer>(aStartBucket, 0); b < bucketCount; ++b) {
    GenerateBucket(b, index);
    // Later buckets still generate, but the resume bucket stays the first one found unfinished, to
    // go with the object index that GenerateBucket recorded once.
    if (!s.AllObjectsPrinted && !resumeBucketRecorded_) {
      s.CurrentBucket = b;
      resumeBucketRecorded_ = true;
    }
    ProcessMessages();
    if (s.PrintingSection) break;
    // Nothing used space: stretch-with-parent and bottom-anchored components have nothing to follow.
    if (buckets_[b].Key == "2" && s.SpaceUsed == 0) break;
    index = 0;
  }

  // An unfinished instance continues in one of two ways, never both. It overflows when its first
  // unfinished object stretches and something was drawn here; otherwise it is partial, for example
  // when a stretching object found no room at all and nothing was drawn. Either one sets
  // OutOfSpace below, which ends the loop of Generate.
  s.OverFlow = firstUnfinishedFound_ && firstUnfinishedStretches_ && !drawList_.empty();
  s.PartialGeneration = !s.AllObjectsPrinted && !s.OverFlow;
  // The next PlaceInstance takes this as its reserve. For a band 50 high, a first partial page
  // with an unfinished object at top 20 passes on 20 if something was drawn and 0 if nothing was;
  // a finished or overflowing instance passes on 50.
  if (!s.PartialGeneration) s.PartialAdjustment = band_->GetmmHeight();
  else if (drawList_.empty()) s.PartialAdjustment = 0;
  else s.PartialAdjustment = reservedHeight_;
  if (s.AllObjectsPrinted) {
    s.CurrentBucket = 0;
    s.CurrentObjectIndex = 0;
  }
  if (s.PartialGeneration || s.OverFlow) s.OutOfSpace = true;
}

// Generates a bucket's objects from aStartIndex on. In a dynamic band CurrentPosition stays put
// during the loop while the lowest bottom is collected, and moves only afterwards, so the next
// bucket builds on the whole of this one. From a start of 100, objects ending at 140 and 160 give
// a position of 160 and 60 used.
void TppBandEngine::GenerateBucket(Integer aBucket, Integer aStartIndex) {
  TppBandGenerationState& s = state_;
  const Bucket& bucket = buckets_[aBucket];
  // A component may leave the band while the bucket generates (a handler
  // frees it): the size is read afresh and each entry copied before use.
  auto size = [&bucket] { return static_cast<Integer>(bucket.Entries.size()); };
  const bool enteredPartial = s.PartialGeneration;
  const bool enteredAllPrinted = s.AllObjectsPrinted;
  const bool dynamic = band_->GetPrintHeight() == phDynamic;
  s.CumulativeCurrentPosition = s.CurrentPosition;
  const Integer startCumulative = s.CumulativeCurrentPosition;

  for (Integer k = std::max<Integer>(aStartIndex, 0); k < size() && !s.GenerationComplete; ++k) {
    const BucketEntry entry = bucket.Entries[k];
    TppComponent* c = entry.Component;
    c->GenerateOnPage();
    if (c->GetSpaceUsed() > 0) drawList_[entry.BandIndex] = c;

    // An unfinished object does not end the loop: those after it still get their turn on this
    // page, and only the first becomes the resume point.
    if (!c->GetGenerationComplete()) {
      if (!firstUnfinishedFound_) {
        firstUnfinishedFound_ = true;
        s.CurrentObjectIndex = k;
        firstUnfinishedStretches_ = ppIsStretching(c);
        s.AllObjectsPrinted = false;
      }
      // A reserve of 0 is unset and has to become the band's height first, or the minimum would
      // stay at 0. With a height of 50 and unfinished objects at 30 and 20 it ends at 20.
      if (reservedHeight_ == 0) reservedHeight_ = band_->GetmmHeight();
      reservedHeight_ = std::min(reservedHeight_, c->GetmmTop());
    }

    if (dynamic && !s.PrintingSection) {
      auto* stretchable = dynamic_cast<TppStretchable*>(c);
      // The first stretchable object holds the place even if it used no space; after that the one
      // reaching lowest takes over. The comparison spans all buckets of the instance, as only
      // PlaceInstance resets lowestStretchBottom_.
      if (stretchable && !s.MaxStretchable) s.MaxStretchable = stretchable;
      if (c->GetSpaceUsed() > 0) {
        const Integer bottom = ppClampPosition(Int64{c->GetPrintRect().Top} + c->GetSpaceUsed());
        s.CumulativeCurrentPosition = std::max(s.CumulativeCurrentPosition, bottom);
        if (stretchable && bottom > lowestStretchBottom_) {
          s.MaxStretchable = stretchable;
          lowestStretchBottom_ = bottom;
        }
      }
    }

    if (s.PrintingSection) SectionStep(bucket, k);
    ProcessMessages();
  }

  // A bucket that moved nothing leaves SpaceUsed as the buckets before it set it.
  if (s.CumulativeCurrentPosition != startCumulative) {
    s.CurrentPosition = s.CumulativeCurrentPosition;
    s.SpaceUsed = ppClampPosition(Int64{s.CumulativeCurrentPosition} - s.StartingPosition);
  }

  // When a continued instance stops again in this bucket, the reserve becomes the top of the
  // resume object itself instead of the smallest top of all unfinished ones. The index is checked
  // again because the object may have left the band meanwhile.
  const Integer resumeIndex = s.CurrentObjectIndex;
  if (enteredPartial && !s.AllObjectsPrinted && enteredAllPrinted && resumeIndex >= 0 && resumeIndex < size())
    reservedHeight_ = bucket.Entries[resumeIndex].Component->GetmmTop();
}

// Runs after each object while PrintingSection is set. An unfinished section stops the bucket, one
// directly followed by another section keeps the flag so that the next can print, and the last one
// fills the page and clears the flag.
void TppBandEngine::SectionStep(const Bucket& aBucket, Integer aIndex) {
  TppBandGenerationState& s = state_;
  if (aIndex >= static_cast<Integer>(aBucket.Entries.size())) return;  // the component left the band
  TppComponent* c = aBucket.Entries[aIndex].Component;
  if (!c->GetGenerationComplete()) {
    // The section subreport continues by itself on the following pages.
    s.GenerationComplete = true;
    return;
  }
  const Integer next = aIndex + 1;
  if (next < static_cast<Integer>(aBucket.Entries.size()) && ppIsSectionSubReport(aBucket.Entries[next].Component)) {
    if (c->GetVisible()) s.SpaceUsed = c->GetSpaceUsed();
    return;
  }
  // The instance takes the rest of the page.
  const Integer bottom = s.PageBottom;
  s.CumulativeCurrentPosition = bottom;
  s.CurrentPosition = bottom;
  s.PrintRect.Top = bottom;
  s.PrintRect.Bottom = bottom;
  s.SpaceUsed = ppClampPosition(Int64{bottom} - s.StartingPosition);
  s.PrintingSection = false;
  s.PartialGeneration = false;
  if (band_->GetPrintHeight() == phDynamic) s.PartialAdjustment = -1;
}

// ---- phases

void TppBandEngine::AfterPrintPhase() {
  TppBandGenerationState& s = state_;
  // Sent on every pass, even when the band is hidden or found no room, to match the
  // BandPrintStarting that the detail band sends on every pass.
  for (Integer i = 0; i < band_->GetObjectCount(); ++i) band_->GetObject(i)->BandPrintEnding();
  if (band_->GetPrintHeight() == phDynamic && s.OutOfSpace && s.SpaceUsed == 0)
    if (TppCustomEngine* engine = Engine()) engine->SendEventNotify(engine, kDynamicBandFinishedEvent, nullptr);
  // An instance that did not fit at all has not printed.
  if (!(s.OutOfSpace && !s.OverFlow) && callbacks_.AfterPrint) callbacks_.AfterPrint();
}

// ---- TppDetailBandEngine ----------------------------------------------------------------------------

TppDetailBandEngine::TppDetailBandEngine(TppBand* aBand) { TppDetailBandEngine::SetBand(aBand); }

void TppDetailBandEngine::SetBand(TppBand* aBand) {
  auto* detail = dynamic_cast<TppDetailBand*>(aBand);
  // Checked before anything is stored, so a wrong band leaves the earlier one in place. nullptr is
  // accepted and clears both pointers.
  if (aBand && !detail) throw EFolianError("TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  TppBandEngine::SetBand(aBand);
  detailBand_ = detail;
}

void TppDetailBandEngine::Initialize() {
  TppBandEngine::Initialize();
  bandsPerRecordCount_ = 1;
}

void TppDetailBandEngine::BeforePrintPhase() {
  // Runs before visibility is read, so a handler that hides or shows the band takes effect on this
  // very instance.
  if (GetCallbacks().BeforePrint) GetCallbacks().BeforePrint();
  TppBand* band = GetBand();
  // A hidden band never reaches BeforeGeneratePhase, which makes this call for an instance that
  // prints.
  if (!band->GetVisible())
    if (TppCustomEngine* engine = Engine()) engine->AfterTraversal();
  for (Integer i = 0; i < band->GetObjectCount(); ++i) band->GetObject(i)->BandPrintStarting();
}

void TppDetailBandEngine::BeforeGeneratePhase() {
  if (TppCustomEngine* engine = Engine()) engine->AfterTraversal();
  if (GetCallbacks().BeforeGenerate) GetCallbacks().BeforeGenerate();
}

void TppDetailBandEngine::AfterGeneratePhase() {
  TppBandGenerationState& s = State();
  TppCustomEngine* engine = Engine();
  if (!s.OverFlow && EngineDataEnded(engine)) s.GenerationComplete = true;
  // While the section is not finished the page counts as full, which ends this call and leaves the
  // rest to a later one.
  if (s.PrintingSection && (engine->GetEngineState() & esSectionFinished) == 0) s.OutOfSpace = true;
  MarkDetailStarted();
  if (!engine->GetContentPrinted()) engine->SetContentPrinted(true);
  if (GetCallbacks().AfterGenerate) GetCallbacks().AfterGenerate();
}

void TppDetailBandEngine::AfterPrintPhase() {
  TppBandEngine::AfterPrintPhase();
  TppBandGenerationState& s = State();
  TppCustomEngine* engine = Engine();
  // An instance still to be continued keeps its record. A hidden band also comes through here, so
  // its records are passed over without printing.
  if (!s.OverFlow && !s.OutOfSpace) {
    // With three bands per record, the first two copies raise the counter to 2 and 3, and the
    // third moves to the next record and sets it back to 1.
    if (bandsPerRecordCount_ < detailBand_->GetBandsPerRecord()) {
      ++bandsPerRecordCount_;
    } else {
      // The record's copies are printed: the data moves on.
      engine->NextRecord();
      bandsPerRecordCount_ = 1;
    }
    // Tested after the move to the next record, so that a group footer that has become due stops
    // the detail band before it prints that record.
    if (EngineDataEnded(engine) || (engine->GetPrintState() & bfGroupFooter) != 0) s.GenerationComplete = true;
  }
  if (s.GenerationComplete) return;
  // With AutoStop the whole engine stops after the first instance that did not overflow.
  if (!s.OverFlow && GetReport() && GetReport()->GetAutoStop() && s.Count == 1) {
    s.GenerationComplete = true;
    engine->Stop();
  } else if (detailBand_->GetPrintMode() == pmCount && s.Count == detailBand_->GetPrintCount()) {
    // The band has printed its share for this call but is not complete, so it reports a full page
    // even where room is left.
    s.OutOfSpace = true;
  }
}
