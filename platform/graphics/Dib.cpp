// Decoding device-independent bitmaps (the pixels of BMP files and icons).
#include <cstring>

#include "platform/internal/BitmapsPrivate.h"

// Parses and checks a DIB header (and the masks that may follow it) from p,
// which holds n bytes. Icons store twice the height (image and mask).
bool ParseDibHeader(const uchar* p, uint64_t n, bool icon, DibHeader& h) {
  // Four bytes are enough to read the header's own size; the rest is read only after that size is
  // known and n is checked to cover it.
  if (n < 4) return false;
  h.headerSize = LoadLE32(p);
  const uint32_t hs = h.headerSize;
  // The size picks the layout: the 12-byte header has 16-bit width and height and 3-byte palette
  // entries, the longer ones share one 32-bit layout for their first 40 bytes.
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return false;
  if (n < hs) return false;
  int64_t height;
  uint16_t planes;
  if (hs == 12) {
    h.width = LoadLE16(p + 4);
    height = LoadLE16(p + 6);
    planes = LoadLE16(p + 8);
    h.bitCount = LoadLE16(p + 10);
    h.paletteEntrySize = 3;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) return false;
  } else {
    h.width = static_cast<int32_t>(LoadLE32(p + 4));
    height = static_cast<int32_t>(LoadLE32(p + 8));
    planes = LoadLE16(p + 12);
    h.bitCount = LoadLE16(p + 14);
    h.compression = LoadLE32(p + 16);
    h.sizeImage = LoadLE32(p + 20);
    const uint32_t clrUsed = LoadLE32(p + 32);
    if (h.bitCount <= 8 && clrUsed > 256) return false;
    if (h.bitCount <= 8) h.paletteEntries = clrUsed;
  }
  if (planes != 1) return false;
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
      h.bitCount != 32)
    return false;
  // A negative height marks rows stored from the top down. height is 64 bits wide so that negating
  // the smallest 32-bit value cannot overflow.
  if (height < 0) {
    h.topDown = true;
    height = -height;
  }
  if (icon) {
    // The doubled height must split evenly: a stored 64 gives 32 image rows, a stored 63 is
    // refused. From here on h.height counts image rows only.
    if (h.topDown || height % 2 != 0) return false;
    height /= 2;
  }
  if (h.width <= 0 || height <= 0 || !SizeAllowed(h.width, height)) return false;
  h.height = static_cast<int32_t>(height);
  switch (h.compression) {
    case BI_RGB: break;
    // Run-length data needs its matching depth and bottom-up rows, because DecodeRle places its
    // first row at the bottom of the image.
    case BI_RLE8: if (h.bitCount != 8 || h.topDown || icon) return false; break;
    case BI_RLE4: if (h.bitCount != 4 || h.topDown || icon) return false; break;
    case BI_BITFIELDS: {
      if (h.bitCount != 16 && h.bitCount != 32) return false;
      // Headers of 52 bytes or more contain the colour masks, and from 56 bytes an alpha mask too.
      // With a shorter header the three masks follow it, and masksAfterHeader makes DecodeDib skip
      // them to find the palette.
      if (hs >= 52) {
        for (int i = 0; i < 3; ++i) h.masks[i] = LoadLE32(p + 40 + 4 * i);
        if (hs >= 56) h.masks[3] = LoadLE32(p + 52);
      } else {
        // The earlier length check covered the header alone, so the 12 bytes of masks need their
        // own.
        if (n < hs + 12ull) return false;
        for (int i = 0; i < 3; ++i) h.masks[i] = LoadLE32(p + hs + 4 * i);
        h.masksAfterHeader = true;
      }
      // Each colour needs a mask of its own: none empty, no bit shared between two, and no bit
      // above the 16 that a 16-bit pixel has.
      if (!h.masks[0] || !h.masks[1] || !h.masks[2]) return false;
      if ((h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) || (h.masks[1] & h.masks[2])) return false;
      if (h.bitCount == 16 && ((h.masks[0] | h.masks[1] | h.masks[2]) >> 16)) return false;
      break;
    }
    default: return false;
  }
  // A count of zero means a full palette, such as 16 entries at 4 bits.
  if (h.bitCount <= 8 && h.paletteEntries == 0) h.paletteEntries = 1u << h.bitCount;
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // units, so 32 bytes for 30 bytes of pixels.
  h.stride = (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  return true;
}

// The bytes of the pixel data that the header asks for (RLE: the
// compressed size, 0 when the header does not say).
uint64_t PixelBytes(const DibHeader& h) {
  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) return h.sizeImage;
  // For an icon the height is already halved, so the mask rows are not counted.
  return h.stride * static_cast<uint64_t>(h.height);
}

