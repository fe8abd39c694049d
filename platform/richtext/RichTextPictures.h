#pragma once
// What the reader checks of a picture's data before it keeps it: that the
// bytes are a whole PNG or JPEG picture as far as its headers tell, and its
// size in pixels. Nothing is decoded. Private to platform/richtext.
#include <string_view>

#include "platform/richtext/RichTextModel.h"

struct TRichPictureSize {
  bool Valid = false;
  Integer Width = 0;
  Integer Height = 0;
};

// Valid when the data is a PNG (signature, IHDR first, chunks within the
// data, IEND) or a JPEG (start marker, segments within the data up to a
// frame header, end marker last) of 1..MaxPicturePixels pixels a side.
TRichPictureSize RichPictureSize(TRichPictureKind aKind, std::string_view aData);
