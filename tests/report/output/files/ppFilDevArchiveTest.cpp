// The page archive: the file's layout (read here and, independently, by
// archive_index.py), the pages read back from it, the outline command kept
// only on the last page without touching the pages it was given, and the
// files a job leaves behind when it ends, is cancelled or fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/report/output/DeviceTestSupport.h"
#include "tests/report/output/FileDeviceTesting.h"
#include "platform/core/ByteOrder.h"
#include "platform/io/Streams.h"
#include "platform/rtti/Filer.h"
#include "report/forms/ppForms.h"
#include "report/model/types/ppTypes.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/files/ppFilDevArchive.h"
#include "report/output/pages/ppOutlineDrawCommand.h"
#include "report/output/pages/ppPage.h"
#include "report/output/printers/ppPrinterSetup.h"
#include "report/output/devices/ppPublisher.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& aPath) { return ReadFileBytes(aPath.string()); }

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const fs::path& aFolder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(aFolder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The staging files ("arcXXXX.tmp") in a folder.
std::vector<std::string> StagingFiles(const fs::path& aFolder) {
  std::vector<std::string> names = FilesIn(aFolder);
  std::erase_if(names, [](const std::string& name) {
    return name.size() != 11 || name.rfind("arc", 0) != 0 || name.substr(7) != ".tmp";
  });
  return names;
}

// A text, an outline command and a line: the outline command sits between
// others, so dropping it must not shift the rest.
void AddCommands(TppPage* aPage) {
  auto* text = new TppDrawText(nullptr);
  text->SetText("Page " + std::to_string(aPage->GetAbsolutePageNo()));
  text->SetLeft(1000 * aPage->GetAbsolutePageNo());
  text->SetTop(2000);
  text->SetWidth(30000);
  text->SetHeight(4000);
  text->SetPage(aPage);
  (new TppOutlineDrawCommand(nullptr))->SetPage(aPage);
  auto* line = new TppDrawLine(nullptr);
  line->SetTop(9000);
  line->SetWidth(50000);
  line->SetPage(aPage);
}

// A page read back from the archive, and how many bytes its stream took.
struct TArchivedPage {
  Integer pageNo = 0;
  Integer size = 0;
  TComponentPtr<TppPage> page;
};

// The archive as this test reads it: D, the index, and each page read back
// by ReadComponent from where its index entry points.
struct TArchive {
  Integer dataOffset = 0;
  std::vector<std::pair<Integer, Integer>> index;
  std::vector<TArchivedPage> pages;
};

TArchive ParseArchive(const std::string& aBytes) {
  TArchive archive;
  EXPECT_GE(aBytes.size(), 4u);
  if (aBytes.size() < 4) return archive;
  archive.dataOffset = LoadLEInt32(aBytes.data());
  for (Integer at = 4; at + 8 <= archive.dataOffset; at += 8)
    archive.index.emplace_back(LoadLEInt32(aBytes.data() + at),
                               LoadLEInt32(aBytes.data() + at + 4));
  TStringStream stream(aBytes);
  for (const auto& [offset, pageNo] : archive.index) {
    TArchivedPage entry;
    entry.pageNo = pageNo;
    entry.page.reset(new TppPage(nullptr));
    stream.SetPosition(archive.dataOffset + offset);
    ReadComponent(stream, entry.page.get());
    entry.size = static_cast<Integer>(stream.GetPosition() - archive.dataOffset - offset);
    archive.pages.push_back(std::move(entry));
  }
  return archive;
}

// The archive_index.py line for aFile.
std::string PythonLayout(const fs::path& aFile) {
  const fs::path script = fs::path(FOLIAN_TEST_DATA) / ".." / "report" / "output" / "files" / "archive_index.py";
  const fs::path out = aFile.string() + ".layout";
  const std::string command = kPython + " '" + script.string() + "' '" + aFile.string() + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string line = ReadFile(out);
  fs::remove(out);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The page as streamed equals the published one: the streamed facts, and
// command by command in class and content, without the outline command
// unless aWithOutline.
void ExpectArchivedAs(const TppPage* aBack, const TppPage* aPublished, bool aWithOutline) {
  EXPECT_EQ(aBack->GetAbsolutePageNo(), aPublished->GetAbsolutePageNo());
  EXPECT_EQ(aBack->GetAbsolutePageCount(), aPublished->GetAbsolutePageCount());
  EXPECT_EQ(aBack->GetPageNo(), aPublished->GetPageNo());
  EXPECT_EQ(aBack->GetPageCount(), aPublished->GetPageCount());
  EXPECT_EQ(aBack->GetFirstPage(), aPublished->GetFirstPage());
  EXPECT_EQ(aBack->GetLastPage(), aPublished->GetLastPage());
  EXPECT_EQ(aBack->GetFinal(), aPublished->GetFinal());
  std::vector<const TppDrawCommand*> expected;
  for (Integer i = 0; i < aPublished->DrawCommandCount(); ++i) {
    const TppDrawCommand* command = aPublished->DrawCommands(i);
    if (aWithOutline || command != aPublished->GetOutlineDrawCommand()) expected.push_back(command);
  }
  ASSERT_EQ(aBack->DrawCommandCount(), static_cast<Integer>(expected.size()));
  for (Integer i = 0; i < aBack->DrawCommandCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(aBack->DrawCommands(i)->ClassType(), expected[i]->ClassType());
    EXPECT_TRUE(aBack->DrawCommands(i)->IsEqual(expected[i]));
  }
  EXPECT_EQ(aBack->GetOutlineDrawCommand() != nullptr, aWithOutline);
}

// Sets a resource limit of this process for the life of the object.
class TScopedLimit {
 public:
  TScopedLimit(int aResource, rlim_t aValue) : resource_(aResource) {
    getrlimit(resource_, &old_);
    rlimit limit = old_;
    limit.rlim_cur = aValue;
    setrlimit(resource_, &limit);
  }
  ~TScopedLimit() { setrlimit(resource_, &old_); }
  TScopedLimit(const TScopedLimit&) = delete;
  TScopedLimit& operator=(const TScopedLimit&) = delete;

 private:
  int resource_;
  rlimit old_{};
};

class ArchiveDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/archive-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    tmp = root / "tmp";
    out = root / "out";
    fs::create_directories(tmp);
    fs::create_directories(out);
    // The staging files go to a private folder, so that the test sees them all.
    if (const char* old = std::getenv("TMPDIR")) oldTmpDir = old;
    setenv("TMPDIR", tmp.c_str(), 1);
    target = out / "a.raf";
    publisher->SetCachePages(true);
    producer.onPage = AddCommands;
    device->SetFileName(target.string());
    device->SetPublisher(publisher.get());
  }
  void TearDown() override {
    device.reset();
    if (oldTmpDir.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmpDir.c_str(), 1);
    fs::remove_all(root);
  }

  TComponentPtr<TppPage> MakePage(Integer aPageNo, bool aLast) {
    TComponentPtr<TppPage> page(new TppPage(nullptr));
    page->SetAbsolutePageNo(aPageNo);
    page->SetLastPage(aLast);
    page->SetFinal(true);
    AddCommands(page.get());
    return page;
  }

  fs::path root, tmp, out, target;
  std::string oldTmpDir;
  TComponentPtr<TppPublisher> publisher{new TppPublisher(nullptr)};
  TFakeProducer producer{publisher.get(), 3};
  TComponentPtr<TppArchiveDevice> device{new TppArchiveDevice(nullptr)};
};

