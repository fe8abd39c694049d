#pragma once
// Accessibility objects of the window layer: the calling convention through
// which assistive clients (screen readers, test tools) read windows. An
// object describes one element (a window's client area, or one part of it)
// and answers each question with a result code; children are either objects
// of their own or child ids (numbers inside the same object). A window hands
// its object out when it is sent WM_GETOBJECT: its window procedure answers
// with LresultFromObject, and the client turns the answer back into the
// object with ObjectFromLresult. The bridge to the window system's
// accessibility (BindAccessibility) is such a client: it shows the objects of
// our windows to assistive tools outside the process.
//
// Reference counts may be released on any thread; everything else runs on
// the GUI thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/window/Messages.h"

// ---- result codes -------------------------------------------------------------------------
using TAccResult = std::int32_t;
inline constexpr TAccResult accOk = 0;               // done
inline constexpr TAccResult accFalse = 1;            // not supported or nothing there
inline constexpr TAccResult accNotImpl = -1;         // the operation does not exist
inline constexpr TAccResult accInvalidArg = -2;      // a child id or flag is not valid
inline constexpr TAccResult accFail = -3;            // the element is gone
inline constexpr TAccResult accUnexpected = -4;      // an error inside the call
inline constexpr TAccResult accMemberNotFound = -5;  // the call has no meaning here
inline bool AccSucceeded(TAccResult r) { return r >= 0; }

// ---- roles (the numbers of the common accessibility role list) -----------------------------
inline constexpr std::int32_t accRoleMenuBar = 2, accRoleWindow = 9, accRoleClient = 10,
                              accRoleMenuPopup = 11, accRoleMenuItem = 12, accRoleSeparator = 21,
                              accRoleToolBar = 22, accRoleText = 42, accRolePushButton = 43,
                              accRoleButtonMenu = 57;

// ---- state bits ----------------------------------------------------------------------------
inline constexpr std::int32_t accStateUnavailable = 0x1, accStateFocused = 0x2, accStatePressed = 0x4,
                              accStateChecked = 0x8, accStateHotTracked = 0x10,
                              accStateInvisible = 0x20, accStateFocusable = 0x40,
                              accStateHasPopup = 0x80,
                              // An element that keeps a checked state, checked now or not (a
                              // toggle button): the common list has no bit for it.
                              accStateCheckable = 0x100;

// ---- navigation directions, selection flags, object ids, events ---------------------------
inline constexpr std::int32_t accNavUp = 1, accNavDown = 2, accNavLeft = 3, accNavRight = 4,
                              accNavNext = 5, accNavPrevious = 6, accNavFirstChild = 7,
                              accNavLastChild = 8;
inline constexpr std::int32_t accSelTakeFocus = 0x1, accSelTakeSelection = 0x2,
                              accSelExtendSelection = 0x4, accSelAddSelection = 0x8,
                              accSelRemoveSelection = 0x10;
// The element itself among its child ids.
inline constexpr std::int32_t accChildSelf = 0;
// WM_GETOBJECT's LParam: the window as a whole, or its client area.
inline constexpr TLParam OBJID_WINDOW = 0, OBJID_CLIENT = -4;
// Events (NotifyWinEvent).
inline constexpr Cardinal accEventFocus = 1, accEventMenuStart = 2, accEventMenuEnd = 3,
                          accEventPopupStart = 4, accEventPopupEnd = 5;

class IAccessibleObject;

