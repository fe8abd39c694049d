/*
 * Keeps the state of one report group while a report generates: it compares the break value from
 * record to record, tells listeners when a break begins and ends, and tracks the run's pages.
 * InitializeBreak sets the starting values, CheckBreak compares and calls BeginBreak, and EndBreak
 * closes the run and counts it. Page state travels through fixed-layout cache records, so that
 * going back to a page restores the group as it was there. A second, private cache holds a
 * one-slot snapshot of the report's cacheables, from which a keep-together run can be rolled back.
 * The rest links the group to its report, bands, pipeline and break text, and streams it with
 * conversion of older layouts.
 */
#include "report/generation/core/ppClassGroup.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/TextUtils.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/StringLists.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppBandsGroup.h"
#include "report/generation/core/ppClass.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppCustomEngine.h"
#include "report/generation/core/ppCustomReport.h"
#include "report/model/ppDB.h"
#include "report/model/ppFieldProperties.h"
#include "report/model/scripting/ppRTTIMembers.h"
#include "report/model/types/ppUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/model/types/ppUtilsUnits.h"
#include "report/output/pages/ppPage.h"

namespace {

// Page-state record offsets of a group.
constexpr Integer kFirstPageNoAt = 0;
// The offsets are a layout shared by WriteRecord and ReadRecord. Integers sit at 0, 4, 12 and 16
// and flags at 8 and 21, so GroupRecordSize has to reach past offset 21.
constexpr Integer kLastPageNoAt = 4;
constexpr Integer kBreakingAt = 8;
constexpr Integer kBreakNoAt = 12;
constexpr Integer kFirstColumnAt = 16;
constexpr Integer kKeptTogetherAt = 21;

// Set while a keep-together cache saves or restores the report's
// cacheables: the groups then do not take that cache for the page cache.
// A report generates on one thread, and a background print may generate
// another at the same time: the transfer in progress is the thread's own.
thread_local int keepTogetherTransfer = 0;

// A cacheable is bound to one cache manager's stream at a time: a
// keep-together transfer binds the report's cacheables to the group's own
// cache, so their page-cache bindings are put back when it ends.
class KeepTogetherTransfer {
 public:
  // Takes down where each cacheable of the report is bound now, before the caller lets the
  // keep-together cache rebind them. With a null report there is nothing to take down, but the
  // counter is raised all the same.
  explicit KeepTogetherTransfer(TppCustomReport* aReport) {
    // A counter and not a flag: if one transfer runs inside another, the inner one's end must not
    // make the groups believe that the page cache is bound again.
    ++keepTogetherTransfer;
    if (aReport) aReport->GetCacheables(objects_);
    for (TppCacheable* c : objects_) {
      bindings_.push_back({c->GetCacheStream(), c->GetCacheCount(), c->GetCachePosition(), c->GetCachePageCount()});
      // A freed object must not be touched when the bindings are put back.
      links_->AddNotify(c);
    }
  }
  // Runs when the caller's block ends, also when a cache call throws, so the page-cache bindings
  // come back on that path too.
  ~KeepTogetherTransfer() {
    for (size_t i = 0; i < objects_.size(); ++i) {
      TppCacheable* c = objects_[i];
      // The stored pointer may belong to an object freed meanwhile. Holds compares addresses and
      // does not follow the pointer, so the test comes before the first call on c.
      if (!links_->Holds(c)) continue;
      c->SetCacheStream(bindings_[i].Stream);
      c->SetCacheCount(bindings_[i].Count);
      c->SetCachePosition(bindings_[i].Position);
      c->SetCachePageCount(bindings_[i].PageCount);
    }
    links_->Free();
    // Lowered last: until the bindings are back, a group must not record its binding as that of
    // the page cache.
    --keepTogetherTransfer;
  }
  // A copy would put the bindings back twice and lower the counter twice for one raise.
  KeepTogetherTransfer(const KeepTogetherTransfer&) = delete;
  KeepTogetherTransfer& operator=(const KeepTogetherTransfer&) = delete;

 private:
  struct Binding {
    TStream* Stream;
    Integer Count;
    Integer Position;
    Integer PageCount;
  };
  // Hears of freed objects through its notify links.
  class Links : public TppCommunicator {
   public:
    Links() : TppCommunicator(nullptr) {}
    // A link that is still listed means the object is still alive. The search is linear, so
    // putting back n cacheables takes on the order of n * n comparisons.
    bool Holds(const TppCommunicator* aObject) const {
      for (Integer i = 0; i < GetNotifyLinkCount(); ++i)
        if (GetNotifyLink(i) == aObject) return true;
      return false;
    }
  };
  // Runs parallel to bindings_: entry i of one belongs to entry i of the other, so both must be
  // filled in the same loop.
  std::vector<TppCacheable*> objects_;
  std::vector<Binding> bindings_;
  Links* links_ = new Links;
};

// The display name of field aName of aPipeline: its alias when it has one.
std::string FieldDisplayName(TppDataPipeline* aPipeline, const std::string& aName) {
  // Names are compared without regard to case. A matching field with an empty alias does not end
  // the search, and if nothing better turns up the field name itself is returned.
  if (!aPipeline) return aName;
  try {
    const Integer count = aPipeline->GetFieldCount();
    for (Integer i = 0; i < count; ++i) {
      TppField* f = aPipeline->GetField(i);
      if (f && SameText(f->GetFieldName(), aName) && !f->GetFieldAlias().empty()) return f->GetFieldAlias();
    }
  } catch (const Exception&) {
    // A pipeline that cannot list its fields shows the field name.
  }
  return aName;
}

}  // namespace

