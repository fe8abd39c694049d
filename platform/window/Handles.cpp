// The handle table: own windows and foreign widgets by number.
#include <QApplication>
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/internal/ControlImpl.h"
#include "platform/internal/WindowHost.h"

namespace wm::internal {
namespace {

// Keeps a process-wide, mutex-guarded table that gives windows and widgets numeric handles, with a
// reverse map from widget to handle. Own windows enter through RegisterOwnWindow and gain their
// host widget later through SetHostWidget; other widgets are entered the first time HandleOfWidget
// is asked about them. ForgetHandle removes both directions, and the remaining functions are
// lookups built on LookupHandle or on the widget's parent chain.
struct TTable {
  std::mutex mutex;
  std::unordered_map<TWndHandle, THandleInfo> byHandle;
  std::unordered_map<const QWidget*, TWndHandle> byWidget;
  TWndHandle next = 0x100;
};

TTable& Table() {
  static TTable* t = new TTable;  // lives to the end, as windows may go late
  return *t;
}

}  // namespace

bool LookupHandle(TWndHandle h, THandleInfo& info) {
  if (h == NoWindow) return false;
  TTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.byHandle.find(h);
  if (it == t.byHandle.end()) return false;
  // Copied out under the lock, so the caller's record stays valid if the entry is erased
  // afterwards.
  info = it->second;
  return true;
}

TWndHandle RegisterOwnWindow(TWindow* window) {
  TTable& t = Table();
  std::lock_guard lock(t.mutex);
  // The counter only goes up, so forgetting a handle does not free its number: after 0x100 comes
  // 0x101, even if 0x100 is gone.
  const TWndHandle h = t.next++;
  THandleInfo info;
  info.Window = window;
  info.Thread = std::this_thread::get_id();
  t.byHandle[h] = info;
  return h;
}

// Records the host widget of an own window (after it is made).
void SetHostWidget(TWndHandle h, QWidget* widget) {
  TTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.byHandle.find(h);
  if (it == t.byHandle.end()) return;
  it->second.Widget = widget;
  if (widget) t.byWidget[widget] = h;
}

TWndHandle HandleOfWidget(QWidget* widget) {
  if (!widget) return NoWindow;
  if (auto* host = dynamic_cast<THostWidget*>(widget)) {
    // A host widget without its window must not fall through, or it would be entered below as a
    // foreign widget.
    if (!host->Window()) return NoWindow;
  }
  TTable& t = Table();
  TWndHandle h;
  {
    std::lock_guard lock(t.mutex);
    auto it = t.byWidget.find(widget);
    if (it != t.byWidget.end()) return it->second;
    h = t.next++;
    THandleInfo info;
    info.Widget = widget;
    info.Foreign = true;
    info.Thread = std::this_thread::get_id();
    t.byHandle[h] = info;
    t.byWidget[widget] = h;
  }
  // Connected once, on first registration, as later calls return early above. The lambda keeps the
  // number rather than the widget, which is already being destroyed when the signal comes.
  QObject::connect(widget, &QObject::destroyed, [h]() { UnregisterHandle(h); });
  return h;
}

QWidget* WidgetOfHandle(TWndHandle h) {
  THandleInfo info;
  return LookupHandle(h, info) ? info.Widget : nullptr;
}

void ForgetHandle(TWndHandle h) {
  TTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.byHandle.find(h);
  if (it == t.byHandle.end()) return;
  if (it->second.Widget) {
    auto w = t.byWidget.find(it->second.Widget);
    // The widget may since have been recorded under another handle; that newer entry must stay.
    if (w != t.byWidget.end() && w->second == h) t.byWidget.erase(w);
  }
  t.byHandle.erase(it);
}

std::vector<TWindow*> OwnWindowsOfThread() {
  std::vector<std::pair<TWndHandle, TWindow*>> found;
  TTable& t = Table();
  {
    std::lock_guard lock(t.mutex);
    for (const auto& [h, info] : t.byHandle)
      if (info.Window && info.Thread == std::this_thread::get_id()) found.emplace_back(h, info.Window);
  }
  // The hash map has no useful order; sorting by the rising handles gives the order of
  // registration.
  std::sort(found.begin(), found.end());
  std::vector<TWindow*> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

// The search starts at the widget itself, so a host answers with itself; null gives null.
THostWidget* HostOf(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* host = dynamic_cast<THostWidget*>(w)) return host;
  }
  return nullptr;
}

}  // namespace wm::internal

namespace wm {

bool IsWindow(TWndHandle h) {
  internal::THandleInfo info;
  return internal::LookupHandle(h, info);
}

TWndHandle HandleOfControl(TControl* control) {
  if (!control || !control->Impl()) return NoWindow;
  return internal::HandleOfWidget(control->Impl()->Widget());
}

TControl* ControlOfHandle(TWndHandle h) {
  internal::THandleInfo info;
  // Own windows answer only when they are the window of a control (a
  // windowed control or form).
  if (!internal::LookupHandle(h, info) || !info.Widget) return nullptr;
  return ControlOfWidget(info.Widget);
}

}  // namespace wm
