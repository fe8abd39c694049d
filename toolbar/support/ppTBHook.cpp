// Thread hook manager: one observer of each kind for the GUI thread, shared
// by reference count, fanned out to the registered clients.
#include "toolbar/support/ppTBHook.h"

#include <memory>
#include <vector>

#include "platform/window/MessageQueue.h"

namespace {

struct TClientRecord {
  TppTBHookClient Proc = nullptr;
  Integer Count = 0;
  TppTBHookEvents Kinds;
  // Registration order; records are appended, so the list stays sorted by it.
  uint64_t Serial = 0;
};

using TClientList = std::vector<TClientRecord>;

struct THookState {
  Integer Handle = 0;  // the observer's id; 0 when not installed
  Integer RefCount = 0;
};

// The client list exists only while a client is registered.
std::unique_ptr<TClientList> gClients;
uint64_t gNextSerial = 1;
THookState gHooks[3];

TppTBHookType HookTypeOf(TppTBHookEvent kind) {
  switch (kind) {
    case heAppActivation:
    case heWindowMoved:
      return htCallWndProc;
    case heWindowDestroying:
      return htCBT;
    case heMessageFetched:
      break;
  }
  return htGetMessage;
}

// The observer kinds the event kinds need, each once, in type order.
std::vector<TppTBHookType> HookTypesOf(TppTBHookEvents kinds) {
  bool need[3] = {false, false, false};
  for (TppTBHookEvent k : {heAppActivation, heWindowMoved, heWindowDestroying, heMessageFetched})
    if (kinds.Contains(k)) need[HookTypeOf(k)] = true;
  std::vector<TppTBHookType> types;
  for (int t = 0; t < 3; ++t)
    if (need[t]) types.push_back(static_cast<TppTBHookType>(t));
  return types;
}

// Calls every client registered for the kind, in registration order. The
// walk keeps its place by registration serial, not by index, and re-reads the
// list after each call: a client may register or remove clients (itself
// included) or empty and free the whole list while being called. A client
// removed during the delivery is not called afterwards, one added is called
// when its turn comes, and nobody else is skipped. Exceptions raised by a
// client are swallowed so the others still hear the event.
void Deliver(TppTBHookEvent kind, TWndHandle wnd, TWParam wParam, TLParam lParam) {
  uint64_t last = 0;
  for (;;) {
    if (!gClients) return;
    const TClientRecord* next = nullptr;
    for (const TClientRecord& r : *gClients)
      if (r.Serial > last) {
        next = &r;
        break;
      }
    if (!next) return;
    last = next->Serial;
    if (!next->Kinds.Contains(kind)) continue;
    const TppTBHookClient proc = next->Proc;
    try {
      proc(kind, wnd, wParam, lParam);
    } catch (...) {
    }
  }
}

void InstallHook(TppTBHookType type) {
  THookState& hook = gHooks[type];
  if (hook.Handle != 0) return;
  switch (type) {
    case htCallWndProc:
      hook.Handle = wm::AddWndProcObserver([](const wm::TWndProcCall& call) {
        if (call.Message == WM_ACTIVATEAPP)
          Deliver(heAppActivation, call.Wnd, call.WParam, call.LParam);
        else if (call.Message == WM_WINDOWPOSCHANGED)
          Deliver(heWindowMoved, call.Wnd, call.WParam, call.LParam);
      });
      break;
    case htCBT:
      hook.Handle = wm::AddDestroyObserver([](TWndHandle h) { Deliver(heWindowDestroying, h, 0, 0); });
      break;
    case htGetMessage:
      hook.Handle = wm::AddFetchObserver([](bool removed, TMsg& msg) {
        Deliver(heMessageFetched, NoWindow, removed ? 1 : 0, reinterpret_cast<TLParam>(&msg));
      });
      break;
  }
}

void RemoveHook(TppTBHookType type) {
  THookState& hook = gHooks[type];
  if (hook.Handle == 0) return;
  wm::RemoveObserver(hook.Handle);
  hook.Handle = 0;
}

// At the end of the program every observer still installed goes, whatever
// its count, and the client list is freed.
struct TFinalization {
  ~TFinalization() {
    for (int t = 0; t < 3; ++t) {
      RemoveHook(static_cast<TppTBHookType>(t));
      gHooks[t].RefCount = 0;
    }
    gClients.reset();
  }
} gFinalization;

}  // namespace

void ppAddHookClient(TppTBHookClient Proc, TppTBHookEvents Kinds, bool DesignTime) {
  if (!Proc) return;
  if (!gClients) gClients = std::make_unique<TClientList>();
  // A procedure registered again keeps its first kinds, and the references
  // taken are those of the kinds it keeps: removal releases exactly those.
  TppTBHookEvents kinds = Kinds;
  bool found = false;
  for (TClientRecord& r : *gClients)
    if (r.Proc == Proc) {
      ++r.Count;
      kinds = r.Kinds;
      found = true;
      break;
    }
  if (!found) gClients->push_back(TClientRecord{Proc, 1, Kinds, gNextSerial++});
  if (DesignTime) return;
  for (TppTBHookType t : HookTypesOf(kinds)) {
    ++gHooks[t].RefCount;
    InstallHook(t);
  }
}

void ppRemoveHookClient(TppTBHookClient Proc) {
  if (!gClients) return;
  TClientList& list = *gClients;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Proc != Proc) continue;
    const TppTBHookEvents kinds = list[i].Kinds;
    if (--list[i].Count == 0) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    for (TppTBHookType t : HookTypesOf(kinds)) {
      if (gHooks[t].RefCount > 0) --gHooks[t].RefCount;
      if (gHooks[t].RefCount == 0) RemoveHook(t);
    }
    if (gClients->empty()) gClients.reset();
    return;
  }
}

Integer ppHookRefCount(TppTBHookType Type) { return gHooks[Type].RefCount; }

bool ppHookInstalled(TppTBHookType Type) { return gHooks[Type].Handle != 0; }

Integer ppHookClientCount() { return gClients ? static_cast<Integer>(gClients->size()) : 0; }
