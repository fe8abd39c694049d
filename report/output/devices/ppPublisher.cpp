#include "report/output/devices/ppPublisher.h"

#include <algorithm>

#include "platform/core/Conversions.h"
#include "platform/core/TextUtils.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/devices/ppDevice.h"
#include "report/output/pages/ppPage.h"

FOLIAN_IMPLEMENT_CLASS(TppPublisher, TppCommunicator, nullptr)

namespace {
// The cache key of absolute page aPageNo: fixed width, so that the sorted
// key order is the page order.
std::string CacheKey(Integer aPageNo) { return Format("%8d", {aPageNo}); }

// Sends aEventID with the one parameter "Page".
void SendPageEvent(TppCommunicator* aSender, Integer aEventID, TppPage* aPage) {
  TraParamList params;
  params.DeclareParam("Page", rkObjectRef);
  params.BindParamObject(0, aPage);
  aSender->SendEventNotify(aSender, aEventID, &params);
}
}  // namespace

TppPublisher::TppPublisher(TComponent* aOwner)
    : TppCommunicator(aOwner),
      groups_(std::make_unique<TStringList>()),
      pageCache_(std::make_unique<TStringList>()),
      pageRequest_(std::make_unique<TppPageRequest>()) {
  pageCache_->SetSorted(true);
}

TppPublisher::~TppPublisher() {
  FreeCachedPages();
  FreeGroups();
  devices_.clear();
}

// ---- devices ------------------------------------------------------------------------------

bool TppPublisher::IsMember(const TMember& aMember) const {
  return std::any_of(devices_.begin(), devices_.end(), [&](const TMember& m) {
    return m.device == aMember.device && m.ticket == aMember.ticket;
  });
}

void TppPublisher::AppendDevice(TppDevice* aDevice) { devices_.push_back({aDevice, nextTicket_++}); }

TppPublisher::TGroup* TppPublisher::GroupOf(const TppDevice* aDevice) const {
  for (Integer i = 0; i < groups_->GetCount(); ++i) {
    auto* group = static_cast<TGroup*>(groups_->GetObject(i));
    if (std::find(group->begin(), group->end(), aDevice) != group->end()) return group;
  }
  return nullptr;
}

void TppPublisher::AddDevice(TppDevice* aDevice) {
  TCriticalSectionGuard guard(lock_);
  if (!aDevice || GroupOf(aDevice)) return;
  if (std::any_of(devices_.begin(), devices_.end(), [&](const TMember& m) { return m.device == aDevice; }))
    return;
  if (aDevice->GetExclusive()) {
    const Integer index = groups_->IndexOf(aDevice->GetExclusiveGroup());
    TGroup* group = index >= 0 ? static_cast<TGroup*>(groups_->GetObject(index)) : nullptr;
    if (!group) {
      auto created = std::make_unique<TGroup>();
      groups_->AddObject(aDevice->GetExclusiveGroup(), created.get());
      group = created.release();
    }
    // The group's active device steps aside (it stays in the group).
    if (!group->empty()) {
      TppDevice* active = group->front();
      std::erase_if(devices_, [active](const TMember& m) { return m.device == active; });
    }
    group->insert(group->begin(), aDevice);
  }
  AppendDevice(aDevice);
  AddNotify(aDevice);
}

void TppPublisher::RemoveDevice(TppDevice* aDevice) {
  TCriticalSectionGuard guard(lock_);
  if (!aDevice) return;
  std::erase_if(devices_, [aDevice](const TMember& m) { return m.device == aDevice; });
  // The group is found by the device itself, not by its settings: a device
  // that is being freed can no longer answer them.
  if (TGroup* group = GroupOf(aDevice)) {
    const bool wasActive = group->front() == aDevice;
    std::erase(*group, aDevice);
    // The device it had set aside comes back.
    if (wasActive && !group->empty()) AppendDevice(group->front());
  }
  RemoveNotify(aDevice);
}

TppDevice* TppPublisher::GetDevice(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetDeviceCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  return devices_[static_cast<size_t>(aIndex)].device;
}

bool TppPublisher::HasOnlyScreenDevices() const {
  return std::all_of(devices_.begin(), devices_.end(),
                     [](const TMember& m) { return m.device->ShowsOnScreen(); });
}

