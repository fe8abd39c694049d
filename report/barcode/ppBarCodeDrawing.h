#pragma once
// What the 1D and 2D barcode draw commands share when they draw: the
// resolution they draw at and where a border moves a symbol's origin.
#include "platform/core/Types.h"
#include "platform/graphics/Graphics.h"

class TppBorder;
class TppPrinterDevice;

// aValue rounded to the nearest integer, ties to even.
Integer ppBarCodeRound(Extended aValue);
// Whether aBorder is drawn.
bool ppBarCodeBorderVisible(const TppBorder* aBorder);
// Where a border of aBorder's weight moves the symbol's origin at
// aResolution: right by Round(x-resolution x weight / 72) with a visible
// left side, down by Round(y-resolution x weight / 72) with a top side.
TPoint ppBarCodeBorderOffset(const TppBorder* aBorder, const TPoint& aResolution);
// The screen's resolution, or 96 where none is known.
Integer ppBarCodeScreenResolution();
// A resolution as given, or the screen's where a device reports none.
TPoint ppBarCodeUsableResolution(const TPoint& aResolution);
// The resolution a symbol is drawn at on aDevice's page canvas aCanvas: its
// printer's, or the canvas's without one (usable either way).
TPoint ppBarCodePageResolution(TppPrinterDevice* aDevice, TCanvas* aCanvas);
