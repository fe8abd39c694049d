#include "platform/printing/Spooler.h"
#include "platform/printing/PrinterDC.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

#include "tests/printing/PrivateCups.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;

// libcups reads CUPS_SERVER, HOME and LANG once per thread. Every spooler
// call here runs on a thread of its own, so it sees the environment as the
// test has just set it. A call that has not returned within the suite's
// wait limit (testkit::WaitLimitMs) fails the test (the thread is left
// behind).
template <typename F>
auto StartOnFreshThread(F aCall) -> std::future<decltype(aCall())> {
  using R = decltype(aCall());
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(aCall));
  std::future<R> result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  return result;
}

template <typename R>
R Answer(std::future<R>& aResult) {
  if (aResult.wait_for(std::chrono::milliseconds(testkit::WaitLimitMs())) != std::future_status::ready) {
    ADD_FAILURE() << "the spooler did not answer within " << testkit::WaitLimitMs() / 1000 << " s";
    throw std::runtime_error("spooler call hangs");
  }
  return aResult.get();
}

template <typename F>
auto OnFreshThread(F aCall) -> decltype(aCall()) {
  auto result = StartOnFreshThread(std::move(aCall));
  return Answer(result);
}

// Sets an environment variable for the life of the object.
class TScopedEnv {
 public:
  TScopedEnv(const char* aName, const std::string& aValue) : fName(aName) {
    if (const char* old = std::getenv(aName)) fOld = std::make_unique<std::string>(old);
    ::setenv(aName, aValue.c_str(), 1);
  }
  ~TScopedEnv() {
    if (fOld) ::setenv(fName, fOld->c_str(), 1);
    else ::unsetenv(fName);
  }

 private:
  const char* fName;
  std::unique_ptr<std::string> fOld;
};

std::vector<std::string> NamesOf(const std::vector<TSpoolerPrinter>& aPrinters) {
  std::vector<std::string> names;
  for (const auto& p : aPrinters) names.push_back(p.Name);
  return names;
}

// The default destination as `lpstat -d` names it; empty when it names none.
std::string LpstatDefault() {
  const std::string out = CommandOutput("LC_ALL=C lpstat -d 2>&1");
  const std::string prefix = "system default destination: ";
  if (out.rfind(prefix, 0) != 0) return {};
  return LinesOf(out.substr(prefix.size())).at(0);
}

// Queue name -> device URI, as `lpstat -v` lists them.
std::map<std::string, std::string> LpstatDevices() {
  std::map<std::string, std::string> devices;
  for (const std::string& line : LinesOf(CommandOutput("LC_ALL=C lpstat -v 2>&1"))) {
    const std::string prefix = "device for ";
    const auto colon = line.find(": ");
    if (line.rfind(prefix, 0) == 0 && colon != std::string::npos)
      devices[line.substr(prefix.size(), colon - prefix.size())] = line.substr(colon + 2);
  }
  return devices;
}

const TSpoolerPaper* PaperNamed(const TSpoolerCapabilities& aCaps, const std::string& aName) {
  for (const auto& p : aCaps.Papers)
    if (p.Name == aName) return &p;
  return nullptr;
}

struct TCapsAnswer {
  bool Ok = false;
  TSpoolerCapabilities Caps;
};

TCapsAnswer CapabilitiesOf(const std::string& aPrinter) {
  return OnFreshThread([aPrinter] {
    TCapsAnswer answer;
    answer.Ok = Spooler().Capabilities(aPrinter, answer.Caps);
    return answer;
  });
}

// Tests against the private server of private_cups.sh. Each test has a home
// folder of its own (for the user's lpoptions) and English messages.
class PrivateSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UnderPrivateCups());
    fHome = fs::path(PrivateCupsDir()) /
            ("home-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(fHome / ".cups");
    fHomeEnv = std::make_unique<TScopedEnv>("HOME", fHome.string());
    fLangEnv = std::make_unique<TScopedEnv>("LANG", "en_US.UTF-8");
  }

  // Writes the user's lpoptions file (instances and the user's default).
  void UserOptions(const std::string& aText) {
    std::ofstream(fHome / ".cups" / "lpoptions") << aText;
  }

  fs::path fHome;
  std::unique_ptr<TScopedEnv> fHomeEnv, fLangEnv;
};

