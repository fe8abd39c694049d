// The item's click, its action link and its image lists.
#include "platform/gui/Forms.h"
#include "toolbar/items/ppTBItem.h"

// ---- click --------------------------------------------------------------------------------

// Whether OnClick is the action's OnExecute (copied from the action, or the
// same published method).
bool TppTBCustomItem::OnClickIsActionExecute() const {
  if (!onClick_) return false;
  // Set where ActionChange or the link's SetOnExecute copies a handler in, so a copied handler
  // counts as the action's without any comparison of methods.
  if (onClickFromAction_) return true;
  TBasicAction* action = GetAction();
  if (!action) return false;
  const TNotifyEvent& exec = action->GetOnExecute();
  // A handler whose Method has no Code never matches here; otherwise two different handlers could
  // compare equal on empty data alone.
  return onClick_.Method().Code && onClick_.Method() == exec.Method();
}

void TppTBCustomItem::Click() {
  if (!enabled_) return;
  // An item whose AutoCheck is linked leaves the check state to its action. The toggle comes
  // before the handlers, so they already see the new state.
  if (autoCheck_ && (!actionLink_ || !actionLink_->IsAutoCheckLinked())) SetChecked(!checked_);
  // A handler of the item's own replaces the action: the action is then not executed. If OnClick
  // is the action's handler, the call goes through the link instead, so it does not run twice.
  if (onClick_ && GetAction() && !OnClickIsActionExecute()) {
    onClick_(this);
  } else if (!ComponentState().Contains(csDesigning) && actionLink_) {
    actionLink_->Execute(this);
  } else if (onClick_) {
    // Reached when there is no action link, or in the designer, where the link is not executed.
    onClick_(this);
  }
}

void TppTBCustomItem::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

// ---- actions --------------------------------------------------------------------------------

TBasicAction* TppTBCustomItem::GetAction() const {
  return actionLink_ ? actionLink_->GetAction() : nullptr;
}

void TppTBCustomItem::SetAction(TBasicAction* Value) {
  if (!Value) {
    // Only the link goes. The caption, image index, handler and other values copied from the
    // action are not reset here.
    actionLink_.reset();
    return;
  }
  // The link is made once and reused when one action replaces another.
  if (!actionLink_) actionLink_ = CreateActionLink();
  actionLink_->SetAction(Value);
  actionLink_->SetOnChange([this](TObject* Sender) { DoActionChange(Sender); });
  // An action that is still loading may not have its final values, so only item properties still
  // at their defaults are filled from it.
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
  // Lets the item hear of the action's destruction; NotificationOfLinks then drops the link.
  Value->FreeNotification(this);
}

std::unique_ptr<TppTBCustomItemActionLink> TppTBCustomItem::CreateActionLink() {
  return std::make_unique<TppTBCustomItemActionLink>(this);
}

void TppTBCustomItem::DoActionChange(TObject* Sender) {
  // Ignores a null sender and notices from an action that is no longer the linked one.
  if (Sender && Sender == GetAction()) ActionChange(GetAction(), false);
}

// Copies the action's properties into the item. With CheckDefaults, a property is copied only
// while it still has its default, so values set on the item win: a caption "Open" stays, while an
// image index of -1 takes the action's 5. Without it, everything is overwritten. An action that is
// not a TCustomAction has none of these properties and changes nothing.
void TppTBCustomItem::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || !autoCheck_) SetAutoCheck(a->GetAutoCheck());
  if (!CheckDefaults || caption_.empty()) SetCaption(a->GetCaption());
  if (!CheckDefaults || !checked_) SetChecked(a->GetChecked());
  if (!CheckDefaults || enabled_) SetEnabled(a->GetEnabled());
  if (!CheckDefaults || helpContext_ == 0) SetHelpContext(a->GetHelpContext());
  if (!CheckDefaults || hint_.empty()) SetHint(a->GetHint());
  if (!CheckDefaults || imageIndex_ == -1) SetImageIndex(a->GetImageIndex());
  if (!CheckDefaults || shortCut_ == 0) SetShortCut(a->GetShortCut());
  if (!CheckDefaults || visible_) SetVisible(a->GetVisible());
  if (!CheckDefaults || !onClick_) {
    onClick_ = a->GetOnExecute();
    // False when the action has no handler, so an empty OnClick is not marked as copied.
    onClickFromAction_ = static_cast<bool>(onClick_);
  }
}

