#include "platform/graphics/Bitmaps.h"

#include <QBuffer>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/core/Conversions.h"
#include "platform/rtti/Filer.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/core/Messages.h"
#include "platform/internal/CanvasQt.h"

namespace {

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(msg::InvalidBitmap); }
[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(msg::InvalidIcon); }

uint16_t LE16(const uchar* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t LE32(const uchar* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutLE16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutLE32(std::string& out, uint32_t v) {
  PutLE16(out, v & 0xFFFF);
  PutLE16(out, v >> 16);
}

// Reads exactly n bytes or raises `fail`.
template <class Fail>
void ReadExact(TStream& s, void* buf, Int64 n, Fail fail) {
  if (n < 0 || (n > 0 && s.Read(buf, n) != n)) fail();
}

void SetScreenDpi(QImage& img) {
  if (img.isNull()) return;
  const int dpm = static_cast<int>(std::lround(ScreenPixelsPerInch() / 0.0254));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
}

QList<QRgb> VgaPalette() {
  static const QRgb colours[16] = {
      qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return QList<QRgb>(std::begin(colours), std::end(colours));
}

const Qt::ImageConversionFlags kNearest = Qt::ThresholdDither | Qt::AvoidDither;

bool SizeAllowed(Int64 w, Int64 h) {
  return w >= 0 && h >= 0 && w <= MaxImageSide && h <= MaxImageSide && w * h <= MaxImagePixels;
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
bool ParseDibHeader(const uchar* p, uint64_t n, bool icon, DibHeader& h) {
  if (n < 4) return false;
  h.headerSize = LE32(p);
  const uint32_t hs = h.headerSize;
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return false;
  if (n < hs) return false;
  int64_t height;
  uint16_t planes;
  if (hs == 12) {
    h.width = LE16(p + 4);
    height = LE16(p + 6);
    planes = LE16(p + 8);
    h.bitCount = LE16(p + 10);
    h.paletteEntrySize = 3;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) return false;
  } else {
    h.width = static_cast<int32_t>(LE32(p + 4));
    height = static_cast<int32_t>(LE32(p + 8));
    planes = LE16(p + 12);
    h.bitCount = LE16(p + 14);
    h.compression = LE32(p + 16);
    h.sizeImage = LE32(p + 20);
    const uint32_t clrUsed = LE32(p + 32);
    if (h.bitCount <= 8 && clrUsed > 256) return false;
    if (h.bitCount <= 8) h.paletteEntries = clrUsed;
  }
  if (planes != 1) return false;
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 &&
      h.bitCount != 32)
    return false;
  if (height < 0) {
    h.topDown = true;
    height = -height;
  }
  if (icon) {
    if (h.topDown || height % 2 != 0) return false;
    height /= 2;
  }
  if (h.width <= 0 || height <= 0 || !SizeAllowed(h.width, height)) return false;
  h.height = static_cast<int32_t>(height);
  switch (h.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (h.bitCount != 8 || h.topDown || icon) return false; break;
    case BI_RLE4: if (h.bitCount != 4 || h.topDown || icon) return false; break;
    case BI_BITFIELDS: {
      if (h.bitCount != 16 && h.bitCount != 32) return false;
      if (hs >= 52) {
        for (int i = 0; i < 3; ++i) h.masks[i] = LE32(p + 40 + 4 * i);
        if (hs >= 56) h.masks[3] = LE32(p + 52);
      } else {
        if (n < hs + 12ull) return false;
        for (int i = 0; i < 3; ++i) h.masks[i] = LE32(p + hs + 4 * i);
        h.masksAfterHeader = true;
      }
      if (!h.masks[0] || !h.masks[1] || !h.masks[2]) return false;
      if ((h.masks[0] & h.masks[1]) || (h.masks[0] & h.masks[2]) || (h.masks[1] & h.masks[2])) return false;
      if (h.bitCount == 16 && ((h.masks[0] | h.masks[1] | h.masks[2]) >> 16)) return false;
      break;
    }
    default: return false;
  }
  if (h.bitCount <= 8 && h.paletteEntries == 0) h.paletteEntries = 1u << h.bitCount;
  h.stride = (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  return true;
}

// The bytes of the pixel data that the header asks for (RLE: the
// compressed size, 0 when the header does not say).
uint64_t PixelBytes(const DibHeader& h) {
  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) return h.sizeImage;
  return h.stride * static_cast<uint64_t>(h.height);
}

QList<QRgb> ReadPalette(const DibHeader& h, const uchar* table, int fullSize) {
  QList<QRgb> pal;
  for (uint32_t i = 0; i < h.paletteEntries && static_cast<int>(i) < fullSize; ++i) {
    const uchar* e = table + static_cast<size_t>(i) * h.paletteEntrySize;
    pal.append(qRgb(e[2], e[1], e[0]));
  }
  while (pal.size() < fullSize) pal.append(qRgb(0, 0, 0));
  return pal;
}

QImage NewImage(int w, int h, QImage::Format f) {
  QImage img(w, h, f);
  if (img.isNull()) throw EOutOfMemory(msg::OutOfMemory);
  return img;
}

struct MaskShift {
  int shift = 0;
  int bits = 0;
};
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
  img.fill(0);
  int x = 0, y = 0;  // y counts rows from the bottom
  uint64_t i = 0;
  // Pixels past the end of a row are dropped (encoders pad rows that way);
  // pixels below the last row mean the data is damaged.
  auto put = [&](int v) {
    if (y >= ht) return false;
    if (x < w) img.scanLine(ht - 1 - y)[x] = static_cast<uchar>(v);
    if (x <= w) ++x;
    return true;
  };
  while (true) {
    if (i + 2 > n) return false;
    const int count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) {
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

struct DibImage {
  QImage image;
  TPixelFormat format = pf24bit;
  uint64_t end = 0;  // offset after the pixel data
};

// Decodes the DIB at p (n bytes, starting with the header) whose pixels start
// at pixelOffset. Icons keep 32-bit alpha (ARGB32); bitmaps make it opaque.
bool DecodeDib(const uchar* p, uint64_t n, uint64_t pixelOffset, bool icon, DibImage& out) {
  DibHeader h;
  if (!ParseDibHeader(p, n, icon, h)) return false;
  const uint64_t tables = h.headerSize + h.TablesSize();
  if (tables > n || pixelOffset < tables || pixelOffset > n) return false;
  uint64_t bytes = PixelBytes(h);
  if ((h.compression == BI_RLE8 || h.compression == BI_RLE4) && bytes == 0) bytes = n - pixelOffset;
  if (bytes > n - pixelOffset) return false;
  const uchar* px = p + pixelOffset;
  const uchar* table = p + h.headerSize + (h.masksAfterHeader ? 12 : 0);
  const int w = h.width, ht = h.height;
  auto row = [&](int y) { return px + h.stride * static_cast<uint64_t>(h.topDown ? y : ht - 1 - y); };
  out.end = pixelOffset + bytes;

  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
    // A tiny file cannot stand for a huge image.
    if (static_cast<Int64>(w) * ht > std::max<Int64>(Int64{1} << 22, static_cast<Int64>(bytes) * 1024)) return false;
    QImage img = NewImage(w, ht, QImage::Format_Indexed8);
    img.setColorTable(ReadPalette(h, table, 256));
    if (!DecodeRle(px, bytes, h, img)) return false;
    if (h.bitCount == 4) img.setColorTable(ReadPalette(h, table, 16));
    out.image = img;
    out.format = h.bitCount == 4 ? pf4bit : pf8bit;
    return true;
  }

  switch (h.bitCount) {
    case 1: {
      QImage img = NewImage(w, ht, QImage::Format_Mono);
      img.setColorTable(ReadPalette(h, table, 2));
      const size_t n1 = (static_cast<size_t>(w) + 7) / 8;
      for (int y = 0; y < ht; ++y) std::memcpy(img.scanLine(y), row(y), n1);
      out.image = img;
      out.format = pf1bit;
      return true;
    }
    case 4:
    case 8: {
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
      for (int x = 0; x < w; ++x) dst[x] = static_cast<uint16_t>(LE16(src + 2 * x) & (f565 ? 0xFFFF : 0x7FFF));
    }
    out.image = img;
    out.format = f565 ? pf16bit : pf15bit;
    return true;
  }
  const MaskShift r = ShiftOf(m[0]), g = ShiftOf(m[1]), b = ShiftOf(m[2]), a = ShiftOf(m[3]);
  const bool alpha = icon && m[3] != 0;
  QImage img = NewImage(w, ht, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < ht; ++y) {
    const uchar* src = row(y);
    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t v = h.bitCount == 16 ? LE16(src + 2 * x) : LE32(src + 4 * x);
      const int av = alpha ? Scale8((v & m[3]) >> a.shift, a.bits) : 255;
      dst[x] = qRgba(Scale8((v & m[0]) >> r.shift, r.bits), Scale8((v & m[1]) >> g.shift, g.bits),
                     Scale8((v & m[2]) >> b.shift, b.bits), av);
    }
  }
  out.image = img;
  out.format = h.bitCount == 16 ? pf24bit : pf32bit;
  return true;
}

QImage::Format QtFormatOf(TPixelFormat f) {
  switch (f) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf24bit: return QImage::Format_BGR888;
    default: return QImage::Format_RGB32;
  }
}

}  // namespace

