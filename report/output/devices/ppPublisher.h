#pragma once
// TppPublisher stands between the report that generates pages and the devices
// that consume them. Devices join it; when a device asks for pages, the
// publisher merges the requests of all waiting devices into one, serves it
// from its page cache when it can and otherwise asks the report to generate
// (through the request callback the producer installs). Every page the report
// hands back through PublishPage is cached (when caching is on) and passed to
// the devices. The cache keeps copies of finished pages, so the preview can
// page back and forth and a printer can print without generating again; it
// also back-patches page counts into earlier pages as later pages reveal them
// (a cached page learns the counts when it is next read, so that a new page
// never walks the whole cache).
//
// Broadcasts to the devices, and changes of the device list, run under a
// re-entrant lock (a device's EndJob may ask the same publisher for pages
// again). A broadcast works on a snapshot of the device list:
// a device that leaves or is freed while a broadcast runs is skipped from then
// on, and a device that joins meanwhile is reached from the next broadcast on.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Threads.h"
#include "platform/rtti/StringLists.h"
#include "report/model/ppComm.h"

class TppDevice;
class TppPage;
class TppPageRequest;

// The publisher's owner as its devices see it: the producer that runs the
// print job. A device holds its generation lock while it asks for pages and
// lets it pump input while a progress text shows.
class IppPrintJobOwner {
 public:
  virtual ~IppPrintJobOwner() = default;
  virtual void AcquireGenerationLock() = 0;
  // Releasing the last lock may free the owner (see TppProducer).
  virtual void ReleaseGenerationLock() = 0;
  virtual void PumpMessages() = 0;
};

// Holds an owner's generation lock for a scope. Releasing the last lock may
// free the producer and its owner: nothing may touch them after.
class TppGenerationLock {
 public:
  explicit TppGenerationLock(IppPrintJobOwner* aOwner) : owner_(aOwner) {
    if (owner_) owner_->AcquireGenerationLock();
  }
  ~TppGenerationLock() {
    if (owner_) owner_->ReleaseGenerationLock();
  }
  TppGenerationLock(const TppGenerationLock&) = delete;
  TppGenerationLock& operator=(const TppGenerationLock&) = delete;

 private:
  IppPrintJobOwner* owner_;
};

// The request callback: (Sender: the publisher, aPageRequest: the merged request).
using TppPageRequestEvent = TEventOf<void(TObject* Sender, TppPageRequest* aPageRequest)>;

class TppPublisher : public TppCommunicator {
  FOLIAN_CLASS(TppPublisher, TppCommunicator)

 public:
  explicit TppPublisher(TComponent* aOwner);
  // Frees the cached pages, the group lists and the merged request; the
  // devices are not freed (they hear that the publisher goes).
  ~TppPublisher() override;

  // ---- devices --------------------------------------------------------------------------
  // Appends aDevice and links both ways. An exclusive device goes to the front
  // of its group and takes the group's active device out of the device list.
  // A device that already sits in a group or in the list is refused.
  void AddDevice(TppDevice* aDevice);
  // Takes aDevice out of the list and out of its group; when it was the
  // group's active device, the next one of the group comes back at the end of
  // the list. Then unlinks.
  void RemoveDevice(TppDevice* aDevice);
  // EListError for an index out of bounds.
  TppDevice* GetDevice(Integer aIndex) const;
  Integer GetDeviceCount() const { return static_cast<Integer>(devices_.size()); }
  // True when every device is a TppScreenDevice (also without devices).
  bool HasOnlyScreenDevices() const;
  // The first non-empty Status of the devices in list order; empty when none.
  std::string GetStatus() const;
  // Every device's UpdateStatus(aText).
  void SetStatus(const std::string& aText);
  // A device that is being freed leaves the list.
  void Notify(TppCommunicator* aCommunicator, TppNotifyOperation aOperation) override;

  // ---- the print cycle -------------------------------------------------------------------
  // Collects the requests of the waiting devices into the merged request, then
  // serves it from the cache or asks the report through the request callback.
  void RequestPages();
  // Called for each page the report finishes and each page served from the
  // cache: caches a copy (when on), passes the page to the waiting devices,
  // notes the end of the run and tells the listeners of event 99.
  void PublishPage(TppPage* aPage);
  // Merges a device's request into the merged request; a request that
  // arrives between jobs starts a new merged request.
  void MergeDeviceRequest(const TppPageRequest* aRequest);
  void StartJobs();
  // Clears the generating state (again after the broadcast, whatever a
  // device asked for meanwhile), ends the job on all devices and resets the
  // merged request.
  void EndJobs();
  void CancelJobs();
  void ResetDevices();
  // Forgets the run (completion, page count, the merged request) and every
  // cached page, then tells the listeners of event 109.
  void Reset();
  // Frees every cached page and forgets the run, keeping the merged request.
  void ResetCache();

