#pragma once
// TppGroup: splits the report's records into runs that share a break value
// and frames each run with a group header band and a group footer band. The
// group computes its break value from a data field or from a text component,
// detects breaks, keeps the page numbers of the current run, asks for a new
// page or column at a break (always, or when too little space is left),
// keeps a run together on one page by rolling the page back, and fires the
// group events. The report keeps its groups in nesting order (index 0 is the
// outermost); the engine asks them to check for breaks as it moves through
// the records.
//
// Geometry is held in thousandths of a millimetre; the threshold properties
// read and write in the group's Units.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "report/generation/core/ppOutlineGroup.h"
#include "report/model/ppCache.h"
#include "report/model/scripting/ppCommRTTI.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/settings/ppOutlineSettings.h"
#include "report/model/types/ppTypes.h"

class TStringList;
class TppBand;
class TppCacheManager;
class TppComponent;
class TppCustomEngine;
class TppCustomReport;
class TppCustomText;
class TppDataPipeline;
class TppGroupFooterBand;
class TppGroupHeaderBand;
class TppPage;
class TReader;
class TStream;
class TWriter;

// Group events: evAfterGroupBreak .. evGetBreakValue (27..31) and event 68 of
// ppTypes.h, broadcast from the group after the handler.

// OnGetBreakValue(Sender, var aBreakValue)
using TppGetBreakValueEvent = TEventOf<void(TObject* Sender, std::string& aBreakValue)>;

class TppGroup : public TppCacheable, public IppOutlineParticipant, public IppOutlineGroup {
  FOLIAN_CLASS(TppGroup, TppCacheable)

 public:
  // Page-state record size of a group.
  static constexpr Integer GroupRecordSize = 24;

  explicit TppGroup(TComponent* aOwner);
  // Frees the keep-together cache and page, unlinks the pipeline, leaves the
  // break component's list and the report, frees both bands.
  ~TppGroup() override;

  // ---- structure ----------------------------------------------------------------------
  TppCustomReport* GetReport() const { return report_; }
  // Leaves the old report (with both bands), joins the new one, hands it to
  // both bands, takes its Units and refreshes the band captions.
  void SetReport(TppCustomReport* aReport);
  TppGroupHeaderBand* GetHeaderBand() const { return headerBand_; }
  TppGroupFooterBand* GetFooterBand() const { return footerBand_; }
  // The previous band leaves the report, the new one joins it.
  void SetHeaderBand(TppGroupHeaderBand* aBand);
  void SetFooterBand(TppGroupFooterBand* aBand);
  // Position in the report's group list; -1 without a report.
  Integer GetGroupNo() const;
  Integer GetIndex() const { return GetGroupNo(); }
  // Both bands recompute their captions (they carry the group index).
  virtual void RefreshBandCaptions();
  // Designer message 1153 for both bands (only with a report).
  void NotifyBandsMoved();

  // ---- settings -----------------------------------------------------------------------
  TppBreakType GetBreakType() const { return breakType_; }
  // Changes only while the group has a report that is not printing.
  void SetBreakType(TppBreakType aValue);
  const std::string& GetBreakName() const { return breakName_; }
  // See the .cpp: btCustomField joins the named text's break list (an
  // unknown name is cleared).
  void SetBreakName(const std::string& aValue);
  // A text component was renamed: a btCustomField group breaking on
  // aOldName follows it.
  void BreakComponentRenamed(const std::string& aOldName, const std::string& aNewName);
  // btCustomField: the band text named BreakName (looked up on use).
  TppComponent* GetBreakComponent() const;
  TppDataPipeline* GetDataPipeline() const { return dataPipeline_; }
  void SetDataPipeline(TppDataPipeline* aValue);
  // The pipeline name read from the stream (resolved after loading).
  const std::string& GetDataPipelineName() const { return dataPipelineName_; }
  bool GetNewPage() const { return newPage_; }
  // True clears KeepTogether.
  void SetNewPage(bool aValue);
  bool GetNewColumn() const { return newColumn_; }
  // True clears KeepTogether.
  void SetNewColumn(bool aValue);
  bool GetKeepTogether() const { return keepTogether_; }
  // True clears NewPage and NewColumn.
  void SetKeepTogether(bool aValue);
  bool GetKeptTogether() const { return keptTogether_; }
  void SetKeptTogether(bool aValue) { keptTogether_ = aValue; }
  bool GetHeaderForOrphanedFooter() const { return headerForOrphanedFooter_; }
  void SetHeaderForOrphanedFooter(bool aValue);
  bool GetReprintOnSubsequentPage() const { return reprintOnSubsequentPage_; }
  void SetReprintOnSubsequentPage(bool aValue);
  bool GetReprintOnSubsequentColumn() const { return reprintOnSubsequentColumn_; }
  void SetReprintOnSubsequentColumn(bool aValue);
  bool GetResetPageNo() const { return resetPageNo_; }
  void SetResetPageNo(bool aValue);
  // Stores without resetting the report (the script bridge's write).
  void SetResetPageNoValue(bool aValue) { resetPageNo_ = aValue; }
  Integer GetmmNewPageThreshold() const { return mmNewPageThreshold_; }
  void SetmmNewPageThreshold(Integer aValue);
  Integer GetmmNewColumnThreshold() const { return mmNewColumnThreshold_; }
  void SetmmNewColumnThreshold(Integer aValue);
  // In Units (vertical axis).
  Single GetNewPageThreshold() const;
  void SetNewPageThreshold(Single aValue);
  Single GetNewColumnThreshold() const;
  void SetNewColumnThreshold(Single aValue);
  TppUnitType GetUnits() const { return units_; }
  void SetUnits(TppUnitType aValue) { units_ = aValue; }
  Integer GetTag() const { return tag_; }
  void SetTag(Integer aValue) { tag_ = aValue; }
  void SetOutlineSettings(TppOutlineSettings* aValue);