int PixelFormatBits(TPixelFormat f) {
  switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// ---- TGraphic ---------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TGraphic, TPersistent, nullptr)

void TGraphic::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed();
}

void TGraphic::Changed() {
  if (onChange_) onChange_(this);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream s(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(s);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TFileStream s(fileName, fmCreate);
  SaveToStream(s);
}

void TGraphic::ReadData(TStream& stream) {
  uchar len[4];
  ReadExact(stream, len, 4, [] { throw EInvalidGraphic(msg::InvalidPictureData); });
  const uint32_t n = LE32(len);
  const Int64 remaining = stream.GetSize() - stream.GetPosition();
  if (n > static_cast<uint64_t>(std::max<Int64>(0, remaining))) throw EInvalidGraphic(msg::InvalidPictureData);
  TMemoryStream data;
  data.SetSize(n);
  ReadExact(stream, data.GetMemory(), n, [] { throw EInvalidGraphic(msg::InvalidPictureData); });
  data.SetPosition(0);
  LoadFromStream(data);
}

void TGraphic::WriteData(TStream& stream) {
  TMemoryStream data;
  SaveToStream(data);
  if (data.GetSize() > INT32_MAX) throw EWriteError(msg::WriteError);
  std::string len;
  PutLE32(len, static_cast<uint32_t>(data.GetSize()));
  stream.WriteBuffer(len.data(), 4);
  if (data.GetSize() > 0) stream.WriteBuffer(data.GetMemory(), data.GetSize());
}

// ---- TBitmap --------------------------------------------------------------------------

// The pixels of a bitmap: a QImage in the format's layout, except pf4bit,
// which is kept packed two pixels a byte (its QImage view is made on demand).
class TBitmapImpl {
 public:
  TPixelFormat format = pfDevice;
  QImage image;
  std::vector<uchar> packed;
  int width4 = 0, height4 = 0;
  QList<QRgb> palette4;

  int Width() const { return format == pf4bit ? width4 : image.width(); }
  int Height() const { return format == pf4bit ? height4 : image.height(); }
  bool Empty() const { return Width() == 0 || Height() == 0; }
  static int Stride4(int w) { return ((w * 4 + 31) / 32) * 4; }
  // Drawing on QImages of these formats goes through a 32-bit copy.
  bool Paintable() const { return format != pf1bit && format != pf4bit && format != pf8bit; }

  QImage View() const {
    if (format != pf4bit) return image;
    if (width4 == 0 || height4 == 0) return QImage();
    QImage img = NewImage(width4, height4, QImage::Format_Indexed8);
    img.setColorTable(palette4);
    const int stride = Stride4(width4);
    for (int y = 0; y < height4; ++y) {
      const uchar* src = packed.data() + static_cast<size_t>(y) * stride;
      uchar* dst = img.scanLine(y);
      for (int x = 0; x < width4; ++x) dst[x] = (x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F);
    }
    SetScreenDpi(img);
    return img;
  }

  // Keeps `img` converted to the format (nearest palette colours for the
  // palette formats, keeping the palette the bitmap has).
  void Store(const QImage& img) {
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
      image = QImage();
      packed.clear();
      width4 = height4 = 0;
      return;
    }
    QImage conv;
    switch (format) {
      case pf1bit: {
        QList<QRgb> pal = image.format() == QImage::Format_Mono && image.colorCount() == 2
                              ? image.colorTable()
                              : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        conv = img.format() == QImage::Format_Mono && img.colorTable() == pal
                   ? img
                   : img.convertToFormat(QImage::Format_Mono, pal, kNearest);
        break;
      }
      case pf4bit: {
        const QList<QRgb> pal = palette4.size() == 16 ? palette4 : VgaPalette();
        QImage idx = img.format() == QImage::Format_Indexed8 && img.colorTable() == pal
                         ? img
                         : img.convertToFormat(QImage::Format_Indexed8, pal, kNearest);
        if (idx.isNull()) throw EOutOfMemory(msg::OutOfMemory);
        palette4 = pal;
        width4 = idx.width();
        height4 = idx.height();
        const int stride = Stride4(width4);
        packed.assign(static_cast<size_t>(stride) * height4, 0);
        for (int y = 0; y < height4; ++y) {
          const uchar* src = idx.constScanLine(y);
          uchar* dst = packed.data() + static_cast<size_t>(y) * stride;
          for (int x = 0; x < width4; ++x)
            dst[x / 2] |= (x % 2 == 0) ? static_cast<uchar>((src[x] & 0x0F) << 4) : static_cast<uchar>(src[x] & 0x0F);
        }
        image = QImage();
        return;
      }
      case pf8bit: {
        if (img.format() == QImage::Format_Indexed8) conv = img;
        else if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0)
          conv = img.convertToFormat(QImage::Format_Indexed8, image.colorTable(), kNearest);
        else conv = img.convertToFormat(QImage::Format_Indexed8, kNearest);
        break;
      }
      default: conv = img.convertToFormat(QtFormatOf(format)); break;
    }
    if (conv.isNull()) throw EOutOfMemory(msg::OutOfMemory);
    SetScreenDpi(conv);
    image = conv;
  }
};

