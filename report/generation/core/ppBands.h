#pragma once
// Band generation and the concrete bands of a report.
//
// TppCustomBand holds the generation state of a band and lays one band out
// on the page under construction: it decides whether the band fits, asks its
// components to generate themselves (in four print buckets: static,
// stretching, stretch-with-parent, bottom-anchored), measures how far the
// band grew, records what is still to print when the band overflows onto the
// next page, puts the components' draw commands on the page and advances the
// engine's print position. The kinds change the behaviour through a fixed
// set of hooks. The detail band hands all of it to its band engine.
//
// Positions are vertical page coordinates in thousandths of a millimetre.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBandGenerator.h"
#include "report/output/pages/ppPage.h"

class TppComponent;
class TppCustomEngine;
class TppDataPipeline;
class TppStretchable;
class TReader;
class TWriter;

// How a detail band fills several columns.
FOLIAN_ENUM(TppColumnTraversalType, ctTopToBottom, ctLeftToRight)

class TppDetailBand;

// The most band instances one record may ask for (BandsPerRecord): a stored
// layout asking for more is refused when it is read.
inline constexpr Integer kMaxStoredBandsPerRecord = 10000;

// What the detail band needs of its band engine: the generation state it
// exposes as its own, the per-run reset, one generation call, the page-end
// hook, and the band's four events to call back.
class IppBandEngine {
 public:
  struct Callbacks {
    std::function<void()> BeforePrint;
    std::function<void()> AfterPrint;
    std::function<void()> BeforeGenerate;
    std::function<void()> AfterGenerate;
  };

  virtual ~IppBandEngine() = default;
  virtual TppBandGenerationState& State() = 0;
  // Copies of the current record printed so far.
  virtual Integer GetBandsPerRecordCount() const = 0;
  virtual void SetBandsPerRecordCount(Integer aValue) = 0;
  virtual void SetCallbacks(const Callbacks& aCallbacks) = 0;
  // Per-run reset (objects, resume point, print buckets).
  virtual void Initialize() = 0;
  virtual void Generate() = 0;
  virtual void PageEnded() = 0;
  // A component has left the band (the engine drops what it keeps of it).
  virtual void ObjectRemoved(TppComponent* /*aObject*/) {}
};

// ---- TppCustomBand ----------------------------------------------------------------------

class TppCustomBand : public TppBand, public TppBandGenerator {
  FOLIAN_CLASS(TppCustomBand, TppBand)

 public:
  // Page-state record size of a band.
  static constexpr Integer BandRecordSize = 20;

  explicit TppCustomBand(TComponent* aOwner);
  ~TppCustomBand() override;

  // ---- hooks, in slot order ----------------------------------------------------------------
  // (CheckPrintPosition, BeforeDraw and AdvancePrintPosition come with the
  // generation algorithm, TppBandGenerator.)
  virtual void FinishGeneration() {}
  // Components' band-print end; AfterPrint unless the band did not fit at all.
  virtual void EndPrint();
  virtual void EndGenerate();
  virtual void PrepareGeneration() {}
  virtual void StartGenerate();
  // AfterTraversal when AdvancesRecord; components' band-print start; BeforePrint.
  virtual void StartPrint();
  // PageBottom, StartingPosition, OutOfSpace and PrintRect for this pass.
  virtual void PlaceBand();
  virtual bool AdvancesRecord() const { return false; }

