#pragma once
// The template dialog: picks a layout template by name from the names a
// data pipeline holds, to open it (open mode) or to save under a name (save
// mode). It is the form the dialog registry gives for
// TppCustomTemplateDialog (registered at start-up).
//
// Each activation lists the names again: the names given through
// SetTemplateNames, then the name field's value of every record of the
// pipeline (the list keeps them sorted). OK closes only on a name the mode
// accepts:
// - an empty name never (a warning says so);
// - open mode: a stored name; any other gets "Record not found: <name>"
//   and the dialog stays open;
// - save mode: a name not stored yet; a stored one asks whether to replace
//   it, and Yes closes with that name.
// Without a pipeline no name counts as stored. Names are matched without
// regard to case.
#include <memory>
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"

class TppTemplateDialog : public TppCustomTemplateDialog {
  FOLIAN_CLASS(TppTemplateDialog, TppCustomTemplateDialog)

 public:
  explicit TppTemplateDialog(TComponent* aOwner);
  ~TppTemplateDialog() override;

  // ---- the template dialog's operations
  // The edit's text.
  void GetTemplateName(std::string& aName) override;
  // The list's names.
  TStrings* GetTemplateNames() override;
  // The pipeline is not owned; the dialog forgets it when it is freed.
  void SetDataPipeline(TppDataPipeline* aValue) override;
  // The edit's text; also the name the save mode's caption shows.
  void SetTemplateName(const std::string& aName) override;
  // The list shows a copy of aNames, before the pipeline's names.
  void SetTemplateNames(TStrings* aNames) override;

  // After the base form's activation: the names listed again, the edit's
  // text selected, the texts of the mode, the focus in the edit.
  void Activate() override;

  void Notification(TComponent* aComponent, TOperation aOperation) override;

  // ---- the form's handlers
  // Copies the selected name into the edit.
  void lbxTemplatesClick(TObject* aSender);
  // Copies the selected name into the edit and clicks OK.
  void lbxTemplatesDblClick(TObject* aSender);
  // Whether the dialog may close with its name (any close but Cancel).
  void FormCloseQuery(TObject* aSender, bool& aCanClose);

  THeader* GetHeader() const { return hdrList_; }
  TListBox* GetTemplateList() const { return lbxTemplates_; }
  TLabel* GetNameLabel() const { return lblTemplateName_; }
  TEdit* GetNameEdit() const { return edtTemplateName_; }
  TButton* GetOKButton() const { return btnOK_; }
  TButton* GetCancelButton() const { return btnCancel_; }

 private:
  // Lists the given names and the pipeline's; whether the pipeline gave any.
  bool LoadTemplateNames();
  // Whether the pipeline holds aName in its name field (and stands on it).
  bool TemplateExists(const std::string& aName);
  // Caption, header, label and buttons in the texts of the mode.
  void ShowModeTexts();
  // Tells the user what keeps the dialog open and puts the focus in the edit.
  void Refuse(const std::string& aMessage);

  THeader* hdrList_ = nullptr;         // owned by the form
  TListBox* lbxTemplates_ = nullptr;   // owned by the form
  TLabel* lblTemplateName_ = nullptr;  // owned by the form
  TEdit* edtTemplateName_ = nullptr;   // owned by the form
  TButton* btnOK_ = nullptr;           // owned by the form
  TButton* btnCancel_ = nullptr;       // owned by the form
  std::unique_ptr<TStringList> givenNames_;
  std::string templateName_;  // the name last given, for the save caption
};

// Lists TppTemplateDialog in the dialog registry unless a form is registered
// there already. The program calls it at start-up, which also keeps this
// unit in the program.
void ppRegisterTmDlg();