FOLIAN_IMPLEMENT_CLASS(TppGroup, TppCacheable, [](TClassBuilder<TppGroup>& b) {
  using T = TppGroup;
  b.Property("Tag", &T::GetTag, &T::SetTag).Default(0);
  b.Property("AfterGroupBreak", &T::GetAfterGroupBreak, &T::SetAfterGroupBreak);
  b.Property("BeforeGroupBreak", &T::GetBeforeGroupBreak, &T::SetBeforeGroupBreak);
  b.Property("BreakName", &T::GetBreakName, &T::SetBreakName);
  b.Property("BreakType", &T::GetBreakType, &T::SetBreakType).Default(btDataField);
  b.Property("DataPipeline", &T::GetDataPipeline, &T::SetDataPipeline);
  b.Property("HeaderForOrphanedFooter", &T::GetHeaderForOrphanedFooter, &T::SetHeaderForOrphanedFooter).Default(1);
  // GetKeepTogether is overloaded, so the cast names the const version; without it the member
  // pointer would be ambiguous.
  b.Property("KeepTogether", static_cast<bool (T::*)() const>(&T::GetKeepTogether), &T::SetKeepTogether).Default(0);
  b.Property("OnGetBreakValue", &T::GetOnGetBreakValue, &T::SetOnGetBreakValue);
  b.Property("OutlineSettings", &T::GetOutlineSettings, &T::SetOutlineSettings);
  b.Property("NewColumn", &T::GetNewColumn, &T::SetNewColumn).Default(0);
  b.Property("NewPage", &T::GetNewPage, &T::SetNewPage).Default(0);
  // The thresholds travel as mmNewColumnThreshold / mmNewPageThreshold.
  b.Property("NewColumnThreshold", &T::GetNewColumnThreshold, &T::SetNewColumnThreshold).NotStored();
  b.Property("NewPageThreshold", &T::GetNewPageThreshold, &T::SetNewPageThreshold).NotStored();
  b.Property("ResetPageNo", &T::GetResetPageNo, &T::SetResetPageNo).Default(0);
  b.Property("ReprintOnSubsequentColumn", &T::GetReprintOnSubsequentColumn, &T::SetReprintOnSubsequentColumn)
      .Default(1);
  b.Property("ReprintOnSubsequentPage", &T::GetReprintOnSubsequentPage, &T::SetReprintOnSubsequentPage).Default(1);
  b.Property("UserName", &T::GetUserName, [](T* t, const std::string& v) { t->SetUserName(v); });
})

// ---- construction ------------------------------------------------------------------------------------

TppGroup::TppGroup(TComponent* aOwner)
    : TppCacheable(aOwner), outlineSettings_(std::make_unique<TppOutlineSettings>(this)) {
  // Must be the size that the group's TppCacheRecord objects are built with, as they are stored
  // and fetched through this setting.
  SetCacheRecordSize(GroupRecordSize);
}

// The order matters: the keep-together cache goes while the report is still linked, then the links
// to pipeline, break text and report, and the bands last. Members are cleared before their objects
// are released, so a call that comes back into the group meanwhile finds nothing left to release.
TppGroup::~TppGroup() {
  FreeKeepTogetherCache();
  if (TppPage* page = keepTogetherPage_.release()) page->Free();
  if (TppDataPipeline* pipeline = dataPipeline_) {
    dataPipeline_ = nullptr;
    RemoveNotify(pipeline);
  }
  LeaveBreakList();
  SetReport(nullptr);
  // SetReport(nullptr) has already taken the bands out of the report. The group frees them itself,
  // and BandUnlinked arriving from there would find the slot empty and do nothing.
  if (TppGroupHeaderBand* header = headerBand_) {
    headerBand_ = nullptr;
    header->Free();
  }
  if (TppGroupFooterBand* footer = footerBand_) {
    footerBand_ = nullptr;
    footer->Free();
  }
  outlineSettings_.reset();
}

// ---- helpers --------------------------------------------------------------------------------------------

void TppGroup::FreeKeepTogetherCache() {
  // The member is cleared and the notify link removed before the manager is freed, so its removal
  // does not come back through Notify. Calling this without a cache does nothing.
  if (TppCacheManager* manager = keepTogetherCache_) {
    keepTogetherCache_ = nullptr;
    RemoveNotify(manager);
    manager->Free();
  }
}

bool TppGroup::IsReadingOrLoading() const {
  const TComponentState s = ComponentState();
  return s.Contains(csReading) || s.Contains(csLoading);
}

void TppGroup::ResetReport() {
  if (report_) report_->Reset();
}

TppCustomEngine* TppGroup::GetEngine() const { return report_ ? report_->GetEngine() : nullptr; }

// ---- structure ---------------------------------------------------------------------------------------------

void TppGroup::SetReport(TppCustomReport* aReport) {
  // Also ends recursion: report_ is changed before RemoveGroup and AddGroup are called, so a
  // SetReport call coming back from them with the same report returns here.
  if (aReport == report_) return;
  if (TppCustomReport* old = report_) {
    // The keep-together cache belongs to the report's cacheables.
    FreeKeepTogetherCache();
    report_ = nullptr;
    RemoveNotify(old);
    if (headerBand_) headerBand_->SetReport(nullptr);
    if (footerBand_) footerBand_->SetReport(nullptr);
    old->RemoveGroup(this);
  }
  report_ = aReport;
  if (!report_) return;
  AddNotify(report_);
  // The group is listed first: its bands sort by the group's index.
  report_->AddGroup(this);
  if (headerBand_) headerBand_->SetReport(report_);
  if (footerBand_) footerBand_->SetReport(report_);
  // The thresholds are shown in these units, so they follow the report the group joins. A group
  // taken out of its report keeps the last units.
  units_ = report_->GetUnits();
  RefreshBandCaptions();
}

namespace {

// Puts aBand in aSlot of aGroup: the band there before leaves the report and
// the group, the new one joins both.
template <class B>
void LinkGroupBand(TppGroup* aGroup, B*& aSlot, B* aBand, TppCustomReport* aReport) {
  // A band already in its slot needs no work. As the slot is filled before SetGroup is called, a
  // BandLinked call that comes back for the same band stops here instead of looping.
  if (aBand == aSlot) return;
  B* old = aSlot;
  aSlot = aBand;
  if (old) {
    old->SetReport(nullptr);
    // The old band may have been given to another group by now; its group is cleared only while it
    // still names this one.
    if (old->GetGroup() == aGroup) old->SetGroup(nullptr);
  }
  // A null band just empties the slot, once the old band has been detached.
  if (!aBand) return;
  if (aBand->GetGroup() != aGroup) aBand->SetGroup(aGroup);
  aBand->SetReport(aReport);
}

}  // namespace

void TppGroup::SetHeaderBand(TppGroupHeaderBand* aBand) { LinkGroupBand(this, headerBand_, aBand, report_); }

void TppGroup::SetFooterBand(TppGroupFooterBand* aBand) { LinkGroupBand(this, footerBand_, aBand, report_); }

