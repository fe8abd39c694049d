/*
 * Generates a group of components as one stretchable. ResetGenerationState sorts the objects into
 * buckets, and GenerateContents walks these from the saved resume point, while each object's
 * outcome feeds the region's print list, used space and pending state. From that state
 * GenerateBuckets decides whether the region is done, overflows or is partly generated; the resume
 * point travels between pages in the cache record. With keep-together, the page and the objects'
 * states are saved before the walk and put back if it overflows. The buckets must be built first,
 * since the walk reads buckets_ and not objects_.
 */
#include "report/generation/printables/ppRegion.h"

#include <algorithm>

#include "platform/core/TextUtils.h"
#include "report/generation/core/ppBand.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppCache.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pages/ppPage.h"

namespace {

// The region's page record.
constexpr Integer kRegionRecordSize = 20;
// SaveToCache and RestoreFromCache share these offsets, so both sides change together. They must
// also stay clear of what WriteStretchRecord puts in the same record, and kRegionRecordSize must
// reach past the last of them.
constexpr Integer kOffKeptTogether = 2;
constexpr Integer kOffBucket = 12;
constexpr Integer kOffPartialAdjustment = 16;

// Run states of a section subreport breaking off its page.
constexpr Word kSubReportBreakStates = esSectionWaiting | esSectionProducing | esSectionFinished;

template <class T>
void DescribeRegion(TClassBuilder<T>& b) {
  b.Property("Anchors", &T::GetAnchors, [](T* t, const TppAnchors& v) { t->SetAnchors(v); })
      .Default(TppAnchors{atLeft, atTop}.Bits());
  b.Property("Brush", &T::GetBrush, [](T* t, TBrush* v) { t->SetBrush(v); });
  b.Property("Caption", &T::GetCaption, [](T* t, const std::string& v) { t->SetCaption(v); });
  b.Property("KeepTogether", &T::GetKeepTogether, &T::SetKeepTogether).Default(0);
  b.Property("OnDrawCommandClick", &T::GetOnDrawCommandClick, &T::SetOnDrawCommandClick);
  b.Property("OnDrawCommandCreate", &T::GetOnDrawCommandCreate, &T::SetOnDrawCommandCreate);
  b.Property("ParentHeight", &T::GetParentHeight, [](T* t, const bool& v) { t->SetParentHeight(v); }).Default(0);
  b.Property("ParentWidth", &T::GetParentWidth, [](T* t, const bool& v) { t->SetParentWidth(v); }).Default(0);
  b.Property("Pen", &T::GetPen, [](T* t, TPen* v) { t->SetPen(v); });
  b.Property("ReprintOnOverFlow", &T::GetReprintOnOverFlow, [](T* t, const bool& v) { t->SetReprintOnOverFlow(v); })
      .Default(0);
  b.Property("ShiftRelativeTo", &T::GetShiftRelativeTo, [](T* t, TppStretchable* v) { t->SetShiftRelativeTo(v); });
  b.Property("Stretch", &T::GetStretch, &T::SetStretch).Default(0);
  b.Property("StretchWithParent", &T::GetStretchWithParent,
             [](T* t, const bool& v) { t->SetStretchWithParent(v); })
      .Default(0);
  b.Property("Transparent", &T::GetTransparent, [](T* t, const bool& v) { t->SetTransparent(v); }).Default(0);
  b.Property("UserName", &T::GetUserName, &T::SetUserName);
  b.Property("Visible", &T::GetVisible, [](T* t, const bool& v) { t->SetVisible(v); }).Default(1);
  ppDescribeStretchableViews(b);
}

// Guards the side effects of setters and list changes while properties arrive from a stream, when
// other properties or objects may still be to come.
bool Reading(const TComponent* aComponent) {
  return aComponent->ComponentState().Contains(csReading) || aComponent->ComponentState().Contains(csLoading);
}

bool Going(const TComponent* aComponent) { return aComponent->ComponentState().Contains(csDestroying); }

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppCustomRegion, TppStretchable, nullptr)

