/*
 * Turns a picture draw command into page operators and, for a picture not yet in the document, an
 * image object. Render has NameImage pick a name and a predicted object number, takes the bitmap
 * into a TppPDFXObject, writes the operators, hands the object to the registry and ends with
 * ListImage. The object borrows the draw command and usually its bitmap until Body encodes them,
 * so both must live until then. Name, object number and page travel through these steps in one
 * TppPDFImage record, which the image manager keeps for later drawings.
 */
#include "report/output/pdf/ppPDFImage.h"

#include <algorithm>
#include <functional>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/GuiSystem.h"
#include "platform/io/Streams.h"
#include "report/model/settings/ppPDFSettings.h"
#include "report/model/types/ppUtils.h"
#include "report/output/pages/ppDrwCmd.h"
#include "report/output/pdf/ppPDFShapes.h"
#include "report/output/pdf/ppPDFUtils.h"

namespace {
// 25400 microns are one inch, hence 72 points. The parameter is a double so that callers can pass
// sums that might not fit an Integer.
double Pts(double aMicrons) { return TppPDFUtils::MicronsToPoints(aMicrons); }

double Round2(double aValue) { return TppPDFUtils::RoundTo(aValue, -2); }

// The bitmap an image object encodes: the picture's own bitmap, the draw
// command's bitmap of another graphic, or a metafile drawn onto a new one.
struct TSourceBitmap {
  // Points into Owned, or at a bitmap that belongs to the draw command's side when Owned is empty.
  // Null means there is nothing to encode.
  TBitmap* Bitmap = nullptr;
  std::unique_ptr<TBitmap> Owned;
};

// Answers a null Bitmap instead of raising, both for an empty graphic and for a metafile that
// fails twice; the TppPDFXObject constructor turns that into its exception.
TSourceBitmap SourceBitmap(TppDrawImage& aImage) {
  TSourceBitmap source;
  TGraphic* graphic = aImage.GetPicture()->GetGraphic();
  if (!graphic || graphic->GetEmpty()) return source;
  if (auto* metafile = dynamic_cast<TMetafile*>(graphic)) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    try {
      bitmap->SetSize(metafile->GetWidth(), metafile->GetHeight());
      bitmap->GetCanvas()->Draw(0, 0, metafile);
    } catch (const Exception&) {
      // Too large for a bitmap of its size: a quarter of it, stretched.
      const Integer width = static_cast<Integer>(Round(metafile->GetWidth() * 0.25));
      const Integer height = static_cast<Integer>(Round(metafile->GetHeight() * 0.25));
      try {
        bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(width, height);
        bitmap->GetCanvas()->StretchDraw(Rect(0, 0, width, height), metafile);
      } catch (const Exception&) {
        return source;  // no bitmap at all
      }
    }
    source.Owned = std::move(bitmap);
    source.Bitmap = source.Owned.get();
    return source;
  }
  source.Bitmap = aImage.GetDrawBitmap();
  return source;
}

bool IsBlackOrWhite(TColor aColor) { return aColor == 0x000000 || aColor == 0xFFFFFF; }

// For a 1-bit bitmap whose pixels are all black or white: the gray (0 black,
// 1 white) of bit value 0 and of bit value 1 (a value no pixel has keeps
// its own). False when some pixel has another colour.
bool MonochromeGrays(TBitmap& aBitmap, int& aGray0, int& aGray1) {
  aGray0 = 0;
  aGray1 = 1;
  bool found[2] = {false, false};
  const Integer width = aBitmap.GetWidth();
  // Looks up the colour of just the first pixel found for each bit value, and stops once both
  // values are known, so a typical bitmap is decided without a full scan.
  for (Integer y = 0; y < aBitmap.GetHeight() && !(found[0] && found[1]); ++y) {
    const auto* row = static_cast<const Byte*>(aBitmap.ScanLine(y));
    for (Integer x = 0; x < width && !(found[0] && found[1]); ++x) {
      // The leftmost pixel is the byte's highest bit: x = 10 reads row[1] shifted right by 5.
      const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
      if (found[bit]) continue;
      found[bit] = true;
      const TColor color = aBitmap.GetCanvas()->GetPixels(x, y);
      if (!IsBlackOrWhite(color)) return false;
      (bit == 0 ? aGray0 : aGray1) = color == 0xFFFFFF ? 1 : 0;
    }
  }
  return true;
}
}  // namespace

// ---- TppPDFImageManager ----------------------------------------------------------------

