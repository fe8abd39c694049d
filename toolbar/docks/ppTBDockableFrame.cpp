// Dockable windows: the docked frame (non-client size, hit test, painting of
// the frame, the grip and the close button) and the window procedure.
#include <algorithm>

#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "toolbar/docks/ppTBDock.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBDockablePrivate.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBPopup.h"
#include "toolbar/views/ppTBView.h"

namespace {

// The close button glyph, rows top to bottom, high bit left.
constexpr unsigned char CloseGlyph[8] = {0x00, 0xCC, 0x78, 0x30, 0x78, 0xCC, 0x00, 0x00};

// Bit 0x80 >> col picks column col, so the row 0xCC (11001100) paints columns 0, 1, 4 and 5. Clear
// bits paint nothing, and what lies beneath shows through.
void DrawGlyph(TDC& DC, Integer X, Integer Y, const unsigned char (&Rows)[8], TColor Color) {
  for (Integer row = 0; row < 8; ++row)
    for (Integer col = 0; col < 8; ++col)
      if (Rows[row] & (0x80 >> col)) DC.SetPixels(X + col, Y + row, Color);
}

// A one-pixel ring inside R.
void FrameRing(TDC& DC, const TRect& R, TColor Color) {
  // Without this check an empty R would still be painted on: with Right equal to Left, the
  // right-hand strip would cover the column just left of R.
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  DC.FillRect(Rect(R.Left, R.Top, R.Right, R.Top + 1), Color);
  DC.FillRect(Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), Color);
  DC.FillRect(Rect(R.Left, R.Top, R.Left + 1, R.Bottom), Color);
  DC.FillRect(Rect(R.Right - 1, R.Top, R.Right, R.Bottom), Color);
}

}  // namespace

// The dock's background drawn in this window's DC (origin at Origin in
// window coordinates), lined up with the dock's own.
static void DrawDockBackgroundFor(TppTBCustomDockableWindow* W, TppTBDock* Dock, TDC& DC, TPoint Origin) {
  TWinControl* dock = pptb_dock::AsControl(Dock);
  // The background rectangle starts at the client origin of the dock's parent, or of the dock
  // itself when it has none, and ends at the dock's bottom right corner.
  TWinControl* host = dock->GetParent() ? dock->GetParent() : dock;
  const TPoint c = W->ClientToScreen(TPoint{0, 0});
  // The screen position of the DC's (0, 0). With the client area at screen (105, 207) and Origin
  // (5, 7) it is (100, 200), so a host origin at screen (90, 180) becomes (-10, -20) in the DC.
  const TPoint ws{c.X - Origin.X, c.Y - Origin.Y};
  const TPoint tl = host->ClientToScreen(TPoint{0, 0});
  const TPoint br = dock->ClientToScreen(TPoint{dock->GetClientWidth(), dock->GetClientHeight()});
  pptb_dock::DrawBackground(Dock, DC, Rect(tl.X - ws.X, tl.Y - ws.Y, br.X - ws.X, br.Y - ws.Y));
}

void TppTBCustomDockableWindow::PaintFrame(TDC& DC) {
  // WM_PRINT arrives here without a docked check of its own. The painting below needs
  // currentDock_, so a floating window must stop here.
  if (!docked_ || !HandleAllocated()) return;
  PaintDockedFrame(DC);
}