TEST_F(PrivateSpooler, ListsTheDestinationsAndDefaultLpstatShows) {
  struct TCase {
    const char* Options;           // the user's lpoptions
    std::vector<std::string> Has;  // names that must be listed
    const char* Default;
  };
  const TCase cases[] = {
      {"", {"PDF"}, "PDF"},
      {"Dest PDF/draft\nDest PDF/proof\n", {"PDF", "PDF/draft", "PDF/proof"}, "PDF"},
      {"Default PDF/proof\n", {"PDF", "PDF/proof"}, "PDF/proof"},
  };
  const bool ippEve = PrivateCupsHasIppEve();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("lpoptions: ") + c.Options);
    UserOptions(c.Options);
    const auto printers = OnFreshThread([] { return Spooler().Printers(); });
    const std::string def = OnFreshThread([] { return Spooler().DefaultPrinter(); });

    const std::vector<std::string> names = NamesOf(printers);
    EXPECT_EQ(names, LinesOf(CommandOutput("LC_ALL=C lpstat -e 2>&1")));
    for (const std::string& name : c.Has)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(ippEve, std::count(names.begin(), names.end(), "IPPEve") == 1);
    EXPECT_EQ(def, LpstatDefault());
    EXPECT_EQ(def, c.Default);

    // Device is the name, Port the queue's device URI, every queue is local.
    const auto devices = LpstatDevices();
    for (const auto& p : printers) {
      EXPECT_EQ(p.Device, p.Name);
      const std::string queue = p.Name.substr(0, p.Name.find('/'));
      ASSERT_TRUE(devices.count(queue)) << queue;
      EXPECT_EQ(p.Port, devices.at(queue)) << p.Name;
      EXPECT_TRUE(p.Local) << p.Name;
    }
  }
  if (!ippEve) std::cout << "[ NOTE ] without the IPPEve queue: " << [] {
    std::string why;
    PrivateCupsHasIppEve(&why);
    return why;
  }() << "\n";
}

