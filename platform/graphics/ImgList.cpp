/*
 * Cuts bitmaps into images of one fixed size, turns mask or key-colour pixels transparent, and
 * paints the results onto canvases in full colour, in grey or as a black and white mask. Adding
 * goes through PixelsOf, which brings the source to the list's size, and ends in a premultiplied
 * copy held by TImageListData. Edits to the images finish with Change, which tells the registered
 * links first and the list's own handler last. List and links point at each other without owning,
 * so each one's destructor undoes the tie on the other side.
 */
#include "platform/graphics/ImgList.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/internal/CanvasQt.h"

// Each image is kept with its transparency as a premultiplied ARGB image of
// the list's size.
class TImageListData {
 public:
  std::vector<QImage> Images;
};

TChangeLink::~TChangeLink() {
  // Takes the link out of the list, which would otherwise keep a pointer to a destroyed object and
  // call it on the next change.
  if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (onChange_) onChange_(sender_);
}

FOLIAN_IMPLEMENT_CLASS(TCustomImageList, TComponent, [](TClassBuilder<TCustomImageList>& b) {
  // The defaults repeat the starting values of height_ and width_ in the header; the two places
  // have to agree.
  b.Property("Height", &TCustomImageList::GetHeight, &TCustomImageList::SetHeight).Default(16);
  b.Property("Width", &TCustomImageList::GetWidth, &TCustomImageList::SetWidth).Default(16);
  b.Property("OnChange", &TCustomImageList::GetOnChange, &TCustomImageList::SetOnChange);
})
FOLIAN_IMPLEMENT_CLASS(TImageList, TCustomImageList, nullptr)