void TppTBCustomDockableWindow::PaintDockedFrame(TDC& DC) {
  TppTBDock* dock = currentDock_;
  const bool vertical = pptb_dock::IsVertical(dock);
  const TColor brush = GetColor();
  const bool background = pptb_dock::BackgroundOnWindows(dock);
  const TRect client = ClientRectInWindow();
  TRect r = Rect(0, 0, GetWidth(), GetHeight());

  // 1, 2: the outer edge and the ring inside it.
  if (borderStyle_ == bsSingle)
    DC.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
  else
    FrameRing(DC, r, brush);
  InflateRect(r, -1, -1);
  if (!background) {
    FrameRing(DC, r, brush);
  } else {
    const Integer level = DC.SaveDC();
    DC.ExcludeClipRect(client);
    // This DC starts at the window's corner, so the client area's offset goes in as the origin.
    // WM_ERASEBKGND passes (0, 0) because its DC starts at the client area.
    DrawDockBackgroundFor(this, dock, DC, TPoint{client.Left, client.Top});
    DC.RestoreDC(level);
  }

  // 3: the grip.
  if (pptb_dock::AllowDrag(dock)) {
    const Integer level = DC.SaveDC();
    // The grip runs along the client area from 2 to the client extent + 2: a client height of 22
    // gives 2 to 24.
    const Integer length = (vertical ? client.Width() : client.Height()) + 2;
    const Integer size = DragHandleSize();
    if (dragHandleStyle_ != dhNone) {
      Integer from = 2, to = length;
      // The close button takes size - 2 pixels of the grip's run, at the right end when the dock
      // is vertical and at the top otherwise.
      if (closeButtonWhenDocked_) {
        if (vertical)
          to = length - size + 2;
        else
          from = size;
      }
      // Where the first bar starts across the grip. With a close button, a double grip has bars at
      // 5 to 8 and 8 to 11 and a single bar sits at 7 to 10; without one, they are at 4 to 7 and 7
      // to 10, and at 3 to 6.
      Integer across = 2;
      if (dragHandleStyle_ == dhDouble)
        across += closeButtonWhenDocked_ ? 3 : 2;
      else
        across += closeButtonWhenDocked_ ? 5 : 1;
      const Integer bars = dragHandleStyle_ == dhDouble ? 2 : 1;
      const Integer inset = dragHandleStyle_ == dhSingle ? 1 : 0;
      for (Integer i = 0; i < bars; ++i, across += 3) {
        const TRect bar = vertical ? Rect(from + inset, across, to - inset, across + 3)
                                   : Rect(across, from + inset, across + 3, to - inset);
        DC.DrawEdge(bar, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        if (vertical)
          DC.SetPixels(bar.Right - 1, bar.Top, clBtnHighlight);
        else
          DC.SetPixels(bar.Left, bar.Bottom - 1, clBtnHighlight);
        // A finished bar leaves the clip region, so the fill below colours only the space around
        // the bars. The bars must therefore be drawn before that fill, and RestoreDC must follow
        // it.
        DC.ExcludeClipRect(bar);
      }
    }
    if (!background) {
      const TRect area = vertical ? Rect(2, 2, length, size + 2) : Rect(2, 2, size + 2, length);
      DC.FillRect(area, brush);
    }
    DC.RestoreDC(level);
  }

  // 4: the close button.
  if (closeButtonWhenDocked_) {
    TRect b;
    DockedCloseButtonBounds(vertical, b);
    // Pressed is tested before hot, so a button that is both looks sunken. The glyph starts 2
    // pixels inside the button and shifts by (1, 1) while pressed.
    if (closeButtonPressed_)
      DC.DrawEdge(b, BDR_SUNKENOUTER, BF_RECT);
    else if (closeButtonHot_)
      DC.DrawEdge(b, BDR_RAISEDINNER, BF_RECT);
    InflateRect(b, -2, -2);
    if (closeButtonPressed_) OffsetRect(b, 1, 1);
    DrawGlyph(DC, b.Left, b.Top, CloseGlyph, clBtnText);
  }
}

void TppTBCustomDockableWindow::SetCloseButtonState(bool Hot, bool Pressed) {
  // Mouse moves call this repeatedly, so the frame is repainted only when one of the two flags
  // changes.
  if (Hot == closeButtonHot_ && Pressed == closeButtonPressed_) return;
  closeButtonHot_ = Hot;
  closeButtonPressed_ = Pressed;
  if (docked_) RefreshFrame();
}

// Within the handle size + 2 pixels of the leading edge, where a grip is drawn.
bool TppTBCustomDockableWindow::OverGrip(TPoint WindowPt) {
  if (!docked_ || dragHandleStyle_ == dhNone || !pptb_dock::AllowDrag(currentDock_)) return false;
  const Integer reach = DragHandleSize() + 2;
  return pptb_dock::IsVertical(currentDock_) ? WindowPt.Y < reach : WindowPt.X < reach;
}

// The size-all cursor over the grip; the window's own cursor elsewhere.
void TppTBCustomDockableWindow::SetGripCursor(bool On) {
  // A second On must not reach the next line: it would save the size-all cursor as the window's
  // own, and leaving the grip would then restore the wrong one.
  if (On == gripCursor_) return;
  if (On) savedCursor_ = GetCursor();
  gripCursor_ = On;
  SetCursor(On ? crSizeAll : savedCursor_);
}

void TppTBCustomDockableWindow::NCHitTest(TMessage& Message) {
  const TPoint screen = PointFromLParam(Message.LParam);
  const TRect wr = wm::GetWindowRect(Handle());
  const TPoint p{screen.X - wr.Left, screen.Y - wr.Top};
  if (!PtInRect(Rect(0, 0, wr.Width(), wr.Height()), p)) {
    Message.Result = HTNOWHERE;
    return;
  }
  if (PtInRect(ClientRectInWindow(), p)) {
    Message.Result = HTCLIENT;
    return;
  }
  // Whatever is neither outside nor client area counts as drag area, the plain borders included,
  // unless the close button claims the point below.
  Message.Result = ppHTDragArea;
  if (closeButtonWhenDocked_ && pptb_dock::AllowDrag(currentDock_)) {
    TRect b;
    DockedCloseButtonBounds(pptb_dock::IsVertical(currentDock_), b);
    if (PtInRect(b, p)) Message.Result = ppHTCloseButton;
  }
}

// The frame's menu: a point in the client area belongs to the content; one
// on the frame (or the menu key) goes to OnContextPopup and the popup menu.
// What the window leaves unanswered goes on to its dock, as any child
// window's request goes to its parent.
void TppTBCustomDockableWindow::ContextMenu(TMessage& Message) {
  if (Message.Result != 0 || ComponentState().Contains(csDesigning)) return;
  const TPoint screen = PointFromLParam(Message.LParam);
  // The menu key sends (-1, -1) instead of a mouse position, so it has to be recognised before the
  // point is tested against the client area.
  const bool keyboard = screen.X == -1 && screen.Y == -1;
  if (keyboard || !PtInRect(ClientRect(), ScreenToClient(screen))) {
    // The handler or the menu may free this window. When it is gone the message is reported as
    // answered, and docked_ and currentDock_ below are not read.
    TppTBFreeWatch watch(this);
    const bool taken = ppTBContextPopup(this, onContextPopup_, [this] { return popupMenu_; }, screen);
    if (taken || watch.Gone()) {
      Message.Result = 1;
      return;
    }
  }
  if (docked_) Message.Result = currentDock_->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
}

// A case that returns has answered the message itself; one that breaks hands it to the inherited
// procedure at the end. The docked-only cases use this to leave a floating window to the default
// handling.
void TppTBCustomDockableWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      if (docked_) {
        auto* params = reinterpret_cast<TNCCalcSizeParams*>(Message.LParam);
        const TRect m = DockedFrameMarginsFor(currentDock_);
        params->Rect.Left += m.Left;
        params->Rect.Top += m.Top;
        // Left and Top are moved first, since they are the lower bounds here. A width of 6 with
        // margins of 4 on both sides gives Left 4 and Right max(4, 2) = 4, an empty client area
        // rather than a negative one.
        params->Rect.Right = std::max(params->Rect.Left, params->Rect.Right - m.Right);
        params->Rect.Bottom = std::max(params->Rect.Top, params->Rect.Bottom - m.Bottom);
        Message.Result = 0;
        return;
      }
      break;
    case WM_NCHITTEST:
      if (docked_) {
        NCHitTest(Message);
        return;
      }
      break;
    case WM_NCPAINT:
      // WParam carries a pointer to the TDC to paint on. When it is null nothing is drawn, but the
      // message still counts as handled.
      if (docked_ && Message.WParam) PaintFrame(*reinterpret_cast<TDC*>(Message.WParam));
      Message.Result = 0;
      return;
    case WM_PRINT:
      ppAnswerWMPrint(
          Handle(), Message, [this](TWndHandle, TDC& dc, TLParam) { PaintFrame(dc); }, 0);
      return;
    case WM_ERASEBKGND:
      if (docked_ && pptb_dock::BackgroundOnWindows(currentDock_) && Message.WParam) {
        auto& dc = *reinterpret_cast<TDC*>(Message.WParam);
        const Integer level = dc.SaveDC();
        dc.IntersectClipRect(ClientRect());
        DrawDockBackgroundFor(this, currentDock_, dc, TPoint{0, 0});
        dc.RestoreDC(level);
        // Reports the background as erased; returning here keeps the inherited handling from
        // running after it.
        Message.Result = 1;
        return;
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      inherited::WndProc(Message);
      pptb_dock::WindowPosChanged(Message, lastPos_, [this] {
        // The dock's background shows through at the new place.
        if (docked_ && pptb_dock::BackgroundOnWindows(currentDock_)) RepaintWithFrame();
        DoMove();
      });
      return;
    }
    case WM_NCLBUTTONDOWN:
      if (docked_) {
        const TPoint screen = PointFromLParam(Message.LParam);
        if (Message.WParam == static_cast<TWParam>(ppHTDragArea)) {
          // The loop expects client coordinates and turns them back into screen ones, so a point
          // on the frame may be negative. Handlers run by the loop can free this window, so only
          // Message is touched afterwards.
          RunDragLoop(ScreenToClient(screen));
        } else if (Message.WParam == static_cast<TWParam>(ppHTCloseButton)) {
          TRect b;
          DockedCloseButtonBounds(pptb_dock::IsVertical(currentDock_), b);
          // Returns once the press is over. Meanwhile the callback switches the pressed look and
          // keeps the hot flag as it is; CloseWindow runs only for a release over the button.
          const bool released = pptb_dock::TrackButtonPress(
              Handle(), b, [this](bool pressed) { SetCloseButtonState(closeButtonHot_, pressed); }, this);
          if (released) CloseWindow();
        }
        Message.Result = 0;
        return;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      if (docked_ && Message.WParam == static_cast<TWParam>(ppHTDragArea)) DoubleClickToggle();
      Message.Result = 0;
      return;
    case WM_NCMOUSEMOVE:
      if (docked_) {
        // A leave request serves for one notice only, so it is renewed on each move. Without it
        // the hot look and the grip cursor could remain after the pointer has left.
        wm::TrackMouseLeave(Handle(), wm::TME_LEAVE | wm::TME_NONCLIENT);
        SetCloseButtonState(Message.WParam == static_cast<TWParam>(ppHTCloseButton), closeButtonPressed_);
        const TPoint screen = PointFromLParam(Message.LParam);
        const TRect wr = wm::GetWindowRect(Handle());
        // Both tests are needed: the hit code alone also covers the borders, and the position
        // alone would include the close button.
        SetGripCursor(Message.WParam == static_cast<TWParam>(ppHTDragArea) &&
                      OverGrip(TPoint{screen.X - wr.Left, screen.Y - wr.Top}));
      }
      Message.Result = 0;
      return;
    case WM_NCMOUSELEAVE:
      // While some window holds the capture, as during a tracked press, the leave notice changes
      // nothing.
      if (wm::GetCapture() == NoWindow) {
        SetCloseButtonState(false, closeButtonPressed_);
        SetGripCursor(false);
      }
      Message.Result = 0;
      return;
    case WM_MOUSEMOVE:
      // The pointer is over the content now, so the frame drops its hot look and grip cursor
      // before the inherited handling sees the move.
      SetCloseButtonState(false, closeButtonPressed_);
      SetGripCursor(false);
      break;
    case WM_NCRBUTTONUP:
      // Non-client mouse messages already carry screen coordinates, which is what ContextMenu
      // expects, so LParam goes on unchanged.
      Perform(WM_CONTEXTMENU, Handle(), Message.LParam);
      Message.Result = 0;
      return;
    case WM_CONTEXTMENU:
      ContextMenu(Message);
      return;
    case CM_TB_SHOWINGCHANGED:
      ShowingChanged();
      Message.Result = 0;
      return;
    case WM_ENABLE:
      inherited::WndProc(Message);
      if (floatingMode_ == fmOnTopOfAllForms) SyncTopmost();
      return;
    default:
      break;
  }
  inherited::WndProc(Message);
}
