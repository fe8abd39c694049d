/*
 * Builds the e-mail window in code and carries the mail's settings into its controls and back.
 * EmailSettingsChanged fills the controls from the settings, and ehSendClick writes them back,
 * checks them and ends the dialog with mrOk; the sending itself is not done here. The preview
 * choice and the login data bypass the controls and go into the settings at once. The address,
 * file and option rows live in the rows_ table, indexed by TppEmailRow. Menu items call back into
 * the dialog, where ToggleRow shows or hides a row and moves what lies below it.
 */
#include "report/preview/email/ppEmailDlg.h"

#include <memory>

#include "platform/core/TextUtils.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/output/devices/ppDevice.h"
#include "report/preview/email/ppEmailLoginDlg.h"
#include "report/preview/toolbars/ppToolResources.h"

FOLIAN_IMPLEMENT_CLASS(TppEmailSubMenu, TppSubMenuItem, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailFileMenu, TppEmailSubMenu, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailReportMenu, TppEmailSubMenu, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailOptionsMenu, TppEmailSubMenu, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailConnectionMenu, TppEmailSubMenu, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailMenu, TppToolbar, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailToolbar, TppToolbar, nullptr)
FOLIAN_IMPLEMENT_CLASS(TppEmailDialog, TppCustomEmailDialog, nullptr)

namespace {

// The window's texts in the engine's string table, with the English text
// shown where the language has none.
struct Text {
  // The number under which ppLoadStrOr looks the text up; the fallback is used when that finds
  // nothing.
  Integer id;
  const char* fallback;
};
constexpr Text kClose{6, "Close"};
constexpr Text kFile{1074, "File"};
constexpr Text kNew{1075, "New"};
constexpr Text kReport{1076, "Report"};
constexpr Text kFileName{1077, "File Name"};
constexpr Text kFileType{1078, "File Type"};
constexpr Text kAdvanced{1079, "Advanced"};
constexpr Text kOptions{1080, "Options"};
constexpr Text kTo{1081, "To"};
constexpr Text kFrom{1082, "From"};
constexpr Text kCC{1083, "CC"};
constexpr Text kBCC{1084, "BCC"};
constexpr Text kAttach{1085, "Attach"};
constexpr Text kReplyTo{1086, "Reply To"};
constexpr Text kSubject{1087, "Subject"};
constexpr Text kPreview{1088, "Preview"};
constexpr Text kDeleteFile{1089, "Delete File"};
constexpr Text kConnection{1090, "Connection"};
constexpr Text kLogin{1091, "Login"};
constexpr Text kSend{1092, "Send"};

// Looks the text up at each call, so a repeated LanguageChanged picks up the language then in
// force.
std::string Str(const Text& aText) { return ppLoadStrOr(aText.id, aText.fallback); }

constexpr const char* kErrorCaption = "Email Error";
constexpr const char* kNoRecipient = "At least one recipient required.";
constexpr const char* kNoFileName = "Please choose a file name.";

// The field rows' geometry.
constexpr Integer kEditLeft = 85;
// The edits end at 85 + 840 = 925, which leaves 25 of the client width of 950, the same margin as
// the body memo has. A change here has to be matched in CreateControls.
constexpr Integer kEditWidth = 840;
constexpr Integer kEditHeight = 19;
// ToggleRow adds this gap to a row's height to get the distance the rows below move: 19 + 6 = 25
// for an edit row.
constexpr Integer kRowGap = 6;
constexpr Integer kLabelLeft = 25;
constexpr Integer kButtonLeft = 21;
constexpr Integer kAdvancedHeight = 42;

const TAnchors kRowAnchors{akLeft, akTop, akRight};

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration emailDialogRegistration(TppCustomEmailDialog::StaticClass(),
                                                  TppEmailDialog::StaticClass());

// aList's lines from comma text, without the empty entries a stray comma
// or blank leaves.
void SetListFromField(TStrings* aList, const std::string& aText) {
  // Parsed into a list of its own first, so that blank entries can be left out while copying:
  // "x,,y" gives x and y. A text of commas or blanks alone leaves aList empty, which is how
  // ehSendClick notices a missing recipient.
  TStringList parsed;
  parsed.SetCommaText(aText);
  aList->Clear();
  for (Integer i = 0; i < parsed.GetCount(); ++i)
    if (parsed.Get(i).find_first_not_of(" \t") != std::string::npos) aList->Add(parsed.Get(i));
}

bool IsWindowDevice(const std::string& aName) {
  // The names are compared without regard to case.
  return SameText(aName, "Screen") || SameText(aName, "Printer");
}

}  // namespace