TEST_F(PrivateSpooler, PdfQueueOffersItsMediaUprightInTenthsOfAMillimetre) {
  UserOptions("Dest PDF/draft\n");
  for (const char* printer : {"PDF", "PDF/draft"}) {
    SCOPED_TRACE(printer);
    const TCapsAnswer answer = CapabilitiesOf(printer);
    ASSERT_TRUE(answer.Ok);
    const TSpoolerCapabilities& caps = answer.Caps;

    // The queue's description gives A4 as 595 x 842 points and Letter as
    // 612 x 792; tabloid it describes lying (17 x 11 inches).
    struct TExpected {
      const char* Name;
      const char* Shown;
      Integer Width, Height;
    };
    // Each is named as the description names it; the queue prints every
    // size without margins, which is no variant of it.
    for (const TExpected& e : {TExpected{"iso_a4_210x297mm", "A4", 2099, 2970},
                               TExpected{"na_letter_8.5x11in", "US Letter", 2159, 2794},
                               TExpected{"custom_17x11in_17x11in", "Ledger", 2794, 4318}}) {
      const TSpoolerPaper* paper = PaperNamed(caps, e.Name);
      ASSERT_NE(paper, nullptr) << e.Name;
      EXPECT_EQ(paper->DisplayName, e.Shown);
      EXPECT_FALSE(paper->Borderless) << e.Name;
      EXPECT_EQ(paper->WidthTenths, e.Width) << e.Name;
      EXPECT_EQ(paper->HeightTenths, e.Height) << e.Name;
    }
    std::vector<std::string> names;
    for (const auto& p : caps.Papers) {
      EXPECT_GT(p.WidthTenths, 0) << p.Name;
      EXPECT_LE(p.WidthTenths, p.HeightTenths) << p.Name;
      names.push_back(p.Name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a paper listed twice";
    EXPECT_GT(caps.Papers.size(), 20u);
    EXPECT_TRUE(caps.Bins.empty());
    EXPECT_EQ(caps.MaxCopies, 999);  // the private server's MaxCopies
  }
}

TEST_F(PrivateSpooler, UnknownPrintersAndInstancesHaveNoCapabilities) {
  UserOptions("Dest PDF/draft\n");
  for (const char* printer : {"Nope", "PDF/nope", "PDF/", "/draft", ""}) {
    SCOPED_TRACE(printer);
    TCapsAnswer answer = CapabilitiesOf(printer);
    EXPECT_FALSE(answer.Ok);
    EXPECT_TRUE(answer.Caps.Papers.empty());
  }
}

TEST_F(PrivateSpooler, IppEverywhereQueueOffersThePrintersTrays) {
  std::string why;
  ASSERT_TRUE(PrivateCupsHasIppEve(&why)) << why;
  // What the printer itself says, asked directly.
  const std::string uri = LpstatDevices().at("IPPEve");
  const std::string attrs = CommandOutput("ipptool -T 5 -tv '" + uri + "' get-printer-attributes.test 2>&1");
  const std::string key = "media-source-supported (1setOf keyword) = ";
  const auto at = attrs.find(key);
  ASSERT_NE(at, std::string::npos) << attrs;
  std::vector<std::string> sources;
  std::istringstream list(attrs.substr(at + key.size(), attrs.find('\n', at) - at - key.size()));
  for (std::string s; std::getline(list, s, ',');) sources.push_back(s);

  const TCapsAnswer answer = CapabilitiesOf("IPPEve");
  ASSERT_TRUE(answer.Ok);
  std::vector<std::string> keywords;
  std::map<std::string, std::string> shown;
  for (const auto& b : answer.Caps.Bins) {
    keywords.push_back(b.Keyword);
    shown[b.Keyword] = b.Name;
  }
  EXPECT_EQ(keywords, sources);
  EXPECT_EQ(shown["auto"], "Automatic");
  EXPECT_EQ(shown["manual"], "Manual");
  const TSpoolerPaper* a4 = PaperNamed(answer.Caps, "iso_a4_210x297mm");
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(a4->DisplayName, "A4");
  EXPECT_EQ(a4->WidthTenths, 2100);
  EXPECT_EQ(a4->HeightTenths, 2970);
}

// A queue without a driver (a raw queue, or one given no description) names
// no media, trays, sides or resolutions: it is offered the paper of the
// user's locale and has no settings of its own.
TEST_F(PrivateSpooler, QueueWithoutADriverOffersThePaperOfTheLocale) {
  CommandOutput("lpadmin -p Raw -v file:/dev/null -m raw -E 2>/dev/null");
  CommandOutput("lpadmin -p Bare -v file:/dev/null -E 2>/dev/null");
  struct TCase {
    const char* Lang;
    const char* Paper;  // LC_PAPER
    const char* Name;
    const char* Shown;
    Integer Width, Height;
  };
  const TCase cases[] = {
      {"en_US.UTF-8", "", "na_letter_8.5x11in", "Letter", 2159, 2794},
      {"de_AT.UTF-8", "", "iso_a4_210x297mm", "A4", 2100, 2970},
      {"de_AT.UTF-8", "en_CA.UTF-8", "na_letter_8.5x11in", "Letter", 2159, 2794},
      {"en_US.UTF-8", "en_GB.UTF-8@euro", "iso_a4_210x297mm", "A4", 2100, 2970},
      {"C", "", "iso_a4_210x297mm", "A4", 2100, 2970},
  };
  const TScopedEnv noLcAll("LC_ALL", "");
  for (const char* queue : {"Raw", "Bare"})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(queue) + " LANG=" + c.Lang + " LC_PAPER=" + c.Paper);
      const TScopedEnv lang("LANG", c.Lang), paper("LC_PAPER", c.Paper);
      const TCapsAnswer answer = CapabilitiesOf(queue);
      ASSERT_TRUE(answer.Ok);
      ASSERT_EQ(answer.Caps.Papers.size(), 1u);
      EXPECT_EQ(answer.Caps.Papers[0].Name, c.Name);
      EXPECT_EQ(answer.Caps.Papers[0].DisplayName, c.Shown);
      EXPECT_EQ(answer.Caps.Papers[0].WidthTenths, c.Width);
      EXPECT_EQ(answer.Caps.Papers[0].HeightTenths, c.Height);
      EXPECT_FALSE(answer.Caps.OwnPapers);
      EXPECT_FALSE(answer.Caps.HasSettings());
    }
  CommandOutput("lpadmin -x Raw 2>/dev/null; lpadmin -x Bare 2>/dev/null");
}

