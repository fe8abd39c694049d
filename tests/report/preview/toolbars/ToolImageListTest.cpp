// The tool glyph list: glyphs loaded by resource name on first use with the
// bottom-left pixel as transparent colour, the stand-in picture for names
// without a resource, and the glyphs the report windows ask for.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Resources.h"
#include "report/model/types/ppUtils.h"
#include "report/preview/toolbars/ppToolResources.h"

namespace {

constexpr TColor kRed = 0x0000FF;    // TColor: blue, green, red from high to low
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kMagenta = 0xFF00FF;
constexpr TColor kProbe = 0x563412;  // shows through transparent pixels

// A picture as rows of TColor values, top row first.
using TPicture = std::vector<std::vector<TColor>>;

TPicture Filled(Integer aWidth, Integer aHeight, TColor aColor) {
  return TPicture(aHeight, std::vector<TColor>(aWidth, aColor));
}

// A 24-bit BMP file of the picture.
std::vector<unsigned char> BmpOf(const TPicture& aPicture) {
  const uint32_t height = static_cast<uint32_t>(aPicture.size());
  const uint32_t width = static_cast<uint32_t>(aPicture[0].size());
  const uint32_t stride = (width * 3 + 3) & ~3u;
  std::vector<unsigned char> bmp(54 + stride * height, 0);
  auto put32 = [&bmp](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, stride * height);
  for (uint32_t row = 0; row < height; ++row) {
    const std::vector<TColor>& line = aPicture[height - 1 - row];  // bottom-up
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = 54 + row * stride + x * 3;
      bmp[at] = static_cast<unsigned char>(line[x] >> 16);     // blue
      bmp[at + 1] = static_cast<unsigned char>(line[x] >> 8);  // green
      bmp[at + 2] = static_cast<unsigned char>(line[x]);       // red
    }
  }
  return bmp;
}

// Registers the picture as bitmap resource aName; the bytes live as long as
// the test program.
void RegisterPicture(const std::string& aName, const TPicture& aPicture) {
  static std::map<std::string, std::vector<std::vector<unsigned char>>> kept;
  std::vector<std::vector<unsigned char>>& versions = kept[aName];
  versions.push_back(BmpOf(aPicture));
  RegisterResource(aName.c_str(), "BMP", versions.back().data(), versions.back().size());
}

class ToolImageList : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }

  // Image aIndex drawn over the probe colour.
  TPicture Pixels(Integer aIndex) {
    TBitmap image;
    image.SetSize(list->GetWidth(), list->GetHeight());
    image.GetCanvas()->GetBrush()->SetColor(kProbe);
    image.GetCanvas()->FillRect(Rect(0, 0, image.GetWidth(), image.GetHeight()));
    list->GetBitmap(aIndex, &image);
    TPicture picture = Filled(image.GetWidth(), image.GetHeight(), 0);
    for (Integer y = 0; y < image.GetHeight(); ++y)
      for (Integer x = 0; x < image.GetWidth(); ++x)
        picture[y][x] = image.GetCanvas()->GetPixels(x, y) & 0xFFFFFF;
    return picture;
  }

  TComponentPtr<TppToolImageList> list{new TppToolImageList(nullptr)};
};

TEST_F(ToolImageList, TheBottomLeftPixelsColourIsTransparentWhereverItStands) {
  // Red stands bottom-left and at one other place; magenta (a usual
  // background) stands top-left and stays opaque.
  TPicture glyph = Filled(16, 16, kBlue);
  glyph[15][0] = kRed;
  glyph[4][9] = kRed;
  glyph[0][0] = kMagenta;
  RegisterPicture("TOOLTEST_KEYED", glyph);

  const Integer index = list->FindImageIndex("TOOLTEST_KEYED");
  ASSERT_EQ(index, 0);
  const TPicture seen = Pixels(index);
  EXPECT_EQ(seen[15][0], kProbe);
  EXPECT_EQ(seen[4][9], kProbe);
  EXPECT_EQ(seen[0][0], kMagenta);
  EXPECT_EQ(seen[8][8], kBlue);
  EXPECT_EQ(seen[15][1], kBlue);
}

// A picture of another size is cut or padded to the list's size first; the
// transparent colour is the bottom-left pixel of the sized picture.
TEST_F(ToolImageList, ALargerPictureIsCutToTheListsSizeBeforeItsBottomLeftPixelIsRead) {
  TPicture big = Filled(20, 20, kBlue);
  big[15][0] = kGreen;  // bottom-left once cut to 16 x 16
  big[19][0] = kRed;    // bottom-left of the picture as stored
  big[2][3] = kRed;
  big[2][4] = kGreen;
  RegisterPicture("TOOLTEST_BIG", big);

  const TPicture seen = Pixels(list->FindImageIndex("TOOLTEST_BIG"));
  ASSERT_EQ(seen.size(), 16u);
  ASSERT_EQ(seen[0].size(), 16u);
  EXPECT_EQ(seen[15][0], kProbe);
  EXPECT_EQ(seen[2][4], kProbe);
  EXPECT_EQ(seen[2][3], kRed);
  EXPECT_EQ(seen[15][15], kBlue);
}