std::string TppPublisher::GetStatus() const {
  for (const TMember& m : devices_)
    if (!m.device->GetStatus().empty()) return m.device->GetStatus();
  return {};
}

void TppPublisher::SetStatus(const std::string& aText) {
  const std::vector<TMember> snapshot = devices_;
  for (const TMember& m : snapshot)
    if (IsMember(m)) m.device->UpdateStatus(aText);
}

void TppPublisher::Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation != noRemove || !aCommunicator) return;
  // Found by address only: the device may be half destroyed already.
  for (const TMember& m : devices_)
    if (m.device == aCommunicator) return RemoveDevice(m.device);
  for (Integer i = 0; i < groups_->GetCount(); ++i)
    for (TppDevice* device : *static_cast<TGroup*>(groups_->GetObject(i)))
      if (device == aCommunicator) return RemoveDevice(device);
}

// ---- broadcasts ---------------------------------------------------------------------------

void TppPublisher::Broadcast(TBroadcast aKind, TppPage* aPage) {
  TCriticalSectionGuard guard(lock_);
  // The devices listed when the broadcast starts; one that has left the list
  // meanwhile (or was freed by a handler) is skipped.
  const std::vector<TMember> snapshot = devices_;
  for (const TMember& m : snapshot) {
    if (!IsMember(m)) continue;
    TppDevice* device = m.device;
    if (!device->GetActive()) continue;
    switch (aKind) {
      case TBroadcast::CancelJob:
        if (device->GetWaitingForPage()) device->CancelJob();
        break;
      case TBroadcast::EndJob:
        device->EndJob();
        break;
      case TBroadcast::CollectRequest:
        if (!device->GetWaitingForPage()) break;
        if (device->GetOnPageRequest()) device->GetOnPageRequest()(device);
        if (IsMember(m)) MergeDeviceRequest(device->GetPageRequest());
        break;
      case TBroadcast::ReceivePage:
        if (device->GetWaitingForPage()) device->ReceivePage(aPage);
        break;
      case TBroadcast::StartJob:
        device->StartJob();
        break;
      case TBroadcast::Reset:
        device->Reset();
        break;
    }
  }
}

void TppPublisher::StartJobs() { Broadcast(TBroadcast::StartJob); }

void TppPublisher::CancelJobs() { Broadcast(TBroadcast::CancelJob); }

void TppPublisher::ResetDevices() { Broadcast(TBroadcast::Reset); }

void TppPublisher::EndJobs() {
  generating_ = false;
  Broadcast(TBroadcast::EndJob);
  // A device's EndJob may have asked for pages again (the next collated
  // copy); that request is over by now, and so is the job.
  generating_ = false;
  firstRequest_ = true;
  pageRequest_->Reset();
}

// ---- requests -----------------------------------------------------------------------------

void TppPublisher::MergeDeviceRequest(const TppPageRequest* aRequest) {
  // A request that arrives between jobs starts a new merged request.
  if (!firstRequest_ && !requesting_ && !generating_) firstRequest_ = true;
  requestsGranted_ = false;
  if (firstRequest_) {
    firstRequest_ = false;
    pageRequest_->Assign(aRequest);
  } else if (pageRequest_->GetPageSetting() != psAll) {
    pageRequest_->Merge(aRequest);
  }
}

void TppPublisher::RequestPages() {
  requesting_ = true;
  firstRequest_ = true;
  try {
    Broadcast(TBroadcast::CollectRequest);
  } catch (...) {
    requesting_ = false;
    throw;
  }
  requesting_ = false;
  generating_ = true;
  ProcessRequests();
}

void TppPublisher::ProcessRequests() {
  if (requesting_ || requestsGranted_) return;
  if (SatisfyFromCache()) return;
  if (onPageRequest_) onPageRequest_(this, pageRequest_.get());
  SendEventNotify(this, evPageRequestToReport, nullptr);
}

bool TppPublisher::SatisfyFromCache() {
  if (!cachePages_) return false;
  readingCache_ = true;
  bool granted = false;
  try {
    granted = DoSatisfyFromCache();
  } catch (...) {
    readingCache_ = false;
    throw;
  }
  readingCache_ = false;
  return granted;
}