FOLIAN_IMPLEMENT_CLASS(TppRegion, TppCustomRegion, [](TClassBuilder<TppRegion>& b) { DescribeRegion(b); })

// ---- life -----------------------------------------------------------------------------------

TppCustomRegion::TppCustomRegion(TComponent* aOwner)
    : TppStretchable(aOwner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
  SetCacheRecordSize(kRegionRecordSize);
  SetDrawCommandClass(TppDrawShape::StaticClass());
  // The four numbers are left, top, width and height. Right and Bottom of prevRect_ therefore hold
  // a size and not an edge, and whoever reads GetRegionPrevRect has to take them that way.
  prevRect_ = TRect{GetmmLeft(), GetmmTop(), GetmmWidth(), GetmmHeight()};
  // Both handlers capture this, which is why the destructor takes them off before anything else
  // goes.
  brush_->SetOnChange(TNotifyEvent([this](TObject*) { PenBrushChanged(); }));
  pen_->SetOnChange(TNotifyEvent([this](TObject*) { PenBrushChanged(); }));
}

TppCustomRegion::~TppCustomRegion() {
  brush_->SetOnChange(nullptr);
  pen_->SetOnChange(nullptr);
  // The member is cleared before Free, because the region asked for a free notification: when
  // Notification arrives, cacheManager_ no longer points at the dying manager.
  if (TppCacheManager* manager = cacheManager_) {
    cacheManager_ = nullptr;
    manager->Free();
  }
  privatePage_.reset();
  buckets_.clear();
  // The objects go with the region, last first; each leaves the list as it
  // goes.
  while (!objects_.empty()) {
    // Taking the object off the list before Free means that a removal notice for it finds nothing
    // to erase. The loop looks at the list afresh each time round, so objects that leave it
    // meanwhile do no harm.
    TppComponent* object = objects_.back();
    objects_.pop_back();
    object->Free();
  }
}

TppRegion::TppRegion(TComponent* aOwner) : TppCustomRegion(aOwner) { SetDefaultPropName("Caption"); }

// ---- appearance ------------------------------------------------------------------------------

void TppCustomRegion::SetBrush(TBrush* aValue) {
  // The value is assigned into the region's own brush, which keeps the OnChange handler attached.
  // A null value leaves the brush as it was.
  if (aValue) brush_->Assign(aValue);
  PenBrushChanged();
}

void TppCustomRegion::SetPen(TPen* aValue) {
  if (aValue) pen_->Assign(aValue);
  PenBrushChanged();
}

// The brush style decides here and the Transparent flag follows. The base setter is called
// directly, since the region's own SetTransparent works the other way round and would go on to
// look at the brush style again.
void TppCustomRegion::PenBrushChanged() {
  const bool clear = brush_->GetStyle() == bsClear;
  if (clear != GetTransparent()) TppStretchable::SetTransparent(clear);
  DesignRepaint();
  DesignChanged();
}

void TppCustomRegion::SetTransparent(bool aValue) {
  // The flag is set before the brush, so that when the style change below comes back through
  // PenBrushChanged, flag and style already agree. A hatched brush stays hatched when Transparent
  // is set to false; only a clear one becomes solid.
  TppStretchable::SetTransparent(aValue);
  // Brush is streamed as a property of its own, so while reading, the flag must not overwrite the
  // brush's style.
  if (Reading(this)) return;
  if (aValue && brush_->GetStyle() != bsClear) brush_->SetStyle(bsClear);
  else if (!aValue && brush_->GetStyle() == bsClear) brush_->SetStyle(bsSolid);
}

