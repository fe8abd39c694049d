#pragma once
// JPEG images through libjpeg: baseline and progressive, colour, grayscale
// and CMYK files decode into a bitmap (24-bit colour, 8-bit gray); bitmaps
// encode with CompressionQuality. A damaged or truncated file raises
// EInvalidGraphic with libjpeg's message; a file whose image is larger than
// the limits of Bitmaps.h (or implausibly large for the size of its data)
// raises EInvalidGraphic "Image is too large (w x h)" before anything is
// allocated for its pixels. A progressive file of more than 1000 scans raises
// EInvalidGraphic "JPEG image has more than 1000 scans" as soon as its
// scan 1001 starts.
#include <memory>
#include <vector>

#include "platform/graphics/Bitmaps.h"

FOLIAN_ENUM(TJPEGScale, jsFullSize, jsHalf, jsQuarter, jsEighth)
FOLIAN_ENUM(TJPEGPerformance, jpBestQuality, jpBestSpeed)

class TJPEGImage : public TGraphic {
  FOLIAN_CLASS(TJPEGImage, TGraphic)

 public:
  TJPEGImage();
  ~TJPEGImage() override;
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  // A JPEG image (its data), a bitmap (encoded when saved) or nullptr.
  void Assign(const TPersistent* source) override;
  bool GetEmpty() const override;
  // The size of the decoded image at Scale.
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  // A JPEG image's size comes from its data: these do nothing.
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}

  // 1..100, used when a bitmap is encoded; default 90.
  Integer GetCompressionQuality() const { return quality_; }
  void SetCompressionQuality(Integer v);
  // Decode to 8-bit gray.
  bool GetGrayscale() const { return grayscale_; }
  void SetGrayscale(bool v);
  TJPEGPerformance GetPerformance() const { return performance_; }
  void SetPerformance(TJPEGPerformance v) { performance_ = v; }
  // Decode at 1/1, 1/2, 1/4 or 1/8 of the size.
  TJPEGScale GetScale() const { return scale_; }
  void SetScale(TJPEGScale v);

  // Encodes an assigned bitmap now (SaveToStream does it when needed).
  void Compress();
  // Decodes now (drawing does it when needed).
  void DIBNeeded();
  // The decoded image; nullptr when empty.
  TBitmap* GetBitmap();

  void Draw(TCanvas& canvas, const TRect& r) override;
  // Reads the stream from its position to its end and decodes it.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 protected:
  // Into a TBitmap: the decoded image.
  void AssignTo(TPersistent* dest) const override;

 private:
  void Decode();

  std::vector<unsigned char> data_;  // the JPEG file
  std::unique_ptr<TBitmap> bitmap_;  // decoded from data_, or assigned
  Integer width_ = 0, height_ = 0;   // full size, from the data or the bitmap
  Integer quality_ = 90;
  bool grayscale_ = false;
  TJPEGPerformance performance_ = jpBestQuality;
  TJPEGScale scale_ = jsFullSize;
};
