#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "tests/report/output/DeviceTestSupport.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/pages/ppDrawCommand.h"

namespace {

std::string Join(const TCallLog& aLog) {
  std::string s;
  for (const std::string& line : aLog) s += (s.empty() ? "" : ", ") + line;
  return s;
}

// A command whose text is the page count of its page, completed when the
// count becomes known.
class TPageCountCommand : public TppDrawCommand {
  FOLIAN_CLASS(TPageCountCommand, TppDrawCommand)

 public:
  using TppDrawCommand::TppDrawCommand;
  bool IsDependent() const override { return true; }
  bool Recalculate() override {
    text = std::to_string(GetPage()->GetAbsolutePageCount());
    ++recalculated;
    return true;
  }
  std::string text;
  // Recalculations of every command of this class.
  static inline Integer recalculated = 0;
};
FOLIAN_IMPLEMENT_CLASS(TPageCountCommand, TppDrawCommand, nullptr)

// A device that shows its pages on screen, as the preview's does.
class TOnScreenDevice : public TppDevice {
  FOLIAN_CLASS(TOnScreenDevice, TppDevice)

 public:
  using TppDevice::TppDevice;
  bool ShowsOnScreen() const override { return true; }
};
FOLIAN_IMPLEMENT_CLASS(TOnScreenDevice, TppDevice, nullptr)

class Publisher : public ::testing::Test {
 protected:
  Publisher() { publisher->SetCachePages(true); }

  TRecordingDevice* AddDevice(const std::string& aName) {
    devices.emplace_back(new TRecordingDevice(aName, &log));
    devices.back()->SetPublisher(publisher.get());
    return devices.back().get();
  }
  // The absolute page numbers in the cache, in cache order.
  std::string Cached() const {
    std::string s;
    for (Integer i = 0; i < publisher->GetCachedPageCount(); ++i)
      s += (s.empty() ? "" : ",") + std::to_string(publisher->GetCachedPage(i)->GetAbsolutePageNo());
    return s;
  }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TFakeProducer producer{publisher.get(), 3};
  TCallLog log;
  std::vector<TComponentPtr<TRecordingDevice>> devices;
};

TEST_F(Publisher, FullRunIsServedAgainFromTheCacheWithoutTheReport) {
  TRecordingDevice* d = AddDevice("D");
  d->RequestPages();
  EXPECT_EQ(producer.calls(), 1);
  EXPECT_EQ(Cached(), "1,2,3");
  log.clear();

  d->RequestPages();
  EXPECT_EQ(producer.calls(), 1);
  EXPECT_EQ(Join(log), "D start, D page 1 R, D page 2 R, D page 3 R, D end");
}

// What the cache grants, by the request and by what it holds. The cache is
// filled by publishing the pages listed in `cached` (page 3 is the last page
// of the run); the device then asks for `request`.
struct CacheCase {
  const char* name;
  std::vector<Integer> cached;
  std::function<void(TppDevice*)> request;
  const char* toReport;  // what the report is asked for; empty: nothing
  const char* seen;      // the pages the device received
};

void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.name; }

