// Bitmaps (.bmp files), icons, metafiles and pictures in component streams.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Bitmaps.h"
#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtti/ObjectText.h"
#include "platform/internal/CanvasQt.h"
#include "tests/TestSupport.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

// ---- bitmaps ------------------------------------------------------------------------------------

// The pixels of the 5 x 3 pattern the .bmp fixtures were made from.
const TColor kPattern[3][5] = {
    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)},
    {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(128, 128, 128), RGB(64, 32, 16)},
    {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)},
};

// Gives the largest difference found in any of the three 8-bit channels, so a tolerance applies to
// each channel and not to their sum. Bits above the lowest 24 are ignored. For example, RGB(255,
// 0, 0) against RGB(248, 4, 0) gives 7.
int ChannelDiff(TColor a, TColor b) {
  int m = 0;
  for (int s = 0; s < 24; s += 8) m = std::max(m, std::abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)));
  return m;
}

// Loads a bitmap from bytes held in memory. An error from the load passes on to the caller, which
// is how the tests of damaged data observe it.
std::unique_ptr<TBitmap> LoadBitmap(const std::string& bytes) {
  auto b = std::make_unique<TBitmap>();
  TStringStream s(bytes);
  b->LoadFromStream(s);
  return b;
}

TEST_F(Graphics, BitmapFilesOfEveryDepthLoad) {
  struct Case {
    const char* file;
    TPixelFormat format;
    // The largest difference allowed per channel. Five bits for a channel leave steps of about 8,
    // so the 16-bit file cannot hold values such as 128 or 16 exactly; the other files must match
    // exactly.
    int tolerance;
  } cases[] = {{"rgb24.bmp", pf24bit, 0},  {"rgb32.bmp", pf32bit, 0}, {"rgba-v5.bmp", pf32bit, 0},
               {"pal4.bmp", pf4bit, 0},    {"rle8.bmp", pf8bit, 0},   {"rgb565.bmp", pf16bit, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    TBitmap b;
    // The ASSERT checks leave the test at once, since comparing pixels makes no sense after a
    // failed load or with the wrong size.
    ASSERT_NO_THROW(b.LoadFromFile(DataPath(k.file)));
    EXPECT_EQ(b.GetPixelFormat(), k.format);
    ASSERT_EQ(b.GetWidth(), 5);
    ASSERT_EQ(b.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_LE(ChannelDiff(b.GetCanvas()->GetPixels(x, y), kPattern[y][x]), k.tolerance) << x << "," << y;
  }
  TBitmap mono;
  mono.LoadFromFile(DataPath("mono.bmp"));
  EXPECT_TRUE(mono.GetMonochrome());
  // Art draws one letter per pixel, with rows from the top: # is black, . is white, r is red and b
  // is blue.
  EXPECT_EQ(Art(mono), Rows({"#.#.#", "..#.#", "#.##."}));
  TBitmap gray;
  gray.LoadFromFile(DataPath("gray8.bmp"));
  EXPECT_EQ(gray.GetPixelFormat(), pf8bit);
  ASSERT_EQ(gray.GetWidth(), 17);
  // The 17 pixels form a grey ramp from 0 to 16 * 15 = 240.
  for (int x = 0; x < 17; ++x) EXPECT_EQ(gray.GetCanvas()->GetPixels(x, 0), RGB(x * 15, x * 15, x * 15));
}

// A Windows bitmap file with a 40-byte header.
std::string MakeBmp(int w, int h, int bits, int compression, const std::vector<TColor>& palette,
                    const std::string& pixels) {
  std::string out;
  // Numbers are written lowest byte first, whatever the byte order of the machine; u32 writes its
  // low half and then its high half.
  auto u16 = [&](uint32_t v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  // The pixels start after a 14-byte file header, the 40-byte header and four bytes per palette
  // entry, so four colours put them at 70.
  const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  out += "BM";
  u32(off + static_cast<uint32_t>(pixels.size()));
  u32(0);
  u32(off);
  u32(40);
  u32(static_cast<uint32_t>(w));
  u32(static_cast<uint32_t>(h));
  u16(1);
  u16(static_cast<uint32_t>(bits));
  // The tests pass 1 for RLE8 and 2 for RLE4. The value is not checked against the bit depth, so
  // that a mismatched pair can be built.
  u32(static_cast<uint32_t>(compression));
  u32(static_cast<uint32_t>(pixels.size()));
  u32(3780);
  u32(3780);
  u32(static_cast<uint32_t>(palette.size()));
  u32(0);
  for (TColor c : palette) {
    // Palette entries are stored blue first, then green and red, with a zero byte to fill four.
    out += char(GetBValue(c));
    out += char(GetGValue(c));
    out += char(GetRValue(c));
    out += '\0';
  }
  // The pixels are appended as given, without row padding or a check against the size, so callers
  // can pass deliberately broken data.
  return out + pixels;
}

// Builds a string from byte values. Zeros are kept as ordinary characters, whereas a string
// literal converted to std::string would end at the first one.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST_F(Graphics, RunLengthEncodedBitmapsDecodeAndDamagedRunsAreRefused) {
  const std::vector<TColor> pal = {clBlack, clRed, clBlue, clWhite};
  // RLE8, 4 x 3: a run and a pixel; an absolute run; a delta, then a run.
  const std::string rle8 = Bytes({3, 1, 1, 2, 0, 0, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 2, 0, 2, 3, 0, 1});
  auto b = LoadBitmap(MakeBmp(4, 3, 8, 1, pal, rle8));
  EXPECT_EQ(b->GetPixelFormat(), pf8bit);
  EXPECT_EQ(Art(*b), Rows({"##..", "brb#", "rrrb"}));
  // RLE4, 4 x 2: a run of alternating nibbles, then an absolute run.
  const std::string rle4 = Bytes({4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1});
  b = LoadBitmap(MakeBmp(4, 2, 4, 2, pal, rle4));
  EXPECT_EQ(b->GetPixelFormat(), pf4bit);
  EXPECT_EQ(Art(*b), Rows({".#r#", "rbrb"}));
  // Pixels past the end of a row are dropped, as encoders pad rows with them.
  b = LoadBitmap(MakeBmp(4, 2, 8, 1, pal, Bytes({6, 1, 0, 0, 0, 5, 2, 2, 2, 2, 3, 0, 0, 1})));
  // The run of six red fills four pixels and loses two. The literal run of five loses its last
  // pixel, the white one.
  EXPECT_EQ(Art(*b), Rows({"bbbb", "rrrr"}));
  // Seven alternating pixels are cut to the four that fit the row, with 1 red and 3 white.
  b = LoadBitmap(MakeBmp(4, 1, 4, 2, pal, Bytes({7, 0x13, 0, 1})));
  EXPECT_EQ(Art(*b), Rows({"r.r."}));
  struct Bad {
    const char* name;
    int bits, compression;
    std::string data;
  } bad[] = {
      {"rows past the image", 8, 1, Bytes({0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
      {"delta past the image", 8, 1, Bytes({0, 2, 0, 9, 0, 1})},
      {"no end mark", 8, 1, Bytes({2, 1, 0, 0})},
      {"cut in an absolute run", 8, 1, Bytes({0, 4, 1, 1})},
      {"RLE4 rows past the image", 4, 2, Bytes({0, 0, 0, 0, 0, 0, 2, 0x11, 0, 1})},
      {"RLE8 on 4 bits", 4, 1, rle8},
  };
  // The image is 4 x 3 here. Three row ends lead to a fourth row that does not exist, and a delta
  // of nine rows also leaves the image. The cut run announces four pixels but brings two. The last
  // case uses data that decodes at 8 bits, so the clash between compression and depth alone must
  // cause the refusal.
  for (const Bad& k : bad) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(MakeBmp(4, 3, k.bits, k.compression, pal, k.data)); }),
              "Bitmap image is not valid");
  }
}

TEST_F(Graphics, DamagedBitmapFilesAreRefused) {
  const std::string good = ReadFile(DataPath("rgb24.bmp"));
  // 54 bytes of headers and three rows of 16: five pixels take 15 bytes, padded to a multiple of
  // four. The offsets used below depend on this layout.
  ASSERT_EQ(good.size(), 102u);
  // Returns a changed copy, so that each case differs from the good file in its named fields
  // alone. The offset and the new bytes must stay within the 102 bytes, as nothing checks them.
  auto patch = [&](size_t at, std::initializer_list<int> bytes) {
    std::string s = good;
    size_t i = at;
    for (int v : bytes) s[i++] = static_cast<char>(v);
    return s;
  };
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"magic", patch(0, {'B', 'X'})},
      {"header size 41", patch(14, {41})},
      {"header size 2", patch(14, {2})},
      {"width 0", patch(18, {0, 0, 0, 0})},
      {"negative width", patch(18, {0xFB, 0xFF, 0xFF, 0xFF})},
      {"width 40000", patch(18, {0x40, 0x9C, 0, 0})},
      {"height 0", patch(22, {0, 0, 0, 0})},
      {"height -2^31", patch(22, {0, 0, 0, 0x80})},
      {"30000 x 30000", patch(18, {0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0})},
      {"10000 x 10000 in 100 bytes", patch(18, {0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0})},
      {"planes 2", patch(26, {2})},
      {"7 bits a pixel", patch(28, {7})},
      {"compression 9", patch(30, {9})},
      {"RLE8 on 24 bits", patch(30, {1})},
      {"bit fields on 24 bits", patch(30, {3})},
      {"pixels past the end", patch(10, {0xFF, 0xFF, 0, 0})},
      {"pixels inside the header", patch(10, {20, 0, 0, 0})},
  };
  // Values are stored lowest byte first: 0x40,0x9C is 0x9C40, or 40000, and 0xFB,0xFF,0xFF,0xFF is
  // -5. A height of -2^31 is a special case because its positive counterpart does not fit 32 bits.
  // The 10000 x 10000 case has sides below the refused 40000, but the file holds far too few bytes
  // for it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(k.data); }), "Bitmap image is not valid");
  }
  const std::string pal4 = ReadFile(DataPath("pal4.bmp"));
  std::string manyColours = pal4;
  // Bytes 46 and 47 are the low half of the palette count; 0x012C is 300, while 4-bit pixels can
  // address just 16 colours.
  manyColours[46] = 0x2C;
  manyColours[47] = 0x01;  // 300 palette entries
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(manyColours); }), "Bitmap image is not valid");
  // Every cut short file.
  for (const std::string* file : {&good, &pal4}) {
    // Tries each length from the empty file up to one byte short. The full length is left out
    // because that file loads.
    for (size_t n = 0; n < file->size(); ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { LoadBitmap(file->substr(0, n)); }), "Bitmap image is not valid");
    }
  }
  // A top-down file is the same picture.
  std::string topDown = patch(22, {0xFD, 0xFF, 0xFF, 0xFF});
  // The height was set to -3, which marks the rows as stored from the top. Rows are copied from
  // good and not from topDown itself, since row 2 would otherwise be taken from a row 0 already
  // overwritten.
  for (int y = 0; y < 3; ++y) topDown.replace(54 + 16 * y, 16, good.substr(54 + 16 * (2 - y), 16));
  auto td = LoadBitmap(topDown);
  // Opposite corners are compared, so a picture flipped upside down would be noticed.
  EXPECT_EQ(td->GetCanvas()->GetPixels(0, 0), kPattern[0][0]);
  EXPECT_EQ(td->GetCanvas()->GetPixels(4, 2), kPattern[2][4]);
}

