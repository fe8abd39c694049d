/*
 * Checks TppDevice from job start to page receipt, and the registry through which device classes
 * are found by name. Most cases are rows of a table: a small struct gives the inputs and the
 * expected outcome, and one test body replays it on a new device. TRecordingDevice turns jobs and
 * pages into log lines such as "D page 1 R", which Join makes into one string, so that a
 * comparison checks order as well as content. Later tests link devices to a TppPublisher and let a
 * TFakeProducer supply the pages. The registry tests change state shared by the whole program, so
 * their fixture empties the registry first and refills it afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "report/forms/ppForms.h"
#include "report/model/scripting/ppRTTI.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pages/ppDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPrnDev.h"

FOLIAN_IMPLEMENT_CLASS(TRecordingDevice, TppDevice, nullptr)

namespace {

// Device kinds for the registry: one names itself, one inherits the name of
// its parent, one leaves the base's answer (its class name).
class TTestPrinterDevice : public TppDevice {
  FOLIAN_CLASS(TTestPrinterDevice, TppDevice)

 public:
  using TppDevice::TppDevice;
  // Registration without an explicit name lists the class under this text, so it is found as
  // "Printer" and not by its class name.
  static std::string DeviceName() { return "Printer"; }
};
// Declares no DeviceName, so static name lookup finds the parent's and both classes are listed as
// "Printer". The registry tests need this pair to show that two classes can share a name.
class TTestPrinterKind : public TTestPrinterDevice {
  FOLIAN_CLASS(TTestPrinterKind, TTestPrinterDevice)

 public:
  using TTestPrinterDevice::TTestPrinterDevice;
};
class TTestPlainDevice : public TppDevice {
  FOLIAN_CLASS(TTestPlainDevice, TppDevice)

 public:
  using TppDevice::TppDevice;
};
// The implementations stand in the unnamed namespace, where their classes are declared; that of
// TRecordingDevice above stands outside it.
FOLIAN_IMPLEMENT_CLASS(TTestPrinterDevice, TppDevice, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTestPrinterKind, TTestPrinterDevice, nullptr)
FOLIAN_IMPLEMENT_CLASS(TTestPlainDevice, TppDevice, nullptr)

std::string Join(const TCallLog& aLog) {
  std::string s;
  // The separator goes in front of a line once there is text, so {"start", "end"} gives "start,
  // end" and an empty log gives "".
  for (const std::string& line : aLog) s += (s.empty() ? "" : ", ") + line;
  return s;
}

// Runs a sequence of job operations ("start", "end", "cancel", "reset") on a
// device, and records which owner hooks fired.
struct JobCase {
  // Words separated by blanks, carried out from left to right. Besides the four operations above
  // there is "nowait", which clears the waiting flag. A word that matches none of them is skipped
  // without a failure, so a new operation needs its own branch in the test.
  const char* ops;
  // The hooks expected to fire, in order and joined with ", "; the three flags below are the state
  // after the last operation.
  const char* hooks;
  bool busy;
  bool cancelled;
  bool waiting;
};

// GoogleTest finds this by argument-dependent lookup and shows the operations as the parameter's
// value instead of its raw bytes.
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.ops; }

class DeviceJobState : public ::testing::TestWithParam<JobCase> {};

// State is compared once, after the whole sequence; what happened on the way shows only in the
// hook log.
TEST_P(DeviceJobState, HooksFireOnlyOnRealTransitions) {
  const JobCase& c = GetParam();
  TComponentPtr<TppDevice> device(new TppDevice(nullptr));
  TCallLog hooks;
  device->SetOnStartJob([&](TObject*) { hooks.push_back("start"); });
  device->SetOnEndJob([&](TObject*) { hooks.push_back("end"); });
  device->SetOnCancelJob([&](TObject*) { hooks.push_back("cancel"); });
  std::istringstream ops(c.ops);
  for (std::string op; ops >> op;) {
    if (op == "start") device->StartJob();
    else if (op == "end") device->EndJob();
    else if (op == "cancel") device->CancelJob();
    else if (op == "reset") device->Reset();
    else if (op == "nowait") device->SetWaitingForPage(false);
  }
  EXPECT_EQ(Join(hooks), c.hooks) << c.ops;
  EXPECT_EQ(device->GetBusy(), c.busy) << c.ops;
  EXPECT_EQ(device->GetCancelled(), c.cancelled) << c.ops;
  EXPECT_EQ(device->GetWaitingForPage(), c.waiting) << c.ops;
}

// A second start, or an end without a job, fires nothing, while cancel fires even on an idle
// device. Waiting comes back only with an end that closes a running job: "start nowait end" leaves
// it true, "nowait end" leaves it false. Starting again or resetting clears the cancelled flag,
// and a reset fires no hook.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceJobState,
    ::testing::Values(JobCase{"start start", "start", true, false, true},
                      JobCase{"end", "", false, false, true},
                      JobCase{"start end end", "start, end", false, false, true},
                      JobCase{"start nowait end", "start, end", false, false, true},
                      JobCase{"nowait end", "", false, false, false},
                      JobCase{"start cancel", "start, cancel", false, true, true},
                      JobCase{"cancel", "cancel", false, true, true},
                      JobCase{"start cancel start", "start, cancel, start", true, false, true},
                      JobCase{"start cancel reset", "start, cancel", false, false, true},
                      JobCase{"nowait reset", "", false, false, true}));

// Settings that only an idle device without a publisher may change.
struct SettingCase {
  // The two inputs come first, then whether SetActive and the exclusive settings take effect. The
  // gates differ: a running job blocks both, a publisher blocks only the exclusive settings.
  bool busy;
  bool withPublisher;
  bool activeChanges;
  bool exclusiveChanges;
};

class DeviceSettingGate : public ::testing::TestWithParam<SettingCase> {};

TEST_P(DeviceSettingGate, IdleAndDetachedOnly) {
  const SettingCase& c = GetParam();
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  TComponentPtr<TppDevice> device(new TppDevice(nullptr));
  // The publisher is joined before the job starts, so the link itself is not made on a busy
  // device.
  if (c.withPublisher) device->SetPublisher(publisher.get());
  if (c.busy) device->StartJob();
  device->SetActive(false);
  device->SetExclusive(true);
  device->SetExclusiveGroup("X");
  // A new device is active and the test switches it off, so a change that took effect reads as
  // false here.
  EXPECT_EQ(device->GetActive(), !c.activeChanges);
  EXPECT_EQ(device->GetExclusive(), c.exclusiveChanges);
  // The group follows the same gate as the exclusive flag; a refused change leaves it empty.
  EXPECT_EQ(device->GetExclusiveGroup(), c.exclusiveChanges ? "X" : "");
}

// In the third row the device is idle but has a publisher: SetActive(false) works, while exclusive
// stays false and the group stays "".
INSTANTIATE_TEST_SUITE_P(Cases, DeviceSettingGate,
                         ::testing::Values(SettingCase{false, false, true, true},
                                           SettingCase{true, false, false, false},
                                           SettingCase{false, true, true, false},
                                           SettingCase{true, true, false, false}));

// Which commands DrawPage draws on a page of 100 x 200 mm.
struct DrawCase {
  // Positions are in thousandths of a millimetre, so the 100 mm page width is 100000.
  Integer left;
  Integer top;
  bool drawn;
};

// The paper's far edges count as inside: a command at 100000, 200000 is drawn, one at 100001 or
// 200001 is not. A negative start is drawn too, since such a command may still reach onto the
// paper.
TEST(ppDevice, DrawPageSkipsCommandsStartingOutsideThePaper) {
  const std::vector<DrawCase> cases = {
      {0, 0, true},       {100000, 200000, true}, {100001, 0, false},
      {0, 200001, false}, {-5000, -5000, true},   {99999, 150000, true},
  };
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  page->GetPageDef()->SetmmWidth(100000);
  page->GetPageDef()->SetmmHeight(200000);
  std::vector<TppDrawCommand*> expected;
  for (const DrawCase& c : cases) {
    auto* command = new TppDrawCommand(nullptr);
    command->SetLeft(c.left);
    command->SetTop(c.top);
    command->SetPage(page.get());
    if (c.drawn) expected.push_back(command);
  }
  TRecordingDevice device("D", nullptr);
  device.DrawPage(page.get());
  // Compares pointers in sequence, so drawing the right commands in another order than they were
  // added also fails.
  EXPECT_EQ(device.rendered, expected);
}

// What a device makes of a received page: preliminary when it is a
// calculation page, or not final for a device that wants final pages only.
struct ReceiveCase {
  // The first three are inputs. In the expected text, R marks a page that the request takes and P
  // one received as preliminary.
  bool final;
  bool calculation;
  bool finalPagesOnly;
  const char* seen;
  bool stillWaiting;
};

class DeviceReceivePage : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(DeviceReceivePage, PreliminaryAndWaiting) {
  const ReceiveCase& c = GetParam();
  TCallLog log;
  TComponentPtr<TRecordingDevice> device(new TRecordingDevice("D", &log, c.finalPagesOnly));
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  page->SetAbsolutePageNo(1);
  // Being the last page, it would complete a request for all pages. Whether the device goes on
  // waiting therefore depends only on the final and calculation flags.
  page->SetLastPage(true);
  page->SetFinal(c.final);
  page->SetCalculation(c.calculation);
  device->ReceivePage(page.get());
  EXPECT_EQ(Join(log), c.seen);
  EXPECT_EQ(device->GetWaitingForPage(), c.stillWaiting);
}

// Waiting ends just in the two rows with a final page that is no calculation page. The first row
// shows that a page which is not final can be received without P and still leave the device
// waiting.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceReceivePage,
    ::testing::Values(
        // A screen-like device shows pages as soon as they exist.
        ReceiveCase{false, false, false, "D page 1 R", true},
        // A printer-like device takes a page that is not final as preliminary.
        ReceiveCase{false, false, true, "D page 1 RP", true},
        ReceiveCase{true, false, true, "D page 1 R", false},
        ReceiveCase{true, false, false, "D page 1 R", false},
        ReceiveCase{true, true, false, "D page 1 RP", true},
        ReceiveCase{true, true, true, "D page 1 RP", true}));

// The progress text printers and file exports show for a page: the page
// count is named only when it is certain, never a count still growing.
TEST(ppDevice, ProgressTextNamesThePageCountOnlyWhenItIsCertain) {
  // The three texts differ in the source of the count: the page's own count (3), the count of the
  // published last page (5), or none.
  const std::string counted = "Printing page 2 of 3 for report Quote on the q.txt";
  const std::string finished = "Printing page 2 of 5 for report Quote on the q.txt";
  const std::string uncounted = "Printing page 2 for report Quote on the q.txt";
  struct Case {
    const char* name;
    bool publisher;
    Integer publishedLastPage;  // the page that ended the report (0: none yet)
    TppPassSettingType pass;
    bool final;
    bool singlePage;  // the device asks for page 2 only, else for all pages
    std::string expected;
  };
  // Without a publisher the page's own count stands. With one, a single pass that is still
  // generating gives no count, and the second of two passes can use the page's. Once the last page
  // is published its count wins, even for a page that is not final: the last row expects "of 5",
  // not "earlier".
  const Case cases[] = {
      {"pages handed in without a publisher", false, 0, psOnePass, true, false, counted},
      {"one pass, still generating", true, 0, psOnePass, true, false, uncounted},
      {"one pass, one page asked for, still generating", true, 0, psOnePass, true, true, uncounted},
      {"first pass of two: the dialog keeps its text", true, 0, psTwoPass, false, false, "earlier"},
      {"second pass of two, all pages", true, 0, psTwoPass, true, false, counted},
      {"second pass of two, one page asked for", true, 0, psTwoPass, true, true, counted},
      {"after the last page: the publisher's count", true, 5, psOnePass, true, false, finished},
      {"after the last page, one page asked for", true, 5, psOnePass, true, true, finished},
      {"after the last page, a preliminary page", true, 5, psTwoPass, false, false, finished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TppCustomCancelDialog dialog(nullptr);
    // A text to recognise: the first-pass row expects exactly this back, which shows that the
    // dialog's current text is kept.
    dialog.SetPrintProgress("earlier");
    TppPublisher publisher(nullptr);
    TComponentPtr<TTestPlainDevice> device(new TTestPlainDevice(nullptr));
    device->SetCancelDialog(&dialog);
    if (c.publisher) device->SetPublisher(&publisher);
    if (c.singlePage) RequestSingle(device.get(), 2);
    // Without a page there is nothing to number, so a general text is expected whatever the row's
    // settings.
    EXPECT_EQ(device->PageProgressText(nullptr, "Quote", "q.txt"), "Accessing data...");
    // Ends the report at the publisher before page 2 is handed to the device. The count published
    // here is 5 while page 2 carries 3, so the text shows which of the two was used.
    if (c.publishedLastPage > 0) {
      TComponentPtr<TppPage> last(new TppPage(nullptr));
      last->SetAbsolutePageNo(c.publishedLastPage);
      last->SetAbsolutePageCount(c.publishedLastPage);
      last->SetLastPage(true);
      last->SetFinal(true);
      publisher.PublishPage(last.get());
    }
    // Page 2 of a run that had counted 3 pages when it was made.
    TComponentPtr<TppPage> page(new TppPage(nullptr));
    page->SetAbsolutePageNo(2);
    page->SetAbsolutePageCount(3);
    page->SetPassSetting(c.pass);
    page->SetFinal(c.final);
    device->ReceivePage(page.get());
    EXPECT_EQ(device->PageProgressText(page.get(), "Quote", "q.txt"), c.expected);
    // Unlinks the dialog and the publisher while both still exist; they are locals of this round
    // of the loop.
    device->SetCancelDialog(nullptr);
    device->SetPublisher(nullptr);
  }
}

// Which pages of a 5-page run a device's request takes and where it stops
// waiting.
struct RequestCase {
  const char* name;
  // Changes the device's page request before the first page arrives; an empty function leaves the
  // default, which takes all pages.
  std::function<void(TppDevice*)> setUp;
  const char* seen;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class DeviceRequestPages : public ::testing::TestWithParam<RequestCase> {};

TEST_P(DeviceRequestPages, StopsWaitingWhenTheRequestIsComplete) {
  const RequestCase& c = GetParam();
  TCallLog log;
  TComponentPtr<TRecordingDevice> device(new TRecordingDevice("D", &log));
  c.setUp(device.get());
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  // Stops feeding as soon as the device has what it asked for, so the length of the log shows
  // where waiting ended: "single 2" logs two pages, not five.
  for (Integer i = 1; i <= 5 && device->GetWaitingForPage(); ++i) {
    page->SetAbsolutePageNo(i);
    // The count grows with the page number, as in a run still being generated; the end is known
    // only from the last-page flag on page 5.
    page->SetAbsolutePageCount(i);
    page->SetFirstPage(i == 1);
    page->SetLastPage(i == 5);
    page->SetFinal(true);
    device->ReceivePage(page.get());
  }
  EXPECT_EQ(Join(log), c.seen) << c.name;
}

// Pages before the wanted one are received but carry no R. In the "even" row the device is still
// waiting after page 4, so page 5 arrives as well, unmarked.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceRequestPages,
    ::testing::Values(
        RequestCase{"all", [](TppDevice*) {}, "D page 1 R, D page 2 R, D page 3 R, D page 4 R, D page 5 R"},
        RequestCase{"single 2", [](TppDevice* d) { RequestSingle(d, 2); }, "D page 1, D page 2 R"},
        // A page beyond the run is lowered to the last page when it arrives.
        RequestCase{"single 7", [](TppDevice* d) { RequestSingle(d, 7); },
                    "D page 1, D page 2, D page 3, D page 4, D page 5 R"},
        RequestCase{"list 2,4", [](TppDevice* d) { RequestList(d, {"2", "4"}); },
                    "D page 1, D page 2 R, D page 3, D page 4 R"},
        RequestCase{"first", [](TppDevice* d) { d->GetPageRequest()->SetPageSetting(psFirstPage); }, "D page 1 R"},
        RequestCase{"even", [](TppDevice* d) { d->GetPageRequest()->SetPageRange(prEvenPages); },
                    "D page 1, D page 2 R, D page 3, D page 4 R, D page 5"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) {
      // GoogleTest allows only letters, digits and underscores in a test name, so "list 2,4"
      // becomes "list_2_4". Names must still differ after this replacement.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ppDevice, ReceivedPageReachesHookAndEventListeners) {
  TComponentPtr<TppDevice> device(new TppDevice(nullptr));
  TComponentPtr<TppCommunicator> listener(new TppCommunicator(nullptr));
  TComponentPtr<TppPage> page(new TppPage(nullptr));
  TppPage* hooked = nullptr;
  TObject* heard = nullptr;
  device->SetOnPageReceive([&](TObject* aSender, TppPage* aPage) {
    EXPECT_EQ(aSender, device.get());
    hooked = aPage;
  });
  // Subscribes to this one event; the assertion in the handler checks that no other arrives.
  listener->SetEventSet({evDeviceReceivePage});
  listener->SetOnEventNotify([&](TObject*, TppCommunicator*, Integer aEventID, TraParamList* aParams) {
    // A failed assertion leaves only this handler. The page pointer then stays null, and the
    // comparison at the end fails as well.
    ASSERT_EQ(aEventID, evDeviceReceivePage);
    ASSERT_NE(aParams, nullptr);
    heard = std::get<TObject*>(aParams->FetchParamValue("Page"));
  });
  device->AddEventNotify(listener.get());
  device->ReceivePage(page.get());
  EXPECT_EQ(hooked, page.get());
  EXPECT_EQ(heard, page.get());
}

TEST(ppDevice, PublisherLinkFollowsJoiningLeavingAndFreeing) {
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  TComponentPtr<TppDevice> a(new TppDevice(nullptr));
  TComponentPtr<TppDevice> b(new TppDevice(nullptr));
  int notices = 0;
  a->SetOnSetPublisher([&](TObject*) { ++notices; });
  a->SetPublisher(publisher.get());
  b->SetPublisher(publisher.get());
  // Only the first device has the hook, so the second one's joining is not counted.
  EXPECT_EQ(notices, 1);
  ASSERT_EQ(publisher->GetDeviceCount(), 2);
  EXPECT_EQ(publisher->GetDevice(0), a.get());

  // The same publisher again moves the device to the end.
  a->SetPublisher(publisher.get());
  EXPECT_EQ(publisher->GetDevice(0), b.get());
  EXPECT_EQ(publisher->GetDevice(1), a.get());

  // A freed device leaves the publisher; a freed publisher leaves the device.
  b.reset();
  ASSERT_EQ(publisher->GetDeviceCount(), 1);
  publisher.reset();
  EXPECT_EQ(a->GetPublisher(), nullptr);
  // One notice came from the first joining; joining again and the freeing of the publisher add the
  // other two.
  EXPECT_EQ(notices, 3);
}

TEST(ppDevice, RequestPagesWithoutPublisherDoesNothing) {
  TCallLog log;
  TComponentPtr<TRecordingDevice> device(new TRecordingDevice("D", &log));
  // A new device is already waiting, so the flag is cleared first. If it is still false
  // afterwards, RequestPages returned before it prepared a job.
  device->SetWaitingForPage(false);
  device->RequestPages();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(device->GetWaitingForPage());
}

TEST(ppDevice, RequestPagesRunsTheWholeJob) {
  TCallLog log;
  TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
  TFakeProducer producer(publisher.get(), 2);
  TComponentPtr<TRecordingDevice> device(new TRecordingDevice("D", &log));
  device->SetPublisher(publisher.get());
  device->RequestPages();
  // The job opens before the first page and closes after the last, all within the one call to
  // RequestPages.
  EXPECT_EQ(Join(log), "D start, D page 1 R, D page 2 R, D end");
  EXPECT_FALSE(device->GetBusy());
}

// A failure after the device has its pages still ends the job; a failure
// before leaves the device waiting and the job running for the producer to
// cancel.
TEST(ppDevice, RequestPagesEndsTheJobAlsoWhenGenerationFails) {
  // Both rounds publish two pages and then throw. With a run of 2 pages the device has its last
  // page by then; with a run of 3 it still waits for one.
  for (bool failAfterLastPage : {true, false}) {
    TCallLog log;
    TComponentPtr<TppPublisher> publisher(new TppPublisher(nullptr));
    TFakeProducer producer(publisher.get(), failAfterLastPage ? 2 : 3);
    producer.publisher->SetOnPageRequest([&](TObject*, TppPageRequest*) {
      producer.Publish(1);
      producer.Publish(2);
      throw std::runtime_error("generation failed");
    });
    TComponentPtr<TRecordingDevice> device(new TRecordingDevice("D", &log));
    device->SetPublisher(publisher.get());
    // The exception must reach the caller in both rounds, also when the job is ended on the way
    // out.
    EXPECT_THROW(device->RequestPages(), std::runtime_error);
    EXPECT_EQ(device->GetBusy(), !failAfterLastPage) << failAfterLastPage;
    EXPECT_EQ(log.back() == "D end", failAfterLastPage) << Join(log);
  }
}

// ---- registry ---------------------------------------------------------------------------

class DeviceRegistry : public ::testing::Test {
 protected:
  // The program's own devices (the printer, the file devices) are listed from
  // start-up; these tests start from an empty registry and put them back after.
  void SetUp() override {
    // Works from a filled copy of the list, so taking classes out of the registry does not disturb
    // the loop.
    TStringList list;
    ppGetDeviceClasses(list);
    for (Integer i = 0; i < list.GetCount(); ++i) {
      // The list carries the class in its object slot, next to the name; both are kept because a
      // class can be registered under a name given by the caller.
      saved_.emplace_back(list.Get(i), static_cast<TClass>(list.GetObject(i)));
      ppUnRegisterDevice(saved_.back().second);
    }
  }
  void TearDown() override {
    // Takes out the three test kinds whether or not the test registered them, so that none stays
    // behind for later tests.
    ppUnRegisterDevice(TTestPrinterDevice::StaticClass());
    ppUnRegisterDevice(TTestPrinterKind::StaticClass());
    ppUnRegisterDevice(TTestPlainDevice::StaticClass());
    // Goes through the saved entries in their old order, since the registry lists classes in the
    // order they were registered.
    for (const auto& [name, deviceClass] : saved_) ppRegisterDevice(deviceClass, name);
  }
  static std::string Listed() {
    TStringList list;
    // Must be gone after the call: it would show up in the result if ppGetDeviceClasses added to
    // the list instead of replacing its content.
    list.Add("stale line");
    ppGetDeviceClasses(list);
    std::string s;
    for (Integer i = 0; i < list.GetCount(); ++i) {
      auto* c = static_cast<TClass>(list.GetObject(i));
      s += (s.empty() ? "" : ", ") + list.Get(i) + "=" + c->ClassName();
    }
    return s;
  }

 private:
  std::vector<std::pair<std::string, TClass>> saved_;
};

// The match covers the whole name: "Printer " with a trailing blank finds nothing. A class name
// works only where it is also the device name, as for TTestPlainDevice; "TTestPrinterDevice" is
// registered as "Printer" and is not found.
TEST_F(DeviceRegistry, LooksUpNamesWithoutRegardToCase) {
  ppRegisterDevice<TTestPrinterDevice>();
  ppRegisterDevice<TTestPlainDevice>();
  const std::vector<std::pair<const char*, TClass>> cases = {
      {"Printer", TTestPrinterDevice::StaticClass()},
      {"printer", TTestPrinterDevice::StaticClass()},
      {"PRINTER", TTestPrinterDevice::StaticClass()},
      {"ttestplaindevice", TTestPlainDevice::StaticClass()},
      {"TTestPrinterDevice", nullptr},
      {"Printer ", nullptr},
      {"", nullptr},
      {"Nothing", nullptr},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ppGetDeviceClass(name), expected) << name;
}

TEST_F(DeviceRegistry, ListsEachClassOnceInRegistrationOrder) {
  ppRegisterDevice<TTestPlainDevice>();
  ppRegisterDevice<TTestPrinterDevice>();
  // Registering a class again neither adds a line nor moves it, so it stays first in the list; the
  // null class below is passed over.
  ppRegisterDevice<TTestPlainDevice>();
  ppRegisterDevice(nullptr, "Nil");
  // A kind that declares no name of its own inherits its parent's.
  ppRegisterDevice<TTestPrinterKind>();
  EXPECT_EQ(Listed(),
            "TTestPlainDevice=TTestPlainDevice, Printer=TTestPrinterDevice, Printer=TTestPrinterKind");
  // Registered devices can be created by class name from streams.
  EXPECT_EQ(GetClass("TTestPrinterKind"), TTestPrinterKind::StaticClass());

  ppUnRegisterDevice(TTestPrinterDevice::StaticClass());
  ppUnRegisterDevice(nullptr);
  EXPECT_EQ(Listed(), "TTestPlainDevice=TTestPlainDevice, Printer=TTestPrinterKind");
  // With the first "Printer" gone, the same name now leads to the other class that was registered
  // under it.
  EXPECT_EQ(ppGetDeviceClass("Printer"), TTestPrinterKind::StaticClass());
  // Unregistering also takes back the lookup by class name that registering had set up.
  EXPECT_EQ(GetClass("TTestPrinterDevice"), nullptr);
}

TEST_F(DeviceRegistry, RefusesClassesThatAreNoDevices) {
  // A page class does not descend from TppDevice. The refusal must also leave no entry behind,
  // which the lookup after it checks.
  EXPECT_THROW(ppRegisterDevice(TppPage::StaticClass(), "Page"), EFolianError);
  EXPECT_EQ(ppGetDeviceClass("Page"), nullptr);
}

}  // namespace