// ---- the menus -----------------------------------------------------------------------------------

TppVexaItem* TppEmailSubMenu::AddAction(void (TppEmailDialog::*aClick)()) {
  TppVexaItem* item = AddItem();
  // The handler captures the dialog pointer by value, not this menu, so a click goes straight to
  // the dialog. The dialog must outlive the item.
  TppEmailDialog* dialog = dialog_;
  item->SetOnClick([dialog, aClick](TObject*) { (dialog->*aClick)(); });
  return item;
}

TppVexaItem* TppEmailSubMenu::AddRowItem(TppEmailRow aRow) {
  TppVexaItem* item = AddItem();
  TppEmailDialog* dialog = dialog_;
  item->SetOnClick([dialog, aRow](TObject*) { dialog->ToggleRow(aRow); });
  // Hands the item to the dialog's row table, so that ToggleRow can keep its check mark in step
  // with the row.
  dialog_->SetRowItem(aRow, item);
  return item;
}

void TppEmailFileMenu::CreateItems() {
  newItem_ = AddAction(&TppEmailDialog::NewClick);
  newItem_->SetImageIndex(ppGetToolImageList()->FindImageIndex("PPNEW"));
  AddSeparator();
  closeItem_ = AddAction(&TppEmailDialog::CloseClick);
  // The captions are set in LanguageChanged alone, so it runs once the items exist. It uses the
  // item pointers without a check and must not be called before CreateItems; the other menus and
  // the toolbar follow the same pattern.
  LanguageChanged();
}

void TppEmailFileMenu::LanguageChanged() {
  SetCaption(Str(kFile));
  newItem_->SetCaption(Str(kNew));
  closeItem_->SetCaption(Str(kClose));
}

void TppEmailReportMenu::CreateItems() {
  fileNameItem_ = AddRowItem(erFileName);
  advancedItem_ = AddRowItem(erAdvanced);
  LanguageChanged();
}

void TppEmailReportMenu::LanguageChanged() {
  SetCaption(Str(kReport));
  fileNameItem_->SetCaption(Str(kFileName));
  advancedItem_->SetCaption(Str(kAdvanced));
}

void TppEmailOptionsMenu::CreateItems() {
  reportMenu_ = new TppEmailReportMenu(GetDialog());
  // The submenu fills itself before it is added, and its LanguageChanged is called from this
  // menu's, since it is not one of the menu bar's direct entries.
  reportMenu_->CreateItems();
  Add(reportMenu_);
  AddSeparator();
  attachItem_ = AddRowItem(erAttachments);
  bccItem_ = AddRowItem(erBCC);
  fromItem_ = AddRowItem(erFrom);
  replyToItem_ = AddRowItem(erReplyTo);
  AddSeparator();
  previewItem_ = AddAction(&TppEmailDialog::PreviewClick);
  LanguageChanged();
}

void TppEmailOptionsMenu::LanguageChanged() {
  SetCaption(Str(kOptions));
  reportMenu_->LanguageChanged();
  attachItem_->SetCaption(Str(kAttach));
  bccItem_->SetCaption(Str(kBCC));
  fromItem_->SetCaption(Str(kFrom));
  replyToItem_->SetCaption(Str(kReplyTo));
  previewItem_->SetCaption(Str(kPreview));
}

void TppEmailConnectionMenu::CreateItems() {
  loginItem_ = AddAction(&TppEmailDialog::LoginClick);
  LanguageChanged();
}

void TppEmailConnectionMenu::LanguageChanged() {
  SetCaption(Str(kConnection));
  loginItem_->SetCaption(Str(kLogin));
}

TppEmailMenu::TppEmailMenu(TComponent* aOwner, TppEmailDialog* aDialog) : TppToolbar(aOwner), dialog_(aDialog) {
  SetName("Menu");
  SetMenuBar(true);
  // The bar stays where the dialog docks it; the user can neither float it nor move it to another
  // dock.
  SetDockMode(dmCannotFloatOrChangeDocks);
  SetHideWhenInactive(false);
}

void TppEmailMenu::CreateItems() {
  fileMenu_ = new TppEmailFileMenu(dialog_);
  fileMenu_->CreateItems();
  Items()->Add(fileMenu_);
  optionsMenu_ = new TppEmailOptionsMenu(dialog_);
  optionsMenu_->CreateItems();
  Items()->Add(optionsMenu_);
  connectionMenu_ = new TppEmailConnectionMenu(dialog_);
  connectionMenu_->CreateItems();
  Items()->Add(connectionMenu_);
}

