#pragma once
// The concrete report classes.
//
// TppBandedReport knows its band kinds and creates the missing default bands
// (at least a detail band) before every job. TppReport is the report
// component a form holds: its Print runs parameter initialisation and the
// auto-search dialog before the producer's print road; it primes the
// publisher before a job, answers the publisher's page requests by running
// the engine, publishes every page the engine completes and keeps the
// page-state cache from which the engine restarts at any page. It also owns
// the outline, the parameters and the auto-search criteria. TppChildReport
// is the report inside a subreport; it defers to its main report.
#include <memory>
#include <string>
#include <vector>

#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppASField.h"
#include "report/model/settings/ppOutlineReportSettings.h"

class TList;
class TppAutoSearchField;
class TppBand;
class TppCacheManager;
class TppColumnFooterBand;
class TppColumnHeaderBand;
class IppAutoSearchDialog;
class TppCustomEngine;
class TppDetailBand;
class TppFooterBand;
class TppHeaderBand;
class TppOutline;
class TppOutlineNode;
class TppPage;
class TppPageRequest;
class TppParameterList;
class TppSummaryBand;
class TppTitleBand;
class TReader;
class TStrings;

// OnInitializeParameters(Sender, var aCancel)
using TppReportInitializeEvent = TEventOf<void(TObject* Sender, bool& aCancel)>;
// OnOutlineNodeCreate(NodeCreator, Node, var Accept)
using TppOutlineNodeCreateEvent = TEventOf<void(TObject* NodeCreator, TppOutlineNode* Node, bool& Accept)>;

// ---- TppBandedReport ----------------------------------------------------------------------

class TppBandedReport : public TppCustomReport {
  FOLIAN_CLASS(TppBandedReport, TppCustomReport)

 public:
  explicit TppBandedReport(TComponent* aOwner);

  // The first band of each kind; nullptr when there is none.
  TppTitleBand* GetTitleBand() const;
  TppHeaderBand* GetHeaderBand() const;
  TppFooterBand* GetFooterBand() const;
  TppSummaryBand* GetSummaryBand() const;
  TppColumnHeaderBand* GetColumnHeaderBand() const;
  TppColumnFooterBand* GetColumnFooterBand() const;
  // The header and footer band of group aIndex; nullptr for an index outside the group list.
  TppBand* GetGroupHeaderBand(Integer aIndex) const;
  TppBand* GetGroupFooterBand(Integer aIndex) const;
  // The first detail band; one is created when the report has none.
  TppDetailBand* GetDetailBand();
  // A new band of aBandType (0 header .. 9 page style) made through
  // ppCreateComponent; nullptr when a band of that type (and group) exists
  // already. A group band goes to group aGroupIndex, any other band joins
  // the report.
  TppBand* CreateBand(Integer aBandType, Integer aGroupIndex = 0);
  // The report's default bands when it has none; then a detail band when
  // none exists; then every group's missing header and footer band.
  void CreateDefaultBands() override;
  // CreateDefaultBands, then the producer's start: every printed report has
  // at least a detail band.
  void StartJob() override;
};

// ---- TppReport ------------------------------------------------------------------------------

class TppReport : public TppBandedReport, public IppOutlineParticipant, public IppAutoSearchReport {
  FOLIAN_CLASS(TppReport, TppBandedReport)

 public:
  explicit TppReport(TComponent* aOwner);
  // Broadcasts destroying, then frees the criteria, the cache manager, the
  // outline and its settings and the parameter list.
  ~TppReport() override;

  // ---- virtual operations introduced here ----------------------------------------------
  // DoOnAutoSearchDialogClose (the dialog's close callback).
  virtual void DoOnAutoSearchDialogCloseNotice(TObject* aSender);
  // Each Do... calls its handler when assigned, then broadcasts its event.
  virtual void DoAfterOpenDataPipelines();
  virtual void DoBeforeOpenDataPipelines();
  virtual void DoAfterAutoSearchDialogCreate();
  virtual void DoBeforeAutoSearchDialogCreate();
  virtual void DoOnAutoSearchDialogClose();
  virtual void DoOnGetAutoSearchValues();
  // Broadcasts print starting, then OnInitializeParameters and event
  // evInitializeParameters may cancel; answers whether printing goes on.
  virtual bool InitializeParameters();

