// Code-page conversion through the C library's converters.
#include "platform/window/CodePages.h"

#include <iconv.h>

#include <array>
#include <string>

namespace wm {

bool CharToCodePageByte(char32_t ch, Integer codePage, unsigned char& byte) {
  static constexpr std::array<Integer, 14> known = {874,  932,  936,  949,  950,  1250, 1251,
                                                    1252, 1253, 1254, 1255, 1256, 1257, 1258};
  bool isKnown = false;
  for (Integer cp : known) isKnown = isKnown || cp == codePage;
  if (!isKnown || ch == 0 || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  const std::string name = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open(name.c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  unsigned char in[4] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8),
                         static_cast<unsigned char>(ch >> 16), static_cast<unsigned char>(ch >> 24)};
  char out[8] = {};
  char* inPtr = reinterpret_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // Flush any pending shift state.
  const size_t f = r == static_cast<size_t>(-1) ? r : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  iconv_close(cd);
  // A converter that could not map the character exactly (r counts
  // irreversible conversions) gives no byte.
  if (r != 0 || f == static_cast<size_t>(-1) || inLeft != 0) return false;
  if (sizeof out - outLeft != 1) return false;
  byte = static_cast<unsigned char>(out[0]);
  return true;
}

}  // namespace wm