  // ---- events ---------------------------------------------------------------------------
  const TNotifyEvent& GetAfterGroupBreak() const { return afterGroupBreak_; }
  void SetAfterGroupBreak(const TNotifyEvent& aValue) { afterGroupBreak_ = aValue; }
  const TNotifyEvent& GetBeforeGroupBreak() const { return beforeGroupBreak_; }
  void SetBeforeGroupBreak(const TNotifyEvent& aValue) { beforeGroupBreak_ = aValue; }
  const TppGetBreakValueEvent& GetOnGetBreakValue() const { return onGetBreakValue_; }
  void SetOnGetBreakValue(const TppGetBreakValueEvent& aValue) { onGetBreakValue_ = aValue; }

  // ---- break state -----------------------------------------------------------------------
  // The break value of the current record (see the .cpp).
  std::string GetCurrentValue();
  const std::string& GetBreakValue() const { return breakValue_; }
  const std::string& GetPriorValue() const { return priorValue_; }
  bool GetBreaking() const { return breaking_; }
  void SetBreaking(bool aValue) {
    breaking_ = aValue;
    if (!aValue) breakAnnounced_ = false;
  }
  Integer GetBreakNo() const { return breakNo_; }
  // The summary band decrements it.
  void SetBreakNo(Integer aValue) { breakNo_ = aValue; }
  Integer GetFirstPageNo() const { return firstPageNo_; }
  void SetFirstPageNo(Integer aValue) { firstPageNo_ = aValue; }
  Integer GetLastPageNo() const { return lastPageNo_; }
  Integer GetFirstColumn() const { return firstColumn_; }
  void SetFirstColumn(Integer aValue) { firstColumn_ = aValue; }
  // The main report's absolute page is FirstPageNo.
  bool GetFirstPage() const;

  // ---- break operations ------------------------------------------------------------------
  // Start of each generation run.
  void InitializeBreak();
  // After the engine repositions the data: both values := the current one.
  void ResetBreakValue();
  // Answers whether it began a break.
  bool CheckBreak();
  void BeginBreak();
  // AfterGroupBreak, KeptTogether cleared (keep-together group), BreakNo + 1.
  void EndBreak();
  // LastPageNo := the engine's absolute page; the cached records of the run
  // learn the new first and last page.
  void UpdateLastPageNo();
  // Page number inside the run and the run's page count.
  Integer GetPageNo();
  Integer GetPageCount();
  void SaveKeepTogetherState();
  void RestoreKeepTogether();
  // BeforeGroupBreak when the header is at a break (not overflowing).
  void CheckBeforeGroupBreak();
  void DoBeforeHeader();
  void DoBeforeFooter();
  // Sets up the keep-together cache (first generation run).
  void InitializeKeepTogether();
  TppCacheManager* GetKeepTogetherCacheManager() const { return keepTogetherCache_; }
  TppPage* GetKeepTogetherPage() const { return keepTogetherPage_.get(); }

  // ---- description --------------------------------------------------------------------
  // Localized string 331 + " [" + index + "]: " + the break source's name.
  std::string GetDescription() const;
  // BreakName shown through the pipeline's display name (BreakName itself
  // without a pipeline); localized 300 / 301 when empty.
  std::string GetBreakText() const;