  // ---- printing ---------------------------------------------------------------------------
  // The application's entry: the virtual Print.
  void PrintReport();
  // InitializeParameters and PrepareAutoSearch must both answer True; then
  // the producer's Print.
  void Print() override;
  // DisplayAutoSearchDialog as called from Print; the search values are
  // fetched afterwards when the engine has not run and criteria exist.
  bool PrepareAutoSearch();
  // The auto-search dialog (from the dialog registry) when
  // ShowAutoSearchDialog is set and criteria exist; answers whether
  // printing goes on.
  bool DisplayAutoSearchDialog() override;
  // Primes the publisher (CachePages) and resets child engines before a job
  // that has not started generating; then the producer's job.
  void PrintToDevices() override;
  // The publisher's page request: runs the engine for it (every completed
  // page is published); a failure leaves the engine reset and not
  // generating and passes on.
  void ProcessPageRequest(TObject* aPublisher, TppPageRequest* aPageRequest) override;
  // The producer's cancel; the active report too; the engine's cancel flag.
  void Cancel() override;
  // The report's reset; the outline is dropped unless pages are generated.
  void Reset() override;
  // Cuts the page-state cache to aPageCount pages; the engine's page count
  // follows.
  void TruncatePageCache(Integer aPageCount);
  // Resets the engines of the child reports (none without subreports).
  void ResetChildEngines();

  // ---- engine partner (report slots) ---------------------------------------------------------
  // Hands the engine's current page to the publisher.
  void EnginePageReady(TppPage* aPage) override;
  void IncludeEngineState(Word aBits) override;
  void ExcludeEngineState(Word aBits) override;
  // The publisher's status text (empty without a publisher).
  void GetJobStatus(std::string& aText) const override;
  void SetJobStatus(const std::string& aValue) override;
  // Localized string 374, ": " and the pipeline's user name; localized
  // string 1134 without a pipeline.
  void GetDescription(std::string& aText) const override;
  // The parent report's main report; the report itself without a parent.
  TppCustomReport* GetMainReport() override;
  // For a report inside a subreport: the subreport's completed runs
  // ("%8d") and "|", then the key of the report holding the subreport.
  void GetExpansionKey(std::string& aKey) override;
  // Every pipeline is told the full pipeline list; the inherited set-up;
  // an active master pipeline starts at its first record.
  void InitializeObjects() override;
  // The page is recorded in the outline when OutlineSettings is enabled.
  void AddOutlinePage() override;
  // Calls the template-notification method pointer when assigned.
  void NotifyChildTemplateLoaded() override;

  // ---- page cache ------------------------------------------------------------------------------
  TppCacheManager* GetCacheManager() const { return cacheManager_; }
  bool GetCachePages() const override { return cachePages_; }
  // Ignored while pages are generated or when unchanged; else stores, marks
  // the report modified and resets.
  void SetCachePages(bool aValue);

  // ---- outline ---------------------------------------------------------------------------------
  // The outline, created, wired to DoOnOutlineNodeCreate and initialised on
  // first use.
  TppOutline* GetOutline();
  // Event evOutlineNodeCreate first, then OnOutlineNodeCreate.
  void DoOnOutlineNodeCreate(TObject* aNodeCreator, TppOutlineNode* aNode, bool& aAccept);
  TppOutlineReportSettings* GetOutlineSettings() const override { return outlineSettings_.get(); }
  // Copies aValue.
  void SetOutlineSettings(TppOutlineReportSettings* aValue);
  // IppOutlineParticipant: the report's participants in print order; no
  // outline parent. A settings change marks the report modified and resets
  // it.
  void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const override;
  // TppOutlineReportNodeCreator.
  TClass GetNodeCreatorClass() const override;
  void OutlineSettingsChanged() override;

  // ---- auto-search criteria ---------------------------------------------------------------------
  Integer GetAutoSearchFieldCount() const override { return static_cast<Integer>(autoSearchFields_.size()); }
  // nullptr for an index outside the list.
  TppAutoSearchField* GetAutoSearchField(Integer aIndex) const override;
  // The first criterion of that pipeline and field name (ignoring case).
  TppAutoSearchField* AutoSearchCriteriaByName(const std::string& aDataPipelineName,
                                               const std::string& aFieldName) const;
  // A new criterion owned by the report, uniquely named, parented to it;
  // then event evAutoSearchFieldCreate with the parameter "aAutoSearchField".
  TppAutoSearchField* CreateAutoSearchCriteria(const std::string& aDataPipelineName,
                                               const std::string& aFieldName,
                                               TppSearchOperatorType aOperator,
                                               const std::string& aExpression, bool aMandatory);
  // The same without the event, from a table and field description.
  TppAutoSearchField* CreateAutoSearchCriteria(const std::string& aTableName, const std::string& aFieldName,
                                               bool aMandatory, const std::string& aExpression,
                                               TppSearchOperatorType aOperator, TppDataType aDataType,
                                               const std::string& aFieldAlias) override;
  // The criteria's descriptions joined with " " (the first marked first).
  std::string GetAutoSearchDescription() const;
  // aLines := the descriptions of the criteria with a search expression.
  void GetAutoSearchDescriptionLines(TStrings* aLines) const;
  IppAutoSearchDialog* GetAutoSearchDialog() const { return autoSearchDialog_; }

