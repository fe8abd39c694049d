// The page-state cache: record layout and offsets, memory and file caches,
// the switch to files after a failed write, truncation and clean-up.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "report/model/ppCache.h"
#include "report/model/types/ppUtils.h"
#include "tests/TestSupport.h"
#include "tests/report/model/ModelTestSupport.h"

namespace {

// Saves one Integer of state per page (at byte 0 of its record, the rest of
// the record holds its id in every byte).
class TTestCacheable : public TppCacheable {
 public:
  explicit TTestCacheable(Integer aRecordSize, Byte aId = 0) : TppCacheable(nullptr), id(aId) {
    SetCacheRecordSize(aRecordSize);
  }
  void SaveToCache(Integer aPage) override {
    ++saves;
    // An armed hook takes the place of the write, so that page gets no record from this object,
    // though saves has already counted the call.
    if (onSave) {
      auto action = std::move(onSave);  // the action may free this object
      // Disarmed before the call, so the hook fires once and a later save writes normally. It
      // cannot be done afterwards, because the action may already have freed this object.
      onSave = nullptr;
      action(this);
      return;
    }
    TppCacheRecord r(GetCacheRecordSize());
    for (Integer i = 0; i < r.Size(); ++i) r.SetByte(i, id);
    // Written after the fill, so it overwrites the first four bytes and leaves the id in the
    // others. With value 0x11 and id 0xA1, an 8-byte record becomes 11 00 00 00 A1 A1 A1 A1.
    // Records shorter than an Integer hold the id alone.
    if (r.Size() >= 4) r.SetInteger(0, value);
    WriteCacheRecord(aPage, r);
  }
  void RestoreFromCache(Integer aPage) override {
    TppCacheRecord r(GetCacheRecordSize());
    // A read that finds no data leaves the buffer as it was, so -1 here makes a missing record
    // visible instead of passing off a stale value as a restored one.
    if (r.Size() >= 4) r.SetInteger(0, -1);
    ReadCacheRecord(aPage, r);
    value = r.Size() >= 4 ? r.GetInteger(0) : 0;
  }
  // Only logs the page count it is told, so tests can compare both how often the object was
  // notified and with what number.
  void ClearCache(Integer aPageCount) override { cleared.push_back(aPageCount); }

  Byte id;
  Integer value = 0;
  std::vector<Integer> cleared;
  Integer saves = 0;
  std::function<void(TTestCacheable*)> onSave;
};

using TCacheablePtr = TComponentPtr<TTestCacheable>;

// Plays the report's side of the cache: it lists managers as they join and leave, supplies the
// objects to cache, and counts cancel requests. It owns none of the pointers. As a member of the
// fixture it outlives managers created in a test body, whose destructors still call
// RemoveCacheManager.
struct TFakeReport : IppCacheReport {
  void AddCacheManager(TppCacheManager* m) override { managers.push_back(m); }
  void RemoveCacheManager(TppCacheManager* m) override { std::erase(managers, m); }
  void GetCacheables(std::vector<TppCacheable*>& list) override {
    list.insert(list.end(), cacheables.begin(), cacheables.end());
  }
  bool GetEngineGenerating() const override { return generating; }
  void CancelEngine() override { ++cancels; }

  std::vector<TppCacheManager*> managers;
  std::vector<TppCacheable*> cacheables;
  bool generating = false;
  int cancels = 0;
};

// A memory stream that cannot grow beyond a limit, as memory running out.
class TLimitedStream : public TMemoryStream {
 public:
  explicit TLimitedStream(Int64 aLimit) : limit_(aLimit) {}
  Int64 Write(const void* buffer, Int64 count) override {
    // Checked before anything is written, so a refused write leaves the earlier contents whole.
    // Reaching the limit exactly is allowed: with a limit of 8, two 4-byte records fit and the
    // third raises.
    if (GetPosition() + count > limit_) throw EStreamError(msg::MemoryStreamError);
    return TMemoryStream::Write(buffer, count);
  }

 private:
  Int64 limit_;
};

class TLimitedManager : public TppCacheManager {
 public:
  TLimitedManager(IppCacheReport* aReport, Int64 aLimit) : TppCacheManager(nullptr, aReport), limit_(aLimit) {}

 protected:
  // The limit holds for each stream separately, not for the manager's total, so one stream can run
  // out while another still has room.
  std::unique_ptr<TStream> NewMemoryStream() override { return std::make_unique<TLimitedStream>(limit_); }