bool TppPublisher::DoSatisfyFromCache() {
  switch (pageRequest_->GetPageSetting()) {
    case psAll: {
      if (!reportCompleted_ || GetCachedPageCount() == 0) return false;
      const TppPage* first = FindCachedPage(1);
      if (!first || GetCachedPageCount() != first->GetAbsolutePageCount()) return false;
      const Integer count = first->GetAbsolutePageCount();
      for (Integer pageNo = 1; pageNo <= count; ++pageNo) PublishCachedPage(pageNo);
      return true;
    }
    case psPageList: {
      // Cached pages go out in list order only up to the first page the cache
      // lacks. Serving a later page first would deliver the pages out of
      // order, and a device whose last listed page came from the cache would
      // stop waiting before the pages listed ahead of it arrive.
      TStringList remaining;
      remaining.Assign(pageRequest_->GetPageList());
      bool served = false;
      while (remaining.GetCount() > 0) {
        Integer pageNo = 0;
        if (!TryStrToInt(remaining.Get(0), pageNo) || !PublishCachedPage(pageNo)) break;
        remaining.Delete(0);
        served = true;
      }
      if (remaining.GetCount() == 0) return true;
      // The report is asked only for the pages the cache could not give, so
      // that no device receives a page twice.
      if (served) pageRequest_->SetPageList(&remaining);
      return false;
    }
    case psSinglePage:
      return PublishCachedPage(pageRequest_->GetPageRequested());
    case psFirstPage:
      return PublishCachedPage(1);
    case psLastPage:
      return reportCompleted_ && PublishCachedPage(absolutePageCount_);
    case psPageRange:
      return false;
  }
  return false;
}

bool TppPublisher::PublishCachedPage(Integer aPageNo) {
  TppPage* page = FindCachedPage(aPageNo);
  if (!page) return false;
  PublishPage(page);
  return true;
}

void TppPublisher::PublishPage(TppPage* aPage) {
  CachePage(aPage);
  Broadcast(TBroadcast::ReceivePage, aPage);
  requestsGranted_ = pageRequest_->IsLastRequested(aPage);
  if (!reportCompleted_ && aPage->GetLastPage()) {
    reportCompleted_ = true;
    absolutePageCount_ = aPage->GetAbsolutePageNo();
  }
  SendPageEvent(this, evPagePublished, aPage);
}

// ---- cache --------------------------------------------------------------------------------

TppPage* TppPublisher::GetCachedPage(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= GetCachedPageCount()) throw EListError(Format(msg::ListIndexError, {aIndex}));
  auto* page = static_cast<TppPage*>(pageCache_->GetObject(aIndex));
  CompleteCounts(page);
  return page;
}

TppPage* TppPublisher::FindCachedPage(Integer aPageNo) const {
  const Integer index = pageCache_->IndexOf(CacheKey(aPageNo));
  return index >= 0 ? GetCachedPage(index) : nullptr;
}

void TppPublisher::CachePage(TppPage* aPage) {
  if (!cachePages_ || readingCache_ || !aPage->GetFinal() || aPage->GetCalculation()) return;
  const std::string key = CacheKey(aPage->GetAbsolutePageNo());
  const Integer index = pageCache_->IndexOf(key);
  if (index >= 0) {
    auto* older = static_cast<TppPage*>(pageCache_->GetObject(index));
    pageCache_->Delete(index);
    ForgetCachedPage(older);
    older->Free();
  }
  TComponentPtr<TppPage> copy(new TppPage(nullptr));
  copy->Assign(aPage);
  copy->SetCalculation(false);
  // The list is sorted: the page goes to its place in page order.
  pageCache_->AddObject(key, copy.get());
  ++cacheStamp_;
  countsKnownTo_[copy.release()] = cacheStamp_;
  if (GetCachedPageCount() > 1) NoteCounts(aPage);
}

