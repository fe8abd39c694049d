#pragma once
// Accessibility objects of views and item viewers: toolbars, menu bars and
// popup menus described to assistive tools. A view answers WM_GETOBJECT for
// its client area with its object (a toolbar, menu bar or menu popup); each
// viewer's object describes one entry (button, menu item, separator, client).
// Objects are counted references; the view keeps a counted one to its
// object, a viewer a plain one. When the view or viewer goes, its object is
// detached and from then on answers accFail. Every live object is on one
// process-wide list under one lock (clients may release objects on other
// threads), so all of them can be cut off at once.
//
// Calls that take a child id accept only an I4 equal to accChildSelf
// (else accInvalidArg); errors inside a call answer accUnexpected; calls
// that are not supported clear their out value and answer accFalse.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/window/Accessible.h"
#include "platform/window/Messages.h"

class TppTBView;
class TppTBItemViewer;

// The base of every object: the reference count, and Detach (the element
// described is going away).
class TppTBBaseAccObject : public IAccessibleObject {
 public:
  void AddRef() override;
  void Release() override;
  virtual void Detach() = 0;
  // AddRef unless the count already reached 0 (the object is being freed).
  bool TryAddRef();
  std::int32_t RefCount() const { return refs_.load(); }

 protected:
  TppTBBaseAccObject() = default;
  ~TppTBBaseAccObject() override = default;

 private:
  std::atomic<std::int32_t> refs_{0};
};

// Links itself into the live-object list on construction and out on
// destruction, under the list's lock.
class TppTBCustomAccObject : public TppTBBaseAccObject {
 public:
  // Detaches every live object (shutdown): their clients lose them.
  static void DisconnectAll();
  // The number of objects on the live list.
  static std::int32_t LiveCount();

 protected:
  TppTBCustomAccObject();
  ~TppTBCustomAccObject() override;

 private:
  friend struct TppTBAccList;
  TppTBCustomAccObject* next_ = nullptr;
  TppTBCustomAccObject* prev_ = nullptr;
};

// The object of a view.
class TppTBViewAccObject final : public TppTBCustomAccObject {
 public:
  explicit TppTBViewAccObject(TppTBView* AView);
  ~TppTBViewAccObject() override;
  void Detach() override;
  TppTBView* View() const { return view_; }
  TWndHandle AccClientWindow() const override;

  TAccResult get_accParent(TAccPtr& parent) override;
  TAccResult get_accChildCount(std::int32_t& count) override;
  TAccResult get_accChild(const TAccVariant& child, TAccPtr& object) override;
  TAccResult get_accName(const TAccVariant& child, std::string& name) override;
  TAccResult get_accValue(const TAccVariant& child, std::string& value) override;
  TAccResult get_accDescription(const TAccVariant& child, std::string& text) override;
  TAccResult get_accRole(const TAccVariant& child, TAccVariant& role) override;
  TAccResult get_accState(const TAccVariant& child, TAccVariant& state) override;
  TAccResult get_accHelp(const TAccVariant& child, std::string& text) override;
  TAccResult get_accHelpTopic(std::string& helpFile, const TAccVariant& child,
                              std::int32_t& topic) override;
  TAccResult get_accKeyboardShortcut(const TAccVariant& child, std::string& text) override;
  TAccResult get_accFocus(TAccVariant& child) override;
  TAccResult get_accSelection(TAccVariant& children) override;
  TAccResult get_accDefaultAction(const TAccVariant& child, std::string& text) override;
  TAccResult accSelect(std::int32_t flags, const TAccVariant& child) override;
  TAccResult accLocation(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                         std::int32_t& height, const TAccVariant& child) override;
  TAccResult accNavigate(std::int32_t direction, const TAccVariant& start, TAccVariant& end) override;
  TAccResult accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) override;
  TAccResult accDoDefaultAction(const TAccVariant& child) override;
  TAccResult put_accName(const TAccVariant& child, const std::string& name) override;
  TAccResult put_accValue(const TAccVariant& child, const std::string& value) override;

 private:
  TppTBView* view_;
};

