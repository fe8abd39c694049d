#pragma once
// Report forms and the dialog registry.
//
// The engine never names its windows' classes. This room declares one
// abstract form class per dialog kind (preview, print, cancel, no data,
// auto-search, e-mail, template, template error), all derived from TppForm,
// and keeps a process-wide registry that maps each abstract class to the
// concrete form class implementing it. The concrete forms register
// themselves at start-up; the engine asks its user interface
// (report/model/ppUserInterface.h) for a dialog, which the window-backed one
// creates from the registry, and holds it through the interface of its kind
// (IppPrintDialog, ...) that the form implements. TppUpDown is the small
// up-down control that the print dialog attaches to its copies box.
//
// The dialogs' "abstract" operations raise EAbstractError unless the concrete
// form overrides them.
#include <memory>
#include <string>

#include "platform/core/Lists.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "report/model/settings/ppBackgroundPrintSettings.h"
#include "report/model/settings/ppEmailSettings.h"
#include "report/model/types/ppTypes.h"
#include "report/model/ppUserInterface.h"
#include "report/model/types/ppUtils.h"

class TppAutoSearchGroups;
class TppDataPipeline;
class TppPageRequest;
class TppPrinter;
class TppProducer;

// ---- the base form -------------------------------------------------------------------

// A form of the report engine. Besides what the platform form does it
// - calls AfterActivate once per activation, at least 10 ms after it (a new
//   activation while that is pending starts the wait again: at most one
//   pending call);
// - calls OnClosing at the start of every close query, before the form's own
//   OnCloseQuery;
// - calls OnDestroying once, before anything of the form is destroyed;
// - carries the report it serves and the language of its texts.
class TppForm : public TForm, public virtual IppForm {
  FOLIAN_CLASS(TppForm, TForm)

 public:
  explicit TppForm(TComponent* aOwner);
  ~TppForm() override;

  // ---- the form as the engine sees it (IppForm)
  TComponent* FormComponent() override { return this; }
  void Show() override { TForm::Show(); }
  TModalResult ShowModal() override { return TForm::ShowModal(); }
  void Close() override { TForm::Close(); }
  void Release() override { TForm::Release(); }
  bool IsModal() const override { return TForm::IsModal(); }
  void SetModalResult(TModalResult aValue) override { TForm::SetModalResult(aValue); }
  bool GetVisible() const override { return TForm::GetVisible(); }
  void SetWindowState(TWindowState aValue) override { TForm::SetWindowState(aValue); }
  void SetPosition(TPosition aValue) override { TForm::SetPosition(aValue); }

  // ---- virtual operations
  // Calls OnCancel; concrete forms call it from their cancel button.
  virtual void DoCancel();
  // Loads the caption and control texts in LanguageIndex's language.
  virtual void LanguageChanged() {}
  virtual void ReportAssigned() {}
  // The activation notice: the form's OnActivate, then (when AfterActivate
  // is assigned) the 10 ms activation timer.
  void Activate() override;
  // OnClosing, then the platform's close query (OnCloseQuery).
  bool CloseQuery() override;

  // ---- members
  const TNotifyEvent& GetAfterActivate() const { return afterActivate_; }
  void SetAfterActivate(const TNotifyEvent& aValue) override { afterActivate_ = aValue; }
  const TNotifyEvent& GetOnCancel() const { return onCancel_; }
  void SetOnCancel(const TNotifyEvent& aValue) override { onCancel_ = aValue; }
  const TNotifyEvent& GetOnClosing() const { return onClosing_; }
  void SetOnClosing(const TNotifyEvent& aValue) override { onClosing_ = aValue; }
  const TNotifyEvent& GetOnDestroying() const { return onDestroying_; }
  void SetOnDestroying(const TNotifyEvent& aValue) override { onDestroying_ = aValue; }
  Integer GetLanguageIndex() const override { return languageIndex_; }
  // Stores, then LanguageChanged.
  void SetLanguageIndex(Integer aValue) override;
  TppProducer* GetReport() const override { return report_; }
  // Stores, then ReportAssigned.
  void SetReport(TppProducer* aValue) override;
  // Whether an activation's AfterActivate call is still pending.
  bool ActivationPending() const { return activationTimer_ != nullptr; }