  // ---- generation state: getters, then setters, in slot order ------------------------------
  virtual bool GetAllObjectsPrinted() const { return state_.AllObjectsPrinted; }
  virtual Integer GetCount() const { return state_.Count; }
  virtual Integer GetCurrentPosition() const { return state_.CurrentPosition; }
  virtual Integer GetCumulativeCurrentPosition() const { return state_.CumulativeCurrentPosition; }
  virtual bool GetGenerating() const { return state_.Generating; }
  virtual bool GetGenerationComplete() const { return state_.GenerationComplete; }
  virtual TppStretchable* GetMaxStretchable() const { return state_.MaxStretchable; }
  virtual Integer GetCurrentBucket() const { return state_.CurrentBucket; }
  virtual Integer GetCurrentObjectIndex() const { return state_.CurrentObjectIndex; }
  virtual bool GetOutOfSpace() const { return state_.OutOfSpace; }
  virtual bool GetOverFlow() const { return state_.OverFlow; }
  virtual Integer GetPageBottom() const { return state_.PageBottom; }
  virtual bool GetPartialGeneration() const { return state_.PartialGeneration; }
  virtual Integer GetPartialAdjustment() const { return state_.PartialAdjustment; }
  virtual bool GetPrintingSection() const { return state_.PrintingSection; }
  virtual bool GetPrintPositionBreak() const { return state_.PrintPositionBreak; }
  virtual TRect GetPrintRect() const { return state_.PrintRect; }
  virtual Integer GetSpaceUsed() const { return state_.SpaceUsed; }
  virtual Integer GetStartingPosition() const { return state_.StartingPosition; }
  virtual void SetAllObjectsPrinted(bool aValue) { state_.AllObjectsPrinted = aValue; }
  virtual void SetCount(Integer aValue) { state_.Count = aValue; }
  virtual void SetCurrentPosition(Integer aValue) { state_.CurrentPosition = aValue; }
  virtual void SetCumulativeCurrentPosition(Integer aValue) { state_.CumulativeCurrentPosition = aValue; }
  virtual void SetGenerating(bool aValue) { state_.Generating = aValue; }
  virtual void SetGenerationComplete(bool aValue) { state_.GenerationComplete = aValue; }
  virtual void SetMaxStretchable(TppStretchable* aValue) { state_.MaxStretchable = aValue; }
  virtual void SetCurrentBucket(Integer aValue) { state_.CurrentBucket = aValue; }
  virtual void SetCurrentObjectIndex(Integer aValue) { state_.CurrentObjectIndex = aValue; }
  virtual void SetOutOfSpace(bool aValue) { state_.OutOfSpace = aValue; }
  virtual void SetOverFlow(bool aValue) { state_.OverFlow = aValue; }
  virtual void SetPageBottom(Integer aValue) { state_.PageBottom = aValue; }
  virtual void SetPartialGeneration(bool aValue) { state_.PartialGeneration = aValue; }
  virtual void SetPartialAdjustment(Integer aValue) { state_.PartialAdjustment = aValue; }
  virtual void SetPrintingSection(bool aValue) { state_.PrintingSection = aValue; }
  virtual void SetPrintPositionBreak(bool aValue) { state_.PrintPositionBreak = aValue; }
  virtual void SetPrintRect(const TRect& aValue) { state_.PrintRect = aValue; }
  virtual void SetSpaceUsed(Integer aValue) { state_.SpaceUsed = aValue; }
  virtual void SetStartingPosition(Integer aValue) { state_.StartingPosition = aValue; }

  // ---- generation ----------------------------------------------------------------------------
  // Generates the band on the engine's current page: pass after pass until
  // the band completes, runs out of space, has printed its count, or its
  // kind is no longer due. Always ends (see the .cpp).
  void Generate() override;
  // Objects' per-run reset; resume point at the first component; buckets rebuilt.
  void ResetGenerationState() override;
  // Objects' page-start hooks; SpaceUsed := 0.
  void NotifyPageStart() override;
  // The component at CurrentBucket / CurrentObjectIndex while the report
  // prints; nullptr otherwise.
  TppComponent* GetCurrentObject() const;
  // The band's engine (its report's), or nullptr.
  TppCustomEngine* GetEngine() const;

  // The print buckets (GetBucketCount ...) are rebuilt by ResetGenerationState.

  // ---- page state -------------------------------------------------------------------------------
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  // Fills / reads the band's page-state record (CacheRecordSize bytes).
  virtual void WritePageRecord(TppCacheRecord& aRecord);
  virtual void ReadPageRecord(const TppCacheRecord& aRecord);