void TppTBCustomItem::Loaded() {
  TComponent::Loaded();
  // By now the item's own values have been read, so the action fills only those left at their
  // defaults.
  if (GetAction()) ActionChange(GetAction(), true);
}

// This and the following tests say whether a property must be saved with the item. A value equal
// to the action's is left out, because Loaded fetches it from the action again; a value that
// differs, or an item without a link, is stored. With the action's caption "Save", an item caption
// "Save" is skipped and "Save all" is kept.
bool TppTBCustomItem::IsAutoCheckStored() const {
  return !actionLink_ || !actionLink_->IsAutoCheckLinked();
}
bool TppTBCustomItem::IsCaptionStored() const {
  return !actionLink_ || !actionLink_->IsCaptionLinked();
}
bool TppTBCustomItem::IsCheckedStored() const {
  return !actionLink_ || !actionLink_->IsCheckedLinked();
}
bool TppTBCustomItem::IsEnabledStored() const {
  return !actionLink_ || !actionLink_->IsEnabledLinked();
}
bool TppTBCustomItem::IsHelpContextStored() const {
  return !actionLink_ || !actionLink_->IsHelpContextLinked();
}
bool TppTBCustomItem::IsHintStored() const { return !actionLink_ || !actionLink_->IsHintLinked(); }
bool TppTBCustomItem::IsImageIndexStored() const {
  return !actionLink_ || !actionLink_->IsImageIndexLinked();
}
bool TppTBCustomItem::IsShortCutStored() const {
  return !actionLink_ || !actionLink_->IsShortCutLinked();
}
bool TppTBCustomItem::IsVisibleStored() const {
  return !actionLink_ || !actionLink_->IsVisibleLinked();
}
bool TppTBCustomItem::IsOnClickStored() const {
  return !actionLink_ || !actionLink_->IsOnExecuteLinked();
}

// ---- the action link --------------------------------------------------------------------------

TppTBCustomItemActionLink::TppTBCustomItemActionLink(TppTBCustomItem* AClient)
    : TActionLink(AClient), client_(AClient) {}

TCustomAction* TppTBCustomItemActionLink::CustomAction() const {
  return dynamic_cast<TCustomAction*>(GetAction());
}

bool TppTBCustomItemActionLink::IsAutoCheckLinked() {
  // There is no base test in front of this one, so the null check is made here.
  TCustomAction* a = CustomAction();
  return a && client_->GetAutoCheck() == a->GetAutoCheck();
}
bool TppTBCustomItemActionLink::IsCaptionLinked() {
  // The base test must stay first: CustomAction() is null for an action of another class and is
  // dereferenced only once that test has passed. The same order holds in the tests below.
  return TActionLink::IsCaptionLinked() && client_->GetCaption() == CustomAction()->GetCaption();
}
bool TppTBCustomItemActionLink::IsCheckedLinked() {
  return TActionLink::IsCheckedLinked() && client_->GetChecked() == CustomAction()->GetChecked();
}
bool TppTBCustomItemActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && client_->GetEnabled() == CustomAction()->GetEnabled();
}
bool TppTBCustomItemActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() &&
         client_->GetHelpContext() == CustomAction()->GetHelpContext();
}
bool TppTBCustomItemActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && client_->GetHint() == CustomAction()->GetHint();
}
bool TppTBCustomItemActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() &&
         client_->GetImageIndex() == CustomAction()->GetImageIndex();
}
bool TppTBCustomItemActionLink::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() &&
         client_->GetShortCut() == CustomAction()->GetShortCut();
}
bool TppTBCustomItemActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && client_->GetVisible() == CustomAction()->GetVisible();
}
bool TppTBCustomItemActionLink::IsOnExecuteLinked() {
  // Compares handlers through the item, which also knows whether its handler was copied from the
  // action.
  return TActionLink::IsOnExecuteLinked() && GetAction() && client_->OnClickIsActionExecute();
}

