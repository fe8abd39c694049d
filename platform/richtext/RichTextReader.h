#pragma once
// The RTF reader and the plain-text reader behind TRichTextDocument's loads.
// Private to platform/richtext.
#include <string_view>

#include "platform/richtext/RichTextModel.h"

// Whether aBytes are RTF (they start "{\rtf"); anything else is plain text.
bool RichIsRtf(std::string_view aBytes);
// The model of an RTF text. aPlain is the format \plain gives (before a \deff
// font applies) and aCodePage the code page until \ansicpg says another.
// ERichTextError when a bound of TRichTextLimits is exceeded.
TRichModel ReadRichText(std::string_view aBytes, const TRichCharFormat& aPlain, Integer aCodePage);
// One paragraph per line of a UTF-16 text (lines end at CR LF, LF or CR; a
// line end at the very end starts no further line), all in aFormat.
// ERichTextError when the text is longer than TRichTextLimits::MaxTextLength.
TRichModel ReadPlainText(std::u16string_view aText, const TRichCharFormat& aFormat, Integer aCodePage);