void TppCustomRegion::SetBackground(TColor aColor, bool aTransparent) {
  // A transparent background leaves the colour alone, so the old colour is there again when the
  // brush becomes solid. The designer is told before each change, and only when the value really
  // differs.
  if (!aTransparent && brush_->GetColor() != aColor) {
    NotifyDesignerProperty("Brush.Color");
    brush_->SetColor(aColor);
  }
  if (aTransparent != (brush_->GetStyle() == bsClear)) {
    NotifyDesignerProperty("Brush.Style");
    brush_->SetStyle(aTransparent ? bsClear : bsSolid);
  }
}

void TppCustomRegion::SetFontColor(TColor aColor) {
  const bool noLine = aColor == clNone;
  if (!noLine && pen_->GetColor() != aColor) {
    NotifyDesignerProperty("Pen.Color");
    pen_->SetColor(aColor);
  }
  // Only a change between line and no line touches the pen's style. A dashed pen that just gets
  // another colour stays dashed.
  if (noLine != (pen_->GetStyle() == psClear)) {
    NotifyDesignerProperty("Pen.Style");
    pen_->SetStyle(noLine ? psClear : psSolid);
  }
}

void TppCustomRegion::SetPenWidth(Integer aValue) { pen_->SetWidth(aValue); }

// ---- objects ---------------------------------------------------------------------------------

TppComponent* TppCustomRegion::GetObject(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetObjectCount()) return nullptr;
  return objects_[static_cast<size_t>(aIndex)];
}

Integer TppCustomRegion::IndexOfObject(const TppComponent* aComponent) const {
  const auto found = std::find(objects_.begin(), objects_.end(), aComponent);
  return found == objects_.end() ? -1 : static_cast<Integer>(found - objects_.begin());
}

void TppCustomRegion::AddObject(TppComponent* aComponent) {
  // Adding the same object twice would generate and free it twice, so a second call does nothing.
  if (!aComponent || IndexOfObject(aComponent) >= 0) return;
  if (aComponent->GetBand() != GetBand()) aComponent->SetBand(GetBand());
  objects_.push_back(aComponent);
  aComponent->FreeNotification(this);
  // While reading, the objects keep the order in which they arrive, and the region's own Stretch
  // comes from the stream. Otherwise a stretching object makes the region stretch too;
  // RemoveObject does not take that back.
  if (Reading(this)) return;
  BringObjectToFront(aComponent);
  auto* stretchable = dynamic_cast<TppStretchable*>(aComponent);
  if (stretchable && stretchable->GetStretch()) SetStretch(true);
}

void TppCustomRegion::RemoveObject(TppComponent* aComponent) {
  const Integer index = IndexOfObject(aComponent);
  if (index < 0) return;
  // The object leaves the list before its region is reset below. Should SetRegion call
  // RemoveObject again for the same object, that call ends at the index test.
  objects_.erase(objects_.begin() + index);
  // The buckets and maxStretchable_ hold plain pointers to the objects, so each must be dropped
  // here as well; a removal can happen between building the buckets and walking them.
  for (auto& bucket : buckets_) std::erase(bucket.second, aComponent);
  if (maxStretchable_ == aComponent) maxStretchable_ = nullptr;
  if (!Going(aComponent) && aComponent->GetRegion() == this) aComponent->SetRegion(nullptr);
  aComponent->RemoveFreeNotification(this);
  LayoutChanged();
  if (!Going(this) && !Going(aComponent) && GetBand()) NotifyDesigner(5050, nullptr);
}

// The end of the list is the front. BuildBuckets turns the list position into the object's Z
// order, so a change here takes effect in printing once the buckets are built again.
void TppCustomRegion::BringObjectToFront(TppComponent* aComponent) {
  const Integer index = IndexOfObject(aComponent);
  if (index < 0) return;
  objects_.erase(objects_.begin() + index);
  objects_.push_back(aComponent);
}

void TppCustomRegion::SendObjectToBack(TppComponent* aComponent) {
  const Integer index = IndexOfObject(aComponent);
  if (index < 0) return;
  objects_.erase(objects_.begin() + index);
  objects_.insert(objects_.begin(), aComponent);
}