void TppEmailMenu::LanguageChanged() {
  fileMenu_->LanguageChanged();
  optionsMenu_->LanguageChanged();
  connectionMenu_->LanguageChanged();
}

TppEmailToolbar::TppEmailToolbar(TComponent* aOwner, TppEmailDialog* aDialog)
    : TppToolbar(aOwner), dialog_(aDialog) {
  SetName("Toolbar");
  SetDockMode(dmCannotFloatOrChangeDocks);
  SetHideWhenInactive(false);
}

void TppEmailToolbar::CreateItems() {
  sendButton_ = AddButton();
  sendButton_->SetImageIndex(ppGetToolImageList()->FindImageIndex("PPEMAIL"));
  sendButton_->SetDisplayMode(nbdmImageAndText);
  sendButton_->SetMinWidth(70);
  sendButton_->SetOnClick([this](TObject* aSender) { dialog_->ehSendClick(aSender); });
  LanguageChanged();
}

void TppEmailToolbar::LanguageChanged() { sendButton_->SetCaption(Str(kSend)); }

// ---- the window ----------------------------------------------------------------------------------

TppEmailDialog::TppEmailDialog(TComponent* aOwner) : TppCustomEmailDialog(aOwner) {
  SetName("ppEmailDialog");
  SetCaption("Folian Email");
  // The size given here lasts until CreateControls sets the client size; the position stays.
  SetBounds(307, 156, 632, 439);
  SetColor(clBtnFace);
  TFont* font = GetFont();
  font->SetName("MS Sans Serif");
  font->SetHeight(-11);
  font->SetColor(clWindowText);

  sbEmailStatus_ = new TStatusBar(this);
  sbEmailStatus_->SetName("sbEmailStatus");
  sbEmailStatus_->SetParent(this);

  dlgOpenAtt_ = new TOpenDialog(this);
  dlgOpenAtt_->SetName("dlgOpenAtt");
  dlgOpenAtt_->SetTitle("Insert Attachment");
  dlgOpenAtt_->SetOptions(TOpenOptions{ofHideReadOnly, ofAllowMultiSelect, ofEnableSizing});
  dlgSaveFile_ = new TSaveDialog(this);
  dlgSaveFile_->SetName("dlgSaveFile");
  dlgSaveFile_->SetTitle("File Name");
  dlgSaveFile_->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});

  CreateControls();
}

TppEmailDialog::~TppEmailDialog() { NotifyDestroying(); }

void TppEmailDialog::CreateControls() {
  // The client size comes before the controls because their right and bottom anchors keep the
  // distances that hold when they are placed.
  SetClientWidth(950);
  SetClientHeight(650);

  dock_ = new TppDock(this);
  dock_->SetName("dckEmail");
  dock_->SetPosition(dpTop);
  dock_->SetParent(this);
  dock_->SetHeight(200);

  // The dialog is passed twice: as the owner that frees the bar, and as the target of its
  // commands.
  menu_ = new TppEmailMenu(this, this);
  menu_->SetToolbarParent(this);
  menu_->SetDockRow(0);
  menu_->SetCurrentDock(dock_);
  toolbar_ = new TppEmailToolbar(this, this);
  toolbar_->SetToolbarParent(this);
  toolbar_->SetDockRow(1);
  toolbar_->SetCurrentDock(dock_);

  CreateRows();

  memBody_ = new TMemo(this);
  memBody_->SetName("memBody");
  memBody_->SetParent(this);
  // The memo ends at 145 + 460 = 605, which leaves 45 of the client height of 650 below it. The
  // top of 145 belongs to the starting layout, in which the rows hidden below take no room.
  memBody_->SetBounds(25, 145, 900, 460);
  memBody_->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  memBody_->SetScrollBars(ssVertical);
  memBody_->GetLines()->Clear();

  // Only To, CC and Subject show at the start.
  for (TppEmailRow row : {erFrom, erBCC, erAttachments, erReplyTo, erFileName, erAdvanced}) {
    // The flag has to match the visibility, because ToggleRow flips it to decide between showing
    // and hiding. Nothing is moved here, since CreateRows has already placed the rows as if these
    // were hidden.
    rows_[row].shown = false;
    rows_[row].control->SetVisible(false);
    if (rows_[row].caption) rows_[row].caption->SetVisible(false);
  }
}

