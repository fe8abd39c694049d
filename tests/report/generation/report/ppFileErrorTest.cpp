// A report printed to a file that cannot be written says why, for every
// file device alike, and so does a report's template saved to such a file:
// a full disk, a read-only disk, a folder the user may not write, a file the
// user may not replace, a folder in the way of the file and a folder that
// does not exist. Nothing is left beside the file, partial or temporary, and
// an older file of that name keeps its bytes.
//
// Each case runs on a small disk of its own: a memory file system mounted in
// a private user and mount namespace. The test program runs this test again
// inside `unshare`, where it may mount; where the system refuses that, the
// test is skipped and says so.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/gui/Forms.h"
#include "report/generation/core/ppBands.h"
#include "report/generation/core/ppCtrls.h"
#include "report/generation/core/ppReportTemplate.h"
#include "report/generation/report/ppReport.h"
#include "report/model/types/ppUtilsUnits.h"
#include "tests/PermissionBits.h"
#include "tests/TestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "tests/report/output/SmallDisk.h"

namespace {

namespace fs = std::filesystem;

// Every file in and under aFolder (hidden ones included) with its bytes;
// folders as "<name>/".
std::map<std::string, std::string> Contents(const std::string& aFolder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(aFolder)) {
    const std::string name = fs::relative(entry.path(), aFolder).string();
    if (entry.is_directory()) contents[name + "/"] = "";
    else contents[name] = ReadFileBytes(entry.path().string());
  }
  return contents;
}

struct TDevice {
  const char* type;
  const char* ext;
};

struct TCase {
  const char* name;
  // Prepares the disk (mounted at aDisk) for a print to aFile.
  std::function<void(const std::string& aDisk, const std::string& aFile)> prepare;
  // The message after "Unable to open file: <file>. ", or, with writeError,
  // after "Unable to write file: <file>. ".
  const char* reason;
  bool writeError = false;
  // The print runs with the permission bits in force, for root as well.
  bool bitsBite = false;
  // The file's own mode bits forbid writing it.
  bool readOnlyFile = false;
};

const std::string kOld = "older bytes";