// AutoCheck, HelpContext, Hint, ShortCut and OnClick go into the fields;
// the others through the item's setters, which report the change.
void TppTBCustomItemActionLink::SetAutoCheck(bool Value) {
  // Each setter changes the item only while the item still matches the action. The action must
  // therefore call it before storing its own new value: with "Cut" in both, a new "Cut it" passes
  // the caption test only while the action still says "Cut". An item with its own value is left
  // alone.
  if (IsAutoCheckLinked()) client_->autoCheck_ = Value;
}
void TppTBCustomItemActionLink::SetCaption(const std::string& Value) {
  if (IsCaptionLinked()) client_->SetCaption(Value);
}
void TppTBCustomItemActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) client_->SetChecked(Value);
}
void TppTBCustomItemActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) client_->SetEnabled(Value);
}
void TppTBCustomItemActionLink::SetHelpContext(Integer Value) {
  if (IsHelpContextLinked()) client_->helpContext_ = Value;
}
void TppTBCustomItemActionLink::SetHint(const std::string& Value) {
  if (IsHintLinked()) client_->hint_ = Value;
}
void TppTBCustomItemActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked()) client_->SetImageIndex(Value);
}
void TppTBCustomItemActionLink::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) client_->shortCut_ = Value;
}
void TppTBCustomItemActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) client_->SetVisible(Value);
}
void TppTBCustomItemActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) {
    client_->onClick_ = Value;
    // Must follow the handler, or OnClickIsActionExecute would answer for the previous one.
    client_->onClickFromAction_ = static_cast<bool>(Value);
  }
}

// ---- image lists ----------------------------------------------------------------------------

void TppTBCustomItem::SwapImageList(TCustomImageList*& list,
                                    std::unique_ptr<TppTBImageChangeLink>& link,
                                    TCustomImageList* Value) {
  // Has to happen before the pointer is overwritten, or the old list would keep a registration for
  // a link that may be deleted just below.
  if (list && link) list->UnRegisterChanges(link.get());
  list = Value;
  if (!Value) {
    link.reset();
    return;
  }
  // The link outlives a change from one list to another, so its handler is set only once.
  if (!link) {
    link = std::make_unique<TppTBImageChangeLink>();
    // Each link tells its own role: one list may serve as both.
    const bool subMenuList = &link == &subMenuImagesLink_;
    link->SetOnChange([this, subMenuList](TObject* Sender) { ImageListChanged(Sender, subMenuList); });
  }
  // The size on record is what SetImages and ImageListChanged later compare with to detect a new
  // image size.
  link->ImageWidth = Value->GetWidth();
  link->ImageHeight = Value->GetHeight();
  Value->RegisterChanges(link.get());
  Value->FreeNotification(this);
}

void TppTBCustomItem::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  // A list of another image size (or none at all) changes the layout.
  bool resize = !Value || !images_ || !imagesLink_ ||
                Value->GetWidth() != imagesLink_->ImageWidth ||
                Value->GetHeight() != imagesLink_->ImageHeight;
  // Must come after the comparison above, since it overwrites the recorded size. Going from 16x16
  // to another 16x16 list gives resize false; going to 24x24 gives true.
  SwapImageList(images_, imagesLink_, Value);
  Change(resize);
}

void TppTBCustomItem::SetSubMenuImages(TCustomImageList* Value) {
  if (subMenuImages_ == Value) return;
  SwapImageList(subMenuImages_, subMenuImagesLink_, Value);
  Notify(icSubImagesChanged, -1, nullptr);
}

void TppTBCustomItem::ImageListChanged(TObject* Sender, bool SubMenuList) {
  if (!Sender) return;
  // Sender must still be the list in the role the link reports, so a late notice from a replaced
  // list has no effect.
  if (!SubMenuList && Sender == images_ && imagesLink_) {
    const bool resize = images_->GetWidth() != imagesLink_->ImageWidth ||
                        images_->GetHeight() != imagesLink_->ImageHeight;
    // Stored only after the comparison, so the next change is measured against this size.
    imagesLink_->ImageWidth = images_->GetWidth();
    imagesLink_->ImageHeight = images_->GetHeight();
    Change(resize);
  } else if (SubMenuList && Sender == subMenuImages_ && subMenuImagesLink_) {
    subMenuImagesLink_->ImageWidth = subMenuImages_->GetWidth();
    subMenuImagesLink_->ImageHeight = subMenuImages_->GetHeight();
    Notify(icSubImagesChanged, -1, nullptr);
  }
}

void TppTBCustomItem::NotificationOfLinks(TComponent* AComponent) {
  if (!AComponent) return;
  // The three tests are independent because one list may serve as both images and submenu images,
  // and both pointers must then be cleared.
  if (AComponent == GetAction()) SetAction(nullptr);
  if (AComponent == images_) SetImages(nullptr);
  if (AComponent == subMenuImages_) SetSubMenuImages(nullptr);
}