void TppPublisher::NoteCounts(TppPage* aPage) {
  const Integer absoluteCount = aPage->GetAbsolutePageCount();
  // An equal count teaches no page anything: those cached before the last
  // note learn that count from the note, and each page cached since carries
  // it already (a higher or lower one would have made a note of its own).
  if (!absoluteCounts_.empty() && absoluteCount == absoluteCounts_.back().count) return;
  if (!absoluteCounts_.empty() && absoluteCount < absoluteCounts_.back().count) {
    // Seldom: a lower count than before. Every page learns it at once.
    for (Integer i = 0; i < GetCachedPageCount(); ++i) BackPatchPageCounts(GetCachedPage(i), aPage);
    absoluteCounts_.clear();
    groupPageCounts_.clear();
    for (auto& known : countsKnownTo_) known.second = cacheStamp_;
    return;
  }
  absoluteCounts_.push_back({cacheStamp_, absoluteCount});
  std::vector<TNotedCount>& group = groupPageCounts_[aPage->GetControlGroupBreakNo()];
  while (!group.empty() && group.back().count <= aPage->GetPageCount()) group.pop_back();
  group.push_back({cacheStamp_, aPage->GetPageCount()});
}

void TppPublisher::BackPatchPageCounts(TppPage* aCached, const TppPage* aPage) {
  if (aCached->GetAbsolutePageCount() >= aPage->GetAbsolutePageCount()) return;
  aCached->SetAbsolutePageCount(aPage->GetAbsolutePageCount());
  // Page counts run per numbering group.
  if (aCached->GetControlGroupBreakNo() == aPage->GetControlGroupBreakNo() &&
      aCached->GetPageCount() < aPage->GetPageCount())
    aCached->SetPageCount(aPage->GetPageCount());
  if (aCached->HasDependentCommands()) aCached->RecalcDependentCommands(nullptr);
}

void TppPublisher::CompleteCounts(TppPage* aCached) const {
  const auto known = countsKnownTo_.find(aCached);
  if (known == countsKnownTo_.end() || absoluteCounts_.empty() || known->second >= absoluteCounts_.back().stamp)
    return;
  // The notes after the page's last, from the first whose count exceeds the
  // page's: each of those raised the count when told at its caching, and
  // the page count came from the highest of them in the page's group.
  const auto byStamp = [](const TNotedCount& aNote, std::uint64_t aStamp) { return aNote.stamp <= aStamp; };
  auto from = std::partition_point(absoluteCounts_.begin(), absoluteCounts_.end(),
                                   [&](const TNotedCount& aNote) { return byStamp(aNote, known->second); });
  from = std::partition_point(from, absoluteCounts_.end(), [&](const TNotedCount& aNote) {
    return aNote.count <= aCached->GetAbsolutePageCount();
  });
  known->second = absoluteCounts_.back().stamp;
  if (from == absoluteCounts_.end()) return;
  aCached->SetAbsolutePageCount(absoluteCounts_.back().count);
  const auto group = groupPageCounts_.find(aCached->GetControlGroupBreakNo());
  if (group != groupPageCounts_.end()) {
    const std::uint64_t since = from->stamp;
    const auto highest = std::partition_point(group->second.begin(), group->second.end(),
                                              [since](const TNotedCount& aNote) { return aNote.stamp < since; });
    if (highest != group->second.end() && aCached->GetPageCount() < highest->count)
      aCached->SetPageCount(highest->count);
  }
  if (aCached->HasDependentCommands()) aCached->RecalcDependentCommands(nullptr);
}

void TppPublisher::ForgetCachedPage(const TppPage* aCached) {
  countsKnownTo_.erase(aCached);
}

void TppPublisher::FreeCachedPages() {
  while (pageCache_->GetCount() > 0) {
    const Integer last = pageCache_->GetCount() - 1;
    auto* page = static_cast<TppPage*>(pageCache_->GetObject(last));
    pageCache_->Delete(last);
    page->Free();
  }
  absoluteCounts_.clear();
  groupPageCounts_.clear();
  countsKnownTo_.clear();
}

void TppPublisher::FreeGroups() {
  while (groups_->GetCount() > 0) {
    const Integer last = groups_->GetCount() - 1;
    auto* group = static_cast<TGroup*>(groups_->GetObject(last));
    groups_->Delete(last);
    delete group;
  }
}

void TppPublisher::Reset() {
  ResetCache();
  firstRequest_ = true;
  pageRequest_->Reset();
  SendEventNotify(this, evPublisherReset, nullptr);
}

void TppPublisher::ResetCache() {
  reportCompleted_ = false;
  absolutePageCount_ = 0;
  requestsGranted_ = false;
  FreeCachedPages();
}
