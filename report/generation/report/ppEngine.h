#pragma once
// TppEngine: the generation engine that lays a report's bands out into pages.
// A page request becomes a sequence of pages generated in order; each page
// starts with the page style, title and header bands at the top, walks the
// sections (group headers, detail, group footers, summary) from where the
// previous page stopped, and ends with the footer bands at the bottom. The
// page is handed to the report through the page-ready callback at page start
// (empty, as a calculation page) and again when it is complete.
//
// Data: the report's DataPipeline is the master; a detail band with a
// pipeline of its own walks that pipeline for every master record. The
// engine looks one record ahead to see group breaks and the end of the data,
// and steps back so that footers print with the last record's values. Every
// page's engine state (where the walk stands, the traversal flags and the
// pipelines' positions) goes into the page-state cache, so any page can be
// generated again from the state of the page before it.
//
// The report hears of the run through its event firers: event 91 when a
// page loop starts, the pass events once per run, OnStartPage at every page
// start, the bands' page-end hooks, OnEndPage (the end-page callback) and the
// outline page of a main report at every page end.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "report/generation/core/ppCustomEngine.h"

class TppBand;
class IppNoDataDialog;
class TppDataPipeline;
class TppDrawCommand;
class TppGroup;
class TppPageRequest;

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
  // The absolute page number and count; while generating a report with a
  // page-number group, the group's page number and count instead (except on
  // a first page the title has to itself).
  Integer GetPageNo() override;
  Integer GetPageCount() override;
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
  const std::vector<TppBand*>* SectionBandList(Integer aSection) const override { return &GetSectionBands(aSection); }
  // The last summary band, else the last group footer band, else the last
  // detail band, else nullptr.
  TppBand* GetLastBand() const { return lastBand_; }
  Integer GetCachedPageCount() const { return cachedPageCount_; }
  // The highest page generated in this run.
  Integer GetHighestPageGenerated() const { return lastGeneratedPage_; }
  Integer GetWalkSection() const { return printSection_; }
  Integer GetWalkBandIndex() const { return bandIndex_; }

  // The engine's page state (68 bytes a page): where the walk stands, the
  // traversal flags, the band count of the run, the run-state bits, the due
  // band kinds and the master's and the detail's positions. A position's
  // bookmark belongs to the record from then on; cutting the cache back
  // frees the bookmarks of the records dropped.
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  void ClearCache(Integer aPageCount) override;
  // Closes and unlinks the master, the detail and every component pipeline.
  void DetachPipelines();
  // A pipeline freed or closing: the bookmarks held on it are released and
  // a freed one is forgotten.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void EventNotify(TppCommunicator* aSender, Integer aEventID, TraParamList* aParams) override;
  // Bookmarks the engine holds now (held, pending and cached positions and
  // the start bookmark).
  Integer GetBookmarkCount() const { return static_cast<Integer>(bookmarks_.size()); }
  // Bookmark entries a reset, a page's save and a cut of the cache looked at
  // since the engine was made (their work grows with what they free, not with
  // the positions kept).
  Int64 GetBookmarksVisited() const { return bookmarksVisited_; }
  bool GetDataEnded() const override { return dataEnded_; }
  bool GetAdvanceAfterColumn() const override { return advanceAfterColumn_; }
  void SetAdvanceAfterColumn(bool aValue) override { advanceAfterColumn_ = aValue; }
  TppGroup* GetKeepTogetherGroup() const override { return keepTogetherGroup_; }
  TppGroup* GetPageNoGroup() const override { return pageNoGroup_; }
  bool GetColumnHeaderDone(Integer aIndex) const override;
  void SetColumnHeaderDone(Integer aIndex, bool aValue) override;
  bool GetColumnFooterDone(Integer aIndex) const override;
  void SetColumnFooterDone(Integer aIndex, bool aValue) override;
  void NextRecord() override;
  void AfterTraversal() override;
  void RestoreBookmarks() override;
  // The master pipeline (the report's DataPipeline) and the detail band's
  // own pipeline when it differs; nullptr when none.
  TppDataPipeline* GetMasterPipeline() const { return master_; }
  TppDataPipeline* GetDetailPipeline() const { return detail_; }
  // The outermost group that broke at the last record step (the group count
  // when none did).
  Integer GetBreakIndex() const { return breakIndex_; }
  // The report has data unless the run is cancelled or its master pipeline
  // has no records (a report without a master always has data).
  bool HasData();

 private:
  // The page-state record: 0 advance after column, 1 last column, 2 data
  // ended, 3 traversal pending, 4 walk section, 8 walk band index, 12 report
  // band count, 16 master moved, 17 detail moved, 18 run-state bits, 20 due
  // band kinds, 22 stepped back at page end, 24 and 46 the pipelines' positions.
  static constexpr Integer kEngineRecordSize = 68;
  static constexpr Word kSavedEngineState = esNoData | esInitialized | esSummaryGenerating | esTitleGenerating |
                                            esSectionWaiting | esSectionProducing;
  static constexpr Word kSavedPrintState = bfTitle | bfHeader | bfColumnHeader | bfGroupHeader | bfDetail |
                                           bfGroupFooter | bfColumnFooter | bfFooter | bfSummary;

  void RunPageLoop();
  // The steps of Initialize. The pipelines open (the main report's events
  // the first time) and the report readies its run.
  void OpenRunData(TppCustomReport* aReport);
  // Pass and run states cleared, the no-data case, the groups chosen.
  void ClearRunState();
  // The report's bands into the section lists, in the report's rank order.
  void SortBandsIntoSections(TppCustomReport* aReport);
  // The section list of aBand; -1 for none.
  static Integer SectionOf(TppBand* aBand, const TppCustomReport* aReport);
  // The run's moment, column mode and the first pass's start.
  void StartFirstPass(TppCustomReport* aReport);
  // The report's pass setting; one pass for a report printing inside a
  // subreport.
  TppPassSettingType OwnPassSetting() const;
  // Before every page (and when a run starts): the pass bits; the start of
  // each pass is announced once per run.
  void SetPassState();
  // After every page: the end of a pass, announced once per run.
  void CheckPassEnd();
  // Opens the master, the detail and the component pipelines (linking to them).
  void OpenPipelines();
  void OpenPipeline(TppDataPipeline* aPipeline);
  void UnlinkPipelines();
  // ndBlankPage without data: no page at all, the no-data event (and dialog).
  void NoDataAtStart();
  // ndBlankReport without data, something printed: the no-data event (and
  // dialog); with ndMessageOnPage the message joins the page.
  void NoDataAtPageEnd();
  // The registered no-data dialog for the report; nullptr when none is.
  IppNoDataDialog* CreateNoDataDialog();
  void ShowNoData(IppNoDataDialog* aDialog, bool& aShowDialog, bool& aAddDrawCommand, TObject* aDrawCommand);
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
  // Pages that do not move the run on: they end on a band that used no
  // space while no body band used space either, or a component placed
  // nothing while nothing else of the body was placed and no record was
  // read. After a few in a row the run fails naming the band or component
  // that cannot fit on an empty page.
  void CheckEmptyPage();
  // A run of the main report that must reach its last page while nothing
  // can end it (a report of its tree without data, AutoStop or page limit,
  // and no handler that could stop it) fails at once with an EPrintError
  // naming the report and why, before its first page.
  void RefuseRunThatCannotEnd();
  // A main report's first page on which nothing was placed and no record
  // read is its last: the report has nothing to print but this blank page.
  void EndFirstPageWithNothingPlaced();
  // A record the detail moved on to, counted for this engine and for the
  // main report's.
  void CountRecordRead();
  void WritePageRecord(TppCacheRecord& aRecord) const;
  // Page end (and run start): positions taken for the record, then the
  // page-state cache saves the page unless the page count is known or the
  // page is cached already.
  void SavePageState();
  void BeginRequestPositions();
  void EndRequestPositions();
  void UpdatePageNoGroups();
  TppGroup* PageNumberingGroup() const;
  // A page that starts inside the group footers: the enclosing groups'
  // headers again, then the footers from where they stopped.
  void ContinueGroupFooters();
  // Generates one band of aSection; True when it ran out of space.
  bool GenerateBand(TppBand* aBand, Integer aSection);
  bool IsKeepTogetherBand(TppBand* aBand) const;
  // The left edge of 1-based column aColumn; answers whether the column fits
  // on the paper.
  bool ColumnPosition(Integer aColumn, Integer& aLeft);
  void StartColumn();
  // Ends the column; the page ends with it when no further column fits,
  // the last column is full, or aForcePageEnd.
  void EndColumn(bool aForcePageEnd);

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
  // Records the detail moved on to, and the counts of those and of the
  // components placed when the page started.
  Int64 recordsRead_ = 0;
  Int64 pageStartRecords_ = 0;
  Int64 pageStartObjects_ = 0;
  // Components the body sections placed on this page.
  Int64 bodyObjectsPlaced_ = 0;

  // ---- data traversal ----
  TppDataPipeline* master_ = nullptr;
  TppDataPipeline* detail_ = nullptr;
  bool advanceAfterColumn_ = false;
  bool traversalPending_ = false;
  bool recordAdvanced_ = false;
  bool masterMoved_ = false;
  bool detailMoved_ = false;
  Integer breakIndex_ = 0;
  TppGroup* keepTogetherGroup_ = nullptr;
  TppGroup* pageNoGroup_ = nullptr;
  std::vector<bool> columnHeaderDone_;
  std::vector<bool> columnFooterDone_;
  std::vector<TppDataPipeline*> componentPipelines_;

  // A pipeline's position: its flags, a bookmark (a handle into the
  // engine's bookmark table, 0 for none), its traversal count and record index.
  struct Position {
    bool NoRecords = false;
    bool LastRecord = false;
    bool FirstRecord = false;
    bool HasBookmark = false;
    Integer Bookmark = 0;
    Integer TraversalCount = 0;
    Integer RecordIndex = 0;
  };
  // A bookmark the engine holds, with the cache record that owns it (no
  // stream while held or pending).
  struct HeldBookmark {
    TppDataPipeline* Pipeline = nullptr;
    std::intptr_t Bookmark = 0;
    const void* Stream = nullptr;
    Integer Page = -1;
  };
  std::map<Integer, HeldBookmark> bookmarks_;
  // The same bookmarks found two ways: those no page record owns (held,
  // pending, requested, a run's start: a few), and those of each page record
  // by (stream, page). A run's reset, a page's save and a cut of the cache
  // look only at the bookmarks they free, however many the records keep.
  std::set<Integer> unrecorded_;
  using RecordKey = std::pair<std::uintptr_t, Integer>;
  std::map<RecordKey, std::vector<Integer>> recorded_;
  Integer nextBookmark_ = 1;
  Int64 bookmarksVisited_ = 0;
  // Positions taken for the next page-state record, positions restored from
  // one and not yet applied, and the positions to return to after a request.
  Position heldMaster_, heldDetail_;
  bool heldValid_ = false;
  // The held pair was taken at the end of a request of a report printing as
  // a subreport: the next request continues the data from there.
  bool heldForRequest_ = false;
  Position pendingMaster_, pendingDetail_;
  bool restorePending_ = false;
  Position requestMaster_, requestDetail_;
  bool requestValid_ = false;
  TppDataPipeline* requestMasterPipeline_ = nullptr;
  TppDataPipeline* requestDetailPipeline_ = nullptr;
  bool lastColumn_ = false;
  // Columns filled top to bottom: the top of every column of the page and a
  // column end that is waiting for the next column to start.
  bool columnMode_ = false;
  Integer columnTop_ = 0;
  bool columnEndPending_ = false;
  // The column end that ended the page has saved it and stepped back.
  bool pageEndPrepared_ = false;
  Integer startBookmark_ = 0;
  Integer previousStartBookmark_ = 0;
  // Without a page-state cache: a record advance stepped back at page end
  // is made again at the next page start.
  bool steppedBackAtPageEnd_ = false;

  void Advance();
  void StepBack();
  void StepBackPipeline(TppDataPipeline* aPipeline);
  void TestGroups(TppDataPipeline* aPipeline);
  void MarkBreaks();
  void TraversalEvents();
  void ResetGroupBreakValues();
  void ChooseGroups();
  Position TakePosition(TppDataPipeline* aPipeline);
  void ApplyPosition(TppDataPipeline* aPipeline, const Position& aPosition, bool aFree);
  void ReleasePosition(Position& aPosition);
  void ReleaseHeld();
  Integer TakeBookmark(TppDataPipeline* aPipeline);
  void FreeBookmark(Integer aHandle);
  // The bookmark becomes the page record's (aStream, aPage).
  void RecordBookmark(Integer aHandle, const void* aStream, Integer aPage);
  void ReleasePipelineBookmarks(TppDataPipeline* aPipeline);
  void WritePosition(TppCacheRecord& aRecord, Integer aOffset, const Position& aPosition) const;
  Position ReadPosition(const TppCacheRecord& aRecord, Integer aOffset) const;
};