const TppPDFImage& TppPDFImageManager::Images(Integer aIndex) const {
  // Drawings of earlier pages are gone, so an index below first_ is refused just like one past the
  // end.
  if (aIndex < first_ || aIndex >= ImageCount()) {
    throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  }
  return images_[static_cast<size_t>(aIndex - first_)];
}

void TppPDFImageManager::AddImage(const TppPDFImage& aImage) {
  // The first drawing of another page drops the kept ones but moves first_ on by their number, so
  // numbering continues: after drawings 0 to 2 on one page, the next page's first is number 3.
  // lastObject_ is left alone here, which lets a name be re-used across pages.
  if (!images_.empty() && images_.back().PageNo != aImage.PageNo) {
    first_ += static_cast<Integer>(images_.size());
    images_.clear();
  }
  images_.push_back(aImage);
  lastObject_[aImage.Name] = aImage.ObjectNumber;
}

void TppPDFImageManager::Clear() {
  images_.clear();
  first_ = 0;
  lastObject_.clear();
}

bool TppPDFImageManager::ImageExists(const std::string& aName) const {
  return lastObject_.count(aName) > 0;
}

Integer TppPDFImageManager::GetObjectNumber(const std::string& aName) const {
  const auto found = lastObject_.find(aName);
  return found == lastObject_.end() ? 0 : found->second;
}

// ---- placement -------------------------------------------------------------------------

TppPDFImagePlacement ppPDFPlaceImage(double aPictureWidth, double aPictureHeight, Integer aLeft, Integer aTop,
                                     Integer aWidth, Integer aHeight, bool aCenter, bool aStretch,
                                     bool aMaintainAspectRatio, double aPageHeight) {
  const double pw = aPictureWidth;
  const double ph = aPictureHeight;
  const double w = Pts(aWidth);
  const double h = Pts(aHeight);
  const double l = Pts(aLeft);
  // The box's bottom edge. PDF measures y upwards from the page's bottom, while the command's top
  // counts downwards, hence the subtraction; the sum is made in double so that it cannot overflow
  // an Integer.
  const double b = Round2(aPageHeight - Pts(static_cast<double>(aTop) + aHeight));
  double sw = 0;
  double sh = 0;
  if (aMaintainAspectRatio) {
    // The smaller ratio makes the picture fit both ways: 200 x 100 points in a box of 100 x 100
    // gives k = 0.5, so 100 x 50. A picture without width or height gets 0 rather than a division
    // by zero.
    const double k = pw > 0 && ph > 0 ? std::min(w / pw, h / ph) : 0;
    sw = pw * k;
    sh = ph * k;
  }
  // Without stretching, the aspect ratio setting has no effect and the picture keeps its natural
  // size, even if it is larger than the box.
  if (!aStretch) {
    if (aCenter) return {l + w / 2 - pw / 2, b + h / 2 - ph / 2, pw, ph};
    return {l, Round2(aPageHeight - (Pts(aTop) + ph)), pw, ph};
  }
  if (!aMaintainAspectRatio) return {l, b, w, h};
  if (aCenter) return {l + w / 2 - sw / 2, b + h / 2 - sh / 2, sw, sh};
  // Touches the box's top: the 100 x 50 picture in a 100-point box starts 50 points above the
  // bottom.
  return {l, b + h - sh, sw, sh};
}

// ---- TppPDFXObject ---------------------------------------------------------------------

TppPDFXObject::TppPDFXObject(TppDrawImage* aDrawImage, TppCompressionLevel aLevel, bool aScaleImages)
    : drawImage_(aDrawImage), level_(aLevel), scaleImages_(aScaleImages) {
  TSourceBitmap source = SourceBitmap(*drawImage_);
  if (!source.Bitmap || source.Bitmap->GetEmpty()) {
    throw EInvalidGraphic("The picture \"" + drawImage_->GetImageName() + "\" cannot be converted to a bitmap.");
  }
  bitmap_ = source.Bitmap;
  // Moving the owner does not move the bitmap itself, so bitmap_ stays valid.
  ownBitmap_ = std::move(source.Owned);
}

TppPDFXObject::~TppPDFXObject() = default;

void TppPDFXObject::WriteObject(TStream& aStream, Integer aObjectNumber) {
  TppPDFObject::WriteObject(aStream, aObjectNumber);
  // A second call would find body_ already emptied and write an object without content, so it
  // raises instead.
  if (written_) throw EInvalidGraphic("The image object is written once only.");
  const std::string& body = Body();
  written_ = true;
  std::string& text = DeferredText();
  text.clear();
  AddLine(text, ObjectLine(aObjectNumber));
  text += body;
  // The text now lives in the deferred text; clearing alone would keep the capacity, and image
  // bodies can be large.
  body_.clear();
  body_.shrink_to_fit();
}