namespace {

// Returns exactly fullSize colours, so that each index a pixel can hold has one. Surplus entries
// are ignored and absent ones become black: 10 stored entries with fullSize 256 get 246 black
// ones. Entries are stored blue, green, red.
QList<QRgb> ReadPalette(const DibHeader& h, const uchar* table, int fullSize) {
  QList<QRgb> pal;
  for (uint32_t i = 0; i < h.paletteEntries && static_cast<int>(i) < fullSize; ++i) {
    const uchar* e = table + static_cast<size_t>(i) * h.paletteEntrySize;
    pal.append(qRgb(e[2], e[1], e[0]));
  }
  while (pal.size() < fullSize) pal.append(qRgb(0, 0, 0));
  return pal;
}

struct MaskShift {
  int shift = 0;
  int bits = 0;
};
// Finds how far a channel lies from bit 0 and how many one-bits run from there: 0x03E0 gives shift
// 5, bits 5. A zero mask must return early, since the first loop would not end on it.
MaskShift ShiftOf(uint32_t mask) {
  MaskShift m;
  if (!mask) return m;
  while (!(mask & 1)) {
    mask >>= 1;
    ++m.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++m.bits;
  }
  return m;
}
// Stretches a channel to 0..255 with rounding: at 5 bits, 31 becomes 255 and 16 becomes (16 * 255
// + 15) / 31 = 132. Wider channels keep their top 8 bits, and an absent one gives 0.
int Scale8(uint32_t v, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return static_cast<int>(v >> (bits - 8)) & 0xFF;
  const uint32_t max = (1u << bits) - 1;
  return static_cast<int>((v * 255 + max / 2) / max);
}

// Decodes run-length encoded rows into an 8-bit index image; false when the
// data is damaged (runs below the image, ends without its end mark).
bool DecodeRle(const uchar* p, uint64_t n, const DibHeader& h, QImage& img) {
  const int w = h.width, ht = h.height;
  const bool four = h.compression == BI_RLE4;
  // Pixels that the data skips, by a delta or a short row, keep index 0.
  img.fill(0);
  int x = 0, y = 0;  // y counts rows from the bottom
  uint64_t i = 0;
  // Pixels past the end of a row are dropped (encoders pad rows that way);
  // pixels below the last row mean the data is damaged.
  auto put = [&](int v) {
    // y may equal ht after the last row's end-of-line code; only a pixel written there is an
    // error.
    if (y >= ht) return false;
    if (x < w) img.scanLine(ht - 1 - y)[x] = static_cast<uchar>(v);
    // x stops at w + 1, so an overlong row cannot make it grow further. A row filled exactly (x ==
    // w) still passes the delta check below, an overrun one does not.
    if (x <= w) ++x;
    return true;
  };
  while (true) {
    if (i + 2 > n) return false;
    const int count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) {
        // In 4-bit data the value byte holds two indices used in turn, high half first: count 5
        // with value 0x1A gives 1, 10, 1, 10, 1.
        const int v = four ? ((k % 2 == 0) ? (value >> 4) : (value & 0x0F)) : value;
        if (!put(v)) return false;
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 2 > n) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
      if (x > w || y > ht) return false;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes and are padded to 4. The padding must be present too, or
      // the data counts as cut short.
      const uint64_t bytes = four ? (static_cast<uint64_t>(value) + 1) / 2 : value;
      const uint64_t padded = bytes + (bytes & 1);
      if (i + padded > n) return false;
      for (int k = 0; k < value; ++k) {
        const int v = four ? ((k % 2 == 0) ? (p[i + k / 2] >> 4) : (p[i + k / 2] & 0x0F)) : p[i + k];
        if (!put(v)) return false;
      }
      i += padded;
    }
  }
}

}  // namespace