TppComponent* TppCustomRegion::GetNextSibling() const {
  TppBand* band = GetBand();
  if (!band) return nullptr;
  // The region's own objects follow it in the band's list and are passed over. The test i > 0
  // covers a region the band does not list: an index of -1 makes i start at 0, and the loop ends
  // at once.
  for (Integer i = band->IndexOfObject(this) + 1; i > 0 && i < band->GetObjectCount(); ++i) {
    TppComponent* next = band->GetObject(i);
    if (next && IndexOfObject(next) < 0) return next;
  }
  return nullptr;
}

// The band's list keeps the region's objects right after the region.
void TppCustomRegion::BringToFront() {
  TppStretchable::BringToFront();
  TppBand* band = GetBand();
  // Each object goes to the end in turn, so their order stays the same: with the region R last in
  // x, a, b, R, moving a and then b gives x, R, a, b. The walk uses a copy because
  // BringObjectToFront reorders objects_.
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) {
    BringObjectToFront(object);
    if (band) band->MoveObject(band->IndexOfObject(object), band->GetObjectCount() - 1);
  }
}

void TppCustomRegion::SendToBack() {
  TppStretchable::SendToBack();
  TppBand* band = GetBand();
  const std::vector<TppComponent*> objects = objects_;
  // Walked from last to first, because each object is put directly behind the region: for objects
  // a and b, b goes there first and a then slips in before it, giving R, a, b.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    SendObjectToBack(*it);
    if (band) band->MoveObject(band->IndexOfObject(*it), band->IndexOfObject(this) + 1);
  }
}

void TppCustomRegion::SetBand(TppBand* aBand) {
  TppStretchable::SetBand(aBand);
  // A region being destroyed leaves its objects' bands alone, since the destructor frees those
  // objects anyway.
  if (Going(this)) return;
  for (TppComponent* object : std::vector<TppComponent*>(objects_))
    if (object->GetBand() != aBand) object->SetBand(aBand);
}

void TppCustomRegion::SetRegion(TppComponent*) {}

void TppCustomRegion::GetChildren(const TGetChildProc& aProc, TComponent*) {
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) aProc(object);
}

void TppCustomRegion::Notification(TComponent* aComponent, TOperation aOperation) {
  TppStretchable::Notification(aComponent, aOperation);
  if (aOperation != opRemove) return;
  if (aComponent == cacheManager_) cacheManager_ = nullptr;
  // An object freed elsewhere is only forgotten. Unlike RemoveObject, this path writes nothing to
  // the object, which is already on its way out.
  if (auto* object = dynamic_cast<TppComponent*>(aComponent); object && IndexOfObject(object) >= 0) {
    objects_.erase(std::find(objects_.begin(), objects_.end(), object));
    for (auto& bucket : buckets_) std::erase(bucket.second, object);
    if (maxStretchable_ == object) maxStretchable_ = nullptr;
  }
}

// ---- geometry ---------------------------------------------------------------------------------

void TppCustomRegion::Loaded() {
  TppStretchable::Loaded();
  // The loaded bounds become the reference, so the first move or resize after loading is measured
  // from them and not from the constructor's default box.
  prevRect_ = TRect{GetmmLeft(), GetmmTop(), GetmmWidth(), GetmmHeight()};
}

// Lets the objects follow a change of the region's bounds. Equal bounds are skipped, so a notice
// without a real change moves nothing.
void TppCustomRegion::ReAnchorObjects() {
  if (objects_.empty() || Reading(this)) return;
  const TRect now{GetmmLeft(), GetmmTop(), GetmmWidth(), GetmmHeight()};
  if (now == prevRect_) return;
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ApplyAnchors();
}