// Draws the pattern first and changes the format last, so that SetPixelFormat has to convert a
// whole picture. In formats with few colours the result therefore differs from kPattern.
std::unique_ptr<TBitmap> PatternBitmap(TPixelFormat f) {
  auto b = WhiteBitmap(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b->GetCanvas()->SetPixels(x, y, kPattern[y][x]);
  b->SetPixelFormat(f);
  return b;
}

TEST_F(Graphics, BitmapsRoundTripThroughFilesInEveryPixelFormat) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    SCOPED_TRACE(static_cast<int>(f));
    auto b = PatternBitmap(f);
    TMemoryStream s;
    b->SaveToStream(s);
    // Saving leaves the position at the end, so the stream must be rewound before loading.
    s.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(s);
    // Loading must use up exactly what saving wrote, or data following a bitmap in the same stream
    // would be misread.
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    // pfDevice is not kept by the file; such a bitmap comes back as 24-bit.
    EXPECT_EQ(back.GetPixelFormat(), f == pfDevice ? pf24bit : f);
    EXPECT_EQ(Art(back), Art(*b));
    // The comparison is with the converted bitmap, not kPattern, because the loss of colours
    // happened before saving. Exact values are compared in addition to the letters of Art.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetCanvas()->GetPixels(x, y), b->GetCanvas()->GetPixels(x, y));
  }
  // Conversions go to the nearest colour the format has.
  auto mono = PatternBitmap(pf1bit);
  // With just two colours, red ends up black and white stays white.
  EXPECT_EQ(mono->GetCanvas()->GetPixels(0, 0), clBlack);
  EXPECT_EQ(mono->GetCanvas()->GetPixels(3, 0), clWhite);
  auto vga = PatternBitmap(pf4bit);
  EXPECT_EQ(vga->GetCanvas()->GetPixels(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(vga->GetCanvas()->GetPixels(3, 1), RGB(128, 128, 128));
}

TEST_F(Graphics, ScanLinesAreLaidOutAsTheirPixelFormat) {
  auto b24 = PatternBitmap(pf24bit);
  auto* row = static_cast<unsigned char*>(b24->ScanLine(1));
  EXPECT_EQ(row[0], 0);  // yellow: blue, green, red
  EXPECT_EQ(row[1], 255);
  EXPECT_EQ(row[2], 255);
  // Three bytes a pixel put the fifth pixel at offset 12.
  EXPECT_EQ(row[12], 16);  // (64, 32, 16)
  EXPECT_EQ(row[13], 32);
  EXPECT_EQ(row[14], 64);
  row[0] = 200;  // writes show
  EXPECT_EQ(b24->GetCanvas()->GetPixels(0, 1), RGB(255, 255, 200));

  auto b32 = PatternBitmap(pf32bit);
  row = static_cast<unsigned char*>(b32->ScanLine(1));
  // With four bytes a pixel the fifth starts at 16. Its last byte reads 255 although the pattern
  // sets only three channels.
  EXPECT_EQ(row[16], 16);
  EXPECT_EQ(row[17], 32);
  EXPECT_EQ(row[18], 64);
  EXPECT_EQ(row[19], 255);

  auto b4 = PatternBitmap(pf4bit);
  row = static_cast<unsigned char*>(b4->ScanLine(0));
  // The left pixel of each pair sits in the high half of the byte: 9 and 10 give 0x9A, 12 and 15
  // give 0xCF. The fifth pixel has the third byte's high half to itself.
  EXPECT_EQ(row[0], 0x9A);  // VGA red 9, green 10, blue 12, white 15, black 0
  EXPECT_EQ(row[1], 0xCF);
  EXPECT_EQ(row[2], 0x00);
  row[2] = 0xF0;
  EXPECT_EQ(b4->GetCanvas()->GetPixels(4, 0), clWhite);

  auto b1 = PatternBitmap(pf1bit);
  row = static_cast<unsigned char*>(b1->ScanLine(0));
  // The mask keeps the five highest bits, one per pixel from the left; the other three lie past
  // the row's width. 0x10 sets just the fourth, white pixel.
  EXPECT_EQ(row[0] & 0xF8, 0x10);  // black, black? the red pixel is dark: 0 0 0 1 0
  // Valid rows are 0 to 2, so 3 and -1 test both sides of the range.
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { b1->ScanLine(3); }), "Scan line index out of range");
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { b1->ScanLine(-1); }), "Scan line index out of range");
}