 protected:
  // Whether the band prints on the page being generated: its Visible
  // setting (the page style decides per page without changing it).
  virtual bool IsVisibleOnPage() const { return GetVisible(); }
  // A component that left the band leaves the buckets and the printed list.
  void ObjectRemoved(TppComponent* aObject) override;

  // ---- the generation algorithm's holder side ---------------------------------------------------
  TppBand* GeneratedBand() const override { return const_cast<TppCustomBand*>(this); }
  TppBandGenerationState& GenerationState() override { return state_; }
  TppCustomEngine* GenerationEngine() const override { return GetEngine(); }
  TppCustomReport* GenerationReport() const override { return GetReport(); }
  bool BeginGeneration() override;
  void EndGeneration() override { FinishGeneration(); }
  void BeginPass() override { StartPrint(); }
  void PlacePass() override { PlaceBand(); }
  void BeginInstance() override { StartGenerate(); }
  void EndInstance() override { EndGenerate(); }
  void EndPass() override { EndPrint(); }
  bool PrintsOnPage() const override { return IsVisibleOnPage(); }

 private:
  TppBandGenerationState state_;
};

// ---- band kinds ---------------------------------------------------------------------------------

// The common base of the concrete bands: leaves the report's band list when freed.
class TppBasicBand : public TppCustomBand {
  FOLIAN_CLASS(TppBasicBand, TppCustomBand)

 public:
  explicit TppBasicBand(TComponent* aOwner);
  ~TppBasicBand() override;
  // The kind's caption: localized string CaptionIndex.
  std::string GetDescription() const override;
};

// Page header and footer: skipped on the first or last page as asked.
class TppPageBand : public TppBasicBand {
  FOLIAN_CLASS(TppPageBand, TppBasicBand)

 public:
  explicit TppPageBand(TComponent* aOwner);
  bool IsColumnBand() const override { return false; }
  void PrepareGeneration() override;

  bool GetPrintOnFirstPage() const { return printOnFirstPage_; }
  // Stored only while the band belongs to a report; a change resets it.
  void SetPrintOnFirstPage(bool aValue);
  bool GetPrintOnLastPage() const { return printOnLastPage_; }
  void SetPrintOnLastPage(bool aValue);

 private:
  bool printOnFirstPage_ = true;
  bool printOnLastPage_ = true;
};

class TppHeaderBand : public TppPageBand {
  FOLIAN_CLASS(TppHeaderBand, TppPageBand)

 public:
  explicit TppHeaderBand(TComponent* aOwner);
  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "Header"; }
  bool AdvancesRecord() const override { return true; }
};

// Always at the foot of the page, always static, never out of space.
class TppFooterBand : public TppPageBand {
  FOLIAN_CLASS(TppFooterBand, TppPageBand)

 public:
  explicit TppFooterBand(TComponent* aOwner);
  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "Footer"; }
  // Ignored: the footer is always static.
  void SetPrintHeight(TppPrintHeightType) override {}
  void PlaceBand() override;
};

// Title and summary: NewPage and its flag, saved at byte 18 of the record.
class TppReportBand : public TppBasicBand {
  FOLIAN_CLASS(TppReportBand, TppBasicBand)

 public:
  explicit TppReportBand(TComponent* aOwner);
  bool IsColumnBand() const override { return false; }
  void ResetGenerationState() override;
  void WritePageRecord(TppCacheRecord& aRecord) override;
  void ReadPageRecord(const TppCacheRecord& aRecord) override;

  bool GetNewPage() const { return newPage_; }
  // Stored only while the band belongs to a report; a change resets it.
  void SetNewPage(bool aValue);
  // Whether the band has already asked for its new page in this run.
  bool GetNewPageDone() const { return newPageDone_; }
  void SetNewPageDone(bool aValue) { newPageDone_ = aValue; }

 private:
  bool newPage_ = false;
  bool newPageDone_ = false;
};