// The entry from the band's side: the band's actual class picks the slot. A band that is neither a
// group header nor a group footer is ignored.
void TppGroup::BandLinked(TppBand* aBand) {
  if (auto* header = dynamic_cast<TppGroupHeaderBand*>(aBand)) SetHeaderBand(header);
  else if (auto* footer = dynamic_cast<TppGroupFooterBand*>(aBand)) SetFooterBand(footer);
}

// The counterpart of BandLinked. It empties the slot and takes the band out of the report; a band
// that is in neither slot is left untouched.
void TppGroup::BandUnlinked(TppBand* aBand) {
  if (!aBand) return;
  if (aBand == headerBand_) headerBand_ = nullptr;
  else if (aBand == footerBand_) footerBand_ = nullptr;
  else return;
  aBand->SetReport(nullptr);
}

// Zero-based position among the report's groups, or -1 without a report. It changes when groups
// are moved, so it should not be kept as an identity.
Integer TppGroup::GetGroupNo() const { return report_ ? report_->IndexOfGroup(this) : -1; }

void TppGroup::RefreshBandCaptions() {
  if (headerBand_) headerBand_->UpdateCaption();
  if (footerBand_) footerBand_->UpdateCaption();
}

void TppGroup::NotifyBandsMoved() {
  if (!report_) return;
  if (headerBand_) headerBand_->NotifyDesigner(1153, report_);
  if (footerBand_) footerBand_->NotifyDesigner(1153, report_);
}

TComponent* TppGroup::GetParentComponent() const { return report_; }

// A parent that is not a report is ignored, which leaves the group where it was.
void TppGroup::SetParentComponent(TComponent* aValue) {
  if (auto* report = dynamic_cast<TppCustomReport*>(aValue)) SetReport(report);
}

void TppGroup::GetChildren(const TGetChildProc& aProc, TComponent* /*aRoot*/) {
  if (headerBand_) aProc(headerBand_);
  if (footerBand_) aProc(footerBand_);
}

void TppGroup::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCacheable::Notify(aCommunicator, aOperation);
  if (!aCommunicator) return;
  // The pipeline is dealt with apart from the others, since a change of its data matters as much
  // as its removal: both make the pages generated so far out of date.
  if (aCommunicator == dataPipeline_) {
    if (aOperation == noRemove) {
      dataPipeline_ = nullptr;
      ResetReport();
    } else if (aOperation == noDataChange) {
      ResetReport();
    }
    return;
  }
  if (aOperation != noRemove) return;
  if (aCommunicator == report_) {
    // The report goes: its cacheables' keep-together cache goes first.
    FreeKeepTogetherCache();
    // Set directly and not through SetReport, which would call back into a report that is going
    // away.
    report_ = nullptr;
  }
  // The text is going, so the pointer is just dropped; LeaveBreakList would call RemoveBreakGroup
  // on it.
  if (aCommunicator == breakListText_) breakListText_ = nullptr;
  if (aCommunicator == keepTogetherCache_) keepTogetherCache_ = nullptr;
}

// ---- settings ------------------------------------------------------------------------------------------------

void TppGroup::SetBreakType(TppBreakType aValue) {
  if (aValue == breakType_) return;
  // A layout being read has no report yet; otherwise the report must not be printing.
  if (!IsReadingOrLoading() && (!report_ || report_->GetPrinting())) return;
  // Membership in a text's break list belongs to the btCustomField type alone, so it ends with
  // that type. LeaveBreakList works from the stored pointer and does not need breakName_.
  if (breakType_ == btCustomField) LeaveBreakList();
  breakType_ = aValue;
  ResetReport();
  RefreshBandCaptions();
}

// Walks the bands in order and returns the first text whose name matches exactly, case included.
// Returns null without a report, for an empty name or when there is no such text.
TppCustomText* TppGroup::FindBreakText(const std::string& aName) const {
  if (!report_ || aName.empty()) return nullptr;
  for (Integer b = 0; b < report_->GetBandCount(); ++b) {
    TppBand* band = report_->GetBand(b);
    for (Integer i = 0; i < band->GetObjectCount(); ++i)
      if (auto* text = dynamic_cast<TppCustomText*>(band->GetObject(i)); text && text->GetName() == aName)
        return text;
  }
  return nullptr;
}

TppComponent* TppGroup::GetBreakComponent() const {
  return breakType_ == btCustomField ? FindBreakText(breakName_) : nullptr;
}

// Undoes JoinBreakList: both the text's list entry and the notify link go. May be called when the
// group is in no list.
void TppGroup::LeaveBreakList() {
  if (TppCustomText* text = breakListText_) {
    breakListText_ = nullptr;
    text->RemoveBreakGroup(this);
    RemoveNotify(text);
  }
}

// Brings the list membership in line with breakName_. The old text is left before the new one is
// joined, so the group is in one list at most; a name that finds no text leaves it in none.
void TppGroup::JoinBreakList() {
  TppCustomText* text = FindBreakText(breakName_);
  if (text == breakListText_) return;
  LeaveBreakList();
  if (!text) return;
  breakListText_ = text;
  text->AddBreakGroup(this);
  AddNotify(text);
}

void TppGroup::SetBreakName(const std::string& aValue) {
  if (aValue == breakName_) return;
  // While a layout is being read the named text may not exist yet, so the name is stored unchecked
  // and Loaded joins the list later. A data field name is not checked here either; CheckBreakField
  // does that during generation.
  if (IsReadingOrLoading() || breakType_ == btDataField) {
    breakName_ = aValue;
  } else {
    LeaveBreakList();
    breakName_ = aValue;
    // An unknown text name is not kept.
    if (FindBreakText(breakName_)) JoinBreakList();
    else breakName_.clear();
  }
  ResetReport();
  RefreshBandCaptions();
}

// Keeps the reference by name valid after the text is renamed. The list membership holds a
// pointer, so it needs no change, and the report is not reset because the break values stay the
// same.
void TppGroup::BreakComponentRenamed(const std::string& aOldName, const std::string& aNewName) {
  if (breakType_ != btCustomField || breakName_ != aOldName) return;
  breakName_ = aNewName;
  RefreshBandCaptions();
}

