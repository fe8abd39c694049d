#pragma once
// Helpers shared by the graphics tests: test data, white bitmaps, pixels as text, the fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "platform/graphics/Bitmaps.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiSystem.h"
#include "tests/TestData.h"

inline std::string DataPath(const std::string& name) { return std::string(FOLIAN_TEST_DATA) + "/graphics/" + name; }

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A white 24-bit bitmap.
inline std::unique_ptr<TBitmap> WhiteBitmap(int w, int h, TPixelFormat f = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(f);
  b->SetSize(w, h);
  return b;
}

// The bitmap as rows of characters: '#' black, '.' white, 'r' red, 'b' blue,
// '?' anything else.
inline std::string Art(TBitmap& b) {
  std::string out;
  for (int y = 0; y < b.GetHeight(); ++y) {
    for (int x = 0; x < b.GetWidth(); ++x) {
      const TColor c = b.GetCanvas()->GetPixels(x, y);
      out += c == clBlack ? '#' : c == clWhite ? '.' : c == clRed ? 'r' : c == clBlue ? 'b' : '?';
    }
    out += '\n';
  }
  return out;
}

inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) out += std::string(r) + "\n";
  return out;
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiSystem(); }
  void TearDown() override { ResetSysColors(); }
};
