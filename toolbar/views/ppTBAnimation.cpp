#include "toolbar/views/ppTBAnimation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/window/DC.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Region.h"
#include "platform/window/SystemSettings.h"
#include "platform/window/Window.h"

namespace {

// The one animation of the process. The GUI thread fills the record before
// the worker starts and frees the snapshot only after the worker has ended;
// the fields both threads touch while it runs are atomics.
struct AnimRecord {
  TWndHandle Wnd = NoWindow;
  Integer Duration = 0;
  bool Fade = false;
  Integer Direction = 0;
  std::unique_ptr<TDC> Snapshot;  // memory DC holding the captured window
  TRect ClientRect;               // screen coordinates
  Integer Width = 0, Height = 0;
  TPoint StartCursor;
  TWindowOverlay Overlay;

  std::atomic<Integer> CurStep{0};        // written by the worker only
  std::atomic<bool> StopRequest{false};   // written by the GUI thread
  std::atomic<bool> Finished{false};      // written by the worker
  std::atomic<bool> StepPending{false};   // set by the worker, cleared by the GUI thread
};

struct AnimState {
  AnimRecord Rec;
  bool Active = false;  // a record is in use (worker running or finishing)
  std::thread Worker;
  Cardinal Serial = 0;
  std::mutex SleepMutex;
  std::condition_variable SleepWake;
  bool FailThreadStart = false;

  // Process end: stop a running worker without touching windows.
  ~AnimState() {
    if (Worker.joinable()) {
      Rec.StopRequest = true;
      SleepWake.notify_all();
      Worker.join();
    }
  }
};

AnimState& State() {
  static AnimState state;
  return state;
}

void ResetRecord(AnimRecord& r) {
  r.Wnd = NoWindow;
  r.Duration = 0;
  r.Fade = false;
  r.Direction = 0;
  r.Snapshot.reset();
  r.ClientRect = TRect{};
  r.Width = r.Height = 0;
  r.StartCursor = TPoint{};
  r.Overlay = TWindowOverlay{};
  r.CurStep = 0;
  r.StopRequest = false;
  r.Finished = false;
  r.StepPending = false;
}

void WorkerMain(AnimState* s, Cardinal serial) {
  AnimRecord& r = s->Rec;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  TPoint lastPos = r.StartCursor;
  while (!r.StopRequest) {
    const auto elapsed = static_cast<Integer>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    const Integer raw = MulDiv(255, elapsed, r.Duration);  // -1 for a zero duration
    if (raw < 0) break;
    const Integer step = raw & ~15;
    if (step > 240 || elapsed >= r.Duration) break;
    // The user already works in the menu: show it at once.
    const TPoint pos = wm::GetCursorPos();
    if (pos != lastPos) {
      if (PtInRect(r.ClientRect, pos)) break;
      lastPos = pos;
    }
    if (step > r.CurStep) {
      r.CurStep = step;
      if (!r.StepPending.exchange(true)) wm::SendNotify(r.Wnd, WM_TB_ANIMATIONSTEP, 0, serial);
    } else {
      Integer ms = MulDiv(r.CurStep - raw + 16, r.Duration, 255);
      if (ms < 1) ms = 1;
      std::unique_lock<std::mutex> lock(s->SleepMutex);
      s->SleepWake.wait_for(lock, std::chrono::milliseconds(ms), [&r] { return r.StopRequest.load(); });
    }
  }
  r.Finished = true;
  // The end is always told, whether or not a step message is still on its
  // way: a step handled just before Finished was set would otherwise leave
  // the animation waiting for a message nobody sends.
  wm::SendNotify(r.Wnd, WM_TB_ANIMATIONSTEP, 0, serial);
}

// Shows the final image and frees the record (the worker has ended).
void FinishAnimation(AnimState& s) {
  AnimRecord& r = s.Rec;
  const TWndHandle wnd = r.Wnd;
  s.Active = false;
  if (TWindow* w = TWindow::FromHandle(wnd)) {
    if (!r.Fade) w->SetWindowRegion(nullptr);
    w->SetOverlay(nullptr);  // the window paints itself again
  }
  ResetRecord(r);
  if (wm::IsWindow(wnd)) wm::SendNotify(wnd, WM_TB_ANIMATIONDONE);
}

void ApplyStep(AnimRecord& r, TWindow* w, Integer step) {
  if (r.Fade) {
    r.Overlay.Alpha = step;
  } else {
    const TPoint off = ppSlideOffset(r.Direction, r.Width, r.Height, step);
    const TRegion region(Rect(off.X, off.Y, off.X + r.Width, off.Y + r.Height));
    w->SetWindowRegion(&region);
    r.Overlay.Offset = off;
    r.Overlay.Alpha = 255;
  }
  w->SetOverlay(&r.Overlay);
}

}  // namespace

