// A written PDF opened with the desktop's application (OpenPDFFile): the
// desktop's opener and type database are fake scripts on the PATH, which log
// what they were asked. The file goes to the opener only with the setting on
// and only once it is complete; when nothing can open it, the user is told
// and the file stays.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testkit/WindowTestKit.h"
#include "report/model/ppUserInterface.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/output/devices/ppPublisher.h"
#include "report/output/pdf/ppPDFDevice.h"
#include "tests/report/model/RecordingUserInterface.h"
#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"

namespace {

void WriteScript(const std::string& aPath, const std::string& aBody) {
  std::ofstream(aPath) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << aBody;
  ::chmod(aPath.c_str(), 0755);
}

// Sets $PATH to one folder while it lives.
class TPathScope {
 public:
  explicit TPathScope(const std::string& aPath) {
    if (const char* old = ::getenv("PATH")) old_ = old;
    ::setenv("PATH", aPath.c_str(), 1);
  }
  ~TPathScope() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

// The lines of a file; empty when it does not exist.
std::vector<std::string> Lines(const std::string& aFile) {
  std::vector<std::string> lines;
  std::ifstream in(aFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PDFOpenFile : public ::testing::Test {
 protected:
  PDFOpenFile() {
    device->SetPublisher(publisher.get());
    std::filesystem::create_directory(bin);
    std::filesystem::create_directory(emptyBin);
    std::filesystem::create_directory(out);
    // The opener logs the file it is given, the folder it runs in, and
    // whether the file then ends as a whole PDF does.
    WriteScript(bin + "/xdg-open",
                "if tail -c 7 \"$1\" | grep -q '%%EOF'; then state=complete; else state=incomplete; fi\n"
                "echo \"$1 $(pwd) $state\" >> '" + openLog + "'\n");
    // The type database knows PDF files; the application set up for them is
    // the contents of the file "default" (none without it).
    WriteScript(bin + "/xdg-mime",
                "case \"$1 $2\" in\n"
                "  'query filetype') echo application/pdf ;;\n"
                "  'query default') [ \"$3\" = application/pdf ] && cat '" + folder.Path("default") +
                    "' 2>/dev/null ;;\n"
                "esac\n");
  }
  ~PDFOpenFile() override { device->SetPublisher(nullptr); }

  // Writes a one-page PDF to aName in the output folder.
  std::string Print(const std::string& aName, bool aOpen) {
    const std::string path = out + "/" + aName;
    TppPDFSettings settings;
    settings.SetOpenPDFFile(aOpen);
    device->SetPDFSettings(&settings);
    device->SetFileName(path);
    TFakeProducer producer(publisher.get(), 1);
    device->RequestPages();
    return path;
  }

  // Waits, up to the suite's wait limit, for the opener's log to hold
  // aCount lines; answers the lines it holds.
  std::vector<std::string> WaitForOpenings(size_t aCount) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testkit::WaitLimitMs());
    while (Lines(openLog).size() < aCount && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Lines(openLog);
  }

  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TComponentPtr<TppPDFDevice> device{new TppPDFDevice(nullptr)};
  TTempFolder folder;
  const std::string bin = folder.Path("bin");
  const std::string emptyBin = folder.Path("empty");
  const std::string out = folder.Path("out");
  const std::string openLog = folder.Path("opened.log");
  TRecordingUserInterface ui;
  TppUserInterfaceScope scope{ui};
};

TEST_F(PDFOpenFile, TheCompleteFileGoesToTheOpenerOnlyWithTheSettingOn) {
  std::ofstream(folder.Path("default")) << "viewer.desktop\n";
  TPathScope path(bin);
  struct Case {
    const char* name;
    bool open;
  } cases[] = {{"off.pdf", false}, {"on.pdf", true}, {"off-again.pdf", false}, {"on-again.pdf", true}};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Print(c.name, c.open);
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    if (c.open) expected.push_back(file + " " + out + " complete");
  }
  // Each opener ran once its file was complete and in place; the files
  // written with the setting off never reached it.
  const std::vector<std::string> opened = WaitForOpenings(expected.size());
  EXPECT_EQ(opened, expected);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

TEST_F(PDFOpenFile, AFileNothingCanOpenIsToldAndStays) {
  struct Case {
    const char* name;
    const std::string& path;
    const char* message;
  } cases[] = {
      {"no-application.pdf", bin, "\" was saved, but no application is set up to open files of type application/pdf."},
      {"no-opener.pdf", emptyBin, "\" was saved, but it cannot be opened: xdg-open is not installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPathScope path(c.path);
    ui.messages.clear();
    const std::string file = Print(c.name, true);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The file \"" + file + c.message);
    const std::string bytes = ReadFileBytes(file);
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << "the PDF is complete";
  }
  EXPECT_TRUE(Lines(openLog).empty());
}

TEST_F(PDFOpenFile, ACancelledJobOpensNothing) {
  std::ofstream(folder.Path("default")) << "viewer.desktop\n";
  TPathScope path(bin);
  device->SetOnPageReceive([this](TObject*, TppPage*) { device->CancelJob(); });
  const std::string file = Print("cancelled.pdf", true);
  EXPECT_FALSE(std::filesystem::exists(file));
  // A written file afterwards is the only one the opener sees.
  device->SetOnPageReceive(nullptr);
  const std::string written = Print("written.pdf", true);
  EXPECT_EQ(WaitForOpenings(1), std::vector<std::string>{written + " " + out + " complete"});
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
