#pragma once
// Subreports: a complete child report (its own bands, groups, data pipeline
// and engine) inside a band of its parent report. The subreport runs the
// child's engine page by page and either lays the child's page content into
// its own space in the parent band (pbChild, stretching across pages; pbFixed,
// a frame of fixed height) or makes the child's pages pages of the parent's
// document (pbSection). A pbChild subreport may be a drill-down: it prints
// nothing until the user clicks its drill-down component in the preview.
#include <memory>
#include <string>

#include "report/generation/core/ppStrtch.h"
#include "report/model/settings/ppOutlineSettings.h"

class TppChildReport;
class TppCustomBand;
class TppCustomReport;
class TppDrawCommand;
class TppEngine;
class TppPrinterDevice;
class TppReport;
class TStringList;

class TppSubReport : public TppStretchable, public IppOutlineParticipant, public IppSubReport {
  FOLIAN_CLASS(TppSubReport, TppStretchable)

 public:
  explicit TppSubReport(TComponent* aOwner);
  // Frees the expansions, the own printer device, the child report, the
  // outline settings.
  ~TppSubReport() override;

  // ---- the child report --------------------------------------------------------------------
  // A child report for aMasterReport (nothing without one, or when a child
  // exists): the master's printer setup and designer, the subreport's Units
  // and pipeline, and the default bands of the print behaviour.
  void CreateReport(TppCustomReport* aMasterReport);
  TppChildReport* GetReport() const { return report_; }
  TppCustomReport* GetReportAsCustom() const;
  // ---- what the report's core asks of it (IppSubReport) ---------------------------------------
  TppSubReport* GetSubReport() override { return this; }
  TppComponent* GetSubReportComponent() override { return this; }
  TppCustomReport* GetChildReport() const override { return GetReportAsCustom(); }
  bool GetSharesPrinterSetup() const override { return GetParentPrinterSetup(); }
  Integer GetTimesExpanded() const override { return GetCount(); }
  // The child report's parent became this subreport (aReport) or another
  // one (nullptr): the old child is unlinked, the new one linked to the
  // report of the subreport's band.
  void SetReport(TppChildReport* aReport);

  // ---- settings ------------------------------------------------------------------------------
  TppPrintBehaviorType GetPrintBehavior() const override { return printBehavior_; }
  // pbSection is refused inside a region (EInvalidPropertyError).
  void SetPrintBehavior(TppPrintBehaviorType aValue);
  bool GetNewPrintJob() const { return newPrintJob_; }
  // True makes the subreport print as sections (pbSection) directly.
  void SetNewPrintJob(bool aValue);
  bool GetResetPageNo() const { return resetPageNo_; }
  // Taken only by a pbSection subreport.
  void SetResetPageNo(bool aValue);
  bool GetParentPrinterSetup() const { return parentPrinterSetup_; }
  void SetParentPrinterSetup(bool aValue);
  bool GetTraverseAllData() const { return traverseAllData_; }
  void SetTraverseAllData(bool aValue);
  bool GetExpandAll() const { return expandAll_; }
  void SetExpandAll(bool aValue);
  // Cleared first (except while the layout is written) when the component
  // has left the subreport's band.
  TppComponent* GetDrillDownComponent() const;
  // Only a pbChild subreport takes one; another subreport of the band that
  // used it loses it.
  void SetDrillDownComponent(TppComponent* aValue);
  void SetOutlineSettings(TppOutlineSettings* aValue);

  // ---- drill-down --------------------------------------------------------------------------
  // A drill-down component is set and the subreport does not print as sections.
  bool IsDrillDown() const { return drillDownComponent_ && printBehavior_ != pbSection; }
  bool DrillDownExpanded() const;
  // Empty in the main report; else the report's expansion key.
  std::string CurrentReportKey() const;
  // CurrentReportKey and the expansion count formatted "%8d".
  std::string CurrentExpansionKey() const;
  TStringList* GetExpansions() const { return expansions_.get(); }
  Integer GetExpansionCount() const;
  std::string GetExpansion(Integer aIndex) const;
  bool GetChildDataTraversed() const { return childDataTraversed_; }
  // Completed child runs in this generation.
  Integer GetCount() const { return expansionCount_; }
  // How many page records of earlier pages the sections have rewritten
  // since the subreport was made (what keeping a section run's pages up to
  // date has cost).
  Int64 GetRecordsRewritten() const { return recordsRewritten_; }

