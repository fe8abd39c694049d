#pragma once
// Shared pieces of the window layer's tests: a window that records what it
// receives, and a fixture that leaves the thread's queue clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/GuiSystem.h"
#include "platform/testkit/InputInjection.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"

namespace wtest {

// A window that logs every message and can have a frame: Border pixels on
// each side, the top band hit-tests as caption, the rest of the frame as
// border.
class TRecWindow : public TWindow {
 public:
  TRecWindow(TWindowKind kind, TRect bounds, Integer border = 0, TWndHandle parent = NoWindow)
      : TWindow(nullptr), kind_(kind), border_(border), parent_(parent) {
    SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  }
  ~TRecWindow() override { DestroyHandle(); }

  std::vector<TMessage> Log;
  std::vector<Cardinal> PaintOrder;  // WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_PRINTCLIENT as they came

  void WndProc(TMessage& m) override {
    Log.push_back(m);
    switch (m.Msg) {
      case WM_NCCALCSIZE: {
        auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam);
        InflateRect(p->Rect, -border_, -border_);
        return;
      }
      case WM_NCHITTEST: {
        const TPoint s = PointFromLParam(m.LParam);
        const TRect w = wm::GetWindowRect(Handle());
        if (!PtInRect(w, s)) {
          m.Result = HTNOWHERE;
        } else if (s.Y < w.Top + border_) {
          m.Result = HTCAPTION;
        } else if (s.X < w.Left + border_ || s.X >= w.Right - border_ || s.Y >= w.Bottom - border_) {
          m.Result = HTBORDER;
        } else {
          m.Result = HTCLIENT;
        }
        return;
      }
      case WM_NCPAINT:
      case WM_ERASEBKGND:
      case WM_PAINT:
      case WM_PRINTCLIENT:
        PaintOrder.push_back(m.Msg);
        break;
      default:
        break;
    }
    TWindow::WndProc(m);
  }

  int Count(Cardinal msg) const {
    return static_cast<int>(std::count_if(Log.begin(), Log.end(), [&](const TMessage& m) { return m.Msg == msg; }));
  }

 protected:
  void CreateParams(TCreateParams& p) override {
    TWindow::CreateParams(p);
    p.Kind = kind_;
    p.ParentWindow = parent_;
    p.Topmost = kind_ == wkPopup;
  }

 private:
  TWindowKind kind_;
  Integer border_;
  TWndHandle parent_;
};

class WindowLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiSystem();
    TSystemSettings s;
    settings_ = std::make_unique<TSystemSettingsOverride>(s);
    Drain();
  }
  void TearDown() override {
    wm::ReleaseCapture();
    Drain();
    settings_.reset();
  }
  // Handles pending input and empties the queue without dispatching.
  static void Drain() {
    wm::inject::Flush();
    wm::Discard(0, 0xFFFFFFFF);
  }
  // Fetches (removing) the next message of the kind, or WM_NULL when none.
  static TMsg Next(Cardinal first = 0, Cardinal last = 0) {
    TMsg m;
    if (!wm::Peek(m, NoWindow, first, last, wm::PM_REMOVE)) m.Message = WM_NULL;
    return m;
  }

 private:
  std::unique_ptr<TSystemSettingsOverride> settings_;
};

}  // namespace wtest