  // ---- parameters -------------------------------------------------------------------------------
  // Created on first use (owned by the report's owner, parented to the report).
  TppParameterList* GetParameters();
  // Copies aValue.
  void SetParameters(TppParameterList* aValue);
  // The list without creating it.
  TppParameterList* GetParameterList() const { return parameters_; }

  // ---- relatives and streaming ------------------------------------------------------------------
  void AddChild(TppRelative* aChild) override;
  void InsertChild(Integer aIndex, TppRelative* aChild) override;
  Integer IndexOfChild(const TppRelative* aChild) const override;
  Integer RemoveChild(TppRelative* aChild) override;
  // The criteria stream after the report's own children.
  void GetExtraChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  // The report's children, then the parameter list.
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  void ChangeOwner(TComponent* aNewOwner) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  // Legacy readers only; nothing is written.
  void DefineProperties(TFiler& aFiler) override;
  void Convert(Integer aVersionNo) override;
  void Loaded() override;
  // A real change outside reading and loading runs LanguageChanged.
  void SetLanguage(TppLanguageType aValue) override;
  void Transfer(TComponent* aSource) override;
  // A report streams as a top-level component of its form.
  bool HasParent() const override { return false; }

  // ---- run state --------------------------------------------------------------------------------
  TppCustomReport* GetActiveReport() const { return activeReport_; }
  void SetActiveReport(TppCustomReport* aValue) { activeReport_ = aValue; }
  const std::string& GetParametersEditor() const { return parametersEditor_; }
  void SetParametersEditor(const std::string& aValue) { parametersEditor_ = aValue; }
  const TNotifyEvent& GetTemplateNotification() const { return templateNotification_; }
  void SetTemplateNotification(const TNotifyEvent& aValue) { templateNotification_ = aValue; }
  // ---- what a layout template asks of it -----------------------------------------------------
  TppDetailBand* GetTemplateDetailBand() override { return GetDetailBand(); }
  void FreeTemplateParameters() override;
  // A report read from a template keeps the template handler of the copy
  // kept before the load (aFrom), when that is a main report too.
  void TakeTemplateNotification(TppCustomReport* aFrom) override;
  // Legacy values of old streams.
  const std::string& GetLegacyDataSourceName() const { return legacyDataSourceName_; }
  const std::string& GetLegacyPrintingCompleteName() const { return legacyPrintingCompleteName_; }
  Integer GetLegacyOrientation() const { return legacyOrientation_; }

  // ---- handlers ---------------------------------------------------------------------------------
  const TNotifyEvent& GetAfterAutoSearchDialogCreate() const { return afterAutoSearchDialogCreate_; }
  void SetAfterAutoSearchDialogCreate(const TNotifyEvent& v) { afterAutoSearchDialogCreate_ = v; }
  const TNotifyEvent& GetBeforeAutoSearchDialogCreate() const { return beforeAutoSearchDialogCreate_; }
  void SetBeforeAutoSearchDialogCreate(const TNotifyEvent& v) { beforeAutoSearchDialogCreate_ = v; }
  const TNotifyEvent& GetOnAutoSearchDialogClose() const { return onAutoSearchDialogClose_; }
  void SetOnAutoSearchDialogClose(const TNotifyEvent& v) { onAutoSearchDialogClose_ = v; }
  const TNotifyEvent& GetOnGetAutoSearchValues() const { return onGetAutoSearchValues_; }
  void SetOnGetAutoSearchValues(const TNotifyEvent& v) { onGetAutoSearchValues_ = v; }
  const TNotifyEvent& GetAfterOpenDataPipelines() const { return afterOpenDataPipelines_; }
  void SetAfterOpenDataPipelines(const TNotifyEvent& v) { afterOpenDataPipelines_ = v; }
  const TNotifyEvent& GetBeforeOpenDataPipelines() const { return beforeOpenDataPipelines_; }
  void SetBeforeOpenDataPipelines(const TNotifyEvent& v) { beforeOpenDataPipelines_ = v; }
  const TppReportInitializeEvent& GetOnInitializeParameters() const { return onInitializeParameters_; }
  void SetOnInitializeParameters(const TppReportInitializeEvent& v) { onInitializeParameters_ = v; }
  const TppOutlineNodeCreateEvent& GetOnOutlineNodeCreate() const { return onOutlineNodeCreate_; }
  void SetOnOutlineNodeCreate(const TppOutlineNodeCreateEvent& v) { onOutlineNodeCreate_ = v; }

