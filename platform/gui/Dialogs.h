#pragma once
// Message boxes, the message beep, and the file dialogs.
//
// Every message box goes through one function, which tests can replace with
// a hook that sees the request and answers it (no window appears then).
#include <functional>
#include <string>
#include <vector>

#include "platform/rtti/Component.h"
#include "platform/gui/Forms.h"

// MessageBox flags and answers, numbered as the Windows API numbers them.
inline constexpr Cardinal MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
                          MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
                          MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONHAND = 0x10,
                          MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                          MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
                          MB_ICONASTERISK = 0x40, MB_DEFBUTTON2 = 0x100;
inline constexpr Integer IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
                         IDNO = 7;
// MessageBeep sounds.
inline constexpr Cardinal MB_BEEP = 0xFFFFFFFF;


FOLIAN_ENUM(TMessageIcon, miNone, miError, miQuestion, miWarning, miInformation)

// What a message box shows: its answers are the modal results of the buttons.
struct TMessageBoxRequest {
  std::string Text;
  std::string Caption;
  TMessageIcon Icon = miNone;
  std::vector<TModalResult> Buttons;  // in the order shown
  TModalResult DefaultButton = mrNone;
};
using TMessageBoxHook = std::function<TModalResult(const TMessageBoxRequest&)>;
// Installs a hook (empty: real message boxes); answers the previous one.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// Shows a message box and answers the chosen button's modal result.
TModalResult ShowMessageBox(const TMessageBoxRequest& request);
// The Windows-style call: answers IDOK, IDCANCEL, IDYES ...
Integer MessageBox(const std::string& text, const std::string& caption, Cardinal flags);
// Captioned "Warning", "Error", "Information", "Confirm" or with the
// application title for mtCustom.
TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, Integer helpCtx = 0);
// An information box captioned with the application title.
void ShowMessage(const std::string& msg);

// Sounds the system's beep. Tests read how many beeps were sounded.
void MessageBeep(Cardinal type = MB_OK);
Integer MessageBeepCount();

// A settings dialog titled aTitle: each setting a labelled drop-down list
// of its choices, the current one chosen, and OK and Cancel. True when OK
// was pressed; aSettings' indexes then hold the choices made (unchanged on
// Cancel). Tests answer it through a hook instead (no window appears then).
using TChoiceDialogHook = std::function<bool(const std::string& aTitle, std::vector<TChoiceSetting>& aSettings)>;
TChoiceDialogHook SetChoiceDialogHook(TChoiceDialogHook hook);
bool ChoiceDialog(const std::string& aTitle, std::vector<TChoiceSetting>& aSettings);

// File dialogs.
FOLIAN_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir,
            ofShowHelp, ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
            ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
            ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
            ofEnableIncludeNotify, ofEnableSizing)
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent {
  FOLIAN_CLASS(TOpenDialog, TComponent)

 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  // Shows the dialog; true when the user chose a file (FileName holds it;
  // with ofAllowMultiSelect Files holds every file chosen, FileName the
  // first).
  virtual bool Execute();
  // The files chosen by the last Execute that succeeded.
  const std::vector<std::string>& GetFiles() const { return files_; }

  std::string GetDefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
  std::string GetFileName() const { return fileName_; }
  void SetFileName(const std::string& v) { fileName_ = v; }
  // "Description|*.ext|Other|*.a;*.b"
  std::string GetFilter() const { return filter_; }
  void SetFilter(const std::string& v) { filter_ = v; }
  Integer GetFilterIndex() const { return filterIndex_; }
  void SetFilterIndex(Integer v) { filterIndex_ = v; }
  std::string GetInitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& v) { initialDir_ = v; }
  TOpenOptions GetOptions() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }
  std::string GetTitle() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }

  // Tests answer file dialogs through a hook: it gets the dialog and
  // answers the chosen file name, or empty for Cancel (with
  // ofAllowMultiSelect: one name a line).
  using THook = std::function<std::string(TOpenDialog&, bool save)>;
  static THook SetHook(THook hook);

 protected:
  bool Run(bool save);

 private:
  std::string defaultExt_, fileName_, filter_, initialDir_, title_;
  std::vector<std::string> files_;
  Integer filterIndex_ = 1;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
  FOLIAN_CLASS(TSaveDialog, TOpenDialog)

 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  bool Execute() override;
};
