// Accessibility objects of the window layer: WM_GETOBJECT answers, the
// standard object of a window, and the bridge to Qt's accessibility. The
// bridge is a client of the objects: a host widget of an own window asks its
// window for its client object (WM_GETOBJECT with OBJID_CLIENT) and shows
// what the object answers (role, name, state, rectangle, children, default
// action); the object's children that are objects of their own become
// interfaces without a widget. Windows that hand out no object look like
// ordinary widgets.
#include "platform/window/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/internal/AccessibleBridge.h"
#include "platform/internal/QtText.h"
#include "platform/internal/WindowHost.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace {

// ---- WM_GETOBJECT answers ----

struct THandouts {
  // Guards both the table and the key counter; LresultFromObject and ObjectFromLresult each hold
  // it while they use them.
  std::mutex Lock;
  // Objects handed out and not yet fetched, by the number given as the answer. The counted
  // reference keeps an object alive between the answer and the fetch, even when the window drops
  // its own reference in that time.
  std::unordered_map<TLResult, TAccPtr> Objects;
  // The last number given out. It is raised before use, so the first answer is 1, and 0 stays free
  // to mean that a window has no object.
  TLResult Next = 0;
};

THandouts& Handouts() {
  static THandouts* h = new THandouts;  // answers may be fetched while the program ends
  return *h;
}

// ---- the standard object of a window ----

class TWindowAccObject final : public IAccessibleObject {
 public:
  // The count starts at zero, so a new object has to go straight into a TAccPtr, which makes it 1.
  // The object keeps the handle and not the window: it may outlive the window, and its answers
  // test the handle first where they depend on it.
  explicit TWindowAccObject(TWndHandle h) : h_(h) {}
  void AddRef() override { refs_.fetch_add(1); }
  void Release() override {
    // fetch_sub gives the count before the subtraction, so 1 means this was the last reference. As
    // the count is atomic, just one of several threads releasing at once sees that value and
    // deletes.
    if (refs_.fetch_sub(1) == 1) delete this;
  }
  TWndHandle AccWindow() const override { return h_; }