// An image handed over to a bitmap (a decoded picture, a canvas's pixels)
// is kept as it is, not copied pixel for pixel, whatever resolution it came
// with: a form with large pictures would otherwise hold and copy each one
// twice while it is read.
TEST_F(Graphics, AnImageHandedToABitmapIsKeptWithoutACopy) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888, QImage::Format_Indexed8,
                                      QImage::Format_Mono}) {
    SCOPED_TRACE(format);
    QImage image(64, 32, format);
    // Indexed formats need a colour table before fill(1), which stores index 1 in the pixels
    // instead of a colour.
    if (format == QImage::Format_Indexed8) image.setColorTable({qRgb(0, 0, 0), qRgb(200, 10, 10)});
    if (format == QImage::Format_Mono) image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    image.setDotsPerMeterX(11811);  // 300 dpi, as a scanned picture's file may say
    image.setDotsPerMeterY(11811);
    // constBits is used because bits would detach an image that shares its data. The address is
    // noted before the move and compared afterwards: the same address means that the same buffer
    // was kept.
    const uchar* pixels = image.constBits();
    TBitmap bitmap;
    SetBitmapImage(bitmap, std::move(image), true);
    const QImage kept = BitmapImage(bitmap);
    EXPECT_EQ(kept.constBits(), pixels);
    // The resolution from the file is replaced by that of the screen, in dots per metre: 96 per
    // inch gives 96 / 0.0254, rounded to 3780.
    EXPECT_EQ(kept.dotsPerMeterX(), static_cast<int>(std::lround(ScreenPixelsPerInch() / 0.0254)));
  }
}

