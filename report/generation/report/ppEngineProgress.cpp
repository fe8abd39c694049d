// Whether a run can end. A report ends when its data ends (AutoStop, or a
// data pipeline it reads to its end), at its page limit or that of the
// report it prints in, when a handler stops or cancels it, or when the user
// cancels. A run that must reach its last page while none of that can ever
// happen fails at once, before its first page, with an error naming the
// report and why; how alike its pages would look does not enter into it.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/rtti/TypeInfo.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppClassGroup.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/generation/report/ppEngine.h"
#include "report/generation/report/ppSubRpt.h"
#include "report/output/pages/ppPage.h"

namespace {

// Events that never fire while pages are laid out: a handler of one of them
// cannot stop a run.
constexpr std::string_view cOutsideGeneration[] = {
    "OnDrawCommandClick",          "OnCancel",
    "OnClose",                     "OnPreviewFormCreate",
    "OnPreviewFormClose",          "OnPrintDialogCreate",
    "OnPrintDialogClose",          "OnCancelDialogCreate",
    "OnCancelDialogClose",         "BeforeAutoSearchDialogCreate",
    "AfterAutoSearchDialogCreate", "OnAutoSearchDialogClose",
    "OnGetAutoSearchValues",       "OnAssignPreviewFormSettings",
    "OnPrintingComplete",
};

// Whether aObject has a handler assigned (in code or by its layout) to an
// event that fires while pages are laid out; such a handler may stop or
// cancel the run after any number of pages.
bool HasHandler(const TObject* aObject) {
  if (!aObject) return false;
  for (const TPropInfo* property : aObject->ClassType()->Properties()) {
    if (!property->IsAssigned || !property->IsAssigned(aObject)) continue;
    if (std::find(std::begin(cOutsideGeneration), std::end(cOutsideGeneration), property->Name) ==
        std::end(cOutsideGeneration))
      return true;
  }
  return false;
}

// The child report a subreport prints in more than one frame (as a child
// stretching over pages, or as sections); nullptr for a subreport that
// prints one frame (a fixed one, or a child that cannot stretch), or none.
TppCustomReport* StretchingChild(const TppComponent* aComponent) {
  const auto* subReport = dynamic_cast<const TppSubReport*>(aComponent);
  if (!subReport || !subReport->GetVisible()) return nullptr;
  switch (subReport->GetPrintBehavior()) {
    case pbSection: break;
    case pbChild:
      if (!subReport->CanStretch()) return nullptr;
      break;
    case pbFixed:
      if (!subReport->GetTraverseAllData()) return nullptr;
      break;
  }
  return subReport->GetChildReport();
}

// Whether a handler is assigned anywhere in aReport's tree: the report, its
// groups, bands and their components, and the child reports of its
// subreports.
bool TreeHasHandler(const TppCustomReport* aReport) {
  if (HasHandler(aReport)) return true;
  for (Integer g = 0; g < aReport->GetGroupCount(); ++g)
    if (HasHandler(aReport->GetGroup(g))) return true;
  for (Integer b = 0; b < aReport->GetBandCount(); ++b) {
    const TppBand* band = aReport->GetBand(b);
    if (HasHandler(band)) return true;
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      const TppComponent* component = band->GetObject(i);
      if (HasHandler(component)) return true;
      if (const auto* subReport = dynamic_cast<const TppSubReport*>(component))
        if (const TppCustomReport* child = subReport->GetChildReport(); child && TreeHasHandler(child)) return true;
    }
  }
  return false;
}

// Whether aBand prints each time it generates: visible, with a visible
// component in it.
bool PlacesSomething(const TppBand* aBand) {
  if (!aBand->GetVisible()) return false;
  for (Integer i = 0; i < aBand->GetObjectCount(); ++i)
    if (aBand->GetObject(i)->GetVisible()) return true;
  return false;
}

constexpr Word kDataBands = bfDetail | bfGroupHeader | bfGroupFooter;

// The report of aReport's tree whose detail band prints for ever: AutoStop
// off, no data pipeline, no page limit of its own or of a report it prints
// in (aBounded), and a detail band that places something each time. Child
// reports count where their parent prints them for certain: in bands that
// print without data, and in the data bands of a report that has data
// (aHasData; a child report with a pipeline of its own may find it empty,
// so what its bands hold is not judged). nullptr when every report can end.
const TppCustomReport* EndlessReport(const TppCustomReport* aReport, bool aBounded, bool aHasData) {
  if (aBounded || aReport->GetPageLimit() > 0) return nullptr;
  const bool unstopped = !aReport->GetAutoStop() && !aReport->GetDataPipeline();
  for (Integer b = 0; b < aReport->GetBandCount(); ++b) {
    const TppBand* band = aReport->GetBand(b);
    if (unstopped && (band->GetBandFlags() & bfDetail) && PlacesSomething(band)) return aReport;
  }
  for (Integer b = 0; b < aReport->GetBandCount(); ++b) {
    const TppBand* band = aReport->GetBand(b);
    if (!band->GetVisible() || ((band->GetBandFlags() & kDataBands) && !aHasData)) continue;
    for (Integer i = 0; i < band->GetObjectCount(); ++i) {
      const TppCustomReport* child = StretchingChild(band->GetObject(i));
      if (!child || child->GetDataPipeline()) continue;
      if (const TppCustomReport* endless = EndlessReport(child, false, true)) return endless;
    }
  }
  return nullptr;
}

// The name a report goes by in a message.
std::string ReportName(const TppCustomReport* aReport) {
  return aReport->GetName().empty() ? aReport->ClassName() : aReport->GetName();
}

}  // namespace

void TppEngine::RefuseRunThatCannotEnd() {
  TppCustomReport* report = GetReport();
  if (!report || report->GetMainReport() != report || report->GetPrintingAsSubReport()) return;
  // A request for some pages ends with them (a preview makes pages only as
  // the user pages); one that must reach the last page needs the run to end.
  const TppPageSettingType setting = request_->GetPageSetting();
  if (GetDonePrinting() || GetCancelled() || (setting != psAll && setting != psLastPage)) return;
  const TppCustomReport* endless = EndlessReport(report, false, HasData());
  if (!endless || TreeHasHandler(report)) return;
  const std::string who = endless == report ? "it" : "its child report " + ReportName(endless);
  const EPrintError error("Report " + ReportName(report) + " never ends: " + who +
                          " has AutoStop off, no data pipeline and no page limit, and no event handler is "
                          "assigned that could stop the run");
  report->HandleGenerationError(error);
  throw error;
}

void TppEngine::CountRecordRead() {
  ++recordsRead_;
  TppCustomReport* report = GetReport();
  TppCustomReport* main = report ? report->GetMainReport() : nullptr;
  if (!main || main == report) return;
  if (auto* engine = dynamic_cast<TppEngine*>(main->GetEngine()); engine && engine != this) ++engine->recordsRead_;
}

void TppEngine::EndFirstPageWithNothingPlaced() {
  TppCustomReport* report = GetReport();
  if (!report || report->GetMainReport() != report || report->GetPrintingAsSubReport()) return;
  if (report->GetPageLimit() > 0 || GetLastPageReached() || GetCancelled() || stuckBand_ ||
      recordsRead_ != pageStartRecords_)
    return;
  // A first page on which nothing was placed: the report has nothing to
  // print but this blank page, which is the last, as if the page limit were
  // reached here.
  if (GetAbsolutePageNo() == 1 && GetObjectsPlaced() == pageStartObjects_ && GetPage()->DrawCommandCount() == 0)
    PageLimitReached();
}