TEST_F(ArchiveDevice, ThreePagesGiveTheIndexThenThePageStreams) {
  // The staging file exists in the temporary-files folder while pages come.
  std::vector<std::string> staging;
  device->SetOnPageReceive([&](TObject*, TppPage*) {
    staging.push_back(fs::exists(device->GetStagingFileName()) ? StagingFiles(tmp).at(0) : "");
  });
  device->RequestPages();

  ASSERT_EQ(staging.size(), 3u);
  EXPECT_EQ(staging[0].substr(0, 3), "arc");
  EXPECT_EQ(staging[2], staging[0]);
  EXPECT_TRUE(StagingFiles(tmp).empty()) << "the staging file is deleted at the end";
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"a.raf"});

  const std::string bytes = ReadFile(target);
  const TArchive archive = ParseArchive(bytes);
  ASSERT_EQ(archive.pages.size(), 3u);
  const Integer s1 = archive.pages[0].size, s2 = archive.pages[1].size, s3 = archive.pages[2].size;
  EXPECT_EQ(archive.dataOffset, 28);
  EXPECT_EQ(archive.index, (std::vector<std::pair<Integer, Integer>>{{0, 1}, {s1, 2}, {s1 + s2, 3}}));
  EXPECT_EQ(static_cast<Integer>(bytes.size()), 28 + s1 + s2 + s3) << "the page streams fill the rest";
  EXPECT_EQ(PythonLayout(target), "D=28 0:1 " + std::to_string(s1) + ":2 " + std::to_string(s1 + s2) + ":3 size=" +
                                      std::to_string(bytes.size()));
  for (const TArchivedPage& page : archive.pages) {
    SCOPED_TRACE(page.pageNo);
    EXPECT_EQ(page.page->GetAbsolutePageNo(), page.pageNo);
    EXPECT_EQ(page.page->GetOutlineDrawCommand() != nullptr, page.pageNo == 3) << "only the last page keeps it";
  }
}