  TAccResult get_accParent(TAccPtr& parent) override {
    parent.reset();
    // A dead window answers accFail, a live one without a parent accFalse, so a client can tell a
    // vanished element from a top-level window.
    if (!wm::IsWindow(h_)) return accFail;
    const TWndHandle p = wm::GetParent(h_);
    if (p == NoWindow) return accFalse;
    return wm::AccessibleObjectFromWindow(p, parent) ? accOk : accFalse;
  }
  TAccResult get_accChildCount(std::int32_t& count) override {
    // The count stays 0 for a live window too: this object offers no children, and its own child
    // windows are not listed here.
    count = 0;
    return wm::IsWindow(h_) ? accOk : accFail;
  }
  TAccResult get_accChild(const TAccVariant& child, TAccPtr& object) override {
    object.reset();
    // Id 0, the element itself, is the one id accepted. The result is a further reference to this
    // same object and not a copy.
    if (child.Type != avtI4 || child.I4 != accChildSelf) return accInvalidArg;
    object = TAccPtr(this);
    return accOk;
  }
  TAccResult get_accName(const TAccVariant& child, std::string& name) override {
    name.clear();
    if (TAccResult r = Check(child); r != accOk) return r;
    name = wm::AccWindowText(h_);
    return accOk;
  }
  TAccResult get_accValue(const TAccVariant& child, std::string& value) override {
    value.clear();
    // Text that a plain window has no answer for comes back empty with accFalse. That counts as
    // success for AccSucceeded but not for callers that compare with accOk, as the bridge below
    // does.
    return Unsupported(child);
  }
  TAccResult get_accDescription(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Unsupported(child);
  }
  TAccResult get_accRole(const TAccVariant& child, TAccVariant& role) override {
    role = TAccVariant();
    if (TAccResult r = Check(child); r != accOk) return r;
    role = TAccVariant::Child(accRoleWindow);
    return accOk;
  }
  TAccResult get_accState(const TAccVariant& child, TAccVariant& state) override {
    state = TAccVariant();
    if (TAccResult r = Check(child); r != accOk) return r;
    // Bits are collected from the live window at each call: one that is hidden and disabled gives
    // 0x20 | 0x1 = 0x21, a visible and enabled one 0.
    std::int32_t s = 0;
    if (!wm::IsWindowVisible(h_)) s |= accStateInvisible;
    if (!wm::IsWindowEnabled(h_)) s |= accStateUnavailable;
    state = TAccVariant::Child(s);
    return accOk;
  }
  TAccResult get_accHelp(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Unsupported(child);
  }
  TAccResult get_accHelpTopic(std::string& file, const TAccVariant& child, std::int32_t& topic) override {
    file.clear();
    topic = 0;
    return Unsupported(child);
  }
  TAccResult get_accKeyboardShortcut(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Unsupported(child);
  }
  TAccResult get_accFocus(TAccVariant& child) override {
    child = TAccVariant();
    return accFalse;
  }
  TAccResult get_accSelection(TAccVariant& children) override {
    children = TAccVariant();
    return accFalse;
  }
  TAccResult get_accDefaultAction(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Unsupported(child);
  }
  TAccResult accSelect(std::int32_t, const TAccVariant&) override { return accMemberNotFound; }
  TAccResult accLocation(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height,
                         const TAccVariant& child) override {
    // Cleared before the check, so a failing call leaves an empty rectangle at the origin and no
    // stale numbers.
    left = top = width = height = 0;
    if (TAccResult r = Check(child); r != accOk) return r;
    const TRect rect = wm::GetWindowRect(h_);
    left = rect.Left;
    top = rect.Top;
    width = rect.Width();
    height = rect.Height();
    return accOk;
  }
  TAccResult accNavigate(std::int32_t, const TAccVariant& start, TAccVariant& end) override {
    end = TAccVariant();
    return Unsupported(start);
  }
  TAccResult accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) override {
    child = TAccVariant();
    if (!wm::IsWindow(h_)) return accFail;
    // The test uses the whole window rectangle in screen coordinates, frame included. A hit
    // answers with the object itself, as there are no children to name.
    if (!PtInRect(wm::GetWindowRect(h_), TPoint{x, y})) return accFalse;
    child = TAccVariant::Self();
    return accOk;
  }
  TAccResult accDoDefaultAction(const TAccVariant& child) override { return Unsupported(child); }
  TAccResult put_accName(const TAccVariant& child, const std::string&) override { return Unsupported(child); }
  TAccResult put_accValue(const TAccVariant& child, const std::string&) override { return Unsupported(child); }

 private:
  TAccResult Check(const TAccVariant& child) const {
    // The argument is tested before the window, so a bad child id gives accInvalidArg even when
    // the window is gone; accFail therefore means that the id was fine and the window is not.
    if (child.Type != avtI4 || child.I4 != accChildSelf) return accInvalidArg;
    return wm::IsWindow(h_) ? accOk : accFail;
  }
  TAccResult Unsupported(const TAccVariant& child) const {
    // Errors pass through unchanged and only accOk turns into accFalse, so a question without an
    // answer still reports a bad id or a dead window.
    const TAccResult r = Check(child);
    return r == accOk ? accFalse : r;
  }
  TWndHandle h_;
  std::atomic<std::int32_t> refs_{0};
};

// ---- the Qt bridge ----

QAccessibleInterface* InterfaceOf(const TAccPtr& object);

// Also serves as the bridge's test of life: an object that no longer answers its role is treated
// as gone. `role` is written only on success, so a default set by the caller survives a failure.
bool AskRole(IAccessibleObject* o, std::int32_t& role) {
  TAccVariant v;
  if (o->get_accRole(TAccVariant::Self(), v) != accOk || v.Type != avtI4) return false;
  role = v.I4;
  return true;
}