void TppGroup::SetDataPipeline(TppDataPipeline* aValue) {
  if (aValue == dataPipeline_) return;
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = aValue;
  if (dataPipeline_) AddNotify(dataPipeline_);
  // Sent once the new pipeline is in place, so a listener that asks the group for its pipeline
  // gets the new one.
  SendNotify(this, noDataChange);
  ResetReport();
  RefreshBandCaptions();
}

void TppGroup::SetNewPage(bool aValue) {
  newPage_ = aValue;
  // A run cannot both start a new page or column and be kept together. Whichever is switched on
  // last wins: with keepTogether_ set, SetNewPage(true) clears it, and SetKeepTogether(true)
  // clears both newPage_ and newColumn_. Switching one off leaves the others alone.
  if (aValue) keepTogether_ = false;
  if (!IsReadingOrLoading()) ResetReport();
}

void TppGroup::SetNewColumn(bool aValue) {
  newColumn_ = aValue;
  if (aValue) keepTogether_ = false;
  ResetReport();
}

void TppGroup::SetKeepTogether(bool aValue) {
  keepTogether_ = aValue;
  if (aValue) {
    // Cleared in the fields directly, so that the change as a whole resets the report once.
    newPage_ = false;
    newColumn_ = false;
  }
  ResetReport();
}

void TppGroup::SetHeaderForOrphanedFooter(bool aValue) {
  headerForOrphanedFooter_ = aValue;
  ResetReport();
}

void TppGroup::SetReprintOnSubsequentPage(bool aValue) {
  reprintOnSubsequentPage_ = aValue;
  ResetReport();
}

void TppGroup::SetReprintOnSubsequentColumn(bool aValue) {
  reprintOnSubsequentColumn_ = aValue;
  ResetReport();
}

void TppGroup::SetResetPageNo(bool aValue) {
  resetPageNo_ = aValue;
  ResetReport();
}

void TppGroup::SetmmNewPageThreshold(Integer aValue) {
  mmNewPageThreshold_ = aValue;
  ResetReport();
}

void TppGroup::SetmmNewColumnThreshold(Integer aValue) {
  mmNewColumnThreshold_ = aValue;
  ResetReport();
}

namespace {
// The printer is passed on only for printer pixels, whose size depends on it; for other units, or
// without a report, it is null.
TObject* UnitPrinterOf(TppCustomReport* aReport, TppUnitType aUnits) {
  return aUnits == utPrinterPixels && aReport ? static_cast<TObject*>(aReport->GetPrinter()) : nullptr;
}
}  // namespace

// A view of the stored mmNewPageThreshold_ in the current units. Changing the units changes what
// this returns, not the threshold itself.
Single TppGroup::GetNewPageThreshold() const {
  return ppFromMMThousandths(mmNewPageThreshold_, units_, true, UnitPrinterOf(report_, units_));
}

void TppGroup::SetNewPageThreshold(Single aValue) {
  if (ComponentState().Contains(csReading)) {
    // Only older layouts carry it; ConvertVersion converts it.
    rawNewPageThreshold_ = aValue;
    // Tells ConvertVersion that the layout did carry a raw value; without the mark the threshold
    // of an older layout becomes 0.
    rawNewPageThresholdRead_ = true;
    return;
  }
  SetmmNewPageThreshold(ppToMMThousandths(units_, true, UnitPrinterOf(report_, units_), aValue));
}

Single TppGroup::GetNewColumnThreshold() const {
  return ppFromMMThousandths(mmNewColumnThreshold_, units_, true, UnitPrinterOf(report_, units_));
}

void TppGroup::SetNewColumnThreshold(Single aValue) {
  SetmmNewColumnThreshold(ppToMMThousandths(units_, true, UnitPrinterOf(report_, units_), aValue));
}

// Copies the settings into the group's own object, so the caller keeps aValue. A null value
// changes nothing.
void TppGroup::SetOutlineSettings(TppOutlineSettings* aValue) {
  if (aValue) outlineSettings_->Assign(aValue);
}

// ---- break value ---------------------------------------------------------------------------------------------

std::string TppGroup::GetCurrentValue() { return CurrentValue(nullptr); }

// The value is built in stages: the stored break value, then the field or text in its place, then
// the handler, then the event listeners. With "A" stored and the pipeline closed, the handler is
// given "A". aNames is a field list fetched just before; when it is null the pipeline itself is
// asked for the field. breakValue_ is not changed here.
std::string TppGroup::CurrentValue(const TStringList* aNames) {
  std::string value = breakValue_;
  if (breakType_ == btDataField) {
    // A closed pipeline or a field it does not have leaves the stored value.
    if (dataPipeline_ && dataPipeline_->Active() &&
        (aNames ? aNames->IndexOf(breakName_) : dataPipeline_->IndexOfFieldName(breakName_)) >= 0)
      value = dataPipeline_->GetFieldAsString(breakName_);
  } else if (TppCustomText* text = FindBreakText(breakName_)) {
    value = text->GetText();
  }
  if (onGetBreakValue_) onGetBreakValue_(this, value);
  // Without a listener the parameter list need not be built, which matters as this runs for record
  // after record.
  if (!ppEventHeard(*this, evGetBreakValue)) return value;
  std::unique_ptr<TraParamList> params = ppCreateEventParamList(this, "OnGetBreakValue");
  // The parameter is bound to the address of the local value, so what a listener writes there is
  // what gets returned. The event must therefore be sent before this function returns.
  if (params) params->BindParam(params->IndexOfParam("BreakValue"), &value);
  SendEventNotify(this, evGetBreakValue, params.get());
  return value;
}

// Returns true when aNames was filled and may be used by CurrentValue. It applies only to data
// field breaks of a generating report with an open pipeline; otherwise it returns false and
// reports no error.
bool TppGroup::CheckBreakField(TStringList& aNames) {
  if (breakType_ != btDataField || !dataPipeline_ || !report_) return false;
  TppCustomEngine* engine = report_->GetEngine();
  if (!engine || !engine->GetGenerating() || !dataPipeline_->Active()) return false;
  if (!dataPipeline_->GetFieldNames(&aNames)) return false;
  // An empty list proves nothing about the field, so it is not reported as missing. CurrentValue
  // then finds no index in it and keeps the stored value.
  if (aNames.GetCount() == 0 || aNames.IndexOf(breakName_) >= 0) return true;
  // The report's error handling may run the application's code, which may
  // change the pipeline: its names are listed again.
  report_->HandleGenerationError(
      EPrintError("Group break field " + breakName_ + " not found in " + dataPipeline_->GetUserName() + "."));
  return false;
}

