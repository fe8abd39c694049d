// Icons, metafiles (with the canvas that records them) and pictures.
#include <QBuffer>
#include <QPicture>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/core/Conversions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtti/Filer.h"
#include "platform/internal/BitmapsPrivate.h"
#include "platform/internal/CanvasQt.h"

namespace {

// ReadExact takes this as its failure callback, so a short read ends in the same exception as a
// malformed header.
[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(msg::InvalidIcon); }

}  // namespace

// ---- TIcon -------------------------------------------------------------------------------

class TIconImpl {
 public:
  // Only the entry chosen by LoadFromStream is decoded here; drawing, the size and GetEmpty all go
  // by it.
  QImage image;      // ARGB32
  std::string data;  // the .ico file
};

FOLIAN_IMPLEMENT_CLASS(TIcon, TGraphic, nullptr)

TIcon::TIcon() : impl_(std::make_unique<TIconImpl>()) {}
TIcon::~TIcon() = default;

// The decoded image and the file bytes are copied together, so the copy draws and saves like its
// source. A null source empties the icon, and a source that is not an icon is left to the base
// class.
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
  // The paint operation holds its own QImage, because a metafile recorder stores the operation and
  // replays it later, when this icon may have changed or gone.
  const QImage img = impl_->image;
  // A reversed rectangle is turned the right way round, so the icon is drawn unmirrored.
  const QRect target = QRect(QPoint(r.Left, r.Top), QSize(r.Right - r.Left, r.Bottom - r.Top)).normalized();
  CanvasPaint(canvas, [img, target](QPainter& p) {
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(target, img);
  });
}

