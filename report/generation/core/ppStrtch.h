#pragma once
// TppStretchable: the base of the components whose height depends on their
// content and may continue on the next page (memos, and later regions,
// subreports and rich text). It places the component on the current page
// (below its band's content, below the stretchable it follows, or continuing
// an overflow), bounds how far it may grow (page bottom, stop position,
// bottom offset), keeps it together on one page once when asked, and
// generates the components that follow it (ShiftRelativeTo) as part of
// itself. The content step itself is the descendants' GenerateContents.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppClass.h"

class TppCustomBand;

class TppStretchable : public TppComponent {
  FOLIAN_CLASS(TppStretchable, TppComponent)

 public:
  explicit TppStretchable(TComponent* aOwner);
  ~TppStretchable() override;

  // ---- virtual operations introduced here ---------------------------------------------
  // Places the component on the current page: print rectangle, OutOfSpace,
  // and (through GenerateContents) SpaceUsed and OverFlow.
  virtual void CalcPrintPosition();
  // The component's top on the current page; also sets CurrentPosition and
  // PageBottom.
  virtual Integer CalcPrintTop();
  // The content step; empty here.
  virtual void GenerateContents() {}
  // Raises EInvalidPropertyError for a target that would form a cycle (or
  // the component itself, or a component inside the region being set).
  virtual void SetShiftRelativeTo(TppStretchable* aValue);
  // Appends a follower (switching Stretch on) and links both ways.
  virtual void AddShifter(TppComponent* aComponent);
  virtual void RemoveShifter(TppComponent* aComponent);

  // ---- overrides ---------------------------------------------------------------------------
  void SetUserName(const std::string& aValue) override;
  void SetRegion(TppComponent* aRegion) override;
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;
  void BoundsChanged() override;
  std::string GetDescription() const override;
  void RestoreFromCache(Integer aPage) override;
  void SaveToCache(Integer aPage) override;
  void SetReprintOnOverFlow(bool aValue) override;
  void SetShiftWithParent(bool aValue) override;
  void SetStretchWithParent(bool aValue) override;
  void BandPrintEnding() override;
  void BandPrintStarting() override;
  void GenerateOnPage() override;
  void ResetGenerationState() override;
  void PrintToPage(TppPage* aPage) override;
  void SetAnchors(TppAnchors aValue) override;
  void DefineProperties(TFiler& aFiler) override;