// After a reported error the fetched names are not used again: CurrentValue gets null and asks the
// pipeline afresh.
std::string TppGroup::CheckedCurrentValue() {
  TStringList names;
  const bool listed = CheckBreakField(names);
  return CurrentValue(listed ? &names : nullptr);
}

void TppGroup::InitializeBreak() {
  breakNo_ = 0;
  firstPageNo_ = 1;
  lastPageNo_ = 1;
  firstColumn_ = 1;
  breakValue_ = CheckedCurrentValue();
  // The prior value starts equal to the break value, so that the first record is not taken for a
  // break.
  priorValue_ = breakValue_;
  breaking_ = false;
  breakAnnounced_ = false;
  // Sent after the fields are set, so listeners that read the group see the start of the first
  // run.
  SendEventNotify(this, evDBCalcGroupBreak, nullptr);
}

// Takes the current value as the new base for comparison without starting a break: no field check,
// no event, and breaking_ stays as it is.
void TppGroup::ResetBreakValue() {
  breakValue_ = GetCurrentValue();
  priorValue_ = breakValue_;
}

bool TppGroup::CheckBreak() {
  TStringList names;
  const bool listed = CheckBreakField(names);
  // The old value is kept for PriorValue. With "East" stored and a record that gives "West",
  // priorValue_ becomes "East" and breakValue_ "West", and the break begins. If the next record
  // gives "West" again, both are "West" and the result is false.
  priorValue_ = breakValue_;
  breakValue_ = CurrentValue(listed ? &names : nullptr);
  // A pipeline without records counts as a break even when the value has not changed.
  if (breakValue_ == priorValue_ && !(dataPipeline_ && dataPipeline_->GetNoRecords())) return false;
  BeginBreak();
  return true;
}

void TppGroup::BeginBreak() {
  // The engine begins the break of a group that already detected it: the
  // calculations hear of each break once, until the break's footer or
  // header has printed.
  const bool announced = breaking_ && breakAnnounced_;
  breaking_ = true;
  breakAnnounced_ = true;
  // Done on a repeated call too: the bands are marked for printing again even when the break has
  // already been announced.
  if (headerBand_) headerBand_->SetGeneration(true);
  if (footerBand_) footerBand_->SetGeneration(true);
  if (!announced) SendEventNotify(this, evDBCalcGroupBreak, nullptr);
}

// The handler assigned in code runs before the event listeners, for the break's beginning and its
// end alike.
void TppGroup::SendBreakEvent(Integer aEventId, const TNotifyEvent& aHandler) {
  if (aHandler) aHandler(this);
  SendEventNotify(this, aEventId, nullptr);
}

void TppGroup::EndBreak() {
  // Cleared before the handlers run, so the next BeginBreak is announced again. breaking_ is left
  // as it is.
  breakAnnounced_ = false;
  SendBreakEvent(evAfterGroupBreak, afterGroupBreak_);
  TppCustomEngine* engine = GetEngine();
  // The next run may be moved again. This is done only when the engine is keeping this very group
  // together; a run of an outer or inner group leaves the flag alone.
  if (engine && engine->GetKeepTogetherGroup() == this) keptTogether_ = false;
  // Raised last, so handlers of the break's end still see the number of the run that ended. The
  // first run has number 0.
  ++breakNo_;
}

void TppGroup::CheckBeforeGroupBreak() {
  // The event belongs to the first printing of a header. A header that continues after an overflow
  // or is generated in part does not send it again, and without a header band there is no event.
  if (!headerBand_ || !headerBand_->GetGeneration() || headerBand_->GetOverFlow() ||
      headerBand_->GetPartialGeneration())
    return;
  SendBreakEvent(evBeforeGroupBreak, beforeGroupBreak_);
}

void TppGroup::DoBeforeHeader() { SendEventNotify(this, evBeforeGroupHeader, nullptr); }

void TppGroup::DoBeforeFooter() { SendEventNotify(this, evBeforeGroupFooter, nullptr); }

// ---- page numbers --------------------------------------------------------------------------------------------

namespace {
// A group in a child report counts the pages of the main report, falling back to its own report
// when there is no main one.
Integer MainAbsolutePageNo(TppCustomReport* aReport) {
  if (!aReport) return 0;
  TppCustomReport* main = aReport->GetMainReport();
  return main ? main->GetAbsolutePageNo() : aReport->GetAbsolutePageNo();
}
}  // namespace

// Numbers pages from the start of the run: with firstPageNo_ 4 and absolute page 6 this gives 6 -
// 4 + 1 = 3.
Integer TppGroup::GetPageNo() { return MainAbsolutePageNo(report_) - firstPageNo_ + 1; }

// Both ends count, so pages 4 to 6 make 3. The figure grows with UpdateLastPageNo until the run is
// complete.
Integer TppGroup::GetPageCount() { return lastPageNo_ - firstPageNo_ + 1; }

bool TppGroup::GetFirstPage() const { return MainAbsolutePageNo(report_) == firstPageNo_; }

void TppGroup::UpdateLastPageNo() {
  TppCustomEngine* engine = GetEngine();
  if (!engine) return;
  lastPageNo_ = engine->GetAbsolutePageNo();
  // The records of the pages already cached that belong to the same run
  // learn the run's first and last page. They are reached through the
  // group's own binding to the page cache (a cache that moves to files
  // meanwhile binds the group anew); not while a keep-together snapshot
  // has the group bound elsewhere.
  if (keepTogetherTransfer != 0 || !pageCache_.Stream || !GetCacheStream()) return;
  // Walks back from the last saved page and stops at the first record of another run. With pages 1
  // to 5 saved and run 2 on pages 4 and 5, those two are rewritten and page 3, from run 1, ends
  // the loop.
  for (Integer page = pageCache_.HighestPage; page >= 1; --page) {
    TppCacheRecord record(GroupRecordSize);
    WriteRecord(record);
    record.SetInteger(kBreakNoAt, breakNo_ - 1);  // a page not read does not match
    ReadCacheRecord(page, record);
    if (record.GetInteger(kBreakNoAt) != breakNo_) break;
    // The record still holds the page's own flags and column as read, so only the two page numbers
    // change when it is written back.
    record.SetInteger(kFirstPageNoAt, firstPageNo_);
    record.SetInteger(kLastPageNoAt, lastPageNo_);
    WriteCacheRecord(page, record);
  }
}

