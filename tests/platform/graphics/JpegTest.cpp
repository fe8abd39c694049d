// JPEG images: decoded pixels checked against libjpeg's own command-line
// decoder (djpeg), damaged and implausible files, scaling, grayscale, CMYK
// and encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "tests/Oracles.h"
#include "tests/TestSupport.h"
#include "tests/TestData.h"

namespace {

std::string DataPath(const std::string& name) { return std::string(FOLIAN_TEST_DATA) + "/graphics/" + name; }

// A path that cannot be opened gives an empty string and no error, so a missing data file shows
// only in what the caller does with the bytes.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Collects the tool's standard output as raw bytes. The exit status is dropped and error text is
// thrown away, so a tool that fails shows up as empty or short output, which ParsePnm then
// rejects.
std::string RunTool(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A binary PGM (P5) or PPM (P6) image with 8-bit samples.
struct Pnm {
  // channels is 1 for P5 and 3 for P6. The samples lie row by row from the top with no padding,
  // red first in a P6 image.
  int width = 0, height = 0, channels = 0;
  std::string samples;
};

// Reads the two-character magic, then width, height and maximum value, then takes the rest as
// samples. For example, "P6", 64, 48 and 255 must be followed by exactly 64 * 48 * 3 = 9216 bytes.
// On false, out may be partly filled.
bool ParsePnm(const std::string& s, Pnm& out) {
  if (s.size() < 2 || s[0] != 'P' || (s[1] != '5' && s[1] != '6')) return false;
  out.channels = s[1] == '5' ? 1 : 3;
  size_t i = 2;
  int values[3];
  for (int& v : values) {
    // Blanks and comments may stand before each number. Skipping a comment stops at its newline,
    // which the next turn takes as a blank.
    while (i < s.size() && (isspace(static_cast<unsigned char>(s[i])) || s[i] == '#')) {
      if (s[i] == '#')
        while (i < s.size() && s[i] != '\n') ++i;
      else
        ++i;
    }
    v = 0;
    while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
  }
  ++i;  // the single blank after the maximum value
  out.width = values[0];
  out.height = values[1];
  // A larger maximum would mean two bytes a sample, which MaxDifference cannot read.
  if (values[2] != 255) return false;
  out.samples = s.substr(i);
  // The exact size is required, so output cut short or followed by extra bytes fails here and not
  // as a pixel difference.
  return out.samples.size() == static_cast<size_t>(out.width) * out.height * out.channels;
}

// The largest difference of any channel between the bitmap and the image.
int MaxDifference(TBitmap& b, const Pnm& ref) {
  // The loops run over ref's size, so b must be at least as large. Its format must fit too: one
  // byte a pixel for a one-channel ref, three for a colour one.
  int worst = 0;
  for (int y = 0; y < ref.height; ++y) {
    const auto* row = static_cast<const unsigned char*>(b.ScanLine(y));
    for (int x = 0; x < ref.width; ++x) {
      // The sample's offset counts whole pixels first: in a colour image 64 wide, x = 2 and y = 1
      // give (64 + 2) * 3 = 198.
      const auto* r = reinterpret_cast<const unsigned char*>(ref.samples.data()) +
                      (static_cast<size_t>(y) * ref.width + x) * ref.channels;
      if (ref.channels == 1) {
        // The 8-bit bitmap's byte is taken as the gray level itself, without a palette lookup.
        worst = std::max(worst, std::abs(row[x] - r[0]));
      } else {
        // The bitmap's rows are blue, green, red.
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(row[3 * x + 2 - c] - r[c]));
      }
    }
  }
  return worst;
}

class Jpeg : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so without djpeg each test of this
  // fixture fails here with a clear cause.
  void SetUp() override {
    EnsureGuiSystem();
    // djpeg checks the decoded pixels.
    ASSERT_TRUE(OracleInstalled("djpeg"));
  }
};

