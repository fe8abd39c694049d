#pragma once
// Helpers of the device-context tests: memory DCs and their pixels as text.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/window/DC.h"
#include "platform/window/SysColors.h"

// The DC's pixels as rows of characters, by a legend of colours; '?' for
// any colour not in it.
inline std::string Pixels(TDC& dc, const std::map<TColor, char>& legend, Integer w = -1, Integer h = -1) {
  const TSize size = dc.GetDeviceSize();
  if (w < 0) w = size.cx;
  if (h < 0) h = size.cy;
  std::map<Integer, char> byRgb;
  for (const auto& [c, ch] : legend) byRgb[ColorToRGB(c) & 0xFFFFFF] = ch;
  std::string out;
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      const TColor c = dc.GetPixels(x, y);
      const auto it = byRgb.find(ColorToRGB(c) & 0xFFFFFF);
      out += it == byRgb.end() ? '?' : it->second;
    }
    out += '\n';
  }
  return out;
}

inline std::string Lines(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) out += std::string(r) + "\n";
  return out;
}

// A white colour memory DC of w x h.
inline std::unique_ptr<TDC> WhiteDC(Integer w, Integer h) {
  auto dc = TDC::CreateMemoryDC(w, h);
  dc->FillRect(Rect(0, 0, w, h), clWhite);
  return dc;
}

// Every test runs with the classic colours and sizes fixed.
class DCTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    look_ = std::make_unique<TFixedSystemLook>();
  }
  void TearDown() override { look_.reset(); }

 private:
  std::unique_ptr<TFixedSystemLook> look_;
};