namespace {

class BitmapTarget : public TCanvasTarget {
 public:
  explicit BitmapTarget(TBitmap* b) : bitmap_(b) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    TBitmapImpl* impl = bitmap_->Impl();
    if (impl->Empty()) return;
    if (impl->Paintable()) {
      QPainter p(&impl->image);
      if (p.isActive()) op(p);
    } else {
      QImage work = impl->View().convertToFormat(QImage::Format_RGB32);
      SetScreenDpi(work);
      {
        QPainter p(&work);
        if (p.isActive()) op(p);
      }
      impl->Store(work);
    }
    bitmap_->NotifyChanged();
  }
  TDeviceCaps Caps() const override {
    TDeviceCaps c;
    c.DpiX = c.DpiY = ScreenPixelsPerInch();
    c.Width = bitmap_->GetWidth();
    c.Height = bitmap_->GetHeight();
    c.BitsPixel = PixelFormatBits(bitmap_->GetPixelFormat());
    return c;
  }
  QImage Pixels() const override { return bitmap_->Impl()->View(); }

 private:
  TBitmap* bitmap_;
};

}  // namespace

QImage BitmapImage(const TBitmap& bitmap) { return bitmap.Impl()->View(); }

void SetBitmapImage(TBitmap& bitmap, const QImage& image, bool adoptFormat) {
  TBitmapImpl* impl = bitmap.Impl();
  if (adoptFormat) {
    switch (image.format()) {
      case QImage::Format_Mono: impl->format = pf1bit; break;
      case QImage::Format_Indexed8: impl->format = pf8bit; break;
      case QImage::Format_RGB555: impl->format = pf15bit; break;
      case QImage::Format_RGB16: impl->format = pf16bit; break;
      case QImage::Format_BGR888: impl->format = pf24bit; break;
      default: impl->format = pf32bit; break;
    }
  }
  impl->Store(image);
  bitmap.NotifyChanged();
}

FOLIAN_IMPLEMENT_CLASS(TBitmap, TGraphic, nullptr)

TBitmap::TBitmap() : impl_(std::make_unique<TBitmapImpl>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TPersistent* source) {
  if (!source) {
    impl_ = std::make_unique<TBitmapImpl>();
    Changed();
    return;
  }
  const auto* b = dynamic_cast<const TBitmap*>(source);
  if (!b) {
    TGraphic::Assign(source);
    return;
  }
  if (b == this) return;
  *impl_ = *b->impl_;
  transparentColor_ = b->transparentColor_;
  transparentMode_ = b->transparentMode_;
  SetTransparent(b->GetTransparent());
  Changed();
}

