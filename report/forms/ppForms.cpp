#include "report/forms/ppForms.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Conversions.h"
#include "platform/core/Messages.h"
#include "platform/graphics/Graphics.h"
#include "report/forms/ppWindowUserInterface.h"
#include "report/model/types/ppUtils.h"

namespace {
const char* const kNoFormClassRegistered = "No form class registered for %s";
// The delay between an activation and AfterActivate, and before a modal
// cancel dialog starts its job.
constexpr Cardinal kActivationDelayMs = 10;
constexpr Cardinal kStartPrintingDelayMs = 10;
// The up-down's lowest position and its inset in the edit box.
constexpr Integer kUpDownMin = -100;
constexpr Integer kUpDownInset = 2;

// Being noreturn, this lets the pointer-returning members below consist of this call alone, with
// no return statement.
[[noreturn]] void RaiseAbstract() { throw EAbstractError(msg::AbstractError); }

// ---- the registry ----

struct FormRegistration {
  // The lookup key, compared without regard to case. ppRegisterForm removes the entry of the same
  // name before adding one, so a later registration replaces an earlier one.
  std::string AbstractName;
  TClass FormClass;
};

struct FormRegistry {
  // Guards Entries. It is not recursive, so a function holding it must not call another registry
  // function that locks it too.
  std::mutex Lock;
  std::vector<FormRegistration> Entries;
};

// Created on first use and kept for the whole run, so that units which
// unregister their forms while the program ends always find it.
FormRegistry& Registry() {
  // The static is a bare pointer, so no destructor runs for the registry at exit.
  static FormRegistry* registry = new FormRegistry;
  return *registry;
}

// The entry for aName (ignoring case), or end().
std::vector<FormRegistration>::iterator FindEntry(FormRegistry& r, const std::string& aName) {
  // The caller holds r.Lock, and must keep holding it for as long as it uses the iterator.
  for (auto it = r.Entries.begin(); it != r.Entries.end(); ++it)
    if (SameText(it->AbstractName, aName)) return it;
  return r.Entries.end();
}
}  // namespace

// ---- TppForm ----------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppForm, TForm, nullptr)

TppForm::TppForm(TComponent* aOwner) : TForm(aOwner) { SetParentFont(true); }

TppForm::~TppForm() {
  // Covers a form deleted without passing through Destroying. A derived class whose handler needs
  // its own members must notify in its own destructor, because those members are gone by now.
  NotifyDestroying();
  FreeActivationTimer();
}

bool TppForm::CloseQuery() {
  // Runs before the base class gives its answer, so the handler is also called for a close that is
  // then refused.
  if (onClosing_) onClosing_(this);
  return TForm::CloseQuery();
}

void TppForm::DoShow() {
  // The hook comes before the base class's handling, so the cancel dialog notes the active form
  // first.
  ShowWindowChanged(true);
  TForm::DoShow();
}

void TppForm::DoHide() {
  ShowWindowChanged(false);
  TForm::DoHide();
}

void TppForm::Destroying() {
  NotifyDestroying();
  TForm::Destroying();
}

void TppForm::NotifyDestroying() {
  if (destroyingNotified_) return;
  // Set before the handler runs, so a handler that leads back here does not notify twice.
  destroyingNotified_ = true;
  if (onDestroying_) onDestroying_(this);
}

void TppForm::DoCancel() {
  if (onCancel_) onCancel_(this);
}

void TppForm::SetLanguageIndex(Integer aValue) {
  // Stored before the hook, which therefore sees the new index. Setting the same index again still
  // calls the hook.
  languageIndex_ = aValue;
  LanguageChanged();
}

void TppForm::SetReport(TppProducer* aValue) {
  report_ = aValue;
  ReportAssigned();
}

void TppForm::Activate() {
  TForm::Activate();
  if (!afterActivate_) return;
  // One pending call at most: a new activation starts the wait again.
  FreeActivationTimer();
  // The timer has no owner, so FreeActivationTimer alone must free it. Its handler captures this
  // form and must not outlive it.
  activationTimer_ = new TTimer(nullptr);
  activationTimer_->SetInterval(kActivationDelayMs);
  activationTimer_->SetOnTimer([this](TObject* aSender) { ActivationTimerTick(aSender); });
  activationTimer_->SetEnabled(true);
}

void TppForm::ActivationTimerTick(TObject*) {
  // Freed before the handler, which makes the timer fire once. A handler that activates the form
  // again can then start a new wait that is not cancelled here.
  FreeActivationTimer();
  if (afterActivate_) afterActivate_(this);
}