  // Runs OnDestroying while the whole form still exists.
  void Destroying() override;

 protected:
  void DoShow() override;
  void DoHide() override;
  // The window is being shown (true) or hidden (false).
  virtual void ShowWindowChanged(bool /*aShowing*/) {}
  // Calls OnDestroying unless it ran already. Destructors of descendants
  // with state of their own call it first.
  void NotifyDestroying();

 private:
  void ActivationTimerTick(TObject* aSender);
  void FreeActivationTimer();

  TNotifyEvent afterActivate_;
  TNotifyEvent onCancel_;
  TNotifyEvent onClosing_;
  TNotifyEvent onDestroying_;
  Integer languageIndex_ = 0;
  TppProducer* report_ = nullptr;
  TTimer* activationTimer_ = nullptr;  // owned; only while a call is pending
  bool destroyingNotified_ = false;
};

// ---- the abstract dialogs ---------------------------------------------------------------

class TppCustomPreviewer : public TppForm, public IppPreviewer {
  FOLIAN_CLASS(TppCustomPreviewer, TppForm)

 public:
  explicit TppCustomPreviewer(TComponent* aOwner) : TppForm(aOwner) {}

  // The preview's viewer control; none here.
  virtual TComponent* GetViewer() const { return nullptr; }
  void Init() override {}

  // When True the preview takes the report's document name as its caption
  // at each activation.
  bool GetDocumentNameAsCaption() const { return documentNameAsCaption_; }
  void SetDocumentNameAsCaption(bool aValue) { documentNameAsCaption_ = aValue; }

 private:
  bool documentNameAsCaption_ = false;
};

class TppCustomPrintDialog : public TppForm, public IppPrintDialog {
  FOLIAN_CLASS(TppCustomPrintDialog, TppForm)

 public:
  explicit TppCustomPrintDialog(TComponent* aOwner) : TppForm(aOwner) {}

  TppBackgroundPrintSettings* GetBackgroundPrintSettings() override;  // abstract
  virtual void SetPageRequest(TppPageRequest* aValue) { pageRequest_ = aValue; }
  virtual void SetBackgroundPrintActive(bool aValue);                         // abstract
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) override;  // abstract
  void SettingsAssigned() override;                                           // abstract

  bool GetAllowPrintToArchive() const override { return allowPrintToArchive_; }
  void SetAllowPrintToArchive(bool aValue) override { allowPrintToArchive_ = aValue; }
  bool GetAllowPrintToFile() const override { return allowPrintToFile_; }
  void SetAllowPrintToFile(bool aValue) override { allowPrintToFile_ = aValue; }
  const std::string& GetArchiveFileName() const override { return archiveFileName_; }
  void SetArchiveFileName(const std::string& aValue) override { archiveFileName_ = aValue; }
  const std::string& GetDeviceType() const override { return deviceType_; }
  void SetDeviceType(const std::string& aValue) override { deviceType_ = aValue; }
  const std::string& GetTextFileName() const override { return textFileName_; }
  void SetTextFileName(const std::string& aValue) override { textFileName_ = aValue; }
  TppPageRequest* GetPageRequest() const override { return pageRequest_; }
  TppPrinter* GetPrinter() const override { return printer_; }
  void SetPrinter(TppPrinter* aValue) override { printer_ = aValue; }
  bool GetPrinterSetupChanged() const { return printerSetupChanged_; }
  void SetPrinterSetupChanged(bool aValue) { printerSetupChanged_ = aValue; }
  bool GetPrintToArchive() const override { return printToArchive_; }
  void SetPrintToArchive(bool aValue) { printToArchive_ = aValue; }
  bool GetPrintToFile() const override { return printToFile_; }
  void SetPrintToFile(bool aValue) { printToFile_ = aValue; }
  Word GetDesignState() const override { return designState_; }
  void SetDesignState(Word aValue) override { designState_ = aValue; }

 private:
  bool allowPrintToArchive_ = false;
  bool allowPrintToFile_ = false;
  std::string archiveFileName_;
  std::string deviceType_;
  std::string textFileName_;
  TppPageRequest* pageRequest_ = nullptr;  // not owned
  TppPrinter* printer_ = nullptr;          // not owned
  bool printerSetupChanged_ = false;
  bool printToArchive_ = false;
  bool printToFile_ = false;
  Word designState_ = 0;
};