bool TBitmap::GetEmpty() const { return impl_->Empty(); }
Integer TBitmap::GetWidth() const { return impl_->Width(); }
Integer TBitmap::GetHeight() const { return impl_->Height(); }
void TBitmap::SetWidth(Integer v) { SetSize(v, GetHeight()); }
void TBitmap::SetHeight(Integer v) { SetSize(GetWidth(), v); }

void TBitmap::SetSize(Integer width, Integer height) {
  if (width == GetWidth() && height == GetHeight()) return;
  if (!SizeAllowed(width, height)) throw EInvalidGraphic(Format(msg::ImageTooLarge, {width, height}));
  if (width == 0 || height == 0) {
    impl_->Store(QImage());
    Changed();
    return;
  }
  QImage fresh = NewImage(width, height, QImage::Format_RGB32);
  fresh.fill(Qt::white);
  const QImage old = impl_->View();
  if (!old.isNull()) {
    QPainter p(&fresh);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, old);
  }
  impl_->Store(fresh);
  Changed();
}

TPixelFormat TBitmap::GetPixelFormat() const { return impl_->format; }

void TBitmap::SetPixelFormat(TPixelFormat v) {
  if (v == impl_->format) return;
  const QImage old = impl_->View();
  impl_->format = v;
  impl_->image = QImage();
  impl_->palette4.clear();
  impl_->Store(old);
  Changed();
}

void TBitmap::SetMonochrome(bool v) {
  if (v != GetMonochrome()) SetPixelFormat(v ? pf1bit : pfDevice);
}

TCanvas* TBitmap::GetCanvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>();
    SetCanvasTarget(*canvas_, std::make_shared<BitmapTarget>(this));
  }
  return canvas_.get();
}

void* TBitmap::ScanLine(Integer row) {
  if (row < 0 || row >= GetHeight()) throw EInvalidGraphicOperation(msg::ScanLineOutOfRange);
  if (impl_->format == pf4bit)
    return impl_->packed.data() + static_cast<size_t>(row) * TBitmapImpl::Stride4(impl_->width4);
  return impl_->image.scanLine(row);
}

TColor TBitmap::GetTransparentColor() const {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (GetEmpty()) return clDefault;
  return FromQRgb(impl_->View().pixel(0, GetHeight() - 1));
}

void TBitmap::SetTransparentColor(TColor v) {
  transparentColor_ = v;
  transparentMode_ = v == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode v) {
  if (v == transparentMode_) return;
  transparentMode_ = v;
  if (v == tmAuto) transparentColor_ = clDefault;
  Changed();
}

void TBitmap::Mask(TColor transparentColor) {
  if (GetEmpty()) return;
  const QRgb key = ToQColor(transparentColor).rgb() & 0xFFFFFF;
  const QImage src = impl_->View().convertToFormat(QImage::Format_RGB32);
  QImage mask = NewImage(src.width(), src.height(), QImage::Format_Mono);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mask.fill(0);
  for (int y = 0; y < src.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < src.width(); ++x)
      if ((row[x] & 0xFFFFFF) == key) mask.setPixel(x, y, 1);
  }
  impl_->format = pf1bit;
  impl_->palette4.clear();
  impl_->image = QImage();
  impl_->Store(mask);
  Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) {
  if (GetEmpty()) return;
  QImage img = impl_->View();
  const QRect target(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                     QSize(std::abs(r.Right - r.Left), std::abs(r.Bottom - r.Top)));
  if (r.Right < r.Left || r.Bottom < r.Top) img = img.mirrored(r.Right < r.Left, r.Bottom < r.Top);
  if (GetTransparent()) {
    const QRgb key = ToQColor(GetTransparentColor()).rgb() & 0xFFFFFF;
    QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
      for (int x = 0; x < a.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    CanvasPaint(canvas, [a, target](QPainter& p) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.drawImage(target, a);
    });
    return;
  }
  const TCopyMode rop = canvas.GetCopyMode();
  const QColor brush = ToQColor(canvas.GetBrush()->GetColor());
  CanvasPaint(canvas, [img, target, rop, brush](QPainter& p) { DrawImageRop(p, target, img, rop, brush); });
}

