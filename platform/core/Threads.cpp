#include "platform/core/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <system_error>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"

// ---- time -------------------------------------------------------------------

void Sleep(Cardinal ms) {
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Cardinal GetTickCount() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<Cardinal>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// ---- thread identity ----------------------------------------------------------

namespace {
std::atomic<TThreadID> gMainThread{0};
// The program's loading thread is the main thread unless InitMainThread says
// otherwise.
const bool gMainThreadRecorded = (InitMainThread(), true);
}  // namespace

TThreadID GetCurrentThreadId() {
  static thread_local const TThreadID id = static_cast<TThreadID>(gettid());
  return id;
}

void InitMainThread() { gMainThread.store(GetCurrentThreadId()); }

TThreadID MainThreadID() { return gMainThread.load(); }

bool IsMainThread() { return GetCurrentThreadId() == gMainThread.load(); }

void AssertMainThread(std::string_view what) {
  if (!IsMainThread()) throw EThread(Format(msg::NotMainThread, {what}));
}

// ---- synchronize queue --------------------------------------------------------

namespace {

// Where a thread waiting in Synchronize learns that its work has run.
struct SyncWaiter {
  bool done = false;
  std::exception_ptr error;
};

struct SyncEntry {
  std::function<void()> fn;
  const TThread* owner;
  SyncWaiter* waiter;  // null for work queued without waiting
};

struct SyncState {
  std::mutex mutex;
  std::condition_variable work;      // the main thread waits here for work
  std::condition_variable finished;  // queuing threads wait here for their work
  std::deque<SyncEntry> queue;
  std::vector<const TThread*> running;  // owners of the work running right now
  uint64_t generation = 0;              // bumped to wake a main thread in WaitFor
  std::function<void()> wake;
};

// Never destroyed: workers may still queue work while the program exits.
SyncState& Sync() {
  static SyncState* state = new SyncState;
  return *state;
}

void Enqueue(SyncEntry entry) {
  SyncState& s = Sync();
  std::function<void()> wake;
  {
    std::lock_guard lk(s.mutex);
    s.queue.push_back(std::move(entry));
    wake = s.wake;
    s.work.notify_all();
  }
  // The hook only nudges the message loop; the work is queued either way, so
  // a failing hook must not undo the caller's wait.
  if (wake) {
    try {
      wake();
    } catch (...) {
    }
  }
}

uint64_t SyncGeneration() {
  SyncState& s = Sync();
  std::lock_guard lk(s.mutex);
  return s.generation;
}

// Wakes a main thread that serves the queue while waiting for a thread.
void WakeWaitingMainThread() {
  SyncState& s = Sync();
  std::lock_guard lk(s.mutex);
  ++s.generation;
  s.work.notify_all();
}

// Waits up to `timeoutMs` (negative: without limit) for queued work or, when
// `sinceGeneration` is given, for a wake-up after it; then runs the work
// queued at that moment, in order. Work queued while it runs waits for the
// next call, so work that queues more work cannot keep the caller here.
bool ServeQueue(int timeoutMs, const uint64_t* sinceGeneration) {
  SyncState& s = Sync();
  std::unique_lock lk(s.mutex);
  auto ready = [&] {
    return !s.queue.empty() || (sinceGeneration && s.generation != *sinceGeneration);
  };
  if (!ready()) {
    if (timeoutMs < 0)
      s.work.wait(lk, ready);
    else if (timeoutMs > 0)
      s.work.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready);
  }
  bool ran = false;
  for (size_t n = s.queue.size(); n > 0 && !s.queue.empty(); --n) {
    SyncEntry entry = std::move(s.queue.front());
    s.queue.pop_front();
    s.running.push_back(entry.owner);
    lk.unlock();
    std::exception_ptr error;
    try {
      entry.fn();
    } catch (...) {
      error = std::current_exception();
    }
    entry.fn = nullptr;
    lk.lock();
    s.running.erase(std::find(s.running.begin(), s.running.end(), entry.owner));
    ran = true;
    if (entry.waiter) {
      entry.waiter->error = error;
      entry.waiter->done = true;
    }
    s.finished.notify_all();
    if (!entry.waiter && error) {
      lk.unlock();
      std::rethrow_exception(error);
    }
  }
  return ran;
}

// Drops the work `owner` queued without waiting, and waits until none of its
// work is running on the main thread any more (unless this is the main
// thread, which then runs it further up its own stack).
void DropQueued(const TThread* owner) {
  SyncState& s = Sync();
  std::vector<SyncEntry> dropped;
  {
    std::unique_lock lk(s.mutex);
    for (auto it = s.queue.begin(); it != s.queue.end();) {
      if (it->owner == owner && !it->waiter) {
        dropped.push_back(std::move(*it));
        it = s.queue.erase(it);
      } else {
        ++it;
      }
    }
    if (!IsMainThread()) {
      s.finished.wait(lk, [&] {
        return std::find(s.running.begin(), s.running.end(), owner) == s.running.end();
      });
    }
  }
  // `dropped` goes out of scope here, outside the lock: the captured state
  // of the work may run arbitrary destructors.
}

}  // namespace

