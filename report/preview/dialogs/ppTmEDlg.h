#pragma once
// The template error dialog: shows an error met while a layout template is
// read (the message it is given, word-wrapped) and ends with the user's
// choice: Ignore (mrIgnore, the default), Cancel (mrCancel, also Esc and the
// frame's close box) or Ignore All (mrAll). It is the form the dialog
// registry gives for TppCustomTemplateErrorDialog (registered at start-up).
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"

class TppTemplateErrorDialog : public TppCustomTemplateErrorDialog {
  FOLIAN_CLASS(TppTemplateErrorDialog, TppCustomTemplateErrorDialog)

 public:
  explicit TppTemplateErrorDialog(TComponent* aOwner);

  // The message label's text.
  void GetErrorMessage(std::string& aMessage) override;
  void SetErrorMessage(const std::string& aMessage) override;

  // Caption and button texts in the current language.
  void LanguageChanged() override;

  TBevel* GetBevel() const { return bevel_; }
  TLabel* GetMessageLabel() const { return lblMessage_; }
  TButton* GetIgnoreButton() const { return btnIgnore_; }
  TButton* GetCancelButton() const { return btnCancel_; }
  TButton* GetIgnoreAllButton() const { return btnIgnoreAll_; }

 private:
  TBevel* bevel_ = nullptr;          // owned by the form
  TLabel* lblMessage_ = nullptr;     // owned by the form
  TButton* btnIgnore_ = nullptr;     // owned by the form
  TButton* btnCancel_ = nullptr;     // owned by the form
  TButton* btnIgnoreAll_ = nullptr;  // owned by the form
};

// Lists TppTemplateErrorDialog in the dialog registry unless a form is
// registered there already. The program calls it at start-up, which also
// keeps this unit in the program.
void ppRegisterTmEDlg();
