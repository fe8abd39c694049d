// Accessibility objects of views and item viewers, the live-object list and
// the unit routines.
#include "toolbar/views/ppTBAcc.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/items/ppTBItem.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/views/ppTBItemViewer.h"
#include "toolbar/views/ppTBView.h"

// ---- the live-object list and the objects of views and viewers -------------------------------

struct TppTBAccList {
  // Guards the list links, Count and both maps. std::mutex is not recursive, and the constructor,
  // destructor and Detach of the objects lock it, so no object may be created, detached or
  // released for the last time while it is held.
  std::mutex Lock;
  TppTBCustomAccObject* Head = nullptr;
  std::int32_t Count = 0;
  // The object each view holds (a counted reference) and each viewer holds
  // (a plain one).
  std::unordered_map<TppTBView*, TppTBViewAccObject*> Views;
  std::unordered_map<TppTBItemViewer*, TppTBItemViewerAccObject*> Viewers;

  static TppTBAccList& Get() {
    static TppTBAccList* list = new TppTBAccList;  // outlives objects released at exit
    return *list;
  }
  // Pushes the object at the head. It does not lock: the caller must hold Lock, as the constructor
  // of the base class does.
  void Link(TppTBCustomAccObject* o) {
    o->next_ = Head;
    o->prev_ = nullptr;
    if (Head) Head->prev_ = o;
    Head = o;
    ++Count;
  }
  // Takes the object out in constant time, moving Head on when it has no predecessor. The caller
  // holds Lock, and the object must be linked, since Count is lowered unconditionally.
  void Unlink(TppTBCustomAccObject* o) {
    if (o->prev_) o->prev_->next_ = o->next_;
    else Head = o->next_;
    if (o->next_) o->next_->prev_ = o->prev_;
    o->next_ = o->prev_ = nullptr;
    --Count;
  }
};

namespace {

// Counted apart from the list's Count, which covers both kinds together; atomic, so they can be
// read without taking the list lock.
std::atomic<std::int32_t> viewObjects{0};
std::atomic<std::int32_t> viewerObjects{0};
// When set, ppBindAccessibility answers this and does not touch the platform binding; empty means
// the real answer.
std::optional<bool> availableOverride;

// Runs a call; an error inside answers accUnexpected.
template <typename F>
TAccResult Guarded(F&& f) {
  // Calls come in from accessibility clients, so an exception must not leave through them. The
  // methods clear their outputs before entering here, so an early refusal hands back empty values.
  try {
    return f();
  } catch (...) {
    return accUnexpected;
  }
}

// Both the type and the value count: a variant of another type is not taken for the object itself.
bool IsSelf(const TAccVariant& v) { return v.Type == avtI4 && v.I4 == accChildSelf; }

// ---- what the objects ask of views and viewers ----

bool IsAccEnabled(const TppTBItemViewer* v) {
  // An enabled item without ibCanSelect still counts as disabled here, so it is reported
  // unavailable and has no default action.
  return v->Item()->GetEnabled() && v->Item()->ItemStyle().Contains(ibCanSelect);
}

// Tells whether the view could take the focus now: its window exists, is visible and not in design
// mode, no window up the parent chain is disabled, and either the view is already in its loop or
// its window is, or lies inside, the active one.
bool IsWindowFocusable(TppTBView* view) {
  TWindow* window = view->Window();
  if (!window || !window->HandleAllocated()) return false;
  if (window->ComponentState().Contains(csDesigning)) return false;
  const TWndHandle h = window->Handle();
  if (!wm::IsWindowVisible(h)) return false;
  // The walk starts at the window itself, so one disabled window anywhere from it up to the top is
  // enough to refuse.
  for (TWndHandle p = h; p != NoWindow; p = wm::GetParent(p))
    if (!wm::IsWindowEnabled(p)) return false;
  // A running loop settles it before the active window is looked at, so a view in its loop passes
  // even when another window is active.
  if (view->GetState().Contains(vfInLoop)) return true;
  const TWndHandle active = wm::GetActiveWindow();
  return active != NoWindow && (active == h || wm::IsChild(active, h));
}

// The common condition for naming a default action, performing it and running it later from the
// queue. Keeping the three on one test stops a client from being offered an action that is then
// refused for another reason.
bool IsActionable(TppTBItemViewer* v) {
  return v->IsAccChild() && IsAccEnabled(v) && IsWindowFocusable(v->View());
}

// Builds the list that child ids count in. Ids are positions among the accessible children, not
// viewer indexes: with viewers A, B, C and B not an accessible child, id 2 is C. The list is
// rebuilt at each call, so an id can shift when viewers change.
std::vector<TppTBItemViewer*> AccChildren(TppTBView* view) {
  std::vector<TppTBItemViewer*> out;
  for (Integer i = 0; i < view->ViewerCount(); ++i)
    if (view->Viewers(i)->IsAccChild()) out.push_back(view->Viewers(i));
  return out;
}

// Converts the top-left corner and adds the size. Bounds of (10, 5)-(40, 25) in a client area
// starting at (100, 200) on screen give (110, 205)-(140, 225). The window is used unchecked, so
// callers test it and its handle first.
TRect ScreenRectOfViewer(TppTBItemViewer* v) {
  TWindow* w = v->View()->Window();
  const TRect r = v->BoundsRect();
  const TPoint tl = w->ClientToScreen(TPoint{r.Left, r.Top});
  return TRect{tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height()};
}

// The object of an accessible-child viewer as its view's child: a control
// item's windowed control stands for itself.
TAccResult ChildObjectOf(TppTBItemViewer* v, TAccPtr& out) {
  // Each step can fall through: without a control, with one that is not windowed, or with one that
  // has no handle yet, the viewer's own object is given instead.
  if (auto* ci = dynamic_cast<TppTBControlItem*>(v->Item())) {
    if (auto* wc = dynamic_cast<TWinControl*>(ci->GetControl())) {
      const TWndHandle h = wm::HandleOfControl(wc);
      if (h != NoWindow) return ppAccObjectFromWindow(h, out) ? accOk : accUnexpected;
    }
  }
  out = ppTBViewerAccObject(v);
  return out ? accOk : accUnexpected;
}

// Lowercases through a UTF-8 string, so an accelerator outside ASCII comes out as a whole
// character.
std::string LowerChar(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return AnsiLowerCase(s);
}

}  // namespace