bool CheckSynchronize(int timeoutMs) {
  if (!IsMainThread()) throw EThread(msg::CheckSynchronizeNotMain);
  return ServeQueue(timeoutMs, nullptr);
}

void SetWakeMainThread(std::function<void()> wake) {
  SyncState& s = Sync();
  std::lock_guard lk(s.mutex);
  s.wake = std::move(wake);
}

// ---- critical section -----------------------------------------------------------

void TCriticalSection::Enter() {
  const auto self = std::this_thread::get_id();
  std::unique_lock lk(mutex_);
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return;
  }
  free_.wait(lk, [&] { return depth_ == 0; });
  owner_ = self;
  depth_ = 1;
}

bool TCriticalSection::TryEnter() {
  const auto self = std::this_thread::get_id();
  std::lock_guard lk(mutex_);
  if (depth_ > 0 && owner_ != self) return false;
  owner_ = self;
  ++depth_;
  return true;
}

void TCriticalSection::Leave() {
  std::lock_guard lk(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id())
    throw EThread(msg::CriticalSectionNotOwned);
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    free_.notify_one();
  }
}

// ---- events -------------------------------------------------------------------

TEvent::TEvent(bool manualReset, bool initialState)
    : manualReset_(manualReset), signaled_(initialState) {}

TEvent::~TEvent() {
  // Release the threads still waiting (they answer wrAbandoned) and let them
  // leave before the members go away.
  std::unique_lock lk(mutex_);
  closing_ = true;
  changed_.notify_all();
  changed_.wait(lk, [&] { return waiters_ == 0; });
}

void TEvent::SetEvent() {
  std::lock_guard lk(mutex_);
  signaled_ = true;
  if (manualReset_)
    changed_.notify_all();
  else
    changed_.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard lk(mutex_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(Cardinal timeoutMs) {
  std::unique_lock lk(mutex_);
  if (closing_) return wrAbandoned;
  auto ready = [&] { return signaled_ || closing_; };
  ++waiters_;
  if (timeoutMs == INFINITE)
    changed_.wait(lk, ready);
  else
    changed_.wait_for(lk, std::chrono::milliseconds(timeoutMs), ready);
  TWaitResult result = wrTimeout;
  if (signaled_) {
    result = wrSignaled;
    if (!manualReset_) signaled_ = false;
  } else if (closing_) {
    result = wrAbandoned;
  }
  if (--waiters_ == 0 && closing_) changed_.notify_all();
  return result;
}

// ---- threads --------------------------------------------------------------------

TThread::TThread(bool createSuspended) : started_(!createSuspended) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    throw EThread(Format(msg::ThreadCreateError, {std::string(e.what())}));
  }
  std::unique_lock lk(mutex_);
  changed_.wait(lk, [&] { return idKnown_; });
}

TThread::~TThread() {
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      // Freeing itself at the end of Run: nothing left to wait for.
      thread_.detach();
    } else {
      {
        std::lock_guard lk(mutex_);
        destroying_ = true;
        terminated_ = true;
        started_ = true;  // a thread never started ends without running Execute
        changed_.notify_all();
      }
      WaitUntilDone(true);
      thread_.join();
    }
  }
  DropQueued(this);
}

void TThread::Run() {
  {
    std::unique_lock lk(mutex_);
    threadId_ = GetCurrentThreadId();
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId_));
    baseNice_ = errno == 0 ? nice : 0;
    idKnown_ = true;
    changed_.notify_all();
    changed_.wait(lk, [&] { return started_; });
  }
  if (!terminated_) {
    try {
      Execute();
    } catch (...) {
      std::lock_guard lk(mutex_);
      fatalException_ = std::current_exception();
    }
  }
  TThreadNotifyEvent handler;
  {
    std::lock_guard lk(mutex_);
    finished_ = true;
    // A thread being destroyed no longer hands itself to the handler.
    if (!destroying_) handler = onTerminate_;
  }
  if (handler) {
    try {
      Synchronize([&] { handler(this); });
    } catch (...) {
      std::lock_guard lk(mutex_);
      if (!fatalException_) fatalException_ = std::current_exception();
    }
  }
  bool freeSelf;
  {
    std::lock_guard lk(mutex_);
    freeSelf = freeOnTerminate_ && !destroying_;
    done_ = true;
    changed_.notify_all();
  }
  // From here on another thread may free this object: touch no member.
  WakeWaitingMainThread();
  if (freeSelf) delete this;
}