class PublisherCache : public Publisher, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(PublisherCache, GrantsOnlyWhatItCanServeWhole) {
  const CacheCase& c = GetParam();
  for (Integer pageNo : c.cached) producer.Publish(pageNo);
  TRecordingDevice* d = AddDevice("D");
  c.request(d);
  log.clear();
  d->RequestPages();
  std::string asked;
  for (const std::string& r : producer.requests) asked += (asked.empty() ? "" : "; ") + r;
  EXPECT_EQ(asked, c.toReport);
  std::string seen;
  for (const std::string& line : log)
    if (line.rfind("D page", 0) == 0) seen += (seen.empty() ? "" : ",") + line.substr(7);
  EXPECT_EQ(seen, c.seen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PublisherCache,
    ::testing::Values(
        CacheCase{"all_cached", {1, 2, 3}, [](TppDevice*) {}, "", "1 R,2 R,3 R"},
        CacheCase{"all_without_page_1", {2, 3}, [](TppDevice*) {}, "all", "1 R,2 R,3 R"},
        // The run is not complete until its last page was published.
        CacheCase{"all_incomplete", {1, 2}, [](TppDevice*) {}, "all", "1 R,2 R,3 R"},
        // The cached page goes out once; the report is asked for the rest.
        CacheCase{"list_partly_cached", {1, 2}, [](TppDevice* d) { RequestList(d, {"2", "3"}); }, "list 3",
                  "2 R,3 R"},
        CacheCase{"list_reversed", {2, 3}, [](TppDevice* d) { RequestList(d, {"3", "1"}); }, "list 1", "3 R,1 R"},
        // Only the cached pages ahead of the first missing one come from the
        // cache: every page arrives, in list order.
        CacheCase{"list_last_cached", {3}, [](TppDevice* d) { RequestList(d, {"1", "2", "3"}); }, "list 1,2,3",
                  "1 R,2 R,3 R"},
        CacheCase{"list_gap", {1, 3}, [](TppDevice* d) { RequestList(d, {"1", "2", "3"}); }, "list 2,3",
                  "1 R,2 R,3 R"},
        CacheCase{"list_cached", {1, 2, 3}, [](TppDevice* d) { RequestList(d, {"3", "1"}); }, "", "3 R,1 R"},
        CacheCase{"single_cached", {1, 2}, [](TppDevice* d) { RequestSingle(d, 2); }, "", "2 R"},
        CacheCase{"single_missing", {1}, [](TppDevice* d) { RequestSingle(d, 2); }, "single 2", "2 R"},
        CacheCase{"first_cached", {1}, [](TppDevice* d) { d->GetPageRequest()->SetPageSetting(psFirstPage); },
                  "", "1 R"},
        CacheCase{"last_cached", {1, 2, 3}, [](TppDevice* d) { d->GetPageRequest()->SetPageSetting(psLastPage); },
                  "", "3 R"},
        CacheCase{"last_incomplete", {1, 2}, [](TppDevice* d) { d->GetPageRequest()->SetPageSetting(psLastPage); },
                  "last", "3 R"},
        CacheCase{"range", {1, 2, 3}, [](TppDevice* d) { d->GetPageRequest()->SetPageSetting(psPageRange); },
                  "range", ""}),
    [](const ::testing::TestParamInfo<CacheCase>& info) { return std::string(info.param.name); });

TEST_F(Publisher, WithoutCachingEveryRequestGoesToTheReport) {
  publisher->SetCachePages(false);
  TRecordingDevice* d = AddDevice("D");
  d->RequestPages();
  d->RequestPages();
  EXPECT_EQ(producer.calls(), 2);
  EXPECT_EQ(publisher->GetCachedPageCount(), 0);
}

TEST_F(Publisher, CacheKeepsDeepCopiesOfFinalPagesOnly) {
  producer.page->SetCalculation(true);
  producer.page->SetAbsolutePageNo(1);
  publisher->PublishPage(producer.page.get());  // a calculation page
  producer.page->SetCalculation(false);
  producer.page->SetFinal(false);
  publisher->PublishPage(producer.page.get());  // not final yet
  EXPECT_EQ(publisher->GetCachedPageCount(), 0);

  producer.Publish(2);
  producer.Publish(1);
  producer.Publish(2);  // replaces the older copy
  EXPECT_EQ(Cached(), "1,2");
  ASSERT_NE(publisher->GetCachedPage(1), producer.page.get());
  // The lent page is reused; the cached copy keeps what it had.
  producer.page->Clear();
  EXPECT_EQ(publisher->GetCachedPage(1)->GetAbsolutePageNo(), 2);

  // Keys are fixed-width numbers, so page 10 sorts after page 9.
  producer.pageCount = 12;
  for (Integer pageNo : {10, 9, 11}) producer.Publish(pageNo);
  EXPECT_EQ(Cached(), "1,2,9,10,11");
}

TEST_F(Publisher, BackPatchesPageCountsAndDependentTexts) {
  // Pages 1 and 2 belong to one numbering group, page 3 starts another.
  producer.onPage = [](TppPage* aPage) {
    auto* command = new TPageCountCommand(nullptr);
    command->SetPage(aPage);
    aPage->SetControlGroupBreakNo(aPage->GetAbsolutePageNo() < 3 ? 0 : 1);
    if (aPage->GetAbsolutePageNo() == 3) aPage->SetPageCount(1);
  };
  producer.Publish(1);
  producer.Publish(2);
  auto text = [this](Integer i) {
    return static_cast<TPageCountCommand*>(publisher->GetCachedPage(i)->DrawCommands(0))->text;
  };
  EXPECT_EQ(publisher->GetCachedPage(0)->GetAbsolutePageCount(), 2);
  EXPECT_EQ(publisher->GetCachedPage(0)->GetPageCount(), 2);
  EXPECT_EQ(text(0), "2");

  producer.Publish(3);
  struct Expected {
    Integer absoluteCount, pageCount;
    const char* text;
  };
  const std::vector<Expected> expected = {{3, 2, "3"}, {3, 2, "3"}, {3, 1, ""}};
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(publisher->GetCachedPage(i)->GetAbsolutePageCount(), expected[i].absoluteCount) << i;
    EXPECT_EQ(publisher->GetCachedPage(i)->GetPageCount(), expected[i].pageCount) << i;
    EXPECT_EQ(text(i), expected[i].text) << i;
  }
  EXPECT_TRUE(publisher->GetReportCompleted());
  EXPECT_EQ(publisher->GetAbsolutePageCount(), 3);
}