TEST_F(Graphics, BitmapSizeMaskAndTransparency) {
  auto b = WhiteBitmap(3, 2);
  b->GetCanvas()->SetPixels(0, 0, clRed);
  b->SetSize(5, 3);  // keeps what stays inside, new pixels are white
  EXPECT_EQ(Art(*b), Rows({"r....", ".....", "....."}));
  // A refused size must leave the bitmap as it was, so the width checked next is still 5.
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { b->SetSize(40000, 1); }), "Image is too large (40000 x 1)");
  EXPECT_EQ(b->GetWidth(), 5);
  // Transparent drawing leaves the transparent colour's pixels alone.
  b->GetCanvas()->SetPixels(0, 2, clBlue);
  // While no colour has been set, the transparent colour is read from the picture, which is why
  // the blue pixel was painted in that corner first.
  EXPECT_EQ(b->GetTransparentColor(), clBlue);  // the bottom-left pixel
  // Setting a colour also switches the mode to tmFixed, so the corner pixel no longer decides.
  b->SetTransparentColor(clWhite);
  EXPECT_EQ(b->GetTransparentMode(), tmFixed);
  b->SetTransparent(true);
  // The target is painted black so that skipped white pixels show as #; on a white target, drawing
  // and skipping them would look the same.
  auto d = WhiteBitmap(5, 3);
  d->GetCanvas()->GetBrush()->SetColor(clBlack);
  d->GetCanvas()->FillRect(Rect(0, 0, 5, 3));
  d->GetCanvas()->Draw(0, 0, b.get());
  EXPECT_EQ(Art(*d), Rows({"r####", "#####", "b####"}));
  // A mask: the colour white, every other black.
  b->Mask(clRed);
  // Mask changes the bitmap in place and makes it monochrome, so b is no longer the coloured
  // picture from here on.
  EXPECT_TRUE(b->GetMonochrome());
  EXPECT_EQ(Art(*b), Rows({".####", "#####", "#####"}));
  TBitmap empty;
  EXPECT_TRUE(empty.GetEmpty());
  empty.GetCanvas()->Rectangle(0, 0, 4, 4);  // nothing to draw on: nothing happens
}