void TBitmap::LoadFromStream(TStream& stream) {
  const Int64 start = stream.GetPosition();
  const Int64 avail = stream.GetSize() - start;
  if (start < 0 || avail < 18) InvalidBitmap();
  std::vector<uchar> head(18);
  ReadExact(stream, head.data(), 18, InvalidBitmap);
  if (head[0] != 'B' || head[1] != 'M') InvalidBitmap();
  const uint64_t offBits = LE32(head.data() + 10);
  const uint32_t hs = LE32(head.data() + 14);
  if (hs < 12 || hs > 124 || 14ull + hs > static_cast<uint64_t>(avail)) InvalidBitmap();
  // The header and up to 12 more bytes (the masks that may follow it).
  const uint64_t have = hs + std::min<uint64_t>(12, static_cast<uint64_t>(avail) - 14 - hs);
  head.resize(14 + have);
  ReadExact(stream, head.data() + 18, static_cast<Int64>(have - 4), InvalidBitmap);
  DibHeader h;
  if (!ParseDibHeader(head.data() + 14, have, false, h)) InvalidBitmap();
  uint64_t pixels = PixelBytes(h);
  if (offBits < 14 + hs + h.TablesSize() || offBits > static_cast<uint64_t>(avail)) InvalidBitmap();
  if ((h.compression == BI_RLE8 || h.compression == BI_RLE4) && pixels == 0) pixels = avail - offBits;
  if (pixels > static_cast<uint64_t>(avail) - offBits) InvalidBitmap();
  const uint64_t total = offBits + pixels;
  std::vector<uchar> file;
  try {
    file.resize(std::max<uint64_t>(total, head.size()));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(msg::OutOfMemory);
  }
  std::memcpy(file.data(), head.data(), head.size());
  if (total > head.size())
    ReadExact(stream, file.data() + head.size(), static_cast<Int64>(total - head.size()), InvalidBitmap);
  DibImage dib;
  if (!DecodeDib(file.data() + 14, total - 14, offBits - 14, false, dib)) InvalidBitmap();
  stream.SetPosition(start + static_cast<Int64>(total));
  auto fresh = std::make_unique<TBitmapImpl>();
  fresh->format = dib.format;
  if (dib.format == pf4bit) fresh->palette4 = dib.image.colorTable();
  fresh->Store(dib.image);
  impl_ = std::move(fresh);
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
  if (GetEmpty()) return;
  const TPixelFormat f = impl_->format;
  const int bits = f == pfDevice || f == pfCustom ? 24 : (f == pf15bit ? 16 : PixelFormatBits(f));
  QImage img = impl_->View();
  if (bits == 24 && img.format() != QImage::Format_BGR888) img = img.convertToFormat(QImage::Format_BGR888);
  const int w = img.width(), h = img.height();
  const uint32_t stride = static_cast<uint32_t>((static_cast<uint64_t>(w) * bits + 31) / 32 * 4);
  QList<QRgb> pal;
  if (bits <= 8) {
    pal = img.colorTable();
    if (pal.size() > (1 << bits)) pal.resize(1 << bits);
  }
  const bool fields = f == pf16bit;
  const uint32_t tables = (fields ? 12 : 0) + static_cast<uint32_t>(pal.size()) * 4;
  const uint32_t offBits = 14 + 40 + tables;
  const uint64_t fileSize = offBits + static_cast<uint64_t>(stride) * h;
  std::string out;
  out.reserve(offBits);
  out += "BM";
  PutLE32(out, static_cast<uint32_t>(std::min<uint64_t>(fileSize, UINT32_MAX)));
  PutLE32(out, 0);
  PutLE32(out, offBits);
  PutLE32(out, 40);
  PutLE32(out, static_cast<uint32_t>(w));
  PutLE32(out, static_cast<uint32_t>(h));
  PutLE16(out, 1);
  PutLE16(out, static_cast<uint32_t>(bits));
  PutLE32(out, fields ? BI_BITFIELDS : BI_RGB);
  PutLE32(out, static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(stride) * h, UINT32_MAX)));
  const uint32_t ppm = static_cast<uint32_t>(std::lround(ScreenPixelsPerInch() / 0.0254));
  PutLE32(out, ppm);
  PutLE32(out, ppm);
  PutLE32(out, static_cast<uint32_t>(pal.size()));
  PutLE32(out, 0);
  if (fields) {
    PutLE32(out, 0xF800);
    PutLE32(out, 0x07E0);
    PutLE32(out, 0x001F);
  }
  for (QRgb c : pal) {
    out += static_cast<char>(qBlue(c));
    out += static_cast<char>(qGreen(c));
    out += static_cast<char>(qRed(c));
    out += '\0';
  }
  stream.WriteBuffer(out.data(), static_cast<Int64>(out.size()));
  std::vector<uchar> line(stride, 0);
  const size_t used = (static_cast<size_t>(w) * bits + 7) / 8;
  for (int y = h - 1; y >= 0; --y) {
    std::fill(line.begin(), line.end(), 0);
    if (f == pf4bit) {
      std::memcpy(line.data(), impl_->packed.data() + static_cast<size_t>(y) * TBitmapImpl::Stride4(w), used);
    } else if (bits == 32) {
      const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        line[4 * x] = static_cast<uchar>(qBlue(src[x]));
        line[4 * x + 1] = static_cast<uchar>(qGreen(src[x]));
        line[4 * x + 2] = static_cast<uchar>(qRed(src[x]));
        line[4 * x + 3] = 0;
      }
    } else {
      std::memcpy(line.data(), img.constScanLine(y), used);
    }
    // Bits past the last pixel of a 1-bit row stay clear.
    if (bits == 1 && w % 8) line[used - 1] &= static_cast<uchar>(0xFF << (8 - w % 8));
    stream.WriteBuffer(line.data(), stride);
  }
}

void TBitmap::ReadData(TStream& stream) {
  uchar len[4];
  ReadExact(stream, len, 4, InvalidBitmap);
  const uint32_t n = LE32(len);
  const Int64 remaining = stream.GetSize() - stream.GetPosition();
  if (n > static_cast<uint64_t>(std::max<Int64>(0, remaining))) InvalidBitmap();
  if (n == 0) {
    impl_ = std::make_unique<TBitmapImpl>();
    Changed();
    return;
  }
  TMemoryStream data;
  data.SetSize(n);
  ReadExact(stream, data.GetMemory(), n, InvalidBitmap);
  data.SetPosition(0);
  LoadFromStream(data);
}

void TBitmap::WriteData(TStream& stream) { TGraphic::WriteData(stream); }

// ---- TIcon -------------------------------------------------------------------------------

class TIconImpl {
 public:
  QImage image;      // ARGB32
  std::string data;  // the .ico file
};

FOLIAN_IMPLEMENT_CLASS(TIcon, TGraphic, nullptr)

TIcon::TIcon() : impl_(std::make_unique<TIconImpl>()) {}
TIcon::~TIcon() = default;

void TIcon::Assign(const TPersistent* source) {
  if (!source) {
    *impl_ = TIconImpl{};
    Changed();
    return;
  }
  const auto* i = dynamic_cast<const TIcon*>(source);
  if (!i) {
    TGraphic::Assign(source);
    return;
  }
  if (i == this) return;
  *impl_ = *i->impl_;
  Changed();
}