void TppCustomRegion::BoundsChanged() {
  TppStretchable::BoundsChanged();
  ReAnchorObjects();
  // Updated only after the objects have been anchored, since until then GetRegionPrevRect must
  // still answer the old bounds. A region widened from 50000 to 60000 shows its objects 50000 as
  // the previous width during ReAnchorObjects.
  prevRect_ = TRect{GetmmLeft(), GetmmTop(), GetmmWidth(), GetmmHeight()};
}

void TppCustomRegion::NotifyBoundsChange() {
  TppStretchable::NotifyBoundsChange();
  ReAnchorObjects();
}

// ---- generation --------------------------------------------------------------------------------

void TppCustomRegion::BuildBuckets() {
  buckets_.clear();
  maxStretchable_ = nullptr;
  const auto add = [this](const std::string& aKey, TppComponent* aObject) {
    auto found = std::find_if(buckets_.begin(), buckets_.end(), [&](const auto& b) { return b.first == aKey; });
    if (found == buckets_.end()) {
      buckets_.emplace_back(aKey, std::vector<TppComponent*>{});
      // Sorting moves the entries, so the iterator may no longer point at the new bucket and has
      // to be looked up again.
      std::sort(buckets_.begin(), buckets_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      found = std::find_if(buckets_.begin(), buckets_.end(), [&](const auto& b) { return b.first == aKey; });
    }
    found->second.push_back(aObject);
  };
  for (size_t i = 0; i < objects_.size(); ++i) {
    TppComponent* object = objects_[i];
    // Set for followers as well, although they get no bucket of their own.
    object->SetZOrder(static_cast<Integer>(i));
    const bool shiftsWithParent = object->GetAnchors().Contains(atBottom);
    if (auto* stretchable = dynamic_cast<TppStretchable*>(object)) {
      // A follower generates with the stretchable it follows.
      if (stretchable->GetShiftRelativeTo()) continue;
      if (stretchable->GetStretch()) add("2", object);
      else if (stretchable->GetStretchWithParent()) add("3", object);
      else if (shiftsWithParent) add("4", object);
      else add("1", object);
    } else if (dynamic_cast<TppCustomComponent*>(object)) {
      if (object->GetStretchWithParent()) add("3", object);
      else if (shiftsWithParent) add("4", object);
      else add("1", object);
    }
  }
}

void TppCustomRegion::ResetGenerationState() {
  TppStretchable::ResetGenerationState();
  for (TppComponent* object : std::vector<TppComponent*>(objects_)) object->ResetGenerationState();
  // The adjustment starts at the full height because GenerateBucketObjects lowers it with
  // std::min; any pending object inside the region then brings it down to its own offset.
  SetPartialAdjustment(GetmmHeight());
  firstBucket_ = 0;
  bucketFound_ = false;
  // Comes last, after the objects have been reset, so the buckets reflect their settings as this
  // generation begins.
  BuildBuckets();
}

void TppCustomRegion::EnableDrawing() {
  TppStretchable::EnableDrawing();
  for (TppComponent* object : objects_) object->SetDrawComponent(true);
}

void TppCustomRegion::ClearCache(Integer aPageCount) {
  TppStretchable::ClearCache(aPageCount);
  SetKeptTogether(false);
}

// Stores where the region goes on: the bucket position here, next to the stretch state written by
// the base. The buckets themselves are not stored, so the position means something only while
// BuildBuckets yields the same buckets.
void TppCustomRegion::SaveToCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  WriteStretchRecord(record);
  record.SetBoolean(kOffKeptTogether, GetKeptTogether());
  record.SetInteger(kOffBucket, firstBucket_);
  record.SetInteger(kOffPartialAdjustment, GetPartialAdjustment());
  WriteCacheRecord(aPage, record);
}

void TppCustomRegion::RestoreFromCache(Integer aPage) {
  TppCacheRecord record(GetCacheRecordSize());
  ReadCacheRecord(aPage, record);
  ReadStretchRecord(record);
  SetKeptTogether(record.GetBoolean(kOffKeptTogether));
  // A negative stored position counts as the first bucket.
  firstBucket_ = std::max<Integer>(record.GetInteger(kOffBucket), 0);
  SetPartialAdjustment(record.GetInteger(kOffPartialAdjustment));
}