void TppForm::FreeActivationTimer() {
  // The field is cleared before the timer is freed, so repeated calls do nothing.
  TTimer* timer = std::exchange(activationTimer_, nullptr);
  if (timer) timer->Free();
}

// ---- the print dialog --------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCustomPreviewer, TppForm, [](TClassBuilder<TppCustomPreviewer>& b) {
  b.Property("Viewer", &TppCustomPreviewer::GetViewer, nullptr);
})
FOLIAN_IMPLEMENT_CLASS(TppCustomPrintDialog, TppForm, nullptr)

TppBackgroundPrintSettings* TppCustomPrintDialog::GetBackgroundPrintSettings() { RaiseAbstract(); }
void TppCustomPrintDialog::SetBackgroundPrintActive(bool) { RaiseAbstract(); }
void TppCustomPrintDialog::SetBackgroundPrintSettings(TppBackgroundPrintSettings*) { RaiseAbstract(); }
void TppCustomPrintDialog::SettingsAssigned() { RaiseAbstract(); }

// ---- the cancel dialog --------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCustomCancelDialog, TppForm, nullptr)

TppCustomCancelDialog::TppCustomCancelDialog(TComponent* aOwner) : TppForm(aOwner) {
  startTimer_ = new TTimer(nullptr);
  // Stays disarmed until ShowModalAndPrint, so a dialog shown in another way starts no job.
  startTimer_->SetEnabled(false);
  startTimer_->SetInterval(kStartPrintingDelayMs);
  startTimer_->SetOnTimer([this](TObject* aSender) { StartTimerTick(aSender); });
}

TppCustomCancelDialog::~TppCustomCancelDialog() {
  // The order matters: the handler still finds the dialog whole, the previous form is restored
  // while its pointer is held, and only then is the free notification withdrawn. The base
  // destructor's own notification then does nothing.
  NotifyDestroying();
  RestorePreviousActiveForm();
  SetPreviousActiveForm(nullptr);
  std::exchange(startTimer_, nullptr)->Free();
}

void TppCustomCancelDialog::SetPrintProgress(const std::string& aValue) {
  printProgress_ = aValue;
  PrintProgressChanged();
}

TModalResult TppCustomCancelDialog::ShowModalAndPrint() {
  // Set before ShowModal, because the showing it causes must not record a previous form.
  modal_ = true;
  // Armed before ShowModal blocks; the modal loop delivers the tick, so the job runs while the
  // dialog is up.
  startTimer_->SetEnabled(true);
  // A loop that ends before the job starts hides the dialog, which disarms
  // the timer (SetVisible); a loop that never runs disarms it here.
  try {
    return ShowModal();
  } catch (...) {
    startTimer_->SetEnabled(false);
    throw;
  }
}

void TppCustomCancelDialog::StartTimerTick(TObject*) {
  // A timer repeats until disabled, so a job that processes messages would otherwise be started
  // again.
  startTimer_->SetEnabled(false);
  // The job may free the dialog, and its handler with it: a copy runs.
  const TNotifyEvent start = onStartPrinting_;
  if (start) start(this);
}

void TppCustomCancelDialog::ShowWindowChanged(bool aShowing) {
  // Hiding keeps the recorded form, which the destructor may still need to restore.
  if (modal_ || !aShowing) return;
  TCustomForm* active = Screen()->ActiveForm();
  // The dialog never records itself, or it would later try to restore itself.
  SetPreviousActiveForm(active == this ? nullptr : active);
}

void TppCustomCancelDialog::SetVisible(bool aValue) {
  // The window system deactivates a window before it tells that it hides
  // it, so the hiding is handled here, while the dialog is still active.
  if (!aValue && GetVisible()) RestorePreviousActiveForm();
  // A hidden dialog starts no job.
  if (!aValue && startTimer_) startTimer_->SetEnabled(false);
  TppForm::SetVisible(aValue);
}

void TppCustomCancelDialog::RestorePreviousActiveForm() {
  TCustomForm* previous = previousActiveForm_;
  // An enabled form needs no help, so a second call, such as from the destructor after hiding,
  // changes nothing.
  if (modal_ || !previous || previous->GetEnabled()) return;
  previous->SetEnabled(true);
  // Enabling comes first, since a disabled form cannot take the focus. The form is brought forward
  // only if this dialog is still active, so another window the user has moved to keeps its place.
  if (previous->CanFocus() && Screen()->ActiveForm() == this) previous->Show();
}