 private:
  Int64 limit_;
};

// A manager each of whose temporary files another open of the file has
// locked already, as when another process holds it.
class TLockedFileManager : public TppCacheManager {
 public:
  explicit TLockedFileManager(IppCacheReport* aReport) : TppCacheManager(nullptr, aReport) {}
  std::vector<std::unique_ptr<TFileStream>> holders;

 protected:
  std::unique_ptr<TTempFileStream> NewTempFile() override {
    std::unique_ptr<TTempFileStream> file = TppCacheManager::NewTempFile();
    // Opens the same file a second time under an exclusive lock. The holder is kept in the vector
    // because the lock has to last beyond this call, into the manager's own use of the file.
    holders.push_back(std::make_unique<TFileStream>(file->GetFileName(), fmOpenReadWrite | fmShareExclusive));
    return file;
  }
};

// Reads the whole stream from the start and so moves its position, which the caller does not get
// back.
std::vector<Byte> Bytes(TStream* stream) {
  std::vector<Byte> out(static_cast<size_t>(stream->GetSize()));
  stream->SetPosition(0);
  stream->Read(out.data(), static_cast<Int64>(out.size()));
  return out;
}

// Opens the file by name through a handle of its own, so the result is what has really reached the
// file and not what the cache's stream object believes. A file that cannot be opened gives an
// empty vector.
std::vector<Byte> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<Byte>(std::istreambuf_iterator<char>(in), {});
}

class ppCache : public TempFolderTest {
 protected:
  ppCache() : TempFolderTest("ppcache") {}
  // The cache's files go to the test's folder.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
    // Set before a test body creates its manager, so that the cache path and the temporary files
    // fall inside the folder that CacheFiles lists.
    setenv("TMPDIR", folder.c_str(), 1);
  }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
  }

  TFakeReport report;
};

// ---- records ------------------------------------------------------------------------------

TEST(ppCacheRecord, FieldsAreLittleEndianAtTheirOffsets) {
  TppCacheRecord r(24);
  r.SetBoolean(0, true);
  r.SetWord(1, 0x0A0B);
  r.SetInteger(4, 0x01020304);
  r.SetDouble(8, 1.0);
  r.SetSingle(16, -2.0f);
  r.SetInteger(20, -2);
  // Low bytes come first: the Word 0x0A0B at offset 1 gives 0B 0A, and byte 3, which no field
  // covers, stays zero. The Double 1.0 ends in F0 3F, the Single -2.0 in C0, and the Integer -2 is
  // FE FF FF FF.
  const std::vector<Byte> expected = {1,    0x0B, 0x0A, 0,    4,    3,    2,    1,
                                      0,    0,    0,    0,    0,    0,    0xF0, 0x3F,
                                      0,    0,    0,    0xC0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::vector<Byte>(r.Data(), r.Data() + r.Size()), expected);
  EXPECT_TRUE(r.GetBoolean(0));
  EXPECT_EQ(r.GetWord(1), 0x0A0B);
  EXPECT_EQ(r.GetInteger(4), 0x01020304);
  EXPECT_EQ(r.GetDouble(8), 1.0);
  EXPECT_EQ(r.GetSingle(16), -2.0f);
  EXPECT_EQ(r.GetInteger(20), -2);
  // Reads across two fields: the Single's C0000000 at offset 16 forms the low half and the Integer
  // -2 at offset 20 the high half.
  EXPECT_EQ(r.GetInt64(16), static_cast<Int64>(0xFFFFFFFEC0000000ull));
  r.Clear();
  EXPECT_EQ(r.GetInt64(0), 0);
}

TEST(ppCacheRecord, AccessOutsideTheRecordRaises) {
  TppCacheRecord r(8);
  // Pairs of offset and width. In a record of 8 bytes, 4 bytes at offset 5 would end at byte 8,
  // one past the last. INT32_MAX with width 4 catches a range check that adds the two in 32 bits
  // and overflows.
  const std::vector<std::pair<Integer, Integer>> cases = {{-1, 1}, {8, 1}, {5, 4}, {1, 8}, {INT32_MAX, 4}};
  for (const auto& [offset, width] : cases) {
    EXPECT_THROW(width == 1 ? (void)r.GetByte(offset) : width == 4 ? (void)r.GetInteger(offset) : (void)r.GetInt64(offset),
                 ERangeError)
        << offset;
    EXPECT_THROW(width == 1 ? r.SetByte(offset, 1) : width == 4 ? r.SetInteger(offset, 1) : r.SetInt64(offset, 1),
                 ERangeError)
        << offset;
  }
  EXPECT_EQ(TppCacheRecord(-5).Size(), 0);
}

