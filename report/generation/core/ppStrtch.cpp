/*
 * Places a component that can grow with its content, carry on over several pages and push other
 * components, its followers, down the page. For each page BandPrintStarting clears the page state,
 * GenerateOnPage works out the position, has the content generated and then generates the
 * followers, PrintToPage prints what was collected, and BandPrintEnding prepares the next page.
 * Followers start only when the content has ended without overflow. What has to survive from one
 * page to the next sits in flags and a first pending index, which the cache record stores. The
 * setters switch off settings that conflict.
 */
#include "report/generation/core/ppStrtch.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"

FOLIAN_IMPLEMENT_CLASS(TppStretchable, TppComponent, nullptr)

namespace {
// Page-record layout shared by every stretchable.
constexpr Integer kRecordSize = 12;
// Offsets into the record. The integer at 4 ends before the flag at 8, and a descendant that needs
// the last two flags elsewhere passes its own offsets to the longer read and write overloads.
constexpr Integer kOffDrawComponent = 0;
constexpr Integer kOffShifterGeneration = 1;
constexpr Integer kOffFirstPending = 4;
constexpr Integer kOffOverFlow = 8;
constexpr Integer kOffPartialGeneration = 9;

// The text of an invalid ShiftRelativeTo: the language's string when it has
// one, else a fixed fallback so that the error never comes without a message.
std::string InvalidShiftRelativeToText() {
  return ppLoadStrOr(kStrInvalidShiftRelativeTo, "Invalid ShiftRelativeTo value.");
}
}  // namespace

TppStretchable::TppStretchable(TComponent* aOwner)
    : TppComponent(aOwner), printList_(std::make_unique<TStringList>()) {
  SetCacheRecordSize(kRecordSize);
  // AutoSize and WordWrap start off as the printable leaves them; the size
  // is 185 x 89 screen pixels, stored without notices.
  mmWidth_ = ppToMMThousandths(utScreenPixels, false, nullptr, 185);
  mmHeight_ = ppToMMThousandths(utScreenPixels, true, nullptr, 89);
}

TppStretchable::~TppStretchable() = default;

// ---- settings ------------------------------------------------------------------------------

void TppStretchable::SetStretch(bool aValue) {
  stretch_ = aValue;
  if (IsReadingOrLoading()) return;
  if (aValue) {
    if (GetAnchors().Contains(atBottom)) {
      // The bottom anchor goes in a step of its own before the top anchor is added. SetAnchors
      // ignores a set that contains atBottom while stretch_ is on, and stretch_ is already set
      // here.
      TppAnchors anchors = GetAnchors();
      anchors.Exclude(atBottom);
      SetAnchors(anchors);
      anchors = GetAnchors();
      anchors.Include(atTop);
      SetAnchors(anchors);
    }
    // Passing false makes both setters return before they would call SetStretch(false), so the
    // calls do not run in a circle.
    SetReprintOnOverFlow(false);
    SetStretchWithParent(false);
    TppStretchable* region = GetParentRegion();
    // Setting the region's Stretch repeats this method there, so the change travels outwards until
    // it meets a region that already stretches or reaches the band.
    if (region && !region->GetStretch()) region->SetStretch(true);
    else if (!region && GetBand() && GetBand()->GetPrintHeight() == phStatic) GetBand()->SetPrintHeight(phDynamic);
  } else if (!shifters_.empty()) {
    // A component that others follow keeps stretching.
    stretch_ = true;
    return;
  }
  LayoutChanged();
  DesignChanged();
}

void TppStretchable::SetKeepTogether(bool aValue) {
  keepTogether_ = aValue;
  LayoutChanged();
  DesignChanged();
}

void TppStretchable::SetReprintOnOverFlow(bool aValue) {
  TppComponent::SetReprintOnOverFlow(aValue);
  // Tests the value the base class really stored, not the argument. Only switching the setting on
  // conflicts with following another component and with stretching.
  if (IsReadingOrLoading() || !GetReprintOnOverFlow()) return;
  SetShiftRelativeTo(nullptr);
  SetStretch(false);
}

void TppStretchable::SetStretchWithParent(bool aValue) {
  TppComponent::SetStretchWithParent(aValue);
  if (IsReadingOrLoading() || !GetStretchWithParent()) return;
  SetShiftRelativeTo(nullptr);
  SetStretch(false);
}