  // ---- overrides -----------------------------------------------------------------------------
  void SetDataPipeline(TppDataPipeline* aValue) override;
  std::string GetCaption() const override;
  std::string GetDescription() const override;
  void SetBand(TppBand* aBand) override;
  void SetRegion(TppComponent* aRegion) override;
  void SetShiftRelativeTo(TppStretchable* aValue) override;
  void SetParentWidth(bool aValue) override;
  void SetUnits(TppUnitType aValue) override;
  bool HasColor() const override { return false; }
  bool HasFont() const override { return false; }
  void LanguageChanged() override;
  void ReplaceDataFieldName(TppDataPipeline* aPipeline, const std::string& aOldName,
                            const std::string& aNewName) override;
  void ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void EventNotify(TppCommunicator* aCommunicator, Integer aEventID, TraParamList* aParams) override;
  void ChangeOwner(TComponent* aNewOwner) override;
  void DefineProperties(TFiler& aFiler) override;
  void Loaded() override;

  // Generation.
  void Initialize() override;
  void Prepare() override;
  void ResetGenerationState() override;
  Integer CalcPrintTop() override;
  void GenerateOnPage() override;
  void BandPrintStarting() override;
  void BandPrintEnding() override;
  void CreateDrawCommand(TppPage* aPage) override;
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  void ClearCache(Integer aPageCount) override;

  // ---- outline (IppOutlineParticipant) ------------------------------------------------------
  void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const override;
  IppOutlineParticipant* GetOutlineParent() const override;
  TClass GetNodeCreatorClass() const override;
  TppOutlineSettings* GetOutlineSettings() const override { return outlineSettings_.get(); }
  void OutlineSettingsChanged() override;

 protected:
  void GenerateContents() override;

 private:
  // The three ways of printing the child.
  void GenerateChildInBand();
  void GenerateFixedChild();
  void GenerateSection();
  // The steps of a section's page. A run that begins marks its band and
  // waits for the band's first page; false when the page is not the one.
  bool StartSection(TppCustomBand* aBand, TppEngine* aParentEngine, TppEngine* aMainEngine);
  // The child engine at the run's page: a fresh run, or the run going on.
  void PrepareSectionRun(TppEngine* aEngine);
  // The run states say the section produces; the child page takes the
  // child's printer setup.
  void EnterSectionProducing(TppCustomBand* aBand, TppEngine* aParentEngine, TppEngine* aEngine);
  // The child's next page and what it tells: overflow, space used, counts.
  void ProduceSectionPage(TppEngine* aParentEngine, TppEngine* aEngine);
  // The child's page becomes the main report's page (with the parent's page
  // numbers unless the section numbers its own).
  void PlaceSectionPage(TppEngine* aParentEngine, TppEngine* aMainEngine, TppEngine* aEngine);
  // A finished run: the next one starts afresh.
  void EndSectionRun(TppEngine* aEngine);
  // Runs the child engine for the child page to request next, with the page
  // cache callbacks of the child engine detached (put back also when the
  // request fails).
  // aWidth and aHeight, when given, are the child page's size for the
  // request (a child inside the band).
  void RequestChildPage(Integer aWidth = 0, Integer aHeight = 0);
  // A fresh child run: page 1, no pages counted, the child engine reset.
  void StartChildRun(Integer aPageCount);
  // The parent engine finished a page.
  void PageEnded();
  // The section's own print job ends (or is cancelled) and its device goes.
  void DropPrinterDevice(bool aCancel);
  // A section that cannot go on: its run states leave the parent's engine.
  void AbandonSection();
  // Section run states go to the report's engine, and up to the main report
  // as the report's own operations decide.
  void IncludeSectionState(Word aBits);
  void ExcludeSectionState(Word aBits);
  // The child's default band set for the print behaviour.
  void ChooseDefaultBands();
  // The drill-down handlers on (or off) the drill-down component.
  void InstallDrillDownHandlers(bool aInstall);
  void DrillDownCommandCreate(TObject* aSender, TObject* aDrawCommand);
  void DrillDownCommandClick(TObject* aSender, TObject* aDrawCommand);
  // The report of the subreport's band (the parent report).
  TppCustomReport* GetParentReport() const;
  TppCustomReport* GetMainReport() const;
  bool Reading() const;
  // Page-state record (48 bytes): the stretchable's part, KeptTogether (2),
  // section started (10), expansion count (12), child in progress (16),
  // overflow page (24), child complete (28), child page to request (32),
  // child page count (36), page count known (40).
  void WriteRecord(TppCacheRecord& aRecord) const;
  void ReadRecord(const TppCacheRecord& aRecord);
  // While the report's last known page is generated, the page records of
  // the earlier pages of this section run learn the run's page count as it
  // grows. The values are kept in runRecords_ for the records of the run
  // saved so far (a restored page reads them there), and written into the
  // records once: when the run ends, when one of those records is saved
  // again or when the cache is cut back.
  void UpdateEarlierRecords();
  // aRecord, the record of aPage, with the values pending for it (if any).
  void ApplyRunRecords(Integer aPage, TppCacheRecord& aRecord) const;
  // The pending values into their records below aPageCount (-1: all).
  void WriteRunRecords(Integer aPageCount);