// How many images (pixel buffers) Qt has made so far in this process: each
// new image data takes the next serial number, the upper half of its cache
// key. Made on this thread only while the count is read.
qint64 ImagesMadeSoFar() { return QImage(1, 1, QImage::Format_RGB32).cacheKey() >> 32; }

// A bitmap grown or shrunk makes its pixels once: the preview makes its page
// bitmap anew at every zoom change, and a copy of a page's pixels there (a
// few MiB) cost more than drawing the page.
TEST_F(Graphics, ResizingABitmapMakesItsPixelsOnce) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1000, 700}, {3, 2}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    TBitmap b;
    // Read after the bitmap is constructed, so images made by its constructor do not count.
    const qint64 before = ImagesMadeSoFar();
    b.SetSize(width, height);
    // The probe made one image itself.
    EXPECT_EQ(ImagesMadeSoFar() - before - 1, 1);
    EXPECT_EQ(b.GetWidth(), width);
    // The canvas is first used after the count was taken, so nothing it may create is included.
    // The last pixel also shows that the new area is white right into the corner.
    EXPECT_EQ(b.GetCanvas()->GetPixels(width - 1, height - 1), clWhite);
  }
}

// ---- icons, metafiles, pictures --------------------------------------------------------------

TEST_F(Graphics, IconsDrawWithTheirTransparency) {
  TIcon icon;
  icon.LoadFromFile(DataPath("icon.ico"));
  EXPECT_EQ(icon.GetWidth(), 32);
  EXPECT_EQ(icon.GetHeight(), 32);
  auto b = WhiteBitmap(32, 32);
  b->GetCanvas()->Draw(0, 0, &icon);
  // The icon is transparent here, so the white underneath must remain.
  EXPECT_EQ(b->GetCanvas()->GetPixels(1, 1), clWhite);
  EXPECT_EQ(b->GetCanvas()->GetPixels(6, 6), clRed);
  EXPECT_EQ(b->GetCanvas()->GetPixels(15, 15), clBlue);
  EXPECT_EQ(MessageOf<EInvalidGraphicOperation>([&] { icon.SetWidth(16); }), "Cannot change the size of an icon");
  const std::string file = ReadFile(DataPath("icon.ico"));
  // The cuts fall inside the 6-byte file header, right after it, after the first 16-byte entry and
  // further into the data. Each length must stay below the file's size, since substr would
  // otherwise return the whole, valid icon.
  for (size_t n : {0, 5, 6, 22, 100, 1000}) {
    SCOPED_TRACE(n);
    TStringStream s(file.substr(0, n));
    TIcon cut;
    EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { cut.LoadFromStream(s); }), "Icon image is not valid");
  }
  TMemoryStream saved;
  icon.SaveToStream(saved);
  EXPECT_EQ(saved.GetSize(), static_cast<Int64>(file.size()));
}