// Trays, sides and resolutions as the queue's description states them.
TEST_F(PrivateSpooler, QueuesOfferTheirSidesAndResolutions) {
  const std::string ppd = std::string(FOLIAN_TEST_DATA) + "/printing/Office.ppd";
  CommandOutput("lpadmin -p Office -v file:/dev/null -P '" + ppd + "' -E 2>/dev/null");
  struct TCase {
    const char* Queue;
    std::vector<std::string> Bins, Sides;
    std::vector<Integer> Dpi;
  };
  const TCase cases[] = {
      {"Office", {"tray-1", "manual"}, {"one-sided", "two-sided-long-edge", "two-sided-short-edge"}, {300, 600}},
      {"PDF", {}, {"one-sided"}, {150, 300, 600, 1200, 2400}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Queue);
    const TCapsAnswer answer = CapabilitiesOf(c.Queue);
    ASSERT_TRUE(answer.Ok);
    std::vector<std::string> bins, sides;
    for (const auto& b : answer.Caps.Bins) bins.push_back(b.Keyword);
    for (const auto& s : answer.Caps.Sides) sides.push_back(s.Keyword);
    std::vector<Integer> dpi;
    for (const auto& r : answer.Caps.Resolutions) {
      EXPECT_EQ(r.X, r.Y);
      dpi.push_back(r.X);
    }
    EXPECT_EQ(bins, c.Bins);
    EXPECT_EQ(sides, c.Sides);
    EXPECT_EQ(dpi, c.Dpi);
    EXPECT_TRUE(answer.Caps.OwnPapers);
    EXPECT_TRUE(answer.Caps.HasSettings());
  }
  CommandOutput("lpadmin -x Office 2>/dev/null");
}

TEST_F(PrivateSpooler, SizeOfferedWithAndWithoutMarginsIsThePaperAndItsBorderlessVariant) {
  // A queue whose description offers A4 with margins and again borderless.
  const std::string ppd = std::string(FOLIAN_TEST_DATA) + "/printing/Photo.ppd";
  CommandOutput("lpadmin -p Photo -v cups-pdf:/ -P '" + ppd + "' -E 2>/dev/null");
  const TCapsAnswer answer = CapabilitiesOf("Photo");
  CommandOutput("lpadmin -x Photo 2>/dev/null");
  ASSERT_TRUE(answer.Ok);
  std::vector<std::string> names;
  for (const auto& p : answer.Caps.Papers) names.push_back(p.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"iso_a4_210x297mm", "iso_a4_210x297mm_borderless", "iso_a5_148x210mm"}));
  const struct {
    const char* Name;
    const char* Shown;
    bool Borderless;
  } cases[] = {{"iso_a4_210x297mm", "A4", false}, {"iso_a4_210x297mm_borderless", "A4 Borderless", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSpoolerPaper* a4 = PaperNamed(answer.Caps, c.Name);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->DisplayName, c.Shown);
    EXPECT_EQ(a4->Borderless, c.Borderless);
    EXPECT_EQ(a4->WidthTenths, 2099);
    EXPECT_EQ(a4->HeightTenths, 2970);
  }
}

// The papers keep the names the queue's description gives them in every
// language, also in those the spooler's own catalogue lacks, where it would
// name them by their size ("210 x 297 mm"). libcups takes its language per
// thread: each language is asked on a fresh one.
TEST_F(PrivateSpooler, PapersHaveTheirNamesInEveryLanguage) {
  std::vector<std::string> queues{"PDF"};
  if (PrivateCupsHasIppEve()) queues.push_back("IPPEve");
  for (const char* lang : {"en_US.UTF-8", "C.UTF-8", "sr_RS.UTF-8@latin", "fr_FR.UTF-8"}) {
    const TScopedEnv language("LANG", lang);
    for (const std::string& queue : queues) {
      SCOPED_TRACE(std::string(lang) + " " + queue);
      const TCapsAnswer answer = CapabilitiesOf(queue);
      ASSERT_TRUE(answer.Ok);
      const TSpoolerPaper* a4 = PaperNamed(answer.Caps, "iso_a4_210x297mm");
      const TSpoolerPaper* letter = PaperNamed(answer.Caps, "na_letter_8.5x11in");
      ASSERT_NE(a4, nullptr);
      ASSERT_NE(letter, nullptr);
      EXPECT_EQ(a4->DisplayName, "A4");
      // The PDF queue's description calls it so; the IPP queue's, made by
      // the spooler, by its keyword.
      EXPECT_EQ(letter->DisplayName, queue == "PDF" ? "US Letter" : "Letter");
      std::set<std::string> shown;
      for (const TSpoolerPaper& p : answer.Caps.Papers) {
        EXPECT_EQ(p.DisplayName.find("Borderless"), std::string::npos) << p.DisplayName;
        EXPECT_TRUE(shown.insert(p.DisplayName).second) << p.DisplayName << " twice";
      }
    }
  }
}

