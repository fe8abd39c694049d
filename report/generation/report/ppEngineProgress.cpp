// The engine's guard against runs that would never end: a main report whose
// pages stop moving on (no record read by it or its child reports, the body
// the same as on the page before) fails with an error naming it instead of
// printing the same page for ever.
#include <string>

#include "platform/core/Exceptions.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppEngine.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"

namespace {

// Pages in a row that may repeat the page before them, reading no record,
// before the run counts as one that never ends: room for a handler that
// stops a report after a few pages alike.
constexpr Integer kMaxRepeatedPages = 20;
// Pages in a row laid out but not drawn, reading no record, before the run
// counts as one that never ends (what they hold is not there to compare).
constexpr Integer kMaxUndrawnPages = 1000;

// The commands that show a run moving on: not those of the bands that print
// on every page anyway (title, headers, footers, column headers and
// footers, the page style), not the page numbers and counts every page
// changes, not the outline entry.
bool IsBodyCommand(const TppDrawCommand* aCommand) {
  if (!aCommand || aCommand->IsDependent() || dynamic_cast<const TppOutlineDrawCommand*>(aCommand)) return false;
  const auto* band = dynamic_cast<const TppBand*>(aCommand->GetBand());
  return !band || (band->GetBandFlags() & (bfTitle | bfHeader | bfFooter | bfColumnHeader | bfColumnFooter)) == 0;
}

// The name a report goes by in a message.
std::string ReportName(const TppCustomReport* aReport) {
  return aReport->GetName().empty() ? aReport->ClassName() : aReport->GetName();
}

// The first report of the tree (the main report, then its child reports in
// turn) that has AutoStop off and no data pipeline: it prints its detail
// until something stops it.
const TppCustomReport* ReportWithoutStop(const TppCustomReport* aReport) {
  if (!aReport->GetAutoStop() && !aReport->GetDataPipeline()) return aReport;
  const TppCustomReport* found = nullptr;
  aReport->ForEachChildReport([&](TppCustomReport* aChild) {
    if (!found) found = ReportWithoutStop(aChild);
  });
  return found;
}

}  // namespace

void TppEngine::CountRecordRead() {
  ++recordsRead_;
  TppCustomReport* report = GetReport();
  TppCustomReport* main = report ? report->GetMainReport() : nullptr;
  if (!main || main == report) return;
  if (auto* engine = dynamic_cast<TppEngine*>(main->GetEngine()); engine && engine != this) ++engine->recordsRead_;
}

void TppEngine::KeepBody(const TppPage* aPage) {
  keptBody_.clear();
  bodyKept_ = true;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    const TppDrawCommand* command = aPage->DrawCommands(i);
    if (!IsBodyCommand(command)) continue;
    // A copy of the command's own class, as a page copies its commands.
    TComponentPtr<TComponent> made(dynamic_cast<TComponent*>(command->ClassType()->Create(nullptr)));
    auto* copy = dynamic_cast<TppDrawCommand*>(made.get());
    if (!copy) continue;
    copy->Assign(command);
    made.release();
    keptBody_.emplace_back(copy);
  }
}

bool TppEngine::RepeatsKeptBody(const TppPage* aPage) const {
  if (!bodyKept_) return false;
  size_t kept = 0;
  for (Integer i = 0; i < aPage->DrawCommandCount(); ++i) {
    const TppDrawCommand* command = aPage->DrawCommands(i);
    if (!IsBodyCommand(command)) continue;
    if (kept == keptBody_.size()) return false;
    const TppDrawCommand* before = keptBody_[kept++].get();
    if (before->ClassType() != command->ClassType() || !before->IsEqual(command)) return false;
  }
  return kept == keptBody_.size();
}

void TppEngine::EndRunWithoutProgress() {
  TppCustomReport* report = GetReport();
  if (!report || report->GetMainReport() != report || report->GetPrintingAsSubReport()) return;
  // A page limit already bounds the run, and its pages are what was asked
  // for; a stuck band fails on its own.
  if (report->GetPageLimit() > 0 || GetLastPageReached() || GetCancelled() || stuckBand_ ||
      recordsRead_ != pageStartRecords_) {
    ForgetRepeats();
    return;
  }
  // A first page on which nothing was placed: the report has nothing to
  // print but this blank page, which is the last, as if the page limit were
  // reached here.
  if (GetAbsolutePageNo() == 1 && GetObjectsPlaced() == pageStartObjects_ && GetPage()->DrawCommandCount() == 0) {
    PageLimitReached();
    return;
  }
  std::string why;
  if (!GetDrawPage()) {
    // A page laid out but not drawn (a first pass, a page before the one
    // asked for) shows nothing to compare: only a long run of them without
    // a record read counts.
    const Integer undrawn = undrawnPages_ + 1;
    ForgetRepeats();
    undrawnPages_ = undrawn;
    if (undrawnPages_ < kMaxUndrawnPages) return;
    why = std::to_string(undrawnPages_) + " pages in a row read no record";
  } else {
    undrawnPages_ = 0;
    if (!RepeatsKeptBody(GetPage())) {
      KeepBody(GetPage());
      repeatedPages_ = 0;
      return;
    }
    if (++repeatedPages_ < kMaxRepeatedPages) return;
    why = std::to_string(repeatedPages_) + " pages in a row repeat the one before them and read no record";
  }
  // The next page would start where this one did and come out the same,
  // for ever.
  std::string message = "Report " + ReportName(report) + " never ends: " + why;
  if (const TppCustomReport* cause = ReportWithoutStop(report))
    message += " (" + (cause == report ? std::string("it") : ReportName(cause)) +
               " has AutoStop off and no data pipeline)";
  ForgetRepeats();
  const EPrintError error(message);
  report->HandleGenerationError(error);
  throw error;
}

void TppEngine::ForgetRepeats() {
  keptBody_.clear();
  bodyKept_ = false;
  repeatedPages_ = 0;
  undrawnPages_ = 0;
}
