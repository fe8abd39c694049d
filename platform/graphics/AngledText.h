#pragma once
// Text written at an angle, as GDI draws with a font whose escapement is not
// zero: the canvas's font (face, size, style, colour) laid out as usual, then
// turned counter-clockwise about the reference point, which is the top left
// of the text cell before turning.
#include <string>

#include "platform/graphics/Graphics.h"

// TCanvas::TextRect with the text turned by aTenths tenths of a degree
// counter-clockwise about (x, y), clipped to r (the unturned rectangle). A
// solid brush fills r first, as TextRect does; a clear brush leaves it.
void TextRectAngled(TCanvas& canvas, const TRect& r, Integer x, Integer y, const std::string& text,
                    Integer aTenths);
