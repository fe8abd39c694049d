/*
 * Builds the login form in code and holds each value twice, as the text of an edit box and as a
 * stored string. The setters write both, while typing changes only the box until OK copies it
 * over, so after Cancel the getters still return what the caller set before. Test reads the boxes
 * directly and leaves the stored strings as they are.
 */
#include "report/preview/email/ppEmailLoginDlg.h"

#include "platform/core/ScopeGuard.h"
#include "platform/gui/Dialogs.h"
#include "report/output/mail/ppSMTPCustom.h"
#include "report/preview/dialogs/ppMessageDialogs.h"

FOLIAN_IMPLEMENT_CLASS(TppEmailLoginDialog, TppForm, nullptr)

namespace {

TGroupBox* CreateGroup(TForm* aForm, const std::string& aName, Integer aTop, Integer aHeight) {
  auto* group = new TGroupBox(aForm);
  group->SetName(aName);
  group->SetParent(aForm);
  group->SetBounds(8, aTop, 505, aHeight);
  group->SetCaption("");
  return group;
}

// The form owns both controls but the group is their parent, so aTop counts from the group's top
// edge.
TEdit* CreateLabelledEdit(TForm* aForm, TGroupBox* aGroup, const std::string& aName, const std::string& aLabel,
                          Integer aTop) {
  auto* label = new TLabel(aForm);
  // Swaps the three-letter prefix, so "edtHostAddr" gives "lblHostAddr"; substr throws if aName
  // has fewer than three characters.
  label->SetName("lbl" + aName.substr(3));
  label->SetParent(aGroup);
  label->SetBounds(12, aTop + 3, 80, 13);
  label->SetCaption(aLabel);
  auto* edit = new TEdit(aForm);
  edit->SetName(aName);
  edit->SetParent(aGroup);
  edit->SetBounds(96, aTop, 400, 21);
  edit->SetText("");
  label->SetFocusControl(edit);
  return edit;
}

}  // namespace

TppEmailLoginDialog::TppEmailLoginDialog(TComponent* aOwner) : TppForm(aOwner) {
  SetName("ppEmailLoginDialog");
  SetCaption("Login");
  ppSetUpDialog(this, 521, 178);
  SetWidth(529);
  SetHeight(212);

  // The rows are stacked with gaps of 6: this group ends at 8 + 50 = 58, the next starts at 64 and
  // ends at 142, and the buttons start at 148. Changing one height means moving everything below
  // it.
  gbxHost_ = CreateGroup(this, "gbxHost", 8, 50);
  edtHostAddr_ = CreateLabelledEdit(this, gbxHost_, "edtHostAddr", "Host Address:", 18);
  gbxUser_ = CreateGroup(this, "gbxUser", 64, 78);
  edtUserName_ = CreateLabelledEdit(this, gbxUser_, "edtUserName", "User Name:", 18);
  edtPass_ = CreateLabelledEdit(this, gbxUser_, "edtPass", "Password:", 46);
  edtPass_->SetPasswordChar('*');

  btnOk_ = ppCreateDialogButton(this, "btnOk", "OK", 276, 148, 75, 25);
  btnOk_->SetDefault(true);
  btnOk_->SetModalResult(mrOk);
  btnOk_->SetOnClick([this](TObject* aSender) { btnOkClick(aSender); });
  btnCancel_ = ppCreateDialogButton(this, "btnCancel", "Cancel", 357, 148, 75, 25);
  btnCancel_->SetCancel(true);
  btnCancel_->SetModalResult(mrCancel);
  // Has no modal result, unlike OK and Cancel, so a test leaves the window open.
  btnTest_ = ppCreateDialogButton(this, "btnTest", "Test", 438, 148, 75, 25);
  btnTest_->SetOnClick([this](TObject* aSender) { btnTestClick(aSender); });
}

TppEmailLoginDialog::~TppEmailLoginDialog() { NotifyDestroying(); }

void TppEmailLoginDialog::SetHostAddress(const std::string& aValue) {
  hostAddress_ = aValue;
  edtHostAddr_->SetText(aValue);
}

void TppEmailLoginDialog::SetUserName(const std::string& aValue) {
  userName_ = aValue;
  edtUserName_->SetText(aValue);
}

void TppEmailLoginDialog::SetPassword(const std::string& aValue) {
  password_ = aValue;
  edtPass_->SetText(aValue);
}

void TppEmailLoginDialog::btnOkClick(TObject* /*aSender*/) {
  SetHostAddress(edtHostAddr_->GetText());
  SetUserName(edtUserName_->GetText());
  SetPassword(edtPass_->GetText());
}

void TppEmailLoginDialog::btnTestClick(TObject* /*aSender*/) {
  // Must be declared before the log-off guard: locals are destroyed in reverse order, so
  // Disconnect runs while the transport still exists.
  std::unique_ptr<TppSMTPCustom> transport = ppCreateDefaultMailTransport();
  if (!transport) return;
  transport->SetHost(edtHostAddr_->GetText());
  transport->SetUserID(edtUserName_->GetText());
  transport->SetPassword(edtPass_->GetText());
  // Logged off also when the log-on raises; the error then reaches the user
  // through the application's exception handling.
  const auto logOff = ScopeExit([&transport] { transport->Disconnect(); });
  if (transport->Connect()) ShowMessage("Test Successful");
}
