#pragma once
// Platform-internal: the canvas's Qt state, shared by the canvas's drawing and text parts.
#include <QRect>
#include <string>
#include <utility>

#include "platform/internal/CanvasQt.h"

class TCanvasImpl {
 public:
  std::shared_ptr<TCanvasTarget> target;
  std::optional<QRect> clip;

  // The selected font, made again when the TFont changes.
  struct FontKey {
    std::string name;
    Integer height = 0;
    uint32_t style = 0;
    int pitch = 0;
    bool operator==(const FontKey&) const = default;
  };
  bool fontValid = false;
  FontKey fontKey;
  QFont qfont;
  TFontMetricsQt metrics;
  // Facts of the selected face that take its raw font to learn (pitch and
  // family, first and last character), worked out once per font selected.
  bool faceFactsValid = false;
  int pitchAndFamily = 0;
  int firstChar = 0x20;
  int lastChar = 0xFF;

  void SelectFont(const TFont& f) {
    FontKey k{f.GetName(), f.GetHeight(), f.GetStyle().Bits(), static_cast<int>(f.GetPitch())};
    if (fontValid && k == fontKey) return;
    qfont = ToQFont(f);
    metrics = FontMetricsOf(qfont);
    fontKey = k;
    fontValid = true;
    faceFactsValid = false;
  }
};

// The rectangle between two corners given in any order.
inline QRect Normalized(Integer x1, Integer y1, Integer x2, Integer y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return QRect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1));
}

inline QRect Normalized(const TRect& r) { return Normalized(r.Left, r.Top, r.Right, r.Bottom); }