QAccessible::Role QtRole(std::int32_t role) {
  switch (role) {
    case accRoleMenuBar: return QAccessible::MenuBar;
    case accRoleWindow: return QAccessible::Window;
    case accRoleClient: return QAccessible::Client;
    case accRoleMenuPopup: return QAccessible::PopupMenu;
    case accRoleMenuItem: return QAccessible::MenuItem;
    case accRoleSeparator: return QAccessible::Separator;
    case accRoleToolBar: return QAccessible::ToolBar;
    case accRoleText: return QAccessible::EditableText;
    case accRolePushButton: return QAccessible::Button;
    case accRoleButtonMenu: return QAccessible::ButtonMenu;
    // A role without a case of its own is shown as a client area, the same role the host interface
    // starts with.
    default: return QAccessible::Client;
  }
}

// Only sets flags and never clears one, so the object's states add to what `st` holds already.
// THostAccessible relies on this to join the widget's own states with those of the object.
void AddStates(IAccessibleObject* o, QAccessible::State& st) {
  TAccVariant v;
  if (o->get_accState(TAccVariant::Self(), v) != accOk || v.Type != avtI4) return;
  const std::int32_t s = v.I4;
  if (s & accStateUnavailable) st.disabled = true;
  if (s & accStateFocused) st.focused = true;
  if (s & accStatePressed) st.pressed = true;
  // A checked element has to count as checkable too, or clients would see a check mark on
  // something that cannot carry one: 0x8 alone sets both flags.
  if (s & accStateChecked) st.checkable = st.checked = true;
  if (s & accStateHotTracked) st.hotTracked = true;
  if (s & accStateInvisible) st.invisible = true;
  if (s & accStateFocusable) st.focusable = true;
  if (s & accStateHasPopup) st.hasPopup = true;
  if (s & accStateCheckable) st.checkable = true;
}

bool IsCheckable(IAccessibleObject* o) {
  TAccVariant v;
  return o->get_accState(TAccVariant::Self(), v) == accOk && v.Type == avtI4 && (v.I4 & accStateCheckable);
}

QRect Location(IAccessibleObject* o) {
  std::int32_t l, t, w, h;
  // A null QRect is not valid, which is how THostAccessible::rect sees that it must fall back to
  // the widget's rectangle.
  if (o->accLocation(l, t, w, h, TAccVariant::Self()) != accOk) return QRect();
  return QRect(l, t, w, h);
}

QString NameOf(IAccessibleObject* o, QAccessible::Text t) {
  std::string s;
  switch (t) {
    case QAccessible::Name:
      if (o->get_accName(TAccVariant::Self(), s) == accOk) return ToQt(s);
      break;
    case QAccessible::Value:
      if (o->get_accValue(TAccVariant::Self(), s) == accOk) return ToQt(s);
      break;
    case QAccessible::Description:
      if (o->get_accDescription(TAccVariant::Self(), s) == accOk) return ToQt(s);
      break;
    case QAccessible::Accelerator:
      if (o->get_accKeyboardShortcut(TAccVariant::Self(), s) == accOk) return ToQt(s);
      break;
    // Other kinds of text, such as help, are not asked from the object and come back as an empty
    // string, as do failed questions.
    default:
      break;
  }
  return QString();
}

QStringList ActionsOf(IAccessibleObject* o) {
  std::string s;
  // No default action means no actions at all, and doAction then ignores every name.
  if (o->get_accDefaultAction(TAccVariant::Self(), s) != accOk || s.empty()) return {};
  // Compared as literal text, so an object that opens a popup must name its action exactly like
  // this to be offered as a menu. The test comes before the checkable one and wins when both hold.
  if (s == "Open" || s == "Close") return {QAccessibleActionInterface::showMenuAction()};
  // A toggle button is toggled by its press, as Qt offers it for its own
  // checkable buttons.
  if (IsCheckable(o)) return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()};
  return {QAccessibleActionInterface::pressAction()};
}

QAccessibleInterface* ChildOf(IAccessibleObject* o, int index) {
  TAccPtr child;
  // Qt counts children from 0, the objects from 1, because id 0 is the element itself: index 0
  // asks for child 1. A child that is only a number inside its parent gives no object and so has
  // no interface here.
  if (o->get_accChild(TAccVariant::Child(index + 1), child) != accOk) return nullptr;
  return InterfaceOf(child);
}

