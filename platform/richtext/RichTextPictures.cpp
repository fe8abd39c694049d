/*
 * Walks the chunks of a PNG or the segments of a JPEG to find the pixel size, and returns a size
 * that is not valid as soon as something does not fit. RichPictureSize picks the walk by the
 * declared kind, so bytes of the other kind already fail at the signature. Both walks pass the two
 * numbers to Sized, which alone sets Valid. Nothing is kept between calls.
 */
#include "platform/richtext/RichTextPictures.h"

#include "platform/richtext/RichText.h"

namespace {

std::uint32_t Big32(std::string_view aData, size_t aAt) {
  std::uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(aData[aAt + i]);
  return v;
}

std::uint32_t Big16(std::string_view aData, size_t aAt) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(aData[aAt])) << 8) |
         static_cast<unsigned char>(aData[aAt + 1]);
}

TRichPictureSize Sized(std::uint32_t aWidth, std::uint32_t aHeight) {
  // Compared while still unsigned, so a stored 0xFFFFFFFF is refused here and cannot turn negative
  // in the cast below.
  const auto limit = static_cast<std::uint32_t>(TRichTextLimits::MaxPicturePixels);
  if (aWidth == 0 || aHeight == 0 || aWidth > limit || aHeight > limit) return {};
  return {true, static_cast<Integer>(aWidth), static_cast<Integer>(aHeight)};
}

TRichPictureSize PngSize(std::string_view aData) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
  // 25 is the whole IHDR chunk: length 4, type 4, data 13, CRC 4. It makes the fixed reads up to
  // offset 23 stay inside the data.
  if (aData.size() < 8 + 25 || aData.substr(0, 8) != kSignature) return {};
  if (Big32(aData, 8) != 13 || aData.substr(12, 4) != "IHDR") return {};
  const std::uint32_t width = Big32(aData, 16);
  const std::uint32_t height = Big32(aData, 20);
  // Every chunk (length, type, data, CRC) lies within the data, up to IEND.
  size_t at = 8;
  while (at + 12 <= aData.size()) {
    const std::uint64_t length = Big32(aData, at);
    // The loop condition keeps this subtraction from wrapping below zero.
    if (length > aData.size() - at - 12) return {};
    if (aData.substr(at + 4, 4) == "IEND") return Sized(width, height);
    at += 12 + static_cast<size_t>(length);
  }
  return {};
}

bool IsFrameMarker(unsigned char aMarker) {
  return aMarker >= 0xC0 && aMarker <= 0xCF && aMarker != 0xC4 && aMarker != 0xC8 && aMarker != 0xCC;
}

TRichPictureSize JpegSize(std::string_view aData) {
  if (aData.size() < 4 || static_cast<unsigned char>(aData[0]) != 0xFF ||
      static_cast<unsigned char>(aData[1]) != 0xD8)
    return {};
  if (static_cast<unsigned char>(aData[aData.size() - 2]) != 0xFF ||
      static_cast<unsigned char>(aData[aData.size() - 1]) != 0xD9)
    return {};
  size_t at = 2;
  while (at + 4 <= aData.size()) {
    if (static_cast<unsigned char>(aData[at]) != 0xFF) return {};
    const auto marker = static_cast<unsigned char>(aData[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return {};  // no frame header before the data
    const std::uint32_t length = Big16(aData, at + 2);
    // The length counts its own two bytes but not the marker, hence the minimum of 2 and the start
    // at at + 2.
    if (length < 2 || length > aData.size() - at - 2) return {};
    if (IsFrameMarker(marker)) {
      if (length < 7) return {};
      // A frame header holds length (2), precision (1), height (2) and then width (2), so the
      // width is read from the later offset.
      return Sized(Big16(aData, at + 7), Big16(aData, at + 5));
    }
    at += 2 + length;
  }
  return {};
}

}  // namespace

TRichPictureSize RichPictureSize(TRichPictureKind aKind, std::string_view aData) {
  return aKind == TRichPictureKind::Png ? PngSize(aData) : JpegSize(aData);
}