// ---- base and list ---------------------------------------------------------------------------

void TppTBBaseAccObject::AddRef() { refs_.fetch_add(1); }

void TppTBBaseAccObject::Release() {
  // fetch_sub answers the count before the subtraction, so 1 means this call gave up the last
  // reference.
  if (refs_.fetch_sub(1) == 1) delete this;
}

// Takes a reference only while the count is above zero. A count of zero means deletion has begun
// on some thread, and raising it again would hand out a dying object. A failed exchange reloads n,
// so the loop tests the fresh count each time.
bool TppTBBaseAccObject::TryAddRef() {
  std::int32_t n = refs_.load();
  while (n > 0)
    if (refs_.compare_exchange_weak(n, n + 1)) return true;
  return false;
}

// Linking in the base constructor puts each object of either kind in the list. It locks, so
// objects are created outside the list lock.
TppTBCustomAccObject::TppTBCustomAccObject() {
  TppTBAccList& list = TppTBAccList::Get();
  std::lock_guard<std::mutex> lock(list.Lock);
  list.Link(this);
}

// Until this runs, an object whose count fell to zero is still in the list. Its memory stays valid
// for a walker holding the lock, and the walker's TryAddRef fails on it.
TppTBCustomAccObject::~TppTBCustomAccObject() {
  TppTBAccList& list = TppTBAccList::Get();
  std::lock_guard<std::mutex> lock(list.Lock);
  list.Unlink(this);
}

// Cuts each live object off from its view or viewer. Clients may go on holding the objects; the
// calls that need the view or viewer then answer accFail.
void TppTBCustomAccObject::DisconnectAll() {
  TppTBAccList& list = TppTBAccList::Get();
  // Take a reference to each live object under the lock, detach outside it.
  std::vector<TppTBCustomAccObject*> held;
  {
    std::lock_guard<std::mutex> lock(list.Lock);
    for (TppTBCustomAccObject* o = list.Head; o; o = o->next_)
      if (o->TryAddRef()) held.push_back(o);
  }
  // Runs after the lock is dropped because Detach locks again, and the Release may be the last one
  // and run a destructor that locks too.
  for (TppTBCustomAccObject* o : held) {
    o->Detach();
    o->Release();
  }
}

std::int32_t TppTBCustomAccObject::LiveCount() {
  TppTBAccList& list = TppTBAccList::Get();
  std::lock_guard<std::mutex> lock(list.Lock);
  return list.Count;
}

// ---- view object -----------------------------------------------------------------------------

TppTBViewAccObject::TppTBViewAccObject(TppTBView* AView) : view_(AView) { viewObjects.fetch_add(1); }

// The map entry is removed only if it still names this object, so an entry that has since been
// given to another object for the same view survives. The lock ends with this body, before the
// base destructor takes it again.
TppTBViewAccObject::~TppTBViewAccObject() {
  viewObjects.fetch_sub(1);
  TppTBAccList& list = TppTBAccList::Get();
  std::lock_guard<std::mutex> lock(list.Lock);
  auto it = list.Views.find(view_);
  if (view_ && it != list.Views.end() && it->second == this) list.Views.erase(it);
}

// The caller must hold a reference of its own, as DisconnectAll and ppTBAccViewDestroyed do;
// otherwise the Release at the end could delete the object inside its own method. A second call
// finds view_ null and releases nothing.
void TppTBViewAccObject::Detach() {
  // The view's counted reference goes with the detachment; the caller holds
  // one of its own.
  bool viewHeld = false;
  {
    TppTBAccList& list = TppTBAccList::Get();
    std::lock_guard<std::mutex> lock(list.Lock);
    auto it = list.Views.find(view_);
    if (view_ && it != list.Views.end() && it->second == this) {
      list.Views.erase(it);
      viewHeld = true;
    }
    // Cleared under the same lock as the map entry, so the destructor finds nothing left to erase.
    view_ = nullptr;
  }
  // Outside the braces, since a Release may lead to the destructor, which takes the lock.
  if (viewHeld) Release();
}

