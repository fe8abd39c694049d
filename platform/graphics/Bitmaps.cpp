// Graphics in general (TGraphic) and bitmaps, with reading and writing BMP files.
#include "platform/graphics/Bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Conversions.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/internal/BitmapsPrivate.h"
#include "platform/internal/CanvasQt.h"

namespace {

// Also handed to ReadExact as its failure callback, so a short read ends in the same error as a
// malformed header.
[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(msg::InvalidBitmap); }

void PutLE16(std::string& out, uint32_t v) { AppendLE(out, 2, v); }
void PutLE32(std::string& out, uint32_t v) { AppendLE(out, 4, v); }

void SetScreenDpi(QImage& img) {
  if (img.isNull()) return;
  // An inch is 0.0254 metres: 96 pixels per inch give 3780 dots per metre.
  const int dpm = static_cast<int>(std::lround(ScreenPixelsPerInch() / 0.0254));
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
}

// The palette a pf4bit bitmap gets when it has no sixteen colours of its own. The position is the
// stored pixel value (9 is pure red), so the order must not change.
QList<QRgb> VgaPalette() {
  static const QRgb colours[16] = {
      qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return QList<QRgb>(std::begin(colours), std::end(colours));
}

// Turns dithering off, so that a flat area maps to one palette entry and not to a pattern.
const Qt::ImageConversionFlags kNearest = Qt::ThresholdDither | Qt::AvoidDither;

// pf4bit shares the 8-bit indexed format because its unpacked view holds one index per byte. The
// device format falls to the default and is kept as 32-bit pixels.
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

// Storage size, not colour depth: pf15bit occupies 16 bits. The device format counts as 32 here,
// although SaveToStream writes it with 24.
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

// Reads a 32-bit little-endian length and then that many bytes. The data is copied to its own
// stream, so that LoadFromStream starts at position 0 and cannot read into whatever follows the
// graphic.
void TGraphic::ReadData(TStream& stream) {
  uchar len[4];
  ReadExact(stream, len, 4, [] { throw EInvalidGraphic(msg::InvalidPictureData); });
  const uint32_t n = LoadLE32(len);
  const Int64 remaining = stream.GetSize() - stream.GetPosition();
  // The length is compared with what the stream still holds before memory is allocated for it. The
  // max keeps a negative remainder from becoming a huge unsigned number.
  if (n > static_cast<uint64_t>(std::max<Int64>(0, remaining))) throw EInvalidGraphic(msg::InvalidPictureData);
  TMemoryStream data;
  data.SetSize(n);
  ReadExact(stream, data.GetMemory(), n, [] { throw EInvalidGraphic(msg::InvalidPictureData); });
  data.SetPosition(0);
  LoadFromStream(data);
}

void TGraphic::WriteData(TStream& stream) {
  // Saved to memory first, because the length goes in front of the data and is known only after
  // saving.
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
  // Has to be set before Store is called, as Store converts to whatever format stands here.
  TPixelFormat format = pfDevice;
  QImage image;
  // This and the three fields after it carry the pixels while format is pf4bit; image is then
  // null.
  std::vector<uchar> packed;
  int width4 = 0, height4 = 0;
  QList<QRgb> palette4;

  int Width() const { return format == pf4bit ? width4 : image.width(); }
  int Height() const { return format == pf4bit ? height4 : image.height(); }
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // Rounds a row up to whole 32-bit units: 9 pixels need 36 bits and take 8 bytes. BMP files use
  // the same row length, so SaveToStream can copy packed rows as they are.
  static int Stride4(int w) { return ((w * 4 + 31) / 32) * 4; }
  // Drawing on QImages of these formats goes through a 32-bit copy.
  bool Paintable() const { return format != pf1bit && format != pf4bit && format != pf8bit; }

  // For pf4bit this is a newly unpacked image, otherwise a shared copy of image. Changes made to
  // the result reach the bitmap only through Store.
  QImage View() const {
    if (format != pf4bit) return image;
    if (width4 == 0 || height4 == 0) return QImage();
    QImage img = NewImage(width4, height4, QImage::Format_Indexed8);
    img.setColorTable(palette4);
    const int stride = Stride4(width4);
    for (int y = 0; y < height4; ++y) {
      const uchar* src = packed.data() + static_cast<size_t>(y) * stride;
      uchar* dst = img.scanLine(y);
      // The left pixel of each pair sits in the high half of the byte: x = 4 reads the high half
      // of src[2], x = 5 the low half.
      for (int x = 0; x < width4; ++x) dst[x] = (x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0x0F);
    }
    SetScreenDpi(img);
    return img;
  }

  // Keeps `img` converted to the format (nearest palette colours for the
  // palette formats, keeping the palette the bitmap has).
  void Store(QImage img) {
    // Drops the pixels but leaves format and palette4 alone, so a pf4bit bitmap keeps its colours
    // when it is emptied and later filled again.
    if (img.isNull() || img.width() == 0 || img.height() == 0) {
      image = QImage();
      packed.clear();
      width4 = height4 = 0;
      return;
    }
    QImage conv;
    switch (format) {
      case pf1bit: {
        // The palette comes from the image already held, not from `img`. A drawing that went
        // through a 32-bit copy thus returns to the bitmap's own two colours; without such an
        // image it is black and white.
        QList<QRgb> pal = image.format() == QImage::Format_Mono && image.colorCount() == 2
                              ? image.colorTable()
                              : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        conv = img.format() == QImage::Format_Mono && img.colorTable() == pal
                   ? std::move(img)
                   : img.convertToFormat(QImage::Format_Mono, pal, kNearest);
        break;
      }
      case pf4bit: {
        // Callers steer this through palette4: SetPixelFormat clears it to get the default
        // colours, and LoadFromStream fills it before storing.
        const QList<QRgb> pal = palette4.size() == 16 ? palette4 : VgaPalette();
        QImage idx = img.format() == QImage::Format_Indexed8 && img.colorTable() == pal
                         ? img
                         : img.convertToFormat(QImage::Format_Indexed8, pal, kNearest);
        // Qt reports a failed allocation as a null image. Testing before the fields change leaves
        // the old pixels and palette in place.
        if (idx.isNull()) throw EOutOfMemory(msg::OutOfMemory);
        palette4 = pal;
        width4 = idx.width();
        height4 = idx.height();
        const int stride = Stride4(width4);
        // Zero filling is required, because the loop ORs two pixels into each byte: indices 10 and
        // 11 become 0xAB. It also keeps the row padding at zero.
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
        // An indexed image brings its own palette along. Other images are matched to the palette
        // the bitmap has, and if there is none Qt chooses one.
        if (img.format() == QImage::Format_Indexed8) conv = std::move(img);
        else if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0)
          conv = img.convertToFormat(QImage::Format_Indexed8, image.colorTable(), kNearest);
        else conv = img.convertToFormat(QImage::Format_Indexed8, kNearest);
        break;
      }
      default: {
        // A converted image is a new one: Qt's conversion in place keeps the
        // old line length, which the bitmap's scan lines do not allow.
        const QImage::Format qtFormat = QtFormatOf(format);
        conv = img.format() == qtFormat ? std::move(img) : img.convertToFormat(qtFormat);
        break;
      }
    }
    if (conv.isNull()) throw EOutOfMemory(msg::OutOfMemory);
    // Unshared here when the caller handed its image over, so that the
    // resolution is set in place rather than on a copy of every pixel.
    SetScreenDpi(conv);
    image = std::move(conv);
  }
};

namespace {

// Connects a bitmap's canvas to its pixels: each drawing operation arrives as a callback that gets
// a painter, and the bitmap is notified afterwards.
class BitmapTarget : public TCanvasTarget {
 public:
  explicit BitmapTarget(TBitmap* b) : bitmap_(b) {}
  void Paint(const std::function<void(QPainter&)>& op) override {
    // Fetched anew for each operation, since loading or clearing the bitmap replaces the impl
    // object.
    TBitmapImpl* impl = bitmap_->Impl();
    if (impl->Empty()) return;
    if (impl->Paintable()) {
      QPainter p(&impl->image);
      if (p.isActive()) op(p);
    } else {
      // Palette formats are drawn on a 32-bit copy, which Store then maps back to the bitmap's
      // format, so a colour outside the palette ends up as its nearest entry.
      QImage work = impl->View().convertToFormat(QImage::Format_RGB32);
      SetScreenDpi(work);
      {
        // The inner block ends the painter before `work` is moved into Store; an image must not be
        // moved away while a painter is active on it.
        QPainter p(&work);
        if (p.isActive()) op(p);
      }
      impl->Store(std::move(work));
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
  // Not owned. The bitmap owns the canvas that draws through this target, so it has to outlive the
  // target.
  TBitmap* bitmap_;
};

}  // namespace

QImage BitmapImage(const TBitmap& bitmap) { return bitmap.Impl()->View(); }

// With adoptFormat the bitmap takes the format nearest to the image's own before storing; unlisted
// formats become pf32bit. Without it the image is converted to the format the bitmap already has.
void SetBitmapImage(TBitmap& bitmap, QImage image, bool adoptFormat) {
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
  impl->Store(std::move(image));
  bitmap.NotifyChanged();
}

FOLIAN_IMPLEMENT_CLASS(TBitmap, TGraphic, nullptr)

TBitmap::TBitmap() : impl_(std::make_unique<TBitmapImpl>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TPersistent* source) {
  if (!source) {
    // Resets format and palette along with the pixels; the transparency settings stay.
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
  // Comes after the pixels and the transparent colour are in place, because it calls Changed
  // itself when the flag differs and a handler may then read the bitmap.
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
  // The new area starts white and the old pixels are copied to the top left, so growing adds white
  // at the right and bottom and shrinking crops there. Store then converts the 32-bit result back
  // to the bitmap's format.
  QImage fresh = NewImage(width, height, QImage::Format_RGB32);
  fresh.fill(Qt::white);
  const QImage old = impl_->View();
  if (!old.isNull()) {
    QPainter p(&fresh);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, old);
  }
  impl_->Store(std::move(fresh));
  Changed();
}

TPixelFormat TBitmap::GetPixelFormat() const { return impl_->format; }

void TBitmap::SetPixelFormat(TPixelFormat v) {
  if (v == impl_->format) return;
  // Taken before the format changes, because View reads the storage that the current format
  // selects. The old image and palette are then cleared so that Store does not reuse their colours
  // for the new format.
  QImage old = impl_->View();
  impl_->format = v;
  impl_->image = QImage();
  impl_->palette4.clear();
  impl_->Store(std::move(old));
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

// Gives direct access to the stored row, with row 0 at the top. The pointer holds until the pixels
// are replaced, for instance by resizing or a format change, and writing through it does not call
// Changed.
void* TBitmap::ScanLine(Integer row) {
  if (row < 0 || row >= GetHeight()) throw EInvalidGraphicOperation(msg::ScanLineOutOfRange);
  if (impl_->format == pf4bit)
    return impl_->packed.data() + static_cast<size_t>(row) * TBitmapImpl::Stride4(impl_->width4);
  return impl_->image.scanLine(row);
}

TColor TBitmap::GetTransparentColor() const {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (GetEmpty()) return clDefault;
  // The automatic colour is the bottom left pixel, looked up on each call, so it follows changes
  // to the picture.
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
  // Keeps mode and colour in step. If the mode later returns to fixed, the corner pixel still
  // decides until a colour is set.
  if (v == tmAuto) transparentColor_ = clDefault;
  Changed();
}

// Turns the bitmap into a one-bit mask: white where a pixel has the given colour, black elsewhere.
// An empty bitmap keeps its format.
void TBitmap::Mask(TColor transparentColor) {
  if (GetEmpty()) return;
  // The top byte is cut off on both sides of the comparison, so only red, green and blue decide.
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
  // With no old image Store assumes a black and white palette. That equals the mask's table, so
  // the bits are taken over without conversion.
  impl_->image = QImage();
  impl_->Store(std::move(mask));
  Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) {
  if (GetEmpty()) return;
  QImage img = impl_->View();
  // A rectangle with swapped edges asks for a mirrored picture. Left 100 and Right 20 give a
  // target starting at 20 and 80 wide, with the image flipped horizontally below.
  const QRect target(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                     QSize(std::abs(r.Right - r.Left), std::abs(r.Bottom - r.Top)));
  if (r.Right < r.Left || r.Bottom < r.Top) img = img.mirrored(r.Right < r.Left, r.Bottom < r.Top);
  if (GetTransparent()) {
    // Pixels of the transparent colour get alpha 0 in a copy, and the rest is drawn over the
    // canvas. The canvas's copy mode plays no part on this path.
    const QRgb key = ToQColor(GetTransparentColor()).rgb() & 0xFFFFFF;
    QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(a.scanLine(y));
      for (int x = 0; x < a.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    CanvasPaint(canvas, [a, target](QPainter& p) {
      // Without smoothing, stretching does not blend edge pixels with the cut-out ones.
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

// Checks the headers, reads the file image into one buffer, decodes it and only then replaces
// impl_, so a load that fails leaves the present picture untouched.
void TBitmap::LoadFromStream(TStream& stream) {
  const Int64 start = stream.GetPosition();
  const Int64 avail = stream.GetSize() - start;
  // 18 bytes are the 14-byte file header and the size field that opens the info header.
  if (start < 0 || avail < 18) InvalidBitmap();
  std::vector<uchar> head(18);
  ReadExact(stream, head.data(), 18, InvalidBitmap);
  if (head[0] != 'B' || head[1] != 'M') InvalidBitmap();
  const uint64_t offBits = LoadLE32(head.data() + 10);
  const uint32_t hs = LoadLE32(head.data() + 14);
  if (hs < 12 || hs > 124 || 14ull + hs > static_cast<uint64_t>(avail)) InvalidBitmap();
  // The header and up to 12 more bytes (the masks that may follow it).
  const uint64_t have = hs + std::min<uint64_t>(12, static_cast<uint64_t>(avail) - 14 - hs);
  // A 40-byte header with enough data behind it gives have = 52 and a buffer of 66 bytes. 18 of
  // them are already read, so 48 remain, which is have - 4.
  head.resize(14 + have);
  ReadExact(stream, head.data() + 18, static_cast<Int64>(have - 4), InvalidBitmap);
  DibHeader h;
  if (!ParseDibHeader(head.data() + 14, have, false, h)) InvalidBitmap();
  uint64_t pixels = PixelBytes(h);
  if (offBits < 14 + hs + h.TablesSize() || offBits > static_cast<uint64_t>(avail)) InvalidBitmap();
  // Run-length data has no size that follows from the dimensions; if the header gives none,
  // everything up to the end of the stream is taken.
  if ((h.compression == BI_RLE8 || h.compression == BI_RLE4) && pixels == 0) pixels = avail - offBits;
  // offBits is known not to exceed avail, so the subtraction cannot wrap, whereas adding pixels to
  // offBits could.
  if (pixels > static_cast<uint64_t>(avail) - offBits) InvalidBitmap();
  const uint64_t total = offBits + pixels;
  std::vector<uchar> file;
  try {
    // The header read may reach past the pixels: a 1 by 1 image of 24 bits ends at byte 58, while
    // up to 66 bytes were read.
    file.resize(std::max<uint64_t>(total, head.size()));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(msg::OutOfMemory);
  }
  std::memcpy(file.data(), head.data(), head.size());
  if (total > head.size())
    ReadExact(stream, file.data() + head.size(), static_cast<Int64>(total - head.size()), InvalidBitmap);
  DibImage dib;
  if (!DecodeDib(file.data() + 14, total - 14, offBits - 14, false, dib)) InvalidBitmap();
  // Puts the stream just behind the image, also when the header read went further, so that a
  // caller can go on reading what follows.
  stream.SetPosition(start + static_cast<Int64>(total));
  auto fresh = std::make_unique<TBitmapImpl>();
  fresh->format = dib.format;
  // Set before Store, which then finds a sixteen-colour table equal to the image's and packs the
  // indices without recolouring.
  if (dib.format == pf4bit) fresh->palette4 = dib.image.colorTable();
  fresh->Store(std::move(dib.image));
  impl_ = std::move(fresh);
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
  // Nothing is written for an empty bitmap. WriteData then records length 0, which ReadData turns
  // back into an empty bitmap.
  if (GetEmpty()) return;
  const TPixelFormat f = impl_->format;
  const int bits = f == pfDevice || f == pfCustom ? 24 : (f == pf15bit ? 16 : PixelFormatBits(f));
  QImage img = impl_->View();
  if (bits == 24 && img.format() != QImage::Format_BGR888) img = img.convertToFormat(QImage::Format_BGR888);
  const int w = img.width(), h = img.height();
  // Rows are padded to 4 bytes: 5 pixels of 24 bits use 15 bytes and take 16.
  const uint32_t stride = static_cast<uint32_t>((static_cast<uint64_t>(w) * bits + 31) / 32 * 4);
  QList<QRgb> pal;
  if (bits <= 8) {
    pal = img.colorTable();
    if (pal.size() > (1 << bits)) pal.resize(1 << bits);
  }
  // A 16-bit BMP without masks means 5-5-5, so the 5-6-5 format has to state its three masks.
  const bool fields = f == pf16bit;
  const uint32_t tables = (fields ? 12 : 0) + static_cast<uint32_t>(pal.size()) * 4;
  // File header, info header, then masks or palette: 256 colours give 54 + 1024 = 1078.
  const uint32_t offBits = 14 + 40 + tables;
  const uint64_t fileSize = offBits + static_cast<uint64_t>(stride) * h;
  std::string out;
  out.reserve(offBits);
  out += "BM";
  // The field has 32 bits, so a larger size is capped rather than wrapped.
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
  // BMP palette entries are blue, green, red and a zero byte.
  for (QRgb c : pal) {
    out += static_cast<char>(qBlue(c));
    out += static_cast<char>(qGreen(c));
    out += static_cast<char>(qRed(c));
    out += '\0';
  }
  stream.WriteBuffer(out.data(), static_cast<Int64>(out.size()));
  std::vector<uchar> line(stride, 0);
  const size_t used = (static_cast<size_t>(w) * bits + 7) / 8;
  // A positive height in the header means bottom-up rows, so the last row is written first.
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
    } else if (bits == 16) {
      // 5-5-5 and 5-6-5 pixels are host-order words in memory, little-endian in the file.
      const auto* src = reinterpret_cast<const uint16_t*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) StoreLE16(line.data() + 2 * x, src[x]);
    } else {
      // Rows of 1, 8 and 24 bits already have the file's byte order. Only the used bytes are
      // copied, which leaves the padding at zero.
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
  const uint32_t n = LoadLE32(len);
  const Int64 remaining = stream.GetSize() - stream.GetPosition();
  if (n > static_cast<uint64_t>(std::max<Int64>(0, remaining))) InvalidBitmap();
  // Length 0 stands for an empty bitmap and is handled here, because LoadFromStream rejects
  // anything shorter than its headers.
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