// ---- layout ----------------------------------------------------------------------------------

TEST_F(ppCache, ObjectsOfOneRecordSizeShareAStreamPageByPage) {
  TCacheablePtr a(new TTestCacheable(8, 0xA1)), big(new TTestCacheable(68, 0xB1)),
      b(new TTestCacheable(8, 0xA2)), c(new TTestCacheable(8, 0xA3)), none(new TTestCacheable(0));
  // Reset collects its objects from the report, and their order decides the layout. Objects of 8
  // bytes share stream 0 in positions 0 to 2, the 68-byte object gets stream 1, and the object
  // with record size 0 gets no stream.
  report.cacheables = {a.get(), big.get(), b.get(), c.get(), none.get()};
  TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr, &report));
  manager->Reset();
  ASSERT_EQ(manager->GetCacheStreamCount(), 2);
  EXPECT_EQ(manager->GetCacheStreamRecordSize(0), 8);
  EXPECT_EQ(manager->GetCacheStreamObjectCount(0), 3);
  EXPECT_EQ(manager->GetCacheStreamRecordSize(1), 68);
  EXPECT_EQ(manager->GetCacheStreamObjectCount(1), 1);

  struct Case {
    TTestCacheable* Object;
    Integer Count, Position;
    Int64 OffsetOfPage5;
    Integer Stream;
  };
  // An offset is record size * (page * objects in the stream + position). For page 5, b is at 8 *
  // (5 * 3 + 1) = 128, and big, alone in its stream, at 68 * 5 = 340.
  const std::vector<Case> cases = {
      {a.get(), 3, 0, 120, 0},
      {b.get(), 3, 1, 128, 0},
      {c.get(), 3, 2, 136, 0},  // 8 * (5 * 3 + 2)
      {big.get(), 1, 0, 340, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.Object->GetCacheCount(), k.Count);
    EXPECT_EQ(k.Object->GetCachePosition(), k.Position);
    EXPECT_EQ(k.Object->CacheRecordOffset(5), k.OffsetOfPage5);
    EXPECT_EQ(k.Object->GetCacheStream(), manager->GetCacheStreamAt(k.Stream));
  }
  EXPECT_EQ(none->GetCacheStream(), nullptr);

  // Page 5 written first: every record lands at its offset, the gap is zeros.
  a->value = 0x11;
  c->value = 0x33;
  manager->SaveToCache(5);
  // Despite its name the result is the index of the last page, not a number of pages: 5 here,
  // although the streams now span six pages (6 * 3 * 8 = 144 and 6 * 68 = 408 bytes). An empty
  // cache gives -1.
  EXPECT_EQ(manager->GetCachePageCount(), 5);
  const std::vector<Byte> small = Bytes(manager->GetCacheStreamAt(0));
  ASSERT_EQ(small.size(), 144u);
  EXPECT_EQ(std::vector<Byte>(small.begin(), small.begin() + 120), std::vector<Byte>(120, 0));
  EXPECT_EQ(std::vector<Byte>(small.begin() + 120, small.begin() + 128),
            (std::vector<Byte>{0x11, 0, 0, 0, 0xA1, 0xA1, 0xA1, 0xA1}));
  EXPECT_EQ(std::vector<Byte>(small.begin() + 136, small.end()),
            (std::vector<Byte>{0x33, 0, 0, 0, 0xA3, 0xA3, 0xA3, 0xA3}));
  EXPECT_EQ(manager->GetCacheStreamAt(1)->GetSize(), 408);
}

