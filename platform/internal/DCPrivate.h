#pragma once
// Shared by the device context's source files (Qt side, not for other layers).
#include <QImage>
#include <QRect>
#include <QRegion>

#include "platform/internal/CanvasQt.h"
#include "platform/window/DC.h"

// What the DC's parts need of each other.
class TDCAccess {
 public:
  // The device surface's pixels in a device rectangle (a null image when the
  // device keeps no pixels); parts outside the surface read as black.
  static QImage SurfacePixels(TDC& dc, const QRect& deviceRect);
  static TRegion Clip(TDC& dc) { return dc.EffectiveClip(); }
  static TPoint BrushOrg(const TDC& dc) { return dc.brushOrg_; }
  static TCanvasTarget* Device(const TDC& dc) { return dc.device_.get(); }
  static TPoint DeviceOrigin(const TDC& dc) { return dc.deviceOrigin_; }
};
