/*
 * Runs the stream classes and the resource registry through fixed inputs and compares return
 * values, positions, contents and exact error texts with what is expected. Memory streams are
 * built inside the tests themselves, while file streams work in a temporary folder that the
 * fixture makes before a test and deletes after it. Two helpers turn a memory stream or a file
 * into a string, so zero bytes count in a comparison too. Several tests loop over a table of cases
 * and start each row from fresh streams or a rewritten file, so that one row cannot affect the
 * next.
 */
#include "platform/io/Streams.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "tests/TestSupport.h"
#include "platform/io/Resources.h"

namespace {


// Copies by address and size, so the stream's position is neither used nor moved. An empty stream
// returns early, and whatever GetMemory gives at size 0 never reaches the string constructor.
std::string Contents(TMemoryStream& s) {
  if (s.GetSize() == 0) return std::string();
  return std::string(static_cast<const char*>(s.GetMemory()), static_cast<std::size_t>(s.GetSize()));
}

// Reads through a handle of its own, so it sees what reached the file and not a stream's state. A
// file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder for the files a test makes, removed afterwards.
class TFileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable string, and
    // dir_ can take the name only after the call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "streams-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// ---- memory streams -------------------------------------------------------------

TEST(TMemoryStreamTest, WritingPastTheEndGrowsAndFillsGapsWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  EXPECT_EQ(s.Seek(10, soBeginning), 10);
  EXPECT_EQ(s.GetSize(), 3);  // seeking alone does not grow
  char buf[4];
  EXPECT_EQ(s.Read(buf, 4), 0);
  // One byte at position 10 makes the size 11, and offsets 3 to 9, which were never written, must
  // read as seven zeros.
  s.WriteBuffer("x", 1);
  EXPECT_EQ(Contents(s), std::string("abc\0\0\0\0\0\0\0x", 11));
  EXPECT_EQ(s.GetPosition(), 11);

  // Bytes cut off by a smaller size never come back.
  s.SetSize(2);
  // The position was 11, beyond the new size of 2, so the cut pulls it back to the end.
  EXPECT_EQ(s.GetPosition(), 2);
  s.SetSize(4);
  EXPECT_EQ(Contents(s), std::string("ab\0\0", 4));
  s.Seek(12, soBeginning);
  // The gap now runs from offset 4 to 11. The earlier x stood at offset 10, so memory that was
  // reused without clearing would show it here.
  s.WriteBuffer("y", 1);
  EXPECT_EQ(Contents(s), std::string("ab\0\0\0\0\0\0\0\0\0\0y", 13));

  // Overwriting in the middle keeps the tail.
  s.SetPosition(1);
  s.WriteBuffer("ZZ", 2);
  EXPECT_EQ(Contents(s), std::string("aZZ\0\0\0\0\0\0\0\0\0y", 13));

  // Many small writes.
  TMemoryStream big;
  // Each write adds the four bytes of an int, 400000 in all, so the last value starts at offset 4
  // * 99999.
  for (int i = 0; i < 100000; ++i) big.WriteBuffer(&i, sizeof i);
  EXPECT_EQ(big.GetSize(), 400000);
  int v = 0;
  big.SetPosition(4 * 99999);
  big.ReadBuffer(&v, sizeof v);
  EXPECT_EQ(v, 99999);

  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
}

TEST(TMemoryStreamTest, SeekTargets) {
  struct Case {
    Int64 offset;
    TSeekOrigin origin;
    Int64 expected;  // -1: refused, position stays at 4
  };
  // Rows start at position 4 of 10 bytes: 2 from the current position gives 6, and -5 would give
  // -1 and is refused. Going past the end is allowed, so 5 from the end gives 15. The largest
  // offset added to 4 would overflow Int64 and must be refused, not wrapped.
  const Case cases[] = {
      {0, soBeginning, 0},  {7, soBeginning, 7},  {2, soCurrent, 6},
      {-4, soCurrent, 0},   {-5, soCurrent, -1},  {-1, soBeginning, -1},
      {0, soEnd, 10},       {-10, soEnd, 0},      {-11, soEnd, -1},
      {5, soEnd, 15},       {std::numeric_limits<Int64>::max(), soCurrent, -1},
      {std::numeric_limits<Int64>::min(), soEnd, -1},
  };
  for (const auto& c : cases) {
    TMemoryStream s;
    s.SetSize(10);
    s.SetPosition(4);
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
    EXPECT_EQ(s.GetPosition(), c.expected < 0 ? 4 : c.expected);
  }
}

TEST(TMemoryStreamTest, ShortAndInvalidTransfersRaise) {
  struct Case {
    const char* what;
    std::function<void(TMemoryStream&)> op;
    const char* message;
  };
  char buf[16] = {};
  // Position 3 of four bytes leaves one to read, so asking for three fails. The two large writes
  // fail differently: the first one's end exceeds Int64, while 1 << 60 is a valid position that no
  // memory can back.
  const Case cases[] = {
      {"read past the end", [&](TMemoryStream& s) { s.SetPosition(3); s.ReadBuffer(buf, 3); }, "Stream read error"},
      {"read beyond the end", [&](TMemoryStream& s) { s.SetPosition(9); s.ReadBuffer(buf, 1); }, "Stream read error"},
      {"negative read", [&](TMemoryStream& s) { s.ReadBuffer(buf, -1); }, "Stream read error"},
      {"negative write", [&](TMemoryStream& s) { s.WriteBuffer(buf, -1); }, "Stream write error"},
      {"negative size", [&](TMemoryStream& s) { s.SetSize(-1); }, "Stream write error"},
      {"write overflowing Int64",
       [&](TMemoryStream& s) { s.SetPosition(std::numeric_limits<Int64>::max() - 2); s.WriteBuffer(buf, 8); },
       "Out of memory while expanding memory stream"},
      {"write at an unreachable size",
       [&](TMemoryStream& s) { s.SetPosition(Int64(1) << 60); s.WriteBuffer(buf, 1); },
       "Out of memory while expanding memory stream"},
      {"huge size", [&](TMemoryStream& s) { s.SetSize(Int64(1) << 61); },
       "Out of memory while expanding memory stream"},
  };
  for (const auto& c : cases) {
    TMemoryStream s;
    s.WriteBuffer("abcd", 4);
    EXPECT_EQ(MessageOf<EStreamError>([&] { c.op(s); }), c.message) << c.what;
    // A failed operation must leave the four bytes as they were, with no growth and no partial
    // write.
    EXPECT_EQ(Contents(s), "abcd") << c.what;
  }
  TMemoryStream s;
  s.WriteBuffer("abcd", 4);
  s.SetPosition(2);
  EXPECT_EQ(s.Read(buf, 10), 2);  // Read itself answers what it got
  // Negative counts give 0 here, where ReadBuffer and WriteBuffer raise. The stream is now at its
  // end, so one more byte raises, yet a count of zero passes even with a null buffer.
  EXPECT_EQ(s.Read(buf, -3), 0);
  EXPECT_EQ(s.Write(buf, -3), 0);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
  EXPECT_NO_THROW(s.ReadBuffer(nullptr, 0));
}

TEST(TMemoryStreamTest, CopyFrom) {
  std::string data(200000, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 holds 0, while
  // index 256 holds 1792 + 1, which is 1 as a byte. A block taken from the wrong offset is thus
  // more likely to show.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    Int64 sourcePosition;
    Int64 count;
    Int64 copiedFrom;  // -1: raises EReadError
    Int64 copied;
  };
  const Case cases[] = {
      {5000, 0, 0, 200000},        // 0 copies everything from the start
      {100, 150000, 100, 150000},  // several buffers from the position
      {199990, 10, 199990, 10},
      {199990, 11, -1, 0},  // short source
      {0, -1, -1, 0},
  };
  for (const auto& c : cases) {
    TStringStream source(data);
    source.SetPosition(c.sourcePosition);
    TMemoryStream target;
    // The leading # proves that CopyFrom writes at the target's position and keeps what stands
    // before it.
    target.WriteBuffer("#", 1);
    // From 199990 only ten of the 200000 bytes remain, so asking for 11 raises and is not answered
    // with a short count. What the target holds after such a failure is not checked.
    if (c.copiedFrom < 0) {
      EXPECT_THROW(target.CopyFrom(source, c.count), EReadError) << c.count;
      continue;
    }
    EXPECT_EQ(target.CopyFrom(source, c.count), c.copied);
    EXPECT_EQ(Contents(target), "#" + data.substr(static_cast<std::size_t>(c.copiedFrom),
                                                  static_cast<std::size_t>(c.copied)));
    // The source ends just behind the last byte copied: 100 + 150000 = 150100, or 200000 when a
    // count of 0 copied everything.
    EXPECT_EQ(source.GetPosition(), c.copiedFrom + c.copied);
  }
  TMemoryStream empty, target;
  EXPECT_EQ(target.CopyFrom(empty, 0), 0);
}

TEST(TMemoryStreamTest, StringStreamAndLoadFromStream) {
  TStringStream s("hello world");
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.GetSize(), 11);
  // A string stream starts at position 0 with its text already in place, so a write replaces
  // characters. Appending needs the seek to the end first.
  s.SetPosition(6);
  s.WriteBuffer("W", 1);
  EXPECT_EQ(s.GetDataString(), "hello World");
  s.Seek(0, soEnd);
  s.WriteBuffer("!", 1);
  EXPECT_EQ(s.GetDataString(), "hello World!");
  EXPECT_EQ(TStringStream().GetDataString(), "");
  const std::string binary("a\0b", 3);
  EXPECT_EQ(TStringStream(binary).GetDataString(), binary);

