#include "report/preview/dialogs/ppTmEDlg.h"

#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/dialogs/ppMessageDialogs.h"

FOLIAN_IMPLEMENT_CLASS(TppTemplateErrorDialog, TppCustomTemplateErrorDialog, nullptr)

namespace {

// The texts the program's string table does not carry (the language
// modules may): what the dialog shows without them.
constexpr const char* kCaption = "Error Reading Template";
constexpr const char* kIgnore = "&Ignore";
constexpr const char* kIgnoreAll = "Ignore &All";

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration templateErrorDialogRegistration(TppCustomTemplateErrorDialog::StaticClass(),
                                                          TppTemplateErrorDialog::StaticClass());

}  // namespace

TppTemplateErrorDialog::TppTemplateErrorDialog(TComponent* aOwner) : TppCustomTemplateErrorDialog(aOwner) {
  SetName("ppTemplateErrorDialog");
  SetCaption(kCaption);
  ppSetUpDialog(this, 307, 121);

  bevel_ = new TBevel(this);
  bevel_->SetName("Bevel1");
  bevel_->SetParent(this);
  bevel_->SetBounds(7, 8, 295, 77);

  lblMessage_ = new TLabel(this);
  lblMessage_->SetName("lblMessage");
  lblMessage_->SetParent(this);
  lblMessage_->SetAutoSize(false);
  lblMessage_->SetWordWrap(true);
  // The message shows as it is given: an "&" in it is no accelerator.
  lblMessage_->SetShowAccelChar(false);
  lblMessage_->SetBounds(14, 13, 280, 66);
  lblMessage_->SetCaption("");

  btnIgnore_ = ppCreateDialogButton(this, "btnIgnore", kIgnore, 37, 94, 75, 23);
  btnIgnore_->SetDefault(true);
  btnIgnore_->SetModalResult(mrIgnore);
  btnCancel_ = ppCreateDialogButton(this, "btnCancel", "Cancel", 118, 94, 75, 23);
  btnCancel_->SetCancel(true);
  btnCancel_->SetModalResult(mrCancel);
  btnIgnoreAll_ = ppCreateDialogButton(this, "btnIgnoreAll", kIgnoreAll, 199, 94, 75, 23);
  btnIgnoreAll_->SetModalResult(mrAll);
}

void TppTemplateErrorDialog::GetErrorMessage(std::string& aMessage) { aMessage = lblMessage_->GetCaption(); }

void TppTemplateErrorDialog::SetErrorMessage(const std::string& aMessage) { lblMessage_->SetCaption(aMessage); }

void TppTemplateErrorDialog::LanguageChanged() {
  SetCaption(ppLoadStrOr(kStrErrorReadingTemplate, kCaption));
  btnIgnore_->SetCaption(ppLoadStrOr(kStrIgnore, kIgnore));
  btnCancel_->SetCaption(ppLoadStr(kStrCancel));
  btnIgnoreAll_->SetCaption(ppLoadStrOr(kStrIgnoreAll, kIgnoreAll));
}

void ppRegisterTmEDlg() {
  ppRegisterFormOnce(TppCustomTemplateErrorDialog::StaticClass(), TppTemplateErrorDialog::StaticClass());
}
