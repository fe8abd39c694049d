#pragma once
// TppCustomReport as the layout's bands and components see it: the band list
// kept in print-section order (sorted by the bands' rank keys), the group
// list, the unit of measure and the columns, the master data pipeline, the
// printer setup and the printer used for measuring, the engine, the language,
// the printing flag and the reset that every layout change requests.
//
// The report is also the engine's partner: it installs the engine's end-page
// and page-ready callbacks, fires the report events the engine triggers and
// registers the page-state cache managers that keep its cacheables.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppTypes.h"
#include "report/output/producer/ppProd.h"
#include "report/output/producer/ppProdRTTI.h"

class TBitmap;
class IppOutlineParticipant;
class TIcon;
class TppBand;
class TppCacheManager;
class TppCacheable;
class TppCustomEngine;
class TppDataPipeline;
class TppDetailBand;
class TppGroup;
class TppPage;
class TppPrinter;
class TppPrinterSetup;
class TppReportTemplate;
class TppSubReport;
class TStringList;
class TStrings;

// The most columns a stored layout may ask for: one asking for more is
// refused when it is read.
inline constexpr Integer kMaxStoredColumns = 1000;

// OnNoData(Sender, aDialog, var aShowDialog, aDrawCommand, var aAddDrawCommand)
using TppNoDataEvent = TEventOf<void(TObject* Sender, TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand,
                                     bool& aAddDrawCommand)>;

// The engine a new report runs on. The report room above, which knows the
// engine, makes it; the base only holds it.
TppCustomEngine* ppNewReportEngine();

class TppCustomReport : public TppProducer, public IppCacheReport {
  FOLIAN_CLASS(TppCustomReport, TppProducer)

 public:
  explicit TppCustomReport(TComponent* aOwner);
  ~TppCustomReport() override;

  // ---- virtual operations (slot order) -------------------------------------------------
  // A child report's template was loaded; empty here.
  virtual void NotifyChildTemplateLoaded() {}
  // Ignored while reading, loading or inside an update bracket.
  virtual void SetModified(bool aValue);
  // Every band's page layout hook (objects re-anchor), Modified, then Reset.
  virtual void LayoutChanged();
  // The engine's end-page callback: DoOnEndPage, then the page-limit check.
  virtual void EngineEndPage();
  // The engine's page-ready callback; empty here (a report component
  // publishes the page).
  virtual void EnginePageReady(TppPage* /*aPage*/) {}
  virtual void GetDescription(std::string& aText) const { aText.clear(); }
  // The top report of a report with subreports; the report itself here.
  virtual TppCustomReport* GetMainReport() { return this; }
  // The class name.
  virtual void GetClassDescription(std::string& aText) const { aText = ClassName(); }
  // No design bitmap or icon is built in.
  virtual TBitmap* GetDesignBitmap() const { return nullptr; }
  virtual TIcon* GetDesignIcon() const { return nullptr; }
  // Each band's look-ahead reset.
  virtual void ResetLookAhead();
  // Empty here; a report component passes them to its engine.
  virtual void ExcludeEngineState(Word /*aBits*/) {}
  virtual void IncludeEngineState(Word /*aBits*/) {}
  virtual void GetExpansionKey(std::string& /*aKey*/) {}
  virtual void GetJobStatus(std::string& aText) const { aText.clear(); }
  virtual void SetJobStatus(const std::string& /*aValue*/) {}
  // Before the first run: each band initialises its objects.
  virtual void InitializeObjects();
  // At the start of every run: each band prepares its objects and resets
  // their generation state.
  virtual void InitializeRun();
  // Only on a report without bands: the bands of the default band set (the
  // column bands joining it with two or more columns), inside an update
  // bracket; Modified after.
  virtual void CreateDefaultBands();
  // The engine calls it at every page end of a main report that is not
  // printing as a subreport; a report component records the page in its
  // outline. Empty here.
  virtual void AddOutlinePage() {}
  // The producer's reset; then the engine resets (not while reading or
  // loading, nor while a print call is under way), so that the next print
  // regenerates from the layout.
  void Reset() override;
  bool CanPrintInBackground() const override { return true; }
  // A generation failure: the devices are cancelled, a generating engine
  // stops (its cancel flag) and EPrintError "Cannot generate report.", two
  // line breaks and E's message is raised.
  [[noreturn]] void HandleGenerationError(const Exception& E) override;
  // The printer setup takes the report's unit; the child report of every
  // subreport whose ParentPrinterSetup is on takes a copy of the setup.
  void PrinterSetupChanged() override;
  // The producer's broadcasts, then the same for every child report.
  void BroadcastBeforePrint() override;
  void BroadcastPrintStarting() override;
  // AfterPrint and Destroying for every child report first, then the
  // report's own pending AfterPrint, then the producer's.
  void BroadcastDestroying() override;
  // The producer's handling, then LayoutChanged.
  void PageLayoutChanged() override;
  // The producer's conversion; below 4100 AutoStop False; below 3000 the
  // printer setup takes Units, column positions and the column width turn
  // into thousandths of a millimetre and the report runs two passes; every
  // band converts; Modified.
  void Convert(Integer aVersionNo) override;
  // Pipelines resolved by name, the printer setup's loading, then the
  // producer's (which converts older layouts); with SaveAsTemplate the
  // template loads the layout from its source.
  void Loaded() override;
  // Takes over another report's settings, handlers and bands.
  void Transfer(TComponent* aSource) override;
  // The same bits go to every band and the engine.
  void AddState(TppStateFlags aFlags) override;
  void RemoveState(TppStateFlags aFlags) override;
  // Bands follow the report to its new owner.
  void ChangeOwner(TComponent* aNewOwner) override;
  // The producer's step; the template's error dialog speaks the report's
  // language.
  void LanguageChanged() override;
  // evBeforeClose from the master pipeline outside printing empties the page caches.
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;