namespace {

// Registers the class during static initialisation; the comma expression merely gives the constant
// a value.
const bool imageListRegistered = (RegisterClasses({TImageList::StaticClass()}), true);

// The pixels of a bitmap as 32-bit RGB, cut or padded (transparent) to w x h.
QImage PixelsOf(TBitmap* bitmap, int w, int h) {
  QImage out(w, h, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  if (!bitmap || bitmap->GetEmpty()) return out;
  const QImage source = CanvasPixels(*bitmap->GetCanvas()).convertToFormat(QImage::Format_ARGB32);
  QPainter p(&out);
  // Source mode copies the pixels with their alpha instead of blending them. A 20 x 10 bitmap put
  // into 16 x 16 fills 16 columns and 10 rows; the lower 6 rows stay transparent.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, source, 0, 0, std::min(w, source.width()), std::min(h, source.height()));
  return out;
}

// The colour of a pixel without its alpha, in TColor's byte order.
TColor ColorOf(QRgb rgb) { return FromQRgb(rgb) & 0xFFFFFF; }

}  // namespace

TCustomImageList::TCustomImageList(TComponent* owner)
    : TComponent(owner), data_(std::make_unique<TImageListData>()) {}

TCustomImageList::~TCustomImageList() {
  // Links may outlive the list; with a null sender their destructors no longer call into it.
  for (TChangeLink* link : links_) link->SetSender(nullptr);
}

void TCustomImageList::SetWidth(Integer v) {
  v = std::max<Integer>(1, v);
  if (v == width_) return;
  width_ = v;
  // The stored images have the old width, while GetMask reads width_ x height_ pixels from each,
  // so they can't stay. Setting the present width again returns earlier and keeps them.
  data_->Images.clear();
  Change();
}

void TCustomImageList::SetHeight(Integer v) {
  v = std::max<Integer>(1, v);
  if (v == height_) return;
  height_ = v;
  data_->Images.clear();
  Change();
}

Integer TCustomImageList::GetCount() const { return static_cast<Integer>(data_->Images.size()); }

Integer TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  QImage pixels = PixelsOf(image, width_, height_);
  // The alpha test leaves out the padding of a mask smaller than the list's size: there the
  // image's own pixels stay. A null image still adds an entry, wholly transparent.
  if (mask && !mask->GetEmpty()) {
    const QImage m = PixelsOf(mask, width_, height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (qAlpha(m.pixel(x, y)) != 0 && (ColorOf(m.pixel(x, y)) & 0xFFFFFF) == 0xFFFFFF)
          pixels.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  data_->Images.push_back(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  Change();
  return GetCount() - 1;
}

Integer TCustomImageList::AddMasked(TBitmap* image, TColor transparent) {
  QImage pixels = PixelsOf(image, width_, height_);
  // Both sides are compared on their low 24 bits, so neither the key's top byte nor a pixel's
  // alpha affects the match.
  const TColor key = transparent & 0xFFFFFF;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (ColorOf(pixels.pixel(x, y)) == key) pixels.setPixel(x, y, qRgba(0, 0, 0, 0));
  data_->Images.push_back(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  Change();
  return GetCount() - 1;
}

Integer TCustomImageList::AddStripMasked(TBitmap* strip, TColor transparent) {
  if (!strip || strip->GetEmpty()) return -1;
  const QImage all = PixelsOf(strip, strip->GetWidth(), strip->GetHeight());
  const TColor key = transparent & 0xFFFFFF;
  Integer first = -1;
  // Only whole images are taken: with a width of 16, a 40 pixel strip gives two and its last 8
  // columns are dropped. Rows missing from a low strip stay transparent.
  for (int left = 0; left + width_ <= all.width(); left += width_) {
    QImage pixels(width_, height_, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    for (int y = 0; y < std::min(height_, all.height()); ++y)
      for (int x = 0; x < width_; ++x) {
        const QRgb rgb = all.pixel(left + x, y);
        pixels.setPixel(x, y, ColorOf(rgb) == key ? qRgba(0, 0, 0, 0) : rgb);
      }
    data_->Images.push_back(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    if (first < 0) first = GetCount() - 1;
  }
  // One notification serves the whole strip. The answer is the index of its first image, or -1
  // when the strip is narrower than one image.
  Change();
  return first;
}

void TCustomImageList::Delete(Integer index) {
  if (index < 0 || index >= GetCount()) return;
  // Later images move down by one: after deleting 1, the former 2 answers to 1.
  data_->Images.erase(data_->Images.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  if (data_->Images.empty()) return;
  data_->Images.clear();
  Change();
}

void TCustomImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled) const {
  if (!canvas || index < 0 || index >= GetCount()) return;
  QImage image = data_->Images[static_cast<size_t>(index)];
  if (!enabled) {
    // Grey and lighter: each pixel's luminance pulled halfway to white.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int py = 0; py < image.height(); ++py)
      for (int px = 0; px < image.width(); ++px) {
        const QRgb rgb = image.pixel(px, py);
        // Black (0) becomes 127 and white stays 255, so the result lies in the upper half of the
        // range. Alpha is carried over unchanged, and the stored image isn't touched, as this
        // works on a copy.
        const int grey = (qGray(rgb) + 255) / 2;
        image.setPixel(px, py, qRgba(grey, grey, grey, qAlpha(rgb)));
      }
  }
  CanvasPaint(*canvas, [image, x, y](QPainter& p) { p.drawImage(x, y, image); });
}

void TCustomImageList::GetBitmap(Integer index, TBitmap* image) const {
  if (!image) return;
  // The size is set before the index is checked, so a bad index still resizes the bitmap.
  image->SetSize(width_, height_);
  if (index < 0 || index >= GetCount()) return;
  Draw(image->GetCanvas(), 0, 0, index, true);
}

void TCustomImageList::GetMask(Integer index, TBitmap* mask) const {
  if (!mask) return;
  mask->SetSize(width_, height_);
  QImage m(width_, height_, QImage::Format_RGB32);
  // White is the background, so an index outside the list gives an all-white mask. Partly
  // transparent pixels count as image and turn black.
  m.fill(Qt::white);
  if (index >= 0 && index < GetCount()) {
    const QImage& image = data_->Images[static_cast<size_t>(index)];
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (qAlpha(image.pixel(x, y)) != 0) m.setPixel(x, y, qRgb(0, 0, 0));
  }
  CanvasPaint(*mask->GetCanvas(), [m](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m);
  });
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
  // Registering a link twice has no effect, so it is told once per change.
  if (!link || std::find(links_.begin(), links_.end(), link) != links_.end()) return;
  link->SetSender(this);
  links_.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  const auto it = std::find(links_.begin(), links_.end(), link);
  if (it == links_.end()) return;
  links_.erase(it);
  link->SetSender(nullptr);
}

void TCustomImageList::Change() {
  // A link may unregister itself (or another) while it is told.
  const std::vector<TChangeLink*> links = links_;
  // The search in the live list skips links that an earlier handler removed, whose objects may be
  // gone by now. Links added meanwhile aren't in the copy and hear of the next change.
  for (TChangeLink* link : links)
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->Change();
  if (onChange_) onChange_(this);
}
