/*
 * Keeps user-interface elements in step with shared actions, each action holding a list of the
 * links registered with it. A setter passes the new value to the links first, then stores it and
 * announces the change, so a link that reads the action back during the first step still gets the
 * old value. Execution goes the other way: a link hands its component to the action, which
 * refreshes itself, may toggle its check mark and then runs its handler. Registration and the
 * link's pointer change together in SetAction, and the destructors of both sides undo it, so
 * neither is left pointing at a dead partner.
 */
#include "platform/gui/ActnList.h"

#include <algorithm>

// ---- TBasicAction ----------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TBasicAction, TComponent, [](TClassBuilder<TBasicAction>& b) {
  b.Property("OnExecute", &TBasicAction::GetOnExecute, &TBasicAction::SetOnExecute);
  b.Property("OnUpdate", &TBasicAction::GetOnUpdate, &TBasicAction::SetOnUpdate);
})

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

// SetAction(nullptr) makes the link unregister itself, which shortens clients_ and lets the loop
// end.
TBasicAction::~TBasicAction() {
  // The links outlive the action: they are left without one.
  while (!clients_.empty()) clients_.back()->SetAction(nullptr);
}

// The result tells whether a handler was there to run, not whether it achieved anything.
bool TBasicAction::Execute() {
  if (!onExecute_) return false;
  onExecute_(this);
  return true;
}

bool TBasicAction::Update() {
  if (!onUpdate_) return false;
  onUpdate_(this);
  return true;
}

// A notified link may cause others to unregister, so each one is looked up again before it is
// called. IsClient compares pointers only and never touches the link, which may already be gone.
void TBasicAction::SetOnExecute(const TNotifyEvent& v) {
  for (TBasicActionLink* link : ClientsNow())
    if (IsClient(link)) link->SetOnExecute(v);
  onExecute_ = v;
  Change();
}

// Null and repeated registrations are ignored, so a link is notified once for each change.
void TBasicAction::RegisterChanges(TBasicActionLink* link) {
  if (link && !IsClient(link)) clients_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), link), clients_.end());
}

bool TBasicAction::IsClient(const TBasicActionLink* link) const {
  return std::find(clients_.begin(), clients_.end(), link) != clients_.end();
}

void TBasicAction::Change() {
  for (TBasicActionLink* link : ClientsNow())
    if (IsClient(link)) link->Change();
}

// ---- TBasicActionLink ------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink() {
  if (action_) action_->UnRegisterChanges(this);
}

// The old action forgets the link before the new one learns of it, so a link is registered with
// one action at most.
void TBasicActionLink::SetAction(TBasicAction* value) {
  if (value == action_) return;
  if (action_) action_->UnRegisterChanges(this);
  action_ = value;
  if (action_) action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* component) {
  if (!action_) return false;
  // A local copy, because the handler may change action_ while the call is running.
  TBasicAction* action = action_;
  action->SetActionComponent(component);
  // The handler may free the action (which clears action_): only a live one
  // is reset.
  struct Reset {
    TBasicActionLink* link;
    TBasicAction* action;
    // Runs on normal return and on an exception alike. If the handler moved the link to another
    // action or freed this one, the pointers differ and the old action is not touched. The link
    // itself must survive the handler.
    ~Reset() {
      if (link->action_ == action) action->SetActionComponent(nullptr);
    }
  } reset{this, action};
  return action->Execute();
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

void TBasicActionLink::Change() {
  if (onChange_) onChange_(action_);
}

// ---- TCustomAction ---------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TCustomAction, TBasicAction, nullptr)
FOLIAN_IMPLEMENT_CLASS(TAction, TCustomAction, [](TClassBuilder<TAction>& b) {
  b.Property("AutoCheck", &TAction::GetAutoCheck, &TAction::SetAutoCheck).Default(false);
  b.Property("Caption", &TAction::GetCaption, &TAction::SetCaption);
  b.Property("Checked", &TAction::GetChecked, &TAction::SetChecked).Default(false);
  b.Property("Enabled", &TAction::GetEnabled, &TAction::SetEnabled).Default(true);
  b.Property("GroupIndex", &TAction::GetGroupIndex, &TAction::SetGroupIndex).Default(0);
  b.Property("HelpContext", &TAction::GetHelpContext, &TAction::SetHelpContext).Default(0);
  b.Property("Hint", &TAction::GetHint, &TAction::SetHint);
  b.Property("ImageIndex", &TAction::GetImageIndex, &TAction::SetImageIndex).Default(-1);
  // The shortcut is exposed as an Integer, with a cast in each direction.
  b.Property("ShortCut", [](const TAction* a) { return static_cast<Integer>(a->GetShortCut()); },
             [](TAction* a, Integer v) { a->SetShortCut(static_cast<TShortCut>(v)); }).Default(0);
  b.Property("Visible", &TAction::GetVisible, &TAction::SetVisible).Default(true);
  b.Property("OnHint", &TAction::GetOnHint, &TAction::SetOnHint);
})

namespace {
// The constant exists for its initializer, which registers TAction during static initialization so
// that it can be found by class name.
const bool actionsRegistered = (RegisterClasses({TAction::StaticClass()}), true);
}  // namespace

TCustomAction::TCustomAction(TComponent* owner) : TBasicAction(owner) {}

// Update runs first so that OnUpdate can enable or disable the action just before the test. A
// disabled action neither toggles nor runs its handler.
bool TCustomAction::Execute() {
  Update();
  if (!enabled_) return false;
  // In a group, a checked action stays checked when executed again, like a radio button: with
  // group 1 it is left alone, with group 0 it is switched off.
  if (autoCheck_ && !(checked_ && groupIndex_ > 0)) SetChecked(!checked_);
  return TBasicAction::Execute();
}

// The handler may rewrite the hint in place and may veto it; without a handler the hint is shown
// as it is.
bool TCustomAction::DoHint(std::string& HintStr) {
  bool canShow = true;
  if (onHint_) onHint_(HintStr, canShow);
  return canShow;
}

// Tells each link still registered, then stores the value and reports the
// change.
#define FOLIAN_ACTION_SETTER(Name, Type, field)                 \
  void TCustomAction::Set##Name(Type v) {                       \
    if (v == field) return;                                     \
    for (TBasicActionLink* link : ClientsNow())                 \
      if (IsClient(link))                                       \
        if (auto* l = dynamic_cast<TActionLink*>(link)) l->Set##Name(v); \
    field = v;                                                  \
    Change();                                                   \
  }