void TppEmailDialog::CreateRows() {
  // The tops describe the starting layout, so a hidden row shares its place with the next visible
  // one: From and To are both at 55, BCC and Subject both at 105, and the last four rows at 130.
  // ToggleRow pulls them apart when a row is shown, which requires the TppEmailRow values to run
  // from top to bottom.
  CreateLabelRow(erFrom, "From", Str(kFrom), 55);
  CreateLabelRow(erTo, "To", Str(kTo), 55);
  CreateLabelRow(erCC, "CC", Str(kCC), 80);
  CreateLabelRow(erBCC, "BCC", Str(kBCC), 105);
  CreateLabelRow(erSubject, "Subject", Str(kSubject), 105);
  btnAttach_ = CreateButtonRow(erAttachments, "Attach", Str(kAttach) + "...", 130);
  btnAttach_->SetOnClick([this](TObject*) { AttachClick(); });
  CreateLabelRow(erReplyTo, "ReplyTo", Str(kReplyTo), 130);
  btnFileName_ = CreateButtonRow(erFileName, "FileName", Str(kReport) + "...", 130);
  btnFileName_->SetOnClick([this](TObject*) { FileNameClick(); });
  CreateAdvancedPanel();
}

TEdit* TppEmailDialog::CreateRowEdit(TppEmailRow aRow, const std::string& aName, Integer aTop) {
  auto* edit = new TEdit(this);
  edit->SetName("edt" + aName);
  edit->SetParent(this);
  edit->SetBounds(kEditLeft, aTop, kEditWidth, kEditHeight);
  edit->SetAnchors(kRowAnchors);
  edit->SetText("");
  // Fills the row's control entry, which GetEdit, NewClick and ToggleRow work with. The callers
  // add the caption entry.
  rows_[aRow].control = edit;
  return edit;
}

void TppEmailDialog::CreateLabelRow(TppEmailRow aRow, const std::string& aName, const std::string& aCaption,
                                    Integer aTop) {
  TEdit* edit = CreateRowEdit(aRow, aName, aTop);
  auto* label = new TLabel(this);
  label->SetName("lbl" + aName);
  label->SetParent(this);
  label->SetAutoSize(false);
  // The label is 13 high beside an edit of 19, so an offset of (19 - 13) / 2 = 3 centres it.
  label->SetBounds(kLabelLeft, aTop + 3, 40, 13);
  label->SetCaption(aCaption + ":");
  label->SetFocusControl(edit);
  rows_[aRow].caption = label;
}

TButton* TppEmailDialog::CreateButtonRow(TppEmailRow aRow, const std::string& aName, const std::string& aCaption,
                                         Integer aTop) {
  CreateRowEdit(aRow, aName, aTop);
  auto* button = new TButton(this);
  button->SetName("btn" + aName);
  button->SetParent(this);
  button->SetBounds(kButtonLeft, aTop, 50, kEditHeight);
  button->SetCaption(aCaption);
  // The button takes the place of the label as the row's caption, so ToggleRow shows, hides and
  // moves it along with the edit.
  rows_[aRow].caption = button;
  return button;
}

void TppEmailDialog::CreateAdvancedPanel() {
  pnlAdvanced_ = new TPanel(this);
  pnlAdvanced_->SetName("pnlAdvanced");
  pnlAdvanced_->SetParent(this);
  pnlAdvanced_->SetBounds(kEditLeft, 130, 350, kAdvancedHeight);
  pnlAdvanced_->SetBevelOuter(bvLowered);
  pnlAdvanced_->SetCaption("");
  // This row's control is a panel and it has no caption entry, so code that walks the rows must
  // check the caption for null and must not assume an edit.
  rows_[erAdvanced].control = pnlAdvanced_;

  auto* group = new TGroupBox(this);
  group->SetName("gbxFileType");
  group->SetParent(pnlAdvanced_);
  group->SetBounds(4, 2, 230, 37);
  group->SetCaption("");
  auto* label = new TLabel(this);
  label->SetName("lblFileType");
  label->SetParent(group);
  label->SetBounds(8, 15, 60, 13);
  label->SetCaption(Str(kFileType) + ":");
  cbxFileType_ = new TComboBox(this);
  cbxFileType_->SetName("cbxFileType");
  cbxFileType_->SetParent(group);
  cbxFileType_->SetStyle(csDropDownList);
  cbxFileType_->SetBounds(70, 11, 152, 21);
  label->SetFocusControl(cbxFileType_);
  // Every registered file device; the screen and the printer make no file.
  TStringList devices;
  // The entries are the device names as registered, because the chosen text is stored unchanged as
  // the report format and looked up again by EmailSettingsChanged.
  ppGetDeviceClasses(devices);
  for (Integer i = 0; i < devices.GetCount(); ++i)
    if (!IsWindowDevice(devices.Get(i))) cbxFileType_->GetItems()->Add(devices.Get(i));

  chkDeleteFile_ = new TCheckBox(this);
  chkDeleteFile_->SetName("chkDeleteFile");
  chkDeleteFile_->SetParent(pnlAdvanced_);
  chkDeleteFile_->SetBounds(244, 14, 100, 17);
  chkDeleteFile_->SetCaption(Str(kDeleteFile));
}

