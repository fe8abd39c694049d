#pragma once
// The floating window parent: the small tool-window form that holds one
// floating dockable window. It draws its own frame, small caption and close
// button, turns presses on them into the window's drag loop, sizing loop,
// double-click toggle and close, and hands activation straight back to the
// application's form so that a floating toolbar never keeps the focus.
//
// Geometry (window coordinates; border = the window's MeasureFloatingBorder,
// c = the small caption height): border x on the left and right, border y
// at the bottom, border y + c at the top when the window shows a caption.
// Sizing edges are one pixel wider on the right and bottom (x >= width - bx
// - 1, y >= height - by - 1).
#include "platform/window/Region.h"
#include "platform/window/WindowControl.h"

class TppTBCustomDockableWindow;

// Non-client parts, for painting.
inline constexpr Integer ppTBFloatFrame = 1, ppTBFloatCaption = 2, ppTBFloatCloseButton = 4,
                         ppTBFloatAllParts = 7;

// What the floating frame's hit test needs to know.
struct TppTBFloatingFrameMetrics {
  TSize WindowSize;         // the whole window
  TPoint Border;            // MeasureFloatingBorder
  Integer CaptionHeight = 0;  // the small caption height
  bool ShowCaption = true;
  bool CloseButton = true;
  bool Resizable = true;
  bool CornerSizing = false;
};

// The caption rectangle (window coordinates when AdjustForBorder, else
// relative to the frame's inside): (0, 0, client width, c - 1), shortened on
// the right by c - 1 when MinusCloseButton.
TRect ppTBFloatingCaptionRect(const TppTBFloatingFrameMetrics& M, bool AdjustForBorder,
                              bool MinusCloseButton);
// The close button: the moved caption rectangle with its left edge at
// right - c + 1.
TRect ppTBFloatingCloseButtonRect(const TppTBFloatingFrameMetrics& M);
// Hit test of a point in window coordinates that the default test did not
// call client: 2001 / 2002 over the caption, the sizing codes HTLEFT ..
// HTBOTTOMRIGHT on the frame of a resizable window, else HTNOWHERE.
TLResult ppTBFloatingHitTest(const TppTBFloatingFrameMetrics& M, TPoint P);

class TppTBFloatingWindowParent : public TWindowedForm {
  FOLIAN_CLASS(TppTBFloatingWindowParent, TWindowedForm)

 public:
  // Created without an owner component by the window's SetFloating.
  explicit TppTBFloatingWindowParent(TComponent* AOwner);
  ~TppTBFloatingWindowParent() override;

  // The dockable window it holds.
  TppTBCustomDockableWindow* DockableWindow() const { return window_; }
  void SetDockableWindow(TppTBCustomDockableWindow* Value) { window_ = Value; }
  // The form it belongs to (the window's form; the tool window itself has no
  // owner component).
  TCustomForm* ParentForm() const { return parentForm_; }
  void SetParentForm(TCustomForm* Value);
  // Written by the window's showing-changed handling.
  bool ShouldShow() const { return shouldShow_; }
  void SetShouldShow(bool Value) { shouldShow_ = Value; }
  bool CloseButtonDown() const { return closeButtonDown_; }
  // While its window procedure runs (it is then freed later, not at once).
  bool Busy() const { return busy_ > 0; }

  // The frame metrics of the current state (window size, border, caption).
  TppTBFloatingFrameMetrics FrameMetrics() const;
  // The non-client size: total width and height of frame and caption.
  TPoint NonClientSize() const;

  // Paints the parts (ppTBFloat... bits) into a DC in window coordinates.
  virtual void PaintFloatingFrame(TDC& DC, Integer Parts);
  // Repaints the parts of a visible window now.
  void RepaintFloatingParts(Integer Parts);

  void WndProc(TMessage& Message) override;

 protected:
  void TextChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ShowingChanged();
  void CloseOwnerForm();
  void HandleMouseActivate(TMessage& Message);
  void HandleActivate(TMessage& Message);

  TppTBCustomDockableWindow* window_ = nullptr;
  TCustomForm* parentForm_ = nullptr;
  bool shouldShow_ = false;
  bool closeButtonDown_ = false;
  Integer busy_ = 0;
  TPoint lastPos_{-0x7FFFFFFF, -0x7FFFFFFF};
};