void TppStretchable::SetShiftWithParent(bool aValue) {
  TppComponent::SetShiftWithParent(aValue);
  if (IsReadingOrLoading() || !GetShiftWithParent()) return;
  SetShiftRelativeTo(nullptr);
  SetStretch(false);
}

void TppStretchable::SetAnchors(TppAnchors aValue) {
  // A stretching component grows downwards: it cannot keep to the bottom.
  if (stretch_ && aValue.Contains(atBottom)) return;
  TppComponent::SetAnchors(aValue);
}

Single TppStretchable::GetBottomOffset() const { return FromMMThousandths(mmBottomOffset_, GetUnits(), true); }

void TppStretchable::SetBottomOffset(Single aValue) {
  // Negative lengths become 0. In inches, 0.5 is stored as 12700 and -0.5 as 0.
  mmBottomOffset_ = std::max<Integer>(ToMMThousandths(GetUnits(), true, aValue), 0);
  DesignChanged();
  LayoutChanged();
}

Single TppStretchable::GetOverFlowOffset() const { return FromMMThousandths(mmOverFlowOffset_, GetUnits(), true); }

void TppStretchable::SetOverFlowOffset(Single aValue) {
  mmOverFlowOffset_ = std::max<Integer>(ToMMThousandths(GetUnits(), true, aValue), 0);
  DesignChanged();
  LayoutChanged();
}

Single TppStretchable::GetStopPosition() const { return FromMMThousandths(mmStopPosition_, GetUnits(), true); }

void TppStretchable::SetStopPosition(Single aValue) {
  mmStopPosition_ = std::max<Integer>(ToMMThousandths(GetUnits(), true, aValue), 0);
  DesignChanged();
  LayoutChanged();
}

// ---- following another stretchable ---------------------------------------------------------

void TppStretchable::SetShiftRelativeTo(TppStretchable* aValue) {
  if (aValue == shiftRelativeTo_) return;
  // Checked before anything changes, so a refused target leaves the old link intact.
  if (!ppValidShiftRelativeTo(this, aValue)) throw EInvalidPropertyError(InvalidShiftRelativeToText());
  if (shiftRelativeTo_) shiftRelativeTo_->RemoveShifter(this);
  shiftRelativeTo_ = aValue;
  DesignChanged();
  LayoutChanged();
  // AddShifter turns on the target's Stretch, because followers are moved by its growth. The three
  // settings cleared afterwards would place this component by its parent instead of by the target.
  if (aValue) {
    aValue->AddShifter(this);
    SetReprintOnOverFlow(false);
    SetShiftWithParent(false);
    SetStretchWithParent(false);
  }
}

// Reading this can change the component: dropping a target raises DesignChanged and LayoutChanged.
// Code that must not cause that uses the field itself.
TppStretchable* TppStretchable::GetShiftRelativeTo() const {
  // A target that left the band is forgotten (not while the layout is written,
  // so that a stream always carries what was set).
  if (shiftRelativeTo_ && GetBand() && !ComponentState().Contains(csWriting) &&
      GetBand()->IndexOfObject(shiftRelativeTo_) < 0)
    const_cast<TppStretchable*>(this)->SetShiftRelativeTo(nullptr);
  return shiftRelativeTo_;
}

void TppStretchable::AddShifter(TppComponent* aComponent) {
  if (!aComponent) return;
  if (std::find(shifters_.begin(), shifters_.end(), aComponent) == shifters_.end()) shifters_.push_back(aComponent);
  if (!stretch_) SetStretch(true);
  // The notification link lets Notify drop the pointer when the follower is destroyed.
  AddNotify(aComponent);
}

// Stretch stays on after the last follower has gone; from then on SetStretch(false) is accepted
// again.
void TppStretchable::RemoveShifter(TppComponent* aComponent) {
  auto it = std::find(shifters_.begin(), shifters_.end(), aComponent);
  if (it != shifters_.end()) shifters_.erase(it);
  RemoveNotify(aComponent);
}

TppComponent* TppStretchable::GetShifter(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetShifterCount()) return nullptr;
  return shifters_[static_cast<size_t>(aIndex)];
}

