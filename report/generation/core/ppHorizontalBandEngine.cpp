#include "report/generation/core/ppHorizontalBandEngine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/ScopeGuard.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/printers/ppPrinter.h"
#include "report/output/printers/ppPrinterSetup.h"

namespace {

[[noreturn]] void RaiseColumnError(TppCustomReport* aReport, Integer aStringId, Integer aColumnIndex) {
  std::string text = ppLoadStr(aStringId);
  const std::string tag = "<columnno>";
  const std::string number = IntToStr(Int64{aColumnIndex} + 1);
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + number.size()))
    text.replace(at, tag.size(), number);
  EPrintError error(text + ".");
  if (aReport) aReport->HandleGenerationError(error);
  throw error;
}

// The stored entry (thousandths of a millimetre, C number format) as the
// report shows it in its Units and back: the position snaps to what the
// unit can express, as an edited position does. False when the entry is not
// a number or not a length.
bool StoredPositionToLeft(TppCustomReport* aReport, const std::string& aEntry, Integer& aLeft) {
  Extended stored = 0;
  if (!TextToFloat(aEntry, stored, TFormatSettings::English())) return false;
  if (!(stored >= INT32_MIN && stored <= INT32_MAX)) return false;  // also NaN
  try {
    const auto microns = static_cast<Integer>(Round(stored));
    TObject* printer = aReport->GetPrinter();
    const Single shown = ppFromMMThousandths(microns, aReport->GetUnits(), false, printer);
    aLeft = ppToMMThousandths(aReport->GetUnits(), false, printer, shown);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace

Integer ppColumnLeft(TppCustomReport* aReport, Integer aColumnIndex) {
  if (!aReport) return 0;
  TStringList* positions = aReport->GetStoredColumnPositions();
  if (!positions || positions->GetCount() == 0) {
    TppPrinterSetup* setup = aReport->GetPrinterSetup();
    TppPageDef* pageDef = setup ? setup->GetPageDef() : nullptr;
    const Int64 margin = pageDef ? pageDef->GetmmMarginLeft() : 0;
    return ppClampPosition(margin + Int64{aReport->GetmmColumnWidth()} * aColumnIndex);
  }
  if (aColumnIndex < 0 || aColumnIndex >= positions->GetCount())
    RaiseColumnError(aReport, kStrColumnPositionMissing, aColumnIndex);
  Integer left = 0;
  if (!StoredPositionToLeft(aReport, positions->Get(aColumnIndex), left))
    RaiseColumnError(aReport, kStrColumnPositionNotANumber, aColumnIndex);
  return left;
}

// ---- TppHorizontalBandEngine -------------------------------------------------------------------

void TppHorizontalBandEngine::Initialize() {
  TppDetailBandEngine::Initialize();
  savedLeft_ = 0;
  rowTop_ = 0;
  headerSpace_ = 0;
}

Integer TppHorizontalBandEngine::GetColumn() const {
  TppCustomEngine* engine = Engine();
  return engine ? engine->GetCurrentColumn() : 0;
}

void TppHorizontalBandEngine::SavePrintPosition() {
  if (TppCustomEngine* engine = Engine()) savedLeft_ = engine->GetPrintPosRect().Left;
}

void TppHorizontalBandEngine::RestorePrintPosition() {
  TppCustomEngine* engine = Engine();
  if (!engine) return;
  const TppBandGenerationState& s = GetState();
  const TRect position = engine->GetPrintPosRect();
  // A call that started no instance has no rectangle of its own (the one
  // kept is from an earlier page or call): the position stays.
  if (s.Count == 0) {
    engine->SetPrintPosition(savedLeft_, position.Top, position.Right, position.Bottom);
    return;
  }
  engine->SetPrintPosition(savedLeft_, s.PrintRect.Bottom, s.PrintRect.Right, s.PrintRect.Bottom);
}

void TppHorizontalBandEngine::BeforePrintPhase() {
  TppDetailBandEngine::BeforePrintPhase();
  TppCustomEngine* engine = Engine();
  TppCustomReport* report = GetReport();
  headerSpace_ = 0;
  // An invisible band starts no instance: no column is taken, no header printed.
  if (!engine || !report || !Visible()) return;
  TppBand* band = GetBand();
  Integer column = engine->GetCurrentColumn();
  if (!DetailStarted()) {
    column = 0;
  } else if (column < report->GetColumns() - 1) {
    ++column;
  } else {
    // A new row, below the row just filled (which, as the page's first
    // row, starts below the column headers, not at the print position).
    column = 0;
    const TRect position = engine->GetPrintPosRect();
    const Integer top = ppClampPosition(Int64{std::max(position.Top, rowTop_)} + band->GetmmHeight() +
                                        band->GetmmBottomOffset());
    engine->SetPrintPosition(position.Left, top, position.Right, top);
  }
  engine->SetCurrentColumn(column);
  if (!engine->GetColumnHeaderDone(column)) PrintColumnHeader(column);
}

void TppHorizontalBandEngine::CheckSpace() {
  TppBandGenerationState& s = State();
  TppCustomEngine* engine = Engine();
  TppBand* band = GetBand();
  const TRect position = engine->GetPrintPosRect();
  const Integer column = engine->GetCurrentColumn();
  s.PageBottom = ppClampPosition(Int64{engine->GetPageBottom()} - band->GetmmBottomOffset());
  s.StartingPosition = position.Top;
  if (!engine->GetColumnHeaderDone(column)) s.StartingPosition = ppClampPosition(Int64{position.Top} + headerSpace_);
  const Integer start = s.StartingPosition;
  if (Visible() && Int64{s.PageBottom} < Int64{start} + band->GetmmHeight()) {
    s.OutOfSpace = true;
    return;
  }
  const Integer left = ppColumnLeft(GetReport(), column);
  PlaceInstance(TRect{left, start, position.Right, ppClampPosition(Int64{start} + band->GetmmHeight())});
  if (Visible()) rowTop_ = start;
}

void TppHorizontalBandEngine::AdvancePrintPosition() {
  TppBandGenerationState& s = State();
  TppCustomEngine* engine = Engine();
  TppBand* band = GetBand();
  if (engine->GetCurrentColumn() == 0) {
    s.SpaceUsed = ppClampPosition(Int64{band->GetmmHeight()} + band->GetmmBottomOffset());
    engine->SetMaxBottom(ppClampPosition(Int64{engine->GetMaxBottom()} + s.SpaceUsed));
  } else {
    s.SpaceUsed = 0;
  }
}

bool TppHorizontalBandEngine::InstanceMovedOn() const {
  // A later column takes no space of its own, but the next instance moves to
  // the next column; a row that takes no space at all ends the call.
  return GetColumn() != 0 || GetState().SpaceUsed > 0;
}

void TppHorizontalBandEngine::AfterGeneratePhase() {
  TppCustomEngine* engine = Engine();
  TppBand* band = GetBand();
  const TppBandGenerationState& s = State();
  const Integer column = engine->GetCurrentColumn();
  engine->SetColumnHeaderDone(column, true);
  const Int64 nextRowBottom =
      Int64{s.StartingPosition} + band->GetmmHeight() + band->GetmmBottomOffset() + band->GetmmHeight();
  if (nextRowBottom > s.PageBottom && !engine->GetColumnFooterDone(column)) PrintColumnFooter(column);
  TppDetailBandEngine::AfterGeneratePhase();
}

void TppHorizontalBandEngine::PageEnded() {
  TppCustomEngine* engine = Engine();
  TppCustomReport* report = GetReport();
  if (!engine || !report) return;
  if ((engine->GetEngineState() & (esTitleGenerating | esSummaryGenerating)) != 0 && !DetailStarted()) return;
  for (Integer column = 0; column < report->GetColumns() && !engine->GetCancelled(); ++column)
    if (!engine->GetColumnFooterDone(column)) PrintColumnFooter(column);
}

void TppHorizontalBandEngine::PrintColumnHeader(Integer aColumn) {
  PrintColumnBands(psecColumnHeader, bfColumnHeader, aColumn, true);
}

void TppHorizontalBandEngine::PrintColumnFooter(Integer aColumn) {
  PrintColumnBands(psecColumnFooter, bfColumnFooter, aColumn, false);
  if (TppCustomEngine* engine = Engine()) engine->SetColumnFooterDone(aColumn, true);
}

void TppHorizontalBandEngine::PrintColumnBands(Integer aSection, Word aKind, Integer aColumn, bool aHeader) {
  TppCustomEngine* engine = Engine();
  TppCustomReport* report = GetReport();
  if (!engine || !report) return;
  // The engine's section list; an engine without one: the report's bands of the kind.
  std::vector<TppBand*> bands;
  if (const std::vector<TppBand*>* section = engine->SectionBandList(aSection)) {
    bands = *section;
  } else {
    for (Integer i = 0; i < report->GetBandCount(); ++i)
      if ((report->GetBand(i)->GetBandFlags() & aKind) != 0) bands.push_back(report->GetBand(i));
  }

  engine->IncludePrintState(aKind);
  const TRect position = engine->GetPrintPosRect();
  const Integer maxBottom = engine->GetMaxBottom();
  // The bands and the column events see the column they print for (the page
  // end closes every column while the last one filled is current).
  const Integer currentColumn = engine->GetCurrentColumn();
  engine->SetCurrentColumn(aColumn);
  // Put back however the bands end (an error ends generation).
  const auto restore = ScopeExit([&] {
    engine->SetPrintPosition(position.Left, position.Top, position.Right, position.Bottom);
    engine->SetMaxBottom(maxBottom);
    engine->SetCurrentColumn(currentColumn);
    engine->ExcludePrintState(aKind);
  });
  engine->SetPrintPosition(ppColumnLeft(report, aColumn), position.Top, position.Right, position.Bottom);
  if (aHeader) report->DoOnStartColumn();
  for (TppBand* band : bands) {
    // A handler may take bands out of the report meanwhile.
    if (report->IndexOfBand(band) < 0) continue;
    band->Generate();
    if (engine->GetCancelled()) return;
  }
  if (aHeader) headerSpace_ = std::max(0, engine->GetPrintPosRect().Top - position.Top);
  else report->DoOnEndColumn();
}
