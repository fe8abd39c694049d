#pragma once
// Golden pictures: an RGB picture read back from a DC, kept as an 8-bit
// (RGB or indexed) PNG (written and read here, zlib for the compressed data), and a gtest
// check that compares a picture with its golden file pixel for pixel. With
// FOLIAN_UPDATE_GOLDENS=1 in the environment the check writes the golden
// file afresh instead (review the pictures before committing them).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

namespace png {

inline void PutBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}
inline uint32_t GetBE32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
inline void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                           static_cast<uInt>(body.size()))));
}
inline int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
// The predictor of filter f for byte i of a row (bpp bytes a pixel).
inline int Predict(int f, const unsigned char* row, const unsigned char* prior, size_t i, size_t bpp) {
  const int a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0, c = i >= bpp && prior ? prior[i - bpp] : 0;
  switch (f) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: return Paeth(a, b, c);
    default: return 0;
  }
}

}  // namespace png

// The picture as a PNG file's bytes: indexed colour when it has 256
// colours or fewer, else 8-bit RGB; each row with the filter that leaves the
// smallest sum of bytes (the usual heuristic), compressed at level 9.
inline std::string EncodePng(const TGoldenPicture& p) {
  std::vector<TColor> palette;
  std::map<TColor, unsigned char> index;
  for (TColor c : p.Pixels) {
    if (index.count(c)) continue;
    if (palette.size() == 256) break;
    index[c] = static_cast<unsigned char>(palette.size());
    palette.push_back(c);
  }
  const bool indexed = std::all_of(p.Pixels.begin(), p.Pixels.end(), [&](TColor c) { return index.count(c) > 0; });
  const size_t bpp = indexed ? 1 : 3, stride = static_cast<size_t>(p.Width) * bpp;
  std::vector<unsigned char> raw;
  raw.reserve(stride * static_cast<size_t>(p.Height));
  for (TColor c : p.Pixels) {
    if (indexed) {
      raw.push_back(index[c]);
    } else {
      raw.push_back(c & 0xFF), raw.push_back((c >> 8) & 0xFF), raw.push_back((c >> 16) & 0xFF);
    }
  }
  std::string filtered;
  for (Integer y = 0; y < p.Height; ++y) {
    const unsigned char* row = &raw[static_cast<size_t>(y) * stride];
    const unsigned char* prior = y > 0 ? row - stride : nullptr;
    std::string best;
    long bestSum = -1;
    // Indexed rows are not predicted (neighbouring indexes mean nothing).
    for (int f = 0; f <= (indexed ? 0 : 4); ++f) {
      std::string line(1, static_cast<char>(f));
      long sum = 0;
      for (size_t i = 0; i < stride; ++i) {
        const auto d = static_cast<signed char>(row[i] - png::Predict(f, row, prior, i, bpp));
        line += static_cast<char>(d);
        sum += std::abs(static_cast<int>(d));
      }
      if (bestSum < 0 || sum < bestSum) best = line, bestSum = sum;
    }
    filtered += best;
  }
  uLongf size = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
            static_cast<uLong>(filtered.size()), 9);
  packed.resize(size);
  std::string out("\x89PNG\r\n\x1A\n", 8), header;
  png::PutBE32(header, static_cast<uint32_t>(p.Width));
  png::PutBE32(header, static_cast<uint32_t>(p.Height));
  header += static_cast<char>(8);
  header += static_cast<char>(indexed ? 3 : 2);
  header += std::string(3, '\0');  // deflate, adaptive filters, no interlace
  png::PutChunk(out, "IHDR", header);
  if (indexed) {
    std::string plte;
    for (TColor c : palette)
      plte += static_cast<char>(c & 0xFF), plte += static_cast<char>((c >> 8) & 0xFF),
          plte += static_cast<char>((c >> 16) & 0xFF);
    png::PutChunk(out, "PLTE", plte);
  }
  png::PutChunk(out, "IDAT", packed);
  png::PutChunk(out, "IEND", "");
  return out;
}

