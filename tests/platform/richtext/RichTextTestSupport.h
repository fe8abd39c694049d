#pragma once
// What the rich-text tests share: a document loaded from bytes, pictures
// made by Qt, and bytes as RTF hex data.
#include <QBuffer>
#include <QImage>

#include <string>

#include "platform/richtext/RichText.h"

namespace richtexttest {

inline TRichTextDocument Loaded(const std::string& aBytes) {
  TRichTextDocument document;
  document.LoadFromBytes(aBytes);
  return document;
}

// A picture of aWidth x aHeight pixels in a format Qt writes ("PNG", "JPEG").
inline std::string PictureBytes(const char* aFormat, int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, aFormat);
  return bytes.toStdString();
}

inline std::string Hex(const std::string& aBytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : aBytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

}  // namespace richtexttest
