// The floating window parent: frame, small caption and close button of a
// floating dockable window, their hit test and clicks, and activation that
// stays with the application's form.
#include "toolbar/docks/ppTBFloating.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SysColors.h"
#include "platform/window/SystemSettings.h"
#include "toolbar/docks/ppTBDockable.h"
#include "toolbar/docks/ppTBDockablePrivate.h"
#include "toolbar/support/ppTBUtils.h"

// Computes, paints and serves the non-client area around a dockable window. FrameMetrics takes a
// snapshot of the held window's settings, and the geometry routines, the painting, the hit test
// and the client size calculation work from such a snapshot, so what is drawn and what can be
// clicked agree. WndProc answers WM_NCHITTEST with a hit code, and the code comes back in
// WM_NCLBUTTONDOWN, where it selects a call on the held window. Both window_ and parentForm_ may
// be null, so the handlers test them before use.
FOLIAN_IMPLEMENT_CLASS(TppTBFloatingWindowParent, TWindowedForm, nullptr)

// ---- geometry ---------------------------------------------------------------------------------

TRect ppTBFloatingCaptionRect(const TppTBFloatingFrameMetrics& M, bool AdjustForBorder, bool MinusCloseButton) {
  // The caption band is c pixels high but the rectangle covers c - 1 of them; PaintFloatingFrame
  // fills the last row. For a window 200 wide with border 4 and c = 18 this gives (0, 0, 192, 17),
  // or (0, 0, 175, 17) without the close button, which becomes (4, 4, 179, 21) when moved by the
  // border.
  const Integer c = M.CaptionHeight;
  TRect r = Rect(0, 0, M.WindowSize.cx - 2 * M.Border.X, c - 1);
  if (MinusCloseButton) r.Right -= c - 1;
  if (AdjustForBorder) OffsetRect(r, M.Border.X, M.Border.Y);
  return r;
}

TRect ppTBFloatingCloseButtonRect(const TppTBFloatingFrameMetrics& M) {
  TRect r = ppTBFloatingCaptionRect(M, true, false);
  // With the same numbers the full caption ends at 196 and the button starts at 196 - 18 + 1 =
  // 179, a 17 by 17 square that meets the shortened caption without gap or overlap.
  r.Left = r.Right - M.CaptionHeight + 1;
  return r;
}

TLResult ppTBFloatingHitTest(const TppTBFloatingFrameMetrics& M, TPoint P) {
  // The caption is tested before Resizable, so a window of fixed size can still be dragged and
  // closed.
  if (M.ShowCaption && PtInRect(ppTBFloatingCaptionRect(M, true, false), P)) {
    if (M.CloseButton && PtInRect(ppTBFloatingCloseButtonRect(M), P)) return ppHTCloseButton;
    return ppHTFloatingCaption;
  }
  if (!M.Resizable) return HTNOWHERE;
  const Integer bx = M.Border.X, by = M.Border.Y;
  const Integer w = M.WindowSize.cx, h = M.WindowSize.cy;
  // Without corner sizing the order of the tests decides the corners: top and bottom come first,
  // so a press in a corner sizes the height.
  if (!M.CornerSizing) {
    if (P.Y < by) return HTTOP;
    if (P.Y >= h - by - 1) return HTBOTTOM;
    if (P.X < bx) return HTLEFT;
    if (P.X >= w - bx - 1) return HTRIGHT;
    return HTNOWHERE;
  }
  TLResult edge;
  // With corner sizing the sides come first, so a corner pixel starts out as a left or right edge;
  // the corner test below then turns it into the diagonal code.
  if (P.X < bx)
    edge = HTLEFT;
  else if (P.X >= w - bx - 1)
    edge = HTRIGHT;
  else if (P.Y < by)
    edge = HTTOP;
  else if (P.Y >= h - by - 1)
    edge = HTBOTTOM;
  else
    return HTNOWHERE;
  // How far a corner reaches along an edge, measured from the window's outer corner. With c = 18
  // and bx = 4 it is 21, so positions 0 to 20 belong to the near corner and the last 21 to the far
  // one. The near corner is asked first and wins where the two overlap on a short edge.
  const Integer k = M.CaptionHeight + bx - 1;
  const bool side = edge == HTLEFT || edge == HTRIGHT;
  const Integer coord = side ? P.Y : P.X;
  const Integer length = side ? h : w;
  const bool nearCorner = coord < k, farCorner = coord >= length - k;
  switch (edge) {
    case HTLEFT:
      return nearCorner ? HTTOPLEFT : farCorner ? HTBOTTOMLEFT : HTLEFT;
    case HTRIGHT:
      return nearCorner ? HTTOPRIGHT : farCorner ? HTBOTTOMRIGHT : HTRIGHT;
    case HTTOP:
      return nearCorner ? HTTOPLEFT : farCorner ? HTTOPRIGHT : HTTOP;
    default:
      return nearCorner ? HTBOTTOMLEFT : farCorner ? HTBOTTOMRIGHT : HTBOTTOM;
  }
}

