#pragma once
// The 8-bit code pages of RTF text and plain text, and UTF-8 to UTF-16: what
// the reader and the document's editing share. Private to platform/richtext.
#include <string>
#include <string_view>

#include "platform/core/Types.h"

// The code page of a font's character set (\fcharset); aDocumentCodePage for
// the ANSI and default sets and for those whose code page is unknown.
Integer RichCharsetCodePage(Integer aCharset, Integer aDocumentCodePage);
// The character a byte stands for in a code page. Bytes below 0x80 are
// themselves; the Windows code pages 1250, 1251, 1252, 1253, 1254 and 1257
// have tables; any other code page reads as 1252. A byte a code page leaves
// unassigned reads as the control character of its own value.
char16_t RichCodePageChar(Integer aCodePage, unsigned char aByte);
// The bytes decoded in that code page.
std::u16string RichDecodeCodePage(std::string_view aBytes, Integer aCodePage);
// Whether aBytes are valid UTF-8 throughout.
bool RichIsValidUtf8(std::string_view aBytes);