TEST_F(Graphics, MetafilesReplayWhatWasDrawnScaled) {
  TMetafile mf;
  EXPECT_TRUE(mf.GetEmpty());
  {
    // The block ends the canvas's life before the metafile is examined, so the recording is
    // complete by the time it is read.
    TMetafileCanvas c(&mf, nullptr);
    c.GetBrush()->SetColor(clRed);
    c.GetPen()->SetStyle(psClear);
    c.FillRect(Rect(0, 0, 2, 2));
    c.GetBrush()->SetColor(clBlue);
    c.FillRect(Rect(2, 2, 4, 4));
  }
  EXPECT_FALSE(mf.GetEmpty());
  EXPECT_EQ(mf.GetWidth(), 4);  // the extent of the drawing
  EXPECT_EQ(mf.GetHeight(), 4);
  auto b = WhiteBitmap(8, 8);
  // The 4 x 4 drawing is doubled, so each 2 x 2 square covers 4 x 4 pixels of the target.
  b->GetCanvas()->StretchDraw(Rect(0, 0, 8, 8), &mf);
  EXPECT_EQ(Art(*b), Rows({"rrrr....", "rrrr....", "rrrr....", "rrrr....", "....bbbb", "....bbbb", "....bbbb",
                           "....bbbb"}));
  // Recording again continues the drawing.
  {
    // A second canvas on the same metafile must add to the earlier commands, not replace them: the
    // red and blue squares stay and one black pixel joins them at (3, 0).
    TMetafileCanvas c(&mf, nullptr);
    c.GetBrush()->SetColor(clBlack);
    c.FillRect(Rect(3, 0, 4, 1));
  }
  auto b2 = WhiteBitmap(4, 4);
  b2->GetCanvas()->Draw(0, 0, &mf);
  EXPECT_EQ(Art(*b2), Rows({"rr.#", "rr..", "..bb", "..bb"}));
  // The length is given because the data ends in zero bytes, which would otherwise be dropped.
  TStringStream wmf(std::string("\xD7\xCD\xC6\x9A\0\0", 6));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { mf.LoadFromStream(wmf); }), "Metafile is not valid");
}

// A component with a picture and a font, as forms and reports hold them.
class TGraphicsHolder : public TComponent {
  FOLIAN_CLASS(TGraphicsHolder, TComponent)

 public:
  explicit TGraphicsHolder(TComponent* owner) : TComponent(owner) {}
  TPicture* GetPicture() const { return picture_.get(); }
  // Copies the contents into the holder's own picture, so the caller keeps ownership of v.
  void SetPicture(TPicture* v) { picture_->Assign(v); }
  TFont* GetFont() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }

 private:
  // Both objects are created with the holder and never replaced, so the getters do not return null
  // during its life.
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
  std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
};

}  // namespace