TEST_F(Jpeg, DecodesAsLibjpegsOwnDecoderDoes) {
  // scale and grayscale set up our decoder, and djpegOptions asks djpeg for the same thing. The
  // two must be changed together or the comparison means nothing.
  struct Case {
    const char* file;
    TJPEGScale scale;
    bool grayscale;
    const char* djpegOptions;
    TPixelFormat format;
  } cases[] = {
      {"progressive.jpg", jsFullSize, false, "", pf24bit},
      {"progressive.jpg", jsHalf, false, "-scale 1/2", pf24bit},
      {"progressive.jpg", jsEighth, false, "-scale 1/8", pf24bit},
      {"progressive.jpg", jsQuarter, true, "-scale 1/4 -grayscale", pf8bit},
      {"gray.jpg", jsFullSize, false, "", pf8bit},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + k.djpegOptions);
    TJPEGImage j;
    j.SetScale(k.scale);
    j.SetGrayscale(k.grayscale);
    ASSERT_NO_THROW(j.LoadFromFile(DataPath(k.file)));
    Pnm ref;
    ASSERT_TRUE(ParsePnm(RunTool(std::string("djpeg -pnm ") + k.djpegOptions + " '" + DataPath(k.file) + "'"), ref));
    // The image reports its scaled size. libjpeg rounds a scaled side up, so 914 at 1/4 is 228.5
    // and becomes 229.
    EXPECT_EQ(j.GetWidth(), ref.width);
    EXPECT_EQ(j.GetHeight(), ref.height);
    TBitmap* b = j.GetBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPixelFormat(), k.format);
    // These are fatal because MaxDifference would read outside a bitmap smaller than the
    // reference.
    ASSERT_EQ(b->GetWidth(), ref.width);
    ASSERT_EQ(b->GetHeight(), ref.height);
    EXPECT_LE(MaxDifference(*b, ref), 2);
  }
  // ImageMagick's decoder gives the same pixels for the progressive picture.
  {
    ASSERT_TRUE(OracleInstalled("convert"));
    Pnm im;
    ASSERT_TRUE(ParsePnm(RunTool("convert '" + DataPath("progressive.jpg") + "' -depth 8 ppm:-"), im));
    TJPEGImage full;
    full.LoadFromFile(DataPath("progressive.jpg"));
    ASSERT_EQ(full.GetWidth(), im.width);
    ASSERT_EQ(full.GetHeight(), im.height);
    EXPECT_LE(MaxDifference(*full.GetBitmap(), im), 3);
  }
  // The full-size picture is the one the program's layout holds.
  TJPEGImage j;
  j.LoadFromFile(DataPath("progressive.jpg"));
  EXPECT_EQ(j.GetWidth(), 914);
  EXPECT_EQ(j.GetHeight(), 888);
  j.SetScale(jsHalf);  // changes what is decoded, not the data
  EXPECT_EQ(j.GetWidth(), 457);
  TMemoryStream saved;
  j.SaveToStream(saved);
  // Saving at half scale still writes as many bytes as the file had: the loaded data goes out, not
  // a new encoding of the smaller picture.
  EXPECT_EQ(saved.GetSize(), static_cast<Int64>(ReadFile(DataPath("progressive.jpg")).size()));
}

TEST_F(Jpeg, CmykImagesDecodeToTheirColours) {
  TJPEGImage j;
  ASSERT_NO_THROW(j.LoadFromFile(DataPath("cmyk.jpg")));
  EXPECT_EQ(j.GetWidth(), 16);
  TBitmap* b = j.GetBitmap();
  // The four ink channels come out as ordinary three-channel colour, which is what MaxDifference
  // needs against a P6 reference.
  EXPECT_EQ(b->GetPixelFormat(), pf24bit);
  // ImageMagick's convert checks the colours.
  ASSERT_TRUE(OracleInstalled("convert"));
  Pnm ref;
  ASSERT_TRUE(ParsePnm(RunTool("convert '" + DataPath("cmyk.jpg") + "' -depth 8 ppm:-"), ref));
  EXPECT_LE(MaxDifference(*b, ref), 3);
}

