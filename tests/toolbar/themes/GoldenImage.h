#pragma once
// Golden pictures: an RGB picture read back from a DC, kept as a PNG file,
// and a gtest check that compares a picture with its golden file pixel for
// pixel. With FOLIAN_UPDATE_GOLDENS=1 in the environment the check writes
// the golden file afresh instead (review the pictures before committing them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testkit/PngFiles.h"
#include "platform/window/DC.h"

namespace themetest {

// Pixels row by row, each 0x00BBGGRR.
struct TGoldenPicture {
  Integer Width = 0, Height = 0;
  std::vector<TColor> Pixels;

  TColor At(Integer x, Integer y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
  // r of the DC, read pixel by pixel.
  static TGoldenPicture Of(TDC& dc, const TRect& r) {
    TGoldenPicture p;
    p.Width = r.Right - r.Left;
    p.Height = r.Bottom - r.Top;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) p.Pixels.push_back(dc.GetPixels(x, y) & 0xFFFFFF);
    return p;
  }
  // The pictures one under the other, on white where one is narrower.
  static TGoldenPicture Stacked(const std::vector<TGoldenPicture>& parts) {
    TGoldenPicture p;
    for (const TGoldenPicture& q : parts) {
      p.Width = std::max(p.Width, q.Width);
      p.Height += q.Height;
    }
    p.Pixels.assign(static_cast<size_t>(p.Width * p.Height), 0xFFFFFF);
    Integer top = 0;
    for (const TGoldenPicture& q : parts) {
      for (Integer y = 0; y < q.Height; ++y)
        for (Integer x = 0; x < q.Width; ++x) p.Pixels[static_cast<size_t>((top + y) * p.Width + x)] = q.At(x, y);
      top += q.Height;
    }
    return p;
  }
};

// Checks `actual` against the golden PNG at `path`; on a difference the
// picture drawn is written beside the test's temporary files and named in
// the failure, with the first differing pixel and the count.
inline void ExpectMatchesGolden(const TGoldenPicture& actual, const std::string& path) {
  const char* update = std::getenv("FOLIAN_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(testkit::WritePng(path, actual.Width, actual.Height, actual.Pixels)) << path;
    return;
  }
  TGoldenPicture golden;
  ASSERT_TRUE(testkit::ReadPng(path, golden.Width, golden.Height, golden.Pixels)) << "no golden picture at " << path;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string drawn = ::testing::TempDir() + "drawn-" + name;
  if (golden.Width != actual.Width || golden.Height != actual.Height) {
    testkit::WritePng(drawn, actual.Width, actual.Height, actual.Pixels);
    FAIL() << name << ": " << actual.Width << "x" << actual.Height << " drawn, " << golden.Width << "x"
           << golden.Height << " golden (drawn: " << drawn << ")";
  }
  Integer differ = 0, firstX = -1, firstY = -1;
  for (Integer y = 0; y < actual.Height; ++y)
    for (Integer x = 0; x < actual.Width; ++x)
      if (actual.At(x, y) != golden.At(x, y) && differ++ == 0) firstX = x, firstY = y;
  if (differ == 0) return;
  testkit::WritePng(drawn, actual.Width, actual.Height, actual.Pixels);
  std::ostringstream first;
  first << std::hex << actual.At(firstX, firstY) << " drawn, " << golden.At(firstX, firstY) << " golden";
  ADD_FAILURE() << name << ": " << differ << " pixels differ, the first at (" << firstX << ", " << firstY
                << "): " << first.str() << " (drawn: " << drawn << ")";
}

}  // namespace themetest