bool TppCustomRegion::InSubReportBreak() const {
  TppCustomReport* report = GetMainReport();
  TppCustomEngine* engine = report ? report->GetEngine() : nullptr;
  return engine && (engine->GetEngineState() & kSubReportBreakStates) != 0;
}

// Takes the snapshot that UndoForKeepTogether puts back: a copy of the engine's page, and the
// state of the objects in a private cache. Page and manager are created at the first need and used
// again afterwards.
void TppCustomRegion::SaveBeforeKeepTogether() {
  TppCustomReport* report = GetMainReport();
  TppCustomEngine* engine = report ? report->GetEngine() : nullptr;
  if (!privatePage_) privatePage_ = std::make_unique<TppPage>(nullptr);
  if (engine && engine->GetPage()) privatePage_->Assign(engine->GetPage());
  if (!cacheManager_) {
    // Its own, not joined to the report: the report may go before the
    // region, and nothing but the region reads it.
    cacheManager_ = new TppCacheManager(nullptr);
    cacheManager_->FreeNotification(this);
    std::vector<TppCacheable*> cacheables;
    for (TppComponent* object : objects_) cacheables.push_back(object);
    cacheManager_->ResetForCacheables(cacheables);
  }
  // Page 0 is the single slot in use; each snapshot overwrites the one before, and the undo reads
  // the same slot.
  cacheManager_->SaveToCache(0);
}

void TppCustomRegion::UndoForKeepTogether() {
  TppCustomReport* report = GetMainReport();
  TppCustomEngine* engine = report ? report->GetEngine() : nullptr;
  // The objects' saved states come back first, and the loop below then sets the flags that must
  // differ from them: drawing on, generation not complete.
  if (cacheManager_) cacheManager_->RestoreFromCache(0);
  if (engine) {
    engine->RestoreBookmarks();
    if (engine->GetPage() && privatePage_) engine->GetPage()->Assign(privatePage_.get());
  }
  // With no space used, the region takes no room on this page. OverFlow stays set from the walk,
  // so the region is still to be continued, and KeptTogether records that it was moved whole.
  SetSpaceUsed(0);
  SetKeptTogether(true);
  for (TppComponent* object : objects_) {
    object->SetDrawComponent(true);
    object->SetGenerationComplete(false);
  }
  // The next page starts from the first bucket and its first object. As the bucket is 0, the
  // static objects print in the normal walk and not through the reprint branch of GenerateBuckets
  // as well.
  firstBucket_ = 0;
  SetFirstPendingShifter(0);
  SetPartialGeneration(false);
  SetPartialAdjustment(GetmmHeight());
}

void TppCustomRegion::GenerateContents() {
  // Decided once before the walk, because the snapshot has to be taken before any object
  // generates, and the undo must run only if there is a snapshot from this pass.
  const bool keep = ShouldKeepTogether();
  if (keep) SaveBeforeKeepTogether();
  GenerateBuckets(firstBucket_, GetFirstPendingShifter());
  if (keep && GetOverFlow()) UndoForKeepTogether();
  // The mark is dropped once a pass ends without overflow; after an undo OverFlow is still set, so
  // it stays.
  if (GetKeptTogether() && !GetOverFlow()) SetKeptTogether(false);
}