int ChildCountOf(IAccessibleObject* o) {
  std::int32_t n = 0;
  // The result is used only with accOk; an object whose element is gone counts as childless.
  return o->get_accChildCount(n) == accOk ? n : 0;
}

int IndexIn(IAccessibleObject* o, const QAccessibleInterface* child) {
  // Comparing pointers works because InterfaceOf gives the same registered interface for the same
  // object each time. The search asks for every child up to the match, so interfaces may be
  // created on the way.
  const int n = ChildCountOf(o);
  for (int i = 0; i < n; ++i)
    if (ChildOf(o, i) == child) return i;
  return -1;
}

QAccessibleInterface* HitTest(IAccessibleObject* o, int x, int y) {
  TAccVariant v;
  if (o->accHitTest(x, y, v) != accOk) return nullptr;
  if (v.Type == avtObject) return InterfaceOf(v.Object);
  // An id above 0 is a child: id 3 becomes index 2, which ChildOf turns back into 3. Id 0 means
  // that the point hit the element itself, and Qt expects nullptr when no child lies there.
  if (v.Type == avtI4 && v.I4 > 0) return ChildOf(o, v.I4 - 1);
  return nullptr;
}

// The interface of a host widget: shows its window's client object while the
// window hands one out.
class THostAccessible : public QAccessibleWidget {
 public:
  explicit THostAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

  // The window's client object, asked again once the one held is gone.
  IAccessibleObject* Object() const {
    std::int32_t role;
    // The role question shows whether the held object still lives. While it does, the window is
    // not sent WM_GETOBJECT again.
    if (object_ && AskRole(object_.get(), role)) return object_.get();
    object_.reset();
    auto* host = dynamic_cast<THostWidget*>(widget());
    // A host whose window is missing or has no handle yet cannot be sent a message; the caller
    // then uses the plain widget behaviour.
    if (!host || !host->Window() || !host->Window()->HandleAllocated()) return nullptr;
    const TLResult answer = wm::Send(host->Window()->Handle(), WM_GETOBJECT, 0, OBJID_CLIENT);
    TAccPtr object;
    // Fetching the answer moves its reference into `object`, and object_ keeps one. The pointer
    // returned below is borrowed and holds only as long as object_ does, so callers use it at once
    // and do not store it.
    if (answer != 0 && wm::ObjectFromLresult(answer, object)) object_ = object;
    return object_.get();
  }

