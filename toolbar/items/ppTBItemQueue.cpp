// Deferred clicks: a hidden per-thread window runs queued item clicks once
// the message being handled (a menu loop) is done, so that click handlers may
// free menus, toolbars or forms safely. Also the menu-loop results.
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"

namespace {

// One slot of the pending list: empty, an object, or a cancelled entry (its
// message is still on the way; the slot is not reused until it arrives).
struct PendingClick {
  TObject* Object = nullptr;
  bool Cancelled = false;
  bool Empty() const { return !Object && !Cancelled; }
};

struct ClickState {
  TComponentPtr<TMessageWindow> Window;
  std::vector<PendingClick> Pending;
  Integer Dispatching = 0;  // 0x500 handlers running
};

// Per thread: items and viewers alive, and the click window with its list.
thread_local Integer liveCount = 0;
thread_local ClickState* clickState = nullptr;
thread_local TppTBViewerActionHandler* viewerActionHandler = nullptr;

void HandleQueuedClick(TMessage& message);

ClickState& EnsureClickState() {
  if (!clickState) {
    clickState = new ClickState;
    clickState->Window.reset(new TMessageWindow(nullptr));
    clickState->Window->OnMessage = [](TMessage& message, bool& handled) {
      if (message.Msg != WM_TB_QUEUEDCLICK) return;
      handled = true;
      HandleQueuedClick(message);
    };
    clickState->Window->HandleNeeded();
  }
  return *clickState;
}

void FreeClickState() {
  ClickState* state = clickState;
  clickState = nullptr;
  delete state;  // destroys the window; messages still queued for it are dropped
}

void HandleQueuedClick(TMessage& message) {
  ClickState* state = clickState;
  if (!state) return;
  TObject* target = nullptr;
  const TLParam slot = message.LParam;
  if (slot >= 0 && static_cast<size_t>(slot) < state->Pending.size()) {
    target = state->Pending[static_cast<size_t>(slot)].Object;
    state->Pending[static_cast<size_t>(slot)] = PendingClick{};
  }
  while (!state->Pending.empty() && state->Pending.back().Empty()) state->Pending.pop_back();
  if (!target) return;
  ++state->Dispatching;
  try {
    if (auto* item = dynamic_cast<TppTBCustomItem*>(target)) {
      item->Click();
    } else if (viewerActionHandler && *viewerActionHandler) {
      // Only items and viewers are queued.
      (*viewerActionHandler)(target, message.WParam);
    }
  } catch (const Exception& e) {
    Application()->HandleException(e);
  }
  --clickState->Dispatching;
  // The last item went away during the click: the window can go now that
  // its handler has finished with the list.
  if (liveCount <= 0 && clickState->Dispatching == 0) clickState->Pending.clear();
}

}  // namespace

void ppTBLiveObjectCreated() { ++liveCount; }

void ppTBLiveObjectDestroyed() {
  if (--liveCount > 0 || !clickState) return;
  // Inside a click handler the window is still running its procedure: it
  // stays until the next live object leaves outside a handler (or the
  // thread ends); its list is emptied when the handler returns.
  if (clickState->Dispatching > 0) return;
  FreeClickState();
}

void ppQueueClick(TObject* AObject, TppTBWParam WParam) {
  if (!AObject) return;
  ClickState& state = EnsureClickState();
  size_t slot = 0;
  while (slot < state.Pending.size() && !state.Pending[slot].Empty()) ++slot;
  if (slot == state.Pending.size()) state.Pending.emplace_back();
  state.Pending[slot].Object = AObject;
  wm::Post(state.Window->Handle(), WM_TB_QUEUEDCLICK, WParam, static_cast<TLParam>(slot));
}

void ppCancelQueuedClicks(TObject* AObject) {
  if (!clickState || !AObject) return;
  for (PendingClick& p : clickState->Pending) {
    if (p.Object == AObject) {
      p.Object = nullptr;
      p.Cancelled = true;
    }
  }
}

bool ppTBClickWindowExists() { return clickState != nullptr; }

Integer ppTBPendingClickSlots() {
  return clickState ? static_cast<Integer>(clickState->Pending.size()) : 0;
}

void ppTBSetViewerActionHandler(TppTBViewerActionHandler Handler) {
  if (!viewerActionHandler) viewerActionHandler = new TppTBViewerActionHandler;
  *viewerActionHandler = std::move(Handler);
}

void ppExecuteMenuResult(const TppTBDoneActionData& AData) {
  switch (AData.DoneAction) {
    case lrClick:
      // A click from a popup would play the scheme's "MenuCommand" sound;
      // this system has no sound scheme (ppSoundEventActive answers False).
      if (AData.ClickItem) ppQueueClick(AData.ClickItem, 0);
      break;
    case lrSystemMenu:
      wm::Send(AData.Wnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<TLParam>(AData.Key));
      break;
    case lrHelp:
      // The program has no help system: a help request does nothing.
      break;
    default:
      break;
  }
}