  TMemoryStream m;
  m.WriteBuffer("old contents", 12);
  // The source stands in the middle and the target already holds text, yet loading replaces all of
  // it, unlike CopyFrom.
  s.SetPosition(3);
  m.LoadFromStream(s);  // the whole source, from its start
  EXPECT_EQ(Contents(m), "hello World!");
  TStringStream out;
  m.SaveToStream(out);
  EXPECT_EQ(out.GetDataString(), "hello World!");
}

// ---- file streams ----------------------------------------------------------------

TEST_F(TFileStreamTest, CreateWriteReopenAndResize) {
  const std::string file = Path("data.bin");
  {
    // The block closes the file at its end; otherwise the exclusive open further down would meet
    // this stream as a holder.
    TFileStream f(file, fmCreate);
    EXPECT_GE(f.GetHandle(), 0);
    EXPECT_EQ(f.GetFileName(), file);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_EQ(f.Seek(-3, soEnd), 7);
    char c[3];
    EXPECT_EQ(f.Read(c, 3), 3);  // a created file is open for reading too
    EXPECT_EQ(std::string(c, 3), "789");
  }
  EXPECT_EQ(ReadFileBytes(file), "0123456789");
  {
    TFileStream f(file, fmOpenReadWrite | fmShareExclusive);
    char c[8] = {};
    f.SetPosition(2);
    f.ReadBuffer(c, 3);
    EXPECT_STREQ(c, "234");
    // The read above left the position at 5, so five bytes remain and six are one too many.
    EXPECT_THROW(f.ReadBuffer(c, 6), EReadError);
    EXPECT_EQ(f.Seek(-1, soBeginning), -1);
    f.SetPosition(8);
    f.SetSize(4);  // the position follows the cut end
    EXPECT_EQ(f.GetPosition(), 4);
    // The X lands at offset 4, directly behind 0123. Had the position stayed at 8, the file would
    // have a gap before it.
    f.WriteBuffer("X", 1);
    EXPECT_THROW(f.SetSize(-1), EWriteError);
  }
  EXPECT_EQ(ReadFileBytes(file), "0123X");
  {
    TFileStream f(file, fmOpenRead);
    EXPECT_THROW(f.WriteBuffer("y", 1), EWriteError);
    // The reading stream f is still open, so a plain fmOpenRead does not keep the file from being
    // created anew.
    TFileStream again(file, fmCreate);  // create truncates an existing file
    EXPECT_EQ(again.GetSize(), 0);
  }

  TMemoryStream m;
  m.WriteBuffer("memory", 6);
  // The stream stands at its end after the write, but saving still takes all six bytes.
  m.SaveToFile(file);
  TMemoryStream back;
  back.LoadFromFile(file);
  EXPECT_EQ(Contents(back), "memory");
}