const std::string& TppPDFXObject::Body() {
  if (encoded_) return body_;
  TSourceBitmap source;
  source.Bitmap = bitmap_;
  // Ownership passes to the local, so a bitmap made for this object is freed when this call ends,
  // even by an exception. With bitmap_ cleared too, a call after a failed encoding raises instead
  // of using a bitmap that is gone.
  source.Owned = std::move(ownBitmap_);
  bitmap_ = nullptr;
  if (!source.Bitmap) throw EInvalidGraphic("The image object is written once only.");
  // A stretched picture larger than its box on the screen is reduced to
  // the box's screen size.
  const Integer boxWidth = TppPDFUtils::MicronsToScreenPixels(drawImage_->GetWidth());
  const Integer boxHeight = TppPDFUtils::MicronsToScreenPixels(drawImage_->GetHeight());
  // One side being too large is enough, and both sides then take the box's size: 200 x 50 pixels
  // in a 96 x 96 box become 96 x 96. The proportions come back on the page, because the placement
  // uses the original size.
  if (scaleImages_ && drawImage_->GetStretch() && boxWidth > 0 && boxHeight > 0 &&
      (boxWidth < source.Bitmap->GetWidth() || boxHeight < source.Bitmap->GetHeight())) {
    auto scaled = std::make_unique<TBitmap>();
    scaled->SetPixelFormat(pf24bit);
    scaled->SetSize(boxWidth, boxHeight);
    scaled->GetCanvas()->StretchDraw(Rect(0, 0, boxWidth, boxHeight), source.Bitmap);
    source.Owned = std::move(scaled);
    source.Bitmap = source.Owned.get();
  }
  Encode(*source.Bitmap);
  encoded_ = true;
  // From here on the caller may destroy the draw command; later calls are answered from body_.
  drawImage_ = nullptr;
  return body_;
}

void TppPDFXObject::Encode(TBitmap& aBitmap) {
  pixelWidth_ = aBitmap.GetWidth();
  pixelHeight_ = aBitmap.GetHeight();
  int gray0 = 0;
  int gray1 = 1;
  // A 1-bit bitmap with any other colour among its pixels fails the second test and is stored as
  // RGB, so its colours survive.
  monochrome_ = aBitmap.GetPixelFormat() == pf1bit && MonochromeGrays(aBitmap, gray0, gray1);

  TMemoryStream pixels;
  if (monochrome_) {
    // Rows of whole bytes as stored, re-mapped so that 0 is black.
    const size_t rowBytes = (static_cast<size_t>(pixelWidth_) + 7) / 8;
    std::string row(rowBytes, '\0');
    for (Integer y = 0; y < pixelHeight_; ++y) {
      const auto* line = static_cast<const Byte*>(aBitmap.ScanLine(y));
      for (size_t i = 0; i < rowBytes; ++i) {
        // With gray1 set the bits are taken as they are, with gray0 set they are inverted: gray0 =
        // 1 and gray1 = 0 turn 0xA0 into 0x5F. When both are set, every bit becomes 1, an
        // all-white picture.
        const Byte ones = gray1 ? line[i] : 0;
        const Byte zeros = gray0 ? static_cast<Byte>(~line[i]) : 0;
        row[i] = static_cast<char>(ones | zeros);
      }
      pixels.Write(row.data(), static_cast<Int64>(rowBytes));
    }
  } else {
    // Every other format as 8-bit RGB: blue, green, red reordered.
    std::unique_ptr<TBitmap> converted;
    TBitmap* rgb = &aBitmap;
    if (aBitmap.GetPixelFormat() != pf24bit) {
      converted = std::make_unique<TBitmap>();
      // The conversion works on a copy, since aBitmap may be the picture's own and must keep its
      // format.
      converted->Assign(&aBitmap);
      converted->SetPixelFormat(pf24bit);
      rgb = converted.get();
    }
    // PDF rows carry no 4-byte padding as bitmap rows do: a width of 5 writes 15 bytes and leaves
    // out the 16th.
    const size_t rowBytes = static_cast<size_t>(pixelWidth_) * 3;
    std::string row(rowBytes, '\0');
    for (Integer y = 0; y < pixelHeight_; ++y) {
      const auto* line = static_cast<const Byte*>(rgb->ScanLine(y));
      for (size_t i = 0; i < rowBytes; i += 3) {
        row[i] = static_cast<char>(line[i + 2]);
        row[i + 1] = static_cast<char>(line[i + 1]);
        row[i + 2] = static_cast<char>(line[i]);
      }
      pixels.Write(row.data(), static_cast<Int64>(rowBytes));
    }
  }
  TppPDFUtils::CompressStream(pixels, level_);

  std::string& text = body_;
  text.clear();
  AddLine(text, "<< /Type /XObject");
  AddLine(text, "/Subtype /Image");
  AddLine(text, "/Width " + std::to_string(pixelWidth_));
  AddLine(text, "/Height " + std::to_string(pixelHeight_));
  AddLine(text, "/Filter /FlateDecode");
  AddLine(text, monochrome_ ? "/ColorSpace /DeviceGray" : "/ColorSpace /DeviceRGB");
  AddLine(text, monochrome_ ? "/BitsPerComponent 1" : "/BitsPerComponent 8");
  text += "/Length ";
  const size_t lengthPosition = text.size();
  // The length is not known yet, so nine blanks hold its place. Overwriting them later shifts
  // nothing, and blanks left over are plain white space to a PDF reader.
  AddLine(text, std::string(9, ' '));
  AddLine(text, ">>");
  AddLine(text, "stream");
  const size_t dataStart = text.size();
  text.append(static_cast<const char*>(pixels.GetMemory()), static_cast<size_t>(pixels.GetSize()));
  // Measured before the line end that precedes "endstream", which does not belong to the data.
  const std::string length = std::to_string(text.size() - dataStart);
  if (length.size() > 9) throw EPrintError("An image of the PDF file is too large: " + length + " bytes.");
  text.replace(lengthPosition, length.size(), length);
  AddLine(text, "");
  AddLine(text, "endstream");
  AddLine(text, "endobj");
}