  // ---- bands --------------------------------------------------------------------------------
  // Appends aBand (taking it into the report's owner when the owners differ),
  // re-sorts the band list by rank, broadcasts evBandAdd from the band and
  // resets.
  void AddBand(TppBand* aBand);
  // Removes aBand, re-sorts, broadcasts evBandRemove from the band, resets.
  void RemoveBand(TppBand* aBand);
  Integer GetBandCount() const { return static_cast<Integer>(bands_.size()); }
  // EListError for an index out of bounds.
  TppBand* GetBand(Integer aIndex) const;
  Integer IndexOfBand(const TppBand* aBand) const;
  // The first band of the kind (TppBandType numbering: 0 header, 1 title,
  // 2 column header, 4 detail, 6 column footer, 7 summary, 8 footer, 9 page
  // style); nullptr when there is none. Group bands come with groups.
  TppBand* GetBandOfType(Integer aBandType, Integer aGroupIndex = 0) const;
  // Re-sorts the band list by the bands' rank keys.
  void SortBands();

  // ---- groups -------------------------------------------------------------------------------
  Integer GetGroupCount() const { return static_cast<Integer>(groups_.size()); }
  TppGroup* GetGroup(Integer aIndex) const;
  Integer IndexOfGroup(const TppGroup* aGroup) const;
  // Appends aGroup (it joins the report and moves to the report's owner); resets.
  void AddGroup(TppGroup* aGroup);
  // Removes aGroup: the remaining groups renumber their band captions, the
  // bands re-sort, designer notice 1153 for the remaining group bands; resets.
  void RemoveGroup(TppGroup* aGroup);

  // ---- settings ----------------------------------------------------------------------------
  TppUnitType GetUnits() const { return units_; }
  // Stores and passes the unit on to every band (and so every object).
  void SetUnits(TppUnitType aValue);
  Integer GetColumns() const { return columns_; }
  // Values below 1 become 1. Outside reading and loading, two or more
  // columns set mmColumnWidth to the printable width divided by the count;
  // then LayoutChanged.
  void SetColumns(Integer aValue);
  Integer GetmmColumnWidth() const { return mmColumnWidth_; }
  void SetmmColumnWidth(Integer aValue);
  TppDataPipeline* GetDataPipeline() const { return dataPipeline_; }
  void SetDataPipeline(TppDataPipeline* aValue);
  TppPassSettingType GetPassSetting() const { return passSetting_; }
  // Stores, Modified, Reset.
  void SetPassSetting(TppPassSettingType aValue);
  // Stop after the first detail band when there is no pipeline; the
  // pipeline write sets it to "no pipeline".
  bool GetAutoStop() const { return autoStop_; }
  void SetAutoStop(bool aValue) { autoStop_ = aValue; }
  TppNoDataBehaviors GetNoDataBehaviors() const { return noDataBehaviors_; }
  // Exactly one of ndBlankPage and ndBlankReport stays (the newly set one
  // wins); ndMessageOnPage only beside ndBlankReport; then Reset.
  void SetNoDataBehaviors(TppNoDataBehaviors aValue);
  // Stop after this absolute page; 0 is no limit.
  Integer GetPageLimit() const { return pageLimit_; }
  void SetPageLimit(Integer aValue);
  // Column left edges: the stored list holds thousandths of a millimetre,
  // the list answered outside streaming shows them in Units and writes
  // edits back.
  TStrings* GetColumnPositions();
  void SetColumnPositions(TStrings* aValue);
  TStringList* GetStoredColumnPositions() const { return columnPositions_.get(); }
  // mmColumnWidth in Units; the write caps it at the printable width and
  // fits the columns into it.
  Single GetColumnWidth();
  void SetColumnWidth(Single aValue);
  // The column width in screen pixels.
  Integer GetspColumnWidth() const;
  bool GetSaveAsTemplate() const { return saveAsTemplate_; }
  void SetSaveAsTemplate(bool aValue) { saveAsTemplate_ = aValue; }
  // Where the layout is kept outside the form resource; the write copies
  // (nothing for nullptr).
  TppReportTemplate* GetTemplate() const { return template_.get(); }
  void SetTemplate(TppReportTemplate* aValue);
  bool GetModified() const { return modified_; }
  // Without a designer attached nothing can fall outside: True.
  bool CheckObjectsFit(Integer aWidth, const std::string& aMessage);
  // Band kinds (0..9) that CreateDefaultBands creates.
  const std::vector<Integer>& GetDefaultBands() const { return defaultBands_; }
  void SetDefaultBands(const std::vector<Integer>& aValue) { defaultBands_ = aValue; }
  // Whether the publisher keeps finished pages; a report component decides.
  virtual bool GetCachePages() const { return false; }

