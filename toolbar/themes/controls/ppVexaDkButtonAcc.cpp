// The themed push button as assistive tools read it: a button named by its
// caption (or, showing only an image, by its hint, the text of its
// tooltip), a button menu when the whole button opens a menu, a toggle
// button (checkable, and checked while it is) when it is one of a group.
// Its default action does what a click does; it runs after the call, from
// the button's queue, as a click of the user would.
#include <utility>

#include "platform/core/TextCodec.h"
#include "platform/core/TextUtils.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolbar/support/ppTBUtils.h"
#include "toolbar/themes/controls/ppVexaDkPanels.h"
#include "toolbar/views/ppTBAcc.h"

// Answers an assistive tool's calls by asking the button behind it. The get, put and acc calls go
// through Call, which turns a missing button or an exception into a result code; those that name a
// child pass Self first. TppVexaCustomButton makes the object on demand in AccObject and hands it
// to the system in AnswerGetObject. Clients may hold references longer than the button lives, so
// DetachAccObject cuts the link, after which calls fail instead of touching a dead button. A
// requested click is posted to the button's window, and RunAccClick, which does the click, tests
// the state again.
class TppVexaButtonAccObject final : public TppTBCustomAccObject {
 public:
  explicit TppVexaButtonAccObject(TppVexaCustomButton* AButton) : button_(AButton) {}

  // A client that still holds this object gets accFail from Call once button_ is empty. A second
  // Detach finds null and does nothing.
  void Detach() override {
    // The button's counted reference goes with the detachment; the caller
    // holds one of its own.
    if (TppVexaCustomButton* b = std::exchange(button_, nullptr)) b->accObject_.reset();
  }
  TWndHandle AccClientWindow() const override {
    // This does not go through Call, so it tests button_ itself. After detachment, or before the
    // button has a window, the answer is NoWindow.
    return button_ && button_->HandleAllocated() ? button_->Handle() : NoWindow;
  }

  // The button takes a click: shown, and it and its parents enabled.
  bool Actionable() const {
    // Uses button_ untested: the callers run inside Call, which has checked it, or in RunAccClick,
    // where a set accObject_ means no detachment has happened.
    if (!button_->Showing() || !button_->HandleAllocated()) return false;
    // The walk climbs from the button's own window, so a disabled form makes the button
    // unavailable even while the button itself is enabled.
    for (TWndHandle h = button_->Handle(); h != NoWindow; h = wm::GetParent(h))
      if (!wm::IsWindowEnabled(h)) return false;
    return true;
  }

  TAccResult get_accParent(TAccPtr& parent) override {
    // Out values are cleared before any test, here and in the other getters, so a failing call
    // leaves nothing stale in them.
    parent.reset();
    return Call([&] {
      TWinControl* p = button_->GetParent();
      const TWndHandle h = p ? wm::HandleOfControl(p) : NoWindow;
      // Having no parent window is an ordinary answer, accFalse; a window that yields no object is
      // an error.
      if (h == NoWindow) return accFalse;
      return ppAccObjectFromWindow(h, parent) ? accOk : accUnexpected;
    });
  }
  TAccResult get_accChildCount(std::int32_t& count) override {
    count = 0;
    // There are no children to count, but the answer still goes through Call so that a detached
    // object reports accFail.
    return Call([] { return accOk; });
  }
  TAccResult get_accChild(const TAccVariant& child, TAccPtr& object) override {
    object.reset();
    return Self(child, [&] {
      object = TAccPtr(this);
      return accOk;
    });
  }
  TAccResult get_accName(const TAccVariant& child, std::string& name) override {
    name.clear();
    return Self(child, [&] {
      name = ppRemoveAmpersands(button_->GetCaption());
      // With no caption text left, the short part of the hint stands in: "Print|Prints the page"
      // gives "Print".
      if (name.empty()) name = GetShortHint(button_->GetHint());
      return accOk;
    });
  }
  TAccResult get_accRole(const TAccVariant& child, TAccVariant& role) override {
    role = TAccVariant();
    return Self(child, [&] {
      // A combo drop-down keeps the push button role, since a press on its main part is a plain
      // click. get_accDefaultAction makes the same test, and the two must agree.
      const bool menu = button_->HasDropDown() && !button_->GetDropDownCombo();
      role = TAccVariant::Child(menu ? accRoleButtonMenu : accRolePushButton);
      return accOk;
    });
  }
  TAccResult get_accState(const TAccVariant& child, TAccVariant& state) override {
    state = TAccVariant();
    return Self(child, [&] {
      std::int32_t s = 0;
      // One flag or the other: a hidden button is invisible, a shown one that can't take a click
      // is unavailable.
      if (!Actionable()) s |= button_->Showing() ? accStateUnavailable : accStateInvisible;
      if (button_->CanFocus()) s |= accStateFocusable;
      if (button_->Focused()) s |= accStateFocused;
      if (button_->MouseOver()) s |= accStateHotTracked;
      // A press that is held while the mouse has moved off the button is not reported as pressed.
      if (button_->Pressed() && button_->MouseOver()) s |= accStatePressed;
      if (button_->HasDropDown()) s |= accStateHasPopup;
      if (button_->GetGroupIndex() != 0) s |= accStateCheckable;
      if (button_->GetChecked()) s |= accStateChecked;
      state = TAccVariant::Child(s);
      return accOk;
    });
  }
  TAccResult get_accKeyboardShortcut(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Self(child, [&] {
      // For "&Save" the letter is S and the text ends in "+s". Without accelerator display, or
      // without a marked letter, the result is accFalse and the text stays empty.
      const char32_t accel = button_->GetShowAccelChar() ? ppAccelCharOf(button_->GetCaption()) : 0;
      if (accel == 0) return accFalse;
      std::string letter;
      AppendUtf8(letter, accel);
      text = ppGetAltKeyName() + "+" + AnsiLowerCase(letter);
      return accOk;
    });
  }
  TAccResult get_accFocus(TAccVariant& child) override {
    child = TAccVariant();
    return Call([&] {
      if (!button_->Focused()) return accFalse;
      child = TAccVariant::Self();
      return accOk;
    });
  }
  TAccResult get_accDefaultAction(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Self(child, [&] {
      if (!Actionable()) return accFalse;
      text = button_->HasDropDown() && !button_->GetDropDownCombo() ? "Open" : "Press";
      return accOk;
    });
  }
  TAccResult accDoDefaultAction(const TAccVariant& child) override {
    return Self(child, [&] {
      if (!Actionable()) return accFail;
      // accOk means the click is queued, not done. Running it here would keep the client waiting
      // inside its call for as long as the click's handler takes.
      return wm::Post(button_->Handle(), TppVexaCustomButton::AccClickMsg) ? accOk : accFail;
    });
  }
  TAccResult accSelect(std::int32_t flags, const TAccVariant& child) override {
    return Self(child, [&] {
      // The flags must equal accSelTakeFocus exactly; combined with another selection flag it is
      // refused too.
      if (flags != accSelTakeFocus) return accInvalidArg;
      if (!button_->CanFocus()) return accFail;
      button_->SetFocus();
      return accOk;
    });
  }
  TAccResult accLocation(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height,
                         const TAccVariant& child) override {
    left = top = width = height = 0;
    return Self(child, [&] {
      const TPoint origin = button_->ClientToScreen(TPoint{0, 0});
      left = origin.X;
      top = origin.Y;
      width = button_->GetWidth();
      height = button_->GetHeight();
      return accOk;
    });
  }
  TAccResult accHitTest(std::int32_t x, std::int32_t y, TAccVariant& child) override {
    child = TAccVariant();
    return Call([&] {
      const TPoint p = button_->ScreenToClient(TPoint{x, y});
      // The right and bottom edges lie outside: in a button 80 wide, x = 79 hits and x = 80 does
      // not.
      if (!PtInRect(button_->ClientRect(), p)) return accFalse;
      child = TAccVariant::Self();
      return accOk;
    });
  }
  TAccResult accNavigate(std::int32_t, const TAccVariant& start, TAccVariant& end) override {
    end = TAccVariant();
    return Self(start, [] { return accFalse; });
  }