  // ---- settings ------------------------------------------------------------------------------
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool aValue);
  bool GetKeepTogether() const { return keepTogether_; }
  void SetKeepTogether(bool aValue);
  bool GetKeptTogether() const { return keptTogether_; }
  void SetKeptTogether(bool aValue) { keptTogether_ = aValue; }
  // Clears a target that left the component's band (except while writing).
  TppStretchable* GetShiftRelativeTo() const;
  Integer GetmmBottomOffset() const { return mmBottomOffset_; }
  void SetmmBottomOffset(Integer aValue) { mmBottomOffset_ = std::max<Integer>(aValue, 0); }
  Integer GetmmOverFlowOffset() const { return mmOverFlowOffset_; }
  void SetmmOverFlowOffset(Integer aValue) { mmOverFlowOffset_ = std::max<Integer>(aValue, 0); }
  Integer GetmmStopPosition() const { return mmStopPosition_; }
  void SetmmStopPosition(Integer aValue) { mmStopPosition_ = std::max<Integer>(aValue, 0); }
  // The same in Units on the vertical axis; a write also reports the change.
  // (A negative value, here and above, is stored as 0.)
  Single GetBottomOffset() const;
  void SetBottomOffset(Single aValue);
  Single GetOverFlowOffset() const;
  void SetOverFlowOffset(Single aValue);
  Single GetStopPosition() const;
  void SetStopPosition(Single aValue);

  // ---- followers -----------------------------------------------------------------------------
  Integer GetShifterCount() const { return static_cast<Integer>(shifters_.size()); }
  TppComponent* GetShifter(Integer aIndex) const;

  // ---- queries -------------------------------------------------------------------------------
  bool ParentCanStretch() const;
  bool CanStretch() const;
  bool ParentOverFlowing() const;
  // Whether the content step should move the component whole to the next
  // page instead of splitting it here.
  bool ShouldKeepTogether();

  // ---- generation state -------------------------------------------------------------------
  Integer GetCurrentPosition() const { return currentPosition_; }
  void SetCurrentPosition(Integer aValue) { currentPosition_ = aValue; }
  Integer GetPageBottom() const { return pageBottom_; }
  void SetPageBottom(Integer aValue) { pageBottom_ = aValue; }
  Integer GetPartialAdjustment() const { return partialAdjustment_; }
  void SetPartialAdjustment(Integer aValue) { partialAdjustment_ = aValue; }
  bool GetPartialGeneration() const { return partialGeneration_; }
  void SetPartialGeneration(bool aValue) { partialGeneration_ = aValue; }
  bool GetShifterGeneration() const { return shifterGeneration_; }
  Integer GetFirstPendingShifter() const { return firstPendingShifter_; }
  // The shifters that used space on this page, in ZOrder key order once
  // printed.
  TStringList* GetPrintList() const { return printList_.get(); }

 protected:
  // Generates aList's objects from aStart below CurrentPosition, collects
  // those that used space in the print list and grows SpaceUsed to cover
  // them.
  void GenerateObjects(const std::vector<TppComponent*>& aList, Integer aStart);
  void GenerateShifters(Integer aStart);
  // The band the component prints in as a generating band, or nullptr.
  TppCustomBand* GetGeneratingBand() const;
  // The region holding the component, as a stretchable; nullptr outside one.
  TppStretchable* GetParentRegion() const;
  // Whether something already used space on this page before this
  // component: along the ShiftRelativeTo chain, else the engine's content
  // flag or the band's used space.
  bool ContentPrintedBefore();
  // The walk state of the objects generated as part of this component
  // (followers; a region's objects).
  bool GetAllShiftersComplete() const { return allShiftersComplete_; }
  void SetAllShiftersComplete(bool aValue) { allShiftersComplete_ = aValue; }
  bool GetFirstPendingFound() const { return firstPendingFound_; }
  void SetFirstPendingFound(bool aValue) { firstPendingFound_ = aValue; }
  bool GetPendingIsOverflow() const { return pendingIsOverflow_; }
  void SetPendingIsOverflow(bool aValue) { pendingIsOverflow_ = aValue; }
  void SetFirstPendingShifter(Integer aValue) { firstPendingShifter_ = aValue; }
  // Stretch alone, without the writer's consequences for the anchors, the
  // followers, the region or the band.
  void SetStretchOnly(bool aValue) { stretch_ = aValue; }
  // The shared part of the page record: byte 0 DrawComponent, byte 1 the
  // shifter-generation flag, bytes 4-7 the first pending shifter, byte 8
  // OverFlow, byte 9 PartialGeneration.
  void WriteStretchRecord(TppCacheRecord& aRecord) const;
  void ReadStretchRecord(const TppCacheRecord& aRecord);
  // The same with OverFlow and PartialGeneration at other offsets (a record
  // whose layout differs from the shared one).
  void WriteStretchRecord(TppCacheRecord& aRecord, Integer aOverFlowAt, Integer aPartialGenerationAt) const;
  void ReadStretchRecord(const TppCacheRecord& aRecord, Integer aOverFlowAt, Integer aPartialGenerationAt);
  // A length read from a layout stream (a floating-point value truncated);
  // a negative one is the reader's error naming the property.
  static Integer ReadLength(TReader& aReader, const char* aName);

 private:
  Integer mmBottomOffset_ = 0;
  bool keepTogether_ = false;
  bool keptTogether_ = false;
  Integer mmOverFlowOffset_ = 0;
  std::vector<TppComponent*> shifters_;
  TppStretchable* shiftRelativeTo_ = nullptr;
  Integer mmStopPosition_ = 0;
  bool stretch_ = false;
  bool allShiftersComplete_ = false;
  Integer currentPosition_ = 0;
  bool shifterGeneration_ = false;
  Integer firstPendingShifter_ = 0;
  bool pendingIsOverflow_ = false;
  bool firstPendingFound_ = false;
  Integer pageBottom_ = 0;
  Integer partialAdjustment_ = 0;
  bool partialGeneration_ = false;
  std::unique_ptr<TStringList> printList_;

  friend bool ppValidShiftRelativeTo(TppComponent* aComponent, TppStretchable* aTarget);
};

// Publishes a stretchable's geometry views in the report's Units (not
// stored: the stream carries the thousandths of a millimetre), in their
// published order; StopPosition among them when aStopPosition.
template <class T>
void ppDescribeStretchableViews(TClassBuilder<T>& b, bool aStopPosition = false) {
  b.Property("BottomOffset", &T::GetBottomOffset, &T::SetBottomOffset).NotStored();
  b.Property("Height", &T::GetHeight, &T::SetHeight).NotStored();
  b.Property("Left", &T::GetLeft, &T::SetLeft).NotStored();
  b.Property("OverFlowOffset", &T::GetOverFlowOffset, &T::SetOverFlowOffset).NotStored();
  if (aStopPosition) b.Property("StopPosition", &T::GetStopPosition, &T::SetStopPosition).NotStored();
  b.Property("Top", &T::GetTop, &T::SetTop).NotStored();
  b.Property("Width", &T::GetWidth, &T::SetWidth).NotStored();
}

// True for a nil target; False when aComponent is a region and aTarget lies
// in it, or when aComponent occurs in the chain aTarget, aTarget's
// ShiftRelativeTo, and so on (which also refuses aComponent itself).
bool ppValidShiftRelativeTo(TppComponent* aComponent, TppStretchable* aTarget);

// Script bridge of TppStretchable: the generation state (read-only),
// KeepTogether, Stretch and ShiftRelativeTo; other names go to
// TraTppComponentRTTI.
class TraTppStretchableRTTI : public TraTableRTTI<TraTppStretchableRTTI, TppStretchable, TraTppComponentRTTI> {
  FOLIAN_CLASS(TraTppStretchableRTTI, TraTppComponentRTTI)

 public:
  static const TraMemberTable& Members();
};