// ---- keep together ------------------------------------------------------------------------------------------

void TppGroup::InitializeKeepTogether() {
  keptTogether_ = false;
  if (!keepTogether_ || !report_) return;
  // The cache and the page copy are made on first use and reused for later generations; a group
  // that is not kept together makes neither.
  if (!keepTogetherCache_) {
    // Freed by the group, at the latest when the report goes (a cache
    // manager must not outlive the report it belongs to).
    keepTogetherCache_ = new TppCacheManager(nullptr, report_);
    AddNotify(keepTogetherCache_);
  }
  if (!keepTogetherPage_) keepTogetherPage_.reset(new TppPage(nullptr));
  if (keepTogetherTransfer == 0) {
    // The reset is done within a transfer, so bindings it changes are put back and a ClearCache
    // call on this group leaves pageCache_ alone.
    KeepTogetherTransfer transfer(report_);
    keepTogetherCache_->Reset();
  }
}

void TppGroup::SaveKeepTogetherState() {
  TppCustomEngine* engine = GetEngine();
  if (!engine) return;
  // A run that starts at the top of the page needs no move.
  if (!engine->GetContentPrinted()) keptTogether_ = true;
  // keptTogether_ allows one move per run. Without it, a run longer than a page would be taken
  // back again at the end of the next page, and generation would not get past it.
  if (!keepTogether_ || keptTogether_ || !keepTogetherCache_ || !keepTogetherPage_) return;
  {
    KeepTogetherTransfer transfer(report_);
    // The snapshot uses slot 0 only, so the one of the previous run is dropped first.
    keepTogetherCache_->Reset();
    keepTogetherCache_->SaveToCache(0);
  }
  // The cacheables do not cover what is already on the page, so the page's contents are copied as
  // well.
  if (engine->GetPage()) keepTogetherPage_->Assign(engine->GetPage());
}

void TppGroup::RestoreKeepTogether() {
  if (!keepTogether_ || keptTogether_ || !keepTogetherCache_ || !keepTogetherPage_) return;
  TppCustomEngine* engine = GetEngine();
  if (!engine) return;
  {
    KeepTogetherTransfer transfer(report_);
    // Puts the cacheables back to the state before the run, so that its records are generated
    // again on the next page.
    keepTogetherCache_->RestoreFromCache(0);
  }
  engine->RestoreBookmarks();
  // Must follow the restore: the snapshot was taken with the flag off, and ReadRecord brings that
  // value back.
  keptTogether_ = true;
  // Removes what the run had already put on the page by putting back the copy made in
  // SaveKeepTogetherState.
  if (engine->GetPage()) engine->GetPage()->Assign(keepTogetherPage_.get());
}

// ---- page state ------------------------------------------------------------------------------------------------

void TppGroup::WriteRecord(TppCacheRecord& aRecord) const {
  // Has to match ReadRecord field by field. A new field needs an offset that overlaps no other and
  // a line in both methods.
  aRecord.SetInteger(kFirstPageNoAt, firstPageNo_);
  aRecord.SetInteger(kLastPageNoAt, lastPageNo_);
  aRecord.SetBoolean(kBreakingAt, breaking_);
  aRecord.SetInteger(kBreakNoAt, breakNo_);
  aRecord.SetInteger(kFirstColumnAt, firstColumn_);
  aRecord.SetBoolean(kKeptTogetherAt, keptTogether_);
}

void TppGroup::ReadRecord(const TppCacheRecord& aRecord) {
  firstPageNo_ = aRecord.GetInteger(kFirstPageNoAt);
  lastPageNo_ = aRecord.GetInteger(kLastPageNoAt);
  breaking_ = aRecord.GetBoolean(kBreakingAt);
  breakNo_ = aRecord.GetInteger(kBreakNoAt);
  firstColumn_ = aRecord.GetInteger(kFirstColumnAt);
  keptTogether_ = aRecord.GetBoolean(kKeptTogetherAt);
}

void TppGroup::NotePageCache(Integer aPage) {
  if (keepTogetherTransfer != 0) return;
  pageCache_.Stream = GetCacheStream();
  pageCache_.Count = GetCacheCount();
  pageCache_.Position = GetCachePosition();
  // Only ever raised here: saving page 3 after page 5 leaves 5. ClearCache is what lowers it.
  if (aPage > pageCache_.HighestPage) pageCache_.HighestPage = aPage;
}

void TppGroup::SaveToCache(Integer aPage) {
  NotePageCache(aPage);
  TppCacheRecord record(GroupRecordSize);
  WriteRecord(record);
  WriteCacheRecord(aPage, record);
}

void TppGroup::RestoreFromCache(Integer aPage) {
  // Refreshes the binding but not HighestPage, since reading a page does not add one. During a
  // keep-together transfer the stream is that of the snapshot and must not be noted.
  if (keepTogetherTransfer == 0) {
    pageCache_.Stream = GetCacheStream();
    pageCache_.Count = GetCacheCount();
    pageCache_.Position = GetCachePosition();
  }
  // A page that was never saved leaves the state as it is.
  TppCacheRecord record(GroupRecordSize);
  WriteRecord(record);
  ReadCacheRecord(aPage, record);
  ReadRecord(record);
}

void TppGroup::ClearCache(Integer aPageCount) {
  TppCacheable::ClearCache(aPageCount);
  keptTogether_ = false;
  if (keepTogetherTransfer != 0) return;
  // With page 7 as the highest and the cache cut to 4 pages, UpdateLastPageNo starts from 4 and
  // does not look for records that are gone.
  pageCache_.HighestPage = std::min(pageCache_.HighestPage, aPageCount);
  // A page cache cut to nothing may free its streams next: forget it.
  if (aPageCount <= 0) pageCache_ = PageCacheBinding{};
}

// ---- descriptions ---------------------------------------------------------------------------------------------

