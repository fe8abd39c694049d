/*
 * Converts between PNG files and flat pixel vectors through QImage. Both directions go by way of
 * 32-bit RGB rows and swap the red and blue bytes, since QRgb keeps red high and TColor keeps it
 * low.
 */
#include "platform/testkit/PngFiles.h"

#include <QImage>
#include <QString>

namespace testkit {

bool ReadPng(const std::string& path, Integer& width, Integer& height, std::vector<TColor>& pixels) {
  QImage image;
  if (!image.load(QString::fromStdString(path), "PNG")) return false;
  // The row cast below needs exactly this layout of 32 bits a pixel.
  image = image.convertToFormat(QImage::Format_RGB32);
  width = image.width();
  height = image.height();
  pixels.clear();
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Pure red, 0xFFFF0000 as QRgb, becomes 0x000000FF.
    for (int x = 0; x < width; ++x) pixels.push_back(qRed(row[x]) | (qGreen(row[x]) << 8) | (qBlue(row[x]) << 16));
  }
  return true;
}

bool WritePng(const std::string& path, Integer width, Integer height, const std::vector<TColor>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return false;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const TColor c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      row[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  // Pictures of few colours are smaller indexed.
  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  // Converting back shows whether the palette lost any colour; if so, the full-colour image is
  // saved.
  const bool exact = indexed.convertToFormat(QImage::Format_RGB32) == image;
  return (exact ? indexed : image).save(QString::fromStdString(path), "PNG", 0);
}

}  // namespace testkit
