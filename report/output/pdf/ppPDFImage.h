#pragma once
// Pictures on a PDF page: the image renderer places a TppDrawImage on the
// page and refers to an image XObject by name; the XObject holds the
// picture's pixels (RGB, or 1-bit gray for a black-and-white bitmap),
// deflated, and reaches the file with the other deferred objects at the end
// of the document; the image manager remembers every image drawn so that a
// picture drawn again under the same name re-uses its object.
#include <memory>
#include <string>
#include <unordered_map>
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

// The images drawn in a document, counted in drawing order; a name is
// found without going through the drawings. The drawings of the latest page
// are kept (a page's resources list each of its images once); those of the
// pages before are let go.
class TppPDFImageManager {
 public:
  void AddImage(const TppPDFImage& aImage);
  // Every drawing of the document so far.
  Integer ImageCount() const { return first_ + static_cast<Integer>(images_.size()); }
  // A drawing of the latest page by its number in the document; EListError
  // for any other.
  const TppPDFImage& Images(Integer aIndex) const;
  // The number of the latest page's first drawing.
  Integer FirstKept() const { return first_; }
  // True when some drawing has exactly that name (case counts).
  bool ImageExists(const std::string& aName) const;
  // The object number of the last drawing with that name; 0 when none.
  Integer GetObjectNumber(const std::string& aName) const;
  void Clear();

 private:
  // The latest page's drawings, and the number of the first of them.
  std::vector<TppPDFImage> images_;
  Integer first_ = 0;
  // Each name's last object.
  std::unordered_map<std::string, Integer> lastObject_;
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

// An image object. Encoded when added to the registry (or before, for its
// content to be compared: Body): the object's whole text (head, deflated
// pixel rows, tail) waits in the registry's spool until the document's end.
// The draw command and its bitmap are not used after encoding.
class TppPDFXObject : public TppPDFObject {
 public:
  // Takes the picture's bitmap at once: EInvalidGraphic when the picture
  // cannot be turned into one.
  TppPDFXObject(TppDrawImage* aDrawImage, TppCompressionLevel aLevel, bool aScaleImages);
  ~TppPDFXObject() override;

  void WriteObject(TStream& aStream, Integer aObjectNumber) override;
  TDeferral GetDeferral() const override { return TDeferral::Image; }
  // The object's text after its "n 0 obj" line, encoded at the first call.
  const std::string& Body();

  // The pixel size and format written (known once encoded).
  Integer GetPixelWidth() const { return pixelWidth_; }
  Integer GetPixelHeight() const { return pixelHeight_; }
  bool GetMonochrome() const { return monochrome_; }

 private:
  // The text of the object for aBitmap, but its "n 0 obj" line.
  void Encode(TBitmap& aBitmap);

  TppDrawImage* drawImage_;
  // The bitmap to encode, and the one made for it when the picture has none.
  TBitmap* bitmap_ = nullptr;
  std::unique_ptr<TBitmap> ownBitmap_;
  TppCompressionLevel level_;
  bool scaleImages_;
  Integer pixelWidth_ = 0;
  Integer pixelHeight_ = 0;
  bool monochrome_ = false;
  bool encoded_ = false;
  bool written_ = false;
  std::string body_;
};

// TppDrawImage: the picture placed in its box, clipped to the box when it is
// larger and not stretched, then the command's border.
class TppPDFRendererImage : public TppPDFRenderer {
 public:
  static TClass DrawCommandClass();
  // Draws the command, recording it in the document's image manager.
  void Render() override;

  // With images re-used (the settings' ReuseImages), a new picture whose
  // object would equal one written before (the same pixels) is drawn as
  // that one: for pictures made by rasterising, whose names say nothing of
  // their content. Off unless set.
  void SetShareEqualPictures(bool aValue) { shareEqualPictures_ = aValue; }

 private:
  // The steps of Render. The image's record: its name and object, new or
  // re-used by name.
  TppPDFImage NameImage(const TppDrawImage& aImage);
  // A new object equal to one written before gives way to it (aObject
  // emptied, aRecord naming that one); answers the content's hash.
  size_t ShareEqualImage(std::unique_ptr<TppPDFXObject>& aObject, TppPDFImage& aRecord);
  // The picture placed in its box (clipped to it when larger and not
  // stretched), then the border.
  void WriteImage(const TppDrawImage& aImage, Integer aPixelWidth, Integer aPixelHeight, const std::string& aName);
  void WriteClip(const TppDrawImage& aImage, double aPageHeight);
  // The image recorded for the document, listed once in the page's resources.
  void ListImage(const TppPDFImage& aRecord);

  bool shareEqualPictures_ = false;
};