bool TIcon::GetEmpty() const { return impl_->image.isNull(); }
Integer TIcon::GetWidth() const { return impl_->image.width(); }
Integer TIcon::GetHeight() const { return impl_->image.height(); }
void TIcon::SetWidth(Integer) { throw EInvalidGraphicOperation(msg::ChangeIconSize); }
void TIcon::SetHeight(Integer) { throw EInvalidGraphicOperation(msg::ChangeIconSize); }

void TIcon::Draw(TCanvas& canvas, const TRect& r) {
  if (GetEmpty()) return;
  const QImage img = impl_->image;
  const QRect target = QRect(QPoint(r.Left, r.Top), QSize(r.Right - r.Left, r.Bottom - r.Top)).normalized();
  CanvasPaint(canvas, [img, target](QPainter& p) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(target, img);
  });
}

void TIcon::LoadFromStream(TStream& stream) {
  const Int64 avail = stream.GetSize() - stream.GetPosition();
  if (avail < 6 || avail > (Int64{1} << 30)) InvalidIcon();
  std::string file(static_cast<size_t>(avail), '\0');
  ReadExact(stream, file.data(), avail, InvalidIcon);
  const auto* p = reinterpret_cast<const uchar*>(file.data());
  const uint64_t n = file.size();
  if (LE16(p) != 0 || LE16(p + 2) != 1) InvalidIcon();
  const uint32_t count = LE16(p + 4);
  if (count == 0 || 6 + 16ull * count > n) InvalidIcon();
  // The largest entry, the deepest of equal sizes.
  int best = -1;
  uint64_t bestArea = 0;
  uint32_t bestBits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uchar* e = p + 6 + 16 * i;
    const uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const uint32_t bits = LE16(e + 6);
    const uint32_t size = LE32(e + 8), offset = LE32(e + 12);
    if (offset > n || size > n - offset || size < 8) InvalidIcon();
    if (best < 0 || w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
      best = static_cast<int>(i);
      bestArea = w * h;
      bestBits = bits;
    }
  }
  const uchar* e = p + 6 + 16 * best;
  const uchar* img = p + LE32(e + 12);
  const uint64_t size = LE32(e + 8);
  QImage out;
  static const uchar pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(img, pngSig, 8) == 0) {
    // PNG entries carry their size in the IHDR chunk; check it before decoding.
    if (size < 24 || LE32(img + 12) != 0x52444849u) InvalidIcon();  // "IHDR"
    auto be32 = [](const uchar* q) { return (uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8) | q[3]; };
    if (!SizeAllowed(be32(img + 16), be32(img + 20))) InvalidIcon();
    EnsureGuiSystem();
    out = QImage::fromData(img, static_cast<int>(size), "PNG").convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) InvalidIcon();
  } else {
    DibImage dib;
    DibHeader h;
    if (!ParseDibHeader(img, size, true, h)) InvalidIcon();
    const uint64_t pixelOffset = h.headerSize + h.TablesSize();
    if (!DecodeDib(img, size, pixelOffset, true, dib)) InvalidIcon();
    out = dib.image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) InvalidIcon();
    bool hasAlpha = false;
    if (dib.image.format() == QImage::Format_ARGB32) {
      for (int y = 0; y < out.height() && !hasAlpha; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < out.width(); ++x)
          if (qAlpha(row[x])) {
            hasAlpha = true;
            break;
          }
      }
    }
    // The AND mask follows the image: set bits are see-through.
    const uint64_t maskStride = (static_cast<uint64_t>(h.width) + 31) / 32 * 4;
    const uint64_t maskBytes = maskStride * h.height;
    const bool haveMask = dib.end <= size && maskBytes <= size - dib.end;
    if (!haveMask && !hasAlpha) InvalidIcon();
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      const uchar* mrow = haveMask ? img + dib.end + maskStride * (h.height - 1 - y) : nullptr;
      for (int x = 0; x < out.width(); ++x) {
        if (hasAlpha) continue;
        const bool clear = mrow && (mrow[x / 8] & (0x80 >> (x % 8)));
        row[x] = clear ? 0 : (row[x] | 0xFF000000u);
      }
    }
  }
  impl_->image = out;
  impl_->data = std::move(file);
  Changed();
}

void TIcon::SaveToStream(TStream& stream) {
  if (!impl_->data.empty()) stream.WriteBuffer(impl_->data.data(), static_cast<Int64>(impl_->data.size()));
}

// ---- TMetafile, TMetafileCanvas ----------------------------------------------------------

using TPaintOp = std::function<void(QPainter&)>;

class TMetafileImpl {
 public:
  std::shared_ptr<const std::vector<TPaintOp>> ops;
  Integer frameWidth = 0;  // in recording pixels
  Integer frameHeight = 0;
  Integer dpi = 0;  // of the recording; the screen's until something is recorded

  Integer Dpi() const { return dpi > 0 ? dpi : ScreenPixelsPerInch(); }
};

FOLIAN_IMPLEMENT_CLASS(TMetafile, TGraphic, nullptr)

TMetafile::TMetafile() : impl_(std::make_unique<TMetafileImpl>()) {}
TMetafile::~TMetafile() = default;

void TMetafile::Assign(const TPersistent* source) {
  if (!source) {
    Clear();
    return;
  }
  const auto* m = dynamic_cast<const TMetafile*>(source);
  if (!m) {
    TGraphic::Assign(source);
    return;
  }
  if (m == this) return;
  *impl_ = *m->impl_;
  enhanced_ = m->enhanced_;
  Changed();
}

