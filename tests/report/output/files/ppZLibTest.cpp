// The compression stream: the zlib stream it writes is checked with Python's
// zlib (zlib_check.py beside this file), its output blocks and progress
// events, the stream operations it refuses, a destination moved by someone
// else, a failing destination, and CompressStream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/io/Streams.h"
#include "report/output/files/ppZLib.h"
#include "tests/TestSupport.h"
#include "tests/TestData.h"

namespace {

using CL = TppCompressionLevel;
const CL kLevels[] = {CL::clNone, CL::clFastest, CL::clDefault, CL::clMax};
constexpr Int64 kBlock = TppCustomZlibStream::BufferSize;

// A memory stream that records the size of every write and can refuse them.
class TRecordingStream : public TMemoryStream {
 public:
  Int64 Write(const void* buffer, Int64 count) override {
    if (refuse) return 0;
    writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<Int64> writes;
  bool refuse = false;
};

std::string BytesOf(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.GetMemory()), static_cast<std::size_t>(s.GetSize()));
}

// Cheap test data: `entropyBits` random bits per byte (8: incompressible).
std::string MakeData(std::size_t size, int entropyBits = 4, std::uint32_t seed = 1) {
  std::string data(size, '\0');
  std::uint32_t x = seed;
  const std::uint32_t mask = (1u << entropyBits) - 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    data[i] = static_cast<char>('A' + ((x >> 20) & mask));
    if (entropyBits == 8) data[i] = static_cast<char>(x >> 24);
  }
  return data;
}

// A private folder for the files the checker reads, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "zlibtest.XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  bool Ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// Runs zlib_check.py on (data file, zlib file) pairs; answers "" when every
// pair inflates to its data, else the checker's report.
std::string ZlibCheck(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string command = kPython + " " + FOLIAN_TEST_DATA + "/../report/output/files/zlib_check.py";
  for (const auto& [data, packed] : pairs) command += " '" + data + "' '" + packed + "'";
  command += " 2>&1";
  std::string output;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "cannot run " + command;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  return status == 0 ? std::string() : output.empty() ? "checker failed" : output;
}

std::string Compress(CL level, const std::string& data) {
  TMemoryStream dest;
  TppCompressionStream z(level, dest);
  z.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  z.Finish();
  return BytesOf(dest);
}

}  // namespace

TEST(ppZLib, HeaderBytesFollowTheLevel) {
  struct Case {
    CL level;
    unsigned char cmf, flg;
    bool stored;
  };
  const Case cases[] = {{CL::clNone, 0x78, 0x01, true},
                        {CL::clFastest, 0x78, 0x01, false},
                        {CL::clDefault, 0x78, 0x9C, false},
                        {CL::clMax, 0x78, 0xDA, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    const std::string z = Compress(c.level, "a line of text, a line of text, a line of text");
    ASSERT_GE(z.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(z[0]), c.cmf);
    EXPECT_EQ(static_cast<unsigned char>(z[1]), c.flg);
    // The first block's type (bits 1-2 of its first byte): 0 = stored.
    EXPECT_EQ(((static_cast<unsigned char>(z[2]) >> 1) & 3) == 0, c.stored);
  }
}

// Every level, sizes around one buffer and a large one, written in uneven
// pieces; the stream finishes as it is freed.
TEST(ppZLib, RoundTripThroughPythonZlib) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  const std::size_t sizes[] = {0, 1, 65535, 65536, 10 * 1024 * 1024};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t size : sizes) {
    const std::string data = MakeData(size, 4, static_cast<std::uint32_t>(size) + 7);
    const std::string dataFile = folder.Write("data" + std::to_string(size), data);
    for (CL level : kLevels) {
      SCOPED_TRACE(std::to_string(size) + " bytes, level " + std::to_string(static_cast<int>(level)));
      TRecordingStream dest;
      int progress = 0;
      std::size_t writesBeforeFree = 0;
      {
        TppCompressionStream z(level, dest);
        z.SetOnProgress([&](TppCustomZlibStream* sender) {
          EXPECT_EQ(sender, &z);
          ++progress;
          // Each event follows exactly one more full block.
          EXPECT_EQ(dest.writes.size(), static_cast<std::size_t>(progress));
          EXPECT_EQ(dest.writes.back(), kBlock);
        });
        for (std::size_t at = 0; at < size;) {
          const std::size_t piece = std::min<std::size_t>(size - at, 300007);
          EXPECT_EQ(z.Write(data.data() + at, static_cast<Int64>(piece)), static_cast<Int64>(piece));
          at += piece;
        }
        EXPECT_EQ(z.Seek(0, soCurrent), static_cast<Int64>(size));
        writesBeforeFree = dest.writes.size();
      }
      EXPECT_EQ(static_cast<std::size_t>(progress), writesBeforeFree);
      // Output leaves in full blocks; only the last one is shorter.
      for (std::size_t i = 0; i + 1 < dest.writes.size(); ++i) EXPECT_EQ(dest.writes[i], kBlock);
      EXPECT_EQ(dest.GetSize() / kBlock,
                static_cast<Int64>(std::count(dest.writes.begin(), dest.writes.end(), kBlock)));
      if (size > 1024 * 1024) {
        EXPECT_GT(progress, 10);
      }
      pairs.emplace_back(dataFile, folder.Write("z" + std::to_string(size) + "_" +
                                                    std::to_string(static_cast<int>(level)),
                                                BytesOf(dest)));
    }
  }
  EXPECT_EQ(ZlibCheck(pairs), "");
}

