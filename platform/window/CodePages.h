#pragma once
// Characters in the 8-bit and double-byte code pages keyboard layouts use.
#include "platform/core/Types.h"

namespace wm {

// The single byte a character gives in a code page (874, 932, 936, 949,
// 950, 1250 to 1258). False when the code page is not one of these or the
// character gives no byte or more than one (no such character there, or a
// double-byte one).
bool CharToCodePageByte(char32_t ch, Integer codePage, unsigned char& byte);

}  // namespace wm