// Each setter returns at once on an equal value, which stops a link that writes the same value
// back after the store from starting another round. Links that are not a TActionLink get only the
// general Change().
FOLIAN_ACTION_SETTER(AutoCheck, bool, autoCheck_)
FOLIAN_ACTION_SETTER(Caption, const std::string&, caption_)
FOLIAN_ACTION_SETTER(Enabled, bool, enabled_)
FOLIAN_ACTION_SETTER(HelpContext, Integer, helpContext_)
FOLIAN_ACTION_SETTER(Hint, const std::string&, hint_)
FOLIAN_ACTION_SETTER(ImageIndex, Integer, imageIndex_)
FOLIAN_ACTION_SETTER(ShortCut, TShortCut, shortCut_)
FOLIAN_ACTION_SETTER(Visible, bool, visible_)
#undef FOLIAN_ACTION_SETTER

void TCustomAction::SetChecked(bool v) {
  // Leaving on an equal value also keeps the group loop below quiet for members that are already
  // unchecked.
  if (v == checked_) return;
  for (TBasicActionLink* link : ClientsNow())
    if (IsClient(link))
      if (auto* l = dynamic_cast<TActionLink*>(link)) l->SetChecked(v);
  checked_ = v;
  // One checked action per group among the owner's actions.
  if (v && groupIndex_ > 0 && GetOwner()) {
    for (Integer i = 0; i < GetOwner()->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TCustomAction*>(GetOwner()->Components(i));
      // Checking one action of group 2 unchecks the owner's other actions in group 2. The nested
      // call passes false and so skips the group step, which keeps the recursion one level deep.
      if (other && other != this && other->groupIndex_ == groupIndex_) other->SetChecked(false);
    }
  }
  Change();
}

void TCustomAction::SetGroupIndex(Integer v) {
  if (v == groupIndex_) return;
  for (TBasicActionLink* link : ClientsNow())
    if (IsClient(link))
      if (auto* l = dynamic_cast<TActionLink*>(link)) l->SetGroupIndex(v);
  groupIndex_ = v;
  Change();
}

// ---- TActionLink -----------------------------------------------------------------------------

bool TActionLink::LinksCustomAction() const { return dynamic_cast<TCustomAction*>(GetAction()) != nullptr; }
// The link tests share one answer: they hold when the linked action is a TCustomAction, since a
// plain TBasicAction has no caption, check mark or similar state to follow. With no action the
// cast yields null and they are false.
bool TActionLink::IsAutoCheckLinked() { return LinksCustomAction(); }
bool TActionLink::IsCaptionLinked() { return LinksCustomAction(); }
bool TActionLink::IsCheckedLinked() { return LinksCustomAction(); }
bool TActionLink::IsEnabledLinked() { return LinksCustomAction(); }
bool TActionLink::IsGroupIndexLinked() { return LinksCustomAction(); }
bool TActionLink::IsHelpContextLinked() { return LinksCustomAction(); }
bool TActionLink::IsHintLinked() { return LinksCustomAction(); }
bool TActionLink::IsImageIndexLinked() { return LinksCustomAction(); }
bool TActionLink::IsShortCutLinked() { return LinksCustomAction(); }
bool TActionLink::IsVisibleLinked() { return LinksCustomAction(); }