TEST(ppZLib, NothingWrittenGivesAnEmptyZlibStream) {
  TMemoryStream dest;
  { TppCompressionStream z(CL::clDefault, dest); }
  // Header, one empty final block, adler32 of nothing (1).
  EXPECT_EQ(BytesOf(dest), std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

TEST(ppZLib, SeekAnswersBytesTakenAndReadIsRefused) {
  TMemoryStream dest;
  TppCompressionStream z(CL::clDefault, dest);
  const std::string data = MakeData(1000);
  z.WriteBuffer(data.data(), 1000);
  EXPECT_EQ(z.Seek(0, soCurrent), 1000);
  EXPECT_EQ(z.GetPosition(), 1000);
  const std::pair<Int64, TSeekOrigin> refused[] = {
      {1, soCurrent}, {-1, soCurrent}, {0, soBeginning}, {1000, soBeginning}, {0, soEnd}};
  for (const auto& [offset, origin] : refused) {
    SCOPED_TRACE(std::to_string(offset) + " from " + std::to_string(origin));
    EXPECT_EQ(MessageOf<ECompressionError>([&, offset = offset, origin = origin] { z.Seek(offset, origin); }),
              "Invalid stream operation");
  }
  char buf[4];
  EXPECT_EQ(MessageOf<ECompressionError>([&] { z.Read(buf, 4); }), "Invalid stream operation");
  static_assert(std::is_base_of_v<EZlibError, ECompressionError>);
  static_assert(std::is_base_of_v<Exception, EZlibError>);
}

// Someone else moves the destination between writes: the compressed bytes
// still go on from where the stream left off.
TEST(ppZLib, DestinationMovedBetweenWritesIsSoughtBack) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  TMemoryStream dest;
  dest.WriteBuffer("HEAD", 4);
  const std::string data = MakeData(200000, 8);
  TppCompressionStream z(CL::clNone, dest);
  z.WriteBuffer(data.data(), 100);
  dest.SetPosition(0);
  // Incompressible at level 0: full blocks leave during this write.
  z.WriteBuffer(data.data() + 100, static_cast<Int64>(data.size()) - 100);
  ASSERT_GT(dest.GetSize(), 4 + kBlock);
  EXPECT_EQ(BytesOf(dest).substr(0, 4), "HEAD");
  dest.SetPosition(2);
  z.Finish();
  const std::string all = BytesOf(dest);
  EXPECT_EQ(all.substr(0, 4), "HEAD");
  EXPECT_EQ(ZlibCheck({{folder.Write("data", data), folder.Write("z", all.substr(4))}}), "");
}

TEST(ppZLib, FailingDestinationRaisesItsOwnError) {
  const std::string data = MakeData(200000, 8);
  {
    // Failing while a full block leaves during a write; freeing stays quiet.
    TRecordingStream dest;
    dest.refuse = true;
    auto z = std::make_unique<TppCompressionStream>(CL::clNone, dest);
    EXPECT_EQ(MessageOf<EWriteError>([&] { z->WriteBuffer(data.data(), 200000); }), "Stream write error");
    EXPECT_NO_THROW(z.reset());
  }
  {
    // Failing while finishing: reported once, the stream is then done.
    TRecordingStream dest;
    TppCompressionStream z(CL::clDefault, dest);
    z.WriteBuffer(data.data(), 10);
    dest.refuse = true;
    EXPECT_EQ(MessageOf<EWriteError>([&] { z.Finish(); }), "Stream write error");
    EXPECT_NO_THROW(z.Finish());
    EXPECT_EQ(MessageOf<ECompressionError>([&] { z.WriteBuffer(data.data(), 10); }),
              "Invalid stream operation");
    EXPECT_EQ(z.Seek(0, soCurrent), 10);
  }
}

TEST(ppZLib, CompressStreamLeavesTheWholeZlibStream) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& data : {MakeData(150000), std::string()}) {
    TMemoryStream s;
    s.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
    s.SetPosition(static_cast<Int64>(data.size() / 2));
    CompressStream(s, CL::clMax);
    const std::string z = BytesOf(s);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z.substr(0, 2), "\x78\xDA");
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    pairs.emplace_back(folder.Write("data" + std::to_string(pairs.size()), data),
                       folder.Write("z" + std::to_string(pairs.size()), z));
  }
  EXPECT_EQ(ZlibCheck(pairs), "");
}

TEST(ppZLib, CompressStreamFailureKeepsTheContent) {
  TStringStream s("content to keep");
  EXPECT_EQ(MessageOf<ECompressionError>([&] { CompressStream(s, static_cast<CL>(17)); }), "error");
  EXPECT_EQ(s.GetDataString(), "content to keep");
}