  // Not supported: the out value cleared, accFalse.
  TAccResult get_accValue(const TAccVariant& child, std::string& value) override {
    value.clear();
    return Self(child, [] { return accFalse; });
  }
  TAccResult get_accDescription(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Self(child, [] { return accFalse; });
  }
  TAccResult get_accHelp(const TAccVariant& child, std::string& text) override {
    text.clear();
    return Self(child, [] { return accFalse; });
  }
  TAccResult get_accHelpTopic(std::string& helpFile, const TAccVariant& child, std::int32_t& topic) override {
    helpFile.clear();
    topic = 0;
    return Self(child, [] { return accFalse; });
  }
  TAccResult get_accSelection(TAccVariant& children) override {
    children = TAccVariant();
    return Call([] { return accFalse; });
  }
  TAccResult put_accName(const TAccVariant& child, const std::string&) override {
    return Self(child, [] { return accFalse; });
  }
  TAccResult put_accValue(const TAccVariant& child, const std::string&) override {
    return Self(child, [] { return accFalse; });
  }

 private:
  // A call on the button: accFail once it has gone, accUnexpected for an
  // error inside.
  template <typename F>
  TAccResult Call(F&& f) {
    // No exception may travel out into the client's call, so whatever the button throws becomes a
    // result code.
    try {
      return button_ ? f() : accFail;
    } catch (...) {
      return accUnexpected;
    }
  }
  // A call that names a child: only the object itself.
  template <typename F>
  TAccResult Self(const TAccVariant& child, F&& f) {
    // This is tested before the button, so a wrong child gives accInvalidArg even on a detached
    // object.
    if (child.Type != avtI4 || child.I4 != accChildSelf) return accInvalidArg;
    return Call(std::forward<F>(f));
  }

  // Not owned. Detach must clear it before the button dies.
  TppVexaCustomButton* button_;
};

TAccPtr TppVexaCustomButton::AccObject() {
  // Made at the first request and then kept. If accessibility can't be bound nothing is stored, so
  // the next request tries again.
  if (!accObject_ && ppBindAccessibility()) accObject_ = TAccPtr(new TppVexaButtonAccObject(this));
  return accObject_;
}

bool TppVexaCustomButton::AnswerGetObject(TMessage& Message) {
  // False means not answered, and Message.Result is left as it was.
  if (Message.LParam != OBJID_CLIENT) return false;
  TAccPtr object = AccObject();
  if (!object) return false;
  Message.Result = wm::LresultFromObject(object.get());
  return true;
}

void TppVexaCustomButton::RunAccClick() {
  auto* object = static_cast<TppVexaButtonAccObject*>(accObject_.get());
  // The button may have been disabled or hidden since the click was posted, so the state is tested
  // once more.
  if (object && object->Actionable()) HandleClick();
}

void TppVexaCustomButton::DetachAccObject() {
  if (!accObject_) return;
  // Detach drops accObject_, which may be the last other reference; without this one the object
  // could be deleted while its own method runs.
  TAccPtr held = accObject_;
  static_cast<TppVexaButtonAccObject*>(held.get())->Detach();
}
