#pragma once
// TppEngine: the generation engine that lays a report's bands out into pages.
// A page request becomes a sequence of pages generated in order; each page
// starts with the page style, title and header bands at the top, walks the
// sections (group headers, detail, group footers, summary) from where the
// previous page stopped, and ends with the footer bands at the bottom. The
// page is handed to the report through the page-ready callback at page start
// (empty, as a calculation page) and again when it is complete.
//
// This engine runs reports in one pass without traversing data: a master
// pipeline is opened only to learn whether the report has data (the
// no-data behaviours act on that); columns, groups, the second pass and data
// traversal keep their places in the walk but are not built yet.
//
// The report hears of the run through its event firers: event 91 when a
// page loop starts, the pass events once per run, OnStartPage at every page
// start, the bands' page-end hooks, OnEndPage (the end-page callback) and the
// outline page of a main report at every page end.
#include <array>
#include <memory>
#include <vector>

#include "report/generation/ppCustomEngine.h"

class TppBand;
class TppCustomNoDataDialog;
class TppDataPipeline;
class TppPageRequest;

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

class TppEngine : public TppCustomEngine {
  FOLIAN_CLASS(TppEngine, TppCustomEngine)

 public:
  explicit TppEngine(TComponent* aOwner);
  ~TppEngine() override;

  // Generates what aRequest needs (nothing while already generating).
  // Failures inside the bands propagate; a band that cannot fit on any page
  // goes to the report's generation-error handling.
  void RequestPage(const TppPageRequest* aRequest);

  // Ignored while generating; otherwise the page is cleared and the run ends.
  void Reset() override;
  void BandRemoved(TppBand* aBand) override;
  // The first call of a run sorts the bands into the section lists and sets
  // the counters; later calls change nothing.
  void Initialize();
  // False outside generation; True while a page is generated for the first
  // time (always without a page-state cache answering).
  bool IsFirstGeneration() override;
  // The data is treated as ended: the summary and group footers are due.
  void Stop() override;
  // As Stop, and the page being generated is the last one.
  void PageLimitReached() override;
  // False only when the page-state cache already holds page AbsolutePageNo.
  bool PageMustBeGenerated();
  // The absolute page number and count (no page-number groups yet).
  Integer GetPageNo() override { return GetAbsolutePageNo(); }
  Integer GetPageCount() override { return GetAbsolutePageCount(); }
  // The page-state cache was cut to aValue pages: above 0 the page count
  // becomes aValue, 0 ends the run (page numbers and run state cleared);
  // either way the page is cleared and the count is no longer known.
  void SetPageCount(Integer aValue) override;

  // The band being generated (nullptr outside) and its section (the last
  // section outside generation).
  TppBand* GetCurrentBand() const { return currentBand_; }
  Integer GetPrintSection() const { return currentBand_ ? currentSection_ : psecFooter; }
  // The bands of one section, sorted by rank.
  const std::vector<TppBand*>& GetSectionBands(Integer aSection) const { return sections_.at(aSection); }
  // The last summary band, else the last group footer band, else the last
  // detail band, else nullptr.
  TppBand* GetLastBand() const { return lastBand_; }
  Integer GetCachedPageCount() const { return cachedPageCount_; }
  Integer GetWalkSection() const { return printSection_; }
  Integer GetWalkBandIndex() const { return bandIndex_; }

  // The engine's page state (68 bytes a page): where the walk stands, the
  // data-ended flag, the band count of the run, the run-state bits and the
  // due band kinds. The traversal flags and the two pipeline positions keep
  // their places in the record but stay zero until data traversal exists.
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  bool GetDataEnded() const { return dataEnded_; }
  // The report has data unless the run is cancelled or its master pipeline
  // has no records (a report without a master always has data).
  bool HasData();

 private:
  void RunPageLoop();
  // Before every page (and when a run starts): the pass bits; the start of
  // each pass is announced once per run.
  void SetPassState();
  // After every page: the end of a pass, announced once per run.
  void CheckPassEnd();
  // Opens the report's master pipeline when it is not active.
  void OpenMasterPipeline();
  // ndBlankPage without data: no page at all, the no-data event (and dialog).
  void NoDataAtStart();
  // ndBlankReport without data, something printed: the no-data event (and
  // dialog); with ndMessageOnPage the message joins the page.
  void NoDataAtPageEnd();
  // The registered no-data dialog for the report; nullptr when none is.
  TppCustomNoDataDialog* CreateNoDataDialog();
  void ShowNoData(TppCustomNoDataDialog* aDialog, bool& aShowDialog, bool& aAddDrawCommand, TObject* aDrawCommand);
  void RefreshCachedPageCount();
  void SelectFirstPage();
  void SelectNextPage();
  void CapPageNo(bool aNextPage);
  bool IsValidListPage(Integer aPage) const;
  Integer ListEntry(Integer aIndex) const;
  // Moves the list position to the next valid entry; False when none is left.
  bool SelectListPage();
  void CheckDone();
  void DecideDrawPage();
  void WritePageFacts();

  void GeneratePage();
  void StartPage();
  void GeneratePageTopBands();
  void WalkSections(Integer aSection, Integer aIndex);
  // Generates the bands of aSection from aIndex; answers True when a band
  // ran out of space.
  bool GenerateSection(Integer aSection, Integer aIndex, bool aKeepIndex);
  void EndPage();
  void RemoveLastPageBands();
  // A run that restarts at page 1 without a page-state cache comes back to
  // its state right after Initialize.
  void RestartRun();
  // Pages that end on a band that used no space while no body band used
  // space either; a band that cannot fit on an empty page fails after a few.
  void CheckEmptyPage();
  void WritePageRecord(TppCacheRecord& aRecord) const;

  std::array<std::vector<TppBand*>, kSectionCount> sections_;
  TppBand* lastBand_ = nullptr;
  TppBand* currentBand_ = nullptr;
  std::unique_ptr<TppPageRequest> request_;
  Integer listPosition_ = 0;
  Integer cachedPageCount_ = 0;
  // Where the section walk stands.
  Integer printSection_ = psecTitle;
  Integer bandIndex_ = 0;
  Integer currentSection_ = psecFooter;
  Integer lastGeneratedPage_ = 0;
  bool pageFull_ = false;
  bool dataEnded_ = false;
  // The run opened the data and a main report heard of it (134, its
  // BeforePrint, 135); cleared by a reset and by the blank-page no-data step.
  bool pipelinesOpened_ = false;
  // The once-per-run flags of the four pass events.
  bool firstPassStarted_ = false;
  bool firstPassEnded_ = false;
  bool secondPassStarted_ = false;
  bool secondPassEnded_ = false;
  // Per page: a body band used space; the band that ended the page used none.
  bool bodySpaceUsed_ = false;
  TppBand* stuckBand_ = nullptr;
  Integer emptyPages_ = 0;
};