// Returns a copy with the size in its first frame header replaced, the compressed data left as it
// was. The result is empty when no baseline, extended or progressive frame header is found.
std::string SofPatched(const std::string& jpeg, int height, int width) {
  std::string s = jpeg;
  for (size_t i = 0; i + 9 < s.size(); ++i) {
    const auto m = static_cast<unsigned char>(s[i + 1]);
    if (static_cast<unsigned char>(s[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
      // After the two marker bytes come a two-byte length and one byte of precision, so height
      // starts at i + 5 and width at i + 7, high byte first. 30000 is 0x7530 and is written as
      // 0x75, 0x30.
      s[i + 5] = static_cast<char>(height >> 8);
      s[i + 6] = static_cast<char>(height & 0xFF);
      s[i + 7] = static_cast<char>(width >> 8);
      s[i + 8] = static_cast<char>(width & 0xFF);
      return s;
    }
  }
  return {};
}

// Only loading happens here, with no bitmap asked for, so the errors expected below have to come
// from LoadFromStream itself. Each call uses a fresh image.
std::string LoadMessage(const std::string& bytes) {
  return MessageOf<EInvalidGraphic>([&] {
    TStringStream s(bytes);
    TJPEGImage j;
    j.LoadFromStream(s);
  });
}

TEST_F(Jpeg, DamagedTruncatedAndImplausibleFilesRaise) {
  const std::string gray = ReadFile(DataPath("gray.jpg"));
  const std::string truncated = ReadFile(DataPath("truncated.jpg"));
  // Guards the patched cases: were gray.jpg missing or without a frame header, they would all turn
  // into empty data.
  ASSERT_FALSE(SofPatched(gray, 1, 1).empty());
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  } cases[] = {
      {"truncated progressive file", truncated, "Premature end of JPEG file"},
      {"not a JPEG file", "hello, world", "Not a JPEG file: starts with 0x68 0x65"},
      {"empty", "", "JPEG image is not valid"},
      {"60000 x 60000", SofPatched(gray, 60000, 60000), "Image is too large (60000 x 60000)"},
      {"30000 x 30000", SofPatched(gray, 30000, 30000), "Image is too large (30000 x 30000)"},
      {"8000 x 8000 in 555 bytes", SofPatched(gray, 8000, 8000), "Image is too large (8000 x 8000)"},
      {"height 0", SofPatched(gray, 0, 31), "Empty JPEG image (DNL not supported)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(LoadMessage(k.data), k.message);
  }
  // Cut anywhere, the file raises; nothing is read past its end.
  for (size_t n = 0; n < gray.size(); ++n) {
    SCOPED_TRACE(n);
    // The cuts run from no bytes to one byte short of the whole file. Which message comes depends
    // on the place, so only the raising is checked.
    EXPECT_NE(LoadMessage(gray.substr(0, n)), "<nothing raised>");
  }
  // A failed load leaves the image empty.
  TJPEGImage j;
  // A good picture is loaded first, so that an empty image afterwards proves the failed load
  // dropped it.
  j.LoadFromFile(DataPath("gray.jpg"));
  TStringStream bad(truncated);
  EXPECT_THROW(j.LoadFromStream(bad), EInvalidGraphic);
  EXPECT_TRUE(j.GetEmpty());
}

// Flat 16 x 16 blocks: JPEG keeps them nearly exact.
std::unique_ptr<TBitmap> Blocks() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(64, 48);
  const TColor colours[] = {clRed, clLime, clBlue, clWhite, clBlack, clYellow, clGray, clTeal};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // Twelve blocks share eight colours: the first row is red, lime, blue, white, the second
      // black, yellow, gray, teal, and the third repeats the first. Edges at multiples of 16 also
      // fit chroma stored at half size, so no coded block mixes two colours.
      b->GetCanvas()->GetBrush()->SetColor(colours[(x + y * 4) % 8]);
      b->GetCanvas()->FillRect(Bounds(x * 16, y * 16, 16, 16));
    }
  return b;
}

TEST_F(Jpeg, BitmapsEncodeWithTheirQuality) {
  auto b = Blocks();
  // The three cases overwrite the same file in turn, and it is removed after the last.
  const std::string tmp = ::testing::TempDir() + "jpeg_encode_test.jpg";
  struct Case {
    Integer quality;
    bool gray;
    // The largest channel difference allowed for a colour case; the gray case does not use it.
    int tolerance;
  } cases[] = {{95, false, 3}, {90, true, 0}, {20, false, 8}};
  Int64 sizes[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.quality);
    TJPEGImage j;
    j.Assign(b.get());
    j.SetCompressionQuality(k.quality);
    j.SetGrayscale(k.gray);
    EXPECT_EQ(j.GetWidth(), 64);
    j.SaveToFile(tmp);
    const std::string bytes = ReadFile(tmp);
    sizes[i] = static_cast<Int64>(bytes.size());
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    // Without smoothing the chroma across the blocks' edges.
    Pnm ref;
    ASSERT_TRUE(ParsePnm(RunTool("djpeg -pnm -nosmooth '" + tmp + "'"), ref));
    EXPECT_EQ(ref.channels, k.gray ? 1 : 3);
    ASSERT_EQ(ref.width, 64);
    ASSERT_EQ(ref.height, 48);
    // A gray file gives one channel while b holds three bytes a pixel, so MaxDifference would
    // compare unrelated bytes.
    if (!k.gray) {
      EXPECT_LE(MaxDifference(*b, ref), k.tolerance);
    }
    // Our own decoder reads it back too.
    TJPEGImage back;
    back.LoadFromFile(tmp);
    EXPECT_EQ(back.GetHeight(), 48);
    TBitmap asBitmap;
    asBitmap.Assign(&back);
    EXPECT_EQ(asBitmap.GetWidth(), 64);
  }
  // Compares quality 20 with quality 95, both in colour. The gray file is left out, since it is
  // smaller for another reason as well.
  EXPECT_LT(sizes[2], sizes[0]);
  std::remove(tmp.c_str());
}

}  // namespace
