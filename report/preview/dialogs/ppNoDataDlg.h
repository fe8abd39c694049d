#pragma once
// The no-data dialog: tells the user that a report found no data. It is the
// form the dialog registry gives for TppCustomNoDataDialog (registered at
// start-up); OK or Esc close it.
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"

class TppNoDataDialog : public TppCustomNoDataDialog {
  FOLIAN_CLASS(TppNoDataDialog, TppCustomNoDataDialog)

 public:
  explicit TppNoDataDialog(TComponent* aOwner);

  // Caption, message and button text in the current language.
  void LanguageChanged() override;

  TMemo* GetMessageMemo() const { return memMessage_; }
  TButton* GetOKButton() const { return btnOK_; }

 private:
  TMemo* memMessage_ = nullptr;  // owned by the form
  TButton* btnOK_ = nullptr;     // owned by the form
};

// Lists TppNoDataDialog in the dialog registry unless a form is registered there
// already. The program calls it at start-up, which also keeps this unit in
// the program.
void ppRegisterNoDataDlg();