TEST_F(TFileStreamTest, OpenAndCreateFailuresNameTheFileAndTheReason) {
  const std::string missingDir = Path("no-such-dir/file.txt");
  const std::string folder = dir_.string();
  std::ofstream(Path("plain.txt")) << "x";
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(missingDir, fmOpenRead); }),
            "Cannot open file \"" + missingDir + "\". No such file or directory");
  // Creating a file does not make its missing parent folder.
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(missingDir, fmCreate); }),
            "Cannot create file \"" + missingDir + "\". No such file or directory");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(folder, fmOpenRead); }),
            "Cannot open file \"" + folder + "\". Is a directory");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream f(folder, fmCreate); }),
            "Cannot create file \"" + folder + "\". Is a directory");
  // The file exists and is readable, so the refusal comes from the mode value 3 alone.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream f(Path("plain.txt"), 3); }),
            "Cannot open file \"" + Path("plain.txt") + "\". Invalid argument");
  // Both are stream errors.
  EXPECT_THROW(TFileStream(missingDir, fmOpenReadWrite), EStreamError);
}

// A write the system refuses says why, in the message and apart from it;
// memory has no reason to give.
TEST_F(TFileStreamTest, WriteFailuresNameTheSystemsReason) {
  const std::string file = Path("data.bin");
  std::ofstream(file) << "x";
  // Without the device the whole test is skipped, including the read-only and memory checks that
  // do not need it.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full, which stands in for a full disk";
  struct TCase {
    const char* name;
    std::function<std::unique_ptr<TStream>()> open;
    const char* reason;
  };
  const std::vector<TCase> cases = {
      {"full disk", [] { return std::make_unique<TFileStream>("/dev/full", fmOpenWrite); }, "No space left on device"},
      {"opened for reading", [&] { return std::make_unique<TFileStream>(file, fmOpenRead); }, "Bad file descriptor"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TStream> stream = c.open();
    // Caught by hand because the message and Reason() of the same exception are both compared: the
    // message is the fixed text, a full stop and the reason.
    try {
      stream->WriteBuffer("abc", 3);
      ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), "Stream write error. " + std::string(c.reason));
      EXPECT_EQ(e.Reason(), c.reason);
    }
  }
  // Memory knows no reason.
  TMemoryStream memory;
  EXPECT_EQ(MessageOf<EWriteError>([&] { memory.WriteBuffer("abc", -1); }), "Stream write error");
}

