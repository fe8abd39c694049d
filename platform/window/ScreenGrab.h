#pragma once
// A picture of what the screen shows in a rectangle (screen coordinates), for
// effects that blend over whatever lies below a window that is about to
// appear. Only what the window system lets the process read: on a plain X
// server the screen's pixels; on the offscreen platform the pixels of the
// process's own top-level window that holds the whole rectangle.
#include "platform/graphics/Bitmaps.h"

namespace wm {

// Fills `into` (made 32-bit, the rectangle's size) with the screen's pixels;
// false (and `into` left alone) when the screen cannot be read there.
bool GrabScreen(const TRect& screenRect, TBitmap& into);

}  // namespace wm
