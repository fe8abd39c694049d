#pragma once
// Regions: a framed, optionally filled rectangle that groups components of a
// band and generates them as one stretchable. Its components are laid out
// inside it; it grows with its stretching components, continues on the next
// page when they overflow, and with KeepTogether moves whole to the next
// page by undoing what its components generated on the current one.
// TppCustomRegion holds everything; TppRegion publishes it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppStrtch.h"

class TppCacheManager;
class TppPage;

class TppCustomRegion : public TppStretchable, public IppComponentRegion, public IppRegionGenerationState {
  FOLIAN_CLASS(TppCustomRegion, TppStretchable)

 public:
  explicit TppCustomRegion(TComponent* aOwner);
  // Frees the private cache manager, the private page, the buckets, the
  // objects, brush and pen.
  ~TppCustomRegion() override;

  // ---- appearance (virtual operations in slot order) ------------------------------------
  virtual void SetBrush(TBrush* aValue);
  virtual void SetPen(TPen* aValue);
  // Transparent follows a brush whose style says otherwise.
  virtual void PenBrushChanged();

  TBrush* GetBrush() const { return brush_.get(); }
  TPen* GetPen() const { return pen_.get(); }
  // True gives a clear brush, False a solid one (not while reading).
  void SetTransparent(bool aValue) override;
  void SetBackground(TColor aColor, bool aTransparent) override;
  // The frame's colour; clNone (no line) clears the pen.
  void SetFontColor(TColor aColor) override;
  void SetPenWidth(Integer aValue) override;
  bool HasFont() const override { return false; }

  // ---- objects (IppComponentRegion) ------------------------------------------------------
  void AddObject(TppComponent* aComponent) override;
  void RemoveObject(TppComponent* aComponent) override;
  Integer IndexOfObject(const TppComponent* aComponent) const override;
  void BringObjectToFront(TppComponent* aComponent) override;
  void SendObjectToBack(TppComponent* aComponent) override;
  TRect GetRegionPrevRect() const override { return prevRect_; }
  Integer GetObjectCount() const { return static_cast<Integer>(objects_.size()); }
  // nullptr for an index outside the list.
  TppComponent* GetObject(Integer aIndex) const;

  // ---- the region's state as its objects read it (IppRegionGenerationState) ------------
  Integer GetCurrentPosition() const override { return TppStretchable::GetCurrentPosition(); }
  Integer GetPageBottom() const override { return TppStretchable::GetPageBottom(); }
  bool GetPartialGeneration() const override { return TppStretchable::GetPartialGeneration(); }
  Integer GetPartialAdjustment() const override { return TppStretchable::GetPartialAdjustment(); }
  TppPrintable* GetLowestStretchable() const override { return maxStretchable_; }
  bool GetCanGrow() const override { return GetStretch() && ParentCanStretch(); }
  // The stretchable whose content reaches lowest on the current page.
  TppStretchable* GetMaxStretchable() const { return maxStretchable_; }

  // ---- overrides -------------------------------------------------------------------------
  TppComponent* GetNextSibling() const override;
  void BringToFront() override;
  void SendToBack() override;
  void SetBand(TppBand* aBand) override;
  // A region never lies in a region.
  void SetRegion(TppComponent* aRegion) override;
  void Loaded() override;
  void BoundsChanged() override;
  void NotifyBoundsChange() override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  // Forgets a freed object, and the private cache manager when it goes.
  void Notification(TComponent* aComponent, TOperation aOperation) override;
  void ResetGenerationState() override;
  void EnableDrawing() override;
  void ClearCache(Integer aPageCount) override;
  void SaveToCache(Integer aPage) override;
  void RestoreFromCache(Integer aPage) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

  // The bucket keys in order ("1" static, "2" stretching, "3" stretching
  // with the region, "4" bottom-anchored) with their objects; built by
  // ResetGenerationState.
  const std::vector<std::pair<std::string, std::vector<TppComponent*>>>& GetBuckets() const { return buckets_; }

 protected:
  void GenerateContents() override;

 private:
  void BuildBuckets();
  void GenerateBuckets(Integer aBucket, Integer aObject);
  void GenerateBucketObjects(const std::vector<TppComponent*>& aObjects, Integer aStart);
  void ReAnchorObjects();
  void SaveBeforeKeepTogether();
  void UndoForKeepTogether();
  bool InSubReportBreak() const;

  std::vector<TppComponent*> objects_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
  std::vector<std::pair<std::string, std::vector<TppComponent*>>> buckets_;
  TppStretchable* maxStretchable_ = nullptr;
  TRect prevRect_{};
  TppCacheManager* cacheManager_ = nullptr;
  std::unique_ptr<TppPage> privatePage_;
  Integer firstBucket_ = 0;
  bool bucketFound_ = false;
};

class TppRegion : public TppCustomRegion {
  FOLIAN_CLASS(TppRegion, TppCustomRegion)

 public:
  explicit TppRegion(TComponent* aOwner);
};

// Script bridge of TppCustomRegion: Brush, Pen, ObjectCount, Objects
// (indexed), MaxStretchable, ParentWidth.
class TraTppCustomRegionRTTI
    : public TraTableRTTI<TraTppCustomRegionRTTI, TppCustomRegion, TraTppStretchableRTTI> {
  FOLIAN_CLASS(TraTppCustomRegionRTTI, TraTppStretchableRTTI)

 public:
  static const TraMemberTable& Members();
};