// A socket in a fresh folder: none at all, one nobody listens on, or one that
// takes connections but never answers.
enum class TDeadEnd { NoSocket, NotListening, Silent };

class TDeadSocket {
 public:
  explicit TDeadSocket(TDeadEnd aKind) {
    char folder[] = "/tmp/folian-nocups.XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp");
    fFolder = folder;
    fPath = fFolder + "/cups.sock";
    if (aKind == TDeadEnd::NoSocket) return;
    fFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, fPath.c_str(), sizeof addr.sun_path - 1);
    if (fFd < 0 || ::bind(fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("bind");
    if (aKind == TDeadEnd::Silent && ::listen(fFd, 16) != 0) throw std::runtime_error("listen");
  }
  ~TDeadSocket() {
    if (fFd >= 0) ::close(fFd);
    std::error_code ignored;
    fs::remove_all(fFolder, ignored);
  }
  const std::string& Path() const { return fPath; }

 private:
  std::string fFolder, fPath;
  int fFd = -1;
};

// Two jobs asking the spooler at once, as the quote printed while a
// background print runs does: each thread lists the printers, takes the
// default, and asks a queue of its own for its capabilities and settings,
// many times over. The spooler library reaches calls that are not safe from
// two threads at once (the host lookup behind the driver description among
// them); under the thread sanitizer any such call left unguarded fails the
// test, however the two threads happen to meet.
class SpoolerThreads : public PrivateSpooler {};

TEST_F(SpoolerThreads, TwoJobsAskingAtOnceGetEveryAnswer) {
  AddPdfQueue("Second");
  constexpr int kRounds = 12;
  struct TTally {
    int Capabilities = 0, Merged = 0, Settings = 0, Listed = 0, Defaults = 0;
  };
  // The threads outlive the test should the spooler hang: they share the
  // start line with it.
  auto start = std::make_shared<std::latch>(2);
  auto ask = [start](std::string aQueue) {
    return [start, aQueue] {
      TTally tally;
      start->arrive_and_wait();
      for (int i = 0; i < kRounds; ++i) {
        TSpoolerCapabilities caps;
        if (Spooler().Capabilities(aQueue, caps) && !caps.Papers.empty()) ++tally.Capabilities;
        TDevMode mode;
        if (PrinterMergeDocument(aQueue, nullptr, mode) && !mode.MediaKeyword.empty()) ++tally.Merged;
        if (!PrinterSettingChoices(aQueue, mode).empty()) ++tally.Settings;
        const auto printers = Spooler().Printers();
        if (std::any_of(printers.begin(), printers.end(),
                        [&](const TSpoolerPrinter& p) { return p.Name == aQueue; }))
          ++tally.Listed;
        if (Spooler().DefaultPrinter() == "PDF") ++tally.Defaults;
      }
      return tally;
    };
  };
  auto foreground = StartOnFreshThread(ask("PDF"));
  auto background = StartOnFreshThread(ask("Second"));
  for (auto* job : {&foreground, &background}) {
    const TTally tally = Answer(*job);
    EXPECT_EQ(tally.Capabilities, kRounds);
    EXPECT_EQ(tally.Merged, kRounds);
    EXPECT_EQ(tally.Settings, kRounds);
    EXPECT_EQ(tally.Listed, kRounds);
    EXPECT_EQ(tally.Defaults, kRounds);
  }
  RemoveQueue("Second");
}

TEST(UnreachableSpooler, AnswersNoPrintersAndFalseWithoutHanging) {
  const struct {
    TDeadEnd Kind;
    const char* Label;
  } cases[] = {{TDeadEnd::NoSocket, "no socket"},
               {TDeadEnd::NotListening, "nobody listening"},
               {TDeadEnd::Silent, "never answers"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TDeadSocket dead(c.Kind);
    TScopedEnv server("CUPS_SERVER", dead.Path());
    // Each call gives up (how soon is the spooler's own time-out).
    EXPECT_TRUE(OnFreshThread([] { return Spooler().Printers(); }).empty());
    EXPECT_EQ(OnFreshThread([] { return Spooler().DefaultPrinter(); }), "");
    const TCapsAnswer answer = OnFreshThread([] {
      TCapsAnswer a;
      a.Ok = Spooler().Capabilities("PDF", a.Caps);
      return a;
    });
    EXPECT_FALSE(answer.Ok);
    EXPECT_EQ(answer.Caps.MaxCopies, 1);
  }
}

}  // namespace