bool TMetafile::GetEmpty() const { return !impl_->ops || impl_->ops->empty(); }
Integer TMetafile::GetWidth() const { return MulDiv(impl_->frameWidth, ScreenPixelsPerInch(), impl_->Dpi()); }
Integer TMetafile::GetHeight() const { return MulDiv(impl_->frameHeight, ScreenPixelsPerInch(), impl_->Dpi()); }
void TMetafile::SetWidth(Integer v) {
  impl_->frameWidth = std::max(0, MulDiv(v, impl_->Dpi(), ScreenPixelsPerInch()));
  Changed();
}
void TMetafile::SetHeight(Integer v) {
  impl_->frameHeight = std::max(0, MulDiv(v, impl_->Dpi(), ScreenPixelsPerInch()));
  Changed();
}
Integer TMetafile::GetMMWidth() const { return MulDiv(impl_->frameWidth, 2540, impl_->Dpi()); }
Integer TMetafile::GetMMHeight() const { return MulDiv(impl_->frameHeight, 2540, impl_->Dpi()); }
void TMetafile::SetMMWidth(Integer v) {
  impl_->frameWidth = std::max(0, MulDiv(v, impl_->Dpi(), 2540));
  Changed();
}
void TMetafile::SetMMHeight(Integer v) {
  impl_->frameHeight = std::max(0, MulDiv(v, impl_->Dpi(), 2540));
  Changed();
}

void TMetafile::Clear() {
  *impl_ = TMetafileImpl{};
  Changed();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& r) {
  if (GetEmpty()) return;
  const auto ops = impl_->ops;
  const double fw = impl_->frameWidth, fh = impl_->frameHeight;
  const QRect target(QPoint(r.Left, r.Top), QSize(r.Right - r.Left, r.Bottom - r.Top));
  CanvasPaint(canvas, [ops, fw, fh, target](QPainter& p) {
    p.translate(target.left(), target.top());
    if (fw > 0 && fh > 0) p.scale(target.width() / fw, target.height() / fh);
    for (const TPaintOp& op : *ops) op(p);
  });
}

void TMetafile::LoadFromStream(TStream&) { throw EInvalidGraphic(msg::InvalidMetafile); }

void TMetafile::SaveToStream(TStream&) { throw EInvalidGraphicOperation(msg::MetafileNotSaved); }

class TMetafileCanvas::Recorder : public TCanvasTarget {
 public:
  explicit Recorder(const TDeviceCaps& caps) : caps_(caps) {}
  void Paint(const TPaintOp& op) override { ops.push_back(op); }
  TDeviceCaps Caps() const override { return caps_; }
  std::vector<TPaintOp> ops;

 private:
  TDeviceCaps caps_;
};

FOLIAN_IMPLEMENT_CLASS(TMetafileCanvas, TCanvas, nullptr)

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, TCanvas* reference) : metafile_(metafile) {
  if (reference)
    Start(reference->GetDeviceCaps(LOGPIXELSX), reference->GetDeviceCaps(LOGPIXELSY),
          reference->GetDeviceCaps(HORZRES), reference->GetDeviceCaps(VERTRES));
  else
    Start(ScreenPixelsPerInch(), ScreenPixelsPerInch(), 0, 0);
}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, Integer pixelsPerInchX, Integer pixelsPerInchY)
    : metafile_(metafile) {
  Start(pixelsPerInchX > 0 ? pixelsPerInchX : ScreenPixelsPerInch(),
        pixelsPerInchY > 0 ? pixelsPerInchY : ScreenPixelsPerInch(), 0, 0);
}

void TMetafileCanvas::Start(Integer dpiX, Integer dpiY, Integer width, Integer height) {
  TDeviceCaps caps;
  caps.DpiX = dpiX;
  caps.DpiY = dpiY;
  caps.Width = width;
  caps.Height = height;
  recorder_ = std::make_shared<Recorder>(caps);
  if (metafile_ && !metafile_->GetEmpty()) {
    // Go on from what the metafile holds, at this recording's resolution.
    const auto old = metafile_->Impl()->ops;
    const double scale = static_cast<double>(caps.DpiY) / metafile_->Impl()->Dpi();
    recorder_->ops.push_back([old, scale](QPainter& p) {
      p.save();
      p.scale(scale, scale);
      for (const TPaintOp& op : *old) op(p);
      p.restore();
    });
  }
  SetCanvasTarget(*this, recorder_);
}

TMetafileCanvas::~TMetafileCanvas() {
  if (!metafile_) return;
  try {
    TMetafileImpl* m = metafile_->Impl();
    const Integer oldDpi = m->Dpi();
    const Integer dpi = recorder_->Caps().DpiY;
    auto ops = std::make_shared<std::vector<TPaintOp>>(std::move(recorder_->ops));
    if (m->frameWidth > 0 && m->frameHeight > 0) {
      m->frameWidth = MulDiv(m->frameWidth, dpi, oldDpi);
      m->frameHeight = MulDiv(m->frameHeight, dpi, oldDpi);
    } else {
      // The extent of what was drawn.
      EnsureGuiSystem();
      QPicture pic;
      {
        QPainter p(&pic);
        for (const TPaintOp& op : *ops) op(p);
      }
      const QRect b = pic.boundingRect();
      m->frameWidth = b.isValid() ? std::max(0, b.right() + 1) : 0;
      m->frameHeight = b.isValid() ? std::max(0, b.bottom() + 1) : 0;
    }
    m->dpi = dpi;
    m->ops = std::move(ops);
  } catch (...) {
    // A destructor must not throw; the metafile keeps what it had.
  }
}

// ---- TPicture ------------------------------------------------------------------------------

