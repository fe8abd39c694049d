#pragma once
// The band engines of the detail band. A band engine generates the instances
// of one detail band on the page under construction: it decides how many
// instances fit, lays the band's components out bucket by bucket (static,
// stretching, stretch-with-parent, bottom-anchored), lets a stretching
// component overflow onto the next page, puts the draw commands on the page
// in z-order, advances the engine's print position and steps the data after
// each record.
//
// TppBandEngine holds the algorithm, TppDetailBandEngine adds the detail
// rules (records per band, automatic stop, counted bands, the section
// subreport interplay), TppVerticalBandEngine fills one column, or columns
// top to bottom (the page engine moves between columns);
// TppHorizontalBandEngine (ppHorizontalBandEngine.h) fills columns left to
// right.
//
// Positions are vertical page coordinates in thousandths of a millimetre.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "report/generation/bands/ppBands.h"

class TppBand;
class TppComponent;
class TppCustomEngine;
class TppCustomReport;

class TppBandEngine : public IppBandEngine {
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
  // A fixed print position: moves StartingPosition down to it, or sends the
  // band to the next page once; a position at or below PageBottom raises
  // EPrintError through the report's error handling.
  virtual void CheckPrintPosition();
  virtual void RestorePrintPosition() {}
  virtual void AfterPrintPhase();
  virtual void AfterGeneratePhase() {}
  virtual void SavePrintPosition() {}
  virtual void BeforeGeneratePhase() {}
  virtual void BeforePrintPhase() {}
  // PageBottom, StartingPosition, OutOfSpace and the print rectangle of the instance.
  virtual void CheckSpace();
  virtual bool IsDetailEngine() const { return false; }
  virtual void BeforeDraw() {}
  // Moves the engine's print position below the instance; MaxBottom grows.
  virtual void AdvancePrintPosition();
  // Unlinks the previous band and links aBand (nullptr: none).
  virtual void SetBand(TppBand* aBand);

  // ---- state --------------------------------------------------------------------------------------
  TppBand* GetBand() const { return band_; }
  TppCustomReport* GetReport() const { return report_; }
  // The absolute page on which the band last produced an instance.
  Integer GetLastPagePrinted() const { return lastPagePrinted_; }
  // The print buckets as built by Initialize: keys ("1".."4") in order and
  // the components of each.
  Integer GetBucketCount() const { return static_cast<Integer>(buckets_.size()); }
  std::string GetBucketKey(Integer aBucket) const;
  Integer GetBucketObjectCount(Integer aBucket) const;
  TppComponent* GetBucketObject(Integer aBucket, Integer aIndex) const;

 protected:
  // The report's engine, or nullptr.
  TppCustomEngine* Engine() const;
  void ProcessMessages();
  bool Visible() const;
  // The engine's "a detail instance was started on this page" mark.
  bool DetailStarted() const;
  void MarkDetailStarted();
  const Callbacks& GetCallbacks() const { return callbacks_; }
  // The instance fits at aRect: the print rectangle, CurrentPosition and
  // the per-instance measures start from it.
  void PlaceInstance(const TRect& aRect);
  // Whether the instance just generated lets the next one start elsewhere
  // (an instance that used no space would repeat itself unchanged, so the
  // call ends after it).
  virtual bool InstanceMovedOn() const { return state_.SpaceUsed > 0; }

 private:
  using BucketEntry = TppPrintBucketEntry;
  using Bucket = TppPrintBucket;

  void BuildBuckets();
  bool Done() const;
  void GenerateObjects(Integer aStartBucket, Integer aStartIndex);
  void GenerateBucket(Integer aBucket, Integer aStartIndex);
  void SectionStep(const Bucket& aBucket, Integer aIndex);
  void Draw();
  void CheckStaticHeight();

  TppBand* band_ = nullptr;
  TppCustomReport* report_ = nullptr;
  TppBandGenerationState state_;
  Callbacks callbacks_;
  std::vector<Bucket> buckets_;
  // The components that used space in this instance, by band index (z-order).
  std::map<Integer, TppComponent*> drawList_;
  Integer lastPagePrinted_ = 0;
  // The page of the last instance started (when the engine keeps no mark of its own).
  Integer detailPage_ = 0;
  // Per instance: whether the first unfinished component was seen, whether
  // it is an overflowing stretchable, whether the resume bucket was recorded.
  bool firstUnfinishedFound_ = false;
  bool firstUnfinishedStretches_ = false;
  bool resumeBucketRecorded_ = false;
  Integer lowestStretchBottom_ = 0;
  Integer reservedHeight_ = 0;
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