  // ---- run state -----------------------------------------------------------------------------
  // The subreport whose child report this report is; nullptr for a main
  // report.
  TppSubReport* GetParentSubReport() const;
  // Every subreport in the bands, in band and object order.
  void GetSubReports(std::vector<TppSubReport*>& aList) const;
  // (caption, child report) of every subreport in the bands that has a
  // child report; GetAllChildReports also those of the child reports,
  // recursively.
  void GetChildReports(TStrings* aList) const;
  void GetAllChildReports(TStrings* aList) const;
  // aProc for the child report of every subreport in the bands.
  void ForEachChildReport(const std::function<void(TppCustomReport*)>& aProc) const;
  // The report whose child this report is (a subreport's); nullptr for a
  // main report. The link is two-way: the parent being freed clears it.
  TppCustomReport* GetParentReport() const { return parentReport_; }
  void SetParentReport(TppCustomReport* aValue);
  bool GetPrintingAsSubReport() const { return printingAsSubReport_; }
  // A subreport's own report (TppChildReport).
  virtual bool IsChildReport() const { return false; }
  // What a layout template asks of the report it loads into; the main report
  // (TppReport) answers, the base has no detail band, parameters or template
  // handler of its own.
  virtual TppDetailBand* GetTemplateDetailBand() { return nullptr; }
  virtual void FreeTemplateParameters() {}
  virtual void TakeTemplateNotification(TppCustomReport* /*aFrom*/) {}
  // For a run inside a subreport's band: the engine leaves the header and
  // footer bands out (they keep their own Visible).
  bool GetPageBandsHidden() const { return pageBandsHidden_; }
  void SetPageBandsHidden(bool aValue) { pageBandsHidden_ = aValue; }
  void SetPrintingAsSubReport(bool aValue) { printingAsSubReport_ = aValue; }
  // The engine (owned; created with the report).
  TppCustomEngine* GetEngine() const { return engine_; }
  // Replaces the engine by aEngine (owned from now on; the old one is freed).
  void SetEngine(TppCustomEngine* aEngine);
  // Whether the page being generated is generated for the first time: the
  // main report's engine answers; True without one.
  bool IsFirstGeneration();
  Integer GetAbsolutePageNo() const;
  Integer GetAbsolutePageCount() const;
  Integer GetPageNo() const;
  Integer GetPageCount() const;
  Integer GetPageBandCount() const;
  Integer GetReportBandCount() const;
  Integer GetCurrentColumn() const;
  bool GetDonePrinting() const;
  bool GetFirstPass() const;
  bool GetSecondPass() const;
  TDateTime GetPrintDateTime() const;
  // Ask the engine to stop (the data counts as ended).
  void Stop();
  void StopEngine() { Stop(); }
  // The engine stops after the page being generated.
  void PageLimitReached();

