// The deflate session: the levels it accepts, and that the size of the output
// window the caller drains never changes the compressed stream nor causes an
// error (calls that can make no progress are no errors).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/Deflate.h"
#include "tests/TestSupport.h"

namespace {

std::string MakeData(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t x = 3;
  for (char& c : data) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>('a' + ((x >> 20) & 15));
  }
  return data;
}

// Compresses `data` fed in one piece, draining a window of `window` bytes
// whenever it is full.
std::string Compress(const std::string& data, std::size_t window, int level) {
  TDeflater d(level);
  std::vector<char> buf(window);
  std::string out;
  auto drain = [&](bool always) {
    const std::size_t filled = window - d.OutputLeft();
    if (filled == window || (always && filled > 0)) {
      out.append(buf.data(), filled);
      d.SetOutput(buf.data(), window);
    }
  };
  d.SetOutput(buf.data(), window);
  // No input yet: nothing to do, and no error.
  EXPECT_FALSE(d.Deflate(false));
  d.SetInput(data.data(), data.size());
  while (d.InputLeft() > 0) {
    d.Deflate(false);
    drain(false);
  }
  while (!d.Deflate(true)) drain(false);
  drain(true);
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(d.TotalIn(), static_cast<Int64>(data.size()));
  EXPECT_EQ(d.TotalOut(), static_cast<Int64>(out.size()));
  return out;
}

}  // namespace

TEST(Deflate, LevelsOutsideZlibsAreRefused) {
  for (int level : {-1, 0, 1, 9}) EXPECT_NO_THROW(TDeflater{level}) << level;
  for (int level : {-2, 10}) {
    EXPECT_EQ(MessageOf<EDeflateError>([&] { TDeflater d(level); }),
              "Invalid compression level " + std::to_string(level) + " (expected -1 or 0 to 9)");
  }
}

TEST(Deflate, OutputWindowSizeNeverChangesTheStream) {
  const std::string data = MakeData(300000);
  // (Stored blocks, at level 0, are sized by the window: not compared.)
  for (int level : {1, 6, 9}) {
    SCOPED_TRACE(level);
    const std::string whole = Compress(data, 1 << 20, level);
    ASSERT_GT(whole.size(), 2u);
    EXPECT_EQ(whole[0], '\x78');
    for (std::size_t window : {1, 7, 65536}) EXPECT_TRUE(Compress(data, window, level) == whole) << window;
  }
}

TEST(Deflate, FullWindowIsNoError) {
  TDeflater d(TDeflater::DefaultLevel);
  const std::string data = "some text";
  char none[1];
  d.SetInput(data.data(), data.size());
  d.SetOutput(none, 0);
  EXPECT_FALSE(d.Deflate(false));
  EXPECT_FALSE(d.Deflate(true));
  EXPECT_EQ(d.InputLeft(), data.size());
}
