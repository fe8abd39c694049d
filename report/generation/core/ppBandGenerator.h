#pragma once
// The band-generation algorithm, one copy for every band: the bands lay
// themselves out through it (TppCustomBand) and so do the detail band's band
// engines (TppBandEngine). A holder hands it the band, the generation state
// and the engine, and supplies the steps in which band kinds and band engines
// differ (the hooks around a pass and an instance, placement, whether the
// band prints on the page); the algorithm decides how many passes run, fits
// the band, generates its components bucket by bucket (static, stretching,
// stretch-with-parent, bottom-anchored), records where an unfinished band
// resumes, puts the draw commands on the page in z-order and moves the
// engine's print position below the band.
//
// Positions are vertical page coordinates in thousandths of a millimetre,
// computed in 64 bits and stopped at the Integer range. What a band uses is
// measured from where it started on the page (StartingPosition), so a band
// that takes the rest of the page for a section never reaches below the page
// bottom and the space it took is counted.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"

class TppBand;
class TppComponent;
class TppCustomEngine;
class TppCustomReport;
class TppStretchable;

// The generation state of a band (one set per band; the detail band's lives
// in its band engine).
struct TppBandGenerationState {
  bool AllObjectsPrinted = false;
  Integer Count = 0;
  Integer CurrentPosition = 0;
  Integer CumulativeCurrentPosition = 0;
  bool Generating = false;
  bool GenerationComplete = false;
  TppStretchable* MaxStretchable = nullptr;
  Integer CurrentBucket = 0;
  Integer CurrentObjectIndex = 0;
  bool OutOfSpace = false;
  bool OverFlow = false;
  Integer PageBottom = 0;
  bool PartialGeneration = false;
  Integer PartialAdjustment = 0;
  bool PrintingSection = false;
  bool PrintPositionBreak = false;
  TRect PrintRect{0, 0, 0, 0};
  Integer SpaceUsed = 0;
  Integer StartingPosition = 0;
};

// A band's components sorted for generation, under the keys "1" (static
// components), "2" (stretching ones), "3" (those stretching with the band)
// and "4" (those anchored to the band's bottom), in key order; each entry
// keeps the component's index in the band's object list.
struct TppPrintBucketEntry {
  Integer BandIndex;
  TppComponent* Component;
};
struct TppPrintBucket {
  std::string Key;
  std::vector<TppPrintBucketEntry> Entries;
};
using TppPrintBuckets = std::vector<TppPrintBucket>;

// A page position computed in 64 bits, stopped at the Integer range instead
// of wrapping around (stored lengths may be as large as an Integer goes).
Integer ppClampPosition(Int64 aValue);
// Ends generation because a band's fixed print position lies at or below the
// page bottom: EPrintError (localized string 415 and "."), handed to aReport's
// generation-error handling when there is a report.
[[noreturn]] void ppRaisePrintPositionError(TppCustomReport* aReport);


class TppBandGenerator {
 public:
  virtual ~TppBandGenerator() = default;

  // The print buckets as last built: keys ("1".."4") in order and the
  // components of each.
  Integer GetBucketCount() const { return static_cast<Integer>(buckets_.size()); }
  std::string GetBucketKey(Integer aBucket) const;
  Integer GetBucketObjectCount(Integer aBucket) const;
  TppComponent* GetBucketObject(Integer aBucket, Integer aIndex) const;

  // A fixed print position (the band's mmPrintPosition): moves
  // StartingPosition down to it, or sends the band to the next page once; a
  // position at or below PageBottom raises EPrintError through the report's
  // error handling.
  virtual void CheckPrintPosition();
  // SpaceUsed := the band's height for a static band (the measured space for
  // a dynamic one) plus its bottom offset; the engine's print position moves
  // to StartingPosition + SpaceUsed and its MaxBottom grows by SpaceUsed.
  virtual void AdvancePrintPosition();
  // Runs before the generated components' draw commands go on the page.
  virtual void BeforeDraw() {}

 protected:
  // ---- what the holder supplies ---------------------------------------------------------------
  virtual TppBand* GeneratedBand() const = 0;
  virtual TppBandGenerationState& GenerationState() = 0;
  // The report's engine and the report (nullptr when there are none).
  virtual TppCustomEngine* GenerationEngine() const = 0;
  virtual TppCustomReport* GenerationReport() const = 0;

  // ---- the steps in which holders differ --------------------------------------------------------
  // Before the first pass; False ends the call at once.
  virtual bool BeginGeneration() = 0;
  // After the last pass.
  virtual void EndGeneration() = 0;
  // Each pass: its start, the band's placement on the page (PlaceOnPage or
  // the holder's own), the instance's start and end around the components'
  // generation, and the pass's end.
  virtual void BeginPass() = 0;
  virtual void PlacePass() = 0;
  virtual void BeginInstance() = 0;
  virtual void EndInstance() = 0;
  virtual void EndPass() = 0;
  // Whether the band prints on the page being generated.
  virtual bool PrintsOnPage() const = 0;
  // Whether the instance just generated lets the next one start elsewhere
  // (one that used no space would repeat itself unchanged, so the call ends
  // after it).
  virtual bool InstanceMovedOn() const;

  // ---- the algorithm ---------------------------------------------------------------------------
  // One generation call: pass after pass until the band completes, runs out
  // of space, has printed its count, or its kind is no longer due.
  void GeneratePasses();
  // PageBottom (the engine's less the band's bottom offset),
  // StartingPosition (the print position's top, or the fixed print position
  // when aCheckPrintPosition), OutOfSpace when the band does not fit, else
  // PlaceInstance at the engine's print position.
  void PlaceOnPage(bool aCheckPrintPosition);
  // The instance fits at aRect: the print rectangle, CurrentPosition and the
  // per-instance measures start from it.
  void PlaceInstance(const TRect& aRect);
  // Sorts the band's components into the print buckets, setting each one's
  // ZOrder to its index; components in a region and stretchables that follow
  // another one join no bucket (their region or their target generates them).
  void BuildBuckets();
  // A component has left the band: it leaves the buckets and the drawn
  // components, and the resume point keeps pointing at the same component.
  void ForgetObject(TppComponent* aObject);
  // The report's ProcessMessages (nothing without a report).
  void ProcessMessages();

 private:
  using BucketEntry = TppPrintBucketEntry;
  using Bucket = TppPrintBucket;

  bool PassesDone();
  void GenerateBuckets(Integer aStartBucket, Integer aStartIndex);
  void GenerateBucket(Integer aBucket, Integer aStartIndex);
  void SectionStep(const Bucket& aBucket, Integer aIndex);
  void DrawGenerated();

  TppPrintBuckets buckets_;
  // The components that used space in this instance, by band index (z-order).
  std::map<Integer, TppComponent*> drawList_;
  // Per instance: whether the first unfinished component was seen, whether
  // it is an overflowing stretchable, whether the resume bucket was recorded.
  bool firstUnfinishedFound_ = false;
  bool firstUnfinishedStretches_ = false;
  // The first component of the instance that did not finish (nullptr when
  // every one did).
  TppComponent* firstUnfinished_ = nullptr;
  bool resumeBucketRecorded_ = false;
  Integer lowestStretchBottom_ = 0;
  // The top, within the band, of the first component still to print: what a
  // continuation moves the remaining components up by.
  Integer reservedHeight_ = 0;
};