  // ---- events ------------------------------------------------------------------------------
  // Each firer calls its handler when assigned, then broadcasts its event.
  void DoOnStartPage();        // 21
  void DoOnEndPage();          // 17
  void DoOnStartColumn();      // 19
  void DoOnEndColumn();        // 15
  void DoOnStartFirstPass();   // 20
  void DoOnEndFirstPass();     // 16
  void DoOnStartSecondPass();  // 22
  void DoOnEndSecondPass();    // 18
  // OnNoData, then event 87 with the four parameters; a listener's changes
  // to the two flags are copied back.
  void DoOnNoData(TObject* aDialog, bool& aShowDialog, bool& aAddDrawCommand, TObject* aDrawCommand);
  // Event 91: the engine starts a page loop.
  void NotifyGenerationStart();
  // Every band's page-end hook.
  void NotifyBandsEndPage();

  const TNotifyEvent& GetOnEndColumn() const { return onEndColumn_; }
  void SetOnEndColumn(const TNotifyEvent& v) { onEndColumn_ = v; }
  const TNotifyEvent& GetOnEndFirstPass() const { return onEndFirstPass_; }
  void SetOnEndFirstPass(const TNotifyEvent& v) { onEndFirstPass_ = v; }
  const TNotifyEvent& GetOnEndPage() const { return onEndPage_; }
  void SetOnEndPage(const TNotifyEvent& v) { onEndPage_ = v; }
  const TNotifyEvent& GetOnEndSecondPass() const { return onEndSecondPass_; }
  void SetOnEndSecondPass(const TNotifyEvent& v) { onEndSecondPass_ = v; }
  const TNotifyEvent& GetOnStartColumn() const { return onStartColumn_; }
  void SetOnStartColumn(const TNotifyEvent& v) { onStartColumn_ = v; }
  const TNotifyEvent& GetOnStartFirstPass() const { return onStartFirstPass_; }
  void SetOnStartFirstPass(const TNotifyEvent& v) { onStartFirstPass_ = v; }
  const TNotifyEvent& GetOnStartPage() const { return onStartPage_; }
  void SetOnStartPage(const TNotifyEvent& v) { onStartPage_ = v; }
  const TNotifyEvent& GetOnStartSecondPass() const { return onStartSecondPass_; }
  void SetOnStartSecondPass(const TNotifyEvent& v) { onStartSecondPass_ = v; }
  const TppNoDataEvent& GetOnNoData() const { return onNoData_; }
  void SetOnNoData(const TppNoDataEvent& v) { onNoData_ = v; }

  // ---- freeing during generation --------------------------------------------------------
  // A handler may free the report (or the form that owns it) while its
  // engine generates: the producer's generation lock defers the free, and
  // the engine is cancelled (GenerationAbandoned).
  // Whether a generation runs on the stack (a lock is held).
  bool GetGenerating() const { return GetGenerationLocked(); }
  // Input runs under a generation lock: a handler that frees the report
  // meanwhile only cancels it, and it goes once the stack has unwound.
  void PumpMessages() override;

  // ---- naming --------------------------------------------------------------------------------
  // A band keeps its own user name; any other object gets its class name
  // without the first three letters followed by the smallest positive number
  // no other object of that class in the report's bands uses (for a
  // subreport: no other subreport of the whole report tree).
  void MakeUniqueUserName(TComponent* aComponent, std::string& aName) const override;
  // Ignoring case: the report's, each band's and its objects', each group's
  // user name; then the owner's components (but no band, component or group).
  TppCommunicator* FindUserName(const std::string& aName) const override;
  // The report's user name is always "Report".
  std::string GetUserName() const override { return "Report"; }
  // The first band holding a component named aName (exact case).
  bool LocateObject(const std::string& aName, Integer& aBandIndex, Integer& aObjectIndex) const;