// ---- TppPDFRendererImage ---------------------------------------------------------------

TClass TppPDFRendererImage::DrawCommandClass() { return TppDrawImage::StaticClass(); }

void TppPDFRendererImage::Render() {
  auto* image = dynamic_cast<TppDrawImage*>(GetDrawCommand());
  if (!image) return;
  TGraphic* graphic = image->GetPicture()->GetGraphic();
  // An empty picture leaves the page untouched, its border included.
  if (!graphic || graphic->GetEmpty()) return;

  TppPDFImage record = NameImage(*image);
  // A new image's bitmap first, so that a picture that cannot become one
  // raises before anything of it is written.
  std::unique_ptr<TppPDFXObject> object;
  if (record.New) {
    object = std::make_unique<TppPDFXObject>(image, GetSettings()->GetCompressionLevel(),
                                             GetSettings()->GetScaleImages());
  }
  const bool shareByContent = object && shareEqualPictures_ && GetSettings()->GetReuseImages();
  // May empty object and rewrite record, so it has to run before WriteImage puts the name on the
  // page.
  const size_t contentHash = shareByContent ? ShareEqualImage(object, record) : 0;

  WriteImage(*image, graphic->GetWidth(), graphic->GetHeight(), record.Name);
  if (object) {
    // An object that gave way to an equal one is null here, so neither it nor its hash is
    // registered again.
    GetXref()->Add(std::move(object));
    if (shareByContent) GetXref()->AddImageContent(contentHash, record.ObjectNumber, record.Name);
  }
  ListImage(record);
}

TppPDFImage TppPDFRendererImage::NameImage(const TppDrawImage& aImage) {
  TppPDFXref* xref = GetXref();
  TppPDFImageManager& imageManager = xref->GetImageManager();
  TppPDFImage record;
  record.PageNo = xref->GetPageCount();
  // Names are kept as written into the page (PDF names). A picture without
  // a name claims no identity, so it is never taken for another one.
  const std::string& imageName = aImage.GetImageName();
  if (GetSettings()->GetReuseImages() && !imageName.empty()) {
    // The image manager is asked by the converted name, the same form ListImage stores. A known
    // name is enough for re-use; the pixels are not compared here.
    record.Name = ppPDFName(imageName);
    record.New = !imageManager.ImageExists(record.Name);
    // The number the next added object is expected to get, so no other object may be added to the
    // registry before Render adds this one.
    record.ObjectNumber = record.New ? xref->ObjectCount() + 1 : imageManager.GetObjectNumber(record.Name);
  } else {
    record.New = true;
    record.ObjectNumber = xref->ObjectCount() + 1;
    // The number tells repeated drawings apart: "Logo" as objects 12 and 15 is named from "Logo12"
    // and "Logo15".
    record.Name = ppPDFName(imageName + std::to_string(record.ObjectNumber));
  }
  return record;
}