// Reads the rest of the stream as one .ico file, picks a single entry from its directory and
// decodes that to ARGB32. The members are set only at the very end, so a file that is refused
// leaves the previous icon in place.
void TIcon::LoadFromStream(TStream& stream) {
  const Int64 avail = stream.GetSize() - stream.GetPosition();
  // Six bytes are the fixed header. The upper limit also keeps an entry's size within the int that
  // QImage::fromData is given below.
  if (avail < 6 || avail > (Int64{1} << 30)) InvalidIcon();
  std::string file(static_cast<size_t>(avail), '\0');
  ReadExact(stream, file.data(), avail, InvalidIcon);
  const auto* p = reinterpret_cast<const uchar*>(file.data());
  const uint64_t n = file.size();
  // The first word of an icon file is zero and the second is 1 for icons; cursor files carry 2
  // there and are refused.
  if (LoadLE16(p) != 0 || LoadLE16(p + 2) != 1) InvalidIcon();
  const uint32_t count = LoadLE16(p + 4);
  // The whole directory of 16-byte entries must be present before the loop reads it: two entries
  // need 6 + 32 = 38 bytes.
  if (count == 0 || 6 + 16ull * count > n) InvalidIcon();
  // The largest entry, the deepest of equal sizes.
  int best = -1;
  uint64_t bestArea = 0;
  uint32_t bestBits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uchar* e = p + 6 + 16 * i;
    // The directory has one byte for each dimension, and a zero stands for 256.
    const uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const uint32_t bits = LoadLE16(e + 6);
    const uint32_t size = LoadLE32(e + 8), offset = LoadLE32(e + 12);
    // The offset is tested first so that n - offset cannot wrap below zero. At least 8 bytes are
    // required because the PNG signature is compared without another length test. One bad entry
    // refuses the whole file, even if it would not have been chosen.
    if (offset > n || size > n - offset || size < 8) InvalidIcon();
    // With 32x32 at 8 bits, 32x32 at 32 bits and 16x16 at 32 bits, the second wins: its area of
    // 1024 ties with the first and its depth is greater. An exact tie keeps the earlier entry.
    if (best < 0 || w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
      best = static_cast<int>(i);
      bestArea = w * h;
      bestBits = bits;
    }
  }
  const uchar* e = p + 6 + 16 * best;
  const uchar* img = p + LoadLE32(e + 12);
  const uint64_t size = LoadLE32(e + 8);
  QImage out;
  static const uchar pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(img, pngSig, 8) == 0) {
    // PNG entries carry their size in the IHDR chunk; check it before decoding.
    if (size < 24 || LoadLE32(img + 12) != 0x52444849u) InvalidIcon();  // "IHDR"
    if (!SizeAllowed(LoadBE32(img + 16), LoadBE32(img + 20))) InvalidIcon();
    EnsureGuiSystem();
    out = QImage::fromData(img, static_cast<int>(size), "PNG").convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) InvalidIcon();
  } else {
    DibImage dib;
    DibHeader h;
    if (!ParseDibHeader(img, size, true, h)) InvalidIcon();
    // An icon's bitmap has no file header in front of it, so the pixels start right after the info
    // header and its tables.
    const uint64_t pixelOffset = h.headerSize + h.TablesSize();
    if (!DecodeDib(img, size, pixelOffset, true, dib)) InvalidIcon();
    out = dib.image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) InvalidIcon();
    // A 32-bit image may have an alpha channel that is zero throughout. That counts as having no
    // alpha, and the mask then decides; otherwise the whole icon would be invisible.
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
    // Mask rows hold one bit per pixel and are padded to 32 bits: a width of 48 gives (48 + 31) /
    // 32 * 4 = 8 bytes a row, so 48 rows take 384 bytes.
    const uint64_t maskBytes = maskStride * h.height;
    // Testing dib.end first keeps the subtraction from wrapping. A missing mask is accepted only
    // when the image has alpha of its own.
    const bool haveMask = dib.end <= size && maskBytes <= size - dib.end;
    if (!haveMask && !hasAlpha) InvalidIcon();
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      // Mask rows are stored bottom-up, so the top image row reads the last mask row.
      const uchar* mrow = haveMask ? img + dib.end + maskStride * (h.height - 1 - y) : nullptr;
      for (int x = 0; x < out.width(); ++x) {
        if (hasAlpha) continue;
        // The highest bit is the leftmost pixel: x = 10 looks at byte 1 with the mask 0x80 >> 2 =
        // 0x20.
        const bool clear = mrow && (mrow[x / 8] & (0x80 >> (x % 8)));
        // See-through pixels become fully transparent black; the rest get alpha 255, since without
        // an alpha channel theirs means nothing.
        row[x] = clear ? 0 : (row[x] | 0xFF000000u);
      }
    }
  }
  impl_->image = out;
  impl_->data = std::move(file);
  Changed();
}

// The loaded file is written back byte for byte, with the entries that were not decoded too. An
// icon without data writes nothing.
void TIcon::SaveToStream(TStream& stream) {
  if (!impl_->data.empty()) stream.WriteBuffer(impl_->data.data(), static_cast<Int64>(impl_->data.size()));
}

// ---- TMetafile, TMetafileCanvas ----------------------------------------------------------

using TPaintOp = std::function<void(QPainter&)>;