// The object of an item viewer.
class TppTBItemViewerAccObject final : public TppTBCustomAccObject {
 public:
  explicit TppTBItemViewerAccObject(TppTBItemViewer* AViewer);
  ~TppTBItemViewerAccObject() override;
  void Detach() override;
  TppTBItemViewer* Viewer() const { return viewer_; }

  TAccResult get_accParent(TAccPtr& parent) override;
  TAccResult get_accChildCount(std::int32_t& count) override;
  TAccResult get_accChild(const TAccVariant& child, TAccPtr& object) override;
  TAccResult get_accName(const TAccVariant& child, std::string& name) override;
  TAccResult get_accValue(const TAccVariant& child, std::string& value) override;
  TAccResult get_accDescription(const TAccVariant& child, std::string& text) override;
  TAccResult get_accRole(const TAccVariant& child, TAccVariant& role) override;
  TAccResult get_accState(const TAccVariant& child, TAccVariant& state) override;
  TAccResult get_accHelp(const TAccVariant& child, std::string& text) override;
  TAccResult get_accHelpTopic(std::string& helpFile, const TAccVariant& child,
                              std::int32_t& topic) override;
  TAccResult get_accKeyboardShortcut(const TAccVariant& child, std::string& text) override;
  TAccResult get_accFocus(TAccVariant& child) override;
  TAccResult get_accSelection(TAccVariant& children) override;
  TAccResult get_accDefaultAction(const TAccVariant& child, std::string& text) override;
  TAccResult accSelect(std::int32_t flags, const TAccVariant& child) override;
  TAccResult accLocation(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                         std::int32_t& height, const TAccVariant& child) override;
  TAccResult accNavigate(std::int32_t direction, const TAccVariant& start, TAccVariant& end) override;
  TAccResult accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) override;
  TAccResult accDoDefaultAction(const TAccVariant& child) override;
  TAccResult put_accName(const TAccVariant& child, const std::string& name) override;
  TAccResult put_accValue(const TAccVariant& child, const std::string& value) override;

 private:
  TppTBItemViewer* viewer_;
};

// ---- unit routines ---------------------------------------------------------------------------

// Whether accessibility is available (the window system's bridge is in
// place); bound once, the answer is kept. Binding also routes the views'
// focus events to ppNotifyWinEvent and the viewers' deferred default actions
// to this unit.
bool ppBindAccessibility();
// For tests: makes ppBindAccessibility answer Value (without binding the
// window system's bridge); nullopt goes back to the real answer.
void ppTBAccSetAvailableForTesting(std::optional<bool> Value);
// The window's standard object; False when there is none.
bool ppAccObjectFromWindow(TWndHandle AWnd, TAccPtr& AObject);
// Announces an accessibility event when accessibility is available.
void ppNotifyWinEvent(Cardinal AEvent, TWndHandle AWnd, TLParam AObjectId, std::int32_t AChild);
// For tests: every event ppNotifyWinEvent is asked to announce is handed to
// the sink as well (an empty sink: none).
using TppTBAccEventSink = std::function<void(Cardinal AEvent, TWndHandle AWnd, TLParam AObjectId,
                                             std::int32_t AChild)>;
void ppTBAccSetEventSinkForTesting(TppTBAccEventSink Sink);
// The name of the Alt key ("Alt").
std::string ppGetAltKeyName();

// The object of a view or a viewer, created on first request while
// accessibility is available (else an empty reference).
TAccPtr ppTBViewAccObject(TppTBView* AView);
TAccPtr ppTBViewerAccObject(TppTBItemViewer* AViewer);
// A view's answer to WM_GETOBJECT: handled only for OBJID_CLIENT while
// accessibility is available.
bool ppTBAccAnswerGetObject(TppTBView* AView, TMessage& Message);
// The view or viewer is being destroyed: its object is detached (the view's
// reference is released).
void ppTBAccViewDestroyed(TppTBView* AView);
void ppTBAccViewerDestroyed(TppTBItemViewer* AViewer);
// The deferred default action of a viewer (queued by accDoDefaultAction and
// accSelect), run from the click window.
void ppTBAccRunDeferredAction(TppTBItemViewer* AViewer, bool Execute);
// Live counters of view and viewer objects.
std::int32_t ppTBAccViewObjectCount();
std::int32_t ppTBAccViewerObjectCount();
