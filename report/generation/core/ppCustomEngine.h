#pragma once
// TppCustomEngine: the generation engine as bands and components see it: the
// page under construction, the page numbers, the print position that bands
// read and advance, the lowest position reached on the page, the band
// counters, the run-state bits, the set of band kinds that are due and the
// cancel flag. The page loop itself belongs to the concrete engine; the
// operations it supplies are virtual here.
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "report/model/ppCache.h"
#include "report/model/types/ppTypes.h"

class TppBand;
class TppCustomReport;
class TppGroup;
class TppPage;
class TppPageDef;

// Run-state bits of the engine.
inline constexpr Word esInitialized = 1;
inline constexpr Word esFirstPass = 2;
inline constexpr Word esSecondPass = 4;
inline constexpr Word esNoData = 8;
inline constexpr Word esTitleGenerating = 16;
inline constexpr Word esSummaryGenerating = 32;
inline constexpr Word esSectionWaiting = 64;
inline constexpr Word esSectionProducing = 128;
inline constexpr Word esSectionFinished = 256;

// Print sections, in the order a page walks them.
inline constexpr Integer psecPageStyle = 0;
inline constexpr Integer psecHeader = 1;
inline constexpr Integer psecTitle = 2;
inline constexpr Integer psecColumnHeader = 3;
inline constexpr Integer psecGroupHeader = 4;
inline constexpr Integer psecDetail = 5;
inline constexpr Integer psecGroupFooter = 6;
inline constexpr Integer psecSummary = 7;
inline constexpr Integer psecColumnFooter = 8;
inline constexpr Integer psecFooter = 9;
inline constexpr Integer kSectionCount = 10;

// Band kind bits: one per kind of band; a band's GetBandFlags and the
// engine's set of due kinds use them.
inline constexpr Word bfTitle = 1;
inline constexpr Word bfSummary = 2;
inline constexpr Word bfHeader = 4;
inline constexpr Word bfFooter = 8;
inline constexpr Word bfColumnHeader = 16;
inline constexpr Word bfColumnFooter = 32;
inline constexpr Word bfGroupHeader = 64;
inline constexpr Word bfGroupFooter = 128;
inline constexpr Word bfDetail = 256;

// The hooks through which the engine hands its work to the report and the
// page-state cache. Each runs only when assigned.
struct TppEngineCallbacks {
  // Last thing at every page end.
  std::function<void()> PageComplete;
  // At page end, before the page facts are written.
  std::function<void()> PageEnd;
  // The number of pages whose engine state the page-state cache holds.
  std::function<Integer()> CachedPageCount;
  // The report's end-of-page handling.
  std::function<void()> ReportEndPage;
  // The page is handed over: empty at page start, complete at page end.
  std::function<void(TppPage*)> ReportPageReady;
  // Brings every cacheable to its state at the end of the previous page.
  std::function<void()> RestorePage;
  // Drops every cached state (a new run starts).
  std::function<void()> CacheReset;
  // Saves every cacheable's state for the page being generated.
  std::function<void()> SavePage;
};

class TppCustomEngine : public TppCacheable {
  FOLIAN_CLASS(TppCustomEngine, TppCacheable)

 public:
  explicit TppCustomEngine(TComponent* aOwner);
  ~TppCustomEngine() override;

  // ---- virtual operations -------------------------------------------------------------
  // True when the page being generated is generated for the first time (not
  // regenerated from the page-state cache).
  virtual bool IsFirstGeneration() { return true; }
  // The lowest position a band may use on the page.
  virtual Integer GetPageBottom();
  virtual Integer GetPageCount() { return pageCount_; }
  virtual Integer GetPageNo() { return pageNo_; }
  virtual bool GetContentPrinted() { return contentPrinted_; }
  virtual void SetContentPrinted(bool aValue) { contentPrinted_ = aValue; }
  virtual void Stop() {}
  virtual void PageLimitReached() {}
  // Runs a held-back record step (and its traversal events); empty here.
  virtual void AfterTraversal() {}
  // The detail band's records are done: the data moves to the next record
  // (looking ahead for group breaks and the end of the data); empty here.
  virtual void NextRecord() {}
  // Positions the pipelines at the bookmarks of a restored page state; empty here.
  virtual void RestoreBookmarks() {}
  // The data has ended (or Stop / PageLimitReached ran).
  virtual bool GetDataEnded() const { return false; }
  // A record step held back for the group footers or a column end, made by
  // the next AfterTraversal.
  virtual bool GetAdvanceAfterColumn() const { return false; }
  virtual void SetAdvanceAfterColumn(bool /*aValue*/) {}
  // The innermost KeepTogether group without NewPage (nullptr when none),
  // and the first group with NewPage and ResetPageNo; chosen per run.
  virtual TppGroup* GetKeepTogetherGroup() const { return nullptr; }
  virtual TppGroup* GetPageNoGroup() const { return nullptr; }
  // Per-column flags of left-to-right detail columns (0-based column index;
  // out of range reads False and writes nothing).
  virtual bool GetColumnHeaderDone(Integer /*aIndex*/) const { return false; }
  virtual void SetColumnHeaderDone(Integer /*aIndex*/, bool /*aValue*/) {}
  virtual bool GetColumnFooterDone(Integer /*aIndex*/) const { return false; }
  virtual void SetColumnFooterDone(Integer /*aIndex*/, bool /*aValue*/) {}
  virtual void Reset();
  // aBand has left the report (it may be being freed): no reference to it
  // is kept, also in the middle of a run.
  virtual void BandRemoved(TppBand* /*aBand*/) {}
  // The bands a section prints, in order. An engine without a section list
  // answers none, and the caller takes the report's bands of the section's kind.
  virtual const std::vector<TppBand*>* SectionBandList(Integer /*aSection*/) const { return nullptr; }