// Gives nullptr for erAdvanced, whose control is a panel. The callers use the result unchecked, so
// they may ask for edit rows only.
TEdit* TppEmailDialog::GetEdit(TppEmailRow aRow) const { return dynamic_cast<TEdit*>(rows_[aRow].control); }

// ---- settings ------------------------------------------------------------------------------------

void TppEmailDialog::SetEmailSettings(TppEmailSettings* aValue) {
  // The base has to take the settings first, since EmailSettingsChanged reads them back through
  // GetEmailSettings.
  TppCustomEmailDialog::SetEmailSettings(aValue);
  EmailSettingsChanged();
}

void TppEmailDialog::EmailSettingsChanged() {
  // The settings are used without a null check, so they must exist by now. Whatever the user has
  // typed and not yet sent is overwritten.
  const TppEmailSettings* settings = GetEmailSettings();
  GetEdit(erFrom)->SetText(settings->GetFromAddress());
  GetEdit(erTo)->SetText(settings->GetRecipients()->GetCommaText());
  GetEdit(erCC)->SetText(settings->GetCarbonCopy()->GetCommaText());
  GetEdit(erBCC)->SetText(settings->GetBlindCarbonCopy()->GetCommaText());
  GetEdit(erSubject)->SetText(settings->GetSubject());
  GetEdit(erAttachments)->SetText(settings->GetAttachments()->GetCommaText());
  GetEdit(erReplyTo)->SetText(settings->GetReplyTo());
  GetEdit(erFileName)->SetText(settings->GetFileName());
  memBody_->GetLines()->Assign(settings->GetBody());
  chkDeleteFile_->SetChecked(settings->GetDeleteFileAfterSend());
  // A format that is not in the list gives -1, which leaves no file type selected.
  cbxFileType_->SetItemIndex(cbxFileType_->GetItems()->IndexOf(settings->GetReportFormat()));
  menu_->GetOptionsMenu()->GetPreviewItem()->SetChecked(settings->GetPreviewInEmailClient());
}

void TppEmailDialog::SetConnectionMenuVisible(bool aValue) { menu_->GetConnectionMenu()->SetVisible(aValue); }

// ---- actions -------------------------------------------------------------------------------------

void TppEmailDialog::ehSendClick(TObject* /*aSender*/) {
  TppEmailSettings* settings = GetEmailSettings();
  // The controls are written to the settings before the checks, so the settings keep the entries
  // even when a check fails and the window stays open.
  SetListFromField(settings->GetRecipients(), GetEdit(erTo)->GetText());
  SetListFromField(settings->GetCarbonCopy(), GetEdit(erCC)->GetText());
  SetListFromField(settings->GetBlindCarbonCopy(), GetEdit(erBCC)->GetText());
  SetListFromField(settings->GetAttachments(), GetEdit(erAttachments)->GetText());
  settings->SetSubject(GetEdit(erSubject)->GetText());
  settings->SetFromAddress(GetEdit(erFrom)->GetText());
  settings->SetReplyTo(GetEdit(erReplyTo)->GetText());
  settings->SetFileName(GetEdit(erFileName)->GetText());
  settings->GetBody()->Assign(memBody_->GetLines());
  settings->SetReportFormat(cbxFileType_->GetText());
  settings->SetDeleteFileAfterSend(chkDeleteFile_->GetChecked());

  // Looks at the To list alone; an address in CC or BCC does not count as a recipient here. The
  // recipient is checked before the file name, so one message appears at a time.
  if (settings->GetRecipients()->GetCount() == 0) {
    MessageBox(kNoRecipient, kErrorCaption, MB_OK);
  } else if (settings->GetFileName().empty()) {
    MessageBox(kNoFileName, kErrorCaption, MB_OK);
  } else {
    // Setting the modal result is what closes the window; both refusals above leave it unset.
    SetModalResult(mrOk);
  }
}