Integer ppAnimationStepAt(Integer ElapsedMs, Integer DurationMs) {
  const Integer raw = MulDiv(255, ElapsedMs, DurationMs);
  if (raw < 0) return -1;
  const Integer step = raw & ~15;
  if (step > 240 || ElapsedMs >= DurationMs) return -1;
  return step;
}

TPoint ppSlideOffset(Integer Direction, Integer Width, Integer Height, Integer Step) {
  TPoint p;
  if (Direction & 4)
    p.Y = MulDiv(Height, Step, 255) - Height;
  else if (Direction & 8)
    p.Y = Height - MulDiv(Height, Step, 255);
  if (Direction & 2)
    p.X = MulDiv(Width, Step, 255) - Width;
  else if (Direction & 1)
    p.X = Width - MulDiv(Width, Step, 255);
  return p;
}

void ppTBFailAnimationThreadForTesting(bool Fail) { State().FailThreadStart = Fail; }

bool ppPopupAnimationRunning(TWndHandle Wnd) {
  const AnimState& s = State();
  return s.Active && (Wnd == NoWindow || Wnd == s.Rec.Wnd);
}

Integer ppPopupAnimationDirection(TWndHandle Wnd) {
  return ppPopupAnimationRunning(Wnd) && Wnd != NoWindow ? State().Rec.Direction : 0;
}

void ppBeginPopupAnimation(TWndHandle Wnd, Integer DurationMs, bool Fade, Integer Direction) {
  ppHaltPopupAnimation(NoWindow);
  AnimState& s = State();
  AnimRecord& r = s.Rec;
  ResetRecord(r);
  TWindow* w = TWindow::FromHandle(Wnd);
  if (!w) return;

  r.Wnd = Wnd;
  r.Duration = DurationMs;
  r.Fade = Fade && SystemSettings().LayeredWindows;
  r.Direction = Direction;
  r.StartCursor = wm::GetCursorPos();
  const TRect client = wm::GetClientRect(Wnd);
  const TPoint origin = wm::ClientToScreen(Wnd, TPoint{0, 0});
  r.ClientRect = Bounds(origin.X, origin.Y, client.Width(), client.Height());
  const TRect wr = w->BoundsRect();
  r.Width = wr.Width();
  r.Height = wr.Height();

  // The window's image, painted once.
  r.Snapshot = TDC::CreateMemoryDC(r.Width > 0 ? r.Width : 1, r.Height > 0 ? r.Height : 1);
  wm::Send(Wnd, WM_PRINT, reinterpret_cast<TWParam>(r.Snapshot.get()),
           PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  r.Overlay.Image = r.Snapshot->GetBitmap();
  s.Active = true;

  if (r.Fade) {
    r.CurStep = 32;
    r.Overlay.Alpha = 32;
    w->SetOverlay(&r.Overlay);
  } else {
    r.CurStep = 0;
    const TRegion empty;
    w->SetWindowRegion(&empty);
    r.Overlay.Offset = ppSlideOffset(Direction, r.Width, r.Height, 0);
    w->SetOverlay(&r.Overlay);
  }
  wm::SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE |
                       SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS);

  const Cardinal serial = s.Serial + 1;
  try {
    if (s.FailThreadStart) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    s.Worker = std::thread(WorkerMain, &s, serial);
  } catch (const std::system_error&) {
    FinishAnimation(s);
    return;
  }
  s.Serial = serial;
}

void ppHaltPopupAnimation(TWndHandle Wnd) {
  AnimState& s = State();
  if (!s.Active) return;
  if (Wnd != NoWindow && Wnd != s.Rec.Wnd) return;
  {
    std::lock_guard<std::mutex> lock(s.SleepMutex);
    s.Rec.StopRequest = true;
  }
  s.SleepWake.notify_all();
  if (s.Worker.joinable()) s.Worker.join();
  FinishAnimation(s);
}

void ppPopupAnimationStep(const TMessage& Message) {
  AnimState& s = State();
  if (!s.Active || static_cast<Cardinal>(Message.LParam) != s.Serial) return;
  AnimRecord& r = s.Rec;
  if (r.Finished) {
    ppHaltPopupAnimation(r.Wnd);
    return;
  }
  if (TWindow* w = TWindow::FromHandle(r.Wnd)) ApplyStep(r, w, r.CurStep);
  r.StepPending = false;
}