// A counted reference to an object.
class TAccPtr {
 public:
  TAccPtr() = default;
  // Takes a new reference (AddRef).
  explicit TAccPtr(IAccessibleObject* p);
  TAccPtr(const TAccPtr& o);
  TAccPtr(TAccPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TAccPtr& operator=(TAccPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~TAccPtr();
  IAccessibleObject* get() const { return p_; }
  IAccessibleObject* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { *this = TAccPtr(); }
  friend bool operator==(const TAccPtr& a, const TAccPtr& b) { return a.p_ == b.p_; }

 private:
  IAccessibleObject* p_ = nullptr;
};

// A child id, an object, or nothing. Clients may pass any kind; the objects
// check it.
enum TAccVarType { avtEmpty, avtI4, avtObject, avtString };
struct TAccVariant {
  TAccVarType Type = avtEmpty;
  std::int32_t I4 = 0;
  TAccPtr Object;
  std::string String;
  static TAccVariant Child(std::int32_t id) {
    TAccVariant v;
    v.Type = avtI4;
    v.I4 = id;
    return v;
  }
  static TAccVariant Of(TAccPtr object) {
    TAccVariant v;
    v.Type = avtObject;
    v.Object = std::move(object);
    return v;
  }
  static TAccVariant Text(std::string s) {
    TAccVariant v;
    v.Type = avtString;
    v.String = std::move(s);
    return v;
  }
  static TAccVariant Self() { return Child(accChildSelf); }
};

// An accessibility object. Out values are cleared by calls that give none.
class IAccessibleObject {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;

  virtual TAccResult get_accParent(TAccPtr& parent) = 0;
  virtual TAccResult get_accChildCount(std::int32_t& count) = 0;
  virtual TAccResult get_accChild(const TAccVariant& child, TAccPtr& object) = 0;
  virtual TAccResult get_accName(const TAccVariant& child, std::string& name) = 0;
  virtual TAccResult get_accValue(const TAccVariant& child, std::string& value) = 0;
  virtual TAccResult get_accDescription(const TAccVariant& child, std::string& text) = 0;
  // Role and state come as I4 variants.
  virtual TAccResult get_accRole(const TAccVariant& child, TAccVariant& role) = 0;
  virtual TAccResult get_accState(const TAccVariant& child, TAccVariant& state) = 0;
  virtual TAccResult get_accHelp(const TAccVariant& child, std::string& text) = 0;
  virtual TAccResult get_accHelpTopic(std::string& helpFile, const TAccVariant& child,
                                      std::int32_t& topic) = 0;
  virtual TAccResult get_accKeyboardShortcut(const TAccVariant& child, std::string& text) = 0;
  virtual TAccResult get_accFocus(TAccVariant& child) = 0;
  virtual TAccResult get_accSelection(TAccVariant& children) = 0;
  virtual TAccResult get_accDefaultAction(const TAccVariant& child, std::string& text) = 0;
  virtual TAccResult accSelect(std::int32_t flags, const TAccVariant& child) = 0;
  // Screen rectangle as left, top, width, height.
  virtual TAccResult accLocation(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                                 std::int32_t& height, const TAccVariant& child) = 0;
  virtual TAccResult accNavigate(std::int32_t direction, const TAccVariant& start, TAccVariant& end) = 0;
  // Screen point.
  virtual TAccResult accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) = 0;
  virtual TAccResult accDoDefaultAction(const TAccVariant& child) = 0;
  virtual TAccResult put_accName(const TAccVariant& child, const std::string& name) = 0;
  virtual TAccResult put_accValue(const TAccVariant& child, const std::string& value) = 0;

  // The window a window's standard object stands for; 0 for other objects.
  virtual TWndHandle AccWindow() const { return NoWindow; }
  // The window whose client area the object describes (the object the
  // window hands out for OBJID_CLIENT); 0 for other objects.
  virtual TWndHandle AccClientWindow() const { return NoWindow; }

 protected:
  virtual ~IAccessibleObject() = default;
};

inline TAccPtr::TAccPtr(IAccessibleObject* p) : p_(p) {
  if (p_) p_->AddRef();
}
inline TAccPtr::TAccPtr(const TAccPtr& o) : p_(o.p_) {
  if (p_) p_->AddRef();
}
inline TAccPtr::~TAccPtr() {
  if (p_) p_->Release();
}

namespace wm {

// Puts the bridge to the window system's accessibility in place (once; later
// calls only answer). False when the window system offers none.
bool BindAccessibility();
// The answer to WM_GETOBJECT that hands the object out; 0 for nullptr. The
// answer keeps a reference until ObjectFromLresult takes it.
TLResult LresultFromObject(IAccessibleObject* object);
// The object of a WM_GETOBJECT answer; False for 0 or an unknown answer.
bool ObjectFromLresult(TLResult result, TAccPtr& object);
// The standard object of a window: role window, the window's text, its
// screen rectangle, its parent window's standard object. False for a handle
// that is no live window.
bool AccessibleObjectFromWindow(TWndHandle h, TAccPtr& object);
// The text of a window: an own window's caption, a control's caption or text.
std::string AccWindowText(TWndHandle h);
// Tells the window system's accessibility about an event on (window, object
// id, child id); nothing before BindAccessibility.
void NotifyWinEvent(Cardinal event, TWndHandle h, TLParam objectId, std::int32_t child);

}  // namespace wm