// ---- the floating parent ----------------------------------------------------------------------

namespace {

// A caption's gradient: one column per pixel from From at the left to To at
// the right, each channel stepped evenly (rounded) between the two.
void FillCaptionGradient(TDC& DC, const TRect& R, TColor From, TColor To) {
  const Integer n = R.Width();
  if (n <= 0 || R.Height() <= 0) return;
  const Integer c1 = ColorToRGB(From), c2 = ColorToRGB(To);
  // The divisor is the number of steps between the first and last column, so both end colors are
  // reached exactly: 5 columns from 0 to 100 give 0, 25, 50, 75, 100. The lower bound of 1 keeps a
  // single column from dividing by zero.
  const Integer d = std::max<Integer>(n - 1, 1);
  auto channel = [&](Byte a, Byte b, Integer i) {
    return static_cast<Byte>(a + ppMulDiv(i, static_cast<Integer>(b) - a, d));
  };
  for (Integer i = 0; i < n; ++i) {
    const TColor c = n == 1 ? From
                            : static_cast<TColor>(RGB(channel(GetRValue(c1), GetRValue(c2), i),
                                                      channel(GetGValue(c1), GetGValue(c2), i),
                                                      channel(GetBValue(c1), GetBValue(c2), i)));
    DC.FillRect(Rect(R.Left + i, R.Top, R.Left + i + 1, R.Bottom), c);
  }
}

// Makes the form the active window with the keyboard focus.
void ActivateForm(TCustomForm* Form) {
  if (Form && Form->CanFocus()) wm::SetFocus(wm::HandleOfControl(Form));
}

}  // namespace

TppTBFloatingWindowParent::TppTBFloatingWindowParent(TComponent* AOwner) : TWindowedForm(AOwner) {}

TppTBFloatingWindowParent::~TppTBFloatingWindowParent() = default;

void TppTBFloatingWindowParent::SetParentForm(TCustomForm* Value) {
  // The free notification is what lets Notification clear parentForm_ when the form is destroyed
  // first. It is moved along with the pointer, so a form that was replaced no longer reports here.
  if (Value == parentForm_) return;
  if (parentForm_) RemoveFreeNotification(parentForm_);
  parentForm_ = Value;
  if (Value) FreeNotification(Value);
}

void TppTBFloatingWindowParent::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == parentForm_) parentForm_ = nullptr;
}