// A second job is served from the publisher's cache: the device gets the
// cached pages themselves, and must not change them.
TEST_F(ArchiveDevice, PagesReadBackAsPublishedAndTheCachedPagesKeepTheirOutline) {
  device->RequestPages();
  device->RequestPages();
  ASSERT_EQ(producer.calls(), 1) << "the second job came from the cache";
  ASSERT_EQ(publisher->GetCachedPageCount(), 3);

  const TArchive archive = ParseArchive(ReadFile(target));
  ASSERT_EQ(archive.pages.size(), 3u);
  for (Integer i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TppPage* cached = publisher->GetCachedPage(i);
    EXPECT_NE(cached->GetOutlineDrawCommand(), nullptr) << "the cached page still has its outline command";
    EXPECT_EQ(cached->DrawCommandCount(), 3);
    ExpectArchivedAs(archive.pages[i].page.get(), cached, cached->GetLastPage());
  }
}

// A page that is not the last one is streamed exactly as the page itself
// streams once its outline command is taken off: every property goes out,
// not only those the page's copy carries.
TEST_F(ArchiveDevice, AnEarlierPageStreamsAsThePageWithoutItsOutline) {
  const auto page1 = MakePage(1, false), page2 = MakePage(2, true);
  page1->SetName("FirstPage");
  page1->SetDocumentName("Quote 17");
  page1->SetColor(0x00FF00);
  page1->SetPrintDateTime(46000.5);
  page1->GetPrinterSetup()->SetDocumentName("Quote 17");
  page1->GetPrinterSetup()->SetCopies(3);
  device->StartJob();
  device->ReceivePage(page1.get());
  device->ReceivePage(page2.get());
  device->EndJob();

  const std::string bytes = ReadFile(target);
  const TArchive archive = ParseArchive(bytes);
  ASSERT_EQ(archive.pages.size(), 2u);
  TppDrawCommand* outline = page1->GetOutlineDrawCommand();
  ASSERT_NE(outline, nullptr) << "the page given is not changed";
  outline->SetPage(nullptr);
  outline->Free();
  TMemoryStream expected;
  WriteComponent(expected, page1.get());
  EXPECT_EQ(bytes.substr(archive.dataOffset, archive.pages[0].size), StreamBytes(expected));
}

TEST_F(ArchiveDevice, OnlyTheRequestedPagesAreArchived) {
  producer.pageCount = 5;
  RequestList(device.get(), {"2", "5"});
  device->RequestPages();

  const TArchive archive = ParseArchive(ReadFile(target));
  EXPECT_EQ(archive.dataOffset, 20);
  ASSERT_EQ(archive.index.size(), 2u);
  EXPECT_EQ(archive.index[0], std::make_pair(0, 2));
  EXPECT_EQ(archive.index[1].second, 5);
  EXPECT_EQ(archive.pages[0].page->GetOutlineDrawCommand(), nullptr);
  EXPECT_NE(archive.pages[1].page->GetOutlineDrawCommand(), nullptr) << "page 5 is the last page";
}

TEST_F(ArchiveDevice, AJobWithoutPagesLeavesFourBytesHoldingFour) {
  device->StartJob();
  EXPECT_EQ(StagingFiles(tmp).size(), 1u);
  device->EndJob();
  EXPECT_EQ(ReadFile(target), std::string("\x04\x00\x00\x00", 4));
  EXPECT_TRUE(StagingFiles(tmp).empty());
  EXPECT_EQ(PythonLayout(target), "D=4 size=4");
}

// A job that does not complete leaves neither the archive's temporary file
// nor the staging file behind, from the moment it stops, and an existing
// target keeps its bytes.
enum class TUnfinished { Cancel, CancelFromTheDialog, PageHandlerFails, ShortWrite, ShortWriteAtEnd, NoStagingFile };

// Cancels the job when the given progress text arrives, as a click on Cancel
// does while the device processes messages after setting the text.
class TCancellingDialog : public TppCustomCancelDialog {
 public:
  TCancellingDialog() : TppCustomCancelDialog(nullptr) {}
  void PrintProgressChanged() override {
    if (++texts == cancelAt) device->CancelJob();
  }
  Integer texts = 0;
  Integer cancelAt = 0;
  TppDevice* device = nullptr;
};

