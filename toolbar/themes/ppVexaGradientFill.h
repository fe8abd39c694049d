#pragma once
// Two-colour linear gradients of the "Whidbey" theme. The system's own
// gradient fill is absent on this platform (ppGradientFillProc), so every
// gradient is drawn in steps: one solid fill per pixel line.
#include "platform/graphics/Graphics.h"
#include "platform/window/DC.h"

// Fills r from startColor (top row when vertical, else left column) to
// endColor (bottom row or right column). System colours are resolved first.
// Line k of N (k = 1..N) takes start + (end - start) * k / N per channel,
// truncated: the first line is one step away from startColor and the last
// line is endColor. Nothing for an empty or inverted r.
void ppFillRectGradient(TDC& dc, const TRect& r, TColor startColor, TColor endColor, bool vertical);
