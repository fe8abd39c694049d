#pragma once
// Where text lies in a picture by its ink: the pixel columns darker than
// mid-grey. The preview's tests compare a box's text on the toolbar with the
// same text drawn alone, to see that none of it is cut off.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "platform/window/DC.h"

// The columns of aArea in the picture aDC draws on that hold ink: the first
// and one past the last; {0, 0} without ink.
inline std::pair<Integer, Integer> InkColumns(TDC& aDC, const TRect& aArea) {
  Integer first = aArea.Right, end = aArea.Left;
  for (Integer y = aArea.Top; y < aArea.Bottom; ++y)
    for (Integer x = aArea.Left; x < aArea.Right; ++x) {
      const Integer c = ColorToRGB(aDC.GetPixels(x, y));
      if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128) {
        first = std::min(first, x);
        end = std::max(end, x + 1);
      }
    }
  return end > first ? std::pair<Integer, Integer>{first, end} : std::pair<Integer, Integer>{0, 0};
}

// How many columns the ink of aText spans, drawn alone in black on white in
// aFont.
inline Integer InkWidthAlone(const std::string& aText, TFont* aFont) {
  constexpr Integer width = 300, height = 60;
  auto dc = TDC::CreateMemoryDC(width, height);
  dc->FillRect(Rect(0, 0, width, height), clWhite);
  dc->SetFont(aFont);
  dc->GetFont()->SetColor(clBlack);
  dc->GetBrush()->SetStyle(bsClear);
  dc->TextOut(10, 10, aText);
  const auto [first, end] = InkColumns(*dc, Rect(0, 0, width, height));
  return end - first;
}
