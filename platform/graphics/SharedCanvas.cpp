#include "platform/graphics/SharedCanvas.h"

#include "platform/graphics/Graphics.h"
#include "platform/internal/CanvasQt.h"

namespace {

// Forwards to the source canvas's current target.
class TSharedTarget : public TCanvasTarget {
 public:
  explicit TSharedTarget(TCanvas* aSource) : source_(aSource) {}

  void Paint(const std::function<void(QPainter&)>& op) override { Target()->Paint(op); }
  TDeviceCaps Caps() const override { return Target()->Caps(); }
  QImage Pixels() const override { return Target()->Pixels(); }

 private:
  TCanvasTarget* Target() const {
    if (TCanvasTarget* target = GetCanvasTarget(*source_)) return target;
    // Asking for a capability makes the source's device (or raises when it
    // cannot have one).
    source_->GetDeviceCaps(LOGPIXELSY);
    return GetCanvasTarget(*source_);
  }

  TCanvas* source_;
};

}  // namespace

void ShareCanvasDevice(TCanvas& aCanvas, TCanvas* aSource) {
  SetCanvasTarget(aCanvas, aSource ? std::make_shared<TSharedTarget>(aSource) : nullptr);
}