// Decodes the DIB at p (n bytes, starting with the header) whose pixels start
// at pixelOffset. Icons keep 32-bit alpha (ARGB32); bitmaps make it opaque.
bool DecodeDib(const uchar* p, uint64_t n, uint64_t pixelOffset, bool icon, DibImage& out) {
  DibHeader h;
  if (!ParseDibHeader(p, n, icon, h)) return false;
  const uint64_t tables = h.headerSize + h.TablesSize();
  // The pixels may not begin inside the header or its tables. Keeping pixelOffset within n also
  // stops the unsigned n - pixelOffset below from wrapping around.
  if (tables > n || pixelOffset < tables || pixelOffset > n) return false;
  uint64_t bytes = PixelBytes(h);
  // Without a stated compressed size, the data may run to the end of the buffer, and DecodeRle
  // stops at its end mark.
  if ((h.compression == BI_RLE8 || h.compression == BI_RLE4) && bytes == 0) bytes = n - pixelOffset;
  if (bytes > n - pixelOffset) return false;
  const uchar* px = p + pixelOffset;
  const uchar* table = p + h.headerSize + (h.masksAfterHeader ? 12 : 0);
  const int w = h.width, ht = h.height;
  // Maps an image row, counted from the top, to its stored row: in a bottom-up image of 100 rows,
  // y = 0 is stored row 99.
  auto row = [&](int y) { return px + h.stride * static_cast<uint64_t>(h.topDown ? y : ht - 1 - y); };
  // Offset from p just past the colour pixels. It is set before decoding, so it alone does not
  // mean success.
  out.end = pixelOffset + bytes;

  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
    // A tiny file cannot stand for a huge image.
    if (static_cast<Int64>(w) * ht > std::max<Int64>(Int64{1} << 22, static_cast<Int64>(bytes) * 1024)) return false;
    QImage img = NewImage(w, ht, QImage::Format_Indexed8);
    img.setColorTable(ReadPalette(h, table, 256));
    if (!DecodeRle(px, bytes, h, img)) return false;
    // The image still has one byte per pixel, but 4-bit indices stop at 15, so 16 colours are
    // enough.
    if (h.bitCount == 4) img.setColorTable(ReadPalette(h, table, 16));
    out.image = img;
    out.format = h.bitCount == 4 ? pf4bit : pf8bit;
    return true;
  }

  switch (h.bitCount) {
    case 1: {
      QImage img = NewImage(w, ht, QImage::Format_Mono);
      img.setColorTable(ReadPalette(h, table, 2));
      // Copies only the bytes that hold pixels (10 pixels need 2), since the file's row and the
      // QImage row have separate strides.
      const size_t n1 = (static_cast<size_t>(w) + 7) / 8;
      for (int y = 0; y < ht; ++y) std::memcpy(img.scanLine(y), row(y), n1);
      out.image = img;
      out.format = pf1bit;
      return true;
    }
    case 4:
    case 8: {
      // QImage has no 4-bit format, so 4-bit pixels are spread to one byte each, high half first;
      // out.format still records the original depth.
      QImage img = NewImage(w, ht, QImage::Format_Indexed8);
      const int full = 1 << h.bitCount;
      img.setColorTable(ReadPalette(h, table, full));
      for (int y = 0; y < ht; ++y) {
        const uchar* src = row(y);
        uchar* dst = img.scanLine(y);
        if (h.bitCount == 8) std::memcpy(dst, src, static_cast<size_t>(w));
        else
          for (int x = 0; x < w; ++x) dst[x] = (x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F);
      }
      out.image = img;
      out.format = h.bitCount == 4 ? pf4bit : pf8bit;
      return true;
    }
    case 24: {
      // BGR888 has the file's byte order, so rows copy unchanged.
      QImage img = NewImage(w, ht, QImage::Format_BGR888);
      for (int y = 0; y < ht; ++y) std::memcpy(img.scanLine(y), row(y), static_cast<size_t>(w) * 3);
      out.image = img;
      out.format = pf24bit;
      return true;
    }
    default: break;
  }

  // 16 and 32 bits: the plain layouts copy, other masks convert.
  uint32_t m[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
  if (h.compression == BI_RGB) {
    if (h.bitCount == 16) {
      // Uncompressed pixels carry no masks, so the standard ones are filled in: 5 bits per colour
      // at 16 bits, 8 at 32. The top byte counts as alpha only for icons.
      m[0] = 0x7C00; m[1] = 0x03E0; m[2] = 0x001F; m[3] = 0;
    } else {
      m[0] = 0x00FF0000; m[1] = 0x0000FF00; m[2] = 0x000000FF; m[3] = icon ? 0xFF000000 : 0;
    }
  }
  if (h.bitCount == 16 && m[3] == 0 && ((m[0] == 0x7C00 && m[1] == 0x03E0) || (m[0] == 0xF800 && m[1] == 0x07E0)) &&
      m[2] == 0x001F) {
    const bool f565 = m[0] == 0xF800;
    QImage img = NewImage(w, ht, f565 ? QImage::Format_RGB16 : QImage::Format_RGB555);
    for (int y = 0; y < ht; ++y) {
      const uchar* src = row(y);
      auto* dst = reinterpret_cast<uint16_t*>(img.scanLine(y));
      // The 5-5-5 layout leaves the top bit unused, so it is cleared.
      for (int x = 0; x < w; ++x) dst[x] = static_cast<uint16_t>(LoadLE16(src + 2 * x) & (f565 ? 0xFFFF : 0x7FFF));
    }
    out.image = img;
    out.format = f565 ? pf16bit : pf15bit;
    return true;
  }
  const MaskShift r = ShiftOf(m[0]), g = ShiftOf(m[1]), b = ShiftOf(m[2]), a = ShiftOf(m[3]);
  // A bitmap's alpha mask is ignored, and its pixels get alpha 255.
  const bool alpha = icon && m[3] != 0;
  QImage img = NewImage(w, ht, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < ht; ++y) {
    const uchar* src = row(y);
    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t v = h.bitCount == 16 ? LoadLE16(src + 2 * x) : LoadLE32(src + 4 * x);
      const int av = alpha ? Scale8((v & m[3]) >> a.shift, a.bits) : 255;
      dst[x] = qRgba(Scale8((v & m[0]) >> r.shift, r.bits), Scale8((v & m[1]) >> g.shift, g.bits),
                     Scale8((v & m[2]) >> b.shift, b.bits), av);
    }
  }
  out.image = img;
  // A 16-bit image that gets here was widened to 8 bits per colour, so it is reported as 24-bit.
  out.format = h.bitCount == 16 ? pf24bit : pf32bit;
  return true;
}