  TppChildReport* report_ = nullptr;  // owned
  std::unique_ptr<TStringList> expansions_;
  std::unique_ptr<TppOutlineSettings> outlineSettings_;
  TppPrinterDevice* printerDevice_ = nullptr;  // owned while a section prints
  TppComponent* drillDownComponent_ = nullptr;
  TppPrintBehaviorType printBehavior_ = pbChild;
  bool expandAll_ = false;
  bool newPrintJob_ = false;
  bool parentPrinterSetup_ = true;
  bool resetPageNo_ = true;
  bool traverseAllData_ = false;

  // The child run.
  Integer expansionCount_ = 0;
  bool sectionStarted_ = false;
  bool childInProgress_ = false;
  bool childComplete_ = false;
  Integer childPageNo_ = 1;
  Integer overflowPageNo_ = 0;
  Integer childPageCount_ = 0;
  // The child's data has ended and its last page was reached.
  bool childDataTraversed_ = false;
  bool childPageCountKnown_ = false;
  bool pageProduced_ = false;
  // A section's last page was produced on the page now ending. The next
  // record's section may have started on it meanwhile (and cleared the
  // complete flag): the page end still ends this section's job.
  bool sectionEndsOnPage_ = false;
  bool generating_ = false;
  bool parentIsMainReport_ = false;
  bool allSections_ = false;
  bool expansionsChanged_ = false;
  Integer savedStopPosition_ = 0;
  Int64 recordsRewritten_ = 0;
  // What UpdateEarlierRecords last gave the page records FirstPage..LastPage
  // of the section run ExpansionCount, not yet written into them.
  struct TRunRecords {
    bool Pending = false;
    Integer ExpansionCount = 0;
    Integer FirstPage = 0;
    Integer LastPage = 0;
    bool InProgress = false;
    bool PageCountKnown = false;
    Integer OverflowPage = 0;
    Integer PageCount = 0;
  } runRecords_;
  bool restoreStopPosition_ = false;
};

// Script bridge: Report, CreateReport, the drill-down state and keys, the
// expansions and the print settings.
class TraTppSubReportRTTI : public TraTableRTTI<TraTppSubReportRTTI, TppSubReport, TraTppStretchableRTTI> {
  FOLIAN_CLASS(TraTppSubReportRTTI, TraTppStretchableRTTI)

 public:
  static const TraMemberTable& Members();
};