  QAccessible::Role role() const override {
    std::int32_t role;
    if (IAccessibleObject* o = Object(); o && AskRole(o, role)) return QtRole(role);
    return QAccessibleWidget::role();
  }
  QString text(QAccessible::Text t) const override {
    if (IAccessibleObject* o = Object()) return NameOf(o, t);
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    if (IAccessibleObject* o = Object()) AddStates(o, st);
    return st;
  }
  QRect rect() const override {
    if (IAccessibleObject* o = Object()) {
      const QRect r = Location(o);
      // Qt calls a rectangle without width or height invalid, so an object that reports an empty
      // area also falls back to the widget's rectangle.
      if (r.isValid()) return r;
    }
    return QAccessibleWidget::rect();
  }
  int childCount() const override {
    if (IAccessibleObject* o = Object()) return ChildCountOf(o);
    return QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    if (IAccessibleObject* o = Object()) return ChildOf(o, index);
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (IAccessibleObject* o = Object()) return IndexIn(o, child);
    return QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (IAccessibleObject* o = Object()) return HitTest(o, x, y);
    return QAccessibleWidget::childAt(x, y);
  }
  QAccessibleInterface* parent() const override {
    // A popup's parent is the entry that opened it; a window's own standard
    // object stands for the widget itself, whose parent Qt knows.
    if (IAccessibleObject* o = Object()) {
      TAccPtr p;
      // Without the comparison with its own handle, a host whose object names this same client
      // area as parent would become its own parent, and a client climbing the tree would never
      // reach the top. An object that stands for a whole window is left to Qt.
      if (o->get_accParent(p) == accOk && p && !p->AccWindow() && p->AccClientWindow() != HandleOfSelf())
        if (QAccessibleInterface* i = InterfaceOf(p)) return i;
    }
    return QAccessibleWidget::parent();
  }
  QStringList actionNames() const override {
    if (IAccessibleObject* o = Object()) return ActionsOf(o);
    return QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (IAccessibleObject* o = Object()) {
      // The name only decides whether the call is allowed; whichever listed name is given, the
      // object runs its one default action. With an object present the widget's own actions are
      // not tried, even for an unknown name.
      if (ActionsOf(o).contains(name)) o->accDoDefaultAction(TAccVariant::Self());
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  TWndHandle HandleOfSelf() const { return wm::internal::HandleOfWidget(widget()); }
  // Mutable because Qt's questions are const, while Object() fills and replaces this reference as
  // it answers them.
  mutable TAccPtr object_;
};

// The interface of an object without a window of its own (an entry of a
// toolbar or menu). Registered with Qt once per object. An object of the
// text role shows its value as its text, which clients may read and replace
// (the object takes the new value as typed); there is no caret or selection.
class TElementAccessible : public QAccessibleInterface,
                           public QAccessibleActionInterface,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  // The reference keeps the object in memory for as long as Qt keeps the interface, even after its
  // element is gone; isValid then tells the two states apart.
  explicit TElementAccessible(TAccPtr object) : object_(std::move(object)) {}
  ~TElementAccessible() override;
  IAccessibleObject* Object() const { return object_.get(); }

  bool isValid() const override {
    std::int32_t role;
    return AskRole(object_.get(), role);
  }
  // There is no QObject behind an entry whose destruction could remove the interface, which is why
  // DropInvalidElements has to clear out dead ones.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    // Climbs one parent at a time until a host interface, which has a widget, can name the window.
    // A break in the chain gives nullptr.
    QAccessibleInterface* p = parent();
    return p ? p->window() : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override { return HitTest(object_.get(), x, y); }
  QAccessibleInterface* parent() const override {
    TAccPtr p;
    if (object_->get_accParent(p) != accOk) return nullptr;
    return InterfaceOf(p);
  }
  QAccessibleInterface* child(int index) const override { return ChildOf(object_.get(), index); }
  int childCount() const override { return ChildCountOf(object_.get()); }
  int indexOfChild(const QAccessibleInterface* child) const override { return IndexIn(object_.get(), child); }
  QString text(QAccessible::Text t) const override { return NameOf(object_.get(), t); }
  void setText(QAccessible::Text t, const QString& text) override {
    // Only the value can be replaced; a new name or description is ignored.
    if (t == QAccessible::Value) object_->put_accValue(TAccVariant::Self(), text.toStdString());
  }
  QRect rect() const override { return Location(object_.get()); }
  QAccessible::Role role() const override {
    // Kept when the object gives no role, so a dead element still answers as a client area.
    std::int32_t role = accRoleClient;
    AskRole(object_.get(), role);
    return QtRole(role);
  }
  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    AddStates(object_.get(), st);
    // Must follow AddStates, which sets `disabled`: a text element that is unavailable is not
    // offered as editable.
    if (IsText()) st.editable = !st.disabled;
    return st;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The casts matter: with several base classes each has its own address inside the object, and
    // Qt casts the void pointer straight back to the interface it asked for. Plain `this` would
    // give it the wrong one.
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    // The role is asked at each call, so elements of other roles do not appear to clients as
    // holding text.
    if (IsText() && t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (IsText() && t == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override { return ActionsOf(object_.get()); }
  void doAction(const QString& name) override {
    if (ActionsOf(object_.get()).contains(name)) object_->accDoDefaultAction(TAccVariant::Self());
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // ---- text ----
  QString text(int startOffset, int endOffset) const override {
    const QString all = Value();
    const int size = static_cast<int>(all.size());
    startOffset = std::clamp(startOffset, 0, size);
    // A negative end means up to the end of the text, and an end before the start gives nothing.
    // With "Hello", (2, -1) gives "llo", and (4, 2) is clamped to (4, 4) and gives an empty
    // string.
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return all.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Value().size()); }
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = -1;
    return QString();
  }
  // Deleting is replacing a range with nothing, and inserting is replacing an empty range, so
  // replaceText alone does the clamping and the writing back.
  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    QString value = Value();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(value.size()));
    // A negative end is clamped to the start here, which makes the range empty, unlike in text()
    // above.
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(value.size()));
    // The object takes only whole values, so the edit is made on a copy of the current one and all
    // of it is sent back: "Hello" with range 1 to 3 replaced by "u" becomes "Hulo".
    value.replace(startOffset, endOffset - startOffset, text);
    object_->put_accValue(TAccVariant::Self(), value.toStdString());
  }

 private:
  bool IsText() const {
    std::int32_t role = accRoleClient;
    return AskRole(object_.get(), role) && role == accRoleText;
  }
  QString Value() const { return NameOf(object_.get(), QAccessible::Value); }

  TAccPtr object_;
};