TWndHandle TppTBViewAccObject::AccClientWindow() const {
  TWindow* w = view_ ? view_->Window() : nullptr;
  return w && w->HandleAllocated() ? w->Handle() : NoWindow;
}

// A popup opened from a viewer has that viewer's object as parent, which mirrors get_accChild of
// the viewer object. Any other view hangs under the object of its window.
TAccResult TppTBViewAccObject::get_accParent(TAccPtr& parent) {
  parent.reset();
  return Guarded([&]() -> TAccResult {
    if (!view_) return accFail;
    TppTBView* pv = view_->ParentView();
    if (view_->IsPopup() && pv && pv->OpenViewer()) {
      parent = ppTBViewerAccObject(pv->OpenViewer());
      return parent ? accOk : accUnexpected;
    }
    TWindow* w = view_->Window();
    if (!w || !ppAccObjectFromWindow(w->Handle(), parent)) return accUnexpected;
    return accOk;
  });
}

TAccResult TppTBViewAccObject::get_accChildCount(std::int32_t& count) {
  count = 0;
  return Guarded([&]() -> TAccResult {
    if (!view_) return accFail;
    count = static_cast<std::int32_t>(AccChildren(view_).size());
    return accOk;
  });
}

TAccResult TppTBViewAccObject::get_accChild(const TAccVariant& child, TAccPtr& object) {
  object.reset();
  return Guarded([&]() -> TAccResult {
    // The id comes from outside the process: anything but an I4 within
    // 0 .. count is refused.
    if (child.Type != avtI4 || child.I4 < 0) return accInvalidArg;
    // A detached object answers nothing, itself included.
    if (!view_) return accFail;
    // Id 0 is the object itself, and real children start at 1.
    if (child.I4 == accChildSelf) {
      object = TAccPtr(this);
      return accOk;
    }
    const auto children = AccChildren(view_);
    // With three children, id 3 passes and reads index 2, while id 4 is refused. The cast is sound
    // because negative ids were turned away above.
    if (static_cast<size_t>(child.I4) > children.size()) return accInvalidArg;
    return ChildObjectOf(children[static_cast<size_t>(child.I4) - 1], object);
  });
}

// A popup is named after the viewer that opened it. When that gives no text, or the view is no
// popup, the text of the window is used.
TAccResult TppTBViewAccObject::get_accName(const TAccVariant& child, std::string& name) {
  name.clear();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!view_) return accFail;
    TppTBView* pv = view_->ParentView();
    if (view_->IsPopup() && pv && pv->OpenViewer())
      name = ppRemoveAmpersands(pv->OpenViewer()->CaptionUpToTab());
    if (name.empty() && view_->Window()) name = wm::AccWindowText(view_->Window()->Handle());
    return accOk;
  });
}

TAccResult TppTBViewAccObject::get_accRole(const TAccVariant& child, TAccVariant& role) {
  role = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!view_) return accFail;
    // Popup is tested before the menu bar style, so a popup whose style also contains vmMenuBar is
    // still reported as a popup menu.
    if (view_->IsPopup()) role = TAccVariant::Child(accRoleMenuPopup);
    else if (view_->GetStyle().Contains(vmMenuBar)) role = TAccVariant::Child(accRoleMenuBar);
    else role = TAccVariant::Child(accRoleToolBar);
    return accOk;
  });
}

TAccResult TppTBViewAccObject::get_accState(const TAccVariant& child, TAccVariant& state) {
  state = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!view_) return accFail;
    // No state flags are set for a view; selection, focus and availability are reported by the
    // viewer objects.
    state = TAccVariant::Child(0);
    return accOk;
  });
}

// A menu bar answers with the name of the Alt key alone; the letter to combine with it comes from
// each viewer object.
TAccResult TppTBViewAccObject::get_accKeyboardShortcut(const TAccVariant& child, std::string& text) {
  text.clear();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!view_) return accFail;
    if (!view_->GetStyle().Contains(vmMenuBar)) return accFalse;
    text = ppGetAltKeyName();
    return accOk;
  });
}

// The calls a view does not support: the child id is still checked.
#define PPTB_VIEW_UNSUPPORTED_TEXT(Method)                                       \
  TAccResult TppTBViewAccObject::Method(const TAccVariant& child, std::string& text) { \
    text.clear();                                                                \
    if (!IsSelf(child)) return accInvalidArg;                                    \
    if (!view_) return accFail;                                                  \
    return accFalse;                                                             \
  }
// The order of the checks shows in the answers: a bad child id gives accInvalidArg even on a
// detached object, then detachment gives accFail, and accFalse with empty text means there is
// nothing to report.
PPTB_VIEW_UNSUPPORTED_TEXT(get_accValue)
PPTB_VIEW_UNSUPPORTED_TEXT(get_accDescription)
PPTB_VIEW_UNSUPPORTED_TEXT(get_accHelp)
PPTB_VIEW_UNSUPPORTED_TEXT(get_accDefaultAction)
#undef PPTB_VIEW_UNSUPPORTED_TEXT

TAccResult TppTBViewAccObject::get_accHelpTopic(std::string& helpFile, const TAccVariant& child,
                                                std::int32_t& topic) {
  helpFile.clear();
  topic = 0;
  if (!IsSelf(child)) return accInvalidArg;
  if (!view_) return accFail;
  return accFalse;
}