size_t TppPDFRendererImage::ShareEqualImage(std::unique_ptr<TppPDFXObject>& aObject, TppPDFImage& aRecord) {
  // Bodies can be compared because they leave out the "n 0 obj" line. The encoding is not wasted
  // if nothing matches, as WriteObject uses the same text.
  const size_t contentHash = std::hash<std::string>()(aObject->Body());
  if (const TppPDFXref::TSharedImage* equal = GetXref()->FindImageContent(aObject->Body(), contentHash)) {
    aRecord.New = false;
    aRecord.Name = equal->Name;
    aRecord.ObjectNumber = equal->ObjectNumber;
    // The object was never added, so its predicted number stays free for the next one.
    aObject.reset();
  }
  return contentHash;
}

void TppPDFRendererImage::WriteImage(const TppDrawImage& aImage, Integer aPixelWidth, Integer aPixelHeight,
                                     const std::string& aName) {
  const double pageHeight = GetPageHeight();
  WriteLine("q");
  if (!aImage.GetStretch() && (TppPDFUtils::MicronsToScreenPixels(aImage.GetWidth()) < aPixelWidth ||
                               TppPDFUtils::MicronsToScreenPixels(aImage.GetHeight()) < aPixelHeight))
    WriteClip(aImage, pageHeight);
  const double ppi = ScreenPixelsPerInch();
  const TppPDFImagePlacement place =
      ppPDFPlaceImage(TppPDFUtils::PixelsToPoints(aPixelWidth, ppi), TppPDFUtils::PixelsToPoints(aPixelHeight, ppi),
                      aImage.GetLeft(), aImage.GetTop(), aImage.GetWidth(), aImage.GetHeight(), aImage.GetCenter(),
                      aImage.GetStretch(), aImage.GetMaintainAspectRatio(), pageHeight);
  // An image XObject fills the unit square, so the matrix carries its size and position: 72 x 36
  // points at (100, 500) needs "72 0 0 36 100 500 cm".
  WriteLine(FormatNumber(place.Width) + " 0 0 " + FormatNumber(place.Height) + " " + FormatNumber(place.X) + " " +
            FormatNumber(place.Y) + " cm");
  WriteLine("/" + aName + " Do");
  // Undoes the matrix and any clip before the border, which would otherwise be scaled and cut off
  // with the picture.
  WriteLine("Q");
  if (aImage.GetBorder() && aImage.GetBorder()->GetVisible()) {
    ppPDFDrawBorder(*GetContentStream(), &aImage, aImage.GetLeft(), aImage.GetHeight(), aImage.GetWidth(),
                    static_cast<double>(aImage.GetTop()) + aImage.GetHeight(), pageHeight);
  }
}

void TppPDFRendererImage::WriteClip(const TppDrawImage& aImage, double aPageHeight) {
  const double x0 = Pts(aImage.GetLeft());
  const double x1 = x0 + Pts(aImage.GetWidth());
  // On a page 792 points high, a box with top and height of 25400 runs from y0 = 648 to y1 = 720.
  const double y0 = aPageHeight - Pts(static_cast<double>(aImage.GetTop()) + aImage.GetHeight());
  const double y1 = y0 + Pts(aImage.GetHeight());
  const auto point = [](double x, double y, const char* op) {
    return FormatNumber(x) + " " + FormatNumber(y) + " " + op;
  };
  WriteLine(point(x0, y1, "m"));
  WriteLine(point(x1, y1, "l"));
  WriteLine(point(x1, y0, "l"));
  WriteLine(point(x0, y0, "l"));
  WriteLine(point(x0, y1, "l"));
  WriteLine("W");
  // Ends the path without painting it; the clip set by W takes effect with this operator and lasts
  // until Q.
  WriteLine("n");
}

void TppPDFRendererImage::ListImage(const TppPDFImage& aRecord) {
  TppPDFImageManager& imageManager = GetXref()->GetImageManager();
  // The page lists each name once (its resources are a dictionary); this
  // page's drawings are the last records.
  bool listed = false;
  // Runs before AddImage, or the record would find itself. The page test matters for a page's
  // first drawing, when the kept records are still the previous page's: the name must then be
  // listed anew.
  for (Integer i = imageManager.ImageCount() - 1;
       i >= imageManager.FirstKept() && imageManager.Images(i).PageNo == aRecord.PageNo; --i) {
    listed = listed || imageManager.Images(i).Name == aRecord.Name;
  }
  imageManager.AddImage(aRecord);
  if (!listed) GetXref()->AddPageImage(aRecord.Name, aRecord.ObjectNumber);
}