// Registered element interfaces by object (GUI thread only).
std::unordered_map<IAccessibleObject*, QAccessible::Id>& Elements() {
  // Never destroyed, because element interfaces that Qt deletes while the program ends still look
  // here in their destructors.
  static auto* m = new std::unordered_map<IAccessibleObject*, QAccessible::Id>;
  return *m;
}

TElementAccessible::~TElementAccessible() {
  // The object's address is still good as a key, since object_ is released only after this body.
  // The entry is erased only while it leads to this very interface, so one that belongs to another
  // interface of the same object stays.
  auto it = Elements().find(object_.get());
  if (it != Elements().end() && QAccessible::accessibleInterface(it->second) == this) Elements().erase(it);
}

// Interfaces of objects whose element went away are dropped from Qt's
// registry when the next new interface is made.
void DropInvalidElements() {
  // The ids are collected first because deleting an interface runs the destructor above, which may
  // erase from the same map and would upset a loop still walking it.
  std::vector<QAccessible::Id> gone;
  for (const auto& [object, id] : Elements()) {
    QAccessibleInterface* i = QAccessible::accessibleInterface(id);
    if (!i || !i->isValid()) gone.push_back(id);
  }
  for (QAccessible::Id id : gone) {
    for (auto it = Elements().begin(); it != Elements().end(); ++it)
      if (it->second == id) {
        // The entry goes before the interface is deleted, so the destructor no longer finds it and
        // nobody can look up an interface that is being destroyed.
        Elements().erase(it);
        break;
      }
    // An id that Qt has already dropped needs only its map entry removed.
    if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
  }
}

QAccessibleInterface* InterfaceOf(const TAccPtr& object) {
  if (!object) return nullptr;
  // Objects that stand for a window or its client area lead to the interface of that window's
  // widget. Giving them an element interface as well would show the same window twice in the tree.
  TWndHandle h = object->AccWindow();
  if (h == NoWindow) h = object->AccClientWindow();
  if (h != NoWindow) {
    QWidget* w = wm::internal::WidgetOfHandle(h);
    // A handle without a widget gives nullptr and does not fall through to an element interface.
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  }
  auto it = Elements().find(object.get());
  if (it != Elements().end())
    if (QAccessibleInterface* i = QAccessible::accessibleInterface(it->second)) return i;
  // Done only when a new interface is needed, so lookups of known objects stay cheap. It may erase
  // map entries, so `it` must not be used after this call.
  DropInvalidElements();
  auto* i = new TElementAccessible(object);
  // From here on Qt owns the interface, and the map keeps only its id. The entry overwrites an
  // older one whose interface is gone.
  Elements()[object.get()] = QAccessible::registerAccessibleInterface(i);
  return i;
}

QAccessibleInterface* HostFactory(const QString&, QObject* object) {
  if (auto* host = dynamic_cast<THostWidget*>(object)) return new THostAccessible(host);
  // Answering nullptr lets Qt go on to the next factory, so widgets that are not hosts keep their
  // ordinary interfaces.
  return nullptr;
}

