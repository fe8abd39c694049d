#pragma once
// The engine's one door to the windows.
//
// The engine runs where there may be no window at all: in tests, and on a
// worker thread that prints in the background. Everything it asks of the
// window system goes through the user interface installed for its thread:
// let pending input be handled, tell the user something, show the busy
// cursor, find the forms on screen, and create the dialogs of a print run
// through the form registry. The dialogs themselves are forms (report/forms);
// the engine holds them through the interfaces below, which say what it asks
// of each kind and hold no window.
//
// Which user interface answers: the one a TppUserInterfaceScope installed
// for the calling thread; else, on the main thread, the one the program
// installed (ppSetUserInterface); else the windowless one, which handles no
// input, shows nothing and creates no dialog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ControlEnums.h"
#include "platform/rtti/Component.h"
#include "report/model/types/ppUtils.h"

class TList;
class TppAutoSearchGroups;
class TppBackgroundPrintSettings;
class TppEmailSettings;
class TppPageRequest;
class TppPrinter;
class TppProducer;

// ---- what the engine asks of its dialogs ------------------------------------------------------

// Any form of the engine.
class IppForm {
 public:
  virtual ~IppForm() = default;

  // The form as a component: the engine frees it, and hears of its freeing,
  // through it.
  virtual TComponent* FormComponent() = 0;

  virtual TppProducer* GetReport() const = 0;
  virtual void SetReport(TppProducer* aValue) = 0;
  virtual Integer GetLanguageIndex() const = 0;
  virtual void SetLanguageIndex(Integer aValue) = 0;
  // Called once per activation, 10 ms after it.
  virtual void SetAfterActivate(const TNotifyEvent& aValue) = 0;
  // The form's cancel button.
  virtual void SetOnCancel(const TNotifyEvent& aValue) = 0;
  // The start of every close query.
  virtual void SetOnClosing(const TNotifyEvent& aValue) = 0;
  // Once, before anything of the form is destroyed.
  virtual void SetOnDestroying(const TNotifyEvent& aValue) = 0;

  virtual void Show() = 0;
  virtual TModalResult ShowModal() = 0;
  virtual void Close() = 0;
  // Frees the form once the handler that runs has returned.
  virtual void Release() = 0;
  virtual bool IsModal() const = 0;
  virtual void SetModalResult(TModalResult aValue) = 0;
  virtual bool GetVisible() const = 0;
  virtual void SetWindowState(TWindowState aValue) = 0;
  virtual void SetPosition(TPosition aValue) = 0;
};

// The form as an object (nullptr for none).
inline TObject* ppFormObject(IppForm* aForm) { return aForm ? aForm->FormComponent() : nullptr; }

class IppPreviewer : public virtual IppForm {
 public:
  virtual void Init() = 0;
};

// What the print dialog is told before it shows, and what the user chose.
class IppPrintDialog : public virtual IppForm {
 public:
  virtual TppBackgroundPrintSettings* GetBackgroundPrintSettings() = 0;
  virtual void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aValue) = 0;
  virtual TppPageRequest* GetPageRequest() const = 0;
  // Called once every setting above and below is assigned.
  virtual void SettingsAssigned() = 0;

  virtual bool GetAllowPrintToArchive() const = 0;
  virtual void SetAllowPrintToArchive(bool aValue) = 0;
  virtual bool GetAllowPrintToFile() const = 0;
  virtual void SetAllowPrintToFile(bool aValue) = 0;
  virtual const std::string& GetArchiveFileName() const = 0;
  virtual void SetArchiveFileName(const std::string& aValue) = 0;
  virtual const std::string& GetDeviceType() const = 0;
  virtual void SetDeviceType(const std::string& aValue) = 0;
  virtual const std::string& GetTextFileName() const = 0;
  virtual void SetTextFileName(const std::string& aValue) = 0;
  virtual TppPrinter* GetPrinter() const = 0;
  virtual void SetPrinter(TppPrinter* aValue) = 0;
  virtual bool GetPrintToArchive() const = 0;
  virtual bool GetPrintToFile() const = 0;
  virtual Word GetDesignState() const = 0;
  virtual void SetDesignState(Word aValue) = 0;
};

// Element of the print dialog's DesignState: the report's owner is being designed.
inline constexpr Word ppdsDesigning = 0x0001;

// The dialog shown while a job prints.
class IppCancelDialog : public virtual IppForm {
 public:
  virtual bool GetModal() const = 0;
  virtual void SetAllowCancel(bool aValue) = 0;
  virtual const std::string& GetPrintProgress() const = 0;
  virtual void SetPrintProgress(const std::string& aValue) = 0;
  // Started (once) from inside the modal loop of ShowModalAndPrint.
  virtual void SetOnStartPrinting(const TNotifyEvent& aValue) = 0;
  virtual TModalResult ShowModalAndPrint() = 0;
};

class IppNoDataDialog : public virtual IppForm {};

class IppAutoSearchDialog : public virtual IppForm {
 public:
  virtual void Init() = 0;
  // The report's auto-search fields (TppAutoSearchField objects).
  virtual void SetAutoSearchFields(TList* aValue) = 0;
  // Called when the dialog closes.
  virtual void SetOnDialogClose(const TNotifyEvent& aValue) = 0;
};

// The dialog that tells of an error while a layout template is read and
// asks whether to go on: mrIgnore goes on, mrAll ignores every further
// error of that read, mrCancel stops it.
class IppTemplateErrorDialog : public virtual IppForm {
 public:
  virtual void SetErrorMessage(const std::string& aMessage) = 0;
};