void TThread::WaitUntilDone(bool quiet) {
  if (!IsMainThread()) {
    std::unique_lock lk(mutex_);
    changed_.wait(lk, [&] { return done_; });
    return;
  }
  // The main thread keeps serving the synchronize queue, which the thread may
  // be waiting on (Synchronize, OnTerminate).
  for (;;) {
    const uint64_t generation = SyncGeneration();
    {
      std::lock_guard lk(mutex_);
      if (done_) return;
    }
    try {
      ServeQueue(100, &generation);
    } catch (...) {
      if (!quiet) throw;
    }
  }
}

void TThread::Start() {
  std::lock_guard lk(mutex_);
  if (started_) throw EThread(msg::ThreadAlreadyStarted);
  started_ = true;
  changed_.notify_all();
}

void TThread::Resume() {
  std::lock_guard lk(mutex_);
  started_ = true;
  changed_.notify_all();
}

void TThread::Terminate() { terminated_ = true; }

Integer TThread::WaitFor() {
  if (thread_.get_id() == std::this_thread::get_id()) throw EThread(msg::ThreadWaitForSelf);
  {
    std::lock_guard lk(mutex_);
    if (freeOnTerminate_) throw EThread(msg::ThreadWaitFreeOnTerminate);
  }
  WaitUntilDone(false);
  std::lock_guard lk(mutex_);
  return returnValue_;
}

void TThread::Synchronize(std::function<void()> fn) {
  if (!fn) return;
  if (IsMainThread()) {
    fn();
    return;
  }
  SyncWaiter waiter;
  Enqueue({std::move(fn), this, &waiter});
  SyncState& s = Sync();
  {
    std::unique_lock lk(s.mutex);
    s.finished.wait(lk, [&] { return waiter.done; });
  }
  if (waiter.error) std::rethrow_exception(waiter.error);
}

void TThread::Queue(std::function<void()> fn) {
  if (!fn) return;
  if (IsMainThread()) {
    fn();
    return;
  }
  Enqueue({std::move(fn), this, nullptr});
}

bool TThread::GetFinished() const {
  std::lock_guard lk(mutex_);
  return finished_;
}

bool TThread::GetSuspended() const {
  std::lock_guard lk(mutex_);
  return !started_;
}

std::exception_ptr TThread::GetFatalException() const {
  std::lock_guard lk(mutex_);
  return fatalException_;
}

bool TThread::GetFreeOnTerminate() const {
  std::lock_guard lk(mutex_);
  return freeOnTerminate_;
}

void TThread::SetFreeOnTerminate(bool value) {
  std::lock_guard lk(mutex_);
  freeOnTerminate_ = value;
}

TThread::TThreadNotifyEvent TThread::GetOnTerminate() const {
  std::lock_guard lk(mutex_);
  return onTerminate_;
}

void TThread::SetOnTerminate(TThreadNotifyEvent handler) {
  std::lock_guard lk(mutex_);
  onTerminate_ = std::move(handler);
}

TThreadPriority TThread::GetPriority() const {
  std::lock_guard lk(mutex_);
  return priority_;
}

void TThread::SetPriority(TThreadPriority value) {
  std::lock_guard lk(mutex_);
  if (value < tpIdle || value > tpTimeCritical) value = tpNormal;
  priority_ = value;
  // Once the thread is done its system id may belong to another thread.
  if (!done_) ApplyPriority(value);
}

Integer TThread::GetReturnValue() const {
  std::lock_guard lk(mutex_);
  return returnValue_;
}

void TThread::SetReturnValue(Integer value) {
  std::lock_guard lk(mutex_);
  returnValue_ = value;
}

// Idle runs only when nothing else wants the processor; the other levels are
// nice values around the thread's starting one. Raising above that normally
// needs privileges the program lacks; the refusal is ignored.
void TThread::ApplyPriority(TThreadPriority value) {
  pthread_t handle = thread_.native_handle();
  sched_param param{};
  param.sched_priority = 0;
  if (value == tpIdle) {
    pthread_setschedparam(handle, SCHED_IDLE, &param);
    return;
  }
  int policy = 0;
  sched_param current{};
  if (pthread_getschedparam(handle, &policy, &current) == 0 && policy == SCHED_IDLE)
    pthread_setschedparam(handle, SCHED_OTHER, &param);
  static constexpr int kNiceOffset[] = {0, 10, 5, 0, -5, -10, -15};
  int nice = std::clamp(baseNice_ + kNiceOffset[value], -20, 19);
  setpriority(PRIO_PROCESS, static_cast<id_t>(threadId_), nice);
}