std::string TppGroup::GetBreakText() const {
  // Without a name, a message stands in for it, worded by break type. Otherwise the field's alias
  // is preferred when a pipeline is linked.
  if (breakName_.empty()) return ppLoadStr(breakType_ == btCustomField ? kStrNoBreakComponent : kStrNoBreakField);
  return dataPipeline_ ? FieldDisplayName(dataPipeline_, breakName_) : breakName_;
}

std::string TppGroup::GetDescription() const {
  std::string source;
  if (breakType_ == btCustomField) {
    if (TppComponent* component = GetBreakComponent()) source = component->GetUserName();
  } else if (dataPipeline_) {
    source = FieldDisplayName(dataPipeline_, breakName_);
  }
  // The part after the colon stays empty when neither a break text nor a pipeline is found, and
  // the number is -1 for a group outside a report.
  return ppLoadStr(kStrGroup) + " [" + std::to_string(GetGroupNo()) + "]: " + source;
}

// ---- pipelines and conversion -----------------------------------------------------------------------------

void TppGroup::ResolveDataPipelines(const std::vector<TppDataPipeline*>& aList) {
  // Completes the link after reading, when only the pipeline's name is known. A pipeline already
  // linked is not replaced, and the first one with a matching name is taken.
  if (breakType_ != btDataField || dataPipeline_ || dataPipelineName_.empty()) return;
  for (TppDataPipeline* pipeline : aList)
    if (pipeline && SameText(pipeline->GetName(), dataPipelineName_)) {
      SetDataPipeline(pipeline);
      return;
    }
}

void TppGroup::ReplaceDataPipeline(TppDataPipeline* aPipeline, const std::string& aUserName) {
  // Matches the linked pipeline by user name, ignoring case. A null aPipeline simply unlinks it.
  if (dataPipeline_ && SameText(dataPipeline_->GetUserName(), aUserName)) SetDataPipeline(aPipeline);
}

void TppGroup::RenameDataField(const std::string& aOldName, const std::string& aNewName) {
  if (SameText(breakName_, aOldName)) {
    breakName_ = aNewName;
    RefreshBandCaptions();
  }
}

// Works on the fields directly, so conversion neither resets the report nor lets one setting
// switch off another. The version limits overlap: a layout of version 1200 goes through both
// steps, one of 2000 through the second only.
void TppGroup::ConvertVersion(Integer aVersion) {
  if (aVersion < 1270 && !legacyFieldName_.empty()) breakName_ = legacyFieldName_;
  if (report_ && aVersion <= 2096) {
    newColumn_ = newPage_;
    // A layout without ReprintOnSubsequent ends up with false, although the two newer properties
    // default to 1.
    const bool reprint = legacyReprintRead_ && legacyReprint_;
    reprintOnSubsequentPage_ = reprint;
    reprintOnSubsequentColumn_ = reprint;
    // The raw number is in the report's units, so it can be converted only now that the report is
    // known. One old threshold serves for both pages and columns.
    const Integer threshold =
        rawNewPageThresholdRead_
            ? ppToMMThousandths(report_->GetUnits(), true, UnitPrinterOf(report_, report_->GetUnits()),
                                rawNewPageThreshold_)
            : 0;
    mmNewPageThreshold_ = threshold;
    mmNewColumnThreshold_ = threshold;
  }
}

// ---- outline -------------------------------------------------------------------------------------------------

void TppGroup::GetOutlineChildren(std::vector<IppOutlineParticipant*>& aList) const {
  aList.clear();
  if (!report_) return;
  // Each group has the next inner group as its child. With three groups, group 0 yields group 1,
  // while group 2 is the last and yields the detail band's subreports that take part in the
  // outline. A group not listed in the report gets 0 here, which the test for next > 0 rejects.
  const Integer next = GetGroupNo() + 1;
  if (next > 0 && next < report_->GetGroupCount()) {
    aList.push_back(report_->GetGroup(next));
    return;
  }
  if (TppBand* detail = report_->GetBandOfType(btDetail)) {
    std::vector<TppComponent*> subReports;
    detail->GetSubReports(subReports);
    for (TppComponent* subReport : subReports)
      if (auto* participant = dynamic_cast<IppOutlineParticipant*>(subReport)) aList.push_back(participant);
  }
}

IppOutlineParticipant* TppGroup::GetOutlineParent() const {
  // Searched from the main report down: the first group of a child report
  // hangs under its subreport.
  if (!report_) return nullptr;
  TppCustomReport* main = report_->GetMainReport();
  return TppCustomReport::FindOutlineParent(dynamic_cast<IppOutlineParticipant*>(main ? main : report_), this);
}

TClass TppGroup::GetNodeCreatorClass() const { return ppOutlineGroupNodeCreatorClass(); }

void TppGroup::OutlineSettingsChanged() { ResetReport(); }

TppBand* TppGroup::GetOutlineHeaderBand() { return headerBand_; }

TppBand* TppGroup::GetOutlineFooterBand() { return footerBand_; }

TppBand* TppGroup::GetOutlineDetailBand() { return report_ ? report_->GetBandOfType(btDetail) : nullptr; }

bool TppGroup::GetFooterOverFlow() { return footerBand_ && footerBand_->GetOverFlow(); }

// ---- streaming -----------------------------------------------------------------------------------------------