// A metafile is a list of paint operations in the pixels of the recording, with a frame size in
// the same units. Sizes are converted only when they are read or set.
class TMetafileImpl {
 public:
  // The list is const and shared: copies of a metafile, recorded drawings and continued recordings
  // hold the same one, and a new recording replaces the pointer and leaves the list as it is.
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
// Converts recording pixels to screen pixels: a frame 600 wide recorded at 300 dpi is 600 * 96 /
// 300 = 192 on a 96 dpi screen. The setters apply the inverse and clamp negative results to zero.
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
// The unit is a hundredth of a millimetre, 2540 to the inch: 600 pixels at 300 dpi give 5080,
// which is 50.8 mm.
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

// The sizes are taken as pixels at the given resolution, without conversion. A resolution of zero
// or less is stored as 0, which makes Dpi() use the screen's.
void TMetafile::SetFrame(Integer aWidth, Integer aHeight, Integer aPixelsPerInch) {
  impl_->dpi = std::max(0, aPixelsPerInch);
  impl_->frameWidth = std::max(0, aWidth);
  impl_->frameHeight = std::max(0, aHeight);
  Changed();
}

void TMetafile::Clear() {
  *impl_ = TMetafileImpl{};
  Changed();
}

void TMetafile::Draw(TCanvas& canvas, const TRect& r) {
  if (GetEmpty()) return;
  // Holding the shared list keeps the operations alive if the drawing is itself recorded and this
  // metafile is later cleared or replaced.
  const auto ops = impl_->ops;
  const double fw = impl_->frameWidth, fh = impl_->frameHeight;
  const QRect target(QPoint(r.Left, r.Top), QSize(r.Right - r.Left, r.Bottom - r.Top));
  CanvasPaint(canvas, [ops, fw, fh, target](QPainter& p) {
    p.translate(target.left(), target.top());
    // A 400x200 frame drawn into a 200x100 rectangle is scaled by 0.5 both ways. Without a frame
    // there is nothing to divide by, and the operations run at their recorded size.
    if (fw > 0 && fh > 0) p.scale(target.width() / fw, target.height() / fh);
    for (const TPaintOp& op : *ops) op(p);
  });
}

void TMetafile::LoadFromStream(TStream&) { throw EInvalidGraphic(msg::InvalidMetafile); }

void TMetafile::SaveToStream(TStream&) { throw EInvalidGraphicOperation(msg::MetafileNotSaved); }

// A canvas target that stores each paint operation instead of running it, and answers capability
// queries with the values it was given. What an operation captures must therefore stay valid until
// it is replayed.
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
  // A reference canvas lends its resolution and page size, so that code measuring the canvas sees
  // that device; otherwise the screen's resolution is used with a size of 0.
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

// Both constructors end here. The metafile's earlier content goes in as the first operation,
// before the canvas is attached, so new drawing lands on top of it.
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
    // Content recorded at 96 dpi and continued at 300 dpi is enlarged by 300 / 96 = 3.125. The
    // save and restore around it keep that scale off the operations that follow.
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

// The metafile receives the recording only here; while the canvas exists it still shows its former
// content. The canvas has to be destroyed before the metafile is drawn or copied with the new
// drawing.
TMetafileCanvas::~TMetafileCanvas() {
  if (!metafile_) return;
  try {
    TMetafileImpl* m = metafile_->Impl();
    // Read before the new resolution is stored, since the frame conversion below needs the old
    // one.
    const Integer oldDpi = m->Dpi();
    const Integer dpi = recorder_->Caps().DpiY;
    auto ops = std::make_shared<std::vector<TPaintOp>>(std::move(recorder_->ops));
    // A frame set beforehand keeps its physical size: 960 pixels at 96 dpi become 3000 at 300 dpi.
    if (m->frameWidth > 0 && m->frameHeight > 0) {
      m->frameWidth = MulDiv(m->frameWidth, dpi, oldDpi);
      m->frameHeight = MulDiv(m->frameHeight, dpi, oldDpi);
    } else {
      // The extent of what was drawn.
      EnsureGuiSystem();
      // The operations are replayed into a QPicture just to learn their bounding rectangle.
      QPicture pic;
      {
        QPainter p(&pic);
        for (const TPaintOp& op : *ops) op(p);
      }
      const QRect b = pic.boundingRect();
      // QRect::right() is the last pixel inside, hence the 1. The frame is measured from the
      // origin, so drawing that covers x = 10 to 109 gives a width of 110, left margin included.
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

// The lock guards the format list, which is searched from front to back, so the order of entries
// decides which class wins.
struct GraphicRegistry {
  std::mutex lock;
  std::vector<FileFormat> formats;
};

// The registry is built once, on first use, and never freed, so it stays usable while other static
// objects are being destroyed.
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

// The new object stays owned by obj until the cast has succeeded, so one that is not a graphic is
// freed when the exception leaves.
std::unique_ptr<TGraphic> NewGraphic(TClass c) {
  std::unique_ptr<TPersistent> obj(c->Create(nullptr));
  auto* g = dynamic_cast<TGraphic*>(obj.get());
  if (!g) throw EInvalidGraphic(Format(msg::UnknownPictureClass, {c->ClassName()}));
  obj.release();
  return std::unique_ptr<TGraphic>(g);
}

}  // namespace

// The extension is stored in lower case without its leading dot, so ".BMP" and "bmp" are the same.
// A class that does not descend from TGraphic is silently ignored.
void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TClass graphicClass) {
  if (!graphicClass || !graphicClass->InheritsFrom(TGraphic::StaticClass())) return;
  GraphicRegistry& r = Graphics();
  std::lock_guard<std::mutex> g(r.lock);
  std::string ext = LowerCase(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // Inserted at the front, so a later registration takes precedence over an earlier one for the
  // same extension.
  r.formats.insert(r.formats.begin(), FileFormat{ext, description, graphicClass});
  RegisterClass(graphicClass);
}

// Removes all entries of exactly this class, whatever their extension; entries of its descendants
// stay.
void TPicture::UnregisterGraphicClass(TClass graphicClass) {
  GraphicRegistry& r = Graphics();
  std::lock_guard<std::mutex> g(r.lock);
  std::erase_if(r.formats, [&](const FileFormat& f) { return f.graphicClass == graphicClass; });
}

TClass TPicture::GraphicClassOfExtension(const std::string& extension) {
  GraphicRegistry& r = Graphics();
  std::lock_guard<std::mutex> g(r.lock);
  std::string ext = LowerCase(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const FileFormat& f : r.formats)
    if (f.extension == ext) return f.graphicClass;
  return nullptr;
}

// Registered formats are searched first, ignoring case, then the general class registry, from
// which only concrete graphic classes are accepted. The lock is released before that second
// search.
TClass TPicture::GraphicClassNamed(const std::string& className) {
  GraphicRegistry& r = Graphics();
  {
    std::lock_guard<std::mutex> g(r.lock);
    for (const FileFormat& f : r.formats)
      if (SameText(f.graphicClass->ClassName(), className)) return f.graphicClass;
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

// Replacements of the graphic come through here: the picture takes ownership, passes the graphic's
// later changes on to its own OnChange, and reports one change for the swap. The handler is
// attached after loading or copying, so that work is not reported separately.
void TPicture::TakeGraphic(std::unique_ptr<TGraphic> g) {
  graphic_ = std::move(g);
  if (graphic_) graphic_->SetOnChange([this](TObject*) { Changed(); });
  Changed();
}

// The picture keeps a copy of the same class, and the caller still owns its graphic. The copy is
// complete before the old graphic is let go, so an exception leaves the picture as it was.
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

// Asking for a bitmap when the picture holds something else discards that graphic and puts in an
// empty bitmap; nothing is converted. GetIcon and GetMetafile do likewise.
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
  // A dot before the last slash belongs to a directory: "/a.b/pic" has no extension, while
  // "/a.b/pic.v2.jpg" gives "jpg".
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : fileName.substr(dot + 1);
  TClass c = GraphicClassOfExtension(ext);
  if (!c) throw EInvalidGraphic(Format(msg::UnknownExtension, {ext}));
  // Loading goes into a separate graphic, so a file that fails to load leaves the current one
  // untouched.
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
    // The cast only satisfies SetGraphic's parameter: it reads from the graphic to make its copy.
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

// The data is written only when there is a graphic.
void TPicture::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
      graphic_ != nullptr);
}

// The layout is a length byte, that many bytes of class name, then the graphic's own data. A
// length of zero clears the picture, and an unknown class raises before the current graphic is
// replaced.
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
  // The length must fit the single byte in front of the name.
  if (name.size() > 255) name.resize(255);
  const uchar len = static_cast<uchar>(name.size());
  stream.WriteBuffer(&len, 1);
  if (!name.empty()) stream.WriteBuffer(name.data(), static_cast<Int64>(name.size()));
  if (graphic_) graphic_->WriteData(stream);
}
