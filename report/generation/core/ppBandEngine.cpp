/*
 * Fills in the steps that the shared pass algorithm calls while it generates a detail band.
 * Initialize has to run before the first Generate of a run, because it resets the state and builds
 * the buckets that the passes walk through. Each Generate call is bracketed by BeginGeneration and
 * EndGeneration, and each pass between them runs the print and generate phases. The phases steer
 * the algorithm through flags in the shared state: GenerationComplete and OutOfSpace end the call,
 * and OverFlow holds the current record for a continuation. The detail subclass adds record
 * stepping and the stop rules.
 */
#include "report/generation/core/ppBandEngine.h"

#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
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

bool TppBandEngine::Visible() const { return band_ && band_->GetVisible(); }

// Compares pages instead of keeping a flag, so the mark lapses by itself: set on page 4, it no
// longer holds on page 5.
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

void TppBandEngine::ObjectRemoved(TppComponent* aObject) { ForgetObject(aObject); }

// ---- per run

void TppBandEngine::Initialize() {
  report_ = band_ ? band_->GetReport() : nullptr;
  if (band_)
    for (Integer i = 0; i < band_->GetObjectCount(); ++i) band_->GetObject(i)->ResetGenerationState();
  state_.CurrentBucket = 0;
  state_.CurrentObjectIndex = 0;
  state_.OverFlow = false;
  state_.PartialGeneration = false;
  state_.PartialAdjustment = band_ ? band_->GetmmHeight() : 0;
  // Zero makes the run's first BeginGeneration take its own page as the base, so pages before the
  // band's first call are not counted against it.
  lastPagePrinted_ = 0;
  BuildBuckets();
}

// ---- Generate

void TppBandEngine::Generate() { GeneratePasses(); }

bool TppBandEngine::BeginGeneration() {
  TppCustomEngine* engine = Engine();
  if (!band_ || !engine) return false;
  if (lastPagePrinted_ == 0) lastPagePrinted_ = engine->GetAbsolutePageNo();
  SavePrintPosition();
  return true;
}

void TppBandEngine::EndGeneration() {
  if (band_->GetPrintHeight() == phStatic) CheckStaticHeight();
  RestorePrintPosition();
}

// Measures the gap since the last instance: with lastPagePrinted_ at 2, empty calls on pages 3 to
// 5 pass and page 6 raises, since 6 - 2 exceeds 3. A hidden band counts as printed and restarts
// the gap.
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

// ---- placement

void TppBandEngine::CheckSpace() {
  // A fixed print position counts only until a detail instance started on the page.
  PlaceOnPage(!DetailStarted());
}

// ---- phases

void TppBandEngine::AfterPrintPhase() {
  TppBandGenerationState& s = state_;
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
  if (aBand && !detail) throw EFolianError("TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  TppBandEngine::SetBand(aBand);
  detailBand_ = detail;
}

void TppDetailBandEngine::Initialize() {
  TppBandEngine::Initialize();
  bandsPerRecordCount_ = 1;
}

void TppDetailBandEngine::BeforePrintPhase() {
  if (GetCallbacks().BeforePrint) GetCallbacks().BeforePrint();
  TppBand* band = GetBand();
  // A visible band makes this call in BeforeGeneratePhase instead, after placement. The callback
  // above runs first, so a handler that hides the band already counts here.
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
  // An overflowing instance still owes its rest to the next page, so ended data does not complete
  // the band yet.
  if (!s.OverFlow && EngineDataEnded(engine)) s.GenerationComplete = true;
  if (s.PrintingSection && (engine->GetEngineState() & esSectionFinished) == 0) s.OutOfSpace = true;
  MarkDetailStarted();
  if (!engine->GetContentPrinted()) engine->SetContentPrinted(true);
  if (GetCallbacks().AfterGenerate) GetCallbacks().AfterGenerate();
}

void TppDetailBandEngine::AfterPrintPhase() {
  // Runs before the data steps, so the AfterPrint callback still sees the record that was just
  // printed.
  TppBandEngine::AfterPrintPhase();
  TppBandGenerationState& s = State();
  TppCustomEngine* engine = Engine();
  // With BandsPerRecord 3 the counter goes 1, 2, 3 on one record; the third finished instance
  // moves the data and resets it to 1. Instances that overflow or lack space step nothing.
  if (!s.OverFlow && !s.OutOfSpace) {
    if (bandsPerRecordCount_ < detailBand_->GetBandsPerRecord()) {
      ++bandsPerRecordCount_;
    } else {
      // The record's copies are printed: the data moves on.
      engine->NextRecord();
      bandsPerRecordCount_ = 1;
    }
    if (EngineDataEnded(engine) || (engine->GetPrintState() & bfGroupFooter) != 0) s.GenerationComplete = true;
  }
  if (s.GenerationComplete) return;
  if (!s.OverFlow && GetReport() && GetReport()->GetAutoStop() && s.Count == 1) {
    s.GenerationComplete = true;
    engine->Stop();
  } else if (detailBand_->GetPrintMode() == pmCount && s.Count == detailBand_->GetPrintCount()) {
    // Reports a lack of space although room may be left, which ends the page for a band that has
    // printed its count.
    s.OutOfSpace = true;
  }
}