void TppGroup::DefineProperties(TFiler& aFiler) {
  TppCacheable::DefineProperties(aFiler);
  // When there is an ancestor to compare with, a value is written only if it differs from the
  // ancestor's; without one it is written always.
  const auto* ancestor = dynamic_cast<const TppGroup*>(aFiler.Ancestor);
  const std::string pipelineName = dataPipeline_ ? dataPipeline_->GetName() : std::string();
  const std::string ancestorPipelineName =
      ancestor && ancestor->dataPipeline_ ? ancestor->dataPipeline_->GetName() : std::string();
  aFiler.DefineProperty(
      "mmNewColumnThreshold", [this](TReader& r) { mmNewColumnThreshold_ = ppReadIntegerValue(r); },
      [this](TWriter& w) { w.WriteInteger(mmNewColumnThreshold_); },
      !ancestor || ancestor->mmNewColumnThreshold_ != mmNewColumnThreshold_);
  aFiler.DefineProperty(
      "mmNewPageThreshold", [this](TReader& r) { mmNewPageThreshold_ = ppReadIntegerValue(r); },
      [this](TWriter& w) { w.WriteInteger(mmNewPageThreshold_); },
      !ancestor || ancestor->mmNewPageThreshold_ != mmNewPageThreshold_);
  // The pipeline is stored by name. On reading, the name waits in dataPipelineName_ until
  // ResolveDataPipelines finds the pipeline.
  aFiler.DefineProperty(
      "DataPipelineName", [this](TReader& r) { dataPipelineName_ = r.ReadString(); },
      [pipelineName](TWriter& w) { w.WriteString(pipelineName); },
      !ancestor || ancestorPipelineName != pipelineName);
  // Values of older layouts.
  aFiler.DefineProperty("FieldName", [this](TReader& r) { legacyFieldName_ = r.ReadString(); }, nullptr, false);
  // Read but not written. The value and the mark that it was present are kept for ConvertVersion,
  // which needs to tell a missing entry from one that was read.
  aFiler.DefineProperty(
      "ReprintOnSubsequent",
      [this](TReader& r) {
        legacyReprint_ = r.ReadBoolean();
        legacyReprintRead_ = true;
      },
      nullptr, false);
  // Left and Top are read and dropped: the value has to be taken from the stream so that the next
  // property is read from the right place.
  aFiler.DefineProperty("Left", [](TReader& r) { ppReadIntegerValue(r); }, nullptr, false);
  aFiler.DefineProperty("Top", [](TReader& r) { ppReadIntegerValue(r); }, nullptr, false);
}

void TppGroup::Loaded() {
  TppCacheable::Loaded();
  // SetBreakName only stores the name while loading, so the text's break list is joined here,
  // after the inherited part has finished.
  if (breakType_ == btCustomField) JoinBreakList();
}

// ---- script bridge -----------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TraTppGroupRTTI, TraTppRelativeRTTI, nullptr)

// BreakComponent is found by name, never assigned: a write of an object
// goes on to the inherited wrappers, which refuse it.
const TraMemberTable& TraTppGroupRTTI::Members() {
  using G = TppGroup;
  // Built once, on the first call. An entry without a setter gives scripts a getter alone.
  // BreakValue returns the stored value, while CurrentValue works it out anew and so runs the
  // break value handlers. Index and GroupNo give the same number, Position reads as 0, and
  // ResetPageNo writes through SetResetPageNoValue, not the setter used for streaming.
  static const TraMemberTable table =
      TraMembersOf<G>()
          .Event("AfterGroupBreak", evAfterGroupBreak).Listed()
          .Event("BeforeGroupBreak", evBeforeGroupBreak).Listed()
          .Event("BeforeHeader", evBeforeGroupHeader).Listed()
          .Event("BeforeFooter", evBeforeGroupFooter).Listed()
          .Event("OnGetBreakValue", evGetBreakValue,
                 [](TraParamList& p) { p.DeclareParam("BreakValue", rkString, nullptr, {}, false, true); })
          .Listed()
          .Property("BreakComponent", &G::GetBreakComponent).InheritedWrite()
          .Property("Breaking", &G::GetBreaking)
          .Property("BreakName", &G::GetBreakName, &G::SetBreakName)
          .Property("BreakNo", &G::GetBreakNo).Listed()
          .Property("BreakType", &G::GetBreakType, &G::SetBreakType)
          .Property("BreakValue", [](const G& g) { return g.GetBreakValue(); })
          .Property("CurrentValue", &G::GetCurrentValue)
          .Property("Description", &G::GetDescription)
          .Property("PriorValue", &G::GetPriorValue)
          .Property("DataPipeline", &G::GetDataPipeline, &G::SetDataPipeline)
          .Property("FirstColumn", &G::GetFirstColumn)
          .Property("FirstPageNo", &G::GetFirstPageNo)
          .Property("GroupNo", &G::GetGroupNo)
          .Property("Index", &G::GetGroupNo)
          .Property("LastPageNo", &G::GetLastPageNo)
          .Property("mmNewColumnThreshold", &G::GetmmNewColumnThreshold)
          .Property("mmNewPageThreshold", &G::GetmmNewPageThreshold)
          .Property("PageNo", &G::GetPageNo)
          .Property("PageCount", &G::GetPageCount)
          .Property("Position", [](G&) { return Integer{0}; })
          .Property("FirstPage", &G::GetFirstPage).Listed()
          .Property("KeptTogether", [](const G& g) { return g.GetKeptTogether(); })
          .Property("NewColumn", &G::GetNewColumn, &G::SetNewColumn)
          .Property("FooterBand", [](G& g) -> TppBand* { return g.GetFooterBand(); }).Listed()
          .Property("HeaderBand", [](G& g) -> TppBand* { return g.GetHeaderBand(); }).Listed()
          .Property("HeaderForOrphanedFooter", &G::GetHeaderForOrphanedFooter, &G::SetHeaderForOrphanedFooter)
          .Property("KeepTogether", [](const G& g) { return g.GetKeepTogether(); }, &G::SetKeepTogether)
          .Property("NewPage", &G::GetNewPage, &G::SetNewPage)
          .Property("ReprintOnSubsequentColumn", &G::GetReprintOnSubsequentColumn, &G::SetReprintOnSubsequentColumn)
          .Property("ReprintOnSubsequentPage", &G::GetReprintOnSubsequentPage, &G::SetReprintOnSubsequentPage)
          .Property("ResetPageNo", &G::GetResetPageNo, &G::SetResetPageNoValue)
          .Property("NewColumnThreshold", &G::GetNewColumnThreshold, &G::SetNewColumnThreshold)
          .Property("NewPageThreshold", &G::GetNewPageThreshold, &G::SetNewPageThreshold)
          .Property("Report", &G::GetReport, &G::SetReport).Listed()
          .Property("Units", &G::GetUnits, &G::SetUnits)
          .Table();
  return table;
}

// ---- unit registration -------------------------------------------------------------------------------------

namespace {
// Registers the class when the program or library is loaded and takes it out again on unload,
// through the life of one static object.
struct TppGroupRegistration {
  TppGroupRegistration() { RegisterClasses({TppGroup::StaticClass()}); }
  ~TppGroupRegistration() { UnRegisterClass(TppGroup::StaticClass()); }
} groupRegistration;
// Statics of one source file are built in order and destroyed in reverse, so the script wrapper is
// registered after the group class and goes before it.
const TraRegistration<TraTppGroupRTTI> groupRTTIRegistration;
}  // namespace