namespace {

struct FileFormat {
  std::string extension;  // lower case, no dot
  std::string description;
  TClass graphicClass;
};

struct GraphicRegistry {
  std::mutex lock;
  std::vector<FileFormat> formats;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

GraphicRegistry& Graphics() {
  static GraphicRegistry* r = [] {
    auto* g = new GraphicRegistry;
    g->formats = {{"bmp", "Bitmaps", TBitmap::StaticClass()},
                  {"ico", "Icons", TIcon::StaticClass()},
                  {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
                  {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
                  {"wmf", "Metafiles", TMetafile::StaticClass()},
                  {"emf", "Enhanced Metafiles", TMetafile::StaticClass()}};
    RegisterClasses({TBitmap::StaticClass(), TIcon::StaticClass(), TJPEGImage::StaticClass(),
                     TMetafile::StaticClass(), TPicture::StaticClass()});
    return g;
  }();
  return *r;
}

std::unique_ptr<TGraphic> NewGraphic(TClass c) {
  std::unique_ptr<TPersistent> obj(c->Create(nullptr));
  auto* g = dynamic_cast<TGraphic*>(obj.get());
  if (!g) throw EInvalidGraphic(Format(msg::UnknownPictureClass, {c->ClassName()}));
  obj.release();
  return std::unique_ptr<TGraphic>(g);
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TClass graphicClass) {
  if (!graphicClass || !graphicClass->InheritsFrom(TGraphic::StaticClass())) return;
  GraphicRegistry& r = Graphics();
  std::lock_guard<std::mutex> g(r.lock);
  std::string ext = Lower(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  r.formats.insert(r.formats.begin(), FileFormat{ext, description, graphicClass});
  RegisterClass(graphicClass);
}

void TPicture::UnregisterGraphicClass(TClass graphicClass) {
  GraphicRegistry& r = Graphics();
  std::lock_guard<std::mutex> g(r.lock);
  std::erase_if(r.formats, [&](const FileFormat& f) { return f.graphicClass == graphicClass; });
}

TClass TPicture::GraphicClassOfExtension(const std::string& extension) {
  GraphicRegistry& r = Graphics();
  std::lock_guard<std::mutex> g(r.lock);
  std::string ext = Lower(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const FileFormat& f : r.formats)
    if (f.extension == ext) return f.graphicClass;
  return nullptr;
}

TClass TPicture::GraphicClassNamed(const std::string& className) {
  GraphicRegistry& r = Graphics();
  {
    std::lock_guard<std::mutex> g(r.lock);
    for (const FileFormat& f : r.formats)
      if (Lower(f.graphicClass->ClassName()) == Lower(className)) return f.graphicClass;
  }
  TClass c = GetClass(className);
  if (c && c->InheritsFrom(TGraphic::StaticClass()) && !c->IsAbstract()) return c;
  return nullptr;
}

FOLIAN_IMPLEMENT_CLASS(TPicture, TPersistent, nullptr)

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (onChange_) onChange_(this);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> g) {
  graphic_ = std::move(g);
  if (graphic_) graphic_->SetOnChange([this](TObject*) { Changed(); });
  Changed();
}

void TPicture::SetGraphic(TGraphic* graphic) {
  if (graphic == graphic_.get()) return;
  if (!graphic) {
    TakeGraphic(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy = NewGraphic(graphic->ClassType());
  copy->Assign(graphic);
  TakeGraphic(std::move(copy));
}

TBitmap* TPicture::GetBitmap() {
  if (!dynamic_cast<TBitmap*>(graphic_.get())) TakeGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::GetIcon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) TakeGraphic(std::make_unique<TIcon>());
  return static_cast<TIcon*>(graphic_.get());
}

TMetafile* TPicture::GetMetafile() {
  if (!dynamic_cast<TMetafile*>(graphic_.get())) TakeGraphic(std::make_unique<TMetafile>());
  return static_cast<TMetafile*>(graphic_.get());
}

Integer TPicture::GetWidth() const { return graphic_ ? graphic_->GetWidth() : 0; }
Integer TPicture::GetHeight() const { return graphic_ ? graphic_->GetHeight() : 0; }

void TPicture::LoadFromFile(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : fileName.substr(dot + 1);
  TClass c = GraphicClassOfExtension(ext);
  if (!c) throw EInvalidGraphic(Format(msg::UnknownExtension, {ext}));
  std::unique_ptr<TGraphic> g = NewGraphic(c);
  g->LoadFromFile(fileName);
  TakeGraphic(std::move(g));
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::Assign(const TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (const auto* p = dynamic_cast<const TPicture*>(source)) {
    if (p != this) SetGraphic(p->graphic_.get());
  } else if (const auto* g = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(const_cast<TGraphic*>(g));
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) const {
  if (auto* g = dynamic_cast<TGraphic*>(dest); g && graphic_) {
    g->Assign(graphic_.get());
    return;
  }
  TPersistent::AssignTo(dest);
}

void TPicture::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
      graphic_ != nullptr);
}

void TPicture::ReadData(TStream& stream) {
  uchar len = 0;
  ReadExact(stream, &len, 1, [] { throw EInvalidGraphic(msg::InvalidPictureData); });
  std::string name(len, '\0');
  ReadExact(stream, name.data(), len, [] { throw EInvalidGraphic(msg::InvalidPictureData); });
  if (name.empty()) {
    TakeGraphic(nullptr);
    return;
  }
  TClass c = GraphicClassNamed(name);
  if (!c) throw EInvalidGraphic(Format(msg::UnknownPictureClass, {name}));
  std::unique_ptr<TGraphic> g = NewGraphic(c);
  g->ReadData(stream);
  TakeGraphic(std::move(g));
}

void TPicture::WriteData(TStream& stream) {
  std::string name = graphic_ ? graphic_->ClassName() : std::string();
  if (name.size() > 255) name.resize(255);
  const uchar len = static_cast<uchar>(name.size());
  stream.WriteBuffer(&len, 1);
  if (!name.empty()) stream.WriteBuffer(name.data(), static_cast<Int64>(name.size()));
  if (graphic_) graphic_->WriteData(stream);
}