TEST_F(ToolImageList, AKnownNameGivesItsIndexWithoutLoadingAgain) {
  RegisterPicture("TOOLTEST_FIRST", Filled(16, 16, kRed));
  TPicture second = Filled(16, 16, kMagenta);
  second[3][3] = kGreen;
  RegisterPicture("TOOLTEST_SECOND", second);

  EXPECT_EQ(list->IndexOfImageName("TOOLTEST_SECOND"), -1);
  EXPECT_EQ(list->FindImageIndex("TOOLTEST_FIRST"), 0);
  EXPECT_EQ(list->FindImageIndex("TOOLTEST_SECOND"), 1);
  // The resource changes; the list keeps what it loaded.
  RegisterPicture("TOOLTEST_SECOND", Filled(16, 16, kBlue));
  struct TCase {
    const char* Name;
    Integer Index;
  };
  for (const TCase& c : {TCase{"TOOLTEST_SECOND", 1}, TCase{"tooltest_second", 1}, TCase{"TOOLTEST_FIRST", 0}}) {
    EXPECT_EQ(list->IndexOfImageName(c.Name), c.Index) << c.Name;
    EXPECT_EQ(list->FindImageIndex(c.Name), c.Index) << c.Name;
    EXPECT_EQ(list->GetImageIndex(c.Name), c.Index) << c.Name;
  }
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(Pixels(1)[3][3], kGreen);
}

TEST_F(ToolImageList, FindingANameWithoutResourceAddsNothing) {
  EXPECT_EQ(list->FindImageIndex("TOOLTEST_NOTHING_HERE"), -1);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->IndexOfImageName("TOOLTEST_NOTHING_HERE"), -1);
}

// A name without resource gets the PPNOBITMAP picture under its own name;
// asking again gives the same index without loading.
TEST_F(ToolImageList, ANameWithoutResourceGetsTheStandInPictureRecordedUnderItsName) {
  const Integer print = list->GetImageIndex("PPPRINT");
  const Integer missing = list->GetImageIndex("TOOLTEST_MISSING");
  const Integer other = list->GetImageIndex("TOOLTEST_ALSO_MISSING");
  EXPECT_EQ(print, 0);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(other, 2);
  EXPECT_EQ(list->IndexOfImageName("TOOLTEST_MISSING"), 1);
  EXPECT_EQ(list->IndexOfImageName("PPNOBITMAP"), -1);
  EXPECT_EQ(list->GetImageIndex("TOOLTEST_MISSING"), 1);
  EXPECT_EQ(list->FindImageIndex("TOOLTEST_MISSING"), 1);
  EXPECT_EQ(list->GetCount(), 3);

  TComponentPtr<TppToolImageList> reference(new TppToolImageList(nullptr));
  std::swap(list, reference);
  const TPicture standIn = Pixels(list->FindImageIndex("PPNOBITMAP"));
  std::swap(list, reference);
  EXPECT_EQ(Pixels(missing), standIn);
  EXPECT_NE(Pixels(print), standIn);
}

// The stand-in is a picture of nothing: a missing glyph ends up empty.
TEST_F(ToolImageList, TheStandInPictureIsEmpty) {
  EXPECT_EQ(Pixels(list->GetImageIndex("TOOLTEST_MISSING")), Filled(16, 16, kProbe));
}

// Every glyph the report windows ask for is among the program's bitmaps:
// 16 x 16, drawn (most of it neither empty nor filled), with a transparent
// surround, and each one different from the others.
TEST_F(ToolImageList, EveryGlyphTheReportWindowsAskForIsAProperPicture) {
  const std::vector<std::string> names = {
      "PPPRINT",          "PPEMAIL",         "PPAUTOSEARCH",    "PPTEXTSEARCH",      "PPZOOMWHOLEPAGE",
      "PPZOOMPAGEWIDTH",  "PPZOOM100PERCENT", "PPFIRSTPAGE",    "PPPRIORPAGE",       "PPNEXTPAGE",
      "PPLASTPAGE",       "PPEXPANDOUTLINE", "PPCOLLAPSEOUTLINE", "PPNEW"};
  std::vector<TPicture> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::unique_ptr<TBitmap> stored = ppLoadBitmap(name);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetWidth(), 16);
    EXPECT_EQ(stored->GetHeight(), 16);
    const Integer index = list->FindImageIndex(name);
    ASSERT_EQ(index, static_cast<Integer>(seen.size()));
    seen.push_back(Pixels(index));
    int transparent = 0;
    for (const std::vector<TColor>& row : seen.back())
      for (TColor c : row) transparent += c == kProbe;
    EXPECT_GT(transparent, 0);
    EXPECT_GT(256 - transparent, 40) << "too little drawn";
    for (size_t other = 0; other + 1 < seen.size(); ++other)
      EXPECT_NE(seen.back(), seen[other]) << "same as " << names[other];
  }
}

TEST(ToolImageListShared, OneListForTheWholeProgram) {
  EnsureGuiSystem();
  TppToolImageList* shared = ppGetToolImageList();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(ppGetToolImageList(), shared);
  EXPECT_EQ(shared->GetWidth(), 16);
  EXPECT_EQ(shared->GetHeight(), 16);
  const Integer index = shared->GetImageIndex("PPNEXTPAGE");
  EXPECT_GE(index, 0);
  EXPECT_EQ(ppGetToolImageList()->IndexOfImageName("PPNEXTPAGE"), index);
}

}  // namespace
