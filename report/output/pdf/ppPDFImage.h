#pragma once
// Pictures on a PDF page: the image renderer places a TppDrawImage on the
// page and refers to an image XObject by name; the XObject holds the
// picture's pixels (RGB, or 1-bit gray for a black-and-white bitmap),
// deflated, and reaches the file with the other deferred objects at the end
// of the document; the image manager remembers every image drawn so that a
// picture drawn again under the same name re-uses its object.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppTypes.h"
#include "report/output/pdf/ppPDFObjects.h"
#include "report/output/pdf/ppPDFRenderer.h"

class TBitmap;
class TppDrawImage;

// One drawing of an image.
struct TppPDFImage {
  // True when this drawing created the image object.
  bool New = false;
  // The resource name the page refers to the image by.
  std::string Name;
  // The page the image was drawn on (the registry's page count then).
  Integer PageNo = 0;
  Integer ObjectNumber = 0;
};

// Every image drawn in a document, in drawing order.
class TppPDFImageManager {
 public:
  void AddImage(const TppPDFImage& aImage) { images_.push_back(aImage); }
  Integer ImageCount() const { return static_cast<Integer>(images_.size()); }
  const TppPDFImage& Images(Integer aIndex) const;
  // True when some drawing has exactly that name (case counts).
  bool ImageExists(const std::string& aName) const;
  // The object number of the last drawing with that name; 0 when none.
  Integer GetObjectNumber(const std::string& aName) const;
  void Clear() { images_.clear(); }

 private:
  std::vector<TppPDFImage> images_;
};

// Where and how large an image is drawn, in points (x, y: its bottom-left).
struct TppPDFImagePlacement {
  double X = 0;
  double Y = 0;
  double Width = 0;
  double Height = 0;
};

// The placement of a picture aPictureWidth x aPictureHeight points in the
// command's box (microns) on a page aPageHeight points high: natural size
// hanging from the box's top-left, centred, stretched over the box, or
// scaled with its aspect ratio kept (touching the box's top, or centred).
TppPDFImagePlacement ppPDFPlaceImage(double aPictureWidth, double aPictureHeight, Integer aLeft, Integer aTop,
                                     Integer aWidth, Integer aHeight, bool aCenter, bool aStretch,
                                     bool aMaintainAspectRatio, double aPageHeight);

// An image object. Encoded when added to the registry: the object's whole
// text (head, deflated pixel rows, tail) is kept until the document's end.
class TppPDFXObject : public TppPDFObject {
 public:
  // Takes the picture's bitmap at once: EInvalidGraphic when the picture
  // cannot be turned into one.
  TppPDFXObject(TppDrawImage* aDrawImage, TppCompressionLevel aLevel, bool aScaleImages);
  ~TppPDFXObject() override;

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Image; }

  // The pixel size and format written (known once encoded).
  Integer GetPixelWidth() const { return pixelWidth_; }
  Integer GetPixelHeight() const { return pixelHeight_; }
  bool GetMonochrome() const { return monochrome_; }

 private:
  // The text of the object numbered aObjectNumber for aBitmap.
  void Encode(TBitmap& aBitmap, Integer aObjectNumber);

  TppDrawImage* drawImage_;
  // The bitmap to encode, and the one made for it when the picture has none.
  TBitmap* bitmap_ = nullptr;
  std::unique_ptr<TBitmap> ownBitmap_;
  TppCompressionLevel level_;
  bool scaleImages_;
  Integer pixelWidth_ = 0;
  Integer pixelHeight_ = 0;
  bool monochrome_ = false;
};

// TppDrawImage: the picture placed in its box, clipped to the box when it is
// larger and not stretched, then the command's border.
class TppPDFRendererImage : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass();
  // Draws the command, recording it in the document's image manager.
  void Render() override;
};