// Keeps the links free of loops. If B follows A, letting A follow B fails: the walk starts at B,
// reaches A and finds the component itself. A component following itself fails at the first step.
bool ppValidShiftRelativeTo(TppComponent* aComponent, TppStretchable* aTarget) {
  if (!aTarget) return true;
  // A region cannot follow one of its own objects.
  if (aComponent && ppIsRegion(aComponent) && aTarget->GetRegion() == aComponent) return false;
  // Walk the chain of targets; a chain that already loops ends the walk.
  std::unordered_set<const TppStretchable*> seen;
  // (The raw references: the walk must not clear targets on its way.)
  for (const TppStretchable* t = aTarget; t && seen.insert(t).second; t = t->shiftRelativeTo_)
    if (t == aComponent) return false;
  return true;
}

// ---- overrides -----------------------------------------------------------------------------

void TppStretchable::SetRegion(TppComponent* aRegion) {
  if (aRegion && !ppIsRegion(aRegion)) return;
  TppComponent::SetRegion(aRegion);
  if (!aRegion) return;
  // Moving into a region drops the component's own target. The region's link goes too if it
  // follows this component, since a region cannot follow one of its own objects. Leaving a region
  // returns earlier and keeps the links.
  if (shiftRelativeTo_) SetShiftRelativeTo(nullptr);
  auto* region = dynamic_cast<TppStretchable*>(aRegion);
  if (region && region->shiftRelativeTo_ == this) region->SetShiftRelativeTo(nullptr);
}

void TppStretchable::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppComponent::Notify(aCommunicator, aOperation);
  // The pointers are dropped directly, as SetShiftRelativeTo and RemoveShifter would call into an
  // object that is being removed. Nothing is done while this component is itself being destroyed.
  if (aOperation != noRemove || ComponentState().Contains(csDestroying)) return;
  if (aCommunicator == shiftRelativeTo_) shiftRelativeTo_ = nullptr;
  auto it = std::find(shifters_.begin(), shifters_.end(), aCommunicator);
  if (it != shifters_.end()) shifters_.erase(it);
}

void TppStretchable::SetUserName(const std::string& aValue) {
  const std::string old = GetUserName();
  TppComponent::SetUserName(aValue);
  // A name the base class did not take counts as no change.
  if (GetUserName() == old || IsStreamingUnlessRenaming()) return;
  const std::string caption = GetCaption();
  // The caption follows the name until it has a text of its own. Renaming Memo1 to Memo2 also
  // changes the caption Memo1, while the caption Total stays.
  if (caption.empty() || caption == old) SetCaption(aValue);
}

void TppStretchable::BoundsChanged() {
  TppComponent::BoundsChanged();
  // Only a stretching component that sits in a band and is being designed reports the change;
  // during printing or streaming the bounds change without a layout notice.
  if (IsDesignState() && !IsPrinting() && GetBand() && !IsStreamingUnlessRenaming() && stretch_) LayoutChanged();
}

std::string TppStretchable::GetDescription() const { return GetUserName(); }

void TppStretchable::DefineProperties(TFiler& aFiler) {
  TppComponent::DefineProperties(aFiler);
  const auto* ancestor = dynamic_cast<const TppStretchable*>(aFiler.Ancestor);
  // The three lengths are written when there is no ancestor, even if they are 0, and otherwise
  // only when they differ from the ancestor's.
  aFiler.DefineProperty(
      "mmBottomOffset", [this](TReader& r) { mmBottomOffset_ = ReadLength(r, "mmBottomOffset"); },
      [this](TWriter& w) { w.WriteInteger(mmBottomOffset_); },
      !ancestor || ancestor->mmBottomOffset_ != mmBottomOffset_);
  aFiler.DefineProperty(
      "mmOverFlowOffset", [this](TReader& r) { mmOverFlowOffset_ = ReadLength(r, "mmOverFlowOffset"); },
      [this](TWriter& w) { w.WriteInteger(mmOverFlowOffset_); },
      !ancestor || ancestor->mmOverFlowOffset_ != mmOverFlowOffset_);
  aFiler.DefineProperty(
      "mmStopPosition", [this](TReader& r) { mmStopPosition_ = ReadLength(r, "mmStopPosition"); },
      [this](TWriter& w) { w.WriteInteger(mmStopPosition_); },
      !ancestor || ancestor->mmStopPosition_ != mmStopPosition_);
}