class TppTitleBand : public TppReportBand {
  FOLIAN_CLASS(TppTitleBand, TppReportBand)

 public:
  explicit TppTitleBand(TComponent* aOwner);
  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "Title"; }
  bool AdvancesRecord() const override { return true; }
  void PrepareGeneration() override;
  void FinishGeneration() override;
};

class TppSummaryBand : public TppReportBand {
  FOLIAN_CLASS(TppSummaryBand, TppReportBand)

 public:
  explicit TppSummaryBand(TComponent* aOwner);
  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "Summary"; }
  void PrepareGeneration() override;
  void PlaceBand() override;
  void PageEnded() override;
};

class TppColumnHeaderBand : public TppBasicBand {
  FOLIAN_CLASS(TppColumnHeaderBand, TppBasicBand)

 public:
  explicit TppColumnHeaderBand(TComponent* aOwner);
  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "ColumnHeader"; }
  bool AdvancesRecord() const override { return true; }
};

// Directly above the page footer; static.
class TppColumnFooterBand : public TppBasicBand {
  FOLIAN_CLASS(TppColumnFooterBand, TppBasicBand)

 public:
  explicit TppColumnFooterBand(TComponent* aOwner);
  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "ColumnFooter"; }
  void SetPrintHeight(TppPrintHeightType) override {}
  void PlaceBand() override;
  // Replaces the inherited step (no AfterGenerate): an empty column footer
  // of a subreport goes back to the print position.
  void EndGenerate() override;
};

// The detail band: generation and its state belong to the band engine.
class TppDetailBand : public TppBasicBand {
  FOLIAN_CLASS(TppDetailBand, TppBasicBand)

 public:
  static constexpr Integer DetailRecordSize = 24;