// The view does not name the focused child; a viewer object answers for itself in its own
// get_accFocus.
TAccResult TppTBViewAccObject::get_accFocus(TAccVariant& child) {
  child = TAccVariant();
  return accFalse;
}

TAccResult TppTBViewAccObject::get_accSelection(TAccVariant& children) {
  children = TAccVariant();
  return accFalse;
}

TAccResult TppTBViewAccObject::accSelect(std::int32_t, const TAccVariant&) { return accMemberNotFound; }

TAccResult TppTBViewAccObject::accLocation(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                                           std::int32_t& height, const TAccVariant& child) {
  left = top = width = height = 0;
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!view_) return accFail;
    TWindow* w = view_->Window();
    if (!w || !w->HandleAllocated()) return accFalse;
    // The rectangle of the whole window in screen coordinates, borders included.
    const TRect r = wm::GetWindowRect(w->Handle());
    left = r.Left;
    top = r.Top;
    width = r.Width();
    height = r.Height();
    return accOk;
  });
}

// Goes only downwards, to the first or last accessible child. Sibling directions get accFalse, as
// does a view without such children.
TAccResult TppTBViewAccObject::accNavigate(std::int32_t direction, const TAccVariant& start,
                                           TAccVariant& end) {
  end = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(start)) return accInvalidArg;
    if (!view_) return accFail;
    if (direction != accNavFirstChild && direction != accNavLastChild) return accFalse;
    const auto children = AccChildren(view_);
    if (children.empty()) return accFalse;
    TppTBItemViewer* v = direction == accNavFirstChild ? children.front() : children.back();
    TAccPtr object = ppTBViewerAccObject(v);
    if (!object) return accFalse;
    end = TAccVariant::Of(std::move(object));
    return accOk;
  });
}

// Takes a screen point and answers from the most specific to the least: a visible child window,
// then a viewer, then the view itself. A point outside the window gives accFalse.
TAccResult TppTBViewAccObject::accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) {
  child = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!view_) return accFail;
    TWindow* w = view_->Window();
    if (!w || !w->HandleAllocated()) return accFalse;
    const TWndHandle h = w->Handle();
    const TPoint pt{x, y};
    if (!PtInRect(wm::GetWindowRect(h), pt)) return accFalse;
    // Child windows come before the viewers, so a control placed on the toolbar answers with its
    // own window's object and not with that of the viewer beneath it.
    for (TWndHandle c : wm::ChildWindows(h)) {
      if (wm::IsWindowVisible(c) && PtInRect(wm::GetWindowRect(c), pt)) {
        TAccPtr object;
        if (!ppAccObjectFromWindow(c, object)) return accUnexpected;
        child = TAccVariant::Of(std::move(object));
        return accOk;
      }
    }
    // The viewers are laid out in client coordinates, so the screen point is converted first.
    if (TppTBItemViewer* v = view_->ViewerAt(w->ScreenToClient(pt))) {
      TAccPtr object = ppTBViewerAccObject(v);
      if (!object) return accUnexpected;
      child = TAccVariant::Of(std::move(object));
      return accOk;
    }
    child = TAccVariant::Self();
    return accOk;
  });
}

TAccResult TppTBViewAccObject::accDoDefaultAction(const TAccVariant& child) {
  if (!IsSelf(child)) return accInvalidArg;
  if (!view_) return accFail;
  return accFalse;
}

TAccResult TppTBViewAccObject::put_accName(const TAccVariant& child, const std::string&) {
  if (!IsSelf(child)) return accInvalidArg;
  if (!view_) return accFail;
  return accFalse;
}

TAccResult TppTBViewAccObject::put_accValue(const TAccVariant& child, const std::string&) {
  if (!IsSelf(child)) return accInvalidArg;
  if (!view_) return accFail;
  return accFalse;
}

// ---- viewer object ---------------------------------------------------------------------------

TppTBItemViewerAccObject::TppTBItemViewerAccObject(TppTBItemViewer* AViewer) : viewer_(AViewer) {
  viewerObjects.fetch_add(1);
}

// The viewer's entry is not a counted reference, so the object can die while the viewer lives. The
// entry must go now, or the next lookup would reach freed memory.
TppTBItemViewerAccObject::~TppTBItemViewerAccObject() {
  viewerObjects.fetch_sub(1);
  // Still attached: the viewer's plain reference is cleared.
  TppTBAccList& list = TppTBAccList::Get();
  std::lock_guard<std::mutex> lock(list.Lock);
  auto it = list.Viewers.find(viewer_);
  if (viewer_ && it != list.Viewers.end() && it->second == this) list.Viewers.erase(it);
}

// Unlike the view object there is no reference to release here: the viewer held only a plain
// pointer.
void TppTBItemViewerAccObject::Detach() {
  TppTBAccList& list = TppTBAccList::Get();
  std::lock_guard<std::mutex> lock(list.Lock);
  auto it = list.Viewers.find(viewer_);
  if (viewer_ && it != list.Viewers.end() && it->second == this) list.Viewers.erase(it);
  viewer_ = nullptr;
}

