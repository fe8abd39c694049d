#pragma once
// Helpers for tests that run against the private CUPS server of
// tests/printing/private_cups.sh (see there for what it sets up).
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testkit/WindowTestKit.h"
#include "tests/Oracles.h"
#include "tests/TestData.h"

// Asks `done` every 100 ms until it answers true or the suite's wait limit
// (testkit::WaitLimitMs) has passed; answers whether it came true. The
// spooler works in processes of its own: nothing of this one has to run
// meanwhile.
template <class Pred>
bool PollUntil(Pred done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The private server's folder; nullptr when the test does not run under
// private_cups.sh.
inline const char* PrivateCupsDir() { return std::getenv("FOLIAN_CUPS_DIR"); }

// Success under private_cups.sh; otherwise a failure that says how to run
// the test (a test that prints never passes without its server):
//   ASSERT_TRUE(UnderPrivateCups());
inline ::testing::AssertionResult UnderPrivateCups() {
  if (PrivateCupsDir()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "run under tests/printing/private_cups.sh, which starts the private CUPS "
                                          "server this test prints to";
}

// Whether the server has the ippeveprinter queue "IPPEve"; aWhyNot says why not.
inline bool PrivateCupsHasIppEve(std::string* aWhyNot = nullptr) {
  const char* have = std::getenv("FOLIAN_CUPS_IPPEVE");
  if (have && std::string(have) == "1") return true;
  if (aWhyNot) {
    const char* why = std::getenv("FOLIAN_CUPS_IPPEVE_MISSING");
    *aWhyNot = why && *why ? why : "no IPPEve queue on this server";
  }
  return false;
}

// What aCommand writes to its standard output (run by the shell, with the
// environment of the test, so CUPS clients talk to the same server). A
// program the shell cannot find fails the test, naming its package.
inline std::string CommandOutput(const std::string& aCommand) {
  FILE* pipe = ::popen(aCommand.c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe);
  CheckCommandFound(aCommand, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return out;
}

// The lines of aText, without their line ends; a last empty line dropped.
inline std::vector<std::string> LinesOf(const std::string& aText) {
  std::vector<std::string> lines;
  std::istringstream in(aText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- queues ---------------------------------------------------------------------------

// Adds a cups-pdf queue aName to the server, as the PDF queue is made.
inline void AddPdfQueue(const std::string& aName) {
  CommandOutput("lpadmin -p " + aName + " -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null");
}

// Removes queue aName from the server; it is gone when this returns.
inline void RemoveQueue(const std::string& aName) { CommandOutput("lpadmin -x " + aName + " 2>/dev/null"); }

// ---- jobs and their documents --------------------------------------------------------

namespace fs = std::filesystem;

// Where cups-pdf puts the jobs of the user we submit as.
inline fs::path PdfFolder() {
  const passwd* user = ::getpwuid(::getuid());
  return fs::path(user && user->pw_dir ? user->pw_dir : "/root") / "PDF";
}

inline std::set<fs::path> FilesIn(const fs::path& aFolder) {
  std::set<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(aFolder, ec)) files.insert(entry.path());
  return files;
}

inline size_t JobCount(const char* aWhich) {
  return LinesOf(CommandOutput(std::string("LC_ALL=C lpstat -W ") + aWhich + " -o 2>/dev/null")).size();
}

inline std::string Shell(const std::string& aFile) { return "'" + aFile + "'"; }

// The PDFs in aFolder that cups-pdf wrote for this server's completed jobs,
// as tests/printing/our_pdfs.sh tells them: every server on the machine, a
// second test run's too, writes into the one PDF folder.
inline std::set<fs::path> OurPdfs(const fs::path& aFolder) {
  const fs::path script = fs::path(FOLIAN_TEST_DATA).parent_path() / "printing" / "our_pdfs.sh";
  std::set<fs::path> pdfs;
  for (const std::string& name :
       LinesOf(CommandOutput("bash " + Shell(script.string()) + " " + Shell(aFolder.string()))))
    if (!name.empty()) pdfs.insert(aFolder / name);
  return pdfs;
}

// Removes what the PDF queue wrote for this test: the PDFs new since
// aBefore that are named after this server's jobs. Another test, or another
// test run beside this one, prints into the same folder; its files stay.
inline void RemoveOurNewPdfs(const std::set<fs::path>& aBefore) {
  for (const auto& f : OurPdfs(PdfFolder())) {
    std::error_code ec;
    if (!aBefore.count(f)) fs::remove(f, ec);
  }
}

// The PDF cups-pdf writes for the next job: waits until the job is listed
// as completed and a new, readable PDF of one of our jobs is in the folder.
inline fs::path WaitForPrintedPdf(const std::set<fs::path>& aBefore, size_t aCompletedBefore) {
  fs::path printed;
  PollUntil([&] {
    if (JobCount("completed") <= aCompletedBefore) return false;
    for (const auto& f : OurPdfs(PdfFolder()))
      if (!aBefore.count(f) &&
          CommandOutput("pdfinfo " + Shell(f.string()) + " 2>/dev/null").find("Pages:") != std::string::npos) {
        printed = f;
        return true;
      }
    return false;
  });
  return printed;
}

inline std::string PdfValue(const fs::path& aPdf, const std::string& aKey, const std::string& aRange = "") {
  for (const std::string& line : LinesOf(CommandOutput("pdfinfo " + aRange + " " + Shell(aPdf.string()))))
    if (line.rfind(aKey, 0) == 0) {
      std::string value = line.substr(aKey.size());
      return value.substr(value.find_first_not_of(' '));
    }
  return {};
}

// "595.276 x 841.89 pts (A4)" -> width and height.
inline void SizeOf(const std::string& aText, double& aWidth, double& aHeight) {
  aWidth = aHeight = 0;
  std::sscanf(aText.c_str(), "%lf x %lf", &aWidth, &aHeight);
}

inline std::string PageText(const fs::path& aPdf, int aPage) {
  const std::string n = std::to_string(aPage);
  return CommandOutput("pdftotext -f " + n + " -l " + n + " " + Shell(aPdf.string()) + " - 2>/dev/null");
}

// The completed jobs of aQueue numbered above aAfter, in order.
inline std::vector<int> CompletedJobsAfter(const std::string& aQueue, int aAfter) {
  std::vector<int> jobs;
  for (const std::string& line : LinesOf(CommandOutput("LC_ALL=C lpstat -W completed -o " + aQueue + " 2>/dev/null")))
    if (line.rfind(aQueue + "-", 0) == 0)
      if (const int job = std::atoi(line.c_str() + aQueue.size() + 1); job > aAfter) jobs.push_back(job);
  std::sort(jobs.begin(), jobs.end());
  return jobs;
}

// The newest completed job of aQueue; 0 when there is none.
inline int LastCompletedJob(const std::string& aQueue) {
  const std::vector<int> jobs = CompletedJobsAfter(aQueue, 0);
  return jobs.empty() ? 0 : jobs.back();
}

// The document of a job as the spooler received it (the server keeps it
// after the job).
inline fs::path SpooledDocument(int aJob) {
  char name[32];
  std::snprintf(name, sizeof name, "d%05d-001", aJob);
  return fs::path(PrivateCupsDir()) / "spool" / name;
}

// The job's attributes as the server reports them to ipptool.
inline std::map<std::string, std::string> JobAttributes(const std::string& aQueue, int aJob) {
  const fs::path test = fs::path(PrivateCupsDir()) / "get-job.test";
  std::ofstream(test) << "{ OPERATION Get-Job-Attributes\n"
                         "  GROUP operation-attributes-tag\n"
                         "  ATTR charset attributes-charset utf-8\n"
                         "  ATTR naturalLanguage attributes-natural-language en\n"
                         "  ATTR uri printer-uri $uri\n"
                         "  ATTR integer job-id $job\n"
                         "  ATTR name requesting-user-name $user\n"
                         "  ATTR keyword requested-attributes job-name,copies,sides,media,media-col,multiple-document-handling\n"
                         "}\n";
  std::string socket;
  for (char c : std::string(std::getenv("CUPS_SERVER"))) {
    if (c == '/') socket += "%2F";
    else socket += c;
  }
  std::map<std::string, std::string> attributes;
  const std::string out = CommandOutput("ipptool -tv -d job=" + std::to_string(aJob) + " 'ipp://" + socket +
                                        "/printers/" + aQueue + "' '" + test.string() + "' 2>&1");
  for (std::string line : LinesOf(out)) {
    line.erase(0, line.find_first_not_of(' '));
    const auto type = line.find(" ("), equals = line.find(") = ");
    if (type != std::string::npos && equals != std::string::npos && type < equals)
      attributes[line.substr(0, type)] = line.substr(equals + 4);
  }
  return attributes;
}

inline std::string UniqueTitle(const std::string& aStem) {
  return aStem + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
}