  explicit TppDetailBand(TComponent* aOwner);
  // Frees the band engine; a band with its own pipeline clears the report's
  // page caches.
  ~TppDetailBand() override;

  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "Detail"; }
  TppBandPrintMode GetDefaultPrintMode() const override { return pmWhileDue; }
  // Refuses phDynamic while ColumnTraversal is ctLeftToRight.
  void SetPrintHeight(TppPrintHeightType aValue) override;
  // The band's own pipeline, else the report's.
  TppDataPipeline* GetDataPipeline() const override;
  void ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) override;
  void ResolveDataPipelines(const std::vector<TppDataPipeline*>& aList) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void DefineProperties(TFiler& aFiler) override;

  // Runs the band engine; nothing without one.
  void Generate() override;
  void PageEnded() override;
  // Replaces the band engine by a new one for the effective traversal (see
  // CreateBandEngine), binds its events and initialises it, which resets the
  // objects for the run.
  void ResetGenerationState() override;

  // ---- settings ---------------------------------------------------------------------------------
  Integer GetBandsPerRecord() const { return bandsPerRecord_; }
  // Values below 1 become 1; report reset. A stream asking for more than
  // kMaxStoredBandsPerRecord raises EReadError.
  void SetBandsPerRecord(Integer aValue);
  TppColumnTraversalType GetColumnTraversal() const { return columnTraversal_; }
  // Stores, resets the report; a dynamic band switched to ctLeftToRight becomes static.
  void SetColumnTraversal(TppColumnTraversalType aValue);
  // ColumnTraversal, except that ctLeftToRight counts as ctTopToBottom in a
  // report with fewer than 2 columns.
  TppColumnTraversalType GetEffectiveColumnTraversal() const;
  // Unless it is the report's own pipeline: relinks, notifies a data change,
  // stores the pipeline name, resets and re-points the band's data-aware
  // components (see the .cpp).
  void SetDataPipeline(TppDataPipeline* aValue);
  // The band's own pipeline only.
  TppDataPipeline* GetOwnDataPipeline() const { return dataPipeline_; }
  const std::string& GetDataPipelineName() const { return dataPipelineName_; }
  // Copies of the current record printed so far (0 without a band engine).
  Integer GetBandsPerRecordCount() const;
  void ConvertVersion(Integer aVersion) override;

  // ---- band engine ---------------------------------------------------------------------------
  IppBandEngine* GetBandEngine() const { return bandEngine_.get(); }

  // ---- generation state: the band engine's copy -------------------------------------------------
  bool GetAllObjectsPrinted() const override;
  Integer GetCount() const override;
  Integer GetCurrentPosition() const override;
  Integer GetCumulativeCurrentPosition() const override;
  bool GetGenerating() const override;
  bool GetGenerationComplete() const override;
  TppStretchable* GetMaxStretchable() const override;
  Integer GetCurrentBucket() const override;
  Integer GetCurrentObjectIndex() const override;
  bool GetOutOfSpace() const override;
  bool GetOverFlow() const override;
  Integer GetPageBottom() const override;
  bool GetPartialGeneration() const override;
  Integer GetPartialAdjustment() const override;
  bool GetPrintingSection() const override;
  bool GetPrintPositionBreak() const override;
  TRect GetPrintRect() const override;
  Integer GetSpaceUsed() const override;
  Integer GetStartingPosition() const override;
  void SetAllObjectsPrinted(bool aValue) override;
  void SetCount(Integer aValue) override;
  void SetCurrentPosition(Integer aValue) override;
  void SetCumulativeCurrentPosition(Integer aValue) override;
  void SetGenerating(bool aValue) override;
  void SetGenerationComplete(bool aValue) override;
  void SetMaxStretchable(TppStretchable* aValue) override;
  void SetCurrentBucket(Integer aValue) override;
  void SetCurrentObjectIndex(Integer aValue) override;
  void SetOutOfSpace(bool aValue) override;
  void SetOverFlow(bool aValue) override;
  void SetPageBottom(Integer aValue) override;
  void SetPartialGeneration(bool aValue) override;
  void SetPartialAdjustment(Integer aValue) override;
  void SetPrintingSection(bool aValue) override;
  void SetPrintPositionBreak(bool aValue) override;
  void SetPrintRect(const TRect& aValue) override;
  void SetSpaceUsed(Integer aValue) override;
  void SetStartingPosition(Integer aValue) override;

  // The 24-byte record, from and to the band engine (untouched without one).
  void WritePageRecord(TppCacheRecord& aRecord) override;
  void ReadPageRecord(const TppCacheRecord& aRecord) override;
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;

 protected:
  // The band engine for aTraversal: the horizontal band engine for
  // ctLeftToRight, the vertical one for ctTopToBottom.
  virtual std::unique_ptr<IppBandEngine> CreateBandEngine(TppColumnTraversalType aTraversal);
  void ObjectRemoved(TppComponent* aObject) override;
  // The band engine's state, which the accessors read and write (without a
  // band engine, a copy nobody reads: the accessors answer their defaults).
  TppBandGenerationState& GenerationState() override;

 private:
  void ReadDataPipelineName(TReader& aReader);
  void WriteDataPipelineName(TWriter& aWriter);
  void ReadLegacyIdent(TReader& aReader);
  void ReadLegacyBoolean(TReader& aReader);
  void ClearReportPageCaches();

  std::unique_ptr<IppBandEngine> bandEngine_;
  Integer bandsPerRecord_ = 1;
  TppColumnTraversalType columnTraversal_ = ctTopToBottom;
  TppDataPipeline* dataPipeline_ = nullptr;
  std::string dataPipelineName_;
};

// The page style: lies under the page's other bands from the top margin,
// on the pages its PageSetting chooses.
class TppPageStyle : public TppBasicBand {
  FOLIAN_CLASS(TppPageStyle, TppBasicBand)

 public:
  explicit TppPageStyle(TComponent* aOwner);
  ~TppPageStyle() override;