void TppCustomCancelDialog::SetPreviousActiveForm(TCustomForm* aForm) {
  if (aForm == previousActiveForm_) return;
  // Each recorded form is asked to report its destruction, which lets Notification clear the
  // pointer before it dangles.
  if (previousActiveForm_) previousActiveForm_->RemoveFreeNotification(this);
  previousActiveForm_ = aForm;
  if (aForm) aForm->FreeNotification(this);
}

void TppCustomCancelDialog::Notification(TComponent* aComponent, TOperation aOperation) {
  TppForm::Notification(aComponent, aOperation);
  if (aOperation == opRemove && aComponent == previousActiveForm_) previousActiveForm_ = nullptr;
}

// ---- the other dialogs ------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppCustomNoDataDialog, TppForm, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppCustomAutoSearchDialog, TppForm, nullptr)

TppAutoSearchGroups* TppCustomAutoSearchDialog::GetAutoSearchGroups() { RaiseAbstract(); }
void TppCustomAutoSearchDialog::SetAutoSearchGroups(TppAutoSearchGroups*) { RaiseAbstract(); }
void TppCustomAutoSearchDialog::Init() { RaiseAbstract(); }
void TppCustomAutoSearchDialog::SetAutoSearchFields(TList*) { RaiseAbstract(); }
void TppCustomAutoSearchDialog::SetOnDialogClose(const TNotifyEvent& aValue) {
  // An empty handler has to clear OnClose, because the wrapper below would call it unchecked.
  if (!aValue) {
    SetOnClose(nullptr);
    return;
  }
  // The handler is captured by copy, so it need not outlive this call. The close action is left as
  // it was.
  SetOnClose([aValue](TObject* aSender, TCloseAction&) { aValue(aSender); });
}

FOLIAN_IMPLEMENT_CLASS(TppCustomEmailDialog, TppForm, nullptr)

TppCustomEmailDialog::TppCustomEmailDialog(TComponent* aOwner)
    : TppForm(aOwner), emailSettings_(std::make_unique<TppEmailSettings>()) {}

TppCustomEmailDialog::~TppCustomEmailDialog() {
  // OnDestroying may still read the settings.
  NotifyDestroying();
}

void TppCustomEmailDialog::SetEmailSettings(TppEmailSettings* aValue) { emailSettings_->Assign(aValue); }
void TppCustomEmailDialog::EmailSettingsChanged() { RaiseAbstract(); }

FOLIAN_IMPLEMENT_CLASS(TppCustomTemplateDialog, TppForm, nullptr)

void TppCustomTemplateDialog::GetTemplateName(std::string&) { RaiseAbstract(); }
TStrings* TppCustomTemplateDialog::GetTemplateNames() { RaiseAbstract(); }
void TppCustomTemplateDialog::SetTemplateName(const std::string&) { RaiseAbstract(); }
void TppCustomTemplateDialog::SetTemplateNames(TStrings*) { RaiseAbstract(); }

FOLIAN_IMPLEMENT_CLASS(TppCustomTemplateErrorDialog, TppForm, nullptr)

void TppCustomTemplateErrorDialog::GetErrorMessage(std::string&) { RaiseAbstract(); }
void TppCustomTemplateErrorDialog::SetErrorMessage(const std::string&) { RaiseAbstract(); }

// ---- the registry -----------------------------------------------------------------------------------

void ppRegisterForm(TClass aAbstractClass, TClass aFormClass) {
  if (!aAbstractClass || !aFormClass) return;
  // Called before the lock is taken, since it takes the same lock itself.
  ppUnRegisterForm(aAbstractClass);
  RegisterClass(aFormClass);
  FormRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.Lock);
  r.Entries.push_back({aAbstractClass->ClassName(), aFormClass});
}

void ppUnRegisterForm(TClass aAbstractClass) {
  if (!aAbstractClass) return;
  FormRegistry& r = Registry();
  TClass formClass = nullptr;
  {
    const std::lock_guard<std::mutex> guard(r.Lock);
    auto it = FindEntry(r, aAbstractClass->ClassName());
    if (it == r.Entries.end()) return;
    // Copied out because the erase ends the entry, and the class is unregistered only after the
    // lock is released.
    formClass = it->FormClass;
    r.Entries.erase(it);
  }
  UnRegisterClass(formClass);
}

