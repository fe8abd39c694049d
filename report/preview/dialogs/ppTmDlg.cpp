/*
 * Lets the user pick or type a template name and holds the dialog open until the mode accepts that
 * name. SetTemplateNames and SetDataPipeline supply the names, and Activate merges both sources
 * into the list box and sets the texts for open or save mode. A click in the list copies a name
 * into the edit, which is the one place the result is read from. OK sets the modal result, and
 * FormCloseQuery then checks the edit against the pipeline through TemplateExists. The mode and
 * the pipeline should therefore be set before the dialog is activated.
 */
#include "report/preview/dialogs/ppTmDlg.h"

#include "platform/core/Conversions.h"
#include "platform/core/Variant.h"
#include "platform/gui/Dialogs.h"
#include "report/model/ppDB.h"
#include "report/model/types/ppUtilsStrings.h"
#include "report/preview/dialogs/ppMessageDialogs.h"

FOLIAN_IMPLEMENT_CLASS(TppTemplateDialog, TppCustomTemplateDialog, nullptr)

namespace {

// The texts the program's string table does not carry (the language
// modules may): what the dialog shows without them.
constexpr const char* kOpenCaption = "Open";
constexpr const char* kOpenButton = "&Open";
constexpr const char* kSaveCaption = "Save";
constexpr const char* kSaveButton = "&Save";
// FormCloseQuery puts the typed name in place of the <name> tag, so a translated text needs the
// same tag.
constexpr const char* kAlreadyExists = "<name> already exists.";
constexpr const char* kReplaceIt = "Do you want to replace it?";
constexpr const char* kNoName = "Please enter a template name.";

// Lists the form in the dialog registry for the life of the program.
const TppFormRegistration templateDialogRegistration(TppCustomTemplateDialog::StaticClass(),
                                                     TppTemplateDialog::StaticClass());

}  // namespace

TppTemplateDialog::TppTemplateDialog(TComponent* aOwner)
    : TppCustomTemplateDialog(aOwner), givenNames_(std::make_unique<TStringList>()) {
  SetName("ppTemplateDialog");
  SetCaption(kOpenCaption);
  ppSetUpDialog(this, 419, 265);

  hdrList_ = new THeader(this);
  hdrList_->SetName("hdrList");
  hdrList_->SetParent(this);
  hdrList_->SetBounds(6, 5, 406, 18);
  // ShowModeTexts later replaces the text of this section and skips the header if there is none,
  // so the section has to be made here.
  hdrList_->GetSections()->Add("Name");
  hdrList_->SetSectionWidth(0, 124);

  lbxTemplates_ = new TListBox(this);
  lbxTemplates_->SetName("lbxTemplates");
  lbxTemplates_->SetParent(this);
  // The list starts at 22 while the header ends at 5 + 18 = 23, so the two overlap by one pixel.
  // Both end at 6 + 406 = 412, as do the buttons at 337 + 75.
  lbxTemplates_->SetBounds(6, 22, 406, 167);
  lbxTemplates_->SetSorted(true);
  lbxTemplates_->SetOnClick([this](TObject* aSender) { lbxTemplatesClick(aSender); });
  lbxTemplates_->SetOnDblClick([this](TObject* aSender) { lbxTemplatesDblClick(aSender); });

  lblTemplateName_ = new TLabel(this);
  lblTemplateName_->SetName("lblTemplateName");
  lblTemplateName_->SetParent(this);
  lblTemplateName_->SetLeft(9);
  lblTemplateName_->SetTop(207);
  lblTemplateName_->SetCaption("Name");

  edtTemplateName_ = new TEdit(this);
  edtTemplateName_->SetName("edtTemplateName");
  edtTemplateName_->SetParent(this);
  edtTemplateName_->SetBounds(48, 204, 265, edtTemplateName_->GetHeight());
  edtTemplateName_->SetText("");

  btnOK_ = ppCreateDialogButton(this, "btnOK", kOpenButton, 337, 203, 75, 23);
  btnOK_->SetDefault(true);
  btnOK_->SetModalResult(mrOk);
  btnCancel_ = ppCreateDialogButton(this, "btnCancel", "Cancel", 337, 233, 75, 23);
  btnCancel_->SetCancel(true);
  btnCancel_->SetModalResult(mrCancel);

  // The OK button carries mrOk and has no click handler of its own; this query is what can still
  // stop the close.
  SetOnCloseQuery([this](TObject* aSender, bool& aCanClose) { FormCloseQuery(aSender, aCanClose); });
}

