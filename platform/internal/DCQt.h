#pragma once
// Platform-internal: device contexts over Qt surfaces, and regions as Qt regions.
//
// A window keeps its pixels in an image (its surface, non-client area
// included) and makes DCs over it at any time: a window DC with its origin at
// the window's top-left, a client DC with the origin at the client's top-left
// and the client area as system clip, a paint DC clipped further to the
// update region. Afterwards it shows the image (update()).
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <memory>

#include "platform/window/DC.h"
#include "platform/window/Region.h"

// A DC drawing into `image` (which must outlive it). DC device pixel (0,0)
// lies at `origin` of the image; drawing stays inside `systemClip` (DC device
// coordinates) when given, and always inside the image.
std::unique_ptr<TDC> CreateImageDC(QImage* image, QPoint origin, const QRegion* systemClip = nullptr);
// A DC drawing through a painter the caller keeps active until the DC is gone.
std::unique_ptr<TDC> CreatePainterDC(QPainter* painter, QPoint origin, const QRegion* systemClip = nullptr);

QRegion ToQRegion(const TRegion& r);
TRegion FromQRegion(const QRegion& r);