// Reads an 8-bit RGB or indexed PNG without interlace (as EncodePng
// writes); false for anything else.
inline bool DecodePng(const std::string& file, TGoldenPicture& p) {
  if (file.size() < 8 || file.compare(0, 8, std::string("\x89PNG\r\n\x1A\n", 8)) != 0) return false;
  std::string header, packed, plte;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t n = png::GetBE32(file, at);
    if (at + 12 + n > file.size()) return false;
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") header = file.substr(at + 8, n);
    if (type == "IDAT") packed += file.substr(at + 8, n);
    if (type == "PLTE") plte = file.substr(at + 8, n);
    at += 12 + n;
  }
  if (header.size() != 13 || header[8] != 8 || (header[9] != 2 && header[9] != 3) ||
      header.compare(10, 3, std::string(3, '\0')) != 0)
    return false;
  const bool indexed = header[9] == 3;
  if (indexed && (plte.empty() || plte.size() % 3 != 0)) return false;
  const size_t bpp = indexed ? 1 : 3;
  p.Width = static_cast<Integer>(png::GetBE32(header, 0));
  p.Height = static_cast<Integer>(png::GetBE32(header, 4));
  const size_t stride = static_cast<size_t>(p.Width) * bpp;
  uLongf size = static_cast<uLongf>((stride + 1) * static_cast<size_t>(p.Height));
  std::vector<unsigned char> filtered(size);
  if (uncompress(filtered.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      size != filtered.size())
    return false;
  std::vector<unsigned char> raw(stride * static_cast<size_t>(p.Height));
  for (Integer y = 0; y < p.Height; ++y) {
    const unsigned char* in = &filtered[static_cast<size_t>(y) * (stride + 1)];
    unsigned char* row = &raw[static_cast<size_t>(y) * stride];
    const unsigned char* prior = y > 0 ? row - stride : nullptr;
    if (in[0] > 4) return false;
    for (size_t i = 0; i < stride; ++i)
      row[i] = static_cast<unsigned char>(in[i + 1] + png::Predict(in[0], row, prior, i, bpp));
  }
  p.Pixels.clear();
  auto rgb = [](const unsigned char* b) { return static_cast<TColor>(b[0] | (b[1] << 8) | (b[2] << 16)); };
  for (size_t i = 0; i < raw.size(); i += bpp) {
    if (!indexed) {
      p.Pixels.push_back(rgb(&raw[i]));
    } else {
      if (raw[i] * 3u >= plte.size()) return false;
      p.Pixels.push_back(rgb(reinterpret_cast<const unsigned char*>(plte.data()) + raw[i] * 3));
    }
  }
  return true;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Checks `actual` against the golden PNG at `path`; on a difference the
// picture drawn is written beside the test's temporary files and named in
// the failure, with the first differing pixel and the count.
inline void ExpectMatchesGolden(const TGoldenPicture& actual, const std::string& path) {
  const char* update = std::getenv("FOLIAN_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << EncodePng(actual);
    return;
  }
  TGoldenPicture golden;
  ASSERT_TRUE(DecodePng(ReadWholeFile(path), golden)) << "no golden picture at " << path;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string drawn = ::testing::TempDir() + "drawn-" + name;
  if (golden.Width != actual.Width || golden.Height != actual.Height) {
    std::ofstream(drawn, std::ios::binary) << EncodePng(actual);
    FAIL() << name << ": " << actual.Width << "x" << actual.Height << " drawn, " << golden.Width << "x"
           << golden.Height << " golden (drawn: " << drawn << ")";
  }
  Integer differ = 0, firstX = -1, firstY = -1;
  for (Integer y = 0; y < actual.Height; ++y)
    for (Integer x = 0; x < actual.Width; ++x)
      if (actual.At(x, y) != golden.At(x, y) && differ++ == 0) firstX = x, firstY = y;
  if (differ == 0) return;
  std::ofstream(drawn, std::ios::binary) << EncodePng(actual);
  std::ostringstream first;
  first << std::hex << actual.At(firstX, firstY) << " drawn, " << golden.At(firstX, firstY) << " golden";
  ADD_FAILURE() << name << ": " << differ << " pixels differ, the first at (" << firstX << ", " << firstY
                << "): " << first.str() << " (drawn: " << drawn << ")";
}

}  // namespace themetest