  // ---- page and numbering ----------------------------------------------------------------
  TppCustomReport* GetReport() const { return report_; }
  // Stores the report; the page takes a copy of its printer setup.
  void SetReport(TppCustomReport* aReport);
  // The page under construction (owned; never replaced).
  TppPage* GetPage() const { return page_; }
  // The page definition that generation lays out on: the report's printer
  // setup's, else the page's own.
  TppPageDef* GetPageDef() const;
  Integer GetAbsolutePageNo() const { return absolutePageNo_; }
  void SetAbsolutePageNo(Integer aValue) { absolutePageNo_ = aValue; }
  Integer GetAbsolutePageCount() const { return absolutePageCount_; }
  void SetAbsolutePageCount(Integer aValue) { absolutePageCount_ = aValue; }
  void SetPageNo(Integer aValue) { pageNo_ = aValue; }
  virtual void SetPageCount(Integer aValue) { pageCount_ = aValue; }
  Integer GetCurrentColumn() const { return currentColumn_; }
  void SetCurrentColumn(Integer aValue) { currentColumn_ = aValue; }

  // ---- flags --------------------------------------------------------------------------------
  bool GetCancelled() const { return cancelled_; }
  void SetCancelled(bool aValue) { cancelled_ = aValue; }
  bool GetDonePrinting() const { return donePrinting_; }
  void SetDonePrinting(bool aValue) { donePrinting_ = aValue; }
  bool GetDrawPage() const { return drawPage_; }
  void SetDrawPage(bool aValue) { drawPage_ = aValue; }
  bool GetGenerating() const { return generating_; }
  void SetGenerating(bool aValue) { generating_ = aValue; }
  bool GetLastPageReached() const { return lastPageReached_; }
  void SetLastPageReached(bool aValue) { lastPageReached_ = aValue; }
  bool GetPageCountKnown() const { return pageCountKnown_; }
  void SetPageCountKnown(bool aValue) { pageCountKnown_ = aValue; }

  // The run-state bits (es...).
  Word GetEngineState() const { return engineState_; }
  void IncludeEngineState(Word aBits) { engineState_ |= aBits; }
  void ExcludeEngineState(Word aBits) { engineState_ &= static_cast<Word>(~aBits); }
  bool GetFirstPass() const { return (engineState_ & esFirstPass) != 0; }
  bool GetSecondPass() const { return (engineState_ & esSecondPass) != 0; }
  // The band kinds (bf...) that are due now.
  Word GetPrintState() const { return printState_; }
  void IncludePrintState(Word aBits) { printState_ |= aBits; }
  void ExcludePrintState(Word aBits) { printState_ &= static_cast<Word>(~aBits); }

  // ---- print position ----------------------------------------------------------------------
  // (left, top, right, bottom) in thousandths of a millimetre.
  TRect GetPrintPosRect() const { return printPosRect_; }
  void SetPrintPosition(Integer aLeft, Integer aTop, Integer aRight, Integer aBottom);
  // Left := the page's left margin.
  void ResetPrintPositionLeft();
  Integer GetMaxBottom() const { return maxBottom_; }
  void SetMaxBottom(Integer aValue) { maxBottom_ = aValue; }

  // ---- counters ----------------------------------------------------------------------------
  Integer GetPageBandCount() const { return pageBandCount_; }
  void SetPageBandCount(Integer aValue) { pageBandCount_ = aValue; }
  Integer GetReportBandCount() const { return reportBandCount_; }
  void SetReportBandCount(Integer aValue) { reportBandCount_ = aValue; }
  TDateTime GetPrintDateTime() const { return printDateTime_; }
  void SetPrintDateTime(TDateTime aValue) { printDateTime_ = aValue; }
  // Components placed on pages so far, whether or not the pages are drawn;
  // only its growth over a page means anything.
  Int64 GetObjectsPlaced() const { return objectsPlaced_; }
  void AddObjectsPlaced(Integer aCount) { objectsPlaced_ += aCount; }
  // The first component, on the page being made, of a band instance that
  // placed nothing while that component still had something to place (a
  // memo whose next line fits nowhere): its name, empty while there is none.
  // The engine forgets it at every page start.
  void NoteUnplacedComponent(const std::string& aName) {
    if (unplacedComponent_.empty()) unplacedComponent_ = aName;
  }
  const std::string& GetUnplacedComponent() const { return unplacedComponent_; }
  void ForgetUnplacedComponent() { unplacedComponent_.clear(); }

  // ---- callbacks ----------------------------------------------------------------------------
  TppEngineCallbacks& Callbacks() { return callbacks_; }

 private:
  TppEngineCallbacks callbacks_;
  TppCustomReport* report_ = nullptr;
  TppPage* page_ = nullptr;
  Integer absolutePageNo_ = 0;
  Integer absolutePageCount_ = 0;
  Integer pageNo_ = 0;
  Integer pageCount_ = 0;
  Integer currentColumn_ = 0;
  bool cancelled_ = false;
  bool contentPrinted_ = false;
  bool donePrinting_ = false;
  bool drawPage_ = true;
  bool generating_ = false;
  bool lastPageReached_ = false;
  bool pageCountKnown_ = false;
  Word engineState_ = 0;
  Word printState_ = 0;
  TRect printPosRect_{0, 0, 0, 0};
  Integer maxBottom_ = 0;
  Integer pageBandCount_ = 0;
  Integer reportBandCount_ = 0;
  TDateTime printDateTime_ = 0;
  Int64 objectsPlaced_ = 0;
  std::string unplacedComponent_;
};