TAccResult TppTBItemViewerAccObject::get_accParent(TAccPtr& parent) {
  parent.reset();
  return Guarded([&]() -> TAccResult {
    if (!viewer_) return accFail;
    parent = ppTBViewAccObject(viewer_->View());
    return parent ? accOk : accUnexpected;
  });
}

// The only possible child is the submenu open from this viewer, so the count is 1 while the view's
// open viewer is this one and 0 otherwise.
TAccResult TppTBItemViewerAccObject::get_accChildCount(std::int32_t& count) {
  count = 0;
  return Guarded([&]() -> TAccResult {
    if (!viewer_) return accFail;
    count = viewer_->View()->OpenViewer() == viewer_ ? 1 : 0;
    return accOk;
  });
}

// Accepts id 0, the object itself, and id 1, the view of the open submenu. Id 1 is refused with
// accInvalidArg while nothing is open from this viewer.
TAccResult TppTBItemViewerAccObject::get_accChild(const TAccVariant& child, TAccPtr& object) {
  object.reset();
  return Guarded([&]() -> TAccResult {
    if (child.Type != avtI4 || (child.I4 != 0 && child.I4 != 1)) return accInvalidArg;
    if (!viewer_) return accFail;
    if (child.I4 == accChildSelf) {
      object = TAccPtr(this);
      return accOk;
    }
    TppTBView* view = viewer_->View();
    if (view->OpenViewer() != viewer_ || !view->OpenView()) return accInvalidArg;
    object = ppTBViewAccObject(view->OpenView());
    return object ? accOk : accUnexpected;
  });
}

// The name is the caption, or the hint when the caption is empty. Outside the toolbar style the
// shortcut follows after a tab: caption "Save" with shortcut "Ctrl+S" gives "Save", a tab,
// "Ctrl+S".
TAccResult TppTBItemViewerAccObject::get_accName(const TAccVariant& child, std::string& name) {
  name.clear();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    name = ppRemoveAmpersands(viewer_->CaptionUpToTab());
    // An image-only button says what its tooltip says.
    if (name.empty()) name = viewer_->GetHintText();
    if (!viewer_->UsesToolbarStyle()) {
      const std::string shortcut = viewer_->Item()->FormatShortCut();
      if (!shortcut.empty()) name += "\t" + shortcut;
    }
    return accOk;
  });
}

TAccResult TppTBItemViewerAccObject::get_accValue(const TAccVariant& child, std::string& value) {
  value.clear();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    if (viewer_->AccValue(value)) return accOk;
    // The viewer may have written part of a text before answering false; accFalse goes out with an
    // empty one.
    value.clear();
    return accFalse;
  });
}

TAccResult TppTBItemViewerAccObject::get_accRole(const TAccVariant& child, TAccVariant& role) {
  role = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    role = TAccVariant::Child(viewer_->AccRole());
    return accOk;
  });
}

// Builds the flags from three sources: the view's selection and loop, the viewer's visibility, and
// the item's own settings. A selected viewer is hot-tracked, focused as well only inside the loop,
// and pressed only while the mouse is captured and over it.
TAccResult TppTBItemViewerAccObject::get_accState(const TAccVariant& child, TAccVariant& state) {
  state = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    TppTBView* view = viewer_->View();
    TppTBCustomItem* item = viewer_->Item();
    std::int32_t s = 0;
    if (view->Selected() == viewer_) {
      s |= accStateHotTracked;
      if (view->GetState().Contains(vfInLoop)) s |= accStateFocused;
      if (view->IsCapturing() && view->MouseOverSelected()) s |= accStatePressed;
    }
    if (item->ItemStyle().Contains(ibOpensSubmenu)) s |= accStateHasPopup;
    // A viewer that is off the edge counts as present: it is not marked invisible and can be
    // focusable. accSelect makes the same test, so the state and what can be selected agree.
    if (viewer_->GetShow() || viewer_->GetOffEdge()) {
      if (IsWindowFocusable(view)) s |= accStateFocusable;
    } else {
      s |= accStateInvisible;
    }
    if (!IsAccEnabled(viewer_)) s |= accStateUnavailable;
    if (item->GetChecked()) s |= accStateChecked;
    // A button that stays checked (a click checks it, or it is one of a
    // group) is a toggle button, checked or not.
    if (item->GetAutoCheck() || item->GetGroupIndex() != 0) s |= accStateCheckable;
    state = TAccVariant::Child(s);
    return accOk;
  });
}

// Only a caption that is shown and has an accelerator gives a shortcut. An accelerator S reads "s"
// in a popup, where the letter alone works, and "Alt+s" elsewhere.
TAccResult TppTBItemViewerAccObject::get_accKeyboardShortcut(const TAccVariant& child,
                                                             std::string& text) {
  text.clear();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    if (!viewer_->ShowsCaption()) return accFalse;
    const char32_t accel = ppAccelCharOf(viewer_->CaptionUpToTab());
    if (accel == 0) return accFalse;
    text = viewer_->View()->IsPopup() ? LowerChar(accel) : ppGetAltKeyName() + "+" + LowerChar(accel);
    return accOk;
  });
}