// The names given here are the ones that appear in the stream, as in Font.Color and Picture.Data.
// The unnamed namespace is closed before this macro and opened again after it, so that it expands
// at global scope.
FOLIAN_IMPLEMENT_CLASS(TGraphicsHolder, TComponent, [](TClassBuilder<TGraphicsHolder>& b) {
  b.Property("Font", &TGraphicsHolder::GetFont, &TGraphicsHolder::SetFont);
  b.Property("Picture", &TGraphicsHolder::GetPicture, &TGraphicsHolder::SetPicture);
})

namespace {

// Converts a component stream to its text form. It rewinds the stream and then reads it, so the
// caller must set the position again before another read.
std::string Text(TMemoryStream& binary) {
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  // The size is passed along because the buffer is not relied on to end in a zero.
  return std::string(static_cast<const char*>(text.GetMemory()), static_cast<size_t>(text.GetSize()));
}

TEST_F(Graphics, FontsAndPicturesTravelInComponentStreams) {
  RegisterClass(TGraphicsHolder::StaticClass());
  TComponentPtr<TGraphicsHolder> h(new TGraphicsHolder(nullptr));
  h->SetName("Holder");
  h->GetFont()->SetName("Arial");
  h->GetFont()->SetSize(10);
  h->GetFont()->SetColor(clRed);
  h->GetFont()->SetStyle({fsBold, fsItalic});
  h->GetFont()->SetCharset(EASTEUROPE_CHARSET);

  struct Case {
    const char* name;
    std::function<void(TPicture&)> fill;
    // A null name stands for a picture without a graphic, which must write no Picture.Data.
    const char* className;
  } cases[] = {
      {"bitmap", [](TPicture& p) { p.SetGraphic(PatternBitmap(pf24bit).get()); }, "TBitmap"},
      {"4-bit bitmap", [](TPicture& p) { p.SetGraphic(PatternBitmap(pf4bit).get()); }, "TBitmap"},
      {"JPEG", [](TPicture& p) { p.LoadFromFile(DataPath("gray.jpg")); }, "TJPEGImage"},
      {"icon", [](TPicture& p) { p.LoadFromFile(DataPath("icon.ico")); }, "TIcon"},
      {"empty", [](TPicture& p) { p.Assign(nullptr); }, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // One holder serves every case, so each fill replaces the graphic of the case before. The
    // empty case comes after the icon and so has to clear it.
    k.fill(*h->GetPicture());
    TMemoryStream s;
    WriteComponent(s, h.get());
    const std::string text = Text(s);
    EXPECT_NE(text.find("Font.Color = clRed"), std::string::npos) << text;
    // At 96 pixels per inch, 10 points are 10 * 96 / 72 = 13.3 pixels, stored as -13. Font.Size
    // must be absent because the height already determines it.
    EXPECT_NE(text.find("Font.Height = -13"), std::string::npos);
    EXPECT_NE(text.find("Font.Name = 'Arial'"), std::string::npos);
    EXPECT_NE(text.find("Font.Style = [fsBold, fsItalic]"), std::string::npos);
    EXPECT_NE(text.find("Font.Charset = EASTEUROPE_CHARSET"), std::string::npos);
    EXPECT_EQ(text.find("Font.Size"), std::string::npos);
    EXPECT_EQ(text.find("Picture.Data") != std::string::npos, k.className != nullptr);

    TComponentPtr<TGraphicsHolder> back(new TGraphicsHolder(nullptr));
    // The empty case starts without a picture, because its stream holds no data that could replace
    // one.
    if (k.className) back->GetPicture()->LoadFromFile(DataPath("rgb24.bmp"));  // replaced by the read
    s.SetPosition(0);
    ReadComponent(s, back.get());
    EXPECT_EQ(back->GetFont()->GetHeight(), -13);
    EXPECT_EQ(back->GetFont()->GetColor(), clRed);
    EXPECT_EQ(back->GetFont()->GetCharset(), EASTEUROPE_CHARSET);
    TGraphic* g = back->GetPicture()->GetGraphic();
    if (!k.className) {
      EXPECT_EQ(g, nullptr);
      continue;
    }
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ClassName(), k.className);
    EXPECT_EQ(g->GetWidth(), h->GetPicture()->GetWidth());
    TMemoryStream a, b;
    // Both graphics are saved and compared byte by byte, which covers pixels, format and palette
    // without knowing the class.
    h->GetPicture()->GetGraphic()->SaveToStream(a);
    g->SaveToStream(b);
    EXPECT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(std::memcmp(a.GetMemory(), b.GetMemory(), static_cast<size_t>(a.GetSize())), 0);
  }
}

TEST_F(Graphics, DamagedPictureDataIsRefused) {
  TComponentPtr<TGraphicsHolder> h(new TGraphicsHolder(nullptr));
  h->SetName("Holder");
  h->GetPicture()->SetGraphic(PatternBitmap(pf24bit).get());
  TMemoryStream s;
  WriteComponent(s, h.get());
  const std::string good(static_cast<const char*>(s.GetMemory()), static_cast<size_t>(s.GetSize()));
  // The patches below count from the class name: the byte before it is its length, the four bytes
  // after its seven letters are the data size, and the bitmap itself starts at cls + 11.
  const size_t cls = good.find("TBitmap");
  ASSERT_NE(cls, std::string::npos);
  // Reads into a new component each time, so that no case sees what an earlier one left behind.
  auto read = [&](const std::string& bytes) {
    TStringStream in(bytes);
    TComponentPtr<TGraphicsHolder> back(new TGraphicsHolder(nullptr));
    ReadComponent(in, back.get());
  };
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  } cases[] = {
      {"unknown class", std::string(good).replace(cls, 7, "TBogus!"), "Unknown picture format (TBogus!)"},
      {"not a bitmap", std::string(good).replace(cls + 11, 2, "XX"), "Bitmap image is not valid"},
      {"size beyond the data", std::string(good).replace(cls + 7, 4, "\xFF\xFF\x00\x00", 4), "Bitmap image is not valid"},
      {"class name longer than the data", std::string(good).replace(cls - 1, 1, "\xF0", 1), "Picture data is not valid"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // While a component is read, the graphics error arrives as an EReadError whose text contains
    // the message, so the test searches for it instead of comparing the whole.
    const std::string m = MessageOf<EReadError>([&] { read(k.data); });
    EXPECT_NE(m.find(k.message), std::string::npos) << m;
  }
  // Read directly, the picture raises the graphics error itself.
  TPicture p;
  // The first byte is the length of the name that follows. No data comes after it, so the unknown
  // class must be reported before a size is asked for.
  TStringStream unknown(std::string("\x04TFoo", 5));
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { p.ReadData(unknown); }), "Unknown picture format (TFoo)");
}