  // ---- cache ---------------------------------------------------------------------------------
  bool GetCachePages() const { return cachePages_; }
  void SetCachePages(bool aValue) { cachePages_ = aValue; }
  // Cached pages in page order, with the page counts that later pages
  // revealed (a page read takes them then, so it is read on the thread that
  // publishes, as the cache is filled); EListError for an index out of
  // bounds.
  TppPage* GetCachedPage(Integer aIndex) const;
  Integer GetCachedPageCount() const { return pageCache_->GetCount(); }

  // ---- state ----------------------------------------------------------------------------------
  // The number of pages of the run, known once the last page was published.
  Integer GetAbsolutePageCount() const { return absolutePageCount_; }
  TppPageRequest* GetPageRequest() const { return pageRequest_.get(); }
  bool GetReportCompleted() const { return reportCompleted_; }
  bool GetRequestsGranted() const { return requestsGranted_; }
  bool GetGenerating() const { return generating_; }
  const TppPageRequestEvent& GetOnPageRequest() const { return onPageRequest_; }
  void SetOnPageRequest(const TppPageRequestEvent& v) { onPageRequest_ = v; }

 private:
  // What a broadcast asks of each active device.
  enum class TBroadcast { CancelJob, EndJob, CollectRequest, ReceivePage, StartJob, Reset };
  // One device of the list, with the ticket that tells it apart from an
  // object that later takes the same address.
  struct TMember {
    TppDevice* device;
    std::uint64_t ticket;
  };
  using TGroup = std::vector<TppDevice*>;

  void Broadcast(TBroadcast aKind, TppPage* aPage = nullptr);
  bool IsMember(const TMember& aMember) const;
  void AppendDevice(TppDevice* aDevice);
  // The group list aDevice sits in; nullptr when none.
  TGroup* GroupOf(const TppDevice* aDevice) const;
  void ProcessRequests();
  bool SatisfyFromCache();
  bool DoSatisfyFromCache();
  // The cached copy of absolute page aPageNo, its counts completed; nullptr
  // when not cached.
  TppPage* FindCachedPage(Integer aPageNo) const;
  // Publishes the cached copy of page aPageNo; False when it is not cached.
  bool PublishCachedPage(Integer aPageNo);
  void CachePage(TppPage* aPage);
  // Tells the cached pages the counts of aPage, just cached.
  void NoteCounts(TppPage* aPage);
  // Patches aPage's counts as the cached page aCached would have been patched
  // when aPage was cached.
  static void BackPatchPageCounts(TppPage* aCached, const TppPage* aPage);
  // Gives the cached page aCached the counts noted since it last learnt them.
  void CompleteCounts(TppPage* aCached) const;
  void ForgetCachedPage(const TppPage* aCached);
  void FreeCachedPages();
  void FreeGroups();

  Integer absolutePageCount_ = 0;
  bool cachePages_ = false;
  std::vector<TMember> devices_;
  std::uint64_t nextTicket_ = 1;
  bool firstRequest_ = true;
  // Group name -> the group's devices (TGroup*, owned), active one first.
  std::unique_ptr<TStringList> groups_;
  TppPageRequestEvent onPageRequest_;
  // "%8d" of AbsolutePageNo -> the cached TppPage (owned), kept sorted.
  std::unique_ptr<TStringList> pageCache_;
  // The counts of the pages cached later, kept for the cached pages to learn
  // when read: a noted count is stamped with the caching it came from.
  // Absolute counts rise strictly from note to note (a count equal to the
  // last note's is told at once to the few pages cached since; a lower one
  // is told to every page at once and starts the notes afresh). Per
  // numbering group, the page counts noted, each higher than every later
  // one, so that the first at or after a stamp is the highest from it on.
  struct TNotedCount {
    std::uint64_t stamp;
    Integer count;
  };
  std::vector<TNotedCount> absoluteCounts_;
  std::map<Integer, std::vector<TNotedCount>> groupPageCounts_;
  // The stamp of the caching going on or last done.
  std::uint64_t cacheStamp_ = 0;
  // The stamp up to which each cached page knows the notes.
  mutable std::unordered_map<const TppPage*, std::uint64_t> countsKnownTo_;
  std::unique_ptr<TppPageRequest> pageRequest_;
  bool requestsGranted_ = false;
  bool readingCache_ = false;
  bool reportCompleted_ = false;
  bool requesting_ = false;
  bool generating_ = false;
  // Held around every broadcast and device list change; re-entrant.
  TCriticalSection lock_;
};