// Names what accDoDefaultAction would do now, so the two must change together. The open test comes
// first: a submenu item reads "Open" while closed and "Close" once its submenu is up.
TAccResult TppTBItemViewerAccObject::get_accDefaultAction(const TAccVariant& child, std::string& text) {
  text.clear();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    if (!IsActionable(viewer_)) return accFalse;
    TppTBView* view = viewer_->View();
    if (view->OpenViewer() == viewer_) text = "Close";
    else if (viewer_->Item()->ItemStyle().Contains(ibOpensSubmenu)) text = "Open";
    else if (view->IsPopup() || view->GetStyle().Contains(vmMenuBar)) text = "Execute";
    else text = "Press";
    return accOk;
  });
}

TAccResult TppTBItemViewerAccObject::get_accFocus(TAccVariant& child) {
  child = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!viewer_) return accFail;
    TppTBView* view = viewer_->View();
    // Being selected is not enough: outside the loop a selection is only hot-tracking, as in
    // get_accState.
    if (!view->GetState().Contains(vfInLoop) || view->Selected() != viewer_) return accFalse;
    child = TAccVariant::Self();
    return accOk;
  });
}

TAccResult TppTBItemViewerAccObject::get_accSelection(TAccVariant& children) {
  children = TAccVariant();
  return accFalse;
}

#define PPTB_VIEWER_UNSUPPORTED_TEXT(Method)                                           \
  TAccResult TppTBItemViewerAccObject::Method(const TAccVariant& child, std::string& text) { \
    text.clear();                                                                      \
    if (!IsSelf(child)) return accInvalidArg;                                          \
    if (!viewer_) return accFail;                                                      \
    return accFalse;                                                                   \
  }
PPTB_VIEWER_UNSUPPORTED_TEXT(get_accDescription)
PPTB_VIEWER_UNSUPPORTED_TEXT(get_accHelp)
#undef PPTB_VIEWER_UNSUPPORTED_TEXT

TAccResult TppTBItemViewerAccObject::get_accHelpTopic(std::string& helpFile, const TAccVariant& child,
                                                      std::int32_t& topic) {
  helpFile.clear();
  topic = 0;
  if (!IsSelf(child)) return accInvalidArg;
  if (!viewer_) return accFail;
  return accFalse;
}

TAccResult TppTBItemViewerAccObject::put_accName(const TAccVariant& child, const std::string&) {
  if (!IsSelf(child)) return accInvalidArg;
  if (!viewer_) return accFail;
  return accFalse;
}

TAccResult TppTBItemViewerAccObject::put_accValue(const TAccVariant& child, const std::string& value) {
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    // The viewer decides whether it takes the text; a refusal is accFalse, not an error.
    return viewer_->AccSetValue(value) ? accOk : accFalse;
  });
}

TAccResult TppTBItemViewerAccObject::accLocation(std::int32_t& left, std::int32_t& top,
                                                 std::int32_t& width, std::int32_t& height,
                                                 const TAccVariant& child) {
  left = top = width = height = 0;
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    TWindow* w = viewer_->View()->Window();
    if (!w || !w->HandleAllocated()) return accFalse;
    const TRect r = ScreenRectOfViewer(viewer_);
    left = r.Left;
    top = r.Top;
    width = r.Width();
    height = r.Height();
    return accOk;
  });
}

TAccResult TppTBItemViewerAccObject::accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) {
  child = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!viewer_) return accFail;
    TWindow* w = viewer_->View()->Window();
    if (!w || !w->HandleAllocated()) return accFalse;
    // Only the viewer's own rectangle counts; a submenu open from it lies outside this test.
    if (!PtInRect(ScreenRectOfViewer(viewer_), TPoint{x, y})) return accFalse;
    child = TAccVariant::Self();
    return accOk;
  });
}

// First and last child both lead to the open submenu's view. The six sibling directions come down
// to a step of 1 or -1 through the viewers, so up, left and previous are the same.
TAccResult TppTBItemViewerAccObject::accNavigate(std::int32_t direction, const TAccVariant& start,
                                                 TAccVariant& end) {
  end = TAccVariant();
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(start)) return accInvalidArg;
    if (!viewer_) return accFail;
    TppTBView* view = viewer_->View();
    TAccPtr object;
    switch (direction) {
      case accNavFirstChild:
      case accNavLastChild:
        if (view->OpenViewer() != viewer_ || !view->OpenView()) return accFalse;
        object = ppTBViewAccObject(view->OpenView());
        break;
      case accNavUp:
      case accNavLeft:
      case accNavPrevious:
      case accNavDown:
      case accNavRight:
      case accNavNext: {
        const bool forward = direction == accNavDown || direction == accNavRight || direction == accNavNext;
        const Integer step = forward ? 1 : -1;
        // Skips viewers that are not accessible children: from index 1 going forward, with 2 not
        // one, the answer is 3. Running off either end leaves object empty, which becomes accFalse
        // below.
        for (Integer i = view->IndexOf(viewer_) + step; i >= 0 && i < view->ViewerCount(); i += step) {
          if (view->Viewers(i)->IsAccChild()) {
            object = ppTBViewerAccObject(view->Viewers(i));
            // Leaves only the for loop; the break after it leaves the switch.
            break;
          }
        }
        break;
      }
      default:
        break;
    }
    if (!object) return accFalse;
    end = TAccVariant::Of(std::move(object));
    return accOk;
  });
}