TEST_F(Graphics, PicturesLoadFilesByExtension) {
  struct Case {
    const char* file;
    const char* className;
    Integer width;
  } cases[] = {{"rgb24.bmp", "TBitmap", 5}, {"progressive.jpg", "TJPEGImage", 914}, {"icon.ico", "TIcon", 32}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    TPicture p;
    p.LoadFromFile(DataPath(k.file));
    ASSERT_NE(p.GetGraphic(), nullptr);
    EXPECT_EQ(p.GetGraphic()->ClassName(), k.className);
    EXPECT_EQ(p.GetWidth(), k.width);
  }
  TPicture p;
  // The extension alone decides the class, so the error concerns .xyz and the file need not exist.
  // The picture must still be empty afterwards.
  EXPECT_EQ(MessageOf<EInvalidGraphic>([&] { p.LoadFromFile("/tmp/picture.xyz"); }),
            "Unknown picture file extension (.xyz)");
  EXPECT_EQ(p.GetGraphic(), nullptr);
  // The extension is given without its dot and in capitals, and must still be recognised.
  EXPECT_EQ(TPicture::GraphicClassOfExtension("JPEG"), TJPEGImage::StaticClass());
  EXPECT_EQ(TPicture::GraphicClassNamed("TJPEGImage"), TJPEGImage::StaticClass());
  // GetBitmap turns any other graphic into a bitmap.
  p.LoadFromFile(DataPath("icon.ico"));
  EXPECT_EQ(p.GetBitmap()->ClassName(), "TBitmap");
}

}  // namespace