// Qt asks the factories installed last first, and the widgets' own factory
// answers for every plain widget: the bridge's factory moves to the end.
void PutFactoryLast() {
  // The old entry has to come out first, so that the install adds the factory at the end of the
  // list and does not leave it at its earlier place.
  QAccessible::removeFactory(&HostFactory);
  QAccessible::installFactory(&HostFactory);
}

// Set by BindAccessibility and read by NotifyWinEvent: it holds back events only, not the factory.
bool bound = false;

}  // namespace

namespace wm::internal {

// Repeated as hosts are created, because a widget factory installed after the last call would
// otherwise be asked first and answer for the host as a plain widget.
void AccessibleHostCreated() { PutFactoryLast(); }

}  // namespace wm::internal

namespace wm {

bool BindAccessibility() {
  PutFactoryLast();
  bound = true;
  return true;
}

TLResult LresultFromObject(IAccessibleObject* object) {
  if (!object) return 0;
  THandouts& h = Handouts();
  std::lock_guard<std::mutex> lock(h.Lock);
  const TLResult key = ++h.Next;
  // This reference belongs to the answer, so a window procedure may create an object, hand it out
  // and let go of its own reference before the client fetches it.
  h.Objects[key] = TAccPtr(object);
  return key;
}

bool ObjectFromLresult(TLResult result, TAccPtr& object) {
  // Cleared before the lock is taken, so releasing an object the caller still held, which may
  // destroy it, does not happen under the lock.
  object.reset();
  THandouts& h = Handouts();
  std::lock_guard<std::mutex> lock(h.Lock);
  auto it = h.Objects.find(result);
  if (it == h.Objects.end()) return false;
  // The reference moves to the caller without a change of count, and the entry goes with it: an
  // answer can be fetched once, and a second try with the same number gives false.
  object = std::move(it->second);
  h.Objects.erase(it);
  return true;
}

bool AccessibleObjectFromWindow(TWndHandle h, TAccPtr& object) {
  object.reset();
  if (!IsWindow(h)) return false;
  // Each call makes a new object, so two objects for one window are not equal as pointers. The
  // bridge is not affected, since InterfaceOf goes by the window handle for these.
  object = TAccPtr(new TWindowAccObject(h));
  return true;
}

std::string AccWindowText(TWndHandle h) {
  // The control's own text comes first; the widget's title is used only for a handle that has no
  // control, and an unknown handle gives an empty string.
  if (TControl* c = ControlOfHandle(h)) return c->GetText();
  if (QWidget* w = internal::WidgetOfHandle(h)) return w->windowTitle().toStdString();
  return std::string();
}

void NotifyWinEvent(Cardinal event, TWndHandle h, TLParam objectId, std::int32_t child) {
  // Returning early when no assistive client is active saves building interfaces and sending
  // WM_GETOBJECT for events nobody listens to.
  if (!bound || !QAccessible::isActive()) return;
  QWidget* w = internal::WidgetOfHandle(h);
  if (!w) return;
  QAccessibleInterface* host = QAccessible::queryAccessibleInterface(w);
  if (!host) return;
  QAccessibleInterface* target = host;
  // Child ids start at 1, so id 1 is index 0. Id 0 or another object id keeps the host itself as
  // the target.
  if (objectId == OBJID_CLIENT && child > 0) target = host->child(child - 1);
  // A child id that leads to no interface drops the event; it is not reported on the host in its
  // place.
  if (!target) return;
  QAccessible::Event kind;
  switch (event) {
    case accEventFocus: kind = QAccessible::Focus; break;
    case accEventMenuStart: kind = QAccessible::MenuStart; break;
    case accEventMenuEnd: kind = QAccessible::MenuEnd; break;
    case accEventPopupStart: kind = QAccessible::PopupMenuStart; break;
    case accEventPopupEnd: kind = QAccessible::PopupMenuEnd; break;
    default: return;
  }
  // Lives on the stack, so the event is valid only during the call that passes it on.
  QAccessibleEvent e(target, kind);
  QAccessible::updateAccessibility(&e);
}

}  // namespace wm