// The ways a disk refuses a file, each prepared on a fresh small disk (the
// one aSmall holds when the case is prepared).
std::vector<TCase> DiskCases(std::unique_ptr<TSmallDisk>& aSmall) {
  const auto fill = [&aSmall](const std::string&, const std::string& aFile) {
    WriteFileBytes(aFile, kOld);
    aSmall->Fill();
  };
  return {
      {"full disk", fill, "No space left on device", true},
      {"read-only disk",
       [](const std::string& aDisk, const std::string& aFile) {
         WriteFileBytes(aFile, kOld);
         ASSERT_EQ(::mount(nullptr, aDisk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
             << std::strerror(errno);
       },
       "Read-only file system"},
      {"folder not writable",
       [](const std::string& aDisk, const std::string& aFile) {
         WriteFileBytes(aFile, kOld);
         ::chmod(aDisk.c_str(), 0555);
       },
       "Permission denied", false, true},
      {"file not writable",
       [](const std::string&, const std::string& aFile) {
         WriteFileBytes(aFile, kOld);
         ::chmod(aFile.c_str(), 0444);
       },
       "Permission denied", false, true, true},
      {"folder in the way",
       [](const std::string&, const std::string& aFile) {
         fs::create_directory(aFile);
         WriteFileBytes(aFile + "/inside", kOld);
       },
       "Is a directory"},
      {"missing folder", [](const std::string&, const std::string&) {}, "No such file or directory"},
  };
}

// Temporary files (the archive's staging file) go to a folder of the test's
// own, which must be empty again after each case.
class FileErrors : public TTempFolderTest {
 protected:
  void SetUp() override {
    TTempFolderTest::SetUp();
    EnsureGuiSystem();
    ppSetScreenResolutionProvider([] { return 96; });
    for (TClass c : {TppReport::StaticClass(), TppLabel::StaticClass(), TppDetailBand::StaticClass()}) (void)c;
  }
  void TearDown() override {
    Application()->ProcessMessages();
    ppSetScreenResolutionProvider(nullptr);
    TTempFolderTest::TearDown();
  }
};

TEST_F(FileErrors, EveryFileDeviceNamesTheCause) {
  const char* disks = PrivateMountFolder();
  if (!disks) {
    std::string why;
    if (!RunTestWithPrivateMounts(why)) GTEST_SKIP() << why;
    return;
  }

  std::unique_ptr<TSmallDisk> small;
  const std::vector<TCase> cases = DiskCases(small);
  const std::vector<TDevice> devices = {
      {"PDF", "pdf"}, {"TextFile", "txt"}, {"ReportTextFile", "txt"}, {"ArchiveFile", "raf"}};

  int n = 0;
  for (const TCase& c : cases) {
    for (const TDevice& d : devices) {
      SCOPED_TRACE(std::string(c.name) + ", " + d.type);
      small = std::make_unique<TSmallDisk>(std::string(disks) + "/" + std::to_string(++n));
      ASSERT_TRUE(small->Mounted());
      const std::string disk = small->path;
      const std::string folder = std::string(c.name) == "missing folder" ? disk + "/missing" : disk;
      const std::string file = folder + "/quote." + d.ext;
      c.prepare(disk, file);
      const std::map<std::string, std::string> before = Contents(disk);

      auto* report =
          dynamic_cast<TppReport*>(ReadBinary(TextToBinary(TestDataText("generation/pdf-export.txt")), nullptr));
      ASSERT_TRUE(report);
      report->SetDeviceType(d.type);
      report->SetTextFileName(file);
      report->SetArchiveFileName(file);
      // The delimited text file holds the saved texts only.
      for (Integer i = 0; i < report->ComponentCount(); ++i) {
        if (auto* text = dynamic_cast<TppCustomText*>(report->Components(i))) text->SetSave(true);
        if (auto* band = dynamic_cast<TppBand*>(report->Components(i))) band->SetSave(true);
      }
      std::string message;
      {
        std::unique_ptr<TPermissionBitsBite> bits;
        if (c.bitsBite) {
          bits = std::make_unique<TPermissionBitsBite>();
          ASSERT_TRUE(bits->Ok()) << std::strerror(errno);
        }
        message = MessageOf<Exception>([&] { report->PrintReport(); });
      }
      const std::string expected = c.writeError
                                       ? "Cannot generate report.\n\nUnable to write file: " + file + ". " + c.reason
                                       : "Unable to open file: " + file + ". " + c.reason;
      EXPECT_EQ(message, expected);
      EXPECT_FALSE(report->GetProducing());
      report->Free();
      EXPECT_EQ(Contents(disk), before);
      EXPECT_EQ(FolderNames(), std::vector<std::string>{});
      small.reset();
    }
  }
}

// A report's template saved to a file the disk refuses: the message names
// the file the user chose (never the hidden file the new template is first
// written to) and the system's reason; a file whose mode bits forbid
// writing it is refused as read-only. The older file keeps its bytes and
// nothing is left beside it.
TEST_F(FileErrors, ATemplateSaveNamesTheUsersFileAndTheCause) {
  const char* disks = PrivateMountFolder();
  if (!disks) {
    std::string why;
    if (!RunTestWithPrivateMounts(why)) GTEST_SKIP() << why;
    return;
  }
  std::unique_ptr<TSmallDisk> small;
  int n = 0;
  for (const TCase& c : DiskCases(small)) {
    SCOPED_TRACE(c.name);
    small = std::make_unique<TSmallDisk>(std::string(disks) + "/" + std::to_string(++n));
    ASSERT_TRUE(small->Mounted());
    const std::string disk = small->path;
    const std::string folder = std::string(c.name) == "missing folder" ? disk + "/missing" : disk;
    const std::string file = folder + "/quote.rtm";
    c.prepare(disk, file);
    const std::map<std::string, std::string> before = Contents(disk);

    auto* report =
        dynamic_cast<TppReport*>(ReadBinary(TextToBinary(TestDataText("generation/pdf-export.txt")), nullptr));
    ASSERT_TRUE(report);
    report->GetTemplate()->SetFileName(file);
    std::string message;
    {
      std::unique_ptr<TPermissionBitsBite> bits;
      if (c.bitsBite) {
        bits = std::make_unique<TPermissionBitsBite>();
        ASSERT_TRUE(bits->Ok()) << std::strerror(errno);
      }
      message = MessageOf<Exception>([&] { report->GetTemplate()->Save(); });
    }
    EXPECT_EQ(message, c.readOnlyFile ? "File is read-only." : "Cannot create file \"" + file + "\". " + c.reason);
    report->Free();
    EXPECT_EQ(Contents(disk), before);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{});
    small.reset();
  }
}

// A PDF keeps its pictures in a file of the temporary folder until the
// document ends. When that folder cannot take the file (here one the user
// may not write; a spool cut off midway is BarCodeRowsPdf's case) the export
// fails naming the user's PDF and the cause, and where the cause lies; an
// older file of the PDF's name keeps its bytes and nothing is left behind.
TEST_F(FileErrors, APdfWhosePicturesTheTemporaryFolderCannotTakeNamesTheUsersFile) {
  std::string image = TestDataText("generation/image-progressive.txt");
  std::string indented;
  for (size_t at = 0; at < image.size();) {
    const size_t end = image.find('\n', at);
    indented += "    " + image.substr(at, end - at) + "\n";
    at = end == std::string::npos ? image.size() : end + 1;
  }
  const std::string layout = "object ppReport1: TppReport\n  DeviceType = 'PDF'\n  ShowPrintDialog = False\n"
                             "  ShowCancelDialog = False\n  Version = '10.09'\n"
                             "  object ppDetailBand1: TppDetailBand\n    mmHeight = 20000\n" +
                             indented + "  end\nend\n";
  const std::string temporary = Path("temporary");
  std::filesystem::create_directory(temporary);
  ::chmod(temporary.c_str(), 0555);
  const std::string file = Path("quote.pdf");
  WriteFileBytes(file, kOld);
  auto* report = dynamic_cast<TppReport*>(ReadBinary(TextToBinary(layout), nullptr));
  ASSERT_TRUE(report);
  report->SetTextFileName(file);
  std::string message;
  {
    TPermissionBitsBite bits;
    ASSERT_TRUE(bits.Ok()) << std::strerror(errno);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const auto back = ScopeExit([this] { ::setenv("TMPDIR", folder.c_str(), 1); });
    message = MessageOf<Exception>([&] { report->PrintReport(); });
  }
  EXPECT_EQ(message, "Cannot generate report.\n\nUnable to write file: " + file +
                         ". Permission denied (in the temporary folder " + temporary + ")");
  EXPECT_FALSE(report->GetProducing());
  report->Free();
  EXPECT_EQ(ReadFileBytes(file), kOld);
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"quote.pdf", "temporary"}));
}

}  // namespace