// A negative length in a stream is an error, whereas the setters turn it into 0. Either way the
// position arithmetic can count on lengths of 0 or more.
Integer TppStretchable::ReadLength(TReader& aReader, const char* aName) {
  const Integer value = ppReadIntegerValue(aReader);
  if (value < 0) throw EReadError(Format(msg::InvalidPropertyValueFor, {value, aName}));
  return value;
}

// ---- page state ----------------------------------------------------------------------------

void TppStretchable::WriteStretchRecord(TppCacheRecord& aRecord) const {
  WriteStretchRecord(aRecord, kOffOverFlow, kOffPartialGeneration);
}

void TppStretchable::ReadStretchRecord(const TppCacheRecord& aRecord) {
  ReadStretchRecord(aRecord, kOffOverFlow, kOffPartialGeneration);
}

// Must stay in step with ReadStretchRecord: the same five values at the same offsets.
void TppStretchable::WriteStretchRecord(TppCacheRecord& aRecord, Integer aOverFlowAt,
                                        Integer aPartialGenerationAt) const {
  aRecord.SetBoolean(kOffDrawComponent, GetDrawComponent());
  aRecord.SetBoolean(kOffShifterGeneration, shifterGeneration_);
  aRecord.SetInteger(kOffFirstPending, firstPendingShifter_);
  aRecord.SetBoolean(aOverFlowAt, GetOverFlow());
  aRecord.SetBoolean(aPartialGenerationAt, partialGeneration_);
}

void TppStretchable::ReadStretchRecord(const TppCacheRecord& aRecord, Integer aOverFlowAt,
                                       Integer aPartialGenerationAt) {
  SetDrawComponent(aRecord.GetBoolean(kOffDrawComponent));
  shifterGeneration_ = aRecord.GetBoolean(kOffShifterGeneration);
  firstPendingShifter_ = aRecord.GetInteger(kOffFirstPending);
  SetOverFlow(aRecord.GetBoolean(aOverFlowAt));
  partialGeneration_ = aRecord.GetBoolean(aPartialGenerationAt);
}

void TppStretchable::SaveToCache(Integer aPage) {
  // Sized by GetCacheRecordSize instead of kRecordSize, so a descendant that enlarged the record
  // gets the full size here.
  TppCacheRecord record(GetCacheRecordSize());
  WriteStretchRecord(record);
  WriteCacheRecord(aPage, record);
}

void TppStretchable::RestoreFromCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  ReadCacheRecord(aPage, record);
  ReadStretchRecord(record);
}

// ---- queries -------------------------------------------------------------------------------

TppCustomBand* TppStretchable::GetGeneratingBand() const { return dynamic_cast<TppCustomBand*>(GetBand()); }

TppStretchable* TppStretchable::GetParentRegion() const { return dynamic_cast<TppStretchable*>(GetRegion()); }

// Inside a region both the region and the band have to be able to grow; a stretching region in a
// static band is not enough.
bool TppStretchable::ParentCanStretch() const {
  const TppBand* band = GetBand();
  const bool dynamicBand = band && band->GetPrintHeight() == phDynamic;
  if (const TppStretchable* region = GetParentRegion()) return region->GetStretch() && dynamicBand;
  return dynamicBand;
}

// A stop position lets the component stretch even when Stretch is off or its parent is fixed, as
// the room then ends at that position.
bool TppStretchable::CanStretch() const { return (ParentCanStretch() && stretch_) || mmStopPosition_ != 0; }

bool TppStretchable::ParentOverFlowing() const {
  if (const TppStretchable* region = GetParentRegion()) return region->GetOverFlow();
  const TppCustomBand* band = GetGeneratingBand();
  return band && band->GetOverFlow();
}

// Tells whether something above has already taken space. A follower asks its chain of targets
// alone; other components ask the engine and then the band. The set of visited targets ends the
// walk if the chain loops.
bool TppStretchable::ContentPrintedBefore() {
  if (shiftRelativeTo_) {
    Integer sum = 0;
    std::unordered_set<const TppStretchable*> seen;
    for (const TppStretchable* t = shiftRelativeTo_; t && seen.insert(t).second; t = t->shiftRelativeTo_)
      sum += t->GetSpaceUsed();
    return sum != 0;
  }
  TppCustomReport* report = GetMainReport();
  if (report && report->GetEngine() && report->GetEngine()->GetContentPrinted()) return true;
  const TppCustomBand* band = GetGeneratingBand();
  return band && band->GetSpaceUsed() != 0;
}