// The dialog shown while a job prints. Modal, it starts the job itself from
// inside its modal loop (ShowModalAndPrint); non-modal, the caller prints
// while it is shown, and hiding it gives the focus back to the form that was
// active when it appeared.
class TppCustomCancelDialog : public TppForm, public IppCancelDialog {
  FOLIAN_CLASS(TppCustomCancelDialog, TppForm)

 public:
  explicit TppCustomCancelDialog(TComponent* aOwner);
  ~TppCustomCancelDialog() override;

  virtual void PrintProgressChanged() {}

  // Shows the dialog modally; once its loop runs, OnStartPrinting starts
  // the job (exactly once), whose end closes the dialog through ModalResult.
  TModalResult ShowModalAndPrint() override;

  bool GetAllowCancel() const { return allowCancel_; }
  void SetAllowCancel(bool aValue) override { allowCancel_ = aValue; }
  bool GetModal() const override { return modal_; }
  void SetModal(bool aValue) { modal_ = aValue; }
  const std::string& GetPrintProgress() const override { return printProgress_; }
  // Stores, then PrintProgressChanged.
  void SetPrintProgress(const std::string& aValue) override;
  const TNotifyEvent& GetOnStartPrinting() const { return onStartPrinting_; }
  void SetOnStartPrinting(const TNotifyEvent& aValue) override { onStartPrinting_ = aValue; }
  // The form that was active when the non-modal dialog appeared.
  TCustomForm* GetPreviousActiveForm() const { return previousActiveForm_; }
  TTimer* GetStartTimer() const { return startTimer_; }

  void Notification(TComponent* aComponent, TOperation aOperation) override;
  // Hiding a non-modal dialog re-enables the form that was active when it
  // appeared and, when the dialog is the active form, activates that form.
  // A hidden dialog's pending start is dropped.
  void SetVisible(bool aValue) override;

 protected:
  // Showing a non-modal dialog remembers the active form.
  void ShowWindowChanged(bool aShowing) override;

 private:
  void StartTimerTick(TObject* aSender);
  void RestorePreviousActiveForm();
  void SetPreviousActiveForm(TCustomForm* aForm);

  TCustomForm* previousActiveForm_ = nullptr;  // not owned; cleared when freed
  bool allowCancel_ = false;
  bool modal_ = false;
  std::string printProgress_;
  TTimer* startTimer_ = nullptr;  // owned by the form
  TNotifyEvent onStartPrinting_;
};

class TppCustomNoDataDialog : public TppForm, public IppNoDataDialog {
  FOLIAN_CLASS(TppCustomNoDataDialog, TppForm)

 public:
  explicit TppCustomNoDataDialog(TComponent* aOwner) : TppForm(aOwner) {}
};

class TppCustomAutoSearchDialog : public TppForm, public IppAutoSearchDialog {
  FOLIAN_CLASS(TppCustomAutoSearchDialog, TppForm)

 public:
  explicit TppCustomAutoSearchDialog(TComponent* aOwner) : TppForm(aOwner) {}

  virtual TppAutoSearchGroups* GetAutoSearchGroups();              // abstract
  virtual void SetAutoSearchGroups(TppAutoSearchGroups* aValue);   // abstract, copies
  void Init() override;                                            // abstract
  // The report's auto-search fields (TppAutoSearchField objects).
  void SetAutoSearchFields(TList* aValue) override;                // abstract
  // Through the form's OnClose.
  void SetOnDialogClose(const TNotifyEvent& aValue) override;
};

class TppCustomEmailDialog : public TppForm, public IppEmailDialog {
  FOLIAN_CLASS(TppCustomEmailDialog, TppForm)

 public:
  explicit TppCustomEmailDialog(TComponent* aOwner);
  ~TppCustomEmailDialog() override;

  // Copies aValue into EmailSettings.
  void SetEmailSettings(TppEmailSettings* aValue) override;
  virtual void EmailSettingsChanged();  // abstract
  // The connection menu's Visible; no menu here.
  void SetConnectionMenuVisible(bool /*aValue*/) override {}

  TppEmailSettings* GetEmailSettings() const override { return emailSettings_.get(); }

