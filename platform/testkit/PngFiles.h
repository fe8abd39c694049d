#pragma once
// PNG files of pictures, for tests that keep golden pictures: pixels row by
// row, each 0x00BBGGRR (a colour value).
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"

namespace testkit {

// Reads a PNG file; false (and nothing changed) when it cannot be read.
bool ReadPng(const std::string& path, Integer& width, Integer& height, std::vector<TColor>& pixels);
// Writes the pixels (width * height of them) as an 8-bit PNG file.
bool WritePng(const std::string& path, Integer width, Integer height, const std::vector<TColor>& pixels);

}  // namespace testkit