bool TppStretchable::ShouldKeepTogether() {
  // With nothing printed before it the component already has the most room it can get, so moving
  // it on would gain nothing. A set keptTogether_ rules out another move until
  // ResetGenerationState clears it.
  if (!keepTogether_ || keptTogether_) return false;
  return ContentPrintedBefore();
}

// ---- generation ----------------------------------------------------------------------------

void TppStretchable::GenerateOnPage() {
  if (GetReprintOnOverFlow() && ParentOverFlowing()) EnableDrawing();
  // The handler runs before the position is calculated, so changes it makes to visibility or
  // bounds count for this page.
  DoOnPrint();
  CalcPrintPosition();
  // Leaves the generation incomplete, so whoever generates this object treats it as pending.
  if (GetOutOfSpace()) return;
  // The content has just ended on this page, so the followers are released for drawing. The flag
  // makes this happen once, and on later pages it lets the followers continue without the content.
  if (GetDrawComponent() && !GetOverFlow() && !shifterGeneration_) {
    shifterGeneration_ = true;
    for (TppComponent* shifter : shifters_) shifter->SetDrawComponent(true);
  }
  if (shifterGeneration_) GenerateShifters(firstPendingShifter_);
  // Neither the content nor a follower has anything left for another page.
  if (!GetOverFlow() && !partialGeneration_) SetGenerationComplete(true);
}

// Works out the top on the page and, as side effects, sets currentPosition_ and pageBottom_, which
// CalcPrintPosition needs. The reference is the followed component, else the region, else the
// band. Then one correction at most applies, in this order: partial generation, overflow, shifting
// with the parent.
Integer TppStretchable::CalcPrintTop() {
  Integer current = 0;
  Integer bottom = 0;
  Integer adjustment = 0;
  Integer top = 0;
  Integer floor = 0;
  Integer growth = 0;
  bool partial = false;
  TppStretchable* shifter = nullptr;
  const TppCustomBand* band = GetGeneratingBand();
  TppStretchable* region = GetParentRegion();

  if (shiftRelativeTo_) {
    current = shiftRelativeTo_->GetCurrentPosition();
    bottom = band ? band->GetPageBottom() : 0;
    top = shiftRelativeTo_->GetCurrentPosition();
  } else if (region) {
    // A region keeps the same state for its objects as a band does.
    current = region->GetCurrentPosition();
    bottom = region->GetPageBottom();
    partial = region->GetPartialGeneration();
    adjustment = region->GetPartialAdjustment();
    floor = region->GetPrintRect().Top;
    // Keeps the distance to the region's top as designed. With the region at 10000 in the layout
    // and printed at 50000, an object at 12000 comes to 52000.
    top = region->GetPrintRect().Top + GetmmTop() - region->GetmmTop();
    // The region's lowest stretching object is the region's own business;
    // without it a bottom-anchored object moves by the region's growth.
    if (region->GetSpaceUsed() > 0) growth = region->GetSpaceUsed() - region->GetmmHeight();
  } else if (band) {
    current = band->GetCurrentPosition();
    bottom = band->GetPageBottom();
    partial = band->GetPartialGeneration();
    adjustment = band->GetPartialAdjustment();
    top = band->GetPrintRect().Top + GetmmTop();
    floor = band->GetPrintRect().Top;
    if (band->GetSpaceUsed() > 0) {
      shifter = band->GetMaxStretchable();
      growth = band->GetSpaceUsed() - band->GetmmHeight();
    }
  }

  if (partial) {
    // What is left over moves up by the parent's adjustment. Printed parent top 20000, own top
    // 30000 and adjustment 25000 give 25000.
    top -= adjustment;
  } else if (GetOverFlow() && mmStopPosition_ == 0) {
    // Overflowing content continues where the parent has got to, with the overflow offset above
    // it. A follower goes without the offset, as its target already sets the position.
    top = current;
    if (!shiftRelativeTo_) top += mmOverFlowOffset_;
  } else if (GetShiftWithParent() && !shiftRelativeTo_) {
    // Keeps the designed gap below the band's lowest stretching object. If that object is at 5000
    // with height 4000 and this one at 12000, the gap is 3000. Printed at 25000 and using 10000,
    // the object ends at 35000, so this one starts at 38000. Without such an object the parent's
    // growth is added.
    if (shifter)
      top = shifter->GetPrintRect().Top + shifter->GetSpaceUsed() + GetmmTop() - shifter->GetmmTop() -
            shifter->GetmmHeight();
    else
      top += growth;
  }

  // An adjustment must not lift the component above its parent's printed top.
  top = std::max(top, floor);
  currentPosition_ = top;
  // The nearer of stop position and page bottom counts, less the bottom offset. Bottom 270000,
  // stop position 200000 and offset 5000 give 195000.
  pageBottom_ = ((mmStopPosition_ != 0 && mmStopPosition_ < bottom) ? mmStopPosition_ : bottom) - mmBottomOffset_;
  return top;
}