 private:
  // The legacy reader of "OnAutoSearchDialogCreate": binds the named method
  // of the stream root to BeforeAutoSearchDialogCreate.
  void ReadAutoSearchDialogCreate(TReader& aReader);
  // The legacy "RowSpacing"; a value that is no length is refused.
  void ReadRowSpacing(TReader& aReader);
  void FreeAutoSearchDialog();
  // A new criterion owned by the report with a unique Name, not yet parented.
  TppAutoSearchField* NewAutoSearchField();
  // The outline's nodes are dropped for a new run; FreeOutline frees it.
  void ResetOutline();
  void FreeOutline();
  // After a failed page request: the engine no longer generating, reset,
  // and the Printing flag cleared.
  void AbandonRun(TppCustomEngine& aEngine);

  TppCustomReport* activeReport_ = nullptr;
  IppAutoSearchDialog* autoSearchDialog_ = nullptr;
  std::vector<TppAutoSearchField*> autoSearchFields_;
  // The criteria handed to the open dialog.
  std::unique_ptr<TList> autoSearchFieldList_;
  TppCacheManager* cacheManager_ = nullptr;  // owned
  bool cachePages_ = false;
  TppOutline* outline_ = nullptr;  // owned
  std::unique_ptr<TppOutlineReportSettings> outlineSettings_;
  TppParameterList* parameters_ = nullptr;  // a relative of the report's owner
  std::string parametersEditor_;
  bool printingFromPrint_ = false;
  TNotifyEvent templateNotification_;
  std::string legacyDataSourceName_;
  std::string legacyPrintingCompleteName_;
  Integer legacyOrientation_ = 0;

  TNotifyEvent afterAutoSearchDialogCreate_;
  TNotifyEvent beforeAutoSearchDialogCreate_;
  TNotifyEvent onAutoSearchDialogClose_;
  TNotifyEvent onGetAutoSearchValues_;
  TNotifyEvent afterOpenDataPipelines_;
  TNotifyEvent beforeOpenDataPipelines_;
  TppReportInitializeEvent onInitializeParameters_;
  TppOutlineNodeCreateEvent onOutlineNodeCreate_;
};

// ---- TppChildReport -----------------------------------------------------------------------------

class TppChildReport : public TppBandedReport {
  FOLIAN_CLASS(TppChildReport, TppBandedReport)

 public:
  explicit TppChildReport(TComponent* aOwner);
  bool IsChildReport() const override { return true; }

  // The main report of the report holding the parent subreport's band (of
  // the parent report when there is no subreport); nullptr without one.
  TppCustomReport* GetMainReport() override;
  // Forwarded to the main report (empty / nothing without one).
  void GetJobStatus(std::string& aText) const override;
  void SetJobStatus(const std::string& aValue) override;
  // The main report resets; a child never resets its own engine directly.
  void Reset() override;
  // The producer's cancel and the engine's cancel flag; a parent report that
  // is not a TppReport is cancelled too.
  void Cancel() override;
  // Applied to the own engine, then passed up to the parent report.
  void IncludeEngineState(Word aBits) override;
  void ExcludeEngineState(Word aBits) override;
  // Also the parent report's, unless SaveAsTemplate.
  void SetModified(bool aValue) override;
  // The parent subreport's description; empty without one.
  void GetDescription(std::string& aText) const override;
  void GetExpansionKey(std::string& aKey) override;
  // A subreport's name is asked of the main report (unique across the
  // report tree).
  void MakeUniqueUserName(TComponent* aComponent, std::string& aName) const override;
  // The report's handling; then the parent subreport stops passing its
  // report's setup on when the child's setup no longer equals it.
  void PrinterSetupChanged() override;
  // The report's transfer; a child report is never its own template; from
  // another child report the printer setups are compared as above.
  void Transfer(TComponent* aSource) override;
  // The old parent subreport forgets this report, the new one takes it.
  void SetParent(TppRelative* aParent) override;

 private:
  void CheckParentPrinterSetup();
};

// ---- script bridges -----------------------------------------------------------------------------

// The band of each kind by name ("Detail" or "DetailBand" ...; the detail
// band is made when missing) and the group bands by index.
class TraTppBandedReportRTTI
    : public TraTableRTTI<TraTppBandedReportRTTI, TppBandedReport, TraTppCustomReportRTTI> {
  FOLIAN_CLASS(TraTppBandedReportRTTI, TraTppCustomReportRTTI)

 public:
  static const TraMemberTable& Members();
};

// The report component's run-time members, auto-search operations and events.
class TraTppReportRTTI : public TraTableRTTI<TraTppReportRTTI, TppReport, TraTppBandedReportRTTI> {
  FOLIAN_CLASS(TraTppReportRTTI, TraTppBandedReportRTTI)

 public:
  static const TraMemberTable& Members();
};