struct TUnfinishedCase {
  const char* name;
  TUnfinished how;
};

void PrintTo(const TUnfinishedCase& c, std::ostream* os) { *os << c.name; }

class ArchiveDeviceUnfinished : public ArchiveDevice, public ::testing::WithParamInterface<TUnfinishedCase> {};

TEST_P(ArchiveDeviceUnfinished, LeavesNoFilesAndKeepsTheTarget) {
  const TUnfinished how = GetParam().how;
  WriteFileBytes(target.string(), "old bytes");
  const std::vector<std::string> targetOnly{"a.raf"};
  TComponentPtr<TCancellingDialog> dialog(new TCancellingDialog);
  if (how == TUnfinished::CancelFromTheDialog) {
    // Texts: the start's, page 1's, page 2's.
    dialog->device = device.get();
    dialog->cancelAt = 3;
    device->SetCancelDialog(dialog.get());
  }
  device->SetOnPageReceive([&](TObject*, TppPage* aPage) {
    if (aPage->GetAbsolutePageNo() != 2) return;
    if (how == TUnfinished::Cancel) device->CancelJob();
    if (how == TUnfinished::PageHandlerFails) throw EPrintError("page handler failed");
  });

  if (how == TUnfinished::NoStagingFile) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers probe memory through a pipe, which needs descriptors:
    // under the limit below they report every object as invalid.
    GTEST_SKIP() << "needs a descriptor limit the sanitizers cannot run under";
#endif
    // The archive's own file still opens; no descriptor is left for the staging file.
    const int lowest = dup(0);
    close(lowest);
    const TScopedLimit noMoreFiles(RLIMIT_NOFILE, lowest + 1);
    try {
      device->StartJob();
      ADD_FAILURE() << "the job started";
    } catch (const EPrintError& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to open file: " + tmp.string() + "/arc????.tmp. Too many open files");
    }
    EXPECT_FALSE(device->GetBusy());
  } else {
    device->StartJob();
    ASSERT_TRUE(device->GetBusy());
    const auto page1 = MakePage(1, false), page2 = MakePage(2, false), page3 = MakePage(3, true);
    device->ReceivePage(page1.get());
    if (how == TUnfinished::ShortWrite) {
      // Files may not grow beyond 64 bytes: the second page's stream fails.
      const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
      const TScopedLimit small(RLIMIT_FSIZE, 64);
      EXPECT_THROW(device->ReceivePage(page2.get()), EWriteError);
      signal(SIGXFSZ, oldHandler);
    } else if (how == TUnfinished::ShortWriteAtEnd) {
      // The page data no longer fits when the end appends it to the archive.
      device->ReceivePage(page2.get());
      device->ReceivePage(page3.get());
      const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
      const TScopedLimit small(RLIMIT_FSIZE, 64);
      EXPECT_THROW(device->EndJob(), EWriteError);
      signal(SIGXFSZ, oldHandler);
      EXPECT_FALSE(device->GetBusy());
    } else if (how == TUnfinished::PageHandlerFails) {
      EXPECT_THROW(device->ReceivePage(page2.get()), EPrintError);
    } else {
      device->ReceivePage(page2.get());
      EXPECT_TRUE(device->GetCancelled());
    }
    EXPECT_TRUE(StagingFiles(tmp).empty()) << "the staging file is deleted at once";
    EXPECT_EQ(FilesIn(out), targetOnly) << "the archive's temporary file is deleted at once";
    device->ReceivePage(page3.get());
  }
  // The producer ends the job after a failure too.
  device->EndJob();
  EXPECT_TRUE(StagingFiles(tmp).empty());
  EXPECT_EQ(FilesIn(out), targetOnly);
  EXPECT_EQ(ReadFile(target), "old bytes");
  EXPECT_FALSE(device->GetBusy());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveDeviceUnfinished,
                         ::testing::Values(TUnfinishedCase{"cancel", TUnfinished::Cancel},
                                           TUnfinishedCase{"cancel_from_the_dialog", TUnfinished::CancelFromTheDialog},
                                           TUnfinishedCase{"page_handler_fails", TUnfinished::PageHandlerFails},
                                           TUnfinishedCase{"short_write", TUnfinished::ShortWrite},
                                           TUnfinishedCase{"short_write_at_end", TUnfinished::ShortWriteAtEnd},
                                           TUnfinishedCase{"no_staging_file", TUnfinished::NoStagingFile}),
                         [](const ::testing::TestParamInfo<TUnfinishedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
