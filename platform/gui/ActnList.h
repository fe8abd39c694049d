#pragma once
// Actions: one command (its caption, state, shortcut and handler) shared by
// the menu items and buttons linked to it. A client links through an action
// link; the action tells its links of every property change (the link
// copies what it shows of it) and then of the change as a whole.
#include <string>
#include <vector>

#include "platform/gui/Menus.h"
#include "platform/rtti/Component.h"

class TBasicActionLink;

// Asked before a client shows the action's hint: may change the text, or
// clear CanShow to show none.
using THintEvent = TEventOf<void(std::string& HintStr, bool& CanShow)>;

class TBasicAction : public TComponent {
  FOLIAN_CLASS(TBasicAction, TComponent)

 public:
  explicit TBasicAction(TComponent* owner);
  // Leaves every link without an action.
  ~TBasicAction() override;

  // Runs OnExecute; False when it is not assigned.
  virtual bool Execute();
  // Runs OnUpdate; False when it is not assigned.
  virtual bool Update();
  const TNotifyEvent& GetOnExecute() const { return onExecute_; }
  // Also tells the links (their clients may copy the handler).
  void SetOnExecute(const TNotifyEvent& v);
  const TNotifyEvent& GetOnUpdate() const { return onUpdate_; }
  void SetOnUpdate(const TNotifyEvent& v) { onUpdate_ = v; }
  // The client that runs the action while it executes through a link.
  TComponent* GetActionComponent() const { return actionComponent_; }
  void SetActionComponent(TComponent* v) { actionComponent_ = v; }

  void RegisterChanges(TBasicActionLink* link);
  void UnRegisterChanges(TBasicActionLink* link);
  Integer ClientCount() const { return static_cast<Integer>(clients_.size()); }
  TBasicActionLink* Clients(Integer i) const { return clients_[static_cast<size_t>(i)]; }

 protected:
  // Tells every link that the action changed (their OnChange).
  virtual void Change();
  // The links at this moment (a link may leave while it is told).
  std::vector<TBasicActionLink*> ClientsNow() const { return clients_; }
  bool IsClient(const TBasicActionLink* link) const;

 private:
  std::vector<TBasicActionLink*> clients_;
  TComponent* actionComponent_ = nullptr;
  TNotifyEvent onExecute_, onUpdate_;
};

// A client's link to an action.
class TBasicActionLink : public TObject {
 public:
  explicit TBasicActionLink(TObject* client) : client_(client) {}
  ~TBasicActionLink() override;
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TObject* GetClient() const { return client_; }
  TBasicAction* GetAction() const { return action_; }
  // Leaves the old action's links and joins the new one's.
  virtual void SetAction(TBasicAction* value);
  // Runs the action with `component` as its ActionComponent meanwhile.
  virtual bool Execute(TComponent* component = nullptr);
  virtual bool Update();
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent&) {}
  // Told after every change of the action.
  const TNotifyEvent& GetOnChange() const { return onChange_; }
  void SetOnChange(const TNotifyEvent& v) { onChange_ = v; }

 protected:
  friend class TBasicAction;
  virtual void Change();

 private:
  TObject* client_;
  TBasicAction* action_ = nullptr;
  TNotifyEvent onChange_;
};

class TCustomAction : public TBasicAction {
  FOLIAN_CLASS(TCustomAction, TBasicAction)

 public:
  explicit TCustomAction(TComponent* owner);

  // Updates first; nothing (False) while disabled; an AutoCheck action
  // toggles Checked before it runs.
  bool Execute() override;
  // Runs OnHint on the hint a client is about to show; False: show none.
  virtual bool DoHint(std::string& HintStr);

  bool GetAutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v);
  const std::string& GetCaption() const { return caption_; }
  void SetCaption(const std::string& v);
  bool GetChecked() const { return checked_; }
  // In a group (GroupIndex > 0) checking one action unchecks the others of
  // the same owner and group.
  void SetChecked(bool v);
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v);
  Integer GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Integer v);
  Integer GetHelpContext() const { return helpContext_; }
  void SetHelpContext(Integer v);
  const std::string& GetHint() const { return hint_; }
  void SetHint(const std::string& v);
  Integer GetImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer v);
  TShortCut GetShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v);
  const THintEvent& GetOnHint() const { return onHint_; }
  void SetOnHint(const THintEvent& v) { onHint_ = v; }

 private:
  bool autoCheck_ = false;
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  Integer groupIndex_ = 0;
  Integer helpContext_ = 0;
  std::string hint_;
  Integer imageIndex_ = -1;
  TShortCut shortCut_ = 0;
  bool visible_ = true;
  THintEvent onHint_;
};

class TAction : public TCustomAction {
  FOLIAN_CLASS(TAction, TCustomAction)

 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

// The link of a client that shows an action's properties. Each query says
// whether the client takes that property from the action (here: whenever
// the action is a TCustomAction); each setter is told the new value before
// the action stores it.
class TActionLink : public TBasicActionLink {
 public:
  using TBasicActionLink::TBasicActionLink;
  virtual bool IsAutoCheckLinked();
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  virtual void SetAutoCheck(bool) {}
  virtual void SetCaption(const std::string&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetGroupIndex(Integer) {}
  virtual void SetHelpContext(Integer) {}
  virtual void SetHint(const std::string&) {}
  virtual void SetImageIndex(Integer) {}
  virtual void SetShortCut(TShortCut) {}
  virtual void SetVisible(bool) {}

 protected:
  bool LinksCustomAction() const;
};