void TppCustomRegion::GenerateBuckets(Integer aBucket, Integer aObject) {
  maxStretchable_ = nullptr;
  SetCurrentPosition(GetPrintRect().Top);
  // The keys are sorted, so a static bucket can only be the first one.
  const bool hasStatic = !buckets_.empty() && buckets_.front().first == "1";
  // The static objects print again on a continuation page.
  if (GetOverFlow() && !GetPartialGeneration() && hasStatic && aBucket > 0)
    GenerateBucketObjects(buckets_.front().second, 0);
  // The object index belongs to the bucket the walk resumes in. Later buckets start at their first
  // object, hence the reset at the end of the loop.
  Integer start = aObject;
  for (Integer b = std::max<Integer>(aBucket, 0); b < static_cast<Integer>(buckets_.size()); ++b) {
    // A copy: a handler run by an object must not invalidate the walk.
    const std::vector<TppComponent*> objects = buckets_[static_cast<size_t>(b)].second;
    GenerateBucketObjects(objects, start);
    // Records the first bucket with unfinished objects, and later ones do not replace it. With
    // keys "1", "2" and "4" and an overflowing object in "2", position 1 is kept, and the walk can
    // go on from there.
    if (!GetAllShiftersComplete() && !bucketFound_) {
      bucketFound_ = true;
      firstBucket_ = b;
    }
    ProcessMessages();
    if (InSubReportBreak()) break;
    // If the region has used no space by the end of the stretching bucket, the buckets that depend
    // on its height are left for later.
    if (buckets_[static_cast<size_t>(b)].first == "2" && GetSpaceUsed() == 0) break;
    start = 0;
  }
  SetOverFlow(GetPendingIsOverflow());
  // There are three outcomes. With all objects complete the region is done; with a stretching
  // object first in line it overflows; with any other object first in line it is partly generated.
  // The last two both end with OverFlow set, and PartialGeneration tells them apart.
  const bool partial = !(GetAllShiftersComplete() || GetPendingIsOverflow());
  SetPartialGeneration(partial);
  // Nothing printed here, so the adjustment is the region's own top and not the offset of its
  // first pending object: an offset of 8000 becomes 0.
  if (partial && GetPrintList()->GetCount() == 0) SetPartialAdjustment(0);
  if (!partial) SetPartialAdjustment(GetmmHeight());
  if (GetAllShiftersComplete()) {
    firstBucket_ = 0;
    SetFirstPendingShifter(0);
  }
  // Must follow the decision above, where OverFlow was set from the pending state alone and is
  // false for a partly generated region.
  if (partial) SetOverFlow(true);
}

void TppCustomRegion::GenerateBucketObjects(const std::vector<TppComponent*>& aObjects, Integer aStart) {
  const bool canGrow = GetCanGrow();
  // Starting from the position reached by earlier buckets means that a bucket whose objects end
  // higher up cannot pull the region's bottom back up.
  Integer lowest = GetCurrentPosition();
  Integer lowestStretch = 0;
  const Integer count = static_cast<Integer>(aObjects.size());
  for (Integer i = std::max<Integer>(aStart, 0); i < count; ++i) {
    TppComponent* object = aObjects[static_cast<size_t>(i)];
    object->GenerateOnPage();
    // The Z order is padded to eight places, so that as text, too, 9 comes before 10. Objects that
    // used no space stay off the print list.
    if (object->GetSpaceUsed() > 0) GetPrintList()->AddObject(Format("%8d", {object->GetZOrder()}), object);
    auto* stretchable = dynamic_cast<TppStretchable*>(object);
    if (!object->GetGenerationComplete()) {
      // Only the first incomplete object sets the resume index and the kind of break; those after
      // it just lower the adjustment. The index counts within this bucket and comes back as
      // aStart.
      if (!GetFirstPendingFound()) {
        SetFirstPendingFound(true);
        SetFirstPendingShifter(i);
        SetPendingIsOverflow(stretchable && stretchable->GetStretch());
      }
      // For a region at 10000 and 30000 high, pending objects at 14000 and then 12000 bring the
      // adjustment from 30000 to 4000 and then to 2000.
      SetPartialAdjustment(std::min(GetPartialAdjustment(), object->GetmmTop() - GetmmTop()));
      SetAllShiftersComplete(false);
    }
    // A first choice, so that a stretchable is known even when none of them prints anything; the
    // code below replaces it with one that reaches lower.
    if (stretchable && !maxStretchable_) maxStretchable_ = stretchable;
    if (canGrow && object->GetSpaceUsed() > 0) {
      const Integer bottom = object->GetPrintRect().Top + object->GetSpaceUsed();
      if (bottom > lowest) lowest = bottom;
      if (stretchable && bottom > lowestStretch) {
        lowestStretch = bottom;
        maxStretchable_ = stretchable;
      }
    }
    // A section subreport breaks the page off: the walk stops at the first
    // incomplete object. The region stays incomplete, so that the objects
    // after it in the bucket print when the region goes on, not never.
    if (InSubReportBreak() && !object->GetGenerationComplete() && i < count - 1) break;
    ProcessMessages();
  }
  // The used space is measured from the region's print top: with that top at 18000 and an object
  // printed at 20000 using 5000, the bottom is 25000 and the region uses 7000. A region that
  // cannot grow never gets here with a lower bottom, so its used space is left alone.
  if (lowest > GetCurrentPosition()) {
    SetCurrentPosition(lowest);
    SetSpaceUsed(lowest - GetPrintRect().Top);
  }
}

