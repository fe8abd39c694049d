/*
 * Owns the page being built and works out where bands may print on it. SetReport ties the page to
 * a report and its printer setup, after which GetPageBottom can subtract margin and footers from
 * the page height. Layout reads the report's page definition first and falls back to the page's
 * own. Reset prepares page, numbering and state bits for another run.
 */
#include "report/generation/core/ppCustomEngine.h"

#include <algorithm>
#include <cstdint>

#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"

FOLIAN_IMPLEMENT_CLASS(TppCustomEngine, TppCacheable, nullptr)

TppCustomEngine::TppCustomEngine(TComponent* aOwner) : TppCacheable(aOwner) {
  page_ = new TppPage(nullptr);
}

TppCustomEngine::~TppCustomEngine() {
  // Cleared before the page is freed, so GetPage answers nullptr during its destruction.
  TppPage* page = page_;
  page_ = nullptr;
  page->Free();
}

void TppCustomEngine::SetReport(TppCustomReport* aReport) {
  report_ = aReport;
  page_->SetReport(aReport);
  if (report_ && report_->GetPrinterSetup()) page_->SetPrinterSetup(report_->GetPrinterSetup());
}

TppPageDef* TppCustomEngine::GetPageDef() const {
  if (report_ && report_->GetPrinterSetup()) return report_->GetPrinterSetup()->GetPageDef();
  return page_->GetPageDef();
}

Integer TppCustomEngine::GetPageBottom() {
  if (!report_) throw EPrintError("TppEngine.GetPageBottom: No Report assigned to this engine.");
  TppPageDef* pageDef = GetPageDef();
  // In 64 bits, stopping at the smallest Integer: stored heights may be as
  // large as an Integer goes.
  Int64 bottom = pageDef ? Int64{pageDef->GetmmHeight()} - pageDef->GetmmMarginBottom() : 0;
  // Height 297000, bottom margin 6000 and one visible footer of 13000 give 278000.
  for (Integer i = 0; i < report_->GetBandCount(); ++i) {
    TppBand* band = report_->GetBand(i);
    const Word flags = band->GetBandFlags();
    // Hidden page bands free the page footer's room; column footers still take theirs.
    if ((flags & bfFooter) != 0 && (flags & bfColumnFooter) == 0 && report_->GetPageBandsHidden()) continue;
    if (band->GetVisible() && (flags & (bfFooter | bfColumnFooter)) != 0) bottom -= band->GetmmHeight();
  }
  return static_cast<Integer>(std::max<Int64>(bottom, INT32_MIN));
}

void TppCustomEngine::SetPrintPosition(Integer aLeft, Integer aTop, Integer aRight, Integer aBottom) {
  printPosRect_ = TRect{aLeft, aTop, aRight, aBottom};
}

void TppCustomEngine::ResetPrintPositionLeft() {
  TppPageDef* pageDef = GetPageDef();
  printPosRect_.Left = pageDef ? pageDef->GetmmMarginLeft() : 0;
}

void TppCustomEngine::Reset() {
  // Ignored during generation, which still needs the page and state bits.
  if (generating_) return;
  page_->Clear();
  if (report_ && report_->GetPrinterSetup()) page_->SetPrinterSetup(report_->GetPrinterSetup());
  absolutePageNo_ = 0;
  absolutePageCount_ = 0;
  engineState_ = 0;
  printState_ = 0;
  pageCountKnown_ = false;
}