  // ---- pipelines and conversion ---------------------------------------------------------
  void ResolveDataPipelines(const std::vector<TppDataPipeline*>& aList);
  void ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName);
  void RenameDataField(const std::string& aOldName, const std::string& aNewName);
  void ConvertVersion(Integer aVersion);

  // ---- outline ---------------------------------------------------------------------------
  void GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const override;
  IppOutlineParticipant* GetOutlineParent() const override;
  TClass GetNodeCreatorClass() const override;
  TppOutlineSettings* GetOutlineSettings() const override { return outlineSettings_.get(); }
  void OutlineSettingsChanged() override;
  TppBand* GetOutlineHeaderBand() override;
  TppBand* GetOutlineFooterBand() override;
  TppBand* GetOutlineDetailBand() override;
  bool GetFooterOverFlow() override;
  // (The outline's non-const views answer the same as the const getters.)
  std::string GetBreakValue() override { return breakValue_; }
  bool GetKeepTogether() override { return keepTogether_; }
  bool GetKeptTogether() override { return keptTogether_; }

  // ---- page state --------------------------------------------------------------------------
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  // Also clears KeptTogether.
  void ClearCache(Integer aPageCount) override;

  // ---- overrides ----------------------------------------------------------------------
  void DefineProperties(TFiler& aFiler) override;
  void Loaded() override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* aValue) override;
  bool HasParent() const override { return true; }
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // Called by a group band when it links or unlinks itself.
  void BandLinked(TppBand* aBand);
  void BandUnlinked(TppBand* aBand);

 private:
  void ResetReport();
  bool IsReadingOrLoading() const;
  void FreeKeepTogetherCache();
  // A btDataField group whose active pipeline lists fields but not
  // BreakName fails generation (EPrintError through the report). Answers
  // whether aNames now holds the pipeline's field names, so that the break
  // value read next need not list them again.
  bool CheckBreakField(TStringList& aNames);
  // GetCurrentValue with the pipeline's field names listed already
  // (nullptr: list them).
  std::string CurrentValue(const TStringList* aNames);
  // The break check and the break value of the current record.
  std::string CheckedCurrentValue();
  // Remembers the page cache's binding of this group (not a keep-together
  // cache's) and the highest page it saved.
  void NotePageCache(Integer aPage);
  TppCustomEngine* GetEngine() const;
  TppCustomText* FindBreakText(const std::string& aName) const;
  void LeaveBreakList();
  void JoinBreakList();
  void SendBreakEvent(Integer aEventId, const TNotifyEvent& aHandler);
  void ReadDataPipelineName(TReader& aReader);
  void WriteDataPipelineName(TWriter& aWriter);
  void ReadFieldName(TReader& aReader);
  void ReadReprintOnSubsequent(TReader& aReader);
  void ReadIgnoredInteger(TReader& aReader);
  void ReadmmNewPageThreshold(TReader& aReader);
  void WritemmNewPageThreshold(TWriter& aWriter);
  void ReadmmNewColumnThreshold(TReader& aReader);
  void WritemmNewColumnThreshold(TWriter& aWriter);
  void WriteRecord(TppCacheRecord& aRecord) const;
  void ReadRecord(const TppCacheRecord& aRecord);

  TppCustomReport* report_ = nullptr;
  TppGroupHeaderBand* headerBand_ = nullptr;
  TppGroupFooterBand* footerBand_ = nullptr;
  TppBreakType breakType_ = btDataField;
  std::string breakName_;
  TppDataPipeline* dataPipeline_ = nullptr;
  std::string dataPipelineName_;
  // The text whose break list the group joined (btCustomField).
  TppCustomText* breakListText_ = nullptr;
  std::string breakValue_;
  std::string priorValue_;
  bool breaking_ = false;
  // Event 68 went out for the break in progress.
  bool breakAnnounced_ = false;
  Integer breakNo_ = 0;
  Integer firstPageNo_ = 1;
  Integer lastPageNo_ = 1;
  Integer firstColumn_ = 1;
  bool newPage_ = false;
  bool newColumn_ = false;
  Integer mmNewPageThreshold_ = 0;
  Integer mmNewColumnThreshold_ = 0;
  bool keepTogether_ = false;
  bool keptTogether_ = false;
  bool headerForOrphanedFooter_ = true;
  bool reprintOnSubsequentPage_ = true;
  bool reprintOnSubsequentColumn_ = true;
  bool resetPageNo_ = false;
  TppUnitType units_ = utInches;
  Integer tag_ = 0;
  std::unique_ptr<TppOutlineSettings> outlineSettings_;
  TppCacheManager* keepTogetherCache_ = nullptr;
  struct PageCacheBinding {
    TStream* Stream = nullptr;
    Integer Count = 0;
    Integer Position = 0;
    Integer HighestPage = 0;
  };
  PageCacheBinding pageCache_;
  std::unique_ptr<TppPage> keepTogetherPage_;  // freed with Free()
  TNotifyEvent afterGroupBreak_;
  TNotifyEvent beforeGroupBreak_;
  TppGetBreakValueEvent onGetBreakValue_;
  // Legacy stream values, used by ConvertVersion.
  std::string legacyFieldName_;
  bool legacyReprintRead_ = false;
  bool legacyReprint_ = false;
  bool rawNewPageThresholdRead_ = false;
  Single rawNewPageThreshold_ = 0;
};

// Script bridge of TppGroup: events 27..31 and the group's properties.
class TraTppGroupRTTI : public TraTableRTTI<TraTppGroupRTTI, TppGroup, TraTppRelativeRTTI> {
  FOLIAN_CLASS(TraTppGroupRTTI, TraTppRelativeRTTI)

 public:
  static const TraMemberTable& Members();
};
