#pragma once
// Platform-internal: stream helpers and the DIB decoder shared by bitmaps, icons and pictures.
#include <QImage>
#include <QList>
#include <cstdint>

#include "platform/core/ByteOrder.h"
#include "platform/core/Messages.h"
#include "platform/graphics/Bitmaps.h"


// Reads exactly n bytes or raises `fail`.
template <class Fail>
void ReadExact(TStream& s, void* buf, Int64 n, Fail fail) {
  if (n < 0 || (n > 0 && s.Read(buf, n) != n)) fail();
}

inline bool SizeAllowed(Int64 w, Int64 h) {
  return w >= 0 && h >= 0 && w <= MaxImageSide && h <= MaxImageSide && w * h <= MaxImagePixels;
}

inline QImage NewImage(int w, int h, QImage::Format f) {
  QImage img(w, h, f);
  if (img.isNull()) throw EOutOfMemory(msg::OutOfMemory);
  return img;
}

// ---- device-independent bitmaps ---------------------------------------------------

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct DibHeader {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // rows of the image (for icons: without the mask)
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t sizeImage = 0;
  uint32_t paletteEntries = 0;
  uint32_t paletteEntrySize = 4;
  uint32_t masks[4] = {0, 0, 0, 0};
  bool masksAfterHeader = false;
  uint64_t stride = 0;

  uint64_t TablesSize() const {
    return (masksAfterHeader ? 12u : 0u) + static_cast<uint64_t>(paletteEntries) * paletteEntrySize;
  }
};

// Parses and checks a DIB header (and the masks that may follow it) from p,
// which holds n bytes. Icons store twice the height (image and mask).
bool ParseDibHeader(const uchar* p, uint64_t n, bool icon, DibHeader& h);

// The bytes of the pixel data that the header asks for (RLE: the
// compressed size, 0 when the header does not say).
uint64_t PixelBytes(const DibHeader& h);

struct DibImage {
  QImage image;
  TPixelFormat format = pf24bit;
  uint64_t end = 0;  // offset after the pixel data
};

// Decodes the DIB at p (n bytes, starting with the header) whose pixels start
// at pixelOffset. Icons keep 32-bit alpha (ARGB32); bitmaps make it opaque.
bool DecodeDib(const uchar* p, uint64_t n, uint64_t pixelOffset, bool icon, DibImage& out);