// Closing an open submenu is done at once. Anything else is only selected here and its action
// queued, so that the client's call does not have to wait for a command or a menu loop to finish.
TAccResult TppTBItemViewerAccObject::accDoDefaultAction(const TAccVariant& child) {
  return Guarded([&]() -> TAccResult {
    if (!IsSelf(child)) return accInvalidArg;
    if (!viewer_) return accFail;
    if (!IsActionable(viewer_)) return accFail;
    TppTBView* view = viewer_->View();
    if (view->OpenViewer() == viewer_) {
      view->AbandonSubmenus();
      // With the submenu gone, a toolbar's loop is ended too, so closing does not leave the
      // toolbar in keyboard mode.
      if (view->IsToolbar() && view->GetState().Contains(vfInLoop)) view->FinishLoop();
      return accOk;
    }
    view->Select(viewer_, false);
    view->RevealSelection();
    // The 1 comes back as WParam in RunDeferredAction and means execute; accSelect queues 0, which
    // only takes the focus.
    ppQueueClick(viewer_, 1);
    return accOk;
  });
}

TAccResult TppTBItemViewerAccObject::accSelect(std::int32_t flags, const TAccVariant& child) {
  return Guarded([&]() -> TAccResult {
    // The flags must equal accSelTakeFocus exactly; a combination that includes it is refused as
    // well.
    if (!IsSelf(child) || flags != accSelTakeFocus) return accInvalidArg;
    if (!viewer_) return accFail;
    TppTBView* view = viewer_->View();
    if (!IsWindowFocusable(view) || !(viewer_->GetShow() || viewer_->GetOffEdge())) return accFail;
    view->Select(viewer_, false);
    view->RevealSelection();
    // In a running loop the new selection already has the focus. Only a view with neither a loop
    // nor a parent view needs the queued step, which starts the loop.
    if (!view->GetState().Contains(vfInLoop) && !view->ParentView()) ppQueueClick(viewer_, 0);
    return accOk;
  });
}

// ---- unit routines ---------------------------------------------------------------------------

namespace {
// A viewer's default action queued through the click window (the queue runs
// queued items itself and hands only viewers on).
void RunDeferredAction(TObject* Viewer, TppTBWParam WParam) {
  // The cast relies on the queue handing on viewers only. A null pointer stays null and is dropped
  // by the called routine.
  ppTBAccRunDeferredAction(static_cast<TppTBItemViewer*>(Viewer), WParam != 0);
}
}  // namespace

// Answers whether accessibility can be used and sets it up on first need. The routines that hand
// out objects ask this first, so nothing is bound until a client or an event wants an object.
bool ppBindAccessibility() {
  if (availableOverride) return *availableOverride;
  // A function static is initialised once even when threads race for it. A failed binding is
  // remembered as well and not tried again.
  static const bool available = [] {
    if (!wm::BindAccessibility()) return false;
    TppTBView::SetAccFocusReporter([](TWndHandle wnd, Integer objectId, Integer child) {
      ppNotifyWinEvent(accEventFocus, wnd, objectId, child);
    });
    // At the end of the program every object still held by a client is cut
    // off from what it describes.
    std::atexit([] { TppTBCustomAccObject::DisconnectAll(); });
    return true;
  }();
  if (available) {
    // The deferred default actions run on the thread that queued them.
    static thread_local bool handlerSet = false;
    // The flag is per thread, unlike the binding above, so each thread that comes through here
    // installs the handler once for itself.
    if (!handlerSet) {
      handlerSet = true;
      ppTBSetViewerActionHandler(RunDeferredAction);
    }
  }
  return available;
}

// The handler is set here because ppBindAccessibility returns early under an override and would
// not reach its own call. An empty value brings the real binding back.
void ppTBAccSetAvailableForTesting(std::optional<bool> Value) {
  availableOverride = Value;
  if (Value && *Value)
    ppTBSetViewerActionHandler(RunDeferredAction);
}

bool ppAccObjectFromWindow(TWndHandle AWnd, TAccPtr& AObject) {
  AObject.reset();
  return wm::AccessibleObjectFromWindow(AWnd, AObject);
}

namespace {
TppTBAccEventSink& EventSink() {
  // Built on first use, so it does not depend on the initialisation order of statics in other
  // units.
  static TppTBAccEventSink sink;
  return sink;
}
}  // namespace

void ppTBAccSetEventSinkForTesting(TppTBAccEventSink Sink) { EventSink() = std::move(Sink); }

// The sink sees the event first and does not replace it: the platform is notified either way.
void ppNotifyWinEvent(Cardinal AEvent, TWndHandle AWnd, TLParam AObjectId, std::int32_t AChild) {
  if (EventSink()) EventSink()(AEvent, AWnd, AObjectId, AChild);
  wm::NotifyWinEvent(AEvent, AWnd, AObjectId, AChild);
}

std::string ppGetAltKeyName() { return "Alt"; }