TppTBFloatingFrameMetrics TppTBFloatingWindowParent::FrameMetrics() const {
  TppTBFloatingFrameMetrics m;
  m.WindowSize = TSize{GetWidth(), GetHeight()};
  m.CaptionHeight = pptb_dock::SmallCaptionHeight();
  if (window_) {
    window_->MeasureFloatingBorder(m.Border);
    m.ShowCaption = window_->GetShowCaption();
    m.CloseButton = window_->GetCloseButton();
    m.Resizable = window_->GetResizable();
    m.CornerSizing = window_->CornerSizing();
  } else {
    // With no window held, the system's sizing frame stands in for the border and the flags keep
    // the defaults of the struct.
    m.Border = TPoint{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
  }
  return m;
}

TPoint TppTBFloatingWindowParent::NonClientSize() const {
  const TppTBFloatingFrameMetrics m = FrameMetrics();
  // Must agree with the WM_NCCALCSIZE handling below, which takes the same amounts off the window
  // rectangle. A border of 4 by 4 and a caption of 18 give 8 by 26.
  return TPoint{2 * m.Border.X, 2 * m.Border.Y + (m.ShowCaption ? m.CaptionHeight : 0)};
}

void TppTBFloatingWindowParent::RepaintFloatingParts(Integer Parts) {
  if (!HandleAllocated() || !Window()->Visible()) return;
  // A window DC has its origin at the window's top-left corner, frame included, which is the
  // coordinate system PaintFloatingFrame draws in.
  if (auto dc = wm::GetWindowDC(Handle())) PaintFloatingFrame(*dc, Parts);
}

void TppTBFloatingWindowParent::PaintFloatingFrame(TDC& DC, Integer Parts) {
  if (!HandleAllocated()) return;
  const TppTBFloatingFrameMetrics m = FrameMetrics();
  const TRect whole = Rect(0, 0, GetWidth(), GetHeight());
  // The saved level is restored at the end, so a caller's DC gets back its clipping, font and
  // brush.
  const Integer level = DC.SaveDC();
  DC.IntersectClipRect(whole);

  // 1: the raised edge and the ring between it and the border.
  if (Parts & ppTBFloatFrame) {
    DC.DrawEdge(whole, EDGE_RAISED, BF_RECT);
    TRect ring = whole;
    // The raised edge takes 2 pixels on each side, so the ring starts there and runs in to the
    // border. Clipping out the inner rectangle keeps the fill off the caption and the client area.
    InflateRect(ring, -2, -2);
    TRect inner = whole;
    InflateRect(inner, -m.Border.X, -m.Border.Y);
    const Integer l2 = DC.SaveDC();
    DC.ExcludeClipRect(inner);
    DC.FillRect(ring, clBtnFace);
    DC.RestoreDC(l2);
  }

  if (m.ShowCaption) {
    const bool inactive = window_ && window_->InactiveCaption();
    const bool gradient = SystemSettings().GradientCaptions;
    const TRect closeRect = ppTBFloatingCloseButtonRect(m);
    const TColor captionColor = inactive ? clInactiveCaption : clActiveCaption;
    const TColor gradientColor = inactive ? clGradientInactiveCaption : clGradientActiveCaption;
    // 2: the caption (the close button kept out when it is drawn too).
    if (Parts & ppTBFloatCaption) {
      const Integer l2 = DC.SaveDC();
      if ((Parts & ppTBFloatCloseButton) && m.CloseButton) DC.ExcludeClipRect(closeRect);
      TRect cap = ppTBFloatingCaptionRect(m, true, m.CloseButton);
      if (gradient)
        FillCaptionGradient(DC, cap, captionColor, gradientColor);
      else
        DC.FillRect(cap, captionColor);
      TFont font;
      GetSystemFont(sfSmallCaption, font);
      font.SetColor(inactive ? clInactiveCaptionText : clCaptionText);
      DC.GetFont()->Assign(&font);
      // A clear brush lets the text be drawn without a background box, so the gradient shows
      // between the letters.
      DC.GetBrush()->SetStyle(bsClear);
      TRect text = cap;
      text.Left += 2;
      DC.DrawText(GetCaption(), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      DC.RestoreDC(l2);
      const TRect full = ppTBFloatingCaptionRect(m, true, false);
      // The row of the caption band that the caption rectangle leaves out, directly above the
      // client area. It is drawn after RestoreDC so that the clipping used for the caption does
      // not cut it.
      DC.FillRect(Rect(full.Left, full.Bottom, full.Right, full.Bottom + 1), clBtnFace);
    }
    if (m.CloseButton) {
      // The face is inset by 2 at the top, bottom and right but not at the left: a 17 by 17 button
      // rectangle gives a face of 15 by 13.
      TRect face = closeRect;
      face.Top += 2;
      face.Bottom -= 2;
      face.Right -= 2;
      // The margin around the face belongs to the caption part and takes the color the gradient
      // ends with, so the caption seems to run on behind the button. The face is clipped out,
      // which lets the caption be repainted alone without erasing the button.
      if (Parts & ppTBFloatCaption) {
        const Integer l2 = DC.SaveDC();
        DC.ExcludeClipRect(face);
        DC.FillRect(closeRect, gradient ? gradientColor : captionColor);
        DC.RestoreDC(l2);
      }
      // 4: the button face.
      if (Parts & ppTBFloatCloseButton)
        DC.DrawFrameControl(face, DFC_CAPTION, DFCS_CAPTIONCLOSE | (closeButtonDown_ ? DFCS_PUSHED : 0));
    }
  }
  DC.RestoreDC(level);
}

void TppTBFloatingWindowParent::TextChanged() {
  inherited::TextChanged();
  RepaintFloatingParts(ppTBFloatCaption);
}

void TppTBFloatingWindowParent::ShowingChanged() {
  if (!HandleAllocated()) return;
  // The native window is shown when the control is showing and the held window's handling has also
  // allowed it through SetShouldShow.
  Window()->SetVisible(Showing() && shouldShow_);
}

void TppTBFloatingWindowParent::CloseOwnerForm() {
  // The tool window never closes itself: the application's form closes.
  TCustomForm* form = window_ ? pptb_dock::FloatingOwnerForm(window_) : parentForm_;
  // The held window's form is preferred and parentForm_ is the fallback. From there the close goes
  // to the MDI parent form, and nothing happens when that form has no window handle yet.
  if (!form) form = parentForm_;
  TCustomForm* mdi = form ? pptb_dock::MDIParentFormOf(form) : nullptr;
  if (!mdi || wm::HandleOfControl(mdi) == NoWindow) return;
  // A form with a window procedure gets WM_CLOSE, so it runs the same path as a close by the user.
  if (auto* wf = dynamic_cast<TWindowedForm*>(mdi))
    wf->Perform(WM_CLOSE);
  else
    mdi->Close();
}

void TppTBFloatingWindowParent::HandleMouseActivate(TMessage& Message) {
  // MA_NOACTIVATE keeps the click from activating this window but still lets the mouse message
  // through, so buttons work while the form stays active. Since activation would also have raised
  // the window, that is done by hand in the next step.
  Message.Result = MA_NOACTIVATE;
  wm::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!window_ || window_->GetFloatingMode() == fmOnTopOfAllForms || !window_->GetActivateParent()) return;
  TCustomForm* form = pptb_dock::FloatingOwnerForm(window_);
  TCustomForm* mdi = form ? pptb_dock::MDIParentFormOf(form) : nullptr;
  // If this window is already the active one, the focus is left where it is.
  if (!mdi || wm::GetActiveWindow() == Handle()) return;
  ActivateForm(mdi);
  // For an MDI child, activating the parent form is not enough; the child that owns the toolbar is
  // brought forward as well.
  if (form != mdi && form->GetVisible()) form->BringToFront();
}

void TppTBFloatingWindowParent::HandleActivate(TMessage& Message) {
  Message.Result = 0;
  if (Message.WParam == WA_INACTIVE || !window_) return;
  TCustomForm* form = pptb_dock::FloatingOwnerForm(window_);
  TCustomForm* mdi = form ? pptb_dock::MDIParentFormOf(form) : nullptr;
  // An invisible window that receives the activation passes it to another window. For a visible
  // one, LParam names the window that is losing the activation: if that is the owner's main form,
  // the focus is not sent back to it, otherwise that form gets it.
  if (!Window()->Visible()) {
    const TWndHandle next = pptb_dock::PickActivationWindow(Handle());
    if (next != NoWindow) wm::SetFocus(next);
  } else if (mdi && wm::HandleOfControl(mdi) != static_cast<TWndHandle>(Message.LParam)) {
    ActivateForm(mdi);
  }
}

void TppTBFloatingWindowParent::WndProc(TMessage& Message) {
  // A counter and not a flag, because the modal loops started below dispatch messages and can
  // enter this procedure again. The destructor writes to busy_ on the way out, so the object must
  // outlive the outermost call; Busy lets the owner see that.
  struct TBusy {
    Integer& N;
    explicit TBusy(Integer& n) : N(n) { ++N; }
    ~TBusy() { --N; }
  } busy(busy_);
  const bool designing = ComponentState().Contains(csDesigning);
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      auto* params = reinterpret_cast<TNCCalcSizeParams*>(Message.LParam);
      const TppTBFloatingFrameMetrics m = FrameMetrics();
      TRect& r = params->Rect;
      r.Left += m.Border.X;
      // The lower bounds keep the client rectangle from turning inside out when the window is
      // smaller than its frame.
      r.Right = std::max(r.Left, r.Right - m.Border.X);
      r.Top += m.Border.Y + (m.ShowCaption ? m.CaptionHeight : 0);
      r.Bottom = std::max(r.Top, r.Bottom - m.Border.Y);
      Message.Result = 0;
      return;
    }
    case WM_NCHITTEST: {
      const TPoint screen = PointFromLParam(Message.LParam);
      const TRect wr = wm::GetWindowRect(Handle());
      const TPoint p{screen.X - wr.Left, screen.Y - wr.Top};
      // The client area is ruled out before the frame test, which knows the border and caption but
      // not the client rectangle.
      if (!PtInRect(Rect(0, 0, wr.Width(), wr.Height()), p))
        Message.Result = HTNOWHERE;
      else if (PtInRect(ClientRectInWindow(), p))
        Message.Result = HTCLIENT;
      else
        Message.Result = ppTBFloatingHitTest(FrameMetrics(), p);
      return;
    }
    case WM_NCLBUTTONDOWN: {
      const auto code = static_cast<TLResult>(Message.WParam);
      const TPoint screen = PointFromLParam(Message.LParam);
      Message.Result = 0;
      if (!window_) return;
      // The eight sizing codes follow each other, so subtracting HTLEFT gives the handle numbers 0
      // to 7 of the sizing loop; HTBOTTOM, for example, becomes 5, which is ppSizeBottom.
      if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
        if (window_->GetResizable()) window_->RunSizeLoop(static_cast<Integer>(code - HTLEFT));
      } else if (code == ppHTFloatingCaption) {
        // The drag loop expects client coordinates of the held window, not of this one, so the
        // screen point is converted by that window.
        window_->RunDragLoop(window_->ScreenToClient(screen));
      } else if (code == ppHTCloseButton) {
        const TRect b = ppTBFloatingCloseButtonRect(FrameMetrics());
        // Taken before the tracking, which runs until the button is let go, so the close goes to
        // the window that was held at the press.
        TppTBCustomDockableWindow* w = window_;
        const bool released = pptb_dock::TrackButtonPress(
            Handle(), b,
            [this](bool pressed) {
              // Runs as the pressed state changes during tracking; repainting the button part
              // alone switches the face between pushed and raised.
              closeButtonDown_ = pressed;
              RepaintFloatingParts(ppTBFloatCloseButton);
            },
            this);
        if (released) w->CloseWindow();
      }
      return;
    }
    case WM_NCLBUTTONDBLCLK:
      if (window_ && static_cast<TLResult>(Message.WParam) == ppHTFloatingCaption) window_->DoubleClickToggle();
      Message.Result = 0;
      return;
    case WM_NCRBUTTONUP:
      // Both messages carry the cursor in screen coordinates, so LParam is passed on unchanged.
      if (window_) window_->Perform(WM_CONTEXTMENU, window_->Handle(), Message.LParam);
      Message.Result = 0;
      return;
    case WM_CLOSE:
      CloseOwnerForm();
      Message.Result = 0;
      return;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command internally, so they are masked off before
      // comparing.
      if ((Message.WParam & 0xFFF0) == SC_CLOSE) {
        CloseOwnerForm();
        Message.Result = 0;
        return;
      }
      break;
    case WM_MOUSEACTIVATE:
      if (!designing) {
        HandleMouseActivate(Message);
        return;
      }
      break;
    case WM_ACTIVATE:
      if (!designing) {
        HandleActivate(Message);
        return;
      }
      break;
    case WM_KEYDOWN:
      // Escape gives the keyboard back to the form. With Alt held it is left to the default
      // handling.
      if (Message.WParam == VK_ESCAPE && parentForm_ && !(Message.LParam & KEYDATA_ALTDOWN)) {
        ActivateForm(parentForm_);
        Message.Result = 0;
        return;
      }
      break;
    case CM_TB_SHOWINGCHANGED:
      ShowingChanged();
      Message.Result = 0;
      return;
    case WM_WINDOWPOSCHANGED: {
      // The base class handles the message first, so DoMove runs after the base has dealt with the
      // new position.
      inherited::WndProc(Message);
      pptb_dock::WindowPosChanged(Message, lastPos_, [this] {
        if (window_) window_->DoMove();
      });
      return;
    }
    case WM_NCPAINT:
      // WParam carries a pointer to the DC to paint on; when it is null the message counts as
      // handled and nothing is drawn.
      if (Message.WParam) PaintFloatingFrame(*reinterpret_cast<TDC*>(Message.WParam), ppTBFloatAllParts);
      Message.Result = 0;
      return;
    case WM_PRINT:
      ppAnswerWMPrint(
          Handle(), Message, [this](TWndHandle, TDC& dc, TLParam) { PaintFloatingFrame(dc, ppTBFloatAllParts); },
          0);
      return;
    default:
      break;
  }
  inherited::WndProc(Message);
}