void TppCustomRegion::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  TppStretchable::PropertiesToDrawCommand(aDrawCommand);
  auto* shape = dynamic_cast<TppDrawShape*>(aDrawCommand);
  if (!shape) return;
  shape->SetBrush(brush_.get());
  shape->SetPen(pen_.get());
  const TRect& r = GetPrintRect();
  // The frame lies inside the region: half the pen in from every side.
  const Integer half = ppToMMThousandths(utScreenPixels, false, nullptr, static_cast<Single>(pen_->GetWidth())) / 2;
  shape->SetLeft(r.Left + half);
  shape->SetTop(r.Top + half);
  // Half the pen comes off on both sides, so a width of 10000 with a half pen of 130 gives 9740. A
  // pen wider than the region would make the size negative, hence the limit at 0.
  shape->SetWidth(std::max<Integer>(r.Width() - 2 * half, 0));
  shape->SetHeight(std::max<Integer>(r.Height() - 2 * half, 0));
  shape->SetShapeType(stRectangle);
  // A quarter of the shorter side, taken from the full rectangle: 20000 by 8000 gives 2000 for
  // both directions.
  const Integer corner = std::min(r.Width(), r.Height()) / 4;
  shape->SetXCornerRound(corner);
  shape->SetYCornerRound(corner);
}

// ---- script bridge and registration ----------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppCustomRegionRTTI, TraTppStretchableRTTI, nullptr)

const TraMemberTable& TraTppCustomRegionRTTI::Members() {
  using M = TppCustomRegion;
  // Built at the first call and shared from then on. The parameter names declared for Objects must
  // match those read in its getter; an index outside the list yields a null object.
  static const TraMemberTable table =
      TraMembersOf<M>()
          .Property("Brush", &M::GetBrush, &M::SetBrush).Listed()
          .Property("Pen", &M::GetPen, &M::SetPen).Listed()
          .Property("ObjectCount", &M::GetObjectCount).Listed()
          .ArrayProperty("Objects",
                         [](TraParamList& p) {
                           p.DeclareParam("Index", rkInteger);
                           p.DeclareParam("Result", rkObject, TppComponent::StaticClass());
                         },
                         [](M& m, TraParamList& p) {
                           TppComponent* object = m.GetObject(TraParamValue<Integer>(p, "Index"));
                           p.StoreParamValue("Result", TraValue(static_cast<TObject*>(object)));
                         })
          .Listed()
          .Property("MaxStretchable", &M::GetMaxStretchable).Listed()
          .Property("ParentWidth", &M::GetParentWidth, &M::SetParentWidth).Listed()
          .Table();
  return table;
}

namespace {
// The region streams by name through its palette registration (ppPalette).
const TraRegistration<TraTppCustomRegionRTTI> gRegionRegistration;
}  // namespace