TppTemplateDialog::~TppTemplateDialog() {
  NotifyDestroying();
  // Takes the dialog off the pipeline's notification list, so that a pipeline that outlives the
  // dialog does not notify a destroyed object.
  SetDataPipeline(nullptr);
}

// ---- the template dialog's operations ------------------------------------------------------------

void TppTemplateDialog::GetTemplateName(std::string& aName) { aName = edtTemplateName_->GetText(); }

TStrings* TppTemplateDialog::GetTemplateNames() { return lbxTemplates_->GetItems(); }

void TppTemplateDialog::SetDataPipeline(TppDataPipeline* aValue) {
  TppDataPipeline* previous = GetDataPipeline();
  // Setting the same pipeline again changes nothing. Otherwise the old one is released before the
  // base stores the new one, so the dialog is registered with one pipeline at a time.
  if (previous == aValue) return;
  if (previous) previous->RemoveFreeNotification(this);
  TppCustomTemplateDialog::SetDataPipeline(aValue);
  if (aValue) aValue->FreeNotification(this);
}

void TppTemplateDialog::SetTemplateName(const std::string& aName) {
  // The caption keeps this name while the user types another one into the edit.
  templateName_ = aName;
  edtTemplateName_->SetText(aName);
}

void TppTemplateDialog::SetTemplateNames(TStrings* aNames) {
  // The names are kept apart from the list box because LoadTemplateNames mixes in the pipeline's
  // names and needs the given ones to start again. A null aNames empties both.
  givenNames_->Clear();
  if (aNames) givenNames_->Assign(aNames);
  lbxTemplates_->GetItems()->Assign(givenNames_.get());
}

void TppTemplateDialog::Notification(TComponent* aComponent, TOperation aOperation) {
  TppCustomTemplateDialog::Notification(aComponent, aOperation);
  // Calls the base setter directly: the pipeline is being destroyed, so there is no registration
  // to take back from it.
  if (aOperation == opRemove && aComponent == GetDataPipeline()) TppCustomTemplateDialog::SetDataPipeline(nullptr);
}

// ---- activation ----------------------------------------------------------------------------------

void TppTemplateDialog::Activate() {
  TppCustomTemplateDialog::Activate();
  LoadTemplateNames();
  edtTemplateName_->SelectAll();
  ShowModeTexts();
  SetActiveControl(edtTemplateName_);
}

bool TppTemplateDialog::LoadTemplateNames() {
  TStrings* items = lbxTemplates_->GetItems();
  TStringsUpdate update(*items);
  // The list starts afresh, so that an activation never lists a name twice.
  items->Assign(givenNames_.get());
  TppDataPipeline* pipeline = GetDataPipeline();
  if (!pipeline) return false;
  // A closed pipeline is opened and stays open afterwards. The loop leaves it at its end, not at
  // the record it stood on before.
  if (!pipeline->Active()) pipeline->Open();
  bool found = false;
  pipeline->First();
  while (!pipeline->GetEOF()) {
    items->Add(pipeline->GetFieldAsString(GetNameField()));
    found = true;
    pipeline->Next();
  }
  return found;
}