 private:
  std::unique_ptr<TppEmailSettings> emailSettings_;
};

class TppCustomTemplateDialog : public TppForm {
  FOLIAN_CLASS(TppCustomTemplateDialog, TppForm)

 public:
  explicit TppCustomTemplateDialog(TComponent* aOwner) : TppForm(aOwner) {}

  virtual void GetTemplateName(std::string& aName);           // abstract
  virtual TStrings* GetTemplateNames();                       // abstract
  virtual void SetDataPipeline(TppDataPipeline* aValue) { dataPipeline_ = aValue; }
  virtual void SetTemplateName(const std::string& aName);     // abstract
  virtual void SetTemplateNames(TStrings* aNames);            // abstract, copies

  TppDataPipeline* GetDataPipeline() const { return dataPipeline_; }
  bool GetSaveMode() const { return saveMode_; }
  void SetSaveMode(bool aValue) { saveMode_ = aValue; }
  const std::string& GetNameField() const { return nameField_; }
  void SetNameField(const std::string& aValue) { nameField_ = aValue; }

 private:
  TppDataPipeline* dataPipeline_ = nullptr;  // not owned
  bool saveMode_ = false;
  std::string nameField_;
};

class TppCustomTemplateErrorDialog : public TppForm, public IppTemplateErrorDialog {
  FOLIAN_CLASS(TppCustomTemplateErrorDialog, TppForm)

 public:
  explicit TppCustomTemplateErrorDialog(TComponent* aOwner) : TppForm(aOwner) {}

  virtual void GetErrorMessage(std::string& aMessage);         // abstract
  void SetErrorMessage(const std::string& aMessage) override;  // abstract
};

// ---- the registry --------------------------------------------------------------------------

// Registers aFormClass as the form that implements aAbstractClass, replacing
// (and removing from the streaming class registry) a class registered for
// it before; aFormClass becomes known to component streams, so that its
// resource can be read.
void ppRegisterForm(TClass aAbstractClass, TClass aFormClass);
// Removes the registration for aAbstractClass (and its form class from the
// streaming class registry); nothing when there is none or aAbstractClass
// is nullptr.
void ppUnRegisterForm(TClass aAbstractClass);
// The form class registered for aAbstractClass's name (ignoring case), or
// nullptr.
TClass ppGetFormClass(TClass aAbstractClass);
// The same by the abstract class's name.
TClass ppGetFormClass(const std::string& aAbstractClass);
// Registers aFormClass for aAbstractClass unless a form is registered for
// it already (a form another unit registered first stays).
void ppRegisterFormOnce(TClass aAbstractClass, TClass aFormClass);
// A concrete form's registration for the life of the program (a static
// object of its unit): registers it when made; when it goes, removes the
// registration unless a form was registered in its place since.
class TppFormRegistration {
 public:
  TppFormRegistration(TClass aAbstractClass, TClass aFormClass);
  ~TppFormRegistration();
  TppFormRegistration(const TppFormRegistration&) = delete;
  TppFormRegistration& operator=(const TppFormRegistration&) = delete;

 private:
  TClass abstractClass_;
  TClass formClass_;
};
// As ppGetFormClass, but raises EFolianError "No form class registered for
// <class>" instead of answering nullptr.
TClass ppGetFormClassOrRaise(TClass aAbstractClass);
TClass ppGetFormClassOrRaise(const std::string& aAbstractClass);

// ---- the up-down control -------------------------------------------------------------------

// An up-down control placed inside the right edge of an edit box.
class TppUpDown : public TUpDown {
  FOLIAN_CLASS(TppUpDown, TUpDown)

 public:
  // Owned by the edit's owner, placed on the edit's parent, inside the
  // edit's right edge: 2 pixels from its right, top and bottom borders.
  explicit TppUpDown(TWinControl* aEdit);

  TWinControl* GetEdit() const { return edit_; }
  // Draws the two small black arrows on aCanvas (in the control's own
  // coordinates), as the control's painting does where the system does not
  // draw themed arrows.
  void DrawArrows(TCanvas& aCanvas) const;

 protected:
  // After the platform's painting: the arrows, unless the system draws
  // themed ones.
  void PaintOver() override;

 private:
  TWinControl* edit_;
};
