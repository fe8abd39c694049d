#pragma once
// The cancel dialog: shows the progress of a job that prints to a printer or
// a file, and lets the user stop it. It is the form the dialog registry
// gives for TppCustomCancelDialog (registered at start-up).
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"

class TppCancelDialog : public TppCustomCancelDialog {
  FOLIAN_CLASS(TppCancelDialog, TppCustomCancelDialog)

 public:
  explicit TppCancelDialog(TComponent* aOwner);

  // The Cancel button follows AllowCancel, then the form's activation.
  void Activate() override;
  // The memo shows the progress text.
  void PrintProgressChanged() override;
  // Caption and button text in the current language; the button takes its
  // text's width + 30 and is centred in the form.
  void LanguageChanged() override;
  // Closing the window from its frame (close box, Alt+F4) is the Cancel
  // button; while cancelling is not allowed the dialog stays.
  void CloseFromWindow() override;

  TMemo* GetMessageMemo() const { return memMessage_; }
  TButton* GetCancelButton() const { return btnCancel_; }

 private:
  void FormCreate(TObject* aSender);
  void FormClose(TObject* aSender, TCloseAction& aAction);
  // Cancels the job through the form's cancel hook, then closes; a job
  // whose start is still pending never starts.
  void btnCancelClick(TObject* aSender);

  TMemo* memMessage_ = nullptr;   // owned by the form
  TButton* btnCancel_ = nullptr;  // owned by the form
};

// Lists TppCancelDialog in the dialog registry unless a form is registered there
// already. The program calls it at start-up, which also keeps this unit in
// the program.
void ppRegisterCDlg();