// The compose window of an e-mail: edits a copy of a report's e-mail
// settings; a modal result of mrOk means the copy holds what to send.
class IppEmailDialog : public virtual IppForm {
 public:
  // Copies aValue into the dialog's own settings and fills its controls.
  virtual void SetEmailSettings(TppEmailSettings* aValue) = 0;
  // The dialog's own settings (owned by the dialog).
  virtual TppEmailSettings* GetEmailSettings() const = 0;
  // Whether the dialog offers the mail connection's settings (its
  // connection menu).
  virtual void SetConnectionMenuVisible(bool aValue) = 0;
};

// The abstract dialog classes the form registry knows the forms by.
inline constexpr const char* ppPreviewerClass = "TppCustomPreviewer";
inline constexpr const char* ppPrintDialogClass = "TppCustomPrintDialog";
inline constexpr const char* ppCancelDialogClass = "TppCustomCancelDialog";
inline constexpr const char* ppNoDataDialogClass = "TppCustomNoDataDialog";
inline constexpr const char* ppAutoSearchDialogClass = "TppCustomAutoSearchDialog";
inline constexpr const char* ppTemplateDialogClass = "TppCustomTemplateDialog";
inline constexpr const char* ppEmailDialogClass = "TppCustomEmailDialog";
inline constexpr const char* ppTemplateErrorDialogClass = "TppCustomTemplateErrorDialog";

// The abstract dialog class of that name, for what describes the engine's
// members to scripts; nullptr until the forms are linked and known.
TClass ppDialogClass(const std::string& aAbstractClass);
// Makes an abstract dialog class known by its name (the forms do, at start-up).
void ppRegisterDialogClass(TClass aAbstractClass);

// ---- the door ---------------------------------------------------------------------------------

// A call the message loop makes once, some time from now. Freeing it
// before then cancels the call.
class TppDelayedCall {
 public:
  virtual ~TppDelayedCall() = default;
  // The delay in milliseconds.
  virtual Cardinal GetInterval() const = 0;
};

// Who owns a dialog the engine creates: nobody (the engine frees it), or the
// application, which frees what is left when the program ends.
enum class TppDialogOwner { None, Application };

class TppUserInterface {
 public:
  virtual ~TppUserInterface() = default;

  // Lets the window system handle the input that is pending (a click on a
  // cancel button among it). The engine keeps the rate at which it asks.
  virtual void ProcessMessages() {}
  // Whether the job of the calling thread has been asked to stop from
  // elsewhere (a background print being flushed); the producer asks as
  // often as it would let input be handled.
  virtual bool CancelRequested() { return false; }
  // Handles input for aMilliseconds, so that the user can read what was
  // just shown; without windows there is nobody to wait for.
  virtual void Pause(Cardinal /*aMilliseconds*/) {}
  // Tells the user aText in a message box of aKind with an OK button.
  virtual void ShowMessage(const std::string& /*aText*/, TMsgDlgType /*aKind*/) {}
  // Calls aCall once from the message loop, aMilliseconds from now; without
  // a message loop the call never comes.
  virtual std::unique_ptr<TppDelayedCall> CallLater(Cardinal aMilliseconds, std::function<void()> aCall);
  // The busy cursor on (true) or back to what it was (false).
  virtual void SetBusy(bool /*aBusy*/) {}
  // The forms on screen; data-aware components look among what they own.
  virtual std::vector<TComponent*> ScreenForms() { return {}; }
  // Lets the user choose aSettings in a settings dialog titled aTitle (a
  // printer's properties); true when the choices were confirmed, which
  // aSettings' indexes then hold. Without windows nothing is chosen.
  virtual bool ChooseSettings(const std::string& /*aTitle*/, std::vector<TChoiceSetting>& /*aSettings*/) {
    return false;
  }
  // A new form of the class registered for the abstract dialog class
  // aAbstractClass. With none registered: nullptr, or, when aRequired,
  // EFolianError "No form class registered for <class>".
  virtual TComponent* CreateDialog(const std::string& /*aAbstractClass*/, TppDialogOwner /*aOwner*/,
                                   bool /*aRequired*/) {
    return nullptr;
  }
};

// The user interface for the calling thread.
TppUserInterface& ppUserInterface();
// Installs the program's user interface, which answers on the main thread
// (nullptr: the windowless one); answers the one installed before. Not
// owned; installed before the engine runs, while no other thread prints.
TppUserInterface* ppSetUserInterface(TppUserInterface* aValue);
// The windowless user interface.
TppUserInterface& ppWindowlessUserInterface();

// Installs a user interface for the calling thread while it lives (a worker
// thread installs the windowless one; a test, one it watches).
class TppUserInterfaceScope {
 public:
  explicit TppUserInterfaceScope(TppUserInterface& aValue);
  ~TppUserInterfaceScope();
  TppUserInterfaceScope(const TppUserInterfaceScope&) = delete;
  TppUserInterfaceScope& operator=(const TppUserInterfaceScope&) = delete;

 private:
  TppUserInterface* previous_;
};

// A new dialog of aAbstractClass through the user interface, as a T; a form
// that is not a T is freed again and answers nullptr.
template <class T>
T* ppCreateDialog(const std::string& aAbstractClass, TppDialogOwner aOwner, bool aRequired) {
  return ppAsOrFree<T>(ppUserInterface().CreateDialog(aAbstractClass, aOwner, aRequired));
}