  // ---- data pipelines ----------------------------------------------------------------------------
  // Every pipeline the report uses, without duplicates: the master, the
  // detail band's own and those of the band objects.
  void GetDataPipelines(std::vector<TppDataPipeline*>& aList) const;
  // After loading: DataPipeline from the pending name when still unset;
  // every band resolves its own.
  void ResolveDataPipelines();
  // The report's pipeline (when it bears aOldUserName) and every band's
  // become aPipeline.
  void ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aOldUserName);
  void RenameDataField(TppDataPipeline* aPipeline, const std::string& aOldName, const std::string& aNewName);
  const std::string& GetPendingDataPipelineName() const { return pendingPipelineName_; }
  // Notify operation 4 to the linked objects (a template replaces the layout).
  void NotifyClearing();

  // ---- outline -------------------------------------------------------------------------------------
  // The report's outline participants in print order: those of the bands
  // before the detail band, then the first group's (else the detail band's),
  // then those of the remaining bands.
  void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const;
  // The participant below aReport (aReport included) whose outline children
  // hold aItem; nullptr when none.
  static IppOutlineParticipant* FindOutlineParent(IppOutlineParticipant* aReport, const IppOutlineParticipant* aItem);

  // ---- page caches (IppCacheReport) ---------------------------------------------------------------
  void AddCacheManager(TppCacheManager* aManager) override;
  void RemoveCacheManager(TppCacheManager* aManager) override;
  void GetCacheables(std::vector<TppCacheable*>& aList) override;
  bool GetEngineGenerating() const override;
  void CancelEngine() override;
  Integer GetCacheManagerCount() const { return static_cast<Integer>(cacheManagers_.size()); }
  // Every registered cache manager tells its cacheables and cuts its cache
  // to no pages.
  void ClearPageCaches();
  // aProc(aManager, cacheable) for the engine, each group, each band and
  // each band object, then for the child report of every subreport met.
  void ForEachCacheable(const std::function<void(TppCacheManager*, TppCacheable*)>& aProc,
                        TppCacheManager* aManager);

  // ---- overrides -------------------------------------------------------------------------------
  // Drops the master pipeline when it is freed.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // Streams the bands after the report's own children.
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  // "mmColumnWidth": with an ancestor only when it differs, else always.
  // Reads (never writes) the legacy "UserName" (dropped) and "RulerUnits"
  // (utPixels, utInches, utMillimeters become Units; others are ignored).
  void DefineProperties(TFiler& aFiler) override;

  // ---- legacy values ----------------------------------------------------------------------------
  // The row spacing an old layout's report carried (in Units; 0 when none).
  Single GetLegacyRowSpacing() const { return legacyRowSpacing_; }
  void SetLegacyRowSpacing(Single aValue) { legacyRowSpacing_ = aValue; }

 protected:
  // Key + the parent subreport's completed runs ("%8d") + "|", then the key
  // of the report that holds the subreport; nothing for a main report.
  void AppendExpansionKey(std::string& aKey);

 private:
  void AddChildReports(TStrings* aList, bool aRecursive) const;
  // The page definition's paper width less both margins.
  Integer PrintableWidth() const;
  // A free of the report or of its owner waits for the lock: the engine stops.
  void GenerationAbandoned() override;
  // Outside reading, loading and a template load: re-points the band
  // objects, AutoStop, Reset.
  void RepointDataAwareObjects(TppDataPipeline* aOld, TppDataPipeline* aNew);
  void ColumnPositionsChanged();

  std::vector<TppBand*> bands_;
  std::vector<TppGroup*> groups_;
  TppUnitType units_ = utInches;
  Integer columns_ = 1;
  Integer mmColumnWidth_ = 0;
  TppDataPipeline* dataPipeline_ = nullptr;
  TppPassSettingType passSetting_ = psOnePass;
  bool printingAsSubReport_ = false;
  bool pageBandsHidden_ = false;
  TppCustomEngine* engine_ = nullptr;
  Single legacyRowSpacing_ = 0;
  TppCustomReport* parentReport_ = nullptr;
  bool autoStop_ = true;
  TppNoDataBehaviors noDataBehaviors_{ndBlankPage};
  Integer pageLimit_ = 0;
  std::unique_ptr<TStringList> columnPositions_;
  std::unique_ptr<TStringList> displayColumnPositions_;
  bool syncingColumnPositions_ = false;
  Single pendingColumnWidth_ = 0;
  bool saveAsTemplate_ = false;
  std::unique_ptr<TppReportTemplate> template_;
  bool modified_ = false;
  Integer updateDepth_ = 0;
  std::vector<Integer> defaultBands_{0, 4, 8};
  std::string pendingPipelineName_;
  std::vector<TppCacheManager*> cacheManagers_;

  TNotifyEvent onEndColumn_;
  TNotifyEvent onEndFirstPass_;
  TNotifyEvent onEndPage_;
  TNotifyEvent onEndSecondPass_;
  TNotifyEvent onStartColumn_;
  TNotifyEvent onStartFirstPass_;
  TNotifyEvent onStartPage_;
  TNotifyEvent onStartSecondPass_;
  TppNoDataEvent onNoData_;
};

// Script bridge of the report: run-time readers, the layout settings, the
// band and group lists, CreateDefaultBands, Stop, PageLimitReached and the
// report events (OnNoData with its four parameters).
class TraTppCustomReportRTTI : public TraTableRTTI<TraTppCustomReportRTTI, TppCustomReport, TraTppProducerRTTI> {
  FOLIAN_CLASS(TraTppCustomReportRTTI, TraTppProducerRTTI)

 public:
  static const TraMemberTable& Members();
};
