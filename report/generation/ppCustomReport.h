#pragma once
// TppCustomReport as the layout's bands and components see it: the band list
// kept in print-section order (sorted by the bands' rank keys), the group
// list, the unit of measure and the columns, the master data pipeline, the
// printer setup and the printer used for measuring, the engine, the language,
// the printing flag and the reset that every layout change requests.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "report/model/ppTypes.h"
#include "report/output/ppProd.h"

class TppBand;
class TppCustomEngine;
class TppDataPipeline;
class TppGroup;
class TppPrinter;
class TppPrinterSetup;

class TppCustomReport : public TppProducer {
  FOLIAN_CLASS(TppCustomReport, TppProducer)

 public:
  explicit TppCustomReport(TComponent* aOwner);
  ~TppCustomReport() override;

  // ---- virtual operations -------------------------------------------------------------
  // The top report of a report with subreports; the report itself here.
  virtual TppCustomReport* GetMainReport() { return this; }
  // The producer's reset; then the engine resets (not while reading or
  // loading, nor while a print call is under way), so that the next print
  // regenerates from the layout.
  void Reset() override;
  // Every band's page layout hook (objects re-anchor), then Reset.
  virtual void LayoutChanged();
  // Each band's look-ahead reset.
  virtual void ResetLookAhead();
  // Before the first run: each band initialises its objects.
  virtual void InitializeObjects();
  // At the start of every run: each band prepares its objects and resets
  // their generation state.
  virtual void InitializeRun();
  // A generation failure: the devices are cancelled, a generating engine
  // stops (its cancel flag) and EPrintError "Cannot generate report.", two
  // line breaks and E's message is raised.
  [[noreturn]] void HandleGenerationError(const Exception& E) override;
  // The printer setup takes the report's unit.
  void PrinterSetupChanged() override;
  // The producer's handling, then LayoutChanged.
  void PageLayoutChanged() override;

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
  void SetPassSetting(TppPassSettingType aValue);
  // Whether the publisher keeps finished pages; a report component decides.
  virtual bool GetCachePages() const { return false; }

  // ---- run state -----------------------------------------------------------------------------
  bool GetPrintingAsSubReport() const { return printingAsSubReport_; }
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

  // ---- naming --------------------------------------------------------------------------------
  // A band keeps its own user name; any other object gets its class name
  // without the first three letters followed by the smallest positive number
  // no other object of that class in the report's bands uses.
  void MakeUniqueUserName(TComponent* aComponent, std::string& aName) const override;
  // Ignoring case: the report's, each band's and its objects', each group's
  // user name; then the owner's components (but no band, component or group).
  TppCommunicator* FindUserName(const std::string& aName) const override;
  // The report's user name is always "Report".
  std::string GetUserName() const override { return "Report"; }
  // The first band holding a component named aName (exact case).
  bool LocateObject(const std::string& aName, Integer& aBandIndex, Integer& aObjectIndex) const;

  // ---- overrides -------------------------------------------------------------------------------
  // Drops the master pipeline when it is freed.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  // Streams the bands after the report's own children.
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  // "mmColumnWidth": with an ancestor only when it differs, else always.
  // Reads (never writes) the legacy "UserName" (dropped) and "RulerUnits"
  // (utPixels, utInches, utMillimeters become Units; others are ignored).
  void DefineProperties(TFiler& aFiler) override;

  // ---- page caches and legacy values ------------------------------------------------------------
  // Drops the pages cached for this report. This partial report keeps no
  // page caches of its own yet (the print cycle brings them), so there is
  // nothing to drop.
  void ClearPageCaches() {}
  // The row spacing an old layout's report carried (in Units; 0 when none).
  Single GetLegacyRowSpacing() const { return legacyRowSpacing_; }
  void SetLegacyRowSpacing(Single aValue) { legacyRowSpacing_ = aValue; }

 private:
  // The page definition's paper width less both margins.
  Integer PrintableWidth() const;

  std::vector<TppBand*> bands_;
  std::vector<TppGroup*> groups_;
  TppUnitType units_ = utInches;
  Integer columns_ = 1;
  Integer mmColumnWidth_ = 0;
  TppDataPipeline* dataPipeline_ = nullptr;
  TppPassSettingType passSetting_ = psOnePass;
  bool printingAsSubReport_ = false;
  TppCustomEngine* engine_ = nullptr;
  Single legacyRowSpacing_ = 0;
};