void TppStretchable::CalcPrintPosition() {
  const bool drawn = GetDrawComponent() && GetVisible();
  const TppCustomBand* band = GetGeneratingBand();
  const Integer bandLeft = band ? band->GetPrintRect().Left : 0;
  const Integer left = drawn ? bandLeft + GetmmLeft() : bandLeft;
  // Has to come before the height is worked out, because it sets pageBottom_.
  const Integer top = CalcPrintTop();
  const bool canStretch = CanStretch();

  Integer height = 0;
  if (drawn) {
    // A stretching component has no height yet; GenerateContents finds it.
    height = canStretch ? 0 : GetmmHeight();
    // Reaches down to where the parent has printed so far. Top 20000 and parent position 32000
    // give height 12000; if the parent has not got past the top, the previous height stays.
    if (GetStretchWithParent()) {
      const TppStretchable* region = GetParentRegion();
      const Integer parentCurrent =
          region ? region->GetCurrentPosition() : (band ? band->GetCurrentPosition() : top);
      if (top < parentCurrent) height = parentCurrent - top;
    }
    if (top < pageBottom_ && pageBottom_ < top + height) height = pageBottom_ - top;
  }

  // A stretching component is offered all the room down to pageBottom_. Once the content is
  // generated, the rectangle shrinks to the space used.
  printRect_ = TRect{left, top, left + GetmmWidth(), canStretch ? pageBottom_ : top + height};

  if (drawn && top + height > pageBottom_ + 1) {
    SetOutOfSpace(true);
    return;
  }
  if (drawn) {
    // A fixed height is known beforehand; a stretching component's space used is left to
    // GenerateContents.
    if (!canStretch) SetSpaceUsed(height);
    GenerateContents();
  }
  printRect_.Bottom = printRect_.Top + GetSpaceUsed();
  // Added after the rectangle is closed, so the offset lies outside the printed area but still
  // pushes the followers down. Content that used no space gets no offset.
  if (drawn && GetSpaceUsed() > 0) SetSpaceUsed(GetSpaceUsed() + mmBottomOffset_);
}

// Generates the followers below the content, from the first one still pending. The bottom offset
// that CalcPrintTop held back is returned to the page, because currentPosition_ already includes
// it.
void TppStretchable::GenerateShifters(Integer aStart) {
  currentPosition_ = printRect_.Top + GetSpaceUsed();
  pageBottom_ += mmBottomOffset_;
  GenerateObjects(shifters_, aStart);
  // From here the overflow flag speaks for the followers. A pending first follower that stretches
  // means overflow, another kind means partial generation, so the two flags are not set together.
  SetOverFlow(pendingIsOverflow_);
  partialGeneration_ = !(allShiftersComplete_ || pendingIsOverflow_);
}