// Gives the one object of a view, created on first request. A new object gets two references, one
// owned by the view until Detach and one for the caller. The result is empty for a null view or
// without accessibility.
TAccPtr ppTBViewAccObject(TppTBView* AView) {
  if (!AView || !ppBindAccessibility()) return TAccPtr();
  TppTBAccList& list = TppTBAccList::Get();
  {
    std::lock_guard<std::mutex> lock(list.Lock);
    auto it = list.Views.find(AView);
    if (it != list.Views.end()) return TAccPtr(it->second);  // the view's reference keeps it
  }
  // Created with the lock released, because the base constructor takes it to link the object.
  auto* object = new TppTBViewAccObject(AView);
  object->AddRef();  // the view's counted reference
  std::lock_guard<std::mutex> lock(list.Lock);
  list.Views[AView] = object;
  return TAccPtr(object);
}

// Same lookup as for views, but the map does not keep the object alive: once the last client lets
// go it is deleted, and a later request makes a new one.
TAccPtr ppTBViewerAccObject(TppTBItemViewer* AViewer) {
  if (!AViewer || !ppBindAccessibility()) return TAccPtr();
  TppTBAccList& list = TppTBAccList::Get();
  {
    std::lock_guard<std::mutex> lock(list.Lock);
    auto it = list.Viewers.find(AViewer);
    // An object whose last reference is going on another thread is
    // replaced by a new one.
    if (it != list.Viewers.end() && it->second->TryAddRef()) {
      TAccPtr result(it->second);
      // result has its own reference by now, so this gives back the one from TryAddRef and cannot
      // be the last. That matters here, since a deletion under the lock would wait for the same
      // lock.
      it->second->Release();
      return result;
    }
  }
  auto* object = new TppTBItemViewerAccObject(AViewer);
  // The reference is taken before the object enters the map, so another thread finding it there
  // sees a count above zero.
  TAccPtr result(object);
  std::lock_guard<std::mutex> lock(list.Lock);
  list.Viewers[AViewer] = object;
  return result;
}

bool ppTBAccAnswerGetObject(TppTBView* AView, TMessage& Message) {
  // Only requests for the client object are answered; for any other id false leaves the message,
  // and its Result, to the caller.
  if (Message.LParam != OBJID_CLIENT || !ppBindAccessibility()) return false;
  TAccPtr object = ppTBViewAccObject(AView);
  if (!object) return false;
  Message.Result = wm::LresultFromObject(object.get());
  return true;
}

// To be called while the view goes away, so that clients still holding the object get accFail and
// do not reach a dead view. A view that never had an object is passed over.
void ppTBAccViewDestroyed(TppTBView* AView) {
  TppTBAccList& list = TppTBAccList::Get();
  // Declared outside the locked block on purpose: it keeps the object through Detach, and if it is
  // the last reference the deletion happens on return, with the lock free.
  TAccPtr held;
  TppTBViewAccObject* object = nullptr;
  {
    std::lock_guard<std::mutex> lock(list.Lock);
    auto it = list.Views.find(AView);
    if (it == list.Views.end()) return;
    object = it->second;
    held = TAccPtr(object);  // alive: the view's own reference is in the count
  }
  object->Detach();  // drops the view's reference
}

void ppTBAccViewerDestroyed(TppTBItemViewer* AViewer) {
  TppTBAccList& list = TppTBAccList::Get();
  TppTBItemViewerAccObject* object = nullptr;
  {
    std::lock_guard<std::mutex> lock(list.Lock);
    auto it = list.Viewers.find(AViewer);
    if (it == list.Viewers.end()) return;
    // The map's pointer is a plain one, so a reference must be won first; without it the object
    // could be deleted between leaving the lock and Detach.
    if (!it->second->TryAddRef()) {
      // Its last reference is going on another thread: only forget it.
      list.Viewers.erase(it);
      return;
    }
    object = it->second;
  }
  // Detach and a possibly final Release both take the lock, so they come after the block.
  object->Detach();
  object->Release();
}

void ppTBAccRunDeferredAction(TppTBItemViewer* AViewer, bool Execute) {
  // A queued action of a viewer that went away was cancelled with it.
  if (!AViewer) return;
  // Things may have changed while the action was queued, so the conditions are tested again.
  // Executing needs an enabled, selectable viewer; taking the focus needs only a focusable window.
  if (Execute ? !IsActionable(AViewer) : !IsWindowFocusable(AViewer->View())) return;
  TppTBView* view = AViewer->View();
  view->Select(AViewer, false);
  view->RevealSelection();
  // Inside a loop the selection is already the focus, so only execution needs a further step.
  if (view->GetState().Contains(vfInLoop)) {
    if (Execute) view->ActivateSelection(true);
  } else if (!view->ParentView() && wm::GetCapture() == NoWindow) {
    // Starts a loop only for a view without a parent view and while no window has the mouse
    // captured. The execute flag is added on request, so a plain focus action enters the loop with
    // the viewer selected and runs nothing.
    view->RunToolbarLoop(tbloFromAccessibility | (Execute ? tbloExecuteSelection : 0));
  }
}

// Counts objects that still exist, detached ones included, since the counter falls only in the
// destructor.
std::int32_t ppTBAccViewObjectCount() { return viewObjects.load(); }
std::int32_t ppTBAccViewerObjectCount() { return viewerObjects.load(); }
