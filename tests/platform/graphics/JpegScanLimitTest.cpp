// Progressive JPEG files of very many scans: every scan walks the whole image
// again, so loading stops past a sane number of them. The test files are made
// here: libjpeg's encoder (cjpeg) writes a small progressive file, and one
// of its scans is repeated to give as many scans as a case needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "tests/Oracles.h"
#include "tests/TestSupport.h"
#include "tests/TestData.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A picture as a progressive JPEG file written by cjpeg with its standard
// scans (ten for colour, six for gray); empty when cjpeg fails. The picture
// is a colour pattern, or one flat gray for `flatGray`.
std::string ProgressiveJpeg(int w, int h, bool flatGray) {
  const fs::path dir = fs::temp_directory_path() / ("jpegscans_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string pnm = (flatGray ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  if (flatGray) {
    pnm.append(static_cast<size_t>(w) * h, '\x80');
  } else {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        pnm += {static_cast<char>(x * 16), static_cast<char>(y * 16), static_cast<char>(x * y)};
  }
  std::ofstream(dir / "in.pnm", std::ios::binary) << pnm;
  const std::string command = std::string("cjpeg -progressive ") + (flatGray ? "-grayscale " : "") + "-outfile '" +
                              (dir / "out.jpg").string() + "' '" + (dir / "in.pnm").string() + "'";
  std::string jpeg;
  if (std::system(command.c_str()) == 0) jpeg = ReadFile(dir / "out.jpg");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return jpeg;
}

// Scan starts (SOS markers) in a JPEG file. Entropy-coded data stuffs every
// 0xFF byte, so a marker found by its two bytes is a real one.
int CountScans(const std::string& jpeg) {
  int n = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xDA) ++n;
  return n;
}

// The file with its second scan (the first AC scan, which sets coefficients
// and so reads the same whatever came before) repeated in place until the
// file has `scans` scans.
std::string WithScans(const std::string& jpeg, int scans) {
  const size_t first = jpeg.find("\xFF\xDA");
  const size_t start = jpeg.find("\xFF\xDA", first + 2);
  // The scan's data runs to the next marker other than a stuffed byte or a
  // restart marker.
  size_t end = start + 2;
  while (end + 1 < jpeg.size()) {
    const auto m = static_cast<unsigned char>(jpeg[end + 1]);
    if (static_cast<unsigned char>(jpeg[end]) == 0xFF && m != 0x00 && (m < 0xD0 || m > 0xD7) && m != 0xFF) break;
    ++end;
  }
  const std::string scan = jpeg.substr(start, end - start);
  std::string out = jpeg.substr(0, end);
  for (int n = CountScans(jpeg); n < scans; ++n) out += scan;
  return out + jpeg.substr(end);
}

std::string LoadMessage(const std::string& bytes) {
  return MessageOf<EInvalidGraphic>([&] {
    TStringStream s(bytes);
    TJPEGImage j;
    j.LoadFromStream(s);
    j.DIBNeeded();
  });
}

TEST(JpegScanLimit, FilesOfMoreThan1000ScansRaiseAtScan1001) {
  EnsureGuiSystem();
  ASSERT_TRUE(OracleInstalled("cjpeg"));  // writes the test files
  const std::string base = ProgressiveJpeg(16, 16, false);
  ASSERT_FALSE(base.empty()) << "cjpeg could not write the test file";
  ASSERT_EQ(CountScans(base), 10);
  ASSERT_EQ(base.substr(base.size() - 2), "\xFF\xD9");
  struct Case {
    int scans;
    const char* message;
  } cases[] = {
      {10, "<nothing raised>"},
      {1000, "<nothing raised>"},
      {1001, "JPEG image has more than 1000 scans"},
      {5000, "JPEG image has more than 1000 scans"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scans);
    const std::string jpeg = WithScans(base, k.scans);
    ASSERT_EQ(CountScans(jpeg), k.scans);
    EXPECT_EQ(LoadMessage(jpeg), k.message);
  }
  // The program's own progressive picture still loads.
  TJPEGImage j;
  ASSERT_NO_THROW(j.LoadFromFile(std::string(FOLIAN_TEST_DATA) + "/graphics/progressive.jpg"));
  EXPECT_EQ(j.GetBitmap()->GetWidth(), 914);
}

// Every scan over a large frame walks all its blocks: the scans together may
// walk 2^25 of them, so a 4096 x 4096 gray frame (512 x 512 blocks a scan)
// takes 128 scans, and a file of more is refused when its 129th scan begins,
// long before the thousandth.
TEST(JpegScanLimit, ScansOverALargeFrameAreBoundedByTheBlocksTheyWalk) {
  EnsureGuiSystem();
  ASSERT_TRUE(OracleInstalled("cjpeg"));  // writes the test files
  const std::string base = ProgressiveJpeg(4096, 4096, true);
  ASSERT_FALSE(base.empty()) << "cjpeg could not write the test file";
  ASSERT_EQ(CountScans(base), 6);
  struct Case {
    int scans;
    const char* message;
  } cases[] = {
      {6, "<nothing raised>"},
      {128, "<nothing raised>"},
      {1001, "JPEG image has more than 128 scans"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scans);
    const std::string jpeg = WithScans(base, k.scans);
    ASSERT_EQ(CountScans(jpeg), k.scans);
    EXPECT_EQ(LoadMessage(jpeg), k.message);
  }
}

}  // namespace
