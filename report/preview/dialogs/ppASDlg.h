#pragma once
// The auto-search dialog: asks the user for the values of a report's search
// criteria before the report prints. It is the form the dialog registry gives
// for TppCustomAutoSearchDialog (registered at start-up). The report hands it
// the criteria (SetAutoSearchFields), has it build its controls (Init) and
// shows it modally; OK closes it only when every value is valid, and only
// then are the values written into the criteria.
#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"
#include "report/preview/dialogs/ppASCtrl.h"

class TppAutoSearchDialog : public TppCustomAutoSearchDialog {
  FOLIAN_CLASS(TppAutoSearchDialog, TppCustomAutoSearchDialog)

 public:
  explicit TppAutoSearchDialog(TComponent* aOwner);
  ~TppAutoSearchDialog() override;

  // The dialog's own groups of criteria.
  TppAutoSearchGroups* GetAutoSearchGroups() override;
  // Copies aValue's groups.
  void SetAutoSearchGroups(TppAutoSearchGroups* aValue) override;
  // Makes the notebook and its panels and sizes the dialog to them; a later
  // call only sizes again.
  virtual void BuildControls();
  void Init() override { BuildControls(); }
  // The groups are built again from the criteria (TppAutoSearchField
  // objects) in aValue.
  void SetAutoSearchFields(TList* aValue) override;
  // Hooks for descendants: the panel class of a criterion may be replaced,
  // and the panel made is announced.
  virtual void DoGetPanelClass(TppAutoSearchField* /*aField*/, TClass& /*aPanelClass*/) {}
  virtual void DoPanelCreated(TppAutoSearchField* /*aField*/, TppAutoSearchPanel* /*aPanel*/) {}
  // Caption, note and button texts in the current language.
  void LanguageChanged() override;
  // OK: every panel is validated; the dialog closes with mrOk only when all
  // are valid.
  virtual void btnOKClick(TObject* aSender);

  TppAutoSearchNotebook* GetNotebook() const { return notebook_.get(); }
  TPanel* GetBottomPanel() const { return pnlBottom_; }
  TShape* GetMandatoryShape() const { return shpMandatory_; }
  TLabel* GetMandatoryLabel() const { return lblMandatory_; }
  TPanel* GetButtonPanel() const { return pnlButtons_; }
  TButton* GetOKButton() const { return btnOK_; }
  TButton* GetCancelButton() const { return btnCancel_; }

 private:
  void FormActivate(TObject* aSender);
  void FormDestroy(TObject* aSender);

  TComponentPtr<TppAutoSearchGroups> autoSearchGroups_;
  std::unique_ptr<TppAutoSearchNotebook> notebook_;
  TPanel* pnlBottom_ = nullptr;      // the controls are owned by the form
  TShape* shpMandatory_ = nullptr;
  TLabel* lblMandatory_ = nullptr;
  TPanel* pnlButtons_ = nullptr;
  TButton* btnOK_ = nullptr;
  TButton* btnCancel_ = nullptr;
};

// Lists TppAutoSearchDialog in the dialog registry unless a form is
// registered there already. The program calls it at start-up, which also
// keeps this unit in the program.
void ppRegisterASDlg();