void TppStretchable::GenerateObjects(const std::vector<TppComponent*>& aList, Integer aStart) {
  Integer lowest = currentPosition_;
  // A copy: a handler run by a follower must not invalidate the walk.
  const std::vector<TppComponent*> objects = aList;
  for (Integer i = std::max<Integer>(aStart, 0); i < static_cast<Integer>(objects.size()); ++i) {
    TppComponent* object = objects[static_cast<size_t>(i)];
    object->GenerateOnPage();
    if (object->GetSpaceUsed() > 0) {
      // The width of eight makes the text sort follow the numbers: padded with blanks, 9 comes
      // before 10, which it would not do as plain text.
      printList_->AddObject(Format("%8d", {object->GetZOrder()}), object);
      lowest = std::max(lowest, object->GetPrintRect().Top + object->GetSpaceUsed());
    }
    if (!object->GetGenerationComplete()) {
      // The first unfinished object decides where the next page resumes and whether the remainder
      // counts as overflow. Objects after it are still generated on this page.
      if (!firstPendingFound_) {
        firstPendingFound_ = true;
        firstPendingShifter_ = i;
        auto* stretchable = dynamic_cast<TppStretchable*>(object);
        pendingIsOverflow_ = stretchable && stretchable->GetStretch();
      }
      if (object->GetmmTop() < partialAdjustment_) partialAdjustment_ = object->GetmmTop();
      allShiftersComplete_ = false;
    }
    // Pending messages are handled between objects, so other code can run in the middle of the
    // walk.
    ProcessMessages();
  }
  // The component's used space covers its followers.
  if (lowest > currentPosition_) {
    currentPosition_ = lowest;
    SetSpaceUsed(lowest - printRect_.Top);
  }
}

void TppStretchable::PrintToPage(TppPage* aPage) {
  TppComponent::PrintToPage(aPage);
  // The component itself is already on the page; its followers come after it in z-order. The cast
  // below relies on GenerateObjects adding TppComponent pointers.
  printList_->Sort();
  for (Integer i = 0; i < printList_->GetCount(); ++i) {
    static_cast<TppComponent*>(printList_->GetObject(i))->PrintToPage(aPage);
    ProcessMessages();
  }
}

// Clears what belongs to one page. The first pending index, shifterGeneration_ and
// partialGeneration_ are left alone, as they carry the remainder over from the page before.
void TppStretchable::BandPrintStarting() {
  TppComponent::BandPrintStarting();
  allShiftersComplete_ = true;
  currentPosition_ = 0;
  firstPendingFound_ = false;
  pendingIsOverflow_ = false;
  pageBottom_ = 0;
  printList_->Clear();
}

void TppStretchable::BandPrintEnding() {
  TppComponent::BandPrintEnding();
  // Once the followers have begun, the content is finished and must not be drawn again on the next
  // page. This has to come before the next line, which may clear shifterGeneration_.
  if (GetDrawComponent() && shifterGeneration_) SetDrawComponent(false);
  if (shifterGeneration_ && !GetOverFlow() && !partialGeneration_) shifterGeneration_ = false;
  if (allShiftersComplete_) firstPendingShifter_ = 0;
}

// Forgets the state that BandPrintStarting leaves standing, so that a new generation does not
// resume at an old follower.
void TppStretchable::ResetGenerationState() {
  TppComponent::ResetGenerationState();
  shifterGeneration_ = false;
  keptTogether_ = false;
  firstPendingShifter_ = 0;
  partialAdjustment_ = 0;
  partialGeneration_ = false;
}

// ---- script bridge -------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppStretchableRTTI, TraTppComponentRTTI, nullptr)

const TraMemberTable& TraTppStretchableRTTI::Members() {
  using S = TppStretchable;
  // Built at the first call and then shared. Entries with a getter alone are read-only for
  // scripts; KeepTogether, Stretch and ShiftRelativeTo go through their setters, with all the side
  // effects those have.
  static const TraMemberTable table =
      TraMembersOf<S>()
          .Property("CurrentPosition", &S::GetCurrentPosition).Listed()
          .Property("mmBottomOffset", &S::GetmmBottomOffset).Listed()
          .Property("mmOverFlowOffset", &S::GetmmOverFlowOffset).Listed()
          .Property("PageBottom", &S::GetPageBottom).Listed()
          .Property("PartialAdjustment", &S::GetPartialAdjustment).Listed()
          .Property("ShifterCount", &S::GetShifterCount).Listed()
          .Property("mmStopPosition", &S::GetmmStopPosition).Listed()
          .Property("KeptTogether", &S::GetKeptTogether).Listed()
          .Property("PartialGeneration", &S::GetPartialGeneration).Listed()
          .Property("KeepTogether", &S::GetKeepTogether, &S::SetKeepTogether).Listed()
          .Property("Stretch", &S::GetStretch, &S::SetStretch).Listed()
          .Property("ShiftRelativeTo", &S::GetShiftRelativeTo, &S::SetShiftRelativeTo).Listed()
          .Table();
  return table;
}

namespace {
const TraRegistration<TraTppStretchableRTTI> gStretchableRegistration;
}  // namespace
