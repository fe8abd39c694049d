#pragma once
// The e-mail compose window: edits a copy of a report's e-mail settings
// (recipients, copies, subject, body, the exported report's file name and
// format, extra attachments) before the e-mail object sends them. It is
// the form the dialog registry gives for TppCustomEmailDialog (registered
// at start-up).
//
// The window is built in code: a menu bar and a toolbar in a dock at the
// top, then one row a field (an edit with a label or a button in front),
// then the message body. Rows other than To, CC and Subject start hidden;
// the Options menu shows and hides them, and showing a row moves every row
// below it and the body down by the row's height + 6 (the body shrinks by
// as much). Send writes every field back into the settings copy and closes
// with mrOk unless there is no recipient or no file name.
#include <array>
#include <string>

#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "report/forms/ppForms.h"
#include "report/preview/toolbars/ppToolbarVexa.h"

class TppEmailDialog;

// The rows of the compose window, top to bottom.
FOLIAN_ENUM(TppEmailRow, erFrom, erTo, erCC, erBCC, erSubject, erAttachments, erReplyTo, erFileName, erAdvanced)

// A submenu of the compose window's menu bar; its items act on the window.
class TppEmailSubMenu : public TppSubMenuItem {
  FOLIAN_CLASS(TppEmailSubMenu, TppSubMenuItem)

 public:
  explicit TppEmailSubMenu(TppEmailDialog* aDialog) : TppSubMenuItem(nullptr), dialog_(aDialog) {}

  TppEmailDialog* GetDialog() const { return dialog_; }

 protected:
  // An item running aClick on the window.
  TppVexaItem* AddAction(void (TppEmailDialog::*aClick)());
  // An item showing and hiding aRow of the window, checked while it shows.
  TppVexaItem* AddRowItem(TppEmailRow aRow);

 private:
  TppEmailDialog* dialog_;  // the window, which outlives its menus
};

// File: New, Close.
class TppEmailFileMenu : public TppEmailSubMenu {
  FOLIAN_CLASS(TppEmailFileMenu, TppEmailSubMenu)

 public:
  using TppEmailSubMenu::TppEmailSubMenu;
  void CreateItems() override;
  void LanguageChanged() override;

  TppVexaItem* GetNewItem() const { return newItem_; }
  TppVexaItem* GetCloseItem() const { return closeItem_; }

 private:
  TppVexaItem* newItem_ = nullptr;    // owned by the submenu
  TppVexaItem* closeItem_ = nullptr;  // owned by the submenu
};

// Options, Report: File Name, Advanced.
class TppEmailReportMenu : public TppEmailSubMenu {
  FOLIAN_CLASS(TppEmailReportMenu, TppEmailSubMenu)

 public:
  using TppEmailSubMenu::TppEmailSubMenu;
  void CreateItems() override;
  void LanguageChanged() override;

 private:
  TppVexaItem* fileNameItem_ = nullptr;  // owned by the submenu
  TppVexaItem* advancedItem_ = nullptr;  // owned by the submenu
};

// Options: Report, Attach, BCC, From, Reply To, Preview.
class TppEmailOptionsMenu : public TppEmailSubMenu {
  FOLIAN_CLASS(TppEmailOptionsMenu, TppEmailSubMenu)

 public:
  using TppEmailSubMenu::TppEmailSubMenu;
  void CreateItems() override;
  void LanguageChanged() override;

  TppVexaItem* GetPreviewItem() const { return previewItem_; }

 private:
  TppEmailReportMenu* reportMenu_ = nullptr;  // owned by this submenu
  TppVexaItem* attachItem_ = nullptr;         // owned by this submenu
  TppVexaItem* bccItem_ = nullptr;            // owned by this submenu
  TppVexaItem* fromItem_ = nullptr;           // owned by this submenu
  TppVexaItem* replyToItem_ = nullptr;        // owned by this submenu
  TppVexaItem* previewItem_ = nullptr;        // owned by this submenu
};

// Connection: Login.
class TppEmailConnectionMenu : public TppEmailSubMenu {
  FOLIAN_CLASS(TppEmailConnectionMenu, TppEmailSubMenu)

 public:
  using TppEmailSubMenu::TppEmailSubMenu;
  void CreateItems() override;
  void LanguageChanged() override;

  TppVexaItem* GetLoginItem() const { return loginItem_; }

 private:
  TppVexaItem* loginItem_ = nullptr;  // owned by the submenu
};

// The menu bar: File, Options, Connection.
class TppEmailMenu : public TppToolbar {
  FOLIAN_CLASS(TppEmailMenu, TppToolbar)

 public:
  TppEmailMenu(TComponent* aOwner, TppEmailDialog* aDialog);
  void CreateItems() override;
  void LanguageChanged() override;

  TppEmailFileMenu* GetFileMenu() const { return fileMenu_; }
  TppEmailOptionsMenu* GetOptionsMenu() const { return optionsMenu_; }
  TppEmailConnectionMenu* GetConnectionMenu() const { return connectionMenu_; }

 private:
  TppEmailDialog* dialog_;                          // the window, the owner
  TppEmailFileMenu* fileMenu_ = nullptr;            // owned by the menu bar
  TppEmailOptionsMenu* optionsMenu_ = nullptr;      // owned by the menu bar
  TppEmailConnectionMenu* connectionMenu_ = nullptr;  // owned by the menu bar
};