TEST_F(TFileStreamTest, ExclusiveOpenConflicts) {
  struct Case {
    Word first;
    Word second;
    bool conflict;
  };
  // Both opens happen in one process, so conflicts must be noticed between streams and not just
  // between programs. An exclusive request on either side is enough to conflict, whichever came
  // first, while two readers that deny writing get along.
  const Case cases[] = {
      {fmOpenReadWrite | fmShareExclusive, fmOpenRead | fmShareDenyNone, true},
      {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareExclusive, true},
      {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareExclusive, true},
      {fmCreate | fmShareExclusive, fmOpenRead | fmShareDenyWrite, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, false},
      {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, false},
  };
  const std::string file = Path("shared.txt");
  for (const auto& c : cases) {
    // Written anew for each row, since the fmCreate row empties the file.
    std::ofstream(file, std::ios::binary) << "keep";
    auto first = std::make_unique<TFileStream>(file, c.first);
    if (c.conflict) {
      EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream second(file, c.second); }),
                "Cannot open file \"" + file +
                    "\". The process cannot access the file because it is being used by another process")
          << c.first << " then " << c.second;
    } else {
      EXPECT_NO_THROW(TFileStream second(file, c.second)) << c.first << " then " << c.second;
    }
    first.reset();
    EXPECT_NO_THROW(TFileStream again(file, c.second));  // free again once the holder closes
  }
  // Creating over a file held exclusively fails and leaves its contents alone.
  std::ofstream(file, std::ios::binary) << "keep";
  {
    TFileStream holder(file, fmOpenRead | fmShareExclusive);
    // The create must fail before anything is truncated; a file emptied on opening would be lost
    // although the call raised.
    EXPECT_THROW(TFileStream(file, fmCreate), EFCreateError);
  }
  EXPECT_EQ(ReadFileBytes(file), "keep");
}

// ---- resources ---------------------------------------------------------------------

TEST(TResourceStreamTest, RegistrationReplacesAndIgnoresNulls) {
  // The registry hands back the very address it was given, as the comparison of Data shows, so the
  // bytes must outlive any lookup.
  static const unsigned char first[] = {1, 2, 3};
  static const unsigned char second[] = {9};
  RegisterResource("Runtime", "bin", first, sizeof first);
  RegisterResource("RUNTIME", "BIN", second, sizeof second);
  RegisterResource(nullptr, "BIN", first, 3);
  // Null data with a size of 3 is not registered, but null data with size 0 is a proper empty
  // resource, which opens as a stream and reads 0 bytes.
  RegisterResource("NULLDATA", "BIN", nullptr, 3);
  RegisterResource("EMPTY", "BIN", nullptr, 0);
  const TResourceData* r = FindResource("runtime", "bin");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Data, second);
  EXPECT_EQ(r->Size, 1u);
  EXPECT_EQ(FindResource("NULLDATA", "BIN"), nullptr);
  TResourceStream empty("empty", "bin");
  char c;
  EXPECT_EQ(empty.Read(&c, 1), 0);
}

}  // namespace