// A report of one pass learns its count of pages at the last page: a cached
// page learns it when read, once, instead of at every later page.
TEST_F(Publisher, CachedPagesLearnTheLastCountOncePerReadHoweverLongTheReport) {
  producer.onPage = [](TppPage* aPage) { (new TPageCountCommand(nullptr))->SetPage(aPage); };
  auto perPage = [this](Integer aPages) {
    publisher->Reset();
    producer.pageCount = aPages;
    TPageCountCommand::recalculated = 0;
    for (Integer pageNo = 1; pageNo <= aPages; ++pageNo) producer.Publish(pageNo);
    for (int read = 0; read < 2; ++read)
      for (Integer i = 0; i < aPages; ++i) {
        TppPage* page = publisher->GetCachedPage(i);
        EXPECT_EQ(page->GetPageCount(), aPages) << i;
        EXPECT_EQ(static_cast<TPageCountCommand*>(page->DrawCommands(0))->text,
                  i + 1 < aPages ? std::to_string(aPages) : "")
            << i;
      }
    return static_cast<double>(TPageCountCommand::recalculated) / aPages;
  };
  const double small = perPage(30), large = perPage(300);
  EXPECT_LE(small, 1);
  EXPECT_LE(large, 1);
}

// Pages cached in any order, counts that stay, fall or run per numbering
// group, and reads in between: each cached page shows what it would have
// shown had every new page patched all cached ones at once.
TEST_F(Publisher, CountsLearntWhenReadAreThoseOfPatchingAtOnce) {
  struct Step {
    Integer pageNo, absoluteCount, group, pageCount;
    bool readAll;  // every cached page read after this step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"one pass", {{1, 1, 0, 1, false}, {2, 2, 0, 2, false}, {3, 3, 0, 3, false}, {4, 4, 0, 4, false}}},
      {"read between", {{1, 1, 0, 1, false}, {2, 2, 0, 2, true}, {3, 3, 0, 3, false}, {4, 4, 0, 4, true}}},
      {"groups", {{1, 1, 0, 1, false}, {2, 2, 0, 2, false}, {3, 3, 1, 1, false}, {4, 4, 1, 2, false},
                  {5, 5, 2, 1, false}}},
      {"known count", {{1, 4, 0, 4, false}, {2, 4, 0, 4, false}, {3, 4, 0, 4, true}, {4, 4, 0, 4, false}}},
      {"equal after a rise", {{1, 1, 0, 1, false}, {2, 3, 0, 2, false}, {3, 3, 0, 3, false}, {4, 3, 0, 4, false}}},
      {"page cached again", {{1, 1, 0, 1, false}, {2, 2, 0, 2, false}, {3, 3, 0, 3, true}, {2, 2, 0, 2, false},
                             {4, 5, 0, 5, false}}},
      {"count falls", {{1, 1, 0, 1, false}, {2, 6, 0, 6, false}, {3, 2, 0, 2, false}, {4, 3, 0, 3, false},
                       {5, 7, 0, 7, false}}},
      {"page count falls in a group", {{1, 1, 0, 1, false}, {2, 2, 0, 5, false}, {3, 3, 0, 2, false},
                                       {4, 4, 1, 9, false}, {5, 5, 0, 3, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publisher->Reset();
    // What each cached page shows when every new page patches every cached
    // page at once: absolute count, page count, the dependent text.
    struct Shown {
      Integer absoluteCount, group, pageCount;
      std::string text;
    };
    std::map<Integer, Shown> expected;
    const Step* step = nullptr;
    producer.onPage = [&step](TppPage* aPage) {
      aPage->SetAbsolutePageCount(step->absoluteCount);
      aPage->SetControlGroupBreakNo(step->group);
      aPage->SetPageCount(step->pageCount);
      (new TPageCountCommand(nullptr))->SetPage(aPage);
    };
    for (const Step& s : c.steps) {
      step = &s;
      producer.pageCount = 100;
      producer.Publish(s.pageNo);
      expected[s.pageNo] = {s.absoluteCount, s.group, s.pageCount, ""};
      if (expected.size() > 1)
        for (auto& [pageNo, shown] : expected) {
          if (shown.absoluteCount >= s.absoluteCount) continue;
          shown.absoluteCount = s.absoluteCount;
          if (shown.group == s.group && shown.pageCount < s.pageCount) shown.pageCount = s.pageCount;
          shown.text = std::to_string(s.absoluteCount);
        }
      if (!s.readAll && &s != &c.steps.back()) continue;
      ASSERT_EQ(publisher->GetCachedPageCount(), static_cast<Integer>(expected.size()));
      Integer i = 0;
      for (const auto& [pageNo, shown] : expected) {
        TppPage* page = publisher->GetCachedPage(i++);
        ASSERT_EQ(page->GetAbsolutePageNo(), pageNo);
        EXPECT_EQ(page->GetAbsolutePageCount(), shown.absoluteCount) << "page " << pageNo;
        EXPECT_EQ(page->GetPageCount(), shown.pageCount) << "page " << pageNo;
        EXPECT_EQ(static_cast<TPageCountCommand*>(page->DrawCommands(0))->text, shown.text) << "page " << pageNo;
      }
    }
  }
}

TEST_F(Publisher, NewestExclusiveDeviceOfAGroupSetsTheOtherAside) {
  auto exclusive = [this](const std::string& aName, const std::string& aGroup) {
    devices.emplace_back(new TRecordingDevice(aName, &log));
    devices.back()->SetExclusive(true);
    devices.back()->SetExclusiveGroup(aGroup);
    devices.back()->SetPublisher(publisher.get());
    return devices.back().get();
  };
  auto listed = [this] {
    std::string s;
    for (Integer i = 0; i < publisher->GetDeviceCount(); ++i)
      s += static_cast<TRecordingDevice*>(publisher->GetDevice(i))->name;
    return s;
  };
  TRecordingDevice* a = exclusive("A", "X");
  AddDevice("C");
  TRecordingDevice* b = exclusive("B", "x");  // group names ignore case
  exclusive("E", "");
  EXPECT_EQ(listed(), "CBE");

  // A device set aside cannot be added again.
  publisher->AddDevice(a);
  EXPECT_EQ(listed(), "CBE");

  b->SetPublisher(nullptr);
  EXPECT_EQ(listed(), "CEA");
  TRecordingDevice* f = exclusive("F", "X");
  EXPECT_EQ(listed(), "CEF");
  // A device freed while set aside leaves its group.
  devices.erase(devices.begin());  // A
  f->SetPublisher(nullptr);
  EXPECT_EQ(listed(), "CE");
  // Freeing the active device brings the one it set aside back.
  f->SetPublisher(publisher.get());
  TRecordingDevice* g = exclusive("G", "X");
  EXPECT_EQ(listed(), "CEG");
  devices.erase(std::find_if(devices.begin(), devices.end(), [g](auto& p) { return p.get() == g; }));
  EXPECT_EQ(listed(), "CEF");
}

// Which devices a broadcast reaches: only active ones; the job-ending and
// page kinds only those still waiting.
struct BroadcastCase {
  const char* name;
  std::function<void(TppPublisher*, TppPage*)> run;
  const char* reached;
};

void PrintTo(const BroadcastCase& c, std::ostream* os) { *os << c.name; }

class PublisherBroadcast : public Publisher, public ::testing::WithParamInterface<BroadcastCase> {};

TEST_P(PublisherBroadcast, ReachesActiveDevicesByKind) {
  const BroadcastCase& c = GetParam();
  AddDevice("W");                                          // waiting
  AddDevice("N")->SetWaitingForPage(false);                // not waiting
  AddDevice("I")->SetActive(false);                        // inactive
  producer.page->SetAbsolutePageNo(1);
  producer.page->SetFinal(true);
  c.run(publisher.get(), producer.page.get());
  EXPECT_EQ(Join(log), c.reached);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PublisherBroadcast,
    ::testing::Values(
        BroadcastCase{"StartJobs", [](TppPublisher* p, TppPage*) { p->StartJobs(); }, "W start, N start"},
        BroadcastCase{"EndJobs", [](TppPublisher* p, TppPage*) { p->EndJobs(); }, "W end, N end"},
        BroadcastCase{"ResetDevices", [](TppPublisher* p, TppPage*) { p->ResetDevices(); }, "W reset, N reset"},
        BroadcastCase{"CancelJobs", [](TppPublisher* p, TppPage*) { p->CancelJobs(); }, "W cancel"},
        BroadcastCase{"PublishPage", [](TppPublisher* p, TppPage* page) { p->PublishPage(page); }, "W page 1 R"},
        BroadcastCase{"RequestPages", [](TppPublisher* p, TppPage*) { p->RequestPages(); },
                      "W page 1 R, W page 2 R, W page 3 R"}),
    [](const ::testing::TestParamInfo<BroadcastCase>& info) { return std::string(info.param.name); });

TEST_F(Publisher, CollectsOnlyWaitingDevicesAndMergesTheirRequests) {
  TRecordingDevice* a = AddDevice("A");
  TRecordingDevice* b = AddDevice("B");
  TRecordingDevice* c = AddDevice("C");
  RequestSingle(a, 2);
  // The owner updates its device's request when the publisher collects.
  b->SetOnPageRequest([b](TObject*) { RequestSingle(b, 3); });
  c->SetWaitingForPage(false);
  c->SetOnPageRequest([](TObject*) { ADD_FAILURE() << "a device that is not waiting was asked"; });
  publisher->RequestPages();
  ASSERT_EQ(producer.requests, std::vector<std::string>{"list 2,3"});

  // A request for all pages widens the merged request.
  publisher->EndJobs();
  c->SetWaitingForPage(true);
  c->SetOnPageRequest(nullptr);
  publisher->ResetCache();
  publisher->RequestPages();
  EXPECT_EQ(producer.requests.back(), "all");
}

TEST_F(Publisher, StatusGoesToEveryDeviceAndComesFromTheFirstThatHasOne) {
  TRecordingDevice* a = AddDevice("A");
  TRecordingDevice* b = AddDevice("B");
  EXPECT_EQ(publisher->GetStatus(), "");
  publisher->SetStatus("Printing page 1");
  EXPECT_EQ(a->GetStatus(), "Printing page 1");
  EXPECT_EQ(b->GetStatus(), "Printing page 1");
  a->UpdateStatus("");
  b->UpdateStatus("B busy");
  EXPECT_EQ(publisher->GetStatus(), "B busy");
}

TEST_F(Publisher, TellsScreenOnlyJobsApart) {
  EXPECT_TRUE(publisher->HasOnlyScreenDevices());
  TComponentPtr<TOnScreenDevice> screen(new TOnScreenDevice(nullptr));
  screen->SetPublisher(publisher.get());
  EXPECT_TRUE(publisher->HasOnlyScreenDevices());
  AddDevice("P");
  EXPECT_FALSE(publisher->HasOnlyScreenDevices());
}

TEST_F(Publisher, SendsPagePublishedRequestAndResetEvents) {
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  std::vector<std::string> heard;
  listener->SetEventSet({evPagePublished, evPageRequestToReport, evPublisherReset});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer aEventID, TraParamList* aParams) {
    std::string line = std::to_string(aEventID);
    if (aParams) {
      auto* page = static_cast<TppPage*>(std::get<TObject*>(aParams->FetchParamValue("Page")));
      line += " page " + std::to_string(page->GetAbsolutePageNo());
    }
    heard.push_back(line);
  });
  publisher->AddEventNotify(listener.get());
  publisher->RequestPages();
  publisher->Reset();
  EXPECT_EQ(heard, (std::vector<std::string>{"99 page 1", "99 page 2", "99 page 3", "100", "109"}));
  EXPECT_EQ(publisher->GetCachedPageCount(), 0);
  EXPECT_FALSE(publisher->GetReportCompleted());
}

// A handler may free devices while a broadcast runs: the freed device hears
// nothing more and the devices after it still hear once.
TEST_F(Publisher, DeviceFreedDuringABroadcastIsSkipped) {
  TRecordingDevice* a = AddDevice("A");
  AddDevice("B");
  AddDevice("C");
  AddDevice("D");
  a->SetOnEndJob([this](TObject*) {
    devices[1].reset();  // B, after A in the list
    devices[0].reset();  // A itself
  });
  publisher->StartJobs();
  log.clear();
  publisher->EndJobs();
  EXPECT_EQ(Join(log), "A end, C end, D end");
  EXPECT_EQ(publisher->GetDeviceCount(), 2);
}

TEST_F(Publisher, DeviceFreedWhileReceivingAPageIsSkipped) {
  TRecordingDevice* a = AddDevice("A");
  AddDevice("B");
  AddDevice("C");
  a->SetOnPageReceive([this](TObject*, TppPage*) { devices[1].reset(); });
  producer.Publish(1);
  EXPECT_EQ(Join(log), "A page 1 R, C page 1 R");
}

// A device's EndJob may ask the same publisher for pages again (collated
// copies): the broadcast lock is re-entrant.
TEST_F(Publisher, EndJobMayRequestPagesAgain) {
  TRecordingDevice* d = AddDevice("D");
  int copies = 1;
  d->SetOnEndJob([&](TObject*) {
    if (copies++ < 2) d->RequestPages();
  });
  d->RequestPages();
  EXPECT_EQ(Join(log),
            "D start, D page 1 R, D page 2 R, D page 3 R, D end, "
            "D start, D page 1 R, D page 2 R, D page 3 R, D end");
  EXPECT_EQ(producer.calls(), 1);
}

// However a device's EndJob asks for pages again, no job runs once EndJobs
// is over: a request that arrives between jobs starts a merged request of
// its own instead of widening the last one.
TEST_F(Publisher, NoJobRunsAfterEndJobsWhenADeviceAskedForPagesInItsEndJob) {
  TRecordingDevice* d = AddDevice("D");
  struct Case {
    const char* name;
    std::function<void()> askAgain;
  };
  for (const Case& c : {Case{"through the publisher", [this] { publisher->RequestPages(); }},
                        // The device keeps waiting for a page the report does not have.
                        Case{"through the device, for a page beyond the report", [&] {
                               RequestSingle(d, 5);
                               d->RequestPages();
                             }}}) {
    SCOPED_TRACE(c.name);
    bool again = true;
    d->SetOnEndJob([&](TObject*) {
      if (std::exchange(again, false)) c.askAgain();
    });
    d->GetPageRequest()->SetPageSetting(psAll);
    d->RequestPages();
    d->SetOnEndJob(nullptr);
    EXPECT_FALSE(again);
    EXPECT_FALSE(publisher->GetGenerating());

    TppPageRequest first;
    first.SetPageSetting(psSinglePage);
    first.SetPageRequested(1);
    TppPageRequest second;
    second.SetPageSetting(psSinglePage);
    second.SetPageRequested(3);
    publisher->MergeDeviceRequest(&first);
    publisher->MergeDeviceRequest(&second);
    EXPECT_EQ(publisher->GetPageRequest()->GetPageSetting(), psSinglePage);
    EXPECT_EQ(publisher->GetPageRequest()->GetPageRequested(), 3);
    publisher->EndJobs();
  }
}

}  // namespace