void TppEmailDialog::NewClick() {
  for (const Row& row : rows_)
    if (auto* edit = dynamic_cast<TEdit*>(row.control)) edit->SetText("");
  memBody_->GetLines()->Clear();
  TppEmailSettings* settings = GetEmailSettings();
  // The login data has no control in this window, so it is cleared in the settings right away,
  // while the emptied fields reach the settings at the next Send.
  settings->SetHostAddress("");
  settings->SetUserName("");
  settings->SetPassword("");
}

void TppEmailDialog::CloseClick() { Close(); }

void TppEmailDialog::AttachClick() {
  if (!dlgOpenAtt_->Execute()) return;
  TStringList files;
  for (const std::string& file : dlgOpenAtt_->GetFiles()) files.Add(file);
  TEdit* edit = GetEdit(erAttachments);
  std::string text = edit->GetText();
  if (!text.empty()) text += ",";
  // New files are appended to those already in the field. Comma text quotes a name that contains a
  // blank, so a.txt and "b c.txt" become a.txt,"b c.txt" and SetListFromField splits them into the
  // same two names again.
  edit->SetText(text + files.GetCommaText());
}

void TppEmailDialog::FileNameClick() {
  if (dlgSaveFile_->Execute()) GetEdit(erFileName)->SetText(dlgSaveFile_->GetFileName());
}

void TppEmailDialog::PreviewClick() {
  TppEmailSettings* settings = GetEmailSettings();
  // Takes effect at once, without waiting for Send; the check mark is then read back from the
  // settings so that both agree.
  settings->SetPreviewInEmailClient(!settings->GetPreviewInEmailClient());
  menu_->GetOptionsMenu()->GetPreviewItem()->SetChecked(settings->GetPreviewInEmailClient());
}

void TppEmailDialog::LoginClick() {
  // The login dialog has no owner, so the pointer object holds it for the length of this call,
  // including the early return.
  TComponentPtr<TppEmailLoginDialog> login(new TppEmailLoginDialog(nullptr));
  TppEmailSettings* settings = GetEmailSettings();
  login->SetHostAddress(settings->GetHostAddress());
  login->SetUserName(settings->GetUserName());
  login->SetPassword(settings->GetPassword());
  // Leaving the dialog by anything but OK keeps the previous host, user name and password.
  if (login->ShowModal() != mrOk) return;
  settings->SetHostAddress(login->GetHostAddress());
  settings->SetUserName(login->GetUserName());
  settings->SetPassword(login->GetPassword());
}

void TppEmailDialog::ToggleRow(TppEmailRow aRow) {
  Row& row = rows_[aRow];
  row.shown = !row.shown;
  // The item is null until the menu has registered it through SetRowItem, and stays null for rows
  // without a menu entry.
  if (row.item) row.item->SetChecked(row.shown);
  row.control->SetVisible(row.shown);
  if (row.caption) row.caption->SetVisible(row.shown);
  // Uses the control's own height, so an edit row of 19 gives 25 and the advanced panel of 42
  // gives 48. Hiding a row moves the rest back by the same amount.
  const Integer step = row.control->GetHeight() + kRowGap;
  const Integer delta = row.shown ? step : -step;
  // Hidden rows move too, so that each is in the right place when it is shown later. Showing BCC
  // at 105, for example, takes Subject from 105 to 130.
  for (std::size_t i = static_cast<std::size_t>(aRow) + 1; i < rows_.size(); ++i) {
    rows_[i].control->SetTop(rows_[i].control->GetTop() + delta);
    if (rows_[i].caption) rows_[i].caption->SetTop(rows_[i].caption->GetTop() + delta);
  }
  // The body gives up the height that the row takes, so its bottom edge stays put: from top 145
  // and height 460 a step of 25 leads to 170 and 435, and both end at 605.
  memBody_->SetBounds(memBody_->GetLeft(), memBody_->GetTop() + delta, memBody_->GetWidth(),
                      memBody_->GetHeight() - delta);
}

void ppRegisterEmailDlg() {
  // The static registration above runs when the program starts, so this call normally finds a form
  // already listed and leaves it in place.
  ppRegisterFormOnce(TppCustomEmailDialog::StaticClass(), TppEmailDialog::StaticClass());
}