// The toolbar: Send.
class TppEmailToolbar : public TppToolbar {
  FOLIAN_CLASS(TppEmailToolbar, TppToolbar)

 public:
  TppEmailToolbar(TComponent* aOwner, TppEmailDialog* aDialog);
  void CreateItems() override;
  void LanguageChanged() override;

  TppVexaItem* GetSendButton() const { return sendButton_; }

 private:
  TppEmailDialog* dialog_;               // the window, the owner
  TppVexaItem* sendButton_ = nullptr;    // owned by the toolbar
};

class TppEmailDialog : public TppCustomEmailDialog {
  FOLIAN_CLASS(TppEmailDialog, TppCustomEmailDialog)

 public:
  explicit TppEmailDialog(TComponent* aOwner);
  ~TppEmailDialog() override;

  // ---- the compose window's operations
  // Copies aValue, then fills every control from the copy.
  void SetEmailSettings(TppEmailSettings* aValue) override;
  // Fills every control from the settings copy.
  void EmailSettingsChanged() override;
  // Shows or hides the Connection menu.
  void SetConnectionMenuVisible(bool aValue) override;

  // ---- the window's actions
  // Writes every field back into the settings copy; closes with mrOk unless
  // a recipient or the file name is missing (a message says which).
  void ehSendClick(TObject* aSender);
  // Empties every field and the body and forgets the mail host's address,
  // user name and password.
  void NewClick();
  void CloseClick();
  // Appends the files chosen in the attachment dialog to the attachments.
  void AttachClick();
  // Puts the name chosen in the file-name dialog into the file-name field.
  void FileNameClick();
  // Switches the settings' PreviewInEmailClient and its check mark.
  void PreviewClick();
  // Edits the mail host's address and credentials in the login window.
  void LoginClick();
  // Shows aRow when hidden, hides it when shown (its menu item's check mark
  // follows); the rows below it and the body move with it.
  void ToggleRow(TppEmailRow aRow);
  bool GetRowShown(TppEmailRow aRow) const { return rows_[aRow].shown; }

  // The rows' controls: the edit (the advanced panel for erAdvanced) and
  // the label or button in front of it (none for erAdvanced).
  TControl* GetRowControl(TppEmailRow aRow) const { return rows_[aRow].control; }
  TControl* GetRowCaption(TppEmailRow aRow) const { return rows_[aRow].caption; }
  TEdit* GetEdit(TppEmailRow aRow) const;
  TppVexaItem* GetRowItem(TppEmailRow aRow) const { return rows_[aRow].item; }
  TMemo* GetBody() const { return memBody_; }
  TComboBox* GetFileTypeBox() const { return cbxFileType_; }
  TCheckBox* GetDeleteFileBox() const { return chkDeleteFile_; }
  TButton* GetAttachButton() const { return btnAttach_; }
  TButton* GetFileNameButton() const { return btnFileName_; }
  TStatusBar* GetStatusBar() const { return sbEmailStatus_; }
  TOpenDialog* GetAttachmentDialog() const { return dlgOpenAtt_; }
  TSaveDialog* GetFileNameDialog() const { return dlgSaveFile_; }
  TppDock* GetDock() const { return dock_; }
  TppEmailMenu* GetMenu() const { return menu_; }
  TppEmailToolbar* GetToolbar() const { return toolbar_; }

  // The menu item that shows and hides aRow (set by the Options menus).
  void SetRowItem(TppEmailRow aRow, TppVexaItem* aItem) { rows_[aRow].item = aItem; }

 private:
  struct Row {
    TControl* control = nullptr;  // owned by the form
    TControl* caption = nullptr;  // owned by the form
    TppVexaItem* item = nullptr;  // owned by a submenu
    bool shown = true;
  };

  void CreateControls();
  void CreateRows();
  void CreateAdvancedPanel();
  TEdit* CreateRowEdit(TppEmailRow aRow, const std::string& aName, Integer aTop);
  void CreateLabelRow(TppEmailRow aRow, const std::string& aName, const std::string& aCaption, Integer aTop);
  TButton* CreateButtonRow(TppEmailRow aRow, const std::string& aName, const std::string& aCaption,
                           Integer aTop);

  std::array<Row, 9> rows_{};
  TMemo* memBody_ = nullptr;           // owned by the form
  TPanel* pnlAdvanced_ = nullptr;      // owned by the form
  TComboBox* cbxFileType_ = nullptr;   // owned by the form
  TCheckBox* chkDeleteFile_ = nullptr; // owned by the form
  TButton* btnAttach_ = nullptr;       // owned by the form
  TButton* btnFileName_ = nullptr;     // owned by the form
  TStatusBar* sbEmailStatus_ = nullptr; // owned by the form
  TOpenDialog* dlgOpenAtt_ = nullptr;  // owned by the form
  TSaveDialog* dlgSaveFile_ = nullptr; // owned by the form
  TppDock* dock_ = nullptr;            // owned by the form
  TppEmailMenu* menu_ = nullptr;       // owned by the form
  TppEmailToolbar* toolbar_ = nullptr; // owned by the form
};

// Lists TppEmailDialog in the dialog registry unless a form is registered
// there already. The program calls it at start-up, which also keeps this
// unit in the program.
void ppRegisterEmailDlg();