TClass ppGetFormClass(const std::string& aAbstractClass) {
  FormRegistry& r = Registry();
  const std::lock_guard<std::mutex> guard(r.Lock);
  auto it = FindEntry(r, aAbstractClass);
  return it == r.Entries.end() ? nullptr : it->FormClass;
}

TClass ppGetFormClass(TClass aAbstractClass) {
  return aAbstractClass ? ppGetFormClass(aAbstractClass->ClassName()) : nullptr;
}

void ppRegisterFormOnce(TClass aAbstractClass, TClass aFormClass) {
  // The first registration wins: a form class already present for the name is kept.
  if (!ppGetFormClass(aAbstractClass)) ppRegisterForm(aAbstractClass, aFormClass);
}

TppFormRegistration::TppFormRegistration(TClass aAbstractClass, TClass aFormClass)
    : abstractClass_(aAbstractClass), formClass_(aFormClass) {
  ppRegisterForm(aAbstractClass, aFormClass);
}

TppFormRegistration::~TppFormRegistration() {
  // Removes only its own form class. If X was registered here and Y has since replaced it, the
  // lookup answers Y and the entry stays.
  if (ppGetFormClass(abstractClass_) == formClass_) ppUnRegisterForm(abstractClass_);
}

TClass ppGetFormClassOrRaise(const std::string& aAbstractClass) {
  if (TClass formClass = ppGetFormClass(aAbstractClass)) return formClass;
  throw EFolianError(Format(kNoFormClassRegistered, {aAbstractClass}));
}

TClass ppGetFormClassOrRaise(TClass aAbstractClass) {
  // A null class is looked up as "nil", so the error message still has a name to show.
  return ppGetFormClassOrRaise(aAbstractClass ? aAbstractClass->ClassName() : std::string("nil"));
}

// ---- TppUpDown --------------------------------------------------------------------------------------

FOLIAN_IMPLEMENT_CLASS(TppUpDown, TUpDown, nullptr)

TppUpDown::TppUpDown(TWinControl* aEdit) : TUpDown(aEdit->Owner()), edit_(aEdit) {
  SetMin(kUpDownMin);
  // Sharing the edit's parent gives both controls the same origin, which the bounds below rely on.
  SetParent(aEdit->GetParent());
  const Integer width = GetWidth();
  // With an edit at left 10, 100 wide and 21 high, and an up-down 16 wide, left is 10 + 100 - 16 -
  // 2 = 92 and the height 17. The right edge, 108, lies 2 inside the edit's 110.
  SetBounds(aEdit->GetLeft() + aEdit->GetWidth() - width - kUpDownInset, aEdit->GetTop() + kUpDownInset, width,
            aEdit->GetHeight() - 2 * kUpDownInset);
}

void TppUpDown::PaintOver() {
  if (!ppIsWindowsXP()) DrawArrows(*GetCanvas());
}

void TppUpDown::DrawArrows(TCanvas& aCanvas) const {
  aCanvas.GetPen()->SetColor(clBlack);
  const Integer m = GetWidth() / 2 - 1;
  const Integer bottom = GetHeight() - 3;
  // Each pass draws one line of both arrows, from the tips inwards. At width 16 and height 17, m
  // is 7 and bottom 14: the upper lines lie at y 2, 3, 4 and the lower at 14, 13, 12, being 1, 3
  // and 5 pixels long. LineTo leaves out its end point, hence the + 1.
  for (Integer i = 0; i <= 2; ++i) {
    aCanvas.MoveTo(m - i, i + 2);
    aCanvas.LineTo(m + i + 1, i + 2);
    aCanvas.MoveTo(m - i, bottom - i);
    aCanvas.LineTo(m + i + 1, bottom - i);
  }
}

// A program that links the engine's forms shows them: the window-backed user
// interface answers from the start, and the dialog classes are known by name.
namespace {
bool InstallForms() {
  for (TClass c : {TppCustomPreviewer::StaticClass(), TppCustomPrintDialog::StaticClass(),
                   TppCustomCancelDialog::StaticClass(), TppCustomNoDataDialog::StaticClass(),
                   TppCustomAutoSearchDialog::StaticClass(), TppCustomEmailDialog::StaticClass(),
                   TppCustomTemplateDialog::StaticClass(), TppCustomTemplateErrorDialog::StaticClass()})
    ppRegisterDialogClass(c);
  ppInstallWindowUserInterface();
  return true;
}
// The value itself is not needed; initialising it is what runs InstallForms at program start.
[[maybe_unused]] const bool gFormsInstalled = InstallForms();
}  // namespace