TEST_F(ppCache, RestoringAPageBringsBackEveryObjectsState) {
  TCacheablePtr a(new TTestCacheable(8)), b(new TTestCacheable(8)), c(new TTestCacheable(12));
  TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
  manager->ResetForCacheables({a.get(), b.get(), c.get()});
  for (Integer page = 0; page < 4; ++page) {
    a->value = 100 + page;
    b->value = 200 + page;
    c->value = 300 + page;
    manager->SaveToCache(page);
  }
  // Pages are restored out of order to show that each read finds its place from the page number
  // and does not depend on where the previous one ended.
  for (Integer page : {2, 0, 3, 1}) {
    manager->RestoreFromCache(page);
    EXPECT_EQ(a->value, 100 + page);
    EXPECT_EQ(b->value, 200 + page);
    EXPECT_EQ(c->value, 300 + page);
  }
  // Restoring page 1 last has not moved the count, which still names the last saved page.
  EXPECT_EQ(a->GetCachePageCount(), 3);
}

TEST_F(ppCache, ReadsBeyondTheSavedDataLeaveTheBufferAlone) {
  TCacheablePtr a(new TTestCacheable(8));
  TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
  manager->ResetForCacheables({a.get()});
  for (Integer page = 0; page < 4; ++page) {
    a->value = page;
    manager->SaveToCache(page);
  }
  struct Case {
    Integer Page;
    Integer BufferSize;
    std::vector<Byte> Expected;
  };
  // Four pages of 8 bytes make 32 bytes, so page 4 starts exactly at the end and page 3 at 24. The
  // value 0xEE marks bytes the read did not touch. A negative page is ignored here, whereas a
  // write to one raises.
  const std::vector<Case> cases = {
      {10, 8, std::vector<Byte>(8, 0xEE)},
      {4, 8, std::vector<Byte>(8, 0xEE)},       // just past the end
      {-1, 8, std::vector<Byte>(8, 0xEE)},
      {3, 8, {3, 0, 0, 0, 0, 0, 0, 0}},
      {2, 3, {2, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},   // never more than the buffer holds
      {1, 20, {1, 0, 0, 0, 0, 0, 0, 0}},                 // never more than the record
  };
  for (const Case& k : cases) {
    std::vector<Byte> buffer(8, 0xEE);
    std::vector<Byte> big(20, 0xEE);
    a->ReadCacheRecord(k.Page, k.BufferSize > 8 ? big.data() : buffer.data(), k.BufferSize);
    if (k.BufferSize > 8) {
      EXPECT_EQ(std::vector<Byte>(big.begin(), big.begin() + 8), k.Expected) << k.Page;
      // Page 1 occupies bytes 8 to 15. If the larger buffer size were followed, the read would run
      // on into page 2's record, and this byte would become 2.
      EXPECT_EQ(big[8], 0xEE);
    } else {
      EXPECT_EQ(buffer, k.Expected) << k.Page;
    }
  }
  // A short stream (a damaged cache) gives what is there.
  manager->GetCacheStreamAt(0)->SetSize(27);
  std::vector<Byte> buffer(8, 0xEE);
  a->ReadCacheRecord(3, buffer.data(), 8);
  EXPECT_EQ(buffer, (std::vector<Byte>{3, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(ppCache, WritesNeedAStreamAndAPage) {
  TCacheablePtr loose(new TTestCacheable(8));
  loose->WriteCacheRecord(3, "12345678", 8);  // not registered: nothing happens
  EXPECT_EQ(loose->GetCacheStream(), nullptr);
  TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
  manager->ResetForCacheables({loose.get()});
  // The page is checked once the object has a stream; without one, the write above returned before
  // a bad page could matter.
  EXPECT_THROW(loose->WriteCacheRecord(-1, "12345678", 8), ERangeError);
  loose->WriteCacheRecord(0, "abc", 3);  // the rest of the record is zeros
  EXPECT_EQ(Bytes(manager->GetCacheStreamAt(0)), (std::vector<Byte>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
}

// ---- truncation ----------------------------------------------------------------------------

TEST_F(ppCache, TruncateCutsTheStreamsBackToAPageCount) {
  struct Case {
    bool Dump;
    Integer PageCount;
    Int64 Size;
    Integer PageCountAfter;
    std::vector<Integer> Cleared;
  };
  // Five pages of 68 bytes are 340, and keeping three leaves 204. The page count afterwards is the
  // requested number less one, even for 9, where there is no data to cut. A negative request
  // counts as 0, also in what the objects are told.
  const std::vector<Case> cases = {
      {true, 3, 204, 2, {3}},
      {true, 0, 0, -1, {0}},
      {true, 9, 340, 8, {9}},   // nothing to cut beyond the data
      {false, 3, 204, 2, {}},
      {true, -4, 0, -1, {0}},
  };
  for (const Case& k : cases) {
    TCacheablePtr engine(new TTestCacheable(68));
    TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
    manager->ResetForCacheables({engine.get()});
    manager->SetDumpNotification(k.Dump);
    // Drops whatever was logged during registration, so that only the calls made by Truncate are
    // compared.
    engine->cleared.clear();
    manager->Truncate(2);  // nothing saved yet: nothing happens
    EXPECT_TRUE(engine->cleared.empty());
    for (Integer page = 0; page < 5; ++page) manager->SaveToCache(page);
    manager->Truncate(k.PageCount);
    EXPECT_EQ(manager->GetCacheStreamAt(0)->GetSize(), k.Size) << k.PageCount;
    EXPECT_EQ(manager->GetCachePageCount(), k.PageCountAfter) << k.PageCount;
    EXPECT_EQ(engine->cleared, k.Cleared) << k.PageCount;
    // With the notification off the object is not told of the cut, so its own count is compared
    // only when it is on.
    if (k.Dump) {
      EXPECT_EQ(engine->GetCachePageCount(), k.PageCountAfter);
    }
  }
}

// ---- memory running out ------------------------------------------------------------------------

TEST_F(ppCache, AFailedMemoryWriteMovesTheCacheToFiles) {
  TCacheablePtr a(new TTestCacheable(8, 0xA1)), b(new TTestCacheable(8, 0xA2)), big(new TTestCacheable(68, 0xB1));
  TComponentPtr<TLimitedManager> manager(new TLimitedManager(&report, 100));
  manager->ResetForCacheables({a.get(), b.get(), big.get()});
  EXPECT_EQ(manager->GetCachePath(), folder + "/");
  // The 8-byte stream needs 2 * 8 * 3 = 48 bytes and stays under its limit of 100, but the 68-byte
  // stream would reach 136 at page 1. By then a and b have saved that page to memory, so the
  // switch has to carry over both complete pages and a half-saved one, and the failed record must
  // still arrive.
  for (Integer page = 0; page < 3; ++page) {
    a->value = 10 + page;
    b->value = 20 + page;
    big->value = 30 + page;
    manager->SaveToCache(page);  // the 68-byte stream fails at page 1
  }
  EXPECT_EQ(manager->GetCacheType(), ctFiles);
  ASSERT_EQ(manager->GetCacheFileNames().size(), 2u);
  // The objects must be pointed at the new streams too; one left with the old memory stream would
  // go on writing there.
  EXPECT_EQ(big->GetCacheStream(), manager->GetCacheStreamAt(1));
  EXPECT_FALSE(dynamic_cast<TMemoryStream*>(big->GetCacheStream()));
  for (const std::string& name : manager->GetCacheFileNames()) {
    EXPECT_EQ(std::filesystem::path(name).parent_path(), folder);
    EXPECT_EQ(std::filesystem::path(name).filename().string().substr(0, 3), "cch");
  }

  // Every record is where its offset says, in the files.
  const std::vector<Byte> small = FileBytes(manager->GetCacheFileNames()[0]);
  const std::vector<Byte> large = FileBytes(manager->GetCacheFileNames()[1]);
  ASSERT_EQ(small.size(), 48u);
  ASSERT_EQ(large.size(), 204u);
  // The index repeats the offset formula with two objects in the small stream: b's record of page
  // 2 starts at 8 * (2 * 2 + 1) = 40. Checking its last byte, 47, as well shows that the records
  // arrived whole.
  for (Integer page = 0; page < 3; ++page) {
    EXPECT_EQ(small[static_cast<size_t>(8 * (page * 2 + 0))], 10 + page);
    EXPECT_EQ(small[static_cast<size_t>(8 * (page * 2 + 1))], 20 + page);
    EXPECT_EQ(small[static_cast<size_t>(8 * (page * 2 + 1) + 7)], 0xA2);
    EXPECT_EQ(large[static_cast<size_t>(68 * page)], 30 + page);
    EXPECT_EQ(large[static_cast<size_t>(68 * page + 67)], 0xB1);
  }
  // Page 1 is the page during which the switch took place, so its records reached the file by
  // different routes.
  manager->RestoreFromCache(1);
  EXPECT_EQ(a->value, 11);
  EXPECT_EQ(big->value, 31);

  // Reset starts again in files and deletes the previous run's files.
  const std::vector<std::string> previous = manager->GetCacheFileNames();
  manager->ResetForCacheables({a.get(), big.get()});
  for (const std::string& name : previous) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(manager->GetCacheType(), ctFiles);
  EXPECT_EQ(manager->GetCacheFileNames().size(), 2u);
  manager->SaveToCache(0);
  EXPECT_EQ(CacheFiles().size(), 2u);

  // Freeing the manager deletes the files.
  manager.reset();
  EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(ppCache, ASecondFailureRaisesTheCacheErrorAndCancelsTheEngine) {
  TCacheablePtr a(new TTestCacheable(8));
  // Page 0 fits into the 16 bytes of memory. Page 7 starts at 56, so it fails there first; the
  // switch then copies the 8 saved bytes into a file without trouble, and the repeated write fails
  // at the file limit of 32. That is why the cache type below is ctFiles although the save raised.
  TComponentPtr<TLimitedManager> manager(new TLimitedManager(&report, 16));
  manager->ResetForCacheables({a.get()});
  manager->SaveToCache(0);
  report.generating = true;

  // The file cannot grow beyond 32 bytes either.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process when a write passes the file size limit. Ignored, it
  // lets the write fail with an error that the cache can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards without special
  // rights.
  small.rlim_cur = 32;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string raised = "<nothing raised>";
  // The exception is caught and kept as text so that the limit and the signal handler are restored
  // before anything is checked. An exception of another type shows up by its class name in the
  // comparison.
  try {
    manager->SaveToCache(7);
  } catch (const EPrintError& e) {
    raised = e.Message();
  } catch (const Exception& e) {
    raised = std::string("other: ") + e.ClassName();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(raised, ppLoadStr(kStrCacheError));
  EXPECT_EQ(report.cancels, 1);
  EXPECT_EQ(manager->GetCacheType(), ctFiles);

  // Once in files, another request to switch is the cache error too.
  report.generating = false;
  EXPECT_THROW(manager->SwitchToFiles(), EPrintError);
  EXPECT_EQ(report.cancels, 1);
}

TEST_F(ppCache, OnlyRegisteredObjectsCanAskForTheSwitch) {
  TCacheablePtr a(new TTestCacheable(8)), stranger(new TTestCacheable(8));
  TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
  manager->ResetForCacheables({a.get()});
  // The stranger's events do reach the manager, which is now its listener, but the manager does
  // not hold it among its cacheables and must ignore the request.
  stranger->AddEventNotify(manager.get());
  stranger->SendEventNotify(stranger.get(), evCacheWriteFailed, nullptr);
  EXPECT_EQ(manager->GetCacheType(), ctMemory);
  a->SendEventNotify(a.get(), evCacheWriteFailed, nullptr);
  EXPECT_EQ(manager->GetCacheType(), ctFiles);
  EXPECT_THROW(a->SendEventNotify(a.get(), evCacheWriteFailedTwice, nullptr), EPrintError);
}

TEST_F(ppCache, OnlyTheManagerWhoseStreamFailedSwitches) {
  // a is registered with the report's manager and a region's; the report's
  // memory fails at page 2.
  TCacheablePtr a(new TTestCacheable(4)), b(new TTestCacheable(4));
  TComponentPtr<TLimitedManager> manager(new TLimitedManager(&report, 8));
  TComponentPtr<TppCacheManager> region(new TppCacheManager(nullptr));
  manager->ResetForCacheables({a.get()});
  region->ResetForCacheables({b.get(), a.get()});
  for (Integer page = 0; page < 3; ++page) {
    a->value = 100 + page;
    manager->SaveToCache(page);
  }
  EXPECT_EQ(manager->GetCacheType(), ctFiles);
  EXPECT_EQ(region->GetCacheType(), ctMemory);
  // The region's manager listens to a as well, so it also hears of the failed write. It has to
  // stay in memory and receive no data, since the stream that failed was not its own.
  EXPECT_EQ(region->GetCacheStreamAt(0)->GetSize(), 0);
  EXPECT_EQ(FileBytes(manager->GetCacheFileNames().at(0)).size(), 12u);
  for (Integer page = 0; page < 3; ++page) {
    manager->RestoreFromCache(page);
    EXPECT_EQ(a->value, 100 + page) << page;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test stands in a nested condition because a compiler without __has_feature could not
// parse the call, even behind a defined check on the same line.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(ppCache, ASwitchThatCannotBeMadeKeepsTheMemoryCache) {
  // Two streams: the first file can be made (and filled), the second not.
  struct Case {
    const char* Name;
    int Resource;
  };
  const std::vector<Case> cases = {
      {"no descriptor for the second file", RLIMIT_NOFILE},
      {"second file cannot grow", RLIMIT_FSIZE},
  };
  for (const Case& c : cases) {
    // The sanitizers' own memory checks need descriptors of their own; with
    // none left they report false errors, so this case runs in plain builds.
    if (kAddressSanitizer && c.Resource == RLIMIT_NOFILE) continue;
    TCacheablePtr a(new TTestCacheable(4)), b(new TTestCacheable(64));
    TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr, &report));
    manager->ResetForCacheables({a.get(), b.get()});
    a->value = 41;
    b->value = 42;
    manager->SaveToCache(0);
    // The address is kept so that the checks below can tell the original stream from a copy with
    // the same contents.
    TStream* memory = manager->GetCacheStreamAt(0);

    struct rlimit saved {};
    getrlimit(c.Resource, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    if (c.Resource == RLIMIT_NOFILE) {
      // dup returns the lowest free descriptor, and the limit is one above the highest number
      // allowed. If 7 is free, a limit of 8 lets one more file open as 7 and refuses the next.
      const int lowest = dup(0);  // the next descriptor to be handed out
      close(lowest);
      small.rlim_cur = static_cast<rlim_t>(lowest + 1);
    } else {
      // The first file needs 4 bytes and fits, while the second needs 64 and fails, so the switch
      // breaks off halfway.
      small.rlim_cur = 32;
    }
    setrlimit(c.Resource, &small);
    std::string raised = "<nothing raised>";
    try {
      // Asks for the switch directly, without a failed write, so the only thing that can go wrong
      // is the making of the files.
      a->SendEventNotify(a.get(), evCacheWriteFailed, nullptr);
    } catch (const EPrintError& e) {
      raised = e.Message();
    } catch (const Exception& e) {
      raised = std::string("other: ") + e.ClassName();
    }
    // Restored before the checks, since listing the folder needs a descriptor itself.
    setrlimit(c.Resource, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(raised, ppLoadStr(kStrCacheError)) << c.Name;
    EXPECT_EQ(manager->GetCacheType(), ctMemory) << c.Name;
    EXPECT_TRUE(manager->GetCacheFileNames().empty()) << c.Name;
    // The first file had already been made, so an empty folder shows that the abandoned switch
    // removed it again.
    EXPECT_TRUE(CacheFiles().empty()) << c.Name;
    EXPECT_EQ(manager->GetCacheStreamAt(0), memory) << c.Name;
    EXPECT_EQ(a->GetCacheStream(), memory) << c.Name;
    // Cleared so that the 41 and 42 below can only come from the cache.
    a->value = 0;
    b->value = 0;
    manager->RestoreFromCache(0);
    EXPECT_EQ(a->value, 41) << c.Name;
    EXPECT_EQ(b->value, 42) << c.Name;
  }
}

TEST_F(ppCache, ACacheFileLockedElsewhereIsNotUsed) {
  TCacheablePtr a(new TTestCacheable(4));
  TComponentPtr<TLockedFileManager> manager(new TLockedFileManager(&report));
  manager->ResetForCacheables({a.get()});
  a->value = 41;
  manager->SaveToCache(0);
  TStream* memory = manager->GetCacheStreamAt(0);

  EXPECT_EQ(MessageOf<EPrintError>([&] { a->SendEventNotify(a.get(), evCacheWriteFailed, nullptr); }),
            ppLoadStr(kStrCacheError));
  // One holder means one file was requested: the manager gives up at the first locked file and
  // does not try another.
  EXPECT_EQ(manager->holders.size(), 1u);
  EXPECT_EQ(manager->GetCacheType(), ctMemory);
  EXPECT_TRUE(manager->GetCacheFileNames().empty());
  EXPECT_TRUE(CacheFiles().empty());
  EXPECT_EQ(a->GetCacheStream(), memory);
  a->value = 0;
  manager->RestoreFromCache(0);
  EXPECT_EQ(a->value, 41);
}

// ---- registration --------------------------------------------------------------------------------

TEST_F(ppCache, FreeingARegisteredObjectRemovesIt) {
  TCacheablePtr a(new TTestCacheable(8)), b(new TTestCacheable(8)), c(new TTestCacheable(8));
  TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
  manager->ResetForCacheables({a.get(), b.get(), c.get(), a.get(), nullptr});  // repeats ignored
  ASSERT_EQ(manager->GetCacheableCount(), 3);
  c->value = 7;
  manager->SaveToCache(0);
  // Leaving shortens the list of objects but not the page layout. c moves to index 1 in the list
  // yet keeps position 2, so its record of page 0 is still at 8 * 2 = 16. Closing the gap would
  // make it read b's old place.
  b.reset();
  ASSERT_EQ(manager->GetCacheableCount(), 2);
  EXPECT_EQ(manager->GetCacheable(1), c.get());
  // The others keep their places: c still finds its record of page 0.
  c->value = 0;
  manager->RestoreFromCache(0);
  EXPECT_EQ(c->value, 7);
  EXPECT_EQ(c->GetCachePosition(), 2);
  manager->SaveToCache(1);

  manager->RemoveCacheable(a.get());
  EXPECT_EQ(a->GetCacheStream(), nullptr);
  EXPECT_EQ(manager->GetCacheableCount(), 1);
  // Removal also ends the manager's listening, so later events from a no longer reach it.
  EXPECT_EQ(a->GetEventListenerCount(), 0);
}

TEST_F(ppCache, AnObjectLeavingWhileTheOthersSaveSkipsNoOther) {
  struct Case {
    const char* Name;
    std::function<void(TppCacheManager*, TTestCacheable*)> Action;
  };
  const std::vector<Case> cases = {
      {"frees itself", [](TppCacheManager*, TTestCacheable* self) { self->Free(); }},
      {"leaves the manager", [](TppCacheManager* m, TTestCacheable* self) { m->RemoveCacheable(self); }},
  };
  for (const Case& c : cases) {
    // Held by a plain pointer because its end differs by case: it frees itself during the save, or
    // the last line of the loop frees it.
    auto* a = new TTestCacheable(8);
    TCacheablePtr b(new TTestCacheable(8)), d(new TTestCacheable(8));
    TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr));
    // The leaving object comes first, so the others move down one place while the save is still
    // going through the list. A loop that simply advanced its index would pass over b, which the
    // save counts would show.
    manager->ResetForCacheables({a, b.get(), d.get()});
    TppCacheManager* m = manager.get();
    a->onSave = [&c, m](TTestCacheable* self) { c.Action(m, self); };
    const bool freed = std::string(c.Name) == "frees itself";
    manager->SaveToCache(0);
    EXPECT_EQ(b->saves, 1) << c.Name;
    EXPECT_EQ(d->saves, 1) << c.Name;
    EXPECT_EQ(manager->GetCacheableCount(), 2) << c.Name;
    if (!freed) a->Free();
  }
}

TEST_F(ppCache, ManagerJoinsItsReportAndClearsOnReset) {
  TCacheablePtr a(new TTestCacheable(8));
  report.cacheables = {a.get()};
  {
    TComponentPtr<TppCacheManager> manager(new TppCacheManager(nullptr, &report));
    ASSERT_EQ(report.managers, (std::vector<TppCacheManager*>{manager.get()}));
    EXPECT_TRUE(manager->GetEventSet().Contains(evCacheWriteFailed));
    EXPECT_TRUE(manager->GetEventSet().Contains(evCacheWriteFailedTwice));
    manager->Reset();
    EXPECT_EQ(manager->GetCacheableCount(), 1);
    manager->SaveToCache(0);
    // Forgets the calls made so far, so the single 0 expected below belongs to the second Reset,
    // which tells the objects that no pages are left.
    a->cleared.clear();
    manager->Reset();
    EXPECT_EQ(a->cleared, std::vector<Integer>{0});
    EXPECT_EQ(manager->GetCachePageCount(), -1);
    EXPECT_EQ(manager->GetCacheStreamAt(0)->GetSize(), 0);
  }
  // The end of the block has destroyed the manager while a lives on. Its destructor must leave the
  // report's list and detach a, or both would keep pointers to a freed manager.
  EXPECT_TRUE(report.managers.empty());
  EXPECT_EQ(a->GetCacheStream(), nullptr);
  EXPECT_EQ(a->GetEventListenerCount(), 0);
}

}  // namespace