  std::string GetRank() const override;
  Word GetBandFlags() const override;
  std::string GetUserName() const override { return "PageStyle"; }
  bool IsColumnBand() const override { return false; }
  bool AdvancesRecord() const override { return true; }
  // The page style binds to no pipeline.
  TppDataPipeline* GetDataPipeline() const override { return nullptr; }
  void StartPrint() override;
  void PlaceBand() override;
  void EndPrint() override;

  // Whether the page style prints on absolute page aPage of the main report.
  bool IsValidPage(Integer aPage) const;

  // ---- settings (ignored while the report prints) -------------------------------------------
  Integer GetEndPage() const { return endPage_; }
  void SetEndPage(Integer aValue);
  Integer GetStartPage() const { return startPage_; }
  void SetStartPage(Integer aValue);
  Integer GetSinglePage() const { return singlePage_; }
  void SetSinglePage(Integer aValue);
  TppPageSettingType GetPageSetting() const { return pageSetting_; }
  // psLastPage switches the report to two passes.
  void SetPageSetting(TppPageSettingType aValue);
  const std::string& GetValidPages() const { return validPages_; }
  // A new text is parsed into PageList and selects psPageList.
  void SetValidPages(const std::string& aValue);
  // Created on first use.
  TStrings* GetPageList() const;
  void SetPageList(TStrings* aValue);

 private:
  bool SettingsLocked() const;
  void SettingChanged();
  bool IsVisibleOnPage() const override;

  Integer endPage_ = 0;
  Integer startPage_ = 0;
  Integer singlePage_ = 0;
  TppPageSettingType pageSetting_ = psAll;
  std::string validPages_;
  mutable std::unique_ptr<TStringList> pageList_;
  TRect savedPrintPosition_{0, 0, 0, 0};
  // Whether the current page is one of the chosen pages (kept apart from
  // the stored Visible, which a print must not change).
  bool pageValid_ = true;
};

// ---- script bridges --------------------------------------------------------------------------

class TraTppCustomBandRTTI : public TraTableRTTI<TraTppCustomBandRTTI, TppCustomBand, TraTppBandRTTI> {
  FOLIAN_CLASS(TraTppCustomBandRTTI, TraTppBandRTTI)

 public:
  static const TraMemberTable& Members();
};

// PrintHeight read-only.
class TraTppPageBandRTTI : public TraTableRTTI<TraTppPageBandRTTI, TppPageBand, TraTppCustomBandRTTI> {
  FOLIAN_CLASS(TraTppPageBandRTTI, TraTppCustomBandRTTI)

 public:
  static const TraMemberTable& Members();
};

// NewPage (Boolean, through the setter).
class TraTppReportBandRTTI : public TraTableRTTI<TraTppReportBandRTTI, TppReportBand, TraTppCustomBandRTTI> {
  FOLIAN_CLASS(TraTppReportBandRTTI, TraTppCustomBandRTTI)

 public:
  static const TraMemberTable& Members();
};

// PrintHeight read-only.
class TraTppFooterBandRTTI : public TraTableRTTI<TraTppFooterBandRTTI, TppFooterBand, TraTppPageBandRTTI> {
  FOLIAN_CLASS(TraTppFooterBandRTTI, TraTppPageBandRTTI)

 public:
  static const TraMemberTable& Members();
};

// BandsPerRecord, BandsPerRecordCount (read-only), DataPipeline, PrintCount.
class TraTppDetailBandRTTI : public TraTableRTTI<TraTppDetailBandRTTI, TppDetailBand, TraTppCustomBandRTTI> {
  FOLIAN_CLASS(TraTppDetailBandRTTI, TraTppCustomBandRTTI)

 public:
  static const TraMemberTable& Members();
};

// PrintHeight read-only.
class TraTppColumnFooterBandRTTI
    : public TraTableRTTI<TraTppColumnFooterBandRTTI, TppColumnFooterBand, TraTppCustomBandRTTI> {
  FOLIAN_CLASS(TraTppColumnFooterBandRTTI, TraTppCustomBandRTTI)

 public:
  static const TraMemberTable& Members();
};