void TppTemplateDialog::ShowModeTexts() {
  const std::string name = ppLoadStr(kStrNameHeading);
  if (GetSaveMode()) {
    std::string caption = ppLoadStrOr(kStrSaveTemplate, kSaveCaption);
    // With "Invoice" as the given name and the fallback text, the caption begins "Save Invoice"
    // and ends with the kStrAs text. Without a name that part drops out.
    if (!templateName_.empty()) caption += " " + templateName_;
    SetCaption(caption + " " + ppLoadStr(kStrAs));
    btnOK_->SetCaption(ppLoadStrOr(kStrSaveButton, kSaveButton));
  } else {
    SetCaption(ppLoadStrOr(kStrOpenTemplate, kOpenCaption));
    btnOK_->SetCaption(ppLoadStrOr(kStrOpenButton, kOpenButton));
  }
  btnCancel_->SetCaption(ppLoadStr(kStrCancel));
  if (hdrList_->GetSections()->GetCount() > 0) hdrList_->GetSections()->Put(0, name);
  lblTemplateName_->SetCaption(name);
}

// ---- the form's handlers ---------------------------------------------------------------------------

void TppTemplateDialog::lbxTemplatesClick(TObject* /*aSender*/) {
  const Integer index = lbxTemplates_->GetItemIndex();
  // With no entry selected the index is negative and the typed text stays.
  if (index >= 0) edtTemplateName_->SetText(lbxTemplates_->GetItems()->Get(index));
}

void TppTemplateDialog::lbxTemplatesDblClick(TObject* aSender) {
  // The name must be in the edit before OK is clicked, since the close query reads it from there.
  // The click takes the same path as a press of the button, including the question about
  // replacing.
  lbxTemplatesClick(aSender);
  btnOK_->Click();
}

void TppTemplateDialog::FormCloseQuery(TObject* /*aSender*/, bool& aCanClose) {
  if (GetModalResult() == mrCancel) return;
  const std::string name = edtTemplateName_->GetText();
  if (name.empty()) {
    aCanClose = false;
    Refuse(kNoName);
    return;
  }
  const bool exists = TemplateExists(name);
  // Save mode accepts a name that is not stored, open mode one that is; aCanClose then keeps the
  // value it came with. What remains is a stored name in save mode, which needs a question, and an
  // unknown one in open mode, which is refused.
  if (GetSaveMode() ? !exists : exists) return;
  if (GetSaveMode()) {
    // For the name "Invoice" the fallback texts give "Invoice already exists.", an empty line and
    // "Do you want to replace it?".
    const std::string question = Format(ppTagsToFormat(ppLoadStrOr(kStrAlreadyExists, kAlreadyExists)), {name}) +
                                 "\r\n\r\n" + ppLoadStrOr(kStrReplaceIt, kReplaceIt);
    // An answer other than mrYes keeps the dialog open and returns the focus to the edit for
    // another name.
    aCanClose = MessageDlg(question, mtWarning, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
    if (!aCanClose) SetActiveControl(edtTemplateName_);
  } else {
    aCanClose = false;
    Refuse(ppLoadStr(kStrRecordNotFound) + " " + name);
  }
}

bool TppTemplateDialog::TemplateExists(const std::string& aName) {
  TppDataPipeline* pipeline = GetDataPipeline();
  // Without a pipeline the result is false, so save mode takes any name that is not empty and open
  // mode takes none. A hit moves the pipeline to the record found.
  return pipeline &&
         pipeline->Locate(GetNameField(), Variant(aName), TppLocateOptions{TppLocateOption::CaseInsensitive});
}

void TppTemplateDialog::Refuse(const std::string& aMessage) {
  // This shows the message and moves the focus, but does not stop the close; the caller has to
  // clear aCanClose itself.
  MessageDlg(aMessage, mtWarning, TMsgDlgButtons{mbOK});
  SetActiveControl(edtTemplateName_);
}

void ppRegisterTmDlg() {
  ppRegisterFormOnce(TppCustomTemplateDialog::StaticClass(), TppTemplateDialog::StaticClass());
}
