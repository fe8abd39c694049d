#pragma once
// The band engines of the detail band. A band engine generates the instances
// of one detail band on the page under construction: it decides how many
// instances fit, lays the band's components out bucket by bucket (static,
// stretching, stretch-with-parent, bottom-anchored), lets a stretching
// component overflow onto the next page, puts the draw commands on the page
// in z-order, advances the engine's print position and steps the data after
// each record.
//
// TppBandEngine holds the band and its state for the generation algorithm
// (TppBandGenerator, the one every band uses), TppDetailBandEngine adds the detail
// rules (records per band, automatic stop, counted bands, the section
// subreport interplay), TppVerticalBandEngine fills one column, or columns
// top to bottom (the page engine moves between columns);
// TppHorizontalBandEngine (ppHorizontalBandEngine.h) fills columns left to
// right.
//
// Positions are vertical page coordinates in thousandths of a millimetre.
#include <string>

#include "platform/core/Types.h"
#include "report/generation/core/ppBands.h"

class TppBand;
class TppComponent;
class TppCustomEngine;
class TppCustomReport;

class TppBandEngine : public IppBandEngine, public TppBandGenerator {
 public:
  // Text of the error of a static band that starts no instance for too many pages.
  static constexpr const char* StaticHeightError = "Static height detail band cannot fit on page";

  TppBandEngine();
  ~TppBandEngine() override;
  TppBandEngine(const TppBandEngine&) = delete;
  TppBandEngine& operator=(const TppBandEngine&) = delete;

  // ---- IppBandEngine -----------------------------------------------------------------------
  TppBandGenerationState& State() override { return state_; }
  const TppBandGenerationState& GetState() const { return state_; }
  Integer GetBandsPerRecordCount() const override { return 0; }
  void SetBandsPerRecordCount(Integer) override {}
  void SetCallbacks(const Callbacks& aCallbacks) override { callbacks_ = aCallbacks; }
  // Per run: objects' generation state, resume point, PartialAdjustment :=
  // the band's height, last page printed := 0, print buckets rebuilt.
  void Initialize() override;
  // One generation call of the band on the current page.
  void Generate() override;
  void PageEnded() override {}
  void ObjectRemoved(TppComponent* aObject) override;

  // ---- virtual operations (slot order) -------------------------------------------------------
  // (CheckPrintPosition, BeforeDraw and AdvancePrintPosition come with the
  // generation algorithm, TppBandGenerator.)
  virtual void RestorePrintPosition() {}
  virtual void AfterPrintPhase();
  virtual void AfterGeneratePhase() {}
  virtual void SavePrintPosition() {}
  virtual void BeforeGeneratePhase() {}
  virtual void BeforePrintPhase() {}
  // PageBottom, StartingPosition, OutOfSpace and the print rectangle of the
  // instance; a fixed print position counts until the page's first instance.
  virtual void CheckSpace();
  virtual bool IsDetailEngine() const { return false; }
  // Unlinks the previous band and links aBand (nullptr: none).
  virtual void SetBand(TppBand* aBand);

  // ---- state --------------------------------------------------------------------------------------
  TppBand* GetBand() const { return band_; }
  TppCustomReport* GetReport() const { return report_; }
  // The absolute page on which the band last produced an instance.
  Integer GetLastPagePrinted() const { return lastPagePrinted_; }
  // The print buckets (GetBucketCount ...) are rebuilt by Initialize.

 protected:
  // The report's engine, or nullptr.
  TppCustomEngine* Engine() const;
  bool Visible() const;
  // The engine's "a detail instance was started on this page" mark.
  bool DetailStarted() const;
  void MarkDetailStarted();
  const Callbacks& GetCallbacks() const { return callbacks_; }

  // ---- the generation algorithm's holder side ---------------------------------------------------
  TppBand* GeneratedBand() const override { return band_; }
  TppBandGenerationState& GenerationState() override { return state_; }
  TppCustomEngine* GenerationEngine() const override { return Engine(); }
  TppCustomReport* GenerationReport() const override { return report_; }
  // No band or no engine: nothing to generate. Else the last page printed
  // starts at the current page, and SavePrintPosition.
  bool BeginGeneration() override;
  // The static-height check of a static band, then RestorePrintPosition.
  void EndGeneration() override;
  void BeginPass() override { BeforePrintPhase(); }
  void PlacePass() override { CheckSpace(); }
  void BeginInstance() override { BeforeGeneratePhase(); }
  void EndInstance() override { AfterGeneratePhase(); }
  void EndPass() override { AfterPrintPhase(); }
  bool PrintsOnPage() const override { return Visible(); }

 private:
  void CheckStaticHeight();

  TppBand* band_ = nullptr;
  TppCustomReport* report_ = nullptr;
  TppBandGenerationState state_;
  Callbacks callbacks_;
  Integer lastPagePrinted_ = 0;
  // The page of the last instance started (when the engine keeps no mark of its own).
  Integer detailPage_ = 0;
};

// The detail-band rules: records per band, AutoStop, PrintCount, sections.
class TppDetailBandEngine : public TppBandEngine {
 public:
  // EFolianError for a band that is not a TppDetailBand.
  explicit TppDetailBandEngine(TppBand* aBand);

  Integer GetBandsPerRecordCount() const override { return bandsPerRecordCount_; }
  void SetBandsPerRecordCount(Integer aValue) override { bandsPerRecordCount_ = aValue; }
  void Initialize() override;
  void SetBand(TppBand* aBand) override;
  bool IsDetailEngine() const override { return true; }
  void BeforePrintPhase() override;
  void BeforeGeneratePhase() override;
  void AfterGeneratePhase() override;
  void AfterPrintPhase() override;

  TppDetailBand* GetDetailBand() const { return detailBand_; }

 private:
  TppDetailBand* detailBand_ = nullptr;
  Integer bandsPerRecordCount_ = 1;
};

// One column, or columns filled top to bottom.
class TppVerticalBandEngine : public TppDetailBandEngine {
 public:
  explicit TppVerticalBandEngine(TppBand* aBand) : TppDetailBandEngine(aBand) {}
};
